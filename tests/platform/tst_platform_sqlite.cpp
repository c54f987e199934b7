// SQLite connections through the layer: field kinds and values of the fast copy, nulls, long texts, blobs,
// errors, read-only opening, the login-prompt protocol, the copy's rows-read counter, and the query's life
// on its connection.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "PlatformTestSupport.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace platformtest;

namespace {

//! Writes an SQLite file with statements (outside the layer, which only reads).
void makeDatabase(const QString& file, const QStringList& statements) {
    // The Qt connection name is derived from the file path, so each file written gets its own
    // connection.
    const QString name = QStringLiteral("writer-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral(" in ") + s));
        db.close();
    }
    // Removal comes after the inner scope so that no QSqlDatabase or QSqlQuery still refers to the
    // connection, which Qt would warn about.
    QSqlDatabase::removeDatabase(name);
}

// SHA-256 of the file's bytes, or an empty array when the file can't be read; used to prove that a
// series of refused statements left the file unchanged.
QByteArray fileDigest(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QString sqliteString(const QString& file) {
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

//! The values a rows-read counter held, as seen from inside the copy: the SQL function progress_probe(x)
//! answers x and notes the counter's value each time it has changed. SQLite evaluates it while stepping to
//! each row, that is, while the copy runs.
struct CounterProbe {
    // Must be set before the SQL function is first called; the callback reads through it without a
    // check.
    const std::atomic<qint64>* counter = nullptr;
    QList<qint64> seen;

    void install(sqlite3* db) {
        // Registers the function on the raw connection with this object as user data, so the probe
        // must stay alive for as long as queries may call progress_probe.
        const int rc = sqlite3_create_function_v2(
            db, "progress_probe", 1, SQLITE_UTF8, this,
            [](sqlite3_context* context, int, sqlite3_value** args) {
                auto* self = static_cast<CounterProbe*>(sqlite3_user_data(context));
                const qint64 now = self->counter->load();
                // Only changes are recorded, so thousands of rows read under the same count leave
                // a single entry.
                if (self->seen.isEmpty() || self->seen.last() != now)
                    self->seen << now;
                // The argument is passed through unchanged, so the column still holds the value of
                // s.
                sqlite3_result_value(context, args[0]);
            },
            nullptr, nullptr, nullptr);
        QCOMPARE(rc, SQLITE_OK);
    }
};

} // namespace

class TestSqlite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void kindsAndValues_data();
    void kindsAndValues();
    void nullsInEveryKind();
    void longTextsAndBlobs();
    void expressionColumnsTakeTheFirstValuesKind();
    void emptyResultKeepsFields();
    void errors_data();
    void errors();
    void writesAreRefused_data();
    void writesAreRefused();
    void missingFileIsNotCreated();
    void loginPromptSecondAttempt();
    void loginPromptCancel();
    void copyIsRepeatableAndForwardFetchWorks();
    void copyCountsRowsReadAsItGoes();
    void closingTheConnectionClosesItsQueries();
    void repeatedColumnNamesStay();
    void tableNamesExcludeSystemTables();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

// Builds types.db: table t with one column per declared type, a full first row and a mostly empty
// second row with odd date texts; table n with an all-null row and a row of zeros and empties; an
// empty table big; and a view v over t.
void TestSqlite::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("types.db"));
    makeDatabase(
        m_file,
        {QStringLiteral("CREATE TABLE t (i INTEGER, si SMALLINT, ti TINYINT, i4 INT, big BIGINT, r REAL, "
                        "d DOUBLE, cur CURRENCY, num NUMERIC(10,2), dec DECIMAL, b BOOLEAN, s VARCHAR(20), "
                        "fc CHAR(4), tx TEXT, memo LONGTEXT, dt DATETIME, dd DATE, tm TIME, ts TIMESTAMP, "
                        "g GUID, bl BLOB, odd FOOBAR)"),
         QStringLiteral("INSERT INTO t VALUES (9007199254740993, -32768, 255, 2147483647, -5, 1.5, 2.25, "
                        "32.38, 12.50, '123.4500', 1, 'Grüße', 'ab  ', 'text', 'memo', "
                        "'2024-01-31 12:34:56', '2024-02-29', '23:59:58.5', '2024-01-31T01:02:03.789', "
                        "'{0A1B}', x'00FF10', 7)"),
         QStringLiteral(
             "INSERT INTO t (i, dt, dd, b) VALUES (1, 'not a date', '2024-01-31 10:00:00+02:00', 0)"),
         QStringLiteral("CREATE TABLE n (i INTEGER, r REAL, s TEXT, dt DATETIME, b BOOLEAN, num NUMERIC, "
                        "bl BLOB)"),
         QStringLiteral("INSERT INTO n VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO n VALUES (0, 0, '', '2000-01-01', 0, 0, x'')"),
         QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, note TEXT, data BLOB)"),
         QStringLiteral("CREATE VIEW v AS SELECT i FROM t")});
}

