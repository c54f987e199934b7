// The report file may never be a file the run reads: a report written over a database file (or the
// settings file) would replace it. Paths are compared as the file system resolves them: relative paths,
// symbolic links and hard links to an input all count as that input.
#pragma once

#include <QString>
#include <QStringList>

namespace ririvar::cli {

struct ComparisonSides;

//! The files a run reads: each side's data link file and database file (with SQLite's journal, WAL and
//! shared-memory files beside it), then the user settings file and the defaults file. Sides whose
//! connection string cannot be translated add nothing (the fetch reports them).
[[nodiscard]] QStringList runInputFiles(const ComparisonSides& sides);

//! Raises ERirivarError naming the input when the report file is one of the inputs.
void checkReportFileIsNotAnInput(const QString& reportPath, const QStringList& inputs);

} // namespace ririvar::cli
