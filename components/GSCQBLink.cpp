// A join link's view: painting, band hit-test, menu and the join properties dialog.
#include "GSCQBLink.h"

#include "ExceptionGuard.h"
#include "GSCQBConst.h"
#include "GSCQBLinkModel.h"
#include "GSCQBLinkProp.h"
#include "GSCQBLinkPropForm.h"
#include "GSCQBPictures.h"
#include "GSCQBTableModel.h"
#include "GSCQBWorkArea.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPolygon>

using namespace GSCQBConst;

// The view is a QObject child of the work area. Its menu is also parented to the work area and is
// deleted explicitly in the destructor.
TGSCQBLink::TGSCQBLink(TGSCQBWorkArea* workArea, TGSCQBLinkModel* link)
    : QObject(workArea)
    , m_workArea(workArea)
    , m_link(link)
    , m_menu(new QMenu(workArea)) {
    setObjectName(QStringLiteral("TGSCQBLink"));
    m_menu->setObjectName(QStringLiteral("LinkMenu"));
    // The link-name and "all rows" captions start empty and are filled from the model by
    // prepareMenu.
    m_miLinkName = m_menu->addAction(QString());
    m_miLinkName->setObjectName(QStringLiteral("miLinkName"));
    m_menu->addSeparator();
    QAction* unlink = m_menu->addAction(SLinkRemove);
    unlink->setObjectName(QStringLiteral("miUnlink"));
    m_menu->addSeparator();
    m_miAllFromTable1 = m_menu->addAction(QString());
    m_miAllFromTable1->setObjectName(QStringLiteral("miAllFromTable1"));
    m_miAllFromTable1->setCheckable(true);
    m_miAllFromTable2 = m_menu->addAction(QString());
    m_miAllFromTable2->setObjectName(QStringLiteral("miAllFromTable2"));
    m_miAllFromTable2->setCheckable(true);
    m_menu->addSeparator();
    QAction* options = m_menu->addAction(SLinkProperties);
    options->setObjectName(QStringLiteral("miLinkOptions"));

    // Every action runs through Guarded. Each handler checks m_link first, because the model is
    // held by QPointer and may already be gone.
    connect(unlink, &QAction::triggered, this, Guarded(this, &TGSCQBLink::RemoveLink));
    connect(m_miAllFromTable1, &QAction::triggered, this, Guarded([this] {
                if (m_link)
                    m_link->AllFromTable1Click();
            }));
    connect(m_miAllFromTable2, &QAction::triggered, this, Guarded([this] {
                if (m_link)
                    m_link->AllFromTable2Click();
            }));
    connect(options, &QAction::triggered, this, Guarded(this, &TGSCQBLink::ShowProperties));
    // Each model change repaints the link's old and new areas.
    connect(link, &TGSCQBLinkModel::changed, this, &TGSCQBLink::modelChanged);
    prepareMenu();
    // The first call records the initial paint rectangle, so the next change can repaint exactly
    // that area.
    modelChanged();
}

TGSCQBLink::~TGSCQBLink() {
    // The QPointer is null if the work area already deleted the menu, and deleting null does
    // nothing.
    delete m_menu.data();
}

QRect TGSCQBLink::paintRect() const {
    // Without a model, the last painted rectangle is returned so its area can still be repainted.
    if (!m_link)
        return m_lastPaintRect;
    // The 2-pixel pen of the active link and the picture may reach just past the bounds.
    return m_link->Bounds().adjusted(-10, -10, 10, 10);
}

bool TGSCQBLink::hitTest(const QPoint& pos) const {
    // A link with a field index of 0 or less on either end is never hit and never painted (see
    // paint).
    if (!m_link || m_link->Field1Index() <= 0 || m_link->Field2Index() <= 0)
        return false;
    // The model tests in link coordinates, so the point is shifted by the bounds' top-left corner.
    return m_link->HitTest(pos - m_link->Bounds().topLeft());
}

void TGSCQBLink::paint(QPainter& painter) const {
    if (!m_link || m_link->Field1Index() <= 0 || m_link->Field2Index() <= 0)
        return;
    const QPoint origin = m_link->Bounds().topLeft();
    const TGSCQBLinkPoints pts = m_link->PaintPoints();
    QPolygon line;
    // Paint points are in link coordinates and are moved to work-area coordinates for the painter.
    for (const QPoint& p : pts)
        line << p + origin;
    painter.setPen(QPen(Qt::black, m_link->Active() ? 2 : 1));
    painter.drawPolyline(line);
    painter.drawPixmap(m_link->PictureTopLeft() + origin, GSCQBPictures::Picture(m_link->PictureName()));
}

void TGSCQBLink::prepareMenu() {
    if (!m_link)
        return;
    m_miLinkName->setText(m_link->LinkNameCaption());
    m_miAllFromTable1->setText(m_link->AllFromTable1Caption());
    m_miAllFromTable1->setChecked(m_link->AllFromTable1());
    m_miAllFromTable2->setText(m_link->AllFromTable2Caption());
    m_miAllFromTable2->setChecked(m_link->AllFromTable2());
}

void TGSCQBLink::ShowProperties() {
    if (!m_link)
        return;
    // The modal dialog is created on the stack and filled with the link's current join properties.
    TGSCQBLinkPropForm form(m_workArea);
    form.setProps(LinkPropsFromLink(*m_link));
    const bool ok = form.exec() == QDialog::Accepted;
    // The link may have gone while the dialog was up (only through code; the dialog is modal).
    if (ok && m_link)
        ApplyLinkProps(m_link, form.props());
    // This runs after Cancel too. Since nothing changed, the old and new rectangles coincide.
    modelChanged();
}

void TGSCQBLink::RemoveLink() {
    if (m_link)
        m_link->RemoveLink(); // the work area deletes this view when the model link goes
}

void TGSCQBLink::modelChanged() {
    if (!m_link)
        return;
    const QRect now = paintRect();
    // Only what the link covered before and covers now is painted again.
    m_workArea->updateArea(m_lastPaintRect);
    m_workArea->updateArea(now);
    m_lastPaintRect = now;
}
