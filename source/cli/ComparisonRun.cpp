// The comparison ririvar-cli runs.
#include "ComparisonRun.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "ConnectionStringEntries.h"
#include "ConnectionTarget.h"
#include "ERirivar.h"
#include "UEncrypt.h"
#include "URirivarParams.h"
#include "uParameters.h"
#include "uQueryText.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace ririvar::cli {

namespace {

// Suffixes of the four settings entries of a saved comparison: index 0 and 2 are the connection
// strings, 1 and 3 the queries. Each is five characters, which savedComparisonNames relies on when
// it strips a suffix.
const QLatin1String savedSuffixes[] = {QLatin1String("_Con1"), QLatin1String("_qry1"), QLatin1String("_Con2"),
                                       QLatin1String("_qry2")};

// Splits at "\n" and drops one trailing "\r" per line, so text with CRLF line ends gives the same
// lines as text with LF; an empty string gives one empty line.
QStringList sqlLines(const QString& sql) {
    QStringList lines = sql.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// Server databases and SQLite files can be read on two connections at once; Access snapshots (built on
// first use into a shared cache file) and ODBC drivers of unknown thread safety are read one at a time.
bool fetchableInParallel(const QString& connection) {
    // translateConnectionString throws ERirivarError on a string it cannot read; such a side is
    // then fetched sequentially instead of failing here.
    try {
        const Backend backend = translateConnectionString(connection).backend;
        return backend == Backend::Sqlite || backend == Backend::PostgreSql || backend == Backend::MySql;
    } catch (const ERirivarError&) {
        return false; // the fetch itself reports the fault
    }
}

// Connects, runs the query and copies every row into the table, counting the rows read into rowsRead as
// the copy goes; the connection is closed on every path. The platform makes the session read-only and
// checks the statement; server notices go to `notice` (nowhere when it is empty).
void fetchSide(const QuerySide& side, ResultTable& table, std::atomic<qint64>& rowsRead,
               const std::function<void(const QString&)>& notice, QStringList& secrets) {
    AdoConnection connection;
    connection.setConnectionString(side.connection);
    connection.setLoginPrompt(false); // no one to ask: the connection string must carry the login
    connection.setNoticeHandler(notice);
    try {
        connection.open();
    } catch (...) {
        // The connection's secrets are taken before the exception goes on, so fetch can strip them
        // from the failure message too.
        secrets = connection.secrets();
        throw;
    }
    secrets = connection.secrets();
    AdoQuery query;
    query.setConnection(&connection);
    query.setSql(side.sql);
    query.open();
    query.copyTo(table, &rowsRead);
    query.close();
    connection.close();
}

// One side's fetch on its own thread.
struct SideJob {
    const QuerySide* side = nullptr;
    ResultTable* table = nullptr;
    std::function<void(const QString&)> notice; //!< where the side's server notices go
    QStringList secrets;                        //!< secret values the side's connection knows
    std::exception_ptr error;
    // Set under the shared mutex, so waitFor cannot check it, miss the change and then sleep
    // through the notify.
    std::atomic<bool> done{false};
    // Read with relaxed ordering by fetch's progress report while the thread is still copying;
    // only a progress figure, never used to read the table.
    std::atomic<qint64> rowsRead{0}; //!< rows copied so far, updated by the copy every few thousand rows
    // Written before done is set and read only once done is true, so a running side never has its
    // time read.
    double seconds = 0;
    std::thread thread;

    ~SideJob() {
        // Any way out of fetch() waits for the side's work to end: the thread uses the table and the side.
        if (thread.joinable())
            thread.join();
    }

    void start(std::mutex& mutex, std::condition_variable& wake) {
        // The thread keeps a pointer to this job, so the job must stay in place until the thread
        // is joined; fetch keeps both jobs in a fixed array.
        thread = std::thread([this, &mutex, &wake] {
            QElapsedTimer timer;
            timer.start();
            try {
                fetchSide(*side, *table, rowsRead, notice, secrets);
            } catch (...) {
                error = std::current_exception();
            }
            // Measured on failure too, so a side that failed still reports how long it took.
            seconds = timer.nsecsElapsed() / 1e9;
            {
                std::lock_guard lock(mutex);
                done = true;
            }
            wake.notify_all();
        });
    }
};

// Rethrows the stored exception to recover its type. ERirivarError is caught first so its own
// message is used; any other type gives a fixed text.
QString describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ERirivarError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

QStringList savedComparisonNames() {
    QStringList names;
    // Each settings line "name=value" whose name ends in "_Con1" names one saved comparison, e.g.
    // "Daily_Con1=..." gives "Daily". Lines without "=" and a bare "_Con1" name are skipped.
    for (const QString& line : GetUserParams()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        if (line.contains(QLatin1Char('=')) && name.size() > 5 && name.endsWith(savedSuffixes[0]))
            names << name.left(name.size() - 5);
    }
    return names;
}

ComparisonSides resolveSides(const CliOptions& options) {
    ComparisonSides sides;
    if (!options.usesSaved()) {
        sides.left = {options.leftConnection, sqlLines(options.leftSql)};
        sides.right = {options.rightConnection, sqlLines(options.rightSql)};
        return sides;
    }
    const QString& name = options.savedName;
    // An empty first connection counts as no saved comparison of that name.
    const QString con1 = GetParam(name + savedSuffixes[0], QString());
    if (con1.isEmpty()) {
        const QString user = UserParamsUserName();
        // A settings file that could not be read is reported as such, rather than as an unknown
        // name.
        if (!UserParamsReadError().isEmpty())
            throw ERirivarError(QStringLiteral("cannot read the settings of user '%1' from %2: %3")
                                    .arg(user, UserParamsFilePath(), UserParamsReadError()));
        const QStringList names = savedComparisonNames();
        if (names.isEmpty())
            throw ERirivarError(
                QStringLiteral("no saved comparison named '%1': user '%2' has no saved comparisons")
                    .arg(name, user));
        throw ERirivarError(
            QStringLiteral("no saved comparison named '%1'; saved comparisons of user '%2': %3")
                .arg(name, user, names.join(QLatin1String(", "))));
    }
    // Stored connection strings are unscrambled to plain passwords here; the queries may be empty,
    // only the second connection is checked.
    sides.left = {UnscramblePasswords(con1),
                  DelimitedTextToLines(GetParam(name + savedSuffixes[1], QString()))};
    sides.right = {UnscramblePasswords(GetParam(name + savedSuffixes[2], QString())),
                   DelimitedTextToLines(GetParam(name + savedSuffixes[3], QString()))};
    if (sides.right.connection.isEmpty())
        throw ERirivarError(
            QStringLiteral("saved comparison '%1' has no second connection (%1_Con2)").arg(name));
    return sides;
}

// Only the options given on the command line replace the loaded values; the others keep what the
// settings store holds.
void applyOptionOverrides(const CliOptions& options, TririvarParameters& parameters) {
    // Fields are set directly: the setters would write the change into the settings store.
    if (options.caseInsensitive)
        parameters.CaseInsensitive = *options.caseInsensitive;
    if (options.ignoreWhiteSpace)
        parameters.IgnoreWhiteSpace = *options.ignoreWhiteSpace;
    if (options.decimalPoints) {
        parameters.DecimalPoints = *options.decimalPoints;
        // The number format is derived from the decimal count, so the two stay in step.
        parameters.NumberFormat = TririvarParameters::NumberFormatFor(*options.decimalPoints);
    }
    if (options.dateTimeMask)
        parameters.DateTimeMask = *options.dateTimeMask;
}

HeadlessComparison::HeadlessComparison(const CliOptions& options)
    : m_options(options) {
    // m_comparer is built before this body runs and reads the stored options then; the overrides
    // are applied on top.
    applyOptionOverrides(options, m_comparer.Options);
}

void HeadlessComparison::fetch(const ComparisonSides& sides,
                               const std::function<void(const FetchProgress&)>& tick, PhaseTimes& times) {
    // Passwords in both connection strings, gathered before any thread starts, so a failure on
    // either side is scrubbed of both sides' passwords.
    const QStringList secrets =
        connectionStringSecrets(sides.left.connection) + connectionStringSecrets(sides.right.connection);
    std::mutex mutex;
    std::condition_variable wake;
    // Both jobs live until fetch returns; their destructors join any thread still running, also
    // when an exception leaves this function.
    SideJob jobs[2];
    jobs[0].side = &sides.left;
    jobs[0].table = &m_left;
    jobs[1].side = &sides.right;
    jobs[1].table = &m_right;
    if (m_options.verbose) {
        // Both fetch threads write whole lines, one at a time.
        static std::mutex output;
        for (int i = 0; i < 2; ++i)
            jobs[i].notice = [name = i == 0 ? "left" : "right"](const QString& text) {
                const std::lock_guard lock(output);
                // simplified() folds a multi-line notice into one line; the flush makes it appear
                // at once even when stderr is buffered.
                std::fprintf(stderr, "ririvar-cli: %s: %s\n", name, text.simplified().toUtf8().constData());
                std::fflush(stderr);
            };
    }
    // Both sides must qualify; one Access or ODBC side makes the whole fetch sequential.
    const bool parallel =
        fetchableInParallel(sides.left.connection) && fetchableInParallel(sides.right.connection);

    QElapsedTimer clock;
    clock.start();
    FetchProgress progress;
    // Runs on the calling thread only. Seconds are read only for finished sides, since the thread
    // writes them just before setting done.
    auto report = [&] {
        progress.leftDone = jobs[0].done;
        progress.rightDone = jobs[1].done;
        progress.leftSeconds = jobs[0].done ? jobs[0].seconds : 0;
        progress.rightSeconds = jobs[1].done ? jobs[1].seconds : 0;
        // A side still running is read through its counter only: its table is being filled by its thread.
        auto rowsOf = [](const SideJob& job, const ResultTable& table) -> qint64 {
            if (!job.done)
                return job.rowsRead.load(std::memory_order_relaxed);
            // A finished side reports -1 if it failed, otherwise its table's row count, which is
            // safe to read once its thread is done.
            return job.error ? -1 : table.storageRowCount();
        };
        progress.leftRows = rowsOf(jobs[0], m_left);
        progress.rightRows = rowsOf(jobs[1], m_right);
        if (tick)
            tick(progress);
    };
    // Wakes on a side's notify or every 250 ms and calls report each time; the lock is released
    // during report so a thread can set done meanwhile.
    auto waitFor = [&](std::initializer_list<int> which) {
        std::unique_lock lock(mutex);
        for (;;) {
            bool all = true;
            for (int i : which)
                all = all && jobs[i].done;
            if (all)
                break;
            // wait_for may return early or by timeout; the loop rechecks the flags either way.
            wake.wait_for(lock, std::chrono::milliseconds(250));
            lock.unlock();
            report();
            lock.lock();
        }
    };

    if (parallel) {
        jobs[0].start(mutex, wake);
        jobs[1].start(mutex, wake);
        waitFor({0, 1});
    } else {
        jobs[0].start(mutex, wake);
        waitFor({0});
        // After a left failure the right side is never started; marking it done keeps the final
        // report from showing it as still running.
        if (!jobs[0].error) {
            jobs[1].start(mutex, wake);
            waitFor({1});
        } else {
            jobs[1].done = true;
        }
    }
    // Joining before the timings and secrets are read makes every write of the threads visible
    // here.
    for (SideJob& job : jobs) {
        if (job.thread.joinable())
            job.thread.join();
    }
    report();
    // seconds times 1000 gives milliseconds, e.g. 1.25 s becomes 1250 ms.
    times.add(parallel ? QStringLiteral("fetch left (parallel)") : QStringLiteral("fetch left"),
              jobs[0].seconds * 1000);
    times.add(parallel ? QStringLiteral("fetch right (parallel)") : QStringLiteral("fetch right"),
              jobs[1].seconds * 1000);
    // Wall clock of the whole fetch; with parallel sides it can be less than the sum of both
    // sides' times.
    times.add(QStringLiteral("fetch total"), clock.nsecsElapsed() / 1e6);

    const char* sideNames[2] = {"left", "right"};
    // The left error is checked first, so when both sides fail only the left one is raised.
    for (int i = 0; i < 2; ++i) {
        if (jobs[i].error)
            throw ERirivarError(QStringLiteral("%1: %2").arg(
                QLatin1String(sideNames[i]),
                withoutSecrets(describeError(jobs[i].error), secrets + jobs[0].secrets + jobs[1].secrets)));
    }
}

// Reads the Linux VmHWM line, given in kB: "VmHWM:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
// No file or no such line gives 0.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Uses capacity, not size, so reserved but unused space is counted as well, over the five buffers
// of each field.
qint64 storedBytes(const ResultTable& table) {
    qint64 bytes = 0;
    for (int f = 0; f < table.fieldCount(); ++f) {
        bytes += qint64(table.integerColumn(f).capacity() * sizeof(qint64));
        bytes += qint64(table.floatColumn(f).capacity() * sizeof(double));
        bytes += qint64(table.textArena(f).capacity());
        bytes += qint64(table.textOffsets(f).capacity() * sizeof(quint32));
        bytes += qint64(table.nullBitmap(f).capacity() * sizeof(quint64));
    }
    return bytes;
}

// Display formats go on both tables before CompareTables, as the view applies them.
void HeadlessComparison::compare(PhaseTimes& times) {
    // Display formats as the comparison view sets them.
    ApplyDisplayFormats(m_left, m_comparer.Options);
    ApplyDisplayFormats(m_right, m_comparer.Options);
    m_comparer.CompareTables(&m_left, &m_right, m_options.matchByName);
    const TCompareCost& cost = m_comparer.LastCost;
    times.add(QStringLiteral("  key search"), cost.keySearchMs);
    times.add(QStringLiteral("  lines"), cost.linesMs);
    times.add(QStringLiteral("  matching"), cost.matchingMs);
    times.bytes.append({QStringLiteral("left table"), storedBytes(m_left)});
    times.bytes.append({QStringLiteral("right table"), storedBytes(m_right)});
    times.bytes.append(cost.bytes);

    // Rebuilt on every compare. Unmapped left columns are left out; a mapped position below
    // KeyCount is a key, e.g. with KeyCount 2 positions 0 and 1 are keys.
    m_keyColumns.clear();
    m_dataColumns.clear();
    for (int p = 0; p < m_left.fieldCount(); ++p) {
        if (m_comparer.MappedField(p) < 0)
            continue;
        (p < m_comparer.KeyCount ? m_keyColumns : m_dataColumns).append(p);
    }
}

ComparisonReport HeadlessComparison::report(const ComparisonSides& sides) const {
    ComparisonReport r;
    r.leftSource = maskConnectionString(sides.left.connection);
    r.leftSql = sides.left.sql.join(QLatin1Char('\n'));
    r.rightSource = maskConnectionString(sides.right.connection);
    r.rightSql = sides.right.sql.join(QLatin1Char('\n'));
    r.matchByName = m_options.matchByName;
    const TririvarParameters& o = m_comparer.Options;
    r.caseInsensitive = o.CaseInsensitive;
    r.ignoreWhiteSpace = o.IgnoreWhiteSpace;
    r.decimalPoints = o.DecimalPoints;
    r.dateTimeMask = o.DateTimeMask;
    r.rows = m_options.rows;

    // Marks each right column some left column maps to; the rest are reported as unpaired.
    QList<bool> rightUsed(m_right.fieldCount(), false);
    for (int p = 0; p < m_left.fieldCount(); ++p) {
        const int q = m_comparer.MappedField(p);
        // A left column with no partner keeps an empty right name and the default role.
        ColumnPairing pair;
        pair.leftName = m_left.fieldName(p);
        if (q >= 0) {
            pair.rightName = m_right.fieldName(q);
            pair.role = p < m_comparer.KeyCount ? ColumnPairing::Role::Key : ColumnPairing::Role::Data;
            rightUsed[q] = true;
        }
        r.pairing << pair;
    }
    for (int q = 0; q < m_right.fieldCount(); ++q) {
        if (!rightUsed[q])
            r.unpairedRight << m_right.fieldName(q);
    }
    for (int p : m_keyColumns)
        r.keyColumns << m_left.fieldName(p);
    r.dataColumns = m_comparer.DataFieldNames;
    r.differingCounts = QList<qint64>(r.dataColumns.size(), 0);

    // Every left row falls into one of three counts; any state other than Matching or Different
    // counts as left-only.
    const int leftRows = m_left.storageRowCount();
    for (int row = 0; row < leftRows; ++row) {
        switch (m_comparer.DisplayStateOfRow(m_left, row, false)) {
        case Matching:
            ++r.matching;
            break;
        case Different: {
            ++r.different;
            for (int p : m_comparer.DifferentColumnIndexesOfRow(m_left, row, false)) {
                const qsizetype i = m_dataColumns.indexOf(p);
                // Only positions found among the data columns and within the counts list are
                // counted.
                if (i >= 0 && i < r.differingCounts.size())
                    ++r.differingCounts[i];
            }
            break;
        }
        default:
            ++r.leftOnly;
        }
    }
    const int rightRows = m_right.storageRowCount();
    for (int row = 0; row < rightRows; ++row) {
        if (m_comparer.DisplayStateOfRow(m_right, row, true) == RightOnly)
            ++r.rightOnly;
    }
    // With RowSelection::All every left row is listed plus the right-only rows; otherwise matching
    // rows are left out. E.g. 10 left rows (7 matching, 2 different, 1 left-only) and 3 right-only
    // give 13, or 6.
    r.listedRows =
        r.rows == RowSelection::All ? leftRows + r.rightOnly : r.different + r.leftOnly + r.rightOnly;
    return r;
}

void HeadlessComparison::checkPairing() const {
    if (!m_options.matchByName)
        return;
    if (CountCommonFieldNames(m_left, m_right) > 0)
        return;
    // The comparison view refuses the same request with this message.
    throw ERirivarError(
        QStringLiteral("No matching field names: --match-by-name needs columns of the same name "
                       "on both sides"));
}

void HeadlessComparison::buildRow(int leftRow, int rightRow, RowState state, bool withValues,
                                  ReportRow& row) const {
    // The report's state is taken from the comparer's state by its number, so the two enums must
    // keep the same order.
    row.state = ReportRowState(int(state));
    // Row numbers are 1-based in the report; -1 means the row is absent on that side.
    row.leftRow = leftRow >= 0 ? leftRow + 1 : -1;
    row.rightRow = rightRow >= 0 ? rightRow + 1 : -1;
    // The row object is reused for every visit, so all lists are cleared first.
    row.key.clear();
    row.leftValues.clear();
    row.rightValues.clear();
    row.differs.clear();
    // The key is taken from the left row when there is one, otherwise from the right row through
    // the column mapping; a null value gives an empty string.
    for (int p : m_keyColumns) {
        if (leftRow >= 0)
            row.key << (m_left.isNull(leftRow, p) ? QString() : m_left.displayText(leftRow, p));
        else {
            const int q = m_comparer.MappedField(p);
            row.key << (m_right.isNull(rightRow, q) ? QString() : m_right.displayText(rightRow, q));
        }
    }
    // Without values the loop runs over an empty list, so the value lists stay empty.
    for (int p : withValues ? m_dataColumns : QList<int>()) {
        if (leftRow >= 0)
            row.leftValues << (m_left.isNull(leftRow, p) ? QString() : m_left.displayText(leftRow, p));
        if (rightRow >= 0) {
            const int q = m_comparer.MappedField(p);
            row.rightValues << (m_right.isNull(rightRow, q) ? QString() : m_right.displayText(rightRow, q));
        }
    }
    // Difference flags are set only for a Different row with both sides present, one flag per data
    // column in m_dataColumns order.
    if (state == Different && leftRow >= 0 && rightRow >= 0) {
        const QList<int> differing = m_comparer.DifferentColumnIndexesOfRow(m_left, leftRow, false);
        for (int p : m_dataColumns)
            row.differs << differing.contains(p);
    }
}

ReportRowSource HeadlessComparison::rows(bool valuesOfEveryRow) const {
    // The source keeps a pointer to this object, so it must not be called after the comparison is
    // gone.
    return [this, valuesOfEveryRow](const ReportRowVisitor& visit) {
        const bool all = m_options.rows == RowSelection::All;
        ReportRow row;
        const int leftRows = m_left.storageRowCount();
        for (int r = 0; r < leftRows; ++r) {
            const RowState state = m_comparer.DisplayStateOfRow(m_left, r, false);
            if (state == Matching && !all)
                continue;
            const bool withValues = valuesOfEveryRow || state == Different;
            // The partner row is looked up only when values are needed; a left-only row always
            // gets -1.
            const int rightRow = withValues && (state == Matching || state == Different)
                                     ? m_comparer.PartnerRowOf(m_left, r, false)
                                     : -1;
            // A left row whose state reads RightOnly is listed as LeftOnly, since it has no right
            // row.
            buildRow(r, rightRow, state == RightOnly ? LeftOnly : state, withValues, row);
            visit(row);
        }
        const int rightRows = m_right.storageRowCount();
        for (int r = 0; r < rightRows; ++r) {
            // Right rows with a partner were already listed with their left row, so only
            // right-only rows are listed here.
            if (m_comparer.DisplayStateOfRow(m_right, r, true) != RightOnly)
                continue;
            buildRow(-1, r, RightOnly, valuesOfEveryRow, row);
            visit(row);
        }
    };
}

} // namespace ririvar::cli
