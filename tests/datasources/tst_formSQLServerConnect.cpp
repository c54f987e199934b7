// The SQL Server connection dialog. No SQL Server runs here: the server and database lists come from a
// catalog installed by the test (behind the platform's interface) or from a FreeTDS configuration file the
// test writes; connections are tried against a closed port on 127.0.0.1.
#include "formSQLServerConnect.h"

#include "AdoConnection.h"
#include "ConnectionStringEntries.h"
#include "DialogService.h"
#include "ERirivar.h"
#include "ModalScript.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "SqlServerList.h"
#include "TempSqliteFile.h"
#include "UEncrypt.h"
#include "Utils.h"
#include "uParameters.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using modalscript::child;
using modalscript::whenShown;

namespace {

//! A catalog with fixed answers that counts how often it is asked.
class FixedCatalog : public SqlServerCatalog {
public:
    // Returned by canListServers. When false, the dialog is expected to show the typed
    // edServersList instead of the server combo, as withoutServerListTheNameIsTyped checks.
    bool canList = true;
    // Handed back as is by availableServers, with duplicates and letter case kept, so the merge
    // test can see what the dialog keeps and what it drops.
    QStringList available;
    QStringList registered;
    // Returned by databases only when the connection is open and databaseError is empty; the order
    // is kept, so the dialog can be checked for not sorting.
    QStringList databaseNames;
    // A non-empty text makes databases throw ERirivarError with exactly this text, which the
    // dialog is expected to show after its own prefix.
    QString databaseError;
    // Only availableServers and databases count their calls; registeredServers is not counted.
    int serverCalls = 0;
    int databaseCalls = 0;

    [[nodiscard]] bool canListServers() const override { return canList; }
    // Counting each call lets serverListMergesRegisteredServers prove the list is fetched once per
    // opening of the dialog, not once per popup.
    [[nodiscard]] QStringList availableServers() override {
        ++serverCalls;
        return available;
    }
    [[nodiscard]] QStringList registeredServers() override { return registered; }
    // The counter goes up before any check, so a call that throws still counts. A closed
    // connection is reported before databaseError is looked at.
    [[nodiscard]] QStringList databases(AdoConnection& connection) override {
        ++databaseCalls;
        if (!connection.isConnected())
            throw ERirivarError(QStringLiteral("not connected"));
        if (!databaseError.isEmpty())
            throw ERirivarError(databaseError);
        return databaseNames;
    }
};

//! Installs a catalog for a scope.
struct CatalogScope {
    // setSqlServerCatalog returns the catalog it replaces, and the destructor puts that one back,
    // so scopes nest in last-in, first-out order. Each test declares the catalog before its scope,
    // so the scope is destroyed first and never leaves a dead catalog installed.
    explicit CatalogScope(SqlServerCatalog* catalog)
        : previous(setSqlServerCatalog(catalog)) {}
    ~CatalogScope() { setSqlServerCatalog(previous); }
    SqlServerCatalog* previous;
};

// Searches the dialog's children recursively for an object of type T with that object name and
// returns nullptr when none matches.
template <typename T> T* find(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

// Collects the item texts in index order, so a comparison checks both the content and the order of
// the list.
QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

//! A port on 127.0.0.1 where nothing listens.
constexpr int closedPort = 1;

} // namespace

// QtTest runs init before each slot and cleanup after it, so every test starts from reset settings
// and a freshly installed scripted dialog service.
class tst_formSQLServerConnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void connectionStrings_data();
    void connectionStrings();
    void storedSettingsFillTheDialog_data();
    void storedSettingsFillTheDialog();
    void okWithoutDatabase();
    void okAgainstClosedPortFailsQuickly_data();
    void okAgainstClosedPortFailsQuickly();
    void serverListMergesRegisteredServers();
    void serverListFromFreeTdsConfiguration();
    void withoutServerListTheNameIsTyped();
    void databaseListFromOpenConnection_data();
    void databaseListFromOpenConnection();

private:
    // Records message boxes instead of showing them. m_scope installs it as the dialog service for
    // one test at a time.
    ScriptedDialogService m_dialogs;
    std::unique_ptr<DialogServiceScope> m_scope;
};

