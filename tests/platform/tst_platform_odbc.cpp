// ODBC through the layer: the data source list, SQLite files named through sqliteodbc (a data source and a
// driver string: read the native read-only way, 64-bit integers, no file created whatever the string asks),
// the copy's rows-read counter through psqlODBC, FreeTDS for SQL Server (nothing listening, a silent peer),
// and the database listing's failure path. Needs the private unixODBC configuration of scripts/run-tests.sh
// (and its PostgreSQL server for the counter).
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "OdbcDataSources.h"
#include "PlatformTestSupport.h"
#include "SqlServerList.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace platformtest;

class TestOdbc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dataSourceNamesSortedIgnoringCase();
    void sqliteDataSource_data();
    void sqliteDataSource();
    void sqliteDriverStringDoesNotCreateFiles();
    void copyCountsRowsReadAsItGoes();
    void sqlServerUnreachable_data();
    void sqlServerUnreachable();
    void sqlServerSilentPeerTimesOut();
    void databaseListFailureCarriesDriverText();

private:
    QTemporaryDir m_dir;
    QString m_sqliteFile;
};

void TestOdbc::initTestCase() {
    RIRIVAR_REQUIRE(odbcAvailable(), odbcSkipMessage());
    m_sqliteFile = qEnvironmentVariable("RIRIVAR_ODBC_SQLITE_FILE");
    QVERIFY(!m_sqliteFile.isEmpty());
    QFile::remove(m_sqliteFile);
    const QString name = QStringLiteral("sqlite-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_sqliteFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE t (id INTEGER, big INTEGER, r REAL, s TEXT, n NUMERIC(10,2))")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1, 9007199254740993, 1.25, 'Grüße', 12.5)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestOdbc::dataSourceNamesSortedIgnoringCase() {
    const QStringList names = odbcDataSourceNames();
    QVERIFY2(names.contains(QStringLiteral("ririvar_sqlite")), qPrintable(names.join(u',')));
    QCOMPARE(odbcDataSourceDriver(QStringLiteral("ririvar_sqlite")), QStringLiteral("SQLite3"));
    QCOMPARE(odbcDataSourceAttribute(QStringLiteral("ririvar_sqlite"), QStringLiteral("Database")),
             m_sqliteFile);

    // user data sources of its own (unixODBC reads the system file's place once per process, the user file's
    // at every call): mixed letter case, one name also among the system ones
    QTemporaryDir dir;
    QFile user(dir.filePath(QStringLiteral("user.ini")));
    QVERIFY(user.open(QIODevice::WriteOnly));
    user.write("[zeta]\nDriver=SQLite3\n[Alpha]\nDriver=SQLite3\n[beta]\nDriver=SQLite3\n"
               "[RIRIVAR_SQLITE]\nDriver=SQLite3\n");
    user.close();
    const QByteArray savedUser = qgetenv("ODBCINI");
    qputenv("ODBCINI", user.fileName().toLocal8Bit());
    const QStringList own = odbcDataSourceNames();
    qputenv("ODBCINI", savedUser);
    QVERIFY(own.contains(QStringLiteral("Alpha")) && own.contains(QStringLiteral("beta")) &&
            own.contains(QStringLiteral("zeta")));
    QCOMPARE(own.filter(QStringLiteral("ririvar_sqlite"), Qt::CaseInsensitive).size(), 1);
    for (int i = 1; i < own.size(); ++i)
        QVERIFY2(own[i - 1].compare(own[i], Qt::CaseInsensitive) < 0, qPrintable(own.join(u',')));
}

void TestOdbc::sqliteDataSource_data() {
    QTest::addColumn<QString>("connection");
    QTest::newRow("data_source")
        << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_sqlite";
    QTest::newRow("driver_string") << "Driver={SQLite3};Database=%1";
}

void TestOdbc::sqliteDataSource() {
    QFETCH(QString, connection);
    AdoConnection con;
    con.setConnectionString(connection.contains(QStringLiteral("%1")) ? connection.arg(m_sqliteFile)
                                                                      : connection);
    OpenConnection(con);
    QCOMPARE(con.backend(), Backend::Sqlite); // the file is read the native read-only way
    ResultTable table;
    fetch(con, QStringLiteral("select * from t order by id"), table);
    QCOMPARE(table.storageRowCount(), 2);
    QCOMPARE(table.fieldKind(1), FieldKind::ftLargeint);
    QCOMPARE(table.asString(0, 1), QStringLiteral("9007199254740993")); // not cut to 32 bits
    QCOMPARE(table.fieldKind(2), FieldKind::ftFloat);
    QCOMPARE(table.asFloat(0, 2), 1.25);
    QCOMPARE(table.asString(0, 3), QStringLiteral("Grüße"));
    for (int f = 1; f < table.fieldCount(); ++f)
        QVERIFY2(table.isNull(1, f), qPrintable(table.fieldName(f)));
    QCOMPARE(con.tableNames(), QStringList{QStringLiteral("t")});
}

