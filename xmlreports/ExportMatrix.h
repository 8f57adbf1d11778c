#pragma once
// The export matrix of prepared pages: table-shaped exports read a page as
// a grid, while report objects lie anywhere, overlap and differ in size.
// The matrix collects the objects of every exported page, one page below
// the other, and turns them into a grid: the distinct left and right edges
// become column boundaries, the distinct top and bottom edges row
// boundaries, each object covers a rectangle of cells, and overlapping
// objects are cut into fragments so that every cell belongs to exactly one
// object. Text objects stay text, lines and rectangles become cell borders,
// any other object is drawn into a 24-bit bitmap. Formatting is pooled in a
// list of distinct styles, in the order first met (exporters' font and
// colour tables follow that order).
//
// Coordinates are report pixels (96 per inch); page margins millimetres.

#include "platform/classlib/Graphics.h"
#include "xmlreports/Component.h"
#include "xmlreports/DrawText.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace xmlreports {

class XmlReportLibrary;

class TfrxView;
class TfrxReport;
class TfrxFormat;
class ProgressWindow;

using platform::classlib::TBitmap;

// The look of one exported object; objects that look alike share one.
class TfrxIEMStyle {
public:
    TfrxIEMStyle();
    ~TfrxIEMStyle();
    TfrxIEMStyle(const TfrxIEMStyle &) = delete;
    TfrxIEMStyle &operator=(const TfrxIEMStyle &) = delete;

    // Owned.
    TFont *Font() const { return font_.get(); }
    double LineSpacing = 0;
    TfrxVAlign VAlign = vaTop;
    TfrxHAlign HAlign = haLeft;
    // Bits of TfrxFrameType: ftLeft 1, ftRight 2, ftTop 4, ftBottom 8.
    int FrameTyp = 0;
    float FrameWidth = 0;
    int FrameColor = 0;
    TfrxFrameStyle FrameStyle = fsSolid;
    int Color = 0;
    int Rotation = 0;
    double ParagraphGap = 0, GapX = 0, GapY = 0, CharSpacing = 0;
    bool WordBreak = false;
    int Charset = 0;

    // Every field, the font by value.
    void AssignStyle(const TfrxIEMStyle &other);
    // Font colour, name, size and style, line spacing, gaps, paragraph gap,
    // char spacing, charset, word break, alignments, frame types, width,
    // colour and style, rotation and fill colour all equal.
    bool SameAs(const TfrxIEMStyle &other) const;

private:
    std::unique_ptr<TFont> font_;
};

// One exported object, or one fragment of a cut object.
class TfrxIEMObject {
public:
    TfrxIEMObject();
    ~TfrxIEMObject();
    TfrxIEMObject(const TfrxIEMObject &) = delete;
    TfrxIEMObject &operator=(const TfrxIEMObject &) = delete;

    // The text, one entry a line.
    QStringList Lines;
    QString URL;
    int StyleIndex = 0;
    // Into the matrix's style list (not owned).
    TfrxIEMStyle *Style = nullptr;
    bool IsText = true;
    bool IsRich = false;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    // The object this fragment was cut from (not owned).
    TfrxIEMObject *Parent = nullptr;
    // Free for exporters (where they wrote the object).
    int RowMark = 0;
    bool RTL = false;

    // The picture, owned; null when none.
    TBitmap *GetImage() const { return image_.get(); }
    // Takes the picture over (the reference, not a copy).
    void SetImage(std::unique_ptr<TBitmap> image);
    std::unique_ptr<TBitmap> TakeImage() { return std::move(image_); }
    // Owned; empty decimal separator and format string, kind text.
    TfrxFormat *DisplayFormat() const { return format_.get(); }
    // By value.
    void AssignFormat(const TfrxFormat &format);
    void AssignLines(const QStringList &lines) { Lines = lines; }

private:
    std::unique_ptr<TBitmap> image_;
    std::unique_ptr<TfrxFormat> format_;
};

