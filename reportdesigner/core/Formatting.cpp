/*
 * Applies formatting commands to the shown page's selection: toolbar availability and mirroring,
 * format-toolbar clicks, delete, stacking order, grid snapping, alignment and distribution,
 * highlight, and colour-button glyphs. Most changing commands follow one order: recordChange hands
 * the touched objects to BeginChange and marks the report modified, the objects change where the
 * controller's commands and each object's Restrictions allow, then finishChange closes the change,
 * repaints old and new regions and notifies the host. Clicks also copy the new value into the
 * controller's new-object defaults. Deletion and reordering are recorded through the host instead.
 */
#include "reportdesigner/core/Formatting.h"

#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/gdi/SystemColors.h"
#include "reports/language/ReportUtils.h"

#include <algorithm>
#include <optional>

namespace reportdesigner {

namespace {

TfrMemoView *asText(TfrView *v)
{
    // The type is checked before the cast, so null or a non-text object gives null.
    return v && v->ObjectType == gtMemo ? dynamic_cast<TfrMemoView *>(v) : nullptr;
}

bool isTextCode(int code)
{
    // The codes that change only text objects; DoClick ignores them for every other object.
    switch (code) {
    case fcFontName: case fcFontSize: case fcBold: case fcItalic: case fcAlignLeft: case fcAlignRight:
    case fcAlignCenter: case fcVerticalText: case fcVerticalAlign: case fcFontColor: case fcUnderline:
    case fcJustify:
        return true;
    default:
        return false;
    }
}

bool isFrameCode(int code)
{
    // Ranges of code values; the line styles take six codes from fcLineStyle, matching DoClick's
    // default branch, which stores the code minus fcLineStyle.
    return (code >= fcFrameTop && code <= fcFrameWidth) || (code >= fcFrameColor && code <= fcFrameNone) ||
           (code >= fcLineStyle && code <= fcLineStyle + 5);
}

bool mayMove(const DesignController &c, const TfrView &v)
{
    // Needs both the designer-wide move command and no move restriction on the object.
    return c.Available(DesignerCommand::MoveObject) && !(v.Restrictions & reports::frrfDontMove);
}

// After a change of the selected objects' places or attributes: the page
// within the old and new places, the frame, toolbars, inspector, status.
void finishChange(DesignController &c, const QRegion &before, const std::vector<TfrView *> &changed)
{
    // When EndChange answers false nothing is repainted or announced.
    if (!c.EndChange())
        return;
    DesignerHost &host = c.Host();
    TfrPage *page = c.ShownPage();
    c.RecomputeFrame();
    // The union of the regions before and after, so both the vacated and the new places are
    // redrawn.
    host.RepaintPage(page ? TopmostSelected(*page) : 10000, before + RegionOf(changed));
    host.OverlayChanged();
    host.SelectionChanged();
}

void recordChange(DesignController &c, const std::vector<TfrView *> &objects)
{
    c.BeginChange(objects);
    c.Report().Modified = true;
    c.Host().SetModified(true);
}

// Sets or clears only the given bits: value 5, bits 4, off gives 1.
void setBits(int &value, int bits, bool on) { value = on ? (value | bits) : (value & ~bits); }
void setBits(quint16 &value, int bits, bool on)
{
    value = static_cast<quint16>(on ? (value | bits) : (value & ~bits));
}

// The "%.4d" key the palette orders by: compared as text, so negative and
// five-digit values fall where the text puts them.
QString orderKey(int value) { return QString::asprintf("%.4d", value); }

// The objects ordered by the key of their value; among equal keys the later
// object in the list comes first.
std::vector<TfrView *> orderedByKey(std::vector<std::pair<TfrView *, int>> items,
                                    const std::vector<int> &values)
{
    // Indices are sorted rather than the pairs, so each key stays matched with its item.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<QString> keys;
    for (int v : values)
        keys.push_back(orderKey(v));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int cmp = keys[a].compare(keys[b]);
        // Equal keys put the larger original index first: lefts of 10 at indices 3 and 7 order 7
        // before 3. Keys pad to four digits, so 5 is "0005", and -5 becomes "-0005", which sorts
        // before "0000".
        return cmp != 0 ? cmp < 0 : items[a].second > items[b].second;
    });
    std::vector<TfrView *> result;
    for (size_t i : order)
        result.push_back(items[i].first);
    return result;
}

} // namespace

