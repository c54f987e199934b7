// The query page's hand-off to its query builder: one builder per page, the question before the user's own
// SQL is replaced, Cancel and OK, and the clearing of the work area when the page is connected anew. The
// builder's modal showing is scripted: it runs the dialog's own buttons.
#include "AdoConnection.h"
#include "GSCQBGridModel.h"
#include "QBDialogDriver.h"
#include "QueryBuilderHandOff.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "uQueryText.h"

#include <QPushButton>

namespace {

// The page's placeholder SQL in the delimited form the hand-off compares against; page SQL that
// matches it raises no question before the builder opens.
const QString kInitial = LinesToDelimitedText({QStringLiteral("select * from blah")});

} // namespace

// Each test builds its own page widget, connection and hand-off, and replaces the modal showing
// with a lambda that plays the user and returns the dialog's result.
class tst_QueryBuilderHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void placeholderAsksNothingAndCancelLeavesThePage();
    void okReturnsTheBuiltStatement();
    void ownSqlAsksFirst_data();
    void ownSqlAsksFirst();
    void newConnectionClearsTheWorkArea();

private:
    // Two separate SQLite files, so a page can move its connection to a database with other
    // tables.
    TempSqliteFile m_db1{QStringLiteral("one.db")};
    TempSqliteFile m_db2{QStringLiteral("two.db")};
    ScriptedDialogService m_dialogs;
    // Created in initTestCase after the databases are filled, and alive for every test after it.
    std::unique_ptr<DialogServiceScope> m_scope;
};

void tst_QueryBuilderHandOff::initTestCase() {
    QVERIFY(m_db1
                .exec({"CREATE TABLE Customers (CustomerID INTEGER, CompanyName TEXT)",
                       "INSERT INTO Customers VALUES (1, 'Alfreds')"})
                .isEmpty());
    QVERIFY(m_db2.exec({"CREATE TABLE Products (ProductID INTEGER, ProductName TEXT)"}).isEmpty());
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
}

// No builder exists before the first click; the first click creates one with the page as its
// parent, and later clicks use it again.
void tst_QueryBuilderHandOff::placeholderAsksNothingAndCancelLeavesThePage() {
    m_dialogs.clear();
    QWidget page;
    AdoConnection con;
    con.setConnectionString(m_db1.connectionString());
    OpenConnection(con);
    TQueryBuilderHandOff handOff(&page);
    QVERIFY(!handOff.QueryBuilder());
    int shows = 0;
    // Pressing Cancel makes result() Rejected, which btnQBuilderClick turns into std::nullopt.
    handOff.setShowModal([&](TfrmQueryBuilder& builder) {
        ++shows;
        builder.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return builder.result();
    });
    QCOMPARE(handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial), std::nullopt);
    QCOMPARE(shows, 1);
    // The page held only the placeholder, so no Yes/No question was asked.
    QVERIFY(m_dialogs.shown().isEmpty());
    TfrmQueryBuilder* builder = handOff.QueryBuilder();
    QVERIFY(builder);
    QCOMPARE(builder->parent(), &page);
    QCOMPARE(builder->findChild<QListWidget*>(QStringLiteral("lbxTables"))->item(0)->text(),
             QStringLiteral("Customers"));
    // The same builder serves the next use.
    QCOMPARE(handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial), std::nullopt);
    QCOMPARE(handOff.QueryBuilder(), builder);
}

// Apply accepts the dialog, and the builder's SQL lines come back as the page's new text.
void tst_QueryBuilderHandOff::okReturnsTheBuiltStatement() {
    m_dialogs.clear();
    QWidget page;
    AdoConnection con;
    con.setConnectionString(m_db1.connectionString());
    OpenConnection(con);
    TQueryBuilderHandOff handOff(&page);
    handOff.setShowModal([&](TfrmQueryBuilder& builder) {
        builder.show();
        QBDialogDriver d{builder};
        d.dropTables({QStringLiteral("Customers")}, QPoint(10, 10));
        d.tick(QStringLiteral("Customers"), QStringLiteral("CompanyName"));
        builder.findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
        return builder.result();
    });
    const auto lines = handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial);
    QVERIFY(lines.has_value());
    QCOMPARE(*lines, (QStringList{"SELECT C.CompanyName", "FROM Customers AS C"}));
    QVERIFY(m_dialogs.shown().isEmpty());
}

// Each row gives the page's SQL, the queued answer to the question, and whether the builder is
// expected to open.
void tst_QueryBuilderHandOff::ownSqlAsksFirst_data() {
    QTest::addColumn<QStringList>("pageSql");
    QTest::addColumn<int>("answer"); // -1 no question expected, 0 No, 1 Yes
    QTest::addColumn<bool>("shown");
    QTest::newRow("typed_sql_no_keeps_the_page") << QStringList{"select 1"} << 0 << false;
    QTest::newRow("typed_sql_yes_opens_the_builder") << QStringList{"select 1"} << 1 << true;
    QTest::newRow("builder_sql_asks_nothing")
        << QStringList{"SELECT C.CompanyName", "FROM Customers AS C"} << -1 << true;
}

