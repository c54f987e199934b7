// Cells, row operations and editing rules of the query builder's column grid.
#include "GSCQBGridModel.h"

#include "GSCQBConst.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkAreaModel.h"

using namespace GSCQBConst;

namespace {
// Each row has exactly ColCount cells, so m_cells[r][c] stays in range for every column.
QStringList emptyRow() {
    QStringList row;
    for (int c = 0; c < TGSCQBGridModel::ColCount; ++c)
        row << QString();
    return row;
}
} // namespace

TGSCQBGridModel::TGSCQBGridModel(QObject* parent)
    : QAbstractTableModel(parent) {
    // Row 0 holds the captions (served by headerData) and row 1 an empty data row, so RowCount()
    // is always at least 2 and the view shows RowCount()-1 rows.
    m_cells << GridCaptions << emptyRow();
}

// Clearing the callback keeps later cell changes during teardown from reaching OnChange.
TGSCQBGridModel::~TGSCQBGridModel() {
    // The work area drops its reference through its QPointer; nothing is announced while being destroyed.
    OnChange = nullptr;
}

TGSCQBWorkAreaModel* TGSCQBGridModel::WorkArea() const {
    return m_workArea.data();
}

// m_workArea is set before the other side is told, so a call back here with the same work area
// ends at the early return.
void TGSCQBGridModel::SetWorkArea(TGSCQBWorkAreaModel* workArea) {
    if (m_workArea == workArea)
        return;
    TGSCQBWorkAreaModel* old = m_workArea.data();
    m_workArea = workArea;
    // Keep the two references mutual: the old work area forgets this grid, the new one points at it.
    if (old && old->FieldGrid() == this)
        old->SetFieldGrid(nullptr);
    if (workArea && workArea->FieldGrid() != this)
        workArea->SetFieldGrid(this);
}

// Turning grouping on fills each row's Group By (Count for "*", which also loses its alias, else
// Group By); turning it off clears Group By. The signal and OnChange fire even on an empty grid so
// the view can show or hide the column.
void TGSCQBGridModel::SetUseGroupBy(bool value) {
    if (m_useGroupBy == value)
        return;
    m_useGroupBy = value;
    if (!IsEmpty()) {
        for (int r = 1; r < RowCount(); ++r) {
            if (value) {
                if (m_cells[r][ColColumn] == SAllColumns) {
                    m_cells[r][ColGroupBy] = SCount;
                    m_cells[r][ColAlias].clear();
                } else {
                    m_cells[r][ColGroupBy] = SGroupBy;
                }
            } else {
                m_cells[r][ColGroupBy].clear();
                // Criteria on "*" only count its rows; without grouping they have nothing to test.
                if (m_cells[r][ColColumn] == SAllColumns)
                    m_cells[r][ColCriteria].clear();
            }
        }
        allRowsChanged();
    }
    Q_EMIT useGroupByChanged(value);
    doChange();
}

// Row 0 gives the captions; any row or column out of range gives an empty string rather than
// failing.
QString TGSCQBGridModel::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount)
        return {};
    return m_cells[row][col];
}

// Only data rows are accepted, and the signal fires only when the current row really changes.
void TGSCQBGridModel::SetRow(int row) {
    if (!isDataRow(row) || row == m_row)
        return;
    m_row = row;
    Q_EMIT currentRowChanged(row);
}

// A single cleared data row stands for "no rows": the grid is empty while row 1 has no column
// name.
bool TGSCQBGridModel::IsEmpty() const {
    return m_cells[1][ColColumn].isEmpty();
}

// Returns the cells row (1 or more) or -1; a field is matched by column and table together, so the
// same column name in two tables gives two rows.
int TGSCQBGridModel::FindRow(const QString& column, const QString& table) const {
    if (IsEmpty())
        return -1;
    for (int r = 1; r < RowCount(); ++r) {
        if (m_cells[r][ColColumn] == column && m_cells[r][ColTable] == table)
            return r;
    }
    return -1;
}

