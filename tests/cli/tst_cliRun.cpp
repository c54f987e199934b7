// ririvar-cli as a program: real SQLite files, the user's settings file, saved comparisons, exit statuses,
// the three report formats against golden files, and every bad input refused with one line and exit status 2.
// Set RIRIVAR_UPDATE_GOLDEN=1 to rewrite the golden files from the current output (then review the diff).
#include "ComparisonRun.h"

#include "CliOptions.h"
#include "ERirivar.h"
#include "PgTestServer.h"
#include "RequireOrSkip.h"
#include "UEncrypt.h"
#include "uParameters.h"
#include "uQueryText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ririvar::cli;

namespace {

// Starts the command-line program as a child process and checks its exit status, standard output,
// standard error and report files, mostly against two five-row SQLite files built once in a
// temporary folder. Every test goes through run(), which passes the user tester, an AppData folder
// inside the temporary folder and the C locale, waits for the program, and swaps the folder's path
// for @DIR@. initTestCase must run first: it builds the databases and sets AppData and the program
// base, so that settingsFile() here and the program point at the same file. init deletes that file
// before each test, so every writeSettings call starts from an empty store. The PostgreSQL tests
// skip themselves when no test server is configured.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Rows: id, name, price, shipped, note. Row 2 differs in price, row 3 only in letter case and white space,
// row 5 only in the fifth decimal of price; 4 is missing on the right, 6 is extra.
const char* const leftRows[] = {
    "1, 'Anna', 10.5, '2024-01-02 10:00:00', 'ok'",
    "2, 'Ben', 5.25, '2024-02-03 11:30:00', NULL",
    "3, 'chloe', 1.5, '2024-03-04 05:06:07', 'a  b'",
    "4, 'Dan', 7.0, '2024-04-05 06:07:08', 'x'",
    "5, 'Eve, \"E\"', 3.00001, '2024-05-06 07:08:09', '<b>&'",
};
// Both arrays hold five rows, the count initTestCase passes. With the defaults the tests expect
// rows 1 and 5 to match and rows 2 and 3 to differ, giving matching=2 different=2 left_only=1
// right_only=1.
const char* const rightRows[] = {
    "1, 'Anna', 10.5, '2024-01-02 10:00:00', 'ok'",
    "2, 'Ben', 5.3, '2024-02-03 11:30:00', NULL",
    "3, 'CHLOE', 1.5, '2024-03-04 05:06:07', 'a b'",
    "5, 'Eve, \"E\"', 3.00004, '2024-05-06 07:08:09', '<b>&'",
    "6, 'Finn', 2.0, '2024-06-07 08:09:10', 'new'",
};

// Each file gets its own connection name built from its path, so the two databases never share a
// connection. The inner block destroys db and q before removeDatabase, because Qt warns when a
// connection is removed while still in use. A non-empty extraColumn must start with a comma and
// declare exactly one column, since each insert then appends one value, 0, for it.
void makeDatabase(const QString& path, const char* const* rows, int count, const QString& extraColumn = {}) {
    const QString name = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table t(id INTEGER PRIMARY KEY, name TEXT, price REAL, "
                                      "shipped DATETIME, note TEXT%1)")
                           .arg(extraColumn)));
        // A failing insert reports SQLite's own error text through QVERIFY2.
        for (int i = 0; i < count; ++i)
            QVERIFY2(q.exec(QStringLiteral("insert into t values (%1%2)")
                                .arg(QLatin1String(rows[i]),
                                     extraColumn.isEmpty() ? QString() : QStringLiteral(", 0"))),
                     qPrintable(q.lastError().text()));
        // The same columns in another order, for pairing by name.
        QVERIFY(q.exec(QStringLiteral("create view v as select note, shipped, price, name, id from t")));
    }
    QSqlDatabase::removeDatabase(name);
}

// Returns an empty array when the file cannot be opened, so two missing files compare equal.
// Otherwise it returns the SHA-256 of the whole file, which the tests use to prove that a file was
// not changed.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// QTest runs the slots in declaration order, calling initTestCase once and init before every test
// function and every data row.
class TestCliRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void helpAndVersion();
    void comparisonOptions_data();
    void comparisonOptions();
    void reportFormats_data();
    void reportFormats();
    void reportToFile();
    void timingsNameStepsAndStructures();
    void failedRunKeepsAnEarlierReport();
    void storedOptionsAreReadAndNeverWritten();
    void savedComparisonSides();
    void savedComparisonRun();
    void badInput_data();
    void badInput();
    void databasesAreOnlyRead();
    void postgresSideThroughSavedComparison();
    void numbersAndLetterCaseAcrossDatabases_data();
    void numbersAndLetterCaseAcrossDatabases();

