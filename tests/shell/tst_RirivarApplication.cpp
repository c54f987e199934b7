// The window program's application object: the exception guard (errors escaping event handlers and slots are
// shown by the error display and the event loop goes on) and the "Database Login" dialog as the login prompt
// of every connection. Runs under RirivarApplication itself, as the program does.
#include "RirivarApplication.h"

#include "AdoConnection.h"
#include "ERirivar.h"
#include "ExceptionGuard.h"
#include "LoginDialog.h"
#include "PgTestServer.h"
#include "RequireOrSkip.h"
#include "RirivarTestMain.h"
#include "ScriptedDialogService.h"
#include "TempSqliteFile.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

//! Raises its error when it receives a posted QEvent::User (an event handler that fails).
class FailingReceiver : public QObject {
public:
    std::function<void()> raise;
    int handled = 0; //!< events handled without an error

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (raise)
            raise();
        ++handled;
        return true;
    }
};

//! A widget whose key handler fails.
class FailingKeyWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { throw ERirivarError(QStringLiteral("Key handler failed")); }
};

//! A slot owner for Guarded(): records what it was given, fails on request.
class Handler : public QObject {
public:
    QStringList seen;
    void onText(const QString& text) {
        seen << text;
        if (text == QLatin1String("fail"))
            throw ERirivarError(QStringLiteral("Cannot take \"fail\""));
    }
};

//! A scripted dialog service whose message box runs a nested piece of work while it is "up", as a real modal
//! box runs a nested event loop; it also notes the thread each box was shown on.
class NestingDialogService : public ScriptedDialogService {
public:
    std::function<void()> whileShown;
    QList<QThread*> threads;
    void message(const QString& text, const QString& caption, Icon icon) override {
        ScriptedDialogService::message(text, caption, icon);
        threads << QThread::currentThread();
        if (auto work = std::exchange(whileShown, nullptr))
            work();
    }
};

//! Answers the next "Database Login" dialog with act once it is up (polled from the event loop it runs in).
void answerLoginDialog(std::function<void(LoginDialog*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start(10);
}

} // namespace

class tst_RirivarApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void escapedErrorsAreShown_data();
    void escapedErrorsAreShown();
    void eventHandlerErrorLeavesWidgetWorking();
    void guardedSlotsCatchInTheSlot();
    void errorRepeatedWhileItsBoxIsUpShowsOnce();
    void errorOnWorkerThreadShownOnUserInterfaceThread();
    void loginDialogAnswersConnection();
    void loginDialogCancelFailsAttempt();

private:
    NestingDialogService m_dialogs;
    std::optional<DialogServiceScope> m_scope;
};

void tst_RirivarApplication::init() {
    m_dialogs.clear();
    m_dialogs.threads.clear();
    m_scope.emplace(&m_dialogs);
}

void tst_RirivarApplication::cleanup() {
    QVERIFY2(m_dialogs.errors().isEmpty(), qPrintable(m_dialogs.errors().join(QLatin1Char('\n'))));
    m_scope.reset();
}

void tst_RirivarApplication::escapedErrorsAreShown_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("engine_error_gets_dot") << 0 << QStringLiteral("Table not found.");
    QTest::newRow("std_exception_utf8_text") << 1 << QStringLiteral("Größe über dem Limit.");
    QTest::newRow("message_ending_in_dot_kept") << 2 << QStringLiteral("Connection lost.");
    QTest::newRow("message_ending_below_dot_kept") << 3 << QStringLiteral("Stopped (by the user)");
    QTest::newRow("not_an_exception_class") << 4 << QStringLiteral("An unexpected error occurred.");
}

void tst_RirivarApplication::escapedErrorsAreShown() {
    // A slot run from the event loop (a timer's) fails; the box shows the message, the loop goes on and runs
    // the next timer.
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QApplication::setApplicationDisplayName(QStringLiteral("Ririvar test title"));
    bool ranAfter = false;
    QTimer::singleShot(0, this, [kind] {
        switch (kind) {
        case 0:
            throw ERirivarError(QStringLiteral("Table not found"));
        case 1:
            throw std::runtime_error("Größe über dem Limit");
        case 2:
            throw ERirivarError(QStringLiteral("Connection lost."));
        case 3:
            throw std::logic_error("Stopped (by the user)");
        default:
            throw 42;
        }
    });
    QTimer::singleShot(5, this, [&] { ranAfter = true; });
    QTRY_VERIFY(ranAfter);
    QCOMPARE(m_dialogs.shown().size(), 1);
    const auto& box = m_dialogs.shown().first();
    QCOMPARE(box.kind, ScriptedDialogService::Kind::Message);
    QCOMPARE(box.icon, DialogService::Icon::Critical);
    QCOMPARE(box.caption, QStringLiteral("Ririvar test title"));
    QCOMPARE(box.text, shown);
}

void tst_RirivarApplication::eventHandlerErrorLeavesWidgetWorking() {
    // A key handler that fails, and an unguarded button slot that fails: each error is shown once per event,
    // and the widgets keep taking input.
    FailingKeyWidget keys;
    keys.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keys));
    QTest::keyClick(&keys, Qt::Key_A);
    QTest::keyClick(&keys, Qt::Key_B);

    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&] {
        ++clicks;
        throw ERirivarError(QStringLiteral("Button handler failed"));
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QVERIFY(!button.isDown());
    QCOMPARE(
        m_dialogs.texts(),
        (QStringList{QStringLiteral("Key handler failed."), QStringLiteral("Key handler failed."),
                     QStringLiteral("Button handler failed."), QStringLiteral("Button handler failed.")}));
}

