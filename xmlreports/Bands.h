#pragma once
// The bands of a report page: horizontal (or, with Vertical, upright)
// strips of a kind the engine repeats and stacks as it walks the data. The
// kind is the band's place in a fixed table of eighteen classes; the data
// bands of the six levels are classes of their own. Bands draw nothing
// themselves; their views do. The engine keeps its links between bands
// (sub-bands, header, footer, group, counters, column state) in the bands
// for the length of a run.

#include "xmlreports/Views.h"

#include <vector>

namespace xmlreports {

class TfrxChild;
class TfrxHeader;
class TfrxFooter;
class TfrxGroupHeader;
class TfrxGroupFooter;
class TfrxUserDataSet;

// One character cell of a dot-matrix page, in report units.
inline constexpr double fr1CharX = 9.6;
inline constexpr double fr1CharY = 17;

class TfrxBand : public TfrxReportComponent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxBand(TComponent *owner = nullptr);
    ~TfrxBand() override;
    bool IsBand() const override { return true; }

    // Published by every band.
    bool Vertical = false;
    QString OnAfterCalcHeight, OnAfterPrint, OnBeforePrint;
    int RestrictionsValue() const { return Restrictions(); }
    void SetRestrictionsValue(int value) { SetRestrictions(value); }
    // Published by some kinds.
    bool AllowSplit = false;
    bool KeepChild = false;
    QString OutlineText;
    bool PrintChildIfInvisible = false;
    bool StartNewPage = false;
    bool Stretched = false;
    TfrxChild *Child() const { return child_; }
    void SetChild(TfrxChild *child);

    // On a dot-matrix page Left, Top and Height snap to the character grid.
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetHeight(double value) override;
    // Bands show their views only.
    void Draw(platform::gdi::Canvas &, double, double, double, double) override {}
    void Notification(TComponent *component, platform::classlib::Operation operation) override;

    // The place of the band's class in the table of kinds (the last entry
    // it belongs to), -1 for a band of no kind (the null band).
    int BandNumber() const;
    // The eighteen kinds by index, and their count.
    static const platform::classlib::ClassInfo &BandKind(int index);
    static constexpr int kBandKinds = 18;

    // The engine's links, rebuilt at the start of every run.
    std::vector<TfrxBand *> SubBands;
    TfrxHeader *HeaderBand = nullptr;
    TfrxFooter *FooterBand = nullptr;
    TfrxGroupHeader *GroupBand = nullptr;
    TfrxGroupFooter *GroupFooterBand = nullptr;
    int LineN = 1;         // the record within the group ("Line")
    int LineThrough = 1;   // the record through the band ("Line#")
    double MaxY = 0;       // the greatest bottom of the current row of columns
    int OriginalObjectsCount = -1; // objects before the engine's temporary ones
    bool HasVBands = false;
    bool IsReprinting = false;
    std::vector<TfrxComponent *> ShiftObjects;
    bool ShiftsBuilt = false;

protected:
    // Whether the band lies on a dot-matrix page.
    bool OnDotMatrixPage() const;

private:
    TfrxChild *child_ = nullptr;
};

class TfrxReportTitle : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxReportSummary : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxPageHeader : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage = true;
};

class TfrxPageFooter : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage = true;
    bool PrintOnLastPage = true;
};

class TfrxHeader : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
    bool ReprintOnNewPage = false;
};

class TfrxFooter : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

// The base of the data bands of the six levels: columns, keeping rules, a
// data set (or a plain row count through its own virtual data set).
class TfrxDataBand : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDataBand(TComponent *owner = nullptr);
    ~TfrxDataBand() override;

    int Columns = 0;
    double ColumnWidth = 0;
    double ColumnGap = 0;
    bool FooterAfterEach = false;
    bool KeepFooter = false;
    bool KeepHeader = false;
    bool KeepTogether = false;
    bool PrintIfDetailEmpty = false;
    QString OnMasterDetail;
    int RowCount() const { return rowCount_; }
    // Also the count the virtual data set ends after.
    void SetRowCount(int count);
    // The set a band with a row count of its own reads, made when first
    // asked: most data bands name a data set instead.
    TfrxUserDataSet *VirtualDataSet() const;

    TfrxDataSet *DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet *dataSet) { dataSet_.SetDataSet(*this, dataSet); }
    QString DataSetName() const { return dataSet_.DataSetName(); }
    void SetDataSetName(const QString &name) { dataSet_.SetDataSetName(*this, name, Report()); }

    // The current column (1-based) of a band with columns: past the last
    // it starts again at 1, which also resets the row's bottom; Left moves
    // to the column.
    int CurColumn() const { return curColumn_; }
    void SetCurColumn(int column);
    void Notification(TComponent *component, platform::classlib::Operation operation) override;

private:
    mutable std::unique_ptr<TfrxUserDataSet> virtualDataSet_;
    DataSetLink dataSet_;
    int rowCount_ = 0;
    int curColumn_ = 1;
};

class TfrxMasterData : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDetailData : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxSubdetailData : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand4 : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand5 : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand6 : public TfrxDataBand {
    TOLVANE_CLASSINFO
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxGroupHeader : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
    QString Condition;
    bool KeepTogether = false;
    bool ReprintOnNewPage = false;
    // The condition's value when the group began.
    platform::Variant LastValue = platform::Variant::null();
};

class TfrxGroupFooter : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxChild : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxColumnHeader : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxColumnFooter : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

class TfrxOverlay : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
    bool PrintOnTop = false;
};

// The engine's carrier of objects that have no band of their own.
class TfrxNullBand : public TfrxBand {
    TOLVANE_CLASSINFO
public:
    using TfrxBand::TfrxBand;
};

} // namespace xmlreports
