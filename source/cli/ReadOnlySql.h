// The guard that keeps ririvar-cli from writing to a database: a query must be one statement that reads.
// SQLite and Access files are opened read-only anyway and server sessions are switched to read-only where
// the database allows it; this check also covers the backends that offer neither (ODBC data sources).
#pragma once

#include <QString>

namespace ririvar::cli {

//! Raises ERirivarError unless the SQL is a single statement that begins with SELECT, WITH, VALUES, TABLE,
//! SHOW or "(" and names none of the writing keywords (INSERT, UPDATE, DELETE, MERGE, INTO, CREATE, DROP,
//! ALTER, TRUNCATE, GRANT, REVOKE) outside strings, quoted names and comments.
void checkReadOnlySql(const QString& sql);

} // namespace ririvar::cli
