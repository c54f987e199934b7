// Token list: a string list split from and joined into one text at a separator character, with name=value
// access to its items. Connection strings are split at ";" with it, and the comparer splits its row texts.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

//! A case-insensitive, unsorted string list filled from a separated text and joined back into one.
class TTokenList : public QStringList {
public:
    //! Empty list, separator ";", items not trimmed.
    TTokenList() = default;
    //! List with the given separator, items not trimmed, filled by SetTokens(text).
    TTokenList(QChar separator, const QString& text);

    QChar Separator = QLatin1Char(';'); //!< the character between items
    bool TrimItems = false; //!< remove leading and trailing blanks and control characters of each item

    //! Replaces the items with the pieces of Text: every separator ends one item (possibly empty); a rest
    //! after the last separator is the last item; a trailing separator adds no empty item. An item whose
    //! value (the text after its first "=") starts with "{" keeps separators inside the braces: it ends at
    //! the first separator after the closing "}" ("}}" does not close), or at the end of the text.
    void SetTokens(const QString& text);
    //! The items joined by Separator; no items, or one empty item, give the empty text.
    [[nodiscard]] QString GetTokens() const;

    //! Index of the first item whose text before its first "=" equals Name ignoring letter case; -1 if none.
    [[nodiscard]] qsizetype IndexOfName(const QString& name) const;
    //! Text after "Name=" in the first matching item; empty when none matches.
    [[nodiscard]] QString Value(const QString& name) const;
    //! A non-empty Value rewrites the first matching item as Name=Value (Name spelled as given), or appends
    //! it; an empty Value deletes the first matching item.
    void SetValue(const QString& name, const QString& value);
};
