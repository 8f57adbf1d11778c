// The mouse tools as a user works with them: the program started on a
// project of two polygon layers, driven by Qt mouse events sent to the map
// control (a double click as Qt delivers it: press, release, double click,
// release). Digitizing with snapping to another layer's vertex, picking and
// dragging with the journal, copying with Ctrl, rectangles, dragging a label
// into the ".Shl", zooming by rectangle and panning with the right button.

#include "AppTestSupport.h"

#include "app/FShowPoint.h"
#include "app/MouseTools.h"
#include "dialogs/DialogSeams.h"
#include "dialogs/FNewForAll.h"
#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "platform/ui/FormClass.h"
#include "platform/db/Table.h"
#include "reports/output/ReportEngine.h"
#include "mapdata/Measurements.h"
#include "mapengine/RenderFixtures.h"
#include "support/GdalTools.h"

#include <QAction>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QMdiArea>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <numbers>
#include <optional>
#include <tuple>

using namespace app::tools;
using testsupport::putBE32;
using testsupport::putLE32;
using testsupport::putLEDouble;

namespace {

// 800 × 600 pixels on 200 × 150 mm: at 1:2000 a pixel is half a metre.
using rendertest::testScreen;

// A polygon record of one ring (type 5 at 0, box at 4, part and point counts
// at 36 and 40, the part start at 44, the points from 48).
QByteArray polygon(const std::vector<QPointF> &ring)
{
    QByteArray b(48 + 16 * static_cast<int>(ring.size()), '\0');
    double x0 = ring[0].x(), y0 = ring[0].y(), x1 = x0, y1 = y0;
    for (const QPointF &p : ring) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    putLE32(b, 0, 5);
    putLEDouble(b, 4, x0);
    putLEDouble(b, 12, y0);
    putLEDouble(b, 20, x1);
    putLEDouble(b, 28, y1);
    putLE32(b, 36, 1);
    putLE32(b, 40, static_cast<std::int32_t>(ring.size()));
    putLE32(b, 44, 0);
    for (size_t k = 0; k < ring.size(); ++k) {
        putLEDouble(b, 48 + 16 * static_cast<int>(k), ring[k].x());
        putLEDouble(b, 56 + 16 * static_cast<int>(k), ring[k].y());
    }
    return b;
}

std::vector<QPointF> square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// A polygon layer: the 100-byte headers (code 9994 and length in words
// big-endian at 0 and 24, version 1000 at 28, type 5 at 32), the records
// (number and content length in words, big-endian) and their index entries;
// a dBase III table of one numeric field "ID" (width 10) numbering the rows.
void writePolygonLayer(const QString &folder, const QString &base, const std::vector<QByteArray> &records)
{
    auto header = [](std::int32_t words) {
        QByteArray h(100, '\0');
        putBE32(h, 0, 9994);
        putBE32(h, 24, words);
        putLE32(h, 28, 1000);
        putLE32(h, 32, 5);
        return h;
    };
    QByteArray shp, shx;
    int offset = 100;
    for (size_t i = 0; i < records.size(); ++i) {
        QByteArray head(8, '\0'), entry(8, '\0');
        putBE32(head, 0, static_cast<std::int32_t>(i + 1));
        putBE32(head, 4, static_cast<std::int32_t>(records[i].size() / 2));
        putBE32(entry, 0, offset / 2);
        putBE32(entry, 4, static_cast<std::int32_t>(records[i].size() / 2));
        shp += head + records[i];
        shx += entry;
        offset += 8 + static_cast<int>(records[i].size());
    }
    shp.prepend(header((100 + static_cast<std::int32_t>(shp.size())) / 2));
    shx.prepend(header((100 + static_cast<std::int32_t>(shx.size())) / 2));
    QByteArray dbf(65, '\0');
    dbf[0] = 3;
    dbf[1] = 124;
    dbf[2] = 1;
    dbf[3] = 1;
    putLE32(dbf, 4, static_cast<std::int32_t>(records.size()));
    testsupport::putLE16(dbf, 8, 65);
    testsupport::putLE16(dbf, 10, 11);
    dbf.replace(32, 2, "ID");
    dbf[32 + 11] = 'N';
    dbf[32 + 16] = 10;
    dbf[64] = 0x0D;
    for (size_t r = 1; r <= records.size(); ++r)
        dbf += ' ' + QByteArray::number(static_cast<int>(r)).rightJustified(10, ' ');
    dbf += char(0x1A);
    for (const auto &[ext, bytes] : {std::pair{".shp", shp}, {".shx", shx}, {".dbf", dbf}}) {
        QFile f(QDir(folder).filePath(base + QLatin1String(ext)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

using testsupport::readFile;

std::int32_t be32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                     (std::uint32_t(p[2]) << 8) | p[3]);
}

std::int32_t le32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return static_cast<std::int32_t>(p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
}

double leDouble(const QByteArray &b, int at)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(b[at + k]);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// The points of record n (from 1) of a polygon ".shp", found through its
// ".shx" entry (offset in words, big-endian, at 100 + 8 (n - 1)).
std::vector<QPointF> recordPoints(const QString &base, int n, int *parts = nullptr)
{
    const QByteArray shx = readFile(base + QStringLiteral(".shx"));
    const QByteArray shp = readFile(base + QStringLiteral(".shp"));
    const int content = 2 * be32(shx, 100 + 8 * (n - 1)) + 8;
    if (parts)
        *parts = le32(shp, content + 36);
    const int count = le32(shp, content + 40);
    const int first = content + 44 + 4 * le32(shp, content + 36);
    std::vector<QPointF> points;
    for (int k = 0; k < count; ++k)
        points.emplace_back(leDouble(shp, first + 16 * k), leDouble(shp, first + 16 * k + 8));
    return points;
}

// The text of field "ID" of row n (from 1) of the layer's table: header
// length at 8 and record length at 10 (little-endian), the field after the
// deletion flag.
QString idOfRow(const QString &base, int n)
{
    const QByteArray dbf = readFile(base + QStringLiteral(".dbf"));
    const int headerLength = static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8);
    const int recordLength = static_cast<unsigned char>(dbf[10]) | (static_cast<unsigned char>(dbf[11]) << 8);
    return QString::fromLatin1(dbf.mid(headerLength + (n - 1) * recordLength + 1, 10)).trimmed();
}

// A 200-byte ".Lbl" record: object number at 50, layer and object index at
// 54 and 58, label definition index at 62, the anchor in picture units at 78
// and 86 and in pixels at 94 and 102, the pixel box at 110 .. 134.
QByteArray lblRecordAtPixel(int number, int object, QPoint pixel, QRect box)
{
    QByteArray b(200, '\0');
    b.replace(0, 2, "12");
    putLE32(b, 50, number);
    putLE32(b, 54, 1);
    putLE32(b, 58, object);
    putLE32(b, 62, 0);
    putLEDouble(b, 78, pixel.x() * 25.0);
    putLEDouble(b, 86, -pixel.y() * 25.0);
    putLEDouble(b, 94, pixel.x());
    putLEDouble(b, 102, pixel.y());
    putLEDouble(b, 110, box.left());
    putLEDouble(b, 118, box.top());
    putLEDouble(b, 126, box.right());
    putLEDouble(b, 134, box.bottom());
    return b;
}

// The vertices of the large L-shaped polygon of layer "contour": its notch
// (x over E, y under E) lies inside its box but outside the polygon.
const QPointF A(930.125, 4940.375), B(930.125, 5060.625), C(1070.875, 5060.625), D(1070.875, 5010.5),
    E(1000.25, 5010.5), F(1000.25, 4940.375);

} // namespace

class MouseScenarioTest : public apptest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        screen_.emplace(testScreen());
        const QString folder = dir_.file(QStringLiteral("scene"));
        QDir().mkpath(folder);
        writePolygonLayer(folder, QStringLiteral("contour"), {polygon({A, B, C, D, E, F, A})});
        writePolygonLayer(folder, QStringLiteral("plots"),
                          {polygon(square(1005, 4945, 1035, 4975)), polygon(square(1045, 4945, 1065, 4975))});
        plots_ = QDir(folder).filePath(QStringLiteral("plots"));
        // An empty text and symbol layer from the program folder's template.
        for (const char *ext : {".shp", ".shx", ".dbf"})
            ASSERT_TRUE(QFile::copy(testsupport::programFolder() + QStringLiteral("/Default/cosmetic") + QLatin1String(ext),
                                    QDir(folder).filePath(QStringLiteral("texts") + QLatin1String(ext))));
        const QString layer = QStringLiteral("Layer=%1\n{\n   FileName=%2.shp\n   Name=%3\n   MapType=1\n"
                                             "   ObjType=3\n   Visible=True\n   Snap=True\n   Edited=%4\n}\n");
        const QString text = QStringLiteral("!Tolvane v.2.2.0.2\n\nZoomPanel=True\nX=1000\nY=5000\nScale=2000\n"
                                            "SnapPoint=True\nSnapLine=False\nPointAutoIns=True\nPointAutoDel=True\n"
                                            "ActiveLayer=1\nLayersCount=3\n\n") +
                             layer.arg(1).arg(QStringLiteral("contour"), QStringLiteral("Контур"),
                                              QStringLiteral("False")) +
                             layer.arg(2).arg(QStringLiteral("plots"), QStringLiteral("Участки"),
                                              QStringLiteral("True")) +
                             QStringLiteral("Layer=3\n{\n   FileName=texts.shp\n   Name=Надписи\n   MapType=8\n"
                                            "   Visible=True\n   Snap=True\n   Edited=True\n}\n");
        const QString project = dir_.file(QStringLiteral("scene.tvp"));
        {
            QFile f(project);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(platform::toCp1251(text).replace("\n", "\r\n"));
        }
        apptest::setProductValue(QStringLiteral("LastOpenTvpFile"), project);

        TStart &start = frame();
        start.resize(1000, 800);
        start.show();
        start.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&start));
        start.MdiArea->setActiveSubWindow(frame().MapWindow());
        frame().MapWindow()->showMaximized();
        QApplication::processEvents();
        ASSERT_EQ(map().Store().Project().Layers.size(), 3u);
        ASSERT_EQ(w().ShownLayerIndex(), 1);
        ASSERT_DOUBLE_EQ(map().View().UnitsPerPixelX, 25);
        ASSERT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map().View().Scale), 2000);
        // The whole L in the control.
        ASSERT_GE(px(A).x(), 0);
        ASSERT_GE(px(A).y(), 0);
        ASSERT_LT(px(C).x(), map().width());
        ASSERT_LT(px(A).y(), map().height());
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        screen_.reset();
    }

    TTolvane &w() { return *frame().MapWindow(); }
    TMapVyk &map() { return *frame().MapWindow()->MapImage; }

    // The pixel of a map point and the map point of a pixel.
    QPoint px(QPointF p)
    {
        const QPoint l = map().MapToLogical(p.x(), p.y());
        return QPoint(qRound(l.x() / map().View().UnitsPerPixelX), qRound(-l.y() / map().View().UnitsPerPixelY));
    }
    QPointF at(QPoint pixel)
    {
        TMapPoint m;
        map().LogicalToMap(QPointF(pixel.x() * map().View().UnitsPerPixelX, -pixel.y() * map().View().UnitsPerPixelY), m);
        return QPointF(m.X, m.Y);
    }

    // Qt's mouse events to the control, with the buttons held.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers keys)
    {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held_ |= button;
        else if (type == QEvent::MouseButtonRelease)
            held_ &= ~Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(map().mapToGlobal(p)), button, held_, keys);
        QApplication::sendEvent(&map(), &e);
    }
    void move(QPoint p, Qt::KeyboardModifiers keys = {}) { send(QEvent::MouseMove, p, Qt::NoButton, keys); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        send(QEvent::MouseButtonPress, p, b, keys);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        send(QEvent::MouseButtonRelease, p, b, keys);
    }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        move(p, keys);
        press(p, b, keys);
        release(p, b, keys);
    }
    void doubleClick(QPoint p, Qt::KeyboardModifiers keys = {})
    {
        click(p, Qt::LeftButton, keys);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, keys);
        release(p, Qt::LeftButton, keys);
    }
    // Press, moves in steps to `to`, release there.
    void drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        move(from, keys);
        press(from, b, keys);
        for (int k = 1; k <= 4; ++k)
            move(from + (to - from) * k / 4, keys);
        release(to, b, keys);
    }
    // Makes a layer the current one, as a click on its row does.
    void makeCurrent(int layer)
    {
        map().Store().Project().ActiveLayer = layer;
        w().ShowActiveLayerRow(layer);
        w().UpdateToolButtons();
    }
    // Chooses a tool as the user does: its button, then the mouse over the map.
    void tool(QToolButton *button)
    {
        button->click();
        move(QPoint(5, 5));
    }

    std::optional<platform::ScopedService<platform::gdi::ScreenMetrics>> screen_;
    Qt::MouseButtons held_;
    QString plots_;
};

