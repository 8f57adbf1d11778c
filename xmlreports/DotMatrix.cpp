/*
 * Fits dot-matrix report objects onto a character grid of fr1CharX by fr1CharY cells and gives
 * them a fixed monospaced font with a dot-matrix style set. The dmp helpers do the snapping and
 * the font reset. The page, text, line and command classes override their setters so each position
 * and size passes through those helpers before the base stores it. A page's style flows to its
 * objects that follow the parent font, while giving an object its own style turns its parent font
 * off. DifferenceText adds a style or command only where it differs from the reference object.
 * RegisterDotMatrixClasses registers the page class by name and puts the three object classes on
 * the palette.
 */
#include "xmlreports/DotMatrix.h"

#include "platform/Rounding.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/DesignRegistries.h"
#include "xmlreports/XmlDocument.h"
#include "xmlreports/XmlReportLibrary.h"
#include "platform/TextCodec.h"

#include <cmath>

namespace xmlreports {

using namespace platform::classlib;

namespace dmp {

double Round(double value, double cell)
{
    // Gives the nearest multiple of cell. In the default rounding mode nearbyint sends halves to
    // the even number, so with a cell of 10, 25 gives 20 and 35 gives 40.
    return std::nearbyint(value / cell) * cell;
}

// A quotient a rounding error short of a whole number counts as that
// number, so a stored position reads back where it was.
double Trunc(double value, double cell)
{
    const double q = value / cell;
    // Truncates toward zero after a nudge away from zero. With a cell of 10, 29.9999999999 gives
    // 30, 25 gives 20 and -25 gives -20.
    return std::trunc(q + std::copysign(1e-9, q)) * cell;
}

double MemoLeft(double value, TfrxAlign align)
{
    // Right-aligned text truncates and all other text rounds. With a cell of 10, 27 gives 20 when
    // right-aligned and 30 otherwise.
    return align == baRight ? Trunc(value, fr1CharX) : Round(value, fr1CharX);
}

double LineLeft(double value, TfrxAlign align)
{
    // Lines are placed on the middle of a cell. With a cell of 10, -7 gives -5; 23 gives 25 when
    // left-aligned and 15 when right-aligned.
    if (value < 0)
        return Trunc(value, fr1CharX) - fr1CharX / 2;
    if (align == baRight)
        return Round(value, fr1CharX) - fr1CharX / 2;
    return Trunc(value, fr1CharX) + fr1CharX / 2;
}

double LineTop(double value)
{
    // With a cell of 10, 17 gives 15, the middle of its row.
    return Trunc(value, fr1CharY) + fr1CharY / 2;
}

double LineWidth(double value, TfrxAlign align)
{
    // Width-aligned lines truncate and the others round. With a cell of 10, 27 gives 20 for
    // baWidth and 30 otherwise.
    return align == baWidth ? Trunc(value, fr1CharX) : Round(value, fr1CharX);
}

void ResetFont(TFont &font, TfrxDMPFontStyles styles)
{
    // The change handler is taken out, so the setters below run with no handler set. It is put
    // back afterwards without being called for the reset.
    auto notify = std::move(font.OnChange);
    font.OnChange = nullptr;
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(12);
    // Only bold, italic and underline become font style bits. The other dot-matrix styles leave
    // the screen font unchanged.
    int style = 0;
    if (styles & (1 << fsxBold))
        style |= 1 << fsBold;
    if (styles & (1 << fsxItalic))
        style |= 1 << fsItalic;
    if (styles & (1 << fsxUnderline))
        style |= 1 << fsUnderline;
    font.SetStyle(style);
    font.OnChange = std::move(notify);
}

} // namespace dmp

namespace {

QString styleDifference(TfrxDMPFontStyles styles, TfrxDMPFontStyles reference)
{
    if (styles == reference)
        return {};
    // The mask keeps the nine bits named in the style table. A set holding bits 0 and 1 writes
    // FontStyle="3".
    return QStringLiteral(" FontStyle=\"") + QString::number(styles & 0x1FF) + u'"';
}

} // namespace

// ---------------------------------------------------------------- page

TfrxDMPPage::TfrxDMPPage(TComponent *owner) : TfrxReportPage(owner)
{
    // The page's font is made the fixed monospaced font carrying the page's current style.
    dmp::ResetFont(*Font(), fontStyle_);
    // The base made A4 before this page's own paper rule could apply.
    ApplyPaperSize(PaperSize());
}

void TfrxDMPPage::snapPaper(bool cut)
{
    auto snap = [cut](double mm, double cell) {
        // Converts millimetres to report units with fr01cm, snaps them, and converts back. A cut
        // truncates, so the paper only shrinks to whole cells; otherwise the size rounds.
        const double units = mm * fr01cm;
        return (cut ? dmp::Trunc(units, cell) : dmp::Round(units, cell)) / fr01cm;
    };
    StorePaper(snap(PaperWidth(), fr1CharX), snap(PaperHeight(), fr1CharY));
}

void TfrxDMPPage::ApplyPaperWidth(double value)
{
    TfrxReportPage::ApplyPaperWidth(value);
    // The base applies the width first. The stored width is then rounded to whole columns, and the
    // height is left as it is.
    StorePaper(dmp::Round(PaperWidth() * fr01cm, fr1CharX) / fr01cm, PaperHeight());
    UpdateDimensions();
}

void TfrxDMPPage::ApplyPaperHeight(double value)
{
    TfrxReportPage::ApplyPaperHeight(value);
    // Same as for the width, but this rounds the height to whole rows.
    StorePaper(PaperWidth(), dmp::Round(PaperHeight() * fr01cm, fr1CharY) / fr01cm);
    UpdateDimensions();
}

void TfrxDMPPage::ApplyPaperSize(int value)
{
    TfrxReportPage::ApplyPaperSize(value);
    // A preset paper size rounds to the grid, whereas the defaults below truncate.
    snapPaper(false);
    UpdateDimensions();
}

void TfrxDMPPage::SetDefaults()
{
    TfrxReportPage::SetDefaults();
    // Each margin is one character cell, converted to paper units through fr01cm.
    LeftMargin = RightMargin = fr1CharX / fr01cm;
    TopMargin = BottomMargin = fr1CharY / fr01cm;
    snapPaper(true);
    UpdateDimensions();
}

void TfrxDMPPage::SetFontStyle(TfrxDMPFontStyles styles)
{
    fontStyle_ = styles;
    dmp::ResetFont(*Font(), styles);
    // Objects that follow the parent font take it again. Through the text and line overrides, they
    // also copy the page's new style.
    for (TfrxComponent *c : AllObjects())
        if (c->ParentFont())
            c->SetParentFont(true);
}

// ---------------------------------------------------------------- text

TfrxDMPMemoView::TfrxDMPMemoView(TComponent *owner) : TfrxCustomMemoView(owner)
{
    // The object starts on its own reset font, which the following lines replace when it is made
    // on a parent.
    resetFont();
    // Made on its parent (as a template loads it), the text on the page's
    // font takes that font and the page's style, not the reset one: the
    // attribute is not stored when on, so nothing sets it again.
    if (ParentFont() && Parent())
        SetParentFont(true);
}

void TfrxDMPMemoView::resetFont()
{
    dmp::ResetFont(*Font(), fontStyle_);
    // Spacing and gaps are cleared so that characters fall on the grid.
    CharSpacing = 0;
    LineSpacing = 1;
    GapX = 0;
    GapY = 0;
}

void TfrxDMPMemoView::SetFontStyle(TfrxDMPFontStyles styles)
{
    fontStyle_ = styles;
    // An object with its own style stops following the page's font. A later page style change
    // therefore passes over it, because the page only touches objects with ParentFont.
    TfrxCustomMemoView::SetParentFont(false);
    // The font is rebuilt afterwards, so it carries the new style.
    resetFont();
}

void TfrxDMPMemoView::SetLeft(double value)
{
    TfrxCustomMemoView::SetLeft(dmp::MemoLeft(value, Align));
}

void TfrxDMPMemoView::SetTop(double value)
{
    TfrxCustomMemoView::SetTop(dmp::Round(value, fr1CharY));
}

void TfrxDMPMemoView::SetWidth(double value)
{
    TfrxCustomMemoView::SetWidth(dmp::Round(value, fr1CharX));
}

void TfrxDMPMemoView::SetHeight(double value)
{
    TfrxCustomMemoView::SetHeight(dmp::Round(value, fr1CharY));
}

void TfrxDMPMemoView::SetParentFont(bool on)
{
    TfrxCustomMemoView::SetParentFont(on);
    // Only turning the parent font on copies the page's style. Turning it off, or being on a page
    // that is not a dot-matrix page, keeps the current style.
    if (on)
        if (auto *page = dynamic_cast<TfrxDMPPage *>(Page()))
            fontStyle_ = page->FontStyle();
}

QString TfrxDMPMemoView::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxCustomMemoView::DifferenceText(reference);
    // The style is compared only against another dot-matrix text object.
    if (auto *r = dynamic_cast<const TfrxDMPMemoView *>(reference))
        s += styleDifference(fontStyle_, r->fontStyle_);
    return s;
}

