// The window program's life, from process start to process end:
//   1. the settings store loads the user's settings (the "_user=" argument picks whose), before any window;
//   2. the version information is read;
//   3. the application object is made, the application title set, the main window made and shown; with
//      "--saved NAME" that saved comparison is reloaded as soon as the event loop runs;
//   4. the event loop runs until the main window closes (Close, the window manager, or a stop signal);
//   5. the version information is released, the settings are written when something changed, and only
//      then the windows are destroyed, so nothing a window does while being destroyed can reach the file.
// A failure in step 3 or 4 is shown as "Failed to load " + the program's path + the error's text.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TWizardPageFactory;
class TfrmRirivarMain;

//! The application title: caption of the program's notices and of the error display.
inline constexpr const char* RirivarApplicationTitle = "Ririvar by Zirideva";

//! Makes the factory of the main window's pages.
using TPageFactoryMaker = std::function<std::unique_ptr<TWizardPageFactory>()>;

//! The NAME of "--saved NAME" or "--saved=NAME" in Arguments (the first entry, the program, is skipped);
//! empty when there is none. The last one given wins.
[[nodiscard]] QString SavedComparisonArgument(const QStringList& arguments);

//! Starts Window on the saved comparison Name as if it had been chosen from Reload Comparison. A name that
//! is not saved shows the saved names in a message and leaves the window as it is.
void StartOnSavedComparison(TfrmRirivarMain& window, const QString& name);

//! Runs the program; returns the process's exit status.
int RunRirivar(int& argc, char** argv, const TPageFactoryMaker& makeFactory);
