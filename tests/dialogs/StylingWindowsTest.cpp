// The legend editor, the layer properties dialog and the object view as the
// map window's commands open them (the dialog seam), on layers in a
// temporary work folder: a purpose legend of parcels, a layer shown and saved
// untouched, and the sketch of a square parcel with its "map.wmf".

#include "dialogs/DialogSeams.h"
#include "dialogs/FMapView.h"
#include "dialogs/FProLayer.h"
#include "dialogs/FProLegend.h"
#include "dialogs/LabelDialogs.h"
#include "dialogs/MapWindowHost.h"
#include "mapdata/ProjectFile.h"
#include "LayerBlock.h"
#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "mapengine/StyleRenderers.h"
#include "platform/gdi/Metafile.h"
#include "support/TestFiles.h"

#include "EngineFixtures.h"
#include "support/ScriptedAnswers.h"

#include <QAction>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using maptest::EngineProject;
using testsupport::ScriptedAnswers;

namespace {

// Builds the content of one square polygon with corners (x0, y0) and (x0 + side, y0 + side),
// passing its bounding box and a single part that starts at point 0; square(1000, 1000, 10) spans
// 1000 to 1010 on both axes.
QByteArray square(double x0, double y0, double side)
{
    // Five points for four corners: the last repeats the first so that the ring is closed.
    return fixtures::polyContent(5, {x0, y0, x0 + side, y0 + side}, {0},
                                 {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}});
}

// Seven purposes for eight parcels, taken as i % 7, so the eighth parcel repeats "Сад" and
// grouping by purpose gives seven classes, not eight.
const char *const Purposes[] = {"Сад", "Город", "Ліс", "Поле", "Луг", "Садиба", "Двір"};

// Seven parcels with seven purposes (and one repeated) in the work folder.
struct Parcels : EngineProject, dialogs::MapWindowHost {
    // Index of the parcels layer in the project's Layers, as addLayer returned it; L() looks the
    // layer up by this index.
    int layer;
    // Counts the calls to RedrawMap, so a test can check that a dialog asked the map to redraw
    // after saving.
    int redraws = 0;
    // Held for the fixture's lifetime so that the decimal separator is '.' while values such as
    // "0.0661" are read and written.
    platform::ScopedService<platform::DecimalSeparator> point{u'.'};

    // Each Parcels lives in its own temporary work folder, which also serves as the program
    // folder; the object view test later finds "map.wmf" in this folder.
    Parcels()
    {
        map.Store().SetProgramDir(dir.path());
        std::vector<QByteArray> shapes;
        // Eight squares 10 units wide, placed 20 units apart along x (1000–1010, 1020–1030, …
        // 1140–1150), so no two of them touch.
        for (int i = 0; i < 8; ++i)
            shapes.push_back(square(1000 + 20 * i, 1000, 10));
        layer = addLayer(QStringLiteral("parcels"), 5, shapes);
        // One table row per shape: ID runs 1 to 8, and PURPOSE is stored in CP1251 because the
        // table holds bytes, not Unicode text.
        std::vector<fixtures::DbfRow> rows;
        for (int i = 0; i < 8; ++i)
            rows.push_back({false, {QByteArray::number(i + 1), platform::toCp1251(QString::fromUtf8(Purposes[i % 7]))}});
        // Written after addLayer, so this table with ID and PURPOSE is the one the dialogs read
        // for the layer.
        dir.write(QStringLiteral("parcels.dbf"), fixtures::dbf({{"ID", 'N', 10}, {"PURPOSE", 'C', 20}}, rows));
        TMapLayer &L = map.Store().Project().Layers[static_cast<size_t>(layer)];
        // The legend test relies on this kind being treated as a polygon layer, which is given a
        // fill when the legend editor is shown.
        L.ObjType = 3;
        // Projection settings that the layer dialog test expects to come back unchanged after a
        // save; Proj_K stays 0 even though the dialog shows "1".
        L.Projection = QStringLiteral("stere");
        L.StrProject = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=4300000");
        L.Proj_K = 0;
    }
    MapControlCore *mapControl() override { return &map; }
    void RedrawMap() override { ++redraws; }
    // Looked up afresh on each call, so every use sees the layer as it is currently stored in the
    // project.
    TMapLayer &L() { return map.Store().Project().Layers[static_cast<size_t>(layer)]; }
};

