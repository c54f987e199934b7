// The statement check: single statements that read pass, anything that could write is refused, read the way
// the database behind the connection reads the text. The hostile rows are texts that an earlier, simpler
// reading let through while the database saw a second statement.
#include "ReadOnlySql.h"

#include "ERirivar.h"

#include <QTest>

// Table-driven test of checkReadOnlySql: each row gives a text, the SQL syntax to read it by, and
// a fragment that the refusal message must contain, and check runs each row once. The rows fall in
// three groups: texts that read and must pass, texts refused outright, and texts where one
// database's quoting or comment rules end a string or comment earlier than another's, so a
// semicolon becomes visible. Syntax travels through the data table as an int and is cast back to
// SqlSyntax in check.
class TestReadOnlySql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
};

void TestReadOnlySql::check_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("syntax");
    // An empty fragment means the text must be accepted; any refusal then fails the row.
    QTest::addColumn<QString>("refusal"); // empty: accepted

    // Unknown is used for texts with no known database behind them; the odbc rows show that it
    // must refuse when any single database's reading would find a second statement.
    const int any = int(SqlSyntax::Unknown);
    const int sqlite = int(SqlSyntax::Sqlite);
    const int pg = int(SqlSyntax::PostgreSql);
    const int mysql = int(SqlSyntax::MySql);
    const int mssql = int(SqlSyntax::SqlServer);
    const QString second = QStringLiteral("only one statement");

    // reading queries
    QTest::newRow("plain_select") << "select * from t" << any << "";
    QTest::newRow("leading_comments_and_blanks")
        << "  -- nightly\n/* both */ SELECT a FROM t;  -- end" << any << "";
    QTest::newRow("with_query") << "with x as (select 1 as a) select a from x" << any << "";
    QTest::newRow("parenthesised_union") << "(select 1) union (select 2)" << any << "";
    QTest::newRow("values") << "values (1), (2)" << any << "";
    QTest::newRow("writing_words_in_strings_and_names")
        << "select 'delete from t; drop' as \"update\", [insert], `into` from t where note = 'it''s; ok'"
        << sqlite << "";
    QTest::newRow("words_containing_keywords")
        << "select updated_at, deleted, replace(a, 'x', 'y') from t" << any << "";
    // Inside a $x$ quote the apostrophe and semicolon are plain text, and $$;$$ is an empty-tagged
    // quote holding only a semicolon.
    QTest::newRow("pg_dollar_quote_with_semicolon") << "select $x$it's; fine$x$ as a, $$;$$ as b" << pg << "";
    QTest::newRow("pg_escape_string_with_quote") << "select E'it\\'s; ok' as a" << pg << "";
    QTest::newRow("pg_nested_comment") << "select 1 /* outer /* inner; */ still; */ as a" << pg << "";
    QTest::newRow("pg_parameter_and_name_with_dollar") << "select a$b from t where id = $1" << pg << "";
    QTest::newRow("sqlite_parameter_with_parentheses") << "select $x(y) from t" << sqlite << "";
    QTest::newRow("mysql_backslash_in_string") << "select 'it\\'s; ok' from t" << mysql << "";
    QTest::newRow("mysql_hash_comment") << "select a from t # ; drop table t" << mysql << "";
    // A doubled ]] stands for one bracket, so the whole name is a]; b and the semicolon is inside
    // it.
    QTest::newRow("sql_server_doubled_bracket") << "select [a]]; b] from t" << mssql << "";
    // a backslash ends no string for SQL Server: a Windows path is no reason to refuse
    QTest::newRow("sql_server_path_ending_in_backslash")
        << "select * from Files where Path like 'C:\\Temp\\' and Name <> 'update log'" << mssql << "";

    // refused outright
    QTest::newRow("delete") << "DELETE FROM t" << any << "begins with DELETE";
    QTest::newRow("pragma") << "pragma writable_schema = 1" << sqlite << "begins with PRAGMA";
    QTest::newRow("writing_cte") << "with d as (delete from t returning *) select * from d" << any
                                 << "contains DELETE";
    QTest::newRow("select_into") << "select * into backup from t" << any << "contains INTO";
    QTest::newRow("for_update_lock") << "select * from t for update" << any << "contains UPDATE";
    QTest::newRow("second_statement") << "select 1; drop table t" << any << second;
    QTest::newRow("second_statement_after_comment") << "select 1; /* x */ select 2" << any << second;
    QTest::newRow("only_comments") << "-- nothing\n" << any << "the query is empty";
    // A NUL in the middle: text after it could go unseen by a reader that stops at NUL, so the
    // whole text is refused.
    QTest::newRow("nul_cuts_the_text")
        << QStringLiteral("select 1") + QChar(u'\0') + QStringLiteral("; drop t") << any << "NUL";

    // hostile texts: the database sees a second statement where a simpler reading saw a string or comment
    const QString dollar =
        QStringLiteral("SELECT $a$'$a$; COMMIT; BEGIN READ WRITE; DELETE FROM t WHERE id=1; "
                       "SELECT setval('s',999); COMMIT; --'");
    // For PostgreSQL $a$'$a$ is a complete quote holding one apostrophe, so the statement ends at
    // the next semicolon; a reading that took the apostrophe as opening a string would hide
    // everything up to the final --'.
    QTest::newRow("pg_dollar_quote_ends_before_the_quote") << dollar << pg << second;
    QTest::newRow("odbc_dollar_quote_ends_before_the_quote") << dollar << any << second;
    QTest::newRow("pg_dollar_quote_delete") << "SELECT $a$'$a$; DELETE FROM t; --'" << pg << second;
    // In an E'' string the backslash escapes the quote, so the string ends before the semicolon.
    QTest::newRow("pg_escape_string") << "SELECT E'\\''; DELETE FROM t; --'" << pg << second;
    QTest::newRow("pg_nested_comment_closes_later")
        << "SELECT 1 /* /* */ '*/; DELETE FROM t; --'" << pg << second;
    QTest::newRow("pg_backslash_strings_when_not_standard")
        << "SELECT 'a\\' , '; DELETE FROM t; -- '" << pg << second;
    // An SQLite $x( parameter name runs to its closing parenthesis and swallows the apostrophe, so
    // no string hides the semicolon.
    QTest::newRow("sqlite_dollar_parameter") << "SELECT $x(') ; DELETE FROM t ; --'" << sqlite << second;
    QTest::newRow("sqlite_at_parameter") << "SELECT @x(');DELETE FROM t;--')" << sqlite << second;
    // The non-breaking space does not end the parameter name, so the name still runs to the
    // parenthesis after the apostrophe.
    QTest::newRow("sqlite_parameter_runs_past_a_non_ascii_blank")
        << QStringLiteral("SELECT @x(@\u00a0');DELETE FROM t;--')") << sqlite << second;
    QTest::newRow("mysql_backslash_quote") << "SELECT 'a\\' , '; DELETE FROM t; -- '" << mysql << second;
    QTest::newRow("mysql_hash_hides_the_quote") << "SELECT 1 # '\n; DELETE FROM t" << mysql << second;
    // MySQL needs a blank after -- for a comment, so 1--1 is arithmetic and the semicolon ends the
    // statement.
    QTest::newRow("mysql_dashes_without_blank") << "SELECT 1--1; DELETE FROM t" << mysql << second;
    QTest::newRow("mysql_executable_comment") << "SELECT 1 /*!; DELETE FROM t */" << mysql << second;
    QTest::newRow("mysql_executable_comment_words")
        << "SELECT 1 /*!50000 INTO OUTFILE '/tmp/x' */" << mysql << "contains INTO";
    QTest::newRow("sql_server_doubled_bracket_in_name")
        << "SELECT [x]]'] ; DELETE FROM t; --'" << mssql << second;
    QTest::newRow("odbc_every_reading_must_agree") << "SELECT [a]]; DELETE FROM t; --]" << any << second;
    QTest::newRow("psqlodbc_splits_without_nesting")
        << "SELECT 1 /* /* */ ; DELETE FROM t; /* */ */" << int(SqlSyntax::PostgreSqlOdbc) << second;
}

// A row passes when the call returns and no refusal was expected, or when it throws ERirivarError
// with the fragment in its message; the message is printed on failure.
void TestReadOnlySql::check() {
    QFETCH(QString, sql);
    QFETCH(int, syntax);
    QFETCH(QString, refusal);
    try {
        checkReadOnlySql(sql, SqlSyntax(syntax));
        QVERIFY2(refusal.isEmpty(), "the query was accepted");
    } catch (const ERirivarError& e) {
        QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestReadOnlySql)
#include "tst_platform_readOnlySql.moc"
