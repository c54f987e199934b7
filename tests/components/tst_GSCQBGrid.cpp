// The column grid model: rows of checked fields, sort type and order rules, grouping, pick lists and the
// item-model face the grid view reads.
#include "GSCQBConst.h"
#include "QBFixture.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
using G = TGSCQBGridModel;
// Data rows start at 1 because row 0 holds the column headings, so kFields[i] lands in row i + 1,
// and the remove action in sortRules maps a row back with kFields[row - 1].
const QStringList kFields{"OrderID", "CustomerID", "OrderDate", "Freight"}; // rows 1..4 as added

//! A grid holding the four fields of Orders (rows 1..4) with the given rows sorted ascending, in that order.
std::unique_ptr<G> sortedGrid(const QList<int>& sortedRows, int rowCount = 4) {
    // A new grid already has one blank data row; the first AddRow fills it and later ones append.
    auto grid = std::make_unique<G>();
    for (int i = 0; i < rowCount; ++i)
        grid->AddRow(kFields[i], "Orders");
    // Each SetSortType on an unsorted row takes the next sort number, so the list order sets the
    // numbers: {3, 1, 2} gives row 3 number 1, row 1 number 2 and row 2 number 3.
    for (int r : sortedRows)
        grid->SetSortType(r, "Ascending");
    return grid;
}

//! The Sort Order cells of all data rows, "U" for "Unsorted".
QString orders(const G& grid) {
    QStringList out;
    // Starts at 1 to skip the heading row.
    for (int r = 1; r < grid.RowCount(); ++r) {
        const QString c = grid.Cells(G::ColSortOrder, r);
        // Shortening "Unsorted" to "U" keeps the expected strings in sortRules_data one character
        // per row, such as "2,1,3,U".
        out << (c == "Unsorted" ? QStringLiteral("U") : c);
    }
    return out.join(',');
}

//! The first letters of the Sort Type cells of all data rows.
QString types(const G& grid) {
    QString out;
    for (int r = 1; r < grid.RowCount(); ++r)
        out += grid.Cells(G::ColSortType, r).left(1);
    return out;
}
} // namespace

class tst_GSCQBGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshGridIsEmpty();
    void addRow();
    void removeRowKeepsOneDataRow();
    void sortRules_data();
    void sortRules();
    void pickLists_data();
    void pickLists();
    void useGroupBy();
    void useGroupByReachesViewsOfAnEmptyGrid();
    void starRowsRefuseWhatIsNoSql();
    void outputToggleAndCellSetters();
    void itemModelFace();
};

void tst_GSCQBGrid::freshGridIsEmpty() {
    G grid;
    int changes = 0;
    grid.OnChange = [&changes](G*) { ++changes; };
    QVERIFY(grid.IsEmpty());
    // Two rows: the heading row and the one blank data row.
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cells(G::ColSortType, 0), QStringLiteral("Sort Type"));
    QCOMPARE(grid.Cells(G::ColCriteria, 0), QStringLiteral("Criteria"));
    // The blank data row does not match empty names, so an empty grid finds nothing.
    QCOMPARE(grid.FindRow("", ""), -1);
    QCOMPARE(grid.CountSorted(), 0);
    // Nothing but AddRow works on an empty grid.
    grid.ToggleOutput(1);
    grid.SetEditText(G::ColCriteria, 1, "> 1");
    grid.SetSortType(1, "Ascending");
    grid.RemoveRow("", "");
    QCOMPARE(grid.Cells(G::ColOutput, 1), QString());
    QCOMPARE(grid.Cells(G::ColCriteria, 1), QString());
    QCOMPARE(changes, 0);
}

