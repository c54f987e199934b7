// SQL generation of the query builder: the SELECT text built from boxes, links and grid rows, line by line,
// and what that text returns. Every statement that should run is run through the platform layer on SQLite
// and on the test PostgreSQL, each on its own driver and through ODBC, and its rows are compared with those
// of a hand-written statement that says what the user built.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "EGSCQBException.h"
#include "ERirivar.h"
#include "QBFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Setup = std::function<void(QBFixture&)>;
// Lets a std::function set-up be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Setup)

namespace {
using G = TGSCQBGridModel;

// Edits one grid cell the way the user types into it, finding the row by field name and the box's
// table name; col is one of the G::Col constants.
void cell(QBFixture& f, TGSCQBTableModel* box, const QString& field, int col, const QString& value) {
    f.grid->SetEditText(col, f.row(box, field), value);
}

//! Customers (C) and Orders (O) with CompanyName aliased Name, OrderDate sorted descending first and Freight
//! hidden with the criteria "> 100", joined on CustomerID with the given join kind.
void workedExample(QBFixture& f, int joinKind) {
    auto* c = f.add(QStringLiteral("Customers"));
    auto* o = f.add(QStringLiteral("Orders"));
    // The join kind goes to the link between the two CustomerID fields; the expected text shows 0
    // giving the comma join with the condition in WHERE and 1 a LEFT OUTER JOIN.
    f.link(c, QStringLiteral("CustomerID"), o, QStringLiteral("CustomerID"))->SetJoinKind(joinKind);
    f.check(c, QStringLiteral("CompanyName"));
    f.check(o, QStringLiteral("OrderDate"));
    f.check(o, QStringLiteral("Freight"));
    cell(f, c, QStringLiteral("CompanyName"), G::ColAlias, QStringLiteral("Name"));
    cell(f, o, QStringLiteral("OrderDate"), G::ColSortType, QStringLiteral("Descending"));
    // Hiding Freight before its criteria are typed keeps it out of the SELECT list while its
    // condition still reaches WHERE.
    f.grid->ToggleOutput(f.row(o, QStringLiteral("Freight")));
    cell(f, o, QStringLiteral("Freight"), G::ColCriteria, QStringLiteral("> 100"));
}

// The fixture's tables (the field lists of QBFixture), written so that SQLite and PostgreSQL read them
// alike: plain names unquoted, the others in double quotes. Customer 4 has no orders, order 14 no customer
// and order details line 15 no order, so that every kind of outer join shows in the rows.
const char* const kSchema[] = {
    "CREATE TABLE Customers (CustomerID INTEGER, CompanyName VARCHAR(40), City VARCHAR(40))",
    "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER, OrderDate VARCHAR(10), Freight DOUBLE "
    "PRECISION)",
    "CREATE TABLE \"Order Details\" (OrderID INTEGER, \"Unit Price\" DOUBLE PRECISION)",
    "CREATE TABLE Categories (CategoryID INTEGER, CategoryName VARCHAR(40))",
    "CREATE TABLE Products (ProductID INTEGER, CategoryID INTEGER, \"Unit-Price\" DOUBLE PRECISION)",
    "CREATE TABLE \"2019 Sales\" (CustomerID INTEGER, Amount DOUBLE PRECISION)",
    "CREATE TABLE \"Prices [EUR]\" (ProductID INTEGER, \"Net [EUR]\" DOUBLE PRECISION)",
    "INSERT INTO Customers VALUES (1, 'Alfreds', 'Berlin'), (2, 'Bon app', 'Marseille'), (3, 'Chop-suey', "
    "'Bern'), (4, 'Du monde', 'Nantes')",
    "INSERT INTO Orders VALUES (10, 1, '2024-01-02', 150.5), (11, 1, '2024-02-03', 20), (12, 2, "
    "'2024-03-04', 101), (13, 3, '2024-04-05', 3), (14, NULL, '2024-05-06', 50)",
    "INSERT INTO \"Order Details\" VALUES (10, 3.5), (10, 7), (12, 1.25), (15, 9)",
    "INSERT INTO Categories VALUES (1, 'Beverages'), (2, 'Condiments')",
    "INSERT INTO Products VALUES (1, 1, 2.5), (2, 1, 4), (3, 3, 10)",
    "INSERT INTO \"2019 Sales\" VALUES (1, 10), (2, 20)",
    "INSERT INTO \"Prices [EUR]\" VALUES (1, 2.1), (3, 9.5)",
};

//! Runs the statements on a QtSql connection; the failing statement and its error, or empty.
QString execAll(QSqlDatabase db, const QStringList& statements) {
    // One query object runs the statements in order and stops at the first failure, so the
    // returned text names the statement that broke and nothing after it runs.
    QSqlQuery q(db);
    for (const QString& sql : statements) {
        if (!q.exec(sql))
            return sql + QStringLiteral(": ") + q.lastError().text();
    }
    return {};
}

//! The rows a statement returns through the platform layer, each as its values joined by "|".
QStringList rowsOf(AdoConnection& connection, const QString& sql, QString* error) {
    // The SQL is split back into lines because setSql takes a list. Rows read before an error are
    // still returned; error must point to a string and is written only on failure, so a caller
    // reusing one string must check it between calls.
    QStringList rows;
    try {
        AdoQuery query;
        query.setConnection(&connection);
        query.setSql(sql.split(QLatin1Char('\n')));
        query.open();
        // The column count is taken once after open and used for every row.
        const int columns = int(query.fields().size());
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = query.value(i);
                // A null becomes the word NULL so that null-extended outer-join rows show in the
                // joined text and sort like any other value when rows are compared.
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
    } catch (const ERirivarError& e) {
        *error = e.message();
    }
    return rows;
}
} // namespace

// Generates SQL from a QBFixture set-up and checks both the text and, on every reachable database,
// the rows it returns against a hand-written statement.
class tst_GSCQBBuildSQL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void quoteName_data();
    void quoteName();
    void buildSQL_data();
    void buildSQL();
    void accessSnapshot_data();
    void accessSnapshot();
    void checkedFieldWithoutRowFails();
    void generationFollowsEveryChange();

private:
    //! A way to the fixture database: its name and open connection.
    struct Route {
        QString name;
        std::unique_ptr<AdoConnection> connection;
    };
    void addRoute(const QString& name, const QString& connectionString);

    // Holds the SQLite fixture file and the copied Access file for the lifetime of the test
    // object.
    QTemporaryDir m_dir;
    QString m_pgSchema; //!< the private schema of this run on the test PostgreSQL, when there is one
    // Opened routes in the order they were set up; initTestCase requires the first to be the
    // native SQLite one.
    std::vector<Route> m_routes;
    QStringList m_missing; //!< the routes that could not be set up, and why
};

