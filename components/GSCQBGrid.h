// The column grid widget: a table view of a TGSCQBGridModel with one row per checked field. Cells are edited
// in place through TGSCQBInplaceEdit (pick lists as combo boxes); the Output column is toggled by a click or
// Space and shows the check pictures; the Group By column shows only while grouping is on; fields dragged
// from a box are dropped here as new rows.
#pragma once

#include <QPointer>
#include <QTableView>

class TGSCQBGridModel;
class TGSCQBWorkArea;

//! The column grid.
class TGSCQBGrid : public QTableView {
    Q_OBJECT
public:
    //! Creates the grid with its own model: the caption row and one empty data row.
    explicit TGSCQBGrid(QWidget* parent = nullptr);
    ~TGSCQBGrid() override;

    //! The grid's model (cells, rules, OnChange).
    [[nodiscard]] TGSCQBGridModel* gridModel() const { return m_model; }
    //! The work area, or none.
    [[nodiscard]] TGSCQBWorkArea* WorkArea() const;
    //! Assigns the work area (both sides refer to each other).
    void SetWorkArea(TGSCQBWorkArea* workArea);
    //! Whether the query groups.
    [[nodiscard]] bool UseGroupBy() const;
    //! Turns grouping on or off (the Group By column shows or hides).
    void SetUseGroupBy(bool on);
    //! The view index of a data row (1-based as in the grid) and column.
    [[nodiscard]] QModelIndex cellIndex(int col, int row) const;
    //! The data row (1-based) of the current cell, or 0.
    [[nodiscard]] int currentDataRow() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showGroupByColumn();
    void toggleOutputAt(const QModelIndex& index);

    TGSCQBGridModel* m_model;            //!< the cells, owned
    QPointer<TGSCQBWorkArea> m_workArea; //!< the work area
};
