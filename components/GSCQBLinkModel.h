// A join link of the query builder as a model: the two boxes and fields it joins, the join operator and kind,
// its hint, its placement between the boxes and the toggles of its menu. The link widget is a view of it.
#pragma once

#include "GSCQBLinkGeometry.h"

#include <QObject>
#include <QString>

class TGSCQBTableModel;
class TGSCQBWorkAreaModel;

//! One join between a field of one box and a field of another (or the same) box.
class TGSCQBLinkModel : public QObject {
    Q_OBJECT
public:
    //! The work area holding the link.
    [[nodiscard]] TGSCQBWorkAreaModel* WorkArea() const { return m_workArea; }
    //! The box of the first field.
    [[nodiscard]] TGSCQBTableModel* Table1() const { return m_table1; }
    //! The box of the second field; may be Table1.
    [[nodiscard]] TGSCQBTableModel* Table2() const { return m_table2; }
    //! The first field's name.
    [[nodiscard]] QString Field1() const { return m_field1; }
    //! The second field's name.
    [[nodiscard]] QString Field2() const { return m_field2; }
    //! Position of Field1 in Table1's field list.
    [[nodiscard]] int Field1Index() const { return m_field1Index; }
    //! Position of Field2 in Table2's field list.
    [[nodiscard]] int Field2Index() const { return m_field2Index; }
    //! Sets the first field by name: the item spelled exactly so, else the first one equal ignoring letter
    //! case. "*" or an unknown name raises EGSCQBException, and so does a pair of fields another link joins.
    void SetField1(const QString& name);
    //! Sets the second field by name, as SetField1.
    void SetField2(const QString& name);
    //! Sets the first field by its position in Table1's field list (what a drag names). "*" or a position
    //! outside the list raises EGSCQBException, and so does a pair of fields another link joins.
    void SetField1Index(int index);
    //! Sets the second field by its position in Table2's field list, as SetField1Index.
    void SetField2Index(int index);

    //! Index into the join operators: 0 "=", 1 "<", 2 ">", 3 "<=", 4 ">=", 5 "<>".
    [[nodiscard]] int JoinOp() const { return m_joinOp; }
    //! Sets the operator (0..5; other values are ignored) and fires the change notification.
    void SetJoinOp(int op);
    //! The operator's text.
    [[nodiscard]] QString JoinOpText() const;
    //! 0 inner, 1 all rows from Table1, 2 all rows from Table2, 3 all rows from both.
    [[nodiscard]] int JoinKind() const { return m_joinKind; }
    //! Sets the join kind (0..3; other values are ignored) and fires the change notification.
    void SetJoinKind(int kind);

    //! Sets operator and join kind together (values outside their ranges leave that part as it is), rebuilds
    //! the hint and fires the change notification once; nothing when neither changes.
    void SetJoin(int op, int kind);
    //! OK of the join properties: sets operator and join kind as SetJoin does, but always rebuilds the hint,
    //! announces the link (changed) and fires the change notification, also when nothing changed.
    void ApplyJoin(int op, int kind);

    //! The hint: 'Table1'.'Field1' op 'Table2'.'Field2', or empty while a field is missing.
    [[nodiscard]] QString Hint() const { return m_hint; }
    //! Rebuilds the hint from the names and the operator.
    void UpdateHint();

    //! Re-places the link between its boxes (after a field is set or a box moved or was resized).
    void UpdatePosition();
    //! Horizontal side (1..4) from the last placement.
    [[nodiscard]] int HorzSide() const { return m_placement.HorzSide; }
    //! Vertical side (1 or 2) from the last placement.
    [[nodiscard]] int VertSide() const { return m_placement.VertSide; }
    //! The last placement.
    [[nodiscard]] const TGSCQBLinkPlacement& Placement() const { return m_placement; }
    //! The link's rectangle in work-area coordinates.
    [[nodiscard]] QRect Bounds() const { return m_placement.Bounds; }
    //! Whether both ends are on the same box.
    [[nodiscard]] bool SameBox() const { return m_table1 == m_table2; }
    //! The four points of the line, in link coordinates.
    [[nodiscard]] TGSCQBLinkPoints PaintPoints() const;
    //! The hit band around the middle segment, in link coordinates.
    [[nodiscard]] TGSCQBLinkPoints HitBand() const;
    //! True when a point in link coordinates lies on the hit band.
    [[nodiscard]] bool HitTest(const QPoint& p) const;
    //! The join picture's resource name.
    [[nodiscard]] QString PictureName() const;
    //! The join picture's top-left corner, in link coordinates.
    [[nodiscard]] QPoint PictureTopLeft() const;

    //! Whether the link is the active (selected) item of the work area.
    [[nodiscard]] bool Active() const { return m_active; }
    //! Marks the link active (clearing every other mark first) or not.
    void SetActive(bool active);

    //! Caption of the menu's first item: "Table1 :: Table2".
    [[nodiscard]] QString LinkNameCaption() const;
    //! Caption "All rows from <Table1>".
    [[nodiscard]] QString AllFromTable1Caption() const;
    //! Caption "All rows from <Table2>".
    [[nodiscard]] QString AllFromTable2Caption() const;
    //! Whether "All rows from <Table1>" is checked (JoinKind 1 or 3).
    [[nodiscard]] bool AllFromTable1() const { return m_joinKind == 1 || m_joinKind == 3; }
    //! Whether "All rows from <Table2>" is checked (JoinKind 2 or 3).
    [[nodiscard]] bool AllFromTable2() const { return m_joinKind == 2 || m_joinKind == 3; }
    //! The menu's "All rows from <Table1>" toggle.
    void AllFromTable1Click();
    //! The menu's "All rows from <Table2>" toggle.
    void AllFromTable2Click();
    //! "Remove": reports, detaches and deletes the link.
    void RemoveLink();

Q_SIGNALS:
    //! Something the link shows changed: fields, operator, kind, placement or active mark.
    void changed();

private:
    // Only the work area creates links (AddLink) and clears their active marks.
    friend class TGSCQBWorkAreaModel;
    TGSCQBLinkModel(TGSCQBWorkAreaModel* workArea, TGSCQBTableModel* table1, TGSCQBTableModel* table2);
    void setField(int which, const QString& name);
    void setFieldIndex(int which, int index);

    TGSCQBWorkAreaModel* m_workArea; //!< the owning work area
    TGSCQBTableModel* m_table1;      //!< box of the first field
    TGSCQBTableModel* m_table2;      //!< box of the second field
    QString m_field1;                //!< first field, as spelled in its box
    QString m_field2;                //!< second field, as spelled in its box
    int m_field1Index = -1;          //!< position of the first field, -1 until set
    int m_field2Index = -1;          //!< position of the second field, -1 until set
    int m_joinOp = 0;                //!< operator index
    int m_joinKind = 0;              //!< 0 inner, 1 left, 2 right, 3 full
    QString m_hint;                  //!< hint text
    bool m_active = false;           //!< active mark
    TGSCQBLinkPlacement m_placement; //!< starts with HorzSide 1: a link inside one box keeps it
};
