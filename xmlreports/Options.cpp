/*
 * Implements the report's option groups and its named styles. Each option class copies its
 * published settings in Assign and resets a chosen subset in Clear. Each class describes its
 * template properties and their defaults through staticClassInfo, and RegisterOptionClasses hands
 * those descriptions to the class registry. TfrxReportOptions owns a description list and a
 * picture, converts between the typed password and its stored form, and on a connection name reads
 * a registry value for its event. Style items sit in a TfrxStyles collection, whose case-blind
 * Find lets SetName refuse a name that another item already has.
 */
#include "xmlreports/Options.h"

#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Properties.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/Views.h"

namespace xmlreports {

using namespace platform::classlib;

// Copies only when the source is a TfrxEngineOptions or derives from it. FreeDialogForms and
// EnableThreadSafe are not copied. Any other source falls through to TPersistent::Assign.
void TfrxEngineOptions::Assign(const TPersistent *source)
{
    if (auto *o = dynamic_cast<const TfrxEngineOptions *>(source)) {
        ConvertNulls = o->ConvertNulls;
        DoublePass = o->DoublePass;
        MaxMemSize = o->MaxMemSize;
        PrintIfEmpty = o->PrintIfEmpty;
        // The boolean SilentMode is computed from NewSilentMode, so copying this one field carries
        // both.
        NewSilentMode = o->NewSilentMode;
        TempDir = o->TempDir;
        UseFileCache = o->UseFileCache;
        return;
    }
    TPersistent::Assign(source);
}

// Resets only these two settings. MaxMemSize, TempDir, the silent mode and the rest keep their
// current values.
void TfrxEngineOptions::Clear()
{
    ConvertNulls = true;
    DoublePass = false;
}

// Copies all twelve published preview settings, but only from another TfrxPreviewOptions. Other
// sources go to the base Assign.
void TfrxPreviewOptions::Assign(const TPersistent *source)
{
    if (auto *o = dynamic_cast<const TfrxPreviewOptions *>(source)) {
        AllowEdit = o->AllowEdit;
        Buttons = o->Buttons;
        DoubleBuffered = o->DoubleBuffered;
        Maximized = o->Maximized;
        MDIChild = o->MDIChild;
        Modal = o->Modal;
        OutlineExpand = o->OutlineExpand;
        OutlineVisible = o->OutlineVisible;
        OutlineWidth = o->OutlineWidth;
        ShowCaptions = o->ShowCaptions;
        Zoom = o->Zoom;
        ZoomMode = o->ZoomMode;
        return;
    }
    TPersistent::Assign(source);
}

// Resets only the outline settings, to the same values as their published defaults. Buttons, zoom
// and window settings are left as they are.
void TfrxPreviewOptions::Clear()
{
    OutlineExpand = true;
    OutlineVisible = false;
    OutlineWidth = 120;
}

// The given name becomes the starting printer and is also kept aside, so Clear can restore exactly
// this name later.
TfrxPrintOptions::TfrxPrintOptions(const QString &defaultPrinter)
    : Printer(defaultPrinter), defaultPrinter_(defaultPrinter)
{
}

void TfrxPrintOptions::Assign(const TPersistent *source)
{
    if (auto *o = dynamic_cast<const TfrxPrintOptions *>(source)) {
        Copies = o->Copies;
        Collate = o->Collate;
        PageNumbers = o->PageNumbers;
        Printer = o->Printer;
        PrintPages = o->PrintPages;
        Reverse = o->Reverse;
        ShowDialog = o->ShowDialog;
        return;
    }
    TPersistent::Assign(source);
}

// Unlike the other option groups, this resets every published print setting. It returns Printer to
// the name given to the constructor, not to an empty string.
void TfrxPrintOptions::Clear()
{
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    Printer = defaultPrinter_;
    PrintPages = ppAll;
    Reverse = false;
    ShowDialog = true;
}

// The creation date and the last-change date start from the same single reading of the clock, so a
// new report shows them equal.
TfrxReportOptions::TfrxReportOptions() : description_(new TStringList), picture_(new TPicture)
{
    CreateDate = LastChange = platform::now();
}

// The description list and the picture belong to this object. Assign and the setters copy into
// them and never swap the pointers, so deleting them here is their only release.
TfrxReportOptions::~TfrxReportOptions()
{
    delete description_;
    delete picture_;
}

// Gives the template form of the password. Password is encoded as Windows-1251, 10 is subtracted
// from each byte modulo 256, and the bytes are decoded back. For example, 'a' (97) becomes 87, and
// a byte of 5 wraps to 251.
QString TfrxReportOptions::StoredPassword() const
{
    QByteArray bytes = platform::toCp1251(Password);
    for (char &c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) - 10);
    return platform::fromCp1251(bytes);
}

