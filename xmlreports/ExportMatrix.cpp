/*
 * Turns the views of prepared pages into a grid of cells for table-like exports. AddView makes one
 * object per view with a deduplicated style and records the object's left, right, top and bottom
 * edges as candidate column and row positions. AddPageInfo sets an offset, so objects added after
 * it lie below everything added before. BuildGrid sorts and thins those positions, maps each
 * object to a column, row and span, and fills a cell array with placement indices, later objects
 * overwriting earlier ones. It then splits objects that are only partly visible into fragments,
 * optionally merges shared frame edges and removes empty rows. ClearMatrix resets everything
 * before a new filling, and the readers at the end serve the built grid.
 */
#include "xmlreports/ExportMatrix.h"

#include "platform/Rounding.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Views.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace xmlreports {

namespace {

// The number of step() calls one BuildGrid makes: four in each of the two thinPositions runs and
// one each in placeObjects, buildCells and splitOverlaps.
constexpr int progressSteps = 11;
// addPosition looks for an equal value only among this many most recent entries, which keeps each
// addition bounded; older duplicates may still enter the list.
constexpr int positionLookBack = 100;
constexpr int clWhiteValue = 16777215;
// Objects or drawings whose width or height reaches this size are not rendered as bitmaps.
constexpr double maxPictureSide = 1 << 20;

// Copies each string of the list in order into a new QStringList.
QStringList linesOf(const TWideStrings &strings)
{
    QStringList lines;
    lines.reserve(strings.Count());
    for (int i = 0; i < strings.Count(); ++i)
        lines.append(strings.Strings(i));
    return lines;
}

// Lets TWideStrings split the text into lines, so both linesOf overloads yield lines the same way.
QStringList linesOf(const QString &text)
{
    TWideStrings strings;
    strings.SetText(text);
    return linesOf(strings);
}

// Puts a flag back however the block is left.
template <class T>
class Restore {
public:
    // Saves the current value before writing the new one; the destructor writes the saved value
    // back on normal exit and during exception unwinding alike.
    Restore(T &target, T value) : target_(target), saved_(target) { target_ = value; }
    ~Restore() { target_ = saved_; }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &target_;
    T saved_;
};

} // namespace

// ---------------------------------------------------------------- style

TfrxIEMStyle::TfrxIEMStyle() : font_(std::make_unique<TFont>()) {}

TfrxIEMStyle::~TfrxIEMStyle() = default;

// Copies the font and exactly the fields that SameAs compares, so a copy then changed in one field
// gets its own style entry from findOrAddStyle.
void TfrxIEMStyle::AssignStyle(const TfrxIEMStyle &other)
{
    font_->Assign(other.font_.get());
    LineSpacing = other.LineSpacing;
    VAlign = other.VAlign;
    HAlign = other.HAlign;
    FrameTyp = other.FrameTyp;
    FrameWidth = other.FrameWidth;
    FrameColor = other.FrameColor;
    FrameStyle = other.FrameStyle;
    Color = other.Color;
    Rotation = other.Rotation;
    ParagraphGap = other.ParagraphGap;
    GapX = other.GapX;
    GapY = other.GapY;
    CharSpacing = other.CharSpacing;
    WordBreak = other.WordBreak;
    Charset = other.Charset;
}

// Of the font, only colour, name, size and style count, so fonts differing in other respects share
// one style; all comparisons are exact, floating-point ones included.
bool TfrxIEMStyle::SameAs(const TfrxIEMStyle &o) const
{
    return font_->Color() == o.font_->Color() && font_->Name() == o.font_->Name() &&
           font_->Size() == o.font_->Size() && font_->Style() == o.font_->Style() && LineSpacing == o.LineSpacing &&
           GapX == o.GapX && GapY == o.GapY && ParagraphGap == o.ParagraphGap && CharSpacing == o.CharSpacing &&
           Charset == o.Charset && WordBreak == o.WordBreak && HAlign == o.HAlign && VAlign == o.VAlign &&
           FrameTyp == o.FrameTyp && FrameWidth == o.FrameWidth && FrameColor == o.FrameColor &&
           FrameStyle == o.FrameStyle && Rotation == o.Rotation && Color == o.Color;
}

// ---------------------------------------------------------------- object

TfrxIEMObject::TfrxIEMObject() : format_(std::make_unique<TfrxFormat>()) {}

TfrxIEMObject::~TfrxIEMObject() = default;

// The object takes ownership of the bitmap, replacing any it held.
void TfrxIEMObject::SetImage(std::unique_ptr<TBitmap> image)
{
    image_ = std::move(image);
}

void TfrxIEMObject::AssignFormat(const TfrxFormat &format)
{
    format_->Assign(&format);
}

// ---------------------------------------------------------------- matrix

TfrxIEMatrix::TfrxIEMatrix(XmlReportLibrary *library) : library_(library) {}

TfrxIEMatrix::~TfrxIEMatrix()
{
    ClearMatrix();
}

