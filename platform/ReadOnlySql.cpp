// A small SQL scanner per reading: words outside strings, quoted names and comments, and statement ends.
#include "ReadOnlySql.h"

#include "ERirivar.h"

#include <QStringList>

#include <QList>

namespace {

//! One way of reading SQL text: which quotes, comments and parameters a database knows.
struct Reading {
    bool nestedComments = false;       //!< /* /* */ */ is one comment
    bool dollarQuotes = false;         //!< $$...$$ and $tag$...$tag$ strings
    bool escapeStrings = false;        //!< E'...' strings take backslash escapes
    bool backslashStrings = false;     //!< every '...' string takes backslash escapes
    bool backslashIdentifiers = false; //!< "..." takes backslash escapes too (MySQL's double-quoted strings)
    bool brackets = false;             //!< [name]
    bool bracketDoubling = false;      //!< ]] inside [...] is one ]
    bool backticks = false;            //!< `name`
    bool hashComments = false;         //!< # starts a comment to the end of the line
    bool dashNeedsBlank = false;       //!< -- starts a comment only when a blank or control character follows
    bool executableComments = false;   //!< /*! ... */ holds code
    bool sqliteVariables = false;      //!< $name(...), @name(...), :name(...), #name(...) parameters
};

Reading sqliteReading() {
    Reading r;
    r.brackets = true;
    r.backticks = true;
    r.sqliteVariables = true;
    return r;
}

Reading postgresReading(bool standardStrings) {
    Reading r;
    r.nestedComments = true;
    r.dollarQuotes = true;
    r.escapeStrings = true;
    r.backslashStrings = !standardStrings; // standard_conforming_strings = off
    return r;
}

Reading mysqlReading() {
    Reading r;
    r.backslashStrings = true;
    r.backslashIdentifiers = true;
    r.backticks = true;
    r.hashComments = true;
    r.dashNeedsBlank = true;
    r.executableComments = true;
    return r;
}

Reading sqlServerReading() {
    Reading r;
    r.nestedComments = true;
    r.brackets = true;
    r.bracketDoubling = true;
    return r;
}

const QStringList readingStarts = {"SELECT", "WITH", "VALUES", "TABLE", "SHOW"};
// REPLACE is left out: it is also a string function, and REPLACE INTO is caught by INTO.
const QStringList writingWords = {"INSERT", "UPDATE", "DELETE",   "MERGE", "INTO",  "CREATE",
                                  "DROP",   "ALTER",  "TRUNCATE", "GRANT", "REVOKE"};

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

//! Characters of names and keywords; "$" continues names in every database read here.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

//! SQLite's identifier characters: ASCII letters and digits, "_", "$" and every non-ASCII character.
bool isSqliteIdChar(QChar c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

//! A character that begins a PostgreSQL dollar-quote tag or continues it.
bool isTagChar(QChar c, bool first) {
    return isAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80 || (!first && isAsciiDigit(c));
}

//! SQLite's white space: ASCII blank, tab, line ends, vertical tab and form feed, nothing else.
bool isSqliteSpace(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isBlankOrControl(QChar c) {
    return c.unicode() <= 32;
}

//! The words and statement structure of a text under one reading.
class Scanner {
public:
    Scanner(const QString& sql, const Reading& reading)
        : m_sql(sql)
        , m_n(sql.size())
        , m_r(reading) {}

    //! Scans the text; raises when a second statement follows the first.
    void scan() {
        while (m_i < m_n) {
            const QChar c = m_sql.at(m_i);
            if (c.isSpace() || c.unicode() < 32) {
                ++m_i;
            } else if (startsLineComment()) {
                while (m_i < m_n && m_sql.at(m_i) != u'\n')
                    ++m_i;
            } else if (c == u'/' && peek(1) == u'*') {
                if (m_r.executableComments && peek(2) == u'!') {
                    // MySQL runs what is inside, after an optional version number
                    m_i += 3;
                    while (m_i < m_n && isAsciiDigit(m_sql.at(m_i)))
                        ++m_i;
                    m_inExecutableComment = true;
                } else {
                    skipBlockComment();
                }
            } else if (m_inExecutableComment && c == u'*' && peek(1) == u'/') {
                m_i += 2;
                m_inExecutableComment = false;
            } else if (m_statementEnded) {
                throw ERirivarError(
                    QStringLiteral("only one statement is run; remove what follows the \";\""));
            } else {
                token(c);
            }
        }
    }

    [[nodiscard]] const QStringList& words() const { return m_words; }
    [[nodiscard]] bool startsWithParenthesis() const { return m_startsWithParenthesis; }

private:
    [[nodiscard]] QChar peek(qsizetype ahead) const {
        return m_i + ahead < m_n ? m_sql.at(m_i + ahead) : QChar();
    }

    [[nodiscard]] bool startsLineComment() const {
        const QChar c = m_sql.at(m_i);
        if (c == u'#' && m_r.hashComments)
            return true;
        if (c != u'-' || peek(1) != u'-')
            return false;
        return !m_r.dashNeedsBlank || m_i + 2 >= m_n || isBlankOrControl(peek(2));
    }

    void skipBlockComment() {
        int depth = 1;
        m_i += 2;
        while (m_i < m_n && depth > 0) {
            if (m_r.nestedComments && m_sql.at(m_i) == u'/' && peek(1) == u'*') {
                ++depth;
                m_i += 2;
            } else if (m_sql.at(m_i) == u'*' && peek(1) == u'/') {
                --depth;
                m_i += 2;
            } else {
                ++m_i;
            }
        }
    }

    //! Skips a quoted text that starts at m_i; a doubled closing character stands for itself. An unclosed
    //! quote runs to the end of the text.
    void skipQuoted(QChar close, bool backslashEscapes, bool doubling = true) {
        ++m_i;
        while (m_i < m_n) {
            const QChar c = m_sql.at(m_i);
            if (backslashEscapes && c == u'\\') {
                m_i += 2;
                continue;
            }
            if (c == close) {
                if (doubling && peek(1) == close) {
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return;
            }
            ++m_i;
        }
    }

    //! At "$": a PostgreSQL dollar quote when "$tag$" follows; true when one was skipped.
    bool skipDollarQuote() {
        qsizetype j = m_i + 1;
        while (j < m_n && isTagChar(m_sql.at(j), j == m_i + 1))
            ++j;
        if (j >= m_n || m_sql.at(j) != u'$')
            return false;
        const QString delimiter = m_sql.mid(m_i, j - m_i + 1);
        const qsizetype end = m_sql.indexOf(delimiter, j + 1);
        m_i = end < 0 ? m_n : end + delimiter.size();
        return true;
    }

    //! At "$", "@", ":" or "#" followed by a name: an SQLite parameter, which may end in "(...)" holding
    //! anything up to a blank or ")". True when one was skipped.
    bool skipSqliteVariable() {
        qsizetype j = m_i + 1;
        int nameLength = 0;
        while (j < m_n) {
            const QChar c = m_sql.at(j);
            if (isSqliteIdChar(c)) {
                ++nameLength;
                ++j;
            } else if (c == u'(' && nameLength > 0) {
                do {
                    ++j;
                } while (j < m_n && !isSqliteSpace(m_sql.at(j)) && m_sql.at(j) != u')');
                if (j < m_n && m_sql.at(j) == u')')
                    ++j;
                break;
            } else if (c == u':' && j + 1 < m_n && m_sql.at(j + 1) == u':') {
                j += 2;
            } else {
                break;
            }
        }
        if (nameLength == 0 && m_sql.at(m_i) != u'$')
            return false;
        m_i = j;
        return true;
    }

    void token(QChar c) {
        if (c == u';') {
            m_statementEnded = true;
            ++m_i;
        } else if (c == u'\'') {
            skipQuoted(c, m_r.backslashStrings);
        } else if (c == u'"') {
            skipQuoted(c, m_r.backslashIdentifiers);
        } else if (c == u'`' && m_r.backticks) {
            skipQuoted(c, false);
        } else if (c == u'[' && m_r.brackets) {
            skipQuoted(u']', false, m_r.bracketDoubling);
        } else if (c == u'$' && m_r.dollarQuotes && skipDollarQuote()) {
        } else if ((c == u'$' || c == u'@' || c == u':' || c == u'#') && m_r.sqliteVariables &&
                   skipSqliteVariable()) {
        } else if (isWordChar(c)) {
            const qsizetype start = m_i;
            while (m_i < m_n && isWordChar(m_sql.at(m_i)))
                ++m_i;
            const QString word = m_sql.mid(start, m_i - start).toUpper();
            if (word == u"E" && m_r.escapeStrings && m_i < m_n && m_sql.at(m_i) == u'\'') {
                skipQuoted(u'\'', true); // E'...': the letter is the string's prefix, not a word
                return;
            }
            if (m_bracketDepth == 0 || m_words.isEmpty())
                m_words << word;
        } else {
            if (m_words.isEmpty() && c == u'(')
                m_startsWithParenthesis = true;
            // Where brackets are not quotes, what stands inside them is still a name to the databases that
            // take them (SQL Server, Access, SQLite) and a syntax error to the others; it never runs.
            if (c == u'[')
                ++m_bracketDepth;
            else if (c == u']' && m_bracketDepth > 0)
                --m_bracketDepth;
            ++m_i;
        }
    }

    const QString& m_sql;
    const qsizetype m_n;
    const Reading m_r;
    qsizetype m_i = 0;
    QStringList m_words; //!< upper-cased words of the first statement, in order
    bool m_statementEnded = false;
    bool m_startsWithParenthesis = false;
    bool m_inExecutableComment = false;
    int m_bracketDepth = 0; //!< open square brackets where the reading does not quote with them
};

void checkReading(const QString& sql, const Reading& reading) {
    Scanner scanner(sql, reading);
    scanner.scan();
    const QStringList& words = scanner.words();
    if (words.isEmpty())
        throw ERirivarError(QStringLiteral("the query is empty"));
    if (!scanner.startsWithParenthesis() && !readingStarts.contains(words.first()))
        throw ERirivarError(
            QStringLiteral("only queries that read are run (SELECT, WITH, VALUES, TABLE, SHOW); "
                           "this one begins with %1")
                .arg(words.first()));
    for (const QString& word : words) {
        if (writingWords.contains(word))
            throw ERirivarError(
                QStringLiteral("only queries that read are run; this one contains %1").arg(word));
    }
}

} // namespace

void checkReadOnlySql(const QString& sql, SqlSyntax syntax) {
    if (sql.contains(QChar(u'\0')))
        throw ERirivarError(QStringLiteral("the query contains a NUL character"));
    Reading plain; // plain SQL: the reading of drivers that split texts themselves
    QList<Reading> readings;
    switch (syntax) {
    case SqlSyntax::Sqlite:
        readings = {sqliteReading()};
        break;
    case SqlSyntax::PostgreSql:
        readings = {postgresReading(true), postgresReading(false)};
        break;
    case SqlSyntax::MySql:
        readings = {mysqlReading()};
        break;
    case SqlSyntax::SqlServer:
        readings = {sqlServerReading()};
        break;
    case SqlSyntax::PostgreSqlOdbc:
        readings = {postgresReading(true), postgresReading(false), plain};
        break;
    case SqlSyntax::Unknown:
        readings = {plain,          sqliteReading(),   postgresReading(true), postgresReading(false),
                    mysqlReading(), sqlServerReading()};
        break;
    }
    for (const Reading& reading : readings)
        checkReading(sql, reading);
}