// The inverse of StoredPassword: 10 is added to each byte, so 87 returns to 97 and 251 wraps back
// to 5. Loading the published "Password" property comes through here.
void TfrxReportOptions::SetStoredPassword(const QString &text)
{
    QByteArray bytes = platform::toCp1251(text);
    for (char &c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) + 10);
    Password = platform::fromCp1251(bytes);
}

void TfrxReportOptions::SetConnectionName(const QString &name)
{
    // The name is kept even when no lookup follows, so ConnectionName always reflects the last
    // value set.
    connectionName_ = name;
    // An empty name or a missing handler means the registry is not touched and the event does not
    // fire.
    if (name.isEmpty() || !OnSetConnection)
        return;
    const auto key = QStringLiteral("\\Software\\Zizo Rozoriz\\Connections");
    auto &registry = platform::Registry::instance();
    // When the connections key is absent, the event is not fired at all. This differs from a
    // failed read.
    if (!registry.keyExists(platform::RegRoot::LocalMachine, key))
        return;
    std::optional<QString> text;
    // A RegistryError is swallowed. The event then still fires, with an empty string, just as it
    // does when readString returns no value.
    try {
        text = registry.readString(platform::RegRoot::LocalMachine, key, name);
    } catch (const platform::RegistryError &) {
    }
    OnSetConnection(text.value_or(QString()));
}

// Returns true or false and prompts at most once per call.
bool TfrxReportOptions::CheckPassword(const PasswordPrompt &prompt)
{
    // A report without a password, or one whose password was already entered, passes without
    // showing the prompt.
    if (Password.isEmpty() || Password == entered_)
        return true;
    QString typed;
    // Refused when there is no prompt, when the prompt returns false, or when the typed text
    // differs from Password in any character, letter case included.
    if (prompt && prompt(typed) && typed == Password) {
        // Remembered so later calls pass silently. Clear empties it and SetEnteredPassword
        // replaces it.
        entered_ = typed;
        return true;
    }
    return false;
}

// Copies connectionName_ directly instead of calling SetConnectionName, so assigning never reads
// the registry or fires OnSetConnection. InfoOnly and the entered password are not copied. The
// description and picture are copied into this object's own instances.
void TfrxReportOptions::Assign(const TPersistent *source)
{
    if (auto *o = dynamic_cast<const TfrxReportOptions *>(source)) {
        Author = o->Author;
        Compressed = o->Compressed;
        connectionName_ = o->connectionName_;
        CreateDate = o->CreateDate;
        description_->Assign(o->description_);
        InitString = o->InitString;
        LastChange = o->LastChange;
        Name = o->Name;
        Password = o->Password;
        picture_->Assign(o->picture_);
        VersionBuild = o->VersionBuild;
        VersionMajor = o->VersionMajor;
        VersionMinor = o->VersionMinor;
        VersionRelease = o->VersionRelease;
        return;
    }
    TPersistent::Assign(source);
}

// With InfoOnly set, the descriptive data survives: author, dates, description, picture,
// compression and version. The connection, init string, name and both passwords are cleared in
// every case.
void TfrxReportOptions::Clear()
{
    if (!InfoOnly) {
        Author.clear();
        Compressed = false;
        CreateDate = LastChange = platform::now();
        description_->Clear();
        picture_->SetGraphic(nullptr);
        VersionBuild.clear();
        VersionMajor.clear();
        VersionMinor.clear();
        VersionRelease.clear();
    }
    connectionName_.clear();
    InitString.clear();
    Name.clear();
    Password.clear();
    entered_.clear();
}

// A new style starts with the Arial font at size 10 and a fixed charset. Its color starts from the
// member initializer.
TfrxStyleItem::TfrxStyleItem() : font_(new TFont), frame_(new TfrxFrame)
{
    font_->SetName(QStringLiteral("Arial"));
    font_->SetSize(10);
    font_->SetCharset(1);
}

TfrxStyleItem::~TfrxStyleItem()
{
    delete font_;
    delete frame_;
}

// The name is checked only when the item already belongs to a TfrxStyles. Because Find ignores
// letter case, "Title" clashes with "title". Renaming an item to its own name in another case
// passes, because the match is the item itself. The exception is thrown before name_ changes.
void TfrxStyleItem::SetName(const QString &name)
{
    if (auto *styles = dynamic_cast<TfrxStyles *>(Collection())) {
        TfrxStyleItem *other = styles->Find(name);
        if (other && other != this)
            throw ReportException(QStringLiteral("Duplicate name"));
    }
    name_ = name;
}

void TfrxStyleItem::Assign(const TPersistent *source)
{
    if (auto *s = dynamic_cast<const TfrxStyleItem *>(source)) {
        // The name goes through SetName first. A clash inside this item's collection therefore
        // throws before the color, font and frame are copied, and leaves the item unchanged.
        SetName(s->name_);
        Color = s->Color;
        font_->Assign(s->font_);
        frame_->Assign(s->frame_);
        return;
    }
    TCollectionItem::Assign(source);
}

