// Link geometry: where a link sits between its two boxes, the line it draws, the band that reacts to the
// mouse and the join picture it shows.
#include "GSCQBLinkGeometry.h"

#include <QTest>

#include <cmath>

using namespace GSCQBLinkGeometry;

// Needed so QTest data columns and QFETCH can carry the four link points.
Q_DECLARE_METATYPE(TGSCQBLinkPoints)

namespace {
// The four points in order: end at the first box, first bend, second bend, end at the second box.
TGSCQBLinkPoints pts(QPoint a, QPoint b, QPoint c, QPoint d) {
    return {a, b, c, d};
}
} // namespace

class tst_GSCQBLinkGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void horizontalSpan_data();
    void horizontalSpan();
    void fieldRowY_data();
    void fieldRowY();
    void verticalSpanAndBounds();
    void paintPoints_data();
    void paintPoints();
    void hitBand();
    void hitBandFollowsTheMiddleSegment_data();
    void hitBandFollowsTheMiddleSegment();
    void pictureName_data();
    void pictureName();
    void picturePosition();
};

void tst_GSCQBLinkGeometry::horizontalSpan_data() {
    QTest::addColumn<QRect>("box1");
    QTest::addColumn<QRect>("box2");
    QTest::addColumn<bool>("sameBox");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("horzSide");

    const QRect left(0, 0, 127, 100);
    // Box 1 spans x 0..127; box 2 at 200 leaves a gap, so the link runs from 127 to 200 and
    // HorzSide is 1.
    QTest::newRow("side_by_side_with_gap") << left << QRect(200, 0, 127, 100) << false << 127 << 200 << 1;
    // A 13-pixel gap is too narrow, so the link goes round the far side of box 2: its right edge
    // 267 plus 15 gives 282, HorzSide 2.
    QTest::newRow("gap_narrower_than_reach") << left << QRect(140, 0, 127, 100) << false << 127 << 282 << 2;
    // Box 2's right edge 60 lies inside box 1; the link runs from 60 to 127 + 15 = 142 and
    // HorzSide is 3, where box 1 reaches further right.
    QTest::newRow("second_inside_first_horizontally")
        << left << QRect(10, 200, 50, 100) << false << 60 << 142 << 3;
    QTest::newRow("above_each_other_same_edges")
        << left << QRect(0, 200, 127, 100) << false << 127 << 142 << 3;
    QTest::newRow("above_each_other_second_wider")
        << QRect(50, 200, 50, 100) << left << false << 100 << 142 << 2;
    // Mirror of the first case: box 2 lies left with a gap, giving HorzSide 4 and the span 127 to
    // 300.
    QTest::newRow("second_left_with_gap") << QRect(300, 0, 127, 100) << left << false << 127 << 300 << 4;
    QTest::newRow("second_left_within_reach") << QRect(140, 0, 127, 100) << left << false << 127 << 282 << 3;
    // A link within one box loops from its right edge 127 out to 142.
    QTest::newRow("same_box_keeps_side") << left << left << true << 127 << 142 << 4;
}

void tst_GSCQBLinkGeometry::horizontalSpan() {
    QFETCH(QRect, box1);
    QFETCH(QRect, box2);
    QFETCH(bool, sameBox);
    QFETCH(int, x0);
    QFETCH(int, x1);
    QFETCH(int, horzSide);
    // The second and fourth arguments are field positions in the two boxes; sameBox picks the loop
    // form.
    const TGSCQBLinkPlacement p = Place(box1, 1, box2, 2, sameBox, 4);
    QCOMPARE(p.X0, x0);
    QCOMPARE(p.X1, x1);
    QCOMPARE(p.HorzSide, horzSide);
    // The bounds start at X0 and are exactly X1 - X0 wide.
    QCOMPARE(p.Bounds.left(), x0);
    QCOMPARE(p.Bounds.width(), x1 - x0);
}

