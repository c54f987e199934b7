// Common utilities shared by the forms: the cursor stack for nested busy indications, message and Yes/No
// boxes and the input box (all through the dialog service), a few string helpers, and opening documents,
// programs and web addresses through the desktop.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

//! A screen cursor identifier (16-bit, as the platform's screen cursor uses).
using TCursor = qint16;

inline constexpr TCursor crDefault = 0;     //!< no busy cursor: every window shows its own cursor
inline constexpr TCursor crArrow = -2;      //!< the arrow
inline constexpr TCursor crHourGlass = -11; //!< the wait cursor
inline constexpr TCursor crSQLWait = -17;   //!< the database-wait cursor (shown as the wait cursor)
inline constexpr TCursor crAppStart = -19;  //!< arrow with a busy sign
inline constexpr TCursor crHandPoint = -21; //!< the pointing hand

//! Depth limit of the cursor stack.
inline constexpr int CursorStackSize = 50;

//! The current screen cursor (crDefault when no busy cursor is set).
[[nodiscard]] TCursor ScreenCursor();
//! Sets the screen cursor: the application's override cursor, or none for crDefault.
void SetScreenCursor(TCursor cursor);

//! Pushes the current screen cursor and shows Cursor. Throws ERirivarError "Overflow on cursor stack"
//! when 50 are already pushed; then nothing changes.
void PushCursor(TCursor cursor);
//! Shows the cursor on top of the stack and pops it. Throws ERirivarError "Underflow on cursor stack"
//! when the stack is empty.
void PopCursor();
//! Number of cursors on the stack.
[[nodiscard]] int CursorStackDepth();

//! Shows a cursor (by default the database-wait cursor) for the lifetime of the scope, on every path.
class TCursorScope {
public:
    //! Pushes Cursor.
    explicit TCursorScope(TCursor cursor = crSQLWait);
    //! Pops it again.
    ~TCursorScope();
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;
};

//! Yes/No box with Text and Caption; true exactly when Yes was chosen. The screen cursor is the same after.
bool AskYesNo(const QString& text, const QString& caption);
//! Box with Text, Caption and an OK button.
void InfoBox(const QString& text, const QString& caption);
//! Input box (caption, prompt, editable text): true and Value replaced on OK, false and Value kept on Cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
//! Input box returning the edited text on OK and Default on Cancel.
[[nodiscard]] QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);
//! The application's error display: an error box with OK, captioned with the application's name, showing
//! Message with "." appended when its last character's code is above that of ".".
void ShowException(const QString& message);
//! Message as ShowException shows it.
[[nodiscard]] QString ExceptionText(const QString& message);
//! The application title: the caption of the error display and of the program's own notices (the
//! application's display name, else its name).
[[nodiscard]] QString ApplicationTitle();

//! True when A and B are equal ignoring letter case under the user's locale.
[[nodiscard]] bool SameTextNoCase(const QString& a, const QString& b);
//! S with every "&" removed.
[[nodiscard]] QString StripAmpersands(const QString& s);
//! The smaller of A and B.
[[nodiscard]] constexpr int MinInt(int a, int b) {
    return a < b ? a : b;
}

//! Show commands of ShellRun (kept for the callers' sake; the desktop decides how windows appear).
inline constexpr int SW_SHOWNORMAL = 1;

//! Opens Spec ("file", "file|parameters" or "file|parameters|folder"): a document or web address with the
//! desktop's opener, a program by running it. Returns the ShellRun result (32 or more) on success; on
//! failure shows an InfoBox with the error text for the code and returns 0.
int ShellOpen(const QString& spec);
//! One opening: returns 42 on success, else an error code of the table ShellOpen uses (2 file not found,
//! 3 folder not found, 11 program could not be started, 31 nothing can open the document or address).
int ShellRun(const QString& file, const QString& parameters, const QString& folder, int showCommand);
//! The error text ShellOpen shows for a ShellRun code.
[[nodiscard]] QString ShellErrorText(int code, const QString& spec);

//! Opens documents and web addresses; the default hands them to QDesktopServices (the desktop's opener).
using TUrlOpener = std::function<bool(const QUrl&)>;
//! Opens a document or web address with the opener in use; false when nothing could open it.
bool OpenUrl(const QUrl& url);
//! Replaces the opener (an empty function restores the default); returns the previous one. Tests use it so
//! that nothing is really opened.
TUrlOpener SetUrlOpener(TUrlOpener opener);
