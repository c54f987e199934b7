// Query execution and the copy of results into result tables: the sqlite3 C API for SQLite connections, a
// forward-only QSqlQuery for the other drivers.
#include "AdoQuery.h"

#include "AdoConnection.h"
#include "ERirivar.h"
#include "FieldKindMapping.h"
#include "PostgresCursor.h"
#include "QueryCursor.h"
#include "ReadOnlySql.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------------------
// ISO date-time text, parsed by hand: the copy meets one per row and QDateTime::fromString is far too slow.

namespace {

//! Reads n digits at s[i]; false when one is missing.
inline bool digits(const unsigned char* s, int len, int& i, int n, int& value) {
    // Fails, leaving i and value unchanged, when fewer than n characters remain. The unsigned
    // subtraction makes characters below '0' wrap to large numbers, so the single test c > 9
    // rejects anything outside '0' to '9'. Reading 2 digits from "07:" gives 7, and i advances by
    // 2.
    if (i + n > len)
        return false;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const unsigned c = s[i + k] - '0';
        if (c > 9)
            return false;
        v = v * 10 + static_cast<int>(c);
    }
    value = v;
    i += n;
    return true;
}

//! Parses "HH:MM[:SS[.fff...]]" at s[i].
bool parseTimePart(const unsigned char* s, int len, int& i, QTime& time) {
    // Hours and minutes need exactly two digits each, and the seconds are optional. The fraction's
    // scale goes 100, 10, 1, then 0, so only the first three digits count: ".5" gives 500 ms, and
    // ".1234" gives 123 ms with the fourth digit consumed but ignored.
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!digits(s, len, i, 2, h) || i >= len || s[i] != ':')
        return false;
    ++i;
    if (!digits(s, len, i, 2, m))
        return false;
    if (i < len && s[i] == ':') {
        ++i;
        if (!digits(s, len, i, 2, sec))
            return false;
        if (i < len && s[i] == '.') {
            ++i;
            int scale = 100;
            const int start = i;
            while (i < len && s[i] >= '0' && s[i] <= '9') {
                ms += (s[i] - '0') * scale;
                scale /= 10;
                ++i;
            }
            // A dot with no digits after it is malformed.
            if (i == start)
                return false;
        }
    }
    // Out-of-range parts such as hour 24 or second 60 are rejected instead of wrapping.
    if (!QTime::isValid(h, m, sec, ms))
        return false;
    time = QTime(h, m, sec, ms);
    return true;
}

//! Parses an optional "Z" or "+HH:MM"/"-HH:MM" suffix into seconds east of UTC.
bool parseZone(const unsigned char* s, int len, int& i, int& offsetSeconds) {
    // No suffix means UTC. "Z" must end the text. "+05:30" gives 19800 seconds, and the colon is
    // optional ("+0530"); the minutes are read only when text remains, so "+05" gives 18000.
    offsetSeconds = 0;
    if (i == len)
        return true;
    if (s[i] == 'Z' || s[i] == 'z') {
        ++i;
        return i == len;
    }
    if (s[i] != '+' && s[i] != '-')
        return false;
    const int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int h = 0, m = 0;
    if (!digits(s, len, i, 2, h))
        return false;
    if (i < len && s[i] == ':')
        ++i;
    if (i < len && !digits(s, len, i, 2, m))
        return false;
    offsetSeconds = sign * (h * 3600 + m * 60);
    return i == len;
}

