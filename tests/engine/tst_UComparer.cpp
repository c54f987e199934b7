// Tests of the comparer: column pairing, key search, value texts, row states, differing columns, row numbers.
#include "UComparer.h"

#include "EngineFixtures.h"
#include "ResultTable.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// "NAME" or "NAME:kind" with kind one of int, largeint, smallint, word, bool, float, currency, date,
// datetime, bcd, timestamp, blob; plain names are strings.
FieldDef parseField(const QString& spec) {
    // The name is the text before the first colon and the kind is everything after it, so "N:int"
    // gives name "N" and kind "int", while "K" gives an empty kind.
    const QString name = spec.section(QLatin1Char(':'), 0, 0);
    const QString kind = spec.section(QLatin1Char(':'), 1);
    // The table is built once, on the first call, and is shared by all later calls; "fmtbcd" is
    // accepted here as well and maps to ftFMTBcd.
    static const QHash<QString, FieldKind> kinds{
        {"int", FieldKind::ftInteger},         {"largeint", FieldKind::ftLargeint},
        {"smallint", FieldKind::ftSmallint},   {"word", FieldKind::ftWord},
        {"bool", FieldKind::ftBoolean},        {"float", FieldKind::ftFloat},
        {"currency", FieldKind::ftCurrency},   {"date", FieldKind::ftDate},
        {"datetime", FieldKind::ftDateTime},   {"bcd", FieldKind::ftBCD},
        {"timestamp", FieldKind::ftTimeStamp}, {"blob", FieldKind::ftBlob},
        {"fmtbcd", FieldKind::ftFMTBcd}};
    // An empty kind and an unknown kind both give a string column, so a misspelt kind such as
    // "N:integer" quietly yields a string field rather than failing.
    return fd(name, kind.isEmpty() ? FieldKind::ftString : kinds.value(kind, FieldKind::ftString));
}

// Parses each spec in order and fills a new table with the rows. The unique_ptr keeps ownership in
// the test while CompareTables is handed raw pointers.
std::unique_ptr<ResultTable> makeTable(const QStringList& fields, const QList<QVariantList>& rows) {
    QList<FieldDef> defs;
    for (const QString& f : fields)
        defs.append(parseField(f));
    auto t = std::make_unique<ResultTable>();
    fill(*t, defs, rows);
    return t;
}

// Walks storage rows 0..storageRowCount()-1 rather than the sorted or filtered view, so the list
// lines up with the order in which the rows were filled. isRight picks which side's lines the
// comparer consults.
QList<int> statesOf(const TComparer& c, const ResultTable& t, bool isRight) {
    QList<int> states;
    for (int r = 0; r < t.storageRowCount(); ++r)
        states.append(c.RowStateOfRow(t, r, isRight));
    return states;
}

// Short names for the row states keep the expected-state lists in the data rows compact.
constexpr int LO = LeftOnly, RO = RightOnly, M = Matching, D = Different;
// A default-constructed QVariant, used in data rows as a null cell.
const QVariant null;

} // namespace

using Rows = QList<QVariantList>;

// QTest calls init before each test function and cleanup after it, so every test function runs
// with its own TempSettings, which is destroyed when that function ends.
class tst_UComparer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }

    // Each *_data function fills the table for the test function of the same name, and QTest runs
    // that function once per row, fetching the columns with QFETCH.
    void rowStates_data();
    void rowStates();
    void differentColumns_data();
    void differentColumns();
    void rowNumbers();
    void partnerRowsAndDifferingColumns();
    void defaultMaskKeepsTheCentury();
    void keySearchWithUniqueColumnLast();
    void displayFormatsAndCommonNames();
    void valueText_data();
    void valueText();
    void normaliseWhiteSpace_data();
    void normaliseWhiteSpace();
    void firstDifference_data();
    void firstDifference();
    void mapFields();
    void lineTexts();
    void keySearchIgnoresFilterAndRestoresTable();
    void missingTables();
    void stepByStepEqualsCompareTables();
    void cacheAndStaleTables();
    void linesKeepTheirTexts();

private:
    // Owned here and replaced per test function by init and cleanup.
    std::unique_ptr<TempSettings> m_settings;
};

