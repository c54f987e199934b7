// The main wizard window with doubles of its pages: page order and navigation, fetching and comparing on
// entering the Comparison page, "Maximised", the fade-in, the Options menu (saved comparisons, about box),
// Help, --saved, and errors escaping handlers.
#include "formRirivarMain.h"

#include "RecordingHelpService.h"
#include "RirivarLogo.h"
#include "RirivarProgram.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "UEncrypt.h"
#include "WizardPageDoubles.h"
#include "uParameters.h"
#include "uQueryText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

// Each test builds a main window whose query and comparison pages are doubles from
// FakePageFactory, drives it through buttons, page changes and menu actions, and checks fetch and
// comparison counters, recorded boxes and the stored user parameters.
class tst_formRirivarMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void welcomeFirst();
    void nextAndPreviousWrap_data();
    void nextAndPreviousWrap();
    void oneSideNotConnectedFetchesNothing();
    void failingSecondFetchShowsOneMessage();
    void bothSidesCompareExactlyOnce();
    void maximisedStoredAndReapplied();
    void closeWithoutChangeSetsNothing();
    void destroyingTheWindowWritesNoSetting();
    void fadeStops();
    void narrowWindowPutsDiagramAgainstProductPanel();
    void saveBeforeFetchingShowsMessage();
    void saveOverwriteAsks();
    void saveRefusesNameWithEquals();
    void menuListsSavedComparisons();
    void reloadComparesOnce();
    void deleteRemovesAllFourEntries();
    void ampersandNameRoundTrips();
    void savedArgumentStartsOnComparison();
    void savedArgumentWithUnknownName();
    void helpButtonOpensContents();
    void aboutItemShowsAboutBox();
    void throwingHandlerIsShownAndRunGoesOn();
    void failingComparisonStillShowsPanel();
    void logoFileLookup();
    void logoFromCurrentFolderReplacesBuiltIn();

private:
    //! A shown window whose pages are doubles.
    TfrmRirivarMain& openWindow();
    void click(const char* button);
    void connectBoth();
    QAction* subItem(QMenu* menu, const QString& name);

    // Every box the window opens goes to this service, so each test must queue its answers before
    // the action that opens the box.
    ScriptedDialogService m_dialogs;
    std::optional<DialogServiceScope> m_dialogScope;
    // Points into the factory that the window owns; it is valid only while m_window exists and is
    // replaced by every openWindow.
    FakePageFactory* m_pages = nullptr;
    std::unique_ptr<TfrmRirivarMain> m_window;
};

// User parameters are reset before every test, so saved comparisons and "Maximised" from one test
// cannot leak into the next.
void tst_formRirivarMain::init() {
    ResetUserParams();
    m_dialogs.clear();
    m_dialogScope.emplace(&m_dialogs);
}

// The window is destroyed first, while the scripted service is still installed, so any box opened
// during destruction is recorded. Every queued answer must then have been used.
void tst_formRirivarMain::cleanup() {
    m_window.reset();
    m_dialogScope.reset();
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(QLatin1Char('\n'))));
    QCOMPARE(m_dialogs.pendingAnswers(), 0);
    ResetUserParams();
}

// The raw page pointer is taken before the factory moves into the window, which then owns the
// pages. Calling this again destroys the previous window.
TfrmRirivarMain& tst_formRirivarMain::openWindow() {
    auto factory = std::make_unique<FakePageFactory>();
    m_pages = factory.get();
    m_window = std::make_unique<TfrmRirivarMain>(std::move(factory));
    m_window->show();
    return *m_window;
}

// Looks up the button by object name. A failed QVERIFY2 returns only from this helper, but the
// failure is still reported and the test's own later checks usually fail too.
void tst_formRirivarMain::click(const char* button) {
    auto* b = m_window->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives both query pages a connection and query lines; the second query is split over two lines to
// exercise multi-line saving.
void tst_formRirivarMain::connectBoth() {
    m_pages->query1->connection = QStringLiteral("Provider=SQLite;Data Source=/data/left.db");
    m_pages->query2->connection = QStringLiteral("Provider=SQLite;Data Source=/data/right.db");
    m_pages->query1->lines = QStringList{QStringLiteral("select * from orders")};
    m_pages->query2->lines = QStringList{QStringLiteral("select *"), QStringLiteral("from orders")};
}

// Matches on the action's data, which holds the plain comparison name, because the text has its
// ampersands doubled for display.
QAction* tst_formRirivarMain::subItem(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == name)
            return action;
    }
    return nullptr;
}

