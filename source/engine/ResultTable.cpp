// The in-memory result table: column storage, loading, cursor, order, filter, editing and change signals.
#include "ResultTable.h"

#include "ERirivar.h"
#include "FieldValue.h"
#include "NumberFormat.h"
#include "RowOrder.h"

#include <algorithm>
#include <cmath>

using namespace fieldvalue;

namespace {

// Generations are unique over all tables, so a reader that remembers (table, generation) never mistakes a
// new table at a reused address for the one it read.
quint64 nextGeneration() {
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

ResultTable::ResultTable(QObject* parent)
    : QObject(parent) {}

ResultTable::~ResultTable() = default;

// ---- definitions
// --------------------------------------------------------------------------------------------

void ResultTable::defineColumns(const QList<FieldDef>& defs) {
    // Every column is rebuilt empty from its definition, in the order of defs, so column index
    // equals field index; the row count returns to 0 because the new columns hold no rows.
    m_columns.clear();
    m_columns.reserve(size_t(defs.size()));
    for (const FieldDef& def : defs)
        m_columns.push_back(ColumnStore::define(def));
    m_rowCount = 0;
}

// Opens a table with no rows from the stored field definitions. The rows change is announced
// before closeRows clears everything, and openRows ends it and emits the state and current
// signals.
void ResultTable::createEmpty() {
    beginRowsChange();
    closeRows();
    defineColumns(m_fieldDefs);
    openRows();
}

void ResultTable::close() {
    // A load in progress or an announced rows change also counts as open, so close ends it and
    // pairs the earlier visibleRowsAboutToChange with a visibleRowsChanged.
    const bool wasOpen = Active() || m_loading || m_rowsChanging;
    if (!wasOpen)
        return;
    beginRowsChange();
    closeRows();
    // Signals go out in the order state, rows, then current, as openRows sends them.
    notifyState();
    endRowsChange();
    notifyCurrent();
}

void ResultTable::copyFrom(const ResultTable& source) {
    // Copying onto itself would clear this table's columns in closeRows before reading them.
    if (&source == this)
        return;
    // An inactive source leaves this table closed rather than open with no columns.
    if (!source.Active()) {
        close();
        return;
    }
    beginRowsChange();
    closeRows();
    m_fieldDefs.clear();
    // The field definitions are taken from the source's columns, so they match the copied storage.
    for (const Column& c : source.m_columns)
        m_fieldDefs.append(c.def);
    m_columns = source.m_columns; // numbers copied, text columns shared until either side writes
    m_rowCount = source.m_rowCount;
    // The sort field name, filter flag and filter callback of this table, not the source's, are
    // applied to the copied rows.
    openRows();
}

// Resets to an inactive, empty table without emitting anything; callers announce and finish the
// change around it. The sort field name, filter flag and filter callback are kept for the next
// openRows. A new generation tells readers that the old rows are gone.
void ResultTable::closeRows() {
    m_loading = false;
    m_state = State::Inactive;
    m_columns.clear();
    m_rowCount = 0;
    m_order.clear();
    m_visible.clear();
    m_accepted.clear();
    m_visiblePos.clear();
    m_visiblePosValid = false;
    m_sortField = -1;
    m_pos = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_editRow = -1;
    m_generation = nextGeneration();
}

// Expects the columns and m_rowCount to be filled and a rows change to be announced, because it
// ends that change. Order, filter, visible rows and cursor are rebuilt in that order, since each
// step reads the one before.
void ResultTable::openRows() {
    m_state = State::Browse;
    m_generation = nextGeneration();
    // findField matches names without regard to case, so "AMOUNT" finds a field named "Amount".
    m_sortField = m_indexFieldNames.isEmpty() ? -1 : findField(m_indexFieldNames);
    if (m_sortField < 0)
        m_indexFieldNames.clear(); // a sort field the new rows lack falls back to load order
    // Every row starts accepted; evaluateFilter replaces these flags only when filtering is on.
    m_accepted.assign(size_t(m_rowCount), 1);
    rebuildOrder();
    if (m_filtered)
        evaluateFilter();
    rebuildVisible();
    // The cursor goes to the first visible row with BOF set; EOF is set only when no row is
    // visible.
    m_pos = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    notifyState();
    endRowsChange();
    notifyCurrent();
}

// ---- loading ----------------------------------------------------------------------------------------------

void ResultTable::loadBegin(const QList<FieldDef>& defs) {
    // Taken before closeRows, which makes the table inactive.
    const bool wasOpen = Active();
    beginRowsChange();
    closeRows();
    // The state signal is sent only when the table was active, because only then did its state
    // change.
    if (wasOpen)
        notifyState();
    m_fieldDefs = defs;
    defineColumns(defs);
    // The rows change stays announced during the whole load; loadEnd ends it through openRows.
    m_loading = true;
    // m_loadField is the field the next load call must name; every row starts again at field 0.
    m_loadField = 0;
}

// A capacity hint only: it does nothing outside a load or for a count of zero or less.
void ResultTable::loadReserve(qsizetype rows) {
    if (!m_loading || rows <= 0)
        return;
    for (Column& c : m_columns) {
        switch (c.storage) {
        case FieldStorage::Integer:
        case FieldStorage::DateTime:
            c.ints.reserve(size_t(rows));
            break;
        case FieldStorage::Float:
            c.floats.reserve(size_t(rows));
            break;
        case FieldStorage::Text:
            c.text->offsets.reserve(size_t(rows) + 1);
            break;
        }
        // Null flags are packed 64 rows to an element: 100 rows reserve 100/64 + 1 = 2 elements.
        c.nulls.reserve(size_t(rows) / 64 + 1);
    }
}

// Fields must arrive strictly as 0, 1, ... fieldCount-1 within each row. With 3 fields, after
// field 2 m_loadField is 3, so a call for field 3 passes the equality test but fails the range
// test.
void ResultTable::checkLoadField(int field) {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    if (field != m_loadField || field >= fieldCount())
        throw ERirivarError(QStringLiteral("Field %1 given out of order while loading (expected field %2)")
                                .arg(field)
                                .arg(m_loadField));
}

// The generic path for a value whose type differs from the column's storage: the value is
// converted to the stored form first.
void ResultTable::appendVariant(Column& c, const QVariant& value) {
    c.appendStored(m_rowCount, toStorageValue(c.def, c.storage, value));
}

void ResultTable::loadNull(int field) {
    checkLoadField(field);
    m_columns[field].appendNull(m_rowCount);
    ++m_loadField;
}

void ResultTable::loadInt(int field, qint64 value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::Integer) {
        // Booleans are stored as 0 or 1, so a loaded 5 becomes 1.
        c.ints.push_back(c.def.kind == FieldKind::ftBoolean ? (value != 0 ? 1 : 0) : value);
        c.setNull(m_rowCount, false);
    } else if (c.storage == FieldStorage::Float) {
        c.floats.push_back(double(value));
        c.setNull(m_rowCount, false);
    } else if (c.storage == FieldStorage::Text) {
        // 32 bytes hold any 64-bit integer in decimal (at most 20 characters with the sign); a
        // text column stores -42 as "-42".
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        c.appendText(m_rowCount, QByteArrayView(buf, n));
    } else {
        // Date-time storage takes an integer through the generic conversion.
        appendVariant(c, QVariant(value));
    }
    ++m_loadField;
}

void ResultTable::loadFloat(int field, double value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::Float) {
        c.floats.push_back(value);
        c.setNull(m_rowCount, false);
    } else {
        // Integer and text storage receive floats through the generic conversion, not by
        // truncation here.
        appendVariant(c, QVariant(value));
    }
    ++m_loadField;
}

