// The query builder's pictures, drawn by the program: the 16 x 16 join pictures of a link ("QBINNERJOIN",
// "QBLEFTOUTER", "QBRIGHTOUTER", "QBFULLOUTER"), the 11 x 11 check pictures of the grid's Output column
// ("QBCHECKED", "QBUNCHECKED") and the two caption buttons of a table box.
#pragma once

#include <QPixmap>
#include <QString>

namespace GSCQBPictures {

//! The picture of a resource name; a null pixmap for an unknown name.
[[nodiscard]] QPixmap Picture(const QString& name);
//! The glyph of a table box's Close button (a cross), 10 x 10.
[[nodiscard]] QPixmap CloseGlyph();
//! The glyph of a table box's Unlink button (a broken chain), 10 x 10.
[[nodiscard]] QPixmap UnlinkGlyph();

} // namespace GSCQBPictures
