// Report writers of ririvar-cli on a small hand-made comparison: every format against a golden file,
// the quoting rules, and a device that refuses data.
// Set RIRIVAR_UPDATE_GOLDEN=1 to rewrite the golden files from the current output (then review the diff).
#include "ReportWriter.h"

#include "ConnectionStringEntries.h"
#include "ERirivar.h"
#include "ReportOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace ririvar::cli;

namespace {

// Builds the report header and counts by hand so they agree with sampleRows: one matching, two
// different, one left-only and one right-only row, which gives the counts line that
// everyReportEndsItsSummaryWithTheCountsLine looks for.
ComparisonReport sampleReport(RowSelection selection) {
    ComparisonReport r;
    // The source goes through maskConnectionString first; htmlIsSelfContainedAndEscaped then
    // checks that the password text never reaches the output.
    r.leftSource =
        maskConnectionString(QStringLiteral("Provider=PostgreSQL;Server=db1;User ID=ann;Password=s3cret"));
    r.leftSql = QStringLiteral("select id, name, price, shipped, extra\nfrom orders");
    r.rightSource = QStringLiteral("Provider=SQLite;Data Source=/data/right.db");
    r.rightSql = QStringLiteral("select * from orders");
    r.matchByName = true;
    r.decimalPoints = 2;
    r.dateTimeMask = QStringLiteral("yyyy-MM-dd HH:mm");
    using Role = ColumnPairing::Role;
    // The key pairs names that differ only in case, and extra has no right partner, so writers
    // must show a case-different pairing and an unpaired left column beside the unpaired right
    // column memo.
    r.pairing = {{"id", "ID", Role::Key},
                 {"name", "name", Role::Data},
                 {"price", "price", Role::Data},
                 {"shipped", "shipped", Role::Data},
                 {"extra", "", Role::Unpaired}};
    r.unpairedRight = {"memo"};
    r.keyColumns = {"id"};
    r.dataColumns = {"name", "price", "shipped"};
    // One count per data column, taken from the flags in sampleRows: name differs in rows 2 and 3,
    // price only in row 2, shipped in none, hence 2, 1, 0.
    r.differingCounts = {2, 1, 0};
    r.matching = 1;
    r.different = 2;
    r.leftOnly = 1;
    r.rightOnly = 1;
    r.rows = selection;
    // Only the All selection carries the matching row, so five rows are listed for it and four
    // otherwise.
    r.listedRows = selection == RowSelection::All ? 5 : 4;
    return r;
}

// The matching row is added only for RowSelection::All, so the rows handed over agree with
// listedRows in sampleReport.
QList<ReportRow> sampleRows(RowSelection selection) {
    QList<ReportRow> rows;
    if (selection == RowSelection::All)
        rows.append({ReportRowState::Matching,
                     {"1"},
                     {"Anna", "10.00", "2024-01-02 10:00"},
                     {"Anna", "10.00", "2024-01-02 10:00"},
                     {false, false, false},
                     1,
                     1});
    // The right name differs only by a doubled blank and a trailing tab, the price by 5.25 against
    // 5.30; the null shipped values on both sides exercise the null form.
    rows.append({ReportRowState::Different,
                 {"2"},
                 {"Ben Cole", "5.25", QString()},
                 {"Ben  Cole\t", "5.30", QString()},
                 {true, true, false},
                 2,
                 2});
    // A comma in the key, HTML-special characters on the left and a line break and comma on the
    // right exercise CSV quoting and HTML escaping; htmlIsSelfContainedAndEscaped looks for the
    // escaped left name.
    rows.append({ReportRowState::Different,
                 {"3, b"},
                 {"<b>&\"x\"", "1.00", "2024-03-04 05:06"},
                 {"line one\nline, two", "1.00", "2024-03-04 05:06"},
                 {true, false, false},
                 3,
                 3});
    // A one-sided row carries empty value and flag lists for the missing side and -1 in place of
    // its number there; shipped is an empty string here, not null.
    rows.append({ReportRowState::LeftOnly, {"4"}, {"Chloé", "7.50", ""}, {}, {}, 4, -1});
    rows.append({ReportRowState::RightOnly, {"9"}, {}, {"Zoë", "0.10", "2024-12-31 23:59"}, {}, -1, 5});
    return rows;
}

// Renders the sample into an in-memory buffer and returns its bytes; writeReport receives the rows
// through a callback that hands each prepared row to the given visitor in order.
QByteArray render(ReportFormat format, RowSelection selection, bool summaryOnly) {
    const ComparisonReport report = sampleReport(selection);
    const QList<ReportRow> rows = sampleRows(selection);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ReportOutput out(buffer, QStringLiteral("buffer"));
    // The callback captures rows and the buffer output by reference, so it must not be kept beyond
    // this call.
    writeReport(
        format, report,
        [&](const ReportRowVisitor& visit) {
            for (const ReportRow& row : rows)
                visit(row);
        },
        summaryOnly, out);
    return buffer.data();
}

} // namespace

class TestReportWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesGoldenFile_data();
    void matchesGoldenFile();
    void everyReportEndsItsSummaryWithTheCountsLine_data();
    void everyReportEndsItsSummaryWithTheCountsLine();
    void htmlIsSelfContainedAndEscaped();
    void valueQuoting_data();
    void valueQuoting();
    void refusedWriteIsAnError();
    void textIsWrittenAsUtf8();
};

// Enums travel as int because a QTest column needs a type known to the meta-type system;
// matchesGoldenFile casts them back.
void TestReportWriter::matchesGoldenFile_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("summaryOnly");
    QTest::addColumn<QString>("golden");
    QTest::newRow("text_differences")
        << int(ReportFormat::Text) << int(RowSelection::Differences) << false << "report_differences.txt";
    QTest::newRow("text_all_rows") << int(ReportFormat::Text) << int(RowSelection::All) << false
                                   << "report_all.txt";
    QTest::newRow("text_summary") << int(ReportFormat::Text) << int(RowSelection::Differences) << true
                                  << "report_summary.txt";
    QTest::newRow("csv_all_rows") << int(ReportFormat::Csv) << int(RowSelection::All) << false
                                  << "report_all.csv";
    QTest::newRow("csv_summary") << int(ReportFormat::Csv) << int(RowSelection::Differences) << true
                                 << "report_summary.csv";
    QTest::newRow("html_all_rows") << int(ReportFormat::Html) << int(RowSelection::All) << false
                                   << "report_all.html";
}

