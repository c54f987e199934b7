// Text, csv and html reports of a comparison.
#include "ReportWriter.h"

#include "ReportOutput.h"

namespace ririvar::cli {

// These names fill the state column of text and CSV rows; the text listing pads them to 11
// characters, one more than the widest, right_only.
QString stateName(ReportRowState state) {
    switch (state) {
    case ReportRowState::LeftOnly:
        return QStringLiteral("left_only");
    case ReportRowState::RightOnly:
        return QStringLiteral("right_only");
    case ReportRowState::Matching:
        return QStringLiteral("matching");
    case ReportRowState::Different:
        return QStringLiteral("different");
    }
    // Reached only for a value outside the four listed states; the caller then gets an empty name.
    return {};
}

QString summaryLine(const ComparisonReport& report) {
    // Example: 3 matching, 1 different, none left only, 2 right only and one key column give
    // "matching=3 different=1 left_only=0 right_only=2 key_columns=1".
    return QStringLiteral("matching=%1 different=%2 left_only=%3 right_only=%4 key_columns=%5")
        .arg(report.matching)
        .arg(report.different)
        .arg(report.leftOnly)
        .arg(report.rightOnly)
        .arg(report.keyColumns.size());
}

QString quotedValue(const QString& value) {
    // A null value prints as bare NULL while an empty one prints as "", so the two stay apart in
    // the report.
    if (value.isNull())
        return QStringLiteral("NULL");
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            // Other control characters and DEL become \x with two lowercase hex digits: U+0001
            // gives \x01 and DEL gives \x7f.
            if (c.unicode() < 32 || c.unicode() == 127)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Example: a"b becomes "a""b" and x,y becomes "x,y"; a text with none of the four characters is
// returned unchanged, a null one included.
QString csvField(const QString& value) {
    bool needsQuotes = false;
    for (const QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString htmlEscaped(const QString& value) {
    QString out;
    // Reserving the input size is only a lower bound; each escaped character adds up to five more.
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// A key value is shown bare when that cannot be misread, else quoted like any other value.
QString keyValueText(const QString& value) {
    // Null and empty keys go through quotedValue so they show as NULL and "" rather than as
    // nothing after the equals sign.
    if (value.isNull() || value.isEmpty())
        return quotedValue(value);
    for (const QChar c : value) {
        // Space, control characters, comma, equals sign, quote, backslash and DEL would blur the
        // "name=value, name=value" layout of keyText, so any of them makes the value quoted: New
        // York shows as "New York".
        if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('=') || c == QLatin1Char('"') ||
            c == QLatin1Char('\\') || c.unicode() == 127)
            return quotedValue(value);
    }
    return value;
}

QString keyText(const ComparisonReport& report, const ReportRow& row) {
    QStringList parts;
    for (qsizetype i = 0; i < report.keyColumns.size(); ++i)
        parts << report.keyColumns.at(i) + QLatin1Char('=') + keyValueText(row.key.value(i));
    if (parts.isEmpty())
        return QStringLiteral("(no key)");
    return parts.join(QLatin1String(", "));
}

QString padded(const QString& text, qsizetype width) {
    // Never truncates: a text already at or past the width is returned as it is, so a long name
    // pushes later columns right.
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

qsizetype widest(const QStringList& names) {
    qsizetype width = 0;
    for (const QString& name : names)
        width = std::max(width, name.size());
    return width;
}

QString optionsText(const ComparisonReport& report) {
    // Example: letter case ignored, white space kept, 2 decimals and pattern yyyy-MM-dd give:
    // letter case ignored, white space kept, 2 decimals, date-time pattern "yyyy-MM-dd".
    return QStringLiteral("%1, %2, %3 decimals, date-time pattern %4")
        .arg(report.caseInsensitive ? QLatin1String("letter case ignored") : QLatin1String("case sensitive"),
             report.ignoreWhiteSpace ? QLatin1String("white space ignored")
                                     : QLatin1String("white space kept"))
        .arg(report.decimalPoints)
        .arg(quotedValue(report.dateTimeMask));
}

QString roleText(ColumnPairing::Role role) {
    switch (role) {
    case ColumnPairing::Role::Key:
        return QStringLiteral("key");
    case ColumnPairing::Role::Data:
        return QStringLiteral("data");
    case ColumnPairing::Role::Unpaired:
        return QStringLiteral("not compared");
    }
    return {};
}

QString rowsHeading(const ComparisonReport& report) {
    // The heading says whether every row or only the differences are listed, with
    // report.listedRows as the count.
    return QStringLiteral("%1 (%2 rows)")
        .arg(report.rows == RowSelection::All ? QLatin1String("all rows") : QLatin1String("differences"))
        .arg(report.listedRows);
}

// ---- text ----------------------------------------------------------------------------------------

void writeSqlLines(ReportOutput& out, const QString& sql) {
    const QStringList lines = sql.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Splitting on LF alone leaves the CR of a CRLF line end; chopping it keeps stray carriage
        // returns out of the report.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Seven spaces put the SQL under the text after "Left:  " and "Right: ", both seven
        // characters long.
        out << "       " << line << "\n";
    }
}

void writeText(const ComparisonReport& report, const ReportRowSource& rows, bool summaryOnly,
               ReportOutput& out) {
    out << "Ririvar comparison\n";
    out << "Left:  " << report.leftSource << "\n";
    writeSqlLines(out, report.leftSql);
    out << "Right: " << report.rightSource << "\n";
    writeSqlLines(out, report.rightSql);
    out << "Options: " << optionsText(report) << "\n\n";

    out << "Key columns (" << qint64(report.keyColumns.size()) << "): "
        << (report.keyColumns.isEmpty() ? QStringLiteral("(none)")
                                        : report.keyColumns.join(QLatin1String(", ")))
        << "\n";
    out << "Columns paired " << (report.matchByName ? "by name" : "by position") << ":\n";
    QStringList leftNames, rightNames;
    // The names are gathered first so that each column can be padded to its widest entry.
    for (const ColumnPairing& pair : report.pairing) {
        leftNames << pair.leftName;
        rightNames << pair.rightName;
    }
    const qsizetype leftWidth = widest(leftNames);
    const qsizetype rightWidth = std::max<qsizetype>(widest(rightNames), 1);
    for (const ColumnPairing& pair : report.pairing) {
        out << "  " << padded(pair.leftName, leftWidth) << "  "
            << padded(pair.rightName.isEmpty() ? QStringLiteral("-") : pair.rightName, rightWidth) << "  "
            << roleText(pair.role) << "\n";
    }
    if (!report.unpairedRight.isEmpty())
        out << "Right columns not compared: " << report.unpairedRight.join(QLatin1String(", ")) << "\n";

    out << "\nRows differing per data column:\n";
    if (report.dataColumns.isEmpty())
        out << "  (no data columns)\n";
    const qsizetype dataWidth = widest(report.dataColumns);
    for (qsizetype i = 0; i < report.dataColumns.size(); ++i)
        out << "  " << padded(report.dataColumns.at(i), dataWidth) << "  " << report.differingCounts.value(i)
            << "\n";

    if (!summaryOnly) {
        out << "\nRows listed: " << rowsHeading(report) << "\n";
        // rows calls the callback once per listed row, and each row's text goes straight into the
        // output buffer as it arrives.
        rows([&](const ReportRow& row) {
            out << padded(stateName(row.state), 11) << " " << keyText(report, row) << "\n";
            // Only different rows get detail lines; matching and one-sided rows show just their
            // state and key.
            if (row.state != ReportRowState::Different)
                return;
            for (qsizetype i = 0; i < report.dataColumns.size(); ++i) {
                // differs.value(i) is false past its end, so a short flag list hides the remaining
                // columns instead of failing.
                if (!row.differs.value(i))
                    continue;
                out << "    " << padded(report.dataColumns.at(i), dataWidth) << "  left "
                    << quotedValue(row.leftValues.value(i)) << "  right "
                    << quotedValue(row.rightValues.value(i)) << "\n";
            }
        });
    }
    out << "\n" << summaryLine(report) << "\n";
}

// ---- csv -----------------------------------------------------------------------------------------

void writeCsvRecord(ReportOutput& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out << ",";
        out.appendText(fields.at(i), ReportOutput::Escaping::Csv);
    }
    out << "\n";
}

void writeCsv(const ComparisonReport& report, const ReportRowSource& rows, bool summaryOnly,
              ReportOutput& out) {
    // The summary-only form is a two-column table of per-column counts; the summaryLine after it
    // is plain text, not a CSV record.
    if (summaryOnly) {
        writeCsvRecord(out, {QStringLiteral("data_column"), QStringLiteral("differing_rows")});
        for (qsizetype i = 0; i < report.dataColumns.size(); ++i)
            writeCsvRecord(out, {report.dataColumns.at(i), QString::number(report.differingCounts.value(i))});
        out << summaryLine(report) << "\n";
        return;
    }
    QStringList header{QStringLiteral("state")};
    // Example: key id and data columns name and price give the header
    // state,id,differing_columns,left:name,right:name,left:price,right:price.
    header << report.keyColumns << QStringLiteral("differing_columns");
    for (const QString& name : report.dataColumns)
        header << QStringLiteral("left:") + name << QStringLiteral("right:") + name;
    writeCsvRecord(out, header);

    // The names are built once instead of per row; the array is indexed by int(row.state), so its
    // order must follow the enum's values.
    const QString states[4] = {stateName(ReportRowState::LeftOnly), stateName(ReportRowState::RightOnly),
                               stateName(ReportRowState::Matching), stateName(ReportRowState::Different)};
    // Declared outside the callback so every row reuses the same string and its capacity.
    QString differing;
    rows([&](const ReportRow& row) {
        using E = ReportOutput::Escaping;
        // State names are plain words, so they are written without CSV escaping.
        out.appendText(states[int(row.state)], E::None);
        for (qsizetype i = 0; i < report.keyColumns.size(); ++i) {
            out << ",";
            out.appendText(row.key.value(i), E::Csv);
        }
        differing.clear();
        for (qsizetype i = 0; i < row.differs.size() && i < report.dataColumns.size(); ++i) {
            if (!row.differs.at(i))
                continue;
            if (!differing.isEmpty())
                differing += QLatin1Char(',');
            differing += report.dataColumns.at(i);
        }
        out << ",";
        out.appendText(differing, E::Csv);
        for (qsizetype i = 0; i < report.dataColumns.size(); ++i) {
            out << ",";
            // A value past the end of its list is written as an empty field, keeping every record
            // as wide as the header; null and empty values both come out empty.
            if (i < row.leftValues.size())
                out.appendText(row.leftValues.at(i), E::Csv);
            out << ",";
            if (i < row.rightValues.size())
                out.appendText(row.rightValues.at(i), E::Csv);
        }
        out << "\n";
    });
    out << summaryLine(report) << "\n";
}

// ---- html ----------------------------------------------------------------------------------------

const char* htmlRowClass(ReportRowState state) {
    switch (state) {
    case ReportRowState::LeftOnly:
        return "left-only";
    case ReportRowState::RightOnly:
        return "right-only";
    case ReportRowState::Matching:
        return "matching";
    case ReportRowState::Different:
        return "different";
    }
    return "";
}

const char* htmlStateText(ReportRowState state) {
    switch (state) {
    case ReportRowState::LeftOnly:
        return "Left only";
    case ReportRowState::RightOnly:
        return "Right only";
    case ReportRowState::Matching:
        return "Matching";
    case ReportRowState::Different:
        return "Different";
    }
    return "";
}

void writeHtmlCell(ReportOutput& out, const QString& value, bool differs) {
    out << (differs ? "<td class=\"differs\">" : "<td>");
    // A null value becomes an italic NULL marker while an empty string leaves the cell empty, so
    // the two can be told apart.
    if (value.isNull())
        out << "<span class=\"null\">NULL</span>";
    else
        out.appendText(value, ReportOutput::Escaping::Html);
    out << "</td>";
}

// The row colours set here are repeated in the legend written at the end of writeHtml, so the two
// must change together.
const char* const htmlStyle =
    "body{font-family:DejaVu Sans,Verdana,sans-serif;font-size:14px;margin:1em;color:#000;background:#fff}\n"
    "h1{font-size:20px}h2{font-size:16px;margin-top:1.5em}\n"
    "table{border-collapse:collapse}\n"
    "th,td{border:1px solid #a0a0a0;padding:2px "
    "6px;text-align:left;vertical-align:top;white-space:pre-wrap}\n"
    "th{background:#f0f0f0}\n"
    "td.num{text-align:right}\n"
    "pre{margin:0;white-space:pre-wrap}\n"
    "tr.matching td{color:rgb(0,128,0);background:rgb(255,255,255)}\n"
    "tr.different td{color:rgb(255,0,0);background:rgb(210,210,210)}\n"
    "tr.left-only td,tr.right-only td{color:rgb(0,0,255);background:rgb(210,210,210)}\n"
    "tr td.differs{font-weight:bold;text-decoration:underline}\n"
    "tr td.absent{background:rgb(255,255,255)}\n"
    "th.gap,td.gap{border:none;background:rgb(255,255,255);width:12px;padding:0}\n"
    "span.null{font-style:italic;opacity:0.7}\n"
    ".legend{margin-top:1em}\n"
    ".legend span.line{display:inline-block;width:28px;height:3px;vertical-align:middle;margin:0 6px 0 "
    "16px}\n"
    "#summary{font-family:DejaVu Sans Mono,monospace;margin-top:1em}\n";

void writeHtml(const ComparisonReport& report, const ReportRowSource& rows, bool summaryOnly,
               ReportOutput& out) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>Ririvar comparison</title>\n<style>\n"
        << htmlStyle << "</style>\n</head>\n<body>\n<h1>Ririvar comparison</h1>\n";

    out << "<table class=\"sources\">\n";
    out << "<tr><th>Left</th><td>" << htmlEscaped(report.leftSource) << "</td><td><pre>"
        << htmlEscaped(report.leftSql) << "</pre></td></tr>\n";
    out << "<tr><th>Right</th><td>" << htmlEscaped(report.rightSource) << "</td><td><pre>"
        << htmlEscaped(report.rightSql) << "</pre></td></tr>\n";
    out << "</table>\n<p>Options: " << htmlEscaped(optionsText(report)) << "</p>\n";

    out << "<h2>Columns (paired " << (report.matchByName ? "by name" : "by position")
        << "; key columns: " << qint64(report.keyColumns.size()) << ")</h2>\n";
    out << "<table class=\"columns\">\n<tr><th>Left column</th><th>Right column</th><th>Role</th>"
        << "<th>Rows differing</th></tr>\n";
    // dataIndex advances only on data pairs, so the n-th data pair shows the n-th count; key and
    // unpaired rows get an empty count cell.
    qsizetype dataIndex = 0;
    for (const ColumnPairing& pair : report.pairing) {
        out << "<tr><td>" << htmlEscaped(pair.leftName) << "</td><td>" << htmlEscaped(pair.rightName)
            << "</td><td>" << roleText(pair.role) << "</td><td class=\"num\">";
        if (pair.role == ColumnPairing::Role::Data)
            out << report.differingCounts.value(dataIndex++);
        out << "</td></tr>\n";
    }
    for (const QString& name : report.unpairedRight)
        out << "<tr><td></td><td>" << htmlEscaped(name) << "</td><td>not compared</td><td></td></tr>\n";
    out << "</table>\n";

    if (!summaryOnly) {
        const qint64 keys = report.keyColumns.size();
        const qint64 data = report.dataColumns.size();
        out << "<h2>Rows: " << htmlEscaped(rowsHeading(report)) << "</h2>\n";
        // Two header rows: State and the gap column span both, while the Key, Left and Right
        // groups span their columns with the names in the second row.
        out << "<table class=\"rows\">\n<thead>\n<tr><th rowspan=\"2\">State</th>";
        if (keys > 0)
            out << "<th colspan=\"" << keys << "\">Key</th>";
        // With no data columns the Left and Right groups still get one column each, filled by an
        // empty header cell and one empty body cell per row.
        out << "<th colspan=\"" << std::max<qint64>(data, 1)
            << "\">Left</th><th class=\"gap\" rowspan=\"2\"></th>"
            << "<th colspan=\"" << std::max<qint64>(data, 1) << "\">Right</th></tr>\n<tr>";
        for (const QString& name : report.keyColumns)
            out << "<th>" << htmlEscaped(name) << "</th>";
        for (int side = 0; side < 2; ++side) {
            if (data == 0)
                out << "<th></th>";
            for (const QString& name : report.dataColumns)
                out << "<th>" << htmlEscaped(name) << "</th>";
        }
        out << "</tr>\n</thead>\n<tbody>\n";
        rows([&](const ReportRow& row) {
            out << "<tr class=\"" << htmlRowClass(row.state) << "\"><td>" << htmlStateText(row.state)
                << "</td>";
            for (qsizetype i = 0; i < keys; ++i)
                writeHtmlCell(out, row.key.value(i), false);
            const QStringList* sides[2] = {&row.leftValues, &row.rightValues};
            // A left-only row has no right values and a right-only row no left values; the missing
            // side is drawn as white absent cells.
            const bool present[2] = {row.state != ReportRowState::RightOnly,
                                     row.state != ReportRowState::LeftOnly};
            for (int side = 0; side < 2; ++side) {
                if (side == 1)
                    out << "<td class=\"gap\"></td>";
                if (data == 0)
                    out << (present[side] ? "<td></td>" : "<td class=\"absent\"></td>");
                for (qsizetype i = 0; i < data; ++i) {
                    if (!present[side])
                        out << "<td class=\"absent\"></td>";
                    else
                        writeHtmlCell(out, sides[side]->value(i), row.differs.value(i));
                }
            }
            out << "</tr>\n";
        });
        out << "</tbody>\n</table>\n";
    }

    out << "<div class=\"legend\">Legend"
        << "<span class=\"line\" style=\"background:rgb(0,128,0)\"></span>Matching keys and matching data"
        << "<span class=\"line\" style=\"background:rgb(255,0,0)\"></span>Matching key but different data"
        << "<span class=\"line\" style=\"background:rgb(0,0,255)\"></span>Unmatched keys</div>\n";
    out << "<pre id=\"summary\">\n" << summaryLine(report) << "\n</pre>\n</body>\n</html>\n";
}

} // namespace

// Every format is flushed here, so a write error raises to the caller instead of being swallowed
// by ReportOutput's destructor.
void writeReport(ReportFormat format, const ComparisonReport& report, const ReportRowSource& rows,
                 bool summaryOnly, ReportOutput& out) {
    switch (format) {
    case ReportFormat::Text:
        writeText(report, rows, summaryOnly, out);
        break;
    case ReportFormat::Csv:
        writeCsv(report, rows, summaryOnly, out);
        break;
    case ReportFormat::Html:
        writeHtml(report, rows, summaryOnly, out);
        break;
    }
    out.flush();
}

} // namespace ririvar::cli
