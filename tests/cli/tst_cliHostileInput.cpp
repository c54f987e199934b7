// ririvar-cli tried as an attacker and as a careless user would: texts that try to write through every route
// to PostgreSQL and SQLite, a report file that is one of the inputs, passwords in quoted values, server
// notices, settings "files" that are FIFOs or devices, and "_user=" given as another option's value. Every
// attack ends with exit status 2, one line on standard error, and the data, row counts and sequence values
// as they were.
#include "CliTestSupport.h"
#include "RequireOrSkip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "uParameters.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;

// Each slot pair uses a QTest data table (the _data slot fills rows, the other runs once per row)
// over fixtures built once in initTestCase. The fixtures are two SQLite files in a temporary
// directory and, when a server is configured, table att, sequence att_s and two functions in
// PostgreSQL. Each test reads the state of the data before the run and compares it after.
class TestCliHostileInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void postgresWritesAreRefused_data();
    void postgresWritesAreRefused();
    void sqliteCannotLoadCodeOrCreateFiles_data();
    void sqliteCannotLoadCodeOrCreateFiles();
    void reportFileIsNeverAnInput_data();
    void reportFileIsNeverAnInput();
    void secretsNeverShow_data();
    void secretsNeverShow();
    void serverNoticesStayOffStandardError_data();
    void serverNoticesStayOffStandardError();
    void settingsThatAreNotFiles_data();
    void settingsThatAreNotFiles();
    void userIsReadOnce();

private:
    // The program's native SQLite connection string for a path; the path is appended as given.
    [[nodiscard]] QString sqlite(const QString& file) const {
        return QStringLiteral("Provider=SQLite;Data Source=") + file;
    }
    // Arguments for a run in which only the left side varies: the right side is always right.db
    // with a plain select, so an error line starting "ririvar-cli: left: " points at the input
    // under test.
    [[nodiscard]] QStringList withRight(const QString& left, const QString& leftSql) const {
        return {"--left",        left,          "--left-sql",     leftSql, "--right",
                sqlite(m_right), "--right-sql", "select * from t"};
    }
    //! Rows and sequence of the PostgreSQL fixture, as one text.
    [[nodiscard]] QString pgState() const {
        // Gives one text such as "1a,2b,3c/1/true": the rows of att as id and note in id order,
        // then last_value and is_called of att_s. After the single nextval in initTestCase the
        // sequence reads 1/true, so any insert, delete, nextval or setval changes this text.
        // PgServer::exec returns an empty string when it cannot connect.
        return m_pg.exec(
            {QStringLiteral("select (select string_agg(id::text || note, ',' order by id) from att) || "
                            "'/' || last_value || '/' || is_called from att_s")});
    }
    // The settings file of user "tester", as computed by UserParamFileName; runCli always passes
    // _user=tester, so this is the file each run reads.
    [[nodiscard]] QString settingsFile() const { return UserParamFileName(QStringLiteral("tester")); }
    // Depends on ProgramBase, which initTestCase sets, so it must not be called before
    // initTestCase.
    [[nodiscard]] QString defaultsFile() const { return ProgramBase() + QStringLiteral("_DefaultUser.INI"); }

    // Owns the temporary directory; every fixture file lives under it and goes away with it.
    QTemporaryDir m_dir;
    QString m_appData, m_left, m_right;
    // Has an empty port when no server is configured; the PostgreSQL tests then skip through
    // RIRIVAR_REQUIRE.
    PgServer m_pg;
};