void TfrxDMPMemoView::DrawFrame()
{
    using platform::roundToInt;
    // Widens the frame rectangle by half a cell on every side and converts it to device pixels
    // with the drawing scale and offset before the base draws it.
    draw().r.x = roundToInt((AbsLeft() - fr1CharX / 2) * draw().scaleX + draw().offsetX);
    draw().r.y = roundToInt((AbsTop() - fr1CharY / 2) * draw().scaleY + draw().offsetY);
    draw().r.x1 = roundToInt((AbsLeft() + Width() + fr1CharX / 2) * draw().scaleX + draw().offsetX);
    draw().r.y1 = roundToInt((AbsTop() + Height() + fr1CharY / 2) * draw().scaleY + draw().offsetY);
    // The sizes are worked out again so they match the widened corners.
    draw().r.dx = draw().r.x1 - draw().r.x;
    draw().r.dy = draw().r.y1 - draw().r.y;
    TfrxCustomMemoView::DrawFrame();
}

double TfrxDMPMemoView::CalcHeight()
{
    // Automatic sizes are rounded to whole rows and columns too.
    return dmp::Round(TfrxCustomMemoView::CalcHeight(), fr1CharY);
}

double TfrxDMPMemoView::CalcWidth()
{
    return dmp::Round(TfrxCustomMemoView::CalcWidth(), fr1CharX);
}

