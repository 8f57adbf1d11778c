/*
 * Lays out and draws styled multi-line text. TfrxHTMLTagsList strips a small set of HTML-like tags
 * from each source line and records one style tag per remaining character, with that character's
 * position in the full text. TfrxDrawText takes its font, options, dimensions and gaps through its
 * setters, and SetText uses them, so they come first. SetText breaks each source line into wrapped
 * lines measured at PrintDpi, and the height, width, remainder and drawing calls all work on those
 * lines. DrawText places the lines for the rotation and vertical alignment, and drawLine adjusts
 * the device character widths to match the measured ones. TfrxDrawTextUse borrows a shared drawer
 * when it can lock it and otherwise uses one of its own.
 */
#include "xmlreports/DrawText.h"

#include "platform/Hyphenation.h"
#include "platform/NameTables.h"
#include "platform/Rounding.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace xmlreports {

namespace gdi = platform::gdi;
using platform::roundToInt;

namespace {

// Bits of TfrxHTMLTag::Style. The same set is used when parsing tags, building fonts and reopening
// tags in a remainder.
constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;

// Compares style, size, colour and vertical offset, but not Small or Position. It decides both a
// tag's Default flag and where drawLine splits a line into runs.
bool sameLook(const TfrxHTMLTag &a, const TfrxHTMLTag &b)
{
    return a.Style == b.Style && a.Size == b.Size && a.Color == b.Color && a.AddY == b.AddY;
}

// Besides the ordinary space, character 160 (the non-breaking space) counts. Block justification
// widens these characters, and runs made only of them are not drawn.
bool isSpace(QChar c)
{
    return c == u' ' || c == QChar(160);
}

// A word for syllable breaking runs up to the first of these characters.
bool endsWord(QChar c)
{
    return c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u';';
}

// A colour tag's value: "#RRGGBB" in double quotation marks, or a colour
// name without its "cl".
std::optional<int> colorOfTagValue(QStringView value)
{
    // The hex form needs the opening quote, '#', at least one digit and the closing quote. For
    // "#FF0000" in quotes, size 9 gives mid(2, 6) = "FF0000", which yields red 255. Non-hex digits
    // or a value above 0xFFFFFF give no colour, so parseTag does not treat the text as a tag.
    if (value.size() >= 4 && value.startsWith(u"\"#") && value.endsWith(u'"')) {
        bool ok = false;
        const uint rgb = value.mid(2, value.size() - 3).toUInt(&ok, 16);
        if (!ok || rgb > 0xFFFFFF)
            return std::nullopt;
        return static_cast<int>(gdi::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    // Any other value is looked up by name in the platform colour table with "cl" put in front.
    // The lookup's result is passed on as it is.
    return platform::valueOfName(platform::colorNames(), QStringLiteral("cl") + value.toString());
}

// The syllable breaks of the word being cut, kept while one source line is
// wrapped: a long word is cut into many lines and each asks for the breaks
// of what is left of it.
class WordBreaks {
public:
    // The length of the longest head of the word at wordStart that fits in
    // `available` with a hyphen after it (the line beginning at lineStart),
    // ending at a syllable break; 0 when none does.
    int fittingPart(const QString &text, qsizetype wordStart, const std::vector<int> &cumulative, qsizetype lineStart,
                    int available, int hyphenWidth)
    {
        // The breaks are recomputed only when wordStart falls outside the cached word [start_,
        // end_). A long word cut over several lines therefore reuses the breaks found for its
        // first piece. end_ stops at the first word-ending character or at the end of the text.
        if (!breaks_ || wordStart < start_ || wordStart >= end_) {
            start_ = end_ = wordStart;
            while (end_ < text.size() && !endsWord(text[end_]))
                ++end_;
            breaks_.emplace(QStringView(text).mid(start_, end_ - start_));
            // The cumulative widths only rise when every character width is non-negative. A
            // negative character spacing can break this, and then the halving search below would
            // be invalid.
            rising_ = std::is_sorted(cumulative.begin() + start_, cumulative.begin() + end_);
        }
        // The breaks are positions counted from the cached word's start. offset skips the part
        // already placed on earlier lines, and the value returned is measured from wordStart.
        const qsizetype offset = wordStart - start_;
        const std::span<const int> breaks = breaks_->from(offset);
        // before is the width of everything before the line. A cumulative difference is therefore
        // the width from lineStart. For example, with lineStart 0, word start 4 and a break at 3,
        // the test is cumulative[6] + hyphen <= available.
        const int before = lineStart > 0 ? cumulative[static_cast<size_t>(lineStart - 1)] : 0;
        const auto fits = [&](int point) {
            return cumulative[static_cast<size_t>(start_ + point - 1)] - before + hyphenWidth <= available;
        };
        if (rising_) {
            // The breaks that fit come first: the last of them is found by halving.
            const auto it = std::partition_point(breaks.begin(), breaks.end(), fits);
            // The length of the head up to the last break that fits, counted from wordStart. It is
            // 0 when even the first break does not fit.
            return it == breaks.begin() ? 0 : static_cast<int>(*(it - 1) - offset);
        }
        // When the widths are not rising, the breaks are tried from the last one backwards, and
        // the first that fits is the longest.
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
            if (fits(*it))
                return static_cast<int>(*it - offset);
        return 0;
    }

private:
    // These are the bounds of the cached word in the text. breaks_ stays empty until the first
    // call.
    qsizetype start_ = 0, end_ = 0;
    std::optional<platform::SyllableBreaks> breaks_;
    bool rising_ = false;
};

} // namespace

// --- tags ---------------------------------------------------------------

void TfrxHTMLTagsList::SetDefaults(int color, int size, int style)
{
    // SetText calls this once per text, not once per source line. Styles opened by a tag therefore
    // carry on into the following lines of the same text, because ExpandHTMLTags never resets
    // them.
    defColor_ = color_ = color;
    defSize_ = size_ = size;
    defStyle_ = style_ = style;
    addY_ = 0;
}

// Returns how many source characters the tag at `at` takes, or 0 when the text there is not a
// recognised tag. In that case the '<' stays as an ordinary character. Matching is a
// case-insensitive prefix test.
int TfrxHTMLTagsList::parseTag(const QString &line, qsizetype at)
{
    const QStringView rest = QStringView(line).mid(at);
    const auto starts = [&](const char *tag) { return rest.startsWith(QLatin1String(tag), Qt::CaseInsensitive); };
    struct Switch {
        const char *tag;
        int bit;
        bool on;
    };
    static const Switch switches[] = {{"<B>", kBold, true},         {"<I>", kItalic, true},
                                      {"<U>", kUnderline, true},    {"</B>", kBold, false},
                                      {"</I>", kItalic, false},     {"</U>", kUnderline, false},
                                      {"<STRIKE>", kStrikeOut, true}, {"</STRIKE>", kStrikeOut, false}};
    for (const Switch &s : switches) {
        if (starts(s.tag)) {
            style_ = s.on ? style_ | s.bit : style_ & ~s.bit;
            return static_cast<int>(qstrlen(s.tag));
        }
    }
    if (starts("<SUB>") || starts("<SUP>")) {
        // Subscript and superscript use the default size divided by 1.5 and rounded, so 12 becomes
        // 8. Only subscript sets the downward offset. The returned 5 is the length of "<SUB>" or
        // "<SUP>".
        size_ = roundToInt(defSize_ / 1.5);
        addY_ = starts("<SUB>") ? 1 : 0;
        return 5;
    }
    if (starts("</SUB>") || starts("</SUP>")) {
        size_ = defSize_;
        addY_ = 0;
        return 6;
    }
    if (starts("</FONT>")) {
        color_ = defColor_;
        return 7;
    }
    // The value runs from just after '=' to the first '>', with leading spaces skipped. If '=' is
    // missing or '>' comes before it, the text is not a tag. For `<font color="#00FF00">`, '=' is
    // at 11 and '>' at 21, so 22 characters are consumed.
    if (starts("<FONT COLOR")) {
        const qsizetype eq = rest.indexOf(u'=');
        const qsizetype close = rest.indexOf(u'>');
        if (eq < 0 || close < eq)
            return 0;
        qsizetype v = eq + 1;
        while (v < close && rest[v] == u' ')
            ++v;
        const std::optional<int> color = colorOfTagValue(rest.mid(v, close - v));
        if (!color)
            return 0;
        color_ = *color;
        return static_cast<int>(close + 1);
    }
    // Another tag of three characters is removed without effect.
    if (rest.size() >= 5 && rest[4] == u'>') {
        const QStringView inner = rest.mid(1, 3);
        if (!inner.contains(u'<') && !inner.contains(u'>'))
            return 5;
    }
    return 0;
}

// Records the current look for the character at position_. Default is true when the character
// looks like the previous one in this line's vector, or, for a line's first character, like the
// defaults. Small is true whenever the size differs from the default.
void TfrxHTMLTagsList::addTag(TfrxHTMLTags &tags)
{
    TfrxHTMLTag t;
    t.Position = position_;
    t.Size = size_;
    t.AddY = addY_;
    t.Style = style_;
    t.Color = color_;
    t.Small = size_ != defSize_;
    if (tags.empty()) {
        TfrxHTMLTag def;
        def.Size = defSize_;
        def.Style = defStyle_;
        def.Color = defColor_;
        t.Default = sameLook(t, def);
    } else {
        t.Default = sameLook(t, tags.back());
    }
    tags.push_back(t);
}

// Removes recognised tags from the line in place and returns one tag per remaining character.
// position_ advances over every source character, tags included, plus 2 for the line break.
// Positions therefore index the text that SetText builds from the raw lines with "\r\n" after each
// one.
TfrxHTMLTags TfrxHTMLTagsList::ExpandHTMLTags(QString &line)
{
    TfrxHTMLTags tags;
    tags.reserve(static_cast<size_t>(line.size()));
    if (!AllowTags || !line.contains(u'<')) {
        // No tag can start here: every character keeps its place and the
        // line stays as it is, without being copied character by character.
        // The style does not change along the line: each character after
        // the first looks like the one before it.
        if (!line.isEmpty()) {
            // The first character gets a full tag, and the others copy it with Default set and
            // their own consecutive positions.
            addTag(tags);
            TfrxHTMLTag next = tags.back();
            next.Default = true;
            tags.resize(static_cast<size_t>(line.size()), next);
            for (size_t i = 1; i < tags.size(); ++i)
                tags[i].Position = position_ + static_cast<int>(i);
            position_ += static_cast<int>(line.size());
        }
        position_ += 2; // the line break
        return tags;
    }
    QString text;
    text.reserve(line.size());
    // Read through a constant view: indexing the line itself copies it
    // whenever it shares its characters with the caller's text.
    const QString &source = line;
    // A '<' that does not start a recognised tag is copied like any other character. Consumed tag
    // characters move position_ but add no tag.
    for (qsizetype i = 0; i < source.size();) {
        if (AllowTags && source[i] == u'<') {
            if (const int length = parseTag(source, i)) {
                position_ += length;
                i += length;
                continue;
            }
        }
        addTag(tags);
        text += source[i];
        ++position_;
        ++i;
    }
    position_ += 2; // the line break
    line = text;
    return tags;
}

// --- the drawer ---------------------------------------------------------

TfrxDrawText::TfrxDrawText(gdi::TextMeasuring *measuring) : measuring_(measuring)
{
    // Without a given measuring object, the drawer creates its own and owns it. A measuring object
    // passed in is only referred to.
    if (!measuring_) {
        ownMeasuring_ = std::make_unique<gdi::TextMeasuring>();
        measuring_ = ownMeasuring_.get();
    }
}

TfrxDrawText::~TfrxDrawText() = default;

// A plain in-use flag with no thread synchronisation. It returns false while the drawer is already
// taken, and TfrxDrawTextUse then falls back to a private drawer.
bool TfrxDrawText::Lock()
{
    if (locked_)
        return false;
    locked_ = true;
    return true;
}

void TfrxDrawText::Unlock()
{
    locked_ = false;
}

// Measuring always happens at PrintDpi. The stored height is the font size times PrintDpi / 72,
// rounded and negated, which a LogFont reads as a character height.
void TfrxDrawText::SetFont(const platform::classlib::TFont &font)
{
    fontSize_ = font.Size();
    fontColor_ = font.Color();
    font_ = font.toLogFont(ScreenDpi);
    font_.height = -roundToInt(fontSize_ * double(PrintDpi) / 72);
}

void TfrxDrawText::SetOptions(bool wordWrap, bool htmlTags, bool rtlReading, bool wordBreak, bool clipped,
                              int rotation)
{
    wordWrap_ = wordWrap;
    htmlTags_ = htmlTags;
    rtl_ = rtlReading;
    wordBreak_ = wordBreak;
    clipped_ = clipped;
    // Brings the angle into 0..359 for negative and large values as well, so -90 becomes 270 and
    // 450 becomes 90.
    rotation_ = ((rotation % 360) + 360) % 360;
}

void TfrxDrawText::SetDimensions(double scaleX, double scaleY, const QRectF &unscaled, const gdi::Rect &display)
{
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    unscaled_ = unscaled;
    display_ = display;
}

void TfrxDrawText::SetGaps(double paragraphGap, double charSpacing, double lineSpacing)
{
    paragraphGap_ = paragraphGap;
    charSpacing_ = charSpacing;
    lineSpacing_ = lineSpacing;
}

// With a tag, its bold, italic, underline and strikeout bits replace the font's own. Without one,
// the base font is used at the given height.
gdi::LogFont TfrxDrawText::fontFor(const TfrxHTMLTag *tag, int height) const
{
    gdi::LogFont f = font_;
    f.height = height;
    if (tag) {
        f.weight = tag->Style & kBold ? gdi::FW_BOLD : gdi::FW_NORMAL;
        f.italic = tag->Style & kItalic;
        f.underline = tag->Style & kUnderline;
        f.strikeOut = tag->Style & kStrikeOut;
    }
    return f;
}

std::vector<int> TfrxDrawText::widths(const QString &text, const TfrxHTMLTags &tags, int spacing, gdi::Canvas *canvas,
                                      int height) const
{
    std::vector<int> out;
    widths(text, tags, spacing, canvas, height, out);
    return out;
}

// Each extent is taken as the width up to and including that character, so each character's width
// is the difference from the previous extent plus spacing. For extents 10, 22 and 30 with spacing
// 2, the widths are 12, 14 and 10. Consecutive characters with the same Style are measured as one
// run.
void TfrxDrawText::widths(const QString &text, const TfrxHTMLTags &tags, int spacing, gdi::Canvas *canvas, int height,
                          std::vector<int> &out) const
{
    // Sized per line: a data field or an unwrapped line may be of any length.
    out.assign(static_cast<size_t>(text.size()), 0);
    qsizetype runStart = 0;
    while (runStart < text.size()) {
        // Characters beyond the end of the tags have no tag. Each of them is measured alone in the
        // base font's own style.
        const TfrxHTMLTag *tag = static_cast<size_t>(runStart) < tags.size() ? &tags[static_cast<size_t>(runStart)] : nullptr;
        qsizetype runEnd = runStart + 1;
        // The measuring style is the bold, italic, underline and strikeout;
        // a small character is measured at the default size and scaled.
        while (runEnd < text.size() && tag && static_cast<size_t>(runEnd) < tags.size()
               && tags[static_cast<size_t>(runEnd)].Style == tag->Style)
            ++runEnd;
        const QString run = text.mid(runStart, runEnd - runStart);
        std::vector<int> extents;
        // With a canvas, the device font on that canvas is used. Without one, the shared measurer
        // works at the given height.
        if (canvas) {
            canvas->setFont(fontFor(tag, height));
            extents = gdi::CanvasMeasurer(*canvas, 0).extents(run);
        } else {
            extents = measuring_->measurer(fontFor(tag, height), 0)->extents(run);
        }
        int before = 0;
        for (qsizetype k = 0; k < run.size(); ++k) {
            const size_t i = static_cast<size_t>(runStart + k);
            int w = extents[static_cast<size_t>(k)] - before + spacing;
            before = extents[static_cast<size_t>(k)];
            if (i < tags.size() && tags[i].Small)
                w = roundToInt(w / 1.5);
            out[i] = w;
        }
        runStart = runEnd;
    }
}

// Appends the wrapped lines of one source line to lines_. Flag 1 marks the paragraph's first line
// and flag 2 its last, and a line that is not wrapped carries both.
void TfrxDrawText::wrapLine(const QString &source, int width, int firstWidth, int spacing)
{
    QString text = source;
    TfrxHTMLTags tags = tagsList_.ExpandHTMLTags(text);
    const size_t firstNew = lines_.size();
    // A hyphen added at a cut takes the tag of the letter before it, with Default set.
    const auto addLine = [&](qsizetype from, qsizetype to, bool hyphen) {
        Line line;
        // Room for the hyphen from the start.
        line.text.reserve(to - from + 1);
        line.text.append(QStringView(text).mid(from, to - from));
        line.tags.reserve(static_cast<size_t>(to - from + 1));
        line.tags.assign(tags.begin() + from, tags.begin() + to);
        if (hyphen) {
            line.text += u'-';
            line.tags.push_back(line.tags.back());
            line.tags.back().Default = true;
        }
        lines_.push_back(std::move(line));
    };
    const qsizetype n = text.size();
    std::vector<int> &cumulative = cumulative_;
    cumulative.clear();
    // Widths are computed only when wrapping is on and the line has more than one character. The
    // partial sum makes cumulative[i] the width of characters 0..i.
    if (n > 1 && wordWrap_) {
        widths(text, tags, spacing, nullptr, font_.height, cumulative);
        std::partial_sum(cumulative.begin(), cumulative.end(), cumulative.begin());
    }
    // With no widths, or a total below the first line's width, the line stays whole. The test is
    // strict: a line exactly as wide as firstWidth goes through the wrapping loop.
    if (cumulative.empty() || cumulative.back() < firstWidth) {
        // The whole line fits: it takes the text and the styles as they are.
        Line line;
        line.text = text;
        line.tags = std::move(tags);
        lines_.push_back(std::move(line));
    } else {
        // The hyphen's width depends on the style only and is asked for on
        // every line a word is cut at: the last one measured is kept.
        std::optional<std::pair<TfrxHTMLTag, int>> lastHyphen;
        // The hyphen is measured again only when the style or the Small flag differs from those of
        // the last hyphen measured.
        const auto hyphenWidth = [&](qsizetype after) {
            const TfrxHTMLTag &tag = tags[static_cast<size_t>(after)];
            if (!lastHyphen || lastHyphen->first.Style != tag.Style || lastHyphen->first.Small != tag.Small) {
                const TfrxHTMLTags one{tag};
                lastHyphen.emplace(tag, widths(QStringLiteral("-"), one, spacing, nullptr, font_.height).front());
            }
            return lastHyphen->second;
        };
        WordBreaks wordBreaks;
        const auto fittingPart = [&](qsizetype wordStart, qsizetype lineStart, int available) {
            if (!wordBreak_ || wordStart >= n)
                return 0;
            // The hyphen takes the style of the letter before it; the width
            // of the word's first letter stands for all.
            return wordBreaks.fittingPart(text, wordStart, cumulative, lineStart, available, hyphenWidth(wordStart));
        };
        // i advances while the width from start through i fits. The first wrapped line gets
        // firstWidth, which is reduced by the paragraph gap, and later lines get the full width.
        qsizetype start = 0, lastSpace = -1, i = 0;
        int available = firstWidth;
        while (i < n) {
            if (text[i] == u' ')
                lastSpace = i;
            const int used = cumulative[static_cast<size_t>(i)] - (start > 0 ? cumulative[static_cast<size_t>(start - 1)] : 0);
            if (used <= available) {
                ++i;
                continue;
            }
            qsizetype next;
            // When there is a space after the line start, the word after it is first tried with a
            // syllable cut, otherwise the line ends at the space and the space is dropped. For
            // width 100, 20-unit characters and "ab cdefgh", the lines are "ab", "cdefg" and "h".
            if (lastSpace > start) {
                if (const int part = fittingPart(lastSpace + 1, start, available)) {
                    addLine(start, lastSpace + 1 + part, true);
                    next = lastSpace + 1 + part;
                } else {
                    addLine(start, lastSpace, false);
                    next = lastSpace + 1;
                }
            } else if (i == start) {
                addLine(start, start + 1, false);
                next = start + 1;
            } else if (const int part = fittingPart(start, start, available)) {
                addLine(start, start + part, true);
                next = start + part;
            } else {
                addLine(start, i, false);
                next = i;
            }
            start = i = next;
            lastSpace = -1;
            available = width;
        }
        if (start < n)
            addLine(start, n, false);
    }
    if (lines_.size() == firstNew)
        return;
    lines_[firstNew].flags |= 1;
    lines_.back().flags |= 2;
}

// fullText_ receives each raw source line with its tags and "\r\n", which matches the positions
// ExpandHTMLTags counts from 1. An empty line becomes one space, so it still yields a wrapped line
// with a tag. The default style comes from the base font's weight and flags.
void TfrxDrawText::SetText(const QStringList &lines)
{
    // Emptied, keeping its room: the next text is laid out into it.
    fullText_.resize(0);
    lines_.clear();
    tagsList_.AllowTags = htmlTags_;
    int style = font_.weight >= gdi::FW_BOLD ? kBold : 0;
    style |= font_.italic ? kItalic : 0;
    style |= font_.underline ? kUnderline : 0;
    style |= font_.strikeOut ? kStrikeOut : 0;
    tagsList_.SetDefaults(fontColor_, fontSize_, style);
    tagsList_.SetPosition(1);
    // For rotations from 90 to 179 and from 270 to 359, the line length available is taken from
    // the height instead of the width.
    const bool across = (rotation_ >= 90 && rotation_ < 180) || (rotation_ >= 270 && rotation_ < 360);
    const double a = across ? unscaled_.height() : unscaled_.width();
    const double toPrint = double(PrintDpi) / ScreenDpi;
    // Widths are converted to print units. The first line of each paragraph loses the paragraph
    // gap.
    const int width = roundToInt(a * toPrint);
    const int firstWidth = roundToInt((a - paragraphGap_) * toPrint);
    const int spacing = roundToInt(PrintDpi * charSpacing_ / ScreenDpi);
    for (const QString &source : lines) {
        const QString line = source.isEmpty() ? QStringLiteral(" ") : source;
        fullText_ += line;
        fullText_ += QStringLiteral("\r\n");
        wrapLine(line, width, firstWidth, spacing);
    }
}

double TfrxDrawText::LineHeight() const
{
    // The measuring height is converted back to screen units, and the line spacing is added.
    return -font_.height * double(ScreenDpi) / PrintDpi + lineSpacing_;
}

double TfrxDrawText::CalcHeight() const
{
    return static_cast<double>(lines_.size()) * LineHeight();
}

// Each wrapped line is measured again without spacing. Spacing is then added per character, and
// the paragraph gap for first lines. cumulative_ is reused as a buffer because wrapping is
// finished. The result is in screen units.
double TfrxDrawText::CalcWidth()
{
    const double toPrint = double(PrintDpi) / ScreenDpi;
    int widest = 0;
    std::vector<int> &w = cumulative_;
    for (const Line &line : lines_) {
        widths(line.text, line.tags, 0, nullptr, font_.height, w);
        int extent = std::accumulate(w.begin(), w.end(), 0);
        extent += roundToInt(line.text.size() * charSpacing_ * toPrint);
        if (line.flags & 1)
            extent += roundToInt(paragraphGap_ * toPrint);
        widest = std::max(widest, extent);
    }
    return widest / toPrint;
}

// n is the number of whole lines that fit in the height plus 1. The result is 0 when no line fits
// and 0.0001 when they fit exactly. For height 99 and line height 20, 100 / 20 gives 5 lines with
// nothing left, so the result is 0.0001.
double TfrxDrawText::UnusedSpace() const
{
    const double h = unscaled_.height() + 1;
    const double lh = LineHeight();
    if (lh <= 0)
        return 0;
    const int n = static_cast<int>(std::trunc(h / lh));
    if (n == 0)
        return 0;
    const double unused = h - n * lh;
    return unused == 0 ? 0.0001 : unused;
}

// Keeps the lines that fit and cuts fullText_ at the first tag Position of the first line that
// does not fit. It returns the raw source text from there on. The result is empty when every line
// fits.
QString TfrxDrawText::GetRemainder()
{
    const double lh = LineHeight();
    if (lh <= 0)
        return {};
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(std::trunc((unscaled_.height() + 1) / lh)),
                                            static_cast<qsizetype>(lines_.size()));
    if (n < 0 || static_cast<size_t>(n) >= lines_.size() || lines_[static_cast<size_t>(n)].tags.empty())
        return {};
    const TfrxHTMLTag first = lines_[static_cast<size_t>(n)].tags.front();
    lines_.resize(static_cast<size_t>(n));
    const qsizetype at = std::clamp<qsizetype>(first.Position - 1, 0, fullText_.size());
    QString remainder = fullText_.mid(at);
    fullText_.truncate(at);
    // The style of the remainder's first character is reopened. Each tag is put in front, so the
    // result reads font, u, i, b and then the text. The colour is written as six uppercase hex
    // digits, such as "FF0000" for pure red.
    if (htmlTags_) {
        if (first.Style & kBold)
            remainder.prepend(QStringLiteral("<b>"));
        if (first.Style & kItalic)
            remainder.prepend(QStringLiteral("<i>"));
        if (first.Style & kUnderline)
            remainder.prepend(QStringLiteral("<u>"));
        const gdi::Color c = gdi::resolveColor(static_cast<std::uint32_t>(first.Color));
        const QString hex = QStringLiteral("%1").arg((gdi::redOf(c) << 16) | (gdi::greenOf(c) << 8) | gdi::blueOf(c), 6,
                                                     16, QChar(u'0'));
        remainder.prepend(QStringLiteral("<font color=\"#") + hex.toUpper() + QStringLiteral("\">"));
    }
    return remainder;
}

QStringList TfrxDrawText::WrappedLines() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines_.size()));
    for (const Line &line : lines_)
        out << line.text;
    return out;
}

