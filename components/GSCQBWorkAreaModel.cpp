// The query builder's work area: table boxes, links, notifications and the generation of the SELECT text.
#include "GSCQBWorkAreaModel.h"

#include "EGSCQBException.h"
#include "GSCQBConst.h"
#include "GSCQBGridModel.h"
#include "GSCQBLinkModel.h"
#include "GSCQBTableModel.h"

#include <QHash>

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

namespace {

//! A name every engine reads unquoted: a letter or "_" first, then letters, digits, "_" or "$".
bool isPlainIdentifier(QStringView name) {
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; });
}

//! Whether a criteria text could bind differently when more terms are joined to it with AND: an OR outside
//! quotes, brackets and parentheses, or a comment that would swallow the terms after it.
bool needsParentheses(const QString& text) {
    int depth = 0;
    const qsizetype n = text.size();
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && !(text[j] == close && !(j + 1 < n && text[j + 1] == close)))
                j += text[j] == close ? 2 : 1;
            i = j;
            continue;
        }
        if ((c == u'-' && i + 1 < n && text[i + 1] == u'-') ||
            (c == u'/' && i + 1 < n && text[i + 1] == u'*'))
            return true;
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && i + 1 < n &&
                   (text[i + 1] == u'r' || text[i + 1] == u'R') && (i == 0 || !isWord(text[i - 1])) &&
                   (i + 2 >= n || !isWord(text[i + 2]))) {
            return true;
        }
    }
    return false;
}

//! Terms joined with AND; terms that need it are wrapped in parentheses once there is more than one term.
QString joinTerms(const QStringList& terms, const QList<bool>& userText) {
    QString text;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (i > 0)
            text += SqlAnd;
        const bool wrap = terms.size() > 1 && userText[i] && needsParentheses(terms[i]);
        text += wrap ? QLatin1Char('(') + terms[i] + QLatin1Char(')') : terms[i];
    }
    return text;
}

//! The FROM clause in the making: outer links grow chains of joins, every other box is a plain table.
//
// A chain starts with the box of its first outer link that was not yet in a chain; every later step joins
// one box, or a whole other chain in parentheses, with the keyword of its link's join kind, seen from the
// chain: a link whose Table1 is the box being joined has its left and right kinds swapped. A step's ON holds
// its link's condition, and the conditions of later outer links whose two boxes were already in the chain
// (added with AND to the step of the one that joined later). A chain of several joins is nested in
// parentheses, left to right: every engine reads that form, and some need it.
class FromBuilder {
public:
    explicit FromBuilder(const QList<TGSCQBTableModel*>& tables)
        : m_tables(tables) {}

    //! Adds an outer link between two different boxes.
    void addOuterLink(const TGSCQBLinkModel* link, const QString& condition) {
        const TGSCQBTableModel* t1 = link->Table1();
        const TGSCQBTableModel* t2 = link->Table2();
        const int c1 = m_chainOf.value(t1, -1);
        const int c2 = m_chainOf.value(t2, -1);
        if (c1 >= 0 && c1 == c2) {
            placeCondition(c1, t1, t2, condition);
            return;
        }
        if (c1 < 0 && c2 < 0) {
            m_chains.append(Chain{{Step{{}, t1, -1, {}}}, false});
            m_chainOf.insert(t1, int(m_chains.size()) - 1);
            join(int(m_chains.size()) - 1, keyword(link->JoinKind()), t2, -1, condition);
        } else if (c2 < 0) {
            join(c1, keyword(link->JoinKind()), t2, -1, condition);
        } else if (c1 < 0) {
            join(c2, keyword(mirrored(link->JoinKind())), t1, -1, condition);
        } else {
            join(c1, keyword(link->JoinKind()), nullptr, c2, condition);
        }
    }

    //! Adds the condition of an outer link inside one box to the step where its box joined a chain; false
    //! when the box is in no chain or heads one (there is no join whose ON could hold it).
    bool addInnerCondition(const TGSCQBTableModel* box, const QString& condition) {
        const int chain = m_chainOf.value(box, -1);
        return chain >= 0 && placeCondition(chain, box, box, condition);
    }

    //! The FROM line and the lines of the chains after it.
    [[nodiscard]] QStringList lines() const {
        QStringList plain;
        for (const TGSCQBTableModel* box : m_tables) {
            if (!m_chainOf.contains(box))
                plain << boxText(box);
        }
        QStringList chains;
        for (qsizetype i = 0; i < m_chains.size(); ++i) {
            if (!m_chains[i].nested)
                chains << chainText(int(i));
        }
        QStringList result{SqlFrom + plain.join(QStringLiteral(", "))};
        for (const QString& chain : chains) {
            result.last() += result.size() > 1 || !plain.isEmpty() ? QStringLiteral(",") : QString();
            result << chain;
        }
        return result;
    }

private:
    struct Step {
        QString keyword;             //!< " LEFT OUTER JOIN " etc.; empty for the chain's first box
        const TGSCQBTableModel* box; //!< the box joined, or none for a nested chain
        int nested;                  //!< index of the nested chain, or -1
        QStringList conditions;      //!< the ON conditions
    };
    struct Chain {
        QList<Step> steps;
        bool nested; //!< joined into another chain
    };

