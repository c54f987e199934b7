// Connection-string translation, data link files, ODBC quoting and the FreeTDS server list.
#include "ConnectionTarget.h"
#include "PlatformTestSupport.h"
#include "SqlDialect.h"
#include "SqlServerList.h"

#include <QTemporaryDir>
#include <QTest>

using namespace platformtest;

// Each slot paired with a _data slot runs once per row that slot adds, reading the row's columns
// by name through QFETCH; the slots without a _data twin check fixed inputs directly.
class TestConnectionStrings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translate_data();
    void translate();
    void rejects_data();
    void rejects();
    void readingAndProbePerRoute_data();
    void readingAndProbePerRoute();
    void parsesQuotedValues();
    void odbcTextQuotesSpecialValues();
    void dataLinkFile_data();
    void dataLinkFile();
    void freetdsServers();
    void passwordsAreMasked_data();
    void passwordsAreMasked();
    void bracketedNames_data();
    void bracketedNames();
    void bracketedNamesPerDatabase_data();
    void bracketedNamesPerDatabase();
    void accessDialect_data();
    void accessDialect();
};

// Each row gives an input text and what translateConnectionString must make of it: backend, Qt
// driver name, file path, ODBC text and connect options.
void TestConnectionStrings::translate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("odbcText");
    QTest::addColumn<QString>("options");

    // The Access rows expect backend Access but driver QSQLITE with QSQLITE_OPEN_READONLY, so
    // these files are opened read-only through the SQLite driver. The file comes from Data Source,
    // or from DBQ for a Driver= string.
    const auto access = int(Backend::Access);
    QTest::newRow("jet_4")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/nw.mdb;Persist Security Info=False" << access
        << "QSQLITE"
        << "/data/nw.mdb"
        << ""
        << "QSQLITE_OPEN_READONLY";
    QTest::newRow("jet_3_51")
        << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source=/data/nw.mdb;Persist Security Info=False" << access
        << "QSQLITE"
        << "/data/nw.mdb"
        << ""
        << "QSQLITE_OPEN_READONLY";
    // A blank inside the Data Source path needs no quoting, because the value runs to the next
    // ';'.
    QTest::newRow("ace_12") << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/data/a b.accdb" << access
                            << "QSQLITE"
                            << "/data/a b.accdb"
                            << ""
                            << "QSQLITE_OPEN_READONLY";
    QTest::newRow("mdbtools_driver_string") << "Driver={MDBTools};DBQ=/data/nw.mdb" << access << "QSQLITE"
                                            << "/data/nw.mdb"
                                            << ""
                                            << "QSQLITE_OPEN_READONLY";
    // Integrated Security=SSPI is expected to become Trusted_Connection=Yes and Initial Catalog to
    // become Database. TDS_Version defaults to 7.4 when the text sets none, and the login timeout
    // defaults to 15.
    QTest::newRow("sqloledb_windows_login")
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
           "Catalog=sales;Data Source=db1"
        << int(Backend::Odbc) << "QODBC"
        << ""
        << "DRIVER={FreeTDS};Server=db1;Database=sales;TDS_Version=7.4;Trusted_Connection=Yes"
        << "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    // The password is unquoted here, so its ';' ends the value. PWD becomes pa, and the stray ss
    // does not reach the output. Data Source db1,1444 splits at the comma into Server=db1 and
    // Port=1444.
    QTest::newRow("sqloledb_sql_login_with_port")
        << "Provider=SQLOLEDB.1;Password=pa;ss;Persist Security Info=True;User ID=sa;Initial "
           "Catalog=sales;Data Source=db1,1444"
        << int(Backend::Odbc) << "QODBC"
        << ""
        << "DRIVER={FreeTDS};Server=db1;Port=1444;Database=sales;TDS_Version=7.4;UID=sa;PWD=pa"
        << "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    // A braced value keeps its braces and its doubled '}' in the ODBC text. Connect Timeout=3
    // replaces the default 15, and the given TDS_Version=7.1 replaces 7.4.
    QTest::newRow("sql_native_client_with_timeout")
        << "Provider=SQLNCLI11;Data Source=db2;Initial Catalog=x;User ID=u;Password={p;w}}d};Connect "
           "Timeout=3;TDS_Version=7.1"
        << int(Backend::Odbc) << "QODBC"
        << ""
        << "DRIVER={FreeTDS};Server=db2;Database=x;TDS_Version=7.1;UID=u;PWD={p;w}}d}"
        << "SQL_ATTR_LOGIN_TIMEOUT=3;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    QTest::newRow("sqlite") << "Provider=SQLite;Data Source=/data/x.db" << int(Backend::Sqlite) << "QSQLITE"
                            << "/data/x.db"
                            << ""
                            << "QSQLITE_OPEN_READONLY";
    // For PostgreSQL the read-only request travels in the connect options as a server option; the
    // MySQL row expects only the connect timeout there.
    QTest::newRow("postgresql") << "Provider=PostgreSQL;Server=pg;Port=5433;Database=d;User ID=u;Password=p"
                                << int(Backend::PostgreSql) << "QPSQL"
                                << ""
                                << ""
                                << "connect_timeout=15;options='-c default_transaction_read_only=on'";
    QTest::newRow("mysql") << "Provider=MySQL;Host=my;Initial Catalog=d" << int(Backend::MySql) << "QMYSQL"
                           << ""
                           << ""
                           << "MYSQL_OPT_CONNECT_TIMEOUT=15";
    // A Driver= string is kept as written. For the PostgreSQL Unicode driver, though, the expected
    // text inserts BoolsAsChar=0, a pqopt and a ConnSettings forcing read-only transactions after
    // Database, and places UID and PWD last.
    QTest::newRow("odbc_driver_string_as_is")
        << "Driver={PostgreSQL Unicode};Server=h;Port=1;Database=d;UID=u;PWD=p" << int(Backend::Odbc)
        << "QODBC"
        << ""
        << "Driver={PostgreSQL Unicode};Server=h;Port=1;Database=d;BoolsAsChar=0;"
           "pqopt={options='-c default_transaction_read_only=on'};"
           "ConnSettings={SET default_transaction_read_only = on};UID=u;PWD=p"
        << "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    // User and Password are renamed to the ODBC keywords UID and PWD.
    QTest::newRow("odbc_driver_string_user_keywords_become_uid_pwd")
        << "Driver={Other};Server=h;User=u;Password=p" << int(Backend::Odbc) << "QODBC"
        << ""
        << "Driver={Other};Server=h;UID=u;PWD=p"
        << "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    // The driver's own pqopt value is kept and the read-only option is appended inside it. Its
    // ConnSettings is replaced, so the text cannot switch read-only off.
    QTest::newRow("psqlodbc_own_settings_give_way_to_read_only")
        << "Driver={PostgreSQL Unicode};Server=h;pqopt={sslmode=disable};ConnSettings={SET "
           "default_transaction_read_only=off}"
        << int(Backend::Odbc) << "QODBC"
        << ""
        << "Driver={PostgreSQL Unicode};Server=h;BoolsAsChar=0;"
           "pqopt={sslmode=disable options='-c default_transaction_read_only=on'};"
           "ConnSettings={SET default_transaction_read_only = on}"
        << "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
    // The SQLite ODBC driver's own options could create the file or load extensions: the file goes the
    // native read-only way instead.
    QTest::newRow("sqliteodbc_goes_the_native_read_only_way")
        << "DRIVER={SQLite3};Database=/data/x.db;NoCreat=0;LoadExt=/tmp/x.so" << int(Backend::Sqlite)
        << "QSQLITE"
        << "/data/x.db"
        << ""
        << "QSQLITE_OPEN_READONLY";
    // DRIVER naming the SQLite ODBC library by path is expected to take the same native read-only
    // route as the braced driver name.
    QTest::newRow("sqliteodbc_library_named_by_path")
        << "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/data/x.db"
        << int(Backend::Sqlite) << "QSQLITE"
        << "/data/x.db"
        << ""
        << "QSQLITE_OPEN_READONLY";
}

