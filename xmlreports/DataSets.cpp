/*
 * Implements data sets as event-driven record cursors listed in their library's shared list, plus
 * the report-side collections and links that refer to them. A set adds itself to that list on
 * construction and removes itself on destruction, and FindDataSet searches the list under its
 * lock. Field reads go through pinnedOr, which serves a pinned TfrxRecordCopy made by CopyRecord
 * instead of the live record. TfrxDataSetItem and DataSetLink hold a set pointer plus a user name
 * and register free notifications for the set. The class metadata that drives property streaming
 * is built at the end.
 */
#include "xmlreports/DataSets.h"

#include "platform/TextCodec.h"
#include "platform/classlib/Properties.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlReportLibrary.h"

#include <algorithm>
#include <mutex>

namespace xmlreports {

using namespace platform::classlib;

namespace {

// Folds only ASCII a–z to upper case. Any other character, Cyrillic included, must match exactly,
// and strings of different lengths never match.
bool asciiSame(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        const auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (up(x) != up(y))
            return false;
    }
    return true;
}

} // namespace

TfrxDataSet::TfrxDataSet(TComponent *owner) : TfrxDialogComponent(owner)
{
    list();
}

TfrxDataSet::TfrxDataSet(XmlReportLibrary &library, TComponent *owner) : TfrxDialogComponent(library, owner)
{
    list();
}

void TfrxDataSet::list()
{
    // The list is remembered so the destructor removes the set from the same list it was added to.
    // With no library the set is listed nowhere, and the destructor does nothing.
    listedIn_ = Library();
    if (listedIn_)
        listedIn_->DataSets.Add(this);
}

TfrxDataSet::~TfrxDataSet()
{
    if (listedIn_)
        listedIn_->DataSets.Remove(this);
}

void TfrxDataSet::SetUserName(const QString &name)
{
    // The check comes before the assignment, so userName_ keeps its old value when the exception
    // is thrown.
    if (platform::trimBlank(name).isEmpty())
        throw ReportException(LibraryText(Library(), QStringLiteral("prInvProp")));
    userName_ = name;
}

void TfrxDataSet::SetName(const QString &name)
{
    // Decided before the base SetName changes Name(). Renaming Data1 to Orders while the user name
    // is Data1 makes it Orders, but a user name of Customers stays.
    const bool follow = !name.isEmpty() && (userName_.isEmpty() || userName_ == Name());
    TfrxDialogComponent::SetName(name);
    if (follow)
        userName_ = name;
}

void TfrxDataSet::Open()
{
    if (OnOpen)
        OnOpen(this);
}

void TfrxDataSet::Close()
{
    if (OnClose)
        OnClose(this);
}

void TfrxDataSet::First()
{
    // RecNo is reset before OnFirst runs, so the handler sees record 0.
    RecNo = 0;
    if (OnFirst)
        OnFirst(this);
}

void TfrxDataSet::Next()
{
    ++RecNo;
    // With a counted range, OnNext stops firing once RecNo reaches RangeEndCount. With
    // RangeEndCount 3, the moves to 1 and 2 fire it and the move to 3 does not.
    if (!(RangeEnd == reCount && RecNo >= RangeEndCount) && OnNext)
        OnNext(this);
}

void TfrxDataSet::Prior()
{
    --RecNo;
    if (OnPrior)
        OnPrior(this);
}

bool TfrxDataSet::Eof() const
{
    // The default end test covers only the counted range. OnCheckEOF receives this value by
    // reference and may change it; the const_cast lets it receive a non-const sender.
    bool eof = RangeEnd == reCount && RecNo >= RangeEndCount;
    if (OnCheckEOF)
        OnCheckEOF(const_cast<TfrxDataSet *>(this), eof);
    return eof;
}

int TfrxDataSet::RecordCount() const
{
    // A count is known only for a range that starts at the first record and ends after
    // RangeEndCount records; every other range reports 0.
    return RangeBegin == rbFirst && RangeEnd == reCount ? RangeEndCount : 0;
}

const TfrxRecordCopy::Field *TfrxRecordCopy::find(const QString &name) const
{
    for (const Field &f : fields)
        if (platform::ansiSameText(f.name, name))
            return &f;
    return nullptr;
}