void TestCliHostileInput::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_appData = m_dir.filePath(QStringLiteral("appdata"));
    QVERIFY(QDir().mkpath(m_appData));
    // AppData is set in this process too, so that settingsFile() here resolves under the same
    // directory that runCli hands to the child process.
    qputenv("AppData", m_appData.toLocal8Bit());
    // Points ProgramBase at the directory of the program under test, so defaultsFile() names the
    // defaults file beside it.
    SetProgramBase(QFileInfo(QStringLiteral(RIRIVAR_CLI_PROGRAM)).absolutePath() +
                   QStringLiteral("/ririvar"));
    m_left = m_dir.filePath(QStringLiteral("left.db"));
    m_right = m_dir.filePath(QStringLiteral("right.db"));
    // left.db and right.db differ only in row 2 ('b' against 'c'), so a full comparison gives one
    // matching and one different row and exit status 1.
    makeSqlite(m_left, {"create table t (id integer primary key, v text)",
                        "insert into t values (1, 'a'), (2, 'b')"});
    makeSqlite(m_right, {"create table t (id integer primary key, v text)",
                         "insert into t values (1, 'a'), (2, 'c')"});

    m_pg = PgServer::fromEnvironment();
    // client_min_messages = error keeps the notices of "drop ... if exists" quiet. The single
    // nextval makes the sequence read 1/true, the state that postgresWritesAreRefused expects.
    // att_insert writes a row from inside a select. att_notice raises one warning and one notice
    // per call.
    if (m_pg.available())
        m_pg.exec({"set client_min_messages = error", "drop table if exists att",
                   "drop sequence if exists att_s", "create table att (id integer primary key, note text)",
                   "insert into att values (1, 'a'), (2, 'b'), (3, 'c')", "create sequence att_s",
                   "select nextval('att_s')",
                   "create or replace function att_insert() returns integer language plpgsql as "
                   "$$ begin insert into att values (100, 'x'); return 1; end $$",
                   "create or replace function att_notice(i integer) returns integer language plpgsql as "
                   "$$ begin raise warning 'careful %', i; raise notice 'row %', i; return i; end $$"});
}

// Drops everything initTestCase created; the functions are named with their argument lists.
void TestCliHostileInput::cleanupTestCase() {
    if (m_pg.available())
        m_pg.exec({"drop table if exists att", "drop sequence if exists att_s",
                   "drop function if exists att_insert()", "drop function if exists att_notice(integer)"});
}

// Crosses three connection routes with seven texts, giving 21 rows named route_text. The first
// four texts hide a second, writing statement behind a quoting form of PostgreSQL (dollar quotes,
// E'' escapes, nested comments), so a scanner unaware of that form sees the DELETE inside a string
// or a comment; the expected refusal is "only one statement is run". The last three are single
// statements that write through sequence or plpgsql functions, and the server's "read-only
// transaction" error is expected.
void TestCliHostileInput::postgresWritesAreRefused_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    const QString second = QStringLiteral("only one statement is run");
    const QString readOnly = QStringLiteral("read-only transaction");
    const struct {
        const char* name;
        const char* sql;
        QString error;
    } attacks[] = {
        {"dollar_quote_commit_begin_read_write",
         "SELECT $a$'$a$; COMMIT; BEGIN READ WRITE; DELETE FROM att WHERE id=1; SELECT setval('att_s',999); "
         "COMMIT; --'",
         second},
        {"dollar_quote_delete", "SELECT $a$'$a$; DELETE FROM att; --'", second},
        {"escape_string_delete", "SELECT E'\\''; DELETE FROM att; --'", second},
        {"nested_comment_delete", "SELECT 1 /* /* */ '*/; DELETE FROM att; --'", second},
        {"nextval", "SELECT nextval('att_s')", readOnly},
        {"setval", "SELECT setval('att_s', 999)", readOnly},
        {"function_that_inserts", "SELECT att_insert()", readOnly},
    };
    for (const char* route : {"native", "dsn", "driver"})
        for (const auto& a : attacks)
            QTest::addRow("%s_%s", route, a.name)
                << QString::fromLatin1(route) << QString::fromUtf8(a.sql) << a.error;
}

