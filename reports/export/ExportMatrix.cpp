/*
 * Lays prepared report pages out on one spreadsheet-style grid. AddObject takes each view of a
 * page, gives it a shared style, shifts it down by the page offset and collects its edges as
 * column and row boundaries; AddPage moves the offset below everything added so far. Prepare then
 * sorts and merges those boundaries, places every entry on a span of cells, fills the cell grid
 * and splits partly covered entries into rectangular pieces. After that, CellAt, EntryObject,
 * EntryCell and PageBottom read the result. DrawnPicture and TextPicture render views into the
 * bitmaps that pictures carry.
 */
#include "reports/export/ExportMatrix.h"

#include "platform/Rounding.h"
#include "platform/gdi/Bitmap.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportViews.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace reports {

namespace {

// The four ways a view is taken into the grid; a rectangle never becomes an entry itself but is
// rewritten as lines or as an empty filled text.
enum class Kind { Text, Line, Rectangle, Picture };

// Text for any MemoView; a LineView is a Line only when one side is zero, and a slanted one
// becomes a Picture; a TfrShapeView is a Rectangle only when its SHAPE property is set and 0;
// anything else is a Picture.
Kind kindOfView(View &view)
{
    if (dynamic_cast<MemoView *>(&view))
        return Kind::Text;
    if (dynamic_cast<LineView *>(&view))
        return view.Width == 0 || view.Height == 0 ? Kind::Line : Kind::Picture;
    if (view.ClassName() == QLatin1String("TfrShapeView")) {
        const Variant shape = view.GetProperty(QStringLiteral("SHAPE"));
        if (!shape.isNull() && shape.toInt() == 0)
            return Kind::Rectangle;
    }
    return Kind::Picture;
}

// A picture's bitmap stays within what a page can hold; a damaged record
// asking for more must not exhaust memory.
constexpr int kMaxPictureSide = 16384;

} // namespace

// Draws the view into a bitmap one pixel larger than its rounded absolute size, each side kept
// within 2..16384 (width 0 gives 2, width 100.4 gives 101). The view is moved to the origin, with
// its frame sides cleared when frame is false, and all three fields are restored afterwards.
QImage DrawnPicture(View &view, bool frame)
{
    const int w = std::clamp(platform::roundToInt(std::abs(double(view.Width))), 1, kMaxPictureSide - 1) + 1;
    const int h = std::clamp(platform::roundToInt(std::abs(double(view.Height))), 1, kMaxPictureSide - 1) + 1;
    gdi::Bitmap bitmap(w, h);
    const int left = view.Left, top = view.Top;
    const quint16 sides = view.FrameTyp;
    if (!frame)
        view.FrameTyp = 0;
    view.Left = 0;
    view.Top = 0;
    view.Draw(bitmap.canvas());
    view.Left = left;
    view.Top = top;
    view.FrameTyp = sides;
    return bitmap.image().convertToFormat(QImage::Format_RGB888);
}