using dialogtest::layerBlock;

// Pictures for a person to inspect go into "artefacts" under the current directory; mkpath also
// succeeds when the folder already exists.
QString artefact(const QString &name)
{
    const QString folder = QDir::current().filePath(QStringLiteral("artefacts"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

} // namespace

TEST(StylingWindows, APurposeLegendInTheRedRampColoursTheParcels)
{
    Parcels p;
    // The script passed to answers.dialog runs when the editor is shown modally, and the value it
    // returns is taken as the dialog's result.
    TProLegend *d = ProLegend(p);
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &shown) {
        EXPECT_EQ(&shown, d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Параметры отображения"));
        EXPECT_EQ(d->cbListLayers->currentText(), QStringLiteral("parcels"));
        EXPECT_EQ(p.L().BrushType, 1) << "a polygon layer gets a fill on showing";
        d->cbListTypes->setCurrentIndex(legend::Palette);
        d->cbListColor->setCurrentIndex(0);   // "красная"
        d->cbListFields->setCurrentIndex(d->cbListFields->findText(QStringLiteral("PURPOSE")));
        // Seven classes come from eight rows because one purpose repeats; the grid has one row
        // more than the number of classes.
        d->BuildLegendClasses(true);
        EXPECT_EQ(d->edLegendCount->text(), QStringLiteral("7"));
        EXPECT_EQ(d->StringGrid->rowCount(), 8);
        EXPECT_EQ(d->StringGrid->item(0, 1)->text(), QStringLiteral("Город")) << "grouped values ascend";
        EXPECT_EQ(d->StringGrid->item(6, 2)->text(), QString::number(200));
        d->resize(420, 300);
        d->StringGrid->grab().save(artefact(QStringLiteral("legend-grid.png")));
        d->bSave->click();
        return d->result();
    });
    // The call returns true only because the script pressed bSave; the layer's legend is then
    // checked against what was built.
    EXPECT_TRUE(p.dialogSeams().ShowLegendEditor(p, p.layer));
    const TMapLayer &L = p.L();
    ASSERT_EQ(L.Legend.size(), 7u);
    EXPECT_EQ(L.TypeLegend, legend::Palette);
    EXPECT_EQ(L.FieldNameLegend, QStringLiteral("PURPOSE"));
    EXPECT_EQ(L.Legend[0].ObjType, 2);
    EXPECT_EQ(L.Legend[6].Number, 200);
    EXPECT_GE(p.redraws, 1);
    // A symbol layer's samples are its character in the class's colour.
    p.L().ObjType = 5;
    p.L().Font.FontName = QStringLiteral("Arial");
    p.L().Font.Size = 14;
    p.L().Font.TextSymbol = u'Ж';
    d->setGridRows(legend::RowsOfEntries(L.Legend));
    const QImage grid = d->StringGrid->grab().toImage();
    grid.save(artefact(QStringLiteral("legend-symbols.png")));
    const QRect cell = d->StringGrid->visualRect(d->StringGrid->model()->index(3, 0));
    int reddish = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            // grab() includes the grid's frame, while visualRect is in viewport coordinates, so
            // each pixel is shifted by the viewport's offset before it is read.
            const QColor c = grid.pixelColor(x + d->StringGrid->viewport()->x(), y + d->StringGrid->viewport()->y());
            // A pixel counts as reddish when red is above 150 and green is below 110; anti-aliased
            // edges fall on either side of this test.
            reddish += c.red() > 150 && c.green() < 110;
        }
    // Three pixels inside the cell's corner lie outside the character, so they must show the white
    // background.
    EXPECT_EQ(grid.pixelColor(cell.topLeft() + QPoint(3, 3) + d->StringGrid->viewport()->pos()), QColor(Qt::white));
    EXPECT_GT(reddish, 5) << "a red character in row 4, on white";
    // The map finds each parcel's entry by its purpose.
    EXPECT_EQ(p.map.Store().FindLegendEntry(p.layer, QStringLiteral("Ліс"), platform::db::FieldType::String),
              L.Legend[2].Number);
}

