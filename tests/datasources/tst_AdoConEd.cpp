// The connection string editor: the string each provider's fields make, the fields read back from a typed
// string, the data-link choice and the folder's listing, Test Connection (empty, bad, good, masked), Help,
// and EditConnectionString's caption and change report.
#include "AdoConEd.h"

#include "AdoConnection.h"
#include "ConnectionStringEntries.h"
#include "DataLinks.h"
#include "DialogService.h"
#include "HelpService.h"
#include "ModalScript.h"
#include "RecordingHelpService.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "uParameters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using modalscript::child;
using modalscript::whenShown;
using Kind = TConnEditForm::ProviderKind;

// Registering ProviderKind as a metatype lets QTest::addColumn and QFETCH carry it as a data
// column.
Q_DECLARE_METATYPE(TConnEditForm::ProviderKind)

namespace {

// findChild searches all descendants by object name and returns nullptr when no child of that type
// has the name. The callers dereference the result directly, so these names must match the form's
// object names.
template <typename T> T* find(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

// The file holds a short data-link text with CRLF line ends; the listing test checks file names
// only.
void touch(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[oledb]\r\nProvider=SQLite;Data Source=/x.db\r\n");
}

} // namespace

// Every slot runs with user parameters reset and with m_dialogs installed as the dialog service,
// so file pickers and message boxes answer from a queue and never block.
class tst_AdoConEd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void providerStrings_data();
    void providerStrings();
    void fieldsBuildTheString();
    void typedStringFillsFields();
    void dataLinkFolderListing();
    void browsePicksDataLinkFile_data();
    void browsePicksDataLinkFile();
    void startingString_data();
    void startingString();
    void testConnection_data();
    void testConnection();
    void helpButtonOpensTopic();
    void editConnectionString_data();
    void editConnectionString();

private:
    // Answers are queued with answerText or answerCancel before the control that opens a dialog is
    // clicked. Each shown dialog is recorded with its caption, text and value, and shown messages
    // are listed by texts().
    ScriptedDialogService m_dialogs;
    // A new scope is made in init and dropped in cleanup, so each test function gets its own
    // installation of m_dialogs.
    std::unique_ptr<DialogServiceScope> m_scope;
    // The folder is used as XDG_DATA_HOME, so the data-link folder is created inside it and
    // removed with it when the test object is destroyed.
    QTemporaryDir m_dataHome;
    QString m_folder; //!< the data-link folder under the test's XDG_DATA_HOME
};

void tst_AdoConEd::initTestCase() {
    QVERIFY(m_dataHome.isValid());
    // This is set before any code calls dataLinkFolder, so every path the tests compare lies under
    // the temporary folder.
    qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
    m_folder = m_dataHome.path() + QStringLiteral("/Zirideva/Data Links");
    // The folder must not exist yet, so its later existence shows that the code under test made
    // it.
    QVERIFY(!QDir(m_folder).exists());
}

void tst_AdoConEd::init() {
    // Clears the stored user parameters, so values written by one test do not reach the next.
    ResetUserParams();
    m_dialogs.clear();
    // Dialog answers and records are cleared before the new scope is installed, so counts such as
    // shown().size() cover this test alone.
    m_scope = std::make_unique<DialogServiceScope>(&m_dialogs);
    modalscript::misses().clear();
}

void tst_AdoConEd::cleanup() {
    // The scope is dropped before the checks, because a failing QVERIFY2 returns at once and would
    // otherwise skip the reset.
    m_scope.reset();
    // misses() lists whenShown scripts whose window never appeared; errors() lists what the
    // scripted dialog service recorded as wrong.
    QVERIFY2(modalscript::misses().isEmpty(), qPrintable(modalscript::misses().join(u'\n')));
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(u'\n')));
}

