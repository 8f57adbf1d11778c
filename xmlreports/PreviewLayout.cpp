/*
 * Works out the report preview's layout and behaviour apart from its widgets: where pages sit on
 * screen, zoom values, how often to refresh while pages are built, text search, and the toolbar,
 * menu and key tables. TfrxPageList stores page sizes at zoom 1 in rows of ColumnCount as AddPage
 * is called; GetPageBounds, FindPage and GetMaxBounds scale them by the zoom and centre each row
 * in the client width. For search, PageTextCache draws one page into a metafile, and TextRunsOf
 * joins its text records into runs. FindNextText then goes through those runs after the state's
 * last hit, and FoundBoundsOnScreen and ScrollToFound turn the hit into scroll positions.
 * PreviewControl's table, indexed by control id, feeds both VisiblePreviewControls and
 * RightMenuItems.
 */
#include "xmlreports/PreviewLayout.h"

#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/gdi/Metafile.h"
#include "xmlreports/Engine.h"
#include "xmlreports/ReportImages.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace xmlreports {

namespace gdi = platform::gdi;

namespace {

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundi(double value)
{
    return static_cast<int>(std::lround(value));
}

QString text(const TfrxResources &texts, const char *key)
{
    return texts.Get(QString::fromLatin1(key));
}

} // namespace

// ---------------------------------------------------------------- page list

void TfrxPageList::Clear()
{
    // maxWidth_ must be reset here because AddPage only ever makes it larger.
    items_.clear();
    maxWidth_ = 0;
}

// Puts the page right of the last one while that row has columns left, with the same Top.
// Otherwise it starts a new row, and the item keeps its default column. With ColumnCount 1, every
// page starts a row of its own.
void TfrxPageList::AddPage(int width, int height)
{
    TfrxPageItem item;
    item.Width = width;
    item.Height = height;
    if (items_.empty()) {
        item.Top = kPreviewGap;
    } else {
        const TfrxPageItem &last = items_.back();
        if (last.Column < ColumnCount - 1) {
            item.Column = last.Column + 1;
            item.Top = last.Top;
        } else {
            // The new row goes below the tallest page of the last row, found by walking back to
            // that row's column-0 page. For example, heights 100 and 120 in a row at Top G, where
            // G is kPreviewGap, give the next row a Top of G + 120 + G.
            int tallest = 0;
            for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
                tallest = std::max(tallest, it->Height);
                if (it->Column == 0)
                    break;
            }
            item.Top = last.Top + tallest + kPreviewGap;
        }
    }
    items_.push_back(item);
    // Adds each page of the current row plus one gap per page; two pages of width 200 give 400 +
    // 2·kPreviewGap. The widest row seen so far is kept for GetMaxBounds.
    int rowWidth = 0;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        rowWidth += it->Width + kPreviewGap;
        if (it->Column == 0)
            break;
    }
    maxWidth_ = std::max(maxWidth_, rowWidth);
}

// Places a row so that it is centred when it fits the client width, and starts it at kPreviewGap
// when it does not. With one column, a client 1000 wide, a page 800 wide and zoom 0.5, the page is
// 400 wide and its left edge is at 300.
gdi::Rect TfrxPageList::GetPageBounds(int index, int clientWidth, double zoom) const
{
    auto leftFor = [&](double width) { return clientWidth >= width ? roundi((clientWidth - width) / 2) : kPreviewGap; };
    // An index outside the list still gets an A4-sized rectangle below a scaled gap, so callers
    // always get a usable rectangle.
    if (index < 0 || index >= Count()) {
        const double w = kA4Width * zoom;
        const int left = leftFor(w);
        const int top = roundi(kPreviewGap * zoom);
        return {left, top, left + roundi(w), top + roundi(kA4Height * zoom)};
    }
    const TfrxPageItem &item = Item(index);
    int offset = 0;
    int rowWidth = item.Width;
    // The row's first page is found at index minus the page's column, which relies on AddPage
    // storing a row's pages one after another. The page's offset is the widths and gaps of the
    // pages before it, and the row width counts gaps only between pages, so the row as a whole is
    // centred.
    if (ColumnCount > 1) {
        const int first = index - item.Column;
        for (int i = first; i < index; ++i)
            offset += Item(i).Width + kPreviewGap;
        rowWidth = 0;
        for (int i = first; i < Count() && (i == first || Item(i).Column != 0); ++i)
            rowWidth += (i == first ? 0 : kPreviewGap) + Item(i).Width;
    }
    const int left = leftFor(rowWidth * zoom) + roundi(offset * zoom);
    const int top = roundi(item.Top * zoom);
    return {left, top, left + roundi(item.Width * zoom), top + roundi(item.Height * zoom)};
}

