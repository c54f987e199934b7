// A server that accepts connections and never answers holds no route longer than the login timeout plus a
// second, whatever the connection string says: PostgreSQL natively and through psqlODBC (driver string and
// data source), SQL Server through FreeTDS with its automatic protocol version and without any timeout in the
// string, and MySQL.
#include "AdoConnection.h"
#include "PlatformTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace platformtest;

class TestSilentServers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void endInTime_data();
    void endInTime();

private:
    SilentPeer m_peer;
    QTemporaryDir m_dir;
};

void TestSilentServers::initTestCase() {
    QVERIFY(m_peer.port() > 0);
    QVERIFY(m_dir.isValid());
}

void TestSilentServers::endInTime_data() {
    QTest::addColumn<QString>("connection"); // %1: the silent port
    QTest::addColumn<int>("defaultTimeout"); // the connection's timeout when the string names none
    QTest::addColumn<bool>("odbc");
    QTest::newRow("postgresql_native") << "Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=d;User ID=u;"
                                          "Password=Zq8-pass;Connect Timeout=2"
                                       << 15 << false;
    QTest::newRow("postgresql_native_default_timeout")
        << "Provider=PostgreSQL;Server=localhost;Port=%1;Database=d;User ID=u;Password=Zq8-pass" << 2
        << false;
    QTest::newRow("mysql")
        << "Provider=MySQL;Server=127.0.0.1;Port=%1;Database=d;User ID=u;Password=Zq8-pass;"
           "Connect Timeout=2"
        << 15 << false;
    QTest::newRow("psqlodbc_driver_string")
        << "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=d;UID=u;PWD=Zq8-pass" << 2 << true;
    QTest::newRow("psqlodbc_data_source")
        << "Provider=MSDASQL.1;Data Source=silent_pg;User ID=u;Password=Zq8-pass" << 2 << true;
    QTest::newRow("sqloledb_automatic_tds_version")
        << "Provider=SQLOLEDB.1;Password=Zq8-pass;Persist Security Info=True;User ID=sa;Initial "
           "Catalog=master;"
           "Data Source=127.0.0.1,%1;Connect Timeout=2;TDS_Version=auto"
        << 15 << true;
    QTest::newRow("freetds_driver_string_without_timeout")
        << "Driver={FreeTDS};Server=127.0.0.1;Port=%1;Database=master;UID=sa;PWD=Zq8-pass" << 2 << true;
}

void TestSilentServers::endInTime() {
    QFETCH(QString, connection);
    QFETCH(int, defaultTimeout);
    QFETCH(bool, odbc);
    RIRIVAR_REQUIRE(!odbc || odbcAvailable(), odbcSkipMessage());
    // a user data source on the silent port, beside the test run's system ones
    const QString ini = m_dir.filePath(QStringLiteral("odbc-user.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("[silent_pg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=d\n")
            .arg(m_peer.port())
            .toUtf8());
    file.close();
    const QByteArray savedIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toLocal8Bit());

    AdoConnection con;
    con.setConnectionString(connection.arg(m_peer.port()));
    con.setLoginTimeout(defaultTimeout);
    con.setLoginPrompt(false);
    QElapsedTimer clock;
    clock.start();
    const QString error = errorOf([&] { con.open(); });
    const qint64 elapsed = clock.elapsed();
    qputenv("ODBCINI", savedIni);
    const int timeout = connection.contains(QStringLiteral("Connect Timeout=2")) ? 2 : defaultTimeout;
    QVERIFY2(error.contains(QStringLiteral("timeout expired"), Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!error.contains(QStringLiteral("Zq8-pass")));
    QVERIFY2(elapsed < (timeout + 1) * 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY(!con.isConnected());
}

QTEST_GUILESS_MAIN(TestSilentServers)
#include "tst_platform_silentServers.moc"