TEST(StylingWindows, AreasInHectaresFillAPaletteLegendAndRefreshRebuildsTheClasses)
{
    Parcels p;
    // The ninth row, left empty, must not move the class bounds, which run from 0.0661 to 1.0800.
    const char *const hectares[] = {"0.0661", "0.1250", "0.2500", "0.3333", "0.5000", "0.7500", "0.9000", "1.0800"};
    std::vector<fixtures::DbfRow> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back({false, {QByteArray::number(i + 1), QByteArray(hectares[i])}});
    // A parcel whose area is not filled in yet takes no part in the bounds.
    rows.push_back({false, {QByteArray("9"), QByteArray()}});
    p.dir.write(QStringLiteral("parcels.dbf"), fixtures::dbf({{"ID", 'N', 10}, {"AREA", 'N', 10, 4}}, rows));
    TProLegend *d = ProLegend(p);
    // Counts only the grid rows that carry values, so blank rows in the grid do not add to the
    // number of classes.
    auto classes = [d] {
        int n = 0;
        for (const legend::Row &row : d->gridRows())
            n += !row.values.isEmpty();
        return n;
    };
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        d->cbListTypes->setCurrentIndex(legend::Palette);
        d->cbListColor->setCurrentIndex(0);
        d->cbListFields->setCurrentIndex(d->cbListFields->findText(QStringLiteral("AREA")));
        d->BuildLegendClasses(true);
        EXPECT_EQ(d->edLegendCount->text(), QStringLiteral("8"));
        EXPECT_EQ(d->StringGrid->item(0, 1)->text(), QStringLiteral("0.0661 - 0.1927"));
        EXPECT_EQ(d->StringGrid->item(7, 1)->text(), QStringLiteral("0.9533 - 1.0800"));

        // "Обновить" after a colour typed in keeps it.
        d->StringGrid->item(0, 2)->setText(QStringLiteral("65280"));
        d->bRefresh->click();
        EXPECT_EQ(d->StringGrid->item(0, 2)->text(), QStringLiteral("65280"));
        // After a new kind and class count it builds the classes anew.
        d->cbListTypes->setCurrentIndex(legend::Unique);
        d->edLegendCount->setText(QStringLiteral("4"));
        d->bRefresh->click();
        EXPECT_EQ(classes(), 4);
        EXPECT_EQ(d->StringGrid->item(0, 1)->text(), QStringLiteral("0.0661 - 0.3195"));
        EXPECT_EQ(d->StringGrid->item(3, 1)->text(), QStringLiteral("0.8265 - 1.0800"));
        EXPECT_NE(d->StringGrid->item(0, 2)->text(), QStringLiteral("65280"));
        // And back to the palette with the count unchanged.
        d->cbListTypes->setCurrentIndex(legend::Palette);
        d->bRefresh->click();
        EXPECT_EQ(classes(), 4);
        EXPECT_EQ(d->StringGrid->item(3, 2)->text(), QString::number(200));
        d->bSave->click();
        return d->result();
    });
    EXPECT_TRUE(p.dialogSeams().ShowLegendEditor(p, p.layer));
    const TMapLayer &L = p.L();
    ASSERT_EQ(L.Legend.size(), 4u);
    EXPECT_EQ(L.TypeLegend, legend::Palette);
    // Every parcel's area falls into a class, written with either separator.
    for (const char *value : hectares) {
        SCOPED_TRACE(value);
        // Each area is looked up in two forms, for example "0.3333" and "0,3333"; every one of
        // them has to find a class.
        for (const QString &text : {QString::fromLatin1(value), QString::fromLatin1(value).replace(u'.', u',')})
            EXPECT_NE(p.map.Store().FindLegendEntry(p.layer, text, platform::db::FieldType::Float), -1);
    }
    // 0.3195 is the upper bound shown for class 0 and is found in that class, while 0.3196, just
    // above it, falls into class 1.
    EXPECT_EQ(p.map.Store().FindLegendEntry(p.layer, QStringLiteral("0.3195"), platform::db::FieldType::Float),
              L.Legend[0].Number);
    EXPECT_EQ(p.map.Store().FindLegendEntry(p.layer, QStringLiteral("0.3196"), platform::db::FieldType::Float),
              L.Legend[1].Number);
}

