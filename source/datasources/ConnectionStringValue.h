// Values put into the connection strings the dialogs build: a value that holds ";", a quote, a leading "{"
// or blanks at its edges would end its entry early or lose characters when the string is read, so it is
// written in double quotes with its inner double quotes doubled (the reading rule of ConnectionStringEntries).
#pragma once

#include <QString>

//! Value as it must stand after "Name=" so that it reads back unchanged; plain values stay as they are.
[[nodiscard]] QString QuotedConnectionValue(const QString& value);