void tst_GSCQBGrid::addRow() {
    G grid;
    int changes = 0;
    grid.OnChange = [&changes](G*) { ++changes; };
    grid.AddRow("CompanyName", "Customers");
    grid.AddRow("Freight", "Orders");
    // The first AddRow filled the blank row and the second appended, so heading plus two data rows
    // gives 3.
    QCOMPARE(grid.RowCount(), 3);
    // OnChange fires once per added field.
    QCOMPARE(changes, 2);
    // The row just added becomes the current row.
    QCOMPARE(grid.Row(), 2);
    // A new row carries its table and column, Output "Show" and both sort cells "Unsorted"; the
    // other cells stay empty.
    const QStringList expected{"", "Orders", "Freight", "", "Show", "Unsorted", "Unsorted", "", ""};
    for (int c = 0; c < G::ColCount; ++c)
        QCOMPARE(grid.Cells(c, 2), expected[c]);

    // A field already in the grid is not added twice: its row becomes current and OnChange does
    // not fire, as the unchanged count shows.
    grid.AddRow("CompanyName", "Customers"); // existing: only made current
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(changes, 2);
    QCOMPARE(grid.FindRow("CompanyName", "Orders"), -1);
    QCOMPARE(grid.FindRow("companyname", "Customers"), -1); // exact comparison

    // With grouping on, new rows get a Group By value at once: "Count" for the "*" row and "Group
    // By" for a named column.
    grid.SetUseGroupBy(true);
    grid.AddRow("*", "Orders");
    grid.AddRow("OrderID", "Orders");
    QCOMPARE(grid.Cells(G::ColGroupBy, 3), QStringLiteral("Count"));
    QCOMPARE(grid.Cells(G::ColGroupBy, 4), QStringLiteral("Group By"));
}

void tst_GSCQBGrid::removeRowKeepsOneDataRow() {
    G grid;
    grid.AddRow("City", "Customers");
    grid.SetEditText(G::ColCriteria, 1, "= 'Bonn'");
    grid.AddRow("Freight", "Orders");
    grid.AddRow("OrderID", "Orders");
    // Both Orders rows go, and the Customers row with its criterion stays as row 1.
    grid.RemoveTableRows("Orders");
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cells(G::ColColumn, 1), QStringLiteral("City"));

    grid.RemoveRow("City", "Customers");
    // The grid always keeps one data row, so the last field leaves an empty row behind and IsEmpty
    // becomes true again.
    QCOMPARE(grid.RowCount(), 2); // the last data row is cleared, not deleted
    QVERIFY(grid.IsEmpty());
    for (int c = 0; c < G::ColCount; ++c)
        QCOMPARE(grid.Cells(c, 1), QString());
    QCOMPARE(grid.CountSorted(), 0);
    // Removing a field that is no longer in the grid must neither fail nor change anything.
    grid.RemoveRow("City", "Customers"); // gone: nothing happens
    QVERIFY(grid.IsEmpty());
}

void tst_GSCQBGrid::sortRules_data() {
    QTest::addColumn<QList<int>>("sorted"); // rows sorted ascending, in this order, before the action
    QTest::addColumn<QString>("action");    // "order", "type" or "remove"
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedOrders");
    QTest::addColumn<QString>("expectedTypes");

    // Rows 1..3 hold 1..3; row 2 takes number 1 and row 1 gets row 2's old number 2, so the
    // numbers swap.
    QTest::newRow("order_taken_from_sorted_row_swaps") << QList<int>{1, 2, 3} << "order" << 2 << "1"
                                                       << "2,1,3,U"
                                                       << "AAAU";
    // Rows 1 and 2 hold 1 and 2; row 3 takes 1 and becomes Ascending, and the others move up to 2
    // and 3.
    QTest::newRow("order_given_to_unsorted_row_makes_room") << QList<int>{1, 2} << "order" << 3 << "1"
                                                            << "2,3,1,U"
                                                            << "AAAU";
    // Row 1 drops out and loses its sort type; rows 2 and 3 move down from 2 and 3 to 1 and 2, so
    // the numbers stay gapless.
    QTest::newRow("order_unsorted_closes_gap") << QList<int>{1, 2, 3} << "order" << 1 << "Unsorted"
                                               << "U,1,2,U"
                                               << "UAAU";
    QTest::newRow("type_unsorted_closes_gap") << QList<int>{1, 2, 3} << "type" << 2 << "Unsorted"
                                              << "1,U,2,U"
                                              << "AUAU";
    QTest::newRow("unchecking_sorted_field_closes_gap") << QList<int>{3, 1, 2} << "remove" << 3 << ""
                                                        << "1,2,U"
                                                        << "AAU";
    // Only row 4 is sorted, with 1; giving row 2 a type hands it the next free number, 2.
    QTest::newRow("type_on_unsorted_row_takes_next_number") << QList<int>{4} << "type" << 2 << "Descending"
                                                            << "U,2,U,1"
                                                            << "UDUA";
    QTest::newRow("type_change_keeps_number") << QList<int>{1, 2} << "type" << 1 << "Descending"
                                              << "1,2,U,U"
                                              << "DAUU";
    QTest::newRow("same_order_again_changes_nothing") << QList<int>{1, 2} << "order" << 2 << "2"
                                                      << "1,2,U,U"
                                                      << "AAUU";
    // With one row sorted, row 2's pick list is "2", "1", "Unsorted", so "5" is refused and
    // nothing changes.
    QTest::newRow("order_beyond_pick_list_ignored") << QList<int>{1} << "order" << 2 << "5"
                                                    << "1,U,U,U"
                                                    << "AUUU";
    QTest::newRow("unknown_sort_type_ignored") << QList<int>{1} << "type" << 2 << "Sideways"
                                               << "1,U,U,U"
                                               << "AUUU";
}

