// The query builder dialog against real databases: a SQLite file, the Northwind Access fixture through its
// snapshot, and the test PostgreSQL. The dialog is driven through its widgets (drops, links, check marks,
// the grid's cell editor) and its boxes are answered by the scripted dialog service.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "GSCQBConst.h"
#include "GSCQBLinkModel.h"
#include "PgTestServer.h"
#include "QBDialogDriver.h"
#include "RecordingHelpService.h"
#include "RequireOrSkip.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "TestFixtures.h"
#include "Utils.h"
#include "formShowtable.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using G = TGSCQBGridModel;

namespace {

// Shared by the SQLite file and the PostgreSQL schema. For the worked example (Freight > 100,
// joined on CustomerID) the rows are traced as follows: order 10 (150.5, customer 1) and order 12
// (101, customer 2) qualify; order 14 has Freight 500 but a NULL CustomerID, so the join drops it;
// orders 11 and 13 fail the criterion. That leaves Alfreds|2024-01-02 and Bon app|2024-03-04.
// Order Details row 15 has no matching order.
const QStringList kSchema = {
    "CREATE TABLE Customers (CustomerID INTEGER, CompanyName VARCHAR(40), City VARCHAR(40))",
    "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER, OrderDate VARCHAR(10), Freight DOUBLE "
    "PRECISION)",
    "CREATE TABLE \"Order Details\" (OrderID INTEGER, \"Unit Price\" DOUBLE PRECISION)",
    "INSERT INTO Customers VALUES (1, 'Alfreds', 'Berlin'), (2, 'Bon app', 'Marseille'), (3, 'Chop-suey', "
    "'Bern'), (4, 'Du monde', 'Nantes')",
    "INSERT INTO Orders VALUES (10, 1, '2024-01-02', 150.5), (11, 1, '2024-02-03', 20), (12, 2, "
    "'2024-03-04', 101), (13, 3, '2024-04-05', 3), (14, NULL, '2024-05-06', 500)",
    "INSERT INTO \"Order Details\" VALUES (10, 3.5), (10, 7), (12, 1.25), (15, 9)",
};

//! Every row of a statement, each as its values joined by "|".
QStringList rowsOf(AdoConnection& con, const QStringList& sql) {
    // Walks the result forward and converts each value with toString, so NULL and empty text read
    // the same. Row order is whatever the database returns, which is why callers sort before they
    // compare.
    AdoQuery q;
    q.setConnection(&con);
    q.setSql(sql);
    q.open();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.fields().size(); ++c)
            values << q.value(c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

//! Answers the next modal dialog (the table viewer) by reading it and closing it.
struct ViewerSpy {
    // Stays false, with caption empty and rows at -1, unless a viewer was found modal.
    bool shown = false;
    QString caption;
    int rows = -1;
    // Arm it before the action that opens the viewer. A zero-delay timer fires on the next turn of
    // any event loop, including the viewer's own modal loop, so the viewer is read and closed from
    // inside it. If no viewer is modal when the timer fires, the spy records nothing.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* form = qobject_cast<TfrmShowtable*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            caption = form->windowTitle();
            rows = form->grid()->model()->rowCount();
            form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
    }
};

} // namespace

// Each test opens its own connection on the shared SQLite file and builds a fresh dialog; message
// boxes go to m_dialogs, which most tests clear first.
class tst_formQueryBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void layoutTextsAndTableList();
    void hintFollowsTheWorkArea();
    void sqlFollowsEveryChangeOnce();
    void failedGenerationLeavesNothingToApply();
    void applyChecks_data();
    void applyChecks();
    void testSqlReportsAndRestoresTheCursor();
    void showDataAsksAboveThousandRows_data();
    void showDataAsksAboveThousandRows();
    void helpOpensTopic100();
    void closedConnectionIsOpenedOrExplained();
    void workedExampleOnSqlite();
    void workedExampleOnAccessNorthwind();
    void workedExampleOnPostgreSql();

