// Opening layer files into the layer table, creating layers from the
// templates of the program folder, and the records of the standard layers.

#include "MapWindowFixture.h"

#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "platform/db/Table.h"
#include "support/GdalTools.h"

#include <QAction>

#include <functional>

using namespace maptest;

class LayerOpeningTest : public MapWindowTest {};

TEST_F(LayerOpeningTest, KindsOfANewLayerFollowTheShapeType)
{
    // One row per shape type. symbolFont marks the point kinds, which are drawn with a symbol
    // character. randomPen marks the kinds whose pen takes the random palette colour.
    struct Case {
        int shapeType;
        QByteArray content;
        Byte mapType, objType;
        bool symbolFont;
        bool randomPen;
    };
    // Shape types 1/11 give symbols, 3/23 polylines and 5/15 polygons. Text content (8) gives map
    // type 8 with polylines, and raster content (10) gives images.
    const Case cases[] = {
        {1, pointContent(1, 2), 1, otSymbols, true, false},
        {11, pointContent(1, 2, 11), 1, otSymbols, true, false},
        {3, polyContent(3, {1, 1, 2, 2}), 1, otPolylines, false, true},
        {23, polyContent(23, {1, 1, 2, 2}), 1, otPolylines, false, true},
        {5, polyContent(5, {1, 1, 2, 2}), 1, otPolygons, false, false},
        {15, polyContent(15, {1, 1, 2, 2}), 1, otPolygons, false, false},
        {8, textContent({1, 1, 2, 2}), 8, otPolylines, false, false},
        {10, rasterContent({1, 1, 2, 2}), 1, otImages, false, false},
    };
    // Every random draw gives the last value: palette 8, colour 999.
    platform::ScopedService<platform::RandomNumbers> random([](int n) { return n - 1; });
    // Brush, symbol and random pen all take this one value, so a single number checks every random
    // draw.
    const int expectedColour = MapFunctions::PaletteColor(8, 999);
    for (const Case &c : cases) {
        // Each case gets its own file, so no case reopens a layer an earlier one left open.
        const QString name = QStringLiteral("kind%1").arg(c.shapeType);
        // Each layer holds one object inside the bounds 1,1 to 2,2.
        writeLayer(work_, name, shapes(c.shapeType, {1, 1, 2, 2}, {c.content}), 1);
        const TMapLayer &L = layer(openLayer(name + QStringLiteral(".shp")));
        SCOPED_TRACE(c.shapeType);
        EXPECT_EQ(L.MapType, c.mapType);
        EXPECT_EQ(L.ObjType, c.objType);
        // The file name is recorded with the extension spelled ".Shp", while the layer's name
        // keeps the spelling it was opened with.
        EXPECT_EQ(L.FileName, name + QStringLiteral(".Shp"));
        EXPECT_EQ(L.Name, name + QStringLiteral(".shp"));
        EXPECT_EQ(L.BrushColor, expectedColour);
        // Symbol layers take brush type 0 and every other kind takes 1.
        EXPECT_EQ(L.BrushType, c.symbolFont ? 0 : 1);
        EXPECT_EQ(L.ViewPoints, c.symbolFont);
        // Only the symbol kinds switch to the symbol font; the rest keep the text font. Both are
        // 12 points.
        EXPECT_EQ(L.Font.FontName, c.symbolFont ? QStringLiteral("Wingdings") : QStringLiteral("Arial CYR"));
        EXPECT_EQ(L.Font.Size, 12);
        // The character and its colour matter only when symbols are drawn, so they are checked
        // only there.
        if (c.symbolFont) {
            EXPECT_EQ(L.Font.TextSymbol, QChar(u'l'));
            EXPECT_EQ(L.Font.Color, expectedColour);
        }
        // Only polylines draw with the random colour. Points, polygons, texts and images keep pen
        // colour 0.
        EXPECT_EQ(L.PenColor, c.randomPen ? expectedColour : 0);
        EXPECT_EQ(L.PenStyle, 1);
        EXPECT_EQ(L.PenWidth, 0.01);
        EXPECT_EQ(L.PenMode, 4);
        EXPECT_TRUE(L.Visible && L.Snap && L.Edited && L.ForAllObjects);
        EXPECT_FALSE(L.ViewShadow);
        // Each newly opened layer takes over as the active one, so this holds after every case of
        // the loop.
        EXPECT_EQ(map().Store().Project().ActiveLayer, L.Number);
    }
}

