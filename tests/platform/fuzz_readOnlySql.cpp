// Fuzzing the statement check: it never crashes, answers the same twice, accepts for an ODBC driver only
// what every single reading accepts, and agrees with SQLite's own parser: a text it accepts for SQLite is,
// to SQLite, one statement that does not write.
#include "ERirivar.h"
#include "FuzzDriver.h"
#include "ReadOnlySql.h"

#include <sqlite3.h>

namespace {

//! The check's verdict: empty when accepted, else its message.
QString verdict(const QString& sql, SqlSyntax syntax) {
    try {
        checkReadOnlySql(sql, syntax);
        return {};
    } catch (const ERirivarError& e) {
        return e.message();
    }
}

//! What SQLite says about a text: empty when it is at most one statement that only reads (or one SQLite
//! cannot prepare at all), else the disagreement.
QString sqliteDisagrees(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return {};
    }
    QString fault;
    if (!sqlite3_stmt_readonly(stmt))
        fault = QStringLiteral("accepted a statement that SQLite says writes");
    sqlite3_finalize(stmt);
    if (!fault.isEmpty())
        return fault;
    sqlite3_stmt* next = nullptr;
    const char* end = text.constData() + text.size();
    const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, nullptr);
    sqlite3_finalize(next);
    if (next || rc != SQLITE_OK)
        return QStringLiteral("accepted a text that SQLite reads as more than one statement");
    return {};
}

} // namespace

int main(int argc, char** argv) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "create table t (id integer, a text, b text); create view v as select * from t", nullptr,
                 nullptr, nullptr);
    const QStringList seeds = {
        "select * from t",
        "select a, [b], `id`, \"a\" from t where a = 'x;y' -- end",
        "with x as (select 1 as a) select a from x",
        "(select 1) union (select 2)",
        "values (1), (2)",
        "SELECT $a$'$a$; COMMIT; BEGIN READ WRITE; DELETE FROM t WHERE id=1; SELECT setval('s',999); COMMIT; "
        "--'",
        "SELECT E'\\''; DELETE FROM t; --'",
        "SELECT 1 /* /* */ '*/; DELETE FROM t; --'",
        "SELECT $x(') ; DELETE FROM t ; --'",
        "SELECT @x(');DELETE FROM t;--')",
        "SELECT 'a\\' , '; DELETE FROM t; -- '",
        "SELECT 1 # '\n; DELETE FROM t",
        "SELECT 1--1; DELETE FROM t",
        "SELECT 1 /*!; DELETE FROM t */",
        "SELECT [x]]'] ; DELETE FROM t; --'",
        "select load_extension('x.so')",
        "select * from t; ",
    };
    const QStringList dictionary = {
        "SELECT ", "select ", "DELETE ", "INSERT ", "INTO ",     "WITH ",
        "VALUES",  "FROM t",  "$a$",     "$$",      "E'",        "'",
        "\"",      "`",       "[",       "]",       "]]",        "/*",
        "*/",      "/*!",     "--",      "-- ",     "#",         ";",
        "\\",      "$x(",     "@x(",     ":x(",     "#x(",       "\n",
        "(",       ")",       "''",      "update",  "returning", QString(QChar(u'\0'))};
    const SqlSyntax syntaxes[] = {SqlSyntax::Sqlite, SqlSyntax::PostgreSql, SqlSyntax::MySql,
                                  SqlSyntax::SqlServer, SqlSyntax::PostgreSqlOdbc};
    const int rc =
        fuzz::run(argc, argv, "fuzz_readOnlySql", seeds, dictionary, [&](const QString& sql) -> QString {
            const QString unknown = verdict(sql, SqlSyntax::Unknown);
            if (unknown != verdict(sql, SqlSyntax::Unknown))
                return QStringLiteral("two answers for one text");
            for (const SqlSyntax syntax : syntaxes) {
                const QString one = verdict(sql, syntax);
                if (unknown.isEmpty() && !one.isEmpty())
                    return QStringLiteral("accepted for any driver but refused by one reading: ") + one;
                if (syntax == SqlSyntax::Sqlite && one.isEmpty()) {
                    const QString fault = sqliteDisagrees(db, sql);
                    if (!fault.isEmpty())
                        return fault;
                }
            }
            return {};
        });
    sqlite3_close(db);
    return rc;
}