void tst_formSQLServerConnect::init() {
    // Clears the stored user parameters, so each test starts as a first use unless it writes
    // settings itself.
    ResetUserParams();
    m_dialogs.clear();
    // Replacing the unique_ptr installs a fresh scope. cleanup resets it first, so the service is
    // removed before the checks run.
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
    // Clears the failures that whenShown scripts recorded during an earlier test.
    modalscript::misses().clear();
}

void tst_formSQLServerConnect::cleanup() {
    // Uninstalls the scripted service before checking. The checks then require that no scripted
    // window was left unanswered, that no dialog errors were recorded, and that every busy cursor
    // the dialog pushed was popped again.
    m_scope.reset();
    QVERIFY2(modalscript::misses().isEmpty(), qPrintable(modalscript::misses().join(u'\n')));
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(u'\n')));
    QCOMPARE(ScreenCursor(), crDefault);
    QCOMPARE(CursorStackDepth(), 0);
}

// Each row gives the dialog's inputs and the exact string expected. Keys come in a fixed order.
// Windows authentication writes Integrated Security=SSPI and drops the user and password. A SQL
// login writes Password and User ID with Persist Security Info=True.
void tst_formSQLServerConnect::connectionStrings_data() {
    QTest::addColumn<bool>("ntAccount");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    // The user and password are "ignored" text and must not appear in the result.
    QTest::newRow("windows_authentication") << true << "DBHOST\\SQL2019"
                                            << "Northwind"
                                            << "ignored"
                                            << "ignored"
                                            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist "
                                               "Security Info=False;Initial Catalog=Northwind;"
                                               "Data Source=DBHOST\\SQL2019";
    QTest::newRow("sql_server_login")
        << false << "db1,1433"
        << "sales"
        << "sa"
        << "s3cret"
        << "Provider=SQLOLEDB.1;Password=s3cret;Persist Security Info=True;User ID=sa;Initial Catalog=sales;"
           "Data Source=db1,1433";
    // A value with ';' is wrapped in double quotes: p;w becomes "p;w".
    QTest::newRow("password_with_semicolon_is_quoted")
        << false << "db1"
        << "sales"
        << "sa"
        << "p;w"
        << "Provider=SQLOLEDB.1;Password=\"p;w\";Persist Security Info=True;User ID=sa;Initial Catalog=sales;"
           "Data Source=db1";
    // Embedded double quotes are doubled inside the quotes, so a"b'c becomes "a""b'c"; the single
    // quote is left as it is.
    QTest::newRow("quotes_in_password_doubled") << false << "db1"
                                                << "sales"
                                                << "sa"
                                                << "a\"b'c"
                                                << "Provider=SQLOLEDB.1;Password=\"a\"\"b'c\";Persist "
                                                   "Security Info=True;User ID=sa;Initial Catalog=sales;"
                                                   "Data Source=db1";
    // Leading or trailing blanks also force quoting, so " pw" becomes "\" pw\"" and the blanks
    // survive instead of being trimmed.
    QTest::newRow("edge_blanks_kept") << false << "db1"
                                      << " old db "
                                      << "sa"
                                      << " pw"
                                      << "Provider=SQLOLEDB.1;Password=\" pw\";Persist Security "
                                         "Info=True;User ID=sa;Initial Catalog=\" old db \";"
                                         "Data Source=db1";
    // Empty values are written bare, as "Initial Catalog=;" and a trailing "Data Source=", with no
    // quotes.
    QTest::newRow("empty_values")
        << true << ""
        << ""
        << ""
        << ""
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
           "Initial Catalog=;Data Source=";
}