// A field already in the grid only becomes current. An empty grid reuses row 1, which the view
// already shows; otherwise a row is appended, e.g. with RowCount() 3 the new row is 3 and view row
// 2.
void TGSCQBGridModel::AddRow(const QString& column, const QString& table) {
    const int existing = FindRow(column, table);
    if (existing > 0) {
        SetRow(existing);
        return;
    }
    int row = 1;
    if (IsEmpty()) {
        m_cells[1] = emptyRow();
    } else {
        row = RowCount();
        beginInsertRows(QModelIndex(), row - 1, row - 1);
        m_cells << emptyRow();
        endInsertRows();
    }
    QStringList& cells = m_cells[row];
    cells[ColColumn] = column;
    cells[ColTable] = table;
    cells[ColOutput] = SShow;
    cells[ColSortType] = SUnsorted;
    cells[ColSortOrder] = SUnsorted;
    // While grouping, "*" starts as Count and any other column as Group By, matching
    // SetUseGroupBy.
    if (m_useGroupBy)
        cells[ColGroupBy] = column == SAllColumns ? SCount : SGroupBy;
    rowChanged(row);
    doChange();
    // Set directly rather than through SetRow, so the view is told even when the row number is
    // unchanged.
    m_row = row;
    Q_EMIT currentRowChanged(row);
}

void TGSCQBGridModel::RemoveRow(const QString& column, const QString& table) {
    const int row = FindRow(column, table);
    if (row < 0)
        return;
    // The last data row is cleared rather than removed, which keeps row 1 present and makes
    // IsEmpty() true.
    if (RowCount() == 2) {
        m_cells[1] = emptyRow();
        rowChanged(1);
    } else {
        int n = 0;
        // Closes the gap in the sort orders: removing the row ordered 2 among 1, 2, 3 turns 3 into
        // 2.
        if (isNumber(m_cells[row][ColSortOrder], &n))
            ShiftSortOrdersDown(n);
        beginRemoveRows(QModelIndex(), row - 1, row - 1);
        m_cells.removeAt(row);
        endRemoveRows();
        // Keeps the current row on a data row when the removed row was the last one.
        if (m_row >= RowCount()) {
            m_row = RowCount() - 1;
            Q_EMIT currentRowChanged(m_row);
        }
    }
    doChange();
}

void TGSCQBGridModel::RemoveTableRows(const QString& table) {
    if (IsEmpty())
        return;
    // Walking backwards keeps the indexes of rows not yet visited valid while rows are removed.
    for (int r = RowCount() - 1; r >= 1; --r) {
        // The count is checked again because a removal shrinks the grid; a cleared last row has an
        // empty Table cell and no longer matches.
        if (r < RowCount() && m_cells[r][ColTable] == table)
            RemoveRow(m_cells[r][ColColumn], table);
    }
}

int TGSCQBGridModel::CountSorted() const {
    // A cleared row (the empty grid) has no Sort Type at all and is not sorted.
    int count = 0;
    for (int r = 1; r < RowCount(); ++r) {
        const QString& type = m_cells[r][ColSortType];
        // Counts Ascending and Descending rows only.
        if (!type.isEmpty() && type != SUnsorted)
            ++count;
    }
    return count;
}

// Compares the cell text with the number written as text, so only a cell holding exactly that
// number matches.
int TGSCQBGridModel::FindSortOrder(int n) const {
    const QString text = QString::number(n);
    for (int r = 1; r < RowCount(); ++r) {
        if (m_cells[r][ColSortOrder] == text)
            return r;
    }
    return -1;
}

// Every order above n drops by one; non-numeric cells (Unsorted) are left alone.
void TGSCQBGridModel::ShiftSortOrdersDown(int n) {
    if (IsEmpty())
        return;
    for (int r = 1; r < RowCount(); ++r) {
        int value = 0;
        if (isNumber(m_cells[r][ColSortOrder], &value) && value > n)
            setCell(ColSortOrder, r, QString::number(value - 1));
    }
}

// Every order of n or more rises by one, freeing number n for another row.
void TGSCQBGridModel::ShiftSortOrdersUp(int n) {
    if (IsEmpty())
        return;
    for (int r = 1; r < RowCount(); ++r) {
        int value = 0;
        if (isNumber(m_cells[r][ColSortOrder], &value) && value >= n)
            setCell(ColSortOrder, r, QString::number(value + 1));
    }
}

// Refuses any value outside the row's pick list, so "*" can only be set to Unsorted.
void TGSCQBGridModel::SetSortType(int row, const QString& value) {
    if (IsEmpty() || !isDataRow(row) || !EditorInfo(ColSortType, row).PickList.contains(value))
        return;
    const QString oldOrder = m_cells[row][ColSortOrder];
    setCell(ColSortType, row, value);
    if (value != SUnsorted) {
        if (oldOrder == SUnsorted) {
            // CountSorted() already includes this row, so with two rows sorted before it gets
            // order 3; the 0 case still yields at least 1.
            const int count = CountSorted();
            setCell(ColSortOrder, row, QString::number(count == 0 ? 1 : count));
        }
    } else {
        int n = 0;
        if (isNumber(oldOrder, &n))
            ShiftSortOrdersDown(n);
        setCell(ColSortOrder, row, SUnsorted);
    }
    doChange();
}

