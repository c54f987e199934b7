// The three report formats of ririvar-cli: text for people, csv for scripts, html for a browser.
#pragma once

#include "CliOptions.h"
#include "ComparisonReport.h"

namespace ririvar::cli {

class ReportOutput;

//! Writes the report in the given format. With summaryOnly the row listing is left out; every format
//! ends its summary with summaryLine() on a line of its own.
void writeReport(ReportFormat format, const ComparisonReport& report, const ReportRowSource& rows,
                 bool summaryOnly, ReportOutput& out);

//! A text value as shown in the text report: in double quotes with tabs, line ends, other control
//! characters, backslashes and quotes escaped, so white-space differences are visible; NULL for null.
[[nodiscard]] QString quotedValue(const QString& value);

//! A field in RFC 4180 form: quoted (inner quotes doubled) when it holds a comma, quote, CR or LF.
[[nodiscard]] QString csvField(const QString& value);

//! Text with &, <, >, " and ' replaced by HTML entities.
[[nodiscard]] QString htmlEscaped(const QString& value);

} // namespace ririvar::cli