void TfrxIEMatrix::ClearMatrix()
{
    // Styles are cleared along with the placements; any Style pointer taken from an object earlier
    // is invalid after this call.
    placements_.clear();
    drawings_.clear();
    styles_.clear();
    xPos_.clear();
    yPos_.clear();
    pages_.clear();
    cells_.clear();
    // The grid and the extents go with the cells, so that the readers stay
    // inside what is left and a new filling starts afresh.
    columnCount_ = rowCount_ = 0;
    maxRight_ = maxBottom_ = 0;
    // Started high so that the first object's edges replace them in the std::min updates.
    minLeft_ = minTop_ = 100000;
    // Objects added next start again at vertical offset 0.
    pageOffset_ = 0;
}

// ---------------------------------------------------------------- kinds

bool TfrxIEMatrix::IsTextCell(const TfrxView *view) const
{
    // Only memo views count as text; a hatched or other patterned brush, or a rotation when
    // RotatedAsPicture is set, sends the memo down the picture path instead.
    const auto *memo = dynamic_cast<const TfrxCustomMemoView *>(view);
    if (!memo)
        return false;
    if (memo->BrushStyle != platform::classlib::bsSolid && memo->BrushStyle != platform::classlib::bsClear)
        return false;
    return !(memo->Rotation() != 0 && RotatedAsPicture);
}

bool TfrxIEMatrix::IsLineView(const TfrxView *view)
{
    // Only horizontal or vertical lines qualify; a line with both extents non-zero is slanting and
    // is left to addDrawing or the picture path.
    return dynamic_cast<const TfrxCustomLineView *>(view) && (view->Width() == 0 || view->Height() == 0);
}

bool TfrxIEMatrix::IsRectangleShape(const TfrxView *view)
{
    const auto *shape = dynamic_cast<const TfrxShapeView *>(view);
    return shape && shape->Shape == skRectangle;
}

// ---------------------------------------------------------------- styles

void TfrxIEMatrix::addPosition(std::vector<TfrxIEMPos> &list, double value)
{
    // Example: with 250 entries, only entries 150 to 249 are checked for an equal value.
    const size_t from = list.size() > size_t(positionLookBack) ? list.size() - positionLookBack : 0;
    for (size_t i = list.size(); i > from; --i)
        if (list[i - 1].Value == value)
            return;
    list.push_back({value});
}

// A linear search for an equal style; on a match the new style is discarded and the existing index
// returned.
int TfrxIEMatrix::findOrAddStyle(std::unique_ptr<TfrxIEMStyle> style)
{
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i]->SameAs(*style))
            return static_cast<int>(i);
    styles_.push_back(std::move(style));
    return static_cast<int>(styles_.size()) - 1;
}

// Index and pointer are set together. The pointer survives later growth of styles_ because each
// style is held by its own unique_ptr.
void TfrxIEMatrix::setObjectStyle(TfrxIEMObject &obj, int index)
{
    obj.StyleIndex = index;
    obj.Style = GetStyle(index);
}

// Returns the index of the view's style, or -1 for a rectangle shape, which addViewObject replaces
// with line views or a framed memo that get styles of their own.
int TfrxIEMatrix::addViewStyle(TfrxView *view)
{
    auto style = std::make_unique<TfrxIEMStyle>();
    const TfrxFrame &frame = *view->Frame();
    if (IsTextCell(view)) {
        auto *memo = static_cast<TfrxCustomMemoView *>(view);
        // An active highlight supplies both the font and the fill colour in place of the memo's
        // own.
        if (memo->Highlight()->Active) {
            style->Font()->Assign(memo->Highlight()->Font());
            style->Color = memo->Highlight()->Color;
        } else {
            style->Font()->Assign(memo->Font());
            style->Color = memo->Color;
        }
        style->HAlign = memo->HAlign;
        style->VAlign = memo->VAlign;
        style->LineSpacing = memo->LineSpacing;
        style->GapX = memo->GapX;
        style->GapY = memo->GapY;
        style->Charset = style->Font()->Charset();
        style->CharSpacing = memo->CharSpacing;
        style->ParagraphGap = memo->ParagraphGap;
        style->WordBreak = memo->WordBreak;
        style->FrameTyp = frame.Typ;
        style->FrameWidth = static_cast<float>(frame.Width);
        style->FrameColor = frame.Color;
        style->FrameStyle = frame.Style;
        style->Rotation = memo->Rotation();
    } else if (IsLineView(view)) {
        style->Color = view->Color;
        // A zero-width line becomes a left border and a zero-height one a top border; when both
        // are zero, the width test wins.
        if (view->Width() == 0)
            style->FrameTyp = ftLeft;
        else if (view->Height() == 0)
            style->FrameTyp = ftTop;
        style->FrameWidth = static_cast<float>(frame.Width);
        style->FrameColor = frame.Color;
        style->FrameStyle = frame.Style;
        style->Font()->SetName(QStringLiteral("Arial"));
        style->Font()->SetSize(1);
    } else if (IsRectangleShape(view)) {
        return -1;
    } else {
        style->Font()->Assign(view->Font());
        style->Color = view->Color;
        style->FrameWidth = static_cast<float>(frame.Width);
        style->FrameColor = frame.Color;
        style->FrameStyle = frame.Style;
        style->FrameTyp = frame.Typ;
    }
    return findOrAddStyle(std::move(style));
}

// ---------------------------------------------------------------- adding views