// Every line, the last one included, ends with "\r\n".
QString TfrxDrawText::WrappedText() const
{
    QString out;
    for (const Line &line : lines_)
        out += line.text + QStringLiteral("\r\n");
    return out;
}

// Bit 1 marks a paragraph's first line and bit 2 its last; an index out of range gives 0.
int TfrxDrawText::LineFlags(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < lines_.size() ? lines_[static_cast<size_t>(index)].flags : 0;
}

// An index out of range gets a static empty list, so the returned reference stays valid.
const TfrxHTMLTags &TfrxDrawText::LineTags(int index) const
{
    static const TfrxHTMLTags none;
    return index >= 0 && static_cast<size_t>(index) < lines_.size() ? lines_[static_cast<size_t>(index)].tags : none;
}

// A fresh tag list strips the tags, and the per-character tags it returns are dropped.
QString TfrxDrawText::RemoveTags(const QString &text)
{
    TfrxHTMLTagsList list;
    QString plain = text;
    list.ExpandHTMLTags(plain);
    return plain;
}

// --- drawing ------------------------------------------------------------

void SpreadUnits(std::vector<int> &values, int first, int last, int units)
{
    // Distributes units, which may be negative, over values[first..last]. Each element first gets
    // units / count, rounded toward zero, when the size of units is at least the count. What is
    // left is split between the two halves, and a single unit goes to the last element of the
    // first half. For four values and 3 units, the values grow by 1, 0, 1 and 1.
    if (units == 0 || last < first)
        return;
    const int count = last - first + 1;
    if (std::abs(units) >= count) {
        const int each = units / count;
        for (int i = first; i <= last; ++i)
            values[static_cast<size_t>(i)] += each;
        units -= each * count;
        if (units == 0)
            return;
    }
    const int h = std::max(1, count / 2);
    if (std::abs(units) == 1) {
        values[static_cast<size_t>(first + h - 1)] += units;
        return;
    }
    SpreadUnits(values, first, first + h - 1, units / 2);
    SpreadUnits(values, first + h, last, units - units / 2);
}