// keyCount is the number of leading columns the comparer is expected to pick as the key. decimals
// is the rounding used for float-like columns. The two state lists hold the expected RowStateOfRow
// per storage row.
void tst_UComparer::rowStates_data() {
    QTest::addColumn<QStringList>("leftFields");
    QTest::addColumn<Rows>("leftRows");
    QTest::addColumn<QStringList>("rightFields");
    QTest::addColumn<Rows>("rightRows");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("ignoreWhiteSpace");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<QList<int>>("leftStates");
    QTest::addColumn<QList<int>>("rightStates");

    // Shared three-column layout for the rows that need a key wider than one column.
    const QStringList abc{"A", "B", "C"};
    // "x" repeats in column A, so A alone is not unique but A+B is, giving a key of 2. (x,1,p) is
    // equal on both sides; (x,2,q) against (x,2,r) differs in C. The right list follows right
    // storage order, hence D then M.
    QTest::newRow("key_grows_when_first_column_repeats")
        << abc << Rows{{"x", "1", "p"}, {"x", "2", "q"}} << abc << Rows{{"x", "2", "r"}, {"x", "1", "p"}}
        << false << false << false << 4 << 2 << QList<int>{M, D} << QList<int>{D, M};
    // Both left rows are identical, so no leading run is unique and the key spans both columns.
    // Right "A","B" finds that key because key case is ignored. Both left rows share the one key
    // and so share its Matching state, while (c,d) exists only on the right.
    QTest::newRow("identical_rows_collapse_whole_row_key")
        << QStringList{"A", "B"} << Rows{{"a", "b"}, {"a", "b"}} << QStringList{"A", "B"}
        << Rows{{"A", "B"}, {"c", "d"}} << false << false << false << 4 << 2 << QList<int>{M, M}
        << QList<int>{M, RO};
    // The key "abc" pairs with "ABC", but the data values "x" and "X" are compared with case, so
    // the pair is Different.
    QTest::newRow("key_case_ignored_data_case_counts")
        << QStringList{"K", "V"} << Rows{{"abc", "x"}} << QStringList{"K", "V"} << Rows{{"ABC", "X"}} << false
        << false << false << 4 << 1 << QList<int>{D} << QList<int>{D};
    // The same rows as the previous case, but with the case option set the data is upper-cased
    // before comparing, and "x" equals "X".
    QTest::newRow("case_insensitive_option_upper_cases_data")
        << QStringList{"K", "V"} << Rows{{"abc", "x"}} << QStringList{"K", "V"} << Rows{{"ABC", "X"}} << false
        << true << false << 4 << 1 << QList<int>{M} << QList<int>{M};
    // Key case is ignored beyond ASCII as well: "müller" and "MÜLLER" are one key.
    QTest::newRow("key_case_ignored_beyond_ascii")
        << QStringList{"K", "V"} << Rows{{"müller", "1"}} << QStringList{"K", "V"} << Rows{{"MÜLLER", "1"}}
        << false << false << false << 4 << 1 << QList<int>{M} << QList<int>{M};
    // A null cell and an empty string give the same value text, so the rows match.
    QTest::newRow("null_equals_empty_text")
        << QStringList{"K", "V"} << Rows{{"k", null}} << QStringList{"K", "V"} << Rows{{"k", ""}} << false
        << false << false << 4 << 1 << QList<int>{M} << QList<int>{M};
    // An integer column gives the padded text "00000042" (see integer_padded) and the string
    // column gives "42". Because the kinds differ in this way, the values differ.
    QTest::newRow("integer_against_text_column")
        << QStringList{"K", "N:int"} << Rows{{"k", 42}} << QStringList{"K", "N"} << Rows{{"k", "42"}} << false
        << false << false << 4 << 1 << QList<int>{D} << QList<int>{D};
    // At 4 decimals, 1.00001 and 1.00004 both round to 1.0000 and match, while 1.0001 and 1.0002
    // stay apart.
    QTest::newRow("floats_agree_to_four_decimals")
        << QStringList{"K", "F:float"} << Rows{{"a", 1.00001}, {"b", 1.0001}} << QStringList{"K", "F:float"}
        << Rows{{"a", 1.00004}, {"b", 1.0002}} << false << false << false << 4 << 1 << QList<int>{M, D}
        << QList<int>{M, D};
    // At 2 decimals, 1.0001 and 1.0002 both become 1.00, and a float column pairs with a currency
    // column.
    QTest::newRow("floats_agree_to_two_decimals")
        << QStringList{"K", "F:float"} << Rows{{"b", 1.0001}} << QStringList{"K", "F:currency"}
        << Rows{{"b", 1.0002}} << false << false << false << 2 << 1 << QList<int>{M} << QList<int>{M};
    // With the option on, "a  b\t" normalises to "a b", the same as the right value.
    QTest::newRow("white_space_normalised")
        << QStringList{"K", "V"} << Rows{{"k", "a  b\t"}} << QStringList{"K", "V"} << Rows{{"k", "a b"}}
        << false << false << true << 4 << 1 << QList<int>{M} << QList<int>{M};
    // The same values without the option are compared as they are, so the extra blank and the tab
    // make them differ.
    QTest::newRow("white_space_counts_without_option")
        << QStringList{"K", "V"} << Rows{{"k", "a  b\t"}} << QStringList{"K", "V"} << Rows{{"k", "a b"}}
        << false << false << false << 4 << 1 << QList<int>{D} << QList<int>{D};
    // Pairing by position: left columns D and E have no partner and are ignored, so only A..C take
    // part.
    QTest::newRow("by_position_five_against_three")
        << QStringList{"A", "B", "C", "D", "E"} << Rows{{"k", "1", "2", "x", "y"}}
        << QStringList{"A", "B", "C"} << Rows{{"k", "1", "2"}} << false << false << false << 4 << 1
        << QList<int>{M} << QList<int>{M};
    // By name, both "V" and "v" match the left "V" ignoring case. The later one, "v" with value
    // "new", is used, so the row matches. "id" pairs with "ID".
    QTest::newRow("by_name_last_equal_right_name_wins")
        << QStringList{"ID", "V"} << Rows{{"1", "new"}} << QStringList{"V", "id", "v"}
        << Rows{{"old", "1", "new"}} << true << false << false << 4 << 1 << QList<int>{M} << QList<int>{M};
    // The right rows k and K are one key ignoring case. The left (k,b) is expected to match (K,b).
    // Both right rows share that key and so report its Matching state.
    QTest::newRow("duplicate_right_keys_first_sorting_line_found")
        << QStringList{"K", "V"} << Rows{{"k", "b"}} << QStringList{"K", "V"} << Rows{{"k", "c"}, {"K", "b"}}
        << false << false << false << 4 << 1 << QList<int>{M} << QList<int>{M, M};
    // The right rows are the same key and their data is equal ignoring case. The row that is kept,
    // (k,b), differs in case from the left (k,B), so every row reports Different.
    QTest::newRow("duplicate_right_keys_equal_ignoring_case_first_row_kept")
        << QStringList{"K", "V"} << Rows{{"k", "B"}} << QStringList{"K", "V"} << Rows{{"k", "b"}, {"K", "B"}}
        << false << false << false << 4 << 1 << QList<int>{D} << QList<int>{D, D};
    // An empty left side gives no left states, and every right row is RightOnly.
    QTest::newRow("empty_left_table")
        << QStringList{"K", "V"} << Rows{} << QStringList{"K", "V"} << Rows{{"a", "1"}, {"b", "2"}} << false
        << false << false << 4 << 1 << QList<int>{} << QList<int>{RO, RO};
    // The mirror case: the left row is LeftOnly and there are no right states.
    QTest::newRow("empty_right_table")
        << QStringList{"K", "V"} << Rows{{"a", "1"}} << QStringList{"K", "V"} << Rows{} << false << false
        << false << 4 << 1 << QList<int>{LO} << QList<int>{};
    // With the values joined by the separator "ü", ("aü", "b") and ("a", "üb") would give the same text.
    QTest::newRow("separator_inside_data_values")
        << abc << Rows{{"k", "aü", "b"}} << abc << Rows{{"k", "a", "üb"}} << false << false << false << 4 << 1
        << QList<int>{D} << QList<int>{D};
    // Both "aü" and "a" repeat in A, so the key is A+B. The key texts must stay apart even though
    // ("aü","b") and ("a","üb") have the same characters in sequence. Only (a,üb,3) pairs with the
    // right row.
    QTest::newRow("separator_inside_key_values")
        << abc << Rows{{"aü", "b", "1"}, {"aü", "c", "2"}, {"a", "üb", "3"}, {"a", "x", "4"}} << abc
        << Rows{{"a", "üb", "3"}} << false << false << false << 4 << 2 << QList<int>{LO, LO, M, LO}
        << QList<int>{M};
    // Binary values are not UTF-8: read as text, both keys would be one replacement character and a byte.
    QTest::newRow("binary_keys_matched_byte_for_byte")
        << QStringList{"K:blob", "V"}
        << Rows{{QByteArray("\x80\x01", 2), "a"}, {QByteArray("\x81\x01", 2), "b"}}
        << QStringList{"K:blob", "V"}
        << Rows{{QByteArray("\x81\x01", 2), "b"}, {QByteArray("\x80\x01", 2), "z"}} << false << false << false
        << 4 << 1 << QList<int>{D, M} << QList<int>{M, D};
    // A key that starts with U+FEFF is kept as a separate key from plain "x"; the mark is not
    // stripped.
    const QString bomX = QString(QChar(0xFEFF)) + "x";
    // (x,2) matches across the sides, while the keys starting with the mark pair with each other
    // and differ in V, 1 against 3.
    QTest::newRow("byte_order_mark_starts_a_different_key")
        << QStringList{"K", "V"} << Rows{{bomX, "1"}, {"x", "2"}} << QStringList{"K", "V"}
        << Rows{{"x", "2"}, {bomX, "3"}} << false << false << false << 4 << 1 << QList<int>{D, M}
        << QList<int>{M, D};
    // Decimals of different scale are the same numbers.
    QTest::newRow("decimals_of_different_scale_match")
        << QStringList{"K", "V:bcd"} << Rows{{"a", "12.50"}, {"b", "7.00"}, {"c", "-0.00"}}
        << QStringList{"K", "V:fmtbcd"} << Rows{{"a", "12.500"}, {"b", "7.000"}, {"c", "0"}} << false << false
        << false << 4 << 1 << QList<int>{M, M, M} << QList<int>{M, M, M};
    // "12.5" and "12.50" are one key, as are "3" and "3.000". The second pair then differs in
    // data, y against z.
    QTest::newRow("decimal_keys_of_different_scale_match")
        << QStringList{"K:bcd", "V"} << Rows{{"12.5", "x"}, {"3", "y"}} << QStringList{"K:bcd", "V"}
        << Rows{{"12.50", "x"}, {"3.000", "z"}} << false << false << false << 4 << 1 << QList<int>{M, D}
        << QList<int>{M, D};
    // Numbers of different kinds on the two sides go through one rule.
    QTest::newRow("float_against_decimal_through_number_format")
        << QStringList{"K", "V:float"} << Rows{{"a", 0.99}, {"b", 1.0}, {"c", 2.0}}
        << QStringList{"K", "V:bcd"} << Rows{{"a", "0.99"}, {"b", "1.00"}, {"c", "2.01"}} << false << false
        << false << 4 << 1 << QList<int>{M, M, D} << QList<int>{M, M, D};
    // At 2 decimals the float sum 12.299999999999999 rounds to 12.30, which is the value of the
    // numeric "12.3000".
    QTest::newRow("float_sum_against_numeric_at_two_decimals")
        << QStringList{"K", "S:float"} << Rows{{"g", 12.299999999999999}} << QStringList{"K", "S:bcd"}
        << Rows{{"g", "12.3000"}} << false << false << false << 2 << 1 << QList<int>{M} << QList<int>{M};
    // 5 equals "5.00". Against "5.001" the values differ, because 5.001 is not the number 5.
    QTest::newRow("integer_against_decimal_exact")
        << QStringList{"K", "V:int"} << Rows{{"a", 5}, {"b", 5}} << QStringList{"K", "V:bcd"}
        << Rows{{"a", "5.00"}, {"b", "5.001"}} << false << false << false << 4 << 1 << QList<int>{M, D}
        << QList<int>{M, D};
    // int and word are both integer kinds, so 7 against 7 matches even though their value texts
    // differ ("00000007" and "7").
    QTest::newRow("integer_against_word")
        << QStringList{"K", "V:int"} << Rows{{"a", 7}} << QStringList{"K", "V:word"} << Rows{{"a", 7}}
        << false << false << false << 4 << 1 << QList<int>{M} << QList<int>{M};
    // The integer key 1 finds the float key 1.0. The key 2 against 2.5 forms two separate keys,
    // one LeftOnly and one RightOnly.
    QTest::newRow("integer_against_float_key")
        << QStringList{"K:int", "V"} << Rows{{1, "x"}, {2, "y"}} << QStringList{"K:float", "V"}
        << Rows{{1.0, "x"}, {2.5, "y"}} << false << false << false << 4 << 1 << QList<int>{M, LO}
        << QList<int>{M, RO};
    // true compares as 1 and false as 0, so true against 2 differs.
    QTest::newRow("boolean_against_integer_as_one_and_zero")
        << QStringList{"K", "V:bool"} << Rows{{"a", true}, {"b", false}, {"c", true}}
        << QStringList{"K", "V:smallint"} << Rows{{"a", 1}, {"b", 0}, {"c", 2}} << false << false << false
        << 4 << 1 << QList<int>{M, M, D} << QList<int>{M, M, D};
    // In contrast to the mixed numeric kinds above, an integer against a string column keeps the
    // per-kind text, so 5 against "5" differs.
    QTest::newRow("same_kinds_keep_their_rules")
        << QStringList{"K", "V:int"} << Rows{{"a", 5}} << QStringList{"K", "V"} << Rows{{"a", "5"}} << false
        << false << false << 4 << 1 << QList<int>{D} << QList<int>{D};
    // "Case insensitive" ignores letter case in data the way keys ignore it.
    QTest::newRow("case_insensitive_folds_data_beyond_ascii")
        << QStringList{"K", "V"} << Rows{{"k", "ANTÔNIO CARLOS JOBIM"}} << QStringList{"K", "V"}
        << Rows{{"k", "Antônio Carlos Jobim"}} << false << true << false << 4 << 1 << QList<int>{M}
        << QList<int>{M};
    // Without the option, the data values "ANTÔNIO" and "ANTôNIO" differ in case and so differ.
    QTest::newRow("case_counts_beyond_ascii_without_option")
        << QStringList{"K", "V"} << Rows{{"k", "ANTÔNIO"}} << QStringList{"K", "V"} << Rows{{"k", "ANTôNIO"}}
        << false << false << false << 4 << 1 << QList<int>{D} << QList<int>{D};
    // Date-times in the hour daylight saving skips (in Berlin) are values like any other.
    QTest::newRow("skipped_hour_date_times_differ")
        << QStringList{"K", "T:datetime"}
        << Rows{{"a", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)}, {"b", QVariant()}}
        << QStringList{"K", "T:datetime"}
        << Rows{{"a", QDateTime(QDate(2024, 3, 31), QTime(2, 45), Qt::UTC)},
                {"b", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)}}
        << false << false << false << 4 << 1 << QList<int>{D, D} << QList<int>{D, D};
    // An "=" inside a value must not move the border between key and data. Key "a=b" pairs with
    // "A=B". Key "a" carries the data "=b1" against "=b2", which differ.
    QTest::newRow("equals_sign_inside_key")
        << QStringList{"K", "V"} << Rows{{"a=b", "1"}, {"a", "=b1"}} << QStringList{"K", "V"}
        << Rows{{"A=B", "1"}, {"a", "=b2"}} << false << false << false << 4 << 1 << QList<int>{M, D}
        << QList<int>{M, D};
}

