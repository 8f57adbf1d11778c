// The host hooks: the forwarders to the style renderers, the fill sample,
// the report hooks and the hooks that do nothing in this program.

#include "AppTestSupport.h"

#include "app/HostHooks.h"
#include "reports/output/ReportEngine.h"
#include "mapengine/StyleRenderers.h"
#include "platform/gdi/RecordingCanvas.h"
#include "support/ScriptedAnswers.h"

using apptest::setProductValue;

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QLabel>

namespace {

// Renderers that record what they are asked.
class RecordingRenderers : public mapengine::StyleServices {
public:
    RecordingRenderers() = default;

    // One recorded call. A field that a kind of call does not pass stays 0. For fills and points,
    // scale1 and scale2 hold the x and y scales; for lines they hold the along and across scales,
    // so a line's widening shows there.
    struct Call {
        QString what;
        std::vector<QPoint> points;
        int style = 0, colour = 0, penWidth = 0, width = 0, height = 0;
        double scale1 = 0, scale2 = 0, unitsX = 0, unitsY = 0;
    };
    // Calls are kept in the order they arrive. The tests read them by index and clear the list
    // between cases.
    std::vector<Call> calls;

    // Keeps the points, style, colour, picture size, both scales and both units per pixel. The
    // canvas, the unnamed double and the flag are not recorded.
    void DrawFillPattern(platform::gdi::Canvas &, const std::vector<QPoint> &points, int style, int colour,
                         int pictureWidth, int pictureHeight, double scaleX, double scaleY, double, double unitsX,
                         double unitsY, bool) override
    {
        calls.push_back({QStringLiteral("fill"), points, style, colour, 0, pictureWidth, pictureHeight, scaleX,
                         scaleY, unitsX, unitsY});
    }
    // The pen width is kept as passed, and the two scales after it are kept as along and across.
    // The other three doubles and the flag are dropped.
    void DrawLineStyle(platform::gdi::Canvas &, const std::vector<QPoint> &points, int style, int colour,
                       int penWidth, double along, double across, double, double, double, bool) override
    {
        calls.push_back({QStringLiteral("line"), points, style, colour, penWidth, 0, 0, along, across, 0, 0});
    }
    // The two unnamed ints and the last double are not recorded.
    void DrawPointStyle(platform::gdi::Canvas &, const std::vector<QPoint> &points, int style, int colour, int, int,
                        double scaleX, double scaleY, double) override
    {
        calls.push_back({QStringLiteral("point"), points, style, colour, 0, 0, 0, scaleX, scaleY, 0, 0});
    }
};

// A report engine that records and never shows anything.
class RecordingReports : public reports::ReportEngine {
public:
    // Put into the services while it lives.
    explicit RecordingReports(app::ProgramServices &services) : installed(services.Reports, this) {}
    // Sets services.Reports to this engine on construction and puts back the previous pointer when
    // the recorder is destroyed. No engine outlives its test.
    QScopedValueRollback<reports::ReportEngine *> installed;
    void ShowReport() override { ++shown; }
    void DesignReport() override { ++designed; }
    // Counts as a query of the named table and answers with rows, which is 0 unless a test sets
    // it. With 0, the coordinate sheet finds Points.db empty.
    int QueryRowCount(const QString &, const QString &table) override
    {
        queried << table;
        return rows;
    }
    int shown = 0, designed = 0, rows = 0;
    QStringList queried;
};

} // namespace

TEST(HostHooks, ForwardersPassTheirArgumentsAndWidenLines)
{
    RecordingRenderers r;
    platform::gdi::RecordingCanvas canvas;
    const QPoint pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
    // Count 3 for the polygon and 4 points in the array; the fill still receives all 4. The last
    // two doubles should reach the renderer unchanged as unitsX and unitsY.
    DrawStyledPolygon(r, canvas, pts, 3, 9, 0xFF, 640, 480, 1, 1, 0, 26.5, 26.4, false);
    // Both scales are 1, so pen width 100 gives 1 + 2 = 3.0 on each axis. The next call, with
    // width 25, gives 1.5.
    DrawStyledLine(r, canvas, pts, 2, 4, 0x00FF00, 100, 1, 1, 0, 20000, 10000, true);
    DrawStyledLine(r, canvas, pts, 2, 4, 0, 25, 1, 1, 0, 20000, 10000, true);
    DrawStyledPoint(r, canvas, pts, 1, 7, 0xFF0000, 0, 0, 1, 1, 0);
    ASSERT_EQ(r.calls.size(), 4u);
    // The polygon goes with its closing point.
    EXPECT_EQ(r.calls[0].what, QStringLiteral("fill"));
    EXPECT_EQ(r.calls[0].points.size(), 4u);
    EXPECT_EQ(r.calls[0].style, 9);
    EXPECT_EQ(r.calls[0].width, 640);
    EXPECT_EQ(r.calls[0].unitsX, 26.5);
    // Pen width 100 adds 2 to both scales; 25 adds 0.5.
    EXPECT_EQ(r.calls[1].points.size(), 2u);
    EXPECT_DOUBLE_EQ(r.calls[1].scale1, 3.0);
    EXPECT_DOUBLE_EQ(r.calls[1].scale2, 3.0);
    EXPECT_EQ(r.calls[1].penWidth, 100);
    EXPECT_DOUBLE_EQ(r.calls[2].scale1, 1.5);
    EXPECT_DOUBLE_EQ(r.calls[2].scale2, 1.5);
    EXPECT_EQ(r.calls[3].what, QStringLiteral("point"));
    EXPECT_EQ(r.calls[3].points.size(), 1u);
    EXPECT_EQ(r.calls[3].colour, 0xFF0000);
}

