// Tests of the in-memory result table: typed loading and reads, cursor rules, order, filter, bookmarks,
// locate, editing and change signals.
#include "ResultTable.h"

#include "ERirivar.h"
#include "EngineFixtures.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

// Visible rows as the texts of field f, in the current order (read by position, not by cursor).
QStringList visibleTexts(const ResultTable& t, int f = 0) {
    // Reads rows by position rather than by cursor, so calling it between cursor checks never
    // moves the cursor or sets BOF or EOF.
    QStringList out;
    // recordCount counts only the rows the filter lets through, and storageRowAt maps each
    // position in the current order to its storage row.
    for (int pos = 0; pos < t.recordCount(); ++pos)
        out.append(t.asString(t.storageRowAt(pos), f));
    return out;
}

// Full scan as the system writes it: if BOF is clear, move first; then work on each row and move next.
QStringList scanTexts(ResultTable& t, int f = 0) {
    QStringList out;
    // BOF already set is taken to mean the cursor stands on the first visible row; otherwise
    // first() rewinds, which is why a scan after one that ended at EOF starts over.
    if (!t.bof())
        t.first();
    // On an empty or fully filtered table BOF and EOF are both set after first(), so the loop body
    // never runs and the result is empty.
    while (!t.eof()) {
        out.append(t.fieldAsString(f));
        t.next();
    }
    return out;
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in _data fills rows that QTest feeds, one run
// per row, to the slot of the same name.
class tst_ResultTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedValues_data();
    void typedValues();
    void loadRejectsMisorderedValues();
    void dateTimeParts();
    void dateTimesInTheSkippedHour_data();
    void dateTimesInTheSkippedHour();
    void cursorRules_data();
    void cursorRules();
    void rowNumbers();
    void sortOrder_data();
    void sortOrder();
    void filterSortBookmark();
    void filterCallsOncePerRow();
    void locate();
    void locateOwnValues_data();
    void locateOwnValues();
    void closeKeepsOrderAndFilter();
    void summaryTableEditing();
    void postedRowsKeepEveryKind();
    void batchingHoldsSignals();
    void changeSignals_data();
    void changeSignals();
    void copyFromSharesUntilWritten();
    void displayText_data();
    void displayText();
};

// Each row gives a field kind, the value loaded, and the expected text, integer and float reads;
// the kind is carried as an int and cast back with FieldKind(kind).
void tst_ResultTable::typedValues_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("number");

    auto k = [](FieldKind kind) { return int(kind); };
    QTest::newRow("integer") << k(FieldKind::ftInteger) << QVariant(42) << "42" << qint64(42) << 42.0;
    // -5000000000 lies outside the 32-bit range, so this row checks that a large integer loads and
    // reads back whole in text, integer and float form.
    QTest::newRow("largeint_negative") << k(FieldKind::ftLargeint) << QVariant(qint64(-5000000000))
                                       << "-5000000000" << qint64(-5000000000) << -5e9;
    // A text value for an integer kind is converted on load: "17" reads as 17 in every form.
    QTest::newRow("integer_from_text")
        << k(FieldKind::ftSmallint) << QVariant("17") << "17" << qint64(17) << 17.0;
    // A true boolean is expected to render as "True" and to read as 1 in integer and float form.
    QTest::newRow("boolean_true") << k(FieldKind::ftBoolean) << QVariant(true) << "True" << qint64(1) << 1.0;
    QTest::newRow("word") << k(FieldKind::ftWord) << QVariant(65535) << "65535" << qint64(65535) << 65535.0;
    // The integer read of 2.5 is expected to be 2, and of 12.25 below 12.
    QTest::newRow("float") << k(FieldKind::ftFloat) << QVariant(2.5) << "2.5" << qint64(2) << 2.5;
    QTest::newRow("currency_from_text")
        << k(FieldKind::ftCurrency) << QVariant("12.25") << "12.25" << qint64(12) << 12.25;
    // A text field whose content is not numeric reads as 0 in integer and float form.
    QTest::newRow("text_with_umlaut")
        << k(FieldKind::ftString) << QVariant(QStringLiteral("Müller")) << "Müller" << qint64(0) << 0.0;
    // A BCD value given as "123.4500" is expected back as "123.45", and 7.0 below as "7": trailing
    // zeros and the decimal point are dropped from the text.
    QTest::newRow("bcd_decimal_text")
        << k(FieldKind::ftBCD) << QVariant("123.4500") << "123.45" << qint64(123) << 123.45;
    QTest::newRow("bcd_from_double_canonical")
        << k(FieldKind::ftFMTBcd) << QVariant(7.0) << "7" << qint64(7) << 7.0;
    // An invalid QVariant loads as null: isNull is true, the text is empty, both numeric reads are
    // 0 and asVariant gives an invalid variant.
    QTest::newRow("null") << k(FieldKind::ftInteger) << QVariant() << "" << qint64(0) << 0.0;
}

void tst_ResultTable::typedValues() {
    QFETCH(int, kind);
    QFETCH(QVariant, input);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, number);

    // One field and one row, so storage row 0, field 0 addresses the only value; after loading the
    // cursor stands on it, which lets fieldAsString read it too.
    ResultTable t;
    fill(t, {fd("V", FieldKind(kind))}, {{input}});
    QCOMPARE(t.isNull(0, 0), !input.isValid());
    QCOMPARE(t.asString(0, 0), text);
    QCOMPARE(t.asInteger(0, 0), integer);
    QCOMPARE(t.asFloat(0, 0), number);
    QCOMPARE(t.fieldAsString(0), text); // the cursor stands on the only row
    QCOMPARE(t.asVariant(0, 0).isValid(), input.isValid());
}

