/*
 * Writes records into the compact stream of a RecordList and reads them back. append picks each
 * record's form from its kind and reserves the record's whole length as one run of the word
 * stream. It then writes the kind word and that form's fields, and pushes any object that owns
 * memory onto its side array. The iterator's decode walks the same forms in the same order, moving
 * a cursor through the stream and one index through each side array. It builds a RecordView whose
 * spans and pointers lead into the list's storage, so writing and reading must agree field by
 * field for every form. Records of kinds without a form of their own are kept whole as
 * MetaRecords.
 */
#include "platform/gdi/RecordList.h"

#include "platform/gdi/PatternFill.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform::gdi {

// Counts are written with words_.add and read back as a span of int over the same words, which
// needs int and std::int32_t to be the same size.
static_assert(sizeof(int) == sizeof(std::int32_t), "counts are kept as 32-bit words");

// --- views and records ------------------------------------------------------

const LogFont &RecordView::font() const
{
    // A null pointer yields a reference to a static default object, so callers never test for
    // null; the same holds for the accessors below.
    static const LogFont none;
    return fontData ? *fontData : none;
}

const QString &RecordView::text() const
{
    static const QString none;
    return textData ? *textData : none;
}

const QImage &RecordView::image() const
{
    static const QImage none;
    return imageData ? *imageData : none;
}

const QTransform &RecordView::transform() const
{
    static const QTransform none;
    return transformData ? *transformData : none;
}

const QRegion &RecordView::region() const
{
    static const QRegion none;
    return regionData ? *regionData : none;
}

const PatternCell &RecordView::pattern() const
{
    static const PatternCell none;
    return patternData ? *patternData : none;
}

bool PatternCellRef::operator==(const PatternCellRef &other) const
{
    // Two null cells, or one cell shared by both, are equal; one null and one set cell are not;
    // otherwise the strokes are compared by value.
    if (cell == other.cell)
        return true;
    return cell && other.cell && *cell == *other.cell;
}

MetaRecord::MetaRecord(const RecordView &v)
    : type(v.type), value(v.value), point(v.point), rect(v.rect), points(v.points.begin(), v.points.end()),
      counts(v.counts.begin(), v.counts.end()), text(v.text()), pen(v.pen), brush(v.brush), font(v.font()),
      image(v.image()), source(v.source), rop(v.rop), transform(v.transform()), region(v.region()),
      nullRegion(v.nullRegion), bounds(v.bounds)
{
    // The cell is copied into a new shared cell owned by the record; with no cell the record keeps
    // none.
    if (v.patternData)
        pattern.cell = std::make_shared<const PatternCell>(*v.patternData);
}

// The view's pointers and spans lead into this record's own members, so it is usable only while
// the record lives and is unchanged.
RecordView MetaRecord::view() const
{
    RecordView v;
    v.type = type;
    v.value = value;
    v.point = point;
    v.rect = rect;
    v.bounds = bounds;
    v.source = source;
    v.rop = rop;
    v.nullRegion = nullRegion;
    v.pen = pen;
    v.brush = brush;
    v.points = points;
    v.counts = counts;
    v.fontData = &font;
    v.textData = &text;
    v.imageData = &image;
    v.transformData = &transform;
    v.regionData = &region;
    v.patternData = pattern.cell.get();
    return v;
}

// --- the stream ---------------------------------------------------------------

