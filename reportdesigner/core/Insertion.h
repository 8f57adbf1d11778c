#pragma once
// How new objects come onto a page: the defaults they take (the last values
// the user applied with the toolbars), their default size, the name of a new
// band, where bands stand in the page's object list, which band types a page
// may still take, and the normalisation of a drawn line.

#include "reportdesigner/core/EngineFacade.h"

#include <QSize>

#include <array>
#include <cstdint>

namespace reportdesigner {

// The new-object defaults: one set per designer window (a second designer
// opened over the first keeps its own).
struct NewObjectDefaults {
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    // The library's style bits: 1 italic, 2 bold, 4 underline, 8 strike-out.
    int FontStyle = 0;
    gdi::Color FontColor = 0;
    int Charset = gdi::RUSSIAN_CHARSET;
    int Alignment = 0;
    quint16 FrameLines = 0;
    float FrameWidth = 1.0f;
    float LineWidth = 2.0f;
    std::uint32_t FrameColor = 0;
    std::uint32_t FillColor = reports::clNone;
};

// The size of a new text object, of the insertion outline and of a dropped
// field: 96 x 20 units; 108 wide and 18 high on grid 18; 20 high for a
// 12-13 point font default, 24 for 14-16.
QSize DefaultObjectSize(int gridSize, int fontSize);

// The base name of a new band of a type: its type name with the first blank
// removed and the letter after it capitalised ("Master data" -> "MasterData").
QString BandBaseName(const QStringList &bandTypeNames, int type);

// Puts the bands at the front of the page's object list in their order, the
// first Overlay band first of all, and the cross bands last among the bands.
void RestoreBandOrder(TfrPage &page);

// Which band types (0 to 21) the band-type dialog offers on a page: the
// repeatable types (4 to 12, 16, 17, 21) always, the others only when the
// page has no band of the type; on the target page of a subreport never
// types 0 to 3 nor 14 to 17.
std::array<bool, 22> EnabledBandTypes(const TfrPage &page, bool subreportPage);
// Whether some subreport object of the report shows the page of that index.
bool IsSubreportPage(const TfrReport &report, int pageIndex);

// A line drawn from (r.left, r.top) to (r.right, r.bottom) as the line
// object's Left, Top, Width, Height: sizes made positive, and the start
// moved to the far end along its longer side when it was drawn backwards.
struct ObjectBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const ObjectBox &) const = default;
};
ObjectBox NormalizeLine(const gdi::Rect &r);

} // namespace reportdesigner
