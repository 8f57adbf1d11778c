/*
 * Exposes the platform's dialog, graphics and form classes, and their enums and constants, to the
 * scripting engine as three modules: dialogs, graphics and forms. Each module's TFunctions
 * constructor takes a TfsScript and declares enum types, integer constants and global functions on
 * it. It adds classes through AddOrFindClass, giving the parent's name, and attaches lambdas that
 * receive the object, the class info, the member name and a method helper for parameters. One
 * lambda often serves several members by matching upper-case names, with .GET and .SET suffixes
 * for index properties. RegisterFormsModules registers the form classes first, then a factory for
 * each module in its slot.
 */
#include "script/ui/FormsModules.h"

#include "platform/NameTables.h"
#include "platform/UserAnswers.h"
#include "platform/classlib/Canvas.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "script/EventAdapters.h"
#include "script/ScriptTools.h"

#include <QCoreApplication>

#include <memory>

namespace script::ui {

namespace cl = platform::classlib;
namespace fm = platform::forms;
using cl::objectOf;

namespace {

// ---------------------------------------------------------------------------
// Shared helpers

// An object of the class named (TBitmap.Create makes a TBitmap), with its
// owner when it takes one.
Variant construct(const ClassInfo *cls, cl::TComponent *owner)
{
    // A null class, or one without a creator function, throws ScriptError; the class name goes
    // into the message only when cls is non-null, so a null class yields an empty name.
    if (!cls || !cls->create())
        throw ScriptError(QStringLiteral("Нельзя создать объект абстрактного класса %1")
                              .arg(cls ? cls->className() : QString()));
    // Scripts hold objects as integer handles: the creator builds the object with the given owner
    // (null from the graphics module), and its handle is returned; arg below maps a handle back
    // with objectOf.
    return Variant(cls->create()(owner)->handle());
}

// Reads parameter index as an integer handle and converts it to a T pointer through objectOf, for
// parameters declared as object types such as TGraphic or TMetafile.
template <class T>
T *arg(TfsMethodHelper &m, int index)
{
    return objectOf<T>(m.GetParam(index).toInt());
}

// ---------------------------------------------------------------------------
// Events

// The adapter of each event member, by the event's type.
TfsEventClass adapterOf(const ClassInfo &info, const QByteArray &member)
{
    // A member with no matching property gives an empty type name, which falls through every test
    // below to the plain notify adapter.
    const cl::PropInfo *prop = info.find(QString::fromLatin1(member));
    const QByteArray type = prop ? QByteArray(prop->type->name) : QByteArray();
    // Picks the adapter by the property's type name, for example OnMouseMove with type
    // TMouseMoveEvent gives TfsMouseMoveEvent::Create, while OnClick or any unlisted type ends at
    // TfsNotifyEvent::Create.
    if (type == "TMouseEvent")
        return &TfsMouseEvent::Create;
    if (type == "TMouseMoveEvent")
        return &TfsMouseMoveEvent::Create;
    if (type == "TKeyEvent")
        return &TfsKeyEvent::Create;
    if (type == "TKeyPressEvent")
        return &TfsKeyPressEvent::Create;
    if (type == "TCloseEvent")
        return &TfsCloseEvent::Create;
    if (type == "TCloseQueryEvent")
        return &TfsCloseQueryEvent::Create;
    if (type == "TCanResizeEvent")
        return &TfsCanResizeEvent::Create;
    return &TfsNotifyEvent::Create;
}

// The lookup uses the entry's own ClassRef, so an event gets a specific adapter only when that
// class's info lists the member as a property.
void addEvent(TfsClassVariable *entry, const QByteArray &name)
{
    entry->AddEvent(name, adapterOf(*entry->ClassRef, name));
}

// ---------------------------------------------------------------------------
// Constants

void addConstants(TfsScript &script, std::span<const platform::NamedValue> table)
{
    // Every entry of the table becomes a script constant of type Integer with the same name and
    // value.
    for (const platform::NamedValue &c : table)
        script.AddConst(c.name, "Integer", Variant(c.value));
}

} // namespace

// The table is built once, on the first call, as a function-local static, so the returned span
// stays valid for the rest of the program.
std::span<const ColorConstant> colorConstants()
{
    // The plain and system colours the property editors name too, and those
    // only scripts name.
    static const std::vector<ColorConstant> table = [] {
        // Takes a colour's value from the platform colour-name table and dereferences the lookup
        // result, so each name passed here must exist in that table.
        const auto shared = [](const char *name) {
            return *platform::valueOfName(platform::colorNames(), QString::fromLatin1(name));
        };
        // Adds the index to 0xFF000000 in unsigned arithmetic and then casts to int, so system(27)
        // is 0xFF00001B, which as a 32-bit int is -16777189.
        const auto system = [](int index) { return static_cast<int>(0xFF000000u + static_cast<unsigned>(index)); };
        // Entries come from the shared colour table, from fixed literals, from system(), or from
        // the forms library's clDefault and clNone; the graphics module adds them to scripts in
        // this order.
        return std::vector<ColorConstant>{
            {"clBlack", shared("clBlack")},
            {"clMaroon", shared("clMaroon")},
            {"clGreen", shared("clGreen")},
            {"clOlive", shared("clOlive")},
            {"clNavy", shared("clNavy")},
            {"clPurple", shared("clPurple")},
            {"clTeal", shared("clTeal")},
            {"clGray", shared("clGray")},
            {"clSilver", shared("clSilver")},
            {"clRed", shared("clRed")},
            {"clLime", shared("clLime")},
            {"clYellow", shared("clYellow")},
            {"clBlue", shared("clBlue")},
            {"clFuchsia", shared("clFuchsia")},
            {"clAqua", shared("clAqua")},
            {"clWhite", shared("clWhite")},
            {"clMoneyGreen", 0xC0DCC0},
            {"clSkyBlue", 0xF0CAA6},
            {"clCream", 0xF0FBFF},
            {"clMedGray", 0xA4A0A0},
            {"clActiveBorder", shared("clActiveBorder")},
            {"clActiveCaption", shared("clActiveCaption")},
            {"clAppWorkSpace", shared("clAppWorkSpace")},
            {"clBackground", shared("clBackground")},
            {"clBtnFace", shared("clBtnFace")},
            {"clBtnHighlight", shared("clBtnHighlight")},
            {"clBtnShadow", shared("clBtnShadow")},
            {"clBtnText", shared("clBtnText")},
            {"clCaptionText", shared("clCaptionText")},
            {"clDefault", fm::clDefault},
            {"clGradientActiveCaption", system(27)},
            {"clGradientInactiveCaption", system(28)},
            {"clGrayText", shared("clGrayText")},
            {"clHighlight", shared("clHighlight")},
            {"clHighlightText", shared("clHighlightText")},
            {"clHotLight", system(26)},
            {"clInactiveBorder", shared("clInactiveBorder")},
            {"clInactiveCaption", shared("clInactiveCaption")},
            {"clInactiveCaptionText", shared("clInactiveCaptionText")},
            {"clInfoBk", shared("clInfoBk")},
            {"clInfoText", shared("clInfoText")},
            {"clMenu", shared("clMenu")},
            {"clMenuBar", system(30)},
            {"clMenuHighlight", system(29)},
            {"clMenuText", shared("clMenuText")},
            {"clNone", fm::clNone},
            {"clScrollBar", shared("clScrollBar")},
            {"cl3DDkShadow", shared("cl3DDkShadow")},
            {"cl3DLight", shared("cl3DLight")},
            {"clWindow", shared("clWindow")},
            {"clWindowFrame", shared("clWindowFrame")},
            {"clWindowText", shared("clWindowText")},
        };
    }();
    // The vector converts to a span over its own storage, which lives as long as the static.
    return table;
}

// ---------------------------------------------------------------------------
// Common dialogs

fs_idialogsrtti::TFunctions::TFunctions(TfsScript *script) : TfsRTTIModule(script)
{
    // Set types and enums are each declared from one comma-separated list of member names;
    // AddEnumSet makes set types such as TOpenOptions, AddEnum single-choice ones.
    TfsScript &s = *script;
    s.AddEnumSet("TOpenOptions",
                 "ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, "
                 "ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, "
                 "ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, "
                 "ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing");
    s.AddEnumSet("TColorDialogOptions", "cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor");
    s.AddEnumSet("TFontDialogOptions",
                 "fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, "
                 "fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, "
                 "fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton");
    s.AddEnumSet("TPrintDialogOptions",
                 "poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile");
    s.AddEnumSet("TMsgDlgButtons",
                 "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
    s.AddEnum("TFileEditStyle", "fsEdit, fsComboBox");
    s.AddEnum("TFontDialogDevice", "fdScreen, fdPrinter, fdBoth");
    s.AddEnum("TPrintRange", "prAllPages, prSelection, prPageNums");
    s.AddEnum("TMsgDlgType", "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");

    // TCommonDialog hangs under TComponent and gets one method, Execute.
    AddOrFindClass(s, fm::TCommonDialog::staticClassInfo(), "TComponent")
        ->AddMethod("function Execute: Boolean", [](TObject *o, const ClassInfo *, const QByteArray &,
                                                    TfsMethodHelper &) {
            // A null object gives False without calling Execute.
            return Variant(o && static_cast<fm::TCommonDialog *>(o)->Execute());
        });
    // The six concrete dialogs add no members of their own and reach Execute through
    // TCommonDialog.
    for (const ClassInfo *info :
         {&fm::TOpenDialog::staticClassInfo(), &fm::TSaveDialog::staticClassInfo(),
          &fm::TColorDialog::staticClassInfo(), &fm::TFontDialog::staticClassInfo(),
          &fm::TPrintDialog::staticClassInfo(), &fm::TPrinterSetupDialog::staticClassInfo()})
        AddOrFindClass(s, *info, "TCommonDialog");

    // Registered as a global function in the ctOther category; HelpCtx, parameter 3, is never
    // read.
    s.AddMethod("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): "
                "Integer",
                [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                    // The type is clamped to 0..4, the five TMsgDlgType values, so 7 becomes 4
                    // (mtCustom) and -1 becomes 0 (mtWarning); Buttons travels as the set's
                    // integer bits cast to unsigned.
                    const int type = std::clamp(m.GetParam(1).toInt(), 0, 4);
                    return Variant(platform::answers().messageDlg(m.GetParam(0).toString(),
                                                                   static_cast<platform::MsgType>(type),
                                                                   static_cast<unsigned>(m.GetParam(2).toInt())));
                },
                "ctOther");
    // Returns the string the user answers with, as given by the platform's answers object.
    s.AddMethod("function InputBox(ACaption, APrompt, ADefault: string): string",
                [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                    return Variant(platform::answers().inputBox(m.GetParam(0).toString(), m.GetParam(1).toString(),
                                                                m.GetParam(2).toString()));
                },
                "ctOther");
    // Value is a var parameter: it is read, handed by reference to inputQuery, then written back
    // with SetParam so the script's variable sees any edit.
    s.AddMethod("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean",
                [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                    QString value = m.GetParam(2).toString();
                    const bool confirmed =
                        platform::answers().inputQuery(m.GetParam(0).toString(), m.GetParam(1).toString(), value);
                    // The write-back happens whether or not the user confirmed, so a cancelled
                    // query still stores whatever inputQuery left in value.
                    m.SetParam(2, Variant(value));
                    return Variant(confirmed);
                },
                "ctOther");
}

// ---------------------------------------------------------------------------
// Graphics

fs_igraphicsrtti::TFunctions::TFunctions(TfsScript *script) : TfsRTTIModule(script)
{
    // Graphics starts by declaring every colour from colorConstants as an Integer constant.
    TfsScript &s = *script;
    for (const ColorConstant &c : colorConstants())
        s.AddConst(c.name, "Integer", Variant(c.value));
    s.AddEnumSet("TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeout");
    s.AddEnum("TFontPitch", "fpDefault, fpVariable, fpFixed");
    s.AddEnum("TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");
    s.AddEnum("TPenMode", "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
                          "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor");
    s.AddEnum("TBrushStyle", "bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, "
                             "bsDiagCross");

    // Shared Create for TFont, TPen, TBrush, TCanvas and TGraphic: builds the class the script
    // named, with no owner.
    const auto create = [](TObject *, const ClassInfo *cls, const QByteArray &, TfsMethodHelper &) {
        return construct(cls, nullptr);
    };
    // TFont, TPen and TBrush sit under TPersistent and have only a Create constructor here.
    for (const ClassInfo *info :
         {&cl::TFont::staticClassInfo(), &cl::TPen::staticClassInfo(), &cl::TBrush::staticClassInfo()})
        AddOrFindClass(s, *info, "TPersistent")->AddConstructor("constructor Create", create);

    TfsClassVariable *canvas = AddOrFindClass(s, cl::TCanvas::staticClassInfo(), "TPersistent");
    canvas->AddConstructor("constructor Create", create);
    // One handler serves all ten canvas methods and both halves of Pixels; a null canvas returns 0
    // and touches nothing.
    const auto draw = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) -> Variant {
        auto *c = static_cast<cl::TCanvas *>(o);
        if (!c)
            return Variant(0);
        // p(i) reads parameter i as an int.
        const auto p = [&](int i) { return m.GetParam(i).toInt(); };
        // Parameter indexes follow the declared syntax, so StretchDraw takes X1..Y2 from 0..3 and
        // the graphic handle from 4; PIXELS.GET reads X and Y, PIXELS.SET reads X, Y and the
        // colour as parameters 0, 1 and 2.
        if (name == "DRAW")
            c->Draw(p(0), p(1), arg<cl::TGraphic>(m, 2));
        else if (name == "ELLIPSE")
            c->Ellipse(p(0), p(1), p(2), p(3));
        else if (name == "LINETO")
            c->LineTo(p(0), p(1));
        else if (name == "MOVETO")
            c->MoveTo(p(0), p(1));
        else if (name == "RECTANGLE")
            c->Rectangle(p(0), p(1), p(2), p(3));
        else if (name == "ROUNDRECT")
            c->RoundRect(p(0), p(1), p(2), p(3), p(4), p(5));
        else if (name == "STRETCHDRAW")
            c->StretchDraw(p(0), p(1), p(2), p(3), arg<cl::TGraphic>(m, 4));
        else if (name == "TEXTHEIGHT")
            return Variant(c->TextHeight(m.GetParam(0).toString()));
        else if (name == "TEXTOUT")
            c->TextOut(p(0), p(1), m.GetParam(2).toString());
        else if (name == "TEXTWIDTH")
            return Variant(c->TextWidth(m.GetParam(0).toString()));
        else if (name == "PIXELS.GET")
            return Variant(c->Pixels(p(0), p(1)));
        else if (name == "PIXELS.SET")
            c->SetPixels(p(0), p(1), p(2));
        // Procedures, and any name that matches nothing, return 0.
        return Variant(0);
    };
    // Each declaration below becomes a canvas method bound to draw, which tells them apart by
    // name.
    for (const char *syntax :
         {"procedure Draw(X, Y: Integer; Graphic: TGraphic)", "procedure Ellipse(X1, Y1, X2, Y2: Integer)",
          "procedure LineTo(X, Y: Integer)", "procedure MoveTo(X, Y: Integer)",
          "procedure Rectangle(X1, Y1, X2, Y2: Integer)", "procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)",
          "procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)",
          "function TextHeight(const Text: string): Integer", "procedure TextOut(X, Y: Integer; const Text: string)",
          "function TextWidth(const Text: string): Integer"})
        canvas->AddMethod(syntax, draw);
    // Pixels takes two Integer indexes and a TColor value; reading and writing both go through
    // draw.
    canvas->AddIndexProperty("Pixels", "Integer, Integer", "TColor", draw);

    // LoadFromFile and SaveToFile for both TGraphic and TPicture: dynamic_cast picks the type, any
    // name other than LOADFROMFILE saves, and an object of neither type does nothing.
    const auto files = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) -> Variant {
        const QString file = m.GetParam(0).toString();
        if (auto *g = dynamic_cast<cl::TGraphic *>(o))
            name == "LOADFROMFILE" ? g->LoadFromFile(file) : g->SaveToFile(file);
        else if (auto *p = dynamic_cast<cl::TPicture *>(o))
            name == "LOADFROMFILE" ? p->LoadFromFile(file) : p->SaveToFile(file);
        return Variant(0);
    };
    // Create on TGraphic goes through construct, so it throws ScriptError if the class named has
    // no creator function.
    TfsClassVariable *graphic = AddOrFindClass(s, cl::TGraphic::staticClassInfo(), "TPersistent");
    graphic->AddConstructor("constructor Create", create);
    graphic->AddMethod("procedure LoadFromFile(const Filename: string)", files);
    graphic->AddMethod("procedure SaveToFile(const Filename: string)", files);
    // WIDTH reads Width and any other name reads Height; a null graphic reads as 0.
    const auto size = [](TObject *o, const ClassInfo *, const QByteArray &name) {
        const auto *g = static_cast<cl::TGraphic *>(o);
        return Variant(!g ? 0 : name == "WIDTH" ? g->Width() : g->Height());
    };
    // The setter splits on the same name test; a null graphic ignores the write.
    const auto resize = [](TObject *o, const ClassInfo *, const QByteArray &name, const Variant &v) {
        if (auto *g = static_cast<cl::TGraphic *>(o))
            name == "WIDTH" ? g->SetWidth(v.toInt()) : g->SetHeight(v.toInt());
    };
    graphic->AddProperty("Height", "Integer", size, resize);
    graphic->AddProperty("Width", "Integer", size, resize);

