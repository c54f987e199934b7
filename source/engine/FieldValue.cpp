// Values of result table fields.
#include "FieldValue.h"

#include "ERirivar.h"
#include "NumberFormat.h"
#include "ResultTable.h"

#include <QLocale>

#include <cmath>

namespace fieldvalue {

namespace {

// Builds the error without throwing it, so callers write `throw conversionError(...)`. The message
// names the value, the field and the kind.
ERirivarError conversionError(const QVariant& value, const FieldDef& def) {
    return ERirivarError(QStringLiteral("'%1' is not a valid value for field %2 (%3)")
                             .arg(value.toString(), def.name, fieldKindName(def.kind)));
}

} // namespace

qint64 packDateTime(const QDate& date, const QTime& time) {
    // An invalid date counts as day 0 and an invalid time as midnight. For example, 2000-01-01
    // 12:00 packs to 2451545 × 86400000 + 43200000.
    const qint64 day = date.isValid() ? date.toJulianDay() : 0;
    const qint64 ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return day * msecsPerDay + ms;
}

QDateTime unpackDateTime(qint64 packed) {
    // Integer division truncates toward zero, so a negative value leaves a negative remainder. For
    // -1, day is 0 and ms is -1, which the fix-up turns into day -1 and ms 86399999.
    qint64 day = packed / msecsPerDay;
    qint64 ms = packed % msecsPerDay;
    if (ms < 0) {
        ms += msecsPerDay;
        --day;
    }
    // Database date-times carry no zone: a UTC time spec keeps every wall-clock time valid (no hour is
    // skipped by daylight saving) and formatting never converts it.
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

QString dateTimeDefaultText(FieldKind kind, qint64 packed) {
    const QDateTime dt = unpackDateTime(packed);
    // Milliseconds are written only when they are not zero.
    const bool withMs = dt.time().msec() != 0;
    if (kind == FieldKind::ftDate)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == FieldKind::ftTime)
        return dt.time().toString(withMs ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    // Every kind other than ftDate and ftTime, ftTimeStamp included, gets the full date-and-time
    // form.
    return dt.toString(withMs ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString floatDefaultText(double v) {
    // Below 1e15 the fixed form with the shortest round-trip digits is used, so 0.1 gives "0.1".
    // Larger magnitudes, NaN and infinities take the 'g' form.
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        return QString::number(v, 'f', QLocale::FloatingPointShortest);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool isBlobKind(FieldKind kind) {
    return kind == FieldKind::ftBytes || kind == FieldKind::ftVarBytes || kind == FieldKind::ftBlob ||
           kind == FieldKind::ftGraphic;
}

// Parses a date-time text in ISO form ("yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss[.zzz]", "yyyy-MM-dd HH:mm:ss",
// "HH:mm:ss"); false when it is none of them. Date and time are read apart, never through the local time
// zone, so a time in an hour that daylight saving skips is read as written.
bool parseDateTimeText(const QString& text, QDate& date, QTime& time) {
    const QString t = text.trimmed();
    // When character 10 is a space or 'T', the first ten characters are read as the date and
    // everything after the separator as the time.
    if (t.size() > 10 && (t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T'))) {
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        QTime tm = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
        // The date is valid but the time is not, possibly because of a zone suffix. The whole text
        // is then read as an ISO date-time, and its time is used only if its date is the same one.
        if (d.isValid() && !tm.isValid()) {
            // A zone suffix ("Z", "+02:00"): the wall-clock time as written.
            const QDateTime withZone =
                QDateTime::fromString(t.left(10) + QLatin1Char('T') + t.mid(11), Qt::ISODateWithMs);
            if (withZone.isValid() && withZone.date() == d)
                tm = withZone.time();
        }
        if (d.isValid() && tm.isValid()) {
            date = d;
            time = tm;
            return true;
        }
        // A text with a separator at position 10 never falls back to the date-only or time-only
        // readings.
        return false;
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid()) {
        date = d;
        time = QTime(0, 0);
        return true;
    }
    const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (tm.isValid()) {
        // A time alone leaves the date invalid, which packDateTime counts as day 0.
        date = QDate();
        time = tm;
        return true;
    }
    return false;
}

bool isDecimalKind(FieldKind kind) {
    return kind == FieldKind::ftBCD || kind == FieldKind::ftFMTBcd;
}

QVariant toStorageValue(const FieldDef& def, FieldStorage storage, const QVariant& value) {
    // Null and invalid values both give an invalid variant, that is, a null value.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    bool ok = true;
    switch (storage) {
    case FieldStorage::Integer: {
        qint64 v = 0;
        if (type == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            // NaN and infinities raise the error. Finite values are truncated toward zero, so 2.7
            // gives 2 and -2.7 gives -2.
            if (!std::isfinite(d))
                throw conversionError(value, def);
            v = qint64(d);
        } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            const QString s = value.toString().trimmed();
            // Only for ftBoolean are "true" and "false" accepted in any letter case. Any other
            // text is read as an integer first.
            if (def.kind == FieldKind::ftBoolean &&
                (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                 s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
                v = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            } else {
                v = s.toLongLong(&ok);
                // Integer text failed, so the text is read as a double and truncated: "3.9" gives
                // 3. Text such as "abc" fails both readings and raises the error.
                if (!ok) {
                    const double d = s.toDouble(&ok);
                    v = qint64(d);
                }
            }
        } else {
            v = value.toLongLong(&ok);
        }
        if (!ok)
            throw conversionError(value, def);
        // Any nonzero value stored for ftBoolean becomes 1, so 5 is stored as 1.
        if (def.kind == FieldKind::ftBoolean)
            v = v != 0 ? 1 : 0;
        return QVariant(v);
    }
    case FieldStorage::Float: {
        // Strings are trimmed before parsing. Other types convert through QVariant, and a failed
        // conversion raises the error.
        const double d = type == QMetaType::QString || type == QMetaType::QByteArray
                             ? value.toString().trimmed().toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok)
            throw conversionError(value, def);
        return QVariant(d);
    }
    case FieldStorage::DateTime: {
        QDate date;
        QTime time;
        if (type == QMetaType::QDateTime) {
            // The wall-clock parts, also of a local time that daylight saving skips (an invalid QDateTime
            // that still holds its date and time).
            const QDateTime dt = value.toDateTime();
            // A date-time with an invalid date is stored as null rather than raising the error.
            if (!dt.date().isValid())
                return {};
            date = dt.date();
            time = dt.time();
        } else if (type == QMetaType::QDate) {
            date = value.toDate();
            time = QTime(0, 0);
        } else if (type == QMetaType::QTime) {
            time = value.toTime();
        } else if (!parseDateTimeText(value.toString(), date, time)) {
            throw conversionError(value, def);
        }
        return QVariant(packDateTime(date, time));
    }
    case FieldStorage::Text:
        // Decimal kinds are normalized by CanonicalDecimal, and doubles first pass through
        // floatDefaultText. For example, "+001.500" becomes "1.5".
        if (isDecimalKind(def.kind)) {
            const QByteArray text = type == QMetaType::Double || type == QMetaType::Float
                                        ? floatDefaultText(value.toDouble()).toUtf8()
                                        : value.toString().toUtf8();
            return CanonicalDecimal(text);
        }
        // Bytes, such as blob contents, are kept unchanged.
        if (type == QMetaType::QByteArray)
            return value;
        if (type == QMetaType::Bool)
            return QByteArray(value.toBool() ? "True" : "False");
        if (type == QMetaType::Double || type == QMetaType::Float)
            return floatDefaultText(value.toDouble()).toUtf8();
        return value.toString().toUtf8();
    }
    // Reached only for a storage value outside the four enumerators.
    return {};
}

} // namespace fieldvalue
