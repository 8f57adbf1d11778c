/*
 * The shape object draws one of six figures, chosen by ShapeType, inside its box with the frame's
 * pen and the fill colour's brush. Its record is the view's part followed by one byte for the
 * kind. When it has a library, it registers the kind names as script constants.
 */
#include "reports/addins/ShapeView.h"

#include "platform/Rounding.h"
#include "platform/gdi/SystemColors.h"
#include "reports/model/ReportLibrary.h"

#include <QIODevice>

#include <cmath>
#include <stdexcept>

namespace reports {

namespace {

// Index equals ShapeType value: the constants, the enum property and the stored byte all use 0 to
// 5 in this order.
const char *const kKindNames[] = {"skRectangle", "skRoundRectangle", "skEllipse",
                                  "skTriangle",  "skDiagonal1",      "skDiagonal2"};

// A rectangle with rounded corners as a closed outline: the graphics layer
// draws polygons, and each corner is a quarter of an ellipse `cw` wide and
// `ch` high inside the box.
std::vector<QPoint> roundRectOutline(const gdi::Rect &box, int cw, int ch)
{
    // r and b step back one pixel because the box's right and bottom edges are one past the last
    // pixel.
    const double rx = cw / 2.0, ry = ch / 2.0;
    const double l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    // Each corner starts at its `from` angle and sweeps a quarter turn clockwise on screen, since
    // y grows downward. With rx = ry = 6 on box 0,0,100,50, the first corner centres at (93,6) and
    // runs from (93,0) to (99,6).
    const struct {
        double cx, cy, from;
    } corners[] = {{r - rx, t + ry, -M_PI / 2}, {r - rx, b - ry, 0}, {l + rx, b - ry, M_PI / 2}, {l + rx, t + ry, M_PI}};
    // Eight steps give nine points per corner, 36 in all; the polygon closes the straight edges
    // between them.
    constexpr int steps = 8;
    std::vector<QPoint> points;
    for (const auto &c : corners)
        for (int k = 0; k <= steps; ++k) {
            const double a = c.from + k * (M_PI / 2) / steps;
            points.emplace_back(platform::roundToInt(c.cx + rx * std::cos(a)),
                                platform::roundToInt(c.cy + ry * std::sin(a)));
        }
    return points;
}

} // namespace

ShapeView::ShapeView(ReportLibrary *library) : View(library)
{
    ObjectType = 10;
    BaseName = QStringLiteral("Shape");
    // The library is optional (null by default), so the constants are set only when one is given.
    if (library) {
        Variables &constants = library->ScriptConstants;
        for (int i = 0; i < 6; ++i)
            constants.SetVariable(QString::fromLatin1(kKindNames[i]), Variant(i));
    }
}

void ShapeView::BuildPropertyList()
{
    View::BuildPropertyList();
    AddEnumProperty(QStringLiteral("Shape"),
                    QStringLiteral("skRectangle;skRoundRectangle;skEllipse;skTriangle;skDiagonal1;skDiagonal2"),
                    {Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)});
}

void ShapeView::SetProperty(const QString &name, const Variant &value)
{
    View::SetProperty(name, value);
    if (name.toUpper() == u"SHAPE")
        ShapeType = static_cast<quint8>(value.toInt());
}

Variant ShapeView::GetProperty(const QString &name)
{
    Variant v = View::GetProperty(name);
    if (v.isNull() && name.toUpper() == u"SHAPE")
        return Variant(int(ShapeType));
    return v;
}

void ShapeView::Draw(gdi::Canvas &canvas)
{
    BeginDraw(canvas);
    OutputMemo = Memo;
    SaveCoordinates();
    // The fill is cleared around ShowBackground and ShowFrame and left to the figure's brush
    // below, then restored.
    const std::uint32_t fill = FillColor;
    FillColor = clNone;
    ShowBackground();
    ShowFrame();
    FillColor = fill;

    canvas.setPen(gdi::Pen{gdi::PS_SOLID, platform::roundToInt(FrameWidth), gdi::resolveColor(FrameColor)});
    canvas.setBkMode(gdi::OPAQUE);
    canvas.setBrush(fill == clNone ? gdi::Brush{gdi::BS_NULL, gdi::rgb(255, 255, 255), gdi::HS_HORIZONTAL}
                                   : gdi::Brush{gdi::BS_SOLID, gdi::resolveColor(fill), gdi::HS_HORIZONTAL});
    const int left = Left, top = Top, right = ScaledRight(), bottom = ScaledBottom();
    // The box reaches one past ScaledRight and ScaledBottom, so the figures cover those edge
    // pixels.
    const gdi::Rect box{left, top, right + 1, bottom + 1};
    switch (ShapeType) {
    case skRectangle:
        canvas.rectangle(box);
        break;
    case skRoundRectangle: {
        // The corner is a quarter of the shorter side: Width 100, Height 40 gives ellipse corners
        // 10 wide and high.
        const int corner = std::min(Width, Height) / 4;
        canvas.polygon(roundRectOutline(box, corner, corner));
        break;
    }
    case skEllipse:
        canvas.ellipse(box);
        break;
    case skTriangle:
        canvas.polygon({QPoint(right, bottom), QPoint(left, bottom), QPoint(left + (right - left) / 2, top)});
        break;
    case skDiagonal1:
        canvas.moveTo(left, bottom);
        canvas.lineTo(right, top);
        break;
    case skDiagonal2:
        canvas.moveTo(left, top);
        canvas.lineTo(right, bottom);
        break;
    // A kind above 5 read from a record draws no figure.
    default:
        break;
    }
    RestoreCoordinates();
}

void ShapeView::LoadFromStream(QIODevice &stream)
{
    View::LoadFromStream(stream);
    char kind = 0;
    // A record ending before the kind byte stops loading.
    if (!stream.getChar(&kind))
        throw std::runtime_error("shape record cut short");
    ShapeType = static_cast<quint8>(kind);
}

void ShapeView::SaveToStream(QIODevice &stream)
{
    View::SaveToStream(stream);
    stream.putChar(static_cast<char>(ShapeType));
}

void RegisterShapeAddIn(ReportLibrary &library)
{
    RegisterAddIn(library, QStringLiteral("TfrShapeView"),
                  [](ReportLibrary &context) { return std::make_unique<ShapeView>(&context); },
                  QStringLiteral("FR_SHAPE"), QStringLiteral("Вставить фигуру"));
}

} // namespace reports
