// The comparer: pairs the columns of two result tables, finds the row key on the left table, turns every row
// of both tables into a row line (key values, data values, row number) and answers, by key text or by row,
// what state a row is in, which of its columns differ and where a key lies on either side.
//
// Row lines keep each value text apart (length-prefixed UTF-8 in one byte arena per side; text values
// compared as stored are read from the table's shared column storage instead of being copied), so a value
// that contains the field separator (code 252, "ü") or "=" can never be confused with a column boundary. Key
// texts handed to callers are the key values joined by the separator; a separator or escape character inside
// a value is preceded by KeyEscape, so a key text names its values exactly. Bytes of a value that are not
// UTF-8 (binary values) appear in texts as the lone surrogates U+DC80..U+DCFF and are matched byte for byte.
#pragma once

#include "ByteArena.h"
#include "FieldKind.h"
#include "KeyIndex.h"
#include "TextColumn.h"
#include "URirivarParams.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResultTable;

//! The comparer's answer for a key text; the numbers are fixed.
enum RowState : int {
    LeftOnly = 0,  //!< the key is on the left only
    RightOnly = 1, //!< the key is not on the left (whether or not it is on the right)
    Matching = 2,  //!< the key is on both sides with equal data
    Different = 3  //!< the key is on both sides with different data
};

//! How the values of a paired column become comparison text. Columns whose two kinds are compared by
//! different rules although both are numbers use one rule on both sides.
enum class ValueRule : quint8 {
    OwnKind,     //!< each side by its own kind (same kinds, or not both numbers)
    Number,      //!< through NumberFormat: one side is floating or currency, the other another number kind
    ExactDecimal //!< canonical exact decimal text: integer, word, boolean (1/0) and decimal kinds mixed
};

//! The rule for a column pair of these kinds.
[[nodiscard]] ValueRule PairRule(FieldKind left, FieldKind right);

//! One side's row lines: per line the key values, the data values and the row number (1-based position in the
//! table's order at comparison time, counted with the filter off). Lines are kept in row order; per key (case
//! folded) the comparer remembers the line that a case-insensitively sorted list would find first.
class TRowLines {
public:
    //! Number of lines (every row of the table at comparison time).
    [[nodiscard]] int count() const { return int(m_lines.size()); }
    //! Line read from a storage row of the table, -1 when that row was not read. Lines are numbered in the
    //! table's order at comparison time (line i has row number i + 1), so they equal storage rows only when
    //! the table was in load order then.
    [[nodiscard]] int lineOfRow(int storageRow) const {
        return storageRow >= 0 && size_t(storageRow) < m_lineOfRow.size() ? m_lineOfRow[size_t(storageRow)]
                                                                          : -1;
    }
    //! Row number of line i.
    [[nodiscard]] int rowNumber(int line) const { return line + 1; }
    //! Key text of line i (values joined by the separator, escaped as in KeyText).
    [[nodiscard]] QString keyText(int line) const;
    //! Data text of line i: each data value followed by one separator (values escaped as in key texts).
    [[nodiscard]] QString dataText(int line) const;
    //! Data value texts of line i, one per data column.
    [[nodiscard]] QStringList dataValues(int line) const;
    //! Whole row line: key text, "=", data text.
    [[nodiscard]] QString lineText(int line) const {
        return keyText(line) + QLatin1Char('=') + dataText(line);
    }

private:
    friend class TComparer;
    struct Line {
        quint64 offset = 0;    //!< start of the key encoding in the arena; the data encoding follows it
        quint32 keyBytes = 0;  //!< length of the key encoding
        quint32 dataBytes = 0; //!< length of the data encoding (values not held in shared columns)
        int storageRow = 0;    //!< the table row the line was read from
        int slot = -1;         //!< index of the line's key in the comparer's key table
    };
    void clear();
    //! Views of the data values of a line, in data column order (valid while the lines are kept).
    void dataViews(int line, std::vector<QByteArrayView>& out) const;

    std::vector<Line> m_lines;
    ByteArena m_arena; //!< per line: key values, then data values, each as varint length + UTF-8 bytes
    //! Per data column: the table's shared text values when the value text is the stored text itself (text
    //! kinds without case or white-space options), so those texts are not copied into the arena; else null.
    std::vector<std::shared_ptr<const TextColumn>> m_sharedData;
    std::vector<int> m_lineOfRow;         //!< storage row -> line, -1 for rows not read
    std::vector<quint8> m_rowState;       //!< storage row -> RowState | 0x80 when the key text is empty
    const ResultTable* m_table = nullptr; //!< table the lines were read from
    quint64 m_generation = 0;             //!< its generation at that time
};

//! What the last CompareTables spent: milliseconds per step and the bytes its structures hold, for the
//! benchmarks and the command line's --timings.
struct TCompareCost {
    double keySearchMs = 0; //!< FindKeyCount
    double linesMs = 0;     //!< both sides' row lines (built at the same time)
    double matchingMs = 0;  //!< filing the lines' keys and settling the row states
    //! Structure name and bytes allocated for it, after the comparison.
    QList<QPair<QString, qint64>> bytes;
};