TEST(StylingWindows, TheLayerDialogShownAndSavedUntouchedKeepsTheRecord)
{
    Parcels p;
    TMapLayer &L = p.L();
    // 0.1 + 0.2 and 1/3 have no short exact decimal form, so comparing with == shows whether the
    // save wrote them back unchanged.
    L.Font.Rotate = 0.1 + 0.2;
    L.PenWidth = 1.0 / 3;
    L.Longitude = QStringLiteral("33d30E");
    L.GPS.clear();
    TMapLabel label;
    label.FieldName = QStringLiteral("PURPOSE");
    label.Visible = true;
    L.Labels.push_back(label);
    // A textual snapshot of the layer's record and a full copy, taken before the dialog opens, to
    // compare against after an untouched save.
    const QStringList before = layerBlock(L);
    const TMapLayer copy = L;
    TProLayer *d = ProLayer(p);
    {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &shown) {
            EXPECT_EQ(&shown, d);
            // The dialog shows no projection selected and a factor of 1 for this layer, and its
            // receiver box takes the layer's empty value.
            EXPECT_EQ(d->cbProject->currentIndex(), -1);
            EXPECT_EQ(d->edK->text(), QStringLiteral("1"));
            EXPECT_EQ(d->cbGPS->currentText(), QString()) << "the layer's empty receiver replaces the form's";
            EXPECT_EQ(d->cbFieldNameObject->count(), 2) << "the table's fields";
            d->bSave->click();
            return d->result();
        });
        EXPECT_TRUE(p.dialogSeams().ShowLayerProperties(p, p.layer));
    }
    EXPECT_EQ(layerBlock(L), before);
    EXPECT_EQ(L.Font.Rotate, copy.Font.Rotate);
    EXPECT_EQ(L.PenWidth, copy.PenWidth);
    EXPECT_EQ(L.Proj_K, 0);

    // Choosing a projection writes its id; "Проекция" unticks the other switch.
    {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            // Ticking transform and then ticking the GIS projection unticks transform; ticking
            // transform again unticks the GIS projection, so the two switches exclude each other.
            d->cbTransform->click();
            d->cbProject->setCurrentIndex(6);
            d->cbGISProject->click();
            EXPECT_FALSE(d->cbTransform->isChecked());
            d->cbTransform->click();
            EXPECT_FALSE(d->cbGISProject->isChecked());
            d->bSave->click();
            return d->result();
        });
        EXPECT_TRUE(p.dialogSeams().ShowLayerProperties(p, p.layer));
    }
    EXPECT_EQ(L.Projection, QStringLiteral("tmerc"));
    EXPECT_TRUE(L.Transform);
    EXPECT_EQ(L.StrProject, copy.StrProject);
}

TEST(StylingWindows, TheObjectViewOfASquareParcelShowsItsAreaAndWritesItsPicture)
{
    Parcels p;
    p.map.ClearSelection();
    // Selects the first parcel by its 1000–1010 extent, so the object view opens on that one
    // square.
    p.map.AppendSelectionEntry(p.layer, 0, TMapExtent{1000, 1000, 1010, 1010});
    TMapView *v = MapView(p);
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &shown) {
        EXPECT_EQ(&shown, v);
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Просмотр объектов"));
        v->nPerimeter->setChecked(true);
        v->nGrid->setChecked(true);
        v->Image->grab().save(artefact(QStringLiteral("object-view.png")));
        // Closing with Cancel still makes the seam return true, and the view keeps its computed
        // parts, which are checked afterwards.
        return platform::mrCancel;
    });
    EXPECT_TRUE(p.dialogSeams().ShowObjectView(p));
    ASSERT_EQ(v->Objects.Parts.size(), 1u);
    const sketch::Part &part = v->Objects.Parts[0];
    // The 10 × 10 square gives an area of 100 and a perimeter of 40; 100 square units is shown as
    // "0.0100", that is 100 / 10000 to four places.
    EXPECT_DOUBLE_EQ(part.Area, 100);
    EXPECT_DOUBLE_EQ(part.Perimeter, 40);
    EXPECT_EQ(sketch::AreaText(part.Area), QStringLiteral("0.0100"));
    const QString wmf = QDir(p.dir.path()).filePath(QStringLiteral("map.wmf"));
    ASSERT_TRUE(QFileInfo::exists(wmf));
    const auto back = platform::gdi::Metafile::loadFromFile(wmf);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->isEmpty());
    // Fitted: the 10 m square with a tenth to spare.
    EXPECT_NEAR(v->View.CenterX, 1005, 1e-9);
    const QList<QLabel *> panels = v->StatusBar->findChildren<QLabel *>();
    ASSERT_GE(panels.size(), 2);
    EXPECT_TRUE(panels[0]->text().startsWith(QStringLiteral("M 1:")));
    // Zooming in halves the denominator.
    const int before = sketch::Denominator(v->View.Scale);
    v->nZoomIn->trigger();
    // Zooming in halves the scale denominator, allowing 1 either way for rounding, for example
    // from 2000 to about 1000.
    EXPECT_NEAR(sketch::Denominator(v->View.Scale), before / 2.0, 1);
}

