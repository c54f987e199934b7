// SQL generation of the query builder: the SELECT text built from boxes, links and grid rows, line by line.
#include "EGSCQBException.h"
#include "QBFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    void initTestCase();
    void cleanupTestCase();
    void quoteName_data();
    void quoteName();
    void buildSQL_data();
    void buildSQL();
    void checkedFieldWithoutRowFails();
    void generationFollowsEveryChange();
};

// The fixture's tables as a real SQLite database: every generated query that should run is run on it.
void tst_GSCQBBuildSQL::initTestCase() {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "qbsql");
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    QSqlQuery q(db);
    const QStringList script{
        "CREATE TABLE Customers (CustomerID INTEGER, CompanyName TEXT, City TEXT)",
        "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER, OrderDate TEXT, Freight REAL)",
        "CREATE TABLE [Order Details] (OrderID INTEGER, [Unit Price] REAL)",
        "CREATE TABLE Categories (CategoryID INTEGER, CategoryName TEXT)",
        "CREATE TABLE Products (ProductID INTEGER, CategoryID INTEGER)",
        "INSERT INTO Customers VALUES (1, 'Alfreds', 'Berlin'), (2, 'Bon app', 'Marseille'), (3, "
        "'Chop-suey', 'Bern')",
        "INSERT INTO Orders VALUES (10, 1, '2024-01-02', 150.5), (11, 1, '2024-02-03', 20), (12, 2, "
        "'2024-03-04', 101)",
        "INSERT INTO [Order Details] VALUES (10, 3.5), (10, 7), (12, 1.25), (13, 9)",
        "INSERT INTO Categories VALUES (1, 'Beverages'), (2, 'Condiments')",
        "INSERT INTO Products VALUES (1, 1), (2, 1), (3, 3)",
    };
    for (const QString& sql : script)
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

