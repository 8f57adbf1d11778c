/*
 * Keeps subreport target pages in step when pages are deleted or moved, and names page tabs after
 * the subreports that target them. Also converts page options between the dialog's millimetre text
 * and the page's integer units. ReadPageOptions converts everything into a result before
 * ApplyPageOptions writes any field. The off-page checks compare bands and objects with the print
 * area and warn.
 */
#include "reportdesigner/core/PageOps.h"

#include "platform/Environment.h"
#include "platform/UserAnswers.h"
#include "reports/language/ReportUtils.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"

#include <cmath>
#include <functional>

namespace reportdesigner {

namespace {

// Visits page by page, in object order; PageTabText's first-match rule depends on this order.
void forEachSubreport(const TfrReport &report, const std::function<void(TfrSubReportView &)> &f)
{
    for (const auto &page : report.Pages)
        for (const auto &o : page->Objects)
            if (auto *s = dynamic_cast<TfrSubReportView *>(o.get()))
                f(*s);
}

// A millimetre box as a number; none when it holds no number.
std::optional<double> millimetres(const QString &text)
{
    // Any std::exception from the parse counts as no number.
    try {
        return reports::StrToFloatAnySeparator(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Millimetres as the dialog shows them: up to two decimals, no trailing
// zeros, the user's decimal separator.
QString shortNumber(double v)
{
    // Example: 12.5 gives 12.50, then 12.5, then 12,5 with a comma separator; 10 gives 10.00, then
    // 10., then 10.
    QString text = QString::number(v, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.replace(u'.', platform::decimalSeparator());
}

int roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode; in the default mode halves go to the even
    // neighbour, so 12.5 gives 12 and 13.5 gives 14.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

bool DeleteReportPage(TfrReport &report, int index)
{
    const int count = static_cast<int>(report.Pages.size());
    if (count <= 1 || index < 0 || index >= count)
        return false;
    report.DeletePage(index);
    // Objects are walked backwards so a deletion does not skip the next object. Deleting page 1 of
    // 3 removes the subreports targeting 1 and turns target 2 into 1.
    for (auto &page : report.Pages)
        for (int i = static_cast<int>(page->Objects.size()) - 1; i >= 0; --i)
            if (auto *s = dynamic_cast<TfrSubReportView *>(page->Objects[i].get())) {
                if (s->PageIndex == index)
                    page->Delete(i);
                else if (s->PageIndex > index)
                    --s->PageIndex;
            }
    return true;
}

void RenumberSubreportsForMove(TfrReport &report, int from, int to)
{
    const auto renumber = [&report](int was, int now) {
        forEachSubreport(report, [&](TfrSubReportView &s) {
            if (s.PageIndex == was)
                s.PageIndex = now;
        });
    };
    // Targets of from are parked at -1 so the shift cannot merge them with a neighbour's. Each
    // step moves into the slot just vacated. Example with from 3 and to 1: 2 goes to 3, then 1 to
    // 2, and finally -1 to 1.
    renumber(from, -1);
    if (to < from)
        for (int c = from - 1; c >= to; --c)
            renumber(c, c + 1);
    else
        for (int c = from + 1; c <= to; ++c)
            renumber(c, c - 1);
    renumber(-1, to);
}

void MoveReportPage(TfrReport &report, int from, int to)
{
    const int count = static_cast<int>(report.Pages.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The targets are renumbered before the pages move, with the same from and to.
    RenumberSubreportsForMove(report, from, to);
    report.MovePage(from, to);
}

QString PageTabText(const TfrReport &report, int index)
{
    QString name;
    forEachSubreport(report, [&](TfrSubReportView &s) {
        if (name.isEmpty() && s.PageIndex == index)
            name = s.Name;
    });
    // Without a subreport, the tab is resource text 55004 followed by the one-based page number.
    return name.isEmpty() ? reports::GetResourceText(55004) + QString::number(index + 1) : name;
}

QStringList PageTabTexts(const TfrReport &report)
{
    QStringList texts;
    for (int i = 0; i < static_cast<int>(report.Pages.size()); ++i)
        texts << PageTabText(report, i);
    return texts;
}

QString PageMillimetres(int units)
{
    // 18 design units make 5 millimetres here: 45 units give 12.5.
    return shortNumber(units * 5.0 / 18.0);
}

PageOptionsFields FillPageOptions(const TfrPage &page, const reports::Printer &printer, bool unlimitedHeight)
{
    PageOptionsFields f;
    f.PrintToPrevPage = page.PrintToPrevPage;
    f.StretchToPrintArea = !page.UseMargins;
    f.UnlimitedHeight = unlimitedHeight;
    f.Landscape = page.pgOr != 0;
    f.PaperIndex = printer.PaperSizeIndex(page.pgSize);
    // Only size 256 fills the width and height boxes, from tenths of a millimetre: 2100 shows as
    // 210.
    if (page.pgSize == 256) {
        f.Width = shortNumber(page.pgWidth / 10.0);
        f.Height = shortNumber(page.pgHeight / 10.0);
    }
    f.BinIndex = printer.BinIndex(page.pgBin);
    f.Margins[0] = PageMillimetres(page.MarginLeft);
    f.Margins[1] = PageMillimetres(page.MarginTop);
    f.Margins[2] = PageMillimetres(page.MarginRight);
    f.Margins[3] = PageMillimetres(page.MarginBottom);
    f.Gap = PageMillimetres(page.ColGap);
    f.Columns = QString::number(page.ColCount);
    return f;
}

std::optional<PageOptionsResult> ReadPageOptions(const PageOptionsFields &f, const TfrPage &page,
                                                 const reports::Printer &printer)
{
    PageOptionsResult r;
    bool numeric = false;
    // The column count is read first, so a bad count returns before anything else is converted.
    r.Columns = f.Columns.trimmed().toInt(&numeric);
    if (!numeric)
        return std::nullopt;
    r.PrintToPrevPage = f.PrintToPrevPage;
    r.UseMargins = !f.StretchToPrintArea;
    r.UnlimitedHeight = f.UnlimitedHeight;
    r.Orientation = f.Landscape ? 1 : 0;
    // A paper or bin index outside the printer's list keeps the page's current value.
    r.PaperSize = f.PaperIndex >= 0 && f.PaperIndex < printer.PaperSizesCount ? printer.PaperSizes[f.PaperIndex]
                                                                                : page.pgSize;
    r.Width = page.pgWidth;
    r.Height = page.pgHeight;
    // Size 256 takes the typed sizes in tenths of a millimetre. If either box holds no number, the
    // paper becomes 9 and the page's width and height stay.
    if (r.PaperSize == 256) {
        const auto w = millimetres(f.Width), h = millimetres(f.Height);
        if (w && h) {
            r.Width = roundHalfEven(*w * 10);
            r.Height = roundHalfEven(*h * 10);
        } else {
            r.PaperSize = 9;
        }
    }
    std::optional<double> m[5];
    bool allNumbers = true;
    for (int i = 0; i < 5; ++i) {
        m[i] = millimetres(i < 4 ? f.Margins[i] : f.Gap);
        allNumbers = allNumbers && m[i].has_value();
    }
    // All five values must parse or none is taken; 10 mm then gives 10 × 18 / 5 = 36 units.
    if (allNumbers) {
        for (int i = 0; i < 4; ++i)
            r.Margins[i] = roundHalfEven(*m[i] * 18 / 5);
        r.Gap = roundHalfEven(*m[4] * 18 / 5);
    }
    r.Bin = f.BinIndex >= 0 && f.BinIndex < printer.BinsCount ? printer.Bins[f.BinIndex] : page.pgBin;
    return r;
}

void ApplyPageOptions(TfrPage &page, const PageOptionsResult &r)
{
    page.PrintToPrevPage = r.PrintToPrevPage;
    page.UseMargins = r.UseMargins;
    page.MarginLeft = r.Margins[0];
    page.MarginTop = r.Margins[1];
    page.MarginRight = r.Margins[2];
    page.MarginBottom = r.Margins[3];
    page.ColGap = r.Gap;
    page.ColCount = r.Columns;
    // The paper is set last, through ChangePaper. UnlimitedHeight is not written here.
    page.ChangePaper(r.PaperSize, r.Width, r.Height, r.Bin, r.Orientation);
}

QStringList ColumnsOffPage(const TfrPage &page, const std::vector<TfrView *> &bands)
{
    QStringList lines;
    // Only page type 0 is checked; any other page gives no lines.
    if (page.PageType != 0)
        return lines;
    for (TfrView *view : bands)
        if (auto *band = dynamic_cast<TfrBandView *>(view))
            if (const QString off = reports::BandColumnsOffPage(page, *band, page.LeftMargin()); !off.isEmpty())
                lines << off;
    return lines;
}

QStringList ColumnsOffPage(const TfrPage &page)
{
    std::vector<TfrView *> views;
    for (const auto &o : page.Objects)
        views.push_back(o.get());
    return ColumnsOffPage(page, views);
}

QStringList ObjectsOffPage(const TfrPage &page)
{
    QStringList lines;
    if (page.PageType != 0)
        return lines;
    const int left = page.LeftMargin(), right = page.RightMargin();
    for (const auto &o : page.Objects) {
        if (dynamic_cast<const TfrBandView *>(o.get()))
            continue;
        // A negative width counts as zero, and the end is summed in 64 bits so Left plus Width
        // cannot overflow. An object is listed when no part of it lies in [left, right): with left
        // 40, an object at Left 20 with Width 20 ends at 40 and is listed.
        const qint64 x = o->Left, end = qint64(o->Left) + std::max(o->Width, 0);
        if (x < right && end > left)
            continue;
        lines << QStringLiteral("Объект %1 лежит за пределами области печати страницы %2: Left = %3, Width = %4, "
                                "а область печати от %5 до %6")
                     .arg(o->Name, page.Name)
                     .arg(o->Left)
                     .arg(o->Width)
                     .arg(left)
                     .arg(right);
    }
    return lines;
}

void WarnPrintAreaOfPage(const TfrPage &page)
{
    const QStringList columns = ColumnsOffPage(page);
    QStringList objects = ObjectsOffPage(page);
    if (columns.isEmpty() && objects.isEmpty())
        return;
    // A page a few units wide leaves every object beside it: the first ones
    // show what happened.
    const qsizetype listed = 10;
    // Only object lines are capped. Thirteen objects give ten lines plus one counting 3 more; all
    // column lines stay.
    if (objects.size() > listed) {
        const qsizetype more = objects.size() - listed;
        objects = objects.mid(0, listed);
        objects << QStringLiteral("и ещё объектов: ") + QString::number(more);
    }
    QString text;
    if (!columns.isEmpty())
        text += columns.join(u'\n') + QStringLiteral("\n\nОтчёт с такими колонками не построится.");
    if (!objects.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + objects.join(u'\n') +
                QStringLiteral("\n\nЭти объекты не попадут на бумагу.");
    platform::answers().messageDlg(text, platform::MsgType::Warning, platform::mbOK, reports::GetResourceText(55437));
}

void WarnColumnsOffPage(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    platform::answers().messageDlg(lines.join(u'\n') + QStringLiteral("\n\nОтчёт с такими колонками не построится."),
                                   platform::MsgType::Warning, platform::mbOK, reports::GetResourceText(55437));
}

} // namespace reportdesigner