// One placement: an object and the cells it covers (the top-left cell and
// the spans).
class TfrxIEMObjectList {
public:
    std::unique_ptr<TfrxIEMObject> Obj;
    int Column = 0, Row = 0, ColumnSpan = 1, RowSpan = 1;
    // Set once the object's cells are settled.
    bool Placed = false;
};

struct TfrxIEMPos {
    double Value = 0;
};

// One exported page.
struct TfrxIEMPage {
    // The matrix's max bottom when the page was closed.
    double Bottom = 0;
    int Orientation = 0;
    double Width = 0, Height = 0;
    double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
};

// An object drawn beside the grid: a picture of the view as the page shows
// it (its frame included), or a slanting line from corner to corner of its
// box. Places in the matrix's coordinates (pages one below the other).
struct TfrxIEMDrawing {
    int Page = 0; // the page record it belongs to (the one closed after it)
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QImage Picture; // none for a line
    bool Line = false;
    bool Rising = false; // from the bottom-left corner to the top-right one
    int Color = 0;
    double LineWidth = 1;
};

class TfrxIEMatrix {
public:
    // The library whose windows show BuildGrid's progress (none: no window).
    explicit TfrxIEMatrix(XmlReportLibrary *library = nullptr);
    ~TfrxIEMatrix();
    TfrxIEMatrix(const TfrxIEMatrix &) = delete;
    TfrxIEMatrix &operator=(const TfrxIEMatrix &) = delete;

    // Set between construction and the first AddView.
    bool ShowProgress = true;
    double MaxCellHeight = 0; // 0: no limit
    double MaxCellWidth = 0;
    // Positions closer than this share one grid line (the greater stays).
    double Tolerance = 0;
    // A text object with a rotation is drawn as a picture.
    bool RotatedAsPicture = false;
    // A rich-text view becomes a plain text object (with KeepRichText).
    bool RichAsPlainMemo = true;
    // A rich-text view is kept as rich text, else drawn as a picture.
    bool KeepRichText = false;
    // The background object starts at the content's top-left, not (0, 0).
    bool CropBackground = false;
    // BuildGrid puts a white object under everything.
    bool AddBackground = false;
    // BuildGrid drops a border the neighbour above or to the left draws.
    bool MergeSharedFrames = false;
    // Texts that allow tags take their laid-out text without tags.
    bool StripTags = false;
    // The page background object may be drawn as a picture.
    bool BackgroundAsPicture = false;
    // The page background object is always laid out.
    bool KeepPageBackground = false;
    // Off: a page background that is not printable is laid out.
    bool BackgroundGate = true;
    // Objects that are neither text, lines nor rectangles become pictures.
    bool DrawPictures = true;
    // Every text object takes its laid-out text without tags.
    bool LaidOutText = false;
    // Rows that hold no object stay.
    bool KeepEmptyRows = true;
    // What the cells cannot hold (pictures, slanting lines, turned texts,
    // figures) is drawn beside the grid (Drawings) instead of into cells: a
    // picture in cells lost the lines sharing its cells and was cut where a
    // line crossed it.
    bool FloatDrawings = false;
    // Turns "#anchor" links into "@page" through its prepared pages.
    TfrxReport *AnchorReport = nullptr;

    // Lays out one view of the page being exported.
    void AddView(TfrxView *view);
    // Closes a page (width and height in pixels, margins in millimetres).
    void AddPageInfo(int orientation, double width, double height, double leftMargin, double topMargin,
                     double rightMargin, double bottomMargin);
    // Builds positions, placements and cells; once, after the last page.
    void BuildGrid();
    void ClearMatrix();

    int ColumnCount() const { return columnCount_; }
    int RowCount() const { return rowCount_; }
    // The largest right and bottom, the smallest left and top of all objects.
    double MaxRight() const { return maxRight_; }
    double MaxBottom() const { return maxBottom_; }
    double MinLeft() const { return minLeft_; }
    double MinTop() const { return minTop_; }
    double PageOffset() const { return pageOffset_; }

