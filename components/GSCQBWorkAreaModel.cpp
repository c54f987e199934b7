// The query builder's work area: table boxes, links, notifications and the generation of the SELECT text.
#include "GSCQBWorkAreaModel.h"

#include "EGSCQBException.h"
#include "GSCQBConst.h"
#include "GSCQBGridModel.h"
#include "GSCQBLinkModel.h"
#include "GSCQBTableModel.h"

#include <algorithm>
#include <exception>

using namespace GSCQBConst;

TGSCQBWorkAreaModel::TGSCQBWorkAreaModel(QObject* parent)
    : QObject(parent) {}

TGSCQBWorkAreaModel::~TGSCQBWorkAreaModel() {
    // Tear down quietly: no event handler may see a half-destroyed work area.
    OnChange = nullptr;
    OnRemoveTable = nullptr;
    OnRemoveLink = nullptr;
    const auto links = m_links;
    m_links.clear();
    qDeleteAll(links);
    const auto tables = m_tables;
    m_tables.clear();
    qDeleteAll(tables);
}

TGSCQBTableModel* TGSCQBWorkAreaModel::FindTable(const QString& tableName) const {
    for (TGSCQBTableModel* box : m_tables) {
        if (box->TableName() == tableName)
            return box;
    }
    return nullptr;
}

TGSCQBTableModel* TGSCQBWorkAreaModel::FindAlias(const QString& alias) const {
    for (TGSCQBTableModel* box : m_tables) {
        if (box->TableAlias().compare(alias, Qt::CaseInsensitive) == 0)
            return box;
    }
    return nullptr;
}

void TGSCQBWorkAreaModel::SetOptionsClause(const QString& clause) {
    m_optionsClause = clause;
    DoChange();
}

void TGSCQBWorkAreaModel::SetClosingClause(const QString& clause) {
    m_closingClause = clause;
    DoChange();
}

TGSCQBGridModel* TGSCQBWorkAreaModel::FieldGrid() const {
    return m_fieldGrid.data();
}

void TGSCQBWorkAreaModel::SetFieldGrid(TGSCQBGridModel* grid) {
    if (m_fieldGrid == grid)
        return;
    TGSCQBGridModel* old = m_fieldGrid.data();
    m_fieldGrid = grid;
    // Keep the two references mutual: the old grid forgets this work area, the new one points at it.
    if (old && old->WorkArea() == this)
        old->SetWorkArea(nullptr);
    if (grid && grid->WorkArea() != this)
        grid->SetWorkArea(this);
}

TGSCQBTableModel* TGSCQBWorkAreaModel::AddTables(int x, int y, const QString& tableName) {
    if (!tableName.isEmpty())
        return AddTables(x, y, QStringList{tableName});
    if (!TableList)
        throw EGSCQBException(STableListNotAssigned);
    return AddTables(x, y, TableList());
}

TGSCQBTableModel* TGSCQBWorkAreaModel::AddTables(int x, int y, const QStringList& tableNames) {
    TGSCQBTableModel* last = nullptr;
    QStringList failures;
    for (int n = 0; n < tableNames.size(); ++n) {
        // Every name counts for the offset, also one that only activates its box or fails.
        try {
            last = addTable(QPoint(x + 20 * n, y + 20 * n), tableNames[n]);
        } catch (const EGSCQBException& e) {
            failures << e.message();
        }
    }
    DoChange();
    if (!failures.isEmpty()) {
        if (!OnShowError)
            throw EGSCQBException(failures.first());
        for (const QString& message : failures)
            OnShowError(this, message);
    }
    return last;
}

TGSCQBTableModel* TGSCQBWorkAreaModel::addTable(const QPoint& pos, const QString& tableName) {
    if (TGSCQBTableModel* existing = FindTable(tableName)) {
        existing->SetActive(true);
        return existing;
    }
    if (OnAddTable)
        OnAddTable(this, tableName);

    auto* box = new TGSCQBTableModel(this, tableName);
    box->m_tableAlias = chooseAlias(tableName);
    m_tables.append(box);
    try {
        box->SetActive(true);
        box->m_bounds.moveTopLeft(pos);

        QStringList fields{SAllColumns};
        if (OnGetTableFields)
            OnGetTableFields(this, tableName, fields);
        fields.removeAll(QString());
        if (fields.isEmpty() || fields.first() != SAllColumns)
            fields.prepend(SAllColumns);
        if (fields.size() <= 1)
            throw EGSCQBException(Format(SNoFields, {tableName}));
        box->setFieldList(fields);

        QRect& r = box->m_bounds;
        r.setHeight(std::min(int(fields.size()) * TGSCQBTableModel::ItemHeight + 28, r.height()));
        const int textWidth = TextWidth ? TextWidth(tableName) : int(tableName.size()) * 7;
        if (r.width() - 34 < textWidth)
            r.setWidth(textWidth + 34);
    } catch (const std::exception& e) {
        // The half-made box is discarded; its listeners hear of it going as they heard of it coming.
        m_tables.removeOne(box);
        delete box;
        if (OnRemoveTable)
            OnRemoveTable(this, tableName);
        if (const auto* qb = dynamic_cast<const EGSCQBException*>(&e))
            throw EGSCQBException(qb->message());
        throw EGSCQBException(QString::fromLocal8Bit(e.what()));
    }
    Q_EMIT tableAdded(box);
    return box;
}

