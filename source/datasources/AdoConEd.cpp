// The connection string editor.
#include "AdoConEd.h"

#include "AdoConnection.h"
#include "ConnectionStringEntries.h"
#include "ConnectionStringValue.h"
#include "DataLinks.h"
#include "DialogService.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "HelpService.h"
#include "OdbcDataSources.h"
#include "Utils.h"
#include "formDatabaseType.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A connection string that begins with this prefix, in any letter case, names a data link file
// rather than holding the connection itself.
const QString fileNamePrefix = QStringLiteral("FILE NAME=");

// kind is stored as the combo item's data and provider() reads it back, so the order of the table
// only sets the order of the list.
struct ProviderEntry {
    TConnEditForm::ProviderKind kind;
    const char* text;
};

// The providers of the translation table, as the list offers them.
constexpr ProviderEntry providerEntries[] = {
    {TConnEditForm::ProviderKind::Access, "Microsoft Access (Microsoft.Jet.OLEDB.4.0)"},
    {TConnEditForm::ProviderKind::SQLite, "SQLite"},
    {TConnEditForm::ProviderKind::PostgreSQL, "PostgreSQL"},
    {TConnEditForm::ProviderKind::MySQL, "MySQL"},
    {TConnEditForm::ProviderKind::SQLServer, "Microsoft SQL Server (SQLOLEDB.1)"},
    {TConnEditForm::ProviderKind::OdbcDsn, "ODBC data source (MSDASQL.1)"},
    {TConnEditForm::ProviderKind::OdbcDriver, "ODBC driver (Driver=...)"},
};

QString entry(const QString& name, const QString& value) {
    // Every value written with this helper passes through QuotedConnectionValue, keeping the
    // handling of special values in one place.
    return name + u'=' + QuotedConnectionValue(value);
}

//! Whether a file name names a folder of its own ("a/b.udl"), not just a file in the data-link folder.
bool hasFolder(const QString& name) {
    // BrowseClick converts picked paths to forward slashes, so a slash means a path and its
    // absence means a bare name in the data link folder.
    return name.contains(u'/');
}

} // namespace

