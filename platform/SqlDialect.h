// SQL text adjusted to the database behind a connection.
//  - The program's own SQL (the query builder's, its "Show data" and row count) writes names with blanks in
//    square brackets, as Access and SQL Server read them; PostgreSQL and MySQL quote names differently, so
//    brackets are rewritten for them.
//  - Access files are queried as SQLite snapshots; the two Access forms SQLite lacks are rewritten:
//    "SELECT [DISTINCT] TOP n ..." becomes "... LIMIT n", and date literals #m/d/yyyy[ h:mm[:ss]]# become
//    'yyyy-mm-dd hh:mm:ss' texts, the form the snapshot stores date-times in.
#pragma once

#include <QString>

//! The SQL with every bracketed name ([Order Details]) written with the given quote character ("Order
//! Details" for '"', `Order Details` for '`'). Brackets inside string literals, quoted names and comments
//! stay, and so does a bracket right after a name, a number or a closing bracket or parenthesis (an array
//! subscript such as a[1]).
[[nodiscard]] QString requoteBracketedNames(const QString& sql, QChar quote);

//! The Access SQL rewritten for an SQLite snapshot (TOP n, #date# literals); other text stays as it is.
[[nodiscard]] QString accessSqlForSqlite(const QString& sql);