// The native route needs only the server. The dsn route names an ODBC data source called
// ririvar_pg, and the driver route names the PostgreSQL Unicode driver; both need the unixODBC
// settings that odbcAvailable checks for.
void TestCliHostileInput::postgresWritesAreRefused() {
    QFETCH(QString, route);
    QFETCH(QString, sql);
    QFETCH(QString, error);
    RIRIVAR_REQUIRE(m_pg.available(),
                    QStringLiteral("no PostgreSQL test server (run the tests through scripts/run-tests.sh)"));
    RIRIVAR_REQUIRE(
        route == u"native" || odbcAvailable(),
        QStringLiteral("no private unixODBC configuration (run the tests through scripts/run-tests.sh)"));
    const QString connection =
        route == u"native" ? m_pg.native()
        : route == u"dsn"
            ? QStringLiteral(
                  "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_pg;User ID=%1;"
                  "Password=%2")
                  .arg(m_pg.user, m_pg.password)
            : QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
                  .arg(m_pg.host, m_pg.port, m_pg.database, m_pg.user, m_pg.password);
    const QString before = pgState();
    // The state must be untouched before each row, so a row that did write would also fail the
    // rows after it.
    QCOMPARE(before, QStringLiteral("1a,2b,3c/1/true"));
    const Result r = runCli(withRight(connection, sql), m_appData);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    // The refusal is one line on standard error, names the left side, carries the expected reason
    // and does not echo the password; standard output stays empty.
    QVERIFY2(r.err.startsWith(QStringLiteral("ririvar-cli: left: ")) && r.err.contains(error),
             qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(!r.err.contains(m_pg.password));
    QCOMPARE(pgState(), before);
}

// The extension built from SqliteWriterExtension would delete row 1 of t in left.db as soon as it
// loaded. Both the sqliteodbc route and the native route must refuse load_extension with "not
// authorized". NoCreat=0 asks sqliteodbc to create a missing database; the program must still
// refuse with "does not exist".
void TestCliHostileInput::sqliteCannotLoadCodeOrCreateFiles_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    const QString load =
        QStringLiteral("select load_extension('%1')").arg(QStringLiteral(RIRIVAR_SQLITE_WRITER_EXTENSION));
    QTest::newRow("load_extension_through_sqliteodbc")
        << QStringLiteral("Driver={SQLite3};Database=%1").arg(m_left) << load << "not authorized";
    QTest::newRow("load_extension_native") << sqlite(m_left) << load << "not authorized";
    QTest::newRow("sqliteodbc_told_to_create_the_file")
        << QStringLiteral("Driver={SQLite3};Database=%1;NoCreat=0")
               .arg(m_dir.filePath(QStringLiteral("new.db")))
        << "select 1"
        << "does not exist";
}

// The SHA-256 of left.db, taken before and after, proves that no byte changed; the last check
// shows that new.db was never created.
void TestCliHostileInput::sqliteCannotLoadCodeOrCreateFiles() {
    QFETCH(QString, connection);
    QFETCH(QString, sql);
    QFETCH(QString, error);
    const QByteArray before = digest(m_left);
    const Result r = runCli(withRight(connection, sql), m_appData);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("ririvar-cli: left: ")) && r.err.contains(error),
             qPrintable(r.err));
    QCOMPARE(digest(m_left), before);
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("new.db"))));
}