// The window opens on Welcome with four tabs in a fixed order. The comparison page was given the
// first query page as its left side and the second as its right, and opening fetches nothing.
void tst_formRirivarMain::welcomeFirst() {
    TfrmRirivarMain& window = openWindow();
    QCOMPARE(window.windowTitle(), QStringLiteral("Ririvar Data differencing and reconciliation utility"));
    QCOMPARE(window.size(), QSize(750, 550));
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pagMain"));
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tabWelcome"));
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->widget(i)->objectName() + QLatin1Char(':') + pages->tabText(i);
    QCOMPARE(tabs, (QStringList{"tabWelcome:Welcome", "tabQuery1:First Query", "tabQuery2:Second Query",
                                "tabComparison:Comparison"}));
    // The pages sit on their tabs, and the comparison page was given both query pages.
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("frameQuery1"))->parentWidget()->objectName(),
             QStringLiteral("tabQuery1"));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("frameQuery2"))->parentWidget()->objectName(),
             QStringLiteral("tabQuery2"));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("frameCompare"))->parentWidget()->objectName(),
             QStringLiteral("tabComparison"));
    QCOMPARE(m_pages->leftGiven, m_pages->query1);
    QCOMPARE(m_pages->rightGiven, m_pages->query2);
    const QString welcome = window.findChild<QLabel*>(QStringLiteral("lblFirstDataSource"))->text();
    QVERIFY(
        welcome.startsWith(QStringLiteral("The data differencing engine will help you retrieve data from two "
                                          "places and then compare them for you.\nEssentially")));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblWebSite"))->text(),
             QLatin1String(TfrmRirivarMain::WebAddress));
    // A non-null pixmap means a logo is shown even when no logo file is found.
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("imgLogo"))->pixmap().isNull());
    QCOMPARE(m_pages->query1->fetches + m_pages->query2->fetches, 0);
}

// Next and Previous wrap around the ends of the tab list and skip hidden tabs.
void tst_formRirivarMain::nextAndPreviousWrap_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hidden"); // a tab hidden before the click, or empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("next_from_welcome") << "tabWelcome"
                                       << "btnNext"
                                       << ""
                                       << "tabQuery1";
    QTest::newRow("next_from_comparison_wraps_to_welcome") << "tabComparison"
                                                           << "btnNext"
                                                           << ""
                                                           << "tabWelcome";
    QTest::newRow("previous_from_welcome_wraps_to_comparison") << "tabWelcome"
                                                               << "btnPrevious"
                                                               << ""
                                                               << "tabComparison";
    QTest::newRow("previous_from_second_query") << "tabQuery2"
                                                << "btnPrevious"
                                                << ""
                                                << "tabQuery1";
    QTest::newRow("next_skips_hidden_tab") << "tabQuery1"
                                           << "btnNext"
                                           << "tabQuery2"
                                           << "tabComparison";
}

