/*
 * Draws report views (plain views, shapes, lines, pictures, subreports) on a device canvas,
 * compares them with a reference object for the written attribute text, and publishes their
 * property tables. Every drawing pass starts with BeginDraw, which stores the canvas, scale and
 * offset and the object's pixel rectangle in a lazily made DrawState; DrawBackground, DrawFrame,
 * DrawLine and PictureRect all read that state, so they must follow a BeginDraw. Printing runs
 * PrePrint, FetchData and PostPrint in that order: TagStr and URL are saved, their bracketed
 * expressions are expanded with the report's values, and the saved forms are put back afterwards.
 * Pictures can also be filled from a data set's blob field, their kind chosen from the leading
 * bytes.
 */
#include "xmlreports/Views.h"

#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Canvas.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/Types.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/SystemColors.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportImages.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/XmlDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace xmlreports {

using namespace platform::classlib;
namespace gdi = platform::gdi;

namespace {

// Halves to even, as the system rounds; held within a range no device
// reaches, so a template's absurd size cannot overflow the pixel sums.
int roundInt(double v)
{
    // 1 << 28 is 268435456, so the sum or difference of two clamped values stays far inside int.
    // Half-to-even gives roundInt(2.5) == 2 and roundInt(3.5) == 4.
    constexpr std::int64_t limit = 1 << 28;
    return static_cast<int>(std::clamp<std::int64_t>(platform::roundHalfEven(v), -limit, limit));
}

// More one-pixel copies than this cover any page at any resolution.
constexpr int kMaxLineCopies = 32767;

// The text is escaped for an XML attribute, and the escaped bytes are read back as Windows-1251
// text for the attribute string.
QString escaped(const QString &text)
{
    return platform::fromCp1251(EscapeXMLString(text));
}

} // namespace

// The stored int's bits are passed unsigned, so a negative stored value reaches the resolver with
// its high bit set, as it stands.
gdi::Color ViewColor(int stored)
{
    return gdi::resolveColor(static_cast<std::uint32_t>(stored));
}

void SetViewPen(gdi::Canvas &canvas, int style, int width, int color)
{
    canvas.setPen(gdi::Pen{style, width, ViewColor(color)});
}

// Only a solid brush also sets the background colour and opaque mode. Every other style leaves the
// background transparent, so the gaps between hatch lines keep what lies beneath.
void SetViewBrush(gdi::Canvas &canvas, int styleNumber, int color)
{
    canvas.setBrush(gdi::brushFromStyleNumber(styleNumber, ViewColor(color)));
    if (styleNumber == bsSolid) {
        canvas.setBkColor(ViewColor(color));
        canvas.setBkMode(gdi::OPAQUE);
    } else {
        canvas.setBkMode(gdi::TRANSPARENT);
    }
}

namespace {

// Local short forms of the two public setters, used throughout the drawing code below.
void setPen(gdi::Canvas &canvas, int style, int width, int color)
{
    SetViewPen(canvas, style, width, color);
}

void setBrush(gdi::Canvas &canvas, int styleNumber, int color)
{
    SetViewBrush(canvas, styleNumber, color);
}

} // namespace

// ---------------------------------------------------------------- view

TfrxView::TfrxView(TComponent *owner) : TfrxReportComponent(owner) {}

// A view that never draws holds no DrawState; the first call makes one, which is why draw_ can
// change in a const method.
TfrxView::DrawState &TfrxView::draw() const
{
    if (!draw_)
        draw_ = std::make_unique<DrawState>();
    return *draw_;
}

const ViewRect &TfrxView::DrawRect() const
{
    static const ViewRect none;
    // Before any BeginDraw this returns one shared empty rectangle, not a rectangle of this view.
    return draw_ ? draw_->r : none;
}

void TfrxView::ShareEqualParts(TfrxPartsCache &cache)
{
    // The base shares its own parts first; then the frame is shared with the cache's last frame
    // when SameFrame finds the two equal, or becomes the cache's last frame.
    TfrxReportComponent::ShareEqualParts(cache);
    frame_.ShareEqual(cache.frame, SameFrame);
}

TfrxView::~TfrxView()
{
    // Releases the view's data-set link before the view goes.
    dataSet_.Release(*this);
}

const TfrxView::Texts &TfrxView::texts() const
{
    // Never freed: views may outlive the end of static destruction order.
    static const Texts *const none = new Texts;
    // Views without texts of their own all read the one empty Texts object.
    return texts_ ? *texts_ : *none;
}

void TfrxView::setText(QString Texts::*text, const QString &value)
{
    // A null text on a view with none changes nothing it reads.
    if (!texts_ && value.isNull())
        return;
    // Any other value, an empty but non-null text included, gives the view its own Texts, made
    // once.
    if (!texts_)
        texts_ = std::make_unique<Texts>();
    (*texts_).*text = value;
}

