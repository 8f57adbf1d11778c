#include "xmlreports/ScriptReportClasses.h"

#include "platform/DateTimeFormat.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/Reflection.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/WideStrings.h"
#include "script/ScriptError.h"
#include "script/ScriptTools.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Engine.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Options.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Views.h"

namespace xmlreports {

using namespace platform::classlib;
using script::AddOrFindClass;
using script::HandleOf;
using script::ObjectArg;
using script::TfsClassVariable;
using script::TfsMethodHelper;
using script::TfsScript;

namespace {

// ---------------------------------------------------------------- helpers

// The object a member works on: nil has none to give.
template <class T>
T &self(TObject *instance)
{
    auto *object = dynamic_cast<T *>(instance);
    if (!object)
        throw InvalidObjectReference();
    return *object;
}

template <class T>
T &requiredArg(const Variant &value)
{
    T *object = ObjectArg<T>(value);
    if (!object)
        throw InvalidObjectReference();
    return *object;
}

// A file a template's script names (a picture) as the class library opens
// it, a relative name taken in the template's folder: a template carries
// its pictures beside it wherever it was copied to.
QString templateFile(const TfrxComponent &object, const QString &name)
{
    const auto *report = static_cast<const TfrxReport *>(object.Report());
    return platform::resolvePathIn(report ? platform::extractFilePath(report->FileName()) : QString(), name);
}

bool isClass(const ClassInfo *classRef, const ClassInfo &info)
{
    return classRef == &info;
}

// ---------------------------------------------------------------- enumerations

// The type entry of a published property of the class.
const TypeInfo *typeOf(const ClassInfo &info, const char *property)
{
    const PropInfo *prop = info.find(QString::fromLatin1(property));
    Q_ASSERT(prop);
    return prop ? prop->type : nullptr;
}

QByteArray joined(std::span<const char *const> names)
{
    QByteArray list;
    for (const char *name : names) {
        if (!list.isEmpty())
            list += ", ";
        list += name;
    }
    return list;
}

// An enumeration (values by ordinal) or a set (bit of each ordinal) under
// the type's own name, from its reflection entry.
void addEnumOf(TfsScript &s, const TypeInfo *type)
{
    if (!type)
        return;
    if (type->kind == Kind::Set)
        s.AddEnumSet(type->name, joined(type->setElement->enumNames));
    else
        s.AddEnum(type->name, joined(type->enumNames));
}

// One more name of a value, of the type's kind.
void addAlias(TfsScript &s, const QByteArray &name, const QByteArray &typeName, qint64 value)
{
    auto *v = new script::TfsVariable(name, script::fvtEnum, typeName);
    v->Value = Variant(value);
    v->IsReadOnly = true;
    s.Add(name, v);
}

void addEnumerations(TfsScript &s)
{
    addEnumOf(s, typeOf(TfrxStretcheable::staticClassInfo(), "StretchMode"));
    addEnumOf(s, typeOf(TfrxView::staticClassInfo(), "ShiftMode"));
    addEnumOf(s, typeOf(TfrxReportPage::staticClassInfo(), "Duplex"));
    addEnumOf(s, typeOf(TfrxView::staticClassInfo(), "Align"));
    addEnumOf(s, typeOf(TfrxFrame::staticClassInfo(), "Style"));
    addEnumOf(s, typeOf(TfrxFrame::staticClassInfo(), "Typ"));
    addEnumOf(s, typeOf(TfrxMemoView::staticClassInfo(), "HAlign"));
    addEnumOf(s, typeOf(TfrxMemoView::staticClassInfo(), "VAlign"));
    addEnumOf(s, typeOf(TfrxView::staticClassInfo(), "Restrictions"));
    addEnumOf(s, typeOf(TfrxShapeView::staticClassInfo(), "Shape"));
    const TypeInfo *buttons = typeOf(TfrxPreviewOptions::staticClassInfo(), "Buttons");
    addEnumOf(s, buttons);
    if (buttons) {
        const std::span<const char *const> names = buttons->setElement->enumNames;
        for (size_t i = 0; i < names.size(); ++i)
            if (qstrcmp(names[i], "pbOutline") == 0)
                addAlias(s, "pbTree", buttons->name, qint64(1) << i);
        // Scripts of other reports name a refresh button; none reads its bit.
        addAlias(s, "pbRefresh", buttons->name, qint64(1) << names.size());
    }
    addEnumOf(s, typeOf(TfrxPreviewOptions::staticClassInfo(), "ZoomMode"));
    addEnumOf(s, typeOf(TfrxPrintOptions::staticClassInfo(), "PrintPages"));
    addEnumOf(s, typeOf(TfrxDMPMemoView::staticClassInfo(), "FontStyle"));
    addEnumOf(s, typeOf(TfrxDataSet::staticClassInfo(), "RangeBegin"));
    addEnumOf(s, typeOf(TfrxDataSet::staticClassInfo(), "RangeEnd"));
    // Published by no class: the order of TfrxFieldType.
    s.AddEnum("TfrxFieldType", "fftNumeric, fftString, fftBoolean");
    addEnumOf(s, typeOf(TfrxFormat::staticClassInfo(), "Kind"));
}

void addConstants(TfsScript &s)
{
    s.AddConst("fr01cm", "Extended", Variant(fr01cm));
    s.AddConst("fr1cm", "Extended", Variant::currencyFromDouble(fr01cm * 10));
    s.AddConst("fr01in", "Extended", Variant::currencyFromDouble(9.6));
    s.AddConst("fr1in", "Extended", Variant(96));
    s.AddConst("fr1CharX", "Extended", Variant::currencyFromDouble(fr1CharX));
    s.AddConst("fr1CharY", "Extended", Variant(int(fr1CharY)));
    s.AddConst("clTransparent", "Integer", Variant(clTransparent));
    s.AddConst("crHand", "Integer", Variant(crHand));
    s.AddConst("crZoom", "Integer", Variant(crZoom));
    s.AddConst("crFormat", "Integer", Variant(crFormat));
}

// ---------------------------------------------------------------- handlers

// The report's engine, whatever object of the report is at hand.
TfrxCustomEngine *engineOf(TfrxCustomOutline &outline)
{
    return outline.PreviewPages() ? outline.PreviewPages()->Engine : nullptr;
}

TfrxPreviewPages *pagesOf(TfrxCustomEngine &engine)
{
    return dynamic_cast<TfrxPreviewPages *>(engine.PreviewPages);
}

Variant wideStringsCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TWideStrings &list = self<TWideStrings>(o);
    const auto text = [&m](int i) { return m.GetParam(i).toString(); };
    if (name == "ADD")
        return Variant(list.Add(text(0)));
    if (name == "ADDOBJECT")
        return Variant(list.AddObject(text(0), ObjectArg<TObject>(m.GetParam(1))));
    if (name == "CLEAR")
        list.Clear();
    else if (name == "DELETE")
        list.Delete(m.GetParam(0).toInt());
    else if (name == "INDEXOF")
        return Variant(list.IndexOf(text(0)));
    else if (name == "INSERT")
        list.Insert(m.GetParam(0).toInt(), text(1));
    else if (name == "LOADFROMFILE")
        list.LoadFromFile(text(0));
    else if (name == "LOADFROMSTREAM")
        list.LoadFromStream(requiredArg<TStream>(m.GetParam(0)));
    else if (name == "SAVETOFILE")
        list.SaveToFile(text(0));
    else if (name == "SAVETOSTREAM")
        list.SaveToStream(requiredArg<TStream>(m.GetParam(0)));
    else if (name == "OBJECTS.GET")
        return HandleOf(list.Objects(m.GetParam(0).toInt()));
    else if (name == "OBJECTS.SET")
        list.SetObject(m.GetParam(0).toInt(), ObjectArg<TObject>(m.GetParam(1)));
    else if (name == "STRINGS.GET")
        return Variant(list.Strings(m.GetParam(0).toInt()));
    else if (name == "STRINGS.SET")
        list.SetString(m.GetParam(0).toInt(), text(1));
    return Variant::null();
}

// As any object's Free: only a set the script made is its to free; and not
// while a report's engine walks its rows, its handlers running between them.
void freeDataSet(TfrxDataSet &ds, TfsMethodHelper &m)
{
    if (const TfrxComponent *report = ds.WalkedBy())
        throw ReportException(LibraryText(report->Library(), QStringLiteral("clBuildingObjects")));
    if (!m.Prog || !m.Prog->ForgetMadeObject(ds.handle()))
        throw script::ScriptError(
            QStringLiteral("Объект %1 принадлежит другому объекту и освобождается им").arg(ds.className()));
    delete &ds;
}

Variant dataSetCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TfrxDataSet &ds = self<TfrxDataSet>(o);
    const auto text = [&m](int i) { return m.GetParam(i).toString(); };
    if (name == "OPEN")
        ds.Open();
    else if (name == "CLOSE")
        ds.Close();
    else if (name == "FIRST")
        ds.First();
    else if (name == "NEXT")
        ds.Next();
    else if (name == "PRIOR")
        ds.Prior();
    else if (name == "EOF")
        return Variant(ds.Eof());
    else if (name == "FIELDSCOUNT")
        return Variant(ds.FieldsCount());
    else if (name == "HASFIELD")
        return Variant(ds.HasField(text(0)));
    else if (name == "ISBLOBFIELD")
        return Variant(ds.IsBlobField(text(0)));
    else if (name == "RECORDCOUNT")
        return Variant(ds.RecordCount());
    else if (name == "GETFIELDLIST") {
        TStrings &target = requiredArg<TStrings>(m.GetParam(0));
        QStringList fields;
        ds.GetFieldList(fields);
        target.Clear();
        for (const QString &field : fields)
            target.Add(field);
    } else if (name == "DISPLAYTEXT.GET")
        return Variant(ds.DisplayText(text(0)));
    else if (name == "DISPLAYWIDTH.GET")
        return Variant(ds.DisplayWidth(text(0)));
    else if (name == "FIELDTYPE.GET")
        return Variant(int(ds.FieldType(text(0))));
    else if (name == "VALUE.GET")
        return ds.Value(text(0));
    else if (name == "FREE")
        freeDataSet(ds, m);
    return Variant::null();
}