void tst_AdoConEd::providerStrings_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("fields"); // file, host, port, database, user, password, dsn, driver
    QTest::addColumn<QString>("expected");
    QTest::newRow("access_file")
        << Kind::Access << QStringList{"/data/nw.mdb", "", "", "", "", "", "", ""}
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/nw.mdb;Persist Security Info=False";
    // A semicolon in the path makes the value quoted, so the parser does not split the path at it.
    QTest::newRow("sqlite_file_with_semicolon")
        << Kind::SQLite << QStringList{"/data/a;b.db", "", "", "", "", "", "", ""}
        << "Provider=SQLite;Data Source=\"/data/a;b.db\"";
    // Inside a quoted value a double quote is doubled: the password p"w becomes "p""w".
    QTest::newRow("postgres_all_fields")
        << Kind::PostgreSQL << QStringList{"", "db.example", "5433", "sales", "app", "p\"w", "", ""}
        << "Provider=PostgreSQL;Server=db.example;Port=5433;Database=sales;User ID=app;Password=\"p\"\"w\"";
    // Empty fields drop their key: with no port and no password, neither Port nor Password
    // appears.
    QTest::newRow("mysql_without_port")
        << Kind::MySQL << QStringList{"", "127.0.0.1", "", "shop", "root", "", "", ""}
        << "Provider=MySQL;Server=127.0.0.1;Database=shop;User ID=root";
    // For SQL Server the keys come in a fixed order starting with Password, and host and port are
    // joined as "db1,1433" in Data Source.
    QTest::newRow("sql_server_login")
        << Kind::SQLServer << QStringList{"", "db1", "1433", "sales", "sa", "pw", "", ""}
        << "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=sales;Data "
           "Source=db1,1433";
    // With no user name, the string asks for Integrated Security=SSPI and sets Persist Security
    // Info to False.
    QTest::newRow("sql_server_without_user_integrated")
        << Kind::SQLServer << QStringList{"", "db1", "", "sales", "", "", "", ""}
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
           "Catalog=sales;Data Source=db1";
    QTest::newRow("odbc_dsn_with_user")
        << Kind::OdbcDsn << QStringList{"", "", "", "", "u", "p", "ririvar_pg", ""}
        << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_pg;User ID=u;Password=p";
    // For a driver string only the last field counts, and it is returned exactly as typed.
    QTest::newRow("odbc_driver_string_as_typed")
        << Kind::OdbcDriver << QStringList{"", "", "", "", "", "", "", "Driver={SQLite3};Database=/x.db"}
        << "Driver={SQLite3};Database=/x.db";
}

void tst_AdoConEd::providerStrings() {
    QFETCH(Kind, kind);
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    const QString built = TConnEditForm::BuildConnectionString(
        kind, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]);
    QCOMPARE(built, expected);
    // Parsing the built string must give back the original values, which undoes the quoting:
    // "/data/a;b.db" returns without its quotes, and "p""w" returns as p"w.
    const ConnectionStringEntries entries = ConnectionStringEntries::parse(built);
    // Only rows with a file name check Data Source here; for the ODBC DSN row Data Source holds
    // the DSN, while fields[0] is empty and the check is skipped.
    if (!fields[0].isEmpty())
        QCOMPARE(entries.value(QStringLiteral("Data Source")), fields[0]);
    if (!fields[5].isEmpty())
        QCOMPARE(entries.value(QStringLiteral("Password")), fields[5]);
}

void tst_AdoConEd::fieldsBuildTheString() {
    TConnEditForm form;
    form.show();
    auto* provider = find<QComboBox>(&form, "cboProvider");
    // findText returns -1 if no entry has this text, and setCurrentIndex(-1) leaves nothing
    // selected, so the checks below depend on the exact display text.
    provider->setCurrentIndex(provider->findText(QStringLiteral("PostgreSQL")));
    QVERIFY(find<QLineEdit>(&form, "txtHost")->isVisible());
    QVERIFY(!find<QLineEdit>(&form, "txtFile")->isVisible());
    QVERIFY(!find<QComboBox>(&form, "cboDsn")->isVisible());
    // keyClicks edits the fields one key at a time, and the string is rebuilt from the fields. The
    // unused port and user fields leave out their keys, and the space in "x y" does not make the
    // password quoted.
    QTest::keyClicks(find<QLineEdit>(&form, "txtHost"), QStringLiteral("h1"));
    QTest::keyClicks(find<QLineEdit>(&form, "txtDatabase"), QStringLiteral("d1"));
    QTest::keyClicks(find<QLineEdit>(&form, "txtPassword"), QStringLiteral("x y"));
    QCOMPARE(find<QLineEdit>(&form, "txtConnectionString")->text(),
             QStringLiteral("Provider=PostgreSQL;Server=h1;Database=d1;Password=x y"));
    QCOMPARE(form.connectionString(),
             QStringLiteral("Provider=PostgreSQL;Server=h1;Database=d1;Password=x y"));
    // Another provider shows its own fields and makes its own string from them.
    provider->setCurrentIndex(provider->findText(QStringLiteral("SQLite")));
    QVERIFY(find<QLineEdit>(&form, "txtFile")->isVisible());
    QVERIFY(!find<QLineEdit>(&form, "txtHost")->isVisible());
    // The answer is queued first, because the click on btnFile opens the file dialog at once and
    // takes the next queued answer.
    m_dialogs.answerText(QStringLiteral("/data/picked.db"));
    find<QPushButton>(&form, "btnFile")->click();
    QCOMPARE(form.connectionString(), QStringLiteral("Provider=SQLite;Data Source=/data/picked.db"));
}

