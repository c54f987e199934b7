// Checks the built help as the help window sees it: the collection opens, the context ids lead to their
// pages, every page is reachable from the contents, every link and index entry lands on an existing page
// and anchor (as Qt's rich-text viewer reads the pages), pages load nothing from outside, and full-text
// search finds pages.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

const QString helpNamespace = QStringLiteral("org.ririvar.help");

//! What Qt's rich-text viewer makes of one page.
struct PageInfo {
    QString title;
    QStringList hrefs;     //!< targets of the page's links, as written
    QSet<QString> anchors; //!< names a link can jump to within the page
    QString html;          //!< the page's source
};

PageInfo readPage(const QByteArray& data) {
    PageInfo info;
    info.html = QString::fromUtf8(data);
    QTextDocument document;
    document.setHtml(info.html);
    info.title = document.metaInformation(QTextDocument::DocumentTitle);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (const QString& name : block.charFormat().anchorNames())
            info.anchors.insert(name);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                info.anchors.insert(name);
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                info.hrefs.append(format.anchorHref());
        }
    }
    return info;
}

//! The page path inside the help ("pages/x.html") of a help URL.
QString pagePath(const QUrl& url) {
    return url.path().section(QLatin1Char('/'), 2); // "/doc/pages/x.html" -> "pages/x.html"
}

} // namespace

