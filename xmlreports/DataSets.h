#pragma once
// Row sources of reports and the report's lists of data sets and
// variables. Every data set alive in a report library is in the library's
// list under its own lock, so a report finds a data set by user name
// wherever it sits.

#include "platform/Variant.h"
#include "platform/classlib/Types.h"
#include "xmlreports/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace xmlreports {

using platform::Variant;
using platform::classlib::TCollection;
using platform::classlib::TCollectionItem;
using platform::classlib::TStringList;

enum TfrxRangeBegin { rbFirst, rbCurrent };
enum TfrxRangeEnd { reLast, reCurrent, reCount };
enum TfrxFieldType { fftNumeric, fftString, fftBoolean };

// One record of a data set as it was copied: each field's value, display
// text and, for a large binary field, its bytes.
struct TfrxRecordCopy {
    struct Field {
        QString name;
        Variant value;
        QString text;
        QByteArray blob;
    };
    std::vector<Field> fields;
    // The set's record number then: a set of the host's events answers a
    // field it did not list by it.
    int recNo = 0;
    // By name, letter case ignored; none for a field not copied.
    const Field *find(const QString &name) const;
};

class TfrxDataSet : public TfrxDialogComponent {
    TOLVANE_CLASSINFO
public:
    // Made under a parent: in the parent's library, when it has one.
    explicit TfrxDataSet(TComponent *owner = nullptr);
    // Made by a host: in the library's list, whatever owns it.
    explicit TfrxDataSet(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxDataSet() override;

    bool Enabled = true;
    TfrxRangeBegin RangeBegin = rbFirst;
    TfrxRangeEnd RangeEnd = reLast;
    int RangeEndCount = 0;
    int RecNo = 0;
    bool OpenDataSource = true;
    bool CloseDataSource = false;
    std::function<void(TObject *, bool &)> OnCheckEOF;
    platform::classlib::TNotifyEvent OnFirst, OnNext, OnPrior, OnOpen, OnClose;

    const QString &UserName() const { return userName_; }
    // Empty after trimming: the text of "prInvProp", the name unchanged.
    virtual void SetUserName(const QString &name);
    // UserName follows a new name while it is empty or equal to the old.
    void SetName(const QString &name) override;

    // A field of the current record (of the record pinned, while one is).
    QString DisplayText(const QString &field) const;
    Variant Value(const QString &field) const;
    // The bytes of a large binary field (a picture's file form).
    QByteArray BlobData(const QString &field) const;
    virtual int DisplayWidth(const QString &) const { return 10; }
    virtual TfrxFieldType FieldType(const QString &) const { return fftNumeric; }
    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void Open();
    virtual void Close();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof() const;
    virtual int FieldsCount() const { return 0; }
    virtual bool IsBlobField(const QString &) const { return false; }
    virtual int RecordCount() const;
    virtual void GetFieldList(QStringList &list) const { list.clear(); }
    bool HasField(const QString &name) const;

    // The fields of the current record (those GetFieldList names), as they
    // read now.
    std::shared_ptr<const TfrxRecordCopy> CopyRecord() const;
    // While a copy is pinned, the fields read from it (a field it lacks from
    // the set at the record number of the copy): what is printed for a sheet
    // once the sheet is done shows the record the sheet began with. None
    // unpins.
    void PinRecord(std::shared_ptr<const TfrxRecordCopy> copy) { pinned_ = std::move(copy); }
    const std::shared_ptr<const TfrxRecordCopy> &PinnedRecord() const { return pinned_; }

    // The report whose engine walks the rows now (its handlers run between
    // them), else none: a script may not free the set under the loop.
    TfrxComponent *WalkedBy() const { return walkedBy_; }

protected:
    // The current record's fields, as each kind of set reads them.
    virtual QString FieldDisplayText(const QString &) const { return {}; }
    virtual Variant FieldValue(const QString &) const { return Variant::null(); }
    virtual QByteArray FieldBlobData(const QString &) const { return {}; }

private:
    friend class TfrxDataSetWalk;
    // The field of the pinned copy, else as `read` reads it (a field the
    // copy lacks at the copy's record number).
    template <class T, class Read>
    T pinnedOr(const QString &field, T TfrxRecordCopy::Field::*copied, Read read) const;
    void list();
    QString userName_;
    std::shared_ptr<const TfrxRecordCopy> pinned_;
    // The library whose list holds the set.
    XmlReportLibrary *listedIn_ = nullptr;
    TfrxComponent *walkedBy_ = nullptr;
    int walks_ = 0;
};

// Marks a data set as walked by the report's engine for its lifetime
// (loops over the same set may nest).
class TfrxDataSetWalk {
public:
    TfrxDataSetWalk(TfrxDataSet *dataSet, TfrxComponent *report) : dataSet_(dataSet)
    {
        if (dataSet_ && dataSet_->walks_++ == 0)
            dataSet_->walkedBy_ = report;
    }
    ~TfrxDataSetWalk()
    {
        if (dataSet_ && --dataSet_->walks_ == 0)
            dataSet_->walkedBy_ = nullptr;
    }
    TfrxDataSetWalk(const TfrxDataSetWalk &) = delete;
    TfrxDataSetWalk &operator=(const TfrxDataSetWalk &) = delete;

private:
    TfrxDataSet *dataSet_;
};

// Rows from the host's events.
class TfrxUserDataSet : public TfrxDataSet {
    TOLVANE_CLASSINFO
public:
    explicit TfrxUserDataSet(TComponent *owner = nullptr);
    explicit TfrxUserDataSet(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxUserDataSet() override;
    TStringList *Fields() const { return fields_; }
    void SetFields(TStringList *list) { fields_->Assign(list); }
    std::function<void(const QString &field, Variant &value)> OnGetValue;

    int FieldsCount() const override { return fields_->Count(); }
    void GetFieldList(QStringList &list) const override;
    // Only the host knows where its rows end: when nothing answers
    // OnCheckEOF and the range does not end after a count, the rows have
    // ended (else a band over them would print without end).
    bool Eof() const override;

protected:
    Variant FieldValue(const QString &field) const override;
    QString FieldDisplayText(const QString &field) const override;

private:
    TStringList *fields_;
};

// The data set a report uses, by reference and by user name.
class TfrxDataSetItem : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    using TCollectionItem::TCollectionItem;
    TfrxDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TfrxDataSet *dataSet);
    QString DataSetName() const;
    void SetDataSetName(const QString &name);

private:
    void watch();
    TfrxDataSet *dataSet_ = nullptr;
    QString name_;
};

