/*
 * Tests for the in4 reader: splitFields and cleanValue on single lines, then readParcels on whole
 * texts built with lines(), comparing each parcel's key/value list through pairs() and p() and
 * checking its points. The cases pin down several rules. Which header lines turn the following
 * point rows into a parcel. How the file's X and Y map to Point.Y and Point.X. Where a point list
 * ends. That point rows holding a bad or cut figure drop the whole parcel and add a message to the
 * refused list.
 */
#include "mapdata/In4Reader.h"


#include <gtest/gtest.h>

namespace {

// Joins with CRLF and adds no break after the last line, so every text built here ends inside its
// last line, as the cut-line cases rely on.
QString lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out.join(QStringLiteral("\r\n"));
}

// Flattens the values to plain pairs so that EXPECT_EQ compares the whole list in order and prints
// both lists on a mismatch.
std::vector<std::pair<QString, QString>> pairs(const std::vector<TTxtValues> &values)
{
    std::vector<std::pair<QString, QString>> out;
    for (const TTxtValues &v : values)
        out.emplace_back(v.Key, v.Value);
    return out;
}

using Pairs = std::vector<std::pair<QString, QString>>;

std::pair<QString, QString> p(const char *k, const char *v) { return {QString::fromUtf8(k), QString::fromUtf8(v)}; }

} // namespace

