// Placing pictures: the choice dialog, opening pictures and registration
// files as raster objects, the image registration window (points, residuals,
// markers, turning the picture) and the image list.

#include "EngineFixtures.h"

#include "dialogs/DialogSeams.h"
#include "dialogs/FFindPoint.h"
#include "dialogs/FListImages.h"
#include "dialogs/FNewForAll.h"
#include "dialogs/FRegForm.h"
#include "dialogs/FSelExport.h"
#include "dialogs/MapWindowHost.h"
#include "dialogs/OpenImage.h"
#include "mapdata/VykFunctions.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "raster/ImagingRoutines.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>

using testsupport::ScriptedAnswers;

namespace {

// The choice dialog answers by pressing its button `number`.
ScriptedAnswers::DialogHandler press(int number)
{
    // The handler casts the shown dialog to the choice dialog, so any other dialog arriving first
    // throws std::bad_cast. number counts from 1: press(1) clicks Buttons[0]. The dialog's result
    // after the click is what the scripted answer hands back to the code that opened it.
    return [number](QDialog &d) {
        auto &choice = dynamic_cast<TSelExport &>(d);
        choice.Buttons[static_cast<size_t>(number - 1)]->click();
        return d.result();
    };
}

// The map window the dialogs see: the project's map control, its current
// layer, and what it was asked to show.
class ZoomRecordingHost : public dialogs::MapWindowHost {
public:
    // Holds only a reference to the map control, so the map must outlive the host; ImageProject
    // builds it from its base's map, which is constructed first.
    explicit ZoomRecordingHost(MapControlCore &map) : map_(map) {}
    MapControlCore *mapControl() override { return &map_; }
    // Reads the project's ActiveLayer on every call, so a test that sets ActiveLayer before
    // opening pictures changes what the dialogs take as the current layer.
    int activeLayer() const override { return map_.Store().Project().ActiveLayer; }
    // Each requested zoom is appended rather than shown, so tests can count the requests and
    // compare the last box with a placed object through sameBox.
    void ZoomToExtent(double x1, double y1, double x2, double y2) override { zooms.push_back({x1, y1, x2, y2}); }
    void RedrawMap() override { ++redraws; }
    std::vector<TMapExtent> zooms;
    int redraws = 0;

private:
    MapControlCore &map_;
};

// Imaging routines that know every existing picture as 100 × 50, except
// those named "bad...".
class KnownSizes : public raster::ImagingRoutines {
public:
    // Installs itself as the map's imaging routines for its own lifetime and removes itself on
    // destruction. Declared after the ImageProject in each test, it is destroyed first, so the map
    // never keeps a pointer to a destroyed object.
    explicit KnownSizes(MapControlCore &map) : map_(map) { map_.SetImaging(this); }
    ~KnownSizes() override { map_.SetImaging(nullptr); }
    bool GetImageFileInfo(QObject *, const QString &fileName, std::int32_t &width, std::int32_t &height,
                          std::int32_t &divisorX, std::int32_t &divisorY) override
    {
        // Missing files and file names beginning with "bad" report failure; the tests use these to
        // reach the unreadable-picture message (bad.jpg) and the vanished-file message (gone.png,
        // never written).
        if (!platform::fileExists(fileName) || platform::extractFileName(fileName).startsWith(u"bad"))
            return false;
        // Every readable picture measures 100 × 50 whatever its bytes, so a one-byte file "I"
        // counts as a picture. With pixels of 0.5 map units this gives a sheet 50 wide and 25
        // high.
        width = 100;
        height = 50;
        // A divisor of 1 leaves placing at a scale as pixels times the scale, e.g. 100 pixels at
        // 1:500 giving 50000.
        divisorX = divisorY = 1;
        return true;
    }

private:
    MapControlCore &map_;
};

struct ImageProject : maptest::EngineProject {
    // A fixed clock makes anything the engine dates come out the same on each run.
    platform::ScopedService<platform::Clock> clock{QDateTime(QDate(2026, 5, 17), QTime(10, 0))};
    // Built after the EngineProject base, so `map` already exists when the host binds its
    // reference to it.
    ZoomRecordingHost host{map};

    // The program folder is set before any test opens dialogs or pictures that look up files
    // relative to it.
    ImageProject() { map.Store().SetProgramDir(testsupport::programFolder()); }

    // A failed read is recorded as a test failure, but a default-constructed record is still
    // returned so the caller's checks run and fail visibly.
    TRasterObject object(int layer, int index)
    {
        // Default-constructed record that ReadRasterObject fills on success.
        TRasterObject r;
        EXPECT_TRUE(map.ReadRasterObject(layer, index, r));
        return r;
    }
    // A picture of width × height, white with black squares of 5 pixels
    // centred on the marks.
    QString picture(const QString &name, int width, int height, const std::vector<QPoint> &marks = {})
    {
        // Each call makes a new RGB32 picture filled white, so only the marks are dark.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Each mark paints the 5 × 5 block from m−2 to m+2 in both directions, so its centre is
        // exactly the mark; the rotation test finds marks again by the centroid of their dark
        // pixels.
        for (const QPoint &m : marks)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    image.setPixel(m.x() + dx, m.y() + dy, qRgb(0, 0, 0));
        // QImage::save chooses the format from the suffix, so the same helper writes .bmp and .png
        // pictures.
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

bool sameBox(const TRasterObject &r, const TMapExtent &e)
{
    // Compares exactly, with no tolerance; the tests use it on boxes computed from the same
    // values, such as the last placed object and the zoom recorded after placing it.
    return r.XMin == e.X1 && r.YMin == e.Y1 && r.XMax == e.X2 && r.YMax == e.Y2;
}

} // namespace

TEST(ChoiceDialog, ModesOfferTheirButtonsAndAnswerTheirNumber)
{
    // One row per mode: pressed counts buttons from 1 (0 means Escape), enabled lists the expected
    // state of buttons 1 to 4 and height is the dialog's expected height for that mode.
    struct Case {
        const char *mode;
        int pressed;          // 0: Esc
        const char *answer;
        std::vector<bool> enabled;   // buttons 1..4
        int height;
    } cases[] = {
        {"XYorYX", 2, "2", {true, true, false, false}, 170},
        {"ImageRegBmp", 2, "2", {true, true, true, false}, 210},
        {"ImageRegistration", 3, "3", {true, false, true, false}, 210},
        {"ImageRegistration", 0, "Cancel", {true, false, true, false}, 210},
    };
    // A fresh dialog and script per case, so no answer or layout carries over from one mode to the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.answer);
        // The dialog is constructed here, but its buttons and size are checked only inside the
        // handler, after Ask has set the mode.
        TSelExport box;
        ScriptedAnswers answers;
        // The handler runs while the dialog is shown: it checks which buttons the mode enables and
        // the fixed width of 282, then answers by click or Escape.
        dialog(answers, [&](QDialog &d) {
            for (size_t i = 0; i < c.enabled.size(); ++i)
                EXPECT_EQ(box.Buttons[i]->isEnabled(), c.enabled[i]) << i + 1;
            EXPECT_EQ(box.width(), 282);
            EXPECT_EQ(box.height(), c.height);
            EXPECT_TRUE(box.Hint.isEmpty());
            if (c.pressed)
                box.Buttons[static_cast<size_t>(c.pressed - 1)]->click();
            else
                QTest::keyClick(&box, Qt::Key_Escape);
            // The dialog's own result is passed back, so a click and Escape are told apart as Ask
            // sees them.
            return d.result();
        });
        // Ask is expected to return the pressed button's number as text, e.g. "2" for button 2,
        // and "Cancel" after Escape.
        EXPECT_EQ(box.Ask(QString::fromLatin1(c.mode)), QString::fromLatin1(c.answer));
    }
    // The buttons list counts from 0, so value(1) is the caption of button 2, the one that swaps
    // the axes.
    EXPECT_EQ(selExportMode(QStringLiteral("XYorYX")).buttons.value(1), QStringLiteral("(X, Y) = (Y, X)"));
}

TEST(ChoiceDialog, GoingToAPointAnswersOkOnlyForYes)
{
    // One dialog serves both asks, so the second ask shows that an edit made during the first one
    // does not carry over into y.
    TFindPoint box;
    {
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            // The X edit shows the x passed in, with its comma decimal kept as given.
            EXPECT_EQ(box.edX->text(), QStringLiteral("1,5"));
            box.edY->setText(QStringLiteral("7"));
            box.btnYes->click();
            return box.result();
        });
        QString x = QStringLiteral("1,5"), y = QStringLiteral("2");
        // Yes makes Ask return true and writes the edited Y ("7") back through the reference.
        EXPECT_TRUE(box.Ask(x, y));
        EXPECT_EQ(y, QStringLiteral("7"));
    }
    ScriptedAnswers answers;
    dialog(answers, [&](QDialog &) {
        box.edY->setText(QStringLiteral("9"));
        // Rejecting is how the close box answers; the Y edit was changed to 9 just before.
        box.reject(); // the close box
        return box.result();
    });
    QString x = QStringLiteral("1"), y = QStringLiteral("2");
    EXPECT_FALSE(box.Ask(x, y));
    // After a rejection y keeps its value from before the call, although the Y edit held "9".
    EXPECT_EQ(y, QStringLiteral("2"));
}

