// The in-memory result table: typed fields stored column by column, a cursor with BOF/EOF flags, 1-based row
// numbers, bookmarks, one sort field, a row filter and display batching. Query results are copied into it
// through the load interface; the comparer and the grids read it.
//
// Two index spaces are used throughout and every function says which one it takes:
//  - storage row: the row's index in load order, 0 .. storageRowCount()-1. It never changes while the table
//  is
//    open (sorting and filtering do not move rows), so it is what bookmarks, filters and the comparer keep.
//  - visible position: 0-based position among the rows the cursor can reach, in the current order (sort field
//    or load order) with filtered-out rows left out. The row number (recNo) is visible position + 1.
// Every read by storage row is const and never moves the cursor; painting and filtering use only those.
#pragma once

#include "ColumnStore.h"
#include "FieldKind.h"
#include "TextColumn.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ResultTable : public QObject {
    Q_OBJECT
public:
    //! Table state.
    enum class State { Inactive, Browse, Insert, Edit };

    //! Row filter: answers whether a row (storage row) is visible. It may call back into the comparer and
    //! read the table through its storage-row functions; it must not move the cursor.
    using FilterRecord = std::function<bool(const ResultTable& table, int storageRow)>;

    //! Opaque token of one row; stays valid across sorting and filtering while the table is open.
    struct Bookmark {
        int storageRow = -1; //!< the row it stands for; -1 when taken on an empty table
    };

    explicit ResultTable(QObject* parent = nullptr);
    ~ResultTable() override;

    // ---- Loading (fast path used by the database layer) --------------------------------------------------

    //! Closes the table, defines the fields from defs (also replacing FieldDefs()) and starts an empty table
    //! in load mode.
    void loadBegin(const QList<FieldDef>& defs);
    //! Optional capacity hint: the number of rows about to be loaded.
    void loadReserve(qsizetype rows);
    //! Next value of the row being loaded: null.
    void loadNull(int field);
    //! Next value: integer kinds, ftWord, ftBoolean (0/1). Other kinds convert the number as loadVariant
    //! does.
    void loadInt(int field, qint64 value);
    //! Next value: ftFloat, ftCurrency. Other kinds convert the number as loadVariant does.
    void loadFloat(int field, double value);
    //! Next value: text kinds, ftBCD/ftFMTBcd (decimal text), ftGuid, blobs (raw bytes). Stored as given,
    //! with no conversion for text-stored kinds; integer, float and date-time kinds parse the text.
    void loadText(int field, QByteArrayView utf8);
    //! Next value: date-time kinds; the naive date and time parts are stored (no time zone conversion).
    void loadDateTime(int field, const QDateTime& value);
    //! Next value of any kind, converted per the field's kind; a null or invalid variant stores null.
    void loadVariant(int field, const QVariant& value);
    //! Ends the row being loaded. Each field must have been given exactly once, in field order.
    void loadEndRow();
    //! Ends loading and opens the table: cursor on the first visible row, BOF set, filter applied, signals.
    void loadEnd();

    // ---- Definitions, opening and closing -----------------------------------------------------------------

    //! Field definitions (name, kind, size, required) used by createEmpty(); editable while closed.
    [[nodiscard]] QList<FieldDef>& FieldDefs() { return m_fieldDefs; }
    [[nodiscard]] const QList<FieldDef>& FieldDefs() const { return m_fieldDefs; }
    //! Opens an empty table with the fields of FieldDefs() (create empty). Names must be unique ignoring
    //! case.
    void createEmpty();
    //! Closes the table: fields and rows go; IndexFieldNames, Filtered and OnFilterRecord are kept.
    void close();
    //! Whether the table is open.
    [[nodiscard]] bool Active() const { return m_state != State::Inactive; }
    //! Current state.
    [[nodiscard]] State state() const { return m_state; }
    //! Changes each time the rows or their values change (load, create, close, post); the comparer uses it to
    //! know whether what it read is still what the table holds.
    [[nodiscard]] quint64 generation() const { return m_generation; }

    // ---- Fields -------------------------------------------------------------------------------------------

    //! Number of fields of the open table.
    [[nodiscard]] int fieldCount() const { return int(m_columns.size()); }
    //! Position (0-based) of the field with that name ignoring letter case, or -1 when absent.
    [[nodiscard]] int findField(const QString& name) const;
    [[nodiscard]] QString fieldName(int field) const;
    [[nodiscard]] FieldKind fieldKind(int field) const;
    [[nodiscard]] int fieldSize(int field) const;
    [[nodiscard]] bool fieldRequired(int field) const;
    //! Display format of a float or date-time field ("#########0.00", "dd/MM/yyyy HH:mm"); empty = default.
    [[nodiscard]] QString DisplayFormat(int field) const;
    void setDisplayFormat(int field, const QString& format);
    //! Display width in characters.
    [[nodiscard]] int DisplayWidth(int field) const;
    void setDisplayWidth(int field, int characters);
    //! Alignment the grids use: right for numbers, left otherwise.
    [[nodiscard]] Qt::Alignment alignment(int field) const;

    // ---- Reads by storage row (never move the cursor)
    // ------------------------------------------------------

    //! Number of rows held, visible or not.
    [[nodiscard]] int storageRowCount() const { return m_rowCount; }
    [[nodiscard]] bool isNull(int storageRow, int field) const;
    //! Default text of the value: the text as stored, integers in decimal, ftBoolean "True"/"False", floats
    //! in shortest round-trip form, date-times as yyyy-MM-dd HH:mm:ss[.zzz] (date or time part alone for
    //! ftDate, ftTime); null gives the empty text.
    [[nodiscard]] QString asString(int storageRow, int field) const;
    //! UTF-8 bytes of a text-stored value (empty for null and for other storages); valid until the table
    //! changes.
    [[nodiscard]] QByteArrayView textView(int storageRow, int field) const;
    //! Integer value (floats truncated, text parsed, 0 for null or unparsable).
    [[nodiscard]] qint64 asInteger(int storageRow, int field) const;
    //! 32-bit form of asInteger (truncated).
    [[nodiscard]] int asInt32(int storageRow, int field) const { return int(asInteger(storageRow, field)); }
    //! Floating value (text parsed, 0 for null or unparsable).
    [[nodiscard]] double asFloat(int storageRow, int field) const;
    //! Date-time value of date-time kinds (naive, local time spec); invalid for null and other kinds.
    [[nodiscard]] QDateTime asDateTime(int storageRow, int field) const;
    //! Value as a variant of the storage's type (qint64, bool, double, QDateTime/QDate/QTime, QString or
    //! QByteArray for blob kinds); an invalid variant for null.
    [[nodiscard]] QVariant asVariant(int storageRow, int field) const;
    //! Display text: the value formatted with DisplayFormat when one is set, else asString; null is empty.
    [[nodiscard]] QString displayText(int storageRow, int field) const;

    //! Raw typed storage for tight loops (comparer): integer/date-time values, float values, text arena and
    //! offsets (value r is bytes [offsets[r], offsets[r+1]) of the arena). Only the array of the field's
    //! storage is filled.
    [[nodiscard]] const std::vector<qint64>& integerColumn(int field) const { return m_columns[field].ints; }
    [[nodiscard]] const std::vector<double>& floatColumn(int field) const { return m_columns[field].floats; }
    [[nodiscard]] const ByteArena& textArena(int field) const { return m_columns[field].text->bytes; }
    [[nodiscard]] const std::vector<quint32>& textOffsets(int field) const {
        return m_columns[field].text->offsets;
    }
    //! The text values of a text-stored field, shared: they stay valid and unchanged for the holder even when
    //! the table is closed, reloaded or edited afterwards.
    [[nodiscard]] std::shared_ptr<const TextColumn> sharedText(int field) const {
        return m_columns[field].text;
    }
    [[nodiscard]] const std::vector<quint64>& nullBitmap(int field) const { return m_columns[field].nulls; }

    // ---- Visible rows in the current order ----------------------------------------------------------------

    //! Number of visible rows (all rows while the filter is off).
    [[nodiscard]] int recordCount() const { return int(m_visible.size()); }
    //! Storage row at a visible position (0-based, current order), or -1 when out of range.
    [[nodiscard]] int storageRowAt(int visiblePosition) const;
    //! Visible position of a storage row, or -1 when hidden or out of range.
    [[nodiscard]] int visiblePositionOf(int storageRow) const;

    // ---- Cursor
    // ---------------------------------------------------------------------------------------------

    //! Moves to the first visible row and sets BOF (both BOF and EOF when no row is visible).
    void first();
    //! Moves to the last visible row and sets EOF (both when no row is visible).
    void last();
    //! Moves to the next visible row; on the last one sets EOF and stays.
    void next();
    //! Moves to the previous visible row; on the first one sets BOF and stays.
    void prior();
    [[nodiscard]] bool bof() const { return m_bof; }
    [[nodiscard]] bool eof() const { return m_eof; }
    //! Visible position of the cursor (0-based), -1 when no row is visible.
    [[nodiscard]] int currentPosition() const { return m_pos; }
    //! Storage row under the cursor, -1 when none.
    [[nodiscard]] int currentStorageRow() const;
    //! Moves the cursor to a visible position (what a grid does when the user selects a row). Clears BOF and
    //! EOF like any other move. Out of range raises ERirivarError.
    void setCurrentPosition(int visiblePosition);
    //! Row number: 1-based position of the cursor row in the current order among visible rows; 0 when none.
    [[nodiscard]] int recNo() const { return m_pos + 1; }
    //! Moves to row number recNo (1-based, visible rows). A number no row has raises ERirivarError.
    void setRecNo(int recNo);
    //! Bookmark of the cursor row.
    [[nodiscard]] Bookmark bookmark() const;
    //! Returns to a bookmarked row. A row that is no longer visible (or a bookmark of an empty table) raises
    //! ERirivarError and leaves the cursor.
    void gotoBookmark(const Bookmark& mark);
    //! Frees a bookmark (nothing to release; kept so every bookmark taken in a scan is visibly given back).
    void freeBookmark(Bookmark& mark) { mark.storageRow = -1; }
    //! Moves to the first row in the current order whose value of field fieldName equals value exactly
    //! (case-sensitive, compared by the field's text form unless both are numbers); false and no move
    //! otherwise. Unknown field names raise ERirivarError.
    bool locate(const QString& fieldName, const QVariant& value);

    // ---- Editing (summary tables)
    // ---------------------------------------------------------------------------

    //! Starts a new row at the end (state Insert); all values null.
    void append();
    //! Starts changing the cursor row (state Edit). No visible row raises ERirivarError.
    void edit();
    //! Sets a value of the row being inserted or edited (converted per the field's kind as loadVariant does).
    void setFieldValue(int field, const QVariant& value);
    //! Stores the row being inserted or edited; the cursor stands on it afterwards (if the filter shows it).
    void post();
    //! Drops the row being inserted or edited.
    void cancel();

    // ---- Reads at the cursor (the row being edited while in Insert/Edit)
    // -------------------------------------

    [[nodiscard]] bool fieldIsNull(int field) const;
    [[nodiscard]] QString fieldAsString(int field) const;
    [[nodiscard]] qint64 fieldAsInteger(int field) const;
    [[nodiscard]] double fieldAsFloat(int field) const;
    [[nodiscard]] QDateTime fieldAsDateTime(int field) const;
    [[nodiscard]] QVariant fieldAsVariant(int field) const;
    [[nodiscard]] QString fieldDisplayText(int field) const;

    // ---- Order, filter, batching
    // ----------------------------------------------------------------------------

    //! Name of the sort field; empty = load order.
    [[nodiscard]] QString IndexFieldNames() const { return m_indexFieldNames; }
    //! Orders the rows ascending by one field (stable: equal values keep load order; nulls first; text by
    //! Unicode code point). Empty restores load order. The cursor stays on its row. A name the open table
    //! lacks raises ERirivarError.
    void setIndexFieldNames(const QString& name);
    //! Filter switch.
    [[nodiscard]] bool Filtered() const { return m_filtered; }
    //! Switching on evaluates the filter once per row; switching off shows every row. The cursor stays on its
    //! row when that row is still visible, else goes to the first visible row.
    void setFiltered(bool on);
    [[nodiscard]] const FilterRecord& OnFilterRecord() const { return m_onFilterRecord; }
    //! Installs the filter callback (re-evaluated at once when the filter is on).
    void setOnFilterRecord(FilterRecord filter);
    //! Raises the display batching counter: no change signals until it returns to zero.
    void disableControls();
    //! Lowers the counter; on reaching zero emits, once each, the changes held back (visibleRowsChanged,
    //! valuesChanged, currentChanged) and nothing when nothing changed.
    void enableControls();
    [[nodiscard]] bool controlsDisabled() const { return m_disableCount > 0; }

    //! Display batching for one scope: disableControls() on construction, enableControls() on leaving the
    //! scope, also when an exception leaves it.
    class DisplayBatch {
    public:
        explicit DisplayBatch(ResultTable& table)
            : m_table(table) {
            m_table.disableControls();
        }
        ~DisplayBatch() { m_table.enableControls(); }
        DisplayBatch(const DisplayBatch&) = delete;
        DisplayBatch& operator=(const DisplayBatch&) = delete;

    private:
        ResultTable& m_table;
    };

    // ---- Copying ----------------------------------------------------------------------------------------------

    //! Makes this table a copy of source's stored rows: its fields (definitions, display formats and widths)
    //! and every stored row, in load order, without any database. Text values are shared with source until
    //! either side changes them; numbers are copied. This table's sort field, filter and filter switch stay
    //! and apply to the copied rows. A closed source closes this table. A row source is inserting or editing
    //! is not copied (only what it has posted).
    void copyFrom(const ResultTable& source);

