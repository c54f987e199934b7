// The comparer: column pairing, key search, row lines, row states, differing columns and row numbers.
#include "UComparer.h"

#include "ERirivar.h"
#include "FieldKind.h"
#include "KeyCodec.h"
#include "ResultTable.h"
#include "ValueText.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

using namespace keycodec;
using namespace valuetext;

TComparer::Prepared TComparer::prepare() const {
    Prepared p;
    p.decimals = Options.NumberDecimals();
    const QString sep = p.locale.decimalPoint();
    p.asciiSeparator = sep.size() == 1 && sep.at(0).unicode() < 0x80;
    p.separator = p.asciiSeparator ? char(sep.at(0).unicode()) : '.';
    p.caseInsensitive = Options.CaseInsensitive;
    p.ignoreWhiteSpace = Options.IgnoreWhiteSpace;
    p.dateTimeMask = Options.DateTimeMask;
    p.options = &Options;
    return p;
}

namespace {

// Restores a table after a scan on every path: cursor, filter switch, display batching.
class ScanScope {
public:
    // Does nothing for a null table, and restore is then a no-op. Display batching starts first,
    // so switching the filter off and any later cursor moves emit no change signals until restore
    // ends the batch. With the filter off, recordCount() and storageRowAt() cover every stored
    // row. The bookmark is a storage row, so it survives the switch. The class has no destructor,
    // so each caller must call restore on every path, including failures.
    explicit ScanScope(ResultTable* table)
        : m_table(table) {
        if (!m_table)
            return;
        m_table->disableControls();
        m_filtered = m_table->Filtered();
        m_table->setFiltered(false);
        m_mark = m_table->bookmark();
    }
    // Restores the table; a failure here is kept for the caller unless one is already pending.
    void restore(std::exception_ptr& error) noexcept {
        // After the first call m_table is null, so a second call does nothing.
        if (!m_table)
            return;
        // A bookmark of -1 (taken on an empty table) is skipped. If gotoBookmark raises because
        // the row is gone, the failure is dropped and the cursor stays where it is; only a failure
        // to restore the filter switch is passed on.
        try {
            if (m_mark.storageRow >= 0)
                m_table->gotoBookmark(m_mark);
        } catch (...) {
        }
        m_table->freeBookmark(m_mark);
        // The filter goes back on only after the cursor is back on its row, so setFiltered keeps
        // that row when it is still visible and otherwise moves to the first visible row.
        try {
            m_table->setFiltered(m_filtered);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        // Batching ends last, so the grids get each held-back signal once, after the whole scan.
        m_table->enableControls();
        m_table = nullptr;
    }

private:
    ResultTable* m_table = nullptr;
    bool m_filtered = false;
    ResultTable::Bookmark m_mark;
};

// Turns any pending exception into an ERirivarError whose text ends with " while loading values".
// An ERirivarError keeps its message, a std::exception uses what() read as local 8-bit text, and
// anything else becomes "Unknown failure". For example, a std::exception saying "Disk full"
// becomes "Disk full while loading values".
ERirivarError withSuffix(const std::exception_ptr& error) {
    static const QString suffix = QStringLiteral(" while loading values");
    try {
        std::rethrow_exception(error);
    } catch (const ERirivarError& e) {
        return ERirivarError(e.message() + suffix);
    } catch (const std::exception& e) {
        return ERirivarError(QString::fromLocal8Bit(e.what()) + suffix);
    } catch (...) {
        return ERirivarError(QStringLiteral("Unknown failure") + suffix);
    }
}

} // namespace

// ---- TRowLines
// -----------------------------------------------------------------------------------------------

void TRowLines::clear() {
    // Swapping with empty vectors frees the memory itself, not just the size; structureBytes
    // reports capacities. Resetting m_table and m_generation makes every later question about rows
    // fall back to a key search instead of the cached row states.
    std::vector<Line>().swap(m_lines);
    m_arena.release();
    m_sharedData.clear();
    std::vector<int>().swap(m_lineOfRow);
    std::vector<quint8>().swap(m_rowState);
    m_table = nullptr;
    m_generation = 0;
}

// A line's key bytes start at its offset, and its data bytes follow them in the arena.
QString TRowLines::keyText(int line) const {
    const Line& l = m_lines[size_t(line)];
    return joinEscaped(decodeValues(m_arena.data() + l.offset, l.keyBytes), false);
}

// Gives one view per data column, in m_sharedData order. A shared column (non-null entry) takes
// its value from the table's TextColumn at the line's storage row and uses no arena bytes. Any
// other column takes the next varint length and that many bytes after the key. The views point
// into the arena or the shared column, so they last until the lines are cleared or rebuilt.
void TRowLines::dataViews(int line, std::vector<QByteArrayView>& out) const {
    out.clear();
    const Line& l = m_lines[size_t(line)];
    const char* p = m_arena.data() + l.offset + l.keyBytes;
    for (const auto& shared : m_sharedData) {
        if (shared) {
            out.push_back(shared->at(l.storageRow));
        } else {
            quint32 n = 0;
            p = readVarint(p, n);
            out.emplace_back(p, qsizetype(n));
            p += n;
        }
    }
}

// With no data columns the result is the one-character FieldSeparator text, never the empty text.
QString TRowLines::dataText(int line) const {
    const QStringList values = dataValues(line);
    return values.isEmpty() ? QString(QChar(TComparer::FieldSeparator)) : joinEscaped(values, true);
}

QStringList TRowLines::dataValues(int line) const {
    std::vector<QByteArrayView> views;
    dataViews(line, views);
    QStringList values;
    for (QByteArrayView v : views)
        values.append(decodeText(v.data(), size_t(v.size())));
    return values;
}

// ---- TComparer
// -----------------------------------------------------------------------------------------------

TComparer::TComparer() {
    // A comparison of no tables leaves an empty state: an empty FieldMap, KeyCount 1, no lines, no
    // key slots and no data field names.
    CompareTables(nullptr, nullptr, false);
}

TComparer::~TComparer() = default;

// Right field position paired with a left field position; -1 when that left field is unpaired or
// the position is out of range.
int TComparer::MappedField(int leftPosition) const {
    if (leftPosition < 0 || leftPosition >= FieldMap.size())
        return -1;
    return FieldMap[leftPosition];
}

// Takes the first keyCount left positions and skips unpaired ones; the right side gives the paired
// right positions in the same order. Example: with FieldMap {2, -1, 0} and keyCount 2, left gives
// {0} and right gives {2}.
std::vector<int> TComparer::keyColumns(bool isRight, int keyCount) const {
    std::vector<int> cols;
    for (int p = 0; p < std::min<qsizetype>(keyCount, FieldMap.size()); ++p)
        if (FieldMap[p] >= 0)
            cols.push_back(isRight ? FieldMap[p] : p);
    return cols;
}

// Same positions and order as keyColumns, so rules[i] belongs to columns[i]. A position with no
// rule yet uses OwnKind.
std::vector<ValueRule> TComparer::keyRules(int keyCount) const {
    std::vector<ValueRule> rules;
    for (int p = 0; p < std::min<qsizetype>(keyCount, FieldMap.size()); ++p)
        if (FieldMap[p] >= 0)
            rules.push_back(size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
    return rules;
}

// Data positions start at KeyCount (a negative count counts as 0) and skip unpaired fields,
// matching dataColumns.
std::vector<ValueRule> TComparer::dataRules() const {
    std::vector<ValueRule> rules;
    for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
        if (FieldMap[p] >= 0)
            rules.push_back(size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
    return rules;
}

// Finds the rule by the tables the lines were built from. A left table matches by its own
// position, a right table by its paired position, and any other table gets OwnKind.
ValueRule TComparer::ruleOfField(const ResultTable& table, int field) const {
    for (int p = 0; p < FieldMap.size() && size_t(p) < m_rules.size(); ++p) {
        if ((&table == LeftLines.m_table && p == field) ||
            (&table == RightLines.m_table && FieldMap[p] == field))
            return m_rules[size_t(p)];
    }
    return ValueRule::OwnKind;
}

std::vector<int> TComparer::dataColumns(bool isRight) const {
    std::vector<int> cols;
    for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
        if (FieldMap[p] >= 0)
            cols.push_back(isRight ? FieldMap[p] : p);
    return cols;
}

// FieldMap always has one entry per left field. By name, it pairs the left field with a right
// field of equal name ignoring case. By position, field p pairs with field p when the right table
// has it. Any other field gets -1.
void TComparer::MapFields(const ResultTable& left, const ResultTable& right, bool matchByName) {
    const int n = left.fieldCount();
    FieldMap = QList<int>(n, -1);
    for (int p = 0; p < n; ++p) {
        if (matchByName) {
            const QString name = left.fieldName(p);
            for (int q = 0; q < right.fieldCount(); ++q)
                if (right.fieldName(q).compare(name, Qt::CaseInsensitive) == 0)
                    FieldMap[p] = q; // the last equal right name wins
        } else {
            FieldMap[p] = p < right.fieldCount() ? p : -1;
        }
    }
}

// Sets KeyCount to the smallest n for which the first n left columns (unpaired ones add nothing)
// give every left row a distinct key, comparing case-insensitively. When no prefix is unique, or
// the search fails, KeyCount stays at the field count. Example: rows (1, a) and (1, b): the pass
// with n = 1 repeats key 1, the pass with n = 2 finds none repeated, so KeyCount is 2. The right
// table is not read.
void TComparer::FindKeyCount(ResultTable& left) {
    ScanScope scope(&left);
    std::exception_ptr error;
    try {
        const Prepared prepared = prepare();
        const int fieldCount = left.fieldCount();
        const int rows = left.recordCount(); // filter is off: every row
        KeyCount = fieldCount;
        // The storage rows are fetched once, in the current order; every pass reads them by
        // position.
        std::vector<int> storageRows(static_cast<size_t>(rows));
        for (int pos = 0; pos < rows; ++pos)
            storageRows[size_t(pos)] = left.storageRowAt(pos);
        // Pass n tries the first n columns as the key. Each pass extends every row's key hash by one column
        // (so the work grows with the key width, not its square) and stops at the first repeated key.
        std::vector<ColumnReader> keyReaders;
        // Each row's running hash over its key columns so far; pass n extends it by one column.
        std::vector<quint64> hashes(size_t(rows), fnvOffset);
        KeyIndex rowsByKey;
        // The capacity is computed once, for all rows; each pass only resets the buckets to it.
        const size_t capacity = KeyIndex::capacityFor(size_t(rows), 16);
        ByteArena scratch, other;
        // Clears the arena, encodes one value, and reads back its length prefix. It returns the
        // value bytes and their length, which stay valid until that arena is used again. sameKey
        // uses two arenas so that both rows' values are valid at once.
        auto encodeOne = [&prepared](ByteArena& arena, const ColumnReader& c, int row) {
            arena.clear();
            encodeValue(arena, c, row, prepared);
            quint32 n = 0;
            const char* value = readVarint(arena.data(), n);
            return std::pair<const char*, quint32>(value, n);
        };
        // Whether two rows' keys so far are equal ignoring letter case (their hashes are equal).
        auto sameKey = [&](int a, int b) {
            for (const ColumnReader& c : keyReaders) {
                const auto x = encodeOne(scratch, c, storageRows[size_t(a)]);
                const auto y = encodeOne(other, c, storageRows[size_t(b)]);
                if (!valuesEqualFolded(x.first, x.second, y.first, y.second))
                    return false;
            }
            return true;
        };
        for (int n = 1; n <= fieldCount; ++n) {
            const int p = n - 1;
            // An unpaired first column leaves keyReaders empty, so that pass goes on to the
            // empty-key check. An unpaired later column skips the pass, because the key, and so
            // its answer, is unchanged.
            if (MappedField(p) < 0) {
                if (n > 1)
                    continue; // the key is the previous one, which repeated
            } else {
                keyReaders.emplace_back(left, p,
                                        size_t(p) < m_rules.size() ? m_rules[size_t(p)] : ValueRule::OwnKind);
                const ColumnReader& c = keyReaders.back();
                // Folds the new column's case-folded value hash into each row's running hash.
                for (int pos = 0; pos < rows; ++pos) {
                    scratch.clear();
                    encodeValue(scratch, c, storageRows[size_t(pos)], prepared);
                    const quint64 valueHash = foldedKeyHash(scratch.data(), quint32(scratch.size()));
                    quint64& h = hashes[size_t(pos)];
                    h = finalMix(h ^ (valueHash + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2)));
                }
            }
            bool repeated = false;
            if (keyReaders.empty()) {
                repeated = rows >= 2; // no key column: every row has the same (empty) key
            } else {
                // Each pass starts from an empty index. findOrInsert gives the row already holding
                // an equal key, or a negative number after inserting this row, so the scan stops
                // at the first duplicate.
                rowsByKey.reset(capacity);
                constexpr int ahead = 16; // bucket look-ups are random: fetch them ahead of use
                for (int pos = 0; pos < rows && !repeated; ++pos) {
                    if (pos + ahead < rows)
                        rowsByKey.prefetch(hashes[size_t(pos + ahead)]);
                    const quint64 h = hashes[size_t(pos)];
                    repeated = rowsByKey.findOrInsert(h, pos, [&](int k) {
                        // The cheap hash test comes first; the encoded values are compared only on
                        // equal hashes.
                        return hashes[size_t(k)] == h && sameKey(k, pos);
                    }) >= 0;
                }
            }
            // With 0 or 1 rows nothing repeats, so the first pass already ends the search with
            // KeyCount 1.
            if (!repeated) {
                KeyCount = n;
                break;
            }
        }
    } catch (...) {
        // The failure is kept until the table is restored and then rethrown.
        error = std::current_exception();
    }
    scope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

// Swapping frees the slot memory; the bucket index is cleared too.
void TComparer::clearIndex() {
    std::vector<Slot>().swap(m_slots);
    m_index.clear();
}

// Both sides' keys in a slot are equal ignoring case, so the key is read from the left line when
// there is one and otherwise from the right line.
const char* TComparer::slotKey(const Slot& s, quint32& keyBytes) const {
    const TRowLines& lines = s.left >= 0 ? LeftLines : RightLines;
    const TRowLines::Line& l = lines.m_lines[size_t(s.left >= 0 ? s.left : s.right)];
    keyBytes = l.keyBytes;
    return lines.m_arena.data() + l.offset;
}

// Slots whose stored hash differs are rejected without reading key bytes.
bool TComparer::slotHasKey(int slot, quint64 hash, const char* key, quint32 keyBytes) const {
    const Slot& s = m_slots[size_t(slot)];
    if (s.hash != hash)
        return false;
    quint32 n = 0;
    const char* k = slotKey(s, n);
    return keysEqualFolded(k, n, key, keyBytes);
}

int TComparer::findSlot(quint64 hash, const char* key, quint32 keyBytes) const {
    return m_index.find(hash, [&](int slot) { return slotHasKey(slot, hash, key, keyBytes); });
}

// The slots hold distinct keys, so each is reinserted by its stored hash with no equality test.
void TComparer::rebuildIndex(size_t capacity) {
    m_index.reset(capacity);
    for (size_t s = 0; s < m_slots.size(); ++s)
        m_index.insertNew(m_slots[s].hash, int(s));
}

// When one more slot would not fit, the bucket array grows to twice its capacity, and to at least
// 1024. The index is offered the number the new slot would get. A new slot has no line on either
// side and state RightOnly; the caller records its line.
int TComparer::insertSlot(quint64 hash, const char* key, quint32 keyBytes, bool& created) {
    if (!KeyIndex::fits(m_slots.size() + 1, m_index.capacity()))
        rebuildIndex(std::max<size_t>(m_index.capacity() * 2, 1024));
    const int found = m_index.findOrInsert(hash, int(m_slots.size()),
                                           [&](int slot) { return slotHasKey(slot, hash, key, keyBytes); });
    created = found < 0;
    if (!created)
        return found;
    m_slots.push_back(Slot{hash, -1, -1, RightOnly});
    return int(m_slots.size()) - 1;
}

bool TComparer::lineSortsBefore(const TRowLines& lines, int a, int b) const {
    // The keys are equal ignoring case, so the data texts decide the order of the two row lines.
    return lines.dataText(a).compare(lines.dataText(b), Qt::CaseInsensitive) < 0;
}

// Builds one line per row in the current order. Each line records the row's encoded key values
// followed by its non-shared data values, appended to the arena, plus offset, lengths, storage row
// and the folded hash of its key bytes. The arena is appended to, not reset, so callers clear the
// lines first. m_lineOfRow maps each storage row to its line, or -1.
void TComparer::buildLines(const ResultTable& table, const std::vector<int>& keyCols,
                           const std::vector<ValueRule>& keyRules, const std::vector<int>& dataCols,
                           const std::vector<ValueRule>& dataRules, const Prepared& prepared,
                           TRowLines& lines, std::vector<quint64>& hashes) {
    std::vector<ColumnReader> keyReaders, dataReaders;
    for (size_t i = 0; i < keyCols.size(); ++i)
        keyReaders.emplace_back(table, keyCols[i], keyRules[i]);
    // A text-stored value is compared as stored unless an option changes it: such columns are read from the
    // table's shared storage instead of being copied.
    const bool textAsStored = !prepared.caseInsensitive && !prepared.ignoreWhiteSpace;
    lines.m_sharedData.clear();
    for (size_t i = 0; i < dataCols.size(); ++i) {
        const int c = dataCols[i];
        // A column is shared only when no option rewrites text, the field stores text, and the
        // pair is not compared as numbers.
        const bool shared = textAsStored && storageOf(table.fieldKind(c)) == FieldStorage::Text &&
                            dataRules[i] != ValueRule::Number;
        lines.m_sharedData.push_back(shared ? table.sharedText(c) : nullptr);
        if (!shared)
            dataReaders.emplace_back(table, c, dataRules[i]);
    }

    const int rows = table.recordCount(); // the filter is off: every row, in the current order
    lines.m_lines.resize(size_t(rows));
    lines.m_lineOfRow.assign(size_t(table.storageRowCount()), -1);
    hashes.resize(size_t(rows));
    ByteArena& arena = lines.m_arena;
    for (int pos = 0; pos < rows; ++pos) {
        const int row = table.storageRowAt(pos);
        const size_t offset = arena.size();
        for (const ColumnReader& c : keyReaders)
            encodeValue(arena, c, row, prepared);
        const size_t keyEnd = arena.size();
        for (const ColumnReader& c : dataReaders)
            encodeValue(arena, c, row, prepared);
        // Line lengths are 32-bit, so a row whose key part or data part is longer than that is
        // refused.
        if (keyEnd - offset > 0xFFFFFFFFu || arena.size() - keyEnd > 0xFFFFFFFFu)
            throw ERirivarError(QStringLiteral("A row is too long to compare"));
        TRowLines::Line& l = lines.m_lines[size_t(pos)];
        l.offset = offset;
        l.keyBytes = quint32(keyEnd - offset);
        l.dataBytes = quint32(arena.size() - keyEnd);
        l.storageRow = row;
        lines.m_lineOfRow[size_t(row)] = pos;
        hashes[size_t(pos)] = foldedKeyHash(arena.data() + offset, l.keyBytes);
    }
    // Recording the table and its generation lets later questions use the cached row states only
    // while the table is unchanged.
    lines.m_table = &table;
    lines.m_generation = table.generation();
}

void TComparer::indexLines(bool isRight, const std::vector<quint64>& hashes) {
    // Per key the line a case-insensitively sorted list finds first; an equal line (ignoring case) found
    // later adds nothing, so the earlier row keeps its entry.
    TRowLines& lines = isRight ? RightLines : LeftLines;
    // Every line gets the slot of its key. For each key, a side keeps the line whose data text
    // sorts first ignoring case; on a tie the earlier line stays, because lineSortsBefore is
    // strict.
    const int rows = lines.count();
    // An empty index is sized for this side's rows first, to avoid repeated growth.
    if (m_index.empty())
        reserveIndex(size_t(rows));
    constexpr int ahead = 16; // bucket look-ups are random: fetch them ahead of use
    for (int i = 0; i < rows; ++i) {
        if (i + ahead < rows)
            m_index.prefetch(hashes[size_t(i + ahead)]);
        TRowLines::Line& l = lines.m_lines[size_t(i)];
        const char* key = lines.m_arena.data() + l.offset;
        bool created = false;
        const int slot = insertSlot(hashes[size_t(i)], key, l.keyBytes, created);
        l.slot = slot;
        int& found = isRight ? m_slots[size_t(slot)].right : m_slots[size_t(slot)].left;
        if (found < 0 || lineSortsBefore(lines, i, found))
            found = i;
    }
}

// Does nothing when the index already fits. Otherwise it reserves slots for the keys plus an
// eighth and 16 more, for example 9016 for 8000 keys, and rebuilds the buckets.
void TComparer::reserveIndex(size_t keys) {
    if (KeyIndex::fits(keys, m_index.capacity()))
        return;
    m_slots.reserve(keys + keys / 8 + 16); // room for some keys found on one side only
    rebuildIndex(KeyIndex::capacityFor(keys, 1024));
}

// Reads one side with the current KeyCount, rules and pairing, then indexes it.
void TComparer::loadLinesInto(const ResultTable& table, bool isRight, const Prepared& prepared) {
    TRowLines& lines = isRight ? RightLines : LeftLines;
    std::vector<quint64> hashes;
    buildLines(table, keyColumns(isRight, KeyCount), keyRules(KeyCount), dataColumns(isRight), dataRules(),
               prepared, lines, hashes);
    indexLines(isRight, hashes);
}

// Rereads one side and keeps FieldMap, KeyCount, rules and the other side's lines. A null table
// just empties that side, and the states are recomputed so that the other side's keys become
// one-sided.
void TComparer::LoadLines(ResultTable* table, bool isRight) {
    TRowLines& lines = isRight ? RightLines : LeftLines;
    lines.clear();
    // Recomputed from KeyCount, since slotOfKeyText and resolveStates rely on it.
    m_keyColumnCount = int(keyColumns(false, KeyCount).size());
    // Keys of this side leave the index; the other side's keys stay.
    for (Slot& s : m_slots)
        (isRight ? s.right : s.left) = -1;
    // GetRowState's one-entry cache may hold a state of the old reading.
    m_cacheValid = false;
    // Keys only this side held go before its new lines are indexed: the index must not point at lines gone.
    dropStaleSlots();
    if (!table) {
        resolveStates();
        return;
    }
    ScanScope scope(table);
    std::exception_ptr error;
    try {
        loadLinesInto(*table, isRight, prepare());
    } catch (...) {
        // On failure this side is emptied again, and the slot references it made are cleared, so
        // resolveStates drops the slots only it held.
        error = std::current_exception();
        lines.clear();
        for (Slot& s : m_slots)
            (isRight ? s.right : s.left) = -1;
    }
    // The wrapped error is what restore and the caller see.
    if (error)
        error = std::make_exception_ptr(withSuffix(error));
    // States are settled before the filter comes back on, so a filter that asks for them sees this reading.
    resolveStates();
    scope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

// Does nothing when every slot still has a line. Otherwise it keeps the slots with a line in their
// order, remaps each line's slot number to the kept position, and rebuilds the buckets for the
// remaining slots; with none left the index stays empty.
void TComparer::dropStaleSlots() {
    // Drop keys that no side holds any more (LoadLines of one side), then rebuild the bucket array.
    const bool stale =
        std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.left < 0 && s.right < 0; });
    if (stale) {
        std::vector<int> remap(m_slots.size(), -1);
        std::vector<Slot> kept;
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_slots[s].left >= 0 || m_slots[s].right >= 0) {
                remap[s] = int(kept.size());
                kept.push_back(m_slots[s]);
            }
        m_slots.swap(kept);
        for (TRowLines* lines : {&LeftLines, &RightLines})
            for (TRowLines::Line& l : lines->m_lines)
                l.slot = l.slot >= 0 ? remap[size_t(l.slot)] : -1;
        m_index.clear();
        if (!m_slots.empty())
            rebuildIndex(KeyIndex::capacityFor(m_slots.size(), 1024));
    }
}

// Settles each slot's state, then each storage row's state on both sides.
void TComparer::resolveStates() {
    dropStaleSlots();
    std::vector<QByteArrayView> leftViews, rightViews;
    // When both sides read the same data columns from shared storage, lines compare without decoding.
    bool samePattern = LeftLines.m_sharedData.size() == RightLines.m_sharedData.size();
    std::vector<size_t> sharedColumns;
    for (size_t c = 0; samePattern && c < LeftLines.m_sharedData.size(); ++c) {
        samePattern = bool(LeftLines.m_sharedData[c]) == bool(RightLines.m_sharedData[c]);
        if (LeftLines.m_sharedData[c])
            sharedColumns.push_back(c);
    }
    // A slot with only a right line is RightOnly and one with only a left line is LeftOnly. With
    // both, the data decides between Matching and Different.
    for (Slot& s : m_slots) {
        if (s.left < 0) {
            s.state = RightOnly;
        } else if (s.right < 0) {
            s.state = LeftOnly;
        } else {
            bool equal;
            const TRowLines::Line& a = LeftLines.m_lines[size_t(s.left)];
            const TRowLines::Line& b = RightLines.m_lines[size_t(s.right)];
            // With the same columns shared on both sides, the non-shared encoded values lie in the
            // same order in both arenas, so one byte comparison covers them all.
            if (samePattern) {
                // Same columns shared on both sides: the encoded values and the shared texts compare apart.
                equal = a.dataBytes == b.dataBytes &&
                        (a.dataBytes == 0 ||
                         std::memcmp(LeftLines.m_arena.data() + a.offset + a.keyBytes,
                                     RightLines.m_arena.data() + b.offset + b.keyBytes, a.dataBytes) == 0);
                for (size_t i = 0; equal && i < sharedColumns.size(); ++i) {
                    const size_t c = sharedColumns[i];
                    equal = LeftLines.m_sharedData[c]->at(a.storageRow) ==
                            RightLines.m_sharedData[c]->at(b.storageRow);
                }
            } else {
                // Vector equality compares the column counts and then each column's bytes.
                LeftLines.dataViews(s.left, leftViews);
                RightLines.dataViews(s.right, rightViews);
                equal = leftViews == rightViews;
            }
            s.state = equal ? Matching : Different;
        }
    }
    for (TRowLines* lines : {&LeftLines, &RightLines}) {
        // A row with no line keeps RightOnly. The low seven bits hold the slot's state, and bit
        // 0x80 marks an empty key: no key bytes at all, or, with one key column, a single byte,
        // the length prefix of an empty value. DisplayStateOfRow shows flagged rows as one-sided.
        lines->m_rowState.assign(lines->m_lineOfRow.size(), quint8(RightOnly));
        for (size_t r = 0; r < lines->m_lineOfRow.size(); ++r) {
            const int i = lines->m_lineOfRow[r];
            if (i < 0)
                continue;
            const TRowLines::Line& l = lines->m_lines[size_t(i)];
            const bool emptyKey = l.keyBytes == 0 || (m_keyColumnCount == 1 && l.keyBytes == 1);
            lines->m_rowState[r] = quint8(m_slots[size_t(l.slot)].state) | (emptyKey ? 0x80 : 0);
        }
    }
}

// Pairs the fields, chooses the rules and the key width from the left table, builds both sides'
// lines, indexes them and settles the states, timing each step into LastCost. With only one table
// nothing is paired, so every line has an empty key and no data, and all lines share one slot. Any
// failure clears the lines, index and data names but keeps FieldMap and KeyCount.
void TComparer::CompareTables(ResultTable* left, ResultTable* right, bool matchByName) {
    ScanScope leftScope(left);
    ScanScope rightScope(right);
    std::exception_ptr error;
    LastCost = TCompareCost();
    QElapsedTimer step;
    step.start();
    try {
        if (left && right) {
            MapFields(*left, *right, matchByName);
            m_rules.assign(size_t(FieldMap.size()), ValueRule::OwnKind);
            for (int p = 0; p < FieldMap.size(); ++p)
                if (FieldMap[p] >= 0)
                    m_rules[size_t(p)] = PairRule(left->fieldKind(p), right->fieldKind(FieldMap[p]));
            FindKeyCount(*left);
            LastCost.keySearchMs = step.nsecsElapsed() / 1e6;
        } else {
            // Without both tables nothing is paired: a map left over from other tables must not be used.
            FieldMap = QList<int>(left ? left->fieldCount() : 0, -1);
            m_rules.clear();
            KeyCount = 1;
        }
        m_keyColumnCount = int(keyColumns(false, KeyCount).size());
        m_cacheValid = false;
        LeftLines.clear();
        RightLines.clear();
        clearIndex();
        DataFieldNames.clear();
        // The timer restarts so that linesMs covers only building the lines.
        step.restart();
        // Both sides' lines are built at once (the right side on a worker thread when both are large): the
        // builders only read the tables' storage and write their own lines. Indexing follows, left first.
        const Prepared leftPrepared = prepare();
        const Prepared rightPrepared = prepare();
        std::vector<quint64> leftHashes, rightHashes;
        std::exception_ptr leftError, rightError;
        // Each side's failure is caught into its own slot, since an exception cannot leave the
        // worker thread. The left side's failure is reported first.
        auto buildSide = [&](bool isRight) {
            ResultTable* table = isRight ? right : left;
            if (!table)
                return;
            try {
                buildLines(*table, keyColumns(isRight, KeyCount), keyRules(KeyCount), dataColumns(isRight),
                           dataRules(), isRight ? rightPrepared : leftPrepared,
                           isRight ? RightLines : LeftLines, isRight ? rightHashes : leftHashes);
            } catch (...) {
                (isRight ? rightError : leftError) = std::current_exception();
            }
        };
        // The right side goes to a worker thread only when both sides have at least 20000 rows and
        // the machine has more than one hardware thread. The worker is joined before any failure
        // is rethrown.
        constexpr int parallelFrom = 20000;
        if (left && right && left->recordCount() >= parallelFrom && right->recordCount() >= parallelFrom &&
            std::thread::hardware_concurrency() > 1) {
            std::thread worker(buildSide, true);
            buildSide(false);
            worker.join();
        } else {
            buildSide(false);
            buildSide(true);
        }
        if (leftError)
            throw withSuffix(leftError);
        if (rightError)
            throw withSuffix(rightError);
        LastCost.linesMs = step.nsecsElapsed() / 1e6;
        step.restart();
        // Sized for the larger side: keys are mostly shared, and the index grows if they are not.
        reserveIndex(size_t(std::max(LeftLines.count(), RightLines.count())));
        // The left side is indexed first, so a key held by both sides gets its slot from a left
        // line.
        try {
            if (left)
                indexLines(false, leftHashes);
            if (right)
                indexLines(true, rightHashes);
        } catch (...) {
            throw withSuffix(std::current_exception());
        }
        // The key hashes are in the slots now; their memory goes before the row states take more.
        std::vector<quint64>().swap(leftHashes);
        std::vector<quint64>().swap(rightHashes);
        resolveStates();
        LastCost.matchingMs = step.nsecsElapsed() / 1e6;
        // Recorded after the index and row states exist, so their memory is included.
        LastCost.bytes = structureBytes();
        // The names follow dataColumns(false), so data column i of differentDataColumnsOfSlot is
        // named by DataFieldNames[i].
        if (left)
            for (int p = std::max(KeyCount, 0); p < FieldMap.size(); ++p)
                if (FieldMap[p] >= 0)
                    DataFieldNames.append(left->fieldName(p));
    } catch (...) {
        error = std::current_exception();
        LeftLines.clear();
        RightLines.clear();
        clearIndex();
        DataFieldNames.clear();
    }
    // Cleared again on both paths, so no state cached during the comparison outlives it.
    m_cacheValid = false;
    // Filters come back on only now, so a filter that asks for row states sees the finished comparison.
    rightScope.restore(error);
    leftScope.restore(error);
    if (error)
        std::rethrow_exception(error);
}

// Reports capacities, not sizes, for each side's lines, arena and row maps, then the slots. Each
// bucket of the key index is counted as one 64-bit word.
QList<QPair<QString, qint64>> TComparer::structureBytes() const {
    QList<QPair<QString, qint64>> bytes;
    for (const TRowLines* lines : {&LeftLines, &RightLines}) {
        const QString side = lines == &LeftLines ? QStringLiteral("left ") : QStringLiteral("right ");
        bytes.append({side + QStringLiteral("lines"), qint64(lines->m_lines.capacity() * sizeof(TRowLines::Line))});
        bytes.append({side + QStringLiteral("line texts"), qint64(lines->m_arena.capacity())});
        bytes.append({side + QStringLiteral("row maps"),
                      qint64(lines->m_lineOfRow.capacity() * sizeof(int) + lines->m_rowState.capacity())});
    }
    bytes.append({QStringLiteral("key slots"), qint64(m_slots.capacity() * sizeof(Slot))});
    bytes.append({QStringLiteral("key index"), qint64(m_index.capacity() * sizeof(quint64))});
    return bytes;
}

// ---- questions
// ----------------------------------------------------------------------------------------------

QString TComparer::ValueTextOfRow(const ResultTable& table, int storageRow, int field) const {
    // Reads the table directly, not the built lines, using the rule the field was paired with; an
    // out-of-range row or field gives empty text.
    if (field < 0 || field >= table.fieldCount() || storageRow < 0 || storageRow >= table.storageRowCount())
        return {};
    std::string out;
    appendValueText(out, ColumnReader(table, field, ruleOfField(table, field)), storageRow, prepare());
    return decodeText(out.data(), out.size());
}

// With no cursor row the storage row is -1, which gives empty text.
QString TComparer::ValueText(const ResultTable& table, int field) const {
    return ValueTextOfRow(table, table.currentStorageRow(), field);
}

// The text goes through a UTF-8 std::string and is normalised from its first byte.
QString TComparer::NormaliseWhiteSpace(const QString& text) {
    std::string s = text.toStdString();
    normaliseWhiteSpace(s, 0);
    return QString::fromStdString(s);
}

// Builds the key text from the table's current values with the same columns and rules as the
// lines' keys. A key column the table lacks is left out.
QString TComparer::KeyTextOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    if (storageRow < 0 || storageRow >= table.storageRowCount())
        return {};
    const Prepared prepared = prepare();
    QStringList values;
    const std::vector<int> columns = keyColumns(isRight, KeyCount);
    const std::vector<ValueRule> rules = keyRules(KeyCount);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        if (c >= table.fieldCount())
            continue;
        std::string out;
        appendValueText(out, ColumnReader(table, c, rules[i]), storageRow, prepared);
        values.append(decodeText(out.data(), out.size()));
    }
    return joinEscaped(values, false);
}

