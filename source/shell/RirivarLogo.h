// The program's logo: the built-in picture, and the optional JPEG file "ririvar.jpg" that replaces it on the
// Welcome page (looked up in the current folder, then beside the program).
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

//! File name of the logo picture that replaces the built-in one.
inline constexpr const char* LogoFileName = "ririvar.jpg";

//! The built-in logo drawn at Size: two overlapping tables, one per query, with a row of differences.
[[nodiscard]] QPixmap BuiltInLogo(QSize size);
//! The logo file to show: "ririvar.jpg" in the current folder, else beside the program (programFolder);
//! empty when neither exists.
[[nodiscard]] QString FindLogoFile(const QString& programFolder);
