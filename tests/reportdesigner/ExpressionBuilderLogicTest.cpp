// The expression builder's decisions: name quoting, the catalogue text of a
// function, the arguments its signature enables and the call built from
// them, the catalogue by category, the picture editor's placement and the
// restriction bits of the seven boxes.

#include "reportdesigner/core/ExpressionBuilderLogic.h"

#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"

#include <gtest/gtest.h>

using namespace reportdesigner;

namespace {

// Each pair is a name and its expected form. Any character outside Latin letters, digits, dot and
// underscore wraps the whole name in square brackets, so Cyrillic letters, a double quote, a
// space, "#" and "-" all bracket. A dotted name such as "Table1.Name" stays bare, and an empty
// name stays empty rather than becoming "[]".
TEST(ExpressionBuilderLogic, NamesOutsideLatinLettersDigitsDotAndUnderscoreAreBracketed)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Total_1", "Total_1"},
        {"Итог", "[Итог]"},
        {"Customers.\"Name\"", "[Customers.\"Name\"]"},
        {"a b", "[a b]"},
        {"page#", "[page#]"},
        {"Table1.Name", "Table1.Name"},
        {"x-y", "[x-y]"},
        {"", ""},
    };
    for (const auto &[name, quoted] : cases)
        EXPECT_EQ(QuoteName(QString::fromUtf8(name)), QString::fromUtf8(quoted)) << name;
}

TEST(ExpressionBuilderLogic, SignatureEnablesArgumentsAndBuildsTheCall)
{
    struct Case {
        const char *signature;
        int enabled;
    };
    // The enabled count is the number of arguments the signature lists, with optional bracketed
    // parts counted, capped at three. MAXNUM lists two and gives 2, MAX's expression, band name
    // and flag give 3, and F's five arguments are cut to 3.
    const Case cases[] = {
        {"MAXNUM(<Число1>, <Число2>)", 2},
        {"MAX(<Выражение> [,ИмяБэнда [,1]])", 3},
        {"SUM(<Выражение>)", 1},
        {"F(a, b, c, d, e)", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EnabledArguments(QString::fromUtf8(c.signature)), c.enabled) << c.signature;

    // An empty argument is dropped together with its separator, so {"a", "", "c"} builds "F(a,
    // c)". A trailing empty one leaves no dangling comma, and no arguments at all still give the
    // empty parentheses.
    EXPECT_EQ(BuildFunctionCall(QStringLiteral("MAXNUM"), {QStringLiteral("1"), QStringLiteral("2"), QString()}),
              QStringLiteral("MAXNUM(1, 2)"));
    EXPECT_EQ(BuildFunctionCall(QStringLiteral("F"), {QStringLiteral("a"), QString(), QStringLiteral("c")}),
              QStringLiteral("F(a, c)"));
    EXPECT_EQ(BuildFunctionCall(QStringLiteral("F"), {}), QStringLiteral("F()"));

    // The text is split at the first slash only. What precedes it is the signature, and any later
    // slash stays inside the description.
    const FunctionText t = SplitFunctionDescription(QStringLiteral("MAX(<X>)/Наибольшее/из значений"));
    EXPECT_EQ(t.Signature, QStringLiteral("MAX(<X>)"));
    EXPECT_EQ(t.Description, QStringLiteral("Наибольшее/из значений"));
    // Text without a slash is all signature.
    EXPECT_EQ(SplitFunctionDescription(QStringLiteral("PI")).Signature, QStringLiteral("PI"));
    // "A/" followed by 1500 characters gives a description cut to its first 1000 characters.
    EXPECT_EQ(SplitFunctionDescription(QStringLiteral("A/") + QString(1500, QChar(u'x'))).Description.size(), 1000);
}

TEST(ExpressionBuilderLogic, CatalogueIsListedByCategory)
{
    reports::ReportLibrary lib;
    // The registries are reset so that the catalogue holds only the three functions added below.
    reports::resetRegistries(lib);
    reports::AddFunctionDesc(lib, nullptr, QStringLiteral("MAXNUM"), QStringLiteral("Математические"),
                             QStringLiteral("MAXNUM(<Число1>, <Число2>)/Большее из двух чисел"));
    reports::AddFunctionDesc(lib, nullptr, QStringLiteral("ABS"), QStringLiteral("Математические"),
                             QStringLiteral("ABS(<Число>)/Модуль"));
    reports::AddFunctionDesc(lib, nullptr, QStringLiteral("DATESTR"), QStringLiteral("Дата и время"),
                             QStringLiteral("DATESTR/Дата текстом"));
    // Categories come back sorted and each only once, even though two functions share
    // "Математические".
    EXPECT_EQ(FunctionCategories(lib), QStringList({QStringLiteral("Дата и время"), QStringLiteral("Математические")}));
    // Within a category the names are sorted, not kept in the order they were added. An empty
    // category lists every function.
    EXPECT_EQ(FunctionsOf(lib, QStringLiteral("Математические")),
              QStringList({QStringLiteral("ABS"), QStringLiteral("MAXNUM")}));
    EXPECT_EQ(FunctionsOf(lib, QString()),
              QStringList({QStringLiteral("ABS"), QStringLiteral("DATESTR"), QStringLiteral("MAXNUM")}));
    // The whole registered text comes back, signature and description together. An unknown name
    // gives an empty string.
    EXPECT_EQ(FunctionDescription(lib, QStringLiteral("ABS")), QStringLiteral("ABS(<Число>)/Модуль"));
    EXPECT_EQ(FunctionDescription(lib, QStringLiteral("NONE")), QString());
}

TEST(ExpressionBuilderLogic, PicturesLargerThanTheBoxFillItSmallerOnesAreCentred)
{
    struct Case {
        QSize picture;
        QRect placed;
    };
    const QSize box(300, 200);
    // A picture larger than the 300 x 200 box in either dimension, even by one unit as with 301 x
    // 10, is stretched over the whole box, and an exact fit fills it too. A smaller one keeps its
    // size and is centred: 50 x 40 sits at ((300 - 50) / 2, (200 - 40) / 2) = (125, 80).
    const Case cases[] = {
        {{800, 600}, {0, 0, 300, 200}},
        {{50, 40}, {125, 80, 50, 40}},
        {{301, 10}, {0, 0, 300, 200}},
        {{10, 201}, {0, 0, 300, 200}},
        {{300, 200}, {0, 0, 300, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PicturePlacement(box, c.picture), c.placed) << c.picture.width() << "x" << c.picture.height();
}

TEST(ExpressionBuilderLogic, RestrictionBoxesAreBitsZeroToSix)
{
    // Box i sets bit i, so boxes 0, 2 and 6 give 1 + 4 + 64 = 69. An empty list sets nothing.
    EXPECT_EQ(RestrictionBits({true, false, true, false, false, false, true}), 69u);
    EXPECT_EQ(RestrictionBits({}), 0u);
    // Decoding reads bits 0 to 6 only, so the extra 0x80 bit is ignored and 69 comes back as the
    // same seven boxes.
    const auto boxes = RestrictionBoxes(69u | 0x80u);
    EXPECT_EQ(boxes, (std::array<bool, 7>{true, false, true, false, false, false, true}));
}

} // namespace
