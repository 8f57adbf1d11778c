#pragma once
// Text layout and drawing with style tags for the memo views: the text is
// measured at a fixed virtual resolution of 600 dots per inch, apart from the
// output device, so the screen at any zoom, the printer and the exports
// break lines at the same places; when drawn, each line is stretched or
// shrunk by whole device pixels to the width it has at that resolution.
// Tags (<b> <i> <u> <strike> <sub> <sup> <font color=...> and their closers)
// take no width; words wrap, Russian words hyphenate at syllables, block
// alignment spreads the spare pixels over the spaces, and text that does not
// fit splits into the part that fits and a remainder that keeps its style.

#include "platform/classlib/Graphics.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/TextMeasure.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {
class Canvas;
}

namespace xmlreports {

enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign { vaTop, vaBottom, vaCenter };

// The style of one character of a wrapped line.
struct TfrxHTMLTag {
    int Position = 0;   // 1-based, in the full text (tags and line breaks counted)
    int Size = 0;       // points
    int AddY = 0;       // 1: lowered (subscript)
    int Style = 0;      // bits of TFontStyle: 1 bold, 2 italic, 4 underline, 8 strikeout
    int Color = 0;      // a class-library colour
    bool Default = false; // the same style, colour and size as the character before
    bool Small = false;   // a size other than the default one
};

using TfrxHTMLTags = std::vector<TfrxHTMLTag>;

// The tag parser's state across the lines of one text.
class TfrxHTMLTagsList {
public:
    bool AllowTags = true;

    void SetDefaults(int color, int size, int style);
    void SetPosition(int position) { position_ = position; }
    int Position() const { return position_; }
    // Removes the recognised tags from one source line and gives each
    // remaining character its tag; the position then moves past the line
    // and its line break.
    TfrxHTMLTags ExpandHTMLTags(QString &line);

private:
    // The length of the recognised tag at `at`, 0 when it is text.
    int parseTag(const QString &line, qsizetype at);
    void addTag(TfrxHTMLTags &tags);

    int defColor_ = 0, defSize_ = 10, defStyle_ = 0;
    int color_ = 0, size_ = 10, style_ = 0, addY_ = 0;
    int position_ = 1;
};

class TfrxDrawText {
public:
    // Measures with real fonts on a measuring bitmap of its own unless
    // given measuring (tests and benchmarks give a fixed-width one).
    explicit TfrxDrawText(platform::gdi::TextMeasuring *measuring = nullptr);
    ~TfrxDrawText();
    TfrxDrawText(const TfrxDrawText &) = delete;
    TfrxDrawText &operator=(const TfrxDrawText &) = delete;

    static constexpr int PrintDpi = 600;
    static constexpr int ScreenDpi = 96;

    // The drawer is in use from Lock to Unlock. Everything runs on one
    // thread, so a second user can only come from inside the first one's
    // work, and waiting would never end: Lock refuses (false) instead, and
    // that user takes a drawer of its own.
    bool Lock();
    void Unlock();
    bool Locked() const { return locked_; }

    void SetFont(const platform::classlib::TFont &font);
    void SetOptions(bool wordWrap, bool htmlTags, bool rtlReading, bool wordBreak, bool clipped, int rotation);
    // The text rectangle in report units at scale 1, and where it goes on the
    // device (pixels) at the scale.
    void SetDimensions(double scaleX, double scaleY, const QRectF &unscaled, const platform::gdi::Rect &display);
    void SetGaps(double paragraphGap, double charSpacing, double lineSpacing);
    // Lays the text out; an empty line counts as one space.
    void SetText(const QStringList &lines);

