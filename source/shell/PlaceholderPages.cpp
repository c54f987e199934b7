// Placeholder pages of the main window.
#include "PlaceholderPages.h"

#include <QLabel>

namespace {

// Makes the centred, word-wrapped notice label that stands in for a whole page. It is created with
// Parent as its Qt parent, so the page object only points at it and the widget tree deletes it.
QLabel* notice(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Keeps whatever connection string and query lines are assigned, so a reloaded comparison reads
// back exactly what was put in, while the page itself fetches nothing.
class PlaceholderQueryPage : public TQueryPage {
public:
    PlaceholderQueryPage(QWidget* parent, const QString& objectName)
        : m_widget(notice(parent, objectName,
                          QStringLiteral("This build of Ririvar has no query page: it cannot connect to a "
                                         "database or fetch a query."))) {}
    QWidget* widget() override { return m_widget; }
    QString connectionString() const override { return m_connectionString; }
    void setConnectionString(const QString& connectionString) override {
        m_connectionString = connectionString;
    }
    QStringList queryLines() const override { return m_lines; }
    void setQueryLines(const QStringList& lines) override { m_lines = lines; }
    bool isFetched() const override { return false; }
    // Nothing to run: the page's own text says so, and isFetched() stays false, so the window shows no
    // comparison and Save Comparison explains why it cannot save.
    void fetch() override {}

private:
    QLabel* m_widget; //!< owned by the tab
    QString m_connectionString;
    QStringList m_lines;
};

// Runs nothing. Only the side-by-side flag is remembered, so the window's view toggle reads back
// the state it set.
class PlaceholderComparisonPage : public TComparisonPage {
public:
    PlaceholderComparisonPage(QWidget* parent, const QString& objectName)
        : m_widget(
              notice(parent, objectName, QStringLiteral("This build of Ririvar has no comparison view."))) {}
    QWidget* widget() override { return m_widget; }
    void runComparison() override {}
    void setSideBySideVisible(bool visible) override { m_visible = visible; }
    bool isSideBySideVisible() const override { return m_visible; }

private:
    QLabel* m_widget; //!< owned by the tab
    // Starts hidden until the window sets it.
    bool m_visible = false;
};

} // namespace

std::unique_ptr<TQueryPage> TPlaceholderPageFactory::createQueryPage(QWidget* parent,
                                                                     const QString& objectName) {
    return std::make_unique<PlaceholderQueryPage>(parent, objectName);
}

// The two query pages go unused because the placeholder compares nothing, so it needs no link to
// them.
std::unique_ptr<TComparisonPage> TPlaceholderPageFactory::createComparisonPage(QWidget* parent,
                                                                               const QString& objectName,
                                                                               TQueryPage& /*left*/,
                                                                               TQueryPage& /*right*/) {
    return std::make_unique<PlaceholderComparisonPage>(parent, objectName);
}
