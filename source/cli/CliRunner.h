// One run of ririvar-cli: parse the arguments, compare, write the report, and choose the exit status.
#pragma once

#include <QStringList>

namespace ririvar::cli {

//! Exit statuses of ririvar-cli.
enum ExitStatus { ExitMatch = 0, ExitDifferent = 1, ExitError = 2 };

//! Runs the program on the arguments after the program name, writing to standard output and standard
//! error. Returns ExitMatch, ExitDifferent or ExitError; never throws.
[[nodiscard]] int runCli(const QStringList& arguments);

} // namespace ririvar::cli
