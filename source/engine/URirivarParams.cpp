// Comparison options.
#include "URirivarParams.h"

#include "uParameters.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Shared by LoadFromSettings and the setters, so a value a setter writes is read back under the
// same name.
const QString keyIgnoreWhiteSpace = QStringLiteral("Compare_IgnoreWhiteSpace");
const QString keyCaseInsensitive = QStringLiteral("Compare_CaseInsensitive");
const QString keyDecimalPoints = QStringLiteral("Compare_DecimalPoints");
const QString keyDateTimeMask = QStringLiteral("Compare_DateTimeMask");

constexpr int defaultDecimalPoints = 4;
// Upper bound used by NumberDecimals; DecimalPoints itself may hold any integer.
constexpr int maxDecimals = 8;

QString boolText(bool value) {
    // "-1" is the only text LoadFromSettings reads as true, so the setters must write exactly this
    // form.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

TririvarParameters::TririvarParameters() {
    // SetDefaults must run first because it alone fills m_decimalSeparator. LoadFromSettings then
    // overwrites the public fields, using the same defaults where nothing is stored.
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
    // A separator that is not exactly one character falls back to ".", so FormatFloat always has a
    // single QChar to work with.
    m_decimalSeparator = separator.size() == 1 ? separator.at(0) : QLatin1Char('.');
}

void TririvarParameters::LoadFromSettings() {
    IgnoreWhiteSpace = GetParam(keyIgnoreWhiteSpace, QStringLiteral("0")) == QLatin1String("-1");
    CaseInsensitive = GetParam(keyCaseInsensitive, QStringLiteral("0")) == QLatin1String("-1");
    bool ok = false;
    const int decimals = GetParam(keyDecimalPoints, QStringLiteral("4")).toInt(&ok);
    // Text that is not an integer, such as "four", falls back to 4. An integer out of range, such
    // as 12, is kept as is and only clamped by NumberDecimals.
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
    // NumberFormat is derived from the decimal count and must be rebuilt together with
    // DecimalPoints, or the two would disagree.
    NumberFormat = NumberFormatFor(value);
    SetParam(keyDecimalPoints, QString::number(value));
}

void TririvarParameters::SetDateTimeMask(const QString& value) {
    DateTimeMask = value;
    SetParam(keyDateTimeMask, value);
}

int TririvarParameters::NumberDecimals() const {
    // A count of 12 gives 8, and -3 gives 0.
    return std::clamp(DecimalPoints, 0, maxDecimals);
}

QString TririvarParameters::FormatFloat(double value) const {
    char buffer[FormatFixedMaxLength];
    const char16_t sep = m_decimalSeparator.unicode();
    // Only a separator in 1..127 fits the char that FormatFixed writes. Any other separator is
    // written as "." and replaced in the finished text.
    const bool asciiSeparator = sep > 0 && sep < 128;
    const int length = FormatFixed(value, NumberDecimals(), asciiSeparator ? char(sep) : '.', buffer);
    QString text = QString::fromLatin1(buffer, length);
    if (!asciiSeparator)
        text.replace(QLatin1Char('.'), m_decimalSeparator);
    return text;
}

namespace {

//! The pattern with every two-letter year "yy" (outside quoted text) widened to "yyyy": a compared date-time
//! must keep its century.
QString withFourDigitYears(const QString& pattern) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A quote toggles the quoted state, so a "y" inside quoted text is copied unchanged. A
            // doubled quote toggles twice and leaves the state as it was.
            quoted = !quoted;
            out.append(c);
            ++i;
            continue;
        }
        if (!quoted && c == QLatin1Char('y')) {
            qsizetype run = 0;
            while (i + run < pattern.size() && pattern.at(i + run) == QLatin1Char('y'))
                ++run;
            // Only a run of exactly two widens: "yy" becomes "yyyy", while "y", "yyy" and longer
            // runs are copied unchanged.
            out.append(QString(run == 2 ? 4 : run, QLatin1Char('y')));
            i += run;
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

} // namespace

QString TririvarParameters::DefaultDateTimeMask() {
    const QLocale locale;
    return withFourDigitYears(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                              locale.timeFormat(QLocale::ShortFormat));
}

QString TririvarParameters::NumberFormatFor(int decimals) {
    return NumberPattern(decimals);
}
