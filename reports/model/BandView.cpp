// The band object: a band's place and options on a template page, drawn in
// the designer as a checkered strip with a title tab.

#include "reports/model/ReportViews.h"

#include "platform/Rounding.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemColors.h"
#include "reports/model/BandLayout.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportStreams.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace reports {

namespace {

// The page whose objects a band being printed holds.
const Page *pageOfBand(const ReportLibrary &library, const BandView &band)
{
    // Searches every page of the current report for this very band, comparing addresses. With no
    // report, or when the band sits on no page, the result is null, and the HEIGHT check then uses
    // 0 as the lowest height.
    const Report *report = library.State.CurrentReport;
    if (!report)
        return nullptr;
    for (const auto &page : report->Pages)
        for (const auto &o : page->Objects)
            if (o.get() == &band)
                return page.get();
    return nullptr;
}

// Linear search through a short list of band type numbers. The predicates below use it, and so do
// bandNames and AddPopupItems.
bool inTypes(int type, std::initializer_list<int> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Each predicate tells which band types get one option. BuildPropertyList uses them all, and
// AddPopupItems uses them for its flag items; a type missing from a list simply never offers that
// option.
bool hasStretched(int t) { return inTypes(t, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 21}); }
bool hasFormNewPage(int t) { return inTypes(t, {0, 1, 5, 6, 8, 9, 11, 12, 16}); }
bool hasBreaked(int t) { return inTypes(t, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21}); }
bool hasRepeatHeader(int t) { return inTypes(t, {4, 7, 10, 16, 18}); }

// Maps upper-case property names to bits of Flags. SetProperty and GetProperty both scan this
// table, so a name added here becomes readable and writable at once. Entries must stay upper case,
// because the names are compared after toUpper.
const struct {
    const char *name;
    quint16 bit;
} kBandFlags[] = {
    {"FORMNEWPAGE", flBandNewPageAfter}, {"PRINTIFSUBSETEMPTY", flBandPrintIfSubsetEmpty},
    {"BREAKED", flBandBreaked},          {"ONFIRSTPAGE", flBandOnFirstPage},
    {"ONLASTPAGE", flBandOnLastPage},    {"REPEATHEADER", flBandRepeatHeader},
    {"PRINTCHILDIFINVISIBLE", flBandPrintChildIfInvisible},
};

// The names of the designer page's bands of some types (other than this
// one), each followed by ";".
QString bandNames(const View *self, std::initializer_list<int> types)
{
    // Empty outside document mode 0 or without a designer page; the enum lists then offer only the
    // null choice passed alongside them. The cast relies on ObjectType 2, the value the BandView
    // constructor sets. Example: child bands named C1 and C2 give "C1;C2;".
    QString out;
    const BuildState &state = self->Library().State;
    if (state.DocumentMode != 0 || !state.DesignerPage)
        return out;
    for (const auto &o : state.DesignerPage->Objects)
        if (o.get() != self && o->ObjectType == 2 && inTypes(static_cast<const BandView &>(*o).GetBandType(), types))
            out += o->Name + u';';
    return out;
}

Page *drawingPage(const ReportLibrary &library)
{
    // In document mode 1 this is the current page. Otherwise it is the designer page when there is
    // one, falling back to the current page.
    const BuildState &s = library.State;
    return s.DocumentMode == 1 ? s.CurrentPage : (s.DesignerPage ? s.DesignerPage : s.CurrentPage);
}

} // namespace

BandView::BandView(ReportLibrary *library) : View(library)
{
    ObjectType = 2;
    BaseName = QStringLiteral("Band");
    // A new band prints on the first and last page; every other flag starts clear.
    Flags = flBandOnFirstPage | flBandOnLastPage;
    DisplayFormatCode = 0;
}

bool BandView::IsCross() const
{
    // Cross bands are the contiguous range of types from btCrossHeader to btCrossFooter. Draw and
    // TitleRect swap axes for them.
    const int t = GetBandType();
    return t >= btCrossHeader && t <= btCrossFooter;
}

