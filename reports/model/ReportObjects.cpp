/*
 * Gives report objects their shared behaviour: named properties for the inspector and scripts,
 * scaled geometry, background and frame painting, band alignment, expansion of bracketed
 * expressions, and writing a prepared object to a stream. It also holds the library's registries
 * of add-ins, export filters and function libraries, the resolution of script names, and the
 * building of error texts. The code shares the library's BuildState: CurrentView, CurrentReport,
 * CurrentBand, DocumentMode (1 while pages are prepared) and MeasuringPass. Drawing code brackets
 * its painting with SaveCoordinates and RestoreCoordinates. PrintToStream runs BeginDraw, the
 * report's BeforePrint, the object's script and band alignment, then writes the object with
 * PreparedMode on.
 */
#include "reports/model/ReportObjects.h"

#include "platform/Environment.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemColors.h"
#include "reports/model/Extensions.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"
#include "reports/language/ResourceTexts.h"

#include <QBuffer>
#include <QSet>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace reports {

using platform::roundToInt;

// Property lists pass these hooks as the editors of the properties that use them.
EditorHooks &editorHooks(ReportLibrary &library)
{
    return library.Editors;
}

// ---------------------------------------------------------------------------
// Fonts

gdi::LogFont ReportFont::logFont(int height) const
{
    // The height comes from the caller and not from Size. Style bits: 1 italic, 2 bold, 4
    // underline, 8 strike-out; Style 3 gives a bold italic font.
    gdi::LogFont f;
    f.faceName = Name;
    f.height = height;
    f.italic = (Style & 1) != 0;
    f.weight = (Style & 2) ? gdi::FW_BOLD : gdi::FW_NORMAL;
    f.underline = (Style & 4) != 0;
    f.strikeOut = (Style & 8) != 0;
    f.charSet = Charset;
    return f;
}

// ---------------------------------------------------------------------------
// Property lists

void ReportObject::SetProperty(const QString &, const Variant &) {}

// The base knows no names and returns null for every property and method; subclasses override
// these.
Variant ReportObject::GetProperty(const QString &)
{
    return Variant::null();
}

Variant ReportObject::CallMethod(const QString &, const Variant &, const Variant &, const Variant &)
{
    return Variant::null();
}

void ReportObject::AddProperty(const QString &name, quint16 kind, const PropertyEditor &editor)
{
    // Names are cut to 32 characters. Integer and length properties get the full report-unit range
    // by default, and the range overload then replaces it.
    PropRec rec;
    rec.Name = name.left(32);
    rec.PropType = kind;
    rec.Editor = editor;
    if (kind & (pkInteger | pkLength))
        rec.Range = ValueRange{-kMaxReportUnits, kMaxReportUnits};
    Props.push_back(std::move(rec));
}

void ReportObject::AddProperty(const QString &name, quint16 kind, ValueRange range)
{
    // The record just pushed is Props.back(), so the range lands on it.
    AddProperty(name, kind);
    Props.back().Range = range;
}

void ReportObject::AddEnumProperty(const QString &name, const QString &names, const std::vector<Variant> &values)
{
    // Empty items are dropped, so "a;;b" gives two entries. Values are kept only when the list is
    // non-empty and its first value is not null.
    PropRec rec;
    rec.Name = name.left(32);
    rec.PropType = pkEnum;
    for (const QString &item : names.split(u';'))
        if (!item.isEmpty())
            rec.Enum << item;
    if (!values.empty() && !values.front().isNull())
        rec.EnumValues = values;
    Props.push_back(std::move(rec));
}

ReportLibrary &ReportObject::Library() const
{
    // An object created without a context must have one set before any call that reaches the
    // library; otherwise the process stops here.
    if (!library_)
        qFatal("a report object was asked for its report context, which none handed to it");
    return *library_;
}