void tst_GSCQBLinkGeometry::fieldRowY_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("topIndex");
    QTest::addColumn<int>("y");
    // Box at top 10, 100 high: row p is at 18 + 13p + 7 in the box, at most 90.
    QTest::newRow("star_row") << 0 << 0 << 10 + 25;
    // Position 2: 18 + 26 + 7 = 51, plus the box top 10.
    QTest::newRow("third_row") << 2 << 0 << 10 + 51;
    QTest::newRow("last_row_that_fits") << 5 << 0 << 10 + 90;
    // Position 12 would fall below 90, so it is held at the box's last visible spot.
    QTest::newRow("row_below_bottom_attaches_at_bottom") << 12 << 0 << 10 + 90;
    // A scrolled list: the end sits on the row as shown, and a row scrolled away on the nearest shown one.
    QTest::newRow("scrolled_row_drawn_where_shown") << 7 << 5 << 10 + 51;
    QTest::newRow("row_scrolled_above_attaches_at_first_shown") << 1 << 3 << 10 + 25;
    QTest::newRow("row_scrolled_below_attaches_at_last_shown") << 12 << 2 << 10 + 90;
}

void tst_GSCQBLinkGeometry::fieldRowY() {
    QFETCH(int, position);
    QFETCH(int, topIndex);
    QFETCH(int, y);
    // Only the box's top and height enter the result; its x of 40 does not matter.
    QCOMPARE(FieldRowY(QRect(40, 10, 127, 100), position, topIndex), y);
}

void tst_GSCQBLinkGeometry::verticalSpanAndBounds() {
    const QRect box1(0, 0, 127, 100);
    const QRect box2(200, 0, 127, 100);
    TGSCQBLinkPlacement p = Place(box1, 1, box2, 2, false, 1);
    // Box tops are 0, so position 1 gives 18 + 13 + 7 = 38 and position 2 gives 51.
    QCOMPARE(p.Y1, 38);
    QCOMPARE(p.Y2, 51);
    QCOMPARE(p.VertSide, 1);
    // The bounds run from 127 and are 200 - 127 = 73 wide, and 7 pixels are added above and below
    // the rows: 38 - 7 = 31 and 51 - 38 + 14 = 27.
    QCOMPARE(p.Bounds, QRect(127, 31, 73, 27));

    p = Place(box1, 2, box2, 1, false, 1);
    QCOMPARE(p.VertSide, 2);
    QCOMPARE(p.Bounds, QRect(127, 31, 73, 27));

    // Equal positions give a height of just the two 7-pixel margins, 14.
    p = Place(box1, 1, box2, 1, false, 1); // level rows count as VertSide 2
    QCOMPARE(p.VertSide, 2);
    QCOMPARE(p.Bounds.height(), 14);
}

void tst_GSCQBLinkGeometry::paintPoints_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<bool>("sameBox");
    QTest::addColumn<int>("horzSide");
    QTest::addColumn<int>("vertSide");
    QTest::addColumn<TGSCQBLinkPoints>("points");
    // Height 27 throughout: the line runs between y 7 and y 20.
    const auto down = pts({0, 7}, {15, 7}, {58, 20}, {73, 20});
    const auto up = pts({73, 7}, {58, 7}, {15, 20}, {0, 20});
    // A link within one box leaves the box and comes back to the same edge, bending 10 pixels out.
    QTest::newRow("same_box_loop") << 73 << true << 1 << 1 << pts({0, 7}, {10, 7}, {10, 20}, {0, 20});
    QTest::newRow("gap_first_above") << 73 << false << 1 << 1 << down;
    QTest::newRow("gap_second_left_second_above") << 73 << false << 4 << 2 << down;
    // When box 2 lies left, the first box's end is at the right, x 73, so the line runs from the
    // right.
    QTest::newRow("gap_second_left_first_above") << 73 << false << 4 << 1 << up;
    QTest::newRow("gap_first_below") << 73 << false << 1 << 2 << up;
    QTest::newRow("narrow_overlap") << 20 << false << 2 << 1 << pts({0, 7}, {8, 7}, {8, 20}, {0, 20});
    // In overlap cases both ends face right: the end on the box whose edge reaches further right
    // sits at 73 - 15 = 58 and bends out to 68, while the other end sits at x 0 with its bend at
    // 15.
    QTest::newRow("overlap_second_reaches_right_first_above")
        << 73 << false << 2 << 1 << pts({0, 7}, {15, 7}, {68, 20}, {58, 20});
    QTest::newRow("overlap_first_reaches_right_first_below")
        << 73 << false << 3 << 2 << pts({0, 7}, {15, 7}, {68, 20}, {58, 20});
    QTest::newRow("overlap_first_reaches_right_first_above")
        << 73 << false << 3 << 1 << pts({58, 7}, {68, 7}, {15, 20}, {0, 20});
    QTest::newRow("overlap_second_reaches_right_first_below")
        << 73 << false << 2 << 2 << pts({58, 7}, {68, 7}, {15, 20}, {0, 20});
}

