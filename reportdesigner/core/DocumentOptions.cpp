/*
 * Moves the report options between the report and the dialog's fields: FillReportOptions copies
 * them out and turns the creation and change dates into text, and ApplyReportOptions writes them
 * back, asking for a password only when the box has just been checked.
 */
#include "reportdesigner/core/DocumentOptions.h"

#include "platform/Environment.h"

#include <QDateTime>

namespace reportdesigner {

namespace {

// A day count of zero means no date and gives empty text; any other count is formatted as
// day.month.year with the time.
QString dateText(double days)
{
    return days == 0 ? QString() : platform::daysToDateTime(days).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

ReportOptionsFields FillReportOptions(const TfrReport &report, int printerIndex)
{
    ReportOptionsFields f;
    f.ChoosePrinter = !report.PrintToDefault;
    f.DoublePass = report.DoublePass;
    f.Password = report.ReportPasswordFlag != 0;
    f.PrinterIndex = printerIndex;
    f.Name = report.ReportName;
    f.Author = report.ReportAutor;
    f.Major = report.ReportVersionMajor;
    f.Minor = report.ReportVersionMinor;
    f.Release = report.ReportVersionRelease;
    f.Build = report.ReportVersionBuild;
    f.Comment = report.ReportComment;
    f.Created = dateText(report.ReportCreateDate);
    f.Changed = dateText(report.ReportLastChange);
    return f;
}

bool ApplyReportOptions(TfrReport &report, ReportOptionsFields f, const PasswordQuestion &ask)
{
    report.PrintToDefault = !f.ChoosePrinter;
    report.DoublePass = f.DoublePass;
    report.ReportComment = f.Comment;
    report.ReportName = f.Name;
    report.ReportAutor = f.Author;
    report.ReportVersionMajor = f.Major;
    report.ReportVersionMinor = f.Minor;
    report.ReportVersionRelease = f.Release;
    report.ReportVersionBuild = f.Build;
    // Only the change from no password to a checked box asks for one. A report that already has a
    // password keeps it, and an unchecked box clears it below. Example: answers "abc" then "abd"
    // leave the flag at 0 and return false.
    if (report.ReportPasswordFlag == 0 && f.Password) {
        const std::optional<QString> first = ask ? ask(false) : std::nullopt;
        if (!first) {
            report.ReportPassword.clear();
            f.Password = false;
        } else {
            const std::optional<QString> second = ask(true);
            if (second && *second == *first)
                report.ReportPassword = *first;
            else
                f.Password = false;
        }
    }
    report.ReportPasswordFlag = f.Password ? 1 : 0;
    if (!f.Password)
        report.ReportPassword.clear();
    return f.Password;
}

} // namespace reportdesigner
