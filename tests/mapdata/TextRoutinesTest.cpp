/*
 * Checks the number and text helpers of MapFunctions and VykFunctions against tables of inputs and
 * expected results, mostly requiring both sets to agree and, for TextToInt, recording where they
 * differ. The NumberTextRoutines fixture pins the decimal separator service for each test and
 * rewrites "#" in expected texts to that separator, so every table runs once per separator, with
 * separatorName naming the two runs. One test compares rounding of 20,000 half-way areas with
 * Python's decimal module, run as a child process, and is skipped where python3 is absent. The
 * remaining tests cover pair and list splitting, quote escaping, fixed-width byte fields, font
 * style codes, numbered file names and relative paths.
 */
#include "mapdata/MapFunctions.h"
#include "mapdata/VykFunctions.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

using testsupport::TempFolder;

namespace {

// Table entries are UTF-8 literals, so converting through fromUtf8 keeps multi-byte characters
// such as the degree sign as single characters.
QString q(const char *utf8) { return QString::fromUtf8(utf8); }

// Every table runs under a comma and under a point separator; "#" in an
// expected text stands for the separator of the run.
class NumberTextRoutines : public ::testing::TestWithParam<char16_t> {
protected:
    // The optional lets the ScopedService be built here, once GetParam is available, and its
    // lifetime ends with the fixture, so the pin covers exactly one test.
    void SetUp() override { pin_.emplace(QChar(GetParam())); }
    // Turns a pattern such as "3#14" into "3,14" or "3.14" for the current run; the char16_t
    // parameter is narrowed to one char, which holds for the two values used.
    std::string local(const char *pattern) const
    {
        std::string s(pattern);
        for (char &c : s)
            if (c == '#')
                c = static_cast<char>(GetParam());
        return s;
    }
private:
    // Empty until SetUp, then holds the pinned separator for the rest of the test.
    std::optional<platform::ScopedService<platform::DecimalSeparator>> pin_;
};

// Gives the generated test names a readable suffix; any parameter other than a comma is named
// Point.
std::string separatorName(const ::testing::TestParamInfo<char16_t> &info)
{
    return info.param == u',' ? "Comma" : "Point";
}

} // namespace

// Letters and spaces are dropped and the first separator of either kind becomes the decimal point,
// while later ones are removed (1.234,5 gives 1.2345). A minus counts only at the start of what
// remains (5-3 gives 53). Text with no digits returns the default, except a lone minus, which
// gives 0.
TEST_P(NumberTextRoutines, TextToFloatReadsNumberTextTolerantly)
{
    const struct { const char *text; double def; double value; } cases[] = {
        {" 12,5 m", 0, 12.5},
        {"12.5", 0, 12.5},
        {"1.234,5", 0, 1.2345}, // the first separator counts, later ones go
        {"1 500,25", 0, 1500.25},
        {"abc", 7, 7},
        {"", 7, 7},
        {" \t\r\n", 7, 7},
        {"-", 7, 0},
        {"- 7", 0, -7},
        {"x-5", 0, -5}, // the minus is first once the x is gone
        {"5-3", 0, 53},
        {"1e3", 0, 13},
        {",5", 0, 0.5},
        {"-.5", 0, -0.5},
        {"5,", 0, 5},
        {"\x01 3 \x02", 0, 3},
        {"12,3\xC2\xB0", 0, 12.3}, // 12,3°
        {"0,1", 0, 0.1},
    };
    for (const auto &c : cases) {
        // The streamed text names the failing case, since the loop would otherwise report only the
        // line.
        EXPECT_EQ(VykFunctions::TextToFloat(q(c.text), c.def), c.value) << c.text;
        EXPECT_EQ(MapFunctions::TextToFloat(q(c.text), c.def), c.value) << c.text;
    }
}