TEST_F(MouseScenarioTest, DigitizingAPolygonSnapsToAVertexOfAnotherLayer)
{
    tool(w().pbDraw);
    ASSERT_EQ(w().DrawKindItem(), w().nDrawPolygon);
    const QPoint c1 = px({1005, 4980}), c2 = px({1060, 4980}), c3 = px({1060, 5005}), c5 = px({1002, 4995});
    // Within 7 pixels of the contour's vertex E, 3 and 2 pixels off.
    const QPoint c4 = px(E) + QPoint(3, 2);
    click(c1);
    EXPECT_TRUE(map().Drag().Drawing);
    EXPECT_TRUE(w().NDelPoint->isEnabled());
    click(c2);
    click(c3);
    move(c4);
    EXPECT_EQ(w().FToolCursor, crPolygonMove);   // over a vertex
    click(c4);
    doubleClick(c5);
    EXPECT_FALSE(map().Drag().Drawing);
    EXPECT_FALSE(w().NDelPoint->isEnabled());

    // The new record: one closed ring, the snapped vertex exactly E; clicked
    // counter-clockwise, the ring is stored clockwise from the first click.
    const TMapLayer &L = map().Store().Project().Layers[1];
    ASSERT_EQ(L.Objects.size(), 3u);
    int parts = 0;
    const std::vector<QPointF> ring = recordPoints(plots_, 3, &parts);
    EXPECT_EQ(parts, 1);
    ASSERT_EQ(ring.size(), 6u);
    const std::vector<QPointF> expected = {at(c1), at(c5), E, at(c3), at(c2), at(c1)};
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_EQ(ring[k].x(), expected[k].x()) << k;
        EXPECT_EQ(ring[k].y(), expected[k].y()) << k;
    }
    EXPECT_EQ(idOfRow(plots_, 3), QStringLiteral("3"));
    // It is the selection, and it can be undone.
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, 1);
    EXPECT_EQ(map().Selection().Entries[0].Index, 2);

    // What another program reads of the layer.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty()) {
        GTEST_SKIP() << "ogrinfo is missing: the layer is not checked by GDAL";
    }
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), plots_ + QStringLiteral(".shp")});
    ASSERT_TRUE(ogr.waitForFinished(60000));
    const QString out = QString::fromUtf8(ogr.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Feature Count: 3"))) << out.toStdString();
    const QRegularExpression last(QStringLiteral("OGRFeature\\(plots\\):2\\s+ID \\(\\S+\\) = 3\\s+POLYGON \\(\\(([^)]*)\\)\\)"));
    const QRegularExpressionMatch m = last.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const QStringList vertices = m.captured(1).split(u',');
    ASSERT_EQ(vertices.size(), 6);
    EXPECT_EQ(vertices.first().trimmed(), vertices.last().trimmed());
    EXPECT_EQ(vertices[2].trimmed(), QStringLiteral("1000.25 5010.5"));
}

// A double click first ends the figure: of one point, it is no parcel of
// the polygon layer, and the user is told.
TEST_F(MouseScenarioTest, ADoubleClickFirstEndsTheFigureAndALockedLayerStoresNothing)
{
    tool(w().pbDraw);
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        doubleClick(px({1005, 4980}));
        EXPECT_TRUE(answers.exhausted());
    }
    EXPECT_FALSE(map().Drag().Drawing);
    EXPECT_EQ(map().Store().Project().Layers[1].Objects.size(), 2u);

    // On a layer that is not editable the figure ends with no commit.
    map().Store().Project().Layers[1].Edited = false;
    click(px({1005, 4980}));
    click(px({1060, 4980}));
    doubleClick(px({1060, 5000}));
    EXPECT_FALSE(map().Drag().Drawing);
    EXPECT_EQ(map().Store().Project().Layers[1].Objects.size(), 2u);
}

TEST_F(MouseScenarioTest, AClosedPopUpOrDialogHasTheMapUnderItPaintedAgainAndGivesBackTheKeys)
{
    // What lay under a pop-up menu or a dialog is painted again when it
    // closes, whether or not the display says the place is uncovered.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    map().installEventFilter(&counter);
    QMenu menu;
    for (int k = 0; k < 8; ++k)
        menu.addAction(QStringLiteral("Пункт %1").arg(k));
    QDialog dialog;
    dialog.resize(200, 120);
    for (QWidget *closing : {static_cast<QWidget *>(&menu), static_cast<QWidget *>(&dialog)}) {
        SCOPED_TRACE(closing->metaObject()->className());
        closing->move(map().mapToGlobal(QPoint(40, 40)));
        closing->show();
        QApplication::processEvents();
        counter.paints = 0;
        closing->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    }
    // A dialog that had the keys hands them back to the map window.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame()));
    // A window elsewhere leaves the map alone.
    dialog.move(map().mapToGlobal(QPoint(map().width() + 300, 0)));
    dialog.show();
    QApplication::processEvents();
    counter.paints = 0;
    dialog.hide();
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    map().removeEventFilter(&counter);
}

// The layer list dropped down over the toolbar and the map goes when a
// dialog takes the keys (a sheet placed from the toolbar's button under the
// list left it there until the mouse came back over the map), and what it
// covered is painted again when it goes.
TEST_F(MouseScenarioTest, TheDroppedDownLayerListGoesWithTheWindowsActivation)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    const QPoint overRow = w().LVLayer->mapToGlobal(QPoint(10, 5));
    w().ApplicationEvents1Message(overRow);
    ASSERT_TRUE(w().MapLayersPanel->isVisible());
    ASSERT_TRUE(QRect(w().MapLayersPanel->mapToGlobal(QPoint(0, 0)), w().MapLayersPanel->size())
                    .intersects(QRect(map().mapToGlobal(QPoint(0, 0)), map().size())));

    QDialog dialog;
    dialog.resize(200, 120);
    dialog.move(map().mapToGlobal(QPoint(map().width() - 220, map().height() - 140)));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_FALSE(w().MapLayersPanel->isVisible());
    w().ApplicationEvents1Message(dialog.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(w().MapLayersPanel->isVisible());
    dialog.hide();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    EXPECT_FALSE(w().MapLayersPanel->isVisible());

    w().ApplicationEvents1Message(overRow);
    ASSERT_TRUE(w().MapLayersPanel->isVisible());
    QApplication::processEvents();
    map().installEventFilter(&counter);
    w().ApplicationEvents1Message(map().mapToGlobal(QPoint(map().width() / 2, map().height() - 20)));
    EXPECT_FALSE(w().MapLayersPanel->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    map().removeEventFilter(&counter);
}

// A layer chosen with the mouse in the dropped-down list closes the list at
// the choice (it stayed over the toolbar and the map until the mouse went
// over the map); its switches are clicked with the list open. The second
// click of a double click on the row, which now lands where the list was,
// opens the layer's settings and does not reach the map under it.
TEST_F(MouseScenarioTest, ChoosingALayerInTheDroppedDownListClosesIt)
{
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(60000);
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    QWidget *list = w().ListLayers->viewport();
    // Mouse events as Qt delivers them to a widget, with the buttons held.
    auto sendTo = [](QWidget *target, QEvent::Type type, QPoint local) {
        const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      down ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(), {});
        QApplication::sendEvent(target, &e);
    };
    auto clickRow = [&](int row, int x) {
        const QPoint p(x, w().ListLayers->visualItemRect(w().ListLayers->topLevelItem(row)).center().y());
        sendTo(list, QEvent::MouseMove, p);
        sendTo(list, QEvent::MouseButtonPress, p);
        sendTo(list, QEvent::MouseButtonRelease, p);
        return list->mapToGlobal(p);
    };
    w().ApplicationEvents1Message(w().LVLayer->mapToGlobal(QPoint(10, 5)));
    ASSERT_TRUE(w().MapLayersPanel->isVisible());
    QApplication::processEvents();
    const int first = app::rowLayer(w().ListLayers->topLevelItem(0));
    ASSERT_NE(first, w().ShownLayerIndex());

    // A switch: the list stays.
    const bool snap = map().Store().Project().Layers[size_t(first)].Snap;
    clickRow(0, 215);
    EXPECT_NE(map().Store().Project().Layers[size_t(first)].Snap, snap);
    EXPECT_TRUE(w().MapLayersPanel->isVisible());

    // The name: the layer is chosen and the list gone.
    const QPoint chosen = clickRow(0, 60);
    EXPECT_EQ(w().ShownLayerIndex(), first);
    EXPECT_EQ(map().Store().Project().ActiveLayer, first);
    EXPECT_FALSE(w().MapLayersPanel->isVisible());
    w().ApplicationEvents1Message(chosen);
    EXPECT_FALSE(w().MapLayersPanel->isVisible());

    // The second click of a double click, on what lay under the row (the
    // tool bars or the map).
    QWidget *under = frame().childAt(frame().mapFromGlobal(chosen));
    ASSERT_TRUE(under);
    ASSERT_FALSE(w().MapLayersPanel->isAncestorOf(under));
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
            return false;
        }
    } presses;
    under->installEventFilter(&presses);
    const QPoint local = under->mapFromGlobal(chosen);
    {
        testsupport::ScriptedAnswers answers;
        QString shown;
        answers.dialog([&](QDialog &d) {
            shown = d.objectName();
            return int(platform::mrCancel);
        });
        sendTo(under, QEvent::MouseButtonPress, local);
        sendTo(under, QEvent::MouseButtonDblClick, local);
        sendTo(under, QEvent::MouseButtonRelease, local);
        EXPECT_EQ(shown, QStringLiteral("ProLayer"));
        EXPECT_TRUE(answers.exhausted());
    }
    EXPECT_EQ(presses.count, 0);
    // A click after it is that widget's again.
    sendTo(under, QEvent::MouseButtonPress, local);
    sendTo(under, QEvent::MouseButtonRelease, local);
    EXPECT_EQ(presses.count, 1);
    under->removeEventFilter(&presses);
}

TEST_F(MouseScenarioTest, AnUndoneParcelLeavesNoHighlightBehind)
{
    // A parcel digitized, then picked as the new object stays selected:
    // undone, it is neither selected nor highlighted on the map, and a redo
    // brings it back unselected.
    const QPoint inside = px({1030, 4992});
    const QRgb before = map().grab().toImage().pixel(inside);
    tool(w().pbDraw);
    click(px({1005, 4980}));
    click(px({1060, 4980}));
    click(px({1060, 5005}));
    doubleClick(px({1005, 5005}));
    ASSERT_EQ(map().Store().Project().Layers[1].Objects.size(), 3u);
    tool(w().PBPick);
    w().RedrawMap();
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_NE(map().grab().toImage().pixel(inside), before) << "the new parcel is highlighted";
    w().tbUndo->click();
    EXPECT_TRUE(map().Store().Project().Layers[1].Objects[2].Deleted);
    EXPECT_TRUE(map().Selection().Entries.empty());
    EXPECT_EQ(map().grab().toImage().pixel(inside), before);
    w().RedrawMap();
    EXPECT_EQ(map().grab().toImage().pixel(inside), before);
    w().tbRedo->click();
    EXPECT_FALSE(map().Store().Project().Layers[1].Objects[2].Deleted);
    EXPECT_TRUE(map().Selection().Entries.empty());
}

TEST_F(MouseScenarioTest, PickingDraggingUndoAndCopying)
{
    const int journal = map().Store().JournalPos();
    tool(w().PBPick);
    // Off the handles of both frames of plot 1 (30 m, 60 pixels across).
    const QPoint inside = px({1020, 4966});
    click(inside);
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Index, 0);
    EXPECT_EQ(map().Selection().FrameMode, 0);
    // A second click turns the frame to rotation, a third back.
    click(inside);
    EXPECT_EQ(map().Selection().FrameMode, 1);
    click(inside);
    EXPECT_EQ(map().Selection().FrameMode, 0);

    // A drag of 20 pixels moves the object 10 m, through the journal.
    drag(inside, inside + QPoint(20, 0));
    TShpObject moved;
    map().ReadObject(1, 0, moved);
    ASSERT_EQ(moved.Parts.size(), 1u);
    EXPECT_DOUBLE_EQ(moved.Parts[0].Points[0].X, 1015);
    EXPECT_DOUBLE_EQ(moved.Parts[0].Points[2].X, 1045);
    EXPECT_DOUBLE_EQ(moved.Parts[0].Points[0].Y, 4945);
    EXPECT_EQ(map().Store().JournalPos(), journal + 1);
    EXPECT_TRUE(w().tbUndo->isEnabled());
    // The undo command: the journal steps back and the map is redrawn.
    map().Store().UndoEdit();
    w().RedrawMap();
    map().ReadObject(1, 0, moved);
    EXPECT_DOUBLE_EQ(moved.Parts[0].Points[0].X, 1005);

    // With Ctrl the drag copies the object into the current layer.
    drag(inside, inside + QPoint(0, 20), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(map().Store().Project().Layers[1].Objects.size(), 3u);
    TShpObject original, copy;
    map().ReadObject(1, 0, original);
    map().ReadObject(1, 2, copy);
    EXPECT_DOUBLE_EQ(original.Parts[0].Points[0].Y, 4945);
    EXPECT_DOUBLE_EQ(copy.Parts[0].Points[0].Y, 4935);
    EXPECT_DOUBLE_EQ(copy.Parts[0].Points[0].X, 1005);
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Index, 2);
    EXPECT_EQ(w().FToolCursor, crPick);
}

