#include "reports/model/BandLayout.h"

#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace reports {

namespace {

BandView *asBand(const View *view)
{
    return view && view->ObjectType == 2 ? dynamic_cast<BandView *>(const_cast<View *>(view)) : nullptr;
}

int bottomOf(const View &v) { return v.Top + std::max(v.Height, 0); }

// How far down from a band's top an object it holds reaches; one put on the
// band's bottom fits whatever the band's height.
int reachIn(const View &object, int bandTop)
{
    return object.BandAlign == baBottom ? 0 : object.Top + object.Height - bandTop;
}

// Of two bands holding one object, the one the object belongs to: the one
// starting lower; at one top the one the build takes first.
bool startsLower(const BandView &a, int aIndex, const BandView &b, int bIndex)
{
    if (a.Top != b.Top)
        return a.Top > b.Top;
    if (a.GetBandType() != b.GetBandType())
        return a.GetBandType() < b.GetBandType();
    return aIndex < bIndex;
}

struct IndexedBand {
    BandView *band;
    int index;
};

std::vector<IndexedBand> rowBands(const Page &page)
{
    std::vector<IndexedBand> bands;
    for (size_t i = 0; i < page.Objects.size(); ++i)
        if (IsRowBand(page.Objects[i].get()))
            bands.push_back({asBand(page.Objects[i].get()), static_cast<int>(i)});
    return bands;
}

BandView *holder(const std::vector<IndexedBand> &bands, const View &object)
{
    if (asBand(&object))
        return nullptr;
    const IndexedBand *best = nullptr;
    for (const IndexedBand &b : bands)
        if (object.Top >= b.band->Top && object.Top <= bottomOf(*b.band)
            && (!best || startsLower(*b.band, b.index, *best->band, best->index)))
            best = &b;
    return best ? best->band : nullptr;
}

} // namespace

bool IsRowBand(const View *view)
{
    const BandView *band = asBand(view);
    return band && !band->IsCross();
}

std::vector<BandView *> RowBandsDown(const Page &page)
{
    std::vector<IndexedBand> bands = rowBands(page);
    std::stable_sort(bands.begin(), bands.end(), [](const IndexedBand &a, const IndexedBand &b) {
        return a.band->Top != b.band->Top ? a.band->Top < b.band->Top
                                          : a.band->GetBandType() < b.band->GetBandType();
    });
    std::vector<BandView *> out;
    out.reserve(bands.size());
    for (const IndexedBand &b : bands)
        out.push_back(b.band);
    return out;
}

BandView *BandOfObject(const Page &page, const View &object)
{
    return holder(rowBands(page), object);
}

std::vector<View *> ObjectsOfBand(const Page &page, const BandView &band)
{
    const std::vector<IndexedBand> bands = rowBands(page);
    std::vector<View *> out;
    for (const auto &o : page.Objects)
        if (holder(bands, *o) == &band)
            out.push_back(o.get());
    return out;
}

int LowestBandHeight(const Page &page, const BandView &band)
{
    int lowest = 0;
    for (const View *o : ObjectsOfBand(page, band))
        lowest = std::max(lowest, reachIn(*o, band.Top));
    return lowest;
}

int LowestRuntimeHeight(const Page &page, const Band &band)
{
    int lowest = 0;
    for (const auto &o : page.Objects)
        if (o->ParentBand == &band)
            lowest = std::max(lowest, reachIn(*o, 0));
    return lowest;
}

// ---------------------------------------------------------------------------
// The designer's changes

BandLayoutBefore::BandLayoutBefore(const Page &page)
{
    const std::vector<IndexedBand> bands = rowBands(page);
    places_.reserve(page.Objects.size());
    for (const auto &o : page.Objects)
        places_.push_back({o.get(), o->Left, o->Top, o->Width, o->Height, holder(bands, *o)});
}

const BandLayoutBefore::Place *BandLayoutBefore::PlaceOf(const View *view) const
{
    for (const Place &p : places_)
        if (p.view == view)
            return &p;
    return nullptr;
}

void RestoreBandLayout(const BandLayoutBefore &before)
{
    for (const auto &p : before.Places()) {
        p.view->Left = p.left;
        p.view->Top = p.top;
        p.view->Width = p.width;
        p.view->Height = p.height;
    }
}

