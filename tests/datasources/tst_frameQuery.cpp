// The query page without the main window: first run, Connect... through the chooser (Access file through the
// scripted file dialog, a connection string with a password through the editor, an ODBC data source, Cancel),
// Reconnect on the other page after a resize, Fetch into the page's result table and its failures, the
// key-press rule, the login dialog of the second opening attempt, and Cancel of a long fetch.
#include "frameQuery.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "DialogService.h"
#include "ModalScript.h"
#include "ModelTester.h"
#include "PgTestServer.h"
#include "RequireOrSkip.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "TestFixtures.h"
#include "UEncrypt.h"
#include "Utils.h"
#include "uParameters.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using modalscript::child;
using modalscript::whenShown;

namespace {

// Shows a 760x480 page with the given object name and waits until it is exposed. It returns
// nullptr if exposure does not happen within QTest's default wait, which is why every caller
// checks the result with QVERIFY.
std::unique_ptr<TframQuery> makePage(const QString& name) {
    auto page = std::make_unique<TframQuery>();
    page->setObjectName(name);
    page->resize(760, 480);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        return nullptr;
    return page;
}

//! A size change of the page, as when the user resizes the window or turns to its tab.
void resizeOnce(TframQuery& page) {
    // Adding one pixel always makes a real size change. processEvents delivers the resize, so the
    // page's handler has run when this returns.
    page.resize(page.width() + 1, page.height());
    QCoreApplication::processEvents();
}

QString status(const TframQuery& page) {
    // The page reports its connection state only through this label's text.
    return page.lblConnected->text();
}

//! Picks an entry of the chooser once it is shown.
void chooseEntry(int index, int limitMs = 15000) {
    // Clicks the radio button grpDatabaseType_<index> in the chooser. If no such button exists,
    // nothing is clicked and the chooser stays up. The default wait is 15000 ms; the Access and
    // ODBC callers pass 60000.
    whenShown(
        QStringLiteral("frmDatabaseType"),
        [index](QWidget* chooser) {
            if (auto* entry =
                    child<QRadioButton>(chooser, qPrintable(QStringLiteral("grpDatabaseType_%1").arg(index))))
                entry->click();
        },
        limitMs);
}

//! Closes the chooser by its window button once it is shown.
void closeChooser() {
    whenShown(QStringLiteral("frmDatabaseType"),
              [](QWidget* chooser) { static_cast<QDialog*>(chooser)->reject(); });
}

//! Answers the connection string editor with a string and OK.
void editorAnswers(const QString& connectionString) {
    whenShown(QStringLiteral("ConnEditForm"), [connectionString](QWidget* editor) {
        // Connection-string mode is selected before the text is set, then OK is clicked.
        child<QRadioButton>(editor, "rbConnectionString")->click();
        child<QLineEdit>(editor, "txtConnectionString")->setText(connectionString);
        child<QPushButton>(editor, "btnOK")->click();
    });
}

//! Answers the "Database Login" dialog; an empty optional presses Cancel. Records the user name it showed.
void loginAnswers(std::optional<QString> password, QString* shownUser = nullptr) {
    // The user name is read before answering, so the test can check which user the dialog offered.
    // An empty optional presses Cancel.
    whenShown(QStringLiteral("LoginDialog"), [password, shownUser](QWidget* login) {
        if (shownUser)
            *shownUser = child<QLineEdit>(login, "txtUserName")->text();
        if (!password) {
            child<QPushButton>(login, "btnCancel")->click();
            return;
        }
        child<QLineEdit>(login, "txtPassword")->setText(*password);
        child<QPushButton>(login, "btnOK")->click();
    });
}

//! Makes the page's "Connection" setting and lets the page pick it up at its next resize.
void offerConnection(TframQuery& page, const QString& connectionString) {
    // Stored in scrambled form, as the page itself writes it. The resize is what lets the page
    // notice the setting and show Reconnect.
    SetParam(QStringLiteral("Connection"), ScramblePasswords(connectionString));
    resizeOnce(page);
}

//! The texts of the message boxes shown (file dialogs left out).
QStringList messages(const ScriptedDialogService& dialogs) {
    // Only entries of kind Message count, so open-file dialogs answered through answerText are
    // left out.
    QStringList texts;
    for (const ScriptedDialogService::Shown& shown : dialogs.shown())
        if (shown.kind == ScriptedDialogService::Kind::Message)
            texts << shown.text;
    return texts;
}

// All three checks must hold: no application cursor, no Qt override cursor, and an empty cursor
// stack. An unpopped busy cursor after a failure shows up here.
bool noBusyCursor() {
    return ScreenCursor() == crDefault && QApplication::overrideCursor() == nullptr &&
           CursorStackDepth() == 0;
}

} // namespace

