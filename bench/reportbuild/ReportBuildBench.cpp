// Building a report over a dBase table of 10,000 and 100,000 rows: a page
// header and footer, a group every 50 rows with its header and footer, and
// a data band of three text objects, on A4. Counters: rows and pages per
// second, and the bytes of the prepared pages per page (what stays in
// memory grows with the pages only through them).
//
//   build/bench/bench_reportbuild

#include "BenchFolder.h"

#include "platform/db/Table.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace reports;
namespace db = platform::db;

namespace {

// The table of n rows, written once per size.
db::Table &rows(int n)
{
    // Tables are cached by row count and kept until exit, so each size's file is written only once
    // per process, and that happens before any timing.
    static std::map<int, std::unique_ptr<db::Table>> tables;
    // operator[] inserts an empty pointer the first time n is seen, so a null slot means this size
    // is not built yet.
    auto &slot = tables[n];
    if (slot)
        return *slot;
    slot = std::make_unique<db::Table>();
    db::Table &t = *slot;
    t.setDatabaseName(bench::benchFolder());
    t.setTableName(QStringLiteral("Rows%1.dbf").arg(n));
    t.addFieldDef(QStringLiteral("ID"), db::FieldType::Integer);
    t.addFieldDef(QStringLiteral("NAME"), db::FieldType::String, 30);
    t.addFieldDef(QStringLiteral("AREA"), db::FieldType::Float);
    t.createTable();
    t.open();
    // IDs run from 0 to n-1 and AREA is i * 0.25, so row 10 gets 2.5.
    for (int i = 0; i < n; ++i) {
        t.append();
        t.fieldByName(u"ID").setAsInteger(i);
        t.fieldByName(u"NAME").setAsString(QStringLiteral("Участок %1").arg(i));
        t.fieldByName(u"AREA").setAsFloat(i * 0.25);
        // Each appended row is posted before the next append.
        t.post();
    }
    return t;
}

// Every band spans the full 700-unit width. The source goes into DisplayFormatText: a group
// condition for a group header, or a dataset name for the data band.
void addBand(Page &page, const QString &name, int type, int top, int height, const QString &source = QString(),
             quint16 flags = 0)
{
    auto b = std::make_unique<BandView>(&page.Library());
    b->Name = name;
    b->SetBandType(type);
    b->SetBounds(0, top, 700, height);
    b->DisplayFormatText = source;
    b->Flags = flags;
    page.Add(std::move(b));
}

void addMemo(Page &page, const QString &name, int left, int top, int width, const QString &text)
{
    auto m = std::make_unique<MemoView>(&page.Library());
    m->Name = name;
    // The height is fixed at 18, so each memo fits inside its 20-high band.
    m->SetBounds(left, top, width, 18);
    m->Memo = QStringList{text};
    page.Add(std::move(m));
}

void BM_BuildReport(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    db::Table &table = rows(n);
    reports::ReportLibrary lib;
    TfrReport report(lib);
    report.ShowProgress = false;
    DBDataSet source;
    // The name "Rows" is what the memo texts ([Rows.NAME]) and the data band's source resolve
    // against.
    source.Name = "Rows";
    source.SetDataSet(&table);
    report.Components.push_back(&source);
    auto page = std::make_unique<Page>(lib);
    addBand(*page, "Head", btPageHeader, 20, 20, QString(), flBandOnFirstPage);
    addMemo(*page, "PageNo", 0, 20, 300, "Лист [PAGE#]");
    // INT(ID / 50) changes every 50 rows: IDs 0–49 give 0 and ID 50 gives 1, so 10,000 rows make
    // 200 groups.
    addBand(*page, "Group", btGroupHeader, 50, 20, "INT([Rows.ID] / 50)");
    addMemo(*page, "GroupNo", 0, 50, 300, "Группа [Rows.ID] ");
    addBand(*page, "Data", btMasterData, 80, 20, "Rows");
    addMemo(*page, "Id", 0, 80, 60, "[LINE#]");
    addMemo(*page, "Name", 70, 80, 200, "[Rows.NAME]");
    addMemo(*page, "Area", 280, 80, 100, "[Rows.AREA #N10,2]");
    addBand(*page, "GroupEnd", btGroupFooter, 110, 20);
    addMemo(*page, "GroupEndText", 0, 110, 300, "Конец группы");
    // The footer is flagged to appear on the first and the last page as well.
    addBand(*page, "Foot", btPageFooter, 900, 20, QString(), flBandOnFirstPage | flBandOnLastPage);
    addMemo(*page, "Footer", 0, 900, 300, "— [PAGE#] —");
    report.Pages.push_back(std::move(page));

    int pages = 0;
    qint64 bytes = 0;
    // With Iterations(1) this runs once, so pages and bytes describe that single preparation.
    for (auto _ : state) {
        if (!report.PrepareReport()) {
            state.SkipWithError("not built");
            return;
        }
        pages = report.EMFPages->Count();
        // Reset before summing, so only the latest preparation's pages are counted.
        bytes = 0;
        for (int i = 0; i < pages; ++i)
            bytes += (*report.EMFPages)[i].Data().size();
    }
    // kIsIterationInvariantRate scales n by the iterations and divides by the elapsed time, which
    // gives rows per second.
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages"] = pages;
    // Guards the division when no pages were produced.
    state.counters["bytes/page"] = pages ? double(bytes) / pages : 0;
}

} // namespace

BENCHMARK(BM_BuildReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with 1 on any argument the benchmark library does not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
