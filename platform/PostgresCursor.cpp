// PostgreSQL results through libpq: one statement per send (extended protocol), rows in single-row mode.
#include "PostgresCursor.h"

#include "ERirivar.h"
#include "FieldKindMapping.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <libpq-fe.h>

#include <cerrno>
#include <cstdlib>
#include <deque>

namespace {

// Type OIDs read specially (the others are text).
constexpr unsigned boolOid = 16, byteaOid = 17, int8Oid = 20, int2Oid = 21, int4Oid = 23, oidOid = 26,
                   float4Oid = 700, float8Oid = 701, dateOid = 1082, timeOid = 1083, timestampOid = 1114,
                   timestamptzOid = 1184, timetzOid = 1266;

// How value() and copyRows() turn a column's text into a value. planOf() picks one per type OID,
// and Text is the fallback for every type not listed.
enum class Plan { Int, Bool, Float, Text, Bytea, Date, Time, DateTime };

// Types outside these cases load as the server's text, for example numeric, uuid and varchar. oid
// columns read as integers, and timetz joins Time, where parseTime() drops its offset.
Plan planOf(unsigned oid) {
    switch (oid) {
    case boolOid:
        return Plan::Bool;
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case oidOid:
        return Plan::Int;
    case float4Oid:
    case float8Oid:
        return Plan::Float;
    case byteaOid:
        return Plan::Bytea;
    case dateOid:
        return Plan::Date;
    case timeOid:
    case timetzOid:
        return Plan::Time;
    case timestampOid:
    case timestamptzOid:
        return Plan::DateTime;
    default:
        return Plan::Text;
    }
}

// Reads exactly n ASCII digits at s[i] into value and advances i past them. On failure i and value
// stay untouched. The unsigned subtraction makes any character below '0' wrap to a large number,
// so the single d > 9 test rejects both sides. Example: "2024-01" with n = 4 gives 2024 and i = 4.
bool digitsAt(const char* s, int len, int& i, int n, int& value) {
    if (i + n > len)
        return false;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const unsigned d = unsigned(s[i + k] - '0');
        if (d > 9)
            return false;
        v = v * 10 + int(d);
    }
    value = v;
    i += n;
    return true;
}

//! "HH:MM:SS[.ffffff]" at s[i], then an optional zone offset ("+02", "-05:30", "+05:30:15") that is dropped:
//! the time stays as the session shows it. Digits past the milliseconds are cut, as every driver does.
bool parseTime(const char* s, int len, int& i, QTime& time) {
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!digitsAt(s, len, i, 2, h) || i >= len || s[i] != ':')
        return false;
    ++i;
    if (!digitsAt(s, len, i, 2, m) || i >= len || s[i] != ':')
        return false;
    ++i;
    if (!digitsAt(s, len, i, 2, sec))
        return false;
    // Each fraction digit is weighted 100, 10, 1, then 0. So ".5" gives 500 ms and ".123456" gives
    // 123 ms; digits past the third add nothing. A "." with no digits fails.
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
    // The offset is only checked for form and then discarded. For "+05:30" the first pair reads 05
    // and the loop reads 30.
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        ++i;
        int part = 0;
        if (!digitsAt(s, len, i, 2, part))
            return false;
        while (i < len && s[i] == ':') {
            ++i;
            if (!digitsAt(s, len, i, 2, part))
                return false;
        }
    }
    if (!QTime::isValid(h, m, sec, ms))
        return false; // 24:00:00, which PostgreSQL allows, has no QTime
    time = QTime(h, m, sec, ms);
    return true;
}

