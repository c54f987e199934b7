// Access files through the layer: every provider spelling and the MDBTools data source reach the libmdb
// snapshot, with full SQL, Access column kinds and values; snapshot reuse and rebuild; missing and damaged
// files.
#include "AccessSnapshot.h"
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "PlatformTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

using namespace platformtest;

// Opens copies of the Access fixtures through AdoConnection and checks what fetch copies into a
// ResultTable: backend, row counts, field kinds, sizes and values. initTestCase copies both
// fixtures into a temporary folder once, and the whole case is skipped when either copy is
// missing. Every test makes its own connection, mostly through open. snapshotIsReusedAndRebuilt
// follows the snapshot file that AccessSnapshot keeps for a database through reuse and rebuild.
// badFiles checks the error text and the connection state for a missing file and for a file that
// is not an Access database.
class TestAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void providers_data();
    void providers();
    void joinWithOrderBy();
    void kindsAndValues_data();
    void kindsAndValues();
    void oleObjectsAndMemos();
    void accdbFile();
    void tableNamesHideSystemTables();
    void snapshotIsReusedAndRebuilt();
    void badFiles_data();
    void badFiles();

private:
    // Builds a Provider/Data Source string, opens it with OpenConnection, and returns the
    // connection string the connection holds afterwards; the callers here ignore the result.
    QString open(AdoConnection& con, const QString& provider, const QString& file) const;
    // Holds the fixture copies and the files that tests create, and it is deleted together with
    // the test object.
    QTemporaryDir m_dir;
    // Path of the nwind.mdb copy; empty when that fixture could not be copied.
    QString m_nwind;
    QString m_accdb;
};

void TestAccess::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_nwind = copyFixture(m_dir, QStringLiteral("access/nwind.mdb"));
    m_accdb = copyFixture(m_dir, QStringLiteral("access/ASampleDatabase.accdb"));
    // Both fixtures are needed; when either is missing, RIRIVAR_REQUIRE is given the reason from
    // fixturesSkipMessage.
    RIRIVAR_REQUIRE(!m_nwind.isEmpty() && !m_accdb.isEmpty(), fixturesSkipMessage());
    // Only when no XDG_CACHE_HOME is set does the test set one, pointing inside the temporary
    // folder, so that a cache folder derived from it lies under m_dir.
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toLocal8Bit());
}

QString TestAccess::open(AdoConnection& con, const QString& provider, const QString& file) const {
    con.setConnectionString(
        QStringLiteral("Provider=%1;Data Source=%2;Persist Security Info=False").arg(provider, file));
    OpenConnection(con);
    return con.connectionString();
}

void TestAccess::providers_data() {
    QTest::addColumn<QString>("connection");
    // Each row is a connection string with %1 standing for the database path, and every spelling
    // must reach Backend::Access.
    QTest::newRow("jet_4_0") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False";
    QTest::newRow("jet_3_51")
        << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source=%1;Persist Security Info=False";
    QTest::newRow("ace_12") << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1";
    QTest::newRow("mdbtools_driver_string") << "Driver={MDBTools};DBQ=%1";
    // This row names an ODBC data source rather than a file and has no %1, so arg cannot put the
    // path into it.
    QTest::newRow("odbc_data_source")
        << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ririvar_access";
}

void TestAccess::providers() {
    QFETCH(QString, connection);
    // The data-source row runs only with the run's ODBC configuration and RIRIVAR_ACCESS_FILE set;
    // every other row always runs.
    RIRIVAR_REQUIRE(!connection.contains(QStringLiteral("ririvar_access")) ||
                        (odbcAvailable() && !qEnvironmentVariableIsEmpty("RIRIVAR_ACCESS_FILE")),
                    odbcSkipMessage());
    AdoConnection con;
    con.setConnectionString(connection.arg(m_nwind));
    OpenConnection(con);
    QVERIFY(con.isConnected());
    QCOMPARE(con.backend(), Backend::Access);
    // Row counts expected from nwind; they cover a bracketed name with a blank, null tests, top,
    // and Access #month/day/year# literals, where the last query spans 4 and 5 August 1994.
    const QList<QPair<QString, int>> counts = {
        {QStringLiteral("select * from Customers"), 91},
        {QStringLiteral("select * from Orders"), 830},
        {QStringLiteral("select * from [Order Details]"), 2155},
        {QStringLiteral("select * from Products where Discontinued = 0"), 69},
        {QStringLiteral("select * from Products where UnitPrice > 50"), 7},
        {QStringLiteral("select * from Orders where ShipRegion is null"), 507},
        {QStringLiteral("select top 5 * from Orders order by OrderID"), 5},
        {QStringLiteral("select * from Orders where OrderDate >= #8/4/1994# and OrderDate < #8/6/1994#"), 2},
    };
    for (const auto& [sql, rows] : counts) {
        ResultTable table;
        fetch(con, sql, table);
        // On a mismatch the message gives the SQL and the count actually found.
        QVERIFY2(table.storageRowCount() == rows,
                 qPrintable(sql + QStringLiteral(": %1").arg(table.storageRowCount())));
    }
}

