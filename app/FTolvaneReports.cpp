// The map window's report commands (menu "Печать", and "Экспорт..." of the
// project menu): templates run with the current map, the template editor,
// the coordinate list of the selection and the export of the map picture.

#include "app/FTolvane.h"
#include "app/HostHooks.h"
#include "app/MapPrinter.h"
#include "app/ReportPicture.h"
#include "mapengine/RenderJob.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "mapreports/CoordinateList.h"
#include "mapreports/MapReportFunctions.h"
#include "reports/model/ReportLibrary.h"

#include <optional>


namespace {

QString reportsDir(const TMapVyk &map)
{
    return platform::joinPath(map.Store().ProgramDir(), u"Reports");
}

const QString kReportFilter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");

class WindowPictures : public reports::MapPictureServices {
public:
    explicit WindowPictures(TTolvane &w) : w_(w) {}
    void DrawMapPicture(double width, double height, double denominator) override
    {
        w_.DrawMapPicture(width, height, denominator);
    }
    void DrawGridPicture(double width, double height, double gridStep) override
    {
        w_.DrawGridPicture(width, height, gridStep);
    }

private:
    TTolvane &w_;
};

} // namespace

void TTolvane::InstallMapPictures()
{
    FMapPictures = std::make_unique<WindowPictures>(*this);
    Services().reportLibrary().MapPictures = FMapPictures.get();
}

void TTolvane::RemoveMapPictures()
{
    reports::ReportLibrary &library = Services().reportLibrary();
    if (library.MapPictures == FMapPictures.get())
        library.MapPictures = nullptr;
    FMapPictures.reset();
}

void TTolvane::N130Click()
{
    const TMapVyk &map = *MapImage;
    OpenDialog.kind = platform::FileDialogRequest::Open;
    OpenDialog.defaultExt = QStringLiteral("*.frf");
    OpenDialog.initialDir = reportsDir(map);
    OpenDialog.filter = kReportFilter;
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(OpenDialog);
    if (answer.accepted && !answer.files.isEmpty() && platform::fileExists(answer.files.first()))
        ShowMapReport(*this, answer.files.first());
}

void TTolvane::N131Click()
{
    SetMapReportVariables(*this);
    EditReportTemplate(*this);
}

void TTolvane::N134Click()
{
    TMapVyk &map = *MapImage;
    // Each shape is read into a copy of its own: the layer's object table
    // keeps the entries' shapes as they are.
    // A shape the map shows in degrees is measured on its layer's ellipsoid.
    std::vector<TShpObject> shapes;
    std::vector<std::optional<measure::Ellipsoid>> degrees;
    mapdata::LayerEllipsoids layerDegrees(map.Store());
    for (const TSelObject &entry : map.Selection().Entries) {
        TShpObject shape;
        map.ReadObject(entry.Layer, entry.Index, shape);
        if (shape.Parts.empty())
            continue;
        shapes.push_back(std::move(shape));
        const measure::Ellipsoid *e = layerDegrees.of(entry.Layer);
        degrees.push_back(e ? std::optional(*e) : std::nullopt);
    }
    const reports::CoordinateList list = reports::MakeCoordinateList(shapes, degrees);
    reports::WriteCoordinateTable(platform::resolvePath(platform::joinPath(map.Store().ProgramDir(), u"points.db")), list.Rows);
    PrintCoordinateSheet(*this, list.XMin, list.YMin, list.XMax, list.YMax, list.Area, list.Perimeter);
}

void TTolvane::N135Click()
{
    app::MapPrinter &printer = Services().mapPrinter();
    if (!printer.SetupDialog(2))
        return;
    TMapVyk &map = *MapImage;
    // The picture at the printer's page, beside the window's view. A failed
    // redraw shows its error and no report on a stale or missing "map.wmf".
    const mapdata::MapView view =
        mapengine::mapPictureView(map.View(), printer.HorzSize() * 100, printer.VertSize() * 100, 0);
    const mapengine::RenderedMap picture = drawReportPicture(*this, view);
    // The plan's page is the paper the picture was made for.
    ShowMapReport(*this, platform::joinPath(reportsDir(map), u"План.frf"), view, picture.picture, printer.Paper());
}

void TTolvane::N124Click()
{
    app::MapPrinter &printer = Services().mapPrinter();
    if (!printer.SetupDialog(2))
        return;
    ShowMapReport(*this, platform::joinPath(reportsDir(*MapImage), u"Чертёж.frf"), printer.Paper());
}

void TTolvane::N95Click()
{
    ShowMapReport(*this, platform::joinPath(reportsDir(*MapImage), u"Планшет.frf"));
}

void TTolvane::N54Click()
{
    TMapVyk &map = *MapImage;
    SaveDialog.kind = platform::FileDialogRequest::Save;
    // The extension follows the filter chosen (mapengine::pictureExportName),
    // which a fixed default would not.
    SaveDialog.defaultExt.clear();
    SaveDialog.filter = QStringLiteral(
        "Все форматы (*.wmf,*.emf,*.bmp,*.jpg,*.png)|*.wmf;*.emf;*.bmp;*.jpg;*.png|Windows Meta Files (*.wmf)|*.wmf|"
        "Extended Windows Meta Files (*.emf)|*.emf|BitMap Files (*.bmp)|*.bmp|Jpeg Files (*.jpg)|*.jpg|"
        "PNG Files (*.png)|*.png");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(SaveDialog);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    const QString typed = answer.files.first();
    const QString name = platform::resolvePath(mapengine::pictureExportName(typed, answer.filterIndex));
    // The dialog asked about the name typed; a name the filter completed is
    // asked about here.
    if (platform::resolvePath(typed) != name && platform::fileExists(name) &&
        platform::messageDlg(QStringLiteral("Файл ") + name + QStringLiteral(" уже существует, перезаписать ?"),
                             platform::MsgType::Warning, platform::mbYesNo) != platform::mrYes)
        return;
    // The bitmap types, three times the window's size, with their sheets at
    // their own resolution: the view drawn anew, its sheets decoded at three
    // times the window's.
    const QString lower = name.toLower();
    std::optional<mapengine::RenderedMap> fine;
    if (!map.View().PictureMode && (lower.contains(QLatin1String(".bmp")) || lower.contains(QLatin1String(".jpg")) ||
                                    lower.contains(QLatin1String(".png"))))
        fine = drawFinePicture(*this, 3);
    map.ExportPicture(name, fine ? &fine->picture : nullptr);
    ShowMapMessages();
}
