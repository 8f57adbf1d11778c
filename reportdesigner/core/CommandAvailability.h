#pragma once
// Which designer commands are available: some only while the report's
// template is designed (not one prepared page from the preview), and each
// group can be switched off by a bit of the designer restrictions a host may
// set before opening the designer.

namespace reportdesigner {

// The designer restrictions' bits.
enum DesignerRestriction : unsigned {
    drDontEditObj = 1,
    drDontModifyObj = 2,
    drDontSizeObj = 4,
    drDontMoveObj = 8,
    drDontDeleteObj = 16,
    drDontCreateObj = 32,
    drDontDeletePage = 64,
    drDontCreatePage = 128,
    drDontEditPage = 256,
    drDontCreateReport = 512,
    drDontLoadReport = 1024,
    drDontSaveReport = 2048,
    drDontPreviewReport = 4096,
    drDontEditVariables = 8192,
    drDontChangeReportOptions = 16384,
};

// The groups of commands a host switches off before it opens the designer
// (bits of DesignerRestriction); a designer window takes them when it is
// made. This program sets none.
inline unsigned DesignerRestrictions = 0;

enum class DesignerCommand {
    NewReport,
    OpenReport,
    SaveReport, // also "save as"
    Preview,
    BandTool,
    SubReportTool,
    AddPage, // also "add dialog form"
    DeletePage,
    PageOptions,
    DataDictionary,
    ReportOptions,
    // The object commands, switched by their restriction bits only.
    EditObject,
    ModifyObject,
    SizeObject,
    MoveObject, // also the alignment palette and the z-order
    DeleteObject,
    CreateObject, // insert tools, paste, drop of fields
};

bool CommandAvailable(DesignerCommand command, bool designingTemplate, unsigned restrictions);

} // namespace reportdesigner
