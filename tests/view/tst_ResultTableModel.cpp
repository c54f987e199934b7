// Tests of the grid adapter: rows by visible position without moving the cursor, display texts, alignment
// and row colours, the model signals for every table change (checked by QAbstractItemModelTester), and the
// view binding that keeps a QTableView's current row and the table's cursor in step.
#include "ResultTableModel.h"

#include "EngineFixtures.h"
#include "ModelTester.h"
#include "ResultTable.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

QStringList columnTexts(const QAbstractItemModel& model, int column) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, column).data().toString();
    return out;
}

// Three rows: a text key, a float with a display format, a boolean and an integer.
void fillSample(ResultTable& table) {
    fill(table,
         {fd("Name"), fd("Price", FieldKind::ftFloat), fd("Ok", FieldKind::ftBoolean),
          fd("Qty", FieldKind::ftInteger)},
         {{"pear", 2.5, true, 3}, {"apple", 10.125, false, QVariant()}, {"fig", QVariant(), true, 12}});
    table.setDisplayFormat(1, QStringLiteral("0.00"));
}

} // namespace

class tst_ResultTableModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsWithoutMovingCursor();
    void rowColourHook();
    void followsTableChanges_data();
    void followsTableChanges();
    void tableGoesAway();
    void viewAndCursorInStep();
};

void tst_ResultTableModel::readsWithoutMovingCursor() {
    ResultTable table;
    fillSample(table);
    ResultTableModel model(&table);
    auto tester = testsupport::attachModelTester(&model);
    table.setRecNo(2);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Price"));
    const QString sep = QLocale().decimalPoint();
    QCOMPARE(columnTexts(model, 1), (QStringList{"2" + sep + "50", "10" + sep + "13", ""}));
    QCOMPARE(columnTexts(model, 2), (QStringList{"True", "False", "True"}));
    QCOMPARE(columnTexts(model, 3), (QStringList{"3", "", "12"}));
    QCOMPARE(table.recNo(), 2); // painting every row left the cursor where it was

    auto alignment = [&](int column) {
        return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(0), Qt::AlignLeft);
    QCOMPARE(alignment(1), Qt::AlignRight);
    QCOMPARE(alignment(2), Qt::AlignLeft);
    QCOMPARE(alignment(3), Qt::AlignRight);

    // Rows are visible positions: sorted by name, row 0 is apple (storage row 1).
    table.setIndexFieldNames(QStringLiteral("Name"));
    QCOMPARE(columnTexts(model, 0), (QStringList{"apple", "fig", "pear"}));
    QCOMPARE(model.storageRowAt(0), 1);
    QCOMPARE(model.storageRowAt(3), -1);

    // Column widths follow the display width in characters.
    table.setDisplayWidth(0, 30);
    const QFontMetrics metrics(QFont{});
    QVERIFY(model.columnWidth(0, metrics) > model.columnWidth(3, metrics));
}

