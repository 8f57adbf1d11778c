#pragma once
// What the print, search and page-settings windows decide, apart from the
// windows: the report's settings store (where the page settings find the
// designer's unit), page sizes and margins in centimetres or inches, the
// page-settings values from a page and back, the printer side of the print
// dialog (the printer chosen, restored on cancel, the print-to-file name),
// the copies and page list read from the dialog, and the text searched last.
// The windows in xmlreports/ui show these values and hand back what is typed.

#include "xmlreports/Printers.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class IniFile;
}

namespace xmlreports {

class TfrxReport;
class TfrxReportPage;
class TfrxResources;

// The settings store a report names by its IniFile: under the current user's
// key of the settings registry when the name begins with "\Software\",
// otherwise an ini file of that name.
class TfrxSettingsFile {
public:
    explicit TfrxSettingsFile(const QString &name);
    ~TfrxSettingsFile();
    TfrxSettingsFile(TfrxSettingsFile &&) noexcept;
    TfrxSettingsFile &operator=(TfrxSettingsFile &&) noexcept;

    bool InRegistry() const { return !ini_; }
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // A number stored as a number or as its decimal text; the default for
    // anything else.
    int ReadInteger(const QString &section, const QString &key, int def) const;

private:
    QString key_;
    std::unique_ptr<platform::IniFile> ini_;
};
TfrxSettingsFile SettingsFile(const TfrxReport &report);

// The designer's unit of measure kept in the report's settings: 0, 2 and 3
// centimetres, 1 inches, any other nothing (values show as 0).
int DesignerUnits(const TfrxReport &report);
// "см", "in" or empty.
QString UnitLabel(const TfrxResources &texts, int units);
double MillimetresToUnits(double millimetres, int units);
double UnitsToMillimetres(double value, int units);
// Two decimals when the value in the unit has a fraction, none otherwise.
QString UnitText(double millimetres, int units);
// The typed value ("." or "," as the separator) in millimetres;
// platform::ConvertError when it is no number.
double ReadUnitText(const QString &text, int units);

// The page-settings window's values: the paper list of the printer, the
// paper chosen, the orientation and the sizes and margins as typed, in the
// unit. The window copies its controls in before each step and out after.
class TfrxPageSettings {
public:
    TfrxPageSettings(TfrxCustomPrinter &printer, int units);

    const int Units;
    QStringList SizeNames;
    int SizeIndex = 0;
    bool Portrait = true;
    QString Width, Height;
    QString MarginLeft, MarginTop, MarginRight, MarginBottom;
    // On while values are put in (typing then changes no paper).
    bool Updating = false;

    // From the page: the printer's papers, the page's paper (the custom size
    // when the printer lacks it), orientation, sizes and margins.
    void Load(const TfrxReportPage &page);
    // A paper chosen from the list, or the orientation turned: the printer
    // takes the paper and the sizes come back from it. A custom size keeps
    // the typed sides, swapped when the orientation was turned; one that
    // cannot be read is left as typed.
    void SizeChanged(bool orientationTurned);
    // A side typed: the paper becomes the custom size.
    void SizeTyped();
    // platform::ConvertError naming the first value that is no number.
    void Check() const;
    // Onto the page: orientation (turning the margins), sides, paper code
    // and margins, then the page lays out its bands. Every value is read
    // before the page changes, so a value that is no number changes nothing.
    void Apply(TfrxReportPage &page) const;

private:
    TfrxCustomPrinter &printer_;
};

// The printer side of the print dialog over the printer list: the index
// current when it opened comes back unless the dialog is confirmed.
class TfrxPrintTarget {
public:
    explicit TfrxPrintTarget(TfrxPrinters &printers);
    // The real printers' names (the virtual printer is not listed).
    QStringList Names() const { return printers_.PrinterNames(); }
    int Index() const { return printers_.PrinterIndex(); }
    // Makes the printer current (and reads its device).
    void Choose(int index);
    QString PrinterName() const;
    QString Port() const;
    // OK: the current printer prints to the printer again, or, to a file,
    // into the file chosen in the save dialog with the extension ".prn";
    // false when that dialog was cancelled (nothing is to be printed).
    bool Confirm(bool toFile);
    // Not confirmed: the printer of the opening is current again.
    void Restore();

private:
    TfrxPrinters &printers_;
    int opened_;
};

// The copies typed (digits); platform::ConvertError for no number.
int ReadCopies(const QString &text);
// platform::ConvertError when the page list ("1,3,5-12") has a part that
// is no number.
void CheckPageList(const QString &text);

// What the search window hands the preview.
struct TfrxSearchOptions {
    QString Text;
    bool FromTop = false;
    bool CaseSensitive = false;
};

} // namespace xmlreports
