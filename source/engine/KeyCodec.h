// The encoding of the comparer's row lines and key texts: values as varint length + UTF-8 bytes, value bytes
// as text without loss (bytes that are not UTF-8 become lone surrogates and back), key texts joined and split
// at the field separator with escapes, and hashing and equality of keys with letter case folded.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace keycodec {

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

//! Whether the n bytes at p are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(const char* p, size_t n);
//! Value bytes as text, exactly (see decodeText in KeyCodec.cpp).
[[nodiscard]] QString decodeText(const char* p, size_t n);
//! The bytes of a text from decodeText.
[[nodiscard]] QByteArray encodeText(const QString& text);
//! The texts of the values of an encoding.
[[nodiscard]] QStringList decodeValues(const char* p, quint32 bytes);
//! Appends a value to a key text, escaping the separator and the escape character.
void appendEscaped(QString& out, const QString& value);
//! Values joined by the field separator, escaped; with a separator after the last value when asked.
[[nodiscard]] QString joinEscaped(const QStringList& values, bool trailingSeparator);
//! The values of a key text (inverse of joinEscaped without trailing separator).
[[nodiscard]] QStringList splitKeyText(const QString& key);
//! The bytes a value is matched by when letter case is ignored.
[[nodiscard]] QByteArray foldedUtf8(const char* p, quint32 n);
// Hashing and equality run once per row and per probe: inline, with the ASCII case handled in place.

// Hash of a key encoding with every value case-folded: equal for keys that are equal ignoring letter case.
inline quint64 foldedKeyHash(const char* p, quint32 bytes) {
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

inline bool valuesEqualFolded(const char* a, quint32 an, const char* b, quint32 bn) {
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

inline bool keysEqualFolded(const char* a, quint32 an, const char* b, quint32 bn) {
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

} // namespace keycodec