void ResultTable::loadText(int field, QByteArrayView utf8) {
    checkLoadField(field);
    Column& c = m_columns[field];
    // Decimal text is stored in canonical form, so "12.50" and "12.5" are both stored as "12.5"
    // and compare equal in locate and post.
    if (c.storage == FieldStorage::Text && isDecimalKind(c.def.kind)) {
        const QByteArray text = CanonicalDecimal(utf8);
        c.appendText(m_rowCount, QByteArrayView(text));
    } else if (c.storage == FieldStorage::Text) {
        c.appendText(m_rowCount, utf8);
    } else if (isBlobKind(c.def.kind)) {
        appendVariant(c, QVariant(utf8.toByteArray()));
    } else {
        appendVariant(c, QVariant(QString::fromUtf8(utf8)));
    }
    ++m_loadField;
}

void ResultTable::loadDateTime(int field, const QDateTime& value) {
    checkLoadField(field);
    Column& c = m_columns[field];
    if (c.storage == FieldStorage::DateTime) {
        // A value with neither a valid date nor a valid time is stored as null; a date alone or a
        // time alone is kept.
        if (!value.date().isValid() && !value.time().isValid()) {
            c.appendNull(m_rowCount);
        } else {
            c.ints.push_back(packDateTime(value.date(), value.time())); // wall-clock parts, no conversion
            c.setNull(m_rowCount, false);
        }
    } else {
        // The same rule on the generic path: an empty date-time becomes a null QVariant.
        appendVariant(c, value.date().isValid() || value.time().isValid() ? QVariant(value) : QVariant());
    }
    ++m_loadField;
}

