#include "dialogs/OpenImage.h"

#include "dialogs/FNewForAll.h"
#include "dialogs/FRegForm.h"
#include "dialogs/FSelExport.h"
#include "dialogs/MapWindowHost.h"
#include "geodesy/RegistrationFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/ShowNotices.h"
#include "mapengine/EditSupport.h"
#include "mapengine/MapControlCore.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TypedNumber.h"
#include "platform/UserAnswers.h"


#include <algorithm>
#include <array>
#include <optional>

namespace dialogs {

namespace {

void badFormat(const QString &fileName)
{
    platform::messageDlg(georef::badRegistrationMessage(fileName), platform::MsgType::Warning, platform::mbOK);
}

void badFormat(const TRasterObject &record)
{
    badFormat(record.ImageName);
}

const TMapLayer *currentLayer(MapControlCore &map)
{
    const TMapProject &project = map.Store().Project();
    const int layer = project.ActiveLayer;
    if (layer < 0 || static_cast<size_t>(layer) >= project.Layers.size())
        return nullptr;
    return &project.Layers[static_cast<size_t>(layer)];
}

// Pictures go into the current layer, which must be an image layer open for
// editing; otherwise the user hears why nothing can be placed.
bool currentLayerTakesPictures(MapControlCore &map)
{
    const TMapLayer *L = currentLayer(map);
    if (!L)
        return false;
    if (!mapengine::edit::isImageLayer(*L)) {
        platform::messageDlg(QStringLiteral("Текущий слой ") + L->Name +
                                 QStringLiteral(" не является слоем изображений.\n"
                                                "Выберите слой изображений в списке слоёв или создайте его "
                                                "(Слой - Создать - изображение)."),
                             platform::MsgType::Warning, platform::mbOK);
        return false;
    }
    if (!L->Edited) {
        platform::messageDlg(QStringLiteral("Слой ") + L->Name +
                                 QStringLiteral(" закрыт для изменений.\nВключите его редактирование в списке слоёв."),
                             platform::MsgType::Warning, platform::mbOK);
        return false;
    }
    return true;
}

bool upperContainsAny(const QString &name, std::initializer_list<const char *> texts)
{
    const QString upper = name.toUpper();
    for (const char *t : texts)
        if (upper.contains(QLatin1String(t)))
            return true;
    return false;
}

// The picture's size from its file; a file that cannot be opened is told.
void measureRaster(MapControlCore &map, TRasterObject &record)
{
    map.LoadRasterSize(record);
    mapdata::ui::showNotices(map.Store().Notices());
}

// World files whose picture the command does not find by cutting the name
// (georef::worldFilePictureName): ".pgw" beside a PNG, ".bpw" beside a BMP,
// ".pngw", and ".wld" beside a picture of any kind.
bool isOtherWorldFileName(const QString &fileName)
{
    return georef::regFileKind(fileName) == georef::RegFileKind::World && !georef::isWorldFileName(fileName);
}

// The file of that name without regard to case; empty when there is none.
QString existing(const QString &name)
{
    const QString found = platform::findExistingPath(name);
    return !found.isEmpty() && platform::fileExists(found) ? found : QString();
}

// The world file beside a picture: one of the registration files' names
// (".tfw", ".jgw" ...), else one of the others.
QString worldFileNextTo(const QString &picture)
{
    if (QString found = georef::worldFileBeside(picture); !found.isEmpty())
        return found;
    const QString ext = platform::extractFileExt(picture);
    if (ext.size() < 3)
        return {};
    const QString base = picture.chopped(ext.size());
    for (const QString &candidate :
         {base + ext.left(2) + ext.right(1) + u'w', base + ext + u'w', base + QStringLiteral(".wld")}) {
        if (!isOtherWorldFileName(candidate))
            continue;
        if (QString found = existing(candidate); !found.isEmpty())
            return found;
    }
    return {};
}

// The picture beside a world file of one of the other names: of the same
// name with an extension that names that world file (any picture for
// ".wld"); empty when none lies there.
QString pictureOfOtherWorldFile(const QString &worldFile)
{
    const QString ext = platform::extractFileExt(worldFile).toLower();
    const QString base = worldFile.chopped(ext.size());
    for (const char *kind : {".tif", ".tiff", ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".sid"}) {
        const QString pictureExt = QString::fromLatin1(kind);
        const bool named = ext == QLatin1String(".wld") || ext == pictureExt.left(2) + pictureExt.right(1) + u'w' ||
                           ext == pictureExt + u'w';
        if (!named)
            continue;
        if (QString found = existing(base + pictureExt); !found.isEmpty())
            return found;
    }
    return {};
}

void takePoints(TRasterObject &record, const std::vector<georef::OpenedPoint> &points)
{
    record.Points.clear();
    for (const georef::OpenedPoint &p : points)
        record.Points.push_back(TControlPoint{p.X, p.Y, p.Column, p.Row});
}

// One command's state: the axis answer of ".tab" files, asked once.
struct OpenRun {
    MapControlCore &map;
    std::optional<int> tabAnswer;
    bool placed = false;
    TMapExtent extent;
    // The pictures world files placed in this command: a picture chosen
    // with its world file is placed once.
    QStringList placedByWorldFile;