// Freeing, clearing or reloading objects of a report while it is built
// would free what the engine is printing.
void refuseWhileBuilding(TfrxComponent &c)
{
    auto *report = dynamic_cast<TfrxReport *>(c.Report());
    if (report && report->Building())
        throw ReportException(LibraryText(report->Library(), QStringLiteral("clBuildingObjects")));
}

Variant componentCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TfrxComponent &c = self<TfrxComponent>(o);
    // The report refuses its own clearing and loading.
    if (name == "CLEAR") {
        if (!c.IsReport())
            refuseWhileBuilding(c);
        c.Clear();
    } else if (name == "FINDOBJECT") {
        return HandleOf(c.FindObject(m.GetParam(0).toString()));
    } else if (name == "LOADFROMSTREAM") {
        if (!c.IsReport())
            refuseWhileBuilding(c);
        c.LoadFromStream(requiredArg<TStream>(m.GetParam(0)));
    } else if (name == "SAVETOSTREAM") {
        c.SaveToStream(requiredArg<TStream>(m.GetParam(0)), m.GetParam(1).toBool());
    } else if (name == "FREE") {
        refuseWhileBuilding(c);
        delete o;
    } else if (name == "SETBOUNDS") {
        c.SetBounds(m.GetParam(0).toDouble(), m.GetParam(1).toDouble(), m.GetParam(2).toDouble(),
                    m.GetParam(3).toDouble());
    }
    return Variant::null();
}

