// SQL generation of the query builder: the SELECT text built from boxes, links and grid rows, line by line.
#include "EGSCQBException.h"
#include "QBFixture.h"

#include <QTest>

#include <functional>

using Setup = std::function<void(QBFixture&)>;
Q_DECLARE_METATYPE(Setup)

namespace {
using G = TGSCQBGridModel;

void cell(QBFixture& f, TGSCQBTableModel* box, const QString& field, int col, const QString& value) {
    f.grid->SetEditText(col, f.row(box, field), value);
}

//! Customers (C) and Orders (O) with CompanyName aliased Name, OrderDate sorted descending first and Freight
//! hidden with the criteria "> 100", joined on CustomerID with the given join kind.
void workedExample(QBFixture& f, int joinKind) {
    auto* c = f.add(QStringLiteral("Customers"));
    auto* o = f.add(QStringLiteral("Orders"));
    f.link(c, QStringLiteral("CustomerID"), o, QStringLiteral("CustomerID"))->SetJoinKind(joinKind);
    f.check(c, QStringLiteral("CompanyName"));
    f.check(o, QStringLiteral("OrderDate"));
    f.check(o, QStringLiteral("Freight"));
    cell(f, c, QStringLiteral("CompanyName"), G::ColAlias, QStringLiteral("Name"));
    cell(f, o, QStringLiteral("OrderDate"), G::ColSortType, QStringLiteral("Descending"));
    f.grid->ToggleOutput(f.row(o, QStringLiteral("Freight")));
    cell(f, o, QStringLiteral("Freight"), G::ColCriteria, QStringLiteral("> 100"));
}
} // namespace

class tst_GSCQBBuildSQL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quoteName_data();
    void quoteName();
    void buildSQL_data();
    void buildSQL();
    void checkedFieldWithoutRowFails();
    void generationFollowsEveryChange();
};

void tst_GSCQBBuildSQL::quoteName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain_name_unchanged") << "Orders"
                                          << "Orders";
    QTest::newRow("blank_is_bracketed") << "Order Details"
                                        << "[Order Details]";
    QTest::newRow("reserved_word_not_bracketed") << "Select"
                                                 << "Select";
    QTest::newRow("other_characters_not_bracketed") << "Unit-Price$"
                                                    << "Unit-Price$";
    QTest::newRow("existing_brackets_not_considered") << "[Order Details]"
                                                      << "[[Order Details]]";
    QTest::newRow("star_unchanged") << "*"
                                    << "*";
}

void tst_GSCQBBuildSQL::quoteName() {
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(TGSCQBWorkAreaModel::QuoteName(name), quoted);
}

