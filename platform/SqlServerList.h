// SQL Server names and database lists: the servers registered in FreeTDS's configuration (freetds.conf
// sections; FREETDSCONF, then ~/.freetds.conf, then the system file) and "exec sp_databases" on a connection.
#pragma once

#include <QString>
#include <QStringList>

class AdoConnection;

//! The server names registered in a freetds.conf file (its sections other than [global]), in file order.
[[nodiscard]] QStringList freetdsServerNames(const QString& confFile);

//! The registered SQL Servers: the sections of $FREETDSCONF when set, else of ~/.freetds.conf and the system
//! freetds.conf, each name once (letter case ignored), in file order.
[[nodiscard]] QStringList registeredSqlServers();

//! A setting ("tds version", "host", ...) of a server's section in the FreeTDS configuration files read by
//! registeredSqlServers(), or an empty string. Names and keys compare without letter case.
[[nodiscard]] QString freetdsServerSetting(const QString& server, const QString& key);

//! Runs "exec sp_databases" on the open connection and returns the first column of every row, in order.
//! Raises ERirivarError with the driver's message.
[[nodiscard]] QStringList sqlServerDatabases(AdoConnection& connection);

//! Where the SQL Server connection dialog gets its lists: the servers it can offer and the databases of the
//! server behind an open connection. The program's catalog reads the FreeTDS configuration and runs
//! "exec sp_databases"; tests install their own, since no SQL Server runs here.
class SqlServerCatalog {
public:
    virtual ~SqlServerCatalog() = default;
    //! Whether servers can be listed at all (else the dialog offers a plain text field for the name).
    [[nodiscard]] virtual bool canListServers() const = 0;
    //! Servers found on the network, in the order found (names may repeat).
    [[nodiscard]] virtual QStringList availableServers() = 0;
    //! Servers registered on this machine, in their order.
    [[nodiscard]] virtual QStringList registeredServers() = 0;
    //! The database names of the server behind the open connection, in order; raises ERirivarError.
    [[nodiscard]] virtual QStringList databases(AdoConnection& connection) = 0;
};

//! The program's catalog: servers can be listed when the FreeTDS ODBC driver is registered; nothing is
//! enumerated on the network; the registered servers are registeredSqlServers(); databases through
//! sqlServerDatabases().
class FreeTdsSqlServerCatalog : public SqlServerCatalog {
public:
    [[nodiscard]] bool canListServers() const override;
    [[nodiscard]] QStringList availableServers() override { return {}; }
    [[nodiscard]] QStringList registeredServers() override { return registeredSqlServers(); }
    [[nodiscard]] QStringList databases(AdoConnection& connection) override {
        return sqlServerDatabases(connection);
    }
};

//! The catalog in use: the installed one, else a process-wide FreeTdsSqlServerCatalog.
[[nodiscard]] SqlServerCatalog& sqlServerCatalog();
//! Installs a catalog (the caller keeps it alive while installed); nullptr returns to the program's one.
//! Returns the one installed before (nullptr for the program's one).
SqlServerCatalog* setSqlServerCatalog(SqlServerCatalog* catalog);
