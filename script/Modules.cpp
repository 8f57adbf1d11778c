/*
 * Registers the System and BaseClasses RTTI modules with the library. Each factory, given a
 * script, creates a new module that AddRTTI then adds to that script's registry.
 */
#include "script/ClassesLibrary.h"
#include "script/Script.h"
#include "script/SystemLibrary.h"

namespace script {

void RegisterCoreModules(ScriptLibrary &library)
{
    library.RegisterRTTIModule(TfsModuleSlot::System,
                               [](TfsScript *s) -> TfsRTTIModule * { return new fs_isysrtti::TFunctions(s); });
    library.RegisterRTTIModule(TfsModuleSlot::BaseClasses,
                               [](TfsScript *s) -> TfsRTTIModule * { return new fs_iclassesrtti::TFunctions(s); });
}

} // namespace script