// The base collection is given TfrxStyleItem's class info, so its items are created as style
// items. This is why the static_casts in Add and Items hold.
TfrxStyles::TfrxStyles(TfrxComponent *report) : TCollection(TfrxStyleItem::staticClassInfo()), report_(report) {}

// Scans in collection order and returns the first case-insensitive match. It returns nullptr for
// an empty collection or when no name matches.
TfrxStyleItem *TfrxStyles::Find(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (platform::ansiSameText(Items(i)->Name(), name))
            return Items(i);
    return nullptr;
}

namespace {

// Each name sits at the position of its enumerator, as the enums in Options.h show for buttons,
// zoom modes and print pages. Reordering a table would break that match.
const char *const kSilentModeNames[] = {"simMessageBoxes", "simSilent", "simReThrow"};
constexpr TypeInfo tiSilentMode{"TfrxSilentMode", Kind::Enum, kSilentModeNames};
const char *const kPreviewButtonNames[] = {"pbPrint",   "pbLoad",      "pbSave",  "pbExport",
                                           "pbZoom",    "pbFind",      "pbOutline", "pbPageSetup",
                                           "pbTools",   "pbEdit",      "pbNavigator", "pbExportQuick"};
constexpr TypeInfo tiPreviewButton{"TfrxPreviewButton", Kind::Enum, kPreviewButtonNames};
// A set type whose members are the twelve preview buttons. A Buttons value therefore holds one bit
// per button.
constexpr TypeInfo tiPreviewButtons{"TfrxPreviewButtons", Kind::Set, {}, &tiPreviewButton};
const char *const kZoomModeNames[] = {"zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"};
constexpr TypeInfo tiZoomMode{"TfrxZoomMode", Kind::Enum, kZoomModeNames};
const char *const kPrintPagesNames[] = {"ppAll", "ppOdd", "ppEven"};
constexpr TypeInfo tiPrintPages{"TfrxPrintPages", Kind::Enum, kPrintPagesNames};

} // namespace

