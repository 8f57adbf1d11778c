#pragma once
// The spreadsheet export: prepared pages through the export matrix into a
// workbook, driven through the members of a spreadsheet program's
// automation interface. The program has its own stand-in of that interface
// (a workbook file writer); tests record the calls.

#include "platform/Service.h"
#include "platform/Variant.h"
#include "reports/export/ExportMatrix.h"
#include "reports/model/Extensions.h"
#include "reports/model/ReportViews.h"

#include <QImage>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace reports {

class ReportLibrary;

// A named cell style as the export defines it.
struct SpreadsheetStyle {
    QString Name;
    bool Bold = false, Italic = false, Underline = false;
    QString FontName;
    int FontSize = 10;
    std::uint32_t FontColor = 0;
    std::uint32_t InteriorColor = clNone;
    int HorizontalAlignment = -4131; // xlLeft
    int VerticalAlignment = -4160;   // xlTop
};

// The automation members the export calls, one method each; addresses are
// "A1" or "A1:B2", lists of them joined with ";".
class SpreadsheetServer {
public:
    virtual ~SpreadsheetServer() = default;
    // The application made, screen updating and alerts off, a workbook
    // added and its first sheet taken; false when no program starts.
    virtual bool Start() = 0;
    virtual void SetScreenUpdating(bool on) = 0;
    virtual void SetDisplayAlerts(bool on) = 0;
    virtual void SetVisible(bool on) = 0;
    virtual void SetColumnWidth(int column, double width) = 0;
    virtual void SetMargins(double left, double top, double right, double bottom) = 0;
    virtual void SetOrientation(int orientation) = 0; // 1 portrait, 2 landscape
    // PageSetup.PaperSize := the paper's number (1 letter, 8 A3, 9 A4 ...,
    // the printer's paper numbers).
    virtual void SetPaperSize(int paper) = 0;
    // PageSetup.PrintArea := the addresses ("A1:F40").
    virtual void SetPrintArea(const QString &addresses) = 0;
    // PageSetup.Zoom := false, FitToPagesWide := wide, FitToPagesTall :=
    // tall (0: as many pages as the rows take).
    virtual void SetFitToPages(int wide, int tall) = 0;
    // Range := Worksheet.Range(first, last).
    virtual void SelectRange(const QString &first, const QString &last) = 0;
    virtual void RangeSelect() = 0;
    // A manual page break above the row.
    virtual void SetPageBreak(int row) = 0;
    virtual void SetRowHeight(const QString &addresses, double points) = 0;
    virtual void AddStyle(const SpreadsheetStyle &style) = 0;
    virtual void SetStyle(const QString &addresses, const QString &style) = 0;
    // Edge 7 left, 8 top, 9 bottom, 10 right; continuous line.
    virtual void SetBorder(const QString &addresses, int edge) = 0;
    virtual void SetMergeCells(const QString &addresses) = 0;
    // Range(addresses).NumberFormat := the format ("0.00": the program's
    // own codes, a point before the decimals).
    virtual void SetNumberFormat(const QString &addresses, const QString &format) = 0;
    // Pastes a bitmap into the selected range; the picture's number (from 1)
    // then gets its place moved by (1, 1) and its size in points.
    virtual void PastePicture(const QImage &bitmap) = 0;
    virtual void SetPictureBounds(int number, double width, double height) = 0;
    // Range.Value := the array (rows of the selected range).
    virtual void SetValues(const std::vector<std::vector<platform::Variant>> &values) = 0;
    virtual void SetWrapText() = 0;
    // The workbook saved in the program's normal format; false on failure.
    virtual bool SaveAs(const QString &fileName) = 0;
    virtual void Quit() = 0;
};

// Where the export gets its server: none by default (the export then
// reports that no spreadsheet program could be started).
class SpreadsheetServers {
public:
    virtual ~SpreadsheetServers() = default;
    virtual std::unique_ptr<SpreadsheetServer> Create() { return nullptr; }
};

// The library's (ReportLibrary::Spreadsheets).
SpreadsheetServers &spreadsheetServers(ReportLibrary &library);

// The automation objects of one export.
class TFrExcel {
public:
    std::unique_ptr<SpreadsheetServer> Excel;
    bool Connected = false;