// Builds both tables, sets the options, then runs one full comparison, so every later answer comes
// from that single run.
void tst_UComparer::rowStates() {
    QFETCH(QStringList, leftFields);
    QFETCH(Rows, leftRows);
    QFETCH(QStringList, rightFields);
    QFETCH(Rows, rightRows);
    QFETCH(bool, byName);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, ignoreWhiteSpace);
    QFETCH(int, decimals);
    QFETCH(int, keyCount);
    QFETCH(QList<int>, leftStates);
    QFETCH(QList<int>, rightStates);

    auto left = makeTable(leftFields, leftRows);
    auto right = makeTable(rightFields, rightRows);
    TComparer c;
    c.Options.SetCaseInsensitive(caseInsensitive);
    c.Options.SetIgnoreWhiteSpace(ignoreWhiteSpace);
    c.Options.SetDecimalPoints(decimals);
    // byName chooses between pairing columns by name and pairing them by position.
    c.CompareTables(left.get(), right.get(), byName);

    // Checks the chosen key width before the per-row states, because the states depend on how many
    // columns form the key.
    QCOMPARE(c.KeyCount, keyCount);
    QCOMPARE(statesOf(c, *left, false), leftStates);
    QCOMPARE(statesOf(c, *right, true), rightStates);
    // The answers by key text are the same as the answers by row, on both sides.
    for (bool isRight : {false, true}) {
        const ResultTable& t = isRight ? *right : *left;
        for (int r = 0; r < t.storageRowCount(); ++r) {
            const QString key = c.KeyTextOfRow(t, r, isRight);
            QCOMPARE(int(c.GetRowState(key)), int(c.RowStateOfRow(t, r, isRight)));
            // RowNumberOf counts from 1 and returns -1 for an unknown key (see rowNumbers), so
            // every row that was read must have a number.
            QVERIFY(c.RowNumberOf(key, isRight) >= 1);
        }
    }
}

