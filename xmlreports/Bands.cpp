/*
 * Defines the band classes of a report page and their published property tables. On a dot-matrix
 * page, band positions snap to the character grid. A band can hold one child band, linked by free
 * notification so the pointer clears when the child goes. Each band kind maps to an index in a
 * fixed table of class infos, and BandNumber reads a band's kind back from that table. Data bands
 * keep a data-set link and, when they have only a row count, build a user data set on demand.
 */
#include "xmlreports/Bands.h"

#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/PublishedTypes.h"

#include <cmath>

namespace xmlreports {

using namespace platform::classlib;

namespace {

// Halves to even, as the grid snapping rounds.
double snap(double value, double cell)
{
    // std::nearbyint rounds in the default mode, so exact halves go to the even cell. With a cell
    // of 9.6, the value 24 gives 2.5 and rounds to 2, which is 19.2. The value 33.6 gives 3.5 and
    // rounds to 4, which is 38.4.
    return std::nearbyint(value / cell) * cell;
}

} // namespace

// ---------------------------------------------------------------- band

TfrxBand::TfrxBand(TComponent *owner) : TfrxReportComponent(owner)
{
    // A new band follows its parent's font, in line with the ParentFont default of 1 published in
    // the band table.
    SetParentFont(true);
}

// The free-notification link between two components is one for both: a band
// that drops it for its child also leaves a child that names the band back
// (a ring of a damaged template) untold when the band goes. The link goes
// with the component that goes (TComponent's destructor), and is dropped
// here only when the old child does not name this band.
TfrxBand::~TfrxBand() = default;

// Setting the same child again keeps the link. Each new non-null child gets a free notification,
// so Notification can clear child_ when that child is destroyed.
void TfrxBand::SetChild(TfrxChild *child)
{
    // The old link is dropped only when the child changes and the old child does not name this
    // band as its own child, for the reason given above the destructor.
    if (child_ && child_ != child && child_->Child() != this)
        RemoveFreeNotification(child_);
    child_ = child;
    if (child_)
        FreeNotification(child_);
}

// The base class runs first. Then the child pointer is cleared when the removed component is the
// child, compared as a TComponent pointer.
void TfrxBand::Notification(TComponent *component, Operation operation)
{
    TfrxReportComponent::Notification(component, operation);
    if (operation == Operation::Remove && static_cast<TComponent *>(child_) == component)
        child_ = nullptr;
}

bool TfrxBand::OnDotMatrixPage() const
{
    // Asked at every move of a band while it prints: the class table
    // answers without a dynamic_cast's walk of the class tree.
    return ObjectAs<TfrxDMPPage>(Parent()) != nullptr;
}

void TfrxBand::SetLeft(double value)
{
    // Both the snapping and the base setter's design-time restriction check apply here. For
    // example, a Left of 20 on a dot-matrix page gives 20 / 9.6 ≈ 2.08, which rounds to 2 and
    // stores 19.2.
    TfrxReportComponent::SetLeft(OnDotMatrixPage() ? snap(value, fr1CharX) : value);
}

void TfrxBand::SetTop(double value)
{
    // Rows snap to 17 units. For example, a Top of 30 gives about 1.76, which rounds to 2 and
    // stores 34.
    TfrxReportComponent::SetTop(OnDotMatrixPage() ? snap(value, fr1CharY) : value);
}

void TfrxBand::SetHeight(double value)
{
    // A Height of 8 gives about 0.47, which rounds to 0. So on a dot-matrix page, a height under
    // half a row collapses to zero.
    TfrxReportComponent::SetHeight(OnDotMatrixPage() ? snap(value, fr1CharY) : value);
}

// The index must lie in 0 to kBandKinds - 1; the table is indexed without a check. The table is
// built on the first call. Its order fixes the band numbers: titles and summaries at 0–1, page
// bands at 2–3, headers and footers at 4–5, the six data levels at 6–11, and groups, child, column
// bands and overlay at 12–17.
const ClassInfo &TfrxBand::BandKind(int index)
{
    static const ClassInfo *const kinds[kBandKinds] = {
        &TfrxReportTitle::staticClassInfo(),   &TfrxReportSummary::staticClassInfo(),
        &TfrxPageHeader::staticClassInfo(),    &TfrxPageFooter::staticClassInfo(),
        &TfrxHeader::staticClassInfo(),        &TfrxFooter::staticClassInfo(),
        &TfrxMasterData::staticClassInfo(),    &TfrxDetailData::staticClassInfo(),
        &TfrxSubdetailData::staticClassInfo(), &TfrxDataBand4::staticClassInfo(),
        &TfrxDataBand5::staticClassInfo(),     &TfrxDataBand6::staticClassInfo(),
        &TfrxGroupHeader::staticClassInfo(),   &TfrxGroupFooter::staticClassInfo(),
        &TfrxChild::staticClassInfo(),         &TfrxColumnHeader::staticClassInfo(),
        &TfrxColumnFooter::staticClassInfo(),  &TfrxOverlay::staticClassInfo(),
    };
    return *kinds[index];
}

// Every entry is tested, and the last one the class inherits from wins. A TfrxDetailData matches
// only entry 7, and returns 7. TfrxBand itself, TfrxDataBand and TfrxNullBand match none of the
// entries, and return -1.
int TfrxBand::BandNumber() const
{
    int number = -1;
    for (int i = 0; i < kBandKinds; ++i)
        if (inheritsFrom(BandKind(i)))
            number = i;
    return number;
}

// ---------------------------------------------------------------- data band

TfrxDataBand::TfrxDataBand(TComponent *owner) : TfrxBand(owner) {}

TfrxDataBand::~TfrxDataBand()
{
    // The data-set link is released with this band as its holder while the band is still whole,
    // before the base destructors run.
    dataSet_.Release(*this);
}

TfrxUserDataSet *TfrxDataBand::VirtualDataSet() const
{
    // The set is made only on the first call, and the mutable member lets a const getter do it. It
    // ends after a count of rows taken from rowCount_ at that moment; SetRowCount keeps the count
    // current afterwards.
    if (!virtualDataSet_) {
        virtualDataSet_ = std::make_unique<TfrxUserDataSet>();
        virtualDataSet_->RangeEnd = reCount;
        virtualDataSet_->RangeEndCount = rowCount_;
    }
    return virtualDataSet_.get();
}

// If no virtual set exists yet, the count is only stored, and VirtualDataSet reads it when it
// makes the set. For example, SetRowCount(5) followed by VirtualDataSet() gives RangeEndCount 5.
void TfrxDataBand::SetRowCount(int count)
{
    rowCount_ = count;
    if (virtualDataSet_)
        virtualDataSet_->RangeEndCount = count;
}

void TfrxDataBand::SetCurColumn(int column)
{
    // A column past Columns wraps to 1. With Columns at 0, any column above 0 becomes 1.
    if (column > Columns)
        column = 1;
    curColumn_ = column;
    if (curColumn_ == 1)
        MaxY = 0;
    // The Left value goes through SetLeft, so it is also snapped on a dot-matrix page. For
    // example, with ColumnWidth 100 and ColumnGap 10, column 2 gives Left 110. Column 4 of 3 wraps
    // to 1, resets MaxY to 0, and gives Left 0.
    SetLeft((curColumn_ - 1) * (ColumnWidth + ColumnGap));
}

void TfrxDataBand::Notification(TComponent *component, Operation operation)
{
    TfrxBand::Notification(component, operation);
    // Every removal is passed to the data-set link, which forgets the component if the link refers
    // to it.
    if (operation == Operation::Remove)
        dataSet_.Forget(component);
}

// ---------------------------------------------------------------- tables

namespace {

// The type of the Child property is a class type bound to TfrxChild's class info, so the property
// holds only a TfrxChild.
constexpr TypeInfo tiChild{"TfrxChild", Kind::Class, {}, nullptr, &TfrxChild::staticClassInfo};

// The properties of the band base that the kinds publish, by name.
PropInfo allowSplit() { return field<&TfrxBand::AllowSplit>("AllowSplit", tiBoolean).defaultsTo(0); }
// Child is published through its getter and setter, so a loaded Child also sets up the
// free-notification link in SetChild.
PropInfo child() { return property<&TfrxBand::Child, &TfrxBand::SetChild>("Child", tiChild); }
PropInfo keepChild() { return field<&TfrxBand::KeepChild>("KeepChild", tiBoolean).defaultsTo(0); }
// Each of these helpers returns a fresh PropInfo by value, and every kind copies the ones it
// publishes into its own static table.
PropInfo outlineText() { return field<&TfrxBand::OutlineText>("OutlineText", tiString); }
PropInfo printChildIfInvisible()
{
    return field<&TfrxBand::PrintChildIfInvisible>("PrintChildIfInvisible", tiBoolean).defaultsTo(0);
}
PropInfo startNewPage() { return field<&TfrxBand::StartNewPage>("StartNewPage", tiBoolean).defaultsTo(0); }
PropInfo stretched() { return field<&TfrxBand::Stretched>("Stretched", tiBoolean).defaultsTo(0); }

// One static per instantiation of T and Parent: the class info is built on the first call, and
// later calls return it unchanged. The props must outlive it. The static arrays passed here do,
// and so does the empty span.
template <class T, class Parent>
const ClassInfo &bandInfo(const char *name, std::span<const PropInfo> props)
{
    static const ClassInfo info = makeClassInfo<T, Parent>(name, props);
    return info;
}

} // namespace

const ClassInfo &TfrxBand::staticClassInfo()
{
    // These are the properties every band publishes. Left, Top and Height go through pointers to
    // the virtual setters, so a loaded band is snapped by its own overrides on a dot-matrix page.
    // Restrictions goes through the int wrappers around the component's restriction bits.
    static const PropInfo props[] = {
        property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFrxFont).storedIf(fontStored),
        property<&TfrxComponent::Height, &TfrxComponent::SetHeight>("Height", tiExtended),
        property<&TfrxComponent::Left, &TfrxComponent::SetLeft>("Left", tiExtended),
        property<&TfrxComponent::ParentFont, &TfrxComponent::SetParentFont>("ParentFont", tiBoolean).defaultsTo(1),
        property<&TfrxBand::RestrictionsValue, &TfrxBand::SetRestrictionsValue>("Restrictions", tiRestrictions)
            .defaultsTo(0),
        property<&TfrxComponent::Top, &TfrxComponent::SetTop>("Top", tiExtended),
        field<&TfrxBand::Vertical>("Vertical", tiBoolean).defaultsTo(0),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
        property<&TfrxComponent::Width, &TfrxComponent::SetWidth>("Width", tiExtended),
        field<&TfrxBand::OnAfterCalcHeight>("OnAfterCalcHeight", tiNotifyName),
        field<&TfrxBand::OnAfterPrint>("OnAfterPrint", tiNotifyName),
        field<&TfrxBand::OnBeforePrint>("OnBeforePrint", tiNotifyName),
    };
    static const ClassInfo info = makeClassInfo<TfrxBand, TfrxReportComponent>("TfrxBand", props);
    return info;
}

