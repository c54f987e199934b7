// Buffered UTF-8 output for reports: collects text in a large buffer and hands it to a device in big
// writes, so writing a million report rows costs little beyond building their text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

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

    //! How appendText() writes a text.
    enum class Escaping {
        None, //!< as it stands
        Html, //!< &, <, >, " and ' as HTML entities
        Csv   //!< RFC 4180: in double quotes with inner quotes doubled when it holds a comma, quote, CR or LF
    };
    //! Appends text encoded as UTF-8 straight into the buffer, escaped as asked; no intermediate strings, so
    //! the per-value cost of large reports stays small.
    void appendText(QStringView text, Escaping escaping);

    //! Writes out everything buffered; raises on a write error.
    void flush();

private:
    void flushIfFull();

    QIODevice& m_device;  //!< where the bytes go
    QString m_deviceName; //!< named in error messages
    QByteArray m_buffer;  //!< bytes not yet written
};

} // namespace ririvar::cli