//! Parses ISO date, date-time or time text into naive date-time parts (a time alone gets the day 1899-12-30).
//! A zone suffix is applied, giving UTC parts, as SQLite's date functions do.
bool parseIsoDateTime(const unsigned char* s, int len, QDateTime& out) {
    // Trailing spaces, as in padded fixed-width text, are ignored.
    while (len > 0 && s[len - 1] == ' ')
        --len;
    int i = 0;
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    // A colon as the third character marks a time alone, such as "13:45", which is put on the day
    // 1899-12-30.
    if (len >= 5 && s[2] == ':') { // time alone
        if (!parseTimePart(s, len, i, time) || i != len)
            return false;
        out = QDateTime(date, time, Qt::UTC);
        return true;
    }
    int y = 0, mo = 0, d = 0;
    // The date needs a four-digit year and two-digit month and day, so text in the form "YYYY-M-D"
    // is rejected; QDate::isValid also rejects a day 31 in a 30-day month.
    if (!digits(s, len, i, 4, y) || i >= len || s[i] != '-')
        return false;
    ++i;
    if (!digits(s, len, i, 2, mo) || i >= len || s[i] != '-')
        return false;
    ++i;
    if (!digits(s, len, i, 2, d) || !QDate::isValid(y, mo, d))
        return false;
    date = QDate(y, mo, d);
    int offset = 0;
    // A space or 'T' introduces the time and an optional zone; a date alone stands at midnight,
    // and anything else after the date fails.
    if (i < len && (s[i] == ' ' || s[i] == 'T' || s[i] == 't')) {
        ++i;
        if (!parseTimePart(s, len, i, time) || !parseZone(s, len, i, offset))
            return false;
    } else if (i != len) {
        return false;
    }
    out = QDateTime(date, time, Qt::UTC);
    // The offset is subtracted to reach UTC: 10:00 with "+02:00" becomes 08:00.
    if (offset != 0)
        out = out.addSecs(-offset);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

namespace {

QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

//! Whether a double is an integer that a 64-bit integer holds exactly.
bool isExactInteger(double d) {
    // The upper bound is strict because 2^63 itself does not fit in a qint64, while -2^63 does;
    // NaN and infinities fail isfinite.
    return std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

//! Whether a 64-bit integer is held exactly by a double.
bool isExactDouble(qint64 v) {
    // Every integer with magnitude up to 2^53 fits a double's mantissa; beyond that, neighbouring
    // integers collapse onto the same double.
    constexpr qint64 limit = qint64(1) << 53;
    return v >= -limit && v <= limit;
}

//! Result reader on the sqlite3 handle of a QSQLITE connection.
class SqliteCursor final : public AdoQuery::Cursor {
public:
    SqliteCursor(sqlite3* db, const QString& sql)
        : m_db(db) {
        sqlite3_stmt* encoding = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK &&
            sqlite3_step(encoding) == SQLITE_ROW)
            m_utf8 = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
        sqlite3_finalize(encoding);
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        // tail is left pointing just past the first statement.
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) !=
            SQLITE_OK)
            throw ERirivarError(sqliteError(db));
        if (!m_stmt)
            throw ERirivarError(QStringLiteral("The SQL text is empty"));
        try {
            // SQLite prepares the first statement only; one that follows is refused, not dropped.
            const char* end = text.constData() + text.size();
            sqlite3_stmt* next = nullptr;
            // A tail of only whitespace or comments prepares to no statement with SQLITE_OK; a
            // second statement, or a tail that does not even prepare, is refused.
            const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
            sqlite3_finalize(next);
            if (rc != SQLITE_OK || next)
                throw ERirivarError(
                    QStringLiteral("only one statement is run; remove what follows the \";\""));
            if (sqlite3_column_count(m_stmt) == 0) // never run: it would not give rows anyway
                throw ERirivarError(QStringLiteral("The SQL statement returns no result set"));
            // start() executes up to the first row, so run-time errors are raised here rather than
            // at the first fetch.
            start();
        } catch (...) {
            // a throwing constructor runs no destructor, and an unfinalized statement keeps the connection
            // from closing
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw;
        }
    }
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    // The storage class of the current row is passed to sqliteFieldKind only while a row is
    // current; after start() that is the first row. For a text kind the size comes from the
    // declared type: "VARCHAR(50)" gives 50, and a declared type without parentheses leaves the
    // default.
    QList<FieldDef> fields() override {
        QList<FieldDef> defs;
        const int n = sqlite3_column_count(m_stmt);
        for (int c = 0; c < n; ++c) {
            FieldDef def;
            def.name = QString::fromUtf8(sqlite3_column_name(m_stmt, c));
            const char* decl = sqlite3_column_decltype(m_stmt, c);
            const int storage = m_state == SQLITE_ROW ? sqlite3_column_type(m_stmt, c) : 0;
            def.kind = sqliteFieldKind(decl ? QByteArrayView(decl) : QByteArrayView(), storage);
            if (decl && (def.kind == FieldKind::ftString || def.kind == FieldKind::ftFixedChar)) {
                const QByteArray d(decl);
                const qsizetype open = d.indexOf('(');
                if (open >= 0)
                    def.size = d.mid(open + 1, d.indexOf(')') - open - 1).trimmed().toInt();
            }
            defs << def;
        }
        return defs;
    }

    bool next() override {
        // The first call hands out the row start() already read, without stepping; once the
        // statement is past its last row it is never stepped again.
        if (m_pending) {
            m_pending = false;
        } else {
            if (m_state != SQLITE_ROW)
                return false;
            step();
        }
        m_read = true;
        return m_state == SQLITE_ROW;
    }

    QVariant value(int c) const override {
        // A null QVariant is returned when there is no current row or the column is out of range;
        // the default branch covers SQLITE_TEXT.
        if (m_state != SQLITE_ROW || c < 0 || c >= sqlite3_column_count(m_stmt))
            return {};
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_stmt, c));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, c);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                              sqlite3_column_bytes(m_stmt, c));
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                     sqlite3_column_bytes(m_stmt, c));
        }
    }

    qsizetype copyRows(ResultTable& table, const QList<FieldDef>& defs,
                       std::atomic<qint64>* rowsRead) override {
        // When rows were handed out, by next() or an earlier copy, the statement runs again from
        // the start so the copy gets every row; otherwise the row start() read is copied first.
        if (m_read)
            start();
        m_read = true;
        m_pending = false;
        enum class Plan { Int, Bool, Float, Text, DateTime };
        const int n = static_cast<int>(defs.size());
        std::vector<Plan> plan(n);
        // The load plan is fixed once per column from its kind's storage class, so the row loop
        // only switches on it.
        for (int c = 0; c < n; ++c) {
            switch (storageOf(defs[c].kind)) {
            case FieldStorage::Integer:
                plan[c] = defs[c].kind == FieldKind::ftBoolean ? Plan::Bool : Plan::Int;
                break;
            case FieldStorage::Float:
                plan[c] = Plan::Float;
                break;
            case FieldStorage::DateTime:
                plan[c] = Plan::DateTime;
                break;
            case FieldStorage::Text:
                plan[c] = Plan::Text;
                break;
            }
        }
        qsizetype rows = 0;
        sqlite3_stmt* st = m_stmt;
        QDateTime dt;
        // The loop ends when step() reaches SQLITE_DONE; a step error throws out of the copy.
        while (m_state == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                // One column call per value, then the value accessors, which skip the per-call locking of the
                // column accessors; the statement is used by this thread alone while the copy runs.
                sqlite3_value* value = sqlite3_column_value(st, c);
                const int type = sqlite3_value_type(value);
                if (type == SQLITE_NULL) {
                    table.loadNull(c);
                    continue;
                }
                // A value its column's kind cannot hold exactly (a fraction or a huge number in an integer
                // column, text in a number column, a malformed date-time) makes the whole column text.
                switch (plan[c]) {
                case Plan::Int:
                    // An integer column accepts a float only when it is a whole number: 3.0 loads
                    // as 3, and 3.5 demotes the column.
                    if (type == SQLITE_INTEGER)
                        table.loadInt(c, sqlite3_value_int64(value));
                    else if (type == SQLITE_FLOAT && isExactInteger(sqlite3_value_double(value)))
                        table.loadInt(c, qint64(sqlite3_value_double(value)));
                    else
                        throw DemoteToText{c};
                    break;
                case Plan::Bool: {
                    // Text and blobs map to -1 and demote. Only 0 and 1, integer or float, load; a
                    // 2 demotes the column.
                    const double v =
                        type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(value) : -1;
                    if (v != 0 && v != 1)
                        throw DemoteToText{c};
                    table.loadInt(c, v == 1 ? 1 : 0);
                    break;
                }
                case Plan::Float:
                    // A float column accepts an integer only within ±2^53; a larger one would lose
                    // digits, so the column is demoted.
                    if (type == SQLITE_FLOAT)
                        table.loadFloat(c, sqlite3_value_double(value));
                    else if (type == SQLITE_INTEGER && isExactDouble(sqlite3_value_int64(value)))
                        table.loadFloat(c, double(sqlite3_value_int64(value)));
                    else
                        throw DemoteToText{c};
                    break;
                case Plan::DateTime: {
                    // Only stored text is parsed; a numeric value in a date-time column, such as a
                    // day count, demotes the column.
                    const unsigned char* text = sqlite3_column_text(st, c);
                    const int len = sqlite3_column_bytes(st, c);
                    if (type != SQLITE_TEXT || !parseIsoDateTime(text, len, dt))
                        throw DemoteToText{c};
                    table.loadDateTime(c, dt);
                    break;
                }
                case Plan::Text:
                    // For UTF-8 databases the blob accessor hands out the stored text bytes as they are;
                    // sqlite3_column_text would first copy each value to add a terminating NUL.
                    if (type == SQLITE_BLOB || (type == SQLITE_TEXT && m_utf8)) {
                        const void* blob = sqlite3_value_blob(value);
                        table.loadText(
                            c, QByteArrayView(static_cast<const char*>(blob), sqlite3_value_bytes(value)));
                    } else {
                        // Non-UTF-8 databases, and text read without the blob accessor, go through
                        // sqlite3_column_text, which returns UTF-8.
                        loadTextOf(table, st, c);
                    }
                    break;
                }
            }
            table.loadEndRow();
            ++rows;
            reportCopyProgress(rowsRead, rows, cancelFlag);
            step();
        }
        return rows;
    }

