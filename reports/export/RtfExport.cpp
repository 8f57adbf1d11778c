#include "reports/export/RtfExport.h"

#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/gdi/Bitmap.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace reports {

namespace {

QByteArray num(long long n)
{
    return QByteArray::number(n);
}


// Bytes as upper-case hexadecimal digits: n's low `count` bytes, little
// endian.
QByteArray hexLE(quint32 n, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b += QByteArray::number((n >> (8 * i)) & 0xFF, 16).rightJustified(2, '0').toUpper();
    return b;
}

// The picture as a bitmap file: a bitmap's own file when it has one, any
// other graphic drawn into a 24-bit bitmap.
QByteArray bitmapFile(const ReportPicture &picture)
{
    if (picture.kind == ReportPicture::Bitmap) {
        const QByteArray own = picture.fileBytes();
        if (own.startsWith("BM"))
            return own;
    }
    QImage image;
    if (picture.kind == ReportPicture::Metafile && picture.metafile) {
        gdi::Bitmap drawn(std::max(1, picture.width()), std::max(1, picture.height()));
        drawn.playMetafile(*picture.metafile, gdi::Rect{0, 0, drawn.width(), drawn.height()});
        image = drawn.image();
    } else {
        image = picture.image;
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&out, "BMP");
    return out.data();
}

} // namespace

TfrRTFExport::TfrRTFExport(ReportLibrary &library) : TfrTextExport(library, false)
{
    ScaleX = 1.3;
    registered_ = RegisterExportFilter(Context, this, QStringLiteral("TfrRTFExport"),
                                       QStringLiteral("Файл Rich Text") + QStringLiteral(" (*.rtf)"),
                                       QStringLiteral("*.rtf"));
}

TfrRTFExport::~TfrRTFExport()
{
    if (registered_)
        UnregisterExportFilter(Context, QStringLiteral("TfrRTFExport"));
}

int TfrRTFExport::ShowModal()
{
    if (!ShowDialog)
        return 1;
    RtfExportChoices c{KillEmptyLines, ExportBitmaps, ConvertToTable, PageBreaks, platform::floatToStr(ScaleX),
                       platform::floatToStr(ScaleY)};
    const int result = exportDialogs(Context).ShowRtfExport(c);
    ScaleX = ScaleFromText(c.ScaleX);
    ScaleY = ScaleFromText(c.ScaleY);
    KillEmptyLines = c.KillEmptyLines;
    ExportBitmaps = c.ExportBitmaps;
    ConvertToTable = c.ConvertToTable;
    PageBreaks = c.PageBreaks;
    return result;
}

int TfrRTFExport::twips(double x) const
{
    return platform::roundToInt(x / (1.3 / ScaleX) * 20 * fit_);
}

QByteArray TfrRTFExport::escape(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (const int b = platform::cp1251Byte(c); b >= 0x80) {
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else if (u >= 0x80) {
            out += "\\u" + num(static_cast<qint16>(u)) + '?';
        }
        // Control characters carry nothing a reader could show.
    }
    return out;
}

int TfrRTFExport::fontIndex(const QString &name)
{
    qsizetype i = fonts_.indexOf(name);
    if (i < 0) {
        fonts_ << name;
        i = fonts_.size() - 1;
    }
    return static_cast<int>(i);
}

int TfrRTFExport::colorIndex(std::uint32_t color)
{
    auto it = std::find(colors_.begin(), colors_.end(), color);
    if (it == colors_.end()) {
        colors_.push_back(color);
        it = colors_.end() - 1;
    }
    return static_cast<int>(it - colors_.begin()) + 1;
}