// A route whose connection fails to open is recorded in m_missing with its error and left out, so
// a missing server narrows the run instead of failing it here.
void tst_GSCQBBuildSQL::addRoute(const QString& name, const QString& connectionString) {
    auto connection = std::make_unique<AdoConnection>();
    connection->setConnectionString(connectionString);
    connection->setLoginPrompt(false);
    try {
        connection->open();
    } catch (const ERirivarError& e) {
        m_missing << name + QStringLiteral(": ") + e.message();
        return;
    }
    m_routes.push_back(Route{name, std::move(connection)});
}

// Builds the fixture with QtSql directly and only then opens the platform-layer routes on it, so
// every route reads the same finished data.
void tst_GSCQBBuildSQL::initTestCase() {
    QVERIFY(m_dir.isValid());
    QStringList schema;
    for (const char* sql : kSchema)
        schema << QString::fromUtf8(sql);

    // SQLite: a file made here, read on the native driver and through the SQLite ODBC driver.
    const QString file = m_dir.filePath(QStringLiteral("qb.sqlite"));
    {
        // A named connection leaves the default connection alone; the block ends the QSqlDatabase
        // handle before removeDatabase, which Qt otherwise warns about as a connection still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qb-writer"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        const QString failure = execAll(db, schema);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("qb-writer"));
    addRoute(QStringLiteral("sqlite"), QStringLiteral("Provider=SQLite;Data Source=") + file);
    // Both variables must be set for the ODBC routes; without them the reason is recorded and only
    // native routes run.
    const bool odbc = qEnvironmentVariableIsSet("RIRIVAR_ODBC") && qEnvironmentVariableIsSet("ODBCSYSINI");
    if (odbc)
        addRoute(QStringLiteral("sqlite-odbc"),
                 QStringLiteral("Driver={SQLite3};Database=%1;NoCreat=1").arg(file));
    else
        m_missing << QStringLiteral("ODBC: no private unixODBC configuration (scripts/run-tests.sh sets it)");

    // PostgreSQL: the fixture goes into a schema of its own, which every new session of the test user finds
    // first (a per-role setting reaches the native route and psqlODBC alike; the platform sets its own
    // session options, so the environment's PGOPTIONS would not).
    const QString host = qEnvironmentVariable("RIRIVAR_PG_HOST", QStringLiteral("127.0.0.1"));
    const QString port = qEnvironmentVariable("RIRIVAR_PG_PORT");
    const QString user = qEnvironmentVariable("RIRIVAR_PG_USER");
    const QString password = qEnvironmentVariable("RIRIVAR_PG_PASSWORD");
    const QString database = qEnvironmentVariable("RIRIVAR_PG_DATABASE");
    // Without a port no PostgreSQL route is tried and the reason goes into m_missing.
    if (port.isEmpty()) {
        m_missing << QStringLiteral("PostgreSQL: no test server (scripts/run-tests.sh starts one)");
    } else {
        // The process id in the schema name keeps parallel runs apart; the DROP below clears a
        // schema left by an earlier run with the same id.
        m_pgSchema = QStringLiteral("qb_build_sql_%1").arg(QCoreApplication::applicationPid());
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("qb-pg-writer"));
            db.setHostName(host);
            db.setPort(port.toInt());
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            // The order matters: quiet notices such as the one DROP IF EXISTS gives, recreate the
            // schema, point the role's future sessions at it, point this session at it, and only
            // then create the fixture tables, so that they land in the new schema.
            const QString failure =
                execAll(db, QStringList{QStringLiteral("SET client_min_messages = warning"),
                                        "DROP SCHEMA IF EXISTS " + m_pgSchema + " CASCADE",
                                        "CREATE SCHEMA " + m_pgSchema,
                                        "ALTER ROLE CURRENT_USER IN DATABASE " + database +
                                            " SET search_path = " + m_pgSchema + ", public",
                                        "SET search_path = " + m_pgSchema} +
                                schema);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qb-pg-writer"));
        // Opened after the role setting, so this session already searches the private schema
        // first.
        addRoute(QStringLiteral("postgresql"),
                 QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
                     .arg(host, port, database, user, password));
        if (odbc) {
            // The ODBC route names a data source from the private ODBC configuration and passes
            // only the credentials; the role setting gives it the same schema.
            addRoute(QStringLiteral("postgresql-odbc"),
                     QStringLiteral("Provider=MSDASQL.1;Data Source=ririvar_pg;User ID=%1;Password=%2")
                         .arg(user, password));
        }
    }
    // The native SQLite route is the one route every run needs; the others may be missing locally,
    // but with CI=true any missing route fails the whole test case.
    QVERIFY2(!m_routes.empty() && m_routes.front().name == QStringLiteral("sqlite"),
             qPrintable(m_missing.join(QStringLiteral("; "))));
    if (!m_missing.isEmpty() && qEnvironmentVariable("CI") == QStringLiteral("true"))
        QFAIL(qPrintable(QStringLiteral("Missing databases: ") + m_missing.join(QStringLiteral("; "))));
}

// Routes are closed first so no session of the test user still uses the schema when it is dropped;
// the role setting is reset so later sessions do not search a schema that is gone. Failures of
// these statements are ignored, and if the server cannot be reached nothing is cleaned.
void tst_GSCQBBuildSQL::cleanupTestCase() {
    m_routes.clear();
    if (m_pgSchema.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("qb-pg-writer"));
        db.setHostName(qEnvironmentVariable("RIRIVAR_PG_HOST", QStringLiteral("127.0.0.1")));
        db.setPort(qEnvironmentVariableIntValue("RIRIVAR_PG_PORT"));
        db.setDatabaseName(qEnvironmentVariable("RIRIVAR_PG_DATABASE"));
        db.setUserName(qEnvironmentVariable("RIRIVAR_PG_USER"));
        db.setPassword(qEnvironmentVariable("RIRIVAR_PG_PASSWORD"));
        if (db.open())
            (void)execAll(db,
                          {QStringLiteral("SET client_min_messages = warning"),
                           "ALTER ROLE CURRENT_USER IN DATABASE " + db.databaseName() + " RESET search_path",
                           "DROP SCHEMA IF EXISTS " + m_pgSchema + " CASCADE"});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("qb-pg-writer"));
}