// The extra width is divided over the spaces, and the first extra % count spaces get one unit
// more. It returns false when there is no space, so the caller spreads the difference over all
// characters.
bool GiveToSpaces(std::vector<int> &widths, const QString &text, int extra)
{
    std::vector<size_t> spaces;
    for (qsizetype i = 0; i < text.size() && static_cast<size_t>(i) < widths.size(); ++i)
        if (isSpace(text[i]))
            spaces.push_back(static_cast<size_t>(i));
    if (spaces.empty())
        return false;
    const int count = static_cast<int>(spaces.size());
    for (size_t s = 0; s < spaces.size(); ++s)
        widths[spaces[s]] += extra / count + (static_cast<int>(s) < extra % count ? 1 : 0);
    return true;
}

// f is the line's ideal width measured at PrintDpi, and g its width in device units on the canvas.
// m converts f to device units. The difference m - g is spread over the characters, so the drawn
// line keeps its measured length, and right or centre alignment place the line by m.
void TfrxDrawText::drawLine(gdi::Canvas &canvas, const Line &line, int x, int y, int width, TfrxHAlign align,
                            bool printer, int dpiX)
{
    if (line.text.isEmpty())
        return;
    const double angle = rotation_ * M_PI / 180;
    const double sine = std::sin(angle), cosine = std::cos(angle);
    const int spacing600 = roundToInt(PrintDpi * charSpacing_ / ScreenDpi);
    const std::vector<int> ideal = widths(line.text, line.tags, spacing600, nullptr, font_.height);
    const int f = std::accumulate(ideal.begin(), ideal.end(), 0) - spacing600;
    const int deviceHeight = printer ? -roundToInt(canvas.deviceMetrics().logPixelsY * double(fontSize_) / 72)
                                     : -roundToInt(fontSize_ * scaleY_ * ScreenDpi / 72);
    const int spacing = roundToInt(charSpacing_ * scaleX_);
    std::vector<int> device = widths(line.text, line.tags, spacing, &canvas, deviceHeight);
    const int g = std::accumulate(device.begin(), device.end(), 0) - spacing;
    const int m = printer ? roundToInt(f * double(dpiX) / PrintDpi) : roundToInt(f * double(ScreenDpi) / PrintDpi * scaleX_);

    const TfrxHTMLTag &first = line.tags.front();
    bool spread = true;
    switch (align) {
    case haRight: {
        // Right and centre alignment move the start along the rotated base line by the space the
        // line leaves free.
        x += roundToInt((width - m + 1) * cosine) - 1;
        if ((first.Style & (kBold | kItalic)) && rotation_ == 0)
            --x;
        y -= roundToInt((width - m + 1) * sine);
        break;
    }
    case haCenter:
        x += roundToInt((width - m) / 2.0 * cosine);
        y -= roundToInt((width - m) / 2.0 * sine);
        break;
    case haBlock:
        // Justification widens the spaces so the line fills the width exactly. Without spaces it
        // falls back to spreading m - g.
        spread = !GiveToSpaces(device, line.text, std::abs(width) - g);
        break;
    case haLeft:
        break;
    }
    if (spread)
        SpreadUnits(device, 0, static_cast<int>(device.size()) - 1, m - g);

    // The line in runs of characters of one look, each drawn at once with
    // its characters' device widths, cut to the display rectangle when the
    // text is clipped.
    const unsigned options = clipped_ ? gdi::ETO_CLIPPED : 0;
    const qsizetype count = std::min<qsizetype>(line.text.size(), static_cast<qsizetype>(line.tags.size()));
    int along = 0;
    for (qsizetype start = 0, end = 0; start < count; start = end) {
        const TfrxHTMLTag &tag = line.tags[static_cast<size_t>(start)];
        bool blank = true;
        int runWidth = 0;
        for (end = start; end < count && (end == start || sameLook(tag, line.tags[static_cast<size_t>(end)])); ++end) {
            blank = blank && isSpace(line.text[end]);
            runWidth += device[static_cast<size_t>(end)];
        }
        // Spaces alone show nothing unless they are underlined or struck out.
        if (!blank || (tag.Style & (kUnderline | kStrikeOut))) {
            const int height = printer ? -roundToInt(tag.Size * double(dpiX) / 72)
                                       : -roundToInt(tag.Size * scaleY_ * ScreenDpi / 72);
            gdi::LogFont font = fontFor(&tag, height);
            font.escapement = font.orientation = rotation_ * 10;
            canvas.setFont(font);
            canvas.setTextColor(gdi::resolveColor(static_cast<std::uint32_t>(tag.Color)));
            // The offset is 1 for subscript, so the run moves by its size times scaleY across the
            // base line.
            const int shift = roundToInt(tag.AddY * tag.Size * scaleY_);
            canvas.extTextOut(x + roundToInt(along * cosine) + roundToInt(shift * sine),
                              y - roundToInt(along * sine) + roundToInt(shift * cosine), options, display_,
                              line.text.mid(start, end - start),
                              std::span<const int>(device).subspan(static_cast<size_t>(start),
                                                                    static_cast<size_t>(end - start)));
        }
        along += runWidth;
    }
}