// expected holds one entry per left row: the differing data column names joined by commas, an
// empty string for an equal row, or "Unmatched row" when the right side lacks the key.
void tst_UComparer::differentColumns_data() {
    QTest::addColumn<Rows>("leftRows");
    QTest::addColumn<Rows>("rightRows");
    QTest::addColumn<QStringList>("expected"); // per left row

    // Both PRICE and QTY differ, and they are listed in column order.
    QTest::newRow("price_and_qty_differ_in_column_order")
        << Rows{{1, "Pen", 1.5, 10}} << Rows{{1, "Pen", 1.75, 11}} << QStringList{"PRICE,QTY"};
    QTest::newRow("matching_row_is_empty")
        << Rows{{2, "Ink", 3.0, 1}} << Rows{{2, "Ink", 3.0, 1}} << QStringList{""};
    QTest::newRow("missing_on_right_is_unmatched")
        << Rows{{3, "Cap", 1.0, 1}} << Rows{{4, "Cap", 1.0, 1}} << QStringList{"Unmatched row"};
    // NAME ends with the separator character on the left. The mismatch must still be reported as
    // NAME and not shifted onto a later column.
    QTest::newRow("separator_inside_value_names_the_right_column")
        << Rows{{5, "Müllerü", 2.0, 7}} << Rows{{5, "Müller", 2.0, 7}} << QStringList{"NAME"};
    // Only the last column differs in the first row. The second row is equal and gives an empty
    // text.
    QTest::newRow("only_last_column") << Rows{{6, "ü", 2.0, 7}, {7, "a", 1.0, 1}}
                                      << Rows{{6, "ü", 2.0, 8}, {7, "a", 1.0, 1}} << QStringList{"QTY", ""};
}

// ID is unique in every row set here, so it alone is the key, and the remaining three columns are
// the data columns.
void tst_UComparer::differentColumns() {
    QFETCH(Rows, leftRows);
    QFETCH(Rows, rightRows);
    QFETCH(QStringList, expected);
    const QStringList fields{"ID:int", "NAME", "PRICE:float", "QTY:int"};
    auto left = makeTable(fields, leftRows);
    auto right = makeTable(fields, rightRows);
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(c.DataFieldNames, (QStringList{"NAME", "PRICE", "QTY"}));
    for (int r = 0; r < left->storageRowCount(); ++r) {
        // The key-text form and the storage-row form must agree for every left row.
        QCOMPARE(c.DifferentColumns(c.KeyTextOfRow(*left, r, false)), expected[r]);
        QCOMPARE(c.DifferentColumnsOfRow(*left, r, false), expected[r]);
    }
}

// Sorting by K at comparison time puts the left rows in the order a, b, c; row numbers count in
// that order, starting at 1.
void tst_UComparer::rowNumbers() {
    auto left = makeTable({"K", "V"}, {{"c", "1"}, {"a", "2"}, {"b", "3"}});
    auto right = makeTable({"K", "V"}, {{"B", "3"}, {"d", "4"}});
    left->setIndexFieldNames(QStringLiteral("K")); // a, b, c
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(c.RowNumberOf(QStringLiteral("c"), false), 3);
    // The lookup ignores letter case, so "A" finds "a".
    QCOMPARE(c.RowNumberOf(QStringLiteral("A"), false), 1); // letter case ignored
    // The right row stored as "B" is found as "b" and is right row 1.
    QCOMPARE(c.RowNumberOf(QStringLiteral("b"), true), 1);
    // "d" exists only on the right, and "a" only on the left, so each lookup on the other side
    // gives -1.
    QCOMPARE(c.RowNumberOf(QStringLiteral("d"), false), -1);
    QCOMPARE(c.RowNumberOf(QStringLiteral("a"), true), -1);
    // Re-sorting after the comparison does not change the recorded numbers.
    left->setIndexFieldNames(QString());
    QCOMPARE(c.RowNumberOf(QStringLiteral("c"), false), 3);
    // LeftLines holds one line per left row, and its first line carries row number 1.
    QCOMPARE(c.LeftLines.count(), 3);
    QCOMPARE(c.LeftLines.rowNumber(0), 1);
}

void tst_UComparer::partnerRowsAndDifferingColumns() {
    // The right side is in another order and has a key of its own; its table is sorted after the
    // comparison, which leaves storage rows (what the answers are) as they were.
    const QStringList fields{"ID:int", "NAME", "PRICE:float", "QTY:int"};
    auto left = makeTable(fields, {{1, "Pen", 1.5, 10}, {2, "Ink", 3.0, 1}, {3, "Cap", 1.0, 1}});
    auto right = makeTable(fields, {{4, "Box", 1.0, 1}, {2, "Ink", 3.0, 1}, {1, "Pen", 1.75, 11}});
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    right->setIndexFieldNames(QStringLiteral("NAME"));

    // Left Pen (ID 1) pairs with right storage row 2 and Ink with right row 1. Cap (ID 3) has no
    // partner. From the right, row 2 maps back to left row 0, while Box (ID 4) has none. The
    // out-of-range row 9 also gives -1.
    QCOMPARE(c.PartnerRowOf(*left, 0, false), 2);
    QCOMPARE(c.PartnerRowOf(*left, 1, false), 1);
    QCOMPARE(c.PartnerRowOf(*left, 2, false), -1);
    QCOMPARE(c.PartnerRowOf(*right, 2, true), 0);
    QCOMPARE(c.PartnerRowOf(*right, 0, true), -1);
    QCOMPARE(c.PartnerRowOf(*left, 9, false), -1);

    // Indexes count every column from 0, including the key, so PRICE is 2 and QTY is 3. Both sides
    // report the same pair.
    QCOMPARE(c.DifferentColumnIndexesOfRow(*left, 0, false), (QList<int>{2, 3}));
    QCOMPARE(c.DifferentColumnIndexesOfRow(*right, 2, true), (QList<int>{2, 3}));
    QCOMPARE(c.DifferentColumnIndexesOfRow(*left, 1, false), QList<int>{});
    // An unmatched row has no differing columns, only an empty list.
    QCOMPARE(c.DifferentColumnIndexesOfRow(*left, 2, false), QList<int>{}); // unmatched
    QCOMPARE(c.DifferentColumnIndexes(c.KeyTextOfRow(*left, 0, false)), (QList<int>{2, 3}));
    QCOMPARE(c.DifferentColumnsOfRow(*left, 0, false), QStringLiteral("PRICE,QTY"));

    // A table changed since the comparison is answered through its row's key text.
    left->setRecNo(1);
    left->edit();
    left->setFieldValue(3, 11);
    left->post();
    // Row 0 keeps its key ID 1, so its partner is still found. The differing columns are still
    // {2,3} even though QTY now equals the right's 11: the answer recorded at comparison time is
    // returned, not recomputed.
    QCOMPARE(c.PartnerRowOf(*left, 0, false), 2);
    QCOMPARE(c.DifferentColumnIndexesOfRow(*left, 0, false), (QList<int>{2, 3})); // recorded answer
}

