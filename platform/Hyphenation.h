#pragma once
// Russian hyphenation by letter classes (vowels, consonants, the soft and
// hard signs), on a word's upper-case form. The two report libraries break
// words by different rules; both live here over one letter table.

#include <QList>
#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace platform {

bool isRussianVowel(QChar upper);
bool isRussianConsonant(QChar upper);

// The places after which a word may be hyphenated (counted in characters
// from its start, ascending); none for words of 3 or fewer characters and
// for words without Russian vowels. The banded engine's rule: after a vowel
// that a vowel follows within two letters, or after a consonant followed
// by a consonant (not a sign) and then a vowel.
QList<int> HyphenationPoints(const QString &word);

// The hyphenation points of every tail of one word, the word looked at once:
// from(start) equals HyphenationPoints(word.mid(start)) with start added to
// each point.
class HyphenationBreaks {
public:
    explicit HyphenationBreaks(QStringView word);
    std::span<const int> from(qsizetype start) const;

private:
    // The points the rule allows in any tail (they depend on the letter and
    // the two after it); a tail drops the ones too near its start.
    std::vector<int> points_;
};

// The syllable rule of the XML report library (words of more than 3
// letters): a break after letter k is allowed when k is a consonant not
// followed by a vowel or a sign, or a vowel not followed by "Й" nor by a
// doubled consonant and a vowel; and both parts hold a vowel (a part of
// one letter holds none). Ascending, counted as above.
QList<int> SyllableBreakPoints(QStringView word);

// The syllable breaks of every tail of one word, the word looked at once: a
// long word cut into many lines asks for the breaks of what is left of it on
// each. from(start) equals SyllableBreakPoints(word.mid(start)) with start
// added to each point.
class SyllableBreaks {
public:
    explicit SyllableBreaks(QStringView word);
    std::span<const int> from(qsizetype start) const;

private:
    // The points that the rule allows in any tail (those of its letters and
    // of the tail's end); a tail drops the ones too near its start.
    std::vector<int> points_;
    // The first vowel at or after each position (the word's length if none).
    std::vector<int> nextVowel_;
};

} // namespace platform
