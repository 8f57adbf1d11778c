#pragma once
// The map control without its window: the layer store it has (Store()), the
// view (scale, centre, picture size, the ring of the last views), the
// conversions between map and picture coordinates, the drawing primitives,
// text objects and fonts, and the export of the map picture. TMapVyk
// (MapVyk.h) puts it in a widget; everything here runs headless, so the view
// arithmetic and the pictures are tested without a window.
//
// Coordinates: map x grows to the right and map y upwards. The picture is the
// map metafile in 0.01 mm (MM_HIMETRIC): x from 0 at the left edge to the
// picture width, y upwards from minus the picture height to 0 at the top edge.
// FScale is 0.01 mm of picture per map unit; the denominator N (1:N) is
// 100000 / FScale.

#include "mapdata/LayerUnits.h"
#include "mapdata/MapDataCore.h"
#include "mapdata/MapView.h"
#include "mapengine/LabelFiles.h"
#include "mapengine/StyleRenderers.h"
#include "raster/ImagingRoutines.h"
#include "raster/RasterObject.h"
#include "raster/RasterPlacement.h"
#include "mapdata/ReadFaults.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Metafile.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <Qt>

class QObject;

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace geodesy {
class PointTransform;
}

// One view of the history ring. It holds a view only when all three values
// are non-zero.
struct TZoomEntry {
    double Scale = 0;
    double CenterX = 0;
    double CenterY = 0;
    bool operator==(const TZoomEntry &) const = default;
};

// The rectangle the view is clipped to, enlarged by 5 pixels: left, bottom,
// right, top in the canvas's logical units (top above bottom in the 0.01 mm
// mode).
struct TClipRect {
    int L = 0, B = 0, R = 0, T = 0;
    bool operator==(const TClipRect &) const = default;
};

// The loose values a TMapFont is built from; each may be a number or its text.
struct TMapFontValues {
    QVariant FontName;
    QVariant Size;
    QVariant Rotate;
    QVariant Scale;
    QVariant Color;
    QVariant TextStyle;
    QVariant Charset;
    QVariant Center;
    QVariant BrushStyle;
    QVariant BrushColor;
};

namespace mapengine {

struct RenderInputs;

// The pen style a line kind gives a line of width w (0.01 mm): 0 clear; 1 and
// 34 solid; 5 dash, 2 dot, 16 dash-dot, 18 dash-dot-dot, each only when
// w <= 1; any other kind, or a dashed kind of a wider line, keeps `current`.
int penStyleForLineKind(int lineKind, int width, int current);

// The polygon clipped to a rectangle by the zone rules of the map control:
// each edge Pi..Pi+1 (the array repeats its first point at the end) adds the
// rectangle's corners its zones call for, the part of it inside, and for an
// edge passing beside a corner diagonally, that corner. The result is filled
// as one polygon; it is empty when nothing of the polygon meets the rectangle.
std::vector<QPoint> clipPolygonToRect(const std::vector<QPoint> &points, const TClipRect &rect);

// The picture types the map is exported to, as the extensions that name
// them, in the order of the export dialog's filters after its first, which
// offers them all.
inline constexpr const char *PictureExportTypes[] = {"wmf", "emf", "bmp", "jpg", "png"};

// The name a picture chosen in the export dialog is written under, for the
// filter chosen (1 all types, then one filter per type): a name holding a
// type is kept; a name without an extension takes the chosen filter's type
// (the first, ".wmf", for all types); a name with another extension takes
// the type of a one-type filter after it ("map.v2" with the PNG filter is
// "map.v2.png") and is kept for all types, which the export then refuses
// with a message naming the types.
QString pictureExportName(const QString &name, int filterIndex);

} // namespace mapengine

// The view of the control (MapControlCore::View; the setters change it).
using TViewState = mapdata::MapView;

// The mouse and drag state of the map control, as references to its fields
// (MapControlCore::Drag).
struct TDragState {
    bool &MouseDown;
    bool &ZoomDown;
    bool &MoveDown;
    std::int32_t &DragHandle;
    std::int32_t &MouseX, &MouseY;
    std::int64_t &PressX, &PressY;
    std::int32_t &LabelPressX, &LabelPressY, &LabelMoveX, &LabelMoveY;
    double &PressMapX, &PressMapY;
    std::int64_t &MoveX, &MoveY;
    double &CursorX, &CursorY;
    bool &Drawing;
};

// The ring of the last views and its position (MapControlCore::ZoomRing).
struct TZoomRing {
    std::array<TZoomEntry, 20> &Entries;   // entries 1..20 at indices 0..19
    std::int32_t &Pos;
};

// The control's settings (MapControlCore::Settings).
struct TControlSettings {
    bool &Caching;
    bool &Compatibility;
    bool &WheelReversed;
    QString &RegistryKey;
    QString &StartDir;
    std::int32_t &RasterDivX, &RasterDivY;
    std::int32_t &NextParcelNumber;
};

