// Start-up and shut-down of the window program.
#include "RirivarProgram.h"

#include "DialogService.h"
#include "ExceptionGuard.h"
#include "HelpService.h"
#include "RirivarApplication.h"
#include "StopSignals.h"
#include "Utils.h"
#include "WizardPages.h"
#include "formRirivarMain.h"
#include "uParameters.h"
#include "uSavedComparisons.h"
#include "uVersionInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Decodes each argument with the local 8-bit encoding and keeps argv[0], so later code skips the
// program by index.
QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

//! Closes the modal boxes that are up, then the main window: the event loop then ends as after Close.
void closeForStop(TfrmRirivarMain& window) {
    // Closes modal boxes from the top until only the main window is left. The check after close
    // ends the loop instead of spinning on a box that stays open.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == &window)
            break;
        modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it refused to close; the main window's close ends its loop below
    }
    window.close();
}

} // namespace

// Scans from index 1. For example, ririvar --saved A --saved=B gives B, and a trailing --saved
// with no value after it is ignored.
QString SavedComparisonArgument(const QStringList& arguments) {
    static const QLatin1String option("--saved");
    QString name;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == option && i + 1 < arguments.size())
            name = arguments.at(++i);
        else if (argument.startsWith(option + QLatin1Char('=')))
            name = argument.mid(option.size() + 1);
    }
    return name;
}

void StartOnSavedComparison(TfrmRirivarMain& window, const QString& name) {
    // The name must match a saved one exactly, since QStringList::contains compares
    // case-sensitively by default. Otherwise the message lists the saved names.
    const QStringList names = SavedComparisonNames(GetUserParams());
    if (!names.contains(name)) {
        InfoBox(QStringLiteral("There is no saved comparison named \"%1\".\n").arg(name) +
                    (names.isEmpty()
                         ? QStringLiteral("No comparisons are saved.")
                         : QStringLiteral("Saved comparisons: ") + names.join(QStringLiteral(", "))),
                ApplicationTitle());
        return;
    }
    window.ReloadComparison(name);
}

int RunRirivar(int& argc, char** argv, const TPageFactoryMaker& makeFactory) {
    const QStringList arguments = argumentList(argc, argv);
    InitUserParams(arguments); // before any window exists
    LoadVersionInfo();

    int status = 0;
    std::unique_ptr<RirivarApplication> application;
    std::unique_ptr<TfrmRirivarMain> window;
    try {
        application = std::make_unique<RirivarApplication>(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ririvar"));
        QApplication::setApplicationDisplayName(QLatin1String(RirivarApplicationTitle));
        QApplication::setDesktopFileName(QStringLiteral("ririvar"));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ririvar")));

        window = std::make_unique<TfrmRirivarMain>(makeFactory());
        // The stop handlers exist only while the event loop runs. A stop signal closes the boxes
        // and the window, so exec() returns normally and the settings below are still written.
        StopSignals stop;
        QObject::connect(&stop, &StopSignals::stopRequested, window.get(),
                         Guarded([&window] { closeForStop(*window); }));
        window->show();
        const QString saved = SavedComparisonArgument(arguments);
        if (!saved.isEmpty()) {
            // A zero-delay timer fires once the event loop has started, so the reload runs with
            // the main window already shown.
            QTimer::singleShot(0, window.get(), Guarded([&window, saved] {
                                   if (window->isVisible()) // not when a stop signal closed it first
                                       StartOnSavedComparison(*window, saved);
                               }));
        }
        status = application->exec();
    } catch (...) {
        // Before the application object exists, no message box can be shown and
        // applicationFilePath is unavailable. So the path comes from argv[0] and the text goes to
        // standard error.
        const QString program = application ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(arguments.value(0)).absoluteFilePath();
        const QString text = QStringLiteral("Failed to load ") + program + QStringLiteral("\r\n") +
                             ExceptionMessage(std::current_exception());
        if (application)
            InfoBox(text, ApplicationTitle());
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
        status = 1;
    }

    // Also reached after a failure, so the settings are written even when the window failed to
    // load.
    ReleaseVersionInfo();
    if (!SaveUserParams()) {
        std::fprintf(stderr, "ririvar: the settings could not be written to %s\n",
                     qPrintable(UserParamsFilePath()));
    }
    window.reset(); // the windows go last: nothing they do now reaches the settings file
    ReleaseDefaultHelp();
    application.reset();
    return status;
}
