// PostgreSQL through the layer, natively (QPSQL with libpq) and through psqlODBC (data source and driver
// string): kinds and values, nulls, long texts, blobs, timestamps with time zone as the session shows them,
// wrong passwords, the login prompt's second attempt and Cancel, quoted passwords, unreachable and silent
// servers, sessions that stay read-only, one statement per text, server notices. Needs the server that
// scripts/run-tests.sh starts.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "PlatformTestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace platformtest;

// Each slot opens its own AdoConnection to the server that PgServer::fromEnvironment describes,
// natively or through psqlODBC, and reads results into a ResultTable; the tables it reads are
// built once in initTestCase, and slots that change the role or add objects undo or drop them
// before they end.
class TestPostgres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void kindsAndValues_data();
    void kindsAndValues();
    void nullsLongTextsAndBlobs_data();
    void nullsLongTextsAndBlobs();
    void wrongPassword_data();
    void wrongPassword();
    void loginPromptSecondAttempt();
    void loginPromptCancel();
    void passwordWithSeparators();
    void badSqlAndEmptyResult();
    void unreachableServers();
    void tableNames();
    void bracketedNames();
    void sessionStaysReadOnly_data();
    void sessionStaysReadOnly();
    void oneStatementPerText();
    void noticesGoToTheHandlerOnly();
    void timestampWithTimeZoneAsTheSessionShowsIt();
    void queriesShareTheirConnection();

private:
    // Runs administrative SQL over a separate QPSQL connection. An empty password means
    // m_pg.password; a non-empty one is needed while the role's password has been changed, as in
    // passwordWithSeparators.
    void adminExec(const QStringList& statements, const QString& password = {});
    [[nodiscard]] QString native(const QString& password) const;
    [[nodiscard]] QString dsn(const QString& password) const;
    [[nodiscard]] QString driverString(const QString& password) const;
    PgServer m_pg;
};

// Statements run in list order on one session, so a SET at the front applies to all the later
// ones; a failed open or statement ends the helper there and the rest of the list is not run.
void TestPostgres::adminExec(const QStringList& statements, const QString& password) {
    const QString name = QStringLiteral("pg-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_pg.host);
        db.setPort(m_pg.port.toInt());
        db.setDatabaseName(m_pg.database);
        db.setUserName(m_pg.user);
        db.setPassword(password.isEmpty() ? m_pg.password : password);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral(" in ") + s));
        db.close();
    }
    // Runs only after the block has closed, because removeDatabase needs every QSqlDatabase and
    // QSqlQuery on that connection name to be destroyed first.
    QSqlDatabase::removeDatabase(name);
}

// Native route. The password is inserted exactly as given, so a caller that needs quoting passes
// the quotes in it, as passwordWithSeparators does.
QString TestPostgres::native(const QString& password) const {
    // The multi-argument arg() fills %1 to %5 in one pass, so a "%2" inside the host or password
    // is not replaced again.
    return QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
        .arg(m_pg.host, m_pg.port, m_pg.database, m_pg.user, password);
}

// Route through the ririvar_pg data source: server, port and database come from the data source's
// configuration, and only the user and password are in the string.
QString TestPostgres::dsn(const QString& password) const {
    return QStringLiteral(
               "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_pg;User ID=%1;Password=%2")
        .arg(m_pg.user, password);
}

// Route naming the psqlODBC driver directly, with the ODBC keys UID and PWD instead of User ID and
// Password.
QString TestPostgres::driverString(const QString& password) const {
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
        .arg(m_pg.host, m_pg.port, m_pg.database, m_pg.user, password);
}

