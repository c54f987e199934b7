// The typed sort of a result table: the storage rows in ascending order of one column.
#pragma once

#include <vector>

class ColumnStore;

//! Fills order with the storage rows 0 .. rowCount-1 ascending by the column: nulls first, then the values
//! (numbers and date-times by value, NaN last; text by Unicode code point); equal values keep load order.
void orderRows(const ColumnStore& c, int rowCount, std::vector<int>& order);