private:
    static void loadTextOf(ResultTable& table, sqlite3_stmt* st, int c) {
        const unsigned char* text = sqlite3_column_text(st, c);
        table.loadText(c, QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, c)));
    }

    //! Runs the statement from its start and reads the first row, so that errors show at open.
    void start() {
        // The reset lets a statement that is already mid-result or done run again; m_pending makes
        // the next next() return this first row without stepping.
        sqlite3_reset(m_stmt);
        step();
        m_pending = true;
        m_read = false;
    }

    void step() {
        // Any code other than a row or done throws with the connection's message; m_state keeps
        // the error code, so later next() calls return false.
        m_state = sqlite3_step(m_stmt);
        if (m_state != SQLITE_ROW && m_state != SQLITE_DONE)
            throw ERirivarError(sqliteError(m_db));
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_state = SQLITE_DONE; //!< result of the last step
    bool m_pending = false;    //!< the first row was read by start() and not yet handed out by next()
    bool m_read = false;       //!< rows were handed out since the last start()
    bool m_utf8 = false;       //!< the database stores text as UTF-8
};

//! Result reader on a forward-only QSqlQuery (every driver other than QSQLITE).
class SqlQueryCursor final : public AdoQuery::Cursor {
public:
    SqlQueryCursor(const QSqlDatabase& db, const QString& sql)
        : m_query(db)
        , m_sql(sql)
        , m_driver(db.driverName()) {
        if (sql.trimmed().isEmpty())
            throw ERirivarError(QStringLiteral("The SQL text is empty"));
        m_query.setForwardOnly(true);
        // With HighPrecision, Qt returns numeric values as strings so that no digits are lost;
        // loadValue therefore parses QString values for number columns.
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        run();
        // Statements without a result set, such as updates, are refused after they run.
        if (!m_query.isSelect())
            throw ERirivarError(QStringLiteral("The SQL statement returns no result set"));
    }