private:
    // Returns a Result with exitCode -1 and empty texts when the program does not finish in time.
    Result run(const QStringList& arguments);
    // Both defaults read every row of table t. Callers override the left query and keep the right
    // one.
    QStringList sides(const QString& leftSql = QStringLiteral("select * from t"),
                      const QString& rightSql = QStringLiteral("select * from t")) const;
    // Computed in this process for the user tester. It matches the program's file only after
    // initTestCase has set AppData and the program base.
    QString settingsFile() const { return UserParamFileName(QStringLiteral("tester")); }
    // Replaces the whole settings file, one entry per line.
    void writeSettings(const QStringList& lines);

    // Holds the two fixture databases, the AppData folder and, later, report.csv and invoices.db.
    // It is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_left, m_right, m_appData;
};

// The five-row counts must match the two row arrays. A fixture failure inside makeDatabase only
// returns from that helper, so initTestCase goes on and the test run fails later.
void TestCliRun::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_left = m_dir.filePath(QStringLiteral("left.db"));
    m_right = m_dir.filePath(QStringLiteral("right.db"));
    makeDatabase(m_left, leftRows, 5);
    makeDatabase(m_right, rightRows, 5);
    // The program and this test compute the same settings path: same program base, same AppData.
    m_appData = m_dir.filePath(QStringLiteral("appdata"));
    QVERIFY(QDir().mkpath(m_appData));
    // Set in this process as well as passed to each child in run(), so that settingsFile()
    // resolves below m_appData here too.
    qputenv("AppData", m_appData.toLocal8Bit());
    SetProgramBase(QFileInfo(QStringLiteral(RIRIVAR_CLI_PROGRAM)).absolutePath() +
                   QStringLiteral("/ririvar"));
}

// Stored options from an earlier test would otherwise change the summaries that later tests
// expect.
void TestCliRun::init() {
    QFile::remove(settingsFile());
}

Result TestCliRun::run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AppData"), m_appData);
    // The C locale keeps the program's number and message formatting independent of the machine
    // running the tests.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Removed from the inherited environment, so a value set in the shell running the tests cannot
    // reach the program.
    env.remove(QStringLiteral("RIRIVAR_CLI_TIMINGS"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RIRIVAR_CLI_PROGRAM),
                  QStringList{QStringLiteral("_user=tester")} + arguments);
    // Waits at most 60 seconds. The empty Result returned on timeout then fails every exit-status
    // comparison.
    if (!process.waitForFinished(60000))
        return {};
    // Both streams are decoded as UTF-8. The golden files are compared as UTF-8 text as well.
    Result r{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
             QString::fromUtf8(process.readAllStandardError())};
    // Golden files and messages are compared without the temporary folder's name.
    r.out.replace(m_dir.path(), QStringLiteral("@DIR@"));
    // For example, "@DIR@/absent.db" in badInput_data only matches because of this replacement.
    r.err.replace(m_dir.path(), QStringLiteral("@DIR@"));
    return r;
}

// Returns ten arguments: eight for the two sides and two for the date-time mask.
// storedOptionsAreReadAndNeverWritten takes mid(0, 8) to drop the mask, so the stored mask applies
// instead.
QStringList TestCliRun::sides(const QString& leftSql, const QString& rightSql) const {
    return {QStringLiteral("--left"),          QStringLiteral("Provider=SQLite;Data Source=") + m_left,
            QStringLiteral("--left-sql"),      leftSql,
            QStringLiteral("--right"),         QStringLiteral("Provider=SQLite;Data Source=") + m_right,
            QStringLiteral("--right-sql"),     rightSql,
            QStringLiteral("--datetime-mask"), QStringLiteral("yyyy-MM-dd HH:mm")};
}

// WriteOnly truncates the file. Lines are joined with CRLF and a final CRLF is added, so {"a=1",
// "b=2"} becomes "a=1\r\nb=2\r\n".
void TestCliRun::writeSettings(const QStringList& lines) {
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
}

