/*
 * Implements the report's pages. A report page keeps paper width, height, size number, orientation
 * and margins, and derives its own width and height from the paper through fr01cm each time one of
 * these changes. It records the subreports that show it, so its destructor can detach them. It
 * also lays out its bands inside the area left between the margins. A dialog page mirrors its
 * bounds, caption, color and font onto a form built by the library's dialog factory. It forwards
 * close and key events to the report's script handlers, passing a variant array whose changed
 * elements are read back afterwards.
 */
#include "xmlreports/Pages.h"

#include "platform/NumberFormat.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "platform/Rounding.h"
#include "platform/TextFormat.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlReportLibrary.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace xmlreports {

using namespace platform::classlib;

// ---------------------------------------------------------------- report page

TfrxReportPage::TfrxReportPage(TComponent *owner)
    : TfrxPage(owner), background_(std::make_unique<TfrxPictureView>()),
      columnPositions_(std::make_unique<TStringList>()), hGuides_(std::make_unique<TStringList>()),
      vGuides_(std::make_unique<TStringList>())
{
    // The background is transparent and stretched without keeping its proportions, because
    // DrawPageBackground sizes it to the area between the margins.
    background_->Color = clTransparent;
    background_->KeepAspectRatio = false;
    // Applies the default paper at construction, so the paper dimensions and the page's own width
    // and height are set from the start.
    ApplyPaperSize(kA4Paper);
}

TfrxReportPage::~TfrxReportPage()
{
    // Every subreport naming the page forgets it now: those lying on the
    // page itself are freed after this, and must not reach back into it.
    const std::vector<TfrxSubreport *> shownBy = std::move(shownBy_);
    // A moved-from vector is only valid with unspecified contents. Clearing makes it truly empty,
    // so any RemoveShownBy arriving during the loop works on this empty member and not on the copy
    // being iterated.
    shownBy_.clear();
    for (TfrxSubreport *subreport : shownBy)
        subreport->PageGone(this);
    subReport_ = nullptr;
    dataSet_.Release(*this);
}

// Adds each subreport once, however often it is reported.
void TfrxReportPage::AddShownBy(TfrxSubreport *subreport)
{
    if (std::find(shownBy_.begin(), shownBy_.end(), subreport) == shownBy_.end())
        shownBy_.push_back(subreport);
}

// Removes every occurrence. When the removed subreport was the current one, the most recently
// added remaining subreport takes its place, or null when none is left.
void TfrxReportPage::RemoveShownBy(TfrxSubreport *subreport)
{
    shownBy_.erase(std::remove(shownBy_.begin(), shownBy_.end(), subreport), shownBy_.end());
    if (subReport_ == subreport)
        subReport_ = shownBy_.empty() ? nullptr : shownBy_.back();
}

// Rounds to whole units. For example, a paper width that scales to 793.7 gives a page width of
// 794.
void TfrxReportPage::UpdateDimensions()
{
    SetWidth(std::round(paperWidth_ * fr01cm));
    SetHeight(std::round(paperHeight_ * fr01cm));
}

// Returns early when the orientation is unchanged; otherwise the paper would swap and the margins
// would rotate a second time. Example: portrait margins L10 R20 T30 B40 become landscape L30 R40
// T20 B10. Switching back gives L10 R20 T30 B40 again.
void TfrxReportPage::SetOrientation(TPrinterOrientation value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    std::swap(paperWidth_, paperHeight_);
    const double l = LeftMargin, r = RightMargin, t = TopMargin, b = BottomMargin;
    if (value == poLandscape) {
        LeftMargin = t;
        RightMargin = b;
        TopMargin = r;
        BottomMargin = l;
    } else {
        LeftMargin = b;
        RightMargin = t;
        TopMargin = l;
        BottomMargin = r;
    }
    UpdateDimensions();
}

// An explicit width no longer matches a numbered paper, so the size is marked custom.
void TfrxReportPage::ApplyPaperWidth(double value)
{
    paperWidth_ = value;
    paperSize_ = kCustomPaper;
    UpdateDimensions();
}

// Likewise for the height: the paper becomes custom and the page's dimensions follow.
void TfrxReportPage::ApplyPaperHeight(double value)
{
    paperHeight_ = value;
    paperSize_ = kCustomPaper;
    UpdateDimensions();
}