TEST(OpenImage, WorldFilesPlaceTheirPicturesWhateverTheCaseOfTheName)
{
    // x.tfw names x.TIF, which lies on the disk as x.tif; y.tfw finds y.TIF
    // as it is; the extent is the world file's fit, its corner half a pixel
    // from the middle of the pixel the file names; the view zooms to the
    // last picture.
    ImageProject p;
    // KnownSizes must be in place before opening, or the pictures could not be measured.
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    // Only x.tif exists in lower case, so x.tfw's x.TIF must be found case-insensitively; y.TIF
    // exists with the case the world file's name implies.
    p.dir.write(QStringLiteral("x.tif"), "I");
    p.dir.write(QStringLiteral("y.TIF"), "I");
    // Pixel 0.5, centre of the first pixel at (6500000.75, 5399999.75): its corner is a quarter
    // unit to the left and above, giving XMin 6500000.5 and YMax 5400000; 100 × 50 pixels add 50
    // and subtract 25.
    const QString x = p.dir.write(QStringLiteral("x.tfw"), "0.5\r\n0\r\n0\r\n-0.5\r\n6500000.75\r\n5399999.75\r\n");
    // Pixel 2, first centre (1001, 1999): corner (1000, 2000); 100 pixels reach XMax 1200 and 50
    // rows reach YMin 1900.
    const QString y = p.dir.write(QStringLiteral("y.tfw"), "2\n0\n0\n-2\n1001\n1999\n");
    // Both world files are passed in one call, which adds one object per file in the given order.
    dialogs::OpenImageFiles(p.host, {x, y});

    ASSERT_EQ(p.layer(layer).Objects.size(), 2u);
    const TRasterObject first = p.object(layer, 0), second = p.object(layer, 1);
    EXPECT_EQ(first.ImageName, QStringLiteral("x.tif"));
    // Worked: 6500000.75 − 0.25 = 6500000.5, and 6500000.5 + 100 × 0.5 = 6500050.5.
    EXPECT_EQ(first.XMin, 6500000.5);
    EXPECT_EQ(first.XMax, 6500050.5);
    EXPECT_EQ(first.YMin, 5399975);
    EXPECT_EQ(first.YMax, 5400000);
    EXPECT_EQ(second.ImageName, QStringLiteral("y.TIF"));
    EXPECT_EQ(second.XMax, 1200);
    EXPECT_EQ(second.YMin, 1900);
    // One zoom for the whole call, to the last picture's box, not one per picture.
    ASSERT_EQ(p.host.zooms.size(), 1u);
    EXPECT_TRUE(sameBox(second, p.host.zooms[0]));
}

TEST(OpenImage, APictureWithAWorldFileBesideItIsPlacedByIt)
{
    // s.tif with s.tfw (any case) beside it: no placing choice, the corner
    // half a pixel from the middle the file names; chosen together with its
    // world file, placed once.
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    const QString tif = p.dir.write(QStringLiteral("s.tif"), "I");
    // Pixel 0.25, first centre (5400140.125, 1299979.875): corner 0.125 back gives (5400140,
    // 1299980); 100 × 0.25 = 25 wide and 50 × 0.25 = 12.5 high, so XMax 5400165 and YMin
    // 1299967.5.
    const QString world = p.dir.write(QStringLiteral("S.TFW"), "0.25\n0\n0\n-0.25\n5400140.125\n1299979.875\n");
    {
        ScriptedAnswers answers;
        // The picture alone, then the world file together with its picture: each call adds exactly
        // one object, so the pair chosen together does not place the picture twice.
        dialogs::OpenImageFiles(p.host, {tif});
        dialogs::OpenImageFiles(p.host, {world, tif});
        // No message at all: with a readable world file beside it the picture is placed without
        // any question.
        EXPECT_TRUE(answers.messages().empty());
    }
    ASSERT_EQ(p.layer(layer).Objects.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const TRasterObject placed = p.object(layer, k);
        EXPECT_EQ(placed.ImageName, QStringLiteral("s.tif"));
        EXPECT_EQ(placed.XMin, 5400140);
        EXPECT_EQ(placed.YMax, 1299980);
        EXPECT_EQ(placed.XMax, 5400165);   // 100 × 50 pixels of 0.25 m
        EXPECT_EQ(placed.YMin, 1299967.5);
    }

    // A world file beside it that is no world file: named, then the choices.
    p.dir.write(QStringLiteral("S.TFW"), "0.25\n0\n0\n-0.25\nNaN\n1299979.875\n");
    ScriptedAnswers answers;
    // Two answers are scripted in order: OK for the message naming the bad world file, then a
    // rejected choice dialog, so nothing is placed.
    reply(answers, platform::mrOk);
    dialog(answers, [](QDialog &d) {
        d.reject();
        return d.result();
    });
    dialogs::OpenImageFiles(p.host, {tif});
    // Exhausted means both scripted answers were used: the message came first and the choice
    // dialog after it.
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Неверный формат файла ") + world);
    // Still the two objects from before: the rejected choice adds nothing.
    EXPECT_EQ(p.layer(layer).Objects.size(), 2u);
}