void tst_UComparer::defaultMaskKeepsTheCentury() {
    // The US short date has a two-digit year: 1999 and 2099 must still differ.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The guard restores the system locale when the function returns, including an early return
    // from a failed QCOMPARE, so other tests keep their locale.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    auto left = makeTable({"K", "T:datetime"}, {{"a", QDateTime(QDate(1999, 5, 1), QTime(10, 0))}});
    auto right = makeTable({"K", "T:datetime"}, {{"a", QDateTime(QDate(2099, 5, 1), QTime(10, 0))}});
    TComparer c;
    // The default mask is taken from the locale's short format, but with a four-digit year.
    QCOMPARE(c.Options.DateTimeMask, QStringLiteral("M/d/yyyy h:mm AP"));
    c.CompareTables(left.get(), right.get(), false);
    // With the full year in the mask, the two dates give different texts.
    QCOMPARE(statesOf(c, *left, false), QList<int>{D});
}

void tst_UComparer::keySearchWithUniqueColumnLast() {
    // Rows repeat in every leading run of columns but the whole row; and a run that is unique only ignoring
    // nothing but letter case is not unique.
    const QStringList fields{"A", "B", "C", "D"};
    // A, A+B and A+B+C all repeat ("x","y","1" occurs twice), so only all four columns are unique.
    // The empty right table does not affect the key search.
    auto t = makeTable(fields, {{"x", "y", "1", "p"}, {"x", "y", "1", "q"}, {"x", "y", "2", "p"}});
    auto other = makeTable(fields, {});
    TComparer c;
    c.CompareTables(t.get(), other.get(), false);
    QCOMPARE(c.KeyCount, 4);
    // "Straße" and "STRAßE" are equal ignoring case, so A is not unique and the key grows to A+B.
    auto folded = makeTable({"A", "B"}, {{"Straße", "1"}, {"STRAßE", "2"}, {"x", "3"}});
    c.CompareTables(folded.get(), other.get(), false);
    QCOMPARE(c.KeyCount, 2);
    // A column without a partner on the right adds nothing to the key.
    auto three = makeTable({"A", "B", "C"}, {{"x", "1", "a"}, {"x", "2", "a"}});
    auto two = makeTable({"A", "Z"}, {});
    c.CompareTables(three.get(), two.get(), true);
    // A repeats, and B and C have no partner in {A,Z}. The expected width counts all three left
    // columns.
    QCOMPARE(c.KeyCount, 3);
}

void tst_UComparer::displayFormatsAndCommonNames() {
    ResultTable t;
    fill(t,
         {FieldDef{"F", FieldKind::ftFloat, 0, false}, FieldDef{"C", FieldKind::ftCurrency, 0, false},
          FieldDef{"D", FieldKind::ftDateTime, 0, false}, FieldDef{"Wide", FieldKind::ftString, 60, false},
          FieldDef{"Narrow", FieldKind::ftString, 8, false}},
         {});
    TComparer c;
    c.Options.SetDecimalPoints(2);
    c.Options.SetDateTimeMask(QStringLiteral("dd.MM.yyyy"));
    // The float column gets a pattern with the 2 configured decimals. The currency column gets no
    // format. The datetime column takes the mask. The 60-wide string column is shown 20 wide,
    // while the 8-wide one keeps its width.
    ApplyDisplayFormats(t, c.Options);
    QCOMPARE(t.DisplayFormat(0), QStringLiteral("#########0.00"));
    QCOMPARE(t.DisplayFormat(1), QString());
    QCOMPARE(t.DisplayFormat(2), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(t.DisplayWidth(3), 20);
    QCOMPARE(t.DisplayWidth(4), 8);

    auto left = makeTable({"ID", "Name", "x"}, {});
    auto right = makeTable({"name", "NAME", "id", "y"}, {});
    auto other = makeTable({"z"}, {});
    // Names match ignoring case and each match counts: Name pairs with both "name" and "NAME" for
    // 2, and ID with "id" for 1, giving 3.
    QCOMPARE(CountCommonFieldNames(*left, *right), 3); // Name twice, ID once
    QCOMPARE(CountCommonFieldNames(*left, *other), 0);
}

void tst_UComparer::valueText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("ignoreWhiteSpace");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // The decimal point comes from the current default locale, so the expected float texts follow
    // the machine's locale.
    const QString sep = QLocale().decimalPoint();
    const QString m = QStringLiteral("yyyy-MM-dd HH:mm");
    // Integers are padded with zeros to 8 digits.
    QTest::newRow("integer_padded") << "V:int" << QVariant(42) << false << false << 4 << m << "00000042";
    // The sign goes before the padding: -5 gives "-00000005".
    QTest::newRow("negative_sign_before_padding")
        << "V:smallint" << QVariant(-5) << false << false << 4 << m << "-00000005";
    // A value that already has more than 8 digits is left unpadded.
    QTest::newRow("long_integer_unpadded")
        << "V:int" << QVariant(123456789) << false << false << 4 << m << "123456789";
    QTest::newRow("largeint") << "V:largeint" << QVariant(qint64(-1234567890123)) << false << false << 4 << m
                              << "-1234567890123";
    // Unlike int and smallint, a word value is kept in plain text form without padding.
    QTest::newRow("word_is_text_form") << "V:word" << QVariant(7) << false << false << 4 << m << "7";
    // The boolean text is upper-cased because the case option is on.
    QTest::newRow("boolean_text_upper_cased")
        << "V:bool" << QVariant(true) << true << false << 4 << m << "TRUE";
    // 1.23456 is rounded to 4 decimals, giving 1.2346.
    QTest::newRow("float_rounded") << "V:float" << QVariant(1.23456) << false << false << 4 << m
                                   << QString("1" + sep + "2346");
    // With 0 decimals, 2.5 becomes "3".
    QTest::newRow("float_no_decimals") << "V:float" << QVariant(2.5) << false << false << 0 << m << "3";
    QTest::newRow("currency_two_decimals")
        << "V:currency" << QVariant(2.5) << false << false << 2 << m << QString("2" + sep + "50");
    // -0.00001 rounds to zero, and the expected text carries no minus sign.
    QTest::newRow("tiny_negative_float")
        << "V:float" << QVariant(-0.00001) << false << false << 4 << m << QString("0" + sep + "0000");
    // The mask alone shapes the date-time text; the seconds are dropped because the mask has none.
    QTest::newRow("datetime_mask") << "V:datetime" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)))
                                   << true << true << 4 << m << "2024-02-29 13:05";
    QTest::newRow("date_mask") << "V:date" << QVariant(QDate(1999, 12, 31)) << false << false << 4
                               << "dd/MM/yyyy"
                               << "31/12/1999";
    // With the case option on, the expected text leaves ü and ß as they are and upper-cases the
    // other letters.
    QTest::newRow("upper_cases_only_a_to_z")
        << "V" << QVariant("Müller straße") << true << false << 4 << m << "MüLLER STRAßE";
    // Leading and trailing blanks, tabs and line ends are removed, and the inner run becomes one
    // blank.
    QTest::newRow("white_space_runs_and_ends")
        << "V" << QVariant("  a \t b\r\n") << false << true << 4 << m << "a b";
    // The control characters at the ends sit beside blanks, and the expected text drops them
    // together with the blanks.
    QTest::newRow("control_characters_trimmed_only_beside_blanks") << "V"
                                                                   << QVariant(" \x01"
                                                                               "a\x02 ")
                                                                   << false << true << 4 << m << "a";
    // No blank sits at either end, so the leading \x01 is kept.
    QTest::newRow("control_character_kept_without_blank_end") << "V"
                                                              << QVariant("\x01"
                                                                          "a")
                                                              << false << true << 4 << m
                                                              << "\x01"
                                                                 "a";
    // Trailing zeros of a bcd value are dropped, giving "123.45".
    QTest::newRow("bcd_canonical_text")
        << "V:bcd" << QVariant("123.4500") << true << true << 4 << m << "123.45";
    QTest::newRow("case_folded_beyond_ascii")
        << "V" << QVariant("ANTÔNIO Jobim") << true << false << 4 << m << "ANTôNIO JOBIM";
    // A null integer gives an empty text, not "00000000".
    QTest::newRow("null_is_empty") << "V:int" << QVariant() << false << false << 4 << m << "";
}