// A plot deleted and its layer saved: the object table follows the files
// the save packed, so the plot after it is picked where it lies, not the
// layer beneath.
TEST_F(MouseScenarioTest, PickingAfterADeleteAndASaveFindsTheObjectsAfterIt)
{
    tool(w().PBPick);
    click(px({1020, 4966}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    w().mObjectDelete->trigger();
    w().aSaveLayer->trigger();
    ASSERT_EQ(map().Store().Project().Layers[1].Objects.size(), 1u);
    map().ClearSelection();
    click(px({1055, 4966}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, 1);
    EXPECT_EQ(map().Selection().Entries[0].Index, 0);
}

TEST_F(MouseScenarioTest, RectanglesSelectByEdgesNotByTheBoxOfAPolygon)
{
    tool(w().PBPick);
    // In the notch of the L: inside its box, outside the polygon; nothing
    // selected, although the rectangle lies in the polygon's box.
    drag(px({1005, 4985}), px({1065, 5005}));
    EXPECT_TRUE(map().Selection().Entries.empty());
    // Over both plots, pressed away from every object.
    drag(px({1067, 4995}), px({1003, 4943}));
    EXPECT_EQ(map().Selection().Entries.size(), 2u);
    // With Shift a rectangle across the L's edge D-E adds the L.
    drag(px({1067, 4995}), px({1003, 5015}), Qt::LeftButton, Qt::ShiftModifier);
    std::vector<std::pair<int, int>> picked;
    for (const TSelObject &e : map().Selection().Entries)
        picked.emplace_back(e.Layer, e.Index);
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}));

    // The L selected alone, then a Shift rectangle inside it: the press takes
    // it out, and the rectangle does not bring it back.
    click(px({1067, 4995}));
    EXPECT_TRUE(map().Selection().Entries.empty());
    click(px({960, 5000}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    drag(px({950, 4990}), px({980, 5030}), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(map().Selection().Entries.empty());
    // The same rectangle without a press of its own.
    w().SelectInRectangle(Qt::LeftButton, TShiftState(), 950, 4990, 980, 5030);
    EXPECT_TRUE(map().Selection().Entries.empty());
}

TEST_F(MouseScenarioTest, TheLabelToolDragsALabelIntoTheShlFile)
{
    // A label of plot 2 (object number 2, definition "ID") with its box
    // around its anchor, and one of plot 1 beside it.
    TMapLayer &L = map().Store().Project().Layers[1];
    L.Labels.resize(1);
    L.Labels[0].FieldName = QStringLiteral("ID");
    const QPoint anchor = px({1055, 4960}), other = px({1020, 4960});
    {
        QFile f(plots_ + QStringLiteral(".Lbl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lblRecordAtPixel(1, 0, other, QRect(other - QPoint(8, 5), other + QPoint(8, 5))));
        f.write(lblRecordAtPixel(2, 1, anchor, QRect(anchor - QPoint(8, 5), anchor + QPoint(8, 5))));
    }
    tool(w().tbLabel);
    move(anchor);
    EXPECT_EQ(w().FToolCursor, crHandPoint);
    move(anchor + QPoint(30, 30));
    EXPECT_EQ(w().FToolCursor, crArrow);

    // A rectangle of 3 by 2 pixels beside the labels selects nothing.
    drag(anchor + QPoint(30, 30), anchor + QPoint(33, 32));
    EXPECT_TRUE(map().MoveLabels().Entries.empty());

    drag(anchor + QPoint(2, 1), anchor + QPoint(22, 11));
    ASSERT_EQ(map().MoveLabels().Entries.size(), 1u);
    EXPECT_EQ(map().MoveLabels().Entries[0].ObjectNumber, 2);
    // ".Shl": its 100-byte header, then one 96-byte record: object number at
    // 0, key at 4 (44 characters), the map shift at 48 and 56, the flag of a
    // changed position at 89.
    const QByteArray shl = readFile(plots_ + QStringLiteral(".Shl"));
    ASSERT_EQ(shl.size(), 196);
    EXPECT_EQ(be32(shl, 0), 9994);
    EXPECT_EQ(le32(shl, 100), 2);
    EXPECT_EQ(shl.mid(104, 44), QByteArray("ID").leftJustified(44, ' '));
    EXPECT_DOUBLE_EQ(leDouble(shl, 148), 10);
    EXPECT_DOUBLE_EQ(leDouble(shl, 156), -5);
    EXPECT_EQ(shl[189], 1);

    // A second drag of the same label adds to its shift.
    drag(anchor, anchor + QPoint(-4, 0));
    const QByteArray again = readFile(plots_ + QStringLiteral(".Shl"));
    ASSERT_EQ(again.size(), 196);
    EXPECT_DOUBLE_EQ(leDouble(again, 148), 8);
}

TEST_F(MouseScenarioTest, ZoomRectangleStepsAndPanning)
{
    ASSERT_TRUE(w().PBZoom->isChecked());
    ASSERT_TRUE(w().TBZoom->isChecked());
    move(QPoint(5, 5));
    // The rectangle from (980, 4980) to (1020, 5000): 40 × 20 m.
    const QPoint p1 = px({980, 5000}), p2 = px({1020, 4980});
    const double width = map().View().PictureWidth, height = map().View().PictureHeight;
    drag(p1, p2);
    EXPECT_DOUBLE_EQ(map().View().Scale, std::min(height / (20 * 1.1), width / (40 * 1.1)));
    EXPECT_DOUBLE_EQ(map().View().CenterX, 1000);
    EXPECT_DOUBLE_EQ(map().View().CenterY, 4990);
    EXPECT_EQ(w().FToolCursor, crZoomIn);

    // A click zooms one step in, a right click one step out; a drag along
    // one axis only is a click.
    const double scale = map().View().Scale;
    click(QPoint(100, 100));
    EXPECT_DOUBLE_EQ(map().View().Scale, scale * 2);
    click(QPoint(100, 100), Qt::RightButton);
    EXPECT_DOUBLE_EQ(map().View().Scale, scale);
    drag(QPoint(100, 100), QPoint(160, 100));
    EXPECT_DOUBLE_EQ(map().View().Scale, scale * 2);
    // A right drag keeps the scale.
    drag(QPoint(100, 100), QPoint(160, 140), Qt::RightButton);
    EXPECT_DOUBLE_EQ(map().View().Scale, scale * 2);
    EXPECT_DOUBLE_EQ(map().View().CenterX, 1000);

    // A right drag with the pick tool pans by the drag.
    tool(w().PBPick);
    const double x = map().View().CenterX, y = map().View().CenterY, s = map().View().Scale;
    drag(QPoint(200, 200), QPoint(240, 170), Qt::RightButton);
    EXPECT_DOUBLE_EQ(map().View().CenterX, x - 40 * 25 / s);
    EXPECT_DOUBLE_EQ(map().View().CenterY, y - 30 * 25 / s);
    // A right click of the pick tool opens its menu and leaves the view.
    click(QPoint(200, 200), Qt::RightButton);
    EXPECT_TRUE(w().pMenuPick->isVisible());
    w().pMenuPick->hide();
    EXPECT_DOUBLE_EQ(map().View().CenterX, x - 40 * 25 / s);
}

// The dialogs the tools open, counted, with an image registration that
// gives a box.
class ToolDialogs : public dialogs::DialogSeams {
public:
    bool ShowEditInfo(dialogs::MapWindowHost &) override
    {
        ++infoShown;
        return true;
    }
    bool RegisterImage(dialogs::MapWindowHost &, int layer, int index, double &x1, double &y1, double &x2,
                       double &y2) override
    {
        registered.emplace_back(layer, index);
        x1 = 1100;
        y1 = 5100;
        x2 = 1200;
        y2 = 5300;
        return accept;
    }
    int infoShown = 0;
    bool accept = true;
    std::vector<std::pair<int, int>> registered;
};

TEST_F(MouseScenarioTest, TheInformationToolSelectsEveryObjectHitAndShowsThePanel)
{
    ToolDialogs dialogs;
    QScopedValueRollback<dialogs::DialogSeams *> seams(services_.Dialogs, &dialogs);
    tool(w().tbInfo);
    // Inside plot 1, in the notch of the L: the plot only.
    click(px({1020, 4966}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, 1);
    EXPECT_EQ(dialogs.infoShown, 1);
    // Inside the L: the L.
    click(px({960, 5000}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, 0);
    // Beside everything: no panel.
    click(px({1090, 5090}));
    EXPECT_TRUE(map().Selection().Entries.empty());
    EXPECT_EQ(dialogs.infoShown, 2);
}

TEST_F(MouseScenarioTest, AfterTheInformationPanelIsClosedWithEscapeTheMapWindowTakesItsKeysAgain)
{
    // The panel as the information tool shows it, closed with Escape: the
    // map window is active again, and Ctrl+F over the map opens the search.
    tool(w().tbInfo);
    click(px({1020, 4966}));
    QWidget *panel = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("EditInfo") && top->isVisible())
            panel = top;
    ASSERT_TRUE(panel) << "the panel is shown";
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame()));
    testsupport::ScriptedAnswers answers;
    QString shown;
    answers.dialog([&](QDialog &d) {
        shown = d.windowTitle();
        d.reject();
        return d.result();
    });
    QTest::keyClick(&map(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shown, QStringLiteral("Найти"));
    EXPECT_TRUE(answers.exhausted());
}

// A parcel of another layer lies over plot 1: the information click there
// selects both; the pick tool's click on plot 1 then makes plot 1 the
// selection, and the coordinate list and the statistics hold it alone.
TEST_F(MouseScenarioTest, AfterAnInformationClickThePickedParcelAloneIsListedAndCounted)
{
    map().Store().Project().Layers[0].Edited = true;
    makeCurrent(0);
    tool(w().pbDraw);
    for (const QPointF &corner : {QPointF(1012, 4952), QPointF(1012, 4968), QPointF(1028, 4968)})
        click(px(corner));
    doubleClick(px({1028, 4952}));
    ASSERT_EQ(map().Store().Project().Layers[0].Objects.size(), 2u);
    makeCurrent(1);

    ToolDialogs dialogs;
    QScopedValueRollback<dialogs::DialogSeams *> seams(services_.Dialogs, &dialogs);
    tool(w().tbInfo);
    click(px({1020, 4960}));
    ASSERT_EQ(map().Selection().Entries.size(), 2u);
    EXPECT_EQ(dialogs.infoShown, 1);

    tool(w().PBPick);
    click(px({1020, 4960}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Layer, 1);
    EXPECT_EQ(map().Selection().Entries[0].Index, 0);
    EXPECT_EQ(map().Selection().FrameMode, 0);
    // A second click (beside the frame's handles) turns its frame, as on
    // any selection of the pick tool.
    click(px({1020, 4972}));
    EXPECT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().FrameMode, 1);

    // The list: plot 1's five rows (its four corners and the closing one),
    // its area and perimeter. There is no template in the test's program
    // folder: its message is answered.
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    w().N134Click();
    EXPECT_DOUBLE_EQ(services_.Reports->Variables[QStringLiteral("Area")].toDouble(), 900);
    EXPECT_DOUBLE_EQ(services_.Reports->Variables[QStringLiteral("Perimetr")].toDouble(), 120);
    platform::db::Table table;
    table.setDatabaseName(map().Store().ProgramDir());
    table.setTableName(QStringLiteral("points.db"));
    table.open();
    EXPECT_EQ(table.recordCount(), 5);
    double least = 1e9, most = -1e9;
    for (table.first(); !table.eof(); table.next()) {
        least = std::min(least, table.fieldByName(u"Y").asFloat());
        most = std::max(most, table.fieldByName(u"Y").asFloat());
    }
    EXPECT_EQ(least, 1005);
    EXPECT_EQ(most, 1035);
    table.close();

    answers.dialog([](QDialog &d) {
        d.accept();
        return d.result();
    });
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    w().nSatisticClick();
    EXPECT_EQ(w().MapStatWindow()->lbCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w().MapStatWindow()->lbArea->text(), QStringLiteral("0,0900"));
    EXPECT_EQ(w().MapStatWindow()->lbLenght->text(), QStringLiteral("120,0000"));
}

TEST_F(MouseScenarioTest, ADoubleClickOnAnImageOfTheCurrentLayerRegistersIt)
{
    ToolDialogs dialogs;
    QScopedValueRollback<dialogs::DialogSeams *> seams(services_.Dialogs, &dialogs);
    TMapLayer &plots = map().Store().Project().Layers[1];
    tool(w().PBPick);
    const QPoint inside = px({1020, 4966});
    // Not an image layer: nothing.
    doubleClick(inside);
    EXPECT_TRUE(dialogs.registered.empty());
    // As an image layer (kind 6) that is locked: nothing either.
    plots.ObjType = 6;
    plots.Edited = false;
    doubleClick(inside);
    EXPECT_TRUE(dialogs.registered.empty());
    // Editable: the registration of the object picked; the view fits its box.
    plots.Edited = true;
    doubleClick(inside);
    EXPECT_EQ(dialogs.registered, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_DOUBLE_EQ(map().View().CenterX, 1150);
    EXPECT_DOUBLE_EQ(map().View().CenterY, 5200);
    // Cancelled: the view stays.
    dialogs.accept = false;
    map().SetCentreX(1000);
    map().SetCentreY(5000);
    w().RedrawMap();
    click(px({1020, 4966}));
    doubleClick(px({1020, 4966}));
    EXPECT_EQ(dialogs.registered.size(), 2u);
    EXPECT_DOUBLE_EQ(map().View().CenterX, 1000);
}

TEST_F(MouseScenarioTest, EditingVertices)
{
    tool(w().pbEdit);
    // A press on a corner of plot 1 picks it; a drag moves that vertex (far
    // enough not to snap back to where it was).
    const QPoint corner = px({1035, 4975});
    drag(corner, corner + QPoint(16, -12));
    TShpObject plot;
    map().ReadObject(1, 0, plot);
    EXPECT_DOUBLE_EQ(plot.Parts[0].Points[2].X, 1043);
    EXPECT_DOUBLE_EQ(plot.Parts[0].Points[2].Y, 4981);

    // A double click on a segment inserts a vertex; on a vertex deletes it.
    const size_t before = plot.Parts[0].Points.size();
    const QPoint edge = px({1005, 4960});
    move(edge);
    doubleClick(edge);
    map().ReadObject(1, 0, plot);
    ASSERT_EQ(plot.Parts[0].Points.size(), before + 1);
    doubleClick(px({1005, 4975}));
    map().ReadObject(1, 0, plot);
    EXPECT_EQ(plot.Parts[0].Points.size(), before);

    // The L's layer is locked: a double click on its vertex leaves it, even
    // with the plots editable.
    const QPoint lVertex = px(B);
    move(lVertex);
    doubleClick(lVertex);
    TShpObject l;
    map().ReadObject(0, 0, l);
    EXPECT_EQ(l.Parts[0].Points.size(), 7u);
}

TEST_F(MouseScenarioTest, AnOvalEndsOnTheReleaseOfItsSecondClick)
{
    makeCurrent(2);
    tool(w().pbDraw);
    w().FDrawKind = w().nDrawArc;
    const QPoint p1 = px({1010, 4985}), p2 = px({1040, 5000});
    click(p1);
    ASSERT_TRUE(map().Drag().Drawing);
    EXPECT_EQ(map().Store().NewObject().Kind, 7);
    // The second click is the first half of a double click: the release
    // commits, and the double click finds no figure.
    doubleClick(p2);
    EXPECT_FALSE(map().Drag().Drawing);
    ASSERT_EQ(map().Store().Project().Layers[2].Objects.size(), 1u);
    TShpObject oval;
    map().ReadObject(2, 0, oval);
    ASSERT_EQ(oval.Parts.size(), 1u);
    ASSERT_GE(oval.Parts[0].Points.size(), 2u);
    EXPECT_EQ(QPointF(oval.Parts[0].Points[0].X, oval.Parts[0].Points[0].Y), at(p1));
    EXPECT_EQ(QPointF(oval.Parts[0].Points[1].X, oval.Parts[0].Points[1].Y), at(p2));
    EXPECT_EQ(w().FToolCursor, crNewPoint);
}

TEST_F(MouseScenarioTest, TheFiguresOwnPointsWinAndTheRulerStoresNothing)
{
    tool(w().pbDraw);
    // Over plot 1, away from its edges: an object without vertex or segment.
    move(px({1020, 4960}));
    EXPECT_EQ(w().FToolCursor, crPolygonEdit);
    const QPoint c1 = px({1010, 4985}), c2 = px({1040, 4985}), c3 = px({1040, 5000});
    click(c1);
    click(c2);
    click(c3);
    // 5 and 4 pixels from the first point: that point exactly.
    move(c1 + QPoint(5, -4));
    EXPECT_EQ(w().FToolCursor, crPolygonMove);
    click(c1 + QPoint(5, -4));
    ASSERT_EQ(map().Store().NewObject().Points.size(), 4u);
    EXPECT_EQ(map().Store().NewObject().Points[3].Point.X, at(c1).x());
    EXPECT_EQ(map().Store().NewObject().Points[3].Point.Y, at(c1).y());
    // Another tool leaves the figure; the draw tool, brought back through
    // the menu of drawing kinds, carries it on.
    tool(w().PBZoom);
    EXPECT_TRUE(map().Drag().Drawing);
    w().nDrawPolygon->trigger();
    ASSERT_TRUE(w().pbDraw->isChecked());
    // Ended on the first point again: the triangle, closed there once (a
    // point beyond it would make a ring that touches itself, refused).
    move(QPoint(5, 5));
    doubleClick(c1 + QPoint(3, -2));
    EXPECT_EQ(map().Store().Project().Layers[1].Objects.size(), 3u);
    EXPECT_EQ(recordPoints(plots_, 3).size(), 4u);

    // The ruler measures where the user clicks, E included, and stores nothing.
    tool(w().TbLen);
    click(px(E) + QPoint(2, 2));
    click(px({1040, 4990}));
    ASSERT_TRUE(map().Drag().Drawing);
    ASSERT_EQ(map().Store().NewObject().Points.size(), 2u);
    EXPECT_NE(map().Store().NewObject().Points[0].Point.X, E.x());
    EXPECT_TRUE(w().NDelPoint->isEnabled());
    doubleClick(px({1050, 4990}));
    EXPECT_FALSE(map().Drag().Drawing);
    EXPECT_TRUE(map().Store().NewObject().Points.empty());
    EXPECT_FALSE(w().NDelPoint->isEnabled());
    EXPECT_EQ(map().Store().Project().Layers[1].Objects.size(), 3u);
}

TEST_F(MouseScenarioTest, OneClickTextsAndPointsOnTheTextLayer)
{
    makeCurrent(2);
    ASSERT_TRUE(w().pbCosmetic->isEnabled());
    tool(w().pbDraw);
    w().FDrawKind = w().nDrawText;
    move(px({1010, 4990}));
    EXPECT_EQ(w().FToolCursor, crIBeam);
    {
        testsupport::ScriptedAnswers answers;
        answers.dialog([](QDialog &d) {
            auto &box = static_cast<TNewForAll &>(d);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Текст"));
            EXPECT_TRUE(box.Edit->text().isEmpty());
            box.Edit->setText(QStringLiteral("Участок 5"));
            QTest::keyClick(box.Edit, Qt::Key_Return);
            return d.result();
        });
        click(px({1010, 4990}));
        EXPECT_TRUE(answers.exhausted());
    }
    TMapLayer &texts = map().Store().Project().Layers[2];
    ASSERT_EQ(texts.Objects.size(), 1u);
    TShpObject text;
    map().ReadObject(2, 0, text);
    EXPECT_EQ(map().Store().Template().Kind, okText);
    EXPECT_EQ(map().Store().Template().Text, QStringLiteral("Участок 5"));
    ASSERT_FALSE(text.Parts.empty());
    EXPECT_EQ(text.Parts[0].Points[0].X, at(px({1010, 4990})).x());

    // A cancelled box creates nothing.
    {
        testsupport::ScriptedAnswers answers;
        answers.dialog([](QDialog &d) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        click(px({1030, 4990}));
    }
    EXPECT_EQ(texts.Objects.size(), 1u);

    // A point is one click, with no box.
    w().FDrawKind = w().nDrawPoint;
    click(px({1030, 4990}));
    ASSERT_EQ(texts.Objects.size(), 2u);
    map().ReadObject(2, 1, text);
    EXPECT_EQ(map().Store().Template().Kind, okPoint);

    // A locked text layer: no box, nothing created.
    texts.Edited = false;
    w().FDrawKind = w().nDrawText;
    click(px({1040, 4990}));
    w().FDrawKind = w().nDrawSymbol;
    click(px({1040, 4990}));
    EXPECT_EQ(texts.Objects.size(), 2u);
}

// A text typed with signs the layer's code page lacks is stored with "?" in
// their place, and the user is told which, naming the text and the layer.
TEST_F(MouseScenarioTest, ATextTheLayerCannotKeepWholeIsSaid)
{
    makeCurrent(2);
    w().nDrawText->trigger();
    move(px({1010, 4990}));
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        static_cast<TNewForAll &>(d).Edit->setText(QStringLiteral("S = 250 м²"));
        QTest::keyClick(static_cast<TNewForAll &>(d).Edit, Qt::Key_Return);
        return d.result();
    });
    answers.reply(platform::mrOk);
    click(px({1010, 4990}));
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(map().Store().Project().Layers[2].Objects.size(), 1u);
    TShpObject text;
    map().ReadObject(2, 0, text);
    EXPECT_EQ(map().Store().Template().Text, QStringLiteral("S = 250 м?"));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Тексты слоя «Надписи» записаны не так, как набраны:\n«S = 250 м²» записан как "
                             "«S = 250 м?»: в кодировке Windows-1251 нет знаков «²»"));
}

// Every item of the drawing menu, chosen after each kind of figure, stores
// the figure its name says (its kind and its points) and the figure is
// drawn: a segment is two clicks whatever came before it, a set of points
// shows.
TEST_F(MouseScenarioTest, EachDrawingItemStoresAndDrawsItsOwnFigureWhateverCameBefore)
{
    makeCurrent(2);
    ASSERT_TRUE(w().pbCosmetic->isEnabled());
    TMapLayer &texts = map().Store().Project().Layers[2];
    struct Item {
        const char *name;
        QAction *TTolvane::*action;
        int kind;
        int points;   // stored, a closed ring with its closing point
    };
    const Item items[] = {
        {"Точка", &TTolvane::nDrawPoint, okPoint, 1},      {"Символ", &TTolvane::nDrawSymbol, okSymbol, 1},
        {"Отрезок", &TTolvane::nDrawLine, okLine, 2},      {"Точки", &TTolvane::nDrawMultiPoint, okPoints, 3},
        {"Линия", &TTolvane::nDrawPolyLine, okLine, 3},    {"Полигон", &TTolvane::nDrawPolygon, okPolygon, 4},
        {"Квадрат", &TTolvane::nDrawRect, okPolygon, 5},   {"Овал", &TTolvane::nDrawArc, okOval, 2},
        {"Кривая", &TTolvane::nDrawBizer, okCurve, 3},
    };
    // The figure of an item with its lower left corner at a map point, as a
    // user clicks it: one click, two clicks, or clicks ended by a double
    // click (a triangle of 10 m sides).
    auto draw = [&](const Item &item, QPointF at) {
        (w().*item.action)->trigger();
        ASSERT_TRUE(w().pbDraw->isChecked());
        const QPoint a = px(at), b = px(at + QPointF(10, 0)), c = px(at + QPointF(0, 10));
        if (item.points == 1) {
            click(a);
        } else if (item.kind == okLine && item.points == 2) {
            click(a);
            doubleClick(b); // the second click ends it; the double click finds no figure
        } else if (item.kind == okOval || item.points == 5) {
            click(a);
            click(px(at + QPointF(10, 10)));
        } else {
            click(a);
            if (item.points >= 3)
                click(b);
            doubleClick(c);
        }
    };
    // Each pair far from the layers and from the pairs before it, in the
    // middle of the view.
    double x = 3000;
    for (const Item &before : items) {
        for (const Item &item : items) {
            SCOPED_TRACE(std::string(before.name) + " then " + item.name);
            x += 200;
            map().SetCentreX(x);
            map().SetCentreY(5000);
            w().RedrawMap();
            const size_t count = texts.Objects.size();
            draw(before, QPointF(x - 40, 5000));
            draw(item, QPointF(x + 20, 5000));
            ASSERT_EQ(texts.Objects.size(), count + 2);
            EXPECT_FALSE(map().Drag().Drawing);
            TShpObject shape;
            map().ReadObject(2, static_cast<int>(count + 1), shape);
            EXPECT_EQ(map().Store().Template().Kind, item.kind);
            ASSERT_EQ(shape.Parts.size(), 1u);
            const std::vector<TShpPoint> &points = shape.Parts[0].Points;
            ASSERT_EQ(static_cast<int>(points.size()), item.points);
            EXPECT_TRUE(texts.Objects[count + 1].Shown);
            if (item.action == &TTolvane::nDrawRect) {
                // The corners of the box of its two clicks, in turn.
                const QPointF a = at(px({x + 20, 5000})), c = at(px({x + 30, 5010}));
                const std::vector<QPointF> corners{a, {c.x(), a.y()}, c, {a.x(), c.y()}};
                EXPECT_EQ(points.front().X, points.back().X);
                EXPECT_EQ(points.front().Y, points.back().Y);
                for (const QPointF &corner : corners)
                    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const TShpPoint &p) {
                        return p.X == corner.x() && p.Y == corner.y();
                    })) << corner.x() << ", " << corner.y();
            }
        }
    }
}