void tst_ResultTableModel::rowColourHook() {
    ResultTable table;
    fillSample(table);
    ResultTableModel model(&table);
    auto tester = testsupport::attachModelTester(&model);
    QList<int> asked;
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setRowColourHook([&asked](const ResultTable& t, int storageRow) {
        asked << storageRow;
        if (t.asString(storageRow, 0) == QLatin1String("apple"))
            return ResultTableModel::RowColours{Qt::blue, Qt::gray};
        return ResultTableModel::RowColours{Qt::darkGreen, QColor()};
    });
    QCOMPARE(changes.count(), 1); // every row repainted with the new colours

    for (int c = 0; c < model.columnCount(); ++c) {
        QCOMPARE(model.index(1, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        QCOMPARE(model.index(1, c).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::gray));
    }
    for (int c = 0; c < model.columnCount(); ++c) {
        QCOMPARE(model.index(0, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
        QVERIFY(!model.index(0, c).data(Qt::BackgroundRole).isValid()); // the view's default
    }
    QCOMPARE(asked, (QList<int>{1, 0})); // once per painted row, given the storage row

    // Filtered, model row 0 is storage row 1; the hook still receives storage rows.
    table.setOnFilterRecord([](const ResultTable& t, int row) { return t.asString(row, 0) != "pear"; });
    table.setFiltered(true);
    asked.clear();
    QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    QCOMPARE(asked, (QList<int>{1}));

    // New answers (a new comparison) reach the view through refreshColours.
    model.refreshColours();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().at(2).value<QList<int>>(), (QList<int>{Qt::ForegroundRole, Qt::BackgroundRole}));
}

void tst_ResultTableModel::followsTableChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("resets");
    QTest::addColumn<QString>("changedCells"); // "top,left-bottom,right" of one dataChanged, or ""
    QTest::addColumn<QStringList>("names");    // column 0 afterwards

    QTest::newRow("cursor_move_changes_nothing") << "move" << 0 << "" << QStringList{"pear", "apple", "fig"};
    QTest::newRow("sort") << "sort" << 1 << "" << QStringList{"apple", "fig", "pear"};
    QTest::newRow("filter") << "filter" << 1 << "" << QStringList{"pear", "fig"};
    QTest::newRow("reload") << "reload" << 1 << "" << QStringList{"kiwi"};
    QTest::newRow("copy_from_another_table") << "copy" << 1 << "" << QStringList{"kiwi"};
    QTest::newRow("close") << "close" << 1 << "" << QStringList{};
    QTest::newRow("append_row") << "append" << 1 << "" << QStringList{"pear", "apple", "fig", "plum"};
    QTest::newRow("edit_one_row") << "edit" << 0 << "1,0-1,3" << QStringList{"pear", "APPLE", "fig"};
    QTest::newRow("edit_without_change") << "edit_same" << 0 << "" << QStringList{"pear", "apple", "fig"};
    QTest::newRow("display_format") << "format" << 0 << "0,1-2,1" << QStringList{"pear", "apple", "fig"};
    QTest::newRow("batched_sort_and_filter") << "batch" << 1 << "" << QStringList{"apple", "fig"};
}

void tst_ResultTableModel::followsTableChanges() {
    QFETCH(QString, change);
    QFETCH(int, resets);
    QFETCH(QString, changedCells);
    QFETCH(QStringList, names);

    ResultTable table;
    fillSample(table);
    ResultTableModel model(&table);
    auto tester = testsupport::attachModelTester(&model);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    if (change == "move") {
        table.last();
        table.prior();
    } else if (change == "sort") {
        table.setIndexFieldNames(QStringLiteral("Name"));
    } else if (change == "filter") {
        table.setOnFilterRecord([](const ResultTable& t, int row) { return t.asString(row, 0) != "apple"; });
        table.setFiltered(true);
    } else if (change == "reload") {
        fill(table, {fd("Name")}, {{"kiwi"}});
    } else if (change == "copy") {
        ResultTable other;
        fill(other, {fd("Name")}, {{"kiwi"}});
        table.copyFrom(other);
    } else if (change == "close") {
        table.close();
    } else if (change == "append") {
        table.append();
        table.setFieldValue(0, QStringLiteral("plum"));
        table.post();
    } else if (change.startsWith("edit")) {
        table.setRecNo(2);
        table.edit();
        table.setFieldValue(0, change == "edit" ? QStringLiteral("APPLE") : QStringLiteral("apple"));
        table.post();
    } else if (change == "format") {
        table.setDisplayFormat(1, QStringLiteral("0.000"));
    } else if (change == "batch") {
        const ResultTable::DisplayBatch batch(table);
        table.setIndexFieldNames(QStringLiteral("Name"));
        table.setOnFilterRecord([](const ResultTable& t, int row) { return t.asString(row, 0) != "pear"; });
        table.setFiltered(true);
        QCOMPARE(resetSpy.count(), 0); // the view refreshes once, when the batch ends
    }

    QCOMPARE(resetSpy.count(), resets);
    QCOMPARE(layout.count(), 0);
    if (changedCells.isEmpty()) {
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(changed.count(), 1);
        const QModelIndex tl = changed.first().at(0).toModelIndex();
        const QModelIndex br = changed.first().at(1).toModelIndex();
        QCOMPARE(QStringLiteral("%1,%2-%3,%4").arg(tl.row()).arg(tl.column()).arg(br.row()).arg(br.column()),
                 changedCells);
    }
    QCOMPARE(columnTexts(model, 0), names);
}

void tst_ResultTableModel::tableGoesAway() {
    auto table = std::make_unique<ResultTable>();
    fillSample(*table);
    ResultTableModel model(table.get());
    auto tester = testsupport::attachModelTester(&model);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    table.reset();
    QCOMPARE(resetSpy.count(), 1);
    QCOMPARE(model.table(), nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

void tst_ResultTableModel::viewAndCursorInStep() {
    ResultTable table;
    fillSample(table);
    ResultTableModel model(&table);
    auto tester = testsupport::attachModelTester(&model);
    QTableView view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* binding = new ResultTableViewBinding(&view, &model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.currentIndex().row(), 0);

    // The user selects a row: the cursor follows.
    view.setCurrentIndex(model.index(2, 1));
    QCOMPARE(table.recNo(), 3);
    QCOMPARE(table.fieldAsString(0), QStringLiteral("fig"));

    // Code moves the cursor: the view follows, keeping its column.
    table.first();
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(view.currentIndex().column(), 1);
    QVERIFY(view.selectionModel()->isRowSelected(0, QModelIndex()));

    // Sorting keeps the cursor on its row; the view's current row follows it to the new position.
    table.setRecNo(1); // pear
    table.setIndexFieldNames(QStringLiteral("Name"));
    QCOMPARE(table.recNo(), 3);
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(view.currentIndex().column(), 1);

    // A batched scan moves the view once, to where the cursor ends.
    QSignalSpy viewMoves(view.selectionModel(), &QItemSelectionModel::currentRowChanged);
    {
        const ResultTable::DisplayBatch batch(table);
        table.first();
        table.next();
    }
    QCOMPARE(viewMoves.count(), 1);
    QCOMPARE(view.currentIndex().row(), 1);

    // A new table behind the model: the view stands on its cursor row.
    ResultTable other;
    fill(other, {fd("Name")}, {{"x"}, {"y"}});
    other.last();
    model.setTable(&other);
    QCOMPARE(view.currentIndex().row(), 1);
    view.setCurrentIndex(model.index(0, 0));
    QCOMPARE(other.recNo(), 1);
    QCOMPARE(table.recNo(), 2); // the former table no longer follows the view

    // Widths from the display widths.
    other.setDisplayWidth(0, 25);
    binding->applyColumnWidths();
    QCOMPARE(view.columnWidth(0), model.columnWidth(0, QFontMetrics(view.font())));
}

QTEST_MAIN(tst_ResultTableModel)
#include "tst_ResultTableModel.moc"
