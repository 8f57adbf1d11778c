#pragma once
// The engine's own binding modules made for one script, leaving the
// process-wide module list as it was (other tests count its entries).

#include "script/Script.h"

namespace scripttest {

inline void addCoreModules(script::TfsScript &s)
{
    const std::vector<script::TfsModuleFactory> saved = script::RTTIModules();
    script::RegisterCoreModules();
    s.AddRTTI();
    script::RTTIModules() = saved;
}

} // namespace scripttest
