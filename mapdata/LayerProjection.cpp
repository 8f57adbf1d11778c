/*
 * Converts a map layer's coordinates between the units its files store and the units the map
 * shows, through a projection built from the layer's settings. A definition text is assembled from
 * the layer's fields and set up through FProjectionLibrary into the shared handle FLayerProj,
 * alongside FLayerUnits. InitLayerProjection must come before the point and box conversions, which
 * do nothing without a handle, and FreeLayerProjection releases the handle afterwards. The stored
 * units are judged from the union of the per-block stored boxes: coordinates outside the degree
 * range are metres. Coordinates inside it are degrees, marked ambiguous when the projection also
 * serves them as metres. TakeStoredBlocks turns the stored blocks into shown blocks and the layer
 * extent, and FitFigure checks a newly drawn figure against the units the layer is shown in.
 */
#include "mapdata/MapDataCore.h"

#include "mapdata/LayerUnits.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ShpRecords.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

// Builds the parameter tail of a definition, each piece led by a space. A blank text piece or a
// number of exactly 0 is left out, so a zero k, x_0 or y_0 is never written. Example: projection
// "tmerc", ellipsoid "intl", longitude "30,5", k 1 and the other numbers 0 give " +proj=tmerc
// +ellps=intl +lon_0=30.5 +k=" followed by 1 as FloatToTextDot writes it.
QString projectionPieces(const QString &projection, const QString &ellipsoid, const QString &longitude,
                         const QString &latitude, double k, double x0, double y0)
{
    QString text;
    auto piece = [&](const char *key, const QString &value) {
        const QString v = value.trimmed();
        if (!v.isEmpty())
            text += QLatin1String(key) + v;
    };
    auto number = [&](const char *key, double value) {
        if (value != 0)
            text += QLatin1String(key) + MapFunctions::FloatToTextDot(value);
    };
    piece(" +proj=", projection);
    piece(" +ellps=", ellipsoid);
    // An angle typed with a decimal comma ("30,5") means 30.5; the library
    // would stop reading at the comma and take 30. Only the angle: pieces a
    // text carries after it ("+towgs84=...") keep their commas.
    auto angle = [](QString text) {
        text = text.trimmed();
        const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
        // With no whitespace, end is -1 and the whole trimmed text is scanned.
        for (qsizetype i = 0; i < (end < 0 ? text.size() : end); ++i)
            if (text[i] == u',')
                text[i] = u'.';
        return text;
    };
    piece(" +lon_0=", angle(longitude));
    piece(" +lat_0=", angle(latitude));
    number(" +k=", k);
    number(" +x_0=", x0);
    number(" +y_0=", y0);
    return text;
}

// Returns the layer's full definition, or an empty text when it has none usable. The layer's own
// text (VykProject with a nonblank StrProject) comes first, and the field pieces follow whenever
// Transform is set. A layer whose Transform has a blank projection or ellipsoid still gets its
// pieces appended when its own text qualifies. Standing alone, such a layer is refused.
QString layerProjectionDefinition(const TMapLayer &layer)
{
    const QString projection = layer.Projection.trimmed();
    const QString ellipsoid = layer.Ellipsoid.trimmed();
    const bool fullText = layer.VykProject && !layer.StrProject.trimmed().isEmpty();
    const bool fromFields = layer.Transform && !projection.isEmpty() && !ellipsoid.isEmpty();
    if (!fullText && !fromFields)
        return {};
    QString text = layer.VykProject ? layer.StrProject : QString();
    if (layer.Transform)
        text += projectionPieces(projection, ellipsoid, layer.Longitude, layer.Latitude, layer.Proj_K, layer.Proj_X,
                                 layer.Proj_Y);
    return text;
}