private:
    // Opens a connection on the shared SQLite file.
    void openSqlite(AdoConnection& con) {
        con.setConnectionString(m_db.connectionString());
        OpenConnection(con);
    }
    //! Builds the worked example on a dialog bound to `con`, applies it and checks the rows the page would
    //! fetch against a hand-written statement. Returns the applied SQL.
    QStringList buildApplyAndFetch(AdoConnection& con, const QString& customers, const QString& orders,
                                   const QString& customerId, const QString& companyName,
                                   const QString& orderDate, const QString& freight,
                                   const QStringList& expected);

    // Filled once in initTestCase and read by every SQLite test.
    TempSqliteFile m_db;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<DialogServiceScope> m_scope;
};

// Beyond kSchema, the file gets the following extra tables: an AUTOINCREMENT table, whose first
// insert makes SQLite create sqlite_sequence and so lets the list be checked for leaving system
// tables out; Big1000 and Big1001, which sit on either side of the 1000-row limit for showing
// data; and NoRows, which is empty. The recursive inserts count 1 up to 1000 and 1 up to 1001.
void tst_formQueryBuilder::initTestCase() {
    QStringList schema = kSchema;
    schema
        << "CREATE TABLE Counter (id INTEGER PRIMARY KEY AUTOINCREMENT, v INTEGER)" // makes sqlite_sequence
        << "INSERT INTO Counter (v) VALUES (1)"
        << "CREATE TABLE Big1000 (n INTEGER)"
        << "CREATE TABLE Big1001 (n INTEGER)"
        << "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1000) "
           "INSERT INTO Big1000 SELECT i FROM s"
        << "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1001) "
           "INSERT INTO Big1001 SELECT i FROM s"
        << "CREATE TABLE NoRows (n INTEGER)";
    const QString failure = m_db.exec(schema);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
}

// InitConnection is called without show(), so these checks read the widgets' settings rather than
// their on-screen state.
void tst_formQueryBuilder::layoutTextsAndTableList() {
    m_dialogs.clear();
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    QCOMPARE(dlg.windowTitle(),
             QStringLiteral("Query Designer - drag table names on to the central work area."));
    // The dialog opens at a fixed size.
    QCOMPARE(dlg.size(), QSize(671, 506));
    QBDialogDriver d{dlg};
    QStringList names;
    for (int i = 0; i < d.list->count(); ++i)
        names << d.list->item(i)->text();
    // System tables (sqlite_sequence) are left out.
    QCOMPARE(names, (QStringList{"Big1000", "Big1001", "Counter", "Customers", "NoRows", "Order Details",
                                 "Orders"}));
    QCOMPARE(d.list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(d.list->toolTip(), QStringLiteral("Either drag on the work area or double-click to select"));
    QCOMPARE(d.grid->toolTip(), GSCQBConst::SGridHint);
    QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnTest"))->text(), QStringLiteral("&Test SQL"));
    QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnTest"))->toolTip(),
             QStringLiteral("This will allow you to execute the abve SQL to see if it is valid."));
    QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnApply"))->text(), QStringLiteral("&Apply"));
    QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("cbxGroupBy"))->text(),
             QStringLiteral("Use 'Group By' clause"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Query Work Area"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblWorkAreaHint"))->toolTip(),
             QStringLiteral("Double-click on me to make me vanish forever."));
    // The SQL box is read-only, and with no table on the work area it holds only the empty SELECT
    // and FROM lines.
    QVERIFY(d.sql->isReadOnly());
    QCOMPARE(d.sqlLines(), (QStringList{"SELECT ", "FROM "}));
    QVERIFY(d.grid->isColumnHidden(G::ColGroupBy));
    // The group-by check box shows the Group By column.
    dlg.findChild<QCheckBox*>(QStringLiteral("cbxGroupBy"))->click();
    QVERIFY(!d.grid->isColumnHidden(G::ColGroupBy));

    // A second InitConnection keeps the boxes and lists the tables again.
    d.dropTables({QStringLiteral("Customers")}, QPoint(10, 10));
    // The list holds all seven tables again rather than duplicates, and the dropped Customers box
    // is still there.
    QVERIFY(dlg.InitConnection(&con));
    QCOMPARE(d.area->model()->TableCount(), 1);
    QCOMPARE(d.list->count(), 7);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The hint text changes as tables arrive, then hides on a double-click or on the first link.
