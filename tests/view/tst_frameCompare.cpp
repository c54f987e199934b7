// The Comparison page, driven as a user drives it: two fetched results handed to the frame, RunComparison,
// then the toolbar, the Format menu, the grids and their keys, the differences label and grouping. Widgets
// are found by objectName and every box is answered by the scripted dialog service.
#include "frameCompare.h"

#include "DialogService.h"
#include "ModelTester.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "ViewFixtures.h"
#include "formShowTwoFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace viewtest;

namespace {

// These are the colours expected in grid cells. The legend swatch for matching rows is checked
// against a brighter green in layoutAndCaptions.
const QColor blue(0, 0, 255);
const QColor green(0, 128, 0);
const QColor red(255, 0, 0);
const QColor grey(210, 210, 210);
const QColor white(255, 255, 255);

//! Answers the next two-field dialog: records its texts and caption, then presses OK.
class TwoFieldsCapture : public QObject {
public:
    TwoFieldsCapture() {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        // Using this as the context drops the connection when the capture is destroyed, so a
        // capture that never fired cannot click a later dialog.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<TfrmShowTwoFields*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            caption = dialog->windowTitle();
            left = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
            right = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText();
            dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        m_timer.start();
    }
    bool shown = false;
    QString caption, left, right;

private:
    QTimer m_timer;
};

// ID comes first because the comparison keys rows by the first column; the other fields are
// compared for each matched key.
QList<FieldDef> fruitDefs() {
    return {fd("ID", FieldKind::ftInteger), fd("NAME"), fd("PRICE", FieldKind::ftFloat),
            fd("QTY", FieldKind::ftInteger)};
}

// Keys 1 and 5 match, 2 differs in PRICE and QTY, 3 is on the left only, 4 on the right only.
QList<QVariantList> fruitLeft() {
    // On the left, key 2 has PRICE 2.0 and QTY 5 against 2.5 and 6 on the right, so exactly two
    // columns differ for that key.
    return {{1, "apple", 1.5, 10}, {2, "pear", 2.0, 5}, {3, "plum", 3.0, 7}, {5, "fig", 5.0, 9}};
}
QList<QVariantList> fruitRight() {
    return {{1, "apple", 1.5, 10}, {2, "pear", 2.5, 6}, {4, "kiwi", 4.0, 8}, {5, "fig", 5.0, 9}};
}

} // namespace

// init and cleanup wrap every test, so each case starts from a fresh frame, an empty settings
// store and an empty answer script.
class tst_frameCompare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndCaptions();
    void controlsBeforeAnyComparison();
    void rowColours_data();
    void rowColours();
    void leftOnlyRowIsAbsentFromTheRightGrid();
    void emptyKeyRowsAreBlueOnBothSides();
    void hideMatchingOnAndOff();
    void caseSensitiveTurnsRedToGreenAndStoresTheSwitch();
    void whiteSpaceToggle();
    void currencyComparedByNumberFormatShownInItsOwn();
    void numberFormatRefusals_data();
    void numberFormatRefusals();
    void numberFormatAcceptedRecompares();
    void dateTimeFormatRefuseNoYes();
    void dateTimeFormatCancel();
    void noCommonFieldNames();
    void matchByFieldNamePairsReorderedColumns();
    void sortingOneGridOnly();
    void failedRunThenGoodRun();
    void runComparisonNeverReRunsTheSources();
    void rowFollowing_data();
    void rowFollowing();
    void rowFollowingFromGroupedSideDoesNothing();
    void nextAndPreviousKeys_data();
    void nextAndPreviousKeys();
    void toolbarButtonsStepTheFocusedGrid();
    void differencesLabel_data();
    void differencesLabel();
    void labelClickOpensFirstDifferingColumn();
    void labelClickWithCommaInColumnName();
    void labelClickOnUnmatchedRow();
    void keyTwoComparesSelectedFields();
    void syncColumn_data();
    void syncColumn();
    void groupingWithTotals();
    void choosingAGroupRestrictsBothSides();
    void groupPresentOnlyOnTheRight();
    void groupingByKind_data();
    void groupingByKind();
    void clearGrouping();
    void summaryPanelsKeepOneHeight();
    void nullGroupValuesFormOneGroup();
    void totalWithoutGroupChangesNothing();
    void newComparisonClearsGrouping();
    void modelsPassTheChecker();

private:
    //! Hands the frame two results and compares them.
    bool compare(const QList<FieldDef>& leftDefs, const QList<QVariantList>& leftRows,
                 const QList<FieldDef>& rightDefs, const QList<QVariantList>& rightRows);
    // Builds new tables from the fruit rows each time, so earlier edits to m_left or m_right are
    // discarded.
    bool compareFruit() { return compare(fruitDefs(), fruitLeft(), fruitDefs(), fruitRight()); }
    // A missing child stops the whole run with qFatal instead of failing one case, because every
    // later lookup by that name would fail too.
    template <typename T> T* child(const char* name) const {
        T* found = m_frame->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QTableView* left() const { return child<QTableView>("grdDetailLeft"); }
    QTableView* right() const { return child<QTableView>("grdDetailRight"); }
    //! Moves a grid's cursor to the row showing key in the first column, as a click would (with focus).
    void clickRow(QTableView* grid, const QString& key, int column = 0);
    // lblDifferences names the differing columns of the left grid's current row.
    QString label() const { return child<QLabel>("lblDifferences")->text(); }

    // Each test rebuilds these; cleanup takes them down in a fixed order.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<DialogServiceScope> m_scope;
    std::unique_ptr<TframCompare> m_frame;
    std::unique_ptr<ResultTable> m_left, m_right;
};

// The temporary settings come first, so option values the frame reads or stores go to a throwaway
// store. The scope routes every message, input and yes/no box to the scripted service. The window
// must be active, because focus decides which grid drives the other.
void tst_frameCompare::init() {
    m_settings = std::make_unique<TempSettings>();
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_scope = std::make_unique<DialogServiceScope>(m_dialogs.get());
    m_frame = std::make_unique<TframCompare>();
    m_frame->resize(1100, 600);
    m_frame->show();
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
}

// The frame goes before the result tables, since SetSources hands it raw pointers to them. Every
// box must have been expected, and every scripted answer used, or the test fails here. The scope
// is dropped before the service it points to.
void tst_frameCompare::cleanup() {
    m_frame.reset();
    m_left.reset();
    m_right.reset();
    QVERIFY2(m_dialogs->errors().isEmpty(), qPrintable(m_dialogs->errors().join('\n')));
    QCOMPARE(m_dialogs->pendingAnswers(), 0);
    m_scope.reset();
    m_dialogs.reset();
    m_settings.reset();
}

// The results are kept in members so they outlive the comparison. The return value is
// RunComparison's success flag.
bool tst_frameCompare::compare(const QList<FieldDef>& leftDefs, const QList<QVariantList>& leftRows,
                               const QList<FieldDef>& rightDefs, const QList<QVariantList>& rightRows) {
    m_left = result(leftDefs, leftRows);
    m_right = result(rightDefs, rightRows);
    m_frame->SetSources(m_left.get(), m_right.get());
    return m_frame->RunComparison();
}