    QList<FieldDef> fields() override {
        QList<FieldDef> defs;
        const QSqlRecord record = m_query.record();
        for (int c = 0; c < record.count(); ++c) {
            const QSqlField f = record.field(c);
            FieldDef def;
            def.name = f.name();
            def.kind = qtFieldKind(m_driver, f);
            // A size is kept only for text kinds other than blobs, and only when the reported
            // length is positive and under 1 << 20 (1048576); larger lengths leave the size unset.
            if (storageOf(def.kind) == FieldStorage::Text && def.kind != FieldKind::ftBlob &&
                f.length() > 0 && f.length() < 1 << 20)
                def.size = f.length();
            def.required = f.requiredStatus() == QSqlField::Required;
            defs << def;
        }
        return defs;
    }

    bool next() override {
        // Any fetch marks the rows as consumed, so that copyRows() reruns the statement.
        m_read = true;
        return m_query.next();
    }

    QVariant value(int c) const override { return m_query.value(c); }

    qsizetype copyRows(ResultTable& table, const QList<FieldDef>& defs,
                       std::atomic<qint64>* rowsRead) override {
        // A forward-only query cannot rewind, so the statement is executed again.
        if (m_read)
            run();
        m_read = true;
        const int n = static_cast<int>(defs.size());
        qsizetype rows = 0;
        while (m_query.next()) {
            for (int c = 0; c < n; ++c) {
                const QVariant v = m_query.value(c);
                if (v.isNull()) {
                    table.loadNull(c);
                    continue;
                }
                const FieldKind kind = defs[c].kind;
                // A conversion error in a non-text column demotes that column to text; in a text
                // column the error reaches the caller.
                try {
                    loadValue(table, c, kind, v);
                } catch (const ERirivarError&) {
                    if (storageOf(kind) == FieldStorage::Text)
                        throw;
                    throw DemoteToText{c};
                }
            }
            table.loadEndRow();
            ++rows;
            reportCopyProgress(rowsRead, rows, cancelFlag);
        }
        // next() also returns false on a fetch error, so the error is checked after the loop.
        if (m_query.lastError().isValid())
            throw ERirivarError(m_query.lastError().text());
        return rows;
    }

private:
    static void loadValue(ResultTable& table, int c, FieldKind kind, const QVariant& v) {
        switch (storageOf(kind)) {
        case FieldStorage::Integer: {
            // Only values the kind holds exactly: "t"/"f" and 0/1 for booleans, whole numbers otherwise.
            qint64 whole = 0;
            bool ok = false;
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                if (kind == FieldKind::ftBoolean && (s == u"t" || s == u"f")) {
                    whole = s == u"t" ? 1 : 0;
                    ok = true;
                } else {
                    whole = s.toLongLong(&ok);
                }
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                ok = isExactInteger(v.toDouble());
                whole = ok ? qint64(v.toDouble()) : 0;
            } else {
                whole = v.toLongLong(&ok);
            }
            if (!ok || (kind == FieldKind::ftBoolean && whole != 0 && whole != 1))
                throw DemoteToText{c};
            table.loadInt(c, whole);
            break;
        }
        case FieldStorage::Float: {
            bool ok = false;
            // Strings are parsed as numbers; text that is not a number demotes the column.
            const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
            if (!ok)
                throw DemoteToText{c};
            table.loadFloat(c, d);
            break;
        }
        case FieldStorage::DateTime:
            // The date and time are kept as they read and only relabelled as UTC, with no shift
            // between zones; values of other types, such as strings, go to loadVariant.
            if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                table.loadDateTime(c, QDateTime(dt.date(), dt.time(), Qt::UTC));
            } else if (v.typeId() == QMetaType::QDate) {
                table.loadDateTime(c, QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
            } else if (v.typeId() == QMetaType::QTime) {
                table.loadDateTime(c, QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC));
            } else {
                table.loadVariant(c, v);
            }
            break;
        case FieldStorage::Text:
            // Bytes are stored as they came; every other type is stored as its UTF-8 string form.
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                table.loadText(c, bytes);
            } else {
                table.loadText(c, v.toString().toUtf8());
            }
            break;
        }
    }

    void run() {
        // Qt's MySQL driver sends texts with multi-statement support on; a prepared statement is exactly one.
        const bool ok = m_driver == QLatin1StringView("QMYSQL") ? m_query.prepare(m_sql) && m_query.exec()
                                                                : m_query.exec(m_sql);
        // The database's text is preferred, then the driver's, then a fixed message; m_read is
        // cleared only after a successful run.
        if (!ok) {
            const QSqlError e = m_query.lastError();
            QString text = e.databaseText().trimmed();
            if (text.isEmpty())
                text = e.driverText().trimmed();
            throw ERirivarError(text.isEmpty() ? QStringLiteral("The query failed") : text);
        }
        m_read = false;
    }

    QSqlQuery m_query;
    QString m_sql;
    QString m_driver;
    bool m_read = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