void TestSqlite::kindsAndValues_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    // Expected text is the first row's value; the kind may still depend on the second row, as the
    // dt case shows.
    QTest::addColumn<QString>("text"); // asString of the first row

    // A value beyond 32 bits must come back digit for digit.
    QTest::newRow("integer_is_64_bit") << "i" << int(FieldKind::ftLargeint) << "9007199254740993";
    QTest::newRow("smallint") << "si" << int(FieldKind::ftSmallint) << "-32768";
    QTest::newRow("tinyint_is_word") << "ti" << int(FieldKind::ftWord) << "255";
    QTest::newRow("int") << "i4" << int(FieldKind::ftInteger) << "2147483647";
    QTest::newRow("bigint") << "big" << int(FieldKind::ftLargeint) << "-5";
    QTest::newRow("real") << "r" << int(FieldKind::ftFloat) << "1.5";
    QTest::newRow("double") << "d" << int(FieldKind::ftFloat) << "2.25";
    QTest::newRow("currency") << "cur" << int(FieldKind::ftCurrency) << "32.38";
    // NUMERIC(10,2) holding 12.50 reads back as 12.5: the trailing zero is not kept.
    QTest::newRow("numeric_is_bcd_text") << "num" << int(FieldKind::ftBCD) << "12.5";
    // The text '123.4500' in a DECIMAL column is stored by SQLite as a number, so it reads back as
    // 123.45.
    QTest::newRow("decimal_as_sqlite_stores_it") << "dec" << int(FieldKind::ftBCD) << "123.45";
    QTest::newRow("boolean") << "b" << int(FieldKind::ftBoolean) << "True";
    QTest::newRow("varchar_utf8") << "s" << int(FieldKind::ftString) << "Grüße";
    QTest::newRow("char_keeps_blanks") << "fc" << int(FieldKind::ftFixedChar) << "ab  ";
    QTest::newRow("text") << "tx" << int(FieldKind::ftString) << "text";
    QTest::newRow("longtext_is_memo") << "memo" << int(FieldKind::ftMemo) << "memo";
    // The first row's dt is ISO, but the second row holds "not a date", so the whole column falls
    // back to text.
    QTest::newRow("datetime_with_a_non_iso_value_falls_back_to_text")
        << "dt" << int(FieldKind::ftString) << "2024-01-31 12:34:56";
    QTest::newRow("date_leap_day") << "dd" << int(FieldKind::ftDate) << "2024-02-29";
    // The fraction .5 is read as milliseconds and printed as .500.
    QTest::newRow("time_with_fraction") << "tm" << int(FieldKind::ftTime) << "23:59:58.500";
    // The T separator is accepted on input and printed as a blank.
    QTest::newRow("timestamp_with_T_and_ms")
        << "ts" << int(FieldKind::ftDateTime) << "2024-01-31 01:02:03.789";
    QTest::newRow("guid") << "g" << int(FieldKind::ftGuid) << "{0A1B}";
    // FOOBAR is no known type, so the kind comes from the first value, the integer 7.
    QTest::newRow("unknown_type_by_first_value") << "odd" << int(FieldKind::ftLargeint) << "7";
}

