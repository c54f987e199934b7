// Password scrambling: reverse, exclusive-or with a length-derived key byte, hexadecimal.
#include "UEncrypt.h"

#include "ERirivar.h"
#include "uTokenList.h"

#include <QStringDecoder>

#include <cmath>

namespace {

// The key grows with the square root of the byte count. For example, 4 bytes give trunc(2 * 10) +
// 15 = 35, and 580 bytes give trunc(240.8) + 15 = 255. 581 bytes give 256, which throws, and an
// empty text gets 15.
int keyByte(qsizetype length) {
    const int k = int(std::sqrt(double(length)) * ScrambleKeyMultiplier) + ScrambleKeyAddend;
    if (k > 255)
        throw ERirivarError(QStringLiteral("Range check error: a text of %1 bytes is too long to scramble "
                                           "(at most %2)")
                                .arg(length)
                                .arg(ScrambleMaxLength));
    return k;
}

// Maps a character by its code: "B" (66) gives 18, minus 7 gives 11. Lower-case "b" (98) lands
// above 15 and, like anything below "0", yields 0 rather than failing.
int hexValue(QChar c) {
    int v = int(c.unicode()) - 48;
    if (v > 9)
        v -= 7;
    return (v < 0 || v > 15) ? 0 : v;
}

QString textOfBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The decoder's error state is only known after decoding, so the whole array is decoded first
    // and read again as Latin-1 when it was not valid UTF-8.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

template <typename Transform> QString transformPasswords(const QString& connStr, Transform transform) {
    try {
        TTokenList list(QLatin1Char(';'), connStr);
        for (const QString& name : {QStringLiteral("Password"), QStringLiteral("Pwd")}) {
            const QString value = list.Value(name);
            // An empty or absent value is left as it is rather than transformed.
            if (!value.isEmpty())
                list.SetValue(name, transform(value));
        }
        return list.GetTokens();
    } catch (...) {
        return connStr;
    }
}

} // namespace

QString ScramblePasswords(const QString& connStr) {
    return transformPasswords(connStr, ScrambleText);
}

QString UnscramblePasswords(const QString& connStr) {
    return transformPasswords(connStr, UnscrambleText);
}

QString ScrambleText(const QString& text) {
    return HexEncode(ReverseXor(text.toUtf8()));
}

QString UnscrambleText(const QString& text) {
    return textOfBytes(ReverseXor(HexDecode(text)));
}

QByteArray ReverseXor(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    // Output has the same byte count as input, so a second ReverseXor uses the same key and
    // restores the original bytes.
    const char k = char(keyByte(n));
    QByteArray result(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        result[i] = char(bytes.at(n - 1 - i) ^ k);
    return result;
}

QString HexEncode(const QByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QString result(bytes.size() * 2, Qt::Uninitialized);
    QChar* out = result.data();
    for (const char c : bytes) {
        // A byte 60 gives high digit 3 and low digit 12, written "3C".
        const auto b = static_cast<unsigned char>(c);
        *out++ = QLatin1Char(digits[b >> 4]);
        *out++ = QLatin1Char(digits[b & 15]);
    }
    return result;
}

QByteArray HexDecode(const QString& text) {
    QByteArray result;
    result.reserve(text.size() / 2);
    // The test p + 1 < size stops before an unpaired last digit, so "3C4" decodes to the single
    // byte 60.
    for (qsizetype p = 0; p + 1 < text.size(); p += 2)
        result.append(char(16 * hexValue(text.at(p)) + hexValue(text.at(p + 1))));
    return result;
}
