// The number formats shared by the comparison options and the result tables: the fixed-decimal formatter
// every compared float goes through, the number pattern of a count of decimals, and patterns of "#", "0" and
// "." applied to a value for display.
#include "NumberFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int maxDecimals = 8;
constexpr int maxShortestDigits = 17;   //!< the shortest text of a double never has more digits
constexpr int exactFractionDigits = 52; //!< enough to write any double of 1 or more exactly

int copyText(const char* text, char* out) {
    const int n = int(std::strlen(text));
    std::memcpy(out, text, size_t(n));
    return n;
}

//! Fixed form from the exact binary value, for numbers shown with more digits than their shortest text has
//! (so those digits are the value's own, not zeros): its exact expansion, rounded half away from zero.
//! Only reached for magnitudes of 1e9 or more; any double's expansion fits the buffers.
int formatExact(double magnitude, bool negative, int decimals, char separator, char* out) {
    char exact[400];
    const auto conv =
        std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::fixed, exactFractionDigits);
    const char* point = std::find(exact, conv.ptr, '.');
    char digits[FormatFixedMaxLength]; // integer digits followed by the decimals shown
    int n = int(point - exact);
    std::memcpy(digits, exact, size_t(n));
    std::memcpy(digits + n, point + 1, size_t(decimals));
    n += decimals;
    int lead = 0;
    if (point[1 + decimals] >= '5') {
        int i = n - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else
            lead = 1; // carried into a new leading digit
    }
    char* o = out;
    if (negative)
        *o++ = '-';
    if (lead)
        *o++ = '1';
    const int integerDigits = n - decimals;
    std::memcpy(o, digits, size_t(integerDigits));
    o += integerDigits;
    if (decimals > 0) {
        *o++ = separator;
        std::memcpy(o, digits + integerDigits, size_t(decimals));
        o += decimals;
    }
    return int(o - out);
}

} // namespace

int FormatFixed(double value, int decimals, char decimalSeparator, char* out) {
    decimals = std::clamp(decimals, 0, maxDecimals);
    if (std::isnan(value))
        return copyText("NAN", out);
    if (std::isinf(value))
        return copyText(value > 0 ? "INF" : "-INF", out);

    const bool negative = std::signbit(value);
    // The shortest decimal text that reads back as this double, in scientific form: d.ddde±xx.
    char sci[32];
    const auto conv = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    char digits[24];
    int n = 0;
    const char* p = sci;
    for (; p < conv.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    int exponent = 0; // value = d1.d2d3... x 10^exponent
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), conv.ptr, exponent);

    char* o = out;
    if (value != 0 && exponent + 1 + decimals > maxShortestDigits)
        return formatExact(std::fabs(value), negative, decimals, decimalSeparator, out);

    bool zero = value == 0;
    if (!zero) {
        // Keep the digits down to the last decimal shown and round the rest half away from zero.
        const int kept = exponent + 1 + decimals;
        if (kept < 0) {
            zero = true;
        } else if (kept < n) {
            const bool roundUp = digits[kept] >= '5';
            n = kept;
            if (roundUp) {
                int i = n - 1;
                while (i >= 0 && digits[i] == '9')
                    digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else { // all nines (or nothing kept): the value becomes the next power of ten
                    digits[0] = '1';
                    n = 1;
                    ++exponent;
                }
            } else if (n == 0) {
                zero = true;
            }
        }
        if (!zero)
            zero = std::all_of(digits, digits + n, [](char c) { return c == '0'; });
    }
    if (zero) {
        digits[0] = '0';
        n = 1;
        exponent = 0;
    }

    if (negative && !zero)
        *o++ = '-';
    if (exponent < 0) {
        *o++ = '0';
    } else {
        for (int k = 0; k <= exponent; ++k)
            *o++ = k < n ? digits[k] : '0';
    }
    if (decimals > 0) {
        *o++ = decimalSeparator;
        for (int j = 1; j <= decimals; ++j) {
            const int idx = exponent + j;
            *o++ = (idx >= 0 && idx < n) ? digits[idx] : '0';
        }
    }
    return int(o - out);
}

QString NumberPattern(int decimals) {
    return QStringLiteral("#########0.") +
           QStringLiteral("00000000").left(std::clamp(decimals, 0, maxDecimals));
}

// Formats a float with a pattern of "#" (optional digit), "0" (required digit) and "." (decimal separator):
// no grouping, rounded half away from zero, the locale's decimal separator.
QString FormatNumberPattern(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QStringView intPart = point < 0 ? QStringView(pattern) : QStringView(pattern).left(point);
    const QStringView fracPart = point < 0 ? QStringView() : QStringView(pattern).mid(point + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = std::min(int(fracPart.count(QLatin1Char('0'))), 8);
    const int maxDec = std::min(minDec + int(fracPart.count(QLatin1Char('#'))), 8);
    char buf[FormatFixedMaxLength];
    const int n = FormatFixed(value, maxDec, '.', buf);
    QString text = QString::fromLatin1(buf, n);
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype end = text.size();
        while (end - dot - 1 > minDec && text.at(end - 1) == QLatin1Char('0'))
            --end;
        text.truncate(end);
        if (end == dot + 1)
            text.truncate(dot);
        dot = text.indexOf(QLatin1Char('.'));
    }
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype digitsStart = negative ? 1 : 0;
    const qsizetype intDigits = (dot < 0 ? text.size() : dot) - digitsStart;
    if (intDigits < minInt && text.at(digitsStart).isDigit())
        text.insert(digitsStart, QString(minInt - intDigits, QLatin1Char('0')));
    if (dot >= 0)
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QByteArray CanonicalDecimal(QByteArrayView text) {
    QByteArrayView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    std::string digits; // every mantissa digit, the point removed
    qsizetype pointAt = -1;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch >= '0' && ch <= '9') {
            digits.push_back(ch);
        } else if (ch == '.' && pointAt < 0) {
            pointAt = qsizetype(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty())
        return text.toByteArray();
    qint64 exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            expNegative = t[i++] == '-';
        const qsizetype expStart = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            exponent = exponent * 10 + (t[i] - '0');
            if (exponent > 100000)
                return text.toByteArray(); // no real decimal has such an exponent
        }
        if (i == expStart)
            return text.toByteArray();
        if (expNegative)
            exponent = -exponent;
    }
    if (i != t.size())
        return text.toByteArray();
    // The value is 0.digits x 10^integerDigits: integerDigits digits stand before the point.
    qint64 integerDigits = (pointAt < 0 ? qint64(digits.size()) : qint64(pointAt)) + exponent;
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return QByteArrayLiteral("0");
    digits.erase(0, firstNonZero);
    integerDigits -= qint64(firstNonZero);
    digits.erase(digits.find_last_not_of('0') + 1);
    QByteArray out;
    if (negative)
        out.append('-');
    if (integerDigits <= 0) {
        out.append("0.");
        out.append(QByteArray(qsizetype(-integerDigits), '0'));
        out.append(digits.data(), qsizetype(digits.size()));
    } else if (integerDigits >= qint64(digits.size())) {
        out.append(digits.data(), qsizetype(digits.size()));
        out.append(QByteArray(qsizetype(integerDigits - qint64(digits.size())), '0'));
    } else {
        out.append(digits.data(), qsizetype(integerDigits));
        out.append('.');
        out.append(digits.data() + integerDigits, qsizetype(digits.size()) - qsizetype(integerDigits));
    }
    return out;
}