void tst_GSCQBGrid::sortRules() {
    QFETCH(QList<int>, sorted);
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, expectedOrders);
    QFETCH(QString, expectedTypes);
    // All four fields are present, so every case starts from four data rows.
    auto grid = sortedGrid(sorted);
    if (action == "order")
        grid->SetSortOrder(row, value);
    else if (action == "type")
        grid->SetSortType(row, value);
    else
        grid->RemoveRow(kFields[row - 1], "Orders");
    QCOMPARE(orders(*grid), expectedOrders);
    QCOMPARE(types(*grid), expectedTypes);
    // Each sorted row shows one digit in the expected orders, so counting digits gives the
    // expected CountSorted.
    QCOMPARE(grid->CountSorted(), int(expectedOrders.count(QRegularExpression("\\d"))));
}

void tst_GSCQBGrid::pickLists_data() {
    QTest::addColumn<QList<int>>("sorted");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("pickList");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("showEditor");

    // Row 5 is "*".
    QTest::newRow("sort_order_fresh_row_two_of_four_sorted")
        << QList<int>{1, 2} << int(G::ColSortOrder) << 3 << QStringList{"3", "2", "1", "Unsorted"} << true
        << true;
    // A row that is already sorted only picks among existing numbers: with two sorted, "2", "1",
    // "Unsorted" and no "3".
    QTest::newRow("sort_order_sorted_row")
        << QList<int>{1, 2} << int(G::ColSortOrder) << 2 << QStringList{"2", "1", "Unsorted"} << true << true;
    QTest::newRow("sort_order_nothing_sorted")
        << QList<int>{} << int(G::ColSortOrder) << 1 << QStringList{"1", "Unsorted"} << true << true;
    // "*" cannot be sorted, so its only choice is "Unsorted", even while another row is sorted.
    QTest::newRow("sort_order_star") << QList<int>{1} << int(G::ColSortOrder) << 5 << QStringList{"Unsorted"}
                                     << true << true;
    QTest::newRow("sort_type") << QList<int>{} << int(G::ColSortType) << 1
                               << QStringList{"Ascending", "Descending", "Unsorted"} << true << true;
    QTest::newRow("sort_type_star") << QList<int>{} << int(G::ColSortType) << 5 << QStringList{"Unsorted"}
                                    << true << true;
    QTest::newRow("group_by") << QList<int>{} << int(G::ColGroupBy) << 1
                              << QStringList{"Group By", "Count", "Sum", "Avg", "Min", "Max"} << false
                              << true;
    // With grouping the "*" row can only be counted.
    QTest::newRow("group_by_star") << QList<int>{} << int(G::ColGroupBy) << 5 << QStringList{"Count"} << false
                                   << true;
    // Table has no pick list and is read only, yet an editor still shows.
    QTest::newRow("table_read_only") << QList<int>{} << int(G::ColTable) << 1 << QStringList{} << true
                                     << true;
    QTest::newRow("alias_free_text") << QList<int>{} << int(G::ColAlias) << 1 << QStringList{} << false
                                     << true;
    // Output is read only and shows no editor; it is flipped with ToggleOutput.
    QTest::newRow("output_no_editor")
        << QList<int>{} << int(G::ColOutput) << 1 << QStringList{} << true << false;
    QTest::newRow("criteria_free_text")
        << QList<int>{} << int(G::ColCriteria) << 1 << QStringList{} << false << true;
    // Without grouping the "*" row has no criterion to edit, so its criteria cell shows no editor.
    QTest::newRow("criteria_star_without_grouping")
        << QList<int>{} << int(G::ColCriteria) << 5 << QStringList{} << true << false;
}

