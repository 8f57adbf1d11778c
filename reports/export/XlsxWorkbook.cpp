/*
 * Collects the Excel export's spreadsheet calls in memory and writes them through libxlsxwriter
 * only in SaveAs. Addresses arrive as A1-style text and are parsed into 1-based, inclusive areas.
 * The setters spread each area onto a map of cells keyed by (row, column), creating a cell for
 * each address they touch. Values are laid out from the range chosen by SelectRange, and each
 * picture is pinned to the range current when it is pasted, so SelectRange must come before both
 * calls. SaveAs writes the page set-up, then the merged areas, then every other cell, and last the
 * pictures.
 */
#include "reports/export/XlsxWorkbook.h"

#include "platform/gdi/SystemColors.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSizeF>

#include <algorithm>
#include <cmath>

#include <xlsxwriter.h>

namespace reports {

namespace {

// These are the row and column limits of an .xlsx sheet. An address outside them is rejected.
constexpr int kMaxRows = 1048576, kMaxColumns = 16384;

// "AB12" as (row 12, column 28); false for anything else.
bool parseCell(const QString &text, int &row, int &column)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Z]{1,3})([0-9]{1,7})$"));
    const auto m = cell.match(text.trimmed().toUpper());
    if (!m.hasMatch())
        return false;
    column = 0;
    for (QChar c : m.captured(1))
        column = column * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    // Row 0 is rejected, as is any row past the sheet's last.
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

lxw_color_t rgbOf(std::uint32_t stored)
{
    const platform::gdi::Color c = platform::gdi::resolveColor(stored);
    // The low and third bytes of the resolved colour swap places and the middle byte stays, giving
    // the 0xRRGGBB value libxlsxwriter takes. For example, 0x0000FF becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

uint8_t horizontal(int code)
{
    switch (code) {
    case -4152: return LXW_ALIGN_RIGHT;
    case -4108: return LXW_ALIGN_CENTER;
    case -4130: return LXW_ALIGN_JUSTIFY;
    // Any code not listed gives left alignment.
    default: return LXW_ALIGN_LEFT;
    }
}

uint8_t vertical(int code)
{
    switch (code) {
    case -4108: return LXW_ALIGN_VERTICAL_CENTER;
    case -4107: return LXW_ALIGN_VERTICAL_BOTTOM;
    // Any code not listed gives top alignment.
    default: return LXW_ALIGN_VERTICAL_TOP;
    }
}

} // namespace

std::vector<XlsxWorkbook::Area> XlsxWorkbook::ParseAddresses(const QString &addresses)
{
    std::vector<Area> out;
    // Empty items between semicolons are skipped.
    for (const QString &item : addresses.split(u';', Qt::SkipEmptyParts)) {
        const QStringList ends = item.split(u':');
        Area a;
        // An item with more than one colon, or an unreadable first end, is dropped. The remaining
        // items still count.
        if (ends.size() > 2 || !parseCell(ends.first(), a.top, a.left))
            continue;
        // A single cell is an area of one cell.
        a.bottom = a.top;
        a.right = a.left;
        if (ends.size() == 2 && !parseCell(ends.last(), a.bottom, a.right))
            continue;
        // Rows and columns are ordered separately. "B3:D2" gives rows 2 to 3 and columns B to D.
        if (a.bottom < a.top)
            std::swap(a.bottom, a.top);
        if (a.right < a.left)
            std::swap(a.right, a.left);
        out.push_back(a);
    }
    return out;
}

void XlsxWorkbook::SetMargins(double left, double top, double right, double bottom)
{
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
}

void XlsxWorkbook::SetPrintArea(const QString &addresses)
{
    const std::vector<Area> a = ParseAddresses(addresses);
    // Only the first area is used. When nothing parses, the previous print area is kept.
    if (!a.empty())
        printArea_ = a.front();
}

void XlsxWorkbook::SelectRange(const QString &first, const QString &last)
{
    // When either end is unreadable or empty, the range stays as it was. It starts at A1.
    const std::vector<Area> a = ParseAddresses(first + u':' + last);
    if (!a.empty())
        range_ = a.front();
}

