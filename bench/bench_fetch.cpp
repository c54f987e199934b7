// Fetches DIR/left.db ("select * from t") through the database layer (connection, query, copy into a result
// table) and prints the wall time of each step, the rows and the peak memory.
//   bench_fetch DIR [SQL]
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fetch DIR [SQL]\n");
        return 2;
    }
    // DIR/left.db is made absolute before it goes into the connection string's Data Source.
    const QString file =
        QFileInfo(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/left.db")).absoluteFilePath();
    const QString sql = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("select * from t");
    // Errors of the database layer arrive as ERirivarError; they end the run with the message on
    // stderr and exit code 1.
    try {
        QElapsedTimer total;
        total.start();
        AdoConnection connection;
        connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        OpenConnection(connection);
        // The total timer is never restarted, so openMs, queryMs and copyMs are marks from the
        // start, and each printed step is the difference of two of them: marks 5, 40 and 100 ms
        // print open 5, query 35, copy 60 and total 100.
        const qint64 openMs = total.elapsed();
        AdoQuery query;
        query.setConnection(&connection);
        query.setSql({sql});
        query.open();
        const qint64 queryMs = total.elapsed();
        ResultTable table;
        query.copyTo(table);
        const qint64 copyMs = total.elapsed();
        rusage usage{};
        // On Linux ru_maxrss is the peak resident size in KiB, hence the division by 1024 for MB.
        getrusage(RUSAGE_SELF, &usage);
        std::printf(
            "bench_fetch: %d rows, %d fields; open %lld ms, query %lld ms, copy %lld ms, total %lld ms; "
            "peak memory %.1f MB\n",
            table.storageRowCount(), table.fieldCount(), static_cast<long long>(openMs),
            static_cast<long long>(queryMs - openMs), static_cast<long long>(copyMs - queryMs),
            static_cast<long long>(copyMs), usage.ru_maxrss / 1024.0);
    } catch (const ERirivarError& e) {
        std::fprintf(stderr, "bench_fetch: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