// The three rows feed the same wall-clock times through a QDateTime in loadVariant, through text
// in loadVariant, and through loadDateTime.
void tst_ResultTable::dateTimesInTheSkippedHour_data() {
    QTest::addColumn<QString>("load"); // how the value reaches the table
    QTest::newRow("local_date_time") << "local";
    QTest::newRow("text") << "text";
    QTest::newRow("load_date_time") << "loadDateTime";
}

void tst_ResultTable::dateTimesInTheSkippedHour() {
    // In Berlin the clocks jump from 02:00 to 03:00 on 31 March 2024; a database date-time carries no zone,
    // so 02:30 is an ordinary value that must keep its text.
    QFETCH(QString, load);
    // TZ is saved first; the scope guard restores it, or unsets it when it was not set, and calls
    // tzset again, so the zone does not leak into later cases even when a QCOMPARE returns early.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library reread TZ, so local-time conversions below use the Berlin zone.
    tzset();
    const auto restore = qScopeGuard([&] {
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    });
    ResultTable t;
    const QList<QTime> times{QTime(2, 30), QTime(2, 45)};
    t.loadBegin({fd("DT", FieldKind::ftDateTime)});
    for (const QTime& time : times) {
        // Built without a time spec, so it is a local time under the TZ set above.
        const QDateTime local(QDate(2024, 3, 31), time);
        if (load == "local")
            t.loadVariant(0, local);
        else if (load == "text")
            t.loadVariant(0, QStringLiteral("2024-03-31 %1:00").arg(time.toString(QStringLiteral("HH:mm"))));
        else
            t.loadDateTime(0, local);
        t.loadEndRow();
    }
    t.loadEnd();
    // No order is set, so storage rows follow load order: row 0 holds 02:30 and row 1 holds 02:45.
    QCOMPARE(t.asString(0, 0), QStringLiteral("2024-03-31 02:30:00"));
    QCOMPARE(t.asString(1, 0), QStringLiteral("2024-03-31 02:45:00"));
    QCOMPARE(t.asDateTime(0, 0).time(), QTime(2, 30));
    QVERIFY(t.asDateTime(0, 0).isValid());
    // The display format is a Qt-style date pattern; displayText of row 1 follows it, while
    // asString keeps the fixed form checked above.
    t.setDisplayFormat(0, QStringLiteral("dd.MM.yyyy HH:mm"));
    QCOMPARE(t.displayText(1, 0), QStringLiteral("31.03.2024 02:45"));
    // The table's own variant for row 1 must be found again; with no order, storage row 1 is
    // record number 2, since recNo counts from 1.
    QVERIFY(t.locate(QStringLiteral("DT"), t.asVariant(1, 0)));
    QCOMPARE(t.recNo(), 2);
}

// Within a row, values must be loaded in field order, and a row must hold every field before
// loadEndRow accepts it.
void tst_ResultTable::loadRejectsMisorderedValues() {
    ResultTable t;
    t.loadBegin({fd("A", FieldKind::ftInteger), fd("B")});
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.loadText(1, "x")); // field 0 must come first
    t.loadInt(0, 1);
    // Field 0 could still be loaded after the first throw, so a rejected load leaves the row as it
    // was; the same holds for the failed loadEndRow.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.loadEndRow()); // field 1 missing
    t.loadText(1, "x");
    t.loadEndRow();
    t.loadEnd();
    // Exactly one row is stored, so neither rejected call added a row.
    QCOMPARE(t.storageRowCount(), 1);
    QCOMPARE(t.asString(0, 1), QStringLiteral("x"));
    // Text loads go straight into the column; other kinds convert.
    ResultTable u;
    u.loadBegin({fd("N", FieldKind::ftInteger)});
    // A text that does not convert to the field's kind throws instead of loading a null or zero.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, u.loadText(0, "not a number"));
}

void tst_ResultTable::dateTimeParts() {
    // The naive date and time parts are stored, whatever the time spec of the value handed in.
    ResultTable t;
    // 23:30:05.250 UTC on a leap day; the expected reads give the same date and time numbers, with
    // no shift to local time.
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 30, 5, 250), Qt::UTC);
    fill(t, {fd("DT", FieldKind::ftDateTime), fd("D", FieldKind::ftDate), fd("T", FieldKind::ftTime)},
         {{utc, QDate(1999, 12, 31), QTime(7, 8, 9)}, {"2023-01-02 03:04:05", "2023-01-02", QVariant()}});
    // Milliseconds appear in the text only when nonzero: the second row, loaded without them,
    // reads "2023-01-02 03:04:05".
    QCOMPARE(t.asString(0, 0), QStringLiteral("2024-02-29 23:30:05.250"));
    QCOMPARE(t.asDateTime(0, 0).date(), QDate(2024, 2, 29));
    QCOMPARE(t.asDateTime(0, 0).time(), QTime(23, 30, 5, 250));
    QCOMPARE(t.asVariant(0, 1).toDate(), QDate(1999, 12, 31));
    QCOMPARE(t.asString(0, 2), QStringLiteral("07:08:09"));
    QCOMPARE(t.asString(1, 0), QStringLiteral("2023-01-02 03:04:05"));
    QCOMPARE(t.asString(1, 1), QStringLiteral("2023-01-02"));
    QVERIFY(t.isNull(1, 2));
}

