// Feeds arbitrary bytes to the prepared pages as a prepared report
// (".fp3"), read whole and lazily: every page built, its size asked, the
// anchors and outline walked, the pages edited, written and read again.

#include "fuzz/XmlReportFuzz.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

using namespace xmlreports;

void walkOutline(TfrxCustomOutline &outline, int depth)
{
    const int count = outline.ItemCount();
    for (int i = 0; i < count && i < 64; ++i) {
        QString text;
        int page = 0, top = 0;
        outline.GetItem(i, text, page, top);
        if (depth < 16) {
            outline.LevelDown(i);
            walkOutline(outline, depth + 1);
            outline.LevelUp();
        }
    }
}

void exercise(TfrxPreviewPages &pages)
{
    const int count = pages.PageCount();
    for (int i = 0; i < count && i < 64; ++i) {
        try {
            int width = 0, height = 0;
            pages.GetPageSize(i, width, height);
            pages.GetPage(i);
        } catch (const std::exception &) {
            // Unknown classes and missing source pages fail one page.
        }
    }
    pages.GetAnchorPage(QStringLiteral("a"));
    pages.Outline->LevelRoot();
    try {
        walkOutline(*pages.Outline, 0);
    } catch (const std::exception &) {
    }
    if (count > 0) {
        pages.CurrentPageIndex = count - 1;
        pages.LowestBandBottom();
        pages.CutObjects(0);
        pages.PasteObjects(1.5, 2.5);
        pages.Outline->ShiftItem(pages.Outline->CurrentOutlinePosition(), 3);
        pages.InsertEmptyPage(0);
        pages.DeletePage(count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlReportLibrary &library = fuzzsupport::reportLibrary();
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    for (bool lazy : {false, true}) {
        TfrxReport report(library);
        TfrxPreviewPages pages(&report);
        platform::classlib::TMemoryStream stream(text);
        try {
            pages.LoadFromStream(stream, lazy);
        } catch (const std::exception &) {
            // A broken document or dictionary: what was read stays usable.
        }
        exercise(pages);
        platform::classlib::TMemoryStream out;
        pages.SaveToStream(out);
        out.SetPosition(0);
        TfrxPreviewPages again(&report);
        try {
            again.LoadFromStream(out, false);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