class tst_frameQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunOffersNothingToFetch();
    void connectThroughChooser_data();
    void connectThroughChooser();
    void passwordTooLongToScrambleIsNotStored();
    void reconnectOnOtherPageRestoresConnectionAndQuery();
    void fetchStoresRowsAndQuery();
    void reloadedComparisonFetchesWithoutConnect();
    void fetchFromServerDatabases_data();
    void fetchFromServerDatabases();
    void fetchFailureKeepsSetting_data();
    void fetchFailureKeepsSetting();
    void keyPressEmptiesGrid_data();
    void keyPressEmptiesGrid();
    void loginDialogOnSecondAttempt_data();
    void loginDialogOnSecondAttempt();
    void reconnectFailureMasksPassword();
    void odbcDataSource();
    void cancelOfLongFetch();

private:
    ScriptedDialogService m_dialogs;
    std::unique_ptr<DialogServiceScope> m_scope;
    // Holds the copied fixture files for the whole run; initTestCase checks that it was created.
    QTemporaryDir m_dir;
    // Passed explicitly wherever a password is needed, because PGPASSWORD is removed from the
    // environment.
    QString m_pgPassword; //!< the PostgreSQL password, kept away from libpq's environment
};

void tst_frameQuery::initTestCase() {
    // libpq would take a missing password from the environment; the login dialog must be asked instead.
    m_pgPassword = PgTestServer::fromEnvironment().password;
    // Removing the variable means a string without a password really fails its silent attempt,
    // which loginDialogOnSecondAttempt depends on.
    qunsetenv("PGPASSWORD");
    QVERIFY(m_dir.isValid());
}

void tst_frameQuery::init() {
    ResetUserParams();
    m_dialogs.clear();
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
    modalscript::misses().clear();
}

void tst_frameQuery::cleanup() {
    m_scope.reset();
    QVERIFY2(modalscript::misses().isEmpty(), qPrintable(modalscript::misses().join(u'\n')));
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(u'\n')));
    // Every answer queued with answerText must have been used by a file dialog.
    QCOMPARE(m_dialogs.pendingAnswers(), 0);
    QVERIFY(noBusyCursor());
}

// With nothing stored, Reconnect is hidden, Fetch and Builder are disabled, and the status is
// empty. The default SQL "select * from blah" is returned by InitialQuery in stored form: each
// line in double quotes, lines joined by '~', as the Query setting in fetchStoresRowsAndQuery
// shows.
void tst_frameQuery::firstRunOffersNothingToFetch() {
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    QVERIFY(!page->btnReconnect->isVisible());
    QVERIFY(!page->btnfetch->isEnabled());
    QVERIFY(!page->btnQBuilder->isEnabled());
    QCOMPARE(status(*page), QString());
    QCOMPARE(page->memQuery->toPlainText(), QStringLiteral("select * from blah"));
    QCOMPARE(page->InitialQuery(), QStringLiteral("\"select * from blah\""));
    QCOMPARE(page->lblStep1->text(), QStringLiteral(" 1. Connection to Database"));
    QCOMPARE(page->lblStep2->text(), QStringLiteral("2. Write SELECT statement or use Query Builder"));
    QCOMPARE(page->lblStep3->text(), QStringLiteral("3. Fetch data from database"));
    QCOMPARE(page->btnConnect->text(), QStringLiteral("C&onnect..."));
    QVERIFY(!page->qryADO->isActive());
    QVERIFY(!page->Results().Active());
}

void tst_frameQuery::connectThroughChooser_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("access_file_through_file_dialog") << "access";
    QTest::newRow("postgres_string_with_password_through_editor") << "postgres";
    QTest::newRow("chooser_closed_without_connection") << "cancel";
}

