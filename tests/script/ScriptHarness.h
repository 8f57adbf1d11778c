/*
 * Builds a ready-to-run fixture around one script. The Harness constructor registers the
 * languages, then adds host routines, class entries and properties under OwnerTag 1, so that the
 * Clear done by each compile removes only what a script text declared. compile and run wrap
 * Compile and Execute and turn their results into plain strings that the tests compare. TTestThing
 * describes its published members through a static ClassInfo table, while Items, Fixed and Hidden
 * are added as script-side properties whose handlers are lambdas in the Harness.
 */
#pragma once
// A script with what the runtime tests call: Print (collected), Raise, the
// class library's base classes with Create and Free, a string list with
// Count, Add and a default property, and TTestThing, a component with a
// published property of each kind and an indexed property that records its
// calls.

#include "platform/TextCodec.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "script/Statements.h"

#include <QStringList>

#include <ostream>

// googletest prints the values of a failed EXPECT_EQ through a PrintTo overload for the argument's
// type; this one shows QString values as quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace scripttest {

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TComponent;
using platform::classlib::TObject;

// Names of the TAlign enumeration; tiAligns is the set type built on it.
inline constexpr const char *kAlignNames[] = {"alNone", "alTop", "alBottom"};
inline constexpr platform::classlib::TypeInfo tiAlign{"TAlign", platform::classlib::Kind::Enum, kAlignNames};
inline constexpr platform::classlib::TypeInfo tiAligns{"TAligns", platform::classlib::Kind::Set, {}, &tiAlign};

// Id is exposed only through id(), which always answers 42, so scripts can read it but not write
// it.
class TTestThing : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
    int Count = 0;
    int Align = 0;
    int Aligns = 0;
    TTestThing *Link = nullptr;
    QString Caption;
    bool Visible = false;
    int id() const { return 42; }
};

// The tables are function-local statics, built on the first call and shared by all later calls.
inline const ClassInfo &TTestThing::staticClassInfo()
{
    using namespace platform::classlib;
    static const PropInfo props[] = {
        field<&TTestThing::Count>("Count", tiInteger),
        field<&TTestThing::Align>("Align", tiAlign),
        field<&TTestThing::Aligns>("Aligns", tiAligns),
        field<&TTestThing::Link>("Link", *[] {
            // An immediately invoked lambda gives Link a type record that names this same function
            // as its class-info getter, so the class can refer to itself without the table already
            // existing.
            static const TypeInfo t{"TTestThing", Kind::Class, {}, nullptr, &TTestThing::staticClassInfo};
            return &t;
        }()),
        field<&TTestThing::Caption>("Caption", tiString),
        field<&TTestThing::Visible>("Visible", tiBoolean),
        property<&TTestThing::id>("Id", tiInteger),
    };
    // Naming TComponent as the parent is what brings in the inherited members, such as Name and
    // Tag.
    static const ClassInfo info = makeClassInfo<TTestThing, TComponent>("TTestThing", props);
    return info;
}

struct Harness {
    // The harness's own script library: the four languages.
    script::ScriptLibrary library;
    script::TfsScript script{library};
    QStringList out;
    // The calls of TTestThing.Items: name and arguments.
    QStringList itemCalls;
    // Owns the objects that addThing makes, so they live as long as the harness; objects created
    // by scripts are freed by the script's Free.
    std::vector<std::unique_ptr<TObject>> made;