// Without a reachable server the whole test case is skipped; otherwise the tables are dropped and
// rebuilt, so every run starts from the same rows.
void TestPostgres::initTestCase() {
    m_pg = PgServer::fromEnvironment();
    RIRIVAR_REQUIRE(m_pg.available(), pgSkipMessage());
    // client_min_messages = warning keeps back the notices that DROP ... IF EXISTS sends for
    // tables that are not there. pgnulls copies pgtypes' columns with no rows (WHERE false), then
    // gets one row that is null in every column and one with only t and by set.
    adminExec(
        {QStringLiteral("SET client_min_messages = warning"),
         QStringLiteral("DROP TABLE IF EXISTS pgtypes, pgnulls, pgempty"),
         QStringLiteral("CREATE TABLE pgtypes (i2 smallint, i4 integer, i8 bigint, num numeric(30,10), "
                        "r real, d double precision, b boolean, t text, vc varchar(20), c char(4), dt date, "
                        "tm time, ts timestamp, tz timestamptz, u uuid, by bytea)"),
         QStringLiteral("INSERT INTO pgtypes VALUES (-32768, 2147483647, 9007199254740993, "
                        "12345678901234567890.0123456789, 1.5, 2.25, true, 'Grüße', 'vc', 'ab', "
                        "'2024-02-29', '23:59:58', '2024-01-31 12:34:56.789', '2024-01-31 12:34:56+02', "
                        "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '\\x00ff10')"),
         QStringLiteral("CREATE TABLE pgnulls AS SELECT * FROM pgtypes WHERE false"),
         QStringLiteral("INSERT INTO pgnulls DEFAULT VALUES"),
         QStringLiteral("INSERT INTO pgnulls (t, by) VALUES (repeat('long€', 40000), "
                        "decode(repeat('00ff', 50000), 'hex'))"),
         QStringLiteral("CREATE TABLE pgempty (id integer)"),
         QStringLiteral("DROP TABLE IF EXISTS \"order lines\""),
         QStringLiteral("CREATE TABLE \"order lines\" (\"line no\" integer, qty integer[])"),
         QStringLiteral("INSERT INTO \"order lines\" VALUES (1, '{5,6}'), (2, '{7,8}')")});
}

// Checked first because initTestCase skips when the server is missing, and adminExec would then
// fail on opening.
void TestPostgres::cleanupTestCase() {
    if (m_pg.available())
        adminExec({QStringLiteral("DROP TABLE IF EXISTS pgtypes, pgnulls, pgempty, \"order lines\"")});
}

