#include "xmlreports/Views.h"

#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/SystemColors.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlDocument.h"

#include <cmath>
#include <cstdlib>

namespace xmlreports {

using namespace platform::classlib;
namespace gdi = platform::gdi;

namespace {

int roundInt(double v)
{
    return static_cast<int>(std::lround(v));
}

QString pair(const QString &key, const QString &value)
{
    return u' ' + key + QStringLiteral("=\"") + value + u'"';
}

QString escaped(const QString &text)
{
    return platform::fromCp1251(EscapeXMLText(platform::toCp1251(text)));
}

} // namespace

gdi::Color ViewColor(int stored)
{
    return gdi::resolveColor(static_cast<std::uint32_t>(stored));
}

void SetViewPen(gdi::Canvas &canvas, int style, int width, int color)
{
    canvas.setPen(gdi::Pen{style, width, ViewColor(color)});
}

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

TfrxView::TfrxView(TComponent *owner) : TfrxReportComponent(owner), frame_(std::make_unique<TfrxFrame>()) {}

TfrxView::~TfrxView()
{
    if (dataSet_)
        RemoveFreeNotification(dataSet_);
}

void TfrxView::SetDataSet(TfrxDataSet *dataSet)
{
    if (dataSet_ && dataSet_ != dataSet)
        RemoveFreeNotification(dataSet_);
    dataSet_ = dataSet;
    dataSetName_ = dataSet ? dataSet->UserName() : QString();
    if (dataSet_)
        FreeNotification(dataSet_);
}

QString TfrxView::DataSetName() const
{
    return dataSet_ ? dataSet_->UserName() : dataSetName_;
}

void TfrxView::SetDataSetName(const QString &name)
{
    TfrxDataSet *old = dataSet_;
    dataSetName_ = name;
    dataSet_ = FindDataSet(dataSet_, name, Report());
    if (old && old != dataSet_)
        RemoveFreeNotification(old);
    if (dataSet_)
        FreeNotification(dataSet_);
}

bool TfrxView::IsDataField() const
{
    return dataSet_ && !DataField.isEmpty();
}

void TfrxView::Notification(TComponent *component, Operation operation)
{
    TfrxReportComponent::Notification(component, operation);
    if (operation == Operation::Remove && static_cast<TComponent *>(dataSet_) == component)
        dataSet_ = nullptr;
}

void TfrxView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawFrame();
}

void TfrxView::BeginDraw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    canvas_ = &canvas;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    r_.x = roundInt(offsetX + scaleX * AbsLeft());
    r_.y = roundInt(offsetY + scaleY * AbsTop());
    r_.x1 = roundInt(offsetX + scaleX * (AbsLeft() + Width()));
    r_.y1 = roundInt(offsetY + scaleY * (AbsTop() + Height()));
    // The shadow is drawn inside the object's bounds.
    if (frame_->DropShadow) {
        r_.x1 -= roundInt(scaleX * frame_->ShadowWidth);
        r_.y1 -= roundInt(scaleY * frame_->ShadowWidth);
    }
    r_.dx = r_.x1 - r_.x;
    r_.dy = r_.y1 - r_.y;
    r_.fw = roundInt(scaleX * frame_->Width);
}

void TfrxView::DrawBackground()
{
    gdi::Canvas &c = *canvas_;
    if (Color != clTransparent) {
        setBrush(c, bsSolid, Color);
        c.patBlt(r_.x, r_.y, r_.dx, r_.dy, gdi::PATCOPY);
    }
    // A clear brush has no hatch to draw (its number less two is no hatch).
    if (BrushStyle != bsSolid && BrushStyle != bsClear) {
        setBrush(c, BrushStyle, frame_->Color);
        c.rectangle({r_.x, r_.y, r_.x1 + 1, r_.y1 + 1});
    }
}

void TfrxView::DrawLine(int x, int y, int x1, int y1, int w)
{
    gdi::Canvas &c = *canvas_;
    if (w == 0)
        w = 1;
    const bool across = std::abs(y1 - y) < std::abs(x1 - x);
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
    gdi::Canvas &c = *canvas_;
    const TfrxFrame &f = *frame_;
    const int x = r_.x, y = r_.y, x1 = r_.x1, y1 = r_.y1, fw = r_.fw;
    if (f.DropShadow) {
        setPen(c, gdi::PS_SOLID, 1, f.ShadowColor);
        const int a = roundInt(f.ShadowWidth * scaleX_);
        DrawLine(x1 + a / 2, y + a, x1 + a / 2, y1, a);
        const int b = roundInt(f.ShadowWidth * scaleY_);
        DrawLine(x + b, y1 + b / 2, x1 + b, y1 + b / 2, b);
    }
    if (f.Typ == 0 || f.Color == clTransparent || f.Width == 0)
        return;

    const bool dashed = f.Style >= fsDash && f.Style <= fsDashDotDot;
    if (dashed)
        setPen(c, f.Style, 1, f.Color);
    else
        setPen(c, gdi::PS_SOLID, fw, f.Color);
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
        if (f.Style == fsSolid) {
            segment(ax, ay, bx, by);
        } else if (dashed) {
            DrawLine(ax, ay, bx, by, fw);
        } else {
            // Along the side: the unit step from start to end.
            const int ux = ox == 0 ? 1 : 0, uy = oy == 0 ? 1 : 0;
            const int s0 = before ? fw : 0, s1 = after ? fw : 0;
            segment(ax + ox * fw - ux * s0, ay + oy * fw - uy * s0, bx + ox * fw + ux * s1, by + oy * fw + uy * s1);
            segment(ax - ox * fw + ux * s0, ay - oy * fw + uy * s0, bx - ox * fw - ux * s1, by - oy * fw - uy * s1);
            if (Color != clTransparent) {
                setPen(c, gdi::PS_SOLID, fw, Color);
                segment(ax, ay, bx, by);
                setPen(c, gdi::PS_SOLID, fw, f.Color);
            }
        }
    };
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
    auto *report = dynamic_cast<TfrxReport *>(Report());
    if (!report)
        return source;
    QString text = source;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != u'[') {
            ++i;
            continue;
        }
        int start = i, end = i;
        const QString inside = ExtractBracketed(text, QStringLiteral("["), QStringLiteral("]"), start, end);
        if (end == start)
            break; // unterminated: the rest stays as it is
        const QString value = report->Calc(inside).toString();
        text.replace(start, end - start + 1, value);
        i = start + value.size();
    }
    return text;
}

