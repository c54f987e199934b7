// Rewriting of bracketed names for databases that quote names otherwise.
#include "SqlDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace {

//! Rewrites bracketed names into `quote`; with `onlyWithBracket`, only the names that hold a "]".
QString rewriteBracketedNames(const QString& sql, QChar quote, bool onlyWithBracket) {
    // One left-to-right pass over the text. Literals, quoted names and comments are copied
    // unchanged, so a bracket inside them is never rewritten. Each other character is copied as it
    // is unless it opens a bracketed name.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // "$" counts as part of a word, so a bracket right after a name such as x$ is read as a
    // subscript.
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') { // literal or quoted name: copied up to its end
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stays inside the literal: 'it''s' is copied whole. An
                    // unclosed literal runs to the end, and qMin keeps the copy inside the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // The comment is copied up to the newline, which the next round copies as a plain
        // character.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') { // line comment
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') { // block comment
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment takes the rest of the text.
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'[') {
            // This looks at the output already written, so after a rewritten name the character
            // before is the new quote, not "]". At the start of the text a blank is assumed, so a
            // leading bracket opens a name.
            const QChar before = out.isEmpty() ? QChar(u' ') : out.back();
            // In a[1], "a" comes before, so "[" is copied as a plain character and "1]" follows
            // unchanged.
            const bool subscript = isWordChar(before) || before == u']' || before == u')';
            // The name ends at the first "]" that is not doubled.
            QString name;
            qsizetype close = i + 1;
            while (close < n) {
                if (sql[close] == u']') {
                    // "]]" adds one "]" to the name: [a]]b] gives the name a]b, and close ends on
                    // the last "]".
                    if (close + 1 < n && sql[close + 1] == u']') {
                        name += u']';
                        close += 2;
                        continue;
                    }
                    break;
                }
                name += sql[close];
                ++close;
            }
            // An unclosed bracket, an empty [] or a subscript is not rewritten. Only "[" is
            // copied, and the scan goes on with the next character.
            if (!subscript && close < n && !name.isEmpty()) {
                // In SqliteBrackets mode, a name without "]" keeps its brackets exactly as
                // written.
                if (onlyWithBracket && !name.contains(u']')) {
                    out += QStringView(sql).mid(i, close + 1 - i);
                } else {
                    // Quote characters inside the name are doubled: [say "hi"] becomes "say
                    // ""hi""".
                    name.replace(quote, QString(2, quote));
                    out += quote + name + quote;
                }
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString requoteBracketedNames(const QString& sql, QChar quote) {
    return rewriteBracketedNames(sql, quote, false);
}

NameQuoting nameQuotingForDbms(const QString& dbmsName) {
    const QString name = dbmsName.trimmed();
    // The product name is matched by case-insensitive prefix after trimming. Anything else,
    // including an empty name, keeps the brackets.
    if (name.startsWith(QLatin1StringView("PostgreSQL"), Qt::CaseInsensitive))
        return NameQuoting::DoubleQuotes;
    if (name.startsWith(QLatin1StringView("MySQL"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1StringView("MariaDB"), Qt::CaseInsensitive))
        return NameQuoting::BackQuotes;
    if (name.startsWith(QLatin1StringView("SQLite"), Qt::CaseInsensitive))
        return NameQuoting::SqliteBrackets;
    return NameQuoting::Brackets;
}

QString withNameQuoting(const QString& sql, NameQuoting quoting) {
    switch (quoting) {
    case NameQuoting::SqliteBrackets:
        return rewriteBracketedNames(sql, u'"', true);
    case NameQuoting::DoubleQuotes:
        return rewriteBracketedNames(sql, u'"', false);
    case NameQuoting::BackQuotes:
        return rewriteBracketedNames(sql, u'`', false);
    case NameQuoting::Brackets:
        break;
    }
    // Brackets, and any case not listed, return the text untouched.
    return sql;
}

QString odbcDbmsName(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1StringView("QODBC") || !db.driver())
        return {};
    const QVariant handle = db.driver()->handle();
    // QODBC hands out its connection handle as an SQLHANDLE, a void*.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    // The variant holds the pointer value itself, and it is copied out as the connection handle.
    const SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!hdbc)
        return {};
    // The buffer is zeroed, so the text always ends in NUL. A name too long for 256 bytes is cut
    // by the driver, which still counts as success. The returned length is not used.
    SQLCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, buffer, SQLSMALLINT(sizeof buffer), &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

namespace {

//! Replaces #m/d/yyyy[ h:mm[:ss] [AM|PM]]# outside string literals and quoted names by an ISO text literal.
QString isoDateLiterals(const QString& sql) {
    // The leading ^ anchors the match at the "#" being looked at, because the match runs on the
    // text from that position on.
    static const QRegularExpression literal(QStringLiteral(
        R"(^#\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*#)"));
    QString out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            // The first closing character ends the skip. A doubled quote reads as two adjacent
            // literals, which copies the same text.
            qsizetype j = sql.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'#') {
            const QRegularExpressionMatch m = literal.match(QStringView(sql).mid(i));
            if (m.hasMatch()) {
                int year = m.captured(3).toInt();
                if (m.captured(3).size() <= 2)
                    year += year < 30 ? 2000 : 1900; // Access's two-digit year window
                // When the time groups are absent, captured gives empty text, which reads as 0, so
                // the result ends in 00:00:00.
                int hour = m.captured(4).toInt();
                const QString half = m.captured(7).toUpper();
                // 1 PM gives 13, 12 PM stays 12, and 12 AM gives 0. Example: #3/7/98 2:05 PM#
                // gives '1998-03-07 14:05:00', month first.
                if (half == QLatin1StringView("PM") && hour < 12)
                    hour += 12;
                if (half == QLatin1StringView("AM") && hour == 12)
                    hour = 0;
                out += QStringLiteral("'%1-%2-%3 %4:%5:%6'")
                           .arg(year, 4, 10, QChar(u'0'))
                           .arg(m.captured(1).toInt(), 2, 10, QChar(u'0'))
                           .arg(m.captured(2).toInt(), 2, 10, QChar(u'0'))
                           .arg(hour, 2, 10, QChar(u'0'))
                           .arg(m.captured(5).toInt(), 2, 10, QChar(u'0'))
                           .arg(m.captured(6).toInt(), 2, 10, QChar(u'0'));
                // The whole match is skipped, including the closing "#". A "#" that does not match
                // is copied as a plain character below.
                i += m.capturedLength();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString accessSqlForSqlite(const QString& sql) {
    // Dates are rewritten before TOP is looked for.
    QString text = isoDateLiterals(sql);
    // TOP is recognised only at the very start of the text, after SELECT and an optional DISTINCT.
    static const QRegularExpression top(QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(text);
    if (m.hasMatch()) {
        QString rest = text.mid(m.capturedLength());
        // Trailing blanks and semicolons are dropped so that LIMIT ends the statement: "SELECT TOP
        // 5 * FROM t;" becomes "SELECT * FROM t LIMIT 5".
        while (!rest.isEmpty() && (rest.back().isSpace() || rest.back() == u';'))
            rest.chop(1);
        text = m.captured(1) + rest + QStringLiteral(" LIMIT ") + m.captured(2);
    }
    return text;
}