// One row per route and field, 3 × 16 = 48 rows, named like "dsn_i8". The expected kind is stored
// as an int and turned back into a FieldKind in kindsAndValues.
void TestPostgres::kindsAndValues_data() {
    QTest::addColumn<QString>("which"); // native, dsn, driver
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const QStringList drivers{QStringLiteral("native"), QStringLiteral("dsn"), QStringLiteral("driver")};
    struct Row {
        const char* field;
        FieldKind nativeKind;
        FieldKind odbcKind;
        const char* text;
    };
    // Only t and vc differ between routes: natively memo and string, through ODBC the wide kinds.
    // The expected texts are as the layer writes them: "True" for the boolean, "ab  " for char(4)
    // padded with blanks. tz and by have no text because they are checked another way.
    const Row rows[] = {
        {"i2", FieldKind::ftSmallint, FieldKind::ftSmallint, "-32768"},
        {"i4", FieldKind::ftInteger, FieldKind::ftInteger, "2147483647"},
        {"i8", FieldKind::ftLargeint, FieldKind::ftLargeint, "9007199254740993"},
        {"num", FieldKind::ftBCD, FieldKind::ftBCD, "12345678901234567890.0123456789"},
        {"r", FieldKind::ftFloat, FieldKind::ftFloat, "1.5"},
        {"d", FieldKind::ftFloat, FieldKind::ftFloat, "2.25"},
        {"b", FieldKind::ftBoolean, FieldKind::ftBoolean, "True"},
        {"t", FieldKind::ftMemo, FieldKind::ftWideMemo, "Grüße"},
        {"vc", FieldKind::ftString, FieldKind::ftWideString, "vc"},
        {"c", FieldKind::ftFixedChar, FieldKind::ftFixedChar, "ab  "},
        {"dt", FieldKind::ftDate, FieldKind::ftDate, "2024-02-29"},
        {"tm", FieldKind::ftTime, FieldKind::ftTime, "23:59:58"},
        {"ts", FieldKind::ftDateTime, FieldKind::ftDateTime, "2024-01-31 12:34:56.789"},
        {"tz", FieldKind::ftDateTime, FieldKind::ftDateTime, ""},
        {"u", FieldKind::ftGuid, FieldKind::ftGuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {"by", FieldKind::ftBlob, FieldKind::ftBlob, ""},
    };
    // Routes are the outer loop, so every field of one route is listed before the next route.
    for (const QString& which : drivers)
        for (const Row& r : rows)
            QTest::addRow("%s_%s", qPrintable(which), r.field)
                << which << QString::fromLatin1(r.field)
                << int(which == QLatin1StringView("native") ? r.nativeKind : r.odbcKind)
                << QString::fromUtf8(r.text);
}

void TestPostgres::kindsAndValues() {
    QFETCH(QString, which);
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Native rows run without ODBC; dsn and driver rows are skipped when the private unixODBC
    // configuration is missing.
    RIRIVAR_REQUIRE(which == QLatin1StringView("native") || odbcAvailable(), odbcSkipMessage());
    AdoConnection con;
    con.setConnectionString(which == QLatin1StringView("native") ? native(m_pg.password)
                            : which == QLatin1StringView("dsn")  ? dsn(m_pg.password)
                                                                 : driverString(m_pg.password));
    OpenConnection(con);
    ResultTable table;
    fetch(con, QStringLiteral("select * from pgtypes"), table);
    QCOMPARE(table.storageRowCount(), 1);
    const int f = table.findField(field);
    QVERIFY(f >= 0);
    QCOMPARE(fieldKindName(table.fieldKind(f)), fieldKindName(FieldKind(kind)));
    // '\x00ff10' is stored as the three bytes 00, ff and 10; the expected QByteArray is given its
    // length because the literal starts with a zero byte.
    if (field == QLatin1StringView("by"))
        QCOMPARE(table.textView(0, f).toByteArray(), QByteArray("\x00\xff\x10", 3));
    else if (field == QLatin1StringView("tz"))
        QVERIFY(table.asDateTime(0, f).isValid()); // shown in the session's time zone
    else
        QCOMPARE(table.asString(0, f).toLower(), text.toLower()); // psqlODBC writes uuids in capitals
}

void TestPostgres::nullsLongTextsAndBlobs_data() {
    QTest::addColumn<bool>("odbc");
    QTest::newRow("native") << false;
    QTest::newRow("odbc") << true;
}

void TestPostgres::nullsLongTextsAndBlobs() {
    QFETCH(bool, odbc);
    RIRIVAR_REQUIRE(!odbc || odbcAvailable(), odbcSkipMessage());
    AdoConnection con;
    con.setConnectionString(odbc ? dsn(m_pg.password) : native(m_pg.password));
    OpenConnection(con);
    ResultTable table;
    // "nulls first" puts the all-null row at index 0 and the long row at index 1, whatever order
    // the rows were stored in.
    fetch(con, QStringLiteral("select * from pgnulls order by t nulls first"), table);
    QCOMPARE(table.storageRowCount(), 2);
    for (int f = 0; f < table.fieldCount(); ++f)
        QVERIFY2(table.isNull(0, f), qPrintable(table.fieldName(f)));
    const int t = table.findField(QStringLiteral("t"));
    const int by = table.findField(QStringLiteral("by"));
    // repeat('long€', 40000) gives 200000 characters, one of every five outside ASCII, so a text
    // cut short or wrongly decoded fails here.
    QCOMPARE(table.asString(1, t), QStringLiteral("long€").repeated(40000));
    // decode(repeat('00ff', 50000), 'hex') gives 50000 × 2 = 100000 bytes, half of them zero
    // bytes.
    QCOMPARE(table.textView(1, by).size(), 100000);
    // The long row set only t and by, so its other columns, i4 among them, are null.
    QVERIFY(table.isNull(1, table.findField(QStringLiteral("i4"))));
}

void TestPostgres::wrongPassword_data() {
    QTest::addColumn<bool>("odbc");
    QTest::newRow("native") << false;
    QTest::newRow("odbc") << true;
}

// The error must name the user and never echo the password, first with the prompt switched off,
// then after a second attempt whose password comes from the prompt handler.
void TestPostgres::wrongPassword() {
    QFETCH(bool, odbc);
    RIRIVAR_REQUIRE(!odbc || odbcAvailable(), odbcSkipMessage());
    const QString wrong = QStringLiteral("Wrong-Secret-42");
    AdoConnection con;
    con.setConnectionString(odbc ? dsn(wrong) : native(wrong));
    con.setLoginPrompt(false);
    const QString error = errorOf([&] { con.open(); });
    QVERIFY2(error.contains(QStringLiteral("password authentication failed for user \"%1\"").arg(m_pg.user)),
             qPrintable(error));
    QVERIFY(!error.contains(wrong));
    QVERIFY(!con.isConnected());

    // the second attempt with a password typed into the login dialog: neither password shows
    const QString typed = QStringLiteral("Typed-Wrong-77");
    con.setLoginPromptHandler([&](const LoginRequest& r) {
        // An optional holding an answer means the user pressed OK; an empty optional, as in
        // loginPromptCancel, means Cancel.
        return std::optional<LoginAnswer>({r.userName, typed});
    });
    const QString second = errorOf([&] { OpenConnection(con); });
    QVERIFY2(second.contains(QStringLiteral("password authentication failed")), qPrintable(second));
    QVERIFY(!second.contains(wrong));
    QVERIFY(!second.contains(typed));
}

// The string's password is wrong and the handler answers with the right one: it is asked once,
// with the "Database Login" caption and the user taken from the string, and the typed password is
// not written back into the connection string.
void TestPostgres::loginPromptSecondAttempt() {
    AdoConnection con;
    con.setConnectionString(native(QStringLiteral("not-the-password")));
    QList<LoginRequest> asked;
    con.setLoginPromptHandler([&](const LoginRequest& r) -> std::optional<LoginAnswer> {
        asked << r;
        return LoginAnswer{r.userName, m_pg.password};
    });
    OpenConnection(con);
    QVERIFY(con.isConnected());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Database Login"));
    QCOMPARE(asked[0].userName, m_pg.user);
    QCOMPARE(con.connectionString(),
             native(QStringLiteral("not-the-password"))); // the string stays as it was
}

// Cancel ends the attempt with a fixed message and does not ask again.
void TestPostgres::loginPromptCancel() {
    AdoConnection con;
    con.setConnectionString(native(QStringLiteral("not-the-password")));
    int asked = 0;
    con.setLoginPromptHandler([&](const LoginRequest&) {
        ++asked;
        return std::optional<LoginAnswer>();
    });
    QCOMPARE(errorOf([&] { OpenConnection(con); }), QStringLiteral("Login cancelled by the user"));
    QCOMPARE(asked, 1);
    QVERIFY(!con.isConnected());
}

void TestPostgres::passwordWithSeparators() {
    // A password with ";", braces and blanks, quoted in the connection string, reaches both drivers intact.
    RIRIVAR_REQUIRE(odbcAvailable(), odbcSkipMessage());
    // The same text as the SQL literal on the next line; the password has no single quote, so it
    // can stand inside '...' as it is.
    const QString special = QStringLiteral("p;w}d {x} y");
    adminExec({QStringLiteral("ALTER ROLE \"%1\" PASSWORD 'p;w}d {x} y'").arg(m_pg.user)});
    // Errors are collected and compared only after the password is restored: a failing QCOMPARE
    // inside the loop would leave the function and leave the role with the special password.
    QStringList errors;
    for (const QString& text :
         {native(QStringLiteral("\"p;w}d {x} y\"")), dsn(QStringLiteral("\"p;w}d {x} y\""))}) {
        AdoConnection con;
        con.setConnectionString(text);
        errors << errorOf([&] { OpenConnection(con); });
    }
    // The role's password is now the special one, so adminExec has to log in with it to set the
    // usual password back.
    adminExec({QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'").arg(m_pg.user, m_pg.password)}, special);
    // errorOf gives "<no error>" when the call throws nothing, so this means both routes logged
    // in.
    for (const QString& e : std::as_const(errors))
        QCOMPARE(e, QStringLiteral("<no error>"));
}

void TestPostgres::badSqlAndEmptyResult() {
    AdoConnection con;
    con.setConnectionString(native(m_pg.password));
    OpenConnection(con);
    AdoQuery query;
    query.setConnection(&con);
    query.setSql({QStringLiteral("select * from no_such_table")});
    QVERIFY(
        errorOf([&] { query.open(); }).contains(QStringLiteral("relation \"no_such_table\" does not exist")));
    // A query whose open failed is left inactive.
    QVERIFY(!query.isActive());
    ResultTable table;
    // An empty result still brings its one column and that column's kind.
    fetch(con, QStringLiteral("select id from pgempty"), table);
    QCOMPARE(table.storageRowCount(), 0);
    QCOMPARE(table.fieldCount(), 1);
    QCOMPARE(table.fieldKind(0), FieldKind::ftInteger);
}

// Port 1 on the local machine has nothing listening, so the connection is refused at once. The
// prompt is switched off so that the first failure is the one reported, and the password must not
// appear in it.
void TestPostgres::unreachableServers() {
    // nothing listening: refused at once
    AdoConnection refused;
    refused.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;"
                       "Password=Secret-Word-9"));
    refused.setLoginPrompt(false);
    const QString error = errorOf([&] { refused.open(); });
    QVERIFY2(error.contains(QStringLiteral("Connection refused")), qPrintable(error));
    QVERIFY(!error.contains(QStringLiteral("Secret-Word-9")));

    // a peer that accepts and never answers: the login timeout ends the attempt
    SilentPeer silent;
    QVERIFY(silent.port() > 0);
    AdoConnection hanging;
    hanging.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=x;User ID=u;"
                       "Password=p;Connect Timeout=2")
            .arg(silent.port()));
    hanging.setLoginPrompt(false);
    // With Connect Timeout=2 the attempt ends after about two seconds instead of waiting on the
    // silent peer.
    QVERIFY(errorOf([&] { hanging.open(); }).contains(QStringLiteral("timeout expired")));
}