void TfrxIEMatrix::AddView(TfrxView *view)
{
    if (!view)
        return;
    // The page background is kept only when KeepPageBackground is set, or when BackgroundGate is
    // off and the view is not printable.
    const bool background = view->Name() == QLatin1String("_pagebackground");
    if (background && !(KeepPageBackground || (!BackgroundGate && !view->Printable)))
        return;

    TfrxFrame &frame = *view->Frame();
    // A memo with a drop shadow is added as itself, shrunk by the shadow width, plus two strips in
    // the shadow colour. For a view at (10, 20) sized 100×50 with shadow 4: the memo is 96×46, the
    // right strip is at (106, 24) sized 4×46, and the bottom strip is at (14, 66) sized 96×4.
    if (frame.DropShadow && dynamic_cast<TfrxCustomMemoView *>(view)) {
        const double shadow = frame.ShadowWidth;
        const double width = view->Width(), height = view->Height();
        {
            // The view itself, without the room its shadow takes.
            Restore<bool> noShadow(frame.DropShadow, false);
            view->SetWidth(width - shadow);
            view->SetHeight(height - shadow);
            // The size is restored before rethrowing, so a failure does not leave the view shrunk;
            // Restore puts DropShadow back in both cases.
            try {
                AddView(view);
            } catch (...) {
                view->SetWidth(width);
                view->SetHeight(height);
                throw;
            }
            view->SetWidth(width);
            view->SetHeight(height);
        }
        // Read after the full size is restored; the strip positions use the unshrunk width and
        // height.
        const double left = view->AbsLeft(), top = view->AbsTop();
        auto strip = [&](double l, double t, double w, double h) {
            // The strip is a temporary view on the stack. The matrix keeps only the values copied
            // from it into the new object, such as its style and bounds, never the view.
            TfrxCustomMemoView shadowView;
            shadowView.SetName(QStringLiteral("Shadow"));
            shadowView.Font()->SetSize(1);
            shadowView.Color = frame.ShadowColor;
            shadowView.SetBounds(l, t, w, h);
            AddView(&shadowView);
        };
        strip(left + width - shadow, top + shadow, shadow, height - shadow);
        strip(left + shadow, top + height - shadow, width - shadow, shadow);
        return;
    }

    // A rich view becomes a plain memo with the same name, bounds and text only when both
    // KeepRichText and RichAsPlainMemo are set.
    if (view->className() == QLatin1String("TfrxRichView") && KeepRichText && RichAsPlainMemo) {
        TfrxCustomMemoView memo;
        memo.SetName(view->Name());
        memo.SetBounds(view->AbsLeft(), view->AbsTop(), view->Width(), view->Height());
        memo.SetText(view->ComponentText());
        AddView(&memo);
        return;
    }

    addViewObject(view);
}

