// Text layout and drawing with tags: the layout with a fixed width per
// character (60 units at 600 dots per inch, 9.6 report units), the drawing
// on the recording canvas.

#include "platform/Hyphenation.h"
#include "platform/gdi/MetaRecord.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/RecordingCanvas.h"
#include "support/FixedMeasuring.h"
#include "support/TestFiles.h"
#include "xmlreports/DrawText.h"

#include <gtest/gtest.h>

#include <map>

using namespace xmlreports;
namespace gdi = platform::gdi;

namespace {

constexpr int kCharWidth = 60;                         // at 600 dpi
constexpr double kCharUnits = kCharWidth * 96.0 / 600; // 9.6 report units

struct Layout {
    testsupport::FixedMeasuring measuring{kCharWidth};
    TfrxDrawText drawer{&measuring};
    platform::classlib::TFont font;

    // A text `chars` characters wide and two lines high (12 points: 16 units a line).
    QStringList wrap(const QString &text, double chars, bool tags = true, bool wordBreak = false, int size = 12)
    {
        font.SetName(QStringLiteral("Arial"));
        font.SetSize(size);
        font.SetColor(platform::classlib::clBlack);
        drawer.SetFont(font);
        drawer.SetOptions(true, tags, false, wordBreak, true, 0);
        drawer.SetGaps(0, 0, 0);
        const QRectF rect(0, 0, chars * kCharUnits, 32);
        drawer.SetDimensions(1, 1, rect, gdi::Rect{0, 0, int(rect.width()), 32});
        drawer.SetText(text.split(u'\n'));
        return drawer.WrappedLines();
    }
};

// The characters drawn (spaces show nothing and are left out): each at its
// run's place moved along by the advances before it, with the font height
// and colour in force.
struct DrawnChar {
    int x, y;
    QChar c;
    int height;
    gdi::Color color;
    int weight;
};

std::vector<DrawnChar> drawnChars(const gdi::RecordingCanvas &canvas)
{
    std::vector<DrawnChar> out;
    int height = 0, weight = 0;
    gdi::Color color = 0;
    for (const gdi::MetaRecord &r : canvas.calls()) {
        if (r.type == gdi::EMR_EXTCREATEFONTINDIRECTW) {
            height = r.font.height;
            weight = r.font.weight;
        } else if (r.type == gdi::EMR_SETTEXTCOLOR) {
            color = static_cast<gdi::Color>(r.value);
        } else if (r.type == gdi::EMR_EXTTEXTOUTW) {
            int along = 0;
            for (qsizetype i = 0; i < r.text.size(); ++i) {
                if (r.text[i] != u' ')
                    out.push_back({r.point.x() + along, r.point.y(), r.text[i], height, color, weight});
                along += static_cast<size_t>(i) < r.counts.size() ? r.counts[static_cast<size_t>(i)] : 0;
            }
        }
    }
    return out;
}

// The lines as drawn: the characters by their base line's y, left to right.
QStringList drawnLines(const gdi::RecordingCanvas &canvas)
{
    std::map<int, std::map<int, QChar>> rows;
    for (const DrawnChar &d : drawnChars(canvas))
        rows[d.y][d.x] = d.c;
    QStringList out;
    for (const auto &[y, row] : rows) {
        QString line;
        for (const auto &[x, c] : row)
            line += c;
        out << line;
    }
    return out;
}

} // namespace

