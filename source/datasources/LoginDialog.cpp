// The "Database Login" dialog.
#include "LoginDialog.h"

#include "ArrowCursorScope.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent)
    , txtUserName(new QLineEdit(this))
    , txtPassword(new QLineEdit(this))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("LoginDialog"));
    // This is the title until setRequest() replaces it with a non-empty caption.
    setWindowTitle(QString::fromLatin1(AdoConnection::loginCaption));
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QFormLayout;
    fields->addRow(tr("&User Name:"), txtUserName);
    fields->addRow(tr("&Password:"), txtPassword);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    setSizeGripEnabled(false);

    // The buttons' roles map to accept() and reject(), and exec() in ask() reports which one
    // happened.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void LoginDialog::setRequest(const LoginRequest& request) {
    if (!request.caption.isEmpty())
        setWindowTitle(request.caption);
    txtUserName->setText(request.userName);
    // The password is never prefilled; focus goes to the first field the user still has to fill.
    txtPassword->clear();
    (request.userName.isEmpty() ? txtUserName : txtPassword)->setFocus();
}

LoginAnswer LoginDialog::answer() const {
    return LoginAnswer{txtUserName->text(), txtPassword->text()};
}

std::optional<LoginAnswer> LoginDialog::ask(const LoginRequest& request) {
    const ArrowCursorScope arrow;
    // The active window may be null, in which case the dialog has no parent.
    LoginDialog dialog(QApplication::activeWindow());
    dialog.setRequest(request);
    // Cancel, Escape or closing the window all give nullopt; OK returns both texts as typed, even
    // when they are empty.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}
