// Values reach the comparison as the database stores them, through ririvar-cli on small SQLite tables: a
// column whose values do not all fit its declared kind loads as text instead of being cut to fit (fractions
// and huge numbers in integer columns, malformed date-times), and column names stay as the database gives
// them, so the by-name pairing decides about repeated names.
#include "CliTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace clitest;

class TestCliValuesAsStored : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void compared_data();
    void compared();

private:
    QTemporaryDir m_dir;
    QString m_appData;
};

void TestCliValuesAsStored::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_appData = m_dir.filePath(QStringLiteral("appdata"));
    QVERIFY(QDir().mkpath(m_appData));
}

void TestCliValuesAsStored::compared_data() {
    QTest::addColumn<QStringList>("left");  // statements that make the left file
    QTest::addColumn<QStringList>("right"); // statements that make the right file
    QTest::addColumn<QString>("leftSql");
    QTest::addColumn<QString>("rightSql");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary");

    const QString all = QStringLiteral("select * from t order by id");
    QTest::newRow("reals_in_integer_columns_are_not_cut")
        << QStringList{"create table t (id integer primary key, v integer, w tinyint)",
                       "insert into t values (1, 3.5, 3.5), (2, -0.5, -0.5), (3, 1e300, 1e300), (4, 0.3, "
                       "0.3), "
                       "(5, 1e999, 1e999), (6, 7, 7)"}
        << QStringList{"create table t (id integer primary key, v integer, w tinyint)",
                       "insert into t values (1, 3, 3), (2, 0, 0), (3, -1e300, -1e300), (4, 0, 0), (5, "
                       "1e999, 1e999), "
                       "(6, 7, 7)"}
        << all << all << QStringList{} << 1
        << "matching=2 different=4 left_only=0 right_only=0 key_columns=1";
    // each malformed value alone in its column: nothing else would make the column text
    for (const char* value :
         {"2020-01-02 3:04", "2020-01-02 25:00:00", "2020-01-02 03:04:5", "2020-01-02 03:04:60"})
        QTest::addRow("malformed_time_is_not_midnight_%s", value)
            << QStringList{"create table t (id integer primary key, d datetime)",
                           QStringLiteral("insert into t values (1, '%1')").arg(QLatin1String(value))}
            << QStringList{"create table t (id integer primary key, d datetime)",
                           "insert into t values (1, '2020-01-02 00:00:00')"}
            << all << all << QStringList{"--datetime-mask", "yyyy-MM-dd HH:mm:ss"} << 1
            << "matching=0 different=1 left_only=0 right_only=0 key_columns=1";
    QTest::newRow("well_formed_date_time_text_still_compares_as_date_time")
        << QStringList{"create table t (id integer primary key, d datetime)",
                       "insert into t values (1, '2020-01-02T10:00')"}
        << QStringList{"create table t (id integer primary key, d datetime)",
                       "insert into t values (1, '2020-01-02 10:00:00')"}
        << all << all << QStringList{"--datetime-mask", "yyyy-MM-dd HH:mm:ss"} << 0
        << "matching=1 different=0 left_only=0 right_only=0 key_columns=1";
    QTest::newRow("booleans_other_than_0_and_1_are_not_true")
        << QStringList{"create table t (id integer primary key, b boolean)",
                       "insert into t values (1, 2), (2, 0.5), (3, 1)"}
        << QStringList{"create table t (id integer primary key, b boolean)",
                       "insert into t values (1, 1), (2, 1), (3, 1), (4, 3)"}
        << all << all << QStringList{} << 1
        << "matching=1 different=2 left_only=0 right_only=1 key_columns=1";
    // by name, the last right column of an equal name (ignoring case) pairs with a left column
    QTest::newRow("repeated_names_stay_and_the_last_wins")
        << QStringList{"create table t (id integer primary key, p text)",
                       "insert into t values (1, 'y'), (2, 'z')"}
        << QStringList{"create table t (id integer primary key, a text, b text)",
                       "insert into t values (1, 'x', 'y'), (2, 'x', 'z')"}
        << "select id, p as \"prénom\" from t order by id"
        << "select id, a as \"prÉnom\", b as \"prénom\" from t order by id" << QStringList{"--match-by-name"}
        << 0 << "matching=2 different=0 left_only=0 right_only=0 key_columns=1";
}

void TestCliValuesAsStored::compared() {
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QString, leftSql);
    QFETCH(QString, rightSql);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    static int files = 0;
    const QString leftFile = m_dir.filePath(QStringLiteral("left-%1.db").arg(++files));
    const QString rightFile = m_dir.filePath(QStringLiteral("right-%1.db").arg(files));
    makeSqlite(leftFile, left);
    makeSqlite(rightFile, right);
    const Result r = runCli(QStringList{"--left", "Provider=SQLite;Data Source=" + leftFile, "--left-sql",
                                        leftSql, "--right", "Provider=SQLite;Data Source=" + rightFile,
                                        "--right-sql", rightSql, "--summary"} +
                                options,
                            m_appData);
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.endsWith(summary + u'\n'), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestCliValuesAsStored)
#include "tst_cliValuesAsStored.moc"
