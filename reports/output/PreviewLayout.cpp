/*
 * Computes the preview window's geometry and key handling without a window: zoom factors from the
 * surface, the column count and page rectangles with a 10-pixel margin and gap, scroll ranges, and
 * the current or visible pages taken from those rectangles. It also parses link texts, builds the
 * save dialog's filter and maps keys to actions. The zoomed page sizes feed columnCount and
 * layoutPages, and the rectangles these give feed scrollMaxima, pageAtScroll and visiblePages, so
 * all of them must use the same sizes. findNext stands apart: it redraws each prepared page into a
 * recorded picture, walks its text records, and keeps its place in a SearchState between calls.
 */
#include "reports/output/PreviewLayout.h"
#include "reports/model/ReportLibrary.h"

#include "platform/gdi/Metafile.h"
#include "reports/model/Extensions.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportObjects.h"
#include "reports/language/ResourceTexts.h"

#include <algorithm>
#include <cmath>

namespace reports::preview {

// The 20 (30 for two pages) is subtracted from the surface before dividing. For example, an
// 820-pixel-wide surface and a page 800 units wide give (820 − 20) / 800 = 1.0 for page width. A
// page dimension of zero or less keeps the current factor.
double zoomFactor(int mode, double current, QSize surface, int w, int h)
{
    switch (mode) {
    case ZoomPageWidth: return w > 0 ? double(surface.width() - 20) / w : current;
    case ZoomOnePage: return h > 0 ? double(surface.height() - 20) / h : current;
    case ZoomTwoPages: return w > 0 ? double(surface.width() - 30) / (2.0 * w) : current;
    default: return current;
    }
}

// The memory belongs to the library, so every preview of the same library reads and updates this
// one zoom through the returned reference.
ZoomMemory &lastZoom(ReportLibrary &library)
{
    return library.LastZoom.get();
}

QString zoomText(double factor) { return QString::number(std::lround(factor * 100)) + QLatin1Char('%'); }

int columnCount(const std::vector<int> &zoomedWidths, int surfaceWidth, int mode)
{
    if (mode == ZoomOnePage)
        return 1;
    if (mode == ZoomTwoPages)
        return 2;
    // Trace with widths 300, 300, 300 on a 700-pixel surface: the right edges 320 and 630 fit (n =
    // 2), 940 does not, so best becomes 2 and the run restarts. The result is 2.
    int x = 10, n = 0, best = 0;
    for (int w : zoomedWidths) {
        const int r = x + w + 10;
        if (r > surfaceWidth) {
            best = std::max(best, n);
            x = 10;
            n = 0;
        } else {
            x = r;
            ++n;
        }
    }
    best = std::max(best, n);
    return best > 0 ? best : 1;
}

std::vector<QRect> layoutPages(const std::vector<QSize> &sizes, int columns, int surfaceWidth)
{
    std::vector<QRect> rects;
    rects.reserve(sizes.size());
    // A column count below 1 is treated as 1, so the row loop always steps forward.
    columns = std::max(1, columns);
    int y = 10;
    for (size_t i = 0; i < sizes.size(); i += static_cast<size_t>(columns)) {
        int x = 10, tallest = 0;
        for (size_t k = i; k < std::min(sizes.size(), i + static_cast<size_t>(columns)); ++k) {
            const QSize s = sizes[k];
            int left = x;
            // Only a single column is centred. A 600-wide page on an 800-wide surface gets left =
            // 100, while a page as wide as the surface or wider stays at x = 10.
            if (columns == 1 && s.width() < surfaceWidth)
                left = (surfaceWidth - s.width()) / 2;
            rects.emplace_back(left, y, s.width(), s.height());
            x += s.width() + 10;
            tallest = std::max(tallest, s.height());
        }
        // Each row moves down by its tallest page plus 10, so pages of different heights in one
        // row share the same top.
        y += tallest + 10;
    }
    return rects;
}

QSize scrollMaxima(const std::vector<QRect> &pages, QSize surface)
{
    int right = 0, bottom = 0;
    for (const QRect &r : pages) {
        right = std::max(right, r.x() + r.width());
        bottom = std::max(bottom, r.y() + r.height());
    }
    // For example, a far right edge of 1210 on a 1000-wide surface gives 220. An edge of 1000 or
    // less gives 0, meaning no scrolling on that axis.
    auto range = [](int edge, int size) { return edge - size > 0 ? edge - size + 10 : 0; };
    return {range(right, surface.width()), range(bottom, surface.height())};
}

int pageAtScroll(const std::vector<QRect> &pages, int position)
{
    // Both comparisons are strict. At position 0 the line is 11, so a page at y = 10 is found. A
    // line on a page's own top or bottom row, or in the gap between pages, matches no page, and
    // the first matching page in order wins.
    const int line = 11 + position;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].y() < line && pages[i].y() + pages[i].height() > line)
            return static_cast<int>(i);
    return -1;
}