// hide names a text the filter removes; scan is the visible texts expected, in order.
void tst_ResultTable::cursorRules_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("hide"); // rows with this text are filtered out; empty = no filter
    QTest::addColumn<QStringList>("scan");

    QTest::newRow("three_rows") << QStringList{"a", "b", "c"} << QString() << QStringList{"a", "b", "c"};
    QTest::newRow("one_row") << QStringList{"a"} << QString() << QStringList{"a"};
    QTest::newRow("empty_table") << QStringList{} << QString() << QStringList{};
    QTest::newRow("filter_hides_middle") << QStringList{"a", "x", "c"} << "x" << QStringList{"a", "c"};
    QTest::newRow("filter_hides_all") << QStringList{"x", "x"} << "x" << QStringList{};
}

void tst_ResultTable::cursorRules() {
    QFETCH(QStringList, rows);
    QFETCH(QString, hide);
    QFETCH(QStringList, scan);

    QList<QStringList> data;
    for (const QString& r : rows)
        data.append({r});
    // textTable makes string fields named A, B, ..., one row per entry in data.
    auto t = textTable(1, data);
    if (!hide.isEmpty()) {
        // The filter gets the storage row, not a position, and returns true to keep that row.
        t->setOnFilterRecord(
            [hide](const ResultTable& tab, int row) { return tab.asString(row, 0) != hide; });
        t->setFiltered(true);
    }
    QCOMPARE(t->recordCount(), scan.size());
    QCOMPARE(visibleTexts(*t), scan);

    // After opening (or filtering) and after first: first visible row, BOF set.
    t->first();
    QVERIFY(t->bof());
    QCOMPARE(t->eof(), scan.isEmpty());
    // With no visible row every move leaves both flags set and there is no current row.
    if (scan.isEmpty()) {
        t->next();
        t->prior();
        t->last();
        QVERIFY(t->bof() && t->eof());
        // -1 is what currentStorageRow gives when the cursor stands on no row.
        QCOMPARE(t->currentStorageRow(), -1);
        QCOMPARE(scanTexts(*t), QStringList());
        return;
    }
    QCOMPARE(t->fieldAsString(0), scan.first());

    // Prior on the first row sets BOF and stays.
    t->prior();
    QVERIFY(t->bof());
    QCOMPARE(t->fieldAsString(0), scan.first());

    // Moving next up to the last row clears both flags when it moves; next on the last row sets EOF and
    // stays.
    for (int i = 1; i < scan.size(); ++i) {
        // With one row this loop is skipped, and the next below is the first move away from BOF.
        t->next();
        QVERIFY(!t->bof() && !t->eof());
        QCOMPARE(t->fieldAsString(0), scan[i]);
    }
    t->next();
    QVERIFY(t->eof());
    QVERIFY(!t->bof()); // a move from the first row clears BOF even when it only sets EOF
    QCOMPARE(t->fieldAsString(0), scan.last());
    // At EOF with BOF clear, scanTexts calls first() before reading.
    QCOMPARE(scanTexts(*t), scan);
    QCOMPARE(scanTexts(*t), scan); // a second scan starts from the first row again
    // last() sets EOF as next() does on the last row.
    t->last();
    QVERIFY(t->eof());
    QCOMPARE(t->fieldAsString(0), scan.last());
}

// Record numbers count from 1 in the current order, not in storage order.
void tst_ResultTable::rowNumbers() {
    auto t = textTable(1, {{"c"}, {"a"}, {"b"}});
    QCOMPARE(t->recNo(), 1);
    t->setRecNo(3);
    QCOMPARE(t->fieldAsString(0), QStringLiteral("b"));
    // Rows are c, a, b in storage; sorted by A they become a, b, c, so the cursor's row "b" moves
    // from number 3 to number 2.
    t->setIndexFieldNames(QStringLiteral("a")); // field names ignore letter case
    QCOMPARE(t->recNo(), 2);                    // the row keeps the cursor; its number follows the order
    // Valid numbers run from 1 to recordCount, here 3; both 4 and 0 throw.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t->setRecNo(4));
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t->setRecNo(0));
    QCOMPARE(t->fieldAsString(0), QStringLiteral("b")); // a failed move leaves the cursor
}

// order lists storage rows by sorted position; equal values keep their storage order.
void tst_ResultTable::sortOrder_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QList<int>>("order"); // storage rows in sorted order

    auto k = [](FieldKind kind) { return int(kind); };
    // Trace: nulls first in storage order (rows 1, 5), then -2 (row 4), 1 (row 2), and the two 3s
    // in load order (rows 0, 3).
    QTest::newRow("integers_nulls_first_stable")
        << k(FieldKind::ftInteger) << QVariantList{3, QVariant(), 1, 3, -2, QVariant()}
        << QList<int>{1, 5, 4, 2, 0, 3};
    QTest::newRow("floats") << k(FieldKind::ftFloat) << QVariantList{2.5, -1.0, 2.25} << QList<int>{1, 2, 0};
    // Code point order puts "" first, "Muller" before "Müller" because u precedes ü, "Zoe" before
    // lower-case "same", and the two equal "a" texts keep storage order; the shared prefix is over
    // twenty characters long.
    QTest::newRow("texts_code_point_order_long_prefixes")
        << k(FieldKind::ftString)
        << QVariantList{"Müller", "Muller", "same prefix 0123456789 b", "same prefix 0123456789 a",
                        "",       "Zoe",    "same prefix 0123456789 a"}
        << QList<int>{4, 1, 0, 5, 3, 6, 2};
    // 1999-12-31 (row 1), 2024-01-01 (row 2), 2024-01-02 (row 0).
    QTest::newRow("dates") << k(FieldKind::ftDate)
                           << QVariantList{QDate(2024, 1, 2), QDate(1999, 12, 31), QDate(2024, 1, 1)}
                           << QList<int>{1, 2, 0};
}