void tst_formQueryBuilder::hintFollowsTheWorkArea() {
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    auto* hint = dlg.findChild<QLabel*>(QStringLiteral("lblWorkAreaHint"));
    QCOMPARE(hint->text(),
             QStringLiteral("Drag one of the tables on the left onto the query work area to start "
                            "writing a query."));
    // Double-click on the table list adds the current table, 150 pixels further on each time.
    d.list->setCurrentRow(
        d.list->row(d.list->findItems(QStringLiteral("Customers"), Qt::MatchExactly).first()));
    dlg.lbxTablesDblClick();
    // The first table added lands at (20, 20), and the next at (170, 20), 150 pixels to the right.
    QCOMPARE(d.box(QStringLiteral("Customers"))->Bounds().topLeft(), QPoint(20, 20));
    QCoreApplication::processEvents();
    QCOMPARE(hint->text(),
             QStringLiteral("Drag another table from the list if you want to join information "
                            "from two tables.\r\nNote that tables can be resized and repositioned."));
    d.list->setCurrentRow(d.list->row(d.list->findItems(QStringLiteral("Orders"), Qt::MatchExactly).first()));
    QTest::keyClick(d.list, Qt::Key_Return); // Enter adds on release
    QCOMPARE(d.box(QStringLiteral("Orders"))->Bounds().topLeft(), QPoint(170, 20));
    QVERIFY(dlg.isVisible()); // Enter did not press Apply
    QCoreApplication::processEvents();
    QCOMPARE(hint->text(), QStringLiteral("Join tables by dragging from one field  name in one table to the "
                                          "matching field in another table "));
    QVERIFY(hint->isVisible());
    // A double-click makes it vanish; so does the first link, for good.
    QTest::mouseDClick(hint, Qt::LeftButton);
    QVERIFY(!hint->isVisible());
    QTest::mouseDClick(hint, Qt::LeftButton); // (what the toggle does to a hidden label)
    QVERIFY(hint->isVisible());
    d.link(QStringLiteral("Customers"), QStringLiteral("CustomerID"), QStringLiteral("Orders"),
           QStringLiteral("CustomerID"));
    QCoreApplication::processEvents();
    // The link hides the hint even though it was shown again just before.
    QVERIFY(!hint->isVisible());
    // The position advances even for a table already there.
    dlg.lbxTablesDblClick();
    // Double-clicking Orders while it is already on the work area adds no second box.
    QCOMPARE(dlg.NextTablePos(), QPoint(320, 20));
    QCOMPARE(d.area->model()->TableCount(), 2);
}

void tst_formQueryBuilder::sqlFollowsEveryChangeOnce() {
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    d.dropTables({QStringLiteral("Customers"), QStringLiteral("Orders")}, QPoint(10, 10));
    d.box(QStringLiteral("Orders"))->MoveTo(QPoint(250, 10));
    d.link(QStringLiteral("Customers"), QStringLiteral("CustomerID"), QStringLiteral("Orders"),
           QStringLiteral("CustomerID"));
    // Counting starts only after the boxes and the link exist, so only the Select all below is
    // counted.
    int refreshes = 0;
    connect(d.sql, &QPlainTextEdit::textChanged, this, [&] { ++refreshes; });
    // "Select all" on Orders adds five rows, each with its own notification: the SQL is written once.
    d.area->TableWidget(d.box(QStringLiteral("Orders")))
        ->TableMenu()
        ->findChild<QAction*>(QStringLiteral("miSelectAll"))
        ->trigger();
    QCOMPARE(d.sqlLines().first(),
             QStringLiteral("SELECT O.*, O.OrderID, O.CustomerID, O.OrderDate, O.Freight"));
    QCOMPARE(refreshes, 1);
    // Closing a box refreshes without its columns and links.
    d.tick(QStringLiteral("Customers"), QStringLiteral("City"));
    // The close button removes Orders' box, its grid rows and the Customers–Orders link. The City
    // check mark made just before is the only column left.
    d.area->TableWidget(d.box(QStringLiteral("Orders")))
        ->findChild<QToolButton*>(QStringLiteral("CloseBtn"))
        ->click();
    QCOMPARE(d.sqlLines(), (QStringList{"SELECT C.City", "FROM Customers AS C"}));
    QCOMPARE(d.area->model()->LinkCount(), 0);
}

