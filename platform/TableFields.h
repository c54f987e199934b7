// The field names of one table of an open connection, in the table's own column order, as the query builder
// lists them in a table box. Read from the columns of a query that returns no row, so every database (and the
// bracketed names of Access snapshots) is read the way the program's queries read it.
#pragma once

#include <QString>
#include <QStringList>

class AdoConnection;

//! A table name of the connection's table list in brackets, as the program's own statements write it
//! ("select count(*) from [Order Details]"), an inner "]" doubled. PostgreSQL lists a table outside the
//! public schema as "schema.table": each part gets its own brackets there, so the name still reaches it.
[[nodiscard]] QString bracketedTableName(const AdoConnection& connection, const QString& table);

//! The column names of `table` on the open connection, in column order. Raises ERirivarError when the
//! connection is closed or the table cannot be read.
[[nodiscard]] QStringList tableFieldNames(AdoConnection& connection, const QString& table);