bool TfrxView::IsDataField() const
{
    // A data field needs both a data set and a non-empty field name.
    return DataSet() && !DataField.isEmpty();
}

void TfrxView::Notification(TComponent *component, Operation operation)
{
    TfrxReportComponent::Notification(component, operation);
    // A component being removed is dropped from the data-set link, so the view never keeps a
    // pointer to it.
    if (operation == Operation::Remove)
        dataSet_.Forget(component);
}

void TfrxView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // Background before frame, so the frame lines lie on top of the fill.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawFrame();
}

void TfrxView::BeginDraw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    draw().canvas = &canvas;
    draw().scaleX = scaleX;
    draw().scaleY = scaleY;
    draw().offsetX = offsetX;
    draw().offsetY = offsetY;
    // Each edge is rounded from its own absolute position, not as x plus a rounded width. Example:
    // offsetX 10, scaleX 2, AbsLeft 5, Width 20 gives x = 20 and x1 = 10 + 2 * 25 = 60, so dx =
    // 40.
    draw().r.x = roundInt(offsetX + scaleX * AbsLeft());
    draw().r.y = roundInt(offsetY + scaleY * AbsTop());
    draw().r.x1 = roundInt(offsetX + scaleX * (AbsLeft() + Width()));
    draw().r.y1 = roundInt(offsetY + scaleY * (AbsTop() + Height()));
    // The shadow is drawn inside the object's bounds.
    if (ConstFrame().DropShadow) {
        // Continuing the example, a drop shadow of width 4 moves x1 from 60 to 52 and dx becomes
        // 32; the shadow is drawn in the 8 pixels this frees.
        draw().r.x1 -= roundInt(scaleX * ConstFrame().ShadowWidth);
        draw().r.y1 -= roundInt(scaleY * ConstFrame().ShadowWidth);
    }
    draw().r.dx = draw().r.x1 - draw().r.x;
    draw().r.dy = draw().r.y1 - draw().r.y;
    // The frame's pixel width follows the horizontal scale alone, for vertical and horizontal
    // sides alike.
    draw().r.fw = roundInt(scaleX * ConstFrame().Width);
}

void TfrxView::DrawBackground()
{
    gdi::Canvas &c = *draw().canvas;
    if (Color != clTransparent) {
        setBrush(c, bsSolid, Color);
        // patBlt fills exactly dx by dy pixels with the solid brush just set.
        c.patBlt(draw().r.x, draw().r.y, draw().r.dx, draw().r.dy, gdi::PATCOPY);
    }
    // A clear brush has no hatch to draw (its number less two is no hatch).
    if (BrushStyle != bsSolid && BrushStyle != bsClear) {
        setBrush(c, BrushStyle, ConstFrame().Color);
        // The rectangle's right and bottom are one past x1 and y1, so the hatch reaches the last
        // row and column of the object.
        c.rectangle({draw().r.x, draw().r.y, draw().r.x1 + 1, draw().r.y1 + 1});
    }
}

void TfrxView::DrawLine(int x, int y, int x1, int y1, int w)
{
    gdi::Canvas &c = *draw().canvas;
    // A zero width still draws one pixel, and the count of copies is capped so a huge width cannot
    // loop for long.
    if (w == 0)
        w = 1;
    w = std::min(w, kMaxLineCopies);
    // A line more horizontal than vertical is thickened by copies stepped in y; any other line, a
    // 45-degree one too, by copies stepped in x.
    const bool across = std::abs(y1 - y) < std::abs(x1 - x);
    // The copies run from -(w/2) to w - 1 - w/2: w = 4 gives -2..1, w = 3 gives -1..1, always w
    // copies around the given line.
    for (int i = -(w / 2); i <= w - 1 - w / 2; ++i) {
        if (across) {
            c.moveTo(x, y + i);
            c.lineTo(x1, y1 + i);
        } else {
            c.moveTo(x + i, y);
            c.lineTo(x1 + i, y1);
        }
    }
}