TEST_F(MouseScenarioTest, InRotateModeHandleNineMovesOnlyThePivotAndTheSelectToolOnlySelects)
{
    tool(w().PBPick);
    const QPoint inside = px({1020, 4966}), centre = px({1020, 4960});
    click(inside);
    click(inside);
    ASSERT_EQ(map().Selection().FrameMode, 1);
    const int journal = map().Store().JournalPos();
    drag(centre, centre + QPoint(10, 6));
    EXPECT_EQ(map().Drag().DragHandle, 9);
    EXPECT_EQ(map().Selection().FrameMode, 1);
    EXPECT_DOUBLE_EQ(map().Selection().PivotX, at(centre + QPoint(10, 6)).x());
    EXPECT_DOUBLE_EQ(map().Selection().PivotY, at(centre + QPoint(10, 6)).y());
    EXPECT_EQ(map().Store().JournalPos(), journal);
    TShpObject plot;
    map().ReadObject(1, 0, plot);
    EXPECT_DOUBLE_EQ(plot.Parts[0].Points[0].X, 1005);

    // The select tool: a drag that starts on plot 2 selects it and moves nothing.
    tool(w().pbSelect);
    const QPoint second = px({1055, 4966});
    drag(second, second + QPoint(20, 0));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Index, 1);
    map().ReadObject(1, 1, plot);
    EXPECT_DOUBLE_EQ(plot.Parts[0].Points[0].X, 1045);
    EXPECT_EQ(map().Store().JournalPos(), journal);
}

