// Saved comparisons: a named pair of query set-ups (for each side its connection string and query lines)
// kept in the user list of the settings store as four entries, N + "_Con1", "_qry1", "_Con2", "_qry2".
// Connection strings are stored with their passwords scrambled, queries as delimited query text. The
// Options menu of the main window lists, saves, reloads and deletes them through these functions.
#pragma once

#include <QString>
#include <QStringList>

//! The suffixes of a saved comparison's four entries, in the order they are written and removed.
inline constexpr const char* SavedComparisonSuffixes[] = {"_Con1", "_qry1", "_Con2", "_qry2"};

//! One side of a saved comparison.
struct TComparisonSide {
    QString connectionString; //!< with passwords in clear
    QStringList queryLines;   //!< the query editor's lines
};

//! Both sides of a saved comparison.
struct TSavedComparison {
    TComparisonSide first;  //!< the First Query page
    TComparisonSide second; //!< the Second Query page
};

//! The names of the comparisons saved in UserList (name=value lines), in its order: every line whose name
//! (the text before the first "=") is longer than 5 characters and ends in exactly "_Con1".
[[nodiscard]] QStringList SavedComparisonNames(const QStringList& userList);
//! Why Name cannot be used for a saved comparison, or an empty text when it can. A name holding "=" would
//! be cut at that sign when the settings file is read back, so it is refused.
[[nodiscard]] QString ComparisonNameProblem(const QString& name);
//! True when a comparison Name is stored (its "_Con1" entry is non-empty in the user or defaults list).
[[nodiscard]] bool ComparisonNameUsed(const QString& name);
//! Stores Comparison under Name (four SetParam calls in the order of SavedComparisonSuffixes).
void StoreComparison(const QString& name, const TSavedComparison& comparison);
//! Reads the comparison stored under Name; missing entries give empty texts.
[[nodiscard]] TSavedComparison ReadComparison(const QString& name);
//! Removes the four entries of Name.
void DeleteComparison(const QString& name);