template <class T, class Read>
T TfrxDataSet::pinnedOr(const QString &field, T TfrxRecordCopy::Field::*copied, Read read) const
{
    if (!pinned_)
        return read();
    if (const TfrxRecordCopy::Field *f = pinned_->find(field))
        return f->*copied;
    // A field not copied: read at the copy's record number.
    auto *self = const_cast<TfrxDataSet *>(this);
    // Back's destructor restores the saved RecNo after read() returns or throws, so the live
    // cursor position is left unchanged.
    const int now = RecNo;
    self->RecNo = pinned_->recNo;
    struct Back {
        TfrxDataSet *set;
        int recNo;
        ~Back() { set->RecNo = recNo; }
    } back{self, now};
    return read();
}

Variant TfrxDataSet::Value(const QString &field) const
{
    return pinnedOr(field, &TfrxRecordCopy::Field::value, [&] { return FieldValue(field); });
}

QString TfrxDataSet::DisplayText(const QString &field) const
{
    return pinnedOr(field, &TfrxRecordCopy::Field::text, [&] { return FieldDisplayText(field); });
}

QByteArray TfrxDataSet::BlobData(const QString &field) const
{
    return pinnedOr(field, &TfrxRecordCopy::Field::blob, [&] { return FieldBlobData(field); });
}

std::shared_ptr<const TfrxRecordCopy> TfrxDataSet::CopyRecord() const
{
    // Fields are read through the Field* methods rather than Value, so taking a copy while another
    // is pinned still reads the live record.
    auto copy = std::make_shared<TfrxRecordCopy>();
    copy->recNo = RecNo;
    QStringList names;
    GetFieldList(names);
    copy->fields.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names) {
        TfrxRecordCopy::Field f{name, FieldValue(name), FieldDisplayText(name), {}};
        // Bytes are read only for fields IsBlobField reports; other fields keep an empty array.
        if (IsBlobField(name))
            f.blob = FieldBlobData(name);
        copy->fields.push_back(std::move(f));
    }
    return copy;
}

bool TfrxDataSet::HasField(const QString &name) const
{
    QStringList list;
    GetFieldList(list);
    // Fetches the whole field list on every call. Matching uses ansiSameText, unlike the
    // ASCII-only folding of FindByUserName.
    return std::any_of(list.begin(), list.end(), [&](const QString &f) { return platform::ansiSameText(f, name); });
}

// fields_ is created here and deleted in the destructor; SetFields copies into it and does not
// take the given list.
TfrxUserDataSet::TfrxUserDataSet(TComponent *owner) : TfrxDataSet(owner), fields_(new TStringList) {}

TfrxUserDataSet::TfrxUserDataSet(XmlReportLibrary &library, TComponent *owner)
    : TfrxDataSet(library, owner), fields_(new TStringList)
{
}

TfrxUserDataSet::~TfrxUserDataSet()
{
    delete fields_;
}

bool TfrxUserDataSet::Eof() const
{
    // With no handler and RangeEnd reLast or reCurrent, Eof is true at once, so no row is read.
    // With reCount, the base count test decides.
    if (!OnCheckEOF && RangeEnd != reCount)
        return true;
    return TfrxDataSet::Eof();
}

Variant TfrxUserDataSet::FieldValue(const QString &field) const
{
    // The value starts null, so any field the handler leaves untouched, or every field when there
    // is no handler, reads as null.
    Variant v = Variant::null();
    if (OnGetValue)
        OnGetValue(field, v);
    return v;
}

QString TfrxUserDataSet::FieldDisplayText(const QString &field) const
{
    // Without a handler the text is empty, not the string form of a null Variant.
    if (!OnGetValue)
        return {};
    return FieldValue(field).toString();
}

void TfrxUserDataSet::GetFieldList(QStringList &list) const
{
    list.clear();
    for (int i = 0; i < fields_->Count(); ++i)
        list << fields_->Get(i);
}

void TfrxDataSetItem::SetDataSet(TfrxDataSet *dataSet)
{
    dataSet_ = dataSet;
    // The name is copied now, so DataSetName has a value to fall back on whenever no set is
    // linked.
    name_ = dataSet ? dataSet->UserName() : QString();
    watch();
}

// The report hears of the data set's end and drops the entry, so no entry
// points at a freed data set.
void TfrxDataSetItem::watch()
{
    // A notification is registered only when the item sits in a TfrxReportDataSets that has a
    // report.
    auto *sets = dynamic_cast<TfrxReportDataSets *>(Collection());
    if (dataSet_ && sets && sets->Report())
        sets->Report()->FreeNotification(dataSet_);
}

QString TfrxDataSetItem::DataSetName() const
{
    return dataSet_ ? dataSet_->UserName() : name_;
}