int TopmostSelected(const TfrPage &page)
{
    // The highest index among selected objects; -1 when none is selected.
    for (int i = static_cast<int>(page.Objects.size()) - 1; i >= 0; --i)
        if (page.Objects[i]->Selected)
            return i;
    return -1;
}

QRegion RegionOf(const std::vector<TfrView *> &views)
{
    QRegion r;
    for (TfrView *v : views)
        r += v->GetClipRgn(true);
    return r;
}

unsigned SelectionKind(const DesignController &c, bool clipboardHasObjects)
{
    unsigned kind = 0;
    const std::vector<TfrView *> selected = c.SelectedObjects();
    // One object gives band, text or other; two or more give only skSeveral, never a kind.
    if (selected.size() == 1) {
        if (IsBand(selected.front()))
            kind |= skBand;
        else if (asText(selected.front()))
            kind |= skText;
        else
            kind |= skOther;
    } else if (selected.size() > 1) {
        kind |= skSeveral;
    }
    if (clipboardHasObjects)
        kind |= skClipboard;
    return kind;
}

ToolbarAvailability ToolbarFor(unsigned kind, bool reportPage)
{
    ToolbarAvailability a;
    // Frame tools also need a report page; a lone band never gets the frame or text tools.
    a.Frame = (kind & (skText | skOther | skSeveral)) && reportPage;
    a.Text = (kind & (skText | skSeveral)) != 0;
    a.Order = (kind & (skBand | skText | skOther | skSeveral)) != 0;
    a.CutCopyDelete = a.Order;
    a.Paste = (kind & skClipboard) != 0;
    // Edit only for exactly one object.
    a.Edit = (kind & (skBand | skText | skOther)) != 0;
    return a;
}

ToolbarMirror MirrorSelection(const DesignController &c)
{
    ToolbarMirror m;
    const std::vector<TfrView *> selected = c.SelectedObjects();
    // A lone band mirrors nothing, leaving the defaults.
    if (selected.size() == 1 && !IsBand(selected.front())) {
        const TfrView &v = *selected.front();
        m.Single = true;
        m.FrameLines[0] = v.FrameTyp & reports::frftTop;
        m.FrameLines[1] = v.FrameTyp & reports::frftLeft;
        m.FrameLines[2] = v.FrameTyp & reports::frftBottom;
        m.FrameLines[3] = v.FrameTyp & reports::frftRight;
        // At most two decimals in the width box.
        m.FrameWidth = platform::floatToStrF(v.FrameWidth, platform::FloatForm::General, 2, 2);
        m.FillColor = v.FillColor;
        m.FrameColor = v.FrameColor;
        if (const TfrMemoView *t = asText(selected.front())) {
            m.Text = true;
            m.FontColor = t->Font.Color;
            m.FontName = t->Font.Name;
            m.FontSize = QString::number(t->Font.Size);
            // Style bits: 1 italic, 2 bold, 4 underline, the same bits DoClick and the highlight
            // use.
            m.Italic = t->Font.Style & 1;
            m.Bold = t->Font.Style & 2;
            m.Underline = t->Font.Style & 4;
            m.VerticalText = t->Alignment & reports::frtaVertical;
            const int vertical = t->Alignment & (reports::frtaMiddle | reports::frtaDown);
            // A combination other than 0, 8 or 16, such as both bits set, gives -1, so no choice
            // is shown.
            m.VerticalAlign = vertical == 0 || vertical == 8 || vertical == 16 ? vertical : -1;
            m.HorizontalAlign = t->Alignment & 3;
        }
    } else if (selected.size() > 1) {
        // Several objects show fixed values, no object's own state.
        m.Several = true;
        m.FrameWidth = QStringLiteral("1");
        m.FillColor = 0;
        m.Text = true;
        m.VerticalAlign = -1;
    }
    return m;
}