PropRec *ReportObject::FindProperty(const QString &name)
{
    // The first name that matches, with letter case ignored. The pointer points into the Props
    // vector, so adding properties can move it.
    for (PropRec &rec : Props)
        if (rec.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &rec;
    return nullptr;
}

void ReportObject::SetFontProperty(ReportFont &font, const QString &name, const Variant &value)
{
    // Names are compared exactly and in upper case, so callers pass them upper-cased. Unknown
    // names are ignored.
    if (name == u"FONT.NAME")
        font.Name = value.toString();
    else if (name == u"FONT.SIZE")
        font.Size = value.toInt();
    else if (name == u"FONT.STYLE")
        font.Style = value.toInt();
    else if (name == u"FONT.COLOR")
        font.Color = static_cast<gdi::Color>(value.toInt64());
}

Variant ReportObject::GetFontProperty(const ReportFont &font, const QString &name)
{
    if (name == u"FONT.NAME")
        return Variant(font.Name);
    if (name == u"FONT.SIZE")
        return Variant(font.Size);
    if (name == u"FONT.STYLE")
        return Variant(font.Style);
    if (name == u"FONT.COLOR")
        return Variant(static_cast<int>(font.Color));
    return Variant::null();
}

// Runs script methods on a string list named by prefix. It returns true when the method is one of
// these, even when the index is out of range or the list name does not match, and false so the
// caller can try its own methods. For the index properties, par1 names the list, par2 is the index
// and par3 is the value. ADD, DELETE and INDEXOF first evaluate par1 as an expression.
bool ReportObject::CallStringsMethod(QStringList &list, const QString &method, Variant &result, const Variant &par1,
                                     const Variant &par2, const Variant &par3, const QString &prefix)
{
    // The expression is evaluated only by the methods that need it.
    auto evaluated = [this, &par1]() { return Library().ReportParser.Calc(par1.toString()); };
    if (method == u"SETINDEXPROPERTY") {
        if (par1.toString().compare(prefix, Qt::CaseInsensitive) == 0) {
            const int index = par2.toInt();
            if (index >= 0 && index < list.size())
                list[index] = par3.toString();
        }
        return true;
    }
    if (method == u"GETINDEXPROPERTY") {
        if (par1.toString().compare(prefix, Qt::CaseInsensitive) == 0) {
            const int index = par2.toInt();
            // An index out of range gives an empty string. A list name that does not match leaves
            // result as the caller passed it.
            result = index >= 0 && index < list.size() ? Variant(list[index]) : Variant(QString());
        }
        return true;
    }
    if (method == prefix + QStringLiteral(".ADD")) {
        list << evaluated().toString();
        return true;
    }
    if (method == prefix + QStringLiteral(".CLEAR")) {
        list.clear();
        return true;
    }
    if (method == prefix + QStringLiteral(".DELETE")) {
        const int index = evaluated().toInt();
        if (index >= 0 && index < list.size())
            list.removeAt(index);
        return true;
    }
    if (method == prefix + QStringLiteral(".INDEXOF")) {
        result = Variant(static_cast<int>(list.indexOf(evaluated().toString())));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// View: fields and properties

View::View(ReportLibrary *library)
    : ReportObject(library), DisplayFormatCode(512 + platform::Service<platform::DecimalSeparator>::get().value.unicode())
{
}

View::~View() = default;

namespace {

bool isBandOrSubReport(const View &v)
{
    // These are the types the factory gives BandView (2) and SubReportView (3).
    return v.ObjectType == 2 || v.ObjectType == 3;
}

// The position of a name in this list is the value stored, since range(8) gives the values 0 to 7.
const char *const kBandAlignNames = "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest";

std::vector<Variant> range(int count)
{
    // Values 0 to count-1, as enum values that match the position of each name.
    std::vector<Variant> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(i);
    return out;
}

} // namespace

void View::BuildPropertyList()
{
    // The list is rebuilt from empty. Bands and subreports get no frame, fill, tag or BandAlign
    // entries.
    ClearPropertyList();
    const EditorHooks &hooks = editorHooks(Library());
    AddProperty(QStringLiteral("Name"), pkString | pkSingleOnly);
    AddProperty(QStringLiteral("Left"), pkLength);
    AddProperty(QStringLiteral("Top"), pkLength);
    AddProperty(QStringLiteral("Width"), pkLength);
    AddProperty(QStringLiteral("Height"), pkLength);
    AddProperty(QStringLiteral("Flags"), 0);
    if (!isBandOrSubReport(*this)) {
        // The frame's lines are a word of bits; its width is held to the
        // widest frame the file keeps, and to none below zero (the file
        // would give a negative part of a unit back a thousand times wider).
        AddProperty(QStringLiteral("FrameTyp"), pkInteger, ValueRange{0, 0xFFFF});
        AddProperty(QStringLiteral("FrameWidth"), pkReal | pkLength, ValueRange{0, kMaxFrameWidth});
        AddProperty(QStringLiteral("FrameColor"), pkColor);
        AddEnumProperty(QStringLiteral("FrameStyle"), QStringLiteral("psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble"),
                        range(6));
        AddProperty(QStringLiteral("FillColor"), pkColor);
        AddProperty(QStringLiteral("Tag"), pkString | pkSingleOnly, hooks.Tag);
        AddEnumProperty(QStringLiteral("BandAlign"), QString::fromLatin1(kBandAlignNames), range(8));
    }
    AddProperty(QStringLiteral("Visible"), pkBoolean);
    AddProperty(QStringLiteral("Memo"), pkString | pkSingleOnly, hooks.Memo);
    AddProperty(QStringLiteral("Memo.Count"), 0);
    AddProperty(QStringLiteral("Restrictions"), pkEditor, hooks.Restrictions);
}

void View::SetProperty(const QString &name, const Variant &value)
{
    // Names are upper-cased, so any letter case works, and unknown names are ignored. MEMO and
    // DATAFIELD both replace the whole Memo, split at CRLF. STRETCHED sets or clears only bit 0 of
    // Flags: true on Flags 4 gives 5.
    const QString n = name.toUpper();
    if (n == u"NAME")
        Name = value.toString();
    else if (n == u"LEFT")
        Left = value.toInt();
    else if (n == u"TOP")
        Top = value.toInt();
    else if (n == u"WIDTH")
        Width = value.toInt();
    else if (n == u"HEIGHT")
        Height = value.toInt();
    else if (n == u"FLAGS")
        Flags = static_cast<quint16>(value.toInt());
    else if (n == u"FRAMETYP")
        FrameTyp = static_cast<quint16>(value.toInt());
    else if (n == u"FRAMEWIDTH")
        FrameWidth = static_cast<float>(value.toDouble());
    else if (n == u"FRAMECOLOR")
        FrameColor = static_cast<std::uint32_t>(value.toInt64());
    else if (n == u"FRAMESTYLE")
        FrameStyle = static_cast<quint16>(value.toInt());
    else if (n == u"FILLCOLOR")
        FillColor = static_cast<std::uint32_t>(value.toInt64());
    else if (n == u"VISIBLE")
        Visible = value.toBool();
    else if (n == u"MEMO" || n == u"DATAFIELD")
        Memo = value.toString().split(QStringLiteral("\r\n"));
    else if (n == u"GAPX")
        GapX = value.toInt();
    else if (n == u"GAPY")
        GapY = value.toInt();
    else if (n == u"STRETCHED")
        Flags = static_cast<quint16>(value.toBool() ? (Flags | 1) : (Flags & ~1));
    else if (n == u"BANDALIGN")
        BandAlign = static_cast<quint8>(value.toInt());
    else if (n == u"TAG")
        Tag = value.toString();
}

Variant View::GetProperty(const QString &name)
{
    // MEMO is joined with CRLF, so a MEMO set and then read gives the same text back. DATAFIELD
    // gives only the first line, or an empty string for an empty Memo. Colours come back cast to
    // int.
    const QString n = name.toUpper();
    if (n == u"NAME")
        return Variant(Name);
    if (n == u"LEFT")
        return Variant(Left);
    if (n == u"TOP")
        return Variant(Top);
    if (n == u"WIDTH")
        return Variant(Width);
    if (n == u"HEIGHT")
        return Variant(Height);
    if (n == u"FLAGS")
        return Variant(static_cast<int>(Flags));
    if (n == u"FRAMETYP")
        return Variant(static_cast<int>(FrameTyp));
    if (n == u"FRAMEWIDTH")
        return Variant(static_cast<double>(FrameWidth));
    if (n == u"FRAMECOLOR")
        return Variant(static_cast<int>(FrameColor));
    if (n == u"FRAMESTYLE")
        return Variant(static_cast<int>(FrameStyle));
    if (n == u"FILLCOLOR")
        return Variant(static_cast<int>(FillColor));
    if (n == u"VISIBLE")
        return Variant(Visible);
    if (n == u"MEMO")
        return Variant(Memo.join(QStringLiteral("\r\n")));
    if (n == u"GAPX")
        return Variant(GapX);
    if (n == u"GAPY")
        return Variant(GapY);
    if (n == u"STRETCHED")
        return Variant((Flags & 1) != 0);
    if (n == u"BANDALIGN")
        return Variant(static_cast<int>(BandAlign));
    if (n == u"DATAFIELD")
        return Variant(Memo.isEmpty() ? QString() : Memo.first());
    if (n == u"MEMO.COUNT")
        return Variant(static_cast<int>(Memo.size()));
    if (n == u"TAG")
        return Variant(Tag);
    return Variant::null();
}

Variant View::CallMethod(const QString &method, const Variant &par1, const Variant &par2, const Variant &par3)
{
    // The MEMO list methods are tried first. HIDE and SHOW go through SetProperty, so overrides
    // such as Control's see the change. Both return null.
    Variant result = Variant::null();
    if (CallStringsMethod(Memo, method, result, par1, par2, par3, QStringLiteral("MEMO")))
        return result;
    if (method == u"HIDE")
        SetProperty(QStringLiteral("Visible"), Variant(false));
    else if (method == u"SHOW")
        SetProperty(QStringLiteral("Visible"), Variant(true));
    return result;
}

Variant Stretcheable::CallMethod(const QString &method, const Variant &par1, const Variant &par2,
                                 const Variant &par3)
{
    // CALCHEIGHT returns the computed height, and every other method falls back to View.
    if (method == u"CALCHEIGHT")
        return Variant(CalcHeight());
    return View::CallMethod(method, par1, par2, par3);
}

void View::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// ---------------------------------------------------------------------------
// Geometry at a scale

void View::SaveCoordinates()
{
    // Saves the unscaled geometry, so RestoreCoordinates after drawing can put it back. The two
    // calls must come in pairs.
    saved_ = {Left, Top, Width, Height, GapX, GapY, FrameWidth, ScaleX, ScaleY, OffsetX, OffsetY};
    // When DocumentMode is 0 the scale and offset are reset to 1 and 0, and they stay that way
    // afterwards.
    if (Library().State.DocumentMode == 0) {
        ScaleX = ScaleY = 1.0;
        OffsetX = OffsetY = 0;
    }
    const double w = FrameWidth;
    // With Left 10, ScaleX 1.5 and OffsetX 4, Left becomes 15 + 4 = 19, and a Width of 8 becomes
    // 12. The offset moves position only, not size.
    Left = roundToInt(Left * ScaleX) + OffsetX;
    Top = roundToInt(Top * ScaleY) + OffsetY;
    Width = roundToInt(ScaleX * Width);
    Height = roundToInt(ScaleY * Height);
    FrameWidth = static_cast<float>(ScaleX * w);
    // a and b are the scaled half frame widths; f and g are half of the scaled width less one
    // pixel. With FrameWidth 4.2 at scale 1, a is 2 and f is round(1.6) = 2.
    const int a = roundToInt(ScaleX * w / 2);
    const int b = roundToInt(ScaleY * w / 2);
    const int f = roundToInt((ScaleX * w - 1) / 2);
    const int g = roundToInt((ScaleY * w - 1) / 2);
    GapX = a + roundToInt(ScaleX * saved_.GapX);
    GapY = roundToInt(ScaleY * saved_.GapY) + b / 2;
    // The far edges in double: a damaged file's position and size may sum
    // past the integer range.
    right_ = roundToInt((double(saved_.Left) + saved_.Width) * ScaleX + OffsetX);
    bottom_ = roundToInt((double(saved_.Top) + saved_.Height) * ScaleY + OffsetY);
    // DrawRect is the area inside the frame: each side that has a line is moved inward. The far
    // edges get +1 so the last pixel is included. With Left 10, right_ 50 and left and right lines
    // of width 4.2, DrawRect runs from 12 to 49.
    DrawRect.left = Left + ((FrameTyp & frftLeft) ? f : 0);
    DrawRect.top = Top + ((FrameTyp & frftTop) ? g : 0);
    DrawRect.right = right_ - ((FrameTyp & frftRight) ? a : 0) + 1;
    DrawRect.bottom = bottom_ - ((FrameTyp & frftBottom) ? b : 0) + 1;
}

void View::RestoreCoordinates()
{
    // Scale, offset, right_, bottom_ and DrawRect are not put back; they keep the scaled values
    // until the next SaveCoordinates.
    Left = saved_.Left;
    Top = saved_.Top;
    Width = saved_.Width;
    Height = saved_.Height;
    GapX = saved_.GapX;
    GapY = saved_.GapY;
    FrameWidth = saved_.FrameWidth;
}

// ---------------------------------------------------------------------------
// Background and frame

namespace {

gdi::Color fillRgb(std::uint32_t fill)
{
    // With no fill colour the brush is white.
    return fill == clNone ? gdi::rgb(255, 255, 255) : gdi::resolveColor(fill);
}

} // namespace

void View::ShowBackground()
{
    // Nothing is painted on a measuring pass or without a canvas.
    if (Library().State.MeasuringPass || !Canvas)
        return;
    gdi::Canvas &c = *Canvas;
    c.setBkMode(gdi::OPAQUE);
    c.setBrush(gdi::Brush{gdi::BS_SOLID, fillRgb(FillColor), gdi::HS_HORIZONTAL});
    // On prepared pages a missing fill draws nothing, and a fill covers the full scaled box. In
    // the designer, DrawRect is always filled, white when there is no fill colour.
    if (Library().State.DocumentMode == 1) {
        if (FillColor == clNone)
            return;
        c.patBlt(Left, Top, right_ - Left, bottom_ - Top, gdi::PATCOPY);
    } else {
        c.patBlt(DrawRect.left, DrawRect.top, DrawRect.width(), DrawRect.height(), gdi::PATCOPY);
    }
}

void View::frameLine(int x1, int y1, int x2, int y2, bool vertical)
{
    gdi::Canvas &c = *Canvas;
    // A frame never draws thinner than one pixel, whatever its FrameWidth.
    const int width = std::max(1, roundToInt(FrameWidth));
    auto segment = [&c](int ax, int ay, int bx, int by, bool vert) {
        c.moveTo(ax, ay);
        // The end point is drawn too.
        c.lineTo(vert ? bx : bx + 1, vert ? by + 1 : by);
    };
    // A double frame is two lines of the full width, set d pixels either side of the edge; with
    // FrameWidth 2 a vertical edge at x gets lines at x-2 and x+2. The fill colour, if any, paints
    // the line between them.
    if (FrameStyle == 5) { // double
        const int d = roundToInt(FrameWidth);
        c.setPen(gdi::Pen{gdi::PS_SOLID, width, gdi::resolveColor(FrameColor)});
        if (vertical) {
            segment(x1 - d, y1, x2 - d, y2, true);
            segment(x1 + d, y1, x2 + d, y2, true);
        } else {
            segment(x1, y1 - d, x2, y2 - d, false);
            segment(x1, y1 + d, x2, y2 + d, false);
        }
        if (FillColor != clNone) {
            c.setPen(gdi::Pen{gdi::PS_SOLID, width, gdi::resolveColor(FillColor)});
            segment(x1, y1, x2, y2, vertical);
        }
        return;
    }
    // Styles 0 to 4 are passed straight through as the pen style. Solid lines, and every style at
    // width 1, need only one pen line.
    if (FrameStyle == 0 || width == 1) {
        c.setPen(gdi::Pen{FrameStyle <= 4 ? static_cast<int>(FrameStyle) : gdi::PS_SOLID, width,
                          gdi::resolveColor(FrameColor)});
        segment(x1, y1, x2, y2, vertical);
        return;
    }
    // A wide dashed or dotted line: one-pixel lines of the style side by side,
    // of them only those that can show on the canvas (a frame thousands of
    // units wide over the small measuring bitmap would draw thousands that
    // cannot).
    c.setPen(gdi::Pen{FrameStyle, 1, gdi::resolveColor(FrameColor)});
    // Offsets run from -half to width-1-half around the edge; width 5 gives -2 to 2.
    const int half = width / 2;
    int first = 0, last = width;
    if (const std::optional<QRectF> area = c.visibleArea()) {
        // The segments' extent along the line and their offsets across it.
        const double alongLow = vertical ? std::min(y1, y2) : std::min(x1, x2);
        const double alongHigh = (vertical ? std::max(y1, y2) : std::max(x1, x2)) + 1.0;
        const double acrossLow = vertical ? std::min(x1, x2) : std::min(y1, y2);
        const double acrossHigh = vertical ? std::max(x1, x2) : std::max(y1, y2);
        const double areaAlongLow = vertical ? area->top() : area->left();
        const double areaAlongHigh = vertical ? area->bottom() : area->right();
        const double areaAcrossLow = vertical ? area->left() : area->top();
        const double areaAcrossHigh = vertical ? area->right() : area->bottom();
        if (alongHigh < areaAlongLow || alongLow > areaAlongHigh) {
            first = last = 0;
        } else {
            // Offsets are limited to those that can reach the visible area across the line, with a
            // margin of a line or two. For a vertical line at x 100 on a visible area from 0 to 50
            // with width 5, last clamps to 0, so nothing is drawn.
            first = static_cast<int>(
                std::clamp(std::floor(areaAcrossLow - acrossHigh) + half - 1, 0.0, double(width)));
            last = static_cast<int>(
                std::clamp(std::ceil(areaAcrossHigh - acrossLow) + half + 2, double(first), double(width)));
        }
    }
    for (int i = first; i < last; ++i) {
        const int k = i - half;
        if (vertical)
            segment(x1 + k, y1, x2 + k, y2, true);
        else
            segment(x1, y1 + k, x2, y2 + k, false);
    }
    // The pen is left where the last line would have left it.
    if (last < width) {
        // The pen ends where the last segment would have ended, one pixel past the end of the
        // line.
        const int k = width - 1 - half;
        c.moveTo(vertical ? x2 + k : x2 + 1, vertical ? y2 + 1 : y2 + k);
    }
}

void View::ShowFrame()
{
    // The frame is skipped on measuring passes and without a canvas. On prepared pages it is also
    // skipped when none of the four low side bits is set.
    const BuildState &state = Library().State;
    if (state.MeasuringPass || !Canvas)
        return;
    if (state.DocumentMode == 1 && (FrameTyp & 0xF) == 0)
        return;
    gdi::Canvas &c = *Canvas;
    // In the designer each corner of an object with positive size gets a black mark, 3 pixels
    // along one edge and 4 along the other.
    if (state.DocumentMode == 0 && Width > 0 && Height > 0) {
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, 0});
        const int l = Left, t = Top, r = right_, b = bottom_;
        const struct {
            int x, y, dx, dy;
        } corners[] = {{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}};
        for (const auto &k : corners) {
            c.moveTo(k.x, k.y + 3 * k.dy);
            c.lineTo(k.x, k.y);
            c.lineTo(k.x + 4 * k.dx, k.y);
        }
    }
    const std::uint32_t bk = FillColor;
    // Gaps in dashed and dotted lines show the fill colour, or stay transparent when there is
    // none.
    if (FrameStyle != 0 && FrameStyle != 5) {
        if (bk == clNone) {
            c.setBkMode(gdi::TRANSPARENT);
        } else {
            c.setBkMode(gdi::OPAQUE);
            c.setBkColor(gdi::resolveColor(bk));
        }
    }
    if (FrameTyp & frftRight)
        frameLine(right_, Top, right_, bottom_, true);
    if (FrameTyp & frftLeft)
        frameLine(Left, Top, Left, bottom_, true);
    if (FrameTyp & frftBottom)
        frameLine(Left, bottom_, right_, bottom_, false);
    if (FrameTyp & frftTop)
        frameLine(Left, Top, right_, Top, false);
}

QRegion View::GetClipRgn(bool extended)
{
    // Covers the object plus the part of the frame outside it: b before the left and top, a after
    // the right and bottom. A double frame reaches one and a half widths out. With a solid
    // FrameWidth of 2.2, both a and b are 1.
    int a, b;
    if (FrameStyle == 5) {
        b = roundToInt(1.5 * FrameWidth);
        a = roundToInt(FrameWidth + (FrameWidth - 1) / 2);
    } else {
        b = roundToInt(FrameWidth / 2);
        a = roundToInt((FrameWidth - 1) / 2);
    }
    return ClipRegion(Left - ((FrameTyp & frftLeft) ? b : 0), Top - ((FrameTyp & frftTop) ? b : 0),
                      Left + Width + 1 + ((FrameTyp & frftRight) ? a : 0),
                      Top + Height + 1 + ((FrameTyp & frftBottom) ? a : 0), extended);
}

// ---------------------------------------------------------------------------
// Alignment

namespace {

Page *alignmentPage(const ReportLibrary &library)
{
    // Prepared pages align against the page being built, and the designer against the page being
    // edited.
    const BuildState &s = library.State;
    return s.DocumentMode == 1 ? s.CurrentPage : s.DesignerPage;
}

bool isCrossBand(const View &v)
{
    // A band keeps its type in the low 7 bits of FrameTyp; types 18 to 20 count here.
    if (v.ObjectType != 2)
        return false;
    const int type = v.FrameTyp & 0x7F;
    return type >= 18 && type <= 20;
}

} // namespace

void View::BeginDraw(gdi::Canvas &canvas)
{
    // Canvas and CurrentView are set before any alignment check, so an object with no alignment is
    // still current while it is drawn.
    Canvas = &canvas;
    BuildState &state = Library().State;
    state.CurrentView = this;
    Page *page = alignmentPage(Library());
    if (!page || BandAlign == baNone)
        return;
    // Moves the object by its BandAlign within the page's print area (from l to r) and against its
    // neighbours on the same row.
    const bool prepared = state.DocumentMode == 1;
    const Band *band = state.CurrentBand;
    const int l = page->LeftMargin();
    const int r = page->RightMargin();

    auto onRow = [&](const View &cand) {
        // On a prepared page, an object of another band counts as on this row when its Top equals
        // this Top less the band's y. It also counts when the band is redrawn at its top (Flags
        // bit 0) and the two Tops are equal.
        if (prepared && band && cand.ParentBand != band) {
            const bool shifted = cand.Top == Top - band->y;
            return shifted || ((band->Flags & 1) && cand.Top == Top);
        }
        return cand.Top == Top;
    };
    // The objects of one alignment on this row, on one side, ordered by their
    // Left written as four zero-padded digits.
    auto candidates = [&](quint8 align, bool leftSide) {
        std::vector<View *> out;
        for (const auto &o : page->Objects) {
            View &v = *o;
            if (&v == this || v.ObjectType == 2 || v.BandAlign != align)
                continue;
            if (leftSide ? !(v.Left < Left) : !(v.Left > Left))
                continue;
            if (onRow(v))
                out.push_back(&v);
        }
        // Padded to four digits, Left values from 0 to 9999 sort in numeric order: 5 gives "0005",
        // which sorts before 120 as "0120".
        std::stable_sort(out.begin(), out.end(), [](const View *x, const View *y) {
            return QStringLiteral("%1").arg(x->Left, 4, 10, QLatin1Char('0'))
                   < QStringLiteral("%1").arg(y->Left, 4, 10, QLatin1Char('0'));
        });
        return out;
    };
    // The right edge of the nearest left-aligned object to the left, or the print area's left edge
    // when there is none.
    auto leftNeighbourEdge = [&]() {
        const auto c = candidates(baLeft, true);
        return c.empty() ? l : c.back()->Left + c.back()->Width;
    };

    // Examples with l 20 and r 520: baLeft after a neighbour with Left 30 and Width 40 gives Left
    // 70. baRight with Width 100 and no neighbour gives 420. baCenter with Width 100 gives 20 +
    // 400 / 2 = 220.
    switch (BandAlign) {
    case baLeft:
        Left = leftNeighbourEdge();
        // An object pushed past the print area's right edge keeps no negative width.
        if (Left + Width > r)
            Width = std::max(0, r - Left);
        break;
    case baRight: {
        const auto c = candidates(baRight, false);
        // A right-aligned neighbour to the right is the nearest one; the object ends one unit
        // before it.
        Left = c.empty() ? r - Width : c.front()->Left - Width - 1;
        break;
    }
    case baCenter:
        Left = l + (r - l - Width) / 2;
        break;
    case baWidth:
        // On prepared pages the width is stretched only when no band is current, and then it stops
        // one unit short of r. In the designer it takes a cross band's span, or else the whole
        // print area.
        if (prepared) {
            if (!band) {
                Left = l;
                Width = r - l - 1;
            }
        } else {
            const View *cross = nullptr;
            for (const auto &o : page->Objects)
                if (isCrossBand(*o) && Left >= o->Left && Left <= o->Left + o->Width)
                    cross = o.get();
            if (cross) {
                Left = cross->Left;
                Width = cross->Width;
            } else {
                Left = l;
                Width = r - l;
            }
        }
        break;
    case baBottom:
    case baTop:
        // Only the designer snaps to a band here, to the last ordinary band whose height contains
        // Top. On prepared pages PrintToStream aligns to the current band.
        if (!prepared) {
            const View *last = nullptr;
            for (const auto &o : page->Objects)
                if (o->ObjectType == 2 && !isCrossBand(*o) && Top >= o->Top && Top <= o->Top + o->Height)
                    last = o.get();
            if (last) {
                if (BandAlign == baBottom)
                    Top = last->Top + last->Height - Height;
                else
                    Top = last->Top;
            }
        }
        break;
    // Fills the space between the left-aligned neighbours and the nearest right-aligned one, or
    // the print area's edge; the width is never below zero.
    case baRest: {
        Left = leftNeighbourEdge();
        const auto c = candidates(baRight, false);
        Width = std::max(0, (c.empty() ? r : c.front()->Left) - Left);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Expressions in text

QString View::ExpandVariables(const QString &text)
{
    // Each bracketed part is replaced by the report's ValueText of the text ExtractBracketed
    // returns for it, so "Total: [X] pcs" keeps "Total: " and " pcs" around the value of X.
    // ExtractBracketed leaves pos at the closing bracket; a pos at or past the end means none
    // closed.
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    Report *report = Library().State.CurrentReport;
    while (i < n) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        qsizetype pos = open;
        const QString inner = ExtractBracketed(text, pos);
        if (pos >= n) {
            // No bracket closes it: the rest is printed as it stands.
            out += text.mid(open);
            break;
        }
        // With no current report, a temporary Report on the same library gives the base ValueText.
        out += report ? report->ValueText(inner, *this) : Report(Library()).ValueText(inner, *this);
        i = pos + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Prepared pages

namespace {

void writeStreamString(QIODevice &stream, const QString &text)
{
    // The layout is a 16-bit little-endian length, that many CP1251 bytes, then a zero byte: "Abc"
    // gives 03 00 41 62 63 00. Text longer than 65535 bytes is cut there.
    const QByteArray bytes = platform::toCp1251(text);
    const quint16 n = static_cast<quint16>(std::min<qsizetype>(bytes.size(), 0xFFFF));
    char len[2];
    qToLittleEndian<quint16>(n, len);
    stream.write(len, 2);
    stream.write(bytes.constData(), n);
    stream.putChar(0);
}

} // namespace

void View::PrintToStream(QIODevice &stream)
{
    BuildState &state = Library().State;
    // Without a canvas the library's measuring bitmap stands in, so alignment still runs.
    if (Canvas)
        BeginDraw(*Canvas);
    else
        BeginDraw(Library().MeasureBitmap->canvas());
    // BeforePrint works on a copy, so changes it makes reach the output and never the template's
    // Memo.
    OutputMemo = Memo;
    if (state.CurrentReport)
        state.CurrentReport->BeforePrint(OutputMemo, *this);
    if (!Script.isEmpty())
        Library().ReportInterpreter.DoScript(Script);
    // The check comes after the script, so a script that hides the object keeps it out of the
    // stream.
    if (!Visible)
        return;
    const QString savedTag = Tag;
    Tag = ExpandVariables(Tag);
    // On a prepared page, top and bottom alignment follow the current band's position. Width
    // alignment follows a cross band's own span.
    if (const Band *band = state.CurrentBand) {
        if (BandAlign == baBottom)
            Top = band->y + band->dy - Height;
        else if (BandAlign == baTop)
            Top = band->y;
        else if (BandAlign == baWidth && band->View && isCrossBand(*band->View)) {
            Left = band->x;
            Width = band->dx;
        }
    }
    stream.putChar(static_cast<char>(ObjectType));
    // Add-in objects carry their class name, so reading the stream back can find their factory.
    if (ObjectType == 10)
        writeStreamString(stream, ClassName());
    const bool wasPrepared = PreparedMode;
    // The object writes its prepared form, and the template flag is put back afterwards.
    PreparedMode = true;
    SaveToStream(stream);
    PreparedMode = wasPrepared;
    Tag = savedTag;
}

void View::ExportData()
{
    // Without a current report nothing is exported.
    if (Report *report = Library().State.CurrentReport)
        report->ExportData(*this);
}

// ---------------------------------------------------------------------------
// Names and copies

void ObjectNameIndex::catchUp(const Report &report)
{
    // The cached names stay valid only while the report starts with the same pages, in the same
    // order, each with at least as many objects as were taken in. Anything else starts the cache
    // over.
    bool same = seen_.size() <= report.Pages.size();
    for (size_t p = 0; same && p < seen_.size(); ++p)
        same = seen_[p].first == report.Pages[p].get() && seen_[p].second <= report.Pages[p]->Objects.size();
    if (!same) {
        used_.clear();
        next_.clear();
        seen_.clear();
    }
    for (size_t p = 0; p < report.Pages.size(); ++p) {
        if (p == seen_.size())
            seen_.emplace_back(report.Pages[p].get(), 0);
        const auto &objects = report.Pages[p]->Objects;
        // k is a reference to the page's count, so the loop moves it forward. A page that went
        // from 5 to 7 objects folds in only objects 5 and 6.
        for (size_t &k = seen_[p].second; k < objects.size(); ++k)
            used_.insert(objects[k]->Name.toCaseFolded());
    }
}

std::optional<QString> ObjectNameIndex::uniqueName(const Report &report, const QString &baseName)
{
    // The returned name is not added to used_; it counts as taken only once the object is on a
    // page. With Memo1 and Memo2 in use, the search runs 1, 2, 3, returns Memo3, and keeps 3 as
    // the next start.
    catchUp(report);
    // The numbers below the one kept are taken, and names are only added.
    int &next = next_[baseName.toCaseFolded()];
    for (next = std::max(next, 1); next <= 10000; ++next) {
        const QString candidate = baseName + QString::number(next);
        if (!used_.contains(candidate.toCaseFolded()))
            return candidate;
    }
    return std::nullopt;
}

void View::CreateUniqueName()
{
    // The name is cleared first, so an object already on a page does not block its own name in the
    // search below. When all 10000 numbers are taken, the name stays empty.
    Name.clear();
    Report *report = Library().State.CurrentReport;
    // While a template is being read, the index keeps names between calls, so objects read earlier
    // are not walked again.
    if (report && report->ReadingNames) {
        if (const std::optional<QString> name = report->ReadingNames->uniqueName(*report, BaseName))
            SetProperty(QStringLiteral("Name"), Variant(*name));
        return;
    }
    // The report's names once, folded as FindObject compares them, rather
    // than a walk of every page for each number tried.
    QSet<QString> used;
    if (report)
        for (const auto &page : report->Pages)
            for (const auto &object : page->Objects)
                used.insert(object->Name.toCaseFolded());
    for (int i = 1; i <= 10000; ++i) {
        const QString candidate = BaseName + QString::number(i);
        if (!used.contains(candidate.toCaseFolded())) {
            SetProperty(QStringLiteral("Name"), Variant(candidate));
            return;
        }
    }
}

// Name, type and selection are copied directly; the rest goes through the stream. The source is
// written at stream version 25 into a buffer, then read back into this object.
void View::Assign(const View &source)
{
    Name = source.Name;
    ObjectType = source.ObjectType;
    Selected = source.Selected;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        StreamVersionScope keep(Library().Stream);
        Library().Stream.Version = 25;
        const_cast<View &>(source).SaveToStream(buffer);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

// ---------------------------------------------------------------------------
// Pop-up items

void View::addFlagItem(PopupItems &items, const QString &caption, quint16 bit, bool enabled)
{
    // A checkable item that shows this object's bit. A click sets every selected object's bit to
    // the opposite of this object's state, skipping objects restricted from change. The designer's
    // BeforeChange and AfterChange wrap the whole change.
    PopupItem item;
    item.Caption = caption;
    item.Checkable = true;
    item.Checked = (Flags & bit) != 0;
    item.Enabled = enabled;
    item.OnClick = [this, bit]() {
        const bool on = (Flags & bit) == 0;
        BuildState &state = Library().State;
        if (state.CurrentDesigner)
            state.CurrentDesigner->BeforeChange();
        for (View *v : SelectedViews())
            if (!(v->Restrictions & frrfDontModify))
                v->Flags = static_cast<quint16>(on ? (v->Flags | bit) : (v->Flags & ~bit));
        if (state.CurrentDesigner)
            state.CurrentDesigner->AfterChange();
    };
    items.push_back(std::move(item));
}

std::vector<View *> View::SelectedViews()
{
    // When nothing on the designer page is selected, or there is no designer page, the object
    // itself is the target.
    std::vector<View *> targets;
    if (Page *page = Library().State.DesignerPage)
        for (const auto &o : page->Objects)
            if (o->Selected)
                targets.push_back(o.get());
    if (targets.empty())
        targets.push_back(this);
    return targets;
}

QRegion View::ClipRegion(int l, int t, int r, int b, bool extended)
{
    // With extended, the region grows 10 units on every side: edges 10 and 50 give x 0 and width
    // 60.
    const int grow = extended ? 10 : 0;
    return QRegion(l - grow, t - grow, r - l + 2 * grow, b - t + 2 * grow);
}

void View::AddPopupItems(PopupItems &items)
{
    // The default item comes first, then the item for bit 1 of Flags, the same bit the STRETCHED
    // property sets.
    items.push_back(PopupItem{});
    addFlagItem(items, QStringLiteral("Растягиваемый"), 1);
}

// ---------------------------------------------------------------------------
// Controls

Control::Control(ReportLibrary *library) : View(library)
{
    // A control is filled with the button face and has no frame.
    FillColor = clBtnFace;
    FrameTyp = 0;
}

void Control::BuildPropertyList()
{
    // Controls list only their geometry, visibility and restrictions.
    ClearPropertyList();
    AddProperty(QStringLiteral("Name"), pkString | pkSingleOnly);
    AddProperty(QStringLiteral("Left"), pkLength);
    AddProperty(QStringLiteral("Top"), pkLength);
    AddProperty(QStringLiteral("Width"), pkLength);
    AddProperty(QStringLiteral("Height"), pkLength);
    AddProperty(QStringLiteral("Visible"), pkBoolean);
    AddProperty(QStringLiteral("Restrictions"), pkEditor, editorHooks(Library()).Restrictions);
}

void Control::SetProperty(const QString &name, const Variant &value)
{
    // The handler is told after the change, and HIDE and SHOW reach it too, since CallMethod goes
    // through SetProperty.
    View::SetProperty(name, value);
    if (name.toUpper() == u"VISIBLE" && OnVisibleChanged)
        OnVisibleChanged(Visible);
}

void Control::PaintControl(QImage &picture)
{
    // The base paints only the plain face; subclasses draw over it.
    picture.fill(gdi::toQColor(gdi::resolveColor(clBtnFace)));
}

void Control::Draw(gdi::Canvas &canvas)
{
    BeginDraw(canvas);
    SaveCoordinates();
    // The picture is one pixel larger than the scaled size, so it covers the far edges, and never
    // smaller than 1×1: a Width of 0 still gives a picture one pixel wide.
    QImage picture(std::max(1, Width + 1), std::max(1, Height + 1), QImage::Format_RGB32);
    picture.fill(gdi::toQColor(gdi::resolveColor(clBtnFace)));
    PaintControl(picture);
    canvas.bitBlt(Left, Top, picture.width(), picture.height(), picture, 0, 0);
    RestoreCoordinates();
}

// ---------------------------------------------------------------------------
// Factory and registries

std::unique_ptr<View> CreateViewOfType(int kind, const QString &className, ReportLibrary &library)
{
    std::unique_ptr<View> view;
    // Kinds 0 to 4 are built in, and kind 10 is an add-in found by class name. Any other kind
    // returns null without using an ID.
    switch (kind) {
    case 0:
        view = std::make_unique<MemoView>(&library);
        break;
    case 1:
        view = std::make_unique<PictureView>(&library);
        break;
    case 2:
        view = std::make_unique<BandView>(&library);
        break;
    case 3:
        view = std::make_unique<SubReportView>(&library);
        break;
    case 4:
        view = std::make_unique<LineView>(&library);
        break;
    case 10: {
        for (const AddInObjectInfo &info : library.AddIns)
            if (info.ClassName == className && info.Create) {
                view = info.Create(library);
                break;
            }
        // An unknown class adds its name and a CR to the error text, then throws with the whole
        // text gathered so far.
        if (!view) {
            BuildState &state = library.State;
            state.ClassErrorFlag = true;
            state.ClassErrorText += className + u'\r';
            throw EClassNotFound(state.ClassErrorText);
        }
        // An add-in factory may return an object without a context; it is given this library's.
        if (!view->HasLibrary())
            view->SetLibrary(library);
        view->ObjectType = 10;
        break;
    }
    default:
        return nullptr;
    }
    // Every object created gets the next running ID from the library.
    view->ID = library.ObjectCounter++;
    return view;
}

// Swaps bits 0 and 1 and keeps bits 2 and 3: 1 gives 2, 2 gives 1, 3 stays 3, 5 gives 6. Swapping
// twice gives the original back, so FontStyleToBits uses the same function.
int BitsToFontStyle(int bits)
{
    // Only the two low bits trade places: italic and bold.
    return ((bits & 1) << 1) | ((bits & 2) >> 1) | (bits & 12);
}

int FontStyleToBits(int style)
{
    return BitsToFontStyle(style);
}

bool RegisterAddIn(ReportLibrary &library, const QString &className, const ViewFactory &create,
                   const QString &buttonBmp, const QString &hint)
{
    auto &table = library.AddIns;
    // A class already registered counts as success, and its first entry stays. A full table
    // refuses the new one.
    for (const AddInObjectInfo &info : table)
        if (info.ClassName == className)
            return true;
    if (static_cast<int>(table.size()) >= kRegistrySize)
        return false;
    table.push_back(AddInObjectInfo{className, create, buttonBmp, hint, 0});
    return true;
}

const std::vector<AddInObjectInfo> &AddIns(const ReportLibrary &library)
{
    return library.AddIns;
}

bool RegisterExportFilter(ReportLibrary &library, ExportFilter *filter, const QString &className,
                          const QString &description, const QString &extension)
{
    auto &table = library.ExportFilters;
    // Unlike add-ins, a duplicate fails here, but only when both the class and the extension
    // match; one class may register several extensions.
    for (const ExportFilterInfo &info : table)
        if (info.ClassName == className && info.FilterExt == extension)
            return false;
    if (static_cast<int>(table.size()) >= kRegistrySize)
        return false;
    table.push_back(ExportFilterInfo{filter, className, description, extension});
    return true;
}

void UnregisterExportFilter(ReportLibrary &library, const QString &className)
{
    auto &table = library.ExportFilters;
    // Only the most recently registered filter of that class is removed. std::next(it).base() is
    // the forward iterator to the same element.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->ClassName == className) {
            table.erase(std::next(it).base());
            return;
        }
}

const std::vector<ExportFilterInfo> &ExportFilters(const ReportLibrary &library)
{
    return library.ExportFilters;
}

bool FunctionLibrary::OnFunction(const QString &name, const QString &p1, const QString &p2, const QString &p3,
                                 Variant &result)
{
    // The first name that matches, with case ignored, runs with its index in FunctionNames. False
    // lets the caller ask other libraries.
    for (qsizetype number = 0; number < FunctionNames.size(); ++number)
        if (FunctionNames[number].compare(name, Qt::CaseInsensitive) == 0) {
            DoFunction(static_cast<int>(number), p1, p2, p3, result);
            return true;
        }
    return false;
}

void FunctionLibrary::AddFunctionDesc(const QString &name, const QString &category, const QString &description)
{
    reports::AddFunctionDesc(Context, this, name, category, description);
}

bool RegisterFunctionLibrary(ReportLibrary &context, const QString &className, const FunctionLibraryFactory &create)
{
    auto &table = context.FunctionLibraries;
    for (const auto &library : table)
        if (library->ClassName() == className)
            return true;
    // Refused before the instance exists: its constructor would already have
    // put its functions into the catalogue.
    if (static_cast<int>(table.size()) >= kRegistrySize || !create)
        return false;
    // A factory that returns nothing registers nothing.
    std::unique_ptr<FunctionLibrary> library = create(context);
    if (!library)
        return false;
    table.push_back(std::move(library));
    return true;
}

void UnregisterFunctionLibrary(ReportLibrary &context, const QString &className)
{
    auto &table = context.FunctionLibraries;
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto &library) { return library->ClassName() == className; });
    if (it == table.end())
        return;
    // The catalogue entries are removed while the library still exists, since the test calls
    // ClassName on it.
    std::erase_if(context.FunctionCatalogue, [&](const FunctionDesc &desc) {
        return desc.Library && desc.Library->ClassName() == className;
    });
    table.erase(it);
}

const std::vector<std::unique_ptr<FunctionLibrary>> &FunctionLibraries(const ReportLibrary &library)
{
    return library.FunctionLibraries;
}

void AddFunctionDesc(ReportLibrary &context, const FunctionLibrary *library, const QString &name,
                     const QString &category, const QString &description)
{
    auto &catalogue = context.FunctionCatalogue;
    // Functions with an empty category stay out of the catalogue. For a name already listed, the
    // first description wins, whichever library added it.
    if (category.isEmpty())
        return;
    for (const FunctionDesc &desc : catalogue)
        if (desc.Name == name)
            return;
    catalogue.push_back(FunctionDesc{library, name, category, description});
}

const std::vector<FunctionDesc> &InstalledFunctions(const ReportLibrary &library)
{
    return library.FunctionCatalogue;
}

void resetRegistries(ReportLibrary &library)
{
    // Function libraries are freed last, after the catalogue entries that point at them are gone.
    library.AddIns.clear();
    library.ExportFilters.clear();
    library.FunctionCatalogue.clear();
    library.FunctionLibraries.clear();
}

// ---------------------------------------------------------------------------
// Script names and build errors

PropertyTarget FindObjectForProperty(ReportLibrary &library, const QString &text)
{
    // Splits "head.rest" at the first dot. "PageN.x" targets page N, counted from 1, and gives a
    // null object when N is out of range. A report object's name targets that object. Otherwise,
    // when head is a property of the current view, the whole text stays the property name; when it
    // is not, the target is null. Text without a dot goes to the current view whole.
    // "Memo1.Visible" gives Memo1 and "Visible".
    const BuildState &state = library.State;
    PropertyTarget target{state.CurrentView, text};
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        const QString head = text.left(dot);
        const QString rest = text.mid(dot + 1);
        Report *report = state.CurrentReport;
        // The fifth character must be a digit, so "PageHeader1.x" is looked up as an object.
        // "Page2a" fails toInt and targets no page.
        if (head.size() > 4 && head.left(4).compare(u"PAGE", Qt::CaseInsensitive) == 0 && head[4].isDigit()) {
            bool ok = false;
            const int number = head.mid(4).toInt(&ok);
            target = {nullptr, rest};
            if (ok && report && number >= 1 && number <= static_cast<int>(report->Pages.size()))
                target.Object = report->Pages[number - 1].get();
        } else if (View *object = report ? report->FindObject(head) : nullptr) {
            target = {object, rest};
        } else if (state.CurrentView) {
            View *current = state.CurrentView;
            if (current->Props.empty())
                current->BuildPropertyList();
            target = {current, current->FindProperty(head) ? text : rest};
            if (!current->FindProperty(head))
                target.Object = nullptr;
        }
    }
    // Properties are listed on demand, so the caller can look them up at once.
    if (target.Object && target.Object->Props.empty())
        target.Object->BuildPropertyList();
    return target;
}

void ReportExpressionError(ReportLibrary &library, const QString &message)
{
    // The text replaces any gathered error text, unlike the class errors, which append. It is
    // built from resource text 55200, the current view's memo lines, the report's name, the
    // object's name and the message. Setting Terminated on the master report stops the build.
    BuildState &state = library.State;
    state.ClassErrorFlag = true;
    QString text = GetResourceText(55200);
    if (state.CurrentView)
        for (const QString &line : state.CurrentView->Memo)
            text += u'\r' + line;
    text += QStringLiteral("\r\rДокумент: ") + (state.CurrentReport ? state.CurrentReport->Name : QString()) + u'\r';
    if (state.CurrentView)
        text += QStringLiteral("Объект: ") + state.CurrentView->Name + u'\r';
    text += message;
    state.ClassErrorText = text;
    if (state.MasterReport)
        state.MasterReport->Terminated = true;
}

} // namespace reports
