// Stop signals delivered through a pipe to the event loop.
#include "StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shared with the signal handler, which can reach only globals. The handler writes into index 0
// and the event loop reads from index 1.
int pipeEnds[2] = {-1, -1};
constexpr std::array<int, 3> stopSignals = {SIGTERM, SIGINT, SIGHUP};
// The handlers found at construction, kept in the order of stopSignals and put back by the
// destructor.
struct sigaction previous[stopSignals.size()];

// Calls only write(), since a handler may use only async-signal-safe functions. The non-blocking
// end means the handler never waits.
void onSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return; // without the pipe the signals keep their default effect
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    for (std::size_t i = 0; i < stopSignals.size(); ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(stopSignals[i], &action, &previous[i]);
    }
}

StopSignals::~StopSignals() {
    // Without a notifier the socket pair failed and no handler was installed, so there is nothing
    // to restore or close.
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < stopSignals.size(); ++i)
        ::sigaction(stopSignals[i], &previous[i], nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::readSignal() {
    unsigned char byte = 0;
    // Reads until the non-blocking end is empty, so several signals arriving together each emit
    // once.
    while (::read(pipeEnds[1], &byte, 1) == 1)
        Q_EMIT stopRequested(byte);
}