void tst_formQueryBuilder::failedGenerationLeavesNothingToApply() {
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    d.dropTables({QStringLiteral("Customers")}, QPoint(10, 10));
    d.tick(QStringLiteral("Customers"), QStringLiteral("City"));
    QCOMPARE(d.sqlLines().first(), QStringLiteral("SELECT C.City"));
    auto* apply = dlg.findChild<QPushButton*>(QStringLiteral("btnApply"));
    QVERIFY(apply->isEnabled());
    // A checked field without its grid row cannot be written: the old text must not stay to be applied.
    d.grid->gridModel()->RemoveRow(QStringLiteral("City"), QStringLiteral("Customers"));
    QCOMPARE(d.sqlLines(), QStringList{QString()});
    QVERIFY(!apply->isEnabled());
}

// Each row gives the tables dropped, whether Customers and Orders are linked, whether CompanyName
// is ticked, and the single message expected, where an empty message means Apply succeeds.
void tst_formQueryBuilder::applyChecks_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("message");
    QTest::newRow("no_table") << QStringList{} << false << false
                              << QStringLiteral("You need to select one or more tables");
    // Only Customers and Orders are linked, so Order Details is named in the message, followed by
    // a trailing blank.
    QTest::newRow("unlinked_table") << QStringList{"Customers", "Orders", "Order Details"} << true << true
                                    << QStringLiteral("Unlinked tables Order Details ");
    QTest::newRow("no_field") << QStringList{"Customers"} << false << false
                              << QStringLiteral("You need to select some fields");
    QTest::newRow("one_table_without_links_applies")
        << QStringList{"Customers"} << false << true << QString();
    QTest::newRow("two_linked_tables_apply")
        << QStringList{"Customers", "Orders"} << true << true << QString();
}

void tst_formQueryBuilder::applyChecks() {
    QFETCH(QStringList, tables);
    QFETCH(bool, linked);
    QFETCH(bool, ticked);
    QFETCH(QString, message);
    m_dialogs.clear();
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    if (!tables.isEmpty())
        d.dropTables(tables, QPoint(10, 10));
    // Orders is moved away from the drop point so the two boxes do not overlap; the link, when
    // asked for, is always made between Customers and Orders.
    if (tables.size() > 1) {
        d.box(QStringLiteral("Orders"))->MoveTo(QPoint(250, 10));
        if (linked)
            d.link(QStringLiteral("Customers"), QStringLiteral("CustomerID"), QStringLiteral("Orders"),
                   QStringLiteral("CustomerID"));
    }
    if (ticked)
        d.tick(QStringLiteral("Customers"), QStringLiteral("CompanyName"));
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    // A successful Apply shows no box, accepts and hides the dialog. A refused one shows exactly
    // the expected text and leaves the dialog open.
    if (message.isEmpty()) {
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    } else {
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        QVERIFY(dlg.isVisible());
    }
}

// Test SQL runs the current statement against the database and reports the outcome in a box. After
// each run the busy cursor must be gone.
void tst_formQueryBuilder::testSqlReportsAndRestoresTheCursor() {
    m_dialogs.clear();
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    d.dropTables({QStringLiteral("Big1001")}, QPoint(10, 10));
    d.tick(QStringLiteral("Big1001"), QStringLiteral("n"));
    auto* test = dlg.findChild<QPushButton*>(QStringLiteral("btnTest"));
    test->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("SQL is good")});
    // A depth of zero means that every cursor pushed while the statement ran was popped again.
    QCOMPARE(CursorStackDepth(), 0);
    // A criterion the database refuses: its error is shown, and the cursor is back as well.
    d.type(G::ColCriteria, QStringLiteral("Big1001"), QStringLiteral("n"), QStringLiteral("> nosuchcolumn"));
    m_dialogs.clear();
    test->click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY2(m_dialogs.texts().first().contains(QStringLiteral("nosuchcolumn")),
             qPrintable(m_dialogs.texts().first()));
    QCOMPARE(CursorStackDepth(), 0);
    QCOMPARE(ScreenCursor(), crDefault);
    // Criteria are taken verbatim, so a second statement can ride on them: the statement check stops it
    // before the database sees it.
    d.type(G::ColCriteria, QStringLiteral("Big1001"), QStringLiteral("n"),
           QStringLiteral("> 0; DELETE FROM Big1000"));
    m_dialogs.clear();
    test->click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.texts().first() != QStringLiteral("SQL is good"));
    // A separate connection reads the count on its own, apart from the dialog's connection.
    AdoConnection check;
    openSqlite(check);
    QCOMPARE(rowsOf(check, {QStringLiteral("select count(*) from Big1000")}), QStringList{QStringLiteral("1000")});
    QCOMPARE(CursorStackDepth(), 0);
}

