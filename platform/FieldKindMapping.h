// Field kinds of query results, per driver. The copy into a result table uses these kinds; values are
// converted to them (a value the kind cannot hold is handed over as text and the result table converts it).
// Nulls are nulls whatever the driver's representation (isNull(), never the type).
//
// SQLite (QSQLITE, also Access snapshots): by the declared column type (case ignored), else, for expression
// columns and unknown type names, by the storage class of the first row's value:
//
// | declared type                                        | kind        | value read as                    |
// |------------------------------------------------------|-------------|----------------------------------|
// | BOOLEAN, BOOL, BIT, YESNO                            | ftBoolean   | integer 0/1                      |
// | TINYINT, BYTE                                        | ftWord      | integer                          |
// | SMALLINT, INT2                                       | ftSmallint  | integer                          |
// | INT, INT4, MEDIUMINT, LONG, LONGINT                  | ftInteger   | integer                          |
// | COUNTER, AUTOINCREMENT                               | ftAutoInc   | integer                          |
// | INTEGER, BIGINT, INT8, other names containing INT    | ftLargeint  | integer (64-bit)                 |
// | CURRENCY, MONEY                                      | ftCurrency  | double                           |
// | REAL, FLOAT, DOUBLE, SINGLE, names with FLOA/DOUB    | ftFloat     | double                           |
// | NUMERIC, DECIMAL (with or without (p,s))             | ftBCD       | decimal text                     |
// | DATETIME, TIMESTAMP                                  | ftDateTime  | ISO text parsed ("T" accepted)   |
// | DATE                                                 | ftDate      | ISO text parsed                  |
// | TIME                                                 | ftTime      | ISO text parsed                  |
// | GUID, UUID, UNIQUEIDENTIFIER                         | ftGuid      | text                             |
// | CHAR(n), CHARACTER(n), NCHAR(n)                      | ftFixedChar | text                             |
// | LONGTEXT, MEMO, CLOB                                 | ftMemo      | text                             |
// | BLOB, LONGBINARY, VARBINARY, BINARY                  | ftBlob      | raw bytes                        |
// | VARCHAR(n), TEXT, other names with CHAR/TEXT         | ftString    | text                             |
// | none / unknown: first value integer/real/text/blob   | ftLargeint / ftFloat / ftString / ftBlob       |
// A date-time column whose value is not ISO text is handed over as text.
//
// ODBC (QODBC; FreeTDS, psqlODBC, sqliteodbc), by the ODBC SQL type of the column; values fetched with
// high precision so decimals arrive as exact text:
//
// | SQL type                                 | kind                          |
// |------------------------------------------|-------------------------------|
// | SQL_CHAR, SQL_WCHAR                      | ftFixedChar                   |
// | SQL_VARCHAR                              | ftString                      |
// | SQL_WVARCHAR                             | ftWideString                  |
// | SQL_LONGVARCHAR                          | ftMemo                        |
// | SQL_WLONGVARCHAR                         | ftWideMemo                    |
// | SQL_DECIMAL, SQL_NUMERIC (money)         | ftBCD                         |
// | SQL_BIT                                  | ftBoolean                     |
// | SQL_TINYINT                              | ftWord                        |
// | SQL_SMALLINT                             | ftSmallint                    |
// | SQL_INTEGER                              | ftInteger                     |
// | SQL_BIGINT                               | ftLargeint                    |
// | SQL_REAL, SQL_FLOAT, SQL_DOUBLE          | ftFloat                       |
// | SQL_TYPE_DATE / _TIME / _TIMESTAMP       | ftDate / ftTime / ftDateTime  |
// | SQL_GUID                                 | ftGuid                        |
// | SQL_BINARY, SQL_VARBINARY,               | ftBlob                        |
// | SQL_LONGVARBINARY                        |                               |
// | other                                    | by Qt type                    |
//
// PostgreSQL (QPSQL, and the statements the layer runs through libpq itself), by the column's type OID;
// other types (arrays, intervals, ...) load as text:
//
// | type                    | kind        | | type                     | kind                               |
// |-------------------------|-------------|-|--------------------------|------------------------------------|
// | boolean                 | ftBoolean   | | numeric                  | ftBCD                              |
// | smallint                | ftSmallint  | | money (locale text)      | ftString                           |
// | integer, oid            | ftInteger   | | real, double precision   | ftFloat                            |
// | bigint                  | ftLargeint  | | date / time, timetz      | ftDate / ftTime                    |
// | varchar(n), name        | ftString    | | timestamp, timestamptz   | ftDateTime (as the session shows it)|
// | char(n)                 | ftFixedChar | | uuid                     | ftGuid                             |
// | text, json, jsonb, xml  | ftMemo      | | bytea                    | ftBlob                             |
//
// Other drivers (QMYSQL) and unknown types, by the Qt type of the column: bool ftBoolean, short ftSmallint,
// unsigned short/char ftWord, int/uint ftInteger, 64-bit ftLargeint, double/float ftFloat, QDate ftDate,
// QTime ftTime, QDateTime ftDateTime, QByteArray ftBlob, QUuid ftGuid, anything else ftString.
#pragma once

#include "FieldKind.h"

#include <QByteArrayView>

class QSqlField;

//! Kind of an SQLite column from its declared type; storageClass (SQLITE_INTEGER ...) of the first value
//! decides when the declared type is empty or says nothing (0 when there is no first row).
[[nodiscard]] FieldKind sqliteFieldKind(QByteArrayView declaredType, int storageClass);

//! Kind of a PostgreSQL column by its type OID (table above); ftUnknown for other types.
[[nodiscard]] FieldKind postgresFieldKind(unsigned oid);

//! Kind of a column of a Qt SQL result, by driver name ("QODBC", "QPSQL", ...) and the field's types.
[[nodiscard]] FieldKind qtFieldKind(const QString& driverName, const QSqlField& field);
