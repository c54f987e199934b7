// What a query page needs from a query: activeChanged when the query opens or closes, releaseResult freeing
// the driver's cursor while the query stays open (a later read runs the statement again), and a copy that a
// raised cancel flag stops, leaving no half-loaded table.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"
#include "TempSqliteFile.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

class tst_platform_queryRelease : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void activeChangedOnOpenAndClose();
    void releasedQueryStaysOpenAndReadsAgain();
    void cancelFlagStopsCopy_data();
    void cancelFlagStopsCopy();

private:
    TempSqliteFile m_db;
};

void tst_platform_queryRelease::initTestCase() {
    QCOMPARE(m_db.exec({QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"),
                        QStringLiteral(
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
                            "INSERT INTO t SELECT x, 'n' || x FROM c")}),
             QString());
}

void tst_platform_queryRelease::activeChangedOnOpenAndClose() {
    AdoConnection connection;
    connection.setConnectionString(m_db.connectionString());
    connection.setLoginPrompt(false);
    connection.open();
    AdoQuery query;
    query.setConnection(&connection);
    QSignalSpy spy(&query, &AdoQuery::activeChanged);
    query.setSql({QStringLiteral("select id from t")});
    QCOMPARE(spy.count(), 0); // closing a closed query says nothing
    query.open();
    query.open(); // already open: no second signal
    query.releaseResult();
    query.close();
    query.close();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // Closing the connection closes the query, and says so.
    query.open();
    connection.close();
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.at(3).at(0).toBool(), false);
    QVERIFY(!query.isActive());
}

void tst_platform_queryRelease::releasedQueryStaysOpenAndReadsAgain() {
    AdoConnection connection;
    connection.setConnectionString(m_db.connectionString());
    connection.setLoginPrompt(false);
    connection.open();
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql({QStringLiteral("select id, name from t order by id")});
    query.open();
    ResultTable first;
    query.copyTo(first);
    QCOMPARE(first.recordCount(), 10000);
    query.releaseResult();
    QVERIFY(query.isActive());
    QVERIFY(query.resultReleased());
    QCOMPARE(query.fields().size(), 2);
    // A read after the release runs the statement again from its first row.
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QVERIFY(!query.resultReleased());
    query.releaseResult();
    ResultTable second;
    query.copyTo(second);
    QCOMPARE(second.recordCount(), 10000);
    query.close();
    QVERIFY(!query.resultReleased());
    query.releaseResult(); // closed: nothing to release, stays closed
    QVERIFY(!query.isActive());
}

void tst_platform_queryRelease::cancelFlagStopsCopy_data() {
    QTest::addColumn<bool>("raised");
    QTest::newRow("flag_down_copies_everything") << false;
    QTest::newRow("flag_raised_stops_at_first_step") << true;
}

void tst_platform_queryRelease::cancelFlagStopsCopy() {
    QFETCH(bool, raised);
    AdoConnection connection;
    connection.setConnectionString(m_db.connectionString());
    connection.setLoginPrompt(false);
    connection.open();
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql({QStringLiteral("select id, name from t")});
    query.open();
    std::atomic<qint64> rows{0};
    std::atomic<bool> cancel{raised};
    ResultTable table;
    if (raised) {
        try {
            query.copyTo(table, &rows, &cancel);
            QFAIL("the copy went on under a raised cancel flag");
        } catch (const ERirivarError& error) {
            QCOMPARE(error.message(), QString::fromLatin1(AdoQuery::copyCancelledMessage));
        }
        QVERIFY(!table.Active());
        QCOMPARE(rows.load(), AdoQuery::copyProgressStep);
        // The query serves a copy without the flag afterwards.
        cancel = false;
    }
    query.copyTo(table, &rows, &cancel);
    QCOMPARE(table.recordCount(), 10000);
    QCOMPARE(rows.load(), 10000);
}

QTEST_GUILESS_MAIN(tst_platform_queryRelease)
#include "tst_platform_queryRelease.moc"