void TestConnectionStrings::translate() {
    QFETCH(QString, text);
    QFETCH(int, backend);
    QFETCH(QString, driver);
    QFETCH(QString, file);
    QFETCH(QString, odbcText);
    QFETCH(QString, options);
    const ConnectionTarget t = translateConnectionString(text);
    QCOMPARE(int(t.backend), backend);
    QCOMPARE(t.qtDriver, driver);
    QCOMPARE(t.file, file);
    // Only ODBC targets have their ODBC text compared; for other backends the odbcText column is
    // not checked.
    if (t.backend == Backend::Odbc)
        QCOMPARE(t.odbcConnectionText(), odbcText);
    QCOMPARE(t.connectOptions, options);
}

// syntax is the SQL dialect the target is read with, and probeProtocol, probeHost and probePort
// name where the target's server would be probed. File databases and unrecognised ODBC drivers
// expect no probe: None, an empty host and port 0.
void TestConnectionStrings::readingAndProbePerRoute_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("syntax");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    const int none = int(ServerProtocol::None);
    QTest::newRow("sqlite") << "Provider=SQLite;Data Source=/d/x.db" << int(SqlSyntax::Sqlite) << none << ""
                            << 0;
    // Access reads with SQLite syntax, matching its QSQLITE route.
    QTest::newRow("access") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/x.mdb"
                            << int(SqlSyntax::Sqlite) << none << "" << 0;
    // With no Port given, the PostgreSQL probe expects 5432.
    QTest::newRow("postgresql") << "Provider=PostgreSQL;Server=pg;Database=d" << int(SqlSyntax::PostgreSql)
                                << int(ServerProtocol::PostgreSql) << "pg" << 5432;
    QTest::newRow("mysql") << "Provider=MySQL;Host=my;Port=3307" << int(SqlSyntax::MySql)
                           << int(ServerProtocol::MySql) << "my" << 3307;
    QTest::newRow("psqlodbc") << "Driver={PostgreSQL Unicode};Server=h;Port=6543"
                              << int(SqlSyntax::PostgreSqlOdbc) << int(ServerProtocol::PostgreSql) << "h"
                              << 6543;
    QTest::newRow("sqloledb") << "Provider=SQLOLEDB.1;Data Source=db1,1444" << int(SqlSyntax::SqlServer)
                              << int(ServerProtocol::Tds) << "db1" << 1444;
    // With no port in Server, the TDS probe expects 1433.
    QTest::newRow("freetds_driver") << "Driver={FreeTDS};Server=db2" << int(SqlSyntax::SqlServer)
                                    << int(ServerProtocol::Tds) << "db2" << 1433;
    // An ODBC driver the layer does not recognise gets Unknown syntax and no probe.
    QTest::newRow("other_odbc_driver")
        << "Driver={Other};Server=h" << int(SqlSyntax::Unknown) << none << "" << 0;
}

