#pragma once
// The XML report library the fuzz targets of its readers work in: made and
// started once, on a script library of its own, with its texts, its report
// unit and the dot-matrix objects, and kept for the run (a target runs until
// it is stopped).

#include "script/ScriptLibrary.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"

namespace fuzzsupport {

inline xmlreports::XmlReportLibrary &reportLibrary()
{
    static xmlreports::XmlReportLibrary &library = *[] {
        auto *made = new xmlreports::XmlReportLibrary(*new script::ScriptLibrary);
        xmlreports::LoadReportTexts(*made);
        xmlreports::InitReportUnit(*made);
        xmlreports::RegisterDotMatrixClasses(*made);
        return made;
    }();
    return library;
}

} // namespace fuzzsupport
