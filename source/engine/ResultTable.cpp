// The in-memory result table: column storage, loading, cursor, order, filter, editing and change signals.
#include "ResultTable.h"

#include "ERirivar.h"
#include "URirivarParams.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 msecsPerDay = 86400000;

// Generations are unique over all tables, so a reader that remembers (table, generation) never mistakes a
// new table at a reused address for the one it read.
quint64 nextGeneration() {
    static quint64 counter = 0;
    return ++counter;
}

qint64 packDateTime(const QDate& date, const QTime& time) {
    const qint64 day = date.isValid() ? date.toJulianDay() : 0;
    const qint64 ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return day * msecsPerDay + ms;
}

QDateTime unpackDateTime(qint64 packed) {
    qint64 day = packed / msecsPerDay;
    qint64 ms = packed % msecsPerDay;
    if (ms < 0) {
        ms += msecsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString dateTimeDefaultText(FieldKind kind, qint64 packed) {
    const QDateTime dt = unpackDateTime(packed);
    const bool withMs = dt.time().msec() != 0;
    if (kind == FieldKind::ftDate)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == FieldKind::ftTime)
        return dt.time().toString(withMs ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    return dt.toString(withMs ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString floatDefaultText(double v) {
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        return QString::number(v, 'f', QLocale::FloatingPointShortest);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool isBlobKind(FieldKind kind) {
    return kind == FieldKind::ftBytes || kind == FieldKind::ftVarBytes || kind == FieldKind::ftBlob ||
           kind == FieldKind::ftGraphic;
}

// Parses a date-time text in ISO form ("yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss[.zzz]", "yyyy-MM-dd HH:mm:ss",
// "HH:mm:ss"); false when it is none of them.
bool parseDateTimeText(const QString& text, QDate& date, QTime& time) {
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        QString alt = t;
        if (alt.size() > 10 && alt.at(10) == QLatin1Char(' '))
            alt[10] = QLatin1Char('T');
        dt = QDateTime::fromString(alt, Qt::ISODateWithMs);
    }
    if (dt.isValid()) {
        date = dt.date();
        time = dt.time();
        return true;
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid()) {
        date = d;
        time = QTime(0, 0);
        return true;
    }
    const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (tm.isValid()) {
        date = QDate();
        time = tm;
        return true;
    }
    return false;
}

ERirivarError conversionError(const QVariant& value, const FieldDef& def) {
    return ERirivarError(QStringLiteral("'%1' is not a valid value for field %2 (%3)")
                             .arg(value.toString(), def.name, fieldKindName(def.kind)));
}

// Formats a float with a pattern of "#" (optional digit), "0" (required digit) and "." (decimal separator):
// no grouping, rounded half away from zero, the locale's decimal separator.
QString formatNumberPattern(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QStringView intPart = point < 0 ? QStringView(pattern) : QStringView(pattern).left(point);
    const QStringView fracPart = point < 0 ? QStringView() : QStringView(pattern).mid(point + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = std::min(int(fracPart.count(QLatin1Char('0'))), 8);
    const int maxDec = std::min(minDec + int(fracPart.count(QLatin1Char('#'))), 8);
    char buf[72];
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

} // namespace

QString fieldKindName(FieldKind kind) {
    static const char* const names[] = {
        "ftUnknown",  "ftString", "ftSmallint",  "ftInteger", "ftWord",     "ftBoolean",   "ftFloat",
        "ftCurrency", "ftBCD",    "ftDate",      "ftTime",    "ftDateTime", "ftBytes",     "ftVarBytes",
        "ftAutoInc",  "ftBlob",   "ftMemo",      "ftGraphic", "ftFmtMemo",  "ftFixedChar", "ftWideString",
        "ftLargeint", "ftGuid",   "ftTimeStamp", "ftFMTBcd",  "ftWideMemo", "ftVariant"};
    const int i = int(kind);
    if (i < 0 || i >= int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[i]);
}

ResultTable::ResultTable(QObject* parent)
    : QObject(parent) {}

ResultTable::~ResultTable() = default;

// ---- definitions
// --------------------------------------------------------------------------------------------

void ResultTable::defineColumns(const QList<FieldDef>& defs) {
    m_columns.clear();
    m_columns.resize(defs.size());
    for (qsizetype i = 0; i < defs.size(); ++i) {
        Column& c = m_columns[i];
        c.def = defs[i];
        c.storage = storageOf(defs[i].kind);
        if (c.storage == FieldStorage::Text)
            c.text->offsets.push_back(0);
        switch (c.storage) {
        case FieldStorage::Text:
            c.displayWidth = defs[i].size > 0 ? defs[i].size : 20;
            break;
        case FieldStorage::Integer:
            c.displayWidth = defs[i].kind == FieldKind::ftBoolean ? 5 : 10;
            break;
        case FieldStorage::Float:
            c.displayWidth = 10;
            break;
        case FieldStorage::DateTime:
            c.displayWidth = 19;
            break;
        }
    }
    m_rowCount = 0;
}

void ResultTable::createEmpty() {
    beginRowsChange();
    closeRows();
    defineColumns(m_fieldDefs);
    openRows();
}

void ResultTable::close() {
    const bool wasOpen = Active() || m_loading || m_rowsChanging;
    if (!wasOpen)
        return;
    beginRowsChange();
    closeRows();
    notifyState();
    endRowsChange();
    notifyCurrent();
}

void ResultTable::copyFrom(const ResultTable& source) {
    if (&source == this)
        return;
    if (!source.Active()) {
        close();
        return;
    }
    beginRowsChange();
    closeRows();
    m_fieldDefs.clear();
    for (const Column& c : source.m_columns)
        m_fieldDefs.append(c.def);
    m_columns = source.m_columns; // numbers copied, text columns shared until either side writes
    m_rowCount = source.m_rowCount;
    openRows();
}

void ResultTable::closeRows() {
    m_loading = false;
    m_state = State::Inactive;
    m_columns.clear();
    m_rowCount = 0;
    m_order.clear();
    m_visible.clear();
    m_accepted.clear();
    m_visiblePos.clear();
    m_visiblePosValid = false;
    m_sortField = -1;
    m_pos = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_editRow = -1;
    m_generation = nextGeneration();
}

void ResultTable::openRows() {
    m_state = State::Browse;
    m_generation = nextGeneration();
    m_sortField = m_indexFieldNames.isEmpty() ? -1 : findField(m_indexFieldNames);
    if (m_sortField < 0)
        m_indexFieldNames.clear(); // a sort field the new rows lack falls back to load order
    m_accepted.assign(size_t(m_rowCount), 1);
    rebuildOrder();
    if (m_filtered)
        evaluateFilter();
    rebuildVisible();
    m_pos = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    notifyState();
    endRowsChange();
    notifyCurrent();
}

// ---- loading ----------------------------------------------------------------------------------------------

void ResultTable::loadBegin(const QList<FieldDef>& defs) {
    const bool wasOpen = Active();
    beginRowsChange();
    closeRows();
    if (wasOpen)
        notifyState();
    m_fieldDefs = defs;
    defineColumns(defs);
    m_loading = true;
    m_loadField = 0;
}

void ResultTable::loadReserve(qsizetype rows) {
    if (!m_loading || rows <= 0)
        return;
    for (Column& c : m_columns) {
        switch (c.storage) {
        case FieldStorage::Integer:
        case FieldStorage::DateTime:
            c.ints.reserve(size_t(rows));
            break;
        case FieldStorage::Float:
            c.floats.reserve(size_t(rows));
            break;
        case FieldStorage::Text:
            c.text->offsets.reserve(size_t(rows) + 1);
            break;
        }
        c.nulls.reserve(size_t(rows) / 64 + 1);
    }
}

void ResultTable::checkLoadField(int field) {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    if (field != m_loadField || field >= fieldCount())
        throw ERirivarError(QStringLiteral("Field %1 given out of order while loading (expected field %2)")
                                .arg(field)
                                .arg(m_loadField));
}

void ResultTable::setNullBit(Column& c, int row, bool isNull) {
    const size_t word = size_t(row) >> 6;
    if (c.nulls.size() <= word)
        c.nulls.resize(word + 1, 0);
    const quint64 bit = quint64(1) << (row & 63);
    if (isNull)
        c.nulls[word] |= bit;
    else
        c.nulls[word] &= ~bit;
}

void ResultTable::appendNull(Column& c) {
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        c.ints.push_back(0);
        break;
    case FieldStorage::Float:
        c.floats.push_back(0);
        break;
    case FieldStorage::Text:
        c.text->offsets.push_back(c.text->offsets.back());
        break;
    }
    setNullBit(c, m_rowCount, true);
}

void ResultTable::appendText(Column& c, QByteArrayView utf8) {
    if (c.text.use_count() > 1) // a comparer still reads these values: leave them as they are
        c.text = c.text->clone();
    TextColumn& t = *c.text;
    if (t.bytes.size() + size_t(utf8.size()) > std::numeric_limits<quint32>::max())
        throw ERirivarError(QStringLiteral("The values of field %1 exceed 4 GB").arg(c.def.name));
    t.bytes.append(utf8.data(), size_t(utf8.size()));
    t.offsets.push_back(quint32(t.bytes.size()));
    setNullBit(c, m_rowCount, false);
}

namespace {

// Converts a variant to what a column of the given definition stores: qint64 (Integer), double (Float),
// qint64 packed date-time (DateTime), QByteArray (Text). Null or invalid gives an invalid variant.
QVariant toStorageValue(const FieldDef& def, FieldStorage storage, const QVariant& value) {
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
            if (!std::isfinite(d))
                throw conversionError(value, def);
            v = qint64(d);
        } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            const QString s = value.toString().trimmed();
            if (def.kind == FieldKind::ftBoolean &&
                (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                 s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
                v = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            } else {
                v = s.toLongLong(&ok);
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
        if (def.kind == FieldKind::ftBoolean)
            v = v != 0 ? 1 : 0;
        return QVariant(v);
    }
    case FieldStorage::Float: {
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
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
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
        if (type == QMetaType::QByteArray)
            return value;
        if (type == QMetaType::Bool)
            return QByteArray(value.toBool() ? "True" : "False");
        if (type == QMetaType::Double || type == QMetaType::Float)
            return floatDefaultText(value.toDouble()).toUtf8();
        return value.toString().toUtf8();
    }
    return {};
}

} // namespace

void ResultTable::appendVariant(Column& c, const QVariant& value) {
    const QVariant v = toStorageValue(c.def, c.storage, value);
    if (!v.isValid()) {
        appendNull(c);
        return;
    }
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        c.ints.push_back(v.toLongLong());
        setNullBit(c, m_rowCount, false);
        break;
    case FieldStorage::Float:
        c.floats.push_back(v.toDouble());
        setNullBit(c, m_rowCount, false);
        break;
    case FieldStorage::Text: {
        const QByteArray bytes = v.toByteArray();
        appendText(c, QByteArrayView(bytes));
        break;
    }
    }
}

void ResultTable::loadNull(int field) {
    checkLoadField(field);
    appendNull(m_columns[field]);
    ++m_loadField;
}

void ResultTable::loadInt(int field, qint64 value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::Integer) {
        c.ints.push_back(c.def.kind == FieldKind::ftBoolean ? (value != 0 ? 1 : 0) : value);
        setNullBit(c, m_rowCount, false);
    } else if (c.storage == FieldStorage::Float) {
        c.floats.push_back(double(value));
        setNullBit(c, m_rowCount, false);
    } else if (c.storage == FieldStorage::Text) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        appendText(c, QByteArrayView(buf, n));
    } else {
        appendVariant(c, QVariant(value));
    }
    ++m_loadField;
}

void ResultTable::loadFloat(int field, double value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::Float) {
        c.floats.push_back(value);
        setNullBit(c, m_rowCount, false);
    } else {
        appendVariant(c, QVariant(value));
    }
    ++m_loadField;
}

