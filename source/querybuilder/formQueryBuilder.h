// The query builder dialog: builds one SELECT statement visually against a live connection. It lists the
// connection's tables, gives the work area each table's field names, shows the generated SQL after every
// change, tests the SQL, shows a table's rows, and checks the query before Apply closes it with OK. The query
// page keeps one dialog for its lifetime (QueryBuilderHandOff.h) and hands it its connection before every
// showing.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class AdoConnection;
class AdoQuery;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;
class TGSCQBGrid;
class TGSCQBWorkArea;

//! The query builder dialog.
class TfrmQueryBuilder : public QDialog {
    Q_OBJECT
public:
    //! Rows a table may have before "Show data" asks first.
    static constexpr qint64 ShowDataQuestionLimit = 1000;

    explicit TfrmQueryBuilder(QWidget* owner = nullptr);
    ~TfrmQueryBuilder() override;

    //! Lists the connection's tables (system tables excluded) and runs the dialog's queries on it; the boxes
    //! on the work area stay. A closed connection (after a Reload of the page) is opened first; when that
    //! or the table list fails, the reason is shown and false returned.
    bool InitConnection(AdoConnection* connection);
    //! The generated SQL, one clause per line (what OK hands back).
    [[nodiscard]] QStringList SQLLines() const;
    //! The work area.
    [[nodiscard]] TGSCQBWorkArea* WorkArea() const { return workarea; }

    //! Refreshes the hint label and the SQL text now (the work area's and the grid's change notification
    //! ask for it through scheduleRefresh, so one change regenerates once).
    void workareaChange();
    //! Asks for a refresh on the next turn of the event loop; several requests before it give one refresh.
    void scheduleRefresh();

    // Handlers, named after their control and event.
    void btnApplyClick();
    void btnTestClick();
    void btnHelpClick();
    void cbxGroupByClick(bool checked);
    void lbxTablesDblClick();
    void mnuTableListPopupShowdataClick();
    //! Adds the table list's current item at the next free position.
    void AddSelectedTable();

    //! The table name the last non-left click on the table list caught (empty otherwise).
    [[nodiscard]] QString ShowDataTable() const { return m_showDataTable; }
    //! Sets the caught table name (what a right click on a name does).
    void setShowDataTable(const QString& name) { m_showDataTable = name; }
    //! Where the next double-clicked table lands (before it advances).
    [[nodiscard]] QPoint NextTablePos() const { return m_nextTablePos; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void workareaGetTableFields(const QString& tableName, QStringList& fields);
    void placeHintLabel();

    QListWidget* lbxTables;               //!< the connection's table names
    QSplitter* Splitter1;                 //!< between the table list and the work area
    QSplitter* Splitter2;                 //!< above the grid
    TGSCQBWorkArea* workarea;             //!< the work area
    QLabel* lblWorkAreaHint;              //!< the guidance text in the work area
    QLabel* Label1;                       //!< "Query Work Area"
    TGSCQBGrid* GSCQBGrid;                //!< the column grid
    QWidget* pnlGroupBy;                  //!< holds cbxGroupBy
    QCheckBox* cbxGroupBy;                //!< "Use 'Group By' clause"
    QPlainTextEdit* SQLCommand;           //!< the generated SQL
    QWidget* pnlButtons;                  //!< the buttons
    QPushButton* btnHelp;                 //!< Help
    QPushButton* btnTest;                 //!< "&Test SQL"
    QPushButton* btnApply;                //!< "&Apply"
    QPushButton* btnCancel;               //!< Cancel
    QMenu* mnuTableListPopup;             //!< the table list's menu
    QAction* mnuTableListPopupShowdata;   //!< "Show data"
    AdoQuery* qryADOTest;                 //!< tests the SQL and reads table data
    QPointer<AdoConnection> m_connection; //!< the page's connection
    QPoint m_nextTablePos{20 - 150, 20};  //!< where the next double-clicked table lands
    QString m_showDataTable;              //!< the name caught by the last non-left click
    bool m_refreshPending = false;        //!< a refresh is queued
};