// Renders a text entry as a picture with a transparent ground: a bare MemoView of the entry's size
// gets its text and, when it has a style, the style's font, alignment, spacing and gaps, but no
// frame or fill.
QImage TextPicture(ReportLibrary &library, const TfrIEMObject &text)
{
    MemoView memo(&library);
    memo.SetBounds(0, 0, platform::roundToInt(text.Width), platform::roundToInt(text.Height));
    memo.Memo = text.Memo;
    if (const TfrIEMStyle *style = text.Style) {
        memo.Font = style->Font;
        memo.Alignment = style->Alignment;
        memo.LineSpacing = platform::roundToInt(style->LineSpacing);
        memo.GapX = platform::roundToInt(style->GapX);
        memo.GapY = platform::roundToInt(style->GapY);
    }
    memo.FrameTyp = 0;
    memo.FillColor = clNone;
    // Drawn as a prepared page's text, which leaves the ground without fill.
    const QScopedValueRollback<quint8> prepared(library.State.DocumentMode, 1);
    // Drawn on white and on black: where the two differ the ground shows
    // through, which gives each pixel its opacity and its own colour.
    const QImage white = DrawnPicture(memo).convertToFormat(QImage::Format_RGB32);
    const int w = white.width(), h = white.height();
    gdi::Bitmap dark(w, h, gdi::rgb(0, 0, 0));
    memo.Draw(dark.canvas());
    const QImage black = dark.image().convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const auto *on = reinterpret_cast<const QRgb *>(white.constScanLine(y));
        const auto *under = reinterpret_cast<const QRgb *>(black.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The largest amount by which the white-ground pixel is lighter than the black-ground
            // one is how much ground shows through. Opaque text draws the same on both, giving
            // through 0 and alpha 255; bare ground gives 255 against 0, so alpha 0 and a zeroed
            // colour.
            const int through = std::max({qRed(on[x]) - qRed(under[x]), qGreen(on[x]) - qGreen(under[x]),
                                          qBlue(on[x]) - qBlue(under[x]), 0});
            const int alpha = 255 - std::min(through, 255);
            // The black-ground colour is the true colour times its opacity, so dividing by alpha
            // undoes that: a channel of 64 at alpha 128 gives 64*255/128 = 127; the cap stops
            // rounding from passing 255.
            auto channel = [alpha](int c) { return alpha == 0 ? 0 : std::min(255, c * 255 / alpha); };
            to[x] = qRgba(channel(qRed(under[x])), channel(qGreen(under[x])), channel(qBlue(under[x])), alpha);
        }
    }
    return out;
}

// Styles count as equal only when every visual field matches; findOrAppend uses this so equal
// entries share one style.
bool TfrIEMStyle::sameAs(const TfrIEMStyle &o) const
{
    return Font.Color == o.Font.Color && Font.Name == o.Font.Name && Font.Size == o.Font.Size &&
           Font.Style == o.Font.Style && LineSpacing == o.LineSpacing && GapX == o.GapX && GapY == o.GapY &&
           Alignment == o.Alignment && FrameTyp == o.FrameTyp && FrameWidth == o.FrameWidth &&
           FrameColor == o.FrameColor && FrameStyle == o.FrameStyle && Color == o.Color;
}

// Returns the index of an equal style already held, dropping the given one, or appends it; styles
// are only ever appended until Clear, so indices already handed out stay valid.
int TfrIEMatrix::findOrAppend(std::unique_ptr<TfrIEMStyle> style)
{
    for (size_t i = 0; i < Styles.size(); ++i)
        if (Styles[i]->sameAs(*style))
            return static_cast<int>(i);
    Styles.push_back(std::move(style));
    return static_cast<int>(Styles.size()) - 1;
}

// Keeps index and pointer in step; -1 stands for no style and a null pointer.
void TfrIEMatrix::setStyle(TfrIEMObject &obj, int index)
{
    obj.StyleIndex = index;
    obj.Style = index >= 0 ? Styles[index].get() : nullptr;
}

// Builds one view's style and returns its shared index. Texts take font and layout, pictures their
// frame sides, and lines a frame on the one side they run along (left for width 0, top otherwise)
// with a 1-point Arial font; every kind then takes fill and frame appearance. A rectangle gets -1.
int TfrIEMatrix::addStyle(View &view)
{
    auto style = std::make_unique<TfrIEMStyle>();
    switch (kindOfView(view)) {
    case Kind::Text: {
        auto &memo = static_cast<MemoView &>(view);
        style->Font = memo.Font;
        style->Alignment = memo.Alignment;
        style->LineSpacing = memo.LineSpacing;
        style->GapX = memo.GapX;
        style->GapY = memo.GapY;
        style->FrameTyp = memo.FrameTyp;
        break;
    }
    case Kind::Line:
        style->FrameTyp = view.Width == 0 ? frftLeft : frftTop;
        style->Font.Name = QStringLiteral("Arial");
        style->Font.Size = 1;
        break;
    case Kind::Rectangle:
        return -1;
    case Kind::Picture:
        style->FrameTyp = view.FrameTyp;
        break;
    }
    style->Color = view.FillColor;
    style->FrameWidth = view.FrameWidth;
    style->FrameColor = view.FrameColor;
    style->FrameStyle = view.FrameStyle;
    return findOrAppend(std::move(style));
}

