#pragma once
// The designer's unit start-up, what the program calls of the designer.

namespace reports {
class ReportLibrary;
}

namespace reportdesigner {

// The engine's designer class becomes the designer window: from then on
// designing a template or editing a prepared page opens it. Called once by
// the program after its report settings root is set.
void InitDesignerUnit(reports::ReportLibrary &library);

} // namespace reportdesigner