void TfrxIEMatrix::addViewObject(TfrxView *view)
{
    auto obj = std::make_unique<TfrxIEMObject>();
    const int styleIndex = addViewStyle(view);
    if (styleIndex >= 0)
        setObjectStyle(*obj, styleIndex);
    obj->URL = view->URL();
    // An in-report anchor link "#name" becomes "@" followed by the page number the preview pages
    // give for "name"; other URLs stay as they are.
    if (AnchorReport && obj->URL.startsWith(QLatin1Char('#')))
        if (auto *pages = dynamic_cast<TfrxPreviewPages *>(AnchorReport->PreviewPages()))
            obj->URL = QLatin1Char('@') + QString::number(pages->GetAnchorPage(obj->URL.mid(1)));
    const double absLeft = view->AbsLeft(), absTop = view->AbsTop();
    // A negative left is clamped to 0 and a negative top to the page offset; every top is shifted
    // by pageOffset_ so that pages stack downwards.
    obj->Left = absLeft < 0 ? 0 : absLeft;
    obj->Top = absTop < 0 ? pageOffset_ : absTop + pageOffset_;
    obj->Width = view->Width();
    obj->Height = view->Height();

    const bool background = view->Name() == QLatin1String("_pagebackground");
    // A view taken as a floating drawing gets no placement and adds no grid positions.
    if (FloatDrawings && addDrawing(view, *obj, background))
        return;
    if (IsTextCell(view)) {
        auto *memo = static_cast<TfrxCustomMemoView *>(view);
        // With StripTags on a memo that allows tags, or with LaidOutText, the memo's wrapped text
        // is used; otherwise its source lines as written.
        if ((StripTags && memo->AllowHTMLTags) || LaidOutText)
            obj->Lines = linesOf(memo->WrapText(false));
        else
            obj->Lines = linesOf(*memo->Memo());
        obj->IsText = true;
        obj->RTL = memo->RTLReading;
        obj->AssignFormat(*memo->DisplayFormat());
    } else if (view->className() == QLatin1String("TfrxRichView") && KeepRichText) {
        obj->IsText = true;
        obj->IsRich = true;
        obj->Lines = linesOf(view->ComponentText());
    } else if (IsLineView(view)) {
        obj->IsText = true;
        // Negative extents are flipped, keeping the covered span: Left 50 with Width -20 becomes
        // Left 30 with Width 20.
        if (obj->Width < 0) {
            obj->Left += obj->Width;
            obj->Width = -obj->Width;
        }
        if (obj->Height < 0) {
            obj->Top += obj->Height;
            obj->Height = -obj->Height;
        }
        // A zero thickness becomes Tolerance (at least 1). Two edges exactly Tolerance apart both
        // survive thinPositions, whose merge test is a strict less-than, so the line keeps a row
        // or column of its own.
        const double thin = Tolerance >= 1 ? Tolerance : 1;
        if (obj->Width == 0)
            obj->Width = thin;
        if (obj->Height == 0)
            obj->Height = thin;
    } else if (IsRectangleShape(view)) {
        // A transparent rectangle becomes four line views (top, left, bottom, right); a filled one
        // becomes one memo with all four frame sides. Either goes back through AddView, and the
        // shape itself is never placed.
        const double w = view->Width(), h = view->Height();
        if (view->Color == clTransparent) {
            const double edges[4][4] = {
                {absLeft, absTop, w, 0}, {absLeft, absTop, 0, h}, {absLeft, absTop + h, w, 0}, {absLeft + w, absTop, 0, h}};
            for (const auto &e : edges) {
                TfrxCustomLineView line;
                line.SetName(QStringLiteral("Line"));
                line.SetFrame(view->Frame());
                line.SetBounds(e[0], e[1], e[2], e[3]);
                AddView(&line);
            }
        } else {
            TfrxCustomMemoView rect;
            rect.SetName(QStringLiteral("Rect"));
            rect.SetFrame(view->Frame());
            rect.Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
            rect.Color = view->Color;
            rect.Font()->SetSize(1);
            rect.SetBounds(absLeft, absTop, w, h);
            AddView(&rect);
        }
        return;
    } else if (DrawPictures && (!background || BackgroundAsPicture)) {
        obj->IsText = false;
        TfrxFrame &frame = *view->Frame();
        // While the view is drawn, a visible frame gets width 0, so the bitmap holds no frame; the
        // cell style from addViewStyle still carries the frame. Restore puts the width back when
        // this branch ends.
        const bool hideFrame = frame.Typ != 0 && frame.Width > 0;
        Restore<double> frameWidth(frame.Width, hideFrame ? 0.0 : frame.Width);
        // Sizes that round to zero become 1, so the bitmap and the cell are never empty.
        if (platform::roundHalfEven(obj->Width) == 0)
            obj->Width = 1;
        if (platform::roundHalfEven(obj->Height) == 0)
            obj->Height = 1;
        // The origin moves the view's top-left corner to pixel (0, 0). With a negative width it
        // moves by that width: absLeft 100 and Width -30 give Left 70 and originX -70.
        double originX = -absLeft, originY = -absTop;
        if (obj->Width < 0) {
            obj->Left += obj->Width;
            originX -= obj->Width;
            obj->Width = -obj->Width;
        }
        if (obj->Height < 0) {
            obj->Top += obj->Height;
            originY -= obj->Height;
            obj->Height = -obj->Height;
        }
        // A size no bitmap can have (a damaged file's) leaves the object
        // an empty text rather than a picture without pixels.
        QImage image;
        // One pixel is added to each rounded side: a width of 99.6 rounds to 100 and gives 101
        // pixels.
        if (obj->Width < maxPictureSide && obj->Height < maxPictureSide)
            image = QImage(static_cast<int>(platform::roundHalfEven(obj->Width)) + 1,
                           static_cast<int>(platform::roundHalfEven(obj->Height)) + 1, QImage::Format_RGB32);
        // A null image means the size was too large or the allocation failed.
        if (image.isNull()) {
            obj->IsText = true;
        } else {
            image.fill(Qt::white);
            {
                platform::gdi::PainterCanvas canvas(image);
                view->Draw(canvas, 1, 1, originX, originY);
            }
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->SetImage(image.convertToFormat(QImage::Format_RGB888));
            obj->SetImage(std::move(bitmap));
        }
    }

    // The extents include every placed object and later size and position the background object in
    // BuildGrid.
    maxBottom_ = std::max(maxBottom_, obj->Top + obj->Height);
    maxRight_ = std::max(maxRight_, obj->Left + obj->Width);
    minLeft_ = std::min(minLeft_, obj->Left);
    minTop_ = std::min(minTop_, obj->Top);
    placeObject(std::move(obj));
}