void BandView::BuildPropertyList()
{
    View::BuildPropertyList();
    const EditorHooks &hooks = editorHooks(Library());
    const int t = GetBandType();
    // Page footers get neither a child band nor the flag for printing the child when invisible;
    // AddPopupItems follows the same rule.
    if (t != btPageFooter) {
        // The choices are the names of the page's other child bands, plus a null entry that lets
        // the link be cleared.
        AddEnumProperty(QStringLiteral("ChildBand"), bandNames(this, {btChild}), {Variant::null()});
        AddProperty(QStringLiteral("PrintChildIfInvisible"), pkBoolean);
    }
    if (hasStretched(t))
        AddProperty(QStringLiteral("Stretched"), pkBoolean);
    if (hasFormNewPage(t))
        AddProperty(QStringLiteral("FormNewPage"), pkBoolean);
    if (t == btMasterData || t == btDetailData)
        AddProperty(QStringLiteral("PrintIfSubsetEmpty"), pkBoolean);
    if (hasBreaked(t))
        AddProperty(QStringLiteral("Breaked"), pkBoolean);
    if (t == btPageHeader || t == btPageFooter)
        AddProperty(QStringLiteral("OnFirstPage"), pkBoolean);
    if (t == btPageFooter)
        AddProperty(QStringLiteral("OnLastPage"), pkBoolean);
    if (hasRepeatHeader(t))
        AddProperty(QStringLiteral("RepeatHeader"), pkBoolean);
    if (t == btCrossData)
        AddProperty(QStringLiteral("DataSource"), pkEditor, hooks.CrossDataSource);
    if (isDataBand(t)) {
        // At least one column; at most as many as a page takes.
        AddProperty(QStringLiteral("Columns"), pkInteger, ValueRange{1, kMaxReportSpacing});
        AddProperty(QStringLiteral("ColumnWidth"), pkLength);
        AddProperty(QStringLiteral("ColumnGap"), pkLength);
        AddProperty(QStringLiteral("DataSource"), pkEditor, hooks.DataSource);
    }
    if (t == btGroupHeader) {
        AddProperty(QStringLiteral("Condition"), pkString);
        AddEnumProperty(QStringLiteral("Master"), bandNames(this, {btMasterData, btDetailData, btSubDetailData}),
                        {Variant::null()});
    }
    // Added with kind 0; its value comes from GetProperty, which reads the runtime data set.
    AddProperty(QStringLiteral("EOF"), 0);
    // For bands, the inherited Memo property is listed under the name OnBeforePrint.
    if (PropRec *memo = FindProperty(QStringLiteral("Memo")))
        memo->Name = QStringLiteral("OnBeforePrint");
}

// Names are compared upper-cased. In document mode 1 with a runtime object, geometry and
// visibility are written only to the runtime copy and return before View::SetProperty, so the
// template keeps its own values. Every other name goes first to View::SetProperty and then to the
// band's own fields.
void BandView::SetProperty(const QString &name, const Variant &value)
{
    const QString n = name.toUpper();
    const bool prepared = Library().State.DocumentMode == 1;
    if (prepared && Runtime) {
        if (n == u"LEFT") {
            Runtime->x = value.toInt();
            return;
        }
        if (n == u"TOP") {
            Runtime->y = value.toInt();
            return;
        }
        if (n == u"WIDTH") {
            Runtime->dx = value.toInt();
            return;
        }
        if (n == u"HEIGHT") {
            // Lower than its objects reach, the band's records printed one
            // over the other.
            const int height = value.toInt();
            // Example: when the band's objects reach 120 units, setting HEIGHT to 100 throws an
            // error naming the band and both numbers, and Runtime->dy is left unchanged. A height
            // of 120 or more is accepted.
            const Page *page = pageOfBand(Library(), *this);
            const int lowest = page ? LowestRuntimeHeight(*page, *Runtime) : 0;
            if (height < lowest)
                throw std::runtime_error(QStringLiteral("Высота секции %1 не может быть меньше %2: столько "
                                                        "занимают её объекты (задано %3).")
                                             .arg(Name)
                                             .arg(lowest)
                                             .arg(height)
                                             .toStdString());
            Runtime->dy = height;
            return;
        }
        if (n == u"VISIBLE") {
            Runtime->Visible = value.toBool();
            return;
        }
    }
    View::SetProperty(name, value);
    // The child's runtime link is resolved at once by name on the current page. A missing name, or
    // an object that isn't a band, sets the link to null, while ChildBand still keeps the text.
    if (n == u"CHILDBAND") {
        ChildBand = value.toString();
        if (prepared && Runtime) {
            Page *page = Library().State.CurrentPage;
            View *child = page ? page->FindObject(ChildBand) : nullptr;
            Runtime->Child = child && child->ObjectType == 2 ? static_cast<BandView *>(child)->Runtime : nullptr;
        }
    } else if (n == u"MASTER") {
        Master = value.toString();
    } else if (n == u"CONDITION") {
        // The group condition is kept in DisplayFormatText, the same field GetProperty reads back
        // for CONDITION.
        DisplayFormatText = value.toString();
        if (prepared && Runtime)
            Runtime->GroupCondition = DisplayFormatText;
    } else if (n == u"COLUMNS") {
        Columns = value.toInt();
    } else if (n == u"COLUMNGAP") {
        ColumnGap = value.toInt();
    } else if (n == u"COLUMNWIDTH") {
        ColumnWidth = value.toInt();
    } else if (n == u"NEWCOLUMNAFTER") {
        NewColumnAfter = value.toInt();
    } else if (n == u"DATASOURCE") {
        // Beyond what View::SetProperty did, this branch has an effect only on a runtime band in
        // document mode 1.
        if (prepared && Runtime)
            Runtime->BindDataSource(value.toString());
    } else {
        // A flag name sets or clears its bit. BREAKED also updates the runtime PageBreak, which
        // GetProperty reports in document mode 1. A name that matches no branch is left to
        // whatever View::SetProperty did with it.
        for (const auto &f : kBandFlags)
            if (n == QLatin1String(f.name)) {
                Flags = static_cast<quint16>(value.toBool() ? (Flags | f.bit) : (Flags & ~f.bit));
                if (f.bit == flBandBreaked && prepared && Runtime)
                    Runtime->PageBreak = value.toBool();
            }
    }
}

