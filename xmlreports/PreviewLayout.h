#pragma once
// What the preview control and the preview window decide without a window:
// where each prepared page lies (one column, or two in the many-pages mode),
// the zoom of each zoom mode, the page-number clamp, how often a running
// build refreshes the scroll ranges, the report library's text search over the
// text records a page draws, the window's buttons for a button set with its
// right-click menu, and the zoom box's text. The widgets (xmlreports/ui)
// only hand sizes in and paint what comes out.

#include "platform/gdi/GdiTypes.h"
#include "xmlreports/Options.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {
class Metafile;
}

namespace xmlreports {

class TfrxCustomPreviewPages;
class TfrxResources;

// Pixels at zoom 1.
inline constexpr int kPreviewGap = 10;
inline constexpr int kA4Width = 794;
inline constexpr int kA4Height = 1123;

struct TfrxPageItem {
    int Column = 0; // 0 = first in its row
    int Height = 0;
    int Width = 0;
    int Top = 0;
};

class TfrxPageList {
public:
    int ColumnCount = 1;
    void Clear();
    void AddPage(int width, int height);
    int Count() const { return static_cast<int>(items_.size()); }
    const TfrxPageItem &Item(int index) const { return items_[static_cast<size_t>(index)]; }
    // The widest row seen (width + 10 per page).
    int MaxWidth() const { return maxWidth_; }
    // On screen at the zoom, centred in the client width; an A4 sheet for an
    // index outside the list.
    platform::gdi::Rect GetPageBounds(int index, int clientWidth, double zoom) const;
    // The last page whose top is at most the offset (with a fifth of its
    // height of slack unless exact); -1 when none.
    int FindPage(int offset, bool exact, double zoom) const;
    // Widest row × zoom by the bottom of the last page; (0, 0) without pages.
    void GetMaxBounds(double zoom, int clientWidth, int &width, int &height) const;

private:
    std::vector<TfrxPageItem> items_;
    int maxWidth_ = 0;
};

// ---------------------------------------------------------------- zoom

inline constexpr double kMinZoom = 0.25;
inline constexpr double kMinWheelZoom = 0.3;

// The zoom a mode gives for the current page's size (pixels at zoom 1);
// zmDefault keeps the current zoom, and so does a page without size.
double ZoomForMode(TfrxZoomMode mode, double current, int clientWidth, int clientHeight, int workspaceWidth,
                   int pageWidth, int pageHeight);
// At least 0.25, no upper limit.
double ClampZoom(double zoom);
// One wheel notch (the sign of delta) in or out by 0.1, not below 0.3.
double WheelZoom(double zoom, int delta);
// 1 .. count; 1 with no pages.
int ClampPageNo(int number, int count);
// The vertical scroll position that shows the page's top (plus the top
// margin in millimetres when top is not 0) 10 pixels below the edge.
int PositionOfPage(const TfrxPageList &list, int number, int top, double topMarginMm, int clientWidth,
                   double zoom);

// ---------------------------------------------------------------- building

// How often a running build refreshes the scroll ranges: chosen from the
// time the first page took, read from an injectable clock (milliseconds).
class RefreshPacer {
public:
    using Clock = std::function<std::int64_t()>;
    explicit RefreshPacer(Clock clock = {});
    // Page 0 takes the start time, page 1 chooses the interval; true when
    // this page should refresh the view (pages 0 and 1 always do).
    bool Step(int index);
    int Interval() const { return interval_; }
    // Up to 4 ms: every 50 pages; above 9 ms: every 5; else every 20.
    static int IntervalFor(std::int64_t elapsedMs);

private:
    Clock clock_;
    std::int64_t start_ = 0;
    int interval_ = 20;
};

// ---------------------------------------------------------------- outline

// A node of the preview's outline: where a click goes.
struct OutlineTarget {
    int Page = 1; // from 1
    int Top = 0;
};

// ---------------------------------------------------------------- search

// A line of text a page draws: the characters of one text record, or of
// several that follow each other on one line (text laid out a character at
// a time), and their bounds at zoom 1.
struct TextRun {
    QString Text;
    platform::gdi::Rect Bounds;
    // The position of its first record among all the page's records.
    int Record = 0;
};

// The search, one for a report library (XmlReportLibrary::PreviewSearch).
struct PreviewSearchState {
    QString Text;
    bool CaseSensitive = false;
    bool Found = false;
    // The page searched now (from 0) and the record last found on it.
    int Page = 0;
    int LastFoundRecord = -1;
    platform::gdi::Rect Bounds;
    void Reset();
};

// The text runs of a recorded page, in record order.
std::vector<TextRun> TextRunsOf(const platform::gdi::Metafile &picture);

// The text records of one page, kept for the last page asked.
class PageTextCache {
public:
    const std::vector<TextRun> &Runs(TfrxCustomPreviewPages &pages, int index);
    void Drop() { page_ = -1; runs_.clear(); }
    int Page() const { return page_; }

private:
    int page_ = -1;
    std::vector<TextRun> runs_;
};

// From the state's page on: the first record past the last found one whose
// text (in the 8-bit code page, both upper-cased unless case-sensitive)
// holds the search text. Found, page, record and bounds are set; a page
// without a match starts the next one from its first record. False (and
// the state's page unchanged) when no page matches.
bool FindNextText(TfrxCustomPreviewPages &pages, PageTextCache &cache, PreviewSearchState &state);
// The found text's bounds (page units) on screen: scaled by the zoom and
// moved to the page's left-top corner there. One rounding for the picture
// and the scrolling, so the inverted box is where the view scrolls to.
platform::gdi::Rect FoundBoundsOnScreen(int pageLeft, int pageTop, const platform::gdi::Rect &bounds, double zoom);
// Scroll positions that bring the found bounds (already on screen, at the
// zoom) into a view of the size at the positions; unchanged when inside.
void ScrollToFound(const platform::gdi::Rect &found, int viewWidth, int viewHeight, int &horzPosition,
                   int &vertPosition);

// ---------------------------------------------------------------- the window's buttons

enum PreviewControlId {
    PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, Sep1, ZoomWholePageB, ZoomPageWidthB, Zoom100B, Zoom50B,
    Sep3, FullScreenBtn, Sep2, PageSettingsB, OutlineB, Sep5, HandToolB, ZoomToolB, Sep7, NewPageB, DelPageB,
    DesignerB, Sep6, FirstB, PriorB, Sep4, NextB, LastB, frTBPanel1, CancelB,
    PreviewControlCount
};

enum class PreviewControlKind { Button, Check, Separator, Panel };

struct PreviewControlInfo {
    const char *Name;
    PreviewControlKind Kind;
    QString Caption;
    QString Hint;
    int Image; // PreviewButtonImage, -1 for none
};

// The toolbar in its order (Sep3 holds the zoom box, Sep4 the page edit),
// captions and hints from the library's text table.
PreviewControlInfo PreviewControl(const TfrxResources &texts, int id);

// Which toolbar entries a button set shows (indexed by PreviewControlId);
// separators that lose their group go.
std::vector<bool> VisiblePreviewControls(int buttons, bool designerRegistered);

// A right-click menu entry: a button's hint, or "-" for a separator; the
// export button's entries come as sub-items.
struct PreviewMenuItem {
    QString Caption;
    int Control = -1; // PreviewControlId, -1 for a separator or a sub-item
    int Tag = 0;
    std::vector<PreviewMenuItem> Items;
};

// From the visible, hinted, non-check buttons in toolbar order; each
// separator adds a "-", the second one ends the list. exportItems are the
// export button's sub-items (caption and registry index).
std::vector<PreviewMenuItem> RightMenuItems(const TfrxResources &texts, const std::vector<bool> &visible,
                                            const std::vector<PreviewMenuItem> &exportItems);

// The zoom box's items: six percentages, then page width and whole page.
QStringList ZoomBoxItems(const TfrxResources &texts);
inline constexpr int kZoomItemPageWidth = 6;
inline constexpr int kZoomItemWholePage = 7;
// A typed zoom: "%" read as a space, spaces removed, the rest as a number
// ("." or "," as the separator) over 100; none for an empty rest. A text
// that is no number raises platform::ConvertError.
std::optional<double> ParseZoomText(const QString &text);
// "150%".
QString ZoomText(double zoom);
// Status panel 0: the first pass's "… сторінка N" or "Сторінка N з M".
QString PageStatusText(const TfrxResources &texts, bool firstPass, int number, int count);

// ---------------------------------------------------------------- keys

enum class PreviewKey {
    None, PriorPage, NextPage, ScrollUpPage, ScrollDownPage, FirstPage, LastPage, ScrollLeft, ScrollRight,
    ScrollUp, ScrollDown, FindNext, Print, Save, Find
};
// The preview control's key table (Qt key codes); buttons is the window's
// button set (the allowed commands).
PreviewKey PreviewKeyAction(int key, bool ctrl, int buttons, bool findActive);

} // namespace xmlreports