// Both value-text accessors are checked against the same single-cell table and must give the same
// text.
void tst_UComparer::valueText() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, ignoreWhiteSpace);
    QFETCH(int, decimals);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    auto t = makeTable({field}, {{value}});
    TComparer c;
    c.Options.SetCaseInsensitive(caseInsensitive);
    c.Options.SetIgnoreWhiteSpace(ignoreWhiteSpace);
    c.Options.SetDecimalPoints(decimals);
    c.Options.SetDateTimeMask(mask);
    QCOMPARE(c.ValueText(*t, 0), expected);
    QCOMPARE(c.ValueTextOfRow(*t, 0, 0), expected);
}

void tst_UComparer::normaliseWhiteSpace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tabs_and_line_ends_become_one_blank") << "a\t\r\nb"
                                                         << "a b";
    QTest::newRow("inner_runs_collapse") << "a   b  c"
                                         << "a b c";
    // The ends are control characters with no blank beside them, so nothing is trimmed, and the
    // single inner blanks stay.
    QTest::newRow("control_ends_without_blank_untouched") << "\x03 a \x04"
                                                          << "\x03 a \x04";
    // A leading blank lets the trimming remove the control characters at both ends.
    QTest::newRow("leading_blank_trims_both_ends") << " \x03"
                                                      "a\x04"
                                                   << "a";
    // A text made only of blanks normalises to an empty text.
    QTest::newRow("only_blanks") << " \t "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    // Non-ASCII letters pass through unchanged; only the tab and the end blanks are affected.
    QTest::newRow("non_ascii_untouched") << " Müller\tß "
                                         << "Müller ß";
}

void tst_UComparer::normaliseWhiteSpace() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TComparer::NormaliseWhiteSpace(text), expected);
}

// The result is the 1-based position of the first unequal character and 0 for equal texts. When
// one text is a prefix of the other, the position is one past the shorter text: "abc" against
// "abcd" gives 4.
void tst_UComparer::firstDifference_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("third_character") << "abc"
                                     << "abd" << 3;
    QTest::newRow("equal") << "abc"
                           << "abc" << 0;
    QTest::newRow("longer_second") << "abc"
                                   << "abcd" << 4;
    QTest::newRow("longer_first") << "abcd"
                                  << "abc" << 4;
    QTest::newRow("empty_against_x") << ""
                                     << "x" << 1;
    QTest::newRow("both_empty") << ""
                                << "" << 0;
    QTest::newRow("case_counts") << "abc"
                                 << "aBc" << 2;
}

void tst_UComparer::firstDifference() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(TComparer::FirstDifference(a, b), expected);
}

// FieldMap[i] is the right column index paired with left column i, or -1. By name: ID→2 ("id"),
// Name→3 (the later "Name" rather than "NAME" at 1), Extra→-1, Price→0 ("price").
void tst_UComparer::mapFields() {
    auto left = makeTable({"ID", "Name", "Extra", "Price"}, {});
    auto right = makeTable({"price", "NAME", "id", "Name"}, {});
    TComparer c;
    c.MapFields(*left, *right, true);
    QCOMPARE(c.FieldMap, (QList<int>{2, 3, -1, 0}));
    c.MapFields(*left, *right, false);
    // By position each column pairs with the one at the same index.
    QCOMPARE(c.FieldMap, (QList<int>{0, 1, 2, 3}));
    auto narrow = makeTable({"A", "B"}, {});
    c.MapFields(*left, *narrow, false);
    // The narrow table has only 2 columns, so left columns 2 and 3 are unpaired.
    QCOMPARE(c.FieldMap, (QList<int>{0, 1, -1, -1}));
    QCOMPARE(c.MappedField(1), 1);
    QCOMPARE(c.MappedField(3), -1);
    QCOMPARE(c.MappedField(-1), -1);
    // MappedField gives -1 for unpaired columns and for indexes outside the map, negative or too
    // large.
    QCOMPARE(c.MappedField(4), -1);

    // Unpaired positions inside the key contribute nothing; data columns are named from the left.
    auto l = makeTable({"K", "Gone", "V", "W"}, {{"k", "x", "1", "2"}, {"j", "x", "1", "3"}});
    auto r = makeTable({"k", "w", "v"}, {{"k", "2", "1"}, {"j", "4", "1"}});
    c.CompareTables(l.get(), r.get(), true);
    QCOMPARE(c.KeyCount, 1);
    QCOMPARE(c.DataFieldNames, (QStringList{"V", "W"}));
    QCOMPARE(c.DifferentColumns(QStringLiteral("j")), QStringLiteral("W"));
}

