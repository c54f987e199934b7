// Benchmark of the Comparison page: fetches DIR/left.db and DIR/right.db (made by gen.py) through the
// database layer, as the query pages do, then times on the page, with both results already fetched:
// RunComparison until both grids are ready to paint, the first paint of the frame, "Hide matching" on, a
// title-click sort, grouping with a total, and Next over 500,000 matching rows (on a pair made for it).
// Prints one line per figure and last the summary line; peak memory is the whole process's.
//   bench_view DIR     (runs offscreen unless QT_QPA_PLATFORM says otherwise)
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ERirivar.h"
#include "ResultTable.h"
#include "frameCompare.h"
#include "uParameters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

long peakKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void fetch(const QString& file, ResultTable& table) {
    AdoConnection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    connection.setLoginPrompt(false);
    connection.open();
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql(QStringList{QStringLiteral("SELECT * FROM t ORDER BY id")});
    query.open();
    query.copyTo(table);
    query.close();
    connection.close();
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void figure(const char* name, double value) {
    std::printf("%-28s %.4f\n", name, value);
    std::fflush(stdout);
}

template <typename T> T* child(QWidget& frame, const char* name) {
    T* found = frame.findChild<T*>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "bench_view: no %s on the frame\n", name);
        std::exit(2);
    }
    return found;
}

//! A pair of rows rows (id, v) equal everywhere but at row `at`, for timing one long step.
void stepPair(int rows, int at, ResultTable& left, ResultTable& right) {
    const QList<FieldDef> defs{FieldDef{QStringLiteral("id"), FieldKind::ftLargeint, 0, false},
                               FieldDef{QStringLiteral("v"), FieldKind::ftString, 10, false}};
    for (ResultTable* t : {&left, &right}) {
        t->loadBegin(defs);
        t->loadReserve(rows);
        for (int r = 0; r < rows; ++r) {
            t->loadInt(0, r);
            t->loadText(1, (t == &right && r == at) ? "changed" : "same");
            t->loadEndRow();
        }
        t->loadEnd();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_view DATA_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Default options: an empty settings folder.
    QTemporaryDir settings;
    qputenv("AppData", settings.path().toLocal8Bit());
    InitUserParams(QStringList{});
    try {
        ResultTable left, right;
        figure("fetch_s", seconds([&] {
                   fetch(dir + QStringLiteral("/left.db"), left);
                   fetch(dir + QStringLiteral("/right.db"), right);
               }));
        const int rows = left.storageRowCount();

        TframCompare frame;
        frame.resize(1280, 720);
        frame.show();
        QApplication::processEvents();
        frame.SetSources(&left, &right);
        bool ok = false;
        const double run = seconds([&] { ok = frame.RunComparison(); });
        if (!ok) {
            std::fprintf(stderr, "bench_view: the comparison failed\n");
            return 1;
        }
        figure("run_comparison_s", run);
        const double paint = seconds([&] { (void)frame.grab(); });
        figure("first_paint_s", paint);
        figure("second_run_comparison_s", seconds([&] { frame.RunComparison(); }));

        auto* hide = child<QCheckBox>(frame, "cbxHideMatching");
        const double hiding = seconds([&] { hide->click(); });
        figure("hide_matching_s", hiding);
        auto* gridLeft = child<QTableView>(frame, "grdDetailLeft");
        auto* gridRight = child<QTableView>(frame, "grdDetailRight");
        std::printf("%-28s %d / %d\n", "rows_shown_hidden", gridLeft->model()->rowCount(),
                    gridRight->model()->rowCount());
        figure("show_matching_s", seconds([&] { hide->click(); }));

        // Title click on "name" in the left grid.
        const double sort = seconds([&] { Q_EMIT gridLeft->horizontalHeader()->sectionClicked(2); });
        figure("sort_s", sort);
        figure("paint_after_sort_s", seconds([&] { (void)frame.grab(); }));

        auto* group = child<QComboBox>(frame, "cboGroupByField");
        auto* total = child<QComboBox>(frame, "cboTotalByField");
        total->setCurrentIndex(total->findText(QStringLiteral("price")));
        const double grouping =
            seconds([&] { group->setCurrentIndex(group->findText(QStringLiteral("name"))); });
        figure("group_s", grouping);
        std::printf("%-28s %d\n", "groups_left",
                    child<QTableView>(frame, "grdGroupLeft")->model()->rowCount());
        figure("group_by_qty_s",
               seconds([&] { group->setCurrentIndex(group->findText(QStringLiteral("qty"))); }));
        std::printf("%-28s %d\n", "groups_left_qty",
                    child<QTableView>(frame, "grdGroupLeft")->model()->rowCount());
        auto* summary = child<QTableView>(frame, "grdGroupLeft");
        summary->setFocus();
        figure("choose_group_s", seconds([&] {
                   summary->setCurrentIndex(summary->model()->index(summary->model()->rowCount() / 2, 0));
               }));
        figure("clear_grouping_s", seconds([&] { group->setCurrentIndex(0); }));

        // Next from the first row to the one difference, 500,000 rows further (half way on smaller pairs).
        const int stepRows = std::max(rows, 2);
        const int at = std::min(500000, stepRows / 2);
        ResultTable stepLeft, stepRight;
        stepPair(stepRows, at, stepLeft, stepRight);
        frame.SetSources(&stepLeft, &stepRight);
        frame.RunComparison();
        gridLeft->setFocus();
        const double step = seconds([&] { child<QToolButton>(frame, "tbnNext")->click(); });
        const int landed = gridLeft->currentIndex().row();
        figure("step_s", step);
        std::printf("%-28s %d (difference at %d)\n", "step_landed_on_row", landed, at);

        const double peakMb = double(peakKiB()) / 1024.0;
        std::printf("view N=%d run_comparison_s=%.4f first_paint_s=%.4f hide_matching_s=%.4f sort_s=%.4f "
                    "group_s=%.4f step_s=%.4f peak_mb=%.1f\n",
                    rows, run, paint, hiding, sort, grouping, step, peakMb);
        return landed == at ? 0 : 1;
    } catch (const ERirivarError& e) {
        std::fprintf(stderr, "bench_view: %s\n", qPrintable(e.message()));
        return 1;
    }
}