bool DoClick(DesignController &c, int code, const FormatInput &in)
{
    TfrPage *page = c.ShownPage();
    if (!page)
        return false;
    // A number the box holds is read first: a bad one changes nothing.
    std::optional<double> width;
    std::optional<int> size;
    try {
        if (code == fcFrameWidth)
            width = reports::StrToFloatAnySeparator(in.Text);
        if (code == fcFontSize)
            size = platform::strToInt(in.Text.trimmed());
    } catch (const platform::ConvertError &) {
        // A bad number returns before anything is recorded.
        return false;
    }
    const std::vector<TfrView *> selected = c.SelectedObjects();
    // Every selected object is recorded, even those the loop skips.
    recordChange(c, selected);
    const QRegion before = RegionOf(selected);
    NewObjectDefaults &d = c.Defaults();
    const bool modifyAllowed = c.Available(DesignerCommand::ModifyObject);
    for (TfrView *v : selected) {
        // Bands and objects that may not change keep their format.
        if (!modifyAllowed || (v->Restrictions & reports::frrfDontModify) || IsBand(v))
            continue;
        TfrMemoView *t = asText(v);
        if (isTextCode(code) && t) {
            switch (code) {
            case fcFontName:
                t->Font.Name = in.Text;
                d.FontName = in.Text;
                break;
            case fcFontSize:
                // size is set whenever the code is fcFontSize, so the dereference has a value.
                t->Font.Size = *size;
                d.FontSize = t->Font.Size;
                break;
            case fcBold:
            case fcItalic:
            case fcUnderline: {
                // The style default is this object's style with the one bit
                // set or cleared: each object keeps its other bits.
                d.FontStyle = t->Font.Style;
                setBits(d.FontStyle, code == fcBold ? 2 : code == fcItalic ? 1 : 4, in.Down);
                t->Font.Style = d.FontStyle;
                break;
            }
            case fcFontColor:
                t->Font.Color = in.Color;
                d.FontColor = in.Color;
                break;
            case fcAlignLeft:
            case fcAlignRight:
            case fcAlignCenter:
                // Keeps all but the low two bits and adds the offset from fcAlignLeft: an
                // alignment of 0x0A with the code after fcAlignLeft gives 0x08 + 1 = 0x09.
                t->Alignment = (t->Alignment & 0xFC) + code - fcAlignLeft;
                d.Alignment = t->Alignment;
                break;
            case fcJustify:
                t->Alignment = (t->Alignment & 0xFC) | reports::frtaJustify;
                d.Alignment = t->Alignment;
                break;
            case fcVerticalText:
                setBits(t->Alignment, reports::frtaVertical, in.Down);
                d.Alignment = t->Alignment;
                break;
            case fcVerticalAlign:
                // Only the two vertical bits are replaced with those of the input; the rest stay.
                t->Alignment = (t->Alignment & ~(reports::frtaMiddle | reports::frtaDown)) |
                               (in.VerticalAlign & (reports::frtaMiddle | reports::frtaDown));
                d.Alignment = t->Alignment;
                break;
            }
        } else if (isFrameCode(code)) {
            switch (code) {
            case fcFrameTop: setBits(v->FrameTyp, reports::frftTop, in.Down); break;
            case fcFrameLeft: setBits(v->FrameTyp, reports::frftLeft, in.Down); break;
            case fcFrameBottom: setBits(v->FrameTyp, reports::frftBottom, in.Down); break;
            case fcFrameRight: setBits(v->FrameTyp, reports::frftRight, in.Down); break;
            case fcFrameAll:
                v->FrameTyp |= 15;
                // The default frame lines follow only all and none; the single-side buttons leave
                // the default.
                d.FrameLines = 15;
                break;
            case fcFrameNone:
                v->FrameTyp &= ~15;
                d.FrameLines = 0;
                break;
            case fcFillColor:
                v->FillColor = in.Color;
                d.FillColor = in.Color;
                break;
            case fcFrameColor:
                v->FrameColor = in.Color;
                d.FrameColor = in.Color;
                break;
            case fcFrameWidth:
                // width is set whenever the code is fcFrameWidth.
                v->FrameWidth = static_cast<float>(*width);
                // A line's frame width is its width: the line default.
                (v->ObjectType == gtLine ? d.LineWidth : d.FrameWidth) = v->FrameWidth;
                break;
            default: // the line styles
                // The offset from fcLineStyle, 0 to 5 for the six style codes.
                v->FrameStyle = static_cast<quint16>(code - fcLineStyle);
                break;
            }
        }
    }
    finishChange(c, before, selected);
    return true;
}