TEST(StylingWindows, TheObjectViewZoomsToAFramePansAndTakesEveryFourthWheelNotch)
{
    Parcels p;
    p.map.ClearSelection();
    p.map.AppendSelectionEntry(p.layer, 0, TMapExtent{1000, 1000, 1010, 1010});
    TMapView *v = MapView(p);
    v->Hint = QStringLiteral("Tolvane");
    // FormActivate fits the selected object into the picture; the fitted view is the base for the
    // frame, pan and wheel arithmetic that follows.
    v->FormActivate();
    const sketch::View fitted = v->View;
    ASSERT_GT(fitted.Scale, 0);

    // A frame drawn with the zoom tool fills the picture.
    v->tbZoom->click();
    QTest::mousePress(v->Image, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent drag(QEvent::MouseMove, QPointF(200, 180), v->Image->mapToGlobal(QPointF(200, 180)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(v->Image, &drag);
    EXPECT_TRUE(v->Image->frameShown);
    QTest::mouseRelease(v->Image, Qt::LeftButton, {}, QPoint(200, 180));
    EXPECT_FALSE(v->Image->frameShown);
    // The frame dragged from (100, 100) to (200, 180) is 100 × 80 pixels; converted to map units,
    // it must fill the picture with 10% to spare on its tighter side.
    const double frameWidth = 100 * fitted.UnitsPerPixelX / fitted.Scale;
    const double frameHeight = 80 * fitted.UnitsPerPixelY / fitted.Scale;
    EXPECT_NEAR(v->View.Scale,
                std::min(fitted.Width / (1.1 * frameWidth), fitted.Height / (1.1 * frameHeight)), 1e-6);
    // The new centre lies under the frame's middle column, pixel 150, measured from the picture's
    // centre in fitted units.
    EXPECT_NEAR(v->View.CenterX, fitted.CenterX + (150 * fitted.UnitsPerPixelX - fitted.Width / 2) / fitted.Scale,
                1e-6);

    // The hand moves the centre against the drag.
    v->tbPan->click();
    const sketch::View before = v->View;
    QTest::mousePress(v->Image, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent pan(QEvent::MouseMove, QPointF(150, 100), v->Image->mapToGlobal(QPointF(150, 100)), Qt::NoButton,
                    Qt::LeftButton, {});
    QCoreApplication::sendEvent(v->Image, &pan);
    QTest::mouseRelease(v->Image, Qt::LeftButton, {}, QPoint(150, 100));
    // Dragging 50 pixels to the right moves the centre 50 pixels' worth to the left, and the scale
    // stays the same.
    EXPECT_NEAR(v->View.CenterX, before.CenterX - 50 * before.UnitsPerPixelX / before.Scale, 1e-9);
    EXPECT_EQ(v->View.Scale, before.Scale);

    // Four notches forward: one zoom out.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(50, 50), v->Image->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v->Image, &wheel);
        // Notches 1 to 3 leave the scale unchanged; the fourth halves it, which zooms out by one
        // step.
        EXPECT_EQ(v->View.Scale, i < 3 ? before.Scale : before.Scale / 2) << i;
    }
}

TEST(StylingWindows, TheLayerDialogsSamplesAreDrawnByTheStyleLibraries)
{
    Parcels p;
    mapengine::StyleServices styles;
    styles.LoadStyleLibraries(testsupport::programFolder());
    ASSERT_GT(styles.FLineStyles.count(), 6);
    p.map.SetStyles(&styles);
    // Detaches the local style libraries from the map when the test ends, so the map does not go
    // on pointing at the destroyed object.
    const QScopeGuard noStyles([&p] { p.map.SetStyles(nullptr); });
    TMapLayer &L = p.L();
    L.PenStyle = 6;
    L.PenWidth = 0.5;
    L.PenColor = 0xFF0000; // blue
    L.BrushType = 0;
    L.BrushColor = 0x00FF00; // green
    TProLayer *d = ProLayer(p);
    // Counts the pixels of a sample label's picture that pass the given colour test.
    auto count = [](const QLabel *sample, auto test) {
        const QImage image = sample->pixmap().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixelColor(x, y));
        return n;
    };
    auto blue = [](const QColor &c) { return c.blue() > 150 && c.red() < 100; };
    auto green = [](const QColor &c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; };
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        EXPECT_GT(count(d->ImageLine, blue), 20) << "line pattern 6 in the pen colour";
        // More than half of the brush sample has to be green, which shows a solid area rather than
        // a sparse pattern.
        EXPECT_GT(count(d->ImageBrush, green), d->ImageBrush->width() * d->ImageBrush->height() / 2)
            << "no fill pattern: the fill colour as a solid area";
        d->bCancel->click();
        return d->result();
    });
    EXPECT_TRUE(p.dialogSeams().ShowLayerProperties(p, p.layer));
}

