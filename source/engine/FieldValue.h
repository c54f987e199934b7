// Values of result table fields: the packed form of date-times, the default texts of floats and date-times,
// ISO date-time parsing, and the conversion of any variant to what a column of a given kind stores.
#pragma once

#include "FieldKind.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

struct FieldDef;

namespace fieldvalue {

constexpr qint64 msecsPerDay = 86400000;

//! Date and time as milliseconds from the start of Julian day 0 (an invalid date counts as day 0).
[[nodiscard]] qint64 packDateTime(const QDate& date, const QTime& time);
//! The naive date-time of a packed value, in the UTC time spec so no local-time rule ever applies.
[[nodiscard]] QDateTime unpackDateTime(qint64 packed);
//! yyyy-MM-dd HH:mm:ss[.zzz], or the date or time part alone for ftDate and ftTime.
[[nodiscard]] QString dateTimeDefaultText(FieldKind kind, qint64 packed);
//! Shortest round-trip text of a float (fixed below 1e15, else with an exponent).
[[nodiscard]] QString floatDefaultText(double v);
[[nodiscard]] bool isBlobKind(FieldKind kind);
[[nodiscard]] bool isDecimalKind(FieldKind kind);
//! Parses an ISO date-time text without any local-time conversion; false when it is none.
bool parseDateTimeText(const QString& text, QDate& date, QTime& time);
//! Converts a variant to what a column of the given definition stores: qint64 (Integer), double (Float),
//! qint64 packed date-time (DateTime), QByteArray (Text; decimal kinds in canonical form). Null or invalid
//! gives an invalid variant; a value the kind cannot hold raises ERirivarError.
[[nodiscard]] QVariant toStorageValue(const FieldDef& def, FieldStorage storage, const QVariant& value);

} // namespace fieldvalue
