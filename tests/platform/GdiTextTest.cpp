// Text on the canvas: faces, the symbol font, extents, alignment, escapement
// and the background.

#include "GdiTestSupport.h"

#include "platform/gdi/Fonts.h"
#include "platform/gdi/PainterCanvas.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace platform::gdi;
using namespace gditest;

namespace {

// Builds the Arial-by-default logical font the tests use. A negative height asks for the character
// height and a positive one for the cell height, as the extents test shows. The orientation takes
// the escapement's value, so the line and its characters turn by the same tenths of a degree (900
// is a quarter turn).
LogFont font(int height, const QString &face = QStringLiteral("Arial"), int escapement = 0)
{
    LogFont f;
    f.height = height;
    f.faceName = face;
    f.escapement = escapement;
    f.orientation = escapement;
    f.charSet = RUSSIAN_CHARSET;
    return f;
}

// Draws one string on a fresh white picture in black, with yellow as the background colour, which
// shows only when bkMode is OPAQUE. The painter is ended before the picture is returned, so the
// caller reads and saves an image nothing paints on any more.
QImage drawText(const QString &text, const LogFont &f, unsigned align, QPoint at, int bkMode = TRANSPARENT,
                QSize size = QSize(240, 240))
{
    QImage img = whiteImage(size.width(), size.height());
    PainterCanvas c(img, pinnedMetrics());
    c.setFont(f);
    c.setTextAlign(align);
    c.setBkMode(bkMode);
    c.setBkColor(rgb(255, 255, 0));
    c.setTextColor(0);
    c.textOut(at.x(), at.y(), text);
    c.painter().end();
    return img;
}

} // namespace

