#pragma once
// Windows-1251 text at the file boundary. Every file, table, clipboard block and
// language file of the system is in this code page; in memory text is QString.
// Files other programs write may come in UTF-8 (a project saved by a text
// editor, a table with a ".cpg" naming it) or, for old tables, in the DOS
// Cyrillic code page (866).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// Decodes Windows-1251 bytes. Every byte maps to a character (the one unassigned
// code, 0x98, maps to U+0098 so that any byte string survives a round trip).
QString fromCp1251(QByteArrayView bytes);
// The character of one Windows-1251 byte.
QChar cp1251Char(unsigned char byte);

// Encodes to Windows-1251; characters outside the code page become '?'.
QByteArray toCp1251(QStringView text);

// The Windows-1251 byte of one character, or -1 when the code page lacks it.
int cp1251Byte(QChar c);
// The characters of a text that Windows-1251 lacks (those toCp1251 writes as
// "?"), each once, in the order they come; one beyond the 16-bit range stays
// whole.
QString cp1251Missing(QStringView text);

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate, nothing above U+10FFFF.
// Windows-1251 text of Cyrillic letters practically never is.
bool isValidUtf8(QByteArrayView bytes);
// Whether any byte is above 0x7F (plain ASCII reads alike in every code page).
bool hasHighBytes(QByteArrayView bytes);

// The DOS Cyrillic code page (866): the characters of bytes, the byte of one
// character (-1 when the code page lacks it), and the bytes of a text with
// "?" for each character it lacks.
QString fromCp866(QByteArrayView bytes);
int cp866Byte(QChar c);
QByteArray toCp866(QStringView text);

// Case mapping as the Windows routines do it on Cyrillic text: a character
// changes only when its counterpart exists in the code page.
QChar ansiUpperChar(QChar c);
QChar ansiLowerChar(QChar c);
QString ansiUpperCase(QStringView text);
QString ansiLowerCase(QStringView text);
// The codes of the characters compared ignoring case in that sense (the
// order of the code points, not the alphabet's); <0, 0 or >0.
int compareTextCodes(QStringView a, QStringView b);
// The same text but for letter case in that sense.
inline bool ansiSameText(QStringView a, QStringView b) { return compareTextCodes(a, b) == 0; }
// Compares ignoring case in the alphabet's order (collateText,
// platform/Collation.h); 0 exactly where ansiSameText holds.
int ansiCompareText(QStringView a, QStringView b);

// The text without leading and trailing spaces and control characters (every
// code up to the space), as the platform's trimming routine cuts it.
QStringView trimBlank(QStringView text);

} // namespace platform