QString TGSCQBWorkAreaModel::chooseAlias(const QString& tableName) const {
    // The alias is the name's first character, or its first letter when it starts otherwise ("2019 Sales"
    // gets "S"), or "T" for a name without letters: no engine needs it quoted or reads it as a number.
    QString first = QStringLiteral("T");
    if (!tableName.isEmpty() && (tableName.front().isLetter() || tableName.front() == u'_')) {
        first = tableName.front();
    } else {
        const auto letter =
            std::find_if(tableName.cbegin(), tableName.cend(), [](QChar c) { return c.isLetter(); });
        if (letter != tableName.cend())
            first = *letter;
    }
    if (!FindAlias(first))
        return first;
    // Numbers go on past 255 when needed: every box gets an alias of its own.
    for (int n = 1;; ++n) {
        const QString candidate = first + QString::number(n);
        if (!FindAlias(candidate))
            return candidate;
    }
}

void TGSCQBWorkAreaModel::RemoveTable(TGSCQBTableModel* box) {
    if (!box || !m_tables.contains(box))
        return;
    const QString name = box->TableName();
    if (OnRemoveTable)
        OnRemoveTable(this, name);
    RemoveTableLinks(box);
    m_tables.removeOne(box);
    if (TGSCQBGridModel* grid = FieldGrid())
        grid->RemoveTableRows(name);
    DoChange();
    Q_EMIT tableRemoved(box);
    delete box;
}

TGSCQBLinkModel* TGSCQBWorkAreaModel::AddLink(TGSCQBTableModel* table1, int field1Index,
                                              TGSCQBTableModel* table2, int field2Index) {
    Q_ASSERT(m_tables.contains(table1) && m_tables.contains(table2));
    if (!m_tables.contains(table1) || !m_tables.contains(table2))
        return nullptr;
    if (FindLink(table1, field1Index, table2, field2Index))
        throw EGSCQBException(SAlreadyLinked);
    // Both fields are checked before anyone hears of the link, so a refused link leaves no trace.
    const QString field1 = table1->Field(field1Index);
    const QString field2 = table2->Field(field2Index);
    if (field1Index <= 0 || field1Index >= table1->FieldCount())
        throw EGSCQBException(Format(SFieldNotFound, {field1, table1->TableName()}));
    if (field2Index <= 0 || field2Index >= table2->FieldCount())
        throw EGSCQBException(Format(SFieldNotFound, {field2, table2->TableName()}));
    if (OnAddLink)
        OnAddLink(this, table1->TableName(), table2->TableName(), field1, field2);

    auto* link = new TGSCQBLinkModel(this, table1, table2);
    m_links.append(link);
    // The link is announced once, complete: no notification shows a link with only one field set. The fields
    // are set by position: a lookup by name could bind "ID" for a dragged "id".
    const bool lock = m_changeLock;
    m_changeLock = true;
    link->SetField1Index(field1Index);
    link->SetField2Index(field2Index);
    m_changeLock = lock;
    link->SetActive(true);
    Q_EMIT linkAdded(link);
    DoChange();
    return link;
}

TGSCQBLinkModel* TGSCQBWorkAreaModel::FindLink(TGSCQBTableModel* table1, int field1Index,
                                               TGSCQBTableModel* table2, int field2Index) const {
    for (TGSCQBLinkModel* link : m_links) {
        const bool same = link->Table1() == table1 && link->Field1Index() == field1Index &&
                          link->Table2() == table2 && link->Field2Index() == field2Index;
        const bool reversed = link->Table1() == table2 && link->Field1Index() == field2Index &&
                              link->Table2() == table1 && link->Field2Index() == field1Index;
        if (same || reversed)
            return link;
    }
    return nullptr;
}