// Only a number below kCustomPaper with known dimensions changes the paper, and in landscape those
// dimensions are swapped. Any other number is still stored, but the current width and height are
// kept.
void TfrxReportPage::ApplyPaperSize(int value)
{
    paperSize_ = value;
    double w = 0, h = 0;
    if (value < kCustomPaper && PaperDimensions(value, w, h)) {
        if (orientation_ == poLandscape)
            std::swap(w, h);
        paperWidth_ = w;
        paperHeight_ = h;
    }
    UpdateDimensions();
}

// Every margin becomes 10. The paper number, dimensions and orientation are taken from the
// library's current printer, when both the library and a printer exist; otherwise the paper is
// left unchanged.
void TfrxReportPage::SetDefaults()
{
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    XmlReportLibrary *library = Library();
    if (TfrxCustomPrinter *printer = library ? library->Printers().CurrentPrinter() : nullptr) {
        paperSize_ = printer->Paper;
        paperWidth_ = printer->PaperWidth;
        paperHeight_ = printer->PaperHeight;
        orientation_ = printer->Orientation;
    }
    UpdateDimensions();
}

// A count above kMaxColumns throws with a message naming the page, the requested count and the
// maximum. Nothing is changed in that case.
void TfrxReportPage::SetColumns(int count)
{
    if (count > kMaxColumns)
        throw ReportException(platform::format(
            LibraryText(Library(), QStringLiteral("enPageColumns")),
            {platform::FormatArg(Name()), platform::FormatArg(QString::number(count)),
             platform::FormatArg(QString::number(kMaxColumns))}));
    columns_ = count;
    columnPositions_->Clear();
    // A zero or negative count leaves the positions empty and ColumnWidth untouched.
    if (count <= 0)
        return;
    // Example: paper width 210 with margins 10 and 10 and a count of 2 gives a ColumnWidth of 95
    // and the positions "0" and "95".
    ColumnWidth = (paperWidth_ - LeftMargin - RightMargin) / count;
    for (int i = 0; i < count; ++i)
        columnPositions_->Add(platform::floatToStr(i * ColumnWidth));
}

void TfrxReportPage::Notification(TComponent *component, Operation operation)
{
    // Every removed component is also passed to dataSet_.Forget after the base handling.
    TfrxPage::Notification(component, operation);
    if (operation == Operation::Remove)
        dataSet_.Forget(component);
}