void ResultTable::loadText(int field, QByteArrayView utf8) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::Text) {
        appendText(c, utf8);
    } else if (isBlobKind(c.def.kind)) {
        appendVariant(c, QVariant(utf8.toByteArray()));
    } else {
        appendVariant(c, QVariant(QString::fromUtf8(utf8)));
    }
    ++m_loadField;
}

void ResultTable::loadDateTime(int field, const QDateTime& value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::DateTime) {
        if (!value.isValid()) {
            appendNull(c);
        } else {
            c.ints.push_back(packDateTime(value.date(), value.time()));
            setNullBit(c, m_rowCount, false);
        }
    } else {
        appendVariant(c, value.isValid() ? QVariant(value) : QVariant());
    }
    ++m_loadField;
}

void ResultTable::loadVariant(int field, const QVariant& value) {
    checkLoadField(field);
    appendVariant(m_columns[field], value);
    ++m_loadField;
}

void ResultTable::loadEndRow() {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    if (m_loadField != fieldCount())
        throw ERirivarError(QStringLiteral("Row %1 ended after %2 of %3 fields")
                                .arg(m_rowCount + 1)
                                .arg(m_loadField)
                                .arg(fieldCount()));
    m_loadField = 0;
    ++m_rowCount;
}

void ResultTable::loadEnd() {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    if (m_loadField != 0)
        throw ERirivarError(QStringLiteral("Loading ended in the middle of a row"));
    m_loading = false;
    for (Column& c : m_columns)
        if (c.nulls.size() < size_t(m_rowCount) / 64 + 1)
            c.nulls.resize(size_t(m_rowCount) / 64 + 1, 0);
    openRows();
}