// A separator with no digit on either side makes the float readers and MapFunctions::TextToInt
// throw, while VykFunctions::TextToInt returns 0 for the same text.
TEST_P(NumberTextRoutines, TextToFloatRaisesOnALoneSeparator)
{
    // What callers must catch: platform::ConvertError.
    for (const char *text : {",", ".", "-,", "-.", " , ", "a.b", "-x,"}) {
        EXPECT_THROW(VykFunctions::TextToFloat(q(text), 0), platform::ConvertError) << text;
        EXPECT_THROW(MapFunctions::TextToFloat(q(text), 0), platform::ConvertError) << text;
        EXPECT_THROW(MapFunctions::TextToInt(q(text)), platform::ConvertError) << text;
        // The dropping twin never sees a separator.
        EXPECT_EQ(VykFunctions::TextToInt(q(text)), 0) << text;
    }
    // Beyond the double range.
    const QString huge = QStringLiteral("1") + QString(400, u'0');
    // A 1 followed by 400 zeros exceeds the largest double (about 1.8e308), and both readers must
    // throw for it.
    EXPECT_THROW(VykFunctions::TextToInt(huge), platform::ConvertError);
    EXPECT_THROW(MapFunctions::TextToFloat(huge, 0), platform::ConvertError);
    // The message is checked as well, and it quotes the separator of the run, so the expected text
    // is built with local.
    try {
        MapFunctions::TextToFloat(QStringLiteral("-,"), 0);
        FAIL() << "no error";
    } catch (const platform::ConvertError &e) {
        EXPECT_EQ(e.message().toStdString(), local("'-#' is not a valid floating point value"));
    }
}

// VykFunctions::TextToInt drops the separator and reads the digits as one integer (12.7 gives
// 127). MapFunctions reads a float and rounds halves to even (2.5 gives 2, 3.5 gives 4, -2.5 gives
// -2).
TEST_P(NumberTextRoutines, IntegerTwinsDiffer)
{
    // Worked wraps: 3000000000 minus 2^32 is -1294967296, 4294967297 minus 2^32 is 1, and
    // -2147483649 plus 2^32 is 2147483647.
    const struct { const char *text; std::int32_t vyk; std::int32_t map; } cases[] = {
        {"12.7", 127, 13},
        {"12,7", 127, 13},
        {"2.5", 25, 2},
        {"3.5", 35, 4},
        {"-2.5", -25, -2},
        {"", 0, 0},
        {"  ", 0, 0},
        {"-", 0, 0},
        {"abc", 0, 0},
        {"1 500", 1500, 1500},
        {"1e3", 13, 13},
        {"-12", -12, -12},
        // the rounded 64-bit value reduced to its low 32 bits
        {"3000000000", -1294967296, -1294967296},
        {"4294967297", 1, 1},
        {"-2147483649", 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VykFunctions::TextToInt(q(c.text)), c.vyk) << c.text;
        EXPECT_EQ(MapFunctions::TextToInt(q(c.text)), c.map) << c.text;
    }
}

// Only digits and at most one minus standing before them survive ("--7" gives "-7", "5-3" gives
// "53"); an empty result gives "0", but a lone minus stays "-".
TEST_P(NumberTextRoutines, TextToDigits)
{
    const struct { const char *text; const char *digits; } cases[] = {
        {"a-1b2", "-12"}, {"x", "0"}, {"", "0"}, {"-", "-"}, {" 1,5 ", "15"}, {"5-3", "53"}, {"--7", "-7"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VykFunctions::TextToDigits(q(c.text)).toStdString(), c.digits) << c.text;
        EXPECT_EQ(MapFunctions::TextToDigits(q(c.text)).toStdString(), c.digits) << c.text;
    }
}

// The dot form writes a point whatever the pinned separator. Very small or large values get a
// mantissa and an E exponent with no plus sign or leading zeros (1e-6 gives 1E-6).
TEST_P(NumberTextRoutines, FloatToTextDotWritesAPoint)
{
    const struct { double value; const char *text; } cases[] = {
        {0.5, "0.5"}, {0.000001, "1E-6"}, {1.5e-6, "1.5E-6"}, {-123.25, "-123.25"}, {42, "42"}, {1e20, "1E20"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VykFunctions::FloatToTextDot(c.value).toStdString(), c.text) << c.value;
        EXPECT_EQ(MapFunctions::FloatToTextDot(c.value).toStdString(), c.text) << c.value;
    }
}