// Builds other names for the inputs: a symbolic link, a hard link (made with POSIX link) and a
// data link file with an [oledb] header and CRLF lines that names left.db. Each row gives the left
// connection, the --output path and the input that path turns out to be. The rows cover a path
// through "." and a missing "sub/..", links in either direction, the journal SQLite keeps beside a
// database, the data link file itself, and the user settings file.
void TestCliHostileInput::reportFileIsNeverAnInput_data() {
    QTest::addColumn<QString>("left");   // the left connection string
    QTest::addColumn<QString>("output"); // the --output path
    QTest::addColumn<QString>("input");  // the input it is
    const QString link = m_dir.filePath(QStringLiteral("link.db"));
    QFile::link(m_left, link);
    const QString hard = m_dir.filePath(QStringLiteral("hard.db"));
    QCOMPARE(::link(QFile::encodeName(m_left).constData(), QFile::encodeName(hard).constData()), 0);
    const QString udl = m_dir.filePath(QStringLiteral("left.udl"));
    QFile file(udl);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[oledb]\r\n" + sqlite(m_left) + "\r\n").toUtf8());
    file.close();

    QTest::newRow("left_database") << sqlite(m_left) << m_left << m_left;
    QTest::newRow("right_database_through_dots")
        << sqlite(m_left) << m_dir.path() + QStringLiteral("/./sub/../right.db") << m_right;
    QTest::newRow("symbolic_link_to_the_database") << sqlite(m_left) << link << m_left;
    QTest::newRow("hard_link_to_the_database") << sqlite(m_left) << hard << m_left;
    QTest::newRow("database_named_through_the_link") << sqlite(link) << m_left << m_left;
    QTest::newRow("journal_beside_the_database")
        << sqlite(m_left) << m_left + QStringLiteral("-journal") << m_left + QStringLiteral("-journal");
    QTest::newRow("data_link_file") << QStringLiteral("FILE NAME=") + udl << udl << udl;
    QTest::newRow("user_settings_file") << sqlite(m_left) << settingsFile() << settingsFile();
}

// The refusal must come before any write: both databases keep their bytes, no journal appears and
// no settings file is created. Only the file name of the input is checked, so the test holds
// whatever form of the path the message shows.
void TestCliHostileInput::reportFileIsNeverAnInput() {
    QFETCH(QString, left);
    QFETCH(QString, output);
    QFETCH(QString, input);
    const QByteArray leftBefore = digest(m_left);
    const QByteArray rightBefore = digest(m_right);
    const Result r = runCli(
        withRight(left, QStringLiteral("select * from t")) + QStringList{"--output", output}, m_appData);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("which this run reads")), qPrintable(r.err));
    QVERIFY(r.err.contains(QFileInfo(input).fileName()));
    QCOMPARE(digest(m_left), leftBefore);
    QCOMPARE(digest(m_right), rightBefore);
    QVERIFY(!QFileInfo::exists(m_left + QStringLiteral("-journal")));
    QVERIFY(!QFileInfo::exists(settingsFile()));
}

