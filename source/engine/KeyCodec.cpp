// The encoding of the comparer's row lines and key texts.
#include "KeyCodec.h"

#include "UComparer.h"

#include <cstring>

namespace keycodec {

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

// The bytes a value is matched by when letter case is ignored: text case-folded; a value that is not UTF-8
// (a binary value) as it is, so that no two different binary values become equal.
QByteArray foldedUtf8(const char* p, quint32 n) {
    if (!isValidUtf8(p, n))
        return QByteArray(p, qsizetype(n));
    return decodeText(p, n).toCaseFolded().toUtf8();
}

} // namespace keycodec