std::vector<bool> visiblePages(const std::vector<QRect> &pages, QPoint scroll, QSize surface, const QRect &clip)
{
    std::vector<bool> shown(pages.size(), false);
    for (size_t i = 0; i < pages.size(); ++i) {
        // Each rectangle is shifted by the scroll offset into surface coordinates before the
        // tests.
        const QRect r = pages[i].translated(scroll);
        // Below the surface or above it: not shown, however tall the screen.
        if (r.y() > surface.height() || r.y() + r.height() < 0)
            continue;
        // A page that passes the vertical test is shown only if it also meets the clip, so a
        // repaint of a small region marks just the pages it touches.
        shown[i] = r.intersects(clip);
    }
    return shown;
}

std::optional<int> linkedPage(const QString &link, int pageCount)
{
    // Only the first '@' counts: "a@b@3" leaves "b@3", which is not a number, so there is no page.
    const int at = link.indexOf(QLatin1Char('@'));
    if (at < 0 || at + 1 >= link.size())
        return std::nullopt;
    bool ok = false;
    const int n = link.mid(at + 1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Zero or a negative number goes to page 1. With 5 pages, "x@0" gives 1, while "x@7" gives
    // none.
    const int page = std::max(1, n);
    if (page > pageCount)
        return std::nullopt;
    return page;
}

QString linkStatus(const QString &link)
{
    const int at = link.indexOf(QLatin1Char('@'));
    // A text with nothing after its first '@', or with no number there, is returned unchanged.
    if (at >= 0 && at + 1 < link.size()) {
        bool ok = false;
        const int n = link.mid(at + 1).trimmed().toInt(&ok);
        if (ok)
            return QStringLiteral("Стр. ") + QString::number(n);
    }
    return link;
}

QString saveFilter(const std::vector<ExportFilterInfo> &filters, int *preselected)
{
    QString filter = QStringLiteral("Файл отчета (*.frp)|*.frp");
    // The chosen index counts from 1 because entry 0 is the prepared report's own entry. The first
    // filter marked Default wins, and one without a Filter object is never chosen. With none
    // marked, 0 selects the report file entry.
    int chosen = 0;
    for (size_t i = 0; i < filters.size(); ++i) {
        filter += QLatin1Char('|') + filters[i].FilterDesc + QLatin1Char('|') + filters[i].FilterExt;
        if (chosen == 0 && filters[i].Filter && filters[i].Filter->Default)
            chosen = static_cast<int>(i) + 1;
    }
    if (preselected)
        *preselected = chosen;
    return filter;
}

QString forceExtension(const QString &fileName, const QString &mask)
{
    const QString ext = mask.mid(1); // "*.txt" gives ".txt"
    const int slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator of either kind. So "out.v2/report" with "*.txt"
    // gives "out.v2/report.txt", while "a.frp" gives "a.txt".
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + ext;
}

KeyCommand keyCommand(int key, bool ctrl)
{
    // This switch runs whether or not Ctrl is down, so Ctrl with an arrow, Space or Escape acts as
    // the plain key. Home and End act only with Ctrl.
    switch (key) {
    case Qt::Key_Up: return {KeyAction::VScroll, -10};
    case Qt::Key_Down: return {KeyAction::VScroll, 10};
    case Qt::Key_Left: return {KeyAction::HScroll, -10};
    case Qt::Key_Right: return {KeyAction::HScroll, 10};
    case Qt::Key_PageUp: return ctrl ? KeyCommand{KeyAction::PrevPage} : KeyCommand{KeyAction::VScroll, -200};
    case Qt::Key_PageDown: return ctrl ? KeyCommand{KeyAction::NextPage} : KeyCommand{KeyAction::VScroll, 200};
    case Qt::Key_Space: return {KeyAction::ZoomMenu};
    case Qt::Key_Escape: return {KeyAction::Exit};
    case Qt::Key_Home: return ctrl ? KeyCommand{KeyAction::Top} : KeyCommand{};
    case Qt::Key_End: return ctrl ? KeyCommand{KeyAction::LastPage} : KeyCommand{};
    case Qt::Key_F3: return ctrl ? KeyCommand{KeyAction::Consumed} : KeyCommand{KeyAction::FindNext};
    default: break;
    }
    // Any other key without Ctrl goes back to the caller as NotHandled. With Ctrl, keys missing
    // from the table below are swallowed as Consumed.
    if (!ctrl)
        return {};
    switch (key) {
    case Qt::Key_O: return {KeyAction::Load};
    case Qt::Key_S: return {KeyAction::Save};
    case Qt::Key_F: return {KeyAction::Find};
    case Qt::Key_P: return {KeyAction::Print};
    case Qt::Key_E: return {KeyAction::Edit};
    default: return {KeyAction::Consumed};
    }
}

bool findNext(TfrEMFPages &pages, SearchState &state)
{
    namespace gdi = platform::gdi;
    // The hit flag is cleared first, so a failed search leaves no earlier hit standing. An empty
    // text stops here without moving the page or the record.
    state.hit = false;
    if (state.text.isEmpty())
        return false;
    // A negative page starts the search at 0. A page at or past the count ends it at once with
    // false.
    for (int p = std::max(0, state.page); p < pages.Count(); ++p) {
        TfrEMFPage &page = pages[p];
        const int w = page.Metrics.PaperWidth, h = page.Metrics.PaperHeight;
        // One report unit a pixel, so that the records' bounds are report units.
        gdi::DeviceMetrics unit;
        // Each dimension is at least 1, so a page without a paper size still gets a drawable
        // picture. The size fields scale with it: 960 units give 254.
        unit.horzRes = std::max(1, w);
        unit.vertRes = std::max(1, h);
        unit.horzSize = std::max(1, w) * 254 / 960;
        unit.vertSize = std::max(1, h) * 254 / 960;
        gdi::Metafile picture(unit);
        picture.setSizeInPixels(std::max(1, w), std::max(1, h));
        // Visible is forced on so that a hidden page is drawn too; its flag is put back
        // afterwards.
        const bool wasVisible = page.Visible;
        page.Visible = true;
        {
            // The canvas exists only inside this block, so drawing has finished before the
            // picture's records are walked below.
            gdi::MetafileCanvas canvas(picture);
            pages.Draw(p, canvas, QRect(0, 0, std::max(1, w), std::max(1, h)));
        }
        page.Visible = wasVisible;
        // The index counts every record, text or not, so state.record is a position in the page's
        // whole record list.
        int index = 0;
        for (const gdi::RecordView &record : picture.records()) {
            if ((record.type == gdi::EMR_EXTTEXTOUTW || record.type == gdi::EMR_EXTTEXTOUTA) &&
                index >= state.record) {
                // Only the record's text is upper-cased, so for a case-insensitive search
                // state.text must already be upper case.
                const QString text = state.caseSensitive ? record.text() : record.text().toUpper();
                if (text.contains(state.text)) {
                    state.hit = true;
                    state.page = p;
                    // The search resumes at index + 1, so the next call continues on the same page
                    // just after this hit instead of finding it again.
                    state.record = index + 1;
                    state.bounds = QRect(record.bounds.left, record.bounds.top, record.bounds.width(),
                                         record.bounds.height());
                    return true;
                }
            }
            ++index;
        }
        // Not here: the page lets its objects go and the next starts afresh.
        page.Visible = false;
        QRect none;
        {
            gdi::Metafile scrap;
            gdi::MetafileCanvas canvas(scrap);
            pages.Draw(p, canvas, none);
        }
        page.Visible = wasVisible;
        // The next page is searched from its first record.
        state.record = 0;
    }
    return false;
}

} // namespace reports::preview
