// A master-detail report of 1,000 pages over 30,000 rows held in memory
// (1,000 master rows of 30 detail rows each, a page to a master row), built
// once a run, either by the XML report library from the ".fr3" the banded
// engine writes for the template (its objects in the bands that print
// them), with the page swap on (MaxMemSize 10 MB
// and the file cache), or by the banded engine from the template itself.
// The whole process is timed from outside, the two side by side:
//
//   build/bench/bench_xmlbuild xml
//   build/bench/bench_xmlbuild banded
//
// Each prints the number of pages it built. A second argument sets another
// number of master rows (pages), to see the peak memory stay bounded by the
// swap as the report grows. A third saves the XML side's prepared pages to
// that ".fp3" file, so that a change meant only to speed the build up can be
// shown to build the same bytes (cmp the files of a build before and after):
//
//   build/bench/bench_xmlbuild xml 20 /tmp/after.fp3

#include "platform/classlib/Streams.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/Bands.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Master rows, one a page.
int kMasters = 1000;
constexpr int kDetails = 30;

// The value of a row's field by name, from the data sets' record numbers.
bool rowValue(const QString &name, int master, int detail, platform::Variant &value)
{
    if (name.compare(QLatin1String("MasterNo"), Qt::CaseInsensitive) == 0)
        value = platform::Variant(master + 1);
    else if (name.compare(QLatin1String("DetailNo"), Qt::CaseInsensitive) == 0)
        value = platform::Variant(detail + 1);
    else if (name.compare(QLatin1String("DetailName"), Qt::CaseInsensitive) == 0)
        value = platform::Variant(QStringLiteral("Участок %1-%2").arg(master + 1).arg(detail + 1));
    else if (name.compare(QLatin1String("DetailArea"), Qt::CaseInsensitive) == 0)
        value = platform::Variant((master * kDetails + detail) * 0.25);
    else
        return false;
    return true;
}

// A4 without margins: a page header, the master band that starts a new page
// after its record's details, and the detail band of four text objects.
void makeTemplate(reports::TfrReport &report)
{
    using namespace reports;
    ReportLibrary &lib = report.Library();
    auto page = std::make_unique<Page>(lib);
    page->ChangePaper(9, 2100, 2970, -1, 0);
    page->MarginLeft = page->MarginTop = page->MarginRight = page->MarginBottom = 0;
    const auto band = [&](const QString &name, int type, int top, int height, const QString &source, quint16 flags) {
        auto b = std::make_unique<BandView>(&lib);
        b->Name = name;
        b->SetBandType(type);
        b->SetBounds(0, top, page->PaperWidthUnits(), height);
        b->DisplayFormatText = source;
        b->Flags = flags;
        page->Add(std::move(b));
    };
    const auto memo = [&](const QString &name, int left, int top, int width, int height, const QString &text) {
        auto m = std::make_unique<MemoView>(&lib);
        m->Name = name;
        m->SetBounds(left, top, width, height);
        m->Memo = QStringList{text};
        page->Add(std::move(m));
    };
    band(QStringLiteral("PageHeader1"), btPageHeader, 10, 24, QString(), flBandOnFirstPage | flBandOnLastPage);
    memo(QStringLiteral("Head1"), 20, 10, 300, 20, QStringLiteral("Ведомость участков, лист [Page#]"));
    band(QStringLiteral("MasterData1"), btMasterData, 40, 24, QStringLiteral("Master"),
         flBandNewPageAfter | flBandOnFirstPage | flBandOnLastPage);
    memo(QStringLiteral("Master1"), 20, 40, 300, 20, QStringLiteral("Квартал [MasterNo]"));
    band(QStringLiteral("DetailData1"), btDetailData, 70, 24, QStringLiteral("Detail"),
         flBandOnFirstPage | flBandOnLastPage);
    memo(QStringLiteral("No1"), 20, 70, 60, 20, QStringLiteral("[DetailNo]"));
    memo(QStringLiteral("Name1"), 90, 70, 300, 20, QStringLiteral("[DetailName]"));
    memo(QStringLiteral("Area1"), 400, 70, 120, 20, QStringLiteral("[DetailArea]"));
    memo(QStringLiteral("Owner1"), 530, 70, 160, 20, QStringLiteral("Владелец [MasterNo]/[DetailNo]"));
    report.Pages.push_back(std::move(page));
}

