// Tests of the comparison options: defaults, reading and writing the settings, and the number formatter.
#include "URirivarParams.h"

#include "uParameters.h"

#include <QLocale>
#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

// Each test function starts with an empty settings store and the C locale, both set by init. A row
// that stores values or changes the default locale therefore affects only itself.
class tst_URirivarParams : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, and before each data row of a data-driven test. Values
    // written with SetParam and locales set by a row do not carry over into the next one.
    void init() {
        ResetUserParams();
        QLocale::setDefault(QLocale::c());
    }
    // Runs once after the last test and puts back the system locale. The process is then not left
    // with the C locale or the locale of the last row.
    void cleanupTestCase() {
        ResetUserParams();
        QLocale::setDefault(QLocale::system());
    }

    // With nothing stored, every field takes its default. The mask comes from the default locale,
    // here German. Building the parameters only reads the store, so it must not become dirty.
    void emptyStoreGivesDefaults() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const TririvarParameters p;
        QCOMPARE(p.IgnoreWhiteSpace, false);
        QCOMPARE(p.CaseInsensitive, false);
        // NumberFormat is derived from DecimalPoints: ten places before the point, then one zero
        // per decimal. With 4 decimals this gives "#########0.0000".
        QCOMPARE(p.DecimalPoints, 4);
        QCOMPARE(p.NumberFormat, QStringLiteral("#########0.0000"));
        QCOMPARE(p.DateTimeMask,
                 QStringLiteral("dd.MM.yyyy HH:mm")); // the locale's "dd.MM.yy" keeps its century
        QVERIFY(!UserParamsDirty());
    }

    // Each row pairs a locale with the mask expected from it. A two-digit year in the locale's
    // format is widened to four digits. A format that already shows four digits is kept as it is.
    void defaultMaskKeepsTheCentury_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("mask");
        QTest::newRow("en_US_two_digit_year")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("M/d/yyyy h:mm AP");
        QTest::newRow("de_DE_two_digit_year")
            << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("dd.MM.yyyy HH:mm");
        QTest::newRow("ja_JP_four_digit_year_kept")
            << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("yyyy/MM/dd H:mm");
    }
    // Checks that the static default and a freshly built object agree. It then checks that a
    // stored mask skips the widening entirely.
    void defaultMaskKeepsTheCentury() {
        QFETCH(QLocale, locale);
        QFETCH(QString, mask);
        QLocale::setDefault(locale);
        QCOMPARE(TririvarParameters::DefaultDateTimeMask(), mask);
        QCOMPARE(TririvarParameters().DateTimeMask, mask);
        // A stored mask stays as the user stored it, two-digit year and all.
        SetParam(QStringLiteral("Compare_DateTimeMask"), QStringLiteral("M/d/yy"));
        QCOMPARE(TririvarParameters().DateTimeMask, QStringLiteral("M/d/yy"));
    }

    // Only the exact text "-1" reads as on. "1", "True" and "-1 " with a trailing blank all read
    // as off.
    void storedSwitches_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("minus_one") << QStringLiteral("-1") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("one") << QStringLiteral("1") << false;
        QTest::newRow("word_true") << QStringLiteral("True") << false;
        QTest::newRow("minus_one_with_blank") << QStringLiteral("-1 ") << false;
    }
    // Both switches are stored with the same text, so one row checks both readers.
    void storedSwitches() {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        SetParam(QStringLiteral("Compare_IgnoreWhiteSpace"), stored);
        SetParam(QStringLiteral("Compare_CaseInsensitive"), stored);
        const TririvarParameters p;
        QCOMPARE(p.IgnoreWhiteSpace, expected);
        QCOMPARE(p.CaseInsensitive, expected);
    }

    // Stored decimal points must read as an integer. Text that does not, such as "four" or "2.5",
    // falls back to 4. Zero and negative values are kept in DecimalPoints, and the pattern then
    // ends in a bare point.
    void storedDecimalPoints_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("decimalPoints");
        QTest::addColumn<QString>("numberFormat");
        QTest::newRow("two") << QStringLiteral("2") << 2 << QStringLiteral("#########0.00");
        QTest::newRow("not_an_integer") << QStringLiteral("four") << 4 << QStringLiteral("#########0.0000");
        QTest::newRow("fraction") << QStringLiteral("2.5") << 4 << QStringLiteral("#########0.0000");
        // Twelve is kept as 12 in DecimalPoints, but the pattern stops at eight zeros.
        QTest::newRow("twelve_kept_eight_zeros")
            << QStringLiteral("12") << 12 << QStringLiteral("#########0.00000000");
        QTest::newRow("zero") << QStringLiteral("0") << 0 << QStringLiteral("#########0.");
        QTest::newRow("negative") << QStringLiteral("-3") << -3 << QStringLiteral("#########0.");
    }
    void storedDecimalPoints() {
        QFETCH(QString, stored);
        QFETCH(int, decimalPoints);
        QFETCH(QString, numberFormat);
        SetParam(QStringLiteral("Compare_DecimalPoints"), stored);
        const TririvarParameters p;
        QCOMPARE(p.DecimalPoints, decimalPoints);
        QCOMPARE(p.NumberFormat, numberFormat);
    }

    // The mask is not checked or rewritten. A mask with seconds and milliseconds comes back
    // exactly as stored.
    void storedMaskTakenAsStored() {
        SetParam(QStringLiteral("Compare_DateTimeMask"), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        QCOMPARE(TririvarParameters().DateTimeMask, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }

    // Each setter updates its field and writes the store at once. SetDecimalPoints also rebuilds
    // NumberFormat. Switches are written as "-1" or "0". Any write marks the store dirty.
    void settersWriteThrough() {
        TririvarParameters p;
        p.SetDecimalPoints(2);
        QCOMPARE(p.NumberFormat, QStringLiteral("#########0.00"));
        QCOMPARE(GetParam(QStringLiteral("Compare_DecimalPoints")), QStringLiteral("2"));
        p.SetCaseInsensitive(true);
        QCOMPARE(GetParam(QStringLiteral("Compare_CaseInsensitive")), QStringLiteral("-1"));
        p.SetIgnoreWhiteSpace(true);
        // Turning the switch on and then off shows that off is written as "0" in the store.
        p.SetIgnoreWhiteSpace(false);
        QCOMPARE(GetParam(QStringLiteral("Compare_IgnoreWhiteSpace")), QStringLiteral("0"));
        p.SetDateTimeMask(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(GetParam(QStringLiteral("Compare_DateTimeMask")), QStringLiteral("dd.MM.yyyy"));
        QVERIFY(UserParamsDirty());

        // A new object built after the writes must read back the same values. This shows the
        // stored text round-trips through the readers.
        const TririvarParameters reread;
        QCOMPARE(reread.DecimalPoints, 2);
        QCOMPARE(reread.CaseInsensitive, true);
        QCOMPARE(reread.IgnoreWhiteSpace, false);
        QCOMPARE(reread.DateTimeMask, QStringLiteral("dd.MM.yyyy"));
    }

    // CanonicalDecimal gives equal values one spelling, so they compare equal as text. It drops a
    // plus sign, the sign of zero, leading zeros, trailing fractional zeros and a lone point, and
    // it applies any exponent. Text that is not one number comes back unchanged.
    void canonicalDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("trailing_zero") << "12.50"
                                       << "12.5";
        QTest::newRow("trailing_zeros_of_other_scale") << "12.500"
                                                       << "12.5";
        QTest::newRow("integral_value_drops_point") << "7.00"
                                                    << "7";
        QTest::newRow("trailing_point") << "7."
                                        << "7";
        QTest::newRow("negative_zero") << "-0.00"
                                       << "0";
        QTest::newRow("leading_zeros_and_plus") << "+007.250"
                                                << "7.25";
        QTest::newRow("bare_fraction") << "-.5"
                                       << "-0.5";
        QTest::newRow("integer_zeros_kept") << "1000"
                                            << "1000";
        // The exponent 3 moves the point three places right, so 1.5 becomes 1500 with no fraction
        // left.
        QTest::newRow("exponent_shifts_digits") << "1.5E3"
                                                << "1500";
        // The exponent -4 moves the point four places left, so 25 becomes 0.0025.
        QTest::newRow("negative_exponent") << "25e-4"
                                           << "0.0025";
        // Twenty integer digits and twenty-one fractional digits survive intact, which a double
        // could not hold. Only the two trailing zeros are dropped.
        QTest::newRow("beyond_double_precision_exact") << "12345678901234567890.123456789012345678900"
                                                       << "12345678901234567890.1234567890123456789";
        QTest::newRow("blanks_around") << " 3.10 "
                                       << "3.1";
        QTest::newRow("not_a_number_unchanged") << "N/A"
                                                << "N/A";
        QTest::newRow("two_points_unchanged") << "1.2.3"
                                              << "1.2.3";
    }
    // The text goes through UTF-8 because CanonicalDecimal takes and returns bytes.
    void canonicalDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QCOMPARE(QString::fromUtf8(CanonicalDecimal(text.toUtf8())), canonical);
    }

    // Rows show FormatFixed rounding half away from zero. It never groups digits or uses an
    // exponent, limits decimals to 0..8, and prints no minus when the rounded result is zero.
    void formatFixed_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0 << 4 << QStringLiteral("0.0000");
        QTest::newRow("negative_zero") << -0.0 << 4 << QStringLiteral("0.0000");
        // At four places -0.00001 rounds to zero, so no sign is shown.
        QTest::newRow("tiny_negative_rounds_to_unsigned_zero") << -0.00001 << 4 << QStringLiteral("0.0000");
        QTest::newRow("plain") << 3.14159 << 4 << QStringLiteral("3.1416");
        QTest::newRow("negative") << -3.14159 << 2 << QStringLiteral("-3.14");
        QTest::newRow("pads_decimals") << 2.5 << 4 << QStringLiteral("2.5000");
        QTest::newRow("below_one_leading_zero") << 0.5 << 2 << QStringLiteral("0.50");
        QTest::newRow("half_up_binary_exact") << 0.125 << 2 << QStringLiteral("0.13");
        // The double nearest 1.005 lies just below it, yet the result is 1.01. The decimal text of
        // the double, not its binary value, decides this tie.
        QTest::newRow("half_up_as_decimal_text") << 1.005 << 2 << QStringLiteral("1.01");
        QTest::newRow("negative_half_away_from_zero") << -1.005 << 2 << QStringLiteral("-1.01");
        // Rounding 9.99995 at four places carries through every digit and adds an integer digit.
        QTest::newRow("carry_across_power_of_ten") << 9.99995 << 4 << QStringLiteral("10.0000");
        QTest::newRow("negative_carry") << -999.99996 << 4 << QStringLiteral("-1000.0000");
        QTest::newRow("round_up_from_nothing_kept") << 0.00006 << 4 << QStringLiteral("0.0001");
        QTest::newRow("round_down_to_zero") << 0.0000499 << 4 << QStringLiteral("0.0000");
        // A value far below the last decimal shown gives all zeros, with no sign.
        QTest::newRow("far_below_last_decimal") << 1e-300 << 8 << QStringLiteral("0.00000000");
        QTest::newRow("zero_decimals_no_separator") << 2.5 << 0 << QStringLiteral("3");
        QTest::newRow("zero_decimals_negative") << -2.5 << 0 << QStringLiteral("-3");
        QTest::newRow("zero_decimals_carry") << 99.5 << 0 << QStringLiteral("100");
        // A request for 12 decimals is cut to 8. The next row treats -2 as 0, so 7.7 rounds to 8.
        QTest::newRow("decimals_clamped_high") << 1.0 / 3 << 12 << QStringLiteral("0.33333333");
        QTest::newRow("decimals_clamped_low") << 7.7 << -2 << QStringLiteral("8");
        QTest::newRow("eight_decimals") << 0.123456785 << 8 << QStringLiteral("0.12345679");
        QTest::newRow("no_grouping") << 1234567.891 << 2 << QStringLiteral("1234567.89");
        // Rounding 999999999999999.9 to 0 decimals carries up into a sixteenth digit.
        QTest::newRow("near_1e15") << 999999999999999.9 << 0 << QStringLiteral("1000000000000000");
        // The value is exactly representable and sits on a tie at two places, so it rounds up to
        // .13.
        QTest::newRow("above_1e15_exact_tie")
            << 1000000000000000.125 << 2 << QStringLiteral("1000000000000000.13");
        // With four decimals the output needs more digits than the shortest round-trip text holds.
        // The exact binary value 100000000000000.015625 is used and rounded down to .0156.
        QTest::newRow("beyond_shortest_digits_exact")
            << 1e14 + 1.0 / 64 << 4 << QStringLiteral("100000000000000.0156");
        // Eight decimals need 19 significant digits, more than the shortest text holds. The exact
        // binary digits of the double are shown, not the digits typed in the source.
        QTest::newRow("exact_path_digits")
            << 99999999999.99999 << 8 << QStringLiteral("99999999999.99998474");
        QTest::newRow("exact_path_carry") << -9999999999.999999 << 5 << QStringLiteral("-10000000000.00000");
        // Here 17 significant digits are enough, so the shortest text is shown unchanged.
        QTest::newRow("seventeen_digits_shortest_path")
            << 123456789.12345678 << 8 << QStringLiteral("123456789.12345678");
        QTest::newRow("huge_exact_integer")
            << std::ldexp(1.0, 60) << 2 << QStringLiteral("1152921504606846976.00");
        QTest::newRow("huge_negative") << -1e20 << 1 << QStringLiteral("-100000000000000000000.0");
        // No exponent, ever: huge values show every digit of their exact value.
        QTest::newRow("no_exponent_1.2345e40")
            << 1.2345e40 << 4 << QStringLiteral("12344999999999999218686305631743221170176.0000");
        // The integer digits are those of the exact binary value, not 15 followed by zeros.
        QTest::newRow("no_exponent_1.5e40")
            << 1.5e40 << 0 << QStringLiteral("15000000000000001060141952447820087689216");
        QTest::newRow("no_exponent_1e100")
            << 1e100 << 2
            << QStringLiteral("100000000000000001590289110975991804683608085639452813897813275577478387721703"
                              "81060813469985856815104.00");
        // The most negative double gives a sign, 309 integer digits, the point and eight decimals:
        // 319 characters. This is the longest output in these rows and must fit the
        // FormatFixedMaxLength buffer.
        QTest::newRow("largest_double")
            << -std::numeric_limits<double>::max() << 8
            << QStringLiteral(
                   "-1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895"
                   "58632766878171540458953514382464234321326889464182768467546703537516986049910576551282076"
                   "24549009038932894407586850845513394230458323690322294816580855933212334827479782620414472"
                   "3168738177180919299881250404026184124858368.00000000");
        // Non-finite values come out as upper-case words, with a minus only for negative infinity.
        // Decimals play no part.
        QTest::newRow("nan") << std::nan("") << 4 << QStringLiteral("NAN");
        QTest::newRow("infinity") << inf << 4 << QStringLiteral("INF");
        QTest::newRow("minus_infinity") << -inf << 4 << QStringLiteral("-INF");
    }
    // The test reads only the returned count of characters from the buffer and does not rely on a
    // terminator.
    void formatFixed() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        char out[FormatFixedMaxLength];
        const int n = FormatFixed(value, decimals, '.', out);
        QCOMPARE(QString::fromLatin1(out, n), expected);
    }

    // The random generator has a fixed seed, so a failure repeats on every run.
    void formatFixedStaysWithinHalfAUnitOfTheLastDecimal() {
        // Random values over many magnitudes: the text has the pattern's shape and reads back as the value
        // within half a unit of the last decimal shown (plus the double's own spacing).
        std::mt19937_64 random(20261212);
        std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
        // The mantissa in -10..10 times a power from 1e-10 to 1e17 gives values up to about 1e18.
        // Together with 0..8 decimals this reaches both the shortest-text and the exact-digit
        // cases.
        std::uniform_int_distribution<int> magnitude(-10, 17);
        std::uniform_int_distribution<int> decimalCount(0, 8);
        // shapes[d] matches output with d decimals. Entry 0 allows no point; entry d requires
        // exactly d fractional digits.
        std::vector<std::regex> shapes{std::regex("-?[0-9]+")};
        for (int d = 1; d <= 8; ++d)
            shapes.emplace_back("-?[0-9]+\\.[0-9]{" + std::to_string(d) + "}");
        for (int i = 0; i < 20000; ++i) {
            const double value = mantissa(random) * std::pow(10.0, magnitude(random));
            const int decimals = decimalCount(random);
            char out[FormatFixedMaxLength];
            const int n = FormatFixed(value, decimals, '.', out);
            const std::string text(out, size_t(n));
            const std::regex& shape = shapes[size_t(decimals)];
            QVERIFY2(std::regex_match(text, shape), text.c_str());
            double back = 0;
            // from_chars always reads '.' as the point, whatever the locale.
            std::from_chars(text.data(), text.data() + text.size(), back); // not the C library's locale
            // The tolerance is half a unit of the last decimal, such as 0.005 at two decimals,
            // plus twice the gap from |value| to the next double above it. That gap covers the
            // read-back landing on a neighbouring double.
            const double tolerance = 0.5 * std::pow(10.0, -decimals) +
                                     2 * std::nextafter(std::fabs(value), INFINITY) - 2 * std::fabs(value);
            // The 1e-12 factor absorbs rounding in the computation of the tolerance itself.
            QVERIFY2(std::fabs(back - value) <= tolerance * (1 + 1e-12),
                     qPrintable(QStringLiteral("%1 with %2 decimals gave %3")
                                    .arg(value, 0, 'g', 17)
                                    .arg(decimals)
                                    .arg(QString::fromStdString(text))));
        }
    }

    // FormatFloat takes the decimals from the parameters, capped at eight, and the decimal
    // separator from the default locale. The German rows show that no group separator is inserted.
    void formatFloatUsesPatternAndSeparator_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("decimalPoints");
        QTest::addColumn<QString>("expected");
        QTest::newRow("c_locale") << QLocale::c() << 4 << QStringLiteral("-1234.5679");
        QTest::newRow("german_comma_no_grouping")
            << QLocale(QLocale::German, QLocale::Germany) << 2 << QStringLiteral("-1234,57");
        QTest::newRow("stored_twelve_shows_eight") << QLocale::c() << 12 << QStringLiteral("-1234.56789000");
        QTest::newRow("zero_decimals")
            << QLocale(QLocale::German, QLocale::Germany) << 0 << QStringLiteral("-1235");
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        // This locale's separator is not ASCII. The expected text is built from the locale's own
        // decimalPoint, so the row holds whatever that character is.
        QTest::newRow("non_ascii_separator")
            << arabic << 1 << QStringLiteral("-1234") + arabic.decimalPoint() + QStringLiteral("6");
    }
    void formatFloatUsesPatternAndSeparator() {
        QFETCH(QLocale, locale);
        QFETCH(int, decimalPoints);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        // The decimals are set through the setter, so NumberFormat is rebuilt the way the settings
        // path builds it.
        TririvarParameters p;
        p.SetDecimalPoints(decimalPoints);
        QCOMPARE(p.FormatFloat(-1234.56789), expected);
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_URirivarParams)
#include "tst_URirivarParams.moc"
