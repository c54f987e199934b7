// The "Database Login" dialog: the caption, the user name pre-filled from the connection string and where the
// focus starts, OK returning what was typed, Cancel and Escape returning nothing.
#include "LoginDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

//! Runs act on the login dialog once ask() has shown it.
void whenShown(std::function<void(LoginDialog*)> act) {
    // The timer has no parent and polls every 10 ms, because ask() blocks inside the dialog's own
    // event loop. The script can run only from a timer served by that loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        // qobject_cast gives nullptr while no login dialog is the active modal widget, so polling
        // goes on until one is.
        if (auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            // The timer is stopped before act runs and deleted later, so the script runs once even
            // if act starts further event loops.
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start(10);
}

// Returns nullptr when the dialog has no line edit with that object name.
QLineEdit* field(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QLatin1String(name));
}

} // namespace

class tst_LoginDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsRequest_data();
    void showsRequest();
    void okReturnsTypedValues_data();
    void okReturnsTypedValues();
    void cancelGivesNoAnswer_data();
    void cancelGivesNoAnswer();
};

void tst_LoginDialog::showsRequest_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("focus");
    // With a user name taken from the string the focus starts on the password; without one it
    // starts on the user name.
    QTest::newRow("user_from_string_focus_on_password") << "app"
                                                        << "txtPassword";
    QTest::newRow("no_user_focus_on_user_name") << ""
                                                << "txtUserName";
    QTest::newRow("non_ascii_user_kept") << "Jürgen Ørsted"
                                         << "txtPassword";
}

void tst_LoginDialog::showsRequest() {
    QFETCH(QString, user);
    QFETCH(QString, focus);
    LoginDialog dialog;
    dialog.setRequest(LoginRequest{QStringLiteral("Database Login"), user});
    dialog.show();
    // Waiting for the window to become active lets the focus check below see the focus the dialog
    // set on showing.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Database Login"));
    QCOMPARE(field(&dialog, "txtUserName")->text(), user);
    QCOMPARE(field(&dialog, "txtPassword")->text(), QString());
    QCOMPARE(field(&dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    QVERIFY(dialog.focusWidget());
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
    // A picture for review, in the test's working folder (the build folder).
    dialog.grab().save(QStringLiteral("LoginDialog-%1.png").arg(QLatin1String(QTest::currentDataTag())));
}

void tst_LoginDialog::okReturnsTypedValues_data() {
    QTest::addColumn<bool>("pressReturn");
    QTest::addColumn<QString>("newUser");
    QTest::newRow("ok_button_keeps_prefilled_user") << false << "";
    // Return in the password field must act as OK, because OK is the default button.
    QTest::newRow("return_key_with_changed_user") << true << "reporter";
}

void tst_LoginDialog::okReturnsTypedValues() {
    QFETCH(bool, pressReturn);
    QFETCH(QString, newUser);
    // Typed keys, then a non-ASCII rest as an input method would enter it.
    const QString typed = QStringLiteral("p;w}d \"x\" ");
    // insert adds the last two characters without key events, so the expected password is the
    // typed keys followed by them.
    const QString password = typed + QStringLiteral("üß");
    whenShown([&](LoginDialog* dialog) {
        if (!newUser.isEmpty()) {
            field(dialog, "txtUserName")->clear();
            QTest::keyClicks(field(dialog, "txtUserName"), newUser);
        }
        QTest::keyClicks(field(dialog, "txtPassword"), typed);
        field(dialog, "txtPassword")->insert(QStringLiteral("üß"));
        if (pressReturn)
            QTest::keyClick(field(dialog, "txtPassword"), Qt::Key_Return);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // ask() shows the dialog modally and returns only after the script above has closed it; the
    // answer is empty unless OK was used.
    const auto answer =
        LoginDialog::ask(LoginRequest{QStringLiteral("Database Login"), QStringLiteral("app")});
    QVERIFY(answer.has_value());
    // With no new user, the pre-filled "app" must come back unchanged.
    QCOMPARE(answer->userName, newUser.isEmpty() ? QStringLiteral("app") : newUser);
    QCOMPARE(answer->password, password);
}

void tst_LoginDialog::cancelGivesNoAnswer_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel_button") << false;
    QTest::newRow("escape_key") << true;
}

void tst_LoginDialog::cancelGivesNoAnswer() {
    QFETCH(bool, escape);
    whenShown([&](LoginDialog* dialog) {
        QTest::keyClicks(field(dialog, "txtPassword"), QStringLiteral("typed anyway"));
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    // Even with a typed password, Cancel and Escape both give no answer at all.
    QVERIFY(!LoginDialog::ask(LoginRequest{QStringLiteral("Database Login"), QStringLiteral("app")}));
}

QTEST_MAIN(tst_LoginDialog)
#include "tst_LoginDialog.moc"
