// The "Join properties" dialog's data: what it shows for a link and what OK writes back.
#pragma once

#include <QString>

class TGSCQBLinkModel;

//! Contents of the join properties dialog.
struct TGSCQBLinkProps {
    QString Table1;          //!< Table1's TableName (read-only edit)
    QString Field1;          //!< Field1 (read-only edit)
    QString Table2;          //!< Table2's TableName (read-only edit)
    QString Field2;          //!< Field2 (read-only edit)
    int JoinOp = 0;          //!< selected operator index
    bool AllFrom1 = false;   //!< "All rows from <Table1>" checked
    bool AllFrom2 = false;   //!< "All rows from <Table2>" checked
    QString AllFrom1Caption; //!< caption of the first check box
    QString AllFrom2Caption; //!< caption of the second check box
};

//! Fills the dialog's data from a link.
[[nodiscard]] TGSCQBLinkProps LinkPropsFromLink(const TGSCQBLinkModel& link);

//! The join kind the two check boxes stand for: 3 both, 1 the first, 2 the second, 0 none.
[[nodiscard]] int JoinKindFromChecks(bool allFrom1, bool allFrom2);

//! OK of the dialog: the operator and the join kind go back to the link, its hint is rebuilt, the link
//! announces itself (changed) and the change notification fires once, also when nothing changed, so the
//! views refresh the hint. (Cancel simply does not call this.)
void ApplyLinkProps(TGSCQBLinkModel* link, const TGSCQBLinkProps& props);
