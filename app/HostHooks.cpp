/*
 * Implements the free hooks the map window calls for product-specific work. They set the map
 * control's registry key, program folder and help file, hide cadastral menu items, forward styled
 * drawing to the map's style renderers, paint the fill sample and drive the report engine held by
 * the window's services. The report hooks share the engine's variable table.
 * setViewReportVariables fills view values and gives the coordinate-list variables defaults only
 * when they are absent, so values written by PrintCoordinateSheet carry over into later reports.
 * Each report path loads a template before showing it and stops when loading fails.
 */
#include "app/HostHooks.h"

#include "app/Application.h"
#include "app/FStart.h"
#include "app/FTolvane.h"
#include "dialogs/DialogSeams.h"
#include "reports/output/ReportEngine.h"
#include "mapdata/LayerUnits.h"
#include "mapengine/StyleRenderers.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Metafile.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

namespace {
// The frame's program folder is used when the window has a frame; otherwise the folder stored in
// the map control, which InitProductSettings fills, is used.
QString programDir(const TTolvane &window)
{
    return window.Frame() ? window.Frame()->FProgramDir : window.MapImage->Store().ProgramDir();
}
} // namespace

void InitProductSettings(TTolvane &window)
{
    TMapVyk &map = *window.MapImage;
    map.Settings().RegistryKey = ProductRegistryKey();
    // The frame's folder goes in first, or an empty string when there is no frame; the blank check
    // below then replaces an empty or whitespace-only value with the process's current directory.
    map.Store().SetProgramDir(window.Frame() ? window.Frame()->FProgramDir : QString());
    // Host mode (the registry's caching and imaging switches) is never on in
    // this program; the control has no switch for it.
    if (map.Store().ProgramDir().trimmed().isEmpty())
        map.Store().SetProgramDir(QDir::currentPath());
    // The help file is derived only after that fallback, so it is always built from a non-blank
    // program folder.
    app::setApplicationHelpFile(app::helpFilePath(map.Store().ProgramDir()));
}

void HideCadastralMenus(TTolvane &w)
{
    // The whole windows menu is hidden through its menu action; the list that follows holds the
    // layer-creation entries of the m- and n-prefixed sets, each hidden one by one.
    w.mWindows->menuAction()->setVisible(false);
    for (QAction *a : {w.mNewLayerZone, w.mNewLayerBlock, w.mNewLayerLand, w.mNewLayerPlan, w.mNewLayerAgro,
                       w.mNewLayerServ, w.mNewLayerLim, w.mNewLayerLease, w.mCreateLayerIn4, w.mNewLayerEstimate,
                       w.mNewLayerEstZone, w.mNewLayerEstAgro, w.mNewLayerEstPoint, w.mNewLayerEstLine,
                       w.mNewLayerEstPoly, w.N141, w.mNewLayerL1, w.nNewLayerZone, w.nNewLayerBlock, w.nNewLayerLand,
                       w.nNewLayerPlan, w.nNewLayerAgro, w.nNewLayerServ, w.nNewLayerLim, w.nNewLayerLease,
                       w.nNewLayerEstimate, w.nNewLayerEstZone, w.nNewLayerEstAgro, w.nNewLayerEstPoint,
                       w.nNewLayerEstLine, w.nNewLayerEstPoly, w.N24, w.nNewLayerL1})
        a->setVisible(false);
    // N38 is set visible explicitly, whatever state it had before.
    w.N38->setVisible(true);
    // The version is copied only when there is a frame; without one the store keeps the version it
    // had.
    if (w.Frame())
        w.MapImage->Store().SetVersion(w.Frame()->FVersion);
}

QString ProductRegistryKey()
{
    return QStringLiteral("Tolvane 2");
}

// ---- forwarders to the style renderers ----

void DrawStyledPolygon(mapengine::StyleServices &styles, platform::gdi::Canvas &canvas, const QPoint *points, int n, int style, int colour,
                       int pictureWidth, int pictureHeight, double scaleX, double scaleY, double rotation,
                       double unitsPerPixelX, double unitsPerPixelY, bool outline)
{
    // Passes the renderers by address and every other argument unchanged, so the scaling and
    // outline rules are those of mapengine::DrawStyledPolygon.
    mapengine::DrawStyledPolygon(&styles, canvas, points, n, style, colour, pictureWidth, pictureHeight,
                                 scaleX, scaleY, rotation, unitsPerPixelX, unitsPerPixelY, outline);
}

