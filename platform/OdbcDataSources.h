// The ODBC data sources registered with unixODBC (user and system DSNs), for the ODBC data source list and
// for connections on a DSN. Honours ODBCSYSINI and ODBCINI like every unixODBC program.
#pragma once

#include <QString>
#include <QStringList>

//! Names of all user and system data sources, sorted without regard to letter case, each name once.
[[nodiscard]] QStringList odbcDataSourceNames();

//! The driver description unixODBC gives for a data source, or an empty string when there is no such DSN.
[[nodiscard]] QString odbcDataSourceDriver(const QString& dsn);

//! One attribute ("Database", "Driver", ...) of a data source's entry in odbc.ini, or an empty string.
[[nodiscard]] QString odbcDataSourceAttribute(const QString& dsn, const QString& key);

//! The library file of an ODBC driver: its "Driver" entry in odbcinst.ini, or the text itself when it is a
//! path; empty when the driver is not registered.
[[nodiscard]] QString odbcDriverLibrary(const QString& driver);
