/*
 * Gives the test report, page and memo classes their construction, ownership and published
 * properties, and prepares a report library so tests can stream them. Each staticClassInfo builds
 * its property table once, in a function-local static. registerTestClasses adds these tables,
 * after the library's component, data-set and option classes, to the class registry used when
 * streaming. startReportLibrary fills a library's script library and texts in a fixed order, and
 * TestLibrary runs it when it is constructed. reloadReport saves one component into a memory
 * stream, loads that stream into another and returns the bytes that were written.
 */
#include "ReportTestClasses.h"

#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/Types.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ScriptReportClasses.h"
#include "xmlreports/Serializer.h"

namespace xmltest {

using namespace platform::classlib;

namespace {

// Each class-valued property is linked to its class's metadata through the staticClassInfo
// function pointer stored here.
constexpr TypeInfo tiStrings{"TStrings", Kind::Class, {}, nullptr, &TStringList::staticClassInfo};
constexpr TypeInfo tiWide{"TWideStrings", Kind::Class, {}, nullptr, &TWideStrings::staticClassInfo};
constexpr TypeInfo tiEngine{"TfrxEngineOptions", Kind::Class, {}, nullptr, &TfrxEngineOptions::staticClassInfo};
constexpr TypeInfo tiReportOptions{"TfrxReportOptions", Kind::Class, {}, nullptr,
                                   &TfrxReportOptions::staticClassInfo};
constexpr TypeInfo tiFont{"TFont", Kind::Class, {}, nullptr, &TFont::staticClassInfo};
constexpr TypeInfo tiFrame{"TfrxFrame", Kind::Class, {}, nullptr, &TfrxFrame::staticClassInfo};
constexpr TypeInfo tiComponentRef{"TfrxComponent", Kind::Class, {}, nullptr, &TfrxComponent::staticClassInfo};
// tiAlign maps a stored Align integer to a name by its position in this array, so the order has to
// follow the align constants' values.
const char *const kAlignNames[] = {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"};
constexpr TypeInfo tiAlign{"TfrxAlign", Kind::Enum, kAlignNames};

// Used as the storedIf test of the memo's Font, so Font is written only while ParentFont is false.
// The cast assumes the object is a TfrxComponent.
bool fontStored(const TObject &o)
{
    return !static_cast<const TfrxComponent &>(o).ParentFont();
}

} // namespace

// script_, engine_ and options_ are owned raw pointers that the destructor deletes. dataSets_ gets
// this report as its owner.
TfrxTestReport::TfrxTestReport(TComponent *owner)
    : TfrxComponent(owner), script_(new TStringList), engine_(new TfrxEngineOptions),
      options_(new TfrxReportOptions), dataSets_(this)
{
}

// Differs from the other constructor only in tying the base component to a library.
TfrxTestReport::TfrxTestReport(XmlReportLibrary &library, TComponent *owner)
    : TfrxComponent(library, owner), script_(new TStringList), engine_(new TfrxEngineOptions),
      options_(new TfrxReportOptions), dataSets_(this)
{
}

TfrxTestReport::~TfrxTestReport()
{
    // Clear runs while script_, engine_ and options_ still exist, before they are deleted.
    Clear();
    delete script_;
    delete engine_;
    delete options_;
}

void TfrxTestReport::DefineProperties(TFiler &filer)
{
    TfrxComponent::DefineProperties(filer);
    // The last argument decides whether the property is written, so an empty collection leaves no
    // Datasets or Variables entry. Reading and writing go through the report collection helpers
    // with this report passed along.
    filer.DefineProperty(
        QStringLiteral("Datasets"), [this](TReader &r) { ReadReportCollection(dataSets_, r, this); },
        [this](TWriter &w) { WriteReportCollection(dataSets_, w, this); }, dataSets_.Count() > 0);
    filer.DefineProperty(
        QStringLiteral("Variables"), [this](TReader &r) { ReadReportCollection(variables_, r, this); },
        [this](TWriter &w) { WriteReportCollection(variables_, w, this); }, variables_.Count() > 0);
}

// memo_ and frame_ are owned here and never replaced: SetMemo and SetFrame copy into them with
// Assign, so the pointers stay valid until the destructor.
TfrxTestMemo::TfrxTestMemo(TComponent *owner)
    : TfrxReportComponent(owner), memo_(new TWideStrings), frame_(new TfrxFrame)
{
}

TfrxTestMemo::~TfrxTestMemo()
{
    delete memo_;
    delete frame_;
}

const ClassInfo &TfrxTestReport::staticClassInfo()
{
    // EngineOptions and ReportOptions have getters only, so they are read into the existing
    // objects. ScriptText's setter copies the incoming list into script_.
    static const PropInfo props[] = {
        property<&TfrxTestReport::EngineOptions>("EngineOptions", tiEngine),
        property<&TfrxTestReport::ReportOptions>("ReportOptions", tiReportOptions),
        property<&TfrxTestReport::ScriptText, &TfrxTestReport::SetScriptText>("ScriptText", tiStrings),
    };
    static const ClassInfo info = makeClassInfo<TfrxTestReport, TfrxComponent>("TfrxTestReport", props);
    return info;
}

const ClassInfo &TfrxTestPage::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxTestPage::PaperWidth>("PaperWidth", tiExtended),
    };
    static const ClassInfo info = makeClassInfo<TfrxTestPage, TfrxComponent>("TfrxTestPage", props);
    return info;
}

