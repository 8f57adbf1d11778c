/*
 * Builds a plain-text page from the text records the report hands over. OnText files each record
 * into a line table by its vertical place. OnEndPage lays each line's records onto a character
 * grid by their horizontal place, adds frame borders as mark characters, and encodes the result as
 * CRLF-ended bytes in one of two code pages. OnBeginPage must run before a page's records because
 * it clears the table. Frame marks stay in the strings as private-range characters until the final
 * encoding swaps them for frame bytes.
 */
#include "reports/export/TextExport.h"
#include "reports/model/ReportLibrary.h"

#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "reports/language/ReportUtils.h"
#include "reports/model/ReportViews.h"

#include <QIODevice>

#include <algorithm>

namespace reports {

namespace {

// Frame marks are kept in the lines as characters of a private range, so
// that no character of a report's text is ever taken for one: 4 bits of
// directions (1 up, 2 right, 4 down, 8 left).
constexpr char16_t kMarkBase = 0xF000;
// Each piece is the sum of the directions it joins: the top-left corner joins right (2) and down
// (4), so it is 6. A top-left corner laid on a vertical (5) combines to 7: up, right and down.
enum Mark { mkVertical = 5, mkHorizontal = 10, mkTopLeft = 6, mkTopRight = 12, mkBottomLeft = 3, mkBottomRight = 9 };

bool isMark(QChar c)
{
    // The base itself is excluded. Every mark has at least one direction bit, so marks run from
    // kMarkBase + 1 to kMarkBase + 15.
    return c.unicode() > kMarkBase && c.unicode() <= kMarkBase + 15;
}

// Puts a mark at a 1-based position, combining it with a mark already
// there. A frame at the page's very left edge would lie before the first
// character; its marks are left out there.
void putMark(QString &line, int position, int mark)
{
    if (position < 1)
        return;
    const int i = position - 1;
    // The line is padded with blanks so a mark can land past its end. Position 5 on an empty line
    // gives four blanks and the mark at index 4.
    if (line.size() <= i)
        line += QString(i + 1 - line.size(), u' ');
    const QChar c = line[i];
    // Only an existing mark is OR-ed, so two frames meeting at one cell form a tee or cross. Any
    // other character there, text included, is replaced by the mark.
    line[i] = QChar(static_cast<char16_t>(isMark(c) ? c.unicode() | mark : kMarkBase + mark));
}

bool onlyBlanksAndMarks(const QString &line)
{
    // An empty line also counts, so a top border can reuse an empty or frames-only line above it.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || isMark(c); });
}

char frameChar(int mark, bool pseudographic)
{
    // Without box drawing, only a vertical or a horizontal keeps a character of its own. Corners
    // and every junction become '+'.
    if (!pseudographic)
        return mark == mkVertical ? '|' : mark == mkHorizontal ? '-' : '+';
    switch (mark) {
    case 5: return static_cast<char>(0xB3);
    case 10: return static_cast<char>(0xC4);
    case 6: return static_cast<char>(0xDA);
    case 12: return static_cast<char>(0xBF);
    case 3: return static_cast<char>(0xC0);
    case 9: return static_cast<char>(0xD9);
    case 11: return static_cast<char>(0xC1);
    case 7: return static_cast<char>(0xC3);
    case 14: return static_cast<char>(0xC2);
    case 13: return static_cast<char>(0xB4);
    // Every combination not listed above, such as all four directions or a single one, falls here.
    default: return static_cast<char>(0xC5);
    }
}

} // namespace

double ScaleFromText(const QString &text)
{
    try {
        // A text that fails to convert gives a scale of 1 instead of failing the dialog.
        return StrToFloatAnySeparator(text);
    } catch (const platform::ConvertError &) {
        return 1;
    }
}

TfrTextExport::TfrTextExport(ReportLibrary &library) : TfrTextExport(library, true) {}

TfrTextExport::TfrTextExport(ReportLibrary &library, bool registerAsText) : Context(library)
{
    // registered_ is set only here, so only a filter that registered itself unregisters in the
    // destructor. Derived filters that pass false handle their own registration.
    if (registerAsText)
        registered_ = RegisterExportFilter(Context, this, QStringLiteral("TfrTextExport"),
                                           QStringLiteral("Текстовый файл") + QStringLiteral(" (*.txt)"),
                                           QStringLiteral("*.txt"));
}

TfrTextExport::~TfrTextExport()
{
    if (registered_)
        UnregisterExportFilter(Context, QStringLiteral("TfrTextExport"));
}

int TfrTextExport::ShowModal()
{
    // With the dialog off, the current settings stand and the export proceeds as if the answer
    // were OK.
    if (!ShowDialog)
        return 1;
    TextExportChoices c{KillEmptyLines, ConvertToOEM, ExportFrames, UsePseudographic, PageBreaks,
                        platform::floatToStr(ScaleX), platform::floatToStr(ScaleY)};
    const int result = exportDialogs(Context).ShowTextExport(c);
    // Read back whatever the answer, as the dialog leaves them.
    ScaleX = ScaleFromText(c.ScaleX);
    ScaleY = ScaleFromText(c.ScaleY);
    KillEmptyLines = c.KillEmptyLines;
    ConvertToOEM = c.ConvertToOEM;
    ExportFrames = c.ExportFrames;
    UsePseudographic = c.UsePseudographic;
    PageBreaks = c.PageBreaks;
    return result;
}

TfrTextLine &TfrTextExport::line(int index)
{
    // Every non-negative index is valid, and the table grows with empty lines. All entries added
    // here are TfrTextLine, and the casts here, in lastUsedLine and in OnEndPage take every entry
    // to be one.
    while (static_cast<int>(Lines.size()) <= index)
        Lines.push_back(std::make_unique<TfrTextLine>());
    return static_cast<TfrTextLine &>(*Lines[index]);
}

int TfrTextExport::lastUsedLine() const
{
    for (int i = static_cast<int>(Lines.size()) - 1; i >= 0; --i)
        if (!static_cast<const TfrTextLine &>(*Lines[i]).Records.empty())
            return i;
    return -1;
}

void TfrTextExport::OnBeginPage()
{
    ClearLines();
    // The table is grown to 201 lines up front. lastUsedLine keeps the unused trailing lines out
    // of the output.
    line(200);
}

void TfrTextExport::OnText(const QRect &drawRect, int x, int y, const QString &text, int frameTyp, View *view)
{
    if (!view)
        return;
    TfrTextRec rec;
    rec.X = x;
    rec.Text = text;
    rec.FillColor = view->FillColor;
    rec.DrawRect = drawRect;
    rec.FrameTyp = frameTyp;
    rec.FrameLeft = view->Left;
    rec.FrameRight = view->Left + view->Width;
    // Only a memo view supplies a font and an alignment. Any other view leaves the defaults,
    // including alignment 0, which is not right-aligned.
    if (auto *memo = dynamic_cast<MemoView *>(view)) {
        rec.FontName = memo->Font.Name.left(32);
        rec.FontSize = memo->Font.Size;
        rec.FontStyle = memo->Font.Style;
        rec.FontColor = memo->Font.Color;
        rec.FontCharset = memo->Font.Charset;
        rec.Alignment = memo->Alignment;
        if (isRightAligned(rec.Alignment))
            rec.X = drawRect.x() + drawRect.width();
    }
    // A page taller than the table grows it; a line above the page's top
    // has no place in the text.
    const int index = platform::roundToInt(y / (14.0 / ScaleY));
    if (index < 0)
        return;
    auto &records = line(index).Records;
    // Inserting before the first record with an equal or greater X keeps the line ascending. At an
    // equal X, the later record comes first.
    const auto at = std::find_if(records.begin(), records.end(), [&rec](const TfrTextRec &r) { return r.X >= rec.X; });
    records.insert(at, std::move(rec));
}

void TfrTextExport::OnEndPage()
{
    // A character column is 6.5 units divided by ScaleX. For example, X 65 at scale 1 starts at
    // column 10.
    const double column = 6.5 / ScaleX;
    QStringList out;
    const int last = lastUsedLine();
    for (int i = 0; i <= last; ++i) {
        // r is the index of the output line this line's text will take. A top border added above
        // it moves it down.
        int r = static_cast<int>(out.size());
        const auto &records = static_cast<TfrTextLine &>(*Lines[i]).Records;
        if (records.empty() && KillEmptyLines)
            continue;
        QString text;
        for (const TfrTextRec &rec : records) {
            int b = platform::roundToInt(rec.X / column);
            if (isRightAligned(rec.Alignment)) {
                // A box ending at X 130 gives column 20, so "abc" starts at column 17 and fills
                // columns 17 to 19.
                b -= static_cast<int>(rec.Text.size());
                // The right border takes the object's last column: the text
                // ends just inside it, as it begins just after a left one.
                if (ExportFrames && (rec.FrameTyp & frftRight))
                    --b;
            }
            // A record starting inside text already laid on the line is appended right after that
            // text rather than overlapping it.
            if (b > text.size())
                text += QString(b - text.size(), u' ');
            text += rec.Text;
            if (!ExportFrames || rec.FrameTyp == 0)
                continue;
            const int e = platform::roundToInt(rec.DrawRect.x() / column);
            // For a box at x 13, width 52: e is 2, the right edge rounds to 10, and w is 9. With
            // both sides framed, the corners go at 1-based positions 2 and 10, and horizontals at
            // 3 to 9, just around the text that starts at index 2.
            const int w = platform::roundToInt((rec.DrawRect.x() + rec.DrawRect.width()) / column) - e + 1;
            const bool left = rec.FrameTyp & frftLeft, right = rec.FrameTyp & frftRight;
            auto border = [&](QString &target, int leftCorner, int rightCorner) {
                int n = w, f = e;
                if (left) {
                    putMark(target, f, leftCorner);
                    --n;
                    ++f;
                }
                if (right) {
                    putMark(target, f + n - 1, rightCorner);
                    --n;
                }
                for (int k = 0; k < n; ++k)
                    putMark(target, f + k, mkHorizontal);
            };
            if (rec.FrameTyp & frftTop) {
                // The top border goes on the line above the text. That is a fresh first line when
                // nothing is out yet, a new line when the line above holds text, or the line above
                // itself when it holds only blanks and marks.
                if (out.isEmpty()) {
                    out << QString();
                    r = 1;
                } else if (!onlyBlanksAndMarks(out[r - 1])) {
                    out << QString();
                    r = static_cast<int>(out.size());
                }
                border(out[r - 1], mkTopLeft, mkTopRight);
            }
            if (rec.FrameTyp & frftBottom) {
                // The bottom border goes on the line after the text, with empty lines added as
                // needed. Later text merges into them.
                while (out.size() < r + 2)
                    out << QString();
                border(out[r + 1], mkBottomLeft, mkBottomRight);
            }
            if (left || right) {
                // The side marks sit on the text's own line, at the box's first and last column.
                while (out.size() < r + 1)
                    out << QString();
                if (left)
                    putMark(out[r], e, mkVertical);
                if (right)
                    putMark(out[r], e + w - 1, mkVertical);
            }
        }
        if (r == out.size()) {
            out << text;
        } else {
            // Merged into a line the frames already began: the text fills its
            // blanks, the frame marks stay.
            QString &target = out[r];
            if (target.size() < text.size())
                target += QString(text.size() - target.size(), u' ');
            for (qsizetype k = 0; k < text.size(); ++k)
                if (target[k] == u' ')
                    target[k] = text[k];
        }
    }
    // This lone form-feed entry is recognised in the loop below and ends the page.
    if (PageBreaks)
        out << QStringLiteral("\f");

    QByteArray bytes;
    for (const QString &s : out) {
        if (s == QStringLiteral("\f")) {
            bytes += "\f\r\n";
            continue;
        }
        for (QChar c : s) {
            if (isMark(c))
                bytes += frameChar(c.unicode() - kMarkBase, UsePseudographic);
            else
                bytes += ConvertToOEM ? platform::toCp866(QStringView(&c, 1)) : platform::toCp1251(QStringView(&c, 1));
        }
        bytes += "\r\n";
    }
    // Without a stream, the page is built and then discarded.
    if (Stream)
        Stream->write(bytes);
}

ExportDialogs &exportDialogs(ReportLibrary &library)
{
    return library.Exports.get();
}

} // namespace reports