// Focus is set before the move because, in these tests, only the focused grid makes the other grid
// follow. rowOf searches the first column, so key is the ID text.
void tst_frameCompare::clickRow(QTableView* grid, const QString& key, int column) {
    const int row = rowOf(grid, key);
    QVERIFY2(row >= 0, qPrintable(key));
    grid->setFocus();
    QVERIFY(grid->hasFocus());
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// ---- frame, colours, hiding, Format menu --------------------------------------------------------------------

void tst_frameCompare::layoutAndCaptions() {
    // Before any comparison the warning stands in place of the grids.
    QVERIFY(child<QLabel>("lblLeftWarn")->isVisible());
    // Before any comparison the left warning label takes the place of the side-by-side panel.
    QCOMPARE(child<QLabel>("lblLeftWarn")->text(), QStringLiteral("Queries not yet initialised."));
    QVERIFY(!child<QWidget>("pnlSideBySide")->isVisible());

    // Each button must lie to the right of the one before it, which fixes the toolbar order.
    const QStringList buttons{"tbnNext", "tbnPrevious", "tbnFieldCompare", "tbnFormat"};
    const QStringList captions{"Next", "Previous", "2 Fields", "Format"};
    int lastX = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = child<QToolButton>(qPrintable(buttons[i]));
        QCOMPARE(button->text(), captions[i]);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(button->x() > lastX); // toolbar order
        lastX = button->x();
    }
    // The Format button opens the Format menu whose actions are checked below.
    QCOMPARE(child<QToolButton>("tbnFormat")->menu(), child<QMenu>("mnuFormat"));
    QCOMPARE(child<QCheckBox>("cbxMatchByFieldName")->text(), QStringLiteral("Match By Field"));
    QCOMPARE(child<QCheckBox>("cbxMatchByFieldName")->toolTip(),
             QStringLiteral(
                 "You can match the two queries by field name or by position. See Help file for details."));
    QCOMPARE(child<QCheckBox>("cbxHideMatching")->text(), QStringLiteral("Hide matching"));
    // The check boxes and the two combo boxes continue the same left-to-right order after the
    // toolbar buttons.
    QVERIFY(child<QCheckBox>("cbxMatchByFieldName")->x() > lastX);
    QVERIFY(child<QCheckBox>("cbxHideMatching")->x() > child<QCheckBox>("cbxMatchByFieldName")->x());
    QVERIFY(child<QComboBox>("cboGroupByField")->x() > child<QCheckBox>("cbxHideMatching")->x());
    QVERIFY(child<QComboBox>("cboTotalByField")->x() > child<QComboBox>("cboGroupByField")->x());

    QCOMPARE(child<QAction>("mnuFormatCasesensitive")->text(), QStringLiteral("Case Sensitive"));
    QCOMPARE(child<QAction>("mnuFormatCasesensitive")->toolTip(),
             QStringLiteral("Differences in upper and lower case will be ignored."));
    QCOMPARE(child<QAction>("mnuFormatDateTimeFormat")->text(), QStringLiteral("Date time format"));
    QCOMPARE(child<QAction>("mnuFormatNumberFormat")->text(), QStringLiteral("Number Format"));
    QCOMPARE(child<QAction>("mnuFormatWhiteSpace")->text(), QStringLiteral("Trim white space"));
    QCOMPARE(child<QAction>("mnuFormatWhiteSpace")->toolTip(),
             QStringLiteral("Differences in spaces, tabs and new lines will be ignored."));
    QCOMPARE(child<QLabel>("lblLegend")->text(), QStringLiteral("  Legend"));
    QCOMPARE(child<QLabel>("lblLegendMatching")->text(), QStringLiteral("Matching keys and matching data"));
    QCOMPARE(child<QLabel>("lblLegendDifferent")->text(), QStringLiteral("Matching key but different data"));
    QCOMPARE(child<QLabel>("lblLegendUnmatched")->text(), QStringLiteral("Unmatched keys"));
    // The legend swatches take their colour from the palette's Window role.
    QCOMPARE(child<QWidget>("lblLegendMatchingLine")->palette().color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(child<QWidget>("lblLegendDifferentLine")->palette().color(QPalette::Window), red);
    QCOMPARE(child<QWidget>("lblLegendUnmatchedLine")->palette().color(QPalette::Window), blue);
    const QString hint =
        QStringLiteral("Press 2 to compare two fields, U goes to up to next difference and D goes down.");
    QCOMPARE(left()->toolTip(), hint);
    QCOMPARE(right()->toolTip(), hint);
    QCOMPARE(child<QLabel>("lblDifferences")->toolTip(),
             QStringLiteral("Double-click here to see the details of a field difference."));

    // After a successful comparison the grids replace the warning. The group panels stay hidden
    // until a grouping is chosen.
    QVERIFY(compareFruit());
    QVERIFY(child<QWidget>("pnlSideBySide")->isVisible());
    QVERIFY(!child<QLabel>("lblLeftWarn")->isVisible());
    QVERIFY(!child<QWidget>("pnlGroup1")->isVisible());
    QVERIFY(!child<QWidget>("pnlGroup2")->isVisible());
    // Each side takes half of the width; the grids show one column per field, titled with its name.
    QVERIFY(qAbs(child<QWidget>("pnlLeft")->width() - child<QWidget>("pnlRight")->width()) <= 10);
    QCOMPARE(left()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PRICE"));
    QCOMPARE(left()->model()->columnCount(), 4);
    // The left grid holds the focus after a comparison, so key presses and toolbar steps go to it
    // first.
    QVERIFY(left()->hasFocus());
}

// With no results loaded, no input here may open a box. cleanup would fail on any unscripted
// dialog.
void tst_frameCompare::controlsBeforeAnyComparison() {
    // Nothing to step, compare, hide or group yet: the controls do nothing and show nothing.
    left()->setFocus();
    child<QToolButton>("tbnNext")->click();
    child<QToolButton>("tbnPrevious")->click();
    child<QToolButton>("tbnFieldCompare")->click();
    QTest::keyClicks(left(), QStringLiteral("2ud"));
    QTest::mouseClick(child<QLabel>("lblDifferences"), Qt::LeftButton);
    child<QCheckBox>("cbxHideMatching")->click();
    child<QCheckBox>("cbxHideMatching")->click();
    auto* group = child<QComboBox>("cboGroupByField");
    // Without a comparison the grouping combo holds only its placeholder item.
    QCOMPARE(group->count(), 1);
    QVERIFY(m_dialogs->shown().isEmpty());
    // Options need results to compare: the comparison says what is missing.
    child<QAction>("mnuFormatCasesensitive")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Queries not yet initialised.")});
    QVERIFY(child<QLabel>("lblLeftWarn")->isVisible());
}

// Keys 1 and 5 match and are green on white. Key 2 differs and is red on grey. Key 3 is left-only
// and key 4 right-only, both blue on grey.
void tst_frameCompare::rowColours_data() {
    QTest::addColumn<bool>("rightGrid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");

    QTest::newRow("matching_left") << false << "1" << green << white;
    QTest::newRow("matching_right") << true << "5" << green << white;
    QTest::newRow("different_left") << false << "2" << red << grey;
    QTest::newRow("different_right") << true << "2" << red << grey;
    QTest::newRow("left_only") << false << "3" << blue << grey;
    QTest::newRow("right_only") << true << "4" << blue << grey;
}

void tst_frameCompare::rowColours() {
    QFETCH(bool, rightGrid);
    QFETCH(QString, key);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QVERIFY(compareFruit());
    QTableView* grid = rightGrid ? right() : left();
    const int row = rowOf(grid, key);
    QVERIFY(row >= 0);
    // The state is per row: every cell of the row has its colours.
    for (int column = 0; column < 4; ++column) {
        const auto [fg, bg] = coloursAt(grid, row, column);
        QCOMPARE(fg, text);
        QCOMPARE(bg, background);
    }
}

// Unmatched keys appear only in their own grid; no empty placeholder row is inserted on the other
// side.
void tst_frameCompare::leftOnlyRowIsAbsentFromTheRightGrid() {
    QVERIFY(compareFruit());
    QCOMPARE(columnTexts(left()), (QStringList{"1", "2", "3", "5"}));
    QCOMPARE(columnTexts(right()), (QStringList{"1", "2", "4", "5"}));
}

// A null key on both sides does not pair: each null-key row stays unmatched (blue on grey), while
// key "a" pairs and is green.
void tst_frameCompare::emptyKeyRowsAreBlueOnBothSides() {
    // The key is the first column; a row whose key is null has the empty key text.
    const QList<FieldDef> defs{fd("K"), fd("V")};
    QVERIFY(compare(defs, {{QVariant(), "x"}, {"a", "1"}}, defs, {{QVariant(), "x"}, {"a", "1"}}));
    QCOMPARE(coloursAt(left(), rowOf(left(), "")), std::make_pair(blue, grey));
    QCOMPARE(coloursAt(right(), rowOf(right(), "")), std::make_pair(blue, grey));
    QCOMPARE(coloursAt(left(), rowOf(left(), "a")), std::make_pair(green, white));
}

// Hiding matching rows drops keys 1 and 5 and keeps the differing key 2 plus each side's unmatched
// key.
void tst_frameCompare::hideMatchingOnAndOff() {
    QVERIFY(compareFruit());
    auto* box = child<QCheckBox>("cbxHideMatching");
    box->click();
    QCOMPARE(columnTexts(left()), (QStringList{"2", "3"}));
    QCOMPARE(columnTexts(right()), (QStringList{"2", "4"}));
    box->click();
    QCOMPARE(columnTexts(left()), (QStringList{"1", "2", "3", "5"}));
    QCOMPARE(columnTexts(right()), (QStringList{"1", "2", "4", "5"}));
    // Hiding stays in force through a new comparison.
    box->click();
    // Running the comparison again with the box still checked keeps the matching rows hidden.
    QVERIFY(m_frame->RunComparison());
    QCOMPARE(columnTexts(left()), (QStringList{"2", "3"}));
}

// "x" against "X" differs only by case, so the row starts red.
void tst_frameCompare::caseSensitiveTurnsRedToGreenAndStoresTheSwitch() {
    const QList<FieldDef> defs{fd("K"), fd("V")};
    QVERIFY(compare(defs, {{"a", "x"}}, defs, {{"a", "X"}}));
    QCOMPARE(coloursAt(left(), 0).first, red);
    auto* menu = child<QMenu>("mnuFormat");
    auto* item = child<QAction>("mnuFormatCasesensitive");
    // Menu check marks are set when aboutToShow fires, so it is emitted before each read of
    // isChecked.
    Q_EMIT menu->aboutToShow();
    QVERIFY(item->isChecked()); // "Case Sensitive" is checked while the option ignores nothing
    item->trigger();
    QCOMPARE(coloursAt(left(), 0).first, green);
    QCOMPARE(coloursAt(right(), 0).first, green);
    // The switch is stored at once as "-1" for ignoring case and "0" for respecting it, and
    // triggering again flips it back.
    QCOMPARE(GetParam(QStringLiteral("Compare_CaseInsensitive")), QStringLiteral("-1"));
    Q_EMIT menu->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QCOMPARE(coloursAt(left(), 0).first, red);
    QCOMPARE(GetParam(QStringLiteral("Compare_CaseInsensitive")), QStringLiteral("0"));
}

// "x  y\t" differs from "x y" by a doubled space and a trailing tab, so it is red until white
// space is ignored.
void tst_frameCompare::whiteSpaceToggle() {
    const QList<FieldDef> defs{fd("K"), fd("V")};
    QVERIFY(compare(defs, {{"a", "x  y\t"}}, defs, {{"a", "x y"}}));
    QCOMPARE(coloursAt(left(), 0).first, red);
    child<QAction>("mnuFormatWhiteSpace")->trigger();
    QCOMPARE(coloursAt(left(), 0).first, green);
    QCOMPARE(GetParam(QStringLiteral("Compare_IgnoreWhiteSpace")), QStringLiteral("-1"));
    Q_EMIT child<QMenu>("mnuFormat")->aboutToShow();
    QVERIFY(child<QAction>("mnuFormatWhiteSpace")->isChecked());
}

// 12.00001 and 12.00004 are both 12.0000 at the default four decimals, so they match, yet the
// currency cell is shown with two decimals.
void tst_frameCompare::currencyComparedByNumberFormatShownInItsOwn() {
    const QList<FieldDef> defs{fd("K"), fd("C", FieldKind::ftCurrency)};
    QVERIFY(compare(defs, {{"a", 12.00001}}, defs, {{"a", 12.00004}}));
    QCOMPARE(coloursAt(left(), 0).first, green); // equal with four decimals
    QCOMPARE(left()->model()->index(0, 1).data().toString(), QLocale().toString(12.0, 'f', 2));
}

// Each answer is refused because only whole numbers from 0 to 7 are accepted.
void tst_frameCompare::numberFormatRefusals_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("eight_places") << "8";
    QTest::newRow("negative") << "-1";
    QTest::newRow("a_word") << "four";
    QTest::newRow("empty") << "";
}

// clear() empties the record of boxes shown so far. The script answers the first input with the
// bad value and the repeated input with Cancel.
void tst_frameCompare::numberFormatRefusals() {
    QFETCH(QString, answer);
    QVERIFY(compareFruit());
    m_dialogs->clear();
    m_dialogs->answerText(answer);
    m_dialogs->answerCancel();
    child<QAction>("mnuFormatNumberFormat")->trigger();
    const auto& shown = m_dialogs->shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].kind, ScriptedDialogService::Kind::Input);
    QCOMPARE(shown[0].caption, QStringLiteral("Number format"));
    QCOMPARE(shown[0].text, QStringLiteral("Show floating number with \nhow many decimal places "));
    // The input is prefilled with the current DecimalPoints, which is 4 by default.
    QCOMPARE(shown[0].value, QStringLiteral("4"));
    QCOMPARE(shown[1].kind, ScriptedDialogService::Kind::Message);
    QCOMPARE(shown[1].text, QStringLiteral("We only support between 0 and 7 places"));
    QCOMPARE(shown[2].kind, ScriptedDialogService::Kind::Input);
    QCOMPARE(shown[2].value, QStringLiteral("4")); // asked again with the current value
    // Cancel leaves the option as it was.
    QCOMPARE(m_frame->comparer().Options.DecimalPoints, 4);
    // A cancelled input stores nothing, so the setting stays empty.
    QVERIFY(GetParam(QStringLiteral("Compare_DecimalPoints")).isEmpty());
}

