/*
 * Answers the map window's printer questions from the platform printer backend or, when the
 * backend lists no printer, from a virtual A4 sheet. Every query checks for a printer afresh, so
 * the answers can change between calls if printers come or go. Sizes come from the backend's
 * device pixels, converted to millimetres with its pixels per inch. Paper combines orientation,
 * paper code and sheet size into one device mode. Without a printer the orientation lives in
 * virtualOrientation_, which SetupDialog sets.
 */
#include "app/MapPrinter.h"

#include "platform/Printing.h"

#include <cmath>

namespace app {

namespace {

bool hasPrinter()
{
    // A printer counts as present when the backend lists any printer at all.
    return !platform::printerBackend().printers().isEmpty();
}

// A4: its paper code, its size in millimetres, and the virtual printer's
// unprintable margin.
constexpr int kA4Code = 9;
constexpr double kA4Long = 297, kA4Short = 210, kVirtualMargin = 5;

double mm(int pixels, int perInch)
{
    // Converts pixels to millimetres: 2480 pixels at 300 per inch is 2480 × 25.4 / 300 ≈ 209.97
    // mm; a non-positive resolution gives 0 instead of dividing.
    return perInch > 0 ? pixels * 25.4 / perInch : 0;
}

} // namespace

bool MapPrinter::SetupDialog(int orientation)
{
    if (!hasPrinter()) {
        // No dialog is shown; the orientation is stored and the call counts as accepted.
        virtualOrientation_ = orientation;
        return true;
    }
    platform::PrinterBackend &backend = platform::printerBackend();
    // Starts from the current device mode, or a default one, and marks orientation as a set field.
    platform::DeviceMode mode = backend.deviceMode().value_or(platform::DeviceMode{});
    mode.orientation = orientation;
    mode.fields |= platform::DeviceMode::Orientation;
    // Written before the dialog so that it opens with the preset orientation; a cancelled dialog
    // leaves this preset in place.
    backend.setDeviceMode(mode);
    if (!backend.editDeviceMode(mode))
        return false;
    // The edited mode is written back only when the user accepts.
    backend.setDeviceMode(mode);
    return true;
}

int MapPrinter::Orientation() const
{
    if (!hasPrinter())
        return virtualOrientation_;
    const auto mode = platform::printerBackend().deviceMode();
    // Falls back to 1 (portrait) when the backend has no device mode.
    return mode ? mode->orientation : 1;
}

int MapPrinter::PaperSize() const
{
    if (!hasPrinter())
        return kA4Code;
    const auto mode = platform::printerBackend().deviceMode();
    return mode ? mode->paperSize : kA4Code;
}

double MapPrinter::PhysicalWidth() const
{
    if (!hasPrinter())
        return Orientation() == 2 ? kA4Long : kA4Short;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.physicalWidth, caps.logPixelsX);
}

double MapPrinter::PhysicalHeight() const
{
    if (!hasPrinter())
        return Orientation() == 2 ? kA4Short : kA4Long;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.physicalHeight, caps.logPixelsY);
}

double MapPrinter::OffsetX() const
{
    if (!hasPrinter())
        return kVirtualMargin;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.physicalOffsetX, caps.logPixelsX);
}

double MapPrinter::OffsetY() const
{
    if (!hasPrinter())
        return kVirtualMargin;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.physicalOffsetY, caps.logPixelsY);
}

platform::DeviceMode MapPrinter::Paper() const
{
    platform::DeviceMode paper;
    paper.orientation = Orientation();
    paper.paperSize = PaperSize();
    const bool lying = paper.orientation == 2;
    const double across = PhysicalWidth(), down = PhysicalHeight();
    // Stored upright in tenths of a millimetre: a landscape virtual A4 reports width 297 and
    // height 210, so paperWidth becomes 2100 and paperLength 2970.
    paper.paperWidth = static_cast<int>(std::lround((lying ? down : across) * 10));
    paper.paperLength = static_cast<int>(std::lround((lying ? across : down) * 10));
    paper.fields |= platform::DeviceMode::PaperWidth | platform::DeviceMode::PaperLength;
    return paper;
}

double MapPrinter::HorzSize() const
{
    if (!hasPrinter())
        return PhysicalWidth() - 2 * kVirtualMargin;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.pageWidth, caps.logPixelsX);
}

double MapPrinter::VertSize() const
{
    if (!hasPrinter())
        return PhysicalHeight() - 2 * kVirtualMargin;
    const platform::PrinterCaps caps = platform::printerBackend().caps();
    return mm(caps.pageHeight, caps.logPixelsY);
}

} // namespace app
