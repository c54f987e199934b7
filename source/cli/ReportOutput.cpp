// Buffered UTF-8 report output.
#include "ReportOutput.h"

#include "ERirivar.h"

#include <QIODevice>

namespace ririvar::cli {

namespace {
// Flush threshold: once an append leaves at least 256 KiB buffered, flushIfFull writes everything
// out, so each device write is large.
constexpr qsizetype bufferLimit = 256 * 1024;
}

ReportOutput::ReportOutput(QIODevice& device, QString deviceName)
    : m_device(device)
    , m_deviceName(std::move(deviceName)) {
    // The extra 4 KiB of slack lets the append that crosses the limit usually land without a
    // reallocation; a longer text still grows the buffer.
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
    // Going through QString makes a non-ASCII character come out as its multi-byte UTF-8 form
    // rather than as a single byte.
    return *this << QString(c);
}

void ReportOutput::appendText(QStringView text, Escaping escaping) {
    bool quoted = false;
    if (escaping == Escaping::Csv) {
        for (const QChar c : text) {
            if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
                quoted = true;
                break;
            }
        }
    }
    // Worst case per UTF-16 unit: 6 bytes ("&quot;"); plus the two quotes.
    const qsizetype start = m_buffer.size();
    // The buffer is grown to the worst case and cut back to the bytes actually written at the end;
    // for example "a<b" in HTML grows it by 3*6+2 = 20 bytes, writes "a&lt;b" (6 bytes) and is
    // then shrunk by 14.
    m_buffer.resize(start + text.size() * 6 + 2);
    char* out = m_buffer.data() + start;
    if (quoted)
        *out++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    auto put = [&out](const char* s) {
        while (*s)
            *out++ = *s++;
    };
    for (; p < end; ++p) {
        const char16_t c = *p;
        // Only ASCII can need escaping: HTML turns the five special characters into entities,
        // quoted CSV doubles each double quote, and everything else is copied as one byte.
        if (c < 0x80) {
            if (escaping == Escaping::Html) {
                switch (c) {
                case u'&':
                    put("&amp;");
                    continue;
                case u'<':
                    put("&lt;");
                    continue;
                case u'>':
                    put("&gt;");
                    continue;
                case u'"':
                    put("&quot;");
                    continue;
                case u'\'':
                    put("&#39;");
                    continue;
                default:
                    break;
                }
            } else if (quoted && c == u'"') {
                *out++ = '"';
            }
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // A high surrogate followed by a low one forms one code point above U+FFFF, written as
            // four bytes, and p steps past the pair; a high surrogate at the end or before another
            // unit falls through to the U+FFFD branch.
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            ++p;
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form: it becomes U+FFFD, as QString::toUtf8 does.
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    if (quoted)
        *out++ = '"';
    m_buffer.resize(out - m_buffer.data());
    flushIfFull();
}

void ReportOutput::flushIfFull() {
    if (m_buffer.size() >= bufferLimit)
        flush();
}

void ReportOutput::flush() {
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        // write may accept fewer bytes than offered, so the loop carries on from the first
        // unwritten byte.
        const qint64 written = m_device.write(m_buffer.constData() + done, m_buffer.size() - done);
        // The buffer is cleared before raising, so a later flush, such as the destructor's, does
        // not try the same bytes again.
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