BandRefusal SettleBandChange(Page &page, const BandLayoutBefore &before, int pageBottom, const BeforePush &beforePush)
{
    BandRefusal refusal;
    const std::vector<BandView *> bands = RowBandsDown(page);
    auto changed = [&](const BandView *b) {
        const BandLayoutBefore::Place *p = before.PlaceOf(b);
        return !p || p->top != b->Top || p->height != b->Height;
    };
    std::vector<const View *> pushedAll;
    auto pushed = [&](const BandView *b) { return std::find(pushedAll.begin(), pushedAll.end(), b) != pushedAll.end(); };

    // Each changed band still holds what it held, where it holds it now: no
    // object of it above its top, and none reaching further below its
    // bottom than before the change (an object that overhung it may still).
    for (BandView *b : bands) {
        if (!changed(b))
            continue;
        const BandLayoutBefore::Place *was = before.PlaceOf(b);
        int lowest = 0, lowestBefore = 0, highest = INT_MAX;
        for (const auto &p : before.Places())
            if (p.band == b) {
                lowest = std::max(lowest, reachIn(*p.view, b->Top));
                if (was)
                    lowestBefore = std::max(lowestBefore,
                                            p.view->BandAlign == baBottom ? 0 : p.top + p.height - was->top);
                highest = std::min(highest, p.view->Top);
            }
        if (highest < b->Top && (!was || highest >= was->top)) {
            refusal.reason = BandRefusal::TopBelowObjects;
            refusal.band = b;
            refusal.bound = highest;
            return refusal;
        }
        // A band a file left lower than its objects may grow towards them
        // a step at a time (Shift+Down); only a change that leaves it lower
        // than before is refused.
        const int overhang = lowest - b->Height, overhangBefore = was ? lowestBefore - was->height : 0;
        if ((b->Height < 0 && (!was || b->Height < was->height)) || (overhang > 0 && overhang > overhangBefore)) {
            refusal.reason = BandRefusal::BelowObjects;
            refusal.band = b;
            refusal.bound = std::max(lowest, 0);
            return refusal;
        }
    }

    // A band grown over the bands below pushes them down, and what lies
    // below them, by its growth: the room between them stays.
    for (BandView *b : bands) {
        const BandLayoutBefore::Place *p = before.PlaceOf(b);
        if (!p || p->top != b->Top)
            continue;
        const int oldBottom = p->top + std::max(p->height, 0), newBottom = bottomOf(*b);
        if (newBottom <= oldBottom)
            continue;
        // The first band that began below this one and now lies under it.
        const BandView *next = nullptr;
        for (const BandView *n : bands) {
            const BandLayoutBefore::Place *np = before.PlaceOf(n);
            if (n == b || !np || np->top <= p->top || n->Top >= newBottom)
                continue;
            if (!next || n->Top < next->Top)
                next = n;
        }
        if (!next)
            continue;
        const int from = next->Top;
        const int delta = from >= oldBottom ? newBottom - oldBottom : newBottom - from;
        std::vector<View *> moving;
        for (const auto &place : before.Places()) {
            View *v = place.view;
            if (v == b || (asBand(v) && !IsRowBand(v)))
                continue;
            // A band goes by its top, its objects with it; an object of no
            // band by its own.
            const View *by = asBand(v) || !place.band ? v : place.band;
            if (by != b && place.band != b && by->Top >= from)
                moving.push_back(v);
        }
        if (beforePush)
            beforePush(moving);
        for (View *v : moving) {
            v->Top += delta;
            pushedAll.push_back(v);
        }
    }

    // No changed band lies on another, and none was pushed past the page's
    // foot, out of the author's sight.
    const std::vector<BandView *> down = RowBandsDown(page);
    int reach = INT_MIN;
    const BandView *reaching = nullptr;
    for (const BandView *b : down) {
        if (reaching && b->Top < reach && (changed(b) || changed(reaching))) {
            refusal.reason = BandRefusal::OntoBand;
            refusal.band = changed(b) ? b : reaching;
            refusal.other = changed(b) ? reaching : b;
            return refusal;
        }
        if (bottomOf(*b) > pageBottom && pushed(b)) {
            refusal.reason = BandRefusal::PastPage;
            refusal.band = b;
            return refusal;
        }
        if (bottomOf(*b) > reach) {
            reach = bottomOf(*b);
            reaching = b;
        }
    }
    return refusal;
}

// ---------------------------------------------------------------------------
// A template as it is built

void NormalizeBandLayout(Page &page)
{
    const std::vector<IndexedBand> indexed = rowBands(page);
    if (indexed.empty())
        return;
    // Who holds what, and the band above each object, as the author laid
    // them out.
    std::unordered_map<const View *, BandView *> holders, above;
    const std::vector<BandView *> bands = RowBandsDown(page);
    for (const auto &o : page.Objects) {
        if (asBand(o.get()))
            continue;
        holders[o.get()] = holder(indexed, *o);
        BandView *a = nullptr;
        for (BandView *b : bands)
            if (b->Top <= o->Top)
                a = b;
        above[o.get()] = a;
    }

    std::unordered_map<const BandView *, int> shift;
    int reach = INT_MIN;
    for (BandView *b : bands) {
        int lowest = 0;
        for (const auto &[o, h] : holders)
            if (h == b)
                lowest = std::max(lowest, reachIn(*o, b->Top));
        b->Height = std::max(b->Height, lowest);
        // Below everything above it, by a unit: an object on the line
        // between two bands would belong to both.
        const int delta = reach != INT_MIN && b->Top <= reach ? reach + 1 - b->Top : 0;
        b->Top += delta;
        shift[b] = delta;
        reach = std::max(reach, bottomOf(*b));
    }
    for (const auto &o : page.Objects) {
        if (asBand(o.get()))
            continue;
        const BandView *h = holders[o.get()];
        const BandView *by = h ? h : above[o.get()];
        if (by)
            o->Top += shift[by];
    }
}

} // namespace reports