// Mode 2 rounds to two decimals and mode 1 to three, ignoring the decimals argument; mode 0 and
// other modes use the decimals given. The text form pads to that count with the run's separator,
// and mode 0 with zero decimals shows no fraction.
TEST_P(NumberTextRoutines, RoundValue)
{
    const struct { double value; int mode; int decimals; double number; const char *text; } cases[] = {
        {3.14159, 2, 0, 3.14, "3#14"},
        {7, 2, 5, 7, "7#00"},
        {3.14159, 1, 0, 3.142, "3#142"},
        {2.5, 0, 2, 2.5, "2#50"},
        {3, 0, 2, 3, "3#00"},
        // halves of the decimal figure to the even neighbour, whatever the
        // binary value beneath it (0.01925 is 0.019249999..., 1.015
        // 1.01499999..., 5540944.35 5540944.3499999996)
        {0.125, 2, 0, 0.12, "0#12"},
        {-0.125, 2, 0, -0.12, "-0#12"},
        {0.375, 2, 0, 0.38, "0#38"},
        {0.0125, 0, 3, 0.012, "0#012"},
        {0.0135, 0, 3, 0.014, "0#014"},
        {0.01925, 0, 4, 0.0192, "0#0192"},
        {-0.01935, 0, 4, -0.0194, "-0#0194"},
        {1.005, 2, 0, 1, "1#00"},
        {1.015, 2, 0, 1.02, "1#02"},
        {5540944.25, 0, 1, 5540944.2, "5540944#2"},
        {5540944.35, 0, 1, 5540944.4, "5540944#4"},
        {2.5, 0, 0, 2, "2"},
        {3.5, 0, 0, 4, "4"},
        {-2.5, 0, 0, -2, "-2"},
        {0.5, 0, 0, 0, "0"},
        {1234.5675, 1, 0, 1234.568, "1234#568"},
        {2.5000001, 0, 0, 3, "3"}, // more than a half
        {3.6, 0, 0, 4, "4"},
        {-2.345, 0, 1, -2.3, "-2#3"},
        {-2.35, 0, 1, -2.4, "-2#4"},
        {12.3456, 7, 1, 12.3, "12#3"}, // other modes take the given decimals
        // the exponent form is not padded: "1E20#00" would read back as 120
        {1e20, 2, 0, 1e20, "1E20"},
    };
    for (const auto &c : cases) {
        // Each case runs twice: the false flag must give a double QVariant, the true flag a
        // QString in the local form.
        const QVariant number = MapFunctions::RoundValue(c.value, c.mode, c.decimals, false);
        EXPECT_EQ(number.typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(number.toDouble(), c.number) << c.value << " mode " << c.mode;
        const QVariant text = MapFunctions::RoundValue(c.value, c.mode, c.decimals, true);
        EXPECT_EQ(text.typeId(), QMetaType::QString);
        EXPECT_EQ(text.toString().toStdString(), local(c.text)) << c.value << " mode " << c.mode;
    }
}

// Boolean text becomes true, false or null, while integer kinds drop the separator (1,5 gives 15,
// -12.7x gives -127) and wrap to 32 bits. Float and Currency read the separator as a decimal
// point, and string kinds keep the text unchanged, spaces included.
TEST_P(NumberTextRoutines, TextToFieldValue)
{
    using MapFunctions::FieldKind;
    const struct { const char *text; FieldKind kind; QVariant value; } cases[] = {
        {"  TRUE ", FieldKind::Boolean, true},
        {"1", FieldKind::Boolean, true},
        {"Да", FieldKind::Boolean, true},
        {"n", FieldKind::Boolean, false},
        // A text that is no logical value leaves the field blank, not false.
        {"так", FieldKind::Boolean, QVariant()},
        {"", FieldKind::Boolean, QVariant()},
        {"1,5", FieldKind::Integer, 15},
        {"-12.7x", FieldKind::SmallInt, -127},
        {"3000000000", FieldKind::LargeInt, -1294967296},
        {"7", FieldKind::Word, 7},
        {"1,5", FieldKind::Float, 1.5},
        {"2.25", FieldKind::Currency, 2.25},
        {" a b ", FieldKind::String, QStringLiteral(" a b ")},
        {"", FieldKind::Memo, QString()},
        {"x", FieldKind::WideString, QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        const QVariant v = MapFunctions::TextToFieldValue(q(c.text), c.kind);
        EXPECT_EQ(v, c.value) << c.text;
        // Comparing type ids as well catches an equal value of the wrong type, since QVariant
        // equality can treat 15 and 15.0 as equal.
        EXPECT_EQ(v.typeId(), c.value.typeId()) << c.text;
    }
    // Blank numeric text and unknown kinds give null.
    for (const auto &[text, kind] : {std::pair{"", FieldKind::Float}, std::pair{"  ", FieldKind::Integer},
                                     std::pair{"", FieldKind::LargeInt}, std::pair{"5", FieldKind::Other}})
        EXPECT_TRUE(MapFunctions::TextToFieldValue(q(text), kind).isNull()) << text;
    // A lone separator in a Float field throws instead of yielding null.
    EXPECT_THROW(MapFunctions::TextToFieldValue(QStringLiteral(","), FieldKind::Float), platform::ConvertError);
}

// Runs each NumberTextRoutines test once with a comma and once with a point.
INSTANTIATE_TEST_SUITE_P(Separators, NumberTextRoutines, ::testing::Values(u',', u'.'), separatorName);

// Every area of n.5 m² (n < 20,000) in hectares with four decimals, each a
// half of the fourth decimal, against Python's decimal arithmetic on the
// exact figure: as the labels, the statistics and the layer's captions show
// it (the number formats and the fixed form), half up; as RoundValue stores
// it, half to the even neighbour. The binary value of m² / 10000
// (0.019249999... for 192.5 m²) put 9,686 of them one unit low.
TEST(TextRoutines, HalvesOfEveryAreaRoundAsDecimalArithmeticDoes)
{
    // Without python3 there are no expected strings, so the test is skipped rather than failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess p;
    // For each n the script prints the half-up and half-even roundings of (n + 0.5) / 10000 to
    // four decimals, separated by a space, one line per n.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN\n"
                                    "for n in range(20000):\n"
                                    "    v = (Decimal(n) + Decimal('0.5')) / 10000\n"
                                    "    print(v.quantize(Decimal('0.0001'), ROUND_HALF_UP), "
                                    "v.quantize(Decimal('0.0001'), ROUND_HALF_EVEN))\n")});
    // Waits up to 60 seconds; a timeout or a nonzero exit fails with the script's error output.
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QStringList expected = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 20000);
    // Python always prints a point, so the C++ texts are produced under a point separator to be
    // comparable.
    const platform::ScopedService<platform::DecimalSeparator> point(u'.');
    int wrong = 0;
    // Stops after five failing values, so a systematic error does not flood the output.
    for (int n = 0; n < 20000 && wrong < 5; ++n) {
        // For n = 192 this is 0.01925, whose binary value lies just under the half; decimal half
        // up gives 0.0193 and half even 0.0192.
        const double hectares = (n + 0.5) / 10000;
        const QStringList decimal = expected[n].split(u' ');
        // The first two texts are checked against half up and the last two against half even. The
        // fourth also checks that the stored double prints back as the same four decimals.
        const std::pair<QString, QString> results[] = {
            {platform::formatNumber(QStringLiteral("0.0000"), hectares), decimal[0]},
            {platform::floatToStrF(hectares, platform::FloatForm::Fixed, 15, 4), decimal[0]},
            {MapFunctions::RoundValue(hectares, 0, 4, true).toString(), decimal[1]},
            {platform::formatNumber(QStringLiteral("0.0000"), MapFunctions::RoundValue(hectares, 0, 4, false).toDouble()),
             decimal[1]}};
        for (const auto &[text, want] : results)
            if (text != want) {
                ++wrong;
                ADD_FAILURE() << n << ".5 m²: " << text.toStdString() << ", decimal " << want.toStdString();
                break;
            }
    }
}