// An empty line yields one empty field, not none. Trailing and doubled commas give empty fields.
// An unclosed quote keeps the rest of the line as one field.
TEST(In4Reader, FieldsAndValues)
{
    struct Split { const char *line; std::vector<const char *> fields; };
    const Split splits[] = {
        {"BL,KN=12,S=0.5", {"BL", "KN=12", "S=0.5"}},
        {"BL,NAME=\"Иванов, Петров\",S=1", {"BL", "NAME=\"Иванов, Петров\"", "S=1"}},  // quotes keep commas
        {"A,,B,", {"A", "", "B", ""}},
        {"X=\"unclosed, quote", {"X=\"unclosed, quote"}},
        {"", {""}},
    };
    for (const Split &s : splits) {
        QStringList expected;
        for (const char *f : s.fields)
            expected << QString::fromUtf8(f);
        EXPECT_EQ(in4::splitFields(QString::fromUtf8(s.line)), expected) << s.line;
    }

    // Surrounding blanks and quotes go, and an inner quote becomes a space ("a\"b" gives "a b").
    // Dots inside a value are kept.
    struct Clean { const char *in, *out; };
    const Clean cleans[] = {
        {"5400000.5", "5400000.5"},        // a number reads with either separator
        {" 1.2.3 ", "1.2.3"},
        {"Шевчук Т.Г.", "Шевчук Т.Г."},    // texts and dates keep their points, quoted or not
        {"15.03.2023", "15.03.2023"},
        {"\"ул. Ленина, 5\"", "ул. Ленина, 5"},
        {"a\"b", "a b"},
        {"", ""},
    };
    for (const Clean &c : cleans)
        EXPECT_EQ(in4::cleanValue(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(In4Reader, ParcelsWithTheirAttributesAndSwappedCoordinates)
{
    const QString text = lines({
        "Заголовок файла",
        "BL,KN=\"48:02:001\",AREA=0.15,",
        "NAME=\"Иванов, Петров\"",                // continuation line of the BL block
        "SR,KOD=3,NOTE=\"пашня\"",
        "N=1,NP=\"п1\",X=5400000.5,Y=1300000.25,Z=150.5,MX=0.1,MY=0.1",
        "N=2,NP=\"п2\",X=5400010,Y=1300000.25",
        "N=3,X=5400010,Y=1300010",
        "CL,SOMETHING=1",
        "BL,KN=\"48:02:002\"",
        "SR,KOD=4",
        "N=1,X=1,Y=2",
        "N=2,X=3,Y=4",
        "N=3,X=,Y=",                             // ends the point list
        "N=4,X=5,Y=6",
    });
    // The file name is passed with blanks around it; the FileName value that opens each parcel
    // holds it trimmed.
    const std::vector<in4::Parcel> parcels = in4::readParcels(text, QStringLiteral("  /data/plots.in4 "));
    ASSERT_EQ(parcels.size(), 2u);

    // The BL line's trailing comma yields the empty pair after AREA. The continuation line's NAME
    // follows in the same list, before the SR fields.
    EXPECT_EQ(pairs(parcels[0].Values),
              (Pairs{p("FileName", "/data/plots.in4"), p("BL", ""), p("KN", "48:02:001"), p("AREA", "0.15"), p("", ""),
                     p("NAME", "Иванов, Петров"), p("", ""), p("", ""), p("SR", ""), p("KOD", "3"),
                     p("NOTE", "пашня")}));
    ASSERT_EQ(parcels[0].Points.size(), 3u);
    // The file's X is the northing (the second coordinate), its Y the easting.
    EXPECT_EQ(parcels[0].Points[0].Point.X, 1300000.25);
    EXPECT_EQ(parcels[0].Points[0].Point.Y, 5400000.5);
    EXPECT_EQ(parcels[0].Points[0].Point.Z, 150.5);
    EXPECT_EQ(parcels[0].Points[0].Name, QStringLiteral("п1"));
    EXPECT_EQ(parcels[0].Points[2].Point.X, 1300010);
    // The third row has no Z field, so its height is 0.
    EXPECT_EQ(parcels[0].Points[2].Point.Z, 0);

    EXPECT_EQ(pairs(parcels[1].Values), (Pairs{p("FileName", "/data/plots.in4"), p("BL", ""), p("KN", "48:02:002"),
                                               p("", ""), p("", ""), p("SR", ""), p("KOD", "4")}));
    // The row N=3 with empty X and Y ends the list, so N=4 is not read and two points remain.
    ASSERT_EQ(parcels[1].Points.size(), 2u);
    EXPECT_EQ(parcels[1].Points[1].Point.X, 4);
    EXPECT_EQ(parcels[1].Points[1].Point.Y, 3);
}

// A parcel needs point rows after an SR or ST header, in either case. A CL header after SR stops
// them from forming one. In the blank-line case the rows on either side of the blank line form two
// parcels, the first with one point.
TEST(In4Reader, WhichPointBlocksMakeParcels)
{
    struct Case { const char *what; QString text; size_t parcels; size_t points; };
    const Case cases[] = {
        {"points after a BL header only", lines({"BL,KN=1", "N=1,X=1,Y=1"}), 0, 0},
        {"points after a CL header", lines({"BL,KN=1", "SR,A=1", "CL,B=2", "N=1,X=1,Y=1"}), 0, 0},
        {"an ST header then points", lines({"ST,A=1", "N=1,X=1,Y=1", "N=2,X=2,Y=2"}), 1, 2},
        {"lower-case headers", lines({"bl,KN=1", "sr,A=1", "N=1,X=1,Y=1"}), 1, 1},
        {"no point lines", lines({"BL,KN=1", "SR,A=1"}), 0, 0},
        {"first row without coordinates", lines({"SR,A=1", "N=1,X=,Y="}), 0, 0},
        {"a blank line ends the point block", lines({"SR,A=1", "N=1,X=1,Y=1", "", "N=2,X=2,Y=2"}), 2, 1},
        {"LF line ends and no final break", QStringLiteral("SR,A=1\nN=1,X=1,Y=1\nN=2,X=2,Y=2"), 1, 2},
        {"empty file", QString(), 0, 0},
    };
    for (const Case &c : cases) {
        const std::vector<in4::Parcel> parcels = in4::readParcels(c.text, QStringLiteral("a.in4"));
        EXPECT_EQ(parcels.size(), c.parcels) << c.what;
        if (!parcels.empty()) {
            EXPECT_EQ(parcels.front().Points.size(), c.points) << c.what;
        }
    }
}

// 15 lines of 10 fields, F1 to F150, follow the BL line, and each point row has two fields beyond
// the usual seven.
TEST(In4Reader, TablesGrowBeyondFixedSizes)
{
    // 150 fields in one block over several lines, 2500 points, points with
    // more than seven fields: nothing is cut off or overrun.
    QStringList text{QStringLiteral("BL,F0=0")};
    for (int line = 0; line < 15; ++line) {
        QStringList fields;
        for (int k = 1; k <= 10; ++k)
            fields << QStringLiteral("F%1=%2").arg(line * 10 + k).arg(k);
        text << fields.join(u',');
    }
    text << QStringLiteral("SR,A=1");
    for (int n = 1; n <= 2500; ++n)
        text << QStringLiteral("N=%1,NP=%1,X=%2,Y=%3,Z=1,MX=0,MY=0,EXTRA=9,MORE=10").arg(n).arg(n * 2).arg(n);
    const std::vector<in4::Parcel> parcels = in4::readParcels(text.join(QStringLiteral("\r\n")), QString());
    ASSERT_EQ(parcels.size(), 1u);
    // FileName, BL and F0 take places 0 to 2, so F1 to F150 fill 3 to 152 with nothing between the
    // lines. SR, A and two more entries follow.
    EXPECT_EQ(parcels[0].Values.size(), 1u + 152u + 1u + 1u + 2u);
    EXPECT_EQ(parcels[0].Values[152].Key, QStringLiteral("F150"));
    ASSERT_EQ(parcels[0].Points.size(), 2500u);
    // Row 2500 gives X=5000, Y=2500; swapped, Point.X is 2500 and Point.Y 5000. Name comes from
    // NP.
    EXPECT_EQ(parcels[0].Points[2499].Point.X, 2500);
    EXPECT_EQ(parcels[0].Points[2499].Point.Y, 5000);
    EXPECT_EQ(parcels[0].Points[2499].Name, QStringLiteral("2500"));
}

// A parcel whose points the file does not give whole is left out and named
// with its number, its first value, its line and why; the parcels around it
// are read. A figure holding a letter or cut inside its digits was read as
// another number, a corner thousands of kilometres off.
TEST(In4Reader, AParcelWithAFigureThatIsNoNumberOrCutIsRefusedNamingItsLine)
{
    // Two whole points, each ending in CRLF; every case adds the third point row of the second
    // parcel after them.
    const QString good = QStringLiteral("N=1,X=5400000.00,Y=1300000.00,Z=10.5\r\nN=2,X=5400000.00,Y=1300010.00,Z=10.5\r\n");
    struct Case {
        const char *what;
        QString last;        // the second parcel's point lines
        const char *said;    // nullptr: read, four points
    } cases[] = {
        {"a letter O for a zero", QStringLiteral("N=3,X=54000O0.00,Y=1300010.00,Z=10.5\r\n"),
         "участок 2 (KN 48:2), строка 8: N=3,X=54000O0.00,Y=1300010.00,Z=10.5 - X \"54000O0.00\" не является числом"},
        {"a lone separator", QStringLiteral("N=3,X=.,Y=1300010.00,Z=10.5\r\n"),
         "участок 2 (KN 48:2), строка 8: N=3,X=.,Y=1300010.00,Z=10.5 - X \".\" не является числом"},
        {"no Y", QStringLiteral("N=3,X=5400010.00,Z=10.5\r\n"),
         "участок 2 (KN 48:2), строка 8: N=3,X=5400010.00,Z=10.5 - нет координаты Y"},
        {"a height that is no number", QStringLiteral("N=3,X=5400010.00,Y=1300010.00,Z=1O\r\n"),
         "участок 2 (KN 48:2), строка 8: N=3,X=5400010.00,Y=1300010.00,Z=1O - Z \"1O\" не является числом"},
        // The file ends inside its last line: a figure cut in its digits.
        {"cut inside Y", QStringLiteral("N=3,X=5400010.00,Y=13000"),
         "участок 2 (KN 48:2), строка 8: N=3,X=5400010.00,Y=13000 - строка оборвана: файл кончается посреди неё"},
        {"cut inside the decimals", QStringLiteral("N=3,X=5400010.00,Y=1300010.0"),
         "участок 2 (KN 48:2), строка 8: N=3,X=5400010.00,Y=1300010.0 - строка оборвана: файл кончается посреди неё"},
        {"cut before Z", QStringLiteral("N=3,X=5400010.00,Y=1300010.00"),
         "участок 2 (KN 48:2), строка 8: N=3,X=5400010.00,Y=1300010.00 - строка оборвана: файл кончается посреди неё"},
        // A last line of the form of the line before it is whole.
        {"no final line break", QStringLiteral("N=3,X=5400010.00,Y=1300010.00,Z=10.5"), nullptr},
        // A decimal comma parts the fraction as a field of its own.
        {"decimal commas", QStringLiteral("N=3,X=5400010,25,Y=1300010,75,Z=10,5\r\n"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QStringLiteral("SR,A=1\r\n") + good + QStringLiteral("BL,KN=48:2,AREA=0.5\r\nSR,A=2\r\n")
            + good + c.last;
        QStringList refused;
        // A refused parcel is left out whole while the first one is still read, so one parcel and
        // one message remain.
        const std::vector<in4::Parcel> parcels = in4::readParcels(text, QString(), &refused);
        if (c.said) {
            ASSERT_EQ(parcels.size(), 1u);
            EXPECT_EQ(refused, QStringList{QString::fromUtf8(c.said)});
            continue;
        }
        EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
        ASSERT_EQ(parcels.size(), 2u);
        ASSERT_EQ(parcels[1].Points.size(), 3u);
        // "X=5400010,25" splits into X=5400010 and a bare field 25, read as its fraction, so X
        // becomes 5400010.25. After the swap this lands in Point.Y.
        EXPECT_EQ(parcels[1].Points[2].Point.Y, QByteArray(c.what) == "decimal commas" ? 5400010.25 : 5400010.0);
        EXPECT_EQ(parcels[1].Points[2].Point.X, QByteArray(c.what) == "decimal commas" ? 1300010.75 : 1300010.0);
        EXPECT_EQ(parcels[1].Points[2].Point.Z, 10.5);
    }
}
