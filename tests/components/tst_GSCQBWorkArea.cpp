// The query builder's work area model: adding and closing table boxes, aliases, check marks, links and their
// menu, join properties, change notifications and the checks before a query is applied.
#include "EGSCQBException.h"
#include "GSCQBLinkProp.h"
#include "QBFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
//! Runs `action` and returns the EGSCQBException text it raised, or "(none)".
template <typename F> QString errorOf(F action) {
    // Only EGSCQBException is caught, so any other exception leaves errorOf and fails the test. A
    // normal return yields the "(none)" marker, which the tests compare against like any message.
    try {
        action();
    } catch (const EGSCQBException& e) {
        return e.message();
    }
    return QStringLiteral("(none)");
}
} // namespace

// QTest runs each private slot as a test case. Each _data slot supplies rows to the slot of the
// same name without the suffix, and that slot reads them with QFETCH. Every case builds its own
// QBFixture, so no state carries over between cases.
class tst_GSCQBWorkArea : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addTablesPlacesSelectionDiagonally();
    void addTablesWithoutNameNeedsTableList();
    void newBoxFieldListAndSize();
    void aliases_data();
    void aliases();
    void aliasesNeverRunOut();
    void tableWithoutFieldsRefused_data();
    void tableWithoutFieldsRefused();
    void changeAlias();
    void selectAllAndNone();
    void closingBoxRemovesLinksAndRows();
    void duplicateLinkRefused_data();
    void duplicateLinkRefused();
    void dropFieldOnField_data();
    void dropFieldOnField();
    void linkFieldsValidatedAndHint();
    void linkFieldsSetByPosition();
    void changeNotificationsRespectChangeLock();
    void joinKindToggles_data();
    void joinKindToggles();
    void joinProperties_data();
    void joinProperties();
    void linkFollowsMovedBox();
    void activeMarkIsExclusive();
    void dropOnGridAddsRow();
    void gridAndWorkAreaReferToEachOther();
    void checkApply_data();
    void checkApply();
};

// With an empty name, AddTables walks the names from TableList and places each at a 20 pixel
// diagonal step from the given point. The step counts a name that is already present, which is
// only activated. So Customers lands at (10,10), Orders holds the (30,30) slot, and Categories
// lands at 10 + 2*20 = (50,50). The last table handled is returned and left active.
void tst_GSCQBWorkArea::addTablesPlacesSelectionDiagonally() {
    QBFixture f;
    auto* orders = f.add("Orders", 300, 300);
    QStringList added;
    // OnAddTable fires only for boxes actually created, so the already-present Orders is expected
    // to be missing from the list.
    f.workArea->OnAddTable = [&added](TGSCQBWorkAreaModel*, const QString& name) { added << name; };
    f.workArea->TableList = [] { return QStringList{"Customers", "Orders", "Categories"}; };
    // The counter is cleared so that only the notifications caused by AddTables are counted. The
    // whole batch is expected to produce exactly one.
    f.changes = 0;

    TGSCQBTableModel* last = f.workArea->AddTables(10, 10, QString());

    QCOMPARE(f.workArea->TableCount(), 3);
    QCOMPARE(added, (QStringList{"Customers", "Categories"}));
    QCOMPARE(f.workArea->FindTable("Customers")->Bounds().topLeft(), QPoint(10, 10));
    QCOMPARE(orders->Bounds().topLeft(), QPoint(300, 300)); // only activated, but it counts for the offset
    QCOMPARE(f.workArea->FindTable("Categories")->Bounds().topLeft(), QPoint(50, 50));
    QCOMPARE(last, f.workArea->FindTable("Categories"));
    QVERIFY(last->Active());
    QCOMPARE(f.changes, 1);
    // Tables keep the order in which they were added.
    QCOMPARE(f.workArea->Table(0), orders);
    QCOMPARE(f.workArea->Table(1)->TableName(), QStringLiteral("Customers"));

    // A name already present activates its box and adds nothing.
    QCOMPARE(f.workArea->AddTables(0, 0, "Orders"), orders);
    QVERIFY(orders->Active());
    QVERIFY(!last->Active());
    QCOMPARE(f.workArea->TableCount(), 3);
}

// Without TableList, an empty name cannot be resolved to tables. AddTables raises instead of
// returning quietly, and the work area stays empty.
void tst_GSCQBWorkArea::addTablesWithoutNameNeedsTableList() {
    QBFixture f;
    QCOMPARE(errorOf([&] { f.workArea->AddTables(0, 0, QString()); }),
             QStringLiteral("Property TableList not assigned!"));
    QCOMPARE(f.workArea->TableCount(), 0);
}