// Skips a value equal to one of the last 100 added; an older equal value is appended again, and
// sortPositions merges such copies when Inaccuracy is above zero.
void TfrIEMatrix::addPosition(std::vector<TfrIEMPos> &list, double value)
{
    const size_t n = list.size();
    for (size_t k = 0; k < std::min<size_t>(n, 100); ++k)
        if (list[n - 1 - k].Value == value)
            return;
    list.push_back(TfrIEMPos{value});
}

// Adds one view of the current page. Its top is shifted by PageOffset so all pages share one grid,
// a negative left or top is clamped to the page's origin, and its four edges join the boundaries
// Prepare turns into columns and rows.
void TfrIEMatrix::AddObject(View &view)
{
    const Kind kind = kindOfView(view);
    if (kind == Kind::Rectangle) {
        // A rectangle is exported as what a grid can hold: its four sides as
        // frame lines, or a filled cell framed all round.
        if (view.FillColor == clNone) {
            const int x = view.Left, y = view.Top, w = view.Width, h = view.Height;
            // Each row is left, top, width and height of one side, in the order top, left, bottom,
            // right; each side re-enters AddObject as a Line.
            const int sides[4][4] = {{x, y, w, 0}, {x, y, 0, h}, {x, y + h, w, 0}, {x + w, y, 0, h}};
            for (const auto &s : sides) {
                LineView line;
                line.Name = QStringLiteral("Line");
                line.SetBounds(s[0], s[1], s[2], s[3]);
                line.FrameWidth = view.FrameWidth;
                line.FrameColor = view.FrameColor;
                line.FrameStyle = view.FrameStyle;
                AddObject(line);
            }
        } else {
            // A filled rectangle becomes an empty text view carrying its fill and frame
            // appearance, with a 1-point font.
            MemoView rect;
            rect.Name = QStringLiteral("Rect");
            rect.SetBounds(view.Left, view.Top, view.Width, view.Height);
            rect.FrameTyp = 15;
            rect.FillColor = view.FillColor;
            rect.FrameWidth = view.FrameWidth;
            rect.FrameColor = view.FrameColor;
            rect.FrameStyle = view.FrameStyle;
            rect.Font.Size = 1;
            AddObject(rect);
        }
        return;
    }

    auto obj = std::make_unique<TfrIEMObject>();
    setStyle(*obj, addStyle(view));
    obj->Left = view.Left < 0 ? 0 : view.Left;
    // A negative top is clamped to the page's top, PageOffset, not to 0; after a first page ending
    // at 1100, a view at top 40 lands at 1140.
    obj->Top = view.Top < 0 ? PageOffset : view.Top + PageOffset;
    obj->Width = view.Width;
    obj->Height = view.Height;

    if (kind == Kind::Text) {
        obj->Memo = view.Memo;
        obj->IsText = true;
        if (const auto *memo = dynamic_cast<const MemoView *>(&view))
            obj->Shown = memo->Shown;
    } else if (kind == Kind::Line) {
        obj->IsText = true;
        // A line keeps a thickness so it owns a column or row of its own: width 0 becomes
        // Inaccuracy, or 1 when that is below 1, and negative extents are flipped so Left and Top
        // hold the smaller coordinates.
        const double thin = Inaccuracy >= 1 ? Inaccuracy : 1;
        if (obj->Width < 0) {
            obj->Left += obj->Width;
            obj->Width = -obj->Width;
        }
        if (obj->Height < 0) {
            obj->Top += obj->Height;
            obj->Height = -obj->Height;
        }
        if (obj->Width == 0)
            obj->Width = thin;
        if (obj->Height == 0)
            obj->Height = thin;
    } else {
        obj->IsText = false;
        // A picture whose size rounds to 0 gets 1 so it still spans a pair of edges; negative
        // extents are flipped as for lines.
        if (platform::roundToInt(obj->Width) == 0)
            obj->Width = 1;
        if (obj->Width < 0) {
            obj->Left += obj->Width;
            obj->Width = -obj->Width;
        }
        if (platform::roundToInt(obj->Height) == 0)
            obj->Height = 1;
        if (obj->Height < 0) {
            obj->Top += obj->Height;
            obj->Height = -obj->Height;
        }
        // The frame becomes the cell's border through the style.
        obj->Image = DrawnPicture(view, !(view.FrameTyp != 0 && view.FrameWidth > 0));
        // The caller's view is moved to the entry's normalized place on its page, so a view with
        // negative size or position leaves this call moved.
        view.Left = platform::roundToInt(obj->Left);
        view.Top = platform::roundToInt(obj->Top - PageOffset);
    }

    // Extents over every page added so far; AddPage reads MaxHeight.
    MaxHeight = std::max(MaxHeight, obj->Top + obj->Height);
    MaxWidth = std::max(MaxWidth, obj->Left + obj->Width);
    MinLeft = std::min(MinLeft, obj->Left);
    MinTop = std::min(MinTop, obj->Top);
    addPosition(XPositions, obj->Left);
    addPosition(XPositions, obj->Left + obj->Width);
    addPosition(YPositions, obj->Top);
    addPosition(YPositions, obj->Top + obj->Height);

    auto entry = std::make_unique<TfrIEMObjectList>();
    entry->Obj = std::move(obj);
    Entries.push_back(std::move(entry));
}

