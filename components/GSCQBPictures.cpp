// Draws the query builder's pictures. Join pictures are two overlapping circles, the left one standing for
// the table on the link's left and the right one for the other; the rows the join keeps are filled.
#include "GSCQBPictures.h"

#include "GSCQBConst.h"

#include <QPainter>
#include <QPainterPath>

namespace GSCQBPictures {
namespace {

QPixmap joinPicture(bool left, bool right) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF l(0.5, 3.5, 10, 10);
    const QRectF r(5.5, 3.5, 10, 10);
    QPainterPath lp;
    lp.addEllipse(l);
    QPainterPath rp;
    rp.addEllipse(r);
    const QColor fill(40, 90, 200);
    // The rows both tables share are always in the result.
    QPainterPath filled = lp.intersected(rp);
    if (left)
        filled = filled.united(lp);
    if (right)
        filled = filled.united(rp);
    // A white backing keeps the picture readable over the link's line.
    p.fillPath(lp.united(rp), Qt::white);
    p.fillPath(filled, fill);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(l);
    p.drawEllipse(r);
    return pm;
}

QPixmap checkPicture(bool checked) {
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 10, 10);
    if (checked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.6));
        p.drawPolyline(QPolygonF({QPointF(2.2, 5.2), QPointF(4.5, 7.6), QPointF(8.6, 2.6)}));
    }
    return pm;
}

} // namespace

QPixmap Picture(const QString& name) {
    using namespace GSCQBConst;
    if (name == PicInnerJoin)
        return joinPicture(false, false);
    if (name == PicLeftOuter)
        return joinPicture(true, false);
    if (name == PicRightOuter)
        return joinPicture(false, true);
    if (name == PicFullOuter)
        return joinPicture(true, true);
    if (name == PicChecked)
        return checkPicture(true);
    if (name == PicUnchecked)
        return checkPicture(false);
    return {};
}

QPixmap CloseGlyph() {
    QPixmap pm(10, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(2, 2), QPointF(8, 8));
    p.drawLine(QPointF(8, 2), QPointF(2, 8));
    return pm;
}

QPixmap UnlinkGlyph() {
    QPixmap pm(10, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawRoundedRect(QRectF(0.5, 3, 4.5, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(5, 3, 4.5, 4), 1.5, 1.5);
    p.setPen(QPen(QColor(200, 0, 0), 1.4));
    p.drawLine(QPointF(5, 0.5), QPointF(5, 9.5));
    return pm;
}

} // namespace GSCQBPictures
