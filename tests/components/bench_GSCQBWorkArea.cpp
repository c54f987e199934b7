// Benchmark of the work area: 30 boxes of 50 fields each joined by 40 links, one box dragged across the
// surface step by step as the mouse moves it. Prints frames per second (a move and the repaint it causes)
// and how much of the surface each move repaints. Prints figures only; it asserts nothing.
#include "GSCQBLinkModel.h"
#include "GSCQBTable.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

//! Counts the pixels the surface is asked to paint.
struct PaintCounter : QObject {
    qint64 pixels = 0;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            pixels += qint64(r.width()) * r.height();
            ++paints;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TGSCQBWorkArea area;
    area.resize(1600, 1000);
    area.model()->OnGetTableFields = [](TGSCQBWorkAreaModel*, const QString&, QStringList& fields) {
        for (int i = 1; i <= 50; ++i)
            fields << QStringLiteral("Field%1").arg(i);
    };
    int changes = 0;
    area.model()->OnChange = [&](TGSCQBWorkAreaModel*) { ++changes; };
    area.show();
    if (!QTest::qWaitForWindowExposed(&area))
        return 1;
    QList<TGSCQBTableModel*> boxes;
    for (int i = 0; i < 30; ++i)
        boxes << area.model()->AddTables(20 + (i % 6) * 250, 20 + (i / 6) * 190,
                                         QStringLiteral("Table%1").arg(i));
    // Forty distinct links between neighbouring boxes: key fields 1..10 to foreign fields 11..21.
    for (int i = 0; i < 40; ++i)
        area.model()->AddLink(boxes[i % 30], 1 + i % 10, boxes[(i + 1 + i / 30) % 30], 11 + i % 10 + i / 30);
    QCoreApplication::processEvents();

    PaintCounter counter;
    area.canvas()->installEventFilter(&counter);
    TGSCQBTable* dragged = area.TableWidget(boxes[14]);
    const int steps = 600;
    const int changesBefore = changes;
    QElapsedTimer timer;
    timer.start();
    QTest::mousePress(dragged, Qt::LeftButton, {}, QPoint(30, 8));
    const QPoint pressGlobal = dragged->mapToGlobal(QPoint(30, 8));
    for (int s = 1; s <= steps; ++s) {
        // A circle of 120 pixels, as a hand moving the mouse would draw it.
        const double a = s * 6.2831853 / 120.0;
        const QPoint global = pressGlobal + QPoint(int(120 * std::cos(a)) - 120, int(120 * std::sin(a)));
        const QPointF local = dragged->mapFromGlobal(QPointF(global));
        QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dragged, &move);
        // The next frame: only what the move made dirty is painted.
        QCoreApplication::processEvents();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qint64 surface = qint64(area.canvas()->width()) * area.canvas()->height();
    std::printf("work area: 30 boxes x 50 fields, 40 links, %d moves of one box\n", steps);
    std::printf("  %.1f ms in all, %.3f ms per move, %.0f frames per second\n", ms, ms / steps,
                steps * 1000.0 / ms);
    std::printf("  surface repaints: %d, %.1f%% of the surface per move on average\n", counter.paints,
                100.0 * double(counter.pixels) / double(surface) / steps);
    std::printf("  change notifications during the drag: %d (moving changes no query)\n",
                changes - changesBefore);
    return 0;
}