// Three ways through the chooser. Entry 0 with a queued file answer connects to a copied Access
// file. Entry 3 opens the editor, which answers with a PostgreSQL string. Rejecting the chooser
// gives "FAILED TO CONNECT". expected stays empty only in the cancel row, so it also tells whether
// a connection is expected.
void tst_frameQuery::connectThroughChooser() {
    QFETCH(QString, how);
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    QString expected;
    if (how == QLatin1String("access")) {
        RIRIVAR_REQUIRE(QFile::exists(testsupport::fixturePath(QStringLiteral("access/nwind.mdb"))),
                        testsupport::fixtureMissingReason(QStringLiteral("access/nwind.mdb")));
        const QString file = testsupport::copyFixture(m_dir, QStringLiteral("access/nwind.mdb"));
        QVERIFY(!file.isEmpty());
        // The answer is queued before the click and taken by the open-file dialog the chooser
        // opens; cleanup checks that it was used.
        m_dialogs.answerText(file);
        chooseEntry(0, 60000);
        expected =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
                .arg(file);
    } else if (how == QLatin1String("postgres")) {
        const PgTestServer pg = PgTestServer::fromEnvironment();
        RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
        expected = pg.connectionString(m_pgPassword);
        editorAnswers(expected);
        chooseEntry(3);
    } else {
        closeChooser();
    }
    page->btnConnect->click();

    const bool connected = !expected.isEmpty();
    QCOMPARE(page->conADO->isConnected(), connected);
    QCOMPARE(status(*page), connected ? QStringLiteral("CONNECTED OK") : QStringLiteral("FAILED TO CONNECT"));
    QCOMPARE(page->btnfetch->isEnabled(), connected);
    QCOMPARE(page->btnQBuilder->isEnabled(), connected);
    // The Connection setting is written only on success, and in scrambled form.
    QCOMPARE(GetParam(QStringLiteral("Connection")), connected ? ScramblePasswords(expected) : QString());
    if (how == QLatin1String("postgres")) {
        // The password must not appear in the stored text, yet unscrambling must give back the
        // exact string used.
        QVERIFY(!GetParam(QStringLiteral("Connection")).contains(m_pgPassword));
        QCOMPARE(UnscramblePasswords(GetParam(QStringLiteral("Connection"))), expected);
    }
    if (how == QLatin1String("access")) {
        // First run: the file dialog starts in the current folder; afterwards the file's folder is kept.
        QCOMPARE(m_dialogs.shown().first().kind, ScriptedDialogService::Kind::OpenFile);
        QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("."));
        QCOMPARE(GetParam(QStringLiteral("AccessDirectory")), m_dir.path() + u'/');
    }
    // A page connected by its own dialog never offers Reconnect again in this run.
    resizeOnce(*page);
    QVERIFY(!page->btnReconnect->isVisible());
    QVERIFY(messages(m_dialogs).isEmpty());
}

void tst_frameQuery::passwordTooLongToScrambleIsNotStored() {
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)")}), QString());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    // An earlier value is stored so the test can tell that it was not overwritten.
    SetParam(QStringLiteral("Connection"), QStringLiteral("Provider=SQLite;Data Source=/earlier.db"));
    // SQLite takes no password, so the connection opens; the password is far beyond what scrambling takes.
    const QString longPassword(ScrambleMaxLength + 20, u'x');
    editorAnswers(db.connectionString() + QStringLiteral(";Password=") + longPassword);
    chooseEntry(3);
    page->btnConnect->click();
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
    // Exactly one message warns that the password is too long, and it does not show the password.
    QCOMPARE(messages(m_dialogs).size(), 1);
    QVERIFY2(messages(m_dialogs).first().contains(QStringLiteral("too long")),
             qPrintable(messages(m_dialogs).first()));
    QVERIFY(!messages(m_dialogs).first().contains(longPassword));
    // Never written in plain text: the setting keeps its former value.
    QCOMPARE(GetParam(QStringLiteral("Connection")),
             QStringLiteral("Provider=SQLite;Data Source=/earlier.db"));
}