// Starts a page below everything added so far: the lowest bottom becomes the offset of the views
// that follow and is recorded as a page end, so a first page reaching 1100 puts the next page's
// top at 1100.
void TfrIEMatrix::AddPage()
{
    PageOffset = MaxHeight;
    PageEnds.push_back(TfrIEMPage{PageOffset});
}

// The recorded page end i, or 0 for an index out of range.
double TfrIEMatrix::PageBottom(int i) const
{
    return i >= 0 && i < PageCount() ? PageEnds[i].Value : 0;
}

void TfrIEMatrix::sortPositions(std::vector<TfrIEMPos> &list, double maxCell)
{
    auto byValue = [](const TfrIEMPos &a, const TfrIEMPos &b) { return a.Value < b.Value; };
    std::sort(list.begin(), list.end(), byValue);
    // A cluster of boundaries closer than the inaccuracy keeps its largest.
    std::vector<TfrIEMPos> kept;
    kept.reserve(list.size());
    // With Inaccuracy 0.5, edges 10, 10.3 and 10.6 keep only 10.6; the test is between neighbours,
    // so the chain 10, 10.4, 10.8 also collapses to 10.8. Keeping the largest lets the lower_bound
    // in Prepare map a start of 10 onto that edge.
    for (size_t i = 0; i < list.size(); ++i)
        if (i + 1 == list.size() || !(list[i + 1].Value - list[i].Value < Inaccuracy))
            kept.push_back(list[i]);
    list = std::move(kept);
    if (maxCell <= 0)
        return;
    // Gaps wider than maxCell get extra edges: with maxCell 100, edges 0 and 250 gain 100 and 200.
    // n is read before the loop so only original gaps are split, and the last sort puts the new
    // edges in place.
    const size_t n = list.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const double a = list[i].Value, b = list[i + 1].Value;
        if (b - a > maxCell) {
            const auto steps = static_cast<long long>((b - a) / maxCell);
            for (long long k = 1; k <= steps; ++k)
                list.push_back(TfrIEMPos{a + k * maxCell});
        }
    }
    std::sort(list.begin(), list.end(), byValue);
}

