/*
 * Reads settings and converts page measures for the report's dialogs. A settings file reads either
 * a registry key or an ini file, and a value that is missing or malformed gives the caller's
 * default. Page sides and margins are held as texts in the designer's unit. TfrxPageSettings loads
 * these texts from a page, follows a change of paper or orientation through the printer, and
 * checks the texts or writes them back to the page. TfrxPrintTarget switches the current printer
 * and can put back the one that was current when it was made, optionally asking for a .prn file to
 * print to.
 */
#include "xmlreports/ReportDialogs.h"

#include "platform/IniFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/UserAnswers.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"

#include <QScopedValueRollback>

#include <utility>

namespace xmlreports {

// ---------------------------------------------------------------- settings

TfrxSettingsFile::TfrxSettingsFile(const QString &name)
{
    // A name starting with "\Software\" (case ignored) is a registry key, and any other name is an
    // ini file path, so exactly one of key_ and ini_ is set.
    if (name.startsWith(QStringLiteral("\\Software\\"), Qt::CaseInsensitive))
        key_ = name;
    else
        ini_ = std::make_unique<platform::IniFile>(name);
}

TfrxSettingsFile::~TfrxSettingsFile() = default;
TfrxSettingsFile::TfrxSettingsFile(TfrxSettingsFile &&) noexcept = default;
TfrxSettingsFile &TfrxSettingsFile::operator=(TfrxSettingsFile &&) noexcept = default;

namespace {

std::optional<platform::Registry::Value> registryValue(const QString &key, const QString &section,
                                                       const QString &name)
{
    // The section becomes a subkey of the key under the current user's root: key K and section S
    // read value name from K\S.
    return platform::Registry::instance().value(platform::RegRoot::CurrentUser, key + u'\\' + section, name);
}

} // namespace

QString TfrxSettingsFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    if (ini_)
        return ini_->readString(section, key, def);
    const auto value = registryValue(key_, section, key);
    if (value) {
        // A string is returned as stored, and a number is stored unsigned but read back as signed
        // 32-bit, so 0xFFFFFFFF gives "-1"; any other kind, or no value, gives def.
        if (const QString *text = std::get_if<QString>(&*value))
            return *text;
        if (const quint32 *number = std::get_if<quint32>(&*value))
            return QString::number(static_cast<qint32>(*number));
    }
    return def;
}

int TfrxSettingsFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    if (ini_)
        return ini_->readInteger(section, key, def);
    const auto value = registryValue(key_, section, key);
    if (value) {
        if (const quint32 *number = std::get_if<quint32>(&*value))
            return static_cast<qint32>(*number);
        // A string that is not a whole number falls through to def instead of raising.
        if (const QString *text = std::get_if<QString>(&*value)) {
            try {
                return platform::strToInt(*text);
            } catch (const platform::ConvertError &) {
            }
        }
    }
    return def;
}

TfrxSettingsFile SettingsFile(const TfrxReport &report)
{
    return TfrxSettingsFile(report.IniFile);
}

// ---------------------------------------------------------------- units

namespace {

// Millimetres in one of the unit: 0 for a unit that is none.
double unitSize(int units)
{
    // Units 0, 2 and 3 all measure as centimetres (10 mm) and 1 as inches (25.4 mm); any other
    // value gives 0, which knownUnit takes as no unit.
    switch (units) {
    case 0:
    case 2:
    case 3:
        return 10;
    case 1:
        return 25.4;
    default:
        return 0;
    }
}

bool knownUnit(int units)
{
    return unitSize(units) != 0;
}

} // namespace

int DesignerUnits(const TfrxReport &report)
{
    return SettingsFile(report).ReadInteger(QStringLiteral("Form.TfrxDesignerForm"), QStringLiteral("Units"), 0);
}

QString UnitLabel(const TfrxResources &texts, int units)
{
    if (units == 1)
        return texts.Get(QStringLiteral("uInch"));
    if (knownUnit(units))
        return texts.Get(QStringLiteral("uCm"));
    return QString();
}

double MillimetresToUnits(double millimetres, int units)
{
    // The check keeps an unknown unit from dividing by 0: 254 mm is 10 in unit 1, 25.4 in unit 0,
    // and 0 in unit 7.
    return knownUnit(units) ? millimetres / unitSize(units) : 0;
}

double UnitsToMillimetres(double value, int units)
{
    // An unknown unit multiplies by 0, so any text reads back as 0 mm.
    return value * unitSize(units);
}

QString UnitText(double millimetres, int units)
{
    return FloatToText2(MillimetresToUnits(millimetres, units));
}

double ReadUnitText(const QString &text, int units)
{
    return UnitsToMillimetres(ParseReportFloat(text), units);
}

// ---------------------------------------------------------------- page settings

TfrxPageSettings::TfrxPageSettings(TfrxCustomPrinter &printer, int units) : Units(units), printer_(printer) {}

void TfrxPageSettings::Load(const TfrxReportPage &page)
{
    // Updating stays set for the whole load and is put back even on an exception, so SizeChanged
    // and SizeTyped do nothing while the fields are filled.
    const QScopedValueRollback<bool> updating(Updating, true);
    printer_.Init();
    SizeNames = printer_.PaperNames();
    SizeIndex = printer_.PaperIndex(page.PaperSize());
    // A paper the printer does not list falls back to the custom entry, or to index 0 when even
    // that entry is missing.
    if (SizeIndex < 0)
        SizeIndex = std::max(0, printer_.PaperIndex(kCustomPaper));
    Width = UnitText(page.PaperWidth(), Units);
    Height = UnitText(page.PaperHeight(), Units);
    Portrait = page.Orientation() == poPortrait;
    MarginLeft = UnitText(page.LeftMargin, Units);
    MarginTop = UnitText(page.TopMargin, Units);
    MarginRight = UnitText(page.RightMargin, Units);
    MarginBottom = UnitText(page.BottomMargin, Units);
}

