// Comparing the report file with the run's inputs by resolved path and by file identity.
#include "ReportFileGuard.h"

#include "ComparisonRun.h"
#include "ConnectionTarget.h"
#include "ERirivar.h"
#include "uParameters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace ririvar::cli {

namespace {

//! The path with its folder resolved (symbolic links, "..") and, when it exists, the file itself too.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

//! Whether both paths name one existing file (the same device and inode: hard links too).
bool sameExistingFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

QStringList runInputFiles(const ComparisonSides& sides) {
    QStringList files;
    for (const QuerySide* side : {&sides.left, &sides.right}) {
        try {
            const ConnectionTarget target = translateConnectionString(side->connection);
            files << target.inputFiles;
            if (target.backend == Backend::Sqlite)
                for (const char* suffix : {"-journal", "-wal", "-shm"})
                    files << target.file + QLatin1String(suffix);
        } catch (const ERirivarError&) {
            // the fetch names what is wrong with the string
        }
    }
    for (const QString& settings : {UserParamsFilePath(), DefaultParamsFilePath()})
        if (!settings.isEmpty())
            files << settings;
    return files;
}

void checkReportFileIsNotAnInput(const QString& reportPath, const QStringList& inputs) {
    if (reportPath.isEmpty())
        return;
    const QString report = resolved(reportPath);
    for (const QString& input : inputs) {
        if (input.isEmpty())
            continue;
        if (resolved(input) == report || sameExistingFile(reportPath, input))
            throw ERirivarError(
                QStringLiteral("--output %1 is %2, which this run reads; write the report to another file")
                    .arg(reportPath, QDir::toNativeSeparators(input)));
    }
}

} // namespace ririvar::cli
