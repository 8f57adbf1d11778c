#pragma once
// The binding modules of the common dialogs, the graphics and the controls
// and forms: made for a script, each registers its constants, types, sets,
// functions and class entries there, the published properties of every
// class coming from its class-library table (so Button1.Caption needs no
// member bound by hand). The script engine links no widgets; a program that
// gives its scripts windows links this library and calls
// RegisterFormsModules for its script library at start.
//
// Event members (OnClick, OnKeyPress, OnCloseQuery ...) are the engine's
// event adapters (script/EventAdapters.h) over the controls' event
// properties: assigning a procedure's name attaches it, nil detaches.

#include "script/Script.h"

namespace script::ui {

// Each binding unit's module class, under the unit's name.
namespace fs_idialogsrtti {
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript *script);
};
} // namespace fs_idialogsrtti

namespace fs_igraphicsrtti {
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript *script);
};
} // namespace fs_igraphicsrtti

namespace fs_iformsrtti {
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript *script);
};
} // namespace fs_iformsrtti

// Puts the three modules into their slots of the library's module list that
// every script's AddRTTI makes (after the system library and the base
// classes, whose classes they name as ancestors); again does nothing.
void RegisterFormsModules(ScriptLibrary &library);

// The colour constants of the graphics module in their order (name, value).
struct ColorConstant {
    const char *name;
    int value;
};
std::span<const ColorConstant> colorConstants();

} // namespace script::ui