void tst_RirivarApplication::guardedSlotsCatchInTheSlot() {
    // Guarded() passes the signal's arguments on and catches in the slot, so the signal goes on to the next
    // receiver and its emitter returns normally.
    QLineEdit edit;
    Handler handler;
    int afterwards = 0;
    connect(&edit, &QLineEdit::textEdited, &handler, Guarded(&handler, &Handler::onText));
    connect(&edit, &QLineEdit::textEdited, &handler, Guarded([&] {
        ++afterwards;
        throw std::runtime_error("Second receiver failed");
    }));
    connect(&edit, &QLineEdit::textEdited, &handler, [&] { ++afterwards; });
    Q_EMIT edit.textEdited(QStringLiteral("ok"));
    Q_EMIT edit.textEdited(QStringLiteral("fail"));
    QCOMPARE(handler.seen, (QStringList{QStringLiteral("ok"), QStringLiteral("fail")}));
    QCOMPARE(afterwards, 4);
    QCOMPARE(m_dialogs.texts(),
             (QStringList{QStringLiteral("Second receiver failed."), QStringLiteral("Cannot take \"fail\""),
                          QStringLiteral("Second receiver failed.")}));

    bool ran = false;
    GuardedCall([&] { ran = true; });
    QVERIFY(ran);
    QCOMPARE(m_dialogs.shown().size(), 3);
}

void tst_RirivarApplication::errorRepeatedWhileItsBoxIsUpShowsOnce() {
    FailingReceiver receiver;
    const auto fail = [&] {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
    };

    // While the box is up the same handler fails again, as a paint handler does on every repaint: no second
    // box on top of it.
    receiver.raise = [] { throw ERirivarError(QStringLiteral("Paint failed")); };
    m_dialogs.whileShown = fail;
    fail();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Paint failed.")});
    // Once the box is closed, the same error is shown again.
    fail();
    QCOMPARE(m_dialogs.shown().size(), 2);

    // Different errors while boxes are up are shown on top, but never more than three boxes deep.
    m_dialogs.clear();
    int raised = 0;
    receiver.raise = [&] { throw ERirivarError(QStringLiteral("Failure %1").arg(++raised)); };
    std::function<void()> nest = [&] {
        m_dialogs.whileShown = nest;
        fail();
    };
    m_dialogs.whileShown = nest;
    fail();
    m_dialogs.whileShown = nullptr;
    QCOMPARE(raised, 4);
    QCOMPARE(m_dialogs.texts(), (QStringList{QStringLiteral("Failure 1."), QStringLiteral("Failure 2."),
                                             QStringLiteral("Failure 3.")}));
    QCOMPARE(receiver.handled, 0);
}

void tst_RirivarApplication::errorOnWorkerThreadShownOnUserInterfaceThread() {
    // A handler on a worker thread's event loop fails: its box is shown on the user-interface thread.
    QThread worker;
    FailingReceiver receiver;
    receiver.raise = [] { throw ERirivarError(QStringLiteral("Worker failed")); };
    receiver.moveToThread(&worker);
    struct StopWorker {
        QThread& thread;
        ~StopWorker() {
            thread.quit();
            thread.wait();
        }
    } stop{worker};
    worker.start();
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTRY_COMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Worker failed.")});
    QCOMPARE(m_dialogs.threads, QList<QThread*>{QThread::currentThread()});
}

void tst_RirivarApplication::loginDialogAnswersConnection() {
    // The string's password is wrong: the silent attempt fails, the login dialog comes up with the string's
    // user, and the password typed there opens the connection.
    const PgTestServer pg = PgTestServer::fromEnvironment();
    RIRIVAR_REQUIRE(pg.available(), PgTestServer::missingReason());
    AdoConnection connection;
    connection.setConnectionString(pg.connectionString(QStringLiteral("not-the-password")));
    QString caption, user;
    answerLoginDialog([&](LoginDialog* dialog) {
        caption = dialog->windowTitle();
        user = dialog->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->text();
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtPassword")), pg.password);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    OpenConnection(connection);
    QVERIFY(connection.isConnected());
    QCOMPARE(caption, QStringLiteral("Database Login"));
    QCOMPARE(user, pg.user);
}

void tst_RirivarApplication::loginDialogCancelFailsAttempt() {
    // No database at that place: the second attempt asks for a login (no user in the string), and Cancel
    // makes the attempt fail with its own message.
    const TempSqliteFile missing(QStringLiteral("never-made.db"));
    AdoConnection connection;
    connection.setConnectionString(missing.connectionString());
    QString user = QStringLiteral("<not asked>");
    QString focus;
    answerLoginDialog([&](LoginDialog* dialog) {
        user = dialog->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->text();
        focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    try {
        OpenConnection(connection);
        QFAIL("opened after Cancel");
    } catch (const ERirivarError& e) {
        QCOMPARE(e.message(), QStringLiteral("Login cancelled by the user"));
    }
    QVERIFY(!connection.isConnected());
    QCOMPARE(user, QString());
    QCOMPARE(focus, QStringLiteral("txtUserName"));
    QVERIFY(!QFile::exists(missing.path()));
}

RIRIVAR_TEST_MAIN(tst_RirivarApplication)

#include "tst_RirivarApplication.moc"