    static int mirrored(int kind) { return kind == 1 ? 2 : kind == 2 ? 1 : kind; }
    static QString keyword(int kind) {
        return kind == 1 ? SqlLeftOuterJoin : kind == 2 ? SqlRightOuterJoin : SqlFullOuterJoin;
    }
    static QString boxText(const TGSCQBTableModel* box) {
        return TGSCQBWorkAreaModel::QuoteName(box->TableName()) + SqlAs +
               TGSCQBWorkAreaModel::QuoteName(box->TableAlias());
    }

    void join(int chain, const QString& kw, const TGSCQBTableModel* box, int nested,
              const QString& condition) {
        m_chains[chain].steps.append(Step{kw, box, nested, {condition}});
        if (box) {
            m_chainOf.insert(box, chain);
            return;
        }
        m_chains[nested].nested = true;
        for (auto it = m_chainOf.begin(); it != m_chainOf.end(); ++it) {
            if (it.value() == nested)
                it.value() = chain;
        }
    }

    [[nodiscard]] bool contains(int chain, const TGSCQBTableModel* box) const {
        return stepOf(chain, box) >= 0;
    }

    [[nodiscard]] int stepOf(int chain, const TGSCQBTableModel* box) const {
        const QList<Step>& steps = m_chains[chain].steps;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i].box == box || (steps[i].nested >= 0 && contains(steps[i].nested, box)))
                return int(i);
        }
        return -1;
    }

    bool placeCondition(int chain, const TGSCQBTableModel* a, const TGSCQBTableModel* b,
                        const QString& condition) {
        const int sa = stepOf(chain, a);
        const int sb = stepOf(chain, b);
        Step& step = m_chains[chain].steps[std::max(sa, sb)];
        if (sa == sb && step.nested >= 0)
            return placeCondition(step.nested, a, b, condition);
        if (std::max(sa, sb) <= 0)
            return false;
        step.conditions << condition;
        return true;
    }

    [[nodiscard]] QString chainText(int chain) const {
        const QList<Step>& steps = m_chains[chain].steps;
        QString text = boxText(steps[0].box);
        for (qsizetype i = 1; i < steps.size(); ++i) {
            if (i > 1)
                text = QLatin1Char('(') + text + QLatin1Char(')');
            const QString operand = steps[i].box
                                        ? boxText(steps[i].box)
                                        : QLatin1Char('(') + chainText(steps[i].nested) + QLatin1Char(')');
            text += steps[i].keyword + operand + SqlOn + steps[i].conditions.join(SqlAnd);
        }
        return text;
    }

    const QList<TGSCQBTableModel*>& m_tables;
    QList<Chain> m_chains;
    QHash<const TGSCQBTableModel*, int> m_chainOf; //!< the top-level chain holding each chained box
};

} // namespace

