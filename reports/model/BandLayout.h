#pragma once
// The bands of a report page that run across it (every band but the cross
// bands, which run down it) lie one below the other, and each holds the
// objects whose tops lie in its strip. A band laid over the one below took
// that band's objects into its own strip (the records of a data band printed
// nowhere), and a band made lower than its objects (or of a negative height)
// held none of them, so that they printed once instead of on every record.
//
// Every road into a band's height or place goes through here: the designer's
// changes are settled or refused (SettleBandChange), a template as it comes
// to be built is laid out anew (NormalizeBandLayout), and a script's height
// of a band while it prints is held to its objects (LowestRuntimeHeight).

#include <functional>
#include <vector>

namespace reports {

class Band;
class BandView;
class Page;
class View;

// A band whose strip runs across the page.
bool IsRowBand(const View *view);

// The row bands of a page from the top down; bands of one top in the order
// the build takes them (by type, then as the page lists them).
std::vector<BandView *> RowBandsDown(const Page &page);

// The band holding an object: of the row bands whose strip (from its top to
// its bottom, both included; a band of a negative height its top alone)
// holds the object's top, the one starting lowest. A band laid over another
// so holds only what lies above the other's top. None for a band and for an
// object outside every strip.
BandView *BandOfObject(const Page &page, const View &object);

// The objects the band holds.
std::vector<View *> ObjectsOfBand(const Page &page, const BandView &band);

// The least height that holds the band's objects: from its top to the
// lowest bottom among them, 0 without objects.
int LowestBandHeight(const Page &page, const BandView &band);

// The least height of a band of the page being printed: the lowest bottom
// of the objects it prints as its own (their tops relative to the band).
int LowestRuntimeHeight(const Page &page, const Band &band);

// The places of a page's objects before the designer changes them, and the
// band holding each.
class BandLayoutBefore {
public:
    explicit BandLayoutBefore(const Page &page);

    struct Place {
        View *view = nullptr;
        int left = 0, top = 0, width = 0, height = 0;
        BandView *band = nullptr; // the row band holding it
    };
    const std::vector<Place> &Places() const { return places_; }
    const Place *PlaceOf(const View *view) const;

private:
    std::vector<Place> places_;
};

// What keeps a change from standing.
struct BandRefusal {
    enum Reason {
        None,
        // A band lower than its objects reach, or of a negative height.
        BelowObjects,
        // A band whose top went below the top of an object it holds.
        TopBelowObjects,
        // A band laid onto another.
        OntoBand,
        // A band pushed past the page's foot.
        PastPage,
    };
    Reason reason = None;
    const BandView *band = nullptr;
    const BandView *other = nullptr; // OntoBand: the band it would lie on
    int bound = 0; // BelowObjects: the least height; TopBelowObjects: the highest top
    explicit operator bool() const { return reason != None; }
};

// After a change of the page that `before` took: a band that grew over the
// bands below it pushes them down, with the objects they hold and those
// lying below them, by as much as it grew (the room between them stays);
// `beforePush` is told the objects about to be pushed. A band that no longer
// holds its objects, one laid onto another band or one pushed past
// `pageBottom` is refused: the page is left as it then is, for the caller to
// put back (RestoreBandLayout).
using BeforePush = std::function<void(const std::vector<View *> &objects)>;
BandRefusal SettleBandChange(Page &page, const BandLayoutBefore &before, int pageBottom,
                             const BeforePush &beforePush = {});

// Puts every object that `before` took back in its place.
void RestoreBandLayout(const BandLayoutBefore &before);

// A template as it is built: each row band as high as its objects reach at
// least, and a band laid over another moved below it with the objects it
// holds; an object outside every band keeps its place below the band above
// it.
void NormalizeBandLayout(Page &page);

} // namespace reports
