// Translation of an OLE DB style connection string into the Qt SQL driver and options that serve it.
//
// The stored and shown connection strings keep their OLE DB form ("Provider=...;Data Source=..."); this unit
// is the one place that knows which Qt driver stands behind each provider:
//
// | Provider                                      | backend                 | from the string                   |
// |-----------------------------------------------|-------------------------|-----------------------------------|
// | Microsoft.Jet.OLEDB.4.0 / .3.51,              | Access (libmdb ->       | Data Source = .mdb/.accdb file    |
// |   Microsoft.ACE.*                             |   SQLite snapshot)      |                                   |
// | SQLOLEDB(.1), SQLNCLI*, MSOLEDBSQL*           | QODBC + FreeTDS         | Data Source -> Server (host[,port]),|
// |                                               |                         | Initial Catalog -> Database,      |
// |                                               |                         | User ID/Password -> UID/PWD,      |
// |                                               |                         | Integrated Security=SSPI ->       |
// |                                               |                         |   Trusted_Connection              |
// | MSDASQL(.1)                                   | QODBC on a DSN          | Data Source = DSN, User ID/Password|
// |                                               | (MDBTools DSN: Access;  |                                   |
// |                                               |  SQLite DSN: SQLite)    |                                   |
// | SQLite                                        | QSQLITE read-only       | Data Source = file                |
// | PostgreSQL, MySQL                             | QPSQL, QMYSQL           | Server/Host/Data Source, Port,    |
// |                                               |                         | Database/Initial Catalog, User ID,|
// |                                               |                         | Password                          |
// | none, with Driver=...                         | QODBC                   | the string as it stands           |
// |                                               | (MDBTools: Access;      |                                   |
// |                                               |  sqliteodbc: SQLite)    |                                   |
// | FILE NAME=x.udl                               | the string inside the data link file (UTF-16 or UTF-8)      |
//
// Every route only reads: SQLite files (also when named through the SQLite ODBC driver, whose own options
// could create files or load extensions) go the native read-only way; PostgreSQL sessions start read-only
// (libpq "options", and psqlODBC's connection settings); ODBC connections ask for SQL_MODE_READ_ONLY.
//
// "Connect Timeout" (seconds) bounds the login; 15 s when absent. FreeTDS gets TDS_Version=7.4 unless the
// string or the server's freetds.conf section names a version. Server routes that speak a known protocol are
// probed before the driver is called (ServerProbe.h), so a silent server ends the attempt in time.
#pragma once

#include "ConnectionStringEntries.h"
#include "ReadOnlySql.h"
#include "ServerProbe.h"

#include <QString>
#include <QStringList>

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
    QStringList odbcDsnAttributes;     //!< attributes added after a DSN name (name=value, quoted)
    bool integratedSecurity = false;   //!< SQL Server with the process owner's login
    QString tdsVersion;                //!< FreeTDS protocol version to ask for (empty: the configuration's)
    int loginTimeout = 15;             //!< seconds
    QString provider;                  //!< the provider as written in the string (empty for Driver=)
    SqlSyntax syntax = SqlSyntax::Unknown;               //!< how the database reads SQL (the statement check)
    ServerProtocol probeProtocol = ServerProtocol::None; //!< the silent-server probe to run before the driver
    QString probeHost;                                   //!< host of the probe
    int probePort = 0;                                   //!< port of the probe
    QStringList inputFiles; //!< files the connection reads: data link file, database file
    QStringList secrets;    //!< secret values of the string(s), for cleaning error texts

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

//! Reads the connection string out of a data link (.udl) file: UTF-16 with BOM or UTF-8; raises on failure
//! (also for a file that is not a regular file or is larger than 64 KiB).
[[nodiscard]] QString readDataLinkFile(const QString& fileName);

//! Puts braces around an ODBC attribute value when it holds ";", braces or edge blanks ("}" doubled).
[[nodiscard]] QString odbcQuoted(const QString& value);