class TfrxReportDataSets : public TCollection {
    TOLVANE_CLASSINFO
public:
    explicit TfrxReportDataSets(TfrxComponent *report = nullptr);
    TfrxComponent *Report() const { return report_; }
    TfrxDataSetItem *Items(int index) const { return static_cast<TfrxDataSetItem *>(TCollection::Items(index)); }
    TfrxDataSetItem *Add() { return static_cast<TfrxDataSetItem *>(TCollection::Add()); }
    void Initialize();
    void Finalize();
    TfrxDataSetItem *Find(const TfrxDataSet *dataSet) const;
    // ASCII letter case ignored.
    TfrxDataSetItem *FindByUserName(QStringView name) const;

private:
    TfrxComponent *report_;
};

// The data set of that user name (letter case ignored, Cyrillic too) in the
// list of the report's library; a report does not see another report's data
// sets. Without a name none, without a report (or one in no library) or a
// match the current one.
TfrxDataSet *FindDataSet(TfrxDataSet *current, const QString &userName, TfrxComponent *report);

// The data set an object reads, by reference and by user name: setting the
// set copies its user name, setting the name looks the set up in the
// object's report; the name reads as the set's while one is linked. The
// holder passes its removal notifications on (Forget), so a freed set
// unlinks itself, and lets the set go when it is freed itself (Release):
// the link keeps no reference to it, a word less in every view.
class DataSetLink {
public:
    DataSetLink() = default;
    DataSetLink(const DataSetLink &) = delete;
    DataSetLink &operator=(const DataSetLink &) = delete;
    TfrxDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TComponent &holder, TfrxDataSet *dataSet);
    QString DataSetName() const;
    void SetDataSetName(TComponent &holder, const QString &name, TfrxComponent *report);
    // The component was freed: the link goes when it was the set.
    void Forget(const TComponent *component)
    {
        if (component == dataSet_)
            dataSet_ = nullptr;
    }
    // The holder is being freed: the set forgets it.
    void Release(TComponent &holder);

private:
    void link(TComponent &holder, TfrxDataSet *dataSet);
    TfrxDataSet *dataSet_ = nullptr;
    QString name_;
};

class TfrxVariable : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    using TCollectionItem::TCollectionItem;
    QString Name;
    Variant Value = Variant::null();
    void Assign(const TPersistent *source) override;
};

class TfrxVariables : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxVariables();
    TfrxVariable *Add() { return static_cast<TfrxVariable *>(TCollection::Add()); }
    TfrxVariable *Items(int index) const { return static_cast<TfrxVariable *>(TCollection::Items(index)); }
    // Letter case ignored (Cyrillic too); -1.
    int IndexOf(const QString &name) const;
    // Null for a name that is not there.
    Variant Variables(const QString &name) const;
    // Replaces the first of that name or appends.
    void SetVariable(const QString &name, const Variant &value);
};

void RegisterDataSetClasses();

} // namespace xmlreports
