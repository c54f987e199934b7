// Small builders for the engine tests: result tables from field definitions and rows of variants, and a
// settings store pointed at a temporary folder.
#pragma once

#include "ResultTable.h"
#include "uParameters.h"

#include <QList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

//! Field definition shorthand.
inline FieldDef fd(const QString& name, FieldKind kind = FieldKind::ftString) {
    return FieldDef{name, kind, 0, false};
}

//! Loads rows (one variant per field, invalid = null) into a table through the load interface.
inline void fill(ResultTable& table, const QList<FieldDef>& defs, const QList<QVariantList>& rows) {
    table.loadBegin(defs);
    table.loadReserve(rows.size());
    for (const QVariantList& row : rows) {
        for (int f = 0; f < defs.size(); ++f)
            table.loadVariant(f, row.value(f));
        table.loadEndRow();
    }
    table.loadEnd();
}

//! A table of string fields named A, B, C, ... from rows of texts (a null QString gives a null value).
inline std::unique_ptr<ResultTable> textTable(int fields, const QList<QStringList>& rows) {
    QList<FieldDef> defs;
    for (int f = 0; f < fields; ++f)
        defs.append(fd(QString(QChar(u'A' + f))));
    QList<QVariantList> values;
    for (const QStringList& r : rows) {
        QVariantList v;
        for (int f = 0; f < fields; ++f)
            v.append(r.value(f).isNull() ? QVariant() : QVariant(r.value(f)));
        values.append(v);
    }
    auto table = std::make_unique<ResultTable>();
    fill(*table, defs, values);
    return table;
}

//! Points the settings store at a fresh temporary folder with nothing stored.
class TempSettings {
public:
    TempSettings() {
        qputenv("AppData", m_dir.path().toLocal8Bit());
        ResetUserParams();
    }
    ~TempSettings() { ResetUserParams(); }

private:
    QTemporaryDir m_dir;
};
