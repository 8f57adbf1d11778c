#include "platform/TextSearch.h"

namespace platform {

qsizetype findText(QStringView text, QStringView pattern, qsizetype from)
{
    const qsizetype n = text.size();
    const qsizetype m = pattern.size();
    from = std::max<qsizetype>(from, 0);
    if (m > detail::kShortPattern && (n - from) * m > detail::kNaiveWork)
        return findText(std::u16string_view(text.utf16(), static_cast<size_t>(n)),
                        std::u16string_view(pattern.utf16(), static_cast<size_t>(m)), from,
                        [](char16_t c) { return c; });
    // Qt's own search of a short pattern (the vector search of one
    // character), a piece at a time.
    if (m == 0)
        return from <= n ? from : -1;
    WorkSteps work;
    for (qsizetype start = from; start <= n - m; start += detail::kPiece) {
        const qsizetype length = std::min(n - start, detail::kPiece + m - 1);
        const qsizetype found = text.sliced(start, length).indexOf(pattern);
        if (found >= 0)
            return start + found;
        work.Steps(static_cast<int>(length >> 10) + 1);
    }
    return -1;
}

} // namespace platform
