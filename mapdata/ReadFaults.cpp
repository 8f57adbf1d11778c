// Faults of reading, told once each.

#include "mapdata/ReadFaults.h"

#include "mapdata/ShpRecords.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
