// Stepping a result table's cursor to the next or previous difference.
#include "DifferenceNavigation.h"

#include "ResultTable.h"
#include "UComparer.h"

bool StepToDifference(const TComparer& comparer, ResultTable& table, bool isRight, StepDirection direction) {
    const bool forward = direction == StepDirection::Next;
    // A cursor already at EOF (Next) or BOF (Previous) stays where it is, and the result is false.
    if (forward ? table.eof() : table.bof())
        return false;
    // Held until the function returns, so every step of the loop runs inside one display batch.
    const ResultTable::DisplayBatch batch(table);
    bool found = false;
    for (;;) {
        if (forward)
            table.next();
        else
            table.prior();
        // Passing the last (first) visible row sets EOF (BOF) and ends the search. The cursor
        // stays there with found still false.
        if (forward ? table.eof() : table.bof())
            break;
        if (comparer.RowStateOfRow(table, table.currentStorageRow(), isRight) != Matching) {
            found = true;
            break;
        }
    }
    return found;
}

bool DifferenceAhead(const TComparer& comparer, const ResultTable& table, bool isRight,
                     StepDirection direction) {
    const int step = direction == StepDirection::Next ? 1 : -1;
    // Scans positions by index instead of moving the cursor. For example, from position 4 going
    // Previous, it checks 3, 2, 1 and 0, then stops at -1.
    for (int pos = table.currentPosition() + step; pos >= 0 && pos < table.recordCount(); pos += step)
        if (comparer.RowStateOfRow(table, table.storageRowAt(pos), isRight) != Matching)
            return true;
    return false;
}