TEST(OpenImage, WorldFilesOfTheNamesGisProgramsWriteArePlaced)
{
    // Beside a PNG ".pgw" (or ".pngw"), beside a BMP ".bpw", beside any
    // picture ".wld": the picture chosen, or the world file chosen, is
    // placed by it without a question, whatever the case of the names.
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    // Pixel 0.5, first centre (1000.25, 1999.75): corner (1000, 2000); 100 × 0.5 = 50 wide and 50
    // × 0.5 = 25 high, hence the expected XMax 1050 and YMin 1975.
    const QByteArray world = "0.5\n0\n0\n-0.5\n1000.25\n1999.75\n";
    const struct {
        const char *picture, *world;
        bool chooseWorldFile;
    } cases[] = {
        {"a.png", "a.pgw", false}, {"b.PNG", "b.pngw", false}, {"c.bmp", "C.BPW", false},
        {"d.jpg", "d.wld", false}, {"e.tif", "e.wld", false},  {"f.png", "f.pgw", true},
        {"g.jpeg", "G.WLD", true}, {"h.bmp", "h.bpw", true},
    };
    // All cases share one project and one layer, so each case counts the objects already there
    // before it opens.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.world);
        const QString picture = p.dir.write(QString::fromLatin1(c.picture), "I");
        const QString worldFile = p.dir.write(QString::fromLatin1(c.world), world);
        // The number of objects before this case, which is also the index of the one it should
        // add.
        const size_t before = p.layer(layer).Objects.size();
        ScriptedAnswers answers;
        // Half the cases choose the world file itself, so both ways in must find the picture
        // beside it.
        dialogs::OpenImageFiles(p.host, {c.chooseWorldFile ? worldFile : picture});
        EXPECT_TRUE(answers.messages().empty());
        ASSERT_EQ(p.layer(layer).Objects.size(), before + 1);
        const TRasterObject placed = p.object(layer, static_cast<int>(before));
        // The stored name is the picture's name with its own case, whichever file was chosen.
        EXPECT_EQ(placed.ImageName, QString::fromLatin1(c.picture));
        EXPECT_EQ(placed.XMin, 1000);
        EXPECT_EQ(placed.YMax, 2000);
        EXPECT_EQ(placed.XMax, 1050);
        EXPECT_EQ(placed.YMin, 1975);
    }
    // A ".wld" beside no picture is no picture of its own.
    const QString lone = p.dir.write(QStringLiteral("lone.wld"), world);
    ScriptedAnswers answers;
    reply(answers, platform::mrOk);
    // lone.wld has no picture beside it: one message, answered by the scripted OK, and nothing is
    // added.
    dialogs::OpenImageFiles(p.host, {lone});
    ASSERT_EQ(answers.messages().size(), 1u);
    // Eight objects, one from each case above, none from the lone world file.
    EXPECT_EQ(p.layer(layer).Objects.size(), 8u);
}

// A world file whose pixels are 1e306 map units places its picture at
// infinity, one whose pixels are 1e-300 places a sheet of no size: named
// with why, and nothing placed; beside the picture it was chosen for, the
// picture is then placed as one without a world file.
TEST(OpenImage, AWorldFileBeyondAnyMapOrOfNoSizePlacesNothing)
{
    const struct {
        const char *numbers;
        // A format text with %1, filled in per case with the world file's full path.
        QString told; // after the text, the world file's name
    } cases[] = {
        {"1e306\n0\n0\n-1e306\n1000\n2000\n", QStringLiteral("Координаты за пределами карты в файле %1")},
        {"1e-300\n0\n0\n-1e-300\n1300000\n5400000\n",
         QStringLiteral("Размер пиксела в файле %1 слишком мал: изображение не имело бы размера на карте")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.numbers);
        // A fresh project per case, so the layer starts empty each time.
        ImageProject p;
        KnownSizes sizes{p.map};
        const int layer = p.addImageLayer(QStringLiteral("sheets"));
        const QString tif = p.dir.write(QStringLiteral("s.tif"), "I");
        const QString world = p.dir.write(QStringLiteral("s.tfw"), c.numbers);
        // The expected message, the same whether the world file or its picture is chosen.
        const QString told = c.told.arg(world);
        {
            ScriptedAnswers answers;
            reply(answers, platform::mrOk);
            // Chosen directly, the world file gives only the message and places nothing.
            dialogs::OpenImageFiles(p.host, {world});
            EXPECT_TRUE(answers.exhausted());
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text, told);
            EXPECT_TRUE(p.layer(layer).Objects.empty());
        }
        // Chosen through its picture: the same message, then the choice dialog as for a picture
        // without a world file, rejected here so still nothing is placed.
        ScriptedAnswers answers;
        reply(answers, platform::mrOk);
        dialog(answers, [](QDialog &d) {
            d.reject();
            return d.result();
        });
        dialogs::OpenImageFiles(p.host, {tif});
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, told);
        EXPECT_TRUE(p.layer(layer).Objects.empty());
    }
}

TEST(OpenImage, RegistrationFilesOfValuesThatAreNoNumbersPlaceNothing)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    p.dir.write(QStringLiteral("s.tif"), "I");
    // Each file fails differently: a.tfw holds a word, an overflowing number, NaN and −inf; b.tfw
    // pixels of size 0; c.tab a point written as "(x,y)"; d.rtr a tic with a word in place of a
    // coordinate.
    const QString files[] = {
        p.dir.write(QStringLiteral("a.tfw"), "abc\n1e999\nNaN\n-inf\n0\n0\n"),
        p.dir.write(QStringLiteral("b.tfw"), "0\n0\n0\n0\n1000\n2000\n"),
        p.dir.write(QStringLiteral("c.tab"), "  File \"s.tif\"\n  (1000,2000) (0,0) Label \"1\",\n  (x,y) (100,50) Label \"2\"\n"),
        p.dir.write(QStringLiteral("d.rtr"), "[Source Image]\nWidth=100\nHeight=50\nFile Name=s.tif\n[Tics]\nNumber=2\n"
                                             "Tic0Coord=0 50 1000 2000\nTic1Coord=100 0 garbage 1950\n"),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ScriptedAnswers answers;
        // A .tab file asks about the axes before its values are checked, so its choice dialog is
        // answered with button 1; the other kinds ask nothing.
        if (file.endsWith(QLatin1String(".tab")))
            dialog(answers, press(1));
        // The OK for the single format message that names the whole path of the file.
        reply(answers, platform::mrOk);
        dialogs::OpenImageFiles(p.host, {file});
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Неверный формат файла ") + file);
    }
    // None of the four files placed anything.
    EXPECT_TRUE(p.layer(layer).Objects.empty());
}

TEST(OpenImage, TabFilesAskTheAxesOnceAndUnreadablePicturesAreSaid)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    p.dir.write(QStringLiteral("s.jpg"), "J");
    p.dir.write(QStringLiteral("bad.jpg"), "J");
    // Two points, A and B, each given as map x, map y, column and row.
    const std::vector<georef::RegPoint> points = {{QStringLiteral("A"), 1000, 2000, 0, 0},
                                                  {QStringLiteral("B"), 1100, 1950, 100, 50}};
    // Both .tab files come from the same points; an empty returned string is taken as success
    // here.
    ASSERT_TRUE(georef::exportControlPoints(p.dir.file(QStringLiteral("a.tab")), QStringLiteral("s.jpg"), points, 100,
                                            50)
                    .isEmpty());
    ASSERT_TRUE(georef::exportControlPoints(p.dir.file(QStringLiteral("b.tab")), QStringLiteral("s.jpg"), points, 100,
                                            50)
                    .isEmpty());
    {
        ScriptedAnswers answers;
        // One press of button 2 serves both files: the dialog is asked once for the whole call.
        dialog(answers, press(2)); // (X, Y) = (Y, X), asked once for both
        dialogs::OpenImageFiles(p.host, {p.dir.file(QStringLiteral("a.tab")), p.dir.file(QStringLiteral("b.tab"))});
        EXPECT_TRUE(answers.exhausted());
    }
    ASSERT_EQ(p.layer(layer).Objects.size(), 2u);
    // The second object, from b.tab, read with the axes swapped as the single answer chose.
    const TRasterObject swapped = p.object(layer, 1);
    EXPECT_EQ(swapped.Points[0].X, 2000);
    // Swapped: point A's map (1000, 2000) reads back as X 2000, Y 1000.
    EXPECT_EQ(swapped.Points[0].Y, 1000);

    ScriptedAnswers answers;
    reply(answers, platform::mrOk);
    // bad.jpg is refused by KnownSizes, and the message names the file by its short name only.
    dialogs::OpenImageFiles(p.host, {p.dir.file(QStringLiteral("bad.jpg"))});
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Неверный формат файла bad.jpg"));
    EXPECT_EQ(p.layer(layer).Objects.size(), 2u);
}

