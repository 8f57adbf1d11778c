#include "xmlreports/Pages.h"

#include "platform/NumberFormat.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/DataSets.h"

#include <cmath>

namespace xmlreports {

using namespace platform::classlib;

// ---------------------------------------------------------------- report page

TfrxReportPage::TfrxReportPage(TComponent *owner)
    : TfrxPage(owner), background_(std::make_unique<TfrxPictureView>()),
      columnPositions_(std::make_unique<TStringList>()), hGuides_(std::make_unique<TStringList>()),
      vGuides_(std::make_unique<TStringList>())
{
    background_->Color = clTransparent;
    background_->KeepAspectRatio = false;
    ApplyPaperSize(kA4Paper);
}

TfrxReportPage::~TfrxReportPage()
{
    if (subReport_)
        subReport_->PageGone(this);
}

void TfrxReportPage::UpdateDimensions()
{
    SetWidth(std::round(paperWidth_ * fr01cm));
    SetHeight(std::round(paperHeight_ * fr01cm));
}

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

void TfrxReportPage::ApplyPaperWidth(double value)
{
    paperWidth_ = value;
    paperSize_ = kCustomPaper;
    UpdateDimensions();
}

void TfrxReportPage::ApplyPaperHeight(double value)
{
    paperHeight_ = value;
    paperSize_ = kCustomPaper;
    UpdateDimensions();
}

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

void TfrxReportPage::SetDefaults()
{
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    if (TfrxCustomPrinter *printer = SharedPrinters().CurrentPrinter()) {
        paperSize_ = printer->Paper;
        paperWidth_ = printer->PaperWidth;
        paperHeight_ = printer->PaperHeight;
        orientation_ = printer->Orientation;
    }
    UpdateDimensions();
}

void TfrxReportPage::SetColumns(int count)
{
    columns_ = count;
    columnPositions_->Clear();
    if (count <= 0)
        return;
    ColumnWidth = (paperWidth_ - LeftMargin - RightMargin) / count;
    for (int i = 0; i < count; ++i)
        columnPositions_->Add(platform::floatToStr(i * ColumnWidth));
}

void TfrxReportPage::Notification(TComponent *component, Operation operation)
{
    TfrxPage::Notification(component, operation);
    if (operation == Operation::Remove)
        dataSet_.Forget(component);
}

void TfrxReportPage::ArrangeAlignedChildren()
{
    SetWidth((paperWidth_ - LeftMargin - RightMargin) * fr01cm);
    SetHeight((paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    TfrxPage::ArrangeAlignedChildren();
    for (TfrxComponent *c : Objects()) {
        auto *band = dynamic_cast<TfrxBand *>(c);
        if (!band)
            continue;
        if (band->Vertical)
            band->SetHeight(Height() - band->Top());
        else
            band->SetWidth(Width() - band->Left());
        if (band->Width() > Width())
            band->SetWidth(Width());
        if (band->Height() > Height())
            band->SetHeight(Height());
        band->ArrangeAlignedChildren();
    }
    UpdateDimensions();
}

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
    background_->SetBounds(0, 0, (paperWidth_ - LeftMargin - RightMargin) * fr01cm,
                           (paperHeight_ - TopMargin - BottomMargin) * fr01cm);
    background_->Draw(canvas, scaleX, scaleY, offsetX + LeftMargin * fr01cm * scaleX,
                      offsetY + TopMargin * fr01cm * scaleY);
}

// ---------------------------------------------------------------- tables

namespace {

const char *const kDuplexNames[] = {"dmNone", "dmVertical", "dmHorizontal", "dmSimplex"};
constexpr TypeInfo tiDuplex{"TfrxDuplexMode", Kind::Enum, kDuplexNames};
constexpr TypeInfo tiStrings{"TStrings", Kind::Class, {}, nullptr, &TStringList::staticClassInfo};
constexpr TypeInfo tiPicture{"TPicture", Kind::Class, {}, nullptr, &TPicture::staticClassInfo};
constexpr TypeInfo tiNotifyName{"TfrxNotifyEvent", Kind::String};

} // namespace

const ClassInfo &TfrxPage::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFrxFont),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TfrxPage, TfrxComponent>("TfrxPage", props);
    return info;
}

const ClassInfo &TfrxReportPage::staticClassInfo()
{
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

} // namespace xmlreports