namespace mapdata {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;
// The distortion within which a projection serves: the zones and local
// systems keep to a few parts in ten thousand.
constexpr double workingDistortion = 0.002;

// Whether metres of the extent lie where the projection serves: every
// corner and the middle converts to a place of little distortion.
bool metresServed(const Box &e, IProjection &projection)
{
    // The four corners and the centre are each read as metres, taken back to angles by the
    // projection and tested; a single failing point decides against the extent.
    const double points[5][2] = {{e.XMin, e.YMin}, {e.XMin, e.YMax}, {e.XMax, e.YMin},
                                 {e.XMax, e.YMax}, {(e.XMin + e.XMax) / 2, (e.YMin + e.YMax) / 2}};
    for (const auto &pt : points) {
        double x = pt[0], y = pt[1];
        projection.inverse(x, y);
        double h = 0, k = 0;
        // A point that the inverse makes non-finite, or one where scale reports failure, counts as
        // not served.
        if (!std::isfinite(x) || !std::isfinite(y) || !projection.scale(x, y, h, k))
            return false;
        // h and k must both lie within 0.002 of 1: a scale of 1.0015 passes, and 0.997 fails. The
        // negated form also fails on NaN.
        if (!(std::fabs(h - 1) <= workingDistortion && std::fabs(k - 1) <= workingDistortion))
            return false;
    }
    return true;
}

// Judges a single point by the degree range: (37, 55) reads as degrees, and (500000, 6000000) as
// metres.
TStoredUnits byPoint(double x, double y)
{
    return fitsDegrees({x, y, x, y}) ? TStoredUnits::Degrees : TStoredUnits::Metres;
}

} // namespace

// A box reads as degrees only when both of its edges lie in range: longitude from -180 up to 360,
// and latitude within 90 either way.
bool fitsDegrees(const Box &b)
{
    // East of 180 some GPS programs count longitudes on to 360.
    return b.XMin >= -180 && b.XMax <= 360 && std::fabs(b.YMin) <= 90 && std::fabs(b.YMax) <= 90;
}

// No extent gives the default decision. Coordinates out of the degree range can only be metres.
// Coordinates in it are degrees, and ambiguous when the projection, reading them as metres, also
// serves them with little distortion.
UnitsDecision decideStoredUnits(const std::optional<Box> &extent, IProjection *projection)
{
    if (!extent)
        return {};
    if (!fitsDegrees(*extent))
        return {TStoredUnits::Metres, false};
    if (projection && metresServed(*extent, *projection))
        return {TStoredUnits::Degrees, true};
    return {TStoredUnits::Degrees, false};
}

// Works like decideStoredUnits, but a degree-range box with no projection to judge it stays
// ambiguous unless the layer's box spans more than 100000 on its longer side. Example: a layer of
// 0..500 by 0..800 reads either way and stays ambiguous, while one spanning 0..250000 cannot be a
// local plan, so degrees stand. A missing layer box also leaves the decision ambiguous.
UnitsDecision objectsUnits(const std::optional<Box> &objects, IProjection *judge, const std::optional<Box> &layer)
{
    const UnitsDecision d = decideStoredUnits(objects, judge);
    if (judge || d.units != TStoredUnits::Degrees)
        return d;
    // A local system's plan keeps within a few kilometres of its origin.
    constexpr double localPlanSpan = 100000;
    const bool farApart = layer && std::max(layer->XMax - layer->XMin, layer->YMax - layer->YMin) > localPlanSpan;
    return {TStoredUnits::Degrees, !farApart};
}

std::optional<Box> unionOfBlocks(const std::vector<TBlockExtent> &blocks)
{
    std::optional<Box> out;
    for (const TBlockExtent &b : blocks) {
        // An all-zero block was never grown and holds nothing; taking it would pull the union to
        // the origin. With no block holding anything, the result is empty.
        if (b.XMin == 0 && b.YMin == 0 && b.XMax == 0 && b.YMax == 0)
            continue;
        if (!out) {
            out = Box{b.XMin, b.YMin, b.XMax, b.YMax};
            continue;
        }
        out->XMin = std::min(out->XMin, b.XMin);
        out->YMin = std::min(out->YMin, b.YMin);
        out->XMax = std::max(out->XMax, b.XMax);
        out->YMax = std::max(out->YMax, b.YMax);
    }
    return out;
}

std::optional<measure::Ellipsoid> shownDegreesEllipsoid(TStoredUnits units, IProjection *projection,
                                                        IProjection *named)
{
    // An ellipsoid the projection cannot report leaves a default-constructed one, not an empty
    // optional.
    auto ellipsoidOf = [](IProjection *p) {
        measure::Ellipsoid e;
        double a = 0, f = 0;
        if (p && p->ellipsoid(a, f))
            e = {a, f};
        return e;
    };
    // Degrees are shown either through a projection over stored metres or, without a projection,
    // for a layer stored in degrees. The ellipsoid comes from whichever applies; any other case
    // shows metres and gives none.
    if (projection)
        return units == TStoredUnits::Metres ? std::optional(ellipsoidOf(projection)) : std::nullopt;
    return units == TStoredUnits::Degrees ? std::optional(ellipsoidOf(named)) : std::nullopt;
}