class TestHelpContent : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QHelpEngine> m_engine;
    QMap<QString, QUrl> m_pages; //!< "pages/x.html" -> its URL, for every page in the help file

    PageInfo page(const QString& path) const { return readPage(m_engine->fileData(m_pages.value(path))); }

    //! Empty when the link from page `from` to `target` (relative, maybe with a fragment) lands on a page and
    //! anchor that exist, else what is wrong.
    QString checkTarget(const QUrl& from, const QString& target) const {
        const QUrl resolved = from.resolved(QUrl(target));
        if (resolved.scheme() != QLatin1String("qthelp"))
            return QStringLiteral("leads outside the help");
        const QString path = pagePath(resolved);
        if (!m_pages.contains(path))
            return QStringLiteral("no page %1").arg(path);
        if (resolved.hasFragment() && !page(path).anchors.contains(resolved.fragment()))
            return QStringLiteral("no anchor #%1 in %2").arg(resolved.fragment(), path);
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        // A copy, so that the search index the engine writes beside the collection stays out of the build.
        QVERIFY(m_dir.isValid());
        for (const char* file : {RIRIVAR_HELP_QCH, RIRIVAR_HELP_QHC}) {
            const QString source = QString::fromUtf8(file);
            QVERIFY2(QFile::copy(source, m_dir.filePath(QFileInfo(source).fileName())), file);
        }
        m_engine = std::make_unique<QHelpEngine>(m_dir.filePath(QStringLiteral("ririvar.qhc")));
        m_engine->setUsesFilterEngine(true);
        QVERIFY2(m_engine->setupData(), qPrintable(m_engine->error()));
        QCOMPARE(m_engine->registeredDocumentations(), QStringList{helpNamespace});
        for (const QUrl& url : m_engine->files(helpNamespace, QString(), QStringLiteral("html")))
            m_pages.insert(pagePath(url), url);
        QVERIFY2(m_pages.size() > 20, "the help file holds too few pages");
    }

    //! The ids the help window looks up: the contents page and the two context numbers.
    void contextIdsOpenTheirPages_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expectedPage");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("contents_opens_the_contents_page") << "contents"
                                                          << "pages/index.html"
                                                          << "Ririvar Help";
        QTest::newRow("context_100_opens_the_query_builder") << "context-100"
                                                             << "pages/query-builder.html"
                                                             << "The query builder";
        QTest::newRow("context_27270_opens_connection_strings")
            << "context-27270"
            << "pages/connection-strings.html"
            << "Connection strings: every provider, with examples";
    }
    void contextIdsOpenTheirPages() {
        QFETCH(QString, id);
        QFETCH(QString, expectedPage);
        QFETCH(QString, expectedTitle);
        const QList<QHelpLink> links = m_engine->documentsForIdentifier(id);
        QCOMPARE(links.size(), 1);
        QCOMPARE(pagePath(links.first().url), expectedPage);
        QVERIFY(links.first().url.fragment().isEmpty());
        QCOMPARE(page(expectedPage).title, expectedTitle);
    }

    //! Every page can be reached from the table of contents, and every entry of it opens a page.
    void contentsReachEveryPage() {
        QHelpContentModel* model = m_engine->contentModel();
        QSignalSpy created(model, &QHelpContentModel::contentsCreated);
        model->createContents(QString());
        QVERIFY(created.count() > 0 || created.wait(10000));
        QCOMPARE(model->rowCount(), 1);

        QSet<QString> listed;
        QStringList broken;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const QHelpContentItem* item = model->contentItemAt(index);
                QVERIFY(item);
                const QString problem = checkTarget(item->url(), item->url().toString());
                if (!problem.isEmpty())
                    broken << item->title() + QStringLiteral(": ") + problem;
                listed.insert(pagePath(item->url()));
                walk(index);
            }
        };
        walk(QModelIndex());
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        const QStringList pages = m_pages.keys();
        QStringList missing;
        for (const QString& path : pages)
            if (!listed.contains(path))
                missing << path;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the contents: ") + missing.join(u' ')));
    }

    //! Each page: a title, the shared stylesheet, nothing loaded from outside, and links that land.
    void pageLinksLand_data() {
        QTest::addColumn<QString>("path");
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            QTest::newRow(qPrintable(it.key().section(QLatin1Char('/'), -1))) << it.key();
    }
    void pageLinksLand() {
        QFETCH(QString, path);
        const PageInfo info = page(path);
        QVERIFY2(!info.title.isEmpty(), "the page has no title");
        QVERIFY2(info.html.contains(QLatin1String("href=\"ririvar.css\"")),
                 "the page does not use ririvar.css");
        QVERIFY2(!info.html.contains(QLatin1String("<script"), Qt::CaseInsensitive),
                 "the page holds a script");
        static const QRegularExpression outside(
            QStringLiteral("(src|href)\\s*=\\s*\"(https?:|ftp:|file:|//)"),
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!outside.match(info.html).hasMatch(), "the page refers to something outside the help");

        QStringList broken;
        for (const QString& href : info.hrefs) {
            const QString problem = checkTarget(m_pages.value(path), href);
            if (!problem.isEmpty())
                broken << href + QStringLiteral(": ") + problem;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    //! Every entry of the index opens an existing page and anchor.
    void indexEntriesLand() {
        QHelpIndexModel* model = m_engine->indexModel();
        QSignalSpy created(model, &QHelpIndexModel::indexCreated);
        model->createIndex(QString());
        QVERIFY(created.count() > 0 || created.wait(10000));
        QVERIFY(model->rowCount() > 50);
        QStringList broken;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString keyword = model->data(model->index(row, 0), Qt::DisplayRole).toString();
            const QList<QHelpLink> links = m_engine->documentsForKeyword(keyword);
            if (links.isEmpty())
                broken << keyword + QStringLiteral(": no document");
            for (const QHelpLink& link : links) {
                const QString problem = checkTarget(link.url, link.url.toString());
                if (!problem.isEmpty())
                    broken << keyword + QStringLiteral(": ") + problem;
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    //! Full-text search, as the help window's search tab runs it.
    void searchFindsPages_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("expectedPage");
        QTest::newRow("matching_finds_the_pairing_page") << "matching"
                                                         << "pages/matching.html";
        QTest::newRow("freetds_finds_sql_server") << "FreeTDS"
                                                  << "pages/sql-server.html";
        QTest::newRow("crontab_finds_the_cli_page") << "crontab"
                                                    << "pages/ririvar-cli.html";
        QTest::newRow("milliseconds_finds_date_time_patterns") << "milliseconds"
                                                               << "pages/datetime-patterns.html";
    }
    void searchFindsPages() {
        QFETCH(QString, words);
        QFETCH(QString, expectedPage);
        QHelpSearchEngine* search = m_engine->searchEngine();
        static bool indexed = false;
        if (!indexed) {
            QSignalSpy finished(search, &QHelpSearchEngine::indexingFinished);
            search->reindexDocumentation();
            QVERIFY(finished.wait(60000));
            indexed = true;
        }
        QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
        search->search(words);
        QVERIFY(done.wait(10000));
        const int count = search->searchResultCount();
        QStringList found;
        for (const QHelpSearchResult& result : search->searchResults(0, count))
            found << pagePath(result.url());
        QVERIFY2(found.contains(expectedPage), qPrintable(found.join(u' ')));
    }
};

QTEST_MAIN(TestHelpContent)
#include "tst_helpContent.moc"