void tst_formSQLServerConnect::connectionStrings() {
    QFETCH(bool, ntAccount);
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    // BuildConnectionString is static, so the string can be checked without creating a dialog.
    const QString built =
        TfrmSQLServerConnect::BuildConnectionString(ntAccount, server, database, user, password);
    QCOMPARE(built, expected);
    // Every value reads back exactly as entered.
    const ConnectionStringEntries entries = ConnectionStringEntries::parse(built);
    QCOMPARE(entries.value(QStringLiteral("Data Source")), server.trimmed() == server ? server : server);
    // Parsing the built string back must undo the quoting, so " old db " reads back with its
    // blanks.
    QCOMPARE(entries.value(QStringLiteral("Initial Catalog")), database);
    // Windows-authentication strings carry no Password or User ID keys, so those two values are
    // checked only for SQL logins.
    if (!ntAccount) {
        QCOMPARE(entries.value(QStringLiteral("Password")), password);
        QCOMPARE(entries.value(QStringLiteral("User ID")), user);
    }
}

// An empty isNTAccount means nothing is stored (first use, which opens with Windows
// authentication); "-1" also selects it, and "0" or any other stored value selects the SQL login.
void tst_formSQLServerConnect::storedSettingsFillTheDialog_data() {
    QTest::addColumn<QString>("isNTAccount");
    QTest::addColumn<bool>("windows");
    QTest::newRow("first_use_windows_authentication") << "" << true;
    QTest::newRow("stored_minus_one_windows") << "-1" << true;
    QTest::newRow("stored_zero_sql_login") << "0" << false;
    QTest::newRow("any_other_value_sql_login") << "1" << false;
}

void tst_formSQLServerConnect::storedSettingsFillTheDialog() {
    QFETCH(QString, isNTAccount);
    QFETCH(bool, windows);
    FixedCatalog catalog;
    const CatalogScope scope(&catalog);
    // Settings are written only when a value is given, so the first-use row sees the defaults:
    // empty texts and Windows authentication.
    if (!isNTAccount.isEmpty()) {
        SetParam(QStringLiteral("isNTAccount"), isNTAccount);
        SetParam(QStringLiteral("ServerName"), QStringLiteral("db1"));
        SetParam(QStringLiteral("DBname"), QStringLiteral("sales"));
        SetParam(QStringLiteral("UserName"), QStringLiteral("reporter"));
        // The password is stored scrambled under "Vicinity". The dialog is expected to show the
        // plain "pa;ss" in its masked field.
        SetParam(QStringLiteral("Vicinity"), ScrambleText(QStringLiteral("pa;ss")));
    }
    AdoConnection connection;
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    bool checked = false;
    // The callback runs inside Execute's modal loop, once a window with this object name is shown;
    // checked proves that it ran at all.
    whenShown(QStringLiteral("frmSQLServerConnect"), [&](QWidget* shown) {
        QCOMPARE(shown->windowTitle(), QStringLiteral("SQL Connect Dialog"));
        QCOMPARE(find<QRadioButton>(shown, "grpSecurity_0")->isChecked(), windows);
        QCOMPARE(find<QRadioButton>(shown, "grpSecurity_1")->isChecked(), !windows);
        // The user name and password fields and their labels are enabled only for a SQL login.
        for (const char* name : {"txtUserName", "txtPassword", "lblUserName", "lblPWD"})
            QCOMPARE(find<QWidget>(shown, name)->isEnabled(), !windows);
        const bool stored = !isNTAccount.isEmpty();
        QCOMPARE(find<QComboBox>(shown, "cboServersList")->currentText(),
                 stored ? QStringLiteral("db1") : QString());
        QCOMPARE(find<QComboBox>(shown, "cboDatabaseList")->currentText(),
                 stored ? QStringLiteral("sales") : QString());
        QCOMPARE(find<QLineEdit>(shown, "txtUserName")->text(),
                 stored ? QStringLiteral("reporter") : QString());
        QCOMPARE(find<QLineEdit>(shown, "txtPassword")->text(), stored ? QStringLiteral("pa;ss") : QString());
        QCOMPARE(find<QLineEdit>(shown, "txtPassword")->echoMode(), QLineEdit::Password);
        checked = true;
        // Switching the authentication enables the two fields.
        find<QRadioButton>(shown, "grpSecurity_1")->click();
        QVERIFY(find<QLineEdit>(shown, "txtUserName")->isEnabled());
        find<QPushButton>(shown, "btnCancel")->click();
    });
    // Cancel makes Execute return false. The connection is never opened and no message box
    // appears.
    QVERIFY(!dialog.Execute());
    QVERIFY(checked);
    QVERIFY(!connection.isConnected());
    QVERIFY(m_dialogs.shown().isEmpty());
}

