// One run of ririvar-cli.
#include "CliRunner.h"

#include "CliOptions.h"
#include "ERirivar.h"
#include "Version.h"

#include <cstdio>

namespace ririvar::cli {

namespace {

void writeError(const QString& message) {
    QString line = message;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "ririvar-cli: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int runCli(const QStringList& arguments) {
    try {
        const CliOptions options = parseCliArguments(arguments);
        if (options.help) {
            std::fputs(cliUsageText().toUtf8().constData(), stdout);
            return ExitMatch;
        }
        if (options.version) {
            std::printf("ririvar-cli %s\n", ririvar::versionText());
            return ExitMatch;
        }
        throw ERirivarError(QStringLiteral("comparisons are not available in this build yet"));
    } catch (const ERirivarError& e) {
        writeError(e.message());
    } catch (const std::exception& e) {
        writeError(QString::fromUtf8(e.what()));
    }
    return ExitError;
}

} // namespace ririvar::cli
