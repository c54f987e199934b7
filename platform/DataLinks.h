// The data-link folder: where data link files (*.udl, each holding one connection string) are kept for the
// connection string editor. It stands for the system's common OLE DB "Data Links" folder and lies in the
// user's data folder: $XDG_DATA_HOME/Zirideva/Data Links (~/.local/share when XDG_DATA_HOME is unset).
#pragma once

#include <QString>
#include <QStringList>

//! The data-link folder, created on first use (an empty text when it cannot be made). Paths use "/".
[[nodiscard]] QString dataLinkFolder();

//! The names (without folder) of the regular files matching "*.udl" (any letter case) in the data-link
//! folder, sorted ignoring letter case.
[[nodiscard]] QStringList dataLinkFiles();