// ---- fields ----------------------------------------------------------------------------------------------

void ResultTable::checkField(int field) const {
    if (field < 0 || field >= fieldCount())
        throw ERirivarError(QStringLiteral("Field index %1 out of range").arg(field));
}

int ResultTable::findField(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (m_columns[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ResultTable::fieldName(int field) const {
    checkField(field);
    return m_columns[field].def.name;
}

FieldKind ResultTable::fieldKind(int field) const {
    checkField(field);
    return m_columns[field].def.kind;
}

int ResultTable::fieldSize(int field) const {
    checkField(field);
    return m_columns[field].def.size;
}

bool ResultTable::fieldRequired(int field) const {
    checkField(field);
    return m_columns[field].def.required;
}

QString ResultTable::DisplayFormat(int field) const {
    checkField(field);
    return m_columns[field].displayFormat;
}

void ResultTable::setDisplayFormat(int field, const QString& format) {
    checkField(field);
    if (m_columns[field].displayFormat == format)
        return;
    m_columns[field].displayFormat = format;
    notifyValues(-1, field);
}

int ResultTable::DisplayWidth(int field) const {
    checkField(field);
    return m_columns[field].displayWidth;
}

void ResultTable::setDisplayWidth(int field, int characters) {
    checkField(field);
    m_columns[field].displayWidth = characters;
}

Qt::Alignment ResultTable::alignment(int field) const {
    checkField(field);
    const Column& c = m_columns[field];
    if ((c.storage == FieldStorage::Integer && c.def.kind != FieldKind::ftBoolean) ||
        c.storage == FieldStorage::Float)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// ---- reads by storage row
// ----------------------------------------------------------------------------------

bool ResultTable::isNull(int storageRow, int field) const {
    checkField(field);
    if (storageRow < 0 || storageRow >= m_rowCount)
        return true;
    return (m_columns[field].nulls[size_t(storageRow) >> 6] >> (storageRow & 63)) & 1;
}

QByteArrayView ResultTable::textView(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    const Column& c = m_columns[field];
    if (c.storage != FieldStorage::Text)
        return {};
    return c.text->at(storageRow);
}

QString ResultTable::asString(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    const Column& c = m_columns[field];
    switch (c.storage) {
    case FieldStorage::Integer:
        if (c.def.kind == FieldKind::ftBoolean)
            return c.ints[storageRow] ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(c.ints[storageRow]);
    case FieldStorage::Float:
        return floatDefaultText(c.floats[storageRow]);
    case FieldStorage::DateTime:
        return dateTimeDefaultText(c.def.kind, c.ints[storageRow]);
    case FieldStorage::Text:
        return QString::fromUtf8(textView(storageRow, field));
    }
    return {};
}

qint64 ResultTable::asInteger(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return 0;
    const Column& c = m_columns[field];
    switch (c.storage) {
    case FieldStorage::Integer:
        return c.ints[storageRow];
    case FieldStorage::Float:
        return std::isfinite(c.floats[storageRow]) ? qint64(c.floats[storageRow]) : 0;
    case FieldStorage::DateTime:
        return c.ints[storageRow];
    case FieldStorage::Text: {
        bool ok = false;
        const QByteArray t = textView(storageRow, field).toByteArray().trimmed();
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        const double d = t.toDouble(&ok);
        return ok && std::isfinite(d) ? qint64(d) : 0;
    }
    }
    return 0;
}

double ResultTable::asFloat(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return 0;
    const Column& c = m_columns[field];
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        return double(c.ints[storageRow]);
    case FieldStorage::Float:
        return c.floats[storageRow];
    case FieldStorage::Text: {
        bool ok = false;
        const double d = textView(storageRow, field).toByteArray().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    }
    return 0;
}

QDateTime ResultTable::asDateTime(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    const Column& c = m_columns[field];
    if (c.storage == FieldStorage::DateTime)
        return unpackDateTime(c.ints[storageRow]);
    if (c.storage == FieldStorage::Text) {
        QDate d;
        QTime t;
        if (parseDateTimeText(asString(storageRow, field), d, t))
            return QDateTime(d.isValid() ? d : QDate::fromJulianDay(0), t);
    }
    return {};
}

QVariant ResultTable::asVariant(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    const Column& c = m_columns[field];
    switch (c.storage) {
    case FieldStorage::Integer:
        if (c.def.kind == FieldKind::ftBoolean)
            return QVariant(c.ints[storageRow] != 0);
        return QVariant(c.ints[storageRow]);
    case FieldStorage::Float:
        return QVariant(c.floats[storageRow]);
    case FieldStorage::DateTime: {
        const QDateTime dt = unpackDateTime(c.ints[storageRow]);
        if (c.def.kind == FieldKind::ftDate)
            return QVariant(dt.date());
        if (c.def.kind == FieldKind::ftTime)
            return QVariant(dt.time());
        return QVariant(dt);
    }
    case FieldStorage::Text:
        if (isBlobKind(c.def.kind))
            return QVariant(textView(storageRow, field).toByteArray());
        return QVariant(asString(storageRow, field));
    }
    return {};
}

QString ResultTable::formatDisplay(int storageRow, int field) const {
    const Column& c = m_columns[field];
    if (isNull(storageRow, field))
        return {};
    if (c.storage == FieldStorage::Float) {
        if (!c.displayFormat.isEmpty())
            return formatNumberPattern(c.floats[storageRow], c.displayFormat);
        if (c.def.kind == FieldKind::ftCurrency)
            return QLocale().toString(c.floats[storageRow], 'f', 2);
    }
    if (c.storage == FieldStorage::DateTime && !c.displayFormat.isEmpty()) {
        const QDateTime dt = unpackDateTime(c.ints[storageRow]);
        return QLocale().toString(dt, c.displayFormat);
    }
    return asString(storageRow, field);
}

QString ResultTable::displayText(int storageRow, int field) const {
    checkField(field);
    return formatDisplay(storageRow, field);
}

// ---- visible rows
// ---------------------------------------------------------------------------------------------

int ResultTable::storageRowAt(int visiblePosition) const {
    if (visiblePosition < 0 || visiblePosition >= recordCount())
        return -1;
    return m_visible[size_t(visiblePosition)];
}

int ResultTable::visiblePositionOf(int storageRow) const {
    if (storageRow < 0 || storageRow >= m_rowCount)
        return -1;
    if (!m_visiblePosValid) {
        m_visiblePos.assign(size_t(m_rowCount), -1);
        for (size_t i = 0; i < m_visible.size(); ++i)
            m_visiblePos[size_t(m_visible[i])] = int(i);
        m_visiblePosValid = true;
    }
    return m_visiblePos[size_t(storageRow)];
}

void ResultTable::rebuildOrder() {
    m_order.resize(size_t(m_rowCount));
    for (int i = 0; i < m_rowCount; ++i)
        m_order[size_t(i)] = i;
    if (m_sortField < 0 || m_rowCount < 2)
        return;
    const Column& c = m_columns[size_t(m_sortField)];
    // Nulls first in load order, then the values ascending; ties keep load order (row index breaks them).
    std::vector<int> nullRows;
    auto isNullRow = [&c](int r) { return (c.nulls[size_t(r) >> 6] >> (r & 63)) & 1; };
    auto out = m_order.begin();
    for (int r = 0; r < m_rowCount; ++r)
        if (isNullRow(r))
            *out++ = r;
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime: {
        struct Key {
            qint64 v;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(m_rowCount));
        for (int r = 0; r < m_rowCount; ++r)
            if (!isNullRow(r))
                keys.push_back({c.ints[size_t(r)], r});
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.v != b.v ? a.v < b.v : a.row < b.row; });
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    case FieldStorage::Float: {
        struct Key {
            double v;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(m_rowCount));
        for (int r = 0; r < m_rowCount; ++r)
            if (!isNullRow(r))
                keys.push_back({std::isnan(c.floats[size_t(r)]) ? std::numeric_limits<double>::infinity()
                                                                : c.floats[size_t(r)],
                                r});
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.v != b.v ? a.v < b.v : a.row < b.row; });
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    case FieldStorage::Text: {
        // Byte order of UTF-8 is code point order. The first 16 bytes, as two big-endian words, decide most
        // comparisons without touching the text; only longer texts equal in those bytes compare the rest.
        struct Key {
            quint64 hi;
            quint64 lo;
            int row;
        };
        const char* base = c.text->bytes.data();
        const quint32* off = c.text->offsets.data();
        auto word = [base](quint32 a, quint32 n, quint32 from) {
            quint64 w = 0;
            for (quint32 i = from; i < from + 8; ++i)
                w = (w << 8) | (i < n ? quint8(base[a + i]) : 0);
            return w;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(m_rowCount));
        for (int r = 0; r < m_rowCount; ++r) {
            if (isNullRow(r))
                continue;
            const quint32 a = off[r], n = off[r + 1] - a;
            keys.push_back({word(a, n, 0), word(a, n, 8), r});
        }
        auto less = [base, off](const Key& x, const Key& y) {
            if (x.hi != y.hi)
                return x.hi < y.hi;
            if (x.lo != y.lo)
                return x.lo < y.lo;
            const quint32 xa = off[x.row], xn = off[x.row + 1] - xa;
            const quint32 ya = off[y.row], yn = off[y.row + 1] - ya;
            if (xn > 16 || yn > 16) {
                const quint32 n = std::min(xn, yn);
                const int cmp = n > 16 ? std::memcmp(base + xa + 16, base + ya + 16, n - 16) : 0;
                if (cmp != 0)
                    return cmp < 0;
            }
            if (xn != yn)
                return xn < yn; // equal first bytes: the shorter text (or the one padded with NULs) first
            return x.row < y.row;
        };
        std::sort(keys.begin(), keys.end(), less);
        for (const Key& k : keys)
            *out++ = k.row;
        break;
    }
    }
}

void ResultTable::evaluateFilter() {
    std::vector<quint8> accepted(size_t(m_rowCount), 1);
    if (m_onFilterRecord)
        for (int r = 0; r < m_rowCount; ++r)
            accepted[size_t(r)] = m_onFilterRecord(*this, r) ? 1 : 0;
    m_accepted.swap(accepted);
}

void ResultTable::rebuildVisible() {
    m_visiblePosValid = false;
    if (!m_filtered) {
        m_visible = m_order;
        return;
    }
    m_visible.clear();
    m_visible.reserve(m_order.size());
    for (int r : m_order)
        if (m_accepted[size_t(r)])
            m_visible.push_back(r);
}

void ResultTable::placeCursor(int storageRow) {
    const int pos = visiblePositionOf(storageRow);
    if (m_visible.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    } else if (pos >= 0) {
        m_pos = pos;
        m_bof = m_eof = false;
    } else {
        m_pos = 0;
        m_bof = true;
        m_eof = false;
    }
}

// ---- cursor
// ---------------------------------------------------------------------------------------------------

int ResultTable::currentStorageRow() const {
    return storageRowAt(m_pos);
}

void ResultTable::first() {
    const int old = m_pos;
    m_pos = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    if (old != m_pos)
        notifyCurrent();
}

void ResultTable::last() {
    const int old = m_pos;
    m_pos = recordCount() - 1;
    m_eof = true;
    m_bof = m_visible.empty();
    if (old != m_pos)
        notifyCurrent();
}

void ResultTable::next() {
    if (m_visible.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_eof)
        return;
    m_bof = false;
    if (m_pos + 1 >= recordCount()) {
        m_eof = true; // on the last row: EOF, the cursor stays
        return;
    }
    ++m_pos;
    notifyCurrent();
}

void ResultTable::prior() {
    if (m_visible.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_bof)
        return;
    m_eof = false;
    if (m_pos <= 0) {
        m_bof = true; // on the first row: BOF, the cursor stays
        return;
    }
    --m_pos;
    notifyCurrent();
}

void ResultTable::setCurrentPosition(int visiblePosition) {
    if (visiblePosition < 0 || visiblePosition >= recordCount())
        throw ERirivarError(QStringLiteral("Row %1 does not exist").arg(visiblePosition + 1));
    const int old = m_pos;
    m_pos = visiblePosition;
    m_bof = m_eof = false;
    if (old != m_pos)
        notifyCurrent();
}

void ResultTable::setRecNo(int recNo) {
    setCurrentPosition(recNo - 1);
}

ResultTable::Bookmark ResultTable::bookmark() const {
    return Bookmark{currentStorageRow()};
}

void ResultTable::gotoBookmark(const Bookmark& mark) {
    if (mark.storageRow < 0) {
        // A bookmark of an empty table: go back to "no row" only when there is still none.
        if (!m_visible.empty())
            throw ERirivarError(QStringLiteral("Bookmark not found"));
        return;
    }
    const int pos = visiblePositionOf(mark.storageRow);
    if (pos < 0)
        throw ERirivarError(QStringLiteral("Bookmark not found"));
    const int old = m_pos;
    m_pos = pos;
    m_bof = m_eof = false;
    if (old != m_pos)
        notifyCurrent();
}

bool ResultTable::locate(const QString& fieldName, const QVariant& value) {
    const int f = findField(fieldName);
    if (f < 0)
        throw ERirivarError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const Column& c = m_columns[size_t(f)];
    const bool wantNull = !value.isValid() || value.isNull();
    const int type = value.metaType().id();
    const bool numeric =
        !wantNull && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                      type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float);
    const bool numericField = c.storage == FieldStorage::Integer || c.storage == FieldStorage::Float;
    const QString text = wantNull ? QString() : value.toString();
    for (int pos = 0; pos < recordCount(); ++pos) {
        const int r = m_visible[size_t(pos)];
        bool hit;
        if (isNull(r, f))
            hit = wantNull;
        else if (wantNull)
            hit = false;
        else if (numeric && numericField)
            hit = c.storage == FieldStorage::Integer ? double(c.ints[size_t(r)]) == value.toDouble()
                                                     : c.floats[size_t(r)] == value.toDouble();
        else
            hit = asString(r, f) == text;
        if (hit) {
            setCurrentPosition(pos);
            return true;
        }
    }
    return false;
}

