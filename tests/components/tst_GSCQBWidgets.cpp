// The query builder's widgets driven as a user drives them, offscreen: table names dropped from the list,
// fields dragged onto fields, boxes moved and closed, links clicked, their menus and the join properties
// dialog, and the column grid edited through its cell editor. Boxes are answered by the scripted dialog
// service.
#include "DialogService.h"
#include "GSCQBConst.h"
#include "GSCQBDrag.h"
#include "GSCQBGrid.h"
#include "GSCQBGridModel.h"
#include "GSCQBLink.h"
#include "GSCQBLinkModel.h"
#include "GSCQBLinkPropForm.h"
#include "GSCQBPictures.h"
#include "GSCQBTable.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"
#include "ModelTester.h"
#include "ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using G = TGSCQBGridModel;

namespace {

//! A work area with its grid and table list on one window, and a field provider of a few tables.
struct Bench {
    // The window owns the list, work area and grid once the constructor puts them in its layout.
    // As the first member it is destroyed last, after the dialog scope and the field table.
    QWidget window;
    // Created without a parent. The constructor's layout reparents the list, the area and the grid
    // into the window, which then deletes them.
    QListWidget* list = new QListWidget;
    TGSCQBWorkArea* area = new TGSCQBWorkArea;
    TGSCQBGrid* grid = new TGSCQBGrid;
    // Declared before the scope so it exists when the scope is built with its address. By reverse
    // destruction order, the scope also ends before this object does.
    ScriptedDialogService dialogs;
    DialogServiceScope scope{&dialogs};
    // The field provider's data. Each box's list shows "*" as item 0 and these names from item 1
    // on, so Customers' item 1 is CustomerID and Orders' item 2 is CustomerID. "Empty" holds only
    // empty names and is refused like a table without fields. "Wide" is filled by the constructor.
    QHash<QString, QStringList> fields{
        {QStringLiteral("Customers"),
         {QStringLiteral("CustomerID"), QStringLiteral("CompanyName"), QStringLiteral("City")}},
        {QStringLiteral("Categories"), {QStringLiteral("CategoryID"), QStringLiteral("CategoryName")}},
        {QStringLiteral("Orders"),
         {QStringLiteral("OrderID"), QStringLiteral("CustomerID"), QStringLiteral("OrderDate"),
          QStringLiteral("Freight")}},
        {QStringLiteral("Empty"), {QString(), QString()}},
        {QStringLiteral("Wide"), {}},
    };
    // Counts the calls of the work area model's OnChange handler.
    int changes = 0;

