// The query builder's work area as a model: the table boxes and join links, the clauses around the query, the
// change notification and the events of the work area, and the generation of the SELECT text.
// The work area widget is a view of it; every rule that decides the query lives here.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>

class TGSCQBGridModel;
class TGSCQBLinkModel;
class TGSCQBTableModel;

//! Table boxes, links, clauses and SQL generation of one query.
class TGSCQBWorkAreaModel : public QObject {
    Q_OBJECT
public:
    //! A plain change notification.
    using TNotifyEvent = std::function<void(TGSCQBWorkAreaModel* sender)>;
    //! Asks for a table's field names; the handler appends them to `fields`.
    using TGetTableFieldsEvent =
        std::function<void(TGSCQBWorkAreaModel* sender, const QString& tableName, QStringList& fields)>;
    //! A table box is about to be created, or is being destroyed.
    using TAddTableEvent = std::function<void(TGSCQBWorkAreaModel* sender, const QString& tableName)>;
    //! A link is about to be created, or about to be freed.
    using TAddLinkEvent =
        std::function<void(TGSCQBWorkAreaModel* sender, const QString& table1, const QString& table2,
                           const QString& field1, const QString& field2)>;
    //! A failure to be shown to the user in an error box.
    using TErrorEvent = std::function<void(TGSCQBWorkAreaModel* sender, const QString& message)>;
    //! The selected items of the table list, in list order.
    using TTableListSelection = std::function<QStringList()>;
    //! The width in pixels of a text in the box caption's font.
    using TTextWidth = std::function<int(const QString& text)>;

    explicit TGSCQBWorkAreaModel(QObject* parent = nullptr);
    ~TGSCQBWorkAreaModel() override;

    TNotifyEvent OnChange;                 //!< after every change of the model, unless ChangeLock is set
    TGetTableFieldsEvent OnGetTableFields; //!< while a box is created
    TAddTableEvent OnAddTable;             //!< before a new box is created
    TAddTableEvent OnRemoveTable;          //!< when a box is destroyed
    TAddLinkEvent OnAddLink;               //!< before a new link is created
    TAddLinkEvent OnRemoveLink;            //!< before a link is freed
    //! A table that could not be added (its half-made box is already gone). When unassigned, AddTables raises
    //! the first such failure after it has finished.
    TErrorEvent OnShowError;
    //! The table list whose selection AddTables adds when it gets no name; unassigned means no table list.
    TTableListSelection TableList;
    //! Measures a table name for the width of a new box; unassigned, 7 pixels per character are assumed.
    TTextWidth TextWidth;

    //! The table boxes, in the order they were added.
    [[nodiscard]] const QList<TGSCQBTableModel*>& Tables() const { return m_tables; }
    //! The links, in the order they were created.
    [[nodiscard]] const QList<TGSCQBLinkModel*>& Links() const { return m_links; }
    //! Number of table boxes.
    [[nodiscard]] int TableCount() const { return int(m_tables.size()); }
    //! Number of links.
    [[nodiscard]] int LinkCount() const { return int(m_links.size()); }
    //! Table box by index.
    [[nodiscard]] TGSCQBTableModel* Table(int index) const { return m_tables.value(index); }
    //! Link by index.
    [[nodiscard]] TGSCQBLinkModel* Link(int index) const { return m_links.value(index); }
    //! The box of a table name (exact comparison), or none.
    [[nodiscard]] TGSCQBTableModel* FindTable(const QString& tableName) const;
    //! The box holding an alias, compared ignoring letter case (no engine tells "O" from "o"), or none.
    [[nodiscard]] TGSCQBTableModel* FindAlias(const QString& alias) const;

    //! Text placed right after "SELECT " and before the first column.
    [[nodiscard]] QString OptionsClause() const { return m_optionsClause; }
    //! Sets the options clause and fires the change notification.
    void SetOptionsClause(const QString& clause);
    //! Last line of the query when not empty.
    [[nodiscard]] QString ClosingClause() const { return m_closingClause; }
    //! Sets the closing clause and fires the change notification.
    void SetClosingClause(const QString& clause);
    //! While set, DoChange fires nothing.
    [[nodiscard]] bool ChangeLock() const { return m_changeLock; }
    //! Sets or clears the change lock.
    void SetChangeLock(bool lock) { m_changeLock = lock; }
    //! The column grid, or none.
    [[nodiscard]] TGSCQBGridModel* FieldGrid() const;
    //! Assigns the column grid; the grid's WorkArea follows.
    void SetFieldGrid(TGSCQBGridModel* grid);