// Mirrors SetProperty: runtime geometry first, then View::GetProperty, whose non-null result wins,
// then the band's own fields. An unknown name gives null.
Variant BandView::GetProperty(const QString &name)
{
    const QString n = name.toUpper();
    const bool prepared = Library().State.DocumentMode == 1;
    if (prepared && Runtime) {
        if (n == u"LEFT")
            return Variant(Runtime->x);
        if (n == u"TOP")
            return Variant(Runtime->y);
        if (n == u"WIDTH")
            return Variant(Runtime->dx);
        if (n == u"HEIGHT")
            return Variant(Runtime->dy);
        if (n == u"VISIBLE")
            return Variant(Runtime->Visible);
    }
    Variant v = View::GetProperty(name);
    if (!v.isNull())
        return v;
    if (n == u"CHILDBAND")
        return Variant(ChildBand);
    if (n == u"MASTER")
        return Variant(Master);
    if (n == u"EOF")
        return Variant(Runtime && Runtime->DataSet ? Runtime->DataSet->Eof() : false);
    // Must come before the flag loop, which would otherwise answer BREAKED from the template bit
    // instead of the runtime value.
    if (n == u"BREAKED" && prepared && Runtime)
        return Variant(Runtime->PageBreak);
    for (const auto &f : kBandFlags)
        if (n == QLatin1String(f.name))
            return Variant((Flags & f.bit) != 0);
    if (n == u"CONDITION")
        return Variant(DisplayFormatText);
    if (n == u"COLUMNS")
        return Variant(Columns);
    if (n == u"COLUMNGAP")
        return Variant(ColumnGap);
    if (n == u"NEWCOLUMNAFTER")
        return Variant(NewColumnAfter);
    if (n == u"COLUMNWIDTH")
        return Variant(ColumnWidth);
    return Variant::null();
}

// The View method runs first, and its result is returned unchanged. NEXT, PRIOR and FIRST also
// move the runtime data set and do nothing when there is none. The method name is compared exactly
// as given, not upper-cased as in the property methods.
Variant BandView::CallMethod(const QString &method, const Variant &par1, const Variant &par2, const Variant &par3)
{
    Variant result = View::CallMethod(method, par1, par2, par3);
    if (Runtime && Runtime->DataSet) {
        if (method == u"NEXT")
            Runtime->DataSet->Next();
        else if (method == u"PRIOR")
            Runtime->DataSet->Prior();
        else if (method == u"FIRST")
            Runtime->DataSet->First();
    }
    return result;
}

// Measures the display name of the band type in the small font, on the band's own canvas or else
// on the library's measuring bitmap, so it also works before any drawing. Example: a name 60 units
// wide gives max(100, 68) = 100, and one 150 wide gives 158.
int BandView::TitleWidth()
{
    gdi::Canvas &c = Canvas ? *Canvas : Library().MeasureBitmap->canvas();
    c.setFont(SmallFont(Library()));
    const QString name = Library().BandNames.value(GetBandType());
    return std::max(100, c.textExtent(name).cx + 8);
}

// The tab lies 18 units outside the band. For ordinary bands it sits above the band and runs the
// title width to the right; for cross bands it sits to the left and runs the title width downward.
gdi::Rect BandView::TitleRect() const
{
    const int tw = const_cast<BandView *>(this)->TitleWidth();
    if (IsCross())
        return gdi::Rect{Left - 18, Top, Left, Top + tw};
    return gdi::Rect{Left, Top - 18, Left + tw, Top};
}