// When the record already exists, opening reads its objects but keeps the map and object types the
// project gave it, even where the file is of another kind.
TEST_F(LayerOpeningTest, TheProjectsKindsStayWhenNotNew)
{
    writeLayer(work_, QStringLiteral("texts"), shapes(8, {1, 1, 2, 2}, {textContent({1, 1, 2, 2})}), 1);
    // A bare record stands in slot 0, so OpenLayer fills that slot instead of adding a new one.
    map().Store().Project().Layers.resize(1);
    layer(0).MapType = 1;
    layer(0).ObjType = 4;
    layer(0).FileName = QStringLiteral("texts.shp");
    // Index 0 and false as the last argument are the case the test's name calls "not new".
    EXPECT_TRUE(w().OpenLayer(QStringLiteral("texts.shp"), 0, false));
    // The text file alone would give map type 8 (see the first test); 1 and 4 come from the
    // project.
    EXPECT_EQ(layer(0).MapType, 1);
    EXPECT_EQ(layer(0).ObjType, 4);
    EXPECT_EQ(layer(0).Objects.size(), 1u);
    // The block's bounds come from the written file, so XMax is 2.
    EXPECT_EQ(layer(0).Blocks[0].XMax, 2);
}

// A file that cannot be read is reported, and opening it returns false. Its record is still added,
// with no objects.
TEST_F(LayerOpeningTest, UnreadableLayersAreReportedAndStay)
{
    // An index shorter than its header, and a layer without files.
    writeFile(QDir(work_).filePath(QStringLiteral("short.shp")), fileHeader(1, {}, 50));
    // A 60-byte index: the message says it is shorter than the header.
    writeFile(QDir(work_).filePath(QStringLiteral("short.shx")), QByteArray(60, '\0'));
    // There are two scripted OK answers, one for each error message, taken in the order the opens
    // run.
    testsupport::ScriptedAnswers answers;
    reply(answers, platform::mrOk);
    reply(answers, platform::mrOk);
    // Index -1 with true appends a new record, as the later check of two records shows.
    EXPECT_FALSE(w().OpenLayer(QDir(work_).filePath(QStringLiteral("short.shp")), -1, true));
    EXPECT_FALSE(w().OpenLayer(QDir(work_).filePath(QStringLiteral("none.shp")), -1, true));
    ASSERT_EQ(answers.messages().size(), 2u);
    // Each names the file and what is wrong with it.
    const QString work = QDir::toNativeSeparators(work_);
    // The folder uses native separators, but "/" joins it to the file name.
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Ошибка открытия слоя short.shp: файл индекса ") + work +
                                              QStringLiteral("/short.shx короче заголовка (60 байт) !"));
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("Ошибка открытия слоя none.shp: нет файла слоя ") + work + QStringLiteral("/none.shp !"));
    // Both failed openings leave their records behind, and both are empty.
    ASSERT_EQ(map().Store().Project().Layers.size(), 2u);
    EXPECT_TRUE(layer(0).Objects.empty());
    EXPECT_TRUE(layer(1).Objects.empty());
}

// Opening copies the file set into snapshots. The mixed-case "Roads.SHP" still finds the
// lower-case files.
TEST_F(LayerOpeningTest, OpeningTakesSnapshotsOfTheFiles)
{
    writeLayer(work_, QStringLiteral("roads"), squares(3), 3);
    openLayer(QStringLiteral("Roads.SHP"));
    // Each of the three files must match its snapshot byte for byte.
    for (const char *ext : {"shp", "shx", "dbf"})
        EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("roads.%1").arg(QLatin1String(ext)))),
                  readFile(snapshot(QDir(work_).filePath(QStringLiteral("roads.%1").arg(QLatin1String(ext))))))
            << ext;
}

// ---------------------------------------------------------------------------
// Templates

