#pragma once
// The pages of a report template. A report page is one sheet of paper:
// paper size (a code of the paper table or a custom size in millimetres),
// orientation with margins that turn with the paper, page columns, print
// bins and duplex, and a background (colour, frame and picture) carried by
// a picture view of its own. Its size in report units follows the paper;
// while its children are aligned it is the printable area.

#include "xmlreports/Bands.h"
#include "xmlreports/Printers.h"

#include <memory>
#include <vector>

namespace xmlreports {

// One millimetre in report units.
inline constexpr double fr01cm = 3.77953;

enum TfrxDuplexMode { dmNone, dmVertical, dmHorizontal, dmSimplex };

class TfrxPage : public TfrxComponent {
    TOLVANE_CLASSINFO
public:
    using TfrxComponent::TfrxComponent;
    bool IsPage() const override { return true; }
    QString BaseName() const override { return QStringLiteral("Page"); }
};

class TfrxReportPage : public TfrxPage {
    TOLVANE_CLASSINFO
public:
    explicit TfrxReportPage(TComponent *owner = nullptr);
    ~TfrxReportPage() override;

    TPrinterOrientation Orientation() const { return orientation_; }
    // A change swaps the paper's sides and turns the margins with it.
    void SetOrientation(TPrinterOrientation value);
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    int PaperSize() const { return paperSize_; }
    // Custom sizes: the paper becomes 256.
    void SetPaperWidth(double value) { ApplyPaperWidth(value); }
    void SetPaperHeight(double value) { ApplyPaperHeight(value); }
    void SetPaperSize(int value) { ApplyPaperSize(value); }
    virtual void ApplyPaperHeight(double value);
    virtual void ApplyPaperWidth(double value);
    // A code below 256 takes its size from the paper table (turned in
    // landscape); an unknown code and the custom codes keep the size.
    virtual void ApplyPaperSize(int value);
    // Margins of 10 mm; the current printer's paper and orientation.
    virtual void SetDefaults();

    double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    bool MirrorMargins = false;
    int Columns() const { return columns_; }
    // Equal columns across the printable width, their left edges listed.
    // More than kMaxColumns is refused (ReportException): no sheet prints
    // that many, and the list of their edges would fill memory.
    void SetColumns(int count);
    static constexpr int kMaxColumns = 1000;
    double ColumnWidth = 0;
    TStringList *ColumnPositions() const { return columnPositions_.get(); }
    void SetColumnPositions(TStringList *list) { columnPositions_->Assign(list); }
    int Bin = kAutoBin;
    int BinOtherPages = kAutoBin;
    TfrxDuplexMode Duplex = dmNone;
    bool LargeDesignHeight = false;
    QString OutlineText;
    bool PrintIfEmpty = true;
    bool PrintOnPreviousPage = false;
    bool TitleBeforeHeader = true;
    TStringList *HGuides() const { return hGuides_.get(); }
    void SetHGuides(TStringList *list) { hGuides_->Assign(list); }
    TStringList *VGuides() const { return vGuides_.get(); }
    void SetVGuides(TStringList *list) { vGuides_->Assign(list); }
    QString OnAfterPrint, OnBeforePrint, OnManualBuild;

    // The background, through the page's own picture view.
    TPicture *BackPicture() const { return background_->Picture(); }
    void SetBackPicture(TPicture *picture) { background_->SetPicture(picture); }
    int Color() const { return background_->Color; }
    void SetColor(int color) { background_->Color = color; }
    TfrxFrame *Frame() const { return background_->Frame(); }
    void SetFrame(TfrxFrame *frame) { background_->SetFrame(frame); }

    TfrxDataSet *DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet *dataSet) { dataSet_.SetDataSet(*this, dataSet); }
    QString DataSetName() const { return dataSet_.DataSetName(); }
    void SetDataSetName(const QString &name) { dataSet_.SetDataSetName(*this, name, Report()); }

    // The subreport that shows this page (then it prints only there).
    TfrxSubreport *SubReport() const { return subReport_; }
    void SetSubReport(TfrxSubreport *subreport) { subReport_ = subreport; }
    // Every subreport that names this page (a damaged file may have
    // several): each forgets the page when the page goes, before the
    // page's objects (those subreports among them) are freed.
    void AddShownBy(TfrxSubreport *subreport);
    void RemoveShownBy(TfrxSubreport *subreport);