// 1.001 and 1.004 differ at four decimals (1.0010 against 1.0040) but are both 1.00 at two.
// Accepting 2 therefore recompares the row to green and redraws the cell.
void tst_frameCompare::numberFormatAcceptedRecompares() {
    const QList<FieldDef> defs{fd("K"), fd("F", FieldKind::ftFloat)};
    QVERIFY(compare(defs, {{"a", 1.001}}, defs, {{"a", 1.004}}));
    QCOMPARE(coloursAt(left(), 0).first, red);
    QCOMPARE(left()->model()->index(0, 1).data().toString(), QLocale().toString(1.001, 'f', 4));
    m_dialogs->answerText(QStringLiteral("2"));
    child<QAction>("mnuFormatNumberFormat")->trigger();
    QCOMPARE(m_frame->comparer().Options.DecimalPoints, 2);
    QCOMPARE(GetParam(QStringLiteral("Compare_DecimalPoints")), QStringLiteral("2"));
    QCOMPARE(coloursAt(left(), 0).first, green);
    // The grid shows floats with the new number format.
    QCOMPARE(left()->model()->index(0, 1).data().toString(), QLocale().toString(1.0, 'f', 2));
}

// The two values fall on the same day at different hours, so they differ under the default mask
// and match under a day-only mask.
void tst_frameCompare::dateTimeFormatRefuseNoYes() {
    const QList<FieldDef> defs{fd("K"), fd("D", FieldKind::ftDateTime)};
    const QDateTime a(QDate(2024, 3, 1), QTime(8, 0));
    const QDateTime b(QDate(2024, 3, 1), QTime(9, 30));
    QVERIFY(compare(defs, {{"k", a}}, defs, {{"k", b}}));
    QCOMPARE(coloursAt(left(), 0).first, red);
    const QString oldMask = m_frame->comparer().Options.DateTimeMask;

    m_dialogs->clear();
    // Answers are consumed in order. The invalid mask brings an error box, then the input
    // reappears with "[---]". A valid mask brings a yes/no preview, and No reopens the input with
    // that mask. Yes accepts, six boxes in all.
    m_dialogs->answerText(QStringLiteral("[---]")); // no date or time letter: every moment looks alike
    m_dialogs->answerText(QStringLiteral("yyyy-MM-dd"));
    m_dialogs->answerNo();
    m_dialogs->answerText(QStringLiteral("yyyy-MM-dd"));
    m_dialogs->answerYes();
    child<QAction>("mnuFormatDateTimeFormat")->trigger();

    const auto& shown = m_dialogs->shown();
    QCOMPARE(shown.size(), 6);
    QCOMPARE(shown[0].kind, ScriptedDialogService::Kind::Input);
    QCOMPARE(shown[0].caption, QStringLiteral("Date-Time format used for comparisons"));
    QCOMPARE(shown[0].text, QStringLiteral("Date-Time Format (see help file if needed)"));
    QCOMPARE(shown[0].value, oldMask);
    QCOMPARE(shown[1].text, QStringLiteral("That is an invalid format. See the help file if needed"));
    QCOMPARE(shown[2].value, QStringLiteral("[---]")); // asked again with the answer kept
    QCOMPARE(shown[3].kind, ScriptedDialogService::Kind::YesNo);
    QCOMPARE(shown[3].caption, QStringLiteral("Confirmation required"));
    // The confirmation previews the current date written with the entered mask.
    QCOMPARE(shown[3].text, QStringLiteral("Today would be shown as ") +
                                QLocale().toString(QDate::currentDate(), QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(shown[4].value, QStringLiteral("yyyy-MM-dd")); // No asks again with the answer kept
    QCOMPARE(shown[5].kind, ScriptedDialogService::Kind::YesNo);

    QCOMPARE(m_frame->comparer().Options.DateTimeMask, QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(GetParam(QStringLiteral("Compare_DateTimeMask")), QStringLiteral("yyyy-MM-dd"));
    // Compared by day only now, and shown with the new pattern.
    QCOMPARE(coloursAt(left(), 0).first, green);
    QCOMPARE(left()->model()->index(0, 1).data().toString(), QStringLiteral("2024-03-01"));
}

// Cancelling the first input leaves the mask and the stored setting untouched, and no further box
// appears.
void tst_frameCompare::dateTimeFormatCancel() {
    QVERIFY(compareFruit());
    const QString oldMask = m_frame->comparer().Options.DateTimeMask;
    m_dialogs->answerCancel();
    child<QAction>("mnuFormatDateTimeFormat")->trigger();
    QCOMPARE(m_frame->comparer().Options.DateTimeMask, oldMask);
    QVERIFY(GetParam(QStringLiteral("Compare_DateTimeMask")).isEmpty());
}

// A, B and C, D share no name. Turning on matching by name shows a message, unchecks the box and
// compares once by position, so key "k" with "1" pairs and is green.
void tst_frameCompare::noCommonFieldNames() {
    const QList<FieldDef> leftDefs{fd("A"), fd("B")};
    const QList<FieldDef> rightDefs{fd("C"), fd("D")};
    QVERIFY(compare(leftDefs, {{"k", "1"}}, rightDefs, {{"k", "1"}}));
    // The spy counts reloads of the left detail table to prove a single comparison ran.
    QSignalSpy reloads(m_frame->findChild<ResultTable*>(QStringLiteral("cdsDetailLeft")),
                       &ResultTable::visibleRowsChanged);
    m_dialogs->clear();
    auto* box = child<QCheckBox>("cbxMatchByFieldName");
    box->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("No matching field names")});
    QVERIFY(!box->isChecked());
    // One comparison, by position: the rows pair up.
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(coloursAt(left(), 0).first, green);
}

// By position, "1" faces "Oslo" as key, so nothing pairs. By name, ID pairs with id despite the
// case difference, and the row turns green on both sides.
void tst_frameCompare::matchByFieldNamePairsReorderedColumns() {
    const QList<FieldDef> leftDefs{fd("ID"), fd("NAME"), fd("CITY")};
    const QList<FieldDef> rightDefs{fd("city"), fd("id"), fd("name")};
    QVERIFY(compare(leftDefs, {{"1", "ann", "Oslo"}}, rightDefs, {{"Oslo", "1", "ann"}}));
    QCOMPARE(coloursAt(left(), 0).first, blue); // by position nothing pairs
    child<QCheckBox>("cbxMatchByFieldName")->click();
    QVERIFY(child<QCheckBox>("cbxMatchByFieldName")->isChecked());
    QCOMPARE(coloursAt(left(), 0).first, green);
    QCOMPARE(coloursAt(right(), 0).first, green);
}

// Sorting through a header sorts only the clicked grid and runs no new comparison, which the
// stateChanged spy on the left detail table confirms.
void tst_frameCompare::sortingOneGridOnly() {
    QVERIFY(compareFruit());
    auto* cds = m_frame->findChild<ResultTable*>(QStringLiteral("cdsDetailLeft"));
    QSignalSpy comparisons(cds, &ResultTable::stateChanged);
    // Click the title of QTY in the left grid: QTY 10, 5, 7, 9 sorts as 5, 7, 9, 10.
    const int x = left()->horizontalHeader()->sectionViewportPosition(3) + 5;
    QTest::mouseClick(left()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(columnTexts(left()), (QStringList{"2", "3", "5", "1"}));
    QCOMPARE(columnTexts(right()), (QStringList{"1", "2", "4", "5"}));
    QCOMPARE(cds->IndexFieldNames(), QStringLiteral("QTY"));
    QCOMPARE(comparisons.count(), 0); // no new comparison
    // Colours still belong to their rows.
    QCOMPARE(coloursAt(left(), rowOf(left(), "1")).first, green);
    QCOMPARE(coloursAt(left(), rowOf(left(), "2")).first, red);
    QCOMPARE(coloursAt(left(), rowOf(left(), "3")).first, blue);
}

// A ResultTable never filled is not open, so RunComparison returns false.
void tst_frameCompare::failedRunThenGoodRun() {
    QVERIFY(compareFruit());
    // The second result is no longer open: the comparison fails with its message in a box and in place of
    // the grids, and no row of the old comparison stays on screen.
    auto closedRight = std::make_unique<ResultTable>();
    // The left source is reused with the unopened right one.
    m_frame->SetSources(m_left.get(), closedRight.get());
    m_dialogs->clear();
    QVERIFY(!m_frame->RunComparison());
    QCOMPARE(m_dialogs->texts().size(), 1);
    QCOMPARE(m_dialogs->shown()[0].icon, DialogService::Icon::Critical);
    QVERIFY(m_dialogs->texts()[0].startsWith(QStringLiteral("Queries not yet initialised")));
    QVERIFY(child<QLabel>("lblLeftWarn")->isVisible());
    QVERIFY(!child<QWidget>("pnlSideBySide")->isVisible());
    // A failed run empties both grids and the differences label instead of leaving the previous
    // comparison's rows.
    QCOMPARE(left()->model()->rowCount(), 0);
    QCOMPARE(right()->model()->rowCount(), 0);
    QVERIFY(label().isEmpty());
    auto* cds = m_frame->findChild<ResultTable*>(QStringLiteral("cdsDetailLeft"));
    // Display control of the left detail table is restored, so later changes reach its grid again.
    QVERIFY(!cds->controlsDisabled()); // display batching restored

    // The same frame then compares successfully, with the grids back and coloured.
    m_frame->SetSources(m_left.get(), m_right.get());
    QVERIFY(m_frame->RunComparison());
    QVERIFY(child<QWidget>("pnlSideBySide")->isVisible());
    QVERIFY(!child<QLabel>("lblLeftWarn")->isVisible());
    QCOMPARE(coloursAt(left(), rowOf(left(), "2")).first, red);
    QCOMPARE(coloursAt(right(), rowOf(right(), "4")).first, blue);
}

// RunComparison reads rows without reordering or moving the sources, so their sort order and
// current position survive, and all four rows still appear.
void tst_frameCompare::runComparisonNeverReRunsTheSources() {
    QVERIFY(compareFruit());
    // The compared rows are those the pages hold; the sources keep their cursor and order.
    m_right->setIndexFieldNames(QStringLiteral("NAME"));
    m_right->setCurrentPosition(2);
    QVERIFY(m_frame->RunComparison());
    QCOMPARE(m_right->currentPosition(), 2);
    QCOMPARE(m_right->IndexFieldNames(), QStringLiteral("NAME"));
    QCOMPARE(right()->model()->rowCount(), 4);
}

// ---- difference browsing ------------------------------------------------------------------------------------

void tst_frameCompare::rowFollowing_data() {
    QTest::addColumn<QString>("setup");    // "", "sort_right", "sort_left", "hide"
    QTest::addColumn<bool>("fromRight");   // the grid the user moves in
    QTest::addColumn<QString>("start");    // key the follower stands on first
    QTest::addColumn<QString>("target");   // key the user moves to
    QTest::addColumn<QString>("expected"); // key the follower stands on afterwards

    QTest::newRow("left_to_partner") << "" << false << "1"
                                     << "5"
                                     << "5";
    QTest::newRow("right_to_partner") << "" << true << "1"
                                      << "2"
                                      << "2";
    // Key 3 has no partner on the right, so the right grid stays on 5.
    QTest::newRow("left_only_key_follower_stays") << "" << false << "5"
                                                  << "3"
                                                  << "5";
    QTest::newRow("right_only_key_follower_stays") << "" << true << "2"
                                                   << "4"
                                                   << "2";
    // Following works by key, not by row position, so sorting either grid must not change which
    // row is reached.
    QTest::newRow("after_sorting_the_follower") << "sort_right" << false << "1"
                                                << "5"
                                                << "5";
    QTest::newRow("after_sorting_the_leader") << "sort_left" << false << "5"
                                              << "2"
                                              << "2";
    // With matching rows hidden the left grid shows 2 and 3 and the right grid 2 and 4. Left-only
    // 3 leaves the right grid on 2.
    QTest::newRow("under_hide_matching_left_only_stays") << "hide" << false << "2"
                                                         << "3"
                                                         << "2";
    QTest::newRow("under_hide_matching_to_partner") << "hide" << true << "3"
                                                    << "2"
                                                    << "2";
}

// The follower's start is placed first, then the leader moves away from the target, so the later
// click is a real row change.
void tst_frameCompare::rowFollowing() {
    QFETCH(QString, setup);
    QFETCH(bool, fromRight);
    QFETCH(QString, start);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QVERIFY(compareFruit());
    if (setup == "sort_right" || setup == "sort_left") {
        // NAME descending keys: right (apple, fig, kiwi, pear) = 1, 5, 4, 2
        auto* cds =
            m_frame->findChild<ResultTable*>(setup == "sort_right" ? "cdsDetailRight" : "cdsDetailLeft");
        cds->setIndexFieldNames(QStringLiteral("NAME"));
    }
    if (setup == "hide")
        child<QCheckBox>("cbxHideMatching")->click();
    QTableView* leader = fromRight ? right() : left();
    QTableView* follower = fromRight ? left() : right();
    // Place both cursors while neither grid has the focus (so neither drives the other): the follower on
    // its start row, the leader away from its target.
    child<QCheckBox>("cbxHideMatching")->setFocus();
    follower->setCurrentIndex(follower->model()->index(rowOf(follower, start), 0));
    const int targetRow = rowOf(leader, target);
    // If the target is the first row the leader starts on the last row; otherwise it starts on the
    // first.
    leader->setCurrentIndex(leader->model()->index(targetRow == 0 ? leader->model()->rowCount() - 1 : 0, 0));
    QCOMPARE(currentKey(follower), start);
    clickRow(leader, target);
    QCOMPARE(currentKey(leader), target);
    QCOMPARE(currentKey(follower), expected);
}

// Once grouped, moving in the left detail grid does not move the right grid. Grouping by NAME
// shows only the apple group, so both grids hold just key 1.
void tst_frameCompare::rowFollowingFromGroupedSideDoesNothing() {
    QVERIFY(compareFruit());
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("NAME")));
    // Grouped: the left detail grid shows the first group (apple); the right grid shows its apple row too.
    right()->setCurrentIndex(right()->model()->index(0, 0));
    const QString before = currentKey(right());
    clickRow(left(), "1");
    QCOMPARE(currentKey(right()), before);
}

