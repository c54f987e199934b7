// The payloads of the query builder's drags.
#include "GSCQBDrag.h"

#include "GSCQBTableModel.h"
#include "GSCQBWorkAreaModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace GSCQBDrag {

// Writes the work area's address, the box's address and the item position, in that order;
// decodeField() must read them back in the same order.
QMimeData* fieldMimeData(const TGSCQBWorkAreaModel* workArea, const TGSCQBTableModel* box, int item) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quintptr(workArea) << quintptr(box) << qint32(item);
    auto* mime = new QMimeData;
    mime->setData(FieldMime, bytes);
    return mime;
}

// Carries only the work area's address; isTableList() checks it against the receiving work area.
QMimeData* tableListMimeData(const TGSCQBWorkAreaModel* workArea) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quintptr(workArea);
    auto* mime = new QMimeData;
    mime->setData(TableListMime, bytes);
    return mime;
}

// Returns an empty FieldDrag (Box null) on a missing or foreign payload, a bad stream, or another
// work area's drag.
FieldDrag decodeField(const QMimeData* mime, const TGSCQBWorkAreaModel* workArea) {
    if (!mime || !workArea || !mime->hasFormat(FieldMime))
        return {};
    QDataStream in(mime->data(FieldMime));
    quintptr area = 0;
    quintptr box = 0;
    qint32 item = -1;
    in >> area >> box >> item;
    if (in.status() != QDataStream::Ok || area != quintptr(workArea))
        return {};
    // The box is used only when it is still one of this work area's boxes.
    for (TGSCQBTableModel* candidate : workArea->Tables()) {
        // The box address is only compared with live boxes, never used as a pointer, so a box
        // closed during the drag is not touched; the item is range-checked against that box's
        // field count.
        if (quintptr(candidate) == box && item >= 0 && item < candidate->FieldCount())
            return {candidate, item};
    }
    return {};
}

// A payload that cannot be read as an address fails the stream check and counts as not a table
// list.
bool isTableList(const QMimeData* mime, const TGSCQBWorkAreaModel* workArea) {
    if (!mime || !workArea || !mime->hasFormat(TableListMime))
        return false;
    QDataStream in(mime->data(TableListMime));
    quintptr area = 0;
    in >> area;
    return in.status() == QDataStream::Ok && area == quintptr(workArea);
}

} // namespace GSCQBDrag