namespace {

// The forms of the records in the stream: after the word of the kind come
//   Pen: style, width, colour          Brush: style, colour, hatch
//   Value: value (two words)           Point: x, y
//   Modify: mode (two words)           Rect: left, top, right, bottom
//   Clip: mode (two words), null       Poly: bounds, point count
//   PolyPoly: bounds, point count, polygon count, the counts
//   Shape: rect, bounds
//   Text: x, y, bounds, advance count, advances, options (two words), rect
//   Bits: rect, bounds, source (left, top, right, bottom), raster operation
//   Pattern: value (two words), bounds, point count, stroke count, strokes
// Font, transform, Modify, Clip, Text, Bits and Pattern records also take the
// next entry of their side array, Poly, PolyPoly and Pattern their points.
enum class Form { Pen, Brush, Font, Value, Point, Transform, Modify, Rect, Clip, Poly, PolyPoly, Shape, Text, Bits,
                  Pattern, Other };

// Every kind not listed becomes Other and is stored whole in the others_ array.
Form formOf(int type)
{
    switch (type) {
    case EMR_CREATEPEN: return Form::Pen;
    case EMR_CREATEBRUSHINDIRECT: return Form::Brush;
    case EMR_EXTCREATEFONTINDIRECTW: return Form::Font;
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
    case EMR_SAVEDC: case EMR_RESTOREDC:
        return Form::Value;
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX: case EMR_LINETO:
        return Form::Point;
    case EMR_SETWORLDTRANSFORM: return Form::Transform;
    case EMR_MODIFYWORLDTRANSFORM: return Form::Modify;
    case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT: return Form::Rect;
    case EMR_EXTSELECTCLIPRGN: return Form::Clip;
    case EMR_POLYGON: case EMR_POLYLINE: return Form::Poly;
    case EMR_POLYPOLYGON: return Form::PolyPoly;
    case EMR_ELLIPSE: case EMR_RECTANGLE: return Form::Shape;
    case EMR_EXTTEXTOUTW: return Form::Text;
    case EMR_STRETCHDIBITS: case EMR_ALPHABLEND: return Form::Bits;
    case REC_PATTERNFILL: return Form::Pattern;
    default: return Form::Other;
    }
}

// The low word is taken as unsigned so that its sign does not spread into the high half: lo = -1
// and hi = 0 give 4294967295, not -1.
std::int64_t join64(std::int32_t lo, std::int32_t hi)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32)
                                     | static_cast<std::uint32_t>(lo));
}

Rect rectAt(const std::int32_t *w)
{
    return Rect{w[0], w[1], w[2], w[3]};
}

} // namespace

// The words a record of a form takes in the stream, with its kind's word.
std::size_t RecordList::wordsOf(int type, std::size_t counts)
{
    // Each count follows the field layout above. For example, Text with three advances is 1 + 2
    // (x, y) + 4 (bounds) + 1 (count) + 3 + 2 (options) + 4 (rect) = 17. Pattern is 1 + 2 + 4 + 1
    // + 1 plus its counts.
    switch (formOf(type)) {
    case Form::Pen: case Form::Brush: return 4;
    case Form::Font: case Form::Transform: case Form::Other: return 1;
    case Form::Value: case Form::Point: case Form::Modify: return 3;
    case Form::Rect: return 5;
    case Form::Clip: return 4;
    case Form::Poly: return 6;
    case Form::PolyPoly: return 7 + counts;
    case Form::Shape: return 9;
    case Form::Text: return 14 + counts;
    case Form::Bits: return 14;
    case Form::Pattern: return 9 + counts;
    }
    // Reached only for a value outside the enumeration.
    return 1;
}

void RecordList::clear()
{
    words_.clear();
    points_.clear();
    fonts_.clear();
    texts_.clear();
    images_.clear();
    transforms_.clear();
    regions_.clear();
    cells_.clear();
    others_.clear();
    count_ = 0;
}

// The low word goes first, as join64 expects. For example, v = -2 is written as the words -2 and
// -1.
void RecordList::word64(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    word(static_cast<std::int32_t>(static_cast<std::uint32_t>(u & 0xFFFFFFFFu)));
    word(static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32)));
}

void RecordList::rect(const Rect &r)
{
    const std::int32_t w[4] = {r.left, r.top, r.right, r.bottom};
    words_.add(w, 4);
}

void RecordList::qrect(const QRect &r)
{
    // QRect's right() and bottom() are the inclusive edges, and decode rebuilds the rectangle from
    // its two corner points, so the QRect comes back unchanged.
    const std::int32_t w[4] = {r.left(), r.top(), r.right(), r.bottom()};
    words_.add(w, 4);
}