Variant reportCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TfrxReport &report = self<TfrxReport>(o);
    const QString text = name == "SHOWREPORT" ? QString() : m.GetParam(0).toString();
    if (name == "CALC")
        return report.Calc(text);
    if (name == "GETDATASET")
        return HandleOf(report.GetDataset(text));
    if (name == "LOADFROMFILE")
        return Variant(report.LoadFromFile(text, false));
    if (name == "SAVETOFILE")
        report.SaveToFile(text);
    else if (name == "SHOWREPORT")
        report.ShowReport(true);
    return Variant::null();
}

Variant engineCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TfrxCustomEngine &engine = self<TfrxCustomEngine>(o);
    if (name == "ADDANCHOR") {
        if (TfrxPreviewPages *pages = pagesOf(engine))
            pages->AddAnchor(m.GetParam(0).toString());
    } else if (name == "GETANCHORPAGE") {
        TfrxPreviewPages *pages = pagesOf(engine);
        return Variant(pages ? pages->GetAnchorPage(m.GetParam(0).toString()) : 1);
    } else if (name == "STOPREPORT") {
        engine.StopReport();
    } else if (name == "NEWPAGE") {
        engine.NewPage();
    } else if (name == "NEWCOLUMN") {
        engine.NewColumn();
    } else if (name == "SHOWBAND") {
        engine.ShowBand(&requiredArg<TfrxBand>(m.GetParam(0)));
    } else if (name == "FREESPACE") {
        return Variant(engine.FreeSpace());
    }
    return Variant::null();
}

