// The help: forms reach it only through Help(); tests install a recording service; the program's service
// opens the built help collection (a copy in the cache folder) in the help window: contents, topics by
// context number, the index and full-text search, and a clear message when the help file is missing.
#include "HelpService.h"
#include "HelpWindow.h"

#include "RecordingHelpService.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class tst_HelpService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void installedServiceReceivesRequests();
    void requestsOpenTheirPages_data();
    void requestsOpenTheirPages();
    void unknownContextNumberIsReported();
    void missingHelpFileGivesClearMessage_data();
    void missingHelpFileGivesClearMessage();
    void worksOnACopyInTheCacheFolder();
    void indexOpensKeywordPage();
    void searchFindsPages();

private:
    QtHelpService& service();

    ScriptedDialogService m_dialogs;
    std::optional<DialogServiceScope> m_scope;
    std::optional<QTemporaryDir> m_cache;
    std::unique_ptr<QtHelpService> m_service;
};

// Each test starts with an empty dialog log, a scope that sends every dialog to it, a fresh
// temporary cache folder and a URL opener that accepts any URL without opening it.
void tst_HelpService::init() {
    m_dialogs.clear();
    m_scope.emplace(&m_dialogs);
    m_cache.emplace();
    QVERIFY(m_cache->isValid());
    SetUrlOpener([](const QUrl&) { return true; });
}

// The service goes first, while its cache folder still exists and the dialog scope is still
// installed; the scope and the cache are dropped only after the URL opener is reset.
void tst_HelpService::cleanup() {
    m_service.reset();
    SetUrlOpener({});
    m_scope.reset();
    m_cache.reset();
}

// Builds the service on first call from the help collection named by RIRIVAR_HELP_QHC, copying
// into the cache's "help" subfolder; after m_service.reset() the next call builds a new service on
// the same cache.
QtHelpService& tst_HelpService::service() {
    if (!m_service)
        m_service =
            std::make_unique<QtHelpService>(QStringLiteral(RIRIVAR_HELP_QHC), m_cache->filePath("help"));
    return *m_service;
}

void tst_HelpService::installedServiceReceivesRequests() {
    RecordingHelpService recording;
    {
        const HelpServiceScope scope(&recording);
        QCOMPARE(&Help(), &recording);
        Help().openContents();
        Help().openTopic(HelpContextQueryBuilder);
        Help().openTopic(HelpContextConnectionString);
    }
    // One entry per request in order: the contents marker, then the context numbers, which shows
    // that HelpContextQueryBuilder is 100 and HelpContextConnectionString is 27270.
    QCOMPARE(recording.requests(), (QList<int>{RecordingHelpService::contents, 100, 27270}));
    // The scope put the default back: the help window's service, on the collection beside the program.
    QVERIFY(&Help() != &recording);
    QVERIFY(dynamic_cast<QtHelpService*>(&Help()));
    QCOMPARE(QtHelpService::defaultCollectionFile(),
             QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ririvar.qhc")));
}

void tst_HelpService::requestsOpenTheirPages_data() {
    // A negative context makes the test call openContents() instead of openTopic().
    QTest::addColumn<int>("context"); // -1: the table of contents
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("contents") << -1 << "pages/index.html"
                              << "Ririvar Help";
    QTest::newRow("query_builder_100") << 100 << "pages/query-builder.html"
                                       << "The query builder";
    QTest::newRow("connection_strings_27270") << 27270 << "pages/connection-strings.html"
                                              << "Connection strings: every provider, with examples";
}

void tst_HelpService::requestsOpenTheirPages() {
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    if (context < 0)
        service().openContents();
    else
        service().openTopic(context);
    // The dialog texts are printed on failure, so an unexpected message box shows its own message.
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join('\n')));
    THelpWindow* window = service().window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->browser->source().toString(), QStringLiteral("qthelp://org.ririvar.help/doc/") + page);
    const QStringList lines = window->browser->toPlainText().split(QLatin1Char('\n'));
    // The heading may carry a trailing space in the plain text, so both forms are accepted, and
    // only among the first three lines.
    QVERIFY2(lines.mid(0, 3).contains(heading + QLatin1Char(' ')) || lines.mid(0, 3).contains(heading),
             qPrintable(lines.mid(0, 3).join(QLatin1Char('|'))));
    // The contents tree follows the page shown.
    QTRY_COMPARE(window->treeContents->currentIndex().isValid(), true);
}

