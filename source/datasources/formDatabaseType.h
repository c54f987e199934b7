// The database type chooser behind Connect... of a query page: four kinds of data source, each with its own
// way to the connection string (an Access file, the SQL Server dialog, the ODBC list, the connection string
// editor). It opens the page's connection and closes itself with OK as soon as the connection is open.
#pragma once

#include <QDialog>

class AdoConnection;
class QButtonGroup;
class QGroupBox;
class QRadioButton;

//! Picks a kind of data source and connects the target connection to it.
class TfrmDatabaseType : public QDialog {
    Q_OBJECT
public:
    //! The entries of grpDatabaseType, by index.
    enum Entry { MicrosoftAccess = 0, MicrosoftSQLServer = 1, ODBCDatasource = 2, OtherADO = 3 };

    explicit TfrmDatabaseType(QWidget* parent = nullptr);

    //! The connection to configure (not owned); set before showing the dialog.
    void setTargetConnection(AdoConnection* connection) { TargetConnection = connection; }
    [[nodiscard]] AdoConnection* targetConnection() const { return TargetConnection; }

    //! The filter of the Access file dialog: ".mdb", ".accdb" and any extension beginning with ".md", in any
    //! letter case, then all files.
    [[nodiscard]] static QString AccessFileFilter();
    //! The Access connection string for a file: first attempt (Jet 4.0) or second attempt (Jet 3.51).
    [[nodiscard]] static QString AccessConnectionString(const QString& file, bool firstAttempt);
    //! The ODBC connection string for a data source name.
    [[nodiscard]] static QString OdbcConnectionString(const QString& name);

private:
    //! Runs the branch of a newly selected entry; closes with OK when the connection is then open.
    void grpDatabaseTypeClick(int index);
    void ConnectAccess();
    void ConnectSQLServer();
    void ConnectODBC();
    void ConnectOther();

    QGroupBox* grpDatabaseType;                //!< the four entries, none selected at first
    QButtonGroup* m_entries;                   //!< the entries' exclusive choice
    AdoConnection* TargetConnection = nullptr; //!< not owned
};
