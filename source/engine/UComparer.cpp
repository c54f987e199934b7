// The comparer: column pairing, key search, row lines, row states, differing columns and row numbers.
#include "UComparer.h"

#include "ERirivar.h"
#include "FieldKind.h"
#include "ResultTable.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace {

// ---- value encoding: varint length + UTF-8 bytes
// --------------------------------------------------------------

inline const char* readVarint(const char* p, quint32& value) {
    quint32 v = 0;
    int shift = 0;
    for (;;) {
        const quint8 b = quint8(*p++);
        v |= quint32(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    value = v;
    return p;
}

inline int varintBytes(quint32 v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

inline void writeVarint(char* p, quint32 v) {
    while (v >= 0x80) {
        *p++ = char(quint8(v) | 0x80);
        v >>= 7;
    }
    *p = char(v);
}

// Calls f(bytes, length) for each value of an encoding.
template <typename F> void forEachValue(const char* p, quint32 bytes, F&& f) {
    const char* end = p + bytes;
    while (p < end) {
        quint32 n = 0;
        p = readVarint(p, n);
        f(p, n);
        p += n;
    }
}

// ---- value bytes as text, without loss
// ----------------------------------------------------------------------

// Length of the well-formed UTF-8 sequence at p (n bytes available), 0 when the bytes there are not one;
// the code point goes to cp.
inline int utf8Sequence(const quint8* p, size_t n, char32_t& cp) {
    const quint8 b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int len = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (n < size_t(len))
        return 0;
    char32_t v = b & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    cp = v;
    return len;
}

bool isValidUtf8(const char* p, size_t n) {
    const quint8* b = reinterpret_cast<const quint8*>(p);
    char32_t cp = 0;
    for (size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8Sequence(b + i, n - i, cp);
        if (len == 0)
            return false;
        i += size_t(len);
    }
    return true;
}

// Value bytes as text, exactly: every well-formed UTF-8 sequence becomes its character (a leading byte order
// mark included, which QString::fromUtf8 drops), every other byte b (binary values) the lone surrogate
// U+DC00 + b, which encodeText turns back into b. Two different values so never give the same text.
QString decodeText(const char* p, size_t n) {
    const quint8* b = reinterpret_cast<const quint8*>(p);
    const bool bom = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    if (!bom && isValidUtf8(p, n))
        return QString::fromUtf8(p, qsizetype(n));
    QString out;
    out.reserve(qsizetype(n));
    char32_t cp = 0;
    for (size_t i = 0; i < n;) {
        const int len = utf8Sequence(b + i, n - i, cp);
        if (len == 0) {
            out.append(QChar(char16_t(0xDC00 + b[i])));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(cp)) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += size_t(len);
    }
    return out;
}

// The bytes of a text from decodeText: UTF-8, with the lone surrogates U+DC80..U+DCFF back as single bytes.
QByteArray encodeText(const QString& text) {
    bool escaped = false;
    for (QChar c : text)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            escaped = true;
            break;
        }
    if (!escaped)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(QStringView(text).mid(i, 2).toUtf8());
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out.append(char(c - 0xDC00));
        } else {
            out.append(QStringView(text).mid(i, 1).toUtf8());
        }
    }
    return out;
}

QStringList decodeValues(const char* p, quint32 bytes) {
    QStringList values;
    forEachValue(p, bytes, [&values](const char* v, quint32 n) { values.append(decodeText(v, n)); });
    return values;
}

// Appends a value to a key text, escaping the separator and the escape character.
void appendEscaped(QString& out, const QString& value) {
    for (QChar c : value) {
        if (c.unicode() == TComparer::FieldSeparator || c.unicode() == TComparer::KeyEscape)
            out.append(QChar(TComparer::KeyEscape));
        out.append(c);
    }
}

QString joinEscaped(const QStringList& values, bool trailingSeparator) {
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(QChar(TComparer::FieldSeparator));
        appendEscaped(out, values[i]);
    }
    if (trailingSeparator && !values.isEmpty())
        out.append(QChar(TComparer::FieldSeparator));
    return out;
}

// Splits a key text into its values (inverse of joinEscaped without trailing separator).
QStringList splitKeyText(const QString& key) {
    QStringList values;
    QString current;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c.unicode() == TComparer::KeyEscape && i + 1 < key.size()) {
            current.append(key.at(++i));
        } else if (c.unicode() == TComparer::FieldSeparator) {
            values.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    values.append(current);
    return values;
}

// ---- case-folded key hashing and equality
// ------------------------------------------------------------------

constexpr quint64 fnvOffset = 14695981039346656037ULL;
constexpr quint64 fnvPrime = 1099511628211ULL;