class FillSampleTest : public apptest::WindowTest {};

TEST_F(FillSampleTest, OnlyAFillPatternOfTheLibraryIsDrawn)
{
    RecordingRenderers r;
    // Ten patterns: 4 a symbol pattern, the others fill patterns.
    r.FFillStyles.Items.resize(10);
    r.FFillStyles.Items[4].Kind = vkSymbol;
    TTolvane &w = mapWindow();
    // The guard clears the styles again, so the map image never keeps a pointer to the local r
    // after the test.
    w.MapImage->SetStyles(&r);
    const QScopeGuard noStyles([&w] { w.MapImage->SetStyles(nullptr); });
    // The control's size and units per pixel should reach the fill as picture width 300, height
    // 200 and units 26.5 and 26.4.
    w.MapImage->resize(300, 200);
    w.MapImage->SetUnitsPerPixelX(26.5);
    w.MapImage->SetUnitsPerPixelY(26.4);
    struct Case {
        int brushStyle;
        bool drawn;
    };
    // Only 3 names a fill pattern of the ten. 4 is the symbol pattern, 0 and -1 lie at or below
    // the start, and 10 and 11 lie past the list.
    const Case cases[] = {{0, false}, {-1, false}, {10, false}, {11, false}, {4, false}, {3, true}};
    for (const Case &c : cases) {
        r.calls.clear();
        w.MapImage->Store().Template().BrushStyle = c.brushStyle;
        w.MapImage->Store().Template().BrushColor = 0x123456;
        // When drawn, the sample is the closed rectangle from (0,0) to (44,40) at scale 1.
        DrawFillSample(w, 24, 20);
        ASSERT_EQ(r.calls.size(), c.drawn ? 1u : 0u) << c.brushStyle;
        // The sample label gets a pixmap even when no pattern is drawn into it.
        EXPECT_FALSE(w.imgTypeFill->pixmap().isNull());
        if (!c.drawn)
            continue;
        const RecordingRenderers::Call &call = r.calls[0];
        EXPECT_EQ(call.points,
                  (std::vector<QPoint>{{0, 0}, {0, 40}, {44, 40}, {44, 0}, {0, 0}}));
        EXPECT_EQ(call.style, 3);
        EXPECT_EQ(call.colour, 0x123456);
        EXPECT_EQ(call.width, 300);
        EXPECT_EQ(call.height, 200);
        EXPECT_EQ(call.scale1, 1);
        EXPECT_EQ(call.scale2, 1);
        EXPECT_EQ(call.unitsX, 26.5);
        EXPECT_EQ(call.unitsY, 26.4);
    }
}

class ReportHooksTest : public apptest::WindowTest {};

TEST_F(ReportHooksTest, MissingTemplateIsReportedAndNothingIsWritten)
{
    // The program directory is the temporary folder, so the missing template's path and the absent
    // tmp.wmf are both looked for under it.
    setProductValue(QStringLiteral("ProgramDirectory"), dir_.path());
    apptest::copyStyleLibraries(dir_.path());
    RecordingReports reports{services_};
    TTolvane &w = *frame().EnsureMapWindow();
    testsupport::ScriptedAnswers answers;
    apptest::replyOk(answers);
    const QString name = dir_.file(QStringLiteral("Reports/План.frf"));
    ShowMapReport(w, name);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не найден файл шаблона - ") + name);
    // A missing template stops everything: no metafile, no report shown and no variables set.
    EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("tmp.wmf"))));
    EXPECT_EQ(reports.shown, 0);
    EXPECT_TRUE(reports.Variables.empty());
}