// ---- editing
// ----------------------------------------------------------------------------------------------------

void ResultTable::append() {
    if (!Active())
        throw ERirivarError(QStringLiteral("Cannot perform this operation on a closed table"));
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    m_buffer = QList<QVariant>(fieldCount());
    m_editRow = -1;
    m_state = State::Insert;
    notifyState();
}

void ResultTable::edit() {
    if (!Active())
        throw ERirivarError(QStringLiteral("Cannot perform this operation on a closed table"));
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const int row = currentStorageRow();
    if (row < 0)
        throw ERirivarError(QStringLiteral("Cannot edit: the table has no current row"));
    m_buffer.clear();
    for (int f = 0; f < fieldCount(); ++f)
        m_buffer.append(storedValue(row, f));
    m_editRow = row;
    m_state = State::Edit;
    notifyState();
}

QVariant ResultTable::storedValue(int row, int field) const {
    if (isNull(row, field))
        return {};
    const Column& c = m_columns[size_t(field)];
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        return QVariant(c.ints[size_t(row)]);
    case FieldStorage::Float:
        return QVariant(c.floats[size_t(row)]);
    case FieldStorage::Text:
        return QVariant(textView(row, field).toByteArray());
    }
    return {};
}

void ResultTable::setFieldValue(int field, const QVariant& value) {
    checkField(field);
    if (m_state != State::Insert && m_state != State::Edit)
        throw ERirivarError(QStringLiteral("Table not in edit or insert mode"));
    const Column& c = m_columns[size_t(field)];
    m_buffer[field] = toStorageValue(c.def, c.storage, value);
}

