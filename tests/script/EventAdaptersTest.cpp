// Events of a test component that run script procedures: attaching by name,
// detaching, the arguments, what comes back through var parameters, the
// re-entrancy skip and the refused names.

#include "platform/TextCodec.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Events.h"
#include "platform/classlib/Properties.h"
#include "script/EventAdapters.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "CoreModules.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace platform::classlib;
using platform::Variant;
using script::TfsMethodHelper;
using script::TfsScript;

class TEventThing : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
    TNotifyEvent OnClick;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TCloseQueryEvent OnCloseQuery;

    void click()
    {
        if (OnClick)
            OnClick(this);
    }
    QChar keyPress(QChar key)
    {
        if (OnKeyPress)
            OnKeyPress(this, key);
        return key;
    }
    bool closeQuery()
    {
        bool canClose = true;
        if (OnCloseQuery)
            OnCloseQuery(this, canClose);
        return canClose;
    }
};

const ClassInfo &TEventThing::staticClassInfo()
{
    static const PropInfo props[] = {
        event<&TEventThing::OnClick>("OnClick", tiNotifyEvent),
        event<&TEventThing::OnKeyPress>("OnKeyPress", tiKeyPressEvent),
        event<&TEventThing::OnKeyDown>("OnKeyDown", tiKeyEvent),
        event<&TEventThing::OnCloseQuery>("OnCloseQuery", tiCloseQueryEvent),
    };
    static const ClassInfo info = makeClassInfo<TEventThing, TComponent>("TEventThing", props);
    return info;
}

struct EventScript : scripttest::PrintingScript {
    TEventThing thing;

    EventScript()
    {
        script.OwnerTag = 1;
        // Fires the thing's click from inside a script.
        script.AddMethod("procedure Click", [this](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
            thing.click();
            return Variant();
        });
        if (!script.FindClass("TEventThing")) {
            if (!script.FindClass("TComponent")) {
                script.AddClass(TObject::staticClassInfo(), {});
                script.AddClass(TPersistent::staticClassInfo(), "TObject");
                script.AddClass(TComponent::staticClassInfo(), "TPersistent");
            }
            script::TfsClassVariable *cls = script.AddClass(TEventThing::staticClassInfo(), "TComponent");
            cls->AddEvent("OnClick", &script::TfsNotifyEvent::Create);
            cls->AddEvent("OnKeyPress", &script::TfsKeyPressEvent::Create);
            cls->AddEvent("OnKeyDown", &script::TfsKeyEvent::Create);
            cls->AddEvent("OnCloseQuery", &script::TfsCloseQueryEvent::Create);
        }
        script.AddObject("Thing", &thing);
        script.OwnerTag = 0;
    }

    // "" or the compile error or "error: " and what the run raised.
    QString run(const QString &text)
    {
        out.clear();
        script.Clear();
        script.Lines.SetText(text);
        if (!script.Compile())
            return platform::fromCp1251(script.ErrorPosition + ": " + script.ErrorMessage);
        try {
            script.Execute();
        } catch (const std::exception &e) {
            return QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return {};
    }
    // The printed lines of what firing printed, or what it raised.
    template <class F>
    QString fire(F &&f)
    {
        out.clear();
        try {
            f();
        } catch (const std::exception &e) {
            out << QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return out.join(u'|');
    }
};

TEST(EventAdapters, NotifyAttachesDetachesAndSkipsReentry)
{
    EventScript s;
    // Attached from inside another procedure, a procedure of the main program.
    ASSERT_EQ(s.run("var n: Integer;\n"
                    "procedure ThingClick(Sender: TObject);\n"
                    "begin\n"
                    "  n := n + 1;\n"
                    "  Print('click ' + IntToStr(n) + ' ' + VarToStr(Sender = Thing));\n"
                    "  Click;\n"
                    "end;\n"
                    "procedure Attach;\n"
                    "begin\n"
                    "  Thing.OnClick := 'ThingClick';\n"
                    "end;\n"
                    "begin\n"
                    "  n := 0;\n"
                    "  Attach;\n"
                    "  Print(Thing.OnClick);\n"
                    "end."),
              "");
    EXPECT_EQ(s.out, QStringList{QString()});
    // The handler fires the event again from inside itself: the second
    // firing runs nothing.
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "click 1 True");
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "click 2 True");

