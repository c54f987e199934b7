// The result of one headless comparison in a form the report writers understand: column pairing, counts,
// and the listed rows with display texts. Independent of tables and the comparer, so the writers can be
// tested on small hand-made reports.
#pragma once

#include "CliOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ririvar::cli {

//! State of one listed row; the numbers are the comparer's row states.
enum class ReportRowState { LeftOnly = 0, RightOnly = 1, Matching = 2, Different = 3 };

//! The name used for a state in the text and csv reports and in the summary line.
[[nodiscard]] QString stateName(ReportRowState state);

//! How one left column takes part in the comparison.
struct ColumnPairing {
    enum class Role { Key, Data, Unpaired };
    QString leftName;           //!< left field name
    QString rightName;          //!< paired right field name; empty when unpaired
    Role role = Role::Unpaired; //!< key column, data column, or not compared
};

//! One row of the report. Values are display texts; a null QString stands for a null value.
struct ReportRow {
    ReportRowState state = ReportRowState::Matching; //!< the row's state
    QStringList key; //!< display texts of the key columns (from the left row, or the right one)
    QStringList
        leftValues; //!< display texts of the data columns on the left; empty when there is no left row
    QStringList rightValues; //!< the same on the right; empty when there is no right row
    QList<bool> differs;     //!< per data column: its value texts differ (only for different rows)
    qint64 leftRow = -1;     //!< 1-based row number in the left result, -1 when none
    qint64 rightRow = -1;    //!< 1-based row number in the right result, -1 when none
};

//! Everything but the listed rows.
struct ComparisonReport {
    QString leftSource;                            //!< left connection string with passwords masked
    QString leftSql;                               //!< left query text
    QString rightSource;                           //!< right connection string with passwords masked
    QString rightSql;                              //!< right query text
    bool matchByName = false;                      //!< columns paired by name (else by position)
    bool caseInsensitive = false;                  //!< comparison option in force
    bool ignoreWhiteSpace = false;                 //!< comparison option in force
    int decimalPoints = 4;                         //!< comparison option in force
    QString dateTimeMask;                          //!< comparison option in force
    QList<ColumnPairing> pairing;                  //!< one entry per left column, in left field order
    QStringList unpairedRight;                     //!< right columns that take no part
    QStringList keyColumns;                        //!< left names of the key columns, in order
    QStringList dataColumns;                       //!< left names of the data columns, in order
    QList<qint64> differingCounts;                 //!< per data column: rows in which it differs
    qint64 matching = 0;                           //!< left rows whose state is Matching
    qint64 different = 0;                          //!< left rows whose state is Different
    qint64 leftOnly = 0;                           //!< left rows whose state is LeftOnly
    qint64 rightOnly = 0;                          //!< right rows whose key is not on the left
    RowSelection rows = RowSelection::Differences; //!< which rows are listed
    qint64 listedRows = 0;                         //!< how many rows the row source yields

    //! True when nothing differs.
    [[nodiscard]] bool resultsMatch() const { return different == 0 && leftOnly == 0 && rightOnly == 0; }
};

//! The final line of every summary: matching=<n> different=<n> left_only=<n> right_only=<n> key_columns=<k>.
[[nodiscard]] QString summaryLine(const ComparisonReport& report);

//! Calls the visitor once per listed row, in report order.
using ReportRowVisitor = std::function<void(const ReportRow&)>;
using ReportRowSource = std::function<void(const ReportRowVisitor&)>;

} // namespace ririvar::cli
