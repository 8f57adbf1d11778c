/*
 * Implements the class library's graphic objects. Fonts, pens and brushes raise OnChange from
 * their setters and Assign, and convert themselves into the gdi layer's values. Each graphic keeps
 * its file bytes, which the class's decode accepts or rejects; a bitmap's canvas draws on its
 * pixels, and sync turns those pixels back into BMP bytes only when the bytes are read. TPicture
 * picks a graphic class by trying a full load with each known class in turn, owns one graphic, and
 * streams it as "Data": a length-prefixed class name followed by the graphic's data form.
 */
#include "platform/classlib/Graphics.h"

#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/classlib/Canvas.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/gdi/SystemColors.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace platform::classlib {

namespace {

// Every load path throws this when no class accepts the bytes; TPicture::graphicClassOf catches
// exactly this type to move on to the next format.
[[noreturn]] void invalidGraphic()
{
    throw ClassError(QStringLiteral("Недопустимый формат рисунка"));
}

// a * b / c rounded half away from zero, as the platform's MulDiv.
int mulDiv(int a, int b, int c)
{
    // Working in double keeps a*b from overflowing int. For example, mulDiv(-11, 72, 96) is -8.25,
    // and ceil(-8.75) gives -8; a half case such as -1.5 becomes ceil(-2.0) = -2, which rounds
    // away from zero.
    const double r = static_cast<double>(a) * b / c;
    return static_cast<int>(r < 0 ? std::ceil(r - 0.5) : std::floor(r + 0.5));
}

} // namespace

// ---------------------------------------------------------------------------

const ClassInfo &TGraphicsObject::staticClassInfo()
{
    // The graphics base publishes no properties of its own.
    static const ClassInfo info = makeClassInfo<TGraphicsObject, TPersistent>("TGraphicsObject", {});
    return info;
}

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange(this);
}

const ClassInfo &TFont::staticClassInfo()
{
    // Size follows Height and is never stored, so only Height carries the size through streaming.
    static const PropInfo props[] = {
        property<&TFont::Charset, &TFont::SetCharset>("Charset", tiInteger),
        property<&TFont::Color, &TFont::SetColor>("Color", tiColor),
        property<&TFont::Height, &TFont::SetHeight>("Height", tiInteger),
        property<&TFont::Name, &TFont::SetName>("Name", tiFontName),
        property<&TFont::Pitch, &TFont::SetPitch>("Pitch", tiFontPitch).defaultsTo(fpDefault),
        property<&TFont::Size, &TFont::SetSize>("Size", tiInteger).storedIf(never),
        property<&TFont::Style, &TFont::SetStyle>("Style", tiFontStyles),
    };
    static const ClassInfo info = makeClassInfo<TFont, TGraphicsObject>("TFont", props);
    return info;
}

void TFont::SetCharset(int value)
{
    if (value != charset_) {
        // Only the low 8 bits are kept, so 0x1CC is stored as 0xCC; the check above compares the
        // unmasked value.
        charset_ = value & 0xFF;
        Changed();
    }
}

void TFont::SetColor(int value)
{
    if (value != color_) {
        color_ = value;
        Changed();
    }
}

void TFont::SetHeight(int value)
{
    if (value != height_) {
        height_ = value;
        Changed();
    }
}