// Each face must resolve to the expected family twice: once through familiesForFace, and once
// through the canvas's device font as QFontInfo reports it. Case and a trailing space in the face
// do not change the result, and a character height of -20 comes out as a pixel size of 20.
TEST(Fonts, TextFacesMapToMetricCompatibleFonts)
{
    const struct { const char *face; const char *family; } cases[] = {
        {"Arial Cyr", "Liberation Sans"}, {"Arial", "Liberation Sans"}, {"ARIAL CYR ", "Liberation Sans"},
        {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
        {"Times New Roman Cyr", "Liberation Serif"},
    };
    // The picture only carries the canvas that builds the device fonts; nothing is drawn into it.
    QImage img = whiteImage(10, 10);
    PainterCanvas c(img, pinnedMetrics());
    for (const auto &cs : cases) {
        EXPECT_EQ(familiesForFace(QString::fromLatin1(cs.face)).value(0), QString::fromLatin1(cs.family)) << cs.face;
        const QFont q = c.deviceFont(font(-20, QString::fromLatin1(cs.face)));
        EXPECT_EQ(QFontInfo(q).family(), QString::fromLatin1(cs.family)) << cs.face;
        EXPECT_EQ(q.pixelSize(), 20);
    }
    // Symbol faces are recognised whatever their case and with a leading space.
    EXPECT_TRUE(isSymbolFace(QStringLiteral("Wingdings")));
    EXPECT_TRUE(isSymbolFace(QStringLiteral(" wingdings")));
    EXPECT_FALSE(isSymbolFace(QStringLiteral("Arial")));
}

// Each single-byte code passed through symbolFontText must come out as exactly the one listed code
// point, and a space stays a space.
TEST(Fonts, SymbolFontCodesShowTheirSymbols)
{
    const struct { char code; char32_t symbol; } cases[] = {
        {'l', 0x25CF}, {'n', 0x25A0}, {'o', 0x25A1}, {'u', 0x25C6}, {'q', 0x2751}, {'p', 0x1F790},
        {'v', 0x2756}, {'w', 0x2B25}, {static_cast<char>(0xA1), 0x25CB}, {static_cast<char>(0xAB), 0x2605},
        {static_cast<char>(0xFC), 0x2713}, {' ', 0x20},
    };
    for (const auto &cs : cases) {
        // The code is cast to uchar first, so bytes above 0x7F become the characters U+0080 to
        // U+00FF rather than negative values.
        const QString shown = symbolFontText(QString(QChar(static_cast<uchar>(cs.code))));
        EXPECT_EQ(shown, QString::fromUcs4(&cs.symbol, 1)) << cs.code;
    }
    // Codes that come in the private-use range too.
    EXPECT_EQ(symbolFontText(QString(QChar(0xF06C))), QString(QChar(0x25CF)));
    // And as the Windows-1251 characters of files: "ь" is 0xFC, "«" 0xAB.
    EXPECT_EQ(symbolFontText(QString(QChar(0x044C))), QString(QChar(0x2713)));
    EXPECT_EQ(symbolFontText(QStringLiteral("«")), QString(QChar(0x2605)));
    const char32_t clock = 0x1F559;
    // The expected symbol lies beyond U+FFFF, so it is built from UCS-4 and compared as a two-unit
    // string.
    EXPECT_EQ(symbolFontText(QStringLiteral("А")), QString::fromUcs4(&clock, 1));
}

// Draws "l" in the symbol face and in Arial at the same point and compares their ink boxes. The
// symbol's box must be nearly square, black at its centre and more than 60% inked. The letter's
// box must be under 0.3 as wide as it is high.
TEST(Fonts, DefaultPointSymbolShowsADotNotTheLetter)
{
    // The point symbol "l" of the symbol font, 40 pixels high.
    const QImage dot = drawText(QStringLiteral("l"), font(-40, QStringLiteral("Wingdings")), TA_LEFT | TA_TOP, QPoint(20, 20));
    const QImage letter = drawText(QStringLiteral("l"), font(-40, QStringLiteral("Arial")), TA_LEFT | TA_TOP, QPoint(20, 20));
    keepArtefact(dot, QStringLiteral("symbol-dot"));
    const QRect d = inkBox(dot), l = inkBox(letter);
    ASSERT_FALSE(d.isNull());
    ASSERT_FALSE(l.isNull());
    // A round dot: about as wide as high, filled at its centre.
    EXPECT_NEAR(static_cast<double>(d.width()) / d.height(), 1.0, 0.2);
    // Colour 0 is the black text colour that drawText sets.
    EXPECT_EQ(at(dot, d.center().x(), d.center().y()), 0u);
    // The letter is a thin upright stroke.
    EXPECT_LT(static_cast<double>(l.width()) / l.height(), 0.3);
    const int filled = inkCount(dot, d);
    EXPECT_GT(filled, d.width() * d.height() * 0.6);
}

TEST(Text, ExtentsAreLogicalAndFollowTheFontHeight)
{
    QImage img = whiteImage(10, 10);
    PainterCanvas c(img, pinnedMetrics());
    c.setFont(font(-20));
    const Size s20 = c.textExtent(QStringLiteral("Карта 1:500"));
    const TextMetrics m20 = c.textMetrics();
    EXPECT_GT(s20.cx, 60);
    // The extent's height is the cell height from the metrics, and that height is ascent plus
    // descent.
    EXPECT_EQ(s20.cy, m20.height);
    EXPECT_EQ(m20.ascent + m20.descent, m20.height);
    // Arial's cell is about 1.15 em.
    EXPECT_NEAR(s20.cy, 23, 1);
    c.setFont(font(-40));
    const Size s40 = c.textExtent(QStringLiteral("Карта 1:500"));
    // Doubling the character height to 40 must double the width to within 5 pixels.
    EXPECT_NEAR(s40.cx, 2 * s20.cx, 5); // hinted advances are whole pixels
    // A positive height is the cell height.
    c.setFont(font(23));
    // A cell height of 23 picks about the same font as a character height of 20, so the width
    // stays within 8 pixels.
    EXPECT_NEAR(c.textExtent(QStringLiteral("Карта 1:500")).cx, s20.cx, 8);
    // An empty string measures {0, 0}.
    EXPECT_EQ(c.textExtent(QString()), (Size{0, 0}));
    // In 0.01 mm (25 units a pixel) the extent is in those units.
    c.setFont(font(-20));
    c.setMapMode(MM_HIMETRIC);
    // In MM_HIMETRIC a unit is 0.01 mm, and the pinned 4 pixels a millimetre make 25 units a
    // pixel. So -500 is the 20-pixel font, and the extent comes back 25 times larger, within one
    // pixel's worth of units.
    c.setFont(font(-500)); // 20 pixels
    const Size h = c.textExtent(QStringLiteral("Карта 1:500"));
    EXPECT_NEAR(h.cx, s20.cx * 25, 25);
    EXPECT_NEAR(h.cy, s20.cy * 25, 25);
}

TEST(Text, AlignmentPlacesTheReferencePoint)
{
    const LogFont f = font(-40);
    const QPoint p(120, 120);
    QImage img = whiteImage(10, 10);
    PainterCanvas measure(img, pinnedMetrics());
    measure.setFont(f);
    // The metrics and the width of "HH" are taken on a separate canvas, so every case compares
    // against the same numbers.
    const TextMetrics m = measure.textMetrics();
    const int w = measure.textExtent(QStringLiteral("HH")).cx;

    const struct { unsigned align; const char *name; std::function<void(const QRect &)> check; } cases[] = {
        {TA_LEFT | TA_TOP, "left-top",
         [&](const QRect &b) {
             EXPECT_NEAR(b.left(), p.x(), 4);
             EXPECT_GT(b.top(), p.y());                 // capitals start below the cell's top
             EXPECT_NEAR(b.bottom(), p.y() + m.ascent, 2); // the base line is an ascent down
         }},
        {TA_LEFT | TA_BASELINE, "left-baseline",
         [&](const QRect &b) {
             // With a baseline alignment the capitals' ink ends on the row just above the
             // reference point.
             EXPECT_NEAR(b.bottom(), p.y() - 1, 2);
             EXPECT_NEAR(b.left(), p.x(), 4);
         }},
        {TA_LEFT | TA_BOTTOM, "left-bottom",
         [&](const QRect &b) { EXPECT_NEAR(b.bottom(), p.y() - m.descent - 1, 2); }},
        {TA_CENTER | TA_TOP, "centre-top",
         [&](const QRect &b) {
             // With a centred alignment the middle of the ink lies on the point.
             EXPECT_NEAR(b.center().x(), p.x(), 3);
             EXPECT_NEAR(b.bottom(), p.y() + m.ascent, 2);
         }},
        {TA_RIGHT | TA_BASELINE, "right-baseline",
         [&](const QRect &b) {
             // With a right alignment the ink ends at the point, and its width is about the
             // measured extent. The 8 pixels of slack allow for the spacing the extent counts
             // around the glyphs.
             EXPECT_NEAR(b.right(), p.x(), 4);
             EXPECT_NEAR(b.width(), w, 8);
         }},
    };
    for (const auto &cs : cases) {
        // Each case keeps its picture under its own name, and the trace names the case that fails.
        const QImage out = drawText(QStringLiteral("HH"), f, cs.align, p);
        keepArtefact(out, QStringLiteral("text-") + QLatin1String(cs.name));
        SCOPED_TRACE(cs.name);
        cs.check(inkBox(out));
    }
}

TEST(Text, EscapementTurnsTheTextCounterClockwiseOnTheDevice)
{
    const QPoint p(120, 120);
    // The unturned string's ink box is the reference for the turned ones.
    const QRect flat = inkBox(drawText(QStringLiteral("ЖЖЖЖ"), font(-30), TA_LEFT | TA_BASELINE, p));
    // 90° counter-clockwise: the text runs up from the point, its top to the left.
    const QImage upImg = drawText(QStringLiteral("ЖЖЖЖ"), font(-30, QStringLiteral("Arial"), 900), TA_LEFT | TA_BASELINE, p);
    keepArtefact(upImg, QStringLiteral("text-escapement-900"));
    const QRect up = inkBox(upImg);
    // A quarter turn exchanges the ink box's width and height.
    EXPECT_NEAR(up.height(), flat.width(), 3);
    EXPECT_NEAR(up.width(), flat.height(), 3);
    EXPECT_LE(up.bottom(), p.y() + 1);
    EXPECT_LT(up.right(), p.x() + 2);
    // The drawing code passes −Rotate × 10: positive Rotate turns it clockwise.
    const QImage downImg = drawText(QStringLiteral("ЖЖЖЖ"), font(-30, QStringLiteral("Arial"), -900), TA_LEFT | TA_BASELINE, p);
    keepArtefact(downImg, QStringLiteral("text-escapement-minus-900"));
    const QRect down = inkBox(downImg);
    EXPECT_GE(down.top(), p.y() - 1);
    EXPECT_GT(down.left(), p.x() - 2);
    // 45°: up and to the right.
    const QRect diag = inkBox(drawText(QStringLiteral("ЖЖЖЖ"), font(-30, QStringLiteral("Arial"), 450), TA_LEFT | TA_BASELINE, p));
    // At 45° the four 30-pixel characters must reach more than 40 pixels both above and to the
    // right of the point.
    EXPECT_LT(diag.top(), p.y() - 40);
    EXPECT_GT(diag.right(), p.x() + 40);
}

TEST(Text, OpaqueBackgroundFillsTheCellAndStylesShow)
{
    const QImage img = drawText(QStringLiteral("Ab"), font(-30), TA_LEFT | TA_TOP, QPoint(10, 10), OPAQUE);
    keepArtefact(img, QStringLiteral("text-opaque"));
    // The cell from the point: yellow where no glyph is.
    EXPECT_EQ(at(img, 10, 10), rgb(255, 255, 0));
    EXPECT_EQ(at(img, 9, 10), rgb(255, 255, 255));
    QImage measure = whiteImage(4, 4);
    PainterCanvas c(measure, pinnedMetrics());
    c.setFont(font(-30));
    const Size s = c.textExtent(QStringLiteral("Ab"));
    // The cell is the text extent wide and high from the point: its last column is still yellow,
    // while two columns past it and the row below it are white.
    EXPECT_EQ(at(img, 10 + s.cx - 1, 10 + s.cy - 1), rgb(255, 255, 0));
    EXPECT_EQ(at(img, 10 + s.cx + 1, 10 + s.cy - 1), rgb(255, 255, 255));
    EXPECT_EQ(at(img, 10, 10 + s.cy + 1), rgb(255, 255, 255));

    LogFont u = font(-30);
    u.underline = true;
    u.weight = FW_BOLD;
    const QImage plain = drawText(QStringLiteral("__"), font(-30), TA_LEFT | TA_TOP, QPoint(10, 10));
    const QImage under = drawText(QStringLiteral("ab"), u, TA_LEFT | TA_TOP, QPoint(10, 10));
    const QImage normal = drawText(QStringLiteral("ab"), font(-30), TA_LEFT | TA_TOP, QPoint(10, 10));
    // Bold and underlined, "ab" must leave more ink than the plain text and reach lower, because
    // the underline runs beneath it.
    EXPECT_GT(inkCount(under, QRect(0, 0, 240, 240)), inkCount(normal, QRect(0, 0, 240, 240)));
    EXPECT_GT(inkBox(under).bottom(), inkBox(normal).bottom());
    (void)plain;
}

TEST(Text, NoTextForAFontBelowOnePixel)
{
    QImage img = whiteImage(100, 100);
    {
        PainterCanvas c(img, pinnedMetrics());
        c.setMapMode(MM_HIMETRIC);
        // -10 units at 25 units a pixel is 0.4 pixels, under one pixel, so nothing may be drawn.
        // The canvas lives in its own scope and is gone before the picture is read.
        c.setFont(font(-10)); // 0.4 pixels
        c.textOut(100, -100, QStringLiteral("ничего"));
    }
    EXPECT_TRUE(inkBox(img).isNull());
}

TEST(Text, GivenAdvancesPlaceEachCharacterAndTheRectangleClipsOrFills)
{
    // "II" with the second "I" 60 pixels after the first (the font's own
    // advance is 8): ink at both places and none between them.
    const int dx[] = {60, 10};
    // A case with no rectangle passes std::nullopt, and secondShows says whether ink is expected
    // where the second character lands.
    struct Case {
        const char *name;
        unsigned options;
        std::optional<Rect> rect;
        bool secondShows;
    } cases[] = {
        {"no rectangle", ETO_CLIPPED, std::nullopt, true},
        {"clipped before the second", ETO_CLIPPED, Rect{0, 0, 40, 60}, false},
        {"filled, not clipped", ETO_OPAQUE, Rect{100, 0, 150, 20}, true},
    };
    for (const Case &cs : cases) {
        QImage img = whiteImage(200, 60);
        PainterCanvas c(img, pinnedMetrics());
        c.setFont(font(-30));
        c.setBkMode(TRANSPARENT);
        c.setBkColor(rgb(255, 255, 0));
        c.setTextColor(0);
        c.extTextOut(10, 10, cs.options, cs.rect, QStringLiteral("II"), dx);
        c.painter().end();
        // Every case keeps its picture under the same name, so only the last case's picture stays.
        keepArtefact(img, QStringLiteral("text-advances"));
        EXPECT_GT(inkCount(img, QRect(10, 10, 20, 40)), 0) << cs.name;
        // The first "I" inks x 10 to 29, the gap from x 25 to 64 stays blank, and the second "I"
        // is looked for from x 70 to 89.
        EXPECT_EQ(inkCount(img, QRect(25, 0, 40, 60)), 0) << cs.name;
        EXPECT_EQ(inkCount(img, QRect(70, 10, 20, 40)) > 0, cs.secondShows) << cs.name;
        if (cs.options & ETO_OPAQUE) {
            // ETO_OPAQUE fills the rectangle with the background colour even in TRANSPARENT mode.
            // (120, 5) lies inside the rectangle and (120, 25) below it.
            EXPECT_EQ(at(img, 120, 5), rgb(255, 255, 0)) << cs.name;
            EXPECT_EQ(at(img, 120, 25), rgb(255, 255, 255)) << cs.name;
        }
    }
    // Advances that do not cover the text are not used: the font's own are.
    QImage img = whiteImage(200, 60);
    PainterCanvas c(img, pinnedMetrics());
    c.setFont(font(-30));
    c.setBkMode(TRANSPARENT);
    // One advance for two characters is ignored. The font's own advances then keep the second "I"
    // near the first, leaving no ink from x 40 on.
    c.extTextOut(10, 10, 0, std::nullopt, QStringLiteral("II"), std::span<const int>(dx, 1));
    c.painter().end();
    EXPECT_EQ(inkCount(img, QRect(40, 0, 160, 60)), 0);
}

TEST(Text, AdvancesFollowTheEscapementAndAnUnderlineRunsUnderTheWholeText)
{
    // Turned a quarter counter-clockwise, the characters go up the device.
    QImage img = whiteImage(80, 200);
    PainterCanvas c(img, pinnedMetrics());
    LogFont f = font(-30, QStringLiteral("Arial"), 900);
    f.underline = true;
    c.setFont(f);
    c.setBkMode(TRANSPARENT);
    c.setTextAlign(TA_LEFT | TA_BASELINE);
    const int dx[] = {60, 10};
    // The point (40, 180) is near the foot of the 80 × 200 picture. Turned a quarter, the second
    // "I" starts 60 pixels higher, at y 120.
    c.extTextOut(40, 180, 0, std::nullopt, QStringLiteral("II"), dx);
    c.painter().end();
    keepArtefact(img, QStringLiteral("text-advances-turned"));
    // The underline, just right of the base line, joins the two characters.
    const QRect box = inkBox(img);
    // The ink reaches from the first character at the foot up past the second one.
    EXPECT_GE(box.bottom(), 170);
    EXPECT_LE(box.top(), 112);
    // Every fifth row between the two characters is sampled in a strip 8 pixels wide from x 40.
    // Each row must hold ink, so the underline runs unbroken across the 60-pixel gap.
    for (int y = 115; y < 170; y += 5)
        EXPECT_GT(inkCount(img, QRect(40, y, 8, 1)), 0) << y;
}
