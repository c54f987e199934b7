// The query page's hand-off to its query builder.
#include "QueryBuilderHandOff.h"

#include "GSCQBWorkArea.h"
#include "Utils.h"
#include "formQueryBuilder.h"
#include "uQueryText.h"

// By default the builder is shown with its own exec(); setShowModal can replace that step.
TQueryBuilderHandOff::TQueryBuilderHandOff(QWidget* page)
    : m_page(page)
    , m_showModal([](TfrmQueryBuilder& builder) { return builder.exec(); }) {}

TQueryBuilderHandOff::~TQueryBuilderHandOff() {
    // Without a page to own it the builder goes with the hand-off.
    if (!m_page)
        delete m_builder.data();
}

std::optional<QStringList> TQueryBuilderHandOff::btnQBuilderClick(AdoConnection* connection,
                                                                  const QStringList& sqlLines,
                                                                  const QString& initialQuery) {
    // The builder is made once, with the page as its parent, and reused on later clicks; the
    // QPointer turns null if the builder is deleted elsewhere, and then a new one is made here.
    if (!m_builder)
        m_builder = new TfrmQueryBuilder(m_page);
    if (!m_builder->InitConnection(connection))
        return std::nullopt;
    const QString crlf = QStringLiteral("\r\n");
    // The question comes only when the box holds neither the placeholder nor the builder's last
    // SQL; declining it leaves the page as it is.
    if (LinesToDelimitedText(sqlLines) != initialQuery &&
        sqlLines.join(crlf) != m_builder->SQLLines().join(crlf) &&
        !AskYesNo(QStringLiteral("Current SQL changes may be lost"), QStringLiteral("OK to continue")))
        return std::nullopt;
    if (m_showModal(*m_builder) != QDialog::Accepted)
        return std::nullopt;
    return m_builder->SQLLines();
}

void TQueryBuilderHandOff::ConnectionOpened() {
    if (m_builder)
        m_builder->WorkArea()->Clear();
}
