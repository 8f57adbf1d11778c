// Faults of reading, told once each.

#include "mapdata/ReadFaults.h"

#include "mapdata/ShpRecords.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace mapdata {

namespace {

// The characters of a reason kept: its line of the message ("запись N: "
// and the reason) stays within what a message line shows.
constexpr qsizetype kReasonLength = 200;

// The same file however its name was spelled.
QString keyOf(const QString &file)
{
    return QFileInfo(platform::resolvePath(file)).absoluteFilePath();
}

} // namespace

QString layerHeadFault(QByteArrayView head, bool hasObjects)
{
    shp::FileHeader header;
    if (head.isEmpty())
        return QStringLiteral("файл пуст");
    if (!shp::decodeFileHeader(head.data(), head.size(), header))
        return QStringLiteral("файл короче заголовка слоя (") + QString::number(head.size()) + QStringLiteral(" байт)");
    if (header.FileCode != shp::FileCode)
        return QStringLiteral("файл не является файлом слоя (код файла ") + QString::number(header.FileCode) +
               QStringLiteral(" вместо ") + QString::number(shp::FileCode) + u')';
    if (hasObjects && shp::recordKindOf(header.ShapeType) == shp::RecordKind::None)
        return QStringLiteral("неизвестный тип объектов в заголовке (") + QString::number(header.ShapeType) + u')';
    return {};
}

namespace {

bool finite(const TBlockExtent &b)
{
    return std::isfinite(b.XMin) && std::isfinite(b.YMin) && std::isfinite(b.XMax) && std::isfinite(b.YMax);
}

QString typeFault(std::int32_t record, std::int32_t layer)
{
    return QStringLiteral("тип записи ") + QString::number(record) + QStringLiteral(" не совпадает с типом слоя ") +
           QString::number(layer);
}

// Why a record's counts cannot be read: parts of 4 bytes and points that
// do not fit in the `room` bytes after its head.
QString countsFault(std::int32_t parts, std::int32_t points, qint64 room)
{
    if (parts < 0)
        return QStringLiteral("отрицательное число частей (") + QString::number(parts) + u')';
    if (points < 0)
        return QStringLiteral("отрицательное число точек (") + QString::number(points) + u')';
    if (4 * static_cast<qint64>(parts) > room)
        return QStringLiteral("число частей ") + QString::number(parts) + QStringLiteral(" не помещается в записи");
    return QStringLiteral("число точек ") + QString::number(points) + QStringLiteral(" не помещается в записи");
}

RecordCheck damaged(const QString &why) { return {RecordCheck::Damaged, why, {}}; }

// A box read from a head: sound when its bounds are numbers.
RecordCheck boxed(double x0, double y0, double x1, double y1)
{
    const TBlockExtent box{0, x0, y0, x1, y1};
    if (!finite(box))
        return damaged(QStringLiteral("границы записи не являются числами"));
    return {RecordCheck::Sound, {}, box};
}

} // namespace

RecordCheck checkRecordHead(std::int32_t layerType, QByteArrayView head, qint64 room)
{
    const QString cut = QStringLiteral("запись обрезана");
    const char *c = head.data();
    switch (shp::recordKindOf(layerType)) {
    case shp::RecordKind::Poly: {
        shp::PolyRecordHead h;
        if (room < shp::PolyHeadSize || !shp::decodePolyHead(c, head.size(), h))
            return damaged(cut);
        // Type 0, or no parts or points: no shape.
        if (h.ShapeType == shp::stNull || h.NumParts == 0 || h.NumPoints == 0)
            return {};
        if (h.ShapeType != layerType)
            return damaged(typeFault(h.ShapeType, layerType));
        if (!shp::countsFit(h.NumParts, h.NumPoints, shp::PolyPointSize, room - shp::PolyHeadSize))
            return damaged(countsFault(h.NumParts, h.NumPoints, room - shp::PolyHeadSize));
        return boxed(h.XMin, h.YMin, h.XMax, h.YMax);
    }
    case shp::RecordKind::Point: {
        shp::PointRecord r;
        if (room < shp::PointContentSize || !shp::decodePoint(c, head.size(), r)) {
            // A null record may be shorter than a point.
            if (room >= 4 && head.size() >= 4 && shp::getLE32(c) == shp::stNull)
                return {};
            return damaged(cut);
        }
        if (r.ShapeType == shp::stNull)
            return {};
        if (r.ShapeType != layerType)
            return damaged(typeFault(r.ShapeType, layerType));
        if (!std::isfinite(r.X) || !std::isfinite(r.Y))
            return damaged(QStringLiteral("координаты точки не являются числами"));
        return {RecordCheck::Sound, {}, {0, r.X, r.Y, r.X, r.Y}};
    }
    case shp::RecordKind::Text: {
        TTextRecord t;
        if (room < shp::TextHeadSize || !shp::decodeTextHead(c, head.size(), t))
            return damaged(cut);
        // Kinds 0 and 6 draw nothing and 8 is not drawn, but each has its box.
        if (!((t.Kind >= 0 && t.Kind <= 8) || t.Kind == okCurve))
            return damaged(QStringLiteral("неизвестный вид объекта (") + QString::number(t.Kind) + u')');
        if (!shp::countsFit(t.NumParts, t.NumPoints, shp::WidePointSize, room - shp::TextHeadSize))
            return damaged(countsFault(t.NumParts, t.NumPoints, room - shp::TextHeadSize));
        return boxed(t.XMin, t.YMin, t.XMax, t.YMax);
    }
    case shp::RecordKind::Raster: {
        shp::RasterRecordHead h;
        if (room < shp::RasterHeadSize || !shp::decodeRasterHead(c, head.size(), h))
            return damaged(cut);
        if (h.ShapeType == shp::stNull)
            return {};
        // Code 15 stands for a sheet as well.
        if (h.ShapeType != shp::stRaster && h.ShapeType != 15)
            return damaged(typeFault(h.ShapeType, layerType));
        // A sheet without its control points is drawn unturned in its box.
        return boxed(h.XMin, h.YMin, h.XMax, h.YMax);
    }
    case shp::RecordKind::None:
        break;
    }
    return {};
}

