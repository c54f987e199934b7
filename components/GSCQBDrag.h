// What the query builder's drags carry: a field of a table box, or the selection of the table list. The
// payload names the work area it belongs to, so a drop only ever acts on its own work area's boxes; the
// receiver checks a named box against its work area's list before it touches it.
#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;
class TGSCQBTableModel;
class TGSCQBWorkAreaModel;

namespace GSCQBDrag {

//! Mime type of a dragged field list item.
inline const QString FieldMime = QStringLiteral("application/x-ririvar-qbfield");
//! Mime type of the dragged selection of a work area's table list.
inline const QString TableListMime = QStringLiteral("application/x-ririvar-qbtablelist");

//! A field list item being dragged.
struct FieldDrag {
    TGSCQBTableModel* Box = nullptr; //!< the box the drag started from (checked against the work area)
    int Item = -1;                   //!< the dragged item's position in the box's field list
};

//! The payload of a dragged field list item.
[[nodiscard]] QMimeData* fieldMimeData(const TGSCQBWorkAreaModel* workArea, const TGSCQBTableModel* box,
                                       int item);
//! The payload of a dragged table list selection.
[[nodiscard]] QMimeData* tableListMimeData(const TGSCQBWorkAreaModel* workArea);
//! The dragged field when the payload is one of `workArea`'s boxes, else an empty drag (Box null).
[[nodiscard]] FieldDrag decodeField(const QMimeData* mime, const TGSCQBWorkAreaModel* workArea);
//! True when the payload is the table list selection of `workArea`.
[[nodiscard]] bool isTableList(const QMimeData* mime, const TGSCQBWorkAreaModel* workArea);

} // namespace GSCQBDrag
