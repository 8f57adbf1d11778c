/*
 * Builds RTF shape groups as raw bytes. shapeStart writes the placement that both kinds share;
 * PictureShape adds a bitmap file turned into metafile hex by BitmapMetafileHex, and LineShape
 * adds the line's properties. Both return the group closed and followed by a CRLF, ready to
 * append.
 */
#include "platform/gdi/RtfShapes.h"

#include <QtEndian>

#include <algorithm>

namespace platform::gdi::rtf {

namespace {

QByteArray num(long long n) { return QByteArray::number(n); }

// The low `count` bytes of n, little endian, as upper-case hexadecimal.
QByteArray hexLE(quint32 n, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b += QByteArray::number((n >> (8 * i)) & 0xFF, 16).rightJustified(2, '0').toUpper();
    return b;
}

// The common part of a shape behind the text.
QByteArray shapeStart(const ShapeBox &box, int z)
{
    // Right and bottom are left plus width and top plus height: left 100 with width 50 gives
    // shpright 150. The two groups this opens stay open for the caller to close.
    return "{\\shp{\\*\\shpinst\\shpleft" + num(box.left) + "\\shptop" + num(box.top) + "\\shpright" +
           num(box.left + box.width) + "\\shpbottom" + num(box.top + box.height) +
           "\\shpfhdr0\\shpbxmargin" + (box.byParagraph ? "\\shpbypara" : "\\shpbymargin") +
           "\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz" + num(z);
}

} // namespace

QByteArray BitmapMetafileHex(const QByteArray &bmp, int pw, int ph)
{
    // Input shorter than the 14-byte file header, or not starting with "BM", yields an empty
    // result, which PictureShape passes on.
    if (bmp.size() < 14 || !bmp.startsWith("BM"))
        return {};
    // The file size from the header drives the three size values written below: a size of 1000
    // gives v = 507 and v + 36 = 543.
    const quint32 s = qFromLittleEndian<quint32>(bmp.constData() + 2);
    const quint32 v = s / 2 + 7;
    const QByteArray h = hexLE(ph, 2) + hexLE(pw, 2);
    QByteArray out = "010009000003" + hexLE(v + 36, 4) + QByteArray(4, '0') + hexLE(v, 4) +
                     "0000050000000b0200000000050000000c02" + h +
                     "05000000090200000000050000000102ffffff000400000007010300" + hexLE(v, 4) + "430f2000cc000000" +
                     h + QByteArray(8, '0') + h + QByteArray(8, '0') + "\r\n";
    const QByteArray dib = bmp.mid(14);
    // The bytes after the file header are written 64 to a line (128 hex digits), with a break only
    // after a full chunk. So 150 bytes give two broken lines and a last line of 22 bytes without a
    // break.
    for (qsizetype i = 0; i < dib.size(); i += 64) {
        out += dib.mid(i, 64).toHex().toUpper();
        if (i + 64 <= dib.size())
            out += "\r\n";
    }
    return out;
}

QByteArray PictureShape(const ShapeBox &box, const QByteArray &bmpFile, int pw, int ph, int picw, int pich, int z)
{
    const QByteArray wmf = BitmapMetafileHex(bmpFile, pw, ph);
    if (wmf.isEmpty())
        return {};
    return shapeStart(box, z) +
           "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
           "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picw" +
           num(picw) + "\\pich" + num(pich) + "\\picwgoal" + num(box.width) + "\\pichgoal" + num(box.height) +
           " \\picbmp\\picbpp4\r\n" + wmf + "030000000000}}}}}\r\n";
}

// The colour keeps its low 24 bits, and a width below one twip counts as one, so 0 gives a
// lineWidth of 635. A rising line is flipped vertically.
QByteArray LineShape(const ShapeBox &box, bool rising, std::uint32_t color, int widthTwips, int z)
{
    // Widths in English metric units: 635 to the twip.
    return shapeStart(box, z) +
           "{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv " +
           num(color & 0xFFFFFF) + "}}{\\sp{\\sn lineWidth}{\\sv " + num(std::max(1, widthTwips) * 635LL) + "}}" +
           (rising ? QByteArray("{\\sp{\\sn fFlipV}{\\sv 1}}") : QByteArray()) +
           "{\\sp{\\sn fFilled}{\\sv 0}}}}\r\n";
}

} // namespace platform::gdi::rtf
