// Small builders for the comparison view's tests: result tables from rows of variants (the fetched results a
// query page would hold), a settings store in a temporary folder, and reads of what a grid shows.
#pragma once

#include "ResultTable.h"
#include "uParameters.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace viewtest {

//! Field definition shorthand.
inline FieldDef fd(const QString& name, FieldKind kind = FieldKind::ftString) {
    return FieldDef{name, kind, 0, false};
}

//! A fetched result: the fields and rows (one variant per field, invalid = null) loaded into a table.
inline std::unique_ptr<ResultTable> result(const QList<FieldDef>& defs, const QList<QVariantList>& rows) {
    auto table = std::make_unique<ResultTable>();
    table->loadBegin(defs);
    for (const QVariantList& row : rows) {
        for (int f = 0; f < defs.size(); ++f)
            table->loadVariant(f, row.value(f));
        table->loadEndRow();
    }
    table->loadEnd();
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

//! Texts of one column of a grid, top to bottom.
inline QStringList columnTexts(const QTableView* grid, int column = 0) {
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, column).data().toString());
    return texts;
}

//! Grid row whose first column shows text, -1 when none.
inline int rowOf(const QTableView* grid, const QString& text) {
    return int(columnTexts(grid).indexOf(text));
}

//! Text and background colour of a grid row.
inline std::pair<QColor, QColor> coloursAt(const QTableView* grid, int row, int column = 0) {
    const QModelIndex index = grid->model()->index(row, column);
    return {index.data(Qt::ForegroundRole).value<QColor>(), index.data(Qt::BackgroundRole).value<QColor>()};
}

//! First-column text of the grid's current row (empty when none).
inline QString currentKey(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? grid->model()->index(index.row(), 0).data().toString() : QString();
}

} // namespace viewtest