// RIRIVAR_CLI_TEST_DIR is a compile-time string pasted before golden/. With RIRIVAR_UPDATE_GOLDEN
// set, the output is written first and then read back, so the comparison passes by construction
// and the changed golden file must be checked by hand.
void TestReportWriter::matchesGoldenFile() {
    QFETCH(int, format);
    QFETCH(int, selection);
    QFETCH(bool, summaryOnly);
    QFETCH(QString, golden);
    const QByteArray actual = render(ReportFormat(format), RowSelection(selection), summaryOnly);
    const QString path = QStringLiteral(RIRIVAR_CLI_TEST_DIR "/golden/") + golden;
    if (qEnvironmentVariableIsSet("RIRIVAR_UPDATE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(RIRIVAR_CLI_TEST_DIR "/golden"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(actual);
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = file.readAll();
    // On a mismatch the whole actual output is printed as text, so it can be read in full and
    // compared with the golden file.
    if (actual != expected)
        qWarning().noquote() << "actual output:\n" << QString::fromUtf8(actual);
    QCOMPARE(actual, expected);
}

void TestReportWriter::everyReportEndsItsSummaryWithTheCountsLine_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("summaryOnly");
    QTest::newRow("text") << int(ReportFormat::Text) << false;
    QTest::newRow("csv") << int(ReportFormat::Csv) << false;
    QTest::newRow("html") << int(ReportFormat::Html) << false;
    QTest::newRow("html_summary") << int(ReportFormat::Html) << true;
}

// The counts line follows the sample's counts and its single key column. Text and CSV must end
// with it plus a line break; HTML only has to hold it as a line of its own, since markup may
// follow it.
void TestReportWriter::everyReportEndsItsSummaryWithTheCountsLine() {
    QFETCH(int, format);
    QFETCH(bool, summaryOnly);
    const QString text =
        QString::fromUtf8(render(ReportFormat(format), RowSelection::Differences, summaryOnly));
    const QString line = QStringLiteral("matching=1 different=2 left_only=1 right_only=1 key_columns=1");
    QVERIFY(text.split(QLatin1Char('\n')).contains(line));
    if (ReportFormat(format) != ReportFormat::Html)
        QVERIFY(text.endsWith(line + QLatin1Char('\n')));
}

// The page must carry no external reference, show row 3's left name only in escaped form, use each
// of the four listed colours, and leave out the masked password.
void TestReportWriter::htmlIsSelfContainedAndEscaped() {
    const QString html = QString::fromUtf8(render(ReportFormat::Html, RowSelection::Differences, false));
    for (const char* external : {"http:", "https:", "<link", "<script", "src=", "url("})
        QVERIFY2(!html.contains(QLatin1String(external)), external);
    QVERIFY(html.contains(QLatin1String("&lt;b&gt;&amp;&quot;x&quot;")));
    QVERIFY(!html.contains(QLatin1String("<b>&")));
    for (const char* colour : {"rgb(0,128,0)", "rgb(255,0,0)", "rgb(0,0,255)", "rgb(210,210,210)"})
        QVERIFY2(html.contains(QLatin1String(colour)), colour);
    QVERIFY(!html.contains(QLatin1String("s3cret")));
}

// Text quoting wraps values in double quotes with backslash escapes and writes a null as bare
// NULL, so null and empty differ; CSV writes both as an empty field and quotes only for a comma, a
// quote or a line end, doubling quotes, while blanks, tabs, control characters and backslashes
// stay as they are.
void TestReportWriter::valueQuoting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::newRow("plain") << "abc"
                           << "\"abc\""
                           << "abc";
    QTest::newRow("null") << QString() << "NULL"
                          << "";
    QTest::newRow("empty") << ""
                           << "\"\""
                           << "";
    QTest::newRow("tab_and_blanks") << "a  b\t"
                                    << "\"a  b\\t\""
                                    << "a  b\t";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\""
                           << "\"a,b\"";
    QTest::newRow("quotes") << "say \"hi\""
                            << "\"say \\\"hi\\\"\""
                            << "\"say \"\"hi\"\"\"";
    QTest::newRow("line_ends") << "a\r\nb"
                               << "\"a\\r\\nb\""
                               << "\"a\r\nb\"";
    // In text form the control character appears as the escape \x01 and the backslash is doubled;
    // CSV keeps both raw.
    QTest::newRow("control_and_backslash") << QStringLiteral("x\x01\\") << "\"x\\x01\\\\\""
                                           << "x\x01\\";
}

void TestReportWriter::valueQuoting() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, csv);
    QCOMPARE(quotedValue(value), text);
    QCOMPARE(csvField(value), csv);
}

// A buffer opened read-only refuses every write. Writing with << must not throw yet; the failure
// surfaces as ERirivarError only when flush pushes the text to the device.
void TestReportWriter::refusedWriteIsAnError() {
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    ReportOutput out(buffer, QStringLiteral("the buffer"));
    out << "some text";
    QVERIFY_THROWS_EXCEPTION(ERirivarError, out.flush());
}

// The expected result is built from csvField and htmlEscaped, so appendText with each escaping
// must give exactly what those functions give, and characters of up to four UTF-8 bytes must pass
// through whole.
void TestReportWriter::textIsWrittenAsUtf8() {
    // One, two, three and four UTF-8 bytes per character, with characters that need escaping in between.
    const QString text = QStringLiteral("a\u00e9,\u20ac\"<\U0001F600>&'");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends ReportOutput before the buffer is read, and flush is still called
        // explicitly before that.
        ReportOutput out(buffer, QStringLiteral("buffer"));
        out.appendText(text, ReportOutput::Escaping::None);
        out << "|";
        out.appendText(text, ReportOutput::Escaping::Csv);
        out << "|";
        out.appendText(text, ReportOutput::Escaping::Html);
        out.flush();
    }
    QCOMPARE(QString::fromUtf8(buffer.data()),
             text + QLatin1Char('|') + csvField(text) + QLatin1Char('|') + htmlEscaped(text));
}

QTEST_GUILESS_MAIN(TestReportWriter)
#include "tst_reportWriter.moc"
