// The database type chooser: no entry selected at first, the Access file filter, the Access branch (first
// attempt, remembered folder, a file that is no Access file), the ODBC list (order, nothing selected, Cancel)
// and the "Other (ADO)" branch (no change, a string no driver understands).
#include "formDatabaseType.h"

#include "AccessSnapshot.h"
#include "AdoConnection.h"
#include "DialogService.h"
#include "ModalScript.h"
#include "RequireOrSkip.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "TestFixtures.h"
#include "formODBCConnect.h"
#include "uParameters.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using modalscript::child;
using modalscript::whenShown;

namespace {

// Entries are named grpDatabaseType_ plus an index: 0 Access, 1 SQL Server, 2 ODBC and 3 Other
// (ADO), as their texts show.
QRadioButton* entry(TfrmDatabaseType& chooser, int index) {
    return chooser.findChild<QRadioButton*>(QStringLiteral("grpDatabaseType_%1").arg(index));
}

//! Whether a file name passes the first (Access) entry of the filter, as Qt's file dialog reads it.
bool accessFilterAccepts(const QString& fileName) {
    // Entries in a Qt file filter are separated by ";;". The patterns of an entry such as "Name
    // (*.a *.b)" are the words between its first parentheses, here "*.a" and "*.b".
    const QString first = TfrmDatabaseType::AccessFileFilter().split(QStringLiteral(";;")).first();
    const QString patterns = first.section(u'(', 1).section(u')', 0, 0);
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        // The wildcard pattern must match the whole name and is case sensitive, so mixed-case
        // names pass only if the filter itself lists a pattern that matches them.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace

class tst_formDatabaseType : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithNoEntrySelected();
    void accessFilter_data();
    void accessFilter();
    void accessFileDialogCancelledKeepsChooserOpen();
    void accessStartsInRememberedFolder();
    void fileThatIsNoAccessFileTriesOnce();
    void odbcListSortedIgnoringCase();
    void odbcNothingSelected_data();
    void odbcNothingSelected();
    void odbcSourceThatFailsNamesIt();
    void otherWithoutChangeMakesNoAttempt();
    void otherBadStringShowsDriverMessage();

private:
    ScriptedDialogService m_dialogs;
    std::unique_ptr<DialogServiceScope> m_scope;
    QTemporaryDir m_dir;
};

void tst_formDatabaseType::init() {
    ResetUserParams();
    m_dialogs.clear();
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
    modalscript::misses().clear();
}

void tst_formDatabaseType::cleanup() {
    m_scope.reset();
    QVERIFY2(modalscript::misses().isEmpty(), qPrintable(modalscript::misses().join(u'\n')));
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(u'\n')));
    // Every queued answer must have been used, so a test that queues an answer for a dialog that
    // never opens fails here.
    QCOMPARE(m_dialogs.pendingAnswers(), 0);
}

void tst_formDatabaseType::opensWithNoEntrySelected() {
    TfrmDatabaseType chooser;
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Select Database Type"));
    const QStringList texts{QStringLiteral("Microsoft Access"), QStringLiteral("Microsoft SQL Server"),
                            QStringLiteral("ODBC Datasource"), QStringLiteral("Other (ADO)")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(entry(chooser, i)->text(), texts[i]);
        QVERIFY(!entry(chooser, i)->isChecked());
    }
    // The picture is saved in the working folder as DatabaseType.png.
    chooser.grab().save(QStringLiteral("DatabaseType.png"));
}

void tst_formDatabaseType::accessFilter_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("mdb") << "nwind.mdb" << true;
    QTest::newRow("mdb_upper_case") << "NWIND.MDB" << true;
    QTest::newRow("accdb") << "sample.accdb" << true;
    QTest::newRow("accdb_mixed_case") << "Sample.AccDb" << true;
    // Other extensions starting with "md" pass as well, such as .mde and .Mdw in mixed case, but
    // "readmd" has no dot before them and fails.
    QTest::newRow("other_md_extension") << "tools.mde" << true;
    QTest::newRow("md_extension_mixed_case") << "system.Mdw" << true;
    QTest::newRow("text_file") << "notes.txt" << false;
    QTest::newRow("md_without_dot") << "readmd" << false;
}

void tst_formDatabaseType::accessFilter() {
    QFETCH(QString, file);
    QFETCH(bool, accepted);
    QCOMPARE(accessFilterAccepts(file), accepted);
}