void tst_GSCQBLinkGeometry::paintPoints() {
    QFETCH(int, w);
    QFETCH(bool, sameBox);
    QFETCH(int, horzSide);
    QFETCH(int, vertSide);
    QFETCH(TGSCQBLinkPoints, points);
    // The height is fixed at 27, so the ends lie at y 7 and y 20.
    const TGSCQBLinkPoints got = PaintPoints(w, 27, sameBox, horzSide, vertSide);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(got[i], points[i]);
}

void tst_GSCQBLinkGeometry::hitBand() {
    const TGSCQBLinkPoints line = PaintPoints(73, 27, false, 1, 1); // middle segment (15,7)-(58,20)
    const TGSCQBLinkPoints band = HitBand(line);
    // Each corner lies 5 pixels from P1 or P2, both across and along, so the band is a strip about
    // the middle segment only.
    const TGSCQBLinkPoints expected = pts({20, 2}, {10, 12}, {53, 25}, {63, 15});
    for (int i = 0; i < 4; ++i)
        QCOMPARE(band[i], expected[i]);
    // The segment's true midpoint is 36.5, 13.5; the pixel at 36, 13 lies on it.
    QVERIFY(BandContains(band, {36, 13}));  // midpoint of the middle segment
    QVERIFY(BandContains(band, {16, 6}));   // near P1
    QVERIFY(BandContains(band, {55, 19}));  // near P2
    // The end segments lie outside the band, so a click there is not taken by the link.
    QVERIFY(!BandContains(band, {2, 7}));   // on the first segment: clicks reach what lies below
    QVERIFY(!BandContains(band, {70, 20})); // on the last segment
    QVERIFY(!BandContains(band, {58, 7}));  // inside the link's rectangle, far from the line
}

void tst_GSCQBLinkGeometry::hitBandFollowsTheMiddleSegment_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("sameBox");
    QTest::addColumn<int>("horzSide");
    QTest::addColumn<int>("vertSide");
    QTest::newRow("gap_falling") << 73 << 27 << false << 1 << 1;
    QTest::newRow("gap_rising") << 73 << 27 << false << 1 << 2;
    QTest::newRow("gap_second_left_rising") << 73 << 27 << false << 4 << 1;
    // Tall thin and long flat shapes check that the band's width holds for steep and shallow
    // segments alike.
    QTest::newRow("gap_steep_rising") << 40 << 200 << false << 1 << 2;
    QTest::newRow("gap_shallow_rising") << 300 << 20 << false << 4 << 1;
    QTest::newRow("overlap_falling") << 73 << 60 << false << 2 << 1;
    QTest::newRow("overlap_rising") << 73 << 60 << false << 3 << 1;
    QTest::newRow("overlap_rising_mirror") << 73 << 60 << false << 2 << 2;
    // With a height of 14 both ends are at y 7 and the middle segment is level.
    QTest::newRow("level_rows") << 73 << 14 << false << 1 << 2;
    QTest::newRow("narrow_upright") << 20 << 60 << false << 3 << 1;
    QTest::newRow("same_box_upright") << 15 << 60 << true << 1 << 1;
}

