// Driving modal dialogs from a GUI test: an action waits for the dialog with a given object name to be the
// active modal widget and then runs on it (clicks a button, fills a field). Actions for nested dialogs are
// queued before the outer one is opened. A dialog nobody answers within the time limit is rejected, so a
// test fails instead of hanging, and the miss is recorded.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace modalscript {

//! Problems met (a dialog that never came); tests check it is empty.
inline QStringList& misses() {
    static QStringList list;
    return list;
}

//! Runs act on the modal dialog named name once it is the active modal widget (within limitMs).
inline void whenShown(const QString& name, std::function<void(QWidget*)> act, int limitMs = 15000) {
    auto* poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act = std::move(act), clock, limitMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        } else if (clock->elapsed() > limitMs) {
            poll->stop();
            poll->deleteLater();
            misses() << QStringLiteral("no dialog %1 (active modal: %2)")
                            .arg(name, modal ? modal->objectName() : QStringLiteral("none"));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    poll->start(10);
}

//! The child of a dialog with that object name and type.
template <typename T> T* child(QWidget* dialog, const char* name) {
    T* found = dialog->findChild<T*>(QLatin1String(name));
    if (!found)
        misses() << QStringLiteral("no %1 in %2").arg(QLatin1String(name), dialog->objectName());
    return found;
}

} // namespace modalscript
