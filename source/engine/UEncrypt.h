// Scrambling of passwords in stored connection strings: a reversible obfuscation (not encryption) that keeps
// passwords from being read at a glance in the plain-text settings file.
//
// Texts are scrambled as their UTF-8 bytes, so any password round-trips and an ASCII password gives the same
// hexadecimal text as a single-byte implementation would. Unscrambled bytes that are not valid UTF-8 (a value
// scrambled from a single-byte code page) are read as Latin-1.
#pragma once

#include <QByteArray>
#include <QString>

//! Multiplier M of the key byte: k = trunc(sqrt(n) * M) + A for a text of n bytes.
inline constexpr int ScrambleKeyMultiplier = 10;
//! Addend A of the key byte.
inline constexpr int ScrambleKeyAddend = 15;
//! The longest text (in UTF-8 bytes) whose key byte stays within 0..255.
inline constexpr int ScrambleMaxLength = 580;

//! ConnStr with the values of its first "Password" and "Pwd" entries scrambled (entries renamed to exactly
//! "Password" / "Pwd"); never throws: on any error ConnStr is returned unchanged.
[[nodiscard]] QString ScramblePasswords(const QString& connStr);
//! ConnStr with the values of its first "Password" and "Pwd" entries unscrambled; never throws.
[[nodiscard]] QString UnscramblePasswords(const QString& connStr);

//! HexEncode(ReverseXor(UTF-8 of Text)). Throws ERirivarError (range error) when Text is longer than
//! ScrambleMaxLength bytes.
[[nodiscard]] QString ScrambleText(const QString& text);
//! The text of ReverseXor(HexDecode(Text)). Throws ERirivarError (range error) for too long a text.
[[nodiscard]] QString UnscrambleText(const QString& text);

//! Bytes reversed, each combined by exclusive or with the key byte of their count; its own inverse.
//! Throws ERirivarError (range error) when the key byte would exceed 255.
[[nodiscard]] QByteArray ReverseXor(const QByteArray& bytes);
//! Two upper-case hexadecimal digits per byte, high digit first.
[[nodiscard]] QString HexEncode(const QByteArray& bytes);
//! One byte per pair of digits; a single digit left over is ignored. Digit values: "0"-"9" 0-9, "A"-"F"
//! 10-15, the characters ":" to "@" 3-9, anything else 0.
[[nodiscard]] QByteArray HexDecode(const QString& text);
