/*
 * Checks the object text block through three entry points: objectblock::numberText formats one
 * coordinate, objectblock::Writer builds a block one object at a time, and objectblock::read
 * parses a block back into objectblock::Object values. pastedParts, splitParts and mergedParts
 * then turn those objects into lists of parts. The decimal separator is a platform service that
 * each test scopes, so a block can be written under one separator and read under the other. The
 * helpers in the anonymous namespace build parts from coordinate pairs and flatten parts back to
 * pairs, so results compare and print as plain vectors.
 */
#include "mapdata/ObjectTextBlock.h"

#include "platform/Environment.h"

#include <gtest/gtest.h>

namespace {

// Builds one point, so the cases below can stay as bare coordinate pairs.
TShpPoint pt(double x, double y)
{
    TShpPoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// Points are kept in the given order and no closing point is added, so a ring must repeat its
// first point itself.
TShpParts partOfPoints(std::initializer_list<std::pair<double, double>> points)
{
    TShpParts p;
    for (const auto &[x, y] : points)
        p.Points.push_back(pt(x, y));
    return p;
}

// Gives one vector of pairs per part and keeps an empty part as an empty vector, so a dropped or
// an extra empty part still shows in the comparison.
std::vector<std::vector<std::pair<double, double>>> coords(const std::vector<TShpParts> &parts)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const TShpParts &p : parts) {
        out.emplace_back();
        for (const TShpPoint &q : p.Points)
            out.back().emplace_back(q.X, q.Y);
    }
    return out;
}

using Coords = std::vector<std::vector<std::pair<double, double>>>;

} // namespace

TEST(ObjectTextBlock, NumbersAreShortestDecimalTextWithoutExponent)
{
    // Each comma text holds the expected form; the loop derives the '.' form by swapping
    // separators, so a literal may be written with either one.
    struct Case { double value; const char *comma; };
    // Traced at 15 significant digits: 0.1 + 0.2 is 0.30000000000000004 and rounds to 0.3;
    // 1300000.123456789012 keeps 7 integer and 8 fractional digits; 123456789012345678 rounds to
    // 123456789012346 and is padded with three zeros instead of taking an exponent, as is 1e20
    // with its 21 digits.
    const Case cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {5400000.5, "5400000,5"},
        {0.1 + 0.2, "0,3"},                       // 15 significant digits
        {1300000.123456789012, "1300000.12345679"},
        {0.000001, "0,000001"},                   // the exponent form would read back as 16
        {-1.5e-7, "-0,00000015"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
    };
    for (const Case &c : cases) {
        // The first scope changes expected in place to the ',' form, and the second takes a copy
        // and swaps back to '.'.
        QString expected = QString::fromUtf8(c.comma);
        {
            // The inner braces end the ',' service before the '.' one is set up, so each call sees
            // exactly one separator.
            platform::ScopedService<platform::DecimalSeparator> sep(u',');
            EXPECT_EQ(objectblock::numberText(c.value), expected.replace(u'.', u',')) << c.comma;
        }
        platform::ScopedService<platform::DecimalSeparator> sep(u'.');
        EXPECT_EQ(objectblock::numberText(c.value), QString(expected).replace(u',', u'.')) << c.comma;
    }
}

