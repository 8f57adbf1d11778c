/*
 * Publishes the dialog classes to scripts and templates and runs each dialog through the
 * platform's answers service instead of building a Qt dialog here. Each staticClassInfo builds its
 * class's property table once, on its first call, and a ClassInfo naming the base class. Each
 * Execute copies the published values into a request, asks the service, and writes the answer back
 * only when the service accepts, so a refused dialog leaves every property as it was.
 * registerFormClasses registers these dialogs together with the controls and forms of Controls.h.
 */
#include "platform/forms/Dialogs.h"

#include "platform/UserAnswers.h"
#include "platform/classlib/Properties.h"
#include "platform/forms/Controls.h"

namespace platform::forms {

using namespace classlib;

namespace {

// Names of the option enums the Options sets are made of; each set's TypeInfo points at its enum's
// TypeInfo as its element type, so a set's members take their names from these lists.
inline constexpr const char *kOpenOptionNames[] = {
    "ofReadOnly",       "ofOverwritePrompt",   "ofHideReadOnly",      "ofNoChangeDir",         "ofShowHelp",
    "ofNoValidate",     "ofAllowMultiSelect",  "ofExtensionDifferent", "ofPathMustExist",      "ofFileMustExist",
    "ofCreatePrompt",   "ofShareAware",        "ofNoReadOnlyReturn",  "ofNoTestFileCreate",    "ofNoNetworkButton",
    "ofNoLongNames",    "ofOldStyleDialog",    "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"};
inline constexpr TypeInfo tiOpenOption{"TOpenOption", Kind::Enum, kOpenOptionNames};
inline constexpr TypeInfo tiOpenOptions{"TOpenOptions", Kind::Set, {}, &tiOpenOption};
inline constexpr const char *kColorOptionNames[] = {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor",
                                                    "cdAnyColor"};
inline constexpr TypeInfo tiColorOption{"TColorDialogOption", Kind::Enum, kColorOptionNames};
inline constexpr TypeInfo tiColorOptions{"TColorDialogOptions", Kind::Set, {}, &tiColorOption};
inline constexpr const char *kFontOptionNames[] = {
    "fdAnsiOnly",     "fdTrueTypeOnly", "fdEffects",    "fdFixedPitchOnly", "fdForceFontExist", "fdNoFaceSel",
    "fdNoOEMFonts",   "fdNoSimulations", "fdNoSizeSel", "fdNoStyleSel",     "fdNoVectorFonts",  "fdShowHelp",
    "fdWysiwyg",      "fdLimitSize",    "fdScalableOnly", "fdApplyButton"};
inline constexpr TypeInfo tiFontOption{"TFontDialogOption", Kind::Enum, kFontOptionNames};
inline constexpr TypeInfo tiFontOptions{"TFontDialogOptions", Kind::Set, {}, &tiFontOption};
inline constexpr const char *kPrintOptionNames[] = {"poPrintToFile", "poPageNums", "poSelection",
                                                    "poWarning",     "poHelp",     "poDisablePrintToFile"};
inline constexpr TypeInfo tiPrintOption{"TPrintDialogOption", Kind::Enum, kPrintOptionNames};
inline constexpr TypeInfo tiPrintOptions{"TPrintDialogOptions", Kind::Set, {}, &tiPrintOption};

} // namespace

const ClassInfo &TCommonDialog::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TCommonDialog, TComponent>("TCommonDialog", {});
    return info;
}

const ClassInfo &TOpenDialog::staticClassInfo()
{
    // Files is a property, read through the dialog's accessor to the list it owns; the other
    // entries are fields read and written directly on the object. The table declares FilterIndex's
    // default as 1 and Options' as 0, the empty set.
    static const PropInfo props[] = {
        field<&TOpenDialog::DefaultExt>("DefaultExt", tiString),
        field<&TOpenDialog::FileName>("FileName", tiString),
        property<&TOpenDialog::Files>("Files", classType<TStrings>("TStrings")),
        field<&TOpenDialog::Filter>("Filter", tiString),
        field<&TOpenDialog::FilterIndex>("FilterIndex", tiInteger).defaultsTo(1),
        field<&TOpenDialog::InitialDir>("InitialDir", tiString),
        field<&TOpenDialog::Options>("Options", tiOpenOptions).defaultsTo(0),
        field<&TOpenDialog::Title>("Title", tiString),
    };
    static const ClassInfo info = makeClassInfo<TOpenDialog, TCommonDialog>("TOpenDialog", props);
    return info;
}

