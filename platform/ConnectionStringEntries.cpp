// Connection string entries with their places in the text, and the masking of secret values.
#include "ConnectionStringEntries.h"

#include <algorithm>

namespace {

bool isBlank(QChar c) {
    return c.isSpace();
}

} // namespace

// Reads the text in one pass with a single index, and each turn of the loop consumes one entry
// together with its ";". Even an empty entry moves the index on, so the loop always ends. For
// example, `Password = "a""b" ; x` gives the entry Password with value a"b, whose written range
// runs from the opening quote to just past the closing one, and then the entry x with an empty
// value.
ConnectionStringEntries ConnectionStringEntries::parse(const QString& text) {
    ConnectionStringEntries result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // name up to "=" or ";"
        const qsizetype start = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        ConnectionStringEntry entry;
        entry.name = text.mid(start, i - start).trimmed();
        if (i < n && text[i] == u'=') {
            ++i;
            // Blanks after "=" are skipped first, so valueStart points at the first character
            // actually written, such as a quote or brace.
            while (i < n && isBlank(text[i]) && text[i] != u';')
                ++i;
            entry.valueStart = i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'' || text[i] == u'{')) {
                // A value opened with "{" closes with "}"; a value opened with a quote closes with
                // the same quote.
                const QChar close = text[i] == u'{' ? QChar(u'}') : text[i];
                ++i;
                while (i < n) {
                    if (text[i] == close) {
                        // For example, {a}}b} reads as a}b, and 'it''s' reads as it's.
                        if (i + 1 < n && text[i + 1] == close) { // doubled: one literal
                            entry.value += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    entry.value += text[i++];
                }
                // Anything between the closing quote and the ";" is passed over and is not added
                // to the value.
                while (i < n && text[i] != u';') // anything after the closing quote up to ";"
                    ++i;
            } else {
                while (i < n && text[i] != u';')
                    ++i;
                // Leading blanks were already skipped, so trimming here removes only the trailing
                // ones.
                entry.value = text.mid(entry.valueStart, i - entry.valueStart).trimmed();
            }
            entry.valueEnd = i;
            // Backing up over trailing blanks means that masking keeps the spaces written before
            // ";" and replaces only the value itself.
            while (entry.valueEnd > entry.valueStart && isBlank(text[entry.valueEnd - 1]))
                --entry.valueEnd;
        } else {
            // A name with no "=" gets an empty value range at the position where the name ends.
            entry.valueStart = entry.valueEnd = i;
        }
        if (i < n && text[i] == u';')
            ++i;
        // Blank names are dropped here, such as the empty pieces of ";;" or an entry like "=x".
        if (!entry.name.isEmpty())
            result.m_entries.append(entry);
    }
    return result;
}

// This is a linear scan, so when a name appears twice the first entry wins.
QString ConnectionStringEntries::value(const QString& name) const {
    for (const auto& e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.value;
    return {};
}

// Presence decides, not content: with "Data Source=;DBQ=x", the list {Data Source, DBQ} gives an
// empty string and not x.
QString ConnectionStringEntries::value(const QStringList& names) const {
    for (const QString& n : names)
        if (contains(n))
            return value(n);
    return {};
}

bool ConnectionStringEntries::contains(const QString& name) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const ConnectionStringEntry& e) {
        return e.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// This is a substring test, so any name containing one of these parts counts as a secret.
bool isSecretName(const QString& name) {
    for (const char* part : {"password", "passwd", "pwd", "secret"})
        if (name.contains(QLatin1StringView(part), Qt::CaseInsensitive))
            return true;
    return false;
}

QString maskConnectionString(const QString& text) {
    QString out = text;
    const ConnectionStringEntries parsed = ConnectionStringEntries::parse(text);
    const QList<ConnectionStringEntry>& entries = parsed.entries();
    // from the end, so earlier positions stay valid
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // An empty value is not masked, so Password= and Password="" appear as written.
        if (isSecretName(it->name) && !it->value.isEmpty())
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("***"));
    }
    return out;
}

QStringList connectionStringSecrets(const QString& text) {
    QStringList secrets;
    const ConnectionStringEntries parsed = ConnectionStringEntries::parse(text);
    for (const ConnectionStringEntry& e : parsed.entries()) {
        if (!isSecretName(e.name))
            continue;
        if (e.value.isEmpty())
            continue;
        if (!secrets.contains(e.value))
            secrets << e.value;
        // The written form keeps quotes and braces and doubled characters, for example {a}}b} next
        // to the parsed a}b, so a message echoing either form can be cleaned.
        const QString written = text.mid(e.valueStart, e.valueEnd - e.valueStart);
        if (!secrets.contains(written))
            secrets << written;
    }
    return secrets;
}

QString withoutSecrets(const QString& message, const QStringList& secrets) {
    QStringList ordered = secrets;
    // Replacing longer secrets first means a secret that contains a shorter one is masked whole,
    // for example abcd12 before abcd.
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString out = message;
    for (const QString& secret : std::as_const(ordered)) {
        if (secret.isEmpty())
            continue;
        if (secret.size() >= 4) {
            out.replace(secret, QStringLiteral("***"));
            continue;
        }
        // A very short secret is masked where it stands alone, not inside words ("x" in "expired").
        qsizetype from = 0;
        // After a replacement the search resumes just past the inserted "***", so the mask itself
        // is never searched again.
        while ((from = out.indexOf(secret, from)) >= 0) {
            const qsizetype end = from + secret.size();
            // The occurrence counts as standing alone only when no letter or digit touches it on
            // either side; the start and end of the text count as boundaries.
            const bool alone = (from == 0 || !out.at(from - 1).isLetterOrNumber()) &&
                               (end == out.size() || !out.at(end).isLetterOrNumber());
            if (alone) {
                out.replace(from, secret.size(), QStringLiteral("***"));
                from += 3;
            } else {
                // An occurrence inside a word is left alone, and the search continues after it.
                from = end;
            }
        }
    }
    return out;
}
