// The value-text builder of the comparer: the comparison text of one value of a result table, written as
// text or straight into a row line's encoding, by the value's kind, the options and the column pair's rule.
#pragma once

#include "ByteArena.h"
#include "FieldKind.h"
#include "KeyCodec.h"
#include "NumberFormat.h"
#include "ResultTable.h"
#include "UComparer.h"

#include <QLocale>
#include <QString>

#include <cstring>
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
//! Appends one value as varint length + its comparison text, built as text (the kinds encodeValue does not
//! write in place).
void encodeValueText(ByteArena& out, const ColumnReader& c, int row, const TComparer::Prepared& p);

//! Appends one value as varint length + comparison text to an arena, writing in place for the common kinds
//! (inline: it runs once per value of every row line).
inline void encodeValue(ByteArena& out, const ColumnReader& c, int row, const TComparer::Prepared& p) {
    if (c.isNull(row)) {
        *out.reserve(1) = 0;
        out.commit(1);
        return;
    }
    const bool foldBeyondAscii =
        p.caseInsensitive && c.storage == FieldStorage::Text &&
        !keycodec::isAscii(c.bytes + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
    if (c.storage == FieldStorage::Text && c.rule != ValueRule::Number && !foldBeyondAscii) {
        const quint32 a = c.offsets[row];
        const quint32 n = c.offsets[row + 1] - a;
        const int lengthBytes = keycodec::varintBytes(n);
        char* dst = out.reserve(size_t(n) + 5);
        char* text = dst + lengthBytes;
        if (n)
            std::memcpy(text, c.bytes + a, n);
        quint32 len = n;
        if (p.caseInsensitive)
            for (quint32 i = 0; i < len; ++i)
                if (text[i] >= 'a' && text[i] <= 'z')
                    text[i] = char(text[i] - 32);
        if (p.ignoreWhiteSpace && len) {
            thread_local std::string scratch;
            scratch.assign(text, len);
            normaliseWhiteSpace(scratch, 0);
            len = quint32(scratch.size());
            std::memcpy(text, scratch.data(), len);
        }
        const int used = keycodec::varintBytes(len);
        if (used < lengthBytes)
            std::memmove(dst + used, text, len);
        keycodec::writeVarint(dst, len);
        out.commit(size_t(used) + len);
        return;
    }
    if (isIntegerKind(c.kind) && c.rule == ValueRule::OwnKind) {
        char* dst = out.reserve(32);
        qint64 v = c.ints[row];
        char buf[24];
        char* end = buf + sizeof buf;
        char* q = end;
        quint64 u = v < 0 ? quint64(0) - quint64(v) : quint64(v);
        do {
            *--q = char('0' + u % 10);
            u /= 10;
        } while (u);
        while (end - q < 8)
            *--q = '0';
        if (v < 0)
            *--q = '-';
        const int n = int(end - q);
        dst[0] = char(n);
        std::memcpy(dst + 1, q, size_t(n));
        out.commit(size_t(n) + 1);
        return;
    }
    if (isFloatKind(c.kind) && p.asciiSeparator) {
        char* dst = out.reserve(FormatFixedMaxLength + 2);
        const int n = FormatFixed(c.floats[row], p.decimals, p.separator, dst + 1);
        if (n >= 0x80) { // a huge value: its length takes two bytes
            std::memmove(dst + 2, dst + 1, size_t(n));
            keycodec::writeVarint(dst, quint32(n));
            out.commit(size_t(n) + 2);
            return;
        }
        dst[0] = char(n);
        out.commit(size_t(n) + 1);
        return;
    }
    encodeValueText(out, c, row, p);
}

} // namespace valuetext