void TestAccess::joinWithOrderBy() {
    AdoConnection con;
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), m_nwind);
    ResultTable table;
    // The line breaks in this SQL matter, because fetch splits on them to make the lines for
    // setSql.
    fetch(con,
          QStringLiteral("select o.OrderID, c.CompanyName, sum(d.UnitPrice * d.Quantity) as Total\n"
                         "from Orders o join Customers c on c.CustomerID = o.CustomerID\n"
                         "join [Order Details] d on d.OrderID = o.OrderID\n"
                         "group by o.OrderID, c.CompanyName order by o.OrderID"),
          table);
    QCOMPARE(table.storageRowCount(), 830);
    QCOMPARE(table.asString(0, 0), QStringLiteral("10248"));
    QCOMPARE(table.asString(0, 1), QStringLiteral("Vins et alcools Chevalier"));
    QCOMPARE(table.asFloat(0, 2), 440.0); // 12*14 + 10*9.8 + 5*34.8
    // Each OrderID must be greater than the one before it, which checks both the order by and that
    // grouping left one row per order.
    for (int r = 1; r < table.storageRowCount(); ++r)
        QVERIFY(table.asInteger(r - 1, 0) < table.asInteger(r, 0));
}

void TestAccess::kindsAndValues_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // Columns: the SQL for one row, the expected FieldKind as an int, the expected text, and the
    // field size, which is 0 for kinds without a declared width.
    QTest::newRow("long_integer") << "select EmployeeID from Orders where OrderID = 10248"
                                  << int(FieldKind::ftInteger) << "5" << 0;
    QTest::newRow("currency") << "select Freight from Orders where OrderID = 10248"
                              << int(FieldKind::ftCurrency) << "32.38" << 0;
    QTest::newRow("date_time") << "select OrderDate from Orders where OrderID = 10248"
                               << int(FieldKind::ftDateTime) << "1994-08-04 00:00:00" << 0;
    QTest::newRow("text_with_size") << "select CompanyName from Customers where CustomerID = 'ALFKI'"
                                    << int(FieldKind::ftString) << "Alfreds Futterkiste" << 40;
    QTest::newRow("text_non_ascii") << "select ShipAddress from Orders where OrderID = 10330"
                                    << int(FieldKind::ftString)
                                    << "Carrera 52 con Ave. Bolívar #65-98 Llano Largo" << 60;
    // The Access Integer type is 16 bits wide, so it maps to ftSmallint, while Long Integer maps
    // to ftInteger.
    QTest::newRow("integer_is_smallint")
        << "select UnitsInStock from Products where ProductID = 1" << int(FieldKind::ftSmallint) << "39" << 0;
    QTest::newRow("yes_no") << "select Discontinued from Products where ProductID = 5"
                            << int(FieldKind::ftBoolean) << "True" << 0;
    // A Single maps to ftFloat and is compared at 6 significant digits, since the single 0.2
    // widened to double is about 0.2000000030, and 'g' with 6 digits gives "0.2".
    QTest::newRow("single_is_float")
        << "select Discount from [Order Details] where OrderID = 10258 and ProductID = 2"
        << int(FieldKind::ftFloat) << "0.2" << 0;
    // An empty expected text marks a null, and the null value still carries the column's declared
    // width of 15.
    QTest::newRow("null_text") << "select ShipRegion from Orders where OrderID = 10248"
                               << int(FieldKind::ftString) << "" << 15;
}

void TestAccess::kindsAndValues() {
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, size);
    AdoConnection con;
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), m_nwind);
    ResultTable table;
    fetch(con, sql, table);
    QCOMPARE(table.storageRowCount(), 1);
    QCOMPARE(int(table.fieldKind(0)), kind);
    QCOMPARE(table.fieldSize(0), size);
    if (table.fieldKind(0) == FieldKind::ftFloat)
        QCOMPARE(QString::number(table.asFloat(0, 0), 'g', 6), text);
    else
        QCOMPARE(table.asString(0, 0), text);
    // The expected text must be empty exactly when the value is null, so a non-null empty string
    // would fail this row.
    QCOMPARE(table.isNull(0, 0), text.isEmpty());
}

void TestAccess::oleObjectsAndMemos() {
    AdoConnection con;
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), m_nwind);
    ResultTable table;
    fetch(con, QStringLiteral("select CategoryID, Description, Picture from Categories order by CategoryID"),
          table);
    QCOMPARE(table.storageRowCount(), 8);
    QCOMPARE(table.fieldKind(1), FieldKind::ftMemo);
    QCOMPARE(table.asString(0, 1), QStringLiteral("Soft drinks, coffees, teas, beers, and ales"));
    QCOMPARE(table.fieldKind(2), FieldKind::ftBlob);
    for (int r = 0; r < 8; ++r)
        QVERIFY(table.textView(r, 2).size() > 10000); // OLE-wrapped bitmaps, read in full
    // The raw bytes are checked, not a decoded image, and they must hold the OLE class text.
    QVERIFY(table.textView(0, 2).toByteArray().contains("Bitmap Image"));

    ResultTable notes;
    fetch(con, QStringLiteral("select Notes from Employees where EmployeeID = 1"), notes);
    // Memo text must arrive from its beginning; only the start is compared.
    QVERIFY(notes.asString(0, 0).startsWith(QStringLiteral("Education includes a BA")));
}

