// A table box of the query builder's work area: alias, check marks, menu actions and geometry.
#include "GSCQBTableModel.h"

#include "EGSCQBException.h"
#include "GSCQBConst.h"
#include "GSCQBGridModel.h"
#include "GSCQBWorkAreaModel.h"

#include <algorithm>

using namespace GSCQBConst;

TGSCQBTableModel::TGSCQBTableModel(TGSCQBWorkAreaModel* workArea, const QString& tableName)
    : QObject(workArea)
    , m_workArea(workArea)
    , m_tableName(tableName)
    , m_bounds(0, 0, DefaultWidth, DefaultHeight) {}

void TGSCQBTableModel::SetTableAlias(const QString& alias) {
    if (alias == m_tableAlias)
        return;
    // An empty alias would leave "Table AS " and ".Field" in the query.
    if (alias.isEmpty())
        throw EGSCQBException(SAliasEmpty);
    const TGSCQBTableModel* holder = m_workArea->FindAlias(alias);
    if (holder && holder != this)
        throw EGSCQBException(SAliasExists);
    m_tableAlias = alias;
    Q_EMIT changed();
    m_workArea->DoChange();
}

int TGSCQBTableModel::IndexOfField(const QString& name) const {
    // A table may hold names that differ only in letter case ("id" and "ID"): the exact spelling wins.
    const qsizetype exact = m_fields.indexOf(name);
    if (exact >= 0)
        return int(exact);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TGSCQBTableModel::FieldListClickCheck(int index, bool checked) {
    if (index < 0 || index >= m_fields.size())
        return;
    m_checked[index] = checked;
    if (TGSCQBGridModel* grid = m_workArea->FieldGrid()) {
        if (checked)
            grid->AddRow(m_fields[index], m_tableName);
        else
            grid->RemoveRow(m_fields[index], m_tableName);
    }
    Q_EMIT changed();
    m_workArea->DoChange();
}

void TGSCQBTableModel::SelectAllClick() {
    if (m_fields.size() <= 1)
        return;
    TGSCQBGridModel* grid = m_workArea->FieldGrid();
    for (int i = 0; i < m_fields.size(); ++i) {
        m_checked[i] = true;
        if (grid)
            grid->AddRow(m_fields[i], m_tableName); // each new row fires the grid's own notification
    }
    Q_EMIT changed();
    // Without a grid nothing else would announce the new columns.
    if (!grid)
        m_workArea->DoChange();
}

void TGSCQBTableModel::UnSelectAllClick() {
    if (m_fields.size() <= 1)
        return;
    std::fill(m_checked.begin(), m_checked.end(), false);
    if (TGSCQBGridModel* grid = m_workArea->FieldGrid())
        grid->RemoveTableRows(m_tableName);
    Q_EMIT changed();
    m_workArea->DoChange();
}

void TGSCQBTableModel::UnLinkBtnClick() {
    SetActive(true);
    m_workArea->RemoveTableLinks(this);
}

void TGSCQBTableModel::CloseBtnClick() {
    m_workArea->RemoveTable(this);
}

void TGSCQBTableModel::SetActive(bool active) {
    if (active)
        m_workArea->DeselectAll();
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}

void TGSCQBTableModel::SetBounds(const QRect& bounds) {
    const QRect sized(bounds.topLeft(),
                      QSize(std::max(bounds.width(), MinWidth), std::max(bounds.height(), MinHeight)));
    if (sized == m_bounds)
        return;
    m_bounds = sized;
    Q_EMIT changed();
    m_workArea->UpdateLinkPositions(this);
}

void TGSCQBTableModel::MoveTo(const QPoint& topLeft) {
    SetBounds(QRect(topLeft, m_bounds.size()));
}

void TGSCQBTableModel::SetTopIndex(int index) {
    const int clamped = std::clamp(index, 0, std::max(0, int(m_fields.size()) - 1));
    if (clamped == m_topIndex)
        return;
    m_topIndex = clamped;
    Q_EMIT changed();
    // The link ends follow the rows they join.
    m_workArea->UpdateLinkPositions(this);
}

int TGSCQBTableModel::ItemAtY(int y) const {
    if (y < 0 || m_fields.isEmpty())
        return -1;
    // The scroll position counts: the item under the cursor is the one that is linked.
    return std::min(m_topIndex + y / ItemHeight, int(m_fields.size()) - 1);
}

QString TGSCQBTableModel::CaptionText() const {
    return m_tableName + QStringLiteral(" : ") + m_tableAlias;
}

void TGSCQBTableModel::setFieldList(const QStringList& fields) {
    m_fields = fields;
    m_checked = QList<bool>(fields.size(), false);
    m_topIndex = 0;
}