// Only a value from the row's pick list is taken, so a number never exceeds the count offered
// there.
void TGSCQBGridModel::SetSortOrder(int row, const QString& value) {
    if (IsEmpty() || !isDataRow(row) || !EditorInfo(ColSortOrder, row).PickList.contains(value))
        return;
    const QString oldOrder = m_cells[row][ColSortOrder];
    int oldNumber = 0;
    const bool oldIsNumber = isNumber(oldOrder, &oldNumber);
    if (value != SUnsorted) {
        const int n = value.toInt();
        const int holder = FindSortOrder(n);
        // Example: rows A=1 and B=2; setting B to 1 gives A 2. If B was unsorted, orders 1 and up
        // rise instead, A becoming 2.
        if (holder > 0 && holder != row) {
            if (oldIsNumber)
                setCell(ColSortOrder, holder, oldOrder); // the two rows swap their numbers
            else
                ShiftSortOrdersUp(n); // make room for the newly sorted row
        }
    } else if (oldIsNumber) {
        ShiftSortOrdersDown(oldNumber);
    }
    setCell(ColSortOrder, row, value);
    // A numbered order implies a sort: an unsorted row becomes Ascending, and an Unsorted order
    // clears the Sort Type.
    if (value != SUnsorted) {
        if (m_cells[row][ColSortType] == SUnsorted)
            setCell(ColSortType, row, SAscending);
    } else {
        setCell(ColSortType, row, SUnsorted);
    }
    doChange();
}

// Refused while grouping is off; the value is not checked against the pick list, only against the
// "*" rule.
void TGSCQBGridModel::SetGroupBy(int row, const QString& value) {
    if (IsEmpty() || !isDataRow(row) || !m_useGroupBy)
        return;
    // "*" as a group or in any other function ("GROUP BY C.*", "Sum(*)") is no valid SQL.
    if (m_cells[row][ColColumn] == SAllColumns && value.compare(SCount, Qt::CaseInsensitive) != 0)
        return;
    setCell(ColGroupBy, row, value);
    doChange();
}

void TGSCQBGridModel::SetCriteria(int row, const QString& value) {
    if (IsEmpty() || !isDataRow(row))
        return;
    // An empty value is always accepted, so criteria can be cleared even where the editor is
    // hidden.
    if (!value.isEmpty() && !EditorInfo(ColCriteria, row).ShowEditor)
        return;
    setCell(ColCriteria, row, value);
    doChange();
}

// Each editable column goes through its own setter, so typed text obeys the same rules as the pick
// lists.
void TGSCQBGridModel::SetEditText(int col, int row, const QString& value) {
    if (IsEmpty() || !isDataRow(row))
        return;
    switch (col) {
    case ColAlias:
        setCell(col, row, value);
        doChange();
        break;
    case ColCriteria:
        SetCriteria(row, value);
        break;
    case ColOutput:
        // Anything other than Show is stored as an empty cell, the hidden state.
        setCell(col, row, value == SShow ? SShow : QString());
        doChange();
        break;
    case ColSortType:
        SetSortType(row, value);
        break;
    case ColSortOrder:
        SetSortOrder(row, value);
        break;
    case ColGroupBy:
        SetGroupBy(row, value);
        break;
    default:
        // Table and Column name the row's field: changing them would part the row from its check mark.
        break;
    }
}

void TGSCQBGridModel::ToggleOutput(int row) {
    if (IsEmpty() || !isDataRow(row))
        return;
    // Switches between Show and empty, the two states that ToggleOutput and SetEditText produce.
    setCell(ColOutput, row, m_cells[row][ColOutput] == SShow ? QString() : SShow);
    doChange();
}