QString TGSCQBWorkAreaModel::QuoteName(const QString& name) {
    // A name with a blank is always bracketed. Any other name is bracketed when one of its dotted parts is
    // not a plain identifier ("Unit-Price", "2019", "a]b"): unquoted, such a name would be read as an
    // expression or refused. A "]" inside the brackets is doubled.
    bool plain = !name.contains(QLatin1Char(' '));
    if (plain && !name.isEmpty() && name != SAllColumns) {
        const QStringList parts = name.split(QLatin1Char('.'));
        plain =
            std::all_of(parts.cbegin(), parts.cend(), [](const QString& p) { return isPlainIdentifier(p); });
    }
    if (plain)
        return name;
    QString inner = name;
    inner.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

QStringList TGSCQBWorkAreaModel::BuildSQL() const {
    const TGSCQBGridModel* grid = FieldGrid();
    const bool groupBy = grid && grid->UseGroupBy();

    QString selectText = m_optionsClause;
    bool anyColumn = false;
    QStringList whereTerms;
    QList<bool> whereUserText; // per term: a criteria text (may need parentheses) or a link condition
    QStringList havingTerms;
    QStringList groupTerms;
    QStringList orderEntries; // "n=expression"

    const auto addSelect = [&](const QString& item) {
        if (anyColumn)
            selectText += QStringLiteral(", ");
        selectText += item;
        anyColumn = true;
    };
    const auto addGroup = [&groupTerms](const QString& expression) {
        if (!groupTerms.contains(expression))
            groupTerms << expression;
    };

    // Links. An inner link is a condition of the WHERE clause; outer links build the chains of the FROM
    // clause. An outer link inside one box joins nothing: its condition goes into the ON of the step where
    // its box joined a chain, else it filters in WHERE like an inner link. WHERE keeps the links' order.
    FromBuilder from(m_tables);
    QStringList linkWhere(m_links.size());
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        const TGSCQBLinkModel* link = m_links[i];
        const QString condition = QuoteName(link->Table1()->TableAlias()) + QLatin1Char('.') +
                                  QuoteName(link->Field1()) + link->JoinOpText() +
                                  QuoteName(link->Table2()->TableAlias()) + QLatin1Char('.') +
                                  QuoteName(link->Field2());
        if (link->JoinKind() == 0 || link->SameBox())
            linkWhere[i] = condition;
        else
            from.addOuterLink(link, condition);
    }
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        const TGSCQBLinkModel* link = m_links[i];
        if (link->JoinKind() != 0 && link->SameBox() && from.addInnerCondition(link->Table1(), linkWhere[i]))
            linkWhere[i].clear();
    }
    for (const QString& condition : std::as_const(linkWhere)) {
        if (!condition.isEmpty()) {
            whereTerms << condition;
            whereUserText << false;
        }
    }

    for (const TGSCQBTableModel* box : m_tables) {
        const QString tableAlias = QuoteName(box->TableAlias());
        for (int i = 0; i < box->FieldCount(); ++i) {
            if (!box->Checked(i))
                continue;
            const QString item = box->Field(i);
            const QString expression = tableAlias + QLatin1Char('.') + QuoteName(item);
            if (!grid) {
                addSelect(expression);
                continue;
            }
            const int row = grid->FindRow(item, box->TableName());
            if (row < 0)
                throw EGSCQBException(Format(SRowNotFound, {item, box->TableName()}));

            const bool star = item == SAllColumns;
            const QString columnAlias = grid->Cells(TGSCQBGridModel::ColAlias, row);
            const bool aliasApplies = !columnAlias.isEmpty() && (groupBy || !star);
            const bool shown = grid->Cells(TGSCQBGridModel::ColOutput, row) == SShow;
            QString groupCell = grid->Cells(TGSCQBGridModel::ColGroupBy, row);
            // A cleared Group By cell groups like "Group By": an aggregate needs a function name. "*" can
            // only be counted.
            if (groupBy && star && (groupCell.isEmpty() || groupCell == SGroupBy))
                groupCell = SCount;
            const bool aggregate = groupBy && !groupCell.isEmpty() && groupCell != SGroupBy;
            const QString value =
                aggregate ? groupCell + QLatin1Char('(') + (star ? item : expression) + QLatin1Char(')')
                          : expression;

            if (shown) {
                if (groupBy && !aggregate)
                    addGroup(expression);
                addSelect(aliasApplies ? value + SqlAs + QuoteName(columnAlias) : value);
            }

            // ORDER BY names a shown column by its alias; anything else by its value. A sorted column that
            // is neither shown nor aggregated still has to be grouped for the sort to mean anything.
            const QString sortType = grid->Cells(TGSCQBGridModel::ColSortType, row);
            if (!sortType.isEmpty() && sortType != SUnsorted) {
                if (groupBy && !aggregate)
                    addGroup(expression);
                const QString orderBy = shown && aliasApplies ? QuoteName(columnAlias) : value;
                orderEntries << grid->Cells(TGSCQBGridModel::ColSortOrder, row) + QLatin1Char('=') + orderBy +
                                    (sortType == SAscending ? QString() : SqlDesc);
            }
            // Criteria filter the rows by the column's value (WHERE cannot see aliases); on an aggregate they
            // filter the groups.
            const QString criteria = grid->Cells(TGSCQBGridModel::ColCriteria, row);
            if (!criteria.isEmpty()) {
                if (aggregate) {
                    havingTerms << value + QLatin1Char(' ') + criteria;
                } else {
                    whereTerms << expression + QLatin1Char(' ') + criteria;
                    whereUserText << true;
                }
            }
        }
    }

    QStringList lines;
    lines << SqlSelect + selectText;
    lines << from.lines();
    if (!whereTerms.isEmpty())
        lines << SqlWhere + joinTerms(whereTerms, whereUserText);
    if (!groupTerms.isEmpty())
        lines << SqlGroupBy + groupTerms.join(QStringLiteral(", "));
    if (!havingTerms.isEmpty())
        lines << SqlHaving + joinTerms(havingTerms, QList<bool>(havingTerms.size(), true));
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