TEST(ObjectTextBlock, WriterLaysOutObjectsWithCrLfAndNoFinalBreak)
{
    // With ',' set, 2.5 must appear as "2,5" in the expected text.
    platform::ScopedService<platform::DecimalSeparator> sep(u',');
    objectblock::Writer w;
    w.beginObject(1, 5, {partOfPoints({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), partOfPoints({{2.5, 2}, {3, 2}, {2.5, 2}})});
    // Each of the CR and the LF inside the value becomes one space, which gives "Поле  Иванова"
    // with two spaces. A null value is written as the key and '=' with nothing after.
    w.fields({{QStringLiteral("ID"), QStringLiteral("7")},
              {QStringLiteral("NAME"), QStringLiteral("Поле\r\nИванова")},
              {QStringLiteral("AREA"), QString()}});
    w.endObject();
    // A second object whose row could not be read has no attribute section.
    w.beginObject(3, 1, {partOfPoints({{-1, 0.000001}})});
    w.endObject();
    // The signature comes first, then an empty line before each object. Every line ends with CR LF
    // except the final "EndObject". The second object has no Fields section at all.
    const QString expected = QStringLiteral(
        "Tolvane Object\r\n"
        "\r\n"
        "Object=1\r\nType=5\r\nParts=2\r\n"
        "Part=1\r\nPoints=4\r\n0;0\r\n10;0\r\n10;10\r\n0;0\r\nEndPart\r\n"
        "Part=2\r\nPoints=3\r\n2,5;2\r\n3;2\r\n2,5;2\r\nEndPart\r\n"
        "Fields=3\r\nID=7\r\nNAME=Поле  Иванова\r\nAREA=\r\nEndFields\r\n"
        "EndObject\r\n"
        "\r\n"
        "Object=3\r\nType=1\r\nParts=1\r\n"
        "Part=1\r\nPoints=1\r\n-1;0,000001\r\nEndPart\r\n"
        "EndObject");
    EXPECT_EQ(w.text(), expected);
    // A writer that holds no objects gives only the signature, with no line break after it.
    EXPECT_EQ(objectblock::Writer().text(), QStringLiteral("Tolvane Object"));
}

TEST(ObjectTextBlock, ReaderTakesWhatTheWriterWroteUnderAnySeparator)
{
    QString text;
    {
        platform::ScopedService<platform::DecimalSeparator> sep(u',');
        objectblock::Writer w;
        // These values are held exactly by 15 significant digits. 1e20 and -0.000001 check that
        // the long forms written without an exponent read back to the same doubles.
        w.beginObject(1, 5, {partOfPoints({{1300000.25, 5400000.5}, {1300010.125, 5400000.5}, {1300000.25, 5400000.5}}),
                             partOfPoints({{-0.000001, 1e20}})});
        w.fields({{QStringLiteral("Name"), QStringLiteral("Поле СИДОРОВА")}, {QStringLiteral("KN"), QStringLiteral("A:12")}});
        w.endObject();
        text = w.text();
    }
    // Reading under '.' a block written with ',' shows that the reader accepts the separator the
    // current setting does not use.
    platform::ScopedService<platform::DecimalSeparator> sep(u'.');
    std::vector<objectblock::Object> objects;
    ASSERT_TRUE(objectblock::read(text, objects));
    ASSERT_EQ(objects.size(), 1u);
    const objectblock::Object &o = objects[0];
    EXPECT_TRUE(o.HasType);
    EXPECT_EQ(o.Type, 5);
    EXPECT_EQ(o.PartCount, 2);
    EXPECT_EQ(coords(objectblock::pastedParts(o)),
              (Coords{{{1300000.25, 5400000.5}, {1300010.125, 5400000.5}, {1300000.25, 5400000.5}},
                      {{-0.000001, 1e20}}}));
    // Names and values keep their case: a paste must not alter attribute data.
    ASSERT_TRUE(o.HasFields);
    ASSERT_EQ(o.Fields.size(), 2u);
    EXPECT_EQ(o.Fields[0].Key, QStringLiteral("Name"));
    EXPECT_EQ(o.Fields[0].Value, QStringLiteral("Поле СИДОРОВА"));
    EXPECT_EQ(o.Fields[1].Value, QStringLiteral("A:12"));
}

TEST(ObjectTextBlock, ReaderRulesForOddBlocks)
{
    std::vector<objectblock::Object> objects;
    // Foreign text, or the signature in another case: no block.
    EXPECT_FALSE(objectblock::read(QStringLiteral("Hello\r\nObject=1"), objects));
    EXPECT_FALSE(objectblock::read(QStringLiteral("TOLVANE OBJECT\r\nObject=1"), objects));
    EXPECT_FALSE(objectblock::read(QString(), objects));
    EXPECT_TRUE(objects.empty());

    // Keywords in any case and with spaces around; LF alone ends lines too;
    // a point line that gives no point is the object's fault (its first,
    // with the line), the others read; fields beyond the count dropped; a
    // missing EndPart and EndObject end at the end of the text, and points
    // that end there are a fault: the last figure may be cut.
    const QString text = QStringLiteral(
        "Tolvane Object\n"
        "stray line outside objects\n"
        "  OBJECT=1 \r\n type=3\r\nPARTS=1\r\nPart=1\r\nPoints=9\r\n"
        "1;2\r\nno point here\r\nabc;def\r\n,;5\r\n3.5;4,25\r\n  5 ; 6  \r\nEnd Part?\r\nENDPART\r\n"
        "Fields=2\r\nID=1\r\n\r\nName = Петров\r\nExtra=dropped\r\nEndFields\r\n"
        "EndObject\r\n"
        "Object=2\r\nType=5\r\nParts=1\r\nPart=1\r\nPoints=2\r\n7;8\r\n9;10");
    // read still returns true: a fault is kept on its object and does not reject the block.
    ASSERT_TRUE(objectblock::read(text, objects));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Type, 3);
    EXPECT_EQ(coords(objectblock::pastedParts(objects[0])), (Coords{{{1, 2}, {3.5, 4.25}, {5, 6}}}));
    ASSERT_EQ(objects[0].Fields.size(), 2u);
    EXPECT_EQ(objects[0].Fields[1].Key, QStringLiteral("Name"));
    EXPECT_EQ(objects[0].Fields[1].Value, QStringLiteral("Петров"));
    // The points before the cut-off end still read, including "9;10", even though the object
    // carries the fault.
    EXPECT_EQ(coords(objectblock::pastedParts(objects[1])), (Coords{{{7, 8}, {9, 10}}}));
    EXPECT_FALSE(objects[1].HasFields);
    // The fault text gives the line's number, the line itself, then the reason.
    EXPECT_EQ(objects[0].Fault, QStringLiteral("строка 9: no point here - нет знака \";\" между X и Y"));
    // The text ends without a line break on its 29th line, inside the points of an object, so that
    // last line is named.
    EXPECT_EQ(objects[1].Fault, QStringLiteral("строка 29: 9;10 - блок обрывается посреди точек объекта"));
}

