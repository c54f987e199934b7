// Placement and drawing geometry of a join link.
#include "GSCQBLinkGeometry.h"

#include "GSCQBConst.h"
#include "GSCQBTableModel.h"

#include <algorithm>
#include <cstdlib>

namespace GSCQBLinkGeometry {

int FieldRowY(const QRect& box, int position, int topIndex) {
    constexpr int listTop = TGSCQBTableModel::ListTop;
    constexpr int itemHeight = TGSCQBTableModel::ItemHeight;
    // The end sits on the row the user linked as the list shows it now: the rows above the first visible
    // one are scrolled away, so a row out of sight attaches at the nearest visible row.
    const int listHeight = box.height() - 24;
    // The list height is divided rounding up, so a partly shown last row counts. The result is at
    // least 1, so the clamp's upper bound is never negative.
    const int visibleRows = std::max(1, (listHeight + itemHeight - 1) / itemHeight); // a cut row counts
    // For example, with 5 visible rows and topIndex 10: position 12 gives shown row 2, position 3
    // gives 0 (the top visible row), and position 30 gives 4 (the bottom one).
    const int shown = std::clamp(position - topIndex, 0, visibleRows - 1);
    // The end is capped at height - 10 so it never drops into the box's bottom margin.
    const int inClient = std::min(box.height() - 10, listTop + shown * itemHeight + itemHeight / 2 + 1);
    return box.top() + inClient;
}

TGSCQBLinkPlacement Place(const QRect& box1, int field1Index, const QRect& box2, int field2Index,
                          bool sameBox, int horzSide, int topIndex1, int topIndex2) {
    TGSCQBLinkPlacement p;
    const int l1 = box1.left();
    // Right edges are taken as left + width, one pixel past QRect::right().
    const int r1 = box1.left() + box1.width();
    const int l2 = box2.left();
    const int r2 = box2.left() + box2.width();

    p.HorzSide = horzSide;
    if (sameBox) {
        // A link inside one box loops out Reach pixels from the box's right edge.
        p.X0 = r1;
        p.X1 = r1 + Reach;
    } else if (l1 < l2) {
        // Box 1 is left of box 2 with more than Reach pixels between them. For example, r1 100 and
        // l2 200: since 115 < 200, the line spans straight from 100 to 200.
        if (r1 + Reach < l2) {
            p.X0 = r1;
            p.X1 = l2;
            p.HorzSide = 1;
        } else if (r2 < r1) {
            p.X0 = r2;
            p.X1 = r1 + Reach;
            p.HorzSide = 3;
        } else {
            p.X0 = r1;
            p.X1 = r2 + Reach;
            p.HorzSide = 2;
        }
    } else if (l1 < r2 + Reach) {
        if (r1 < r2) {
            p.X0 = r1;
            p.X1 = r2 + Reach;
            p.HorzSide = 2;
        } else {
            p.X0 = r2;
            p.X1 = r1 + Reach;
            p.HorzSide = 3;
        }
    } else {
        // Box 2 lies wholly left of box 1, so the line runs from r2 to l1.
        p.X0 = r2;
        p.X1 = l1;
        p.HorzSide = 4;
    }

    p.Y1 = FieldRowY(box1, field1Index, topIndex1);
    p.Y2 = FieldRowY(box2, field2Index, topIndex2);
    int top = 0;
    int bottom = 0;
    // Equal rows fall to VertSide 2. Either way, 7 pixels are added above and below the two row
    // heights.
    if (p.Y1 < p.Y2) {
        top = p.Y1 - 7;
        bottom = p.Y2 + 7;
        p.VertSide = 1;
    } else {
        top = p.Y2 - 7;
        bottom = p.Y1 + 7;
        p.VertSide = 2;
    }
    // For Y1 150 and Y2 200, top is 143 and bottom is 207, so the height is 64.
    p.Bounds = QRect(p.X0, top, p.X1 - p.X0, bottom - top);
    return p;
}

TGSCQBLinkPoints PaintPoints(int w, int h, bool sameBox, int horzSide, int vertSide) {
    // All lines end at y 7 and h - 7, which are the two row heights after Place's margins. One box
    // gets a bracket reaching 10 pixels out.
    if (sameBox)
        return {QPoint(0, 7), QPoint(10, 7), QPoint(10, h - 7), QPoint(0, h - 7)};
    // The top row is on the left here (box 1 above and left, or box 2 above and left). The line
    // falls left to right between 15-pixel stubs.
    if ((horzSide == 1 && vertSide == 1) || (horzSide == 4 && vertSide == 2))
        return {QPoint(0, 7), QPoint(15, 7), QPoint(w - 15, h - 7), QPoint(w, h - 7)};
    // An overlapping link under 28 pixels wide cannot fit the two stubs below. It becomes a
    // bracket with its upright at w - 12; for example, w 20 puts it at x 8.
    if (w < 28 && (horzSide == 2 || horzSide == 3))
        return {QPoint(0, 7), QPoint(w - 12, 7), QPoint(w - 12, h - 7), QPoint(0, h - 7)};
    // In an overlapping link, the end at x 0 is the inner box's right edge and the end at w - 15
    // is the outer box's. Here the inner box's row is on top.
    if ((horzSide == 2 && vertSide == 1) || (horzSide == 3 && vertSide == 2))
        return {QPoint(0, 7), QPoint(15, 7), QPoint(w - 5, h - 7), QPoint(w - 15, h - 7)};
    // The mirror of the case above: the outer box's row is on top.
    if ((horzSide == 3 && vertSide == 1) || (horzSide == 2 && vertSide == 2))
        return {QPoint(w - 15, 7), QPoint(w - 5, 7), QPoint(15, h - 7), QPoint(0, h - 7)};
    // HorzSide 4 with VertSide 1, or 1 with 2.
    return {QPoint(w, 7), QPoint(w - 15, 7), QPoint(15, h - 7), QPoint(0, h - 7)};
}

TGSCQBLinkPoints HitBand(const TGSCQBLinkPoints& points) {
    const QPoint p1 = points[1];
    const QPoint p2 = points[2];
    const int dx = p2.x() - p1.x();
    const int dy = p2.y() - p1.y();
    // A rising segment (x and y change in opposite directions) takes the other diagonal.
    const int sy = (dx > 0 && dy < 0) || (dx < 0 && dy > 0) ? 5 : -5;
    return {QPoint(p1.x() + 5, p1.y() + sy), QPoint(p1.x() - 5, p1.y() - sy), QPoint(p2.x() - 5, p2.y() - sy),
            QPoint(p2.x() + 5, p2.y() + sy)};
}

// Casts a ray rightwards from p and toggles on each edge it crosses. The trailing index j visits
// every edge once, including the closing one. The strict y test skips level edges, so the division
// never divides by zero.
bool BandContains(const TGSCQBLinkPoints& band, QPoint p) {
    bool inside = false;
    const std::size_t n = band.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPoint a = band[i];
        const QPoint b = band[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double xCross =
                a.x() + double(p.y() - a.y()) * double(b.x() - a.x()) / double(b.y() - a.y());
            if (p.x() < xCross)
                inside = !inside;
        }
    }
    return inside;
}

