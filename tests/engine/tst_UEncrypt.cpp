// Tests of password scrambling in connection strings.
#include "UEncrypt.h"

#include "ERirivar.h"

#include <QRegularExpression>
#include <QTest>

// Qt Test case class: each private slot runs as one test, and a slot named with a _data suffix
// supplies the rows that its partner slot reads back with QFETCH.
class tst_UEncrypt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows cover an empty string, a multi-byte UTF-8 mix including a four-byte character, an
    // embedded NUL, and the exact ScrambleMaxLength limit, which tooLongTextIsRangeError shows
    // must not raise.
    void scrambleRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one_char") << QStringLiteral("x");
        QTest::newRow("ascii") << QStringLiteral("s3cr3t;P@ss=word");
        QTest::newRow("non_ascii") << QStringLiteral("p\u00E4ssw\u00F6rd \u65E5\u672C \U0001F511");
        QTest::newRow("control_chars_and_nul") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c");
        QTest::newRow("longest_allowed") << QString(ScrambleMaxLength, QLatin1Char('z'));
    }
    void scrambleRoundTrip() {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text);
        QCOMPARE(scrambled.size(), 2 * text.toUtf8().size());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch());
        // The check is skipped for empty text, where both sides are empty. For any other row it
        // shows the XOR step changed at least one byte, not just hex-encoded it.
        if (!text.isEmpty())
            QVERIFY(scrambled != HexEncode(text.toUtf8()));
        QCOMPARE(UnscrambleText(scrambled), text);
    }

    void keyByteFromLength() {
        // One byte: k = trunc(sqrt(1) * 10) + 15 = 25; four bytes: trunc(2 * 10) + 15 = 35; reversed.
        QCOMPARE(ReverseXor(QByteArray("A")), QByteArray(1, char('A' ^ 25)));
        const char expected[] = {char('d' ^ 35), char('c' ^ 35), char('b' ^ 35), char('a' ^ 35)};
        QCOMPARE(ReverseXor(QByteArray("abcd")), QByteArray(expected, 4));
        // The byte 'A' is 0x41, and 0x41 XOR 25 (0x19) is 0x58, which encodes as the two digits
        // "58".
        QCOMPARE(ScrambleText(QStringLiteral("A")), QStringLiteral("58"));
        // ReverseXor undoes itself: the length, and so the key, is unchanged, and reversing twice
        // restores the order, even for bytes at or above 0x80.
        QCOMPARE(ReverseXor(ReverseXor(QByteArray("xyz\x80\xff"))), QByteArray("xyz\x80\xff"));
    }

    void tooLongTextIsRangeError() {
        // One character past the limit; every character here is a single UTF-8 byte.
        const QString tooLong(ScrambleMaxLength + 1, QLatin1Char('z'));
        try {
            (void)ScrambleText(tooLong);
            QFAIL("no error raised");
        } catch (const ERirivarError& e) {
            // Only the message prefix is checked, so any wording after "Range check error" may
            // change.
            QVERIFY(e.message().startsWith(QStringLiteral("Range check error")));
        }
        // Two-byte characters count by their UTF-8 bytes.
        QVERIFY_THROWS_EXCEPTION(ERirivarError,
                                 (void)ScrambleText(QString(ScrambleMaxLength / 2 + 1, QChar(0xE9))));
        // Connection strings never raise: they come back unchanged.
        const QString conn = QStringLiteral("Provider=X;Password=") + tooLong;
        // ScramblePasswords catches the range error and returns the whole string untouched rather
        // than raising.
        QCOMPARE(ScramblePasswords(conn), conn);
    }

    void hexCoding_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper_digits") << QStringLiteral("00FF7A") << QByteArray("\x00\xff\x7a", 3);
        // A trailing odd digit has no partner and is dropped, so "41F" decodes to just 0x41.
        QTest::newRow("odd_digit_ignored") << QStringLiteral("41F") << QByteArray("A");
        QTest::newRow("single_digit_empty") << QStringLiteral("4") << QByteArray();
        // Lower-case letters count as digit zero, so "ff" gives 0x00 and "4a" gives 0x40.
        QTest::newRow("lower_case_counts_zero") << QStringLiteral("ff4a") << QByteArray("\x00\x40", 2);
        QTest::newRow("colon_to_at_give_3_to_9") << QStringLiteral(":@") << QByteArray("\x39", 1);
        // 'G' and '-' also count as zero, so "G1" and "-1" each give 0x01.
        QTest::newRow("other_chars_zero") << QStringLiteral("G1-1") << QByteArray("\x01\x01", 2);
    }
    void hexCoding() {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexDecode(hex), bytes);
        // This second comparison relies on HexEncode writing upper-case digits, which HexDecode
        // reads back exactly.
        QCOMPARE(HexDecode(HexEncode(bytes)), bytes);
    }

    void passwordsInConnectionStrings() {
        // The lower-case key "password" is still matched, and the expected output rewrites it as
        // "Password"; the three-byte value gives six hex digits.
        const QString conn = QStringLiteral("Provider=SQLOLEDB.1;password=abc;Data Source=srv");
        const QString scrambled = ScramblePasswords(conn);
        const QRegularExpression shape(
            QStringLiteral("^Provider=SQLOLEDB\\.1;Password=([0-9A-F]{6});Data Source=srv$"));
        const auto match = shape.match(scrambled);
        QVERIFY2(match.hasMatch(), qPrintable(scrambled));
        QCOMPARE(match.captured(1), ScrambleText(QStringLiteral("abc")));
        QCOMPARE(UnscramblePasswords(scrambled),
                 QStringLiteral("Provider=SQLOLEDB.1;Password=abc;Data Source=srv"));

        // PWD and Pwd are the same name apart from case. Only the first of them is scrambled and
        // renamed "Pwd", so the later "Pwd=p3" stays plain.
        const QString both = QStringLiteral("DSN=x;PWD=p1;Password=p2;Pwd=p3");
        QCOMPARE(ScramblePasswords(both), QStringLiteral("DSN=x;Pwd=") + ScrambleText(QStringLiteral("p1")) +
                                              QStringLiteral(";Password=") +
                                              ScrambleText(QStringLiteral("p2")) + QStringLiteral(";Pwd=p3"));
        QCOMPARE(UnscramblePasswords(ScramblePasswords(both)),
                 QStringLiteral("DSN=x;Pwd=p1;Password=p2;Pwd=p3"));
    }

    void connectionStringEdgeCases_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("scrambled");
        // The string is split on ";" and rejoined, so the empty entry after the trailing separator
        // disappears.
        QTest::newRow("no_password_loses_trailing_semicolon")
            << QStringLiteral("Provider=X;Data Source=f;") << QStringLiteral("Provider=X;Data Source=f");
        QTest::newRow("empty_password_unchanged")
            << QStringLiteral("A=1;Password=;B=2") << QStringLiteral("A=1;Password=;B=2");
        // The leading blank becomes part of the name, so " Password" is not recognised as a
        // password key.
        QTest::newRow("blank_before_name_stays_plain")
            << QStringLiteral("A=1; Password=abc") << QStringLiteral("A=1; Password=abc");
        QTest::newRow("empty") << QString() << QString();
        // A braced value holding ";" is scrambled whole, never left partly in clear text.
        QTest::newRow("braced_password_with_separator")
            << QStringLiteral("DSN=x;PWD={p;w};UID=u")
            << QStringLiteral("DSN=x;Pwd=") + ScrambleText(QStringLiteral("{p;w}")) +
                   QStringLiteral(";UID=u");
        // Inside braces, "}}" stands for a literal brace, so the value ends only at the single "}"
        // that follows it.
        QTest::newRow("braced_password_with_doubled_brace")
            << QStringLiteral("PWD={p;w}}};UID=u")
            << QStringLiteral("Pwd=") + ScrambleText(QStringLiteral("{p;w}}}")) + QStringLiteral(";UID=u");
        QTest::newRow("unclosed_brace_runs_to_the_end")
            << QStringLiteral("UID=u;PWD={p;w}}")
            << QStringLiteral("UID=u;Pwd=") + ScrambleText(QStringLiteral("{p;w}}"));
        // A brace counts only as the first character of the value; otherwise the value ends at the
        // first ";".
        QTest::newRow("brace_not_first_splits_as_before")
            << QStringLiteral("PWD=a{b;c}")
            << QStringLiteral("Pwd=") + ScrambleText(QStringLiteral("a{b")) + QStringLiteral(";c}");
    }

    void knownAnswer() {
        // Stored settings must stay readable: the scrambled form of a password never changes.
        QCOMPARE(ScrambleText(QStringLiteral("secret")), QStringLiteral("534255444254"));
        QCOMPARE(UnscrambleText(QStringLiteral("534255444254")), QStringLiteral("secret"));
        // The round trip keeps the braced value whole but normalises the key name to "Pwd".
        QCOMPARE(UnscramblePasswords(ScramblePasswords(QStringLiteral("DSN=x;PWD={p;w};UID=u"))),
                 QStringLiteral("DSN=x;Pwd={p;w};UID=u"));
    }
    void connectionStringEdgeCases() {
        QFETCH(QString, input);
        QFETCH(QString, scrambled);
        QCOMPARE(ScramblePasswords(input), scrambled);
    }

    void unscrambleOfHandEditedValues() {
        // A one-digit value decodes to nothing, and the entry is then removed.
        QCOMPARE(UnscramblePasswords(QStringLiteral("A=1;Pwd=7;B=2")), QStringLiteral("A=1;B=2"));
        // A plain value gives other characters without an error.
        QVERIFY(
            UnscramblePasswords(QStringLiteral("Password=secret")).startsWith(QStringLiteral("Password=")));
        // A value scrambled from single-byte text reads back as Latin-1.
        QCOMPARE(UnscrambleText(HexEncode(ReverseXor(QByteArray("caf\xe9")))), QStringLiteral("caf\u00E9"));
    }
};

// Generates main() without creating a GUI application object.
QTEST_GUILESS_MAIN(tst_UEncrypt)
#include "tst_UEncrypt.moc"