// On the left the differences are key 2 (changed data) and key 3 (left-only); on the right they
// are keys 2 and 4.
void tst_frameCompare::nextAndPreviousKeys_data() {
    QTest::addColumn<bool>("rightGrid");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("d_to_next_difference") << false << "1"
                                          << "d"
                                          << "2";
    // Capital D steps like d: from 1, two steps reach 2 and then 3.
    QTest::newRow("capital_D_twice") << false << "1"
                                     << "DD"
                                     << "3";
    // With no difference after 3, the step ends on the last row, 5.
    QTest::newRow("d_on_last_difference_ends_on_last_row") << false << "3"
                                                           << "d"
                                                           << "5";
    QTest::newRow("u_to_previous_difference") << false << "5"
                                              << "u"
                                              << "3";
    // With no difference before 2, stepping up ends on the first row, 1.
    QTest::newRow("U_without_difference_before_ends_on_first_row") << false << "2"
                                                                   << "U"
                                                                   << "1";
    QTest::newRow("right_grid_steps_its_own_rows") << true << "1"
                                                   << "dd"
                                                   << "4";
}

void tst_frameCompare::nextAndPreviousKeys() {
    QFETCH(bool, rightGrid);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QVERIFY(compareFruit());
    QTableView* grid = rightGrid ? right() : left();
    clickRow(grid, start);
    // Key clicks go to the grid itself, which clickRow has already focused.
    QTest::keyClicks(grid, keys);
    QCOMPARE(currentKey(grid), expected);
    // The other grid follows to the partner when there is one.
    QTableView* other = rightGrid ? left() : right();
    // Keys 3 and 4 have no partner in the other grid, so this check is skipped for them.
    if (rowOf(other, expected) >= 0)
        QCOMPARE(currentKey(other), expected);
}

