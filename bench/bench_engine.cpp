// Benchmark of the comparison engine: loads DIR/left.db and DIR/right.db (made by gen.py) into result tables,
// then times the comparison, a row-state pass over both tables, the differing columns of every different row,
// one sort and one filter re-evaluation; prints the figures, the memory used and the four counts, and checks
// the counts against DIR/expected.json (exit code 1 on a mismatch). Then times the key search on a generated
// table of 300,000 rows x 30 text columns (RIRIVAR_BENCH_KEY_ROWS) whose only unique column is the first, then
// the last one.
#include "ResultTable.h"
#include "UComparer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

namespace {

long statusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

FieldKind kindOf(const char* declared) {
    const QByteArray t = QByteArray(declared ? declared : "").toUpper();
    if (t.contains("INT"))
        return FieldKind::ftLargeint;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB"))
        return FieldKind::ftFloat;
    return FieldKind::ftString;
}

// Reads table t of an SQLite file into a result table through the load interface.
void loadTable(const QString& path, ResultTable& table) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(2);
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &count, nullptr);
    sqlite3_step(count);
    const qint64 rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM t ORDER BY id", -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "query failed: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    const int n = sqlite3_column_count(st);
    QList<FieldDef> defs;
    for (int i = 0; i < n; ++i)
        defs.append(
            FieldDef{QString::fromUtf8(sqlite3_column_name(st, i)), kindOf(sqlite3_column_decltype(st, i))});
    table.loadBegin(defs);
    table.loadReserve(rows);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                table.loadNull(i);
                break;
            case SQLITE_INTEGER:
                table.loadInt(i, sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                table.loadFloat(i, sqlite3_column_double(st, i));
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                table.loadText(i, QByteArrayView(text, sqlite3_column_bytes(st, i)));
            }
            }
        }
        table.loadEndRow();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    table.loadEnd();
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of the process (all threads) in milliseconds: shows what a figure costs when the machine is busy.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A table of `rows` rows x `columns` text columns: every column repeats (ten values) except the unique one.
void loadKeyShape(ResultTable& table, int rows, int columns, int uniqueColumn) {
    QList<FieldDef> defs;
    for (int c = 0; c < columns; ++c)
        defs.append(FieldDef{QStringLiteral("c%1").arg(c), FieldKind::ftString});
    table.loadBegin(defs);
    table.loadReserve(rows);
    char buf[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int n = c == uniqueColumn ? std::snprintf(buf, sizeof buf, "row-%d", r)
                                            : std::snprintf(buf, sizeof buf, "v%d", (r + c) % 10 == 0 ? 0 : r % 10);
            table.loadText(c, QByteArrayView(buf, n));
        }
        table.loadEndRow();
    }
    table.loadEnd();
}