// The list holds the user's tables but neither catalog tables such as pg_class nor
// schema-qualified names such as information_schema.tables.
void TestPostgres::tableNames() {
    AdoConnection con;
    con.setConnectionString(native(m_pg.password));
    OpenConnection(con);
    const QStringList names = con.tableNames();
    QVERIFY(names.contains(QStringLiteral("pgtypes")));
    QVERIFY(names.contains(QStringLiteral("pgempty")));
    QVERIFY(!names.contains(QStringLiteral("pg_class")));
    QVERIFY(!names.contains(QStringLiteral("information_schema.tables")));
}

void TestPostgres::bracketedNames() {
    // the SQL the query builder and its "Show data" send: names in brackets
    AdoConnection con;
    con.setConnectionString(native(m_pg.password));
    OpenConnection(con);
    ResultTable count;
    fetch(con, QStringLiteral("select count(*) from [order lines]"), count);
    QCOMPARE(count.asInteger(0, 0), 2);
    ResultTable rows;
    // The bracketed names must reach the server as quoted identifiers, while qty[2] stays an array
    // subscript: the second row, line no 2, has qty {7,8}, and PostgreSQL counts array elements
    // from 1, so qty[2] is 8.
    fetch(con, QStringLiteral("select [order lines].[line no], qty[2] from [order lines] order by [line no]"),
          rows);
    QCOMPARE(rows.fieldName(0), QStringLiteral("line no"));
    QCOMPARE(rows.asString(1, 0), QStringLiteral("2"));
    QCOMPARE(rows.asString(1, 1), QStringLiteral("8"));
}