// Columns not named in the switch keep TGSCQBEditorInfo's defaults; the answer depends on whether
// the row's column is "*".
TGSCQBEditorInfo TGSCQBGridModel::EditorInfo(int col, int row) const {
    TGSCQBEditorInfo info;
    const bool star = Cells(ColColumn, row) == SAllColumns;
    switch (col) {
    case ColAlias:
        info.ReadOnly = false;
        break;
    case ColCriteria:
        // "*" takes criteria only while it is counted.
        info.ShowEditor = !star || m_useGroupBy;
        info.ReadOnly = !info.ShowEditor;
        break;
    case ColOutput:
        info.ShowEditor = false;
        break;
    case ColSortType:
        // "*" cannot be sorted, so its only choice is Unsorted.
        info.PickList = star ? QStringList{SUnsorted} : QStringList{SAscending, SDescending, SUnsorted};
        break;
    case ColSortOrder:
        // Offers numbers from k down to 1, plus one more for a row not yet sorted while some row
        // is still unsorted: with 3 data rows, 1 sorted and this row unsorted, the list is 2, 1,
        // Unsorted.
        if (!star) {
            int k = CountSorted();
            if (k < RowCount() - 1 && Cells(ColSortOrder, row) == SUnsorted)
                ++k;
            for (int n = k; n >= 1; --n)
                info.PickList << QString::number(n);
        }
        info.PickList << SUnsorted;
        break;
    case ColGroupBy:
        info.ReadOnly = false;
        info.PickList = star ? QStringList{SCount} : QStringList{SGroupBy, SCount, SSum, SAvg, SMin, SMax};
        break;
    default:
        break;
    }
    return info;
}

// Refuses a null box, a box of another work area and an item out of range; returns whether the
// drop was taken.
bool TGSCQBGridModel::DropField(TGSCQBTableModel* box, int item) {
    if (!box || !m_workArea || box->WorkArea() != m_workArea || item < 0 || item >= box->FieldCount())
        return false;
    // A checked field already has a row, which AddRow makes current; otherwise the box checks the
    // item through FieldListClickCheck.
    if (box->Checked(item))
        AddRow(box->Field(item), box->TableName()); // the row exists already: it becomes current
    else
        box->FieldListClickCheck(item, true);
    return true;
}

int TGSCQBGridModel::rowCount(const QModelIndex& parent) const {
    // The captions row is not a view row, so the view sees one row fewer than m_cells holds.
    return parent.isValid() ? 0 : RowCount() - 1;
}

int TGSCQBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount;
}

// View row r reads cells row r+1; only display and edit roles carry text.
QVariant TGSCQBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() + 1 >= RowCount() || index.column() >= ColCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_cells[index.row() + 1][index.column()];
    return {};
}

// Captions come from row 0 of the cells, the same list the model was created with.
QVariant TGSCQBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColCount)
        return m_cells[0][section];
    return {};
}

// Only editable cells are written, and only through SetEditText, so the editing rules apply here
// too.
bool TGSCQBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row() + 1;
    SetEditText(index.column(), row, value.toString());
    // The rules may refuse a value (outside a pick list): report whether the cell now holds it.
    return Cells(index.column(), row) == value.toString();
}

// A cell is editable only while the grid is not empty, in Alias and the columns after it except
// Output, in Group By only while grouping, and in Criteria only where the editor shows.
Qt::ItemFlags TGSCQBGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    if (!IsEmpty() && col >= ColAlias && col != ColOutput && (col != ColGroupBy || m_useGroupBy) &&
        (col != ColCriteria || EditorInfo(col, index.row() + 1).ShowEditor))
        f |= Qt::ItemIsEditable;
    return f;
}

// Row 0 is the captions row and never a data row.
bool TGSCQBGridModel::isDataRow(int row) const {
    return row >= 1 && row < RowCount();
}

// Empty and Unsorted are never numbers; value is written only when the parse succeeds.
bool TGSCQBGridModel::isNumber(const QString& cell, int* value) {
    if (cell.isEmpty() || cell == SUnsorted)
        return false;
    bool ok = false;
    const int n = cell.toInt(&ok);
    if (ok && value)
        *value = n;
    return ok;
}

// An unchanged value is skipped, so no dataChanged is sent for it; row is the cells row and
// becomes view row row-1.
void TGSCQBGridModel::setCell(int col, int row, const QString& value) {
    if (m_cells[row][col] == value)
        return;
    m_cells[row][col] = value;
    const QModelIndex i = index(row - 1, col);
    Q_EMIT dataChanged(i, i);
}

void TGSCQBGridModel::rowChanged(int row) {
    // Covers every column of one view row, used after a row is filled or cleared as a whole.
    Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, ColCount - 1));
}

void TGSCQBGridModel::allRowsChanged() {
    // Covers every view row, from 0 to RowCount()-2, the last data row.
    Q_EMIT dataChanged(index(0, 0), index(RowCount() - 2, ColCount - 1));
}

// OnChange may be unset; then changes are made without telling anyone.
void TGSCQBGridModel::doChange() {
    if (OnChange)
        OnChange(this);
}
