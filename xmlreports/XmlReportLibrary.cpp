/*
 * Holds the report library's shared state: registries of objects, component editors, property
 * editors and wizards made on first request, global components looked up by name, the text drawer
 * and the printers. Beside it are a data-set list guarded by a lock, and free functions that fetch
 * texts or open targets through a library that may be null. FreeRegistries and FreePrinters drop
 * what was made, and the next request builds it anew.
 */
#include "xmlreports/XmlReportLibrary.h"

#include "platform/gdi/DesktopOpen.h"
#include "xmlreports/DrawText.h"
#include "xmlreports/Printers.h"

#include <QUrl>

#include <algorithm>

namespace xmlreports {

void TfrxGlobalDataSetList::Add(TfrxDataSet *dataSet)
{
    // Each member takes the lock, so the list is read and changed by one caller at a time.
    std::lock_guard guard(lock_);
    list_.push_back(dataSet);
}

void TfrxGlobalDataSetList::Remove(TfrxDataSet *dataSet)
{
    std::lock_guard guard(lock_);
    // From the end: sets go mostly the last made first (a page of a
    // hundred thousand printed data bands frees as many of its own).
    const auto it = std::find(list_.rbegin(), list_.rend(), dataSet);
    // std::next(it).base() is the forward iterator of the element found; of a set listed twice,
    // only the last entry goes.
    if (it != list_.rend())
        list_.erase(std::next(it).base());
}

int TfrxGlobalDataSetList::Count()
{
    std::lock_guard guard(lock_);
    return static_cast<int>(list_.size());
}

XmlReportLibrary::XmlReportLibrary(script::ScriptLibrary &scripts) : scripts_(scripts) {}

XmlReportLibrary::~XmlReportLibrary()
{
    // The widget layer's parts first, the last made first: they work on
    // what the library holds.
    while (!parts_.empty())
        parts_.pop_back();
    FreeRegistries();
}

void XmlReportLibrary::OpenHelpTopic(const QString &formClassName) const
{
    if (Help)
        Help(HelpTopicText(Resources, formClassName));
}

namespace {

// Makes the object the first time it is asked for and returns it after; the slot owns it until
// reset.
template <class T>
T &made(std::unique_ptr<T> &slot)
{
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

} // namespace

TfrxObjectCollection &XmlReportLibrary::ObjectRegistry()
{
    return made(objects_);
}

TfrxComponentEditorCollection &XmlReportLibrary::ComponentEditorRegistry()
{
    return made(componentEditors_);
}

TfrxPropertyEditorCollection &XmlReportLibrary::PropertyEditorRegistry()
{
    return made(propertyEditors_);
}

TfrxWizardCollection &XmlReportLibrary::WizardRegistry()
{
    return made(wizards_);
}

void XmlReportLibrary::FreeRegistries()
{
    objects_.reset();
    componentEditors_.reset();
    propertyEditors_.reset();
    wizards_.reset();
    // Each registry is rebuilt empty on its next request, so it is marked as not started.
    Started.Registries = false;
}

void XmlReportLibrary::RegisterGlobalComponent(TComponent *component)
{
    // Null is ignored and a component already listed is not added again, so the list holds each
    // one once.
    if (component && std::find(globalComponents_.begin(), globalComponents_.end(), component) ==
                         globalComponents_.end())
        globalComponents_.push_back(component);
}

void XmlReportLibrary::UnregisterGlobalComponent(TComponent *component)
{
    std::erase(globalComponents_, component);
}

TComponent *XmlReportLibrary::FindGlobalComponent(const QString &name) const
{
    // The first component whose name matches with letter case ignored; null when none does.
    for (TComponent *c : globalComponents_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TfrxDrawText &XmlReportLibrary::Drawer()
{
    // A drawer set in drawerInUse_ is used instead of the library's own, which is made on first
    // use.
    if (drawerInUse_)
        return *drawerInUse_;
    return made(drawer_);
}

TfrxPrinters &XmlReportLibrary::Printers()
{
    if (!printers_)
        printers_ = std::make_unique<TfrxPrinters>(platform::printerBackend(), &Resources);
    return *printers_;
}

void XmlReportLibrary::FreePrinters()
{
    printers_.reset();
}

bool XmlReportLibrary::ShellOpen(const QString &target) const
{
    return xmlreports::ShellOpen(this, target);
}

QString LibraryText(const XmlReportLibrary *library, const QString &key)
{
    // Without a library the key itself is the text.
    return library ? library->Resources.Get(key) : key;
}

QString LibraryFormat(const XmlReportLibrary *library, const QString &key, const QStringList &args)
{
    return FormatText(LibraryText(library, key), args);
}

QString LibraryMessage(const XmlReportLibrary *library, const QString &message)
{
    return library ? InTextsLanguage(library->Resources, message) : message;
}

bool ShellOpen(const XmlReportLibrary *library, const QString &target)
{
    // A ShellOpener set on the library decides; otherwise QUrl::fromUserInput turns the target, a
    // plain path too, into a URL for the desktop to open.
    if (library && library->ShellOpener)
        return library->ShellOpener(target);
    return platform::gdi::openWithDesktop(QUrl::fromUserInput(target));
}

} // namespace xmlreports