    // Report units.
    double CalcHeight() const;
    double CalcWidth();
    double LineHeight() const;
    double UnusedSpace() const;
    // Cuts the text after the last whole line that fits the rectangle's
    // height; the rest comes back, prefixed with the style tags it starts
    // with (none when nothing is left over).
    QString GetRemainder();
    // The full text as it stands (after GetRemainder: the part that fits).
    QString GetFittingText() const { return fullText_; }
    QString WrappedText() const;
    QStringList WrappedLines() const;
    // The paragraph flags of a wrapped line: 1 a source line's first, 2 its
    // last, 3 both.
    int LineFlags(int index) const;
    // The styles of a wrapped line's characters (none outside the lines).
    const TfrxHTMLTags &LineTags(int index) const;
    QString RemoveTags(const QString &text);

    // Draws the laid-out text into the display rectangle. A printer canvas
    // takes its fonts at the device's resolution; a screen one at 96 dots per
    // inch times the scale.
    void DrawText(platform::gdi::Canvas &canvas, TfrxHAlign hAlign, TfrxVAlign vAlign, bool printer = false);

    const QString &FullText() const { return fullText_; }
    int FontSize() const { return fontSize_; }

private:
    struct Line {
        QString text;
        TfrxHTMLTags tags;
        int flags = 0;
    };
    void wrapLine(const QString &source, int width, int firstWidth, int spacing);
    // Character widths of a line at 600 dpi (by the measuring service) or on
    // an output canvas, with the spacing added to each.
    std::vector<int> widths(const QString &text, const TfrxHTMLTags &tags, int spacing, platform::gdi::Canvas *canvas,
                            int height) const;
    void widths(const QString &text, const TfrxHTMLTags &tags, int spacing, platform::gdi::Canvas *canvas, int height,
                std::vector<int> &out) const;
    platform::gdi::LogFont fontFor(const TfrxHTMLTag *tag, int height) const;
    void drawLine(platform::gdi::Canvas &canvas, const Line &line, int x, int y, int width, TfrxHAlign align,
                  bool printer, int dpiX);

    platform::gdi::TextMeasuring *measuring_;
    std::unique_ptr<platform::gdi::TextMeasuring> ownMeasuring_;
    platform::gdi::LogFont font_;
    int fontColor_ = 0;
    int fontSize_ = 10;
    TfrxHTMLTagsList tagsList_;
    bool wordWrap_ = true, htmlTags_ = false, rtl_ = false, wordBreak_ = false, clipped_ = true;
    int rotation_ = 0;
    double paragraphGap_ = 0, charSpacing_ = 0, lineSpacing_ = 0;
    double scaleX_ = 1, scaleY_ = 1;
    QRectF unscaled_;
    platform::gdi::Rect display_;
    QString fullText_;
    std::vector<Line> lines_;
    // The running widths of the line being wrapped (and the widths of a
    // line measured), kept between lines so that each one reuses its room.
    std::vector<int> cumulative_;
    bool locked_ = false;
};

// One piece of work's drawer, locked until the end of the scope: the given
// one, or a drawer of its own when that one is busy or none is given.
class TfrxDrawTextUse {
public:
    explicit TfrxDrawTextUse(TfrxDrawText *shared);
    ~TfrxDrawTextUse();
    TfrxDrawTextUse(const TfrxDrawTextUse &) = delete;
    TfrxDrawTextUse &operator=(const TfrxDrawTextUse &) = delete;
    TfrxDrawText &operator*() const { return *drawer_; }
    TfrxDrawText *operator->() const { return drawer_; }

private:
    std::unique_ptr<TfrxDrawText> own_;
    TfrxDrawText *drawer_;
};

// Spreads `units` (either sign) over positions first..last of `values`:
// halves recursively, one unit going to the middle-left position; when
// there are at least as many units as positions each takes an equal share
// first.
void SpreadUnits(std::vector<int> &values, int first, int last, int units);
// Block alignment: `extra` device pixels to the spaces (codes 32 and 160) of
// a line, extra div spaces to each and one more to the first extra mod
// spaces. False (nothing given) for a line without spaces.
bool GiveToSpaces(std::vector<int> &widths, const QString &text, int extra);

} // namespace xmlreports
