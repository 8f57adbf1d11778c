#pragma once
// The formatting and arrangement commands over the selection, without a
// window: the toolbars' command codes (frame lines, width, style and colour,
// fill, font, alignment), what the toolbars offer for a selection and what
// they show of one object, delete, stacking order, fit to grid and the
// alignment palette. Each command records its change through the host before
// it makes it and asks the host to repaint; applied values become the
// defaults of new objects.

#include "reportdesigner/core/DesignController.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace reportdesigner {

// The selection kind: a bit set.
enum SelectionKindBit : unsigned {
    skBand = 1,      // one band selected
    skText = 2,      // one text object selected
    skOther = 4,     // one other object selected
    skSeveral = 8,   // several objects selected
    skClipboard = 16 // the designers' clipboard holds objects
};
unsigned SelectionKind(const DesignController &controller, bool clipboardHasObjects);

// The command codes of the formatting controls (their tags).
enum FormatCode : int {
    fcFrameTop = 1,
    fcFrameLeft = 2,
    fcFrameBottom = 3,
    fcFrameRight = 4,
    fcFillColor = 5,
    fcFrameWidth = 6,
    fcFontName = 7,
    fcFontSize = 8,
    fcBold = 9,
    fcItalic = 10,
    fcAlignLeft = 11,
    fcAlignRight = 12,
    fcAlignCenter = 13,
    fcVerticalText = 14,
    fcVerticalAlign = 15,
    fcFontColor = 17,
    fcUnderline = 18,
    fcFrameColor = 19,
    fcFrameAll = 20,
    fcFrameNone = 21,
    fcJustify = 22,
    fcLineStyle = 25, // 25 to 30: frame style 0 to 5
    fcHighlight = 59,
};

// What the sending control holds.
struct FormatInput {
    // A button's pressed state.
    bool Down = false;
    // A box's text (font name, size, frame width).
    QString Text;
    // A colour button's colour.
    std::uint32_t Color = 0;
    // Code 15: the vertical alignment bits (0 top, 8 middle, 16 bottom).
    int VerticalAlign = 0;
};

// Applies a command code to the selected objects: bands and objects that may
// not be changed (the designer's "modify" restriction, the object's own
// bit 3) are skipped, text codes change text objects only. False when the
// input is no number where the code wants one; then nothing changes.
bool DoClick(DesignController &controller, int code, const FormatInput &input);

// Which controls the toolbars offer.
struct ToolbarAvailability {
    bool Frame = false;  // frame lines, fill and frame colour, frame width, line style
    bool Text = false;   // font colour, name, size, style, alignment, highlight
    bool Order = false;  // bring to front, send to back, fit to grid
    bool CutCopyDelete = false;
    bool Paste = false;
    bool Edit = false;
    bool operator==(const ToolbarAvailability &) const = default;
};
ToolbarAvailability ToolbarFor(unsigned selectionKind, bool reportPage);

// What the toolbars show of the selection.
struct ToolbarMirror {
    // One object that is not a band (else several or none).
    bool Single = false;
    bool Several = false;
    // FrB1 to FrB4: top, left, bottom, right.
    bool FrameLines[4] = {};
    QString FrameWidth;
    std::uint32_t FillColor = 0, FrameColor = 0;
    // A text object (or several): the text controls too.
    bool Text = false;
    std::uint32_t FontColor = 0;
    QString FontName, FontSize;
    bool Bold = false, Italic = false, Underline = false;
    bool VerticalText = false;
    // 0 top, 8 middle, 16 bottom (AlB6, AlB5, AlB7); -1 none pressed.
    int VerticalAlign = 0;
    // 0 left, 1 right, 2 centre, 3 justified (AlB1, AlB2, AlB3, AlB8).
    int HorizontalAlign = 0;
};
ToolbarMirror MirrorSelection(const DesignController &controller);

// Deletes the selected objects that may be deleted; a Child band deleted
// leaves no band naming it as its child.
void DeleteSelection(DesignController &controller);

// Stacking order: the selected objects that may move go to the end (front)
// or to the beginning (back) of the list in their order; bands stay first.
void BringToFront(DesignController &controller);
void SendToBack(DesignController &controller);

// Every selected object's place and size rounded to the grid (halves to
// even; a size of 0 becomes one step).
void FitToGrid(DesignController &controller);

// The alignment palette's ten commands, Align1 to Align10.
enum class AlignCommand {
    LeftEdges = 1,
    CentreHorizontally,
    CentreInSurfaceHorizontally,
    DistributeHorizontally,
    RightEdges,
    Tops,
    CentreVertically,
    CentreInSurfaceVertically,
    DistributeVertically,
    Bottoms,
};
void AlignSelection(DesignController &controller, AlignCommand command);

// The highlight of the topmost selected object, and the dialog's answer
// applied to the selected text objects.
struct HighlightChoice {
    QString Condition;
    std::uint32_t FontColor = 0;
    std::uint32_t FillColor = 0xFFFFFF;
    bool Bold = true, Italic = false, Underline = false;
};
HighlightChoice HighlightOfSelection(const DesignController &controller);
void ApplyHighlight(DesignController &controller, const HighlightChoice &choice);

// The index of the last selected object of the page (the topmost drawn),
// -1 when none; the region the objects cover on the surface.
int TopmostSelected(const TfrPage &page);
QRegion RegionOf(const std::vector<TfrView *> &views);

// ---- The colour buttons' pictures.
// Which strip picture a colour button takes: 0 font, 1 fill, 2 frame.
enum ColorGlyphStyle : int { cgFont = 0, cgFill = 1, cgFrame = 2 };
// The 32 x 16 picture of a colour button: copied from the strip at
// x = 32 * style, every pure red pixel turned into the colour; for no colour
// (clNone) the row y = 13 from x = 1 to 14 takes the button face instead.
QImage ColorButtonGlyph(const QImage &strip, int style, std::uint32_t color, QRgb buttonFace);
// The colour a button's picture shows: the pixel at (2, 14) when it equals
// the one at (1, 13), otherwise no colour.
std::uint32_t ColorOfGlyph(const QImage &glyph);

} // namespace reportdesigner
