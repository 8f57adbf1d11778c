#pragma once
// Texts in the alphabet's order, as the system's text comparisons put them
// (AnsiCompareText, AnsiCompareStr, a sorted string list, ORDER BY): ICU's
// collation of Ukrainian, which orders Russian texts as its Russian
// collation does (ё beside е, ъ ы ь э in their places) and puts the letters
// that only Ukrainian has in the Ukrainian alphabet's places (ґ after г, є
// after е, і and ї after и); the scripts keep the common order, Latin before
// Cyrillic, as the platform's comparison puts them. The machine's locale
// settings play no part.
//
// Texts the collation holds equal (the same letters; punctuation and
// accents are not passed over) are told apart by their characters, so that
// a comparison gives 0 exactly where the texts are the same: without regard
// to case, the same as ansiSameText (platform/TextCodec.h); with case, the
// same characters. Without the collation's data (ICU not installed) the
// order is that of the characters' codes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

// Letter case not counted; <0, 0 or >0.
int collateText(QStringView a, QStringView b);
// Letter case counted (a lower-case letter before its capital); <0, 0 or >0.
int collateStr(QStringView a, QStringView b);

// Texts sorted in collateText's order, texts it holds equal kept in their
// order: a sorted list's order, for the lists the windows show.
void sortTexts(QStringList &texts);
// collateText(a, b) < 0, for the standard algorithms.
struct TextLess {
    bool operator()(QStringView a, QStringView b) const { return collateText(a, b) < 0; }
};

// A key of a text whose byte order is collateText's order before its
// tie-break (texts whose keys are equal go on to compareTextCodes,
// platform/TextCodec.h): for sorting many texts, each key made once.
QByteArray collationKey(QStringView text);

// collateText's order of two UTF-8 texts before its tie-break: 0 where the
// collation holds them equal (the SQL engine's collation, which breaks the
// tie by its own folding).
int collateUtf8(const char *a, int lengthA, const char *b, int lengthB);

// Whether the collation's data was found (false: the order of the codes).
bool collationAvailable();

} // namespace platform