// With a server but an empty database, OK is refused with one message. The dialog stays open, the
// connection string stays empty, and no ServerName setting is written.
void tst_formSQLServerConnect::okWithoutDatabase() {
    FixedCatalog catalog;
    const CatalogScope scope(&catalog);
    AdoConnection connection;
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    dialog.setServerName(QStringLiteral("db1"));
    // Shown without a modal loop, so the buttons can be clicked directly from the test.
    dialog.show();
    find<QPushButton>(&dialog, "btnOk")->click();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("No database selected")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(connection.connectionString(), QString()); // no attempt
    QCOMPARE(GetParam(QStringLiteral("ServerName")), QString());
}

// Both routes lead to a real connection attempt: OK with a SQL login, and Test with Windows
// authentication.
void tst_formSQLServerConnect::okAgainstClosedPortFailsQuickly_data() {
    QTest::addColumn<bool>("ntAccount");
    QTest::addColumn<QString>("button");
    QTest::newRow("ok_with_sql_login") << false << "btnOk";
    QTest::newRow("test_with_windows_authentication") << true << "btnTest";
}

void tst_formSQLServerConnect::okAgainstClosedPortFailsQuickly() {
    QFETCH(bool, ntAccount);
    QFETCH(QString, button);
    FixedCatalog catalog;
    const CatalogScope scope(&catalog);
    AdoConnection connection;
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    dialog.show();
    const QString server = QStringLiteral("127.0.0.1,%1").arg(closedPort);
    find<QComboBox>(&dialog, "cboServersList")->setEditText(server);
    find<QComboBox>(&dialog, "cboDatabaseList")->setEditText(QStringLiteral("master"));
    // grpSecurity_0 is Windows authentication and grpSecurity_1 is the SQL login.
    find<QRadioButton>(&dialog, ntAccount ? "grpSecurity_0" : "grpSecurity_1")->click();
    if (!ntAccount) {
        find<QLineEdit>(&dialog, "txtUserName")->setText(QStringLiteral("sa"));
        find<QLineEdit>(&dialog, "txtPassword")->setText(QStringLiteral("Top;Secret"));
    }
    QElapsedTimer clock;
    // The click runs the attempt synchronously, so the timer measures only the connection attempt.
    clock.start();
    find<QPushButton>(&dialog, qPrintable(button))->click();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // With Windows authentication, empty user and password are passed, matching what the dialog
    // sends when those fields are disabled.
    QCOMPARE(connection.connectionString(),
             TfrmSQLServerConnect::BuildConnectionString(
                 ntAccount, server, QStringLiteral("master"), ntAccount ? QString() : QStringLiteral("sa"),
                 ntAccount ? QString() : QStringLiteral("Top;Secret")));
    QVERIFY(!connection.isConnected());
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_dialogs.texts().size(), 1);
    const QString shown = m_dialogs.texts().first();
    QVERIFY2(shown.startsWith(QStringLiteral("Wrong connection parameters\r\n")), qPrintable(shown));
    // Requiring more than the prefix proves that the driver's reason follows the fixed text.
    QVERIFY2(shown.size() > int(qstrlen("Wrong connection parameters\r\n")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Top;Secret")), qPrintable(shown));
    // Nothing is stored by a failed attempt.
    QCOMPARE(GetParam(QStringLiteral("ServerName")), QString());
    // isNTAccount is also left unset, so no part of the settings is saved by a failure.
    QCOMPARE(GetParam(QStringLiteral("isNTAccount")), QString());
}

// The available list is beta, Gamma, Gamma and the registered list is alpha, BETA. The result
// beta, Gamma, Gamma, alpha shows that the available names are kept as returned, duplicate
// included. A registered name is appended only if it is not already listed without regard to case:
// BETA is dropped because beta is there, and alpha is added.
void tst_formSQLServerConnect::serverListMergesRegisteredServers() {
    FixedCatalog catalog;
    catalog.available = {QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("Gamma")};
    catalog.registered = {QStringLiteral("alpha"), QStringLiteral("BETA")};
    const CatalogScope scope(&catalog);
    AdoConnection connection;
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    // Listing the servers is expected to empty the database text, so "old" must be gone from both
    // the combo and DatabaseName.
    dialog.setDatabaseName(QStringLiteral("old"));
    dialog.show();
    auto* servers = find<QComboBox>(&dialog, "cboServersList");
    // canList is true, so the combo is shown and the typed edit stays hidden.
    QVERIFY(servers->isVisible());
    QVERIFY(!find<QLineEdit>(&dialog, "edServersList")->isVisible());
    // Opening the popup is what fetches the list; hiding it right away leaves the items in place
    // for the check.
    servers->showPopup();
    servers->hidePopup();
    QCOMPARE(items(servers), (QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"),
                                          QStringLiteral("Gamma"), QStringLiteral("alpha")}));
    QCOMPARE(find<QComboBox>(&dialog, "cboDatabaseList")->currentText(), QString());
    QCOMPARE(dialog.DatabaseName(), QString());
    // Listed at most once per opening of the dialog.
    servers->showPopup();
    servers->hidePopup();
    QCOMPARE(catalog.serverCalls, 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The file holds a [global] section and the sections reports, Archive and REPORTS.
// registeredServers is expected to give the section names without global, in file order, dropping
// REPORTS as a case-insensitive duplicate of reports. availableServers gives nothing.
void tst_formSQLServerConnect::serverListFromFreeTdsConfiguration() {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("freetds.conf"));
    {
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[global]\n\ttds version = 7.4\n[reports]\n\thost = 10.0.0.5\n\tport = 1433\n"
                   "[Archive]\n\thost = archive.example\n[REPORTS]\n\thost = 10.0.0.6\n");
    }
    // The earlier value is saved so it can be put back afterwards. A null QByteArray means the
    // variable was unset, which is different from being set to empty.
    const QByteArray before = qgetenv("FREETDSCONF");
    // FREETDSCONF points the FreeTDS catalog at the file written above.
    qputenv("FREETDSCONF", conf.toLocal8Bit());
    FreeTdsSqlServerCatalog freeTds;
    const CatalogScope scope(&freeTds);
    QCOMPARE(freeTds.registeredServers(),
             (QStringList{QStringLiteral("reports"), QStringLiteral("Archive")}));
    QCOMPARE(freeTds.availableServers(), QStringList());
    AdoConnection connection;
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    dialog.show();
    // Whether this catalog can list servers depends on the platform. Without a list, the dialog
    // falls back to the typed edit.
    if (freeTds.canListServers()) {
        auto* servers = find<QComboBox>(&dialog, "cboServersList");
        servers->showPopup();
        servers->hidePopup();
        QCOMPARE(items(servers), (QStringList{QStringLiteral("reports"), QStringLiteral("Archive")}));
    } else {
        QVERIFY(find<QLineEdit>(&dialog, "edServersList")->isVisible());
    }
    // Unsets the variable when it was unset before, so later tests see the same environment as
    // before this one.
    if (before.isNull())
        qunsetenv("FREETDSCONF");
    else
        qputenv("FREETDSCONF", before);
}

