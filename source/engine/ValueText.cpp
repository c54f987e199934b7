// The value-text builder of the comparer.
#include "ValueText.h"

#include "ERirivar.h"
#include "KeyCodec.h"
#include "NumberFormat.h"

#include <charconv>
#include <cstring>

using namespace keycodec;

namespace valuetext {

namespace {

void appendUnsigned(std::string& out, quint64 v, int minDigits) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (end - p < minDigits)
        *--p = '0';
    out.append(p, size_t(end - p));
}
void upperAsciiLetters(std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = char(s[i] - 32);
}

// Letter case taken out of s[from..] for a case-insensitive comparison: the same Unicode case folding keys
// are matched with, then a to z upper-cased (so ASCII texts read as before: "MüLLER" for "Müller"). Bytes
// that are not UTF-8 (binary values) only have a to z upper-cased.
void foldLetterCase(std::string& s, size_t from) {
    const char* p = s.data() + from;
    const quint32 n = quint32(s.size() - from);
    if (!isAscii(p, n) && isValidUtf8(p, n)) {
        const QByteArray folded = decodeText(p, n).toCaseFolded().toUtf8();
        s.replace(from, std::string::npos, folded.constData(), size_t(folded.size()));
    }
    upperAsciiLetters(s, from);
}

// The numeric group of a kind for pairing two columns: 0 = not a number.
int numericGroup(FieldKind kind) {
    if (isIntegerKind(kind))
        return 1;
    if (kind == FieldKind::ftWord)
        return 2;
    if (kind == FieldKind::ftBoolean)
        return 3;
    if (isFloatKind(kind))
        return 4;
    if (kind == FieldKind::ftBCD || kind == FieldKind::ftFMTBcd)
        return 5;
    return 0;
}

} // namespace

void normaliseWhiteSpace(std::string& s, size_t from) {
    size_t w = from;
    bool lastBlank = false;
    for (size_t r = from; r < s.size(); ++r) {
        char c = s[r];
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
        if (c == ' ') {
            if (lastBlank)
                continue;
            lastBlank = true;
        } else {
            lastBlank = false;
        }
        s[w++] = c;
    }
    s.resize(w);
    if (w > from && (s[from] == ' ' || s[w - 1] == ' ')) {
        size_t b = from, e = w;
        while (b < e && quint8(s[b]) <= 32)
            ++b;
        while (e > b && quint8(s[e - 1]) <= 32)
            --e;
        s.erase(e);
        s.erase(from, b - from);
    }
}

namespace {

// The value of a number column as a double (text of a decimal column parsed); false for text that is no
// number.
bool numberOf(const ColumnReader& c, int row, double& value) {
    switch (c.storage) {
    case FieldStorage::Integer:
        value = double(c.ints[row]);
        return true;
    case FieldStorage::Float:
        value = c.floats[row];
        return true;
    case FieldStorage::Text: { // canonical decimal text: never read through the C library's locale
        const char* begin = c.bytes + c.offsets[row];
        const char* end = c.bytes + c.offsets[row + 1];
        const auto result = std::from_chars(begin, end, value);
        return begin != end && result.ec == std::errc() && result.ptr == end;
    }
    case FieldStorage::DateTime:
        break;
    }
    return false;
}

void appendNumberFormat(std::string& out, double value, const TComparer::Prepared& p) {
    if (p.asciiSeparator) {
        char buf[FormatFixedMaxLength];
        const int n = FormatFixed(value, p.decimals, p.separator, buf);
        out.append(buf, size_t(n));
    } else {
        out.append(p.options->FormatFloat(value).toStdString());
    }
}

} // namespace

void appendValueText(std::string& out, const ColumnReader& c, int row, const TComparer::Prepared& p) {
    if (c.isNull(row))
        return;
    if (c.rule == ValueRule::Number) {
        double value = 0;
        if (numberOf(c, row, value)) {
            appendNumberFormat(out, value, p);
            return;
        }
    } else if (c.rule == ValueRule::ExactDecimal) {
        if (c.storage == FieldStorage::Integer) { // integer kinds, ftWord, ftBoolean as 1/0
            const qint64 v = c.ints[row];
            if (v < 0)
                out.push_back('-');
            appendUnsigned(out, v < 0 ? quint64(0) - quint64(v) : quint64(v), 1);
            return;
        }
        if (c.storage == FieldStorage::Text) { // decimal kinds: stored in their canonical text
            out.append(c.bytes + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
            return;
        }
    }
    if (isIntegerKind(c.kind)) {
        const qint64 v = c.ints[row];
        if (v < 0) {
            out.push_back('-');
            appendUnsigned(out, quint64(0) - quint64(v), 8);
        } else {
            appendUnsigned(out, quint64(v), 8);
        }
        return;
    }
    if (isFloatKind(c.kind)) {
        appendNumberFormat(out, c.floats[row], p);
        return;
    }
    if (isDateTimeKind(c.kind)) {
        const QDateTime dt = c.table->asDateTime(row, c.field);
        out.append(p.locale.toString(dt, p.dateTimeMask).toStdString());
        return;
    }
    const size_t start = out.size();
    switch (c.storage) {
    case FieldStorage::Text:
        out.append(c.bytes + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
        break;
    case FieldStorage::Integer:
        if (c.kind == FieldKind::ftBoolean) {
            out.append(c.ints[row] ? "True" : "False");
        } else if (c.ints[row] < 0) {
            out.push_back('-');
            appendUnsigned(out, quint64(0) - quint64(c.ints[row]), 1);
        } else {
            appendUnsigned(out, quint64(c.ints[row]), 1);
        }
        break;
    case FieldStorage::Float:
    case FieldStorage::DateTime:
        out.append(c.table->asString(row, c.field).toStdString());
        break;
    }
    if (p.caseInsensitive)
        foldLetterCase(out, start);
    if (p.ignoreWhiteSpace)
        normaliseWhiteSpace(out, start);
}

// Appends one value as varint length + comparison text to an arena, writing in place for the common kinds.
void encodeValueText(ByteArena& out, const ColumnReader& c, int row, const TComparer::Prepared& p) {
    thread_local std::string text;
    text.clear();
    appendValueText(text, c, row, p);
    if (text.size() > 0xFFFFFFFFu)
        throw ERirivarError(QStringLiteral("A value is too long to compare"));
    const quint32 n = quint32(text.size());
    char* dst = out.reserve(size_t(n) + 5);
    writeVarint(dst, n);
    const int used = varintBytes(n);
    std::memcpy(dst + used, text.data(), n);
    out.commit(size_t(used) + n);
}

} // namespace valuetext

ValueRule PairRule(FieldKind left, FieldKind right) {
    const int a = valuetext::numericGroup(left), b = valuetext::numericGroup(right);
    if (a == 0 || b == 0 || a == b)
        return ValueRule::OwnKind;
    if (a == 4 || b == 4)
        return ValueRule::Number;
    return ValueRule::ExactDecimal;
}