void TfrxView::DrawFrame()
{
    gdi::Canvas &c = *draw().canvas;
    const TfrxFrame &f = ConstFrame();
    const int x = draw().r.x, y = draw().r.y, x1 = draw().r.x1, y1 = draw().r.y1, fw = draw().r.fw;
    // The shadow is drawn even when the frame has no sides. With a = 4 the right strip is centred
    // on x1 + 2, so its copies cover x1..x1 + 3, and it starts a pixels below the top.
    if (f.DropShadow) {
        setPen(c, gdi::PS_SOLID, 1, f.ShadowColor);
        const int a = roundInt(f.ShadowWidth * draw().scaleX);
        DrawLine(x1 + a / 2, y + a, x1 + a / 2, y1, a);
        const int b = roundInt(f.ShadowWidth * draw().scaleY);
        DrawLine(x + b, y1 + b / 2, x1 + b, y1 + b / 2, b);
    }
    // No sides, a transparent colour or a zero width end here, after the shadow.
    if (f.Typ == 0 || f.Color == clTransparent || f.Width == 0)
        return;

    // Dashed styles use a one-pixel pen of that style; their thickness comes from the fw copies
    // DrawLine draws.
    const bool dashed = f.Style >= fsDash && f.Style <= fsDashDotDot;
    if (dashed)
        setPen(c, f.Style, 1, f.Color);
    else
        setPen(c, gdi::PS_SOLID, fw, f.Color);
    // Non-solid styles fill with the view's colour, or no fill when it is transparent. A solid
    // frame re-sets a solid brush of the current brush colour, which also sets the background
    // colour and opaque mode.
    if (f.Style != fsSolid)
        setBrush(c, Color == clTransparent ? bsClear : bsSolid, Color == clTransparent ? 0 : Color);
    else
        setBrush(c, bsSolid, c.brush().color);

    auto segment = [&](int ax, int ay, int bx, int by) {
        c.moveTo(ax, ay);
        c.lineTo(bx, by);
    };
    // One side from (ax, ay) to (bx, by); `outward` is the unit step away
    // from the object, `before`/`after` whether the sides meeting it at
    // its start and end are framed too.
    auto side = [&](int ax, int ay, int bx, int by, int ox, int oy, bool before, bool after) {
        // The last branch is the double frame: two lines fw outward and fw inward. Each is
        // lengthened or shortened by fw at an end where the neighbouring side is framed too.
        if (f.Style == fsSolid) {
            segment(ax, ay, bx, by);
        } else if (dashed) {
            DrawLine(ax, ay, bx, by, fw);
        } else {
            // Along the side: the unit step from start to end.
            const int ux = ox == 0 ? 1 : 0, uy = oy == 0 ? 1 : 0;
            const int s0 = before ? fw : 0, s1 = after ? fw : 0;
            // Example: left side at x 10, fw 2, top and bottom framed. The outer line runs at x 8
            // from y - 2 to y1 + 2; the inner one, next line, at x 12 from y + 2 to y1 - 2.
            segment(ax + ox * fw - ux * s0, ay + oy * fw - uy * s0, bx + ox * fw + ux * s1, by + oy * fw + uy * s1);
            segment(ax - ox * fw + ux * s0, ay - oy * fw + uy * s0, bx - ox * fw - ux * s1, by - oy * fw - uy * s1);
            // Between the two lines, a pen of the view's colour repaints the middle. The frame pen
            // is then set again, because later sides expect it.
            if (Color != clTransparent) {
                setPen(c, gdi::PS_SOLID, fw, Color);
                segment(ax, ay, bx, by);
                setPen(c, gdi::PS_SOLID, fw, f.Color);
            }
        }
    };
    // Typ is a set of side bits; each side is tested on its own.
    const bool l = f.Typ & ftLeft, r = f.Typ & ftRight, t = f.Typ & ftTop, b = f.Typ & ftBottom;
    if (l)
        side(x, y, x, y1, -1, 0, t, b);
    if (r)
        side(x1, y, x1, y1, 1, 0, t, b);
    if (t)
        side(x, y, x1, y, 0, -1, l, r);
    if (b)
        side(x, y1, x1 + (fw == 1 ? 1 : 0), y1, 0, 1, l, r);
}

QString TfrxView::ExpandBrackets(const QString &source) const
{
    // Without a TfrxReport to compute with, the text comes back unchanged.
    auto *report = dynamic_cast<TfrxReport *>(Report());
    if (!report)
        return source;
    QString text = source;
    // Each text between [ and ] goes to the report's Calc, and ForEachBracketed puts the result's
    // string form into the text.
    ForEachBracketed(text, u"[", u"]",
                     [report](const QString &inside) { return std::optional(report->Calc(inside).toString()); });
    return text;
}

void TfrxView::PrePrint()
{
    TfrxReportComponent::PrePrint();
    // The saved forms are what PostPrint puts back, so a template keeps its bracketed text after
    // FetchData has replaced it with values.
    SavedTagStr() = TagStr();
    SavedURL() = URL();
}

void TfrxView::FetchData()
{
    // Only texts holding a [ are expanded and set again.
    if (TagStr().contains(u'['))
        SetTagStr(ExpandBrackets(TagStr()));
    if (URL().contains(u'['))
        SetURL(ExpandBrackets(URL()));
}

void TfrxView::PostPrint()
{
    TfrxReportComponent::PostPrint();
    // Undoes FetchData's expansion for the next print.
    SetTagStr(SavedTagStr());
    SetURL(SavedURL());
}