void tst_ResultTable::sortOrder() {
    QFETCH(int, kind);
    QFETCH(QVariantList, values);
    QFETCH(QList<int>, order);

    ResultTable t;
    QList<QVariantList> rows;
    for (int i = 0; i < values.size(); ++i)
        rows.append({values[i], i});
    fill(t, {fd("V", FieldKind(kind)), fd("Seq", FieldKind::ftInteger)}, rows);
    // The sorted order is read back through storageRowAt, one position at a time.
    t.setIndexFieldNames(QStringLiteral("V"));
    QList<int> got;
    for (int pos = 0; pos < t.recordCount(); ++pos)
        got.append(t.storageRowAt(pos));
    QCOMPARE(got, order);
    // An empty index name list brings back storage order, checked at the first and last positions.
    t.setIndexFieldNames(QString());
    QCOMPARE(t.storageRowAt(0), 0);
    QCOMPARE(t.storageRowAt(values.size() - 1), int(values.size()) - 1);
    // An unknown field name throws.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.setIndexFieldNames(QStringLiteral("missing")));
}

void tst_ResultTable::filterSortBookmark() {
    auto t = textTable(2, {{"3", "keep"}, {"1", "hide"}, {"2", "keep"}, {"0", "keep"}});
    t->setRecNo(3); // row "2"
    // Storage rows are "3", "1", "2", "0"; the bookmark is taken before any sort or filter.
    const ResultTable::Bookmark mark = t->bookmark();
    t->setIndexFieldNames(QStringLiteral("A"));
    // Sorting by A keeps the cursor on "2".
    QCOMPARE(visibleTexts(*t), (QStringList{"0", "1", "2", "3"}));
    QCOMPARE(t->fieldAsString(0), QStringLiteral("2"));

    t->setOnFilterRecord([](const ResultTable& tab, int row) { return tab.asString(row, 1) == "keep"; });
    t->setFiltered(true);
    QCOMPARE(visibleTexts(*t), (QStringList{"0", "2", "3"})); // filtered rows keep the sort order
    QCOMPARE(t->fieldAsString(0), QStringLiteral("2"));       // still on its row
    // The visible order is "0", "2", "3", so "2" is record number 2.
    QCOMPARE(t->recNo(), 2);

    t->first();
    // A bookmark taken before sorting and filtering still reaches its row.
    t->gotoBookmark(mark);
    QCOMPARE(t->fieldAsString(0), QStringLiteral("2"));

    // A bookmark of a row the filter hides cannot be reached; the cursor stays.
    t->setFiltered(false);
    t->setRecNo(2); // "1", hidden once filtered
    const ResultTable::Bookmark hidden = t->bookmark();
    t->setFiltered(true);
    // When the filter hides the current row, the cursor goes to the first visible row with BOF
    // set.
    QCOMPARE(t->fieldAsString(0), QStringLiteral("0")); // its row vanished: first visible row
    QVERIFY(t->bof());
    // The throw leaves the cursor where it was, as the next line checks.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t->gotoBookmark(hidden));
    QCOMPARE(t->fieldAsString(0), QStringLiteral("0"));

    // Filter off: every row again, sorted.
    t->setFiltered(false);
    // The sort set earlier stays in force.
    QCOMPARE(t->recordCount(), 4);
}

// The filter is asked once per storage row each time filtering is switched on, never when switched
// off, and sorting reuses its answers.
void tst_ResultTable::filterCallsOncePerRow() {
    QList<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QString::number(i)});
    auto t = textTable(1, rows);
    int calls = 0;
    bool hideOdd = false;
    t->setOnFilterRecord([&](const ResultTable& tab, int row) {
        ++calls;
        // Until hideOdd is set every row passes; afterwards 0, 2, ..., 998 pass, 500 rows.
        return !hideOdd || tab.asInteger(row, 0) % 2 == 0;
    });
    t->setFiltered(true);
    QCOMPARE(calls, 1000);
    calls = 0;
    hideOdd = true;
    t->setFiltered(false);
    QCOMPARE(calls, 0);
    t->setFiltered(true);
    // Answers from the earlier pass are not reused: all 1000 rows are asked again, now under
    // hideOdd.
    QCOMPARE(calls, 1000);
    QCOMPARE(t->recordCount(), 500);
    // Re-sorting does not ask the filter again.
    calls = 0;
    t->setIndexFieldNames(QStringLiteral("A"));
    QCOMPARE(calls, 0);
    QCOMPARE(t->recordCount(), 500);
}