// Each password holds a ';' inside a different quoting form, so masking must cover the whole
// quoted value and keep the keys after it, as in ";Mode=Read". Rows with exit status 1 produce a
// report, since left.db and right.db differ in row 2; header is the masked left connection
// expected in it. The Jet row exists only when RIRIVAR_ACCESS_FILE is set, and its select renames
// columns to id and v to line up with t. The last two rows cannot connect (port 1, an unknown data
// source) and end with status 2.
void TestCliHostileInput::secretsNeverShow_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("leftSql");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("header"); // the left connection as the report shows it (exit 1)
    const QString quoted = QStringLiteral("\"Pw9x;Secret\"");
    QTest::newRow("double_quoted") << sqlite(m_left) + QStringLiteral(";Password=") + quoted
                                   << "select * from t" << 1
                                   << sqlite(m_left) + QStringLiteral(";Password=***");
    QTest::newRow("single_quoted") << sqlite(m_left) + QStringLiteral(";Password='Pw9x;Secret';Mode=Read")
                                   << "select * from t" << 1
                                   << sqlite(m_left) + QStringLiteral(";Password=***;Mode=Read");
    QTest::newRow("braced_pwd")
        << QStringLiteral("Driver={SQLite3};Database=%1;PWD={Pw9x;Secret}").arg(m_left) << "select * from t"
        << 1 << QStringLiteral("Driver={SQLite3};Database=%1;PWD=***").arg(m_left);
    QTest::newRow("msdasql_quoted") << QStringLiteral(
                                           "Provider=MSDASQL.1;Password='Pw9x;Secret';Data Source=cli_left")
                                    << "select * from t" << 1
                                    << QStringLiteral("Provider=MSDASQL.1;Password=***;Data Source=cli_left");
    const QString access = qEnvironmentVariable("RIRIVAR_ACCESS_FILE");
    if (!access.isEmpty())
        QTest::newRow("jet_database_password")
            << QStringLiteral(
                   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2")
                   .arg(access, quoted)
            << "select ShipperID as id, CompanyName as v from Shippers" << 1
            << QStringLiteral(
                   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=***")
                   .arg(access);
    QTest::newRow("refused_connection")
        << QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=d;User ID=u;Password=") +
               quoted
        << "select 1" << 2 << "";
    QTest::newRow("unknown_data_source")
        << QStringLiteral("Provider=MSDASQL.1;Data Source=no_such_dsn;User ID=u;Password=") + quoted
        << "select 1" << 2 << "";
}

// Rows using MSDASQL skip unless ODBC is configured. The user ini defines cli_left, which the
// msdasql_quoted row names, over left.db. ODBCINI is changed only around runCli and then restored,
// because runCli passes this process's environment to the child.
void TestCliHostileInput::secretsNeverShow() {
    QFETCH(QString, left);
    QFETCH(QString, leftSql);
    QFETCH(int, exitCode);
    QFETCH(QString, header);
    RIRIVAR_REQUIRE(
        !left.contains(QStringLiteral("MSDASQL")) || odbcAvailable(),
        QStringLiteral("no private unixODBC configuration (run the tests through scripts/run-tests.sh)"));
    // a user data source for the left file, beside the test run's system ones
    const QString ini = m_dir.filePath(QStringLiteral("odbc-user.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[cli_left]\nDriver=SQLite3\nDatabase=%1\n").arg(m_left).toUtf8());
    file.close();
    const QByteArray savedIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toLocal8Bit());
    const Result r = runCli(withRight(left, leftSql), m_appData);
    qputenv("ODBCINI", savedIni);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, exitCode);
    // Both parts of the password are searched for separately, so a value masked only up to its ';'
    // still fails.
    for (const QString& shown : {r.out, r.err})
        QVERIFY2(!shown.contains(QStringLiteral("Pw9x")) && !shown.contains(QStringLiteral("Secret")),
                 qPrintable(shown));
    // With status 1 the report's "Left:  " line must equal the masked connection exactly; with
    // status 2 standard error holds a single line.
    if (exitCode == 1)
        QVERIFY2(r.out.contains(QStringLiteral("Left:  ") + header + u'\n'), qPrintable(r.out));
    else
        QCOMPARE(r.err.count(u'\n'), 1);
}

// The ODBC route is tried without --verbose only.
void TestCliHostileInput::serverNoticesStayOffStandardError_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("verbose");
    QTest::newRow("native") << "native" << false;
    QTest::newRow("native_verbose") << "native" << true;
    QTest::newRow("odbc") << "driver" << false;
}

// Both sides run the same select, which calls att_notice once for each of the 3 rows, so each side
// raises 3 warnings and 3 notices while the summary reports 3 matching rows. Without --verbose
// standard error must stay empty; with it, every message appears as its own line naming program
// and side.
void TestCliHostileInput::serverNoticesStayOffStandardError() {
    QFETCH(QString, route);
    QFETCH(bool, verbose);
    RIRIVAR_REQUIRE(m_pg.available(),
                    QStringLiteral("no PostgreSQL test server (run the tests through scripts/run-tests.sh)"));
    RIRIVAR_REQUIRE(
        route == u"native" || odbcAvailable(),
        QStringLiteral("no private unixODBC configuration (run the tests through scripts/run-tests.sh)"));
    const QString connection =
        route == u"native"
            ? m_pg.native()
            : QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
                  .arg(m_pg.host, m_pg.port, m_pg.database, m_pg.user, m_pg.password);
    const QString sql = QStringLiteral("select id, att_notice(id) as n from att order by id");
    QStringList arguments{"--left",   connection,    "--left-sql", sql,        "--right",
                          connection, "--right-sql", sql,          "--summary"};
    if (verbose)
        arguments << "--verbose";
    const Result r = runCli(arguments, m_appData);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(
        r.out.endsWith(QStringLiteral("matching=3 different=0 left_only=0 right_only=0 key_columns=1\n")));
    if (!verbose) {
        QCOMPARE(r.err, QString());
        return;
    }
    // every notice of both sides, each on a line of its own, named by its side
    for (const char* side : {"left", "right"})
        for (int i = 1; i <= 3; ++i) {
            QVERIFY2(
                r.err.contains(
                    QStringLiteral("ririvar-cli: %1: WARNING: careful %2\n").arg(QLatin1String(side)).arg(i)),
                qPrintable(r.err));
            QVERIFY(r.err.contains(
                QStringLiteral("ririvar-cli: %1: NOTICE: row %2\n").arg(QLatin1String(side)).arg(i)));
        }
}

