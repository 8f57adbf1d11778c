#include "xmlreports/ui/Startup.h"

#include "platform/forms/ScreenCursors.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "script/ScriptLibrary.h"
#include "script/ui/FormsModules.h"
#include "xmlreports/DesignRegistries.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ScriptReportClasses.h"
#include "xmlreports/ui/FormsDialogControls.h"
#include "xmlreports/ui/PagesDialogForms.h"
#include "xmlreports/ui/ReportForms.h"
#include "xmlreports/ui/RtfExportDialog.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace xmlreports::ui {

namespace {

// A 32 × 32 cursor picture drawn in black on white with a clear ground.
QCursor drawnCursor(const std::function<void(QPainter &)> &draw, int hotX, int hotY)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    p.end();
    return QCursor(picture, hotX, hotY);
}

} // namespace

void InstallReportCursors()
{
    platform::forms::SetScreenCursor(crHand, QCursor(Qt::OpenHandCursor));
    // A magnifying glass with a plus: the zoom of the preview.
    platform::forms::SetScreenCursor(crZoom, drawnCursor(
                                                 [](QPainter &p) {
                                                     p.setPen(QPen(Qt::white, 4));
                                                     p.drawEllipse(2, 2, 14, 14);
                                                     p.drawLine(15, 15, 22, 22);
                                                     p.setPen(QPen(Qt::black, 2));
                                                     p.setBrush(Qt::white);
                                                     p.drawEllipse(2, 2, 14, 14);
                                                     p.drawLine(15, 15, 22, 22);
                                                     p.drawLine(6, 9, 12, 9);
                                                     p.drawLine(9, 6, 9, 12);
                                                 },
                                                 9, 9));
    // An arrow with a brush: copying a format from one object to others.
    platform::forms::SetScreenCursor(crFormat, drawnCursor(
                                                   [](QPainter &p) {
                                                       const QPolygon arrow{{0, 0}, {0, 16}, {4, 12},
                                                                            {7, 18}, {9, 17}, {6, 11}, {11, 11}};
                                                       p.setPen(Qt::white);
                                                       p.setBrush(Qt::black);
                                                       p.drawPolygon(arrow);
                                                       p.setPen(Qt::black);
                                                       p.setBrush(Qt::white);
                                                       p.drawRect(14, 14, 12, 6);
                                                       p.fillRect(18, 20, 4, 8, Qt::black);
                                                   },
                                                   0, 0));
}

void StartReportLibraries(XmlReportLibrary &library)
{
    // The script library the library's reports work in.
    script::ScriptLibrary &scripts = library.Scripts();
    // The engine's messages are built in; the library's help goes through a
    // hook that nothing fills here (no help viewer), so nothing opens.
    // The system library (the language list is the registry the grammars
    // fill below).
    script::RegisterCoreModules(scripts);
    // The design-time registries, then the dot-matrix objects in them.
    InitDesignRegistries(library);
    RegisterDotMatrixClasses(library);
    // The base classes, common dialogs, graphics, controls and forms.
    script::ui::RegisterFormsModules(scripts);
    // JScript, ZoridEdodud, D++Eviviz and PascalScript.
    script::RegisterBuiltInLanguages(scripts);
    // The report classes for scripts.
    RegisterReportClassesModule(scripts);
    LoadLibraryTexts(library);
    InitReportUnit(library, InstallReportCursors);
    LoadExportTexts(library);
    // The window side of the library.
    InstallDialogControlWindows(library);
    InstallDialogPageForms(library);
    InstallRtfExportDialog(library);
    InstallReportForms(library);
}

void StopReportLibraries(XmlReportLibrary &library)
{
    // The printers keep the print system they were listed from, which the
    // program's services free after this.
    library.FreePrinters();
    FreeDesignRegistries(library);
}

} // namespace xmlreports::ui
