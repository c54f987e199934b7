// The column grid widget.
#include "GSCQBGrid.h"

#include "ExceptionGuard.h"
#include "GSCQBConst.h"
#include "GSCQBDrag.h"
#include "GSCQBGridModel.h"
#include "GSCQBInplaceEdit.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

using G = TGSCQBGridModel;

// The model is parented to the grid and owned by it; the in-place editor gets the same model, so
// its edits go through the model's rules.
TGSCQBGrid::TGSCQBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TGSCQBGridModel(this)) {
    setObjectName(QStringLiteral("TGSCQBGrid"));
    setModel(m_model);
    setItemDelegate(new TGSCQBInplaceEdit(m_model, this));
    setToolTip(GSCQBConst::SGridHint);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing a cell the model marks as editable; Output is never
    // editable, and its keys are handled in keyPressEvent.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The grid only receives drops (dragged fields); it never starts a drag itself.
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setHighlightSections(false);
    // One width per column, in column order; the array must keep exactly ColCount entries.
    const int widths[G::ColCount] = {11, 100, 100, 64, 40, 80, 80, 80, 80};
    for (int c = 0; c < G::ColCount; ++c)
        setColumnWidth(c, widths[c]);
    // Hides or shows Group By at once to match the model's starting grouping state; later changes
    // arrive through useGroupByChanged.
    showGroupByColumn();
    connect(m_model, &TGSCQBGridModel::useGroupByChanged, this, &TGSCQBGrid::showGroupByColumn);
    // The model reports 1-based data rows; the view keeps the column the user is in and falls back
    // to Column when no cell is current.
    connect(m_model, &TGSCQBGridModel::currentRowChanged, this, [this](int row) {
        const int col = currentIndex().isValid() ? currentIndex().column() : int(G::ColColumn);
        setCurrentIndex(cellIndex(col, row));
    });
}

// m_workArea is a QPointer, so it is null when the work area has already gone; then nothing is
// called.
TGSCQBGrid::~TGSCQBGrid() {
    // The work area must not hear from a grid that is going.
    if (m_workArea && m_workArea->FieldGrid() == this)
        m_workArea->SetFieldGrid(nullptr);
}

TGSCQBWorkArea* TGSCQBGrid::WorkArea() const {
    return m_workArea.data();
}

// m_workArea is set before either side is told, so a call back into this method with the same work
// area returns at once instead of looping.
void TGSCQBGrid::SetWorkArea(TGSCQBWorkArea* workArea) {
    if (m_workArea == workArea)
        return;
    TGSCQBWorkArea* old = m_workArea;
    m_workArea = workArea;
    if (old && old->FieldGrid() == this)
        old->SetFieldGrid(nullptr);
    if (workArea && workArea->FieldGrid() != this)
        workArea->SetFieldGrid(this);
}

bool TGSCQBGrid::UseGroupBy() const {
    return m_model->UseGroupBy();
}

void TGSCQBGrid::SetUseGroupBy(bool on) {
    m_model->SetUseGroupBy(on);
}

// Model data row r is view row r-1, because the captions row is not a view row: data row 1 is view
// row 0.
QModelIndex TGSCQBGrid::cellIndex(int col, int row) const {
    return m_model->index(row - 1, col);
}

// Converts back from the view: view row 0 gives data row 1, and no current cell gives 0.
int TGSCQBGrid::currentDataRow() const {
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

// A width of 0 from the model means grouping is off and hides the column; otherwise that width is
// applied.
void TGSCQBGrid::showGroupByColumn() {
    const int width = m_model->GroupByColumnWidth();
    setColumnHidden(G::ColGroupBy, width == 0);
    if (width > 0)
        setColumnWidth(G::ColGroupBy, width);
}

// Ignored outside Output and on an empty grid; the view row is turned into the model's 1-based
// row.
void TGSCQBGrid::toggleOutputAt(const QModelIndex& index) {
    if (!index.isValid() || index.column() != G::ColOutput || m_model->IsEmpty())
        return;
    GuardedCall([&] { m_model->ToggleOutput(index.row() + 1); });
}

void TGSCQBGrid::mousePressEvent(QMouseEvent* event) {
    // The index is taken before the base handler runs, so the base click first selects the cell
    // and the toggle then acts on the cell under the pointer.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    // Any button on an Output cell toggles it.
    toggleOutputAt(index);
}

void TGSCQBGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    // Space on Output is consumed here and not passed to the base view.
    if (event->key() == Qt::Key_Space && index.column() == G::ColOutput) {
        toggleOutputAt(index);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        event->accept(); // the context key acts as a click on the cell: only the Output cell reacts
        toggleOutputAt(index);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TGSCQBGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only for a field of one of this grid's work area's boxes; without a work area every
    // drag is refused.
    if (m_workArea && GSCQBDrag::decodeField(event->mimeData(), m_workArea->model()).Box) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TGSCQBGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (m_workArea && GSCQBDrag::decodeField(event->mimeData(), m_workArea->model()).Box) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The payload is decoded again rather than relying on the enter/move checks, so a box closed in
// the meantime is refused.
void TGSCQBGrid::dropEvent(QDropEvent* event) {
    const GSCQBDrag::FieldDrag field =
        m_workArea ? GSCQBDrag::decodeField(event->mimeData(), m_workArea->model()) : GSCQBDrag::FieldDrag{};
    if (!field.Box) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    GuardedCall([&] { m_model->DropField(field.Box, field.Item); });
}