QString TfrxView::ViewDifferenceText(const TfrxView &r) const
{
    // Only properties that differ from r are written, each as one attribute; the frame adds its
    // own differing attributes in the middle.
    QString s;
    if (BrushStyle != r.BrushStyle)
        AppendXMLAttribute(s, QStringLiteral("BrushStyle"), QString::number(int(BrushStyle)));
    if (Align != r.Align)
        AppendXMLAttribute(s, QStringLiteral("Align"), QString::number(int(Align)));
    if (Color != r.Color)
        AppendXMLAttribute(s, QStringLiteral("Color"), QString::number(Color));
    s += ConstFrame().FrameDifferenceText(r.ConstFrame());
    if (Cursor != r.Cursor)
        AppendXMLAttribute(s, QStringLiteral("Cursor"), QString::number(Cursor));
    if (Printable != r.Printable)
        AppendXMLAttribute(s, QStringLiteral("Printable"), Printable ? QStringLiteral("1") : QStringLiteral("0"));
    if (TagStr() != r.TagStr())
        AppendXMLAttribute(s, QStringLiteral("TagStr"), escaped(TagStr()));
    if (URL() != r.URL())
        AppendXMLAttribute(s, QStringLiteral("URL"), escaped(URL()));
    return s;
}

QString TfrxView::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxReportComponent::DifferenceText(reference);
    // The view part is added only when the reference is a view too; otherwise only the base
    // component's differences are written.
    if (auto *r = ObjectAs<TfrxView>(reference))
        s += ViewDifferenceText(*r);
    return s;
}

// ---------------------------------------------------------------- shape

TfrxShapeView::TfrxShapeView(TComponent *owner) : TfrxView(owner) {}

TfrxShapeView::TfrxShapeView(TComponent *owner, int shape) : TfrxView(owner)
{
    // The int is taken as the shape kind as it stands, without a range check.
    Shape = static_cast<TfrxShapeKind>(shape);
}

void TfrxShapeView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // Shapes skip DrawBackground and DrawFrame; the figure itself is filled and outlined with the
    // frame's pen.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const int x = draw().r.x, y = draw().r.y, x1 = draw().r.x1, y1 = draw().r.y1, dx = draw().r.dx, dy = draw().r.dy, fw = draw().r.fw;
    gdi::Canvas &c = canvas;
    const TfrxFrame &f = *Frame();
    // The frame style's number is the pen style's (a double frame's is the
    // clear pen's).
    setPen(c, f.Style, fw, f.Color);
    auto figure = [&] {
        switch (Shape) {
        case skRectangle:
            c.rectangle({x, y, x1 + 1, y1 + 1});
            break;
        case skRoundRectangle: {
            // With no Curve the corner is a quarter of the shorter side: dx 80, dy 40 gives 10.
            // Curve 2 at scaleX 1.5 gives 2 * 1.5 * 10 = 30.
            const int corner = Curve != 0 ? roundInt(Curve * scaleX * 10) : std::min(dx, dy) / 4;
            c.polygon(roundedOutline(x, y, x1, y1, corner, corner));
            break;
        }
        case skEllipse:
            c.ellipse({x, y, x1 + 1, y1 + 1});
            break;
        case skTriangle:
            // The apex is at the middle of the top edge, and the first point is repeated to close
            // the outline.
            c.polygon({{x1, y1}, {x, y1}, {x + dx / 2, y}, {x1, y1}});
            break;
        case skDiamond:
            c.polygon({{x + dx / 2, y}, {x1, y + dy / 2}, {x + dx / 2, y1}, {x, y + dy / 2}, {x + dx / 2, y}});
            break;
        case skDiagonal1:
            // The two diagonals are lines, thickened to fw by DrawLine rather than drawn with the
            // wide pen.
            DrawLine(x, y1, x1, y, fw);
            break;
        case skDiagonal2:
            DrawLine(x, y, x1, y1, fw);
            break;
        }
    };
    // A hatched shape is drawn twice: filled with the view's colour when it has one, then hatched
    // in the frame's colour over it.
    if (BrushStyle != bsSolid) {
        if (Color != clTransparent) {
            setBrush(c, bsSolid, Color);
            figure();
        }
        setBrush(c, BrushStyle, f.Color);
        figure();
    } else {
        // A solid brush style draws once, with no fill for a transparent view.
        if (Color == clTransparent)
            setBrush(c, bsClear, 0);
        else
            setBrush(c, bsSolid, Color);
        figure();
    }
}

QString TfrxShapeView::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxView::DifferenceText(reference);
    // Shape is written only when the reference is a shape of another kind.
    if (auto *r = dynamic_cast<const TfrxShapeView *>(reference); r && r->Shape != Shape)
        AppendXMLAttribute(s, QStringLiteral("Shape"), QString::number(int(Shape)));
    return s;
}