// Which tool panels of the map window are down (MapControlCore::Panels).
struct TPanelFlags {
    bool &ZoomPanel, &PickPanel, &SelectPanel, &PointPanel, &MarkPanel, &TextPanel, &SymbolPanel, &MapPanel,
        &InformPanel, &ShowMarks, &ShowNamePoints;
};

class MapControlCore {
public:
    MapControlCore();
    virtual ~MapControlCore();
    MapControlCore(const MapControlCore &) = delete;
    MapControlCore &operator=(const MapControlCore &) = delete;

    // ---- size of the control and its picture ----
    int ClientWidth() const { return view_.ClientWidth; }
    int ClientHeight() const { return view_.ClientHeight; }
    // The control's size in pixels (the window sets it; tests set it).
    void SetClientSize(int width, int height);
    // The bitmap the control shows; its canvas is the control's canvas, which
    // also measures texts.
    platform::gdi::Bitmap &PictureBitmap() { return bitmap_; }
    platform::gdi::Canvas &ControlCanvas();
    // The control and its bitmap to a new size, with the map picture drawn on
    // it at (0, 0) (the body of FitToParent).
    void FitToSize(int width, int height);

    // ---- scale and conversions ----
    static double ScaleToDenominator(double scale) { return mapdata::MapView::ScaleToDenominator(scale); }
    // The denominator of the view's scale (0 while there is no view).
    double CurrentScaleDenominator() const { return view_.Denominator(); }
    double UnitsPerPixelX() const { return view_.UnitsPerPixelX; }
    double UnitsPerPixelY() const { return view_.UnitsPerPixelY; }
    static double DenominatorToScale(double denominator) { return mapdata::MapView::DenominatorToScale(denominator); }
    // The view's conversions (mapdata::MapView).
    QPoint MapToLogical(long double x, long double y) const { return view_.MapToLogical(x, y); }
    void LogicalToMap(const QPointF &logical, TMapPoint &result) const { view_.LogicalToMap(logical, result); }

    // ---- view ----
    void ResetPicture();
    // The metres a map unit stands for at the view's centre
    // (MapView::UnitMetres): a degree where every visible layer with objects
    // is shown in degrees (on the ellipsoid of the first of them), else 1.
    void RefreshViewUnits();
    // Keeps the scale between 1:1 of the ground (or the largest scale the
    // view holds) and the smallest: a scale of 0 becomes the largest.
    void LimitScale();
    // Fits a box (map units) into the picture with the margin given and
    // centres the view on it: a box of no width fits its height, one of no
    // height its width, a point keeps the scale. The scale is limited.
    void FitBox(double x1, double y1, double x2, double y2, double margin, bool fit = true, bool centre = true);
    void CalcVisibleExtent();
    void ZoomAll();
    // Centres the view on a selection entry; with `fit` the scale makes its
    // box fit with a margin of 1.1.
    void ShowSelectedObject(int index, bool fit = false);
    // 0 store, 1 prior, 2 next.
    void ZoomHistory(int mode);
    // After a redraw: the control's bitmap into the back buffer, and the view
    // into the history.
    void SnapshotView();

    // ---- drawing primitives (points in the canvas's logical units) ----
    // The view enlarged by 5 pixels, in the canvas's mapping.
    TClipRect ViewClipRect(const platform::gdi::Canvas &canvas) const;
    // A label centred on a point; a denominator of 0 or less means the current one.
    void DrawFontText(platform::gdi::Canvas &canvas, int x, int y, double denominator, const TMapFont &font,
                      const QString &text);
    void DrawLineEnds(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, double w, int f,
                      int startKind, int endKind);
    void DrawVertexBoxes(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points);
    void FillPolygon(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind = 1,
                     int lineWidth = 1, bool forceClip = false);
    void DrawBezierLine(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind,
                        int lineWidth);
    void DrawClippedPolyline(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind,
                             int lineWidth);
    void DrawShadow(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points);

    // ---- text objects and fonts ----
    static void InitTextRecord(TTextRecord &record);
    // The map extent of a text or symbol record laid out at its anchor at the
    // view, as the store lays out the objects it reads (mapdata::TextBoxes).
    void LayoutTextObject(const TTextRecord &record, double x, double y, double &xMin, double &yMin, double &xMax,
                          double &yMax);
    // The box (left, top, right, bottom) of a text at an anchor in device pixels.
    platform::gdi::Rect TextBoxExtent(platform::gdi::Canvas &canvas, const QPoint &anchor, const QString &text,
                                      const TMapFont &font);
    platform::gdi::Size MeasureRotatedText(platform::gdi::Canvas &canvas, const TMapFont &font,
                                           const QString &text);
    void DrawRotatedText(platform::gdi::Canvas &canvas, int x, int y, double denominator, const TMapFont &font,
                         const QString &text);
    static TMapFont MakeMapFont(const TMapFontValues &values);