void tst_ResultTable::locate() {
    ResultTable t;
    // Sorted by N the rows are a1, b2, B3, a4; the filter hides N equal to 1, leaving b2, B3, a4.
    fill(t, {fd("Name"), fd("N", FieldKind::ftInteger)}, {{"b", 2}, {"a", 1}, {"B", 3}, {"a", 4}});
    t.setIndexFieldNames(QStringLiteral("N"));
    t.setOnFilterRecord([](const ResultTable& tab, int row) { return tab.asInteger(row, 1) != 1; });
    t.setFiltered(true);
    QVERIFY(t.locate(QStringLiteral("Name"), QStringLiteral("a"))); // the visible one, in the current order
    QCOMPARE(t.fieldAsInteger(1), qint64(4));
    // The field name is matched without regard to case, the value with it.
    QVERIFY(t.locate(QStringLiteral("name"), QStringLiteral("B"))); // exact case
    QCOMPARE(t.fieldAsInteger(1), qint64(3));
    // No visible row holds "A", so locate returns false.
    QVERIFY(!t.locate(QStringLiteral("Name"), QStringLiteral("A")));
    QCOMPARE(t.fieldAsInteger(1), qint64(3)); // not found: the cursor stays
    QVERIFY(t.locate(QStringLiteral("N"), 2));
    QCOMPARE(t.fieldAsString(0), QStringLiteral("b"));
    // An unknown field name throws rather than returning false.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.locate(QStringLiteral("missing"), 1));
}

// Two values per kind, each to be located from the variant the table hands back, including
// decimals given as text with trailing zeros and raw bytes.
void tst_ResultTable::locateOwnValues_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantList>("values");
    auto k = [](FieldKind kind) { return int(kind); };
    const QDateTime dt(QDate(2024, 5, 6), QTime(7, 8, 9, 500));
    QTest::newRow("boolean") << k(FieldKind::ftBoolean) << QVariantList{false, true};
    QTest::newRow("time") << k(FieldKind::ftTime) << QVariantList{QTime(1, 2, 3), QTime(10, 0)};
    QTest::newRow("date") << k(FieldKind::ftDate) << QVariantList{QDate(2000, 1, 1), QDate(2024, 2, 29)};
    QTest::newRow("date_time") << k(FieldKind::ftDateTime) << QVariantList{dt, dt.addSecs(1)};
    QTest::newRow("time_stamp") << k(FieldKind::ftTimeStamp) << QVariantList{dt.addDays(-1), dt};
    QTest::newRow("float") << k(FieldKind::ftFloat) << QVariantList{0.1, 0.30000000000000004};
    QTest::newRow("decimal") << k(FieldKind::ftBCD) << QVariantList{"1.50", "2.000"};
    QTest::newRow("blob") << k(FieldKind::ftBlob) << QVariantList{QByteArray("\x01\x02"), QByteArray("\xff")};
}

void tst_ResultTable::locateOwnValues() {
    // Every value a table hands out through asVariant is found again by locate.
    QFETCH(int, kind);
    QFETCH(QVariantList, values);
    ResultTable t;
    QList<QVariantList> rows;
    for (const QVariant& v : values)
        rows.append({v});
    fill(t, {fd("V", FieldKind(kind))}, rows);
    // Walking from the last row down means each locate has to move the cursor away from where the
    // load or the previous locate left it.
    for (int r = t.storageRowCount() - 1; r >= 0; --r) {
        // On failure the message shows the row's text.
        QVERIFY2(t.locate(QStringLiteral("V"), t.asVariant(r, 0)), qPrintable(t.asString(r, 0)));
        QCOMPARE(t.currentStorageRow(), r);
    }
}

// close leaves the table inactive but keeps the index names, the filtered flag and the callback,
// and the next load applies them.
void tst_ResultTable::closeKeepsOrderAndFilter() {
    auto t = textTable(1, {{"b"}, {"a"}, {"skip"}});
    t->setIndexFieldNames(QStringLiteral("A"));
    t->setOnFilterRecord([](const ResultTable& tab, int row) { return tab.asString(row, 0) != "skip"; });
    t->setFiltered(true);
    t->close();
    QVERIFY(!t->Active());
    QCOMPARE(t->IndexFieldNames(), QStringLiteral("A"));
    QVERIFY(t->Filtered());
    QVERIFY(bool(t->OnFilterRecord()));
    // The reload uses field A again, so the kept index name still resolves; skip is hidden and z,
    // y are sorted to y, z.
    fill(*t, {fd("A")}, {{"z"}, {"skip"}, {"y"}});
    QCOMPARE(visibleTexts(*t), (QStringList{"y", "z"}));
    QVERIFY(t->bof());
    QCOMPARE(t->fieldAsString(0), QStringLiteral("y"));
}

