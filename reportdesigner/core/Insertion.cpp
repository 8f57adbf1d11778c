/*
 * Works out what a new object or band gets on a page: a text object's default size, a band's base
 * name from its type name, the bands' place in the page's object list, the band types the
 * band-type dialog may offer, and the box of a drawn line. The functions are independent;
 * RestoreBandOrder and EnabledBandTypes read band types through GetBandType on objects that IsBand
 * accepts.
 */
#include "reportdesigner/core/Insertion.h"

#include <algorithm>
#include <cstdlib>

namespace reportdesigner {

QSize DefaultObjectSize(int gridSize, int fontSize)
{
    int width = gridSize == 18 ? 108 : 96;
    int height = gridSize == 18 ? 18 : 20;
    // The font size overrides the grid's height: grid 18 with a 12-point font gives 108 x 20, any
    // other grid with 10 points 96 x 20.
    if (fontSize == 12 || fontSize == 13)
        height = 20;
    else if (fontSize >= 14 && fontSize <= 16)
        height = 24;
    return QSize(width, height);
}

QString BandBaseName(const QStringList &bandTypeNames, int type)
{
    // value() gives an empty string for a type outside the list, and that comes back as the name.
    QString name = bandTypeNames.value(type);
    const int blank = name.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        name.remove(blank, 1);
        // After the removal the blank's index holds the next letter; a trailing blank leaves none,
        // hence the size check.
        if (blank < name.size())
            name[blank] = name[blank].toUpper();
    }
    return name;
}

void RestoreBandOrder(TfrPage &page)
{
    auto &objects = page.Objects;
    // Bands first, in their order (a stable partition keeps both halves' order).
    const auto bandsEnd = std::stable_partition(objects.begin(), objects.end(),
                                                [](const auto &o) { return IsBand(o.get()); });
    const int bands = static_cast<int>(bandsEnd - objects.begin());
    // The cast is unchecked, valid only for indices below bands, which all hold bands after the
    // partition.
    auto typeOf = [&](int i) { return static_cast<TfrBandView *>(objects[i].get())->GetBandType(); };
    auto moveTo = [&](int from, int to) {
        auto held = std::move(objects[from]);
        objects.erase(objects.begin() + from);
        objects.insert(objects.begin() + to, std::move(held));
    };
    // Only the first Overlay band moves; the bands ahead of it shift up one, staying inside the
    // band block.
    for (int i = 0; i < bands; ++i)
        if (typeOf(i) == reports::btOverlay) {
            moveTo(i, 0);
            break;
        }
    // Each cross band in turn to the end of the band block: they end up last
    // in their relative order.
    std::vector<TfrView *> cross;
    // Cross bands are gathered as pointers because each move shifts indices; each one is looked up
    // again before it moves.
    for (int i = 0; i < bands; ++i)
        if (IsCrossBandType(typeOf(i)))
            cross.push_back(objects[i].get());
    for (TfrView *band : cross) {
        const auto at = std::find_if(objects.begin(), objects.begin() + bands,
                                     [band](const auto &o) { return o.get() == band; });
        // After the erase the band block spans bands - 1 slots, so inserting at bands - 1 puts the
        // band right after all others.
        moveTo(static_cast<int>(at - objects.begin()), bands - 1);
    }
}

std::array<bool, 22> EnabledBandTypes(const TfrPage &page, bool subreportPage)
{
    std::array<bool, 22> present{};
    for (const auto &o : page.Objects)
        if (IsBand(o.get())) {
            const int type = static_cast<const TfrBandView *>(o.get())->GetBandType();
            // Types outside 0 to 21 are ignored and disable nothing.
            if (type >= 0 && type < 22)
                present[type] = true;
        }
    std::array<bool, 22> enabled{};
    for (int type = 0; type < 22; ++type) {
        const bool repeatable = (type >= 4 && type <= 12) || type == 16 || type == 17 || type == 21;
        // A page with a type-2 band no longer offers type 2, while type 5 stays offered however
        // many exist.
        enabled[type] = repeatable || !present[type];
        // This overrides even the repeatable types 16 and 17.
        if (subreportPage && ((type >= 0 && type <= 3) || (type >= 14 && type <= 17)))
            enabled[type] = false;
    }
    return enabled;
}

bool IsSubreportPage(const TfrReport &report, int pageIndex)
{
    // Every page is scanned, including the page itself, and the dynamic_cast guards the ObjectType
    // test.
    for (const auto &page : report.Pages)
        for (const auto &o : page->Objects)
            if (o->ObjectType == gtSubReport)
                if (auto *sub = dynamic_cast<const TfrSubReportView *>(o.get()); sub && sub->PageIndex == pageIndex)
                    return true;
    return false;
}

ObjectBox NormalizeLine(const gdi::Rect &r)
{
    ObjectBox box{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // The start moves to r.right only when the line is wider than high: from (100, 50) to (40, 60)
    // gives width 60, height 10, so Left becomes 40.
    if (box.Width < 0) {
        box.Width = -box.Width;
        if (std::abs(box.Height) < box.Width)
            box.Left = r.right;
    }
    // Width is already positive here: from (50, 100) to (60, 20) gives height 80 over width 10, so
    // Top becomes 20.
    if (box.Height < 0) {
        box.Height = -box.Height;
        if (box.Width < box.Height)
            box.Top = r.bottom;
    }
    return box;
}

} // namespace reportdesigner
