// Small doubles of the main window's pages: query pages whose fetch succeeds, fails with a message or
// throws, and a comparison page that counts its comparisons, so window tests see exactly what the window
// asked of its pages.
#pragma once

#include "ERirivar.h"
#include "Utils.h"
#include "WizardPages.h"

#include <QLabel>
#include <QPointer>

//! A query page that records fetches.
class FakeQueryPage : public TQueryPage {
public:
    enum class FetchResult { Succeeds, FailsWithMessage, Throws };

    FakeQueryPage(QWidget* parent, const QString& name)
        : m_widget(new QLabel(name, parent)) {
        m_widget->setObjectName(name);
    }
    QWidget* widget() override { return m_widget; }
    QString connectionString() const override { return connection; }
    void setConnectionString(const QString& value) override { connection = value; }
    QStringList queryLines() const override { return lines; }
    void setQueryLines(const QStringList& value) override {
        lines = value;
        fetched = false;
    }
    bool isFetched() const override { return fetched; }
    void fetch() override {
        ++fetches;
        switch (result) {
        case FetchResult::Succeeds:
            fetched = true;
            break;
        case FetchResult::FailsWithMessage:
            fetched = false;
            InfoBox(QStringLiteral("Fetch failed on ") + m_widget->objectName(), QStringLiteral("Query"));
            break;
        case FetchResult::Throws:
            fetched = false;
            throw ERirivarError(QStringLiteral("Connection lost on ") + m_widget->objectName());
        }
    }

    QString connection;                         //!< the connection string
    QStringList lines;                          //!< the query editor's lines
    bool fetched = false;                       //!< the query is open
    int fetches = 0;                            //!< fetch() calls
    FetchResult result = FetchResult::Succeeds; //!< what the next fetch does

private:
    QPointer<QLabel> m_widget;
};

//! A comparison page that counts comparisons.
class FakeComparisonPage : public TComparisonPage {
public:
    explicit FakeComparisonPage(QWidget* parent)
        : m_widget(new QLabel(QStringLiteral("comparison"), parent)) {
        m_widget->setObjectName(QStringLiteral("frameCompare"));
    }
    QWidget* widget() override { return m_widget; }
    void runComparison() override {
        ++comparisons;
        if (throws)
            throw ERirivarError(QStringLiteral("Comparison failed"));
    }
    void setSideBySideVisible(bool visible) override { sideBySide = visible; }
    bool isSideBySideVisible() const override { return sideBySide; }

    int comparisons = 0;    //!< runComparison() calls
    bool sideBySide = true; //!< the panel as designed: shown
    bool throws = false;    //!< runComparison() throws after counting

private:
    QPointer<QLabel> m_widget;
};

//! Makes the doubles and keeps pointers to them for the test.
class FakePageFactory : public TWizardPageFactory {
public:
    std::unique_ptr<TQueryPage> createQueryPage(QWidget* parent, const QString& objectName) override {
        auto page = std::make_unique<FakeQueryPage>(parent, objectName);
        (query1 ? query2 : query1) = page.get();
        return page;
    }
    std::unique_ptr<TComparisonPage> createComparisonPage(QWidget* parent, const QString&, TQueryPage& left,
                                                          TQueryPage& right) override {
        auto page = std::make_unique<FakeComparisonPage>(parent);
        compare = page.get();
        leftGiven = &left;
        rightGiven = &right;
        return page;
    }

    FakeQueryPage* query1 = nullptr;
    FakeQueryPage* query2 = nullptr;
    FakeComparisonPage* compare = nullptr;
    TQueryPage* leftGiven = nullptr;
    TQueryPage* rightGiven = nullptr;
};