void tst_formRirivarMain::nextAndPreviousWrap() {
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(QString, hidden);
    QFETCH(QString, expected);
    TfrmRirivarMain& window = openWindow();
    // Setting the current tab directly causes no fetch, because nothing is connected yet.
    window.pagMain->setCurrentWidget(window.findChild<QWidget*>(start));
    if (!hidden.isEmpty())
        window.pagMain->setTabVisible(window.pagMain->indexOf(window.findChild<QWidget*>(hidden)), false);
    click(qPrintable(button));
    QCOMPARE(window.pagMain->currentWidget()->objectName(), expected);
    // Nothing is connected, so even arriving on the Comparison page fetches and compares nothing.
    QCOMPARE(m_pages->query1->fetches + m_pages->query2->fetches, 0);
    QCOMPARE(m_pages->compare->comparisons, 0);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// With only the first side connected, entering the Comparison page fetches neither side and leaves
// the comparison page out of side-by-side view.
void tst_formRirivarMain::oneSideNotConnectedFetchesNothing() {
    openWindow();
    m_pages->query1->connection = QStringLiteral("Provider=SQLite;Data Source=/data/left.db");
    click("btnPrevious"); // Welcome -> Comparison
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
    QCOMPARE(m_pages->query1->fetches, 0);
    QCOMPARE(m_pages->query2->fetches, 0);
    QCOMPARE(m_pages->compare->comparisons, 0);
    QVERIFY(!m_pages->compare->sideBySide);
}

// The second side is fetched even though it fails, and its failure is reported once. No comparison
// is made after a failed fetch.
void tst_formRirivarMain::failingSecondFetchShowsOneMessage() {
    openWindow();
    connectBoth();
    m_pages->query2->result = FakeQueryPage::FetchResult::FailsWithMessage;
    // Changing the page directly runs the same page-change handler as the buttons.
    m_window->pagMain->setCurrentWidget(m_window->tabComparison);
    QCOMPARE(m_pages->query1->fetches, 1);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Fetch failed on frameQuery2")});
    QCOMPARE(m_pages->compare->comparisons, 0);
    QVERIFY(!m_pages->compare->sideBySide);
}

// The first visit fetches both sides and compares. Later visits compare the results already open
// and fetch again only a side whose query was changed with setQueryLines.
void tst_formRirivarMain::bothSidesCompareExactlyOnce() {
    openWindow();
    connectBoth();
    m_window->pagMain->setCurrentWidget(m_window->tabQuery2);
    click("btnNext");
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
    QCOMPARE(m_pages->query1->fetches, 1);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_pages->compare->comparisons, 1);
    QVERIFY(m_pages->compare->sideBySide);
    // Back and in again: the open results are compared again, not fetched again.
    click("btnPrevious");
    click("btnNext");
    QCOMPARE(m_pages->query1->fetches, 1);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_pages->compare->comparisons, 2);
    // An edited query is fetched afresh on the next visit.
    m_pages->query1->setQueryLines({QStringLiteral("select id from orders")});
    click("btnPrevious");
    click("btnNext");
    QCOMPARE(m_pages->query1->fetches, 2);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_pages->compare->comparisons, 3);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// On close the window stores "Maximised" as "1" or "0". When activated, it maximises itself if the
// stored value is "1".
void tst_formRirivarMain::maximisedStoredAndReapplied() {
    openWindow();
    m_window->setWindowState(Qt::WindowMaximized);
    QVERIFY(m_window->close());
    QCOMPARE(GetParam(QStringLiteral("Maximised")), QStringLiteral("1"));
    m_window.reset();

    // The next run: restored to normal size by the user, it is maximised again on activation.
    openWindow();
    m_window->setWindowState(Qt::WindowNoState);
    QVERIFY(!m_window->isMaximized());
    // The activation event is sent by hand, because the test cannot count on the window manager
    // activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_window.get(), &activate);
    QVERIFY(m_window->isMaximized());

    // Closed at normal size, "0" is stored and activation leaves the window alone.
    m_window->setWindowState(Qt::WindowNoState);
    QVERIFY(m_window->close());
    QCOMPARE(GetParam(QStringLiteral("Maximised")), QStringLiteral("0"));
    QApplication::sendEvent(m_window.get(), &activate);
    QVERIFY(!m_window->isMaximized());
}

// Closing at the stored window state must not mark the user parameters changed, or every run would
// rewrite them.
void tst_formRirivarMain::closeWithoutChangeSetsNothing() {
    openWindow();
    QVERIFY(!UserParamsDirty());
    QVERIFY(m_window->close());
    QVERIFY2(!UserParamsDirty(), "closing at the stored size must not mark the settings changed");
}

// Neither closing after a comparison nor destroying the window may store any parameter.
void tst_formRirivarMain::destroyingTheWindowWritesNoSetting() {
    openWindow();
    connectBoth();
    m_window->pagMain->setCurrentWidget(m_window->tabComparison);
    QVERIFY(m_window->close());
    QVERIFY(!UserParamsDirty());
    m_window.reset();
    QVERIFY(!UserParamsDirty());
    QCOMPARE(GetUserParams(), QStringList());
}

