// Field kinds per driver (tables in the header).
#include "FieldKindMapping.h"

#include <QByteArray>
#include <QMetaType>
#include <QSqlField>
#include <QString>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace {

// Used when the declared type gives no answer: the SQLite storage class of the value decides, and
// SQLITE_TEXT, SQLITE_NULL or any other class ends as ftString.
FieldKind kindFromStorageClass(int storageClass) {
    switch (storageClass) {
    case SQLITE_INTEGER:
        return FieldKind::ftLargeint;
    case SQLITE_FLOAT:
        return FieldKind::ftFloat;
    case SQLITE_BLOB:
        return FieldKind::ftBlob;
    default:
        return FieldKind::ftString;
    }
}

// Maps a Qt value type id to a field kind. Signed and unsigned of one width share a kind, except
// at 8 and 16 bits, where the unsigned types go to ftWord. Unlisted ids default to ftString.
FieldKind kindFromMetaType(int id) {
    switch (id) {
    case QMetaType::Bool:
        return FieldKind::ftBoolean;
    case QMetaType::Short:
    case QMetaType::SChar:
        return FieldKind::ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return FieldKind::ftWord;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldKind::ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::ftFloat;
    case QMetaType::QDate:
        return FieldKind::ftDate;
    case QMetaType::QTime:
        return FieldKind::ftTime;
    case QMetaType::QDateTime:
        return FieldKind::ftDateTime;
    case QMetaType::QByteArray:
        return FieldKind::ftBlob;
    case QMetaType::QUuid:
        return FieldKind::ftGuid;
    default:
        return FieldKind::ftString;
    }
}

} // namespace

// Derives a kind from an SQLite column's declared type text. It upper-cases the text and strips
// blanks and any "(size)" suffix, then tries exact names in order, then SQLite's substring
// affinity rules, then the storage class. Example: " varchar(40) " becomes "VARCHAR", matches no
// exact name, contains "CHAR", and so gives ftString.
FieldKind sqliteFieldKind(QByteArrayView declaredType, int storageClass) {
    QByteArray d = declaredType.toByteArray().trimmed().toUpper();
    const qsizetype paren = d.indexOf('(');
    // Cutting at "(" makes "DECIMAL(10,2)" compare as "DECIMAL"; trimming again lets "NUMERIC (5)"
    // match too.
    const QByteArray base = (paren >= 0 ? d.left(paren) : d).trimmed();
    // An empty declared type, as for an expression column or a column declared without a type,
    // leaves only the storage class to go on.
    if (base.isEmpty())
        return kindFromStorageClass(storageClass);

    // Whole-name comparison only, so "INTEGER" matches none of the lists below and reaches the
    // substring rules.
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == n)
                return true;
        return false;
    };
    if (is({"BOOLEAN", "BOOL", "BIT", "YESNO"}))
        return FieldKind::ftBoolean;
    if (is({"TINYINT", "BYTE", "UNSIGNED TINYINT"}))
        return FieldKind::ftWord;
    if (is({"SMALLINT", "INT2"}))
        return FieldKind::ftSmallint;
    // Plain "INT" counts as 32-bit here, while "INTEGER" or "BIGINT" miss every list and become
    // ftLargeint through the "INT" substring rule.
    if (is({"INT", "INT4", "MEDIUMINT", "LONG", "LONGINT"}))
        return FieldKind::ftInteger;
    if (is({"COUNTER", "AUTOINCREMENT"}))
        return FieldKind::ftAutoInc;
    if (is({"CURRENCY", "MONEY", "SMALLMONEY"}))
        return FieldKind::ftCurrency;
    if (is({"NUMERIC", "DECIMAL"}))
        return FieldKind::ftBCD;
    if (is({"DATETIME", "TIMESTAMP", "SMALLDATETIME", "DATETIME2"}))
        return FieldKind::ftDateTime;
    if (is({"DATE"}))
        return FieldKind::ftDate;
    if (is({"TIME"}))
        return FieldKind::ftTime;
    if (is({"GUID", "UUID", "UNIQUEIDENTIFIER"}))
        return FieldKind::ftGuid;
    if (is({"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"}))
        return FieldKind::ftFixedChar;
    if (is({"LONGTEXT", "MEMO", "CLOB", "MEDIUMTEXT"}))
        return FieldKind::ftMemo;
    if (is({"BLOB", "LONGBINARY", "VARBINARY", "BINARY", "LONGBLOB", "BYTEA", "IMAGE"}))
        return FieldKind::ftBlob;
    if (is({"REAL", "FLOAT", "DOUBLE", "SINGLE", "DOUBLE PRECISION"}))
        return FieldKind::ftFloat;
    // SQLite's own affinity rules for every other name
    if (base.contains("INT"))
        return FieldKind::ftLargeint;
    // Checked after "INT", in SQLite's order, so a name holding both "INT" and "CHAR" counts as an
    // integer.
    if (base.contains("CHAR") || base.contains("CLOB") || base.contains("TEXT"))
        return FieldKind::ftString;
    if (base.contains("BLOB"))
        return FieldKind::ftBlob;
    // The partial words catch names that the exact lists miss, such as "FLOAT8".
    if (base.contains("REAL") || base.contains("FLOA") || base.contains("DOUB"))
        return FieldKind::ftFloat;
    // A name that matches no rule, such as "VARIANT", defers to the storage class of the value.
    return kindFromStorageClass(storageClass);
}