void ResultTable::loadVariant(int field, const QVariant& value) {
    checkLoadField(field);
    appendVariant(m_columns[field], value);
    ++m_loadField;
}

// The row count grows only after every field of the row was appended, so all columns hold
// m_rowCount rows between rows. The message counts rows from 1.
void ResultTable::loadEndRow() {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    if (m_loadField != fieldCount())
        throw ERirivarError(QStringLiteral("Row %1 ended after %2 of %3 fields")
                                .arg(m_rowCount + 1)
                                .arg(m_loadField)
                                .arg(fieldCount()));
    m_loadField = 0;
    ++m_rowCount;
}

void ResultTable::loadEnd() {
    if (!m_loading)
        throw ERirivarError(QStringLiteral("The table is not loading rows"));
    // A row with some fields loaded but no loadEndRow is rejected.
    if (m_loadField != 0)
        throw ERirivarError(QStringLiteral("Loading ended in the middle of a row"));
    m_loading = false;
    // Each column's null flags are padded with zero elements to rowCount/64 + 1, the same size
    // loadReserve uses; an empty table gets one element.
    for (Column& c : m_columns)
        if (c.nulls.size() < size_t(m_rowCount) / 64 + 1)
            c.nulls.resize(size_t(m_rowCount) / 64 + 1, 0);
    // Ends the rows change announced in loadBegin and emits state and current.
    openRows();
}

// ---- fields ----------------------------------------------------------------------------------------------

void ResultTable::checkField(int field) const {
    // Any index outside 0..fieldCount-1 throws; the per-field getters below rely on this.
    if (field < 0 || field >= fieldCount())
        throw ERirivarError(QStringLiteral("Field index %1 out of range").arg(field));
}