inline quint64 finalMix(quint64 h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

inline bool isAscii(const char* p, quint32 n) {
    for (quint32 i = 0; i < n; ++i)
        if (quint8(p[i]) >= 0x80)
            return false;
    return true;
}

// The bytes a value is matched by when letter case is ignored: text case-folded; a value that is not UTF-8
// (a binary value) as it is, so that no two different binary values become equal.
QByteArray foldedUtf8(const char* p, quint32 n) {
    if (!isValidUtf8(p, n))
        return QByteArray(p, qsizetype(n));
    return decodeText(p, n).toCaseFolded().toUtf8();
}

// Hash of a key encoding with every value case-folded: equal for keys that are equal ignoring letter case.
quint64 foldedKeyHash(const char* p, quint32 bytes) {
    quint64 h = fnvOffset;
    forEachValue(p, bytes, [&h](const char* v, quint32 n) {
        if (isAscii(v, n)) {
            for (quint32 i = 0; i < n; ++i) {
                quint8 c = quint8(v[i]);
                if (c >= 'A' && c <= 'Z')
                    c += 32;
                h = (h ^ c) * fnvPrime;
            }
        } else {
            const QByteArray f = foldedUtf8(v, n);
            for (char c : f)
                h = (h ^ quint8(c)) * fnvPrime;
        }
        h = (h ^ 0x1FF) * fnvPrime; // end of value: no byte has this value
    });
    return finalMix(h);
}

bool valuesEqualFolded(const char* a, quint32 an, const char* b, quint32 bn) {
    if (isAscii(a, an) && isAscii(b, bn)) {
        if (an != bn)
            return false;
        for (quint32 i = 0; i < an; ++i) {
            quint8 x = quint8(a[i]), y = quint8(b[i]);
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return false;
        }
        return true;
    }
    return foldedUtf8(a, an) == foldedUtf8(b, bn);
}

bool keysEqualFolded(const char* a, quint32 an, const char* b, quint32 bn) {
    if (an == bn && (an == 0 || std::memcmp(a, b, an) == 0))
        return true;
    const char* ae = a + an;
    const char* be = b + bn;
    while (a < ae && b < be) {
        quint32 x = 0, y = 0;
        a = readVarint(a, x);
        b = readVarint(b, y);
        if (!valuesEqualFolded(a, x, b, y))
            return false;
        a += x;
        b += y;
    }
    return a == ae && b == be;
}

// ---- value texts
// --------------------------------------------------------------------------------------------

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

// NormaliseWhiteSpace on the bytes s[from..]: all characters involved are ASCII, so UTF-8 is safe.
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

} // namespace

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

namespace {

// Appends the comparison text of one value (UTF-8) to out.
void appendValueText(std::string& out, const ColumnReader& c, int row, const TComparer::Prepared& p);

} // namespace

