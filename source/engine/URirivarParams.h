// Comparison options: the switches and patterns that decide how a value becomes comparison text and how
// numbers and date-times are shown in the comparison grids. Read from the settings store when created,
// written back the moment one is changed.
#pragma once

#include "NumberFormat.h"

#include <QChar>
#include <QString>

//! Options of one comparer.
class TririvarParameters {
public:
    //! Puts the defaults in place, then reads the stored options (SetDefaults(); LoadFromSettings()).
    TririvarParameters();

    bool IgnoreWhiteSpace = false; //!< text values are white-space normalised before comparison
    bool CaseInsensitive = false;  //!< text values are upper-cased before comparison
    int DecimalPoints = 4;         //!< decimals shown and compared for floating values (stored as given)
    QString NumberFormat;          //!< "#########0." + first DecimalPoints chars of "00000000"; never stored
    QString DateTimeMask; //!< date-time pattern; default: short date + " " + short time of the locale

    //! Puts the defaults in place: false, false, 4, "#########0.0000", the locale's date-time pattern.
    void SetDefaults();
    //! Reads "Compare_IgnoreWhiteSpace", "Compare_CaseInsensitive", "Compare_DecimalPoints" and
    //! "Compare_DateTimeMask" from the settings store. A switch is true only for the text "-1"; a decimal
    //! count that is not an integer reads as 4; other values are taken as stored.
    void LoadFromSettings();

    //! Sets CaseInsensitive and stores it ("-1"/"0").
    void SetCaseInsensitive(bool value);
    //! Sets IgnoreWhiteSpace and stores it ("-1"/"0").
    void SetIgnoreWhiteSpace(bool value);
    //! Sets DecimalPoints, rebuilds NumberFormat and stores the integer in decimal.
    void SetDecimalPoints(int value);
    //! Sets DateTimeMask and stores it as typed (an empty mask removes the stored entry).
    void SetDateTimeMask(const QString& value);

    //! Value formatted with NumberFormat: no grouping, at least one integer digit, exactly
    //! NumberDecimals() decimals rounded half away from zero, the locale's decimal separator.
    //! See FormatFixed for zero, NaN, infinities and huge values.
    [[nodiscard]] QString FormatFloat(double value) const;

    //! Number of decimals NumberFormat shows: DecimalPoints clamped to 0..8.
    [[nodiscard]] int NumberDecimals() const;

    //! The locale's default date-time pattern: short date pattern, one blank, short time pattern, with a
    //! two-digit year widened to four digits ("M/d/yy h:mm AP" gives "M/d/yyyy h:mm AP").
    [[nodiscard]] static QString DefaultDateTimeMask();

    //! The number pattern for a count of decimals (clamped to 0..8).
    [[nodiscard]] static QString NumberFormatFor(int decimals);

private:
    QChar m_decimalSeparator; //!< the locale's decimal separator, taken once when the options are created
};
