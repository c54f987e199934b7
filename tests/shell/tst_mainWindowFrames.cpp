// The program's main window with its real pages: two query pages on SQLite files and the Comparison page.
// Entering the Comparison page fetches what is not fetched and compares what the pages show; a reloaded
// saved comparison lands on compared grids; the Builder button opens the page's query builder.
#include "FramePages.h"
#include "formRirivarMain.h"
#include "frameCompare.h"
#include "frameQuery.h"
#include "formQueryBuilder.h"

#include "AdoConnection.h"
#include "AdoQuery.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"
#include "UEncrypt.h"
#include "uParameters.h"
#include "uQueryText.h"

#include <QAction>
#include <QColor>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <optional>

// Each test builds a fresh main window on the real page factory. The two SQLite files are created
// once in initTestCase and shared by every test, and the tests here only read from them.
class tst_mainWindowFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAreTheRealFrames();
    void comparisonPageFetchesAndCompares();
    void oneSideNotConnectedHidesPanel();
    void reloadedComparisonLandsCompared();
    void builderOpensAndCancelKeepsPage();

private:
    TfrmRirivarMain& openWindow();
    TframQuery* page(const char* name) const;
    void enterComparisonPage();
    // Returns -1 when the grid has no model, so a missing model fails the row-count comparison
    // instead of dereferencing null.
    static int rows(QTableView* grid) { return grid->model() ? grid->model()->rowCount() : -1; }

    TempSqliteFile m_left{QStringLiteral("left.db")};
    TempSqliteFile m_right{QStringLiteral("right.db")};
    ScriptedDialogService m_dialogs;
    // Held in an optional so that init can emplace a new scope for each test and cleanup can end
    // it after the window is gone.
    std::optional<DialogServiceScope> m_dialogScope;
    // Owned here so that cleanup can destroy the window before the dialog scope ends.
    std::unique_ptr<TfrmRirivarMain> m_window;
};

// Both tables hold three rows. Id 1 is equal on both sides, id 2 differs only in qty (20 against
// 21), id 3 exists only on the left and id 4 only on the right. exec returns an empty string when
// every statement succeeds.
void tst_mainWindowFrames::initTestCase() {
    QCOMPARE(m_left.exec({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"),
                          QStringLiteral("INSERT INTO t VALUES (1,'one',10),(2,'two',20),(3,'three',30)")}),
             QString());
    QCOMPARE(m_right.exec({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"),
                           QStringLiteral("INSERT INTO t VALUES (1,'one',10),(2,'two',21),(4,'four',40)")}),
             QString());
}

// Clearing the settings store keeps comparisons saved by one test out of the next test's Options
// menu.
void tst_mainWindowFrames::init() {
    ResetUserParams();
    m_dialogs.clear();
    m_dialogScope.emplace(&m_dialogs);
}

// The window is destroyed first, so any dialog raised while it tears down still reaches the
// scripted service. The checks then require that no dialog errors were recorded and that every
// queued answer was used.
void tst_mainWindowFrames::cleanup() {
    m_window.reset();
    m_dialogScope.reset();
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(QLatin1Char('\n'))));
    QCOMPARE(m_dialogs.pendingAnswers(), 0);
    ResetUserParams();
}

TfrmRirivarMain& tst_mainWindowFrames::openWindow() {
    // Uses the real frame factory, so the pages are actual TframQuery and TframCompare widgets.
    // The window is shown before any test clicks its buttons.
    m_window = std::make_unique<TfrmRirivarMain>(std::make_unique<TFramePageFactory>());
    m_window->show();
    return *m_window;
}

TframQuery* tst_mainWindowFrames::page(const char* name) const {
    // findChild searches recursively by object name and yields nullptr when no such page exists.
    return m_window->findChild<TframQuery*>(QLatin1String(name));
}

void tst_mainWindowFrames::enterComparisonPage() {
    // Previous on the Welcome page wraps round to the Comparison page, as a user's click would.
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnPrevious")), Qt::LeftButton);
    // The click must land on the Comparison tab, otherwise the checks that follow would test the
    // wrong page.
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
}

void tst_mainWindowFrames::pagesAreTheRealFrames() {
    openWindow();
    QVERIFY(page("frameQuery1"));
    QVERIFY(page("frameQuery2"));
    QVERIFY(m_window->findChild<TframCompare*>(QStringLiteral("frameCompare")));
    // The first query frame sits on the page at index 1 of pagMain.
    QCOMPARE(page("frameQuery1")->parentWidget(), m_window->pagMain->widget(1));
    QVERIFY(!page("frameQuery1")->btnQBuilder->isEnabled()); // nothing connected yet
}