void TestSqlite::kindsAndValues() {
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(QString, text);
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    ResultTable table;
    fetch(con, QStringLiteral("select * from t order by rowid"), table);
    // Both rows are copied; the expected text is checked against row 0 only.
    QCOMPARE(table.storageRowCount(), 2);
    const int f = table.findField(field);
    QVERIFY(f >= 0);
    QCOMPARE(int(table.fieldKind(f)), kind);
    QCOMPARE(table.asString(0, f), text);
}

void TestSqlite::nullsInEveryKind() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    ResultTable table;
    fetch(con, QStringLiteral("select * from n order by rowid"), table);
    QCOMPARE(table.storageRowCount(), 2);
    for (int f = 0; f < table.fieldCount(); ++f) {
        QVERIFY2(table.isNull(0, f), qPrintable(table.fieldName(f)));
        // Row 1 holds zero, empty text and an empty blob, which must all stay distinct from null.
        QVERIFY2(!table.isNull(1, f), qPrintable(table.fieldName(f))); // zero, empty text, empty blob
    }
    // A date-only text in a DATETIME column reads as midnight of that day.
    QCOMPARE(table.asString(1, table.findField(QStringLiteral("dt"))), QStringLiteral("2000-01-01 00:00:00"));

    // text that is not ISO in a date-time column, and a zone suffix converted to UTC parts
    ResultTable odd;
    fetch(con, QStringLiteral("select dt, dd from t where i = 1"), odd);
    QCOMPARE(odd.fieldKind(0), FieldKind::ftString);
    QCOMPARE(odd.asString(0, 0), QStringLiteral("not a date"));
    QCOMPARE(odd.fieldKind(1), FieldKind::ftDate);
    // '2024-01-31 10:00:00+02:00' in the DATE column is converted to UTC: 10:00 at +02:00 gives
    // 08:00, and the time part is kept although the kind is ftDate.
    QCOMPARE(odd.asDateTime(0, 1).time(), QTime(8, 0));
}

void TestSqlite::longTextsAndBlobs() {
    const QString file = m_dir.filePath(QStringLiteral("long.db"));
    // 200000 characters plus a non-ASCII tail, so any truncation or wrong decoding fails the
    // comparison.
    const QString longText = QString(200000, u'x') + QStringLiteral("ende€");
    {
        makeDatabase(file, {QStringLiteral("CREATE TABLE big (id INTEGER, note TEXT, data BLOB)")});
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("long-writer"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO big VALUES (1, ?, ?)"));
        q.addBindValue(longText);
        QByteArray blob(70000, '\0');
        for (int i = 0; i < blob.size(); ++i)
            blob[i] = char(i * 7);
        q.addBindValue(blob);
        QVERIFY(q.exec());
        // Releases the prepared statement before the database is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("long-writer"));

    AdoConnection con;
    con.setConnectionString(sqliteString(file));
    con.open();
    ResultTable table;
    fetch(con, QStringLiteral("select note, data from big"), table);
    QCOMPARE(table.asString(0, 0), longText);
    QCOMPARE(table.fieldKind(1), FieldKind::ftBlob);
    // For a blob column textView gives the raw bytes, NULs included.
    const QByteArrayView bytes = table.textView(0, 1);
    QCOMPARE(bytes.size(), 70000);
    QCOMPARE(bytes[0], '\0');
    QCOMPARE(bytes[69999], char(69999 * 7));
}

void TestSqlite::expressionColumnsTakeTheFirstValuesKind() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    ResultTable table;
    // These columns have no declared type, so each kind comes from its first value: the integer 2,
    // the real 3.0 and the text xy.
    fetch(con, QStringLiteral("select count(*) as c, 1.5 * 2 as f, 'x' || 'y' as s from t"), table);
    QCOMPARE(table.fieldKind(0), FieldKind::ftLargeint);
    QCOMPARE(table.fieldKind(1), FieldKind::ftFloat);
    QCOMPARE(table.fieldKind(2), FieldKind::ftString);
    // t holds two rows.
    QCOMPARE(table.asString(0, 0), QStringLiteral("2"));
    QCOMPARE(table.asString(0, 2), QStringLiteral("xy"));
}

void TestSqlite::emptyResultKeepsFields() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    ResultTable table;
    // With no rows no value can decide a kind, so dt keeps the kind of its declared type DATETIME.
    fetch(con, QStringLiteral("select i, dt from t where 1 = 0"), table);
    QVERIFY(table.Active());
    QCOMPARE(table.storageRowCount(), 0);
    QCOMPARE(table.fieldCount(), 2);
    QCOMPARE(table.fieldKind(1), FieldKind::ftDateTime);
}