QString TComparer::KeyText(const ResultTable& table, bool isRight) const {
    return KeyTextOfRow(table, table.currentStorageRow(), isRight);
}

// Parses the key text back into values and requires exactly m_keyColumnCount of them. It writes
// each value as a varint length followed by its bytes, the layout of a line's key, and then looks
// up the folded hash and bytes. With no key columns, only the empty text matches, and it finds the
// empty key's slot. Example: one key column and key "A" give a length byte for 1, then "A".
int TComparer::slotOfKeyText(const QString& key) const {
    if (m_slots.empty())
        return -1;
    QStringList values;
    if (m_keyColumnCount > 0)
        values = splitKeyText(key);
    else if (!key.isEmpty())
        return -1;
    if (values.size() != m_keyColumnCount)
        return -1;
    std::string encoding;
    for (const QString& v : values) {
        const QByteArray bytes = encodeText(v);
        // A varint for a 32-bit length fits in eight bytes; varintBytes says how many of them were
        // written.
        char len[8];
        writeVarint(len, quint32(bytes.size()));
        encoding.append(len, size_t(varintBytes(quint32(bytes.size()))));
        encoding.append(bytes.constData(), size_t(bytes.size()));
    }
    const quint32 n = quint32(encoding.size());
    return findSlot(foldedKeyHash(encoding.data(), n), encoding.data(), n);
}