int buildBanded(reports::TfrReport &report)
{
    reports::UserDataset master, detail;
    master.Name = QStringLiteral("Master");
    master.RangeEnd = reports::TRangeEnd::reCount;
    master.RangeEndCount = kMasters;
    detail.Name = QStringLiteral("Detail");
    detail.RangeEnd = reports::TRangeEnd::reCount;
    detail.RangeEndCount = kDetails;
    report.Components = {&master, &detail};
    report.ShowProgress = false;
    report.OnGetValue = [&](const QString &name, platform::Variant &value) {
        rowValue(name, master.RecNo, detail.RecNo, value);
    };
    if (!report.PrepareReport())
        return -1;
    return report.EMFPages->Count();
}

int buildXml(xmlreports::XmlReportLibrary &library, reports::TfrReport &banded, const char *saveTo)
{
    using namespace xmlreports;
    QBuffer fr3;
    fr3.open(QIODevice::WriteOnly);
    reports::SaveToFR3Stream(banded, fr3);

    TfrxUserDataSet master(library), detail(library);
    master.SetUserName(QStringLiteral("Master"));
    master.RangeEnd = reCount;
    master.RangeEndCount = kMasters;
    detail.SetUserName(QStringLiteral("Detail"));
    detail.RangeEnd = reCount;
    detail.RangeEndCount = kDetails;

    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    report.EngineOptions()->UseFileCache = true;
    report.EngineOptions()->MaxMemSize = 10;
    report.ShowProgress = false;
    platform::classlib::TMemoryStream stream(fr3.data());
    report.LoadFromStream(stream);
    for (auto [band, set] : {std::pair{"MasterData1", &master}, {"DetailData1", &detail}}) {
        auto *data = dynamic_cast<TfrxDataBand *>(report.FindObject(QString::fromLatin1(band)));
        if (!data)
            return -1;
        data->SetDataSet(set);
        report.DataSets().Add()->SetDataSet(set);
    }
    report.OnGetValue = [&](const QString &name, platform::Variant &value) {
        rowValue(name, master.RecNo, detail.RecNo, value);
    };
    if (!report.BuildReport() || !report.PreviewPages()) {
        for (const QString &line : report.Errors())
            std::fprintf(stderr, "%s\n", qPrintable(line));
        return -1;
    }
    if (saveTo)
        report.PreviewPages()->SaveToFile(QString::fromLocal8Bit(saveTo));
    return report.PreviewPages()->PageCount();
}

} // namespace

int main(int argc, char **argv)
{
    const bool xml = argc >= 2 && std::strcmp(argv[1], "xml") == 0;
    if (argc >= 3)
        kMasters = std::atoi(argv[2]);
    const char *saveTo = argc == 4 ? argv[3] : nullptr;
    if (!(xml || (argc >= 2 && std::strcmp(argv[1], "banded") == 0)) || argc > 4 || (saveTo && !xml) ||
        kMasters < 1) {
        std::fputs("usage: bench_xmlbuild xml|banded [masters] | xml masters file.fp3\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    reports::ReportLibrary lib;
    reports::TfrReport banded(lib);
    makeTemplate(banded);
    int pages = 0;
    if (xml) {
        script::ScriptLibrary scripts;
        script::RegisterCoreModules(scripts);
        script::RegisterBuiltInLanguages(scripts);
        xmlreports::XmlReportLibrary library(scripts);
        xmlreports::LoadReportTexts(library);
        xmlreports::InitReportUnit(library);
        pages = buildXml(library, banded, saveTo);
    } else {
        pages = buildBanded(banded);
    }
    if (pages < 0) {
        std::fputs("bench_xmlbuild: the report was not built\n", stderr);
        return 1;
    }
    std::printf("%d pages\n", pages);
    return 0;
}