void tst_GSCQBWorkArea::newBoxFieldListAndSize() {
    QBFixture f;
    // Empty field names are dropped, and a "*" entry is put in front at index 0. None of the
    // resulting entries starts checked.
    f.fields["Mixed"] = QStringList{"", "A", "", "B"};
    f.fields["A table with a rather long name"] = QStringList{"X"};
    f.fields["Wide"] = QStringList{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    // Text width is stubbed at 6 pixels per character, so the box widths below are exact numbers.
    f.workArea->TextWidth = [](const QString& text) { return int(text.size()) * 6; };

    auto* mixed = f.add("Mixed");
    QCOMPARE(mixed->Fields(), (QStringList{"*", "A", "B"}));
    QVERIFY(!mixed->Checked(0) && !mixed->Checked(1) && !mixed->Checked(2));
    // Each field row is 13 pixels high and the box adds 28 pixels. Three entries give 3*13 + 28 =
    // 67, below the designed height, and the width stays at the default of 127.
    QCOMPARE(mixed->Bounds().size(), QSize(127, 3 * 13 + 28)); // shrinks to its fields

    auto* wide = f.add("Wide");
    // Thirteen entries would need 13*13 + 28 = 197 pixels, but the height is capped at 163.
    QCOMPARE(wide->Bounds().height(), 163); // never grows beyond the designed height
    auto* longName = f.add("A table with a rather long name");
    // The name has 31 characters, so 31*6 = 186 pixels of text plus 34 gives 220, which is wider
    // than the default of 127.
    QCOMPARE(longName->Bounds().width(), 31 * 6 + 34); // widened to show the name
}

// An alias starts with the first letter of the name, keeping its case. Leading digits and symbols
// are skipped, except for an underscore, and a name with no letter falls back to "T". When that
// letter is taken, ignoring case, the smallest free number is appended: C, then C1, then C2.
void tst_GSCQBWorkArea::aliases_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("aliases");
    QTest::newRow("first_letter") << QStringList{"Orders"} << QStringList{"O"};
    QTest::newRow("same_letter_gets_number")
        << QStringList{"Customers", "Categories"} << QStringList{"C", "C1"};
    QTest::newRow("smallest_free_number")
        << QStringList{"Customers", "Categories", "Cities"} << QStringList{"C", "C1", "C2"};
    QTest::newRow("letter_case_ignored") << QStringList{"customers", "Categories"} << QStringList{"c", "C1"};
    QTest::newRow("digit_first_takes_first_letter")
        << QStringList{"2019 Sales", "Sales"} << QStringList{"S", "S1"};
    QTest::newRow("symbol_first_takes_first_letter") << QStringList{"#temp"} << QStringList{"t"};
    QTest::newRow("underscore_first_kept") << QStringList{"_log"} << QStringList{"_"};
    QTest::newRow("no_letter_at_all") << QStringList{"2019", "2020"} << QStringList{"T", "T1"};
}

void tst_GSCQBWorkArea::aliases() {
    QFETCH(QStringList, tables);
    QFETCH(QStringList, aliases);
    QBFixture f;
    QStringList got;
    for (const QString& t : tables) {
        // Each table gets one field, because a table with no fields is refused and would never
        // receive an alias.
        f.fields[t] = QStringList{"ID"};
        got << f.add(t)->TableAlias();
    }
    QCOMPARE(got, aliases);
}

// The loop adds 257 tables, T0 to T256, which all share the letter T. The first gets the bare "T",
// and the numbered aliases keep counting past 255 without wrapping or stopping.
void tst_GSCQBWorkArea::aliasesNeverRunOut() {
    QBFixture f;
    for (int n = 0; n <= 256; ++n) {
        const QString name = QStringLiteral("T%1").arg(n);
        f.fields[name] = QStringList{"ID"};
        f.add(name);
    }
    QCOMPARE(f.workArea->Table(0)->TableAlias(), QStringLiteral("T"));
    QCOMPARE(f.workArea->Table(255)->TableAlias(), QStringLiteral("T255"));
    QCOMPARE(f.workArea->Table(256)->TableAlias(), QStringLiteral("T256"));
}

void tst_GSCQBWorkArea::tableWithoutFieldsRefused_data() {
    QTest::addColumn<QStringList>("provided");
    QTest::addColumn<bool>("withErrorHandler");
    QTest::newRow("no_fields_shown") << QStringList{} << true;
    // Names that are all empty count as no fields, because empty names are dropped before the
    // check.
    QTest::newRow("only_empty_names_shown") << QStringList{"", ""} << true;
    QTest::newRow("no_fields_raised_without_handler") << QStringList{} << false;
}

