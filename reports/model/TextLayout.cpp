#include "reports/model/TextLayout.h"

#include <optional>
#include <span>

namespace reports {

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool endsWord(QChar c)
{
    return c == u' ' || c == u',' || c == u'-' || c == u'.';
}

// The hyphenation points of the word being cut, kept while one line is
// wrapped: a long word is cut into many lines and each asks for the points
// of what is left of it.
class WordPoints {
public:
    // The points of line[wordStart, the first sign at or after `from`),
    // counted from base().
    std::span<const int> of(const QString &line, qsizetype wordStart, qsizetype from)
    {
        // A scan that passed `from` without meeting a sign ended where this
        // one would; points found from a start before this one serve it too.
        if (!(breaks_ && scanFrom_ <= from && from < end_)) {
            scanFrom_ = end_ = from;
            while (end_ < line.size() && !endsWord(line[end_]) && !isLineEnd(line[end_]))
                ++end_;
            breaks_.reset();
        }
        if (!breaks_ || wordStart < start_) {
            start_ = wordStart;
            breaks_.emplace(QStringView(line).mid(start_, end_ - start_));
        }
        return breaks_->from(wordStart - start_);
    }
    qsizetype base() const { return start_; }

private:
    qsizetype scanFrom_ = 0, end_ = 0, start_ = 0;
    std::optional<platform::HyphenationBreaks> breaks_;
};

} // namespace

void WrapLine(const QString &line, int width, bool wordBreak, const TextMeasurer &measurer, QStringList &out)
{
    const qsizetype n = line.size();
    const bool hasLineEnds = line.contains(u'\r') || line.contains(u'\n');
    if (!hasLineEnds && (n <= 1 || measurer.width(line) <= width)) {
        out << line + kParagraphEnd;
        return;
    }
    // The text measured is a view of the line's characters, not a copy: one
    // is measured for every character.
    const auto part = [&](qsizetype from, qsizetype length) {
        return QString::fromRawData(line.constData() + from, length);
    };
    WordPoints wordPoints;
    QString hyphenated; // a line's head and a hyphen, in one buffer reused
    qsizetype start = 0;     // the current output line's first character
    qsizetype lastBlank = -1;
    qsizetype failedAt = -1; // where the last cut without a break candidate fell
    qsizetype i = 0;
    bool endedByLineEnd = false;
    while (i < n) {
        const QChar c = line[i];
        if (isLineEnd(c)) {
            out << line.mid(start, i - start) + kParagraphEnd;
            while (i < n && isLineEnd(line[i]))
                ++i;
            start = i;
            lastBlank = -1;
            endedByLineEnd = true;
            continue;
        }
        endedByLineEnd = false;
        if (c == u' ')
            lastBlank = i;
        if (measurer.width(part(start, i - start + 1)) <= width) {
            ++i;
            continue;
        }
        // The text through this character overflows.
        if (wordBreak && c != u' ') {
            const qsizetype wordStart = lastBlank >= start ? lastBlank + 1 : start;
            qsizetype best = -1;
            // The points are ascending: those after the overflow cannot fit.
            for (const int p : wordPoints.of(line, wordStart, i)) {
                const qsizetype at = wordPoints.base() + p;
                if (at > i)
                    break;
                if (at > start) {
                    hyphenated.resize(0);
                    hyphenated.append(line.constData() + start, at - start);
                    hyphenated.append(u'-');
                    if (measurer.width(hyphenated) <= width)
                        best = at;
                }
            }
            if (best >= 0) {
                out << line.mid(start, best - start) + u'-';
                start = i = best;
                lastBlank = -1;
                continue;
            }
        }
        if (lastBlank >= start) {
            // The line ends before the last blank, which is dropped.
            out << line.mid(start, lastBlank - start);
            start = i = lastBlank + 1;
            lastBlank = -1;
            continue;
        }
        if (i == start) {
            // Not even one character fits.
            if (wordBreak && failedAt == i) {
                out << line.mid(start) + kParagraphEnd;
                return;
            }
            failedAt = i;
            out << line.mid(start, 1);
            start = ++i;
            continue;
        }
        // No blank: the word is cut at the character that overflows.
        out << line.mid(start, i - start);
        start = i;
        failedAt = i;
    }
    if (start < n)
        out << line.mid(start) + kParagraphEnd;
    else if (!endedByLineEnd && !out.isEmpty() && !out.last().endsWith(kParagraphEnd))
        out.last() += kParagraphEnd;
}

} // namespace reports