// ---------------------------------------------------------------- line

TfrxCustomLineView::TfrxCustomLineView(TComponent *owner) : TfrxStretcheable(owner) {}

TfrxCustomLineView::TfrxCustomLineView(TComponent *owner, int flags) : TfrxStretcheable(owner)
{
    // Any non-zero flags make the line diagonal.
    Diagonal = flags != 0;
}

void TfrxCustomLineView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxFrame &f = *Frame();
    if (!Diagonal) {
        // A straight line changes the object itself. Its smaller size becomes zero and its frame
        // keeps one side: left for vertical lines (equal sizes included), top for horizontal ones.
        // Example: width 0.5, height 100 becomes width 0, side left.
        if (Width() <= Height()) {
            SetWidth(0);
            f.Typ = ftLeft;
        } else {
            SetHeight(0);
            f.Typ = ftTop;
        }
    }
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // The one framed side is the straight line, drawn with the frame's style and width.
    if (!Diagonal) {
        DrawFrame();
        return;
    }
    if (f.Color == clTransparent || f.Width == 0)
        return;
    // A double style has no pen of its own here and is drawn solid. The pen is one pixel wide;
    // DrawLine's fw copies give the thickness.
    setPen(canvas, f.Style == fsDouble ? gdi::PS_SOLID : f.Style, 1, f.Color);
    if (Color == clTransparent)
        setBrush(canvas, bsClear, 0);
    else
        setBrush(canvas, bsSolid, Color);
    DrawLine(draw().r.x, draw().r.y, draw().r.x1, draw().r.y1, draw().r.fw);
}

// ---------------------------------------------------------------- picture

QImage EmptyPictureMark()
{
    // A small framed picture with a hill and a sun: where a picture goes.
    static const QImage mark = [] {
        // Built once, on the first call; later calls return the same image.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(0xFFFFFF);
        for (int i = 0; i < 16; ++i) {
            image.setPixel(i, 0, 0x808080);
            image.setPixel(i, 15, 0x808080);
            image.setPixel(0, i, 0x808080);
            image.setPixel(15, i, 0x808080);
        }
        for (int x = 1; x < 15; ++x)
            for (int y = 15 - std::min(x, 15 - x) / 2 - 2; y < 15; ++y)
                image.setPixel(x, y, 0x008000);
        for (int x = 9; x < 13; ++x)
            for (int y = 3; y < 7; ++y)
                image.setPixel(x, y, 0xFFC000);
        return image;
    }();
    return mark;
}

TfrxPictureView::TfrxPictureView(TComponent *owner) : TfrxView(owner), picture_(std::make_unique<TPicture>())
{
    // Any change of the picture resizes the view when AutoSize is on and marks the picture for
    // writing.
    picture_->OnChange = [this](TObject *) { pictureChanged(); };
    Color = 0xFFFFFF;
}

TfrxPictureView::~TfrxPictureView()
{
    // The callback captures this; clearing it means the picture, destroyed after this body, holds
    // no callback into the view.
    picture_->OnChange = nullptr;
}

void TfrxPictureView::pictureChanged()
{
    // Applying AutoSize again sizes the view to the new picture.
    SetAutoSize(autoSize_);
    pictureChanged_ = true;
}

void TfrxPictureView::SetAutoSize(bool on)
{
    autoSize_ = on;
    // Turning AutoSize off keeps the current size, and turning it on without a graphic changes
    // nothing.
    if (on && picture_->Graphic()) {
        SetWidth(picture_->Width());
        SetHeight(picture_->Height());
    }
}

gdi::Rect TfrxPictureView::PictureRect() const
{
    const TGraphic *g = picture_->Graphic();
    // No graphic or an empty one gives an empty rectangle.
    if (!g || g->Empty())
        return {};
    const int pw = picture_->Width(), ph = picture_->Height();
    gdi::Rect rc{draw().r.x, draw().r.y, draw().r.x1, draw().r.y1};
    auto shift = [&rc](int ox, int oy) {
        rc.left += ox;
        rc.right += ox;
        rc.top += oy;
        rc.bottom += oy;
    };
    if (Stretched) {
        // The smaller of the two scales keeps the aspect. Example: box 200 by 100, picture 100 by
        // 100: kx 2, ky 1, so right becomes x + 100; centred, it moves right by (200 - 100) / 2 =
        // 50.
        if (KeepAspectRatio && pw > 0 && ph > 0) {
            const double kx = double(draw().r.dx) / pw, ky = double(draw().r.dy) / ph;
            if (ky > kx)
                rc.bottom = draw().r.y + roundInt(ph * kx);
            else
                rc.right = draw().r.x + roundInt(pw * ky);
            if (Center)
                shift((draw().r.dx - rc.width()) / 2, (draw().r.dy - rc.height()) / 2);
        }
    } else {
        // Unstretched, the picture keeps its pixel size times the view scale. When centred, the
        // left and top are moved first, and right and bottom are then measured from them.
        const int w = roundInt(draw().scaleX * pw), h = roundInt(draw().scaleY * ph);
        if (Center)
            shift((draw().r.dx - w) / 2, (draw().r.dy - h) / 2);
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
    }
    return rc;
}