// Both append and decode derive the record's length from its form, so a change to one must be
// matched in the other and in wordsOf.
void RecordList::append(const RecordView &r)
{
    const Form form = formOf(r.type);
    // Counts are kept in one word each; nothing is written for a record beyond that.
    constexpr std::size_t kMost = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // kMost is 2147483647. The check throws before anything is written, so the list is left as it
    // was.
    if (r.points.size() > kMost || r.counts.size() > kMost)
        throw std::length_error("metafile record too large");
    // A record is one run of the stream.
    words_.reserveRun(wordsOf(r.type, r.counts.size()));
    switch (form) {
    case Form::Point: {
        // The most common records.
        const std::int32_t w[3] = {r.type, r.point.x(), r.point.y()};
        words_.add(w, 3);
        break;
    }
    case Form::Pen: {
        const std::int32_t w[4] = {r.type, r.pen.style, r.pen.width, static_cast<std::int32_t>(r.pen.color)};
        words_.add(w, 4);
        break;
    }
    case Form::Brush: {
        const std::int32_t w[4] = {r.type, r.brush.style, static_cast<std::int32_t>(r.brush.color), r.brush.hatch};
        words_.add(w, 4);
        break;
    }
    case Form::Font:
        word(r.type);
        fonts_.push_back(r.font());
        break;
    case Form::Value:
        word(r.type);
        word64(r.value);
        break;
    case Form::Transform:
        word(r.type);
        transforms_.push_back(r.transform());
        break;
    case Form::Modify:
        word(r.type);
        word64(r.value);
        transforms_.push_back(r.transform());
        break;
    case Form::Rect:
        word(r.type);
        rect(r.rect);
        break;
    case Form::Clip:
        word(r.type);
        word64(r.value);
        word(r.nullRegion ? 1 : 0);
        regions_.push_back(r.region());
        break;
    case Form::Poly:
        word(r.type);
        rect(r.bounds);
        word(static_cast<std::int32_t>(r.points.size()));
        // reserveRun starts a new block when the points do not fit in the last one; decode's run
        // makes the same choice, so the span comes back whole.
        points_.reserveRun(r.points.size());
        points_.add(r.points.data(), r.points.size());
        break;
    case Form::PolyPoly:
        word(r.type);
        rect(r.bounds);
        word(static_cast<std::int32_t>(r.points.size()));
        word(static_cast<std::int32_t>(r.counts.size()));
        words_.add(r.counts.data(), r.counts.size());
        points_.reserveRun(r.points.size());
        points_.add(r.points.data(), r.points.size());
        break;
    case Form::Shape:
        word(r.type);
        rect(r.rect);
        rect(r.bounds);
        break;
    case Form::Text:
        word(r.type);
        word(r.point.x());
        word(r.point.y());
        rect(r.bounds);
        word(static_cast<std::int32_t>(r.counts.size()));
        words_.add(r.counts.data(), r.counts.size());
        word64(r.value);
        rect(r.rect);
        texts_.push_back(r.text());
        break;
    case Form::Bits:
        word(r.type);
        rect(r.rect);
        rect(r.bounds);
        qrect(r.source);
        word(static_cast<std::int32_t>(r.rop));
        images_.push_back(r.image());
        break;
    // This is the only form that checks its contents before writing them.
    case Form::Pattern: {
        // A copy's stroke is a stroke of the cell; a record made otherwise
        // keeps no copies.
        const std::size_t strokes = r.pattern().strokes.size();
        // A record is kept whole only if every count names a stroke of the cell and there is
        // either no count or one count per point. For example, with two strokes the counts {0, 2}
        // fail, and the record is written with no points and no counts.
        const bool whole = std::all_of(r.counts.begin(), r.counts.end(), [&](int s) {
            return s >= 0 && static_cast<std::size_t>(s) < strokes;
        }) && (r.counts.empty() || r.counts.size() == r.points.size());
        const std::size_t n = whole ? r.points.size() : 0, m = whole ? r.counts.size() : 0;
        word(r.type);
        word64(r.value);
        rect(r.bounds);
        word(static_cast<std::int32_t>(n));
        word(static_cast<std::int32_t>(m));
        words_.add(r.counts.data(), m);
        points_.reserveRun(n);
        points_.add(r.points.data(), n);
        // The previous pattern record's cell is reused when it is the same object or equal by
        // value. Only the last cell is compared, so equal cells with a different cell between them
        // are stored twice.
        if (!cells_.empty() && (cells_.back().get() == r.patternData || *cells_.back() == r.pattern()))
            cells_.push_back(cells_.back());
        else
            cells_.push_back(std::make_shared<const PatternCell>(r.pattern()));
        break;
    }
    case Form::Other:
        word(r.type);
        // The MetaRecord copies every field and owned object of the view.
        others_.emplace_back(r);
        break;
    }
    // The count grows last, after every array has taken its part of the record.
    ++count_;
}

void RecordList::append(const RecordList &records)
{
    // Appending a list to itself goes through a copy. Otherwise the loop would read records as it
    // adds them, and views into fonts_ and the other vectors could point into storage that growth
    // has freed.
    if (&records == this) {
        const RecordList copy = records;
        append(copy);
        return;
    }
    for (const RecordView &r : records)
        append(r);
}

