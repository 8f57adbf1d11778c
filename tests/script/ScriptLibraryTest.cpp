// The script library: what scripts of one host share (languages, binding
// modules, messages) belongs to that library alone.

#include "CoreModules.h"

#include "platform/TextCodec.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "script/ScriptError.h"
#include "script/Statements.h"

#include <gtest/gtest.h>

namespace {

using script::ScriptLibrary;
using script::TfsScript;

struct Marker : script::TfsRTTIModule {
    explicit Marker(TfsScript *s) : TfsRTTIModule(s) { s->AddConst("FromMarker", "Integer", platform::Variant(7)); }
};

// Two libraries side by side: a language, a module and a message given to
// one are not the other's, and a script compiles and raises in its own.
TEST(ScriptLibrary, LibrariesKeepTheirLanguagesModulesAndMessagesApart)
{
    ScriptLibrary one;
    ScriptLibrary other;
    script::RegisterBuiltInLanguages(one);
    one.RegisterRTTIModule(script::TfsModuleSlot::System,
                           [](TfsScript *s) -> script::TfsRTTIModule * { return new Marker(s); });
    one.Messages.SIdUndeclared = QStringLiteral("Невідомий ідентифікатор: ");

    EXPECT_EQ(one.LanguageNames().size(), 4);
    EXPECT_TRUE(other.LanguageNames().isEmpty());
    EXPECT_EQ(one.RTTIModules().size(), 1u);
    EXPECT_TRUE(other.RTTIModules().empty());
    EXPECT_EQ(other.Messages, script::ScriptMessages());

    TfsScript first(one);
    first.AddRTTI();
    ASSERT_TRUE(first.FindLocal("FromMarker"));
    script::AddCoreItems(first);
    first.Lines.SetText(QStringLiteral("begin x := FromMarker; end."));
    EXPECT_FALSE(first.Compile());
    EXPECT_EQ(platform::fromCp1251(first.ErrorMessage), QStringLiteral("Невідомий ідентифікатор: 'x'"));

    TfsScript second(other);
    second.AddRTTI();
    EXPECT_EQ(second.Count(), 0);
    second.Lines.SetText(QStringLiteral("begin end."));
    try {
        second.Compile();
        FAIL() << "the other library has no language";
    } catch (const script::ScriptError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'PascalScript' not found"));
    }
}

// A procedure's local script works in the library of the script that
// declares it: its errors are raised with that library's messages.
TEST(ScriptLibrary, ProceduresShareTheirScriptsLibrary)
{
    scripttest::PrintingScript s;
    s.library.Messages.STooManyParams = QStringLiteral("Забагато параметрів");
    ASSERT_EQ(s.run("procedure P(a: Integer);\nbegin\n  Print(a);\nend;\nbegin\n  P(1);\nend."), QStringLiteral("1"));
    auto *p = s.script.FindLocal("P");
    ASSERT_TRUE(p);
    EXPECT_EQ(&static_cast<script::TfsProcVariable *>(p)->Program->Library(), &s.library);
    const platform::VarBound bound{0, 1};
    platform::Variant args = platform::Variant::array(std::span(&bound, 1));
    try {
        s.script.CallFunction("P", args);
        FAIL() << "two arguments for one parameter";
    } catch (const script::ScriptError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Забагато параметрів"));
    }
}

} // namespace