void tst_mainWindowFrames::comparisonPageFetchesAndCompares() {
    openWindow();
    page("frameQuery1")->conADO->setConnectionString(m_left.connectionString());
    page("frameQuery1")->setQueryLines({QStringLiteral("select * from t order by id")});
    page("frameQuery2")->conADO->setConnectionString(m_right.connectionString());
    // The right query is split over two lines, yet it must fetch the same three rows as the
    // one-line left query.
    page("frameQuery2")->setQueryLines({QStringLiteral("select *"), QStringLiteral("from t order by id")});

    enterComparisonPage();
    QVERIFY(page("frameQuery1")->qryADO->isActive());
    QVERIFY(page("frameQuery2")->qryADO->isActive());
    auto* compare = m_window->findChild<TframCompare*>(QStringLiteral("frameCompare"));
    QVERIFY(compare->isCompared());
    QVERIFY(compare->IsSideBySideVisible());
    auto* left = compare->findChild<QTableView*>(QStringLiteral("grdDetailLeft"));
    auto* right = compare->findChild<QTableView*>(QStringLiteral("grdDetailRight"));
    QVERIFY(left && right);
    // Left holds ids 1, 2, 3 and right holds ids 1, 2, 4, so each grid has 3 rows.
    QCOMPARE(rows(left), 3);
    QCOMPARE(rows(right), 3);
    // Row colours by state: id 1 matches (green), id 2 differs (red), id 3 and id 4 are one-sided (blue).
    const auto textColour = [](QTableView* grid, int row) {
        return grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    };
    // Because of "order by id", row 0 is id 1, row 1 is id 2, and row 2 is id 3 on the left and id
    // 4 on the right.
    QCOMPARE(textColour(left, 0), QColor(0, 128, 0));
    QCOMPARE(textColour(left, 1), QColor(255, 0, 0));
    QCOMPARE(textColour(left, 2), QColor(0, 0, 255));
    QCOMPARE(textColour(right, 2), QColor(0, 0, 255));
}

void tst_mainWindowFrames::oneSideNotConnectedHidesPanel() {
    openWindow();
    page("frameQuery1")->conADO->setConnectionString(m_left.connectionString());
    page("frameQuery1")->setQueryLines({QStringLiteral("select * from t")});
    enterComparisonPage();
    // Only page 1 has a connection string. Entering the page fetches neither side, not even the
    // connected one, and the side-by-side panel stays hidden.
    QVERIFY(!page("frameQuery1")->qryADO->isActive()); // nothing fetched
    QVERIFY(!m_window->findChild<TframCompare*>(QStringLiteral("frameCompare"))->IsSideBySideVisible());
}

void tst_mainWindowFrames::reloadedComparisonLandsCompared() {
    openWindow();
    // A saved comparison consists of four settings entries sharing the name "Nightly" with the
    // suffixes _Con1, _qry1, _Con2 and _qry2. Connection strings are stored scrambled, and queries
    // are stored as delimited text.
    SetParam(QStringLiteral("Nightly_Con1"), ScramblePasswords(m_left.connectionString()));
    SetParam(QStringLiteral("Nightly_qry1"), LinesToDelimitedText({QStringLiteral("select * from t")}));
    SetParam(QStringLiteral("Nightly_Con2"), ScramblePasswords(m_right.connectionString()));
    SetParam(QStringLiteral("Nightly_qry2"), LinesToDelimitedText({QStringLiteral("select * from t")}));
    // Opening the Options popup fills the reload submenu from the settings store. The action is
    // then found by its data, which holds the comparison's name.
    m_window->mnuOptionsPopup();
    QAction* reload = nullptr;
    for (QAction* action : m_window->mnuOptionsReloadQueries->actions()) {
        if (action->data().toString() == QLatin1String("Nightly"))
            reload = action;
    }
    QVERIFY(reload);
    reload->trigger();

    // Triggering the reload switches to the Comparison page, restores the unscrambled connection
    // strings and the query lines, and runs the comparison.
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
    QCOMPARE(page("frameQuery1")->conADO->connectionString(), m_left.connectionString());
    QCOMPARE(page("frameQuery2")->QueryLines(), QStringList{QStringLiteral("select * from t")});
    auto* compare = m_window->findChild<TframCompare*>(QStringLiteral("frameCompare"));
    QVERIFY(compare->isCompared());
    QVERIFY(compare->IsSideBySideVisible());
    QCOMPARE(rows(compare->findChild<QTableView*>(QStringLiteral("grdDetailLeft"))), 3);
}

void tst_mainWindowFrames::builderOpensAndCancelKeepsPage() {
    openWindow();
    TframQuery* query = page("frameQuery1");
    query->conADO->setConnectionString(m_left.connectionString());
    query->setQueryLines({QStringLiteral("select name from t")});
    // Fetching first lets the test show that cancelling the builder leaves the fetched rows in
    // place.
    query->btnfetchClick();
    QVERIFY(query->qryADO->isActive());
    query->btnQBuilder->setEnabled(true); // what a successful Connect... does

    // The user's own SQL differs from the (empty) builder's: the page asks first.
    m_dialogs.answerYes();
    bool builderShown = false;
    // A zero-delay timer fires inside the event loop that the modal builder opens, which happens
    // before mouseClick returns. The lambda records whether the modal is the builder and rejects
    // it, as a Cancel would.
    QTimer::singleShot(0, this, [&] {
        auto* builder = qobject_cast<TfrmQueryBuilder*>(QApplication::activeModalWidget());
        builderShown = builder != nullptr;
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    QTest::mouseClick(query->btnQBuilder, Qt::LeftButton);
    QVERIFY(builderShown);
    // The query text is unchanged after Cancel.
    QCOMPARE(query->QueryLines(), QStringList{QStringLiteral("select name from t")});
    QVERIFY(query->qryADO->isActive()); // Cancel: no new fetch, the rows stay
}

RIRIVAR_TEST_MAIN(tst_mainWindowFrames)
#include "tst_mainWindowFrames.moc"
