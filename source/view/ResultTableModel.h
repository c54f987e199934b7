// The grid adapter: a table model over a result table for QTableView, and the binding that keeps a view's
// current row and the table's cursor in step.
//
// Row r of the model is the table's visible position r (current order, filtered rows left out); a read never
// moves the table's cursor, so painting works on any row while the cursor stays where the user put it. The
// model follows the table's signals: a change of the visible rows (load, close, copy, sort, filter, posted
// row) resets it, a change of stored values or display formats reports those cells, and a cursor move
// changes nothing in the model.
#pragma once

#include "ResultTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QFontMetrics;
class QTableView;

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! Colours of one row; an invalid colour leaves the view's default.
    struct RowColours {
        QColor text;
        QColor background;
    };
    //! Row-colour hook: the colours of a row, given the table and the row's storage row. Called while the
    //! view paints; it must not move the table's cursor.
    using RowColourHook = std::function<RowColours(const ResultTable& table, int storageRow)>;

    explicit ResultTableModel(QObject* parent = nullptr);
    explicit ResultTableModel(ResultTable* table, QObject* parent = nullptr);
    ~ResultTableModel() override;

    //! Shows another table (nullptr: none); the model resets. A table that is destroyed is let go of.
    void setTable(ResultTable* table);
    [[nodiscard]] ResultTable* table() const { return m_table; }

    //! Installs the row-colour hook (empty: no colours) and repaints every row.
    void setRowColourHook(RowColourHook hook);
    //! The hook's answers changed (a new comparison, other options): every row is repainted.
    void refreshColours();

    //! Storage row shown in model row r, -1 when none.
    [[nodiscard]] int storageRowAt(int row) const;
    //! Width of a column in pixels for the field's display width in characters, for the given font.
    [[nodiscard]] int columnWidth(int column, const QFontMetrics& metrics) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    //! Display text (the field's display text: display format applied, null empty), alignment by field kind
    //! (numbers right, the rest left), text and background colours from the row-colour hook.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    //! Column titles are the field names; rows are numbered from 1.
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rowsAboutToChange();
    void rowsChanged();
    void valuesChanged(int storageRow, int field);
    void tableDestroyed();
    [[nodiscard]] const RowColours& coloursOf(int storageRow) const;

    QPointer<ResultTable> m_table;
    QList<QMetaObject::Connection> m_connections;
    bool m_resetting = false;
    RowColourHook m_hook;
    mutable int m_cachedRow = -1; //!< storage row whose hook answer m_cachedColours holds
    mutable RowColours m_cachedColours;
};

//! Keeps a QTableView's current row and its result table's cursor in step, both ways: the user selecting a
//! row moves the cursor there; the cursor moving (by code, by a sort or filter, after a reload) makes that
//! row the view's current row and scrolls to it, keeping the view's current column. Sets the model on the
//! view; lives as a child of the view.
class ResultTableViewBinding : public QObject {
    Q_OBJECT
public:
    ResultTableViewBinding(QTableView* view, ResultTableModel* model);

    //! Sets each column's width from its field's display width in characters (in the view's font).
    void applyColumnWidths();
    //! Makes the table's cursor row the view's current row (done on every cursor move and reset).
    void followCursor();

private:
    void viewRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void connectTable();

    QTableView* m_view;
    ResultTableModel* m_model;
    QMetaObject::Connection m_cursorConnection;
    QPointer<ResultTable> m_boundTable;
    int m_column = 0; //!< the view's last current column, kept across resets
    bool m_syncing = false;
};