TEST(DrawTextTags, TakeNoWidthAndSwitchTheStylePerCharacter)
{
    Layout l;
    EXPECT_EQ(l.wrap(QStringLiteral("<b>Bold</b> plain"), 20), QStringList{QStringLiteral("Bold plain")});
    EXPECT_DOUBLE_EQ(l.drawer.CalcWidth(), 10 * kCharUnits);
    const TfrxHTMLTags &tags = l.drawer.LineTags(0);
    ASSERT_EQ(tags.size(), 10u);
    EXPECT_EQ(tags[0].Style, 1);
    EXPECT_FALSE(tags[0].Default);
    EXPECT_TRUE(tags[3].Default);
    EXPECT_EQ(tags[4].Style, 0);
    EXPECT_FALSE(tags[4].Default);
    // Positions count the tags: "B" is the 4th character of the full text.
    EXPECT_EQ(tags[0].Position, 4);
    EXPECT_EQ(tags[4].Position, 12);

    struct Case {
        const char *text;
        bool tags;
        const char *shown;
        int style;  // of the first character shown
        int size;   // of the first character shown
        int color;  // of the first character shown
    } cases[] = {
        {"<I><U>iu", true, "iu", 2 | 4, 12, 0},
        {"<strike>s</strike>", true, "s", 8, 12, 0},
        {"<sub>2</sub>", true, "2", 0, 8, 0},
        {"<sup>2</sup>", true, "2", 0, 8, 0},
        {"<font color=\"#FF0000\">r</font>", true, "r", 0, 12, 0x0000FF},
        {"<font color = red>r", true, "r", 0, 12, 0x0000FF},
        {"<FONT COLOR=\"#0000ff\">b", true, "b", 0, 12, 0xFF0000},
        // An unknown colour name, a bad number and a stray "<" stay text.
        {"<font color=nosuch>x", true, "<font color=nosuch>x", 0, 12, 0},
        {"<font color=\"#GG0000\">x", true, "<font color=\"#GG0000\">x", 0, 12, 0},
        {"a < b", true, "a < b", 0, 12, 0},
        // A tag of three characters that means nothing is removed.
        {"<xyz>x", true, "x", 0, 12, 0},
        // Without tags everything is text.
        {"<b>x</b>", false, "<b>x</b>", 0, 12, 0},
    };
    for (const Case &c : cases) {
        const QStringList lines = l.wrap(QString::fromUtf8(c.text), 40, c.tags);
        ASSERT_EQ(lines, QStringList{QString::fromUtf8(c.shown)}) << c.text;
        const TfrxHTMLTag &first = l.drawer.LineTags(0).front();
        EXPECT_EQ(first.Style, c.style) << c.text;
        EXPECT_EQ(first.Size, c.size) << c.text;
        EXPECT_EQ(first.Color, c.color) << c.text;
    }
    EXPECT_EQ(l.drawer.RemoveTags(QStringLiteral("<b>H</b><sub>2</sub>O <font color=red>x</font>")),
              QStringLiteral("H2O x"));
}

TEST(DrawTextRuns, ALineOfTwoStylesIsTwoTextRecordsWithTheirWidths)
{
    Layout l;
    l.wrap(QStringLiteral("<b>Bold</b> plain"), 20);
    const gdi::Rect display{10, 20, 210, 52};
    l.drawer.SetDimensions(1, 1, QRectF(0, 0, 200, 32), display);
    for (const bool clipped : {true, false}) {
        l.drawer.SetOptions(true, true, false, false, clipped, 0);
        gdi::RecordingCanvas canvas;
        l.drawer.DrawText(canvas, haLeft, vaTop);
        std::vector<gdi::MetaRecord> runs;
        for (const gdi::MetaRecord &r : canvas.calls())
            if (r.type == gdi::EMR_EXTTEXTOUTW)
                runs.push_back(r);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text, QStringLiteral("Bold"));
        EXPECT_EQ(runs[1].text, QStringLiteral(" plain"));
        int along = 0;
        for (const gdi::MetaRecord &run : runs) {
            ASSERT_EQ(run.counts.size(), static_cast<size_t>(run.text.size()));
            EXPECT_TRUE(run.value & gdi::kTextGivenAdvances);
            EXPECT_EQ((run.value & gdi::ETO_CLIPPED) != 0, clipped);
            if (clipped)
                EXPECT_EQ(run.rect, display);
            // Each run starts where the widths of the one before end.
            EXPECT_EQ(run.point, QPoint(display.left + along, display.top));
            for (int w : run.counts) {
                EXPECT_GT(w, 0);
                along += w;
            }
        }
        // Ten characters of 60 units at 600 dpi: the line is 96 pixels wide
        // on the screen whatever the font's own widths.
        EXPECT_EQ(along, 96);
    }
}

