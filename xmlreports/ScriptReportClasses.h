#pragma once
// The binding module of the report's own classes: what a report script (its
// text, its dialog pages and its expressions) sees of bands, memos,
// pictures, data sets, the report, the engine and the outline. Made for
// every script, last in the module list, it registers the library's
// constants and enumerations, about sixty class entries with the members
// bound by hand (the published properties come from the class tables by
// themselves), and the global date parts, IIF and the totals.
//
// Enumerations carry the values of the library's own types, read from their
// reflection entries, so that a script's skDiagonal1 is the shape the shape
// view draws as such; pbTree is another name of pbOutline, and pbRefresh a
// bit no button reads. IIF and the totals answer 0 here: the report adds
// working versions under the same names when it prepares its script, and a
// lookup finds those.

#include "script/Script.h"

#include <map>
#include <memory>

namespace platform::classlib {
class TList;
}

namespace xmlreports {

class TfrxReportClassesModule : public script::TfsRTTIModule {
public:
    explicit TfrxReportClassesModule(script::TfsScript *script);
    ~TfrxReportClassesModule() override;

    // The list a component's Objects or AllObjects hands the script: one per
    // component and kind, filled anew at each read, freed with the module.
    platform::classlib::TList *ObjectList(const platform::classlib::TObject *component, bool all);

private:
    std::map<std::pair<const platform::classlib::TObject *, bool>, std::unique_ptr<platform::classlib::TList>>
        lists_;
};

// Puts the module into its slot of the library's module list that every
// script's AddRTTI makes (after the forms modules); again does nothing.
void RegisterReportClassesModule(script::ScriptLibrary &library);

} // namespace xmlreports
