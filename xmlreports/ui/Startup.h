#pragma once
// The start of the script engine and of an XML report library, as the
// program runs it before its frame window: the engine's modules and
// grammars, the library's registries, texts around its report unit, the
// library's cursors and windows; and its stop.

#include "xmlreports/Report.h"

namespace xmlreports::ui {

// Into the library's script library (XmlReportLibrary::Scripts), which the
// caller keeps alive with the library, and into the library itself, in this
// order: the system library; the library's design-time registries
// and the dot-matrix objects in them; the base classes, dialogs, graphics,
// controls and forms modules; the grammars of JScript, ZoridEdodud,
// D++Eviviz and PascalScript; the report classes for scripts; the library's
// text table; the report unit (its classes, the screen cursors 150-152, the
// engine's messages from the library's texts); the export text table; then
// the library's windows of dialog controls and pages, the RTF export's
// options, progress, password, preview search and page settings. Each step
// may run again without harm.
void StartReportLibraries(XmlReportLibrary &library);
// At the program's end, before its print system goes: the library's printer
// list and design-time registries (a later start fills them again). The
// script library keeps what was registered in it; it ends with its owner.
void StopReportLibraries(XmlReportLibrary &library);

// The library's screen cursors: the hand (150), the zoom (151) and the
// format painter (152).
void InstallReportCursors();
using xmlreports::crFormat;
using xmlreports::crHand;
using xmlreports::crZoom;

} // namespace xmlreports::ui
