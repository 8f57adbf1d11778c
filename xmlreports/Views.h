#pragma once
// The printable objects of a report page: the view base (fill, frame, data
// binding, bracket expansion of the tag and link texts, the compact
// attribute text of the prepared pages), the stretch contract the engine
// splits objects by, and the simple views: shapes, lines, pictures and
// subreports.
//
// Geometry is in report units (pixels of a 96 dpi device); drawing maps it
// to device pixels with the caller's scales and offsets (BeginDraw) and
// draws on the graphics layer's canvas, so the same calls serve the screen,
// the printer, recorded pictures and the recording canvas of the tests.

#include "platform/classlib/Graphics.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/classlib/Reflection.h"
#include "xmlreports/Component.h"
#include "xmlreports/DataSets.h"

#include <QImage>

#include <memory>

namespace platform::gdi {
class Canvas;
}

namespace xmlreports {

class TfrxReportPage;

using platform::classlib::TBrushStyle;
using platform::classlib::TPicture;

// No colour: the fill or frame is not drawn.
inline constexpr int clTransparent = 0x1FFFFFFF;

enum TfrxShiftMode { smDontShift, smAlways, smWhenOverlapped };
enum TfrxStretchMode { smDontStretch, smActualHeight, smMaxHeight };
enum TfrxShapeKind { skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2 };

// The drawing state BeginDraw sets: the pixel rectangle and frame width.
struct ViewRect {
    int x = 0, y = 0, x1 = 0, y1 = 0, dx = 0, dy = 0, fw = 0;
};

class TfrxView : public TfrxReportComponent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxView(TComponent *owner = nullptr);
    ~TfrxView() override;

    // Published by the view (and its descendants). The members go by size,
    // the smallest first, so that a view (of thousands in a template)
    // carries no padding.
    bool Printable = true;
    // Set while the view draws on a printer's sheet: text is laid out at the
    // device's resolution there.
    bool IsPrinting = false;
    TfrxAlign Align = baNone;
    TfrxShiftMode ShiftMode = smAlways;
    int GroupIndex = 0;
    // Published only by some descendants.
    TBrushStyle BrushStyle = platform::classlib::bsSolid;
    int Color = clTransparent;
    int Cursor = 0;
    // Published only by some descendants.
    QString DataField;
    // The script handlers' names (published by the view) and the tag and
    // link texts (by some descendants): most views have none of them.
    const QString &OnAfterData() const { return texts().onAfterData; }
    void SetOnAfterData(const QString &name) { setText(&Texts::onAfterData, name); }
    const QString &OnAfterPrint() const { return texts().onAfterPrint; }
    void SetOnAfterPrint(const QString &name) { setText(&Texts::onAfterPrint, name); }
    const QString &OnBeforePrint() const { return texts().onBeforePrint; }
    void SetOnBeforePrint(const QString &name) { setText(&Texts::onBeforePrint, name); }
    const QString &OnPreviewClick() const { return texts().onPreviewClick; }
    void SetOnPreviewClick(const QString &name) { setText(&Texts::onPreviewClick, name); }
    const QString &TagStr() const { return texts().tagStr; }
    void SetTagStr(const QString &text) { setText(&Texts::tagStr, text); }
    const QString &URL() const { return texts().url; }
    void SetURL(const QString &text) { setText(&Texts::url, text); }
    // The view's own frame, to change (made on first call: views that have
    // not changed their frame share one); ConstFrame to read.
    TfrxFrame *Frame() const { return frame_.Own(); }
    const TfrxFrame &ConstFrame() const { return frame_.Get(); }
    void SetFrame(TfrxFrame *frame)
    {
        if (frame != &frame_.Get())
            frame_.Own()->Assign(frame);
    }
    void ShareEqualParts(TfrxPartsCache &cache) override;
    int RestrictionsValue() const { return Restrictions(); }
    void SetRestrictionsValue(int value) { SetRestrictions(value); }

    // The data source: setting the set copies its user name, setting the
    // name looks the set up in the report; a freed set unlinks itself.
    TfrxDataSet *DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet *dataSet) { dataSet_.SetDataSet(*this, dataSet); }
    QString DataSetName() const { return dataSet_.DataSetName(); }
    void SetDataSetName(const QString &name) { dataSet_.SetDataSetName(*this, name, Report()); }
    bool IsDataField() const;

    int AlignValue() const override { return Align; }
    // Whether the prepared pages store this object whole through the
    // serializer (true) or through DifferenceText (false).
    virtual bool StoredWhole() const { return true; }

    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    virtual void BeginDraw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                           double offsetY);
    virtual void DrawBackground();
    virtual void DrawFrame();
    // A line w pixels thick as w parallel one-pixel lines with the canvas's
    // pen, offset from -(w div 2) to w - 1 - (w div 2) across the line.
    void DrawLine(int x, int y, int x1, int y1, int w);
    // The state of the last BeginDraw.
    const ViewRect &DrawRect() const;

    void PrePrint() override;
    // Expands bracketed expressions in TagStr and URL through the report.
    void FetchData() override;
    void PostPrint() override;
    QString DifferenceText(const TfrxComponent *reference) const override;
    void Notification(TComponent *component, platform::classlib::Operation operation) override;

protected:
    // The report's value of each "[...]" of the text, put in its place.
    QString ExpandBrackets(const QString &text) const;
    // The view's own attribute pairs, after the component base's.
    QString ViewDifferenceText(const TfrxView &reference) const;

    // What the last BeginDraw set: the canvas, the pixel rectangle, the
    // scale and offset. Made on the first drawing: a template's views that
    // are never drawn go without.
    struct DrawState {
        platform::gdi::Canvas *canvas = nullptr;
        ViewRect r;
        double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    };
    DrawState &draw() const;