Variant outlineCall(TObject *o, const QByteArray &name, TfsMethodHelper &m)
{
    TfrxCustomOutline &outline = self<TfrxCustomOutline>(o);
    if (name == "ADDITEM") {
        // The entry points at where the engine writes now.
        TfrxCustomEngine *engine = engineOf(outline);
        outline.AddItem(m.GetParam(0).toString(), engine ? platform::roundToInt(engine->CurY) : 0);
    } else if (name == "LEVELROOT") {
        outline.LevelRoot();
    } else if (name == "LEVELUP") {
        outline.LevelUp();
    }
    return Variant::null();
}

// The one method handler: by the declaring class, then the member.
Variant callMethod(TObject *o, const ClassInfo *cls, const QByteArray &name, TfsMethodHelper &m)
{
    if (isClass(cls, TWideStrings::staticClassInfo()))
        return wideStringsCall(o, name, m);
    if (isClass(cls, TfrxDataSet::staticClassInfo()))
        return dataSetCall(o, name, m);
    if (isClass(cls, TfrxComponent::staticClassInfo()))
        return componentCall(o, name, m);
    if (isClass(cls, TfrxDialogControl::staticClassInfo())) {
        self<TfrxDialogControl>(o).SetFocus();
    } else if (isClass(cls, TfrxStretcheable::staticClassInfo())) {
        return Variant(self<TfrxStretcheable>(o).CalcHeight());
    } else if (isClass(cls, TfrxCustomMemoView::staticClassInfo())) {
        return Variant(self<TfrxCustomMemoView>(o).CalcWidth());
    } else if (isClass(cls, TfrxPictureView::staticClassInfo())) {
        TfrxPictureView &view = self<TfrxPictureView>(o);
        view.Picture()->LoadFromFile(templateFile(view, m.GetParam(0).toString()));
    } else if (isClass(cls, TfrxDialogPage::staticClassInfo())) {
        return Variant(self<TfrxDialogPage>(o).ShowModal());
    } else if (isClass(cls, TfrxVariables::staticClassInfo())) {
        TfrxVariables &variables = self<TfrxVariables>(o);
        const QString variable = m.GetParam(0).toString();
        if (name == "VARIABLES.SET") {
            variables.SetVariable(variable, m.GetParam(1));
            return Variant::null();
        }
        return variables.Variables(variable);
    } else if (isClass(cls, TfrxReport::staticClassInfo())) {
        return reportCall(o, name, m);
    } else if (isClass(cls, TfrxCustomEngine::staticClassInfo())) {
        return engineCall(o, name, m);
    } else if (isClass(cls, TfrxCustomOutline::staticClassInfo())) {
        return outlineCall(o, name, m);
    }
    return Variant::null();
}

