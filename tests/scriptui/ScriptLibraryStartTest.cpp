// The script engine's part of the program's start, into a script library
// the program's services made: a second start, in the library made after
// the first one ended, gives the registries the first gave.

#include "script/Languages.h"
#include "script/Script.h"
#include "script/ui/FormsModules.h"

#include <gtest/gtest.h>

namespace {

// What a started library holds, and what a script made in it gets.
struct Registries {
    QStringList languages;
    QByteArrayList grammars;
    std::vector<script::TfsModuleFactory> modules;
    script::ScriptMessages messages;
    QByteArrayList items;
    bool operator==(const Registries &) const = default;
};

Registries startedLibrary()
{
    script::ScriptLibrary library;
    // In the order of the program's start (xmlreports::ui::StartReportLibraries).
    script::RegisterCoreModules(library);
    script::ui::RegisterFormsModules(library);
    script::RegisterBuiltInLanguages(library);
    Registries r;
    r.languages = library.LanguageNames();
    for (const QString &name : r.languages)
        r.grammars << library.GetLanguageGrammar(name);
    r.modules = library.RTTIModules();
    r.messages = library.Messages;
    script::TfsScript s(library);
    s.AddRTTI();
    for (int i = 0; i < s.Count(); ++i)
        r.items << s.GetItemName(i);
    return r;
}

TEST(ScriptLibraryStart, ASecondStartGivesTheRegistriesOfTheFirst)
{
    const Registries first = startedLibrary();
    EXPECT_EQ(first.languages, (QStringList{QStringLiteral("JScript"), QStringLiteral("ZoridEdodud"),
                                            QStringLiteral("D++Eviviz"), QStringLiteral("PascalScript")}));
    // The system library, the base classes, dialogs, graphics, controls and forms.
    EXPECT_EQ(first.modules.size(), 5u);
    for (const char *name : {"Format", "TStringList", "TOpenDialog", "TFont", "TButton", "Application"})
        EXPECT_TRUE(first.items.contains(name)) << name;
    const Registries second = startedLibrary();
    EXPECT_TRUE(second == first);
    EXPECT_EQ(second.items, first.items);
}

} // namespace