    // ---- raster objects (MapRasters.cpp) ----
    // Reads the record of an object of an image layer: from the ".Shp", or
    // from the journal when the object was edited. False, with the record as
    // it was, when the ".Shp" is missing, the index is out of range, the file
    // is no image layer's or the record does not hold its control points.
    bool ReadRasterObject(int layer, int index, TRasterObject &record);
    // Stores an edited record into the object table and the journal; nothing
    // unless the layer is open to edits.
    void WriteRasterObject(int layer, int index, const TRasterObject &record);
    // Appends a new raster object to the current layer when it is an image
    // layer, else to new image layer files at newLayerBase (a name without
    // extension, which the window asked the user for, files of that name
    // replaced) made from the templates "Default\image.*" (the layer is not
    // opened). Nothing unless the current layer is open to edits; nothing
    // without a new layer's name where one is needed, or when a file is
    // missing or read-only. True when the object was appended.
    bool AppendRasterObject(const TRasterObject &record, const QString &newLayerBase = QString());
    // Sets the record's width and height from its picture file, and
    // FRasterDivX, FRasterDivY; a missing file is 100 × 100 after a warning
    // left in the store's notices.
    void LoadRasterSize(TRasterObject &record);
    // Sets the record's box from its control points; false (box as it was)
    // when they cannot give it.
    bool FitRasterToControlPoints(TRasterObject &record);
    // Two control points for a new picture: its corners on the window's
    // pixels, spanning the window's width or height.
    void FitRasterToWindow(TRasterObject &record);
    // Two control points for a new picture at the scale denominator, centred
    // on the view: FRasterDivX, FRasterDivY (pixels per metre of sheet, of
    // the picture measured last) give its size on the map.
    void PlaceRasterAtScale(TRasterObject &record, double denominator);
    double RasterRotationAngle(const TRasterObject &record) const;
    // Draws a picture into its box on the map picture (0.01 mm mapping): the
    // window of it the view shows, stretched with the raster operation of
    // the layer's index. The angle is not used: pictures are drawn unturned.
    // A missing file draws nothing. Files named with ".tiff" go to the
    // system's own reader, ".sid" and all others to the imaging routines
    // (raster::pictureReaderOf); what a reader cannot read passes on as its
    // error.
    void DrawRasterImage(platform::gdi::Canvas &canvas, const QString &fileName, double xMin, double yMin,
                         double xMax, double yMax, double angle, int width, int height, int rasterMode, int gamma,
                         int contrast);
    // Draws a ".wmf" or ".emf" picture stretched into its box, unclipped. A
    // missing file draws nothing; one that is no metafile or is damaged
    // raises std::runtime_error with the reader's fault (UTF-8).
    void DrawMetafileRaster(platform::gdi::Canvas &canvas, const QString &fileName, double xMin, double yMin,
                            double xMax, double yMax, double angle, int width, int height);
    // Where a picture of width × height pixels in its box lands on the
    // canvas in pixels, and the window of it the view shows.
    raster::RasterWindow RasterPlacement(const platform::gdi::Canvas &canvas, double xMin, double yMin,
                                         double xMax, double yMax, int width, int height) const;
    // The device pixels of a box's upper-left and lower-right corners.
    raster::Edges RasterCorners(const platform::gdi::Canvas &canvas, double xMin, double yMin, double xMax,
                                double yMax) const;

    // ---- selection and its frame (Selection.cpp) ----
    // Handles of the frame: 1 lower left, 2 left, 3 upper left, 4 top, 5 upper
    // right, 6 right, 7 lower right, 8 bottom, 9 centre (the pivot in the
    // rotate frame); 0 none. Mouse positions are pixels of the control.
    TSelObjects &Selection() { return FSelection; }
    const TSelObjects &Selection() const { return FSelection; }
    // The labels being moved.
    TSelLabels &MoveLabels() { return FMoveLabels; }
    void ClearSelection();
    void RecalcSelectionExtent();
    // Appends an entry for an object with its box (its extent is not
    // recomputed).
    void AppendSelectionEntry(int layer, int index, const TMapExtent &box);
    // The object kind all entries share, for a selection that starts in a
    // text/symbol layer; 0 otherwise.
    Byte CommonSelectionKind() const;
    int HitSelectionHandle(int x, int y) const;
    // The rotation (degrees) a text gets while the rotate frame is dragged by
    // `handle` from the press to the current pixel about the pivot (a picture
    // point when pivotLogical, else a map point); corners subtract the turn
    // from startAngle, other handles keep startAngle.
    double DragRotationAngle(int pressX, int pressY, double pivotX, double pivotY, int x, int y, int handle,
                             bool pivotLogical, double startAngle) const;
    // Where a point goes when the frame is dragged by `handle` from the press
    // to the current pixel: a picture point in when pointLogical, out when
    // resultLogical; map results are rounded to 3 decimals.
    TMapPoint TransformDraggedPoints(int pressX, int pressY, double pointX, double pointY, int x, int y,
                                     int handle, bool pointLogical, bool resultLogical, int frameMode) const;
    // Turns a point about a pivot, each given as (n, e, h); a non-zero
    // component of the new pivot moves the pivot and the point by the
    // difference. The angle (degrees) turns from the first axis towards the
    // second: clockwise from north with (northing, easting) given, as
    // directional angles turn, and counter-clockwise on the map with (x, y).
    // result gets n and e, and h only when the point lies on the pivot.
    // (VykFunctions::RotatePointAbout does the work.)
    static void RotatePoint(TMapPoint &result, double pivotN, double pivotE, double pivotH, double pointN,
                            double pointE, double pointH, double newPivotN, double newPivotE, double newPivotH,
                            double angle);