void tst_GSCQBGrid::pickLists() {
    QFETCH(QList<int>, sorted);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QStringList, pickList);
    QFETCH(bool, readOnly);
    QFETCH(bool, showEditor);
    auto grid = sortedGrid(sorted);
    // Added after the four fields of sortedGrid, "*" becomes row 5.
    grid->AddRow("*", "Orders");
    const TGSCQBEditorInfo info = grid->EditorInfo(col, row);
    QCOMPARE(info.PickList, pickList);
    QCOMPARE(info.ReadOnly, readOnly);
    QCOMPARE(info.ShowEditor, showEditor);
}

void tst_GSCQBGrid::useGroupBy() {
    // Rows 1 and 2 hold OrderID and CustomerID, and the "*" added next is row 3.
    auto grid = sortedGrid({}, 2);
    grid->AddRow("*", "Orders");
    grid->SetEditText(G::ColAlias, 3, "All");
    grid->SetEditText(G::ColAlias, 1, "Id");
    int changes = 0;
    // OnChange is hooked after setup, so the counts below cover only what follows.
    grid->OnChange = [&changes](G*) { ++changes; };

    // Grouping is still off, so this is ignored and does not fire OnChange.
    grid->SetGroupBy(1, "Sum"); // only while grouping is on
    QCOMPARE(grid->Cells(G::ColGroupBy, 1), QString());

    grid->SetUseGroupBy(true);
    // Switching grouping on fires OnChange once, however many rows it fills.
    QCOMPARE(changes, 1);
    QCOMPARE(grid->Cells(G::ColGroupBy, 1), QStringLiteral("Group By"));
    QCOMPARE(grid->Cells(G::ColGroupBy, 3), QStringLiteral("Count"));
    // Only the "*" row loses its alias; the alias of row 1 stays.
    QCOMPARE(grid->Cells(G::ColAlias, 3), QString()); // the "*" row loses its alias
    QCOMPARE(grid->Cells(G::ColAlias, 1), QStringLiteral("Id"));
    grid->SetEditText(G::ColGroupBy, 2, "Stdev"); // typed text is accepted
    QCOMPARE(grid->Cells(G::ColGroupBy, 2), QStringLiteral("Stdev"));

    grid->SetUseGroupBy(false);
    for (int r = 1; r < grid->RowCount(); ++r)
        QCOMPARE(grid->Cells(G::ColGroupBy, r), QString());
    // Three changes: grouping on, the typed "Stdev" and grouping off.
    QCOMPARE(changes, 3);
}