void TfrxView::PrePrint()
{
    TfrxReportComponent::PrePrint();
    savedTagStr_ = TagStr;
    savedURL_ = URL;
}

void TfrxView::FetchData()
{
    if (TagStr.contains(u'['))
        TagStr = ExpandBrackets(TagStr);
    if (URL.contains(u'['))
        URL = ExpandBrackets(URL);
}

void TfrxView::PostPrint()
{
    TfrxReportComponent::PostPrint();
    TagStr = savedTagStr_;
    URL = savedURL_;
}

QString TfrxView::ViewDifferenceText(const TfrxView &r) const
{
    QString s;
    if (BrushStyle != r.BrushStyle)
        s += pair(QStringLiteral("BrushStyle"), QString::number(int(BrushStyle)));
    if (Align != r.Align)
        s += pair(QStringLiteral("Align"), QString::number(int(Align)));
    if (Color != r.Color)
        s += pair(QStringLiteral("Color"), QString::number(Color));
    s += frame_->FrameDifferenceText(*r.frame_);
    if (Cursor != r.Cursor)
        s += pair(QStringLiteral("Cursor"), QString::number(Cursor));
    if (Printable != r.Printable)
        s += pair(QStringLiteral("Printable"), Printable ? QStringLiteral("1") : QStringLiteral("0"));
    if (TagStr != r.TagStr)
        s += pair(QStringLiteral("TagStr"), escaped(TagStr));
    if (URL != r.URL)
        s += pair(QStringLiteral("URL"), escaped(URL));
    return s;
}

QString TfrxView::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxReportComponent::DifferenceText(reference);
    if (auto *r = dynamic_cast<const TfrxView *>(reference))
        s += ViewDifferenceText(*r);
    return s;
}

// ---------------------------------------------------------------- tables

namespace {

const char *const kAlignNames[] = {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"};
constexpr TypeInfo tiAlign{"TfrxAlign", Kind::Enum, kAlignNames};
const char *const kShiftModeNames[] = {"smDontShift", "smAlways", "smWhenOverlapped"};
constexpr TypeInfo tiShiftMode{"TfrxShiftMode", Kind::Enum, kShiftModeNames};
const char *const kStretchModeNames[] = {"smDontStretch", "smActualHeight", "smMaxHeight"};
constexpr TypeInfo tiStretchMode{"TfrxStretchMode", Kind::Enum, kStretchModeNames};
const char *const kRestrictionNames[] = {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete"};
constexpr TypeInfo tiRestriction{"TfrxRestriction", Kind::Enum, kRestrictionNames};
constexpr TypeInfo tiRestrictions{"TfrxRestrictions", Kind::Set, {}, &tiRestriction};
constexpr TypeInfo tiNotifyName{"TfrxNotifyEvent", Kind::String};

} // namespace

// Views publish no property of their own beyond these; the descendants add
// theirs (the view tables in the view units).
const ClassInfo &TfrxView::staticClassInfo()
{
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
        field<&TfrxView::OnAfterData>("OnAfterData", tiNotifyName),
        field<&TfrxView::OnAfterPrint>("OnAfterPrint", tiNotifyName),
        field<&TfrxView::OnBeforePrint>("OnBeforePrint", tiNotifyName),
        field<&TfrxView::OnPreviewClick>("OnPreviewClick", tiNotifyName),
    };
    static const ClassInfo info = makeClassInfo<TfrxView, TfrxReportComponent>("TfrxView", props);
    return info;
}

const ClassInfo &TfrxStretcheable::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxStretcheable::StretchMode>("StretchMode", tiStretchMode).defaultsTo(smDontStretch),
    };
    static const ClassInfo info = makeClassInfo<TfrxStretcheable, TfrxView>("TfrxStretcheable", props);
    return info;
}

} // namespace xmlreports
