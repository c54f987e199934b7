// Turns the stop signals a desktop session or a terminal sends (SIGTERM, SIGINT, SIGHUP) into a Qt signal on
// the user-interface thread, so the program closes its window the ordinary way and saves its settings
// instead of dying where it stands. The handler only writes one byte to a pipe; the rest happens in the
// event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

//! While it exists, SIGTERM, SIGINT and SIGHUP emit stopRequested() instead of ending the process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    //! Installs the handlers (one StopSignals per process).
    explicit StopSignals(QObject* parent = nullptr);
    //! Puts the previous handlers back.
    ~StopSignals() override;

Q_SIGNALS:
    //! A stop signal arrived; Signal is its number.
    void stopRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr; //!< watches the pipe's reading end
};