// The one getter.
Variant getProp(TObject *o, const ClassInfo *cls, const QByteArray &name)
{
    if (isClass(cls, TWideStrings::staticClassInfo())) {
        const TWideStrings &list = self<TWideStrings>(o);
        return name == "COUNT" ? Variant(list.Count()) : Variant(list.Text());
    }
    if (isClass(cls, TfrxDataSet::staticClassInfo()))
        return Variant(self<TfrxDataSet>(o).RecNo);
    if (isClass(cls, TfrxComponent::staticClassInfo())) {
        TfrxComponent &c = self<TfrxComponent>(o);
        if (name == "PARENT")
            return HandleOf(c.Parent());
        if (name == "PAGE")
            return HandleOf(c.Page());
        if (name == "ABSLEFT")
            return Variant(c.AbsLeft());
        if (name == "ABSTOP")
            return Variant(c.AbsTop());
        return Variant::null();
    }
    if (isClass(cls, TfrxView::staticClassInfo()))
        return Variant(self<TfrxView>(o).TagStr());
    if (isClass(cls, TfrxCustomMemoView::staticClassInfo())) {
        TfrxCustomMemoView &memo = self<TfrxCustomMemoView>(o);
        if (name == "TEXT")
            return Variant(memo.Text());
        if (name == "LINES")
            return HandleOf(memo.Memo());
        return memo.Value();
    }
    if (isClass(cls, TfrxDialogPage::staticClassInfo()))
        return Variant(self<TfrxDialogPage>(o).ModalResult());
    if (isClass(cls, TfrxReport::staticClassInfo())) {
        TfrxReport &report = self<TfrxReport>(o);
        return name == "TERMINATED" ? Variant(report.Terminated()) : HandleOf(&report.Variables());
    }
    return Variant::null();
}

// The one setter.
void setProp(TObject *o, const ClassInfo *cls, const QByteArray &name, const Variant &v)
{
    if (isClass(cls, TWideStrings::staticClassInfo())) {
        self<TWideStrings>(o).SetText(v.toString());
    } else if (isClass(cls, TfrxComponent::staticClassInfo())) {
        self<TfrxComponent>(o).SetParent(ObjectArg<TfrxComponent>(v));
    } else if (isClass(cls, TfrxView::staticClassInfo())) {
        self<TfrxView>(o).SetTagStr(v.toString());
    } else if (isClass(cls, TfrxCustomMemoView::staticClassInfo())) {
        TfrxCustomMemoView &memo = self<TfrxCustomMemoView>(o);
        if (name == "TEXT")
            memo.SetText(v.toString());
        else if (TPersistent *lines = ObjectArg<TPersistent>(v))
            memo.Memo()->Assign(lines);
        else
            memo.Memo()->Clear();
    } else if (isClass(cls, TfrxDialogPage::staticClassInfo())) {
        self<TfrxDialogPage>(o).SetModalResult(v.toInt());
    } else if (isClass(cls, TfrxReport::staticClassInfo())) {
        self<TfrxReport>(o).SetTerminated(v.toBool());
    }
}

// ---------------------------------------------------------------- classes