//! Compares two result tables row by row and field by field.
class TComparer {
public:
    //! Creates the options (loading them from the settings store) and runs CompareTables with no tables.
    TComparer();
    ~TComparer();
    TComparer(const TComparer&) = delete;
    TComparer& operator=(const TComparer&) = delete;

    //! The field separator of row lines and key texts: the character with code 252.
    static constexpr char16_t FieldSeparator = 0x00FC;
    //! Escape character in key texts: precedes a separator or escape character that belongs to a value.
    static constexpr char16_t KeyEscape = 0x001B;

    TririvarParameters Options; //!< comparison options; change through their setters, then compare again
    QList<int> FieldMap;        //!< per left field position: paired right field position, or -1
    int KeyCount = 1;           //!< leading left column positions that form the key
    TRowLines LeftLines;        //!< row lines of the left table
    TRowLines RightLines;       //!< row lines of the right table
    QStringList DataFieldNames; //!< left field names of the data columns, in position order
    TCompareCost LastCost;      //!< what the last CompareTables spent

    //! The whole comparison: pairs the columns and finds the key (both tables given), reads the lines of each
    //! table given, names the data columns, drops the GetRowState cache. Either table may be null. Row
    //! filters are off while reading and restored (and so re-evaluated with the new answers) at the end;
    //! cursors and display batching are restored on every path. Failures while reading end with " while
    //! loading values".
    void CompareTables(ResultTable* left, ResultTable* right, bool matchByName);
    //! Sizes FieldMap to the left field count and pairs columns by name (ignoring letter case; the last equal
    //! right name wins) or by position.
    void MapFields(const ResultTable& left, const ResultTable& right, bool matchByName);
    //! Sets KeyCount to the shortest run of leading left columns whose key texts are unique (ignoring letter
    //! case) over every left row, whatever the row filter; the field count when none is unique; 1 for an
    //! empty table. Cursor, filter switch and display batching are restored.
    void FindKeyCount(ResultTable& left);
    //! Reads every row of the table (filter off) into the side's lines; a null table empties them.
    void LoadLines(ResultTable* table, bool isRight);

    //! Comparison text of field `field` of the table's cursor row (empty when there is no row).
    [[nodiscard]] QString ValueText(const ResultTable& table, int field) const;
    //! Comparison text of a value given by storage row. Null gives the empty text; integer kinds at least 8
    //! digits with the sign in front; floats with NumberFormat; date-times with DateTimeMask; other kinds
    //! their text, upper-cased a-z under CaseInsensitive, then NormaliseWhiteSpace under IgnoreWhiteSpace.
    [[nodiscard]] QString ValueTextOfRow(const ResultTable& table, int storageRow, int field) const;
    //! Tabs, line feeds and carriage returns become blanks, runs of blanks one blank; when the result begins
    //! or ends with a blank, characters with codes 0 to 32 are removed from both ends.
    [[nodiscard]] static QString NormaliseWhiteSpace(const QString& text);

    //! Key text of the table's cursor row; the right side reads its columns through FieldMap.
    [[nodiscard]] QString KeyText(const ResultTable& table, bool isRight) const;
    //! Key text of a row given by storage row.
    [[nodiscard]] QString KeyTextOfRow(const ResultTable& table, int storageRow, bool isRight) const;

    //! State of a key text (one-entry cache of the last key asked).
    [[nodiscard]] RowState GetRowState(const QString& key);
    //! State of a row given by storage row: GetRowState of its key text. Answered from what CompareTables
    //! recorded while the table is unchanged since then (one array read); otherwise built from the row.
    //! Never moves a cursor.
    [[nodiscard]] RowState RowStateOfRow(const ResultTable& table, int storageRow, bool isRight) const;
    //! The colour state of a grid row: LeftOnly (left grid) or RightOnly (right grid) when the row's key text
    //! is empty, else RowStateOfRow.
    [[nodiscard]] RowState DisplayStateOfRow(const ResultTable& table, int storageRow, bool isRight) const;
    //! FieldMap entry at a left position, -1 when the position is negative or beyond the map.
    [[nodiscard]] int MappedField(int leftPosition) const;