void tst_ResultTable::summaryTableEditing() {
    ResultTable t;
    // Field definitions are set directly and createEmpty then opens an empty table; the size given
    // to Group is reported back by fieldSize.
    t.FieldDefs() = {fd("Group"), fd("Total", FieldKind::ftFloat), fd("Count", FieldKind::ftInteger)};
    t.FieldDefs()[0].size = 30;
    t.createEmpty();
    QVERIFY(t.Active());
    QVERIFY(t.bof() && t.eof());
    QCOMPARE(t.fieldSize(0), 30);
    // With Group as the index, rows appended later appear in sorted order.
    t.setIndexFieldNames(QStringLiteral("Group"));

    QSignalSpy states(&t, &ResultTable::stateChanged);
    const QStringList groups{"b", "a", "b", "c", "a"};
    const QList<double> amounts{1.5, 2.0, 3.0, 4.0, 0.5};
    // Trace: b new 1.5; a new 2.0; b found, 1.5+3.0 = 4.5 and count 2; c new 4.0; a found, 2.0+0.5
    // = 2.5 and count 2.
    for (int i = 0; i < groups.size(); ++i) {
        if (t.locate(QStringLiteral("Group"), groups[i])) {
            t.edit();
            QCOMPARE(t.state(), ResultTable::State::Edit);
            t.setFieldValue(1, t.fieldAsFloat(1) + amounts[i]);
            t.setFieldValue(2, t.fieldAsInteger(2) + 1);
        } else {
            t.append();
            QCOMPARE(t.state(), ResultTable::State::Insert);
            // A freshly appended row starts with every field null.
            QVERIFY(t.fieldIsNull(1));
            t.setFieldValue(0, groups[i]);
            t.setFieldValue(1, amounts[i]);
            t.setFieldValue(2, 1);
        }
        t.post();
        QCOMPARE(t.state(), ResultTable::State::Browse);
        QCOMPARE(t.fieldAsString(0), groups[i]); // the cursor stands on the posted row
    }
    // Each group enters Edit or Insert and returns to Browse, at least two state changes each, so
    // five groups give at least ten.
    QVERIFY(states.count() >= 10);
    QCOMPARE(visibleTexts(t), (QStringList{"a", "b", "c"}));
    // A whole float such as 4.0 reads as "4".
    QCOMPARE(visibleTexts(t, 1), (QStringList{"2.5", "4.5", "4"}));
    QCOMPARE(visibleTexts(t, 2), (QStringList{"2", "2", "1"}));

    // Editing a text value in place keeps the other rows intact; cancel drops the change.
    QVERIFY(t.locate(QStringLiteral("Group"), QStringLiteral("b")));
    t.edit();
    // The new text is longer than the old; the checks below confirm rows a and c read unchanged
    // and the row keeps its place between them.
    t.setFieldValue(0, QStringLiteral("bb longer text"));
    t.post();
    t.edit();
    t.setFieldValue(0, QStringLiteral("ignored"));
    // cancel drops only the unposted edit; the earlier posted text stays.
    t.cancel();
    QCOMPARE(visibleTexts(t), (QStringList{"a", "bb longer text", "c"}));
    // After cancel the table is back in Browse, where writing a field throws.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.setFieldValue(0, QStringLiteral("x"))); // not editing
    t.edit();
    // In Edit state a text that does not convert to the integer field throws.
    QVERIFY_THROWS_EXCEPTION(ERirivarError, t.setFieldValue(2, QStringLiteral("many")));
}

void tst_ResultTable::postedRowsKeepEveryKind() {
    // Rows built by append/post (summary tables) hold every kind a loaded row holds, date-times included.
    ResultTable t;
    t.FieldDefs() = {fd("DT", FieldKind::ftDateTime),
                     fd("D", FieldKind::ftDate),
                     fd("T", FieldKind::ftTime),
                     fd("F", FieldKind::ftFloat),
                     fd("B", FieldKind::ftBoolean),
                     fd("N", FieldKind::ftBCD),
                     fd("S")};
    t.createEmpty();
    // A UTC value in the hour Berlin skips; the row's date-time is expected to read 02:30:00 as
    // given.
    const QDateTime when(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
    t.append();
    const QVariantList values{when, QDate(2000, 2, 29), QTime(23, 59, 58), 2.5, true, "1.50", "x"};
    for (int f = 0; f < values.size(); ++f)
        t.setFieldValue(f, values[f]);
    // The decimal "1.50" already reads "1.5" from the row being inserted, before post.
    QCOMPARE(t.fieldAsString(5), QStringLiteral("1.5")); // read back from the row being inserted
    t.post();
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.asString(0, 0), QStringLiteral("2024-03-31 02:30:00"));
    QCOMPARE(t.asString(0, 1), QStringLiteral("2000-02-29"));
    QCOMPARE(t.asString(0, 2), QStringLiteral("23:59:58"));
    QCOMPARE(t.asFloat(0, 3), 2.5);
    QCOMPARE(t.asString(0, 4), QStringLiteral("True"));
    QCOMPARE(t.asString(0, 5), QStringLiteral("1.5"));
    QCOMPARE(t.asString(0, 6), QStringLiteral("x"));
    t.edit();
    t.setFieldValue(0, when.addSecs(60));
    // The edited value reads back while still in Edit state, and again after post.
    QCOMPARE(t.fieldAsDateTime(0), when.addSecs(60));
    t.post();
    QCOMPARE(t.asDateTime(0, 0), when.addSecs(60));
}