// "Открыть изображение" as the user meets it: on a layer that cannot take a
// picture it says why before any file is asked for; any picture format is
// measured and placed; what cannot be placed is named.
TEST(OpenImage, EveryPictureIsPlacedOrWhatStandsInTheWayIsSaid)
{
    // Parcels makes a polygon layer current, LockedImages closes the image layer for editing,
    // ReadOnlyImages makes its .shp file read-only.
    enum Layer { Parcels, Images, LockedImages, ReadOnlyImages };
    struct Case {
        const char *what;
        Layer layer;
        const char *file;        // chosen in the open dialog; nullptr: none asked for
        bool placed;
        const char *message;     // "" none; "%1" stands for the file's full name
    };
    // Cases run in a fresh project each, so one case's layer state never reaches another.
    const std::vector<Case> cases = {
        {"a polygon layer", Parcels, nullptr, false,
         "Текущий слой parcels не является слоем изображений.\nВыберите слой изображений в списке слоёв или "
         "создайте его (Слой - Создать - изображение)."},
        {"an image layer closed for editing", LockedImages, nullptr, false,
         "Слой sheets закрыт для изменений.\nВключите его редактирование в списке слоёв."},
        {"a PNG sheet", Images, "5310-2.png", true, ""},
        {"a WebP sheet", Images, "scan.webp", true, ""},
        {"a sheet whose name has no extension", Images, "scan", true, ""},
        {"a file of no picture format", Images, "bad.png", false, "Неверный формат файла bad.png"},
        {"a file gone since it was chosen", Images, "gone.png", false, "Невозможно открыть изображение %1 !"},
        {"an image layer whose files are read-only", ReadOnlyImages, "5310-2.png", false,
         "Невозможно записать изображение в слой sheets !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageProject p;
        KnownSizes sizes{p.map};
        const int images = p.addImageLayer(QStringLiteral("sheets"));
        // The polygon layer is made current, so the open command meets a layer that is not an
        // image layer.
        if (c.layer == Parcels) {
            const int parcels = p.addLayer(QStringLiteral("parcels"), 5, {});
            p.layer(parcels).ObjType = otPolygons;
            p.map.Store().Project().ActiveLayer = parcels;
        }
        // Only LockedImages closes the image layer for editing.
        p.layer(images).Edited = c.layer != LockedImages;
        // Only the owner may read sheets.shp, so the picture is measured and the choice answered,
        // but storing it in the layer fails.
        if (c.layer == ReadOnlyImages)
            QFile::setPermissions(p.dir.file(QStringLiteral("sheets.shp")), QFile::ReadOwner);
        QString file;
        if (c.file) {
            file = p.dir.file(QString::fromUtf8(c.file));
            // gone.png is chosen but never written, so it cannot be opened.
            if (!file.endsWith(u"gone.png"))
                p.dir.write(QString::fromUtf8(c.file), "picture");
        }
        ScriptedAnswers answers;
        // The file is scripted only for cases that reach the open dialog; the two layer cases must
        // refuse before asking.
        if (c.file)
            answers.openFile(file);
        // The choice dialog comes up for every placed picture and also on the read-only layer,
        // where the refusal comes only when the object is written.
        if (c.placed || c.layer == ReadOnlyImages)
            dialog(answers, press(1));   // "Вписать в окно рисунка"
        // One OK for the single message each failing case expects.
        if (*c.message)
            reply(answers, platform::mrOk);
        dialogs::OpenImages(p.host);
        EXPECT_TRUE(answers.exhausted());
        // The open dialog is asked for exactly once or, in the layer cases, not at all.
        EXPECT_EQ(answers.fileRequests().size(), c.file ? 1u : 0u);
        QStringList told;
        for (const auto &m : answers.messages())
            told << m.text;
        // All messages joined with "|" must equal the one expected, with %1 replaced by the chosen
        // file's full path; "" means none were shown.
        EXPECT_EQ(told.join(u'|').toStdString(),
                  QString::fromUtf8(c.message).replace(QStringLiteral("%1"), file).toStdString());
        // One object when placed, otherwise none, including the read-only case.
        ASSERT_EQ(p.layer(images).Objects.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            EXPECT_EQ(p.object(images, 0).ImageName, QString::fromUtf8(c.file));
            // A placed picture brings exactly one zoom request.
            EXPECT_EQ(p.host.zooms.size(), 1u);
        }
    }
}

TEST(OpenImage, PlainPicturesFittedPlacedAtAScaleOrCancelled)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    const QString bmp = p.dir.write(QStringLiteral("plan.bmp"), "B");
    {
        ScriptedAnswers answers;
        // Button 2 places at a scale; the scale dialog follows it, answered by the next handler.
        dialog(answers, press(2));
        dialog(answers, [](QDialog &d) {
            auto &box = dynamic_cast<TNewForAll &>(d);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Масштаб, 1:"));
            // 500 is typed and Return accepts the dialog.
            box.Edit->setText(QStringLiteral("500"));
            QTest::keyClick(box.Edit, Qt::Key_Return);
            return d.result();
        });
        dialogs::OpenImageFiles(p.host, {bmp});
    }
    ASSERT_EQ(p.layer(layer).Objects.size(), 1u);
    // 100 pixels at 1:500 with a divisor of 1: 50000 map units.
    const TRasterObject scaled = p.object(layer, 0);
    EXPECT_DOUBLE_EQ(scaled.XMax - scaled.XMin, 50000);
    {
        ScriptedAnswers answers;
        // The choice dialog is rejected this time, so only one dialog is scripted.
        dialog(answers, [](QDialog &d) {
            d.reject();
            return d.result();
        });
        dialogs::OpenImageFiles(p.host, {bmp});
    }
    // Cancelling adds no object.
    EXPECT_EQ(p.layer(layer).Objects.size(), 1u);
    // One redraw over both openings: the cancelled one did not redraw.
    EXPECT_EQ(p.host.redraws, 1);

    // By hand: the registration window's points place the picture.
    const QString jpg = p.dir.write(QStringLiteral("scan.jpg"), "J");
    // Pixel 2 with first centre (1001, 1999): corner (1000, 2000), so 100 × 50 pixels span x
    // 1000..1200 and y 1900..2000.
    const QString world = p.dir.write(QStringLiteral("points.jpgw"), "2\n0\n0\n-2\n1001\n1999\n");
    {
        ScriptedAnswers answers;
        dialog(answers, [](QDialog &d) {
            auto &choice = dynamic_cast<TSelExport &>(d);
            // Not a bitmap: no placing at a scale.
            EXPECT_FALSE(choice.Buttons[1]->isEnabled());
            // Buttons[2] is button 3, the registration window, answered by the next handler.
            choice.Buttons[2]->click();
            return d.result();
        });
        dialog(answers, [&](QDialog &d) {
            auto &form = dynamic_cast<TRegForm &>(d);
            EXPECT_EQ(form.Count(), 2); // the window fit
            // The world file's placement replaces the window fit, and Apply closes the form, which
            // places the picture.
            form.ImportFile(world);
            form.aApply->trigger();
            return d.result();
        });
        dialogs::OpenImageFiles(p.host, {jpg});
    }
    ASSERT_EQ(p.layer(layer).Objects.size(), 2u);
    const TRasterObject byHand = p.object(layer, 1);
    // The corners worked out from points.jpgw: XMin 1000, XMax 1200, YMin 1900.
    EXPECT_EQ(byHand.XMin, 1000);
    EXPECT_EQ(byHand.XMax, 1200);
    EXPECT_EQ(byHand.YMin, 1900);
}