TEST_F(LayerOpeningTest, EveryKindIsMadeFromItsTemplate)
{
    // item is a member pointer to the menu action, so one loop can trigger each command on the
    // window.
    struct Case {
        QAction *TTolvane::*item;
        const char *templ;
        Byte mapType;
        Byte objType;
    };
    // An objType of 0 (navigating) means that kind's object type is left unchecked.
    const Case cases[] = {
        {&TTolvane::mNewLayerPoint, "point", 1, otSymbols},
        {&TTolvane::mNewLayerPolyline, "polyline", 1, otPolylines},
        {&TTolvane::mNewLayerPoligon, "polygon", 1, otPolygons},
        {&TTolvane::In42, "in4", 1, otPolygons},
        {&TTolvane::mNewLayerImage, "image", 1, otImages},
        {&TTolvane::N84, "cosmetic", 8, otPolylines},
        {&TTolvane::mCreateLayerNav, "navigating", 1, 0},
    };
    // Templates are read from the program folder's Default subfolder. Checking one of them first
    // stops the test early if the folder is missing, instead of failing every case.
    const QDir templates(map().Store().ProgramDir() + QStringLiteral("/Default"));
    ASSERT_TRUE(templates.exists(QStringLiteral("point.shp")));
    // Each case adds exactly one layer, so n is both the new layer's index and the count of layers
    // before it.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        const QString base = QStringLiteral("new%1").arg(n);
        // A fresh set of answers per case; openFile scripts the save dialog's choice of file.
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(work_).filePath(base + QStringLiteral(".shp")));
        (w().*c.item)->trigger();
        // Each command asks for exactly one file, starting in the work folder.
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_EQ(answers.fileRequests()[0].title, QStringLiteral("Создание слоя"));
        EXPECT_EQ(answers.fileRequests()[0].filter, QStringLiteral("Tolvane layer file (*.shp)|*.shp"));
        EXPECT_EQ(answers.fileRequests()[0].initialDir, work_);
        ASSERT_EQ(map().Store().Project().Layers.size(), size_t(n + 1));
        // The new files are byte copies of the template, and each one gets a snapshot, just as an
        // opened layer does.
        for (const char *ext : {".shp", ".shx", ".dbf"}) {
            EXPECT_EQ(readFile(QDir(work_).filePath(base + QLatin1String(ext))),
                      readFile(templates.filePath(QLatin1String(c.templ) + QLatin1String(ext))))
                << ext;
            EXPECT_FALSE(snapshot(QDir(work_).filePath(base + QLatin1String(ext))).isEmpty());
        }
        EXPECT_EQ(layer(n).MapType, c.mapType);
        if (c.objType) {
            EXPECT_EQ(layer(n).ObjType, c.objType);
        }
        EXPECT_EQ(map().Store().Project().ActiveLayer, n);
        // The new layer ends up as the last row of the list and as the shown layer.
        EXPECT_EQ(rowLayers(w().ListLayers).back(), n);
        EXPECT_EQ(w().ShownLayerIndex(), n);
        ++n;
    }
}

// Overwriting needs a yes. A missing template set creates nothing and adds no layer.
TEST_F(LayerOpeningTest, TemplateCopyAsksBeforeOverwritingAndNeedsTheTemplates)
{
    const QString target = QDir(work_).filePath(QStringLiteral("old.shp"));
    writeFile(target, "existing");
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, target);
        reply(answers, platform::mrNo);
        // The question is answered No, so the call returns false and leaves old.shp as it was.
        EXPECT_FALSE(w().CreateLayerFromTemplate(1));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Файл(ы) ") + QDir(work_).filePath(QStringLiteral("old")) +
                      QStringLiteral(".shp(shx,dbf) уже присутствуют в папке !\nПерезаписать существующие файлы ?"));
        EXPECT_EQ(readFile(target), QByteArray("existing"));
        EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("old.shx"))));
        EXPECT_TRUE(map().Store().Project().Layers.empty());
    }
    {
        // A program folder without templates.
        map().Store().SetProgramDir(folder(QStringLiteral("program")));
        testsupport::ScriptedAnswers answers;
        // fresh.shp does not exist, so no overwrite question comes; the single OK answers the
        // missing-template message.
        openFile(answers, QDir(work_).filePath(QStringLiteral("fresh.shp")));
        reply(answers, platform::mrOk);
        // Kind 3 uses the polyline template, as the message shows.
        EXPECT_FALSE(w().CreateLayerFromTemplate(3));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не найден файл(ы) шаблона ") + map().Store().ProgramDir() +
                                                  QStringLiteral("/Default/polyline.shp(shx,dbf)"));
        EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("fresh.shp"))));
        EXPECT_TRUE(map().Store().Project().Layers.empty());
    }
}

