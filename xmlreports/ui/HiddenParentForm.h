#pragma once
// The invisible form that holds a report library's dialog controls while
// they belong to no dialog page and no other control: a window control needs
// a window parent to exist and paint, and this one is never shown. Each
// report library has its own, freed with it (the library must end before
// the application).

class QWidget;

namespace xmlreports {
class XmlReportLibrary;
}

namespace xmlreports::ui {

// The library's form, made on first use (the application must exist).
QWidget *HiddenParentForm(XmlReportLibrary &library);
// Takes every control still on the form off it (no window parent; the
// controls stay their owners') and frees the form. The library does it when
// it ends; the next HiddenParentForm makes a new one.
void FreeHiddenParentForm(XmlReportLibrary &library);

} // namespace xmlreports::ui