void RecordList::append(RecordList &&records)
{
    if (&records == this) {
        append(static_cast<const RecordList &>(records));
        return;
    }
    auto take = [](auto &to, auto &from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
        from.clear();
    };
    // Splicing keeps each run inside one block, and each side array is joined in record order. The
    // indexes that the iterator counts from earlier records therefore still line up.
    words_.splice(std::move(records.words_));
    points_.splice(std::move(records.points_));
    take(fonts_, records.fonts_);
    take(texts_, records.texts_);
    take(images_, records.images_);
    take(transforms_, records.transforms_);
    take(regions_, records.regions_);
    take(cells_, records.cells_);
    take(others_, records.others_);
    count_ += records.count_;
    // The other list is left empty, with a count of zero to match its cleared arrays.
    records.count_ = 0;
}

std::size_t RecordList::memoryUsage() const
{
    // The operand of sizeof is not evaluated, so cells_.front() here is valid even when cells_ is
    // empty.
    std::size_t n = sizeof(*this) + words_.capacity() * sizeof(std::int32_t) + points_.capacity() * sizeof(QPoint)
                    + fonts_.capacity() * sizeof(LogFont) + texts_.capacity() * sizeof(QString)
                    + images_.capacity() * sizeof(QImage) + transforms_.capacity() * sizeof(QTransform)
                    + regions_.capacity() * sizeof(QRegion) + cells_.capacity() * sizeof(cells_.front())
                    + others_.capacity() * sizeof(MetaRecord);
    for (const QString &t : texts_)
        n += static_cast<std::size_t>(t.capacity()) * sizeof(QChar);
    for (const LogFont &f : fonts_)
        n += static_cast<std::size_t>(f.faceName.capacity()) * sizeof(QChar);
    for (const QImage &i : images_)
        n += static_cast<std::size_t>(i.sizeInBytes());
    for (const QRegion &g : regions_)
        n += static_cast<std::size_t>(g.rectCount()) * sizeof(QRect);
    // A cell shared by neighbouring records is counted once, matching how append shares a cell
    // only with the record just before it.
    for (std::size_t k = 0; k < cells_.size(); ++k)
        if (k == 0 || cells_[k] != cells_[k - 1])
            n += sizeof(PatternCell) + cells_[k]->strokes.capacity() * sizeof(PatternStroke);
    return n;
}

// --- reading ------------------------------------------------------------------

RecordList::const_iterator::const_iterator(const RecordList *list, std::size_t index) : list_(list), index_(index)
{
    // Decoding at construction makes the first record ready to read. end() is built at count_, so
    // its decode does nothing.
    decode();
}