// Returns true when the view has been dealt with as a floating drawing, including when it is
// dropped: an invisible slanting line or an oversized picture. Returns false when the view should
// become a cell instead.
bool TfrxIEMatrix::addDrawing(TfrxView *view, const TfrxIEMObject &place, bool background)
{
    const auto *line = dynamic_cast<const TfrxCustomLineView *>(view);
    const auto *shape = dynamic_cast<const TfrxShapeView *>(view);
    const bool slanting = (line && !IsLineView(view)) || (shape && (shape->Shape == skDiagonal1 || shape->Shape == skDiagonal2));
    // Text cells, straight lines, rectangles and kept rich views always become cells. Other
    // non-slanting views become drawings only when pictures are drawn and the view is not a
    // background excluded by BackgroundAsPicture.
    if (IsTextCell(view) || IsLineView(view) || IsRectangleShape(view)
        || (!slanting && (!DrawPictures || (background && !BackgroundAsPicture))))
        return false;
    if (view->className() == QLatin1String("TfrxRichView") && KeepRichText)
        return false;
    TfrxIEMDrawing d;
    // The drawing is tagged with the number of AddPageInfo calls made so far.
    d.Page = static_cast<int>(pages_.size());
    const double w = view->Width(), h = view->Height();
    // place.Left and place.Top are already clamped and page-offset; taking the minimum with the
    // far edge handles negative extents.
    d.Left = std::min(place.Left, place.Left + w);
    d.Top = std::min(place.Top, place.Top + h);
    d.Width = std::abs(w);
    d.Height = std::abs(h);
    // Diagonal shapes, and line views flagged Diagonal, become vector lines; other slanting line
    // views are rendered as pictures below.
    if (slanting && (!line || line->Diagonal)) {
        const TfrxFrame &frame = *view->Frame();
        // No visible stroke: true is returned so the view produces neither a drawing nor a cell.
        if (frame.Color == clTransparent || frame.Width <= 0)
            return true;
        d.Line = true;
        // A line view runs from its top-left corner to the opposite one,
        // rising when its width and height have opposite signs.
        d.Rising = shape ? shape->Shape == skDiagonal1 : (w < 0) != (h < 0);
        d.Color = frame.Color;
        d.LineWidth = frame.Width;
    } else {
        // Drawn whole, its frame too: no cells carry it as borders.
        const int pw = static_cast<int>(platform::roundHalfEven(std::max(d.Width, 1.0))) + 1;
        const int ph = static_cast<int>(platform::roundHalfEven(std::max(d.Height, 1.0))) + 1;
        // Oversized drawings are dropped, and true is returned so no cell is made either.
        if (d.Width >= maxPictureSide || d.Height >= maxPictureSide)
            return true;
        QImage image(pw, ph, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            platform::gdi::PainterCanvas canvas(image);
            const double absLeft = view->AbsLeft(), absTop = view->AbsTop();
            // Offsets by the smaller corner, so the bounding box starts at pixel (0, 0) whatever
            // the signs of the extents.
            view->Draw(canvas, 1, 1, -std::min(absLeft, absLeft + w), -std::min(absTop, absTop + h));
        }
        d.Picture = image.convertToFormat(QImage::Format_RGB888);
    }
    // Drawings widen the extents but add no positions, so they never create grid lines.
    maxBottom_ = std::max(maxBottom_, d.Top + d.Height);
    maxRight_ = std::max(maxRight_, d.Left + d.Width);
    minLeft_ = std::min(minLeft_, d.Left);
    minTop_ = std::min(minTop_, d.Top);
    drawings_.push_back(std::move(d));
    return true;
}

void TfrxIEMatrix::placeObject(std::unique_ptr<TfrxIEMObject> obj)
{
    // Both edges of the object become candidate grid positions; the column, row and spans are set
    // later, in placeObjects.
    addPosition(xPos_, obj->Left);
    addPosition(xPos_, obj->Left + obj->Width);
    addPosition(yPos_, obj->Top);
    addPosition(yPos_, obj->Top + obj->Height);
    auto placement = std::make_unique<TfrxIEMObjectList>();
    placement->Obj = std::move(obj);
    placements_.push_back(std::move(placement));
}

void TfrxIEMatrix::AddPageInfo(int orientation, double width, double height, double leftMargin, double topMargin,
                               double rightMargin, double bottomMargin)
{
    // Objects added after this call are shifted down by everything added before it.
    pageOffset_ = maxBottom_;
    TfrxIEMPage page;
    page.Bottom = maxBottom_;
    page.Orientation = orientation;
    page.Width = width;
    page.Height = height;
    page.LeftMargin = leftMargin;
    page.TopMargin = topMargin;
    page.RightMargin = rightMargin;
    page.BottomMargin = bottomMargin;
    pages_.push_back(page);
}

// ---------------------------------------------------------------- the grid

void TfrxIEMatrix::step()
{
    if (progress_)
        progress_->SetPosition(++progressPosition_);
}

void TfrxIEMatrix::BuildGrid()
{
    progressPosition_ = 0;
    // The progress window runs only with ShowProgress, a library and a window service that
    // supplies one; step() does nothing without it.
    if (ShowProgress && library_)
        if (ReportWindows *windows = library_->Windows) {
            progress_ = windows->MakeProgress();
            if (progress_)
                progress_->Execute(progressSteps, library_->Text(QStringLiteral("ProgressWait")), true, true);
        }

    if (AddBackground) {
        auto style = std::make_unique<TfrxIEMStyle>();
        style->Color = clWhiteValue;
        const int index = findOrAddStyle(std::move(style));
        auto obj = std::make_unique<TfrxIEMObject>();
        setObjectStyle(*obj, index);
        obj->Left = CropBackground ? minLeft_ : 0;
        obj->Top = CropBackground ? minTop_ : 0;
        obj->Width = maxRight_;
        obj->Height = maxBottom_;
        auto placement = std::make_unique<TfrxIEMObjectList>();
        placement->Obj = std::move(obj);
        // Inserted first, so buildCells writes it before every other placement and it remains only
        // in cells nothing else covers.
        placements_.insert(placements_.begin(), std::move(placement));
        addPosition(xPos_, 0);
        addPosition(yPos_, 0);
    }

    placeObjects();
    // Counts are taken after thinning, so the grid has one column fewer than there are x
    // positions; the last position only closes the last column.
    columnCount_ = XPositionCount();
    rowCount_ = YPositionCount();
    buildCells();
    splitOverlaps();
    if (MergeSharedFrames)
        mergeFrames();
    // The progress window is closed before the row removal, which reports no steps.
    progress_.reset();

    if (!KeepEmptyRows) {
        // The last position only closes the row above it: it holds no cells
        // and stays, or the last row would lose its bottom.
        for (int r = rowCount_ - 2; r >= 0; --r) {
            bool empty = true;
            for (int c = 0; c < columnCount_ && empty; ++c)
                empty = cell(c, r) < 0;
            if (empty)
                removeMatrixRow(r);
        }
    }
}

