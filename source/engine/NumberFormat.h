// The number formats shared by the comparison options and the result tables.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

//! Buffer size FormatFixed needs: sign, the 309 integer digits of the largest double, separator, 8 decimals.
constexpr int FormatFixedMaxLength = 328;

//! Fast formatter for the pattern shape "#########0." + k zeros: no digit grouping, at least one integer
//! digit, exactly `decimals` decimals (clamped 0..8), rounded half away from zero, the given decimal
//! separator. Writes into `out` (at least FormatFixedMaxLength chars), returns the length; no terminating NUL.
//! - Rounding works on the value's shortest decimal text (the digits that identify the double, at most 17),
//!   as a decimal text would be rounded: 9.99995 -> 10.0000, 1.005 -> 1.01, 0.125 -> 0.13.
//! - When more digits are shown than that text holds (integer digits + decimals > 17, so from 1e9 on with
//!   8 decimals, from 1e13 with 4), the exact binary value is written and rounded instead: 2^60 ->
//!   "1152921504606846976.00", 1e14 + 1/64 -> "100000000000000.0156".
//! - 0 decimals writes no separator ("#########0." shows "10", not "10.").
//! - A value that rounds to zero is written without sign (-0.00001 -> "0.0000", -0.0 -> "0.0000").
//! - NaN writes "NAN", infinities "INF" and "-INF".
//! - There is never an exponent: huge values are written with every digit of their exact binary value
//!   (1e40 -> "10000000000000000303786028427003666890752.0000").
int FormatFixed(double value, int decimals, char decimalSeparator, char* out);

//! The number pattern for a count of decimals (clamped to 0..8): "#########0." followed by that many zeros.
[[nodiscard]] QString NumberPattern(int decimals);

//! Formats a float with a pattern of "#" (optional digit), "0" (required digit) and "." (decimal separator):
//! no grouping, at most 8 decimals, rounded half away from zero as FormatFixed does, the locale's decimal
//! separator.
[[nodiscard]] QString FormatNumberPattern(double value, const QString& pattern);

//! The canonical text of an exact decimal number (ftBCD, ftFMTBcd values): no "+", no leading zeros
//! ("0.5", not ".5" or "00.5"), no trailing fractional zeros and no trailing point ("12.50" and "12.500"
//! give "12.5", "7.00" gives "7"), no exponent ("1.5E3" gives "1500"), and zero without a sign ("-0.00"
//! gives "0"). Worked on the digits, never through a binary float. Blanks around the number are dropped; a
//! text that is not a decimal number is returned unchanged.
[[nodiscard]] QByteArray CanonicalDecimal(QByteArrayView text);