void TfrRTFExport::OnBeginDoc()
{
    pageWritten_ = false;
    fonts_.clear();
    colors_.clear();
    pictures_.clear();
    body_.clear();
    fit_ = 1;
    // The paper and margins are the report's (its first page's): readers
    // otherwise take a paper of their own, on which the lines of a page may
    // not fit.
    paperWidth_ = paperHeight_ = 0;
    std::fill(std::begin(margins_), std::end(margins_), 600);
    bool landscape = false;
    if (auto *report = dynamic_cast<TfrReport *>(Context.State.CurrentReport);
        report && report->EMFPages->Count() > 0) {
        const TfrEMFPage &page = (*report->EMFPages)[0];
        paperWidth_ = platform::roundToInt(page.PaperWidth * 1440 / 254.0);
        paperHeight_ = platform::roundToInt(page.PaperHeight * 1440 / 254.0);
        landscape = page.Orientation == 1;
        // A margin the page leaves at 0 is the printer's unprintable one.
        const PageMetrics &m = page.Metrics;
        const int printer[4] = {m.OffsetX, m.OffsetY, m.PaperWidth - m.OffsetX - m.PrintWidth,
                                m.PaperHeight - m.OffsetY - m.PrintHeight};
        for (int i = 0; i < 4; ++i) {
            const int units = page.Margins[i] != 0 ? page.Margins[i] : page.UseMargins ? printer[i] : 0;
            margins_[i] = std::max(0, platform::roundToInt(units * 1440 / kReportUnitsPerInch));
        }
    }
    // The code page is named so that readers take the letters' bytes for
    // Cyrillic ones.
    if (!Stream)
        return;
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1251\r\n";
    if (paperWidth_ > 0 && paperHeight_ > 0)
        head += "\\paperw" + num(paperWidth_) + "\\paperh" + num(paperHeight_) + (landscape ? "\\landscape" : "");
    head += "\\margl" + num(margins_[0]) + "\\margr" + num(margins_[2]) + "\\margt" + num(margins_[1]) + "\\margb" +
            num(margins_[3]) + "\r\n";
    Stream->write(head);
}

double TfrRTFExport::fitOfPage() const
{
    // The text width: the paper less the margins written in the head.
    const int width = paperWidth_ - margins_[0] - margins_[2];
    if (paperWidth_ <= 0 || width <= 0)
        return 1;
    int right = 0;
    for (int i = 0; i <= lastUsedLine(); ++i)
        for (const TfrTextRec &rec : static_cast<const TfrTextLine &>(*Lines[i]).Records)
            right = std::max({right, twips(rec.X), twips(rec.DrawRect.x() + rec.DrawRect.width()),
                              (rec.FrameTyp & 0xF) ? twips(rec.FrameRight) : 0});
    if (ExportBitmaps)
        for (const Picture &p : pictures_)
            right = std::max(right, twips(p.x) + p.w * 20);
    return right > width ? double(width) / right : 1;
}

void TfrRTFExport::OnData(int x, int y, View *view)
{
    auto *picture = dynamic_cast<PictureView *>(view);
    if (!picture || picture->Picture.isEmpty())
        return;
    pictures_.push_back(Picture{x, y, view->Width, view->Height, picture->Picture.width(), picture->Picture.height(),
                                bitmapFile(picture->Picture)});
}

QByteArray TfrRTFExport::metafileHex(const QByteArray &bmp, int pw, int ph)
{
    if (bmp.size() < 14 || !bmp.startsWith("BM"))
        return {};
    const quint32 s = qFromLittleEndian<quint32>(bmp.constData() + 2);
    const quint32 v = s / 2 + 7;
    const QByteArray h = hexLE(ph, 2) + hexLE(pw, 2);
    QByteArray out = "010009000003" + hexLE(v + 36, 4) + QByteArray(4, '0') + hexLE(v, 4) +
                     "0000050000000b0200000000050000000c02" + h +
                     "05000000090200000000050000000102ffffff000400000007010300" + hexLE(v, 4) + "430f2000cc000000" +
                     h + QByteArray(8, '0') + h + QByteArray(8, '0') + "\r\n";
    const QByteArray dib = bmp.mid(14);
    for (qsizetype i = 0; i < dib.size(); i += 64) {
        out += dib.mid(i, 64).toHex().toUpper();
        if (i + 64 <= dib.size())
            out += "\r\n";
    }
    return out;
}