// A figure of a point line is read by the one rule of numbers or is the
// object's fault: never another number made of the digits it holds.
TEST(ObjectTextBlock, APointLineThatIsNoPairOfNumbersIsTheObjectsFault)
{
    // An empty fault means the line must read, giving x and y as the first point.
    const struct {
        const char *line;
        const char *fault; // empty: read
        double x, y;
    } cases[] = {
        {"1300080,5;5400100.25", "", 1300080.5, 5400100.25},
        {" 1 300 080,5 ; 5 400 100 ", "", 1300080.5, 5400100},
        {"1,5E-5;-2", "", 1.5e-5, -2},
        {"1300080,5;54001O0,25", "строка 8: 1300080,5;54001O0,25 - Y \"54001O0,25\" не является числом", 0, 0},
        {"13OO080;5400100", "строка 8: 13OO080;5400100 - X \"13OO080\" не является числом", 0, 0},
        {"1.234,5;5", "строка 8: 1.234,5;5 - X \"1.234,5\" не является числом", 0, 0},
        {";5400100", "строка 8: ;5400100 - X \"\" не является числом", 0, 0},
        {"1300080,5 5400100", "строка 8: 1300080,5 5400100 - нет знака \";\" между X и Y", 0, 0},
    };
    // Spaces within and around a figure are dropped and ',' serves as the decimal mark; an
    // exponent is accepted. The letter O in place of a zero, '.' and ',' in one figure, an empty
    // figure or a missing ';' each give a fault that names the figure in quotes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString text = QStringLiteral("Tolvane Object\r\n\r\nObject=1\r\nType=5\r\nParts=1\r\nPart=1\r\n"
                                            "Points=2\r\n")
            + QString::fromUtf8(c.line) + QStringLiteral("\r\n1;1\r\nEndPart\r\nEndObject");
        std::vector<objectblock::Object> objects;
        ASSERT_TRUE(objectblock::read(text, objects));
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].Fault, QString::fromUtf8(c.fault));
        // Values are checked only for lines that read without a fault.
        if (*c.fault)
            continue;
        const std::vector<TShpPoint> points = objects[0].allPoints();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].X, c.x);
        EXPECT_EQ(points[0].Y, c.y);
    }
}

