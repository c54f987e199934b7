// The query builder's work area widget: a scrolling surface on which table boxes (TGSCQBTable) stand as child
// windows and join links (TGSCQBLink) are drawn beneath them. It is a view of a TGSCQBWorkAreaModel: every
// user action is forwarded to the model, and the boxes and links follow the model's signals. Table names
// dragged from the table list become boxes; a click on a link's band opens the link's menu, any other click
// on the surface reaches what lies beneath.
#pragma once

#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class TGSCQBGrid;
class TGSCQBLink;
class TGSCQBLinkModel;
class TGSCQBTable;
class TGSCQBTableModel;
class TGSCQBWorkArea;
class TGSCQBWorkAreaModel;

//! The surface inside the work area's scroll area: paints the links and takes the drops and clicks that no
//! box takes.
class TGSCQBWorkAreaCanvas : public QWidget {
public:
    explicit TGSCQBWorkAreaCanvas(TGSCQBWorkArea* workArea);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TGSCQBWorkArea* m_workArea; //!< the owning work area
};

//! The work area: boxes, links, drops from the table list.
class TGSCQBWorkArea : public QScrollArea {
    Q_OBJECT
public:
    //! A popup menu is about to open for a box or link (the sender); set `handled` to suppress it.
    using TContextPopupEvent = std::function<void(QObject* sender, const QPoint& pos, bool& handled)>;

    explicit TGSCQBWorkArea(QWidget* parent = nullptr);
    ~TGSCQBWorkArea() override;

    //! The model: tables, links, events (OnGetTableFields, OnAddTable, OnChange, ...) and BuildSQL.
    [[nodiscard]] TGSCQBWorkAreaModel* model() const { return m_model; }
    //! The surface the boxes stand on (work-area coordinates are its coordinates).
    [[nodiscard]] QWidget* canvas() const;

    //! Fired before a link's menu opens (sender: the link), with the point in link coordinates.
    TContextPopupEvent OnLinkPopupMenu;
    //! Fired before a box's menu opens (sender: the box), with the point in box coordinates.
    TContextPopupEvent OnTablePopupMenu;

    //! The column grid, or none.
    [[nodiscard]] TGSCQBGrid* FieldGrid() const;
    //! Assigns the column grid (both sides refer to each other).
    void SetFieldGrid(TGSCQBGrid* grid);
    //! The table list whose selection a drop adds, or none.
    [[nodiscard]] QListWidget* TableList() const { return m_tableList; }
    //! Assigns the table list; a left-button drag from it starts once the mouse has moved
    //! `dragThreshold` pixels.
    void SetTableList(QListWidget* list, int dragThreshold = 20);

    //! The box widget of a model box, or none.
    [[nodiscard]] TGSCQBTable* TableWidget(const TGSCQBTableModel* box) const;
    //! The box widget of a table name, or none.
    [[nodiscard]] TGSCQBTable* TableWidget(const QString& tableName) const;
    //! The link view of a model link, or none.
    [[nodiscard]] TGSCQBLink* LinkView(const TGSCQBLinkModel* link) const;
    //! Every link view, in the order of the model's links.
    [[nodiscard]] QList<TGSCQBLink*> LinkViews() const;
    //! The topmost link whose band holds the point (work-area coordinates), or none.
    [[nodiscard]] TGSCQBLink* LinkAt(const QPoint& pos) const;
    //! Closes every box, always the first one, until none is left (links and grid rows go with them).
    void Clear();

    //! Asks for a repaint of a rectangle of the surface (a link's old or new place).
    void updateArea(const QRect& rect);
    //! Grows the surface so that every box fits and can be scrolled to.
    void updateCanvasSize();
    //! The mouse went down on a link's band: activate the link and open its menu at the global point.
    void linkMouseDown(TGSCQBLink* link, const QPoint& posInLink, const QPoint& globalPos);
    //! Shows a failure of an action through the error display.
    static void showError(const QString& message);

    //! Starts the drag of the table list's selection (what a mouse drag on the list does).
    void startTableListDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tableAdded(TGSCQBTableModel* box);
    void tableRemoved(TGSCQBTableModel* box);
    void linkAdded(TGSCQBLinkModel* link);
    void linkRemoved(TGSCQBLinkModel* link);

    TGSCQBWorkAreaModel* m_model;                         //!< the model, owned
    TGSCQBWorkAreaCanvas* m_canvas;                       //!< the surface
    QPointer<TGSCQBGrid> m_fieldGrid;                     //!< the column grid
    QPointer<QListWidget> m_tableList;                    //!< the table list
    //! The table list's viewport, watched for drags; compared, never cast, since it is still watched while
    //! the list is being destroyed.
    QPointer<QWidget> m_tableListViewport;
    int m_dragThreshold = 20;                             //!< pixels before a table list drag starts
    QPoint m_listPressPos;                                //!< where the left button went down on the list
    bool m_listPressed = false;                           //!< left button held on the list
    QHash<const TGSCQBTableModel*, TGSCQBTable*> m_boxes; //!< box widgets by model box
    QList<TGSCQBLink*> m_links;                           //!< link views, in the model's order
};
