// Thematic legend classes: the ramps, the classes built from grouped values
// (numeric ranges that tile the values, one class per text), the entries the
// layer saves, and the legend's way through the project file.

#include "dialogs/LegendClasses.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ProjectFile.h"
#include "platform/Environment.h"
#include "platform/Service.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace legend;

namespace {

int rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

GroupedValues texts(int n)
{
    GroupedValues v;
    for (int i = 0; i < n; ++i)
        v.values << QStringLiteral("Вид %1").arg(i + 1);
    return v;
}

GroupedValues numbers(std::vector<double> values)
{
    GroupedValues v;
    v.numeric = true;
    v.numbers = std::move(values);
    for (double d : v.numbers)
        v.values << QString::number(d);
    return v;
}

} // namespace

TEST(LegendClasses, RampsRunFromLightestToDeepest)
{
    struct Case {
        int ramp, a, n, want;
    };
    const Case cases[] = {
        {0, 7, 7, rgb(200, 0, 0)},       // "красная", deepest
        {0, 1, 7, rgb(243, 146, 146)},   // lightest
        {1, 7, 7, rgb(255, 190, 10)},    // "оранжевая"
        {3, 1, 2, rgb(202, 255, 132)},   // "салатовая": 157 + 45, 245 / 2 rounds to 122 (even)
        {4, 5, 5, rgb(0, 100, 10)},      // "зелёная"
        {6, 1, 1, rgb(0, 10, 255)},      // one class: the deepest
        {9, 0, 4, rgb(240, 240, 240)},   // "серая" at a = 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(RampColor(c.ramp, c.a, c.n), c.want) << c.ramp << " " << c.a << "/" << c.n;
    EXPECT_EQ(RampColor(0, 1, 0), 0) << "no classes, no division by zero";
    // Ramps past the formulas are the fixed palettes, from their first colour.
    EXPECT_EQ(RampColor(10, 1, 7), MapFunctions::PaletteColor(1, 1));
    EXPECT_EQ(RampColor(18, 1, 7), MapFunctions::PaletteColor(9, 1));
    EXPECT_EQ(rampNames().size(), 19);
    EXPECT_EQ(rampNames()[DefaultRamp], QStringLiteral("урожай"));
}

// The colour distance against colours whose L*a*b* values are known.
TEST(LegendClasses, ColourDifferenceIsTheDistanceInLab)
{
    struct Case {
        int first, second;
        double want;
    };
    const Case cases[] = {
        {rgb(0, 0, 0), rgb(255, 255, 255), 100.0},
        {rgb(255, 0, 0), rgb(0, 0, 0), 117.34},   // red: L* 53.24, a* 80.09, b* 67.20
        {rgb(0, 0, 255), rgb(0, 0, 0), 137.66},   // blue: 32.30, 79.19, -107.86
        {rgb(255, 0, 0), rgb(0, 0, 255), 176.33},
        {rgb(128, 128, 128), rgb(128, 128, 128), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ColourDifference(c.first, c.second), c.want, 0.1) << c.first << " " << c.second;
}

// The palette ramps ("урожай" ... "вода", chosen by default) give the
// classes of one legend colours a reader tells apart: up to eight classes,
// no two closer than 20 in L*a*b* (in the palette's own order eight classes
// of "осень" held four oranges and browns as close as 9, and four of
// "тёплые тона" two oranges 13 apart). Each colour is
// one of the palette's, and a palette's colours are all used before any
// comes again.
TEST(LegendClasses, ThePalettesClassesLookApart)
{
    for (int ramp = 10; ramp <= 18; ++ramp) {
        SCOPED_TRACE(rampNames()[ramp].toStdString());
        std::vector<int> palette;
        for (int c = 1; c <= 24; ++c)
            if (std::find(palette.begin(), palette.end(), MapFunctions::PaletteColor(ramp - 9, c)) == palette.end())
                palette.push_back(MapFunctions::PaletteColor(ramp - 9, c));
        for (int n = 2; n <= 8; ++n) {
            double least = 1e9;
            for (int a = 1; a <= n; ++a)
                for (int b = a + 1; b <= n; ++b)
                    least = std::min(least, ColourDifference(RampColor(ramp, a, n), RampColor(ramp, b, n)));
            EXPECT_GE(least, 20.0) << n << " classes";
        }
        const int size = static_cast<int>(palette.size());
        std::vector<int> used;
        for (int a = 1; a <= size; ++a) {
            const int colour = RampColor(ramp, a, size);
            EXPECT_NE(std::find(palette.begin(), palette.end(), colour), palette.end()) << a;
            EXPECT_EQ(std::find(used.begin(), used.end(), colour), used.end()) << a;
            used.push_back(colour);
        }
        EXPECT_EQ(RampColor(ramp, size + 1, size + 1), RampColor(ramp, 1, size + 1));
    }
    // Four classes of areas with no ramp chosen.
    BuildOptions o;
    o.count = 4;
    const Classes c = BuildLegendClasses(numbers({0.1185, 0.4, 0.7, 1.08}), o);
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GE(ColourDifference(c.rows[a].number.toInt(), c.rows[b].number.toInt()), 20.0) << a << " " << b;
}

TEST(LegendClasses, SevenTextsCountedFromTheDataGetTheRedRamp)
{
    BuildOptions o;
    o.kind = Palette;
    o.ramp = 0;
    o.count = 7;
    o.countFromData = true;
    const Classes c = BuildLegendClasses(texts(7), o);
    ASSERT_EQ(c.count, 7);
    ASSERT_EQ(c.rows.size(), 8u) << "seven classes and the empty last row";
    EXPECT_EQ(c.rows[0].values, QStringLiteral("Вид 1"));
    EXPECT_EQ(c.rows[6].values, QStringLiteral("Вид 7"));
    EXPECT_EQ(c.rows[6].number, QString::number(rgb(200, 0, 0)));
    EXPECT_EQ(c.rows[0].number, QString::number(rgb(243, 146, 146)));
    EXPECT_EQ(c.rows[7], Row{});

    // Sizes and bitmap numbers instead of colours.
    o.kind = Size;
    EXPECT_EQ(BuildLegendClasses(texts(7), o).rows[6].number, QStringLiteral("10"));
    o.kind = Unique;
    o.objType = 7;
    const Classes bitmaps = BuildLegendClasses(texts(3), o);
    EXPECT_EQ(bitmaps.rows[0].number, QStringLiteral("1"));
    EXPECT_EQ(bitmaps.rows[2].number, QStringLiteral("3"));

    // A typed count cuts the values to the rows there are.
    o = BuildOptions{};
    o.count = 3;
    const Classes typed = BuildLegendClasses(texts(7), o);
    ASSERT_EQ(typed.rows.size(), 4u);
    EXPECT_EQ(typed.rows[2].values, QStringLiteral("Вид 3"));
    EXPECT_TRUE(typed.rows[3].values.isEmpty());
}

TEST(LegendClasses, NumericClassesTileTheValuesFromTheSmallest)
{
    // 1000 .. 1100 in 4 classes of 25: counted from the smallest value, so the
    // classes meet without gaps or overlaps and the last ends at the largest.
    BuildOptions o;
    o.count = 4;
    o.ramp = 0;
    const Classes c = BuildLegendClasses(numbers({1000, 1010, 1050, 1100}), o);
    ASSERT_EQ(c.rows.size(), 5u);
    EXPECT_EQ(c.rows[0].values, QStringLiteral("1000 - 1024"));
    EXPECT_EQ(c.rows[1].values, QStringLiteral("1025 - 1049"));
    EXPECT_EQ(c.rows[2].values, QStringLiteral("1050 - 1074"));
    EXPECT_EQ(c.rows[3].values, QStringLiteral("1075 - 1100"));
    EXPECT_EQ(c.rows[3].number, QString::number(rgb(200, 0, 0)));

    // More classes than whole numbers: a class that cannot end above its
    // start shows the start alone.
    o.count = 3;
    const Classes narrow = BuildLegendClasses(numbers({5, 6}), o);
    EXPECT_EQ(narrow.rows[0].values, QStringLiteral("5"));
    EXPECT_EQ(narrow.rows[1].values, QStringLiteral("6"));
    EXPECT_EQ(narrow.rows[2].values, QStringLiteral("7")) << "starts keep climbing by one";

    // Bottom-up puts the largest values first; colours keep their rows.
    o.count = 4;
    o.bottomUp = true;
    const Classes up = BuildLegendClasses(numbers({1000, 1100}), o);
    EXPECT_EQ(up.rows[0].values, QStringLiteral("1075 - 1100"));
    EXPECT_EQ(up.rows[3].values, QStringLiteral("1000 - 1024"));
    EXPECT_EQ(up.rows[3].number, QString::number(rgb(200, 0, 0)));
}

// A field with decimals: the bounds are counted in units of its last
// decimal and written with its decimals and a point.
TEST(LegendClasses, ClassBoundsKeepTheDecimalsOfTheirField)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        QStringList texts;           // the values as the query gives them
        int decimals;
        int kind, count;
        QStringList bounds;
    };
    const std::vector<Case> cases = {
        {"hectares, N(10,4), palette",
         {0.0661, 0.25, 0.5, 1.08}, {"0,0661", "0,25", "0,5", "1,08"}, 4, Palette, 5,
         {"0.0661 - 0.2688", "0.2689 - 0.4716", "0.4717 - 0.6743", "0.6744 - 0.8771", "0.8772 - 1.0800"}},
        {"hectares, unique values",
         {0.0661, 0.25, 0.5}, {"0,0661", "0,25", "0,5"}, 4, Unique, 3,
         {"0.0661 - 0.2106", "0.2107 - 0.3553", "0.3554 - 0.5000"}},
        {"widths, N(6,1)", {2.5, 7.5}, {"2,5", "7,5"}, 1, Size, 2, {"2.5 - 4.9", "5.0 - 7.5"}},
        {"a float field declaring no decimals: those of its values",
         {0.5, 1.25, 3}, {"0,5", "1,25", "3"}, -1, Palette, 2, {"0.50 - 1.74", "1.75 - 3.00"}},
        {"negative values", {-1.5, 0.5}, {"-1,5", "0,5"}, 1, Palette, 2, {"-1.5 - -0.6", "-0.5 - 0.5"}},
        {"whole numbers as before", {1000, 1100}, {"1000", "1100"}, 0, Palette, 4,
         {"1000 - 1024", "1025 - 1049", "1050 - 1074", "1075 - 1100"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupedValues data;
        data.numeric = true;
        data.numbers = c.values;
        data.values = c.texts;
        data.decimals = c.decimals;
        BuildOptions o;
        o.kind = c.kind;
        o.count = c.count;
        o.ramp = 0;
        const Classes classes = BuildLegendClasses(data, o);
        QStringList got;
        for (const Row &row : classes.rows)
            if (!row.values.isEmpty())
                got << row.values;
        EXPECT_EQ(got.join(u" | ").toStdString(), c.bounds.join(u" | ").toStdString());
    }
}

TEST(LegendClasses, ManyNumbersCountedFromTheDataGiveAHundredClasses)
{
    std::vector<double> v;
    for (int i = 1; i <= 250; ++i)
        v.push_back(i);
    BuildOptions o;
    o.countFromData = true;
    const Classes c = BuildLegendClasses(numbers(v), o);
    EXPECT_EQ(c.count, 100);
    ASSERT_EQ(c.rows.size(), 251u);
    EXPECT_EQ(c.rows[0].values, QStringLiteral("1 - 2"));
    EXPECT_EQ(c.rows[99].values, QStringLiteral("248 - 250"));
    EXPECT_TRUE(c.rows[100].number.isEmpty());
    // No values at all: no classes.
    const Classes none = BuildLegendClasses(GroupedValues{}, o);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.rows.size(), 1u);
}

TEST(LegendClasses, SavingStopsAtTheFirstRowWithoutANumber)
{
    const std::vector<Row> rows = {{QStringLiteral("Сад"), QStringLiteral("255"), QStringLiteral("3")},
                                   {QStringLiteral("Ліс"), QStringLiteral(" 12 "), QString()},
                                   {QStringLiteral("Поле"), QStringLiteral("  "), QStringLiteral("9")},
                                   {QStringLiteral("Луг"), QStringLiteral("7"), QString()}};
    struct Case {
        int kind;
        size_t entries;
        Byte objType;
    };
    for (const Case c : {Case{Palette, 2, 2}, Case{Size, 2, 1}, Case{Unique, 2, 7}, Case{Single, 0, 0},
                         Case{Chart, 0, 0}}) {
        TMapLayer layer;
        layer.Legend.push_back(TLegend{2, QStringLiteral("старое"), 1, 1});
        SaveLegend(layer, c.kind, QString(300, u'П'), rows);
        ASSERT_EQ(layer.Legend.size(), c.entries) << c.kind;
        EXPECT_EQ(layer.TypeLegend, c.kind);
        EXPECT_EQ(layer.FieldNameLegend.size(), 255);
        if (c.entries) {
            EXPECT_EQ(layer.Legend[0].ObjType, c.objType);
            EXPECT_EQ(layer.Legend[0].Code, 3);
            EXPECT_EQ(layer.Legend[1].Number, 12);
            EXPECT_EQ(layer.Legend[1].Code, 0);
        }
        EXPECT_EQ(LegendRefusal(c.kind, rows), QString());
    }
    // A number that is no whole number is named with its row, not taken for
    // its digits ("1a2" as 12, "12,5" as 125); rows after the first without
    // a number are not saved and not asked.
    std::vector<Row> wrong = rows;
    wrong[1].number = QStringLiteral("1a2");
    EXPECT_EQ(LegendRefusal(Palette, wrong), QStringLiteral("Поле \"строка 2, Цвет\": \"1a2\" - нужно целое число"));
    wrong[1].number = QStringLiteral("12");
    wrong[0].code = QStringLiteral("12,5");
    EXPECT_EQ(LegendRefusal(Size, wrong), QStringLiteral("Поле \"строка 1, Код\": \"12,5\" - нужно целое число"));
    wrong[0].code = QStringLiteral("3");
    wrong[3].number = QStringLiteral("x");
    EXPECT_EQ(LegendRefusal(Unique, wrong), QString());
}

TEST(LegendClasses, APaletteLegendOfParcelsGoesThroughTheProjectFile)
{
    TMapLayer parcels;
    parcels.Name = QStringLiteral("Участки");
    parcels.ObjType = 3;
    BuildOptions o;
    o.ramp = 0;
    o.countFromData = true;
    const Classes c = BuildLegendClasses(texts(7), o);
    SaveLegend(parcels, Palette, QStringLiteral("PURPOSE"), c.rows);
    ASSERT_EQ(parcels.Legend.size(), 7u);

    QStringList lines;
    projectfile::writeLayerBlock(lines, parcels, 1);
    TMapLayer back;
    projectfile::readLayerBlock(lines, 2, back);
    EXPECT_EQ(back.TypeLegend, Palette);
    EXPECT_EQ(back.FieldNameLegend, QStringLiteral("PURPOSE"));
    ASSERT_EQ(back.Legend.size(), 7u);
    EXPECT_EQ(RowsOfEntries(back.Legend), RowsOfEntries(parcels.Legend));
    EXPECT_EQ(back.Legend[6].Number, rgb(200, 0, 0));
    // The grid shows a code below 1 as nothing.
    EXPECT_TRUE(RowsOfEntries(back.Legend)[0].code.isEmpty());
}

TEST(LegendClasses, APolygonLayerGetsAFillWhenShown)
{
    // Every draw of the generator at either end: the lowest draws, which once
    // made palette 0 and colour 0 (black, the colour that asks for a fill),
    // and the highest: palette 8, colour 24, the last a draw of palette 0
    // reaches.
    struct Case {
        const char *what;
        int (*draw)(int);
        int want;
    } cases[] = {
        {"lowest draws", [](int) { return 0; }, MapFunctions::PaletteColor(1, 1)},
        {"highest draws", [](int n) { return n - 1; }, MapFunctions::PaletteColor(8, 24)},
    };
    for (const Case &c : cases) {
        platform::ScopedService<platform::RandomNumbers> random(c.draw);
        TMapLayer polygons;
        polygons.ObjType = 3;
        EXPECT_TRUE(PrepareLayerForLegend(polygons)) << c.what;
        EXPECT_EQ(polygons.BrushType, 1) << c.what;
        EXPECT_EQ(polygons.BrushColor, c.want) << c.what;
        EXPECT_NE(polygons.BrushColor, 0) << c.what;
        EXPECT_FALSE(PrepareLayerForLegend(polygons)) << "a second showing changes nothing";
    }
    TMapLayer lines;
    lines.ObjType = 2;
    EXPECT_FALSE(PrepareLayerForLegend(lines));
    EXPECT_EQ(lines.BrushType, 0);
    EXPECT_EQ(lines.BrushColor, 0);
}

TEST(LegendClasses, TenDigitCodesMakeClassesPastTwoToThe31st)
{
    BuildOptions o;
    o.count = 3;
    o.ramp = 0;
    const Classes c = BuildLegendClasses(numbers({4610136300.0, 5000000000.0, 5320000000.0}), o);
    ASSERT_EQ(c.rows.size(), 4u);
    // step 236621233.33: the classes tile the codes from the smallest.
    EXPECT_EQ(c.rows[0].values, QStringLiteral("4610136300 - 4846757532"));
    EXPECT_EQ(c.rows[1].values, QStringLiteral("4846757533 - 5083378766"));
    EXPECT_EQ(c.rows[2].values, QStringLiteral("5083378767 - 5320000000"));
}

// The ramps as their table gives them, K / N x (N - a) rounded with halves
// to the even neighbour, where K x ((N - a) / N) rounds the other way.
TEST(LegendClasses, RampPartsAreComputedInTheTablesOrder)
{
    struct Case {
        int ramp, a, n, want;
    };
    const Case cases[] = {
        // 170 / 20 x 7 = 59.5 gives 60; 170 x (7 / 20) falls just short.
        {0, 13, 20, rgb(218, 60, 60)},
        // 245 / 50 x 25 lies just above 122.5; 245 x (25 / 50) on it.
        {6, 25, 50, rgb(110, 133, 255)},
        // 50 / 44 x 11 lies just above 12.5.
        {0, 33, 44, rgb(213, 42, 42)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RampColor(c.ramp, c.a, c.n), c.want) << c.ramp << " " << c.a << "/" << c.n;
}
