// The text object: expansion of bracketed expressions, wrapping, drawing,
// measuring for the band engine and printing into prepared pages, also split
// over pages.

#include "reports/model/ReportViews.h"

#include "platform/Rounding.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemColors.h"
#include "reports/model/DataSets.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportStreams.h"
#include "reports/language/ExpressionParser.h"
#include "reports/language/ResourceTexts.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace reports {

using platform::roundToInt;

namespace {

// True for a space and for the no-break space (code 160); both count as blanks when a line is
// justified and when it is cut into runs.
bool isBlank(QChar c)
{
    return c == u' ' || c == QChar(160);
}

// A wrapped line ending in kParagraphEnd is the last line of its paragraph. The marker is removed
// here, and hadMarker reports it so callers can leave that line unjustified.
QString withoutMarker(const QString &line, bool *hadMarker = nullptr)
{
    const bool marked = line.endsWith(kParagraphEnd);
    if (hadMarker)
        *hadMarker = marked;
    return marked ? line.left(line.size() - 1) : line;
}

} // namespace

// Draws one line at (x, y). With upward set, pieces advance toward smaller y, which is what
// rotated text needs. With justifyWidth above zero and at least one blank, the line is stretched
// to that width.
void DrawTextLine(gdi::Canvas &canvas, int x, int y, const QString &text, int spacing, int justifyWidth, bool upward)
{
    const int blanks = static_cast<int>(std::count_if(text.begin(), text.end(), isBlank));
    const bool justify = justifyWidth > 0 && blanks > 0;
    if (!justify && spacing == 0) {
        canvas.textOut(x, y, text);
        return;
    }
    // Runs between blanks (or single characters with extra spacing) placed
    // one after another; the extra room of a justified line goes to its
    // blanks, the first ones taking the odd units.
    int extra = 0;
    // Worked example: justifyWidth 107, text width 100, no spacing gives extra 7. With 3 blanks,
    // 7/3 = 2 and 7%3 = 1, so the blanks get 3, 2 and 2.
    if (justify)
        extra = justifyWidth - (canvas.textExtent(text).cx + spacing * static_cast<int>(text.size()));
    int blankIndex = 0;
    int advance = 0;
    auto place = [&](const QString &piece) {
        if (upward)
            canvas.textOut(x, y - advance, piece);
        else
            canvas.textOut(x + advance, y, piece);
    };
    // With character spacing, each character is drawn on its own. The advance is its own extent
    // plus spacing, matching the widthOf sum in showLines.
    if (spacing != 0) {
        for (QChar c : text) {
            const QString one(c);
            place(one);
            advance += canvas.textExtent(one).cx + spacing;
            if (justify && isBlank(c)) {
                advance += extra / blanks + (blankIndex < extra % blanks ? 1 : 0);
                ++blankIndex;
            }
        }
        return;
    }
    // i == text.size() acts as a sentinel that flushes the last run, which has no blank after it.
    // For "ab cd": at i=2 the run is "ab ", then runStart is 3, and at i=5 the run is "cd".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBlank(text[i]))
            continue;
        // The run up to this blank, with the blank itself.
        const QString run = text.mid(runStart, i - runStart + (i < text.size() ? 1 : 0));
        // A text ending in a blank leaves an empty final run. Its extent adds nothing, so only the
        // place call is skipped.
        if (!run.isEmpty())
            place(run);
        advance += canvas.textExtent(run).cx;
        if (i < text.size()) {
            advance += extra / blanks + (blankIndex < extra % blanks ? 1 : 0);
            ++blankIndex;
        }
        runStart = i + 1;
    }
}

// ObjectType 0 is the type byte PrintToStream writes ahead of each printed copy of this object.
MemoView::MemoView(ReportLibrary *library) : Stretcheable(library)
{
    BaseName = QStringLiteral("Memo");
    ObjectType = 0;
    Flags = flStretched | flWordWrap;
    // A text object made with no context keeps the font's default set.
    if (library)
        Font.Charset = library->Charset;
}

namespace {

// Geometry of texts read from damaged files may hold huge values; sums and
// products are worked out wide and held to half the integer range, so the
// sums the drawing makes of two of them stay in range.
constexpr qint64 kGeometryLimit = qint64(1) << 30;
// Clamps to ±2^30. For example, a wide sum of 3·10^9 becomes 1073741824.
int saturated(qint64 value)
{
    return static_cast<int>(std::clamp(value, -kGeometryLimit, kGeometryLimit));
}

} // namespace

