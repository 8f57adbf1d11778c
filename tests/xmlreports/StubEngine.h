#pragma once
// An engine that runs at once and has no totals, for reports whose tests
// need an engine to be there and nothing of what it does.

#include "xmlreports/Engine.h"

namespace xmltest {

struct StubEngine : xmlreports::TfrxCustomEngine {
    using TfrxCustomEngine::TfrxCustomEngine;
    bool Run() override { return true; }
    platform::Variant GetAggregateValue(const QString &, const QString &, xmlreports::TfrxComponent *, int) override
    {
        return {};
    }
};

} // namespace xmltest
