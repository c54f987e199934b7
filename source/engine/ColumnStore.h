// One field of a result table: its definition, its values stored by kind (integers, floats, packed
// date-times or UTF-8 text in one arena), a null bit per row, its display attributes, and the typed reads
// of a row. The table's columns and the edit buffer's one-row columns are both column stores.
#pragma once

#include "FieldKind.h"
#include "TextColumn.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

//! One field definition: what an empty table is created from and what loading starts with.
struct FieldDef {
    QString name;                         //!< field name; findField ignores letter case
    FieldKind kind = FieldKind::ftString; //!< field kind
    int size = 0;                         //!< characters, for text kinds
    bool required = false;                //!< required flag (kept, not enforced)
};

class ColumnStore {
public:
    //! An empty column of that definition, with the display width of its kind.
    [[nodiscard]] static ColumnStore define(const FieldDef& def);
    //! An empty column of the same definition and display attributes.
    [[nodiscard]] ColumnStore emptyLike() const;

    FieldDef def;
    FieldStorage storage = FieldStorage::Text;
    std::vector<qint64> ints;                                          //!< Integer and DateTime storage
    std::vector<double> floats;                                        //!< Float storage
    std::shared_ptr<TextColumn> text = std::make_shared<TextColumn>(); //!< Text storage
    std::vector<quint64> nulls;                                        //!< one bit per row, set = null
    QString displayFormat;
    int displayWidth = 0;

    //! Whether a row's value is null (the row must exist).
    [[nodiscard]] bool isNull(int row) const { return (nulls[size_t(row) >> 6] >> (row & 63)) & 1; }
    void setNull(int row, bool isNull) {
        const size_t word = size_t(row) >> 6;
        if (nulls.size() <= word)
            nulls.resize(word + 1, 0);
        const quint64 bit = quint64(1) << (row & 63);
        if (isNull)
            nulls[word] |= bit;
        else
            nulls[word] &= ~bit;
    }

    //! Appends row `row` (the next one): null.
    void appendNull(int row);
    //! Appends row `row`: text bytes as given. Text shared with a reader is copied first.
    void appendText(int row, QByteArrayView utf8);
    //! Appends row `row`: a value in stored form (fieldvalue::toStorageValue), invalid for null.
    void appendStored(int row, const QVariant& stored);
    //! Replaces the value of an existing row with a value in stored form.
    void replaceStored(int row, const QVariant& stored);
    //! The value of a row in stored form (invalid for null).
    [[nodiscard]] QVariant storedValue(int row) const;

    // Typed reads of an existing row (see ResultTable for what each gives).
    [[nodiscard]] QByteArrayView textView(int row) const;
    [[nodiscard]] QString asString(int row) const;
    [[nodiscard]] qint64 asInteger(int row) const;
    [[nodiscard]] double asFloat(int row) const;
    [[nodiscard]] QDateTime asDateTime(int row) const;
    [[nodiscard]] QVariant asVariant(int row) const;
    [[nodiscard]] QString displayText(int row) const;
};