void TestSqlite::errors_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown_table") << "select * from nope"
                                   << "no such table: nope";
    QTest::newRow("syntax") << "select * from t where"
                            << "incomplete input";
    // Blank text is refused before it reaches SQLite.
    QTest::newRow("empty") << "  "
                           << "the query is empty";
    QTest::newRow("writing_statement_refused_by_the_check")
        << "pragma foreign_keys = on"
        << "only queries that read are run (SELECT, WITH, "
           "VALUES, TABLE, SHOW); this one begins with PRAGMA";
    // SQLite prepares one statement at a time: the next one is refused, not silently dropped
    QTest::newRow("second_statement_hidden_in_a_parameter")
        << "select $x(') ; select 2 ; --'"
        << "only one statement is run; remove what follows "
           "the \";\"";
}

void TestSqlite::errors() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    AdoQuery query;
    query.setConnection(&con);
    query.setSql({sql});
    QCOMPARE(errorOf([&] { query.open(); }), expected);
    // A failed open leaves the query inactive.
    QVERIFY(!query.isActive());
}

void TestSqlite::writesAreRefused_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("database"); // what SQLite answers
    QTest::addColumn<QString>("user");     // what a user's query gets: the statement check comes first
    // Each row gives the answer for a program statement, which skips the check, and the answer for
    // a user's query.
    QTest::newRow("delete_returning") << "delete from t returning i"
                                      << "attempt to write a readonly database"
                                      << "this one begins with DELETE";
    // This text begins with SELECT and passes the check, so a user gets SQLite's own refusal as
    // well.
    QTest::newRow("load_extension") << "select load_extension('/tmp/no-such-extension.so')"
                                    << "not authorized"
                                    << "not authorized";
    // A program statement is refused because ATTACH returns no result set; a user's is stopped by
    // the check.
    QTest::newRow("attach_is_never_run") << "attach database ':memory:' as x"
                                         << "The SQL statement returns no result set"
                                         << "this one begins with ATTACH";
}

void TestSqlite::writesAreRefused() {
    // The database itself refuses, also for statements that pass no statement check (the program's own).
    QFETCH(QString, sql);
    QFETCH(QString, database);
    QFETCH(QString, user);
    // Taken before the connection opens and compared after it closes, so any write in between
    // would change the digest.
    const QByteArray before = fileDigest(m_file);
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    // true runs the statement as the program's own, bypassing the check, so SQLite's own refusal
    // shows; false shows what the check says first.
    for (const bool program : {true, false}) {
        AdoQuery query;
        query.setConnection(&con);
        query.setProgramStatement(program);
        query.setSql({sql});
        const QString error = errorOf([&] { query.open(); });
        QVERIFY2(error.contains(program ? database : user), qPrintable(error));
    }
    // The connection still serves reads after the refusals, and t still holds its two rows.
    ResultTable table;
    fetch(con, QStringLiteral("select * from t"), table);
    QCOMPARE(table.storageRowCount(), 2);
    con.close();
    QCOMPARE(fileDigest(m_file), before);
}

