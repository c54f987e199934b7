// The error type of the query builder components: raised when an action on the model cannot be done.
#pragma once

#include <QString>

#include <stdexcept>

//! An error of the query builder model; carries the text shown to the user.
class EGSCQBException : public std::runtime_error {
public:
    //! Creates the error with the given message text.
    explicit EGSCQBException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    //! The message text as given.
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message; //!< message text, kept as QString so non-ASCII names survive unchanged
};