    // Fits and appends; remembers the extent.
    void place(TRasterObject &record)
    {
        if (!map.FitRasterToControlPoints(record)) {
            badFormat(record);
            return;
        }
        // The current layer is an image layer (currentLayerTakesPictures).
        const bool appended = map.AppendRasterObject(record);
        mapdata::ui::showNotices(map.Store().Notices());
        if (!appended) {
            // The image layer's files could not take it (a new layer's
            // dialog cancelled is no fault).
            if (const TMapLayer *L = currentLayer(map); L && mapengine::edit::isImageLayer(*L))
                platform::messageDlg(QStringLiteral("Невозможно записать изображение в слой ") + L->Name +
                                         QStringLiteral(" !"),
                                     platform::MsgType::Warning, platform::mbOK);
            return;
        }
        extent = TMapExtent{record.XMin, record.YMin, record.XMax, record.YMax};
        placed = true;
    }

    // A registration file's record: checked, measured where the file does
    // not give the size, placed. True when the file was of that kind.
    bool registration(const QString &file, TRasterObject &record)
    {
        const QString workDir = map.Store().WorkDir();
        bool measure = true;
        if (georef::isWorldFileName(file) && platform::fileExists(file)) {
            if (const std::optional<georef::WorldPlacement> world = worldPlacement(file))
                placeByWorld(*world, file, georef::worldFilePictureName(file), record);
            return true;
        } else if (isOtherWorldFileName(file) && platform::fileExists(file)) {
            const QString picture = pictureOfOtherWorldFile(file);
            if (picture.isEmpty()) {
                platform::messageDlg(QStringLiteral("Не найдено изображение к файлу привязки ") + file +
                                         QStringLiteral(" !"),
                                     platform::MsgType::Warning, platform::mbOK);
            } else if (const std::optional<georef::WorldPlacement> world = worldPlacement(file)) {
                placeByWorld(*world, file, picture, record);
            }
            return true;
        } else if (upperContainsAny(file, {".TAB"}) && platform::fileExists(file)) {
            if (!tabAnswer) {
                const QString answer = SelExport()->Ask(QStringLiteral("XYorYX"));
                tabAnswer = answer == QLatin1String("1") ? 1 : answer == QLatin1String("2") ? 2 : 0;
            }
            const std::optional<QByteArray> bytes = georef::readRegistrationFile(file);
            const georef::OpenedRegistration tab = georef::readTabForOpen(bytes.value_or(QByteArray()), *tabAnswer == 1);
            if (tab.damaged) {
                badFormat(file);
                return true;
            }
            record.ImageName = MapFunctions::RelativeFileName(
                georef::completePictureName(tab.picture, file, workDir), workDir);
            takePoints(record, tab.points);
        } else if (upperContainsAny(file, {".RTR"}) && platform::fileExists(file)) {
            const std::optional<QByteArray> bytes = georef::readRegistrationFile(file);
            const georef::OpenedRegistration rtr = georef::readRtrForOpen(bytes.value_or(QByteArray()));
            if (rtr.damaged) {
                badFormat(file);
                return true;
            }
            record.ImageName = MapFunctions::RelativeFileName(
                georef::completePictureName(rtr.picture, file, workDir), workDir);
            takePoints(record, rtr.points);
            record.ImageWidth = rtr.width;
            record.ImageHeight = rtr.height;
            measure = false;
        } else {
            return false;
        }
        if (measure)
            measureRaster(map, record);
        if (record.ImageWidth <= 0 || record.ImageHeight <= 0) {
            badFormat(record);
            return true;
        }
        place(record);
        return true;
    }

    // A world file's numbers; nothing, after naming the file, when they are
    // no numbers or too few.
    std::optional<georef::WorldPlacement> worldPlacement(const QString &file)
    {
        const std::optional<QByteArray> bytes = georef::readRegistrationFile(file);
        std::optional<georef::WorldPlacement> world = bytes ? georef::readWorldPlacement(*bytes) : std::nullopt;
        if (!world)
            badFormat(file);
        return world;
    }

