// The work area widget: the surface, the views of boxes and links, drops and clicks.
#include "GSCQBWorkArea.h"

#include "ExceptionGuard.h"
#include "GSCQBDrag.h"
#include "GSCQBGrid.h"
#include "GSCQBGridModel.h"
#include "GSCQBLink.h"
#include "GSCQBLinkModel.h"
#include "GSCQBTable.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkAreaModel.h"
#include "Utils.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// ---- TGSCQBWorkAreaCanvas -----------------------------------------------------------------------------------

TGSCQBWorkAreaCanvas::TGSCQBWorkAreaCanvas(TGSCQBWorkArea* workArea)
    : QWidget(workArea)
    , m_workArea(workArea) {
    // Drops on the empty surface are where table-list drags land, so the canvas must accept them
    // itself.
    setObjectName(QStringLiteral("workAreaCanvas"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Only links are painted here; boxes are child widgets and paint themselves afterwards, which is
// why links show beneath them. Links whose paintRect misses the dirty rectangle are skipped.
void TGSCQBWorkAreaCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    for (const TGSCQBLink* link : m_workArea->LinkViews()) {
        if (link->paintRect().intersects(dirty))
            link->paint(p);
    }
}

// Links are hit-tested first. The point handed on is relative to the link's bounds, so the popup
// handler gets link coordinates.
void TGSCQBWorkAreaCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (TGSCQBLink* link = m_workArea->LinkAt(pos)) {
        m_workArea->linkMouseDown(link, pos - link->model()->Bounds().topLeft(),
                                  event->globalPosition().toPoint());
        return;
    }
    // A click beside every link's band is a click on the empty surface.
    GuardedCall([this] { m_workArea->model()->DeselectAll(); });
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// Both branches return true so that QWidget never shows a tooltip of its own. Passing paintRect
// makes the tip vanish once the cursor leaves the link's rectangle.
bool TGSCQBWorkAreaCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (TGSCQBLink* link = m_workArea->LinkAt(help->pos()); link && !link->model()->Hint().isEmpty())
            QToolTip::showText(help->globalPos(), link->model()->Hint(), this, link->paintRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Only a table-list payload that the model recognises is accepted, as a copy, which matches the
// CopyAction the list's drag offers.
void TGSCQBWorkAreaCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (GSCQBDrag::isTableList(event->mimeData(), m_workArea->model())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The check is repeated on every move, because a move that is not accepted stops the drop from
// being allowed there.
void TGSCQBWorkAreaCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (GSCQBDrag::isTableList(event->mimeData(), m_workArea->model())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TGSCQBWorkAreaCanvas::dropEvent(QDropEvent* event) {
    if (!GSCQBDrag::isTableList(event->mimeData(), m_workArea->model())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QPoint at = event->position().toPoint();
    // The drop point in canvas coordinates becomes the place of the new boxes.
    GuardedCall([&] { m_workArea->model()->AddTables(at.x(), at.y(), QString()); });
}

// ---- TGSCQBWorkArea -----------------------------------------------------------------------------------------

TGSCQBWorkArea::TGSCQBWorkArea(QWidget* parent)
    : QScrollArea(parent)
    , m_model(new TGSCQBWorkAreaModel(this))
    , m_canvas(new TGSCQBWorkAreaCanvas(this)) {
    setObjectName(QStringLiteral("TGSCQBWorkArea"));
    // setWidgetResizable(false) means the canvas size comes only from updateCanvasSize (viewport
    // size plus room for every box), never from the viewport alone.
    setWidget(m_canvas);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    m_canvas->setBackgroundRole(QPalette::Base);
    m_canvas->resize(viewport()->size());

    // Model failures reach the user through the same error display as the widget's own.
    m_model->OnShowError = [](TGSCQBWorkAreaModel*, const QString& message) { showError(message); };
    // The model measures text with the widget's font at an 11-pixel size.
    m_model->TextWidth = [this](const QString& text) {
        QFont f = font();
        f.setPixelSize(11);
        return QFontMetrics(f).horizontalAdvance(text);
    };
    // These four connections are the only way box widgets and link views get created or removed.
    connect(m_model, &TGSCQBWorkAreaModel::tableAdded, this, &TGSCQBWorkArea::tableAdded);
    connect(m_model, &TGSCQBWorkAreaModel::tableRemoved, this, &TGSCQBWorkArea::tableRemoved);
    connect(m_model, &TGSCQBWorkAreaModel::linkAdded, this, &TGSCQBWorkArea::linkAdded);
    connect(m_model, &TGSCQBWorkAreaModel::linkRemoved, this, &TGSCQBWorkArea::linkRemoved);
}

TGSCQBWorkArea::~TGSCQBWorkArea() {
    // The views go before the model they show; the model then tears down without telling anyone.
    qDeleteAll(m_links);
    m_links.clear();
    // The hash is emptied before the widgets are deleted, so nothing reached during the deletions
    // finds a half-deleted box in it.
    const auto boxes = m_boxes.values();
    m_boxes.clear();
    qDeleteAll(boxes);
    // The QPointer is null when the viewport is already gone, so the filter is removed only from a
    // live widget.
    if (m_tableListViewport)
        m_tableListViewport->removeEventFilter(this);
}

QWidget* TGSCQBWorkArea::canvas() const {
    return m_canvas;
}

TGSCQBGrid* TGSCQBWorkArea::FieldGrid() const {
    return m_fieldGrid.data();
}

void TGSCQBWorkArea::SetFieldGrid(TGSCQBGrid* grid) {
    // The early return also ends the round trip if grid->SetWorkArea calls back into this method.
    if (m_fieldGrid == grid)
        return;
    m_fieldGrid = grid;
    m_model->SetFieldGrid(grid ? grid->gridModel() : nullptr);
    if (grid && grid->WorkArea() != this)
        grid->SetWorkArea(this);
}

void TGSCQBWorkArea::SetTableList(QListWidget* list, int dragThreshold) {
    // The old list stops feeding drags before the new one is watched.
    if (m_tableListViewport)
        m_tableListViewport->removeEventFilter(this);
    m_tableList = list;
    m_tableListViewport = list ? list->viewport() : nullptr;
    m_dragThreshold = dragThreshold;
    // With no list the model's TableList callback is cleared, so the model sees no list.
    if (!list) {
        m_model->TableList = nullptr;
        return;
    }
    list->viewport()->installEventFilter(this);
    // The callback reads m_tableList each time it is called, so a list destroyed later yields an
    // empty selection instead of a dangling pointer.
    m_model->TableList = [this]() {
        QStringList names;
        if (!m_tableList)
            return names;
        // The selected names in list order, whatever order they were selected in.
        for (int i = 0; i < m_tableList->count(); ++i) {
            if (m_tableList->item(i)->isSelected())
                names << m_tableList->item(i)->text();
        }
        return names;
    };
}

bool TGSCQBWorkArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched && watched == m_tableListViewport.data()) {
        // A press with any other button clears m_listPressed, so only a left-button press can
        // start a drag. Presses and releases are not swallowed: they fall through, and the list
        // still selects.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            m_listPressed = e->button() == Qt::LeftButton;
            m_listPressPos = e->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_listPressed = false;
        } else if (event->type() == QEvent::MouseMove && m_listPressed) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The distance is Manhattan. With a threshold of 20, a press at (10,10) and a move to
            // (22,20) gives 12+10=22, so the drag starts.
            if ((e->position().toPoint() - m_listPressPos).manhattanLength() >= m_dragThreshold) {
                m_listPressed = false;
                startTableListDrag();
                return true;
            }
            // Below the threshold the press only selects: no rubber band while the drag may still start.
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TGSCQBWorkArea::startTableListDrag() {
    // With nothing selected there is nothing to drag.
    if (!m_tableList || m_tableList->selectedItems().isEmpty())
        return;
    auto* drag = new QDrag(m_tableList);
    drag->setMimeData(GSCQBDrag::tableListMimeData(m_model));
    // exec blocks until the drop or cancel is over.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

TGSCQBTable* TGSCQBWorkArea::TableWidget(const TGSCQBTableModel* box) const {
    return m_boxes.value(box);
}

TGSCQBTable* TGSCQBWorkArea::TableWidget(const QString& tableName) const {
    return TableWidget(m_model->FindTable(tableName));
}

TGSCQBLink* TGSCQBWorkArea::LinkView(const TGSCQBLinkModel* link) const {
    for (TGSCQBLink* view : m_links) {
        if (view->model() == link)
            return view;
    }
    return nullptr;
}

QList<TGSCQBLink*> TGSCQBWorkArea::LinkViews() const {
    return m_links;
}

TGSCQBLink* TGSCQBWorkArea::LinkAt(const QPoint& pos) const {
    // The newest link lies on top.
    for (auto it = m_links.crbegin(); it != m_links.crend(); ++it) {
        if ((*it)->hitTest(pos))
            return *it;
    }
    return nullptr;
}

void TGSCQBWorkArea::Clear() {
    // The loop ends only because each RemoveTable lowers TableCount.
    while (m_model->TableCount() > 0)
        m_model->RemoveTable(m_model->Table(0));
}

void TGSCQBWorkArea::updateArea(const QRect& rect) {
    if (!rect.isEmpty())
        m_canvas->update(rect);
}

void TGSCQBWorkArea::updateCanvasSize() {
    // The viewport rectangle is united with each box's bounds, padded 20 px right and below. For a
    // 400x300 viewport and a box at (380,250) sized 127x163, the padded right edge is 526 and the
    // bottom 432, so the canvas becomes 527x433.
    QRect all(QPoint(0, 0), viewport()->size());
    for (const TGSCQBTableModel* box : m_model->Tables())
        all |= box->Bounds().adjusted(0, 0, 20, 20);
    if (m_canvas->size() != all.size())
        m_canvas->resize(all.size());
}

void TGSCQBWorkArea::linkMouseDown(TGSCQBLink* link, const QPoint& posInLink, const QPoint& globalPos) {
    // Focus moves to the canvas unless the work area or the canvas already holds it.
    if (!hasFocus() && !m_canvas->hasFocus())
        m_canvas->setFocus(Qt::MouseFocusReason);
    GuardedCall([&] {
        link->model()->SetActive(true);
        link->prepareMenu();
        bool handled = false;
        // The handler can set handled to keep the built-in menu closed.
        if (OnLinkPopupMenu)
            OnLinkPopupMenu(link, posInLink, handled);
        if (!handled)
            link->menu()->popup(globalPos);
    });
}

void TGSCQBWorkArea::showError(const QString& message) {
    ShowException(message);
}

void TGSCQBWorkArea::tableAdded(TGSCQBTableModel* box) {
    auto* view = new TGSCQBTable(this, box);
    // The widget is registered before it is shown, so lookups made during show already find it.
    m_boxes.insert(box, view);
    view->show();
    // The newest box is raised above the others.
    view->raise();
    updateCanvasSize();
    // The canvas is grown first, so that ensureWidgetVisible can scroll to the new box.
    ensureWidgetVisible(view, 0, 0);
}

void TGSCQBWorkArea::tableRemoved(TGSCQBTableModel* box) {
    TGSCQBTable* view = m_boxes.take(box);
    if (!view)
        return;
    // The box may be going from inside one of its own handlers (Close): the widget goes once that is over.
    view->hide();
    view->deleteLater();
}

void TGSCQBWorkArea::linkAdded(TGSCQBLinkModel* link) {
    // Appending keeps m_links in signal order, which LinkAt relies on to treat later links as
    // topmost.
    m_links.append(new TGSCQBLink(this, link));
}

void TGSCQBWorkArea::linkRemoved(TGSCQBLinkModel* link) {
    TGSCQBLink* view = LinkView(link);
    if (!view)
        return;
    m_links.removeOne(view);
    // The old band is repainted before the view goes, so no stale line stays on the surface.
    updateArea(view->paintRect());
    // The link's menu is hidden in case it is still open for the link being removed.
    view->menu()->hide();
    view->deleteLater();
}

void TGSCQBWorkArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The surface never stays smaller than the viewport after a resize.
    updateCanvasSize();
}