void TfrxIEMatrix::thinPositions(std::vector<TfrxIEMPos> &list, bool isY)
{
    // Sorted stably by value.
    auto byValue = [](const TfrxIEMPos &a, const TfrxIEMPos &b) { return a.Value < b.Value; };
    std::stable_sort(list.begin(), list.end(), byValue);
    step();
    // Of a run of close positions the greatest survives.
    std::vector<TfrxIEMPos> thinned;
    thinned.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        if (i + 1 == list.size() || !(list[i + 1].Value - list[i].Value < Tolerance))
            thinned.push_back(list[i]);
    list.swap(thinned);
    step();
    const double limit = isY ? MaxCellHeight : MaxCellWidth;
    bool added = false;
    // Gaps wider than MaxCellWidth or MaxCellHeight get extra positions at steps of the limit:
    // limit 30 between 0 and 100 adds 30, 60 and 90. The loop stops at the count taken before
    // adding, so the appended positions are not themselves tested.
    if (limit > 0) {
        const size_t count = list.size();
        for (size_t i = 0; i + 1 < count; ++i) {
            const double current = list[i].Value;
            const double gap = list[i + 1].Value - current;
            if (gap > limit) {
                const auto pieces = static_cast<long long>(std::floor(gap / limit));
                for (long long k = 1; k <= pieces; ++k)
                    addPosition(list, current + double(k) * limit);
                added = true;
            }
        }
    }
    step();
    // Added positions were appended at the end, so the list is sorted again.
    if (added)
        std::stable_sort(list.begin(), list.end(), byValue);
    step();
}

// Returns the index of the first position not below the value, or the list size when every
// position is lower. An edge removed by thinning therefore maps to the surviving position above
// it.
int TfrxIEMatrix::findPosition(const std::vector<TfrxIEMPos> &list, double value) const
{
    const auto it = std::lower_bound(list.begin(), list.end(), value,
                                     [](const TfrxIEMPos &p, double v) { return p.Value < v; });
    return static_cast<int>(it - list.begin());
}

// Example: with xPos {0, 10.6, 20, 35}, an object at left 10 and width 10 gets column 1 (10.6);
// its right edge, 20, is index 2, so its span is 1. A right edge beyond the last position is
// capped at that position.
void TfrxIEMatrix::placeObjects()
{
    thinPositions(xPos_, false);
    thinPositions(yPos_, true);
    const int xCount = XPositionCount(), yCount = YPositionCount();
    for (auto &p : placements_) {
        const TfrxIEMObject &obj = *p->Obj;
        const int column = findPosition(xPos_, obj.Left);
        if (column < xCount) {
            p->Column = column;
            p->ColumnSpan = std::min(findPosition(xPos_, obj.Left + obj.Width), xCount - 1) - column;
        } else {
            // An object whose left lies past every position gets span 0 and fills no cells.
            p->ColumnSpan = 0;
        }
        const int row = findPosition(yPos_, obj.Top);
        if (row < yCount) {
            p->Row = row;
            p->RowSpan = std::min(findPosition(yPos_, obj.Top + obj.Height), yCount - 1) - row;
        } else {
            p->RowSpan = 0;
        }
    }
    step();
}

void TfrxIEMatrix::fillCells(int index, int column, int row, int columnSpan, int rowSpan)
{
    // Writes are clipped to the grid.
    for (int r = row; r < row + rowSpan && r < rowCount_; ++r)
        for (int c = column; c < column + columnSpan && c < columnCount_; ++c)
            cell(c, r) = index;
}

void TfrxIEMatrix::buildCells()
{
    // Every cell starts empty (-1). Placements are then written in order, so later ones overwrite
    // earlier ones where they overlap.
    cells_.assign(static_cast<size_t>(columnCount_) * static_cast<size_t>(rowCount_), -1);
    for (size_t i = 0; i < placements_.size(); ++i) {
        TfrxIEMObjectList &p = *placements_[i];
        TfrxIEMObject &obj = *p.Obj;
        // A transparent object over a coloured one takes a style with the colour found under its
        // top-left cell. This is skipped when that colour equals the object's font colour.
        if (obj.Style && obj.Style->Color == clTransparent && p.Column < columnCount_ && p.Row < rowCount_) {
            const int below = cell(p.Column, p.Row);
            const TfrxIEMStyle *under = below >= 0 ? placements_[size_t(below)]->Obj->Style : nullptr;
            if (under && under->Color != clTransparent && under->Color != obj.Style->Font()->Color()) {
                auto style = std::make_unique<TfrxIEMStyle>();
                style->AssignStyle(*obj.Style);
                style->Color = under->Color;
                setObjectStyle(obj, findOrAddStyle(std::move(style)));
            }
        }
        fillCells(static_cast<int>(i), p.Column, p.Row, p.ColumnSpan, p.RowSpan);
    }
    step();
}