    // ---- picking objects (ObjectPicking.cpp) ----
    // The map window's snap search and rectangle selection run here; it
    // passes its layer list's layer indices from the last row to the first.
    // Layers take part when visible, selectable, open and, when limited by
    // scale, within their range; objects when shown and not deleted, from the
    // last to the first.
    // The object, vertex or segment under the map point within 7 pixels (a
    // fifth of a pixel off a segment), chosen by the preferences of the
    // current layer and of a single selected object; the points of `figure`
    // (the figure being digitized, or null) win over all. Mode 0 also selects
    // every object hit.
    TSelObject SnapToLayers(Byte mode, double x, double y, const std::vector<int> &layerOrder, int currentLayer,
                            const TNewObject *figure = nullptr);
    // Adds the objects inside the rectangle, or crossing it, to the selection
    // (replacing it without Shift); with Ctrl only those wholly inside.
    void SelectInRectangle(Qt::KeyboardModifiers shift, double x1, double y1, double x2, double y2,
                           const std::vector<int> &layerOrder);

    // ---- overlays and drag transforms (SelectionOverlay.cpp) ----
    // Overlays draw on the control's bitmap after restoring it from
    // FBackBuffer, so the next overlay or redraw wipes them.
    // The selected objects, as moved while `handle` is dragged to the pixel
    // (x, y); entry `highlight` filled magenta (-1 none).
    void DrawSelectionOverlay(int x, int y, int handle, int highlight);
    // The selected objects in place, entry `highlight` marked.
    void DrawSelectionOverlay(int highlight) { DrawSelectionOverlay(0, 0, 0, highlight); }
    // A vertex marked on the map picture: a blue ring with a white dot, 2.5 mm
    // across, at the map point.
    void DrawPointMark(double x, double y);
    // The vertices of the selected objects on the control's picture; sets the
    // selection's extent, centre and pivot from the objects' boxes.
    void DrawVertexMarks();
    // dx, dy: press minus current pixel. Mode 1 the picture shifted (pan),
    // mode 2 the rectangle from the press to the last move.
    void DrawRubberRectangle(int dx, int dy, int mode);
    // The labels of FMoveLabels, shifted or turned (Alt) by the drag when
    // `drag`, else where they are.
    void DrawMovingLabels(int x, int y, Qt::KeyboardModifiers shift, bool drag);
    // Applies the drag of `handle` to the pixel (x, y) to the selected objects
    // of editable layers and journals them.
    void DragTransformSelection(int x, int y, int handle);

    // ---- measuring and vertex-drag overlays (MeasureOverlay.cpp) ----
    // Each returns the status text in `text`.
    void DrawMeasureSegment(QString &text);
    void DrawDrawingMeasures(QString &text);
    void DrawRulerMeasures(QString &text);
    // The selected objects with their picked vertex at the cursor's map point
    // (Alt: a new vertex after it); Ctrl over a raster: its pixel readout.
    void DrawSnapIndicator(double x, double y, Qt::KeyboardModifiers shift, QString &text);

