// Buffered UTF-8 output for reports: collects text in a large buffer and hands it to a device in big
// writes, so writing a million report rows costs little beyond building their text.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace ririvar::cli {

//! Buffered writer over an open device; raises ERirivarError when the device refuses data.
class ReportOutput {
public:
    //! Writes to the given open device, which must outlive this object.
    explicit ReportOutput(QIODevice& device, QString deviceName);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    //! Appends text (encoded as UTF-8).
    ReportOutput& operator<<(const QString& text);
    //! Appends ASCII or UTF-8 bytes.
    ReportOutput& operator<<(const char* text);
    //! Appends a number in decimal.
    ReportOutput& operator<<(qint64 number);
    //! Appends one character.
    ReportOutput& operator<<(QChar c);

    //! Writes out everything buffered; raises on a write error.
    void flush();

private:
    void flushIfFull();

    QIODevice& m_device;  //!< where the bytes go
    QString m_deviceName; //!< named in error messages
    QByteArray m_buffer;  //!< bytes not yet written
};

} // namespace ririvar::cli