void TFont::SetName(const QString &value)
{
    // An empty name is ignored, and the font keeps its previous face name.
    if (!value.isEmpty() && value != name_) {
        name_ = value;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch value)
{
    if (value != pitch_) {
        pitch_ = value;
        Changed();
    }
}

int TFont::Size() const
{
    // Converts pixels at 96 per inch to points and flips the sign: the default Height of -11 gives
    // -mulDiv(-11, 72, 96) = 8.
    return -mulDiv(height_, 72, 96);
}

void TFont::SetSize(int value)
{
    // Goes through SetHeight, so Changed fires only when the height really changes. SetSize(8)
    // gives mulDiv(8, 96, 72) = 10.67, rounded to 11, so Height is -11 and the round trip holds.
    SetHeight(-mulDiv(value, 96, 72));
}

void TFont::SetStyle(int value)
{
    if (value != style_) {
        // Masked to the four TFontStyle bits, bold through strikeout.
        style_ = value & 0xF;
        Changed();
    }
}

void TFont::Assign(const TPersistent *source)
{
    // Copies the fields directly rather than through the setters, so one Changed is raised for the
    // whole copy.
    if (const auto *f = dynamic_cast<const TFont *>(source)) {
        charset_ = f->charset_;
        color_ = f->color_;
        height_ = f->height_;
        name_ = f->name_;
        pitch_ = f->pitch_;
        style_ = f->style_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

gdi::LogFont TFont::toLogFont(int pixelsPerInch) const
{
    gdi::LogFont f;
    // Scales from 96 per inch to the device. For example, -11 at 120 pixels per inch is -13.75,
    // which rounds to -14.
    f.height = mulDiv(height_, pixelsPerInch, 96);
    f.weight = style_ & (1 << fsBold) ? gdi::FW_BOLD : gdi::FW_NORMAL;
    f.italic = style_ & (1 << fsItalic);
    f.underline = style_ & (1 << fsUnderline);
    f.strikeOut = style_ & (1 << fsStrikeOut);
    f.charSet = charset_;
    f.pitchAndFamily = pitch_;
    f.faceName = name_;
    return f;
}

const ClassInfo &TPen::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TPen::Color>("Color", tiColor).defaultsTo(clBlack),
        field<&TPen::Mode>("Mode", tiPenMode).defaultsTo(pmCopy),
        field<&TPen::Style>("Style", tiPenStyle).defaultsTo(psSolid),
        field<&TPen::Width>("Width", tiInteger).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TPen, TGraphicsObject>("TPen", props);
    return info;
}

void TPen::Assign(const TPersistent *source)
{
    if (const auto *p = dynamic_cast<const TPen *>(source)) {
        Color = p->Color;
        Mode = p->Mode;
        Style = p->Style;
        Width = p->Width;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

gdi::Pen TPen::toGdiPen() const
{
    // Color is passed as unsigned, so values with the high bit set, such as clWindowText, keep
    // their bit pattern for gdi::resolveColor.
    return gdi::Pen{static_cast<int>(Style), Width, gdi::resolveColor(static_cast<std::uint32_t>(Color))};
}

const ClassInfo &TBrush::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TBrush::Color>("Color", tiColor).defaultsTo(clWhite),
        field<&TBrush::Style>("Style", tiBrushStyle).defaultsTo(bsSolid),
    };
    static const ClassInfo info = makeClassInfo<TBrush, TGraphicsObject>("TBrush", props);
    return info;
}

void TBrush::Assign(const TPersistent *source)
{
    if (const auto *b = dynamic_cast<const TBrush *>(source)) {
        Color = b->Color;
        Style = b->Style;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

gdi::Brush TBrush::toGdiBrush() const
{
    return gdi::brushFromStyleNumber(Style, gdi::resolveColor(static_cast<std::uint32_t>(Color)));
}

// ---------------------------------------------------------------------------
// Graphics

const ClassInfo &TGraphic::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TGraphic, TPersistent>("TGraphic", {});
    return info;
}

void TGraphic::LoadFromBytes(const QByteArray &bytes)
{
    // decode runs before bytes_ is assigned, so rejected bytes leave the stored file form
    // untouched.
    if (!decode(bytes))
        invalidGraphic();
    bytes_ = bytes;
}

void TGraphic::LoadFromStream(TStream &stream)
{
    LoadFromBytes(stream.ReadRest());
}

void TGraphic::SaveToStream(TStream &stream) const
{
    // sync comes first, so anything drawn on a bitmap's canvas reaches the bytes before they are
    // written.
    sync();
    stream.WriteBytes(bytes_);
}

void TGraphic::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const QString &fileName) const
{
    sync();
    // The name goes through resolvePath and is written atomically; a failed write becomes a
    // StreamError that names the file.
    if (!writeFileAtomically(resolvePath(fileName), bytes_))
        throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
}

void TGraphic::ReadData(TStream &stream)
{
    LoadFromStream(stream);
}

void TGraphic::WriteData(TStream &stream) const
{
    SaveToStream(stream);
}

void TGraphic::readSizedData(TStream &stream)
{
    unsigned char b[4];
    stream.ReadBuffer(b, 4);
    // Reads a 4-byte little-endian length followed by that many bytes. For example, the prefix 10
    // 00 00 00 reads 16 bytes.
    LoadFromBytes(stream.ReadBytes(qFromLittleEndian<qint32>(b)));
}

void TGraphic::writeSizedData(TStream &stream) const
{
    sync();
    unsigned char b[4];
    // Mirrors readSizedData: the length goes out as 4 little-endian bytes, then the file form
    // follows.
    qToLittleEndian<qint32>(static_cast<qint32>(bytes_.size()), b);
    stream.WriteBuffer(b, 4);
    stream.WriteBytes(bytes_);
}

void TGraphic::Assign(const TPersistent *source)
{
    const auto *g = dynamic_cast<const TGraphic *>(source);
    // Accepts only a source whose class inherits from this one's class. A TBitmap takes a TBitmap,
    // but a TJPEGImage given to a TBitmap falls through to TPersistent::Assign. An empty source
    // just clears the bytes, since decoding empty bytes fails the signature checks of the raster
    // classes.
    if (g && g->classInfo().inheritsFrom(classInfo())) {
        if (g->Empty())
            bytes_.clear();
        else
            LoadFromBytes(g->Bytes());
        return;
    }
    TPersistent::Assign(source);
}

const ClassInfo &TRasterGraphic::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TRasterGraphic, TGraphic>("TRasterGraphic", {});
    return info;
}

bool TRasterGraphic::decodeAs(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format string selects Qt's reader; image_ is replaced only after a successful read.
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image))
        return false;
    image_ = image;
    return true;
}