// A linear, case-insensitive search; with duplicate names the first field wins, and -1 means no
// match.
int ResultTable::findField(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (m_columns[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ResultTable::fieldName(int field) const {
    checkField(field);
    return m_columns[field].def.name;
}

FieldKind ResultTable::fieldKind(int field) const {
    checkField(field);
    return m_columns[field].def.kind;
}

int ResultTable::fieldSize(int field) const {
    checkField(field);
    return m_columns[field].def.size;
}

bool ResultTable::fieldRequired(int field) const {
    checkField(field);
    return m_columns[field].def.required;
}

QString ResultTable::DisplayFormat(int field) const {
    checkField(field);
    return m_columns[field].displayFormat;
}

void ResultTable::setDisplayFormat(int field, const QString& format) {
    checkField(field);
    // Setting the same format again sends no signal.
    if (m_columns[field].displayFormat == format)
        return;
    m_columns[field].displayFormat = format;
    // Row -1 stands for every row, the same value notifyValues uses when merged changes name
    // different rows.
    notifyValues(-1, field);
}

int ResultTable::DisplayWidth(int field) const {
    checkField(field);
    return m_columns[field].displayWidth;
}

void ResultTable::setDisplayWidth(int field, int characters) {
    checkField(field);
    // A width change sends no signal.
    m_columns[field].displayWidth = characters;
}

Qt::Alignment ResultTable::alignment(int field) const {
    checkField(field);
    const Column& c = m_columns[field];
    // Numbers are right-aligned; booleans, though stored as integers, are left-aligned with text
    // and dates.
    if ((c.storage == FieldStorage::Integer && c.def.kind != FieldKind::ftBoolean) ||
        c.storage == FieldStorage::Float)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// ---- reads by storage row
// ----------------------------------------------------------------------------------

bool ResultTable::isNull(int storageRow, int field) const {
    checkField(field);
    // A row outside the storage reads as null, so for row -1 (no current row) the getters below
    // return their empty value. A bad field still throws in checkField.
    if (storageRow < 0 || storageRow >= m_rowCount)
        return true;
    return m_columns[field].isNull(storageRow);
}

QByteArrayView ResultTable::textView(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    return m_columns[field].textView(storageRow);
}

QString ResultTable::asString(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    return m_columns[field].asString(storageRow);
}

qint64 ResultTable::asInteger(int storageRow, int field) const {
    // A null reads as 0, like an out-of-range row.
    if (isNull(storageRow, field))
        return 0;
    return m_columns[field].asInteger(storageRow);
}

double ResultTable::asFloat(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return 0;
    return m_columns[field].asFloat(storageRow);
}

QDateTime ResultTable::asDateTime(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    return m_columns[field].asDateTime(storageRow);
}

QVariant ResultTable::asVariant(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    return m_columns[field].asVariant(storageRow);
}

QString ResultTable::displayText(int storageRow, int field) const {
    if (isNull(storageRow, field))
        return {};
    return m_columns[field].displayText(storageRow);
}

// ---- visible rows
// ---------------------------------------------------------------------------------------------

int ResultTable::storageRowAt(int visiblePosition) const {
    // Positions count visible rows only; anything outside them gives -1.
    if (visiblePosition < 0 || visiblePosition >= recordCount())
        return -1;
    return m_visible[size_t(visiblePosition)];
}

int ResultTable::visiblePositionOf(int storageRow) const {
    if (storageRow < 0 || storageRow >= m_rowCount)
        return -1;
    // The inverse of m_visible, built on first use and dropped by rebuildVisible. With visible
    // rows [2, 0], row 2 is at 0, row 0 at 1, and row 1, filtered out, stays -1.
    if (!m_visiblePosValid) {
        m_visiblePos.assign(size_t(m_rowCount), -1);
        for (size_t i = 0; i < m_visible.size(); ++i)
            m_visiblePos[size_t(m_visible[i])] = int(i);
        m_visiblePosValid = true;
    }
    return m_visiblePos[size_t(storageRow)];
}

void ResultTable::rebuildOrder() {
    // With a sort field, orderRows fills m_order from that column; otherwise rows keep load order
    // 0..n-1.
    if (m_sortField >= 0) {
        orderRows(m_columns[size_t(m_sortField)], m_rowCount, m_order);
        return;
    }
    m_order.resize(size_t(m_rowCount));
    for (int i = 0; i < m_rowCount; ++i)
        m_order[size_t(i)] = i;
}

void ResultTable::evaluateFilter() {
    // Results are built in a separate vector and swapped in at the end; with no callback every row
    // is accepted.
    std::vector<quint8> accepted(size_t(m_rowCount), 1);
    if (m_onFilterRecord)
        for (int r = 0; r < m_rowCount; ++r)
            accepted[size_t(r)] = m_onFilterRecord(*this, r) ? 1 : 0;
    m_accepted.swap(accepted);
}

void ResultTable::rebuildVisible() {
    m_visiblePosValid = false;
    // Without filtering the acceptance flags are ignored and every ordered row is visible.
    if (!m_filtered) {
        m_visible = m_order;
        return;
    }
    m_visible.clear();
    m_visible.reserve(m_order.size());
    // With filtering the sorted order is kept and rejected rows are left out.
    for (int r : m_order)
        if (m_accepted[size_t(r)])
            m_visible.push_back(r);
}

// Puts the cursor back on a storage row after the visible rows were rebuilt, without emitting. A
// row that is no longer visible, or -1, sends the cursor to the first visible row with BOF set.
void ResultTable::placeCursor(int storageRow) {
    const int pos = visiblePositionOf(storageRow);
    if (m_visible.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    } else if (pos >= 0) {
        m_pos = pos;
        m_bof = m_eof = false;
    } else {
        m_pos = 0;
        m_bof = true;
        m_eof = false;
    }
}

// ---- cursor
// ---------------------------------------------------------------------------------------------------

int ResultTable::currentStorageRow() const {
    return storageRowAt(m_pos);
}

// BOF is set even when a row is current; currentChanged is sent only when the position moves.
void ResultTable::first() {
    const int old = m_pos;
    m_pos = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    if (old != m_pos)
        notifyCurrent();
}

void ResultTable::last() {
    const int old = m_pos;
    // With no rows this gives -1; BOF is set only then.
    m_pos = recordCount() - 1;
    m_eof = true;
    m_bof = m_visible.empty();
    if (old != m_pos)
        notifyCurrent();
}

// On the last row the first next sets EOF without moving or signalling; further calls return at
// once until the cursor is placed again.
void ResultTable::next() {
    if (m_visible.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_eof)
        return;
    m_bof = false;
    if (m_pos + 1 >= recordCount()) {
        m_eof = true; // on the last row: EOF, the cursor stays
        return;
    }
    ++m_pos;
    notifyCurrent();
}

// Mirrors next: on the first row it sets BOF and stays.
void ResultTable::prior() {
    if (m_visible.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_bof)
        return;
    m_eof = false;
    if (m_pos <= 0) {
        m_bof = true; // on the first row: BOF, the cursor stays
        return;
    }
    --m_pos;
    notifyCurrent();
}

// Positions are 0-based, but the error message counts from 1.
void ResultTable::setCurrentPosition(int visiblePosition) {
    if (visiblePosition < 0 || visiblePosition >= recordCount())
        throw ERirivarError(QStringLiteral("Row %1 does not exist").arg(visiblePosition + 1));
    const int old = m_pos;
    m_pos = visiblePosition;
    m_bof = m_eof = false;
    if (old != m_pos)
        notifyCurrent();
}

// Record numbers count from 1, so setRecNo(1) selects position 0.
void ResultTable::setRecNo(int recNo) {
    setCurrentPosition(recNo - 1);
}

// Holds the storage row, so a bookmark survives re-sorting and filtering; it is -1 when there is
// no current row.
ResultTable::Bookmark ResultTable::bookmark() const {
    return Bookmark{currentStorageRow()};
}

void ResultTable::gotoBookmark(const Bookmark& mark) {
    if (mark.storageRow < 0) {
        // A bookmark of an empty table: go back to "no row" only when there is still none.
        if (!m_visible.empty())
            throw ERirivarError(QStringLiteral("Bookmark not found"));
        return;
    }
    // A bookmarked row that is filtered out or outside the rows is not found.
    const int pos = visiblePositionOf(mark.storageRow);
    if (pos < 0)
        throw ERirivarError(QStringLiteral("Bookmark not found"));
    const int old = m_pos;
    m_pos = pos;
    m_bof = m_eof = false;
    if (old != m_pos)
        notifyCurrent();
}

// Searches the visible rows in order and moves the cursor to the first match, sending
// currentChanged if it moved.
bool ResultTable::locate(const QString& fieldName, const QVariant& value) {
    const int f = findField(fieldName);
    if (f < 0)
        throw ERirivarError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const Column& c = m_columns[size_t(f)];
    // An invalid or null value looks for the first null in the field.
    const bool wantNull = !value.isValid() || value.isNull();
    const int type = value.metaType().id();
    const bool numeric =
        !wantNull && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                      type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float);
    const bool numericField = c.storage == FieldStorage::Integer || c.storage == FieldStorage::Float;
    // Typed comparison: the value converted to the field's stored form, compared with what is stored. A
    // value the field cannot hold is found nowhere.
    QVariant wanted;
    // Numbers against numeric fields are compared as doubles, so 3 finds both integer 3 and float
    // 3.0. Any other value is converted once before the loop; a failed or empty conversion finds
    // nothing.
    if (!wantNull && !(numeric && numericField)) {
        try {
            wanted = toStorageValue(c.def, c.storage, value);
        } catch (const ERirivarError&) {
            return false;
        }
        if (!wanted.isValid())
            return false;
    }
    for (int pos = 0; pos < recordCount(); ++pos) {
        const int r = m_visible[size_t(pos)];
        bool hit;
        if (isNull(r, f))
            hit = wantNull;
        else if (wantNull)
            hit = false;
        else if (numeric && numericField)
            hit = c.storage == FieldStorage::Integer ? double(c.ints[size_t(r)]) == value.toDouble()
                                                     : c.floats[size_t(r)] == value.toDouble();
        else
            hit = c.storedValue(r) == wanted;
        if (hit) {
            setCurrentPosition(pos);
            return true;
        }
    }
    return false;
}

// ---- editing
// ----------------------------------------------------------------------------------------------------

void ResultTable::append() {
    if (!Active())
        throw ERirivarError(QStringLiteral("Cannot perform this operation on a closed table"));
    if (m_state == State::Insert || m_state == State::Edit)
        post();
    m_buffer.clear();
    for (const Column& c : m_columns) {
        m_buffer.push_back(c.emptyLike());
        m_buffer.back().appendNull(0);
    }
    m_editRow = -1;
    m_state = State::Insert;
    notifyState();
}

// Calling it again while editing or inserting keeps the buffer. The buffer copies the current
// row's stored values.
void ResultTable::edit() {
    if (!Active())
        throw ERirivarError(QStringLiteral("Cannot perform this operation on a closed table"));
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const int row = currentStorageRow();
    if (row < 0)
        throw ERirivarError(QStringLiteral("Cannot edit: the table has no current row"));
    m_buffer.clear();
    for (const Column& c : m_columns) {
        m_buffer.push_back(c.emptyLike());
        m_buffer.back().appendStored(0, c.storedValue(row));
    }
    m_editRow = row;
    m_state = State::Edit;
    notifyState();
}

// The value is converted to the column's stored form and written only to the buffer; the table
// changes on post.
void ResultTable::setFieldValue(int field, const QVariant& value) {
    checkField(field);
    if (m_state != State::Insert && m_state != State::Edit)
        throw ERirivarError(QStringLiteral("Table not in edit or insert mode"));
    const Column& c = m_columns[size_t(field)];
    m_buffer[size_t(field)].replaceStored(0, toStorageValue(c.def, c.storage, value));
}

// Does nothing outside insert or edit mode.
void ResultTable::post() {
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    int row = m_editRow;
    // A new row, or an edit under a sort field or filter, may change the visible rows: a grid resets. A
    // plain edit only changes that row's values.
    const bool rowsChange = m_state == State::Insert || m_sortField >= 0 || m_filtered;
    if (rowsChange)
        beginRowsChange();
    bool changed = true;
    if (m_state == State::Insert) {
        // An inserted row is appended at the end of storage, so its storage row is the old row
        // count; it starts accepted, and the filter is applied further down.
        for (int f = 0; f < fieldCount(); ++f)
            m_columns[size_t(f)].appendStored(m_rowCount, m_buffer[size_t(f)].storedValue(0));
        row = m_rowCount++;
        m_accepted.push_back(1);
    } else {
        // An edit writes only the fields that differ; posting unchanged values keeps the
        // generation and sends no values signal.
        changed = false;
        for (int f = 0; f < fieldCount(); ++f) {
            const QVariant value = m_buffer[size_t(f)].storedValue(0);
            if (m_columns[size_t(f)].storedValue(row) == value)
                continue;
            m_columns[size_t(f)].replaceStored(row, value);
            changed = true;
        }
    }
    if (changed)
        m_generation = nextGeneration();
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    const int oldPos = m_pos;
    if (rowsChange) {
        // Only the posted row is filtered again; every other row keeps its earlier result.
        if (m_filtered && m_onFilterRecord)
            m_accepted[size_t(row)] = m_onFilterRecord(*this, row) ? 1 : 0;
        rebuildOrder();
        rebuildVisible();
        // The cursor follows the posted row; if the filter rejects it, the cursor goes to the
        // first visible row with BOF set.
        placeCursor(row);
    }
    notifyState();
    if (rowsChange) {
        endRowsChange();
        notifyCurrent();
    } else {
        // A plain edit reports only its own row, with field -1 for all fields.
        if (changed)
            notifyValues(row, -1);
        if (m_pos != oldPos)
            notifyCurrent();
    }
}

// Drops the buffer; stored rows are untouched, and an insert leaves no row behind.
void ResultTable::cancel() {
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    notifyState();
}

// ---- reads at the cursor
// ------------------------------------------------------------------------------------

bool ResultTable::fieldIsNull(int field) const {
    checkField(field);
    // While editing, reads come from the buffer's single row, so they show the pending values.
    if (editing())
        return m_buffer[size_t(field)].isNull(0);
    return isNull(currentStorageRow(), field);
}

QString ResultTable::fieldAsString(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].asString(0) : asString(currentStorageRow(), field);
}

qint64 ResultTable::fieldAsInteger(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].asInteger(0) : asInteger(currentStorageRow(), field);
}

double ResultTable::fieldAsFloat(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].asFloat(0) : asFloat(currentStorageRow(), field);
}