    // TPicture gets no constructor here, and its Width and Height have no setter, so scripts can
    // only read them.
    TfsClassVariable *picture = AddOrFindClass(s, cl::TPicture::staticClassInfo(), "TPersistent");
    picture->AddMethod("procedure LoadFromFile(const Filename: string)", files);
    picture->AddMethod("procedure SaveToFile(const Filename: string)", files);
    // The same name test as for graphics: WIDTH gives Width, anything else Height, and null gives
    // 0.
    const auto pictureSize = [](TObject *o, const ClassInfo *, const QByteArray &name) {
        const auto *p = static_cast<cl::TPicture *>(o);
        return Variant(!p ? 0 : name == "WIDTH" ? p->Width() : p->Height());
    };
    picture->AddProperty("Height", "Integer", pictureSize);
    picture->AddProperty("Width", "Integer", pictureSize);

    // TMetafile adds nothing and inherits Create, the file methods and the size properties from
    // TGraphic.
    AddOrFindClass(s, cl::TMetafile::staticClassInfo(), "TGraphic");
    // The constructor wraps the metafile from parameter 0 in a new canvas with no owner and
    // returns the canvas's handle.
    AddOrFindClass(s, cl::TMetafileCanvas::staticClassInfo(), "TCanvas")
        ->AddConstructor("constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)",
                         [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                             // The reference device has no meaning here: the
                             // metafile records for the screen.
                             return HandleOf(new cl::TMetafileCanvas(arg<cl::TMetafile>(m, 0)));
                         });
    // TBitmap hangs under TRasterGraphic, which hangs under TGraphic, so TBitmap.Create reaches
    // construct with TBitmap's own class info.
    AddOrFindClass(s, cl::TRasterGraphic::staticClassInfo(), "TGraphic");
    AddOrFindClass(s, cl::TBitmap::staticClassInfo(), "TRasterGraphic")
        ->AddProperty("Canvas", "TCanvas", [](TObject *o, const ClassInfo *, const QByteArray &) {
            // Canvas is read-only and yields the bitmap's canvas handle, or a null handle for a
            // null bitmap.
            return HandleOf(o ? static_cast<cl::TBitmap *>(o)->Canvas() : nullptr);
        });
}

