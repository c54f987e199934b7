// Access file -> SQLite snapshot with libmdb and the sqlite3 C API (type table in the header).
#include "AccessSnapshot.h"

#include "ERirivar.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr size_t bindSize = 1 << 20; // longest memo text read in one piece

// Size and modification time in milliseconds of an Access file; the -1 defaults can never equal
// the stamp of an existing file, so a stamp that could not be read always counts as outdated.
struct SourceStamp {
    qint64 size = -1;
    qint64 mtimeMs = -1;
};

SourceStamp stampOf(const QFileInfo& info) {
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// Quotes a name as an SQLite identifier by doubling each double quote and wrapping the result, so
// a"b becomes "a""b" and names with spaces or keywords stay usable.
QString sqlName(const char* name) {
    QString n = QString::fromUtf8(name);
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Picks the declared SQLite column type from the libmdb column type, keeping Access type names; a
// type not listed falls back to LONGINT.
QString declaredType(MdbHandle* mdb, const MdbColumn* col) {
    switch (col->col_type) {
    case MDB_BOOL:
        return QStringLiteral("YESNO");
    case MDB_BYTE:
        return QStringLiteral("BYTE");
    case MDB_INT:
        return QStringLiteral("SMALLINT");
    case MDB_LONGINT:
        return col->is_long_auto ? QStringLiteral("COUNTER") : QStringLiteral("LONGINT");
    case MDB_MONEY:
        return QStringLiteral("CURRENCY");
    case MDB_FLOAT:
        return QStringLiteral("SINGLE");
    case MDB_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MDB_DATETIME:
        return QStringLiteral("DATETIME");
    case MDB_BINARY:
        return QStringLiteral("VARBINARY(%1)").arg(col->col_size);
    case MDB_TEXT: {
        // col_size counts bytes: Jet 3 files store one byte per character, later ones two, so a
        // 100-byte text column becomes VARCHAR(50) outside Jet 3.
        const int chars = mdb->f->jet_version == MDB_VER_JET3 ? col->col_size : col->col_size / 2;
        return QStringLiteral("VARCHAR(%1)").arg(chars);
    }
    case MDB_OLE:
        return QStringLiteral("LONGBINARY");
    case MDB_MEMO:
        return QStringLiteral("LONGTEXT");
    case MDB_REPID:
        return QStringLiteral("GUID");
    case MDB_NUMERIC:
        return QStringLiteral("DECIMAL(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    default:
        return QStringLiteral("LONGINT");
    }
}

// Deleters for std::unique_ptr, so the libmdb handle and the SQLite connection are closed on every
// exit, thrown errors included.
struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Runs one or more SQL statements; on failure it frees SQLite's message after copying it and
// throws ERirivarError with that text.
void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw ERirivarError(QStringLiteral("Cannot write the Access snapshot: %1").arg(text));
    }
}

//! Copies one Access table into the snapshot.
void copyTable(MdbHandle* mdb, MdbCatalogEntry* entry, sqlite3* db) {
    // Reads the table definition, then its columns, then rewinds to the first row; the columns
    // must be read before they are listed and bound below.
    MdbTableDef* table = mdb_read_table(entry);
    if (!table)
        throw ERirivarError(
            QStringLiteral("Cannot read the table \"%1\"").arg(QString::fromUtf8(entry->object_name)));
    // Frees the table definition on every return or throw from here on.
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> tableGuard(table, mdb_free_tabledef);
    mdb_read_columns(table);
    mdb_rewind_table(table);

    const unsigned count = table->num_cols;
    QStringList columns;
    QStringList params;
    std::vector<MdbColumn*> cols(count);
    for (unsigned i = 0; i < count; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        columns << sqlName(cols[i]->name) + u' ' + declaredType(mdb, cols[i]);
        params << QStringLiteral("?");
    }
    const QString name = sqlName(entry->object_name);
    exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QStringLiteral(", "))));
    // A table without columns is created but gets no rows, since an INSERT with an empty VALUES
    // list is not valid SQL.
    if (count == 0)
        return;

    // One buffer per column, one byte longer than the bind size set in build; the buffer size and
    // mdb_set_bind_size must stay in step.
    std::vector<std::vector<char>> values(count, std::vector<char>(bindSize + 1));
    std::vector<int> lengths(count, 0);
    // libmdb numbers columns from 1; each mdb_fetch_row fills values[i] with the column's text and
    // lengths[i] with its length.
    for (unsigned i = 0; i < count; ++i)
        mdb_bind_column(table, static_cast<int>(i + 1), values[i].data(), &lengths[i]);

    sqlite3_stmt* insert = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, params.join(u',')).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        throw ERirivarError(QStringLiteral("Cannot write the Access snapshot: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // The statement is prepared once and reused for every row; the guard finalizes it however the
    // function ends.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insertGuard(insert, sqlite3_finalize);

    while (mdb_fetch_row(table)) {
        for (unsigned i = 0; i < count; ++i) {
            const int p = static_cast<int>(i + 1);
            MdbColumn* col = cols[i];
            const char* text = values[i].data();
            const int len = lengths[i];
            if (col->col_type == MDB_BOOL) { // never null in Access; the bound text is "1" or "0"
                sqlite3_bind_int(insert, p, len > 0 && text[0] == '1' ? 1 : 0);
                continue;
            }
            // A length of zero or less becomes NULL, so an empty text value is stored as NULL too.
            if (len <= 0) {
                sqlite3_bind_null(insert, p);
                continue;
            }
            switch (col->col_type) {
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
                // Integers arrive as decimal text and are parsed back, so they are stored as
                // SQLite integers, not as text.
                sqlite3_bind_int64(insert, p, std::strtoll(text, nullptr, 10));
                break;
            // Currency is stored as a double, like the two float types.
            case MDB_MONEY:
            case MDB_FLOAT:
            case MDB_DOUBLE:
                sqlite3_bind_double(insert, p, std::strtod(text, nullptr));
                break;
            case MDB_OLE: {
                size_t size = 0;
                // OLE data is read in full through its own call rather than from the bound buffer;
                // SQLITE_TRANSIENT makes SQLite copy it, so it can be freed right away.
                void* data = mdb_ole_read_full(mdb, col, &size);
                if (data) {
                    sqlite3_bind_blob64(insert, p, data, size, SQLITE_TRANSIENT);
                    free(data);
                } else {
                    sqlite3_bind_null(insert, p);
                }
                break;
            }
            case MDB_BINARY:
                sqlite3_bind_blob(insert, p, text, len, SQLITE_TRANSIENT);
                break;
            default: // text, memo, date-time (ISO), GUID, decimal
                sqlite3_bind_text(insert, p, text, len, SQLITE_TRANSIENT);
                break;
            }
        }
        // Any failed insert aborts the whole copy; ensure then deletes the partial file.
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw ERirivarError(QStringLiteral("Cannot write the Access snapshot: %1")
                                    .arg(QString::fromUtf8(sqlite3_errmsg(db))));
        // Reset and cleared bindings let the next row start with no values left from this one.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
}

// Writes a fresh SQLite file at target holding every non-system table of the Access file, then an
// info table with the source path and stamp, all in one transaction committed at the end.
void build(const QString& accessFile, const QString& target, const SourceStamp& stamp) {
    const QByteArray path = QFile::encodeName(accessFile);
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.constData(), MDB_NOFLAGS));
    if (!mdb)
        throw ERirivarError(
            QStringLiteral("Cannot read the Access database \"%1\": not an Access file or damaged")
                .arg(accessFile));
    // Must match bindSize, which copyTable uses to size its buffers.
    mdb_set_bind_size(mdb.get(), bindSize);
    // Dates come out as "2024-01-31 08:05:00"-style text, which copyTable stores unchanged.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    // Booleans come out as "1" or "0", the form copyTable tests for.
    mdb_set_boolean_fmt_numbers(mdb.get());
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw ERirivarError(
            QStringLiteral("Cannot read the table list of the Access database \"%1\"").arg(accessFile));

    // Clears a leftover file at the target so the tables are created in an empty database.
    QFile::remove(target);
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // On failure raw may be null when SQLite could not allocate a handle, else it holds the
        // error text and still has to be closed.
        const QString text = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory");
        sqlite3_close(raw);
        throw ERirivarError(QStringLiteral("Cannot create the Access snapshot \"%1\": %2").arg(target, text));
    }
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    // Journal and disk syncs are off since the file is a temporary one that ensure throws away on
    // any failure.
    exec(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        copyTable(mdb.get(), entry, db.get());
    }
    // The info table is written after all data tables, so a snapshot carrying a stamp has had
    // every table copied.
    exec(db.get(), QStringLiteral("CREATE TABLE %1 (source TEXT, size INTEGER, mtime INTEGER)")
                       .arg(QLatin1StringView(AccessSnapshot::infoTable)));
    sqlite3_stmt* info = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)")
                               .arg(QLatin1StringView(AccessSnapshot::infoTable))
                               .toUtf8();
    sqlite3_prepare_v2(db.get(), sql.constData(), -1, &info, nullptr);
    const QByteArray source = accessFile.toUtf8();
    sqlite3_bind_text(info, 1, source.constData(), static_cast<int>(source.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(info, 2, stamp.size);
    sqlite3_bind_int64(info, 3, stamp.mtimeMs);
    const int rc = sqlite3_step(info);
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE)
        throw ERirivarError(QStringLiteral("Cannot write the Access snapshot: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
    exec(db.get(), QStringLiteral("COMMIT"));
}

// Reads back the size and modification time stored by build; if the file cannot be opened, the
// table is absent or it has no row, both stay -1 and the snapshot counts as outdated.
SourceStamp recordedStamp(const QString& snapshot) {
    SourceStamp stamp;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(snapshot).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT size, mtime FROM %1")
                                   .arg(QLatin1StringView(AccessSnapshot::infoTable))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            stamp.size = sqlite3_column_int64(st, 0);
            stamp.mtimeMs = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    // Closed even when opening failed, since sqlite3_open_v2 can hand back a handle then.
    sqlite3_close(db);
    return stamp;
}

} // namespace

// Uses XDG_CACHE_HOME first, then Qt's generic cache location, then ~/.cache, and appends
// "/ririvar".
QString AccessSnapshot::cacheFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/ririvar");
}