TGSCQBLinkModel* TGSCQBWorkAreaModel::DropField(TGSCQBTableModel* source, int sourceItem,
                                                TGSCQBTableModel* target, int dropY) {
    if (!source || !target || sourceItem <= 0 || sourceItem >= source->FieldCount())
        return nullptr;
    const int targetItem = target->ItemAtY(dropY);
    if (targetItem <= 0)
        return nullptr;
    if (source == target && targetItem == sourceItem)
        return nullptr;
    return AddLink(source, sourceItem, target, targetItem);
}

void TGSCQBWorkAreaModel::RemoveLink(TGSCQBLinkModel* link) {
    if (!link || !m_links.contains(link))
        return;
    if (OnRemoveLink)
        OnRemoveLink(this, link->Table1()->TableName(), link->Table2()->TableName(), link->Field1(),
                     link->Field2());
    m_links.removeOne(link);
    DoChange();
    Q_EMIT linkRemoved(link);
    delete link;
}

void TGSCQBWorkAreaModel::RemoveTableLinks(TGSCQBTableModel* box) {
    for (qsizetype i = m_links.size() - 1; i >= 0; --i) {
        if (i >= m_links.size())
            continue; // a handler removed more than one link
        TGSCQBLinkModel* link = m_links[i];
        if (link->Table1() == box || link->Table2() == box)
            RemoveLink(link);
    }
}

void TGSCQBWorkAreaModel::UpdateLinkPositions(TGSCQBTableModel* box) {
    for (TGSCQBLinkModel* link : m_links) {
        if ((link->Table1() == box || link->Table2() == box) && link->Field1Index() > 0 &&
            link->Field2Index() > 0)
            link->UpdatePosition();
    }
}

void TGSCQBWorkAreaModel::DeselectAll() {
    for (TGSCQBTableModel* box : m_tables) {
        if (box->m_active) {
            box->m_active = false;
            Q_EMIT box->changed();
        }
    }
    for (TGSCQBLinkModel* link : m_links) {
        if (link->m_active) {
            link->m_active = false;
            Q_EMIT link->changed();
        }
    }
}

void TGSCQBWorkAreaModel::DoChange() {
    if (OnChange && !m_changeLock)
        OnChange(this);
}

