// The silent-server probe over a non-blocking TCP socket with one deadline for the whole attempt.
#include "ServerProbe.h"

#include "ERirivar.h"

#include <chrono>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

//! Milliseconds left until the deadline, at least 0.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

//! Waits for the events on the socket until the deadline; the events seen, 0 when the time ran out.
short waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        const int rc = ::poll(&p, 1, ms);
        if (rc > 0)
            return p.revents;
        if (rc == 0 || (rc < 0 && errno != EINTR))
            return 0;
    }
}

//! The bytes that make a server of the protocol answer.
QByteArray firstMessage(ServerProtocol protocol) {
    switch (protocol) {
    case ServerProtocol::PostgreSql:
        // SSLRequest: length 8, code 80877103; the server answers 'S' or 'N'
        return QByteArray("\x00\x00\x00\x08\x04\xd2\x16\x2f", 8);
    case ServerProtocol::Tds:
        // PRELOGIN packet with the VERSION option only (header 8 bytes, option list 6, version 6)
        return QByteArray("\x12\x01\x00\x14\x00\x00\x01\x00"
                          "\x00\x00\x06\x00\x06\xff"
                          "\x00\x00\x00\x00\x00\x00",
                          20);
    case ServerProtocol::MySql:
    case ServerProtocol::None:
        break;
    }
    return {};
}

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void probeServer(ServerProtocol protocol, const QString& host, int port, int timeoutSeconds) {
    if (protocol == ServerProtocol::None || host.isEmpty() || host.startsWith(u'/') || port <= 0)
        return;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(qMax(1, timeoutSeconds));
    const QString silent =
        QStringLiteral("Cannot connect to %1 port %2: timeout expired (no answer within %3 s)")
            .arg(host)
            .arg(port)
            .arg(qMax(1, timeoutSeconds));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &addresses) !=
        0)
        return; // the driver names the unknown host
    struct Release {
        addrinfo* list;
        ~Release() { ::freeaddrinfo(list); }
    } release{addresses};

    const QByteArray hello = firstMessage(protocol);
    for (addrinfo* a = addresses; a; a = a->ai_next) {
        Socket socket;
        socket.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (socket.fd < 0)
            continue;
        if (::connect(socket.fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS)
                continue; // refused at once: the next address, or the driver's own message
            const short seen = waitFor(socket.fd, POLLOUT, deadline);
            if (seen == 0)
                throw ERirivarError(silent);
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                continue;
        }
        if (!hello.isEmpty() && ::send(socket.fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) < 0)
            return; // the connection broke: the server is there and the driver will say more
        // Alive when anything comes back: an answer, the end of the connection or an error.
        if (waitFor(socket.fd, POLLIN, deadline) == 0)
            throw ERirivarError(silent);
        return;
    }
}