void TfrxReportPage::ArrangeAlignedChildren()
{
    // The page is shrunk to the area between the margins, without rounding, so aligned children
    // and the band stretching below measure against that area. UpdateDimensions at the end
    // restores the full paper size, so this order must stay.
    SetWidth((paperWidth_ - LeftMargin - RightMargin) * fr01cm);
    SetHeight((paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    TfrxPage::ArrangeAlignedChildren();
    for (TfrxComponent *c : Objects()) {
        auto *band = dynamic_cast<TfrxBand *>(c);
        if (!band)
            continue;
        // Vertical bands stretch down to the bottom of the area, and other bands stretch across to
        // its right edge.
        if (band->Vertical)
            band->SetHeight(Height() - band->Top());
        else
            band->SetWidth(Width() - band->Left());
        if (band->Width() > Width())
            band->SetWidth(Width());
        // A band that may split keeps its height: what lies below the page
        // goes on to the next one.
        if (band->Height() > Height() && !band->AllowSplit)
            band->SetHeight(Height());
        band->ArrangeAlignedChildren();
    }
    UpdateDimensions();
}

// Returns the first object, in Objects() order, whose class inherits from kind, or nullptr when
// none does.
TfrxComponent *TfrxReportPage::FindBand(const ClassInfo &kind) const
{
    for (TfrxComponent *c : Objects())
        if (c->inheritsFrom(kind))
            return c;
    return nullptr;
}

void TfrxReportPage::DrawPageBackground(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                                        double offsetY)
{
    // Sizes the background to the area between the margins. The drawing offset adds the left and
    // top margins converted with fr01cm and scaled, so the picture starts inside the margins.
    background_->SetBounds(0, 0, (paperWidth_ - LeftMargin - RightMargin) * fr01cm,
                           (paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    background_->Draw(canvas, scaleX, scaleY, offsetX + LeftMargin * fr01cm * scaleX,
                      offsetY + TopMargin * fr01cm * scaleY);
}

// ---------------------------------------------------------------- dialog page

namespace {

// Builds a one-dimensional variant array indexed from 0. For example, two values give bounds 0 to
// 1. Script handlers can change the elements in place.
platform::Variant arguments(std::initializer_list<platform::Variant> values)
{
    const platform::VarBound bound{0, static_cast<int>(values.size()) - 1};
    platform::Variant args = platform::Variant::array(std::span<const platform::VarBound>(&bound, 1));
    int i = 0;
    for (const platform::Variant &v : values) {
        const int index[1] = {i++};
        args.arrayPut(index, v);
    }
    return args;
}

// Reads one element back, typically after a script handler has run and may have changed it.
platform::Variant argument(const platform::Variant &args, int i)
{
    const int index[1] = {i};
    return args.arrayGet(index);
}

} // namespace

TfrxDialogPage::TfrxDialogPage(TComponent *owner) : TfrxPage(owner)
{
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    // The form is built only when there is a library with a DialogPages factory. Otherwise form_
    // stays empty: the form calls below do nothing, and ShowModal and ModalResult return 0.
    if (XmlReportLibrary *library = Library(); library && library->DialogPages)
        form_ = library->DialogPages->MakeForm(*this);
}

TfrxDialogPage::~TfrxDialogPage()
{
    // While a library exists, its recursive GlobalLock is held during teardown. A
    // default-constructed unique_lock owns nothing, so without a library no lock is taken. Clear
    // runs before the form is destroyed.
    XmlReportLibrary *library = Library();
    std::unique_lock<std::recursive_mutex> lock;
    if (library)
        lock = std::unique_lock(library->GlobalLock);
    Clear();
    form_.reset();
}

// Rounds half to even: 10.5 gives 10 and 11.5 gives 12.
void TfrxDialogPage::boundsToForm()
{
    if (form_)
        form_->SetBounds(int(platform::roundHalfEven(Left())), int(platform::roundHalfEven(Top())),
                         int(platform::roundHalfEven(Width())), int(platform::roundHalfEven(Height())));
}

// Each bounds setter updates the page first and then pushes all four bounds to the form.
void TfrxDialogPage::SetLeft(double value)
{
    TfrxPage::SetLeft(value);
    boundsToForm();
}

void TfrxDialogPage::SetTop(double value)
{
    TfrxPage::SetTop(value);
    boundsToForm();
}

void TfrxDialogPage::SetWidth(double value)
{
    TfrxPage::SetWidth(value);
    boundsToForm();
}

void TfrxDialogPage::SetHeight(double value)
{
    TfrxPage::SetHeight(value);
    boundsToForm();
}

// The caption is stored even without a form, so the published property still reads it back.
void TfrxDialogPage::SetCaption(const QString &caption)
{
    caption_ = caption;
    if (form_)
        form_->SetCaption(caption);
}

// The color is kept in the same way and also applied to the form when one exists.
void TfrxDialogPage::SetColor(int color)
{
    color_ = color;
    if (form_)
        form_->SetColor(color);
}

// After the base handling, the form receives the page's current font.
void TfrxDialogPage::FontChangeNotify()
{
    TfrxPage::FontChangeNotify();
    if (form_)
        form_->SetFont(ConstFont());
}

int TfrxDialogPage::ShowModal()
{
    return form_ ? form_->ShowModal(BorderStyle, Position, WindowState) : 0;
}

int TfrxDialogPage::ModalResult() const
{
    return form_ ? form_->ModalResult() : 0;
}

void TfrxDialogPage::SetModalResult(int value)
{
    if (form_)
        form_->SetModalResult(value);
}

// Runs only when the page's report is a TfrxReport; otherwise the event is silently skipped.
void TfrxDialogPage::RunFormEvent(const QString &procedure)
{
    if (auto *report = dynamic_cast<TfrxReport *>(Report()))
        report->RunScriptHandler(this, procedure, true);
}

// Element 0 of the arguments is the handle and element 1 is canClose. The script's value of
// element 1 replaces canClose. Without a report or a handler name, canClose is left as it was.
void TfrxDialogPage::CloseQuery(bool &canClose)
{
    auto *report = dynamic_cast<TfrxReport *>(Report());
    if (!report || OnCloseQuery.isEmpty())
        return;
    platform::Variant args = arguments({platform::Variant(qint64(handle())), platform::Variant(canClose)});
    report->RunScriptHandlerWithParams(OnCloseQuery, args, true);
    canClose = argument(args, 1).toBool();
}

// The key is sent masked to its low 16 bits and shift to its low 8. Only the key is read back from
// element 1, masked to 16 bits again. Shift changes made by the script are ignored.
void TfrxDialogPage::keyEvent(const QString &procedure, int &key, int shift)
{
    auto *report = dynamic_cast<TfrxReport *>(Report());
    if (!report || procedure.isEmpty())
        return;
    platform::Variant args = arguments({platform::Variant(qint64(handle())), platform::Variant(key & 0xFFFF),
                                        platform::Variant(shift & 0xFF)});
    report->RunScriptHandlerWithParams(procedure, args, true);
    key = static_cast<int>(argument(args, 1).toInt64() & 0xFFFF);
}

// The character travels as a one-character string. The first character of the returned string
// becomes the new key, and an empty string gives a null QChar.
void TfrxDialogPage::KeyPress(QChar &key)
{
    auto *report = dynamic_cast<TfrxReport *>(Report());
    if (!report || OnKeyPress.isEmpty())
        return;
    platform::Variant args = arguments({platform::Variant(qint64(handle())), platform::Variant(QString(key))});
    report->RunScriptHandlerWithParams(OnKeyPress, args, true);
    const QString text = argument(args, 1).toString();
    key = text.isEmpty() ? QChar() : text.front();
}

// ---------------------------------------------------------------- tables

namespace {

// These name tables sit at the positions of their enumerators, which the published defaults below
// rely on.
const char *const kDuplexNames[] = {"dmNone", "dmVertical", "dmHorizontal", "dmSimplex"};
constexpr TypeInfo tiDuplex{"TfrxDuplexMode", Kind::Enum, kDuplexNames};
const char *const kBorderStyleNames[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                                         "bsSizeToolWin"};
constexpr TypeInfo tiFormBorderStyle{"TFormBorderStyle", Kind::Enum, kBorderStyleNames};
const char *const kPositionNames[] = {"poDesigned",      "poDefault",        "poDefaultPosOnly",
                                      "poDefaultSizeOnly", "poScreenCenter",   "poDesktopCenter",
                                      "poMainFormCenter",  "poOwnerFormCenter"};
constexpr TypeInfo tiPosition{"TPosition", Kind::Enum, kPositionNames};
const char *const kWindowStateNames[] = {"wsNormal", "wsMinimized", "wsMaximized"};
constexpr TypeInfo tiWindowState{"TWindowState", Kind::Enum, kWindowStateNames};

} // namespace

const ClassInfo &TfrxPage::staticClassInfo()
{
    // Every page publishes its font and its visibility; visibility defaults to true.
    static const PropInfo props[] = {
        property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFrxFont),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TfrxPage, TfrxComponent>("TfrxPage", props);
    return info;
}

const ClassInfo &TfrxReportPage::staticClassInfo()
{
    // Orientation, the paper values and Columns are published through setters rather than plain
    // fields. SetColumns recomputes ColumnWidth and ColumnPositions from the count.
    static const PropInfo props[] = {
        property<&TfrxReportPage::Orientation, &TfrxReportPage::SetOrientation>("Orientation",
                                                                                tiPrinterOrientation)
            .defaultsTo(poPortrait),
        property<&TfrxReportPage::PaperWidth, &TfrxReportPage::SetPaperWidth>("PaperWidth", tiExtended),
        property<&TfrxReportPage::PaperHeight, &TfrxReportPage::SetPaperHeight>("PaperHeight", tiExtended),
        property<&TfrxReportPage::PaperSize, &TfrxReportPage::SetPaperSize>("PaperSize", tiInteger),
        field<&TfrxReportPage::LeftMargin>("LeftMargin", tiExtended),
        field<&TfrxReportPage::RightMargin>("RightMargin", tiExtended),
        field<&TfrxReportPage::TopMargin>("TopMargin", tiExtended),
        field<&TfrxReportPage::BottomMargin>("BottomMargin", tiExtended),
        field<&TfrxReportPage::MirrorMargins>("MirrorMargins", tiBoolean).defaultsTo(0),
        property<&TfrxReportPage::Columns, &TfrxReportPage::SetColumns>("Columns", tiInteger).defaultsTo(0),
        field<&TfrxReportPage::ColumnWidth>("ColumnWidth", tiExtended),
        property<&TfrxReportPage::ColumnPositions, &TfrxReportPage::SetColumnPositions>("ColumnPositions",
                                                                                      tiStrings),
        field<&TfrxReportPage::Bin>("Bin", tiInteger).defaultsTo(kAutoBin),
        field<&TfrxReportPage::BinOtherPages>("BinOtherPages", tiInteger).defaultsTo(kAutoBin),
        property<&TfrxReportPage::BackPicture, &TfrxReportPage::SetBackPicture>("BackPicture", tiPicture),
        property<&TfrxReportPage::Color, &TfrxReportPage::SetColor>("Color", tiColor).defaultsTo(clTransparent),
        property<&TfrxReportPage::DataSet, &TfrxReportPage::SetDataSet>("DataSet", tiViewDataSet),
        property<&TfrxReportPage::DataSetName, &TfrxReportPage::SetDataSetName>("DataSetName", tiString),
        field<&TfrxReportPage::Duplex>("Duplex", tiDuplex).defaultsTo(dmNone),
        property<&TfrxReportPage::Frame, &TfrxReportPage::SetFrame>("Frame", tiFrame),
        field<&TfrxReportPage::LargeDesignHeight>("LargeDesignHeight", tiBoolean).defaultsTo(0),
        field<&TfrxReportPage::OutlineText>("OutlineText", tiString),
        field<&TfrxReportPage::PrintIfEmpty>("PrintIfEmpty", tiBoolean).defaultsTo(1),
        field<&TfrxReportPage::PrintOnPreviousPage>("PrintOnPreviousPage", tiBoolean).defaultsTo(0),
        field<&TfrxReportPage::TitleBeforeHeader>("TitleBeforeHeader", tiBoolean).defaultsTo(1),
        property<&TfrxReportPage::HGuides, &TfrxReportPage::SetHGuides>("HGuides", tiStrings),
        property<&TfrxReportPage::VGuides, &TfrxReportPage::SetVGuides>("VGuides", tiStrings),
        field<&TfrxReportPage::OnAfterPrint>("OnAfterPrint", tiNotifyName),
        field<&TfrxReportPage::OnBeforePrint>("OnBeforePrint", tiNotifyName),
        field<&TfrxReportPage::OnManualBuild>("OnManualBuild", tiNotifyName),
    };
    static const ClassInfo info = makeClassInfo<TfrxReportPage, TfrxPage>("TfrxReportPage", props);
    return info;
}

const ClassInfo &TfrxDialogPage::staticClassInfo()
{
    // The bounds use TfrxComponent's getters and setters. Caption and Color use this page's
    // setters, which also update the form. The On... entries hold handler names for the report's
    // script.
    static const PropInfo props[] = {
        field<&TfrxDialogPage::BorderStyle>("BorderStyle", tiFormBorderStyle).defaultsTo(bsSizeable),
        property<&TfrxDialogPage::Caption, &TfrxDialogPage::SetCaption>("Caption", tiString),
        property<&TfrxDialogPage::Color, &TfrxDialogPage::SetColor>("Color", tiColor)
            .defaultsTo(static_cast<int>(0xFF00000Fu)),
        property<&TfrxComponent::Height, &TfrxComponent::SetHeight>("Height", tiExtended),
        property<&TfrxComponent::Left, &TfrxComponent::SetLeft>("Left", tiExtended),
        field<&TfrxDialogPage::Position>("Position", tiPosition).defaultsTo(poScreenCenter),
        property<&TfrxComponent::Top, &TfrxComponent::SetTop>("Top", tiExtended),
        property<&TfrxComponent::Width, &TfrxComponent::SetWidth>("Width", tiExtended),
        field<&TfrxDialogPage::WindowState>("WindowState", tiWindowState).defaultsTo(wsNormal),
        field<&TfrxDialogPage::OnActivate>("OnActivate", tiNotifyName),
        field<&TfrxDialogPage::OnClick>("OnClick", tiNotifyName),
        field<&TfrxDialogPage::OnCloseQuery>("OnCloseQuery", tiNotifyName),
        field<&TfrxDialogPage::OnDeactivate>("OnDeactivate", tiNotifyName),
        field<&TfrxDialogPage::OnHide>("OnHide", tiNotifyName),
        field<&TfrxDialogPage::OnKeyDown>("OnKeyDown", tiNotifyName),
        field<&TfrxDialogPage::OnKeyPress>("OnKeyPress", tiNotifyName),
        field<&TfrxDialogPage::OnKeyUp>("OnKeyUp", tiNotifyName),
        field<&TfrxDialogPage::OnShow>("OnShow", tiNotifyName),
        field<&TfrxDialogPage::OnResize>("OnResize", tiNotifyName),
    };
    static const ClassInfo info = makeClassInfo<TfrxDialogPage, TfrxPage>("TfrxDialogPage", props);
    return info;
}

} // namespace xmlreports