void BandView::Draw(gdi::Canvas &canvas)
{
    // A band fills the paper along its free axis, whatever its stored values were: ordinary bands
    // take the full paper width from x 0, and cross bands the full paper height from y 0.
    FrameWidth = 1;
    if (Page *page = drawingPage(Library())) {
        if (IsCross()) {
            Top = 0;
            Height = page->PaperHeightUnits();
        } else {
            Left = 0;
            Width = page->PaperWidthUnits();
        }
    }
    BeginDraw(canvas);
    // Pairs with RestoreCoordinates at both exits below; any return added in between must restore
    // as well.
    SaveCoordinates();
    gdi::Canvas &c = canvas;
    const gdi::Color face = gdi::systemColor(gdi::COLOR_BTNFACE);

    // The checkered strip, as far as it can show: a band a million units
    // high would take gigabytes for rows no one sees.
    gdi::Rect shown = DrawRect;
    // Each visible edge is clamped to ±1e9 before the conversion to int, so an unbounded or huge
    // area can't overflow.
    if (const std::optional<QRectF> visible = c.visibleArea()) {
        shown.left = std::max(shown.left, static_cast<int>(std::floor(std::max(visible->left(), -1e9))));
        shown.top = std::max(shown.top, static_cast<int>(std::floor(std::max(visible->top(), -1e9))));
        shown.right = std::min(shown.right, static_cast<int>(std::ceil(std::min(visible->right(), 1e9))));
        shown.bottom = std::min(shown.bottom, static_cast<int>(std::ceil(std::min(visible->bottom(), 1e9))));
    }
    if (shown.width() > 0 && shown.height() > 0) {
        QImage strip(shown.width(), shown.height(), QImage::Format_RGB32);
        const QImage &cell = Library().Checkerboard;
        for (int y = 0; y < strip.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(strip.scanLine(y));
            // Reads an 8-by-8 tile of the cell. Masking the absolute coordinate with 7 keeps the
            // pattern aligned to the page whatever part is clipped. Example: when shown.left is
            // 13, the row starts at tile column 5.
            const auto *src = reinterpret_cast<const QRgb *>(cell.constScanLine((shown.top + y) & 7));
            for (int x = 0; x < strip.width(); ++x)
                row[x] = src[(shown.left + x) & 7];
        }
        c.bitBlt(shown.left, shown.top, strip.width(), strip.height(), strip, 0, 0);
    }
    c.setBrush(gdi::Brush{gdi::BS_NULL, 0, 0});
    c.setPen(gdi::Pen{gdi::PS_SOLID, 1, face});
    // Drawn with a null brush, so only a frame in the button face colour covers the edge of the
    // strip.
    c.rectangle(gdi::Rect{Left, Top, ScaledRight() + 1, ScaledBottom() + 1});

    if (Columns > 1) {
        Page *page = drawingPage(Library());
        const int left0 = page ? page->LeftMargin() : 0;
        c.setPen(gdi::Pen{gdi::PS_DOT, 1, 0});
        c.setBkMode(gdi::TRANSPARENT);
        // The columns on the paper and the first one past it: a template
        // may hold more than the paper takes (the build refuses those).
        const qint64 paper = page ? page->PaperWidthUnits() : 0;
        // 64-bit arithmetic keeps a large column width plus gap from overflowing before the cast
        // to int.
        const qint64 step = static_cast<qint64>(ColumnWidth) + ColumnGap;
        for (qint64 col = 0; col < Columns; ++col) {
            const qint64 x = left0 + col * step;
            c.rectangle(gdi::Rect{static_cast<int>(x), Top, static_cast<int>(x + ColumnWidth), ScaledBottom() + 1});
            // The loop stops after the first column past the paper edge, or past the left edge
            // when the step is negative, and after the first column when the step is 0. Example:
            // margin 10, width 100, gap 20, paper 250 and 6 columns draw columns at 10, 130, 250
            // and 370, and the one at 370 ends the loop.
            if (step == 0 || (step > 0 && x > paper) || (step < 0 && x + std::max(ColumnWidth, 0) < 0))
                break;
        }
    }

    // The title tab, unless the designer hides band titles.
    if (!Library().ShowBandTitles) {
        RestoreCoordinates();
        return;
    }
    c.setFont(SmallFont(Library()));
    const QString name = Library().BandNames.value(GetBandType());
    const int nameWidth = c.textExtent(name).cx;
    const gdi::Rect tab = TitleRect();
    c.setBrush(gdi::Brush{gdi::BS_SOLID, face, 0});
    c.patBlt(tab.left, tab.top, tab.width(), tab.height(), gdi::PATCOPY);
    // Cross bands get a highlight on the tab's left side and a shadow line and a black line along
    // its bottom; ordinary bands get a shadow line and a black line along the right side.
    if (IsCross()) {
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::systemColor(gdi::COLOR_BTNHIGHLIGHT)});
        c.moveTo(tab.left, tab.top);
        c.lineTo(tab.left, tab.bottom);
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::systemColor(gdi::COLOR_BTNSHADOW)});
        c.moveTo(tab.left, tab.bottom - 2);
        c.lineTo(tab.right, tab.bottom - 2);
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, 0});
        c.moveTo(tab.left, tab.bottom - 1);
        c.lineTo(tab.right, tab.bottom - 1);
    } else {
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::systemColor(gdi::COLOR_BTNSHADOW)});
        c.moveTo(tab.right - 2, tab.top);
        c.lineTo(tab.right - 2, tab.bottom);
        c.setPen(gdi::Pen{gdi::PS_SOLID, 1, 0});
        c.moveTo(tab.right - 1, tab.top);
        c.lineTo(tab.right - 1, tab.bottom);
    }
    c.setBkMode(gdi::TRANSPARENT);
    c.setTextColor(0);
    c.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    if (IsCross()) {
        gdi::LogFont turned = SmallFont(Library());
        // An escapement and orientation of 900, in tenths of a degree, turn the text by 90 degrees
        // so it runs upward. It starts nameWidth + 4 below the band's top, so the text ends 4
        // units below the top.
        turned.escapement = turned.orientation = 900;
        c.setFont(turned);
        c.textOut(Left - 15, Top + nameWidth + 4, name);
    } else {
        c.textOut(Left + 4, Top - 17, name);
    }
    RestoreCoordinates();
}

