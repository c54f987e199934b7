// Progress of a long fetch: the copy of a query's result runs on a worker thread while the user-interface
// thread keeps painting; after a second without completion a modal dialog shows the rows fetched so far and
// the elapsed time, with Cancel. User input meant for any other window is dropped meanwhile.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <functional>

class QLabel;
class QPushButton;

//! The modal "Fetching data" dialog.
class TfrmFetchProgress : public QDialog {
    Q_OBJECT
public:
    //! Reads rowsRead and raises cancel (when the user presses Cancel, Escape or closes the window).
    TfrmFetchProgress(const std::atomic<qint64>& rowsRead, std::atomic<bool>& cancel,
                      QWidget* parent = nullptr);

    //! Shows the current row count and the elapsed time.
    void refresh();
    //! Time since the dialog was created (the start of the copy).
    [[nodiscard]] qint64 elapsedMs() const { return m_clock.elapsed(); }

    void reject() override;

private:
    void btnCancelClick();

    QLabel* lblRows;        //!< "Rows fetched: n"
    QLabel* lblElapsed;     //!< "Elapsed time: m:ss"
    QPushButton* btnCancel; //!< stops the fetch
    const std::atomic<qint64>& m_rowsRead;
    std::atomic<bool>& m_cancel;
    QElapsedTimer m_clock;
};

//! Runs work on a worker thread; meanwhile the calling (user-interface) thread processes events, shows
//! the progress dialog (owned by dialogParent's window) once the work has taken longer than showAfterMs,
//! refreshes it every 100 ms, and drops user input meant for anything but that dialog. Returns when the work
//! has ended; an error of the work is raised again here. Work must not touch widgets.
void RunWithFetchProgress(const std::function<void()>& work, const std::atomic<qint64>& rowsRead,
                          std::atomic<bool>& cancel, QWidget* dialogParent, int showAfterMs = 1000);
