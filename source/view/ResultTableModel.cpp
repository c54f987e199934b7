// The grid adapter over a result table, and the view binding that keeps the current row and the cursor in step.
#include "ResultTableModel.h"

#include "ExceptionGuard.h"
#include "ResultTable.h"

#include <QBrush>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QSize>
#include <QTableView>

#include <algorithm>

ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

ResultTableModel::ResultTableModel(ResultTable* table, QObject* parent)
    : QAbstractTableModel(parent) {
    // The table is set through setTable, so connections and the reset happen the same way as for a
    // later change of table.
    setTable(table);
}

ResultTableModel::~ResultTableModel() {
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
}

// Setting the same table does nothing. If rowsAboutToChange already opened a reset, that reset is
// reused instead of opening a second one, and the flag is cleared because endResetModel below
// closes it.
void ResultTableModel::setTable(ResultTable* table) {
    if (table == m_table)
        return;
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    // The old table's connections are dropped before new ones are made, so only the current
    // table's signals reach the model. m_cachedRow is cleared because the cached colours belong to
    // the old table.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_cachedRow = -1;
    if (table) {
        m_connections << connect(table, &ResultTable::visibleRowsAboutToChange, this,
                                 &ResultTableModel::rowsAboutToChange)
                      << connect(table, &ResultTable::visibleRowsChanged, this,
                                 &ResultTableModel::rowsChanged)
                      << connect(table, &ResultTable::valuesChanged, this, &ResultTableModel::valuesChanged)
                      << connect(table, &QObject::destroyed, this, &ResultTableModel::tableDestroyed);
    }
    endResetModel();
}

void ResultTableModel::tableDestroyed() {
    // The table's own members are gone already: only the pointer is dropped.
    beginResetModel();
    m_resetting = false;
    // The connections are only forgotten here, with no disconnect calls.
    m_connections.clear();
    m_table = nullptr;
    m_cachedRow = -1;
    endResetModel();
}

// The reset opens before the table changes, so views drop their indexes in time. m_resetting makes
// repeated about-to-change signals open only one reset.
void ResultTableModel::rowsAboutToChange() {
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

// A change that arrives without an about-to-change signal still gets a full begin and end pair.
void ResultTableModel::rowsChanged() {
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    m_cachedRow = -1;
    endResetModel();
}

// storageRow -1 means every row, and a field outside 0 to columns-1 means every column. For
// example, storage row 7 shown at position 3 with field 2 repaints only cell (3, 2). A row
// filtered out of view, whose position is below zero, emits nothing.
void ResultTableModel::valuesChanged(int storageRow, int field) {
    // The colour cache is cleared even when nothing is emitted, since the hook's answer may depend
    // on the changed values. During a reset nothing is emitted because the reset repaints
    // everything anyway.
    m_cachedRow = -1;
    if (m_resetting)
        return;
    const int rows = rowCount(), columns = columnCount();
    if (rows == 0 || columns == 0)
        return;
    int first = 0, last = rows - 1;
    if (storageRow >= 0) {
        first = last = m_table->visiblePositionOf(storageRow);
        if (first < 0)
            return;
    }
    // With field -1 and 5 columns, the range covers columns 0 to 4.
    const int left = field >= 0 && field < columns ? field : 0;
    const int right = field >= 0 && field < columns ? field : columns - 1;
    Q_EMIT dataChanged(index(first, left), index(last, right));
}

void ResultTableModel::setRowColourHook(RowColourHook hook) {
    m_hook = std::move(hook);
    refreshColours();
}

// Only the text and background roles of every cell are refreshed.
void ResultTableModel::refreshColours() {
    m_cachedRow = -1;
    if (m_resetting || rowCount() == 0 || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                       {Qt::ForegroundRole, Qt::BackgroundRole});
}

int ResultTableModel::storageRowAt(int row) const {
    return m_table ? m_table->storageRowAt(row) : -1;
}

// The width is the table's display width in characters, at least 1, times the average character
// width, plus one space on each side. For example, 10 characters at 7 pixels with a 3-pixel space
// gives 76.
int ResultTableModel::columnWidth(int column, const QFontMetrics& metrics) const {
    if (!m_table || column < 0 || column >= m_table->fieldCount())
        return 0;
    const int characters = std::max(m_table->DisplayWidth(column), 1);
    return characters * metrics.averageCharWidth() + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
}

// Counts are read live from the table on every call rather than cached.
int ResultTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->recordCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->fieldCount();
}