AdoQuery::AdoQuery(QObject* parent)
    : QObject(parent) {}

AdoQuery::~AdoQuery() {
    // Receivers of activeChanged may be the owner that is being destroyed.
    blockSignals(true);
    close();
    if (m_connection)
        m_connection->detach(this);
}

// The cursor belongs to the old connection, so the query is closed before it changes connection.
void AdoQuery::setConnection(AdoConnection* connection) {
    if (connection == m_connection)
        return;
    close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attach(this);
}

void AdoQuery::setSql(const QStringList& lines) {
    // New SQL always closes the query; it is not rerun until the next open().
    close();
    m_sql = lines;
}

QString AdoQuery::sqlText() const {
    return m_sql.join(u'\n');
}

void AdoQuery::setActive(bool on) {
    if (on)
        open();
    else
        close();
}

void AdoQuery::open() {
    if (isActive())
        return;
    // m_cursor is stored only after fields() succeeds, so a failing statement leaves the query
    // closed and emits nothing.
    std::unique_ptr<Cursor> cursor = execute();
    // Column names stay as the database gives them, repeated names included: the comparison's pairing by
    // name decides what a repeated name means.
    m_fields = cursor->fields();
    m_cursor = std::move(cursor);
    Q_EMIT activeChanged(true);
}