// Converts points to pixels at 96 per inch, times scale, and returns the value negated. Example:
// Size 10 at scale 1 gives -roundToInt(13.33) = -13. At other scales the fraction is cut off, not
// rounded.
int MemoView::FontHeight(double scale) const
{
    const double points = Font.Size * 96.0 / 72.0 * scale;
    if (scale == 1.0)
        return -roundToInt(points);
    return -static_cast<int>(std::trunc(points));
}

// ---------------------------------------------------------------------------
// Properties

void MemoView::BuildPropertyList()
{
    View::BuildPropertyList();
    const EditorHooks &hooks = editorHooks(Library());
    AddProperty(QStringLiteral("Font.Name"), 0);
    AddProperty(QStringLiteral("Font.Size"), 0);
    AddProperty(QStringLiteral("Font.Style"), 0);
    AddProperty(QStringLiteral("Font.Color"), 0);
    AddProperty(QStringLiteral("Font"), pkEditor, hooks.Font);
    AddProperty(QStringLiteral("Alignment"), 0);
    AddProperty(QStringLiteral("DisplayFormat"), pkEditor);
    AddProperty(QStringLiteral("Highlight"), pkEditor, hooks.Highlight);
    AddProperty(QStringLiteral("LineSpacing"), pkInteger);
    // Character spacing is the only property here given a value range, ±kMaxReportSpacing.
    AddProperty(QStringLiteral("CharSpacing"), pkInteger, ValueRange{-kMaxReportSpacing, kMaxReportSpacing});
    AddProperty(QStringLiteral("GapX"), pkInteger);
    AddProperty(QStringLiteral("GapY"), pkInteger);
    for (const char *name : {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        AddProperty(QString::fromLatin1(name), pkBoolean);
    AddProperty(QStringLiteral("Lines.Count"), 0);
    AddProperty(QStringLiteral("Underlines"), pkBoolean);
    AddProperty(QStringLiteral("RTLReading"), pkBoolean);
}

namespace {

// One name-to-bit table is shared by SetProperty and GetProperty, so a flag added here is both
// readable and writable by upper-case name.
const struct {
    const char *name;
    quint16 bit;
} kMemoFlags[] = {
    {"WORDWRAP", flWordWrap},   {"WORDBREAK", flWordBreak}, {"AUTOWIDTH", flAutoWidth},
    {"TEXTONLY", flTextOnly},   {"SUPPRESS", flSuppress},   {"HIDEZEROS", flHideZeros},
    {"UNDERLINES", flUnderlines}, {"RTLREADING", flRTLReading},
};

} // namespace

void MemoView::SetProperty(const QString &name, const Variant &value)
{
    // The base class sees every name first. Names are then matched upper-case, and a name found
    // nowhere changes nothing.
    View::SetProperty(name, value);
    const QString n = name.toUpper();
    if (n.startsWith(u"FONT.")) {
        SetFontProperty(Font, n, value);
    } else if (n == u"ALIGNMENT") {
        Alignment = value.toInt();
    } else if (n == u"LINESPACING") {
        LineSpacing = value.toInt();
    } else if (n == u"CHARSPACING") {
        CharSpacing = value.toInt();
    } else {
        // A flag's bit is set or cleared from the value's truth.
        for (const auto &f : kMemoFlags)
            if (n == QLatin1String(f.name))
                setFlag(f.bit, value.toBool());
    }
}

Variant MemoView::GetProperty(const QString &name)
{
    // A non-null answer from the base class wins. Only names it leaves null are looked up here,
    // and unknown ones come back null.
    Variant v = View::GetProperty(name);
    if (!v.isNull())
        return v;
    const QString n = name.toUpper();
    if (n.startsWith(u"FONT."))
        return GetFontProperty(Font, n);
    if (n == u"ALIGNMENT")
        return Variant(Alignment);
    if (n == u"LINESPACING")
        return Variant(LineSpacing);
    if (n == u"CHARSPACING")
        return Variant(CharSpacing);
    if (n == u"LINES.COUNT")
        return Variant(static_cast<int>(Memo.size()));
    for (const auto &f : kMemoFlags)
        if (n == QLatin1String(f.name))
            return Variant(flag(f.bit));
    return Variant::null();
}

Variant MemoView::CallMethod(const QString &method, const Variant &par1, const Variant &par2, const Variant &par3)
{
    // Base-class methods come first. Otherwise the call is tried as a string-list method on Memo
    // under the "LINES" prefix.
    Variant result = Stretcheable::CallMethod(method, par1, par2, par3);
    if (!result.isNull())
        return result;
    CallStringsMethod(Memo, method, result, par1, par2, par3, QStringLiteral("LINES"));
    return result;
}

// ---------------------------------------------------------------------------
// Text

void MemoView::ExpandMemo()
{
    QString text;
    bool any = false;
    // Shown is reset on every expansion, so a value from an earlier record never survives.
    Shown = ShownValue();
    BuildState &state = Library().State;
    for (const QString &line : Memo) {
        // Expressions are expanded only when the line is not empty and TextOnly is off. Each line
        // gets CR LF so the join can later be split again.
        const QString s = !line.isEmpty() && !flag(flTextOnly) ? ExpandVariables(line) : line;
        text += s + QStringLiteral("\r\n");
        any = true;
        // A text that is one expression shows one value.
        qsizetype end = 0;
        // The comma expression runs ExtractBracketed and then checks that the first bracket closes
        // on the last character. "[Sum]" (end 4, size 5) records the value; "[Sum] rub" does not.
        if (Memo.size() == 1 && !flag(flTextOnly) && line.startsWith(u'[') && !s.isEmpty()
            && (ExtractBracketed(line, end), end == line.size() - 1))
            Shown = ShownValue{state.CurrentValue, state.CurrentFormat, state.CurrentFormatText, s};
    }
    OutputMemo.clear();
    // An empty Memo leaves OutputMemo empty.
    if (!any)
        return;
    // Drops the CR LF added after the last line.
    text.chop(2);
    // A value holding line breaks becomes several lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR is treated as a line break too, so both CR LF and CR become one split point.
    text.replace(u'\r', u'\n');
    OutputMemo = text.split(u'\n');
}

// A condition that evaluates to anything other than 0 swaps in the highlight's font style, font
// color and fill. Callers save Font and FillColor first and restore them after their pass.
void MemoView::applyHighlight()
{
    if (HighlightCondition.isEmpty())
        return;
    try {
        const Variant v = Library().ReportParser.Calc(HighlightCondition);
        if (platform::varCompare(v, Variant(0)) != platform::VarRelation::Equal) {
            Font.Style = Highlight.FontStyle;
            Font.Color = Highlight.FontColor;
            FillColor = Highlight.FillColor;
        }
    } catch (...) {
        // A condition that fails leaves the object as it is.
    }
}

void MemoView::WrapMemo()
{
    // Rotated text wraps against the height, and its lines stack from Left instead of Top.
    const bool rotated = (Alignment & frtaVertical) != 0;
    gdi::LogFont font = Font.logFont(FontHeight());
    // Escapement and orientation are given in tenths of a degree, so 900 turns the text by 90
    // degrees.
    if (rotated)
        font.escapement = font.orientation = 900;
    const std::unique_ptr<TextMeasurer> measurer =
        Library().Measuring.get().measurer(font, CharSpacing);
    WrappedLines.clear();
    const int available = rotated ? Height - 2 * GapY : Width - 2 * GapX;
    // FontHeight is negative, so the step is spacing plus the pixel height. Example: LineSpacing 2
    // and 10 pt give 2 + 13 = 15.
    LineStep = saturated(qint64(LineSpacing) - FontHeight());
    const qint64 origin = rotated ? qint64(Left) + GapX : qint64(Top) + GapY;
    // One over-wide line that starts with '[' stays whole, with its marker, in DocumentMode 0.
    // showLines then right-aligns it through bracketRight.
    if (Library().State.DocumentMode == 0 && !rotated && OutputMemo.size() == 1
        && measurer->width(OutputMemo.first()) > available && OutputMemo.first().startsWith(u'[')) {
        WrappedLines << OutputMemo.first() + kParagraphEnd;
    } else {
        for (const QString &line : OutputMemo) {
            // Lines already wrapped, as carried in a printed piece, are taken as they are.
            if (PreWrapped)
                WrappedLines << line;
            else if (flag(flWordWrap))
                WrapLine(line, available, flag(flWordBreak), *measurer, WrappedLines);
            else
                WrappedLines << (rotated ? line : line + kParagraphEnd);
        }
    }
    // TextHeight works out to two gaps plus a step per line. Example: 3 lines, step 15, GapY 2
    // gives 45 + 4 = 49.
    const qint64 end = origin + qint64(LineStep) * WrappedLines.size();
    TextHeight = saturated(rotated ? end + GapX - Left : end + GapY - Top);
}

int MemoView::CalcWidth(const QStringList &lines)
{
    // Markers are dropped, and the lines are joined and split again, so a line holding CR LF is
    // measured as separate lines.
    QString text;
    for (const QString &line : lines)
        text += withoutMarker(line) + QStringLiteral("\r\n");
    text.chop(2);
    gdi::LogFont font = Font.logFont(FontHeight(ScaleY));
    const std::unique_ptr<TextMeasurer> measurer =
        Library().Measuring.get().measurer(font, roundToInt(CharSpacing * ScaleX));
    int widest = 0;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, measurer->width(line));
    // Measured at the scaled font, then divided back to unscaled units, plus frame, both gaps and
    // 1. Example: widest 100 at scale 1, frame 1, GapX 2 gives 106.
    return roundToInt(widest / ScaleX + FrameWidth + 2 * GapX + 1);
}

// ---------------------------------------------------------------------------
// Drawing

void MemoView::drawUnderlines()
{
    gdi::Canvas &c = *Canvas;
    const int fontHeight = FontHeight(ScaleY);
    const int step = roundToInt(LineSpacing * ScaleY) - fontHeight;
    // A step of zero or less would make the row count below divide by zero or draw nothing useful.
    if (step <= 0)
        return;
    c.setPen(gdi::Pen{gdi::PS_SOLID, std::max(1, roundToInt(FrameWidth)), gdi::resolveColor(FrameColor)});
    const int count = Height / step;
    // Row i sits step·i below the top gap, lowered by the font height plus two scaled units.
    auto rowAt = [&](int i) { return Top + GapY + step * i + roundToInt(2 * ScaleY) - fontHeight; };
    // Only the rows that can show on the canvas: a tall object over a small
    // bitmap (the measuring one) would draw thousands that cannot.
    int first = 0, last = count;
    if (const std::optional<QRectF> area = c.visibleArea(); area && count > 0) {
        if (area->right() < Left || area->left() > double(Left) + Width - 1) {
            first = last = 0;
        } else {
            const double base = rowAt(0);
            // The visible range is widened by one row above and two below so rows cut by the edges
            // still show. Both ends are held within 0..count.
            first = static_cast<int>(std::clamp(std::floor((area->top() - base) / step) - 1, 0.0, double(count)));
            last = static_cast<int>(
                std::clamp(std::ceil((area->bottom() - base) / step) + 2, double(first), double(count)));
        }
    }
    for (int i = first; i < last; ++i) {
        const int y = rowAt(i);
        c.moveTo(Left, y);
        c.lineTo(Left + Width - 1, y);
    }
    // The pen is left where the last row would have left it.
    if (last < count)
        c.moveTo(Left + Width - 1, rowAt(count - 1));
}

void MemoView::Draw(gdi::Canvas &canvas)
{
    const BuildState &state = Library().State;
    const bool prepared = state.DocumentMode == 1;
    const bool rotated = (Alignment & frtaVertical) != 0;
    // In DocumentMode 1, auto width resizes the object to its widest line. A rotated text takes
    // the measure as its height. With the right-alignment bit set, Left moves so the right edge
    // stays put.
    if (flag(flAutoWidth) && prepared && !Memo.isEmpty()) {
        const int w = CalcWidth(Memo);
        if (rotated) {
            Height = w;
        } else {
            if (Alignment & 1)
                Left += Width - w;
            Width = w;
        }
    }
    BeginDraw(canvas);
    ClipToBottom = false;
    OutputMemo = Memo;
    if (!OutputMemo.isEmpty()) {
        // A marker anywhere means the lines were wrapped when printed, so WrapMemo passes them
        // through unchanged.
        PreWrapped = OutputMemo.join(QString()).contains(kParagraphEnd);
        // Drops the lone marker line that PrintToStream appends to a piece that had no marker of
        // its own.
        if (OutputMemo.last() == QString(kParagraphEnd))
            OutputMemo.removeLast();
        const double sx = ScaleX, sy = ScaleY;
        // Wrapping runs at scale 1, so lines break the same way as when measured. The scales are
        // put back afterwards.
        ScaleX = ScaleY = 1.0;
        SaveCoordinates();
        // The extra 100 keeps the wrap from breaking lines whose width CalcWidth has just fitted.
        if (flag(flAutoWidth) && prepared)
            Width += 100;
        WrapMemo();
        ScaleX = sx;
        ScaleY = sy;
        RestoreCoordinates();
        OutputMemo = WrappedLines;
    }
    SaveCoordinates();
    // While exporting, background, frame and underlines are left out. Only the text goes to the
    // report's ExportText, through showLines.
    if (!Exporting) {
        ShowBackground();
        ShowFrame();
        if (flag(flUnderlines) && !state.MeasuringPass)
            drawUnderlines();
    }
    if (!OutputMemo.isEmpty())
        ShowMemo();
    RestoreCoordinates();
}

void MemoView::ShowMemo()
{
    showLines();
}

void MemoView::showLines()
{
    gdi::Canvas &c = *Canvas;
    const BuildState &state = Library().State;
    const bool rotated = (Alignment & frtaVertical) != 0;
    const int fontHeight = FontHeight(ScaleY);
    gdi::LogFont font = Font.logFont(fontHeight);
    if (rotated)
        font.escapement = font.orientation = 900;
    c.setFont(font);
    c.setBkMode(gdi::TRANSPARENT);
    c.setTextColor(gdi::resolveColor(Font.Color));
    c.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    const int spacing = roundToInt(CharSpacing * ScaleX);
    // The clip rectangle lies 1 unit inside the left edge, 2 inside the right and 1 above the
    // bottom.
    const gdi::Rect clip{DrawRect.left + 1, DrawRect.top, DrawRect.right - 2, DrawRect.bottom - 1};
    const int textHeight = roundToInt(TextHeight * ScaleY);
    // Right-to-left reading: the line embedded in a right-to-left run, so
    // that the text layout orders its neutral characters from the right.
    auto shownLine = [this](const QString &line) {
        return flag(flRTLReading) ? QChar(0x202B) + line + QChar(0x202C) : line;
    };
    // Same sum as DrawTextLine's spacing path: the extent plus spacing for every character.
    auto widthOf = [&](const QString &s) {
        return s.isEmpty() ? 0 : c.textExtent(s).cx + spacing * static_cast<int>(s.size());
    };

    const int horizontal = Alignment & 3;
    const int count = static_cast<int>(OutputMemo.size());
    LinesShown = 0;
    // In measure-only mode nothing is drawn and the clip is untouched. Only LinesShown is counted.
    if (!measureOnly_) {
        c.saveDC();
        c.intersectClipRect(clip);
    }
    // Line positions advance wide: a damaged file's many lines of a huge
    // spacing run past the integer range long after they left the object.
    if (!rotated) {
        qint64 y = qint64(Top) + GapY;
        // When printing pieces (ClipToBottom), text starts at the top whatever its vertical
        // alignment. Middle example: Height 100, textHeight 49 gives y + 25.
        if (!ClipToBottom) {
            if (Alignment & frtaMiddle)
                y += (Height - textHeight) / 2;
            else if (Alignment & frtaDown)
                y = Top + Height - textHeight - 1 + GapY;
        }
        const int step = roundToInt(LineSpacing * ScaleY) - fontHeight;
        const bool bracketRight = state.DocumentMode == 0 && count == 1
                                  && widthOf(withoutMarker(OutputMemo.first())) > clip.width()
                                  && OutputMemo.first().startsWith(u'[');
        for (int i = 0; i < count; ++i) {
            // Stops at the first line whose step would pass the clip bottom. LinesShown is then
            // the count PrintToStream cuts at.
            if (ClipToBottom && y + step > clip.bottom)
                break;
            bool last = false;
            const QString line = withoutMarker(std::as_const(OutputMemo)[i], &last);
            if (!measureOnly_) {
                const int tw = widthOf(line);
                int x = Left + GapX;
                if (horizontal == frtaRight || bracketRight)
                    x = DrawRect.right - GapX - tw - 1;
                else if (horizontal == frtaCenter)
                    x = Left + GapX + (DrawRect.width() - 2 * GapX - tw) / 2;
                // The last line of a paragraph, the one with a marker, is left unjustified.
                const bool justify = horizontal == frtaJustify && !last;
                if (Exporting) {
                    int frame = FrameTyp;
                    // Exported lines of one text share one frame: the first loses its bottom side,
                    // the last its top, and middle lines lose both.
                    if (count > 1) {
                        if (i == 0)
                            frame &= ~frftBottom;
                        else if (i == count - 1)
                            frame &= ~frftTop;
                        else
                            frame &= ~(frftTop | frftBottom);
                    }
                    if (Report *report = state.CurrentReport)
                        report->ExportText(QRect(clip.left, clip.top, clip.width(), clip.height()), x, saturated(y),
                                           line, frame, *this);
                } else {
                    DrawTextLine(c, x, saturated(y), shownLine(line), spacing,
                                 justify ? DrawRect.width() - 2 * GapX : 0, false);
                }
            }
            ++LinesShown;
            y += step;
        }
    } else {
        // Rotated lines advance along x, and each reads upward from its y.
        qint64 x = qint64(Left) + GapX;
        if (Alignment & frtaMiddle)
            x += (Width - textHeight) / 2;
        else if (Alignment & frtaDown)
            x = Left + Width - textHeight + GapX;
        const int step = roundToInt(LineSpacing * ScaleX) - fontHeight;
        for (int i = 0; i < count; ++i) {
            bool last = false;
            const QString line = withoutMarker(std::as_const(OutputMemo)[i], &last);
            if (!measureOnly_) {
                const int tw = widthOf(line);
                // Left alignment starts at the bottom; right alignment starts tw above the top
                // gap, so the text ends there.
                int y = DrawRect.bottom - GapY;
                if (horizontal == frtaRight)
                    y = Top + GapY + tw;
                else if (horizontal == frtaCenter)
                    y = DrawRect.bottom - GapY - (DrawRect.height() - 2 * GapY - tw) / 2 - 1;
                else if (horizontal == frtaJustify)
                    y = DrawRect.bottom - DrawRect.top + Top - GapY;
                const bool justify = horizontal == frtaJustify && !last;
                if (Exporting) {
                    if (Report *report = state.CurrentReport)
                        report->ExportText(QRect(clip.left, clip.top, clip.width(), clip.height()), saturated(x), y,
                                           line, 0, *this);
                } else {
                    DrawTextLine(c, saturated(x), y, shownLine(line), spacing,
                                 justify ? DrawRect.height() - 2 * GapY : 0, true);
                }
            }
            ++LinesShown;
            x += step;
        }
    }
    // Index -1 restores the state saved by saveDC above.
    if (!measureOnly_)
        c.restoreDC(-1);
}

// ---------------------------------------------------------------------------
// Measuring and printing

int MemoView::CalcHeight()
{
    BuildState &state = Library().State;
    // Phase 1 marks a measuring call. The script runs first and may hide the object, which then
    // measures 0.
    StretchPhase = 1;
    BeginDraw(Library().MeasureBitmap->canvas());
    if (!Script.isEmpty())
        Library().ReportInterpreter.DoScript(Script);
    if (!Visible)
        return 0;
    OutputMemo = Memo;
    if (state.CurrentReport)
        state.CurrentReport->BeforePrint(OutputMemo, *this);
    // Lines that BeforePrint replaced are kept as they are. Only untouched lines are expanded.
    if (OutputMemo == Memo)
        ExpandMemo();
    const ReportFont savedFont = Font;
    const std::uint32_t savedFill = FillColor;
    applyHighlight();
    SaveCoordinates();
    int result = 0;
    const QString text = OutputMemo.join(QStringLiteral("\r\n"));
    if (!text.isEmpty()) {
        PreWrapped = text.contains(kParagraphEnd);
        WrapMemo();
        OutputMemo = WrappedLines;
        result = TextHeight;
        // With Suppress set, a text equal to the last one measures 0. LastText is updated only on
        // the measuring pass.
        if (flag(flSuppress) && text == LastText)
            result = 0;
        if (state.MeasuringPass && flag(flSuppress))
            LastText = text;
    }
    RestoreCoordinates();
    Font = savedFont;
    FillColor = savedFill;
    return result;
}

int MemoView::MinHeight()
{
    // Frame on both sides, one line and both gaps. Example: frame 1, step 15, GapY 2 gives 2 + 15
    // + 4 = 21.
    LineStep = saturated(qint64(LineSpacing) - FontHeight());
    return saturated(qint64(roundToInt(2 * FrameWidth)) + LineStep + 2 * qint64(GapY));
}

int MemoView::RemainHeight()
{
    LineStep = saturated(qint64(LineSpacing) - FontHeight());
    const qint64 frame = roundToInt(2 * FrameWidth);
    // A line step of 0 or less fits no line: nothing remains of one.
    const qint64 rest = LineStep > 0 ? (qint64(Height) - frame - 2 * qint64(GapY)) % LineStep : 0;
    return saturated(2 * qint64(GapY) + frame + rest);
}

void MemoView::PrintToStream(QIODevice &stream)
{
    BuildState &state = Library().State;
    BeginDraw(Library().MeasureBitmap->canvas());
    // Printing cuts at the object's bottom instead of aligning vertically; showLines reads this
    // flag.
    ClipToBottom = true;
    // Phase 0 is a fresh print: the script runs, Shown is reset and BeforePrint may supply the
    // lines.
    if (StretchPhase == 0 && !Script.isEmpty())
        Library().ReportInterpreter.DoScript(Script);
    bool unchanged = true;
    if (StretchPhase == 0)
        Shown = ShownValue();
    Report *report = state.CurrentReport;
    const bool hasEvent = report && report->HasBeforePrint();
    if (StretchPhase == 0 && hasEvent) {
        OutputMemo = Memo;
        report->BeforePrint(OutputMemo, *this);
        unchanged = OutputMemo == Memo;
    }
    // A pending expansion forces one. Otherwise only a fresh print whose lines no event replaced
    // is expanded.
    if (ExpandPending || (StretchPhase == 0 && (!hasEvent || unchanged))) {
        ExpandMemo();
        restWrapped_ = false;
    }
    // Only phase 2 continues from an earlier piece, so any other phase starts unwrapped.
    if (StretchPhase != 2)
        restWrapped_ = false;
    ExpandPending = false;
    // A hidden object ends the print and resets the phase.
    if (!Visible) {
        StretchPhase = 0;
        return;
    }
    const ReportFont savedFont = Font;
    const std::uint32_t savedFill = FillColor;
    const QString savedTag = Tag;
    const quint8 savedAlign = BandAlign;
    applyHighlight();

    // A piece of a text cut over pages: the lines that fit at the object's
    // height are printed, the rest waits. What an earlier piece left is
    // wrapped already, and only the lines shown are copied: a text of many
    // pieces costs as much as its lines (joined, looked through and copied
    // whole for every piece, it grew with the square of its length).
    QStringList rest;
    // Example: the height fits 5 lines out of 12 wrapped. The first 5 are printed here and 7 wait
    // in OutputMemo for the next call.
    if (StretchPhase == 2) {
        const auto wrapped = [](const QStringList &lines) {
            return std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.contains(kParagraphEnd); });
        };
        SaveCoordinates();
        PreWrapped = restWrapped_ || wrapped(OutputMemo);
        if (!PreWrapped) {
            WrapMemo();
            OutputMemo = WrappedLines;
            PreWrapped = true;
        }
        WrappedLines.clear();
        measureOnly_ = true;
        showLines();
        measureOnly_ = false;
        RestoreCoordinates();
        rest = std::move(OutputMemo);
        const qsizetype shown = std::clamp<qsizetype>(LinesShown, 0, rest.size());
        OutputMemo = rest.first(shown);
        rest.erase(rest.cbegin(), rest.cbegin() + shown);
        // A piece without a marker gets a lone one, so Draw treats it as wrapped and then removes
        // that line.
        if (!wrapped(OutputMemo))
            OutputMemo << QString(kParagraphEnd);
    }

    // Tag is expanded with the display format cleared, and the format is put back right after.
    const int savedFormat = DisplayFormatCode;
    DisplayFormatCode = 0;
    Tag = ExpandVariables(Tag);
    DisplayFormatCode = savedFormat;
    // Band alignment is set for this printed copy only: baTop takes the band's y, and baWidth on a
    // cross band takes its x and width. All are restored below.
    if (BandAlign == baBottom)
        BandAlign = baNone;
    if (const Band *band = state.CurrentBand) {
        if (BandAlign == baTop) {
            Top = band->y;
        } else if (BandAlign == baWidth && band->View && band->View->IsCross()) {
            Left = band->x;
            Width = band->dx;
            BandAlign = baNone;
        }
    }

    const QString text = OutputMemo.join(QStringLiteral("\r\n"));
    if (!(flag(flSuppress) && text == LastText)) {
        // The value goes with the page's record, where its text went.
        if (auto *page = dynamic_cast<PreparedPageBuffer *>(&stream); page && Shown.isSet() && Shown.Text == text)
            page->Values.insert(stream.pos(), Shown);
        stream.putChar(static_cast<char>(ObjectType));
        const bool wasPrepared = PreparedMode;
        // SaveToStream runs in prepared mode; the earlier mode is put back right after.
        PreparedMode = true;
        SaveToStream(stream);
        PreparedMode = wasPrepared;
        if (flag(flSuppress))
            LastText = text;
    }
    if (StretchPhase == 2) {
        // The unprinted lines stay for the next piece, already wrapped.
        OutputMemo = std::move(rest);
        restWrapped_ = true;
    }

    Font = savedFont;
    FillColor = savedFill;
    Tag = savedTag;
    BandAlign = savedAlign;
    StretchPhase = 0;
}