    Bench() {
        // F1 to F30, so the Wide box lists 31 rows with "*". The scroll test relies on that count
        // to make the list taller than the box.
        for (int i = 1; i <= 30; ++i)
            fields[QStringLiteral("Wide")] << QStringLiteral("F%1").arg(i);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(area, 1);
        layout->addWidget(grid);
        // Extended selection lets dropTables select several names at once, as a user does with
        // Ctrl-click.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->addItems(fields.keys());
        // QHash keys come out in no fixed order; sorting gives the list a stable order:
        // Categories, Customers, Empty, Orders, Wide.
        list->sortItems();
        area->SetTableList(list);
        area->SetFieldGrid(grid);
        // An unknown table name appends nothing, since QHash::value gives an empty list for a
        // missing key.
        area->model()->OnGetTableFields = [this](TGSCQBWorkAreaModel*, const QString& t, QStringList& f) {
            f << fields.value(t);
        };
        area->model()->OnChange = [this](TGSCQBWorkAreaModel*) { ++changes; };
        window.resize(900, 700);
        // Shown and waited for exposure so that widget sizes, visibility and mouse events act on
        // real geometry.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Adds one table through the model with its box's top-left at x, y and returns the table's
    // model.
    TGSCQBTableModel* add(const QString& table, int x, int y) {
        return area->model()->AddTables(x, y, table);
    }
    TGSCQBTable* box(const QString& table) const { return area->TableWidget(table); }

    //! Selects names in the table list and drops the selection on a widget at a point.
    void dropTables(const QStringList& names, QWidget* target, const QPoint& at) {
        // Clears earlier selections so that only the given names go into the drag. Each name must
        // be one of the list's items.
        list->clearSelection();
        for (const QString& n : names)
            list->findItems(n, Qt::MatchExactly).first()->setSelected(true);
        // No QDrag takes the mime data here, so the unique_ptr owns and deletes it after the drop.
        std::unique_ptr<QMimeData> mime(GSCQBDrag::tableListMimeData(area->model()));
        drop(mime.get(), target, at);
    }

    //! Drags item `item` of a box's field list and drops it on a point of another box's field list.
    static void dropField(TGSCQBWorkAreaModel* model, TGSCQBTableModel* from, int item, QWidget* target,
                          const QPoint& at) {
        std::unique_ptr<QMimeData> mime(GSCQBDrag::fieldMimeData(model, from, item));
        drop(mime.get(), target, at);
    }

    // Sends enter, move and drop in that order, as a real drag does, all at the same point and
    // offering copy and link. If the target refuses the enter, QVERIFY returns before the move and
    // drop are sent.
    static void drop(const QMimeData* mime, QWidget* target, const QPoint& at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    }

    //! The field list viewport of a table's box, where drops and clicks land.
    QWidget* listViewport(const QString& table) const { return box(table)->FieldList()->viewport(); }

    //! The point of a link's band middle, in canvas coordinates.
    static QPoint bandMiddle(const TGSCQBLinkModel* link) {
        // PaintPoints are in link coordinates, so the middle of points 1 and 2 is shifted by the
        // link's top-left. For example, points (10,20) and (50,20) give (30,20); with bounds at
        // (100,40) that is (130,60) on the canvas.
        const auto pts = link->PaintPoints();
        return link->Bounds().topLeft() + (pts[1] + pts[2]) / 2;
    }

    //! Opens the cell editor of a grid cell and picks an item of its list.
    void pick(int col, int row, const QString& value) {
        const QModelIndex index = grid->cellIndex(col, row);
        grid->setCurrentIndex(index);
        QComboBox* combo = openEditor(col, row);
        QVERIFY2(combo, "no pick list editor on the cell");
        // findText matches the whole text, case-sensitively; a value the editor doesn't offer
        // fails with its name.
        const int at = combo->findText(value);
        QVERIFY2(at >= 0, qPrintable(value + QStringLiteral(" is not offered")));
        combo->setCurrentIndex(at);
        // setCurrentIndex alone doesn't emit activated, which Qt emits only for a user's choice,
        // so the signal is emitted here for whatever reacts to a pick.
        Q_EMIT combo->activated(at);
        closeEditor(combo);
    }

    //! Opens the cell editor of a grid cell; its combo box, or none.
    QComboBox* openEditor(int col, int row) {
        const QModelIndex index = grid->cellIndex(col, row);
        grid->setCurrentIndex(index);
        // edit opens the cell's editor only if the cell allows editing. indexWidget then returns
        // that editor, and the cast gives null when there is none or it isn't a combo box.
        grid->edit(index);
        return qobject_cast<QComboBox*>(grid->indexWidget(index));
    }

    //! Closes a cell editor as the delegate does when the user leaves it.
    void closeEditor(QWidget* editor) {
        // The view answers closeEditor by removing the editor and scheduling it for deletion.
        // Flushing deferred deletions destroys it now, so the next openEditor on the same cell
        // starts with a fresh editor.
        Q_EMIT grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Finds the grid row by field and table name, then reads the given column of it.
    QString cell(int col, const QString& field, const QString& table) const {
        const G* m = grid->gridModel();
        return m->Cells(col, m->FindRow(field, table));
    }

    // The SQL comes as lines; the tests read the SELECT line first, FROM second, the join or WHERE
    // line third, and ORDER BY last.
    QStringList sql() const { return area->model()->BuildSQL(); }
};

} // namespace

// Each test builds its own Bench, so no boxes, links, grid rows or scripted answers carry over
// from one test to the next.
class tst_GSCQBWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void droppedTablesLandTwentyPixelsApart();
    void aliasesShareTheFirstLetter();
    void tableWithoutFieldsIsRefused();
    void dragLinksTheFieldUnderTheCursorOnAScrolledList();
    void duplicateLinkIsRefusedWithItsMessage();
    void dropOnStarOrOfStarLinksNothing();
    void closeRemovesTheBoxLinksAndRows();
    void movingABoxMovesItsLinks();
    void clickOnTheBandOpensTheLinkMenu();
    void clickBesideTheBandReachesTheBox();
    // QtTest pairs each _data slot with the slot of the same name and runs that slot once for each
    // row the _data slot adds.
    void menuTogglesCycleJoinKindPictureAndSql_data();
    void menuTogglesCycleJoinKindPictureAndSql();
    void propertiesOkAppliesAndCancelDoesNot_data();
    void propertiesOkAppliesAndCancelDoesNot();
    void aliasChangeThroughTheInputBox();
    void sortOrderThroughTheCellEditor();
    void outputTogglesByClickAndSpace();
    void useGroupByShowsTheColumnAndCounts();
    void fieldDroppedOnTheGridAddsItsRow();
    void joinPicturesDiffer();
};

void tst_GSCQBWidgets::droppedTablesLandTwentyPixelsApart() {
    Bench b;
    // Orders is placed away from the drop point so its unchanged position shows the drop didn't
    // move it.
    b.add(QStringLiteral("Orders"), 400, 300);
    // Orders is already there: it is only activated, but still takes its place in the diagonal.
    b.dropTables({QStringLiteral("Categories"), QStringLiteral("Customers"), QStringLiteral("Orders")},
                 b.area->canvas(), QPoint(30, 40));
    // Each dropped name steps 20 pixels right and down from the drop point: Categories at (30,40),
    // Customers at (50,60). Orders' step would have been (70,80).
    QCOMPARE(b.box(QStringLiteral("Categories"))->pos(), QPoint(30, 40));
    QCOMPARE(b.box(QStringLiteral("Customers"))->pos(), QPoint(50, 60));
    QCOMPARE(b.box(QStringLiteral("Orders"))->pos(), QPoint(400, 300));
    QVERIFY(b.area->model()->FindTable(QStringLiteral("Orders"))->Active());
    QCOMPARE(b.area->model()->TableCount(), 3);
    QVERIFY(b.box(QStringLiteral("Categories"))->isVisible());

    // Names dropped on a box land at the drop point on the work area.
    b.area->model()->RemoveTable(b.area->model()->FindTable(QStringLiteral("Orders")));
    QWidget* vp = b.listViewport(QStringLiteral("Customers"));
    b.dropTables({QStringLiteral("Orders")}, vp, QPoint(5, 6));
    // The drop point is in viewport coordinates; mapTo converts it through the box to the canvas,
    // where table bounds are kept.
    const QPoint expected = vp->mapTo(b.area->canvas(), QPoint(5, 6));
    QCOMPARE(b.area->model()->FindTable(QStringLiteral("Orders"))->Bounds().topLeft(), expected);
}

void tst_GSCQBWidgets::aliasesShareTheFirstLetter() {
    Bench b;
    // Both names start with C: the first takes "C", the second gets a number, "C1".
    b.dropTables({QStringLiteral("Categories"), QStringLiteral("Customers")}, b.area->canvas(),
                 QPoint(10, 10));
    QCOMPARE(b.area->model()->FindTable(QStringLiteral("Categories"))->CaptionText(),
             QStringLiteral("Categories : C"));
    QCOMPARE(b.area->model()->FindTable(QStringLiteral("Customers"))->CaptionText(),
             QStringLiteral("Customers : C1"));
}

void tst_GSCQBWidgets::tableWithoutFieldsIsRefused() {
    Bench b;
    b.dropTables({QStringLiteral("Empty")}, b.area->canvas(), QPoint(10, 10));
    // The message names the table and is shown with the critical icon. The table isn't counted.
    QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("Table \"Empty\" doesn't have any fields!")});
    QCOMPARE(b.dialogs.shown().first().icon, DialogService::Icon::Critical);
    QCOMPARE(b.area->model()->TableCount(), 0);
    // Any box made for the refused table goes away only when deferred deletions run, so they are
    // flushed before the canvas's children are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(b.area->canvas()->findChildren<TGSCQBTable*>().isEmpty());
}

