#include "script/ClassesLibrary.h"
#include "script/Script.h"
#include "script/SystemLibrary.h"

namespace script {

void RegisterCoreModules()
{
    RegisterRTTIModule(TfsModuleSlot::System,
                       [](TfsScript *s) -> TfsRTTIModule * { return new TfsSystemModule(s); });
    RegisterRTTIModule(TfsModuleSlot::BaseClasses,
                       [](TfsScript *s) -> TfsRTTIModule * { return new TfsClassesModule(s); });
}

} // namespace script