// With canList false, only the line edit is shown, and typing into it sets ServerName. F5 in the
// edit empties the database text and lists the databases from the open connection, without ever
// asking for servers.
void tst_formSQLServerConnect::withoutServerListTheNameIsTyped() {
    // A real SQLite file gives a connection that actually opens, which FixedCatalog::databases
    // requires.
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)")}), QString());
    FixedCatalog catalog;
    catalog.canList = false;
    catalog.databaseNames = {QStringLiteral("master"), QStringLiteral("sales")};
    const CatalogScope scope(&catalog);
    AdoConnection connection;
    connection.setConnectionString(db.connectionString());
    // Turns off the login prompt, so open cannot bring up a login dialog during the test.
    connection.setLoginPrompt(false);
    connection.open();
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    dialog.setDatabaseName(QStringLiteral("typed"));
    dialog.show();
    dialog.activateWindow();
    // Key clicks reach the edit only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* typed = find<QLineEdit>(&dialog, "edServersList");
    QVERIFY(typed->isVisible());
    QVERIFY(!find<QComboBox>(&dialog, "cboServersList")->isVisible());
    QTest::keyClicks(typed, QStringLiteral("db9"));
    QCOMPARE(dialog.ServerName(), QStringLiteral("db9"));
    // F5: the database text is emptied, then the databases are listed again.
    QTest::keyClick(typed, Qt::Key_F5);
    auto* databases = find<QComboBox>(&dialog, "cboDatabaseList");
    // The "typed" database name set before showing the dialog has been cleared by F5.
    QCOMPARE(databases->currentText(), QString());
    QCOMPARE(items(databases), (QStringList{QStringLiteral("master"), QStringLiteral("sales")}));
    // No server listing took place, because the catalog says it cannot list.
    QCOMPARE(catalog.serverCalls, 0);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void tst_formSQLServerConnect::databaseListFromOpenConnection_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    // An empty error means listing succeeds and no message is expected.
    QTest::newRow("names_in_server_order") << ""
                                           << "";
    // On failure, the message is the fixed "Couldn't get database list" line, then CR LF, then the
    // catalog's error text.
    QTest::newRow("listing_fails") << "permission denied"
                                   << "Couldn't get database list\r\npermission denied";
}