// With OnShowError assigned, the refusal is only shown. Without it, the refusal is raised as
// EGSCQBException.
void tst_GSCQBWorkArea::tableWithoutFieldsRefused() {
    QFETCH(QStringList, provided);
    QFETCH(bool, withErrorHandler);
    QBFixture f;
    f.fields["Empty"] = provided;
    QStringList shown;
    int added = 0;
    int removed = 0;
    f.workArea->OnAddTable = [&added](TGSCQBWorkAreaModel*, const QString&) { ++added; };
    f.workArea->OnRemoveTable = [&removed](TGSCQBWorkAreaModel*, const QString&) { ++removed; };
    if (withErrorHandler)
        f.workArea->OnShowError = [&shown](TGSCQBWorkAreaModel*, const QString& m) { shown << m; };
    f.workArea->TableList = [] { return QStringList{"Empty", "Orders"}; };

    const QString expected = QStringLiteral("Table \"Empty\" doesn't have any fields!");
    // The test expects Orders to be present in both branches. So the rest of TableList is
    // processed before the error leaves AddTables.
    const QString raised = errorOf([&] { f.workArea->AddTables(0, 0, QString()); });
    QCOMPARE(raised, withErrorHandler ? QStringLiteral("(none)") : expected);
    QCOMPARE(shown, withErrorHandler ? QStringList{expected} : QStringList{});
    // The refused box is gone, the following table still came in, and the listeners stay balanced.
    QCOMPARE(f.workArea->TableCount(), 1);
    QCOMPARE(f.workArea->Table(0)->TableName(), QStringLiteral("Orders"));
    // Orders is second in TableList. Starting from (0,0), it sits one 20 pixel step along the
    // diagonal, even though the first box was refused.
    QCOMPARE(f.workArea->Table(0)->Bounds().topLeft(), QPoint(20, 20));
    // OnAddTable fired for Empty before it was refused, and then OnRemoveTable fired for it. That
    // gives two adds and one remove.
    QCOMPARE(added, 2);
    QCOMPARE(removed, 1);
}

void tst_GSCQBWorkArea::changeAlias() {
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    f.changes = 0;

    // Customers already holds "C", so the rename fails. Both refusals below leave the alias at "O"
    // and send no change notification.
    QCOMPARE(errorOf([&] { o->SetTableAlias("C"); }),
             QStringLiteral("The alias you entered already exists!"));
    QCOMPARE(errorOf([&] { o->SetTableAlias(""); }), QStringLiteral("The alias can't be empty!"));
    QCOMPARE(o->TableAlias(), QStringLiteral("O"));
    o->SetTableAlias("O"); // unchanged: nothing happens
    QCOMPARE(f.changes, 0);

    // Aliases compare ignoring letter case: no engine tells "c" from "C".
    QCOMPARE(errorOf([&] { o->SetTableAlias("c"); }),
             QStringLiteral("The alias you entered already exists!"));
    QCOMPARE(f.changes, 0);
    o->SetTableAlias("o"); // its own alias in another case is no clash
    QCOMPARE(o->TableAlias(), QStringLiteral("o"));
    QCOMPARE(f.changes, 1);
    // An alias may contain a space. The caption shows the table name and the alias separated by "
    // : ".
    c->SetTableAlias("Cust omer");
    QCOMPARE(c->CaptionText(), QStringLiteral("Customers : Cust omer"));
    QCOMPARE(f.changes, 2);
}

void tst_GSCQBWorkArea::selectAllAndNone() {
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    f.check(o, "Freight");
    int gridChanges = 0;
    f.grid->OnChange = [&gridChanges](TGSCQBGridModel*) { ++gridChanges; };

    // Select all checks every entry, including "*", and gives each one its own grid row. Row 0 is
    // not a field row, so f.row returning more than 0 means the field has a row.
    c->SelectAllClick();
    for (int i = 0; i < c->FieldCount(); ++i)
        QVERIFY(c->Checked(i) && f.row(c, c->Field(i)) > 0);
    // RowCount counts one row beyond the field rows, hence the minus one. Freight from Orders plus
    // the four Customers entries makes 5, and only four rows are new.
    QCOMPARE(f.grid->RowCount() - 1, 5);
    QCOMPARE(gridChanges, 4); // one per new row

    // Unselect all removes only this box's rows. The Freight row checked in Orders stays.
    c->UnSelectAllClick();
    for (int i = 0; i < c->FieldCount(); ++i)
        QVERIFY(!c->Checked(i));
    QCOMPARE(f.grid->RowCount() - 1, 1);
    QVERIFY(f.row(o, "Freight") > 0);
}