void tst_GSCQBWidgets::dragLinksTheFieldUnderTheCursorOnAScrolledList() {
    Bench b;
    TGSCQBTableModel* customers = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* wide = b.add(QStringLiteral("Wide"), 300, 10);
    // 31 rows (the star plus F1..F30) must not fit, or the scroll bar would have nothing to
    // scroll.
    QVERIFY(wide->Bounds().height() < 31 * TGSCQBTableModel::ItemHeight); // the list must scroll
    // The user scrolls the list by its scroll bar: five rows are out of sight above.
    b.box(QStringLiteral("Wide"))->FieldList()->verticalScrollBar()->setValue(5);
    // The table model's TopIndex follows the list's scroll bar: scrolling five rows gives 5.
    QCOMPARE(wide->TopIndex(), 5);
    // Dropped on the third shown row (offset 2 rows + a few pixels): item 7, "F7".
    Bench::dropField(b.area->model(), customers, 1, b.listViewport(QStringLiteral("Wide")),
                     QPoint(20, 2 * TGSCQBTableModel::ItemHeight + 4));
    QCOMPARE(b.area->model()->LinkCount(), 1);
    TGSCQBLinkModel* link = b.area->model()->Link(0);
    QCOMPARE(link->Table1(), customers);
    QCOMPARE(link->Field1(), QStringLiteral("CustomerID"));
    QCOMPARE(link->Field2(), QStringLiteral("F7"));
    // The end is drawn on that row as the list shows it...
    const int shownRow = wide->Bounds().top() + TGSCQBTableModel::ListTop + 2 * TGSCQBTableModel::ItemHeight +
                         TGSCQBTableModel::ItemHeight / 2 + 1;
    QCOMPARE(link->Placement().Y2, shownRow);
    // ...and follows it when the list scrolls; a row scrolled out of sight attaches at the first shown row.
    b.box(QStringLiteral("Wide"))->FieldList()->verticalScrollBar()->setValue(9);
    QCOMPARE(link->Placement().Y2,
             wide->Bounds().top() + TGSCQBTableModel::ListTop + TGSCQBTableModel::ItemHeight / 2 + 1);
    // A successful drag shows no message box.
    QVERIFY(b.dialogs.shown().isEmpty());
}

void tst_GSCQBWidgets::duplicateLinkIsRefusedWithItsMessage() {
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 10);
    // Three pixels into Orders' row 2, which is CustomerID after "*" and OrderID.
    const int row2 = 2 * TGSCQBTableModel::ItemHeight + 3; // Orders' item 2, CustomerID
    Bench::dropField(b.area->model(), c, 1, b.listViewport(QStringLiteral("Orders")), QPoint(10, row2));
    QCOMPARE(b.area->model()->LinkCount(), 1);
    // The same pair dragged the other way round.
    const int row1 = TGSCQBTableModel::ItemHeight + 3; // Customers' item 1, CustomerID
    // Orders' CustomerID dropped on Customers' CustomerID links the same two fields in reverse
    // order. It is refused as a duplicate, and the count stays at one.
    Bench::dropField(b.area->model(), o, 2, b.listViewport(QStringLiteral("Customers")), QPoint(10, row1));
    QCOMPARE(b.area->model()->LinkCount(), 1);
    QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("These tables are already linked!")});
}

void tst_GSCQBWidgets::dropOnStarOrOfStarLinksNothing() {
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    b.add(QStringLiteral("Orders"), 300, 10);
    // Customers' CustomerID dropped on row 0 of Orders, the "*" row. The next drop drags
    // Customers' own "*" onto a lower row. Neither makes a link nor shows a message.
    Bench::dropField(b.area->model(), c, 1, b.listViewport(QStringLiteral("Orders")), QPoint(10, 3));
    Bench::dropField(b.area->model(), c, 0, b.listViewport(QStringLiteral("Orders")), QPoint(10, 30));
    QCOMPARE(b.area->model()->LinkCount(), 0);
    QVERIFY(b.dialogs.shown().isEmpty());
}

