// Bounded reading of regular files through a non-blocking open, so that opening a FIFO cannot wait for a
// writer and the file's kind is checked on the opened file itself.
#include "RegularFile.h"

#include "ERirivar.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray readRegularFile(const QString& path, qint64 maxBytes, const QString& what) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ERirivarError(
            QStringLiteral("Cannot read %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ERirivarError(
            QStringLiteral("Cannot read %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        throw ERirivarError(QStringLiteral("Cannot read %1: it is not a regular file").arg(what));
    const QString tooLarge =
        QStringLiteral("Cannot read %1: it is larger than %2 bytes").arg(what).arg(maxBytes);
    if (st.st_size > maxBytes)
        throw ERirivarError(tooLarge);
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size) + 1); // one more byte shows a file that grew meanwhile
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                throw ERirivarError(tooLarge);
            bytes.resize(qMin<qint64>(maxBytes + 1, filled * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ERirivarError(
                QStringLiteral("Cannot read %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        throw ERirivarError(tooLarge);
    bytes.truncate(filled);
    return bytes;
}
