// Reading small configuration files (data link files, freetds.conf) safely: only regular files are opened
// (a FIFO would block the program, a device such as /dev/zero would never end), and only up to a size bound.
#pragma once

#include <QByteArray>
#include <QString>

//! The whole content of a regular file of at most maxBytes bytes. Raises ERirivarError naming the file as
//! `what` ("the data link file \"x.udl\"") when it cannot be opened, is not a regular file, or is larger.
[[nodiscard]] QByteArray readRegularFile(const QString& path, qint64 maxBytes, const QString& what);