// The first page connects through the editor and fetches two query lines. After a resize, the
// second page offers Reconnect, which opens the same connection string and shows the same query
// lines. The button stays visible after another resize, and fetching on the second page gives two
// rows (ids 2 and 3 meet id > 1).
void tst_frameQuery::reconnectOnOtherPageRestoresConnectionAndQuery() {
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"),
                      QStringLiteral("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')")}),
             QString());
    auto first = makePage(QStringLiteral("frameQuery1"));
    auto second = makePage(QStringLiteral("frameQuery2"));
    QVERIFY(first && second);
    editorAnswers(db.connectionString());
    chooseEntry(3);
    first->btnConnect->click();
    QCOMPARE(status(*first), QStringLiteral("CONNECTED OK"));
    first->setQueryLines({QStringLiteral("select name"), QStringLiteral("from t where id > 1")});
    // The fetch runs on the first page before the second page reconnects, whose query lines are
    // then expected to equal the first page's.
    first->btnfetchClick();
    QVERIFY(first->qryADO->isActive());

    QVERIFY(!second->btnReconnect->isVisible());
    resizeOnce(*second);
    QVERIFY(second->btnReconnect->isVisible());
    second->btnReconnect->click();
    QCOMPARE(status(*second), QStringLiteral("CONNECTED OK"));
    QCOMPARE(second->conADO->connectionString(), db.connectionString());
    QVERIFY(second->btnfetch->isEnabled());
    QVERIFY(second->btnQBuilder->isEnabled());
    QCOMPARE(second->QueryLines(), first->QueryLines());
    // Reconnect alone does not hide the button; it writes no setting.
    resizeOnce(*second);
    QVERIFY(second->btnReconnect->isVisible());
    second->btnfetchClick();
    QCOMPARE(second->Results().recordCount(), 2);
    QVERIFY(messages(m_dialogs).isEmpty());
}

// The rows come in id order descending (3, 2, 1), so grid row 0 has name "three". Row 1 holds a
// NULL name, which shows as an empty string. The Query setting keeps each line quoted and the
// lines joined by '~'.
void tst_frameQuery::fetchStoresRowsAndQuery() {
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, amount REAL)"),
                      QStringLiteral(
                          "INSERT INTO t VALUES (1, 'one', 1.5), (2, NULL, 2.25), (3, 'three', NULL)")}),
             QString());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    offerConnection(*page, db.connectionString());
    page->btnReconnect->click();
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
    // The tester watches the grid model's signals during the fetch; it stays attached while the
    // tester object is alive.
    const auto tester = testsupport::attachModelTester(page->grid1->model());
    page->setQueryLines({QStringLiteral("select id, name, amount"), QStringLiteral("from t"),
                         QStringLiteral("order by id desc")});
    page->btnfetch->click();

    QVERIFY(page->qryADO->isActive());
    QVERIFY(page->qryADO->resultReleased()); // the rows live in the page's table, not in the driver
    const ResultTable& rows = page->Results();
    QVERIFY(rows.Active());
    QCOMPARE(rows.recordCount(), 3);
    QCOMPARE(rows.fieldCount(), 3);
    QCOMPARE(rows.fieldName(1), QStringLiteral("name"));
    QCOMPARE(page->grid1->model()->rowCount(), 3);
    QCOMPARE(page->grid1->model()->columnCount(), 3);
    QCOMPARE(page->grid1->model()->index(0, 1).data().toString(), QStringLiteral("three"));
    // The NULL of row 1 (id 2) must show as an empty string.
    QCOMPARE(page->grid1->model()->index(1, 1).data().toString(), QString());
    QCOMPARE(GetParam(QStringLiteral("Query")),
             QStringLiteral("\"select id, name, amount\"~\"from t\"~\"order by id desc\""));
    QVERIFY(messages(m_dialogs).isEmpty());
    QVERIFY(noBusyCursor());
    // Fetch changes neither the buttons nor the status.
    QVERIFY(page->btnfetch->isEnabled());
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
}

// A connection string set directly, without Connect..., is opened by Fetch itself. setQueryText
// parses the stored form ("line"~"line") back into two lines. After the fetch, the page shows the
// connected text and enables Fetch and Builder.
void tst_frameQuery::reloadedComparisonFetchesWithoutConnect() {
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"),
                      QStringLiteral("INSERT INTO t VALUES (1, 'one'), (2, 'two')")}),
             QString());
    auto page = makePage(QStringLiteral("frameQuery2"));
    QVERIFY(page);
    // What a reloaded saved comparison does: set the string and the SQL, then Fetch.
    page->conADO->setConnectionString(db.connectionString());
    QVERIFY(!page->conADO->isConnected());
    page->setQueryText(QStringLiteral("\"select name from t\"~\"order by id\""));
    page->btnfetchClick();
    QVERIFY(page->conADO->isConnected());
    QVERIFY(page->qryADO->isActive());
    QCOMPARE(page->Results().recordCount(), 2);
    QCOMPARE(page->QueryLines(),
             (QStringList{QStringLiteral("select name from t"), QStringLiteral("order by id")}));
    // The page now works on an open connection: it says so, and Fetch and Builder... are usable again
    // (the user edits the reloaded SQL and fetches it without going through Connect...).
    QVERIFY(page->btnfetch->isEnabled());
    QVERIFY(page->btnQBuilder->isEnabled());
    QCOMPARE(status(*page), QString::fromLatin1(TframQuery::ConnectedText));
    QVERIFY(messages(m_dialogs).isEmpty());
}