TEST_F(ReportHooksTest, ReportVariablesOfTheView)
{
    setProductValue(QStringLiteral("ProgramDirectory"), dir_.path());
    apptest::copyStyleLibraries(dir_.path());
    RecordingReports reports{services_};
    TTolvane &w = *frame().EnsureMapWindow();
    TMapVyk &map = *w.MapImage;
    // These become WmfWidth 20000, WmfHeight 10000 and Scale 2500 in the report's variables.
    map.SetPictureWidth(20000);
    map.SetPictureHeight(10000);
    map.SetScale(TMapVyk::DenominatorToScale(2500));
    // This template exists, so the report is shown exactly once.
    const QString name = dir_.write(QStringLiteral("plan.frf"), QByteArray("template"));
    ShowMapReport(w, name);
    EXPECT_EQ(reports.Variables[QStringLiteral("StartPath")].toString(), dir_.path());
    EXPECT_EQ(reports.Variables[QStringLiteral("WorkPath")].toString(), dir_.path());
    EXPECT_EQ(reports.Variables[QStringLiteral("WmfWidth")].toDouble(), 20000);
    EXPECT_EQ(reports.Variables[QStringLiteral("WmfHeight")].toDouble(), 10000);
    EXPECT_EQ(reports.Variables[QStringLiteral("Scale")].toInt(), 2500);
    EXPECT_EQ(reports.FileName, name);
    EXPECT_EQ(reports.shown, 1);
    // The coordinate list's values before any list has run, on the road of
    // Печать → Открыть as on the template editor's (the list's template
    // stopped on "AREA" and "COORDFORMAT"), and the last list's once one has.
    EXPECT_EQ(reports.Variables[QStringLiteral("CoordFormat")].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(reports.Variables[QStringLiteral("Area")].toDouble(), 0);

    // Before any coordinate list runs, setting the variables leaves CoordFormat at "0.00" and
    // Perimetr at 0.
    SetMapReportVariables(w);
    EXPECT_EQ(reports.Variables[QStringLiteral("LinesColor")], QVariant(false));
    EXPECT_EQ(reports.Variables[QStringLiteral("CoordFormat")].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(reports.Variables[QStringLiteral("Perimetr")].toDouble(), 0);

    // The coordinate sheet is shown only when "Points.db" has rows.
    PrintCoordinateSheet(w, 1, 2, 3, 4, 5.5, 6.5);
    EXPECT_EQ(reports.queried, QStringList{QStringLiteral("Points.db")});
    EXPECT_EQ(reports.Variables[QStringLiteral("Perimetr")].toDouble(), 6.5);
    EXPECT_EQ(reports.Variables[QStringLiteral("XMin")].toDouble(), 1);
    EXPECT_EQ(reports.shown, 1);
    // The list's values survive a fresh set of the map variables.
    SetMapReportVariables(w);
    EXPECT_EQ(reports.Variables[QStringLiteral("XMin")].toDouble(), 1);
    // The report opened after a list carries that list's area.
    ShowMapReport(w, name);
    EXPECT_EQ(reports.Variables[QStringLiteral("Area")].toDouble(), 5.5);
}

TEST(HostHooks, HooksWithAResultSayNoRedrawIsNeeded)
{
    // Each vertex hook answers false, meaning no redraw is needed.
    EXPECT_FALSE(InsertCadastralVertex(1, 2, 3, 4, 5, 6, QString()));
    EXPECT_FALSE(DeleteCadastralVertex());
    EXPECT_FALSE(MoveCadastralVertex());
    EXPECT_EQ(ProductRegistryKey(), QStringLiteral("Tolvane 2"));
}

class FrameRenderersTest : public apptest::WindowTest {};

TEST_F(FrameRenderersTest, HooksReachTheFramesStyleServices)
{
    TStart &start = frame();
    mapengine::StyleServices &styles = start.MapWindow()->MapImage->Styles();
    // Two crossing segments: the crossing is kept by the frame.
    EXPECT_EQ(IntersectLinesHook(styles, 2, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10, 0, 0), 1);
    EXPECT_DOUBLE_EQ(start.Services().Styles.FCrossX, 5);
    EXPECT_DOUBLE_EQ(start.Services().Styles.FCrossY, 5);
    // The fill sample and the map's drawing take the frame's libraries.
    ASSERT_GT(start.Services().Styles.FFillStyles.count(), 1);
    // The map image and the frame's services share the same object, not just equal content.
    EXPECT_EQ(&styles, &start.Services().Styles);
}
