// Command-line parsing of ririvar-cli.
#include "CliOptions.h"

#include "ERirivar.h"

namespace ririvar::cli {

namespace {

// Options that take a value, given as "--name value" or "--name=value".
const QStringList valueOptions = {"--left",     "--left-sql",      "--right",  "--right-sql", "--saved",
                                  "--decimals", "--datetime-mask", "--format", "--output",    "--rows"};

// Every parse error leaves through here as an ERirivarError; being [[noreturn]], a call ends its
// branch, so the code after a check can rely on the check having passed.
[[noreturn]] void fail(const QString& message) {
    throw ERirivarError(message);
}

// The settings store reads "_user=NAME" with the key in any ASCII letter case, value up to 1000 characters.
bool isUserArgument(const QString& argument) {
    // Compares the first six characters without letter case, so "_USER=ann" and "_User=ann" both
    // count; "_user" without "=" does not and falls to the unexpected-argument error.
    return argument.size() >= 6 &&
           argument.left(6).compare(QLatin1String("_user="), Qt::CaseInsensitive) == 0;
}

int parseDecimals(const QString& value) {
    bool ok = false;
    // Whitespace around the number is trimmed, so " 3 " gives 3; "3.5", "x" and an empty value
    // fail toInt, and 8 or -1 fail the range check.
    const int n = value.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 7)
        fail(QStringLiteral("--decimals takes a whole number from 0 to 7, not '%1'").arg(value));
    return n;
}

} // namespace

CliOptions parseCliArguments(const QStringList& arguments) {
    CliOptions options;
    // These record whether each side option appeared at all, apart from its value, so an empty
    // --left= is told apart from a missing --left in the final checks.
    bool sawLeft = false, sawLeftSql = false, sawRight = false, sawRightSql = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Tested before the "--" check, so a bare _user=NAME anywhere is accepted; when it follows
        // a value option it is consumed at the ++i below instead and stays that option's value. A
        // later _user= replaces an earlier one, and the name keeps at most 1000 characters.
        if (isUserArgument(argument)) {
            options.userName = argument.mid(6, 1000);
            continue;
        }
        if (!argument.startsWith(QLatin1String("--")))
            fail(QStringLiteral("unexpected argument '%1' (see --help)").arg(argument));

        QString name = argument;
        std::optional<QString> value;
        // Splits at the first "=" only: "--left-sql=a=b" gives name "--left-sql" and value "a=b";
        // "--left=" gives an empty value rather than none.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (valueOptions.contains(name)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    fail(QStringLiteral("%1 needs a value (see --help)").arg(name));
                // Takes the next argument whatever it looks like, so "--left --right" makes
                // "--right" the value of --left, and --right then counts as not given.
                value = arguments.at(++i);
            }
        } else if (value) {
            // A flag written with "=", such as "--summary=yes", is rejected rather than ignored.
            fail(QStringLiteral("%1 takes no value (see --help)").arg(name));
        }

        // Each value option reaches this chain with value set by the check above, so the
        // dereferences hold. A repeated option overwrites the earlier one: "--rows all --rows
        // differences" lists differences.
        if (name == QLatin1String("--left")) {
            options.leftConnection = *value;
            sawLeft = true;
        } else if (name == QLatin1String("--left-sql")) {
            options.leftSql = *value;
            sawLeftSql = true;
        } else if (name == QLatin1String("--right")) {
            options.rightConnection = *value;
            sawRight = true;
        } else if (name == QLatin1String("--right-sql")) {
            options.rightSql = *value;
            sawRightSql = true;
        } else if (name == QLatin1String("--saved")) {
            if (value->isEmpty())
                fail(QStringLiteral("--saved needs the name of a saved comparison"));
            options.savedName = *value;
        } else if (name == QLatin1String("--match-by-name")) {
            options.matchByName = true;
        } else if (name == QLatin1String("--case-insensitive")) {
            options.caseInsensitive = true;
        } else if (name == QLatin1String("--case-sensitive")) {
            options.caseInsensitive = false;
        } else if (name == QLatin1String("--ignore-whitespace")) {
            options.ignoreWhiteSpace = true;
        } else if (name == QLatin1String("--keep-whitespace")) {
            options.ignoreWhiteSpace = false;
        } else if (name == QLatin1String("--decimals")) {
            options.decimalPoints = parseDecimals(*value);
        } else if (name == QLatin1String("--datetime-mask")) {
            if (value->isEmpty())
                fail(QStringLiteral("--datetime-mask needs a non-empty pattern"));
            options.dateTimeMask = *value;
        } else if (name == QLatin1String("--format")) {
            // Format and row names compare with letter case: "--format HTML" is rejected.
            if (*value == QLatin1String("text"))
                options.format = ReportFormat::Text;
            else if (*value == QLatin1String("csv"))
                options.format = ReportFormat::Csv;
            else if (*value == QLatin1String("html"))
                options.format = ReportFormat::Html;
            else
                fail(QStringLiteral("--format takes text, csv or html, not '%1'").arg(*value));
        } else if (name == QLatin1String("--output")) {
            if (value->isEmpty())
                fail(QStringLiteral("--output needs a file name"));
            options.outputPath = *value;
        } else if (name == QLatin1String("--rows")) {
            if (*value == QLatin1String("differences"))
                options.rows = RowSelection::Differences;
            else if (*value == QLatin1String("all"))
                options.rows = RowSelection::All;
            else
                fail(QStringLiteral("--rows takes differences or all, not '%1'").arg(*value));
        } else if (name == QLatin1String("--summary")) {
            options.summaryOnly = true;
        } else if (name == QLatin1String("--timings")) {
            options.timings = true;
        } else if (name == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (name == QLatin1String("--help")) {
            options.help = true;
        } else if (name == QLatin1String("--version")) {
            options.version = true;
        } else {
            // A name in neither valueOptions nor this chain, such as "--lefts".
            fail(QStringLiteral("unknown option '%1' (see --help)").arg(name));
        }
    }

    // The whole argument list is still parsed first, so "--help --bogus" fails, but "--help" alone
    // needs no side options.
    if (options.help || options.version)
        return options;

    const bool anySide = sawLeft || sawLeftSql || sawRight || sawRightSql;
    // Because --saved rejects an empty name, any --saved given reaches this branch; even one side
    // option with it is a conflict.
    if (options.usesSaved()) {
        if (anySide)
            fail(
                QStringLiteral("--saved cannot be combined with --left, --left-sql, --right or --right-sql"));
        return options;
    }
    if (!anySide)
        fail(
            QStringLiteral("nothing to compare: give --left, --left-sql, --right and --right-sql, or --saved "
                           "NAME (see --help)"));
    // Checked in this fixed order, so only the first gap is reported: with just --left given the
    // message names --left-sql.
    const struct {
        bool given;
        const QString* text;
        const char* name;
    } required[] = {{sawLeft, &options.leftConnection, "--left"},
                    {sawLeftSql, &options.leftSql, "--left-sql"},
                    {sawRight, &options.rightConnection, "--right"},
                    {sawRightSql, &options.rightSql, "--right-sql"}};
    for (const auto& side : required) {
        if (!side.given)
            fail(QStringLiteral("missing %1 (both sides need a connection string and a query)")
                     .arg(QLatin1String(side.name)));
        // A whitespace-only value counts as empty: --right-sql "  " fails with "--right-sql is
        // empty".
        if (side.text->trimmed().isEmpty())
            fail(QStringLiteral("%1 is empty").arg(QLatin1String(side.name)));
    }
    return options;
}

