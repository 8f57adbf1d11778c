#pragma once
// Export filters: components that take the prepared pages object by object
// (ShowModal when ShowDialog is on, Start, then per page StartPage,
// ExportObject for each object, FinishPage, and Finish at the end). Every
// filter alive that was made in a report library is in the library's
// export-filter registry, from which the preview builds its export list: a
// filter enters it when made and leaves it when freed. A filter the
// registry makes for itself (a working copy of a listed filter) does not
// enter it, nor does one made in no library.

#include "platform/classlib/Classes.h"

#include <QString>

namespace xmlreports {

using platform::classlib::TCollection;
using platform::classlib::TCollectionItem;
using platform::classlib::TComponent;
using platform::classlib::TStream;

class TfrxReportComponent;
class TfrxComponent;
class TfrxReport;
class XmlReportLibrary;

class TfrxCustomExportFilter : public TComponent {
    TOLVANE_CLASSINFO
public:
    // A filter in no library: it is in no registry and its texts are their
    // keys.
    explicit TfrxCustomExportFilter(TComponent *owner = nullptr);
    explicit TfrxCustomExportFilter(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxCustomExportFilter() override;

    // A filter the library's registry makes: it does not list itself.
    template <class T>
    static T *CreateNoRegister(XmlReportLibrary &library)
    {
        struct Making {
            XmlReportLibrary &library;
            explicit Making(XmlReportLibrary &l) : library(l) { setMakingUnlisted(library, true); }
            ~Making() { setMakingUnlisted(library, false); }
        } making(library);
        return new T(library);
    }
    XmlReportLibrary *Library() const { return library_; }

    bool ShowDialog = true;
    QString FileName;
    bool ExportNotPrintable = false;
    bool UseFileCache = true;
    QString DefaultPath;
    bool ShowProgress = true;
    // Where the pages go when the caller gives a stream (not the file).
    TStream *Stream = nullptr;
    // Run by another filter (which shows the dialog and progress itself).
    bool Slave = false;
    // The report whose pages go out (set by the export itself).
    TfrxReport *Report = nullptr;
    // The pages to export: the one the preview shows, or those of the page
    // list ("1,3,5-12"; empty: all).
    bool CurPage = false;
    QString PageNumbers;
    // The save dialog's filter text and default extension (with the dot).
    QString FilterDesc;
    QString DefaultExt;
    bool MadeByRegistry() const { return noRegister_; }

    // The menu text of the filter.
    virtual QString Description() const { return {}; }
    // The filter's dialog: 1 (OK) here.
    virtual int ShowModal() { return 1; }
    virtual bool Start() { return true; }
    virtual void ExportObject(TfrxComponent *object) = 0;
    virtual void Finish() {}
    virtual void FinishPage(TfrxComponent *, int) {}
    virtual void StartPage(TfrxComponent *, int) {}

private:
    static void setMakingUnlisted(XmlReportLibrary &library, bool on);
    XmlReportLibrary *library_;
    bool noRegister_;
};

class TfrxExportFilterItem : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    using TCollectionItem::TCollectionItem;
    TfrxCustomExportFilter *Filter = nullptr; // not owned
};

class TfrxExportFilterCollection : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxExportFilterCollection();
    // Nothing for none or for a filter already listed; otherwise appended.
    void Register(TfrxCustomExportFilter *filter);
    // Every entry of the filter goes.
    void Unregister(TfrxCustomExportFilter *filter);
    TfrxExportFilterItem *GetItem(int index) const { return static_cast<TfrxExportFilterItem *>(Items(index)); }
};

} // namespace xmlreports
