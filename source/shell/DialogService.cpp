// Dialog service: the Qt implementation and the process-wide installation point.
#include "DialogService.h"

#include "ArrowCursorScope.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Not owned. When it is nullptr, Dialogs() falls back to its function-local QtDialogService.
DialogService* installed = nullptr;

// Icon::None, and any value outside the listed enumerators, leave the switch and end at NoIcon.
QMessageBox::Icon qtIcon(DialogService::Icon icon) {
    switch (icon) {
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::Warning:
        return QMessageBox::Warning;
    case DialogService::Icon::Critical:
        return QMessageBox::Critical;
    case DialogService::Icon::Question:
        return QMessageBox::Question;
    case DialogService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogService::message(const QString& text, const QString& caption, Icon icon) {
    // The scope lasts for the whole exec(). The box's own event loop runs with the arrow cursor,
    // and the lifted cursors come back when the function returns, also during unwinding.
    const ArrowCursorScope arrow;
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtDialogService::askYesNo(const QString& text, const QString& caption) {
    const ArrowCursorScope arrow;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Any result other than Yes counts as No, including a box closed without pressing a button.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogService::inputText(const QString& caption, const QString& prompt,
                                                  const QString& text) {
    const ArrowCursorScope arrow;
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, text, &ok);
    // ok is false only on Cancel. An empty text accepted with OK is still returned, unlike the
    // file dialogs, where an empty text means Cancel.
    if (!ok)
        return std::nullopt;
    return answer;
}

QString QtDialogService::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    const ArrowCursorScope arrow;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogService::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    const ArrowCursorScope arrow;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

DialogService& Dialogs() {
    if (installed)
        return *installed;
    // Created on first use only when nothing is installed, and kept until the process ends.
    static QtDialogService qtService;
    return qtService;
}

DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = installed;
    // There is no stack of services: the caller keeps the returned pointer and hands it back, as
    // DialogServiceScope does.
    installed = service;
    return previous;
}
