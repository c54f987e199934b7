// The help service: forms reach the help only through Help(); tests install a recording service; the first
// implementation opens HTML pages of a help folder in the desktop's browser and reports what it cannot open.
#include "BrowserHelpService.h"
#include "HelpService.h"

#include "RecordingHelpService.h"
#include "ScriptedDialogService.h"
#include "Utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class tst_HelpService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void installedServiceReceivesRequests();
    void browserOpensPages_data();
    void browserOpensPages();
    void defaultServiceUsesHelpFolderBesideProgram();

private:
    ScriptedDialogService m_dialogs;
    std::optional<DialogServiceScope> m_scope;
    QList<QUrl> m_opened;
    bool m_openerSucceeds = true;
};

void tst_HelpService::init() {
    m_dialogs.clear();
    m_scope.emplace(&m_dialogs);
    m_opened.clear();
    m_openerSucceeds = true;
    SetUrlOpener([this](const QUrl& url) {
        m_opened << url;
        return m_openerSucceeds;
    });
}

void tst_HelpService::cleanup() {
    SetUrlOpener({});
    m_scope.reset();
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
    QCOMPARE(recording.requests(), (QList<int>{RecordingHelpService::contents, 100, 27270}));
    // The scope put the default back: nothing more reaches the recording service.
    QVERIFY(&Help() != &recording);
    QVERIFY(dynamic_cast<BrowserHelpService*>(&Help()));
}

void tst_HelpService::browserOpensPages_data() {
    QTest::addColumn<int>("context"); // -1: the table of contents
    QTest::addColumn<bool>("openerSucceeds");
    QTest::addColumn<QString>("opened");  // page expected to open, empty for none
    QTest::addColumn<QString>("message"); // warning expected, %1 the page
    QTest::newRow("contents") << -1 << true << "index.html"
                              << "";
    QTest::newRow("query_builder_topic") << 100 << true << "100.html"
                                         << "";
    QTest::newRow("missing_topic") << 27270 << true << ""
                                   << "The help page \"%1\" was not found.";
    QTest::newRow("nothing_opens_pages")
        << 100 << false << "100.html"
        << "The help page \"%1\" could not be opened: the desktop has no program for it.";
}

void tst_HelpService::browserOpensPages() {
    QFETCH(int, context);
    QFETCH(bool, openerSucceeds);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (const char* page : {"index.html", "100.html"}) {
        QFile file(dir.filePath(QLatin1String(page)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>help</body></html>");
    }
    m_openerSucceeds = openerSucceeds;
    QApplication::setApplicationDisplayName(QStringLiteral("Ririvar help test"));

    BrowserHelpService help(dir.path());
    const QString page = context < 0 ? help.contentsPage() : help.topicPage(context);
    if (context < 0)
        help.openContents();
    else
        help.openTopic(context);

    if (opened.isEmpty())
        QVERIFY(m_opened.isEmpty());
    else
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(opened))});
    if (message.isEmpty()) {
        QVERIFY(m_dialogs.shown().isEmpty());
    } else {
        QCOMPARE(m_dialogs.texts(), QStringList{message.arg(QDir::toNativeSeparators(page))});
        QCOMPARE(m_dialogs.captions(), QStringList{QStringLiteral("Ririvar help test")});
        QCOMPARE(m_dialogs.shown().first().icon, DialogService::Icon::Warning);
    }
}

void tst_HelpService::defaultServiceUsesHelpFolderBesideProgram() {
    QCOMPARE(BrowserHelpService::defaultFolder(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/help"));
    auto* browser = dynamic_cast<BrowserHelpService*>(&Help());
    QVERIFY(browser);
    QCOMPARE(browser->folder(), BrowserHelpService::defaultFolder());
}

QTEST_MAIN(tst_HelpService)
#include "tst_HelpService.moc"