// ---------------------------------------------------------------------------
// Rings edited with the window's own tools, each edit saved and read back by
// GDAL and judged by GEOS (shapely): every ring closed, turned as the format
// keeps it, valid, its corners where the hand figure puts them.

namespace {

// The rings of record n (from 1) of a polygon ".shp", split at its part
// starts (at 44 after the record header).
std::vector<std::vector<QPointF>> recordRings(const QString &base, int n)
{
    const QByteArray shx = readFile(base + QStringLiteral(".shx"));
    const QByteArray shp = readFile(base + QStringLiteral(".shp"));
    const int content = 2 * be32(shx, 100 + 8 * (n - 1)) + 8;
    const int parts = le32(shp, content + 36), count = le32(shp, content + 40);
    std::vector<QPointF> points;
    for (int k = 0; k < count; ++k) {
        const int at = content + 44 + 4 * parts + 16 * k;
        points.emplace_back(leDouble(shp, at), leDouble(shp, at + 8));
    }
    std::vector<std::vector<QPointF>> rings;
    for (int j = 0; j < parts; ++j) {
        const int from = le32(shp, content + 44 + 4 * j);
        const int to = j + 1 < parts ? le32(shp, content + 44 + 4 * (j + 1)) : count;
        rings.emplace_back(points.begin() + from, points.begin() + to);
    }
    return rings;
}

using Corners = std::vector<QPointF>;   // a ring's corners, without the closing point
using Figure = std::vector<Corners>;    // an object's rings

// The objects of the layer "rings", in record order, as their corners run
// (outer rings clockwise from the south-west corner, holes
// counter-clockwise): two parcels sharing an edge, a hexagonal parcel with
// an enclave beside its neighbour, and a parcel of two parts beside one.
const std::vector<Figure> &ringObjects()
{
    static const std::vector<Figure> objects = {
        {{{940, 4880}, {940, 4900}, {960, 4900}, {960, 4880}}},                                  // 0 P1
        {{{960, 4880}, {960, 4900}, {980, 4900}, {980, 4880}}},                                  // 1 P2
        {{{990, 4870}, {990, 4890}, {990, 4910}, {1030, 4910}, {1030, 4890}, {1030, 4870}},      // 2 H
         {{1005, 4885}, {1015, 4885}, {1015, 4895}, {1005, 4895}}},
        {{{1030, 4870}, {1030, 4890}, {1030, 4910}, {1040, 4910}, {1040, 4870}}},                // 3 HN
        {{{940, 4910}, {940, 4925}, {955, 4925}, {955, 4910}},                                   // 4 M
         {{960, 4910}, {960, 4925}, {975, 4925}, {975, 4910}}},
        {{{975, 4910}, {975, 4925}, {985, 4925}, {985, 4910}}},                                  // 5 MN
    };
    return objects;
}

// A point inside each object, away from its edges (and out of the hole).
const QPointF Inside[] = {{950, 4890}, {970, 4890}, {997, 4900}, {1035, 4880}, {947.5, 4917.5}, {982, 4914}};

// Twice the signed area of a figure, its rings closed.
double doubledArea(const Figure &figure)
{
    double s = 0;
    for (const Corners &c : figure)
        for (size_t k = 0; k < c.size(); ++k) {
            const QPointF &a = c[k], &b = c[(k + 1) % c.size()];
            s += a.x() * b.y() - b.x() * a.y();
        }
    return s;
}

} // namespace

class RingEditingTest : public MouseScenarioTest {
protected:
    enum class Tool { Move, Delete, Insert, NewAfter };
    // The kind of the layer current while the objects are edited: the
    // rings' own, or an empty one of lines, points, figures (cosmetic) or
    // pictures, open to edits.
    enum class Current { Rings, Lines, Points, Cosmetic, Image };
    // One corner of an object, by ring and corner; for Insert the segment
    // that ends at the corner (the corner's place takes the new one).
    struct Corner {
        int object, ring, corner;
    };
    struct Case {
        const char *what;
        Tool tool;
        std::vector<Corner> edited;   // the first is pressed; all are selected
        QPointF to;                   // where Move and NewAfter drop it
        Qt::KeyboardModifiers keys = {};   // held through the edit (with Alt for NewAfter)
        Current current = Current::Rings;
        // For NewAfter of a shared corner: the neighbouring corner of the side
        // the picked objects share, which the new vertex goes on in each.
        std::optional<QPointF> side = std::nullopt;
    };

    // Makes a layer of that kind current (made once, from the program
    // folder's template, open to edits).
    void makeKindCurrent(Current kind)
    {
        if (kind == Current::Rings) {
            makeCurrent(rings_);
            return;
        }
        if (kind == Current::Cosmetic) {
            makeCurrent(2);
            return;
        }
        const QString name = kind == Current::Lines ? QStringLiteral("polyline")
                             : kind == Current::Points ? QStringLiteral("point")
                                                       : QStringLiteral("image");
        int &layer = kindLayers_[static_cast<int>(kind)];
        if (layer < 0) {
            const QString folder = dir_.file(QStringLiteral("scene"));
            for (const char *ext : {".shp", ".shx", ".dbf"})
                EXPECT_TRUE(QFile::copy(testsupport::programFolder() + QStringLiteral("/Default/") + name + QLatin1String(ext),
                                        QDir(folder).filePath(QStringLiteral("current-") + name + QLatin1String(ext))));
            EXPECT_TRUE(w().OpenLayer(QDir(folder).filePath(QStringLiteral("current-") + name + QStringLiteral(".shp")),
                                      -1, true));
            layer = static_cast<int>(map().Store().Project().Layers.size()) - 1;
            map().Store().Project().Layers[static_cast<size_t>(layer)].Edited = true;
            w().RebuildLayerList(false);
        }
        makeCurrent(layer);
        ASSERT_TRUE(w().CurrentLayerEditable());
    }

    // A fresh copy of the layer "rings" (or of other objects) opened as the
    // current, editable layer; the layer of the case before is hidden.
    int openRings(const QString &base, const std::vector<Figure> &objects = ringObjects())
    {
        std::vector<QByteArray> records;
        for (const Figure &f : objects) {
            std::vector<std::vector<QPointF>> rings;
            for (Corners r : f) {
                r.push_back(r.front());
                rings.push_back(r);
            }
            records.push_back(rendertest::polyRings(5, rings));
        }
        const QString folder = dir_.file(QStringLiteral("scene"));
        writePolygonLayer(folder, base, records);
        if (rings_ >= 0) {
            map().Store().Project().Layers[static_cast<size_t>(rings_)].Visible = false;
            map().Store().Project().Layers[static_cast<size_t>(rings_)].Snap = false;
        }
        EXPECT_TRUE(w().OpenLayer(QDir(folder).filePath(base + QStringLiteral(".shp")), -1, true));
        rings_ = static_cast<int>(map().Store().Project().Layers.size()) - 1;
        map().Store().Project().Layers[static_cast<size_t>(rings_)].Edited = true;
        w().RebuildLayerList(false);
        makeCurrent(rings_);
        w().RedrawMap();
        return rings_;
    }
    QPointF cornerAt(const Corner &c) const
    {
        return ringObjects()[static_cast<size_t>(c.object)][static_cast<size_t>(c.ring)][static_cast<size_t>(c.corner)];
    }
    // The middle of the segment that ends at a corner.
    QPointF segmentEndingAt(const Corner &c) const
    {
        const Corners &r = ringObjects()[static_cast<size_t>(c.object)][static_cast<size_t>(c.ring)];
        const QPointF &b = r[static_cast<size_t>(c.corner)];
        const QPointF &a = r[(static_cast<size_t>(c.corner) + r.size() - 1) % r.size()];
        return (a + b) / 2;
    }
    // The objects picked with the pick tool, the first with a click, the
    // others with Shift.
    void pick(const std::vector<Corner> &edited)
    {
        tool(w().PBPick);
        map().ClearSelection();
        bool first = true;
        for (const Corner &c : edited) {
            click(px(Inside[c.object]), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ShiftModifier);
            first = false;
        }
        ASSERT_EQ(map().Selection().Entries.size(), edited.size());
    }
    // The edit through the edit tool, as a user makes it, with the case's
    // keys held and its kind of layer current; the rings' layer is current
    // again afterwards.
    void edit(const Case &c)
    {
        makeKindCurrent(c.current);
        pick(c.edited);
        tool(w().pbEdit);
        const QPoint corner = px(cornerAt(c.edited.front()));
        switch (c.tool) {
        case Tool::Move:
            drag(corner, px(c.to), Qt::LeftButton, c.keys);
            break;
        case Tool::NewAfter:
            drag(corner, px(c.to), Qt::LeftButton, c.keys | Qt::AltModifier);
            break;
        case Tool::Delete:
            move(corner, c.keys);
            doubleClick(corner, c.keys);
            break;
        case Tool::Insert: {
            const QPoint middle = px(segmentEndingAt(c.edited.front()));
            move(middle, c.keys);
            doubleClick(middle, c.keys);
            break;
        }
        }
        makeCurrent(rings_);
    }
    // The objects as the hand figure has them after the case's edit.
    std::vector<Figure> expected(const Case &c) const
    {
        std::vector<Figure> objects = ringObjects();
        for (const Corner &e : c.edited) {
            Corners &r = objects[static_cast<size_t>(e.object)][static_cast<size_t>(e.ring)];
            const auto at = r.begin() + e.corner;
            switch (c.tool) {
            case Tool::Move:
                *at = c.to;
                break;
            case Tool::Delete:
                r.erase(at);
                break;
            case Tool::Insert:
                r.insert(e.corner == 0 ? r.end() : at, segmentEndingAt(c.edited.front()));
                break;
            case Tool::NewAfter:
                if (c.side && r[(static_cast<size_t>(e.corner) + r.size() - 1) % r.size()] == *c.side)
                    r.insert(e.corner == 0 ? r.end() : at, c.to);   // before the corner
                else
                    r.insert(at + 1, c.to);
                break;
            }
        }
        return objects;
    }

    // The current layer saved, nothing said, and its polygons as GDAL and
    // GEOS read them.
    std::vector<testsupport::RingVerdict> savedVerdicts(const QString &base)
    {
        {
            testsupport::ScriptedAnswers answers;
            w().aSaveLayer->trigger();
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
        }
        return testsupport::ringVerdicts(
            QDir(dir_.file(QStringLiteral("scene"))).filePath(base + QStringLiteral(".shp")));
    }

    // The current layer saved (savedVerdicts) with every polygon closed,
    // turned as the format keeps rings and valid; the verdicts.
    std::vector<testsupport::RingVerdict> savedValid(const QString &base)
    {
        std::vector<testsupport::RingVerdict> v = savedVerdicts(base);
        for (size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(v[i].closed && v[i].oriented && v[i].valid) << v[i].reason.toStdString();
        }
        return v;
    }

    // The objects of a layer hold the rings given, each closed at its first
    // corner, as they were before a refused edit.
    void expectKept(int layer, const std::vector<Figure> &objects)
    {
        for (size_t i = 0; i < objects.size(); ++i) {
            TShpObject shape;
            map().ReadObject(layer, static_cast<int>(i), shape);
            ASSERT_EQ(shape.Parts.size(), objects[i].size()) << "object " << i;
            for (size_t r = 0; r < objects[i].size(); ++r) {
                Corners got;
                for (const TShpPoint &p : shape.Parts[r].Points)
                    got.emplace_back(p.X, p.Y);
                Corners closed = objects[i][r];
                closed.push_back(closed.front());
                EXPECT_EQ(got, closed) << "object " << i << " ring " << r;
            }
        }
    }

    int rings_ = -1;
    std::array<int, 5> kindLayers_{-1, -1, -1, -1, -1};
};