// Both requests must exit 0. --help must start with a "Usage:" line and print nothing on standard
// error.
void TestCliRun::helpAndVersion() {
    Result r = run({"--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(QLatin1String("Usage:\n")));
    QCOMPARE(r.err, QString());
    r = run({"--version"});
    QCOMPARE(r.exitCode, 0);
    // RIRIVAR_VERSION is a string macro joined at compile time, so the expected line is
    // "ririvar-cli" followed by that version.
    QCOMPARE(r.out, QStringLiteral("ririvar-cli " RIRIVAR_VERSION "\n"));
}

// Each row's options come after sides() and --summary. Rows that pass --left-sql or --right-sql
// therefore expect the later occurrence to replace the one from sides().
void TestCliRun::comparisonOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary");

    QTest::newRow("defaults_differ") << QStringList{} << 1
                                     << "matching=2 different=2 left_only=1 right_only=1 key_columns=1";
    // Ignoring case and white space turns row 3 into a match, giving matching=3 (rows 1, 3 and 5)
    // and different=1 (row 2).
    QTest::newRow("case_and_white_space_ignored")
        << QStringList{"--case-insensitive", "--ignore-whitespace"} << 1
        << "matching=3 different=1 left_only=1 right_only=1 key_columns=1";
    // Case alone is not enough: row 3 also differs in white space ('a  b' against 'a b'), so the
    // counts stay as with the defaults.
    QTest::newRow("case_only_ignored") << QStringList{"--case-insensitive"} << 1
                                       << "matching=2 different=2 left_only=1 right_only=1 key_columns=1";
    // At five decimals 3.00001 and 3.00004 differ, so row 5 joins rows 2 and 3 as different,
    // leaving only row 1 matching.
    QTest::newRow("five_decimals_see_the_fifth")
        << QStringList{"--decimals", "5"} << 1
        << "matching=1 different=3 left_only=1 right_only=1 key_columns=1";
    // At one decimal the test expects 5.25 and 5.3 to be equal, so row 2 matches. Row 3 still
    // differs in case.
    QTest::newRow("one_decimal_hides_the_price_change") << QStringList{"--decimals", "1"} << 1
                                                        << "matching=3 different=1 left_only=1 right_only=1 "
                                                           "key_columns=1";
    // Only rows 1 and 5 are on each side and both match at the default decimals. This is the only
    // shape here that exits 0.
    QTest::newRow("only_equal_rows_exit_0")
        << QStringList{"--left-sql", "select * from t where id in (1, 5)", "--right-sql",
                       "select * from t where id in (1, 5)"}
        << 0 << "matching=2 different=0 left_only=0 right_only=0 key_columns=1";
    // View v starts with note instead of id. Paired by position, no key lines up, so all five rows
    // end up on each side alone.
    QTest::newRow("by_position_against_reordered_columns")
        << QStringList{"--right-sql", "select * from v"} << 1
        << "matching=0 different=0 left_only=5 right_only=5 key_columns=1";
    // An empty left result is not an error: it exits 1 and lists all five right rows as
    // right-only.
    QTest::newRow("empty_left_everything_right_only")
        << QStringList{"--left-sql", "select * from t where id > 100"} << 1
        << "matching=0 different=0 left_only=0 right_only=5 key_columns=1";
    // The left side holds two identical 'Anna' rows and the right side one. The test expects both
    // left rows to match it.
    QTest::newRow("identical_rows_form_the_key_and_match")
        << QStringList{"--left-sql",
                       "select name from t where id = 1 union all select name from t where id = 1",
                       "--right-sql", "select name from t where id = 1"}
        << 0 << "matching=2 different=0 left_only=0 right_only=0 key_columns=1";
    // Binary keys read as text would both be one replacement character: the key would widen to both columns.
    QTest::newRow("binary_keys_matched_byte_for_byte")
        << QStringList{"--left-sql", "select x'80' as k, 1 as v union all select x'81', 2", "--right-sql",
                       "select x'81' as k, 2 as v union all select x'80', 3"}
        << 1 << "matching=1 different=1 left_only=0 right_only=0 key_columns=1";
    // Pairing by name undoes the reordering of view v, so the counts equal those of
    // defaults_differ.
    QTest::newRow("by_name_against_reordered_columns")
        << QStringList{"--right-sql", "select * from v", "--match-by-name"} << 1
        << "matching=2 different=2 left_only=1 right_only=1 key_columns=1";
}

// The summary must be the last line of standard output. The "Rows listed" check shows that
// --summary prints no row listing.
void TestCliRun::comparisonOptions() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    const Result r = run(sides() + QStringList{"--summary"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.endsWith(summary + QLatin1Char('\n')), qPrintable(r.out));
    QVERIFY(!r.out.contains(QLatin1String("Rows listed")));
}

// Each golden file name is looked up below the golden folder of the test source directory.
void TestCliRun::reportFormats_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("golden");
    QTest::newRow("text_differences") << QStringList{} << "run_differences.txt";
    QTest::newRow("csv_all_rows") << QStringList{"--format", "csv", "--rows", "all"} << "run_all.csv";
    QTest::newRow("html_differences") << QStringList{"--format", "html"} << "run_differences.html";
}