const ClassInfo &TBitmap::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TBitmap, TRasterGraphic>("TBitmap", {});
    return info;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

bool TBitmap::decode(const QByteArray &bytes)
{
    // Checking the signature first rejects foreign bytes before the canvas is released.
    if (!bytes.startsWith("BM"))
        return false;
    // The canvas's painter works on the pixels about to be replaced.
    if (canvas_)
        canvas_->release();
    if (!decodeAs(bytes, "BMP"))
        return false;
    // The pixels now match the bytes, so sync has nothing to re-encode.
    drawn_ = false;
    return true;
}

void TBitmap::sync() const
{
    if (!drawn_)
        return;
    // The flag is cleared before encoding. If the write fails, the old bytes stay. Both drawn_ and
    // bytes_ are mutable because the const Empty and Bytes call sync.
    drawn_ = false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (writer.write(Image()))
        storeBytes(bytes);
}

void TBitmap::resize(int width, int height)
{
    // Negative sizes clamp to 0, and an unchanged size does nothing.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    if (canvas_)
        canvas_->release();
    // These let Width and Height report a size with no pixels. SetWidth(100) on an empty bitmap
    // keeps 100 by 0; a later SetHeight(50) then builds a 100 by 50 white image.
    pendingWidth_ = width;
    pendingHeight_ = height;
    if (width == 0 || height == 0) {
        pixels() = QImage();
        drawn_ = false;
        storeBytes({});
        return;
    }
    // Old pixels are painted at the origin onto a white image, so growing pads with white and
    // shrinking crops the right and bottom.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!Image().isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, Image());
    }
    pixels() = image;
    // The bytes are stale now; the next Bytes, Empty or save re-encodes them as BMP.
    drawn_ = true;
}

void TBitmap::SaveToFile(const QString &fileName) const
{
    // Only the ".png" branch encodes the current pixels directly; every other name saves the
    // synced BMP bytes.
    if (!fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        TGraphic::SaveToFile(fileName);
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // A bitmap with no pixels has nothing to save as PNG and throws like a failed write.
    if (Image().isNull() || !writer.write(Image()) || !writeFileAtomically(resolvePath(fileName), bytes))
        throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
}

void TBitmap::SetWidth(int width) { resize(width, Height()); }
void TBitmap::SetHeight(int height) { resize(Width(), height); }

TCanvas *TBitmap::Canvas()
{
    // The canvas is made on first use and owned by the bitmap, which releases it before replacing
    // pixels.
    if (!canvas_)
        canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return canvas_.get();
}

void TBitmap::SetImage(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    // Encoding to BMP and then loading routes the image through decode, exactly as loading a file
    // does.
    if (!writer.write(image))
        invalidGraphic();
    LoadFromBytes(bytes);
}

const ClassInfo &TJPEGImage::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TJPEGImage, TRasterGraphic>("TJPEGImage", {});
    return info;
}

const ClassInfo &TIcon::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TIcon, TRasterGraphic>("TIcon", {});
    return info;
}

const ClassInfo &TMetafile::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TMetafile, TGraphic>("TMetafile", {});
    return info;
}

int TMetafile::Width() const
{
    // Reports 0 until a metafile has been decoded.
    return metafile_ ? metafile_->bounds().width() : 0;
}

int TMetafile::Height() const
{
    return metafile_ ? metafile_->bounds().height() : 0;
}

bool TMetafile::decode(const QByteArray &bytes)
{
    std::optional<gdi::Metafile> m = gdi::Metafile::fromBytes(bytes);
    if (!m)
        return false;
    // A failed parse keeps the previous metafile.
    metafile_ = std::move(m);
    return true;
}

// ---------------------------------------------------------------------------
// TPicture

