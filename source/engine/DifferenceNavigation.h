// Stepping a result table's cursor to the next or previous difference: one function for both directions.
#pragma once

class ResultTable;
class TComparer;

//! Direction of a step.
enum class StepDirection { Next, Previous };

//! Moves the cursor of `table` (the focused side: right when isRight) row by row in its current order, over
//! visible rows only, until it stands on a row whose state is not Matching or reaches the end. Nothing moves
//! when the table is already at EOF (Next) or BOF (Previous). When no difference lies ahead the cursor ends
//! on the last (first) visible row with EOF (BOF) set. Runs under display batching. Returns whether the
//! cursor stands on a difference it moved to.
bool StepToDifference(const TComparer& comparer, ResultTable& table, bool isRight, StepDirection direction);

//! Whether a row that is not Matching lies after (Next) or before (Previous) the cursor among visible rows;
//! for enabling buttons. Never moves the cursor.
[[nodiscard]] bool DifferenceAhead(const TComparer& comparer, const ResultTable& table, bool isRight,
                                   StepDirection direction);
