// Command-line parsing of ririvar-cli: accepted forms, overrides, and the one-line refusals.
#include "CliOptions.h"

#include "ERirivar.h"

#include <QTest>

using namespace ririvar::cli;

namespace {

// The smallest valid argument list, in four option/value pairs. refused_data slices it: mid(0, 6)
// drops the --right-sql pair, mid(2) drops the --left pair, and mid(0, 2) keeps only --left.
const QStringList bothSides = {
    "--left",  "Provider=SQLite;Data Source=a.db", "--left-sql",  "select * from t",
    "--right", "Provider=SQLite;Data Source=b.db", "--right-sql", "select * from u"};

// A compact picture of the parsed options, so each table row states its expectation in one string.
QString describe(const CliOptions& o) {
    // An unset optional prints as "-", so "not given" differs from an explicit false;
    // last_switch_wins depends on this to show case=0 and ws=0.
    auto tri = [](const std::optional<bool>& b) { return b ? (*b ? "1" : "0") : "-"; };
    // Indexed by int(o.format), so the order here must follow the order of the format values.
    const char* formats[] = {"text", "csv", "html"};
    // The chain fills %1 to %11 in order; the two-argument arg fills %3 and %4 in one call.
    return QStringLiteral(
               "user=%1 byname=%2 case=%3 ws=%4 dec=%5 mask=%6 fmt=%7 out=%8 rows=%9 sum=%10 saved=%11")
        .arg(o.userName)
        .arg(o.matchByName ? 1 : 0)
        .arg(QLatin1String(tri(o.caseInsensitive)), QLatin1String(tri(o.ignoreWhiteSpace)))
        .arg(o.decimalPoints ? QString::number(*o.decimalPoints) : QStringLiteral("-"))
        .arg(o.dateTimeMask.value_or(QStringLiteral("-")))
        .arg(QLatin1String(formats[int(o.format)]))
        .arg(o.outputPath)
        .arg(o.rows == RowSelection::All ? "all" : "diff")
        .arg(o.summaryOnly ? 1 : 0)
        .arg(o.savedName);
}

// What bothSides alone parses to: every switch off, the tri-states and optionals unset, text
// format and rows=diff.
const QString defaults =
    QStringLiteral("user= byname=0 case=- ws=- dec=- mask=- fmt=text out= rows=diff sum=0 saved=");

} // namespace

// Calls parseCliArguments directly, without running the program.
class TestCliOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accepted_data();
    void accepted();
    void sidesAreKeptVerbatim();
    void refused_data();
    void refused();
};

// Every row is appended to bothSides. In equals_forms a value is split off at the first '=' only,
// so --output=x=y.csv keeps "x=y.csv", and --rows=differences shows as diff. In last_switch_wins
// the later switch of each pair wins. 7 is the largest accepted decimals value, since refused_data
// rejects 8. The "_user=" key is matched in any case, its last occurrence wins, and blanks in the
// name are kept.
void TestCliOptions::accepted_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("expected");

    QTest::newRow("defaults") << QStringList{} << defaults;
    QTest::newRow("every_option_spaced")
        << QStringList{"--match-by-name",
                       "--case-insensitive",
                       "--ignore-whitespace",
                       "--decimals",
                       "2",
                       "--datetime-mask",
                       "yyyy-MM-dd HH:mm",
                       "--format",
                       "html",
                       "--output",
                       "r.html",
                       "--rows",
                       "all",
                       "--summary"}
        << "user= byname=1 case=1 ws=1 dec=2 mask=yyyy-MM-dd HH:mm fmt=html out=r.html rows=all sum=1 saved=";
    QTest::newRow("equals_forms")
        << QStringList{"--decimals=0", "--format=csv", "--rows=differences", "--output=x=y.csv",
                       "--datetime-mask=HH:mm"}
        << "user= byname=0 case=- ws=- dec=0 mask=HH:mm fmt=csv out=x=y.csv rows=diff "
           "sum=0 saved=";
    QTest::newRow("last_switch_wins")
        << QStringList{"--case-insensitive", "--case-sensitive", "--keep-whitespace", "--ignore-whitespace",
                       "--keep-whitespace"}
        << "user= byname=0 case=0 ws=0 dec=- mask=- fmt=text out= rows=diff sum=0 "
           "saved=";
    QTest::newRow("decimals_upper_bound")
        << QStringList{"--decimals", "7"}
        << "user= byname=0 case=- ws=- dec=7 mask=- fmt=text out= rows=diff sum=0 "
           "saved=";
    QTest::newRow("user_any_case_last_wins_blanks_kept")
        << QStringList{"_USER=first", "_user=Mary Ann"}
        << "user=Mary Ann byname=0 case=- ws=- dec=- mask=- fmt=text out= rows=diff sum=0 saved=";
}

// All rows give both sides, so none may count as a saved comparison.
void TestCliOptions::accepted() {
    QFETCH(QStringList, extra);
    QFETCH(QString, expected);
    const CliOptions options = parseCliArguments(bothSides + extra);
    QCOMPARE(describe(options), expected);
    QVERIFY(!options.usesSaved());
}