// The controls are parented to the group box or the dialog, so Qt deletes them with the form;
// frmFields gets its owner when it is added to the group's grid.
TConnEditForm::TConnEditForm(QWidget* parent)
    : QDialog(parent)
    , grpSource(new QGroupBox(tr(" Source of Connection "), this))
    , rbDataLinkFile(new QRadioButton(tr("Use Data &Link File"), grpSource))
    , cboDataLinkFile(new QComboBox(grpSource))
    , btnBrowse(new QPushButton(tr("&Browse..."), grpSource))
    , rbConnectionString(new QRadioButton(tr("Use &Connection String"), grpSource))
    , txtConnectionString(new QLineEdit(grpSource))
    , cboProvider(new QComboBox(grpSource))
    , frmFields(new QFormLayout)
    , txtFile(new QLineEdit(grpSource))
    , btnFile(new QPushButton(tr("..."), grpSource))
    , txtHost(new QLineEdit(grpSource))
    , txtPort(new QLineEdit(grpSource))
    , txtDatabase(new QLineEdit(grpSource))
    , txtUser(new QLineEdit(grpSource))
    , txtPassword(new QLineEdit(grpSource))
    , cboDsn(new QComboBox(grpSource))
    , txtDriver(new QLineEdit(grpSource))
    , btnTest(new QPushButton(tr("&Test Connection"), this))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this))
    , HelpButton(new QPushButton(tr("&Help"), this))
    , fileRow(new QWidget(grpSource)) {
    setObjectName(QStringLiteral("ConnEditForm"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Each control's object name is set to the name of its member.
    const std::pair<QObject*, const char*> names[] = {
        {grpSource, "grpSource"},
        {rbDataLinkFile, "rbDataLinkFile"},
        {cboDataLinkFile, "cboDataLinkFile"},
        {btnBrowse, "btnBrowse"},
        {rbConnectionString, "rbConnectionString"},
        {txtConnectionString, "txtConnectionString"},
        {cboProvider, "cboProvider"},
        {txtFile, "txtFile"},
        {btnFile, "btnFile"},
        {txtHost, "txtHost"},
        {txtPort, "txtPort"},
        {txtDatabase, "txtDatabase"},
        {txtUser, "txtUser"},
        {txtPassword, "txtPassword"},
        {cboDsn, "cboDsn"},
        {txtDriver, "txtDriver"},
        {btnTest, "btnTest"},
        {btnOK, "btnOK"},
        {btnCancel, "btnCancel"},
        {HelpButton, "HelpButton"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    // The data link combo is editable and starts with no item chosen, so a path outside the listed
    // files can be typed in.
    cboDataLinkFile->setEditable(true);
    cboDataLinkFile->addItems(dataLinkFiles());
    cboDataLinkFile->setCurrentIndex(-1);
    cboDataLinkFile->setMinimumContentsLength(28);
    // Adding the first item to the empty, non-editable provider combo makes it current, so the
    // dialog starts on the first entry, Access.
    for (const ProviderEntry& p : providerEntries)
        cboProvider->addItem(QString::fromLatin1(p.text), int(p.kind));
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtPassword->setEchoMode(QLineEdit::Password);
    cboDsn->setEditable(true);
    cboDsn->addItems(odbcDataSourceNames());
    cboDsn->setCurrentIndex(-1);
    txtConnectionString->setMinimumWidth(420);
    txtDriver->setPlaceholderText(QStringLiteral("Driver={PostgreSQL Unicode};Server=...;Database=..."));
    btnFile->setToolTip(tr("Select the database file"));
    btnOK->setDefault(true);

    // Grouping the radio buttons makes them exclusive: once one is checked, checking the other
    // clears it.
    auto* sourceChoice = new QButtonGroup(this);
    sourceChoice->addButton(rbDataLinkFile, 0);
    sourceChoice->addButton(rbConnectionString, 1);

    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(txtFile, 1);
    fileLayout->addWidget(btnFile);
    frmFields->addRow(tr("&Provider:"), cboProvider);
    frmFields->addRow(tr("&File:"), fileRow);
    frmFields->addRow(tr("&Host:"), txtHost);
    frmFields->addRow(tr("Po&rt:"), txtPort);
    frmFields->addRow(tr("&Database:"), txtDatabase);
    frmFields->addRow(tr("&User name:"), txtUser);
    frmFields->addRow(tr("Pass&word:"), txtPassword);
    frmFields->addRow(tr("Data &source:"), cboDsn);
    frmFields->addRow(tr("Dri&ver string:"), txtDriver);

    auto* source = new QGridLayout(grpSource);
    source->addWidget(rbDataLinkFile, 0, 0, 1, 2);
    source->addWidget(cboDataLinkFile, 1, 0);
    source->addWidget(btnBrowse, 1, 1);
    source->addWidget(rbConnectionString, 2, 0, 1, 2);
    source->addWidget(txtConnectionString, 3, 0, 1, 2);
    // The provider fields sit in the lower part of the group box, under the connection string they
    // build.
    source->addLayout(frmFields, 4, 0, 1, 2);
    source->setColumnStretch(0, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpSource);
    layout->addStretch();
    layout->addLayout(buttons);

    // Tab order top to bottom, as the controls stand.
    setTabOrder(rbDataLinkFile, cboDataLinkFile);
    setTabOrder(cboDataLinkFile, btnBrowse);
    setTabOrder(btnBrowse, rbConnectionString);
    setTabOrder(rbConnectionString, txtConnectionString);
    setTabOrder(txtConnectionString, cboProvider);
    setTabOrder(cboProvider, txtFile);
    setTabOrder(txtFile, btnFile);
    setTabOrder(btnFile, txtHost);
    setTabOrder(txtHost, txtPort);
    setTabOrder(txtPort, txtDatabase);
    setTabOrder(txtDatabase, txtUser);
    setTabOrder(txtUser, txtPassword);
    setTabOrder(txtPassword, cboDsn);
    setTabOrder(cboDsn, txtDriver);
    setTabOrder(txtDriver, btnTest);
    setTabOrder(btnTest, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, HelpButton);

    // Only the data link button is watched: in the exclusive group, checking either button toggles
    // this one too.
    connect(rbDataLinkFile, &QRadioButton::toggled, this, Guarded([this] { SourceClick(); }));
    connect(cboProvider, &QComboBox::currentIndexChanged, this, Guarded([this] { ProviderChange(); }));
    // textEdited comes only from typing, not from setText, so loadFields and FieldChange can fill
    // these fields without starting a rebuild loop.
    for (QLineEdit* edit : {txtFile, txtHost, txtPort, txtDatabase, txtUser, txtPassword, txtDriver})
        connect(edit, &QLineEdit::textEdited, this, Guarded([this] { FieldChange(); }));
    // currentTextChanged also fires for programmatic changes, which is why loadFields blocks the
    // signals of cboDsn while it sets it.
    connect(cboDsn, &QComboBox::currentTextChanged, this, Guarded([this] { FieldChange(); }));
    // Typing in the string refills the fields; FieldChange's setText does not emit textEdited, so
    // the two handlers never call each other.
    connect(txtConnectionString, &QLineEdit::textEdited, this, Guarded([this] { ConnectionStringEdited(); }));
    connect(btnBrowse, &QPushButton::clicked, this, Guarded([this] { BrowseClick(); }));
    connect(btnFile, &QPushButton::clicked, this, Guarded([this] { FileClick(); }));
    connect(btnTest, &QPushButton::clicked, this, Guarded([this] { TestClick(); }));
    connect(HelpButton, &QPushButton::clicked, this, Guarded([this] { HelpButtonClick(); }));
    // OK accepts whatever is entered; nothing is tested or checked first.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An empty string starts the dialog in connection string mode with no provider recognized, so
    // the fields stay empty and the Access rows show.
    setConnectionString(QString());
}

void TConnEditForm::setConnectionString(const QString& text) {
    if (text.startsWith(fileNamePrefix, Qt::CaseInsensitive)) {
        QString file = text.mid(fileNamePrefix.size()).trimmed();
        const QString folder = dataLinkFolder();
        // Example: with data link folder F, "FILE NAME=F/a.udl" shows as a.udl, which
        // connectionString() turns back into the full path; a file in any other folder keeps its
        // whole path.
        if (!folder.isEmpty() && QFileInfo(file).absolutePath() == folder)
            file = QFileInfo(file).fileName();
        cboDataLinkFile->setCurrentText(file);
        rbDataLinkFile->setChecked(true);
    } else {
        txtConnectionString->setText(text);
        // A string loadFields cannot read still shows as typed in the string field; only the
        // provider fields stay as they were.
        loadFields(text);
        rbConnectionString->setChecked(true);
    }
    // Called directly because setChecked emits toggled only when the state changes, so a mode that
    // is already on would otherwise leave the enabling untouched.
    SourceClick();
    showProviderFields();
}

QString TConnEditForm::connectionString() const {
    // In connection string mode the text field is returned exactly as it holds, whether or not the
    // fields could read it.
    if (rbConnectionString->isChecked())
        return txtConnectionString->text();
    const QString file = cboDataLinkFile->currentText().trimmed();
    // An empty data link choice gives an empty string, not a bare prefix.
    if (file.isEmpty())
        return {};
    if (hasFolder(file))
        return fileNamePrefix + file;
    // A bare name is placed in the data link folder: a.udl becomes FILE NAME= followed by that
    // folder, a slash and a.udl.
    return fileNamePrefix + dataLinkFolder() + u'/' + file;
}

TConnEditForm::ProviderKind TConnEditForm::provider() const {
    return ProviderKind(cboProvider->currentData().toInt());
}

void TConnEditForm::SourceClick() {
    // The controls of the choice not taken are disabled.
    const bool link = rbDataLinkFile->isChecked();
    cboDataLinkFile->setEnabled(link);
    btnBrowse->setEnabled(link);
    txtConnectionString->setEnabled(!link);
    for (QWidget* w : {static_cast<QWidget*>(cboProvider), fileRow, static_cast<QWidget*>(txtHost),
                       static_cast<QWidget*>(txtPort), static_cast<QWidget*>(txtDatabase),
                       static_cast<QWidget*>(txtUser), static_cast<QWidget*>(txtPassword),
                       static_cast<QWidget*>(cboDsn), static_cast<QWidget*>(txtDriver)})
        w->setEnabled(!link);
    // The row labels that frmFields created from the addRow texts are found through LabelRole and
    // greyed out with their fields.
    for (int row = 0; row < frmFields->rowCount(); ++row)
        if (QLayoutItem* label = frmFields->itemAt(row, QFormLayout::LabelRole); label && label->widget())
            label->widget()->setEnabled(!link);
}

// Access and SQLite show the file row; PostgreSQL, MySQL and SQL Server show host, port, database,
// user and password; an ODBC data source shows the source, user and password; an ODBC driver shows
// only the driver string. setRowVisible hides each row's label with its field.
void TConnEditForm::showProviderFields() {
    const ProviderKind kind = provider();
    const bool file = kind == ProviderKind::Access || kind == ProviderKind::SQLite;
    const bool server =
        kind == ProviderKind::PostgreSQL || kind == ProviderKind::MySQL || kind == ProviderKind::SQLServer;
    const bool dsn = kind == ProviderKind::OdbcDsn;
    frmFields->setRowVisible(fileRow, file);
    frmFields->setRowVisible(txtHost, server);
    frmFields->setRowVisible(txtPort, server);
    frmFields->setRowVisible(txtDatabase, server);
    frmFields->setRowVisible(txtUser, server || dsn);
    frmFields->setRowVisible(txtPassword, server || dsn);
    frmFields->setRowVisible(cboDsn, dsn);
    frmFields->setRowVisible(txtDriver, kind == ProviderKind::OdbcDriver);
}

void TConnEditForm::ProviderChange() {
    // The string is rebuilt from the current field values for the new provider, so shared fields
    // carry over, such as host and user from PostgreSQL to MySQL.
    showProviderFields();
    FieldChange();
}

void TConnEditForm::FieldChange() {
    // The string field is overwritten with a string built only from the fields, so entries typed
    // into it that the fields cannot hold are lost on the next field edit.
    txtConnectionString->setText(BuildConnectionString(
        provider(), txtFile->text(), txtHost->text(), txtPort->text(), txtDatabase->text(), txtUser->text(),
        txtPassword->text(), cboDsn->currentText(), txtDriver->text()));
}

void TConnEditForm::ConnectionStringEdited() {
    loadFields(txtConnectionString->text());
    showProviderFields();
}

void TConnEditForm::loadFields(const QString& text) {
    const ConnectionStringEntries entries = ConnectionStringEntries::parse(text);
    // Example: "Provider=SQLOLEDB.1;..." selects SQL Server by prefix, while SQLite, PostgreSQL
    // and MySQL must match in full, letter case aside; a string with no Provider but a Driver
    // entry counts as an ODBC driver string.
    const QString providerName = entries.value(QStringLiteral("Provider"));
    std::optional<ProviderKind> kind;
    if (providerName.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
        providerName.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive))
        kind = ProviderKind::Access;
    else if (providerName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        kind = ProviderKind::SQLite;
    else if (providerName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        kind = ProviderKind::PostgreSQL;
    else if (providerName.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0)
        kind = ProviderKind::MySQL;
    else if (providerName.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) ||
             providerName.startsWith(QLatin1String("SQLNCLI"), Qt::CaseInsensitive) ||
             providerName.startsWith(QLatin1String("MSOLEDBSQL"), Qt::CaseInsensitive))
        kind = ProviderKind::SQLServer;
    else if (providerName.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive))
        kind = ProviderKind::OdbcDsn;
    else if (providerName.isEmpty() && entries.contains(QStringLiteral("Driver")))
        kind = ProviderKind::OdbcDriver;
    if (!kind)
        return; // a string the fields cannot show: the field keeps it as typed

    // Programmatic changes: the fields must not rebuild the string the user is typing.
    const QSignalBlocker blockProvider(cboProvider);
    const QSignalBlocker blockDsn(cboDsn);
    cboProvider->setCurrentIndex(cboProvider->findData(int(*kind)));
    const QString user =
        entries.value({QStringLiteral("User ID"), QStringLiteral("UID"), QStringLiteral("User")});
    const QString password = entries.value({QStringLiteral("Password"), QStringLiteral("PWD")});
    // Only the fields of the recognized provider are set; fields that belong to other providers
    // keep their earlier values.
    switch (*kind) {
    case ProviderKind::Access:
    case ProviderKind::SQLite:
        txtFile->setText(entries.value(QStringLiteral("Data Source")));
        break;
    case ProviderKind::PostgreSQL:
    case ProviderKind::MySQL:
        txtHost->setText(
            entries.value({QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("Data Source")}));
        txtPort->setText(entries.value(QStringLiteral("Port")));
        txtDatabase->setText(entries.value({QStringLiteral("Database"), QStringLiteral("Initial Catalog")}));
        txtUser->setText(user);
        txtPassword->setText(password);
        break;
    case ProviderKind::SQLServer: {
        const QString server = entries.value(QStringLiteral("Data Source"));
        // The port is taken after the last comma: "srv,1433" gives host srv and port 1433, the
        // form BuildConnectionString writes; with no comma the whole value is the host.
        const qsizetype comma = server.lastIndexOf(u',');
        txtHost->setText(comma < 0 ? server : server.left(comma).trimmed());
        txtPort->setText(comma < 0 ? QString() : server.mid(comma + 1).trimmed());
        txtDatabase->setText(entries.value(QStringLiteral("Initial Catalog")));
        txtUser->setText(user);
        txtPassword->setText(password);
        break;
    }
    case ProviderKind::OdbcDsn:
        cboDsn->setCurrentText(entries.value(QStringLiteral("Data Source")));
        txtUser->setText(user);
        txtPassword->setText(password);
        break;
    case ProviderKind::OdbcDriver:
        // The whole string goes into the driver field, since an ODBC driver string is rebuilt
        // verbatim from it.
        txtDriver->setText(text);
        break;
    }
}

QString TConnEditForm::BuildConnectionString(ProviderKind kind, const QString& file, const QString& host,
                                             const QString& port, const QString& database,
                                             const QString& user, const QString& password, const QString& dsn,
                                             const QString& driverString) {
    QStringList parts;
    // add leaves out entries with empty values; entries written with entry() directly appear even
    // when empty.
    const auto add = [&parts](const QString& name, const QString& value) {
        if (!value.isEmpty())
            parts << entry(name, value);
    };
    switch (kind) {
    case ProviderKind::Access:
        parts << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0")
              << entry(QStringLiteral("Data Source"), file) << QStringLiteral("Persist Security Info=False");
        break;
    case ProviderKind::SQLite:
        parts << QStringLiteral("Provider=SQLite") << entry(QStringLiteral("Data Source"), file);
        break;
    case ProviderKind::PostgreSQL:
    case ProviderKind::MySQL:
        parts << (kind == ProviderKind::PostgreSQL ? QStringLiteral("Provider=PostgreSQL")
                                                   : QStringLiteral("Provider=MySQL"));
        add(QStringLiteral("Server"), host);
        add(QStringLiteral("Port"), port);
        add(QStringLiteral("Database"), database);
        add(QStringLiteral("User ID"), user);
        add(QStringLiteral("Password"), password);
        break;
    case ProviderKind::SQLServer: {
        // Host srv with port 1433 gives Data Source srv,1433, which loadFields splits again at the
        // comma; an empty port leaves just the host.
        const QString server = port.isEmpty() ? host : host + u',' + port;
        // With no user name the string asks for integrated security; with one, the password and
        // user id are written even if the password is empty.
        if (user.isEmpty()) {
            parts << QStringLiteral("Provider=SQLOLEDB.1") << QStringLiteral("Integrated Security=SSPI")
                  << QStringLiteral("Persist Security Info=False");
        } else {
            parts << QStringLiteral("Provider=SQLOLEDB.1") << entry(QStringLiteral("Password"), password)
                  << QStringLiteral("Persist Security Info=True") << entry(QStringLiteral("User ID"), user);
        }
        parts << entry(QStringLiteral("Initial Catalog"), database)
              << entry(QStringLiteral("Data Source"), server);
        break;
    }
    case ProviderKind::OdbcDsn:
        parts << QStringLiteral("Provider=MSDASQL.1") << QStringLiteral("Persist Security Info=False")
              << entry(QStringLiteral("Data Source"), dsn);
        add(QStringLiteral("User ID"), user);
        add(QStringLiteral("Password"), password);
        break;
    case ProviderKind::OdbcDriver:
        // The driver string is returned as typed; every other field is ignored.
        return driverString;
    }
    // Example: PostgreSQL with host, port and database filled but no user gives
    // Provider=PostgreSQL followed by Server, Port and Database entries, joined by semicolons.
    return parts.join(u';');
}

void TConnEditForm::BrowseClick() {
    const QString file = Dialogs().openFileName(tr("Select Data Link File"), dataLinkFolder(),
                                                tr("Microsoft Data Link (*.[Uu][Dd][Ll]);;All Files (*)"));
    if (file.isEmpty())
        return;
    const QString path = QDir::fromNativeSeparators(file);
    cboDataLinkFile->setCurrentText(
        QFileInfo(path).absolutePath() == dataLinkFolder() ? QFileInfo(path).fileName() : path);
}

void TConnEditForm::FileClick() {
    const bool access = provider() == ProviderKind::Access;
    // The dialog opens in the folder of the current file, or in the working directory when the
    // field is empty.
    const QString folder =
        txtFile->text().isEmpty() ? QStringLiteral(".") : QFileInfo(txtFile->text()).absolutePath();
    const QString file = Dialogs().openFileName(
        access ? tr("Select MS Access Database") : tr("Select SQLite Database"), folder,
        access ? TfrmDatabaseType::AccessFileFilter()
               : tr("SQLite Database (*.db *.sqlite *.sqlite3 *.db3);;All Files (*)"));
    if (file.isEmpty())
        return;
    txtFile->setText(QDir::fromNativeSeparators(file));
    // setText does not emit textEdited, so the string is rebuilt here explicitly.
    FieldChange();
}

void TConnEditForm::TestClick() {
    // What is tested is what OK would return, so a data link choice is tested through its FILE
    // NAME= string.
    const QString text = connectionString();
    if (text.trimmed().isEmpty()) {
        Dialogs().message(tr("There is no connection string to test."), windowTitle(),
                          DialogService::Icon::Warning);
        return;
    }
    // A separate connection object is opened and closed, so the connection being edited is left as
    // it was.
    AdoConnection probe;
    probe.setObjectName(QStringLiteral("conTest"));
    probe.setConnectionString(text);
    // The string is tested as it stands: no login prompt fills in what it lacks.
    probe.setLoginPrompt(false);
    try {
        // The cursor scope object ends with the try block, before any message box is shown.
        const TCursorScope wait(crSQLWait);
        probe.open();
    } catch (const ERirivarError& error) {
        // The error text is passed through withoutSecrets, with the secrets
        // connectionStringSecrets finds in the tested string, before it is shown.
        Dialogs().message(tr("Test connection failed:\r\n%1")
                              .arg(withoutSecrets(error.message(), connectionStringSecrets(text))),
                          windowTitle(), DialogService::Icon::Warning);
        return;
    }
    probe.close();
    Dialogs().message(tr("Test connection succeeded."), windowTitle(), DialogService::Icon::Information);
}

void TConnEditForm::HelpButtonClick() {
    Help().openTopic(HelpContextConnectionString);
}

bool EditConnectionString(AdoConnection& connection) {
    const QString before = connection.connectionString();
    // The connection's parent supplies the owner name for the title and, when it is a widget, the
    // dialog's parent; otherwise qobject_cast gives null and the dialog has no parent.
    const QString owner = connection.parent() ? connection.parent()->objectName() : QString();
    TConnEditForm form(qobject_cast<QWidget*>(connection.parent()));
    // Example: a connection named conLeft owned by frmMain gets the title "frmMain.conLeft
    // ConnectionString"; with no parent the title starts with the dot.
    form.setWindowTitle(QString::asprintf("%s%s%s %s", qUtf8Printable(owner), ".",
                                          qUtf8Printable(connection.objectName()), "ConnectionString"));
    form.setConnectionString(before);
    if (form.exec() != QDialog::Accepted)
        return false;
    const QString after = form.connectionString();
    // Returns true only when the dialog was accepted and the string changed; only then is the
    // connection updated.
    if (after == before)
        return false;
    connection.setConnectionString(after);
    return true;
}