void tst_AdoConEd::typedStringFillsFields() {
    TConnEditForm form;
    form.show();
    auto* text = find<QLineEdit>(&form, "txtConnectionString");
    // Typing a string reads it back into the fields: "db2,1500" in Data Source is split into host
    // db2 and port 1500, and SQLOLEDB.1 selects the SQL Server entry.
    QTest::keyClicks(
        text, QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Sales;Data Source=db2,1500;User ID=sa"));
    QCOMPARE(find<QComboBox>(&form, "cboProvider")->currentText(),
             QStringLiteral("Microsoft SQL Server (SQLOLEDB.1)"));
    QCOMPARE(find<QLineEdit>(&form, "txtHost")->text(), QStringLiteral("db2"));
    QCOMPARE(find<QLineEdit>(&form, "txtPort")->text(), QStringLiteral("1500"));
    QCOMPARE(find<QLineEdit>(&form, "txtDatabase")->text(), QStringLiteral("Sales"));
    QCOMPARE(find<QLineEdit>(&form, "txtUser")->text(), QStringLiteral("sa"));
    // The typed text stays as typed: reading it into the fields does not rewrite it.
    QCOMPARE(text->text(),
             QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Sales;Data Source=db2,1500;User ID=sa"));
    text->clear();
    // The Unknown provider matches no kind, and the typed text is returned unchanged as the
    // connection string.
    QTest::keyClicks(text, QStringLiteral("Provider=Unknown;X=1"));
    QCOMPARE(form.connectionString(), QStringLiteral("Provider=Unknown;X=1"));
}

void tst_AdoConEd::dataLinkFolderListing() {
    // The folder is XDG_DATA_HOME followed by "/Zirideva/Data Links", as set up in initTestCase.
    const QString folder = dataLinkFolder();
    QCOMPARE(folder, m_folder);
    QVERIFY(QDir(folder).exists()); // made on first use
    touch(folder + QStringLiteral("/zeta.udl"));
    touch(folder + QStringLiteral("/Alpha.UDL"));
    touch(folder + QStringLiteral("/beta.udl"));
    touch(folder + QStringLiteral("/notes.txt"));
    // The listing must skip notes.txt, which has another extension, and the folder named
    // folder.udl, which is no file. It must keep Alpha.UDL, whose extension is in capitals, and
    // return the names in alphabetical order.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.udl")));
    QCOMPARE(dataLinkFiles(), (QStringList{QStringLiteral("Alpha.UDL"), QStringLiteral("beta.udl"),
                                           QStringLiteral("zeta.udl")}));
    // The form is made after the files exist, and its data-link list holds the same three names as
    // dataLinkFiles.
    TConnEditForm form;
    auto* links = find<QComboBox>(&form, "cboDataLinkFile");
    QCOMPARE(links->count(), 3);
    QCOMPARE(links->itemText(0), QStringLiteral("Alpha.UDL"));
}

void tst_AdoConEd::browsePicksDataLinkFile_data() {
    QTest::addColumn<QString>("picked"); // relative to the data-link folder when it starts with "@"
    QTest::addColumn<QString>("shown");
    QTest::newRow("file_in_folder_shown_by_name") << "@sales.udl"
                                                  << "sales.udl";
    QTest::newRow("file_elsewhere_keeps_path") << "/srv/links/other.udl"
                                               << "/srv/links/other.udl";
    // An empty pick means the scripted dialog answers Cancel.
    QTest::newRow("cancel_keeps_entry") << ""
                                        << "";
}

void tst_AdoConEd::browsePicksDataLinkFile() {
    QFETCH(QString, picked);
    QFETCH(QString, shown);
    TConnEditForm form;
    // "FILE NAME=" with no path selects the data-link choice with an empty entry.
    form.setConnectionString(QStringLiteral("FILE NAME="));
    if (picked.startsWith(u'@'))
        picked = dataLinkFolder() + u'/' + picked.mid(1);
    if (picked.isEmpty())
        m_dialogs.answerCancel();
    else
        m_dialogs.answerText(picked);
    find<QPushButton>(&form, "btnBrowse")->click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    // The text recorded for the file dialog is the folder it opens in.
    QCOMPARE(m_dialogs.shown().first().text, dataLinkFolder()); // the dialog starts in the data-link folder
    QCOMPARE(find<QComboBox>(&form, "cboDataLinkFile")->currentText(), shown);
    // For a file in the folder the list shows only the name, yet the string still carries the full
    // path; Cancel leaves the entry empty, which gives an empty string.
    QCOMPARE(form.connectionString(), picked.isEmpty() ? QString() : QStringLiteral("FILE NAME=") + picked);
}

void tst_AdoConEd::startingString_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("dataLink");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");
    const QString inFolder = QStringLiteral("FILE NAME=") + dataLinkFolder() + QStringLiteral("/beta.udl");
    // A link inside the data-link folder is shown by name alone, while the string returned keeps
    // the full path.
    QTest::newRow("link_in_folder_shown_without_folder") << inFolder << true << "beta.udl" << inFolder;
    QTest::newRow("link_elsewhere_keeps_folder") << "FILE NAME=/srv/links/x.udl" << true << "/srv/links/x.udl"
                                                 << "FILE NAME=/srv/links/x.udl";
    // An empty string selects the connection-string choice rather than the data-link one.
    QTest::newRow("empty_string_connection_choice") << "" << false << ""
                                                    << "";
    QTest::newRow("plain_string_connection_choice")
        << "Provider=SQLite;Data Source=/a.db" << false << "Provider=SQLite;Data Source=/a.db"
        << "Provider=SQLite;Data Source=/a.db";
}

void tst_AdoConEd::startingString() {
    QFETCH(QString, start);
    QFETCH(bool, dataLink);
    QFETCH(QString, shown);
    QFETCH(QString, result);
    TConnEditForm form;
    form.setConnectionString(start);
    QCOMPARE(find<QRadioButton>(&form, "rbDataLinkFile")->isChecked(), dataLink);
    QCOMPARE(find<QRadioButton>(&form, "rbConnectionString")->isChecked(), !dataLink);
    // The controls of the other choice are disabled.
    QCOMPARE(find<QComboBox>(&form, "cboDataLinkFile")->isEnabled(), dataLink);
    QCOMPARE(find<QLineEdit>(&form, "txtConnectionString")->isEnabled(), !dataLink);
    QCOMPARE(dataLink ? find<QComboBox>(&form, "cboDataLinkFile")->currentText()
                      : find<QLineEdit>(&form, "txtConnectionString")->text(),
             shown);
    // Reading a string in and asking for it again gives it back unchanged in every row.
    QCOMPARE(form.connectionString(), result);
    if (dataLink) {
        // An empty entry gives an empty string; an entry without folder lies in the data-link folder.
        find<QComboBox>(&form, "cboDataLinkFile")->setEditText(QString());
        QCOMPARE(form.connectionString(), QString());
        find<QComboBox>(&form, "cboDataLinkFile")->setEditText(QStringLiteral("new.udl"));
        QCOMPARE(form.connectionString(),
                 QStringLiteral("FILE NAME=") + dataLinkFolder() + QStringLiteral("/new.udl"));
    }
}

void tst_AdoConEd::testConnection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<QString>("secret");
    QTest::newRow("empty_makes_no_attempt") << ""
                                            << "There is no connection string to test."
                                            << "";
    // The message must name the unknown provider but must not contain the password from the same
    // string.
    QTest::newRow("unknown_provider_named") << "Provider=Bogus.1;Password=Hidden7"
                                            << "Bogus.1"
                                            << "Hidden7";
    // A value under the key Pwd must be kept out of the message too, not only one under Password.
    QTest::newRow("missing_sqlite_file") << "Provider=SQLite;Data Source=/nonexistent/dir/x.db;Pwd=Hidden8"
                                         << "Test connection failed"
                                         << "Hidden8";
    QTest::newRow("real_sqlite_file") << "sqlite"
                                      << "Test connection succeeded."
                                      << "";
}

