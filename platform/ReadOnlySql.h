// The statement check: a query must be one statement that reads. Every query the program runs passes it
// (AdoQuery::open), on top of what each database itself enforces: SQLite files are opened read-only,
// PostgreSQL and MySQL sessions are read-only and take exactly one statement, ODBC connections ask the
// driver for read-only access. For ODBC drivers that guard nothing, this check is what remains.
//
// The text is read as the database behind the connection reads it: where its strings, quoted names and
// comments begin and end decides which ";" ends a statement and which words count. Where the reading is not
// known for sure (ODBC drivers split texts by their own rules; a PostgreSQL server may take backslashes in
// plain strings), the text must pass under every candidate reading.
#pragma once

#include <QString>

//! How a database reads SQL text, as far as the statement check needs it.
enum class SqlSyntax {
    Sqlite,         //!< SQLite (and Access snapshots): [names], `names`, $name(...) parameters, flat comments
    PostgreSql,     //!< PostgreSQL: $tag$ quotes, E'...' strings, nested comments
    MySql,          //!< MySQL: backslash escapes, `names`, # comments, "-- " comments, /*! code */
    SqlServer,      //!< SQL Server: [names] with ]] doubling, nested comments
    PostgreSqlOdbc, //!< PostgreSQL through psqlODBC, which also splits texts by its own reading: PostgreSQL's
                    //!< readings and plain SQL
    Unknown         //!< a database reached through another ODBC driver: every reading above, and plain SQL
};

//! Raises ERirivarError unless the SQL is a single statement that begins with SELECT, WITH, VALUES, TABLE,
//! SHOW or "(" and names none of the writing keywords (INSERT, UPDATE, DELETE, MERGE, INTO, CREATE, DROP,
//! ALTER, TRUNCATE, GRANT, REVOKE) outside strings, quoted names and comments, as read with the syntax.
//! A text with a NUL character is refused too (drivers would cut it there).
void checkReadOnlySql(const QString& sql, SqlSyntax syntax = SqlSyntax::Unknown);