void tst_GSCQBWorkArea::closingBoxRemovesLinksAndRows() {
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    auto* d = f.add("Order Details");
    f.link(c, "CustomerID", o, "CustomerID");
    f.link(o, "OrderID", d, "OrderID");
    // Customers and Order Details are linked directly, so that this link survives closing Orders.
    f.link(c, "City", d, "OrderID");
    f.check(c, "City");
    f.check(o, "OrderID");
    f.check(o, "Freight");
    QStringList events;
    f.workArea->OnRemoveLink = [&events](TGSCQBWorkAreaModel*, const QString& t1, const QString& t2,
                                         const QString& f1, const QString& f2) {
        events << QStringLiteral("link %1.%2-%3.%4").arg(t1, f1, t2, f2);
    };
    f.workArea->OnRemoveTable = [&events](TGSCQBWorkAreaModel*, const QString& t) { events << "table " + t; };
    QList<TGSCQBTableModel*> removedBoxes;
    connect(f.workArea.get(), &TGSCQBWorkAreaModel::tableRemoved, this,
            [&removedBoxes](TGSCQBTableModel* box) { removedBoxes << box; });

    // Closing Orders first reports the table, then removes every link that touches it, newest
    // first. It also drops the grid rows of Orders and emits tableRemoved once with the box.
    o->CloseBtnClick();

    QCOMPARE(events, (QStringList{"table Orders", "link Orders.OrderID-Order Details.OrderID",
                                  "link Customers.CustomerID-Orders.CustomerID"}));
    QCOMPARE(removedBoxes, QList<TGSCQBTableModel*>{o});
    QCOMPARE(f.workArea->TableCount(), 2);
    QCOMPARE(f.workArea->LinkCount(), 1);
    QCOMPARE(f.workArea->Link(0)->Table1(), c);
    QCOMPARE(f.grid->FindRow("OrderID", "Orders"), -1);
    QCOMPARE(f.grid->FindRow("Freight", "Orders"), -1);
    QVERIFY(f.row(c, "City") > 0);

    // "Remove links" keeps the box and its rows.
    events.clear();
    // This removes every link of the box but keeps the box, its checks and its active mark.
    d->UnLinkBtnClick();
    QCOMPARE(events, QStringList{"link Customers.City-Order Details.OrderID"});
    QVERIFY(d->Active());
    QCOMPARE(f.workArea->LinkCount(), 0);
    QCOMPARE(f.workArea->TableCount(), 2);
}

void tst_GSCQBWorkArea::duplicateLinkRefused_data() {
    QTest::addColumn<bool>("reversed");
    QTest::newRow("same_direction") << false;
    QTest::newRow("other_direction") << true;
}

// A link that joins the same two fields is refused in either direction. Nothing is announced
// through OnAddLink and no change is sent.
void tst_GSCQBWorkArea::duplicateLinkRefused() {
    QFETCH(bool, reversed);
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    f.link(c, "CustomerID", o, "CustomerID");
    int announced = 0;
    f.workArea->OnAddLink = [&announced](TGSCQBWorkAreaModel*, const QString&, const QString&, const QString&,
                                         const QString&) { ++announced; };
    f.changes = 0;

    const QString error = errorOf([&] {
        reversed ? f.link(o, "CustomerID", c, "CustomerID") : f.link(c, "CustomerID", o, "CustomerID");
    });
    QCOMPARE(error, QStringLiteral("These tables are already linked!"));
    QCOMPARE(f.workArea->LinkCount(), 1);
    QCOMPARE(announced, 0);
    QCOMPARE(f.changes, 0);

    // Another pair of fields of the same two tables may be linked.
    QVERIFY(f.link(c, "City", o, "CustomerID"));
    QCOMPARE(announced, 1);
}

