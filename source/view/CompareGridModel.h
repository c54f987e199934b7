// The grid adapter of the comparison view: a read-only table model over one result table. Row r of the model
// is the table's visible position r (current order, filtered rows left out); every read goes by storage row
// and never moves the table's cursor. Row colours come from a hook the frame installs (the comparer's
// row-indexed state), so painting never builds a key text per cell.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include "ResultTable.h"

#include <QPointer>

#include <functional>

class ResultTable;

//! Read-only model of a result table for a QTableView.
class CompareGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! Text and background colour of one row.
    struct RowColours {
        QColor text;       //!< text colour; invalid = the view's default
        QColor background; //!< background colour; invalid = the view's default
    };
    //! Colours of a row given by storage row.
    using RowColourHook = std::function<RowColours(int storageRow)>;

    //! A model of table (not owned); it resets itself whenever the table's visible rows change.
    explicit CompareGridModel(ResultTable* table, QObject* parent = nullptr);

    //! Installs the row-colour hook (empty = default colours) and repaints.
    void setRowColourHook(RowColourHook hook);
    //! The table shown.
    [[nodiscard]] ResultTable* table() const { return m_table; }
    //! Storage row shown at a model row, -1 when none.
    [[nodiscard]] int storageRowAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void tableRowsChanged();

    QPointer<ResultTable> m_table;
    RowColourHook m_hook;
    int m_rows = 0;    //!< row count the view was last told about
    int m_columns = 0; //!< column count the view was last told about
};