void MemoView::ExportData()
{
    View::ExportData();
    // Draw on the measuring bitmap runs with Exporting set, so each line goes to ExportText.
    Exporting = true;
    Draw(Library().MeasureBitmap->canvas());
    Exporting = false;
}

void MemoView::LoadBlob(const platform::db::Field &field)
{
    // The field's content replaces OutputMemo.
    AssignBlobField(field, OutputMemo);
}

void MemoView::ShowEditor()
{
    // With no memo editor hook set, nothing happens.
    if (editorHooks(Library()).Memo)
        editorHooks(Library()).Memo(this);
}

// ---------------------------------------------------------------------------
// Pop-up items

void MemoView::AddPopupItems(PopupItems &items)
{
    // This item carries no action.
    items.push_back(PopupItem{QStringLiteral("Формат переменной..."), false, false, true, {}});
    items.push_back(PopupItem{QStringLiteral("Шрифт..."), false, false, true, [this] {
                                  if (editorHooks(Library()).Font)
                                      editorHooks(Library()).Font(this);
                              }});
    // Clearing is wrapped in the designer's BeforeChange and AfterChange. Each selected object not
    // barred from content edits loses both its text and its script.
    items.push_back(PopupItem{QStringLiteral("Очистить содержимое"), false, false, true, [this] {
                                  BuildState &state = Library().State;
                                  if (state.CurrentDesigner)
                                      state.CurrentDesigner->BeforeChange();
                                  for (View *v : SelectedViews())
                                      if (!(v->Restrictions & frrfDontEditContents)) {
                                          v->Memo.clear();
                                          v->Script.clear();
                                      }
                                  if (state.CurrentDesigner)
                                      state.CurrentDesigner->AfterChange();
                              }});
    View::AddPopupItems(items);
    addFlagItem(items, QStringLiteral("Перенос слов"), flWordWrap);
    // Receives the current word-wrap state as its fourth argument.
    addFlagItem(items, QStringLiteral("Перенос по слогам"), flWordBreak, flag(flWordWrap));
    addFlagItem(items, QStringLiteral("Авторазмер"), flAutoWidth);
    addFlagItem(items, QStringLiteral("Только текст"), flTextOnly);
    addFlagItem(items, QStringLiteral("Скрывать повторяющиеся"), flSuppress);
    addFlagItem(items, QStringLiteral("Скрывать нулевые значения"), flHideZeros);
    addFlagItem(items, QStringLiteral("Линии подчеркивания"), flUnderlines);
}

} // namespace reports