// The fade-in timer ticks every 100 ms and raises fadeAlpha until it reaches 255 and full opacity,
// then stops itself; the window starts nearly transparent.
void tst_formRirivarMain::fadeStops() {
    TfrmRirivarMain& window = openWindow();
    auto* timer = window.findChild<QTimer*>(QStringLiteral("timFadeIn"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(window.windowOpacity() < 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 10000);
    QCOMPARE(window.fadeAlpha(), 255);
    QCOMPARE(window.windowOpacity(), 1.0);
}

// The diagram panel is centred in the space right of the product panel. For example, with the
// panel ending at 200, a frame width of 1000 and a diagram width of 500, x is 200 + lrint(300 / 2)
// = 350. In a 600-pixel window the test expects it right against the panel.
void tst_formRirivarMain::narrowWindowPutsDiagramAgainstProductPanel() {
    TfrmRirivarMain& window = openWindow();
    window.resize(1000, 600);
    const QFrame* product = window.pnlProductName;
    const QFrame* diagram = window.pnlDiagram;
    const int right = product->x() + product->width();
    QCOMPARE(diagram->x(),
             right + int(std::lrint((window.frameGeometry().width() - right - diagram->width()) / 2.0)));
    window.resize(600, 600);
    QCOMPARE(diagram->x(), right);
}

// Saving needs both sides fetched. With one side fetched, the window shows a message and stores
// nothing.
void tst_formRirivarMain::saveBeforeFetchingShowsMessage() {
    openWindow();
    connectBoth();
    m_pages->query1->fetched = true;
    m_window->mnuOptionsSaveQueries->trigger();
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("Comparisons can be saved once you have both queries working")});
    QCOMPARE(GetUserParams(), QStringList());
}

// An existing name leads to the overwrite question; answering no asks for the name again, and
// answering yes saves. The four queued answers are used in exactly that order.
void tst_formRirivarMain::saveOverwriteAsks() {
    openWindow();
    connectBoth();
    m_pages->query1->connection = QStringLiteral("Provider=PostgreSQL;Server=db;User ID=rep;Password=s3cret");
    m_pages->query1->fetched = m_pages->query2->fetched = true;
    // One existing entry is enough to count the name as taken.
    SetParam(QStringLiteral("Monthly_Con1"), QStringLiteral("Provider=SQLite;Data Source=/old.db"));
    SetParam(QStringLiteral("Monthly_qry1"), QStringLiteral("old"));

    m_dialogs.answerText(QStringLiteral("Monthly"));
    m_dialogs.answerNo();
    m_dialogs.answerText(QStringLiteral("Monthly"));
    m_dialogs.answerYes();
    m_window->mnuOptionsSaveQueries->trigger();

    using Kind = ScriptedDialogService::Kind;
    QList<Kind> kinds;
    for (const auto& shown : m_dialogs.shown())
        kinds << shown.kind;
    QCOMPARE(kinds, (QList<Kind>{Kind::Input, Kind::YesNo, Kind::Input, Kind::YesNo}));
    QCOMPARE(m_dialogs.shown().at(0).caption, QStringLiteral("New comparison name"));
    QCOMPARE(m_dialogs.shown().at(0).text, QStringLiteral("Please enter a name"));
    QCOMPARE(m_dialogs.shown().at(1).caption, QStringLiteral("Comparison Name already used"));
    QCOMPARE(m_dialogs.shown().at(1).text, QStringLiteral("OK to overwrite"));

    // Stored scrambled and delimited.
    const QString con1 = GetParam(QStringLiteral("Monthly_Con1"));
    QVERIFY2(!con1.contains(QStringLiteral("s3cret")), qPrintable(con1));
    QCOMPARE(con1, ScramblePasswords(m_pages->query1->connection));
    QCOMPARE(UnscramblePasswords(con1), m_pages->query1->connection);
    QCOMPARE(GetParam(QStringLiteral("Monthly_qry1")), QStringLiteral("\"select * from orders\""));
    QCOMPARE(GetParam(QStringLiteral("Monthly_Con2")), m_pages->query2->connection);
    QCOMPARE(GetParam(QStringLiteral("Monthly_qry2")), QStringLiteral("\"select *\"~\"from orders\""));
}

// Stored entries take the form "name=value" (see GetUserParams in deleteRemovesAllFourEntries), so
// a name containing "=" is refused and asked for again; the cancel ends the save with nothing
// stored.
void tst_formRirivarMain::saveRefusesNameWithEquals() {
    openWindow();
    connectBoth();
    m_pages->query1->fetched = m_pages->query2->fetched = true;
    m_dialogs.answerText(QStringLiteral("a=b"));
    m_dialogs.answerCancel();
    m_window->mnuOptionsSaveQueries->trigger();
    QCOMPARE(m_dialogs.shown().size(), 3); // the name, the refusal, the name again
    QCOMPARE(m_dialogs.shown().at(1).text, QStringLiteral("A comparison name may not contain \"=\"."));
    QCOMPARE(GetUserParams(), QStringList());
}