// ---------------------------------------------------------------------------
// Controls and forms

fs_iformsrtti::TFunctions::TFunctions(TfsScript *script) : TfsRTTIModule(script)
{
    // Forms starts with integer constants: modal results and cursors from the platform's name
    // tables.
    TfsScript &s = *script;
    addConstants(s, platform::modalResultNames());
    addConstants(s, platform::cursorNames());
    s.AddConst("crSize", "Integer", Variant(-22));
    // Border styles are plain integers 0..5, assignable because TFormBorderStyle and TBorderStyle
    // are declared as int types below.
    s.AddConst("bsNone", "Integer", Variant(0));
    s.AddConst("bsSingle", "Integer", Variant(1));
    s.AddConst("bsSizeable", "Integer", Variant(2));
    s.AddConst("bsDialog", "Integer", Variant(3));
    s.AddConst("bsToolWindow", "Integer", Variant(4));
    s.AddConst("bsSizeToolWin", "Integer", Variant(5));
    // Each key name is looked up in the platform's virtual-key table and the result is
    // dereferenced, so every name listed must exist in that table.
    static const char *const keys[] = {
        "VK_RBUTTON", "VK_CANCEL",  "VK_MBUTTON",  "VK_BACK",     "VK_TAB",      "VK_RETURN",   "VK_SHIFT",
        "VK_CONTROL", "VK_MENU",    "VK_PAUSE",    "VK_CAPITAL",  "VK_ESCAPE",   "VK_SPACE",    "VK_PRIOR",
        "VK_NEXT",    "VK_END",     "VK_HOME",     "VK_LEFT",     "VK_UP",       "VK_RIGHT",    "VK_DOWN",
        "VK_INSERT",  "VK_DELETE",  "VK_HELP",     "VK_LWIN",     "VK_RWIN",     "VK_APPS",     "VK_NUMPAD0",
        "VK_NUMPAD1", "VK_NUMPAD2", "VK_NUMPAD3",  "VK_NUMPAD4",  "VK_NUMPAD5",  "VK_NUMPAD6",  "VK_NUMPAD7",
        "VK_NUMPAD8", "VK_NUMPAD9", "VK_MULTIPLY", "VK_ADD",      "VK_SEPARATOR", "VK_SUBTRACT", "VK_DECIMAL",
        "VK_DIVIDE",  "VK_F1",      "VK_F2",       "VK_F3",       "VK_F4",       "VK_F5",       "VK_F6",
        "VK_F7",      "VK_F8",      "VK_F9",       "VK_F10",      "VK_F11",      "VK_F12",      "VK_NUMLOCK",
        "VK_SCROLL"};
    for (const char *key : keys)
        s.AddConst(key, "Integer",
                   Variant(*platform::valueOfName(platform::virtualKeyNames(), QString::fromLatin1(key))));
    // Alignment values are plain integers, matching TAlignment being declared as an int type
    // below.
    s.AddConst("taLeftJustify", "Integer", Variant(0));
    s.AddConst("taRightJustify", "Integer", Variant(1));
    s.AddConst("taCenter", "Integer", Variant(2));
    // These four types are plain integers to the script, so the integer constants above can be
    // assigned to properties of these types.
    for (const char *type : {"TFormBorderStyle", "TBorderStyle", "TAlignment", "TLeftRight"})
        s.AddType(type, fvtInt);
    s.AddEnumSet("TShiftState", "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble");
    s.AddEnumSet("TAnchors", "akLeft, akTop, akRight, akBottom");
    s.AddEnumSet("TBorderIcons", "biSystemMenu, biMinimize, biMaximize, biHelp");
    s.AddEnum("TAlign", "alNone, alTop, alBottom, alLeft, alRight, alClient");
    s.AddEnum("TMouseButton", "mbLeft, mbRight, mbMiddle");
    s.AddEnum("TBevelCut", "bvNone, bvLowered, bvRaised, bvSpace");
    s.AddEnum("TTextLayout", "tlTop, tlCenter, tlBottom");
    s.AddEnum("TEditCharCase", "ecNormal, ecUpperCase, ecLowerCase");
    s.AddEnum("TScrollStyle", "ssNone, ssHorizontal, ssVertical, ssBoth");
    s.AddEnum("TComboBoxStyle", "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable");
    s.AddEnum("TCheckBoxState", "cbUnchecked, cbChecked, cbGrayed");
    s.AddEnum("TListBoxStyle", "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable");
    s.AddEnum("TWindowState", "wsNormal, wsMinimized, wsMaximized");
    s.AddEnum("TFormStyle", "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop");
    s.AddEnum("TPosition", "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
                           "poDesktopCenter");
    s.AddEnum("TCloseAction", "caNone, caHide, caFree, caMinimize");

    // TControl's Parent is read and written as a handle; a written handle is turned into a
    // TWinControl through objectOf.
    TfsClassVariable *control = AddOrFindClass(s, fm::TControl::staticClassInfo(), "TComponent");
    control->AddProperty(
        "Parent", "TWinControl",
        [](TObject *o, const ClassInfo *, const QByteArray &) {
            return HandleOf(o ? static_cast<fm::TControl *>(o)->Parent() : nullptr);
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            if (o)
                static_cast<fm::TControl *>(o)->SetParent(objectOf<fm::TWinControl>(v.toInt()));
        });
    // Shared by TControl and TWinControl; SetFocus is registered only on TWinControl below, so the
    // cast runs only for objects that registered it.
    const auto controlCall = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
        auto *c = static_cast<fm::TControl *>(o);
        if (!c)
            return Variant(0);
        if (name == "HIDE")
            c->Hide();
        else if (name == "SHOW")
            c->Show();
        else if (name == "SETBOUNDS")
            c->SetBounds(m.GetParam(0).toInt(), m.GetParam(1).toInt(), m.GetParam(2).toInt(), m.GetParam(3).toInt());
        else if (name == "SETFOCUS")
            static_cast<fm::TWinControl *>(c)->SetFocus();
        // Every method here is a procedure, so the result is always 0.
        return Variant(0);
    };
    control->AddMethod("procedure Hide", controlCall);
    control->AddMethod("procedure Show", controlCall);
    control->AddMethod("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)", controlCall);
    // Each event gets its adapter from its property type, for example OnMouseDown picks the mouse
    // adapter and OnClick the notify one.
    for (const char *event : {"OnCanResize", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                              "OnResize"})
        addEvent(control, event);

    // TWinControl adds SetFocus and the focus and keyboard events, whose types select the key
    // adapters.
    TfsClassVariable *win = AddOrFindClass(s, fm::TWinControl::staticClassInfo(), "TControl");
    win->AddMethod("procedure SetFocus", controlCall);
    for (const char *event : {"OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"})
        addEvent(win, event);

    AddOrFindClass(s, fm::TCustomControl::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TGraphicControl::staticClassInfo(), "TControl");
    AddOrFindClass(s, fm::TGroupBox::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TLabel::staticClassInfo(), "TGraphicControl");
    AddOrFindClass(s, fm::TEdit::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TMemo::staticClassInfo(), "TWinControl");
    // The classes are looked up again by name, so OnChange is added only to TEdit and TMemo, not
    // to every TWinControl.
    addEvent(s.FindClass("TEdit"), "OnChange");
    addEvent(s.FindClass("TMemo"), "OnChange");

    TfsClassVariable *combo = AddOrFindClass(s, fm::TCustomComboBox::staticClassInfo(), "TWinControl");
    // DROPPEDDOWN reads DroppedDown as a Boolean and any other name reads ItemIndex; a null combo
    // box reads as 0.
    const auto comboGet = [](TObject *o, const ClassInfo *, const QByteArray &name) {
        const auto *c = static_cast<fm::TCustomComboBox *>(o);
        return !c ? Variant(0) : name == "DROPPEDDOWN" ? Variant(c->DroppedDown()) : Variant(c->ItemIndex());
    };
    // The setter splits the same way, converting the value to bool or int to match.
    const auto comboSet = [](TObject *o, const ClassInfo *, const QByteArray &name, const Variant &v) {
        if (auto *c = static_cast<fm::TCustomComboBox *>(o))
            name == "DROPPEDDOWN" ? c->SetDroppedDown(v.toBool()) : c->SetItemIndex(v.toInt());
    };
    combo->AddProperty("DroppedDown", "Boolean", comboGet, comboSet);
    combo->AddProperty("ItemIndex", "Integer", comboGet, comboSet);
    for (const char *event : {"OnChange", "OnDropDown", "OnCloseUp"})
        addEvent(combo, event);
    AddOrFindClass(s, fm::TComboBox::staticClassInfo(), "TCustomComboBox");
    AddOrFindClass(s, fm::TButton::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TCheckBox::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TRadioButton::staticClassInfo(), "TWinControl");

    // A null list box reads ItemIndex as -1 and ignores writes.
    TfsClassVariable *list = AddOrFindClass(s, fm::TCustomListBox::staticClassInfo(), "TWinControl");
    list->AddProperty(
        "ItemIndex", "Integer",
        [](TObject *o, const ClassInfo *, const QByteArray &) {
            return Variant(o ? static_cast<fm::TCustomListBox *>(o)->ItemIndex() : -1);
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            if (o)
                static_cast<fm::TCustomListBox *>(o)->SetItemIndex(v.toInt());
        });
    list->AddProperty("SelCount", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(o ? static_cast<fm::TCustomListBox *>(o)->SelCount() : 0);
    });
    // Selected takes one Integer index and a Boolean value; SELECTED.SET reads the index and the
    // value as parameters 0 and 1, and any other name reads the state at the index; a null list
    // reads False.
    list->AddIndexProperty("Selected", "Integer", "Boolean",
                           [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
                               auto *l = static_cast<fm::TCustomListBox *>(o);
                               if (!l)
                                   return Variant(false);
                               if (name == "SELECTED.SET") {
                                   l->SetSelected(m.GetParam(0).toInt(), m.GetParam(1).toBool());
                                   return Variant(0);
                               }
                               return Variant(l->Selected(m.GetParam(0).toInt()));
                           });
    AddOrFindClass(s, fm::TListBox::staticClassInfo(), "TCustomListBox");
    AddOrFindClass(s, fm::TControlScrollBar::staticClassInfo(), "TPersistent");
    AddOrFindClass(s, fm::TScrollingWinControl::staticClassInfo(), "TWinControl");
    AddOrFindClass(s, fm::TScrollBox::staticClassInfo(), "TScrollingWinControl");
    AddOrFindClass(s, fm::TPanel::staticClassInfo(), "TCustomControl");

    // TCustomForm sits under TScrollingWinControl; formCall returns ShowModal's result and 0 for
    // every other method or a null form.
    TfsClassVariable *form = AddOrFindClass(s, fm::TCustomForm::staticClassInfo(), "TScrollingWinControl");
    const auto formCall = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &) {
        auto *f = static_cast<fm::TCustomForm *>(o);
        if (!f)
            return Variant(0);
        if (name == "CLOSE")
            f->Close();
        else if (name == "HIDE")
            f->Hide();
        else if (name == "SHOW")
            f->Show();
        else if (name == "SHOWMODAL")
            return Variant(f->ShowModal());
        return Variant(0);
    };
    // Hide and Show are added here as well, bound to formCall, so they call TCustomForm's
    // versions.
    for (const char *syntax : {"procedure Close", "procedure Hide", "procedure Show", "function ShowModal: Integer"})
        form->AddMethod(syntax, formCall);
    // Form events use the adapter their property type selects, for example OnClose gets
    // TfsCloseEvent and OnCloseQuery gets TfsCloseQueryEvent.
    for (const char *event : {"OnActivate", "OnClose", "OnCloseQuery", "OnCreate", "OnDestroy", "OnDeactivate",
                              "OnHide", "OnPaint", "OnShow"})
        addEvent(form, event);
    // Canvas is read-only and yields the form's canvas handle, or a null handle for a null form.
    form->AddProperty("Canvas", "TCanvas", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return HandleOf(o ? static_cast<fm::TCustomForm *>(o)->Canvas() : nullptr);
    });
    // ModalResult reads as 0 on a null form, and writes to a null form are ignored.
    form->AddProperty(
        "ModalResult", "Integer",
        [](TObject *o, const ClassInfo *, const QByteArray &) {
            return Variant(o ? static_cast<fm::TCustomForm *>(o)->ModalResult() : 0);
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            if (o)
                static_cast<fm::TCustomForm *>(o)->SetModalResult(v.toInt());
        });
    AddOrFindClass(s, fm::TForm::staticClassInfo(), "TCustomForm");
    AddOrFindClass(s, fm::TDataModule::staticClassInfo(), "TComponent");

    // The methods of TApplication share appCall, which matches on name and returns 0 for each of
    // them.
    TfsClassVariable *application = AddOrFindClass(s, fm::TApplication::staticClassInfo(), "TComponent");
    const auto appCall = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &) {
        auto *a = static_cast<fm::TApplication *>(o);
        if (!a)
            return Variant(0);
        if (name == "MINIMIZE")
            a->Minimize();
        else if (name == "PROCESSMESSAGES")
            a->ProcessMessages();
        else if (name == "RESTORE")
            a->Restore();
        return Variant(0);
    };
    for (const char *syntax : {"procedure Minimize", "procedure ProcessMessages", "procedure Restore"})
        application->AddMethod(syntax, appCall);
    // ExeName is read-only; a null object yields an empty string.
    application->AddProperty("ExeName", "String", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(o ? static_cast<fm::TApplication *>(o)->ExeName() : QString());
    });
    // The platform's Application instance is published to scripts as the global object
    // Application.
    s.AddObject("Application", fm::Application());
}

void RegisterFormsModules(ScriptLibrary &library)
{
    // The form classes are the class library's, found by name by every
    // library (registering them again changes nothing).
    fm::registerFormClasses();
    // Each slot gets a factory that builds a new TFunctions for the script it is given.
    library.RegisterRTTIModule(TfsModuleSlot::Dialogs,
                               [](TfsScript *s) -> TfsRTTIModule * { return new fs_idialogsrtti::TFunctions(s); });
    library.RegisterRTTIModule(TfsModuleSlot::Graphics,
                               [](TfsScript *s) -> TfsRTTIModule * { return new fs_igraphicsrtti::TFunctions(s); });
    library.RegisterRTTIModule(TfsModuleSlot::Forms,
                               [](TfsScript *s) -> TfsRTTIModule * { return new fs_iformsrtti::TFunctions(s); });
}

} // namespace script::ui
