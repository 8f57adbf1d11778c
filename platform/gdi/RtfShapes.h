#pragma once
// Drawings an RTF document holds beside its text: pictures and lines as
// shapes placed on the page (twips from the corner of its margins), behind
// the text, so that whatever the text is laid out as (paragraphs with tab
// stops, the cells of a table) the drawing keeps its place and size. A
// picture is a Windows metafile that stretches the bitmap over it, which
// the format's readers of every age show; a line is a line shape, drawn
// without a picture's white ground over what lies below it.

#include <QByteArray>

#include <cstdint>

namespace platform::gdi::rtf {

// Where a shape lies on the page: twips from the margins' corner, or down
// from the paragraph that holds it (`byParagraph`).
struct ShapeBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool byParagraph = false;
};

// A bitmap file's bytes ("BM" and the rest) as the hexadecimal text of the
// metafile that stretches it over (0, 0)-(pictureWidth, pictureHeight),
// lines of 64 bytes after the metafile's records; empty for bytes that are
// no bitmap file.
QByteArray BitmapMetafileHex(const QByteArray &bmpFile, int pictureWidth, int pictureHeight);

// A picture shape over the box holding the bitmap file, `picw` and `pich`
// its size in hundredths of a millimetre; empty for bytes that are no
// bitmap file. `z`: shapes of a higher number lie over those of a lower.
QByteArray PictureShape(const ShapeBox &box, const QByteArray &bmpFile, int pictureWidth, int pictureHeight, int picw,
                        int pich, int z = 0);

// A line shape from the box's top-left corner to its bottom-right one, or
// (rising) from its bottom-left corner to its top-right one; a box of no
// height or width is a level or an upright line. The colour is the
// Windows colour value (red in the low byte), the width in twips.
QByteArray LineShape(const ShapeBox &box, bool rising, std::uint32_t color, int widthTwips, int z = 0);

} // namespace platform::gdi::rtf
