// Common utilities: cursor stack, boxes, string helpers and shell opening.
#include "Utils.h"

#include "DialogService.h"
#include "ERirivar.h"

#include <QCollator>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <array>

namespace {

// The cursor the program asked for, kept even when no GUI application exists, so ScreenCursor
// gives the same answer in tests without a display.
TCursor screenCursor = crDefault;
// Cursors saved by PushCursor. cursorDepth counts the used entries and is the index of the next
// free one.
std::array<TCursor, CursorStackSize> cursorStack{};
int cursorDepth = 0;

// ShellOpen counts any result of 32 or more as success. ShellRun returns this value when it
// started or opened something.
constexpr int shellSuccess = 42;
constexpr int errFileNotFound = 2;
constexpr int errPathNotFound = 3;
constexpr int errBadExecutable = 11;
constexpr int errNoAssociation = 31;
// Longest file, parameter and folder text ShellRun uses. Longer input is cut, not rejected.
constexpr int shellTextLimit = 200;
// Longest parameter or folder part that ShellOpen takes from a spec.
constexpr int specPartLimit = 100;

// Both wait kinds show the same Qt wait cursor. crDefault and any other value fall back to the
// arrow.
Qt::CursorShape shapeOf(TCursor cursor) {
    switch (cursor) {
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool desktopOpen(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// A function-local static, set up on first use. ShellRun and OpenUrl both go through it and
// SetUrlOpener replaces it, so tests can catch openings without a desktop.
TUrlOpener& urlOpener() {
    static TUrlOpener opener = desktopOpen;
    return opener;
}

//! A web address or other URL with a scheme of two letters or more ("C:" style drive letters excluded).
bool looksLikeUrl(const QString& file) {
    const QUrl url(file, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo(file).isAbsolute();
}

} // namespace

TCursor ScreenCursor() {
    return screenCursor;
}

void SetScreenCursor(TCursor cursor) {
    screenCursor = cursor;
    // Without a GUI application there is no override cursor, so only the remembered value changes.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (cursor == crDefault) {
        // crDefault clears every override level, including ones set elsewhere. Any other cursor
        // replaces the top level or adds one, so this function adds at most one level.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
    }
}

void PushCursor(TCursor cursor) {
    // Checked before anything changes: a push past CursorStackSize throws and leaves the cursor
    // and the depth as they were.
    if (cursorDepth >= CursorStackSize)
        throw ERirivarError(QStringLiteral("Overflow on cursor stack"));
    // Saves the cursor on screen now, so PopCursor restores that cursor rather than a fixed
    // default. Nested scopes unwind in reverse order.
    cursorStack[size_t(cursorDepth++)] = ScreenCursor();
    SetScreenCursor(cursor);
}

void PopCursor() {
    if (cursorDepth <= 0)
        throw ERirivarError(QStringLiteral("Underflow on cursor stack"));
    SetScreenCursor(cursorStack[size_t(--cursorDepth)]);
}

int CursorStackDepth() {
    return cursorDepth;
}

TCursorScope::TCursorScope(TCursor cursor) {
    PushCursor(cursor);
}

TCursorScope::~TCursorScope() {
    try {
        PopCursor();
    } catch (const ERirivarError&) {
        // Only reachable when someone popped this scope's entry; nothing left to restore.
    }
}

bool AskYesNo(const QString& text, const QString& caption) {
    // Reapplies the cursor that was on screen before the question, so a wait cursor set by the
    // caller is back after the answer.
    const TCursor remembered = ScreenCursor();
    const bool yes = Dialogs().askYesNo(text, caption);
    SetScreenCursor(remembered);
    return yes;
}

void InfoBox(const QString& text, const QString& caption) {
    Dialogs().message(text, caption, DialogService::Icon::None);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    const auto answer = Dialogs().inputText(caption, prompt, value);
    // A cancelled input leaves Value as it was.
    if (!answer)
        return false;
    value = *answer;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    // Cancelling gives back DefaultText.
    return Dialogs().inputText(caption, prompt, defaultText).value_or(defaultText);
}

QString ExceptionText(const QString& message) {
    // Adds a full stop when the last character's code is above '.'. For example, "File missing"
    // becomes "File missing.", text ending in '.', ',' or '!' is left as it is, and empty text
    // stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationTitle() {
    // Falls back to the application name when no display name is set.
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void ShowException(const QString& message) {
    Dialogs().message(ExceptionText(message), ApplicationTitle(), DialogService::Icon::Critical);
}

bool SameTextNoCase(const QString& a, const QString& b) {
    // QCollator compares by the current locale's rules, so equality follows the locale rather than
    // a plain match of character codes.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a, b) == 0;
}

QString StripAmpersands(const QString& s) {
    QString result = s;
    result.remove(QLatin1Char('&'));
    return result;
}

QString ShellErrorText(int code, const QString& spec) {
    switch (code) {
    case 0:
        return QStringLiteral("System was Out of Memory");
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Path not found");
    case 5:
        return QStringLiteral("Attempt to dynamically link to a task");
    case 6:
        return QStringLiteral("Library required separate data segments");
    case 8:
        return QStringLiteral("Insufficient memory to start application");
    case 10:
        return QStringLiteral("Windows version is incorrect");
    case 11:
        return QStringLiteral("Executable file was invalid");
    case 12:
        return QStringLiteral("Application was designed for different OS");
    case 13:
        return QStringLiteral("Application was designed for DOS4.0");
    case 14:
        return QStringLiteral("Type of Executable is unknown");
    case 15:
        return QStringLiteral("Attempted to load real-mode application");
    case 16:
        return QStringLiteral("Attempt to load second instance");
    case 19:
        return QStringLiteral("Attempt to load compressed executable");
    case 20:
        return QStringLiteral("DLL library file was invalid");
    case 21:
        return QStringLiteral("Application requires 32-bits");
    default:
        // Any other code names the spec and the number. Code 99 on "x" gives "Failed to load <x>
        // with error99".
        return QStringLiteral("Failed to load <") + spec + QStringLiteral("> with error") +
               QString::number(code);
    }
}

int ShellOpen(const QString& spec) {
    QString file = spec;
    QString parameters;
    QString folder;
    // The spec has the form "file|parameters|folder", so "notes.txt|-r|/tmp" gives file
    // "notes.txt", parameters "-r" and folder "/tmp". The text after the first bar is cut to 100
    // characters before the second bar is looked for, so a bar beyond that is not seen.
    const qsizetype p = spec.indexOf(QLatin1Char('|'));
    if (p >= 0) {
        parameters = spec.mid(p + 1, specPartLimit);
        file = spec.left(p);
        const qsizetype q = parameters.indexOf(QLatin1Char('|'));
        if (q >= 0) {
            folder = parameters.mid(q + 1, specPartLimit);
            parameters = parameters.left(q);
        }
    }
    const int result = ShellRun(file, parameters, folder, SW_SHOWNORMAL);
    // Results below 32 are error codes. The box names the error and the file, and the caller gets
    // 0.
    if (result >= 32)
        return result;
    InfoBox(ShellErrorText(result, spec) + QStringLiteral(" : ") + file,
            QStringLiteral("Failed to shell using ") + parameters + QStringLiteral(" in ") + folder);
    return 0;
}

int ShellRun(const QString& fileIn, const QString& parametersIn, const QString& folderIn, int showCommand) {
    Q_UNUSED(showCommand);
    const QString file = fileIn.left(shellTextLimit);
    const QString parameters = parametersIn.left(shellTextLimit);
    const QString folder = folderIn.left(shellTextLimit);
    // An empty file name gives the file-not-found code.
    if (file.isEmpty())
        return errFileNotFound;
    // A URL goes straight to the opener. It gives the success value when the URL opened and the
    // no-association code when it did not.
    if (looksLikeUrl(file))
        return urlOpener()(QUrl(file)) ? shellSuccess : errNoAssociation;

    // A relative name is looked for in the working folder given, then in the current folder, then (for a
    // bare program name) on the search path.
    QString path;
    const QFileInfo given(file);
    if (given.isAbsolute()) {
        path = file;
    } else {
        if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(file)))
            path = QDir(folder).absoluteFilePath(file);
        else if (QFileInfo::exists(file))
            path = given.absoluteFilePath();
        else if (!file.contains(QLatin1Char('/')))
            path = QStandardPaths::findExecutable(file);
        if (path.isEmpty())
            path = (folder.isEmpty() ? QDir::current() : QDir(folder)).absoluteFilePath(file);
    }
    const QFileInfo target(path);
    // A missing target gives file-not-found when its folder exists and path-not-found when the
    // folder is missing too.
    if (!target.exists())
        return target.dir().exists() ? errFileNotFound : errPathNotFound;
    // A working folder, when given, must be an existing folder.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return errPathNotFound;

    // An executable file is started detached, with the parameters split like a command line, in
    // the given folder or else the current one. Anything else, such as a document or a folder,
    // goes to the opener as a local file.
    if (target.isFile() && target.isExecutable()) {
        const QStringList args = QProcess::splitCommand(parameters);
        const QString workDir = folder.isEmpty() ? QDir::currentPath() : folder;
        return QProcess::startDetached(target.absoluteFilePath(), args, workDir) ? shellSuccess
                                                                                 : errBadExecutable;
    }
    return urlOpener()(QUrl::fromLocalFile(target.absoluteFilePath())) ? shellSuccess : errNoAssociation;
}

bool OpenUrl(const QUrl& url) {
    return urlOpener()(url);
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
    TUrlOpener previous = urlOpener();
    // A null opener puts the desktop opener back. The previous opener is returned so the caller
    // can restore it.
    urlOpener() = opener ? std::move(opener) : TUrlOpener(desktopOpen);
    return previous;
}