const ClassInfo &TfrxTestMemo::staticClassInfo()
{
    // Geometry, Font, ParentFont and Visible use the base component's accessors. The defaults of
    // Align and AutoWidth match the fields' initial values in the class.
    static const PropInfo props[] = {
        property<&TfrxComponent::Left, &TfrxComponent::SetLeft>("Left", tiExtended),
        property<&TfrxComponent::Top, &TfrxComponent::SetTop>("Top", tiExtended),
        property<&TfrxComponent::Width, &TfrxComponent::SetWidth>("Width", tiExtended),
        property<&TfrxComponent::Height, &TfrxComponent::SetHeight>("Height", tiExtended),
        field<&TfrxTestMemo::Align>("Align", tiAlign).defaultsTo(baNone),
        field<&TfrxTestMemo::AutoWidth>("AutoWidth", tiBoolean).defaultsTo(0),
        property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFont).storedIf(fontStored),
        property<&TfrxTestMemo::Frame, &TfrxTestMemo::SetFrame>("Frame", tiFrame),
        field<&TfrxTestMemo::Link>("Link", tiComponentRef),
        property<&TfrxTestMemo::Memo, &TfrxTestMemo::SetMemo>("Memo", tiWide),
        property<&TfrxComponent::ParentFont, &TfrxComponent::SetParentFont>("ParentFont", tiBoolean).defaultsTo(0),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TfrxTestMemo, TfrxReportComponent>("TfrxTestMemo", props);
    return info;
}

void registerTestClasses()
{
    // The library's own classes are registered before the test classes.
    RegisterComponentClasses();
    RegisterDataSetClasses();
    RegisterOptionClasses();
    registerClass(TfrxTestReport::staticClassInfo());
    registerClass(TfrxTestPage::staticClassInfo());
    registerClass(TfrxTestMemo::staticClassInfo());
}

QByteArray reloadReport(TfrxComponent &report, TfrxComponent &copy)
{
    // The stream must be rewound after saving, because the load reads from the current position.
    // The result is the whole buffer, whatever the load consumed.
    platform::classlib::TMemoryStream stream;
    report.SaveToStream(stream);
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    return stream.Memory();
}

void startReportLibrary(XmlReportLibrary &library)
{
    // The script engine's part, into the script library the report library
    // was made on.
    script::ScriptLibrary &scripts = library.Scripts();
    // Languages and core modules go in before the report classes module that builds on them.
    script::RegisterBuiltInLanguages(scripts);
    script::RegisterCoreModules(scripts);
    RegisterReportClassesModule(scripts);
    registerTestClasses();
    // The windows' texts, as the program's start loads them around the
    // report unit (which gives the script library the engine's messages
    // from them).
    LoadLibraryTexts(library);
    InitReportUnit(library);
    LoadExportTexts(library);
}

// TestScriptLibrary is the first base class, so ownScripts_ is constructed before XmlReportLibrary
// receives a reference to it and is destroyed after it.
TestLibrary::TestLibrary() : XmlReportLibrary(ownScripts_)
{
    startReportLibrary(*this);
}

} // namespace xmltest