void DeleteSelection(DesignController &c)
{
    TfrPage *page = c.ShownPage();
    // With nothing selected, nothing is recorded or repainted.
    if (!page || c.SelectedObjects().empty())
        return;
    const bool deleteAllowed = c.Available(DesignerCommand::DeleteObject);
    const auto deletable = [&](const TfrView &v) {
        return deleteAllowed && !(v.Restrictions & reports::frrfDontDelete);
    };
    // Only what goes is recorded: an undo brings back no second copy of an
    // object that stayed.
    std::vector<TfrView *> going;
    for (TfrView *v : c.SelectedObjects())
        if (deletable(*v))
            going.push_back(v);
    // Taken over all selected objects, those that stay too, before any deletion.
    const QRegion region = RegionOf(c.SelectedObjects());
    if (!going.empty()) {
        c.Host().RecordDeletion(going);
        c.Report().Modified = true;
        c.Host().SetModified(true);
    }
    // Walked from the end, so deleting index i does not shift objects not yet visited.
    for (int i = static_cast<int>(page->Objects.size()) - 1; i >= 0; --i) {
        TfrView &v = *page->Objects[i];
        if (!v.Selected || !deletable(v))
            continue;
        // A deleted child band is unlinked from every band that names it as its child.
        if (TfrBandView *band = AsBand(&v); band && band->GetBandType() == reports::btChild)
            for (auto &o : page->Objects)
                if (TfrBandView *other = AsBand(o.get()); other && other->ChildBand == band->Name)
                    other->ChildBand.clear();
        page->Delete(i);
    }
    DesignerHost &host = c.Host();
    host.PagesChanged();
    c.UnselectAll();
    host.RepaintPage(10000, region);
    host.OverlayChanged();
    host.SelectionChanged();
}

namespace {

void reorder(DesignController &c, bool toFront)
{
    TfrPage *page = c.ShownPage();
    if (!page || c.SelectedObjects().empty() || !c.Available(DesignerCommand::MoveObject))
        return;
    c.Host().RecordOrderChange();
    c.Report().Modified = true;
    c.Host().SetModified(true);
    auto &objects = page->Objects;
    std::vector<std::unique_ptr<TfrView>> moving, staying;
    // The split keeps each group's relative order; selected objects that may not move stay with
    // the unselected ones.
    for (auto &o : objects)
        (o->Selected && !(o->Restrictions & reports::frrfDontMove) ? moving : staying).push_back(std::move(o));
    objects.clear();
    // To the front: the unmoving objects come first and the moving ones at the end of the list; to
    // the back the reverse.
    auto &first = toFront ? staying : moving;
    auto &second = toFront ? moving : staying;
    for (auto &o : first)
        objects.push_back(std::move(o));
    for (auto &o : second)
        objects.push_back(std::move(o));
    // Bands are then put back in the order RestoreBandOrder keeps.
    RestoreBandOrder(*page);
    c.RecomputeFrame();
    c.Host().RepaintPage(10000, QRegion());
    c.Host().OverlayChanged();
    c.Host().SelectionChanged();
}

} // namespace

void BringToFront(DesignController &c) { reorder(c, true); }
void SendToBack(DesignController &c) { reorder(c, false); }

void FitToGrid(DesignController &c)
{
    if (!c.ShownPage() || c.SelectedObjects().empty())
        return;
    const std::vector<TfrView *> selected = c.SelectedObjects();
    recordChange(c, selected);
    const QRegion before = RegionOf(selected);
    // At least 1, so snap never divides by zero; the same step horizontally and vertically.
    const int gx = std::max(1, c.Options().GridSize), gy = gx;
    const auto snap = [](int value, int step) {
        // Rounds half to even: 15 on a grid of 10 gives 1.5, then 2, then 20; 25 gives 2.5, then
        // 2, then 20.
        return static_cast<int>(platform::roundHalfEven(static_cast<double>(value) / step)) * step;
    };
    for (TfrView *v : selected) {
        v->Left = snap(v->Left, gx);
        v->Top = snap(v->Top, gy);
        v->Width = snap(v->Width, gx);
        v->Height = snap(v->Height, gy);
        // A size snapped to zero becomes one step: width 4 on a grid of 10 rounds to 0 and becomes
        // 10.
        if (v->Width == 0)
            v->Width = gx;
        if (v->Height == 0)
            v->Height = gy;
    }
    finishChange(c, before, selected);
}