void tst_formDatabaseType::accessFileDialogCancelledKeepsChooserOpen() {
    AdoConnection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=/nowhere.db"));
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    // The answer is queued before the click, because selecting the entry opens the file dialog at
    // once.
    m_dialogs.answerCancel();
    entry(chooser, 0)->click();
    QVERIFY(chooser.isVisible());
    // The chooser stays open and its result stays Rejected while no file was taken.
    QCOMPARE(chooser.result(), int(QDialog::Rejected));
    QVERIFY(!connection.isConnected());
    QCOMPARE(connection.connectionString(), QString()); // each selection starts by clearing the string
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().caption, QStringLiteral("Select MS Access Database"));
    // The value recorded for the file dialog is the filter it was given.
    QCOMPARE(m_dialogs.shown().first().value, TfrmDatabaseType::AccessFileFilter());
    // Clicking the selected entry again does nothing: the branch runs only when the selection changes.
    entry(chooser, 0)->click();
    QCOMPARE(m_dialogs.shown().size(), 1);
}

void tst_formDatabaseType::accessStartsInRememberedFolder() {
    // RIRIVAR_REQUIRE skips the test with the given reason when the sample database is not there.
    RIRIVAR_REQUIRE(QFile::exists(testsupport::fixturePath(QStringLiteral("access/ASampleDatabase.accdb"))),
                    testsupport::fixtureMissingReason(QStringLiteral("access/ASampleDatabase.accdb")));
    // The copy lives in m_dir, so the folder remembered after success is m_dir's path.
    const QString file = testsupport::copyFixture(m_dir, QStringLiteral("access/ASampleDatabase.accdb"));
    SetParam(QStringLiteral("AccessDirectory"), QStringLiteral("/srv/access/"));
    AdoConnection connection;
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    m_dialogs.answerText(file);
    entry(chooser, 0)->click();
    // The file dialog starts in the folder stored under AccessDirectory.
    QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("/srv/access/"));
    QVERIFY(connection.isConnected());
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    // After success the string is the one built with true; after the failed attempt below it is
    // the one built with false.
    QCOMPARE(connection.connectionString(), TfrmDatabaseType::AccessConnectionString(file, true));
    // The folder of the chosen file is remembered with a trailing slash for the next choice.
    QCOMPARE(GetParam(QStringLiteral("AccessDirectory")), m_dir.path() + u'/');
}

void tst_formDatabaseType::fileThatIsNoAccessFileTriesOnce() {
    const QString file = m_dir.filePath(QStringLiteral("broken.mdb"));
    {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not an Access database\n");
    }
    AdoConnection connection;
    int prompts = 0;
    // The handler counts prompts and gives an empty answer rather than no answer, so each open
    // attempt gets past the login.
    connection.setLoginPromptHandler([&prompts](const LoginRequest&) {
        ++prompts;
        return std::optional<LoginAnswer>(LoginAnswer{});
    });
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    m_dialogs.answerText(file);
    entry(chooser, 0)->click();
    QVERIFY(!connection.isConnected());
    QVERIFY(chooser.isVisible());
    // The error reached the application's error display; the chooser stays with the second string.
    QCOMPARE(m_dialogs.shown().size(), 2);
    QCOMPARE(m_dialogs.shown().at(1).icon, DialogService::Icon::Critical);
    QVERIFY2(m_dialogs.shown().at(1).text.contains(QStringLiteral("broken.mdb")),
             qPrintable(m_dialogs.shown().at(1).text));
    QCOMPARE(connection.connectionString(), TfrmDatabaseType::AccessConnectionString(file, false));
    QVERIFY(!AccessSnapshot::isCurrent(file));
    // The count rises with each attempt to open, so 1 means one attempt.
    QCOMPARE(prompts, 1); // one OpenConnection: the second provider is not tried on the same unreadable file
    // A failed attempt does not remember the folder.
    QCOMPARE(GetParam(QStringLiteral("AccessDirectory")), QString());
}

void tst_formDatabaseType::odbcListSortedIgnoringCase() {
    RIRIVAR_REQUIRE(testsupport::odbcConfigured(), testsupport::odbcMissingReason());
    TfrmODBCConnect dialog;
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbxODBCSources"));
    QVERIFY(list);
    QVERIFY(list->count() >= 2);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    QVERIFY(names.contains(QStringLiteral("ririvar_sqlite")));
    // Each name must come at or after the one before it when case is ignored.
    for (int i = 1; i < names.size(); ++i)
        QVERIFY2(names[i - 1].compare(names[i], Qt::CaseInsensitive) <= 0, qPrintable(names.join(u',')));
    QCOMPARE(dialog.SelectedSource(), QString());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Existing ODBC Data Sources"));
}

void tst_formDatabaseType::odbcNothingSelected_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("connect_without_selection") << "btnConnect";
    QTest::newRow("cancel_after_selection") << "btnCancel";
}

