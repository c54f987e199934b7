// Query execution and the copy of results into result tables: the sqlite3 C API for SQLite connections, a
// forward-only QSqlQuery for the other drivers.
#include "AdoQuery.h"

#include "AdoConnection.h"
#include "ERirivar.h"
#include "FieldKindMapping.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <sqlite3.h>

#include <vector>

// ---------------------------------------------------------------------------------------------------------
// ISO date-time text, parsed by hand: the copy meets one per row and QDateTime::fromString is far too slow.

namespace {

//! Reads n digits at s[i]; false when one is missing.
inline bool digits(const unsigned char* s, int len, int& i, int n, int& value) {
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
            if (i == start)
                return false;
        }
    }
    if (!QTime::isValid(h, m, sec, ms))
        return false;
    time = QTime(h, m, sec, ms);
    return true;
}

//! Parses an optional "Z" or "+HH:MM"/"-HH:MM" suffix into seconds east of UTC.
bool parseZone(const unsigned char* s, int len, int& i, int& offsetSeconds) {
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
    while (len > 0 && s[len - 1] == ' ')
        --len;
    int i = 0;
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    if (len >= 5 && s[2] == ':') { // time alone
        if (!parseTimePart(s, len, i, time) || i != len)
            return false;
        out = QDateTime(date, time, Qt::UTC);
        return true;
    }
    int y = 0, mo = 0, d = 0;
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
    if (i < len && (s[i] == ' ' || s[i] == 'T' || s[i] == 't')) {
        ++i;
        if (!parseTimePart(s, len, i, time) || !parseZone(s, len, i, offset))
            return false;
    } else if (i != len) {
        return false;
    }
    out = QDateTime(date, time, Qt::UTC);
    if (offset != 0)
        out = out.addSecs(-offset);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

//! Raised inside a copy when a column holds a value its kind cannot take (text in an INTEGER or DATETIME
//! column of SQLite): the copy starts again with that column as ftString, so no value is lost.
struct DemoteToText {
    int field;
};

class AdoQuery::Cursor {
public:
    virtual ~Cursor() = default;
    //! Field definitions of the result.
    virtual QList<FieldDef> fields() = 0;
    //! Next row; false after the last.
    virtual bool next() = 0;
    //! Value of a field of the current row.
    [[nodiscard]] virtual QVariant value(int field) const = 0;
    //! Copies all rows from the first one into the table, whose loading has begun; stores the rows read so
    //! far into rowsRead (if given) every AdoQuery::copyProgressStep rows.
    virtual qsizetype copyRows(ResultTable& table, const QList<FieldDef>& fields,
                               std::atomic<qint64>* rowsRead) = 0;
};

namespace {

QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

//! Stores the rows copied so far every copyProgressStep rows: one well-predicted test per row on the hot
//! path, and a relaxed store (a plain move on common processors) for the thread that shows progress.
inline void reportProgress(std::atomic<qint64>* rowsRead, qsizetype rows) {
    static_assert((AdoQuery::copyProgressStep & (AdoQuery::copyProgressStep - 1)) == 0);
    if ((rows & (AdoQuery::copyProgressStep - 1)) == 0 && rowsRead)
        rowsRead->store(rows, std::memory_order_relaxed);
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
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) !=
            SQLITE_OK)
            throw ERirivarError(sqliteError(db));
        if (!m_stmt)
            throw ERirivarError(QStringLiteral("The SQL text is empty"));
        if (sqlite3_column_count(m_stmt) == 0) {
            const int rc = sqlite3_step(m_stmt);
            const QString error = rc == SQLITE_DONE || rc == SQLITE_ROW ? QString() : sqliteError(db);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw ERirivarError(error.isEmpty() ? QStringLiteral("The SQL statement returns no result set")
                                                : error);
        }
        try {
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
        if (m_read)
            start();
        m_read = true;
        m_pending = false;
        enum class Plan { Int, Bool, Float, Text, DateTime };
        const int n = static_cast<int>(defs.size());
        std::vector<Plan> plan(n);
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
                switch (plan[c]) {
                case Plan::Int:
                    if (type == SQLITE_INTEGER)
                        table.loadInt(c, sqlite3_value_int64(value));
                    else if (type == SQLITE_FLOAT)
                        table.loadFloat(c, sqlite3_value_double(value));
                    else
                        loadFallback(table, st, c);
                    break;
                case Plan::Bool:
                    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                        table.loadInt(c, sqlite3_value_double(value) != 0 ? 1 : 0);
                    else
                        loadFallback(table, st, c);
                    break;
                case Plan::Float:
                    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                        table.loadFloat(c, sqlite3_value_double(value));
                    else
                        loadFallback(table, st, c);
                    break;
                case Plan::DateTime: {
                    const unsigned char* text = sqlite3_column_text(st, c);
                    const int len = sqlite3_column_bytes(st, c);
                    if (type == SQLITE_TEXT && parseIsoDateTime(text, len, dt))
                        table.loadDateTime(c, dt);
                    else
                        loadFallback(table, st, c);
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
                        loadTextOf(table, st, c);
                    }
                    break;
                }
            }
            table.loadEndRow();
            ++rows;
            reportProgress(rowsRead, rows);
            step();
        }
        return rows;
    }

