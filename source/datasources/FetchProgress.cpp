// Fetch progress on a worker thread.
#include "FetchProgress.h"

#include "ExceptionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <thread>

TfrmFetchProgress::TfrmFetchProgress(const std::atomic<qint64>& rowsRead, std::atomic<bool>& cancel,
                                     QWidget* parent)
    : QDialog(parent)
    , lblRows(new QLabel(this))
    , lblElapsed(new QLabel(this))
    , btnCancel(new QPushButton(tr("Cancel"), this))
    , m_rowsRead(rowsRead)
    , m_cancel(cancel) {
    // The clock starts when the dialog is built, before the worker thread starts, so the elapsed
    // time counts the whole fetch and not just the time the dialog has been visible.
    m_clock.start();
    setObjectName(QStringLiteral("frmFetchProgress"));
    setWindowTitle(tr("Fetching data"));
    // CustomizeWindowHint with only a title hint gives a title bar without close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::ApplicationModal);
    lblRows->setObjectName(QStringLiteral("lblRows"));
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRows);
    layout->addWidget(lblElapsed);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    refresh();
}

void TfrmFetchProgress::refresh() {
    // For example, 125000 ms gives 125 seconds, shown as "2:05"; the minutes are not limited to
    // 59.
    const qint64 seconds = m_clock.elapsed() / 1000;
    lblRows->setText(
        tr("Rows fetched: %1").arg(QLocale().toString(m_rowsRead.load(std::memory_order_relaxed))));
    lblElapsed->setText(
        tr("Elapsed time: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void TfrmFetchProgress::btnCancelClick() {
    // Only the flag is raised and the button disabled; the worker has to notice the flag and stop,
    // and the dialog stays open until then, so repeated clicks change nothing.
    m_cancel.store(true, std::memory_order_relaxed);
    btnCancel->setEnabled(false);
    btnCancel->setText(tr("Cancelling..."));
}

void TfrmFetchProgress::reject() {
    // Escape or the window's close button: the same as Cancel; the dialog goes when the work has stopped.
    btnCancelClick();
}

namespace {

//! Drops mouse, key and wheel input for every widget outside the allowed dialog.
class UserInputFilter : public QObject {
public:
    explicit UserInputFilter(const QPointer<QWidget>& allowed)
        : m_allowed(allowed) {}

protected:
    // The filter is installed on the application, so it sees events for every object; returning
    // true drops the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // While the dialog is hidden, inDialog is false for every widget, so all such input is
            // dropped, including any aimed at the dialog.
            const bool inDialog = m_allowed && widget && m_allowed->isVisible() &&
                                  (widget == m_allowed || m_allowed->isAncestorOf(widget));
            if (event->type() == QEvent::Close)
                return widget && widget->isWindow() && !inDialog; // no window closes under a running fetch
            return !inDialog;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_allowed;
};

} // namespace

void RunWithFetchProgress(const std::function<void()>& work, const std::atomic<qint64>& rowsRead,
                          std::atomic<bool>& cancel, QWidget* dialogParent, int showAfterMs) {
    // The dialog is created before the worker starts, so the dialog's clock and the work begin
    // together.
    TfrmFetchProgress dialog(rowsRead, cancel, dialogParent ? dialogParent->window() : nullptr);
    UserInputFilter filter{QPointer<QWidget>(&dialog)};
    qApp->installEventFilter(&filter);

    QEventLoop loop;
    std::atomic<bool> done{false};
    // Written only by the worker and read only after join(), so the two threads never use it at
    // the same time.
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // done is set before the quit is queued, so when the loop wakes, the while condition below
        // already sees it.
        done.store(true);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    QTimer showTimer;
    showTimer.setSingleShot(true);
    showTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    // The check for done stops the dialog from flashing up when the work ends just as the timer
    // fires.
    QObject::connect(&showTimer, &QTimer::timeout, &dialog, [&] {
        if (!done.load())
            dialog.show();
    });
    showTimer.start(showAfterMs);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (dialog.isVisible())
            dialog.refresh();
    });
    tick.start(100);

    // If the worker finishes before the first check, exec() is skipped entirely; otherwise each
    // quit is followed by a check of done.
    while (!done.load())
        loop.exec();
    // The worker captures these locals by reference, so it must be joined before they leave scope
    // and before the exception is raised again.
    worker.join();
    tick.stop();
    showTimer.stop();
    qApp->removeEventFilter(&filter);
    dialog.hide();
    // Raised on the calling thread only after the filter is removed and the dialog hidden.
    if (failure)
        std::rethrow_exception(failure);
}