// The toolbar steps the grid that holds the focus. The right grid's differences are 2 and 4, and
// the left grid follows to the partner key.
void tst_frameCompare::toolbarButtonsStepTheFocusedGrid() {
    QVERIFY(compareFruit());
    clickRow(right(), "1");
    child<QToolButton>("tbnNext")->click();
    QCOMPARE(currentKey(right()), QStringLiteral("2"));
    child<QToolButton>("tbnNext")->click();
    QCOMPARE(currentKey(right()), QStringLiteral("4"));
    child<QToolButton>("tbnPrevious")->click();
    QCOMPARE(currentKey(right()), QStringLiteral("2"));
    QCOMPARE(currentKey(left()), QStringLiteral("2"));
}

// Differing column names are joined by commas without spaces. Unmatched rows say so, and matching
// rows leave the label empty.
void tst_frameCompare::differencesLabel_data() {
    QTest::addColumn<bool>("rightGrid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("different_row_lists_columns") << false << "2"
                                                 << "Different columns : PRICE,QTY";
    QTest::newRow("matching_row_empty") << false << "1"
                                        << "";
    QTest::newRow("left_only_unmatched") << false << "3"
                                         << "Different columns : Unmatched row";
    // The label describes the left grid's row, also when the move started in the right grid.
    QTest::newRow("moved_in_right_grid") << true << "2"
                                         << "Different columns : PRICE,QTY";
    // Key 4 has no left partner, so the left grid stays on its first row, key 1, which matches,
    // and the label is empty.
    QTest::newRow("right_only_leaves_left_row") << true << "4"
                                                << "";
}

void tst_frameCompare::differencesLabel() {
    QFETCH(bool, rightGrid);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QVERIFY(compareFruit());
    clickRow(rightGrid ? right() : left(), key);
    QCOMPARE(label(), text);
}

// Clicking the label moves both grids to the first differing column, PRICE, and opens the
// two-field dialog with those cells. "2" and "2.5" share one leading character.
void tst_frameCompare::labelClickOpensFirstDifferingColumn() {
    QVERIFY(compareFruit());
    clickRow(left(), "2");
    TwoFieldsCapture capture;
    QTest::mouseClick(child<QLabel>("lblDifferences"), Qt::LeftButton);
    QVERIFY(capture.shown);
    QCOMPARE(left()->currentIndex().column(), 2);
    QCOMPARE(right()->currentIndex().column(), 2);
    QCOMPARE(capture.left, QStringLiteral("2"));
    QCOMPARE(capture.right, QStringLiteral("2.5"));
    QCOMPARE(capture.caption, QStringLiteral("1 characters match"));
}

// The label text itself contains a comma here, yet the click must still find the whole column name
// and map it by name.
void tst_frameCompare::labelClickWithCommaInColumnName() {
    // Column names holding "," and ":" and matching by name with the columns in another order: the click
    // selects the mapped column on the right.
    const QList<FieldDef> leftDefs{fd("ID"), fd("PRICE, EUR"), fd("NOTE: A")};
    const QList<FieldDef> rightDefs{fd("NOTE: A"), fd("ID"), fd("PRICE, EUR")};
    m_left = result(leftDefs, {{"1", "10", "same"}});
    m_right = result(rightDefs, {{"same", "1", "12"}});
    m_frame->SetSources(m_left.get(), m_right.get());
    // Clicking the box runs the comparison by name, so no separate RunComparison call is made.
    child<QCheckBox>("cbxMatchByFieldName")->click();
    clickRow(left(), "1");
    QCOMPARE(label(), QStringLiteral("Different columns : PRICE, EUR"));
    TwoFieldsCapture capture;
    QTest::mouseClick(child<QLabel>("lblDifferences"), Qt::LeftButton);
    QVERIFY(capture.shown);
    QCOMPARE(left()->currentIndex().column(), 1);
    QCOMPARE(right()->currentIndex().column(), 2);
    QCOMPARE(capture.left, QStringLiteral("10"));
    QCOMPARE(capture.right, QStringLiteral("12"));
}

// A left-only row has no right cell to compare, so the click shows a message instead of the
// dialog.
void tst_frameCompare::labelClickOnUnmatchedRow() {
    QVERIFY(compareFruit());
    clickRow(left(), "3");
    m_dialogs->clear();
    QTest::mouseClick(child<QLabel>("lblDifferences"), Qt::LeftButton);
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Cant find Unmatched row on the left hand side")});
}

// Key "2" compares the current cell of each grid: the NAME cell of key 2 on both sides, "pear" and
// "pear". The right grid is moved while unfocused, so it does not drive the left one.
void tst_frameCompare::keyTwoComparesSelectedFields() {
    QVERIFY(compareFruit());
    clickRow(left(), "2", 1);
    right()->setCurrentIndex(right()->model()->index(rowOf(right(), "2"), 1));
    left()->setFocus();
    TwoFieldsCapture capture;
    QTest::keyClicks(left(), QStringLiteral("2"));
    QVERIFY(capture.shown);
    QCOMPARE(capture.left, QStringLiteral("pear"));
    QCOMPARE(capture.right, QStringLiteral("pear"));
    QCOMPARE(capture.caption, QStringLiteral("Fields are identical"));
}

// The left columns are A, B, C and the right ones B, C, A. By position a column keeps its index;
// by name left C (2) maps to right 1, and right C (1) maps back to left 2.
void tst_frameCompare::syncColumn_data() {
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    QTest::newRow("by_position_right_to_left") << false << true << 2 << 2;
    QTest::newRow("by_position_left_to_right") << false << false << 1 << 1;
    QTest::newRow("by_name_left_to_right") << true << false << 2 << 1;
    QTest::newRow("by_name_right_to_left") << true << true << 1 << 2;
}

void tst_frameCompare::syncColumn() {
    QFETCH(bool, byName);
    QFETCH(bool, fromRight);
    QFETCH(int, column);
    QFETCH(int, expected);
    const QList<FieldDef> leftDefs{fd("A"), fd("B"), fd("C")};
    const QList<FieldDef> rightDefs{fd("B"), fd("C"), fd("A")};
    m_left = result(leftDefs, {{"1", "2", "3"}});
    m_right = result(rightDefs, {{"2", "3", "1"}});
    m_frame->SetSources(m_left.get(), m_right.get());
    // Clicking the box runs a by-name comparison; otherwise a by-position run is started directly.
    if (byName)
        child<QCheckBox>("cbxMatchByFieldName")->click();
    else
        QVERIFY(m_frame->RunComparison());
    QTableView* from = fromRight ? right() : left();
    QTableView* to = fromRight ? left() : right();
    from->setFocus();
    from->setCurrentIndex(from->model()->index(0, column));
    QCOMPARE(to->currentIndex().column(), expected);
}

// ---- grouping and totals ------------------------------------------------------------------------------------

namespace {

QList<FieldDef> cityDefs() {
    return {fd("ID", FieldKind::ftInteger), fd("CITY"), fd("QTY", FieldKind::ftInteger),
            fd("AMOUNT", FieldKind::ftFloat)};
}

} // namespace

// The group combo lists all four fields after its placeholder. The total combo lists only the
// three numeric ones.
void tst_frameCompare::groupingWithTotals() {
    QVERIFY(compare(cityDefs(), {{1, "A", 1, 1.5}, {2, "A", 2, 2.25}, {3, "B", 5, 1.0}}, cityDefs(),
                    {{1, "A", 1, 1.5}, {2, "B", 2, 2.25}, {3, "B", 5, 1.0}, {4, "C", 4, 0.5}}));
    auto* group = child<QComboBox>("cboGroupByField");
    auto* total = child<QComboBox>("cboTotalByField");
    QCOMPARE(group->itemText(0), QStringLiteral("<Select Grouping>"));
    QCOMPARE(total->itemText(0), QStringLiteral("<Select Totaling>"));
    QCOMPARE(group->count(), 5);
    QCOMPARE(total->count(), 4); // ID, QTY, AMOUNT: numeric kinds only
    QCOMPARE(total->itemText(1), QStringLiteral("ID"));

    // The total is chosen before the grouping, so the summaries show totals as soon as they
    // appear.
    total->setCurrentIndex(total->findText(QStringLiteral("QTY")));
    group->setCurrentIndex(group->findText(QStringLiteral("CITY")));
    QCOMPARE(group->itemText(0), QStringLiteral("<Clear Grouping>"));
    QVERIFY(child<QWidget>("pnlGroup1")->isVisible());
    QVERIFY(child<QWidget>("pnlGroup2")->isVisible());
    auto* summaryLeft = child<QTableView>("grdGroupLeft");
    auto* summaryRight = child<QTableView>("grdgroupRight");
    // QTY totals: left A is 1+2=3 and B is 5; right A is 1, B is 2+5=7 and C is 4.
    QCOMPARE(columnTexts(summaryLeft), (QStringList{"A", "B"}));
    QCOMPARE(columnTexts(summaryLeft, 1), (QStringList{"3", "5"})); // integer total: default number text
    QCOMPARE(summaryLeft->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("total"));
    QCOMPARE(columnTexts(summaryRight), (QStringList{"A", "B", "C"}));
    QCOMPARE(columnTexts(summaryRight, 1), (QStringList{"1", "7", "4"}));
    // The detail grids show the first group's rows.
    QCOMPARE(columnTexts(left()), (QStringList{"1", "2"}));

    // A total over a float column uses the number format.
    total->setCurrentIndex(total->findText(QStringLiteral("AMOUNT")));
    // AMOUNT totals: left A is 1.5+2.25=3.75 and B is 1.0, written with the default four decimals.
    QCOMPARE(columnTexts(summaryLeft, 1),
             (QStringList{QLocale().toString(3.75, 'f', 4), QLocale().toString(1.0, 'f', 4)}));
}

// Choosing a group in the left summary moves the right summary to the same group, and both detail
// grids show only that group's rows.
void tst_frameCompare::choosingAGroupRestrictsBothSides() {
    QVERIFY(compare(cityDefs(), {{1, "A", 1, 1.0}, {2, "A", 2, 1.0}, {3, "B", 5, 1.0}}, cityDefs(),
                    {{1, "A", 1, 1.0}, {2, "B", 2, 1.0}, {3, "B", 5, 1.0}, {4, "C", 4, 1.0}}));
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("CITY")));
    auto* summaryLeft = child<QTableView>("grdGroupLeft");
    auto* summaryRight = child<QTableView>("grdgroupRight");
    QCOMPARE(columnTexts(right()), (QStringList{"1"}));
    summaryLeft->setFocus();
    summaryLeft->setCurrentIndex(summaryLeft->model()->index(1, 0)); // B
    QCOMPARE(columnTexts(left()), (QStringList{"3"}));
    QCOMPARE(currentKey(summaryRight), QStringLiteral("B"));
    QCOMPARE(columnTexts(right()), (QStringList{"2", "3"}));
}

