// The SQL Server connection dialog.
#include "formSQLServerConnect.h"

#include "AdoConnection.h"
#include "ConnectionStringEntries.h"
#include "ConnectionStringValue.h"
#include "DialogService.h"
#include "DropDownComboBox.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "SqlServerList.h"
#include "UEncrypt.h"
#include "Utils.h"
#include "uParameters.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

// Creates every widget, names them, lays them out, sets the tab order and wires the signals.
// CreateServerEnumerator then decides which server widget shows, and setNTAccount(true) starts in
// Windows authentication with the login fields disabled. Stored settings are read only by Execute.
TfrmSQLServerConnect::TfrmSQLServerConnect(QWidget* parent)
    : QDialog(parent)
    , lblServer(new QLabel(tr("SQL server:"), this))
    , cboServersList(new DropDownComboBox(this))
    , edServersList(new QLineEdit(this))
    , grpAuthorization(new QGroupBox(tr("Authorization:"), this))
    , grpSecurity(new QButtonGroup(this))
    , rbWindows(new QRadioButton(tr("With Windows authentication using network ID"), grpAuthorization))
    , rbSqlServer(new QRadioButton(tr("With SQL Server user ID and password"), grpAuthorization))
    , lblUserName(new QLabel(tr("User name:"), grpAuthorization))
    , txtUserName(new QLineEdit(grpAuthorization))
    , lblPWD(new QLabel(tr("Password:"), grpAuthorization))
    , txtPassword(new QLineEdit(grpAuthorization))
    , lblDatabase(new QLabel(tr("Database:"), this))
    , cboDatabaseList(new DropDownComboBox(this))
    , btnOk(new QPushButton(tr("Ok"), this))
    , btnTest(new QPushButton(tr("Test"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this))
    , barStatus(new QStatusBar(this))
    , pnlStatus(new QLabel(barStatus)) {
    setObjectName(QStringLiteral("frmSQLServerConnect"));
    setWindowTitle(tr("SQL Connect Dialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The radio buttons get the names grpSecurity_0 and grpSecurity_1, matching their ids in
    // grpSecurity.
    const std::pair<QObject*, const char*> names[] = {
        {cboServersList, "cboServersList"},
        {edServersList, "edServersList"},
        {rbWindows, "grpSecurity_0"},
        {rbSqlServer, "grpSecurity_1"},
        {lblUserName, "lblUserName"},
        {txtUserName, "txtUserName"},
        {lblPWD, "lblPWD"},
        {txtPassword, "txtPassword"},
        {cboDatabaseList, "cboDatabaseList"},
        {btnOk, "btnOk"},
        {btnTest, "btnTest"},
        {btnCancel, "btnCancel"},
        {barStatus, "barStatus"},
        {grpSecurity, "grpSecurity"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
    cboServersList->setEditable(true);
    cboServersList->setToolTip(tr("SQL Servers list"));
    cboDatabaseList->setEditable(true);
    cboDatabaseList->setToolTip(tr("Selct database from list"));
    txtPassword->setEchoMode(QLineEdit::Password);
    btnTest->setToolTip(tr("Test connection"));
    btnOk->setDefault(true);
    lblUserName->setBuddy(txtUserName);
    lblPWD->setBuddy(txtPassword);
    barStatus->addWidget(pnlStatus, 1);
    barStatus->setSizeGripEnabled(false);
    // rbWindows must keep id 0 and rbSqlServer id 1, as the header's entry numbers and the
    // settings' Windows/login choice assume.
    grpSecurity->addButton(rbWindows, 0);
    grpSecurity->addButton(rbSqlServer, 1);

    auto* auth = new QGridLayout(grpAuthorization);
    auth->addWidget(rbWindows, 0, 0, 1, 2);
    auth->addWidget(rbSqlServer, 1, 0, 1, 2);
    auth->addWidget(lblUserName, 2, 0);
    auth->addWidget(txtUserName, 2, 1);
    auth->addWidget(lblPWD, 3, 0);
    auth->addWidget(txtPassword, 3, 1);
    auth->setColumnMinimumWidth(0, 80);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnTest);
    buttons->addWidget(btnCancel);

    auto* body = new QVBoxLayout;
    body->addWidget(lblServer);
    body->addWidget(cboServersList);
    body->addWidget(edServersList);
    body->addWidget(grpAuthorization);
    body->addWidget(lblDatabase);
    body->addWidget(cboDatabaseList);
    body->addLayout(buttons);
    // The outer layout has no margins or spacing, so the status bar spans the full width. The
    // inner widget carries the margins for the controls.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* margins = new QWidget(this);
    margins->setLayout(body);
    layout->addWidget(margins);
    layout->addWidget(barStatus);
    setMinimumWidth(360);

    // Both server widgets are in the chain. Qt skips the hidden one when tabbing, so the order
    // holds whichever one shows.
    setTabOrder(cboServersList, edServersList);
    setTabOrder(edServersList, rbWindows);
    setTabOrder(rbWindows, rbSqlServer);
    setTabOrder(rbSqlServer, txtUserName);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cboDatabaseList);
    setTabOrder(cboDatabaseList, btnOk);
    setTabOrder(btnOk, btnTest);
    setTabOrder(btnTest, btnCancel);

    // Field tracking: every change of a text sets its field (the setters below block these signals).
    connect(cboServersList, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { FServerName = t; });
    // Both server widgets write FServerName. Only the visible one can be edited, so the field
    // follows what the user sees.
    connect(edServersList, &QLineEdit::textChanged, this, [this](const QString& t) { FServerName = t; });
    connect(cboDatabaseList, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { FDatabaseName = t; });
    connect(txtUserName, &QLineEdit::textChanged, this, [this](const QString& t) { FUserName = t; });
    connect(txtPassword, &QLineEdit::textChanged, this, [this](const QString& t) { FPassword = t; });
    // idClicked comes only from user clicks, not from setChecked. A change made in code goes
    // through setNTAccount, which applies the enabling rule itself.
    connect(grpSecurity, &QButtonGroup::idClicked, this, Guarded([this] { grpSecurityClick(); }));
    connect(cboServersList, &DropDownComboBox::dropDown, this, Guarded([this] { cboServersListDropDown(); }));
    connect(cboDatabaseList, &DropDownComboBox::dropDown, this,
            Guarded([this] { cboDatabaseListDropDown(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    connect(btnTest, &QPushButton::clicked, this, Guarded([this] { btnTestClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // F5 and F9 anywhere in the dialog refresh both lists; the key goes no further.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F9)}) {
        auto* shortcut = new QShortcut(key, this);
        // WindowShortcut makes the keys work while any widget of this dialog has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, Guarded([this] { RefreshLists(); }));
    }

    CreateServerEnumerator();
    setNTAccount(true);
}

// With a catalog that can list servers, the editable combo shows; otherwise the plain line edit
// shows. isVisibleTo(this) is used because the dialog is not shown yet, and isVisible would still
// be false. The label's mnemonic goes to whichever widget is visible.
void TfrmSQLServerConnect::CreateServerEnumerator() {
    SqlServerCatalog& catalog = sqlServerCatalog();
    FServerEnumerator = catalog.canListServers() ? &catalog : nullptr;
    edServersList->setVisible(FServerEnumerator == nullptr);
    cboServersList->setVisible(!edServersList->isVisibleTo(this));
    lblServer->setBuddy(FServerEnumerator ? static_cast<QWidget*>(cboServersList) : edServersList);
}

// The field is set directly. The widgets are updated with their signals blocked, so the tracking
// lambdas do not write it again. Both server widgets get the text, so either one shows it.
void TfrmSQLServerConnect::setServerName(const QString& name) {
    FServerName = name;
    const QSignalBlocker blockEdit(edServersList);
    const QSignalBlocker blockCombo(cboServersList);
    edServersList->setText(name);
    cboServersList->setEditText(name);
}

void TfrmSQLServerConnect::setDatabaseName(const QString& name) {
    FDatabaseName = name;
    const QSignalBlocker block(cboDatabaseList);
    cboDatabaseList->setEditText(name);
}

void TfrmSQLServerConnect::setUserName(const QString& name) {
    FUserName = name;
    const QSignalBlocker block(txtUserName);
    txtUserName->setText(name);
}

void TfrmSQLServerConnect::setPassword(const QString& password) {
    FPassword = password;
    const QSignalBlocker block(txtPassword);
    txtPassword->setText(password);
}

// setChecked does not emit idClicked, so the enabling rule is applied here by direct call.
void TfrmSQLServerConnect::setNTAccount(bool on) {
    (on ? rbWindows : rbSqlServer)->setChecked(true);
    FNTAccount = on;
    grpSecurityClick();
}

// The state is read back from rbWindows. The user name and password fields and their labels are
// enabled only for the SQL Server login.
void TfrmSQLServerConnect::grpSecurityClick() {
    FNTAccount = rbWindows->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(txtUserName), static_cast<QWidget*>(txtPassword),
                       static_cast<QWidget*>(lblUserName), static_cast<QWidget*>(lblPWD)})
        w->setEnabled(!FNTAccount);
}

// LoadSettings runs at every Execute, so values set through the setters beforehand are replaced by
// the stored ones.
bool TfrmSQLServerConnect::Execute() {
    LoadSettings();
    return exec() == QDialog::Accepted;
}

// A missing isNTAccount defaults to "-1", which means Windows authentication; any other stored
// text, such as "0", means the SQL Server login. The authentication mode is applied first, then
// the text fields are filled without firing their tracking signals.
void TfrmSQLServerConnect::LoadSettings() {
    const QString server = GetParam(QStringLiteral("ServerName"));
    const QString database = GetParam(QStringLiteral("DBname"));
    const QString user = GetParam(QStringLiteral("UserName"));
    QString password;
    try {
        password = UnscrambleText(GetParam(QStringLiteral("Vicinity")));
    } catch (const ERirivarError&) {
        // A stored value too long to be a scrambled password (edited by hand): no password.
    }
    const bool ntAccount =
        GetParam(QStringLiteral("isNTAccount"), QStringLiteral("-1")) == QLatin1String("-1");
    setNTAccount(ntAccount);
    setUserName(user);
    setServerName(server);
    setPassword(password);
    setDatabaseName(database);
}

// The mode is written as "-1" or "0", the two values LoadSettings tells apart. The password is
// stored only in scrambled form under "Vicinity".
void TfrmSQLServerConnect::SaveSettings() {
    SetParam(QStringLiteral("isNTAccount"), FNTAccount ? QStringLiteral("-1") : QStringLiteral("0"));
    SetParam(QStringLiteral("ServerName"), FServerName);
    SetParam(QStringLiteral("DBname"), FDatabaseName);
    SetParam(QStringLiteral("UserName"), FUserName);
    try {
        SetParam(QStringLiteral("Vicinity"), ScrambleText(FPassword));
    } catch (const ERirivarError&) {
        // Too long to scramble: it is not stored at all (never in plain text), and the user is told.
        SetParam(QStringLiteral("Vicinity"), QString());
        ShowMessage(tr("The password is too long to be remembered (at most %1 bytes); it was not stored.")
                        .arg(ScrambleMaxLength));
    }
}

// The Windows form ignores user and password. For example, server S and database D give
// "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" then
// D as quoted, then ";Data Source=" then S as quoted. The login form puts Password, Persist
// Security Info=True, User ID, Initial Catalog and Data Source in that order.
QString TfrmSQLServerConnect::BuildConnectionString(bool ntAccount, const QString& server,
                                                    const QString& database, const QString& user,
                                                    const QString& password) {
    if (ntAccount)
        return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                              "Initial Catalog=") +
               QuotedConnectionValue(database) + QStringLiteral(";Data Source=") +
               QuotedConnectionValue(server);
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + QuotedConnectionValue(password) +
           QStringLiteral(";Persist Security Info=True") + QStringLiteral(";User ID=") +
           QuotedConnectionValue(user) + QStringLiteral(";Initial Catalog=") +
           QuotedConnectionValue(database) + QStringLiteral(";Data Source=") + QuotedConnectionValue(server);
}

// An empty or blank server name reloads every field from the settings before the string is built.
// The connection is closed and its login prompt turned off, so wrong credentials fail here instead
// of asking. A failure is shown with the string's secrets and the typed password removed, and the
// connection stays closed. Callers decide by isConnected.
void TfrmSQLServerConnect::ApplyConnection() {
    if (!FConnection)
        throw ERirivarError(QStringLiteral("formSQLServerConnect: no connection"));
    if (FServerName.trimmed().isEmpty())
        LoadSettings();
    FConnectionString = BuildConnectionString(FNTAccount, FServerName, FDatabaseName, FUserName, FPassword);
    try {
        const TCursorScope wait(crSQLWait);
        FConnection->setConnected(false);
        FConnection->setLoginPrompt(false);
        FConnection->setConnectionString(FConnectionString);
        FConnection->setConnected(true);
    } catch (const ERirivarError& error) {
        QStringList secrets = connectionStringSecrets(FConnectionString);
        if (!FPassword.isEmpty())
            secrets << FPassword;
        ShowMessage(tr("Wrong connection parameters") + QStringLiteral("\r\n") +
                    withoutSecrets(error.message(), secrets));
    }
}

// Signals are blocked, and the typed text is saved before the clear and restored afterwards, so
// refilling the list does not change FServerName. Registered servers are added when not already
// listed, compared ignoring case: available "SRV1" with registered "srv1" and "srv2" gives SRV1
// and srv2. If listing fails, whatever names were gathered are still added.
void TfrmSQLServerConnect::GetServerList(QComboBox* list) {
    if (!FServerEnumerator)
        return;
    const QSignalBlocker block(list);
    const QString text = list->currentText();
    list->clear();
    const TCursorScope wait(crSQLWait);
    QStringList names;
    try {
        names = FServerEnumerator->availableServers();
        for (const QString& name : FServerEnumerator->registeredServers())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    } catch (const ERirivarError& error) {
        ShowMessage(tr("Couldn't get SQL Servers List") + QStringLiteral("\r\n") + error.message());
    }
    list->addItems(names);
    list->setEditText(text);
}

void TfrmSQLServerConnect::cboServersListDropDown() {
    if (cboServersList->count() > 0)
        return; // the servers are listed at most once per opening of the dialog
    // repaint draws the status text at once, before the blocking server listing starts.
    pnlStatus->setText(tr("Get available SQL servers list..."));
    barStatus->repaint();
    GetServerList(cboServersList);
    pnlStatus->clear();
    barStatus->repaint();
    // After the server list is filled, the database name is cleared, since the server may be about
    // to change.
    setDatabaseName(QString());
}

// A closed connection is first opened from the current fields. If it is still closed,
// ApplyConnection has already shown why and nothing is listed. The database names come from the
// open connection, and the typed text survives the refill as in GetServerList. Errors are shown
// with the connection's secrets removed.
void TfrmSQLServerConnect::GetDatabaseList(QComboBox* list) {
    if (!FConnection)
        throw ERirivarError(QStringLiteral("formSQLServerConnect: no connection"));
    if (!FConnection->isConnected())
        ApplyConnection();
    if (!FConnection->isConnected())
        return;
    try {
        const TCursorScope wait(crSQLWait);
        const QStringList names = sqlServerCatalog().databases(*FConnection);
        const QSignalBlocker block(list);
        const QString text = list->currentText();
        list->clear();
        list->addItems(names);
        list->setEditText(text);
    } catch (const ERirivarError& error) {
        ShowMessage(tr("Couldn't get database list") + QStringLiteral("\r\n") +
                    withoutSecrets(error.message(), FConnection->secrets()));
    }
}

void TfrmSQLServerConnect::cboDatabaseListDropDown() {
    GetDatabaseList(cboDatabaseList);
}

// The server list is filled only while the combo is empty. The database list is asked for every
// time.
void TfrmSQLServerConnect::RefreshLists() {
    cboServersListDropDown();
    GetDatabaseList(cboDatabaseList);
}

// Ok needs some database text, then reconnects with the current fields. Only an open connection
// saves the settings and closes the dialog. A failure has been reported and the dialog stays open.
void TfrmSQLServerConnect::btnOkClick() {
    if (cboDatabaseList->currentText().isEmpty()) {
        ShowMessage(tr("No database selected"));
        return;
    }
    ApplyConnection();
    if (FConnection->isConnected()) {
        SaveSettings();
        accept();
    }
}

// Test opens the connection with the current fields. A success leaves the connection open behind
// the message.
void TfrmSQLServerConnect::btnTestClick() {
    ApplyConnection();
    if (FConnection->isConnected())
        Dialogs().message(tr("Test successfully completed!"), ApplicationTitle(),
                          DialogService::Icon::Information);
}

// Shows a message with the application's title and no icon.
void TfrmSQLServerConnect::ShowMessage(const QString& text) {
    Dialogs().message(text, ApplicationTitle(), DialogService::Icon::None);
}
