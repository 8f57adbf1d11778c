#pragma once
// What the designer says when a change of a band's height or place is
// refused (the rule itself is the engine's, reports/model/BandLayout.h).

#include "reportdesigner/core/DesignUnits.h"
#include "reports/model/BandLayout.h"

#include <QString>

namespace reportdesigner {

// The reason, naming the band (and the band it would lie on), with a bound
// in the units shown.
QString BandRefusalText(const reports::BandRefusal &refusal, ShownUnits units);

} // namespace reportdesigner