void tst_GSCQBBuildSQL::cleanupTestCase() {
    QSqlDatabase::database("qbsql").close();
    QSqlDatabase::removeDatabase("qbsql");
}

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
    QTest::addColumn<int>(
        "rows"); // rows the query returns on the fixture database; -1: no runnable query, not run

    QTest::newRow("worked_example_inner_join")
        << Setup([](QBFixture& f) { workedExample(f, 0); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM Customers AS C, Orders AS O",
                       "WHERE C.CustomerID=O.CustomerID AND O.Freight > 100", "ORDER BY O.OrderDate desc"}
        << 2;

    QTest::newRow("worked_example_left_outer_join")
        << Setup([](QBFixture& f) { workedExample(f, 1); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.Freight > 100", "ORDER BY O.OrderDate desc"}
        << 2;

    QTest::newRow("right_and_full_outer_keywords_and_operator")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* l = f.link(o, "CustomerID", c, "CustomerID");
               l->SetJoin(5, 2);
               f.check(c, "City");
           })
        << QStringList{"SELECT C.City", "FROM ",
                       "Orders AS O RIGHT OUTER JOIN Customers AS C ON O.CustomerID<>C.CustomerID"}
        << 6;

    QTest::newRow("full_outer_join")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(3);
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT O.OrderID", "FROM ",
                       "Customers AS C FULL OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID"}
        << 4;

    QTest::newRow("empty_work_area") << Setup([](QBFixture&) {}) << QStringList{"SELECT ", "FROM "} << -1;

    QTest::newRow("options_and_closing_clause") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("DISTINCT ");
        f.workArea->SetClosingClause("LIMIT 10");
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "CompanyName");
    }) << QStringList{"SELECT DISTINCT C.CompanyName, C.City", "FROM Customers AS C", "LIMIT 10"}
                                                << 3;

    QTest::newRow("empty_work_area_with_clauses") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("TOP 5 ");
        f.workArea->SetClosingClause("FOR BROWSE");
    }) << QStringList{"SELECT TOP 5 ", "FROM ", "FOR BROWSE"}
                                                  << -1;

    QTest::newRow("names_with_blanks_bracketed_where_quoted")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               d->SetTableAlias("Det Line");
               f.link(o, "OrderID", d, "OrderID")->SetJoinKind(1);
               f.check(d, "Unit Price");
               cell(f, d, "Unit Price", G::ColSortType, "Ascending");
               cell(f, d, "Unit Price", G::ColCriteria, "> 2");
           })
        << QStringList{"SELECT [Det Line].[Unit Price]", "FROM ",
                       "Orders AS O LEFT OUTER JOIN [Order Details] AS [Det Line] ON "
                       "O.OrderID=[Det Line].OrderID",
                       "WHERE [Det Line].[Unit Price] > 2", "ORDER BY [Det Line].[Unit Price]"}
        << 2;

    QTest::newRow("table_and_column_aliases_written_as_entered")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               c->SetTableAlias("My C");
               f.check(c, "City");
               cell(f, c, "City", G::ColAlias, "Home Town");
               cell(f, c, "City", G::ColSortType, "Ascending");
               cell(f, c, "City", G::ColCriteria, "<> 'Bern'");
           })
        << QStringList{"SELECT [My C].City AS Home Town", "FROM Customers AS My C",
                       "WHERE Home Town <> 'Bern'", "ORDER BY Home Town"}
        << -1;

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
                       "FROM Orders AS O, Customers AS C", "WHERE O.CustomerID=C.CustomerID"}
        << 3;

    QTest::newRow("star_without_grouping_never_aliased") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        f.check(c, "*");
        cell(f, c, "*", G::ColAlias, "Everything");
    }) << QStringList{"SELECT C.*", "FROM Customers AS C"}
                                                         << 3;

    QTest::newRow("star_with_grouping_counts") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "*");
        f.grid->SetUseGroupBy(true);
        cell(f, c, "*", G::ColAlias, "N");
    }) << QStringList{"SELECT Count(*) AS N, C.City", "FROM Customers AS C", "GROUP BY C.City"}
                                               << 3;

    QTest::newRow("group_by_lists_expressions_never_aliases")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID");
               f.grid->SetUseGroupBy(true);
               f.check(c, "CompanyName");
               f.check(c, "City");
               f.check(o, "Freight");
               cell(f, c, "CompanyName", G::ColAlias, "Name");
               f.grid->ToggleOutput(f.row(c, "City")); // hidden: not grouped
               cell(f, o, "Freight", G::ColGroupBy, "Sum");
               cell(f, o, "Freight", G::ColAlias, "Total");
               cell(f, o, "Freight", G::ColSortType, "Descending");
           })
        << QStringList{"SELECT C.CompanyName AS Name, Sum(O.Freight) AS Total",
                       "FROM Customers AS C, Orders AS O", "WHERE C.CustomerID=O.CustomerID",
                       "GROUP BY C.CompanyName", "ORDER BY Total desc"}
        << 2;

    QTest::newRow("aggregate_without_alias_sorts_by_column")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "OrderDate");
               cell(f, o, "OrderDate", G::ColGroupBy, "Max");
               cell(f, o, "OrderDate", G::ColSortType, "Descending");
           })
        << QStringList{"SELECT O.CustomerID, Max(O.OrderDate)", "FROM Orders AS O", "GROUP BY O.CustomerID",
                       "ORDER BY O.OrderDate desc"}
        << -1;

    QTest::newRow("cleared_group_by_cell_groups") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "CustomerID");
        f.check(o, "Freight");
        f.grid->SetUseGroupBy(true);
        cell(f, o, "Freight", G::ColGroupBy, "Avg");
        cell(f, o, "CustomerID", G::ColGroupBy, "");
    }) << QStringList{"SELECT O.CustomerID, Avg(O.Freight)", "FROM Orders AS O", "GROUP BY O.CustomerID"}
                                                  << 2;

    QTest::newRow("criteria_appended_verbatim_after_one_blank") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColCriteria, "=20");
    }) << QStringList{"SELECT O.OrderID, O.Freight", "FROM Orders AS O", "WHERE O.Freight =20"}
                                                                << 1;

    QTest::newRow("shown_alias_sorts_by_alias") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        cell(f, o, "Freight", G::ColSortType, "Ascending");
    }) << QStringList{"SELECT O.Freight AS F", "FROM Orders AS O", "ORDER BY F"}
                                                << 3;

    QTest::newRow("shown_alias_filters_by_alias") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        cell(f, o, "Freight", G::ColCriteria, "=5");
    }) << QStringList{"SELECT O.Freight AS F", "FROM Orders AS O", "WHERE F =5"}
                                                  << -1;

    QTest::newRow("hidden_alias_still_sorts_and_filters_by_alias") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        f.grid->ToggleOutput(f.row(o, "Freight"));
        cell(f, o, "Freight", G::ColSortType, "Descending");
        cell(f, o, "Freight", G::ColCriteria, "> 100");
    }) << QStringList{"SELECT O.OrderID", "FROM Orders AS O", "WHERE F > 100", "ORDER BY F desc"}
                                                                   << -1;

    QTest::newRow("hidden_alias_on_grouped_star_filters_by_alias") << Setup([](QBFixture& f) {
        auto* o = f.add("Orders");
        f.grid->SetUseGroupBy(true);
        f.check(o, "CustomerID");
        f.check(o, "*");
        cell(f, o, "*", G::ColAlias, "N");
        f.grid->ToggleOutput(f.row(o, "*"));
        cell(f, o, "*", G::ColCriteria, "> 0");
    }) << QStringList{"SELECT O.CustomerID", "FROM Orders AS O", "WHERE N > 0", "GROUP BY O.CustomerID"}
                                                                   << -1;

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
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "Categories AS C1 LEFT OUTER JOIN Products AS P ON C1.CategoryID=P.CategoryID"}
        << -1;

    QTest::newRow("outer_links_sharing_a_table_each_name_both_tables")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(d, "OrderID", o, "OrderID")->SetJoinKind(1);
               f.link(c, "City", o, "OrderDate")->SetJoin(5, 3);
               f.check(d, "OrderID");
           })
        << QStringList{"SELECT O1.OrderID", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "[Order Details] AS O1 LEFT OUTER JOIN Orders AS O ON O1.OrderID=O.OrderID",
                       "Customers AS C FULL OUTER JOIN Orders AS O ON C.City<>O.OrderDate"}
        << -1;

    QTest::newRow("outer_link_inside_one_box_is_a_join_line")
        << Setup([](QBFixture& f) {
               auto* o = f.add("Orders");
               f.link(o, "OrderID", o, "CustomerID")->SetJoinKind(1);
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT O.OrderID", "FROM ",
                       "Orders AS O LEFT OUTER JOIN Orders AS O ON O.OrderID=O.CustomerID"}
        << -1;

    QTest::newRow("outer_joined_box_left_out_of_from_list")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(o, "OrderID", d, "OrderID");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(2);
               f.check(d, "OrderID");
           })
        << QStringList{"SELECT O1.OrderID", "FROM [Order Details] AS O1",
                       "Customers AS C RIGHT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.OrderID=O1.OrderID"}
        << -1;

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
                       "ORDER BY O.Freight, O.OrderID, O.CustomerID desc"}
        << 3;

    QTest::newRow("no_grid_selects_checked_fields_unquoted") << Setup([](QBFixture& f) {
        f.workArea->SetFieldGrid(nullptr);
        auto* d = f.add("Order Details");
        d->SetTableAlias("Det Line");
        f.check(d, "Unit Price");
        f.check(d, "*");
    }) << QStringList{"SELECT Det Line.*, Det Line.Unit Price", "FROM [Order Details] AS Det Line"}
                                                             << -1;

    QTest::newRow("no_grid_plain_names") << Setup([](QBFixture& f) {
        f.workArea->SetFieldGrid(nullptr);
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        f.check(o, "*");
    }) << QStringList{"SELECT O.*, O.OrderID", "FROM Orders AS O"}
                                         << 3;
}

void tst_GSCQBBuildSQL::buildSQL() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, sql);
    QFETCH(int, rows);
    QBFixture f;
    setup(f);
    const QStringList built = f.workArea->BuildSQL();
    QCOMPARE(built, sql);
    if (rows == -1)
        return;
    QSqlQuery q(QSqlDatabase::database("qbsql"));
    QVERIFY2(q.exec(built.join('\n')), qPrintable(q.lastError().text()));
    int count = 0;
    while (q.next())
        ++count;
    QCOMPARE(count, rows);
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