// Both submenus list the names whose key ends exactly in "_Con1" with a non-empty prefix, so
// "Weekly_CON1" and "_Con1" are left out. They are listed in the order the entries were set and
// disabled when there are none.
void tst_formRirivarMain::menuListsSavedComparisons() {
    openWindow();
    m_window->mnuOptionsPopup();
    QVERIFY(!m_window->mnuOptionsReloadQueries->isEnabled());
    QVERIFY(!m_window->mnuOptionsDeleteComparison->isEnabled());

    SetParam(QStringLiteral("Monthly_Con1"), QStringLiteral("x"));
    SetParam(QStringLiteral("_Con1"), QStringLiteral("x"));
    SetParam(QStringLiteral("Weekly_CON1"), QStringLiteral("x"));
    SetParam(QStringLiteral("Daily_Con1"), QStringLiteral("x"));
    m_window->mnuOptionsPopup();
    // The popup rebuilds the submenus each time it is called; a second call must not add the names
    // twice.
    m_window->mnuOptionsPopup(); // opened twice: rebuilt, not doubled
    for (QMenu* menu : {m_window->mnuOptionsReloadQueries, m_window->mnuOptionsDeleteComparison}) {
        QVERIFY(menu->isEnabled());
        QStringList names;
        for (const QAction* action : menu->actions())
            names << action->data().toString();
        QCOMPARE(names, (QStringList{"Monthly", "Daily"}));
    }
    const QStringList order{
        QStringLiteral("mnuOptionsReloadQueries"), QStringLiteral("mnuOptionsSaveQueries"),
        QStringLiteral("mnuOptionsDeleteComparison"), QStringLiteral("mnuOptionsAboutRirivar")};
    QStringList items;
    for (const QAction* action : m_window->mnuOptions->actions())
        items << (action->menu() ? action->menu()->objectName() : action->objectName());
    QCOMPARE(items, order);
}

// Reloading fills both pages from the four saved entries, unscrambling the connection and
// splitting the lines, then goes to the Comparison page, which fetches both sides and compares
// once.
void tst_formRirivarMain::reloadComparesOnce() {
    openWindow();
    const QString left = QStringLiteral("Provider=PostgreSQL;Server=db;User ID=rep;Password=s3cret");
    SetParam(QStringLiteral("Nightly_Con1"), ScramblePasswords(left));
    SetParam(QStringLiteral("Nightly_qry1"), LinesToDelimitedText({"select *", "from T"}));
    SetParam(QStringLiteral("Nightly_Con2"), QStringLiteral("Provider=SQLite;Data Source=/data/b.db"));
    SetParam(QStringLiteral("Nightly_qry2"), QStringLiteral("\"select * from T\""));
    m_window->mnuOptionsPopup();
    QAction* item = subItem(m_window->mnuOptionsReloadQueries, QStringLiteral("Nightly"));
    QVERIFY(item);
    item->trigger();

    QCOMPARE(m_pages->query1->connection, left);
    QCOMPARE(m_pages->query1->lines, (QStringList{"select *", "from T"}));
    QCOMPARE(m_pages->query2->connection, QStringLiteral("Provider=SQLite;Data Source=/data/b.db"));
    QCOMPARE(m_pages->query2->lines, QStringList{"select * from T"});
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
    QCOMPARE(m_pages->query1->fetches, 1);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_pages->compare->comparisons, 1);
    QVERIFY(m_pages->compare->sideBySide);

    // Reloaded again while the Comparison page is shown: fetched again, compared once more.
    item->trigger();
    QCOMPARE(m_pages->query1->fetches, 2);
    QCOMPARE(m_pages->compare->comparisons, 2);

    // A side that fails is reported once, and nothing is compared.
    m_pages->query2->result = FakeQueryPage::FetchResult::FailsWithMessage;
    item->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Fetch failed on frameQuery2")});
    QCOMPARE(m_pages->query2->fetches, 3);
    QCOMPARE(m_pages->compare->comparisons, 2);
    QVERIFY(!m_pages->compare->sideBySide);
}