// Names the snapshot after the file's base name plus the first 16 hex digits of the SHA-1 of its
// absolute path, so shop.mdb in two folders gives two different snapshots.
QString AccessSnapshot::snapshotPath(const QString& accessFile) {
    const QString absolute = QFileInfo(accessFile).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return cacheFolder() + QStringLiteral("/access-") + QFileInfo(absolute).completeBaseName() + u'-' +
           QString::fromLatin1(hash) + QStringLiteral(".sqlite");
}

// A snapshot counts as current only while size and modification time both still match; a change
// that keeps both would go unnoticed.
bool AccessSnapshot::isCurrent(const QString& accessFile) {
    const QFileInfo info(accessFile);
    const QString snapshot = snapshotPath(accessFile);
    if (!info.isFile() || !QFileInfo::exists(snapshot))
        return false;
    const SourceStamp now = stampOf(info);
    const SourceStamp seen = recordedStamp(snapshot);
    return now.size == seen.size && now.mtimeMs == seen.mtimeMs;
}

// Returns the snapshot path, rebuilding the snapshot first when it is missing or outdated; the new
// file is built under a temporary name and then renamed into place.
QString AccessSnapshot::ensure(const QString& accessFile) {
    const QFileInfo info(accessFile);
    if (!info.exists())
        throw ERirivarError(QStringLiteral("The Access database \"%1\" does not exist").arg(accessFile));
    if (!info.isFile() || !info.isReadable())
        throw ERirivarError(QStringLiteral("The Access database \"%1\" cannot be read").arg(accessFile));
    const QString absolute = info.absoluteFilePath();
    // The absolute path is used everywhere below so the hash, and so the snapshot name, is the
    // same however the caller wrote the path.
    const QString snapshot = snapshotPath(absolute);
    if (isCurrent(absolute))
        return snapshot;
    if (!QDir().mkpath(cacheFolder()))
        throw ERirivarError(QStringLiteral("Cannot create the cache folder \"%1\"").arg(cacheFolder()));
    // The process id keeps two processes that build the same snapshot at once from writing the
    // same temporary file.
    const QString temporary = snapshot + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    try {
        build(absolute, temporary, stampOf(info));
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // rename() replaces the old snapshot in one step; readers that have it open keep their copy.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(snapshot).constData()) != 0) {
        QFile::remove(temporary);
        throw ERirivarError(QStringLiteral("Cannot store the Access snapshot \"%1\"").arg(snapshot));
    }
    return snapshot;
}
