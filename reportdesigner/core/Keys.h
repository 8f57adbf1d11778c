#pragma once
// The designer's own keys, without a window: which command a key stands for
// in the designer window, one-unit moves and resizes of the selection, and
// the step from the selected object to its nearest neighbour with the arrow
// keys.

#include "reportdesigner/core/DesignController.h"

namespace reportdesigner {

enum class ArrowKey { Left, Right, Up, Down };

// The commands of the window's keys.
enum class KeyCommand {
    None,
    Escape,          // leave insertion, select tool, nothing selected
    ShowInspector,   // F11
    ApplyBox,        // Enter in the font size or frame width box
    FieldsWindow,    // Insert on a report page
    Delete,          // Delete with a selection
    EditObject,      // Enter, one object
    TextEditor,      // Ctrl+Enter, one object
    FrameWidthDigit, // Ctrl+1 to Ctrl+9: the digit is in KeyAction::Digit
    FrameAll,        // Ctrl+F
    FrameNone,       // Ctrl+D
    ToggleGrid,      // Ctrl+G
    Bold,            // Ctrl+B, one object
    Italic,          // Ctrl+I
    Underline,       // Ctrl+U
    Cut,             // Shift+Delete
    Copy,            // Ctrl+Insert
    Paste,           // Shift+Insert
    ScrollUp,        // Page Up: -200
    ScrollDown,      // Page Down: +200
    Move,            // Ctrl+arrow
    Resize,          // Shift+arrow
    Nearest,         // arrow alone, one object
};

struct KeyContext {
    int SelectedCount = 0;
    bool ReportPage = true;
    // The focus is in the font size box (C3) or the frame width box (C4).
    bool InSizeBox = false;
    bool InWidthBox = false;
    // A mouse button is held on the surface.
    bool ButtonPressed = false;
};

struct KeyAction {
    KeyCommand Command = KeyCommand::None;
    ArrowKey Arrow = ArrowKey::Right;
    int Digit = 0;
    // With Alt: the arrow butts the object against its neighbour.
    bool Alt = false;
};

// What a key does in the designer window (Qt key code, Modifier bits).
KeyAction ClassifyKey(int qtKey, unsigned modifiers, const KeyContext &context);

// The keys of the window standing for a dialog page, as the designer takes
// them: Ctrl+C as Ctrl+Insert, Ctrl+X as Shift+Delete, Ctrl+V as
// Shift+Insert. True for Ctrl+A, which selects all first.
bool MapDialogPageKey(int &qtKey, unsigned &modifiers);

// The nearest unselected non-band object from `s` in a direction, by the
// score the designer always used (an object overlapping across the way
// counts its negative offset); -1 when none.
int NearestObject(const TfrPage &page, const TfrView &s, ArrowKey arrow);

// Ctrl+arrow (resize false) moves the selection by one unit; Shift+arrow
// (resize true) widens or heightens each selected object by one, moving an
// object that may not be resized, unless it may not move either.
void NudgeSelection(DesignController &controller, ArrowKey arrow, bool resize);

// An arrow alone with one object selected: selects the nearest object; with
// Alt moves the selected object against it instead.
void StepToNearest(DesignController &controller, ArrowKey arrow, bool alt);

} // namespace reportdesigner
