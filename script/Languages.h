#pragma once
// The built-in script languages. The language registry and the engine's
// messages are the script library's (script/ScriptLibrary.h).

#include "script/ScriptLibrary.h"

namespace script {

// JScript, ZoridEdodud, D++Eviviz and PascalScript, in that order, from
// script/grammars, into the library's language registry.
void RegisterBuiltInLanguages(ScriptLibrary &library);

} // namespace script