QString partsFault(const std::vector<std::int32_t> &starts, const std::vector<TShpPoint> &points,
                   const TBlockExtent *box)
{
    const auto count = static_cast<std::int64_t>(points.size());
    for (size_t j = 0; j < starts.size(); ++j)
        if (starts[j] >= count)
            return QStringLiteral("часть ") + QString::number(j + 1) + QStringLiteral(" начинается с точки ") +
                   QString::number(static_cast<std::int64_t>(starts[j]) + 1) + QStringLiteral(", а точек в записи - ") +
                   QString::number(count);
    // The box's size around it, at least a unit: room for a box written with
    // less care than the points, none for a point from nowhere.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool bounded = box && box->XMin <= box->XMax && box->YMin <= box->YMax;
    if (bounded) {
        const double d = std::max({box->XMax - box->XMin, box->YMax - box->YMin, 1.0});
        x0 = box->XMin - d;
        y0 = box->YMin - d;
        x1 = box->XMax + d;
        y1 = box->YMax + d;
    }
    for (size_t k = 0; k < points.size(); ++k) {
        const TShpPoint &p = points[k];
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return QStringLiteral("координаты точки ") + QString::number(k + 1) +
                   QStringLiteral(" не являются числами");
        if (bounded && (p.X < x0 || p.X > x1 || p.Y < y0 || p.Y > y1))
            return QStringLiteral("точка ") + QString::number(k + 1) +
                   QStringLiteral(" лежит далеко за границами записи");
    }
    return {};
}

QString notShown(const QString &why) { return why + QStringLiteral(", объект не показан"); }

void ReadFaultNotes::stamp(const QString &file, Told &told)
{
    const QFileInfo info(platform::resolvePath(file));
    told.size = info.exists() ? info.size() : -1;
    told.modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

void ReadFaultNotes::met(const std::vector<ReadFault> &faults)
{
    // By file, in the order met; a fault met twice counts once. A layer of
    // a hundred thousand damaged records must not take quadratic time, nor
    // one reason quoting much of a file be kept whole: each reason is kept
    // as long as a message shows it (kReasonLength).
    std::vector<std::pair<QString, std::vector<ReadFault>>> byFile;
    std::map<QString, size_t> fileOf;   // the reader's name -> its entry of byFile
    std::map<QString, size_t> entryOf;  // the file's key -> its entry of byFile
    std::set<std::tuple<size_t, qint64, QString>> seen;
    for (const ReadFault &f : faults) {
        auto named = fileOf.find(f.file);
        if (named == fileOf.end()) {
            const QString key = keyOf(f.file);
            const auto [entry, added] = entryOf.try_emplace(key, byFile.size());
            if (added)
                byFile.push_back({key, {}});
            named = fileOf.emplace(f.file, entry->second).first;
        }
        ReadFault kept{f.file, f.record, platform::cutText(f.why, kReasonLength)};
        if (seen.insert({named->second, kept.record, kept.why}).second)
            byFile[named->second].second.push_back(std::move(kept));
    }
    for (auto &[key, list] : byFile) {
        Told now;
        stamp(key, now);
        Told &told = told_[key];
        if (told.size != now.size || told.modified != now.modified) {
            // Changed since it was told (or never told): everything is new.
            told = now;
        }
        if (told.whole)
            continue;
        std::vector<ReadFault> fresh;
        for (const ReadFault &f : list)
            if (told.faults.insert({f.record, f.why}).second)
                fresh.push_back(f);
        if (!fresh.empty())
            queued_ << text(QDir::toNativeSeparators(key), fresh);
    }
}

void ReadFaultNotes::toldWhole(const QString &file)
{
    const QString key = keyOf(file);
    Told &told = told_[key];
    stamp(key, told);
    told.whole = true;
}

void ReadFaultNotes::readWhole(const QString &file)
{
    if (told_.empty())
        return;
    const auto at = told_.find(keyOf(file));
    if (at == told_.end())
        return;
    std::set<std::pair<qint64, QString>> &faults = at->second.faults;
    for (auto f = faults.begin(); f != faults.end();)
        f = f->first == 0 ? faults.erase(f) : std::next(f);
}

QStringList ReadFaultNotes::take()
{
    QStringList out;
    out.swap(queued_);
    return out;
}

QString ReadFaultNotes::text(const QString &file, const std::vector<ReadFault> &faults)
{
    QString out = QStringLiteral("Файл ") + file + u':';
    const int count = static_cast<int>(faults.size());
    for (int k = 0; k < count && k < kListed; ++k) {
        const ReadFault &f = faults[static_cast<size_t>(k)];
        out += u'\n';
        if (f.record > 0)
            out += QStringLiteral("запись ") + QString::number(f.record) + QStringLiteral(": ");
        out += f.why;
    }
    if (count > kListed)
        out += QStringLiteral("\nи ещё записей: ") + QString::number(count - kListed);
    return out;
}

} // namespace mapdata