const ClassInfo &TfrxReportTitle::staticClassInfo()
{
    static const PropInfo props[] = {allowSplit(),   child(),        keepChild(), printChildIfInvisible(),
                                     startNewPage(), stretched()};
    // Titles, summaries and the child kind share the same six shared properties, with no fields of
    // their own.
    return bandInfo<TfrxReportTitle, TfrxBand>("TfrxReportTitle", props);
}

const ClassInfo &TfrxReportSummary::staticClassInfo()
{
    static const PropInfo props[] = {allowSplit(),   child(),        keepChild(), printChildIfInvisible(),
                                     startNewPage(), stretched()};
    return bandInfo<TfrxReportSummary, TfrxBand>("TfrxReportSummary", props);
}

const ClassInfo &TfrxPageHeader::staticClassInfo()
{
    static const PropInfo props[] = {
        child(), printChildIfInvisible(),
        field<&TfrxPageHeader::PrintOnFirstPage>("PrintOnFirstPage", tiBoolean).defaultsTo(1), stretched()};
    return bandInfo<TfrxPageHeader, TfrxBand>("TfrxPageHeader", props);
}

const ClassInfo &TfrxPageFooter::staticClassInfo()
{
    // The page footer publishes only its two print flags, and neither Child nor Stretched.
    static const PropInfo props[] = {
        field<&TfrxPageFooter::PrintOnFirstPage>("PrintOnFirstPage", tiBoolean).defaultsTo(1),
        field<&TfrxPageFooter::PrintOnLastPage>("PrintOnLastPage", tiBoolean).defaultsTo(1)};
    return bandInfo<TfrxPageFooter, TfrxBand>("TfrxPageFooter", props);
}