// ---------------------------------------------------------------- line

void TfrxDMPLineView::SetFontStyle(TfrxDMPFontStyles styles)
{
    fontStyle_ = styles;
    // A line has no font to reset, so setting its style only stops it following the parent font.
    TfrxCustomLineView::SetParentFont(false);
}

void TfrxDMPLineView::SetLeft(double value)
{
    // Lines are placed on cell middles through the dmp line helpers.
    TfrxCustomLineView::SetLeft(dmp::LineLeft(value, Align));
}

void TfrxDMPLineView::SetTop(double value)
{
    TfrxCustomLineView::SetTop(dmp::LineTop(value));
}

void TfrxDMPLineView::SetWidth(double value)
{
    TfrxCustomLineView::SetWidth(dmp::LineWidth(value, Align));
}

void TfrxDMPLineView::SetParentFont(bool on)
{
    TfrxCustomLineView::SetParentFont(on);
    if (on)
        if (auto *page = dynamic_cast<TfrxDMPPage *>(Page()))
            fontStyle_ = page->FontStyle();
}

QString TfrxDMPLineView::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxCustomLineView::DifferenceText(reference);
    if (auto *r = dynamic_cast<const TfrxDMPLineView *>(reference))
        s += styleDifference(fontStyle_, r->fontStyle_);
    return s;
}

// ---------------------------------------------------------------- command

void TfrxDMPCommand::SetLeft(double value)
{
    // Commands are placed on the grid by rounding, with no half-cell offset.
    TfrxView::SetLeft(dmp::Round(value, fr1CharX));
}

void TfrxDMPCommand::SetTop(double value)
{
    TfrxView::SetTop(dmp::Round(value, fr1CharY));
}

QString TfrxDMPCommand::DifferenceText(const TfrxComponent *reference) const
{
    QString s = TfrxView::DifferenceText(reference);
    if (auto *r = dynamic_cast<const TfrxDMPCommand *>(reference); r && r->Command != Command)
        s += QStringLiteral(" Command=\"") + platform::fromCp1251(EscapeXMLString(Command)) + u'"';
    return s;
}