void TestAccess::accdbFile() {
    AdoConnection con;
    // An .accdb file opened with the ACE provider; findField turns a column name into its index.
    open(con, QStringLiteral("Microsoft.ACE.OLEDB.12.0"), m_accdb);
    ResultTable table;
    fetch(con, QStringLiteral("select * from [Asset Items]"), table);
    QCOMPARE(table.storageRowCount(), 65);
    QCOMPARE(table.fieldKind(table.findField(QStringLiteral("Acquired"))), FieldKind::ftDateTime);
    QCOMPARE(table.fieldKind(table.findField(QStringLiteral("Cost"))), FieldKind::ftCurrency);
    QCOMPARE(table.fieldKind(table.findField(QStringLiteral("Warranty"))), FieldKind::ftInteger);
    QCOMPARE(table.fieldKind(table.findField(QStringLiteral("Comments"))), FieldKind::ftMemo);
    // A text column reports its declared width, here 25.
    QCOMPARE(table.fieldSize(table.findField(QStringLiteral("Make"))), 25);
}

void TestAccess::tableNamesHideSystemTables() {
    AdoConnection con;
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), m_nwind);
    // Only the eight user tables are expected, sorted by name, with no system tables.
    QCOMPARE(con.tableNames(), (QStringList{QStringLiteral("Categories"), QStringLiteral("Customers"),
                                            QStringLiteral("Employees"), QStringLiteral("Order Details"),
                                            QStringLiteral("Orders"), QStringLiteral("Products"),
                                            QStringLiteral("Shippers"), QStringLiteral("Suppliers")}));
}

void TestAccess::snapshotIsReusedAndRebuilt() {
    // A separate copy gets its own snapshot, so the snapshot of m_nwind used by the other tests is
    // left alone; any snapshot left by an earlier run is removed, so that the first open must
    // build one.
    const QString copy = m_dir.filePath(QStringLiteral("again.mdb"));
    QVERIFY(QFile::copy(m_nwind, copy));
    const QString snapshot = AccessSnapshot::snapshotPath(copy);
    // The snapshot path must lie inside the cache folder, which is also where the .tmp check at
    // the end looks.
    QVERIFY(snapshot.startsWith(AccessSnapshot::cacheFolder()));
    QFile::remove(snapshot);

    AdoConnection con;
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), copy);
    QVERIFY(QFileInfo::exists(snapshot));
    const QDateTime firstWrite = QFileInfo(snapshot).lastModified();
    con.close();

    // unchanged file: the same snapshot is used
    QTest::qWait(20);
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), copy);
    QCOMPARE(QFileInfo(snapshot).lastModified(), firstWrite);
    con.close();

    // a new modification time on the Access file: rebuilt before opening
    struct utimbuf times {};
    // Moves both of the file's times 60 seconds past its current modification time; utime works in
    // whole seconds, so the change must be at least a second to show up.
    times.actime = times.modtime = QFileInfo(copy).lastModified().toSecsSinceEpoch() + 60;
    QCOMPARE(utime(QFile::encodeName(copy).constData(), &times), 0);
    // The snapshot must count as stale as soon as the file changes, before any open.
    QVERIFY(!AccessSnapshot::isCurrent(copy));
    QTest::qWait(20);
    open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), copy);
    // Opening rebuilds the stale snapshot, and then isCurrent holds again.
    QVERIFY(QFileInfo(snapshot).lastModified() > firstWrite);
    QVERIFY(AccessSnapshot::isCurrent(copy));
    ResultTable table;
    fetch(con, QStringLiteral("select * from Customers"), table);
    QCOMPARE(table.storageRowCount(), 91);
    // no temporary files stay behind
    QCOMPARE(QDir(AccessSnapshot::cacheFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files),
             QStringList());
}

void TestAccess::badFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // The expected text holds %1 for the path, which badFiles fills in.
    QTest::newRow("missing") << "missing.mdb" << QByteArray() << "The Access database \"%1\" does not exist";
    QTest::newRow("not_an_access_file")
        << "text.mdb" << QByteArray("just some text, not a database\n")
        << "Cannot read the Access database \"%1\": not an Access file or damaged";
}

void TestAccess::badFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(name);
    // The missing row writes nothing, so its file does not exist when open is called.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    AdoConnection con;
    // errorOf returns the ERirivarError message, or "<no error>" if open succeeds, so an
    // unexpected success fails the compare with readable text.
    QCOMPARE(errorOf([&] { open(con, QStringLiteral("Microsoft.Jet.OLEDB.4.0"), path); }),
             expected.arg(path));
    QVERIFY(!con.isConnected());
    // The failed open must neither create the missing file nor remove the text file.
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty()); // never created
}

QTEST_GUILESS_MAIN(TestAccess)
#include "tst_platform_access.moc"