    // A picture placed by a world file's numbers. False, after naming the
    // file, when they would place it beyond any map.
    bool placeByWorld(const georef::WorldPlacement &world, const QString &worldFile, const QString &pictureFile,
                      TRasterObject &record)
    {
        record.ImageName = MapFunctions::RelativeFileName(pictureFile, map.Store().WorkDir());
        measureRaster(map, record);
        if (record.ImageWidth <= 0 || record.ImageHeight <= 0) {
            badFormat(record);
            return true;
        }
        const auto corners = georef::worldFileCorners(world, record.ImageWidth, record.ImageHeight);
        if (!corners) {
            platform::messageDlg(georef::worldPlacementRefusal(worldFile, world, record.ImageWidth, record.ImageHeight),
                                 platform::MsgType::Warning, platform::mbOK);
            return false;
        }
        takePoints(record, *corners);
        if (world.B != 0 || world.D != 0)
            platform::messageDlg(georef::worldRotationMessage(worldFile, world, record.ImageWidth, record.ImageHeight),
                                 platform::MsgType::Information, platform::mbOK);
        place(record);
        if (placed)
            placedByWorldFile << platform::resolvePath(pictureFile);
        return true;
    }

    // A plain picture: placed by the world file beside it, else fitted,
    // placed at a scale or registered by hand.
    void picture(const QString &file, TRasterObject &record)
    {
        if (placedByWorldFile.contains(platform::resolvePath(file)))
            return;
        if (const QString beside = worldFileNextTo(file); !beside.isEmpty()) {
            // A world file beside it that places nothing is named; the
            // picture is then placed as one without.
            if (const std::optional<georef::WorldPlacement> world = worldPlacement(beside);
                world && placeByWorld(*world, beside, file, record))
                return;
        }
        record.ImageName = MapFunctions::RelativeFileName(file, map.Store().WorkDir());
        measureRaster(map, record);
        if (record.ImageWidth <= 0 || record.ImageHeight <= 0) {
            badFormat(record);
            return;
        }
        map.FitRasterToWindow(record);
        const QString answer = SelExport()->Ask(file.toLower().contains(QLatin1String("bmp"))
                                                    ? QStringLiteral("ImageRegBmp")
                                                    : QStringLiteral("ImageRegistration"));
        if (answer == QLatin1String("1")) {
            map.FitRasterToWindow(record);
        } else if (answer == QLatin1String("2")) {
            QString text = QString::number(platform::roundHalfEven(map.CurrentScaleDenominator()));
            const QString caption = QStringLiteral("Масштаб, 1:");
            // A scale that is no number is named and asked again, where its
            // digits alone placed the sheet at another scale.
            double d = 2000;
            bool asked = false;
            QString why;
            while ((asked = NewForAll()->Ask(caption, text)) && !platform::readNumberField(caption, text, 2000, d, why))
                platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
            if (asked) {
                if (!(d > 0))
                    d = 2000;
                map.PlaceRasterAtScale(record, d);
            }
        } else if (answer == QLatin1String("3")) {
            TRegForm form(nullptr, map.Store().WorkDir(), map.Imaging());
            TRasterObject copy = record;
            if (form.Execute(copy) == 1)
                record = copy;
        } else {
            return;
        }
        place(record);
    }
};

} // namespace

QString openImageFilter()
{
    return QStringLiteral(
        "All Image Files (*.*)|*.*|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap Image File (*.bmp)|*.bmp|"
        "Mapinfo tab (*.tab)|*.tab|RTR Data File (*.rtr)|*.rtr|Tiff Image File (*.tif;*.tiff)|*.tif;*.tiff|"
        "MrSid Image File (*.sid)|*.sid|Gif Image File (*.gif)|*.gif|Windows Metafile (*.wmf;*.emf)|*.wmf;*.emf|"
        "World Image File (%1)|%1").arg(georef::worldFilePatterns());
}

void OpenImages(MapWindowHost &window)
{
    MapControlCore *map = window.mapControl();
    if (!map || !currentLayerTakesPictures(*map))
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::OpenMultiple;
    request.title = QStringLiteral("Открыть изображение");
    request.filter = openImageFilter();
    request.initialDir = map->Store().WorkDir();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted)
        return;
    OpenImageFiles(window, answer.files);
}

void OpenImageFiles(MapWindowHost &window, const QStringList &files)
{
    MapControlCore *map = window.mapControl();
    if (!map)
        return;
    OpenRun run{*map, std::nullopt, false, TMapExtent{}, {}};
    for (const QString &file : files) {
        run.placed = false;
        TRasterObject record;
        if (run.registration(file, record))
            continue;
        // Any other file is a picture of a format the map may draw (PNG,
        // WebP ... as well as the formats of old); measuring it tells
        // whether it is one.
        if (platform::fileExists(file))
            run.picture(file, record);
        else
            platform::messageDlg(QStringLiteral("Невозможно открыть изображение ") + file + QStringLiteral(" !"),
                                 platform::MsgType::Warning, platform::mbOK);
    }
    if (run.placed)
        window.ZoomToExtent(run.extent.X1, run.extent.Y1, run.extent.X2, run.extent.Y2);
    else
        window.RedrawMap();
}

} // namespace dialogs