TEST(DrawTextTags, SmallCharactersMeasureTwoThirdsAndSubscriptIsLowered)
{
    Layout l;
    l.wrap(QStringLiteral("H<sub>2</sub>O"), 20);
    // 60 + round(60 / 1.5) + 60 at 600 dpi.
    EXPECT_DOUBLE_EQ(l.drawer.CalcWidth(), 160 * 96.0 / 600);

    gdi::RecordingCanvas canvas;
    l.drawer.SetDimensions(1.5, 1.5, QRectF(0, 0, 200, 32), gdi::Rect{10, 20, 310, 68});
    l.drawer.DrawText(canvas, haLeft, vaTop);
    const std::vector<DrawnChar> drawn = drawnChars(canvas);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].height, -24);               // 12 points at 96 dpi times 1.5
    EXPECT_EQ(drawn[1].height, -16);               // 8 points
    EXPECT_EQ(drawn[1].y, drawn[0].y + 12);        // lowered by 8 points times ScaleY 1.5
    EXPECT_EQ(drawn[2].y, drawn[0].y);
    EXPECT_EQ(drawn[0].x, 10);
}

TEST(DrawTextTags, NumberAndNameColoursDrawTheSameRed)
{
    Layout l;
    l.wrap(QStringLiteral("<font color=\"#FF0000\">a</font><font color=red>b</font>c"), 20);
    gdi::RecordingCanvas canvas;
    l.drawer.DrawText(canvas, haLeft, vaTop);
    const std::vector<DrawnChar> drawn = drawnChars(canvas);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].color, gdi::rgb(255, 0, 0));
    EXPECT_EQ(drawn[1].color, gdi::rgb(255, 0, 0));
    // The font's own colour (window text) after the closing tag.
    EXPECT_EQ(drawn[2].color, gdi::rgb(0, 0, 0));
}