    //! With a name: adds that table at (x, y). With an empty name: adds every selected name of TableList, the
    //! n-th at (x + 20n, y + 20n). Fires the change notification once and returns the last box added or
    //! activated. Raises EGSCQBException when there is no name and no TableList.
    TGSCQBTableModel* AddTables(int x, int y, const QString& tableName);
    //! Adds the given names, the n-th at (x + 20n, y + 20n), as AddTables does with selected names.
    TGSCQBTableModel* AddTables(int x, int y, const QStringList& tableNames);
    //! Closes a box: reports it, removes its links and grid rows, notifies the change and deletes it.
    void RemoveTable(TGSCQBTableModel* box);

    //! Creates a link between field positions of two boxes (Table1 is where the drag started). A pair already
    //! linked in either direction raises EGSCQBException "These tables are already linked!".
    TGSCQBLinkModel* AddLink(TGSCQBTableModel* table1, int field1Index, TGSCQBTableModel* table2,
                             int field2Index);
    //! The link joining the two field positions in either direction, or none.
    [[nodiscard]] TGSCQBLinkModel* FindLink(TGSCQBTableModel* table1, int field1Index,
                                            TGSCQBTableModel* table2, int field2Index) const;
    //! A field list item dropped on a field list: links the source's item to the item at `dropY` (a vertical
    //! offset in the target's list). Dropping on or dragging "*", or a field onto itself, creates nothing.
    TGSCQBLinkModel* DropField(TGSCQBTableModel* source, int sourceItem, TGSCQBTableModel* target, int dropY);
    //! Reports, detaches and deletes one link.
    void RemoveLink(TGSCQBLinkModel* link);
    //! Removes every link touching a box, from the last to the first.
    void RemoveTableLinks(TGSCQBTableModel* box);
    //! Re-places every link touching a box.
    void UpdateLinkPositions(TGSCQBTableModel* box);
    //! Clears the active mark of every box and link.
    void DeselectAll();
    //! Fires OnChange unless ChangeLock is set.
    void DoChange();

    //! Brackets a name that contains a blank, or a dotted part that is not a plain identifier (a letter or
    //! "_" first, then letters, digits, "_" or "$"); a "]" inside is doubled. "*" and plain names stay.
    [[nodiscard]] static QString QuoteName(const QString& name);
    //! The SELECT text, one clause per line: SELECT, FROM (a chain of outer joins on a line of its own),
    //! WHERE, GROUP BY, HAVING, ORDER BY and the closing clause. Raises EGSCQBException when a checked field
    //! has no grid row.
    [[nodiscard]] QStringList BuildSQL() const;
    //! The checks before a built query is applied: the message to show, or empty when it may be applied.
    //! Refused: no table, a table in no link (among several), no field, no shown field.
    [[nodiscard]] QString CheckApply() const;

Q_SIGNALS:
    //! A box was added to Tables.
    void tableAdded(TGSCQBTableModel* box);
    //! A box is about to be deleted; it has already left Tables.
    void tableRemoved(TGSCQBTableModel* box);
    //! A link was added to Links, with both fields set.
    void linkAdded(TGSCQBLinkModel* link);
    //! A link is about to be deleted; it has already left Links.
    void linkRemoved(TGSCQBLinkModel* link);

private:
    TGSCQBTableModel* addTable(const QPoint& pos, const QString& tableName);
    [[nodiscard]] QString chooseAlias(const QString& tableName) const;

    QList<TGSCQBTableModel*> m_tables;     //!< boxes in the order added; owned
    QList<TGSCQBLinkModel*> m_links;       //!< links in the order created; owned
    QString m_optionsClause;               //!< text after "SELECT "
    QString m_closingClause;               //!< last line when not empty
    bool m_changeLock = false;             //!< suppresses DoChange
    QPointer<TGSCQBGridModel> m_fieldGrid; //!< the column grid, dropped when it is destroyed
};
