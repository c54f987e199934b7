// The "Database Login" dialog: asked for a user name and a password when a connection is opened with its
// login prompt on (the second attempt of OpenConnection). The user name comes pre-filled from the connection
// string; OK passes both to the connection for this attempt, Cancel makes the attempt fail.
#pragma once

#include "AdoConnection.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

//! User name and password for one connection attempt.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    //! An empty dialog captioned "Database Login".
    explicit LoginDialog(QWidget* parent = nullptr);

    //! Shows what the connection asks: its caption and the pre-filled user name. The password starts empty;
    //! the focus goes to the password when a user name is given, else to the user name.
    void setRequest(const LoginRequest& request);
    //! The user name and the password as typed.
    [[nodiscard]] LoginAnswer answer() const;

    //! The platform's login prompt: shows the dialog modally over the active window; the answer on OK, no
    //! value on Cancel.
    [[nodiscard]] static std::optional<LoginAnswer> ask(const LoginRequest& request);

private:
    QLineEdit* txtUserName; //!< the user name
    QLineEdit* txtPassword; //!< the password, shown masked
    QPushButton* btnOK;     //!< accepts (default button)
    QPushButton* btnCancel; //!< rejects (also Escape)
};
