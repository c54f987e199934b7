// Delimited query text: the one-line form in which a multi-line SQL text is kept in the settings. Lines are
// joined by "~"; a line holding a blank, a control character, a double quote or a "~" is enclosed in double
// quotes with its inner double quotes doubled. Reading is the exact inverse for every text so written.
#pragma once

#include <QString>
#include <QStringList>

//! Writes Lines in delimited form: zero lines give the empty text, one empty line gives two double quotes.
[[nodiscard]] QString LinesToDelimitedText(const QStringList& lines);

//! Reads a delimited text into lines. Characters with codes 1 to 32 between items are skipped; an unquoted
//! item ends at a character with a code up to 32 or at "~"; a quoted item ends at its closing quote (or the
//! end of the text); a "~" that is the last character adds one more, empty, line.
[[nodiscard]] QStringList DelimitedTextToLines(const QString& text);