Q_SIGNALS:
    //! The state changed (open, close, insert, edit, post, cancel).
    void stateChanged();
    //! The cursor stands on another row, or on its row at another visible position, or the visible rows were
    //! rebuilt (then it follows visibleRowsChanged). visiblePosition is the new currentPosition() (-1 = none).
    void currentChanged(int visiblePosition);
    //! Stored values or their display changed while the visible rows stayed as they were: storageRow is the
    //! row whose values changed (-1 = every row), field the field (-1 = every field). Emitted only when
    //! something differs from before (a post that changes nothing, or setting the same display format, is
    //! silent).
    void valuesChanged(int storageRow, int field);
    //! The visible rows, their number or their order, or the fields, are about to change (load, close,
    //! copy, sort, filter, a posted row). A grid's model begins its reset here. Always followed, possibly
    //! after a display batch ends, by one visibleRowsChanged.
    void visibleRowsAboutToChange();
    //! The visible rows changed (see visibleRowsAboutToChange); the table can be read again.
    void visibleRowsChanged();

private:
    using Column = ColumnStore;

    void defineColumns(const QList<FieldDef>& defs);
    void openRows();
    void checkField(int field) const;
    void checkLoadField(int field);
    void appendVariant(Column& c, const QVariant& value);
    void rebuildOrder();
    void rebuildVisible();
    void evaluateFilter();
    void placeCursor(int storageRow);
    void closeRows();
    void beginRowsChange();
    void endRowsChange();
    void notifyCurrent();
    void notifyValues(int storageRow, int field);
    void notifyState();
    [[nodiscard]] bool editing() const { return m_state == State::Insert || m_state == State::Edit; }

    QList<FieldDef> m_fieldDefs;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    State m_state = State::Inactive;
    quint64 m_generation = 0;

    // loading
    bool m_loading = false;
    int m_loadField = 0;

    // order and visibility
    QString m_indexFieldNames;
    int m_sortField = -1;
    std::vector<int> m_order;       //!< storage rows in the current order
    std::vector<int> m_visible;     //!< storage rows in the current order that the filter accepts
    std::vector<quint8> m_accepted; //!< per storage row: the filter's last answer (valid while filtered)
    mutable std::vector<int> m_visiblePos; //!< inverse of m_visible, built on demand
    mutable bool m_visiblePosValid = false;
    bool m_filtered = false;
    FilterRecord m_onFilterRecord;

    // cursor
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;

    // editing
    std::vector<ColumnStore> m_buffer; //!< the row being inserted or edited: one row per field
    int m_editRow = -1;

    // change signals and batching
    int m_disableCount = 0;
    bool m_rowsChanging = false;   //!< visibleRowsAboutToChange sent, visibleRowsChanged not yet
    bool m_pendingCurrent = false; //!< a currentChanged held back by batching
    int m_pendingValuesRow = -2;   //!< held-back valuesChanged: -2 none, -1 every row, else one storage row
    int m_pendingValuesField = -2; //!< its field: -2 none, -1 every field
    int m_batchStartPos = -1;      //!< cursor position and row when the outermost batch began
    int m_batchStartRow = -1;
};
