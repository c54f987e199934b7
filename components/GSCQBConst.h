// Every text of the query builder components: messages, captions, cell values and picture names.
#pragma once

#include <QString>
#include <QStringList>

namespace GSCQBConst {

// Messages of EGSCQBException. "%s" marks are filled in order by Format().
inline const QString SOwnerNotWorkArea = QStringLiteral("Owner must be TGSCQBWorkArea!");
// Thrown as an EGSCQBException message when a work area is required as owner; this one and the
// next two carry no "%s" marks, so they pass through Format() unchanged.
inline const QString SParentNotWorkArea = QStringLiteral("Parent must be TGSCQBWorkArea!");
inline const QString STableListNotAssigned = QStringLiteral("Property TableList not assigned!");
// Has one "%s" mark, filled by the first argument given to Format(); when fewer arguments are
// given, the mark is dropped and nothing is inserted.
inline const QString SNoFields = QStringLiteral("Table \"%s\" doesn't have any fields!");
inline const QString SAlreadyLinked = QStringLiteral("These tables are already linked!");
inline const QString SAliasExists = QStringLiteral("The alias you entered already exists!");
inline const QString SAliasEmpty = QStringLiteral("The alias can't be empty!");
// Two marks filled in order: the first argument names the field, the second the table, so callers
// must pass them in that order.
inline const QString SFieldNotFound = QStringLiteral("The field \"%s\" doesn't exists in table \"%s\"!");
// Same order as SFieldNotFound: the column's name fills the first mark and the table's name the
// second.
inline const QString SRowNotFound = QStringLiteral("Can't find row for column \"%s\" in table \"%s\"");

// Checks before a built query is applied.
inline const QString SNoTables = QStringLiteral("You need to select one or more tables");
// Ends with a space, so anything appended to it stays separated from the word "tables".
inline const QString SUnlinkedTables = QStringLiteral("Unlinked tables ");
inline const QString SNoFieldsSelected = QStringLiteral("You need to select some fields");
inline const QString SNoFieldsShown = QStringLiteral("You need to show some fields");

// Table box: hints, menu and the alias input box.
inline const QString SUnlinkTableHint = QStringLiteral("Unlink table");
inline const QString SCloseHint = QStringLiteral("Close");
inline const QString SSelectAll = QStringLiteral("Select all");
inline const QString SSelectNone = QStringLiteral("Select none");
inline const QString SChangeAliasMenu = QStringLiteral("Change table alias");
inline const QString SRemoveLinks = QStringLiteral("Remove links");
inline const QString SCloseMenu = QStringLiteral("Close");
inline const QString SChangeAliasCaption = QStringLiteral("Change table alias");
inline const QString SChangeAliasPrompt = QStringLiteral("Please enter the new alias for the table:");

// Link menu and the join properties dialog.
inline const QString SLinkNameSeparator = QStringLiteral(" :: ");
inline const QString SLinkRemove = QStringLiteral("Remove");
// One "%s" mark, filled by Format() with a single argument.
inline const QString SAllRowsFrom = QStringLiteral("All rows from %s");
inline const QString SLinkProperties = QStringLiteral("Properties");
inline const QString SJoinPropertiesCaption = QStringLiteral("Join properties");
// The leading and trailing spaces are part of the text and are kept as they are.
inline const QString SIncludeRows = QStringLiteral(" Include rows ");
inline const QString SOK = QStringLiteral("OK");
inline const QString SCancel = QStringLiteral("Cancel");
//! The join operators, indexed by a link's JoinOp.
inline const QStringList JoinOperators = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                          QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};

// Join pictures, by join kind and side.
inline const QString PicInnerJoin = QStringLiteral("QBINNERJOIN");
// These picture names and the inner join one above are looked up by name, so they must match the
// names of the pictures that are loaded.
inline const QString PicLeftOuter = QStringLiteral("QBLEFTOUTER");
inline const QString PicRightOuter = QStringLiteral("QBRIGHTOUTER");
inline const QString PicFullOuter = QStringLiteral("QBFULLOUTER");
// Grid pictures of the Output column.
inline const QString PicChecked = QStringLiteral("QBCHECKED");
// PicChecked and this one are the two pictures of the Output column, one for each state of its
// cell.
inline const QString PicUnchecked = QStringLiteral("QBUNCHECKED");

// Column grid: captions and cell values.
inline const QStringList GridCaptions = {QString(),
                                         QStringLiteral("Table"),
                                         QStringLiteral("Column"),
                                         QStringLiteral("Caption/Alias"),
                                         QStringLiteral("Output"),
                                         QStringLiteral("Sort Type"),
                                         QStringLiteral("Sort Order"),
                                         QStringLiteral("Group By"),
                                         QStringLiteral("Criteria")};
// The grid model compares a row's Column cell with this text to find the all-columns row: such a
// row sorts only as Unsorted, takes only Count when grouping, and takes criteria only while
// grouping.
inline const QString SAllColumns = QStringLiteral("*");
// The only value an Output cell holds when the column is shown; a hidden column is an empty cell,
// and toggling switches between the two.
inline const QString SShow = QStringLiteral("Show");
inline const QString SAscending = QStringLiteral("Ascending");
inline const QString SDescending = QStringLiteral("Descending");
// Used in both the Sort Type and Sort Order cells, so one text means "not sorted" in either
// column.
inline const QString SUnsorted = QStringLiteral("Unsorted");
inline const QString SGroupBy = QStringLiteral("Group By");
// The only Group By value the all-columns row may hold; the model compares it without regard to
// case.
inline const QString SCount = QStringLiteral("Count");
inline const QString SSum = QStringLiteral("Sum");
inline const QString SAvg = QStringLiteral("Avg");
inline const QString SMin = QStringLiteral("Min");
inline const QString SMax = QStringLiteral("Max");
// Shown as the grid's tooltip; the two sentences are joined by a carriage return and line feed.
inline const QString SGridHint =
    QStringLiteral("You create new rows by ticking the columns in the query work area.\r\n"
                   "You can get information about the criteria rules by pressing the help button");

// Pieces of the generated SQL.
inline const QString SqlSelect = QStringLiteral("SELECT ");
// Clause keywords end with a space, connectors such as SqlAs and SqlAnd have spaces on both sides,
// and SqlDesc starts with one, so pieces can be joined without adding separators.
inline const QString SqlFrom = QStringLiteral("FROM ");
inline const QString SqlWhere = QStringLiteral("WHERE ");
inline const QString SqlGroupBy = QStringLiteral("GROUP BY ");
inline const QString SqlHaving = QStringLiteral("HAVING ");
inline const QString SqlOrderBy = QStringLiteral("ORDER BY ");
inline const QString SqlAs = QStringLiteral(" AS ");
inline const QString SqlOn = QStringLiteral(" ON ");
inline const QString SqlAnd = QStringLiteral(" AND ");
inline const QString SqlDesc = QStringLiteral(" desc");
inline const QString SqlLeftOuterJoin = QStringLiteral(" LEFT OUTER JOIN ");
inline const QString SqlRightOuterJoin = QStringLiteral(" RIGHT OUTER JOIN ");
inline const QString SqlFullOuterJoin = QStringLiteral(" FULL OUTER JOIN ");

//! Fills the "%s" marks of a message text with the arguments, in order.
[[nodiscard]] QString Format(const QString& pattern, const QStringList& args);

} // namespace GSCQBConst
