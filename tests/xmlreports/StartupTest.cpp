// The start the program runs before its frame: the script engine's modules
// and grammars in their order, the library's registries, its texts around its
// report unit, its classes, cursors and windows; and a stop and a start again.

#include "platform/forms/ScreenCursors.h"
#include "platform/classlib/Reflection.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/Startup.h"

#include <gtest/gtest.h>

using namespace xmlreports;

TEST(ReportLibraryStart, ModulesGrammarsTextsClassesAndCursors)
{
    // The program's script library, which the XML report library is made on.
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    xmlreports::ui::StartReportLibraries(lib);
    xmlreports::ui::StartReportLibraries(lib); // once only
    // The library's reports make their scripts in it.
    TfrxReport report(lib);
    EXPECT_EQ(&report.Script().Library(), &scripts);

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
    EXPECT_EQ(scripts.Messages.SIncompatibleTypes, lib.Resources.Get(QStringLiteral("SIncompatibleTypes")));
    EXPECT_NE(lib.Resources.Get(QStringLiteral("8504")), QStringLiteral("8504"));

    EXPECT_EQ(platform::forms::ScreenCursor(150).shape(), Qt::OpenHandCursor);
    EXPECT_TRUE(platform::forms::HasScreenCursor(151));
    EXPECT_EQ(platform::forms::ScreenCursor(151).shape(), Qt::BitmapCursor);
    EXPECT_EQ(platform::forms::ScreenCursor(152).shape(), Qt::BitmapCursor);
    EXPECT_EQ(platform::forms::ScreenCursor(153).shape(), Qt::ArrowCursor);

    // The window side is in place.
    EXPECT_NE(lib.DialogControls, nullptr);
    EXPECT_NE(lib.Windows, nullptr);
}

// The start of the XML report library made on the script library of the
// program's services, then the start of the one made on the script library
// of the next services: the second script library holds what the first held,
// the report classes module and the library's messages among it.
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
        XmlReportLibrary lib(scripts);
        xmlreports::ui::StartReportLibraries(lib);
        Registries r{scripts.LanguageNames(), scripts.RTTIModules(), scripts.Messages, {}};
        script::TfsScript s(scripts);
        s.AddRTTI();
        for (int i = 0; i < s.Count(); ++i)
            r.items << s.GetItemName(i);
        xmlreports::ui::StopReportLibraries(lib);
        return r;
    };
    const Registries first = start();
    EXPECT_EQ(first.modules.size(), 6u);
    EXPECT_TRUE(first.items.contains("TfrxReport"));
    // The library's texts, as the start loads them.
    script::ScriptLibrary textScripts;
    XmlReportLibrary texts(textScripts);
    LoadLibraryTexts(texts);
    EXPECT_EQ(first.messages.SIncompatibleTypes, texts.Resources.Get(QStringLiteral("SIncompatibleTypes")));
    const Registries second = start();
    EXPECT_TRUE(second == first);
    EXPECT_EQ(second.items, first.items);
}

namespace {

// What a library's registries and lists hold, a line each, in their order.
QStringList registriesOf(XmlReportLibrary &lib)
{
    QStringList lines;
    const auto name = [](const platform::classlib::ClassInfo *info) {
        return info ? info->className() : QStringLiteral("-");
    };
    TfrxObjectCollection &objects = lib.ObjectRegistry();
    for (int i = 0; i < objects.Count(); ++i) {
        const TfrxObjectItem &o = *objects.Items(i);
        lines << QStringLiteral("object %1 %2 %3 '%4' '%5' %6")
                     .arg(name(o.ClassRef))
                     .arg(o.ButtonImageIndex)
                     .arg(o.ButtonBitmap != nullptr)
                     .arg(o.FirstText, o.SecondText)
                     .arg(o.Number);
    }
    lines << QStringLiteral("component editors %1").arg(lib.ComponentEditorRegistry().Count());
    TfrxPropertyEditorCollection &rules = lib.PropertyEditorRegistry();
    for (int i = 0; i < rules.Count(); ++i) {
        const TfrxPropertyEditorItem &r = *rules.Items(i);
        lines << QStringLiteral("property editor %1 %2 '%3' %4")
                     .arg(QString::fromLatin1(r.PropertyType->name), name(r.ComponentClass), r.PropertyName,
                          QString::fromLatin1(r.EditorClass->name));
    }
    lines << QStringLiteral("wizards %1").arg(lib.WizardRegistry().Count());
    for (int i = 0; i < lib.ExportFilters.Count(); ++i)
        lines << QStringLiteral("export filter ") + lib.ExportFilters.GetItem(i)->Filter->className();
    lines << QStringLiteral("data sets %1").arg(lib.DataSets.Count());
    lines << QStringLiteral("dot-matrix page by name %1").arg(platform::classlib::findClass(u"TfrxDMPPage") != nullptr);
    lines << QStringLiteral("windows %1 %2 %3 %4 %5 %6")
                 .arg(lib.Windows != nullptr)
                 .arg(lib.DialogControls != nullptr)
                 .arg(lib.DialogPages != nullptr)
                 .arg(lib.PreviewDialogs != nullptr)
                 .arg(bool(lib.RtfOptionsWindow))
                 .arg(bool(lib.PasswordPrompt));
    lines << QStringLiteral("texts %1 %2").arg(lib.Text(QStringLiteral("mbError")), lib.Text(QStringLiteral("8504")));
    // What the start put into the script library the library was made on.
    const script::ScriptLibrary &scripts = lib.Scripts();
    lines << QStringLiteral("script languages ") + scripts.LanguageNames().join(u' ');
    lines << QStringLiteral("script modules %1").arg(scripts.RTTIModules().size());
    lines << QStringLiteral("script message ") + scripts.Messages.SIncompatibleTypes;
    return lines;
}

} // namespace

// A stop frees the printers and the design-time registries; the next start
// fills every registry as the first did (the dot-matrix objects in the object
// registry among them), and so does the start of another library on a
// script library of its own.
TEST(ReportLibraryStart, StartStopStartLeavesTheRegistriesAsTheFirstStart)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    xmlreports::ui::StartReportLibraries(lib);
    TfrxRTFExport frame(lib); // the frame's export, alive across the stop
    const QStringList first = registriesOf(lib);
    ASSERT_EQ(lib.ObjectRegistry().Count(), 3);
    ASSERT_EQ(lib.PropertyEditorRegistry().Count(), 9);

    xmlreports::ui::StopReportLibraries(lib);
    EXPECT_EQ(lib.ObjectRegistry().Count(), 0);
    EXPECT_EQ(lib.PropertyEditorRegistry().Count(), 0);

    xmlreports::ui::StartReportLibraries(lib);
    EXPECT_EQ(registriesOf(lib), first);

    script::ScriptLibrary otherScripts;
    XmlReportLibrary other(otherScripts);
    xmlreports::ui::StartReportLibraries(other);
    TfrxRTFExport otherFrame(other);
    EXPECT_EQ(registriesOf(other), first);
}
