// The "Join properties" dialog's data: filling it from a link and writing OK back.
#include "GSCQBLinkProp.h"

#include "GSCQBLinkModel.h"
#include "GSCQBTableModel.h"

// The two check states come from the join kind. For example, kind 3 sets both, and kind 1 sets
// only AllFrom1.
TGSCQBLinkProps LinkPropsFromLink(const TGSCQBLinkModel& link) {
    TGSCQBLinkProps props;
    props.Table1 = link.Table1()->TableName();
    props.Field1 = link.Field1();
    props.Table2 = link.Table2()->TableName();
    props.Field2 = link.Field2();
    props.JoinOp = link.JoinOp();
    props.AllFrom1 = link.AllFromTable1();
    props.AllFrom2 = link.AllFromTable2();
    props.AllFrom1Caption = link.AllFromTable1Caption();
    props.AllFrom2Caption = link.AllFromTable2Caption();
    return props;
}

// This is the inverse of AllFromTable1 and AllFromTable2, so a link's kind survives a round trip
// through the dialog unchanged.
int JoinKindFromChecks(bool allFrom1, bool allFrom2) {
    if (allFrom1 && allFrom2)
        return 3;
    if (allFrom1)
        return 1;
    if (allFrom2)
        return 2;
    return 0;
}

void ApplyLinkProps(TGSCQBLinkModel* link, const TGSCQBLinkProps& props) {
    // Only the operator and the checks are written back. The table and field names in props are
    // not used.
    link->ApplyJoin(props.JoinOp, JoinKindFromChecks(props.AllFrom1, props.AllFrom2));
}
