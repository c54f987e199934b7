// What the main window needs from the pages it hosts, and who makes them.
//
// The main window does not know the query page and comparison frame classes themselves: it talks to them
// through these two interfaces and gets them from a TWizardPageFactory when it is first shown. The program
// installs a factory that makes the real frames (each frame implements its interface, or a thin adapter
// around the frame does); tests install small doubles that count fetches and comparisons.
//
// Lifetime: the window owns the page objects and destroys them (comparison page first) before its own
// widgets go. A page object that is itself its widget is deleted by that; an adapter only lets go of its
// frame, which its tab then deletes.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

//! One query page as the main window and the saved comparisons use it.
class TQueryPage {
public:
    virtual ~TQueryPage() = default;
    //! The page's widget, placed on its tab to fill it (the window takes ownership through the tab).
    [[nodiscard]] virtual QWidget* widget() = 0;
    //! The connection string of the page's connection (empty when the page was never connected).
    [[nodiscard]] virtual QString connectionString() const = 0;
    //! Assigns a connection string (a saved comparison being reloaded); the page decides what becomes of a
    //! connection open on another string.
    virtual void setConnectionString(const QString& connectionString) = 0;
    //! The lines of the page's query editor.
    [[nodiscard]] virtual QStringList queryLines() const = 0;
    //! Replaces the lines of the query editor (the query is then no longer fetched).
    virtual void setQueryLines(const QStringList& lines) = 0;
    //! True when the query has been fetched and its result is open.
    [[nodiscard]] virtual bool isFetched() const = 0;
    //! Runs the query from the editor's text (connecting first when needed). Shows its own message and
    //! returns normally when that fails; afterwards isFetched() tells whether it worked.
    virtual void fetch() = 0;
};

//! The comparison page as the main window uses it.
class TComparisonPage {
public:
    virtual ~TComparisonPage() = default;
    //! The page's widget, placed on the Comparison tab to fill it.
    [[nodiscard]] virtual QWidget* widget() = 0;
    //! Compares the two fetched results and fills the view; reports its own errors.
    virtual void runComparison() = 0;
    //! Shows or hides the side-by-side panel.
    virtual void setSideBySideVisible(bool visible) = 0;
    //! Whether the side-by-side panel is set to be shown.
    [[nodiscard]] virtual bool isSideBySideVisible() const = 0;
};

//! Makes the pages of the main window, once, when the window is first shown.
class TWizardPageFactory {
public:
    virtual ~TWizardPageFactory() = default;
    //! A query page named objectName ("frameQuery1", "frameQuery2") with parent as its widget's parent.
    [[nodiscard]] virtual std::unique_ptr<TQueryPage> createQueryPage(QWidget* parent,
                                                                      const QString& objectName) = 0;
    //! The comparison page ("frameCompare") comparing left's result with right's.
    [[nodiscard]] virtual std::unique_ptr<TComparisonPage>
    createComparisonPage(QWidget* parent, const QString& objectName, TQueryPage& left, TQueryPage& right) = 0;
};
