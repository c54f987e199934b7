// A join link of the query builder: fields, operator, kind, hint, placement and menu toggles.
#include "GSCQBLinkModel.h"

#include "EGSCQBException.h"
#include "GSCQBConst.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkAreaModel.h"

#include <QSignalBlocker>

#include <algorithm>

using namespace GSCQBConst;

namespace {
QString quoted(QString name) {
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

// The work area becomes the QObject parent, so the link is deleted along with it. table1 and
// table2 may be the same box.
TGSCQBLinkModel::TGSCQBLinkModel(TGSCQBWorkAreaModel* workArea, TGSCQBTableModel* table1,
                                 TGSCQBTableModel* table2)
    : QObject(workArea)
    , m_workArea(workArea)
    , m_table1(table1)
    , m_table2(table2) {}

void TGSCQBLinkModel::SetField1(const QString& name) {
    setField(1, name);
}

void TGSCQBLinkModel::SetField2(const QString& name) {
    setField(2, name);
}

void TGSCQBLinkModel::SetField1Index(int index) {
    setFieldIndex(1, index);
}

void TGSCQBLinkModel::SetField2Index(int index) {
    setFieldIndex(2, index);
}

// The name is turned into a position and then handled by setFieldIndex, so both setters share one
// set of checks. An unchanged name returns before any lookup, so setting the current name again
// never throws. A result of 0 is rejected along with not-found because that item is the "*" entry.
void TGSCQBLinkModel::setField(int which, const QString& name) {
    const QString& field = which == 1 ? m_field1 : m_field2;
    const TGSCQBTableModel* box = which == 1 ? m_table1 : m_table2;
    if (name == field)
        return;
    const int index = box->IndexOfField(name);
    if (index <= 0) // not found, or the "*" item
        throw EGSCQBException(Format(SFieldNotFound, {name, box->TableName()}));
    setFieldIndex(which, index);
}

// A which of 1 selects the first end and any other value selects the second. Positions 0 and those
// at or past FieldCount are rejected. Nothing is stored until every check has passed, so a throw
// leaves the link as it was.
void TGSCQBLinkModel::setFieldIndex(int which, int index) {
    QString& field = which == 1 ? m_field1 : m_field2;
    int& fieldIndex = which == 1 ? m_field1Index : m_field2Index;
    const TGSCQBTableModel* box = which == 1 ? m_table1 : m_table2;
    if (index == fieldIndex)
        return;
    if (index <= 0 || index >= box->FieldCount())
        throw EGSCQBException(Format(SFieldNotFound, {box->Field(index), box->TableName()}));
    // Two links may never join the same pair of fields, in either direction.
    const int other = which == 1 ? m_field2Index : m_field1Index;
    // The other end is still -1 until it is set, so the duplicate check only runs once both ends
    // are known. FindLink always gets Table1's position first, whichever end is being changed.
    if (other > 0) {
        const TGSCQBLinkModel* twin = which == 1 ? m_workArea->FindLink(m_table1, index, m_table2, other)
                                                 : m_workArea->FindLink(m_table1, other, m_table2, index);
        // If the lookup finds this same link, that is not a clash.
        if (twin && twin != this)
            throw EGSCQBException(SAlreadyLinked);
    }
    // The stored name is the box's own spelling, not the caller's, which may differ in letter
    // case.
    field = box->Field(index);
    fieldIndex = index;
    // UpdatePosition emits changed, so there is no separate emit here. It comes after UpdateHint
    // so views see the new hint.
    UpdateHint();
    UpdatePosition();
    m_workArea->DoChange();
}

void TGSCQBLinkModel::SetJoinOp(int op) {
    SetJoin(op, m_joinKind);
}

QString TGSCQBLinkModel::JoinOpText() const {
    return JoinOperators.value(m_joinOp);
}

void TGSCQBLinkModel::SetJoinKind(int kind) {
    SetJoin(m_joinOp, kind);
}

// Each part is checked on its own, and an out-of-range value keeps the current one. For example,
// SetJoin(9, 2) with op 0 and kind 0 changes only the kind, to 2. UpdateHint emits nothing, so
// changed is emitted here.
void TGSCQBLinkModel::SetJoin(int op, int kind) {
    const int newOp = op >= 0 && op < JoinOperators.size() ? op : m_joinOp;
    const int newKind = kind >= 0 && kind <= 3 ? kind : m_joinKind;
    if (newOp == m_joinOp && newKind == m_joinKind)
        return;
    m_joinOp = newOp;
    m_joinKind = newKind;
    UpdateHint();
    Q_EMIT changed();
    m_workArea->DoChange();
}

void TGSCQBLinkModel::ApplyJoin(int op, int kind) {
    QSignalBlocker quiet(this); // one "changed" below, not one from SetJoin as well
    // The work area's change lock is turned on for SetJoin's inner DoChange and then restored to
    // its earlier value. The DoChange at the end therefore runs under the caller's setting.
    const bool lock = m_workArea->ChangeLock();
    m_workArea->SetChangeLock(true);
    SetJoin(op, kind);
    m_workArea->SetChangeLock(lock);
    quiet.unblock();
    // These three steps run even when SetJoin returned early because nothing changed.
    UpdateHint();
    Q_EMIT changed();
    m_workArea->DoChange();
}

void TGSCQBLinkModel::UpdateHint() {
    // Both boxes and both field names are needed. With one missing, the hint is empty rather than
    // half built.
    if (m_table1 && m_table2 && !m_field1.isEmpty() && !m_field2.isEmpty()) {
        m_hint = quoted(m_table1->TableName()) + QLatin1Char('.') + quoted(m_field1) + QLatin1Char(' ') +
                 JoinOpText() + QLatin1Char(' ') + quoted(m_table2->TableName()) + QLatin1Char('.') +
                 quoted(m_field2);
    } else {
        m_hint.clear();
    }
}

void TGSCQBLinkModel::UpdatePosition() {
    // Unset positions (-1) are passed as 0. The current HorzSide goes in so that Place can keep
    // it.
    m_placement = GSCQBLinkGeometry::Place(m_table1->Bounds(), std::max(m_field1Index, 0), m_table2->Bounds(),
                                           std::max(m_field2Index, 0), SameBox(), m_placement.HorzSide,
                                           m_table1->TopIndex(), m_table2->TopIndex());
    Q_EMIT changed();
}

TGSCQBLinkPoints TGSCQBLinkModel::PaintPoints() const {
    return GSCQBLinkGeometry::PaintPoints(m_placement.Bounds.width(), m_placement.Bounds.height(), SameBox(),
                                          m_placement.HorzSide, m_placement.VertSide);
}

TGSCQBLinkPoints TGSCQBLinkModel::HitBand() const {
    return GSCQBLinkGeometry::HitBand(PaintPoints());
}

bool TGSCQBLinkModel::HitTest(const QPoint& p) const {
    return GSCQBLinkGeometry::BandContains(HitBand(), p);
}

QString TGSCQBLinkModel::PictureName() const {
    return GSCQBLinkGeometry::JoinPictureName(m_joinKind, m_placement.HorzSide);
}

QPoint TGSCQBLinkModel::PictureTopLeft() const {
    return GSCQBLinkGeometry::PictureTopLeft(PaintPoints());
}

// DeselectAll runs before the equality check, so activating a link that is already active still
// clears every other mark.
void TGSCQBLinkModel::SetActive(bool active) {
    if (active)
        m_workArea->DeselectAll();
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}

QString TGSCQBLinkModel::LinkNameCaption() const {
    return m_table1->TableName() + SLinkNameSeparator + m_table2->TableName();
}

QString TGSCQBLinkModel::AllFromTable1Caption() const {
    return Format(SAllRowsFrom, {m_table1->TableName()});
}

QString TGSCQBLinkModel::AllFromTable2Caption() const {
    return Format(SAllRowsFrom, {m_table2->TableName()});
}

// This flips the Table1 side and keeps the Table2 side. When checked, kind 3 becomes 2 and kind 1
// becomes 0. When unchecked, kind 2 becomes 3 and kind 0 becomes 1.
void TGSCQBLinkModel::AllFromTable1Click() {
    if (AllFromTable1())
        SetJoinKind(m_joinKind == 3 ? 2 : 0);
    else
        SetJoinKind(m_joinKind == 2 ? 3 : 1);
}

// This mirrors the Table1 toggle. When checked, 3 becomes 1 and 2 becomes 0. When unchecked, 1
// becomes 3 and 0 becomes 2.
void TGSCQBLinkModel::AllFromTable2Click() {
    if (AllFromTable2())
        SetJoinKind(m_joinKind == 3 ? 1 : 0);
    else
        SetJoinKind(m_joinKind == 1 ? 3 : 2);
}

// The removal itself is left to the work area, and no member is used after the call.
void TGSCQBLinkModel::RemoveLink() {
    m_workArea->RemoveLink(this);
}
