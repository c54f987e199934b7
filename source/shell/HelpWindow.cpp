// The help window and the help service over Qt Help.
#include "HelpWindow.h"

#include "DialogService.h"
#include "ExceptionGuard.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

//! The stamp that tells which shipped help the cached copy was made from.
QString stampOf(const QFileInfo& qch) {
    // The stamp holds the path, the byte size and the modification time in milliseconds of the
    // compressed help only, one per line. A change in any of them forces a new copy; the
    // collection file itself is not stamped.
    return qch.absoluteFilePath() + QLatin1Char('\n') + QString::number(qch.size()) + QLatin1Char('\n') +
           QString::number(qch.lastModified().toMSecsSinceEpoch());
}

//! Copies the collection and its compressed help into Folder unless the copy there was made from the same
//! files; returns the copied collection, or an empty text when copying failed.
QString cachedCollection(const QFileInfo& collection, const QFileInfo& qch, const QString& folder) {
    QDir dir(folder);
    const QString stampFile = dir.filePath(QStringLiteral("source.stamp"));
    const QString copy = dir.filePath(collection.fileName());
    const QString stamp = stampOf(qch);
    QFile stampIn(stampFile);
    // The cache is reused only when both copied files exist and the stamp file's whole content
    // equals the new stamp; an unreadable stamp file counts as stale.
    if (QFileInfo::exists(copy) && QFileInfo::exists(dir.filePath(qch.fileName())) &&
        stampIn.open(QIODevice::ReadOnly) && QString::fromUtf8(stampIn.readAll()) == stamp)
        return copy;
    // The stamp file is closed before it is reopened for writing further down.
    stampIn.close();

    // A fresh copy, and no search index made from the old pages.
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    // The folder removed is "." plus the collection's complete base name; for "ririvar.qhc" that
    // is ".ririvar" inside the cache folder.
    QDir(dir.filePath(QLatin1Char('.') + collection.completeBaseName())).removeRecursively();
    for (const QFileInfo& file : {collection, qch}) {
        const QString target = dir.filePath(file.fileName());
        // QFile::copy does not overwrite an existing file, so the old target is removed first.
        QFile::remove(target);
        if (!QFile::copy(file.absoluteFilePath(), target))
            return {};
        // QFile::copy carries over the source's permissions, so the copy is set to owner read and
        // write whatever the shipped file allowed.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile stampOut(stampFile);
    // A failed stamp write is ignored. The copy is still used, and the next call finds no matching
    // stamp and copies again.
    if (stampOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stampOut.write(stamp.toUtf8());
    return copy;
}

} // namespace

THelpBrowser::THelpBrowser(QHelpEngine& engine, QWidget* parent)
    : QTextBrowser(parent)
    , m_engine(engine) {
    setObjectName(QStringLiteral("browser"));
    setOpenLinks(false); // links are followed below: help pages here, outside addresses by the desktop
    connect(this, &QTextBrowser::anchorClicked, this, Guarded([this](const QUrl& url) {
                // Relative links are resolved against the page shown, so a link on a qthelp page
                // stays inside the help, and only other schemes reach OpenUrl.
                const QUrl target = source().resolved(url);
                if (target.scheme() == QLatin1String("qthelp"))
                    setSource(target);
                else
                    OpenUrl(target);
            }));
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    // Images and pages with the qthelp scheme are read from the engine's compressed help; every
    // other scheme goes to the normal text-browser loading.
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(QHelpEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ririvar Help"));
    resize(900, 640);
    // The program ends when its main window closes, even while the help is still open beside it.
    setAttribute(Qt::WA_QuitOnClose, false);

    tabNavigation = new QTabWidget;
    tabNavigation->setObjectName(QStringLiteral("tabNavigation"));

    // The engine supplies its own contents, index and search widgets; the tabs and layouts
    // reparent them into this window.
    treeContents = engine.contentWidget();
    treeContents->setObjectName(QStringLiteral("treeContents"));
    tabNavigation->addTab(treeContents, QStringLiteral("Contents"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    txtIndexFilter = new QLineEdit;
    txtIndexFilter->setObjectName(QStringLiteral("txtIndexFilter"));
    txtIndexFilter->setPlaceholderText(QStringLiteral("Type a keyword"));
    txtIndexFilter->setClearButtonEnabled(true);
    lstIndex = engine.indexWidget();
    lstIndex->setObjectName(QStringLiteral("lstIndex"));
    indexLayout->addWidget(txtIndexFilter);
    indexLayout->addWidget(lstIndex);
    tabNavigation->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchQuery = engine.searchEngine()->queryWidget();
    searchQuery->setObjectName(QStringLiteral("searchQuery"));
    searchResults = engine.searchEngine()->resultWidget();
    searchResults->setObjectName(QStringLiteral("searchResults"));
    searchLayout->addWidget(searchQuery);
    searchLayout->addWidget(searchResults, 1);
    tabNavigation->addTab(searchPage, QStringLiteral("Search"));

    // The browser is created without a parent; the splitter below takes it into the window.
    browser = new THelpBrowser(engine);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tabNavigation);
    splitter->addWidget(browser);
    // Extra width goes to the browser. The starting sizes, 260 and 640, add up to the window's 900
    // pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    connect(treeContents, &QHelpContentWidget::linkActivated, this,
            Guarded([this](const QUrl& url) { browser->setSource(url); }));
    connect(txtIndexFilter, &QLineEdit::textChanged, this,
            Guarded([this](const QString& text) { lstIndex->filterIndices(text); }));
    connect(txtIndexFilter, &QLineEdit::returnPressed, this,
            Guarded([this] { lstIndex->activateCurrentItem(); }));
    connect(lstIndex, &QHelpIndexWidget::documentActivated, this,
            Guarded([this](const QHelpLink& document) { browser->setSource(document.url); }));
    connect(lstIndex, &QHelpIndexWidget::documentsActivated, this,
            Guarded([this](const QList<QHelpLink>& documents) {
                // A keyword with several documents shows the first of them; an empty list leaves
                // the page as it is.
                if (!documents.isEmpty())
                    browser->setSource(documents.first().url);
            }));
    QHelpSearchEngine* search = engine.searchEngine();
    connect(searchQuery, &QHelpSearchQueryWidget::search, this,
            Guarded([this, search] { search->search(searchQuery->searchInput()); }));
    connect(searchResults, &QHelpSearchResultWidget::requestShowLink, this,
            Guarded([this](const QUrl& url) { browser->setSource(url); }));
    // The contents tree follows the page shown; it is built in the background, so once more when ready.
    connect(browser, &QTextBrowser::sourceChanged, this, Guarded([this] { selectInContents(); }));
    connect(engine.contentModel(), &QHelpContentModel::contentsCreated, this, Guarded([this] {
                // Only the top level of the tree is expanded.
                treeContents->expandToDepth(0);
                selectInContents();
            }));
}

void THelpWindow::selectInContents() {
    // indexOf gives an invalid index when the shown page has no contents entry or the tree is not
    // built yet; the selection then stays as it was.
    const QModelIndex at = treeContents->indexOf(browser->source());
    if (at.isValid()) {
        treeContents->setCurrentIndex(at);
        treeContents->scrollTo(at);
    }
}

void THelpWindow::showPage(const QUrl& url) {
    browser->setSource(url);
    // Raising and activating also bring forward a help window that is already open behind other
    // windows.
    show();
    raise();
    activateWindow();
}

QtHelpService::QtHelpService(QString collectionFile, QString cacheFolder)
    : m_collectionFile(std::move(collectionFile))
    , m_cacheFolder(std::move(cacheFolder)) {}

QtHelpService::~QtHelpService() {
    // Without an application object, release() drops the engine without running its destructor,
    // and the window is not deleted either.
    if (!QCoreApplication::instance()) {
        // The application is gone (the process is ending): widgets cannot be destroyed any more.
        (void)m_window.data();
        (void)m_engine.release();
        return;
    }
    // The body runs before the members are destroyed, so the window, which shows the engine's
    // widgets, goes before m_engine.
    delete m_window.data();
}

QString QtHelpService::defaultCollectionFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ririvar.qhc"));
}

QString QtHelpService::defaultCacheFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset, empty or relative XDG_CACHE_HOME falls back to "~/.cache", giving
    // "~/.cache/ririvar/help".
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/ririvar/help");
}