//! "YYYY-MM-DD" at s[i]; years past 9999, " BC" and "infinity" do not parse.
bool parseDate(const char* s, int len, int& i, QDate& date) {
    // Exactly four year digits are required, so a fifth digit leaves i on it and parseDateTime()
    // rejects the text because i != len.
    int y = 0, mo = 0, d = 0;
    if (!digitsAt(s, len, i, 4, y) || i >= len || s[i] != '-')
        return false;
    ++i;
    if (!digitsAt(s, len, i, 2, mo) || i >= len || s[i] != '-')
        return false;
    ++i;
    if (!digitsAt(s, len, i, 2, d) || !QDate::isValid(y, mo, d))
        return false;
    date = QDate(y, mo, d);
    return true;
}

//! The date-time of a value of the plan, or an invalid one when the text is not exactly of that form.
QDateTime parseDateTime(Plan plan, const char* s, int len) {
    int i = 0;
    // These are the parts a plan does not parse. A Time value carries this date and a Date value
    // carries midnight; value() and copyRows() receive the whole QDateTime.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    bool ok = false;
    if (plan == Plan::Date) {
        ok = parseDate(s, len, i, date);
    } else if (plan == Plan::Time) {
        ok = parseTime(s, len, i, time);
    } else {
        // The comma expression steps past the blank only after the date and the blank have
        // matched, then parses the time. Example: "2024-03-05 10:20:30.5+02" gives 2024-03-05
        // 10:20:30.500.
        ok = parseDate(s, len, i, date) && i < len && s[i] == ' ' && (++i, parseTime(s, len, i, time));
    }
    // Any trailing text, such as " BC", makes the value invalid, and the callers then fall back to
    // text.
    if (!ok || i != len)
        return {};
    // Built in UTC, so the clock time stays as the session wrote it and no local time-zone shift
    // applies.
    return QDateTime(date, time, Qt::UTC);
}

// errno is cleared first so that an out-of-range number (ERANGE) fails. The end pointer must reach
// the terminator, so "1.5" or "12abc" fails too.
bool parseInt(const char* s, qint64& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(s, &end, 10);
    return errno == 0 && end != s && *end == '\0';
}

// The whole text must be consumed; a partial number fails, and the callers then fall back to text.
bool parseFloat(const char* s, double& value) {
    char* end = nullptr;
    value = std::strtod(s, &end); // "NaN", "Infinity", "-Infinity" as the server writes them
    return end != s && *end == '\0';
}

// Uses the result's message when there is one, otherwise the connection's. A fixed text is
// returned when both are empty.
QString resultError(PGresult* result, pg_conn* connection) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(connection)).trimmed();
    return text.isEmpty() ? QStringLiteral("The query failed") : text;
}

} // namespace

// The SQL is kept as UTF-8 so that start() can send it again for a copy after rows were handed
// out.
PostgresCursor::PostgresCursor(pg_conn* connection, const QString& sql)
    : m_connection(connection)
    , m_sql(sql.toUtf8()) {
    if (sql.trimmed().isEmpty())
        throw ERirivarError(QStringLiteral("The SQL text is empty"));
    start();
}

PostgresCursor::~PostgresCursor() {
    finish();
    PQclear(m_result);
}