void AdoQuery::reopenReleased() {
    // Runs the statement again from the start and rereads the fields; no activeChanged signal is
    // emitted here.
    std::unique_ptr<Cursor> cursor = execute();
    m_fields = cursor->fields();
    m_cursor = std::move(cursor);
    m_released = false;
}

// Drops the cursor so that the connection is free for another query's statement; m_released makes
// the next next() or copyTo() run this query again.
void AdoQuery::releaseResult() {
    if (!m_cursor)
        return;
    m_cursor.reset();
    m_released = true;
}

std::unique_ptr<AdoQuery::Cursor> AdoQuery::execute() {
    if (!m_connection)
        throw ERirivarError(QStringLiteral("The query has no connection"));
    if (!m_connection->isConnected())
        throw ERirivarError(QStringLiteral("The connection is not open"));
    const QSqlDatabase db = m_connection->database();
    std::unique_ptr<Cursor> cursor;
    const QVariant handle = db.driver()->handle();
    const SqlSyntax syntax = m_connection->syntax();
    // The driver name and the handle type are both checked before the handle is cast to sqlite3*.
    const bool sqliteHandle = db.driverName() == QLatin1StringView("QSQLITE") && handle.isValid() &&
                              qstrcmp(handle.typeName(), "sqlite3*") == 0;
    // The text as the database gets it, checked as that database reads it: names in square brackets take
    // the quoting of the database behind the connection (through ODBC the driver names the product).
    QString sql = sqlText();
    if (sqliteHandle) {
        sql = withNameQuoting(sql, NameQuoting::SqliteBrackets);
        if (m_connection->backend() == Backend::Access)
            sql = accessSqlForSqlite(sql);
    } else if (db.driverName() == QLatin1StringView("QPSQL")) {
        sql = requoteBracketedNames(sql, u'"');
    } else if (db.driverName() == QLatin1StringView("QMYSQL")) {
        sql = requoteBracketedNames(sql, u'`');
    } else {
        sql = withNameQuoting(sql, nameQuotingForDbms(odbcDbmsName(db)));
    }
    if (!m_programStatement)
        checkReadOnlySql(sql, syntax);
    // Other queries let go of the connection, and the session is made read-only again, before the
    // new statement runs.
    m_connection->releaseQueries(this);
    m_connection->beforeStatement();
    if (sqliteHandle) {
        cursor = std::make_unique<SqliteCursor>(*static_cast<sqlite3* const*>(handle.data()), sql);
    } else if (db.driverName() == QLatin1StringView("QPSQL") && qstrcmp(handle.typeName(), "pg_conn*") == 0) {
        cursor = std::make_unique<PostgresCursor>(*static_cast<PGconn* const*>(handle.data()), sql);
    } else {
        cursor = std::make_unique<SqlQueryCursor>(db, sql);
    }
    return cursor;
}