// Showing data asks for confirmation only above 1000 rows, so 1000 rows show at once and 1001 ask
// first. The rows column is -1 where no viewer should open.
void tst_formQueryBuilder::showDataAsksAboveThousandRows_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("rows");
    QTest::newRow("exactly_1000_shown_at_once") << "Big1000" << false << false << 1000;
    QTest::newRow("1001_asks_and_no_shows_nothing") << "Big1001" << false << true << -1;
    QTest::newRow("1001_asks_and_yes_shows_all") << "Big1001" << true << true << 1001;
    QTest::newRow("empty_table_shown") << "NoRows" << false << false << 0;
    // kSchema puts four rows in Order Details; the name with a blank must still be read back.
    QTest::newRow("name_with_a_blank_is_bracketed") << "Order Details" << false << false << 4;
}

void tst_formQueryBuilder::showDataAsksAboveThousandRows() {
    QFETCH(QString, table);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, rows);
    m_dialogs.clear();
    AdoConnection con;
    openSqlite(con);
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    // A right click on the name catches it for the menu.
    const QRect r = d.list->visualItemRect(d.list->findItems(table, Qt::MatchExactly).first());
    // Only a press is sent, which is enough to catch the name under the pointer for the popup
    // menu.
    QTest::mousePress(d.list->viewport(), Qt::RightButton, {}, r.center());
    QCOMPARE(dlg.ShowDataTable(), table);
    // The Yes or No is queued before the menu item runs, since the question comes before the
    // viewer.
    if (asked)
        answer ? m_dialogs.answerYes() : m_dialogs.answerNo();
    ViewerSpy spy;
    // Armed before trigger(), which blocks until the viewer closes.
    spy.arm();
    dlg.findChild<QAction*>(QStringLiteral("mnuTableListPopupShowdata"))->trigger();
    if (asked) {
        QCOMPARE(m_dialogs.shown().size(), 1);
        QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("1001 rows"));
        QCOMPARE(m_dialogs.shown().first().caption, QStringLiteral("Are you sure?"));
    } else {
        QVERIFY(m_dialogs.shown().isEmpty());
    }
    // The viewer opens exactly when rows are expected; the No answer opens none.
    QCOMPARE(spy.shown, rows >= 0);
    if (rows >= 0) {
        QCOMPARE(spy.caption, QStringLiteral("Table ") + table);
        QCOMPARE(spy.rows, rows);
    }
    QCOMPARE(CursorStackDepth(), 0);
    // A left click forgets the caught name: the menu then does nothing.
    QTest::mousePress(d.list->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(dlg.ShowDataTable(), QString());
}

// The Help button asks the help service for topic 100 and for nothing else; no connection is
// needed.
void tst_formQueryBuilder::helpOpensTopic100() {
    RecordingHelpService help;
    HelpServiceScope scope(&help);
    TfrmQueryBuilder dlg;
    dlg.findChild<QPushButton*>(QStringLiteral("btnHelp"))->click();
    QCOMPARE(help.requests(), QList<int>{100});
}