// Uses the driver's native type code when the driver is QODBC or QPSQL and the code is one it
// maps; otherwise it uses the field's Qt value type. For QODBC, typeID() is compared against the
// ODBC SQL_* codes; for QPSQL, it is treated as a PostgreSQL type OID.
FieldKind qtFieldKind(const QString& driverName, const QSqlField& field) {
    const int type = field.typeID();
    if (driverName == QLatin1StringView("QODBC")) {
        switch (type) {
        case SQL_CHAR:
        // Fixed-width types, narrow or wide, share ftFixedChar; only the variable-length and long
        // text types keep a wide kind of their own.
        case SQL_WCHAR:
            return FieldKind::ftFixedChar;
        case SQL_VARCHAR:
            return FieldKind::ftString;
        case SQL_WVARCHAR:
            return FieldKind::ftWideString;
        case SQL_LONGVARCHAR:
            return FieldKind::ftMemo;
        case SQL_WLONGVARCHAR:
            return FieldKind::ftWideMemo;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return FieldKind::ftBCD;
        case SQL_BIT:
            return FieldKind::ftBoolean;
        case SQL_TINYINT:
            return FieldKind::ftWord;
        case SQL_SMALLINT:
            return FieldKind::ftSmallint;
        case SQL_INTEGER:
            return FieldKind::ftInteger;
        case SQL_BIGINT:
            return FieldKind::ftLargeint;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return FieldKind::ftFloat;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return FieldKind::ftDate;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return FieldKind::ftTime;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return FieldKind::ftDateTime;
        case SQL_GUID:
            return FieldKind::ftGuid;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return FieldKind::ftBlob;
        // An unmapped ODBC code falls through to the Qt value type at the end.
        default:
            break;
        }
    } else if (driverName == QLatin1StringView("QPSQL")) {
        // ftUnknown marks an OID the table does not cover; such a field then falls through to the
        // Qt value type.
        const FieldKind kind = postgresFieldKind(unsigned(type));
        if (kind != FieldKind::ftUnknown)
            return kind;
    }
    // Every driver other than QODBC and QPSQL always comes here, as do their unmapped codes.
    return kindFromMetaType(field.metaType().id());
}

// Returns ftUnknown rather than a default for an uncovered OID, so that qtFieldKind can tell the
// case apart and fall back.
FieldKind postgresFieldKind(unsigned oid) {
    switch (oid) {
    case 16: // bool
        return FieldKind::ftBoolean;
    case 21: // int2
        return FieldKind::ftSmallint;
    case 23: // int4
    case 26: // oid
        return FieldKind::ftInteger;
    case 20: // int8
        return FieldKind::ftLargeint;
    case 700: // float4
    case 701: // float8
        return FieldKind::ftFloat;
    case 790: // money: text in the server's currency format
        return FieldKind::ftString;
    case 1700: // numeric
        return FieldKind::ftBCD;
    case 1082: // date
        return FieldKind::ftDate;
    case 1083: // time
    case 1266: // timetz
        return FieldKind::ftTime;
    case 1114: // timestamp
    case 1184: // timestamptz
        return FieldKind::ftDateTime;
    case 2950: // uuid
        return FieldKind::ftGuid;
    case 17: // bytea
        return FieldKind::ftBlob;
    case 1042: // bpchar
    case 18:   // char
        return FieldKind::ftFixedChar;
    case 1043: // varchar
    case 19:   // name
        return FieldKind::ftString;
    // Unbounded text and document types go to ftMemo rather than ftString.
    case 25:   // text
    case 114:  // json
    case 3802: // jsonb
    case 142:  // xml
        return FieldKind::ftMemo;
    default:
        return FieldKind::ftUnknown;
    }
}