void tst_GSCQBWidgets::closeRemovesTheBoxLinksAndRows() {
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 10);
    QStringList removedLinks;
    // Collects each removed link as "table.field=table.field", so the test can check which link
    // the close removed and in which order its ends are given.
    b.area->model()->OnRemoveLink = [&](TGSCQBWorkAreaModel*, const QString& t1, const QString& t2,
                                        const QString& f1, const QString& f2) {
        removedLinks << t1 + QLatin1Char('.') + f1 + QLatin1Char('=') + t2 + QLatin1Char('.') + f2;
    };
    b.area->model()->AddLink(c, 1, o, 2);
    // Checked by a click on the check mark, as the user does.
    QListWidget* list = b.box(QStringLiteral("Orders"))->FieldList();
    // Item 3 of Orders is OrderDate; item 2 of Customers is CompanyName.
    list->item(3)->setCheckState(Qt::Checked);
    b.box(QStringLiteral("Customers"))->FieldList()->item(2)->setCheckState(Qt::Checked);
    // Two checked fields give three grid rows. Row 0 holds no field, so the first field row is row
    // 1, as the later checks on row 1 show.
    QCOMPARE(b.grid->gridModel()->RowCount(), 3);
    QVERIFY(o->Checked(3));

    // The close button is found by its object name; clicking it removes the table with its link
    // and grid row.
    QTest::mouseClick(b.box(QStringLiteral("Orders"))->findChild<QToolButton*>(QStringLiteral("CloseBtn")),
                      Qt::LeftButton);
    QCOMPARE(removedLinks, QStringList{QStringLiteral("Customers.CustomerID=Orders.CustomerID")});
    QCOMPARE(b.area->model()->LinkCount(), 0);
    QVERIFY(b.area->LinkViews().isEmpty());
    QCOMPARE(b.grid->gridModel()->RowCount(), 2);
    QCOMPARE(b.grid->gridModel()->Cells(G::ColTable, 1), QStringLiteral("Customers"));
    QVERIFY(!b.area->model()->FindTable(QStringLiteral("Orders")));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only Customers' box is left once the deferred deletion of the closed box has run.
    QCOMPARE(b.area->canvas()->findChildren<TGSCQBTable*>().size(), 1);
}

void tst_GSCQBWidgets::movingABoxMovesItsLinks() {
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 10);
    TGSCQBLinkModel* link = b.area->model()->AddLink(c, 1, o, 2);
    const QRect before = link->Bounds();
    // The link starts one pixel right of Customers' right edge, in the gap between the two boxes.
    QCOMPARE(before.left(), c->Bounds().right() + 1); // spans the gap between the boxes
    TGSCQBTable* box = b.box(QStringLiteral("Orders"));
    // The press lands near the box's top, where dragging moves the box. Moving from (20,6) to
    // (70,86) shifts it by (50,80), so (300,10) becomes (350,90).
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 6));
    QTest::mouseMove(box, QPoint(70, 86));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(70, 86));
    QCOMPARE(box->pos(), QPoint(350, 90));
    QCOMPARE(o->Bounds().topLeft(), QPoint(350, 90));
    // The link's rectangle now ends where Orders' box begins, at x 350.
    QCOMPARE(link->Bounds().right() + 1, 350);
    // The Orders end follows its field row, item 2, at the box's new place.
    QCOMPARE(link->Placement().Y2, GSCQBLinkGeometry::FieldRowY(o->Bounds(), 2));
    QVERIFY(o->Active());
    // Sizing by the bottom-right edge: the list follows the box and the link its new right edge.
    TGSCQBTable* left = b.box(QStringLiteral("Customers"));
    const QSize oldSize = c->Bounds().size();
    // Two pixels inside the bottom-right corner, where a drag sizes the box instead of moving it.
    const QPoint corner(left->width() - 2, left->height() - 2);
    QTest::mousePress(left, Qt::LeftButton, {}, corner);
    QTest::mouseMove(left, corner + QPoint(40, 30));
    QTest::mouseRelease(left, Qt::LeftButton, {}, corner + QPoint(40, 30));
    QCOMPARE(c->Bounds().size(), oldSize + QSize(40, 30));
    QCOMPARE(left->size(), c->Bounds().size());
    // The field list fills the box below a band of 24 pixels, so sizing the box resizes the list
    // too.
    QCOMPARE(left->FieldList()->height(), left->height() - 24);
    QCOMPARE(link->Bounds().left(), c->Bounds().right() + 1);
}

