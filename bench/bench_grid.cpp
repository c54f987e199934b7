// Benchmark of the grid adapter: a result table of 1,000,000 rows x 7 columns (RIRIVAR_BENCH_VIEW_ROWS) shown
// in a QTableView of 40 visible rows through ResultTableModel, with a row-colour hook and display formats.
// Times painting one page, jumping to the last row (cursor move, view follows, page painted), a sort and a
// filter as the view sees them. Runs offscreen: QT_QPA_PLATFORM=offscreen bench/bench_grid
#include "ResultTable.h"
#include "ResultTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Rows go in through the load interface: loadBegin with the seven field definitions, loadReserve,
// then one load call per column index and loadEndRow for each row, and loadEnd once at the end.
void fillTable(ResultTable& table, int rows) {
    table.loadBegin({FieldDef{QStringLiteral("id"), FieldKind::ftLargeint},
                     FieldDef{QStringLiteral("code"), FieldKind::ftString, 12},
                     FieldDef{QStringLiteral("name"), FieldKind::ftString, 30},
                     FieldDef{QStringLiteral("qty"), FieldKind::ftInteger},
                     FieldDef{QStringLiteral("price"), FieldKind::ftFloat},
                     FieldDef{QStringLiteral("created"), FieldKind::ftDateTime},
                     FieldDef{QStringLiteral("flag"), FieldKind::ftBoolean}});
    table.loadReserve(rows);
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    char buf[48];
    for (int r = 0; r < rows; ++r) {
        table.loadInt(0, r + 1);
        table.loadText(1, QByteArrayView(buf, std::snprintf(buf, sizeof buf, "C%07d", (r * 7919) % rows)));
        // Names repeat every 5000 rows and hold a non-ASCII letter; the sort by name below orders
        // these texts.
        table.loadText(2, QByteArrayView(buf, std::snprintf(buf, sizeof buf, "Name %d Müller", r % 5000)));
        table.loadInt(3, r % 97);
        table.loadFloat(4, (r % 10000) / 100.0);
        // Each row is one minute later than the one before, from 2020-01-01 00:00 UTC.
        table.loadDateTime(5, start.addSecs(qint64(r) * 60));
        // The flag alternates 0 and 1. Both the colour hook and the filter read column 6, so the
        // filter keeps every second row.
        table.loadInt(6, r % 2);
        table.loadEndRow();
    }
    table.loadEnd();
}

// Median of the times of running f `runs` times.
template <typename F> double median(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = qEnvironmentVariableIsSet("RIRIVAR_BENCH_VIEW_ROWS")
                         ? qEnvironmentVariableIntValue("RIRIVAR_BENCH_VIEW_ROWS")
                         : 1000000;
    ResultTable table;
    QElapsedTimer timer;
    timer.start();
    fillTable(table, rows);
    const double loadMs = ms(timer);
    // Column 4 is price and column 5 is created, following the order given to loadBegin.
    table.setDisplayFormat(4, QStringLiteral("#########0.0000"));
    table.setDisplayFormat(5, QStringLiteral("dd.MM.yyyy HH:mm"));

    ResultTableModel model(&table);
    // The hook is given the storage row, not the view row, and picks the foreground and background
    // colours from the flag.
    model.setRowColourHook([](const ResultTable& t, int storageRow) {
        return t.asInteger(storageRow, 6) ? ResultTableModel::RowColours{Qt::darkGreen, Qt::white}
                                          : ResultTableModel::RowColours{Qt::blue, Qt::lightGray};
    });
    QTableView view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* binding = new ResultTableViewBinding(&view, &model);
    binding->applyColumnWidths();
    view.verticalHeader()->setDefaultSectionSize(20);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height holds 40 rows of the fixed 20-pixel section size, plus the header's height and 4
    // more pixels.
    view.resize(1000, 40 * 20 + view.horizontalHeader()->sizeHint().height() + 4);
    view.show();
    // The shown view lays itself out here, before its rows are measured.
    QApplication::processEvents();

    auto paintPage = [&view] {
        QPixmap pixmap(view.viewport()->size());
        view.viewport()->render(&pixmap);
    };
    // This uses the rows under the top and bottom pixels of the viewport: rows 0 and 39 give 40.
    const int visibleRows = view.rowAt(view.viewport()->height() - 1) - view.rowAt(0) + 1;
    // Not timed, so that the median does not carry the one-time setup.
    paintPage(); // first paint: fonts and caches
    const double pageMs = median(9, paintPage);
    const double jumpMs = median(5, [&] {
        // Going to the first row before the last makes every run a full jump, instead of staying
        // on the last row after the first run.
        table.first();
        table.last();
        QApplication::processEvents();
        paintPage();
    });
    // The adapter's share: what a page asks of the model (text, alignment, both colours of every cell), and
    // the jump without painting.
    const double readsMs = median(9, [&] {
        const int top = view.rowAt(0);
        // The rowCount bound stops the loop when the table has fewer rows than a page.
        for (int r = top; r < top + visibleRows && r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                for (int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::ForegroundRole),
                                 int(Qt::BackgroundRole)})
                    (void)model.index(r, c).data(role);
    });
    const double jumpOnlyMs = median(5, [&] {
        table.first();
        table.last();
        QApplication::processEvents();
    });
    // Both the cursor and the bottom visible row must be the last row. Otherwise the program exits
    // with 1.
    const bool onLast =
        view.currentIndex().row() == rows - 1 && view.rowAt(view.viewport()->height() - 1) == rows - 1;
    timer.restart();
    // The timed span covers the sort, the view's reaction to it and one paint.
    table.setIndexFieldNames(QStringLiteral("name"));
    QApplication::processEvents();
    paintPage();
    const double sortMs = ms(timer);
    // The predicate is given storage rows and is installed before setFiltered turns filtering on.
    table.setOnFilterRecord(
        [](const ResultTable& t, int storageRow) { return t.asInteger(storageRow, 6) != 0; });
    timer.restart();
    table.setFiltered(true);
    QApplication::processEvents();
    paintPage();
    const double filterMs = ms(timer);

    std::printf("grid adapter: %d rows x %d columns, %d rows per page\n", rows, model.columnCount(),
                visibleRows);
    std::printf("load table                %9.1f ms (outside the timed figures)\n", loadMs);
    std::printf("paint one page            %9.2f ms (median of 9)\n", pageMs);
    std::printf(
        "  of which the model reads %7.2f ms (median of 9; text, alignment and colours of every cell)\n",
        readsMs);
    std::printf("jump to last row + paint  %9.2f ms (median of 5; view on the last row: %s)\n", jumpMs,
                onLast ? "yes" : "NO");
    std::printf("  of which the jump       %9.2f ms (first row, then last: cursor moves, view follows)\n",
                jumpOnlyMs);
    std::printf("sort by name + paint      %9.1f ms\n", sortMs);
    // After the filter, rowCount is the number of rows kept: half of them, rounded down.
    std::printf("filter half out + paint   %9.1f ms (%d rows visible)\n", filterMs, model.rowCount());
    return onLast ? 0 : 1;
}