// Remembers the last key asked about. Loads and comparisons invalidate the cache. An unknown key
// answers RightOnly.
RowState TComparer::GetRowState(const QString& key) {
    if (m_cacheValid && key == m_cacheKey)
        return m_cacheState;
    const int slot = slotOfKeyText(key);
    const RowState state = slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
    m_cacheKey = key;
    m_cacheState = state;
    m_cacheValid = true;
    return state;
}

// The stored state is used only while the lines come from this table at its current generation;
// the empty-key bit is masked off. Otherwise the row's current key is searched among the slots.
RowState TComparer::RowStateOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_rowState.size())
        return RowState(lines.m_rowState[size_t(storageRow)] & 0x7F);
    const int slot = slotOfKeyText(KeyTextOfRow(table, storageRow, isRight));
    return slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
}

// Unlike RowStateOfRow, a row with an empty key, whether flagged or found by key text, is shown as
// one-sided: LeftOnly on the left, RightOnly on the right.
RowState TComparer::DisplayStateOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_rowState.size()) {
        const quint8 s = lines.m_rowState[size_t(storageRow)];
        if (s & 0x80)
            return isRight ? RightOnly : LeftOnly;
        return RowState(s);
    }
    const QString key = KeyTextOfRow(table, storageRow, isRight);
    if (key.isEmpty())
        return isRight ? RightOnly : LeftOnly;
    const int slot = slotOfKeyText(key);
    return slot < 0 ? RightOnly : m_slots[size_t(slot)].state;
}