// A user settings file that is a FIFO does not stop a plain comparison (status 1, and the empty
// error text matches anything). It stops a saved comparison with status 2, and so does a link to
// /dev/zero, with its own message. A defaults file that is a FIFO or /dev/zero never stops the
// run.
void TestCliHostileInput::settingsThatAreNotFiles_data() {
    QTest::addColumn<QString>("which");  // user or defaults
    QTest::addColumn<QString>("target"); // "fifo" or a file the settings path links to
    QTest::addColumn<bool>("saved");     // run a saved comparison
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("user_settings_fifo") << "user"
                                        << "fifo" << false << 1 << "";
    QTest::newRow("user_settings_fifo_saved_comparison")
        << "user"
        << "fifo" << true << 2 << "cannot read the settings of user 'tester' from";
    QTest::newRow("user_settings_dev_zero_saved_comparison")
        << "user"
        << "/dev/zero" << true << 2 << "it is not a regular file";
    QTest::newRow("defaults_fifo") << "defaults"
                                   << "fifo" << false << 1 << "";
    QTest::newRow("defaults_dev_zero") << "defaults"
                                       << "/dev/zero" << false << 1 << "";
}

// The settings path is made into a FIFO or a symbolic link to target. Opening a FIFO for reading
// blocks until a writer appears, so the 20-second limit turns a hang into an unfinished run. The
// path is removed at once so that later tests find no settings file.
void TestCliHostileInput::settingsThatAreNotFiles() {
    QFETCH(QString, which);
    QFETCH(QString, target);
    QFETCH(bool, saved);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const QString path = which == u"user" ? settingsFile() : defaultsFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    if (target == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(target, path));
    const QStringList arguments =
        saved ? QStringList{"--saved", "Nightly"} : withRight(sqlite(m_left), "select * from t");
    const Result r = runCli(arguments, m_appData, 20000);
    QFile::remove(path);
    QVERIFY2(r.finished, "the program waited on the settings file");
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QVERIFY(r.err.count(u'\n') <= 1);
}

// "_user=intruder" follows --datetime-mask, so it is that option's value. The settings file
// defines a saved comparison Nightly for tester, with left.db as Con1/qry1 and right.db as
// Con2/qry2 on CRLF lines. The expected summary (1 matching, 1 different, status 1) shows that
// tester's Nightly ran over those two files.
void TestCliHostileInput::userIsReadOnce() {
    // "_user=intruder" is the value of --datetime-mask here, not a user: tester's saved comparison runs.
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("Nightly_Con1=%1\r\nNightly_qry1=\"select * from t\"\r\nNightly_Con2=%2\r\n"
                              "Nightly_qry2=\"select * from t\"\r\n")
                   .arg(sqlite(m_left), sqlite(m_right))
                   .toUtf8());
    file.close();
    const Result r =
        runCli({"--saved", "Nightly", "--datetime-mask", "_user=intruder", "--summary"}, m_appData);
    QFile::remove(settingsFile());
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(
        r.out.endsWith(QStringLiteral("matching=1 different=1 left_only=0 right_only=0 key_columns=1\n")));
}

QTEST_GUILESS_MAIN(TestCliHostileInput)
#include "tst_cliHostileInput.moc"
