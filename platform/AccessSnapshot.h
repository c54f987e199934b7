// Access (.mdb/.accdb) files read with libmdb into an SQLite snapshot file, so that queries get full SQL
// (joins, ORDER BY, brackets) through QSQLITE. The snapshot lives in the user's cache folder and is rebuilt
// when the Access file's size or modification time changes; it is written to a temporary file and renamed,
// so a reader never sees half a snapshot.
//
// Column types are recorded as declared types that the result copy maps back to field kinds:
//
// | Access type          | declared type  | field kind  | stored as         |
// |----------------------|----------------|-------------|-------------------|
// | Yes/No               | YESNO          | ftBoolean   | integer 0/1       |
// | Byte                 | BYTE           | ftWord      | integer           |
// | Integer              | SMALLINT       | ftSmallint  | integer           |
// | Long Integer         | LONGINT        | ftInteger   | integer           |
// | AutoNumber (Long)    | COUNTER        | ftAutoInc   | integer           |
// | Currency             | CURRENCY       | ftCurrency  | real              |
// | Single, Double       | SINGLE, DOUBLE | ftFloat     | real              |
// | Date/Time            | DATETIME       | ftDateTime  | ISO text          |
// | Text(n)              | VARCHAR(n)     | ftString    | text              |
// | Memo                 | LONGTEXT       | ftMemo      | text              |
// | OLE Object           | LONGBINARY     | ftBlob      | blob              |
// | Binary(n)            | VARBINARY(n)   | ftBlob      | blob              |
// | Replication ID       | GUID           | ftGuid      | text              |
// | Decimal(p,s)         | DECIMAL(p,s)   | ftBCD       | number            |
#pragma once

#include <QString>

//! Builds and finds SQLite snapshots of Access files.
class AccessSnapshot {
public:
    //! The folder for snapshots: $XDG_CACHE_HOME/ririvar, or ~/.cache/ririvar.
    [[nodiscard]] static QString cacheFolder();

    //! The snapshot file that belongs to this Access file (whether it exists or not).
    [[nodiscard]] static QString snapshotPath(const QString& accessFile);

    //! The path of an up-to-date snapshot of the Access file, building it first when it is missing or stale.
    //! Raises ERirivarError naming the file when it is missing or libmdb cannot read it.
    [[nodiscard]] static QString ensure(const QString& accessFile);

    //! Whether the snapshot of this Access file exists and matches the file's size and modification time.
    [[nodiscard]] static bool isCurrent(const QString& accessFile);

    //! The name of the table inside each snapshot that records its source; hidden like Access's own
    //! system tables.
    static constexpr const char* infoTable = "MSysRirivarSnapshot";
};
