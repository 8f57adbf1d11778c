/*
 * Shows the notices an operation left and asks the user what an operation needs settled before it
 * writes files or redraws. showNotices turns each notice into a message box whose type follows the
 * notice's kind. The three may* functions return true without asking when nothing is at risk, and
 * otherwise only on a "Yes" answer. The units questions share one path: askUnits builds the
 * degrees-or-metres question around extentText, askLayerUnits stores the answer on the layer, and
 * askAmbiguousLayers recalculates extents when that answer changes the layer's effective units.
 * tellDegreesAmongMetres warns once per layer, guarded by the layer's MixedTold flag.
 */
#include "mapdata/ui/ShowNotices.h"

#include "mapdata/LayerFiles.h"
#include "mapdata/LayerUnits.h"
#include "mapdata/MapDataCore.h"
#include "mapdata/Notices.h"
#include "mapdata/ProjectFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"

#include <algorithm>

namespace mapdata::ui {

void showNotices(mapdata::Notices &notices)
{
    // Goes through whatever take() hands back, in that order; a Plain notice is shown as a bare
    // message, with no box type or button set.
    for (const Notice &n : notices.take()) {
        switch (n.kind) {
        case Notice::Error:
            platform::messageDlg(n.text, platform::MsgType::Error, platform::mbOK);
            break;
        case Notice::Warning:
            platform::messageDlg(n.text, platform::MsgType::Warning, platform::mbOK);
            break;
        case Notice::Information:
            platform::messageDlg(n.text, platform::MsgType::Information, platform::mbOK);
            break;
        case Notice::Plain:
            platform::showMessage(n.text);
            break;
        }
    }
}

bool mayReplaceLayerFiles(const QString &base)
{
    // Once one of the three files is found, the short-circuiting || makes no further fileExists
    // calls.
    bool exists = false;
    for (const char *ext : mapdata::layerfiles::TripleExts)
        exists = exists || platform::fileExists(base + QLatin1String(ext));
    // The dialog appears only when at least one file exists; any answer but Yes, including closing
    // the box, refuses.
    return !exists || platform::messageDlg(QStringLiteral("Файл(ы) ") + base +
                                               QStringLiteral(".shp(shx,dbf) уже присутствуют в папке !\n"
                                                              "Перезаписать существующие файлы ?"),
                                           platform::MsgType::Warning, platform::mbYesNo) == platform::mrYes;
}

bool mayWriteProject(const MapDataCore &core, const QString &path)
{
    // An empty loss list lets the write go ahead silently. The message names the file the project
    // was read from (core.ProjectFile()), not `path`.
    const QStringList losses = projectfile::lossesWritingOver(core, path);
    return losses.isEmpty() ||
           platform::messageDlg(QStringLiteral("Файл проекта ") + core.ProjectFile() +
                                    QStringLiteral(" прочитан не полностью. Если записать проект, из файла будет "
                                                   "потеряно:\n") +
                                    losses.join(u'\n') +
                                    QStringLiteral("\nЗаписать файл проекта ?\n(Нет - файл останется прежним, "
                                                   "изменённые слои будут сохранены.)"),
                                platform::MsgType::Warning, platform::mbYesNo) == platform::mrYes;
}

bool mayWriteWithoutCharacters(const MapDataCore &core, const QString &path, const std::vector<int> &rows)
{
    // At most 20 lines are listed; `more` comes back with the count left out. For example, with 5
    // more, one last line gives that number.
    const qsizetype listed = 20;
    qsizetype more = 0;
    QStringList lines = projectfile::charactersNotWritten(core, rows, listed, more);
    if (lines.isEmpty())
        return true;
    if (more > 0)
        lines << QStringLiteral("и ещё: ") + QString::number(more);
    return platform::messageDlg(QStringLiteral("Файл проекта ") + path +
                                    QStringLiteral(" записывается в кодировке Windows-1251, в которой нет знаков:\n") +
                                    lines.join(u'\n') +
                                    QStringLiteral("\nОни будут записаны знаком «?». Записать файл проекта ?\n"
                                                   "(Нет - файл останется прежним, изменённые слои будут сохранены.)"),
                                platform::MsgType::Warning, platform::mbYesNo) == platform::mrYes;
}

QString extentText(const std::optional<Box> &e)
{
    if (!e)
        return {};
    // The labels follow surveying names. The "X" range prints the box's YMin..YMax, and the "Y"
    // range prints its XMin..XMax.
    return QStringLiteral(" (X от ") + platform::floatToStr(e->YMin) + QStringLiteral(" до ") +
           platform::floatToStr(e->YMax) + QStringLiteral(", Y от ") + platform::floatToStr(e->XMin) +
           QStringLiteral(" до ") + platform::floatToStr(e->XMax) + u')';
}

TStoredUnits askUnits(const QString &subject, const std::optional<Box> &extent, const QString &metresOf)
{
    const QString question =
        QStringLiteral("Координаты ") + subject + extentText(extent) +
        QStringLiteral(" подходят и для градусов, и для метров ") + metresOf +
        QStringLiteral(".\nЭто градусы (долгота и широта)?\n\"Да\" - градусы, \"Нет\" - метры.");
    // Cancel, or any result other than Yes or No, gives Unknown.
    switch (platform::messageDlg(question, platform::MsgType::Confirmation, platform::mbYesNoCancel)) {
    case platform::mrYes: return TStoredUnits::Degrees;
    case platform::mrNo: return TStoredUnits::Metres;
    default: return TStoredUnits::Unknown;
    }
}

bool askLayerUnits(MapDataCore &core, int layer, const QString &projection)
{
    // An index out of range returns false, without asking and without marking anything.
    if (layer < 0 || static_cast<size_t>(layer) >= core.Project().Layers.size())
        return false;
    TMapLayer &L = core.Project().Layers[static_cast<size_t>(layer)];
    // The layer is marked as asked before the question is put. A cancelled question is therefore
    // not put again by askAmbiguousLayers, which skips asked layers.
    L.Stored.Asked = true;
    const TStoredUnits said =
        askUnits(QStringLiteral("слоя \"") + L.Name + u'"', core.StoredLayerExtent(layer),
                 QStringLiteral("проекции ") + projection.trimmed());
    // On Cancel, Answer keeps its previous value.
    if (said == TStoredUnits::Unknown)
        return false;
    L.Stored.Answer = said;
    return true;
}

void tellDegreesAmongMetres(MapDataCore &core)
{
    // At most 10 object numbers are named. Asking DegreesAmongMetres for 11 shows whether there
    // are more without collecting them all; with 11 found, the first 10 are listed, followed by "
    // и другие".
    constexpr size_t listed = 10;
    for (size_t i = 0; i < core.Project().Layers.size(); ++i) {
        TMapLayer &L = core.Project().Layers[i];
        // Skips hidden layers, layers already warned about, and layers drawn without a projection
        // definition of their own.
        if (!L.Visible || L.Stored.MixedTold || layerProjectionDefinition(L).isEmpty())
            continue;
        const std::vector<int> found = core.DegreesAmongMetres(static_cast<int>(i), listed + 1);
        if (found.empty())
            continue;
        // Set before the message, so each layer is warned about at most once.
        L.Stored.MixedTold = true;
        QStringList numbers;
        for (size_t k = 0; k < std::min(found.size(), listed); ++k)
            numbers << QString::number(found[k] + 1);
        platform::messageDlg(QStringLiteral("В слое \"") + L.Name +
                                 QStringLiteral("\", который показывается в своей проекции, объекты в метрах, а ") +
                                 (found.size() == 1 ? QStringLiteral("объект ") : QStringLiteral("объекты ")) +
                                 numbers.join(QStringLiteral(", ")) +
                                 (found.size() > listed ? QStringLiteral(" и другие") : QString()) +
                                 QStringLiteral(" - в градусах (долгота и широта): проекция принимает их за метры, и "
                                                "на карте они не на своих местах. Их можно перевести в метры: "
                                                "выделить и выполнить Слой → Преобразование проекции."),
                             platform::MsgType::Warning, platform::mbOK);
    }
}

void askAmbiguousLayers(MapDataCore &core)
{
    for (size_t i = 0; i < core.Project().Layers.size(); ++i) {
        const TMapLayer &L = core.Project().Layers[i];
        // Only ambiguous layers that were neither asked about nor answered are asked.
        if (!L.Stored.Ambiguous || L.Stored.Asked || L.Stored.Answer != TStoredUnits::Unknown)
            continue;
        const QString definition = layerProjectionDefinition(L);
        if (definition.isEmpty())
            continue;
        // Extents are recalculated only when the answer changes the effective units. If the layer
        // was already taken as Degrees and the answer is Degrees, nothing is recalculated.
        const TStoredUnits before = L.Stored.effective();
        if (askLayerUnits(core, static_cast<int>(i), definition) && L.Stored.effective() != before)
            core.RecalcLayerExtents(static_cast<int>(i));
    }
}

} // namespace mapdata::ui