void tst_GSCQBBuildSQL::buildSQL_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("sql");

    QTest::newRow("worked_example_inner_join")
        << Setup([](QBFixture& f) { workedExample(f, 0); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM Customers AS C, Orders AS O",
                       "WHERE C.CustomerID=O.CustomerID AND O.Freight > 100", "ORDER BY O.OrderDate desc"};

    QTest::newRow("worked_example_left_outer_join")
        << Setup([](QBFixture& f) { workedExample(f, 1); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.Freight > 100", "ORDER BY O.OrderDate desc"};

    QTest::newRow("right_and_full_outer_keywords_and_operator")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* l = f.link(o, "CustomerID", c, "CustomerID");
               l->SetJoin(5, 2);
               f.check(c, "City");
           })
        << QStringList{"SELECT C.City", "FROM ",
                       "Orders AS O RIGHT OUTER JOIN Customers AS C ON O.CustomerID<>C.CustomerID"};

    QTest::newRow("full_outer_join")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(3);
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT O.OrderID", "FROM ",
                       "Customers AS C FULL OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID"};

    QTest::newRow("empty_work_area") << Setup([](QBFixture&) {}) << QStringList{"SELECT ", "FROM "};

    QTest::newRow("options_and_closing_clause") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("DISTINCT ");
        f.workArea->SetClosingClause("LIMIT 10");
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "CompanyName");
    }) << QStringList{"SELECT DISTINCT C.CompanyName, C.City", "FROM Customers AS C", "LIMIT 10"};

    QTest::newRow("empty_work_area_with_clauses") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("TOP 5 ");
        f.workArea->SetClosingClause("FOR BROWSE");
    }) << QStringList{"SELECT TOP 5 ", "FROM ", "FOR BROWSE"};

    QTest::newRow("names_with_blanks_bracketed_everywhere")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               d->SetTableAlias("Det Line");
               f.link(o, "OrderID", d, "OrderID")->SetJoinKind(1);
               f.check(d, "Unit Price");
               cell(f, d, "Unit Price", G::ColAlias, "Unit Cost");
               cell(f, d, "Unit Price", G::ColSortType, "Ascending");
               cell(f, d, "Unit Price", G::ColCriteria, "> 2");
           })
        << QStringList{"SELECT [Det Line].[Unit Price] AS [Unit Cost]", "FROM ",
                       "Orders AS O LEFT OUTER JOIN [Order Details] AS [Det Line] ON "
                       "O.OrderID=[Det Line].OrderID",
                       "WHERE [Det Line].[Unit Price] > 2", "ORDER BY [Unit Cost]"};

    QTest::newRow("alias_with_blank_quoted_in_from_list") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        c->SetTableAlias("My C");
        f.check(c, "City");
    }) << QStringList{"SELECT [My C].City", "FROM Customers AS [My C]"};

    QTest::newRow("select_order_follows_boxes_and_field_lists_not_rows")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               auto* c = f.add("Customers");
               f.link(o, "CustomerID", c, "CustomerID");
               f.check(c, "City");
               f.check(o, "Freight");
               f.check(o, "OrderID");
               f.check(c, "CustomerID");
           })
        << QStringList{"SELECT O.OrderID, O.Freight, C.CustomerID, C.City",
                       "FROM Orders AS O, Customers AS C", "WHERE O.CustomerID=C.CustomerID"};

    QTest::newRow("star_without_grouping_never_aliased") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        f.check(c, "*");
        cell(f, c, "*", G::ColAlias, "Everything");
    }) << QStringList{"SELECT C.*", "FROM Customers AS C"};

    QTest::newRow("star_with_grouping_counts") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "*");
        f.grid->SetUseGroupBy(true);
        cell(f, c, "*", G::ColAlias, "N");
    }) << QStringList{"SELECT Count(*) AS N, C.City", "FROM Customers AS C", "GROUP BY C.City"};

    QTest::newRow("group_by_lists_expressions_never_aliases")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID");
               f.grid->SetUseGroupBy(true);
               f.check(c, "CompanyName");
               f.check(c, "City");
               f.check(o, "Freight");
               f.check(o, "OrderDate");
               cell(f, c, "CompanyName", G::ColAlias, "Name");
               f.grid->ToggleOutput(f.row(c, "City")); // hidden: not grouped
               cell(f, o, "Freight", G::ColGroupBy, "Sum");
               cell(f, o, "Freight", G::ColAlias, "Total");
               cell(f, o, "OrderDate", G::ColGroupBy, "Max");
               cell(f, o, "OrderDate", G::ColSortType, "Descending");
           })
        << QStringList{"SELECT C.CompanyName AS Name, Max(O.OrderDate), Sum(O.Freight) AS Total",
                       "FROM Customers AS C, Orders AS O", "WHERE C.CustomerID=O.CustomerID",
                       "GROUP BY C.CompanyName", "ORDER BY Max(O.OrderDate) desc"};

    QTest::newRow("shown_alias_sorts_criteria_use_column") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        cell(f, o, "Freight", G::ColSortType, "Ascending");
        cell(f, o, "Freight", G::ColCriteria, "=5");
    }) << QStringList{"SELECT O.Freight AS F", "FROM Orders AS O", "WHERE O.Freight =5", "ORDER BY F"};

    QTest::newRow("hidden_alias_sorts_and_filters_by_column")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               f.check(o, "OrderID");
               f.check(o, "Freight");
               cell(f, o, "Freight", G::ColAlias, "F");
               f.grid->ToggleOutput(f.row(o, "Freight"));
               cell(f, o, "Freight", G::ColSortType, "Descending");
               cell(f, o, "Freight", G::ColCriteria, "> 100");
           })
        << QStringList{"SELECT O.OrderID", "FROM Orders AS O", "WHERE O.Freight > 100",
                       "ORDER BY O.Freight desc"};

    QTest::newRow("two_outer_links_two_join_lines")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* k = f.add("Categories");
               auto* p = f.add("Products");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(k, "CategoryID", p, "CategoryID")->SetJoinKind(1);
               f.check(c, "City");
               f.check(p, "ProductID");
           })
        << QStringList{"SELECT C.City, P.ProductID", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID,",
                       "Categories AS C1 LEFT OUTER JOIN Products AS P ON C1.CategoryID=P.CategoryID"};

    QTest::newRow("outer_joined_box_left_out_of_from_list")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(o, "OrderID", d, "OrderID");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(2);
               f.check(d, "OrderID");
           })
        << QStringList{"SELECT O1.OrderID", "FROM [Order Details] AS O1,",
                       "Customers AS C RIGHT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.OrderID=O1.OrderID"};

    QTest::newRow("order_by_follows_sort_numbers_not_rows")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               for (const char* field : {"OrderID", "CustomerID", "OrderDate", "Freight"})
                   f.check(o, field);
               cell(f, o, "OrderID", G::ColSortType, "Ascending");     // 1
               cell(f, o, "CustomerID", G::ColSortType, "Descending"); // 2
               cell(f, o, "Freight", G::ColSortType, "Ascending");     // 3
               cell(f, o, "Freight", G::ColSortOrder, "1");            // Freight 1, OrderID 3
               cell(f, o, "OrderID", G::ColSortOrder, "2");            // swap with CustomerID
           })
        << QStringList{"SELECT O.OrderID, O.CustomerID, O.OrderDate, O.Freight", "FROM Orders AS O",
                       "ORDER BY O.Freight, O.OrderID, O.CustomerID desc"};

    QTest::newRow("no_grid_selects_checked_fields_only") << Setup([](QBFixture& f) {
        f.workArea->SetFieldGrid(nullptr);
        auto* d = f.add("Order Details");
        f.check(d, "Unit Price");
        f.check(d, "*");
    }) << QStringList{"SELECT O.*, O.[Unit Price]", "FROM [Order Details] AS O"};
}