// With a separator that is neither comma nor point, a comma or point between digits makes the
// throwing readers raise. Text with no separator still reads, and VykFunctions::TextToInt still
// drops the point.
TEST(NumberTextRoutinesOtherSeparator, AnyOtherSeparatorRefusesSeparatedText)
{
    platform::ScopedService<platform::DecimalSeparator> pin(QChar(0x066B)); // Arabic decimal separator
    EXPECT_THROW(VykFunctions::TextToFloat(QStringLiteral("12,5"), 0), platform::ConvertError);
    EXPECT_THROW(MapFunctions::TextToInt(QStringLiteral("12.5")), platform::ConvertError);
    EXPECT_EQ(MapFunctions::TextToFloat(QStringLiteral("125 m"), 0), 125);
    EXPECT_EQ(VykFunctions::TextToInt(QStringLiteral("12.5")), 125);
}

// The text is split at the first separator and both sides are trimmed. Without the separator, or
// with an empty one, the whole untrimmed text is the key and the value is empty.
TEST(TextRoutines, SplitPair)
{
    const struct { const char *text; const char *sep; const char *key; const char *value; } cases[] = {
        {"Name = Road", "=", "Name", "Road"},
        {"Road", "=", "Road", ""},
        {"  Road  ", "=", "  Road  ", ""}, // without the separator the text stays whole
        {"a=b=c", "=", "a", "b=c"},
        {"=x", "=", "", "x"},
        {"layer.shp", ".", "layer", "shp"},
        {"a=b", "", "a=b", ""},
    };
    for (const auto &c : cases) {
        const auto pair = MapFunctions::SplitPair(q(c.text), q(c.sep));
        EXPECT_EQ(pair.Key.toStdString(), c.key) << c.text;
        EXPECT_EQ(pair.Value.toStdString(), c.value) << c.text;
    }
}