const ClassInfo &TfrxEngineOptions::staticClassInfo()
{
    // SilentMode is published as a boolean view that reads and writes NewSilentMode. The boolean
    // defaults here agree with the member initializers in the header.
    static const PropInfo props[] = {
        field<&TfrxEngineOptions::ConvertNulls>("ConvertNulls", tiBoolean).defaultsTo(1),
        field<&TfrxEngineOptions::DoublePass>("DoublePass", tiBoolean).defaultsTo(0),
        field<&TfrxEngineOptions::MaxMemSize>("MaxMemSize", tiInteger).defaultsTo(10),
        field<&TfrxEngineOptions::PrintIfEmpty>("PrintIfEmpty", tiBoolean).defaultsTo(1),
        property<&TfrxEngineOptions::SilentMode, &TfrxEngineOptions::SetSilentMode>("SilentMode", tiBoolean)
            .defaultsTo(0),
        field<&TfrxEngineOptions::NewSilentMode>("NewSilentMode", tiSilentMode).defaultsTo(simMessageBoxes),
        field<&TfrxEngineOptions::TempDir>("TempDir", tiString),
        field<&TfrxEngineOptions::UseFileCache>("UseFileCache", tiBoolean).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TfrxEngineOptions, TPersistent>("TfrxEngineOptions", props);
    return info;
}

const ClassInfo &TfrxPreviewOptions::staticClassInfo()
{
    // Buttons defaults to 4095, which is bits 0 through 11: every one of the twelve buttons. Zoom
    // is published without a declared default.
    static const PropInfo props[] = {
        field<&TfrxPreviewOptions::AllowEdit>("AllowEdit", tiBoolean).defaultsTo(1),
        field<&TfrxPreviewOptions::Buttons>("Buttons", tiPreviewButtons).defaultsTo(4095),
        field<&TfrxPreviewOptions::DoubleBuffered>("DoubleBuffered", tiBoolean).defaultsTo(1),
        field<&TfrxPreviewOptions::Maximized>("Maximized", tiBoolean).defaultsTo(1),
        field<&TfrxPreviewOptions::MDIChild>("MDIChild", tiBoolean).defaultsTo(0),
        field<&TfrxPreviewOptions::Modal>("Modal", tiBoolean).defaultsTo(1),
        field<&TfrxPreviewOptions::OutlineExpand>("OutlineExpand", tiBoolean).defaultsTo(1),
        field<&TfrxPreviewOptions::OutlineVisible>("OutlineVisible", tiBoolean).defaultsTo(0),
        field<&TfrxPreviewOptions::OutlineWidth>("OutlineWidth", tiInteger).defaultsTo(120),
        field<&TfrxPreviewOptions::ShowCaptions>("ShowCaptions", tiBoolean).defaultsTo(0),
        field<&TfrxPreviewOptions::Zoom>("Zoom", tiExtended),
        field<&TfrxPreviewOptions::ZoomMode>("ZoomMode", tiZoomMode).defaultsTo(zmDefault),
    };
    static const ClassInfo info = makeClassInfo<TfrxPreviewOptions, TPersistent>("TfrxPreviewOptions", props);
    return info;
}

const ClassInfo &TfrxPrintOptions::staticClassInfo()
{
    // Printer and PageNumbers have no declared default, because Printer starts from the name given
    // to the constructor.
    static const PropInfo props[] = {
        field<&TfrxPrintOptions::Copies>("Copies", tiInteger).defaultsTo(1),
        field<&TfrxPrintOptions::Collate>("Collate", tiBoolean).defaultsTo(1),
        field<&TfrxPrintOptions::PageNumbers>("PageNumbers", tiString),
        field<&TfrxPrintOptions::Printer>("Printer", tiString),
        field<&TfrxPrintOptions::PrintPages>("PrintPages", tiPrintPages).defaultsTo(ppAll),
        field<&TfrxPrintOptions::Reverse>("Reverse", tiBoolean).defaultsTo(0),
        field<&TfrxPrintOptions::ShowDialog>("ShowDialog", tiBoolean).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TfrxPrintOptions, TPersistent>("TfrxPrintOptions", props);
    return info;
}

const ClassInfo &TfrxReportOptions::staticClassInfo()
{
    // Password is published through StoredPassword and SetStoredPassword, so the template holds
    // the shifted bytes. Loading ConnectionName goes through its setter and can therefore fire the
    // lookup. Description and Picture go through setters that copy into the owned objects.
    static const PropInfo props[] = {
        field<&TfrxReportOptions::Author>("Author", tiString),
        field<&TfrxReportOptions::Compressed>("Compressed", tiBoolean).defaultsTo(0),
        property<&TfrxReportOptions::ConnectionName, &TfrxReportOptions::SetConnectionName>("ConnectionName",
                                                                                             tiString),
        field<&TfrxReportOptions::CreateDate>("CreateDate", tiDateTime),
        property<&TfrxReportOptions::Description, &TfrxReportOptions::SetDescription>("Description", tiStrings),
        field<&TfrxReportOptions::InitString>("InitString", tiString),
        field<&TfrxReportOptions::Name>("Name", tiString),
        field<&TfrxReportOptions::LastChange>("LastChange", tiDateTime),
        property<&TfrxReportOptions::StoredPassword, &TfrxReportOptions::SetStoredPassword>("Password", tiString),
        property<&TfrxReportOptions::Picture, &TfrxReportOptions::SetPicture>("Picture", tiPicture),
        field<&TfrxReportOptions::VersionBuild>("VersionBuild", tiString),
        field<&TfrxReportOptions::VersionMajor>("VersionMajor", tiString),
        field<&TfrxReportOptions::VersionMinor>("VersionMinor", tiString),
        field<&TfrxReportOptions::VersionRelease>("VersionRelease", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxReportOptions, TPersistent>("TfrxReportOptions", props);
    return info;
}

const ClassInfo &TfrxStyleItem::staticClassInfo()
{
    // The name is published through SetName, so loading a duplicate name into a collection throws.
    static const PropInfo props[] = {
        property<&TfrxStyleItem::Name, &TfrxStyleItem::SetName>("Name", tiString),
        field<&TfrxStyleItem::Color>("Color", tiColor).defaultsTo(0x1FFFFFFF),
        property<&TfrxStyleItem::Font, &TfrxStyleItem::SetFont>("Font", tiFont),
        property<&TfrxStyleItem::Frame, &TfrxStyleItem::SetFrame>("Frame", tiFrame),
    };
    static const ClassInfo info = makeClassInfo<TfrxStyleItem, TCollectionItem>("TfrxStyleItem", props);
    return info;
}

const ClassInfo &TfrxStyles::staticClassInfo()
{
    // The collection publishes no properties of its own. Its items carry the data.
    static const ClassInfo info = makeClassInfo<TfrxStyles, TCollection>("TfrxStyles", {});
    return info;
}

// Registers the class info of the four option classes and of the style item.
void RegisterOptionClasses()
{
    registerClass(TfrxEngineOptions::staticClassInfo());
    registerClass(TfrxPreviewOptions::staticClassInfo());
    registerClass(TfrxPrintOptions::staticClassInfo());
    registerClass(TfrxReportOptions::staticClassInfo());
    registerClass(TfrxStyleItem::staticClassInfo());
}

} // namespace xmlreports
