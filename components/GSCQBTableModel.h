// A table box of the query builder's work area as a model: the table's name, alias, field list with check
// marks, active mark and geometry. The box widget is a view of it.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>

class TGSCQBWorkAreaModel;

//! One table placed on the work area.
class TGSCQBTableModel : public QObject {
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 18;  //!< height of the caption strip
    static constexpr int ListTop = 18;        //!< top of the field list in the box
    static constexpr int ItemHeight = 13;     //!< height of one field row
    static constexpr int MinWidth = 50;       //!< smallest width the box can be sized to
    static constexpr int MinHeight = 24;      //!< smallest height the box can be sized to
    static constexpr int DefaultWidth = 127;  //!< width of a new box
    static constexpr int DefaultHeight = 163; //!< height of a new box, before it shrinks to its fields
    static constexpr int ButtonWidth = 16;    //!< width of the caption strip's buttons
    static constexpr int ButtonHeight = 14;   //!< height of the caption strip's buttons

    //! The work area holding the box.
    [[nodiscard]] TGSCQBWorkAreaModel* WorkArea() const { return m_workArea; }
    //! The database table name, as the connection listed it.
    [[nodiscard]] QString TableName() const { return m_tableName; }
    //! The alias the query uses for the table.
    [[nodiscard]] QString TableAlias() const { return m_tableAlias; }
    //! Changes the alias ("Change table alias"). An unchanged text does nothing; an alias held by another box
    //! (compared ignoring letter case) or an empty alias raises EGSCQBException.
    void SetTableAlias(const QString& alias);

    //! Number of field list items, "*" included.
    [[nodiscard]] int FieldCount() const { return int(m_fields.size()); }
    //! The field list: "*" first, then the table's fields.
    [[nodiscard]] QStringList Fields() const { return m_fields; }
    //! The name of item `index`.
    [[nodiscard]] QString Field(int index) const { return m_fields.value(index); }
    //! Whether item `index` is checked (part of the query).
    [[nodiscard]] bool Checked(int index) const { return m_checked.value(index, false); }
    //! Position of a field name in the list: the item spelled exactly so, else the first one equal ignoring
    //! letter case; -1 when absent.
    [[nodiscard]] int IndexOfField(const QString& name) const;

    //! A check mark toggled by the user: adds or removes the field's grid row, then the change notification.
    void FieldListClickCheck(int index, bool checked);
    //! "Select all": checks every item and adds its row (only when the table has fields besides "*").
    void SelectAllClick();
    //! "Select none": unchecks every item and removes the table's rows (only when the table has fields).
    void UnSelectAllClick();
    //! "Remove links" and "Unlink table": makes the box active and removes every link touching it.
    void UnLinkBtnClick();
    //! "Close": removes the box from the work area and deletes it.
    void CloseBtnClick();

    //! Whether the box is the active (selected) item of the work area.
    [[nodiscard]] bool Active() const { return m_active; }
    //! Marks the box active (clearing every other mark first) or not.
    void SetActive(bool active);

    //! The box's rectangle in work-area coordinates.
    [[nodiscard]] QRect Bounds() const { return m_bounds; }
    //! Moves and sizes the box (at least MinWidth x MinHeight) and re-places its links.
    void SetBounds(const QRect& bounds);
    //! Moves the box without sizing it.
    void MoveTo(const QPoint& topLeft);
    //! The first visible item of the field list (its scroll position).
    [[nodiscard]] int TopIndex() const { return m_topIndex; }
    //! Scrolls the field list so that `index` is the first visible item.
    void SetTopIndex(int index);

    //! Height of the field list: box height - 24.
    [[nodiscard]] int FieldListHeight() const { return m_bounds.height() - 24; }
    //! Left edge of the Close button in box coordinates.
    [[nodiscard]] int CloseBtnLeft() const { return m_bounds.width() - ButtonWidth - 8; }
    //! Left edge of the Unlink button in box coordinates.
    [[nodiscard]] int UnLinkBtnLeft() const { return m_bounds.width() - 2 * ButtonWidth - 8; }
    //! The field list item at a vertical offset in the list (scroll position included), clamped to the last
    //! item; -1 for an offset above the list.
    [[nodiscard]] int ItemAtY(int y) const;
    //! The caption text "TableName : TableAlias".
    [[nodiscard]] QString CaptionText() const;

Q_SIGNALS:
    //! Something the box shows changed: alias, check marks, active mark, geometry or scroll position.
    void changed();

private:
    // Only the work area creates boxes (AddTables) and fills in what it decides for them.
    friend class TGSCQBWorkAreaModel;
    TGSCQBTableModel(TGSCQBWorkAreaModel* workArea, const QString& tableName);
    void setFieldList(const QStringList& fields);

    TGSCQBWorkAreaModel* m_workArea; //!< the owning work area
    QString m_tableName;             //!< table name, unique on the work area
    QString m_tableAlias;            //!< alias, unique on the work area ignoring letter case
    QStringList m_fields;            //!< "*" and the table's fields
    QList<bool> m_checked;           //!< check mark per item
    bool m_active = false;           //!< active mark
    QRect m_bounds;                  //!< rectangle in work-area coordinates
    int m_topIndex = 0;              //!< first visible field list item
};