// Binary search for the last page whose scaled Top is at or above offset + slack. This relies on
// Top never decreasing with the index, as AddPage keeps it. The result is -1 for an empty list or
// an offset above the first page.
int TfrxPageList::FindPage(int offset, bool exact, double zoom) const
{
    int low = 0, high = Count() - 1, found = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const TfrxPageItem &item = Item(mid);
        // When the match need not be exact, a page counts as reached once its top is within a
        // fifth of its height below the offset. At zoom 1, a page with Top 1100 and height 1000 is
        // found at offset 900, because 1100 ≤ 900 + 200.
        const int slack = exact ? 0 : roundi(item.Height * zoom / 5);
        if (roundi(item.Top * zoom) <= offset + slack) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

// The width is the widest row, trailing gaps included, and the height is the last page's bottom
// edge. Both are 0 when there are no pages.
void TfrxPageList::GetMaxBounds(double zoom, int clientWidth, int &width, int &height) const
{
    width = height = 0;
    if (items_.empty())
        return;
    width = roundi(maxWidth_ * zoom);
    height = GetPageBounds(Count() - 1, clientWidth, zoom).bottom;
}

// ---------------------------------------------------------------- zoom

double ZoomForMode(TfrxZoomMode mode, double current, int clientWidth, int clientHeight, int workspaceWidth,
                   int pageWidth, int pageHeight)
{
    // A page without a size keeps the current zoom, so no division by zero happens.
    if (pageWidth <= 0 || pageHeight <= 0)
        return current;
    switch (mode) {
    // The whole page fits the height with 20 pixels to spare; a client 820 high and a page 1123
    // high give 800/1123 ≈ 0.712. The page-width mode leaves 52 pixels of the workspace, and the
    // many-pages mode fits two pages across the client width less 32.
    case zmWholePage: return double(clientHeight - 20) / pageHeight;
    case zmPageWidth: return double(workspaceWidth - 52) / pageWidth;
    case zmManyPages: return double(clientWidth - 32) / (2.0 * pageWidth);
    case zmDefault: break;
    }
    return current;
}

// Only a lower bound applies; large zooms pass unchanged.
double ClampZoom(double zoom)
{
    return zoom < kMinZoom ? kMinZoom : zoom;
}

// Each wheel event moves the zoom by 0.1 whatever the size of the delta, and a delta of 0 leaves
// it as it is.
double WheelZoom(double zoom, int delta)
{
    const double next = zoom + (delta > 0 ? 0.1 : delta < 0 ? -0.1 : 0);
    return next < kMinWheelZoom ? kMinWheelZoom : next;
}

// Clamps first to count and then to 1, so an empty list (count 0) still gives page 1.
int ClampPageNo(int number, int count)
{
    if (number > count)
        number = count;
    return number < 1 ? 1 : number;
}

int PositionOfPage(const TfrxPageList &list, int number, int top, double topMarginMm, int clientWidth,
                   double zoom)
{
    number = std::min(number, list.Count());
    const int index = number > 0 ? number - 1 : 0;
    // The top offset (a non-zero top) and the page's top margin, turned from millimetres at
    // 3.77953 units each, are scaled by the zoom. Top 100 with a margin of 10 mm at zoom 2 gives
    // lround(137.7953 × 2) = 276. A top of 0 leaves out the margin too.
    const int extra = top != 0 ? roundi((top + topMarginMm * 3.77953) * zoom) : 0;
    // Subtracting the gap leaves the target a gap below the top of the view. With no pages, index
    // 0 falls back to the A4 rectangle.
    return list.GetPageBounds(index, clientWidth, zoom).top + extra - kPreviewGap;
}

// ---------------------------------------------------------------- building

RefreshPacer::RefreshPacer(Clock clock) : clock_(std::move(clock))
{
    // Only differences of its readings count: the monotonic clock.
    if (!clock_)
        clock_ = [] {
            // Milliseconds since the steady clock's epoch; only the difference between two
            // readings is used.
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

// A fast first page means refreshing less often by page count: 0–4 ms gives every 50th page, 5–9
// ms every 20th, and 12 ms every 5th.
int RefreshPacer::IntervalFor(std::int64_t elapsedMs)
{
    if (elapsedMs <= 4)
        return 50;
    return elapsedMs > 9 ? 5 : 20;
}

// Calls must start at index 0, which starts the clock, and then 1, which times the first page and
// picks the interval; both return true. Later indexes return true only on multiples of the
// interval.
bool RefreshPacer::Step(int index)
{
    if (index == 0) {
        start_ = clock_();
        return true;
    }
    if (index == 1) {
        interval_ = IntervalFor(clock_() - start_);
        return true;
    }
    // The check on interval_ keeps a zero interval from being used in the modulo.
    return interval_ > 0 && index % interval_ == 0;
}

// ---------------------------------------------------------------- search

void PreviewSearchState::Reset()
{
    Found = false;
    Page = 0;
    // -1 lets the first run of the first page (record 0) match, because runs must have a record
    // index above this.
    LastFoundRecord = -1;
    Bounds = {};
}

// Turns a page's metafile into text runs, each with its bounds and the index of its first record.
std::vector<TextRun> TextRunsOf(const gdi::Metafile &picture)
{
    std::vector<TextRun> runs;
    int index = 0;
    bool joinable = false;
    for (const gdi::RecordView &record : picture.records()) {
        // The index counts every record, not just text records, so a run's Record identifies its
        // position in the whole metafile.
        const int i = index++;
        if (record.type != gdi::EMR_EXTTEXTOUTW && record.type != gdi::EMR_EXTTEXTOUTA) {
            // A font or colour between two pieces of a line keeps the line.
            if (record.type != gdi::EMR_EXTCREATEFONTINDIRECTW && record.type != gdi::EMR_SELECTOBJECT &&
                record.type != gdi::EMR_DELETEOBJECT && record.type != gdi::EMR_SETTEXTCOLOR &&
                record.type != gdi::EMR_SETBKMODE && record.type != gdi::EMR_SETTEXTALIGN)
                joinable = false;
            continue;
        }
        const gdi::Rect &b = record.bounds;
        // Text laid out a piece (or a character) at a time: a piece on the
        // same line just right of the one before goes on that run, a gap
        // wider than an eighth of the line's height read as a space.
        if (joinable && !runs.empty()) {
            TextRun &last = runs.back();
            const int height = std::max(1, last.Bounds.height());
            const int gap = b.left - last.Bounds.right;
            // A piece joins the last run only if its top and bottom are within 1 pixel of the
            // run's, it does not start left of the run, and the gap is no wider than the run's
            // height; overlapping pieces (a negative gap) join too. The height is at least 1, so a
            // flat run can still take pieces.
            if (std::abs(b.top - last.Bounds.top) <= 1 && std::abs(b.bottom - last.Bounds.bottom) <= 1 &&
                b.left >= last.Bounds.left && gap <= height) {
                // With a run 16 high, a gap of 3 adds a space (24 > 16), but a gap of 2 does not
                // (16 is not > 16).
                if (gap * 8 > height)
                    last.Text += u' ';
                last.Text += record.text();
                last.Bounds.right = std::max(last.Bounds.right, b.right);
                continue;
            }
        }
        runs.push_back({record.text(), b, i});
        joinable = true;
    }
    return runs;
}

// Holds only one page. Another index redraws and replaces the runs, so the returned reference is
// valid only until the cache is asked for a different page.
const std::vector<TextRun> &PageTextCache::Runs(TfrxCustomPreviewPages &pages, int index)
{
    if (page_ == index)
        return runs_;
    int w = 0, h = 0;
    pages.GetPageSize(index, w, h);
    w = std::max(1, w);
    h = std::max(1, h);
    // One report unit a pixel, so that the records' bounds are pixels at zoom 1.
    gdi::DeviceMetrics unit;
    unit.horzRes = w;
    unit.vertRes = h;
    // Sizes in millimetres as pixels × 254/960 make 96 pixels per inch, about 3.78 per millimetre,
    // matching report units. Width 794 gives 210 mm by integer division. The max(1, …) keeps tiny
    // or empty pages from giving a zero size.
    unit.horzSize = std::max(1, w * 254 / 960);
    unit.vertSize = std::max(1, h * 254 / 960);
    gdi::Metafile picture(unit);
    picture.setSizeInPixels(w, h);
    {
        gdi::MetafileCanvas canvas(picture);
        pages.DrawPage(index, canvas, 1, 1, 0, 0);
    }
    // The inner block ends the canvas before the records are read.
    runs_ = TextRunsOf(picture);
    page_ = index;
    return runs_;
}

// Searches from state.Page onward. On that page, only runs after LastFoundRecord count; on the
// pages after it, every run counts. A hit at record 7 on page 2 makes the next call start at page
// 2 and skip runs up to record 7. A match must lie within one run.
bool FindNextText(TfrxCustomPreviewPages &pages, PageTextCache &cache, PreviewSearchState &state)
{
    state.Found = false;
    if (state.Text.isEmpty())
        return false;
    // Compared as the 8-bit code page holds them: a character it lacks
    // matches only another it lacks.
    auto fold = [&](const QString &s) {
        // Both sides go through code page 1251 and back, so characters that page lacks turn into
        // the same replacement and match only each other. Uppercasing makes the search ignore
        // case.
        const QString ansi = platform::fromCp1251(platform::toCp1251(s));
        return state.CaseSensitive ? ansi : platform::ansiUpperCase(ansi);
    };
    const QString wanted = fold(state.Text);
    int last = state.LastFoundRecord;
    for (int p = std::max(0, state.Page); p < pages.PageCount(); ++p) {
        for (const TextRun &run : cache.Runs(pages, p)) {
            if (run.Record > last && fold(run.Text).contains(wanted)) {
                state.Found = true;
                state.Page = p;
                state.LastFoundRecord = run.Record;
                state.Bounds = run.Bounds;
                return true;
            }
        }
        // Only the page where the search starts skips earlier records.
        last = -1;
    }
    // When nothing is found, Page and LastFoundRecord keep their old values and the search does
    // not wrap to the start; Reset begins it anew.
    return false;
}

// Bounds at zoom 1 are scaled and moved to the page's screen corner. With page left 100,
// bounds.left 50 and zoom 1.5, the left edge is at 175.
gdi::Rect FoundBoundsOnScreen(int pageLeft, int pageTop, const gdi::Rect &bounds, double zoom)
{
    auto z = [zoom](int v) { return static_cast<int>(std::lround(v * zoom)); };
    return {pageLeft + z(bounds.left), pageTop + z(bounds.top), pageLeft + z(bounds.right), pageTop + z(bounds.bottom)};
}

// An axis scrolls only when the rectangle sticks out of the view on it, and then its bottom or
// right edge ends up 20 pixels inside the view. With a view 600 high, position 0 and a bottom of
// 1500, the new position is 920.
void ScrollToFound(const gdi::Rect &found, int viewWidth, int viewHeight, int &horzPosition, int &vertPosition)
{
    if (found.top < vertPosition || found.bottom > vertPosition + viewHeight)
        vertPosition = found.bottom - viewHeight + 20;
    if (found.left < horzPosition || found.right > horzPosition + viewWidth)
        horzPosition = found.right - viewWidth + 20;
}

// ---------------------------------------------------------------- buttons

PreviewControlInfo PreviewControl(const TfrxResources &texts, int id)
{
    using K = PreviewControlKind;
    // Caption and hint by their keys in the library's text table (0: none).
    struct Entry {
        const char *name;
        PreviewControlKind kind;
        int caption;
        int hint;
        int image;
    };
    // Rows are indexed by control id, so they must stay in the ids' order and number
    // PreviewControlCount.
    static const Entry table[PreviewControlCount] = {
        {"PrintB", K::Button, 101, 102, piPrint},
        {"OpenB", K::Button, 103, 104, piOpen},
        {"SaveB", K::Button, 105, 106, piSave},
        {"ExportB", K::Button, 107, 108, piExport},
        {"PdfB", K::Button, 0, 151, piPdf},
        {"EmailB", K::Button, 0, 152, piEmail},
        {"FindB", K::Button, 109, 110, piFind},
        {"Sep1", K::Separator, 0, 0, -1},
        {"ZoomWholePageB", K::Button, 111, 112, piZoomWholePage},
        {"ZoomPageWidthB", K::Button, 113, 114, piZoomPageWidth},
        {"Zoom100B", K::Button, 115, 116, piZoom100},
        {"Zoom50B", K::Button, 117, 118, piZoomManyPages},
        {"Sep3", K::Panel, 0, 119, -1},
        {"FullScreenBtn", K::Button, 0, 150, piFullScreen},
        {"Sep2", K::Separator, 0, 0, -1},
        {"PageSettingsB", K::Button, 120, 121, piPageSettings},
        {"OutlineB", K::Check, 122, 123, piOutline},
        {"Sep5", K::Separator, 0, 0, -1},
        {"HandToolB", K::Check, 124, 125, piHandTool},
        {"ZoomToolB", K::Check, 126, 127, piZoomTool},
        {"Sep7", K::Separator, 0, 0, -1},
        {"NewPageB", K::Button, 128, 129, piNewPage},
        {"DelPageB", K::Button, 130, 131, piDeletePage},
        {"DesignerB", K::Button, 132, 133, piDesigner},
        {"Sep6", K::Separator, 0, 0, -1},
        {"FirstB", K::Button, 134, 135, piFirst},
        {"PriorB", K::Button, 136, 137, piPrior},
        {"Sep4", K::Panel, 0, 142, -1},
        {"NextB", K::Button, 138, 139, piNext},
        {"LastB", K::Button, 140, 141, piLast},
        {"frTBPanel1", K::Panel, 0, 0, -1},
        {"CancelB", K::Panel, 2, 0, piCancel},
    };
    // An id outside the range gets the first or last row instead of reading past the table.
    const Entry &e = table[std::clamp(id, 0, PreviewControlCount - 1)];
    const auto text = [&texts](int key) { return key ? GetResourceTextById(texts, key) : QString(); };
    return {e.name, e.kind, text(e.caption), text(e.hint), e.image};
}

// Bit b of buttons allows TfrxPreviewButton b. Each group's separator hides with its group, while
// frTBPanel1 and CancelB are never hidden here. With only pbPrint set, PrintB, frTBPanel1 and
// CancelB remain.
std::vector<bool> VisiblePreviewControls(int buttons, bool designerRegistered)
{
    std::vector<bool> shown(PreviewControlCount, true);
    auto has = [&](TfrxPreviewButton b) { return (buttons & (1 << b)) != 0; };
    auto set = [&](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            shown[static_cast<size_t>(id)] = on;
    };
    set({PrintB}, has(pbPrint));
    set({OpenB}, has(pbLoad));
    set({SaveB}, has(pbSave));
    set({ExportB}, has(pbExport));
    set({FindB}, has(pbFind));
    set({ZoomWholePageB, ZoomPageWidthB, Zoom100B, Zoom50B, Sep3, FullScreenBtn}, has(pbZoom));
    if (!has(pbZoom))
        set({Sep1}, false);
    set({OutlineB}, has(pbOutline));
    set({PageSettingsB}, has(pbPageSetup));
    if (!has(pbOutline) && !has(pbPageSetup))
        set({Sep2}, false);
    set({HandToolB, ZoomToolB}, has(pbTools));
    if (!has(pbTools))
        set({Sep5}, false);
    set({NewPageB, DelPageB}, has(pbEdit));
    set({DesignerB}, has(pbEdit) && designerRegistered);
    if (!has(pbEdit))
        set({Sep7}, false);
    set({FirstB, PriorB, NextB, LastB, Sep4}, has(pbNavigator));
    if (!has(pbNavigator))
        set({Sep6}, false);
    // The quick export buttons show only for their filters.
    set({PdfB, EmailB}, false);
    return shown;
}

// Lists visible buttons that have a hint, using the hint as caption, and the export entry carries
// the export submenu. Check and panel controls are left out. The second visible separator ends the
// menu, so with all controls visible it ends after the zoom and full-screen buttons. visible must
// have an entry for each control.
std::vector<PreviewMenuItem> RightMenuItems(const TfrxResources &texts, const std::vector<bool> &visible,
                                            const std::vector<PreviewMenuItem> &exportItems)
{
    std::vector<PreviewMenuItem> menu;
    int separators = 0;
    for (int id = 0; id < PreviewControlCount; ++id) {
        const PreviewControlInfo &info = PreviewControl(texts, id);
        if (info.Kind == PreviewControlKind::Separator) {
            if (!visible[static_cast<size_t>(id)])
                continue;
            if (++separators == 2)
                break;
            menu.push_back({QStringLiteral("-"), -1, 0, {}});
            continue;
        }
        if (info.Kind != PreviewControlKind::Button || info.Hint.isEmpty() || !visible[static_cast<size_t>(id)])
            continue;
        PreviewMenuItem item{info.Hint, id, 0, {}};
        if (id == ExportB)
            item.Items = exportItems;
        menu.push_back(std::move(item));
    }
    return menu;
}

QStringList ZoomBoxItems(const TfrxResources &texts)
{
    return {QStringLiteral("25%"),  QStringLiteral("50%"),  QStringLiteral("75%"),        QStringLiteral("100%"),
            QStringLiteral("150%"), QStringLiteral("200%"), text(texts, "zmPageWidth"), text(texts, "zmWholePage")};
}

// Drops every "%" and space and then divides by 100, so "150 %" gives 1.5; text left empty gives
// no value.
std::optional<double> ParseZoomText(const QString &typed)
{
    QString rest = typed;
    rest.replace(u'%', u' ');
    rest.remove(u' ');
    if (rest.isEmpty())
        return std::nullopt;
    return ParseReportFloat(rest) / 100;
}

// 1.234 gives lround(123.4) = 123, shown as "123%".
QString ZoomText(double zoom)
{
    return QString::number(roundi(zoom * 100)) + u'%';
}

// While the first pass runs, only the count of pages so far is shown; after it, the page-of text
// is formatted with the number and the count.
QString PageStatusText(const TfrxResources &texts, bool firstPass, int number, int count)
{
    if (firstPass)
        return text(texts, "clFirstPass") + u' ' + QString::number(count);
    return platform::format(text(texts, "clPageOf"), {platform::FormatArg(number), platform::FormatArg(count)});
}

// ---------------------------------------------------------------- keys

PreviewKey PreviewKeyAction(int key, bool ctrl, int buttons, bool findActive)
{
    auto allowed = [&](TfrxPreviewButton b) { return (buttons & (1 << b)) != 0; };
    // Page Up and Page Down change page with Ctrl and scroll without it, while Home and End ignore
    // Ctrl. F3 repeats a search only when find is allowed and a search is active, and Ctrl+P, S
    // and F each need their button's bit.
    switch (key) {
    case Qt::Key_PageUp: return ctrl ? PreviewKey::PriorPage : PreviewKey::ScrollUpPage;
    case Qt::Key_PageDown: return ctrl ? PreviewKey::NextPage : PreviewKey::ScrollDownPage;
    case Qt::Key_Home: return PreviewKey::FirstPage;
    case Qt::Key_End: return PreviewKey::LastPage;
    case Qt::Key_Left: return PreviewKey::ScrollLeft;
    case Qt::Key_Right: return PreviewKey::ScrollRight;
    case Qt::Key_Up: return PreviewKey::ScrollUp;
    case Qt::Key_Down: return PreviewKey::ScrollDown;
    case Qt::Key_F3: return allowed(pbFind) && findActive ? PreviewKey::FindNext : PreviewKey::None;
    case Qt::Key_P: return ctrl && allowed(pbPrint) ? PreviewKey::Print : PreviewKey::None;
    case Qt::Key_S: return ctrl && allowed(pbSave) ? PreviewKey::Save : PreviewKey::None;
    case Qt::Key_F: return ctrl && allowed(pbFind) ? PreviewKey::Find : PreviewKey::None;
    default: return PreviewKey::None;
    }
}

} // namespace xmlreports