void RecordList::const_iterator::decode()
{
    // Past the last record nothing is read, and the view keeps the last record's fields.
    if (index_ >= list_->count_)
        return;
    // A record that did not fit in the rest of a block started the next one. For example, if a
    // block holds 16380 words when a 9-word record arrives, that record begins a new block. The
    // cursor, at offset 16380, which equals that block's size, then moves to offset 0 of the next
    // block.
    list_->words_.settle(word_);
    const std::int32_t *w = list_->words_.at(word_);
    RecordView &v = view_;
    // Only the fields the previous record set are put back: most records are
    // pen moves following pen moves.
    switch (static_cast<Form>(form_)) {
    case Form::Point: v.point = QPoint(); break;
    case Form::Pen: v.pen = Pen{}; break;
    case Form::Brush: v.brush = Brush{}; break;
    case Form::Font: v.fontData = nullptr; break;
    case Form::Value: v.value = 0; break;
    case Form::Transform: v.transformData = nullptr; break;
    case Form::Modify: v.value = 0; v.transformData = nullptr; break;
    case Form::Rect: v.rect = Rect{}; break;
    case Form::Clip: v.value = 0; v.nullRegion = false; v.regionData = nullptr; break;
    case Form::Poly: v.bounds = Rect{}; v.points = {}; break;
    case Form::PolyPoly: v.bounds = Rect{}; v.points = {}; v.counts = {}; break;
    case Form::Shape: v.rect = Rect{}; v.bounds = Rect{}; break;
    case Form::Text:
        v.point = QPoint();
        v.bounds = Rect{};
        v.counts = {};
        v.value = 0;
        v.rect = Rect{};
        v.textData = nullptr;
        break;
    case Form::Bits:
        v.rect = Rect{};
        v.bounds = Rect{};
        v.source = QRect();
        v.rop = SRCCOPY;
        v.imageData = nullptr;
        break;
    case Form::Pattern:
        v.value = 0;
        v.bounds = Rect{};
        v.points = {};
        v.counts = {};
        v.patternData = nullptr;
        break;
    // An Other view had every field set from its MetaRecord, so the whole view is reset.
    case Form::Other: v = RecordView{}; break;
    }
    v.type = w[0];
    const Form form = formOf(v.type);
    form_ = static_cast<int>(form);
    // Font, Transform and Other records take only their kind word from the stream.
    std::size_t used = 1;
    switch (form) {
    case Form::Point:
        v.point = QPoint(w[1], w[2]);
        used = 3;
        break;
    case Form::Pen:
        v.pen = Pen{w[1], w[2], static_cast<Color>(w[3])};
        used = 4;
        break;
    case Form::Brush:
        v.brush = Brush{w[1], static_cast<Color>(w[2]), w[3]};
        used = 4;
        break;
    case Form::Font:
        // The side arrays are read in the order append filled them, one entry per record of the
        // form, so no index is stored in the stream.
        v.fontData = &list_->fonts_[font_++];
        break;
    case Form::Value:
        v.value = join64(w[1], w[2]);
        used = 3;
        break;
    case Form::Transform:
        v.transformData = &list_->transforms_[transform_++];
        break;
    case Form::Modify:
        v.value = join64(w[1], w[2]);
        v.transformData = &list_->transforms_[transform_++];
        used = 3;
        break;
    case Form::Rect:
        v.rect = rectAt(w + 1);
        used = 5;
        break;
    case Form::Clip:
        v.value = join64(w[1], w[2]);
        v.nullRegion = w[3] != 0;
        v.regionData = &list_->regions_[region_++];
        used = 4;
        break;
    case Form::Poly: {
        v.bounds = rectAt(w + 1);
        const auto n = static_cast<std::size_t>(w[5]);
        // run moves to the next block exactly when append's reserveRun did, because the finished
        // block's size shows whether the run fitted. A run of zero points gives an empty span.
        v.points = std::span<const QPoint>(list_->points_.run(point_, n), n);
        used = 6;
        break;
    }
    case Form::PolyPoly: {
        v.bounds = rectAt(w + 1);
        const auto n = static_cast<std::size_t>(w[5]);
        const auto m = static_cast<std::size_t>(w[6]);
        // The counts are viewed in place in the word stream, and this relies on the static_assert
        // at the top.
        v.counts = std::span<const int>(w + 7, m);
        v.points = std::span<const QPoint>(list_->points_.run(point_, n), n);
        used = 7 + m;
        break;
    }
    case Form::Shape:
        v.rect = rectAt(w + 1);
        v.bounds = rectAt(w + 5);
        used = 9;
        break;
    case Form::Text: {
        v.point = QPoint(w[1], w[2]);
        v.bounds = rectAt(w + 3);
        const auto m = static_cast<std::size_t>(w[7]);
        v.counts = std::span<const int>(w + 8, m);
        // The options follow the m advances, so their place moves with the count.
        v.value = join64(w[8 + m], w[9 + m]);
        v.rect = rectAt(w + 10 + m);
        v.textData = &list_->texts_[text_++];
        used = 14 + m;
        break;
    }
    case Form::Bits:
        v.rect = rectAt(w + 1);
        v.bounds = rectAt(w + 5);
        // This undoes qrect: the two inclusive corners rebuild the original rectangle.
        v.source = QRect(QPoint(w[9], w[10]), QPoint(w[11], w[12]));
        v.rop = static_cast<std::uint32_t>(w[13]);
        v.imageData = &list_->images_[image_++];
        used = 14;
        break;
    case Form::Pattern: {
        v.value = join64(w[1], w[2]);
        v.bounds = rectAt(w + 3);
        const auto n = static_cast<std::size_t>(w[7]);
        const auto m = static_cast<std::size_t>(w[8]);
        v.counts = std::span<const int>(w + 9, m);
        v.points = std::span<const QPoint>(list_->points_.run(point_, n), n);
        // The list keeps the cell alive through its shared pointer, and the view holds only the
        // raw pointer.
        v.patternData = list_->cells_[cell_++].get();
        used = 9 + m;
        break;
    }
    case Form::Other:
        // The view is replaced whole by one that points into the stored MetaRecord.
        view_ = list_->others_[other_++].view();
        break;
    }
    // A record is one run within one block, so adding its length to the offset finds the next
    // record, or the end of the block for settle to handle.
    word_.offset += used;
}

} // namespace platform::gdi