// The target row is the list's top index plus dropY / 13. For example, y = 30 with top index 0
// gives row 2, which is CustomerID. With top index 2, y = 14 gives 2 + 1 = row 3, which is
// OrderDate. A row past the end, such as 520 / 13 = 40, is clamped to the last row, Freight.
void tst_GSCQBWorkArea::dropFieldOnField_data() {
    QTest::addColumn<QString>("sourceTable");
    QTest::addColumn<int>("sourceItem");
    QTest::addColumn<int>("targetTopIndex");
    QTest::addColumn<int>("dropY");
    QTest::addColumn<QString>("expected"); // "T1.F1-T2.F2" or empty for no link

    // Orders: 0 *, 1 OrderID, 2 CustomerID, 3 OrderDate, 4 Freight. Rows are 13 pixels high.
    QTest::newRow("field_onto_field")
        << "Customers" << 1 << 0 << 2 * 13 + 4 << "Customers.CustomerID-Orders.CustomerID";
    // y = 5 is row 0, the "*" entry, which cannot be linked.
    QTest::newRow("onto_star_row") << "Customers" << 1 << 0 << 5 << "";
    // Source item 0 is the "*" entry, which is refused as the dragged field.
    QTest::newRow("star_row_dragged") << "Customers" << 0 << 0 << 2 * 13 << "";
    QTest::newRow("no_current_item") << "Customers" << -1 << 0 << 2 * 13 << "";
    QTest::newRow("below_last_row_clamped")
        << "Customers" << 1 << 0 << 40 * 13 << "Customers.CustomerID-Orders.Freight";
    QTest::newRow("scrolled_list_links_row_under_cursor")
        << "Customers" << 1 << 2 << 1 * 13 + 1 << "Customers.CustomerID-Orders.OrderDate";
    // Dropping a field onto itself yields no link. A different field in the same list does link
    // the table to itself.
    QTest::newRow("own_list_same_item") << "Orders" << 2 << 0 << 2 * 13 + 4 << "";
    QTest::newRow("own_list_other_item")
        << "Orders" << 1 << 0 << 2 * 13 + 4 << "Orders.OrderID-Orders.CustomerID";
}

void tst_GSCQBWorkArea::dropFieldOnField() {
    QFETCH(QString, sourceTable);
    QFETCH(int, sourceItem);
    QFETCH(int, targetTopIndex);
    QFETCH(int, dropY);
    QFETCH(QString, expected);
    QBFixture f;
    f.add("Customers");
    auto* o = f.add("Orders");
    o->SetTopIndex(targetTopIndex);

    // DropField returns the new link, or null when the drop makes no link.
    TGSCQBLinkModel* link = f.workArea->DropField(f.workArea->FindTable(sourceTable), sourceItem, o, dropY);
    if (expected.isEmpty()) {
        QVERIFY(!link);
        QCOMPARE(f.workArea->LinkCount(), 0);
        return;
    }
    QVERIFY(link);
    QCOMPARE(
        QStringLiteral("%1.%2-%3.%4")
            .arg(link->Table1()->TableName(), link->Field1(), link->Table2()->TableName(), link->Field2()),
        expected);
}

// The hint quotes table and field names in single quotes and doubles any quote inside them. So
// "Bob's" becomes 'Bob''s'. Join operator 0 shows as "=".
void tst_GSCQBWorkArea::linkFieldsValidatedAndHint() {
    QBFixture f;
    f.fields["Bob's"] = QStringList{"it's", "Name"};
    auto* b = f.add("Bob's");
    auto* c = f.add("Customers");
    auto* link = f.link(b, "it's", c, "CustomerID");
    QCOMPARE(link->Hint(), QStringLiteral("'Bob''s'.'it''s' = 'Customers'.'CustomerID'"));
    QCOMPARE(link->Field2Index(), 1);

    // "*" is not accepted as a link field. Each failed set leaves the previous field in place.
    QCOMPARE(errorOf([&] { link->SetField2("*"); }),
             QStringLiteral("The field \"*\" doesn't exists in table \"Customers\"!"));
    QCOMPARE(errorOf([&] { link->SetField1("Nope"); }),
             QStringLiteral("The field \"Nope\" doesn't exists in table \"Bob's\"!"));
    QCOMPARE(link->Field1(), QStringLiteral("it's"));

    f.changes = 0;
    link->SetField2("city"); // looked up without letter case
    QCOMPARE(link->Field2(), QStringLiteral("City"));
    QCOMPARE(link->Field2Index(), 3);
    QCOMPARE(f.changes, 1);
    // Operator 4 shows as ">=". The join property test below also uses operators up to 5.
    link->SetJoinOp(4);
    QCOMPARE(link->Hint(), QStringLiteral("'Bob''s'.'it''s' >= 'Customers'.'City'"));
    link->SetJoinOp(6); // outside the operator table: ignored
    QCOMPARE(link->JoinOp(), 4);
}