void DrawStyledLine(mapengine::StyleServices &styles, platform::gdi::Canvas &canvas, const QPoint *points, int n, int style, int colour, int penWidth,
                    double scaleAlong, double scaleAcross, double ignored, double pictureWidth, double pictureHeight,
                    bool drawEvery)
{
    // Every argument, including ignored, reaches mapengine::DrawStyledLine as given; nothing is
    // adjusted here.
    mapengine::DrawStyledLine(&styles, canvas, points, n, style, colour, penWidth, scaleAlong,
                              scaleAcross, ignored, pictureWidth, pictureHeight, drawEvery);
}

void DrawStyledPoint(mapengine::StyleServices &styles, platform::gdi::Canvas &canvas, const QPoint *points, int n, int style, int colour, int ignored1,
                     int ignored2, double scaleX, double scaleY, double rotation)
{
    mapengine::DrawStyledPoint(&styles, canvas, points, n, style, colour, ignored1, ignored2, scaleX,
                               scaleY, rotation);
}

int IntersectLinesHook(mapengine::StyleServices &styles, int mode, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4)
{
    // Returns whatever StyleServices::IntersectLines gives for the two segments and mode, with no
    // checking here.
    return styles.IntersectLines(mode, x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4);
}

void DrawFillSample(TTolvane &window, int width, int height)
{
    TMapVyk &map = *window.MapImage;
    const TTextRecord &t = map.Store().Template();
    mapengine::StyleServices &renderers = map.Styles();
    QLabel *sample = window.imgTypeFill;
    // The bitmap takes the label's size, at least 1 by 1, so a label that is not yet laid out
    // still gets a valid picture; width and height only size the fill polygon.
    const int w = std::max(1, sample->width());
    const int h = std::max(1, sample->height());
    platform::gdi::Bitmap picture(w, h);
    // A BrushStyle of 0 or less means no library pattern, and only a pattern whose Kind is 0 is
    // drawn; any other case leaves the bitmap undrawn.
    const TVykSymbol *pattern = t.BrushStyle > 0 ? renderers.FFillStyles.item(t.BrushStyle) : nullptr;
    if (pattern && pattern->Kind == 0) {
        platform::gdi::Canvas &canvas = picture.canvas();
        platform::gdi::Pen pen = canvas.pen();
        pen.color = static_cast<platform::gdi::Color>(t.PenColor);
        canvas.setPen(pen);
        platform::gdi::Brush brush = canvas.brush();
        brush.color = static_cast<platform::gdi::Color>(t.BrushColor);
        canvas.setBrush(brush);
        // A closed rectangle of five points (the first repeated) reaching 20 past the given width
        // and height: width 40 and height 10 give corners (0,0) and (60,30), so the pattern covers
        // the sample up to its edges.
        const std::vector<QPoint> points = {QPoint(0, 0), QPoint(0, height + 20), QPoint(width + 20, height + 20),
                                            QPoint(width + 20, 0), QPoint(0, 0)};
        // Drawn at unit scale with no rotation, passing the map control's own size and units per
        // pixel.
        renderers.DrawFillPattern(canvas, points, t.BrushStyle, t.BrushColor, map.width(), map.height(), 1, 1, 0,
                                  map.View().UnitsPerPixelX, map.View().UnitsPerPixelY, false);
    }
    // The sample is replaced with the fresh bitmap whether or not a pattern was drawn.
    sample->setPixmap(QPixmap::fromImage(picture.image()));
    sample->update();
}

void ShowObjectView(TTolvane &window)
{
    window.Services().dialogSeams().ShowObjectView(window.MapHost());
}

// ---- report hooks ----