void tst_AdoConEd::testConnection() {
    QFETCH(QString, text);
    QFETCH(QString, messagePart);
    QFETCH(QString, secret);
    // Each row makes its own database with one table; exec returns an empty string when both steps
    // succeed.
    TempSqliteFile db;
    QCOMPARE(db.exec({QStringLiteral("CREATE TABLE t (id INTEGER)")}), QString());
    if (text == QLatin1String("sqlite"))
        text = db.connectionString();
    TConnEditForm form;
    form.setConnectionString(text);
    form.show();
    find<QPushButton>(&form, "btnTest")->click();
    // Each click on Test shows exactly one message, whether the test ran, failed or found nothing
    // to test.
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY2(m_dialogs.texts().first().contains(messagePart), qPrintable(m_dialogs.texts().first()));
    if (!secret.isEmpty())
        QVERIFY2(!m_dialogs.texts().first().contains(secret), qPrintable(m_dialogs.texts().first()));
    // The editor stays open after any test result; only OK or Cancel closes it.
    QVERIFY(form.isVisible());
}

void tst_AdoConEd::helpButtonOpensTopic() {
    // The recording service notes each requested topic number instead of opening help, and the
    // scope installs it until the function ends.
    RecordingHelpService help;
    const HelpServiceScope scope(&help);
    TConnEditForm form;
    auto* button = find<QPushButton>(&form, "HelpButton");
    QCOMPARE(button->text(), QStringLiteral("&Help"));
    button->click();
    QCOMPARE(help.requests(), QList<int>{27270});
}

