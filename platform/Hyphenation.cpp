#include "platform/Hyphenation.h"

#include "platform/TextCodec.h"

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

} // namespace

QList<int> HyphenationPoints(const QString &word)
{
    QList<int> points;
    const QString w = ansiUpperCase(word);
    const int n = static_cast<int>(w.size());
    if (n <= 3)
        return points;
    // 1-based positions i = 2 .. n - 2: a break may follow character i.
    for (int i = 2; i <= n - 2; ++i) {
        const QChar c = w[i - 1], c1 = w[i], c2 = w[i + 1];
        if (isRussianVowel(c) ? (isRussianVowel(c1) || isRussianVowel(c2))
                              : (!isRussianVowel(c1) && !isSign(c1) && isRussianVowel(c2)))
            points << i;
    }
    return points;
}

QList<int> SyllableBreakPoints(QStringView word)
{
    QList<int> points;
    const QString w = ansiUpperCase(word);
    const int n = static_cast<int>(w.size());
    if (n <= 3)
        return points;
    // vowelsUpTo[k]: vowels among the first k letters.
    std::vector<int> vowelsUpTo(n + 1, 0);
    for (int k = 0; k < n; ++k)
        vowelsUpTo[k + 1] = vowelsUpTo[k] + (isRussianVowel(w[k]) ? 1 : 0);
    for (int k = 1; k < n; ++k) {
        const QChar c = w[k - 1], next = w[k];
        bool allowed = false;
        if (isRussianConsonant(c)) {
            allowed = !isRussianVowel(next) && !isSign(next);
        } else if (isRussianVowel(c)) {
            const bool doubled = k + 1 < n && next == w[k + 1] && isRussianConsonant(next) && k + 2 < n
                && isRussianVowel(w[k + 2]);
            allowed = next != u'Й' && !doubled;
        }
        if (!allowed)
            continue;
        // A part of one letter counts as holding no vowel.
        const bool headHasVowel = k > 1 && vowelsUpTo[k] > 0;
        const bool tailHasVowel = n - k > 1 && vowelsUpTo[n] - vowelsUpTo[k] > 0;
        if (headHasVowel && tailHasVowel)
            points << k;
    }
    return points;
}

} // namespace platform