TEST(ObjectTextBlock, PartsOfPasteMergeAndSplit)
{
    // Sections given as (part number, points); points before any part line
    // as the leading ones.
    auto object = [](std::int32_t partCount, std::vector<std::pair<double, double>> leading,
                     std::vector<std::pair<std::int32_t, std::vector<std::pair<double, double>>>> sections) {
        // Builds an Object directly, without read. PartCount is the announced count, Leading holds
        // the points before any part line, and Sections keep the given order.
        objectblock::Object o;
        o.PartCount = partCount;
        for (const auto &[x, y] : leading)
            o.Leading.push_back(pt(x, y));
        for (const auto &[number, points] : sections) {
            objectblock::Section s{number, {}};
            for (const auto &[x, y] : points)
                s.Points.push_back(pt(x, y));
            o.Sections.push_back(s);
        }
        return o;
    };
    struct Case {
        const char *what;
        objectblock::Object o;
        Coords pasted, split;
    };
    // pastedParts follows the announced count: with zero announced it gives nothing, and a section
    // numbered past the count joins the part before it. splitParts ignores the count and gives one
    // part per non-empty section. Both put the leading points first as a part of their own, drop
    // empty sections, and keep sections in the order they appear, not by their numbers.
    const Case cases[] = {
        {"two parts", object(2, {}, {{1, {{0, 0}, {1, 0}}}, {2, {{5, 5}, {6, 6}}}}),
         {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}}, {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}}},
        {"no parts announced", object(0, {}, {{1, {{0, 0}}}}), {}, {{{0, 0}}}},
        {"a part beyond the count continues the one before", object(1, {}, {{1, {{0, 0}}}, {2, {{1, 1}}}}),
         {{{0, 0}, {1, 1}}}, {{{0, 0}}, {{1, 1}}}},
        {"announced part never opened", object(2, {}, {{1, {{0, 0}, {1, 1}}}}), {{{0, 0}, {1, 1}}},
         {{{0, 0}, {1, 1}}}},
        {"points before the first part line", object(1, {{9, 9}}, {{1, {{0, 0}}}}), {{{9, 9}}, {{0, 0}}},
         {{{9, 9}}, {{0, 0}}}},
        {"empty sections", object(3, {}, {{1, {}}, {2, {{0, 0}}}, {3, {}}}), {{{0, 0}}}, {{{0, 0}}}},
        {"parts out of order", object(2, {}, {{2, {{0, 0}}}, {1, {{1, 1}}}}), {{{0, 0}}, {{1, 1}}},
         {{{0, 0}}, {{1, 1}}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(coords(objectblock::pastedParts(c.o)), c.pasted) << c.what;
        EXPECT_EQ(coords(objectblock::splitParts(c.o)), c.split) << c.what;
    }

    // Merging: every part line of every object starts a part.
    const std::vector<objectblock::Object> all = {
        object(1, {}, {{1, {{0, 0}, {1, 0}}}}),
        object(2, {}, {{1, {{5, 5}, {6, 5}, {5, 5}}}, {7, {{8, 8}}}}),
        object(1, {}, {{1, {}}}),
    };
    // Counts and numbers are ignored here: section 7 of the second object, whose count is 2,
    // becomes its own part. The third object's empty section is dropped.
    EXPECT_EQ(coords(objectblock::mergedParts(all)),
              (Coords{{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}, {5, 5}}, {{8, 8}}}));
    // An empty list of objects gives no parts.
    EXPECT_TRUE(objectblock::mergedParts({}).empty());
}