QString JoinPictureName(int joinKind, int horzSide) {
    // Kinds 1 and 2 swap their pictures when table 1 is drawn on the right (sides 3 and 4). Kind 3
    // has one picture, and any other value gets the inner join picture.
    const bool table1Left = horzSide == 1 || horzSide == 2;
    switch (joinKind) {
    case 1:
        return table1Left ? GSCQBConst::PicLeftOuter : GSCQBConst::PicRightOuter;
    case 2:
        return table1Left ? GSCQBConst::PicRightOuter : GSCQBConst::PicLeftOuter;
    case 3:
        return GSCQBConst::PicFullOuter;
    default:
        return GSCQBConst::PicInnerJoin;
    }
}

QPoint PictureTopLeft(const TGSCQBLinkPoints& points) {
    const QPoint p1 = points[1];
    const QPoint p2 = points[2];
    // The midpoint uses min plus half the distance, so point order does not matter. For P1 (15, 7)
    // and P2 (85, 57), the midpoint is (50, 32) and the top-left is (42, 24).
    const int midX = std::min(p1.x(), p2.x()) + std::abs(p1.x() - p2.x()) / 2;
    const int midY = std::min(p1.y(), p2.y()) + std::abs(p1.y() - p2.y()) / 2;
    return {midX - 8, midY - 8};
}

} // namespace GSCQBLinkGeometry
