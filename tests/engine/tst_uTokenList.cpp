// Tests of the token list: splitting, joining, trimming and name=value access.
#include "uTokenList.h"

#include <QTest>

// Checks TTokenList, which the tests treat as a QStringList (they cast to one). SetTokens fills it
// by splitting a text on Separator, and GetTokens joins the items back. A default list splits on
// ';' and does not trim. A value that opens with a brace right after = keeps its separators.
// Value, SetValue and IndexOfName then read and edit the items as name=value pairs. Matching a
// name ignores case and stops at the first match.
class tst_uTokenList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitAndJoin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        // An empty text gives no items, not one empty item.
        QTest::newRow("empty_text_no_items") << QString() << QStringList{} << QString();
        QTest::newRow("one_item") << QStringLiteral("a") << QStringList{QStringLiteral("a")}
                                  << QStringLiteral("a");
        QTest::newRow("two_separators_give_empty_middle")
            << QStringLiteral("a;;b") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}
            << QStringLiteral("a;;b");
        QTest::newRow("leading_separator_empty_first")
            << QStringLiteral(";a") << QStringList{QString(), QStringLiteral("a")} << QStringLiteral(";a");
        // A trailing separator adds no empty item, so "a;b;" joins back as "a;b" and the text is
        // not restored.
        QTest::newRow("trailing_separator_lost")
            << QStringLiteral("a;b;") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QStringLiteral("a;b");
        // A lone ";" gives one empty item, as a leading separator does, and joining that item
        // gives an empty text.
        QTest::newRow("lone_separator_one_empty_item")
            << QStringLiteral(";") << QStringList{QString()} << QString();
        QTest::newRow("blanks_kept_untrimmed")
            << QStringLiteral(" a ; b") << QStringList{QStringLiteral(" a "), QStringLiteral(" b")}
            << QStringLiteral(" a ; b");
        // A value that opens with { right after = runs to the closing }, and }} inside it stands
        // for a brace, so PWD={x;y}}z} keeps both its ; and its }} in one item.
        QTest::newRow("braced_value_kept_whole")
            << QStringLiteral("A=1;PWD={x;y}}z};B=2")
            << QStringList{QStringLiteral("A=1"), QStringLiteral("PWD={x;y}}z}"), QStringLiteral("B=2")}
            << QStringLiteral("A=1;PWD={x;y}}z};B=2");
        // A brace that is never closed takes the rest of the text, separators included.
        QTest::newRow("unclosed_brace_runs_to_the_end")
            << QStringLiteral("PWD={x;y") << QStringList{QStringLiteral("PWD={x;y")}
            << QStringLiteral("PWD={x;y");
        // The brace rule needs { directly after =; after a blank the brace is plain text, and ;
        // splits the value.
        QTest::newRow("brace_not_right_after_equals_splits")
            << QStringLiteral("PWD= {x;y}") << QStringList{QStringLiteral("PWD= {x"), QStringLiteral("y}")}
            << QStringLiteral("PWD= {x;y}");
    }
    void splitAndJoin() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        TTokenList list;
        // The defaults are checked here because every row relies on them.
        QCOMPARE(list.Separator, QLatin1Char(';'));
        QCOMPARE(list.TrimItems, false);
        list.SetTokens(text);
        QCOMPARE(static_cast<const QStringList&>(list), items);
        QCOMPARE(list.GetTokens(), joined);
    }

    void otherSeparatorAndTrimming() {
        // The constructor takes the separator and the text; QChar(252) is ü, which shows that any
        // character may serve as the separator.
        TTokenList list(QChar(252), QStringLiteral("k1\u00FCk2=x"));
        QCOMPARE(static_cast<const QStringList&>(list),
                 (QStringList{QStringLiteral("k1"), QStringLiteral("k2=x")}));
        list.Separator = QLatin1Char(',');
        list.TrimItems = true;
        // With TrimItems set, the blanks, tab, CR and LF around each item are removed, while the
        // blank inside "b c" stays; the trailing comma adds no item, as by default.
        list.SetTokens(QStringLiteral(" a\t, \r\nb c ,"));
        QCOMPARE(static_cast<const QStringList&>(list),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
        QCOMPARE(list.GetTokens(), QStringLiteral("a,b c"));
    }

    void nameValueAccess() {
        TTokenList list(QLatin1Char(';'), QStringLiteral("Provider=X;pwd=a=b;Data Source=f;PWD=second"));
        // Of pwd=a=b and PWD=second, the first wins, regardless of case; its value is everything
        // after the first =, here a=b.
        QCOMPARE(list.Value(QStringLiteral("PWD")), QStringLiteral("a=b"));
        QCOMPARE(list.Value(QStringLiteral("Missing")), QString());
        // The whole name before = must match, so "Data" does not find "Data Source".
        QCOMPARE(list.Value(QStringLiteral("Data")), QString());

        // SetValue replaces the first match in its place and writes the name as given, Pwd, not as
        // it was spelled before.
        list.SetValue(QStringLiteral("Pwd"), QStringLiteral("new"));
        QCOMPARE(list.GetTokens(), QStringLiteral("Provider=X;Pwd=new;Data Source=f;PWD=second"));
        // A name with no match is added at the end.
        list.SetValue(QStringLiteral("User ID"), QStringLiteral("sa"));
        QCOMPARE(list.last(), QStringLiteral("User ID=sa"));
        // An empty value removes the first match, and the later PWD=second stays.
        list.SetValue(QStringLiteral("pwd"), QString());
        QCOMPARE(list.GetTokens(), QStringLiteral("Provider=X;Data Source=f;PWD=second;User ID=sa"));
        // An empty value for a name that is not there changes nothing: the list still has 4 items.
        list.SetValue(QStringLiteral("Nothing"), QString());
        QCOMPARE(list.size(), 4);
    }

    void itemWithoutEqualsNeverMatches() {
        TTokenList list(QLatin1Char(';'), QStringLiteral("Password;Password=x"));
        // "Password" has no =, so it is skipped, and the match is found at index 1 even though the
        // case differs.
        QCOMPARE(list.IndexOfName(QStringLiteral("password")), 1);
    }
};

QTEST_GUILESS_MAIN(tst_uTokenList)
#include "tst_uTokenList.moc"
