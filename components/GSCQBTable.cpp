// A table box on the work area: caption strip, buttons, field list, menu, moving and sizing.
#include "GSCQBTable.h"

#include "ExceptionGuard.h"
#include "GSCQBConst.h"
#include "GSCQBDrag.h"
#include "GSCQBPictures.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkArea.h"
#include "GSCQBWorkAreaModel.h"
#include "Utils.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

using namespace GSCQBConst;
using M = TGSCQBTableModel;

namespace {
//! Width of the edges that size the box.
constexpr int SizingEdge = 4;
} // namespace

// ---- TGSCQBFieldList ----------------------------------------------------------------------------------------

TGSCQBFieldList::TGSCQBFieldList(TGSCQBTable* box)
    : QListWidget(box)
    , m_box(box) {
    setObjectName(QStringLiteral("FieldList"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling per item makes the scroll bar's value a row number, which is exchanged with the
    // box's TopIndex.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drags are started and taken here, not by the view's own drag and drop.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Drops are accepted and routed to the dragEnter, dragMove and drop overrides below.
    setAcceptDrops(true);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setIconSize(QSize(10, 10));
}

// The box is activated before the base class handles selection. The press is recorded afterwards.
// A press off every item gives m_pressItem -1, so no drag can start from it.
void TGSCQBFieldList::mousePressEvent(QMouseEvent* event) {
    if (TGSCQBTableModel* model = m_box->model())
        model->SetActive(true);
    QListWidget::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    m_pressItem = row(itemAt(m_pressPos));
}

// A drag starts only after a left press on an item followed by a move past the start distance. Any
// other move goes to the base class.
void TGSCQBFieldList::mouseMoveEvent(QMouseEvent* event) {
    TGSCQBTableModel* model = m_box->model();
    if (!m_pressed || !model || m_pressItem < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // Clearing m_pressed means one press starts at most one drag.
    m_pressed = false;
    // The dragged field is made the current row so it stays highlighted during the drag.
    setCurrentRow(m_pressItem);
    auto* drag = new QDrag(this);
    drag->setMimeData(GSCQBDrag::fieldMimeData(m_box->workArea()->model(), model, m_pressItem));
    // The link action is both offered and preferred, matching what the drop handlers set.
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

void TGSCQBFieldList::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    QListWidget::mouseReleaseEvent(event);
}

// Field drags from this work area and table-name lists are both accepted as links. Anything else
// is refused.
void TGSCQBFieldList::dragEnterEvent(QDragEnterEvent* event) {
    const TGSCQBWorkAreaModel* area = m_box->workArea()->model();
    if (GSCQBDrag::decodeField(event->mimeData(), area).Box ||
        GSCQBDrag::isTableList(event->mimeData(), area)) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TGSCQBFieldList::dragMoveEvent(QDragMoveEvent* event) {
    const TGSCQBWorkAreaModel* area = m_box->workArea()->model();
    const GSCQBDrag::FieldDrag field = GSCQBDrag::decodeField(event->mimeData(), area);
    if (field.Box || GSCQBDrag::isTableList(event->mimeData(), area)) {
        // The field under the cursor is the one a drop would link to.
        if (field.Box && m_box->model() && field.Box != m_box->model()) {
            // The cursor's y in the list goes to the model's ItemAtY. A result of -1 leaves the
            // highlight where it is, and a drag inside its own box never moves it.
            const int item = m_box->model()->ItemAtY(event->position().toPoint().y());
            if (item >= 0)
                setCurrentRow(item);
        }
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// A table-name list is tested before a field drag, so a payload that could be read as both is
// taken as tables.
void TGSCQBFieldList::dropEvent(QDropEvent* event) {
    TGSCQBWorkArea* workArea = m_box->workArea();
    TGSCQBWorkAreaModel* area = workArea->model();
    TGSCQBTableModel* target = m_box->model();
    const QPoint pos = event->position().toPoint();
    if (!target) {
        event->ignore();
        return;
    }
    if (GSCQBDrag::isTableList(event->mimeData(), area)) {
        // Table names dropped on a box land where they were dropped on the work area.
        const QPoint at = m_box->pos() + this->pos() + viewport()->pos() + pos;
        // The drop is accepted before AddTables runs.
        event->acceptProposedAction();
        GuardedCall([&] { area->AddTables(at.x(), at.y(), QString()); });
        return;
    }
    const GSCQBDrag::FieldDrag field = GSCQBDrag::decodeField(event->mimeData(), area);
    if (!field.Box) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
    // The dragged box and item are passed on with the drop's y in the list, not a row. DropField
    // decides which target field that y means.
    GuardedCall([&] { area->DropField(field.Box, field.Item, target, pos.y()); });
}

void TGSCQBFieldList::contextMenuEvent(QContextMenuEvent* event) {
    // The position is mapped into box coordinates for the popup hook. The global position places
    // the menu.
    m_box->TableMenuPopup(m_box->mapFromGlobal(event->globalPos()), event->globalPos());
}

// ---- TGSCQBTable --------------------------------------------------------------------------------------------

TGSCQBTable::TGSCQBTable(TGSCQBWorkArea* workArea, TGSCQBTableModel* box)
    : QWidget(workArea->canvas())
    , m_workArea(workArea)
    , m_box(box)
    , m_unLinkBtn(new QToolButton(this))
    , m_closeBtn(new QToolButton(this))
    , m_fieldList(new TGSCQBFieldList(this))
    , m_tableMenu(new QMenu(this)) {
    // The widget and its tooltip take the table's name.
    setObjectName(box->TableName());
    setToolTip(box->TableName());
    // These two settings let the palette or style sheet paint the background underneath
    // paintEvent.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    // Mouse tracking delivers moves without a pressed button, so the sizing cursor can follow the
    // hover.
    setMouseTracking(true);
    setMinimumSize(M::MinWidth, M::MinHeight);

    m_unLinkBtn->setObjectName(QStringLiteral("UnLinkBtn"));
    m_unLinkBtn->setToolTip(SUnlinkTableHint);
    m_unLinkBtn->setIcon(GSCQBPictures::UnlinkGlyph());
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    m_closeBtn->setToolTip(SCloseHint);
    m_closeBtn->setIcon(GSCQBPictures::CloseGlyph());
    for (QToolButton* b : {m_unLinkBtn, m_closeBtn}) {
        b->setFixedSize(M::ButtonWidth, M::ButtonHeight);
        b->setIconSize(QSize(10, 10));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Like every handler here, this one checks m_box first and does nothing without a model.
    connect(m_unLinkBtn, &QToolButton::clicked, this, Guarded([this] {
                if (m_box)
                    m_box->UnLinkBtnClick();
            }));
    connect(m_closeBtn, &QToolButton::clicked, this, Guarded([this] {
                if (m_box)
                    m_box->CloseBtnClick();
            }));

    m_tableMenu->setObjectName(QStringLiteral("TableMenu"));
    m_miSelectAll = m_tableMenu->addAction(SSelectAll);
    m_miSelectAll->setObjectName(QStringLiteral("miSelectAll"));
    m_miSelectNone = m_tableMenu->addAction(SSelectNone);
    m_miSelectNone->setObjectName(QStringLiteral("miSelectNone"));
    m_tableMenu->addSeparator();
    QAction* alias = m_tableMenu->addAction(SChangeAliasMenu);
    alias->setObjectName(QStringLiteral("miSetTableAlias"));
    m_tableMenu->addSeparator();
    QAction* unlink = m_tableMenu->addAction(SRemoveLinks);
    unlink->setObjectName(QStringLiteral("miUnLink"));
    QAction* close = m_tableMenu->addAction(SCloseMenu);
    close->setObjectName(QStringLiteral("miClose"));
    connect(m_miSelectAll, &QAction::triggered, this, Guarded([this] {
                if (m_box)
                    m_box->SelectAllClick();
            }));
    connect(m_miSelectNone, &QAction::triggered, this, Guarded([this] {
                if (m_box)
                    m_box->UnSelectAllClick();
            }));
    connect(alias, &QAction::triggered, this, Guarded(this, &TGSCQBTable::SetTableAliasClick));
    // The menu's remove-links and close items call the same model methods as the Unlink and Close
    // buttons.
    connect(unlink, &QAction::triggered, this, Guarded([this] {
                if (m_box)
                    m_box->UnLinkBtnClick();
            }));
    connect(close, &QAction::triggered, this, Guarded([this] {
                if (m_box)
                    m_box->CloseBtnClick();
            }));

    // Each model field, including the first, gets a checkable row of fixed height ItemHeight. The
    // checks start from the model's marks.
    for (int i = 0; i < box->FieldCount(); ++i) {
        auto* item = new QListWidgetItem(box->Field(i), m_fieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(box->Checked(i) ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, M::ItemHeight));
    }
    // itemChanged also fires for changes other than the check. FieldListClickCheck filters those
    // out.
    connect(m_fieldList, &QListWidget::itemChanged, this,
            Guarded([this](QListWidgetItem* item) { FieldListClickCheck(item); }));
    // Scrolling the list writes the new top row to the model.
    connect(m_fieldList->verticalScrollBar(), &QScrollBar::valueChanged, this, Guarded([this](int value) {
                if (m_box)
                    m_box->SetTopIndex(value);
            }));
    // Every model change reaches syncFromModel. The call right after gives the widget its initial
    // geometry and marks.
    connect(box, &TGSCQBTableModel::changed, this, &TGSCQBTable::syncFromModel);
    syncFromModel();
}

TGSCQBTable::~TGSCQBTable() = default;

// The change is forwarded only when the item's check differs from the model's. Echoes of the
// model's own state therefore reach nothing.
void TGSCQBTable::FieldListClickCheck(QListWidgetItem* item) {
    if (!m_box)
        return;
    const int index = m_fieldList->row(item);
    const bool checked = item->checkState() == Qt::Checked;
    if (index >= 0 && m_box->Checked(index) != checked)
        m_box->FieldListClickCheck(index, checked);
}

void TGSCQBTable::syncFromModel() {
    if (!m_box)
        return;
    // The geometry is only compared and set from the model. resizeEvent writes the size back only
    // when it differs, so the two updates do not bounce back and forth.
    if (geometry() != m_box->Bounds()) {
        setGeometry(m_box->Bounds());
        // After a geometry change the work area is asked to update its canvas size.
        m_workArea->updateCanvasSize();
    }
    {
        // The model already holds these marks: showing them is no new user action.
        const QSignalBlocker block(m_fieldList);
        // The loop stops at the shorter of the two counts.
        for (int i = 0; i < m_fieldList->count() && i < m_box->FieldCount(); ++i) {
            const Qt::CheckState state = m_box->Checked(i) ? Qt::Checked : Qt::Unchecked;
            if (m_fieldList->item(i)->checkState() != state)
                m_fieldList->item(i)->setCheckState(state);
        }
    }
    if (m_fieldList->verticalScrollBar()->value() != m_box->TopIndex()) {
        // Blocking the scroll bar stops valueChanged from writing TopIndex straight back to the
        // model.
        const QSignalBlocker block(m_fieldList->verticalScrollBar());
        m_fieldList->verticalScrollBar()->setValue(m_box->TopIndex());
    }
    // Only the caption strip is repainted, since that is where the active colours and caption text
    // are drawn.
    update(0, 0, width(), M::CaptionHeight);
}

void TGSCQBTable::SetTableAliasClick() {
    if (!m_box)
        return;
    QString alias = m_box->TableAlias();
    // InputQuery edits alias in place. If the dialog is cancelled or the alias comes back
    // unchanged, the model is left untouched.
    if (!InputQuery(SChangeAliasCaption, SChangeAliasPrompt, alias) || alias == m_box->TableAlias())
        return;
    m_box->SetTableAlias(alias);
}

void TGSCQBTable::TableMenuPopup(const QPoint& posInBox, const QPoint& globalPos) {
    if (!m_box)
        return;
    bool handled = false;
    // The work area's hook may set handled to replace the built-in menu.
    if (m_workArea->OnTablePopupMenu)
        m_workArea->OnTablePopupMenu(this, posInBox, handled);
    if (handled)
        return;
    // Select all and Select none are enabled only when the box has more than its first item.
    const bool hasFields = m_box->FieldCount() > 1;
    m_miSelectAll->setEnabled(hasFields);
    m_miSelectNone->setEnabled(hasFields);
    m_tableMenu->popup(globalPos);
}

void TGSCQBTable::paintEvent(QPaintEvent*) {
    if (!m_box)
        return;
    QPainter p(this);
    const bool active = m_box->Active();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    // An active box's caption strip runs from the highlight colour to a lighter tint of it. An
    // inactive one runs from mid to light grey with white text.
    QColor from = active ? palette().color(QPalette::Active, QPalette::Highlight) : QColor(128, 128, 128);
    QColor to = active ? from.lighter(160) : QColor(192, 192, 192);
    const QColor text = active ? palette().color(group, QPalette::HighlightedText) : QColor(Qt::white);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillRect(QRect(0, 0, width(), M::CaptionHeight), gradient);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // The caption is cut to the longest prefix that fits left of the buttons.
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetrics fm(f);
    // The caption may use the space left of the Unlink button, minus a 5 px gap.
    const int room = m_unLinkBtn->x() - 5;
    QString caption = m_box->CaptionText();
    // The caption loses one trailing character per pass until it fits, and it can end up empty on
    // a very narrow box.
    while (!caption.isEmpty() && fm.horizontalAdvance(caption) > room)
        caption.chop(1);
    p.setPen(text);
    // The width is clamped to 0 so that a negative room never yields a negative rectangle.
    p.drawText(QRect(2, 2, std::max(0, room), M::CaptionHeight - 2), Qt::AlignLeft | Qt::AlignTop, caption);
}

void TGSCQBTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both buttons are placed against the right edge at y 2. For example, with width 150 and
    // ButtonWidth 16, Close sits at x 130 and Unlink at x 114.
    m_closeBtn->move(width() - M::ButtonWidth - 8 + 4, 2);
    m_unLinkBtn->move(width() - 2 * M::ButtonWidth - 8 + 4, 2);
    // The list is inset 3 px on each side, starts at ListTop and is 24 px shorter than the box.
    m_fieldList->setGeometry(3, M::ListTop, width() - 6, height() - 24);
    // The size is written to the model only when it differs from the model's. The position is
    // taken from the widget.
    if (m_box && m_box->Bounds().size() != size())
        m_box->SetBounds(QRect(pos(), size()));
}

// Only strips SizingEdge pixels wide at the right and bottom size the box. At width 150, for
// example, x from 146 upward is the right edge.
Qt::Edges TGSCQBTable::edgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (pos.x() >= width() - SizingEdge)
        edges |= Qt::RightEdge;
    if (pos.y() >= height() - SizingEdge)
        edges |= Qt::BottomEdge;
    return edges;
}

void TGSCQBTable::mousePressEvent(QMouseEvent* event) {
    if (!m_box)
        return;
    // Any mouse button activates the box, but only the left one starts a move or a resize.
    GuardedCall([&] { m_box->SetActive(true); });
    if (event->button() != Qt::LeftButton)
        return;
    // Anywhere on the surface the box is moved as by its caption; at the right and bottom edges it is sized.
    m_moving = true;
    m_sizing = edgesAt(event->position().toPoint());
    // The global press point and the starting bounds are kept so each move is measured from the
    // press and never accumulates.
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressBounds = m_box->Bounds();
}

void TGSCQBTable::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges hover = edgesAt(event->position().toPoint());
    // The cursor is updated on every move, whether or not a button is pressed.
    setCursor(hover == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
              : hover & Qt::RightEdge                   ? Qt::SizeHorCursor
              : hover & Qt::BottomEdge                  ? Qt::SizeVerCursor
                                                        : Qt::ArrowCursor);
    if (!m_moving || !m_box || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    QRect bounds = m_pressBounds;
    if (m_sizing) {
        // While sizing, the position stays fixed. For example, a 200 px wide box dragged 30 px
        // right at its edge is asked to be 230 px wide.
        if (m_sizing & Qt::RightEdge)
            bounds.setWidth(m_pressBounds.width() + delta.x());
        if (m_sizing & Qt::BottomEdge)
            bounds.setHeight(m_pressBounds.height() + delta.y());
    } else {
        // A box is never pushed off the surface's top-left corner.
        bounds.moveTopLeft(QPoint(std::max(0, m_pressBounds.left() + delta.x()),
                                  std::max(0, m_pressBounds.top() + delta.y())));
    }
    // The widget is not moved here; only the model is given the new bounds.
    GuardedCall([&] { m_box->SetBounds(bounds); });
}

void TGSCQBTable::mouseReleaseEvent(QMouseEvent*) {
    // Releasing any button ends both moving and sizing.
    m_moving = false;
    m_sizing = {};
}

void TGSCQBTable::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is already in box coordinates, as TableMenuPopup expects.
    TableMenuPopup(event->pos(), event->globalPos());
}