void tst_GSCQBWorkArea::linkFieldsSetByPosition() {
    // Field names that differ only in letter case: a drag names a position, and that field is linked.
    QBFixture f;
    f.fields["Mixed"] = QStringList{"ID", "id", "Name"};
    auto* m = f.add("Mixed");
    auto* c = f.add("Customers");
    // Source item 2 is "id", since "*" takes index 0. A drop at y = 15 hits row 1 of Customers,
    // which is CustomerID.
    TGSCQBLinkModel* link = f.workArea->DropField(m, 2, c, 1 * 13 + 2);
    QVERIFY(link);
    QCOMPARE(link->Field1(), QStringLiteral("id"));
    QCOMPARE(link->Field1Index(), 2);
    QCOMPARE(link->Hint(), QStringLiteral("'Mixed'.'id' = 'Customers'.'CustomerID'"));
    // The same drag again is the same pair of fields.
    QCOMPARE(errorOf([&] { f.workArea->DropField(m, 2, c, 1 * 13 + 2); }),
             QStringLiteral("These tables are already linked!"));
    // The other spelling is another field.
    TGSCQBLinkModel* other = f.workArea->DropField(m, 1, c, 1 * 13 + 2);
    QVERIFY(other);
    QCOMPARE(other->Field1(), QStringLiteral("ID"));

    // By name, the exact spelling wins; a name in another case finds the first such field.
    link->SetField1("Name");
    // "id" matches its exact spelling at index 2 rather than "ID" at index 1.
    link->SetField1("id");
    QCOMPARE(link->Field1Index(), 2);
    // "NAME" has no exact match, so the first field equal to it ignoring case, "Name" at index 3,
    // is used.
    link->SetField1("NAME");
    QCOMPARE(link->Field1Index(), 3);
    // "Id" finds "ID": the pair the other link joins, so it is refused and the link keeps its field.
    QCOMPARE(errorOf([&] { link->SetField1("Id"); }), QStringLiteral("These tables are already linked!"));
    QCOMPARE(link->Field1(), QStringLiteral("Name"));
    QCOMPARE(f.workArea->LinkCount(), 2);
}

void tst_GSCQBWorkArea::changeNotificationsRespectChangeLock() {
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    QList<int> linkCountsSeen;
    // The hook records the link count at every notification. It also asserts that no link is ever
    // seen with a field still missing.
    f.workArea->OnChange = [&](TGSCQBWorkAreaModel* sender) {
        QCOMPARE(sender, f.workArea.get());
        linkCountsSeen << sender->LinkCount();
        // Every notified state generates: no notification shows a half-made link.
        for (const TGSCQBLinkModel* l : sender->Links())
            QVERIFY(!l->Field1().isEmpty() && !l->Field2().isEmpty());
    };

    auto* link = f.link(c, "CustomerID", o, "CustomerID");
    QCOMPARE(linkCountsSeen, QList<int>{1}); // one notification for the new link
    QVERIFY(!f.workArea->ChangeLock());

    // While ChangeLock is set, none of the four edits below notifies. Clearing the lock does not
    // send a catch-up notification either.
    f.workArea->SetChangeLock(true);
    link->SetJoinKind(1);
    f.workArea->SetOptionsClause("DISTINCT ");
    f.check(c, "City");
    o->SetTableAlias("Ord");
    QCOMPARE(linkCountsSeen.size(), 1);
    f.workArea->SetChangeLock(false);

    f.workArea->SetClosingClause("LIMIT 1");
    link->AllFromTable2Click();
    link->RemoveLink();
    // The four entries are: the earlier link, the closing clause, the join toggle, and the
    // removal, which leaves zero links.
    QCOMPARE(linkCountsSeen, (QList<int>{1, 1, 1, 0}));
}

// A join kind acts as two flags. Value 1 means all rows from table 1 and value 2 means all rows
// from table 2, so 0 is inner and 3 is full. Each menu item flips its own flag; for example, kind
// 2 with item 1 gives 2 + 1 = 3.
void tst_GSCQBWorkArea::joinKindToggles_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("menuItem");
    QTest::addColumn<int>("expected");
    QTest::newRow("inner_all_from_1") << 0 << 1 << 1;
    QTest::newRow("left_all_from_1_off") << 1 << 1 << 0;
    QTest::newRow("right_all_from_1_makes_full") << 2 << 1 << 3;
    QTest::newRow("full_all_from_1_off_leaves_right") << 3 << 1 << 2;
    QTest::newRow("inner_all_from_2") << 0 << 2 << 2;
    QTest::newRow("left_all_from_2_makes_full") << 1 << 2 << 3;
    QTest::newRow("right_all_from_2_off") << 2 << 2 << 0;
    QTest::newRow("full_all_from_2_off_leaves_left") << 3 << 2 << 1;
}

