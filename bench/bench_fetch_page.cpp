// Fetch of DIR/left.db ("select * from t") on a query page, grid ready, against the platform's copy alone
// (connection, query, copy into a result table) in the same run, three rounds each, alternating. Prints the
// median wall times, their ratio, the
// longest gap between two paints of the page while the fetch ran (the page is asked to repaint every 50 ms)
// and the peak memory. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_fetch_page DIR [SQL]
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"
#include "RirivarApplication.h"
#include "UEncrypt.h"
#include "frameQuery.h"
#include "uParameters.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

//! Records the longest time between two paint events of a widget while armed.
class PaintGaps : public QObject {
public:
    bool armed = false;
    qint64 longest = 0;
    int paints = 0;

    void start() {
        armed = true;
        longest = 0;
        paints = 0;
        m_clock.start();
        m_last = 0;
    }
    void stop() {
        longest = std::max(longest, m_clock.elapsed() - m_last);
        armed = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint) {
            const qint64 now = m_clock.elapsed();
            longest = std::max(longest, now - m_last);
            m_last = now;
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

} // namespace

int main(int argc, char** argv) {
    RirivarApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_fetch_page DIR [SQL]\n");
        return 2;
    }
    const QString file =
        QFileInfo(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/left.db")).absoluteFilePath();
    const QString sql = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("select * from t");
    const QString connectionString = QStringLiteral("Provider=SQLite;Data Source=") + file;
    try {
        TframQuery page;
        page.setObjectName(QStringLiteral("frameQuery1"));
        page.resize(900, 600);
        page.show();
        SetParam(QStringLiteral("Connection"), ScramblePasswords(connectionString));
        page.resize(901, 600);
        QCoreApplication::processEvents();
        page.btnReconnect->click();
        if (!page.conADO->isConnected()) {
            std::fprintf(stderr, "bench_fetch_page: the page did not connect\n");
            return 1;
        }
        page.setQueryLines({sql});
        PaintGaps gaps;
        page.installEventFilter(&gaps);
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &page, [&page] { page.update(); });

        // Rounds alternate between the two, so a busy machine slows both alike; the medians are compared.
        std::vector<qint64> platformTimes;
        std::vector<qint64> pageTimes;
        qint64 longestGap = 0;
        int paints = 0;
        int platformRows = 0;
        int pageRows = 0;
        for (int round = 0; round < 3; ++round) {
            // The page's rows of the last round go first, so the peak memory is that of one fetch.
            page.qryADO->close();
            QCoreApplication::processEvents();
            {
                // The platform's copy alone.
                QElapsedTimer clock;
                clock.start();
                AdoConnection connection;
                connection.setConnectionString(connectionString);
                OpenConnection(connection);
                AdoQuery query;
                query.setConnection(&connection);
                query.setSql({sql});
                query.open();
                ResultTable table;
                query.copyTo(table);
                platformRows = table.recordCount();
                platformTimes.push_back(clock.elapsed());
            }
            {
                // The page: Fetch until the grid shows the rows.
                repaint.start(50);
                QElapsedTimer clock;
                clock.start();
                gaps.start();
                page.btnfetchClick();
                pageRows = page.grid1->model()->rowCount();
                page.grid1->viewport()->repaint();
                pageTimes.push_back(clock.elapsed());
                gaps.stop();
                repaint.stop();
                longestGap = std::max(longestGap, gaps.longest);
                paints += gaps.paints;
                if (!page.qryADO->isActive()) {
                    std::fprintf(stderr, "bench_fetch_page: the fetch failed\n");
                    return 1;
                }
            }
        }
        std::sort(platformTimes.begin(), platformTimes.end());
        std::sort(pageTimes.begin(), pageTimes.end());
        const qint64 platformMs = platformTimes[1];
        const qint64 pageMs = pageTimes[1];
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf(
            "bench_fetch_page: %d rows; median of 3: platform copy %lld ms, page fetch with grid ready %lld "
            "ms "
            "(%d rows); ratio %.2fx (target <= 1.1x); longest paint gap %lld ms over %d paints (target <= "
            "200 ms); peak memory %.1f MB\n",
            platformRows, static_cast<long long>(platformMs), static_cast<long long>(pageMs), pageRows,
            platformMs > 0 ? double(pageMs) / double(platformMs) : 0.0, static_cast<long long>(longestGap),
            paints, usage.ru_maxrss / 1024.0);
    } catch (const ERirivarError& e) {
        std::fprintf(stderr, "bench_fetch_page: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
