// The seam between a query page and its query builder: the page keeps one of these, and through it one
// builder dialog for its whole life. The Builder button hands the builder the page's connection, asks before
// the user's own SQL could be replaced, shows the builder and gives back the built statement for the page to
// put in its SQL box and fetch. A new connection of the page clears the builder's work area.
#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AdoConnection;
class QWidget;
class TfrmQueryBuilder;

//! The query page's builder and the Builder button's steps.
class TQueryBuilderHandOff {
public:
    //! Shows the builder modally and returns its dialog result (the program runs exec(); tests script it).
    using TShowModal = std::function<int(TfrmQueryBuilder& builder)>;

    //! The page owns the builder once it is made.
    explicit TQueryBuilderHandOff(QWidget* page);
    ~TQueryBuilderHandOff();
    TQueryBuilderHandOff(const TQueryBuilderHandOff&) = delete;
    TQueryBuilderHandOff& operator=(const TQueryBuilderHandOff&) = delete;

    //! The page's builder, or none before the first use.
    [[nodiscard]] TfrmQueryBuilder* QueryBuilder() const { return m_builder; }
    //! Replaces the modal showing (by default the dialog's exec()).
    void setShowModal(TShowModal show) { m_showModal = std::move(show); }

    //! The Builder button. `sqlLines` are the page's SQL box, `initialQuery` the delimited text of its
    //! placeholder. Makes the builder on first use, hands it the connection, asks "Current SQL changes may
    //! be lost" when the user's own SQL differs from the builder's, and shows the builder. Returns the lines
    //! to put in the SQL box (then the page fetches), or nothing when the page stays as it is.
    [[nodiscard]] std::optional<QStringList>
    btnQBuilderClick(AdoConnection* connection, const QStringList& sqlLines, const QString& initialQuery);
    //! The page was connected anew: every box leaves the builder's work area (nothing without a builder).
    void ConnectionOpened();

private:
    QWidget* m_page;                      //!< the query page
    QPointer<TfrmQueryBuilder> m_builder; //!< the page's builder, made on first use
    TShowModal m_showModal;               //!< the modal showing
};