private:
    //! A value of a number or date-time column that its kind cannot hold: the column is loaded as text.
    static void loadFallback(ResultTable& table, sqlite3_stmt* st, int c) {
        try {
            loadTextOf(table, st, c);
        } catch (const ERirivarError&) {
            throw DemoteToText{c};
        }
    }

    static void loadTextOf(ResultTable& table, sqlite3_stmt* st, int c) {
        const unsigned char* text = sqlite3_column_text(st, c);
        table.loadText(c, QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, c)));
    }

    //! Runs the statement from its start and reads the first row, so that errors show at open.
    void start() {
        sqlite3_reset(m_stmt);
        step();
        m_pending = true;
        m_read = false;
    }

    void step() {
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
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        run();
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
            if (storageOf(def.kind) == FieldStorage::Text && def.kind != FieldKind::ftBlob &&
                f.length() > 0 && f.length() < 1 << 20)
                def.size = f.length();
            def.required = f.requiredStatus() == QSqlField::Required;
            defs << def;
        }
        return defs;
    }

    bool next() override {
        m_read = true;
        return m_query.next();
    }

    QVariant value(int c) const override { return m_query.value(c); }

    qsizetype copyRows(ResultTable& table, const QList<FieldDef>& defs,
                       std::atomic<qint64>* rowsRead) override {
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
            reportProgress(rowsRead, rows);
        }
        if (m_query.lastError().isValid())
            throw ERirivarError(m_query.lastError().text());
        return rows;
    }

private:
    static void loadValue(ResultTable& table, int c, FieldKind kind, const QVariant& v) {
        switch (storageOf(kind)) {
        case FieldStorage::Integer:
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                if (kind == FieldKind::ftBoolean &&
                    (s == QLatin1StringView("t") || s == QLatin1StringView("f")))
                    table.loadInt(c, s == QLatin1StringView("t") ? 1 : 0);
                else
                    table.loadText(c, s.toUtf8());
            } else {
                table.loadInt(c, v.toLongLong());
            }
            break;
        case FieldStorage::Float:
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok)
                    table.loadFloat(c, d);
                else
                    table.loadText(c, v.toString().toUtf8());
            } else {
                table.loadFloat(c, v.toDouble());
            }
            break;
        case FieldStorage::DateTime:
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
        if (!m_query.exec(m_sql)) {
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
    close();
    if (m_connection)
        m_connection->detach(this);
}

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
    if (!m_connection)
        throw ERirivarError(QStringLiteral("The query has no connection"));
    if (!m_connection->isConnected())
        throw ERirivarError(QStringLiteral("The connection is not open"));
    const QSqlDatabase db = m_connection->database();
    std::unique_ptr<Cursor> cursor;
    const QVariant handle = db.driver()->handle();
    if (db.driverName() == QLatin1StringView("QSQLITE") && handle.isValid() &&
        qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
        const QString sql = withNameQuoting(sqlText(), NameQuoting::SqliteBrackets);
        cursor = std::make_unique<SqliteCursor>(
            raw, m_connection->backend() == Backend::Access ? accessSqlForSqlite(sql) : sql);
    } else if (db.driverName() == QLatin1StringView("QPSQL")) {
        cursor = std::make_unique<SqlQueryCursor>(db, requoteBracketedNames(sqlText(), u'"'));
    } else if (db.driverName() == QLatin1StringView("QMYSQL")) {
        cursor = std::make_unique<SqlQueryCursor>(db, requoteBracketedNames(sqlText(), u'`'));
    } else {
        // Through ODBC the driver names the database product, and its quoting follows from that.
        cursor = std::make_unique<SqlQueryCursor>(
            db, withNameQuoting(sqlText(), nameQuotingForDbms(odbcDbmsName(db))));
    }
    m_fields = cursor->fields();
    // Result columns must have distinct names for a result table: a repeated name gets the first suffix
    // ("id_1", "id_2", ...) that neither an earlier column nor any column of the result already has.
    const QList<FieldDef> original = m_fields;
    auto taken = [&](const QString& n, int i) {
        for (int j = 0; j < m_fields.size(); ++j) {
            if (j < i && m_fields[j].name.compare(n, Qt::CaseInsensitive) == 0)
                return true;
            if (j != i && original[j].name.compare(n, Qt::CaseInsensitive) == 0 && n != original[i].name)
                return true;
        }
        return false;
    };
    for (int i = 1; i < m_fields.size(); ++i) {
        QString name = m_fields[i].name;
        for (int suffix = 1; taken(name, i); ++suffix)
            name = m_fields[i].name + QStringLiteral("_%1").arg(suffix);
        m_fields[i].name = name;
    }
    m_cursor = std::move(cursor);
}

void AdoQuery::close() {
    m_cursor.reset();
    m_fields.clear();
}

bool AdoQuery::next() {
    if (!m_cursor)
        throw ERirivarError(QStringLiteral("The query is not open"));
    return m_cursor->next();
}

QVariant AdoQuery::value(int field) const {
    return m_cursor ? m_cursor->value(field) : QVariant();
}

void AdoQuery::copyTo(ResultTable& table, std::atomic<qint64>* rowsRead) {
    if (!m_cursor)
        throw ERirivarError(QStringLiteral("The query is not open"));
    for (;;) {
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
    table.loadEnd();
}
