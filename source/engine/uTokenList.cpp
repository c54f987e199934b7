// Token list: splitting at a separator, joining, and name=value access.
#include "uTokenList.h"

namespace {

//! Removes leading and trailing characters with codes up to 32 (blanks and control characters).
QString trimControls(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

TTokenList::TTokenList(QChar separator, const QString& text)
    : Separator(separator) {
    SetTokens(text);
}

void TTokenList::SetTokens(const QString& text) {
    clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype sep = text.indexOf(Separator, start);
        // A value written in braces ("PWD={p;w}}}") may hold the separator: the item runs to the closing
        // brace ("}}" inside stands for one "}"), or to the end of the text when none follows.
        const qsizetype eq = text.indexOf(QLatin1Char('='), start);
        if (eq >= 0 && (sep < 0 || eq < sep) && eq + 1 < n && text.at(eq + 1) == QLatin1Char('{')) {
            qsizetype close = -1;
            for (qsizetype i = eq + 2; i < n; ++i) {
                if (text.at(i) != QLatin1Char('}'))
                    continue;
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                    ++i;
                    continue;
                }
                close = i;
                break;
            }
            sep = close < 0 ? -1 : text.indexOf(Separator, close + 1);
        }
        if (sep < 0) {
            append(text.mid(start));
            break;
        }
        append(text.mid(start, sep - start));
        start = sep + 1;
    }
    if (TrimItems)
        for (QString& item : *this)
            item = trimControls(item);
}

QString TTokenList::GetTokens() const {
    return join(Separator);
}

qsizetype TTokenList::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < size(); ++i) {
        const QString& item = at(i);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TTokenList::Value(const QString& name) const {
    const qsizetype i = IndexOfName(name);
    return i < 0 ? QString() : at(i).mid(at(i).indexOf(QLatin1Char('=')) + 1);
}

void TTokenList::SetValue(const QString& name, const QString& value) {
    const qsizetype i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            removeAt(i);
    } else if (i >= 0) {
        (*this)[i] = name + QLatin1Char('=') + value;
    } else {
        append(name + QLatin1Char('=') + value);
    }
}