void TestSqlite::missingFileIsNotCreated() {
    const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
    AdoConnection con;
    con.setConnectionString(sqliteString(missing));
    QCOMPARE(errorOf([&] { OpenConnection(con); }),
             QStringLiteral("The SQLite database \"%1\" does not exist").arg(missing));
    QVERIFY(!con.isConnected());
    // The failed open must not leave an empty file behind.
    QVERIFY(!QFile::exists(missing));
}

void TestSqlite::loginPromptSecondAttempt() {
    // The first, silent attempt fails (no file yet); the prompt is asked with the user of the string, and the
    // second attempt's error reaches the caller.
    const QString later = m_dir.filePath(QStringLiteral("later.db"));
    AdoConnection con;
    // The string carries a user and a password; the prompt is expected to offer that user.
    con.setConnectionString(sqliteString(later) + QStringLiteral(";User ID=ann;Password=pw1"));
    QList<LoginRequest> asked;
    con.setLoginPromptHandler([&](const LoginRequest& r) -> std::optional<LoginAnswer> {
        asked << r;
        // Answers with the same user and another password, which forces a second attempt.
        return LoginAnswer{r.userName, QStringLiteral("pw2")};
    });
    QCOMPARE(errorOf([&] { OpenConnection(con); }),
             QStringLiteral("The SQLite database \"%1\" does not exist").arg(later));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Database Login"));
    QCOMPARE(asked[0].userName, QStringLiteral("ann"));
    // Prompting stays enabled after a prompt was shown.
    QVERIFY(con.loginPrompt());

    // An open that works at once never asks.
    asked.clear();
    con.setConnectionString(sqliteString(m_file));
    OpenConnection(con);
    QVERIFY(con.isConnected());
    QVERIFY(asked.isEmpty());
}

void TestSqlite::loginPromptCancel() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_dir.filePath(QStringLiteral("never.db"))));
    // An empty answer means the user cancelled.
    con.setLoginPromptHandler([](const LoginRequest&) { return std::optional<LoginAnswer>(); });
    QCOMPARE(errorOf([&] { OpenConnection(con); }), QStringLiteral("Login cancelled by the user"));
    QVERIFY(!con.isConnected());
}

void TestSqlite::copyIsRepeatableAndForwardFetchWorks() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    AdoQuery query;
    query.setConnection(&con);
    // The pieces are joined into one statement with a separator between them, else s and from
    // would run together.
    query.setSql({QStringLiteral("select i, s"), QStringLiteral("from t order by rowid")});
    query.open();
    QCOMPARE(query.fields().size(), 2);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toLongLong(), 9007199254740993LL);
    QCOMPARE(query.value(1).toString(), QStringLiteral("Grüße"));
    QVERIFY(query.next());
    // The second row has no value in s.
    QVERIFY(query.value(1).isNull());
    QVERIFY(!query.next());

    ResultTable first, second;
    query.copyTo(first);  // after reading to the end: the result is read again from its start
    query.copyTo(second); // and again
    // Copying does not close the query.
    QVERIFY(query.isActive());
    QCOMPARE(first.storageRowCount(), 2);
    QCOMPARE(second.storageRowCount(), 2);
    QCOMPARE(second.asString(0, 0), QStringLiteral("9007199254740993"));
}

