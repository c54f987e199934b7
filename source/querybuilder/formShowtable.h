// The table viewer: a window with a read-only grid of a query's rows, a record navigator (First, Prior,
// Next, Last) and Close. The caller fills it from an open query, up to a number of rows, sets the caption and
// shows it modally.
#pragma once

#include <QDialog>

class AdoQuery;
class QAbstractTableModel;
class QPushButton;
class QTableView;
class QWidget;

//! The table viewer.
class TfrmShowtable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowtable(QWidget* owner = nullptr);
    ~TfrmShowtable() override;

    //! Reads the open query's columns and at most `maxRows` of its rows from where it stands; returns the
    //! rows read.
    qint64 LoadRows(AdoQuery& query, qint64 maxRows);
    //! The grid.
    [[nodiscard]] QTableView* grid() const { return grdMain; }

private:
    void moveTo(int row);

    QTableView* grdMain;         //!< the rows
    QAbstractTableModel* m_rows; //!< what the grid shows
    QWidget* pnlTop;             //!< the bottom panel
    QWidget* DBNavigator1;       //!< First, Prior, Next, Last
    QPushButton* btnClose;       //!< "&Close"
};
