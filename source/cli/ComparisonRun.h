// The comparison ririvar-cli runs: where both sides come from (the command line or a saved comparison), the
// fetch of both queries into result tables, the comparer with the user's options (overridden in memory for
// this run only), and the report built from the comparer's answers.
#pragma once

#include "CliOptions.h"
#include "ComparisonReport.h"
#include "ResultTable.h"
#include "UComparer.h"

#include <QString>
#include <QStringList>

#include <functional>

class TririvarParameters;

namespace ririvar::cli {

//! One side of a comparison: a connection string (passwords in plain text) and the SQL lines.
struct QuerySide {
    QString connection; //!< connection string
    QStringList sql;    //!< SQL text as lines
};

//! Both sides.
struct ComparisonSides {
    QuerySide left;  //!< first query
    QuerySide right; //!< second query
};

//! The names of the saved comparisons in the user's settings, in the order of the user list.
[[nodiscard]] QStringList savedComparisonNames();

//! Both sides from the command line, or from the four settings entries of the saved comparison (connection
//! strings unscrambled, queries read as delimited query text). An unknown saved name raises ERirivarError
//! listing the saved names.
[[nodiscard]] ComparisonSides resolveSides(const CliOptions& options);

//! Puts the command line's option flags into the options, in memory only: nothing reaches the settings.
void applyOptionOverrides(const CliOptions& options, TririvarParameters& parameters);

//! Rows fetched so far per side, for progress display.
struct FetchProgress {
    bool leftDone = false;  //!< left side fetched
    bool rightDone = false; //!< right side fetched
    qint64 leftRows = -1;   //!< rows of the left side read so far (its row count once fetched); -1 on failure
    qint64 rightRows = -1; //!< rows of the right side read so far (its row count once fetched); -1 on failure
    double leftSeconds = 0;  //!< time spent on the left side so far
    double rightSeconds = 0; //!< time spent on the right side so far
};

//! Elapsed milliseconds per phase and bytes per structure, for --timings.
struct PhaseTimes {
    QList<QPair<QString, double>> phases; //!< phase name, milliseconds
    QList<QPair<QString, qint64>> bytes;  //!< structure name, bytes allocated
    void add(const QString& name, double ms) { phases.append({name, ms}); }
};

//! Peak resident memory of this process so far in bytes (0 where the system does not say).
[[nodiscard]] qint64 peakResidentBytes();
//! Bytes a result table's stored values take (values, text offsets, null bits), as allocated.
[[nodiscard]] qint64 storedBytes(const ResultTable& table);

//! Fetches and compares two query results and describes the outcome.
class HeadlessComparison {
public:
    //! Creates the comparer, which reads the user's comparison options from the settings store (which must
    //! be loaded by then), and applies the command line's overrides in memory.
    explicit HeadlessComparison(const CliOptions& options);

    //! Fetches both sides into the result tables: each side connects (without a login prompt), runs its
    //! query and copies the result. Sides on SQLite or PostgreSQL/MySQL servers are fetched at the same time,
    //! each on its own thread and connection; others one after the other. `tick` is called on the calling
    //! thread about every quarter second while fetching (with the rows read so far, which the copy updates
    //! every few thousand rows) and once at the end. Errors name the side
    //! ("left: ...") and never carry a password.
    void fetch(const ComparisonSides& sides, const std::function<void(const FetchProgress&)>& tick,
               PhaseTimes& times);

    //! Runs the comparison (CompareTables) on the fetched tables after setting their display formats; the
    //! comparer's steps and structures go into times.
    void compare(PhaseTimes& times);
    //! Rows fetched per side.
    [[nodiscard]] qint64 leftRows() const { return m_left.storageRowCount(); }
    [[nodiscard]] qint64 rightRows() const { return m_right.storageRowCount(); }

    //! Counts, column pairing and per-column difference counts.
    [[nodiscard]] ComparisonReport report(const ComparisonSides& sides) const;

    //! The listed rows, in left order, then the right rows whose key is not on the left. Without
    //! valuesOfEveryRow only different rows carry their values (all the text report shows).
    [[nodiscard]] ReportRowSource rows(bool valuesOfEveryRow = true) const;

    //! Raises ERirivarError when columns are to be paired by name and no left and right names are equal.
    void checkPairing() const;

private:
    void buildRow(int leftRow, int rightRow, RowState state, bool withValues, ReportRow& row) const;

    const CliOptions& m_options;
    ResultTable m_left;       //!< first query's rows
    ResultTable m_right;      //!< second query's rows
    TComparer m_comparer;     //!< the comparison
    QList<int> m_keyColumns;  //!< left positions of the key columns
    QList<int> m_dataColumns; //!< left positions of the data columns
};

} // namespace ririvar::cli