QString namedEllipsoidDefinition(const TMapLayer &layer)
{
    const QString ellipsoid = layer.Ellipsoid.trimmed();
    // Gives a plain longitude-latitude definition on the layer's ellipsoid, so degrees can be
    // measured without a projection; a blank ellipsoid gives an empty text.
    return ellipsoid.isEmpty() ? QString() : QStringLiteral(" +proj=longlat +ellps=") + ellipsoid;
}

// Takes stored coordinates to the other units on the map. Metres go through the inverse
// projection, come back in radians and are turned to degrees; degrees are turned to radians and go
// forward to metres. Unknown units are decided from this one point.
void storedToMap(IProjection &projection, TStoredUnits units, double &x, double &y)
{
    if (units == TStoredUnits::Unknown)
        units = byPoint(x, y);
    if (units == TStoredUnits::Metres) {
        projection.inverse(x, y);
        x *= degreesPerRadian;
        y *= degreesPerRadian;
    } else {
        x /= degreesPerRadian;
        y /= degreesPerRadian;
        projection.forward(x, y);
    }
}

// Undoes storedToMap, running each branch's steps in the opposite order.
void mapToStored(IProjection &projection, TStoredUnits units, double &x, double &y)
{
    // A layer of no points yet takes what the map shows around it: a map in
    // degrees makes the layer's own metres.
    if (units == TStoredUnits::Unknown)
        units = byPoint(x, y) == TStoredUnits::Degrees ? TStoredUnits::Metres : TStoredUnits::Degrees;
    if (units == TStoredUnits::Metres) {
        x /= degreesPerRadian;
        y /= degreesPerRadian;
        projection.forward(x, y);
    } else {
        projection.inverse(x, y);
        x *= degreesPerRadian;
        y *= degreesPerRadian;
    }
}

// Converts a stored box to the smallest map box around its converted outline, with unknown units
// judged from the whole box. A box none of whose corners converts to finite numbers is left as it
// was.
void storedBoxToMap(IProjection &projection, TStoredUnits units, Box &box)
{
    if (units == TStoredUnits::Unknown)
        units = fitsDegrees(box) ? TStoredUnits::Degrees : TStoredUnits::Metres;
    // Each sample keeps its stored point for halving and its converted point for the box; only
    // samples marked ok are taken into it.
    struct P {
        double x, y;     // stored
        double mx, my;   // on the map
        bool ok;
    };
    auto at = [&](double x, double y) {
        P p{x, y, x, y, false};
        storedToMap(projection, units, p.mx, p.my);
        p.ok = std::isfinite(p.mx) && std::isfinite(p.my);
        return p;
    };
    const P corners[4] = {at(box.XMin, box.YMin), at(box.XMax, box.YMin), at(box.XMax, box.YMax),
                          at(box.XMin, box.YMax)};
    bool started = false;
    Box out;
    auto take = [&](const P &p) {
        if (!p.ok)
            return;
        if (!started) {
            out = {p.mx, p.my, p.mx, p.my};
            started = true;
            return;
        }
        out.XMin = std::min(out.XMin, p.mx);
        out.YMin = std::min(out.YMin, p.my);
        out.XMax = std::max(out.XMax, p.mx);
        out.YMax = std::max(out.YMax, p.my);
    };
    for (const P &c : corners)
        take(c);
    if (!started)
        return;
    // A side is halved while its converted middle stands off the chord of
    // its converted ends by more than a ten-millionth of the box; what the
    // last halving left is added round the box.
    const double tolerance = 1e-7 * std::max(out.XMax - out.XMin, out.YMax - out.YMin);
    double pad = 0;
    auto side = [&](auto &&self, const P &a, const P &b, int depth) -> void {
        const P m = at((a.x + b.x) / 2, (a.y + b.y) / 2);
        take(m);
        // Without finite ends and middle no chord can be measured, so the side is not refined
        // further.
        if (!a.ok || !b.ok || !m.ok)
            return;
        const double off = std::max(std::fabs(m.mx - (a.mx + b.mx) / 2), std::fabs(m.my - (a.my + b.my) / 2));
        if (off <= tolerance)
            return;
        // At depth 12 a piece is a 4096th of its side. Any deviation still above the tolerance
        // there is not chased further but kept as padding on every side.
        if (depth == 12) {
            pad = std::max(pad, off);
            return;
        }
        self(self, a, m, depth + 1);
        self(self, m, b, depth + 1);
    };
    for (int k = 0; k < 4; ++k)
        side(side, corners[k], corners[(k + 1) % 4], 0);
    box = {out.XMin - pad, out.YMin - pad, out.XMax + pad, out.YMax + pad};
}

} // namespace mapdata