void AlignSelection(DesignController &c, AlignCommand command)
{
    TfrPage *page = c.ShownPage();
    if (!page || c.SelectedObjects().empty() || !c.Available(DesignerCommand::MoveObject))
        return;
    const std::vector<TfrView *> selected = c.SelectedObjects();
    const int count = static_cast<int>(selected.size());
    // The reference is the single selected object, otherwise the selected one with the highest
    // index.
    TfrView *ref = c.SingleSelected() ? c.SingleSelected() : page->Objects[TopmostSelected(*page)].get();
    const auto place = [&](TfrView *v, std::optional<int> left, std::optional<int> top) {
        // Objects that may not move are skipped but still count towards the selection.
        if (!mayMove(c, *v))
            return;
        if (left)
            v->Left = *left;
        if (top)
            v->Top = *top;
    };

    // Packing the objects inside a selected band from a margin.
    TfrBandView *band = nullptr;
    for (TfrView *v : selected)
        if ((band = AsBand(v)))
            break;
    // With a band selected, left and right edges pack every non-band object lying wholly within
    // the band's height, selected or not, side by side from the page margin.
    if (band && (command == AlignCommand::LeftEdges || command == AlignCommand::RightEdges)) {
        const bool fromLeft = command == AlignCommand::LeftEdges;
        std::vector<std::pair<TfrView *, int>> inside;
        std::vector<int> lefts;
        std::vector<TfrView *> touched;
        for (size_t i = 0; i < page->Objects.size(); ++i) {
            TfrView *v = page->Objects[i].get();
            if (!IsBand(v) && band->Top <= v->Top && v->Top + v->Height <= band->Top + band->Height) {
                inside.emplace_back(v, static_cast<int>(i));
                lefts.push_back(v->Left);
                touched.push_back(v);
            }
        }
        // The row the objects go to: the top of the selected object that
        // lies farthest out on that side, the topmost one first.
        TfrView *edge = page->Objects[TopmostSelected(*page)].get();
        for (TfrView *v : selected)
            if (fromLeft ? v->Left < edge->Left : v->Left + v->Width > edge->Left + edge->Width)
                edge = v;
        const int y = edge->Top;
        recordChange(c, touched);
        const QRegion before = RegionOf(touched);
        // Ordered by left edge; equal lefts put the later object first.
        std::vector<TfrView *> order = orderedByKey(inside, lefts);
        if (fromLeft) {
            // From the left margin each object starts where the last ended: margin 20, widths 30
            // and 40 give lefts 20 and 50.
            int x = page->LeftMargin();
            for (TfrView *v : order) {
                place(v, x, y);
                x += v->Width;
            }
        } else {
            // From the right margin backwards, so the last object in order ends at the margin.
            int x = page->RightMargin();
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                place(*it, x - (*it)->Width, y);
                x -= (*it)->Width;
            }
        }
        // The inspector stays as it is here.
        if (!c.EndChange())
            return;
        c.RecomputeFrame();
        c.Host().RepaintPage(10000, before + RegionOf(touched));
        c.Host().OverlayChanged();
        c.Host().StatusChanged();
        return;
    }

    const bool centreInSurface =
        command == AlignCommand::CentreInSurfaceHorizontally || command == AlignCommand::CentreInSurfaceVertically;
    const bool distribute =
        command == AlignCommand::DistributeHorizontally || command == AlignCommand::DistributeVertically;
    // Distributing needs three objects, centring in the surface works on one, every other command
    // needs two.
    if ((distribute && count < 3) || (!centreInSurface && count < 2))
        return;
    recordChange(c, selected);
    const QRegion before = RegionOf(selected);
    const int refRight = ref->Left + ref->Width, refBottom = ref->Top + ref->Height;
    switch (command) {
    case AlignCommand::LeftEdges:
        for (TfrView *v : selected)
            place(v, ref->Left, std::nullopt);
        break;
    case AlignCommand::RightEdges:
        for (TfrView *v : selected)
            place(v, refRight - v->Width, std::nullopt);
        break;
    case AlignCommand::Tops:
        for (TfrView *v : selected)
            place(v, std::nullopt, ref->Top);
        break;
    case AlignCommand::Bottoms:
        for (TfrView *v : selected)
            place(v, std::nullopt, refBottom - v->Height);
        break;
    case AlignCommand::CentreHorizontally:
        for (TfrView *v : selected)
            place(v, ref->Left + ref->Width / 2 - v->Width / 2, std::nullopt);
        break;
    case AlignCommand::CentreVertically:
        for (TfrView *v : selected)
            place(v, std::nullopt, ref->Top + ref->Height / 2 - v->Height / 2);
        break;
    case AlignCommand::CentreInSurfaceHorizontally:
    case AlignCommand::CentreInSurfaceVertically: {
        const bool h = command == AlignCommand::CentreInSurfaceHorizontally;
        int lo = 1 << 30, hi = -(1 << 30);
        for (TfrView *v : selected) {
            lo = std::min(lo, h ? v->Left : v->Top);
            hi = std::max(hi, h ? v->Left + v->Width : v->Top + v->Height);
        }
        const QSize surface = c.SurfaceSize();
        // The shift puts the group's centre at the surface's: lo 100, hi 200, surface 1000 give
        // 100 + (100 - 1000) / 2 = -350, so the group moves to 450–550.
        const int shift = lo + (hi - lo - (h ? surface.width() : surface.height())) / 2;
        for (TfrView *v : selected)
            h ? place(v, v->Left - shift, std::nullopt) : place(v, std::nullopt, v->Top - shift);
        break;
    }
    case AlignCommand::DistributeHorizontally:
    case AlignCommand::DistributeVertically: {
        const bool h = command == AlignCommand::DistributeHorizontally;
        std::vector<std::pair<TfrView *, int>> items;
        std::vector<int> values;
        for (int i = 0; i < count; ++i) {
            items.emplace_back(selected[i], i);
            values.push_back(h ? selected[i]->Left : selected[i]->Top);
        }
        const std::vector<TfrView *> order = orderedByKey(items, values);
        const auto at = [h](const TfrView *v) { return h ? v->Left : v->Top; };
        // The first and last objects by key stay; the step is their distance over count - 1: lefts
        // 0, 7 and 30 give 15, so the middle goes to 15.
        const int step = (at(order.back()) - at(order.front())) / (count - 1);
        for (int i = 1; i < count - 1; ++i) {
            // Built on the previous object's value as it stands after being placed.
            const int value = at(order[i - 1]) + step;
            h ? place(order[i], value, std::nullopt) : place(order[i], std::nullopt, value);
        }
        break;
    }
    }
    finishChange(c, before, selected);
}

