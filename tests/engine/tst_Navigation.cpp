// Tests of stepping from difference to difference over a result table.
#include "DifferenceNavigation.h"

#include "EngineFixtures.h"
#include "UComparer.h"

#include <QSignalSpy>
#include <QTest>

class tst_Navigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }
    void step_data();
    void step();
    void emptyTable();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void tst_Navigation::step_data() {
    QTest::addColumn<bool>("isRight");      // which table is stepped
    QTest::addColumn<QString>("setup");     // "", "hide" (matching rows filtered out) or "sort" (by V)
    QTest::addColumn<int>("startRecNo");    // cursor before the step
    QTest::addColumn<QString>("startFlag"); // "eof" or "bof": set that flag first by moving past the end
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("endKey"); // key of the row the cursor ends on
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("found");

    // Left rows k1..k6: k2 different, k5 left only, the rest matching.
    QTest::newRow("next_to_the_following_difference")
        << false << "" << 1 << "" << true << "k2" << false << false << true;
    QTest::newRow("next_skips_matching_rows")
        << false << "" << 2 << "" << true << "k5" << false << false << true;
    QTest::newRow("next_without_difference_ahead_ends_on_last_row")
        << false << "" << 5 << "" << true << "k6" << true << false << false;
    QTest::newRow("next_at_eof_moves_nothing")
        << false << "" << 6 << "eof" << true << "k6" << true << false << false;
    QTest::newRow("previous_to_the_preceding_difference")
        << false << "" << 6 << "" << false << "k5" << false << false << true;
    QTest::newRow("previous_without_difference_ends_on_first_row")
        << false << "" << 2 << "" << false << "k1" << false << true << false;
    QTest::newRow("previous_at_bof_moves_nothing")
        << false << "" << 1 << "bof" << false << "k1" << false << true << false;
    QTest::newRow("hidden_matching_rows_are_skipped_by_the_filter")
        << false << "hide" << 1 << "" << true << "k5" << false << false << true;
    QTest::newRow("last_visible_row_when_filtered")
        << false << "hide" << 2 << "" << true << "k5" << true << false << false;
    // Sorted by V: k6 k5 k4 k3 k2 k1.
    QTest::newRow("follows_the_current_order")
        << false << "sort" << 1 << "" << true << "k5" << false << false << true;
    // Right rows k1, k2 (different), k3, k4, k6, k7 (right only).
    QTest::newRow("right_table_right_only_is_a_difference")
        << true << "" << 3 << "" << true << "k7" << false << false << true;
    QTest::newRow("right_table_previous") << true << "" << 4 << "" << false << "k2" << false << false << true;
}

void tst_Navigation::step() {
    QFETCH(bool, isRight);
    QFETCH(QString, setup);
    QFETCH(int, startRecNo);
    QFETCH(QString, startFlag);
    QFETCH(bool, next);
    QFETCH(QString, endKey);
    QFETCH(bool, eof);
    QFETCH(bool, bof);
    QFETCH(bool, found);

    ResultTable left, right;
    const QList<FieldDef> defs{fd("K"), fd("V", FieldKind::ftInteger)};
    fill(left, defs, {{"k1", 50}, {"k2", 40}, {"k3", 30}, {"k4", 20}, {"k5", 10}, {"k6", 0}});
    fill(right, defs, {{"k1", 50}, {"k2", 41}, {"k3", 30}, {"k4", 20}, {"k6", 0}, {"k7", 1}});
    TComparer comparer;
    comparer.CompareTables(&left, &right, false);
    ResultTable& table = isRight ? right : left;
    if (setup == "hide") {
        table.setOnFilterRecord([&comparer, isRight](const ResultTable& t, int row) {
            return comparer.RowStateOfRow(t, row, isRight) != Matching;
        });
        table.setFiltered(true);
    } else if (setup == "sort") {
        table.setIndexFieldNames(QStringLiteral("V"));
    }
    table.setRecNo(startRecNo);
    if (startFlag == "eof")
        table.next();
    else if (startFlag == "bof")
        table.prior();

    QSignalSpy moves(&table, &ResultTable::currentChanged);
    const bool result =
        StepToDifference(comparer, table, isRight, next ? StepDirection::Next : StepDirection::Previous);
    QCOMPARE(result, found);
    QCOMPARE(table.fieldAsString(0), endKey);
    QCOMPARE(table.eof(), eof);
    QCOMPARE(table.bof(), bof);
    QVERIFY(!table.controlsDisabled());
    QVERIFY(moves.count() <= 1); // the steps run batched: at most one refresh
    // With no difference found, none lies further in that direction either (what enables the buttons).
    const StepDirection direction = next ? StepDirection::Next : StepDirection::Previous;
    if (!found)
        QVERIFY(!DifferenceAhead(comparer, table, isRight, direction));
}

void tst_Navigation::emptyTable() {
    ResultTable left;
    fill(left, {fd("K")}, {});
    TComparer comparer;
    comparer.CompareTables(&left, nullptr, false);
    QVERIFY(!StepToDifference(comparer, left, false, StepDirection::Next));
    QVERIFY(!StepToDifference(comparer, left, false, StepDirection::Previous));
    QVERIFY(left.bof() && left.eof());
    QVERIFY(!DifferenceAhead(comparer, left, false, StepDirection::Next));
}

QTEST_GUILESS_MAIN(tst_Navigation)
#include "tst_Navigation.moc"