// Each part is trimmed and empty parts are kept, including one after a final separator. Blank text
// gives an empty list, and an empty separator gives the whole text as one part.
TEST(TextRoutines, SplitToArray)
{
    using List = std::vector<std::string>;
    const struct { const char *text; const char *sep; List parts; } cases[] = {
        {"a; b;", ";", {"a", "b", ""}},
        {"", ";", {}},
        {"   ", ";", {}},
        {"a", ";", {"a"}},
        {" a ;; b ", ";", {"a", "", "b"}},
        {";", ";", {"", ""}},
        {"x, y", ", ", {"x", "y"}},
        {"a;b", "", {"a;b"}},
    };
    for (const auto &c : cases) {
        List got;
        for (const QString &s : MapFunctions::SplitToArray(q(c.text), q(c.sep)))
            got.push_back(s.toStdString());
        EXPECT_EQ(got, c.parts) << c.text;
    }
}

// Each run of double quotes counts as one quote and is doubled, so four in a row become two. When
// the text holds a double quote, backquotes also become doubled double quotes; otherwise they
// stay.
TEST(TextRoutines, EscapeQuotes)
{
    const struct { const char *text; const char *escaped; } cases[] = {
        {"say \"hi\"", "say \"\"hi\"\""},
        {"a\"\"\"\"b", "a\"\"b"}, // a run counts as one quote
        {"it`s", "it`s"},         // no double quote: unchanged, backquote too
        {"\"it`s\"", "\"\"it\"\"s\"\""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapFunctions::EscapeQuotes(q(c.text)).toStdString(), c.escaped) << c.text;
}

// At most n encoded bytes are written, followed by zeros up to index n, so byte n is always zero;
// the 0x7F guard bytes show nothing past it is touched.
TEST(TextRoutines, StrToFixedCharsAlwaysEndsTheFieldWithZero)
{
    // A field of 8 bytes (n = 7) followed by two guard bytes.
    const struct { const char *text; std::array<unsigned char, 10> bytes; } cases[] = {
        {"abc", {'a', 'b', 'c', 0, 0, 0, 0, 0, 0x7F, 0x7F}},
        {"abcdefg", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0x7F, 0x7F}},
        // one byte too many for the field: cut to 7, the zero stays
        {"abcdefgh", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0x7F, 0x7F}},
        {"abcdefghijkl", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0x7F, 0x7F}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F}},
        // Windows-1251 bytes, one per letter: "Шев№"
        {"\xD0\xA8\xD0\xB5\xD0\xB2\xE2\x84\x96", {0xD8, 0xE5, 0xE2, 0xB9, 0, 0, 0, 0, 0x7F, 0x7F}},
    };
    for (const auto &c : cases) {
        char field[10];
        std::memset(field, 0x7F, sizeof field);
        MapFunctions::StrToFixedChars(q(c.text), field, 7);
        EXPECT_EQ(0, std::memcmp(field, c.bytes.data(), sizeof field)) << c.text;
    }
    // With n = 0 only the terminating zero is written, and the guard byte after it stays.
    char one[2] = {'x', 0x7F};
    MapFunctions::StrToFixedChars(QStringLiteral("abc"), one, 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 0x7F);
}

