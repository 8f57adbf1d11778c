#pragma once
// The invisible form that holds the report library's dialog controls while
// they belong to no dialog page and no other control: a window control needs
// a window parent to exist and paint, and this one is never shown.

class QWidget;

namespace xmlreports::ui {

// The form, made on first use (the application must exist).
QWidget *HiddenParentForm();
// Takes every control still on the form off it (no window parent; the
// controls stay their owners') and frees the form. Runs by itself when the
// application ends; the next HiddenParentForm makes a new one.
void FreeHiddenParentForm();

} // namespace xmlreports::ui
