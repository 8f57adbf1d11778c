#pragma once
// The report options as the report options dialog shows and takes them:
// the printer choice, two passes, the document's name, author, version and
// comment, and its password, set only when typed twice alike.

#include "reportdesigner/core/EngineFacade.h"

#include <QString>

#include <functional>
#include <optional>

namespace reportdesigner {

struct ReportOptionsFields {
    // Ask for the printer when the report is opened (not print-to-default).
    bool ChoosePrinter = false;
    bool DoublePass = false;
    bool Password = false;
    // The printer list's chosen entry (-1: none).
    int PrinterIndex = -1;
    QString Name, Author, Major, Minor, Release, Build, Comment;
    // The dates as text, shown only.
    QString Created, Changed;
};

ReportOptionsFields FillReportOptions(const TfrReport &report, int printerIndex);

// Asks for the password: the first time, then again to confirm; none when
// cancelled.
using PasswordQuestion = std::function<std::optional<QString>(bool confirmation)>;

// Applies the fields; a password box newly checked asks for the password
// twice and stays checked only when both answers agree. The password box's
// final state (the report's flag).
bool ApplyReportOptions(TfrReport &report, ReportOptionsFields fields, const PasswordQuestion &ask);

} // namespace reportdesigner
