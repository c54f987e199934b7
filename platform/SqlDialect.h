// SQL text adjusted to the database behind a connection.
//  - The program's own SQL (the query builder's, its "Show data" and row count) writes names with blanks in
//    square brackets ("]" doubled), as Access and SQL Server read them; PostgreSQL and MySQL quote names
//    differently, so brackets are rewritten for them, on their own drivers and through ODBC alike (the ODBC
//    driver names the product behind it), and SQLite gets a name holding "]" in double quotes.
//  - Access files are queried as SQLite snapshots; the two Access forms SQLite lacks are rewritten:
//    "SELECT [DISTINCT] TOP n ..." becomes "... LIMIT n", and date literals #m/d/yyyy[ h:mm[:ss]]# become
//    'yyyy-mm-dd hh:mm:ss' texts, the form the snapshot stores date-times in.
#pragma once

#include <QSqlDatabase>
#include <QString>

//! The SQL with every bracketed name ([Order Details]) written with the given quote character ("Order
//! Details" for '"', `Order Details` for '`'); "]]" inside brackets is a "]" of the name. Brackets inside
//! string literals, quoted names and comments stay, and so does a bracket right after a name, a number or a
//! closing bracket or parenthesis (an array subscript such as a[1]).
[[nodiscard]] QString requoteBracketedNames(const QString& sql, QChar quote);

//! How a database reads the program's bracketed names.
enum class NameQuoting {
    Brackets,       //!< as they are (Access, SQL Server)
    SqliteBrackets, //!< as they are, except a name holding "]" (SQLite knows no "]]"): in double quotes
    DoubleQuotes,   //!< in double quotes (PostgreSQL)
    BackQuotes,     //!< in back quotes (MySQL, MariaDB)
};

//! The quoting for a database product as its ODBC driver names it (SQL_DBMS_NAME).
[[nodiscard]] NameQuoting nameQuotingForDbms(const QString& dbmsName);

//! The SQL with its bracketed names written the given way.
[[nodiscard]] QString withNameQuoting(const QString& sql, NameQuoting quoting);

//! The database product behind an open QODBC connection, as its driver names it (SQL_DBMS_NAME); empty for
//! another driver or when the driver does not say.
[[nodiscard]] QString odbcDbmsName(const QSqlDatabase& db);

//! The Access SQL rewritten for an SQLite snapshot (TOP n, #date# literals); other text stays as it is.
[[nodiscard]] QString accessSqlForSqlite(const QString& sql);
