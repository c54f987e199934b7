// The exception guard: turning an escaped error into the error display.
#include "ExceptionGuard.h"

#include "ERirivar.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

//! Deepest nesting of error boxes (an error raised while boxes are up shows one more box on top).
constexpr int maxNestedBoxes = 3;

//! The messages of the error boxes on screen, outermost first (user-interface thread only).
QStringList& messagesOnScreen() {
    static QStringList messages;
    return messages;
}

void writeToStandardError(const QString& why, const QString& message) {
    std::fprintf(stderr, "%s: %s\n", why.toLocal8Bit().constData(), message.toLocal8Bit().constData());
}

void showOnThisThread(const QString& message) {
    QStringList& onScreen = messagesOnScreen();
    if (onScreen.contains(message)) {
        writeToStandardError(QStringLiteral("error raised again while its box is up"), message);
        return;
    }
    if (onScreen.size() >= maxNestedBoxes) {
        writeToStandardError(QStringLiteral("error raised while too many error boxes are up"), message);
        return;
    }
    onScreen.append(message);
    try {
        ShowException(message);
    } catch (...) {
        writeToStandardError(QStringLiteral("error that could not be shown"), message);
    }
    onScreen.removeLast();
}

} // namespace

QString ExceptionMessage(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ERirivarError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred");
}

void HandleException(const std::exception_ptr& error) noexcept {
    try {
        const QString message = ExceptionMessage(error);
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            // Boxes belong to the user-interface thread: show it there once this thread's work is done.
            QMetaObject::invokeMethod(
                app, [message] { showOnThisThread(message); }, Qt::QueuedConnection);
            return;
        }
        showOnThisThread(message);
    } catch (...) {
        std::fputs("error that could not be shown\n", stderr);
    }
}
