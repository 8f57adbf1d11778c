#include "reportdesigner/core/PagePainter.h"

#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/SystemColors.h"
#include "reports/language/ResourceTexts.h"

#include <QImage>
#include <QPainter>

#include <tuple>

namespace reportdesigner {

namespace {

void drawMarker(gdi::Canvas &canvas, const QImage &picture, int x, int y)
{
    if (!picture.isNull())
        canvas.bitBlt(x, y, picture.width(), picture.height(), picture, 0, 0);
}

// The background with the grid: an 8 x 8 pattern for steps 4 and 8 (dots at
// its corners, and at its middles for 4), single dots for 18; laid from the
// surface's origin.
QImage gridTile(gdi::Color colour, const SurfaceOptions &o)
{
    const int step = o.GridShow && (o.GridSize == 4 || o.GridSize == 8) ? o.GridSize : 0;
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(gdi::toPixel(colour));
    if (step)
        for (int y = 0; y < 8; y += step)
            for (int x = 0; x < 8; x += step)
                tile.setPixel(x, y, 0xFF000000u);
    return tile;
}

void paintBackground(gdi::Canvas &canvas, const QRegion &back, gdi::Color colour, const SurfaceOptions &o)
{
    const QRect area = back.boundingRect();
    const bool dots18 = o.GridShow && o.GridSize == 18;
    if (auto *painterCanvas = dynamic_cast<gdi::PainterCanvas *>(&canvas)) {
        // The pattern brush straight through the painter: the canvas's own
        // block transfers work pixel by pixel.
        QPainter &p = painterCanvas->painter();
        const QTransform toDevice = canvas.logicalToDevice();
        p.save();
        p.setWorldTransform(QTransform());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipRegion(toDevice.map(back));
        p.setBrushOrigin(toDevice.map(QPoint(0, 0)));
        p.fillRect(toDevice.mapRect(area), QBrush(gridTile(colour, o)));
        if (dots18) {
            p.setPen(QPen(Qt::black, 0));
            const int firstX = (area.left() + 17) / 18 * 18, firstY = (area.top() + 17) / 18 * 18;
            for (int y = firstY; y <= area.bottom(); y += 18)
                for (int x = firstX; x <= area.right(); x += 18)
                    if (back.contains(QPoint(x, y)))
                        p.drawPoint(toDevice.map(QPoint(x, y)));
        }
        p.restore();
        return;
    }
    QImage image(area.size(), QImage::Format_RGB32);
    const QImage tile = gridTile(colour, o);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(tile.constScanLine((area.top() + y) & 7));
        for (int x = 0; x < image.width(); ++x)
            row[x] = src[(area.left() + x) & 7];
    }
    if (dots18) {
        const int firstX = (area.left() + 17) / 18 * 18, firstY = (area.top() + 17) / 18 * 18;
        for (int y = firstY; y <= area.bottom(); y += 18)
            for (int x = firstX; x <= area.right(); x += 18)
                image.setPixel(x - area.left(), y - area.top(), 0xFF000000u);
    }
    canvas.selectClipRegion(canvas.logicalToDevice().map(back));
    canvas.bitBlt(area.left(), area.top(), area.width(), area.height(), image, 0, 0);
}

} // namespace

void PaintPage(gdi::Canvas &canvas, TfrPage &page, const SurfaceOptions &options, const QSize &surface,
               int limit, const QRegion &region)
{
    // Objects draw for the designer (titles, outlines of frameless objects).
    page.Library().State.DocumentMode = 0;
    const QRegion whole(0, 0, surface.width(), surface.height());
    QRegion r = region.isEmpty() ? whole : region;
    const int level = canvas.saveDC();
    static const QImage scriptMark = reports::GetLocale().LoadBitmap(QStringLiteral("FR_SCRIPT"));
    static const QImage highlightMark = reports::GetLocale().LoadBitmap(QStringLiteral("FR_HIGHLIGHT"));

    const QTransform toDevice = canvas.logicalToDevice();
    // Objects higher in the list are painted first and cut out of what is
    // left, so nothing is painted over them.
    QRegion remaining = whole;
    for (int i = static_cast<int>(page.Objects.size()) - 1; i >= 0; --i) {
        TfrView &v = *page.Objects[i];
        QRegion own = v.GetClipRgn(false);
        if (i <= limit && (v.Selected || own.intersects(r))) {
            const auto placement = [&v] { return std::tuple(v.Left, v.Top, v.Width, v.Height); };
            // Twice at most: an object placed by its drawing lies still then.
            for (int pass = 0; pass < 2; ++pass) {
                const auto before = placement();
                // The clip is cut to the object's surroundings: a clip of every
                // rectangle left on the page would cost each line drawn.
                const QRegion near(v.GetClipRgn(true).boundingRect());
                canvas.selectClipRegion(toDevice.map((own.intersects(r) ? r & remaining : remaining) & near));
                DrawObject(v, canvas);
                if (!v.Script.isEmpty())
                    drawMarker(canvas, scriptMark, v.Left + 1, v.Top + 1);
                if (auto *memo = dynamic_cast<TfrMemoView *>(&v); memo && !memo->HighlightCondition.isEmpty())
                    drawMarker(canvas, highlightMark, v.Left + 1, v.Top + 10);
                if (placement() == before)
                    break;
                // Drawing placed the object anew (a band takes the width of
                // the page, an aligned object its place on the row): it is
                // drawn again where it now lies, and what it covers now is
                // repainted with it, or the rest of it would stay unpainted.
                own = v.GetClipRgn(false);
                r += v.GetClipRgn(true);
            }
        }
        remaining -= own;
    }

    const QRegion back = remaining & r;
    if (!back.isEmpty()) {
        // A dialog page in its own colour, a report page white.
        const gdi::Color colour = page.PageType == 1 ? gdi::resolveColor(page.Color) : gdi::rgb(255, 255, 255);
        paintBackground(canvas, back, colour, options);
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