// The column span is the run of the index in the first row; rows below count while their run from
// the same column is at least that wide. For runs of 3, 3 and 2 cells, the result is 3 columns by
// 2 rows.
void TfrxIEMatrix::measureRect(int column, int row, int index, int &columnSpan, int &rowSpan) const
{
    auto run = [&](int r) {
        int c = column;
        while (c < columnCount_ && cells_[size_t(r) * columnCount_ + c] == index)
            ++c;
        return c - column;
    };
    columnSpan = run(row);
    rowSpan = 1;
    for (int r = row + 1; r < rowCount_ && run(r) >= columnSpan; ++r)
        ++rowSpan;
}

void TfrxIEMatrix::splitOverlaps()
{
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < columnCount_; ++c) {
            // Cells are scanned row by row; the first unplaced cell of an index starts that
            // index's next rectangle.
            const int index = cell(c, r);
            if (index < 0 || placements_[size_t(index)]->Placed)
                continue;
            int columnSpan = 0, rowSpan = 0;
            measureRect(c, r, index, columnSpan, rowSpan);
            TfrxIEMObjectList &p = *placements_[size_t(index)];
            // An object whose visible cells form exactly its recorded rectangle stays whole.
            // Otherwise each visible rectangle is split off in turn, and its cells are switched to
            // the fragment, so the scan later treats them as placed.
            if (p.Column == c && p.Row == r && p.ColumnSpan == columnSpan && p.RowSpan == rowSpan)
                p.Placed = true;
            else
                splitObject(index, c, r, columnSpan, rowSpan);
        }
    step();
}

void TfrxIEMatrix::splitObject(int index, int column, int row, int columnSpan, int rowSpan)
{
    // Placements are held by unique_ptr, so this reference stays valid when the fragment is
    // appended below.
    TfrxIEMObjectList &cutPlace = *placements_[size_t(index)];
    TfrxIEMObject &cut = *cutPlace.Obj;
    auto fragment = std::make_unique<TfrxIEMObject>();
    fragment->StyleIndex = cut.StyleIndex;
    fragment->Style = cut.Style;
    // The fragment's bounds come from the grid lines, not from the object's own edges.
    fragment->Left = ColumnLeft(column);
    fragment->Top = RowTop(row);
    fragment->Width = ColumnLeft(column + columnSpan) - fragment->Left;
    fragment->Height = RowTop(row + rowSpan) - fragment->Top;
    fragment->Parent = &cut;
    // The content moves to the first fragment whose top and left leave more than a third of the
    // object's height and width below and to the right of them. Cut top 0 and height 90: a
    // fragment at top 70 leaves 20, not over 30, while one at top 50 leaves 40. The cut object is
    // left as empty text, so later fragments get no content.
    if (cut.Top + cut.Height - fragment->Top > cut.Height / 3 && cut.Left + cut.Width - fragment->Left > cut.Width / 3) {
        fragment->SetImage(cut.TakeImage());
        fragment->IsText = cut.IsText;
        fragment->Lines = cut.Lines;
        cut.Lines.clear();
        cut.IsText = true;
    }
    auto placement = std::make_unique<TfrxIEMObjectList>();
    placement->Obj = std::move(fragment);
    placement->Column = column;
    placement->Row = row;
    placement->ColumnSpan = columnSpan;
    placement->RowSpan = rowSpan;
    placement->Placed = true;
    placements_.push_back(std::move(placement));
    // Only cells still holding the cut object's index change; cells already covered by other
    // objects keep theirs.
    replaceInRect(index, PlacementCount() - 1, column, row, columnSpan, rowSpan);

    trimFragmentFrame(cutPlace, *placements_.back());
}

void TfrxIEMatrix::trimFragmentFrame(const TfrxIEMObjectList &cutPlace, TfrxIEMObjectList &fragPlace)
{
    const TfrxIEMObject &cut = *cutPlace.Obj;
    TfrxIEMObject &frag = *fragPlace.Obj;
    if (!cut.Style || !frag.Style)
        return;
    // A side of the cut object stays where the fragment lies on that edge,
    // told by grid lines: with a tolerance the object's own edges need not
    // be grid positions, and comparing them would lose its borders.
    int typ = cut.Style->FrameTyp;
    // Example: a cut object at Row 2 with RowSpan 4 and a fragment at Row 4 with RowSpan 2 lose
    // the top side (4 is not 2) and keep the bottom side (both end at 6).
    if (fragPlace.Row != cutPlace.Row)
        typ &= ~ftTop;
    if (fragPlace.Column != cutPlace.Column)
        typ &= ~ftLeft;
    if (fragPlace.Row + fragPlace.RowSpan != cutPlace.Row + cutPlace.RowSpan)
        typ &= ~ftBottom;
    if (fragPlace.Column + fragPlace.ColumnSpan != cutPlace.Column + cutPlace.ColumnSpan)
        typ &= ~ftRight;
    // The fragment still shares the cut object's style, so a new style is looked up only when a
    // side was removed.
    if (typ != frag.Style->FrameTyp) {
        auto style = std::make_unique<TfrxIEMStyle>();
        style->AssignStyle(*cut.Style);
        style->FrameTyp = typ;
        setObjectStyle(frag, findOrAddStyle(std::move(style)));
    }
}