TEST(RegForm, ThreePointsRegisteredWriteAFileThatReopensToTheSamePlace)
{
    ImageProject p;
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    // No KnownSizes here, so the size comes from the real 100 × 100 file through the map's imaging
    // routines.
    p.picture(QStringLiteral("scan.png"), 100, 100);
    TRasterObject record;
    record.ImageName = QStringLiteral("scan.png");
    // LoadRasterSize measures the named picture and fills ImageWidth and ImageHeight.
    p.map.LoadRasterSize(record);
    ASSERT_EQ(record.ImageWidth, 100);

    // The form is given the work folder and the map's imaging routines.
    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    form.resize(760, 520);
    ScriptedAnswers answers;
    // Points added by clicks, typed in the editor; the third is suggested
    // from the first two.
    const struct {
        QPoint pixel;
        const char *x, *y;   // as typed: northing, easting
    } typed[] = {{{0, 0}, "2000", "1000"}, {{100, 0}, "2000", "1100"}, {{100, 100}, nullptr, nullptr}};
    // The first handler answers Execute's own dialog: each AddPointAt opens a point editor,
    // answered in turn by the handlers queued below, then Apply closes the form.
    dialog(answers, [&](QDialog &) {
        for (const auto &t : typed)
            EXPECT_TRUE(form.AddPointAt(t.pixel.x(), t.pixel.y()));
        form.aApply->trigger();
        return form.result();
    });
    // One editor handler per added point, queued after the form's handler and used in the same
    // order as the clicks.
    for (const auto &t : typed)
        dialog(answers, [&](QDialog &d) {
            auto &editor = dynamic_cast<TVykPointEditForm &>(d);
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("Создание контрольной точки"));
            // The editor shows the clicked column as the picture x.
            EXPECT_EQ(editor.edPicX->text(), QString::number(t.pixel.x()));
            if (t.x) {
                editor.edMapX->setText(QString::fromLatin1(t.x));
                editor.edMapY->setText(QString::fromLatin1(t.y));
            }
            editor.btnOk->click();
            return d.result();
        });
    // The third point, suggested by extending the first two along the row,
    // cannot be: they share a row, so it keeps 0 and is typed here.
    EXPECT_EQ(form.Execute(record), 1);
    ASSERT_EQ(record.Points.size(), 3u);
    // X is the easting typed into edMapY and Y the northing typed into edMapX: "2000" and "1100"
    // become X 1100, Y 2000 at column 100, row 0.
    EXPECT_EQ(record.Points[1], (TControlPoint{1100, 2000, 100, 0}));

    // Exported as a ".tab" and opened: the same placement.
    record.Points[2] = TControlPoint{1100, 1900, 100, 100};
    form.SetImage(record);
    EXPECT_EQ(form.ResidualX(2), platform::formatNumber(QStringLiteral("0.00"), 0));
    ASSERT_TRUE(form.ExportFile(p.dir.file(QStringLiteral("scan.tab"))));
    TRasterObject fitted = record;
    // The fit of the same points gives the box the reopened .tab file must have.
    ASSERT_TRUE(raster::fitRasterToControlPoints(fitted));
    ScriptedAnswers again;
    // Opening a .tab asks about the axes; button 1 keeps them as written.
    dialog(again, press(1));
    dialogs::OpenImageFiles(p.host, {p.dir.file(QStringLiteral("scan.tab"))});
    const TRasterObject reopened = p.object(layer, 0);
    // The reopened object holds the same points as the record that was exported.
    EXPECT_EQ(reopened.Points, record.Points);
    EXPECT_EQ(reopened.XMin, fitted.XMin);
    EXPECT_EQ(reopened.YMin, fitted.YMin);
    EXPECT_EQ(reopened.XMax, fitted.XMax);
    EXPECT_EQ(reopened.YMax, fitted.YMax);
}