void XlsxWorkbook::SetRowHeight(const QString &addresses, double points)
{
    // Only the rows of each area matter; its columns are ignored.
    for (const Area &a : ParseAddresses(addresses))
        for (int r = a.top; r <= a.bottom; ++r)
            rowHeights_[r] = points;
}

void XlsxWorkbook::SetStyle(const QString &addresses, const QString &style)
{
    for (const Area &a : ParseAddresses(addresses))
        for (int r = a.top; r <= a.bottom; ++r)
            for (int c = a.left; c <= a.right; ++c)
                cell(r, c).style = style;
}

void XlsxWorkbook::SetNumberFormat(const QString &addresses, const QString &format)
{
    for (const Area &a : ParseAddresses(addresses))
        for (int r = a.top; r <= a.bottom; ++r)
            for (int c = a.left; c <= a.right; ++c)
                cell(r, c).numberFormat = format;
}

void XlsxWorkbook::SetBorder(const QString &addresses, int edge)
{
    // The edges of each area, as a range's outer border.
    for (const Area &a : ParseAddresses(addresses)) {
        // Edge 7 marks the left side of the area's first column, 10 the right side of its last
        // column, 8 the top of its first row, and 9 the bottom of its last row. Any other edge
        // changes nothing.
        if (edge == 7 || edge == 10)
            for (int r = a.top; r <= a.bottom; ++r)
                cell(r, edge == 7 ? a.left : a.right).borders |= edge == 7 ? 1 : 8;
        if (edge == 8 || edge == 9)
            for (int c = a.left; c <= a.right; ++c)
                cell(edge == 8 ? a.top : a.bottom, c).borders |= edge == 8 ? 2 : 4;
    }
}

void XlsxWorkbook::SetMergeCells(const QString &addresses)
{
    // Single-cell areas are kept here but skipped in SaveAs.
    for (const Area &a : ParseAddresses(addresses))
        merges_.push_back(a);
}

void XlsxWorkbook::PastePicture(const QImage &bitmap)
{
    // The picture's place is the range current at this call. A width and height of 0 mean the
    // image's own size until SetPictureBounds sets them.
    pictures_.push_back(Picture{range_, bitmap, 0, 0});
}

void XlsxWorkbook::SetPictureBounds(int number, double width, double height)
{
    // number is 1-based in pasting order, and pictures with null images count too. A number out of
    // range is ignored.
    if (number >= 1 && number <= static_cast<int>(pictures_.size())) {
        pictures_[number - 1].width = width;
        pictures_[number - 1].height = height;
    }
}

void XlsxWorkbook::SetValues(const std::vector<std::vector<platform::Variant>> &values)
{
    for (size_t r = 0; r < values.size(); ++r)
        for (size_t c = 0; c < values[r].size(); ++c)
            if (!values[r][c].isEmpty() && !values[r][c].isNull())
                cell(range_.top + static_cast<int>(r), range_.left + static_cast<int>(c)).value = values[r][c];
}

QSizeF XlsxWorkbook::cellsPixels(const Area &area) const
{
    // As the spreadsheet lays a sheet out at 96 pixels to the inch: a column
    // of w characters (8.43 unless set) 7 pixels a character and 5 more, a
    // narrower one 12 a character; a row of h points (15 unless set) 4/3
    // of them.
    double width = 0, height = 0;
    for (int c = area.left; c <= area.right; ++c) {
        const auto set = columnWidths_.find(c);
        const double chars = set != columnWidths_.end() ? set->second : 8.43;
        // A default column is floor(8.43 × 7 + 0.5) + 5 = 64 pixels. A column of 0.5 characters is
        // floor(6.5) = 6 pixels.
        width += chars < 1 ? std::floor(chars * 12 + 0.5) : std::floor(chars * 7 + 0.5) + 5;
    }
    for (int r = area.top; r <= area.bottom; ++r) {
        const auto set = rowHeights_.find(r);
        // A default row is floor(15 × 4 / 3) = 20 pixels.
        height += std::floor((set != rowHeights_.end() ? set->second : 15.0) * 4 / 3);
    }
    return QSizeF(width, height);
}