    // Starts a server of the given ones.
    void StartExcel(SpreadsheetServers &servers);
    void SetVisible(bool on);
    // 1 "A" .. 26 "Z", 27 "AA" ..
    static QString ColumnName(int n);
    static QString CellName(int column, int row);
    void SetColumnWidth(int column, double width);
    void SetupPage(int orientation, const double margins[4]);
    // The rest of the page set-up: the paper when the report's page names
    // one of the printer's papers (0 and the user size 256 leave the
    // program's), the print area over the given columns and rows from A1,
    // and every column on the page's width.
    void SetupPrint(int paper, int columns, int rows);
    void SelectRange(int column, int row, int rows, int columns);
};

// Row heights in points: report units / 1.32 to the nearest quarter point.
double RowHeightPoints(double units);

// Addresses joined with ";" into texts of at most 255 characters.
QStringList JoinAddresses(const QStringList &addresses);

// The number format that shows a number as the text it was read from
// shows it (under the current decimal separator): its decimals ("0.00" for
// "5399880.00"), its leading zeros ("000" for "007"), and every digit of a
// long whole number ("0"); empty where the general format shows the text's
// digits already, or for a text that is no plain number.
QString NumberFormatOfText(const QString &text);

// A date, a date and time or a time of day as the report writes them (by
// the short date and the long time patterns of the format settings), read
// back from the text: its day count and the cell format that shows it as the
// text did; none for any other text, and for a date before 1 March 1900,
// from which the spreadsheet's day count differs.
struct DateCell {
    double Days = 0;
    QString Format;
};
std::optional<DateCell> DateCellOfText(const QString &text);

// The cell of a value a text object showed in a display format: a number
// in the spreadsheet's number format that shows it as the format did
// (decimals, thousands grouped, a pattern of its own), a date or a time of
// day as its day count in the format's pattern; none for a value the format
// shows as text (a yes/no, a text, a date before March 1900) and for an
// unset value.
struct ValueCell {
    platform::Variant Value;
    QString Format; // empty: the general format
};
std::optional<ValueCell> CellOfShownValue(const ReportLibrary &library, const ShownValue &shown);

// A number as the report writes it grouped in thousands under the current
// separators ("1 234 567,50" with the interface's comma, "1,234,567.50"
// with a point; a space, a no-break space or a narrow one for a space):
// its value, in a format that groups it and shows its decimals. None for
// any other text, and for digits not grouped by three throughout.
std::optional<ValueCell> GroupedNumberOfText(const QString &text);

// What the spreadsheet export's dialog shows and gives back.
struct ExcelExportChoices {
    bool ExportPictures = true;
    QString Range;
    bool OpenAfterExport = false;
};

class ExcelExportDialogs {
public:
    virtual ~ExcelExportDialogs() = default;
    virtual int ShowExcelExport(ExcelExportChoices &) { return 1; }
};

// The library's (ReportLibrary::ExcelExports).
ExcelExportDialogs &excelExportDialogs(ReportLibrary &library);

class TfrOLEExcelExport : public ExportFilter {
public:
    // Registered as the spreadsheet filter of the context.
    explicit TfrOLEExcelExport(ReportLibrary &library);
    ~TfrOLEExcelExport() override;
    ReportLibrary &Context;

    bool Wysiwyg = true;
    bool AsText = false;
    // Kept with the component; they change nothing in the export.
    bool CellsAlign = true, CellsBorders = true, CellsFillColor = true, CellsFontColor = true,
         CellsFontName = true, CellsFontSize = true, CellsFontStyle = true, CellsMerged = true,
         CellsWrapWords = true, ExportPicturesProperty = true, HighQuality = true,
         OpenExcelAfterExport = false, PageBreaksProperty = true;
    double TopMargin = 0, LeftMargin = 0;

    // The dialog's working state.
    bool ExportPictures = true;
    bool OpenAfterExport = false;
    QString PageRange;

    bool WritesItsOwnFile() const override { return true; }
    int ShowModal() override;
    void OnBeginDoc() override;
    void OnBeginPage() override;
    void OnData(int x, int y, View *view) override;
    void OnEndPage() override;
    void DoExport(const QString &fileName);

private:
    bool pageChosen() const;
    void fillWorkbook();

    QSet<int> pages_;
    int exportPageNo_ = 0;
    bool firstPage_ = true;
    int orientation_ = 1;
    int paper_ = 0;
    double margins_[4] = {0, 0, 0, 0};
    std::unique_ptr<TfrIEMatrix> matrix_;
    std::unique_ptr<TFrExcel> excel_;
    bool registered_ = false;
};

} // namespace reports