void addClasses(TfsScript &s, TfrxReportClassesModule &module)
{
    TfsClassVariable *c = AddOrFindClass(s, TWideStrings::staticClassInfo(), "TPersistent");
    for (const char *syntax : {"function Add(const S: string): Integer",
                               "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
                               "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
                               "procedure Insert(Index: Integer; const S: string)",
                               "procedure LoadFromFile(const FileName: string)",
                               "procedure LoadFromStream(Stream: TStream)",
                               "procedure SaveToFile(const FileName: string)",
                               "procedure SaveToStream(Stream: TStream)"})
        c->AddMethod(syntax, callMethod);
    c->AddProperty("Count", "Integer", getProp);
    c->AddIndexProperty("Objects", "Integer", "TObject", callMethod);
    c->AddDefaultProperty("Strings", "Integer", "string", callMethod);
    c->AddProperty("Text", "string", getProp, setProp);

    c = AddOrFindClass(s, TfrxDataSet::staticClassInfo(), "TComponent");
    for (const char *syntax :
         {"procedure Open", "procedure Close", "procedure First", "procedure Next", "procedure Prior",
          "function Eof: Boolean", "function FieldsCount: Integer", "function HasField(const fName: String): Boolean",
          "function IsBlobField(const fName: String): Boolean", "function RecordCount: Integer",
          "procedure GetFieldList(List: TStrings)"})
        c->AddMethod(syntax, callMethod);
    c->AddProperty("RecNo", "Integer", getProp);
    c->AddIndexProperty("DisplayText", "String", "String", callMethod, true);
    c->AddIndexProperty("DisplayWidth", "String", "Integer", callMethod, true);
    c->AddIndexProperty("FieldType", "String", "TfrxFieldType", callMethod, true);
    c->AddIndexProperty("Value", "String", "Variant", callMethod, true);
    c->AddMethod("procedure Free", callMethod);
    AddOrFindClass(s, TfrxUserDataSet::staticClassInfo(), "TfrxDataSet");

    c = AddOrFindClass(s, TfrxComponent::staticClassInfo(), "TComponent");
    for (const char *syntax : {"procedure Clear", "function FindObject(s: String): TfrxComponent",
                               "procedure LoadFromStream(Stream: TStream)",
                               "procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)",
                               "procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)"})
        c->AddMethod(syntax, callMethod);
    // In place of TObject's: an object of a report being built stays.
    c->AddMethod("procedure Free", callMethod);
    // The lists are the module's, so that the script frees nothing of the
    // component's.
    const auto objects = [&module](TObject *o, const ClassInfo *, const QByteArray &name) {
        return HandleOf(module.ObjectList(&self<TfrxComponent>(o), name == "ALLOBJECTS"));
    };
    c->AddProperty("Objects", "TList", objects);
    c->AddProperty("AllObjects", "TList", objects);
    c->AddProperty("Parent", "TfrxComponent", getProp, setProp);
    c->AddProperty("Page", "TfrxPage", getProp);
    c->AddProperty("AbsLeft", "Extended", getProp);
    c->AddProperty("AbsTop", "Extended", getProp);

    AddOrFindClass(s, TfrxReportComponent::staticClassInfo(), "TfrxComponent");
    AddOrFindClass(s, TfrxDialogComponent::staticClassInfo(), "TfrxReportComponent");
    AddOrFindClass(s, TfrxDialogControl::staticClassInfo(), "TfrxReportComponent")
        ->AddMethod("procedure SetFocus", callMethod);
    AddOrFindClass(s, TfrxFrame::staticClassInfo(), "TPersistent");
    AddOrFindClass(s, TfrxView::staticClassInfo(), "TfrxReportComponent")->AddProperty("TagStr", "String", getProp, setProp);
    AddOrFindClass(s, TfrxShapeView::staticClassInfo(), "TfrxView");
    AddOrFindClass(s, TfrxStretcheable::staticClassInfo(), "TfrxView")
        ->AddMethod("function CalcHeight: Extended", callMethod);
    AddOrFindClass(s, TfrxHighlight::staticClassInfo(), "TPersistent");
    AddOrFindClass(s, TfrxFormat::staticClassInfo(), "TPersistent");

    c = AddOrFindClass(s, TfrxCustomMemoView::staticClassInfo(), "TfrxStretcheable");
    c->AddMethod("function CalcWidth: Extended", callMethod);
    c->AddProperty("Text", "String", getProp, setProp);
    c->AddProperty("Lines", "TWideStrings", getProp, setProp);
    c->AddProperty("Value", "Variant", getProp);
    AddOrFindClass(s, TfrxMemoView::staticClassInfo(), "TfrxCustomMemoView");
    AddOrFindClass(s, TfrxSysMemoView::staticClassInfo(), "TfrxCustomMemoView");
    AddOrFindClass(s, TfrxDMPMemoView::staticClassInfo(), "TfrxCustomMemoView");
    AddOrFindClass(s, TfrxCustomLineView::staticClassInfo(), "TfrxStretcheable");
    AddOrFindClass(s, TfrxLineView::staticClassInfo(), "TfrxCustomLineView");
    AddOrFindClass(s, TfrxDMPLineView::staticClassInfo(), "TfrxCustomLineView");
    AddOrFindClass(s, TfrxDMPCommand::staticClassInfo(), "TfrxView");
    AddOrFindClass(s, TfrxPictureView::staticClassInfo(), "TfrxView")
        ->AddMethod("procedure LoadFromFile(filename: String)", callMethod);
    AddOrFindClass(s, TfrxSubreport::staticClassInfo(), "TfrxView");

    // No step of the engine marks a band as running over: it reads false.
    AddOrFindClass(s, TfrxBand::staticClassInfo(), "TfrxReportComponent")
        ->AddProperty("Overflow", "Boolean", [](TObject *o, const ClassInfo *, const QByteArray &) {
            self<TfrxBand>(o);
            return Variant(false);
        });
    for (const ClassInfo *band : {&TfrxDataBand::staticClassInfo(), &TfrxHeader::staticClassInfo(),
                                  &TfrxFooter::staticClassInfo()})
        AddOrFindClass(s, *band, "TfrxBand");
    for (const ClassInfo *data :
         {&TfrxMasterData::staticClassInfo(), &TfrxDetailData::staticClassInfo(),
          &TfrxSubdetailData::staticClassInfo(), &TfrxDataBand4::staticClassInfo(),
          &TfrxDataBand5::staticClassInfo(), &TfrxDataBand6::staticClassInfo()})
        AddOrFindClass(s, *data, "TfrxDataBand");
    for (const ClassInfo *band :
         {&TfrxPageHeader::staticClassInfo(), &TfrxPageFooter::staticClassInfo(),
          &TfrxColumnHeader::staticClassInfo(), &TfrxColumnFooter::staticClassInfo(),
          &TfrxGroupHeader::staticClassInfo(), &TfrxGroupFooter::staticClassInfo(),
          &TfrxReportTitle::staticClassInfo(), &TfrxReportSummary::staticClassInfo(),
          &TfrxChild::staticClassInfo(), &TfrxOverlay::staticClassInfo()})
        AddOrFindClass(s, *band, "TfrxBand");

    AddOrFindClass(s, TfrxPage::staticClassInfo(), "TfrxComponent");
    AddOrFindClass(s, TfrxReportPage::staticClassInfo(), "TfrxPage");
    c = AddOrFindClass(s, TfrxDialogPage::staticClassInfo(), "TfrxPage");
    c->AddMethod("function ShowModal: Integer", callMethod);
    c->AddProperty("ModalResult", "Integer", getProp, setProp);
    AddOrFindClass(s, TfrxDMPPage::staticClassInfo(), "TfrxReportPage");
    for (const ClassInfo *options :
         {&TfrxEngineOptions::staticClassInfo(), &TfrxPrintOptions::staticClassInfo(),
          &TfrxPreviewOptions::staticClassInfo(), &TfrxReportOptions::staticClassInfo()})
        AddOrFindClass(s, *options, "TPersistent");
    AddOrFindClass(s, TfrxVariable::staticClassInfo(), "TCollectionItem");
    AddOrFindClass(s, TfrxVariables::staticClassInfo(), "TCollection")
        ->AddDefaultProperty("Variables", "String", "Variant", callMethod);

    c = AddOrFindClass(s, TfrxReport::staticClassInfo(), "TfrxComponent");
    for (const char *syntax : {"function Calc(const Expr: String): Variant",
                               "function GetDataset(const Alias: String): TfrxDataset",
                               "function LoadFromFile(const FileName: String): Boolean",
                               "procedure SaveToFile(const FileName: String)", "procedure ShowReport"})
        c->AddMethod(syntax, callMethod);
    c->AddProperty("Terminated", "Boolean", getProp, setProp);
    c->AddProperty("Variables", "TfrxVariables", getProp);

    c = AddOrFindClass(s, TfrxCustomEngine::staticClassInfo(), "TPersistent");
    for (const char *syntax :
         {"procedure AddAnchor(const Text: String)", "procedure NewPage", "procedure NewColumn",
          "procedure ShowBand(Band: TfrxBand)", "procedure StopReport", "function FreeSpace: Extended",
          "function GetAnchorPage(const Text: String): Integer"})
        c->AddMethod(syntax, callMethod);
    AddOrFindClass(s, TfrxEngine::staticClassInfo(), "TfrxCustomEngine");

    c = AddOrFindClass(s, TfrxCustomOutline::staticClassInfo(), "TPersistent");
    for (const char *syntax : {"procedure AddItem(const Text: String)", "procedure LevelRoot", "procedure LevelUp"})
        c->AddMethod(syntax, callMethod);
    AddOrFindClass(s, TfrxOutline::staticClassInfo(), "TfrxCustomOutline");
}