// The explicit case, white space and decimals flags keep the golden output independent of stored
// or default options.
void TestCliRun::reportFormats() {
    QFETCH(QStringList, options);
    QFETCH(QString, golden);
    const Result r =
        run(sides() + QStringList{"--case-sensitive", "--keep-whitespace", "--decimals", "4"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 1);
    const QString path = QStringLiteral(RIRIVAR_CLI_TEST_DIR "/golden/") + golden;
    // In update mode the output is written first and then read back, so the comparison below
    // passes and only the diff of the golden files shows the change.
    if (qEnvironmentVariableIsSet("RIRIVAR_UPDATE_GOLDEN")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(r.out.toUtf8());
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(r.out, QString::fromUtf8(file.readAll()));
}

// With --output the report goes to the file and standard output stays empty, while the summary
// line moves to standard error. The file must then equal what the same run prints to standard
// output without --output.
void TestCliRun::reportToFile() {
    const QString path = m_dir.filePath(QStringLiteral("report.csv"));
    const Result toFile = run(sides() + QStringList{"--format", "csv", "--output", path});
    QCOMPARE(toFile.exitCode, 1);
    QCOMPARE(toFile.out, QString());
    QCOMPARE(toFile.err, QStringLiteral("matching=2 different=2 left_only=1 right_only=1 key_columns=1\n"));
    const Result toStdout = run(sides() + QStringList{"--format", "csv"});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), toStdout.out);
}

// The flag must change only standard error. The exit status and report are compared with a plain
// run.
void TestCliRun::timingsNameStepsAndStructures() {
    const Result plain = run(sides() + QStringList{"--summary"});
    const Result timed = run(sides() + QStringList{"--summary", "--timings"});
    QCOMPARE(timed.exitCode, plain.exitCode);
    QCOMPARE(timed.out, plain.out); // the report is the same; the figures go to standard error only
    const QStringList lines = timed.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Returns the first line that starts with the prefix, or an empty string. The indented step
    // names must therefore keep their exact spaces.
    auto lineOf = [&lines](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start))
                return line;
        return QString();
    };
    for (const char* step : {"timing fetch total:", "timing compare:", "timing   key search:",
                             "timing   lines:", "timing   matching:", "timing count states:"})
        QVERIFY2(!lineOf(QLatin1String(step)).isEmpty(), step);
    // Every structure holds the rows it was given: a positive size per row. Peaks are the process's own.
    for (const char* structure : {"memory left table:", "memory right table:", "memory left lines:",
                                  "memory right line texts:", "memory key slots:", "memory key index:"}) {
        const QStringList words = lineOf(QLatin1String(structure)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(words.size() >= 2 && words.last() == QLatin1String("bytes/row"), structure);
        QVERIFY2(words.at(words.size() - 2).toDouble() > 0, structure);
    }
    const QStringList peak =
        lineOf(QStringLiteral("memory peak after compare:")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(peak.size() >= 2 && peak.at(peak.size() - 2).toDouble() > 0);
}

// Uses its own temporary folder, so that the file listing at the end sees only files this run
// could have made.
void TestCliRun::failedRunKeepsAnEarlierReport() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("yesterday's report\n");
    }
    // The left query names a table that does not exist, so the run fails with status 2 before any
    // report is written.
    const Result r =
        run(sides(QStringLiteral("select * from missing_table")) + QStringList{"--output", path});
    QCOMPARE(r.exitCode, 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("yesterday's report\n"));
    // Only report.txt may remain. No partly written report or temporary file may be left next to
    // it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"report.txt"});
}

