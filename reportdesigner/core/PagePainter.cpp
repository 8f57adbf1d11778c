#include "reportdesigner/core/PagePainter.h"

#include "platform/gdi/SystemColors.h"
#include "reports/language/ResourceTexts.h"

#include <QImage>

namespace reportdesigner {

namespace {

void drawMarker(gdi::Canvas &canvas, const QImage &picture, int x, int y)
{
    if (!picture.isNull())
        canvas.bitBlt(x, y, picture.width(), picture.height(), picture, 0, 0);
}

// The background with the grid: an 8 x 8 pattern for steps 4 and 8 (dots at
// its corners, and at its middles for 4), single dots for 18; the pattern is
// laid from the surface's origin.
QImage background(const QRect &area, gdi::Color colour, const SurfaceOptions &o)
{
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(gdi::toPixel(colour));
    if (!o.GridShow || o.GridSize <= 0)
        return image;
    const int step = o.GridSize == 4 || o.GridSize == 8 ? o.GridSize : (o.GridSize == 18 ? 18 : 0);
    if (step == 0)
        return image;
    const QRgb black = 0xFF000000u;
    const int firstX = (area.left() + step - 1) / step * step, firstY = (area.top() + step - 1) / step * step;
    for (int y = firstY; y <= area.bottom(); y += step) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y - area.top()));
        for (int x = firstX; x <= area.right(); x += step)
            row[x - area.left()] = black;
    }
    return image;
}

} // namespace

void PaintPage(gdi::Canvas &canvas, TfrPage &page, const SurfaceOptions &options, const QSize &surface,
               int limit, const QRegion &region)
{
    const QRegion whole(0, 0, surface.width(), surface.height());
    const QRegion r = region.isEmpty() ? whole : region;
    const int level = canvas.saveDC();
    static const QImage scriptMark = reports::GetLocale().LoadBitmap(QStringLiteral("FR_SCRIPT"));
    static const QImage highlightMark = reports::GetLocale().LoadBitmap(QStringLiteral("FR_HIGHLIGHT"));

    // Objects higher in the list are painted first and cut out of what is
    // left, so nothing is painted over them.
    QRegion remaining = whole;
    for (int i = static_cast<int>(page.Objects.size()) - 1; i >= 0; --i) {
        TfrView &v = *page.Objects[i];
        const QRegion own = v.GetClipRgn(false);
        if (i <= limit) {
            bool draw = v.Selected;
            if (!draw && own.intersects(r)) {
                canvas.selectClipRegion(r & remaining);
                draw = true;
            }
            if (draw) {
                DrawObject(v, canvas);
                if (!v.Script.isEmpty())
                    drawMarker(canvas, scriptMark, v.Left + 1, v.Top + 1);
                if (auto *memo = dynamic_cast<TfrMemoView *>(&v); memo && !memo->HighlightCondition.isEmpty())
                    drawMarker(canvas, highlightMark, v.Left + 1, v.Top + 10);
            }
        }
        remaining -= own;
        canvas.selectClipRegion(remaining);
    }

    const QRegion back = remaining & r;
    if (!back.isEmpty()) {
        // A dialog page in its own colour, a report page white.
        const gdi::Color colour = page.PageType == 1 ? gdi::resolveColor(page.Color) : gdi::rgb(255, 255, 255);
        const QRect area = back.boundingRect();
        canvas.selectClipRegion(back);
        const QImage image = background(area, colour, options);
        canvas.bitBlt(area.left(), area.top(), area.width(), area.height(), image, 0, 0);
    }
    canvas.selectClipNone();

    if (page.PageType == 0) {
        canvas.setBrush(gdi::Brush{gdi::BS_NULL, 0, gdi::HS_HORIZONTAL});
        canvas.setRop2(gdi::R2_COPYPEN);
        canvas.setPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::rgb(128, 128, 128)});
        if (page.UseMargins)
            canvas.rectangle(gdi::Rect{page.LeftMargin(), page.TopMargin(), page.RightMargin(), page.BottomMargin()});
        if (page.ColCount >= 2) {
            page.ColWidth = (page.RightMargin() - page.LeftMargin() - (page.ColCount - 1) * page.ColGap) / page.ColCount;
            canvas.setPen(gdi::Pen{gdi::PS_DOT, 1, gdi::rgb(128, 128, 128)});
            int x = page.LeftMargin();
            for (int c = 0; c < page.ColCount; ++c) {
                canvas.rectangle(gdi::Rect{x, -1, x + page.ColWidth + 1, surface.height() + 1});
                x += page.ColWidth + page.ColGap;
            }
        }
    }
    canvas.restoreDC(level);
}

} // namespace reportdesigner