void tst_UComparer::lineTexts() {
    // Row lines keep their fixed shape (keys joined by the separator, "=", data values each followed by the
    // separator); a separator inside a value is escaped in key texts so they name their values exactly.
    auto left = makeTable({"K1", "K2", "D1", "D2"}, {{"p", "a", "x", "y"}, {"p", "Mü", "ü", ""}});
    auto right = makeTable({"K1", "K2", "D1", "D2"}, {{"p", "mÜ", "ü", ""}});
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(c.KeyCount, 2);
    const QChar sep(TComparer::FieldSeparator), esc(TComparer::KeyEscape);
    // Layout: the key values joined by the separator, then "=", then each data value followed by
    // the separator.
    QCOMPARE(c.LeftLines.lineText(0), QString("p" + QString(sep) + "a=x" + sep + "y" + sep));
    // The ü ending "Mü" is the separator character, so the key text puts KeyEscape before it.
    QCOMPARE(c.KeyTextOfRow(*left, 1, false), QString("p" + QString(sep) + "M" + esc + sep));
    // The data values are kept as read, including a value that is the separator character and an
    // empty one.
    QCOMPARE(c.LeftLines.dataValues(1), (QStringList{"ü", ""}));
    // The escaped key text is still the key that holds the Matching state.
    QCOMPARE(c.GetRowState(c.KeyTextOfRow(*left, 1, false)), Matching);
    // A table with no data columns has the separator alone as data text.
    auto single = makeTable({"K"}, {{"a"}});
    c.CompareTables(single.get(), single.get(), false);
    // With one column that column is the key, so the line is "a", then "=", then the separator
    // alone.
    QCOMPARE(c.LeftLines.lineText(0), QString("a=" + QString(sep)));
}

void tst_UComparer::keySearchIgnoresFilterAndRestoresTable() {
    // A previous comparison's "Hide matching" filter hides the row that repeats the first column; the key
    // search still reads it, so the key stays two columns wide.
    auto left = makeTable({"A", "B", "C"}, {{"x", "1", "p"}, {"x", "2", "q"}, {"y", "1", "r"}});
    auto right = makeTable({"A", "B", "C"}, {{"x", "1", "p"}, {"x", "2", "CHANGED"}, {"y", "1", "r"}});
    TComparer c;
    int filterCalls = 0;
    // The filter asks the comparer for row states, so what it shows depends on the comparer's
    // current answers. filterCalls counts each call to see when the filter runs.
    left->setOnFilterRecord([&c, &filterCalls](const ResultTable& t, int row) {
        ++filterCalls;
        return c.RowStateOfRow(t, row, false) != Matching;
    });
    c.CompareTables(left.get(), right.get(), false);
    left->setFiltered(true);
    // Only (x,2,q) differs from (x,2,CHANGED); the other two rows match and are hidden.
    QCOMPARE(left->recordCount(), 1); // only (x, 2) differs
    QCOMPARE(c.KeyCount, 2);

    // Reloads the right table row by row with the left's values, so a second comparison finds
    // every row equal.
    right->loadBegin({fd("A"), fd("B"), fd("C")}); // the right side changes: now every row matches
    for (const QStringList& r :
         {QStringList{"x", "1", "p"}, QStringList{"x", "2", "q"}, QStringList{"y", "1", "r"}}) {
        for (int f = 0; f < 3; ++f)
            right->loadText(f, r[f].toUtf8());
        right->loadEndRow();
    }
    right->loadEnd();
    // Resets the counter so that only calls made during the second comparison are counted.
    filterCalls = 0;
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(c.KeyCount, 2);
    QVERIFY(left->Filtered()); // filter switch restored...
    // Exactly one call per storage row shows the filter ran a single pass, after the new states
    // were known.
    QCOMPARE(filterCalls,
             left->storageRowCount()); // ...once, after the comparison, so it sees the new answers
    QCOMPARE(left->recordCount(), 0);  // every row matches now and is hidden
    // Neither table is left with its controls disabled after the comparison.
    QVERIFY(!left->controlsDisabled());
    QVERIFY(!right->controlsDisabled());

    // Unfiltered table: the cursor stays where it was.
    left->setFiltered(false);
    // With no filter active, the comparison must return the cursor to record 2.
    left->setRecNo(2);
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(left->recNo(), 2);
    QVERIFY(!left->bof() && !left->eof());
}

