// Measuring and wrapping 10,000 words (one paragraph, Russian and Latin, with
// a few style tags) into a column 100 mm wide: with real fonts (the drawer's
// own measuring bitmap at 600 dots per inch) and with the fixed-width
// measurer (the layout's own cost), beside Qt's QTextLayout breaking the same
// plain text into lines of the same width. Goals: 50 ms with real fonts,
// 5 ms with the fixed-width measurer.
//
//   build/bench/bench_xmltext                   the three, Google Benchmark
//   build/bench/bench_xmltext --loop KIND N     KIND (real, fixed or qt) N
//                                               times and nothing else, for
//                                               whole-process timing

#include "platform/classlib/Graphics.h"
#include "platform/gdi/TextMeasure.h"
#include "xmlreports/DrawText.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWords = 10000;
constexpr double kColumn = 100 / 25.4 * 96; // 100 mm in report units

const QString &words()
{
    static const QString text = [] {
        static const char *const vocabulary[] = {"ведомость", "участков", "площадь", "кадастровый", "номер", "Land",
                                                 "parcel",    "area",     "м2",      "<b>итого</b>", "и",    "по"};
        QString t;
        for (int i = 0; i < kWords; ++i) {
            if (i)
                t += u' ';
            t += QString::fromUtf8(vocabulary[i % std::size(vocabulary)]);
        }
        return t;
    }();
    return text;
}

class FixedMeasuring : public platform::gdi::TextMeasuring {
public:
    std::unique_ptr<platform::gdi::TextMeasurer> measurer(const platform::gdi::LogFont &, int spacing) override
    {
        return std::make_unique<platform::gdi::FixedWidthMeasurer>(55, spacing);
    }
};

int layOut(xmlreports::TfrxDrawText &drawer)
{
    platform::classlib::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    drawer.SetFont(font);
    drawer.SetOptions(true, true, false, true, true, 0);
    drawer.SetGaps(0, 0, 0);
    drawer.SetDimensions(1, 1, QRectF(0, 0, kColumn, 1000), platform::gdi::Rect{0, 0, int(kColumn), 1000});
    drawer.SetText({words()});
    return static_cast<int>(drawer.WrappedLines().size());
}

int real()
{
    static xmlreports::TfrxDrawText drawer;
    return layOut(drawer);
}

int fixed()
{
    static FixedMeasuring measuring;
    static xmlreports::TfrxDrawText drawer(&measuring);
    return layOut(drawer);
}

int qt()
{
    static const QString plain = [] {
        xmlreports::TfrxDrawText drawer;
        return drawer.RemoveTags(words());
    }();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(83); // 10 points at 600 dots per inch
    QTextLayout layout(plain, font);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(kColumn * 600 / 96);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

void BM_RealFonts(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(real());
    state.counters["lines"] = real();
}
BENCHMARK(BM_RealFonts)->Unit(benchmark::kMillisecond);

void BM_FixedWidth(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixed());
    state.counters["lines"] = fixed();
}
BENCHMARK(BM_FixedWidth)->Unit(benchmark::kMillisecond);

void BM_QtTextLayout(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qt());
    state.counters["lines"] = qt();
}
BENCHMARK(BM_QtTextLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--loop") == 0) {
        const int n = std::atoi(argv[3]);
        int (*run)() = std::strcmp(argv[2], "real") == 0 ? real : std::strcmp(argv[2], "fixed") == 0 ? fixed : qt;
        long lines = 0;
        for (int i = 0; i < n; ++i)
            lines += run();
        std::printf("%ld lines\n", lines);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