const ClassInfo &TfrxHeader::staticClassInfo()
{
    static const PropInfo props[] = {
        allowSplit(),
        child(),
        keepChild(),
        printChildIfInvisible(),
        field<&TfrxHeader::ReprintOnNewPage>("ReprintOnNewPage", tiBoolean).defaultsTo(0),
        startNewPage(),
        stretched()};
    return bandInfo<TfrxHeader, TfrxBand>("TfrxHeader", props);
}

const ClassInfo &TfrxFooter::staticClassInfo()
{
    static const PropInfo props[] = {allowSplit(), child(), keepChild(), printChildIfInvisible(), stretched()};
    return bandInfo<TfrxFooter, TfrxBand>("TfrxFooter", props);
}

const ClassInfo &TfrxDataBand::staticClassInfo()
{
    // DataSet and DataSetName both go through the data-set link's setters, and the name is
    // resolved against this band's report. RowCount goes through SetRowCount so a virtual data set
    // already made follows it.
    static const PropInfo props[] = {
        allowSplit(),
        child(),
        field<&TfrxDataBand::Columns>("Columns", tiInteger).defaultsTo(0),
        field<&TfrxDataBand::ColumnWidth>("ColumnWidth", tiExtended),
        field<&TfrxDataBand::ColumnGap>("ColumnGap", tiExtended),
        property<&TfrxDataBand::DataSet, &TfrxDataBand::SetDataSet>("DataSet", tiViewDataSet),
        property<&TfrxDataBand::DataSetName, &TfrxDataBand::SetDataSetName>("DataSetName", tiString),
        field<&TfrxDataBand::FooterAfterEach>("FooterAfterEach", tiBoolean).defaultsTo(0),
        keepChild(),
        field<&TfrxDataBand::KeepFooter>("KeepFooter", tiBoolean).defaultsTo(0),
        field<&TfrxDataBand::KeepHeader>("KeepHeader", tiBoolean).defaultsTo(0),
        field<&TfrxDataBand::KeepTogether>("KeepTogether", tiBoolean).defaultsTo(0),
        outlineText(),
        printChildIfInvisible(),
        field<&TfrxDataBand::PrintIfDetailEmpty>("PrintIfDetailEmpty", tiBoolean).defaultsTo(0),
        property<&TfrxDataBand::RowCount, &TfrxDataBand::SetRowCount>("RowCount", tiInteger),
        startNewPage(),
        stretched(),
        field<&TfrxDataBand::OnMasterDetail>("OnMasterDetail", tiNotifyName),
    };
    return bandInfo<TfrxDataBand, TfrxBand>("TfrxDataBand", props);
}