void ResultTable::storeVariant(int field, int row, const QVariant& v) {
    Column& c = m_columns[size_t(field)];
    const bool null = !v.isValid();
    switch (c.storage) {
    case FieldStorage::Integer:
    case FieldStorage::DateTime:
        c.ints[size_t(row)] = null ? 0 : v.toLongLong();
        break;
    case FieldStorage::Float:
        c.floats[size_t(row)] = null ? 0 : v.toDouble();
        break;
    case FieldStorage::Text: {
        // Replace the row's bytes in place and shift the later offsets (edits are for small summary tables).
        // A column someone else still reads (a comparer) is copied first.
        if (c.text.use_count() > 1)
            c.text = c.text->clone();
        TextColumn& t = *c.text;
        const QByteArray bytes = null ? QByteArray() : v.toByteArray();
        const quint32 a = t.offsets[size_t(row)], b = t.offsets[size_t(row) + 1];
        const qint64 delta = qint64(bytes.size()) - qint64(b - a);
        if (qint64(t.bytes.size()) + delta > qint64(std::numeric_limits<quint32>::max()))
            throw ERirivarError(QStringLiteral("The values of field %1 exceed 4 GB").arg(c.def.name));
        t.bytes.replace(a, b - a, bytes.constData(), size_t(bytes.size()));
        for (size_t i = size_t(row) + 1; i < t.offsets.size(); ++i)
            t.offsets[i] = quint32(qint64(t.offsets[i]) + delta);
        break;
    }
    }
    setNullBit(c, row, null);
}

