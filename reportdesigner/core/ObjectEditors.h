#pragma once
// The designer's side of the objects' editors without a window: whether an
// object may be edited, which object a property editor works on, what the
// restrictions, font and display-format editors change on the selection,
// and the items the selected objects add to the object pop-up menu. The
// window opens the dialogs and hands their answers here.

#include "reportdesigner/core/DesignController.h"
#include "platform/UserAnswers.h"

namespace reportdesigner {

// Editing an object's contents is refused by the designer's restriction bit
// 0 or the object's own "no editing of contents" bit.
bool EditingRestricted(unsigned designerRestrictions, const TfrView *object);

// The object a property editor works on: the one it was given when it is a
// placed object, else the topmost selected one (none when nothing is
// selected).
TfrView *EditorTarget(const DesignController &controller, TfrObject *given);

// The restrictions editor's answer: every selected object (the given one
// when nothing is selected) takes the bits.
void ApplyRestrictions(const DesignController &controller, TfrView *target, quint16 bits);

// The font dialog starts from a text object's font.
platform::FontChoice FontChoiceOf(const reports::ReportFont &font);
// The font dialog's answer: every selected text object that may have its
// options changed takes, of the chosen font, each of name, size, colour,
// style and character set that differs from the font the dialog started
// from. A changed character set becomes the new objects' too. False when
// nothing differed.
bool ApplyFontChoice(const DesignController &controller, const reports::ReportFont &start,
                     const platform::FontChoice &chosen, NewObjectDefaults &defaults);

// The display format editor's answer: every selected text object that may
// have its options changed (the target when none is selected) takes it.
void ApplyDisplayFormat(const DesignController &controller, TfrView *target, int format, const QString &formatText);

// The items the object pop-up menu shows after its seven fixed ones: one
// selected object's own; for several, the topmost one's when the selection
// is uniform (all text objects, all of its kind, or for an add-in all of its
// class) and it is no band; else none.
reports::PopupItems ObjectPopupItems(const DesignController &controller);

} // namespace reportdesigner