void tst_GSCQBLinkGeometry::hitBandFollowsTheMiddleSegment() {
    // Every pixel of the middle segment reacts, and so does a point 3 pixels to either side of it; a point
    // 9 pixels off it, measured at right angles, does not.
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, sameBox);
    QFETCH(int, horzSide);
    QFETCH(int, vertSide);
    const TGSCQBLinkPoints line = PaintPoints(w, h, sameBox, horzSide, vertSide);
    const TGSCQBLinkPoints band = HitBand(line);
    const QPointF p1 = line[1];
    const QPointF p2 = line[2];
    const QPointF d = p2 - p1;
    const double length = std::hypot(d.x(), d.y());
    QVERIFY(length > 0);
    // The unit normal points at right angles to the segment, so steps along it measure distance
    // from the line.
    const QPointF normal(-d.y() / length, d.x() / length);
    // One sample per whole pixel of length.
    const int steps = int(length);
    int tested = 0;
    int hits = 0;
    int near = 0;
    int far = 0;
    // The last 6 pixels at either end are left out: the band's corners cut them off.
    for (int i = 6; i <= steps - 6; ++i) {
        ++tested;
        const QPointF on = p1 + d * (double(i) / steps);
        // toPoint rounds, so a sample may sit up to half a pixel off the exact line.
        hits += BandContains(band, on.toPoint()) ? 1 : 0;
        for (const double side : {-1.0, 1.0}) {
            near += BandContains(band, (on + normal * (3 * side)).toPoint()) ? 1 : 0;
            far += BandContains(band, (on + normal * (9 * side)).toPoint()) ? 1 : 0;
        }
    }
    // The segment must be at least 12 pixels long, or no sample would be taken and the counts
    // would prove nothing.
    QVERIFY(tested > 0);
    QCOMPARE(hits, tested);
    // Each sample is tested on both sides, hence twice the count.
    QCOMPARE(near, 2 * tested);
    QCOMPARE(far, 0);
}

void tst_GSCQBLinkGeometry::pictureName_data() {
    QTest::addColumn<int>("joinKind");
    QTest::addColumn<int>("horzSide");
    QTest::addColumn<QString>("picture");
    // Join kinds 0..3 are inner, left, right and full; inner and full look the same from either
    // side.
    QTest::newRow("inner") << 0 << 3 << "QBINNERJOIN";
    QTest::newRow("left_first_on_left") << 1 << 1 << "QBLEFTOUTER";
    QTest::newRow("left_first_overlapping_left") << 1 << 2 << "QBLEFTOUTER";
    // Left and right outer pictures swap when HorzSide is 3 or 4, where the first box's end is at
    // the right.
    QTest::newRow("left_first_on_right_flips") << 1 << 3 << "QBRIGHTOUTER";
    QTest::newRow("left_first_right_with_gap_flips") << 1 << 4 << "QBRIGHTOUTER";
    QTest::newRow("right_first_on_left") << 2 << 1 << "QBRIGHTOUTER";
    QTest::newRow("right_first_on_right_flips") << 2 << 4 << "QBLEFTOUTER";
    QTest::newRow("full") << 3 << 4 << "QBFULLOUTER";
}

void tst_GSCQBLinkGeometry::pictureName() {
    QFETCH(int, joinKind);
    QFETCH(int, horzSide);
    QFETCH(QString, picture);
    QCOMPARE(JoinPictureName(joinKind, horzSide), picture);
}

void tst_GSCQBLinkGeometry::picturePosition() {
    // 8 pixels left of and above the middle segment's midpoint, whichever way the segment runs.
    QCOMPARE(PictureTopLeft(pts({0, 7}, {15, 7}, {58, 20}, {73, 20})), QPoint(28, 5));
    // The mirrored line has the same middle segment reversed, and the picture lands on the same
    // spot.
    QCOMPARE(PictureTopLeft(pts({73, 7}, {58, 7}, {15, 20}, {0, 20})), QPoint(28, 5));
}

QTEST_GUILESS_MAIN(tst_GSCQBLinkGeometry)
#include "tst_GSCQBLinkGeometry.moc"
