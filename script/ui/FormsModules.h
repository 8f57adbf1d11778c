#pragma once
// The binding modules of the common dialogs, the graphics and the controls
// and forms: made for a script, each registers its constants, types, sets,
// functions and class entries there, the published properties of every
// class coming from its class-library table (so Button1.Caption needs no
// member bound by hand). The script engine links no widgets; a program that
// gives its scripts windows links this library and calls
// RegisterFormsModules at start.
//
// Event members (OnClick, OnKeyPress, OnCloseQuery ...) take the name of a
// procedure of the script (nil detaches): the event then runs it with the
// event's arguments and takes back what the procedure left in its var
// parameters (Key, CanClose, Action, NewWidth, NewHeight, Resize). A handler
// that is running already is not run again from inside itself. The binding
// lives in the script's registry: once the script's items are cleared, the
// event does nothing.

#include "script/Script.h"

namespace script::ui {

class TfsDialogsModule : public TfsRTTIModule {
public:
    explicit TfsDialogsModule(TfsScript *script);
};

class TfsGraphicsModule : public TfsRTTIModule {
public:
    explicit TfsGraphicsModule(TfsScript *script);
};

class TfsFormsModule : public TfsRTTIModule {
public:
    explicit TfsFormsModule(TfsScript *script);
};

// Puts the three modules into the list every script's AddRTTI makes, after
// the modules already there (the system library and the base classes come
// first: these modules name their classes as ancestors); again does nothing.
void RegisterFormsModules();

// The colour constants of the graphics module in their order (name, value).
struct ColorConstant {
    const char *name;
    int value;
};
std::span<const ColorConstant> colorConstants();

} // namespace script::ui