void TfrxPictureView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    const TGraphic *g = picture_->Graphic();
    if (g && !g->Empty()) {
        const gdi::Rect rc = PictureRect();
        DrawGraphic(canvas, QRect(rc.left, rc.top, rc.width(), rc.height()), g);
    } else if (IsDesigning()) {
        canvas.saveDC();
        gdi::LogFont font;
        font.faceName = QStringLiteral("Tahoma");
        // 8 points in device pixels, rounded: at 96 dpi (8 * 96 + 36) / 72 = 11. The negative
        // height selects the font by character height.
        font.height = -((8 * canvas.logPixelsY() + 36) / 72);
        canvas.setFont(font);
        canvas.setTextColor(0);
        canvas.setBkMode(gdi::TRANSPARENT);
        canvas.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        canvas.intersectClipRect({draw().r.x, draw().r.y, draw().r.x1, draw().r.y1});
        canvas.textOut(draw().r.x + 20, draw().r.y + 3, LibraryText(Library(), QStringLiteral("obPicture")));
        const QImage empty = EmptyPictureMark();
        canvas.bitBlt(draw().r.x + 1, draw().r.y + 2, empty.width(), empty.height(), empty, 0, 0);
        // Restores the font, text settings and clip saved by saveDC above.
        canvas.restoreDC(-1);
    }
    DrawFrame();
}

void TfrxPictureView::LoadPictureFromBlob(TPicture &picture, const QByteArray &blob)
{
    const auto size = blob.size();
    auto word = [&blob](qsizetype at) {
        // Words and double words are read little-endian.
        return quint16(quint8(blob[at])) | quint16(quint8(blob[at + 1])) << 8;
    };
    auto dword = [&](qsizetype at) { return quint32(word(at)) | quint32(word(at + 2)) << 16; };
    qsizetype start = 0;
    // An 8-byte wrapper of some databases: words 1 and 256, then the size
    // of what follows.
    if (size >= 8 && word(0) == 1 && word(2) == 256 && qint64(dword(4)) == qint64(size) - 8)
        start = 8;
    const QByteArray body = blob.mid(start);
    const auto n = body.size();
    const ClassInfo *kind = nullptr;
    auto at = [&body](qsizetype i) { return quint8(body[i]); };
    auto bodyDword = [&](qsizetype i) {
        return quint32(at(i)) | quint32(at(i + 1)) << 8 | quint32(at(i + 2)) << 16 | quint32(at(i + 3)) << 24;
    };
    // The kind is chosen from the leading bytes of what follows the wrapper, tested in this order;
    // the icon test, the weakest, comes last.
    if (n >= 2 && at(0) == 'B' && at(1) == 'M')
        kind = &TBitmap::staticClassInfo();
    else if (n >= 2 && at(0) == 0xFF && at(1) == 0xD8)
        kind = &TJPEGImage::staticClassInfo();
    else if (n >= 4 && bodyDword(0) == 0x9AC6CDD7u)
        kind = &TMetafile::staticClassInfo();
    else if (n >= 100 && bodyDword(40) == 0x464D4520u)
        kind = &TMetafile::staticClassInfo();
    else if (n >= 6 && (quint16(at(2)) | quint16(at(3)) << 8) < 2)
        kind = &TIcon::staticClassInfo();
    // An unknown kind leaves the picture with no graphic.
    if (!kind) {
        picture.SetGraphic(nullptr);
        return;
    }
    // The graphic is made through its class's factory with no owner.
    std::unique_ptr<TGraphic> graphic(static_cast<TGraphic *>(kind->create()(nullptr)));
    graphic->LoadFromBytes(body);
    picture.SetGraphic(graphic.get());
}

void TfrxPictureView::FetchData()
{
    TfrxView::FetchData();
    // A picture view fetches its image only when its field is a blob field; any other field leaves
    // the picture as it is.
    if (IsDataField() && DataSet()->IsBlobField(DataField))
        LoadPictureFromBlob(*picture_, DataSet()->BlobData(DataField));
}

QString TfrxPictureView::DifferenceText(const TfrxComponent *reference) const
{
    QString s;
    // The picture is written as hex of its defined properties only after it has changed; an
    // unchanged picture writes nothing here.
    if (pictureChanged_) {
        TMemoryStream stream;
        TWriter writer(stream);
        picture_->DefineProperties(writer);
        s = QStringLiteral("Picture.PropData=\"") + QString::fromLatin1(StreamToHex(stream)) + u'"';
    }
    return s + u' ' + TfrxView::DifferenceText(reference);
}