TComparer::Prepared TComparer::prepare() const {
    Prepared p;
    p.decimals = Options.NumberDecimals();
    const QString sep = p.locale.decimalPoint();
    p.asciiSeparator = sep.size() == 1 && sep.at(0).unicode() < 0x80;
    p.separator = p.asciiSeparator ? char(sep.at(0).unicode()) : '.';
    p.caseInsensitive = Options.CaseInsensitive;
    p.ignoreWhiteSpace = Options.IgnoreWhiteSpace;
    p.dateTimeMask = Options.DateTimeMask;
    p.options = &Options;
    return p;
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
    case FieldStorage::Text: {
        const std::string text(c.bytes + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return !text.empty() && end == text.c_str() + text.size();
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
void encodeValue(ByteArena& out, const ColumnReader& c, int row, const TComparer::Prepared& p) {
    if (c.isNull(row)) {
        *out.reserve(1) = 0;
        out.commit(1);
        return;
    }
    const bool foldBeyondAscii = p.caseInsensitive && c.storage == FieldStorage::Text &&
                                 !isAscii(c.bytes + c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
    if (c.storage == FieldStorage::Text && c.rule != ValueRule::Number && !foldBeyondAscii) {
        const quint32 a = c.offsets[row];
        const quint32 n = c.offsets[row + 1] - a;
        const int lengthBytes = varintBytes(n);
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
        const int used = varintBytes(len);
        if (used < lengthBytes)
            std::memmove(dst + used, text, len);
        writeVarint(dst, len);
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
            writeVarint(dst, quint32(n));
            out.commit(size_t(n) + 2);
            return;
        }
        dst[0] = char(n);
        out.commit(size_t(n) + 1);
        return;
    }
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

// Restores a table after a scan on every path: cursor, filter switch, display batching.
class ScanScope {
public:
    explicit ScanScope(ResultTable* table)
        : m_table(table) {
        if (!m_table)
            return;
        m_table->disableControls();
        m_filtered = m_table->Filtered();
        m_table->setFiltered(false);
        m_mark = m_table->bookmark();
    }
    // Restores the table; a failure here is kept for the caller unless one is already pending.
    void restore(std::exception_ptr& error) noexcept {
        if (!m_table)
            return;
        try {
            if (m_mark.storageRow >= 0)
                m_table->gotoBookmark(m_mark);
        } catch (...) {
        }
        m_table->freeBookmark(m_mark);
        try {
            m_table->setFiltered(m_filtered);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        m_table->enableControls();
        m_table = nullptr;
    }

private:
    ResultTable* m_table = nullptr;
    bool m_filtered = false;
    ResultTable::Bookmark m_mark;
};

ERirivarError withSuffix(const std::exception_ptr& error) {
    static const QString suffix = QStringLiteral(" while loading values");
    try {
        std::rethrow_exception(error);
    } catch (const ERirivarError& e) {
        return ERirivarError(e.message() + suffix);
    } catch (const std::exception& e) {
        return ERirivarError(QString::fromLocal8Bit(e.what()) + suffix);
    } catch (...) {
        return ERirivarError(QStringLiteral("Unknown failure") + suffix);
    }
}

} // namespace

// ---- TRowLines
// -----------------------------------------------------------------------------------------------

void TRowLines::clear() {
    std::vector<Line>().swap(m_lines);
    m_arena.release();
    m_sharedData.clear();
    std::vector<int>().swap(m_lineOfRow);
    std::vector<quint8>().swap(m_rowState);
    m_table = nullptr;
    m_generation = 0;
}

QString TRowLines::keyText(int line) const {
    const Line& l = m_lines[size_t(line)];
    return joinEscaped(decodeValues(m_arena.data() + l.offset, l.keyBytes), false);
}

void TRowLines::dataViews(int line, std::vector<QByteArrayView>& out) const {
    out.clear();
    const Line& l = m_lines[size_t(line)];
    const char* p = m_arena.data() + l.offset + l.keyBytes;
    for (const auto& shared : m_sharedData) {
        if (shared) {
            out.push_back(shared->at(l.storageRow));
        } else {
            quint32 n = 0;
            p = readVarint(p, n);
            out.emplace_back(p, qsizetype(n));
            p += n;
        }
    }
}

QString TRowLines::dataText(int line) const {
    const QStringList values = dataValues(line);
    return values.isEmpty() ? QString(QChar(TComparer::FieldSeparator)) : joinEscaped(values, true);
}

QStringList TRowLines::dataValues(int line) const {
    std::vector<QByteArrayView> views;
    dataViews(line, views);
    QStringList values;
    for (QByteArrayView v : views)
        values.append(decodeText(v.data(), size_t(v.size())));
    return values;
}

// ---- TComparer
// -----------------------------------------------------------------------------------------------

TComparer::TComparer() {
    CompareTables(nullptr, nullptr, false);
}

TComparer::~TComparer() = default;

int TComparer::MappedField(int leftPosition) const {
    if (leftPosition < 0 || leftPosition >= FieldMap.size())
        return -1;
    return FieldMap[leftPosition];
}

std::vector<int> TComparer::keyColumns(bool isRight, int keyCount) const {
    std::vector<int> cols;
    for (int p = 0; p < std::min<qsizetype>(keyCount, FieldMap.size()); ++p)
        if (FieldMap[p] >= 0)
            cols.push_back(isRight ? FieldMap[p] : p);
    return cols;
}

std::vector<ValueRule> TComparer::keyRules(int keyCount) const {
    std::vector<ValueRule> rules;
    for (int p = 0; p < std::min<qsizetype>(keyCount, FieldMap.size()); ++p)
        if (FieldMap[p] >= 0)
            rules.push_back(size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
    return rules;
}

std::vector<ValueRule> TComparer::dataRules() const {
    std::vector<ValueRule> rules;
    for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
        if (FieldMap[p] >= 0)
            rules.push_back(size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
    return rules;
}

ValueRule TComparer::ruleOfField(const ResultTable& table, int field) const {
    for (int p = 0; p < FieldMap.size() && size_t(p) < m_rules.size(); ++p) {
        if ((&table == LeftLines.m_table && p == field) ||
            (&table == RightLines.m_table && FieldMap[p] == field))
            return m_rules[size_t(p)];
    }
    return ValueRule::OwnKind;
}

ValueRule PairRule(FieldKind left, FieldKind right) {
    const int a = numericGroup(left), b = numericGroup(right);
    if (a == 0 || b == 0 || a == b)
        return ValueRule::OwnKind;
    if (a == 4 || b == 4)
        return ValueRule::Number;
    return ValueRule::ExactDecimal;
}

std::vector<int> TComparer::dataColumns(bool isRight) const {
    std::vector<int> cols;
    for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
        if (FieldMap[p] >= 0)
            cols.push_back(isRight ? FieldMap[p] : p);
    return cols;
}

void TComparer::MapFields(const ResultTable& left, const ResultTable& right, bool matchByName) {
    const int n = left.fieldCount();
    FieldMap = QList<int>(n, -1);
    for (int p = 0; p < n; ++p) {
        if (matchByName) {
            const QString name = left.fieldName(p);
            for (int q = 0; q < right.fieldCount(); ++q)
                if (right.fieldName(q).compare(name, Qt::CaseInsensitive) == 0)
                    FieldMap[p] = q; // the last equal right name wins
        } else {
            FieldMap[p] = p < right.fieldCount() ? p : -1;
        }
    }
}

void TComparer::FindKeyCount(ResultTable& left) {
    ScanScope scope(&left);
    std::exception_ptr error;
    try {
        const Prepared prepared = prepare();
        const int fieldCount = left.fieldCount();
        const int rows = left.recordCount(); // filter is off: every row
        KeyCount = fieldCount;
        std::vector<int> storageRows(static_cast<size_t>(rows));
        for (int pos = 0; pos < rows; ++pos)
            storageRows[size_t(pos)] = left.storageRowAt(pos);
        // Pass n tries the first n columns as the key. Each pass extends every row's key hash by one column
        // (so the work grows with the key width, not its square) and stops at the first repeated key.
        std::vector<ColumnReader> keyReaders;
        std::vector<quint64> hashes(size_t(rows), fnvOffset);
        std::vector<quint64> buckets;
        size_t capacity = 16;
        while (capacity < size_t(rows) * 2)
            capacity <<= 1;
        const size_t mask = capacity - 1;
        ByteArena scratch, other;
        auto encodeOne = [&prepared](ByteArena& arena, const ColumnReader& c, int row) {
            arena.clear();
            encodeValue(arena, c, row, prepared);
            quint32 n = 0;
            const char* value = readVarint(arena.data(), n);
            return std::pair<const char*, quint32>(value, n);
        };
        // Whether two rows' keys so far are equal ignoring letter case (their hashes are equal).
        auto sameKey = [&](int a, int b) {
            for (const ColumnReader& c : keyReaders) {
                const auto x = encodeOne(scratch, c, storageRows[size_t(a)]);
                const auto y = encodeOne(other, c, storageRows[size_t(b)]);
                if (!valuesEqualFolded(x.first, x.second, y.first, y.second))
                    return false;
            }
            return true;
        };
        for (int n = 1; n <= fieldCount; ++n) {
            const int p = n - 1;
            if (MappedField(p) < 0) {
                if (n > 1)
                    continue; // the key is the previous one, which repeated
            } else {
                keyReaders.emplace_back(left, p,
                                        size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
                const ColumnReader& c = keyReaders.back();
                for (int pos = 0; pos < rows; ++pos) {
                    scratch.clear();
                    encodeValue(scratch, c, storageRows[size_t(pos)], prepared);
                    const quint64 valueHash = foldedKeyHash(scratch.data(), quint32(scratch.size()));
                    quint64& h = hashes[size_t(pos)];
                    h = finalMix(h ^ (valueHash + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2)));
                }
            }
            bool repeated = false;
            if (keyReaders.empty()) {
                repeated = rows >= 2; // no key column: every row has the same (empty) key
            } else {
                buckets.assign(capacity, 0);
                constexpr int ahead = 16; // bucket look-ups are random: fetch them ahead of use
                for (int pos = 0; pos < rows && !repeated; ++pos) {
                    if (pos + ahead < rows)
                        __builtin_prefetch(&buckets[size_t(hashes[size_t(pos + ahead)]) & mask]);
                    const quint64 h = hashes[size_t(pos)];
                    size_t i = size_t(h) & mask;
                    for (;;) {
                        const quint64 bucket = buckets[i];
                        if (bucket == 0) {
                            buckets[i] = (h & 0xFFFFFFFF00000000ULL) | quint64(pos + 1);
                            break;
                        }
                        if ((bucket >> 32) == (h >> 32)) {
                            const int k = int(bucket & 0xFFFFFFFFu) - 1;
                            if (hashes[size_t(k)] == h && sameKey(k, pos)) {
                                repeated = true;
                                break;
                            }
                        }
                        i = (i + 1) & mask;
                    }
                }
            }
            if (!repeated) {
                KeyCount = n;
                break;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    scope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

void TComparer::clearIndex() {
    std::vector<Slot>().swap(m_slots);
    std::vector<quint64>().swap(m_buckets);
}

const char* TComparer::slotKey(const Slot& s, quint32& keyBytes) const {
    const TRowLines& lines = s.left >= 0 ? LeftLines : RightLines;
    const TRowLines::Line& l = lines.m_lines[size_t(s.left >= 0 ? s.left : s.right)];
    keyBytes = l.keyBytes;
    return lines.m_arena.data() + l.offset;
}

int TComparer::findSlot(quint64 hash, const char* key, quint32 keyBytes) const {
    if (m_buckets.empty())
        return -1;
    const size_t mask = m_buckets.size() - 1;
    size_t i = size_t(hash) & mask;
    for (;;) {
        const quint64 b = m_buckets[i];
        if (b == 0)
            return -1;
        if ((b >> 32) == (hash >> 32)) {
            const int slot = int(b & 0xFFFFFFFFu) - 1;
            const Slot& s = m_slots[size_t(slot)];
            quint32 n = 0;
            const char* k = slotKey(s, n);
            if (s.hash == hash && keysEqualFolded(k, n, key, keyBytes))
                return slot;
        }
        i = (i + 1) & mask;
    }
}

void TComparer::growIndex() {
    size_t capacity = std::max<size_t>(m_buckets.size() * 2, 1024);
    std::vector<quint64> buckets(capacity, 0);
    const size_t mask = capacity - 1;
    for (size_t s = 0; s < m_slots.size(); ++s) {
        const quint64 h = m_slots[s].hash;
        size_t i = size_t(h) & mask;
        while (buckets[i] != 0)
            i = (i + 1) & mask;
        buckets[i] = (h & 0xFFFFFFFF00000000ULL) | quint64(s + 1);
    }
    m_buckets.swap(buckets);
}

int TComparer::insertSlot(quint64 hash, const char* key, quint32 keyBytes, bool& created) {
    if ((m_slots.size() + 1) * 2 > m_buckets.size())
        growIndex();
    const size_t mask = m_buckets.size() - 1;
    size_t i = size_t(hash) & mask;
    for (;;) {
        const quint64 b = m_buckets[i];
        if (b == 0)
            break;
        if ((b >> 32) == (hash >> 32)) {
            const int slot = int(b & 0xFFFFFFFFu) - 1;
            const Slot& s = m_slots[size_t(slot)];
            quint32 n = 0;
            const char* k = slotKey(s, n);
            if (s.hash == hash && keysEqualFolded(k, n, key, keyBytes)) {
                created = false;
                return slot;
            }
        }
        i = (i + 1) & mask;
    }
    created = true;
    m_slots.push_back(Slot{hash, -1, -1, RightOnly});
    m_buckets[i] = (hash & 0xFFFFFFFF00000000ULL) | quint64(m_slots.size());
    return int(m_slots.size()) - 1;
}

bool TComparer::lineSortsBefore(const TRowLines& lines, int a, int b) const {
    // The keys are equal ignoring case, so the data texts decide the order of the two row lines.
    return lines.dataText(a).compare(lines.dataText(b), Qt::CaseInsensitive) < 0;
}

void TComparer::buildLines(const ResultTable& table, const std::vector<int>& keyCols,
                           const std::vector<ValueRule>& keyRules, const std::vector<int>& dataCols,
                           const std::vector<ValueRule>& dataRules, const Prepared& prepared,
                           TRowLines& lines, std::vector<quint64>& hashes) {
    std::vector<ColumnReader> keyReaders, dataReaders;
    for (size_t i = 0; i < keyCols.size(); ++i)
        keyReaders.emplace_back(table, keyCols[i], keyRules[i]);
    // A text-stored value is compared as stored unless an option changes it: such columns are read from the
    // table's shared storage instead of being copied.
    const bool textAsStored = !prepared.caseInsensitive && !prepared.ignoreWhiteSpace;
    lines.m_sharedData.clear();
    for (size_t i = 0; i < dataCols.size(); ++i) {
        const int c = dataCols[i];
        const bool shared = textAsStored && storageOf(table.fieldKind(c)) == FieldStorage::Text &&
                            dataRules[i] != ValueRule::Number;
        lines.m_sharedData.push_back(shared ? table.sharedText(c) : nullptr);
        if (!shared)
            dataReaders.emplace_back(table, c, dataRules[i]);
    }

    const int rows = table.recordCount(); // the filter is off: every row, in the current order
    lines.m_lines.resize(size_t(rows));
    lines.m_lineOfRow.assign(size_t(table.storageRowCount()), -1);
    hashes.resize(size_t(rows));
    ByteArena& arena = lines.m_arena;
    for (int pos = 0; pos < rows; ++pos) {
        const int row = table.storageRowAt(pos);
        const size_t offset = arena.size();
        for (const ColumnReader& c : keyReaders)
            encodeValue(arena, c, row, prepared);
        const size_t keyEnd = arena.size();
        for (const ColumnReader& c : dataReaders)
            encodeValue(arena, c, row, prepared);
        if (keyEnd - offset > 0xFFFFFFFFu || arena.size() - keyEnd > 0xFFFFFFFFu)
            throw ERirivarError(QStringLiteral("A row is too long to compare"));
        TRowLines::Line& l = lines.m_lines[size_t(pos)];
        l.offset = offset;
        l.keyBytes = quint32(keyEnd - offset);
        l.dataBytes = quint32(arena.size() - keyEnd);
        l.storageRow = row;
        lines.m_lineOfRow[size_t(row)] = pos;
        hashes[size_t(pos)] = foldedKeyHash(arena.data() + offset, l.keyBytes);
    }
    lines.m_table = &table;
    lines.m_generation = table.generation();
}

void TComparer::indexLines(bool isRight, const std::vector<quint64>& hashes) {
    // Per key the line a case-insensitively sorted list finds first; an equal line (ignoring case) found
    // later adds nothing, so the earlier row keeps its entry.
    TRowLines& lines = isRight ? RightLines : LeftLines;
    const int rows = lines.count();
    if (m_buckets.empty())
        reserveIndex(size_t(rows));
    constexpr int ahead = 16; // bucket look-ups are random: fetch them ahead of use
    for (int i = 0; i < rows; ++i) {
        if (i + ahead < rows)
            __builtin_prefetch(&m_buckets[size_t(hashes[size_t(i + ahead)]) & (m_buckets.size() - 1)]);
        TRowLines::Line& l = lines.m_lines[size_t(i)];
        const char* key = lines.m_arena.data() + l.offset;
        bool created = false;
        const int slot = insertSlot(hashes[size_t(i)], key, l.keyBytes, created);
        l.slot = slot;
        int& found = isRight ? m_slots[size_t(slot)].right : m_slots[size_t(slot)].left;
        if (found < 0 || lineSortsBefore(lines, i, found))
            found = i;
    }
}

void TComparer::reserveIndex(size_t keys) {
    if (keys * 2 <= m_buckets.size())
        return;
    m_slots.reserve(keys + keys / 8 + 16); // room for some keys found on one side only
    size_t capacity = 1024;
    while (capacity < keys * 2)
        capacity <<= 1;
    m_buckets.assign(capacity / 2, 0);
    growIndex();
}

void TComparer::loadLinesInto(const ResultTable& table, bool isRight, const Prepared& prepared) {
    TRowLines& lines = isRight ? RightLines : LeftLines;
    std::vector<quint64> hashes;
    buildLines(table, keyColumns(isRight, KeyCount), keyRules(KeyCount), dataColumns(isRight), dataRules(),
               prepared, lines, hashes);
    indexLines(isRight, hashes);
}

void TComparer::LoadLines(ResultTable* table, bool isRight) {
    TRowLines& lines = isRight ? RightLines : LeftLines;
    lines.clear();
    m_keyColumnCount = int(keyColumns(false, KeyCount).size());
    // Keys of this side leave the index; the other side's keys stay.
    for (Slot& s : m_slots)
        (isRight ? s.right : s.left) = -1;
    m_cacheValid = false;
    // Keys only this side held go before its new lines are indexed: the index must not point at lines gone.
    dropStaleSlots();
    if (!table) {
        resolveStates();
        return;
    }
    ScanScope scope(table);
    std::exception_ptr error;
    try {
        loadLinesInto(*table, isRight, prepare());
    } catch (...) {
        error = std::current_exception();
        lines.clear();
        for (Slot& s : m_slots)
            (isRight ? s.right : s.left) = -1;
    }
    if (error)
        error = std::make_exception_ptr(withSuffix(error));
    // States are settled before the filter comes back on, so a filter that asks for them sees this reading.
    resolveStates();
    scope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

void TComparer::dropStaleSlots() {
    // Drop keys that no side holds any more (LoadLines of one side), then rebuild the bucket array.
    const bool stale =
        std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.left < 0 && s.right < 0; });
    if (stale) {
        std::vector<int> remap(m_slots.size(), -1);
        std::vector<Slot> kept;
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_slots[s].left >= 0 || m_slots[s].right >= 0) {
                remap[s] = int(kept.size());
                kept.push_back(m_slots[s]);
            }
        m_slots.swap(kept);
        for (TRowLines* lines : {&LeftLines, &RightLines})
            for (TRowLines::Line& l : lines->m_lines)
                l.slot = l.slot >= 0 ? remap[size_t(l.slot)] : -1;
        m_buckets.clear();
        if (!m_slots.empty()) {
            size_t capacity = 1024;
            while (capacity < m_slots.size() * 2)
                capacity <<= 1;
            m_buckets.assign(capacity / 2, 0);
            growIndex();
        }
    }
}

void TComparer::resolveStates() {
    dropStaleSlots();
    std::vector<QByteArrayView> leftViews, rightViews;
    // When both sides read the same data columns from shared storage, lines compare without decoding.
    bool samePattern = LeftLines.m_sharedData.size() == RightLines.m_sharedData.size();
    std::vector<size_t> sharedColumns;
    for (size_t c = 0; samePattern && c < LeftLines.m_sharedData.size(); ++c) {
        samePattern = bool(LeftLines.m_sharedData[c]) == bool(RightLines.m_sharedData[c]);
        if (LeftLines.m_sharedData[c])
            sharedColumns.push_back(c);
    }
    for (Slot& s : m_slots) {
        if (s.left < 0) {
            s.state = RightOnly;
        } else if (s.right < 0) {
            s.state = LeftOnly;
        } else {
            bool equal;
            const TRowLines::Line& a = LeftLines.m_lines[size_t(s.left)];
            const TRowLines::Line& b = RightLines.m_lines[size_t(s.right)];
            if (samePattern) {
                // Same columns shared on both sides: the encoded values and the shared texts compare apart.
                equal = a.dataBytes == b.dataBytes &&
                        (a.dataBytes == 0 ||
                         std::memcmp(LeftLines.m_arena.data() + a.offset + a.keyBytes,
                                     RightLines.m_arena.data() + b.offset + b.keyBytes, a.dataBytes) == 0);
                for (size_t i = 0; equal && i < sharedColumns.size(); ++i) {
                    const size_t c = sharedColumns[i];
                    equal = LeftLines.m_sharedData[c]->at(a.storageRow) ==
                            RightLines.m_sharedData[c]->at(b.storageRow);
                }
            } else {
                LeftLines.dataViews(s.left, leftViews);
                RightLines.dataViews(s.right, rightViews);
                equal = leftViews == rightViews;
            }
            s.state = equal ? Matching : Different;
        }
    }
    for (TRowLines* lines : {&LeftLines, &RightLines}) {
        lines->m_rowState.assign(lines->m_lineOfRow.size(), quint8(RightOnly));
        for (size_t r = 0; r < lines->m_lineOfRow.size(); ++r) {
            const int i = lines->m_lineOfRow[r];
            if (i < 0)
                continue;
            const TRowLines::Line& l = lines->m_lines[size_t(i)];
            const bool emptyKey = l.keyBytes == 0 || (m_keyColumnCount == 1 && l.keyBytes == 1);
            lines->m_rowState[r] = quint8(m_slots[size_t(l.slot)].state) | (emptyKey ? 0x80 : 0);
        }
    }
}

void TComparer::CompareTables(ResultTable* left, ResultTable* right, bool matchByName) {
    ScanScope leftScope(left);
    ScanScope rightScope(right);
    std::exception_ptr error;
    try {
        if (left && right) {
            MapFields(*left, *right, matchByName);
            m_rules.assign(size_t(FieldMap.size()), ValueRule::OwnKind);
            for (int p = 0; p < FieldMap.size(); ++p)
                if (FieldMap[p] >= 0)
                    m_rules[size_t(p)] = PairRule(left->fieldKind(p), right->fieldKind(FieldMap[p]));
            FindKeyCount(*left);
        } else {
            // Without both tables nothing is paired: a map left over from other tables must not be used.
            FieldMap = QList<int>(left ? left->fieldCount() : 0, -1);
            m_rules.clear();
            KeyCount = 1;
        }
        m_keyColumnCount = int(keyColumns(false, KeyCount).size());
        m_cacheValid = false;
        LeftLines.clear();
        RightLines.clear();
        clearIndex();
        DataFieldNames.clear();
        // Both sides' lines are built at once (the right side on a worker thread when both are large): the
        // builders only read the tables' storage and write their own lines. Indexing follows, left first.
        const Prepared leftPrepared = prepare();
        const Prepared rightPrepared = prepare();
        std::vector<quint64> leftHashes, rightHashes;
        std::exception_ptr leftError, rightError;
        auto buildSide = [&](bool isRight) {
            ResultTable* table = isRight ? right : left;
            if (!table)
                return;
            try {
                buildLines(*table, keyColumns(isRight, KeyCount), keyRules(KeyCount), dataColumns(isRight),
                           dataRules(), isRight ? rightPrepared : leftPrepared,
                           isRight ? RightLines : LeftLines, isRight ? rightHashes : leftHashes);
            } catch (...) {
                (isRight ? rightError : leftError) = std::current_exception();
            }
        };
        constexpr int parallelFrom = 20000;
        if (left && right && left->recordCount() >= parallelFrom && right->recordCount() >= parallelFrom &&
            std::thread::hardware_concurrency() > 1) {
            std::thread worker(buildSide, true);
            buildSide(false);
            worker.join();
        } else {
            buildSide(false);
            buildSide(true);
        }
        if (leftError)
            throw withSuffix(leftError);
        if (rightError)
            throw withSuffix(rightError);
        // Sized for the larger side: keys are mostly shared, and the index grows if they are not.
        reserveIndex(size_t(std::max(LeftLines.count(), RightLines.count())));
        try {
            if (left)
                indexLines(false, leftHashes);
            if (right)
                indexLines(true, rightHashes);
        } catch (...) {
            throw withSuffix(std::current_exception());
        }
        resolveStates();
        if (left)
            for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
                if (FieldMap[p] >= 0)
                    DataFieldNames.append(left->fieldName(p));
    } catch (...) {
        error = std::current_exception();
        LeftLines.clear();
        RightLines.clear();
        clearIndex();
        DataFieldNames.clear();
    }
    m_cacheValid = false;
    // Filters come back on only now, so a filter that asks for row states sees the finished comparison.
    rightScope.restore(error);
    leftScope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

// ---- questions
// ----------------------------------------------------------------------------------------------

QString TComparer::ValueTextOfRow(const ResultTable& table, int storageRow, int field) const {
    if (field < 0 || field >= table.fieldCount() || storageRow < 0 || storageRow >= table.storageRowCount())
        return {};
    std::string out;
    appendValueText(out, ColumnReader(table, field, ruleOfField(table, field)), storageRow, prepare());
    return decodeText(out.data(), out.size());
}

QString TComparer::ValueText(const ResultTable& table, int field) const {
    return ValueTextOfRow(table, table.currentStorageRow(), field);
}

QString TComparer::NormaliseWhiteSpace(const QString& text) {
    std::string s = text.toStdString();
    normaliseWhiteSpace(s, 0);
    return QString::fromStdString(s);
}

QString TComparer::KeyTextOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    if (storageRow < 0 || storageRow >= table.storageRowCount())
        return {};
    const Prepared prepared = prepare();
    QStringList values;
    const std::vector<int> columns = keyColumns(isRight, KeyCount);
    const std::vector<ValueRule> rules = keyRules(KeyCount);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        if (c >= table.fieldCount())
            continue;
        std::string out;
        appendValueText(out, ColumnReader(table, c, rules[i]), storageRow, prepared);
        values.append(decodeText(out.data(), out.size()));
    }
    return joinEscaped(values, false);
}

QString TComparer::KeyText(const ResultTable& table, bool isRight) const {
    return KeyTextOfRow(table, table.currentStorageRow(), isRight);
}

int TComparer::slotOfKeyText(const QString& key) const {
    if (m_slots.empty())
        return -1;
    QStringList values;
    if (m_keyColumnCount > 0)
        values = splitKeyText(key);
    else if (!key.isEmpty())
        return -1;
    if (values.size() != m_keyColumnCount)
        return -1;
    std::string encoding;
    for (const QString& v : values) {
        const QByteArray bytes = encodeText(v);
        char len[8];
        writeVarint(len, quint32(bytes.size()));
        encoding.append(len, size_t(varintBytes(quint32(bytes.size()))));
        encoding.append(bytes.constData(), size_t(bytes.size()));
    }
    const quint32 n = quint32(encoding.size());
    return findSlot(foldedKeyHash(encoding.data(), n), encoding.data(), n);
}

RowState TComparer::GetRowState(const QString& key) {
    if (m_cacheValid && key == m_cacheKey)
        return m_cacheState;
    const int slot = slotOfKeyText(key);
    const RowState state = slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
    m_cacheKey = key;
    m_cacheState = state;
    m_cacheValid = true;
    return state;
}

RowState TComparer::RowStateOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_rowState.size())
        return RowState(lines.m_rowState[size_t(storageRow)] & 0x7F);
    const int slot = slotOfKeyText(KeyTextOfRow(table, storageRow, isRight));
    return slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
}

RowState TComparer::DisplayStateOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_rowState.size()) {
        const quint8 s = lines.m_rowState[size_t(storageRow)];
        if (s & 0x80)
            return isRight ? RightOnly : LeftOnly;
        return RowState(s);
    }
    const QString key = KeyTextOfRow(table, storageRow, isRight);
    if (key.isEmpty())
        return isRight ? RightOnly : LeftOnly;
    const int slot = slotOfKeyText(key);
    return slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
}

bool TComparer::differentDataColumnsOfSlot(int slot, std::vector<int>& columns) const {
    columns.clear();
    if (slot < 0)
        return false;
    const Slot& s = m_slots[size_t(slot)];
    if (s.left < 0 || s.right < 0)
        return false;
    std::vector<QByteArrayView> left, right;
    LeftLines.dataViews(s.left, left);
    RightLines.dataViews(s.right, right);
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        if (left[i] != right[i])
            columns.push_back(int(i));
    return true;
}

QString TComparer::differentColumnsOfSlot(int slot) const {
    std::vector<int> columns;
    if (!differentDataColumnsOfSlot(slot, columns))
        return QStringLiteral("Unmatched row");
    QStringList names;
    for (int i : columns)
        if (i < DataFieldNames.size())
            names.append(DataFieldNames[i]);
    return names.join(QLatin1Char(','));
}

QList<int> TComparer::differentIndexesOfSlot(int slot) const {
    std::vector<int> columns;
    QList<int> positions;
    if (!differentDataColumnsOfSlot(slot, columns))
        return positions;
    const std::vector<int> data = dataColumns(false);
    for (int i : columns)
        if (size_t(i) < data.size())
            positions.append(data[size_t(i)]);
    return positions;
}

int TComparer::slotOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_lineOfRow.size()) {
        const int line = lines.m_lineOfRow[size_t(storageRow)];
        return line < 0 ? -1 : lines.m_lines[size_t(line)].slot;
    }
    if (storageRow < 0 || storageRow >= table.storageRowCount())
        return -1;
    return slotOfKeyText(KeyTextOfRow(table, storageRow, isRight));
}

QString TComparer::DifferentColumns(const QString& key) const {
    return differentColumnsOfSlot(slotOfKeyText(key));
}

QString TComparer::DifferentColumnsOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    return differentColumnsOfSlot(slotOfRow(table, storageRow, isRight));
}

