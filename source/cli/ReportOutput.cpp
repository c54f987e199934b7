// Buffered UTF-8 report output.
#include "ReportOutput.h"

#include "ERirivar.h"

#include <QIODevice>

namespace ririvar::cli {

namespace {
constexpr qsizetype bufferLimit = 256 * 1024;
}

ReportOutput::ReportOutput(QIODevice& device, QString deviceName)
    : m_device(device)
    , m_deviceName(std::move(deviceName)) {
    m_buffer.reserve(bufferLimit + 4096);
}

ReportOutput::~ReportOutput() {
    // Callers flush explicitly to see errors; a destructor must not throw.
    try {
        flush();
    } catch (...) {
    }
}

ReportOutput& ReportOutput::operator<<(const QString& text) {
    m_buffer.append(text.toUtf8());
    flushIfFull();
    return *this;
}

ReportOutput& ReportOutput::operator<<(const char* text) {
    m_buffer.append(text);
    flushIfFull();
    return *this;
}

ReportOutput& ReportOutput::operator<<(qint64 number) {
    m_buffer.append(QByteArray::number(number));
    flushIfFull();
    return *this;
}

ReportOutput& ReportOutput::operator<<(QChar c) {
    return *this << QString(c);
}

void ReportOutput::flushIfFull() {
    if (m_buffer.size() >= bufferLimit)
        flush();
}

void ReportOutput::flush() {
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const qint64 written = m_device.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0) {
            m_buffer.clear();
            throw ERirivarError(QStringLiteral("cannot write the report to %1: %2")
                                    .arg(m_deviceName, m_device.errorString()));
        }
        done += written;
    }
    m_buffer.clear();
}

} // namespace ririvar::cli
