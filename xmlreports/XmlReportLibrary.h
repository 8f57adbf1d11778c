#pragma once
// The XML report library's run-long objects: the report unit's global lock,
// its list of every data set alive, the compatibility hooks and the texts
// with their help hook; the design-time registries (objects, component
// editors, property editors, wizards), the export-filter registry and the
// dot-matrix filter slot; the components a template names by "Form.Name";
// the program's text drawer and printer list; the windows and hooks the
// widget layer or a host installs (preview, progress and print windows,
// dialog controls and pages, the preview's search and page windows, the RTF
// options window, the password prompt, the shell's open); the preview's
// text search and the text searched last.
//
// One library is the context of the XML reports of one program: the
// program's services bundle owns the program's (app::ProgramServices), the
// tools make theirs and each test its own. It is made on the script library
// its reports' scripts work in (the program's: ProgramServices::
// scriptLibrary()), which outlives it: the start registers the engine's
// modules and grammars and the report classes there, the library's texts
// give it the engine's messages, and every report makes its script in it.
// Nothing reaches it but through
// what was handed it: a report keeps the one it was made in and its objects
// reach it through their report (an object made under a parent takes the
// parent's); data sets and export filters a host makes are given theirs;
// the windows take the report or the library they work for. An object made
// loose, without one, works without it (its texts are their keys, its text
// drawer its own) and is in no list.
//
// Start-up (xmlreports/ui/Startup for the program) fills it; stopping it
// frees the printers and the design-time registries, and a later start
// fills them as the first did.

#include "xmlreports/DesignRegistries.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/PreviewLayout.h"
#include "xmlreports/Resources.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace script {
class ScriptLibrary;
}

namespace xmlreports {

using platform::Variant;

class TfrxDataSet;
class TfrxDrawText;
class TfrxPrinters;
class TfrxReport;
class ReportWindows;
class DialogControlWindows;
class DialogPageWindows;
struct RtfExportChoices;
namespace ui {
class PreviewDialogs;
}

// The compatibility handlers of older report files' units; none is filled
// in this system, their callers are.
struct TfrxFR2Events {
    std::function<void(const QString &name, Variant &value)> GetValue;
    std::function<void(TfrxReport *report)> PrepareScript;
    std::function<bool(TfrxReport *report, TStream &stream)> LoadFromStream;
    std::function<void(std::vector<Variant> &args, Variant &value)> GetUnknownValue;
};

// Every data set alive in the library, in the order made, under a lock of
// its own: data sets may be made and freed on other threads while a report
// searches.
class TfrxGlobalDataSetList {
public:
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }
    // Each under the lock.
    void Add(TfrxDataSet *dataSet);
    void Remove(TfrxDataSet *dataSet);
    // Only between Lock and Unlock.
    const std::vector<TfrxDataSet *> &Items() const { return list_; }
    int Count();

private:
    std::recursive_mutex lock_;
    std::vector<TfrxDataSet *> list_;
};

class XmlReportLibrary {
public:
    // The script library is the caller's and outlives this one.
    explicit XmlReportLibrary(script::ScriptLibrary &scripts);
    ~XmlReportLibrary();
    XmlReportLibrary(const XmlReportLibrary &) = delete;
    XmlReportLibrary &operator=(const XmlReportLibrary &) = delete;

    // ---- the script library the reports' scripts work in
    script::ScriptLibrary &Scripts() const { return scripts_; }

    // ---- the report unit's global objects
    // Taken around freeing a dialog page's form and, with a report's
    // thread-safe switch on, around reading its template.
    std::recursive_mutex GlobalLock;
    TfrxGlobalDataSetList DataSets;
    TfrxFR2Events FR2Events;

    // ---- texts and help
    TfrxResources Resources;
    // The text of the key, or the key itself.
    QString Text(const QString &key) const { return Resources.Get(key); }
    // How help topics open (empty: nothing opens).
    HelpHook Help;
    // The help file and the form class's topic, handed to the help hook.
    void OpenHelpTopic(const QString &formClassName) const;

    // ---- the registries
    // Made on first use; FreeDesignRegistries frees them.
    TfrxObjectCollection &ObjectRegistry();
    TfrxComponentEditorCollection &ComponentEditorRegistry();
    TfrxPropertyEditorCollection &PropertyEditorRegistry();
    TfrxWizardCollection &WizardRegistry();
    // Every export filter made in the library and alive.
    TfrxExportFilterCollection ExportFilters;
    // The filter a dot-matrix report prints through instead of the printer
    // (none: dot-matrix reports print as the others do). Not owned.
    TfrxCustomExportFilter *DotMatrixFilter = nullptr;
    // On while the registry makes a working copy of a filter, which does
    // not list itself (TfrxCustomExportFilter::CreateNoRegister).
    bool MakingUnlistedFilter = false;

