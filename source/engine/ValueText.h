// The value-text builder of the comparer: the comparison text of one value of a result table, written as
// text or straight into a row line's encoding, by the value's kind, the options and the column pair's rule.
#pragma once

#include "ByteArena.h"
#include "FieldKind.h"
#include "ResultTable.h"
#include "UComparer.h"

#include <QLocale>
#include <QString>

#include <string>

//! Options resolved once for a scan.
struct TComparer::Prepared {
    int decimals = 4;
    char separator = '.';
    bool asciiSeparator = true;
    bool caseInsensitive = false;
    bool ignoreWhiteSpace = false;
    QString dateTimeMask;
    QLocale locale;
    const TririvarParameters* options = nullptr;
};

namespace valuetext {

// What one column offers to the value-text builder, resolved once per scan.
struct ColumnReader {
    const ResultTable* table = nullptr;
    int field = 0;
    FieldKind kind = FieldKind::ftString;
    FieldStorage storage = FieldStorage::Text;
    const quint64* nulls = nullptr;
    const qint64* ints = nullptr;
    const double* floats = nullptr;
    const char* bytes = nullptr;
    const quint32* offsets = nullptr;
    ValueRule rule = ValueRule::OwnKind;

    ColumnReader(const ResultTable& t, int f, ValueRule r = ValueRule::OwnKind)
        : table(&t)
        , field(f)
        , kind(t.fieldKind(f))
        , storage(storageOf(kind))
        , nulls(t.nullBitmap(f).data())
        , ints(t.integerColumn(f).data())
        , floats(t.floatColumn(f).data())
        , bytes(t.textArena(f).data())
        , offsets(t.textOffsets(f).data())
        , rule(r) {}

    [[nodiscard]] bool isNull(int row) const { return (nulls[size_t(row) >> 6] >> (row & 63)) & 1; }
};

//! NormaliseWhiteSpace on the bytes s[from..]: all characters involved are ASCII, so UTF-8 is safe.
void normaliseWhiteSpace(std::string& s, size_t from);
//! Appends the comparison text of one value (UTF-8) to out; null appends nothing.
void appendValueText(std::string& out, const ColumnReader& c, int row, const TComparer::Prepared& p);
//! Appends one value as varint length + comparison text to an arena, writing in place for the common kinds.
void encodeValue(ByteArena& out, const ColumnReader& c, int row, const TComparer::Prepared& p);

} // namespace valuetext
