#pragma once
// A text-measuring service whose characters are all one width (in the
// measurer's device units), so that the layouts tests pin are exact and do
// not depend on the fonts a machine has.

#include "platform/gdi/TextMeasure.h"

#include <memory>

namespace testsupport {

class FixedMeasuring : public platform::gdi::TextMeasuring {
public:
    explicit FixedMeasuring(int charWidth) : charWidth_(charWidth) {}
    std::unique_ptr<platform::gdi::TextMeasurer> measurer(const platform::gdi::LogFont &, int spacing) override
    {
        return std::make_unique<platform::gdi::FixedWidthMeasurer>(charWidth_, spacing);
    }

private:
    int charWidth_;
};

} // namespace testsupport
