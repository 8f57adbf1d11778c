#include "platform/Hyphenation.h"

#include "platform/TextCodec.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The capitals Ё (U+0401) and А..Я (U+0410..U+042F), by kind: a word's
// letters are looked up several times each while it is hyphenated.
enum Kind : unsigned char { Other, Vowel, Consonant };
constexpr char16_t kFirstCapital = 0x0401;
constexpr char16_t kLastCapital = 0x042F;
constexpr auto kKinds = [] {
    std::array<Kind, kLastCapital - kFirstCapital + 1> kinds{};
    for (const char16_t c : u"ЁАЕИОУЫЭЮЯ")
        if (c)
            kinds[c - kFirstCapital] = Vowel;
    for (const char16_t c : u"БВГДЖЗЙКЛМНПРСТФХЦЧШЩЬЪ")
        if (c)
            kinds[c - kFirstCapital] = Consonant;
    return kinds;
}();

Kind kindOf(QChar c)
{
    const char16_t u = c.unicode();
    return u >= kFirstCapital && u <= kLastCapital ? kKinds[u - kFirstCapital] : Other;
}

} // namespace

bool isRussianVowel(QChar c)
{
    return kindOf(c) == Vowel;
}

bool isRussianConsonant(QChar c)
{
    return kindOf(c) == Consonant;
}

namespace {

bool isSign(QChar c)
{
    return c == u'Ъ' || c == u'Ь';
}

// The word upper-cased letter by letter, on the stack for most words: no
// string of it is made.
using UpperCased = QVarLengthArray<QChar, 128>;
UpperCased upperCased(QStringView word)
{
    UpperCased w(word.size());
    for (qsizetype k = 0; k < word.size(); ++k)
        w[k] = ansiUpperChar(word[k]);
    return w;
}

} // namespace

QList<int> HyphenationPoints(const QString &word)
{
    const HyphenationBreaks breaks(word);
    const std::span<const int> points = breaks.from(0);
    return QList<int>(points.begin(), points.end());
}

HyphenationBreaks::HyphenationBreaks(QStringView word)
{
    const int n = static_cast<int>(word.size());
    const UpperCased w = upperCased(word);
    // 1-based positions i up to n - 2: a break may follow character i.
    for (int i = 1; i <= n - 2; ++i) {
        const QChar c = w[i - 1], c1 = w[i], c2 = w[i + 1];
        if (isRussianVowel(c) ? (isRussianVowel(c1) || isRussianVowel(c2))
                              : (!isRussianVowel(c1) && !isSign(c1) && isRussianVowel(c2)))
            points_.push_back(i);
    }
}

std::span<const int> HyphenationBreaks::from(qsizetype start) const
{
    // A tail's first break follows its second character or a later one.
    const auto begin = std::lower_bound(points_.begin(), points_.end(), start + 2);
    return {begin, points_.end()};
}

QList<int> SyllableBreakPoints(QStringView word)
{
    const SyllableBreaks breaks(word);
    const std::span<const int> points = breaks.from(0);
    return QList<int>(points.begin(), points.end());
}

SyllableBreaks::SyllableBreaks(QStringView word)
{
    const int n = static_cast<int>(word.size());
    const UpperCased w = upperCased(word);
    nextVowel_.assign(static_cast<size_t>(n) + 1, n);
    for (int k = n - 1; k >= 0; --k)
        nextVowel_[static_cast<size_t>(k)] = isRussianVowel(w[k]) ? k : nextVowel_[static_cast<size_t>(k) + 1];
    // A break after letter k of a tail depends on that letter and the next
    // three, all in the tail, and on a vowel after it: the same in every tail
    // that holds the letter. Only the head's part differs (see from()).
    for (int k = 1; k + 1 < n; ++k) {
        const QChar c = w[k - 1], next = w[k];
        bool allowed = false;
        if (isRussianConsonant(c)) {
            allowed = !isRussianVowel(next) && !isSign(next);
        } else if (isRussianVowel(c)) {
            const bool doubled = next == w[k + 1] && isRussianConsonant(next) && k + 2 < n && isRussianVowel(w[k + 2]);
            allowed = next != u'Й' && !doubled;
        }
        // A part of one letter counts as holding no vowel.
        if (allowed && nextVowel_[static_cast<size_t>(k)] < n)
            points_.push_back(k);
    }
}

std::span<const int> SyllableBreaks::from(qsizetype start) const
{
    const int n = static_cast<int>(nextVowel_.size()) - 1;
    if (start < 0 || start >= n)
        return {};
    // The head, from start to the break, holds two letters or more and a vowel.
    const int first = std::max(static_cast<int>(start) + 2, nextVowel_[static_cast<size_t>(start)] + 1);
    const auto begin = std::lower_bound(points_.begin(), points_.end(), first);
    return {begin, points_.end()};
}

} // namespace platform