HighlightChoice HighlightOfSelection(const DesignController &c)
{
    HighlightChoice h;
    TfrPage *page = c.ShownPage();
    // Read from the highest-index selected object when it is text; otherwise the choice keeps its
    // defaults.
    const int top = page ? TopmostSelected(*page) : -1;
    if (const TfrMemoView *t = top >= 0 ? asText(page->Objects[top].get()) : nullptr) {
        h.Condition = t->HighlightCondition;
        h.FontColor = t->Highlight.FontColor;
        h.FillColor = t->Highlight.FillColor;
        h.Bold = t->Highlight.FontStyle & 2;
        h.Italic = t->Highlight.FontStyle & 1;
        h.Underline = t->Highlight.FontStyle & 4;
    }
    return h;
}

void ApplyHighlight(DesignController &c, const HighlightChoice &h)
{
    const std::vector<TfrView *> selected = c.SelectedObjects();
    recordChange(c, selected);
    // Every selected text object gets the same highlight; other objects are recorded but left
    // unchanged.
    for (TfrView *v : selected)
        if (TfrMemoView *t = asText(v)) {
            t->HighlightCondition = h.Condition;
            t->Highlight.FontColor = h.FontColor;
            t->Highlight.FillColor = h.FillColor;
            // The dialog offers no strike-out: it goes.
            t->Highlight.FontStyle = (h.Bold ? 2 : 0) | (h.Italic ? 1 : 0) | (h.Underline ? 4 : 0);
        }
    c.Host().RepaintPage(10000, QRegion());
    c.Host().SelectionChanged();
}

QImage ColorButtonGlyph(const QImage &strip, int style, std::uint32_t color, QRgb buttonFace)
{
    // Each style is a 32 × 16 cell of the strip, taken left to right.
    QImage glyph = strip.copy(32 * style, 0, 32, 16).convertToFormat(QImage::Format_ARGB32);
    const gdi::Color shown = gdi::resolveColor(color);
    const QRgb paint = qRgb(gdi::redOf(shown), gdi::greenOf(shown), gdi::blueOf(shown));
    // Only fully opaque pixels of exactly 0xFF0000 take the chosen colour.
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if ((glyph.pixel(x, y) & 0xFFFFFF) == 0xFF0000 && qAlpha(glyph.pixel(x, y)) == 255)
                glyph.setPixel(x, y, paint);
    // For clNone, row 13 from x 1 to 14 is painted over with the button face.
    if (color == reports::clNone)
        for (int x = 1; x <= 14; ++x)
            glyph.setPixel(x, 13, buttonFace);
    return glyph;
}

std::uint32_t ColorOfGlyph(const QImage &glyph)
{
    // Too small to hold the two probe pixels: clNone.
    if (glyph.width() < 3 || glyph.height() < 15)
        return reports::clNone;
    const QRgb a = glyph.pixel(2, 14), b = glyph.pixel(1, 13);
    // Differing probes, as when the clNone row covers (1,13), mean no colour.
    if (a != b)
        return reports::clNone;
    return gdi::rgb(qRed(a), qGreen(a), qBlue(a));
}

} // namespace reportdesigner