// Plain names (letters including non-ASCII ones, digits, underscore and dollar, not starting with
// a digit) stay as they are, as do dotted names, the word Select and the star; anything else is
// wrapped in brackets with each closing bracket doubled, so Net [EUR] becomes [Net [EUR]]] and
// brackets already present are not taken as quoting.
void tst_GSCQBBuildSQL::quoteName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain_name_unchanged") << "Orders"
                                          << "Orders";
    QTest::newRow("blank_is_bracketed") << "Order Details"
                                        << "[Order Details]";
    QTest::newRow("reserved_word_not_bracketed") << "Select"
                                                 << "Select";
    QTest::newRow("underscore_digits_and_dollar_plain") << "_unit_price2$"
                                                        << "_unit_price2$";
    QTest::newRow("letters_beyond_ascii_plain") << QString::fromUtf8("Größe") << QString::fromUtf8("Größe");
    QTest::newRow("minus_bracketed") << "Unit-Price"
                                     << "[Unit-Price]";
    QTest::newRow("digit_first_bracketed") << "2"
                                           << "[2]";
    QTest::newRow("closing_bracket_doubled") << "Net [EUR]"
                                             << "[Net [EUR]]]";
    QTest::newRow("existing_brackets_kept_and_closing_doubled") << "[Order Details]"
                                                                << "[[Order Details]]]";
    QTest::newRow("schema_and_table_plain") << "sales.orders"
                                            << "sales.orders";
    QTest::newRow("star_unchanged") << "*"
                                    << "*";
}

// QuoteName is static, so it is tested without a work area.
void tst_GSCQBBuildSQL::quoteName() {
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(TGSCQBWorkAreaModel::QuoteName(name), quoted);
}

