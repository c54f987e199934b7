// A table box on the work area: a borderless child window with a painted caption strip (table name and
// alias), the Unlink and Close buttons, the field list with check marks ("*" first) and the box's menu. The
// caption strip moves the box, the edges size it, a field dragged onto another box's field links the two.
// A view of a TGSCQBTableModel: user actions go to the model, and the box shows what the model holds.
#pragma once

#include "GSCQBTableModel.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;
class TGSCQBTable;
class TGSCQBWorkArea;

//! The field list of a box: check marks, drags of a field, drops of fields and table names.
class TGSCQBFieldList : public QListWidget {
public:
    explicit TGSCQBFieldList(TGSCQBTable* box);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TGSCQBTable* m_box;     //!< the owning box
    QPoint m_pressPos;      //!< where the left button went down
    int m_pressItem = -1;   //!< the item under the press
    bool m_pressed = false; //!< left button held
};

//! One table box.
class TGSCQBTable : public QWidget {
    Q_OBJECT
public:
    TGSCQBTable(TGSCQBWorkArea* workArea, TGSCQBTableModel* box);
    ~TGSCQBTable() override;

    //! The box's model (none once the box was closed).
    [[nodiscard]] TGSCQBTableModel* model() const { return m_box; }
    //! The work area the box stands on.
    [[nodiscard]] TGSCQBWorkArea* workArea() const { return m_workArea; }
    //! The field list.
    [[nodiscard]] TGSCQBFieldList* FieldList() const { return m_fieldList; }
    //! The box's menu (miSelectAll, miSelectNone, miSetTableAlias, miUnLink, miClose).
    [[nodiscard]] QMenu* TableMenu() const { return m_tableMenu; }

    //! "Change table alias": asks for the new alias and stores it.
    void SetTableAliasClick();
    //! Opens the box's menu for a point in box coordinates, unless the work area's handler takes it.
    void TableMenuPopup(const QPoint& posInBox, const QPoint& globalPos);
    //! Shows the model's state: geometry, caption, check marks.
    void syncFromModel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    //! Which edges a point in box coordinates would size (none inside the box).
    [[nodiscard]] Qt::Edges edgesAt(const QPoint& pos) const;
    void FieldListClickCheck(QListWidgetItem* item);

    TGSCQBWorkArea* m_workArea;       //!< the work area
    QPointer<TGSCQBTableModel> m_box; //!< the model
    QToolButton* m_unLinkBtn;         //!< "Unlink table"
    QToolButton* m_closeBtn;          //!< "Close"
    TGSCQBFieldList* m_fieldList;     //!< the fields with check marks
    QMenu* m_tableMenu;               //!< the box's menu
    QAction* m_miSelectAll;           //!< "Select all"
    QAction* m_miSelectNone;          //!< "Select none"
    QPoint m_pressGlobal;             //!< where a move or sizing began (global)
    QRect m_pressBounds;              //!< the box's bounds when it began
    Qt::Edges m_sizing;               //!< edges being dragged, none for a move
    bool m_moving = false;            //!< a move or sizing is under way
};
