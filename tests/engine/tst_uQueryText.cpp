// Tests of the delimited query text: the written form, reading it back, and hand-written texts.
#include "uQueryText.h"

#include <QTest>

// Checks that LinesToDelimitedText and DelimitedTextToLines form a matched pair. writtenForm fixes
// the exact text written for given lines and reads that text back. roundTrip only asks that
// writing and then reading returns the same lines, whatever the text in between. handWrittenTexts
// feeds texts the writer would never make and checks the lines the reader gets from them. Each
// slot is data-driven: its _data method declares columns and rows, and QTest runs the slot once
// per row, taking that row's values with QFETCH.
class tst_uQueryText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenForm_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        // No lines write as an empty text, and an empty text reads back as no lines.
        QTest::newRow("no_lines") << QStringList{} << QString();
        // One empty line is written as a quoted pair, so that it stays apart from the no-lines
        // case just above.
        QTest::newRow("one_empty_line") << QStringList{QString()} << QStringLiteral("\"\"");
        // Lines are joined by ~, and a line holding a blank is quoted, because an unquoted blank
        // splits lines on reading (see unquoted_blank_splits_lines).
        QTest::newRow("two_lines_with_blanks_quoted")
            << QStringList{QStringLiteral("select *"), QStringLiteral("from t")}
            << QStringLiteral("\"select *\"~\"from t\"");
        // Between two ~ an empty line needs no quotes: a~~b has three fields, and the middle one
        // is empty.
        QTest::newRow("empty_middle_line")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")} << QStringLiteral("a~~b");
        // A quote inside a quoted line is doubled: where n="x" is written as "where n=""x""".
        QTest::newRow("inner_quotes_doubled")
            << QStringList{QStringLiteral("where n=\"x\"")} << QStringLiteral("\"where n=\"\"x\"\"\"");
        // A ~ or a tab inside a line forces quotes, or the reader would split the line there.
        QTest::newRow("tilde_quoted") << QStringList{QStringLiteral("a~b")} << QStringLiteral("\"a~b\"");
        QTest::newRow("tab_quoted") << QStringList{QStringLiteral("a\tb")} << QStringLiteral("\"a\tb\"");
        QTest::newRow("plain_words_unquoted")
            << QStringList{QStringLiteral("select"), QStringLiteral("*")} << QStringLiteral("select~*");
        // Two empty lines need no quotes, since the single ~ already separates two empty fields;
        // only one empty line alone needs "".
        QTest::newRow("two_empty_lines") << QStringList{QString(), QString()} << QStringLiteral("~");
    }
    void writtenForm() {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        // Both directions are checked on each row: the writer must give exactly this text, and the
        // reader must give the lines back from it.
        QCOMPARE(LinesToDelimitedText(lines), text);
        QCOMPARE(DelimitedTextToLines(text), lines);
    }

    void roundTrip_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("placeholder") << QStringList{QStringLiteral("select * from blah")};
        // Empty first or last lines must survive; on reading, a trailing ~ adds an empty line.
        QTest::newRow("leading_empty_line") << QStringList{QString(), QStringLiteral("a")};
        QTest::newRow("trailing_empty_line") << QStringList{QStringLiteral("a"), QString()};
        QTest::newRow("three_empty_lines") << QStringList{QString(), QString(), QString()};
        // Outer blanks survive only because the writer quotes them; on reading, unquoted blanks
        // around a field are skipped (see blanks_around_tilde_skipped).
        QTest::newRow("leading_and_trailing_blanks")
            << QStringList{QStringLiteral("  indented"), QStringLiteral("end  ")};
        QTest::newRow("only_blanks") << QStringList{QStringLiteral("   ")};
        QTest::newRow("quote_only") << QStringList{QStringLiteral("\"")};
        QTest::newRow("quotes_at_ends") << QStringList{QStringLiteral("\"a\""), QStringLiteral("\"\"")};
        QTest::newRow("tildes") << QStringList{QStringLiteral("~"), QStringLiteral("~~x~")};
        QTest::newRow("control_characters")
            << QStringList{QStringLiteral("a\rb\x01"), QStringLiteral("\x1f")};
        // Outside quotes a NUL ends the text when read (see nul_outside_quotes_ends_text), so for
        // this row to pass the written form must keep the NUL inside quotes.
        QTest::newRow("nul_character") << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
        QTest::newRow("non_ascii") << QStringList{QStringLiteral("select '\u00E9t\u00E9' \u2013 \u65E5"),
                                                  QStringLiteral("\u00FC")};
        QTest::newRow("sql_with_everything")
            << QStringList{QStringLiteral("select \"Name\", '~' as t"), QString(),
                           QStringLiteral("  from [Order Details]"), QStringLiteral("where x <> ''")};
    }
    void roundTrip() {
        QFETCH(QStringList, lines);
        // Only the lines after the round trip are compared, so the exact text is left free.
        QCOMPARE(DelimitedTextToLines(LinesToDelimitedText(lines)), lines);
    }

    void handWrittenTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // In a hand-written text an unquoted blank ends a line, so "select * from t" gives four
        // lines.
        QTest::newRow("unquoted_blank_splits_lines")
            << QStringLiteral("select * from t")
            << QStringList{QStringLiteral("select"), QStringLiteral("*"), QStringLiteral("from"),
                           QStringLiteral("t")};
        QTest::newRow("blanks_around_tilde_skipped")
            << QStringLiteral("  a ~  b  ") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A trailing ~ gives a final empty line, while an empty text gives no line at all.
        QTest::newRow("trailing_tilde_adds_empty_line")
            << QStringLiteral("a~") << QStringList{QStringLiteral("a"), QString()};
        // An unclosed quote takes the rest of the text, ~ included, as one line.
        QTest::newRow("unclosed_quote_runs_to_end")
            << QStringLiteral("\"a~b") << QStringList{QStringLiteral("a~b")};
        // Blanks alone are skipped like the blanks around a ~, which leaves no line.
        QTest::newRow("only_blanks") << QStringLiteral(" \t ") << QStringList{};
        // An unquoted NUL ends reading, so the ~c after it is dropped.
        QTest::newRow("nul_outside_quotes_ends_text")
            << QStringLiteral("a~b") + QChar(0) + QStringLiteral("~c")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    void handWrittenTexts() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(DelimitedTextToLines(text), lines);
    }
};

QTEST_GUILESS_MAIN(tst_uQueryText)
#include "tst_uQueryText.moc"