// ---------------------------------------------------------------- subreport

TfrxSubreport::TfrxSubreport(TComponent *owner) : TfrxView(owner)
{
    // A new subreport is framed on all four sides, in an 8-point Tahoma font, with its own default
    // colour.
    Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    Color = 12632256;
}

TfrxSubreport::~TfrxSubreport()
{
    // Detaches from the linked page, so the page keeps no record of this subreport.
    SetLinkedPage(nullptr);
}

void TfrxSubreport::SetLinkedPage(TfrxReportPage *page)
{
    // Several subreports may name one page (a damaged or hand-made file):
    // the page knows them all and tells each of its end.
    if (page_ && page_ != page) {
        // Only a different page is let go. Setting the page it already holds registers it with
        // that page again.
        page_->RemoveShownBy(this);
        page_->RemoveFreeNotification(this);
    }
    page_ = page;
    if (page_) {
        page_->SetSubReport(this);
        page_->AddShownBy(this);
        page_->FreeNotification(this);
    }
}

void TfrxSubreport::PageGone(TfrxReportPage *page)
{
    // Acts only for the page it holds; a call for any other page changes nothing.
    if (page_ != page)
        return;
    page_ = nullptr;
    RemoveFreeNotification(page);
}

void TfrxSubreport::Notification(TComponent *component, Operation operation)
{
    TfrxView::Notification(component, operation);
    // A removed page leaves no pointer behind.
    if (operation == Operation::Remove && component == page_)
        page_ = nullptr;
}

void TfrxSubreport::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxView::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    canvas.setFont(Font()->toLogFont(canvas.logPixelsY()));
    canvas.setTextColor(ViewColor(Font()->Color()));
    canvas.setBkMode(gdi::TRANSPARENT);
    canvas.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    // After the view's background and frame, its name is written 2 pixels in from the top-left, in
    // its font and font colour.
    canvas.textOut(draw().r.x + 2, draw().r.y + 2, Name());
}

// ---------------------------------------------------------------- tables