bool QtHelpService::openCollection() {
    // The collection is opened once; later requests reuse the same engine and window.
    if (m_engine)
        return true;
    const QFileInfo collection(m_collectionFile);
    // The compressed help must sit beside the collection under the same base name: "ririvar.qhc"
    // needs "ririvar.qch".
    const QFileInfo qch(collection.dir().filePath(collection.completeBaseName() + QStringLiteral(".qch")));
    for (const QFileInfo& file : {collection, qch}) {
        // The first missing file gets its own message and stops the opening; nothing is copied.
        if (!file.isFile()) {
            Dialogs().message(
                QStringLiteral("The help file \"%1\" was not found, so the help cannot be shown.\n"
                               "Reinstall Ririvar to get its help back.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                ApplicationTitle(), DialogService::Icon::Warning);
            return false;
        }
    }
    const QString copy = cachedCollection(collection, qch, m_cacheFolder);
    if (copy.isEmpty()) {
        Dialogs().message(QStringLiteral("The help could not be copied to \"%1\", so it cannot be shown.")
                              .arg(QDir::toNativeSeparators(m_cacheFolder)),
                          ApplicationTitle(), DialogService::Icon::Warning);
        return false;
    }
    auto engine = std::make_unique<QHelpEngine>(copy);
    engine->setUsesFilterEngine(true); // no filter attributes: contents, index and search cover every page
    // On failure the local engine is destroyed and m_engine stays empty, so the next help request
    // starts again from the check of the files.
    if (!engine->setupData()) {
        Dialogs().message(QStringLiteral("The help file \"%1\" could not be read: %2")
                              .arg(QDir::toNativeSeparators(m_collectionFile), engine->error()),
                          ApplicationTitle(), DialogService::Icon::Warning);
        return false;
    }
    m_engine = std::move(engine);
    // The window is built only after setup succeeds. It stays hidden until showPage is called.
    m_window = new THelpWindow(*m_engine);
    // This starts building the full-text index for the Search tab over the copied help.
    m_engine->searchEngine()->scheduleIndexDocumentation();
    return true;
}

void QtHelpService::openIdentifier(const QString& id, const QString& problem) {
    if (!openCollection())
        return;
    // The identifier is looked up in the help's own keywords. When several pages carry it, the
    // first is shown.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(id);
    if (links.isEmpty()) {
        Dialogs().message(problem, ApplicationTitle(), DialogService::Icon::Warning);
        return;
    }
    m_window->showPage(links.first().url);
}

void QtHelpService::openContents() {
    openIdentifier(QStringLiteral("contents"), QStringLiteral("The help has no table of contents."));
}

void QtHelpService::openTopic(int context) {
    // Context 27270 looks up the identifier "context-27270"; a help without it shows the numbered
    // warning instead.
    openIdentifier(QStringLiteral("context-%1").arg(context),
                   QStringLiteral("The help has no topic for the context number %1.").arg(context));
}