void tst_formDatabaseType::odbcNothingSelected() {
    QFETCH(QString, button);
    AdoConnection connection;
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    whenShown(QStringLiteral("frmODBCConnect"), [button](QWidget* dialog) {
        auto* list = child<QListWidget>(dialog, "lbxODBCSources");
        // In the Cancel row an entry is selected first, so the row shows that Cancel drops a
        // selection.
        if (button == QLatin1String("btnCancel") && list->count() > 0)
            list->item(0)->setSelected(true);
        child<QPushButton>(dialog, qPrintable(button))->click();
    });
    entry(chooser, 2)->click();
    QVERIFY(chooser.isVisible());
    QVERIFY(!connection.isConnected());
    QCOMPARE(connection.connectionString(), QString());
    // Neither branch shows a file dialog or a message.
    QVERIFY(m_dialogs.shown().isEmpty());
}

void tst_formDatabaseType::odbcSourceThatFailsNamesIt() {
    RIRIVAR_REQUIRE(testsupport::odbcConfigured(), testsupport::odbcMissingReason());
    RIRIVAR_REQUIRE(!qEnvironmentVariableIsEmpty("RIRIVAR_PG_PORT"),
                    QStringLiteral("the run has no ririvar_pg data source"));
    // Without a password from the environment the data source cannot log in, and the login is cancelled.
    const QByteArray password = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    AdoConnection connection;
    // The handler gives no answer, so the login is cancelled.
    connection.setLoginPromptHandler([](const LoginRequest&) { return std::optional<LoginAnswer>(); });
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    whenShown(QStringLiteral("frmODBCConnect"), [](QWidget* dialog) {
        auto* list = child<QListWidget>(dialog, "lbxODBCSources");
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("ririvar_pg"), Qt::MatchExactly);
        if (!found.isEmpty())
            found.first()->setSelected(true);
        child<QPushButton>(dialog, "btnConnect")->click();
    });
    entry(chooser, 2)->click();
    if (!password.isNull())
        qputenv("PGPASSWORD", password);
    QVERIFY(chooser.isVisible());
    QVERIFY(!connection.isConnected());
    // The ODBC string stays on the connection even though opening it failed.
    QCOMPARE(connection.connectionString(),
             TfrmDatabaseType::OdbcConnectionString(QStringLiteral("ririvar_pg")));
    QCOMPARE(m_dialogs.texts().size(), 1);
    // The message starts with the data source name and " : ", followed by the driver's text.
    QVERIFY2(m_dialogs.texts().first().startsWith(QStringLiteral("Failed to open ririvar_pg : ")),
             qPrintable(m_dialogs.texts().first()));
}

void tst_formDatabaseType::otherWithoutChangeMakesNoAttempt() {
    AdoConnection connection;
    bool asked = false;
    connection.setLoginPromptHandler([&asked](const LoginRequest&) {
        asked = true;
        return std::optional<LoginAnswer>();
    });
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    whenShown(QStringLiteral("ConnEditForm"),
              [](QWidget* editor) { child<QPushButton>(editor, "btnOK")->click(); });
    entry(chooser, 3)->click();
    QVERIFY(chooser.isVisible());
    // An unchanged string leads to no attempt to connect, so no login prompt and no message.
    QVERIFY(!asked);
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(connection.connectionString(), QString());
}

void tst_formDatabaseType::otherBadStringShowsDriverMessage() {
    AdoConnection connection;
    connection.setLoginPromptHandler([](const LoginRequest&) { return std::optional<LoginAnswer>(); });
    TfrmDatabaseType chooser;
    chooser.setTargetConnection(&connection);
    chooser.show();
    whenShown(QStringLiteral("ConnEditForm"), [](QWidget* editor) {
        child<QLineEdit>(editor, "txtConnectionString")
            ->setText(QStringLiteral("Provider=NoSuchThing;Password=Hush9"));
        child<QPushButton>(editor, "btnOK")->click();
    });
    entry(chooser, 3)->click();
    QVERIFY(chooser.isVisible());
    QVERIFY(!connection.isConnected());
    QCOMPARE(m_dialogs.shown().size(), 1);
    const QString shown = m_dialogs.shown().first().text;
    QVERIFY2(shown.contains(QStringLiteral("NoSuchThing")), qPrintable(shown));
    // The message names the unknown provider and keeps the password out, and it is shown with the
    // Critical icon.
    QVERIFY2(!shown.contains(QStringLiteral("Hush9")), qPrintable(shown));
    QCOMPARE(m_dialogs.shown().first().icon, DialogService::Icon::Critical);
}

RIRIVAR_TEST_MAIN(tst_formDatabaseType)
#include "tst_formDatabaseType.moc"
