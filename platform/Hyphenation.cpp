#include "platform/Hyphenation.h"

#include "platform/TextCodec.h"

namespace platform {

bool isRussianVowel(QChar c)
{
    static const QString vowels = QStringLiteral("ЁАЕИОУЫЭЮЯ");
    return vowels.contains(c);
}

bool isRussianConsonant(QChar c)
{
    static const QString consonants = QStringLiteral("БВГДЖЗЙКЛМНПРСТФХЦЧШЩЬЪ");
    return consonants.contains(c);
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