// Move, delete, insert and drag out a new vertex (Alt), at the first, a
// middle and the last stored corner, and at a corner shared with a picked
// neighbour, of a parcel, a parcel with an enclave and a parcel of two
// parts: each saved and read back.
TEST_F(RingEditingTest, EveryVertexToolAtEveryCornerKeepsEveryRingClosedAndValid)
{
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    // The parcel's last corner is its neighbour's first; the enclave's last
    // corner is the hole's; the two-part parcel's last corner is its second
    // part's, which its neighbour starts at.
    const Corner pFirst{0, 0, 0}, pMiddle{0, 0, 2}, pLast{0, 0, 3}, p2First{1, 0, 0};
    const Corner hFirst{2, 0, 0}, hMiddle{2, 0, 2}, hLast{2, 1, 3}, hShared{2, 0, 3}, hnShared{3, 0, 2};
    const Corner mFirst{4, 0, 0}, mMiddle{4, 0, 2}, mLast{4, 1, 3}, mnFirst{5, 0, 0};
    // The segments the insert shares: ending at P2's second corner, at the
    // neighbour's third and at the second of the two-part parcel's neighbour.
    const Corner p2Second{1, 0, 1}, hShared4{2, 0, 4}, hnThird{3, 0, 2}, mnSecond{5, 0, 1};
    // Moved 4 m west and 3 m south; the enclave's north-west corner east
    // instead, where no corner of the neighbour above would catch it.
    auto minus = [&](const Corner &c) {
        return cornerAt(c) + QPointF(c.object == 2 && c.ring == 0 && c.corner == 2 ? 4 : -4, -3);
    };
    std::vector<Case> cases;
    for (const auto &[first, middle, last] :
         {std::tuple{pFirst, pMiddle, pLast}, std::tuple{hFirst, hMiddle, hLast}, std::tuple{mFirst, mMiddle, mLast}}) {
        for (const Corner &c : {first, middle, last}) {
            cases.push_back({"move", Tool::Move, {c}, minus(c)});
            cases.push_back({"delete", Tool::Delete, {c}, {}});
            cases.push_back({"insert", Tool::Insert, {c}, {}});
        }
    }
    // A new vertex dragged out after a corner to the middle of the next
    // segment.
    cases.push_back({"new after", Tool::NewAfter, {pFirst}, {940, 4890}});
    cases.push_back({"new after", Tool::NewAfter, {pMiddle}, {960, 4890}});
    cases.push_back({"new after", Tool::NewAfter, {pLast}, {950, 4880}});
    cases.push_back({"new after", Tool::NewAfter, {hFirst}, {990, 4880}});
    cases.push_back({"new after", Tool::NewAfter, {hMiddle}, {1010, 4910}});
    cases.push_back({"new after", Tool::NewAfter, {hLast}, {1005, 4890}});
    cases.push_back({"new after", Tool::NewAfter, {mFirst}, {940, 4917.5}});
    cases.push_back({"new after", Tool::NewAfter, {mMiddle}, {955, 4917.5}});
    cases.push_back({"new after", Tool::NewAfter, {mLast}, {967.5, 4910}});
    // The corners shared with a picked neighbour: the neighbour's first for
    // the parcels, a middle one for the enclave's.
    cases.push_back({"move shared", Tool::Move, {pLast, p2First}, minus(pLast)});
    cases.push_back({"move shared", Tool::Move, {hShared, hnShared}, minus(hShared)});
    cases.push_back({"move shared", Tool::Move, {mLast, mnFirst}, minus(mLast)});
    cases.push_back({"delete shared", Tool::Delete, {pLast, p2First}, {}});
    cases.push_back({"delete shared", Tool::Delete, {hShared, hnShared}, {}});
    cases.push_back({"delete shared", Tool::Delete, {mLast, mnFirst}, {}});
    cases.push_back({"insert on the shared edge", Tool::Insert, {pLast, p2Second}, {}});
    cases.push_back({"insert on the shared edge", Tool::Insert, {hShared4, hnThird}, {}});
    cases.push_back({"insert on the shared edge", Tool::Insert, {mLast, mnSecond}, {}});
    // A new vertex dragged out of a shared corner goes on the side the two
    // share in both (it went after the corner in each ring's own order: on
    // different sides, an overlap and a gap), bending the shared side.
    cases.push_back({"new after shared", Tool::NewAfter, {pLast, p2First}, {962, 4890}, {}, Current::Rings,
                     QPointF(960, 4900)});
    cases.push_back({"new after shared", Tool::NewAfter, {hShared, hnShared}, {1032, 4900}, {}, Current::Rings,
                     QPointF(1030, 4890)});
    cases.push_back({"new after shared", Tool::NewAfter, {mLast, mnFirst}, {977, 4917}, {}, Current::Rings,
                     QPointF(975, 4925)});
    // The keys held and the kind of layer current change none of it.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    cases.push_back({"move, Ctrl held", Tool::Move, {pFirst}, minus(pFirst), ctrl});
    cases.push_back({"move, Ctrl and Shift held", Tool::Move, {hMiddle}, minus(hMiddle), ctrl | shift});
    cases.push_back({"delete, Shift held", Tool::Delete, {mMiddle}, {}, shift});
    cases.push_back({"insert on the shared edge, Ctrl held", Tool::Insert, {hShared4, hnThird}, {}, ctrl});
    cases.push_back({"new after shared, Ctrl held", Tool::NewAfter, {pLast, p2First}, {962, 4890}, ctrl,
                     Current::Rings, QPointF(960, 4900)});
    cases.push_back({"move shared, lines current", Tool::Move, {mLast, mnFirst}, minus(mLast), {}, Current::Lines});
    cases.push_back({"delete shared, points current", Tool::Delete, {pLast, p2First}, {}, {}, Current::Points});
    cases.push_back({"insert, cosmetic current", Tool::Insert, {hMiddle}, {}, {}, Current::Cosmetic});
    cases.push_back({"new after, image current", Tool::NewAfter, {mFirst}, {940, 4917.5}, {}, Current::Image});
    cases.push_back({"new after shared, lines current, Ctrl held", Tool::NewAfter, {hShared, hnShared},
                     {1032, 4900}, ctrl, Current::Lines, QPointF(1030, 4890)});

    QStringList files;
    std::vector<std::vector<Figure>> wanted;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(testing::Message() << "case " << k << ": " << c.what << " object " << c.edited.front().object
                                        << " ring " << c.edited.front().ring << " corner "
                                        << c.edited.front().corner);
        const QString base = QStringLiteral("rings%1").arg(k);
        openRings(base);
        for (const Corner &e : c.edited)
            ASSERT_EQ(at(px(cornerAt(e))), cornerAt(e)) << "a corner on a pixel";
        const int journal = map().Store().JournalPos();
        edit(c);
        ASSERT_GT(map().Store().JournalPos(), journal)
            << "hit " << w().FSnapHit.Layer << "/" << w().FSnapHit.Index << " vertex " << w().FSnapHit.VertexIndex
            << " on vertex " << int(w().FSnapHit.OnVertex) << " on segment " << int(w().FSnapHit.OnSegment)
            << " selected " << map().Selection().Entries.size();
        // One undo takes the edit of every object back, one redo makes it.
        if (c.edited.size() > 1) {
            w().tbUndo->click();
            EXPECT_EQ(map().Store().JournalPos(), journal);
            w().tbRedo->click();
        }
        testsupport::ScriptedAnswers answers;
        w().aSaveLayer->trigger();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
        const QString shp = QDir(dir_.file(QStringLiteral("scene"))).filePath(base + QStringLiteral(".shp"));
        files << shp;
        wanted.push_back(expected(c));
        // The records as the hand figure has them, each ring closed.
        const std::vector<Figure> want = wanted.back();
        for (size_t i = 0; i < want.size(); ++i) {
            std::vector<std::vector<QPointF>> closed;
            for (Corners r : want[i]) {
                r.push_back(r.front());
                closed.push_back(r);
            }
            EXPECT_EQ(recordRings(QDir(dir_.file(QStringLiteral("scene"))).filePath(base), static_cast<int>(i) + 1),
                      closed)
                << "object " << i;
        }
        if (HasFatalFailure())
            return;
    }
    // Every ring of every file as GDAL and GEOS read it; the area that of
    // the hand figure.
    const auto verdicts = testsupport::ringVerdicts(files);
    for (qsizetype k = 0; k < files.size(); ++k) {
        const std::vector<testsupport::RingVerdict> &v = verdicts.at(files[k]);
        const std::vector<Figure> &want = wanted[static_cast<size_t>(k)];
        ASSERT_EQ(v.size(), want.size()) << files[k].toStdString() << " " << (v.empty() ? "" : v[0].reason.toStdString());
        for (size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "case " << k << " (" << cases[static_cast<size_t>(k)].what
                                            << ") object " << i);
            EXPECT_TRUE(v[i].closed);
            EXPECT_TRUE(v[i].oriented);
            EXPECT_TRUE(v[i].valid) << v[i].reason.toStdString();
            EXPECT_NEAR(v[i].area, std::fabs(doubledArea(want[i])) / 2, 1e-6);
        }
    }
}

// The object commands on the same parcels through the window: Объединение
// of two neighbours is one outline with the first one's row, said in the
// status bar, and one Отменить brings both back; Разъединение of the parcel
// with an enclave has nothing to split and says so, of the two-part parcel
// makes two; Изменить направление keeps the rings as the format keeps them;
// a click in the enclave finds nothing of the parcel around it; a ring of
// three corners keeps them.
TEST_F(RingEditingTest, MergeSplitDirectionHolesAndThreeCorners)
{
    const int l = openRings(QStringLiteral("commands"));
    const QString base = QDir(dir_.file(QStringLiteral("scene"))).filePath(QStringLiteral("commands"));
    const std::vector<std::vector<QPointF>> p1 = recordRings(base, 1), p2 = recordRings(base, 2);

    // A click in the enclave picks nothing; beside it, the parcel.
    tool(w().PBPick);
    click(px({1010, 4890}));
    EXPECT_TRUE(map().Selection().Entries.empty());
    click(px(Inside[2]));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Index, 2);

    // Разъединение of it: nothing to split, said; nothing changes.
    const int journal = map().Store().JournalPos();
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        w().aUnSplit->trigger();
        EXPECT_TRUE(answers.exhausted());
    }
    EXPECT_EQ(map().Store().JournalPos(), journal);
    EXPECT_FALSE(map().Store().Project().Layers[static_cast<size_t>(l)].Objects[2].Deleted);
    // Изменить направление: its rings run as they must already, said.
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        w().aRevase->trigger();
        EXPECT_TRUE(answers.exhausted());
    }
    EXPECT_EQ(map().Store().JournalPos(), journal);

    // Объединение of the two parcels: one outline, P1's row.
    map().ClearSelection();
    click(px(Inside[0]));
    click(px(Inside[1]), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(map().Selection().Entries.size(), 2u);
    w().aSplit->trigger();
    const TMapLayer &L = map().Store().Project().Layers[static_cast<size_t>(l)];
    ASSERT_EQ(L.Objects.size(), 7u);
    EXPECT_TRUE(L.Objects[0].Deleted);
    EXPECT_TRUE(L.Objects[1].Deleted);
    TShpObject merged;
    map().ReadObject(l, 6, merged);
    ASSERT_EQ(merged.Parts.size(), 1u);
    const QList<QLabel *> panels = platform::statusPanels(w().MapStatusBar);
    ASSERT_GT(panels.size(), 4);
    EXPECT_TRUE(panels[4]->text().contains(QStringLiteral("строку таблицы объекта 1"))) << panels[4]->text().toStdString();
    // One undo: both back, the merged one gone.
    w().tbUndo->click();
    EXPECT_FALSE(L.Objects[0].Deleted);
    EXPECT_FALSE(L.Objects[1].Deleted);
    EXPECT_TRUE(L.Objects[6].Deleted);
    w().tbRedo->click();
    EXPECT_TRUE(L.Objects[0].Deleted);
    EXPECT_FALSE(L.Objects[6].Deleted);

    // Разъединение of the two-part parcel: two parcels with its row.
    map().ClearSelection();
    click(px(Inside[4]));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    w().aUnSplit->trigger();
    ASSERT_EQ(L.Objects.size(), 9u);
    EXPECT_TRUE(L.Objects[4].Deleted);

    // A ring of three corners keeps them: the second delete is refused.
    map().ClearSelection();
    click(px(Inside[3]));
    tool(w().pbEdit);
    const QPoint corner = px({1030, 4890});
    move(corner);
    doubleClick(corner);   // 5 corners to 4
    const QPoint second = px({1040, 4910});
    move(second);
    doubleClick(second);   // 4 to 3: the triangle (1030, 4870), (1030, 4910), (1040, 4870)
    const QPoint third = px({1030, 4870});
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        move(third);
        doubleClick(third);
        EXPECT_TRUE(answers.exhausted());
    }
    TShpObject three;
    map().ReadObject(l, 3, three);
    ASSERT_EQ(three.Parts.size(), 1u);
    EXPECT_EQ(three.Parts[0].Points.size(), 4u);

    // Saved: what GDAL and GEOS read.
    {
        testsupport::ScriptedAnswers answers;
        w().aSaveLayer->trigger();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
    }
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v = testsupport::ringVerdicts(base + QStringLiteral(".shp"));
    // H (40 x 40 less its 10 x 10 enclave), HN (a triangle of legs 40 and
    // 10), MN, the union of 20 x 20 and 20 x 20, the two parts of M.
    ASSERT_EQ(v.size(), 6u);
    const double areas[] = {1600 - 100, 40 * 10 / 2.0, 150, 800, 225, 225};
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(v[i].closed);
        EXPECT_TRUE(v[i].oriented);
        EXPECT_TRUE(v[i].valid) << v[i].reason.toStdString();
        EXPECT_NEAR(v[i].area, areas[i], 1e-6);
    }
}

