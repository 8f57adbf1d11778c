#pragma once
// The rings of polygons as the shapefile format keeps them: every ring
// closed (its first point repeated at its end), at least three corners that
// enclose an area, outer rings clockwise and holes counter-clockwise. A
// closed ring stores its first corner twice; the edits here treat the two
// points as the one corner they are, so that an edit of a ring's first
// corner, of its closing point or of a neighbour's corner keeps the ring
// closed. Lines keep at least two points.

#include "mapdata/MapTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rings {

// The fewest corners a ring keeps, and the fewest points a line keeps.
inline constexpr size_t MinRingCorners = 3;
inline constexpr size_t MinLinePoints = 2;

// Whether the first and the last point are the same point (X and Y), of a
// part of at least two points.
bool isClosed(const std::vector<TShpPoint> &part);
// Appends the first point when the part is open; whether it did.
bool closeRing(std::vector<TShpPoint> &part);
// The corners of a ring: its points without the closing one, consecutive
// repeats counted once.
size_t cornerCount(const std::vector<TShpPoint> &ring);

// Why a ring of a polygon may not be written, as words that follow "контур"
// ("из менее чем трёх вершин"): empty when it may. An open ring is no fault
// here (it is closed on the way); fewer than three corners, or corners on
// one line (no area), are.
QString ringFault(const std::vector<TShpPoint> &ring);

// A fault of the rings of one polygon object: its text, the words that
// follow "контур" and its number, and the ring (from 1) it is found in.
struct RingsFault {
    QString fault;
    int ring = 0;
    bool empty() const { return fault.isEmpty(); }
};
// "контур 2 с самопересечением": the ring named by its number where the
// object has several, and by `where` it is given when not empty ("контур 2
// (строки 6-10) с самопересечением").
QString faultText(const RingsFault &fault, size_t ringCount, const QString &where = {});

// Why the rings `after` of a polygon object may not be stored: a ring of
// fewer than three corners or without area; a ring that crosses itself, a
// hole that leaves its outer ring or crosses it or another hole, outer rings
// that overlap, as another GIS judges a polygon. A new outline (null
// `before`: drawn, typed, pasted, imported, a zone) is judged so whole. An
// edit of `before` keeps the roles of its rings (a hole dragged out of its
// outer ring is no new parcel); an outline that was invalid already (a file
// another program wrote) is judged by the corners and the area only: the
// edit makes it no worse a file.
RingsFault editFault(const std::vector<TShpParts> *before, const std::vector<TShpParts> &after);

// The outline an edit of `before` (null: a new one) leaves, as it will be
// stored: `after` normalised (normaliseRings), and the rings that were no
// rings already before the edit (a flat hole another program left) and that
// the edit did not touch dropped, where another ring stays: they enclose
// nothing, and no edit of the object could be saved beside them. `dropped`
// gets what was dropped ("контур 2 без площади (его вершины на одной
// прямой)", numbered as `after` was given), empty for nothing. Then judged
// (editFault); the fault's ring is numbered as `after` was given too.
RingsFault settleOutline(const std::vector<TShpParts> *before, std::vector<TShpParts> &after,
                         QString *dropped = nullptr);

// Whether the parts of an object of that file type (and, for a text/symbol
// record, that kind) are rings.
bool partsAreRings(std::int32_t fileType, std::int32_t textKind);
// Whether they are lines.
bool partsAreLines(std::int32_t fileType, std::int32_t textKind);

// ---- vertex edits of one part ----
// `ring`: the part is a ring of a polygon; an open part of a polygon is
// treated as a ring too once it is closed. Places count points of the part.
// A point stored twice in a row (CAD and GPS exports leave them) is one
// vertex: every edit takes the repeats with it, and of a ring the closing
// point is its first corner.

// The place of the corner a point of the part stands for: the closing point
// of a closed ring stands for the first.
size_t cornerPlace(const std::vector<TShpPoint> &part, size_t place, bool ring);
// The corners of a ring, each once (repeats in a row and the closing point
// left out), and in `corner` the one the point at `place` stands for.
std::vector<TShpPoint> cornersOf(const std::vector<TShpPoint> &part, size_t place, size_t &corner);
// Moves the point at a place to (x, y): of a closed ring, the first corner
// moves with its closing point.
void moveVertex(std::vector<TShpPoint> &part, size_t place, double x, double y, bool ring);
// Inserts a point before the one at `place` (the segment ending there); of a
// closed ring, before the first point means on the closing segment, so the
// ring stays closed.
void insertVertex(std::vector<TShpPoint> &part, size_t place, const TShpPoint &point, bool ring);
// Inserts a point after the one at `place` (a new vertex dragged out of it);
// after the closing point of a ring means after its first.
void insertVertexAfter(std::vector<TShpPoint> &part, size_t place, const TShpPoint &point, bool ring);
// Deletes the point at a place: of a closed ring, its first corner goes with
// its closing point and the next corner closes the ring. Refused (false, the
// part unchanged) where a ring would keep fewer than three corners or a line
// fewer than two points.
bool deleteVertex(std::vector<TShpPoint> &part, size_t place, bool ring);

// The message of a refused vertex delete.
QString deleteRefusedText(bool ring);

// ---- the shapes of polygons ----

// Drops the repeats of a corner given twice in a row, closes every open ring,
// then turns the rings the way the format keeps them (outer rings clockwise,
// holes counter-clockwise); whether anything changed.
bool normaliseRings(std::vector<TShpParts> &parts);

// The rings grouped into polygons: each outer ring (one inside an even number
// of the others) with the holes that lie in it, outer rings in their order,
// each hole after its outer ring. A ring that lies in no outer ring is a
// polygon of its own.
std::vector<std::vector<TShpParts>> polygonsOf(const std::vector<TShpParts> &rings);
// The same, as the places of the rings.
std::vector<std::vector<size_t>> ringGroupsOf(const std::vector<TShpParts> &rings);

// ---- a polygon record on its way to a file ----

// What the save makes of a record content of a polygon file (types 5, 15,
// 25): open rings are closed (the content rewritten, its Z and M blocks
// kept). With `judge`, a ring that cannot be written gives its fault and the
// ring's number (from 1), the content unchanged; without, such a ring (of a
// record nobody edited) passes as it is. Contents of other types pass
// unchanged.
struct ContentCheck {
    bool changed = false;
    QString fault;
    int ring = 0;
};
ContentCheck closeContentRings(std::int32_t fileType, QByteArray &content, bool judge);
// Whether every ring of a polygon record's content ends at its first point,
// read in place (most records: nothing to close). False where a ring is open
// or the part starts are odd, so that the record is decoded whole; true for
// a content of no rings.
bool contentRingsClosed(QByteArrayView content);

} // namespace rings
