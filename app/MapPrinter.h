#pragma once
// The printer as the map window's print commands see it: the printer setup
// dialog (shown with the orientation the command presets) and the size of
// the printable page in millimetres (what the printer reports as HORZSIZE
// and VERTSIZE). The default goes to the platform's printer; without a
// printer it answers for an A4 sheet with 5 mm unprintable margins, as the
// report library's virtual printer does. The program's services hold the one
// in use; tests give a fake.

#include "platform/Printing.h"

namespace app {

class MapPrinter {
public:
    virtual ~MapPrinter() = default;
    // Shows the setup dialog with the orientation (1 portrait, 2 landscape)
    // preset; false when the user cancelled.
    virtual bool SetupDialog(int orientation);
    // The orientation chosen (1 portrait, 2 landscape).
    virtual int Orientation() const;
    // The paper chosen: its code (256: a user size).
    virtual int PaperSize() const;
    // The printable page, millimetres.
    virtual double HorzSize() const;
    virtual double VertSize() const;
    // The whole sheet and the unprintable left and top margins, millimetres.
    virtual double PhysicalWidth() const;
    virtual double PhysicalHeight() const;
    virtual double OffsetX() const;
    virtual double OffsetY() const;
    // The paper and orientation chosen, as a report's pages take them: its
    // code, and its sheet in tenths of a millimetre as it stands upright.
    platform::DeviceMode Paper() const;

private:
    int virtualOrientation_ = 2;
};

} // namespace app