private:
    // The texts above, made when one is first given: a template's views
    // read one empty set until then.
    struct Texts {
        QString onAfterData, onAfterPrint, onBeforePrint, onPreviewClick, tagStr, url;
    };
    const Texts &texts() const;
    void setText(QString Texts::*text, const QString &value);

    std::unique_ptr<Texts> texts_;
    mutable std::unique_ptr<DrawState> draw_;
    mutable TfrxFramePart frame_;
    DataSetLink dataSet_;
};

// An object that can grow to its content and be split across pages.
class TfrxStretcheable : public TfrxView {
    TOLVANE_CLASSINFO
public:
    using TfrxView::TfrxView;
    TfrxStretchMode StretchMode = smDontStretch;
    // The height the content needs; the base keeps the current Height.
    virtual double CalcHeight() { return Height(); }
    // Called once before the object is split across pages.
    virtual void StartSplit() {}
    // With Height set to the room left: keeps the part that fits, remembers
    // the rest; the unused height at the bottom of that room (all of it
    // when nothing fits).
    virtual double SplitPart() { return 0; }
};

// A filled figure: rectangle, rounded rectangle, ellipse, triangle,
// diamond or either diagonal. Draws no separate background or frame.
class TfrxShapeView : public TfrxView {
    TOLVANE_CLASSINFO
public:
    explicit TfrxShapeView(TComponent *owner = nullptr);
    // The designer's second constructor: the shape kind.
    TfrxShapeView(TComponent *owner, int shape);
    int Curve = 0;
    TfrxShapeKind Shape = skRectangle;
    bool StoredWhole() const override { return false; }
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    QString DifferenceText(const TfrxComponent *reference) const override;
};

// A line drawn by its frame: straight lines become vertical or horizontal
// (by the longer side) before drawing; a diagonal runs corner to corner.
class TfrxCustomLineView : public TfrxStretcheable {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomLineView(TComponent *owner = nullptr);
    // The designer's second constructor: any flag but 0 makes a diagonal.
    TfrxCustomLineView(TComponent *owner, int flags);
    bool Diagonal = false;
    bool StoredWhole() const override { return false; }
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
};

class TfrxLineView : public TfrxCustomLineView {
    TOLVANE_CLASSINFO
public:
    using TfrxCustomLineView::TfrxCustomLineView;
};

// A picture stretched into the view (keeping its aspect ratio and centred
// on request) or drawn at its own size; from a data field it is detected
// by its first bytes.
class TfrxPictureView : public TfrxView {
    TOLVANE_CLASSINFO
public:
    explicit TfrxPictureView(TComponent *owner = nullptr);
    ~TfrxPictureView() override;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool Center = false;
    bool KeepAspectRatio = true;
    bool Stretched = true;
    TPicture *Picture() const { return picture_.get(); }
    void SetPicture(TPicture *picture) { picture_->Assign(picture); }
    // Whether the picture changed since the view was made (the prepared
    // pages then store it).
    bool PictureChanged() const { return pictureChanged_; }

    bool StoredWhole() const override { return false; }
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    // The rectangle the graphic is stretched into, from the drawing state
    // (empty without a graphic).
    platform::gdi::Rect PictureRect() const;
    void FetchData() override;
    QString DifferenceText(const TfrxComponent *reference) const override;
    // A picture of a database field by its first bytes (an 8-byte wrapper
    // whose size field matches is skipped): bitmap, JPEG, placeable or
    // enhanced metafile, icon; anything else clears the picture. A known
    // format that does not load raises the graphic's error.
    static void LoadPictureFromBlob(TPicture &picture, const QByteArray &blob);

private:
    void pictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool pictureChanged_ = false;
};

// The placeholder a picture view shows in the designer without a picture.
QImage EmptyPictureMark();

// A place on a page where another report page is printed; it draws its
// name.
class TfrxSubreport : public TfrxView {
    TOLVANE_CLASSINFO
public:
    explicit TfrxSubreport(TComponent *owner = nullptr);
    ~TfrxSubreport() override;
    // The page printed here (published as "Page"; Page() is the page
    // this object lies on).
    TfrxReportPage *LinkedPage() const { return page_; }
    // Also points the page back at this subreport.
    void SetLinkedPage(TfrxReportPage *page);
    bool PrintOnParent = false;
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void Notification(TComponent *component, platform::classlib::Operation operation) override;
    // The page goes: the link goes, and so do the page's notifications of
    // this subreport (the page is being freed).
    void PageGone(TfrxReportPage *page);

private:
    TfrxReportPage *page_ = nullptr;
};

// The published types the views share, for the tables of the view classes.
inline constexpr platform::classlib::TypeInfo tiFrame{"TfrxFrame", platform::classlib::Kind::Class, {}, nullptr,
                                                      &TfrxFrame::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiViewDataSet{"TfrxDataSet", platform::classlib::Kind::Class, {},
                                                            nullptr, &TfrxDataSet::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiFrxFont{"TFont", platform::classlib::Kind::Class, {}, nullptr,
                                                        &TFont::staticClassInfo};

// The brush of the class library's canvas on the graphics layer's canvas:
// a solid brush paints the gaps of dashes and hatches in its colour, any
// other style leaves them alone. Colours as stored (system colours too).
void SetViewBrush(platform::gdi::Canvas &canvas, int brushStyle, int color);
void SetViewPen(platform::gdi::Canvas &canvas, int penStyle, int width, int color);
platform::gdi::Color ViewColor(int stored);

} // namespace xmlreports
