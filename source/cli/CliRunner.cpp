// One run of ririvar-cli.
#include "CliRunner.h"

#include "CliOptions.h"
#include "ComparisonRun.h"
#include "ERirivar.h"
#include "ReportFileGuard.h"
#include "ReportOutput.h"
#include "ReportWriter.h"
#include "Version.h"
#include "uParameters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace ririvar::cli {

namespace {

// Messages of Qt and the database drivers (Qt passes them on as warnings): shown with --verbose only, so
// that standard error carries the one-line error, the summary and nothing else.
bool verboseMessages = false;

void cliMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (!verboseMessages && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "ririvar-cli: %s\n", message.simplified().toUtf8().constData());
    std::fflush(stderr);
}

void writeError(const QString& message) {
    // One line: the drivers' messages may span several lines.
    const QString line = message.simplified();
    std::fprintf(stderr, "ririvar-cli: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Where the report goes: standard output, or a file replaced only when the report is complete (so a failed
// run leaves an earlier report intact). Devices and other non-regular files are written directly.
class ReportDestination {
public:
    explicit ReportDestination(const QString& path)
        : m_path(path) {
        if (path.isEmpty()) {
            auto out = std::make_unique<QFile>();
            if (!out->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                           QFileDevice::DontCloseHandle))
                throw ERirivarError(QStringLiteral("cannot write to standard output"));
            m_device = std::move(out);
            return;
        }
        const QFileInfo info(path);
        if (info.exists() && info.isDir())
            throw ERirivarError(QStringLiteral("cannot write the report to %1: it is a folder").arg(path));
        if (info.exists() && !info.isWritable())
            throw ERirivarError(QStringLiteral("cannot write the report to %1: permission denied").arg(path));
        if (info.exists() && !info.isFile()) {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                throw ERirivarError(
                    QStringLiteral("cannot write the report to %1: %2").arg(path, file->errorString()));
            m_device = std::move(file);
            return;
        }
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            throw ERirivarError(
                QStringLiteral("cannot write the report to %1: %2").arg(path, file->errorString()));
        m_saveFile = file.get();
        m_device = std::move(file);
    }

    [[nodiscard]] QIODevice& device() { return *m_device; }
    [[nodiscard]] QString name() const {
        return m_path.isEmpty() ? QStringLiteral("standard output") : m_path;
    }
    [[nodiscard]] bool isFile() const { return !m_path.isEmpty(); }

    //! Makes the written report final.
    void finish() {
        if (m_saveFile && !m_saveFile->commit())
            throw ERirivarError(
                QStringLiteral("cannot write the report to %1: %2").arg(m_path, m_saveFile->errorString()));
        m_saveFile = nullptr;
    }

private:
    QString m_path;
    std::unique_ptr<QIODevice> m_device;
    QSaveFile* m_saveFile = nullptr; //!< the device when it is a replaced file
};

// One side on the progress line: the rows read so far, "(done)" once complete.
QString sideText(qint64 rows, bool done) {
    if (rows < 0)
        return QStringLiteral("failed");
    QString text = QString::number(rows) + (rows == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
    return done ? text + QStringLiteral(" (done)") : text;
}

} // namespace

int runCli(const QStringList& arguments) {
    QElapsedTimer total;
    total.start();
    PhaseTimes times;
    bool timings = qEnvironmentVariableIsSet("RIRIVAR_CLI_TIMINGS");
    bool progressShown = false; // a progress line stands unfinished on standard error
    auto endProgressLine = [&progressShown] {
        if (progressShown)
            std::fputs("\n", stderr);
        progressShown = false;
    };
    const QtMessageHandler previousHandler = qInstallMessageHandler(cliMessageHandler);
    struct RestoreHandler {
        QtMessageHandler previous;
        ~RestoreHandler() { qInstallMessageHandler(previous); }
    } restoreHandler{previousHandler};
    try {
        const CliOptions options = parseCliArguments(arguments);
        verboseMessages = options.verbose;
        if (options.help) {
            std::fputs(cliUsageText().toUtf8().constData(), stdout);
            return ExitMatch;
        }
        if (options.version) {
            std::printf("ririvar-cli %s\n", ririvar::versionText());
            return ExitMatch;
        }
        timings = timings || options.timings;

        // The window program's settings: same folder, program name "ririvar". Read only, never saved.
        QElapsedTimer phase;
        phase.start();
        QString program = QStringLiteral("ririvar-cli");
        if (QCoreApplication::instance()) {
            program = QCoreApplication::applicationFilePath();
            SetProgramBase(QCoreApplication::applicationDirPath() + QStringLiteral("/ririvar"));
        }
        // The user is the one the option parser read: an "_user=" that is the value of another option (SQL,
        // a connection string) is that option's value, not a user.
        QStringList userArguments{program};
        if (!options.userName.isEmpty())
            userArguments << QStringLiteral("_user=") + options.userName;
        InitUserParams(userArguments);
        const ComparisonSides sides = resolveSides(options);
        checkReportFileIsNotAnInput(options.outputPath, runInputFiles(sides));
        ReportDestination destination(options.outputPath);
        HeadlessComparison comparison(options);
        times.add(QStringLiteral("settings"), phase.nsecsElapsed() / 1e6);

        // Progress only for a person watching: standard error is a terminal and the fetch takes a while.
        const bool showProgress = isatty(STDERR_FILENO) == 1;
        QElapsedTimer fetchClock;
        fetchClock.start();
        auto tick = [&](const FetchProgress& p) {
            if (!showProgress || fetchClock.elapsed() < 500)
                return;
            progressShown = true;
            // Rewritten in place; the trailing blanks cover a longer earlier line.
            std::fprintf(stderr, "\rfetching: left %s, right %s (%.1f s)   ",
                         qPrintable(sideText(p.leftRows, p.leftDone)),
                         qPrintable(sideText(p.rightRows, p.rightDone)), fetchClock.elapsed() / 1000.0);
            std::fflush(stderr);
        };
        comparison.fetch(sides, tick, times);
        endProgressLine();
        const qint64 peakAfterFetch = timings ? peakResidentBytes() : 0;

        phase.restart();
        comparison.checkPairing();
        PhaseTimes steps;
        comparison.compare(steps);
        times.add(QStringLiteral("compare"), phase.nsecsElapsed() / 1e6);
        times.phases.append(steps.phases);
        times.bytes = steps.bytes;
        const qint64 peakAfterCompare = timings ? peakResidentBytes() : 0;

        phase.restart();
        const ComparisonReport report = comparison.report(sides);
        times.add(QStringLiteral("count states"), phase.nsecsElapsed() / 1e6);

        phase.restart();
        {
            ReportOutput out(destination.device(), destination.name());
            writeReport(options.format, report, comparison.rows(options.format != ReportFormat::Text),
                        options.summaryOnly, out);
        }
        destination.finish();
        times.add(QStringLiteral("report"), phase.nsecsElapsed() / 1e6);

        if (timings) {
            times.add(QStringLiteral("total"), total.nsecsElapsed() / 1e6);
            for (const auto& [name, ms] : times.phases)
                std::fprintf(stderr, "timing %-24s %9.1f ms\n", qPrintable(name + QLatin1Char(':')), ms);
            // Bytes per row count the rows of both sides (each side's own structures: that side's rows).
            const qint64 leftRows = std::max<qint64>(comparison.leftRows(), 1);
            const qint64 rightRows = std::max<qint64>(comparison.rightRows(), 1);
            for (const auto& [name, bytes] : times.bytes) {
                const qint64 rows = name.startsWith(QLatin1String("left"))    ? leftRows
                                    : name.startsWith(QLatin1String("right")) ? rightRows
                                                                              : leftRows + rightRows;
                std::fprintf(stderr, "memory %-24s %9.1f MB %7.1f bytes/row\n", qPrintable(name + QLatin1Char(':')),
                             bytes / 1048576.0, double(bytes) / double(rows));
            }
            std::fprintf(stderr, "memory %-24s %9.1f MB\n", "peak after fetch:", peakAfterFetch / 1048576.0);
            std::fprintf(stderr, "memory %-24s %9.1f MB\n", "peak after compare:", peakAfterCompare / 1048576.0);
            std::fprintf(stderr, "memory %-24s %9.1f MB\n", "peak at the end:", peakResidentBytes() / 1048576.0);
        }
        // With the report in a file, scripts still find the counts as the last line of standard error.
        if (destination.isFile())
            std::fprintf(stderr, "%s\n", summaryLine(report).toUtf8().constData());
        std::fflush(stderr);
        return report.resultsMatch() ? ExitMatch : ExitDifferent;
    } catch (const ERirivarError& e) {
        endProgressLine();
        writeError(e.message());
    } catch (const std::exception& e) {
        endProgressLine();
        writeError(QString::fromUtf8(e.what()));
    }
    return ExitError;
}

} // namespace ririvar::cli