void ResultTable::post() {
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    int row = m_editRow;
    // A new row, or an edit under a sort field or filter, may change the visible rows: a grid resets. A
    // plain edit only changes that row's values.
    const bool rowsChange = m_state == State::Insert || m_sortField >= 0 || m_filtered;
    if (rowsChange)
        beginRowsChange();
    bool changed = true;
    if (m_state == State::Insert) {
        for (int f = 0; f < fieldCount(); ++f)
            appendVariant(m_columns[size_t(f)], m_buffer[f]);
        row = m_rowCount++;
        m_accepted.push_back(1);
    } else {
        changed = false;
        for (int f = 0; f < fieldCount(); ++f) {
            if (storedValue(row, f) == m_buffer[f])
                continue;
            storeVariant(f, row, m_buffer[f]);
            changed = true;
        }
    }
    if (changed)
        m_generation = nextGeneration();
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    const int oldPos = m_pos;
    if (rowsChange) {
        if (m_filtered && m_onFilterRecord)
            m_accepted[size_t(row)] = m_onFilterRecord(*this, row) ? 1 : 0;
        rebuildOrder();
        rebuildVisible();
        placeCursor(row);
    }
    notifyState();
    if (rowsChange) {
        endRowsChange();
        notifyCurrent();
    } else {
        if (changed)
            notifyValues(row, -1);
        if (m_pos != oldPos)
            notifyCurrent();
    }
}