void tst_GSCQBWidgets::clickOnTheBandOpensTheLinkMenu() {
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 60);
    TGSCQBLinkModel* link = b.area->model()->AddLink(c, 1, o, 2);
    // Join kind 2 means all rows from the second table, so the menu shows the second toggle
    // checked.
    link->SetJoinKind(2);
    c->SetActive(true);
    TGSCQBLink* view = b.area->LinkView(link);
    // A right click on the band makes the link active and takes the active state from the table
    // that had it.
    QTest::mouseClick(b.area->canvas(), Qt::RightButton, {}, Bench::bandMiddle(link));
    QVERIFY(link->Active());
    QVERIFY(!c->Active());
    QMenu* menu = view->menu();
    // The menu may show only after the event loop runs, so its visibility is polled.
    QTRY_VERIFY(menu->isVisible());
    // Menu actions are found by object name, so the tests don't depend on where they sit in the
    // menu.
    auto action = [menu](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
    QCOMPARE(action("miLinkName")->text(), QStringLiteral("Customers :: Orders"));
    QCOMPARE(action("miAllFromTable1")->text(), QStringLiteral("All rows from Customers"));
    QVERIFY(!action("miAllFromTable1")->isChecked());
    QCOMPARE(action("miAllFromTable2")->text(), QStringLiteral("All rows from Orders"));
    QVERIFY(action("miAllFromTable2")->isChecked());
    menu->hide();

    // The hint names both ends, and shows over the band.
    QCOMPARE(link->Hint(), QStringLiteral("'Customers'.'CustomerID' = 'Orders'.'CustomerID'"));
    const QPoint middle = Bench::bandMiddle(link);
    // A tooltip request at the band middle, with its local and global points, sent to the canvas
    // as the platform would send it.
    QHelpEvent tip(QEvent::ToolTip, middle, b.area->canvas()->mapToGlobal(middle));
    QApplication::sendEvent(b.area->canvas(), &tip);
    QTRY_COMPARE(QToolTip::text(), link->Hint());
    // A handler of the work area may take the menu over; it gets the point in link coordinates.
    QPoint handledAt;
    // Setting handled to true stops the link's own menu. The point comes relative to the link's
    // rectangle.
    b.area->OnLinkPopupMenu = [&](QObject* sender, const QPoint& pos, bool& handled) {
        QCOMPARE(sender, view);
        handledAt = pos;
        handled = true;
    };
    // A left click on the band opens the menu like a right click, unless the handler takes it.
    QTest::mouseClick(b.area->canvas(), Qt::LeftButton, {}, middle);
    QCOMPARE(handledAt, middle - link->Bounds().topLeft());
    // Queued events are run so that a menu shown late would be visible by the check.
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());
    // "Remove" takes the link away.
    action("miUnlink")->trigger();
    QCOMPARE(b.area->model()->LinkCount(), 0);
}

void tst_GSCQBWidgets::clickBesideTheBandReachesTheBox() {
    Bench b;
    // Orders stands below Customers: the link runs to the right of both boxes, its rectangle over Orders.
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 40, 60);
    // Item 4 of Orders is Freight. Orders below and left-aligned near Customers makes the link's
    // rectangle cover part of the Orders box.
    TGSCQBLinkModel* link = b.area->model()->AddLink(c, 1, o, 4);
    QVERIFY(link->Bounds().intersects(o->Bounds()));
    c->SetActive(true);
    // A point of the link's rectangle inside the Orders box, away from the band.
    const QPoint inBox(o->Bounds().right() - 15, o->Bounds().top() + 40);
    QVERIFY(link->Bounds().contains(inBox));
    // LinkAt finds a link only on its band, not anywhere in its rectangle, so this point isn't on
    // the link.
    QVERIFY(!b.area->LinkAt(inBox));
    QWidget* target = b.area->canvas()->childAt(inBox);
    QVERIFY(target);
    // The click goes to the child widget of the canvas under the point, so it reaches the Orders
    // box, not the link.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(b.area->canvas(), inBox));
    QVERIFY(o->Active());
    QVERIFY(!link->Active());
    QVERIFY(!b.area->LinkView(link)->menu()->isVisible());

    // On the empty surface beside the band: nothing is active and no menu opens.
    const QPoint beside = link->Bounds().topLeft() + QPoint(1, 1);
    QVERIFY(!b.area->LinkAt(beside) && !b.area->canvas()->childAt(beside));
    QTest::mouseClick(b.area->canvas(), Qt::LeftButton, {}, beside);
    QVERIFY(!o->Active() && !link->Active());
    QVERIFY(!b.area->LinkView(link)->menu()->isVisible());
}

void tst_GSCQBWidgets::menuTogglesCycleJoinKindPictureAndSql_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("joinLine");
    const QString left =
        QStringLiteral("Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID");
    const QString right =
        QStringLiteral("Customers AS C RIGHT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID");
    const QString full =
        QStringLiteral("Customers AS C FULL OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID");
    // The two toggles act as bits of the join kind. Table 1 adds 1 and table 2 adds 2: one toggle
    // gives 1 or 2, both give 3, and toggling one off again removes its bit.
    QTest::newRow("table1_gives_left_outer")
        << QStringList{QStringLiteral("miAllFromTable1")} << 1 << QStringLiteral("QBLEFTOUTER") << left;
    QTest::newRow("table2_gives_right_outer")
        << QStringList{QStringLiteral("miAllFromTable2")} << 2 << QStringLiteral("QBRIGHTOUTER") << right;
    QTest::newRow("both_give_full_outer")
        << QStringList{QStringLiteral("miAllFromTable1"), QStringLiteral("miAllFromTable2")} << 3
        << QStringLiteral("QBFULLOUTER") << full;
    QTest::newRow("clearing_one_of_both_leaves_the_other")
        << QStringList{QStringLiteral("miAllFromTable1"), QStringLiteral("miAllFromTable2"),
                       QStringLiteral("miAllFromTable1")}
        << 2 << QStringLiteral("QBRIGHTOUTER") << right;
    // Toggling table 1 on and off gives 0, an inner join, which the SQL writes as a FROM list and
    // a WHERE clause instead of a join line.
    QTest::newRow("clearing_both_gives_inner")
        << QStringList{QStringLiteral("miAllFromTable1"), QStringLiteral("miAllFromTable1")} << 0
        << QStringLiteral("QBINNERJOIN") << QString();
}

