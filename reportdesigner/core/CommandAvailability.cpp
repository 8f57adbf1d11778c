/*
 * Decides whether a designer command may be used, from two inputs: whether the report's template
 * is being designed, and the host's restriction bits. File, page and report-wide commands need
 * both; saving needs only its bit; the band and subreport tools need only template design; object
 * commands need only their bit.
 */
#include "reportdesigner/core/CommandAvailability.h"

namespace reportdesigner {

bool CommandAvailable(DesignerCommand command, bool designingTemplate, unsigned restrictions)
{
    // A command is allowed when its bit is zero in restrictions. Several commands share one bit
    // through the grouped cases.
    const auto clear = [restrictions](unsigned bit) { return (restrictions & bit) == 0; };
    switch (command) {
    case DesignerCommand::NewReport:
        return designingTemplate && clear(drDontCreateReport);
    case DesignerCommand::OpenReport:
        return designingTemplate && clear(drDontLoadReport);
    case DesignerCommand::SaveReport:
        return clear(drDontSaveReport);
    case DesignerCommand::Preview:
        return designingTemplate && clear(drDontPreviewReport);
    case DesignerCommand::BandTool:
    case DesignerCommand::SubReportTool:
        return designingTemplate;
    case DesignerCommand::AddPage:
        return designingTemplate && clear(drDontCreatePage);
    case DesignerCommand::DeletePage:
        return designingTemplate && clear(drDontDeletePage);
    case DesignerCommand::PageOptions:
        return designingTemplate && clear(drDontEditPage);
    case DesignerCommand::DataDictionary:
        return designingTemplate && clear(drDontEditVariables);
    case DesignerCommand::ReportOptions:
        return designingTemplate && clear(drDontChangeReportOptions);
    case DesignerCommand::EditObject:
        return clear(drDontEditObj);
    case DesignerCommand::ModifyObject:
        return clear(drDontModifyObj);
    case DesignerCommand::SizeObject:
        return clear(drDontSizeObj);
    case DesignerCommand::MoveObject:
        return clear(drDontMoveObj);
    case DesignerCommand::DeleteObject:
        return clear(drDontDeleteObj);
    case DesignerCommand::CreateObject:
        return clear(drDontCreateObj);
    }
    // Reached only for a value outside the enumeration, which is refused.
    return false;
}

} // namespace reportdesigner