QRegion BandView::GetClipRgn(bool extended)
{
    // The band's area, one unit larger to the right and bottom to cover the outline Draw makes.
    // When titles are shown the title tab is added, so a repaint of the band also repaints its
    // tab.
    const QRegion band = ClipRegion(Left, Top, Left + Width + 1, Top + Height + 1, extended);
    if (!Library().ShowBandTitles)
        return band;
    const gdi::Rect tab = TitleRect();
    return band.united(QRegion(tab.left, tab.top, tab.width(), tab.height()));
}

void BandView::AddPopupItems(PopupItems &items)
{
    const int t = GetBandType();
    // Page footers get a single default item in place of the View items, and the five listed types
    // get no View items at all. The flag items below follow the same type rules as
    // BuildPropertyList.
    if (t == btPageFooter)
        items.push_back(PopupItem{});
    else if (!inTypes(t, {btOverlay, btColumnHeader, btColumnFooter, btCrossData, btCrossFooter}))
        View::AddPopupItems(items);
    if (hasFormNewPage(t))
        addFlagItem(items, QStringLiteral("Формировать новую страницу"), flBandNewPageAfter);
    if (t == btMasterData || t == btDetailData)
        addFlagItem(items, QStringLiteral("Печатать, если Detail пуст"), flBandPrintIfSubsetEmpty);
    if (hasBreaked(t))
        addFlagItem(items, QStringLiteral("Разрываемый"), flBandBreaked);
    // The last four change only this band.
    auto own = [this, &items](const QString &caption, quint16 bit) {
        PopupItem item;
        item.Caption = caption;
        item.Checkable = true;
        item.Checked = (Flags & bit) != 0;
        // The handler holds this band, so the popup items must not outlive it. The click toggles
        // the bit with XOR, inside the designer's BeforeChange and AfterChange calls when a
        // designer is open. A band with frrfDontModify set ignores the click.
        item.OnClick = [this, bit] {
            if (Restrictions & frrfDontModify)
                return;
            BuildState &state = Library().State;
            if (state.CurrentDesigner)
                state.CurrentDesigner->BeforeChange();
            Flags = static_cast<quint16>(Flags ^ bit);
            if (state.CurrentDesigner)
                state.CurrentDesigner->AfterChange();
        };
        items.push_back(std::move(item));
    };
    if (t == btPageHeader || t == btPageFooter)
        own(QStringLiteral("На первой странице"), flBandOnFirstPage);
    if (t == btPageFooter)
        own(QStringLiteral("На последней странице"), flBandOnLastPage);
    if (hasRepeatHeader(t))
        own(QStringLiteral("Выводить на всех страницах"), flBandRepeatHeader);
    if (t != btPageFooter)
        own(QStringLiteral("Выводить child если невидимый"), flBandPrintChildIfInvisible);
}

} // namespace reports
