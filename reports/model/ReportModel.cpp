/*
 * Implements a page's paper, margins and object list, and the report's page list and per-object
 * hooks. ChangePaper takes whatever paper the library's printer settles on; KeepPaper then
 * replaces that with the size the code or caller names. The margin methods turn the margin fields
 * into coordinates from the paper's left or top edge, falling back to the printer's offsets.
 * BandColumnsOffPage uses those coordinates to check a multi-column band. Report sends expressions
 * to the library's parser and objects to the current export filter. It clears the build state's
 * page pointers when a page is deleted.
 */
#include "reports/model/ReportModel.h"

#include "platform/db/DataSet.h"
#include "reports/model/DataSets.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/Extensions.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <algorithm>

namespace reports {

void Page::ChangePaper(int code, int width, int height, int bin, int orientation)
{
    Printer &printer = ReportPrinter(Library());
    printer.SetPageSettings(code, width, height, bin, static_cast<std::uint8_t>(orientation), false);
    printer.GetPageMetrics(Metrics);
    pgSize = printer.PaperSize;
    pgWidth = printer.PaperWidth;
    pgHeight = printer.PaperHeight;
    pgOr = printer.Orientation;
    // A bin of -1 stays -1 rather than taking the printer's bin.
    pgBin = bin == -1 ? -1 : printer.Bin;
}

void Page::KeepPaper(int code, int width, int height, int bin, int orientation)
{
    ChangePaper(code, width, height, bin, orientation);
    // A printer's paper is its device's measure of it (A4 may come out 2099
    // wide): the page keeps what it names, a paper of the table at the
    // table's size, another at the size it gives; with none the printer's
    // stands.
    if (const platform::PaperSizeRow *row = code == 256 ? nullptr : platform::findPaperSize(code)) {
        width = orientation == 1 ? row->height : row->width;
        height = orientation == 1 ? row->width : row->height;
    }
    // A size that is not positive leaves the printer's paper, set by ChangePaper, in place.
    if (width <= 0 || height <= 0)
        return;
    pgSize = code;
    pgWidth = width;
    pgHeight = height;
    pgOr = orientation;
    pgBin = bin;
    Metrics.PaperWidth = TenthsMmToUnits(width);
    Metrics.PaperHeight = TenthsMmToUnits(height);
    // The print area is clamped to fit between the offset and the new paper edge, never below 0.
    // For example, with paper 2000, offset 50 and print width 2100, the width becomes 1950.
    Metrics.PrintWidth = std::clamp(Metrics.PrintWidth, 0, std::max(0, Metrics.PaperWidth - Metrics.OffsetX));
    Metrics.PrintHeight = std::clamp(Metrics.PrintHeight, 0, std::max(0, Metrics.PaperHeight - Metrics.OffsetY));
}

int Page::LeftMargin() const
{
    if (!UseMargins)
        return 0;
    // A zero margin field falls back to the printer's offset. With margins off, the page edge is
    // used.
    return MarginLeft != 0 ? MarginLeft : Metrics.OffsetX;
}

QString BandColumnsOffPage(const Page &page, const BandView &band, qint64 left)
{
    const qint64 n = band.Columns;
    // Only bands with more than one column and NewColumnAfter 1 are checked; any other band passes
    // with an empty text.
    if (n <= 1 || band.NewColumnAfter != 1)
        return QString();
    const qint64 width = band.ColumnWidth;
    // This is the left edge of the last column. For 3 columns of width 100 and gap 10 starting at
    // 0, last is 220.
    const qint64 last = left + (n - 1) * (static_cast<qint64>(band.ColumnWidth) + band.ColumnGap);
    // The min and max calls also cover a negative width or step, so lowest to highest spans every
    // column; in the example that is 0 to 320.
    const qint64 lowest = std::min(left, last) + std::min<qint64>(width, 0);
    const qint64 highest = std::max(left, last) + std::max<qint64>(width, 0);
    // Twice the units: half a unit per column as a whole number.
    if (2 * (page.LeftMargin() - lowest) <= n && 2 * (highest - page.RightMargin()) <= n)
        return QString();
    // Returns a message naming the band and the page, the three column settings and the width of
    // the print area.
    return QStringLiteral("Колонки бенда %1 выходят за пределы области печати страницы %2: Columns = %3, "
                          "ColumnWidth = %4, ColumnGap = %5, а ширина области печати %6")
        .arg(band.Name, page.Name)
        .arg(band.Columns)
        .arg(band.ColumnWidth)
        .arg(band.ColumnGap)
        .arg(page.RightMargin() - page.LeftMargin());
}

int Page::TopMargin() const
{
    if (!UseMargins)
        return 0;
    return MarginTop != 0 ? MarginTop : Metrics.OffsetY;
}

int Page::RightMargin() const
{
    if (!UseMargins)
        return Metrics.PaperWidth;
    // MarginRight counts in from the right edge; the fallback is the printer's offset plus its
    // print width.
    return MarginRight != 0 ? Metrics.PaperWidth - MarginRight : Metrics.OffsetX + Metrics.PrintWidth;
}

int Page::BottomMargin() const
{
    if (!UseMargins)
        return Metrics.PaperHeight;
    return MarginBottom != 0 ? Metrics.PaperHeight - MarginBottom : Metrics.OffsetY + Metrics.PrintHeight;
}

View *Page::FindObject(const QString &name) const
{
    // The match ignores case, and the first match in list order wins.
    for (const auto &o : Objects)
        if (o->Name.compare(name, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

View *Page::Add(std::unique_ptr<View> view)
{
    // A view already tied to a library keeps it; any other takes the page's.
    if (!view->HasLibrary())
        view->SetLibrary(Library());
    Objects.push_back(std::move(view));
    return Objects.back().get();
}

void Page::Clear()
{
    Objects.clear();
}

void Page::Delete(int index)
{
    // An index out of range does nothing.
    if (index >= 0 && index < static_cast<int>(Objects.size()))
        Objects.erase(Objects.begin() + index);
}

int Page::FindObjectByID(int id) const
{
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i]->ID == id)
            return static_cast<int>(i);
    return -1;
}

void Page::EditScript()
{
    ReportLibrary &lib = Library();
    if (!lib.ScriptEditor)
        return;
    // The editor edits a control's script, as it edits any object's.
    Control script;
    script.Script = Script;
    lib.ScriptEditor(lib.State.CurrentDesigner, script);
    Script = script.Script;
}

Report::~Report() = default;

void Report::DeletePage(int index)
{
    if (index < 0 || index >= static_cast<int>(Pages.size()))
        return;
    BuildState &state = Library().State;
    // The build state's pointers to this page are cleared before the page is erased, so neither is
    // left pointing at a freed page.
    if (state.CurrentPage == Pages[index].get())
        state.CurrentPage = nullptr;
    if (state.DesignerPage == Pages[index].get())
        state.DesignerPage = nullptr;
    Pages.erase(Pages.begin() + index);
}

void Report::MovePage(int from, int to)
{
    const int count = static_cast<int>(Pages.size());
    // Indices out of range, or equal to each other, do nothing. The page is taken out first, so
    // `to` indexes the shorter list: moving 0 to 2 in A,B,C gives B,C,A.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    std::unique_ptr<Page> page = std::move(Pages[from]);
    Pages.erase(Pages.begin() + from);
    Pages.insert(Pages.begin() + to, std::move(page));
}

View *Report::FindObject(const QString &name) const
{
    for (const auto &page : Pages)
        if (View *v = page->FindObject(name))
            return v;
    return nullptr;
}

QString Report::ValueText(const QString &expression, View &view)
{
    const Variant value = Library().ReportParser.Calc(expression);
    // Only object type 0 with flHideZeros shows a numeric zero as an empty text.
    if (view.ObjectType == 0 && (view.Flags & flHideZeros) && value.isNumeric() && value.toDouble() == 0)
        return QString();
    return valueText(value);
}

void Report::BeforePrint(QStringList &, View &view)
{
    if (!view.BlobDataSet)
        return;
    // The blob is loaded only when the named field exists and is a blob field.
    if (const platform::db::Field *field = view.BlobDataSet->findField(view.BlobField); field && IsBlobField(*field))
        view.LoadBlob(*field);
}

void Report::ExportData(View &view)
{
    if (CurrentFilter)
        CurrentFilter->OnData(view.Left, view.Top, &view);
}

void Report::ExportText(const QRect &drawRect, int x, int y, const QString &text, int frameTyp, View &view)
{
    if (CurrentFilter)
        CurrentFilter->OnText(drawRect, x, y, text, frameTyp, &view);
}

} // namespace reports