QDateTime ResultTable::fieldAsDateTime(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].asDateTime(0) : asDateTime(currentStorageRow(), field);
}

QVariant ResultTable::fieldAsVariant(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].asVariant(0) : asVariant(currentStorageRow(), field);
}

QString ResultTable::fieldDisplayText(int field) const {
    checkField(field);
    return editing() ? m_buffer[size_t(field)].displayText(0) : displayText(currentStorageRow(), field);
}

// ---- order, filter, batching
// --------------------------------------------------------------------------------

void ResultTable::setIndexFieldNames(const QString& name) {
    // On a closed table the name is only stored; openRows looks it up then and clears it when the
    // field is missing.
    if (!Active()) {
        m_indexFieldNames = name;
        return;
    }
    int field = -1;
    if (!name.isEmpty()) {
        field = findField(name);
        // An unknown name throws and keeps the old order and name; an empty name returns to load
        // order.
        if (field < 0)
            throw ERirivarError(QStringLiteral("Field '%1' not found").arg(name));
    }
    m_indexFieldNames = name;
    if (field == m_sortField)
        return;
    // The cursor stays on the same storage row across the new order.
    const int row = currentStorageRow();
    beginRowsChange();
    m_sortField = field;
    rebuildOrder();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    m_filtered = on;
    // On a closed table only the flag changes; openRows evaluates the filter.
    if (!Active())
        return;
    const int row = currentStorageRow();
    beginRowsChange();
    // Turning filtering off leaves the acceptance flags as they are; rebuildVisible ignores them.
    if (on)
        evaluateFilter();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::setOnFilterRecord(FilterRecord filter) {
    m_onFilterRecord = std::move(filter);
    // The new callback is applied at once only on an open, filtered table.
    if (!Active() || !m_filtered)
        return;
    const int row = currentStorageRow();
    beginRowsChange();
    evaluateFilter();
    rebuildVisible();
    placeCursor(row);
    endRowsChange();
    notifyCurrent();
}

void ResultTable::disableControls() {
    // Calls nest; only the outermost records the cursor, to judge at the end whether it really
    // moved.
    if (m_disableCount++ == 0) {
        m_batchStartPos = m_pos;
        m_batchStartRow = currentStorageRow();
    }
}

void ResultTable::enableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Flags are cleared before anything is emitted: a receiver may start the next change at once.
    const bool rows = m_rowsChanging;
    const int valuesRow = m_pendingValuesRow, valuesField = m_pendingValuesField;
    // A deferred currentChanged goes out only if rows were rebuilt or the cursor ended elsewhere:
    // next then prior within a batch sends nothing.
    const bool current =
        m_pendingCurrent && (rows || m_pos != m_batchStartPos || currentStorageRow() != m_batchStartRow);
    m_rowsChanging = false;
    m_pendingCurrent = false;
    m_pendingValuesRow = m_pendingValuesField = -2;
    // A rows rebuild covers any pending value change, so only one of the two is sent.
    if (rows)
        Q_EMIT visibleRowsChanged();
    else if (valuesRow != -2)
        Q_EMIT valuesChanged(valuesRow, valuesField);
    if (current)
        Q_EMIT currentChanged(m_pos);
}