// InitConnection is given a connection that was never opened and must open it itself.
void tst_formQueryBuilder::closedConnectionIsOpenedOrExplained() {
    m_dialogs.clear();
    AdoConnection con;
    con.setConnectionString(m_db.connectionString());
    TfrmQueryBuilder dlg;
    // After a Reload the page's connection is closed: the builder opens it itself.
    QVERIFY(dlg.InitConnection(&con));
    QVERIFY(con.isConnected());
    QVERIFY(dlg.findChild<QListWidget*>(QStringLiteral("lbxTables"))->count() > 0);
    // A connection that cannot be opened is explained, not thrown.
    AdoConnection broken;
    broken.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_db.folder() +
                               QStringLiteral("/missing.db"));
    // Any login prompt is answered with nothing, so the open fails outright rather than waiting
    // for input.
    broken.setLoginPromptHandler([](const LoginRequest&) { return std::optional<LoginAnswer>(); });
    // A failure returns false, shows one box starting "Couldn't open the connection" and a line
    // break, and leaves the table list empty.
    QVERIFY(!dlg.InitConnection(&broken));
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.texts().first().startsWith(QStringLiteral("Couldn't open the connection\r\n")));
    QCOMPARE(dlg.findChild<QListWidget*>(QStringLiteral("lbxTables"))->count(), 0);
}

// Returns an empty list on any failure, so the caller's comparison of the SQL fails and the
// qWarning output says why. These failures are: the connection cannot be used, Apply is refused,
// the rows differ from those of the hand-written statement or none come back, or the dates are not
// newest first.
QStringList tst_formQueryBuilder::buildApplyAndFetch(AdoConnection& con, const QString& customers,
                                                     const QString& orders, const QString& customerId,
                                                     const QString& companyName, const QString& orderDate,
                                                     const QString& freight, const QStringList& expected) {
    m_dialogs.clear();
    TfrmQueryBuilder dlg;
    if (!dlg.InitConnection(&con))
        return {};
    dlg.show();
    QBDialogDriver d{dlg};
    d.workedExample(customers, orders, customerId, companyName, orderDate, freight);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnApply")), Qt::LeftButton);
    if (dlg.result() != QDialog::Accepted) {
        qWarning("not applied: %s", qPrintable(m_dialogs.texts().join(QLatin1Char('/'))));
        return {};
    }
    const QStringList sql = dlg.SQLLines();
    // What the page fetches with the applied SQL: the same rows as the hand-written statement.
    const QStringList fetched = rowsOf(con, sql);
    // Both lists are sorted before they are compared, since neither statement fixes the row order;
    // only the date check relies on the order of the rows as fetched.
    QStringList want = rowsOf(con, expected);
    QStringList got = fetched;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    // Comparing two empty results would pass, so no rows at all also counts as a failure.
    if (got != want || fetched.isEmpty()) {
        qWarning("rows differ: %s versus %s", qPrintable(fetched.join(QLatin1Char(';'))),
                 qPrintable(want.join(QLatin1Char(';'))));
        return {};
    }
    // Newest order first.
    QStringList dates;
    // Column 1 of each fetched row is OrderDate. Reading the dates backwards and checking them for
    // ascending order means the rows run newest first, for example 2024-03-04 and then 2024-01-02
    // on SQLite.
    for (const QString& row : fetched)
        dates << row.section(QLatin1Char('|'), 1, 1);
    if (!std::is_sorted(dates.rbegin(), dates.rend()))
        return {};
    return sql;
}

// The join is written as a condition in the WHERE clause ahead of the criterion, the caption
// becomes AS Name, and the descending sort becomes "desc".
void tst_formQueryBuilder::workedExampleOnSqlite() {
    AdoConnection con;
    openSqlite(con);
    const QStringList sql = buildApplyAndFetch(
        con, "Customers", "Orders", "CustomerID", "CompanyName", "OrderDate", "Freight",
        {"SELECT c.CompanyName, o.OrderDate FROM Customers c JOIN Orders o ON c.CustomerID = o.CustomerID "
         "WHERE o.Freight > 100"});
    QCOMPARE(sql, (QStringList{
                      "SELECT C.CompanyName AS Name, O.OrderDate", "FROM Customers AS C, Orders AS O",
                      "WHERE C.CustomerID=O.CustomerID AND O.Freight > 100", "ORDER BY O.OrderDate desc"}));
}