void tst_GSCQBBuildSQL::buildSQL() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, sql);
    QBFixture f;
    setup(f);
    QCOMPARE(f.workArea->BuildSQL(), sql);
}

void tst_GSCQBBuildSQL::checkedFieldWithoutRowFails() {
    QBFixture f;
    auto* o = f.add("Order Details");
    f.check(o, "OrderID");
    f.check(o, "Unit Price");
    // The row goes behind the box's back: generation must refuse rather than emit a partial query.
    f.grid->RemoveRow("Unit Price", "Order Details");
    try {
        (void)f.workArea->BuildSQL();
        QFAIL("BuildSQL accepted a checked field without a row");
    } catch (const EGSCQBException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Can't find row for column \"Unit Price\" in table \"Order Details\""));
    }
}

void tst_GSCQBBuildSQL::generationFollowsEveryChange() {
    // Unchecking, closing a box and removing a link are all reflected in the next generation.
    QBFixture f;
    auto* c = f.add("Customers");
    auto* o = f.add("Orders");
    f.link(c, "CustomerID", o, "CustomerID");
    f.check(c, "City");
    f.check(o, "Freight");
    f.check(c, "City", false);
    QCOMPARE(f.workArea->BuildSQL().first(), QStringLiteral("SELECT O.Freight"));
    o->CloseBtnClick();
    QCOMPARE(f.workArea->BuildSQL(), (QStringList{"SELECT ", "FROM Customers AS C"}));
    QVERIFY(f.grid->IsEmpty());
}

QTEST_GUILESS_MAIN(tst_GSCQBBuildSQL)
#include "tst_GSCQBBuildSQL.moc"
