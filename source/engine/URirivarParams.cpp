// Comparison options and the fixed-decimal number formatter used for every compared float.
#include "URirivarParams.h"

#include "uParameters.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const QString keyIgnoreWhiteSpace = QStringLiteral("Compare_IgnoreWhiteSpace");
const QString keyCaseInsensitive = QStringLiteral("Compare_CaseInsensitive");
const QString keyDecimalPoints = QStringLiteral("Compare_DecimalPoints");
const QString keyDateTimeMask = QStringLiteral("Compare_DateTimeMask");

constexpr int defaultDecimalPoints = 4;
constexpr int maxDecimals = 8;
constexpr int scientificFromExponent = 40; //!< from 1e40 on, the fixed form is replaced by the scientific one
constexpr int maxShortestDigits = 17;      //!< the shortest text of a double never has more digits
constexpr int exactFractionDigits = 52;    //!< enough to write any double of 1 or more exactly

QString boolText(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

int copyText(const char* text, char* out) {
    const int n = int(std::strlen(text));
    std::memcpy(out, text, size_t(n));
    return n;
}

//! Fixed form from the exact binary value, for numbers shown with more digits than their shortest text has
//! (so those digits are the value's own, not zeros): its exact expansion, rounded half away from zero.
//! Only reached for magnitudes of 1e9 or more below 1e40, whose expansion fits the buffer exactly.
int formatExact(double magnitude, bool negative, int decimals, char separator, char* out) {
    char exact[128];
    const auto conv =
        std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::fixed, exactFractionDigits);
    const char* point = std::find(exact, conv.ptr, '.');
    char digits[64]; // integer digits followed by the decimals shown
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
    if (value != 0 && exponent >= scientificFromExponent) {
        if (negative)
            *o++ = '-';
        *o++ = digits[0];
        if (n > 1) {
            *o++ = decimalSeparator;
            std::memcpy(o, digits + 1, size_t(n - 1));
            o += n - 1;
        }
        *o++ = 'E';
        *o++ = '+';
        o = std::to_chars(o, o + 8, exponent).ptr;
        return int(o - out);
    }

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

TririvarParameters::TririvarParameters() {
    SetDefaults();
    LoadFromSettings();
}

void TririvarParameters::SetDefaults() {
    IgnoreWhiteSpace = false;
    CaseInsensitive = false;
    DecimalPoints = defaultDecimalPoints;
    NumberFormat = NumberFormatFor(DecimalPoints);
    DateTimeMask = DefaultDateTimeMask();
    const QString separator = QLocale().decimalPoint();
    m_decimalSeparator = separator.size() == 1 ? separator.at(0) : QLatin1Char('.');
}

void TririvarParameters::LoadFromSettings() {
    IgnoreWhiteSpace = GetParam(keyIgnoreWhiteSpace, QStringLiteral("0")) == QLatin1String("-1");
    CaseInsensitive = GetParam(keyCaseInsensitive, QStringLiteral("0")) == QLatin1String("-1");
    bool ok = false;
    const int decimals = GetParam(keyDecimalPoints, QStringLiteral("4")).toInt(&ok);
    DecimalPoints = ok ? decimals : defaultDecimalPoints;
    NumberFormat = NumberFormatFor(DecimalPoints);
    DateTimeMask = GetParam(keyDateTimeMask, DefaultDateTimeMask());
}

void TririvarParameters::SetCaseInsensitive(bool value) {
    CaseInsensitive = value;
    SetParam(keyCaseInsensitive, boolText(value));
}

void TririvarParameters::SetIgnoreWhiteSpace(bool value) {
    IgnoreWhiteSpace = value;
    SetParam(keyIgnoreWhiteSpace, boolText(value));
}

void TririvarParameters::SetDecimalPoints(int value) {
    DecimalPoints = value;
    NumberFormat = NumberFormatFor(value);
    SetParam(keyDecimalPoints, QString::number(value));
}

void TririvarParameters::SetDateTimeMask(const QString& value) {
    DateTimeMask = value;
    SetParam(keyDateTimeMask, value);
}

int TririvarParameters::NumberDecimals() const {
    return std::clamp(DecimalPoints, 0, maxDecimals);
}

QString TririvarParameters::FormatFloat(double value) const {
    char buffer[64];
    const char16_t sep = m_decimalSeparator.unicode();
    const bool asciiSeparator = sep > 0 && sep < 128;
    const int length = FormatFixed(value, NumberDecimals(), asciiSeparator ? char(sep) : '.', buffer);
    QString text = QString::fromLatin1(buffer, length);
    if (!asciiSeparator)
        text.replace(QLatin1Char('.'), m_decimalSeparator);
    return text;
}

QString TririvarParameters::DefaultDateTimeMask() {
    const QLocale locale;
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.timeFormat(QLocale::ShortFormat);
}

QString TririvarParameters::NumberFormatFor(int decimals) {
    return QStringLiteral("#########0.") +
           QStringLiteral("00000000").left(std::clamp(decimals, 0, maxDecimals));
}