void TfrxDataSetItem::SetDataSetName(const QString &name)
{
    name_ = name;
    auto *sets = dynamic_cast<TfrxReportDataSets *>(Collection());
    // The current pointer stays when the name is not found or there is no library, and it becomes
    // null for an empty name.
    dataSet_ = FindDataSet(dataSet_, name, sets ? sets->Report() : nullptr);
    watch();
}

TfrxReportDataSets::TfrxReportDataSets(TfrxComponent *report)
    : TCollection(TfrxDataSetItem::staticClassInfo()), report_(report)
{
}

void TfrxReportDataSets::Initialize()
{
    // Items whose set is null are skipped; Finalize walks the items in the same order.
    for (int i = 0; i < Count(); ++i)
        if (TfrxDataSet *ds = Items(i)->DataSet())
            ds->Initialize();
}

void TfrxReportDataSets::Finalize()
{
    for (int i = 0; i < Count(); ++i)
        if (TfrxDataSet *ds = Items(i)->DataSet())
            ds->Finalize();
}

TfrxDataSetItem *TfrxReportDataSets::Find(const TfrxDataSet *dataSet) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataSet() == dataSet)
            return Items(i);
    return nullptr;
}

TfrxDataSetItem *TfrxReportDataSets::FindByUserName(QStringView name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataSet() && asciiSame(Items(i)->DataSet()->UserName(), name))
            return Items(i);
    return nullptr;
}

TfrxDataSet *FindDataSet(TfrxDataSet *current, const QString &userName, TfrxComponent *report)
{
    // An empty name unlinks even when a current set is given.
    if (userName.isEmpty())
        return nullptr;
    XmlReportLibrary *library = report ? report->Library() : nullptr;
    if (!library)
        return current;
    TfrxGlobalDataSetList &sets = library->DataSets;
    // The list stays locked for the whole search, and Unlock's destructor releases it on every
    // return path.
    sets.Lock();
    struct Unlock {
        TfrxGlobalDataSetList &sets;
        ~Unlock() { sets.Unlock(); }
    } unlock{sets};
    for (TfrxDataSet *ds : sets.Items()) {
        if (!platform::ansiSameText(ds->UserName(), userName))
            continue;
        auto *owner = dynamic_cast<TfrxComponent *>(ds->Owner());
        // When searching from a report, sets owned by a different report are skipped, so two
        // reports may each hold a set of the same user name. Sets owned by anything that is not a
        // report stay visible to all.
        if (report->IsReport() && owner && owner->IsReport() && owner != report)
            continue;
        return ds;
    }
    return current;
}

void TfrxVariable::Assign(const TPersistent *source)
{
    // Only Name and Value are copied from another variable; any other source goes to the base
    // Assign.
    if (auto *v = dynamic_cast<const TfrxVariable *>(source)) {
        Name = v->Name;
        Value = v->Value;
        return;
    }
    TCollectionItem::Assign(source);
}

TfrxVariables::TfrxVariables() : TCollection(TfrxVariable::staticClassInfo()) {}

int TfrxVariables::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (platform::ansiSameText(Items(i)->Name, name))
            return i;
    return -1;
}

Variant TfrxVariables::Variables(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? Variant::null() : Items(i)->Value;
}

void TfrxVariables::SetVariable(const QString &name, const Variant &value)
{
    const int i = IndexOf(name);
    // A new item is added only when no name matches. An existing item keeps its original spelling,
    // and only its Value changes.
    TfrxVariable *v = i < 0 ? Add() : Items(i);
    if (i < 0)
        v->Name = name;
    v->Value = value;
}

namespace {

// Listed in the enums' declaration order, so each name's index equals its enumerator's value.
const char *const kRangeBeginNames[] = {"rbFirst", "rbCurrent"};
constexpr TypeInfo tiRangeBegin{"TfrxRangeBegin", Kind::Enum, kRangeBeginNames};
const char *const kRangeEndNames[] = {"reLast", "reCurrent", "reCount"};
constexpr TypeInfo tiRangeEnd{"TfrxRangeEnd", Kind::Enum, kRangeEndNames};
constexpr TypeInfo tiCheckEOFEvent{"TfrxCheckEOFEvent", Kind::Method};
constexpr TypeInfo tiUserDataSetGetValue{"TfrxUserDataSetGetValue", Kind::Method};
constexpr TypeInfo tiStringList{"TStringList", Kind::Class, {}, nullptr, &TStringList::staticClassInfo};

} // namespace

