// Delimited query text: writing and reading the "~"-separated, double-quoted one-line form.
#include "uQueryText.h"

namespace {

constexpr char16_t delimiter = u'~';
constexpr char16_t quote = u'"';

//! Blanks and control characters; NUL included, so a line holding one is quoted and survives reading.
bool isBlankOrControl(QChar c) {
    return c.unicode() <= 32;
}

// Unlike isBlankOrControl, NUL is not skipped, so a NUL between items reaches the check in the
// read loop and ends the text.
bool isSkipped(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool needsQuotes(const QString& line) {
    for (const QChar c : line)
        if (isBlankOrControl(c) || c == quote || c == delimiter)
            return true;
    return false;
}

} // namespace

QString LinesToDelimitedText(const QStringList& lines) {
    // An empty line needs no quotes and would be written as nothing, which reads back as zero
    // lines; writing two quotes keeps the one empty line.
    if (lines.size() == 1 && lines.first().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += delimiter;
        const QString& line = lines.at(i);
        // Lines such as "select *" and "from t" both hold a blank, so they are written as "select
        // *"~"from t".
        if (needsQuotes(line)) {
            QString quoted = line;
            quoted.replace(QChar(quote), QStringLiteral("\"\""));
            result += quote + quoted + quote;
        } else {
            result += line;
        }
    }
    return result;
}

QStringList DelimitedTextToLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isSkipped(text.at(p)))
        ++p;
    while (p < n) {
        if (text.at(p).isNull())
            break; // a NUL outside quotes ends the text
        QString item;
        if (text.at(p) == quote) {
            ++p;
            while (p < n) {
                // Inside quotes, two quotes stand for one ("a""b" reads as a"b); a single quote
                // closes the item.
                if (text.at(p) == quote) {
                    if (p + 1 < n && text.at(p + 1) == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p; // closing quote
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            // An empty item between two "~" stops at once here and yields an empty line.
            while (p < n && !isBlankOrControl(text.at(p)) && text.at(p) != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        lines << item;
        while (p < n && isSkipped(text.at(p)))
            ++p;
        if (p < n && text.at(p) == delimiter) {
            // An empty last line is written as nothing after its "~", so "a~" is read back as "a"
            // and "".
            if (p + 1 == n)
                lines << QString();
            ++p;
            while (p < n && isSkipped(text.at(p)))
                ++p;
        }
    }
    return lines;
}
