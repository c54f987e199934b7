// Saved comparisons in the settings store, headless: which user-list lines are saved comparisons, the four
// entries (connection strings scrambled, queries delimited), reading back, deleting, refused names.
#include "uSavedComparisons.h"

#include "UEncrypt.h"
#include "uParameters.h"

#include <QTest>

// Each test starts and ends with an empty settings store, so entries from one test never reach
// another.
class tst_uSavedComparisons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ResetUserParams(); }
    void cleanup() { ResetUserParams(); }
    void namesFromUserList_data();
    void namesFromUserList();
    void storedScrambledAndDelimited();
    void roundTrip_data();
    void roundTrip();
    void deleteRemovesFourEntries();
    void missingEntriesReadEmpty();
    void nameProblems_data();
    void nameProblems();
};

// A name is the text before the "_Con1" suffix in a line's key. The rows show that the suffix
// match is case-sensitive, that a line without "=" or an empty prefix yields nothing, and that
// only the key is inspected. Names come back once each, in list order, and a "_qry1" line adds no
// second name.
void tst_uSavedComparisons::namesFromUserList_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("monthly") << QStringList{"Monthly_Con1=x", "Monthly_qry1=y"} << QStringList{"Monthly"};
    QTest::newRow("bare_suffix_is_no_name") << QStringList{"_Con1=x"} << QStringList{};
    QTest::newRow("other_letter_case") << QStringList{"Monthly_CON1=x", "Monthly_con1=x"} << QStringList{};
    QTest::newRow("line_without_equals") << QStringList{"Monthly_Con1"} << QStringList{};
    QTest::newRow("value_holds_suffix") << QStringList{"Other=Monthly_Con1"} << QStringList{};
    QTest::newRow("in_list_order") << QStringList{"b_Con1=1", "Maximised=1", "a_Con1=2", "R&D_Con1=3"}
                                   << QStringList{"b", "a", "R&D"};
    QTest::newRow("one_letter_name") << QStringList{"x_Con1=1"} << QStringList{"x"};
}

void tst_uSavedComparisons::namesFromUserList() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    QCOMPARE(SavedComparisonNames(lines), names);
}

// Exactly four lines are written, in the order Con1, qry1, Con2, qry2. Each query line is quoted
// with inner quotes doubled, and the lines are joined by "~". For example, {"select *", "from T"}
// becomes "select *"~"from T".
void tst_uSavedComparisons::storedScrambledAndDelimited() {
    const QString left = QStringLiteral("Provider=PostgreSQL;Server=db;User ID=rep;Password=s3cret");
    const QString right = QStringLiteral("Provider=MSDASQL.1;Data Source=shop;Pwd=hunter2");
    StoreComparison(QStringLiteral("Monthly"),
                    {{left, {"select *", "from T"}}, {right, {"select id from \"Order Details\""}}});
    const QStringList lines = GetUserParams();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Monthly_Con1=") + ScramblePasswords(left));
    QCOMPARE(lines.at(1), QStringLiteral("Monthly_qry1=\"select *\"~\"from T\""));
    QCOMPARE(lines.at(2), QStringLiteral("Monthly_Con2=") + ScramblePasswords(right));
    QCOMPARE(lines.at(3), QStringLiteral("Monthly_qry2=\"select id from \"\"Order Details\"\"\""));
    // Neither plain password may appear anywhere in the stored lines.
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(QStringLiteral("s3cret")) && !line.contains(QStringLiteral("hunter2")),
                 qPrintable(line));
    }
}

// The rows cover "&" in a name, a "~" and quotes inside the SQL, an empty query line, and leading
// and trailing blanks in the name.
void tst_uSavedComparisons::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("query");
    QTest::newRow("two_lines") << "Monthly" << QStringList{"select *", "from T"};
    QTest::newRow("ampersand_name") << "R&D" << QStringList{"select 1"};
    QTest::newRow("tilde_and_quotes") << "Odd" << QStringList{"select '~' as \"a b\"", "", "where x = 1"};
    QTest::newRow("name_with_blanks") << " Monthly stock " << QStringList{"select 1"};
}

void tst_uSavedComparisons::roundTrip() {
    QFETCH(QString, name);
    QFETCH(QStringList, query);
    // The left password "p;w" contains a semicolon, and the connection string must still read back
    // exactly as stored.
    const TSavedComparison saved{{QStringLiteral("Provider=SQLite;Data Source=/a.db;Password=p;w"), query},
                                 {QStringLiteral("Provider=SQLite;Data Source=/b.db"), query}};
    StoreComparison(name, saved);
    QVERIFY(ComparisonNameUsed(name));
    // Exactly one name is found, spelled as given, with any surrounding blanks kept.
    QCOMPARE(SavedComparisonNames(GetUserParams()), QStringList{name});
    const TSavedComparison read = ReadComparison(name);
    QCOMPARE(read.first.connectionString, saved.first.connectionString);
    QCOMPARE(read.first.queryLines, query);
    QCOMPARE(read.second.connectionString, saved.second.connectionString);
    QCOMPARE(read.second.queryLines, query);
}

// "Old" is a prefix of "Oldest". Deleting "Old" must leave Oldest's four entries and "Maximised"
// untouched, which gives 4 + 1 = 5 lines.
void tst_uSavedComparisons::deleteRemovesFourEntries() {
    StoreComparison(QStringLiteral("Old"), {{"a", {"q"}}, {"b", {"r"}}});
    SetParam(QStringLiteral("Maximised"), QStringLiteral("1"));
    StoreComparison(QStringLiteral("Oldest"), {{"c", {"s"}}, {"d", {"t"}}});
    DeleteComparison(QStringLiteral("Old"));
    QVERIFY(!ComparisonNameUsed(QStringLiteral("Old")));
    QCOMPARE(GetUserParams().size(), 5);
    QCOMPARE(SavedComparisonNames(GetUserParams()), QStringList{"Oldest"});
}

// Only the Con1 entry exists. Reading the comparison yields empty strings and lists for the three
// missing entries rather than failing.
void tst_uSavedComparisons::missingEntriesReadEmpty() {
    SetParam(QStringLiteral("Half_Con1"), QStringLiteral("Provider=SQLite;Data Source=/a.db"));
    const TSavedComparison read = ReadComparison(QStringLiteral("Half"));
    QCOMPARE(read.first.connectionString, QStringLiteral("Provider=SQLite;Data Source=/a.db"));
    QVERIFY(read.first.queryLines.isEmpty());
    QVERIFY(read.second.connectionString.isEmpty());
    QVERIFY(read.second.queryLines.isEmpty());
}

// Among these rows, only names containing "=" are refused, while "&" is accepted.
void tst_uSavedComparisons::nameProblems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "Monthly" << false;
    QTest::newRow("ampersand") << "R&D" << false;
    QTest::newRow("equals") << "a=b" << true;
    QTest::newRow("trailing_equals") << "Monthly=" << true;
}

void tst_uSavedComparisons::nameProblems() {
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // ComparisonNameProblem returns an empty string for an accepted name and a non-empty text for
    // a refused one.
    QCOMPARE(!ComparisonNameProblem(name).isEmpty(), refused);
}

QTEST_GUILESS_MAIN(tst_uSavedComparisons)
#include "tst_uSavedComparisons.moc"
