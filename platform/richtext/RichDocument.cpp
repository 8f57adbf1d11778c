// The formatted text and its edits by character positions.

#include "platform/richtext/RichDocument.h"

#include <algorithm>

namespace platform::richtext {

// Starts the empty text with one paragraph format: `paras_` holds one entry for each '\r' in
// `text_` plus one for the last paragraph.
RichDocument::RichDocument()
{
    paras_.emplace_back();
}

// Assigning a fresh document also empties the table of formats, so indices that are no longer used
// do not pile up.
void RichDocument::clear()
{
    *this = RichDocument();
}

// Keeps 0 ≤ start ≤ end ≤ length(). For example, with length 5, (7, 2) becomes (5, 5), an empty
// range at the end.
void RichDocument::clampRange(int &start, int &end) const
{
    const int n = length();
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);
}

QString RichDocument::text(int start, int end) const
{
    clampRange(start, end);
    return text_.mid(start, end - start);
}

// Looks the format up by value and appends it if it is new. Entries are never removed, so equal
// formats always share one index.
int RichDocument::formatIndex(const CharFormat &format)
{
    for (size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format)
            return static_cast<int>(i);
    formats_.push_back(format);
    return static_cast<int>(formats_.size() - 1);
}

// Past the last character the last character's format is given: with length 3, pos 3 reads index
// 2. An empty document gives the format that typing would use.
CharFormat RichDocument::charFormat(int pos) const
{
    if (charFormats_.empty())
        return typing_;
    pos = std::clamp(pos, 0, length() - 1);
    return formats_[static_cast<size_t>(charFormats_[static_cast<size_t>(pos)])];
}

void RichDocument::setCharFormat(int start, int end, const CharFormat &format)
{
    clampRange(start, end);
    // There is no character to hold the format, so it waits as the format of the next text typed.
    if (isEmpty()) {
        typing_ = format;
        return;
    }
    const int index = formatIndex(format);
    std::fill(charFormats_.begin() + start, charFormats_.begin() + end, index);
}

// Each character gets its own format with only the charset changed, interned again, so neighbours
// that differ in other ways keep their differences.
void RichDocument::setCharset(int start, int end, int charset)
{
    clampRange(start, end);
    for (int i = start; i < end; ++i) {
        CharFormat f = formats_[static_cast<size_t>(charFormats_[static_cast<size_t>(i)])];
        f.charset = charset;
        charFormats_[static_cast<size_t>(i)] = formatIndex(f);
    }
}

void RichDocument::setParaFormat(int paragraph, const ParaFormat &format)
{
    if (paragraph >= 0 && paragraph < paragraphCount())
        paras_[static_cast<size_t>(paragraph)] = format;
}

// Counts the breaks before pos, so a position just after a break is in the next paragraph. In
// "ab\rc", pos 2 gives 0 and pos 3 gives 1.
int RichDocument::paragraphAt(int pos) const
{
    pos = std::clamp(pos, 0, length());
    return static_cast<int>(std::count(text_.cbegin(), text_.cbegin() + pos, u'\r'));
}

// A paragraph number past the last gives length().
int RichDocument::paragraphStart(int paragraph) const
{
    int pos = 0;
    for (int p = 0; p < paragraph; ++p) {
        const qsizetype next = text_.indexOf(u'\r', pos);
        if (next < 0)
            return length();
        pos = static_cast<int>(next) + 1;
    }
    return pos;
}

// Consecutive characters with the same format index make one run. In "aaBB" with two formats, this
// gives runs at 0 and 2, each of length 2.
std::vector<Run> RichDocument::runs(int start, int end) const
{
    clampRange(start, end);
    std::vector<Run> out;
    for (int i = start; i < end; ++i) {
        const int f = charFormats_[static_cast<size_t>(i)];
        if (out.empty() || charFormats_[static_cast<size_t>(i - 1)] != f)
            out.push_back(Run{i, 0, formats_[static_cast<size_t>(f)]});
        ++out.back().length;
    }
    return out;
}

void RichDocument::replace(int start, int end, const QString &inserted, const std::optional<CharFormat> &format)
{
    clampRange(start, end);
    QString t = inserted;
    // "\r\n" is turned into one break before lone line feeds are, so that it does not become two
    // paragraphs.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(u'\n', u'\r');
    // Without a given format, the first replaced character's format is used. When only inserting,
    // the format of the character before the insertion point is used, or the first character's at
    // position 0.
    const CharFormat f = format ? *format
                         : start < end || start > 0 ? charFormat(start < end ? start : start - 1)
                                                    : charFormat(0);

    // Paragraph breaks removed: the marks of the paragraphs from the one
    // holding `start` go, the paragraph whose break survives keeps its format.
    // Appending, the last paragraph: the text is not counted through.
    const int first = start == length() ? paragraphCount() - 1 : paragraphAt(start);
    // Suppose the removed range holds 2 breaks and starts in paragraph 1. Entries 1 and 2 go,
    // entry 3's format is kept, and one copy of it is inserted for each added break.
    const int removedBreaks = static_cast<int>(std::count(text_.cbegin() + start, text_.cbegin() + end, u'\r'));
    const ParaFormat split = paras_[static_cast<size_t>(first + removedBreaks)];
    paras_.erase(paras_.begin() + first, paras_.begin() + first + removedBreaks);
    const int addedBreaks = static_cast<int>(t.count(u'\r'));
    paras_.insert(paras_.begin() + first, static_cast<size_t>(addedBreaks), split);

    // `charFormats_` stays parallel to `text_`, one index per character.
    text_.replace(start, end - start, t);
    charFormats_.erase(charFormats_.begin() + start, charFormats_.begin() + end);
    if (!t.isEmpty()) {
        const int index = formatIndex(f);
        charFormats_.insert(charFormats_.begin() + start, static_cast<size_t>(t.size()), index);
    }
    if (isEmpty())
        typing_ = f;
}

// A start outside 0..length() gives -1 without searching.
int RichDocument::find(const QString &what, int from) const
{
    if (from < 0 || from > length())
        return -1;
    return static_cast<int>(text_.indexOf(what, from));
}

QString RichDocument::plainText() const
{
    // Both paragraph breaks and '\v' line breaks come out as CRLF.
    QString out = text_;
    out.replace(u'\r', QStringLiteral("\r\n"));
    out.replace(u'\v', QStringLiteral("\r\n"));
    return out;
}

bool RichDocument::operator==(const RichDocument &other) const
{
    if (text_ != other.text_ || paras_ != other.paras_)
        return false;
    // The texts are equal, so both index lists are the same length. The formats are compared by
    // value, since the two tables may order them differently.
    for (size_t i = 0; i < charFormats_.size(); ++i)
        if (!(formats_[static_cast<size_t>(charFormats_[i])] == other.formats_[static_cast<size_t>(other.charFormats_[i])]))
            return false;
    return true;
}

} // namespace platform::richtext
