// The database type chooser.
#include "formDatabaseType.h"

#include "AccessSnapshot.h"
#include "AdoConEd.h"
#include "AdoConnection.h"
#include "DialogService.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "Utils.h"
#include "formODBCConnect.h"
#include "formSQLServerConnect.h"
#include "uParameters.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the chooser as one bold group of four radio buttons. Each button's id in m_entries is its
// index in texts, so ids 0 to 3 line up with the Entry values, and a toggled id goes straight into
// grpDatabaseTypeClick's switch. No button is checked at first, so the first pick of any entry
// counts as a change.
TfrmDatabaseType::TfrmDatabaseType(QWidget* parent)
    : QDialog(parent)
    , grpDatabaseType(new QGroupBox(this))
    , m_entries(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("frmDatabaseType"));
    setWindowTitle(tr("Select Database Type"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    grpDatabaseType->setObjectName(QStringLiteral("grpDatabaseType"));
    QFont bold = grpDatabaseType->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    grpDatabaseType->setFont(bold);

    auto* entries = new QVBoxLayout(grpDatabaseType);
    const char* const texts[] = {"Microsoft Access", "Microsoft SQL Server", "ODBC Datasource",
                                 "Other (ADO)"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(tr(texts[i]), grpDatabaseType);
        button->setObjectName(QStringLiteral("grpDatabaseType_%1").arg(i));
        m_entries->addButton(button, i);
        entries->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grpDatabaseType);
    setMinimumSize(219, 106);

    // The branch runs when the selection changes, not when the selected entry is clicked again.
    connect(m_entries, &QButtonGroup::idToggled, this, Guarded([this](int id, bool checked) {
                // idToggled fires twice on a change: once for the entry that loses the check and
                // once for the one that gains it. Only the newly checked entry runs its branch.
                if (checked)
                    grpDatabaseTypeClick(id);
            }));
}

QString TfrmDatabaseType::AccessFileFilter() {
    return tr("MS Access (*.[Mm][Dd]* *.[Aa][Cc][Cc][Dd][Bb]);;All Files (*)");
}

// For example, file "/data/sales.mdb" on the first attempt gives
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/sales.mdb;Persist Security Info=False". The
// file text goes in as given.
QString TfrmDatabaseType::AccessConnectionString(const QString& file, bool firstAttempt) {
    return QStringLiteral("Provider=%1;Data Source=%2;Persist Security Info=False")
        .arg(firstAttempt ? QStringLiteral("Microsoft.Jet.OLEDB.4.0")
                          : QStringLiteral("Microsoft.Jet.OLEDB.3.51"),
             file);
}

// For example, name "Sales" gives "Provider=MSDASQL.1;Persist Security Info=False;Data
// Source=Sales", with the name as the last value.
QString TfrmDatabaseType::OdbcConnectionString(const QString& name) {
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + name;
}

// Every branch uses TargetConnection, so it must be set before any entry is picked. The connection
// is closed and its string cleared first, so a cancelled branch leaves it closed. The dialog
// accepts only when the branch left the connection open; after a cancel or a reported failure it
// stays up for another pick.
void TfrmDatabaseType::grpDatabaseTypeClick(int index) {
    if (!TargetConnection)
        throw ERirivarError(QStringLiteral("formDatabaseType: no target connection"));
    if (TargetConnection->isConnected())
        TargetConnection->close();
    TargetConnection->setConnectionString(QString());
    switch (index) {
    case MicrosoftAccess:
        ConnectAccess();
        break;
    case MicrosoftSQLServer:
        ConnectSQLServer();
        break;
    case ODBCDatasource:
        ConnectODBC();
        break;
    case OtherADO:
        ConnectOther();
        break;
    // An id outside 0 to 3 leaves the connection closed and the dialog open.
    default:
        break;
    }
    if (TargetConnection->isConnected())
        done(QDialog::Accepted);
}

// The file dialog starts in the remembered AccessDirectory, or "." when none is stored. An empty
// result means the user cancelled.
void TfrmDatabaseType::ConnectAccess() {
    const QString picked = Dialogs().openFileName(
        tr("Select MS Access Database"), GetParam(QStringLiteral("AccessDirectory"), QStringLiteral(".")),
        AccessFileFilter());
    if (picked.isEmpty())
        return;
    // An absolute path with forward slashes gives the same connection string and the same stored
    // directory for the same file, however it was picked.
    const QString file = QDir::fromNativeSeparators(QFileInfo(picked).absoluteFilePath());
    TargetConnection->setConnectionString(AccessConnectionString(file, true));
    try {
        // The wait cursor lasts only for this scope, which is the opening of the connection.
        const TCursorScope wait(crSQLWait);
        OpenConnection(*TargetConnection);
    } catch (const ERirivarError&) {
        // The Jet 3.51 string is set before the snapshot check, so it is also in place when the
        // error is rethrown. A rethrown error leaves grpDatabaseTypeClick.
        TargetConnection->setConnectionString(AccessConnectionString(file, false));
        // Both providers read the file into the same snapshot: when the first attempt could not build it,
        // a second one would read the whole file again only to fail the same way.
        if (!AccessSnapshot::isCurrent(file))
            throw;
        const TCursorScope wait(crSQLWait);
        OpenConnection(*TargetConnection);
    }
    // Only a successful open updates AccessDirectory, with a trailing slash: "/data/sales.mdb"
    // stores "/data/".
    if (TargetConnection->isConnected())
        SetParam(QStringLiteral("AccessDirectory"), QFileInfo(file).absolutePath() + u'/');
}

void TfrmDatabaseType::ConnectSQLServer() {
    // The SQL Server dialog opens and configures this same connection object. grpDatabaseTypeClick
    // then judges success by isConnected.
    TfrmSQLServerConnect dialog(this);
    dialog.setConnection(TargetConnection);
    (void)dialog.Execute(); // what counts is whether the connection is open afterwards
}

void TfrmDatabaseType::ConnectODBC() {
    QString name;
    {
        // The list dialog lives only inside this block, so it is gone before the connection
        // attempt. An empty name comes from Cancel or from Connect with no line selected, and both
        // end the branch.
        TfrmODBCConnect dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            name = dialog.SelectedSource();
    }
    if (name.isEmpty())
        return;
    TargetConnection->setConnectionString(OdbcConnectionString(name));
    try {
        const TCursorScope wait(crSQLWait);
        OpenConnection(*TargetConnection);
    } catch (const ERirivarError& error) {
        // Here an open failure is shown and absorbed, so the chooser stays up with the connection
        // closed. In the Access and Other branches the error leaves grpDatabaseTypeClick instead.
        Dialogs().message(tr("Failed to open %1 : %2").arg(name, error.message()), ApplicationTitle(),
                          DialogService::Icon::None);
    }
}

void TfrmDatabaseType::ConnectOther() {
    TargetConnection->close();
    TargetConnection->setConnectionString(QString());
    // When the editor returns false, the branch ends with the connection closed and its string
    // empty. An open failure after editing leaves this method.
    if (!EditConnectionString(*TargetConnection))
        return;
    const TCursorScope wait(crSQLWait);
    OpenConnection(*TargetConnection);
}