QList<int> TComparer::DifferentColumnIndexes(const QString& key) const {
    return differentIndexesOfSlot(slotOfKeyText(key));
}

QList<int> TComparer::DifferentColumnIndexesOfRow(const ResultTable& table, int storageRow,
                                                  bool isRight) const {
    return differentIndexesOfSlot(slotOfRow(table, storageRow, isRight));
}

int TComparer::PartnerRowOf(const ResultTable& table, int storageRow, bool isRight) const {
    const int slot = slotOfRow(table, storageRow, isRight);
    if (slot < 0)
        return -1;
    const int line = isRight ? m_slots[size_t(slot)].left : m_slots[size_t(slot)].right;
    if (line < 0)
        return -1;
    return (isRight ? LeftLines : RightLines).m_lines[size_t(line)].storageRow;
}

int TComparer::RowNumberOf(const QString& key, bool isRight) const {
    const int slot = slotOfKeyText(key);
    if (slot < 0)
        return -1;
    const int line = isRight ? m_slots[size_t(slot)].right : m_slots[size_t(slot)].left;
    if (line < 0)
        return -1;
    return (isRight ? RightLines : LeftLines).rowNumber(line);
}

int TComparer::FirstDifference(const QString& a, const QString& b) {
    const qsizetype m = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < m; ++i)
        if (a.at(i) != b.at(i))
            return int(i + 1);
    if (a.size() != b.size())
        return int(m + 1);
    return 0;
}

// ---- helpers of the comparison view
// -------------------------------------------------------------------------

void ApplyDisplayFormats(ResultTable& table, const TririvarParameters& options) {
    constexpr int widestColumn = 20;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const FieldKind kind = table.fieldKind(f);
        if (kind == FieldKind::ftFloat)
            table.setDisplayFormat(f, options.NumberFormat);
        else if (isDateTimeKind(kind))
            table.setDisplayFormat(f, options.DateTimeMask);
        if (table.DisplayWidth(f) > widestColumn)
            table.setDisplayWidth(f, widestColumn);
    }
}

int CountCommonFieldNames(const ResultTable& left, const ResultTable& right) {
    int count = 0;
    for (int p = 0; p < left.fieldCount(); ++p)
        for (int q = 0; q < right.fieldCount(); ++q)
            if (left.fieldName(p).compare(right.fieldName(q), Qt::CaseInsensitive) == 0)
                ++count;
    return count;
}