// Each row gives a set-up applied to a fresh fixture, the exact lines BuildSQL must return, a
// hand-written statement whose rows must match, and the row count every route must return.
void tst_GSCQBBuildSQL::buildSQL_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("sql");
    // What the user built, written by hand; empty when the generated text is not a query to run.
    QTest::addColumn<QString>("reference");
    // Row counts follow from the kSchema data; the comments below trace them.
    QTest::addColumn<int>("rows");

    // The described text, kept byte for byte.
    QTest::newRow("worked_example_inner_join")
        << Setup([](QBFixture& f) { workedExample(f, 0); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM Customers AS C, Orders AS O",
                       "WHERE C.CustomerID=O.CustomerID AND O.Freight > 100", "ORDER BY O.OrderDate desc"}
        << "SELECT c.CompanyName, o.OrderDate FROM Customers c JOIN Orders o ON o.CustomerID = c.CustomerID "
           "WHERE o.Freight > 100 ORDER BY o.OrderDate DESC"
        << 2;

    // The WHERE condition O.Freight > 100 drops the null-extended row of customer 4, so the outer
    // join returns the same rows as the inner join, orders 10 (150.5) and 12 (101); hence the
    // inner-join reference and 2 rows for both worked examples.
    QTest::newRow("worked_example_left_outer_join")
        << Setup([](QBFixture& f) { workedExample(f, 1); })
        << QStringList{"SELECT C.CompanyName AS Name, O.OrderDate", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.Freight > 100", "ORDER BY O.OrderDate desc"}
        << "SELECT c.CompanyName, o.OrderDate FROM Customers c JOIN Orders o ON o.CustomerID = c.CustomerID "
           "WHERE o.Freight > 100 ORDER BY o.OrderDate DESC"
        << 2;

    // The link runs from Orders to Customers, so Orders stands on the left and the right join
    // keeps every customer. With <> as the condition, customer 1 pairs with orders 12 and 13,
    // customers 2 and 3 with three orders each and customer 4 with all four orders that have a
    // customer: 2+3+3+4 = 12; order 14's NULL never compares true.
    QTest::newRow("right_outer_join_with_operator")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(o, "CustomerID", c, "CustomerID")->SetJoin(5, 2);
               f.check(c, "City");
           })
        << QStringList{"SELECT C.City", "FROM ",
                       "Orders AS O RIGHT OUTER JOIN Customers AS C ON O.CustomerID<>C.CustomerID"}
        << "SELECT c.City FROM Customers c LEFT JOIN Orders o ON o.CustomerID <> c.CustomerID" << 12;

    // The full join keeps all 5 orders, order 14 without a customer, plus customer 4 without
    // orders as a NULL OrderID: 6 rows; the reference builds the same with UNION ALL.
    QTest::newRow("full_outer_join")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(3);
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT O.OrderID", "FROM ",
                       "Customers AS C FULL OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID"}
        << "SELECT OrderID FROM Orders UNION ALL SELECT NULL FROM Customers c WHERE NOT EXISTS (SELECT 1 "
           "FROM "
           "Orders o WHERE o.CustomerID = c.CustomerID)"
        << 6;

    // An empty work area still gives both clause heads with their trailing blank; there is no
    // reference, so nothing runs.
    QTest::newRow("empty_work_area") << Setup([](QBFixture&) {}) << QStringList{"SELECT ", "FROM "} << ""
                                     << 0;

    // The options clause goes verbatim right after SELECT, its blank included, and the closing
    // clause gets a line of its own. CompanyName comes before City though checked later, because
    // the Customers field list holds it first.
    QTest::newRow("options_and_closing_clause") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("DISTINCT ");
        f.workArea->SetClosingClause("LIMIT 10");
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "CompanyName");
    }) << QStringList{"SELECT DISTINCT C.CompanyName, C.City", "FROM Customers AS C", "LIMIT 10"}
                                                << "SELECT CompanyName, City FROM Customers" << 4;

    // The clauses are emitted even with no box; the text is not run.
    QTest::newRow("empty_work_area_with_clauses") << Setup([](QBFixture& f) {
        f.workArea->SetOptionsClause("TOP 5 ");
        f.workArea->SetClosingClause("FOR BROWSE");
    }) << QStringList{"SELECT TOP 5 ", "FROM ", "FOR BROWSE"}
                                                  << "" << 0;

    // The typed table alias Det Line is bracketed everywhere it appears. The line of order 15 has
    // no order, and orders without lines give a NULL price that > 2 rejects, leaving the 3.5 and 7
    // lines of order 10: 2 rows, ascending by price.
    QTest::newRow("names_with_blanks_bracketed")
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
        << "SELECT \"Unit Price\" FROM \"Order Details\" WHERE OrderID IN (SELECT OrderID FROM Orders) AND "
           "\"Unit Price\" > 2 ORDER BY 1"
        << 2;

    QTest::newRow("select_order_follows_boxes_and_field_lists_not_rows")
        << Setup([](QBFixture& f) {
               // Boxes appear in the order added and fields in each box's field-list order, not in
               // check order: Orders gives OrderID then Freight, Customers CustomerID then City. A
               // link with no kind set puts its condition in WHERE; the four orders with a
               // customer make 4 rows.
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
        << "SELECT o.OrderID, o.Freight, c.CustomerID, c.City FROM Orders o JOIN Customers c ON c.CustomerID "
           "= o.CustomerID"
        << 4;

    QTest::newRow("star_without_grouping_never_aliased") << Setup([](QBFixture& f) {
        // Without grouping the alias typed for the star is dropped.
        auto* c = f.add("Customers");
        f.check(c, "*");
        cell(f, c, "*", G::ColAlias, "Everything");
    }) << QStringList{"SELECT C.*", "FROM Customers AS C"}
                                                         << "SELECT * FROM Customers" << 4;

    QTest::newRow("star_with_grouping_counts") << Setup([](QBFixture& f) {
        // Under grouping the star becomes Count(*) and takes its alias; each of the four cities
        // has one customer, so every group counts 1, matching the reference's constant 1 beside
        // each city.
        auto* c = f.add("Customers");
        f.check(c, "City");
        f.check(c, "*");
        f.grid->SetUseGroupBy(true);
        cell(f, c, "*", G::ColAlias, "N");
    }) << QStringList{"SELECT Count(*) AS N, C.City", "FROM Customers AS C", "GROUP BY C.City"}
                                               << "SELECT 1, City FROM Customers" << 4;

    QTest::newRow("group_by_lists_expressions_never_aliases")
        << Setup([](QBFixture& f) {
               // The hidden City is neither selected nor grouped; GROUP BY repeats the column, not
               // its alias Name, while ORDER BY may use Total because that column is shown.
               // Customers 1, 2 and 3 have orders (sums 170.5, 101 and 3): 3 rows.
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
        << "SELECT c.CompanyName, (SELECT Sum(o.Freight) FROM Orders o WHERE o.CustomerID = c.CustomerID) t "
           "FROM Customers c WHERE c.CustomerID IN (SELECT CustomerID FROM Orders) ORDER BY t DESC"
        << 3;

    QTest::newRow("cleared_group_by_cell_groups") << Setup([](QBFixture& f) {
        // Clearing the group-by cell of CustomerID leaves it a grouped column; its values 1, 2, 3
        // and the NULL of order 14 make 4 groups.
        auto* o = f.add("Orders");
        f.check(o, "CustomerID");
        f.check(o, "Freight");
        f.grid->SetUseGroupBy(true);
        cell(f, o, "Freight", G::ColGroupBy, "Avg");
        cell(f, o, "CustomerID", G::ColGroupBy, "");
    }) << QStringList{"SELECT O.CustomerID, Avg(O.Freight)", "FROM Orders AS O", "GROUP BY O.CustomerID"}
                                                  << "SELECT CustomerID, Avg(Freight) FROM Orders GROUP BY 1"
                                                  << 4;

    QTest::newRow("criteria_appended_verbatim_after_one_blank")
        << Setup([](QBFixture& f) {
               // The criteria text follows the column after a single blank, untouched; only order
               // 11 has freight 20.
               auto* o = f.add("Orders");
               f.check(o, "OrderID");
               f.check(o, "Freight");
               cell(f, o, "Freight", G::ColCriteria, "=20");
           })
        << QStringList{"SELECT O.OrderID, O.Freight", "FROM Orders AS O", "WHERE O.Freight =20"}
        << "SELECT OrderID, Freight FROM Orders WHERE OrderID = 11" << 1;

    QTest::newRow("shown_alias_sorts_by_alias") << Setup([](QBFixture& f) {
        // A shown column with an alias is sorted by that alias; all 5 orders come back.
        auto* o = f.add("Orders");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        cell(f, o, "Freight", G::ColSortType, "Ascending");
    }) << QStringList{"SELECT O.Freight AS F", "FROM Orders AS O", "ORDER BY F"}
                                                << "SELECT Freight FROM Orders ORDER BY Freight" << 5;

    QTest::newRow("order_by_follows_sort_numbers_not_rows")
        << Setup([](QBFixture& f) {
               // Sort numbers follow the order sort types are set: OrderID 1, CustomerID 2,
               // Freight 3. Giving Freight 1 swaps it with OrderID, then giving OrderID 2 swaps it
               // with CustomerID, ending Freight, OrderID, CustomerID. The freight values are all
               // distinct, so the reference sorting by Freight alone gives the same order.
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
        << "SELECT * FROM Orders ORDER BY Freight" << 5;

    QTest::newRow("no_grid_plain_names") << Setup([](QBFixture& f) {
        // Without a grid the query holds just the checked fields, in the order the box gives them,
        // with no alias, criteria or sorting.
        f.workArea->SetFieldGrid(nullptr);
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        f.check(o, "*");
    }) << QStringList{"SELECT O.*, O.OrderID", "FROM Orders AS O"}
                                         << "SELECT *, OrderID FROM Orders" << 5;

    // Several outer links: one FROM clause, each chain of outer joins a line of its own.
    QTest::newRow("two_chained_left_joins")
        << Setup([](QBFixture& f) {
               // Order Details gets the alias O1 because O is taken, and the second outer link
               // extends the chain, so the first join is parenthesised. Customer 1 gives 3 rows
               // (two lines of order 10, order 11 without lines), customers 2 and 3 one each,
               // customer 4 one null row: 6.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(o, "OrderID", d, "OrderID")->SetJoinKind(1);
               f.check(c, "CompanyName");
               f.check(d, "Unit Price");
           })
        << QStringList{"SELECT C.CompanyName, O1.[Unit Price]", "FROM ",
                       "(Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID) LEFT OUTER "
                       "JOIN [Order Details] AS O1 ON O.OrderID=O1.OrderID"}
        << "SELECT c.CompanyName, d.\"Unit Price\" FROM Customers c LEFT JOIN Orders o ON o.CustomerID = "
           "c.CustomerID LEFT JOIN \"Order Details\" d ON d.OrderID = o.OrderID"
        << 6;

    QTest::newRow("inner_link_plus_outer_link")
        << Setup([](QBFixture& f) {
               // The inner-linked box comes first in FROM, with its condition in WHERE, before the
               // outer chain. That WHERE drops null-extended rows, so the reference uses inner
               // joins: the two lines of order 10 and the one of order 12, 3 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(o, "OrderID", d, "OrderID");
               f.check(c, "CompanyName");
               f.check(d, "Unit Price");
           })
        << QStringList{"SELECT C.CompanyName, O1.[Unit Price]", "FROM [Order Details] AS O1,",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.OrderID=O1.OrderID"}
        << "SELECT c.CompanyName, d.\"Unit Price\" FROM Customers c JOIN Orders o ON o.CustomerID = "
           "c.CustomerID JOIN \"Order Details\" d ON d.OrderID = o.OrderID"
        << 3;

    QTest::newRow("two_separate_outer_pairs")
        << Setup([](QBFixture& f) {
               // Separate chains are divided by a comma, a cross product: Customers with Orders
               // gives 5 rows (customer 1 twice, customer 4 with NULL), Categories with Products 3
               // (two products of category 1, category 2 with NULL), so 5 × 3 = 15. Categories
               // becomes C1 since C is taken.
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
                       "Categories AS C1 LEFT OUTER JOIN Products AS P ON C1.CategoryID=P.CategoryID"}
        << "SELECT x.City, y.ProductID FROM (SELECT c.City FROM Customers c LEFT JOIN Orders o ON "
           "o.CustomerID "
           "= c.CustomerID) x CROSS JOIN (SELECT p.ProductID FROM Categories k LEFT JOIN Products p ON "
           "p.CategoryID = k.CategoryID) y"
        << 15;

    QTest::newRow("outer_pair_beside_inner_linked_table")
        << Setup([](QBFixture& f) {
               // The link to Order Details is inner, so that box stands alone in FROM with its
               // condition in WHERE beside the right outer chain. Only order lines with an order
               // pass, two of order 10 and one of 12: 3 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(o, "OrderID", d, "OrderID");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(2);
               f.check(d, "OrderID");
               f.check(c, "CompanyName");
           })
        << QStringList{"SELECT C.CompanyName, O1.OrderID", "FROM [Order Details] AS O1,",
                       "Customers AS C RIGHT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID",
                       "WHERE O.OrderID=O1.OrderID"}
        << "SELECT c.CompanyName, d.OrderID FROM \"Order Details\" d JOIN Orders o ON o.OrderID = d.OrderID "
           "LEFT JOIN Customers c ON c.CustomerID = o.CustomerID"
        << 3;

    QTest::newRow("outer_pair_beside_unlinked_table")
        << Setup([](QBFixture& f) {
               // The unlinked Categories is a separate FROM item crossed with the 5-row chain: 2 ×
               // 5 = 10.
               auto* c = f.add("Customers");
               auto* k = f.add("Categories");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.check(k, "CategoryName");
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT C1.CategoryName, O.OrderID", "FROM Categories AS C1,",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID"}
        << "SELECT k.CategoryName, x.OrderID FROM Categories k CROSS JOIN (SELECT o.OrderID FROM Customers c "
           "LEFT JOIN Orders o ON o.CustomerID = c.CustomerID) x"
        << 10;

    QTest::newRow("two_outer_links_between_the_same_two_tables")
        << Setup([](QBFixture& f) {
               // A second link between the same boxes adds its condition to the same ON with AND,
               // in the direction it was drawn. Customer 3's only order has freight 3, not above
               // 3, so that customer keeps a null row: 2+1+1+1 = 5.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(c, "CustomerID", o, "Freight")->SetJoin(1, 1);
               f.check(c, "CompanyName");
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT C.CompanyName, O.OrderID", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID AND "
                       "C.CustomerID<O.Freight"}
        << "SELECT c.CompanyName, o.OrderID FROM Customers c LEFT JOIN Orders o ON o.CustomerID = "
           "c.CustomerID "
           "AND o.Freight > c.CustomerID"
        << 5;

    QTest::newRow("outer_links_sharing_a_table_form_one_chain")
        << Setup([](QBFixture& f) {
               // All three links touch Orders, so they form one chain. The Details link was drawn
               // from Details, so with the chain on its left it becomes a right outer join; the
               // City/OrderDate link between Customers and Orders joins the first ON. Every order
               // line is kept, that of order 15 with no name: 4 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* d = f.add("Order Details");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(d, "OrderID", o, "OrderID")->SetJoinKind(1);
               f.link(c, "City", o, "OrderDate")->SetJoin(5, 3);
               f.check(d, "OrderID");
               f.check(c, "CompanyName");
           })
        << QStringList{"SELECT C.CompanyName, O1.OrderID", "FROM ",
                       "(Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID AND "
                       "C.City<>O.OrderDate) RIGHT OUTER JOIN [Order Details] AS O1 ON O1.OrderID=O.OrderID"}
        << "SELECT (SELECT c.CompanyName FROM Orders o JOIN Customers c ON c.CustomerID = o.CustomerID WHERE "
           "o.OrderID = d.OrderID), d.OrderID FROM \"Order Details\" d"
        << 4;

    QTest::newRow("chains_joined_by_an_outer_link_nest")
        << Setup([](QBFixture& f) {
               // The link from Orders to Products joins the two chains, the second parenthesised
               // on the right. Orders 10 and 11 find product 1 and order 12 product 2; product 3
               // belongs to no listed category, so order 13 and customer 4 get nulls: 5 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               auto* k = f.add("Categories");
               auto* p = f.add("Products");
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.link(k, "CategoryID", p, "CategoryID")->SetJoinKind(1);
               f.link(o, "CustomerID", p, "ProductID")->SetJoinKind(1);
               f.check(c, "CompanyName");
               f.check(p, "ProductID");
           })
        << QStringList{"SELECT C.CompanyName, P.ProductID", "FROM ",
                       "(Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID) LEFT OUTER "
                       "JOIN (Categories AS C1 LEFT OUTER JOIN Products AS P ON C1.CategoryID=P.CategoryID) "
                       "ON "
                       "O.CustomerID=P.ProductID"}
        << "SELECT c.CompanyName, p.ProductID FROM Customers c LEFT JOIN Orders o ON o.CustomerID = "
           "c.CustomerID LEFT JOIN Products p ON p.ProductID = o.CustomerID AND p.CategoryID IN (SELECT "
           "CategoryID FROM Categories)"
        << 5;

    QTest::newRow("outer_link_from_a_table_to_itself_filters")
        << Setup([](QBFixture& f) {
               // A link from a box to itself becomes a plain WHERE filter. Order 14's NULL
               // CustomerID fails the comparison; the other four orders have an OrderID above
               // their CustomerID.
               auto* o = f.add("Orders");
               f.link(o, "OrderID", o, "CustomerID")->SetJoin(2, 1);
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT O.OrderID", "FROM Orders AS O", "WHERE O.OrderID>O.CustomerID"}
        << "SELECT OrderID FROM Orders WHERE CustomerID IS NOT NULL" << 4;

    QTest::newRow("outer_link_from_a_joined_table_to_itself_joins_in_its_on")
        << Setup([](QBFixture& f) {
               // A self link of a box inside an outer chain goes into that chain's ON rather than
               // WHERE, so it limits which orders join instead of removing customers. Customer 3's
               // order fails 3 < 3 and leaves a null row: 5 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(o, "CustomerID", o, "Freight")->SetJoin(1, 1);
               f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
               f.check(c, "CompanyName");
               f.check(o, "OrderID");
           })
        << QStringList{"SELECT C.CompanyName, O.OrderID", "FROM ",
                       "Customers AS C LEFT OUTER JOIN Orders AS O ON C.CustomerID=O.CustomerID AND "
                       "O.CustomerID<O.Freight"}
        << "SELECT c.CompanyName, o.OrderID FROM Customers c LEFT JOIN Orders o ON o.CustomerID = "
           "c.CustomerID "
           "AND o.Freight > o.CustomerID"
        << 5;

    // Aliases: WHERE uses the column, ORDER BY an alias only for a shown column, aggregates filter in
    // HAVING.
    QTest::newRow("shown_alias_filters_by_column") << Setup([](QBFixture& f) {
        // WHERE filters on the column, since a SELECT alias is not visible there; orders 10 and 12
        // pass.
        auto* o = f.add("Orders");
        f.check(o, "Freight");
        cell(f, o, "Freight", G::ColAlias, "F");
        cell(f, o, "Freight", G::ColCriteria, "> 100");
    }) << QStringList{"SELECT O.Freight AS F", "FROM Orders AS O", "WHERE O.Freight > 100"}
                                                   << "SELECT Freight FROM Orders WHERE Freight > 100" << 2;

    QTest::newRow("hidden_alias_sorts_and_filters_by_column")
        << Setup([](QBFixture& f) {
               // A hidden column loses its alias, so sorting and filtering use the column itself;
               // freights 150.5 and 101 give orders 10 then 12, the order the reference returns
               // them in.
               auto* o = f.add("Orders");
               f.check(o, "OrderID");
               f.check(o, "Freight");
               cell(f, o, "Freight", G::ColAlias, "F");
               f.grid->ToggleOutput(f.row(o, "Freight"));
               cell(f, o, "Freight", G::ColSortType, "Descending");
               cell(f, o, "Freight", G::ColCriteria, "> 100");
           })
        << QStringList{"SELECT O.OrderID", "FROM Orders AS O", "WHERE O.Freight > 100",
                       "ORDER BY O.Freight desc"}
        << "SELECT 10 UNION ALL SELECT 12" << 2;

    QTest::newRow("aggregate_alias_criterion_goes_into_having")
        << Setup([](QBFixture& f) {
               // A criterion on an aggregate goes into HAVING with the aggregate written out, not
               // its alias. The sums are 170.5, 101 and 3 for customers 1 to 3 and 50 for the NULL
               // group, so customers 1 and 2 remain.
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "Freight");
               cell(f, o, "Freight", G::ColGroupBy, "Sum");
               cell(f, o, "Freight", G::ColAlias, "Total");
               cell(f, o, "Freight", G::ColCriteria, "> 100");
           })
        << QStringList{"SELECT O.CustomerID, Sum(O.Freight) AS Total", "FROM Orders AS O",
                       "GROUP BY O.CustomerID", "HAVING Sum(O.Freight) > 100"}
        << "SELECT CustomerID, Sum(Freight) FROM Orders WHERE CustomerID IN (1, 2) GROUP BY CustomerID" << 2;

    QTest::newRow("hidden_counted_star_filters_groups")
        << Setup([](QBFixture& f) {
               // The hidden star still counts in HAVING; only customer 1 has more than one order,
               // so the single row is 1.
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "*");
               cell(f, o, "*", G::ColAlias, "N");
               f.grid->ToggleOutput(f.row(o, "*"));
               cell(f, o, "*", G::ColCriteria, "> 1");
           })
        << QStringList{"SELECT O.CustomerID", "FROM Orders AS O", "GROUP BY O.CustomerID",
                       "HAVING Count(*) > 1"}
        << "SELECT 1" << 1;

    // Sorting under grouping: by the aggregate, or by a column that is grouped.
    QTest::newRow("sorted_aggregate_without_alias_sorts_by_aggregate")
        << Setup([](QBFixture& f) {
               // Without an alias ORDER BY repeats the aggregate. The groups are customers 1, 2, 3
               // and NULL, ordered by their latest date descending.
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "OrderDate");
               cell(f, o, "OrderDate", G::ColGroupBy, "Max");
               cell(f, o, "OrderDate", G::ColSortType, "Descending");
           })
        << QStringList{"SELECT O.CustomerID, Max(O.OrderDate)", "FROM Orders AS O", "GROUP BY O.CustomerID",
                       "ORDER BY Max(O.OrderDate) desc"}
        << "SELECT CustomerID, Max(OrderDate) FROM Orders GROUP BY CustomerID ORDER BY 2 DESC" << 4;

    QTest::newRow("sorted_hidden_aggregate_sorts_by_aggregate")
        << Setup([](QBFixture& f) {
               // A hidden aggregate still sorts by its expression.
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "OrderDate");
               cell(f, o, "OrderDate", G::ColGroupBy, "Min");
               f.grid->ToggleOutput(f.row(o, "OrderDate"));
               cell(f, o, "OrderDate", G::ColSortType, "Ascending");
           })
        << QStringList{"SELECT O.CustomerID", "FROM Orders AS O", "GROUP BY O.CustomerID",
                       "ORDER BY Min(O.OrderDate)"}
        << "SELECT CustomerID FROM Orders GROUP BY CustomerID ORDER BY Min(OrderDate)" << 4;

    QTest::newRow("sorted_hidden_column_under_grouping_is_grouped")
        << Setup([](QBFixture& f) {
               // A hidden sorted column under grouping is added to GROUP BY so the ORDER BY refers
               // to a grouped column; each order has its own date, so all 5 orders stay separate
               // groups.
               auto* o = f.add("Orders");
               f.grid->SetUseGroupBy(true);
               f.check(o, "CustomerID");
               f.check(o, "OrderDate");
               f.grid->ToggleOutput(f.row(o, "OrderDate"));
               cell(f, o, "OrderDate", G::ColSortType, "Descending");
           })
        << QStringList{"SELECT O.CustomerID", "FROM Orders AS O", "GROUP BY O.CustomerID, O.OrderDate",
                       "ORDER BY O.OrderDate desc"}
        << "SELECT CustomerID FROM Orders ORDER BY OrderDate DESC" << 5;

    // Criteria with OR keep their meaning when joined to other terms.
    QTest::newRow("criteria_with_or_wrapped_beside_a_join")
        << Setup([](QBFixture& f) {
               // Criteria holding a top-level OR are wrapped before AND joins them to the link.
               // Without the parentheses O.Freight < 5 would stand alone and pair order 13 with
               // every customer; wrapped, orders 10, 12 and 13 each keep their own customer: 3
               // rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID");
               f.check(c, "CompanyName");
               f.check(o, "Freight");
               cell(f, o, "Freight", G::ColCriteria, "> 100 OR O.Freight < 5");
           })
        << QStringList{"SELECT C.CompanyName, O.Freight", "FROM Customers AS C, Orders AS O",
                       "WHERE C.CustomerID=O.CustomerID AND (O.Freight > 100 OR O.Freight < 5)"}
        << "SELECT c.CompanyName, o.Freight FROM Customers c JOIN Orders o ON o.CustomerID = c.CustomerID "
           "WHERE o.OrderID IN (10, 12, 13)"
        << 3;

    QTest::newRow("criteria_with_or_alone_unchanged") << Setup([](QBFixture& f) {
        // A single criteria term with OR is left as typed, without parentheses. With no link,
        // order 14 counts too.
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        cell(f, o, "OrderID", G::ColCriteria, "= 10 or O.OrderID = 14");
    }) << QStringList{"SELECT O.OrderID", "FROM Orders AS O", "WHERE O.OrderID = 10 or O.OrderID = 14"}
                                                      << "SELECT 10 UNION ALL SELECT 14" << 2;

    QTest::newRow("or_inside_quotes_or_parentheses_not_wrapped")
        << Setup([](QBFixture& f) {
               // An OR inside quotes or parentheses is not at top level, so nothing is wrapped.
               // The City test is true for every city and the subquery picks orders 10, 12 and 13:
               // 3 rows.
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID");
               f.check(c, "City");
               f.check(o, "OrderID");
               cell(f, c, "City", G::ColCriteria, "<> 'Bern OR Berlin'");
               cell(f, o, "OrderID", G::ColCriteria,
                    "IN (SELECT OrderID FROM Orders WHERE Freight < 5 OR Freight > 100)");
           })
        << QStringList{"SELECT C.City, O.OrderID", "FROM Customers AS C, Orders AS O",
                       "WHERE C.CustomerID=O.CustomerID AND C.City <> 'Bern OR Berlin' AND O.OrderID IN "
                       "(SELECT "
                       "OrderID FROM Orders WHERE Freight < 5 OR Freight > 100)"}
        << "SELECT c.City, o.OrderID FROM Customers c JOIN Orders o ON o.CustomerID = c.CustomerID WHERE "
           "o.OrderID IN (10, 12, 13)"
        << 3;

    // Names and aliases that are not plain identifiers are quoted; generated aliases are plain.
    QTest::newRow("aliases_with_blanks_quoted")
        << Setup([](QBFixture& f) {
               // Typed table and column aliases with blanks are bracketed, in ORDER BY too; the
               // three cities other than Bern remain.
               auto* c = f.add("Customers");
               c->SetTableAlias("My C");
               f.check(c, "City");
               cell(f, c, "City", G::ColAlias, "Home Town");
               cell(f, c, "City", G::ColSortType, "Ascending");
               cell(f, c, "City", G::ColCriteria, "<> 'Bern'");
           })
        << QStringList{"SELECT [My C].City AS [Home Town]", "FROM Customers AS [My C]",
                       "WHERE [My C].City <> 'Bern'", "ORDER BY [Home Town]"}
        << "SELECT City FROM Customers WHERE City <> 'Bern' ORDER BY City" << 3;

    QTest::newRow("table_name_starting_with_a_digit") << Setup([](QBFixture& f) {
        // The generated alias S is plain though the table name starts with a digit, while the
        // column alias 2019 needs brackets by the quoting rule.
        auto* s = f.add("2019 Sales");
        f.check(s, "Amount");
        cell(f, s, "Amount", G::ColAlias, "2019");
    }) << QStringList{"SELECT S.Amount AS [2019]", "FROM [2019 Sales] AS S"}
                                                      << "SELECT Amount FROM \"2019 Sales\"" << 2;

    QTest::newRow("names_that_are_no_plain_identifiers_quoted")
        << Setup([](QBFixture& f) {
               // Products and Prices [EUR] both start with P, so the second box gets P1; only
               // products 1 and 3 have a price.
               auto* p = f.add("Products");
               auto* e = f.add("Prices [EUR]");
               f.link(p, "ProductID", e, "ProductID");
               f.check(p, "Unit-Price");
               f.check(e, "Net [EUR]");
           })
        << QStringList{"SELECT P.[Unit-Price], P1.[Net [EUR]]]", "FROM Products AS P, [Prices [EUR]]] AS P1",
                       "WHERE P.ProductID=P1.ProductID"}
        << "SELECT p.\"Unit-Price\", e.\"Net [EUR]\" FROM Products p JOIN \"Prices [EUR]\" e ON e.ProductID "
           "= "
           "p.ProductID"
        << 2;

    QTest::newRow("no_grid_names_quoted") << Setup([](QBFixture& f) {
        // Without a grid, names and the typed table alias are quoted the same way.
        f.workArea->SetFieldGrid(nullptr);
        auto* d = f.add("Order Details");
        d->SetTableAlias("Det Line");
        f.check(d, "Unit Price");
        f.check(d, "*");
    }) << QStringList{"SELECT [Det Line].*, [Det Line].[Unit Price]", "FROM [Order Details] AS [Det Line]"}
                                          << "SELECT *, \"Unit Price\" FROM \"Order Details\"" << 4;

    // A query without a shown column is text only: Apply refuses it (CheckApply).
    QTest::newRow("no_shown_column") << Setup([](QBFixture& f) {
        // With its only checked column hidden the SELECT list is empty; the text is produced but
        // not run.
        auto* o = f.add("Orders");
        f.check(o, "OrderID");
        f.grid->ToggleOutput(f.row(o, "OrderID"));
    }) << QStringList{"SELECT ", "FROM Orders AS O"}
                                     << "" << 0;
}

// A fresh fixture per row. The text is checked first and, when there is a reference, both
// statements run on every route.
void tst_GSCQBBuildSQL::buildSQL() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, sql);
    QFETCH(QString, reference);
    QFETCH(int, rows);
    QBFixture f;
    setup(f);
    const QStringList built = f.workArea->BuildSQL();
    QCOMPARE(built, sql);
    if (reference.isEmpty())
        return;

    // The same rows as the hand-written statement, in its order where the query sorts.
    const bool sorted = built.last().startsWith(QStringLiteral("ORDER BY "));
    // Only a built query whose last line is ORDER BY is compared in order; otherwise both row
    // lists are sorted as text so only the rows themselves, with their repeats, must agree.
    for (Route& route : m_routes) {
        QString error;
        QStringList got = rowsOf(*route.connection, built.join(QLatin1Char('\n')), &error);
        // error is checked before it is reused, so the reference call starts with an empty string.
        QVERIFY2(error.isEmpty(), qPrintable(route.name + QStringLiteral(": ") + error));
        QStringList expected = rowsOf(*route.connection, reference, &error);
        QVERIFY2(error.isEmpty(), qPrintable(route.name + QStringLiteral(" (reference): ") + error));
        if (!sorted) {
            got.sort();
            expected.sort();
        }
        if (got != expected) {
            QFAIL(qPrintable(
                QStringLiteral("%1: rows differ\n  built:    %2\n  expected: %3")
                    .arg(route.name, got.join(QStringLiteral(" ; ")), expected.join(QStringLiteral(" ; ")))));
        }
        // The count catches the case where the built query and the reference agree on the wrong
        // rows, such as none at all.
        QVERIFY2(got.size() == rows,
                 qPrintable(QStringLiteral("%1: %2 rows").arg(route.name).arg(got.size())));
    }
    // With a route missing, the row ends as skipped after the routes that exist have passed, so a
    // run on SQLite alone is not reported as a full pass.
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("Run on SQLite only; missing: ") +
                         m_missing.join(QStringLiteral("; "))));
}

void tst_GSCQBBuildSQL::accessSnapshot_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("reference");
    // Counts for the Access file come from its own data, not from kSchema.
    QTest::addColumn<int>("rows");
    // Northwind as the Access file holds it: 91 customers (2 without orders), 830 orders, 2155 order lines.
    QTest::newRow("worked_example_inner_join") << Setup([](QBFixture& f) { workedExample(f, 0); })
                                               << "SELECT c.CompanyName, o.OrderDate FROM "
                                                  "Customers c JOIN Orders o ON o.CustomerID = c.CustomerID "
                                                  "WHERE o.Freight > 100 ORDER BY o.OrderDate DESC"
                                               << 187;
    // 2157 is consistent with the 2155 order lines plus one null-extended row for each of the 2
    // customers without orders.
    QTest::newRow("two_chained_left_joins") << Setup([](QBFixture& f) {
        auto* c = f.add("Customers");
        auto* o = f.add("Orders");
        auto* d = f.add("Order Details");
        f.link(c, "CustomerID", o, "CustomerID")->SetJoinKind(1);
        f.link(o, "OrderID", d, "OrderID")->SetJoinKind(1);
        f.check(c, "CompanyName");
        f.check(d, "OrderID");
    })
                                            << "SELECT c.CompanyName, d.OrderID FROM Customers c LEFT JOIN "
                                               "Orders o ON o.CustomerID = c.CustomerID "
                                               "LEFT JOIN \"Order Details\" d ON d.OrderID = o.OrderID"
                                            << 2157;
    QTest::newRow("criteria_with_or_beside_a_join")
        << Setup([](QBFixture& f) {
               auto* c = f.add("Customers");
               auto* o = f.add("Orders");
               f.link(c, "CustomerID", o, "CustomerID");
               f.check(o, "OrderID");
               // Checks OR wrapping on real data: unwrapped, the second term would pair each order
               // above 11075 with every customer.
               cell(f, o, "OrderID", G::ColCriteria, "< 10250 OR O.OrderID > 11075");
           })
        << "SELECT o.OrderID FROM Orders o JOIN Customers c ON c.CustomerID = o.CustomerID WHERE o.OrderID < "
           "10250 OR o.OrderID > 11075"
        << 4;
}

void tst_GSCQBBuildSQL::accessSnapshot() {
    // The Access snapshot is SQLite under the Access dialect: the text runs there as it runs elsewhere.
    QFETCH(Setup, setup);
    // Only the rows are checked here, not the text; without the Access file the row is skipped
    // locally and fails under CI=true.
    QFETCH(QString, reference);
    QFETCH(int, rows);
    QString source = qEnvironmentVariable("RIRIVAR_ACCESS_FILE");
    if (source.isEmpty() && qEnvironmentVariableIsSet("RIRIVAR_FIXTURES"))
        source = qEnvironmentVariable("RIRIVAR_FIXTURES") + QStringLiteral("/access/nwind.mdb");
    if (source.isEmpty() || !QFile::exists(source)) {
        const char* why = "No Access fixture: set RIRIVAR_ACCESS_FILE (scripts/run-tests.sh does)";
        if (qEnvironmentVariable("CI") == QStringLiteral("true"))
            QFAIL(why);
        QSKIP(why);
    }
    // The file is copied into the temporary directory once and reused by later rows, so the
    // connection works on a copy rather than the source.
    const QString file = m_dir.filePath(QStringLiteral("nwind.mdb"));
    if (!QFile::exists(file))
        QVERIFY(QFile::copy(source, file));
    AdoConnection connection;
    connection.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    connection.setLoginPrompt(false);
    connection.open();

    QBFixture f;
    // The Access Order Details table has other columns than kSchema, so its field list is replaced
    // before the set-up checks or links them.
    f.fields[QStringLiteral("Order Details")] = QStringList{"OrderID", "ProductID", "UnitPrice"};
    setup(f);
    const QStringList built = f.workArea->BuildSQL();
    QString error;
    QStringList got = rowsOf(connection, built.join(QLatin1Char('\n')), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList expected = rowsOf(connection, reference, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Same ordering rule as in buildSQL.
    if (!built.last().startsWith(QStringLiteral("ORDER BY "))) {
        got.sort();
        expected.sort();
    }
    QVERIFY(got == expected);
    QCOMPARE(got.size(), rows);
}

// A checked field whose grid row has been removed must make BuildSQL throw EGSCQBException naming
// the column and the table.
void tst_GSCQBBuildSQL::checkedFieldWithoutRowFails() {
    QBFixture f;
    auto* o = f.add("Order Details");
    f.check(o, "OrderID");
    f.check(o, "Unit Price");
    // The row goes behind the box's back: generation must refuse rather than emit a partial query.
    f.grid->RemoveRow("Unit Price", "Order Details");
    // Reaching the line after BuildSQL means the missing row went unnoticed; an exception of
    // another type is not caught here.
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
    // Unchecking City leaves only Freight selected. Closing the Orders box removes its column and
    // its link, so FROM holds Customers alone with no WHERE; the grid is then empty, as City was
    // unchecked and Freight's row went with its box.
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
