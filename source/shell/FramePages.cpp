#include "FramePages.h"

#include "ExceptionGuard.h"
#include "QueryBuilderHandOff.h"
#include "formQueryBuilder.h"
#include "frameCompare.h"
#include "frameQuery.h"

#include "AdoConnection.h"
#include "AdoQuery.h"

#include <QPointer>

#include <array>

namespace {

// A query page: the frame, which its tab owns, and the frame's query builder hand-off.
class TFrameQueryPage final : public TQueryPage {
public:
    TFrameQueryPage(QWidget* parent, const QString& objectName)
        : m_frame(new TframQuery(parent)), m_builder(m_frame) {
        m_frame->setObjectName(objectName);
        m_connections = {QObject::connect(m_frame, &TframQuery::queryBuilderRequested, m_frame,
                                          Guarded([this] { builderClicked(); })),
                         QObject::connect(m_frame, &TframQuery::connectedAnew, m_frame,
                                          Guarded([this] { m_builder.ConnectionOpened(); }))};
    }
    // The window lets go of its page objects before its widgets go: the frame must not call back into this.
    ~TFrameQueryPage() override {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    TFrameQueryPage(const TFrameQueryPage&) = delete;
    TFrameQueryPage& operator=(const TFrameQueryPage&) = delete;

    QWidget* widget() override { return m_frame; }
    [[nodiscard]] TframQuery* frame() const { return m_frame; }

    QString connectionString() const override {
        return m_frame ? m_frame->conADO->connectionString() : QString();
    }
    void setConnectionString(const QString& connectionString) override {
        if (m_frame && m_frame->conADO->connectionString() != connectionString)
            m_frame->conADO->setConnectionString(connectionString); // closes the connection and its query
    }
    QStringList queryLines() const override { return m_frame ? m_frame->QueryLines() : QStringList(); }
    void setQueryLines(const QStringList& lines) override {
        if (!m_frame)
            return;
        m_frame->setQueryLines(lines);
        m_frame->qryADO->close(); // new SQL: the page's rows are no longer its result
    }
    bool isFetched() const override { return m_frame && m_frame->qryADO->isActive(); }
    void fetch() override {
        if (m_frame)
            m_frame->btnfetchClick();
    }

private:
    // The Builder button: the built statement replaces the page's SQL and is fetched at once.
    void builderClicked() {
        const auto lines =
            m_builder.btnQBuilderClick(m_frame->conADO, m_frame->QueryLines(), m_frame->InitialQuery());
        if (!lines)
            return;
        m_frame->setQueryLines(*lines);
        m_frame->btnfetchClick();
    }

    QPointer<TframQuery> m_frame; //!< owned by its tab
    TQueryBuilderHandOff m_builder;
    std::array<QMetaObject::Connection, 2> m_connections;
};

// The Comparison page: compares what the two query pages hold, never re-running their queries.
class TFrameComparisonPage final : public TComparisonPage {
public:
    TFrameComparisonPage(QWidget* parent, const QString& objectName, TframQuery* left, TframQuery* right)
        : m_frame(new TframCompare(parent)), m_left(left), m_right(right) {
        m_frame->setObjectName(objectName);
    }

    QWidget* widget() override { return m_frame; }
    void runComparison() override {
        if (!m_frame)
            return;
        m_frame->SetSources(m_left ? &m_left->Results() : nullptr, m_right ? &m_right->Results() : nullptr);
        m_frame->RunComparison();
    }
    void setSideBySideVisible(bool visible) override {
        if (m_frame)
            m_frame->SetSideBySideVisible(visible);
    }
    bool isSideBySideVisible() const override {
        return m_frame && m_frame->IsSideBySideVisible();
    }

private:
    QPointer<TframCompare> m_frame; //!< owned by its tab
    QPointer<TframQuery> m_left;
    QPointer<TframQuery> m_right;
};

} // namespace

std::unique_ptr<TQueryPage> TFramePageFactory::createQueryPage(QWidget* parent, const QString& objectName) {
    return std::make_unique<TFrameQueryPage>(parent, objectName);
}

std::unique_ptr<TComparisonPage> TFramePageFactory::createComparisonPage(QWidget* parent,
                                                                         const QString& objectName,
                                                                         TQueryPage& left, TQueryPage& right) {
    auto* leftPage = dynamic_cast<TFrameQueryPage*>(&left);
    auto* rightPage = dynamic_cast<TFrameQueryPage*>(&right);
    return std::make_unique<TFrameComparisonPage>(parent, objectName, leftPage ? leftPage->frame() : nullptr,
                                                  rightPage ? rightPage->frame() : nullptr);
}