    // The placement index of a cell; -1 for an empty cell or outside.
    int CellPlacementAt(int column, int row) const;
    TfrxIEMObject *GetCellObject(int column, int row) const;
    int PlacementCount() const { return static_cast<int>(placements_.size()); }
    // Null when the index is not a placement.
    TfrxIEMObject *GetObject(int index) const;
    // False (all 0) when the index is not a placement.
    bool GetObjectPlace(int index, int &column, int &row, int &columnSpan, int &rowSpan) const;
    // The x or y position i (it must exist).
    double ColumnLeft(int i) const { return xPos_[static_cast<size_t>(i)].Value; }
    double RowTop(int i) const { return yPos_[static_cast<size_t>(i)].Value; }
    int XPositionCount() const { return static_cast<int>(xPos_.size()); }
    int YPositionCount() const { return static_cast<int>(yPos_.size()); }
    int StyleCount() const { return static_cast<int>(styles_.size()); }
    // Null outside the list.
    TfrxIEMStyle *GetStyle(int index) const;
    // Page records; each reader gives 0 past the last one.
    int PageRecordCount() const { return static_cast<int>(pages_.size()); }
    double PageBottom(int i) const;
    double PageWidth(int i) const;
    double PageHeight(int i) const;
    double PageLMargin(int i) const;
    double PageTMargin(int i) const;
    double PageRMargin(int i) const;
    double PageBMargin(int i) const;
    int PageOrientation(int i) const;

    // The drawings beside the grid (FloatDrawings), in the order added.
    const std::vector<TfrxIEMDrawing> &Drawings() const { return drawings_; }

    // How views are classed (public for the exporters and the tests).
    bool IsTextCell(const TfrxView *view) const;
    static bool IsLineView(const TfrxView *view);
    static bool IsRectangleShape(const TfrxView *view);

private:
    void addViewObject(TfrxView *view);
    // With FloatDrawings: the view as a drawing beside the grid, when the
    // cells cannot hold it (true: taken, or nothing to draw).
    bool addDrawing(TfrxView *view, const TfrxIEMObject &place, bool background);
    void addPosition(std::vector<TfrxIEMPos> &list, double value);
    int addViewStyle(TfrxView *view);
    int findOrAddStyle(std::unique_ptr<TfrxIEMStyle> style);
    void setObjectStyle(TfrxIEMObject &obj, int index);
    void placeObject(std::unique_ptr<TfrxIEMObject> obj);
    void step();
    void thinPositions(std::vector<TfrxIEMPos> &list, bool isY);
    int findPosition(const std::vector<TfrxIEMPos> &list, double value) const;
    void placeObjects();
    void buildCells();
    void fillCells(int index, int column, int row, int columnSpan, int rowSpan);
    void splitOverlaps();
    void measureRect(int column, int row, int index, int &columnSpan, int &rowSpan) const;
    void splitObject(int index, int column, int row, int columnSpan, int rowSpan);
    void replaceInRect(int oldIndex, int newIndex, int column, int row, int columnSpan, int rowSpan);
    void trimFragmentFrame(const TfrxIEMObjectList &cutPlace, TfrxIEMObjectList &fragPlace);
    void mergeFrames();
    void removeMatrixRow(int row);
    int &cell(int column, int row) { return cells_[static_cast<size_t>(row) * columnCount_ + column]; }

    std::vector<std::unique_ptr<TfrxIEMObjectList>> placements_;
    std::vector<std::unique_ptr<TfrxIEMStyle>> styles_;
    std::vector<TfrxIEMPos> xPos_, yPos_;
    std::vector<TfrxIEMPage> pages_;
    std::vector<TfrxIEMDrawing> drawings_;
    int columnCount_ = 0, rowCount_ = 0;
    double maxRight_ = 0, maxBottom_ = 0;
    double minLeft_ = 100000, minTop_ = 100000;
    std::vector<int> cells_;
    double pageOffset_ = 0;
    XmlReportLibrary *library_;
    std::unique_ptr<ProgressWindow> progress_;
    int progressPosition_ = 0;
};

} // namespace xmlreports