// Only the file's own name loses its extension. The dot in the folder name is kept.
TEST_F(LayerOpeningTest, ATargetInADottedFolderKeepsItsFolder)
{
    const QString dotted = folder(QStringLiteral("maps.v2"));
    testsupport::ScriptedAnswers answers;
    openFile(answers, QDir(dotted).filePath(QStringLiteral("city.shp")));
    EXPECT_TRUE(w().CreateLayerFromTemplate(5));
    for (const char *ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(QFile::exists(QDir(dotted).filePath(QStringLiteral("city") + QLatin1String(ext)))) << ext;
    // Cutting the path at the folder's dot would have produced maps.shp here.
    EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("maps.shp"))));
    // Outside the work folder the whole path is recorded, again ending in ".Shp".
    EXPECT_EQ(layer(0).FileName, QDir(dotted).filePath(QStringLiteral("city.Shp")));
}

// Standard layers are project records only: they get fixed names, types and styles, and no files
// are written.
TEST_F(LayerOpeningTest, StandardLayersAreRecordsWithoutFiles)
{
    w().nNewLayerEstPoint->trigger();
    w().mCreateLayerIn4->trigger();
    ASSERT_EQ(map().Store().Project().Layers.size(), 2u);
    const TMapLayer &p = layer(0);
    EXPECT_EQ(p.Name, QStringLiteral("локальные факторы - точки"));
    EXPECT_EQ(p.FileName, QStringLiteral("Estlocpnt.Shp"));
    EXPECT_EQ(p.MapType, 13);
    EXPECT_EQ(p.ObjType, 5);
    EXPECT_EQ(p.Font.FontName, QStringLiteral("Wingdings"));
    EXPECT_EQ(p.Font.TextSymbol, QChar(108));
    EXPECT_EQ(p.Font.Color, 255);
    EXPECT_EQ(p.BrushColor, 0xFFFFFF);
    EXPECT_EQ(p.BrushType, 0);
    EXPECT_TRUE(p.Visible && p.Snap && p.ForAllObjects);
    // Unlike opened layers, this one is not marked Edited.
    EXPECT_FALSE(p.Edited);
    EXPECT_TRUE(p.Objects.empty());
    EXPECT_EQ(layer(1).Name, QStringLiteral("обменные файлы"));
    // "обменные файлы" takes map type 17 and the text font.
    EXPECT_EQ(layer(1).MapType, 17);
    EXPECT_EQ(layer(1).Font.FontName, QStringLiteral("Arial CYR"));
    EXPECT_EQ(rowLayers(w().ListLayers), (std::vector<int>{0, 1}));
    // The layer made last is the one shown.
    EXPECT_EQ(w().ShownLayerIndex(), 1);
    // The work folder stays empty, which proves that neither layer wrote a file.
    EXPECT_TRUE(QDir(work_).entryList(QDir::Files).isEmpty());
}

// Every chosen .shp file is opened in order, and the text file among them is skipped.
TEST_F(LayerOpeningTest, TheOpenDialogOpensEveryChosenLayerFile)
{
    writeLayer(work_, QStringLiteral("a"), squares(1), 1);
    writeLayer(work_, QStringLiteral("b"), squares(2), 2);
    writeFile(QDir(work_).filePath(QStringLiteral("notes.txt")), "x");
    testsupport::ScriptedAnswers answers;
    // The dialog returns three files, but only two of them are layers.
    openFiles(answers, {QDir(work_).filePath(QStringLiteral("a.shp")), QDir(work_).filePath(QStringLiteral("notes.txt")),
                        QDir(work_).filePath(QStringLiteral("b.shp"))});
    w().aOpenLayer->trigger();
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    const platform::FileDialogRequest &r = answers.fileRequests()[0];
    EXPECT_EQ(r.kind, platform::FileDialogRequest::OpenMultiple);
    EXPECT_EQ(r.title, QStringLiteral("Открыть слой Tolvane"));
    EXPECT_EQ(r.filter, QStringLiteral("Tolvane Layers (*.shp)|*.shp"));
    // Only the two .shp files add records; notes.txt adds none.
    ASSERT_EQ(map().Store().Project().Layers.size(), 2u);
    // Files chosen in the work folder are recorded by bare name.
    EXPECT_EQ(layer(0).FileName, QStringLiteral("a.Shp"));
    EXPECT_EQ(layer(1).FileName, QStringLiteral("b.Shp"));
    EXPECT_EQ(rowLayers(w().ListLayers), (std::vector<int>{0, 1}));
    EXPECT_EQ(w().ShownLayerIndex(), 1);
    // The view moves to the layer opened last.
    EXPECT_EQ(map().View().CenterX, layer(1).CenterX);
    EXPECT_EQ(map().View().CenterY, layer(1).CenterY);
}