// The two runs give the same counts for different reasons. With stored options, case and white
// space are ignored at 5 decimals: row 3 matches and row 5 differs. With the flags, case counts at
// 4 decimals: row 3 differs and row 5 matches (3.0000 both).
void TestCliRun::storedOptionsAreReadAndNeverWritten() {
    // The user's stored options apply; flags override them for the run only.
    writeSettings({"Compare_CaseInsensitive=-1", "Compare_IgnoreWhiteSpace=-1", "Compare_DecimalPoints=5",
                   "Compare_DateTimeMask=dd.MM.yyyy"});
    const QByteArray before = digest(settingsFile());
    const QDateTime modified = QFileInfo(settingsFile()).lastModified();

    // The first eight arguments leave out --datetime-mask, so the stored pattern dd.MM.yyyy must
    // appear in the description.
    Result r = run(sides().mid(0, 8) + QStringList{"--summary"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(
                 QLatin1String("letter case ignored, white space ignored, 5 decimals, date-time pattern "
                               "\"dd.MM.yyyy\"")),
             qPrintable(r.out));
    QVERIFY(r.out.endsWith(QLatin1String("matching=2 different=2 left_only=1 right_only=1 key_columns=1\n")));

    // The full sides() adds the flag mask, and --case-sensitive and --decimals override the stored
    // values for this run only. White space stays ignored, as stored.
    r = run(sides() + QStringList{"--summary", "--case-sensitive", "--decimals", "4"});
    QVERIFY(r.out.contains(QLatin1String("case sensitive, white space ignored, 4 decimals")));
    QVERIFY(r.out.endsWith(QLatin1String("matching=2 different=2 left_only=1 right_only=1 key_columns=1\n")));

    // An unchanged digest and modification time show that the program rewrote nothing, not even
    // the same content.
    QCOMPARE(digest(settingsFile()), before);
    QCOMPARE(QFileInfo(settingsFile()).lastModified(), modified);

    // A user without a settings file gets none made for them.
    QFile::remove(settingsFile());
    r = run(sides() + QStringList{"--summary", "--ignore-whitespace"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFileInfo::exists(settingsFile()));
}

// Calls the library in this process rather than running the program. The left side comes from the
// entries ending in Con1 and qry1, the right side from Con2 and qry2.
void TestCliRun::savedComparisonSides() {
    // In-process: the four entries are read, the password unscrambled, the queries split into lines.
    writeSettings(
        {"Monthly_Con1=" + ScramblePasswords(QStringLiteral("Provider=PostgreSQL;Server=db;User ID=ann;"
                                                            "Password=Pa ss")),
         "Monthly_qry1=" + LinesToDelimitedText({"select *", "from t"}),
         "Monthly_Con2=Provider=SQLite;Data Source=/x.db",
         "Monthly_qry2=" + LinesToDelimitedText({"select 1"}),
         "Weekly_Con1=Provider=SQLite;Data Source=/y.db"});
    // Reads the file just written for the same user that the program is given in run().
    LoadUserParams(QStringLiteral("tester"));
    CliOptions options;
    options.savedName = QStringLiteral("monthly"); // names ignore letter case, as in the settings store
    const ComparisonSides s = resolveSides(options);
    QCOMPARE(s.left.connection, QStringLiteral("Provider=PostgreSQL;Server=db;User ID=ann;Password=Pa ss"));
    QCOMPARE(s.left.sql, (QStringList{"select *", "from t"}));
    QCOMPARE(s.right.connection, QStringLiteral("Provider=SQLite;Data Source=/x.db"));
    QCOMPARE(s.right.sql, QStringList{"select 1"});
    // Weekly is listed even though it has only a Con1 entry, so names are collected from single
    // entries. Monthly sorts first.
    QCOMPARE(savedComparisonNames(), (QStringList{"Monthly", "Weekly"}));
    // The program base is set again as in initTestCase, so later tests' settingsFile() still names
    // the file the program reads, whatever the reset changed.
    ResetUserParams();
    SetProgramBase(QFileInfo(QStringLiteral(RIRIVAR_CLI_PROGRAM)).absolutePath() +
                   QStringLiteral("/ririvar"));
}

// The right query sorts by id descending, yet the counts equal the default ones, so rows are
// paired by key and not by order. The stored yyyy mask applies because no --datetime-mask flag is
// given.
void TestCliRun::savedComparisonRun() {
    // A scrambled password in the stored string (SQLite ignores it) must neither break the run nor show.
    writeSettings(
        {"Nightly_Con1=" + ScramblePasswords("Provider=SQLite;Data Source=" + m_left + ";Password=Hush42"),
         "Nightly_qry1=" + LinesToDelimitedText({"select *", "from t"}),
         "Nightly_Con2=Provider=SQLite;Data Source=" + m_right,
         "Nightly_qry2=" + LinesToDelimitedText({"select * from t order by id desc"}),
         "Compare_DateTimeMask=yyyy"});
    Result r = run({"--saved", "Nightly", "--summary"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.contains(QLatin1String("Password=***")));
    QVERIFY(!r.out.contains(QLatin1String("Hush42")));
    // Each stored query line is printed on its own line, indented by seven spaces.
    QVERIFY(r.out.contains(QLatin1String("       select *\n       from t\n")));
    QVERIFY(r.out.endsWith(QLatin1String("matching=2 different=2 left_only=1 right_only=1 key_columns=1\n")));

    // Weekly is not in this test's settings file, because init deleted the earlier one. The
    // message lists only Nightly.
    r = run({"--saved", "Weekly"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(
        r.err,
        QStringLiteral("ririvar-cli: no saved comparison named 'Weekly'; saved comparisons of user 'tester': "
                       "Nightly\n"));
}

// The left connection carries a password that badInput checks never appears on standard error.
// Rows that expect only "left: " check just the side prefix, because the driver's own text varies.
void TestCliRun::badInput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString secret = QStringLiteral("Secr3tPw");
    const QString right = QStringLiteral("Provider=SQLite;Data Source=") + m_right;
    // Builds a complete argument list in which only the left side varies. The right side always
    // reads table t of right.db.
    auto with = [&](const QString& leftConnection, const QString& leftSql) {
        return QStringList{"--left",  leftConnection, "--left-sql",  leftSql,
                           "--right", right,          "--right-sql", "select * from t"};
    };
    const QString left =
        QStringLiteral("Provider=SQLite;Data Source=") + m_left + QStringLiteral(";Password=") + secret;

    QTest::newRow("unknown_option") << with(left, "select * from t") + QStringList{"--fast"}
                                    << "unknown option '--fast'";
    // Gives only the left side, so the right side is missing.
    QTest::newRow("missing_side") << QStringList{"--left", left, "--left-sql", "select 1"}
                                  << "missing --right";
    // Nine is outside the accepted range of 0 to 7.
    QTest::newRow("decimals_out_of_range") << with(left, "select * from t") + QStringList{"--decimals", "9"}
                                           << "--decimals takes a whole number from 0 to 7";
    QTest::newRow("unknown_provider")
        << with("Provider=Nope.1;Data Source=x;Password=" + secret, "select 1") << "left: ";
    QTest::newRow("missing_database_file")
        << with("Provider=SQLite;Data Source=" + m_dir.filePath("absent.db") + ";Password=" + secret,
                "select 1")
        << "left: The SQLite database \"@DIR@/absent.db\" does not exist";
    // Port 1 on the local machine is expected to refuse the connection, so the error comes from
    // connecting, not from SQL.
    QTest::newRow("server_refuses_connection")
        << with("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=d;User ID=u;Password=" + secret,
                "select 1")
        << "left: ";
    QTest::newRow("sql_error") << with(left, "select * from no_such_table") << "no_such_table";
    QTest::newRow("saved_and_sides") << QStringList{"--saved", "x", "--left", left}
                                     << "--saved cannot be combined";
    // The aliases a and b share no name with the right side's columns, so pairing by name has
    // nothing to pair.
    QTest::newRow("no_common_names_by_name")
        << with(left, "select id as a, name as b from t") + QStringList{"--match-by-name"}
        << "No matching field names";
    QTest::newRow("output_in_missing_folder")
        << with(left, "select * from t") + QStringList{"--output", m_dir.filePath("no/such/folder/r.txt")}
        << "cannot write the report to @DIR@/no/such/folder/r.txt";
    // m_dir.path() itself is the folder, which run() turns into @DIR@ in the message.
    QTest::newRow("output_is_a_folder")
        << with(left, "select * from t") + QStringList{"--output", m_dir.path()}
        << "cannot write the report to @DIR@: it is a folder";
}

// Every refusal must exit with status 2, print nothing on standard output, and print exactly one
// line that begins with the program name.
void TestCliRun::badInput() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QLatin1String("ririvar-cli: ")) && r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(!r.err.contains(QLatin1String("Secr3tPw")), qPrintable(r.err));
}

// The delete is refused before it runs. The file's digest is unchanged, and no SQLite journal or
// write-ahead-log file appears next to it.
void TestCliRun::databasesAreOnlyRead() {
    const QByteArray leftBefore = digest(m_left);
    const Result r = run(sides(QStringLiteral("delete from t")));
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err,
             QStringLiteral("ririvar-cli: left: only queries that read are run (SELECT, WITH, VALUES, TABLE, "
                            "SHOW); this one begins with DELETE\n"));
    QCOMPARE(digest(m_left), leftBefore);
    QVERIFY(!QFileInfo::exists(m_left + QStringLiteral("-journal")));
    QVERIFY(!QFileInfo::exists(m_left + QStringLiteral("-wal")));
}

void TestCliRun::postgresSideThroughSavedComparison() {
    // Needs the test server that scripts/run-tests.sh starts.
    const PgTestServer pg = PgTestServer::fromEnvironment();
    // Skips rather than fails when no test server is configured.
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cli-fixture"));
        db.setHostName(pg.host);
        db.setPort(pg.port.toInt());
        db.setUserName(pg.user);
        db.setPassword(pg.password);
        db.setDatabaseName(pg.database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // The table and sequence are dropped first, so the fixture starts fresh on every run
        // against the same server.
        QVERIFY(q.exec(QStringLiteral("drop table if exists cli_t")));
        QVERIFY(q.exec(QStringLiteral("drop sequence if exists cli_seq")));
        QVERIFY(q.exec(QStringLiteral("create sequence cli_seq")));
        QVERIFY(q.exec(QStringLiteral("create table cli_t(id integer primary key, name text, price double "
                                      "precision, shipped timestamp, note text)")));
        for (const char* row : leftRows)
            QVERIFY2(q.exec(QStringLiteral("insert into cli_t values (%1)").arg(QLatin1String(row))),
                     qPrintable(q.lastError().text()));
    }
    // Called after the block closes, once db and q no longer use the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("cli-fixture"));

    const QString connection = pg.connectionString();
    // The stored password is scrambled: the run only logs in if it is unscrambled.
    writeSettings({"Pg_Con1=" + ScramblePasswords(connection),
                   "Pg_qry1=" + LinesToDelimitedText({"select *", "from cli_t order by id"}),
                   "Pg_Con2=Provider=SQLite;Data Source=" + m_right,
                   "Pg_qry2=" + LinesToDelimitedText({"select * from t"}),
                   "Nextval_Con1=" + ScramblePasswords(connection),
                   "Nextval_qry1=" + LinesToDelimitedText({"select nextval('cli_seq') as id"}),
                   "Nextval_Con2=Provider=SQLite;Data Source=" + m_right,
                   "Nextval_qry2=" + LinesToDelimitedText({"select 1 as id"})});
    // The flags fix the options to those of the golden runs. Row 3 differs in case and row 5
    // matches at four decimals.
    Result r =
        run({"--saved", "Pg", "--summary", "--decimals", "4", "--case-sensitive", "--keep-whitespace"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.endsWith(QLatin1String("matching=2 different=2 left_only=1 right_only=1 key_columns=1\n")),
             qPrintable(r.out));
    QVERIFY(!r.out.contains(pg.password));

    // The session is read-only: even a function that writes fails.
    r = run({"--saved", "Nextval"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("read-only transaction")), qPrintable(r.err));

    // A wrong password: the server's message, without the password tried.
    QString wrong = connection;
    // This replacement depends on connectionString() containing "Password=" directly followed by
    // the password. Both sides use the wrong password, and the error is expected for the left
    // side.
    wrong.replace(QStringLiteral("Password=") + pg.password, QStringLiteral("Password=Wr0ngPassw0rd"));
    r = run({"--left", wrong, "--left-sql", "select 1", "--right", wrong, "--right-sql", "select 1"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QLatin1String("ririvar-cli: left: ")), qPrintable(r.err));
    QVERIFY(!r.err.contains(QLatin1String("Wr0ngPassw0rd")));
}

// Each row sends the same data through a SQLite REAL column and a PostgreSQL numeric(10,2) column,
// or compares texts that differ only in non-ASCII letter case.
void TestCliRun::numbersAndLetterCaseAcrossDatabases_data() {
    QTest::addColumn<QString>("sqliteSql");
    QTest::addColumn<QString>("postgresSql");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("summary");

    // SQLite holds the prices as floating numbers, PostgreSQL as numeric(10,2): equal amounts match.
    QTest::newRow("float_prices_against_numeric")
        << "select id, unit_price, qty from il order by id"
        << "select id, unit_price, qty from cli_il order by id" << QStringList{"--decimals", "4"}
        << "matching=3 different=0 left_only=0 right_only=0 key_columns=1";
    // Grouping by qty modulo 2 makes two groups on each side. The sums are expected to agree at
    // three decimals despite floating-point addition on the SQLite side.
    QTest::newRow("float_sum_against_numeric_sum")
        << "select qty % 2 as g, sum(unit_price * qty) as total from il group by 1 order by 1"
        << "select qty % 2 as g, sum(unit_price * qty) as total from cli_il group by 1 order by 1"
        << QStringList{"--decimals", "3"} << "matching=2 different=0 left_only=0 right_only=0 key_columns=1";
    QTest::newRow("integer_against_numeric_exact")
        << "select id, qty from il order by id" << "select id, qty::numeric(10,2) as qty from cli_il order by id"
        << QStringList{} << "matching=3 different=0 left_only=0 right_only=0 key_columns=1";
    // Letter case beyond a to z is ignored in data when asked, and only then.
    QTest::newRow("case_insensitive_beyond_ascii")
        << "select id, artist from il order by id" << "select id, artist from cli_il order by id"
        << QStringList{"--case-insensitive"} << "matching=3 different=0 left_only=0 right_only=0 key_columns=1";
    // Only row 1 differs in case ('ANTÔNIO CARLOS JOBIM' against 'Antônio Carlos Jobim'), so case
    // sensitivity leaves 2 matching and 1 different.
    QTest::newRow("case_sensitive_beyond_ascii")
        << "select id, artist from il order by id" << "select id, artist from cli_il order by id"
        << QStringList{"--case-sensitive"} << "matching=2 different=1 left_only=0 right_only=0 key_columns=1";
}

// The PostgreSQL table is recreated for every data row, while invoices.db is built only once and
// reused by the later rows. Only standard error and the summary are checked, not the exit status.
void TestCliRun::numbersAndLetterCaseAcrossDatabases() {
    QFETCH(QString, sqliteSql);
    QFETCH(QString, postgresSql);
    QFETCH(QStringList, options);
    QFETCH(QString, summary);
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    // Returns the error text, which is empty when every statement succeeded.
    const QString error = pg.exec(
        {QStringLiteral("drop table if exists cli_il"),
         QStringLiteral("create table cli_il(id integer primary key, unit_price numeric(10,2), qty integer, "
                        "artist text)"),
         QStringLiteral("insert into cli_il values (1, 0.99, 1, 'Antônio Carlos Jobim'), (2, 1.99, 2, 'Chico'), "
                        "(3, 0.99, 3, 'x')")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString lite = m_dir.filePath(QStringLiteral("invoices.db"));
    if (!QFileInfo::exists(lite)) {
        const QString name = QStringLiteral("fixture-invoices");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(lite);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "create table il(id INTEGER PRIMARY KEY, unit_price REAL, qty INTEGER, artist TEXT)")));
            QVERIFY(q.exec(QStringLiteral("insert into il values (1, 0.99, 1, 'ANTÔNIO CARLOS JOBIM'), "
                                          "(2, 1.99, 2, 'Chico'), (3, 0.99, 3, 'x')")));
        }
        QSqlDatabase::removeDatabase(name);
    }
    const Result r = run(QStringList{"--left", "Provider=SQLite;Data Source=" + lite, "--left-sql", sqliteSql,
                                     "--right", pg.connectionString(), "--right-sql", postgresSql, "--summary"} +
                         options);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.endsWith(summary + QLatin1Char('\n')), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestCliRun)
#include "tst_cliRun.moc"
