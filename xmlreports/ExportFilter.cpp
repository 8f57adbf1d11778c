/*
 * Keeps each report library's export-filter registry up to date as filters are made and freed. A
 * filter made in a library copies the library's MakingUnlistedFilter flag into noRegister_. Unless
 * that flag is set, the filter registers itself, and it unregisters in its destructor.
 * CreateNoRegister raises the flag only while it constructs the filter, so registry-made copies
 * stay out of the list. The registry holds non-owning Filter pointers: Register ignores duplicates
 * and Unregister drops every entry.
 */
#include "xmlreports/ExportFilter.h"

#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/XmlReportLibrary.h"

namespace xmlreports {

using namespace platform::classlib;

void TfrxCustomExportFilter::setMakingUnlisted(XmlReportLibrary &library, bool on)
{
    // Read once, by the library constructor below; CreateNoRegister's guard sets it before `new
    // T(library)` and clears it afterwards, even if the constructor throws.
    library.MakingUnlistedFilter = on;
}

TfrxCustomExportFilter::TfrxCustomExportFilter(TComponent *owner)
    : TComponent(owner), library_(nullptr), noRegister_(false)
{
}

TfrxCustomExportFilter::TfrxCustomExportFilter(XmlReportLibrary &library, TComponent *owner)
    : TComponent(owner), library_(&library), noRegister_(library.MakingUnlistedFilter)
{
    if (!noRegister_)
        library.ExportFilters.Register(this);
}

TfrxCustomExportFilter::~TfrxCustomExportFilter()
{
    // Also for one the registry made: an entry someone added by hand must
    // not outlive the filter.
    if (library_)
        library_->ExportFilters.Unregister(this);
}

TfrxExportFilterCollection::TfrxExportFilterCollection() : TCollection(TfrxExportFilterItem::staticClassInfo()) {}

void TfrxExportFilterCollection::Register(TfrxCustomExportFilter *filter)
{
    if (!filter)
        return;
    // A linear scan, so registering the same filter twice leaves one entry.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Filter == filter)
            return;
    static_cast<TfrxExportFilterItem *>(Add())->Filter = filter;
}

void TfrxExportFilterCollection::Unregister(TfrxCustomExportFilter *filter)
{
    // The index moves on only when nothing was deleted, because Delete shifts the later items
    // down. For example, removing A from [A, A, B]: at i=0 the first A goes, leaving [A, B]; the
    // second A goes, leaving [B]; then B stays and i becomes 1.
    for (int i = 0; i < Count();) {
        if (GetItem(i)->Filter == filter)
            Delete(i);
        else
            ++i;
    }
}

const ClassInfo &TfrxCustomExportFilter::staticClassInfo()
{
    // Only ShowDialog and ExportNotPrintable declare defaults, and they match the initial values
    // the header gives those members.
    static const PropInfo props[] = {
        field<&TfrxCustomExportFilter::ShowDialog>("ShowDialog", tiBoolean).defaultsTo(1),
        field<&TfrxCustomExportFilter::FileName>("FileName", tiString),
        field<&TfrxCustomExportFilter::ExportNotPrintable>("ExportNotPrintable", tiBoolean).defaultsTo(0),
        field<&TfrxCustomExportFilter::UseFileCache>("UseFileCache", tiBoolean),
        field<&TfrxCustomExportFilter::DefaultPath>("DefaultPath", tiString),
        field<&TfrxCustomExportFilter::ShowProgress>("ShowProgress", tiBoolean),
    };
    static const ClassInfo info = makeClassInfo<TfrxCustomExportFilter, TComponent>("TfrxCustomExportFilter", props);
    return info;
}

const ClassInfo &TfrxExportFilterItem::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxExportFilterItem, TCollectionItem>("TfrxExportFilterItem", {});
    return info;
}

const ClassInfo &TfrxExportFilterCollection::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxExportFilterCollection, TCollection>("TfrxExportFilterCollection", {});
    return info;
}

} // namespace xmlreports