// Returns false for no slot, or a slot present on one side only. Otherwise it lists the 0-based
// data column indexes whose bytes differ. The list may be empty and the result still true.
bool TComparer::differentDataColumnsOfSlot(int slot, std::vector<int>& columns) const {
    columns.clear();
    if (slot < 0)
        return false;
    const Slot& s = m_slots[size_t(slot)];
    if (s.left < 0 || s.right < 0)
        return false;
    std::vector<QByteArrayView> left, right;
    LeftLines.dataViews(s.left, left);
    RightLines.dataViews(s.right, right);
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        if (left[i] != right[i])
            columns.push_back(int(i));
    return true;
}

// Names the differing data columns joined by commas without spaces. A one-sided or unknown key
// gives "Unmatched row".
QString TComparer::differentColumnsOfSlot(int slot) const {
    std::vector<int> columns;
    if (!differentDataColumnsOfSlot(slot, columns))
        return QStringLiteral("Unmatched row");
    QStringList names;
    for (int i : columns)
        if (i < DataFieldNames.size())
            names.append(DataFieldNames[i]);
    return names.join(QLatin1Char(','));
}

// Turns data column indexes into left field positions through dataColumns(false).
QList<int> TComparer::differentIndexesOfSlot(int slot) const {
    std::vector<int> columns;
    QList<int> positions;
    if (!differentDataColumnsOfSlot(slot, columns))
        return positions;
    const std::vector<int> data = dataColumns(false);
    for (int i : columns)
        if (size_t(i) < data.size())
            positions.append(data[size_t(i)]);
    return positions;
}