void AdoQuery::close() {
    // Sampled before the reset, so activeChanged(false) is emitted only for a query that was open.
    const bool wasActive = isActive();
    m_cursor.reset();
    m_released = false;
    m_fields.clear();
    if (wasActive)
        Q_EMIT activeChanged(false);
}

bool AdoQuery::next() {
    // A released query runs its statement again, so next() starts again from the first row.
    if (m_released)
        reopenReleased();
    if (!m_cursor)
        throw ERirivarError(QStringLiteral("The query is not open"));
    return m_cursor->next();
}

QVariant AdoQuery::value(int field) const {
    return m_cursor ? m_cursor->value(field) : QVariant();
}

void AdoQuery::copyTo(ResultTable& table, std::atomic<qint64>* rowsRead, const std::atomic<bool>* cancel) {
    if (m_released)
        reopenReleased();
    if (!m_cursor)
        throw ERirivarError(QStringLiteral("The query is not open"));
    // The cursor sees the cancel flag only during this copy; the guard clears it on every exit,
    // thrown ones included.
    m_cursor->cancelFlag = cancel;
    const auto forgetFlag = qScopeGuard([this] {
        if (m_cursor)
            m_cursor->cancelFlag = nullptr;
    });
    // Each DemoteToText closes the table, turns that column's kind into ftString with size 0, and
    // copies again from the first row; copyRows() reruns the statement because rows were already
    // read.
    for (;;) {
        // Progress restarts at 0 on each pass and ends at the number of rows copied.
        if (rowsRead)
            rowsRead->store(0, std::memory_order_relaxed);
        table.loadBegin(m_fields);
        try {
            m_copiedRows = m_cursor->copyRows(table, m_fields, rowsRead);
            if (rowsRead)
                rowsRead->store(m_copiedRows, std::memory_order_relaxed);
            break;
        } catch (const DemoteToText& demote) {
            table.close();
            m_fields[demote.field].kind = FieldKind::ftString;
            m_fields[demote.field].size = 0;
        } catch (...) {
            table.close(); // no half-loaded table stays behind
            m_copiedRows = 0;
            throw;
        }
    }
    // Reached only after a pass that copied every row without a demotion.
    table.loadEnd();
}