TEST_F(LayerOpeningTest, ImportingIn4FilesIntoTheShownLayer)
{
    // The layer already holds one square before the import.
    writeLayer(work_, QStringLiteral("parcels"), squares(1), 1);
    const int i = openLayer(QStringLiteral("parcels.shp"));
    // Without a shown layer nothing is asked.
    w().mImport->trigger();
    // Rebuilding the list and showing row i makes the opened layer the shown one, which the import
    // needs.
    w().RebuildLayerList(true);
    w().ShowActiveLayerRow(i);
    const QString in4 = QDir(work_).filePath(QStringLiteral("plan.in4"));
    // An In4 block with a KN key and three points, closed by CL.
    writeFile(in4, "BL,KN=\"1\"\r\nSR,KOD=1\r\nN=1,X=5000,Y=1000\r\nN=2,X=5010,Y=1000\r\n"
                   "N=3,X=5010,Y=1010\r\nCL,A=1\r\n");
    testsupport::ScriptedAnswers answers;
    openFiles(answers, {in4});
    apptest::replyOk(answers); // the field added for KN
    w().mImport->trigger();
    // Every scripted answer was used, so exactly one message, the added field, came up.
    EXPECT_TRUE(answers.exhausted());
    // The window asks for the files; the map core asks nothing.
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    const platform::FileDialogRequest &r = answers.fileRequests().front();
    EXPECT_EQ(r.kind, platform::FileDialogRequest::OpenMultiple);
    EXPECT_EQ(r.title, QStringLiteral("Открыть слой"));
    EXPECT_EQ(r.filter, QStringLiteral("All (*.in4;*.shp)|*.in4;*.shp|Ведорум (*.in4)|*.in4|ArcView (*.shp)|*.shp"));
    // Two objects: the square that was already there plus the imported polygon.
    EXPECT_EQ(layer(i).Objects.size(), 2u);
    EXPECT_TRUE(layer(i).ObjectsAppended);
}