// The label entries of the layer dialog open the label entry dialog through
// the dialog seam; a saved entry shows its tick and field in the list, a new
// entry cancelled there stays with its defaults and an unticked item.
TEST(StylingWindows, TheLayerDialogsLabelEntriesOpenTheLabelDialog)
{
    Parcels p;
    TProLayer *d = ProLayer(p);
    TProLabel *entry = ProLabel(p);
    ScriptedAnswers answers;
    // Registers a script for the next time the label dialog is shown: it sets the tick and the
    // field, then presses BitBtn1 to save.
    const auto saveEntry = [&](bool visible, const QString &field) {
        answers.dialog([&, visible, field](QDialog &shown) {
            EXPECT_EQ(&shown, entry);
            entry->cbVisible->setChecked(visible);
            entry->cbFieldName->setCurrentText(field);
            entry->BitBtn1->click();
            return entry->result();
        });
    };
    // Scripts are registered before the call that shows their dialog: NewLabel takes the first
    // saveEntry, the second NewLabel takes the cancel script, and EditLabel on row 0 takes the
    // save of ID.
    answers.dialog([&](QDialog &) {
        saveEntry(true, QStringLiteral("PURPOSE"));
        d->NewLabel();
        answers.dialog([&](QDialog &) {
            EXPECT_EQ(entry->Hint, QStringLiteral("New"));
            entry->BitBtn2->click();
            return entry->result();
        });
        d->NewLabel();
        saveEntry(false, QStringLiteral("ID"));
        d->clbViewFieldName->setCurrentRow(0);
        d->EditLabel();
        EXPECT_EQ(entry->Hint, QStringLiteral("Edit"));
        EXPECT_EQ(entry->LabelEntryIndex, 0);
        EXPECT_EQ(d->clbViewFieldName->item(0)->text(), QStringLiteral("ID"));
        EXPECT_EQ(d->clbViewFieldName->item(0)->checkState(), Qt::Unchecked);
        // The cancelled new entry keeps an empty, unticked row in the list, while its stored
        // record still holds its defaults.
        EXPECT_TRUE(d->clbViewFieldName->item(1)->text().isEmpty());
        EXPECT_EQ(d->clbViewFieldName->item(1)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(p.L().Labels[1].Visible) << "the cancelled new entry keeps its defaults";
        EXPECT_EQ(p.L().Labels[1].Font.BrushStyle, 1);
        d->bSave->click();
        return d->result();
    });
    EXPECT_TRUE(p.dialogSeams().ShowLayerProperties(p, p.layer));
    const TMapLayer &L = p.L();
    ASSERT_EQ(L.Labels.size(), 2u);
    EXPECT_EQ(L.Labels[0].FieldName, QStringLiteral("ID"));
    EXPECT_FALSE(L.Labels[0].Visible);
    // The layer dialog's save writes the list's ticks back to the entries, so entry 1, unticked in
    // the list, is saved as not visible.
    EXPECT_FALSE(L.Labels[1].Visible) << "the layer dialog's save writes its list's ticks";
}