void TestConnectionStrings::readingAndProbePerRoute() {
    QFETCH(QString, text);
    QFETCH(int, syntax);
    QFETCH(int, protocol);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ConnectionTarget t = translateConnectionString(text);
    QCOMPARE(int(t.syntax), syntax);
    QCOMPARE(int(t.probeProtocol), protocol);
    QCOMPARE(t.probeHost, host);
    QCOMPARE(t.probePort, port);
}

// The expected messages quote the unknown provider's name and then list the known providers in a
// fixed order. The password from the input does not appear in the expected text.
void TestConnectionStrings::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown_provider_named_and_known_listed")
        << "Provider=OraOLEDB.Oracle;Data Source=x;Password=secret99"
        << "Unknown provider \"OraOLEDB.Oracle\". Known providers: Microsoft.Jet.OLEDB.4.0, "
           "Microsoft.Jet.OLEDB.3.51, "
           "Microsoft.ACE.OLEDB.12.0, SQLOLEDB.1, MSDASQL.1, SQLite, PostgreSQL, MySQL";
    QTest::newRow("no_provider") << "Data Source=x"
                                 << "The connection string names no Provider. Known providers: "
                                    "Microsoft.Jet.OLEDB.4.0, Microsoft.Jet.OLEDB.3.51, "
                                    "Microsoft.ACE.OLEDB.12.0, SQLOLEDB.1, MSDASQL.1, SQLite, "
                                    "PostgreSQL, MySQL";
    QTest::newRow("empty") << ""
                           << "The connection string is empty";
    // A recognised file provider without Data Source is refused by name rather than opened.
    QTest::newRow("access_without_file")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False"
        << "The connection string for provider Microsoft.Jet.OLEDB.4.0 names no Data Source";
    // FILE NAME= makes the text a reference to a data link file. The expected message ends with
    // the system's text for a missing file.
    QTest::newRow("missing_data_link_file")
        << "FILE NAME=/nonexistent/x.udl"
        << "Cannot read the data link file \"/nonexistent/x.udl\": No such file or directory";
}