    // Order matters: the languages must be registered before SyntaxType names one, and each parent
    // class must be added before the classes that name it.
    explicit Harness(const QString &language = QStringLiteral("PascalScript"))
    {
        script::RegisterBuiltInLanguages(library);
        script.SyntaxType = language;
        script::AddCoreItems(script);
        // Kept by Clear, as the system items are.
        script.OwnerTag = 1;
        using script::TfsMethodHelper;
        script.AddMethod("procedure Print(Value: Variant)",
                         [this](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                             out << m.GetParam(0).toString();
                             return Variant();
                         });
        script.AddMethod("procedure RaiseException(Param: String)",
                         [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) -> Variant {
                             throw script::ScriptError(m.GetParam(0).toString());
                         });
        using namespace platform::classlib;
        // cls is the class named in the script's call, so one handler builds any class; the owner
        // argument is an object handle, passed as an integer, and the handle of the new object is
        // the result.
        const auto create = [](TObject *, const ClassInfo *cls, const QByteArray &, TfsMethodHelper &m) {
            TComponent *owner = m.ParamCount() ? objectOf<TComponent>(m.GetParam(0).toInt()) : nullptr;
            return Variant(cls->create()(owner)->handle());
        };
        script::TfsClassVariable *object = script.AddClass(TObject::staticClassInfo(), {});
        object->AddConstructor("constructor Create", create);
        // Deletes the object itself; the script keeps no way to tell that it happened, so its
        // reference points at a deleted object from then on.
        object->AddMethod("procedure Free", [](TObject *instance, const ClassInfo *, const QByteArray &,
                                               TfsMethodHelper &) {
            delete instance;
            return Variant();
        });
        script.AddClass(TPersistent::staticClassInfo(), "TObject");
        script.AddClass(TComponent::staticClassInfo(), "TPersistent")
            ->AddConstructor("constructor Create(AOwner: TComponent)", create);
        script.AddClass(TStrings::staticClassInfo(), "TPersistent");
        script::TfsClassVariable *list = script.AddClass(TStringList::staticClassInfo(), "TStrings");
        list->AddProperty("Count", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
            return Variant(static_cast<TStringList *>(o)->Count());
        });
        list->AddMethod("function Add(S: String): Integer",
                        [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                            return Variant(static_cast<TStringList *>(o)->Add(m.GetParam(0).toString()));
                        });
        // Index type Integer, element type String; as the default property, l[i] reads the same as
        // l.Strings[i].
        list->AddDefaultProperty("Strings", "Integer", "String",
                                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                                     return Variant(static_cast<TStringList *>(o)->Get(m.GetParam(0).toInt()));
                                 });
        script::TfsClassVariable *thing = script.AddClass(TTestThing::staticClassInfo(), "TComponent");
        // One handler serves both the getter and the setter and records each call before it
        // answers index * 10.
        thing->AddIndexProperty("Items", "Integer", "Variant",
                                [this](TObject *, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
                                    QString call = QString::fromLatin1(name);
                                    for (int i = 0; i <= m.ParamCount(); ++i)
                                        call += ' ' + m.GetParam(i).toString();
                                    itemCalls << call;
                                    return Variant(m.GetParam(0).toInt() * 10);
                                });
        thing->AddIndexProperty("Fixed", "Integer", "Integer",
                                [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
                                    return Variant(0);
                                },
                                true);
        // Reads the member at call time, not when the property is added.
        thing->AddProperty("Hidden", "Boolean", [this](TObject *, const ClassInfo *, const QByteArray &) {
            return hidden;
        });
        // Items added from now on, including those a compiled text declares, carry tag 0 and go at
        // the next Clear.
        script.OwnerTag = 0;
    }

    // What the getter of TTestThing.Hidden answers.
    Variant hidden = Variant(0);

    // A host function that stays when a compile clears the script.
    void addMethod(const QByteArray &syntax, script::TfsCallMethod handler)
    {
        // Tag 1 lets the host method survive the Clear at the start of every compile.
        script.OwnerTag = 1;
        script.AddMethod(syntax, std::move(handler));
        script.OwnerTag = 0;
    }

    // "" when the text compiled, else "line:col: message".
    QString compile(const QString &text)
    {
        // Drops what the previous text declared while the tag-1 host items stay, so one harness
        // can compile many texts.
        script.Clear();
        script.Lines.SetText(text);
        if (script.Compile())
            return {};
        // The script keeps its position and message as bytes in code page 1251, so they are
        // decoded before they are joined.
        return platform::fromCp1251(script.ErrorPosition + ": " + script.ErrorMessage);
    }

    // The printed lines joined by "|", or the compile error, or "error: "
    // and the message of what the run raised.
    QString run(const QString &text)
    {
        out.clear();
        // A compile error is returned as it is, without the "error: " prefix, and the script does
        // not run.
        if (const QString error = compile(text); !error.isEmpty())
            return error;
        try {
            // Lines printed before the exception stay in out, followed by the error line.
            script.Execute();
        } catch (const std::exception &e) {
            out << QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return out.join(u'|');
    }

    TTestThing *addThing(const QByteArray &name)
    {
        auto *thing = new TTestThing;
        made.emplace_back(thing);
        // Tag 1 keeps the object's entry through the Clear of every later compile.
        script.OwnerTag = 1;
        script.AddObject(name, thing);
        script.OwnerTag = 0;
        return thing;
    }
};

} // namespace scripttest
