// Translation of an OLE DB style connection string into the Qt SQL driver and options that serve it.
//
// The stored and shown connection strings keep their OLE DB form ("Provider=...;Data Source=..."); this unit
// is the one place that knows which Qt driver stands behind each provider:
//
// | Provider                             | backend                        | from the string                  |
// |--------------------------------------|--------------------------------|----------------------------------|
// | Microsoft.Jet.OLEDB.4.0 / .3.51,     | Access (libmdb -> SQLite       | Data Source = .mdb/.accdb file   |
// | Microsoft.ACE.*                      | snapshot)                      |                                  |
// | SQLOLEDB(.1), SQLNCLI*, MSOLEDBSQL*  | QODBC + FreeTDS                | Data Source -> Server            |
// |                                      |                                | (host[,port]), Initial Catalog   |
// |                                      |                                | -> Database, User ID/Password -> |
// |                                      |                                | UID/PWD, Integrated Security=    |
// |                                      |                                | SSPI -> Trusted_Connection       |
// | MSDASQL(.1)                          | QODBC on a DSN (an MDBTools    | Data Source = DSN, User ID/      |
// |                                      | DSN goes the Access way)       | Password (the DSN's Database     |
// |                                      |                                | file)                            |
// | SQLite                               | QSQLITE read-only              | Data Source = file               |
// | PostgreSQL, MySQL                    | QPSQL, QMYSQL                  | Server/Host/Data Source, Port,   |
// |                                      |                                | Database/Initial Catalog,        |
// |                                      |                                | User ID, Password                |
// | none, with Driver=...                | QODBC                          | the string as it stands          |
// | FILE NAME=x.udl                      | the string inside the data     |                                  |
// |                                      | link file (UTF-16 or UTF-8)    |                                  |
//
// "Connect Timeout" (seconds) bounds the login; 15 s when absent. FreeTDS gets TDS_Version=7.4 unless the
// string or the server's freetds.conf section names a version: with its automatic version choice FreeTDS
// ignores the login timeout against a server that accepts and never answers, and the program would hang.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

//! The parsed name=value entries of a connection string, in their order; names compare without letter case.
class ConnectionStringEntries {
public:
    //! Splits text at ";" outside quotes ('...', "...") and braces ({...}); blank names are dropped.
    static ConnectionStringEntries parse(const QString& text);

    //! The value of the first entry with this name (any case), or an empty string.
    [[nodiscard]] QString value(const QString& name) const;
    //! The value of the first of these names that is present.
    [[nodiscard]] QString value(const QStringList& names) const;
    //! Whether an entry of this name exists.
    [[nodiscard]] bool contains(const QString& name) const;
    //! All entries as (name, value), names trimmed, values unquoted.
    [[nodiscard]] const QList<QPair<QString, QString>>& entries() const { return m_entries; }

private:
    QList<QPair<QString, QString>> m_entries; //!< name, value
};

//! What kind of database stands behind a connection.
enum class Backend { Sqlite, Access, PostgreSql, MySql, Odbc };

//! A connection string translated into a Qt driver and its settings.
struct ConnectionTarget {
    Backend backend = Backend::Sqlite; //!< which kind of database
    QString qtDriver;                  //!< QSQLITE, QPSQL, QMYSQL, QODBC
    QString databaseName;              //!< QSqlDatabase::setDatabaseName (for QODBC: DSN or DRIVER= string)
    QString hostName;                  //!< server host, when the driver takes one
    int port = -1;                     //!< server port, -1 for the driver's default
    QString userName;                  //!< user found in the string (pre-fills the login dialog)
    QString password;                  //!< password found in the string; never shown or logged
    QString connectOptions;            //!< QSqlDatabase::setConnectOptions, login timeout included
    QString file;                      //!< the database file for SQLite and Access
    QString odbcDriver;                //!< for QODBC: the ODBC driver name or DSN driver, when known
    bool odbcUsesDsn = false;          //!< QODBC on a data source name
    bool integratedSecurity = false;   //!< SQL Server with the process owner's login
    QString tdsVersion;                //!< FreeTDS protocol version to ask for (empty: the configuration's)
    int loginTimeout = 15;             //!< seconds
    QString provider;                  //!< the provider as written in the string (empty for Driver=)

    //! Puts user and password (from the login dialog) into the settings of this target.
    void applyCredentials(const QString& user, const QString& password);
    //! The QODBC connection text with user and password (quoted as ODBC wants), for QODBC targets.
    [[nodiscard]] QString odbcConnectionText() const;
};

//! The providers this program knows, as listed in error texts.
[[nodiscard]] QStringList knownProviders();

//! Translates a connection string; raises ERirivarError for an unknown provider, a missing Data Source or an
//! unreadable data link file. Texts never contain the password.
[[nodiscard]] ConnectionTarget translateConnectionString(const QString& connectionString,
                                                         int defaultTimeout = 15);

//! Reads the connection string out of a data link (.udl) file: UTF-16 with BOM or UTF-8; raises on failure.
[[nodiscard]] QString readDataLinkFile(const QString& fileName);

//! Puts braces around an ODBC attribute value when it holds ";", braces or edge blanks ("}" doubled).
[[nodiscard]] QString odbcQuoted(const QString& value);

//! The text with every occurrence of the password replaced by asterisks (passwords of 3+ characters).
[[nodiscard]] QString withoutPassword(const QString& text, const QString& password);