    //! Names of the data columns whose value texts differ, joined by "," in column order; "Unmatched row"
    //! when the key is missing on either side; empty when nothing differs.
    [[nodiscard]] QString DifferentColumns(const QString& key) const;
    //! DifferentColumns of a row given by storage row.
    [[nodiscard]] QString DifferentColumnsOfRow(const ResultTable& table, int storageRow, bool isRight) const;
    //! Left field positions of the data columns whose value texts differ for a key, in column order; empty
    //! when nothing differs or the key is missing on either side (unmatched, see KeyOnBothSides).
    [[nodiscard]] QList<int> DifferentColumnIndexes(const QString& key) const;
    //! DifferentColumnIndexes of a row given by storage row (its key's lines, as DifferentColumnsOfRow).
    [[nodiscard]] QList<int> DifferentColumnIndexesOfRow(const ResultTable& table, int storageRow,
                                                         bool isRight) const;
    //! Storage row, in the other side's table, of the row a row is matched with: the row the other side's
    //! sorted line list finds first for the row's key; -1 when the key is not on the other side. Answered
    //! from what CompareTables recorded while the table is unchanged; otherwise by the row's key text.
    [[nodiscard]] int PartnerRowOf(const ResultTable& table, int storageRow, bool isRight) const;
    //! Row number recorded for the key on that side, -1 when the key is not there.
    [[nodiscard]] int RowNumberOf(const QString& key, bool isRight) const;
    //! 1-based position of the first differing character of a and b, 0 when they are equal.
    [[nodiscard]] static int FirstDifference(const QString& a, const QString& b);

    //! Options resolved once for a scan (internal to the value-text builder).
    struct Prepared;

private:
    struct Slot {
        quint64 hash = 0;
        int left = -1;  //!< line found on the left for this key
        int right = -1; //!< line found on the right for this key
        RowState state = RightOnly;
    };
    [[nodiscard]] Prepared prepare() const;
    [[nodiscard]] std::vector<int> keyColumns(bool isRight, int keyCount) const;
    [[nodiscard]] std::vector<int> dataColumns(bool isRight) const;
    //! Value rules of the columns keyColumns and dataColumns list, in the same order.
    [[nodiscard]] std::vector<ValueRule> keyRules(int keyCount) const;
    [[nodiscard]] std::vector<ValueRule> dataRules() const;
    //! Rule of a field of a table: its pair's rule when the table is one the lines were read from.
    [[nodiscard]] ValueRule ruleOfField(const ResultTable& table, int field) const;
    void loadLinesInto(const ResultTable& table, bool isRight, const Prepared& prepared);
    static void buildLines(const ResultTable& table, const std::vector<int>& keyCols,
                           const std::vector<ValueRule>& keyRules, const std::vector<int>& dataCols,
                           const std::vector<ValueRule>& dataRules, const Prepared& prepared,
                           TRowLines& lines, std::vector<quint64>& hashes);
    void indexLines(bool isRight, const std::vector<quint64>& hashes);
    void reserveIndex(size_t keys);
    void dropStaleSlots();
    void resolveStates();
    void clearIndex();
    //! Bytes per structure of the current lines and index, for LastCost.
    [[nodiscard]] QList<QPair<QString, qint64>> structureBytes() const;
    [[nodiscard]] int findSlot(quint64 hash, const char* key, quint32 keyBytes) const;
    [[nodiscard]] int insertSlot(quint64 hash, const char* key, quint32 keyBytes, bool& created);
    void rebuildIndex(size_t capacity);
    [[nodiscard]] bool slotHasKey(int slot, quint64 hash, const char* key, quint32 keyBytes) const;
    [[nodiscard]] const char* slotKey(const Slot& s, quint32& keyBytes) const;
    [[nodiscard]] int slotOfKeyText(const QString& key) const;
    [[nodiscard]] bool lineSortsBefore(const TRowLines& lines, int a, int b) const;
    //! Data column indexes (0 = first data column) whose texts differ for a slot; false when the slot's key
    //! is not on both sides.
    bool differentDataColumnsOfSlot(int slot, std::vector<int>& columns) const;
    [[nodiscard]] QString differentColumnsOfSlot(int slot) const;
    [[nodiscard]] QList<int> differentIndexesOfSlot(int slot) const;
    //! Slot of a row's key: from the recorded lines while the table is unchanged, else from its key text.
    [[nodiscard]] int slotOfRow(const ResultTable& table, int storageRow, bool isRight) const;

    std::vector<Slot> m_slots;      //!< one per distinct key (case folded) over both sides
    KeyIndex m_index;               //!< slots by key hash
    int m_keyColumnCount = 0;       //!< key columns of the last comparison (positions < KeyCount, paired)
    std::vector<ValueRule> m_rules; //!< per left position: the value rule of its column pair

    QString m_cacheKey;                //!< GetRowState cache: last key asked
    RowState m_cacheState = RightOnly; //!< and its state
    bool m_cacheValid = false;
};

//! Display formats as the comparison view sets them on a detail table: an ftFloat field gets the options'
//! NumberFormat, an ftDate, ftTime or ftDateTime field the DateTimeMask (ftCurrency keeps its own display);
//! then any field wider than 20 characters is given display width 20.
void ApplyDisplayFormats(ResultTable& table, const TririvarParameters& options);

//! Number of (left field, right field) pairs whose names are equal ignoring letter case.
[[nodiscard]] int CountCommonFieldNames(const ResultTable& left, const ResultTable& right);