QString TGSCQBWorkAreaModel::QuoteName(const QString& name) {
    if (name.contains(QLatin1Char(' ')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    return name;
}

QStringList TGSCQBWorkAreaModel::BuildSQL() const {
    const TGSCQBGridModel* grid = FieldGrid();
    const bool groupBy = grid && grid->UseGroupBy();

    QString selectText = m_optionsClause;
    bool anyColumn = false;
    QString fromText;
    QString whereText;
    QString groupText;
    QStringList orderEntries; // "n=expression"
    QStringList outerAliases; // quoted aliases of the boxes that take part in an outer join
    QStringList joinLines;

    const auto addWhere = [&whereText](const QString& condition) {
        if (!whereText.isEmpty())
            whereText += SqlAnd;
        whereText += condition;
    };
    const auto addSelect = [&](const QString& item) {
        if (anyColumn)
            selectText += QStringLiteral(", ");
        selectText += item;
        anyColumn = true;
    };

    // Inner links filter in WHERE; every outer link is a join line of its own, naming both of its tables.
    for (const TGSCQBLinkModel* link : m_links) {
        const QString a1 = QuoteName(link->Table1()->TableAlias());
        const QString a2 = QuoteName(link->Table2()->TableAlias());
        const QString condition = a1 + QLatin1Char('.') + QuoteName(link->Field1()) + link->JoinOpText() +
                                  a2 + QLatin1Char('.') + QuoteName(link->Field2());
        if (link->JoinKind() == 0) {
            addWhere(condition);
            continue;
        }
        if (!outerAliases.contains(a1))
            outerAliases << a1;
        if (!outerAliases.contains(a2))
            outerAliases << a2;
        const QString& keyword = link->JoinKind() == 1   ? SqlLeftOuterJoin
                                 : link->JoinKind() == 2 ? SqlRightOuterJoin
                                                         : SqlFullOuterJoin;
        joinLines << QuoteName(link->Table1()->TableName()) + SqlAs + a1 + keyword +
                         QuoteName(link->Table2()->TableName()) + SqlAs + a2 + SqlOn + condition;
    }

    for (const TGSCQBTableModel* box : m_tables) {
        for (int i = 0; i < box->FieldCount(); ++i) {
            if (!box->Checked(i))
                continue;
            const QString item = box->Field(i);
            if (!grid) {
                addSelect(box->TableAlias() + QLatin1Char('.') + item);
                continue;
            }
            QString expression = QuoteName(box->TableAlias()) + QLatin1Char('.') + QuoteName(item);
            const int row = grid->FindRow(item, box->TableName());
            if (row < 0)
                throw EGSCQBException(Format(SRowNotFound, {item, box->TableName()}));

            const QString columnAlias = grid->Cells(TGSCQBGridModel::ColAlias, row);
            const bool aliasApplies = !columnAlias.isEmpty() && (groupBy || item != SAllColumns);
            if (grid->Cells(TGSCQBGridModel::ColOutput, row) == SShow) {
                const QString groupCell = grid->Cells(TGSCQBGridModel::ColGroupBy, row);
                // A cleared Group By cell groups like "Group By": an aggregate needs a function name.
                const bool aggregate = groupBy && !groupCell.isEmpty() && groupCell != SGroupBy;
                QString selectItem = expression;
                if (aggregate) {
                    selectItem = groupCell + QLatin1Char('(') + (item == SAllColumns ? item : expression) +
                                 QLatin1Char(')');
                } else if (groupBy) {
                    if (!groupText.isEmpty())
                        groupText += QStringLiteral(", ");
                    groupText += expression;
                }
                if (aliasApplies)
                    selectItem += SqlAs + columnAlias;
                addSelect(selectItem);
            }

            // Shown or not, a column with an alias is sorted and filtered by that alias.
            if (aliasApplies)
                expression = columnAlias;
            const QString sortType = grid->Cells(TGSCQBGridModel::ColSortType, row);
            if (!sortType.isEmpty() && sortType != SUnsorted) {
                orderEntries << grid->Cells(TGSCQBGridModel::ColSortOrder, row) + QLatin1Char('=') +
                                    expression + (sortType == SAscending ? QString() : SqlDesc);
            }
            const QString criteria = grid->Cells(TGSCQBGridModel::ColCriteria, row);
            if (!criteria.isEmpty())
                addWhere(expression + QLatin1Char(' ') + criteria);
        }
        // A box joined by an outer link is named by its join line instead.
        if (!outerAliases.contains(QuoteName(box->TableAlias()))) {
            if (!fromText.isEmpty())
                fromText += QStringLiteral(", ");
            fromText += QuoteName(box->TableName()) + SqlAs + box->TableAlias();
        }
    }

    QStringList lines;
    lines << SqlSelect + selectText;
    lines << SqlFrom + fromText;
    lines << joinLines;
    if (!whereText.isEmpty())
        lines << SqlWhere + whereText;
    if (!groupText.isEmpty())
        lines << SqlGroupBy + groupText;
    if (!orderEntries.isEmpty()) {
        std::stable_sort(orderEntries.begin(), orderEntries.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QString orderText;
        for (int k = 1; k <= orderEntries.size(); ++k) {
            const QString prefix = QString::number(k) + QLatin1Char('=');
            const auto it = std::find_if(orderEntries.cbegin(), orderEntries.cend(),
                                         [&prefix](const QString& e) { return e.startsWith(prefix); });
            if (it == orderEntries.cend())
                continue; // a missing number adds nothing, not an empty item
            if (!orderText.isEmpty())
                orderText += QStringLiteral(", ");
            orderText += it->mid(prefix.size());
        }
        if (!orderText.isEmpty())
            lines << SqlOrderBy + orderText;
    }
    if (!m_closingClause.isEmpty())
        lines << m_closingClause;
    return lines;
}

QString TGSCQBWorkAreaModel::CheckApply() const {
    if (m_tables.isEmpty())
        return SNoTables;
    if (m_tables.size() > 1) {
        QString unlinked;
        for (const TGSCQBTableModel* box : m_tables) {
            const bool linked =
                std::any_of(m_links.cbegin(), m_links.cend(), [box](const TGSCQBLinkModel* l) {
                    return l->Table1()->TableName() == box->TableName() ||
                           l->Table2()->TableName() == box->TableName();
                });
            if (!linked)
                unlinked += box->TableName() + QLatin1Char(' ');
        }
        if (!unlinked.isEmpty())
            return SUnlinkedTables + unlinked;
    }
    const TGSCQBGridModel* grid = FieldGrid();
    const bool noFields =
        grid ? grid->IsEmpty()
             : std::none_of(m_tables.cbegin(), m_tables.cend(), [](const TGSCQBTableModel* b) {
                   for (int i = 0; i < b->FieldCount(); ++i) {
                       if (b->Checked(i))
                           return true;
                   }
                   return false;
               });
    if (noFields)
        return SNoFieldsSelected;
    // Without a shown column the query would be "SELECT " followed by nothing.
    if (grid) {
        bool anyShown = false;
        for (int r = 1; r < grid->RowCount() && !anyShown; ++r)
            anyShown = grid->Cells(TGSCQBGridModel::ColOutput, r) == SShow;
        if (!anyShown)
            return SNoFieldsShown;
    }
    return {};
}
