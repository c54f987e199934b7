// Settings store: the per-user name=value settings of the program, held in memory for the whole run.
//
// Two lists: the user list, loaded from the user settings file and written back (sorted) by SaveUserParams
// when something was set, and the read-only defaults list, loaded from the defaults file beside the program.
// Every setting of the program passes through GetParam and SetParam.
//
// Life cycle: until InitUserParams (or LoadUserParams) is called the store is empty and has no files, so
// GetParam returns the defaults given by the callers and SaveUserParams writes nothing. The window program
// calls InitUserParams at start-up and SaveUserParams at exit; the command-line program calls InitUserParams
// only, so it reads the user's settings and never writes them. Tests point the store at a temporary folder
// by setting the "AppData" environment variable (and, for the defaults file, SetProgramBase) before
// InitUserParams or LoadUserParams, and call ResetUserParams between cases.
//
// Only the user-interface thread uses the store; there is no locking.
#pragma once

#include <QString>
#include <QStringList>

//! Value of the command-line argument Name + "=" (key compared ignoring ASCII letter case), at most 1000
//! characters; the last matching argument wins; empty when there is none. Reads the process's arguments.
[[nodiscard]] QString GetCommandLineValue(const QString& name);

//! As above over the given argument list, whose first entry is the program name and is skipped.
[[nodiscard]] QString GetCommandLineValue(const QString& name, const QStringList& arguments);

//! Login name of the owner of the process (at most 128 characters); empty when it cannot be found.
[[nodiscard]] QString GetLoginName();

//! S with every blank (code 32) removed; other white space stays.
[[nodiscard]] QString RemoveSpaces(const QString& s);

//! The running program's path without its extension (or the base set by SetProgramBase).
[[nodiscard]] QString ProgramBase();

//! Replaces the program base used for the defaults file and the user settings file; an empty text returns
//! to the running program's path. For tests and for programs that keep their settings elsewhere.
void SetProgramBase(const QString& base);

//! Path of the user settings file of UserName: program base + "_" + name without blanks + ".INI", moved
//! into the folder AppData + "/Zirideva" when the program lies on a local fixed drive and that folder exists
//! or can be made. "AppData" is the environment variable of that name when set, else $XDG_CONFIG_HOME, else
//! ~/.config. Any failure while choosing leaves the path beside the program.
[[nodiscard]] QString UserParamFileName(const QString& userName);

//! Start-up: clears the dirty flag, takes the user name from the "_user=" command-line argument (else the
//! login name) and loads both lists with LoadUserParams.
void InitUserParams();

//! As InitUserParams, reading "_user=" from the given argument list (first entry = program name).
void InitUserParams(const QStringList& arguments);

//! Selects the user and (re)loads the user list and the defaults list from their files. A missing or
//! unreadable file gives an empty list; nothing is reported (UserParamsReadError and DefaultParamsReadError
//! tell why a file was not read). Only regular files up to 16 MiB are read: a FIFO or a device is not a
//! settings file. Does not change the dirty flag.
void LoadUserParams(const QString& userName);

//! Value of Name from the user list, else from the defaults list, else Default. Names ignore letter case;
//! a line "Name=" counts as present and yields the empty text.
[[nodiscard]] QString GetParam(const QString& name, const QString& defaultValue = QString());

//! Sets Name to Value in the user list (replacing the first matching line in place, or appending); an empty
//! Value removes the first matching line. Always marks the store dirty.
void SetParam(const QString& name, const QString& value);

//! Copy of the user list lines in their current order (without the defaults).
[[nodiscard]] QStringList GetUserParams();

//! Replaces Target's content with a copy of the user list lines in their current order.
void GetUserParams(QStringList& target);

//! Exit step: when the store is dirty, sorts the user list (case-insensitive, whole lines) and writes it to
//! the user settings file atomically (a new file gets mode 0600), then clears the dirty flag. Returns false
//! when writing failed or was refused; never throws. Does nothing and returns true when not dirty. Refuses
//! to overwrite a user settings file that existed at loading but could not be read, so its content is kept.
bool SaveUserParams();

//! Returns the store to its state before start-up: empty lists, no files, no user, not dirty, and the
//! program base of the running program.
void ResetUserParams();

//! Whether SetParam was called since loading or the last successful save.
[[nodiscard]] bool UserParamsDirty();

//! The user name that chose the user settings file (empty before loading).
[[nodiscard]] QString UserParamsUserName();

//! Path of the user settings file (empty before loading).
[[nodiscard]] QString UserParamsFilePath();

//! Path of the defaults file (empty before loading).
[[nodiscard]] QString DefaultParamsFilePath();

//! Why the user settings file that exists could not be read at loading ("it is not a regular file", the
//! system's reason); empty when it was read or does not exist.
[[nodiscard]] QString UserParamsReadError();

//! Why the defaults file that exists could not be read at loading; empty when it was read or does not exist.
[[nodiscard]] QString DefaultParamsReadError();
