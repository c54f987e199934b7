// Shows the query builder on a small SQLite database with the worked example built (an inner and a left
// outer join), then the join properties dialog and the table viewer, and saves a picture of each window as
// the screen shows it. Run by scripts/screenshots-querybuilder.sh under Xvfb; not a test.
#include "AdoConnection.h"
#include "DialogService.h"
#include "GSCQBLink.h"
#include "GSCQBLinkModel.h"
#include "GSCQBLinkPropForm.h"
#include "QBDialogDriver.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "formShowtable.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Waits while the event loop keeps running, so layouts, repaints and queued SQL refreshes have
// landed before the next step or picture; every step that shows something new calls it, 300 ms
// unless told otherwise.
void settle(int ms = 300) {
    QTest::qWait(ms);
}

// Takes the picture from the screen itself over the window's frame rectangle, title bar included,
// so it shows what the display shows rather than a rendering of the widget alone. Prints "saved"
// or "FAILED" with the file name and returns whether the file was written.
bool save(QWidget* window, const QString& file) {
    settle();
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    // Window id 0 grabs from the whole screen, so the frame's screen coordinates pick out just
    // this window.
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool ok = shot.save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The pictures go to the folder named by the first argument, or to the current directory when
    // none is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    TempSqliteFile db;
    // exec returns an empty string when every statement ran and the failure text otherwise; a
    // failure ends the run with exit code 1 before any window is shown.
    const QString failure = db.exec(
        {"CREATE TABLE Customers (CustomerID INTEGER, CompanyName VARCHAR(40), City VARCHAR(40), Country "
         "TEXT)",
         "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER, OrderDate VARCHAR(10), Freight DOUBLE "
         "PRECISION, ShipCity TEXT)",
         "CREATE TABLE \"Order Details\" (OrderID INTEGER, ProductID INTEGER, \"Unit Price\" DOUBLE "
         "PRECISION, "
         "Quantity INTEGER)",
         "INSERT INTO Customers VALUES (1, 'Alfreds', 'Berlin', 'Germany'), (2, 'Bon app', 'Marseille', "
         "'France'), (3, 'Chop-suey', 'Bern', 'Switzerland')",
         "INSERT INTO Orders VALUES (10, 1, '2024-01-02', 150.5, 'Berlin'), (11, 1, '2024-02-03', 20, "
         "'Berlin'), "
         "(12, 2, '2024-03-04', 101, 'Marseille')",
         "INSERT INTO \"Order Details\" VALUES (10, 1, 3.5, 2), (10, 2, 7, 1), (12, 3, 1.25, 10)"});
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    // Message boxes raised while the scope lives are routed to the scripted service instead of
    // appearing on screen.
    ScriptedDialogService dialogs;
    DialogServiceScope scope(&dialogs);
    AdoConnection con;
    con.setConnectionString(db.connectionString());
    OpenConnection(con);

    TfrmQueryBuilder dlg;
    dlg.InitConnection(&con);
    dlg.show();
    settle();
    QBDialogDriver d{dlg};
    d.workedExample(QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("CustomerID"),
                    QStringLiteral("CompanyName"), QStringLiteral("OrderDate"), QStringLiteral("Freight"));
    // A third table is dropped to the right of the first two and linked on OrderID, which gives
    // the work area its second link.
    d.dropTables({QStringLiteral("Order Details")}, QPoint(420, 120));
    d.link(QStringLiteral("Orders"), QStringLiteral("OrderID"), QStringLiteral("Order Details"),
           QStringLiteral("OrderID"));
    // Link(1) is the second link made, the one to Order Details; its kind is changed so the
    // picture shows a second kind of join beside the first.
    TGSCQBLinkModel* outer = d.area->model()->Link(1);
    outer->SetJoinKind(1);
    d.tick(QStringLiteral("Order Details"), QStringLiteral("Quantity"));
    // Nothing is drawn highlighted in the picture.
    d.area->model()->DeselectAll();
    bool ok = save(&dlg, out + QStringLiteral("/querybuilder-dialog.png"));

    // ShowProperties blocks in a modal loop, so the timer must be armed first; it fires inside
    // that loop, saves the dialog and rejects it so that control comes back. If no properties form
    // is modal by then, ok is left as it was.
    QTimer::singleShot(500, [&] {
        if (auto* form = qobject_cast<TGSCQBLinkPropForm*>(QApplication::activeModalWidget())) {
            ok = save(form, out + QStringLiteral("/querybuilder-joinproperties.png")) && ok;
            form->reject();
        }
    });
    d.area->LinkView(outer)->ShowProperties();

    // Names the table that the Show data item acts on, as a right click on the list would.
    dlg.setShowDataTable(QStringLiteral("Orders"));
    QTimer::singleShot(500, [&] {
        if (auto* form = qobject_cast<TfrmShowtable*>(QApplication::activeModalWidget())) {
            ok = save(form, out + QStringLiteral("/querybuilder-showtable.png")) && ok;
            form->accept();
        }
    });
    // Blocks in the viewer's modal loop until the timer above accepts it.
    dlg.mnuTableListPopupShowdataClick();
    // Exit code 0 only when every picture was saved.
    return ok ? 0 : 1;
}
