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