void TfrxPageSettings::SizeChanged(bool orientationTurned)
{
    if (Updating)
        return;
    const QScopedValueRollback<bool> updating(Updating, true);
    const int paper = printer_.PaperNameToNumber(SizeNames.value(SizeIndex));
    const TPrinterOrientation orientation = Portrait ? poPortrait : poLandscape;
    double width = 0, height = 0;
    try {
        width = ReadUnitText(Width, Units);
        height = ReadUnitText(Height, Units);
    } catch (const platform::ConvertError &) {
        // A custom size is what was typed: left for the user to mend. A
        // paper of the list takes its own size anyway.
        if (paper == kCustomPaper)
            return;
        // A list paper goes on with unreadable sides as 0 by 0, because the printer gives it its
        // own size.
        width = height = 0;
    }
    if (paper == kCustomPaper) {
        // Only a turn of the page swaps the typed sides; choosing the custom
        // entry keeps them as they are.
        if (orientationTurned)
            std::swap(width, height);
        // With no unit the typed sides are meaningless, so a custom paper is not handed to the
        // printer.
        if (!knownUnit(Units))
            return;
    }
    // The printer settles the paper, and the fields are then rewritten from its resulting sides,
    // so a list paper replaces whatever was typed.
    printer_.SetPaperForView(paper, orientation, width, height);
    Width = UnitText(printer_.PaperWidth, Units);
    Height = UnitText(printer_.PaperHeight, Units);
}

void TfrxPageSettings::SizeTyped()
{
    // A size typed by hand moves the selection to the list's first entry, but not while the fields
    // are being filled by the code itself.
    if (!Updating)
        SizeIndex = 0;
}

void TfrxPageSettings::Check() const
{
    // Every field is parsed only so that a bad text raises ConvertError, and the values are
    // dropped.
    for (const QString *text : {&Width, &Height, &MarginLeft, &MarginTop, &MarginRight, &MarginBottom})
        ReadUnitText(*text, Units);
}

void TfrxPageSettings::Apply(TfrxReportPage &page) const
{
    // All six texts are parsed before the page is touched, so a bad text raises and leaves the
    // page as it was.
    const double width = ReadUnitText(Width, Units);
    const double height = ReadUnitText(Height, Units);
    const double left = ReadUnitText(MarginLeft, Units);
    const double top = ReadUnitText(MarginTop, Units);
    const double right = ReadUnitText(MarginRight, Units);
    const double bottom = ReadUnitText(MarginBottom, Units);
    const int paper = printer_.PaperNameToNumber(SizeNames.value(SizeIndex));
    page.SetOrientation(Portrait ? poPortrait : poLandscape);
    // Without a unit the fields show zeros that mean nothing: the page
    // keeps its sides and margins.
    if (knownUnit(Units)) {
        page.SetPaperWidth(width);
        page.SetPaperHeight(height);
    }
    page.SetPaperSize(paper);
    if (knownUnit(Units)) {
        page.LeftMargin = left;
        page.RightMargin = right;
        page.TopMargin = top;
        page.BottomMargin = bottom;
    }
    // Children aligned to the page are placed again for its new sides and margins.
    page.ArrangeAlignedChildren();
}

// ---------------------------------------------------------------- print dialog

TfrxPrintTarget::TfrxPrintTarget(TfrxPrinters &printers) : printers_(printers), opened_(printers.PrinterIndex()) {}

void TfrxPrintTarget::Choose(int index)
{
    // This changes the printer list's current printer itself, not a copy, which is why Restore
    // exists.
    printers_.SetPrinterIndex(index);
}

QString TfrxPrintTarget::PrinterName() const
{
    const TfrxCustomPrinter *printer = printers_.CurrentPrinter();
    return printer ? printer->Name() : QString();
}

QString TfrxPrintTarget::Port() const
{
    const TfrxCustomPrinter *printer = printers_.CurrentPrinter();
    return printer ? printer->Port() : QString();
}

bool TfrxPrintTarget::Confirm(bool toFile)
{
    TfrxCustomPrinter *printer = printers_.CurrentPrinter();
    // A file name left over from an earlier confirm is cleared, so choosing a printer again does
    // not still print to that file.
    if (printer)
        printer->FileName.clear();
    if (!toFile)
        return true;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.title = QStringLiteral("Print To File");
    request.filter = QStringLiteral("Printer files (*.prn)|*.prn");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancelled dialog, or one returning no file, cancels the print.
    if (!answer.accepted || answer.files.isEmpty())
        return false;
    if (printer)
        printer->FileName = platform::changeFileExt(answer.files.first(), u".prn");
    return true;
}

void TfrxPrintTarget::Restore()
{
    // The printer that was current when the target was made is put back, and only when it has
    // changed.
    if (printers_.PrinterIndex() != opened_)
        printers_.SetPrinterIndex(opened_);
}

int ReadCopies(const QString &text)
{
    // Text that is not a whole number raises ConvertError to the caller and is not replaced by a
    // default.
    return platform::strToInt(text);
}

void CheckPageList(const QString &text)
{
    // No page count: the parts are read, no range is walked.
    ParsePageList(text, 0);
}

} // namespace xmlreports