    // ---- editing existing objects (ObjectEditing.cpp, VertexEditing.cpp) ----
    // Changes of existing objects go to the edit journal; copies are appended
    // to the current layer's files. Objects are changed in their layer's own
    // coordinates, so an edit of a layer with a projection moves nothing the
    // user did not move. None of them redraws.
    // Copies every selected object, shifted by (dX, dY) map units, into the
    // current layer; each entry copied then names its copy.
    void MoveSelection(double dX, double dY);
    // Copies one object to the end of the destination layer. On success the
    // entry names the copy and holds its box; otherwise its Layer and Index are -1.
    void MoveObjectRecord(int destLayer, int sourceLayer, int index, double dX, double dY, TSelObject &entry);
    // Deletes the selected objects of editable layers (kinds 0, 1, 8); empties the selection.
    void DeleteSelection();
    // Reverses the point order of every part of the selected objects of editable layers.
    void ReverseSelection();
    // Gives the selected objects of editable layers the template fields named
    // by the op-codes (0..17), taken from the template as it is at the call.
    void ApplyStyleToSelection(const std::vector<Byte> &opCodes);
    // Vertex positions count over the whole object, part after part. A ring
    // of a polygon stays closed: inserting before its first point puts the
    // vertex on its closing segment, deleting its first corner deletes the
    // closing point with it. A ring keeps three corners and a line two
    // points: such a delete is refused with a word in the notices.
    void InsertVertex(int layer, int object, int position, double x, double y);
    void DeleteVertex(int layer, int object, int position);
    // Gives every selection entry the vertex under a map point (the edit
    // tool's press on a vertex): the vertex of its object within the pick
    // tolerance of the point, nearest first, or -1 when it has none there.
    void PickVerticesAt(double x, double y);
    // The same for a point on a segment (the edit tool's double click that
    // inserts): the position of the segment's end point, or -1.
    void PickSegmentsAt(double x, double y);
    // Moves the picked vertex (VertexIndex) of every selected object of an
    // editable layer to the point (entries of vertex -1 are passed over); the
    // first corner of a ring moves with its closing point. Ctrl on an image
    // layer re-pixels a control point, Alt adds a vertex after it. True when
    // an editable layer took part.
    bool MoveVertex(const TMapPoint &point, Qt::KeyboardModifiers shift);
    // What a vertex tool does at the picked vertex of an object: moves it
    // (the drag), drags a new vertex out of it (Alt), inserts a vertex on the
    // segment that ends at it (the double click on a segment), deletes it
    // (the double click on a vertex).
    enum class VertexTool { Move, NewAfter, Insert, Delete };
    // The tool at the picked vertex (VertexIndex) of every selected object
    // of an editable layer, to the map point, as one command. Every object's
    // outline is worked out and judged (rings::settleOutline) before any is
    // stored, so that a corner neighbours share moves or goes in all of them
    // or in none; a refusal, naming the object, goes to the notices. Whatever
    // the keys: Ctrl re-pixels a control point of an image and moves a
    // vertex of any other object; a new vertex dragged out of a corner that
    // picked neighbours share goes on the side they share in each. True when
    // an editable layer took part.
    bool EditPickedVertices(VertexTool tool, const TMapPoint &point, Qt::KeyboardModifiers shift);
    // The selected objects as EditPickedVertices would leave them, in map
    // coordinates, one per entry (no parts for an entry it passes over):
    // what the drag shows.
    std::vector<TShpObject> PlannedVertexEdit(VertexTool tool, const TMapPoint &point,
                                              Qt::KeyboardModifiers shift);
    // Appends a point to the object's last part (a track of a GPS tracker).
    void AppendTrackPoint(int layer, int object, const QString &tracker, double x, double y, double extra);
    // ---- transformation of coordinates (LayerTransform.cpp) ----
    // Rewrites x and y of every point of the selected objects of editable
    // layers, or, with nothing selected, of every live object of the current
    // layer (FProject.ActiveLayer) when it is editable: kind 0 by the key
    // (K, rotation CosA/SinA, shifts DX to the northing and DY to the
    // easting), 2 by the shift, 3 from the source projection to the
    // destination (with the datum shift the definitions name; where they
    // name none between two datums a notice says so), 4 through the source
    // projection. Each layer's objects of the run are taken by what they are
    // (decideRunUnits: their stored extent, or the user's word), never as
    // the rest of the layer is:
    // - kind 4: degrees forward, metres back to degrees;
    // - kind 3: metres of the source; degrees, where the user said so, as
    //   longitude and latitude of the source's system; a layer that stores
    //   degrees and is shown in metres through its projection is refused;
    // - kinds 0 and 2 (metres of a plane): metres as stored; degrees of a
    //   layer shown in metres through its projection as shown (the key or
    //   shift in those metres, stored back in degrees); other degrees are
    //   refused.
    // A question left open (RunUnitsQuestions) is refused with a notice, and
    // so is a run of metres holding an object that can only be degrees.
    // Stored values are rounded to
    // `digits` decimals (none for 0 or less); boxes take the values before
    // rounding, raster objects are refitted to their control points. Every
    // changed object goes to the edit journal. Selection runs read the
    // blocks of their objects afresh (the rest of the layer is not read) and
    // refresh the selection's boxes; whole-layer runs rebuild the layer's
    // extents from the moved objects. A refused projection, or a point that
    // cannot be converted, is reported and changes nothing. True when
    // objects were changed.
    bool TransformObjects(int kind, int digits, double K, double DX, double DY, double CosA, double SinA,
                          const QString &source, const QString &destination);
    // The layers a run of TransformObjects would work on (those of the
    // editable selected objects, or the current layer).
    std::vector<int> TransformedLayers();
    // What a caller must ask before a run of that kind (the definitions of
    // kinds 3 and 4; none for 0 and 2), each layer's objects of the run
    // judged by what they are: objects that read as degrees and as metres
    // alike (Ambiguous: for kinds 3 and 4 as metres of the projection, for
    // the key and the shift as a local plan's metres of a layer without
    // one), selected objects in degrees in a layer whose other objects are
    // metres (Disagrees: kinds 3 and 4), or objects in degrees that kind 3
    // would take as degrees of its source's system (Degrees). None where
    // the run will be refused anyway (it says why).
    struct UnitsQuestion {
        enum Kind { Ambiguous, Disagrees, Degrees } Why = Ambiguous;
        int Layer = -1;
        bool Selection = false;              // the question is about selected objects only
        std::optional<mapdata::Box> Extent;  // of the objects the run converts, as stored
    };
    std::vector<UnitsQuestion> RunUnitsQuestions(int kind, const QString &source = {},
                                                 const QString &destination = {});
    // The user's answer for the next run of TransformObjects: the layer's
    // objects of that run are taken as those units. An answer about a whole
    // layer (no selection) is the layer's (TMapLayer::Stored.Answer).
    void AnswerRunUnits(int layer, TStoredUnits units);
    // What the stored coordinates of a layer's objects of the next run of
    // that kind are (kinds 3 and 4: for the source projection; no source:
    // the layer's own decision); Unknown while a question is open.
    TStoredUnits RunUnits(int layer, int kind, const QString &source = {});