void tst_QueryBuilderHandOff::ownSqlAsksFirst() {
    QFETCH(QStringList, pageSql);
    QFETCH(int, answer);
    QFETCH(bool, shown);
    QWidget page;
    AdoConnection con;
    con.setConnectionString(m_db1.connectionString());
    OpenConnection(con);
    TQueryBuilderHandOff handOff(&page);
    // A first use builds "SELECT C.CompanyName / FROM Customers AS C".
    handOff.setShowModal([&](TfrmQueryBuilder& builder) {
        builder.show();
        QBDialogDriver d{builder};
        d.dropTables({QStringLiteral("Customers")}, QPoint(10, 10));
        d.tick(QStringLiteral("Customers"), QStringLiteral("CompanyName"));
        builder.findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
        return builder.result();
    });
    // This first use leaves the builder's own statement as the page's last hand-off, which the
    // third row then passes back as the page SQL.
    QVERIFY(handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial).has_value());
    m_dialogs.clear();
    int shows = 0;
    handOff.setShowModal([&](TfrmQueryBuilder& builder) {
        ++shows;
        builder.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return builder.result();
    });
    // The answer is queued before the click; row -1 queues none, since no question is expected.
    if (answer == 0)
        m_dialogs.answerNo();
    else if (answer == 1)
        m_dialogs.answerYes();
    // Every row returns nothing: No keeps the page without opening the builder, and Yes opens it
    // only for the scripted Cancel.
    QCOMPARE(handOff.btnQBuilderClick(&con, pageSql, kInitial), std::nullopt);
    QCOMPARE(shows, shown ? 1 : 0);
    // Only SQL that is neither the placeholder nor the builder's own raises the Yes/No question,
    // and it is asked just once.
    if (answer < 0) {
        QVERIFY(m_dialogs.shown().isEmpty());
    } else {
        QCOMPARE(m_dialogs.shown().size(), 1);
        QCOMPARE(m_dialogs.shown().first().kind, ScriptedDialogService::Kind::YesNo);
        QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("Current SQL changes may be lost"));
        QCOMPARE(m_dialogs.shown().first().caption, QStringLiteral("OK to continue"));
    }
    QVERIFY(m_dialogs.errors().isEmpty());
}

// Covers ConnectionOpened both before any builder exists and after one holds a table from the
// first database.
void tst_QueryBuilderHandOff::newConnectionClearsTheWorkArea() {
    m_dialogs.clear();
    QWidget page;
    TQueryBuilderHandOff handOff(&page);
    handOff.ConnectionOpened(); // no builder yet: nothing happens
    AdoConnection con;
    con.setConnectionString(m_db1.connectionString());
    OpenConnection(con);
    handOff.setShowModal([&](TfrmQueryBuilder& builder) {
        builder.show();
        QBDialogDriver d{builder};
        d.dropTables({QStringLiteral("Customers")}, QPoint(10, 10));
        d.tick(QStringLiteral("Customers"), QStringLiteral("CompanyName"));
        // Returns Rejected without pressing a button; the box stays on the work area for the check
        // that follows.
        return int(QDialog::Rejected);
    });
    QCOMPARE(handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial), std::nullopt);
    TfrmQueryBuilder* builder = handOff.QueryBuilder();
    QCOMPARE(builder->WorkArea()->model()->TableCount(), 1);

    // The page connects to another database.
    con.setConnectionString(m_db2.connectionString());
    OpenConnection(con);
    // After the connection reopens on the second database, the work area is emptied and so is the
    // grid.
    handOff.ConnectionOpened();
    QCOMPARE(builder->WorkArea()->model()->TableCount(), 0);
    QVERIFY(builder->findChild<TGSCQBGrid*>(QStringLiteral("GSCQBGrid"))->gridModel()->IsEmpty());
    int shows = 0;
    QStringList listed;
    // Reads the table list inside the modal showing, so the check sees what the user would see:
    // only the second database's table.
    handOff.setShowModal([&](TfrmQueryBuilder& b) {
        ++shows;
        auto* list = b.findChild<QListWidget*>(QStringLiteral("lbxTables"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QCoreApplication::processEvents();
        return int(QDialog::Rejected);
    });
    QCOMPARE(handOff.btnQBuilderClick(&con, {QStringLiteral("select * from blah")}, kInitial), std::nullopt);
    QCOMPARE(shows, 1);
    QCOMPARE(listed, QStringList{QStringLiteral("Products")});
    // With no boxes left, the SQL falls back to the empty SELECT/FROM skeleton.
    QCOMPARE(builder->SQLLines(), (QStringList{"SELECT ", "FROM "}));
}

QTEST_MAIN(tst_QueryBuilderHandOff)
#include "tst_QueryBuilderHandOff.moc"
