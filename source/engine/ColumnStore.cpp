// One field of a result table: storage by kind and the typed reads of a row.
#include "ColumnStore.h"

#include "ERirivar.h"
#include "FieldValue.h"
#include "NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace fieldvalue;

// Every storage kind starts its text offsets at a single 0, so a text row's bytes are
// [offsets[row], offsets[row+1]). The width comes from the kind: a text field of size 0 shows 20
// wide, and one of size 50 shows 50.
ColumnStore ColumnStore::define(const FieldDef& def) {
    ColumnStore c;
    c.def = def;
    c.storage = storageOf(def.kind);
    c.text->offsets.push_back(0);
    switch (c.storage) {
    case FieldStorage::Text:
        c.displayWidth = def.size > 0 ? def.size : 20;
        break;
    case FieldStorage::Integer:
        c.displayWidth = def.kind == FieldKind::ftBoolean ? 5 : 10;
        break;
    case FieldStorage::Float:
        c.displayWidth = 10;
        break;
    case FieldStorage::DateTime:
        c.displayWidth = 19;
        break;
    }
    return c;
}

// The result has the same definition and display attributes, with no values or nulls, and a fresh
// TextColumn shared with nothing.
ColumnStore ColumnStore::emptyLike() const {
    ColumnStore c = define(def);
    c.displayFormat = displayFormat;
    c.displayWidth = displayWidth;
    return c;
}

// A placeholder keeps positions aligned with row numbers, so `row` must equal the current row
// count.
void ColumnStore::appendNull(int row) {
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        ints.push_back(0);
        break;
    case FieldStorage::Float:
        floats.push_back(0);
        break;
    case FieldStorage::Text:
        // A null text row repeats the last offset, which makes its range empty.
        text->offsets.push_back(text->offsets.back());
        break;
    }
    setNull(row, true);
}

void ColumnStore::appendText(int row, QByteArrayView utf8) {
    if (text.use_count() > 1) // a comparer or a copied table still reads these values: leave them as they are
        text = text->clone();
    TextColumn& t = *text;
    // Offsets are 32-bit, so the arena is capped at 4294967295 bytes. The check runs before
    // appending, so a failing call leaves the column unchanged.
    if (t.bytes.size() + size_t(utf8.size()) > std::numeric_limits<quint32>::max())
        throw ERirivarError(QStringLiteral("The values of field %1 exceed 4 GB").arg(def.name));
    t.bytes.append(utf8.data(), size_t(utf8.size()));
    // The new end offset closes this row's range: after "ab" and then "cde", the offsets are 0, 2,
    // 5.
    t.offsets.push_back(quint32(t.bytes.size()));
    setNull(row, false);
}

// An invalid QVariant means null; any other value is converted to the storage's type.
void ColumnStore::appendStored(int row, const QVariant& v) {
    if (!v.isValid()) {
        appendNull(row);
        return;
    }
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        ints.push_back(v.toLongLong());
        setNull(row, false);
        break;
    case FieldStorage::Float:
        floats.push_back(v.toDouble());
        setNull(row, false);
        break;
    case FieldStorage::Text: {
        const QByteArray bytes = v.toByteArray();
        appendText(row, QByteArrayView(bytes));
        break;
    }
    }
}

// The row must exist. Numeric slots get 0 for null, as in appendNull, and the null bit is set last
// for every kind.
void ColumnStore::replaceStored(int row, const QVariant& v) {
    const bool null = !v.isValid();
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        ints[size_t(row)] = null ? 0 : v.toLongLong();
        break;
    case FieldStorage::Float:
        floats[size_t(row)] = null ? 0 : v.toDouble();
        break;
    case FieldStorage::Text: {
        // Replace the row's bytes in place and shift the later offsets (edits are for small summary tables).
        // A column someone else still reads (a comparer) is copied first.
        if (text.use_count() > 1)
            text = text->clone();
        TextColumn& t = *text;
        const QByteArray bytes = null ? QByteArray() : v.toByteArray();
        const quint32 a = t.offsets[size_t(row)], b = t.offsets[size_t(row) + 1];
        // Example: offsets 0, 3, 8, with row 0 going from 3 bytes to 5, give delta +2 and new
        // offsets 0, 5, 10.
        const qint64 delta = qint64(bytes.size()) - qint64(b - a);
        if (qint64(t.bytes.size()) + delta > qint64(std::numeric_limits<quint32>::max()))
            throw ERirivarError(QStringLiteral("The values of field %1 exceed 4 GB").arg(def.name));
        // ByteArena::replace moves the tail bytes, and the loop then shifts every later offset by
        // delta.
        t.bytes.replace(a, b - a, bytes.constData(), size_t(bytes.size()));
        for (size_t i = size_t(row) + 1; i < t.offsets.size(); ++i)
            t.offsets[i] = quint32(qint64(t.offsets[i]) + delta);
        break;
    }
    }
    setNull(row, null);
}

