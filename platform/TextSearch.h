#pragma once
// Finding a text in a text in time linear in their two lengths whatever they
// hold. The naive search (and a search that shifts by the last character
// alone) compares up to the whole pattern at every place of the text: a
// pattern of 2,000 characters that almost matches everywhere makes a search
// of 8 million characters take half a minute. Long patterns go through the
// two-way search (a critical factorisation of the pattern, at most about
// two comparisons per character of the text) with the skips of the last
// character's table, so that a pattern that seldom almost stands skips most
// of the text; the thread's work check (platform/LongWork.h) is asked after
// every million characters compared, so that a search of a long text can be
// stopped.

#include "platform/LongWork.h"

#include <QStringView>

#include <algorithm>
#include <string_view>

namespace platform {

namespace detail {

// A pattern up to this long is compared place by place (at most this many
// comparisons per character); so is any search whose places times pattern
// length stay below kNaiveWork.
inline constexpr qsizetype kShortPattern = 8;
inline constexpr qsizetype kNaiveWork = qsizetype(1) << 16;
inline constexpr qsizetype kPiece = qsizetype(1) << 20;

// Where the two-way search cuts the pattern and the period it then steps by:
// the later of the maximal suffixes for the two orders of the characters.
template <class Char, class Fold>
qsizetype criticalFactorisation(const Char *pattern, qsizetype m, qsizetype &period, Fold fold)
{
    qsizetype cut[2], periods[2];
    for (int order = 0; order < 2; ++order) {
        qsizetype maxSuffix = -1, j = 0, k = 1, p = 1;
        while (j + k < m) {
            const auto a = fold(pattern[j + k]);
            const auto b = fold(pattern[maxSuffix + k]);
            if (order == 0 ? a < b : b < a) {
                j += k;
                k = 1;
                p = j - maxSuffix;
            } else if (a == b) {
                if (k != p) {
                    ++k;
                } else {
                    j += p;
                    k = 1;
                }
            } else {
                maxSuffix = j++;
                k = p = 1;
            }
        }
        cut[order] = maxSuffix + 1;
        periods[order] = p;
    }
    const int later = cut[1] >= cut[0] ? 1 : 0;
    period = periods[later];
    return cut[later];
}

} // namespace detail

// The index of the first place at or after `from` where `pattern` stands in
// `text`, characters compared after `fold` (a case folding; the identity for
// an exact search); -1 for none. An empty pattern stands at `from`.
template <class Char, class Fold>
qsizetype findText(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern, qsizetype from, Fold fold)
{
    const auto n = static_cast<qsizetype>(text.size());
    const auto m = static_cast<qsizetype>(pattern.size());
    from = std::max<qsizetype>(from, 0);
    if (m == 0)
        return from <= n ? from : -1;
    if (m > n || from > n - m)
        return -1;
    const Char *const t = text.data();
    const Char *const p = pattern.data();
    const auto same = [&fold](Char a, Char b) { return fold(a) == fold(b); };
    WorkSteps work;
    if (m <= detail::kShortPattern || (n - from) * m <= detail::kNaiveWork) {
        for (qsizetype start = from; start <= n - m; start += detail::kPiece) {
            const Char *last = t + std::min(n, start + detail::kPiece + m - 1);
            const Char *found = std::search(t + start, last, p, p + m, same);
            if (found != last)
                return found - t;
            work.Steps(static_cast<int>((last - t - start) >> 10) + 1);
        }
        return -1;
    }
    // The comparisons made since the check was last asked.
    qsizetype compared = 0;
    const auto count = [&](qsizetype c) {
        compared += c + 1;
        if (compared >= detail::kPiece) {
            work.Steps(static_cast<int>(std::min<qsizetype>(compared >> 10, 1 << 20)) + 1);
            compared = 0;
        }
    };
    // How far the window may move on when the text's character under the
    // pattern's last place is c: from the last place of a character with
    // c's low byte to the end (0 for the last character's low byte, which
    // may then be the last character itself). With the skips of this table
    // a search of a pattern that does not almost stand everywhere skips most
    // of the text; the two-way search keeps the rest linear.
    qsizetype skip[256];
    std::fill(std::begin(skip), std::end(skip), m);
    for (qsizetype i = 0; i < m; ++i)
        skip[static_cast<unsigned>(fold(p[i])) & 0xFF] = m - 1 - i;
    const auto skipAt = [&](qsizetype j) { return skip[static_cast<unsigned>(fold(t[j + m - 1])) & 0xFF]; };
    qsizetype period = 0;
    const qsizetype cut = detail::criticalFactorisation(p, m, period, fold);
    if (period + cut <= m && std::equal(p, p + cut, p + period, same)) {
        // A periodic pattern: what matched of the last period is not
        // compared again.
        qsizetype memory = 0;
        for (qsizetype j = from; j <= n - m;) {
            if (qsizetype shift = skipAt(j)) {
                // The last place does not match: with the pattern periodic,
                // no place before that character can either.
                if (memory && shift < period)
                    shift = m - period;
                memory = 0;
                j += shift;
                count(0);
                continue;
            }
            qsizetype i = std::max(cut, memory);
            const qsizetype first = i;
            while (i < m && same(p[i], t[i + j]))
                ++i;
            count(i - first);
            if (i >= m) {
                i = cut - 1;
                while (memory < i + 1 && same(p[i], t[i + j]))
                    --i;
                count(cut - 1 - i);
                if (i + 1 < memory + 1)
                    return j;
                j += period;
                memory = m - period;
            } else {
                j += i - cut + 1;
                memory = 0;
            }
        }
    } else {
        const qsizetype shift = std::max(cut, m - cut) + 1;
        for (qsizetype j = from; j <= n - m;) {
            if (const qsizetype s = skipAt(j)) {
                j += s;
                count(0);
                continue;
            }
            qsizetype i = cut;
            while (i < m && same(p[i], t[i + j]))
                ++i;
            count(i - cut);
            if (i >= m) {
                i = cut - 1;
                while (i >= 0 && same(p[i], t[i + j]))
                    --i;
                count(cut - 1 - i);
                if (i < 0)
                    return j;
                j += shift;
            } else {
                j += i - cut + 1;
            }
        }
    }
    return -1;
}

// The exact search of a 16-bit text.
qsizetype findText(QStringView text, QStringView pattern, qsizetype from = 0);

} // namespace platform
