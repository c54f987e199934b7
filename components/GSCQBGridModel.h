// The column grid of the query builder as a model: one row per checked field with its output, alias, sorting,
// grouping and criteria. The grid widget is a view of this model; the model holds every rule.
//
// Rows are numbered as in the grid: row 0 is the caption row, data rows are 1 .. RowCount() - 1, and there is
// always at least one data row (an empty grid is one data row whose Column cell is empty). Through the
// QAbstractTableModel interface data row r is model row r - 1 and the captions are the horizontal header.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <functional>

class TGSCQBTableModel;
class TGSCQBWorkAreaModel;

//! How the cell editor behaves on one cell.
struct TGSCQBEditorInfo {
    bool ShowEditor = true; //!< false where a click acts instead of an editor (Output)
    bool ReadOnly = true;   //!< true when no text can be typed (a pick list may still set the cell)
    QStringList PickList;   //!< the drop-down items, empty for a plain editor
};

//! Cells, row operations and editing rules of the column grid.
class TGSCQBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! The grid's columns, by index.
    enum Column {
        ColIndicator = 0, //!< fixed indicator column, always empty
        ColTable = 1,     //!< TableName of the box (not the alias)
        ColColumn = 2,    //!< field name, or "*"
        ColAlias = 3,     //!< column alias, free text
        ColOutput = 4,    //!< "Show" or empty
        ColSortType = 5,  //!< "Ascending", "Descending" or "Unsorted"
        ColSortOrder = 6, //!< 1..k or "Unsorted"
        ColGroupBy = 7,   //!< "Group By", an aggregate name or typed text
        ColCriteria = 8,  //!< free text, taken verbatim into WHERE
        ColCount = 9      //!< number of columns
    };

    using TNotifyEvent = std::function<void(TGSCQBGridModel* sender)>;

    //! Creates an empty grid: the caption row and one empty data row.
    explicit TGSCQBGridModel(QObject* parent = nullptr);
    ~TGSCQBGridModel() override;

    //! Fired after every change of the cells.
    TNotifyEvent OnChange;

    //! The work area whose checked fields this grid lists, or none.
    [[nodiscard]] TGSCQBWorkAreaModel* WorkArea() const;
    //! Assigns the work area; the work area's FieldGrid follows.
    void SetWorkArea(TGSCQBWorkAreaModel* workArea);

    //! Whether the query groups; decides the Group By column and aggregates.
    [[nodiscard]] bool UseGroupBy() const { return m_useGroupBy; }
    //! Turns grouping on or off, updates every data row's Group By cell (and clears the alias of "*" rows
    //! when on, their criteria when off) and emits useGroupByChanged, on an empty grid too.
    void SetUseGroupBy(bool value);
    //! The width the views give column 7 ("Group By"): 80 while grouping is on, else 0.
    [[nodiscard]] int GroupByColumnWidth() const { return m_useGroupBy ? 80 : 0; }

    //! Number of rows, the caption row included.
    [[nodiscard]] int RowCount() const { return int(m_cells.size()); }
    //! Text of a cell; empty outside the grid.
    [[nodiscard]] QString Cells(int col, int row) const;
    //! The current data row.
    [[nodiscard]] int Row() const { return m_row; }
    //! Makes a data row current.
    void SetRow(int row);

    //! True when the Column cell of row 1 is empty.
    [[nodiscard]] bool IsEmpty() const;
    //! First data row whose Column and Table cells equal the arguments, else -1.
    [[nodiscard]] int FindRow(const QString& column, const QString& table) const;
    //! Adds the row of a field (or makes an existing one current) and fires OnChange for a new row.
    void AddRow(const QString& column, const QString& table);
    //! Removes the row of a field, closing its gap in the sort orders; the last data row is cleared instead.
    void RemoveRow(const QString& column, const QString& table);
    //! Removes every row of a table.
    void RemoveTableRows(const QString& table);
    //! Number of data rows that are sorted.
    [[nodiscard]] int CountSorted() const;
    //! First data row whose Sort Order is n, else -1.
    [[nodiscard]] int FindSortOrder(int n) const;
    //! Every Sort Order greater than n goes down by one.
    void ShiftSortOrdersDown(int n);
    //! Every Sort Order not less than n goes up by one.
    void ShiftSortOrdersUp(int n);

    //! Sets a row's Sort Type; values outside the row's pick list are ignored.
    void SetSortType(int row, const QString& value);
    //! Sets a row's Sort Order (swapping with, or making room among, the other sorted rows); values outside
    //! the row's pick list are ignored.
    void SetSortOrder(int row, const QString& value);
    //! Sets a row's Group By cell; only while grouping is on. A "*" row can only be counted: it takes
    //! "Count" (in any letter case) and refuses anything else.
    void SetGroupBy(int row, const QString& value);
    //! Sets a row's Criteria cell. A "*" row takes criteria only while it is counted (grouping on): a
    //! condition on all columns of a table means nothing.
    void SetCriteria(int row, const QString& value);
    //! The editor's setter: routes a new cell text to the rule of its column. The Table and Column cells name
    //! the row's field and are not editable.
    void SetEditText(int col, int row, const QString& value);
    //! Toggles Output between "Show" and empty (the click on the Output column).
    void ToggleOutput(int row);

    //! Editor, read-only state and pick list of a cell.
    [[nodiscard]] TGSCQBEditorInfo EditorInfo(int col, int row) const;

    //! A field dragged from a box onto the grid: checks the field in its box and adds its row, wherever it is
    //! dropped. Returns false when the box is not on this grid's work area or the item does not exist.
    bool DropField(TGSCQBTableModel* box, int item);

    // QAbstractTableModel
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    //! The current data row changed (a row was added or made current).
    void currentRowChanged(int row);
    //! Grouping was turned on or off: the views show or hide column 7 (GroupByColumnWidth).
    void useGroupByChanged(bool on);

private:
    [[nodiscard]] bool isDataRow(int row) const;
    [[nodiscard]] static bool isNumber(const QString& cell, int* value = nullptr);
    void setCell(int col, int row, const QString& value);
    void rowChanged(int row);
    void allRowsChanged();
    void doChange();

    QList<QStringList> m_cells;               //!< row 0 captions, then data rows of ColCount cells each
    int m_row = 1;                            //!< current data row
    bool m_useGroupBy = false;                //!< grouping on
    QPointer<TGSCQBWorkAreaModel> m_workArea; //!< the work area listing the fields, or none
};