void TfrxIEMatrix::replaceInRect(int oldIndex, int newIndex, int column, int row, int columnSpan, int rowSpan)
{
    for (int r = row; r < row + rowSpan && r < rowCount_; ++r)
        for (int c = column; c < column + columnSpan && c < columnCount_; ++c)
            if (cell(c, r) == oldIndex)
                cell(c, r) = newIndex;
}

void TfrxIEMatrix::mergeFrames()
{
    // A neighbour shares an edge when it has the facing side with the same frame width and colour;
    // the frame style is not compared.
    auto shares = [](const TfrxIEMStyle *mine, const TfrxIEMStyle *theirs, int side) {
        return theirs && (theirs->FrameTyp & side) && theirs->FrameWidth == mine->FrameWidth &&
               theirs->FrameColor == mine->FrameColor;
    };
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < columnCount_; ++c) {
            const int index = cell(c, r);
            if (index < 0)
                continue;
            TfrxIEMObject &obj = *placements_[size_t(index)]->Obj;
            if (!obj.Style)
                continue;
            // The test runs per cell. Once a side is dropped at one cell, the object's new style
            // lacks it, so the later cells of the same object no longer test that side.
            int typ = obj.Style->FrameTyp;
            if (r > 0 && (typ & ftTop)) {
                const int above = cell(c, r - 1);
                if (above >= 0 && above != index && shares(obj.Style, placements_[size_t(above)]->Obj->Style, ftBottom))
                    typ &= ~ftTop;
            }
            if (c > 0 && (typ & ftLeft)) {
                const int left = cell(c - 1, r);
                if (left >= 0 && left != index && shares(obj.Style, placements_[size_t(left)]->Obj->Style, ftRight))
                    typ &= ~ftLeft;
            }
            if (typ != obj.Style->FrameTyp) {
                auto style = std::make_unique<TfrxIEMStyle>();
                style->AssignStyle(*obj.Style);
                style->FrameTyp = typ;
                setObjectStyle(obj, findOrAddStyle(std::move(style)));
            }
        }
}

void TfrxIEMatrix::removeMatrixRow(int row)
{
    // Example: yPos {0, 10, 25, 40}, removing row 1 (height 15): the later positions shift to 10
    // and 25, then index 1 is erased, giving {0, 10, 25}.
    const double height = row + 1 < YPositionCount() ? yPos_[size_t(row) + 1].Value - yPos_[size_t(row)].Value : 0;
    for (size_t i = size_t(row) + 1; i < yPos_.size(); ++i)
        yPos_[i].Value -= height;
    yPos_.erase(yPos_.begin() + row);
    const auto from = cells_.begin() + ptrdiff_t(row) * columnCount_;
    cells_.erase(from, from + columnCount_);
    --rowCount_;
    // The placements below move up with their cells, so that their recorded
    // rows still name them.
    for (auto &p : placements_)
        if (p->Row > row)
            --p->Row;
}

// ---------------------------------------------------------------- readers

int TfrxIEMatrix::CellPlacementAt(int column, int row) const
{
    // Outside the grid the result is -1, as for an empty cell.
    if (column < 0 || row < 0 || column >= columnCount_ || row >= rowCount_)
        return -1;
    return cells_[size_t(row) * columnCount_ + column];
}

TfrxIEMObject *TfrxIEMatrix::GetCellObject(int column, int row) const
{
    return GetObject(CellPlacementAt(column, row));
}

TfrxIEMObject *TfrxIEMatrix::GetObject(int index) const
{
    return index >= 0 && index < PlacementCount() ? placements_[size_t(index)]->Obj.get() : nullptr;
}

bool TfrxIEMatrix::GetObjectPlace(int index, int &column, int &row, int &columnSpan, int &rowSpan) const
{
    // An index outside the placements gives zeros and false.
    if (index < 0 || index >= PlacementCount()) {
        column = row = columnSpan = rowSpan = 0;
        return false;
    }
    const TfrxIEMObjectList &p = *placements_[size_t(index)];
    column = p.Column;
    row = p.Row;
    columnSpan = p.ColumnSpan;
    rowSpan = p.RowSpan;
    return true;
}

TfrxIEMStyle *TfrxIEMatrix::GetStyle(int index) const
{
    return index >= 0 && index < StyleCount() ? styles_[size_t(index)].get() : nullptr;
}

namespace {
template <class F>
auto pageField(const std::vector<TfrxIEMPage> &pages, int i, F field) -> decltype(field(pages.front()))
{
    // Outside the pages, the value-initialised result is returned: 0 for each field read here.
    if (i < 0 || size_t(i) >= pages.size())
        return {};
    return field(pages[size_t(i)]);
}
} // namespace

double TfrxIEMatrix::PageBottom(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.Bottom; });
}
double TfrxIEMatrix::PageWidth(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.Width; });
}
double TfrxIEMatrix::PageHeight(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.Height; });
}
double TfrxIEMatrix::PageLMargin(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.LeftMargin; });
}
double TfrxIEMatrix::PageTMargin(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.TopMargin; });
}
double TfrxIEMatrix::PageRMargin(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.RightMargin; });
}
double TfrxIEMatrix::PageBMargin(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.BottomMargin; });
}
int TfrxIEMatrix::PageOrientation(int i) const
{
    return pageField(pages_, i, [](const TfrxIEMPage &p) { return p.Orientation; });
}

} // namespace xmlreports
