// Feeds arbitrary bytes as a prepared report (".frp"): the file's pages are
// read, each is unpacked into its objects and packed again, and the whole is
// written back. Reading must end and either refuse the file or give pages
// that unpack.

#include "FuzzSupport.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/TextMeasure.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using namespace reports;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The fuzz target's report library, for all its runs.
    static reports::ReportLibrary lib;
    // The measuring canvas keeps the last font it measured; dropped after
    // every input, no input leaves state for the next one.
    struct DropCanvas {
        ~DropCanvas() { lib.MeasureBitmap->releaseCanvas(); }
    } dropCanvas;
    // So is the text measurer's: one of its own for every input.
    platform::gdi::TextMeasuring measuring;
    const ScopedLibraryService<platform::gdi::TextMeasuring> measuringOfThisInput(lib.Measuring, measuring);
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TfrReport report(lib);
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        report.EMFPages->LoadFromStream(in);
    } catch (const std::exception &) {
        if (report.EMFPages->Count() != 0)
            std::abort();
        return 0;
    }
    for (int i = 0; i < report.EMFPages->Count() && i < 16; ++i) {
        report.EMFPages->ObjectsToPage(i);
        report.EMFPages->PageToObjects(i);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    report.EMFPages->SaveToStream(buffer);
    lib.State = BuildState();
    return 0;
}