// files_ is made with the dialog, so the Files property has a list to read from construction on.
TOpenDialog::TOpenDialog(TComponent *owner) : TCommonDialog(owner), files_(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute()
{
    return ask(false);
}

// The save flag picks the request's kind; without it Options decides. For example, save false with
// ofAllowMultiSelect in Options asks for OpenMultiple, and without it for Open.
bool TOpenDialog::ask(bool save)
{
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Save
                        : (Options & ofAllowMultiSelect ? FileDialogRequest::OpenMultiple : FileDialogRequest::Open);
    request.title = Title;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.initialDir = InitialDir;
    request.fileName = FileName;
    request.defaultExt = DefaultExt;
    const FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A refusal, or an accepted answer with no file, returns false before anything is written, so
    // Files, FileName and FilterIndex keep their values.
    if (!answer.accepted || answer.files.isEmpty())
        return false;
    // Files is replaced, not appended to. For example, an answer of "a.txt" and "b.txt" leaves
    // Files holding both and FileName "a.txt".
    files_->Clear();
    for (const QString &file : answer.files)
        files_->Add(file);
    FileName = answer.files.front();
    FilterIndex = answer.filterIndex;
    return true;
}

const ClassInfo &TSaveDialog::staticClassInfo()
{
    // Passes an empty table, so TSaveDialog adds no property of its own to TOpenDialog's.
    static const ClassInfo info = makeClassInfo<TSaveDialog, TOpenDialog>("TSaveDialog", {});
    return info;
}

const ClassInfo &TColorDialog::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TColorDialog::Color>("Color", tiColor).defaultsTo(0),
        field<&TColorDialog::Options>("Options", tiColorOptions).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TColorDialog, TCommonDialog>("TColorDialog", props);
    return info;
}

bool TColorDialog::Execute()
{
    // The service works on a copy, so Color changes only when the choice is accepted.
    int color = Color;
    if (!platform::answers().chooseColor(color))
        return false;
    Color = color;
    return true;
}

const ClassInfo &TFontDialog::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TFontDialog::Font>("Font", classType<TFont>("TFont")),
        field<&TFontDialog::Options>("Options", tiFontOptions).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TFontDialog, TCommonDialog>("TFontDialog", props);
    return info;
}

TFontDialog::TFontDialog(TComponent *owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute()
{
    // Seeds the choice with the font's current name, size, style, color and charset, so the
    // service starts from what the script set.
    FontChoice choice;
    choice.name = font_->Name();
    choice.size = font_->Size();
    choice.style = font_->Style();
    choice.color = font_->Color();
    choice.charset = font_->Charset();
    if (!platform::answers().chooseFont(choice))
        return false;
    // All five values are written back together, and only after acceptance; a refused choice
    // leaves the font untouched.
    font_->SetName(choice.name);
    font_->SetSize(choice.size);
    font_->SetStyle(choice.style);
    font_->SetColor(choice.color);
    font_->SetCharset(choice.charset);
    return true;
}

const ClassInfo &TPrintDialog::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TPrintDialog::Copies>("Copies", tiInteger).defaultsTo(1),
        field<&TPrintDialog::FromPage>("FromPage", tiInteger).defaultsTo(0),
        field<&TPrintDialog::Options>("Options", tiPrintOptions).defaultsTo(0),
        field<&TPrintDialog::ToPage>("ToPage", tiInteger).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TPrintDialog, TCommonDialog>("TPrintDialog", props);
    return info;
}

bool TPrintDialog::Execute()
{
    // Copies and the page range go to the service and come back from it; on a refusal they keep
    // their values.
    PrinterChoice choice;
    choice.copies = Copies;
    choice.fromPage = FromPage;
    choice.toPage = ToPage;
    if (!platform::answers().choosePrinter(choice))
        return false;
    Copies = choice.copies;
    FromPage = choice.fromPage;
    ToPage = choice.toPage;
    return true;
}

const ClassInfo &TPrinterSetupDialog::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TPrinterSetupDialog, TCommonDialog>("TPrinterSetupDialog", {});
    return info;
}

bool TPrinterSetupDialog::Execute()
{
    // A fresh choice is sent each time and nothing from the answer is kept; only acceptance is
    // reported.
    PrinterChoice choice;
    return platform::answers().choosePrinter(choice);
}

void registerFormClasses()
{
    // Lists the concrete classes only. Bases such as TCommonDialog, TCustomForm and TCustomListBox
    // are not registered here.
    for (const ClassInfo *info :
         {&TButton::staticClassInfo(), &TLabel::staticClassInfo(), &TEdit::staticClassInfo(),
          &TMemo::staticClassInfo(), &TCheckBox::staticClassInfo(), &TRadioButton::staticClassInfo(),
          &TListBox::staticClassInfo(), &TComboBox::staticClassInfo(), &TGroupBox::staticClassInfo(),
          &TPanel::staticClassInfo(), &TScrollBox::staticClassInfo(), &TForm::staticClassInfo(),
          &TDataModule::staticClassInfo(), &TOpenDialog::staticClassInfo(), &TSaveDialog::staticClassInfo(),
          &TColorDialog::staticClassInfo(), &TFontDialog::staticClassInfo(), &TPrintDialog::staticClassInfo(),
          &TPrinterSetupDialog::staticClassInfo()})
        classlib::registerClass(*info);
}

} // namespace platform::forms
