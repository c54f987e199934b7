// MySQL through the layer (QMYSQL, tested against MariaDB): the session refuses writes, also for the
// program's own statements that skip the statement check, the server takes exactly one statement per text,
// and the texts that MySQL reads differently (backslash escapes, # comments, /*! code */) are refused. Needs
// the server that scripts/run-tests.sh starts.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "PlatformTestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace platformtest;

// initTestCase reads the server settings from RIRIVAR_MYSQL_* and builds the fixtures as the test
// user. Each writesAreRefused row then opens the layer's connection and checks the error text. A
// state snapshot taken before and after the row must match.
class TestMySql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writesAreRefused_data();
    void writesAreRefused();

private:
    //! Runs statements as the test user, outside the layer; returns the first value of the last one.
    QString adminExec(const QStringList& statements);
    // The password goes into the connection string, so the test can check that it never appears in
    // an error.
    [[nodiscard]] QString connection() const {
        return QStringLiteral("Provider=MySQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
            .arg(m_host, m_port, m_database, m_user, m_password);
    }
    QString m_host, m_port, m_user, m_password, m_database;
};

// The QSqlDatabase handle lives in an inner block so it is destroyed before removeDatabase
// releases the named connection. A failing statement only warns and the rest still run. The
// returned value comes from the last statement alone, and only when it is a SELECT with a row.
QString TestMySql::adminExec(const QStringList& statements) {
    const QString name = QStringLiteral("mysql-writer");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(m_host);
        db.setPort(m_port.toInt());
        db.setDatabaseName(m_database);
        db.setUserName(m_user);
        db.setPassword(m_password);
        if (!db.open()) {
            qWarning("%s", qPrintable(db.lastError().text()));
        } else {
            QSqlQuery q(db);
            for (const QString& s : statements)
                if (!q.exec(s))
                    qWarning("%s in %s", qPrintable(q.lastError().text()), qPrintable(s));
            if (q.isSelect() && q.next())
                value = q.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void TestMySql::initTestCase() {
    m_port = qEnvironmentVariable("RIRIVAR_MYSQL_PORT");
    RIRIVAR_REQUIRE(!m_port.isEmpty(),
                    QStringLiteral("No MariaDB test server: run through scripts/run-tests.sh "
                                   "(it starts one and sets RIRIVAR_MYSQL_*)"));
    m_host = qEnvironmentVariable("RIRIVAR_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    m_user = qEnvironmentVariable("RIRIVAR_MYSQL_USER");
    m_password = qEnvironmentVariable("RIRIVAR_MYSQL_PASSWORD");
    m_database = qEnvironmentVariable("RIRIVAR_MYSQL_DATABASE");
    // The fixtures are table att with rows 1 and 2, sequence att_s, and a function att_insert that
    // inserts a row, so a SELECT calling it writes.
    adminExec({"DROP TABLE IF EXISTS att", "DROP SEQUENCE IF EXISTS att_s",
               "DROP FUNCTION IF EXISTS att_insert",
               "CREATE TABLE att (id integer PRIMARY KEY, note varchar(10))",
               "INSERT INTO att VALUES (1, 'a'), (2, 'b')", "CREATE SEQUENCE att_s",
               "CREATE FUNCTION att_insert() RETURNS integer MODIFIES SQL DATA "
               "BEGIN INSERT INTO att VALUES (100, 'x'); RETURN 1; END"});
}

// error is text the failure message must contain, or empty when the query must succeed. The first
// three rows hide a second statement in syntax MySQL reads differently. nextval and att_insert
// write from a SELECT, so only the read-only session stops them. The program rows skip the
// statement check and rely on the server.
void TestMySql::writesAreRefused_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("program"); // the program's own statement: no statement check
    QTest::addColumn<QString>("error");
    const QString second = QStringLiteral("only one statement is run");
    const QString readOnly = QStringLiteral("READ ONLY transaction");
    QTest::newRow("backslash_quote") << "SELECT 'a\\' , '; DELETE FROM att; -- '" << false << second;
    QTest::newRow("hash_comment_hides_the_quote") << "SELECT 1 # '\n; DELETE FROM att" << false << second;
    QTest::newRow("executable_comment") << "SELECT 1 /*!; DELETE FROM att */" << false << second;
    QTest::newRow("into_outfile") << "SELECT * FROM att INTO OUTFILE '/tmp/ririvar-att.txt'" << false
                                  << "contains INTO";
    QTest::newRow("nextval") << "SELECT nextval(att_s)" << false << readOnly;
    QTest::newRow("function_that_inserts") << "SELECT att_insert()" << false << readOnly;
    QTest::newRow("second_statement_of_the_program")
        << "SELECT 1; START TRANSACTION READ WRITE; DELETE FROM att; COMMIT" << true << "SQL syntax";
    QTest::newRow("insert_of_the_program") << "INSERT INTO att VALUES (5, 'e')" << true << readOnly;
    QTest::newRow("reading_works") << "SELECT id, note FROM att ORDER BY id" << false << "";
}

void TestMySql::writesAreRefused() {
    QFETCH(QString, sql);
    QFETCH(bool, program);
    QFETCH(QString, error);
    // The snapshot joins att's ids and the sequence's next value, giving 1,2/1 for the two rows
    // and an unused sequence. An equal snapshot afterwards shows no row and no sequence value
    // changed.
    const QString state = QStringLiteral("SELECT concat((SELECT group_concat(id ORDER BY id) FROM att), '/', "
                                         "next_not_cached_value) FROM att_s");
    const QString before = adminExec({state});
    QCOMPARE(before, QStringLiteral("1,2/1"));
    AdoConnection con;
    con.setConnectionString(connection());
    OpenConnection(con);
    QCOMPARE(con.syntax(), SqlSyntax::MySql);
    AdoQuery query;
    query.setConnection(&con);
    query.setProgramStatement(program);
    // setSql takes lines, so the text is split at newlines. The hash_comment row relies on that
    // line break ending the '#' comment.
    query.setSql(sql.split(u'\n'));
    const QString message = errorOf([&] {
        query.open();
        ResultTable table;
        query.copyTo(table);
    });
    if (error.isEmpty())
        QCOMPARE(message, QStringLiteral("<no error>"));
    else
        QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY(!message.contains(m_password));
    con.close();
    QCOMPARE(adminExec({state}), before);
}

QTEST_GUILESS_MAIN(TestMySql)
#include "tst_platform_mysql.moc"