bool XlsxWorkbook::SaveAs(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(name.constData());
    // When the workbook cannot be created, nothing is written and the call fails.
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);

    std::map<QString, lxw_format *> formats;
    auto formatFor = [&](const Cell &c) -> lxw_format * {
        const QString &styleName = c.style;
        const int borders = c.borders;
        // Cells with the same style, borders and number format share one format. A style name with
        // no added style still gets a format for its borders, wrapping and number format.
        const QString key = styleName + u'|' + QString::number(borders) + u'|' + c.numberFormat;
        if (auto it = formats.find(key); it != formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(book);
        if (auto s = styles_.find(styleName); s != styles_.end()) {
            const SpreadsheetStyle &st = s->second;
            if (!st.FontName.isEmpty())
                format_set_font_name(f, st.FontName.toUtf8().constData());
            if (st.FontSize > 0)
                format_set_font_size(f, st.FontSize);
            format_set_font_color(f, rgbOf(st.FontColor));
            if (st.Bold)
                format_set_bold(f);
            if (st.Italic)
                format_set_italic(f);
            if (st.Underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (st.InteriorColor != clNone) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, rgbOf(st.InteriorColor));
            }
            format_set_align(f, horizontal(st.HorizontalAlignment));
            // Both calls are needed: one sets the horizontal alignment and the other the vertical,
            // and each is mapped from its own code.
            format_set_align(f, vertical(st.VerticalAlignment));
        }
        if (borders & 1)
            format_set_left(f, LXW_BORDER_THIN);
        if (borders & 2)
            format_set_top(f, LXW_BORDER_THIN);
        if (borders & 4)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (borders & 8)
            format_set_right(f, LXW_BORDER_THIN);
        // Wrapping is a workbook-wide setting, so once set it applies to every format.
        if (wrap_)
            format_set_text_wrap(f);
        if (!c.numberFormat.isEmpty())
            format_set_num_format(f, c.numberFormat.toUtf8().constData());
        formats[key] = f;
        return f;
    };
    auto write = [&](int row, int column, const Cell &c) {
        lxw_format *f = formatFor(c);
        // The stored rows and columns are 1-based, and libxlsxwriter takes them 0-based.
        const auto r = static_cast<lxw_row_t>(row - 1);
        const auto col = static_cast<lxw_col_t>(column - 1);
        const platform::VarType t = c.value.type();
        if (c.value.isEmpty() || c.value.isNull())
            worksheet_write_blank(sheet, r, col, f);
        else if (t == platform::VarType::Double || t == platform::VarType::Integer || t == platform::VarType::Int64 ||
                 t == platform::VarType::Currency || t == platform::VarType::Date)
            // A date is its day count, which the spreadsheet shares from
            // March 1900 on, in a date format.
            worksheet_write_number(sheet, r, col, c.value.toDouble(), f);
        else
            worksheet_write_string(sheet, r, col, c.value.toString().toUtf8().constData(), f);
    };

    // The margins are only set once SetMargins has given a left margin of 0 or more. Points
    // divided by 72 give inches, passed in libxlsxwriter's order: left, right, top, bottom. For
    // example, 36 points is 0.5 inch.
    if (margins_[0] >= 0)
        worksheet_set_margins(sheet, margins_[0] / 72, margins_[2] / 72, margins_[1] / 72, margins_[3] / 72);
    if (landscape_)
        worksheet_set_landscape(sheet);
    // The paper numbers the file format knows.
    if (paper_ >= 1 && paper_ <= 41)
        worksheet_set_paper(sheet, static_cast<uint8_t>(paper_));
    if (printArea_)
        worksheet_print_area(sheet, static_cast<lxw_row_t>(printArea_->top - 1),
                             static_cast<lxw_col_t>(printArea_->left - 1), static_cast<lxw_row_t>(printArea_->bottom - 1),
                             static_cast<lxw_col_t>(printArea_->right - 1));
    // Fitting applies only when both counts have been set to 0 or more.
    if (fitWide_ >= 0 && fitTall_ >= 0)
        worksheet_fit_to_pages(sheet, static_cast<uint16_t>(fitWide_), static_cast<uint16_t>(fitTall_));
    // Column widths go in as characters and row heights as points, both unchanged.
    for (const auto &[column, width] : columnWidths_)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1), width,
                             nullptr);
    for (const auto &[row, height] : rowHeights_)
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), height, nullptr);
    // A break above row n lies after row n - 1; at most 1023 of them.
    std::vector<lxw_row_t> breaks;
    for (int row : breaks_)
        if (row > 1 && breaks.size() < 1023)
            breaks.push_back(static_cast<lxw_row_t>(row - 1));
    std::sort(breaks.begin(), breaks.end());
    // libxlsxwriter reads the break list up to a terminating 0, so the list is passed only when it
    // holds at least one break besides that 0.
    breaks.push_back(0);
    if (breaks.size() > 1)
        worksheet_set_h_pagebreaks(sheet, breaks.data());

    // Merged areas take the look of their first cell and the borders of all.
    std::map<std::pair<int, int>, bool> covered;
    for (const Area &a : merges_) {
        if (a.top == a.bottom && a.left == a.right)
            continue;
        // Indexing creates an empty top-left cell when none exists. The merged area's format and
        // value come from this copy.
        Cell first = cells_[{a.top, a.left}];
        for (int r = a.top; r <= a.bottom; ++r)
            for (int c = a.left; c <= a.right; ++c) {
                // A cell already taken by an earlier merge adds no border here.
                if (covered[{r, c}])
                    continue;
                if (auto it = cells_.find({r, c}); it != cells_.end())
                    first.borders |= it->second.borders;
                covered[{r, c}] = true;
            }
        // The merge is written empty with the combined format. The top-left cell is then written
        // with the same look and its own value.
        worksheet_merge_range(sheet, static_cast<lxw_row_t>(a.top - 1), static_cast<lxw_col_t>(a.left - 1),
                              static_cast<lxw_row_t>(a.bottom - 1), static_cast<lxw_col_t>(a.right - 1), "",
                              formatFor(first));
        write(a.top, a.left, first);
    }
    // Cells inside a merge are not written again, since the merge would overwrite them.
    for (const auto &[at, c] : cells_)
        if (!covered.count(at))
            write(at.first, at.second, c);

    std::vector<QByteArray> images; // kept until the workbook is closed
    images.reserve(pictures_.size());
    for (const Picture &p : pictures_) {
        // An image that is null is not inserted, though it still keeps its number for
        // SetPictureBounds.
        if (p.image.isNull())
            continue;
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        p.image.save(&png, "PNG");
        images.push_back(png.data());
        lxw_image_options options = {};
        options.x_offset = 1;
        // The image is placed 1 pixel in from its top-left cell's corner.
        options.y_offset = 1;
        // Points at 96 pixels to the inch, within the cells it was pasted
        // on, which are its object's place on the sheet: the columns and
        // the rows measure a report's units each in their own way, and a
        // picture sized by its bitmap alone overhung its columns and was cut
        // at the page's edge (a map lost its right side). It keeps its
        // proportions (a map its scale across as down).
        double x = p.width > 0 ? p.width * 96 / 72 / p.image.width() : 1;
        double y = p.height > 0 ? p.height * 96 / 72 / p.image.height() : 1;
        const QSizeF cells = cellsPixels(p.at);
        // A picture larger than its cells is shrunk by a single factor, and a smaller one is never
        // enlarged. For example, a 48 × 20 bitmap at 72 × 15 points has x 2 and y 1, so it is 96 ×
        // 20 pixels. In one default cell of 64 × 20, fit is min(1, 63/96, 19/20) = 0.65625 for
        // both axes.
        if (cells.width() > 1 && cells.height() > 1) {
            const double fit = std::min({1.0, (cells.width() - 1) / (x * p.image.width()),
                                         (cells.height() - 1) / (y * p.image.height())});
            x *= fit;
            y *= fit;
        }
        options.x_scale = x;
        options.y_scale = y;
        worksheet_insert_image_buffer_opt(sheet, static_cast<lxw_row_t>(p.at.top - 1),
                                          static_cast<lxw_col_t>(p.at.left - 1),
                                          reinterpret_cast<const unsigned char *>(images.back().constData()),
                                          static_cast<size_t>(images.back().size()), &options);
    }
    // The file is only written here, and its success decides the result.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace reports