// Deleting removes all four entries of the chosen name and leaves the others in place; no
// confirmation is asked.
void tst_formRirivarMain::deleteRemovesAllFourEntries() {
    openWindow();
    for (const char* suffix : {"_Con1", "_qry1", "_Con2", "_qry2"}) {
        SetParam(QStringLiteral("Old") + QLatin1String(suffix), QStringLiteral("x"));
        SetParam(QStringLiteral("Keep") + QLatin1String(suffix), QStringLiteral("y"));
    }
    m_window->mnuOptionsPopup();
    QAction* item = subItem(m_window->mnuOptionsDeleteComparison, QStringLiteral("Old"));
    QVERIFY(item);
    item->trigger();
    QCOMPARE(GetUserParams(), (QStringList{"Keep_Con1=y", "Keep_qry1=y", "Keep_Con2=y", "Keep_qry2=y"}));
    QVERIFY(m_dialogs.shown().isEmpty()); // no confirmation
    m_window->mnuOptionsPopup();
    QCOMPARE(m_window->mnuOptionsDeleteComparison->actions().size(), 1);
}

// A name with "&" is saved under its plain text and shown in the menu with a doubled ampersand, so
// it does not become a keyboard shortcut; reload and delete find it through the action's data.
void tst_formRirivarMain::ampersandNameRoundTrips() {
    openWindow();
    connectBoth();
    m_pages->query1->fetched = m_pages->query2->fetched = true;
    m_dialogs.answerText(QStringLiteral("R&D"));
    m_window->mnuOptionsSaveQueries->trigger();
    QVERIFY(!GetParam(QStringLiteral("R&D_Con1")).isEmpty());

    m_window->mnuOptionsPopup();
    QAction* reload = subItem(m_window->mnuOptionsReloadQueries, QStringLiteral("R&D"));
    QVERIFY(reload);
    QCOMPARE(reload->text(), QStringLiteral("R&&D")); // shown as typed, no shortcut
    m_pages->query1->connection.clear();
    reload->trigger();
    QCOMPARE(m_pages->query1->connection, QStringLiteral("Provider=SQLite;Data Source=/data/left.db"));
    QCOMPARE(m_pages->compare->comparisons, 1);

    subItem(m_window->mnuOptionsDeleteComparison, QStringLiteral("R&D"))->trigger();
    QCOMPARE(GetUserParams(), QStringList());
}

// The name follows "--saved" as the next argument or after "="; "--saved" with nothing after it
// gives an empty name, and other arguments are ignored.
void tst_formRirivarMain::savedArgumentStartsOnComparison() {
    QCOMPARE(SavedComparisonArgument({"ririvar", "--saved", "Monthly stock", "_user=audit"}),
             QStringLiteral("Monthly stock"));
    QCOMPARE(SavedComparisonArgument({"ririvar", "--saved=Nightly"}), QStringLiteral("Nightly"));
    QCOMPARE(SavedComparisonArgument({"ririvar", "_user=audit"}), QString());
    QCOMPARE(SavedComparisonArgument({"ririvar", "--saved"}), QString());

    openWindow();
    SetParam(QStringLiteral("Nightly_Con1"), QStringLiteral("Provider=SQLite;Data Source=/a.db"));
    SetParam(QStringLiteral("Nightly_qry1"), QStringLiteral("\"select 1\""));
    SetParam(QStringLiteral("Nightly_Con2"), QStringLiteral("Provider=SQLite;Data Source=/b.db"));
    SetParam(QStringLiteral("Nightly_qry2"), QStringLiteral("\"select 1\""));
    // Starting on a saved comparison loads it and opens the Comparison page, where both sides are
    // fetched and compared once.
    StartOnSavedComparison(*m_window, QStringLiteral("Nightly"));
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabComparison);
    QCOMPARE(m_pages->query1->fetches, 1);
    QCOMPARE(m_pages->query2->fetches, 1);
    QCOMPARE(m_pages->compare->comparisons, 1);
}

// An unknown name gives one message listing the saved names, separated by commas, and leaves the
// window on Welcome without fetching.
void tst_formRirivarMain::savedArgumentWithUnknownName() {
    openWindow();
    SetParam(QStringLiteral("Nightly_Con1"), QStringLiteral("x"));
    SetParam(QStringLiteral("Weekly_Con1"), QStringLiteral("x"));
    StartOnSavedComparison(*m_window, QStringLiteral("Monthly"));
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("There is no saved comparison named \"Monthly\".\n"
                                                           "Saved comparisons: Nightly, Weekly")});
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabWelcome);
    QCOMPARE(m_pages->query1->fetches, 0);
}

// The help button asks the installed help service for the contents page.
void tst_formRirivarMain::helpButtonOpensContents() {
    RecordingHelpService help;
    const HelpServiceScope scope(&help);
    openWindow();
    click("btnhelp");
    QCOMPARE(help.requests(), QList<int>{RecordingHelpService::contents});
}