    // nil detaches.
    ASSERT_EQ(s.run("procedure P(Sender: TObject); begin Print('P'); end;\n"
                    "begin Thing.OnClick := 'P'; Thing.OnClick := nil; end."),
              "");
    EXPECT_FALSE(s.thing.OnClick);
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "");
}

TEST(EventAdapters, ArgumentsAndWriteBack)
{
    EventScript s;
    // A key press handler that changes Key hands it back; an empty text is
    // the character 0.
    ASSERT_EQ(s.run("procedure KeyPress(Sender: TObject; var Key: Char);\n"
                    "begin\n"
                    "  Print(Key);\n"
                    "  if Key = 'a' then Key := 'Я' else if Key = 'b' then Key := '';\n"
                    "end;\n"
                    "begin Thing.OnKeyPress := 'KeyPress'; end."),
              "");
    QChar key;
    EXPECT_EQ(s.fire([&] { key = s.thing.keyPress(u'a'); }), "a");
    EXPECT_EQ(key, QChar(u'Я'));
    EXPECT_EQ(s.fire([&] { key = s.thing.keyPress(u'b'); }), "b");
    EXPECT_EQ(key, QChar(0));
    EXPECT_EQ(s.fire([&] { key = s.thing.keyPress(u'c'); }), "c");
    EXPECT_EQ(key, QChar(u'c'));

    // CanClose := False vetoes.
    ASSERT_EQ(s.run("var Allow: Boolean;\n"
                    "procedure CloseQuery(Sender: TObject; var CanClose: Boolean);\n"
                    "begin Print(CanClose); CanClose := Allow; end;\n"
                    "begin Allow := False; Thing.OnCloseQuery := 'CloseQuery'; end."),
              "");
    bool canClose = true;
    EXPECT_EQ(s.fire([&] { canClose = s.thing.closeQuery(); }), "True");
    EXPECT_FALSE(canClose);

    // Fewer parameters: the leading arguments; a notify handler needs none.
    ASSERT_EQ(s.run("procedure NoSender; begin Print('no sender'); end;\n"
                    "begin Thing.OnClick := 'NoSender'; end."),
              "");
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "no sender");
    // A key handler without its Key parameter cannot hand Key back: an
    // ordinary error, after the handler ran.
    ASSERT_EQ(s.run("procedure KeyOnly(Sender: TObject); begin Print('ran'); end;\n"
                    "begin Thing.OnKeyPress := 'KeyOnly'; end."),
              "");
    EXPECT_EQ(s.fire([&] { s.thing.keyPress(u'x'); }), "ran|error: Индекс списка вне границ (1)");
    // More parameters than the event passes: null for the missing ones.
    ASSERT_EQ(s.run("procedure Extra(Sender: TObject; A, B: Variant);\n"
                    "begin Print(VarType(A)); Print(VarType(B)); end;\n"
                    "begin Thing.OnClick := 'Extra'; end."),
              "");
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "1|1");
}

TEST(EventAdapters, RefusedNamesKeepTheHandler)
{
    EventScript s;
    ASSERT_EQ(s.run("var NotAProc: Integer;\n"
                    "procedure P(Sender: TObject); begin Print('P'); end;\n"
                    "begin\n"
                    "  Thing.OnClick := 'P';\n"
                    "  try Thing.OnClick := 'NotAProc'; except Print('refused'); end;\n"
                    "  try Thing.OnClick := 'Unknown'; except Print('refused'); end;\n"
                    "  Thing.OnClick := 'NotAProc';\n"
                    "end."),
              "error: Event handler must be a procedure");
    EXPECT_EQ(s.out, (QStringList{"refused", "refused"}));
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "P");

    // Once the script's items are cleared, the event runs nothing.
    s.script.Clear();
    ASSERT_TRUE(s.thing.OnClick);
    EXPECT_EQ(s.fire([&] { s.thing.click(); }), "");
}

} // namespace