// An In4 file imported into each kind of layer a user makes for it keeps
// every attribute the file gives, as another program (GDAL) reads the
// layer: one made from the polygon template, one from the In4 template
// (whose tables lack the file's keys: the fields are added, and said), one
// whose table has the file's keys; the standard "обменные файлы", which has
// no files, is said before any file is asked for.
TEST_F(LayerOpeningTest, AnIn4FileImportedIntoEachKindOfLayerKeepsItsAttributes)
{
    // Without ogrinfo the written layers cannot be read back, so the test skips.
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed: the layers are not read back";
    const QString in4 = QDir(work_).filePath(QStringLiteral("plots.in4"));
    // The file is written in CP1251, the encoding the import reads.
    writeFile(in4, platform::toCp1251(QStringLiteral(
                       "BL,KN=\"4810136300:02:001:0101\",NAME=\"Шевчук Тарас\",AREA=0.1520,\r\n"
                       "CEL=\"для ведення садівництва\"\r\nSR,KOD=1,ADR=\"вул. Садова, 12\"\r\n"
                       "N=1,X=5400100.12,Y=1300200.34\r\nN=2,X=5400100.12,Y=1300240.34\r\n"
                       "N=3,X=5400138.12,Y=1300240.34\r\nN=4,X=5400100.12,Y=1300200.34\r\n")));
    // A table of its own keys, as the structure editor or another program makes it.
    writeLayer(work_, QStringLiteral("keyed"), shapes(5, {0, 0, 0, 0}, {}), 1);
    {
        // The generated dbf is replaced by one holding every key of the file, so importing into it
        // adds no field and raises no message.
        QFile::remove(QDir(work_).filePath(QStringLiteral("keyed.dbf")));
        platform::db::Table t;
        t.setDatabaseName(work_);
        t.setTableName(QStringLiteral("keyed.dbf"));
        t.addFieldDef(QStringLiteral("ID"), platform::db::FieldType::Integer, 9);
        for (const char *key : {"KN", "NAME", "CEL", "ADR", "FILENAME"})
            t.addFieldDef(QString::fromLatin1(key), platform::db::FieldType::String, 80);
        t.addFieldDef(QStringLiteral("AREA"), platform::db::FieldType::Float, 10, 4);
        t.addFieldDef(QStringLiteral("KOD"), platform::db::FieldType::Integer, 3);
        t.createTable();
    }
    // Each kind carries a label for the trace, a maker that leaves its layer shown, and the .shp
    // file that ogrinfo reads.
    const struct {
        const char *what;
        std::function<void()> make; // makes the layer, which becomes the shown one
        QString shp;
    } kinds[] = {
        {"полигоны", [&] {
             testsupport::ScriptedAnswers answers;
             openFile(answers, QDir(work_).filePath(QStringLiteral("poly.shp")));
             w().mNewLayerPoligon->trigger();
         }, QDir(work_).filePath(QStringLiteral("poly.shp"))},
        {"полигоны (формат In4)", [&] {
             testsupport::ScriptedAnswers answers;
             openFile(answers, QDir(work_).filePath(QStringLiteral("exchange.shp")));
             w().In42->trigger();
         }, QDir(work_).filePath(QStringLiteral("exchange.shp"))},
        {"a table of the file's keys", [&] {
             const int i = openLayer(QStringLiteral("keyed.shp"));
             w().RebuildLayerList(false);
             w().ShowActiveLayerRow(i);
         }, QDir(work_).filePath(QStringLiteral("keyed.shp"))},
    };
    // Each kind is made, imported into and then read back before the next one is made.
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        k.make();
        const int shown = w().ShownLayerIndex();
        ASSERT_TRUE(w().ValidLayer(shown));
        testsupport::ScriptedAnswers answers;
        openFiles(answers, {in4});
        // Only the keyed layer needs no OK answer, because it gets no message about added fields.
        const bool keyed = k.shp.endsWith(QStringLiteral("keyed.shp"));
        if (!keyed)
            apptest::replyOk(answers); // the fields added
        w().mImport->trigger();
        EXPECT_TRUE(answers.exhausted());
        // The layer held nothing before, so the import added exactly one polygon.
        ASSERT_EQ(layer(shown).Objects.size(), 1u);
        if (!keyed) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("добавлены поля")))
                << answers.messages()[0].text.toStdString();
        }
        // ogrinfo opens the layer read-only and lists every feature with its attributes.
        const QString info = testsupport::runTool(QStringLiteral("ogrinfo"),
                                                  {QStringLiteral("-ro"), QStringLiteral("-al"), k.shp}, work_)
                                 .out;
        // The polygon's first point reads (1300200.34 5400100.12): the file's Y comes first and
        // its X second.
        for (const QString &line : {QStringLiteral("KN (String) = 4810136300:02:001:0101"),
                                    QStringLiteral("NAME (String) = Шевчук Тарас"),
                                    QStringLiteral("CEL (String) = для ведення садівництва"),
                                    QStringLiteral("ADR (String) = вул. Садова"), QStringLiteral("AREA (Real) = 0.152"),
                                    QStringLiteral("KOD ("), QStringLiteral("POLYGON ((1300200.34 5400100.12")})
            EXPECT_TRUE(info.contains(line)) << line.toStdString() << "\n" << info.toStdString();
    }

    // The standard layer: said at once, nothing asked, nothing written.
    w().N38->trigger();
    // The standard layer is the shown one; map type 17 marks it.
    const int standard = w().ShownLayerIndex();
    ASSERT_EQ(layer(standard).MapType, 17);
    testsupport::ScriptedAnswers answers;
    // A single OK for the message; no file is asked for.
    apptest::replyOk(answers);
    w().mImport->trigger();
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(answers.fileRequests().empty());
    ASSERT_EQ(answers.messages().size(), 1u);
    // The text comes from the store's own In4ImportFault for that layer.
    EXPECT_EQ(answers.messages()[0].text, map().Store().In4ImportFault(standard));
}
