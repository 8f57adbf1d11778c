/*
 * Converts layer records between file bytes and in-memory structs, field by field at fixed
 * offsets, with the file code, the file length, record headers and index entries big-endian and
 * every other value little-endian. A reader decodes the file header and passes its shape type to
 * recordKindOf to choose the point, poly, text or raster head decoder. It then checks the head
 * with a HeadRule and the arrays with countsFit, reads part starts, points, and Z/M blocks through
 * measureBlocks and decodeMeasures, and lets splitIntoParts group the points. Writers go the other
 * way through appendObjectContent, which asks its room callback once for the whole content size
 * and fills it in order: head, part starts, points, then the Z and M blocks. Every decoder resets
 * its output before the size check, so a refused input leaves defaults.
 */
#include "mapdata/ShpRecords.h"

#include "mapdata/MapFunctions.h"
#include "platform/MessageText.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <numeric>

// Works on an unsigned copy so that the right shifts bring in zeros rather than sign bits;
// 0x01020304 becomes 0x04030201.
std::int32_t SwapLongBytes(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

namespace shp {

// Z and M variants share the layout of their plain type, so they map to the same kind; any
// unlisted code, stNull among them, gives None, which appendObjectContent writes as no content.
RecordKind recordKindOf(std::int32_t headerShapeType)
{
    switch (headerShapeType) {
    case stPoint:
    case stPointZ:
    case stPointM:
        return RecordKind::Point;
    case stPolyline:
    case stPolygon:
    case stPolylineZ:
    case stPolygonZ:
    case stPolylineM:
    case stPolygonM:
        return RecordKind::Poly;
    case stText:
        return RecordKind::Text;
    case stRaster:
        return RecordKind::Raster;
    default:
        return RecordKind::None;
    }
}

// The text stops at the first zero byte within `width`, and with no zero the whole field is taken.
// For a 200-byte field with a zero at byte 5, five bytes are decoded from Windows-1251.
QString getFixedChars(const char *p, int width)
{
    const void *zero = std::memchr(p, 0, static_cast<size_t>(width));
    const qsizetype n = zero ? static_cast<const char *>(zero) - p : width;
    return platform::fromCp1251(QByteArrayView(p, n));
}

// ---- file header ----

bool decodeFileHeader(const char *d, qsizetype size, FileHeader &out)
{
    // Cleared first, so a short input leaves a zeroed header behind the false result.
    out = FileHeader{};
    if (size < FileHeaderSize)
        return false;
    out.FileCode = getBE32(d + 0);
    // The unused bytes and the Z/M ranges are copied raw so that encodeFileHeader can write them
    // back unchanged.
    std::memcpy(out.Unused.data(), d + 4, 20);
    out.FileLength = getBE32(d + 24);
    out.Version = getLE32(d + 28);
    out.ShapeType = getLE32(d + 32);
    out.XMin = getLEDouble(d + 36);
    out.YMin = getLEDouble(d + 44);
    out.XMax = getLEDouble(d + 52);
    out.YMax = getLEDouble(d + 60);
    std::memcpy(out.ZMRanges.data(), d + 68, 32);
    return true;
}

// Worked values: 7 bytes give half 3, which is odd, so 4 words; 5 bytes give half 2, which is
// even, so 2 words; -3 bytes give half -2 through the arithmetic shift, already even.
std::int32_t wordsForBytes(qint64 bytes)
{
    // Half the bytes, a half rounded to even, in integers (every journal
    // record is sized so).
    const qint64 half = bytes >> 1; // the floor, also below zero
    return static_cast<std::int32_t>((bytes & 1) && (half & 1) ? half + 1 : half);
}

std::array<char, FileHeaderSize> encodeFileHeader(const FileHeader &h, qint64 fileSizeBytes)
{
    std::array<char, FileHeaderSize> out{};
    char *d = out.data();
    // The code is held in host order and goes back big-endian; a code other
    // than 9994 thus keeps its bytes.
    setBE32(d + 0, h.FileCode);
    std::memcpy(d + 4, h.Unused.data(), 20);
    // The FileLength held in h is not used: the written length always comes from fileSizeBytes, so
    // 1,000 bytes give 500 words.
    setBE32(d + 24, wordsForBytes(fileSizeBytes));
    setLE32(d + 28, h.Version);
    setLE32(d + 32, h.ShapeType);
    setLEDouble(d + 36, h.XMin);
    setLEDouble(d + 44, h.YMin);
    setLEDouble(d + 52, h.XMax);
    setLEDouble(d + 60, h.YMax);
    std::memcpy(d + 68, h.ZMRanges.data(), 32);
    return out;
}

// ---- record header and index entry ----

RecordHeader decodeRecordHeader(const char *p) { return {getBE32(p), getBE32(p + 4)}; }

// Both fields are written big-endian, mirroring decodeRecordHeader; p must have 8 writable bytes.
void encodeRecordHeader(char *p, const RecordHeader &h)
{
    setBE32(p, h.Number);
    setBE32(p + 4, h.ContentLength);
}

IndexEntry decodeIndexEntry(const char *p) { return {getBE32(p), getBE32(p + 4)}; }

void encodeIndexEntry(char *p, const IndexEntry &e)
{
    setBE32(p, e.Offset);
    setBE32(p + 4, e.ContentLength);
}

// A 124-byte file gives 24 / 8 = 3 entries; 128 bytes give 3.5, which rounds to 4; 120 bytes give
// 2.5, which rounds to 2.
qint64 indexEntryCount(qint64 shxSizeBytes)
{
    if (shxSizeBytes < FileHeaderSize)
        return 0;
    // Rounded as every real-to-integer conversion of the system: halves to even.
    return platform::roundHalfEven(static_cast<long double>(shxSizeBytes - FileHeaderSize) / IndexEntrySize);
}

// ---- point ----

bool decodePoint(const char *d, qsizetype size, PointRecord &out)
{
    out = PointRecord{};
    if (size < PointContentSize)
        return false;
    // Type at 0, X at 4 and Y at 12 make the 20 bytes of PointContentSize.
    out.ShapeType = getLE32(d);
    out.X = getLEDouble(d + 4);
    out.Y = getLEDouble(d + 12);
    return true;
}

void encodePoint(char *p, const PointRecord &r)
{
    setLE32(p, r.ShapeType);
    setLEDouble(p + 4, r.X);
    setLEDouble(p + 12, r.Y);
}

// ---- poly ----

bool decodePolyHead(const char *d, qsizetype size, PolyRecordHead &out)
{
    out = PolyRecordHead{};
    if (size < PolyHeadSize)
        return false;
    out.ShapeType = getLE32(d);
    out.XMin = getLEDouble(d + 4);
    out.YMin = getLEDouble(d + 12);
    out.XMax = getLEDouble(d + 20);
    out.YMax = getLEDouble(d + 28);
    // The counts are taken as stored, even when negative; polyHeadValid and countsFit judge them
    // later.
    out.NumParts = getLE32(d + 36);
    out.NumPoints = getLE32(d + 40);
    return true;
}

void encodePolyHead(char *p, const PolyRecordHead &h)
{
    setLE32(p, h.ShapeType);
    setLEDouble(p + 4, h.XMin);
    setLEDouble(p + 12, h.YMin);
    setLEDouble(p + 20, h.XMax);
    setLEDouble(p + 28, h.YMax);
    setLE32(p + 36, h.NumParts);
    setLE32(p + 40, h.NumPoints);
}

// ---- text/symbol ----

bool decodeTextHead(const char *d, qsizetype size, TTextRecord &r)
{
    r = TTextRecord{};
    if (size < TextHeadSize)
        return false;
    r.Kind = getLE32(d + 0);
    // Both character fields go through getFixedChars, so each ends at its first zero byte or at
    // its field's end.
    r.Text = getFixedChars(d + 4, TextFieldSize);
    r.FontName = getFixedChars(d + 204, FontNameSize);
    r.FontSize = getLE32(d + 274);
    r.FontStyle = getLE16(d + 278);
    r.Rotate = getLE32(d + 280);
    r.TextScale = getLE32(d + 284);
    r.Reserved288 = static_cast<Byte>(d[288]);
    r.Transparent = static_cast<Byte>(d[289]);
    // The symbol is one byte decoded on its own; at(0) takes the character that byte yields.
    r.Symbol = platform::fromCp1251(QByteArrayView(d + 290, 1)).at(0);
    r.Reserved291 = getLE32(d + 291);
    r.TextColor = getLE32(d + 295);
    r.BgTextColor = getLE32(d + 299);
    r.TextAlign = getLE32(d + 303);
    r.Reserved307 = getLE32(d + 307);
    r.Reserved311 = getLE32(d + 311);
    r.PenColor = getLE32(d + 315);
    r.PenWidth = getLE32(d + 319);
    r.PenStyle = getLE32(d + 323);
    r.BrushColor = getLE32(d + 327);
    r.BrushStyle = getLE32(d + 331);
    r.PointStyle = getLE32(d + 335);
    r.Reserved339 = getLE32(d + 339);
    r.ArrowStart = getLE32(d + 343);
    r.ArrowEnd = getLE32(d + 347);
    r.Reserved351 = static_cast<Byte>(d[351]);
    r.ImageWidth = getLE32(d + 352);
    r.ImageHeight = getLE32(d + 356);
    r.XMin = getLEDouble(d + 360);
    r.YMin = getLEDouble(d + 368);
    r.XMax = getLEDouble(d + 376);
    r.YMax = getLEDouble(d + 384);
    // The reserved doubles at 392, 400 and 408 and the integers at 416 and 420 are kept, so
    // encodeTextHead writes a template back with them unchanged.
    for (int i = 0; i < 3; ++i)
        r.Reserved392[i] = getLEDouble(d + 392 + 8 * i);
    for (int i = 0; i < 2; ++i)
        r.Reserved416[i] = getLE32(d + 416 + 4 * i);
    r.NumParts = getLE32(d + 424);
    r.NumPoints = getLE32(d + 428);
    return true;
}

QString keptRecordText(const QString &text)
{
    // Encoding first and cutting afterwards counts the limit in Windows-1251 bytes, one per
    // character. Decoding again gives the caller the text as it will read back.
    return platform::fromCp1251(platform::toCp1251(text).left(RecordTextLetters));
}

QString recordTextLoss(const QString &text)
{
    // Nothing is reported when the round trip through keptRecordText leaves the text unchanged.
    const QString kept = keptRecordText(text);
    if (kept == text)
        return {};
    QStringList why;
    if (const QString missing = platform::cp1251Missing(text); !missing.isEmpty()) {
        QStringList signs;
        for (qsizetype i = 0; i < missing.size(); ++i) {
            // A high surrogate followed by its partner is quoted as one sign, so a character
            // outside the basic plane is shown whole rather than as two halves.
            const qsizetype len = missing[i].isHighSurrogate() && i + 1 < missing.size() ? 2 : 1;
            signs << u'«' + missing.mid(i, len) + u'»';
            i += len - 1;
        }
        why << QStringLiteral("в кодировке Windows-1251 нет знаков ") + signs.join(QStringLiteral(", "));
    }
    // Compares the encoded byte count with the limit and quotes what follows the kept text; a text
    // of 250 letters is reported as 250 against 199.
    if (const qsizetype letters = platform::toCp1251(text).size(); letters > RecordTextLetters)
        why << QStringLiteral("в тексте %1 знаков, объект хранит %2, отрезано «").arg(letters).arg(RecordTextLetters) +
                   platform::cutText(text.mid(kept.size())) + u'»';
    // The message quotes the original, then the kept text, then the reasons joined by semicolons,
    // each quote shortened by cutText.
    return u'«' + platform::cutText(text) + QStringLiteral("» записан как «") + platform::cutText(kept) +
           QStringLiteral("»: ") + why.join(QStringLiteral("; "));
}

void encodeTextHead(char *d, const TTextRecord &r)
{
    // The whole 432-byte head is zeroed first, so every byte no setter touches, including the last
    // byte of each character field, is zero.
    std::memset(d, 0, TextHeadSize);
    setLE32(d + 0, r.Kind);
    // At most 199 and 69 characters: the fields always keep a closing zero.
    MapFunctions::StrToFixedChars(r.Text, d + 4, TextFieldSize - 1);
    MapFunctions::StrToFixedChars(r.FontName, d + 204, FontNameSize - 1);
    setLE32(d + 274, r.FontSize);
    setLE16(d + 278, r.FontStyle);
    setLE32(d + 280, r.Rotate);
    setLE32(d + 284, r.TextScale);
    d[288] = static_cast<char>(r.Reserved288);
    d[289] = static_cast<char>(r.Transparent);
    // A symbol that Windows-1251 cannot hold, for which cp1251Byte returns a value below zero, is
    // written as '?'.
    const int symbol = platform::cp1251Byte(r.Symbol);
    d[290] = static_cast<char>(symbol < 0 ? '?' : symbol);
    setLE32(d + 291, r.Reserved291);
    setLE32(d + 295, r.TextColor);
    setLE32(d + 299, r.BgTextColor);
    setLE32(d + 303, r.TextAlign);
    setLE32(d + 307, r.Reserved307);
    setLE32(d + 311, r.Reserved311);
    setLE32(d + 315, r.PenColor);
    setLE32(d + 319, r.PenWidth);
    setLE32(d + 323, r.PenStyle);
    setLE32(d + 327, r.BrushColor);
    setLE32(d + 331, r.BrushStyle);
    setLE32(d + 335, r.PointStyle);
    setLE32(d + 339, r.Reserved339);
    setLE32(d + 343, r.ArrowStart);
    setLE32(d + 347, r.ArrowEnd);
    d[351] = static_cast<char>(r.Reserved351);
    setLE32(d + 352, r.ImageWidth);
    setLE32(d + 356, r.ImageHeight);
    setLEDouble(d + 360, r.XMin);
    setLEDouble(d + 368, r.YMin);
    setLEDouble(d + 376, r.XMax);
    setLEDouble(d + 384, r.YMax);
    for (int i = 0; i < 3; ++i)
        setLEDouble(d + 392 + 8 * i, r.Reserved392[i]);
    for (int i = 0; i < 2; ++i)
        setLE32(d + 416 + 4 * i, r.Reserved416[i]);
    setLE32(d + 424, r.NumParts);
    setLE32(d + 428, r.NumPoints);
}

// ---- raster ----

bool decodeRasterHead(const char *d, qsizetype size, RasterRecordHead &h)
{
    h = RasterRecordHead{};
    if (size < RasterHeadSize)
        return false;
    h.ShapeType = getLE32(d + 0);
    h.XMin = getLEDouble(d + 4);
    h.YMin = getLEDouble(d + 12);
    h.XMax = getLEDouble(d + 20);
    h.YMax = getLEDouble(d + 28);
    h.ImageName = getFixedChars(d + 36, ImageNameSize);
    h.ImageFlag = static_cast<Byte>(d[236]);
    h.ImageWidth = getLE32(d + 237);
    h.ImageHeight = getLE32(d + 241);
    std::memcpy(h.Reserved245.data(), d + 245, 32);
    h.NumPoints = getLE32(d + 277);
    h.Reserved281 = static_cast<Byte>(d[281]);
    return true;
}

void encodeRasterHead(char *d, const RasterRecordHead &h)
{
    // Unlike encodeTextHead, nothing is cleared here first; appendObjectContent hands it room that
    // is already zeroed.
    setLE32(d + 0, h.ShapeType);
    setLEDouble(d + 4, h.XMin);
    setLEDouble(d + 12, h.YMin);
    setLEDouble(d + 20, h.XMax);
    setLEDouble(d + 28, h.YMax);
    // At most 199 characters and a closing zero; readers stop at the field's
    // end all the same.
    MapFunctions::StrToFixedChars(h.ImageName, d + 36, ImageNameSize - 1);
    d[236] = static_cast<char>(h.ImageFlag);
    setLE32(d + 237, h.ImageWidth);
    setLE32(d + 241, h.ImageHeight);
    // The 32 reserved bytes go back exactly as decodeRasterHead read them.
    std::memcpy(d + 245, h.Reserved245.data(), 32);
    setLE32(d + 277, h.NumPoints);
    d[281] = static_cast<char>(h.Reserved281);
}

// ---- validity ----

bool polyHeadValid(const PolyRecordHead &h, HeadRule rule)
{
    // The rules differ per reader. A head with type 200, 3 parts and 12 points passes ObjectReader
    // and Recalculation but fails Stream, which needs a type under 100.
    switch (rule) {
    case HeadRule::Stream:
        // No bound of its own on the counts (the record must hold them): a
        // parcel of more points than a table of the old reader held is
        // drawn, so it is picked and snapped to as well.
        return h.ShapeType > 0 && h.ShapeType < 100 && h.NumParts > 0 && h.NumPoints > 0;
    case HeadRule::ObjectReader:
        return h.ShapeType != 0 && h.NumParts > 0 && h.NumPoints > 0;
    case HeadRule::SaveFromLayerFile:
        return h.ShapeType > 0 && h.NumParts > 0 && h.NumParts < 10000 && h.NumPoints > 0 && h.NumPoints < 10000000;
    case HeadRule::Recalculation:
    case HeadRule::SaveFromJournal:
        return h.ShapeType > 0 && h.NumParts > 0 && h.NumPoints > 0;
    }
    // Reached only for a rule value outside the enumerators, which is refused.
    return false;
}

bool textHeadValid(const TTextRecord &r, HeadRule rule)
{
    // Only a save from the layer file looks at the counts. Every other rule checks the kind alone,
    // so a head with Kind 1 and no points passes Stream.
    if (rule == HeadRule::SaveFromLayerFile)
        return r.Kind != 0 && r.NumParts > 0 && r.NumParts < 10000 && r.NumPoints > 0 && r.NumPoints < 10000000;
    return r.Kind > 0;
}

bool rasterHeadValid(const RasterRecordHead &h) { return h.ShapeType > 0 && h.NumPoints > 0; }

// ---- appending ----

IndexEntry appendedRecordPlace(std::int32_t recordsBefore, const IndexEntry &previous, std::int32_t &number)
{
    // Record numbers count from 1, so after 4 records the new one is number 5.
    number = recordsBefore + 1;
    IndexEntry e;
    // Offsets count words, and 50 words are the 100-byte file header. After that, the previous
    // record's 4-word header is skipped: offset 50 and length 10 give 64. ContentLength stays 0
    // for the caller to set.
    e.Offset = recordsBefore <= 0 ? 50 : previous.Offset + previous.ContentLength + 4;
    return e;
}

// ---- parts and points ----

bool countsFit(std::int32_t numParts, std::int32_t numPoints, int pointSize, qint64 available)
{
    // Negative counts or a negative space never fit, so no negative need can come out of the
    // products below.
    if (numParts < 0 || numPoints < 0 || available < 0)
        return false;
    // The products are taken in 64 bits, so large counts cannot overflow. Two parts and 10 points
    // of 16 bytes need 8 + 160 = 168 bytes.
    return 4 * static_cast<qint64>(numParts) + static_cast<qint64>(pointSize) * numPoints <= available;
}

std::int32_t getPartStart(const char *p) { return getLE32(p); }

TShpPoint getPolyPoint(const char *p)
{
    TShpPoint pt;
    pt.X = getLEDouble(p);
    pt.Y = getLEDouble(p + 8);
    return pt;
}

TShpPoint getWidePoint(const char *p)
{
    TShpPoint pt;
    pt.X = getLEDouble(p);
    pt.Y = getLEDouble(p + 8);
    // W and H are the two little-endian integers after the coordinates, stored through setWH.
    pt.setWH(getLE32(p + 16), getLE32(p + 20));
    return pt;
}

void setPolyPoint(char *p, const TShpPoint &pt)
{
    setLEDouble(p, pt.X);
    setLEDouble(p + 8, pt.Y);
}

void setWidePoint(char *p, const TShpPoint &pt)
{
    setLEDouble(p, pt.X);
    setLEDouble(p + 8, pt.Y);
    setLE32(p + 16, pt.W());
    setLE32(p + 20, pt.H());
}

// ---- heights and measures ----

bool typeHasZ(std::int32_t t) { return t == stPointZ || t == stPolylineZ || t == stPolygonZ; }

// The Z types count as M types too, because their records may carry an M block after the Z block.
bool typeHasM(std::int32_t t) { return typeHasZ(t) || t == stPointM || t == stPolylineM || t == stPolygonM; }

MeasureBlocks measureBlocks(std::int32_t fileType, qsizetype pointsEnd, std::int32_t numPoints, qsizetype size)
{
    // Both places stay -1 here, so a type without measures or a negative count returns a result
    // that names no block.
    MeasureBlocks b;
    if (!typeHasM(fileType) || numPoints < 0)
        return b;
    // A point record has no range before its value.
    const qsizetype range = recordKindOf(fileType) == RecordKind::Point ? 0 : 16;
    // For a Z polyline of 3 points a block is 16 + 24 = 40 bytes; for a Z point it is 8 bytes.
    const qsizetype block = range + 8 * qsizetype(numPoints);
    qsizetype at = pointsEnd;
    if (typeHasZ(fileType)) {
        b.zSize = block;
        // With pointsEnd 100 and size 140, the Z block fits at 100. The M block would then need
        // bytes 140 to 180 and is absent. When Z itself does not fit, mSize stays 0 and M is not
        // looked for.
        if (size - at < block)
            return b; // the plain layout: no Z, and no M after it
        b.zAt = at;
        at += block;
    }
    b.mSize = block;
    // M counts only when its whole block fits; with size 180 in the example above, mAt is 140.
    if (size - at >= block)
        b.mAt = at;
    return b;
}

void decodeMeasures(std::int32_t fileType, const char *d, qsizetype n, qsizetype pointsEnd,
                    std::vector<TShpPoint> &points, bool &hasM)
{
    hasM = false;
    // The count comes from points, so the caller must size it from the record head before calling.
    const MeasureBlocks b = measureBlocks(fileType, pointsEnd, static_cast<std::int32_t>(points.size()), n);
    // In poly records the values begin after the 16-byte range; point records have no range.
    const qsizetype range = recordKindOf(fileType) == RecordKind::Point ? 0 : 16;
    for (size_t k = 0; k < points.size(); ++k) {
        if (b.zAt >= 0)
            points[k].Z = getLEDouble(d + b.zAt + range + 8 * qsizetype(k));
        if (b.mAt >= 0)
            points[k].M = getLEDouble(d + b.mAt + range + 8 * qsizetype(k));
    }
    hasM = b.mAt >= 0;
}

void splitIntoParts(const std::vector<std::int32_t> &starts, std::vector<TShpPoint> &&points,
                    std::vector<TShpParts> &parts)
{
    // Parts are sized to the starts first, so every start gets an entry even when it receives no
    // points.
    parts.assign(starts.size(), TShpParts{});
    if (starts.empty())
        return;
    const std::int64_t n = static_cast<std::int64_t>(points.size());
    // A single start at or below zero takes the vector whole by move, which leaves the caller's
    // points moved from.
    if (starts.size() == 1 && starts[0] <= 0) {
        // One part holding every point: the points as they are.
        parts[0].Points = std::move(points);
        return;
    }
    if (std::is_sorted(starts.begin(), starts.end())) {
        // The usual case: consecutive runs.
        for (size_t j = 0; j < starts.size(); ++j) {
            // Negative starts are clamped to 0 and starts past the end to n. Starts {0, 3} with 5
            // points give points 0-2 and 3-4; starts {0, 2, 2} with 4 points leave the middle part
            // empty.
            const std::int64_t lo = std::max<std::int64_t>(starts[j], 0);
            const std::int64_t hi = j + 1 < starts.size() ? std::min<std::int64_t>(starts[j + 1], n) : n;
            if (j + 1 < starts.size() && starts[j + 1] == starts[j])
                continue; // the last of equal starts takes the points
            if (lo < hi)
                parts[j].Points.assign(points.begin() + lo, points.begin() + hi);
        }
        return;
    }
    // Starts out of order: each point to the part with the greatest start not
    // above it, the last such part when several share that start.
    std::vector<size_t> order(starts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The stable sort keeps equal starts in index order, so the search below lands on the last of
    // them.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return starts[a] < starts[b]; });
    for (std::int64_t k = 0; k < n; ++k) {
        // upper_bound finds the first part whose start is above k, and the part before it holds
        // the greatest start not above k. Starts {3, 0} with 5 points send points 0-2 to part 1
        // and points 3-4 to part 0.
        auto it = std::upper_bound(order.begin(), order.end(), k,
                                   [&](std::int64_t v, size_t j) { return v < starts[j]; });
        // No start is at or below k, so the point belongs to no part and is dropped.
        if (it == order.begin())
            continue;
        parts[*(it - 1)].Points.push_back(points[static_cast<size_t>(k)]);
    }
}

// ---- whole contents ----

namespace {

// The starts are running totals of part sizes: parts of 3, 0 and 2 points give {0, 3, 3} and
// numPoints 5.
std::vector<std::int32_t> partStartsOf(const TShpObject &shape, std::int32_t &numPoints)
{
    std::vector<std::int32_t> starts;
    starts.reserve(shape.Parts.size());
    std::int64_t total = 0;
    for (const TShpParts &part : shape.Parts) {
        starts.push_back(static_cast<std::int32_t>(total));
        total += static_cast<std::int64_t>(part.Points.size());
    }
    numPoints = static_cast<std::int32_t>(total);
    return starts;
}

} // namespace

void appendObjectContent(const std::function<char *(qsizetype)> &room, std::int32_t layerShapeType,
                         const TShpObject &shape, const TTextRecord &style)
{
    // The file's type chooses the layout, while the record's own type code comes from the shape,
    // except for rasters, which are forced to stRaster.
    switch (recordKindOf(layerShapeType)) {
    case RecordKind::Point: {
        PointRecord r;
        r.ShapeType = shape.ShapeType;
        TShpPoint pt;
        // A shape without points writes a default-constructed point.
        if (!shape.Parts.empty() && !shape.Parts.front().Points.empty())
            pt = shape.Parts.front().Points.front();
        r.X = pt.X;
        r.Y = pt.Y;
        const bool withZ = typeHasZ(layerShapeType);
        const bool withM = shape.HasM && typeHasM(layerShapeType);
        // Z is always written for Z types, while M follows the shape's HasM; a PointZ with
        // measures asks for 20 + 8 + 8 = 36 bytes.
        char *p = room(PointContentSize + (withZ ? 8 : 0) + (withM ? 8 : 0));
        encodePoint(p, r);
        p += PointContentSize;
        if (withZ) {
            setLEDouble(p, pt.Z);
            p += 8;
        }
        if (withM)
            setLEDouble(p, pt.M);
        return;
    }
    case RecordKind::Poly: {
        PolyRecordHead h;
        h.ShapeType = shape.ShapeType;
        h.XMin = shape.XMin;
        h.YMin = shape.YMin;
        h.XMax = shape.XMax;
        h.YMax = shape.YMax;
        const std::vector<std::int32_t> starts = partStartsOf(shape, h.NumPoints);
        h.NumParts = static_cast<std::int32_t>(starts.size());
        const bool withZ = typeHasZ(layerShapeType);
        const bool withM = shape.HasM && typeHasM(layerShapeType);
        // Each Z or M block is a 16-byte range followed by 8 bytes per point. One part of 3 points
        // in type 15 without measures needs 44 + 4 + 48 + 40 = 136 bytes.
        const qsizetype block = 16 + 8 * qsizetype(h.NumPoints);
        char *p = room(PolyHeadSize + 4 * qsizetype(h.NumParts) + PolyPointSize * qsizetype(h.NumPoints) +
                       (withZ ? block : 0) + (withM ? block : 0));
        encodePolyHead(p, h);
        p += PolyHeadSize;
        for (std::int32_t s : starts) {
            setLE32(p, s);
            p += 4;
        }
        for (const TShpParts &part : shape.Parts)
            for (const TShpPoint &pt : part.Points) {
                setPolyPoint(p, pt);
                p += PolyPointSize;
            }
        // A block: the range, then the value of every point.
        auto putBlock = [&](double TShpPoint::*value) {
            // The range starts from the first value; a shape without points writes a range of 0 to
            // 0.
            double lo = 0, hi = 0;
            bool first = true;
            char *values = p + 16;
            for (const TShpParts &part : shape.Parts)
                for (const TShpPoint &pt : part.Points) {
                    const double v = pt.*value;
                    lo = first ? v : std::min(lo, v);
                    hi = first ? v : std::max(hi, v);
                    first = false;
                    setLEDouble(values, v);
                    values += 8;
                }
            setLEDouble(p, lo);
            setLEDouble(p + 8, hi);
            // p moves past the block, so an M block lands right after the Z block.
            p = values;
        };
        if (withZ)
            putBlock(&TShpPoint::Z);
        if (withM)
            putBlock(&TShpPoint::M);
        return;
    }
    case RecordKind::Text: {
        // The style's fields are copied whole; then the box, the image size and the counts are
        // replaced from the shape.
        TTextRecord r = style;
        r.XMin = shape.XMin;
        r.YMin = shape.YMin;
        r.XMax = shape.XMax;
        r.YMax = shape.YMax;
        r.ImageWidth = shape.ImageWidth;
        r.ImageHeight = shape.ImageHeight;
        const std::vector<std::int32_t> starts = partStartsOf(shape, r.NumPoints);
        r.NumParts = static_cast<std::int32_t>(starts.size());
        // Text points are 24 bytes wide and carry W and H, unlike the 16-byte poly points.
        char *p = room(TextHeadSize + 4 * qsizetype(r.NumParts) + WidePointSize * qsizetype(r.NumPoints));
        encodeTextHead(p, r);
        p += TextHeadSize;
        for (std::int32_t s : starts) {
            setLE32(p, s);
            p += 4;
        }
        for (const TShpParts &part : shape.Parts)
            for (const TShpPoint &pt : part.Points) {
                setWidePoint(p, pt);
                p += WidePointSize;
            }
        return;
    }
    case RecordKind::Raster: {
        RasterRecordHead h;
        // The record type is fixed at stRaster, and the image name is taken from the shape's Text.
        h.ShapeType = stRaster;
        h.XMin = shape.XMin;
        h.YMin = shape.YMin;
        h.XMax = shape.XMax;
        h.YMax = shape.YMax;
        h.ImageName = shape.Text;
        h.ImageFlag = shape.ImageFlag;
        h.ImageWidth = shape.ImageWidth;
        h.ImageHeight = shape.ImageHeight;
        qsizetype n = 0;
        for (const TShpParts &part : shape.Parts)
            n += part.Points.size();
        h.NumPoints = static_cast<std::int32_t>(n);
        // Raster records hold no part starts: every point of every part follows the head in order.
        char *p = room(RasterHeadSize + WidePointSize * n);
        encodeRasterHead(p, h);
        p += RasterHeadSize;
        for (const TShpParts &part : shape.Parts)
            for (const TShpPoint &pt : part.Points) {
                setWidePoint(p, pt);
                p += WidePointSize;
            }
        return;
    }
    case RecordKind::None:
        // No room is asked for here, so encodeObjectContent returns an empty array.
        break;
    }
}

QByteArray encodeObjectContent(std::int32_t layerShapeType, const TShpObject &shape, const TTextRecord &style)
{
    QByteArray out;
    // Each case calls room exactly once, so resizing the empty array to n gives the zeroed content
    // buffer and its data pointer.
    appendObjectContent(
        [&out](qsizetype n) {
            out.resize(n, '\0');
            return out.data();
        },
        layerShapeType, shape, style);
    return out;
}

} // namespace shp
