// Feeds arbitrary bytes, as the Windows-1251 text of a memo with style tags,
// to the XML report library's text layout at widths from 0 to 8 characters,
// with and without hyphenation, and splits it. Every call must end, and the
// characters left once the tags are removed must all come out again, in
// order (the blanks a break drops and the hyphens it adds aside).

#include "platform/TextCodec.h"
#include "platform/gdi/TextMeasure.h"
#include "xmlreports/DrawText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FixedMeasuring : public platform::gdi::TextMeasuring {
public:
    std::unique_ptr<platform::gdi::TextMeasurer> measurer(const platform::gdi::LogFont &, int spacing) override
    {
        return std::make_unique<platform::gdi::FixedWidthMeasurer>(60, spacing);
    }
};

QString comparable(QString text)
{
    return text.remove(u' ').remove(u'-');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = platform::fromCp1251(QByteArrayView(data, static_cast<qsizetype>(size)))
                             .remove(u'\r')
                             .remove(u'\n');
    FixedMeasuring measuring;
    xmlreports::TfrxDrawText drawer(&measuring);
    platform::classlib::TFont font;
    drawer.SetFont(font);
    const QString expected = comparable(drawer.RemoveTags(text));
    for (int chars = 0; chars <= 8; ++chars) {
        for (bool wordBreak : {false, true}) {
            drawer.SetOptions(true, true, false, wordBreak, true, 0);
            drawer.SetDimensions(1, 1, QRectF(0, 0, chars * 9.6, 20), platform::gdi::Rect{0, 0, 100, 20});
            drawer.SetText({text});
            const QString joined = comparable(drawer.WrappedLines().join(QString()));
            if (!text.isEmpty() && joined != expected)
                std::abort();
            drawer.CalcWidth();
            drawer.GetRemainder();
        }
    }
    return 0;
}