void tst_ResultTable::batchingHoldsSignals() {
    auto t = textTable(1, {{"a"}, {"b"}, {"c"}});
    // The spies record each signal with its arguments, so counts and the first argument can be
    // checked.
    QSignalSpy current(t.get(), &ResultTable::currentChanged);
    QSignalSpy before(t.get(), &ResultTable::visibleRowsAboutToChange);
    QSignalSpy rows(t.get(), &ResultTable::visibleRowsChanged);
    {
        // Batches nest; only the end of the outermost one releases held signals and re-enables
        // controls.
        const ResultTable::DisplayBatch outer(*t);
        {
            const ResultTable::DisplayBatch inner(*t);
            t->next();
            t->setIndexFieldNames(QStringLiteral("A"));
            // setFiltered is called with no filter callback set.
            t->setFiltered(true);
        }
        // The inner batch has ended, yet controls stay disabled and the move and row change are
        // still held.
        QVERIFY(t->controlsDisabled());
        QCOMPARE(current.count(), 0);
        QCOMPARE(before.count(), 1); // announced at once, so a grid can begin its reset before rows change
        QCOMPARE(rows.count(), 0);
    }
    QVERIFY(!t->controlsDisabled());
    QCOMPARE(rows.count(), 1); // one refresh
    QCOMPARE(current.count(), 1);
    // The held move arrives as a single currentChanged with argument 1, the position of "b" both
    // in storage and sorted by A.
    QCOMPARE(current.first().first().toInt(), 1);
    // Outside a batch a move from "b" to "c" is reported at once.
    t->next();
    QCOMPARE(current.count(), 2); // moves report at once again
    t->next();                    // onto the last row: EOF, nothing moves, nothing is reported
    t->next();
    QVERIFY(t->eof());
    QCOMPARE(current.count(), 2);

    // A batch that moves away and back, or does nothing, reports nothing; an exception still ends it.
    try {
        const ResultTable::DisplayBatch batch(*t);
        t->first();
        t->last();
        throw ERirivarError(QStringLiteral("stop"));
    } catch (const ERirivarError&) {
    }
    QVERIFY(!t->controlsDisabled());
    QCOMPARE(current.count(), 2);
    QCOMPARE(rows.count(), 1);
}

// Each row names an operation and the signals it must emit; the expected sequence is built from
// the counts in the test.
void tst_ResultTable::changeSignals_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("rowChanges");   // visibleRowsAboutToChange/visibleRowsChanged pairs
    QTest::addColumn<QString>("values");   // valuesChanged arguments "row,field", or "" for none
    QTest::addColumn<int>("currentMoves"); // currentChanged count

    QTest::newRow("move_cursor") << "move" << 0 << "" << 1;
    QTest::newRow("sort") << "sort" << 1 << "" << 1;
    QTest::newRow("filter") << "filter" << 1 << "" << 1;
    QTest::newRow("reload") << "reload" << 1 << "" << 1;
    QTest::newRow("close") << "close" << 1 << "" << 1;
    QTest::newRow("append_row") << "append" << 1 << "" << 1;
    // Row "b" is edited; its row is reported with field -1, while a format change reports field 1
    // with row -1.
    QTest::newRow("edit_to_new_value") << "edit_new" << 0 << "1,-1" << 0;
    // 2.5 is the value row "b" already holds, so the post changes nothing and emits nothing.
    QTest::newRow("edit_to_same_value_is_silent") << "edit_same" << 0 << "" << 0;
    QTest::newRow("cancel_is_silent") << "cancel" << 0 << "" << 0;
    QTest::newRow("new_display_format") << "format_new" << 0 << "-1,1" << 0;
    // "0.00" is the format set before the spies were connected, so setting it again emits nothing.
    QTest::newRow("same_display_format_is_silent") << "format_same" << 0 << "" << 0;
}

void tst_ResultTable::changeSignals() {
    QFETCH(QString, operation);
    QFETCH(int, rowChanges);
    QFETCH(QString, values);
    QFETCH(int, currentMoves);

    ResultTable t;
    const QList<FieldDef> defs{fd("K"), fd("V", FieldKind::ftFloat)};
    fill(t, defs, {{"a", 1.5}, {"b", 2.5}, {"c", 0.5}});
    // Record 2 is "b", storage row 1, the row the edit cases change.
    t.setRecNo(2);
    t.setDisplayFormat(1, QStringLiteral("0.00"));
    // Every about-to-change is answered by exactly one change, with nothing else emitted in between.
    QStringList order;
    connect(&t, &ResultTable::visibleRowsAboutToChange, &t, [&] { order << "about"; });
    connect(&t, &ResultTable::visibleRowsChanged, &t, [&] { order << "rows"; });
    connect(&t, &ResultTable::valuesChanged, &t,
            [&](int row, int field) { order << QStringLiteral("values %1,%2").arg(row).arg(field); });
    connect(&t, &ResultTable::currentChanged, &t, [&] { order << "current"; });

    if (operation == "move") {
        t.next();
    } else if (operation == "sort") {
        t.setIndexFieldNames(QStringLiteral("V"));
    } else if (operation == "filter") {
        t.setOnFilterRecord([](const ResultTable& table, int row) { return table.asFloat(row, 1) > 1; });
        t.setFiltered(true);
    } else if (operation == "reload") {
        // A reload that replaces all rows also moves the cursor, giving one pair and one move.
        fill(t, defs, {{"x", 1.0}});
    } else if (operation == "close") {
        t.close();
    } else if (operation == "append") {
        t.append();
        t.setFieldValue(0, QStringLiteral("d"));
        t.post();
    } else if (operation.startsWith("edit")) {
        t.edit();
        t.setFieldValue(1, operation == "edit_new" ? 9.0 : 2.5);
        t.post();
    } else if (operation == "cancel") {
        t.edit();
        t.setFieldValue(1, 9.0);
        t.cancel();
    } else if (operation.startsWith("format")) {
        t.setDisplayFormat(1, operation == "format_new" ? QStringLiteral("0.000") : QStringLiteral("0.00"));
    }

    // Expected order: every row-change pair first, then the values signal, then the cursor moves.
    QStringList expected;
    for (int i = 0; i < rowChanges; ++i)
        expected << "about"
                 << "rows";
    if (!values.isEmpty())
        expected << "values " + values;
    for (int i = 0; i < currentMoves; ++i)
        expected << "current";
    QCOMPARE(order, expected);
}