namespace {

// Each name's position in its list is its enumeration value.
const char *const kAlignNames[] = {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"};
constexpr TypeInfo tiAlign{"TfrxAlign", Kind::Enum, kAlignNames};
const char *const kShiftModeNames[] = {"smDontShift", "smAlways", "smWhenOverlapped"};
constexpr TypeInfo tiShiftMode{"TfrxShiftMode", Kind::Enum, kShiftModeNames};
const char *const kStretchModeNames[] = {"smDontStretch", "smActualHeight", "smMaxHeight"};
constexpr TypeInfo tiStretchMode{"TfrxStretchMode", Kind::Enum, kStretchModeNames};
const char *const kShapeKindNames[] = {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle",
                                       "skDiamond",   "skDiagonal1",      "skDiagonal2"};
constexpr TypeInfo tiShapeKind{"TfrxShapeKind", Kind::Enum, kShapeKindNames};
// A class-typed property whose values are report pages, for the subreport's Page reference.
constexpr TypeInfo tiReportPageRef{"TfrxReportPage", Kind::Class, {}, nullptr, &TfrxReportPage::staticClassInfo};

} // namespace

// Views publish no property of their own beyond these; the descendants add
// theirs (the view tables in the view units).
const ClassInfo &TfrxView::staticClassInfo()
{
    // The base view's table; Printable and Visible default to true, the four coordinates have no
    // default.
    static const PropInfo props[] = {
        field<&TfrxView::Align>("Align", tiAlign).defaultsTo(baNone),
        field<&TfrxView::Printable>("Printable", tiBoolean).defaultsTo(1),
        field<&TfrxView::ShiftMode>("ShiftMode", tiShiftMode).defaultsTo(smAlways),
        property<&TfrxComponent::Left, &TfrxComponent::SetLeft>("Left", tiExtended),
        property<&TfrxComponent::Top, &TfrxComponent::SetTop>("Top", tiExtended),
        property<&TfrxComponent::Width, &TfrxComponent::SetWidth>("Width", tiExtended),
        property<&TfrxComponent::Height, &TfrxComponent::SetHeight>("Height", tiExtended),
        field<&TfrxView::GroupIndex>("GroupIndex", tiInteger).defaultsTo(0),
        property<&TfrxView::RestrictionsValue, &TfrxView::SetRestrictionsValue>("Restrictions", tiRestrictions)
            .defaultsTo(0),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
        property<&TfrxView::OnAfterData, &TfrxView::SetOnAfterData>("OnAfterData", tiNotifyName),
        property<&TfrxView::OnAfterPrint, &TfrxView::SetOnAfterPrint>("OnAfterPrint", tiNotifyName),
        property<&TfrxView::OnBeforePrint, &TfrxView::SetOnBeforePrint>("OnBeforePrint", tiNotifyName),
        property<&TfrxView::OnPreviewClick, &TfrxView::SetOnPreviewClick>("OnPreviewClick", tiNotifyName),
    };
    static const ClassInfo info = makeClassInfo<TfrxView, TfrxReportComponent>("TfrxView", props);
    return info;
}

const ClassInfo &TfrxShapeView::staticClassInfo()
{
    // Frame is read through ConstFrame, the read-only accessor, rather than Frame, which hands out
    // a frame to change.
    static const PropInfo props[] = {
        field<&TfrxView::BrushStyle>("BrushStyle", tiBrushStyle).defaultsTo(bsSolid),
        field<&TfrxView::Color>("Color", tiColor).defaultsTo(clTransparent),
        field<&TfrxView::Cursor>("Cursor", tiCursor).defaultsTo(0),
        field<&TfrxShapeView::Curve>("Curve", tiInteger).defaultsTo(0),
        readingVia<&TfrxView::ConstFrame>(property<&TfrxView::Frame, &TfrxView::SetFrame>("Frame", tiFrame)),
        field<&TfrxShapeView::Shape>("Shape", tiShapeKind).defaultsTo(skRectangle),
        property<&TfrxView::TagStr, &TfrxView::SetTagStr>("TagStr", tiString),
        property<&TfrxView::URL, &TfrxView::SetURL>("URL", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxShapeView, TfrxView>("TfrxShapeView", props);
    return info;
}

const ClassInfo &TfrxCustomLineView::staticClassInfo()
{
    // The line class publishes no property of its own; Diagonal and Frame come in TfrxLineView's
    // table.
    static const ClassInfo info = makeClassInfo<TfrxCustomLineView, TfrxStretcheable>("TfrxCustomLineView", {});
    return info;
}

const ClassInfo &TfrxLineView::staticClassInfo()
{
    static const PropInfo props[] = {
        readingVia<&TfrxView::ConstFrame>(property<&TfrxView::Frame, &TfrxView::SetFrame>("Frame", tiFrame)),
        field<&TfrxCustomLineView::Diagonal>("Diagonal", tiBoolean).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TfrxLineView, TfrxCustomLineView>("TfrxLineView", props);
    return info;
}

const ClassInfo &TfrxPictureView::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxView::Cursor>("Cursor", tiCursor).defaultsTo(0),
        property<&TfrxPictureView::AutoSize, &TfrxPictureView::SetAutoSize>("AutoSize", tiBoolean).defaultsTo(0),
        field<&TfrxPictureView::Center>("Center", tiBoolean).defaultsTo(0),
        field<&TfrxView::DataField>("DataField", tiString),
        property<&TfrxView::DataSet, &TfrxView::SetDataSet>("DataSet", tiViewDataSet),
        property<&TfrxView::DataSetName, &TfrxView::SetDataSetName>("DataSetName", tiString),
        readingVia<&TfrxView::ConstFrame>(property<&TfrxView::Frame, &TfrxView::SetFrame>("Frame", tiFrame)),
        field<&TfrxPictureView::KeepAspectRatio>("KeepAspectRatio", tiBoolean).defaultsTo(1),
        property<&TfrxPictureView::Picture, &TfrxPictureView::SetPicture>("Picture", tiPicture),
        field<&TfrxPictureView::Stretched>("Stretched", tiBoolean).defaultsTo(1),
        property<&TfrxView::TagStr, &TfrxView::SetTagStr>("TagStr", tiString),
        property<&TfrxView::URL, &TfrxView::SetURL>("URL", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxPictureView, TfrxView>("TfrxPictureView", props);
    return info;
}

const ClassInfo &TfrxSubreport::staticClassInfo()
{
    // Page is read with LinkedPage and set with SetLinkedPage, so loading a subreport links it
    // with that page.
    static const PropInfo props[] = {
        property<&TfrxSubreport::LinkedPage, &TfrxSubreport::SetLinkedPage>("Page", tiReportPageRef),
        field<&TfrxSubreport::PrintOnParent>("PrintOnParent", tiBoolean).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TfrxSubreport, TfrxView>("TfrxSubreport", props);
    return info;
}

const ClassInfo &TfrxStretcheable::staticClassInfo()
{
    // Stretching objects default to not stretching.
    static const PropInfo props[] = {
        field<&TfrxStretcheable::StretchMode>("StretchMode", tiStretchMode).defaultsTo(smDontStretch),
    };
    static const ClassInfo info = makeClassInfo<TfrxStretcheable, TfrxView>("TfrxStretcheable", props);
    return info;
}

} // namespace xmlreports