void tst_UComparer::missingTables() {
    // A comparer that has never compared holds no lines. Any key is then RightOnly and unmatched,
    // with no row number.
    TComparer c;
    QCOMPARE(c.LeftLines.count(), 0);
    QCOMPARE(c.RightLines.count(), 0);
    QVERIFY(c.DataFieldNames.isEmpty());
    QCOMPARE(c.GetRowState(QStringLiteral("x")), RightOnly);
    QCOMPARE(c.DifferentColumns(QStringLiteral("x")), QStringLiteral("Unmatched row"));
    QCOMPARE(c.RowNumberOf(QStringLiteral("x"), false), -1);

    // A map left over from wider tables is not used against another table.
    auto wide = makeTable({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    // Comparing the 4-column table leaves a 4-entry FieldMap behind. The later one-sided
    // comparisons with nullptr must not apply it to the 1-column table.
    c.CompareTables(wide.get(), wide.get(), false);
    auto narrow = makeTable({"A"}, {{"1"}, {"2"}});
    c.CompareTables(narrow.get(), nullptr, false);
    // With no right table every left row is LeftOnly; with no left table every right row is
    // RightOnly.
    QCOMPARE(statesOf(c, *narrow, false), (QList<int>{LO, LO}));
    c.CompareTables(nullptr, narrow.get(), false);
    QCOMPARE(statesOf(c, *narrow, true), (QList<int>{RO, RO}));
    QCOMPARE(c.DisplayStateOfRow(*narrow, 0, true), RightOnly);
}

void tst_UComparer::stepByStepEqualsCompareTables() {
    // The steps of a comparison run one by one give the answers of CompareTables; LoadLines reads every row
    // and leaves the filter switch and the cursor as they were.
    auto left =
        makeTable({"A", "B", "V"}, {{"x", "1", "p"}, {"x", "2", "q"}, {"y", "1", "r"}, {"", "", "e"}});
    auto right =
        makeTable({"a", "b", "v"}, {{"X", "2", "q"}, {"y", "1", "R"}, {"z", "9", "n"}, {"", "", "e"}});
    // The callback returns true, keeping a row visible, for rows whose A is not "x". That leaves
    // (y,1,r) and the empty row visible, which is the count of 2 checked below.
    left->setOnFilterRecord([](const ResultTable& t, int row) { return t.asString(row, 0) != "x"; });
    left->setFiltered(true);
    // The cursor is placed on the last visible row, so the check that it is unchanged has
    // something to compare.
    left->last();
    TComparer whole, steps;
    whole.CompareTables(left.get(), right.get(), true);
    // The steps run in the order CompareTables needs: pair the columns, find the key width from
    // the left table, then read the left and right lines.
    steps.MapFields(*left, *right, true);
    steps.FindKeyCount(*left);
    steps.LoadLines(left.get(), false);
    steps.LoadLines(right.get(), true);
    QVERIFY(left->Filtered());
    QCOMPARE(left->recordCount(), 2);
    QCOMPARE(left->fieldAsString(0), QString()); // still on the last visible row
    // "x" repeats in A, so the key is A+B.
    QCOMPARE(steps.KeyCount, 2);
    QCOMPARE(steps.LeftLines.count(), 4);
    for (bool isRight : {false, true}) {
        const ResultTable& t = isRight ? *right : *left;
        QCOMPARE(statesOf(steps, t, isRight), statesOf(whole, t, isRight));
        for (int r = 0; r < t.storageRowCount(); ++r) {
            const QString key = steps.KeyTextOfRow(t, r, isRight);
            QCOMPARE(steps.GetRowState(key), whole.GetRowState(key));
            QCOMPARE(steps.DisplayStateOfRow(t, r, isRight), whole.DisplayStateOfRow(t, r, isRight));
        }
    }
    // (x,1,p) has no partner. (x,2,q) pairs with (X,2,q) ignoring key case. (y,1,r) against
    // (y,1,R) differs in data case. The all-empty rows pair up. On the right, (z,9) exists only
    // there.
    QCOMPARE(statesOf(whole, *left, false), (QList<int>{LO, M, D, M}));
    QCOMPARE(statesOf(whole, *right, true), (QList<int>{M, D, RO, M}));
    // Reading one side again replaces only that side's lines.
    steps.LoadLines(nullptr, true);
    QCOMPARE(statesOf(steps, *left, false), (QList<int>{LO, LO, LO, LO}));
    // Reading a side again while the other side still has lines drops the keys only the old reading held.
    steps.LoadLines(right.get(), true);
    steps.LoadLines(left.get(), false);
    QCOMPARE(statesOf(steps, *left, false), statesOf(whole, *left, false));
    QCOMPARE(statesOf(steps, *right, true), statesOf(whole, *right, true));
    // A filter that asks for row states is applied again only once the states of the new reading are known.
    TComparer fresh;
    fresh.MapFields(*left, *right, true);
    fresh.FindKeyCount(*left);
    fresh.LoadLines(left.get(), false);
    right->setOnFilterRecord(
        [&fresh](const ResultTable& t, int row) { return fresh.RowStateOfRow(t, row, true) != Matching; });
    right->setFiltered(true);
    fresh.LoadLines(right.get(), true);
    // Two rows stay visible: the Different (y,1,R) and the RightOnly (z,9,n). This shows the
    // filter ran with the states of the new reading.
    QCOMPARE(right->recordCount(), 2); // the different row and the right-only row
}

void tst_UComparer::cacheAndStaleTables() {
    auto left = makeTable({"K", "V"}, {{"a", "x"}, {"", "e"}});
    auto right = makeTable({"K", "V"}, {{"A", "X"}, {"", "e"}});
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    // "a" and "A" are one key, while the data "x" and "X" differ in case. The repeat call returns
    // the same Different state.
    QCOMPARE(c.GetRowState(QStringLiteral("a")), Different);
    QCOMPARE(c.GetRowState(QStringLiteral("a")), Different); // cached
    c.Options.SetCaseInsensitive(true);
    c.CompareTables(left.get(), right.get(), false);
    // After the option changes, a new comparison upper-cases data, and the key "a" now reports
    // Matching instead of a stale Different.
    QCOMPARE(c.GetRowState(QStringLiteral("a")), Matching); // a new comparison drops the cache

    // An empty key text colours by grid side, whatever the state of the empty key.
    QCOMPARE(c.RowStateOfRow(*left, 1, false), Matching);
    // The empty key matches on both sides, yet DisplayStateOfRow colours those rows LeftOnly and
    // RightOnly by side. A row with a non-empty key keeps its state.
    QCOMPARE(c.DisplayStateOfRow(*left, 1, false), LeftOnly);
    QCOMPARE(c.DisplayStateOfRow(*right, 1, true), RightOnly);
    QCOMPARE(c.DisplayStateOfRow(*left, 0, false), Matching);

    // A table changed since the comparison is answered from its current key texts and the comparison's lines.
    fill(*left, {fd("K"), fd("V")}, {{"zzz", "1"}, {"A", "1"}});
    // "zzz" was never read, so like any unknown key it reports RightOnly. "A" finds the key "a",
    // which matches under the case option.
    QCOMPARE(c.RowStateOfRow(*left, 0, false), RightOnly);
    QCOMPARE(c.RowStateOfRow(*left, 1, false), Matching);
}

void tst_UComparer::linesKeepTheirTexts() {
    // Text values compared as stored are shared with the table, not copied; changing the table afterwards
    // (editing in place, appending, reloading) leaves the comparison's texts as they were read.
    auto left = makeTable({"K", "V", "W"}, {{"a", "same", "x"}, {"b", "left", "y"}});
    auto right = makeTable({"K", "V", "W"}, {{"a", "same", "x"}, {"b", "right", "y"}});
    TComparer c;
    c.CompareTables(left.get(), right.get(), false);
    QCOMPARE(c.DifferentColumns(QStringLiteral("b")), QStringLiteral("V"));

    // The left row "a" is edited to a longer value, and a new row "c" is appended, both after the
    // comparison.
    QVERIFY(left->locate(QStringLiteral("K"), QStringLiteral("a")));
    left->edit();
    left->setFieldValue(1, QStringLiteral("edited, and longer than before"));
    left->post();
    left->append();
    left->setFieldValue(0, QStringLiteral("c"));
    left->setFieldValue(2, QStringLiteral("new"));
    left->post();
    QCOMPARE(left->asString(0, 1), QStringLiteral("edited, and longer than before"));
    // Key "a" still reports no differing columns, because the comparison kept the value texts it
    // read.
    QCOMPARE(c.DifferentColumns(QStringLiteral("a")), QString());
    QCOMPARE(c.LeftLines.dataValues(0), (QStringList{"same", "x"}));
    QCOMPARE(c.LeftLines.dataValues(1), (QStringList{"left", "y"}));

    // Reloading the right table does not reach the comparison either: key b still differs only in
    // V, and the right line keeps its old data text.
    fill(*right, {fd("K"), fd("V"), fd("W")}, {{"b", "changed", "changed"}});
    QCOMPARE(c.DifferentColumns(QStringLiteral("b")), QStringLiteral("V"));
    QCOMPARE(c.RightLines.dataText(1), QString("right" + QString(QChar(TComparer::FieldSeparator)) + "y" +
                                               QChar(TComparer::FieldSeparator)));
    QCOMPARE(c.GetRowState(QStringLiteral("a")), Matching);
}

QTEST_GUILESS_MAIN(tst_UComparer)
#include "tst_UComparer.moc"