// Opening the database popup lists the databases once through the catalog, using the connection
// that is already open. On success the items keep the catalog's order (tempdb, master, Sales,
// unsorted). On failure the list stays empty and one message appears.
void tst_formSQLServerConnect::databaseListFromOpenConnection() {
    QFETCH(QString, error);
    QFETCH(QString, message);
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)")}), QString());
    FixedCatalog catalog;
    catalog.databaseNames = {QStringLiteral("tempdb"), QStringLiteral("master"), QStringLiteral("Sales")};
    catalog.databaseError = error;
    const CatalogScope scope(&catalog);
    AdoConnection connection;
    connection.setConnectionString(db.connectionString());
    connection.setLoginPrompt(false);
    connection.open();
    TfrmSQLServerConnect dialog;
    dialog.setConnection(&connection);
    dialog.show();
    auto* databases = find<QComboBox>(&dialog, "cboDatabaseList");
    databases->showPopup();
    databases->hidePopup();
    // Exactly one call per popup, whether the call succeeds or throws.
    QCOMPARE(catalog.databaseCalls, 1);
    if (error.isEmpty()) {
        QCOMPARE(items(databases), catalog.databaseNames);
        QVERIFY(m_dialogs.shown().isEmpty());
    } else {
        QCOMPARE(items(databases), QStringList());
        QCOMPARE(m_dialogs.texts(), QStringList{message});
    }
    // The list comes from the connection that is open: it was not reopened.
    QCOMPARE(connection.connectionString(), db.connectionString());
}

RIRIVAR_TEST_MAIN(tst_formSQLServerConnect)
#include "tst_formSQLServerConnect.moc"