// Sets up the shared handle for one layer and records the layer's effective stored units. The
// result tells whether a projection is now in place; a definition the library refuses leaves a
// null handle.
bool MapDataCore::InitLayerProjection(int layer)
{
    if (!validLayer(layer))
        return false;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString definition = layerProjectionDefinition(L);
    if (definition.isEmpty())
        return false; // the layer has no projection: the handle is not touched
    // A refused definition leaves the layer unprojected for this pass, silently.
    FLayerProj = FProjectionLibrary ? FProjectionLibrary->setUp(definition, FWorkDir) : nullptr;
    // Set only when a definition exists: with none, both the handle and the units keep what an
    // earlier call left.
    FLayerUnits = L.Stored.effective();
    return FLayerProj != nullptr;
}

void MapDataCore::ProjectLayerPoint(double &x, double &y)
{
    if (FLayerProj)
        mapdata::storedToMap(*FLayerProj, FLayerUnits, x, y);
}

// Without a projection the box stays in stored units, which are then the map units.
void MapDataCore::ProjectLayerBox(double &xMin, double &yMin, double &xMax, double &yMax)
{
    if (!FLayerProj)
        return;
    mapdata::Box b{xMin, yMin, xMax, yMax};
    mapdata::storedBoxToMap(*FLayerProj, FLayerUnits, b);
    xMin = b.XMin;
    yMin = b.YMin;
    xMax = b.XMax;
    yMax = b.YMax;
}

void MapDataCore::UnprojectLayerPoint(double &x, double &y)
{
    if (FLayerProj)
        mapdata::mapToStored(*FLayerProj, FLayerUnits, x, y);
}

// Answers which ellipsoid measures the degrees the map shows for the layer, or none when the map
// shows metres. The projections are set up here and released on return, leaving FLayerProj alone.
// The named ellipsoid is tried only when no projection could be set up.
std::optional<measure::Ellipsoid> MapDataCore::ShownDegreesEllipsoid(int layer)
{
    if (!validLayer(layer))
        return std::nullopt;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    auto setUp = [&](const QString &definition) {
        return definition.isEmpty() || !FProjectionLibrary ? nullptr : FProjectionLibrary->setUp(definition, FWorkDir);
    };
    const QString definition = layerProjectionDefinition(L);
    // A layer of metres without a projection is shown in metres: nothing to
    // set up (the ruler asks at every move of the mouse).
    if (definition.isEmpty() && L.Stored.effective() != TStoredUnits::Degrees)
        return std::nullopt;
    const std::unique_ptr<IProjection> projection = setUp(definition);
    const std::unique_ptr<IProjection> named = projection ? nullptr : setUp(mapdata::namedEllipsoidDefinition(L));
    return mapdata::shownDegreesEllipsoid(L.Stored.effective(), projection.get(), named.get());
}

// Judges the layer's stored units from its stored blocks and records units and ambiguity. The
// result tells whether the effective units changed, which means every shown block must be
// converted again.
bool MapDataCore::DecideLayerUnits(int layer)
{
    if (!validLayer(layer))
        return false;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const TStoredUnits before = L.Stored.effective();
    // Metres or degrees is the question of a projection: without one the
    // extent alone says it.
    IProjection *projection = layerProjectionDefinition(L).isEmpty() ? nullptr : FLayerProj.get();
    const mapdata::UnitsDecision d = mapdata::decideStoredUnits(mapdata::unionOfBlocks(L.Stored.StoredBlocks), projection);
    L.Stored.Units = d.units;
    L.Stored.Ambiguous = d.ambiguous;
    // The word of the user holds for as long as the layer is one to ask about.
    if (!d.ambiguous)
        L.Stored.Answer = TStoredUnits::Unknown;
    FLayerUnits = L.Stored.effective();
    return FLayerUnits != before;
}