// Builds the grid and lays every entry on it; the eleven step calls match the count given to
// Start.
void TfrIEMatrix::Prepare()
{
    std::unique_ptr<ExportProgress> progress;
    if (ShowProgress && Dialogs) {
        progress = Dialogs->NewExportProgress();
        progress->Start(11, QStringLiteral("Prepare export"), true, false);
    }
    auto step = [&progress] {
        if (progress)
            progress->Step();
    };
    sortPositions(XPositions, MaxCellWidth);
    step();
    sortPositions(YPositions, MaxCellHeight);
    step();

    // Finds an entry's first edge at or after its start and counts edges before its end: with
    // edges 0, 50, 120, 200, an entry at 50 of width 150 gets first 1 and count 2. A start past
    // the last edge leaves first and count as they were.
    auto place = [](const std::vector<TfrIEMPos> &list, double start, double size, int &first, int &count) {
        auto it = std::lower_bound(list.begin(), list.end(), start,
                                   [](const TfrIEMPos &p, double v) { return p.Value < v; });
        if (it == list.end())
            return;
        first = static_cast<int>(it - list.begin());
        count = 0;
        for (auto j = it; j != list.end() && j->Value < start + size; ++j)
            ++count;
    };
    for (auto &e : Entries) {
        place(XPositions, e->Obj->Left, e->Obj->Width, e->X, e->DX);
        place(YPositions, e->Obj->Top, e->Obj->Height, e->Y, e->DY);
    }
    step();
    step();
    // Each edge opens one column or row; the last has no closing edge.
    ColumnCount = static_cast<int>(XPositions.size());
    RowCount = static_cast<int>(YPositions.size());
    step();
    fillGrid();
    step();
    step();
    step();
    cutObjects();
    step();
    step();
    step();
}

// Row-major lookup; -1 for a cell off the grid or while Cells does not match the counts, as before
// Prepare.
int TfrIEMatrix::CellAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= ColumnCount || row >= RowCount ||
        Cells.size() != static_cast<size_t>(ColumnCount) * RowCount)
        return -1;
    return Cells[static_cast<size_t>(row) * ColumnCount + column];
}

TfrIEMObject *TfrIEMatrix::EntryObject(int index) const
{
    return index >= 0 && index < EntryCount() ? Entries[index]->Obj.get() : nullptr;
}

// No range check here, so index must be below EntryCount().
void TfrIEMatrix::EntryCell(int index, int &x, int &y, int &dx, int &dy) const
{
    const TfrIEMObjectList &e = *Entries[index];
    x = e.X;
    y = e.Y;
    dx = e.DX;
    dy = e.DY;
}

// Writes each entry's index into its cells in entry order, so where entries overlap the later one
// owns the cell; empty cells stay -1 and spans past the grid are clipped.
void TfrIEMatrix::fillGrid()
{
    Cells.assign(static_cast<size_t>(ColumnCount) * RowCount, -1);
    for (int i = 0; i < EntryCount(); ++i) {
        TfrIEMObjectList &e = *Entries[i];
        TfrIEMObject &obj = *e.Obj;
        // A text without fill on a filled object shows that fill, unless
        // its letters are of the same colour.
        if (obj.Style && obj.Style->Color == clNone) {
            // The current entry is not written yet, so this cell still shows the earlier entry
            // lying under the text's top-left corner; its fill goes into a shared copy of the
            // text's style.
            const int under = CellAt(e.X, e.Y);
            if (under >= 0) {
                const TfrIEMStyle *below = Entries[under]->Obj->Style;
                if (below && below->Color != clNone && below->Color != obj.Style->Font.Color) {
                    auto copy = std::make_unique<TfrIEMStyle>(*obj.Style);
                    copy->Color = below->Color;
                    setStyle(obj, findOrAppend(std::move(copy)));
                }
            }
        }
        for (int r = e.Y; r < std::min(e.Y + e.DY, RowCount); ++r)
            for (int c = e.X; c < std::min(e.X + e.DX, ColumnCount); ++c)
                cell(c, r) = i;
    }
}