// Runs the statement from the beginning. finish() and the resets come first because the connection
// takes only one statement at a time and an older one may still be pending.
void PostgresCursor::start() {
    finish();
    PQclear(m_result);
    m_result = nullptr;
    m_row = false;
    m_read = false;
    m_pending = false;
    // No parameters, but the extended protocol: the server parses exactly one statement.
    if (!PQsendQueryParams(m_connection, m_sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        throw ERirivarError(resultError(nullptr, m_connection));
    m_active = true;
    // libpq accepts this only between the send and the first PQgetResult(), so the order of these
    // calls matters.
    PQsetSingleRowMode(m_connection);
    PGresult* first = PQgetResult(m_connection);
    const ExecStatusType status = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    // PGRES_TUPLES_OK as the first result means a query with no rows. PGRES_COMMAND_OK means a
    // statement that returns no rows at all, and is refused.
    if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
        const QString error = status == PGRES_COMMAND_OK
                                  ? QStringLiteral("The SQL statement returns no result set")
                                  : resultError(first, m_connection);
        PQclear(first);
        finish();
        throw ERirivarError(error);
    }
    m_types.clear();
    m_fields.clear();
    for (int c = 0; c < PQnfields(first); ++c) {
        const unsigned type = unsigned(PQftype(first, c));
        FieldDef def;
        def.name = QString::fromUtf8(PQfname(first, c));
        def.kind = postgresFieldKind(type);
        if (def.kind == FieldKind::ftUnknown)
            def.kind = FieldKind::ftString;
        const int modifier = PQfmod(first, c);
        // The type modifier of varchar and char includes a 4-byte header, so varchar(10) has
        // modifier 14 and size 10. A modifier of -1 (no length) leaves size unset.
        if ((type == 1043 || type == 1042) && modifier > 4)
            def.size = modifier - 4; // varchar(n), char(n)
        m_types.push_back(type);
        m_fields << def;
    }
    m_result = first;
    // Set to -1 so that the fetch() below advances to row 0 of the first result.
    m_index = -1;
    m_row = fetch();
    m_pending = true;
}

// Steps within m_result first, then takes results read ahead by releaseConnection() before asking
// the connection. It loops past results with zero rows, such as the closing PGRES_TUPLES_OK of
// single-row mode. A null result from PQgetResult() ends the statement.
bool PostgresCursor::fetch() {
    if (m_result && m_index + 1 < PQntuples(m_result)) {
        ++m_index;
        return true;
    }
    for (;;) {
        PQclear(m_result);
        m_result = nullptr;
        PGresult* r = nullptr;
        if (!m_buffered.empty()) {
            r = m_buffered.front();
            m_buffered.pop_front();
        } else if (m_active) {
            r = PQgetResult(m_connection);
            if (!r)
                m_active = false;
        }
        if (!r)
            return false;
        const ExecStatusType status = PQresultStatus(r);
        // An error between rows ends the statement before raising, so the connection can take the
        // next statement.
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            const QString error = resultError(r, m_connection);
            PQclear(r);
            finish();
            throw ERirivarError(error);
        }
        m_result = r;
        m_index = 0;
        if (PQntuples(r) > 0)
            return true;
    }
}

// Reads every remaining result into memory, so memory grows with the rows still unread. fetch()
// later hands them out in order.
void PostgresCursor::releaseConnection() {
    while (m_active) {
        PGresult* r = PQgetResult(m_connection);
        if (!r)
            m_active = false;
        else
            m_buffered.push_back(r);
    }
}

// Frees the rows read ahead. When results are still pending, it asks the server to cancel,
// ignoring any cancel error. It then drains PQgetResult() until null, which the connection needs
// before it can send another statement.
void PostgresCursor::finish() {
    for (PGresult* r : m_buffered)
        PQclear(r);
    m_buffered.clear();
    if (!m_active)
        return;
    m_active = false;
    if (PGcancel* cancel = PQgetCancel(m_connection)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
    while (PGresult* r = PQgetResult(m_connection))
        PQclear(r);
}

QList<FieldDef> PostgresCursor::fields() {
    return m_fields;
}

// The first call returns the row start() already read. m_read tells copyRows() that rows were
// handed out, so it must restart.
bool PostgresCursor::next() {
    m_read = true;
    if (m_pending) {
        m_pending = false;
        return m_row;
    }
    m_row = fetch();
    return m_row;
}

// No current row, an out-of-range column or a null gives an invalid QVariant. A text that fails
// its plan's parse is returned as a string.
QVariant PostgresCursor::value(int c) const {
    if (!m_row || !m_result || c < 0 || c >= int(m_types.size()) || PQgetisnull(m_result, m_index, c))
        return {};
    const char* text = PQgetvalue(m_result, m_index, c);
    const int length = PQgetlength(m_result, m_index, c);
    const Plan plan = planOf(m_types[size_t(c)]);
    switch (plan) {
    case Plan::Int: {
        qint64 v = 0;
        if (parseInt(text, v))
            return v;
        break;
    }
    case Plan::Bool:
        // The server's text form of a boolean is "t" or "f".
        return text[0] == 't';
    case Plan::Float: {
        double v = 0;
        if (parseFloat(text, v))
            return v;
        break;
    }
    case Plan::Bytea: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        const QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return result;
    }
    case Plan::Date:
    case Plan::Time:
    case Plan::DateTime: {
        const QDateTime dt = parseDateTime(plan, text, length);
        if (!dt.isValid())
            break;
        if (plan == Plan::Date)
            return dt.date();
        if (plan == Plan::Time)
            return dt.time();
        return dt;
    }
    case Plan::Text:
        break;
    }
    return QString::fromUtf8(text, length);
}

