#pragma once
// Russian hyphenation by letter classes (vowels, consonants, the soft and
// hard signs), on a word's upper-case form. The two report libraries break
// words by different rules; both live here over one letter table.

#include <QList>
#include <QString>
#include <QStringView>

namespace platform {

bool isRussianVowel(QChar upper);
bool isRussianConsonant(QChar upper);

// The places after which a word may be hyphenated (counted in characters
// from its start, ascending); none for words of 3 or fewer characters and
// for words without Russian vowels. The banded engine's rule: after a vowel
// that a vowel follows within two letters, or after a consonant followed
// by a consonant (not a sign) and then a vowel.
QList<int> HyphenationPoints(const QString &word);

// The syllable rule of the XML report library (words of more than 3
// letters): a break after letter k is allowed when k is a consonant not
// followed by a vowel or a sign, or a vowel not followed by "Й" nor by a
// doubled consonant and a vowel; and both parts hold a vowel (a part of
// one letter holds none). Ascending, counted as above.
QList<int> SyllableBreakPoints(QStringView word);

} // namespace platform