namespace {

// The stored boxes of a layer's live objects, by block.
std::vector<TBlockExtent> storedBlocks(MapDataCore &core, int layer)
{
    const TMapLayer &L = core.Project().Layers[static_cast<size_t>(layer)];
    const size_t n = L.Objects.size(), size = core.blockSize();
    // Objects fall into blocks of blockSize by index. n / size + 1 always gives at least one
    // block, and the last one stays empty when n is a multiple of size: with n 200 and size 100
    // there are three blocks, the last empty.
    std::vector<TBlockExtent> blocks(n / size + 1);
    for (size_t i = 0; i < n; ++i) {
        if (L.Objects[i].Deleted)
            continue;
        // The box comes from the journal's version where the journal holds the object; an object
        // with no box adds nothing.
        if (const std::optional<TBlockExtent> b = core.StoredBox(layer, static_cast<int>(i), true)) {
            TBlockExtent &block = blocks[i / size];
            growBox(block.XMin, block.YMin, block.XMax, block.YMax, b->XMin, b->YMin, b->XMax, b->YMax);
        }
    }
    return blocks;
}

} // namespace

std::optional<mapdata::Box> MapDataCore::StoredLayerExtent(int layer)
{
    if (!validLayer(layer))
        return std::nullopt;
    return mapdata::unionOfBlocks(storedBlocks(*this, layer));
}

// Rebuilds the stored blocks from every live object, then decides the units; the blocks must be in
// place first because DecideLayerUnits reads them. Freeing the handle before and after keeps
// another layer's projection from being used or left behind.
void MapDataCore::RefreshStoredUnits(int layer)
{
    if (!validLayer(layer))
        return;
    FProject.Layers[static_cast<size_t>(layer)].Stored.StoredBlocks = storedBlocks(*this, layer);
    FreeLayerProjection();
    InitLayerProjection(layer);
    DecideLayerUnits(layer);
    FreeLayerProjection();
}

// Recomputes only the listed blocks from the files and keeps each block's Damaged flag. It then
// hands the whole set to TakeStoredBlocks with the list, so only those blocks are shown anew. An
// index past the blocks is skipped, and blocks are added to cover the current object count.
void MapDataCore::RefreshStoredBlocks(int layer, const std::vector<size_t> &blocks)
{
    if (!validLayer(layer))
        return;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const size_t n = L.Objects.size(), size = blockSize();
    std::vector<TBlockExtent> stored = L.Stored.StoredBlocks;
    if (stored.size() < n / size + 1)
        stored.resize(n / size + 1);
    // The files once for the pass: each look checks the file on the disk.
    mapdata::KeptFile *shpFile = LayerRecordFile(layer);
    const QByteArrayView fileHead = shpFile ? shpFile->head() : QByteArrayView();
    shp::FileHeader header;
    // An unreadable layer header leaves every listed block empty, since no shape type is known to
    // read by, and the journal is then not opened.
    const bool readable = shp::decodeFileHeader(fileHead.data(), fileHead.size(), header);
    mapdata::KeptFile *journal = readable ? JournalRecordFile() : nullptr;
    for (const size_t b : blocks) {
        if (b >= stored.size())
            continue;
        TBlockExtent box;
        box.Damaged = stored[b].Damaged;
        for (size_t i = b * size; i < std::min(n, (b + 1) * size); ++i) {
            if (L.Objects[i].Deleted)
                continue;
            if (!readable)
                break;
            if (const std::optional<TBlockExtent> r = storedBoxIn(L, static_cast<int>(i), shpFile, journal, header.ShapeType))
                growBox(box.XMin, box.YMin, box.XMax, box.YMax, r->XMin, r->YMin, r->XMax, r->YMax);
        }
        stored[b] = box;
    }
    TakeStoredBlocks(layer, std::move(stored), &blocks);
}