void TestOdbc::sqliteDriverStringDoesNotCreateFiles() {
    // sqliteodbc would create the file when the string says NoCreat=0; the native route never creates one
    const QString missing = m_dir.filePath(QStringLiteral("absent.db"));
    AdoConnection con;
    con.setConnectionString(QStringLiteral("Driver={SQLite3};Database=%1;NoCreat=0").arg(missing));
    const QString error = errorOf([&] { OpenConnection(con); });
    QVERIFY2(error.contains(QStringLiteral("does not exist")), qPrintable(error));
    QVERIFY(!QFile::exists(missing));
}

void TestOdbc::copyCountsRowsReadAsItGoes() {
    // psqlODBC fetching through a server cursor (UseDeclareFetch) 100 rows at a time; the server pauses
    // 0.3 s while it makes the rows after 100, 4196 and 8292, so a thread watching the counter sees the
    // value of each step while the copy waits there
    const PgServer pg = PgServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), pgSkipMessage());
    const qint64 rowCount = 3 * AdoQuery::copyProgressStep - 100;
    AdoConnection con;
    con.setConnectionString(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;"
                                           "PWD=%5;UseDeclareFetch=1;Fetch=100")
                                .arg(pg.host, pg.port, pg.database, pg.user, pg.password));
    OpenConnection(con);
    QCOMPARE(con.backend(), Backend::Odbc);
    AdoQuery query;
    query.setConnection(&con);
    query.setSql({QStringLiteral("select x, length(case when x % %1 = 100 then pg_sleep(0.3)::text else '' "
                                 "end) as pause from generate_series(1, %2) x")
                      .arg(AdoQuery::copyProgressStep)
                      .arg(rowCount)});
    query.open();
    std::atomic<qint64> rowsRead{-1};
    std::atomic<bool> copying{true};
    QList<qint64> seen;
    std::thread watcher([&] {
        for (;;) {
            const bool last = !copying.load(); // one more look after the copy has ended
            const qint64 now = rowsRead.load();
            if (now >= 0 && (seen.isEmpty() || seen.last() != now))
                seen << now;
            if (last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ResultTable table;
    query.copyTo(table, &rowsRead);
    copying = false;
    watcher.join();
    QCOMPARE(rowsRead.load(), rowCount);
    QCOMPARE(query.copiedRows(), rowCount);
    QCOMPARE(table.storageRowCount(), rowCount);
    QCOMPARE(table.asString(rowCount - 1, 0), QString::number(rowCount));
    // each step's count while the copy ran, then the final count
    const QList<qint64> expected{0, AdoQuery::copyProgressStep, 2 * AdoQuery::copyProgressStep, rowCount};
    QCOMPARE(seen, expected);
}

void TestOdbc::sqlServerUnreachable_data() {
    QTest::addColumn<QString>("connection");
    QTest::newRow("sql_server_login") << "Provider=SQLOLEDB.1;Password=Hidden-Pass-7;Persist Security "
                                         "Info=True;User ID=sa;Initial Catalog=master;"
                                         "Data Source=127.0.0.1,1";
    QTest::newRow("windows_login")
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=master;"
           "Data Source=127.0.0.1,1";
}

void TestOdbc::sqlServerUnreachable() {
    QFETCH(QString, connection);
    AdoConnection con;
    con.setConnectionString(connection);
    const QString error = errorOf([&] { OpenConnection(con); });
    QVERIFY2(error.contains(QStringLiteral("Adaptive Server is unavailable or does not exist")) ||
                 error.contains(QStringLiteral("Unable to connect")),
             qPrintable(error));
    QVERIFY(!error.contains(QStringLiteral("Hidden-Pass-7")));
    QVERIFY(!con.isConnected());
}

void TestOdbc::sqlServerSilentPeerTimesOut() {
    SilentPeer silent;
    QVERIFY(silent.port() > 0);
    AdoConnection con;
    con.setConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=x;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=master;Data Source=127.0.0.1,%1;Connect Timeout=2")
            .arg(silent.port()));
    con.setLoginPrompt(false);
    const QString error = errorOf([&] { con.open(); });
    QVERIFY2(error.contains(QStringLiteral("Timeout expired"), Qt::CaseInsensitive) ||
                 error.contains(QStringLiteral("Unable to connect")),
             qPrintable(error));
}

void TestOdbc::databaseListFailureCarriesDriverText() {
    // sp_databases exists only on SQL Server; elsewhere the driver's own complaint comes back.
    AdoConnection con;
    con.setConnectionString(QStringLiteral("Provider=MSDASQL.1;Data Source=ririvar_sqlite"));
    OpenConnection(con);
    const QString error = errorOf([&] { (void)sqlServerDatabases(con); });
    QVERIFY2(error.contains(QStringLiteral("syntax error")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_platform_odbc.moc"