namespace {

// The graphic classes a picture knows, in the order their formats are tried.
const ClassInfo *const *graphicClasses()
{
    // The list ends with nullptr; the first class whose decode accepts the bytes wins, checked in
    // this order.
    static const ClassInfo *const classes[] = {&TBitmap::staticClassInfo(), &TJPEGImage::staticClassInfo(),
                                               &TIcon::staticClassInfo(), &TMetafile::staticClassInfo(), nullptr};
    return classes;
}

std::unique_ptr<TGraphic> newGraphic(const ClassInfo &info)
{
    // Casts the result of the class's creation function; it is valid only for the ClassInfos of
    // graphic classes, which are the only ones passed here.
    return std::unique_ptr<TGraphic>(static_cast<TGraphic *>(info.create()(nullptr)));
}

} // namespace

const ClassInfo &TPicture::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TPicture, TPersistent>("TPicture", {});
    return info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(const TGraphic *graphic)
{
    if (!graphic) {
        graphic_.reset();
    } else {
        // The picture owns a fresh instance of the same class, filled by Assign, so the caller
        // keeps its own graphic.
        std::unique_ptr<TGraphic> copy = newGraphic(graphic->classInfo());
        copy->Assign(graphic);
        graphic_ = std::move(copy);
    }
    // Fires on clearing as well as on setting.
    changed();
}

const ClassInfo *TPicture::graphicClassOf(const QByteArray &bytes)
{
    for (const ClassInfo *const *c = graphicClasses(); *c; ++c) {
        std::unique_ptr<TGraphic> g = newGraphic(**c);
        // Each attempt is a full load into a throwaway instance. A ClassError means "not this
        // format"; other exceptions propagate.
        try {
            g->LoadFromBytes(bytes);
            return *c;
        } catch (const ClassError &) {
        }
    }
    return nullptr;
}

void TPicture::LoadFromBytes(const QByteArray &bytes)
{
    const ClassInfo *info = graphicClassOf(bytes);
    if (!info)
        invalidGraphic();
    // Loads again into a fresh instance; graphic_ is replaced only after success, so a failure
    // leaves the picture unchanged.
    std::unique_ptr<TGraphic> g = newGraphic(*info);
    g->LoadFromBytes(bytes);
    graphic_ = std::move(g);
    changed();
}

void TPicture::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromBytes(file.ReadRest());
}

void TPicture::SaveToFile(const QString &fileName) const
{
    // An empty picture saves nothing and creates no file.
    if (graphic_)
        graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent *source)
{
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (const auto *p = dynamic_cast<const TPicture *>(source)) {
        SetGraphic(p->graphic_.get());
        return;
    }
    if (const auto *g = dynamic_cast<const TGraphic *>(source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

QByteArray TPicture::pictureData(const TGraphic &graphic)
{
    TMemoryStream data;
    // One length byte, then the name. A TBitmap writes 7, "TBitmap", and then its length-prefixed
    // BMP bytes.
    const QByteArray name = graphic.className().toLatin1();
    const auto n = static_cast<std::uint8_t>(name.size());
    data.WriteBuffer(&n, 1);
    data.WriteBytes(name);
    graphic.WriteData(data);
    return data.Memory();
}

void TPicture::readData(TStream &stream)
{
    std::uint8_t n = 0;
    stream.ReadBuffer(&n, 1);
    const QString name = QString::fromLatin1(stream.ReadBytes(n));
    // The name is matched case-insensitively against the known classes only; an unknown name
    // throws.
    for (const ClassInfo *const *c = graphicClasses(); *c; ++c) {
        if (name.compare((*c)->className(), Qt::CaseInsensitive) != 0)
            continue;
        std::unique_ptr<TGraphic> g = newGraphic(**c);
        g->ReadData(stream);
        graphic_ = std::move(g);
        changed();
        return;
    }
    invalidGraphic();
}

void TPicture::DefineProperties(TFiler &filer)
{
    // The last argument is true only when there is a non-empty graphic, and the writer, which
    // dereferences graphic_, relies on that.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream &s) { readData(s); },
        [this](TStream &s) { s.WriteBytes(pictureData(*graphic_)); }, graphic_ && !graphic_->Empty());
}

// ---------------------------------------------------------------------------

void registerClassLibrary()
{
    // The abstract bases TGraphicsObject, TGraphic and TRasterGraphic are not in this list.
    for (const ClassInfo *info :
         {&TComponent::staticClassInfo(), &TList::staticClassInfo(), &TStringList::staticClassInfo(),
          &TMemoryStream::staticClassInfo(), &TFont::staticClassInfo(), &TPen::staticClassInfo(),
          &TBrush::staticClassInfo(), &TPicture::staticClassInfo(), &TBitmap::staticClassInfo(),
          &TJPEGImage::staticClassInfo(), &TIcon::staticClassInfo(), &TMetafile::staticClassInfo()})
        registerClass(*info);
}

} // namespace platform::classlib