QString cliUsageText() {
    // The options named here, in valueOptions and in the parser's chain are kept separately, so
    // each new option needs all three.
    return QStringLiteral(
        "Usage:\n"
        "  ririvar-cli --left CONN --left-sql SQL --right CONN --right-sql SQL [options]\n"
        "  ririvar-cli --saved NAME [options]   both sides from the saved comparison NAME\n"
        "\n"
        "Compares two query results row by row and field by field, as the Comparison page does.\n"
        "Connection strings as in the program, e.g. \"Provider=SQLite;Data Source=/path/file.db\".\n"
        "Each query must be one statement that reads (SELECT, WITH, VALUES, TABLE, SHOW); nothing is\n"
        "written to any database. The report file may not be one of the files the run reads.\n"
        "\n"
        "Options:\n"
        "  _user=NAME              whose settings are read (default: the login name)\n"
        "  --match-by-name         pair columns by name (default: by position)\n"
        "  --case-insensitive | --case-sensitive\n"
        "  --ignore-whitespace | --keep-whitespace\n"
        "  --decimals N            decimals compared for floating numbers, 0 to 7\n"
        "  --datetime-mask PATTERN pattern for date-time values (e.g. yyyy-MM-dd HH:mm:ss)\n"
        "  --format text|csv|html  report format (default text)\n"
        "  --output FILE           write the report to FILE (default: standard output)\n"
        "  --rows differences|all  which rows the report lists (default differences)\n"
        "  --summary               print only the summary\n"
        "  --timings               print phase timings on standard error\n"
        "                          (also when RIRIVAR_CLI_TIMINGS is set)\n"
        "  --verbose               also print the servers' notices and warnings and the database\n"
        "                          drivers' messages on standard error\n"
        "  --help, --version\n"
        "\n"
        "Options not given are taken from the user's comparison settings; flags apply to this run only,\n"
        "settings are never written. The summary ends with the line\n"
        "  matching=N different=N left_only=N right_only=N key_columns=K\n"
        "\n"
        "Exit status: 0 the two results match, 1 they differ, 2 error (message on standard error).\n");
}

} // namespace ririvar::cli