void TestConnectionStrings::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The message captured by errorOf must equal the expected text exactly, not just contain it.
    QCOMPARE(errorOf([&] { (void)translateConnectionString(text); }), expected);
}

// Names match regardless of case, and blanks around names and values are trimmed. Double quotes
// keep ';' in a value, and inside single quotes a doubled quote stands for one. Braces keep ';',
// with '}}' standing for one '}'. The empty piece between '; ;' is dropped while the bare flag
// counts, so Provider, Data Source, Password, Extended and flag make 5.
void TestConnectionStrings::parsesQuotedValues() {
    const auto e = ConnectionStringEntries::parse(QStringLiteral(
        " Provider = SQLite ; Data Source=\"/a;b.db\";Password='it''s';Extended={x;y}}z}; ;flag"));
    QCOMPARE(e.value(QStringLiteral("provider")), QStringLiteral("SQLite"));
    QCOMPARE(e.value(QStringLiteral("DATA SOURCE")), QStringLiteral("/a;b.db"));
    QCOMPARE(e.value(QStringLiteral("Password")), QStringLiteral("it's"));
    QCOMPARE(e.value(QStringLiteral("Extended")), QStringLiteral("x;y}z"));
    QVERIFY(e.contains(QStringLiteral("flag")));
    QCOMPARE(e.entries().size(), 5);
}

// A value containing ';' or '}', or starting with a blank, is wrapped in braces with each '}'
// doubled; a plain value passes unchanged.
void TestConnectionStrings::odbcTextQuotesSpecialValues() {
    QCOMPARE(odbcQuoted(QStringLiteral("plain")), QStringLiteral("plain"));
    QCOMPARE(odbcQuoted(QStringLiteral("a;b")), QStringLiteral("{a;b}"));
    QCOMPARE(odbcQuoted(QStringLiteral("a}b")), QStringLiteral("{a}}b}"));
    QCOMPARE(odbcQuoted(QStringLiteral(" lead")), QStringLiteral("{ lead}"));
    ConnectionTarget t = translateConnectionString(QStringLiteral("Driver={X};Server=h;UID=a;PWD=b"));
    // applyCredentials replaces both UID and PWD, and the new password gets braces because it
    // contains ';'.
    t.applyCredentials(QStringLiteral("me"), QStringLiteral("p;w"));
    QCOMPARE(t.odbcConnectionText(), QStringLiteral("Driver={X};Server=h;UID=me;PWD={p;w}"));
}

// The same data link content in three encodings: UTF-16 after an FF FE byte-order mark, plain
// UTF-8, and UTF-8 after its BOM. The non-ASCII letter in the path only comes out right if the
// decoding is right. The [oledb] header and the ';' comment line must be skipped.
void TestConnectionStrings::dataLinkFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString inner = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                         "Provider=SQLite;Data Source=/data/ü.db\r\n");
    QByteArray utf16("\xFF\xFE");
    // Each UTF-16 code unit is two bytes, hence size() * 2. The units are copied in host byte
    // order.
    utf16.append(reinterpret_cast<const char*>(inner.utf16()), inner.size() * 2);
    QTest::newRow("utf16_with_bom") << utf16;
    QTest::newRow("utf8") << inner.toUtf8();
    QTest::newRow("utf8_with_bom") << QByteArray("\xEF\xBB\xBF") + inner.toUtf8();
}