const ClassInfo &TfrxMasterData::staticClassInfo()
{
    // The data bands of the six levels add no properties of their own; through their parent they
    // publish the whole TfrxDataBand table.
    return bandInfo<TfrxMasterData, TfrxDataBand>("TfrxMasterData", {});
}
const ClassInfo &TfrxDetailData::staticClassInfo()
{
    return bandInfo<TfrxDetailData, TfrxDataBand>("TfrxDetailData", {});
}
const ClassInfo &TfrxSubdetailData::staticClassInfo()
{
    return bandInfo<TfrxSubdetailData, TfrxDataBand>("TfrxSubdetailData", {});
}
const ClassInfo &TfrxDataBand4::staticClassInfo()
{
    return bandInfo<TfrxDataBand4, TfrxDataBand>("TfrxDataBand4", {});
}
const ClassInfo &TfrxDataBand5::staticClassInfo()
{
    return bandInfo<TfrxDataBand5, TfrxDataBand>("TfrxDataBand5", {});
}
const ClassInfo &TfrxDataBand6::staticClassInfo()
{
    return bandInfo<TfrxDataBand6, TfrxDataBand>("TfrxDataBand6", {});
}

const ClassInfo &TfrxGroupHeader::staticClassInfo()
{
    // The group header adds its Condition and its own KeepTogether and ReprintOnNewPage to the
    // shared properties. LastValue stays unpublished.
    static const PropInfo props[] = {
        allowSplit(),
        child(),
        field<&TfrxGroupHeader::Condition>("Condition", tiString),
        keepChild(),
        field<&TfrxGroupHeader::KeepTogether>("KeepTogether", tiBoolean).defaultsTo(0),
        field<&TfrxGroupHeader::ReprintOnNewPage>("ReprintOnNewPage", tiBoolean).defaultsTo(0),
        outlineText(),
        printChildIfInvisible(),
        startNewPage(),
        stretched(),
    };
    return bandInfo<TfrxGroupHeader, TfrxBand>("TfrxGroupHeader", props);
}

const ClassInfo &TfrxGroupFooter::staticClassInfo()
{
    static const PropInfo props[] = {allowSplit(), child(), keepChild(), printChildIfInvisible(), stretched()};
    return bandInfo<TfrxGroupFooter, TfrxBand>("TfrxGroupFooter", props);
}

const ClassInfo &TfrxChild::staticClassInfo()
{
    static const PropInfo props[] = {allowSplit(),   child(),        keepChild(), printChildIfInvisible(),
                                     startNewPage(), stretched()};
    return bandInfo<TfrxChild, TfrxBand>("TfrxChild", props);
}

const ClassInfo &TfrxColumnHeader::staticClassInfo()
{
    static const PropInfo props[] = {stretched()};
    return bandInfo<TfrxColumnHeader, TfrxBand>("TfrxColumnHeader", props);
}

const ClassInfo &TfrxColumnFooter::staticClassInfo()
{
    // The column footer publishes nothing beyond what every band publishes.
    return bandInfo<TfrxColumnFooter, TfrxBand>("TfrxColumnFooter", {});
}

const ClassInfo &TfrxOverlay::staticClassInfo()
{
    static const PropInfo props[] = {field<&TfrxOverlay::PrintOnTop>("PrintOnTop", tiBoolean).defaultsTo(0)};
    return bandInfo<TfrxOverlay, TfrxBand>("TfrxOverlay", props);
}

const ClassInfo &TfrxNullBand::staticClassInfo()
{
    // The null band has a class info but no entry in the kind table, so its BandNumber is -1.
    return bandInfo<TfrxNullBand, TfrxBand>("TfrxNullBand", {});
}

} // namespace xmlreports