// The line height h and the total text height are both rounded in device units. The steps between
// lines absorb the difference. For three lines with h 16, no gap and a total of 50, the two steps
// become 17 and 17.
void TfrxDrawText::DrawText(gdi::Canvas &canvas, TfrxHAlign hAlign, TfrxVAlign vAlign, bool printer)
{
    if (lines_.empty())
        return;
    const int dpiX = printer ? canvas.deviceMetrics().logPixelsX : ScreenDpi;
    const int dpiY = printer ? canvas.deviceMetrics().logPixelsY : ScreenDpi;
    const int n = static_cast<int>(lines_.size());
    const int h = printer ? roundToInt(dpiY * double(fontSize_) / 72) : roundToInt(fontSize_ * scaleY_ * ScreenDpi / 72);
    const double measuring = -font_.height;
    const int textHeight = printer ? roundToInt(n * (lineSpacing_ * scaleY_ + measuring * dpiY / PrintDpi))
                                   : roundToInt(n * (lineSpacing_ + measuring * ScreenDpi / PrintDpi) * scaleY_);
    const int gap = roundToInt(lineSpacing_ * scaleY_);
    std::vector<int> steps(static_cast<size_t>(std::max(0, n - 1)), gap + h);
    if (n > 1)
        SpreadUnits(steps, 0, n - 2, textHeight - n * (h + gap));

    const double angle = rotation_ * M_PI / 180;
    const double sine = std::sin(angle), cosine = std::cos(angle);
    const double s = std::abs(sine), c = std::abs(cosine);
    const int L = display_.left, T = display_.top, R = display_.right, B = display_.bottom;
    int x = L, y = T, lineWidth = R - L, free = 0;
    bool rightAngle = true, upward = false;
    // At right angles, the start is a corner of the display rectangle. At other angles, lineWidth
    // is chosen so the turned block fits the width, and free is the room left across the lines.
    switch (rotation_) {
    case 0: x = L, y = T, lineWidth = R - L, free = (B - T) - textHeight; break;
    case 90: x = L, y = B, lineWidth = B - T, free = (R - L) - textHeight; break;
    case 180: x = R, y = B, lineWidth = R - L, free = (B - T) - textHeight; break;
    case 270: x = R, y = T, lineWidth = B - T, free = (R - L) - textHeight; break;
    default: {
        rightAngle = false;
        lineWidth = c > 0 ? roundToInt((R - L - s * textHeight) / c) : 0;
        const int W = lineWidth;
        if (rotation_ < 90) {
            x = L, y = T + roundToInt(s * W);
            free = B - y - roundToInt(c * textHeight);
        } else if (rotation_ < 180) {
            x = L + roundToInt(c * W), y = B;
            free = (B - T) - roundToInt(c * textHeight + s * W);
            upward = true;
        } else if (rotation_ < 270) {
            x = R, y = B - roundToInt(s * W);
            free = y - T - roundToInt(c * textHeight);
            upward = true;
        } else {
            x = L + roundToInt(s * textHeight), y = T;
            free = (B - T) - roundToInt(c * textHeight + s * W);
        }
    }
    }
    // Bottom alignment shifts the start by all of free and centre alignment by half. At right
    // angles the shift runs across the lines; at other angles it is vertical only, and upward from
    // 90 to 269.
    if (vAlign != vaTop) {
        const double shift = vAlign == vaBottom ? free : free / 2.0;
        if (rightAngle) {
            x += roundToInt(shift * sine);
            y += roundToInt(shift * cosine);
        } else {
            y += upward ? -roundToInt(shift) : roundToInt(shift);
        }
    }

    // The saved state is restored after the loop, so the canvas gets back its font, colour,
    // background mode and text alignment.
    canvas.saveDC();
    canvas.setBkMode(gdi::TRANSPARENT);
    canvas.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    for (int i = 0; i < n; ++i) {
        const Line &line = lines_[static_cast<size_t>(i)];
        TfrxHAlign align = hAlign;
        // The last line of a justified paragraph is not stretched. It is set left, or right when
        // reading right to left.
        if (align == haBlock && (line.flags & 2))
            align = rtl_ ? haRight : haLeft;
        // Only first lines get the indent, and only with left or block alignment.
        const int indent = (line.flags & 1) && (hAlign == haLeft || hAlign == haBlock)
            ? roundToInt(paragraphGap_ * scaleX_)
            : 0;
        // The indent runs along the base line, so a turned paragraph keeps
        // its first line on its own line.
        drawLine(canvas, line, x + roundToInt(indent * cosine), y - roundToInt(indent * sine), lineWidth - indent,
                 align, printer, dpiX);
        // The next line lies one step further across the base line, which is straight down when
        // unrotated.
        if (i + 1 < n) {
            const int step = steps[static_cast<size_t>(i)];
            y += roundToInt(step * cosine);
            x += roundToInt(step * sine);
        }
    }
    canvas.restoreDC(-1);
}

// Uses the shared drawer when there is one and it can be locked. Otherwise it locks a drawer of
// its own, which is released with this object.
TfrxDrawTextUse::TfrxDrawTextUse(TfrxDrawText *shared) : drawer_(shared)
{
    if (!shared || !shared->Lock()) {
        own_ = std::make_unique<TfrxDrawText>();
        drawer_ = own_.get();
        drawer_->Lock();
    }
}

// Unlocks whichever drawer was used, the shared one or the private one.
TfrxDrawTextUse::~TfrxDrawTextUse()
{
    drawer_->Unlock();
}

} // namespace xmlreports