// In a point layer each click is a point where it was clicked (one point at
// the lower-left corner of the clicks' box was stored, where nobody clicked).
TEST_F(RingEditingTest, EachClickInAPointLayerIsAPoint)
{
    const QString folder = dir_.file(QStringLiteral("scene"));
    for (const char *ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(testsupport::programFolder() + QStringLiteral("/Default/point") + QLatin1String(ext),
                                QDir(folder).filePath(QStringLiteral("marks") + QLatin1String(ext))));
    ASSERT_TRUE(w().OpenLayer(QDir(folder).filePath(QStringLiteral("marks.shp")), -1, true));
    const int l = static_cast<int>(map().Store().Project().Layers.size()) - 1;
    map().Store().Project().Layers[static_cast<size_t>(l)].Edited = true;
    w().RebuildLayerList(false);
    makeCurrent(l);
    tool(w().pbDraw);
    const QPointF first(945, 4880), second(1010, 4925);
    click(px(first));
    doubleClick(px(second));
    const TMapLayer &L = map().Store().Project().Layers[static_cast<size_t>(l)];
    ASSERT_EQ(L.Objects.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        TShpObject point;
        map().ReadObject(l, i, point);
        ASSERT_EQ(point.Parts.size(), 1u);
        EXPECT_EQ(QPointF(point.Parts[0].Points[0].X, point.Parts[0].Points[0].Y), i == 0 ? first : second) << i;
    }
    // One undo takes both back: they were one figure.
    w().tbUndo->click();
    EXPECT_TRUE(L.Objects[0].Deleted);
    EXPECT_TRUE(L.Objects[1].Deleted);
}

// A corner stored twice in a row (CAD and GPS exports leave them) is one
// corner for the mouse: a drag of the first corner of D1 moves both copies
// and its closing point (one copy stayed: a notch), a double click on the
// corner D2 has twice takes it away (one copy went: nothing to see).
TEST_F(RingEditingTest, ACornerStoredTwiceIsOneCornerForTheMouse)
{
    const Figure d1 = {{{940, 4880}, {940, 4880}, {940, 4900}, {960, 4900}, {960, 4880}}};
    const Figure d2 = {{{970, 4880}, {970, 4900}, {990, 4900}, {990, 4900}, {990, 4880}}};
    const int l = openRings(QStringLiteral("twice"), {d1, d2});
    tool(w().PBPick);
    map().ClearSelection();
    click(px({950, 4890}));
    tool(w().pbEdit);
    drag(px({940, 4880}), px({930, 4880}));
    tool(w().PBPick);
    map().ClearSelection();
    click(px({980, 4886}));
    tool(w().pbEdit);
    move(px({990, 4900}));
    doubleClick(px({990, 4900}));
    const std::vector<std::vector<QPointF>> want[] = {
        {{{930, 4880}, {940, 4900}, {960, 4900}, {960, 4880}, {930, 4880}}},
        {{{970, 4880}, {970, 4900}, {990, 4880}, {970, 4880}}},
    };
    for (int i = 0; i < 2; ++i) {
        TShpObject shape;
        map().ReadObject(l, i, shape);
        std::vector<std::vector<QPointF>> got;
        for (const TShpParts &part : shape.Parts) {
            got.emplace_back();
            for (const TShpPoint &p : part.Points)
                got.back().emplace_back(p.X, p.Y);
        }
        EXPECT_EQ(got, want[i]) << i;
    }
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v = savedValid(QStringLiteral("twice"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].area, 400 + 10 * 20 / 2.0, 1e-9);
    EXPECT_NEAR(v[1].area, 20 * 20 / 2.0, 1e-9);
}

// What another program leaves is picked and edited: a parcel of more
// corners than the old reader's tables held (drawn, but no click picked it),
// and a parcel with a flat hole, whose every edit was refused over the hole:
// the corner moves, the hole (which encloses nothing, and with which the
// parcel could not be saved) is dropped with a word, and the layer saves
// valid.
TEST_F(RingEditingTest, WhatAnotherProgramLeftIsPickedAndEdited)
{
    constexpr int n = 10001;
    Corners circle;
    for (int k = 0; k < n; ++k) {
        const double a = -2 * std::numbers::pi * k / n;   // clockwise
        circle.emplace_back(k == 0 ? 1015 : 1000 + 15 * std::cos(a), k == 0 ? 4890 : 4890 + 15 * std::sin(a));
    }
    const Figure flatHole = {{{940, 4880}, {940, 4900}, {960, 4900}, {960, 4880}}, {{945, 4885}, {950, 4890}, {955, 4895}}};
    const int l = openRings(QStringLiteral("left"), {{circle}, flatHole});

    tool(w().PBPick);
    map().ClearSelection();
    click(px({1000, 4890}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    EXPECT_EQ(map().Selection().Entries[0].Index, 0);
    tool(w().pbEdit);
    drag(px({1015, 4890}), px({1010, 4890}));
    TShpObject round;
    map().ReadObject(l, 0, round);
    ASSERT_EQ(round.Parts.size(), 1u);
    ASSERT_EQ(round.Parts[0].Points.size(), static_cast<size_t>(n) + 1);
    EXPECT_EQ(QPointF(round.Parts[0].Points[0].X, round.Parts[0].Points[0].Y), QPointF(1010, 4890));
    EXPECT_EQ(QPointF(round.Parts[0].Points[n].X, round.Parts[0].Points[n].Y), QPointF(1010, 4890));

    tool(w().PBPick);
    map().ClearSelection();
    click(px({942, 4898}));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    tool(w().pbEdit);
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        drag(px({960, 4900}), px({964, 4904}));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("У объекта 2 слоя left.shp убран контур 2 без площади (его вершины на одной прямой): "
                                 "он ничего не ограничивал, а с ним объект не сохранить."));
    }
    TShpObject edited;
    map().ReadObject(l, 1, edited);
    ASSERT_EQ(edited.Parts.size(), 1u);
    EXPECT_EQ(QPointF(edited.Parts[0].Points[2].X, edited.Parts[0].Points[2].Y), QPointF(964, 4904));

    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v = savedValid(QStringLiteral("left"));
    ASSERT_EQ(v.size(), 2u);
    // 20 x 20 and the two strips the corner's move adds.
    EXPECT_NEAR(v[1].area, 400 + 4 * 20 / 2.0 + 4 * 20 / 2.0, 1e-9);
}

// Объединение and Разъединение of parcels while a layer of lines, points,
// figures or pictures is current put them back into the parcels' own layer
// (they left it for the current one: the rings unmerged as a polyline with
// an empty row); parcels of two layers are refused with a word and nothing
// changes.
TEST_F(RingEditingTest, MergeAndSplitKeepParcelsInTheirLayerWhateverLayerIsCurrent)
{
    for (const Current current : {Current::Lines, Current::Points, Current::Cosmetic, Current::Image}) {
        SCOPED_TRACE(static_cast<int>(current));
        const int l = openRings(QStringLiteral("merged%1").arg(static_cast<int>(current)));
        makeKindCurrent(current);
        // (After the layers the current one may have added.)
        const TMapLayer &L = map().Store().Project().Layers[static_cast<size_t>(l)];
        const int other = w().ShownLayerIndex();
        const size_t held = map().Store().Project().Layers[static_cast<size_t>(other)].Objects.size();
        tool(w().PBPick);
        map().ClearSelection();
        click(px(Inside[0]));
        click(px(Inside[1]), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(map().Selection().Entries.size(), 2u);
        const int journal = map().Store().JournalPos();
        w().aSplit->trigger();
        ASSERT_EQ(L.Objects.size(), 7u);
        EXPECT_TRUE(L.Objects[0].Deleted && L.Objects[1].Deleted);
        TShpObject merged;
        map().ReadObject(l, 6, merged);
        ASSERT_EQ(merged.Parts.size(), 1u);
        EXPECT_DOUBLE_EQ(std::fabs(measure::doubledSignedArea(merged.Parts[0].Points)) / 2, 800);
        const QList<QLabel *> panels = platform::statusPanels(w().MapStatusBar);
        ASSERT_GT(panels.size(), 4);
        EXPECT_TRUE(panels[4]->text().startsWith(QStringLiteral("Объединение: объект слоя ") + L.Name))
            << panels[4]->text().toStdString();
        // The two-part parcel split in its layer too.
        map().ClearSelection();
        click(px(Inside[4]));
        w().aUnSplit->trigger();
        EXPECT_EQ(L.Objects.size(), 9u);
        EXPECT_TRUE(L.Objects[4].Deleted);
        EXPECT_EQ(map().Store().Project().Layers[static_cast<size_t>(other)].Objects.size(), held);
        // Each one step of Отменить.
        w().tbUndo->click();
        w().tbUndo->click();
        EXPECT_EQ(map().Store().JournalPos(), journal);
        EXPECT_FALSE(L.Objects[0].Deleted || L.Objects[1].Deleted || L.Objects[4].Deleted);
        makeCurrent(l);
    }
    // Parcels of two layers: no layer of theirs to take them both.
    const int a = openRings(QStringLiteral("first"));
    std::vector<Figure> far = {ringObjects()[0]};
    for (QPointF &p : far[0][0])
        p += QPointF(0, 80);
    const int b = openRings(QStringLiteral("second"), far);
    map().Store().Project().Layers[static_cast<size_t>(a)].Visible = true;
    map().Store().Project().Layers[static_cast<size_t>(a)].Snap = true;
    w().RedrawMap();
    makeKindCurrent(Current::Lines);
    tool(w().PBPick);
    map().ClearSelection();
    click(px(Inside[0]));
    click(px(Inside[0] + QPointF(0, 80)), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(map().Selection().Entries.size(), 2u);
    ASSERT_NE(map().Selection().Entries[0].Layer, map().Selection().Entries[1].Layer);
    const int journal = map().Store().JournalPos();
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        w().aSplit->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(
            QStringLiteral("Объединение не выполнено: выбранные полигоны лежат в разных слоях")))
            << answers.messages()[0].text.toStdString();
    }
    EXPECT_EQ(map().Store().JournalPos(), journal);
    EXPECT_FALSE(map().Store().Project().Layers[static_cast<size_t>(a)].Objects[0].Deleted);
    EXPECT_FALSE(map().Store().Project().Layers[static_cast<size_t>(b)].Objects[0].Deleted);
}

// A parcel digitized with snapping ends on its first corner however the
// user ends it there (a double click on it, or a click on it and a double
// click), and a corner clicked twice, or dragged onto its neighbour, is one
// corner: no side of no length is stored. A figure of fewer than three
// corners (a double click after the first) is no parcel: nothing is stored,
// and the user is told.
TEST_F(RingEditingTest, DigitizedAndDraggedCornersAreStoredOnce)
{
    const int l = openRings(QStringLiteral("corners"));
    const TMapLayer &L = map().Store().Project().Layers[static_cast<size_t>(l)];
    struct Figure {
        const char *how;
        std::vector<QPointF> clicks;   // the last one double clicked
        std::vector<QPointF> stored;   // clockwise from the first click, closed
    };
    const QPointF a(1050, 4880), b(1050, 4900), c(1070, 4900), d(1070, 4880);
    const QPointF e(1050, 4920), f(1050, 4940), g(1070, 4940), h(1070, 4920);
    const std::vector<Figure> figures = {
        {"a double click on the first corner", {a, b, c, d, a}, {a, b, c, d, a}},
        {"a click on the first corner, then a double click on it", {e, f, g, h, e, e}, {e, f, g, h, e}},
        {"the third corner clicked twice", {a + QPointF(30, 0), b + QPointF(30, 0), c + QPointF(30, 0),
                                            c + QPointF(30, 0), c + QPointF(30, 0)},
         {a + QPointF(30, 0), b + QPointF(30, 0), c + QPointF(30, 0), a + QPointF(30, 0)}},
    };
    tool(w().pbDraw);
    for (const Figure &figure : figures) {
        SCOPED_TRACE(figure.how);
        const size_t before = L.Objects.size();
        for (size_t k = 0; k + 1 < figure.clicks.size(); ++k)
            click(px(figure.clicks[k]));
        // A pixel off the corner: snapped onto it.
        doubleClick(px(figure.clicks.back()) + QPoint(1, -1));
        ASSERT_EQ(L.Objects.size(), before + 1);
        TShpObject shape;
        map().ReadObject(l, static_cast<int>(before), shape);
        ASSERT_EQ(shape.Parts.size(), 1u);
        std::vector<QPointF> stored;
        for (const TShpPoint &p : shape.Parts[0].Points)
            stored.emplace_back(p.X, p.Y);
        EXPECT_EQ(stored, figure.stored);
    }
    // A double click after the first corner, and a figure crossing itself
    // (two corners clicked in the wrong order): refused with a word.
    const size_t before = L.Objects.size();
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        click(px({1090, 4880}));
        doubleClick(px({1090, 4900}));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Полигон не создан: контур из менее чем трёх вершин."));
    }
    {
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        for (const QPointF &c : {QPointF(1090, 4880), QPointF(1110, 4900), QPointF(1110, 4880)})
            click(px(c));
        doubleClick(px({1090, 4896}));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Полигон не создан: контур с самопересечением."));
    }
    EXPECT_EQ(L.Objects.size(), before);
    EXPECT_FALSE(map().Drag().Drawing);

    // A corner of parcel 1 dragged onto the next: the parcel is the triangle
    // of its other corners.
    tool(w().PBPick);
    click(px(Inside[0]));
    tool(w().pbEdit);
    drag(px({940, 4900}), px({960, 4900}));
    TShpObject triangle;
    map().ReadObject(l, 0, triangle);
    ASSERT_EQ(triangle.Parts.size(), 1u);
    std::vector<QPointF> corners;
    for (const TShpPoint &p : triangle.Parts[0].Points)
        corners.emplace_back(p.X, p.Y);
    EXPECT_EQ(corners, (std::vector<QPointF>{{940, 4880}, {960, 4900}, {960, 4880}, {940, 4880}}));

    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v = savedValid(QStringLiteral("corners"));
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NEAR(v[0].area, 200, 1e-9);
    EXPECT_NEAR(v[8].area, 200, 1e-9);
}