void tst_AdoConEd::editConnectionString_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed"); // empty: Cancel
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");
    // "=" means OK is pressed with the text left as it is. An empty start kept as it is reports no
    // change.
    QTest::newRow("ok_on_empty_field_no_change") << ""
                                                 << "=" << false << "";
    QTest::newRow("ok_with_new_string")
        << ""
        << "Provider=SQLite;Data Source=/b.db" << true << "Provider=SQLite;Data Source=/b.db";
    // Pressing OK on the same string reports no change, so the result depends on the text and not
    // on the button.
    QTest::newRow("ok_with_same_string") << "Provider=SQLite;Data Source=/b.db"
                                         << "=" << false << "Provider=SQLite;Data Source=/b.db";
    // Cancel keeps the starting string and reports no change.
    QTest::newRow("cancel_keeps_string") << "Provider=SQLite;Data Source=/b.db"
                                         << "" << false << "Provider=SQLite;Data Source=/b.db";
}

void tst_AdoConEd::editConnectionString() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    QFETCH(QString, after);
    QWidget owner;
    // The editor's caption is made from the owner's object name, the connection's object name and
    // " ConnectionString", which gives the caption compared below.
    owner.setObjectName(QStringLiteral("frameQuery1"));
    auto* connection = new AdoConnection(&owner);
    connection->setObjectName(QStringLiteral("conADO"));
    connection->setConnectionString(start);
    QString caption;
    // EditConnectionString runs the editor modally and blocks, so the script must be registered
    // before the call; it runs once a window named ConnEditForm is shown.
    whenShown(QStringLiteral("ConnEditForm"), [&caption, typed](QWidget* form) {
        caption = form->windowTitle();
        if (typed.isEmpty()) {
            child<QPushButton>(form, "btnCancel")->click();
            return;
        }
        if (typed != QLatin1String("="))
            child<QLineEdit>(form, "txtConnectionString")->setText(typed);
        child<QPushButton>(form, "btnOK")->click();
    });
    // The call returns true only when the string after OK differs from the one before.
    QCOMPARE(EditConnectionString(*connection), changed);
    QCOMPARE(caption, QStringLiteral("frameQuery1.conADO ConnectionString"));
    QCOMPARE(connection->connectionString(), after);
    // Editing the string never opens the connection, not even when the new string is accepted.
    QVERIFY(!connection->isConnected());
}

RIRIVAR_TEST_MAIN(tst_AdoConEd)
#include "tst_AdoConEd.moc"