void tst_GSCQBWidgets::menuTogglesCycleJoinKindPictureAndSql() {
    QFETCH(QStringList, clicks);
    QFETCH(int, kind);
    QFETCH(QString, picture);
    QFETCH(QString, joinLine);
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 10);
    TGSCQBLinkModel* link = b.area->model()->AddLink(c, 1, o, 2);
    // Checks CompanyName so the built SQL has a checked field besides the link.
    b.box(QStringLiteral("Customers"))->FieldList()->item(2)->setCheckState(Qt::Checked);
    TGSCQBLink* view = b.area->LinkView(link);
    for (const QString& name : clicks) {
        // Each toggle takes its own click, because triggering an action is followed by hiding the
        // menu.
        QTest::mouseClick(b.area->canvas(), Qt::LeftButton, {}, Bench::bandMiddle(link));
        QTRY_VERIFY(view->menu()->isVisible());
        view->menu()->findChild<QAction*>(name)->trigger();
        view->menu()->hide();
    }
    QCOMPARE(link->JoinKind(), kind);
    QCOMPARE(link->PictureName(), picture);
    const QStringList sql = b.sql();
    if (joinLine.isEmpty()) {
        QCOMPARE(sql.value(1), QStringLiteral("FROM Customers AS C, Orders AS O"));
        QCOMPARE(sql.value(2), QStringLiteral("WHERE C.CustomerID=O.CustomerID"));
    } else {
        // With an outer join the FROM line stays bare and the joined tables follow on the next
        // line.
        QCOMPARE(sql.value(1), QStringLiteral("FROM "));
        QCOMPARE(sql.value(2), joinLine);
    }
    // The left-outer picture turns into the right-outer one when the boxes swap sides.
    if (kind == 1) {
        // Moving Customers to the right of Orders turns the same left-outer join into the
        // right-outer picture, since the picture follows which box is on which side.
        c->MoveTo(QPoint(600, 10));
        QCOMPARE(link->PictureName(), QStringLiteral("QBRIGHTOUTER"));
    }
}

void tst_GSCQBWidgets::propertiesOkAppliesAndCancelDoesNot_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok_applies") << true;
    QTest::newRow("cancel_changes_nothing") << false;
}

void tst_GSCQBWidgets::propertiesOkAppliesAndCancelDoesNot() {
    QFETCH(bool, ok);
    Bench b;
    TGSCQBTableModel* c = b.add(QStringLiteral("Customers"), 10, 10);
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 300, 10);
    TGSCQBLinkModel* link = b.area->model()->AddLink(c, 1, o, 2);
    // Join kind 1: all rows from Customers, so the form opens with AllFrom1 checked and AllFrom2
    // not.
    link->SetJoinKind(1);
    TGSCQBLinkProps seen;
    bool found = false;
    // The form is modal, so triggering the action blocks until it closes. This single-shot timer
    // runs inside the form's event loop and drives it. If no modal form is active, found stays
    // false and the check after the trigger fails.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TGSCQBLinkPropForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        found = true;
        seen = form->props();
        QCOMPARE(form->windowTitle(), QStringLiteral("Join properties"));
        // Join operator 5 gives "<>" in the hint. Unchecking AllFrom1 and checking AllFrom2 gives
        // join kind 2 once OK applies them.
        form->findChild<QComboBox*>(QStringLiteral("JoinOp"))->setCurrentIndex(5);
        form->findChild<QCheckBox*>(QStringLiteral("CBAllFrom1"))->setChecked(false);
        form->findChild<QCheckBox*>(QStringLiteral("CBAllFrom2"))->setChecked(true);
        form->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
    });
    b.area->LinkView(link)->menu()->findChild<QAction*>(QStringLiteral("miLinkOptions"))->trigger();
    QVERIFY(found);
    QCOMPARE(seen.Table1, QStringLiteral("Customers"));
    QCOMPARE(seen.Field1, QStringLiteral("CustomerID"));
    QCOMPARE(seen.Table2, QStringLiteral("Orders"));
    QCOMPARE(seen.Field2, QStringLiteral("CustomerID"));
    // The form is filled from the link: operator 0 ("=") and the first table's rows kept.
    QCOMPARE(seen.JoinOp, 0);
    QVERIFY(seen.AllFrom1 && !seen.AllFrom2);
    QCOMPARE(seen.AllFrom2Caption, QStringLiteral("All rows from Orders"));
    // Cancel leaves operator, kind and hint as they were before the form opened.
    QCOMPARE(link->JoinOp(), ok ? 5 : 0);
    QCOMPARE(link->JoinKind(), ok ? 2 : 1);
    QCOMPARE(link->Hint(), ok ? QStringLiteral("'Customers'.'CustomerID' <> 'Orders'.'CustomerID'")
                              : QStringLiteral("'Customers'.'CustomerID' = 'Orders'.'CustomerID'"));
}

