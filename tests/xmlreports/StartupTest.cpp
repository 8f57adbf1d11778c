// The start the program runs before its frame: the script engine's modules
// and grammars in their order, the library's texts around its report unit,
// its classes, cursors and windows.

#include "platform/forms/ScreenCursors.h"
#include "platform/classlib/Reflection.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/ui/Startup.h"

#include <gtest/gtest.h>

using namespace xmlreports;

TEST(ReportLibraryStart, ModulesGrammarsTextsClassesAndCursors)
{
    // The program's script library, which the reports use until the stop.
    script::ScriptLibrary scripts;
    xmlreports::ui::StartReportLibraries(scripts);
    xmlreports::ui::StartReportLibraries(scripts); // once only
    EXPECT_EQ(&ReportScripts(), &scripts);

    EXPECT_EQ(scripts.LanguageNames(), (QStringList{QStringLiteral("JScript"), QStringLiteral("ZoridEdodud"),
                                                    QStringLiteral("D++Eviviz"), QStringLiteral("PascalScript")}));
    // The system library, the base classes, dialogs, graphics and forms: a
    // script sees the classes of each.
    EXPECT_GE(scripts.RTTIModules().size(), 5u);
    script::TfsScript s(scripts);
    s.AddRTTI();
    for (const char *name : {"TObject", "TComponent", "TOpenDialog", "TFont", "TButton", "TForm"})
        EXPECT_NE(s.FindClass(name), nullptr) << name;

    // Every class of the report unit resolves by name.
    QStringList missing;
    for (const QString &name : ReportUnitClassNames())
        if (!platform::classlib::findClass(name))
            missing << name;
    EXPECT_EQ(ReportUnitClassNames().size(), 33);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    EXPECT_NE(platform::classlib::findClass(u"TfrxReport"), nullptr);

    // The engine's messages are the library's; the export texts came after.
    EXPECT_EQ(scripts.Messages.SIncompatibleTypes, GetReportResources().Get(QStringLiteral("SIncompatibleTypes")));
    EXPECT_NE(GetReportResources().Get(QStringLiteral("8504")), QStringLiteral("8504"));

    EXPECT_EQ(platform::forms::ScreenCursor(150).shape(), Qt::OpenHandCursor);
    EXPECT_TRUE(platform::forms::HasScreenCursor(151));
    EXPECT_EQ(platform::forms::ScreenCursor(151).shape(), Qt::BitmapCursor);
    EXPECT_EQ(platform::forms::ScreenCursor(152).shape(), Qt::BitmapCursor);
    EXPECT_EQ(platform::forms::ScreenCursor(153).shape(), Qt::ArrowCursor);

    // The window side is in place.
    EXPECT_NE(GetDialogControlWindows(), nullptr);
    EXPECT_NE(GetReportWindows(), nullptr);
    SetDialogControlWindows(nullptr);
    SetReportWindows(nullptr);
    TfrxReportOptions::SetPasswordPrompt(nullptr);
    SetReportScripts(nullptr);
}

// The start into the script library of the program's services, then the
// stop (the reports leave that library), then a start into the library of
// the next services: the second holds what the first held, the report
// classes module and the library's messages among it.
TEST(ReportLibraryStart, AStartIntoTheNextScriptLibraryGivesTheRegistriesOfTheFirst)
{
    struct Registries {
        QStringList languages;
        std::vector<script::TfsModuleFactory> modules;
        script::ScriptMessages messages;
        QByteArrayList items;
        bool operator==(const Registries &) const = default;
    };
    const auto start = [] {
        script::ScriptLibrary scripts;
        xmlreports::ui::StartReportLibraries(scripts);
        Registries r{scripts.LanguageNames(), scripts.RTTIModules(), scripts.Messages, {}};
        script::TfsScript s(scripts);
        s.AddRTTI();
        for (int i = 0; i < s.Count(); ++i)
            r.items << s.GetItemName(i);
        // The stop's part for the script library; the windows as the case
        // above leaves them.
        SetReportScripts(nullptr);
        SetDialogControlWindows(nullptr);
        SetReportWindows(nullptr);
        TfrxReportOptions::SetPasswordPrompt(nullptr);
        return r;
    };
    const Registries first = start();
    EXPECT_EQ(first.modules.size(), 6u);
    EXPECT_TRUE(first.items.contains("TfrxReport"));
    EXPECT_EQ(first.messages.SIncompatibleTypes, GetReportResources().Get(QStringLiteral("SIncompatibleTypes")));
    const Registries second = start();
    EXPECT_TRUE(second == first);
    EXPECT_EQ(second.items, first.items);
}