    // The printable area while the children align; bands fitted to it.
    void ArrangeAlignedChildren() override;
    // The first object of the page of the class, or none.
    TfrxComponent *FindBand(const platform::classlib::ClassInfo &kind) const;
    // Colour, frame and picture over the printable area.
    void DrawPageBackground(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                            double offsetY);
    void Notification(TComponent *component, platform::classlib::Operation operation) override;

    // The engine's lists of the page's top-level data bands.
    std::vector<TfrxBand *> HorizontalBands, VerticalBands;

protected:
    // Width and Height in whole report units from the paper.
    void UpdateDimensions();
    // The paper's sides set without the custom-size rule.
    void StorePaper(double width, double height)
    {
        paperWidth_ = width;
        paperHeight_ = height;
    }
    void StorePaperSize(int value) { paperSize_ = value; }

private:
    std::unique_ptr<TfrxPictureView> background_;
    std::unique_ptr<TStringList> columnPositions_, hGuides_, vGuides_;
    TPrinterOrientation orientation_ = poPortrait;
    double paperWidth_ = 210, paperHeight_ = 297;
    int paperSize_ = kA4Paper;
    int columns_ = 0;
    DataSetLink dataSet_;
    TfrxSubreport *subReport_ = nullptr;
    std::vector<TfrxSubreport *> shownBy_;
};

class TfrxDialogPage;

// The window of a dialog page; the widgets layer makes it (none: the page
// keeps its values and shows nothing).
class DialogPageForm {
public:
    virtual ~DialogPageForm() = default;
    // The form: the window parent of the page's controls.
    virtual TComponent *Control() const = 0;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void SetColor(int color) = 0;
    virtual void SetFont(const TFont &font) = 0;
    // Hides a visible form, takes the page's position and window state,
    // connects the form's events to the page's, then shows it modally with
    // the border style; stays on top afterwards (also on error). The modal
    // result.
    virtual int ShowModal(int borderStyle, int position, int windowState) = 0;
    virtual int ModalResult() const = 0;
    virtual void SetModalResult(int value) = 0;
};

// The window side of dialog pages, installed in a report library
// (XmlReportLibrary::DialogPages); none: pages are headless.
class DialogPageWindows {
public:
    virtual ~DialogPageWindows() = default;
    virtual std::unique_ptr<DialogPageForm> MakeForm(TfrxDialogPage &page) = 0;
};

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// A window shown to the user before the report is built; its controls are
// its children and its events run the report's script procedures.
class TfrxDialogPage : public TfrxPage {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDialogPage(TComponent *owner = nullptr);
    // The component part first, then the form, inside the library's lock.
    ~TfrxDialogPage() override;
    bool IsDialogPage() const override { return true; }
    TComponent *WindowControl() const override { return form_ ? form_->Control() : nullptr; }
    DialogPageForm *Form() const { return form_.get(); }

    TFormBorderStyle BorderStyle = bsSizeable;
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    int Color() const { return color_; }
    void SetColor(int color);
    TPosition Position = poScreenCenter;
    TWindowState WindowState = wsNormal;
    QString OnActivate, OnClick, OnCloseQuery, OnDeactivate, OnHide, OnKeyDown, OnKeyPress, OnKeyUp, OnShow,
        OnResize;

    // The geometry also goes to the form (whole pixels).
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    void FontChangeNotify() override;

    // 2 is cancel; 0 without a form.
    int ShowModal();
    int ModalResult() const;
    void SetModalResult(int value);

    // The form's events, passed to the named script procedures (the page
    // as the sender): the plain ones by procedure, the others by kind.
    void RunFormEvent(const QString &procedure);
    void CloseQuery(bool &canClose);
    void KeyDown(int &key, int shift) { keyEvent(OnKeyDown, key, shift); }
    void KeyUp(int &key, int shift) { keyEvent(OnKeyUp, key, shift); }
    // The first character of the text the procedure leaves, 0 for none.
    void KeyPress(QChar &key);

private:
    void keyEvent(const QString &procedure, int &key, int shift);
    void boundsToForm();
    std::unique_ptr<DialogPageForm> form_;
    QString caption_;
    int color_ = static_cast<int>(0xFF00000Fu);
};

} // namespace xmlreports