// The same PostgreSQL server is reached either through libpq or through the ririvar_pg ODBC data
// source.
void tst_frameQuery::fetchFromServerDatabases_data() {
    QTest::addColumn<QString>("route");
    QTest::newRow("postgres_through_libpq") << "postgres";
    QTest::newRow("postgres_through_odbc_data_source") << "odbc";
}

// generate_series fills 20000 rows labelled "row 1" to "row 20000", so grid row 19999 must read
// "row 20000". A second fetch on the same connection proves that the first result no longer holds
// it.
void tst_frameQuery::fetchFromServerDatabases() {
    QFETCH(QString, route);
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    if (route == QLatin1String("odbc"))
        RIRIVAR_REQUIRE(testsupport::odbcConfigured(), testsupport::odbcMissingReason());
    QCOMPARE(
        pg.exec(
            {QStringLiteral("DROP TABLE IF EXISTS page_rows"),
             QStringLiteral("CREATE TABLE page_rows (id integer, label text, amount numeric(10,2))"),
             QStringLiteral(
                 "INSERT INTO page_rows SELECT g, 'row ' || g, g * 1.25 FROM generate_series(1, 20000) g")},
            m_pgPassword),
        QString());
    // The ODBC string names the data source ririvar_pg and passes the user and password in the
    // string.
    const QString connection = route == QLatin1String("odbc")
                                   ? QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data "
                                                    "Source=ririvar_pg;User ID=%1;Password=%2")
                                         .arg(pg.user, m_pgPassword)
                                   : pg.connectionString(m_pgPassword);
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    offerConnection(*page, connection);
    page->btnReconnect->click();
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
    page->setQueryLines({QStringLiteral("select id, label, amount from page_rows order by id")});
    page->btnfetchClick();
    QVERIFY2(messages(m_dialogs).isEmpty(), qPrintable(messages(m_dialogs).join(u'\n')));
    QVERIFY(page->qryADO->isActive());
    QCOMPARE(page->Results().recordCount(), 20000);
    QCOMPARE(page->grid1->model()->index(19999, 1).data().toString(), QStringLiteral("row 20000"));
    // The connection is free for the next statement: the driver's cursor went after the copy.
    page->setQueryLines({QStringLiteral("select count(*) from page_rows")});
    page->btnfetchClick();
    QCOMPARE(page->Results().recordCount(), 1);
}

// messagePart is a text the single message must contain. An empty part accepts any message,
// because contains("") is always true, while the test still requires the message to be non-empty.
void tst_frameQuery::fetchFailureKeepsSetting_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("empty_sql_box") << QStringList() << "";
    QTest::newRow("one_empty_line") << QStringList{QString()} << "";
    QTest::newRow("unknown_table") << QStringList{QStringLiteral("select * from missing")} << "missing";
    QTest::newRow("syntax_error") << QStringList{QStringLiteral("select from where")} << "";
    QTest::newRow("writing_statement_refused") << QStringList{QStringLiteral("delete from t")} << "";
}

// A successful first fetch writes the Query setting. The failing fetch must then leave the query
// and results inactive, empty the grid, keep the setting, show exactly one message, and restore
// the cursor. The connection must still serve a later fetch.
void tst_frameQuery::fetchFailureKeepsSetting() {
    QFETCH(QStringList, sql);
    QFETCH(QString, messagePart);
    TempSqliteFile db;
    QCOMPARE(
        db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)"), QStringLiteral("INSERT INTO t VALUES (1)")}),
        QString());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    offerConnection(*page, db.connectionString());
    page->btnReconnect->click();
    page->setQueryLines({QStringLiteral("select id from t")});
    page->btnfetchClick();
    QVERIFY(page->qryADO->isActive());
    const QString before = GetParam(QStringLiteral("Query"));

    page->setQueryLines(sql);
    page->btnfetchClick();
    QVERIFY(!page->qryADO->isActive());
    QVERIFY(!page->Results().Active());
    QCOMPARE(page->grid1->model()->rowCount(), 0);
    QCOMPARE(GetParam(QStringLiteral("Query")), before);
    QCOMPARE(messages(m_dialogs).size(), 1);
    QVERIFY(!messages(m_dialogs).first().isEmpty());
    QVERIFY2(messages(m_dialogs).first().contains(messagePart), qPrintable(messages(m_dialogs).first()));
    QVERIFY(noBusyCursor());
    // The table itself is untouched: the database refused the write.
    page->setQueryLines({QStringLiteral("select count(*) from t")});
    page->btnfetchClick();
    QCOMPARE(page->Results().recordCount(), 1);
}

