// The shape object: its figures on a bitmap, its kind in the stream and in
// the properties, and the names of the kinds for expressions.

#include "ReportTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "reports/model/ReportLibrary.h"
#include "reports/addins/ShapeView.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace reports;
namespace gdi = platform::gdi;

class ShapeViewTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        lib.State.DocumentMode = 1;
    }
};

// The object drawn at (10, 10) on a white page: which of the given points
// are dark.
QString dark(reports::ReportLibrary &lib, quint8 kind, int w, int h, std::uint32_t fill, const std::vector<QPoint> &points)
{
    // The bitmap is 30 pixels larger than the shape, so points outside the object stay on the
    // bitmap.
    gdi::Bitmap page(w + 30, h + 30);
    ShapeView shape(&lib);
    shape.ShapeType = kind;
    shape.SetBounds(10, 10, w, h);
    shape.FillColor = fill;
    // Frame colour 0 draws black outlines, so a point reads as X when it lies on the outline or in
    // a dark fill.
    shape.FrameColor = 0;
    shape.Draw(page.canvas());
    const QImage &image = page.image();
    QString out;
    for (const QPoint &p : points)
        out += qGray(image.pixel(p)) < 128 ? u'X' : u'.';
    return out;
}

TEST_F(ShapeViewTest, Figures)
{
    constexpr std::uint32_t black = 0;
    const struct {
        const char *name;
        quint8 kind;
        int w, h;
        std::uint32_t fill;
        std::vector<QPoint> points;
        QString expected;
    } cases[] = {
        // Outline corners, the middle, outside.
        {"rectangle without fill: outline only", skRectangle, 40, 20, clNone,
         {{10, 10}, {50, 30}, {30, 20}, {55, 20}}, "XX.."},
        {"filled rectangle", skRectangle, 40, 20, black, {{30, 20}}, "X"},
        // Corners of 10 by 10: the edges begin 5 pixels from the corner.
        {"round rectangle 40 by 100", skRoundRectangle, 40, 100, clNone,
         {{10, 10}, {12, 10}, {10, 12}, {15, 10}, {10, 15}, {30, 10}, {10, 60}}, "...XXXX"},
        {"ellipse", skEllipse, 40, 20, clNone, {{10, 10}, {30, 10}, {10, 20}, {30, 20}}, ".XX."},
        {"triangle", skTriangle, 40, 20, clNone, {{30, 10}, {10, 30}, {50, 30}, {10, 10}, {50, 10}}, "XXX.."},
        {"diagonal up", skDiagonal1, 40, 40, clNone, {{10, 50}, {30, 30}, {49, 11}, {10, 10}}, "XXX."},
        {"diagonal down", skDiagonal2, 40, 40, clNone, {{10, 10}, {30, 30}, {49, 49}, {50, 10}}, "XXX."},
        {"an unknown kind draws no figure", 6, 40, 40, black, {{30, 30}, {10, 10}}, ".."},
    };
    // Each case draws on a new bitmap with a new shape. In the rectangle case the far corner (50,
    // 30) is 10 + 40 by 10 + 20, so the right and bottom edge pixels belong to the outline. Kind 6
    // draws nothing even with a black fill.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dark(lib, c.kind, c.w, c.h, c.fill, c.points), c.expected);
    }
}

TEST_F(ShapeViewTest, KindInStreamsPropertiesAndExpressions)
{
    // Before any ShapeView exists for this library, the shape constants are absent. Constructing
    // one registers them.
    EXPECT_EQ(lib.ScriptConstants.Find(QStringLiteral("skEllipse")), nullptr);
    ShapeView shape(&lib);
    ASSERT_NE(lib.ScriptConstants.Find(QStringLiteral("skEllipse")), nullptr);
    EXPECT_EQ(lib.ScriptConstants.Find(QStringLiteral("skEllipse"))->toInt(), 2);
    EXPECT_EQ(lib.ScriptConstants.Find(QStringLiteral("skDiagonal2"))->toInt(), 5);

    // Property names are matched without regard to case: "shape" is set and "Shape" is read.
    shape.SetProperty(QStringLiteral("shape"), Variant(3));
    EXPECT_EQ(shape.ShapeType, skTriangle);
    EXPECT_EQ(shape.GetProperty(QStringLiteral("Shape")).toInt(), 3);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    shape.SaveToStream(buffer);
    // The kind is written as one byte after everything the base view writes.
    EXPECT_EQ(buffer.data().back(), '\x03') << "the kind follows the view's record";
    ShapeView back(&lib);
    buffer.seek(0);
    back.LoadFromStream(buffer);
    EXPECT_EQ(back.ShapeType, skTriangle);
    // Loading consumes exactly the bytes saved, with nothing left over.
    EXPECT_TRUE(buffer.atEnd());

    QBuffer cut;
    cut.setData(buffer.data().chopped(1));
    cut.open(QIODevice::ReadOnly);
    // A stream that lacks only the kind byte makes loading throw rather than keep a default kind.
    EXPECT_THROW(back.LoadFromStream(cut), std::runtime_error);
}

TEST_F(ShapeViewTest, RegisteredAsAnAddIn)
{
    RegisterShapeAddIn(lib);
    const auto &addIns = AddIns(lib);
    const auto it = std::find_if(addIns.begin(), addIns.end(),
                                 [](const AddInObjectInfo &a) { return a.ClassName == "TfrShapeView"; });
    ASSERT_NE(it, addIns.end());
    EXPECT_EQ(it->ButtonHint, QStringLiteral("Вставить фигуру"));
    EXPECT_EQ(it->ButtonBmp, "FR_SHAPE");
    // Creating by class name TfrShapeView yields an object that reports that class name, so stream
    // loading can rebuild shapes after registration.
    EXPECT_EQ(CreateViewOfType(10, QStringLiteral("TfrShapeView"), lib)->ClassName(), "TfrShapeView");
}

} // namespace