void tst_GSCQBWidgets::aliasChangeThroughTheInputBox() {
    Bench b;
    b.add(QStringLiteral("Customers"), 10, 10);
    b.add(QStringLiteral("Orders"), 300, 10);
    TGSCQBTable* box = b.box(QStringLiteral("Orders"));
    QAction* alias = box->TableMenu()->findChild<QAction*>(QStringLiteral("miSetTableAlias"));
    // The scripted answer is queued before the trigger that asks for it. "C" is Customers' alias,
    // so this change is refused.
    b.dialogs.answerText(QStringLiteral("C"));
    alias->trigger();
    b.dialogs.answerText(QStringLiteral("Ord"));
    alias->trigger();
    // Three boxes: the first input box, the "already exists" message, then the second input box. A
    // refused alias isn't asked for again within the same trigger.
    QCOMPARE(b.dialogs.shown().size(), 3);
    QCOMPARE(b.dialogs.shown()[0].caption, QStringLiteral("Change table alias"));
    QCOMPARE(b.dialogs.shown()[0].text, QStringLiteral("Please enter the new alias for the table:"));
    // The input box starts from the table's current alias, "O".
    QCOMPARE(b.dialogs.shown()[0].value, QStringLiteral("O"));
    QCOMPARE(b.dialogs.shown()[1].text, QStringLiteral("The alias you entered already exists!"));
    QCOMPARE(b.area->model()->FindTable(QStringLiteral("Orders"))->CaptionText(),
             QStringLiteral("Orders : Ord"));
}