// Any key press counts, even an arrow key or Shift alone, which edit nothing.
void tst_frameQuery::keyPressEmptiesGrid_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("arrow_key") << int(Qt::Key_Down) << int(Qt::NoModifier);
    QTest::newRow("modifier_alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier);
}

// After a fetch, a key press in the SQL box closes the query and empties the grid. The connection,
// the Query setting and the "CONNECTED OK" status stay as they were.
void tst_frameQuery::keyPressEmptiesGrid() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)"),
                      QStringLiteral("INSERT INTO t VALUES (1), (2)")}),
             QString());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    offerConnection(*page, db.connectionString());
    page->btnReconnect->click();
    page->setQueryLines({QStringLiteral("select id from t")});
    page->btnfetchClick();
    QCOMPARE(page->grid1->model()->rowCount(), 2);
    const QString query = GetParam(QStringLiteral("Query"));

    // The key is sent to memQuery directly; focus is set first so it arrives as a user's key
    // would.
    page->memQuery->setFocus();
    QTest::keyClick(page->memQuery, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!page->qryADO->isActive());
    QCOMPARE(page->grid1->model()->rowCount(), 0);
    QVERIFY(page->conADO->isConnected()); // Fetched -> Connected
    QCOMPARE(GetParam(QStringLiteral("Query")), query);
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
}

// Both answers to the login dialog are tried: OK with the password, and Cancel.
void tst_frameQuery::loginDialogOnSecondAttempt_data() {
    QTest::addColumn<bool>("answerOk");
    QTest::newRow("ok_with_password_connects") << true;
    QTest::newRow("cancel_fails_to_connect") << false;
}

// Without a password in the string, the silent attempt fails and a login dialog follows, prefilled
// with the string's user. OK with the password connects. Cancel fails with one message ending in
// "\r\n while trying to connection with \r\n" and the string.
void tst_frameQuery::loginDialogOnSecondAttempt() {
    QFETCH(bool, answerOk);
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    // No password in the string: the silent attempt fails and the login dialog asks.
    const QString withoutPassword =
        QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4")
            .arg(pg.host, pg.port, pg.database, pg.user);
    offerConnection(*page, withoutPassword);
    QString shownUser;
    // An empty optional makes the scripted login dialog press Cancel.
    loginAnswers(answerOk ? std::optional<QString>(m_pgPassword) : std::nullopt, &shownUser);
    page->btnReconnect->click();
    QCOMPARE(shownUser, pg.user);
    QCOMPARE(page->conADO->isConnected(), answerOk);
    QCOMPARE(status(*page), answerOk ? QStringLiteral("CONNECTED OK") : QStringLiteral("FAILED TO CONNECT"));
    QCOMPARE(page->btnfetch->isEnabled(), answerOk);
    if (answerOk) {
        QVERIFY(messages(m_dialogs).isEmpty());
    } else {
        QCOMPARE(messages(m_dialogs).size(), 1);
        QVERIFY2(messages(m_dialogs).first().endsWith(
                     QStringLiteral("\r\n while trying to connection with \r\n") + withoutPassword),
                 qPrintable(messages(m_dialogs).first()));
    }
}

