#pragma once
// The start of the script engine and the XML report library, as the
// program runs it once before its frame window: the engine's modules and
// grammars, the library's texts around its report unit, the library's
// cursors and windows.

#include "xmlreports/Report.h"

namespace xmlreports::ui {

// Into the program's script library, which the reports' scripts then work
// in (ReportScripts) and which the caller keeps until StopReportLibraries,
// in this order: the system library; the base classes, dialogs, graphics,
// controls and forms modules; the grammars of JScript, ZoridEdodud,
// D++Eviviz and PascalScript; the report classes for scripts; the library's
// text table; the report unit (its classes, the screen cursors 150-152, the
// engine's messages from the library's texts); the export text table; then
// the windows of dialog controls, progress and password. Each step may run
// again without harm.
void StartReportLibraries(script::ScriptLibrary &scripts);
// At the program's end, before its print system goes: the shared printer
// list and the design-time registries; the reports no longer reach the
// program's script library.
void StopReportLibraries();

// The library's screen cursors: the hand (150), the zoom (151) and the
// format painter (152).
void InstallReportCursors();
using xmlreports::crFormat;
using xmlreports::crHand;
using xmlreports::crZoom;

} // namespace xmlreports::ui
