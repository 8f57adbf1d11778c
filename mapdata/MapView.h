#pragma once
// The view of the map as a value: scale, centre, picture size, what a picture
// for print or report sets, and the conversions between map and picture
// coordinates. The map control keeps one; the layer store lays out texts at
// the one it is given.
//
// Coordinates: map x grows to the right and map y upwards. The picture is the
// map metafile in 0.01 mm (MM_HIMETRIC): x from 0 at the left edge to the
// picture width, y upwards from minus the picture height to 0 at the top edge.
// Scale (the map control's FScale) is 0.01 mm of picture per map unit; the
// denominator N (1:N) is 100000 / Scale.

#include <QPoint>
#include <QPointF>

// A map point; the conversions set Z to 0.
struct TMapPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TMapPoint &) const = default;
};

// A map extent by two corners.
struct TMapExtent {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

namespace mapdata {

struct MapView {
    double Scale = 0;                               // FScale
    double CenterX = 0, CenterY = 0;                // FCenterX, FCenterY
    double PictureWidth = 0, PictureHeight = 0;     // FPictureWidth, FPictureHeight (0.01 mm)
    double UnitsPerPixelX = 0, UnitsPerPixelY = 0;  // FUnitsPerPixelX/Y: 0.01 mm per pixel of the control
    bool PictureMode = false;                       // FPictureMode
    TMapExtent PictureExtent;                       // FPictureExtent
    bool GridLabels = false;                        // FGridLabels
    double GridStep = 100;  // FGridStep: millimetres of paper; other values only while a report picture is drawn
    int ClientWidth = 0, ClientHeight = 0;          // the control's size in pixels
    // Metres of ground a map unit stands for, for the scales the user reads,
    // types and zooms by: 1 where the map shows metres; where it shows
    // degrees, a degree of latitude (UnitMetres) and of longitude
    // (UnitMetresX) at the view's centre. Drawing keeps to map units.
    double UnitMetres = 1;
    double UnitMetresX = 1;

    static double ScaleToDenominator(double scale);
    static double DenominatorToScale(double denominator);
    // The denominator of the scale (0 while there is no view).
    double Denominator() const { return ScaleToDenominator(Scale); }
    // The denominator as the user reads it: of the ground, by UnitMetres.
    double GroundDenominator() const { return Denominator() * UnitMetres; }
    // The scale of a denominator of the ground (0 for none), at most the
    // largest scale the view holds.
    double GroundScale(double denominator) const;
    // The largest and the smallest scale the view may take: 1:1 of the
    // ground (or the largest scale it holds), and the largest denominator.
    double LargestScale() const { return GroundScale(1); }
    double SmallestScale() const { return GroundScale(2147483647.0); }
    // The scale at which a box of that width and height (map units) fits the
    // picture with the margin given: a box of no width fits its height, one
    // of no height its width; 0 for a box of neither (a point).
    double FittingScale(double width, double height, double margin) const;
    // The picture point of a map point. Points farther from the view than the
    // picture coordinates can hold are pulled in along the line from the
    // picture's middle, so nothing wraps around.
    QPoint MapToLogical(long double x, long double y) const;
    // The map point of a picture point. With a scale of 0 nothing is written.
    void LogicalToMap(const QPointF &logical, TMapPoint &result) const;
};

} // namespace mapdata
