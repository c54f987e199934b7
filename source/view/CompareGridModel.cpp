// The grid adapter of the comparison view.
#include "CompareGridModel.h"

#include "ResultTable.h"

CompareGridModel::CompareGridModel(ResultTable* table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table) {
    // The signal is connected before the counts are taken. An inactive table shows as zero rows
    // and zero columns.
    connect(table, &ResultTable::rowsChanged, this, &CompareGridModel::tableRowsChanged);
    m_rows = table->Active() ? table->recordCount() : 0;
    m_columns = table->Active() ? table->fieldCount() : 0;
}

void CompareGridModel::setRowColourHook(RowColourHook hook) {
    m_hook = std::move(hook);
    // Only the colour roles are refreshed, across every cell. An empty model emits nothing,
    // because index(m_rows - 1, ...) would be invalid.
    if (m_rows > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1),
                           {Qt::ForegroundRole, Qt::BackgroundRole});
}

void CompareGridModel::tableRowsChanged() {
    // The table has already changed; a reset is the only notification that is honest about that.
    beginResetModel();
    // m_table is a QPointer, so after the table is destroyed it reads as null and both counts drop
    // to zero.
    m_rows = m_table && m_table->Active() ? m_table->recordCount() : 0;
    m_columns = m_table && m_table->Active() ? m_table->fieldCount() : 0;
    endResetModel();
}

int CompareGridModel::storageRowAt(int row) const {
    // Bounds are checked against m_rows, the count the view was told about, not the table's
    // current count.
    if (!m_table || !m_table->Active() || row < 0 || row >= m_rows)
        return -1;
    return m_table->storageRowAt(row);
}

int CompareGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CompareGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant CompareGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columns)
        return {};
    // While display batching holds back the table's signals the table may briefly hold fewer rows or fields
    // than the view was told about; such cells read as empty until the reset arrives.
    const int storageRow = storageRowAt(index.row());
    if (storageRow < 0 || storageRow >= m_table->storageRowCount() || index.column() >= m_table->fieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table->displayText(storageRow, index.column());
    case Qt::ForegroundRole:
        // The hook is asked once for each cell and role. An invalid colour returns an empty
        // variant, so the view uses its default.
        if (m_hook) {
            const QColor c = m_hook(storageRow).text;
            if (c.isValid())
                return c;
        }
        return {};
    case Qt::BackgroundRole:
        if (m_hook) {
            const QColor c = m_hook(storageRow).background;
            if (c.isValid())
                return c;
        }
        return {};
    case Qt::TextAlignmentRole:
        // The table's horizontal alignment is combined with vertical centring for every cell.
        return QVariant::fromValue(m_table->alignment(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CompareGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything other than horizontal display text, and any section beyond either the model's or
    // the table's field count, falls back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns ||
        !m_table || section >= m_table->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table->fieldName(section);
}

Qt::ItemFlags CompareGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but not edited, because ItemIsEditable is never set.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