void TfrRTFExport::OnEndPage()
{
    // Measured at the export's own scale, then kept to the paper.
    fit_ = 1;
    fit_ = fitOfPage();
    // A table's page break ends a paragraph of its own: put before the next
    // row it would be dropped by readers and the pages would run together.
    // That paragraph is a point high, so that it still fits on a page the
    // rows fill.
    if (pageWritten_ && PageBreaks)
        body_ += ConvertToTable ? "\\pard\\plain\\fs2\\sl-20\\slmult0 \\page\\par\r\n" : "\\page\r\n";
    // The pictures lie behind the text where the page has them, each a
    // shape of its own anchored in a paragraph a point high; the lines then
    // keep their places down the page (each at least a line of the grid
    // high, the empty ones exactly, none dropped), so that a text below a
    // picture stays below it and one over it (a caption on a map) over it.
    // Written as frames in the flow, the texts went to the page's top over
    // the pictures, and readers dropped a frame before a table.
    QByteArray shapes;
    if (ExportBitmaps)
        for (const Picture &p : pictures_) {
            const QByteArray wmf = metafileHex(p.bmp, p.pw, p.ph);
            if (wmf.isEmpty())
                continue;
            // The top is not scaled as the left is, and the size stays in
            // report units x 20: pictures keep the places and sizes their
            // frames had.
            const int left = twips(p.x), top = platform::roundToInt(p.y * 20 / 1.3);
            const int w = platform::roundToInt(p.w * 20 * fit_), h = platform::roundToInt(p.h * 20 * fit_);
            shapes += "{\\shp{\\*\\shpinst\\shpleft" + num(left) + "\\shptop" + num(top) + "\\shpright" +
                      num(left + w) + "\\shpbottom" + num(top + h) +
                      "\\shpfhdr0\\shpbxmargin\\shpbymargin\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0"
                      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
                      "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picw" +
                      num(platform::roundToInt(p.w * 26.46875)) + "\\pich" + num(platform::roundToInt(p.h * 26.46875)) +
                      "\\picwgoal" + num(w) + "\\pichgoal" + num(h) + " \\picbmp\\picbpp4\r\n";
            shapes += wmf;
            shapes += "030000000000}}}}}\r\n";
        }
    pictures_.clear();
    const bool placed = !shapes.isEmpty();
    if (placed)
        body_ += "\\pard\\plain\\fs2\\sl-20\\slmult0 " + shapes + "\\par\r\n";
    // A line of the grid, twips down the page as the pictures' tops go.
    const QByteArray step = num(std::max(1, platform::roundToInt(14.0 / ScaleY * 20 / 1.3)));

    const int last = lastUsedLine();
    for (int i = 0; i <= last; ++i) {
        const auto &records = static_cast<TfrTextLine &>(*Lines[i]).Records;
        if (records.empty()) {
            if (placed)
                body_ += "{\\pard\\plain\\fs2\\sl-" + step + "\\slmult0 \\par}\r\n";
            else if (!KillEmptyLines)
                body_ += "{\\pard \\par}\r\n";
            continue;
        }
        // Table rows have no room between a cell's edge and its text, so that
        // the cells' edges are the texts' places whichever way a reader
        // takes that room, and all start at the margin.
        QByteArray start = ConvertToTable ? "\\trowd \\trgaph0\\trleft0" : "\\pard";
        if (placed)
            start += ConvertToTable ? "\\trrh" + step : "\\sl" + step + "\\slmult0";
        QByteArray body;
        QString name;
        int size = -1, style = -1;
        std::int64_t color = -1;
        // Table mode: the cells, laid out from the rows' common left edge.
        struct Cell {
            int edge;          // right edge, twips
            QByteArray text;   // what the cell holds, "\\cell" included
            QByteArray frame;  // the borders of a framed piece
            bool fixed;        // its edge is the piece's frame or right edge
        };
        std::vector<Cell> cells;
        char aligned = 'l';
        int pos = 0;
        for (size_t k = 0; k < records.size(); ++k) {
            const TfrTextRec &rec = records[k];
            if (!ConvertToTable) {
                if (isRightAligned(rec.Alignment))
                    start += "\\tqr";
                start += "\\tx" + num(twips(rec.X));
            }
            const std::uint32_t fontColor = rec.FontColor == 0xFFFFFF ? 0 : rec.FontColor;
            QByteArray f;
            if (ConvertToTable || k == 0 || rec.FontName != name)
                f += "\\f" + num(fontIndex(rec.FontName));
            if (ConvertToTable || rec.FontSize != size)
                f += "\\fs" + num(2 * rec.FontSize);
            if (ConvertToTable || rec.FontStyle != style) {
                // A bit that goes off within a line's group is ended, so a
                // plain piece after a bold one is plain.
                const int was = style < 0 ? 0 : style;
                const struct {
                    int bit;
                    const char *word;
                } bits[] = {{1, "\\i"}, {2, "\\b"}, {4, "\\ul"}};
                for (const auto &b : bits) {
                    if (rec.FontStyle & b.bit)
                        f += b.word;
                    else if (!ConvertToTable && (was & b.bit))
                        f += QByteArray(b.word) + (b.bit == 4 ? "none" : "0");
                }
            }
            if (ConvertToTable || fontColor != color)
                f += "\\cf" + num(colorIndex(fontColor));
            if (ConvertToTable) {
                // A cell spans its piece (the text where the preview shows
                // it, a right-aligned one ending at its right edge) and the
                // room before the next piece; a framed piece's cell is its
                // frame, with the frame's sides as borders, so that the
                // report's grid is the table's. Every row starts at the
                // same left edge, which readers keep for the whole table; a
                // gap before a piece is an empty cell or, after unframed
                // left-aligned text, part of that text's cell. No cell is
                // left without width.
                const bool toRight = isRightAligned(rec.Alignment);
                const bool framed = (rec.FrameTyp & 0xF) != 0 && rec.FrameRight > rec.FrameLeft;
                const int left = twips(framed ? rec.FrameLeft : rec.DrawRect.x());
                const int rightEdge = twips(framed ? rec.FrameRight : rec.DrawRect.x() + rec.DrawRect.width());
                int from = toRight || framed ? left : twips(rec.X);
                // Frames side by side meet, though their rounded edges may
                // be a unit apart.
                if (framed && from > pos && from - pos <= twips(1) + 1)
                    from = pos;
                int to = std::max(toRight && !framed ? twips(rec.X) : rightEdge, from + 1);
                if (from > pos) {
                    if (!cells.empty() && !cells.back().fixed)
                        cells.back().edge = from;
                    else
                        cells.push_back({from, "\\cell ", {}, false});
                    pos = from;
                } else if (from < pos) {
                    to += pos - from;
                }
                // A framed piece is placed in its cell as in its frame.
                const char alignment = toRight ? 'r' : framed && (rec.Alignment & 3) == 2 ? 'c' : 'l';
                QByteArray cell;
                if (alignment != aligned)
                    cell += QByteArray("\\q") + alignment;
                aligned = alignment;
                cell += "{" + f + " " + escape(rec.Text) + "}\\cell ";
                QByteArray frame;
                if (framed) {
                    // Sides: 8 top, 4 left, 2 bottom, 1 right.
                    const struct {
                        int side;
                        const char *word;
                    } sides[] = {{8, "\\clbrdrt"}, {4, "\\clbrdrl"}, {2, "\\clbrdrb"}, {1, "\\clbrdrr"}};
                    for (const auto &side : sides)
                        if (rec.FrameTyp & side.side)
                            frame += QByteArray(side.word) + "\\brdrs\\brdrw15";
                    // The text keeps its room from the frame. Readers take
                    // a cell's top padding word as its left one (and the
                    // left one as the top), as the format's first writer
                    // did.
                    if (alignment == 'r' && to > twips(rec.X))
                        frame += "\\clpadr" + num(to - twips(rec.X)) + "\\clpadfr3";
                    else if (alignment == 'l' && twips(rec.X) > from)
                        frame += "\\clpadt" + num(twips(rec.X) - from) + "\\clpadft3";
                }
                cells.push_back({to, cell, frame, toRight || framed});
                pos = to;
            } else {
                body += "\\tab" + f + " " + escape(rec.Text);
            }
            name = rec.FontName;
            size = rec.FontSize;
            style = rec.FontStyle;
            color = fontColor;
        }
        if (ConvertToTable) {
            for (const Cell &cell : cells) {
                start += cell.frame + "\\cellx" + num(cell.edge);
                body += cell.text;
            }
            body_ += start + " \\pard \\intbl " + body + "\\pard \\intbl \\row\r\n";
        } else {
            body_ += start + "{" + body + "\\par}\r\n";
        }
    }
    if (ConvertToTable)
        body_ += "\\pard\r\n";
    pageWritten_ = true;
}

void TfrRTFExport::OnEndDoc()
{
    body_ += "\\par}";
    auto table = [this](QByteArray line, const std::vector<QByteArray> &pieces) {
        // Lines of the tables stay within 254 characters.
        for (const QByteArray &piece : pieces) {
            if (line.size() + piece.size() > 254) {
                Stream->write(line + "\r\n");
                line.clear();
            }
            line += piece;
        }
        Stream->write(line + "}\r\n");
    };
    if (Stream) {
        std::vector<QByteArray> fonts;
        for (int i = 0; i < fonts_.size(); ++i)
            fonts.push_back("{\\f" + num(i) + "\\fcharset204 " + escape(fonts_[i]) + ";}");
        table("{\\fonttbl", fonts);
        std::vector<QByteArray> colors;
        for (std::uint32_t c : colors_)
            colors.push_back("\\red" + num(c & 0xFF) + "\\green" + num((c >> 8) & 0xFF) + "\\blue" +
                             num((c >> 16) & 0xFF) + ";");
        table("{\\colortbl;", colors);
        Stream->write(body_);
    }
    fonts_.clear();
    colors_.clear();
    body_.clear();
}

} // namespace reports