// Bit 0 maps to the units digit, bit 1 to tens and bit 2 to hundreds of a decimal code, and bit 3
// is ignored (8 gives 0, 15 gives 111).
TEST(TextRoutines, FontStyleCode)
{
    const struct { std::uint8_t styles; int code; } cases[] = {
        {0, 0}, {1, 1}, {2, 10}, {3, 11}, {4, 100}, {8, 0}, {15, 111},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapFunctions::FontStyleCode(c.styles), c.code) << int(c.styles);
}

// The extension and the lowest three-digit number with no existing file are appended to the base,
// and existing names are compared without regard to case.
TEST(TextRoutines, FreeNumberedNameSkipsExistingFiles)
{
    TempFolder dir;
    const QString base = dir.file(QStringLiteral("layer"));
    EXPECT_EQ(MapFunctions::FreeNumberedName(base, QStringLiteral("shp")), base + QStringLiteral(".shp.001"));
    dir.write(QStringLiteral("layer.shp.001"), "x");
    // the name on disk may differ in case
    dir.write(QStringLiteral("Layer.SHP.002"), "x");
    EXPECT_EQ(MapFunctions::FreeNumberedName(base, QStringLiteral("shp")), base + QStringLiteral(".shp.003"));
}

// Once 001 to 999 are taken, the next number is written plainly as 1000, without padding.
TEST(TextRoutines, FreeNumberedNameIsUnpaddedFrom1000)
{
    TempFolder dir;
    for (int i = 1; i <= 999; ++i)
        dir.write(QStringLiteral("a.b.%1").arg(i, 3, 10, QLatin1Char('0')), {});
    const QString base = dir.file(QStringLiteral("a"));
    EXPECT_EQ(MapFunctions::FreeNumberedName(base, QStringLiteral("b")), base + QStringLiteral(".b.1000"));
}

// The folder is trimmed, compared without case and may end in a separator. Only a file directly
// inside it, with backslash and slash treated alike, is cut to its bare name; anything else comes
// back unchanged, as does any file with an empty folder.
TEST(TextRoutines, RelativeFileNameOnlyForFilesDirectlyInTheFolder)
{
    const struct { const char *file; const char *folder; const char *result; } cases[] = {
        {"C:\\Data\\roads.shp", "C:\\Data", "roads.shp"},
        {"C:\\Data\\roads.shp", "C:\\Data\\", "roads.shp"},
        {"C:\\Data\\sub\\roads.shp", "C:\\Data", "C:\\Data\\sub\\roads.shp"},
        {"c:\\data\\roads.shp", " C:\\DATA ", "roads.shp"},
        {"D:\\Other\\roads.shp", "C:\\Data", "D:\\Other\\roads.shp"},
        {"/home/u/data/roads.shp", "/home/u/data", "roads.shp"},
        {"/home/u/data/sub/roads.shp", "/home/u/data", "/home/u/data/sub/roads.shp"},
        {"C:\\Data/sub\\roads.shp", "C:\\Data", "C:\\Data/sub\\roads.shp"},
        {"C:\\\xD0\x94\xD0\xB0\xD0\xBD\xD1\x96\\x.shp", "c:\\\xD0\xB4\xD0\xB0\xD0\xBD\xD1\x96", "x.shp"}, // Дані / дані
        {"C:\\Data\\roads.shp", "", "C:\\Data\\roads.shp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MapFunctions::RelativeFileName(q(c.file), q(c.folder)).toStdString(), c.result) << c.file;
}