void tst_GSCQBWorkArea::joinKindToggles() {
    QFETCH(int, kind);
    QFETCH(int, menuItem);
    QFETCH(int, expected);
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    auto* link = f.link(c, "CustomerID", o, "CustomerID");
    link->SetJoinKind(kind);
    QCOMPARE(link->AllFromTable1(), kind == 1 || kind == 3);
    QCOMPARE(link->AllFromTable2(), kind == 2 || kind == 3);
    QCOMPARE(link->LinkNameCaption(), QStringLiteral("Customers :: Orders"));
    QCOMPARE(link->AllFromTable1Caption(), QStringLiteral("All rows from Customers"));
    QCOMPARE(link->AllFromTable2Caption(), QStringLiteral("All rows from Orders"));
    f.changes = 0;

    menuItem == 1 ? link->AllFromTable1Click() : link->AllFromTable2Click();
    QCOMPARE(link->JoinKind(), expected);
    QCOMPARE(f.changes, 1);
}

// After applying the properties, the kind is AllFrom1 + 2 * AllFrom2. For example, true and false
// give 1.
void tst_GSCQBWorkArea::joinProperties_data() {
    QTest::addColumn<bool>("allFrom1");
    QTest::addColumn<bool>("allFrom2");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("kind");
    QTest::newRow("none_checked_inner") << false << false << 0 << 0;
    QTest::newRow("first_checked_left") << true << false << 1 << 1;
    QTest::newRow("second_checked_right") << false << true << 5 << 2;
    QTest::newRow("both_checked_full") << true << true << 3 << 3;
    QTest::newRow("nothing_changed_still_refreshes") << true << true << 2 << 3;
}

void tst_GSCQBWorkArea::joinProperties() {
    QFETCH(bool, allFrom1);
    QFETCH(bool, allFrom2);
    QFETCH(int, op);
    QFETCH(int, kind);
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    auto* link = f.link(c, "CustomerID", o, "CustomerID");
    // SetJoin sets operator 2 and kind 3, so both "all rows" flags start out set.
    link->SetJoin(2, 3);

    TGSCQBLinkProps props = LinkPropsFromLink(*link);
    QCOMPARE(props.Table1, QStringLiteral("Customers"));
    QCOMPARE(props.Field1, QStringLiteral("CustomerID"));
    QCOMPARE(props.Table2, QStringLiteral("Orders"));
    QCOMPARE(props.JoinOp, 2);
    QVERIFY(props.AllFrom1 && props.AllFrom2);
    QCOMPARE(props.AllFrom2Caption, QStringLiteral("All rows from Orders"));

    props.AllFrom1 = allFrom1;
    props.AllFrom2 = allFrom2;
    props.JoinOp = op;
    f.changes = 0;
    QSignalSpy linkChanged(link, &TGSCQBLinkModel::changed);
    ApplyLinkProps(link, props);
    QCOMPARE(link->JoinKind(), kind);
    QCOMPARE(link->JoinOp(), op);
    // The hint shows the new operator text with a space on each side.
    QVERIFY(link->Hint().contains(QLatin1Char(' ') + link->JoinOpText() + QLatin1Char(' ')));
    // OK always refreshes the views, once, whether or not anything changed.
    QCOMPARE(linkChanged.count(), 1);
    QCOMPARE(f.changes, 1);
}

// HorzSide 1 is expected while Orders lies to the right of Customers.
void tst_GSCQBWorkArea::linkFollowsMovedBox() {
    QBFixture f;
    auto* c = f.add("Customers", 0, 0);
    auto* o = f.add("Orders", 300, 0);
    auto* link = f.link(c, "CustomerID", o, "CustomerID");
    QCOMPARE(link->HorzSide(), 1);
    QCOMPARE(link->PictureName(), QStringLiteral("QBINNERJOIN"));
    link->SetJoinKind(1);
    QCOMPARE(link->PictureName(), QStringLiteral("QBLEFTOUTER"));

    // Once Orders lies to the left, the side becomes 4. The link starts at the right edge of
    // Orders, -300 + 127 = -173. The same left join is drawn with the right outer picture.
    o->MoveTo(QPoint(-300, 40));
    QCOMPARE(link->HorzSide(), 4);
    QCOMPARE(link->Bounds().left(), -300 + 127);
    QCOMPARE(link->PictureName(), QStringLiteral("QBRIGHTOUTER"));

    // 10 by 10 is below the minimum, so the size is held at 50 by 24. The link then starts at -300
    // + 50 = -250.
    o->SetBounds(QRect(-300, 40, 10, 10)); // held at the smallest size
    QCOMPARE(o->Bounds().size(), QSize(50, 24));
    QCOMPARE(link->Bounds().left(), -250);
}

// One active mark is shared by all boxes and links. A new link takes it, activating a box takes it
// back, and DeselectAll clears it.
void tst_GSCQBWorkArea::activeMarkIsExclusive() {
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    QVERIFY(o->Active() && !c->Active());
    auto* link = f.link(c, "CustomerID", o, "CustomerID");
    QVERIFY(link->Active() && !o->Active());
    c->SetActive(true);
    QVERIFY(c->Active() && !link->Active());
    f.workArea->DeselectAll();
    QVERIFY(!c->Active() && !o->Active() && !link->Active());
}