void EditReportTemplate(TTolvane &window)
{
    const TStart *start = window.Frame();
    // Without a frame there is no dialog set-up or program folder to start from, so nothing
    // happens.
    if (!start)
        return;
    // Starts from the frame's OpenDialog1 settings and overrides the kind, extension, start folder
    // (Reports under the program folder) and filter.
    platform::FileDialogRequest request = start->OpenDialog1;
    request.kind = platform::FileDialogRequest::Open;
    request.defaultExt = QStringLiteral("*.frf");
    request.initialDir = platform::joinPath(start->FProgramDir, u"Reports");
    request.filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancelled dialog, an empty selection or a file that does not exist ends here; only the
    // first chosen file is used.
    if (answer.accepted && !answer.files.isEmpty() && platform::fileExists(answer.files.first())) {
        reports::ReportEngine &engine = window.Services().reportEngine();
        // The designer opens only after the template has loaded.
        if (engine.LoadFromFile(platform::resolvePath(answer.files.first())))
            engine.DesignReport();
    }
}

namespace {
void setViewReportVariables(TTolvane &window, const mapdata::MapView &view)
{
    reports::ReportEngine &engine = window.Services().reportEngine();
    const QString dir = programDir(window);
    // StartPath and WorkPath both get the same program folder.
    engine.SetReportVariable(QStringLiteral("StartPath"), dir);
    engine.SetReportVariable(QStringLiteral("WorkPath"), dir);
    engine.SetReportVariable(QStringLiteral("WmfWidth"), view.PictureWidth);
    engine.SetReportVariable(QStringLiteral("WmfHeight"), view.PictureHeight);
    // Scale is the view scale turned into its denominator and rounded to an integer.
    engine.SetReportVariable(QStringLiteral("Scale"), platform::roundToInt(TMapVyk::ScaleToDenominator(view.Scale)));
    // The coordinate list's own values are there before a list has been run,
    // on every road to a template (Печать → Открыть and → Изменить of the
    // list's template stopped on "AREA" or "COORDFORMAT"); a list's values
    // stay once it has run.
    for (const char *name : {"XMin", "YMin", "XMax", "YMax", "Area", "Perimetr"})
        if (!engine.Variables.count(QString::fromLatin1(name)))
            engine.SetReportVariable(QString::fromLatin1(name), 0.0);
    // CoordFormat gets the two-decimal default only when it is unset, which keeps a degree format
    // chosen by PrintCoordinateSheet.
    if (!engine.Variables.count(QStringLiteral("CoordFormat")))
        engine.SetReportVariable(QStringLiteral("CoordFormat"), QStringLiteral("0.00"));
}

void setViewReportVariables(TTolvane &window)
{
    // Uses the map control's current view.
    setViewReportVariables(window, window.MapImage->View());
}

void showReport(TTolvane &window, const QString &templateFile, const std::optional<platform::DeviceMode> &paper)
{
    reports::ReportEngine &engine = window.Services().reportEngine();
    // A failed load shows nothing and applies no paper.
    if (!engine.LoadFromFile(platform::resolvePath(templateFile)))
        return;
    // The paper is applied after loading and before showing; without one SetPagesPaper is not
    // called.
    if (paper)
        engine.SetPagesPaper(*paper);
    engine.ShowReport();
}
} // namespace

void SetMapReportVariables(TTolvane &window)
{
    setViewReportVariables(window);
    reports::ReportEngine &engine = window.Services().reportEngine();
    // LinesColor is set to false only on this path; ShowMapReport leaves it at whatever value it
    // last had.
    engine.SetReportVariable(QStringLiteral("LinesColor"), false);
    // This path writes map.wmf, while both ShowMapReport overloads write tmp.wmf, each in the
    // program folder.
    window.MapImage->ExportPicture(platform::resolvePath(platform::joinPath(programDir(window), u"map.wmf")));
    window.ShowMapMessages();
}

void ShowMapReport(TTolvane &window, const QString &templateFile, const std::optional<platform::DeviceMode> &paper)
{
    // The template is checked before any variable or picture is written, so a missing template
    // leaves the variables and tmp.wmf as they were.
    if (!platform::fileExists(templateFile)) {
        platform::showMessage(QStringLiteral("Не найден файл шаблона - ") + templateFile);
        return;
    }
    setViewReportVariables(window);
    window.MapImage->ExportPicture(platform::resolvePath(platform::joinPath(programDir(window), u"tmp.wmf")));
    window.ShowMapMessages();
    showReport(window, templateFile, paper);
}

