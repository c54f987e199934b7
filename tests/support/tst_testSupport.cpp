// The test-support library: how a missing prerequisite reaches CTest (skipped in a developer run, failed in a
// CI run, a failure never hidden by a skip), the model tester failing the test, and temporary SQLite files.
#include "RequireOrSkip.h"
#include "TempSqliteFile.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Runs the probe as a child process through the runner script and checks its exit code and output,
// then checks TempSqliteFile against a real SQLite file.
class tst_testSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runnerReportsToCTest_data();
    void runnerReportsToCTest();
    void tempSqliteFile();
};

void tst_testSupport::runnerReportsToCTest_data() {
    // Each row gives the probe mode, the CI value (empty means unset), the runner's expected exit
    // code and a text the combined output must contain.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("ci");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // The exit code the runner gives a program that skipped.
    const int skipped = 77;
    // Four passes: Qt Test counts initTestCase and cleanupTestCase besides probe and another.
    QTest::newRow("present_developer_run") << "present"
                                           << "" << 0 << "Totals: 4 passed, 0 failed, 0 skipped";
    QTest::newRow("present_ci_run") << "present"
                                    << "true" << 0 << "Totals: 4 passed, 0 failed, 0 skipped";
    QTest::newRow("missing_developer_run_skips")
        << "missing"
        << "" << skipped << "SKIP   : Probe::probe() the probe's prerequisite is absent";
    QTest::newRow("missing_ci_run_fails")
        << "missing"
        << "true" << 1
        << "FAIL!  : Probe::probe() Missing prerequisite in a CI run (CI=true), so this fails: the probe's "
           "prerequisite is absent";
    // "1" and "TRUE" meet isCiRun() just as "true" does; "false" does not, so that row skips.
    QTest::newRow("missing_ci_one_fails") << "missing"
                                          << "1" << 1 << "Missing prerequisite in a CI run";
    QTest::newRow("missing_ci_upper_case_fails") << "missing"
                                                 << "TRUE" << 1 << "Missing prerequisite in a CI run";
    QTest::newRow("missing_ci_false_skips") << "missing"
                                            << "false" << skipped << "SKIP   : Probe::probe()";
    QTest::newRow("plain_skip_developer_run_skips")
        << "raw_skip"
        << "" << skipped << "SKIP   : Probe::probe() skipped without RIRIVAR_REQUIRE";
    // A plain QSKIP bypasses RIRIVAR_REQUIRE, so the CI failure must come from the runner itself;
    // the probe prints no such text.
    QTest::newRow("plain_skip_ci_run_fails")
        << "raw_skip"
        << "true" << 1 << "skipped in a CI run (CI=true), where nothing may be missing";
    // probe() skips and another() fails; the exit code must be 1, not the skip code, so a skip
    // never hides a failure.
    QTest::newRow("failure_beside_skip_stays_failure")
        << "skip_and_fail"
        << "" << 1 << "FAIL!  : Probe::another() a real failure";
    // The model tester in QtTest mode fails probe() when the model announces a row that rowCount()
    // does not show.
    QTest::newRow("broken_model_fails_the_test") << "broken_model"
                                                 << "" << 1 << "FAIL!  : Probe::probe()";
}

void tst_testSupport::runnerReportsToCTest() {
    QFETCH(QString, mode);
    QFETCH(QString, ci);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PROBE_MODE"), mode);
    // CI is removed first so the parent run's own CI setting cannot leak into rows that expect a
    // developer run.
    environment.remove(QStringLiteral("CI"));
    if (!ci.isEmpty())
        environment.insert(QStringLiteral("CI"), ci);
    QProcess runner;
    runner.setProcessEnvironment(environment);
    // The runner script and the probe program are paths defined at build time; the probe is
    // started through the runner, as CTest starts it.
    runner.start(QStringLiteral(RIRIVAR_QTEST_RUNNER), {QStringLiteral(RIRIVAR_PROBE)});
    QVERIFY(runner.waitForFinished(60000));
    // Standard output and standard error are joined because the expected text may appear on
    // either.
    const QString all = QString::fromUtf8(runner.readAllStandardOutput() + runner.readAllStandardError());
    QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
    // The output is checked before the exit code, so a mismatch prints the whole output.
    QVERIFY2(all.contains(output), qPrintable(all));
    QCOMPARE(runner.exitCode(), exitCode);
}

void tst_testSupport::tempSqliteFile() {
    QString path;
    {
        const TempSqliteFile db(QStringLiteral("orders.db"));
        QVERIFY(db.isValid());
        path = db.path();
        QVERIFY(path.endsWith(QLatin1String("/orders.db")));
        QCOMPARE(db.connectionString(), QStringLiteral("Provider=SQLite;Data Source=") + path);
        // The non-ASCII name checks that text keeps its letters on the way into SQLite and back.
        QCOMPARE(db.exec({QStringLiteral("create table t (id integer, name text)"),
                          QStringLiteral("insert into t values (1, 'Grüße')")}),
                 QString());
        // A failing statement names itself and leaves nothing of its batch behind.
        const QString error = db.exec({QStringLiteral("insert into t values (2, 'kept?')"),
                                       QStringLiteral("insert into missing values (3)")});
        QVERIFY2(error.contains(QLatin1String("no such table")) &&
                     error.endsWith(QLatin1String(" in insert into missing values (3)")),
                 qPrintable(error));
        {
            // A separate connection reads the file directly, without exec(). Its inner scope ends
            // before removeDatabase() runs.
            QSqlDatabase check =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            check.setDatabaseName(path);
            QVERIFY(check.open());
            QSqlQuery q(check);
            QVERIFY(q.exec(QStringLiteral("select group_concat(id || ':' || name) from t")));
            QVERIFY(q.next());
            // Only row 1 is there: row 2 belonged to the failed batch and was rolled back.
            QCOMPARE(q.value(0).toString(), QStringLiteral("1:Grüße"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    // Once the object is destroyed, its temporary folder and the file in it are gone.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_testSupport)
#include "tst_testSupport.moc"
