#include "script/Script.h"
#include "script/SystemLibrary.h"

namespace script {

void RegisterCoreModules()
{
    RegisterRTTIModule(TfsModuleSlot::System,
                       [](TfsScript *s) -> TfsRTTIModule * { return new TfsSystemModule(s); });
}

} // namespace script