void ShowMapReport(TTolvane &window, const QString &templateFile, const mapdata::MapView &pictureView,
                   const platform::gdi::Metafile &picture, const std::optional<platform::DeviceMode> &paper)
{
    if (!platform::fileExists(templateFile)) {
        platform::showMessage(QStringLiteral("Не найден файл шаблона - ") + templateFile);
        return;
    }
    // Uses the given picture's view, not the window's, so the size and scale variables describe
    // the supplied metafile.
    setViewReportVariables(window, pictureView);
    // A report picture is written as it is, as the export writes one.
    QString error;
    // A failed save is reported with the metafile's own error text, but the report is still shown
    // with whatever tmp.wmf already holds.
    if (!picture.saveToFile(platform::resolvePath(platform::joinPath(programDir(window), u"tmp.wmf")), &error))
        platform::messageDlg(error, platform::MsgType::Error, platform::mbOK);
    showReport(window, templateFile, paper);
}

void PrintCoordinateSheet(TTolvane &window, double xMin, double yMin, double xMax, double yMax, double area,
                          double perimeter)
{
    reports::ReportEngine &engine = window.Services().reportEngine();
    // These values overwrite the defaults of setViewReportVariables and stay in the engine for
    // later reports.
    engine.SetReportVariable(QStringLiteral("XMin"), xMin);
    engine.SetReportVariable(QStringLiteral("YMin"), yMin);
    engine.SetReportVariable(QStringLiteral("XMax"), xMax);
    engine.SetReportVariable(QStringLiteral("YMax"), yMax);
    engine.SetReportVariable(QStringLiteral("Area"), area);
    engine.SetReportVariable(QStringLiteral("Perimetr"), perimeter);
    // Degrees want eight decimals (a millimetre); a hundredth of a degree is
    // a kilometre.
    engine.SetReportVariable(QStringLiteral("CoordFormat"),
                             mapdata::fitsDegrees({xMin, yMin, xMax, yMax}) ? QStringLiteral("0.00000000")
                                                                             : QStringLiteral("0.00"));
    const QString dir = programDir(window);
    // The sheet is shown only when the Points.db table in the program folder has at least one row;
    // otherwise the variables are set and nothing else happens.
    if (engine.QueryRowCount(dir, QStringLiteral("Points.db")) >= 1) {
        const QString sheet = platform::joinPath(dir, u"Reports/Ведомость координат объектов.frf");
        // A missing template is named, never replaced by the one loaded before.
        if (!platform::fileExists(sheet))
            platform::showMessage(QStringLiteral("Не найден файл шаблона - ") + sheet);
        else if (engine.LoadFromFile(platform::resolvePath(sheet)))
            engine.ShowReport();
    }
}

// ---- hooks of a host product: nothing to do in this program ----

void ShowHostWindow(const QString &) {}
// Like ShowHostWindow above, every hook from here on has an empty body, and the three vertex hooks
// return false.
void DrawCadastralLayer(const QRect &, const QRect &, platform::gdi::Canvas &) {}
void DrawCadastralLayerCached(const QRect &, const QRect &, platform::gdi::Canvas &) {}
void DrawExchangeLayer(const QRect &, const QRect &, platform::gdi::Canvas &) {}
void DeleteCadastralSelection() {}
void CommitCadastralObject() {}
bool InsertCadastralVertex(int, int, int, int, int, int, const QString &)
{
    return false;
}
bool DeleteCadastralVertex()
{
    return false;
}
bool MoveCadastralVertex()
{
    return false;
}
void StandardLayerCreated() {}
void CadastralObjectLocated() {}
void AfterCadastralZoom() {}
void NumberCadastralObject(int, int) {}
void TickCadastralObjects() {}
void MarkCadastralObjects() {}
void FilterCadastralObjects(bool) {}
void EditCadastralObject() {}
void SelectCadastralObject() {}
void PriorCadastralObject() {}
void NextCadastralObject() {}
void AppendCadastralLabels(const QString &, int) {}
void CadastralInfoDblClick() {}
void OpenCadastralTable(const TMapLayer &, const QString &) {}
void LookupCadastralOwner(int) {}
void FillCadastralFieldNames(const TMapLayer &, QStringList &, bool) {}
