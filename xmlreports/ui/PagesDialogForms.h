#pragma once
// The window side of dialog pages: each page's form is a TfrxDialogForm of
// the forms layer whose events run the page's script procedures.

namespace xmlreports::ui {

// Installs it for the run (start-up); dialog pages made afterwards get forms.
void InstallDialogPageForms();

} // namespace xmlreports::ui