void tst_GSCQBWorkArea::dropOnGridAddsRow() {
    QBFixture f;
    auto* o = f.add("Orders");
    f.changes = 0;
    // Dropping item 4 of Orders, Freight, on the grid checks it in the box and adds field row 1,
    // with a single notification.
    QVERIFY(f.grid->DropField(o, 4));
    QVERIFY(o->Checked(4));
    QCOMPARE(f.row(o, "Freight"), 1);
    QCOMPARE(f.changes, 1);
    QVERIFY(f.grid->DropField(o, 4)); // already there: only made current
    QCOMPARE(f.grid->RowCount(), 2);

    QBFixture other;
    auto* foreign = other.add("Customers");
    // A box from another work area is refused without being checked, as is item 9, which is beyond
    // the fields of Orders.
    QVERIFY(!f.grid->DropField(foreign, 1));
    QVERIFY(!foreign->Checked(1));
    QVERIFY(!f.grid->DropField(o, 9));
}

// The grid and the work area point at each other. Setting the link from either side updates both
// ends and releases the old partner.
void tst_GSCQBWorkArea::gridAndWorkAreaReferToEachOther() {
    QBFixture f;
    QCOMPARE(f.grid->WorkArea(), f.workArea.get());
    TGSCQBWorkAreaModel second;
    // The field lookup is copied so that the second work area can build boxes with fields.
    second.OnGetTableFields = f.workArea->OnGetTableFields;
    f.grid->SetWorkArea(&second);
    QCOMPARE(second.FieldGrid(), f.grid.get());
    QCOMPARE(f.workArea->FieldGrid(), nullptr); // the old work area lets go

    auto grid = std::make_unique<TGSCQBGridModel>();
    second.SetFieldGrid(grid.get());
    QCOMPARE(grid->WorkArea(), &second);
    QCOMPARE(f.grid->WorkArea(), nullptr);

    // A destroyed grid is dropped: generation goes on without one.
    second.AddTables(0, 0, "Customers")->FieldListClickCheck(1, true);
    grid.reset();
    QCOMPARE(second.FieldGrid(), nullptr);
    // With no grid, BuildSQL still produces SQL, using the box's alias "C".
    QCOMPARE(second.BuildSQL().first(), QStringLiteral("SELECT C.CustomerID"));
}

void tst_GSCQBWorkArea::checkApply_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<bool>("linkFirstTwo");
    QTest::addColumn<bool>("checkField");
    QTest::addColumn<bool>("hideField");
    QTest::addColumn<QString>("message");
    // An empty message means the query may be applied. The unlinked table list ends each name with
    // a space.
    QTest::newRow("no_table") << QStringList{} << false << false << false
                              << "You need to select one or more tables";
    QTest::newRow("one_table_needs_no_link") << QStringList{"Customers"} << false << true << false << "";
    QTest::newRow("one_table_no_fields")
        << QStringList{"Customers"} << false << false << false << "You need to select some fields";
    QTest::newRow("two_unlinked_tables") << QStringList{"Customers", "Orders"} << false << true << false
                                         << "Unlinked tables Customers Orders ";
    QTest::newRow("third_table_unlinked") << QStringList{"Customers", "Orders", "Categories"} << true << true
                                          << false << "Unlinked tables Categories ";
    QTest::newRow("linked_and_fields") << QStringList{"Customers", "Orders"} << true << true << false << "";
    QTest::newRow("no_shown_field") << QStringList{"Customers", "Orders"} << true << true << true
                                    << "You need to show some fields";
}

void tst_GSCQBWorkArea::checkApply() {
    QFETCH(QStringList, tables);
    QFETCH(bool, linkFirstTwo);
    QFETCH(bool, checkField);
    QFETCH(bool, hideField);
    QFETCH(QString, message);
    QBFixture f;
    for (const QString& t : tables)
        f.add(t);
    if (linkFirstTwo)
        f.link(f.workArea->Table(0), "CustomerID", f.workArea->Table(1), "CustomerID");
    if (checkField)
        f.check(f.workArea->Table(0), "CustomerID");
    if (hideField)
        f.grid->ToggleOutput(f.row(f.workArea->Table(0), "CustomerID"));
    QCOMPARE(f.workArea->CheckApply(), message);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no widgets or display are needed.
QTEST_GUILESS_MAIN(tst_GSCQBWorkArea)
#include "tst_GSCQBWorkArea.moc"