void ResultTable::beginRowsChange() {
    // Calls made while a change is already announced are absorbed, so each
    // visibleRowsAboutToChange is followed by a single visibleRowsChanged.
    if (m_rowsChanging)
        return; // already announced (a load in progress or a display batch)
    m_rowsChanging = true;
    Q_EMIT visibleRowsAboutToChange();
}

void ResultTable::endRowsChange() {
    m_pendingValuesRow = m_pendingValuesField = -2; // the rebuilt rows cover every value change
    // While controls are disabled the end is deferred; enableControls sends visibleRowsChanged
    // because m_rowsChanging stays set.
    if (m_disableCount > 0 || !m_rowsChanging)
        return;
    m_rowsChanging = false;
    Q_EMIT visibleRowsChanged();
}

void ResultTable::notifyCurrent() {
    // Inside a batch only a flag is kept; enableControls decides whether to send it.
    if (m_disableCount > 0) {
        m_pendingCurrent = true;
        return;
    }
    Q_EMIT currentChanged(m_pos);
}

void ResultTable::notifyValues(int storageRow, int field) {
    if (m_rowsChanging)
        return; // the visible rows are rebuilt anyway
    if (m_disableCount > 0) {
        // Pending changes merge: -2 means none, -1 means more than one. (5, 2) then (5, 3) leave
        // (5, -1); a later (7, 3) gives (-1, -1).
        if (m_pendingValuesRow == -2) {
            m_pendingValuesRow = storageRow;
            m_pendingValuesField = field;
        } else {
            if (m_pendingValuesRow != storageRow)
                m_pendingValuesRow = -1;
            if (m_pendingValuesField != field)
                m_pendingValuesField = -1;
        }
        return;
    }
    Q_EMIT valuesChanged(storageRow, field);
}

void ResultTable::notifyState() {
    // State changes are sent at once, even inside a batch.
    Q_EMIT stateChanged();
}