// Times MapFields + FindKeyCount (the key search) on a key shape; the table is compared with itself.
void timeKeySearch(const char* label, int rows, int columns, int uniqueColumn) {
    ResultTable table;
    loadKeyShape(table, rows, columns, uniqueColumn);
    TComparer comparer;
    QElapsedTimer timer;
    timer.start();
    comparer.MapFields(table, table, false);
    comparer.FindKeyCount(table);
    std::printf("key search, %-18s %9.1f ms  (%d rows x %d columns, key columns %d)\n", label, ms(timer), rows,
                columns, comparer.KeyCount);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_engine DIR   (DIR made by gen.py N --out DIR)\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir settings; // an empty settings store: default options
    qputenv("AppData", settings.path().toLocal8Bit());

    QFile expectedFile(dir + QStringLiteral("/expected.json"));
    if (!expectedFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(expectedFile.fileName()));
        return 2;
    }
    const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();

    ResultTable left, right;
    const long rss0 = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    loadTable(dir + QStringLiteral("/left.db"), left);
    const double loadLeftMs = ms(timer);
    const long rss1 = statusKiB("VmRSS:");
    timer.restart();
    loadTable(dir + QStringLiteral("/right.db"), right);
    const double loadRightMs = ms(timer);
    const long rss2 = statusKiB("VmRSS:");

    TComparer comparer;
    // The phases one by one (a second comparer, so the timed CompareTables below starts cold as well).
    double phaseMs[4];
    {
        TComparer phases;
        timer.restart();
        phases.MapFields(left, right, false);
        phases.FindKeyCount(left);
        phaseMs[0] = ms(timer);
        timer.restart();
        phases.LoadLines(&left, false);
        phaseMs[1] = ms(timer);
        timer.restart();
        phases.LoadLines(&right, true);
        phaseMs[2] = ms(timer);
        timer.restart();
    }
    phaseMs[3] = ms(timer);
    timer.restart();
    double cpu0 = cpuMs();
    comparer.CompareTables(&left, &right, false);
    const double compareMs = ms(timer);
    const double compareCpuMs = cpuMs() - cpu0;
    const long rss3 = statusKiB("VmRSS:");

    // Row states of every row of both tables, by row (what grids and filters use).
    timer.restart();
    cpu0 = cpuMs();
    long counts[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int side = 0; side < 2; ++side) {
        const ResultTable& t = side ? right : left;
        for (int r = 0; r < t.storageRowCount(); ++r)
            ++counts[side][comparer.RowStateOfRow(t, r, side == 1)];
    }
    const double statePassMs = ms(timer);
    const double statePassCpuMs = cpuMs() - cpu0;

    // The same by key text (key text built from the row, then GetRowState), for comparison.
    timer.restart();
    long keyPathDifferent = 0;
    for (int r = 0; r < left.storageRowCount(); ++r)
        keyPathDifferent += comparer.GetRowState(comparer.KeyTextOfRow(left, r, false)) == Different;
    const double keyPassMs = ms(timer);

    // Differing columns of every different row.
    timer.restart();
    std::map<QString, long> columnCounts;
    long differentRows = 0;
    for (int r = 0; r < left.storageRowCount(); ++r) {
        if (comparer.RowStateOfRow(left, r, false) != Different)
            continue;
        ++differentRows;
        for (const QString& name : comparer.DifferentColumnsOfRow(left, r, false).split(QLatin1Char(',')))
            ++columnCounts[name];
    }
    const double differentColumnsMs = ms(timer);

    // One sort by a text column, then back to load order.
    timer.restart();
    cpu0 = cpuMs();
    left.setIndexFieldNames(QStringLiteral("name"));
    const double sortMs = ms(timer);
    const double sortCpuMs = cpuMs() - cpu0;
    timer.restart();
    left.setIndexFieldNames(QStringLiteral("price"));
    const double sortFloatMs = ms(timer);
    left.setIndexFieldNames(QString());

    // "Hide matching" on the left table: switch the filter off and on again.
    left.setOnFilterRecord([&comparer](const ResultTable& t, int row) {
        return comparer.RowStateOfRow(t, row, false) != Matching;
    });
    left.setFiltered(true);
    timer.restart();
    cpu0 = cpuMs();
    left.setFiltered(false);
    left.setFiltered(true);
    const double filterMs = ms(timer);
    const double filterCpuMs = cpuMs() - cpu0;
    const int visibleAfterFilter = left.recordCount();

    const long matching = counts[0][Matching], different = counts[0][Different],
               leftOnly = counts[0][LeftOnly];
    const long rightOnly = counts[1][RightOnly];

    std::printf("rows: left %d, right %d; key columns %d, data columns %lld\n", left.storageRowCount(),
                right.storageRowCount(), comparer.KeyCount,
                static_cast<long long>(comparer.DataFieldNames.size()));
    std::printf("load left.db          %9.1f ms (outside the timed figures)\n", loadLeftMs);
    std::printf("load right.db         %9.1f ms\n", loadRightMs);
    std::printf("CompareTables         %9.1f ms  (CPU %.1f ms, both threads)\n", compareMs, compareCpuMs);
    std::printf("  phases: map+key %.1f ms, left lines %.1f ms, right lines %.1f ms, free %.1f ms\n",
                phaseMs[0], phaseMs[1], phaseMs[2], phaseMs[3]);
    std::printf("row-state pass (both) %9.1f ms  (CPU %.1f ms; %d rows, by row)\n", statePassMs,
                statePassCpuMs, left.storageRowCount() + right.storageRowCount());
    std::printf("key-text state pass   %9.1f ms  (left rows, KeyText + GetRowState)\n", keyPassMs);
    std::printf("DifferentColumns      %9.1f ms  (%ld different rows)\n", differentColumnsMs, differentRows);
    std::printf("sort by name (text)   %9.1f ms  (CPU %.1f ms)\n", sortMs, sortCpuMs);
    std::printf("sort by price (float) %9.1f ms\n", sortFloatMs);
    std::printf("filter off and on     %9.1f ms  (CPU %.1f ms; %d rows visible)\n", filterMs, filterCpuMs,
                visibleAfterFilter);
    std::printf("memory: left table %.1f MB, right table %.1f MB, comparer %.1f MB, peak (VmHWM) %.1f MB\n",
                (rss1 - rss0) / 1024.0, (rss2 - rss1) / 1024.0, (rss3 - rss2) / 1024.0,
                statusKiB("VmHWM:") / 1024.0);
    std::printf("counts: matching=%ld different=%ld left_only=%ld right_only=%ld\n", matching, different,
                leftOnly, rightOnly);
    std::printf("differing columns:");
    for (const auto& [name, n] : columnCounts)
        std::printf(" %s=%ld", qPrintable(name), n);
    std::printf("\n");

    bool ok = true;
    auto check = [&ok](const char* what, long got, long want) {
        if (got != want) {
            std::printf("MISMATCH %s: got %ld, expected %ld\n", what, got, want);
            ok = false;
        }
    };
    check("matching", matching, expected.value(QStringLiteral("matching")).toInteger());
    check("different", different, expected.value(QStringLiteral("different")).toInteger());
    check("left_only", leftOnly, expected.value(QStringLiteral("left_only")).toInteger());
    check("right_only", rightOnly, expected.value(QStringLiteral("right_only")).toInteger());
    check("key-text path different", keyPathDifferent, different);
    check("rows visible with matching hidden", visibleAfterFilter, different + leftOnly);
    const QJsonObject changed = expected.value(QStringLiteral("changed_fields")).toObject();
    for (auto it = changed.begin(); it != changed.end(); ++it)
        check(qPrintable(QStringLiteral("differing column ") + it.key()), columnCounts[it.key()],
              it.value().toInteger());
    const int keyRows = qEnvironmentVariableIsSet("RIRIVAR_BENCH_KEY_ROWS")
                            ? qEnvironmentVariableIntValue("RIRIVAR_BENCH_KEY_ROWS")
                            : 300000;
    timeKeySearch("unique column first", keyRows, 30, 0);
    timeKeySearch("unique column last", keyRows, 30, 29);
    std::printf(ok ? "counts OK\n" : "counts WRONG\n");
    return ok ? 0 : 1;
}