    // ---- label files (LabelFiles.cpp) ----
    // The current layer's label files: its FileName up to the first "." of
    // the file name, with ".Lbl" or ".Shl".
    QString LabelFileName(const QString &ext) const;
    // Reads record n of the current layer's ".Lbl". The label is emptied
    // first; false when there is no such record.
    bool ReadLabelRecord(std::int32_t n, TMoveLabel &label);
    // The ".Shl" record of the object number and key (upper-cased here) in
    // an open ".Shl"; its byte position, or -1 with the record's number 0.
    qint64 FindLabelRecord(mapdata::BinaryFile &file, std::int32_t objectNumber, const QString &key,
                           TShlRecord &record);
    // Adds a map shift to the ".Shl" record of ".Lbl" record n.
    void AddAutoLabel(std::int32_t n, double shiftX, double shiftY);
    // Stores the change of every label of FMoveLabels: 1 move by the drag
    // vector, 2 turn by the drag about the pivot, 3 size := value, 4 colour
    // := value; the change's flag byte := flag.
    void StoreMovedLabel(Byte kind, Byte flag, double value);

    // ---- the store's operations on the selection, on the control's ----
    // ---- the store's operations at the control's view ----
    void ReadObject(int layer, int index, TShpObject &shape) { store_.ReadObject(view_, layer, index, shape); }
    void ReadObjectInLayerUnits(int layer, int index, TShpObject &shape)
    {
        store_.ReadObjectInLayerUnits(view_, layer, index, shape);
    }
    void CopyObjectsToClipboard() { store_.CopyObjectsToClipboard(view_, FSelection); }
    void PasteObjects(int layer) { store_.PasteObjects(view_, FSelection, layer); }
    void MergeObjects(int layer) { store_.MergeObjects(view_, FSelection, layer); }
    void SplitObjects(int layer) { store_.SplitObjects(view_, FSelection, layer); }
    void ImportLayers(int layer, const QStringList &files) { store_.ImportLayers(view_, FSelection, layer, files); }
    void ImportIn4(int layer, const QString &fileName) { store_.ImportIn4(view_, FSelection, layer, fileName); }
    TMeasureResult SelectionStatistics() { return store_.SelectionStatistics(view_, FSelection); }
    void AppendMeasureLabels(const QString &mode, const TMapFont &font, int decimals)
    {
        store_.AppendMeasureLabels(view_, FSelection, mode, font, decimals);
    }
    void BufferPolygons(int layer, double distance) { store_.BufferPolygons(view_, FSelection, layer, distance); }
    void BufferLines(int layer, double distance) { store_.BufferLines(view_, FSelection, layer, distance); }
    void BufferPoints(int layer, int n, double radius)
    {
        store_.BufferPoints(view_, FSelection, layer, n, radius);
    }
    bool CommitNewObject(int layer, bool clearSelection, bool select)
    {
        return store_.CommitNewObject(view_, FSelection, layer, clearSelection, select);
    }
    bool SaveSelectionAsLayer(const QString &fileName)
    {
        return store_.SaveSelectionAsLayer(view_, FSelection, fileName);
    }

    // ---- redraw (RenderJob.cpp) ----
    // Renders the view of the store (mapengine::renderMap), gives the
    // objects what the drawing found of them and keeps the picture
    // (MapPicture), played onto the control's bitmap outside picture mode.
    // What the drawing left out is noted among ReadFaults for the window to
    // tell; an error of a layer drawer goes on after the picture is kept.
    void Redraw(const mapengine::RenderInputs &inputs);

    // ---- export ----
    // Writes the files named by ".wmf", ".emf", ".bmp", ".jpg" and ".png"
    // anywhere in the lower-cased name; false when one cannot be written, or
    // when the name holds none of them (a message in the store's notices
    // says which file, or which types are written). The bitmap types are
    // three times the window's size: played from `fine` when given (the
    // window's picture with its sheets' pixels at that resolution), else
    // from the window's picture.
    bool ExportPicture(const QString &fileName, const platform::gdi::Metafile *fine = nullptr);