// Group C exists only on the right. Choosing it there fills the right grid with key 4 and leaves
// the left summary and detail on B.
void tst_frameCompare::groupPresentOnlyOnTheRight() {
    QVERIFY(compare(cityDefs(), {{1, "A", 1, 1.0}, {3, "B", 5, 1.0}}, cityDefs(),
                    {{1, "A", 1, 1.0}, {3, "B", 5, 1.0}, {4, "C", 4, 1.0}}));
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("CITY")));
    auto* summaryLeft = child<QTableView>("grdGroupLeft");
    auto* summaryRight = child<QTableView>("grdgroupRight");
    summaryLeft->setFocus();
    summaryLeft->setCurrentIndex(summaryLeft->model()->index(1, 0)); // B on both sides
    summaryRight->setFocus();
    summaryRight->setCurrentIndex(summaryRight->model()->index(2, 0)); // C, right only
    QCOMPARE(columnTexts(right()), (QStringList{"4"}));
    QCOMPARE(currentKey(summaryLeft), QStringLiteral("B"));
    QCOMPARE(columnTexts(left()), (QStringList{"3"}));
}

// Each group's total is the sum of the IDs, 1 to 4 by row order. The null group sorts first and
// shows as empty text.
void tst_frameCompare::groupingByKind_data() {
    QTest::addColumn<int>("kind"); // FieldKind of the grouped column
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("groups"); // summary's group texts, in order
    QTest::addColumn<QStringList>("totals"); // ID totals per group

    // Integers: null is ID 4, -2 is ID 2, and 7 is IDs 1+3=4.
    QTest::newRow("integers") << int(FieldKind::ftInteger) << QVariantList{7, -2, 7, QVariant()}
                              << QStringList{"", "-2", "7"} << QStringList{"4", "2", "4"};
    // Floats: 0.25 is IDs 2+4=6 and 0.5 is IDs 1+3=4.
    QTest::newRow("floats") << int(FieldKind::ftFloat) << QVariantList{0.5, 0.25, 0.5, 0.25}
                            << QStringList{"0.25", "0.5"} // the stored values, not rounded
                            << QStringList{"6", "4"};
    QTest::newRow("date_times") << int(FieldKind::ftDateTime)
                                << QVariantList{QDateTime(QDate(2024, 1, 2), QTime(3, 4)),
                                                QDateTime(QDate(2024, 1, 2), QTime(3, 4)),
                                                QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QVariant()}
                                << QStringList{"", "2023-01-01 00:00:00", "2024-01-02 03:04:00"}
                                << QStringList{"4", "3", "3"};
    // Texts group case-sensitively, so "B" (ID 2) and "b" (IDs 1+3) are separate groups; the order
    // puts "B" before "a" and "b".
    QTest::newRow("texts_case_counts") << int(FieldKind::ftString) << QVariantList{"b", "B", "b", "a"}
                                       << QStringList{"B", "a", "b"} << QStringList{"2", "4", "4"};
}