// QTemporaryDir deletes the directory and the link file when the slot returns.
void TestConnectionStrings::dataLinkFile() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.udl"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const ConnectionTarget t = translateConnectionString(QStringLiteral("FILE NAME=") + path);
    QCOMPARE(int(t.backend), int(Backend::Sqlite));
    QCOMPARE(t.file, QStringLiteral("/data/ü.db"));
}

// The config holds a [global] section, a section commented out with ';', a name padded with
// blanks, and SALES repeating Sales in other case. Only Sales and reports are expected, in file
// order, so global and the commented section are left out, blanks are trimmed and the
// case-insensitive duplicate is dropped. A missing file gives an empty list.
void TestConnectionStrings::freetdsServers() {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("freetds.conf"));
    QFile f(conf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# comment\n[global]\n\ttds version = auto\n[Sales]\n\thost = 10.0.0.1\n;[old]\n"
            "[ reports ]\n\thost = r\n\tport = 1444\n[SALES]\n\thost = dup\n");
    f.close();
    QCOMPARE(freetdsServerNames(conf), (QStringList{QStringLiteral("Sales"), QStringLiteral("reports")}));
    QCOMPARE(freetdsServerNames(dir.filePath(QStringLiteral("none.conf"))), QStringList());

    // FREETDSCONF is pointed at the test file only for the call and then restored, or unset if it
    // was null before, so later tests do not see it.
    const QByteArray saved = qgetenv("FREETDSCONF");
    qputenv("FREETDSCONF", conf.toLocal8Bit());
    const QStringList registered = registeredSqlServers();
    if (saved.isNull())
        qunsetenv("FREETDSCONF");
    else
        qputenv("FREETDSCONF", saved);
    QCOMPARE(registered, (QStringList{QStringLiteral("Sales"), QStringLiteral("reports")}));

    // a registered server with its own protocol version keeps it; others get 7.4
    QFile more(conf);
    QVERIFY(more.open(QIODevice::Append));
    more.write("[old2000]\n\thost = legacy\n\ttds version = 7.1\n");
    more.close();
    qputenv("FREETDSCONF", conf.toLocal8Bit());
    // Data Source OLD2000 is expected to find the section old2000 despite the case difference, and
    // a server with its own tds version leaves tdsVersion empty.
    const ConnectionTarget legacy = translateConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=x;Data Source=OLD2000"));
    const ConnectionTarget sales = translateConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=x;Data Source=Sales"));
    // The setting name also matches regardless of case: TDS Version finds the file's tds version
    // line.
    const QString setting = freetdsServerSetting(QStringLiteral("old2000"), QStringLiteral("TDS Version"));
    if (saved.isNull())
        qunsetenv("FREETDSCONF");
    else
        qputenv("FREETDSCONF", saved);
    // The environment is restored before any QCOMPARE, because a failing compare returns from the
    // slot at once and would leave FREETDSCONF pointing at the temporary file.
    QCOMPARE(setting, QStringLiteral("7.1"));
    QCOMPARE(legacy.tdsVersion, QString());
    QCOMPARE(sales.tdsVersion, QStringLiteral("7.4"));
}

