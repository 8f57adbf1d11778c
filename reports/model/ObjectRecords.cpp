// The stream record of every object kind: the common part and each kind's
// extension, as a template record or (PreparedMode) as a prepared-page
// record, in the form of the stream version of the object's context. The writer always
// writes the current version.

#include "platform/Rounding.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace reports {

namespace {


// A whole width up to 10 is stored as the number, any other as thousandths;
// the reader takes a stored value up to 10 as a whole width. A whole width
// above 10 stored as the number would read back a thousand times thinner,
// so only widths the reader recognises are stored plainly.
qint32 storedFrameWidth(float width)
{
    // 2.5 is not whole and is stored as 2500; 4 is whole and at most 10, so it is stored as 4; 12
    // is whole but above 10, so it is stored as 12000.
    const double w = width;
    if (w == std::floor(w) && w <= 10)
        return static_cast<qint32>(w);
    return platform::roundToInt(w * 1000);
}

// Passes the limit on to ReadReportUnits. The frame-width read uses it with a tighter bound than
// the default kMaxReportUnits.
qint32 readUnits(QIODevice &stream, qint32 limit = kMaxReportUnits)
{
    return ReadReportUnits(stream, limit);
}

float readFrameWidth(qint32 stored)
{
    // Stored 3 becomes 3000 and reads as 3.0. Stored 2500 reads as 2.5. Stored 11 is taken as
    // thousandths and reads as 0.011.
    const double value = stored <= 10 ? stored * 1000.0 : stored;
    return static_cast<float>(value / 1000.0);
}

} // namespace

void View::LoadFromStream(QIODevice &stream)
{
    const int v = Library().Stream.Version;
    // The name is read from version 24 on, and in version 23 only for template records. Any other
    // record gets a freshly made unique name.
    if (v > 23 || (v == 23 && !PreparedMode)) {
        Name = ReadStreamString(stream);
    } else {
        CreateUniqueName();
    }
    if (v > 23) {
        // The two record-version bytes exist from stream version 24 on. Older streams get 0.0, so
        // every later test on RecordVersion (BandAlign, BlobType, Master) skips its field.
        RecordVersion[0] = ReadStreamByte(stream);
        RecordVersion[1] = ReadStreamByte(stream);
    } else {
        RecordVersion[0] = RecordVersion[1] = 0;
    }
    // These reads follow the exact order SaveToStream writes in. Any change to either side must be
    // mirrored in the other.
    Left = readUnits(stream);
    Top = readUnits(stream);
    Width = readUnits(stream);
    Height = readUnits(stream);
    Flags = ReadStreamWord(stream);
    FrameTyp = ReadStreamWord(stream);
    // A frame is drawn as width-many lines: a width read beyond the widest
    // sensible frame is taken at it.
    FrameWidth = readFrameWidth(readUnits(stream, kMaxFrameWidth * 1000));
    FrameColor = static_cast<std::uint32_t>(ReadStreamInteger(stream));
    FrameStyle = ReadStreamWord(stream);
    FillColor = static_cast<std::uint32_t>(ReadStreamInteger(stream));
    // Display format fields exist only in template records; prepared records go straight to the
    // memo.
    if (!PreparedMode) {
        DisplayFormatCode = ReadStreamInteger(stream);
        DisplayFormatText = ReadStringOfVersion(stream, Library().Stream);
    }
    // Memo is read in both modes. In a prepared record the writer puts OutputMemo at this
    // position, so loading a prepared page fills Memo with the output text.
    Memo = ReadMemoOfVersion(stream, Library().Stream);
    // Script and Visible exist in template records from version 23; prepared records never carry
    // them.
    if (v > 22 && !PreparedMode) {
        Script = ReadMemoOfVersion(stream, Library().Stream);
        Visible = ReadStreamWord(stream) != 0;
    }
    if (v > 23) {
        Restrictions = ReadStreamWord(stream);
        Tag = ReadStreamString(stream);
        GapX = readUnits(stream);
        GapY = readUnits(stream);
    }
    // BandAlign is present only when the major record version is above 1. The writer always stamps
    // 2, so it is always written and always read back.
    if (RecordVersion[0] > 1)
        BandAlign = ReadStreamByte(stream);
}