const ClassInfo &TfrxDataSet::staticClassInfo()
{
    // These entries decide which members stream and their defaults. RecNo, OpenDataSource,
    // CloseDataSource, OnOpen and OnClose are not listed.
    static const PropInfo props[] = {
        field<&TfrxDataSet::Enabled>("Enabled", tiBoolean).defaultsTo(1),
        field<&TfrxDataSet::RangeBegin>("RangeBegin", tiRangeBegin).defaultsTo(rbFirst),
        field<&TfrxDataSet::RangeEnd>("RangeEnd", tiRangeEnd).defaultsTo(reLast),
        field<&TfrxDataSet::RangeEndCount>("RangeEndCount", tiInteger).defaultsTo(0),
        property<&TfrxDataSet::UserName, &TfrxDataSet::SetUserName>("UserName", tiString),
        event<&TfrxDataSet::OnCheckEOF>("OnCheckEOF", tiCheckEOFEvent),
        event<&TfrxDataSet::OnFirst>("OnFirst", tiNotifyEvent),
        event<&TfrxDataSet::OnNext>("OnNext", tiNotifyEvent),
        event<&TfrxDataSet::OnPrior>("OnPrior", tiNotifyEvent),
    };
    static const ClassInfo info = makeClassInfo<TfrxDataSet, TfrxDialogComponent>("TfrxDataSet", props);
    return info;
}

const ClassInfo &TfrxUserDataSet::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxUserDataSet::Fields, &TfrxUserDataSet::SetFields>("Fields", tiStringList),
        event<&TfrxUserDataSet::OnGetValue>("OnGetValue", tiUserDataSetGetValue),
    };
    static const ClassInfo info = makeClassInfo<TfrxUserDataSet, TfrxDataSet>("TfrxUserDataSet", props);
    return info;
}

const ClassInfo &TfrxDataSetItem::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxDataSetItem::DataSet, &TfrxDataSetItem::SetDataSet>("DataSet", tiDataSetRef),
        property<&TfrxDataSetItem::DataSetName, &TfrxDataSetItem::SetDataSetName>("DataSetName", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxDataSetItem, TCollectionItem>("TfrxDataSetItem", props);
    return info;
}

const ClassInfo &TfrxReportDataSets::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxReportDataSets, TCollection>("TfrxReportDataSets", {});
    return info;
}

const ClassInfo &TfrxVariable::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxVariable::Name>("Name", tiString),
        field<&TfrxVariable::Value>("Value", tiVariant),
    };
    static const ClassInfo info = makeClassInfo<TfrxVariable, TCollectionItem>("TfrxVariable", props);
    return info;
}

const ClassInfo &TfrxVariables::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxVariables, TCollection>("TfrxVariables", {});
    return info;
}

void RegisterDataSetClasses()
{
    registerClass(TfrxDataSet::staticClassInfo());
    registerClass(TfrxUserDataSet::staticClassInfo());
    registerClass(TfrxDataSetItem::staticClassInfo());
    registerClass(TfrxVariable::staticClassInfo());
}

// ---------------------------------------------------------------- link

void DataSetLink::Release(TComponent &holder)
{
    // The set stops notifying this holder before the pointer is dropped.
    if (dataSet_)
        holder.RemoveFreeNotification(dataSet_);
    dataSet_ = nullptr;
}

void DataSetLink::link(TComponent &holder, TfrxDataSet *dataSet)
{
    // The old set stops notifying the holder only when it differs from the new one.
    if (dataSet_ && dataSet_ != dataSet)
        holder.RemoveFreeNotification(dataSet_);
    dataSet_ = dataSet;
    if (dataSet_)
        holder.FreeNotification(dataSet_);
}

void DataSetLink::SetDataSet(TComponent &holder, TfrxDataSet *dataSet)
{
    link(holder, dataSet);
    // The user name is copied at link time, but DataSetName prefers the live set's name while one
    // is linked.
    name_ = dataSet ? dataSet->UserName() : QString();
}

QString DataSetLink::DataSetName() const
{
    return dataSet_ ? dataSet_->UserName() : name_;
}

void DataSetLink::SetDataSetName(TComponent &holder, const QString &name, TfrxComponent *report)
{
    name_ = name;
    // The search starts from the current set, so an unmatched name keeps the current link while
    // name_ still changes.
    link(holder, FindDataSet(dataSet_, name, report));
}

} // namespace xmlreports