// The timer fires inside the modal about box's event loop and closes the box, so trigger()
// returns. If no modal widget is active, seen stays empty and the comparison fails.
void tst_formRirivarMain::aboutItemShowsAboutBox() {
    openWindow();
    QString seen;
    QTimer::singleShot(0, this, [&seen] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        seen = box->objectName() + QLatin1Char('|') + box->windowTitle();
        box->close();
    });
    m_window->mnuOptionsAboutRirivar->trigger();
    QCOMPARE(seen, QStringLiteral("AboutBox|About"));
    QVERIFY(!QApplication::activeModalWidget());
}

// An exception from a fetch inside the page-change handler is caught and shown as a critical box,
// with ExceptionText's dot added, and no comparison runs. The window keeps working afterwards.
void tst_formRirivarMain::throwingHandlerIsShownAndRunGoesOn() {
    openWindow();
    connectBoth();
    m_pages->query1->result = FakeQueryPage::FetchResult::Throws;
    click("btnPrevious"); // Welcome -> Comparison: the fetch throws inside the page-change handler
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().at(0).text, QStringLiteral("Connection lost on frameQuery1."));
    QCOMPARE(m_dialogs.shown().at(0).icon, DialogService::Icon::Critical);
    QCOMPARE(m_pages->compare->comparisons, 0);
    // The window goes on working.
    m_pages->query1->result = FakeQueryPage::FetchResult::Succeeds;
    // From Comparison, Next wraps to Welcome and Previous wraps back to Comparison. This time both
    // fetches succeed and the first comparison runs.
    click("btnNext");
    QCOMPARE(m_window->pagMain->currentWidget(), m_window->tabWelcome);
    click("btnPrevious");
    QCOMPARE(m_pages->compare->comparisons, 1);
}

// A comparison that throws is counted and reported, and the comparison page is still put in
// side-by-side view.
void tst_formRirivarMain::failingComparisonStillShowsPanel() {
    openWindow();
    connectBoth();
    m_pages->compare->throws = true;
    m_window->pagMain->setCurrentWidget(m_window->tabComparison);
    QCOMPARE(m_pages->compare->comparisons, 1);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Comparison failed.")});
    QVERIFY(m_pages->compare->sideBySide);
}

void tst_formRirivarMain::logoFileLookup() {
    QTemporaryDir current, program;
    QVERIFY(current.isValid() && program.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    // The guard restores the previous current folder even when a check returns early, so a failure
    // cannot leave later tests in a deleted folder.
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // With no logo file in either folder the lookup gives an empty path; a file in the program
    // folder is found, and one in the current folder takes precedence over it.
    QCOMPARE(FindLogoFile(program.path()), QString());
    // Opening a QFile for writing creates an empty file; its contents do not matter for the
    // lookup.
    QFile(program.filePath(QStringLiteral("ririvar.jpg"))).open(QIODevice::WriteOnly);
    QCOMPARE(FindLogoFile(program.path()), program.filePath(QStringLiteral("ririvar.jpg")));
    QFile(current.filePath(QStringLiteral("ririvar.jpg"))).open(QIODevice::WriteOnly);
    QCOMPARE(FindLogoFile(program.path()),
             QDir(current.path()).absoluteFilePath(QStringLiteral("ririvar.jpg")));
}

void tst_formRirivarMain::logoFromCurrentFolderReplacesBuiltIn() {
    QTemporaryDir current;
    QVERIFY(current.isValid());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(current.filePath(QStringLiteral("ririvar.jpg")), "JPEG"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // A readable picture in the current folder replaces the built-in logo and is shown at its own
    // size.
    openWindow();
    QCOMPARE(m_window->imgLogo->pixmap().size(), QSize(40, 30));
    // A file that is no picture leaves the built-in logo, without a message.
    m_window.reset();
    QFile junk(current.filePath(QStringLiteral("ririvar.jpg")));
    QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a picture");
    junk.close();
    openWindow();
    // An unreadable file leaves the built-in logo at its own size and opens no box.
    QCOMPARE(m_window->imgLogo->pixmap().size(), QSize(181, 149));
    QVERIFY(m_dialogs.shown().isEmpty());
}

RIRIVAR_TEST_MAIN(tst_formRirivarMain)
#include "tst_formRirivarMain.moc"