void View::SaveToStream(QIODevice &stream)
{
    // The major record version is fixed at 2 so the loader reads BandAlign back. The minor byte is
    // left as each kind sets it before calling here.
    RecordVersion[0] = 2;
    WriteStreamString(stream, Name);
    WriteStreamByte(stream, RecordVersion[0]);
    WriteStreamByte(stream, RecordVersion[1]);
    WriteStreamInteger(stream, Left);
    WriteStreamInteger(stream, Top);
    WriteStreamInteger(stream, Width);
    WriteStreamInteger(stream, Height);
    WriteStreamWord(stream, Flags);
    WriteStreamWord(stream, FrameTyp);
    WriteStreamInteger(stream, storedFrameWidth(FrameWidth));
    WriteStreamInteger(stream, static_cast<qint32>(FrameColor));
    WriteStreamWord(stream, FrameStyle);
    WriteStreamInteger(stream, static_cast<qint32>(FillColor));
    // Prepared mode writes OutputMemo where Memo goes and omits the format, script and visibility
    // fields, matching what LoadFromStream skips under PreparedMode.
    if (!PreparedMode) {
        WriteStreamInteger(stream, DisplayFormatCode);
        WriteStreamString(stream, DisplayFormatText);
        WriteMemo(stream, Memo);
        WriteMemo(stream, Script);
        WriteStreamWord(stream, Visible ? 1 : 0);
    } else {
        WriteMemo(stream, OutputMemo);
    }
    WriteStreamWord(stream, Restrictions);
    WriteStreamString(stream, Tag);
    WriteStreamInteger(stream, GapX);
    WriteStreamInteger(stream, GapY);
    WriteStreamByte(stream, BandAlign);
}

void MemoView::LoadFromStream(QIODevice &stream)
{
    // The common part always comes first; the memo extension follows it in the same stream.
    View::LoadFromStream(stream);
    const int v = Library().Stream.Version;
    Font.Name = ReadStringOfVersion(stream, Library().Stream);
    Font.Size = readUnits(stream, kMaxReportSpacing);
    Font.Style = ReadStreamWord(stream);
    Font.Color = static_cast<gdi::Color>(ReadStreamInteger(stream));
    Alignment = ReadStreamInteger(stream);
    const quint16 charset = ReadStreamWord(stream);
    // Before version 23 the charset word is still consumed so the stream stays aligned, but 204 is
    // used in its place.
    Font.Charset = v < 23 ? 204 : charset;
    if (!PreparedMode) {
        Highlight.FontStyle = ReadStreamWord(stream);
        Highlight.FontColor = static_cast<gdi::Color>(ReadStreamInteger(stream));
        Highlight.FillColor = static_cast<std::uint32_t>(ReadStreamInteger(stream));
        HighlightCondition = ReadStringOfVersion(stream, Library().Stream);
    }
    // Line and character spacing exist only from version 24.
    if (v >= 24) {
        LineSpacing = readUnits(stream);
        CharSpacing = readUnits(stream, kMaxReportSpacing);
    }
    // Version 21 records always wrap words, so the flag is forced on.
    if (v == 21)
        Flags |= flWordWrap;
}

void MemoView::SaveToStream(QIODevice &stream)
{
    View::SaveToStream(stream);
    WriteStreamString(stream, Font.Name);
    WriteStreamInteger(stream, Font.Size);
    WriteStreamWord(stream, static_cast<quint16>(Font.Style));
    WriteStreamInteger(stream, static_cast<qint32>(Font.Color));
    WriteStreamInteger(stream, Alignment);
    WriteStreamWord(stream, static_cast<quint16>(Font.Charset));
    if (!PreparedMode) {
        WriteStreamWord(stream, static_cast<quint16>(Highlight.FontStyle));
        WriteStreamInteger(stream, static_cast<qint32>(Highlight.FontColor));
        WriteStreamInteger(stream, static_cast<qint32>(Highlight.FillColor));
        WriteStreamString(stream, HighlightCondition);
    }
    // Both spacings are always written because the writer produces the current version, which the
    // loader reads them from.
    WriteStreamInteger(stream, LineSpacing);
    WriteStreamInteger(stream, CharSpacing);
}