// Lists up to limit objects whose own boxes decideStoredUnits judges as plain degrees. Only metres
// layers with a projection and no ambiguity are searched. The handle is set up for the pass and
// freed before return.
std::vector<int> MapDataCore::DegreesAmongMetres(int layer, size_t limit)
{
    std::vector<int> out;
    if (!validLayer(layer))
        return out;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    if (L.Stored.effective() != TStoredUnits::Metres || L.Stored.Ambiguous || layerProjectionDefinition(L).isEmpty())
        return out;
    FreeLayerProjection();
    if (!InitLayerProjection(layer))
        return out;
    const size_t n = L.Objects.size(), size = blockSize();
    for (size_t b = 0; b < L.Stored.StoredBlocks.size() && out.size() < limit; ++b) {
        const TBlockExtent &block = L.Stored.StoredBlocks[b];
        // A block lying wholly outside the degree range can hold no such object, so its records
        // are not read.
        if (block.XMax < -180 || block.XMin > 360 || block.YMax < -90 || block.YMin > 90)
            continue;
        for (size_t i = b * size; i < std::min(n, (b + 1) * size) && out.size() < limit; ++i) {
            if (L.Objects[i].Deleted)
                continue;
            const std::optional<TBlockExtent> r = StoredBox(layer, static_cast<int>(i), true);
            // A missing box, or an all-zero one for a record the map does not show, is passed
            // over.
            if (!r || (r->XMin == 0 && r->YMin == 0 && r->XMax == 0 && r->YMax == 0))
                continue;
            const mapdata::Box box{r->XMin, r->YMin, r->XMax, r->YMax};
            if (!mapdata::fitsDegrees(box))
                continue;
            const mapdata::UnitsDecision d = mapdata::decideStoredUnits(box, FLayerProj.get());
            if (d.units == TStoredUnits::Degrees && !d.ambiguous)
                out.push_back(static_cast<int>(i));
        }
    }
    FreeLayerProjection();
    return out;
}

// Decides whether a drawn figure's coordinates match the units the layer is shown in. The default
// fit is returned when they match, when either side cannot be told, or when the layer has no
// points. Stored means a projected layer got its stored units, to be converted; Other means an
// unprojected layer got units it does not hold.
MapDataCore::FigureFit MapDataCore::FitFigure(int layer, const mapdata::Box &figure)
{
    FigureFit out;
    if (!validLayer(layer))
        return out;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    // A layer of no points takes what it is given.
    const std::optional<mapdata::Box> stored = mapdata::unionOfBlocks(L.Stored.StoredBlocks);
    if (!stored)
        return out;
    // The figure and the layer together give the span that objectsUnits weighs against a local
    // plan.
    const mapdata::Box around{std::min(stored->XMin, figure.XMin), std::min(stored->YMin, figure.YMin),
                              std::max(stored->XMax, figure.XMax), std::max(stored->YMax, figure.YMax)};
    FreeLayerProjection();
    const bool projected = InitLayerProjection(layer);
    // What the map shows the layer in: through a projection the other units
    // than it stores (none while the user has not said what a layer that
    // reads both ways holds); without one what it holds.
    TStoredUnits shown = TStoredUnits::Unknown;
    if (projected) {
        if (!L.Stored.Ambiguous || L.Stored.Answer != TStoredUnits::Unknown)
            shown = L.Stored.effective() == TStoredUnits::Degrees ? TStoredUnits::Metres : TStoredUnits::Degrees;
    } else if (const mapdata::UnitsDecision d = mapdata::objectsUnits(stored, nullptr, around); !d.ambiguous) {
        shown = d.units;
    }
    // Taken before the handle is freed, so with a projection the figure is judged by it too.
    // Example: a projected layer storing metres is shown in degrees; a figure at 500000, 6000000
    // reads as metres, differs and gives Stored.
    const mapdata::UnitsDecision f = mapdata::objectsUnits(figure, FLayerProj.get(), around);
    FreeLayerProjection();
    if (shown == TStoredUnits::Unknown || f.ambiguous || f.units == TStoredUnits::Unknown || f.units == shown)
        return out;
    // Through a projection the units it is not shown in are those it stores.
    return {projected ? FigureFit::Stored : FigureFit::Other, f.units};
}

