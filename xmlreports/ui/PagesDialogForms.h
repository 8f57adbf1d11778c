#pragma once
// The window side of dialog pages: each page's form is a TfrxDialogForm of
// the forms layer whose events run the page's script procedures.

namespace xmlreports {
class XmlReportLibrary;
}

namespace xmlreports::ui {

// Installs it in the library, which keeps it (start-up); dialog pages made
// afterwards in the library get forms.
void InstallDialogPageForms(XmlReportLibrary &library);

} // namespace xmlreports::ui