TEST(RegForm, ResidualsSuggestionsCancelAndMarkers)
{
    ImageProject p;
    p.picture(QStringLiteral("scan.bmp"), 100, 100);
    TRasterObject record;
    record.ImageName = QStringLiteral("scan.bmp");
    // The size is set by hand, so no measuring is needed.
    record.ImageWidth = record.ImageHeight = 100;
    // Two points only: the residuals are shown as "?".
    record.Points = {{1000, 2000, 0, 0}, {1100, 1900, 100, 100}};
    const TRasterObject before = record;

    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    form.resize(760, 520);
    form.SetImage(record);
    EXPECT_FALSE(form.WorkingCopy()); // a bitmap is drawn as it is
    EXPECT_EQ(form.ResidualX(0), QStringLiteral("?"));
    // Column 6 of the point list shows the same "?" as ResidualX.
    EXPECT_EQ(form.ListView->topLevelItem(1)->text(6), QStringLiteral("?"));

    ScriptedAnswers answers;
    dialog(answers, [&](QDialog &d) {
        auto &editor = dynamic_cast<TVykPointEditForm &>(d);
        // (1050, 1950) suggested for (50, 50): under "Карта Х" the northing.
        EXPECT_EQ(editor.edMapX->text(), QStringLiteral("1950"));
        EXPECT_EQ(editor.edMapY->text(), QStringLiteral("1050"));
        // The suggested name numbers the new point after the existing two.
        EXPECT_EQ(editor.edName->text(), QStringLiteral("Pt 3"));
        editor.btnCancel->click();
        return d.result();
    });
    // Cancelling the editor adds no point, so AddPointAt returns false and the count stays at 2.
    EXPECT_FALSE(form.AddPointAt(50, 50));
    EXPECT_EQ(form.Count(), 2);

    // A marker dragged by the mouse takes its point along.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Zoom 2 is shown in the zoom box as "200 %".
    form.SetZoom(2);
    EXPECT_EQ(form.cbZoom->currentText(), QStringLiteral("200 %"));
    QWidget *marker = nullptr;
    // The marker sought is a visible child named "Reper" whose grip point (8, half its height)
    // lies over picture pixel (100, 100), the second point.
    for (QObject *o : form.Image->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->objectName() == u"Reper" && w->isVisible() &&
                                                   form.PanelToPicture(w->pos() + QPoint(8, w->height() / 2)) == QPoint(100, 100))
            marker = w;
    ASSERT_NE(marker, nullptr);
    const QPoint grip(8, marker->height() / 2);
    // Press, a move sent with the left button held, then release, drag the marker by (−20, −40)
    // panel pixels.
    QTest::mousePress(marker, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(-20, -40)), marker->mapToGlobal(QPointF(grip + QPoint(-20, -40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &move);
    QTest::mouseRelease(marker, Qt::LeftButton, {}, grip + QPoint(-20, -40));
    EXPECT_EQ(form.Selected(), 1);
    // At zoom 2 the drag of (−20, −40) panel pixels moves the point by (−10, −20) picture pixels:
    // from (100, 100) to (90, 80).
    EXPECT_EQ(form.Points()[1].Column, 90);
    EXPECT_EQ(form.Points()[1].Row, 80);
    form.hide();

    // "Отменить" leaves the record as it was.
    dialog(answers, [&](QDialog &) {
        // Swapping the axes and deleting a point change only the form's own list; Cancel closes
        // without writing them back.
        form.SwapXY();
        form.DeleteSelected();
        form.aCancel->trigger();
        return form.result();
    });
    // Cancel makes Execute return 2 and leaves the record equal to its copy from before.
    EXPECT_EQ(form.Execute(record), 2);
    EXPECT_EQ(record, before);
}

TEST(RegForm, ATurnedSheetIsRegisteredBack)
{
    // The control points say the picture must turn 30 degrees
    // counter-clockwise to lie on the map. "Повернуть" turns the file; the
    // points then lie on the same marks of the turned picture, and the turn
    // they show is gone.
    ImageProject p;
    // Three marks, not on one line, so the points fix the turn.
    const std::vector<QPoint> marks = {{60, 40}, {340, 60}, {200, 160}};
    const QString file = p.picture(QStringLiteral("turned.bmp"), 400, 200, marks);
    // 30 degrees in radians.
    const double a = 30 * M_PI / 180;
    TRasterObject record;
    record.ImageName = QStringLiteral("turned.bmp");
    record.ImageWidth = 400;
    record.ImageHeight = 200;
    for (const QPoint &m : marks) {
        // Map = the picture's (column, -row) turned by 30 degrees.
        const double c = m.x(), r = -m.y();
        record.Points.push_back({5000 + c * std::cos(a) - r * std::sin(a), 7000 + c * std::sin(a) + r * std::cos(a),
                                 m.x(), m.y()});
    }
    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    form.SetImage(record);
    EXPECT_NEAR(form.RotationAngle(), 30, 0.01);
    // Turns the picture file on disk and moves the points with it.
    ASSERT_TRUE(form.RotatePicture());

    const QImage turned(file);
    ASSERT_FALSE(turned.isNull());
    EXPECT_EQ(form.PictureSize(), turned.size());
    // A turned 400 × 200 picture needs a wider bounding box, so the width grows beyond 400.
    EXPECT_GT(turned.width(), 400);
    // The picture as it was is kept beside it.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".001")) ||
                !QDir(p.dir.path()).entryList({QStringLiteral("turned.bmp.*")}).isEmpty());
    for (const georef::RegPoint &pt : form.Points()) {
        // The dark pixels around the point: the mark's centre.
        double sx = 0, sy = 0;
        int n = 0;
        // A 13 × 13 window round each point; pixels with grey below 96 count as the mark's ink.
        for (int y = pt.Row - 6; y <= pt.Row + 6; ++y)
            for (int x = pt.Column - 6; x <= pt.Column + 6; ++x)
                if (turned.valid(x, y) && qGray(turned.pixel(x, y)) < 96) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        // More than 5 dark pixels, so the point lies on a mark, not on a stray pixel.
        ASSERT_GT(n, 5) << pt.Column << "," << pt.Row;
        // The centroid of the ink must lie within 1.5 pixels of the point's column and row.
        EXPECT_NEAR(sx / n, pt.Column, 1.5);
        EXPECT_NEAR(sy / n, pt.Row, 1.5);
    }
    // After turning, the points show no turn left.
    EXPECT_NEAR(form.RotationAngle(), 0, 0.5);
}

TEST(RegForm, AnOutsideEditorIsWaitedForAndThePointsFollowTheNewSize)
{
    // The editor the settings name (here a script that puts a larger
    // picture in place) runs to its end; the points then move by half the
    // growth, after the question.
    ImageProject p;
    p.picture(QStringLiteral("scan.bmp"), 100, 50);
    const QString larger = p.picture(QStringLiteral("larger.bmp"), 120, 70);
    // The script copies the larger picture over the file named by its first argument.
    const QString editor = p.dir.write(QStringLiteral("editor.sh"),
                                       QStringLiteral("#!/bin/sh\ncp '%1' \"$1\"\n").arg(larger).toUtf8());
    // Made executable so the registered command can run it.
    QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
    // The command names the script with the picture as "%1" in quotes; the form is expected to
    // read it from this key.
    ASSERT_TRUE(VykFunctions::WriteRegString(platform::RegRoot::ClassesRoot,
                                             QStringLiteral("\\Applications\\photoshop.exe\\shell\\open\\command"),
                                             QString(), QStringLiteral("\"%1\" \"%2\"").arg(editor, QStringLiteral("%1"))));
    TRasterObject record;
    record.ImageName = QStringLiteral("scan.bmp");
    record.ImageWidth = 100;
    record.ImageHeight = 50;
    record.Points = {{1000, 2000, 0, 0}, {1100, 1950, 100, 50}};
    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    form.SetImage(record);
    ScriptedAnswers answers;
    // OK for the message announcing that the points will be moved.
    reply(answers, platform::mrOk);
    // The editor is expected to have finished when trigger returns, since size and points are
    // checked right after it.
    form.aPhotoshop->trigger();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Будет осуществлено пересчёт расположения пунктов координирования"));
    EXPECT_EQ(form.PictureSize(), QSize(120, 70));
    // The picture grew from 100 × 50 to 120 × 70, by 20 each way; half of that, (10, 10), moves
    // (0,0) to (10,10) and (100,50) to (110,60).
    EXPECT_EQ(form.Points()[0].Column, 10);
    EXPECT_EQ(form.Points()[0].Row, 10);
    EXPECT_EQ(form.Points()[1].Column, 110);
    EXPECT_EQ(form.Points()[1].Row, 60);
}

// "Импорт" of the registration form reads every world-file name the open
// command reads, in any letter case; a file of no kind it reads, or one
// that holds no placement, is refused by name with the list as it was.
TEST(RegForm, ImportReadsTheWorldFilesTheOpenCommandReadsAndKeepsTheListOnARefusal)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    p.picture(QStringLiteral("c.bmp"), 100, 50);
    TRasterObject record;
    record.ImageName = QStringLiteral("c.bmp");
    record.ImageWidth = 100;
    record.ImageHeight = 50;
    // Three points, so a successful import shows as the count dropping to two.
    const std::vector<TControlPoint> before = {{1, 2, 0, 0}, {3, 4, 10, 10}, {5, 6, 20, 5}};
    record.Points = before;
    // Pixel 2 with first centre (1001, 1999): the corners of a 100 × 50 picture are (1000, 2000)
    // and (1200, 1900).
    const QByteArray placement = "2\n0\n0\n-2\n1001\n1999\n";
    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    // Extensions in both cases, including those of other picture formats (.tfw, .bmpw), all read
    // as world files.
    for (const char *name : {"c.jgw", "a.pgw", "a.pngw", "b.bpw", "any.wld", "C.JGW", "s.tfw", "s.bmpw"}) {
        SCOPED_TRACE(name);
        // The record is set again before each import, so every name starts from the same three
        // points.
        form.SetImage(record);
        ASSERT_EQ(form.Count(), 3);
        ScriptedAnswers answers;
        form.ImportFile(p.dir.write(QString::fromLatin1(name), placement));
        EXPECT_TRUE(answers.messages().empty());
        // An import replaces the list with two points, the picture's corners.
        ASSERT_EQ(form.Count(), 2);
        const std::vector<georef::RegPoint> points = form.Points();
        EXPECT_EQ(points[0].X, 1000);
        EXPECT_EQ(points[0].Y, 2000);
        EXPECT_EQ(points[1].X, 1200);
        EXPECT_EQ(points[1].Y, 1900);
    }
    // Two refusals by kind of file (.txt, a JPEG's opening bytes) and two by content (too few
    // lines, a word).
    const struct {
        const char *name, *text, *told;
    } refused[] = {
        {"points.txt", "2\n0\n0\n-2\n1001\n1999\n", "не является файлом привязки"},
        {"c.jpg", "\xff\xd8\xff", "не является файлом привязки"},
        {"short.jgw", "2\n0\n0\n-2\n", "Неверный формат файла"},
        {"words.pgw", "two\n0\n0\n-2\n1\n1\n", "Неверный формат файла"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        form.SetImage(record);
        ScriptedAnswers answers;
        // OK for the single refusal message.
        answers.reply(platform::mrOk);
        const QString file = p.dir.write(QString::fromLatin1(c.name), c.text);
        form.ImportFile(file);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(c.told))) << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(answers.messages()[0].text.contains(file));
        // After a refusal the list is the three points it had; the third keeps column 20.
        ASSERT_EQ(form.Count(), 3);
        EXPECT_EQ(form.Points()[2].Column, 20);
    }
    // Both dialogs offer the world files under their usual names.
    for (const QString &filter : {dialogs::openImageFilter(), form.ImportFilter()})
        for (const char *pattern : {"*.jgw", "*.pgw", "*.pngw", "*.bpw", "*.wld", "*.tfw", "*.jpgw"})
            EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
}