// masked is the input with each non-empty secret value replaced by *** and all else kept as
// written. secrets lists what must be scrubbed from messages: the parsed value and, when it was
// quoted or braced, also the raw text as written.
void TestConnectionStrings::passwordsAreMasked_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QStringList>("secrets");
    QTest::newRow("password_entry") << "Provider=X;User ID=a;Password=pw1;Data Source=d"
                                    << "Provider=X;User ID=a;Password=***;Data Source=d"
                                    << QStringList{"pw1"};
    QTest::newRow("pwd_any_case_with_blank") << "DRIVER={x}; pwd=Zz9"
                                             << "DRIVER={x}; pwd=***" << QStringList{"Zz9"};
    QTest::newRow("braced_value_with_separator")
        << "Driver={PostgreSQL Unicode};PWD={p;w}}d};UID=u"
        << "Driver={PostgreSQL Unicode};PWD=***;UID=u" << QStringList{"p;w}d", "{p;w}}d}"};
    QTest::newRow("double_quoted_with_separator")
        << "Provider=SQLOLEDB.1;Password=\"Pw9x;Secret\";User ID=sa;Data Source=h"
        << "Provider=SQLOLEDB.1;Password=***;User ID=sa;Data Source=h"
        << QStringList{"Pw9x;Secret", "\"Pw9x;Secret\""};
    QTest::newRow("single_quoted_through_msdasql")
        << "Provider=MSDASQL.1;Password='Pw9x;Secret';Persist Security Info=False;Data Source=dsn"
        << "Provider=MSDASQL.1;Password=***;Persist Security Info=False;Data Source=dsn"
        << QStringList{"Pw9x;Secret", "'Pw9x;Secret'"};
    QTest::newRow("jet_database_password")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=Jx7q"
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=***"
        << QStringList{"Jx7q"};
    // Blanks around the name and value stay in the masked text, while the secret is the trimmed a
    // b.
    QTest::newRow("blanks_around_value_stay") << "Provider=X; Password =  a b  ;Y=1"
                                              << "Provider=X; Password =  ***  ;Y=1" << QStringList{"a b"};
    // Text after the closing quote makes the raw value 'ab'cd differ from the parsed ab, so both
    // are secrets.
    QTest::newRow("text_after_the_closing_quote") << "Password='ab'cd;Y=1"
                                                  << "Password=***;Y=1" << QStringList{"ab", "'ab'cd"};
    // An unclosed quote takes the rest of the string as the value, so the masked text loses the
    // following entries.
    QTest::newRow("unclosed_quote_runs_to_the_end")
        << "Provider=X;Password=\"abc;Data Source=d"
        << "Provider=X;Password=***" << QStringList{"abc;Data Source=d", "\"abc;Data Source=d"};
    // An empty password has nothing to hide, so it stays and lists no secret.
    QTest::newRow("empty_password_stays") << "Provider=X;Password=;A=b"
                                          << "Provider=X;Password=;A=b" << QStringList{};
    // An '=' inside a value does not start a new entry.
    QTest::newRow("no_password") << "Provider=SQLite;Data Source=/a=b.db"
                                 << "Provider=SQLite;Data Source=/a=b.db" << QStringList{};
}

void TestConnectionStrings::passwordsAreMasked() {
    QFETCH(QString, connection);
    QFETCH(QString, masked);
    QFETCH(QStringList, secrets);
    QCOMPARE(maskConnectionString(connection), masked);
    QCOMPARE(connectionStringSecrets(connection), secrets);
    // the masked text reads as the same entries, with "***" for each secret value
    const auto before = ConnectionStringEntries::parse(connection).entries();
    const auto after = ConnectionStringEntries::parse(masked).entries();
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].name, before[i].name);
        const bool hidden = isSecretName(before[i].name) && !before[i].value.isEmpty();
        QCOMPARE(after[i].value, hidden ? QStringLiteral("***") : before[i].value);
    }
    // withoutSecrets must remove every listed form from a message, and with no secrets it leaves
    // the text untouched.
    for (const QString& secret : secrets)
        QVERIFY(!withoutSecrets(QStringLiteral("login failed for ") + secret, secrets).contains(secret));
    QCOMPARE(withoutSecrets(QStringLiteral("text"), {}), QStringLiteral("text"));
}

// A [name] becomes a double-quoted name, with any '"' inside doubled, and ']]' inside brackets
// stands for one ']'. Brackets in string literals, in double-quoted names and in comments stay,
// and so does an unclosed bracket.
void TestConnectionStrings::bracketedNames_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table_and_columns") << "select [Order ID], t.[Unit Price] from [Order Details] t"
                                       << "select \"Order ID\", t.\"Unit Price\" from \"Order Details\" t";
    QTest::newRow("count_as_show_data_sends_it") << "select count(*) from [a\"b]"
                                                 << "select count(*) from \"a\"\"b\"";
    QTest::newRow("literals_quoted_names_comments_stay")
        << "select '[x]', \"[y]\" -- [z]\n/* [w] */ from [t]"
        << "select '[x]', \"[y]\" -- [z]\n/* [w] */ from \"t\"";
    // A '[' right after a name, ')' or ']' is a subscript and stays.
    QTest::newRow("array_subscripts_stay") << "select a[1], (b)[2], c[1][2] from t"
                                           << "select a[1], (b)[2], c[1][2] from t";
    QTest::newRow("unclosed_bracket_stays") << "select [x from t"
                                            << "select [x from t";
    QTest::newRow("doubled_closing_bracket_is_part_of_the_name")
        << "select [Net [EUR]]] from [Prices [EUR]]]"
        << "select \"Net [EUR]\" from \"Prices [EUR]\"";
}