// ---------------------------------------------------------------- functions

void addFunctions(TfsScript &s)
{
    const auto datePart = [](TObject *, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
        const platform::DateTimeParts date = platform::decodeDateTime(m.GetParam(0).toDouble());
        return Variant(name == "DAYOF" ? date.day : name == "MONTHOF" ? date.month : date.year);
    };
    s.AddMethod("function DayOf(Date: TDateTime): Integer", datePart, "ctDate");
    s.AddMethod("function MonthOf(Date: TDateTime): Integer", datePart, "ctDate");
    s.AddMethod("function YearOf(Date: TDateTime): Integer", datePart, "ctDate");
    // Declarations for function lists; the report's own versions answer.
    const auto placeholder = [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        return Variant(0);
    };
    s.AddMethod("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", placeholder, "ctOther");
    for (const char *syntax : {"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                               "function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                               "function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                               "function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                               "function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant"})
        s.AddMethod(syntax, placeholder, "ctAggregate");
}

} // namespace

TfrxReportClassesModule::TfrxReportClassesModule(TfsScript *script) : TfsRTTIModule(script)
{
    TfsScript &s = *script;
    addConstants(s);
    addEnumerations(s);
    addClasses(s, *this);
    addFunctions(s);
}

TfrxReportClassesModule::~TfrxReportClassesModule() = default;

TList *TfrxReportClassesModule::ObjectList(const TObject *component, bool all)
{
    auto &list = lists_[{component, all}];
    if (!list)
        list = std::make_unique<TList>();
    list->Clear();
    if (const auto *c = dynamic_cast<const TfrxComponent *>(component)) {
        const std::vector<TfrxComponent *> objects = all ? c->AllObjects() : c->Objects();
        for (TfrxComponent *object : objects)
            list->Add(reinterpret_cast<void *>(static_cast<intptr_t>(object->handle())));
    }
    return list.get();
}

void RegisterReportClassesModule(script::ScriptLibrary &library)
{
    library.RegisterRTTIModule(script::TfsModuleSlot::ReportClasses, [](TfsScript *s) -> script::TfsRTTIModule * {
        return new TfrxReportClassesModule(s);
    });
}

} // namespace xmlreports
