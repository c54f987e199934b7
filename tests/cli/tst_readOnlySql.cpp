// The query check of ririvar-cli: single statements that read pass, anything that could write is refused.
#include "ReadOnlySql.h"

#include "ERirivar.h"

#include <QTest>

using namespace ririvar::cli;

// Drives checkReadOnlySql from one table of statements: each row gives the SQL and a fragment the
// refusal message must contain, or nothing when the statement must pass.
class TestReadOnlySql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
};

void TestReadOnlySql::check_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    QTest::newRow("plain_select") << "select * from t"
                                  << "";
    // The trailing semicolon and the comment after it must not count as a second statement;
    // compare second_statement below, where a statement follows the semicolon.
    QTest::newRow("leading_comments_and_blanks") << "  -- nightly\n/* both */ SELECT a FROM t;  -- end"
                                                 << "";
    QTest::newRow("with_query") << "with x as (select 1 as a) select a from x"
                                << "";
    QTest::newRow("parenthesised_union") << "(select 1) union (select 2)"
                                         << "";
    QTest::newRow("values") << "values (1), (2)"
                            << "";
    // Keywords inside single-quoted literals and inside double-quoted, bracketed and backquoted
    // names must be ignored; the doubled quote in 'it''s; ok' must not end the literal early, or
    // its semicolon would look like a second statement.
    QTest::newRow("writing_words_in_strings_and_names")
        << "select 'delete from t; drop' as \"update\", [insert], `into` from t where note = 'it''s; ok'"
        << "";
    // Matching is by whole word, so names such as updated_at or deleted and the replace() function
    // pass.
    QTest::newRow("words_containing_keywords") << "select updated_at, deleted, replace(a, 'x', 'y') from t"
                                               << "";
    QTest::newRow("delete") << "DELETE FROM t"
                            << "begins with DELETE";
    QTest::newRow("pragma") << "pragma writable_schema = 1"
                            << "begins with PRAGMA";
    // A writing word anywhere in the text is refused, not only one at the start.
    QTest::newRow("writing_cte") << "with d as (delete from t returning *) select * from d"
                                 << "contains DELETE";
    QTest::newRow("select_into") << "select * into backup from t"
                                 << "contains INTO";
    QTest::newRow("for_update_lock") << "select * from t for update"
                                     << "contains UPDATE";
    QTest::newRow("second_statement") << "select 1; drop table t"
                                      << "only one statement";
    QTest::newRow("second_statement_after_comment") << "select 1; /* x */ select 2"
                                                    << "only one statement";
    QTest::newRow("only_comments") << "-- nothing\n"
                                   << "the query is empty";
}

// Acceptance means no exception; a refusal is an ERirivarError whose message must contain the
// expected fragment, so a refusal for a different reason still fails the row.
void TestReadOnlySql::check() {
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    try {
        checkReadOnlySql(sql);
        QVERIFY2(refusal.isEmpty(), "the query was accepted");
    } catch (const ERirivarError& e) {
        QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestReadOnlySql)
#include "tst_readOnlySql.moc"