void ResultTable::cancel() {
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    notifyState();
}

// ---- reads at the cursor
// ------------------------------------------------------------------------------------

QVariant ResultTable::bufferValue(int field) const {
    const Column& c = m_columns[size_t(field)];
    const QVariant& v = m_buffer[field];
    if (!v.isValid())
        return {};
    switch (c.storage) {
    case FieldStorage::Integer:
        if (c.def.kind == FieldKind::ftBoolean)
            return QVariant(v.toLongLong() != 0);
        return v;
    case FieldStorage::Float:
        return v;
    case FieldStorage::DateTime: {
        const QDateTime dt = unpackDateTime(v.toLongLong());
        if (c.def.kind == FieldKind::ftDate)
            return QVariant(dt.date());
        if (c.def.kind == FieldKind::ftTime)
            return QVariant(dt.time());
        return QVariant(dt);
    }
    case FieldStorage::Text:
        if (isBlobKind(c.def.kind))
            return v;
        return QVariant(QString::fromUtf8(v.toByteArray()));
    }
    return {};
}

bool ResultTable::fieldIsNull(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit)
        return !m_buffer[field].isValid();
    return isNull(currentStorageRow(), field);
}

QString ResultTable::fieldAsString(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit) {
        const Column& c = m_columns[size_t(field)];
        const QVariant v = m_buffer[field];
        if (!v.isValid())
            return {};
        if (c.storage == FieldStorage::Integer && c.def.kind == FieldKind::ftBoolean)
            return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
        if (c.storage == FieldStorage::Float)
            return floatDefaultText(v.toDouble());
        if (c.storage == FieldStorage::DateTime)
            return dateTimeDefaultText(c.def.kind, v.toLongLong());
        if (c.storage == FieldStorage::Text)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
    return asString(currentStorageRow(), field);
}

