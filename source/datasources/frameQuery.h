// A query page: one side of a comparison. It leads the user through three steps (connect to a database,
// write or build a SELECT, fetch) and owns the side's connection (conADO), its query (qryADO), the SQL box
// (memQuery) and the grid (grid1) that shows the fetched rows.
//
// The fetched rows are copied once, at Fetch, into the page's own result table (Results()); the grid shows
// that table and the comparison copies from it, so what is compared is exactly what the page shows. The
// driver's cursor is released after the copy, while qryADO stays open: "open" means "fetched".
//
// The two pages of the main window share two settings: "Connection" (the last connection made with
// Connect..., passwords scrambled) and "Query" (the last fetched SQL as delimited query text).
#pragma once

#include "ResultTable.h"

#include <QFrame>

class AdoConnection;
class AdoQuery;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class ResultTableModel;
class ResultTableViewBinding;

//! One query page.
class TframQuery : public QFrame {
    Q_OBJECT
public:
    //! The step captions.
    static constexpr const char* Step1Caption = " 1. Connection to Database";
    static constexpr const char* Step2Caption = "2. Write SELECT statement or use Query Builder";
    static constexpr const char* Step3Caption = "3. Fetch data from database";
    //! The status texts of lblConnected.
    static constexpr const char* ConnectedText = "CONNECTED OK";
    static constexpr const char* FailedText = "FAILED TO CONNECT";
    //! The SQL of a new page.
    static constexpr const char* PlaceholderSql = "select * from blah";

    explicit TframQuery(QWidget* parent = nullptr);
    ~TframQuery() override;

    //! The rows of the last successful fetch (closed when the query is not open). Copy from here to compare
    //! exactly what the page shows.
    [[nodiscard]] const ResultTable& Results() const { return cdsResults; }

    //! The lines of memQuery (an empty box has no lines).
    [[nodiscard]] QStringList QueryLines() const;
    //! Replaces the lines of memQuery.
    void setQueryLines(const QStringList& lines);
    //! memQuery's lines as delimited query text (the form of the "Query" setting and of saved comparisons).
    [[nodiscard]] QString QueryText() const;
    //! Reads delimited query text into memQuery.
    void setQueryText(const QString& delimited);
    //! The delimited query text of memQuery right after creation (the placeholder line).
    [[nodiscard]] QString InitialQuery() const { return FInitialQuery; }

    //! Connect...: the database type chooser; status, buttons and the "Connection" setting follow.
    void btnConnectClick();
    //! Reconnect: the last successful connection ("Connection" setting) and the last fetched SQL.
    void btnReconnectClick();
    //! Fetch: runs memQuery's SQL and copies its rows into the page. Never raises; the caller tests
    //! qryADO's open state.
    void btnfetchClick();
    //! Builder...: asks the query builder hand-off to take over (queryBuilderRequested).
    void btnQBuilderClick();
    //! A key pressed in memQuery: closes the query, so the grid empties.
    void memQueryKeyDown();
    //! Every size change: reloads the shared settings and shows Reconnect when it offers something.
    void FrameResize();

    // The page's components (their names are also their object names).
    QFrame* pnlConnection;     //!< step 1: Connect..., Reconnect, status
    QLabel* lblStep1;          //!< " 1. Connection to Database"
    QPushButton* btnConnect;   //!< "C&onnect..."
    QPushButton* btnReconnect; //!< "&Reconnect"
    QLabel* lblConnected;      //!< "CONNECTED OK" / "FAILED TO CONNECT"
    QFrame* pnlQuery;          //!< steps 2 and 3
    QLabel* lblStep2;          //!< "2. Write SELECT statement or use Query Builder"
    QPlainTextEdit* memQuery;  //!< the SQL
    QPushButton* btnQBuilder;  //!< "&Builder..."
    QLabel* lblStep3;          //!< "3. Fetch data from database"
    QPushButton* btnfetch;     //!< "&Fetch"
    QSplitter* splitter;       //!< between the two top panels and the grid
    QTableView* grid1;         //!< the fetched rows
    AdoConnection* conADO;     //!< the side's connection
    AdoQuery* qryADO;          //!< the side's query: open = fetched

Q_SIGNALS:
    //! Builder... was clicked (the button is enabled only while connected).
    void queryBuilderRequested();
    //! Connect... ended with the connection open: a query builder of this page starts afresh.
    void connectedAnew();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! Copies the open query's rows into cdsResults (with progress and Cancel for a long copy); false when
    //! the user cancelled.
    bool copyResults();
    void qryADOActiveChanged(bool active);
    void showError(const QString& message);

    ResultTable cdsResults;            //!< the fetched rows, shown by grid1
    ResultTableModel* m_model;         //!< grid1's model over cdsResults
    ResultTableViewBinding* m_binding; //!< keeps grid1's current row and the table's cursor in step
    QString FLastConnection;           //!< last successful connection string, passwords in plain text
    QString FLastQuery;                //!< last fetched SQL, delimited query text
    QString FInitialQuery;             //!< delimited query text of the placeholder
    bool FConnectedByDialog = false;   //!< a Connect... of this page ended connected
};