// Splits entries left partly covered into rectangular pieces. Scanning row by row, each cell of an
// unplaced entry starts a block as wide as the entry's run in that row and as tall as the rows
// below that repeat it. A block matching the entry's own span only marks it Exists; any other
// becomes a new entry whose Parent is the whole, and the whole stays without Exists.
void TfrIEMatrix::cutObjects()
{
    for (int y = 0; y < RowCount; ++y)
        for (int x = 0; x < ColumnCount; ++x) {
            const int index = cell(x, y);
            if (index < 0 || Entries[index]->Exists)
                continue;
            auto runFrom = [&](int row) {
                int n = 0;
                while (x + n < ColumnCount && cell(x + n, row) == index)
                    ++n;
                return n;
            };
            const int w = runFrom(y);
            int h = 1;
            while (y + h < RowCount && cell(x, y + h) == index && runFrom(y + h) >= w)
                ++h;
            TfrIEMObjectList &cut = *Entries[index];
            if (x == cut.X && y == cut.Y && w == cut.DX && h == cut.DY) {
                cut.Exists = true;
                continue;
            }
            TfrIEMObject &whole = *cut.Obj;
            auto piece = std::make_unique<TfrIEMObject>();
            setStyle(*piece, whole.StyleIndex);
            piece->Left = XPositions[x].Value;
            piece->Top = YPositions[y].Value;
            // The right and bottom come from the next edge, or from the whole's own edge for a
            // block in the last column or row.
            const double right = x + w < ColumnCount ? XPositions[x + w].Value : whole.Left + whole.Width;
            const double bottom = y + h < RowCount ? YPositions[y + h].Value : whole.Top + whole.Height;
            piece->Width = right - piece->Left;
            piece->Height = bottom - piece->Top;
            piece->Parent = &whole;
            // The content goes to the piece that lies in the top-left part.
            if (whole.Top + whole.Height - piece->Top > whole.Height / 3 &&
                whole.Left + whole.Width - piece->Left > whole.Width / 3) {
                piece->Image = std::move(whole.Image);
                whole.Image = QImage();
                piece->IsText = whole.IsText;
                piece->Memo = std::move(whole.Memo);
                whole.Memo.clear();
                piece->Shown = std::exchange(whole.Shown, ShownValue());
                whole.IsText = true;
            }
            // The piece keeps the frame sides that lie on the whole's edges.
            if (whole.Style) {
                const int sides = whole.Style->FrameTyp;
                int kept = 0;
                if (y == cut.Y)
                    kept |= sides & frftTop;
                if (x == cut.X)
                    kept |= sides & frftLeft;
                if (y + h == cut.Y + cut.DY)
                    kept |= sides & frftBottom;
                if (x + w == cut.X + cut.DX)
                    kept |= sides & frftRight;
                // The piece starts with the whole's style, so a new style is made only when some
                // frame side of the whole falls inside; findOrAppend shares it among equal pieces.
                if (kept != piece->Style->FrameTyp) {
                    auto copy = std::make_unique<TfrIEMStyle>(*whole.Style);
                    copy->FrameTyp = kept;
                    setStyle(*piece, findOrAppend(std::move(copy)));
                }
            }
            auto entry = std::make_unique<TfrIEMObjectList>();
            entry->Obj = std::move(piece);
            entry->X = x;
            entry->Y = y;
            entry->DX = w;
            entry->DY = h;
            // A piece is placed from the start, so the scan skips its cells later.
            entry->Exists = true;
            Entries.push_back(std::move(entry));
            const int pieceIndex = EntryCount() - 1;
            // The block was grown only over cells of the split entry, and only those are handed to
            // the piece.
            for (int r = y; r < y + h; ++r)
                for (int c = x; c < x + w; ++c)
                    if (cell(c, r) == index)
                        cell(c, r) = pieceIndex;
        }
}

// Empties entries, styles, boundaries, page ends and the grid, and zeroes the counts and
// PageOffset, ready for a new run of AddObject and AddPage.
void TfrIEMatrix::Clear()
{
    Entries.clear();
    Styles.clear();
    XPositions.clear();
    YPositions.clear();
    PageEnds.clear();
    Cells.clear();
    ColumnCount = RowCount = 0;
    PageOffset = 0;
}

} // namespace reports