void TestPostgres::sessionStaysReadOnly_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("native") << "native";
    QTest::newRow("dsn") << "dsn";
    QTest::newRow("driver") << "driver";
}

void TestPostgres::sessionStaysReadOnly() {
    // The session refuses writes by itself (also for the program's own statements, which skip the statement
    // check), and a statement that turns the session's default off does not make the next one writable.
    QFETCH(QString, which);
    RIRIVAR_REQUIRE(which == u"native" || odbcAvailable(), odbcSkipMessage());
    // The sequence is made fresh for every data row, so the final check always expects an
    // untouched sequence.
    adminExec({QStringLiteral("DROP SEQUENCE IF EXISTS pgseq"), QStringLiteral("CREATE SEQUENCE pgseq")});
    AdoConnection con;
    con.setConnectionString(which == u"native" ? native(m_pg.password)
                            : which == u"dsn"  ? dsn(m_pg.password)
                                               : driverString(m_pg.password));
    OpenConnection(con);
    // Each statement gets a new query marked as the program's own and is read to the end with
    // copyTo, so a failure while rows are read also reaches the error text.
    auto run = [&](const QString& sql) {
        return errorOf([&] {
            AdoQuery query;
            query.setConnection(&con);
            query.setProgramStatement(true);
            query.setSql({sql});
            query.open();
            ResultTable table;
            query.copyTo(table);
        });
    };
    QVERIFY2(run(QStringLiteral("select nextval('pgseq')")).contains(QStringLiteral("read-only transaction")),
             qPrintable(run(QStringLiteral("select nextval('pgseq')"))));
    QCOMPARE(run(QStringLiteral("select set_config('default_transaction_read_only', 'off', false)")),
             QStringLiteral("<no error>"));
    // Even after set_config turned the default off in the step before, the next statement is still
    // refused.
    const QString second = run(QStringLiteral("select setval('pgseq', 999)"));
    QVERIFY2(second.contains(QStringLiteral("read-only transaction")), qPrintable(second));
    con.close();
    ResultTable table;
    // A separate native connection confirms that nothing changed: last_value 1 with is_called
    // False is how a sequence looks before its first nextval.
    AdoConnection reader;
    reader.setConnectionString(native(m_pg.password));
    OpenConnection(reader);
    fetch(reader, QStringLiteral("select last_value, is_called from pgseq"), table);
    QCOMPARE(table.asString(0, 0), QStringLiteral("1"));
    QCOMPARE(table.asString(0, 1), QStringLiteral("False"));
}