// Uses the row's line when the lines are current for this table, so a row that has a line but no
// slot gives -1; otherwise it searches by the row's current key.
int TComparer::slotOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    const TRowLines& lines = isRight ? RightLines : LeftLines;
    if (lines.m_table == &table && lines.m_generation == table.generation() && storageRow >= 0 &&
        size_t(storageRow) < lines.m_lineOfRow.size()) {
        const int line = lines.m_lineOfRow[size_t(storageRow)];
        return line < 0 ? -1 : lines.m_lines[size_t(line)].slot;
    }
    if (storageRow < 0 || storageRow >= table.storageRowCount())
        return -1;
    return slotOfKeyText(KeyTextOfRow(table, storageRow, isRight));
}

QString TComparer::DifferentColumns(const QString& key) const {
    return differentColumnsOfSlot(slotOfKeyText(key));
}

QString TComparer::DifferentColumnsOfRow(const ResultTable& table, int storageRow, bool isRight) const {
    return differentColumnsOfSlot(slotOfRow(table, storageRow, isRight));
}

QList<int> TComparer::DifferentColumnIndexes(const QString& key) const {
    return differentIndexesOfSlot(slotOfKeyText(key));
}

QList<int> TComparer::DifferentColumnIndexesOfRow(const ResultTable& table, int storageRow,
                                                  bool isRight) const {
    return differentIndexesOfSlot(slotOfRow(table, storageRow, isRight));
}