TEST(DrawTextWrap, WordsAndOverlongWords)
{
    struct Case {
        const char *text;
        double chars;
        bool wordBreak;
        QStringList lines;
    } cases[] = {
        // 100 units hold 10 characters; together the words need 12.
        {"alpha bravo1", 100 / kCharUnits, false, {"alpha", "bravo1"}},
        {"alpha bravo", 11, false, {"alpha bravo"}},
        // A word wider than the line is cut where it overflows.
        {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
        // With word break at a syllable boundary, ending in "-".
        {"ПЕРЕНОС", 5, true, {"ПЕРЕ-", "НОС"}},
        {"ПЕРЕНОС", 5, false, {"ПЕРЕН", "ОС"}},
        {"мы переносим", 8, true, {"мы пере-", "носим"}},
        {"мы переносим", 8, false, {"мы", "переноси", "м"}},
        // Without a boundary that fits the word is cut.
        {"съезд", 3, true, {"съе", "зд"}},
        // The first character alone when not even it fits.
        {"ab", 0.5, false, {"a", "b"}},
        // Source lines stay lines; an empty one counts as a space.
        {"one\n\ntwo", 10, false, {"one", " ", "two"}},
    };
    for (const Case &c : cases) {
        Layout l;
        EXPECT_EQ(l.wrap(QString::fromUtf8(c.text), c.chars, true, c.wordBreak), c.lines) << c.text;
    }
    Layout l;
    l.wrap(QStringLiteral("one two three\nfour"), 4);
    EXPECT_EQ(l.drawer.WrappedLines(), (QStringList{"one", "two", "thre", "e", "four"}));
    const int flags[] = {1, 0, 0, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.drawer.LineFlags(i), flags[i]) << i;
}

TEST(DrawTextWrap, RussianSyllableBoundaries)
{
    struct Case {
        const char *word;
        QList<int> breaks;
    } cases[] = {
        {"мама", {2}},          // ма-ма
        {"КАССА", {3}},         // kept out of a doubled consonant: кас-са
        {"война", {3}},         // not before "Й": вой-на
        {"переносим", {2, 4, 6}}, // not leaving one letter: пе-ре-но-сим
        {"съезд", {}},          // the signs stay with their consonant; "зд" has no vowel
        {"июль", {}},           // a part of one letter holds no vowel
        {"дом", {}},            // three letters
        {"word", {}},           // no Russian letters
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::SyllableBreakPoints(QString::fromUtf8(c.word)), c.breaks) << c.word;
    // The breaks of every tail of a word, the word looked at once, are the
    // tail's own shifted by where it starts.
    const QString word = QString::fromUtf8("переносимаявойнакассасъездиюльэлектрификацияподъёмный");
    const platform::SyllableBreaks tails(word);
    for (qsizetype start = 0; start <= word.size(); ++start) {
        QList<int> shifted;
        for (const int point : tails.from(start))
            shifted << point - static_cast<int>(start);
        EXPECT_EQ(shifted, platform::SyllableBreakPoints(QStringView(word).mid(start))) << start;
    }
}

// A long word is cut into many lines; each line's break follows the
// syllable rule over what is left of the word (a head of two letters or more
// holding a vowel), so the places shift with the width.
TEST(DrawTextWrap, ALongWordIsHyphenatedLineByLine)
{
    const QString text = QString::fromUtf8("мы переносимаявойнакассасъездиюльэлектрификацияподъёмный, ау");
    struct Case {
        int chars;
        const char *lines;
    } cases[] = {
        {3, "мы|пе-|ре-|но-|си-|ма-|яво|йна|кас|са-|съе|зди|юль|эле|ктр|ифи|ка-|ци-|япо|дъё|мны|й,|ау"},
        {4, "мы|пе-|ре-|но-|си-|мая-|вой-|на-|кас-|са-|съе-|зди-|юльэ|лек-|три-|фи-|ка-|ция-|по-|дъё-|мный|, ау"},
        {5, "мы|пере-|носи-|мая-|вой-|на-|кас-|са-|съез-|дию-|льэ-|лект-|рифи-|каци-|япо-|дъём-|ный,|ау"},
        {6, "мы пе-|рено-|симая-|война-|касса-|съез-|дию-|льэле-|ктри-|фика-|цияпо-|дъём-|ный,|ау"},
        {7, "мы пе-|реноси-|маявой-|накас-|сасъез-|диюльэ-|лектри-|фикаци-|яподъё-|мный,|ау"},
        {8, "мы пере-|носимая-|война-|касса-|съездию-|льэлект-|рифика-|цияпо-|дъёмный,|ау"},
        {9, "мы пере-|носимая-|войнакас-|сасъезди-|юльэлект-|рификаци-|яподъём-|ный, ау"},
    };
    for (const Case &c : cases) {
        Layout l;
        EXPECT_EQ(l.wrap(text, c.chars, true, true).join(u'|'), QString::fromUtf8(c.lines)) << c.chars;
    }
}

TEST(DrawTextWrap, ALineLongerThan32768CharactersIsLaidOutWhole)
{
    Layout l;
    const QString longWord(40000, u'x');
    const QString longLine = (QStringLiteral("word ").repeated(8000));
    l.drawer.SetOptions(false, true, false, false, true, 0);
    l.font.SetSize(12);
    l.drawer.SetFont(l.font);
    l.drawer.SetDimensions(1, 1, QRectF(0, 0, 100, 100), gdi::Rect{0, 0, 100, 100});
    l.drawer.SetText({longWord});
    ASSERT_EQ(l.drawer.WrappedLines(), QStringList{longWord});
    EXPECT_DOUBLE_EQ(l.drawer.CalcWidth(), 40000 * kCharUnits);
    // Wrapped: every character lands in some line.
    const QStringList lines = l.wrap(longLine, 100);
    EXPECT_EQ(lines.join(u' ').trimmed(), longLine.trimmed());
    EXPECT_EQ(lines.size(), 400);
}

TEST(DrawTextLayout, SpreadingHalvesRecursively)
{
    struct Case {
        int count;
        int units;
        std::vector<int> spread;
    } cases[] = {
        {1, 1, {1}},
        {2, 1, {1, 0}},
        {3, 1, {1, 0, 0}},
        {4, 1, {0, 1, 0, 0}},
        {4, 3, {1, 0, 1, 1}},
        {3, 7, {3, 2, 2}},
        {5, -2, {-1, 0, -1, 0, 0}},
        {4, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<int> values(static_cast<size_t>(c.count), 0);
        SpreadUnits(values, 0, c.count - 1, c.units);
        EXPECT_EQ(values, c.spread) << c.count << " " << c.units;
    }
    std::vector<int> widths(9, 5);
    ASSERT_TRUE(GiveToSpaces(widths, QStringLiteral("a b c\u00A0d"), 7));
    EXPECT_EQ(widths, (std::vector<int>{5, 8, 5, 7, 5, 7, 5, 5, 5}));
    EXPECT_FALSE(GiveToSpaces(widths, QStringLiteral("abcd"), 7));
}

TEST(DrawTextLayout, BlockAlignmentFillsTheLineButTheParagraphsLast)
{
    Layout l;
    l.wrap(QStringLiteral("aa bb cc dd ee ff"), 10);
    ASSERT_EQ(l.drawer.WrappedLines(), (QStringList{"aa bb cc", "dd ee ff"}));
    gdi::RecordingCanvas canvas;
    const gdi::Rect display{0, 0, 200, 40};
    l.drawer.SetDimensions(1, 1, QRectF(0, 0, 10 * kCharUnits, 40), display);
    l.drawer.DrawText(canvas, haBlock, vaTop);
    const std::vector<DrawnChar> drawn = drawnChars(canvas);
    ASSERT_EQ(drawn.size(), 12u);
    // The first line ends at the right edge: its last character's place plus
    // its own width.
    canvas.setFont([&] {
        gdi::LogFont f;
        f.faceName = QStringLiteral("Arial");
        f.height = drawn[5].height;
        return f;
    }());
    const int last = gdi::CanvasMeasurer(canvas, 0).width(QStringLiteral("c"));
    EXPECT_EQ(drawn[5].x + last, display.right);
    // The second, the paragraph's last, starts where the first does and keeps
    // its natural spacing.
    EXPECT_EQ(drawn[6].x, 0);
    EXPECT_LT(drawn[11].x + last, display.right - 20);
}

TEST(DrawTextLayout, TheSameBreaksOnScreenAtAnyZoomAndOnAPrinter)
{
    Layout l;
    // Real fonts: the drawer's own measuring bitmap at 600 dpi.
    TfrxDrawText real;
    for (TfrxDrawText *drawer : {&l.drawer, &real}) {
        l.font.SetName(QStringLiteral("Arial"));
        l.font.SetSize(10);
        drawer->SetFont(l.font);
        drawer->SetOptions(true, true, false, true, false, 0);
        drawer->SetGaps(0, 0, 0);
        const QRectF rect(0, 0, 150, 400);
        const QStringList text{QStringLiteral("The quick <b>brown</b> fox jumps over the lazy dog, "
                                              "съешь же ещё этих мягких французских булок да выпей чаю.")};
        QStringList reference;
        struct Device {
            double scale;
            bool printer;
            int dpi;
        } devices[] = {{1, false, 96}, {1.5, false, 96}, {600 / 96.0, true, 600}};
        for (const Device &d : devices) {
            gdi::DeviceMetrics metrics;
            metrics.logPixelsX = metrics.logPixelsY = d.dpi;
            gdi::RecordingCanvas canvas(metrics);
            drawer->SetDimensions(d.scale, d.scale, rect,
                                  gdi::Rect{0, 0, int(rect.width() * d.scale), int(rect.height() * d.scale)});
            drawer->SetText(text);
            drawer->DrawText(canvas, haLeft, vaTop, d.printer);
            QStringList lines = drawnLines(canvas);
            // Spaces are not drawn; compare the lines without them.
            QStringList wrapped = drawer->WrappedLines();
            for (QString &w : wrapped)
                w.remove(u' ');
            EXPECT_EQ(lines, wrapped) << d.scale;
            if (reference.isEmpty())
                reference = wrapped;
            EXPECT_EQ(wrapped, reference) << d.scale;
            EXPECT_GT(wrapped.size(), 3);
        }
    }
}

TEST(DrawTextSplit, RemainderKeepsTheStyleOfItsFirstCharacter)
{
    Layout l;
    // 12 points: 16 units a line; the rectangle is 32 high (two lines fit).
    l.wrap(QStringLiteral("first\nsecond\n<b><font color=blue>blue bold</font></b> tail"), 20);
    ASSERT_EQ(l.drawer.WrappedLines().size(), 3);
    const QString remainder = l.drawer.GetRemainder();
    EXPECT_EQ(remainder, QStringLiteral("<font color=\"#0000FF\"><b>blue bold</font></b> tail\r\n"));
    // The cut falls at the first character: the tags before it stay behind.
    EXPECT_EQ(l.drawer.GetFittingText(), QStringLiteral("first\r\nsecond\r\n<b><font color=blue>"));
    EXPECT_EQ(l.drawer.WrappedLines().size(), 2);
    // Nothing left over when everything fits.
    EXPECT_EQ(l.drawer.GetRemainder(), QString());

    l.wrap(QStringLiteral("a\nb\n<i><u>c</u></i>"), 20);
    EXPECT_EQ(l.drawer.GetRemainder(), QStringLiteral("<font color=\"#000000\"><u><i>c</u></i>\r\n"));

    // Without tags they are text: the cut counts them as characters.
    l.wrap(QStringLiteral("<b>a\nb\n<i>c"), 20, false);
    EXPECT_EQ(l.drawer.GetRemainder(), QStringLiteral("<i>c\r\n"));
    EXPECT_EQ(l.drawer.GetFittingText(), QStringLiteral("<b>a\r\nb\r\n"));
}

TEST(DrawTextSplit, HeightsAndUnusedSpace)
{
    Layout l;
    l.wrap(QStringLiteral("one\ntwo\nthree"), 20);
    l.drawer.SetGaps(0, 0, 2);
    EXPECT_DOUBLE_EQ(l.drawer.LineHeight(), 18);
    EXPECT_DOUBLE_EQ(l.drawer.CalcHeight(), 54);
    struct Case {
        double height;
        double unused;
    } cases[] = {{35, 0.0001}, {39, 4}, {10, 0}};
    for (const Case &c : cases) {
        l.drawer.SetDimensions(1, 1, QRectF(0, 0, 100, c.height), gdi::Rect{0, 0, 100, int(c.height)});
        EXPECT_DOUBLE_EQ(l.drawer.UnusedSpace(), c.unused) << c.height;
    }
}

TEST(DrawTextLock, ASecondUserIsRefusedInsteadOfWaitingForever)
{
    TfrxDrawText drawer;
    ASSERT_TRUE(drawer.Lock());
    EXPECT_FALSE(drawer.Lock());
    drawer.Unlock();
    EXPECT_TRUE(drawer.Lock());
    drawer.Unlock();
}

// A tagged text block drawn justified upright and turned by 90 degrees,
// and left-aligned turned by 30 degrees, with real fonts on an image (docs/XmlTextBlock.png is this
// picture): each block stays inside its rectangle, and the red word is red.
TEST(DrawTextPicture, TaggedJustifiedAndRotatedBlocks)
{
    QImage image(640, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QStringList text{
        QStringLiteral("Ведомость участков: <b>площадь</b> и <i>кадастровый номер</i> каждого "
                       "<font color=red>участка</font>, H<sub>2</sub>O и м<sup>2</sup>, "
                       "<u>подчёркнуто</u> и <strike>зачёркнуто</strike>; текст переносится по слогам."),
        QStringLiteral("Последняя строка абзаца остаётся влево.")};
    const gdi::Rect rects[] = {{10, 10, 200, 250}, {220, 10, 400, 250}, {420, 10, 630, 250}};
    const int rotations[] = {0, 90, 30};
    {
        gdi::PainterCanvas canvas(image);
        platform::classlib::TFont font;
        font.SetName(QStringLiteral("Arial"));
        font.SetSize(10);
        font.SetColor(platform::classlib::clBlack);
        TfrxDrawText drawer;
        for (int k = 0; k < 3; ++k) {
            const gdi::Rect &r = rects[k];
            canvas.setPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::rgb(160, 160, 160)});
            canvas.setBrush(gdi::Brush{gdi::BS_NULL, 0, 0});
            canvas.rectangle(gdi::Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
            drawer.SetFont(font);
            drawer.SetOptions(true, true, false, true, true, rotations[k]);
            drawer.SetGaps(8, 0, 1);
            drawer.SetDimensions(1, 1, QRectF(0, 0, r.width(), r.height()), r);
            drawer.SetText(text);
            drawer.DrawText(canvas, k == 2 ? haLeft : haBlock, k == 1 ? vaCenter : vaTop);
        }
    }
    image.save(testsupport::artefactFolder(QStringLiteral("xmlreports")) + QStringLiteral("/XmlTextBlock.png"));
    for (int k = 0; k < 3; ++k) {
        const gdi::Rect &r = rects[k];
        int inside = 0, red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == Qt::white || (c.red() == 160 && c.green() == 160 && c.blue() == 160))
                    continue;
                const bool within = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                const bool nearby = x >= r.left - 2 && x < r.right + 2;
                if (!nearby)
                    continue;
                EXPECT_TRUE(within) << k << ": " << x << "," << y;
                if (!within)
                    return;
                ++inside;
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        }
        EXPECT_GT(inside, 1000) << k;
        EXPECT_GT(red, 20) << k;
    }
}