const ResultTableModel::RowColours& ResultTableModel::coloursOf(int storageRow) const {
    // A painted row asks for both colours of every cell: the hook is asked once per row.
    if (storageRow != m_cachedRow) {
        // The cache holds a single row. Painting a row asks repeatedly for the same storage row,
        // so the hook runs once for that row.
        m_cachedColours = m_hook(*m_table, storageRow);
        m_cachedRow = storageRow;
    }
    return m_cachedColours;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!m_table || !index.isValid() || index.column() >= m_table->fieldCount())
        return {};
    // The model row is the visible position; it is mapped to the storage row, and -1 means nothing
    // is shown there.
    const int storageRow = m_table->storageRowAt(index.row());
    if (storageRow < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table->displayText(storageRow, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_table->alignment(index.column()));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!m_hook)
            return {};
        const RowColours& colours = coloursOf(storageRow);
        const QColor& colour = role == Qt::ForegroundRole ? colours.text : colours.background;
        // The colour is wrapped in a QBrush. An invalid colour gives an empty variant, so the view
        // uses its default.
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Header alignment follows the column's cell alignment.
    if (orientation == Qt::Horizontal && m_table && section >= 0 && section < m_table->fieldCount()) {
        if (role == Qt::DisplayRole)
            return m_table->fieldName(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_table->alignment(section));
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- binding ------------------------------------------------------------------------------------------------

ResultTableViewBinding::ResultTableViewBinding(QTableView* view, ResultTableModel* model)
    : QObject(view)
    , m_view(view)
    , m_model(model) {
    // The binding is parented to the view, so it is destroyed together with the view.
    view->setModel(model);
    // Every move of the view's current row is pushed to the table's cursor through viewRowChanged.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded(this, &ResultTableViewBinding::viewRowChanged));
    // The last valid column is remembered, so following the cursor keeps the user on the same
    // column.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_column = current.column();
            });
    // After a reset the view has no current row: put it back on the cursor row (and follow a new table).
    connect(model, &QAbstractItemModel::modelReset, this, Guarded([this] {
                // connectTable runs first, so the cursor connection matches the model's possibly
                // new table before the view is repositioned.
                connectTable();
                followCursor();
            }));
    connectTable();
    followCursor();
}

// The binding changes only when the model's table changes. The old currentChanged connection is
// dropped first, so only one table drives the view.
void ResultTableViewBinding::connectTable() {
    ResultTable* table = m_model->table();
    if (table == m_boundTable)
        return;
    disconnect(m_cursorConnection);
    m_boundTable = table;
    if (table)
        m_cursorConnection =
            connect(table, &ResultTable::currentChanged, this, Guarded([this](int) { followCursor(); }));
}

void ResultTableViewBinding::followCursor() {
    // m_syncing blocks re-entry. Setting the view's current index fires currentRowChanged, which
    // would otherwise write the same row back to the table.
    if (m_syncing)
        return;
    ResultTable* table = m_model->table();
    QItemSelectionModel* selection = m_view->selectionModel();
    const int pos = table ? table->currentPosition() : -1;
    // With no table, a cursor position of -1, or a position beyond the row count, the view's
    // current index is cleared.
    if (pos < 0 || pos >= m_model->rowCount()) {
        if (selection->currentIndex().isValid()) {
            m_syncing = true;
            selection->clearCurrentIndex();
            m_syncing = false;
        }
        return;
    }
    // The remembered column is clamped to the columns that exist. For example, m_column 6 with 4
    // columns gives 3, and with zero columns gives 0.
    const int column = std::clamp(m_column, 0, std::max(m_model->columnCount() - 1, 0));
    const QModelIndex target = m_model->index(pos, column);
    // Nothing happens when the view is already on the target cell, which avoids a needless scroll.
    if (selection->currentIndex() == target)
        return;
    // When the view selects whole rows, the whole row is selected along with the current cell.
    const QItemSelectionModel::SelectionFlags how =
        m_view->selectionBehavior() == QAbstractItemView::SelectRows
            ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
            : QItemSelectionModel::ClearAndSelect;
    m_syncing = true;
    selection->setCurrentIndex(target, how);
    m_syncing = false;
    m_view->scrollTo(target);
}

void ResultTableViewBinding::viewRowChanged(const QModelIndex& current, const QModelIndex&) {
    if (m_syncing || !current.isValid())
        return;
    ResultTable* table = m_model->table();
    // The change is ignored when there is no table, the row is already current, or the row lies
    // beyond the table's record count.
    if (!table || current.row() == table->currentPosition() || current.row() >= table->recordCount())
        return;
    m_syncing = true;
    // If setCurrentPosition throws, m_syncing is reset before the exception is rethrown, so later
    // syncing in either direction is not blocked for good.
    try {
        table->setCurrentPosition(current.row());
    } catch (...) {
        m_syncing = false;
        throw;
    }
    m_syncing = false;
}

void ResultTableViewBinding::applyColumnWidths() {
    const QFontMetrics metrics(m_view->font());
    // Widths come from the model using the view's font; this needs to run again after the table's
    // fields change.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, m_model->columnWidth(c, metrics));
}