// The storage row holding the same key on the other side, or -1 when the key has no line there.
int TComparer::PartnerRowOf(const ResultTable& table, int storageRow, bool isRight) const {
    const int slot = slotOfRow(table, storageRow, isRight);
    if (slot < 0)
        return -1;
    const int line = isRight ? m_slots[size_t(slot)].left : m_slots[size_t(slot)].right;
    if (line < 0)
        return -1;
    return (isRight ? LeftLines : RightLines).m_lines[size_t(line)].storageRow;
}

// Looks up the line holding the key on the requested side; -1 when the key is unknown or absent on
// that side.
int TComparer::RowNumberOf(const QString& key, bool isRight) const {
    const int slot = slotOfKeyText(key);
    if (slot < 0)
        return -1;
    const int line = isRight ? m_slots[size_t(slot)].right : m_slots[size_t(slot)].left;
    if (line < 0)
        return -1;
    return (isRight ? RightLines : LeftLines).rowNumber(line);
}

// Gives the 1-based position of the first differing UTF-16 unit, the shorter length + 1 when one
// text is a prefix of the other, and 0 when they are equal. Example: "abc" and "abd" give 3; "ab"
// and "abc" give 3.
int TComparer::FirstDifference(const QString& a, const QString& b) {
    const qsizetype m = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < m; ++i)
        if (a.at(i) != b.at(i))
            return int(i + 1);
    if (a.size() != b.size())
        return int(m + 1);
    return 0;
}

// ---- helpers of the comparison view
// -------------------------------------------------------------------------

void ApplyDisplayFormats(ResultTable& table, const TririvarParameters& options) {
    // Float fields take NumberFormat and date-time kinds take DateTimeMask; every display width is
    // capped at 20 characters.
    constexpr int widestColumn = 20;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const FieldKind kind = table.fieldKind(f);
        if (kind == FieldKind::ftFloat)
            table.setDisplayFormat(f, options.NumberFormat);
        else if (isDateTimeKind(kind))
            table.setDisplayFormat(f, options.DateTimeMask);
        if (table.DisplayWidth(f) > widestColumn)
            table.setDisplayWidth(f, widestColumn);
    }
}

// Counts pairs of equal names ignoring case, so repeated names count more than once. Example: left
// "ID" and "id" with right "Id" give 2.
int CountCommonFieldNames(const ResultTable& left, const ResultTable& right) {
    int count = 0;
    for (int p = 0; p < left.fieldCount(); ++p)
        for (int q = 0; q < right.fieldCount(); ++q)
            if (left.fieldName(p).compare(right.fieldName(q), Qt::CaseInsensitive) == 0)
                ++count;
    return count;
}
