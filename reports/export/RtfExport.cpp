#include "reports/export/RtfExport.h"

#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/RtfShapes.h"
#include "reports/export/ExportMatrix.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace reports {

namespace {

QByteArray num(long long n)
{
    return QByteArray::number(n);
}


QByteArray bmpFileOf(const QImage &image)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&out, "BMP");
    return out.data();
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
    return bmpFileOf(image);
}

// A text object whose text runs upright.
bool isUpright(const MemoView &memo)
{
    return (memo.Alignment & frtaVertical) != 0;
}

// A line object, or a figure that is a diagonal: whether it rises (from
// the bottom-left corner to the top-right one); none for anything else.
std::optional<bool> lineOf(View &view)
{
    if (dynamic_cast<LineView *>(&view))
        return false;
    if (view.ClassName() == QLatin1String("TfrShapeView")) {
        const Variant shape = view.GetProperty(QStringLiteral("SHAPE"));
        if (!shape.isNull() && (shape.toInt() == 4 || shape.toInt() == 5))
            return shape.toInt() == 4;
    }
    return std::nullopt;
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
    for (const Picture &p : pictures_)
        right = std::max(right, twips(std::max(p.x, p.x + p.w)));
    return right > width ? double(width) / right : 1;
}

void TfrRTFExport::OnData(int x, int y, View *view)
{
    if (!view || view->ObjectType == 2 || !ExportBitmaps)
        return;
    Picture p{x, y, view->Width, view->Height, 0, 0, {}};
    if (auto *memo = dynamic_cast<MemoView *>(view)) {
        // Text goes into the lines; upright text cannot.
        if (!isUpright(*memo))
            return;
    } else if (auto *picture = dynamic_cast<PictureView *>(view)) {
        if (picture->Picture.isEmpty())
            return;
        p.pw = picture->Picture.width();
        p.ph = picture->Picture.height();
        p.bmp = bitmapFile(picture->Picture);
        pictures_.push_back(std::move(p));
        return;
    } else if (const std::optional<bool> rising = lineOf(*view)) {
        p.line = true;
        p.rising = *rising;
        p.color = view->FrameColor;
        p.width = view->FrameWidth;
        // A line runs along its longer side, as it is drawn.
        if (dynamic_cast<LineView *>(view))
            (std::abs(p.w) > std::abs(p.h) ? p.h : p.w) = 0;
        pictures_.push_back(std::move(p));
        return;
    }
    const QImage drawn = DrawnPicture(*view);
    p.pw = drawn.width();
    p.ph = drawn.height();
    p.bmp = bmpFileOf(drawn);
    pictures_.push_back(std::move(p));
}

void TfrRTFExport::OnText(const QRect &drawRect, int x, int y, const QString &text, int frameTyp, View *view)
{
    if (auto *memo = dynamic_cast<MemoView *>(view); ExportBitmaps && memo && isUpright(*memo))
        return;
    TfrTextExport::OnText(drawRect, x, y, text, frameTyp, view);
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
    int z = 0;
    for (const Picture &p : pictures_) {
        // The top is not scaled as the left is, and the size stays in
        // report units x 20: drawings keep the places and sizes their
        // objects had. Each lies over the ones before, as on the page.
        const int left = twips(std::min(p.x, p.x + p.w)), top = platform::roundToInt(std::min(p.y, p.y + p.h) * 20 / 1.3);
        const int w = platform::roundToInt(std::abs(p.w) * 20 * fit_), h = platform::roundToInt(std::abs(p.h) * 20 * fit_);
        const QByteArray shape =
            p.line ? gdi::rtf::LineShape({left, top, w, h}, p.rising, p.color,
                                         platform::roundToInt(std::max(1.0f, p.width) * 20 / 1.3), z)
                   : gdi::rtf::PictureShape({left, top, w, h}, p.bmp, p.pw, p.ph,
                                            platform::roundToInt(std::abs(p.w) * 26.46875),
                                            platform::roundToInt(std::abs(p.h) * 26.46875), z);
        if (!shape.isEmpty()) {
            shapes += shape;
            ++z;
        }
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
        // Every line (a table's row) is exactly a line of the grid, as the
        // pictures' tops count it: "at least" let a reader's line of a 10 pt
        // text (a little over the grid's 10.8 pt) grow every line, and a
        // full page ran onto a second sheet once its pictures were written.
        // Larger letters overlap the empty lines their object leaves below.
        if (placed)
            start += ConvertToTable ? "\\trrh-" + step : "\\sl-" + step + "\\slmult0";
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