    // ---- components a template finds by "Form.Name" (not owned)
    void RegisterGlobalComponent(TComponent *component);
    void UnregisterGlobalComponent(TComponent *component);
    TComponent *FindGlobalComponent(const QString &name) const;

    // ---- the text drawer of objects outside a report's own
    TfrxDrawText &Drawer();
    // Puts another drawer in its place (tests: a fixed width per character;
    // none: the library's own again). The caller keeps it.
    void SetDrawer(TfrxDrawText *drawer) { drawerInUse_ = drawer; }

    // ---- the printers, listed from the installed printer backend on first use
    TfrxPrinters &Printers();
    // Drops the list, so that the next use lists the printers again (the
    // program frees it before its print system goes).
    void FreePrinters();

    // ---- windows and hooks, each installed by the widget layer or a host
    // (the caller keeps them); with none a report shows and asks nothing.
    ReportWindows *Windows = nullptr;
    DialogControlWindows *DialogControls = nullptr;
    DialogPageWindows *DialogPages = nullptr;
    // The preview's search and page-settings windows (none: the preview's
    // defaults).
    ui::PreviewDialogs *PreviewDialogs = nullptr;
    // The RTF export's options window: false when it was cancelled (none:
    // the choices stand as given).
    std::function<bool(RtfExportChoices &choices)> RtfOptionsWindow;
    // A protected template's password window: false when cancelled.
    std::function<bool(QString &typed)> PasswordPrompt;
    // Opens a document or address (empty: the desktop's handler).
    std::function<bool(const QString &target)> ShellOpener;
    bool ShellOpen(const QString &target) const;

    // ---- the preview's text search, and the text the search window had last
    PreviewSearchState PreviewSearch;
    QString LastSearchText;

    // ---- what the start-up did (each step runs once until the library stops)
    struct StartState {
        bool Registries = false;
        bool LibraryTexts = false;
        bool ExportTexts = false;
    } Started;

    // ---- parts of the layers above (the widget layer's window side):
    // made on first request with the arguments, kept and freed with the
    // library, the last made first.
    template <class T, class... Args>
    T &Part(Args &&...args)
    {
        for (const KeptPart &p : parts_)
            if (p.type == std::type_index(typeid(T)))
                return *static_cast<T *>(p.object.get());
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        T &ref = *made;
        parts_.push_back({std::type_index(typeid(T)), std::move(made)});
        return ref;
    }
    template <class T>
    T *FindPart() const
    {
        for (const KeptPart &p : parts_)
            if (p.type == std::type_index(typeid(T)))
                return static_cast<T *>(p.object.get());
        return nullptr;
    }

    // Frees the design-time registries (a later start makes them anew).
    void FreeRegistries();

private:
    struct KeptPart {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    script::ScriptLibrary &scripts_;
    std::unique_ptr<TfrxObjectCollection> objects_;
    std::unique_ptr<TfrxComponentEditorCollection> componentEditors_;
    std::unique_ptr<TfrxPropertyEditorCollection> propertyEditors_;
    std::unique_ptr<TfrxWizardCollection> wizards_;
    std::vector<TComponent *> globalComponents_;
    std::unique_ptr<TfrxDrawText> drawer_;
    TfrxDrawText *drawerInUse_ = nullptr;
    std::unique_ptr<TfrxPrinters> printers_;
    std::vector<KeptPart> parts_;
};

// The text of the key in the library, or the key itself without one.
QString LibraryText(const XmlReportLibrary *library, const QString &key);
// The text of the key with its "%s" places filled in order.
QString LibraryFormat(const XmlReportLibrary *library, const QString &key, const QStringList &args);
// A message in the library's language: the platform's conversion errors in
// it ("'x41' is not a valid integer value") in the words of the library's
// texts. Without a library the message stays as it is.
QString LibraryMessage(const XmlReportLibrary *library, const QString &message);
// Opens a document or address through the library's opener, or the
// desktop's handler without a library; false when nothing could start.
bool ShellOpen(const XmlReportLibrary *library, const QString &target);

} // namespace xmlreports
