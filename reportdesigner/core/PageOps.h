#pragma once
// The report's pages as the designer manages them, without a window:
// deleting and moving pages with the subreport objects' target pages kept
// right, the page tabs' texts, and the page options as the options dialog
// shows and takes them (millimetres in its boxes, design units and tenths of
// a millimetre in the page).

#include "reportdesigner/core/EngineFacade.h"

#include "reports/model/ReportPrinter.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace reportdesigner {

// Deletes page `index` (not the last one left): subreports targeting it go,
// targets above it come down by one. False when nothing was deleted.
bool DeleteReportPage(TfrReport &report, int index);
// Moves page `from` to position `to`; subreport targets follow their pages.
void MoveReportPage(TfrReport &report, int from, int to);
// The target renumbering of a move alone (the pages stay).
void RenumberSubreportsForMove(TfrReport &report, int from, int to);

// Tab i: the name of the first subreport (page by page, object by object)
// that targets page i, otherwise "Стр." and i + 1.
QString PageTabText(const TfrReport &report, int index);
QStringList PageTabTexts(const TfrReport &report);

// The page options dialog's fields.
struct PageOptionsFields {
    bool PrintToPrevPage = false;
    // The page uses the whole print area (no margins).
    bool StretchToPrintArea = false;
    bool UnlimitedHeight = false;
    bool Landscape = false;
    // Positions in the printer's paper and bin lists (-1: none).
    int PaperIndex = -1;
    int BinIndex = -1;
    // Millimetres, as typed.
    QString Width, Height;
    QString Margins[4]; // left, top, right, bottom
    QString Gap;
    QString Columns;
};

// Millimetres of design units as the dialog shows them (at most two
// decimals): 36 gives "10", 45 "12,5".
QString PageMillimetres(int units);
PageOptionsFields FillPageOptions(const TfrPage &page, const reports::Printer &printer, bool unlimitedHeight);

// What the fields give, worked out before anything is applied: none when the
// column count is not a whole number (nothing may change then). A custom
// size that is no number falls back to paper 9; a margin or the gap that is
// no number sets all five to 0.
struct PageOptionsResult {
    bool PrintToPrevPage = false;
    bool UseMargins = true;
    bool UnlimitedHeight = false;
    int Orientation = 0;
    int PaperSize = 9, Width = 0, Height = 0, Bin = -1;
    int Margins[4] = {0, 0, 0, 0};
    int Gap = 0;
    int Columns = 1;
};
std::optional<PageOptionsResult> ReadPageOptions(const PageOptionsFields &fields, const TfrPage &page,
                                                 const reports::Printer &printer);
// Applies a result to the page (the paper through the printer).
void ApplyPageOptions(TfrPage &page, const PageOptionsResult &result);

// The page's bands whose columns reach past its print area, one line each
// as the build says it (the build refuses them); empty when all lie inside.
QStringList ColumnsOffPage(const TfrPage &page, const std::vector<TfrView *> &bands);
QStringList ColumnsOffPage(const TfrPage &page);
// A warning with those lines, none when there are none: the value stays
// (the author may widen the page or narrow the columns next).
void WarnColumnsOffPage(const QStringList &lines);
// The page's objects (not bands) that lie wholly outside its print area
// across, one line each: nothing of them reaches the paper.
QStringList ObjectsOffPage(const TfrPage &page);
// After a change of the page's paper or margins: one warning naming the
// columns the build will refuse and the objects that will not reach the
// paper; none when everything lies inside.
void WarnPrintAreaOfPage(const TfrPage &page);

} // namespace reportdesigner
