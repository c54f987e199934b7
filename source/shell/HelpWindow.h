// The help window: the program's help collection (ririvar.qhc and the compressed help ririvar.qch) shown
// with Qt Help: a contents tree, the keyword index with a filter line, full-text search, and a text browser
// that loads every page and stylesheet from the compressed help.
//
// QtHelpService is the program's help service: it opens the collection on the first request, shows the
// window and turns context numbers into pages through the keyword ids "context-<number>" ("contents" for
// the table of contents). Full-text search writes an index beside the collection, so the service works on a
// copy of both files in the user's cache folder ($XDG_CACHE_HOME/ririvar/help), refreshed when the shipped
// help changes. A missing help file gives a message saying which file is missing; no empty window opens.
#pragma once

#include "HelpService.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <memory>

class QHelpContentWidget;
class QHelpEngine;
class QHelpIndexWidget;
class QHelpSearchQueryWidget;
class QHelpSearchResultWidget;
class QLineEdit;
class QTabWidget;

//! A text browser that reads "qthelp:" addresses from the help engine.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    //! Reads pages through Engine.
    THelpBrowser(QHelpEngine& engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine& m_engine;
};

//! The help window: navigation tabs on the left, the page on the right.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    //! Shows the help of Engine (set up by the caller, who keeps it alive longer than the window).
    explicit THelpWindow(QHelpEngine& engine, QWidget* parent = nullptr);

    //! Shows the page at Url and brings the window up.
    void showPage(const QUrl& url);

    QTabWidget* tabNavigation;              //!< Contents, Index, Search
    QHelpContentWidget* treeContents;       //!< the table of contents
    QLineEdit* txtIndexFilter;              //!< narrows the index
    QHelpIndexWidget* lstIndex;             //!< the keyword index
    QHelpSearchQueryWidget* searchQuery;    //!< the search words
    QHelpSearchResultWidget* searchResults; //!< the pages found
    THelpBrowser* browser;                  //!< the page

private:
    //! Selects the page shown in the contents tree.
    void selectInContents();

    QHelpEngine& m_engine;
};

//! The program's help service on a help collection.
class QtHelpService : public HelpService {
public:
    //! Serves CollectionFile (its .qch lies beside it), working on a copy in CacheFolder.
    QtHelpService(QString collectionFile, QString cacheFolder);
    ~QtHelpService() override;

    //! "ririvar.qhc" beside the program.
    [[nodiscard]] static QString defaultCollectionFile();
    //! $XDG_CACHE_HOME/ririvar/help (~/.cache/ririvar/help when the variable is not set).
    [[nodiscard]] static QString defaultCacheFolder();

    void openContents() override;
    void openTopic(int context) override;

    //! The window, once a request has opened it.
    [[nodiscard]] THelpWindow* window() const { return m_window; }
    //! The engine, once a request has opened the collection.
    [[nodiscard]] QHelpEngine* engine() const { return m_engine.get(); }

private:
    //! Opens the collection (copying it first); false after showing why it cannot.
    bool openCollection();
    //! Shows the page of the keyword id Id, or Problem when there is none.
    void openIdentifier(const QString& id, const QString& problem);

    QString m_collectionFile;
    QString m_cacheFolder;
    std::unique_ptr<QHelpEngine> m_engine;
    QPointer<THelpWindow> m_window;
};