void tst_GSCQBWidgets::sortOrderThroughTheCellEditor() {
    Bench b;
    // The model tester checks the grid model's signals and counts while the test edits it.
    auto tester = testsupport::attachModelTester(b.grid->gridModel());
    b.add(QStringLiteral("Orders"), 10, 10);
    QListWidget* list = b.box(QStringLiteral("Orders"))->FieldList();
    // Checks OrderID, CustomerID, OrderDate and Freight, which become grid rows 1 to 4.
    for (int i = 1; i <= 4; ++i)
        list->item(i)->setCheckState(Qt::Checked);
    const QString t = QStringLiteral("Orders");
    // A, B, C sorted 1, 2, 3 by picking Sort Types.
    b.pick(G::ColSortType, 1, QStringLiteral("Ascending"));
    b.pick(G::ColSortType, 2, QStringLiteral("Descending"));
    b.pick(G::ColSortType, 3, QStringLiteral("Ascending"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderID"), t), QStringLiteral("1"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderDate"), t), QStringLiteral("3"));
    // Swap: B takes 1, A gets B's 2.
    b.pick(G::ColSortOrder, 2, QStringLiteral("1"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderID"), t), QStringLiteral("2"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("CustomerID"), t), QStringLiteral("1"));
    // ORDER BY follows the numbers; descending is written "desc", ascending has no suffix.
    QCOMPARE(b.sql().last(), QStringLiteral("ORDER BY O.CustomerID desc, O.OrderID, O.OrderDate"));
    // Make room: the unsorted fourth row is offered 4..1 and "Unsorted", takes 1, the others move up.
    QComboBox* combo = b.openEditor(G::ColSortOrder, 4);
    QVERIFY(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    // With three rows sorted, an unsorted row is offered the next number, 4, and then every number
    // down to 1, followed by "Unsorted".
    QCOMPARE(offered, (QStringList{"4", "3", "2", "1", "Unsorted"}));
    b.closeEditor(combo);
    // Taking 1 pushes each sorted row up by one (CustomerID 1→2, OrderID 2→3, OrderDate 3→4), and
    // the newly sorted row gets Ascending.
    b.pick(G::ColSortOrder, 4, QStringLiteral("1"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("Freight"), t), QStringLiteral("1"));
    QCOMPARE(b.cell(G::ColSortType, QStringLiteral("Freight"), t), QStringLiteral("Ascending"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("CustomerID"), t), QStringLiteral("2"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderDate"), t), QStringLiteral("4"));
    // Close the gap: CustomerID unsorted, the numbers after it move down.
    b.pick(G::ColSortType, 2, QStringLiteral("Unsorted"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("CustomerID"), t), QStringLiteral("Unsorted"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderID"), t), QStringLiteral("2"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderDate"), t), QStringLiteral("3"));
    // Unchecking a sorted field closes its gap too.
    list->item(4)->setCheckState(Qt::Unchecked);
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderID"), t), QStringLiteral("1"));
    QCOMPARE(b.cell(G::ColSortOrder, QStringLiteral("OrderDate"), t), QStringLiteral("2"));
}

void tst_GSCQBWidgets::outputTogglesByClickAndSpace() {
    Bench b;
    b.add(QStringLiteral("Orders"), 10, 10);
    b.box(QStringLiteral("Orders"))->FieldList()->item(1)->setCheckState(Qt::Checked);
    G* m = b.grid->gridModel();
    QCOMPARE(m->Cells(G::ColOutput, 1), QStringLiteral("Show"));
    const QRect cellRect = b.grid->visualRect(b.grid->cellIndex(G::ColOutput, 1));
    // A left click on the Output cell toggles it, and makes it the current cell for the Space key
    // below.
    QTest::mouseClick(b.grid->viewport(), Qt::LeftButton, {}, cellRect.center());
    QCOMPARE(m->Cells(G::ColOutput, 1), QString());
    // With the only field hidden from output, the select list is empty.
    QCOMPARE(b.sql().first(), QStringLiteral("SELECT "));
    QTest::keyClick(b.grid, Qt::Key_Space);
    QCOMPARE(m->Cells(G::ColOutput, 1), QStringLiteral("Show"));
    QCOMPARE(b.sql().first(), QStringLiteral("SELECT O.OrderID"));
    // A right click toggles too; Space on another column does not.
    QTest::mouseClick(b.grid->viewport(), Qt::RightButton, {}, cellRect.center());
    QCOMPARE(m->Cells(G::ColOutput, 1), QString());
    // Moving to the Criteria column shows that Space toggles output only when the current cell is
    // in the Output column.
    b.grid->setCurrentIndex(b.grid->cellIndex(G::ColCriteria, 1));
    QTest::keyClick(b.grid, Qt::Key_Space);
    QCOMPARE(m->Cells(G::ColOutput, 1), QString());
}

void tst_GSCQBWidgets::useGroupByShowsTheColumnAndCounts() {
    Bench b;
    b.add(QStringLiteral("Orders"), 10, 10);
    QListWidget* list = b.box(QStringLiteral("Orders"))->FieldList();
    // Item 0 is the "*" row and item 2 CustomerID.
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    QVERIFY(b.grid->isColumnHidden(G::ColGroupBy));
    b.grid->SetUseGroupBy(true);
    QVERIFY(!b.grid->isColumnHidden(G::ColGroupBy));
    QCOMPARE(b.grid->columnWidth(G::ColGroupBy), 80);
    // Turning group-by on fills the column: "Count" for the "*" row and "Group By" for the others,
    // which gives Count(*) in the SELECT.
    QCOMPARE(b.cell(G::ColGroupBy, QStringLiteral("*"), QStringLiteral("Orders")), QStringLiteral("Count"));
    QCOMPARE(b.cell(G::ColGroupBy, QStringLiteral("CustomerID"), QStringLiteral("Orders")),
             QStringLiteral("Group By"));
    QCOMPARE(b.sql().first(), QStringLiteral("SELECT Count(*), O.CustomerID"));
    // The "*" row can only be counted; the other rows take an aggregate from the list.
    QComboBox* combo = b.openEditor(G::ColGroupBy, 1);
    QVERIFY(combo);
    // The editor is editable, so an aggregate can be typed; for the "*" row it lists only Count.
    QVERIFY(combo->isEditable()); // other aggregates can be typed
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Count"));
    b.closeEditor(combo);
    b.pick(G::ColGroupBy, 2, QStringLiteral("Max"));
    QCOMPARE(b.sql().first(), QStringLiteral("SELECT Count(*), Max(O.CustomerID)"));
    // Turning group-by off hides the column again and clears its cells.
    b.grid->SetUseGroupBy(false);
    QVERIFY(b.grid->isColumnHidden(G::ColGroupBy));
    QCOMPARE(b.cell(G::ColGroupBy, QStringLiteral("*"), QStringLiteral("Orders")), QString());
}

void tst_GSCQBWidgets::fieldDroppedOnTheGridAddsItsRow() {
    Bench b;
    TGSCQBTableModel* o = b.add(QStringLiteral("Orders"), 10, 10);
    // Dropping Orders' item 3, OrderDate, on the grid checks that field in the table model and in
    // its box's list, and adds its row as grid row 1.
    Bench::dropField(b.area->model(), o, 3, b.grid->viewport(), QPoint(30, 5));
    QVERIFY(o->Checked(3));
    QCOMPARE(b.box(QStringLiteral("Orders"))->FieldList()->item(3)->checkState(), Qt::Checked);
    QCOMPARE(b.grid->gridModel()->Cells(G::ColColumn, 1), QStringLiteral("OrderDate"));
    // A field of another work area is refused.
    TGSCQBWorkArea other;
    other.model()->OnGetTableFields = [](TGSCQBWorkAreaModel*, const QString&, QStringList& f) {
        f << QStringLiteral("X");
    };
    TGSCQBTableModel* foreign = other.model()->AddTables(0, 0, QStringLiteral("T"));
    std::unique_ptr<QMimeData> mime(GSCQBDrag::fieldMimeData(other.model(), foreign, 1));
    QDragEnterEvent enter(QPoint(30, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.grid->viewport(), &enter);
    // The grid refuses the enter event for a field from a model other than its own, so no drop
    // follows.
    QVERIFY(!enter.isAccepted());
}

void tst_GSCQBWidgets::joinPicturesDiffer() {
    const QStringList names{QStringLiteral("QBINNERJOIN"), QStringLiteral("QBLEFTOUTER"),
                            QStringLiteral("QBRIGHTOUTER"), QStringLiteral("QBFULLOUTER")};
    QList<QImage> images;
    for (const QString& n : names) {
        const QPixmap pm = GSCQBPictures::Picture(n);
        // Every join picture is 16 by 16 pixels.
        QCOMPARE(pm.size(), QSize(16, 16));
        images << pm.toImage();
    }
    // Each pair is compared once; a failure names the two pictures that look alike.
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j],
                     qPrintable(names[i] + QStringLiteral(" looks like ") + names[j]));
    }
    // The check-mark pictures are 11 by 11, and the checked one differs from the unchecked one.
    QCOMPARE(GSCQBPictures::Picture(QStringLiteral("QBCHECKED")).size(), QSize(11, 11));
    QVERIFY(GSCQBPictures::Picture(QStringLiteral("QBCHECKED")).toImage() !=
            GSCQBPictures::Picture(QStringLiteral("QBUNCHECKED")).toImage());
}

// QTEST_MAIN creates the application object and runs every private slot of the test class. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_GSCQBWidgets)
#include "tst_GSCQBWidgets.moc"
