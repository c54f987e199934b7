// The SQL Server connection dialog behind "Microsoft SQL Server" of the database type chooser: a server
// (picked from the registered servers or typed), Windows authentication or a SQL Server login, a database
// from the server's list, Test and Ok. Ok leaves the chooser's connection open on a SQL Server connection
// string and remembers server, database, user, scrambled password and authentication mode in the settings.
#pragma once

#include <QDialog>

class AdoConnection;
class DropDownComboBox;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class SqlServerCatalog;

//! Builds and opens a SQL Server connection.
class TfrmSQLServerConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSQLServerConnect(QWidget* parent = nullptr);

    //! The connection to open (not owned).
    void setConnection(AdoConnection* connection) { FConnection = connection; }
    [[nodiscard]] AdoConnection* connection() const { return FConnection; }

    void setServerName(const QString& name);
    [[nodiscard]] QString ServerName() const { return FServerName; }
    void setDatabaseName(const QString& name);
    [[nodiscard]] QString DatabaseName() const { return FDatabaseName; }
    void setUserName(const QString& name);
    [[nodiscard]] QString UserName() const { return FUserName; }
    void setPassword(const QString& password);
    [[nodiscard]] QString Password() const { return FPassword; }
    //! True selects Windows authentication (entry 0), false the SQL Server login; applies the enabling rule.
    void setNTAccount(bool on);
    [[nodiscard]] bool NTAccount() const { return FNTAccount; }

    //! LoadSettings, then shows the dialog modally; true when it closed with OK.
    bool Execute();

    //! The connection string of the fields (Windows authentication or SQL Server login), values quoted where
    //! they would otherwise break the string.
    [[nodiscard]] static QString BuildConnectionString(bool ntAccount, const QString& server,
                                                       const QString& database, const QString& user,
                                                       const QString& password);

private:
    void CreateServerEnumerator();
    void LoadSettings();
    void SaveSettings();
    void ApplyConnection();
    void GetServerList(QComboBox* list);
    void GetDatabaseList(QComboBox* list);
    void cboServersListDropDown();
    void cboDatabaseListDropDown();
    void grpSecurityClick();
    void btnOkClick();
    void btnTestClick();
    void RefreshLists();
    void ShowMessage(const QString& text);

    QLabel* lblServer;                 //!< "SQL server:"
    DropDownComboBox* cboServersList;  //!< editable server list (when servers can be listed)
    QLineEdit* edServersList;          //!< plain server field (when they cannot)
    QGroupBox* grpAuthorization;       //!< "Authorization:"
    QButtonGroup* grpSecurity;         //!< entry 0 Windows authentication, 1 SQL Server login
    QRadioButton* rbWindows;           //!< entry 0
    QRadioButton* rbSqlServer;         //!< entry 1
    QLabel* lblUserName;               //!< "User name:"
    QLineEdit* txtUserName;            //!< login name
    QLabel* lblPWD;                    //!< "Password:"
    QLineEdit* txtPassword;            //!< password, masked
    QLabel* lblDatabase;               //!< "Database:"
    DropDownComboBox* cboDatabaseList; //!< editable database list, refilled at every drop-down
    QPushButton* btnOk;                //!< "Ok"
    QPushButton* btnTest;              //!< "Test"
    QPushButton* btnCancel;            //!< "Cancel"
    QStatusBar* barStatus;             //!< progress text while servers are listed
    QLabel* pnlStatus;                 //!< the status bar's panel

    AdoConnection* FConnection = nullptr;          //!< not owned
    QString FServerName;                           //!< server as entered
    QString FDatabaseName;                         //!< database
    QString FUserName;                             //!< login name
    QString FPassword;                             //!< password
    bool FNTAccount = true;                        //!< Windows authentication
    QString FConnectionString;                     //!< the string last built
    SqlServerCatalog* FServerEnumerator = nullptr; //!< lists servers; null when servers cannot be listed
};
