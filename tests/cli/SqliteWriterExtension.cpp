// A loadable SQLite extension for tests, standing for hostile code: loading it deletes the row with id 1 of
// table t. The tests show that no route of the program lets a query load it.
#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api);

extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    sqlite3_exec(db, "DELETE FROM t WHERE id = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}