void BandView::LoadFromStream(QIODevice &stream)
{
    View::LoadFromStream(stream);
    if (Library().Stream.Version >= 24) {
        ChildBand = ReadStreamString(stream);
        Columns = readUnits(stream);
        ColumnWidth = readUnits(stream);
        ColumnGap = readUnits(stream);
        NewColumnAfter = readUnits(stream);
        // Combining the bytes gives 2.1 → 21, which reads Master, while 2.0 → 20 does not.
        if (RecordVersion[0] * 10 + RecordVersion[1] > 20)
            Master = ReadStreamString(stream);
    }
}

void BandView::SaveToStream(QIODevice &stream)
{
    // The minor byte must be set before the base writes the record-version bytes. The stored
    // version then combines to 21, the value the loader needs before it reads Master.
    RecordVersion[1] = 1;
    View::SaveToStream(stream);
    WriteStreamString(stream, ChildBand);
    WriteStreamInteger(stream, Columns);
    WriteStreamInteger(stream, ColumnWidth);
    WriteStreamInteger(stream, ColumnGap);
    WriteStreamInteger(stream, NewColumnAfter);
    WriteStreamString(stream, Master);
}

namespace {

// The picture kind byte of the stream: 0 none, 1 bitmap, 2 metafile, 3 icon,
// 4 JPEG.
quint8 streamPictureKind(ReportPicture::Kind kind)
{
    switch (kind) {
    case ReportPicture::Bitmap:
        return 1;
    case ReportPicture::Metafile:
        return 2;
    case ReportPicture::Icon:
        return 3;
    case ReportPicture::Jpeg:
        return 4;
    case ReportPicture::None:
        break;
    }
    // None, and any value outside the listed kinds, is written as 0.
    return 0;
}

} // namespace

QByteArray ReportPicture::fileBytes() const
{
    // Bytes kept from loading are returned untouched, so a picture round-trips byte for byte.
    if (!data.isEmpty() || kind == None)
        return data;
    // A metafile without kept bytes is re-encoded as EMF; a null metafile yields no bytes.
    if (kind == Metafile)
        return metafile ? metafile->toEmf() : QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char *format = kind == Jpeg ? "JPG" : kind == Icon ? "ICO" : "BMP";
    QImageWriter writer(&buffer, format);
    // A failed encode yields an empty array, which SaveToStream records as picture kind 0.
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

void PictureView::LoadFromStream(QIODevice &stream)
{
    View::LoadFromStream(stream);
    const quint8 kind = ReadStreamByte(stream);
    // BlobType is present only above record version 1.0, for example 1.1 or 2.0.
    if (RecordVersion[0] * 10 + RecordVersion[1] > 10)
        BlobType = ReadStreamByte(stream);
    // The stream holds the absolute end position of the picture bytes, not their length.
    const qint64 end = ReadStreamInteger(stream);
    const qint64 here = stream.pos();
    // The size check applies only to random-access devices, since a sequential device has no known
    // size.
    if (end < here || (!stream.isSequential() && end > stream.size()))
        throw StreamReadError();
    const QByteArray bytes = ReadStreamBytes(stream, end - here);
    Picture.clear();
    // A picture that cannot be read leaves the object empty; the rest of
    // the template still loads.
    if (kind != 0)
        Picture.loadFromBytes(bytes);
}

void PictureView::SaveToStream(QIODevice &stream)
{
    View::SaveToStream(stream);
    const QByteArray bytes = Picture.fileBytes();
    // With no bytes the kind is written as 0, so the loader leaves the picture empty.
    WriteStreamByte(stream, bytes.isEmpty() ? 0 : streamPictureKind(Picture.kind));
    WriteStreamByte(stream, BlobType);
    // The end position is unknown until the bytes are written, so a placeholder is written first
    // and patched afterwards.
    const qint64 at = WriteEndPlaceholder(stream);
    stream.write(bytes);
    PatchEndPosition(stream, at);
}

void SubReportView::LoadFromStream(QIODevice &stream)
{
    View::LoadFromStream(stream);
    PageIndex = ReadStreamInteger(stream);
}

void SubReportView::SaveToStream(QIODevice &stream)
{
    View::SaveToStream(stream);
    WriteStreamInteger(stream, PageIndex);
}

} // namespace reports