void tst_frameCompare::groupingByKind() {
    QFETCH(int, kind);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, totals);
    // The data column holds the kind as an int, so it is cast back to FieldKind here.
    const QList<FieldDef> defs{fd("ID", FieldKind::ftInteger), fd("G", FieldKind(kind))};
    QList<QVariantList> rows;
    for (int i = 0; i < values.size(); ++i)
        rows.append({i + 1, values[i]});
    m_left = result(defs, rows);
    m_right = result(defs, rows);
    m_frame->SetSources(m_left.get(), m_right.get());
    QVERIFY(m_frame->RunComparison());
    auto* total = child<QComboBox>("cboTotalByField");
    total->setCurrentIndex(total->findText(QStringLiteral("ID")));
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("G")));
    auto* summary = child<QTableView>("grdGroupLeft");
    QCOMPARE(columnTexts(summary), groups);
    QCOMPARE(columnTexts(summary, 1), totals);
}

// Grouping by NAME leaves one row per group; choosing the first item clears the grouping, restores
// the placeholder text, hides both panels and brings back every row.
void tst_frameCompare::clearGrouping() {
    QVERIFY(compareFruit());
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("NAME")));
    QCOMPARE(left()->model()->rowCount(), 1);
    group->setCurrentIndex(0); // "<Clear Grouping>"
    QCOMPARE(group->itemText(0), QStringLiteral("<Select Grouping>"));
    QVERIFY(!child<QWidget>("pnlGroup1")->isVisible());
    QVERIFY(!child<QWidget>("pnlGroup2")->isVisible());
    QCOMPARE(columnTexts(left()), (QStringList{"1", "2", "3", "5"}));
    QCOMPARE(columnTexts(right()), (QStringList{"1", "2", "4", "5"}));
}