TEST(RegForm, PicturesOtherThanBitmapsAreShownThroughATemporaryCopy)
{
    ImageProject p;
    // A real 30 × 20 PNG, read through the map's imaging routines.
    p.picture(QStringLiteral("scan.png"), 30, 20);
    TRasterObject record;
    record.ImageName = QStringLiteral("scan.png");
    QString copy;
    {
        TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
        form.SetImage(record);
        // A PNG is shown through a working copy, unlike the bitmap in the earlier test.
        EXPECT_TRUE(form.WorkingCopy());
        copy = form.WorkingImage();
        EXPECT_TRUE(copy.endsWith(QStringLiteral(".bmp")));
        EXPECT_TRUE(QFile::exists(copy));
        EXPECT_EQ(form.PictureSize(), QSize(30, 20));
        // The working copy is an 8-bit bitmap of the same 30 × 20 size.
        EXPECT_EQ(QImage(copy).depth(), 8);
        EXPECT_EQ(form.lbSize->text(), QStringLiteral("30 х 20"));
    }
    // The copy is removed when the form is destroyed at the end of the block above.
    EXPECT_FALSE(QFile::exists(copy));
}

TEST(RegForm, DoubleClickRegistrationStoresTheObject)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    p.picture(QStringLiteral("s.bmp"), 100, 50);
    TRasterObject r;
    r.ImageName = QStringLiteral("s.bmp");
    r.ImageWidth = 100;
    r.ImageHeight = 50;
    // Two points at the corners: the fit gives a box from (0, 0) to (100, 50).
    r.Points = {{0, 0, 0, 0}, {100, 50, 100, 50}};
    raster::fitRasterToControlPoints(r);
    ASSERT_TRUE(p.map.AppendRasterObject(r));
    ScriptedAnswers answers;
    // The first registration deletes every point and still answers OK.
    dialog(answers, [](QDialog &d) {
        auto &form = dynamic_cast<TRegForm &>(d);
        while (form.Count() > 0) {
            form.SelectPoint(0);
            form.DeleteSelected();
        }
        return static_cast<int>(platform::mrOk);
    });
    // OK for the message that a picture cannot be placed without points.
    reply(answers, platform::mrOk);
    dialog(answers, [&](QDialog &d) {
        auto &form = dynamic_cast<TRegForm &>(d);
        // The second registration imports pixel 2 at (1001, 1999): corners (1000, 2000) and (1200,
        // 1900).
        const QString world = p.dir.write(QStringLiteral("s.bmpw"), "2\n0\n0\n-2\n1001\n1999\n");
        form.ImportFile(world);
        return static_cast<int>(platform::mrOk);
    });
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // No points cannot place the picture: the user hears it, nothing is stored.
    EXPECT_FALSE(p.host.dialogSeams().RegisterImage(p.host, layer, 0, x1, y1, x2, y2));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(p.object(layer, 0).XMax, 100);
    // The imported points place the picture, the new box is returned through the references and
    // stored.
    EXPECT_TRUE(p.host.dialogSeams().RegisterImage(p.host, layer, 0, x1, y1, x2, y2));
    EXPECT_EQ(x1, 1000);
    EXPECT_EQ(x2, 1200);
    EXPECT_EQ(y1, 1900);
    EXPECT_EQ(p.object(layer, 0).XMax, 1200);
    EXPECT_TRUE(p.object(layer, 0).Points.size() == 2);
}

