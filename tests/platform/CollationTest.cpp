// Texts in the alphabet's order: Russian (ё beside е), Ukrainian (ґ after г,
// є after е, і and ї after и), both in one list, Latin before Cyrillic,
// letter case ignored or counted; the orders worked out by hand from the
// alphabets (Node's ICU and `sort` under ru_RU and uk_UA agree on the
// Cyrillic ones). The machine's locale plays no part: the tests run under C.

#include "platform/Collation.h"
#include "platform/TextCodec.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

QStringList collationList(const char *joined)
{
    return QString::fromUtf8(joined).split(u'|');
}

// Sorted through the comparison itself and through the keys and their
// tie-break: both must give the same order.
QStringList sortedByKeys(QStringList list)
{
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const int c = collationKey(a).compare(collationKey(b));
        return c != 0 ? c < 0 : compareTextCodes(a, b) < 0;
    });
    return list;
}

} // namespace

TEST(Collation, TextsInTheAlphabetsOrder)
{
    ASSERT_TRUE(collationAvailable()) << "ICU's collation data (libicu72) is missing";
    const struct {
        const char *what;
        const char *given;
        const char *sorted;
    } cases[] = {
        {"Russian surnames with ё: ё and е are one letter, the rest of the text decides first",
         "Фёдоров П.С.|Фадеев А.И.|Коваленко В.В.|Ковалёв Н.Н.|Ковалев Д.А.|Семёнов Г.Е.|Семенов О.Л.|Соловьёв И.И."
         "|Соловьев К.К.|Соболев Т.Т.",
         "Ковалев Д.А.|Ковалёв Н.Н.|Коваленко В.В.|Семёнов Г.Е.|Семенов О.Л.|Соболев Т.Т.|Соловьёв И.И."
         "|Соловьев К.К.|Фадеев А.И.|Фёдоров П.С."},
        {"е before ё where the texts are otherwise the same", "ёж|ель|еж|Ежевика|Ёлка|Елка",
         "еж|ёж|Ежевика|Елка|Ёлка|ель"},
        {"the Russian letters after е", "эхо|юла|ящик|ъ|ы|ь|щука|шар", "шар|щука|ъ|ы|ь|эхо|юла|ящик"},
        {"Ukrainian surnames: ґ after г, є after е, і and ї after и",
         "Іваненко|Андрієнко|Ґудзь|Яковенко|Єрмоленко|Їжакевич|Гнатюк|Дмитренко|Жук|Ищенко",
         "Андрієнко|Гнатюк|Ґудзь|Дмитренко|Єрмоленко|Жук|Ищенко|Іваненко|Їжакевич|Яковенко"},
        {"Russian and Ukrainian in one list: each letter in its alphabet's place",
         "Іванов|Иванов|Ёлкин|Єрмак|Елкин|Ґава|Гаврилов|Ильин|Їжак|Йорк",
         "Гаврилов|Ґава|Елкин|Ёлкин|Єрмак|Иванов|Ильин|Іванов|Їжак|Йорк"},
        {"Latin before Cyrillic, digits and signs before letters", "Яр|beta|Азов|Zeta|alpha|2-й|_x|10",
         "_x|10|2-й|alpha|beta|Zeta|Азов|Яр"},
        {"letter case ignored: equal texts keep their order", "б|А|Б|а|в|ab|AB|Ab", "ab|AB|Ab|А|а|б|Б|в"},
    };
    for (const auto &c : cases) {
        QStringList list = collationList(c.given);
        std::stable_sort(list.begin(), list.end(), TextLess());
        EXPECT_EQ(list.join(u'|').toStdString(), c.sorted) << c.what;
        EXPECT_EQ(sortedByKeys(collationList(c.given)).join(u'|').toStdString(), c.sorted) << c.what << " (keys)";
    }
}

TEST(Collation, ComparisonsWithAndWithoutLetterCase)
{
    const struct {
        const char *a;
        const char *b;
        int noCase; // collateText, and ansiCompareText
        int withCase; // collateStr
    } cases[] = {
        {"Іваненко", "іваненко", 0, 1},
        {"ФЁДОРОВ", "фёдоров", 0, 1},
        {"abc", "ABD", -1, -1},
        {"Федоров", "Фёдоров", -1, -1},
        {"Фадеев", "Фёдоров", -1, -1},
        {"ґанок", "Гумка", 1, 1}, // ґ after г whatever the case
        {"Zeta", "азов", -1, -1},
        {"ab", "aB", 0, -1}, // a lower-case letter before its capital
        {"aB", "Ab", 0, -1},
        {"б", "Б", 0, -1},
        {"Б", "в", -1, -1},
        {"", "а", -1, -1},
        {"same", "same", 0, 0},
    };
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(collateText(a, b)), c.noCase) << c.a << " / " << c.b;
        EXPECT_EQ(sign(collateText(b, a)), -c.noCase) << c.b << " / " << c.a;
        EXPECT_EQ(sign(ansiCompareText(a, b)), c.noCase) << c.a << " / " << c.b;
        EXPECT_EQ(ansiSameText(a, b), c.noCase == 0) << c.a << " / " << c.b;
        EXPECT_EQ(sign(collateStr(a, b)), c.withCase) << c.a << " / " << c.b;
        EXPECT_EQ(sign(collateStr(b, a)), -c.withCase) << c.b << " / " << c.a;
    }
    // The SQL engine's form over UTF-8: the same order, ties left to it.
    const QByteArray f = QStringLiteral("Фадеев").toUtf8(), g = QStringLiteral("Фёдоров").toUtf8(),
                     upper = QStringLiteral("ФАДЕЕВ").toUtf8();
    EXPECT_LT(collateUtf8(f.data(), int(f.size()), g.data(), int(g.size())), 0);
    EXPECT_EQ(collateUtf8(f.data(), int(f.size()), upper.data(), int(upper.size())), 0);
}
