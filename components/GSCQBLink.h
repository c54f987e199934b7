// A join link as the user sees it: the four-point line between two field rows with the join picture in its
// middle, drawn by the work area beneath the boxes (a link is no window of its own), its hint, its popup
// menu and the join properties dialog. A view of a TGSCQBLinkModel; the work area creates and deletes it.
#pragma once

#include "GSCQBLinkModel.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QPainter;
class TGSCQBWorkArea;

//! The view of one link.
class TGSCQBLink : public QObject {
    Q_OBJECT
public:
    TGSCQBLink(TGSCQBWorkArea* workArea, TGSCQBLinkModel* link);
    ~TGSCQBLink() override;

    //! The link's model.
    [[nodiscard]] TGSCQBLinkModel* model() const { return m_link; }
    //! The link's popup menu (items miLinkName, miUnlink, miAllFromTable1, miAllFromTable2, miLinkOptions).
    [[nodiscard]] QMenu* menu() const { return m_menu; }
    //! The rectangle the link paints in, in work-area coordinates (its bounds plus the pen's width).
    [[nodiscard]] QRect paintRect() const;
    //! True when a point in work-area coordinates lies on the link's band.
    [[nodiscard]] bool hitTest(const QPoint& pos) const;
    //! Paints the line and the join picture (the painter works in work-area coordinates).
    void paint(QPainter& painter) const;

    //! Prepares the menu's captions and check marks for the link as it is now.
    void prepareMenu();
    //! "Properties": shows the join properties dialog; OK writes the join back, Cancel changes nothing.
    void ShowProperties();
    //! "Remove": removes the link from the work area.
    void RemoveLink();

private:
    void modelChanged();

    TGSCQBWorkArea* m_workArea;           //!< the work area that draws the link
    QPointer<TGSCQBLinkModel> m_link;     //!< the model
    QPointer<QMenu> m_menu;               //!< the popup menu
    QAction* m_miLinkName = nullptr;      //!< "Table1 :: Table2"
    QAction* m_miAllFromTable1 = nullptr; //!< "All rows from <Table1>"
    QAction* m_miAllFromTable2 = nullptr; //!< "All rows from <Table2>"
    QRect m_lastPaintRect;                //!< where the link was painted last, to repaint only that
};
