// The picture, line and subreport objects.

#include "reports/model/ReportViews.h"

#include "platform/Paths.h"

#include "platform/Rounding.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemColors.h"
#include "platform/db/DataSet.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/language/ResourceTexts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace reports {

using platform::roundToInt;

namespace {

// The picture an empty picture object shows in the designer: a small framed
// landscape.
QImage emptyPictureBitmap()
{
    // A localised bitmap is preferred; the drawn 16×16 image is only the fallback.
    QImage image = GetLocale().LoadBitmap(QStringLiteral("FR_EMPTY"));
    if (!image.isNull())
        return image;
    image = QImage(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    // Draws a one-pixel grey border along all four edges.
    for (int i = 0; i < 16; ++i) {
        image.setPixel(i, 0, 0xFF808080);
        image.setPixel(i, 15, 0xFF808080);
        image.setPixel(0, i, 0xFF808080);
        image.setPixel(15, i, 0xFF808080);
    }
    // Column x fills rows from 13 - min(x-2, 13-x) down to 13. x=2 and x=13 fill one pixel, and
    // x=7 and x=8 fill rows 8–13, forming a green peak.
    for (int x = 2; x < 14; ++x)
        for (int y = 13 - std::min(x - 2, 13 - x); y < 14; ++y)
            image.setPixel(x, y, 0xFF008000);
    return image;
}

} // namespace

gdi::LogFont SmallFont(const ReportLibrary &library)
{
    ReportFont f;
    f.Size = 8;
    f.Charset = library.Charset;
    // 8 points at 96 dpi is 10.67 pixels, which rounds to 11 and is passed as -11.
    return f.logFont(-roundToInt(8 * 96.0 / 72.0));
}

// Saves the DC, so every caller must end with restoreDC(-1), as the picture and subreport Draw
// methods do.
void BeginCaption(const ReportLibrary &library, gdi::Canvas &canvas, const gdi::Rect &clip)
{
    canvas.saveDC();
    canvas.intersectClipRect(clip);
    canvas.setFont(SmallFont(library));
    canvas.setTextColor(0);
    canvas.setBkMode(gdi::TRANSPARENT);
    canvas.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
}

// ---------------------------------------------------------------------------
// Pictures

int ReportPicture::width() const
{
    // A metafile picture reports the metafile's size, or 0 if none is held. Every other kind
    // reports the image's size.
    if (kind == Metafile)
        return metafile ? metafile->width() : 0;
    return image.width();
}

int ReportPicture::height() const
{
    if (kind == Metafile)
        return metafile ? metafile->height() : 0;
    return image.height();
}

// Resets all four members, so a cleared picture keeps no stale bytes for fileBytes to return.
void ReportPicture::clear()
{
    kind = None;
    image = QImage();
    metafile.reset();
    data.clear();
}

bool ReportPicture::loadFromBytes(const QByteArray &bytes)
{
    // Clearing first means every failed load leaves an empty picture.
    clear();
    if (bytes.isEmpty())
        return false;
    // A metafile parse is tried before any raster decoding.
    if (auto meta = gdi::Metafile::fromBytes(bytes)) {
        metafile = std::move(*meta);
        kind = Metafile;
        data = bytes;
        return true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is detected from the content, not from a file name.
    const QByteArray format = reader.format().toLower();
    const QImage read = reader.read();
    if (read.isNull())
        return false;
    // Only BMP, JPEG and ICO/CUR are accepted. Any other format the reader decodes returns false
    // with the picture still cleared.
    if (format == "bmp")
        kind = Bitmap;
    else if (format == "jpeg" || format == "jpg")
        kind = Jpeg;
    else if (format == "ico" || format == "cur")
        kind = Icon;
    else
        return false;
    image = read;
    data = bytes;
    return true;
}

bool ReportPicture::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    // loadFromBytes clears the picture itself, so only the open failure needs its own clear.
    return loadFromBytes(file.readAll());
}

gdi::Rect PictureTarget(const gdi::Rect &dr, int width, int height, int pw, int ph, quint16 flags, double scaleX,
                        double scaleY)
{
    // Flag bits: 1 stretched, 2 centered, 4 keep aspect. Flags 5 means stretched with kept aspect.
    const bool stretched = flags & 1, center = flags & 2, keepAspect = flags & 4;
    gdi::Rect r = dr;
    if (stretched) {
        // For a 200×100 box and a 100×100 picture, kx=2 and ky=1. Since kx≥ky, the width becomes
        // 100, and centering shifts it right by (200-100)/2=50. Without keepAspect the whole box
        // is used.
        if (keepAspect && pw > 0 && ph > 0) {
            const double kx = static_cast<double>(width) / pw;
            const double ky = static_cast<double>(height) / ph;
            if (kx >= ky)
                r.right = r.left + roundToInt(pw * ky);
            else
                r.bottom = r.top + roundToInt(ph * kx);
            if (center) {
                const int dx = (dr.width() - r.width()) / 2;
                const int dy = (dr.height() - r.height()) / 2;
                r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            }
        }
        return r;
    }
    // An unstretched picture keeps its pixel size times the scale. Centering a picture larger than
    // the box gives a negative offset, for example (100-200)/2=-50.
    const int w = roundToInt(pw * scaleX), h = roundToInt(ph * scaleY);
    int x = dr.left, y = dr.top;
    if (center) {
        x += (dr.width() - w) / 2;
        y += (dr.height() - h) / 2;
    }
    return gdi::Rect{x, y, x + w, y + h};
}

PictureView::PictureView(ReportLibrary *library) : View(library)
{
    ObjectType = 1;
    BaseName = QStringLiteral("Picture");
    // 5 starts new pictures stretched with their aspect kept.
    Flags = 5;
    // The blob kinds, for scripts and expressions.
    if (library) {
        Variables &constants = library->ScriptConstants;
        // These constants get values 0–3 in this order, matching the BlobType enum property below.
        const char *names[] = {"btBMP", "btJPG", "btICO", "btWMF"};
        for (int i = 0; i < 4; ++i)
            constants.SetVariable(QString::fromLatin1(names[i]), Variant(i));
    }
}

void PictureView::BuildPropertyList()
{
    View::BuildPropertyList();
    const EditorHooks &hooks = editorHooks(Library());
    AddProperty(QStringLiteral("Picture"), pkEditor, hooks.Picture);
    AddProperty(QStringLiteral("Stretched"), pkBoolean);
    AddProperty(QStringLiteral("Center"), pkBoolean);
    AddProperty(QStringLiteral("KeepAspect"), pkBoolean);
    AddProperty(QStringLiteral("DataField"), pkString | pkEditor | pkSingleOnly, hooks.DataField);
    AddEnumProperty(QStringLiteral("BlobType"), QStringLiteral("btBMP;btJPG;btICO;btWMF"),
                    {Variant(0), Variant(1), Variant(2), Variant(3)});
}

void PictureView::SetProperty(const QString &name, const Variant &value)
{
    // The base handles the shared names first. Names are compared uppercased, so they match in any
    // case.
    View::SetProperty(name, value);
    const QString n = name.toUpper();
    if (n == u"CENTER")
        Flags = static_cast<quint16>(value.toBool() ? (Flags | 2) : (Flags & ~2));
    else if (n == u"KEEPASPECT")
        Flags = static_cast<quint16>(value.toBool() ? (Flags | 4) : (Flags & ~4));
    else if (n == u"BLOBTYPE")
        BlobType = static_cast<quint8>(value.toInt());
}

Variant PictureView::GetProperty(const QString &name)
{
    Variant v = View::GetProperty(name);
    // A non-null base result wins; unknown names yield null.
    if (!v.isNull())
        return v;
    const QString n = name.toUpper();
    if (n == u"CENTER")
        return Variant((Flags & 2) != 0);
    if (n == u"KEEPASPECT")
        return Variant((Flags & 4) != 0);
    if (n == u"BLOBTYPE")
        return Variant(static_cast<int>(BlobType));
    return Variant::null();
}

Variant PictureView::CallMethod(const QString &method, const Variant &par1, const Variant &par2, const Variant &par3)
{
    Variant result = View::CallMethod(method, par1, par2, par3);
    if (method == u"LOADFROMFILE") {
        // A name stored with "\\" resolves as every other stored name does.
        const QString fileName = platform::resolvePath(Library().ReportParser.Calc(par1.toString()).toString());
        // A missing path or a non-file clears the picture; a failed load also leaves it empty.
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
            Picture.loadFromFile(fileName);
        else
            Picture.clear();
    }
    return result;
}

void PictureView::LoadBlobBytes(const QByteArray &bytes, bool isNull)
{
    Picture.clear();
    if (isNull)
        return;
    Picture.loadFromBytes(bytes);
}

void PictureView::Draw(gdi::Canvas &canvas)
{
    BeginDraw(canvas);
    SaveCoordinates();
    ShowBackground();
    // Document mode 0 is treated as the designer.
    const bool design = Library().State.DocumentMode == 0;
    if (!Picture.isEmpty()) {
        const gdi::Rect t = PictureTarget(DrawRect, Width, Height, Picture.width(), Picture.height(), Flags, ScaleX,
                                          ScaleY);
        if (Picture.kind == ReportPicture::Metafile) {
            canvas.drawMetafile(*Picture.metafile, t);
        } else if (!(ToPrinter && Picture.kind == ReportPicture::Icon)) {
            QImage source = Picture.image;
            if (ToPrinter) {
                // The printer takes a 24-bit picture, stretched colour on
                // colour unless it is black and white.
                source = source.convertToFormat(QImage::Format_RGB888);
                canvas.setStretchBltMode(Picture.image.depth() == 1 ? gdi::BLACKONWHITE : gdi::COLORONCOLOR);
            }
            canvas.stretchDIBits(t.left, t.top, t.width(), t.height(), source, source.rect());
        }
    } else if (design) {
        BeginCaption(Library(), canvas, DrawRect);
        canvas.textOut(Left + 20, Top + 3, QStringLiteral("[Рисунок]"));
        const QImage empty = emptyPictureBitmap();
        canvas.bitBlt(Left + 1, Top + 2, empty.width(), empty.height(), empty, 0, 0);
        canvas.restoreDC(-1);
    }
    ShowFrame();
    RestoreCoordinates();
}

void PictureView::LoadBlob(const platform::db::Field &field)
{
    // Null fields and non-bitmap blob types go through content detection. Bitmap blobs are
    // assigned straight into the image and marked Bitmap only if that succeeded.
    if (field.isNull() || BlobType != ReportPicture::Bitmap) {
        LoadBlobBytes(field.isNull() ? QByteArray() : field.asBytes(), field.isNull());
        return;
    }
    Picture.clear();
    AssignBlobField(field, Picture.image);
    if (!Picture.image.isNull())
        Picture.kind = ReportPicture::Bitmap;
}

void PictureView::ShowEditor()
{
    if (editorHooks(Library()).Picture)
        editorHooks(Library()).Picture(this);
}

void PictureView::AddPopupItems(PopupItems &items)
{
    View::AddPopupItems(items);
    addFlagItem(items, QStringLiteral("Центрировать"), 2);
    const bool stretched = Flags & 1;
    // Keep-aspect only matters in the stretched branch of PictureTarget, so it is tied to the
    // stretched state and shown unchecked when not stretched.
    addFlagItem(items, QStringLiteral("Сохранять пропорции"), 4, stretched);
    if (!stretched)
        items.back().Checked = false;
}

// ---------------------------------------------------------------------------
// Lines

LineView::LineView(ReportLibrary *library) : Stretcheable(library)
{
    ObjectType = 4;
    BaseName = QStringLiteral("Line");
    FrameTyp = frftLeft;
    FillColor = 0xFFFFFF;
}

void LineView::BuildPropertyList()
{
    View::BuildPropertyList();
    AddProperty(QStringLiteral("Stretched"), pkBoolean);
}

void LineView::Draw(gdi::Canvas &canvas)
{
    BeginDraw(canvas);
    // Drawing collapses the line onto its longer axis and changes the stored size and frame edge.
    // A square box becomes a vertical line.
    if (Width > Height) {
        Height = 0;
        FrameTyp = frftTop;
    } else {
        Width = 0;
        FrameTyp = frftLeft;
    }
    SaveCoordinates();
    ShowFrame();
    RestoreCoordinates();
}

QRegion LineView::GetClipRgn(bool extended)
{
    const bool dbl = FrameStyle == 5;
    // b is the thickness on one side and c on the other. Width 3 single gives b=1, c=1. Width 2
    // double (style 5) gives b=3, c=trunc(0.5)+2=2.
    const int b = static_cast<int>(std::trunc(FrameWidth * (dbl ? 1.5 : 0.5)));
    const int c = dbl ? static_cast<int>(std::trunc(std::trunc((FrameWidth - 1) / 2) + FrameWidth))
                      : static_cast<int>(std::trunc((FrameWidth - 1) / 2));
    // A vertical line widens sideways; any other line widens up and down.
    if (Width == 0)
        return ClipRegion(Left - b, Top, Left + Width + 1 + c, Top + Height + 1, extended);
    return ClipRegion(Left, Top - b, Left + Width + 1, Top + Height + 1 + c, extended);
}

// ---------------------------------------------------------------------------
// Subreports

SubReportView::SubReportView(ReportLibrary *library) : View(library)
{
    ObjectType = 3;
    BaseName = QStringLiteral("SubReport");
}

void SubReportView::Draw(gdi::Canvas &canvas)
{
    BeginDraw(canvas);
    // The subreport box always draws with a one-pixel frame, whatever width was set.
    FrameWidth = 1;
    SaveCoordinates();
    canvas.setPen(gdi::Pen{gdi::PS_SOLID, 1, 0});
    canvas.setBrush(gdi::Brush{gdi::BS_SOLID, gdi::rgb(255, 255, 255), 0});
    // The +1 makes the rectangle cover the right and bottom edge pixels, which GDI's rectangle
    // excludes.
    canvas.rectangle(gdi::Rect{Left, Top, ScaledRight() + 1, ScaledBottom() + 1});
    BeginCaption(Library(), canvas, DrawRect);
    // The object's name is the only caption shown inside the box.
    canvas.textOut(Left + 2, Top + 2, Name);
    canvas.restoreDC(-1);
    RestoreCoordinates();
}

} // namespace reports