void TestSqlite::copyCountsRowsReadAsItGoes() {
    // Three steps less 100 rows: the copy passes the counts 0, one step and two steps but never
    // reaches a third step before it ends.
    const qint64 rowCount = 3 * AdoQuery::copyProgressStep - 100;
    const QString file = m_dir.filePath(QStringLiteral("many.db"));
    makeDatabase(file,
                 {QStringLiteral("CREATE TABLE m (id INTEGER PRIMARY KEY, s TEXT)"),
                  QStringLiteral("INSERT INTO m WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                 "FROM c WHERE x < %1) SELECT x, 'row ' || x FROM c")
                      .arg(rowCount)});
    AdoConnection con;
    con.setConnectionString(sqliteString(file));
    con.open();
    // Starting at -1 makes the copy's reset to 0 show up as a change the probe records.
    std::atomic<qint64> rowsRead{-1};
    CounterProbe probe;
    probe.counter = &rowsRead;
    // The Qt SQLite driver's handle holds a sqlite3 pointer; the function is registered on that
    // connection so the query below can call it.
    probe.install(*static_cast<sqlite3* const*>(con.database().driver()->handle().constData()));

    AdoQuery query;
    query.setConnection(&con);
    query.setSql({QStringLiteral("select id, progress_probe(s) from m order by id")});
    query.open();
    ResultTable table;
    for (int run = 0; run < 2; ++run) { // the second copy runs the query again and counts from 0 again
        probe.seen.clear();
        query.copyTo(table, &rowsRead);
        QCOMPARE(rowsRead.load(), rowCount);
        // The query's own count of copied rows matches the shared counter.
        QCOMPARE(query.copiedRows(), rowCount);
        QCOMPARE(table.storageRowCount(), rowCount);
        QCOMPARE(table.asString(rowCount - 1, 1), QStringLiteral("row %1").arg(rowCount));
        // while the copy ran: every step's count, then the final count only after the copy
        const QList<qint64> whileCopying{0, AdoQuery::copyProgressStep, 2 * AdoQuery::copyProgressStep};
        // The second run starts with the counter still at the first run's final count, so entries
        // before the reset to 0 are dropped before comparing.
        QCOMPARE(probe.seen.mid(probe.seen.indexOf(0)), whileCopying);
    }
}

void TestSqlite::closingTheConnectionClosesItsQueries() {
    // Held by pointer so the connection can be destroyed while the query still refers to it.
    auto con = std::make_unique<AdoConnection>();
    con->setConnectionString(sqliteString(m_file));
    con->open();
    const QString name = con->connectionName();
    AdoQuery query;
    query.setConnection(con.get());
    query.setSql({QStringLiteral("select * from t")});
    query.open();
    con->close();
    QVERIFY(!query.isActive());
    // Closing removes the Qt connection registered under that name.
    QVERIFY(!QSqlDatabase::contains(name));
    con->open();
    QVERIFY(con->connectionName() != name); // each opening has its own name
    query.open();
    con.reset(); // destroying the connection leaves the query closed and unattached
    QVERIFY(!query.isActive());
    QVERIFY(query.connection() == nullptr);
    // A query left without a connection refuses to open with this message.
    QCOMPARE(errorOf([&] { query.open(); }), QStringLiteral("The query has no connection"));
}

void TestSqlite::repeatedColumnNamesStay() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    ResultTable table;
    // Two columns named i, an alias i_1 and two names differing only in an accented letter's case.
    fetch(con,
          QStringLiteral("select a.i, b.i, a.I as i_1, 'x' as \"prÉnom\", 'y' as \"prénom\" from t a "
                         "join t b on a.i = b.i"),
          table);
    // Repeated names stay as they are: nothing is renamed, and i_1 is only the explicit alias.
    const QStringList names{"i", "i", "i_1", "prÉnom", "prénom"};
    for (int f = 0; f < names.size(); ++f)
        QCOMPARE(table.fieldName(f), names[f]);
}

void TestSqlite::tableNamesExcludeSystemTables() {
    AdoConnection con;
    con.setConnectionString(sqliteString(m_file));
    con.open();
    // Tables and the view v are listed, in this case alphabetically; no sqlite_ internal table
    // appears.
    QCOMPARE(con.tableNames(), (QStringList{QStringLiteral("big"), QStringLiteral("n"), QStringLiteral("t"),
                                            QStringLiteral("v")}));
}

QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_platform_sqlite.moc"
