// The program's error type: every operation that cannot complete raises it with a message text for the user.
#pragma once

#include <QString>

#include <stdexcept>

//! An error that ends an operation; carries the text shown to the user.
class ERirivarError : public std::runtime_error {
public:
    //! Creates the error with the given message text.
    explicit ERirivarError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    //! The message text as given.
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message; //!< message text, kept as QString so non-ASCII texts survive unchanged
};