qint64 ResultTable::fieldAsInteger(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit) {
        const QVariant v = bufferValue(field);
        return v.isValid() ? v.toLongLong() : 0;
    }
    return asInteger(currentStorageRow(), field);
}

double ResultTable::fieldAsFloat(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit) {
        const QVariant v = bufferValue(field);
        return v.isValid() ? v.toDouble() : 0;
    }
    return asFloat(currentStorageRow(), field);
}

QDateTime ResultTable::fieldAsDateTime(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit) {
        const QVariant v = bufferValue(field);
        return v.isValid() ? v.toDateTime() : QDateTime();
    }
    return asDateTime(currentStorageRow(), field);
}

QVariant ResultTable::fieldAsVariant(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit)
        return bufferValue(field);
    return asVariant(currentStorageRow(), field);
}

QString ResultTable::fieldDisplayText(int field) const {
    checkField(field);
    if (m_state == State::Insert || m_state == State::Edit)
        return fieldAsString(field);
    return formatDisplay(currentStorageRow(), field);
}

// ---- order, filter, batching
// --------------------------------------------------------------------------------

void ResultTable::setIndexFieldNames(const QString& name) {
    if (!Active()) {
        m_indexFieldNames = name;
        return;
    }
    int field = -1;
    if (!name.isEmpty()) {
        field = findField(name);
        if (field < 0)
            throw ERirivarError(QStringLiteral("Field '%1' not found").arg(name));
    }
    m_indexFieldNames = name;
    if (field == m_sortField)
        return;
    const int row = currentStorageRow();
    beginRowsChange();
    m_sortField = field;
    rebuildOrder();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (!Active())
        return;
    const int row = currentStorageRow();
    beginRowsChange();
    if (on)
        evaluateFilter();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::setOnFilterRecord(FilterRecord filter) {
    m_onFilterRecord = std::move(filter);
    if (!Active() || !m_filtered)
        return;
    const int row = currentStorageRow();
    beginRowsChange();
    evaluateFilter();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::disableControls() {
    if (m_disableCount++ == 0) {
        m_batchStartPos = m_pos;
        m_batchStartRow = currentStorageRow();
    }
}

void ResultTable::enableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Flags are cleared before anything is emitted: a receiver may start the next change at once.
    const bool rows = m_rowsChanging;
    const int valuesRow = m_pendingValuesRow, valuesField = m_pendingValuesField;
    const bool current =
        m_pendingCurrent && (rows || m_pos != m_batchStartPos || currentStorageRow() != m_batchStartRow);
    m_rowsChanging = false;
    m_pendingCurrent = false;
    m_pendingValuesRow = m_pendingValuesField = -2;
    if (rows)
        Q_EMIT visibleRowsChanged();
    else if (valuesRow != -2)
        Q_EMIT valuesChanged(valuesRow, valuesField);
    if (current)
        Q_EMIT currentChanged(m_pos);
}

void ResultTable::beginRowsChange() {
    if (m_rowsChanging)
        return; // already announced (a load in progress or a display batch)
    m_rowsChanging = true;
    Q_EMIT visibleRowsAboutToChange();
}

void ResultTable::endRowsChange() {
    m_pendingValuesRow = m_pendingValuesField = -2; // the rebuilt rows cover every value change
    if (m_disableCount > 0 || !m_rowsChanging)
        return;
    m_rowsChanging = false;
    Q_EMIT visibleRowsChanged();
}

void ResultTable::notifyCurrent() {
    if (m_disableCount > 0) {
        m_pendingCurrent = true;
        return;
    }
    Q_EMIT currentChanged(m_pos);
}

void ResultTable::notifyValues(int storageRow, int field) {
    if (m_rowsChanging)
        return; // the visible rows are rebuilt anyway
    if (m_disableCount > 0) {
        if (m_pendingValuesRow == -2) {
            m_pendingValuesRow = storageRow;
            m_pendingValuesField = field;
        } else {
            if (m_pendingValuesRow != storageRow)
                m_pendingValuesRow = -1;
            if (m_pendingValuesField != field)
                m_pendingValuesField = -1;
        }
        return;
    }
    Q_EMIT valuesChanged(storageRow, field);
}

void ResultTable::notifyState() {
    Q_EMIT stateChanged();
}