// The same statement is sent for each reported DBMS name. PostgreSQL gets double quotes, while
// MySQL and MariaDB get backticks. SQLite keeps its brackets except for a name holding ']', which
// is double-quoted. SQL Server and an empty or unknown name leave the text as it is.
void TestConnectionStrings::bracketedNamesPerDatabase_data() {
    QTest::addColumn<QString>("dbms"); // SQL_DBMS_NAME as the ODBC drivers report it
    QTest::addColumn<QString>("expected");
    // select [Order Details].[Unit Price], [a]]b] from [Order Details]
    QTest::newRow("postgresql") << "PostgreSQL"
                                << "select \"Order Details\".\"Unit Price\", \"a]b\" from \"Order Details\"";
    QTest::newRow("mysql") << "MySQL"
                           << "select `Order Details`.`Unit Price`, `a]b` from `Order Details`";
    QTest::newRow("mariadb") << "MariaDB"
                             << "select `Order Details`.`Unit Price`, `a]b` from `Order Details`";
    QTest::newRow("sqlite_only_names_with_a_bracket")
        << "SQLite"
        << "select [Order Details].[Unit Price], \"a]b\" from [Order Details]";
    QTest::newRow("sql_server_as_is") << "Microsoft SQL Server"
                                      << "select [Order Details].[Unit Price], [a]]b] from [Order Details]";
    QTest::newRow("unknown_as_is") << ""
                                   << "select [Order Details].[Unit Price], [a]]b] from [Order Details]";
}

void TestConnectionStrings::bracketedNamesPerDatabase() {
    QFETCH(QString, dbms);
    QFETCH(QString, expected);
    const QString sql = QStringLiteral("select [Order Details].[Unit Price], [a]]b] from [Order Details]");
    QCOMPARE(withNameQuoting(sql, nameQuotingForDbms(dbms)), expected);
}

void TestConnectionStrings::bracketedNames() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // The second argument is the quote character the bracketed names are rewritten to.
    QCOMPARE(requoteBracketedNames(sql, u'"'), expected);
}

void TestConnectionStrings::accessDialect_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // TOP n moves to a LIMIT n at the end, also after DISTINCT, and the trailing ';' is dropped.
    QTest::newRow("top_becomes_limit") << "SELECT TOP 5 * FROM Orders ORDER BY OrderID;"
                                       << "SELECT * FROM Orders ORDER BY OrderID LIMIT 5";
    QTest::newRow("distinct_top") << "select distinct top 3 City from Customers"
                                  << "select distinct City from Customers LIMIT 3";
    // A #date# literal becomes quoted yyyy-MM-dd hh:mm:ss text, read month first. The two-digit
    // year 99 becomes 1999 and 1:05 PM becomes 13:05; a date without a time gets 00:00:00.
    QTest::newRow("date_literal")
        << "select * from t where d >= #8/4/1994# and d < #12/31/99 1:05 PM#"
        << "select * from t where d >= '1994-08-04 00:00:00' and d < '1999-12-31 13:05:00'";
    // A '#' inside a string literal or a bracketed name is not a date.
    QTest::newRow("hash_in_literals_and_names_stays") << "select '#1/2/2000#', [a#1/2/2000#] from t"
                                                      << "select '#1/2/2000#', [a#1/2/2000#] from t";
    // top with no number after it is a column name and stays.
    QTest::newRow("column_named_top_stays") << "select top from t"
                                            << "select top from t";
}

void TestConnectionStrings::accessDialect() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(accessSqlForSqlite(sql), expected);
}

QTEST_GUILESS_MAIN(TestConnectionStrings)
#include "tst_platform_connection_strings.moc"
