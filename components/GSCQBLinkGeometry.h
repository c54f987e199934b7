// Placement and drawing geometry of a join link, as pure functions of the two table boxes.
//
// Coordinates: boxes in work-area coordinates, paint points and the hit band in link coordinates
// (origin at the link's top-left corner).
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

//! The four points of a link's line P0-P1-P2-P3; the middle segment is P1-P2.
using TGSCQBLinkPoints = std::array<QPoint, 4>;

//! Where a link sits between its two boxes, as computed by GSCQBLinkGeometry::Place.
struct TGSCQBLinkPlacement {
    int X0 = 0; //!< left end of the horizontal span
    int X1 = 0; //!< right end of the horizontal span
    int HorzSide =
        1; //!< 1 box 1 left of box 2 with a gap, 2/3 overlapping (right edge of 2/1 outermost), 4 box 2 left
    int Y1 = 0;       //!< field row height in box 1
    int Y2 = 0;       //!< field row height in box 2
    int VertSide = 1; //!< 1 when the row of box 1 is above that of box 2, else 2
    QRect Bounds;     //!< the link's rectangle in work-area coordinates
};

namespace GSCQBLinkGeometry {

//! Horizontal reach of a link beyond a box's right edge.
inline constexpr int Reach = 15;

//! Height, in work-area coordinates, at which a link attaches to field row `position` of a box whose list
//! shows item `topIndex` first (the box's list top and row height are those of TGSCQBTableModel). A row
//! scrolled out of sight attaches at the nearest visible row, and never below the box's bottom - 10.
[[nodiscard]] int FieldRowY(const QRect& box, int position, int topIndex = 0);

//! Places a link between field `field1Index` of box1 and field `field2Index` of box2. For a link inside one
//! box
//! (`sameBox`), `horzSide` is kept as given.
[[nodiscard]] TGSCQBLinkPlacement Place(const QRect& box1, int field1Index, const QRect& box2,
                                        int field2Index, bool sameBox, int horzSide, int topIndex1 = 0,
                                        int topIndex2 = 0);

//! The four points of the line in a link of width W and height H.
[[nodiscard]] TGSCQBLinkPoints PaintPoints(int width, int height, bool sameBox, int horzSide, int vertSide);

//! The hit band: a four-point polygon reaching 5 pixels to either side of the middle segment P1-P2. The
//! corners lie 5 pixels off P1 and P2 along the diagonal that crosses the segment: (+5, -5) and (-5, +5) for
//! a segment that falls to the right, is level or upright; (+5, +5) and (-5, -5) for one that rises, since
//! the other diagonal would run along it and leave no band at all.
[[nodiscard]] TGSCQBLinkPoints HitBand(const TGSCQBLinkPoints& points);

//! True when `p` lies inside the polygon `band` (even-odd rule).
[[nodiscard]] bool BandContains(const TGSCQBLinkPoints& band, QPoint p);

//! Resource name of the picture for a join kind, seen from the given horizontal side.
[[nodiscard]] QString JoinPictureName(int joinKind, int horzSide);

//! Top-left corner of the 16x16 join picture: 8 pixels left of and above the middle segment's midpoint.
[[nodiscard]] QPoint PictureTopLeft(const TGSCQBLinkPoints& points);

} // namespace GSCQBLinkGeometry