// The wrong password contains ';', so it is put in double quotes inside the string. After Cancel
// at the login, the single message must show Password=*** and no part of the password.
void tst_frameQuery::reconnectFailureMasksPassword() {
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    auto page = makePage(QStringLiteral("frameQuery2"));
    QVERIFY(page);
    const QString wrong = QStringLiteral("Wr0ng;Secret");
    const QString stored = pg.connectionString(QStringLiteral("\"%1\"").arg(wrong));
    offerConnection(*page, stored);
    loginAnswers(std::nullopt);
    page->btnReconnect->click();
    QCOMPARE(status(*page), QStringLiteral("FAILED TO CONNECT"));
    QCOMPARE(messages(m_dialogs).size(), 1);
    const QString shown = messages(m_dialogs).first();
    QVERIFY2(!shown.contains(QStringLiteral("Wr0ng")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Password=***")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral(" while trying to connection with ")), qPrintable(shown));
}

// Chooser entry 2 opens the ODBC dialog, whose list is captured. The script selects ririvar_access
// and clicks Connect. The list must be sorted without regard to case, and the page must hold the
// string for that data source.
void tst_frameQuery::odbcDataSource() {
    RIRIVAR_REQUIRE(testsupport::odbcConfigured(), testsupport::odbcMissingReason());
    RIRIVAR_REQUIRE(!qEnvironmentVariableIsEmpty("RIRIVAR_ACCESS_FILE"),
                    QStringLiteral("the run has no ririvar_access data source (RIRIVAR_ACCESS_FILE unset)"));
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    QStringList listed;
    whenShown(QStringLiteral("frmODBCConnect"), [&listed](QWidget* dialog) {
        auto* list = child<QListWidget>(dialog, "lbxODBCSources");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // If the data source is missing, nothing is selected and the later check for it in the
        // list fails.
        const QList<QListWidgetItem*> found =
            list->findItems(QStringLiteral("ririvar_access"), Qt::MatchExactly);
        if (!found.isEmpty())
            found.first()->setSelected(true);
        child<QPushButton>(dialog, "btnConnect")->click();
    });
    chooseEntry(2, 60000);
    page->btnConnect->click();
    QVERIFY(listed.contains(QStringLiteral("ririvar_access")));
    QStringList sorted = listed;
    // A copy sorted without regard to case must equal the captured list, which proves the dialog's
    // order.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(listed, sorted);
    QCOMPARE(status(*page), QStringLiteral("CONNECTED OK"));
    QCOMPARE(page->conADO->connectionString(),
             QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_access"));
    page->setQueryLines({QStringLiteral("select CustomerID from Customers")});
    page->btnfetchClick();
    QVERIFY(page->Results().recordCount() > 0);
    QVERIFY(messages(m_dialogs).isEmpty());
}

// The recursive query never ends, so only Cancel in the progress dialog stops it. The dialog must
// not appear before one second and must show a "Rows fetched: " count. After Cancel, nothing stays
// active, the Query setting keeps "before", no message appears, the cursor is restored, and the
// next fetch works.
void tst_frameQuery::cancelOfLongFetch() {
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)")}), QString());
    auto page = makePage(QStringLiteral("frameQuery1"));
    QVERIFY(page);
    offerConnection(*page, db.connectionString());
    page->btnReconnect->click();
    // "before" lets the test see that a cancelled fetch does not write the Query setting.
    SetParam(QStringLiteral("Query"), QStringLiteral("before"));
    // Rows without end: only Cancel ends this fetch.
    page->setQueryLines({QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c)"),
                         QStringLiteral("select x from c")});
    bool cancelShown = false;
    QString rowsText;
    whenShown(QStringLiteral("frmFetchProgress"), [&](QWidget* progress) {
        cancelShown = true;
        rowsText = child<QLabel>(progress, "lblRows")->text();
        child<QPushButton>(progress, "btnCancel")->click();
    });
    QElapsedTimer clock;
    clock.start();
    page->btnfetchClick();
    QVERIFY(cancelShown);
    // Because the click runs the fetch synchronously until Cancel, the elapsed time shows when the
    // progress dialog first appeared.
    QVERIFY2(clock.elapsed() >= 1000, "the progress dialog appears only after a second");
    QVERIFY(rowsText.startsWith(QStringLiteral("Rows fetched: ")));
    QVERIFY(!page->qryADO->isActive());
    QVERIFY(!page->Results().Active());
    QCOMPARE(GetParam(QStringLiteral("Query")), QStringLiteral("before"));
    QVERIFY(messages(m_dialogs).isEmpty());
    QVERIFY(noBusyCursor());
    // The connection serves the next fetch.
    page->setQueryLines({QStringLiteral("select count(*) from t")});
    page->btnfetchClick();
    QCOMPARE(page->Results().recordCount(), 1);
}

RIRIVAR_TEST_MAIN(tst_frameQuery)
#include "tst_frameQuery.moc"