void tst_GSCQBGrid::useGroupByReachesViewsOfAnEmptyGrid() {
    // The Group By column shows and hides with the check box even before any row exists.
    G grid;
    // The signal carries the new state as its first argument.
    QSignalSpy spy(&grid, &G::useGroupByChanged);
    // Width 0 hides the Group By column; 80 shows it.
    QCOMPARE(grid.GroupByColumnWidth(), 0);
    grid.SetUseGroupBy(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);
    QCOMPARE(grid.GroupByColumnWidth(), 80);
    // Setting the same state again emits nothing.
    grid.SetUseGroupBy(true); // unchanged: nothing to tell
    QCOMPARE(spy.count(), 1);
    grid.SetUseGroupBy(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QCOMPARE(grid.GroupByColumnWidth(), 0);
}

void tst_GSCQBGrid::starRowsRefuseWhatIsNoSql() {
    // "*" stands for all columns: it cannot be compared with a value or grouped, only counted.
    auto grid = sortedGrid({}, 1);
    // The tester watches the model's signals and data while the rows and flags below change, and
    // reports any inconsistency as a test failure.
    QAbstractItemModelTester tester(grid.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid->AddRow("*", "Orders"); // row 2
    // Model rows skip the heading row, so model row 1 is grid row 2, the "*" row.
    const QModelIndex criteria = grid->index(1, G::ColCriteria);
    QVERIFY(!(grid->flags(criteria) & Qt::ItemIsEditable));
    // setData returns false and leaves the cell empty.
    QVERIFY(!grid->setData(criteria, "IS NOT NULL"));
    QCOMPARE(grid->Cells(G::ColCriteria, 2), QString());

    grid->SetUseGroupBy(true);
    QVERIFY(grid->flags(criteria) & Qt::ItemIsEditable); // counted: a criterion tests the count
    QVERIFY(grid->setData(criteria, "> 5"));
    const QModelIndex groupBy = grid->index(1, G::ColGroupBy);
    // Each refused value must leave the "*" row at "Count"; only the count is valid for it.
    for (const char* refused : {"Group By", "", "Sum", "Max"}) {
        QVERIFY2(!grid->setData(groupBy, QString::fromLatin1(refused)), refused);
        QCOMPARE(grid->Cells(G::ColGroupBy, 2), QStringLiteral("Count"));
    }
    // The comparison is not case sensitive, as lower-case "count" is accepted.
    QVERIFY(grid->setData(groupBy, "count"));
    grid->SetEditText(G::ColGroupBy, 1, "Group By"); // any other column may be grouped
    QCOMPARE(grid->Cells(G::ColGroupBy, 1), QStringLiteral("Group By"));

    // Without grouping the count is gone, and so is its criterion.
    grid->SetUseGroupBy(false);
    // Clearing grouping also clears the criterion that tested the count.
    QCOMPARE(grid->Cells(G::ColCriteria, 2), QString());
}

void tst_GSCQBGrid::outputToggleAndCellSetters() {
    auto grid = sortedGrid({}, 1);
    int changes = 0;
    grid->OnChange = [&changes](G*) { ++changes; };
    // ToggleOutput flips Output between "Show" and empty, and each flip fires OnChange.
    grid->ToggleOutput(1);
    QCOMPARE(grid->Cells(G::ColOutput, 1), QString());
    grid->ToggleOutput(1);
    QCOMPARE(grid->Cells(G::ColOutput, 1), QStringLiteral("Show"));
    grid->SetEditText(G::ColCriteria, 1, "BETWEEN 1 AND 2");
    grid->SetEditText(G::ColAlias, 1, "Id");
    // Four changes: two toggles and two edits.
    QCOMPARE(changes, 4);
    // The field a row stands for cannot be edited away from its check mark.
    grid->SetEditText(G::ColColumn, 1, "Other");
    grid->SetEditText(G::ColTable, 1, "Other");
    // Both edits were ignored: the row still holds OrderID of Orders, and OnChange did not fire.
    QCOMPARE(grid->FindRow("OrderID", "Orders"), 1);
    QCOMPARE(changes, 4);
}

void tst_GSCQBGrid::itemModelFace() {
    auto grid = sortedGrid({}, 2);
    QAbstractItemModelTester tester(grid.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(grid.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid.get(), &QAbstractItemModel::rowsRemoved);
    // The model hides the heading row, so two data rows give rowCount 2.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 9);
    QCOMPARE(grid->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Caption/Alias"));
    QCOMPARE(grid->data(grid->index(1, G::ColColumn)).toString(), QStringLiteral("CustomerID"));

    // Model row 1 is grid row 2, and as the first sorted row it gets number 1.
    QVERIFY(grid->setData(grid->index(1, G::ColSortType), "Descending"));
    QCOMPARE(grid->Cells(G::ColSortOrder, 2), QStringLiteral("1"));
    // With one row sorted, grid row 1 can pick only "2", "1" or "Unsorted", so "7" is refused.
    QVERIFY(!grid->setData(grid->index(0, G::ColSortOrder), "7")); // refused by the pick list
    QVERIFY(!(grid->flags(grid->index(0, G::ColColumn)) & Qt::ItemIsEditable));
    // Group By is only editable while grouping is on.
    QVERIFY(!(grid->flags(grid->index(0, G::ColGroupBy)) & Qt::ItemIsEditable));
    grid->SetUseGroupBy(true);
    QVERIFY(grid->flags(grid->index(0, G::ColGroupBy)) & Qt::ItemIsEditable);

    // Adding one row and removing another must each emit one model signal, leaving two rows.
    grid->AddRow("Freight", "Orders");
    grid->RemoveRow("OrderID", "Orders");
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(grid->rowCount(), 2);
}

QTEST_GUILESS_MAIN(tst_GSCQBGrid)
#include "tst_GSCQBGrid.moc"