// ---------------------------------------------------------------- tables

namespace {

// Each name's place in this table is its bit in the style set.
const char *const kDMPFontStyleNames[] = {"fsxBold",       "fsxItalic",    "fsxUnderline",
                                          "fsxSuperScript", "fsxSubScript", "fsxCondensed",
                                          "fsxWide",       "fsx12cpi",     "fsx15cpi"};
constexpr TypeInfo tiDMPFontStyle{"TfrxDMPFontStyle", Kind::Enum, kDMPFontStyleNames};
constexpr TypeInfo tiDMPFontStyles{"TfrxDMPFontStyles", Kind::Set, {}, &tiDMPFontStyle};

bool styleStored(const TObject &o)
{
    // The style is stored only when the object does not follow the parent font; otherwise it comes
    // from the page.
    return !static_cast<const TfrxComponent &>(o).ParentFont();
}

// The text object publishes these of the memo's properties, as the memo
// declares them.
PropInfo memoProperty(const char *name)
{
    // The lookup runs while the static table is being built, so a memo property that cannot be
    // found stops the program the first time the class info is asked for.
    const PropInfo *p = TfrxMemoView::staticClassInfo().find(QString::fromLatin1(name));
    if (!p)
        qFatal("TfrxMemoView publishes no %s", name);
    return *p;
}

} // namespace

const ClassInfo &TfrxDMPPage::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxDMPPage::FontStyle, &TfrxDMPPage::SetFontStyle>("FontStyle", tiDMPFontStyles).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TfrxDMPPage, TfrxReportPage>("TfrxDMPPage", props);
    return info;
}

const ClassInfo &TfrxDMPMemoView::staticClassInfo()
{
    static const PropInfo props[] = {
        memoProperty("AutoWidth"),
        memoProperty("AllowExpressions"),
        memoProperty("DataField"),
        memoProperty("DataSet"),
        memoProperty("DataSetName"),
        memoProperty("DisplayFormat"),
        memoProperty("ExpressionDelimiters"),
        memoProperty("FlowTo"),
        property<&TfrxDMPMemoView::FontStyle, &TfrxDMPMemoView::SetFontStyle>("FontStyle", tiDMPFontStyles)
            .storedIf(styleStored),
        memoProperty("Frame"),
        memoProperty("HAlign"),
        memoProperty("HideZeros"),
        memoProperty("Memo"),
        memoProperty("ParentFont"),
        memoProperty("RTLReading"),
        memoProperty("SuppressRepeated"),
        memoProperty("WordWrap"),
        memoProperty("VAlign"),
    };
    static const ClassInfo info = makeClassInfo<TfrxDMPMemoView, TfrxCustomMemoView>("TfrxDMPMemoView", props);
    return info;
}

const ClassInfo &TfrxDMPLineView::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxDMPLineView::FontStyle, &TfrxDMPLineView::SetFontStyle>("FontStyle", tiDMPFontStyles)
            .storedIf(styleStored),
        property<&TfrxComponent::ParentFont, &TfrxComponent::SetParentFont>("ParentFont", tiBoolean),
    };
    static const ClassInfo info = makeClassInfo<TfrxDMPLineView, TfrxCustomLineView>("TfrxDMPLineView", props);
    return info;
}

const ClassInfo &TfrxDMPCommand::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxDMPCommand::Command>("Command", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxDMPCommand, TfrxView>("TfrxDMPCommand", props);
    return info;
}

void RegisterDotMatrixClasses(XmlReportLibrary &library)
{
    // The page class is only registered by name and does not get a palette item.
    registerClass(TfrxDMPPage::staticClassInfo());
    // A class already there with the same number is not added again.
    TfrxObjectCollection &objects = library.ObjectRegistry();
    // Each palette item has no bitmap, empty texts and number 0; the last argument is the image
    // index.
    objects.Register(&TfrxDMPMemoView::staticClassInfo(), nullptr, {}, {}, 0, 2);
    objects.Register(&TfrxDMPLineView::staticClassInfo(), nullptr, {}, {}, 0, 5);
    objects.Register(&TfrxDMPCommand::staticClassInfo(), nullptr, {}, {}, 0, 53);
}

} // namespace xmlreports
