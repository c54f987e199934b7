// Dialog service: the Qt implementation and the process-wide installation point.
#include "DialogService.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <vector>

namespace {

DialogService* installed = nullptr;

//! Lifts every override cursor while a modal box is up and puts them back afterwards.
class ArrowWhileShown {
public:
    ArrowWhileShown() {
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            m_saved.push_back(*c);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~ArrowWhileShown() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            QGuiApplication::setOverrideCursor(*it);
    }
    ArrowWhileShown(const ArrowWhileShown&) = delete;
    ArrowWhileShown& operator=(const ArrowWhileShown&) = delete;

private:
    std::vector<QCursor> m_saved;
};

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
    ArrowWhileShown arrow;
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtDialogService::askYesNo(const QString& text, const QString& caption) {
    ArrowWhileShown arrow;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogService::inputText(const QString& caption, const QString& prompt,
                                                  const QString& text) {
    ArrowWhileShown arrow;
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QString QtDialogService::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    ArrowWhileShown arrow;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogService::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    ArrowWhileShown arrow;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

DialogService& Dialogs() {
    if (installed)
        return *installed;
    static QtDialogService qtService;
    return qtService;
}

DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = installed;
    installed = service;
    return previous;
}