    // ---- state, through accessors ----
    // The layer store: the project, its layers and their files.
    MapDataCore &Store() { return store_; }
    const MapDataCore &Store() const { return store_; }
    const mapdata::MapView &View() const { return view_; }
    // Takes every value of the view but the control's size, which the window sets.
    void SetView(const mapdata::MapView &view)
    {
        const int width = view_.ClientWidth, height = view_.ClientHeight;
        view_ = view;
        view_.ClientWidth = width;
        view_.ClientHeight = height;
    }
    void SetScale(double scale) { view_.Scale = scale; }
    void SetCentre(double x, double y)
    {
        view_.CenterX = x;
        view_.CenterY = y;
    }
    void SetCentreX(double x) { view_.CenterX = x; }
    void SetCentreY(double y) { view_.CenterY = y; }
    void SetPictureSize(double width, double height)
    {
        view_.PictureWidth = width;
        view_.PictureHeight = height;
    }
    void SetPictureWidth(double width) { view_.PictureWidth = width; }
    void SetPictureHeight(double height) { view_.PictureHeight = height; }
    void SetUnitsPerPixel(double x, double y)
    {
        view_.UnitsPerPixelX = x;
        view_.UnitsPerPixelY = y;
    }
    void SetUnitsPerPixelX(double x) { view_.UnitsPerPixelX = x; }
    void SetUnitsPerPixelY(double y) { view_.UnitsPerPixelY = y; }
    void SetPictureMode(bool on) { view_.PictureMode = on; }
    void SetPictureExtent(const TMapExtent &extent) { view_.PictureExtent = extent; }
    void SetGridLabels(bool on) { view_.GridLabels = on; }
    void SetGridStep(double step) { view_.GridStep = step; }
    TDragState &Drag() { return drag_; }
    const TDragState &Drag() const { return drag_; }
    TZoomRing &ZoomRing() { return zoomRing_; }
    const TZoomRing &ZoomRing() const { return zoomRing_; }
    TControlSettings &Settings() { return settings_; }
    const TControlSettings &Settings() const { return settings_; }
    TPanelFlags &Panels() { return panels_; }
    const TPanelFlags &Panels() const { return panels_; }
    // The map picture the redraw records.
    platform::gdi::Metafile &MapPicture() { return FMapPicture; }
    const platform::gdi::Metafile &MapPicture() const { return FMapPicture; }
    // The drawn picture the overlays restore the control's bitmap from.
    platform::gdi::Bitmap &BackBuffer() { return FBackBuffer; }
    const platform::gdi::Bitmap &BackBuffer() const { return FBackBuffer; }
    // What redraws left out of the map, for the window to tell the user
    // (each fault once: ReadFaults().take()).
    mapdata::ReadFaultNotes &ReadFaults() { return store_.ReadFaults(); }
    // The imaging routines the control measures and draws pictures with
    // (null: the imaging library's again); the caller keeps them alive.
    raster::ImagingRoutines &Imaging() const { return *imaging_; }
    // The style libraries and renderers the control's owner draws it with
    // (null: none again); the caller keeps them alive.
    mapengine::StyleServices &Styles() const { return *styles_; }
    void SetStyles(mapengine::StyleServices *styles)
    {
        styles_ = styles ? styles : &mapengine::noStyleLibraries();
    }
    void SetImaging(raster::ImagingRoutines *imaging)
    {
        imaging_ = imaging ? imaging : &raster::libraryImagingRoutines();
    }

protected:
    // The window's part of a snapshot: its parent paints what is pending.
    virtual void processPendingPaint() {}
    // The window's part of an overlay: it shows the control's bitmap at once.
    virtual void repaintNow() {}
    // The window the imaging routines' hidden controls belong to (none
    // without a window).
    virtual QObject *ImagingParent() const { return nullptr; }
    // The store's append of a record, its first version journalled at the
    // control's view.
    int appendLayerRecord(int layer, const QString &shpName, const QString &shxName, const QString &dbfName,
                          const shp::FileHeader &header, const QByteArray &content, const mapdata::Box &recordBox,
                          const mapdata::Box &mapBox, bool projected,
                          const std::function<void(platform::db::Table &)> &fillRow)
    {
        return store_.appendLayerRecord(view_, layer, shpName, shxName, dbfName, header, content, recordBox,
                                              mapBox, projected, fillRow);
    }

private:
    // The vertex tool on one object's vertex (InsertVertex, DeleteVertex),
    // judged as EditPickedVertices judges; the object is journalled even
    // where no part holds the position.
    void editOneVertex(VertexTool tool, int layer, int object, int position, const TMapPoint &point);
    // After a transformation: what the touched layers hold now (kind 4 turns
    // degrees into metres and back), their extents and the selection's boxes
    // where a layer is shown through its projection.
    // After a run: the stored boxes, units and extents of the layers it
    // changed (a selection run reads only the blocks of its objects).
    void takeStoredUnits(const std::vector<std::pair<int, int>> &targets, bool unitsTurned, bool wholeLayer,
                         std::vector<TBlockExtent> wholeLayerStored);
    // After a run: the ".prj" of each layer whose every object the run
    // converted follows the system its coordinates are now in (the
    // destination's of kind 3; kind 4's projection, or its geographic system
    // for metres taken back to degrees), as WKT the library writes; where no
    // system can be named (a key of kind 0) or the library cannot write it,
    // the file goes, and that is said. A shift and a layer converted as its
    // projection shows it keep theirs; a layer without one gets none. Undoing
    // the run's command puts the file back (NoteCommandFile).
    struct ConvertedLayer {
        int Layer = -1;
        TStoredUnits Units = TStoredUnits::Unknown; // as the run took them
        bool Shown = false;                         // converted as its projection shows it
        bool Whole = false;                         // every object of the layer
        int Index = -1;                             // an object the run journalled
        std::int32_t NewOffset = 0;                 // and where
    };
    void followProjectionFiles(int kind, const QString &source, const QString &destination,
                               const std::vector<ConvertedLayer> &layers);
    struct RunDecision {
        TStoredUnits Units = TStoredUnits::Unknown; // of the run's objects of the layer, as stored
        bool Open = false; // a question is open
        UnitsQuestion Question;
        QString Refusal;   // the run cannot take them: why, naming the layer
        bool Shown = false; // kinds 0 and 2: taken as the layer shows them (stored degrees, shown metres)
    };
    // How a run of that kind takes the layer's objects of the run: the one
    // place where every transformation decides degrees or metres.
    RunDecision decideRunUnits(int layer, int kind, geodesy::PointTransform &transform,
                               const std::vector<std::pair<int, int>> &targets);
    // What stored coordinates of that box are for a run of that kind: kinds
    // 3 and 4 judge by their projection, the key and the shift by the
    // layer's own (mapdata::objectsUnits).
    mapdata::UnitsDecision runObjectsUnits(int layer, int kind, geodesy::PointTransform &transform,
                                           const std::optional<mapdata::Box> &objects);
    // Per layer, the user's answers for the next run (RunUnitsQuestions).
    std::map<int, TStoredUnits> FRunAnswers;