// The Access fixture is copied into a temporary folder, and the test is skipped when it is
// missing. When XDG_CACHE_HOME is unset, it is pointed into that folder so that cache files stay
// with the copy. Only the line count and the FROM line are compared here.
void tst_formQueryBuilder::workedExampleOnAccessNorthwind() {
    QTemporaryDir dir;
    const QString nwind = testsupport::copyFixture(dir, QStringLiteral("access/nwind.mdb"));
    RIRIVAR_REQUIRE(!nwind.isEmpty(), testsupport::fixtureMissingReason(QStringLiteral("access/nwind.mdb")));
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
    AdoConnection con;
    con.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + nwind);
    OpenConnection(con);
    const QStringList sql = buildApplyAndFetch(
        con, "Customers", "Orders", "CustomerID", "CompanyName", "OrderDate", "Freight",
        {"SELECT c.CompanyName, o.OrderDate FROM Customers c JOIN Orders o ON c.CustomerID = o.CustomerID "
         "WHERE o.Freight > 100"});
    QCOMPARE(sql.size(), 4);
    QCOMPARE(sql[1], QStringLiteral("FROM Customers AS C, Orders AS O"));

    // "Order Details", whose name holds a blank, joined to Orders.
    m_dialogs.clear();
    TfrmQueryBuilder dlg;
    QVERIFY(dlg.InitConnection(&con));
    dlg.show();
    QBDialogDriver d{dlg};
    // The two tables are dropped at separate points so their boxes do not overlap. The second
    // table whose name starts with O gets the alias O1, and its name, which holds a blank, is
    // written in brackets.
    d.dropTables({QStringLiteral("Orders")}, QPoint(10, 10));
    d.dropTables({QStringLiteral("Order Details")}, QPoint(260, 10));
    d.link(QStringLiteral("Orders"), QStringLiteral("OrderID"), QStringLiteral("Order Details"),
           QStringLiteral("OrderID"));
    d.tick(QStringLiteral("Orders"), QStringLiteral("OrderID"));
    d.tick(QStringLiteral("Order Details"), QStringLiteral("Quantity"));
    d.type(G::ColCriteria, QStringLiteral("Order Details"), QStringLiteral("Quantity"),
           QStringLiteral(">= 100"));
    dlg.findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.SQLLines(),
             (QStringList{"SELECT O.OrderID, O1.Quantity", "FROM Orders AS O, [Order Details] AS O1",
                          "WHERE O.OrderID=O1.OrderID AND O1.Quantity >= 100"}));
    QStringList got = rowsOf(con, dlg.SQLLines());
    QStringList want = rowsOf(con, {"select OrderID, Quantity from [Order Details] where Quantity >= 100"});
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QVERIFY(!got.isEmpty());
    QCOMPARE(got, want);
}

// The test is skipped when no test server is configured. The schema name carries the process id so
// that parallel runs do not share tables. Names are passed in lower case, because PostgreSQL folds
// unquoted identifiers in kSchema to lower case.
void tst_formQueryBuilder::workedExampleOnPostgreSql() {
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    // The tables go into a schema of their own; the table list names them "schema.table".
    const QString schema = QStringLiteral("qbdialog_%1").arg(QCoreApplication::applicationPid());
    QStringList statements{"DROP SCHEMA IF EXISTS " + schema + " CASCADE", "CREATE SCHEMA " + schema,
                           "SET search_path = " + schema};
    statements << kSchema;
    const QString failure = pg.exec(statements);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    AdoConnection con;
    con.setConnectionString(pg.connectionString());
    OpenConnection(con);
    const QString s = schema + QLatin1Char('.');
    const QStringList sql = buildApplyAndFetch(
        con, s + "customers", s + "orders", "customerid", "companyname", "orderdate", "freight",
        {"SELECT c.companyname, o.orderdate FROM " + s + "customers c JOIN " + s +
         "orders o ON c.customerid = o.customerid WHERE o.freight > 100"});
    // The schema is dropped before the comparisons, because a failing QCOMPARE returns at once and
    // would otherwise leave it behind.
    con.close();
    const QString dropped = pg.exec({"DROP SCHEMA IF EXISTS " + schema + " CASCADE"});
    QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
    QCOMPARE(sql.size(), 4);
    // With schema-qualified names the aliases become q and q1.
    QCOMPARE(sql[2], QStringLiteral("WHERE q.customerid=q1.customerid AND q1.freight > 100"));
}

QTEST_MAIN(tst_formQueryBuilder)
#include "tst_formQueryBuilder.moc"