// Checks the figure being drawn against the layer. A figure in units the layer cannot take is
// recorded by number in left and refused. One in a projected layer's stored units is converted to
// map units in place. An empty figure always fits.
bool MapDataCore::figureFits(int layer, FiguresLeftOut &left, int number)
{
    if (FNewObject.Points.empty())
        return true;
    const TShpPoint &first = FNewObject.Points.front().Point;
    mapdata::Box box{first.X, first.Y, first.X, first.Y};
    for (const TNewPoint &p : FNewObject.Points) {
        box.XMin = std::min(box.XMin, p.Point.X);
        box.YMin = std::min(box.YMin, p.Point.Y);
        box.XMax = std::max(box.XMax, p.Point.X);
        box.YMax = std::max(box.YMax, p.Point.Y);
    }
    const FigureFit fit = FitFigure(layer, box);
    if (fit.Fit == FigureFit::Other) {
        left.Numbers.push_back(number);
        // left.Units takes the units of the latest refused figure.
        left.Units = fit.Units;
        return false;
    }
    if (fit.Fit == FigureFit::Stored)
        FigureFromStored(layer);
    return true;
}

// Reports the refused figures as one error: up to 10 numbers, with a trailing note when there are
// more. It then names the figures' units against the layer's opposite units and ends with outcome.
// An empty list or an invalid layer reports nothing.
void MapDataCore::sayFiguresLeftOut(const FiguresLeftOut &left, int layer, const QString &objects,
                                    const QString &outcome)
{
    if (left.Numbers.empty() || !validLayer(layer))
        return;
    constexpr size_t listed = 10;
    QStringList numbers;
    for (size_t k = 0; k < std::min(left.Numbers.size(), listed); ++k)
        numbers << QString::number(left.Numbers[k]);
    const QString degrees = QStringLiteral("в градусах (долгота и широта)"), metres = QStringLiteral("в метрах");
    const bool inDegrees = left.Units == TStoredUnits::Degrees;
    FNotices.error(objects + u' ' + numbers.join(QStringLiteral(", ")) +
                   (left.Numbers.size() > listed ? QStringLiteral(" и другие") : QString()) + u' ' +
                   (inDegrees ? degrees : metres) + QStringLiteral(", а координаты слоя \"") +
                   FProject.Layers[static_cast<size_t>(layer)].Name + QStringLiteral("\" - ") +
                   (inDegrees ? metres : degrees) + QStringLiteral(": ") + outcome);
}

// Converts each point of the figure being drawn from the layer's stored units to map units through
// mapdata::LayerUnits.
void MapDataCore::FigureFromStored(int layer)
{
    mapdata::LayerUnits units(*this, layer);
    for (TNewPoint &p : FNewObject.Points)
        units.toMap(p.Point.X, p.Point.Y);
}

// Installs new stored blocks and refreshes the shown blocks and the layer extent from them. Only
// the listed blocks are converted, unless the units decision changes; then every block is.
void MapDataCore::TakeStoredBlocks(int layer, std::vector<TBlockExtent> stored, const std::vector<size_t> *blocks)
{
    if (!validLayer(layer))
        return;
    TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    L.Stored.StoredBlocks = std::move(stored);
    FreeLayerProjection();
    InitLayerProjection(layer);
    if (DecideLayerUnits(layer))
        blocks = nullptr;
    const std::vector<TBlockExtent> &from = L.Stored.StoredBlocks;
    if (L.Blocks.size() < from.size())
        L.Blocks.resize(from.size());
    auto show = [&](size_t b) {
        if (b >= from.size())
            return;
        TBlockExtent box = from[b];
        // Damaged is kept from the shown block, not taken from the stored one.
        box.Damaged = L.Blocks[b].Damaged;
        // A never-grown all-zero box stays zero: converted, it would land at some far point and
        // stretch the extent.
        const bool unset = box.XMin == 0 && box.YMin == 0 && box.XMax == 0 && box.YMax == 0;
        if (!unset)
            ProjectLayerBox(box.XMin, box.YMin, box.XMax, box.YMax);
        L.Blocks[b] = box;
    };
    if (blocks)
        for (const size_t b : *blocks)
            show(b);
    else
        for (size_t b = 0; b < from.size(); ++b)
            show(b);
    FreeLayerProjection();
    // The extent of what the blocks hold.
    if (const std::optional<mapdata::Box> e = mapdata::unionOfBlocks(L.Blocks)) {
        L.MtMinX = e->XMin;
        L.MtMinY = e->YMin;
        L.MtMaxX = e->XMax;
        L.MtMaxY = e->YMax;
        L.MtMinZ = L.MtMaxZ = 0;
        L.CenterX = L.MtMinX + (L.MtMaxX - L.MtMinX) / 2;
        L.CenterY = L.MtMinY + (L.MtMaxY - L.MtMinY) / 2;
    }
}