// Moving either splitter gives the other the same top size, so the two summary panels stay level.
void tst_frameCompare::summaryPanelsKeepOneHeight() {
    QVERIFY(compareFruit());
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("NAME")));
    auto* splitterLeft = child<QSplitter>("SplitterLeft");
    auto* splitterRight = child<QSplitter>("SplitterRight");
    for (auto [moved, other] :
         {std::pair{splitterLeft, splitterRight}, std::pair{splitterRight, splitterLeft}}) {
        const int total = moved->sizes().value(0) + moved->sizes().value(1);
        const int height = moved == splitterLeft ? 150 : 90;
        moved->setSizes({height, total - height});
        // setSizes does not emit splitterMoved, so the signal is emitted by hand as a drag would.
        Q_EMIT moved->splitterMoved(height, 1);
        QCOMPARE(other->sizes().value(0), moved->sizes().value(0));
        QCOMPARE(child<QWidget>("pnlGroup1")->height(), child<QWidget>("pnlGroup2")->height());
    }
}

// Rows 1 and 3 have a null CITY and form one group with QTY 1+4=5. Row 2's empty text is a
// separate group with QTY 2.
void tst_frameCompare::nullGroupValuesFormOneGroup() {
    QVERIFY(compare(cityDefs(), {{1, QVariant(), 1, 1.0}, {2, "", 2, 1.0}, {3, QVariant(), 4, 1.0}},
                    cityDefs(), {{1, QVariant(), 1, 1.0}, {2, "", 2, 1.0}, {3, QVariant(), 4, 1.0}}));
    auto* group = child<QComboBox>("cboGroupByField");
    auto* total = child<QComboBox>("cboTotalByField");
    total->setCurrentIndex(total->findText(QStringLiteral("QTY")));
    group->setCurrentIndex(group->findText(QStringLiteral("CITY")));
    auto* summaryLeft = child<QTableView>("grdGroupLeft");
    auto* summaryRight = child<QTableView>("grdgroupRight");
    // The null group (first: nulls sort first) and the empty text are two groups.
    QCOMPARE(summaryLeft->model()->rowCount(), 2);
    QCOMPARE(columnTexts(summaryLeft, 1), (QStringList{"5", "2"}));
    QCOMPARE(columnTexts(left()), (QStringList{"1", "3"}));
    summaryLeft->setFocus();
    summaryLeft->setCurrentIndex(summaryLeft->model()->index(1, 0));
    QCOMPARE(columnTexts(left()), (QStringList{"2"}));
    QCOMPARE(columnTexts(right()), (QStringList{"2"}));
    summaryLeft->setCurrentIndex(summaryLeft->model()->index(0, 0));
    QCOMPARE(columnTexts(left()), (QStringList{"1", "3"}));
    // Going back to the null group also moves the right summary back to its first row.
    QCOMPARE(summaryRight->currentIndex().row(), 0);
    QCOMPARE(columnTexts(right()), (QStringList{"1", "3"}));
}

// A total with no grouping shows no summary panels and filters no rows.
void tst_frameCompare::totalWithoutGroupChangesNothing() {
    QVERIFY(compareFruit());
    auto* total = child<QComboBox>("cboTotalByField");
    total->setCurrentIndex(total->findText(QStringLiteral("QTY")));
    QVERIFY(!child<QWidget>("pnlGroup1")->isVisible());
    QCOMPARE(left()->model()->rowCount(), 4);
}

// Grouping by AMOUNT, the fourth column, cannot carry over to results with two columns. The next
// comparison resets the grouping silently and shows every row.
void tst_frameCompare::newComparisonClearsGrouping() {
    QVERIFY(compare(cityDefs(), {{1, "A", 1, 1.0}, {2, "B", 2, 1.0}}, cityDefs(), {{1, "A", 1, 1.0}}));
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("AMOUNT"))); // the fourth column
    QVERIFY(child<QWidget>("pnlGroup1")->isVisible());
    // A query with fewer columns next: the comparison succeeds, ungrouped, with every row shown.
    const QList<FieldDef> two{fd("ID", FieldKind::ftInteger), fd("CITY")};
    m_dialogs->clear();
    QVERIFY(compare(two, {{1, "A"}, {2, "B"}}, two, {{1, "A"}}));
    QVERIFY(m_dialogs->shown().isEmpty());
    QVERIFY(!child<QWidget>("pnlGroup1")->isVisible());
    QVERIFY(!child<QWidget>("pnlGroup2")->isVisible());
    QCOMPARE(group->currentIndex(), 0);
    QCOMPARE(group->itemText(0), QStringLiteral("<Select Grouping>"));
    QCOMPARE(columnTexts(left()), (QStringList{"1", "2"}));
    // A further comparison of the same results succeeds too.
    QVERIFY(compare(two, {{1, "A"}, {2, "B"}}, two, {{1, "A"}}));
}

// Model testers watch the left and right detail models and the left summary model while hiding,
// header sorting, grouping, ungrouping and an option change run; any broken model rule fails the
// test.
void tst_frameCompare::modelsPassTheChecker() {
    QVERIFY(compareFruit());
    auto checkLeft = testsupport::attachModelTester(left()->model());
    auto checkRight = testsupport::attachModelTester(right()->model());
    auto checkGroup = testsupport::attachModelTester(child<QTableView>("grdGroupLeft")->model());
    child<QCheckBox>("cbxHideMatching")->click();
    // The header's sectionClicked signal is emitted directly, standing in for a click on the NAME
    // title.
    left()->horizontalHeader()->sectionClicked(1);
    auto* group = child<QComboBox>("cboGroupByField");
    group->setCurrentIndex(group->findText(QStringLiteral("NAME")));
    group->setCurrentIndex(0);
    child<QAction>("mnuFormatCasesensitive")->trigger();
    QVERIFY(!QTest::currentTestFailed());
}

RIRIVAR_TEST_MAIN(tst_frameCompare)
#include "tst_frameCompare.moc"