void TestPostgres::oneStatementPerText() {
    // Natively the server itself takes one statement per text, even one the statement check never saw.
    adminExec({QStringLiteral("DROP TABLE IF EXISTS pgkeep"),
               QStringLiteral("CREATE TABLE pgkeep (id integer)"),
               QStringLiteral("INSERT INTO pgkeep VALUES (1)")});
    AdoConnection con;
    con.setConnectionString(native(m_pg.password));
    OpenConnection(con);
    AdoQuery query;
    query.setConnection(&con);
    query.setProgramStatement(true);
    // If the server ran the whole text, the commit and begin read write would step out of the
    // read-only transaction and the delete would empty pgkeep.
    query.setSql({QStringLiteral("select 1; commit; begin read write; delete from pgkeep; commit")});
    const QString error = errorOf([&] { query.open(); });
    QVERIFY2(error.contains(QStringLiteral("cannot insert multiple commands into a prepared statement")),
             qPrintable(error));
    ResultTable table;
    fetch(con, QStringLiteral("select count(*) from pgkeep"), table);
    // pgkeep still holds its one row, so the delete never ran.
    QCOMPARE(table.asInteger(0, 0), 1);
    adminExec({QStringLiteral("DROP TABLE pgkeep")});
}

void TestPostgres::noticesGoToTheHandlerOnly() {
    adminExec(
        {QStringLiteral("CREATE OR REPLACE FUNCTION pgnotice(i integer) RETURNS integer LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE WARNING 'careful %', i; RAISE NOTICE 'row %', i; RETURN i; END $$")});
    QTemporaryFile captured;
    QVERIFY(captured.open());
    // Flushing before redirecting and again before restoring keeps output already buffered on
    // standard error out of the captured file, and keeps output written during the block inside
    // it.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(captured.handle(), 2);
    QStringList notices;
    ResultTable table;
    {
        // The connection lives inside the block, so it is closed while standard error still points
        // at the file, and anything written on closing is captured too.
        AdoConnection con;
        con.setConnectionString(native(m_pg.password));
        con.setNoticeHandler([&](const QString& text) { notices << text; });
        OpenConnection(con);
        fetch(con, QStringLiteral("select pgnotice(i) from generate_series(1, 2) i"), table);
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QCOMPARE(table.storageRowCount(), 2);
    // Each row gives its warning and then its notice, in row order; the server's text keeps the
    // two blanks after the level.
    QCOMPARE(notices,
             (QStringList{"WARNING:  careful 1", "NOTICE:  row 1", "WARNING:  careful 2", "NOTICE:  row 2"}));
    captured.seek(0);
    QCOMPARE(captured.readAll(), QByteArray()); // nothing reached standard error
}

void TestPostgres::timestampWithTimeZoneAsTheSessionShowsIt() {
    // The session shows times in Asia/Kolkata (+05:30), the machine is in New York: every route gives the
    // session's date and time, as the server writes them.
    adminExec({QStringLiteral("ALTER ROLE \"%1\" SET timezone = 'Asia/Kolkata'").arg(m_pg.user)});
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // tzset makes the C library read the TZ just set; without it the process could keep its
    // earlier zone.
    tzset();
    QStringList shown;
    for (const QString& text : {native(m_pg.password), dsn(m_pg.password), driverString(m_pg.password)}) {
        // The ODBC routes are left out when ODBC is missing; the native route always runs.
        if (text != native(m_pg.password) && !odbcAvailable())
            continue;
        AdoConnection con;
        con.setConnectionString(text);
        OpenConnection(con);
        ResultTable table;
        fetch(con, QStringLiteral("select tz, tz::text as server from pgtypes"), table);
        shown << table.asString(0, 0) + QStringLiteral(" | ") + table.asString(0, 1);
    }
    // TZ is restored, unset if it was never set, before the comparisons, so a failed comparison
    // does not leave the process in New York time.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    adminExec({QStringLiteral("ALTER ROLE \"%1\" RESET timezone").arg(m_pg.user)});
    for (const QString& s : std::as_const(shown))
        QCOMPARE(s, QStringLiteral("2024-01-31 16:04:56 | 2024-01-31 16:04:56+05:30"));
}

void TestPostgres::queriesShareTheirConnection() {
    // A query opened and not read to its end keeps its rows while the connection runs other statements
    // (a second query, the table list): the rest of its rows are read ahead.
    AdoConnection con;
    con.setConnectionString(native(m_pg.password));
    OpenConnection(con);
    AdoQuery first;
    first.setConnection(&con);
    // 5000 rows, so the rest of the result is still unread when the connection is used for other
    // statements.
    first.setSql({QStringLiteral("select i from generate_series(1, 5000) i")});
    first.open();
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toLongLong(), 1);
    QVERIFY(con.tableNames().contains(QStringLiteral("pgtypes")));
    ResultTable other;
    fetch(con, QStringLiteral("select count(*) from pgtypes"), other);
    QCOMPARE(other.asInteger(0, 0), 1);
    QVERIFY(first.next());
    // Reading goes on at row 2, so the table list and the second fetch did not lose or reorder the
    // first query's rows.
    QCOMPARE(first.value(0).toLongLong(), 2);
    ResultTable all;
    // copyTo starts again from the first row, not from the current one: all 5000 rows arrive, and
    // the last one holds 5000.
    first.copyTo(all); // read again from its start
    QCOMPARE(all.storageRowCount(), 5000);
    QCOMPARE(all.asInteger(4999, 0), 5000);
}

QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_platform_postgres.moc"