    // The fields (named as the map control names them).
    bool FCaching = false;
    bool FCompatibility = false;
    bool FMouseDown = false;
    bool FZoomDown = false, FMoveDown = false;
    bool ZoomPanel = false, PickPanel = false, SelectPanel = false, PointPanel = false, MarkPanel = false,
         TextPanel = false, SymbolPanel = false, MapPanel = false, InformPanel = false, ShowMarks = false,
         ShowNamePoints = false;
    bool FWheelReversed = false;
    std::int32_t FDragHandle = 0;
    std::int32_t FZoomPos = 0;
    std::int32_t FRasterDivX = 0, FRasterDivY = 0;
    raster::ImagingRoutines *imaging_ = &raster::libraryImagingRoutines();
    mapengine::StyleServices *styles_ = &mapengine::noStyleLibraries();
    std::int32_t FMouseX = 0, FMouseY = 0;
    std::int32_t FNextParcelNumber = 0;
    TSelObjects FSelection;
    TSelLabels FMoveLabels;
    std::array<TZoomEntry, 20> FZoomHistory{};   // entries 1..20 at indices 0..19
    std::int64_t FPressX = 0, FPressY = 0;
    std::int32_t FLabelPressX = 0, FLabelPressY = 0, FLabelMoveX = 0, FLabelMoveY = 0;
    double FPressMapX = 0, FPressMapY = 0;
    std::int64_t FMoveX = 0, FMoveY = 0;
    double FCursorX = 0, FCursorY = 0;
    bool FDrawing = false;
    platform::gdi::Bitmap FBackBuffer;
    QString FRegistryKey;
    QString FStartDir;
    platform::gdi::Metafile FMapPicture;


    // The size of a font of `size` points at `scale` (<= 0: fixed) drawn at
    // the denominator (<= 0: the current one).
    int scaledSize(int size, int scale, double denominator) const
    {
        return mapdata::scaledFontSize(size, scale, denominator > 0 ? denominator : currentDenominator());
    }
    double currentDenominator() const { return view_.Denominator(); }

    // The layer store, and the view: scale, centre, picture and control size
    // (FScale, FCenterX ...).
    MapDataCore store_;
    mapdata::MapView view_;
    platform::gdi::Bitmap bitmap_;
    TDragState drag_{FMouseDown,   FZoomDown,   FMoveDown,   FDragHandle, FMouseX,     FMouseY,   FPressX,
                     FPressY,      FLabelPressX, FLabelPressY, FLabelMoveX, FLabelMoveY, FPressMapX, FPressMapY,
                     FMoveX,       FMoveY,      FCursorX,    FCursorY,    FDrawing};
    TZoomRing zoomRing_{FZoomHistory, FZoomPos};
    TControlSettings settings_{FCaching,   FCompatibility, FWheelReversed,   FRegistryKey,
                               FStartDir,  FRasterDivX,    FRasterDivY,      FNextParcelNumber};
    TPanelFlags panels_{ZoomPanel,  PickPanel,  SelectPanel, PointPanel, MarkPanel,     TextPanel,
                        SymbolPanel, MapPanel,  InformPanel, ShowMarks,  ShowNamePoints};
};