// copyFrom takes the source's definitions, display formats and rows; the test then checks that
// writes on either side leave the other unchanged.
void tst_ResultTable::copyFromSharesUntilWritten() {
    ResultTable source;
    const QList<FieldDef> defs{fd("K"), fd("N", FieldKind::ftInteger), fd("D", FieldKind::ftDateTime)};
    const QDateTime when(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
    fill(source, defs, {{"b", 2, when}, {"a", QVariant(), QVariant()}, {"c", 3, when.addDays(1)}});
    source.setDisplayFormat(2, QStringLiteral("dd.MM.yyyy"));

    ResultTable copy;
    // Set while the copy is still inactive; the setting is kept and applied to the copied rows.
    copy.setIndexFieldNames(QStringLiteral("K")); // the copy's own order applies to the copied rows
    QSignalSpy rows(&copy, &ResultTable::visibleRowsChanged);
    copy.copyFrom(source);
    // Copying into the table emits one row change.
    QCOMPARE(rows.count(), 1);
    QVERIFY(copy.Active());
    QCOMPARE(copy.FieldDefs().size(), 3);
    QCOMPARE(copy.fieldKind(1), FieldKind::ftInteger);
    QCOMPARE(copy.DisplayFormat(2), QStringLiteral("dd.MM.yyyy"));
    // The copy shows a, b, c under its own order, while the source keeps storage order b, a, c.
    QCOMPARE(visibleTexts(copy), (QStringList{"a", "b", "c"}));
    QCOMPARE(visibleTexts(source), (QStringList{"b", "a", "c"}));
    QVERIFY(copy.isNull(1, 1));
    QCOMPARE(copy.asDateTime(0, 2), when);
    QCOMPARE(copy.displayText(0, 2), QStringLiteral("31.03.2024"));

    // Writing either side leaves the other as it was.
    copy.setRecNo(1);
    copy.edit();
    copy.setFieldValue(0, QStringLiteral("changed"));
    copy.setFieldValue(1, 7);
    copy.post();
    QCOMPARE(source.asString(1, 0), QStringLiteral("a"));
    QVERIFY(source.isNull(1, 1));
    // Reloading the source with one row leaves the copy's three rows, including the edited one, as
    // they were.
    fill(source, defs, {{"z", 1, QVariant()}});
    QCOMPARE(copy.storageRowCount(), 3);
    QCOMPARE(copy.asString(0, 0), QStringLiteral("b"));
    QCOMPARE(copy.asString(1, 0), QStringLiteral("changed"));
    QCOMPARE(copy.asInteger(1, 1), 7);

    // A closed source closes the copy.
    source.close();
    // Copying from a closed source closes the copy, yet the copy's own index names remain.
    copy.copyFrom(source);
    QVERIFY(!copy.Active());
    QCOMPARE(copy.IndexFieldNames(), QStringLiteral("K"));
}

void tst_ResultTable::displayText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    auto k = [](FieldKind kind) { return int(kind); };
    // The decimal separator comes from the default locale, so expected texts hold whatever
    // separator the run uses.
    const QString sep = QLocale().decimalPoint();
    // 3.14159 with four decimals rounds to 3.1416.
    QTest::newRow("float_four_decimals")
        << k(FieldKind::ftFloat) << QVariant(3.14159) << "#########0.0000" << QString("3" + sep + "1416");
    // No decimals: -2.5 rounds away from zero to -3, and no separator is shown.
    QTest::newRow("float_no_decimals") << k(FieldKind::ftFloat) << QVariant(-2.5) << "#########0."
                                       << "-3";
    // An empty format gives the plain text of the value.
    QTest::newRow("float_no_format") << k(FieldKind::ftFloat) << QVariant(0.1) << ""
                                     << "0.1";
    QTest::newRow("datetime_pattern")
        << k(FieldKind::ftDateTime) << QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 7)))
        << "yyyy/MM/dd HH:mm"
        << "2024/03/01 09:07";
    // Even for 1.5e40 no exponent appears; the integer part is written out in full, digits taken
    // from the double, followed by four decimals.
    QTest::newRow("huge_float_without_exponent")
        << k(FieldKind::ftFloat) << QVariant(1.5e40) << "#########0.0000"
        << QString("15000000000000001060141952447820087689216" + sep + "0000");
    // A null value shows as empty text whatever the format.
    QTest::newRow("null_is_empty") << k(FieldKind::ftFloat) << QVariant() << "#########0.00"
                                   << "";
}

void tst_ResultTable::displayText() {
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    ResultTable t;
    fill(t, {fd("V", FieldKind(kind))}, {{value}});
    t.setDisplayFormat(0, format);
    QCOMPARE(t.displayText(0, 0), shown);
    // The cursor stands on the only row, so the cursor read must match the read by storage row.
    QCOMPARE(t.fieldDisplayText(0), shown);
}

// QTEST_GUILESS_MAIN makes a main that runs the cases under a QCoreApplication; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ResultTable)
#include "tst_ResultTable.moc"
