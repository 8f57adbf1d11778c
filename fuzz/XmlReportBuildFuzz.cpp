// Feeds arbitrary bytes to the report as a template and builds what loaded,
// as the build tool does: with two data sets of a few rows (the seeds'
// bands name them), under a time limit of the build's own (past it the build
// is stopped as the cancel of its progress window stops it, a script at its
// next statement) and a small cap on pages. The script's handlers reach the
// report's objects while the pages are built: they may change bands'
// children, subreports' pages, groups' conditions, data sets, parents, and
// show bands and open pages themselves. What was built is written as a
// prepared report and read again.

#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlReportFuzz.h"
#include "platform/classlib/Streams.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ScriptReportClasses.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace {

using namespace xmlreports;

constexpr auto kTimeLimit = std::chrono::seconds(2);
constexpr int kMaxPages = 20;

// The windows of a build without a display: none is shown; letting their
// events run stops the build once its time is up.
class BuildClock : public ReportWindows {
public:
    TfrxReport *report = nullptr;
    std::chrono::steady_clock::time_point deadline;

    std::unique_ptr<ProgressWindow> MakeProgress() override { return nullptr; }
    void ShowPreview(TfrxReport &) override {}
    void ProcessMessages() override
    {
        if (report && std::chrono::steady_clock::now() > deadline)
            report->SetTerminated(true);
    }
};

// Rows of the host: "Items" of six (a group letter A, a number N, a text
// S) and "Subs" of three.
std::unique_ptr<TfrxUserDataSet> rows(XmlReportLibrary &library, const char *name, int count)
{
    auto set = std::make_unique<TfrxUserDataSet>(library);
    set->SetName(QLatin1String(name));
    set->RangeEnd = reCount;
    set->RangeEndCount = count;
    for (const char *field : {"A", "N", "S"})
        set->Fields()->Add(QLatin1String(field));
    TfrxUserDataSet *held = set.get();
    held->OnGetValue = [held](const QString &field, platform::Variant &value) {
        const int row = held->RecNo;
        if (field == QLatin1String("A"))
            value = platform::Variant(QString(QChar(u'A' + row / 2)));
        else if (field == QLatin1String("N"))
            value = platform::Variant(row * 10 + 1);
        else
            value = platform::Variant(QStringLiteral("s%1").arg(row));
    };
    return set;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    // The script engine's part, as the program's start has it (but for the
    // window classes): the languages, the system library and the report's
    // classes.
    script::ScriptLibrary &scripts = fuzzsupport::reportLibrary().Scripts();
    script::RegisterBuiltInLanguages(scripts);
    script::RegisterCoreModules(scripts);
    RegisterReportClassesModule(scripts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlReportLibrary &library = fuzzsupport::reportLibrary();
    static BuildClock clock;
    library.Windows = &clock;
    const std::unique_ptr<TfrxUserDataSet> items = rows(library, "Items", 6);
    const std::unique_ptr<TfrxUserDataSet> subs = rows(library, "Subs", 3);

    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        report.LoadFromStream(stream);
    } catch (const std::exception &) {
        return 0;
    }
    for (TfrxDataSet *set : {static_cast<TfrxDataSet *>(items.get()), static_cast<TfrxDataSet *>(subs.get())})
        if (!report.DataSets().Find(set))
            report.DataSets().Add()->SetDataSet(set);

    report.OnProgress = [&report](TfrxReport *, int kind, int page) {
        if (kind == 0 && page > kMaxPages)
            report.SetTerminated(true);
    };
    clock.report = &report;
    clock.deadline = std::chrono::steady_clock::now() + kTimeLimit;
    try {
        report.BuildReport();
    } catch (const std::exception &) {
        // Silent: errors are in the list; only the memory's end may raise.
    }
    clock.report = nullptr;

    if (TfrxCustomPreviewPages *pages = report.PreviewPages()) {
        platform::classlib::TMemoryStream out;
        pages->SaveToStream(out);
        out.SetPosition(0);
        TfrxReport reader(library);
        TfrxPreviewPages again(&reader);
        again.LoadFromStream(out, false);
        for (int i = 0; i < again.PageCount() && i < kMaxPages + 1; ++i)
            again.GetPage(i);
    }
    return 0;
}