TEST(ImageList, HiddenUntickedDeletedDisabledAndTheEditSwitchComesBack)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    for (int k = 0; k < 3; ++k) {
        TRasterObject r;
        r.ImageName = QStringLiteral("s%1.bmp").arg(k);
        r.ImageWidth = 100;
        r.ImageHeight = 50;
        // The second picture carries ImageFlag 1, which the list shows unticked.
        r.ImageFlag = k == 1 ? 1 : 0;
        r.Points = {{0, 0, 0, 0}, {100, 50, 100, 50}};
        raster::fitRasterToControlPoints(r);
        ASSERT_TRUE(p.map.AppendRasterObject(r));
    }
    TListImages list;
    list.setMapWindow(p.host);
    list.FormShow();
    // Object 2 is deleted; it stays in the list but disabled.
    list.DeleteObject(2);
    p.layer(layer).Edited = false;
    // The list is filled again with the layer closed for editing.
    list.FormShow();   // the layer is shown not editable
    ASSERT_EQ(list.CheckListBox->count(), 3);
    EXPECT_EQ(list.CheckListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.CheckListBox->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(list.CheckListBox->item(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(list.CheckListBox->item(0)->text(), QStringLiteral("s0.bmp"));

    // Ticking shows the hidden picture: the layer is made editable to store it.
    list.CheckListBox->item(1)->setCheckState(Qt::Checked);
    // Ticking stores ImageFlag 0 and opens the layer for editing to write it.
    EXPECT_EQ(p.object(layer, 1).ImageFlag, 0);
    EXPECT_TRUE(p.layer(layer).Edited);
    // Commands on the deleted object do nothing.
    list.SelectObject(2);
    EXPECT_TRUE(p.host.zooms.empty());
    // Selecting object 0 zooms to its box; X2 100 comes from the corner fit.
    list.SelectObject(0);
    ASSERT_EQ(p.host.zooms.size(), 1u);
    EXPECT_EQ(p.host.zooms[0].X2, 100);
    // Closing the list closes the layer for editing again, as before the tick.
    list.done(0);
    EXPECT_FALSE(p.layer(layer).Edited);
}

TEST(RegForm, ThePictureShowsTheWindowTheViewAsksFor)
{
    ImageProject p;
    QImage scan(640, 420, QImage::Format_RGB32);
    // Light paper, so grid lines test as dark and paper as light.
    scan.fill(QColor(246, 240, 222));
    {
        QPainter g(&scan);
        g.setPen(QPen(QColor(60, 60, 60), 2));
        // Vertical lines at x = 40, 180, 320, 460, 600, two pixels wide; horizontal at y = 30,
        // 160, 290.
        for (int x = 40; x < 640; x += 140)
            g.drawLine(x, 0, x, 420);
        for (int y = 30; y < 420; y += 130)
            g.drawLine(0, y, 640, y);
        g.setPen(QPen(QColor(150, 40, 40), 3));
        g.drawPolygon(QPolygon({QPoint(120, 90), QPoint(420, 70), QPoint(470, 300), QPoint(150, 330)}));
        g.drawText(QRect(200, 170, 200, 40), Qt::AlignCenter, QStringLiteral("уч. 17"));
    }
    scan.save(p.dir.file(QStringLiteral("plan.bmp")));
    TRasterObject record;
    record.ImageName = QStringLiteral("plan.bmp");
    record.ImageWidth = 640;
    record.ImageHeight = 420;
    // Three points, so residuals can be computed.
    record.Points = {{311040, 5400400, 40, 30}, {311460, 5400410, 460, 30}, {311462, 5400010, 460, 420}};
    TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
    form.resize(960, 660);
    form.SetImage(record);
    form.setWindowTitle(QStringLiteral("Координирование изображения [plan.bmp]"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With three points the residual is a number, not "?".
    EXPECT_NE(form.ResidualX(0), QStringLiteral("?"));
    const QImage shot = form.grab().toImage();
    // The form's picture is saved among the run's artefacts.
    EXPECT_TRUE(shot.save(QDir(testsupport::artefactFolder(QStringLiteral("dialogs"))).filePath(QStringLiteral("TRegForm.png"))));

    // The imaging control shows the window of the picture the scroll
    // position and the zoom ask for: panel pixel (x, y) is picture pixel
    // (x / zoom + scroll).
    const QImage saved(p.dir.file(QStringLiteral("plan.bmp")));
    // On the grid line x = 180 (2 pixels wide) and beside it.
    const struct {
        // Each view gives a zoom, a scroll and a panel point, and whether the pixel under it is a
        // grid line.
        double zoom;
        QPoint scroll, panel;
        bool dark;
    } views[] = {{1, {0, 0}, {180, 100}, true},    {1, {0, 0}, {185, 100}, false},
                 {2, {100, 60}, {160, 100}, true}, {2, {100, 60}, {170, 100}, false}};
    for (const auto &v : views) {
        // Worked: zoom 2, scroll (100, 60): panel (160, 100) is picture (180, 110), on a line;
        // panel (170, 100) is (185, 110), paper.
        form.SetZoom(v.zoom);
        form.ScrollTo(v.scroll);
        const QImage view = form.Image->grab().toImage();
        const QPoint at = form.PanelToPicture(v.panel);
        EXPECT_EQ(qGray(saved.pixel(at)) < 128, v.dark);
        // The alpha byte is forced on both sides, so only the colours are compared.
        EXPECT_EQ(view.pixel(v.panel) | 0xFF000000, saved.pixel(at) | 0xFF000000)
            << v.zoom << " at " << v.panel.x() << "," << v.panel.y();
    }
}

// A scan looked at from afar for its grid's crosses: at 10 % and 25 % every
// line stays, black for a line scan (1 bit, or shades of two colours), at
// least grey for a scan of shades; a point-sampled reduction kept a line
// only where it passed through a pixel taken.
TEST(RegForm, AScanAtATenthAndAQuarterKeepsEveryLineOfItsGrid)
{
    ImageProject p;
    constexpr int kW = 1200, kH = 800;
    const QImage grid = testsupport::lineGrid(kW, kH, 100);
    // The grid in shades on paper of three greys, its lines dark grey.
    QImage shades(kW, kH, QImage::Format_Grayscale8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            shades.scanLine(y)[x] = static_cast<uchar>(x % 100 == 0 || y % 100 == 0 ? 30 : 250 - y % 3);
    const struct {
        const char *name;
        QImage picture;
        // A line counts if its pixels are no lighter than this: 127 for line scans, 240 for shades
        // against paper of 248..250.
        int grey;   // the lightest a line may show
    } scans[] = {
        {"grid.png", grid, 127},
        {"two.png", grid.convertToFormat(QImage::Format_Grayscale8), 127},
        {"shades.png", shades, 240},
    };
    for (const auto &scan : scans) {
        SCOPED_TRACE(scan.name);
        ASSERT_TRUE(scan.picture.save(p.dir.file(QString::fromLatin1(scan.name))));
        TRasterObject record;
        record.ImageName = QString::fromLatin1(scan.name);
        record.ImageWidth = kW;
        record.ImageHeight = kH;
        TRegForm form(nullptr, p.dir.path(), p.map.Imaging());
        form.resize(960, 660);
        form.SetImage(record);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (const double zoom : {0.1, 0.25}) {
            SCOPED_TRACE(zoom);
            form.SetZoom(zoom);
            form.ScrollTo({0, 0});
            const QImage view = form.Image->grab().toImage();
            // The picture's part of the panel: 120 × 80 at 10 %, 300 × 200 at 25 %.
            const QRect shown(0, 0, static_cast<int>(kW * zoom), static_cast<int>(kH * zoom));
            ASSERT_TRUE(view.rect().contains(shown));
            // Lines every 100 pixels: 1200 / 100 = 12 vertical and 800 / 100 = 8 horizontal ones
            // must all show.
            EXPECT_EQ(testsupport::darkLines(view, shown, true, scan.grey), kW / 100);
            EXPECT_EQ(testsupport::darkLines(view, shown, false, scan.grey), kH / 100);
        }
    }
}

TEST(GeoreferencingWindows, Screenshots)
{
    ImageProject p;
    KnownSizes sizes{p.map};
    const int layer = p.addImageLayer(QStringLiteral("sheets"));
    for (int k = 0; k < 3; ++k) {
        TRasterObject r;
        r.ImageName = QStringLiteral("Планшет %1.tif").arg(k + 1);
        r.ImageWidth = 100;
        r.ImageHeight = 50;
        // The second picture is hidden, so the list shot shows one unticked entry.
        r.ImageFlag = k == 1 ? 1 : 0;
        r.Points = {{0, 0, 0, 0}, {100, 50, 100, 50}};
        raster::fitRasterToControlPoints(r);
        ASSERT_TRUE(p.map.AppendRasterObject(r));
    }
    (void)layer;
    const QDir out(testsupport::artefactFolder(QStringLiteral("dialogs")));
    // Shows the window, waits until it is exposed, saves its picture under the given name, then
    // hides it.
    auto shoot = [&](QWidget &w, const char *name) {
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.grab().toImage().save(out.filePath(QString::fromLatin1(name))));
        w.hide();
    };
    TSelExport choice;
    // The hint is set and the dialog prepared without Ask, so it can be shown in its
    // image-registration mode for the shot.
    choice.Hint = QStringLiteral("ImageRegBmp");
    choice.prepareToShow();
    shoot(choice, "TSelExport.png");
    TListImages list;
    list.setMapWindow(p.host);
    list.FormShow();
    shoot(list, "TListImages.png");
    TFindPoint point;
    point.edX->setText(QStringLiteral("5400100"));
    point.edY->setText(QStringLiteral("311250,5"));
    shoot(point, "TFindPoint.png");
    // The point editor is shown filled as it would be when a point is changed.
    TVykPointEditForm editor(nullptr);
    editor.setWindowTitle(QStringLiteral("Изменение контрольной точки"));
    editor.edName->setText(QStringLiteral("Pt 1"));
    editor.edMapX->setText(QStringLiteral("5400400"));
    editor.edMapY->setText(QStringLiteral("311040"));
    editor.edPicX->setText(QStringLiteral("40"));
    editor.edPicY->setText(QStringLiteral("30"));
    shoot(editor, "TVykPointEditForm.png");
}