// Restarts the statement when next() has handed out rows, so the copy always begins at the first
// row.
qsizetype PostgresCursor::copyRows(ResultTable& table, const QList<FieldDef>& defs,
                                   std::atomic<qint64>* rowsRead) {
    if (m_read)
        start();
    m_read = true;
    const int n = int(defs.size());
    std::vector<Plan> plans(static_cast<size_t>(n));
    // A column whose kind is stored as text, other than ftBlob, loads the server's text
    // unconverted. This covers a column the caller has made ftString after a DemoteToText.
    for (int c = 0; c < n; ++c)
        plans[size_t(c)] = storageOf(defs[c].kind) == FieldStorage::Text && defs[c].kind != FieldKind::ftBlob
                               ? Plan::Text
                               : planOf(m_types[size_t(c)]);
    qsizetype rows = 0;
    // Takes the row start() already read when it is still pending, otherwise reads the next one.
    bool row = m_pending ? m_row : fetch();
    m_pending = false;
    while (row) {
        for (int c = 0; c < n; ++c) {
            if (PQgetisnull(m_result, m_index, c)) {
                table.loadNull(c);
                continue;
            }
            const char* text = PQgetvalue(m_result, m_index, c);
            const int length = PQgetlength(m_result, m_index, c);
            switch (plans[size_t(c)]) {
            case Plan::Int: {
                qint64 v = 0;
                // The caller restarts the copy with this column as text.
                if (!parseInt(text, v))
                    throw DemoteToText{c};
                table.loadInt(c, v);
                break;
            }
            case Plan::Bool:
                // Booleans load as integers, 1 for "t" and 0 otherwise.
                table.loadInt(c, text[0] == 't' ? 1 : 0);
                break;
            case Plan::Float: {
                double v = 0;
                if (!parseFloat(text, v))
                    throw DemoteToText{c};
                table.loadFloat(c, v);
                break;
            }
            case Plan::Bytea: {
                size_t bytes = 0;
                unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &bytes);
                if (!raw)
                    throw ERirivarError(QStringLiteral("Out of memory while reading a bytea value"));
                // The unescaped bytes go in as-is through loadText(); the memory libpq allocated
                // is freed right after.
                table.loadText(c, QByteArrayView(reinterpret_cast<const char*>(raw), qsizetype(bytes)));
                PQfreemem(raw);
                break;
            }
            case Plan::Date:
            case Plan::Time:
            case Plan::DateTime: {
                const QDateTime dt = parseDateTime(plans[size_t(c)], text, length);
                if (!dt.isValid())
                    throw DemoteToText{c};
                table.loadDateTime(c, dt);
                break;
            }
            case Plan::Text:
                table.loadText(c, QByteArrayView(text, length));
                break;
            }
        }
        table.loadEndRow();
        ++rows;
        // Every copyProgressStep rows this publishes the count and may raise when the cancel flag
        // is set.
        reportCopyProgress(rowsRead, rows, cancelFlag);
        row = fetch();
    }
    // The result is used up; a later next() fetches nothing more.
    m_row = false;
    return rows;
}
