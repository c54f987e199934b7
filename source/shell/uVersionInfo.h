// The program's version information: key/value strings made at build time (product name, version, the
// maker's notice, comments, file description) under one translation entry, read the way a version resource
// is read: the first translation entry gives the language and code page, and a value is found under the
// sub-block "\StringFileInfo\" + eight lower-case hexadecimal digits + "\" + key.
//
// LoadVersionInfo reads the block once at start-up and ReleaseVersionInfo lets it go at the end; until it
// is loaded (or after release) every value is empty.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

//! One translation entry: a language identifier and a code page.
struct TVersionTranslation {
    quint16 language = 0; //!< for instance 0x0409, U.S. English
    quint16 codePage = 0; //!< for instance 0x04E4, Western European
};

//! A version block: translation entries and the string values by their full sub-block name.
struct TVersionBlock {
    QList<TVersionTranslation> translations; //!< "\VarFileInfo\Translation", first entry first
    QHash<QString, QString> strings;         //!< "\StringFileInfo\040904e4\ProductName" -> value
};

//! The block the build made for this program.
[[nodiscard]] TVersionBlock BuiltVersionBlock();
//! The value of Key in the block the build made (whether or not a block is loaded).
[[nodiscard]] QString BuiltVersionValue(const QString& key);
//! The sub-block name of Key under Translation: "\StringFileInfo\%.8x\%s", at most 255 characters.
[[nodiscard]] QString VersionInfoSubBlock(const TVersionTranslation& translation, const QString& key);

//! Loads the program's own block (the one the build made).
void LoadVersionInfo();
//! Loads Block in its place (tests, and programs without a block of their own).
void LoadVersionInfo(const TVersionBlock& block);
//! Releases the block: every value is empty afterwards.
void ReleaseVersionInfo();
//! True while a block is loaded.
[[nodiscard]] bool VersionInfoLoaded();
//! The value of Key under the block's first translation entry; empty when no block is loaded, the block has
//! no translation entry or no such value.
[[nodiscard]] QString GetVersionInfoValue(const QString& key);
