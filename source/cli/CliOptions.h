// Command-line arguments of ririvar-cli: what to compare, which options override the user's settings,
// and how the report is written. Parsing only; nothing here touches settings or databases.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ririvar::cli {

//! Format of the written report.
enum class ReportFormat { Text, Csv, Html };

//! Which rows the report lists.
enum class RowSelection { Differences, All };

//! Everything the command line says, after validation.
struct CliOptions {
    QString leftConnection;                   //!< --left: connection string of the first query
    QString leftSql;                          //!< --left-sql: SQL of the first query
    QString rightConnection;                  //!< --right
    QString rightSql;                         //!< --right-sql
    QString savedName;                        //!< --saved: both sides come from this saved comparison
    QString userName;                         //!< _user=NAME: whose settings are read (empty: the login name)
    bool matchByName = false;                 //!< --match-by-name: pair columns by name
    std::optional<bool> caseInsensitive;      //!< --case-insensitive / --case-sensitive
    std::optional<bool> ignoreWhiteSpace;     //!< --ignore-whitespace / --keep-whitespace
    std::optional<int> decimalPoints;         //!< --decimals, 0 to 7
    std::optional<QString> dateTimeMask;      //!< --datetime-mask
    ReportFormat format = ReportFormat::Text; //!< --format
    QString outputPath;                       //!< --output; empty means standard output
    RowSelection rows = RowSelection::Differences; //!< --rows
    bool summaryOnly = false;                      //!< --summary
    bool timings = false;                          //!< --timings: phase timings on standard error
    bool verbose = false; //!< --verbose: server notices and driver messages on standard error
    bool help = false;    //!< --help
    bool version = false; //!< --version

    //! True when both sides come from a saved comparison.
    [[nodiscard]] bool usesSaved() const { return !savedName.isEmpty(); }
};

//! Parses the arguments after the program name. Raises ERirivarError with one line naming the fault
//! (unknown option, missing value, missing side, value out of range, conflicting sources).
[[nodiscard]] CliOptions parseCliArguments(const QStringList& arguments);

//! The --help text.
[[nodiscard]] QString cliUsageText();

} // namespace ririvar::cli