// Connection strings and SQL are kept exactly: spaces, newlines, '=' and ';' in them are neither
// split nor trimmed. A "_user=" text names the user only as an argument of its own, not as another
// option's value. --saved may be combined with --format, and --help or --version parse without any
// sides.
void TestCliOptions::sidesAreKeptVerbatim() {
    const CliOptions options = parseCliArguments(
        {"--left=Provider=SQLite;Data Source=/tmp/a b.db", "--left-sql", "select *\nfrom t where x = 'a=b'",
         "--right", "Provider=SQLite;Data Source=b.db;Password=p;w", "--right-sql", "select 1"});
    QCOMPARE(options.leftConnection, QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db"));
    QCOMPARE(options.leftSql, QStringLiteral("select *\nfrom t where x = 'a=b'"));
    QCOMPARE(options.rightConnection, QStringLiteral("Provider=SQLite;Data Source=b.db;Password=p;w"));
    QCOMPARE(options.rightSql, QStringLiteral("select 1"));

    // "_user=" as the value of another option is that option's value; only a standalone one names the user
    const CliOptions user =
        parseCliArguments({"_user=ann", "--left", "c", "--left-sql", "_user=x", "--right", "c", "--right-sql",
                           "q", "--datetime-mask=_user=y", "--verbose"});
    QCOMPARE(user.userName, QStringLiteral("ann"));
    QCOMPARE(user.leftSql, QStringLiteral("_user=x"));
    QCOMPARE(*user.dateTimeMask, QStringLiteral("_user=y"));
    QVERIFY(user.verbose);

    const CliOptions saved = parseCliArguments({"--saved", "Monthly close", "--format", "csv"});
    QVERIFY(saved.usesSaved());
    QCOMPARE(saved.savedName, QStringLiteral("Monthly close"));

    QVERIFY(parseCliArguments({"--help"}).help);
    QVERIFY(parseCliArguments({"--version"}).version);
}

// Each row gives arguments and a fragment of the expected message. "missing --left " ends with a
// space so it cannot match "missing --left-sql". A --left-sql of one blank counts as empty.
// --decimals must be a whole number from 0 to 7. "_username=x" is not read as the user key and is
// refused as a stray argument.
void TestCliOptions::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QStringList noRightSql = bothSides.mid(0, 6);
    QTest::newRow("unknown_option") << bothSides + QStringList{"--colour"} << "unknown option '--colour'";
    QTest::newRow("stray_argument") << bothSides + QStringList{"extra"} << "unexpected argument 'extra'";
    QTest::newRow("nothing_to_compare") << QStringList{} << "nothing to compare";
    QTest::newRow("missing_right_sql") << noRightSql << "missing --right-sql";
    QTest::newRow("missing_left") << bothSides.mid(2) << "missing --left ";
    QTest::newRow("empty_left_sql") << QStringList{"--left",  "c", "--left-sql",  " ",
                                                   "--right", "c", "--right-sql", "q"}
                                    << "--left-sql is empty";
    QTest::newRow("value_missing_at_end")
        << bothSides + QStringList{"--decimals"} << "--decimals needs a value";
    QTest::newRow("decimals_eight") << bothSides + QStringList{"--decimals", "8"} << "from 0 to 7, not '8'";
    QTest::newRow("decimals_negative") << bothSides + QStringList{"--decimals=-1"} << "from 0 to 7, not '-1'";
    QTest::newRow("decimals_word") << bothSides + QStringList{"--decimals", "four"}
                                   << "from 0 to 7, not 'four'";
    QTest::newRow("format_unknown") << bothSides + QStringList{"--format", "xml"}
                                    << "--format takes text, csv or html, not 'xml'";
    QTest::newRow("rows_unknown") << bothSides + QStringList{"--rows", "some"}
                                  << "--rows takes differences or all, not 'some'";
    QTest::newRow("switch_with_value")
        << bothSides + QStringList{"--summary=yes"} << "--summary takes no value";
    QTest::newRow("empty_mask") << bothSides + QStringList{"--datetime-mask="} << "--datetime-mask needs";
    QTest::newRow("saved_and_sides") << QStringList{"--saved", "x"} + bothSides.mid(0, 2)
                                     << "--saved cannot be combined";
    QTest::newRow("saved_empty_name") << QStringList{"--saved="} << "--saved needs the name";
    QTest::newRow("user_key_longer") << bothSides + QStringList{"_username=x"}
                                     << "unexpected argument '_username=x'";
}

// Parsing must throw ERirivarError; a normal return fails the row. The message must contain the
// fragment and no line break.
void TestCliOptions::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    try {
        (void)parseCliArguments(arguments);
        QFAIL("the arguments were accepted");
    } catch (const ERirivarError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QLatin1Char('\n')), "a refusal is one line");
    }
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cliOptions.moc"