void tst_HelpService::unknownContextNumberIsReported() {
    // 4711 is a context number with no topic: the only result is one message naming it, and the
    // window stays hidden.
    service().openTopic(4711);
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("The help has no topic for the context number 4711.")});
    QVERIFY(!service().window()->isVisible());
}

void tst_HelpService::missingHelpFileGivesClearMessage_data() {
    QTest::addColumn<QString>("missing"); // which of the two files is absent
    QTest::newRow("collection_missing") << "ririvar.qhc";
    QTest::newRow("compressed_help_missing") << "ririvar.qch";
}

void tst_HelpService::missingHelpFileGivesClearMessage() {
    QFETCH(QString, missing);
    // A "shipped" folder in the cache gets a copy of only the file that is not under test, taken
    // from beside RIRIVAR_HELP_QHC.
    const QString shipped = m_cache->filePath(QStringLiteral("shipped"));
    QVERIFY(QDir().mkpath(shipped));
    for (const QString& name : {QStringLiteral("ririvar.qhc"), QStringLiteral("ririvar.qch")}) {
        if (name != missing)
            QVERIFY(QFile::copy(QFileInfo(QStringLiteral(RIRIVAR_HELP_QHC)).dir().filePath(name),
                                QDir(shipped).filePath(name)));
    }
    // A separate service on the incomplete folder: the message must name the full path of the
    // missing file, and no window is created.
    QtHelpService help(QDir(shipped).filePath(QStringLiteral("ririvar.qhc")), m_cache->filePath("help"));
    help.openContents();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().at(0).text,
             QStringLiteral("The help file \"%1\" was not found, so the help cannot be shown.\n"
                            "Reinstall Ririvar to get its help back.")
                 .arg(QDir(shipped).filePath(missing)));
    QCOMPARE(help.window(), nullptr);
}

void tst_HelpService::worksOnACopyInTheCacheFolder() {
    service().openContents();
    const QString copy = m_cache->filePath(QStringLiteral("help/ririvar.qhc"));
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(QFileInfo::exists(m_cache->filePath(QStringLiteral("help/ririvar.qch"))));
    // The engine works on the copy in the cache, not on the shipped collection.
    QCOMPARE(service().engine()->collectionFile(), copy);
    // A second service on the same cache uses the copy as it is.
    m_service.reset();
    // The second service must not copy again: the compressed help's modification time before and
    // after openTopic() must match.
    const QDateTime copied = QFileInfo(m_cache->filePath(QStringLiteral("help/ririvar.qch"))).lastModified();
    service().openTopic(HelpContextQueryBuilder);
    QCOMPARE(QFileInfo(m_cache->filePath(QStringLiteral("help/ririvar.qch"))).lastModified(), copied);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void tst_HelpService::indexOpensKeywordPage() {
    service().openContents();
    THelpWindow* window = service().window();
    // The index model fills after the window opens, so the test polls until it has rows; typing
    // the filter then selects the matching keyword, and activating it opens that keyword's page.
    QTRY_VERIFY(window->lstIndex->model()->rowCount() > 0);
    window->txtIndexFilter->setText(QStringLiteral("Maximised"));
    QTRY_VERIFY(window->lstIndex->currentIndex().isValid());
    window->lstIndex->activateCurrentItem();
    QCOMPARE(window->browser->source().toString(),
             QStringLiteral("qthelp://org.ririvar.help/doc/pages/welcome-page.html"));
}

void tst_HelpService::searchFindsPages() {
    service().openContents();
    THelpWindow* window = service().window();
    QHelpSearchEngine* search = service().engine()->searchEngine();
    // Opening the help schedules the indexing of the fresh copy.
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    QVERIFY(indexed.wait(60000));
    QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
    window->searchQuery->setSearchInput(QStringLiteral("scrambled"));
    QVERIFY(QMetaObject::invokeMethod(window->searchQuery, "search"));
    QVERIFY(done.wait(30000));
    QVERIFY(search->searchResultCount() > 0);
    // The index lies in the cache folder, never beside the shipped help.
    QVERIFY(!QFileInfo::exists(QFileInfo(QStringLiteral(RIRIVAR_HELP_QHC)).dir().filePath(".ririvar")));
}

RIRIVAR_TEST_MAIN(tst_HelpService)
#include "tst_HelpService.moc"