// This is the inverse of appendStored: integers and packed date-times come back as qint64, text as
// raw bytes.
QVariant ColumnStore::storedValue(int row) const {
    if (isNull(row))
        return {};
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        return QVariant(ints[size_t(row)]);
    case FieldStorage::Float:
        return QVariant(floats[size_t(row)]);
    case FieldStorage::Text:
        return QVariant(textView(row).toByteArray());
    }
    return {};
}

// Non-text columns and null rows give an empty view.
QByteArrayView ColumnStore::textView(int row) const {
    if (storage != FieldStorage::Text || isNull(row))
        return {};
    return text->at(row);
}

// Booleans read "True" or "False"; floats and date-times use the default text of their kind.
QString ColumnStore::asString(int row) const {
    if (isNull(row))
        return {};
    switch (storage) {
    case FieldStorage::Integer:
        if (def.kind == FieldKind::ftBoolean)
            return ints[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(ints[size_t(row)]);
    case FieldStorage::Float:
        return floatDefaultText(floats[size_t(row)]);
    case FieldStorage::DateTime:
        return dateTimeDefaultText(def.kind, ints[size_t(row)]);
    case FieldStorage::Text:
        return QString::fromUtf8(textView(row));
    }
    return {};
}

// Floats truncate toward zero, and non-finite values give 0. Text tries an integer first and then
// a number: " 12 " gives 12, "3.9" gives 3, "abc" gives 0.
qint64 ColumnStore::asInteger(int row) const {
    if (isNull(row))
        return 0;
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        return ints[size_t(row)];
    case FieldStorage::Float:
        return std::isfinite(floats[size_t(row)]) ? qint64(floats[size_t(row)]) : 0;
    case FieldStorage::Text: {
        bool ok = false;
        const QByteArray t = textView(row).toByteArray().trimmed();
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        const double d = t.toDouble(&ok);
        return ok && std::isfinite(d) ? qint64(d) : 0;
    }
    }
    return 0;
}

// Text that does not parse reads as 0, the same as null.
double ColumnStore::asFloat(int row) const {
    if (isNull(row))
        return 0;
    switch (storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        return double(ints[size_t(row)]);
    case FieldStorage::Float:
        return floats[size_t(row)];
    case FieldStorage::Text: {
        bool ok = false;
        const double d = textView(row).toByteArray().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    }
    return 0;
}

// Only DateTime and Text storage give a value. A parsed time without a date is placed on Julian
// day 0, in UTC.
QDateTime ColumnStore::asDateTime(int row) const {
    if (isNull(row))
        return {};
    if (storage == FieldStorage::DateTime)
        return unpackDateTime(ints[size_t(row)]);
    if (storage == FieldStorage::Text) {
        QDate d;
        QTime t;
        if (parseDateTimeText(asString(row), d, t))
            return QDateTime(d.isValid() ? d : QDate::fromJulianDay(0), t, Qt::UTC);
    }
    return {};
}

// The result is typed by kind: ftBoolean as bool, ftDate and ftTime as their date or time part,
// blob kinds as bytes, and other text as QString.
QVariant ColumnStore::asVariant(int row) const {
    if (isNull(row))
        return {};
    switch (storage) {
    case FieldStorage::Integer:
        if (def.kind == FieldKind::ftBoolean)
            return QVariant(ints[size_t(row)] != 0);
        return QVariant(ints[size_t(row)]);
    case FieldStorage::Float:
        return QVariant(floats[size_t(row)]);
    case FieldStorage::DateTime: {
        const QDateTime dt = unpackDateTime(ints[size_t(row)]);
        if (def.kind == FieldKind::ftDate)
            return QVariant(dt.date());
        if (def.kind == FieldKind::ftTime)
            return QVariant(dt.time());
        return QVariant(dt);
    }
    case FieldStorage::Text:
        if (isBlobKind(def.kind))
            return QVariant(textView(row).toByteArray());
        return QVariant(asString(row));
    }
    return {};
}

// A float with a display format goes through FormatNumberPattern, and currency without one shows
// two decimals in the current locale. A date-time with a format uses it. Everything else falls
// back to asString.
QString ColumnStore::displayText(int row) const {
    if (isNull(row))
        return {};
    if (storage == FieldStorage::Float) {
        if (!displayFormat.isEmpty())
            return FormatNumberPattern(floats[size_t(row)], displayFormat);
        if (def.kind == FieldKind::ftCurrency)
            return QLocale().toString(floats[size_t(row)], 'f', 2);
    }
    if (storage == FieldStorage::DateTime && !displayFormat.isEmpty())
        return QLocale().toString(unpackDateTime(ints[size_t(row)]), displayFormat);
    return asString(row);
}