// A triangular parcel keeps its area whichever vertex tool reaches it: a
// corner dragged onto its neighbour or onto the line of the other two, and
// the delete of the corner it shares with a picked square, are refused with
// a word for both parcels (the square kept its corner while the triangle
// refused, and the drag was stored for every later save to refuse).
TEST_F(RingEditingTest, ATriangleKeepsItsAreaAndItsNeighbourTheSharedCorner)
{
    const Figure triangle = {{{940, 4880}, {950, 4900}, {960, 4880}}};
    const Figure square = {{{960, 4880}, {960, 4900}, {980, 4900}, {980, 4880}}};
    const int l = openRings(QStringLiteral("triangle"), {triangle, square});
    const QPointF insideT(950, 4886), insideS(970, 4890);
    struct Case {
        const char *what;
        bool both;        // the square picked too
        QPointF corner;   // pressed
        std::optional<QPointF> to;   // dropped there; none: double clicked
        const char *said;
    };
    const std::vector<Case> cases = {
        {"the apex onto the next corner", false, {950, 4900}, QPointF(960, 4880),
         "Вершина не перемещена: у объекта 1 слоя triangle.shp получился бы контур из менее чем трёх вершин."},
        {"the apex onto the base", false, {950, 4900}, QPointF(950, 4880),
         "Вершина не перемещена: у объекта 1 слоя triangle.shp получился бы контур без площади (его вершины на одной прямой)."},
        {"the shared corner deleted in both", true, {960, 4880}, std::nullopt,
         "Вершина не удалена: у контура полигона остаётся не менее трёх вершин."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tool(w().PBPick);
        map().ClearSelection();
        click(px(insideT));
        if (c.both)
            click(px(insideS), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(map().Selection().Entries.size(), c.both ? 2u : 1u);
        tool(w().pbEdit);
        const int journal = map().Store().JournalPos();
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        if (c.to) {
            drag(px(c.corner), px(*c.to));
        } else {
            move(px(c.corner));
            doubleClick(px(c.corner));
        }
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.said));
        EXPECT_EQ(map().Store().JournalPos(), journal);
        expectKept(l, {triangle, square});
    }
    // The shared corner moved with both picked: both take it.
    tool(w().PBPick);
    map().ClearSelection();
    click(px(insideT));
    click(px(insideS), Qt::LeftButton, Qt::ShiftModifier);
    tool(w().pbEdit);
    drag(px({960, 4880}), px({964, 4876}));
    TShpObject t, q;
    map().ReadObject(l, 0, t);
    map().ReadObject(l, 1, q);
    EXPECT_EQ(QPointF(t.Parts[0].Points[2].X, t.Parts[0].Points[2].Y), QPointF(964, 4876));
    EXPECT_EQ(QPointF(q.Parts[0].Points[0].X, q.Parts[0].Points[0].Y), QPointF(964, 4876));
    EXPECT_EQ(QPointF(q.Parts[0].Points[4].X, q.Parts[0].Points[4].Y), QPointF(964, 4876));
}

// An edit that would leave a parcel as another GIS refuses it (a ring
// crossing itself, a hole out of its outer ring) is refused with a word
// naming the object, which keeps its outline; the same corner moved where
// the outline stays valid is stored and saved valid.
TEST_F(RingEditingTest, EditsThatWouldLeaveAnInvalidOutlineAreRefused)
{
    const Figure enclave = {{{940, 4870}, {940, 4900}, {960, 4920}, {980, 4900}, {980, 4870}},
                            {{955, 4895}, {965, 4895}, {960, 4910}}};
    const Figure square = {{{1000, 4870}, {1000, 4900}, {1030, 4900}, {1030, 4870}}};
    // As another program left it: a ring crossing itself at (1018, 4911).
    const Figure bowTie = {{{1000, 4905}, {1000, 4920}, {1030, 4905}, {1030, 4915}}};
    const std::vector<Figure> objects = {enclave, square, bowTie};
    const int l = openRings(QStringLiteral("invalid"), objects);
    const QPointF inside[] = {{945, 4875}, {1015, 4885}, {1004, 4912}};
    struct Case {
        const char *what;
        int object;
        Tool tool;
        QPointF corner, to;
        const char *said;
        Qt::KeyboardModifiers keys = {};   // held through the edit
        Current current = Current::Rings;
    };
    const char *holeOut = " получился бы контур 2 — дырка, выходящая за свой внешний контур 1.";
    const char *crossed = "Вершина не перемещена: у объекта 2 слоя invalid.shp получился бы контур с самопересечением.";
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const std::vector<Case> cases = {
        {"a corner dragged across the far side", 1, Tool::Move, {1000, 4900}, {1035, 4885}, crossed},
        {"a new vertex dragged out across the parcel", 1, Tool::NewAfter, {1000, 4870}, {1035, 4895}, crossed},
        {"the enclave's corner dragged out of the parcel", 0, Tool::Move, {960, 4910}, {960, 4924}, ""},
        {"the outer corner beside the enclave deleted", 0, Tool::Delete, {960, 4920}, {}, ""},
        // Whatever keys are held, whatever layer is current (Ctrl skipped
        // the judge: the parcel crossing itself was stored and saved).
        {"dragged across, Ctrl held", 1, Tool::Move, {1000, 4900}, {1035, 4885}, crossed, ctrl},
        {"dragged across, Ctrl and Shift held", 1, Tool::Move, {1000, 4900}, {1035, 4885}, crossed, ctrl | shift},
        {"dragged across, Shift held, lines current", 1, Tool::Move, {1000, 4900}, {1035, 4885}, crossed, shift,
         Current::Lines},
        {"dragged out across, Ctrl held, image current", 1, Tool::NewAfter, {1000, 4870}, {1035, 4895}, crossed, ctrl,
         Current::Image},
        {"the enclave's corner out, Ctrl held, cosmetic current", 0, Tool::Move, {960, 4910}, {960, 4924}, "", ctrl,
         Current::Cosmetic},
        {"the corner beside the enclave deleted, Ctrl held, points current", 0, Tool::Delete, {960, 4920}, {}, "", ctrl,
         Current::Points},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeKindCurrent(c.current);
        tool(w().PBPick);
        map().ClearSelection();
        click(px(inside[c.object]));
        ASSERT_EQ(map().Selection().Entries.size(), 1u);
        tool(w().pbEdit);
        const int journal = map().Store().JournalPos();
        testsupport::ScriptedAnswers answers;
        apptest::replyOk(answers);
        if (c.tool == Tool::Delete) {
            move(px(c.corner), c.keys);
            doubleClick(px(c.corner), c.keys);
        } else {
            drag(px(c.corner), px(c.to), Qt::LeftButton,
                 c.keys | (c.tool == Tool::NewAfter ? Qt::AltModifier : Qt::KeyboardModifiers{}));
        }
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString said = *c.said ? QString::fromUtf8(c.said)
                                     : (c.tool == Tool::Delete ? QStringLiteral("Вершина не удалена: у объекта 1 слоя invalid.shp")
                                                               : QStringLiteral("Вершина не перемещена: у объекта 1 слоя invalid.shp")) +
                                           QString::fromUtf8(holeOut);
        EXPECT_EQ(answers.messages()[0].text, said);
        EXPECT_EQ(map().Store().JournalPos(), journal);
        expectKept(l, objects);
        makeCurrent(l);
    }
    // The enclave's corner moved within the parcel is stored.
    tool(w().PBPick);
    map().ClearSelection();
    click(px(inside[0]));
    tool(w().pbEdit);
    drag(px({960, 4910}), px({960, 4905}));
    TShpObject moved;
    map().ReadObject(l, 0, moved);
    ASSERT_EQ(moved.Parts.size(), 2u);
    EXPECT_EQ(QPointF(moved.Parts[1].Points[2].X, moved.Parts[1].Points[2].Y), QPointF(960, 4905));
    // The outline that crossed itself before is edited on, nothing said, and
    // the layer saves (its fault is none the edit made).
    {
        tool(w().PBPick);
        map().ClearSelection();
        click(px(inside[2]));
        ASSERT_EQ(map().Selection().Entries.size(), 1u);
        tool(w().pbEdit);
        testsupport::ScriptedAnswers answers;
        drag(px({1000, 4920}), px({995, 4925}));
        EXPECT_TRUE(answers.messages().empty());
        TShpObject edited;
        map().ReadObject(l, 2, edited);
        ASSERT_EQ(edited.Parts.size(), 1u);
        Corners got;
        for (const TShpPoint &p : edited.Parts[0].Points)
            got.emplace_back(p.X, p.Y);
        EXPECT_TRUE(std::find(got.begin(), got.end(), QPointF(995, 4925)) != got.end())
            << QDebug::toString(got).toStdString();
    }
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v = savedVerdicts(QStringLiteral("invalid"));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(v[2].valid);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(v[i].closed && v[i].oriented && v[i].valid) << v[i].reason.toStdString();
    }
    // 40 x 30 with the 40 x 20 / 2 gable, less the 10 x 10 / 2 enclave.
    EXPECT_NEAR(v[0].area, 1200 + 400 - 50, 1e-9);
    EXPECT_NEAR(v[1].area, 900, 1e-9);
}

// Разъединение of a parcel of two parts that each have an enclave gives two
// parcels each with its enclave, one Отменить the parcel whole; Изменить
// направление of a parcel another program wrote with its outer ring
// counter-clockwise (and its hole clockwise) stores them the other way,
// the hole still a hole. Every hole shows what lies beneath, before and
// after; the saved rings as GDAL and GEOS read them.
TEST_F(RingEditingTest, SplitAndTurnOfRingsAroundHoles)
{
    const Figure twoHoled = {{{940, 4880}, {940, 4900}, {960, 4900}, {960, 4880}},
                             {{945, 4885}, {955, 4885}, {955, 4895}, {945, 4895}},
                             {{970, 4880}, {970, 4900}, {990, 4900}, {990, 4880}},
                             {{975, 4885}, {985, 4885}, {985, 4895}, {975, 4895}}};
    // As the other program wrote it: counter-clockwise around the parcel,
    // clockwise around the hole.
    const Figure turned = {{{1000, 4880}, {1020, 4880}, {1020, 4900}, {1000, 4900}},
                           {{1005, 4885}, {1005, 4895}, {1015, 4895}, {1015, 4885}}};
    const int l = openRings(QStringLiteral("holed"), {twoHoled, turned});
    TMapLayer &L = map().Store().Project().Layers[static_cast<size_t>(l)];
    L.BrushType = 1;
    L.BrushColor = 0x0000FF;
    w().RedrawMap();
    const QPointF holes[] = {{950, 4890}, {980, 4890}, {1010, 4890}};
    const QPointF rings[] = {{942, 4890}, {972, 4890}, {1002, 4890}};
    auto holesShow = [&](const char *when) {
        SCOPED_TRACE(when);
        const QImage picture = map().grab().toImage();
        const QRgb beneath = picture.pixel(px({1000, 4940}));
        for (size_t k = 0; k < std::size(holes); ++k) {
            EXPECT_EQ(picture.pixel(px(holes[k])), beneath) << k;
            EXPECT_EQ(picture.pixel(px(rings[k])), qRgb(255, 0, 0)) << k;
        }
    };
    holesShow("opened");

    tool(w().PBPick);
    click(px(rings[0]));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    w().aUnSplit->trigger();
    ASSERT_EQ(L.Objects.size(), 4u);
    EXPECT_TRUE(L.Objects[0].Deleted);
    w().tbUndo->click();
    EXPECT_FALSE(L.Objects[0].Deleted);
    EXPECT_TRUE(L.Objects[2].Deleted);
    EXPECT_TRUE(L.Objects[3].Deleted);
    w().tbRedo->click();
    EXPECT_TRUE(L.Objects[0].Deleted);
    w().RedrawMap();
    holesShow("split");

    map().ClearSelection();
    click(px(rings[2]));
    ASSERT_EQ(map().Selection().Entries.size(), 1u);
    w().aRevase->trigger();
    TShpObject shape;
    map().ReadObject(l, 1, shape);
    ASSERT_EQ(shape.Parts.size(), 2u);
    EXPECT_LT(measure::doubledSignedArea(shape.Parts[0].Points), 0) << "the outer ring clockwise";
    EXPECT_GT(measure::doubledSignedArea(shape.Parts[1].Points), 0) << "the hole counter-clockwise";
    // (Unselected: the highlight marks the middle of the box.)
    map().ClearSelection();
    w().RedrawMap();
    holesShow("turned");

    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    // The turned parcel, then the two parts of the split one: 20 x 20 each
    // less its 10 x 10 hole.
    const std::vector<testsupport::RingVerdict> v = savedVerdicts(QStringLiteral("holed"));
    ASSERT_EQ(v.size(), 3u);
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(v[i].closed);
        EXPECT_TRUE(v[i].oriented);
        EXPECT_TRUE(v[i].valid) << v[i].reason.toStdString();
        EXPECT_NEAR(v[i].area, 300, 1e-9);
    }
}
