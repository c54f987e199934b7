// A small SQL scanner: words outside strings, quoted names and comments, and statement ends.
#include "ReadOnlySql.h"

#include "ERirivar.h"

#include <QStringList>

namespace ririvar::cli {

namespace {

// The first word of the statement must be one of these, unless the query begins with "(".
const QStringList readingStarts = {"SELECT", "WITH", "VALUES", "TABLE", "SHOW"};
// REPLACE is left out: it is also a string function, and REPLACE INTO is caught by INTO.
const QStringList writingWords = {"INSERT", "UPDATE", "DELETE",   "MERGE", "INTO",  "CREATE",
                                  "DROP",   "ALTER",  "TRUNCATE", "GRANT", "REVOKE"};

// "$" counts as part of a word, so names such as "a$b" are one word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

void checkReadOnlySql(const QString& sql) {
    QStringList words; // upper-cased words of the first statement, in order
    bool statementEnded = false;
    bool startsWithParenthesis = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Called with i on the opening quote. A doubled closing quote stays inside, except for "]"; an
    // unclosed quote runs to the end of the text.
    auto skipQuoted = [&](QChar close) {
        ++i;
        while (i < n) {
            if (sql.at(i) == close) {
                if (i + 1 < n && sql.at(i + 1) == close && close != QLatin1Char(']')) {
                    i += 2; // doubled quote inside
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment runs to the end of the text.
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (statementEnded) {
            throw ERirivarError(QStringLiteral("only one statement is run; remove what follows the \";\""));
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            skipQuoted(c);
        } else if (c == QLatin1Char('[')) {
            skipQuoted(QLatin1Char(']'));
        } else if (c == QLatin1Char(';')) {
            statementEnded = true;
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            words << sql.mid(start, i - start).toUpper();
        } else {
            // A "(" before any word lets a query such as "(SELECT ...) UNION ..." pass the
            // first-word check; the writing words are still checked.
            if (words.isEmpty() && c == QLatin1Char('('))
                startsWithParenthesis = true;
            ++i;
        }
    }
    if (words.isEmpty())
        throw ERirivarError(QStringLiteral("the query is empty"));
    if (!startsWithParenthesis && !readingStarts.contains(words.first()))
        throw ERirivarError(
            QStringLiteral("only queries that read are run (SELECT, WITH, VALUES, TABLE, SHOW); "
                           "this one begins with %1")
                .arg(words.first()));
    // Any writing word outside strings, quoted names and comments refuses the query, e.g. "SELECT
    // * INTO t FROM s"; a quoted name such as [Update] is not a word and passes.
    for (const QString& word : std::as_const(words)) {
        if (writingWords.contains(word))
            throw ERirivarError(
                QStringLiteral("only queries that read are run; this one contains %1").arg(word));
    }
}

} // namespace ririvar::cli
