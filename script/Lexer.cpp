/*
 * Implements an on-demand scanner. LoadSource copies the text with a trailing zero and indexes the
 * line starts. The set-up members and ResetSettings decide what SkipBlanks treats as blanks,
 * comments and continuations. Each reader scans from position_ and either advances past one token
 * or returns an empty result; most readers skip blanks first. Positions are 1-based, so
 * text_[position_ - 1] is the current byte, and at() gives '\0' outside 1..size_. Reserved words
 * stay sorted ignoring case, so IsReservedWord can binary-search them.
 */
#include "script/Lexer.h"

#include "script/AnsiText.h"

#include <algorithm>
#include <charconv>

namespace script {

namespace {

// Printable ASCII that is neither a letter, a digit nor a space: the ranges are ! to /, : to @, [
// to ` and { to ~. The unsigned cast keeps bytes above 127 out.
bool isPunctuation(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a non-hex character, and the scanning loops stop on it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Pascal-like defaults: // line comments, { } and (* *) blocks, a $ hex prefix, single-quoted
// strings, letters, digits and underscore in identifiers, no reserved words, and case ignored.
void TfsParser::ResetSettings()
{
    reserved_.clear();
    CommentLine1 = "//";
    CommentLine2.clear();
    SetBlockComment1("{,}");
    SetBlockComment2("(*,*)");
    HexSequence = "$";
    identChars_.reset();
    for (int c = '0'; c <= '9'; ++c)
        identChars_.set(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        identChars_.set(c);
    for (int c = 'a'; c <= 'z'; ++c)
        identChars_.set(c);
    identChars_.set('_');
    SkipChar.clear();
    SkipEOL = true;
    StringQuotes = "'";
    CaseSensitive = false;
    DoubledQuote = false;
}

// "(*,*)" gives open "(*" and close "*)". The whole text is kept because SkipBlanks reads an empty
// text as no block comment at all.
void TfsParser::split(BlockComment &comment, const QByteArray &text)
{
    comment.text = text;
    const qsizetype comma = text.indexOf(',');
    comment.open = comma < 0 ? text : text.left(comma);
    comment.close = comma < 0 ? QByteArray() : text.mid(comma + 1);
}

void TfsParser::SetBlockComment1(const QByteArray &text)
{
    split(block1_, text);
}

void TfsParser::SetBlockComment2(const QByteArray &text)
{
    split(block2_, text);
}

void TfsParser::DefineIdentChars(const QByteArray &chars)
{
    identChars_.reset();
    for (const char c : chars)
        identChars_.set(static_cast<unsigned char>(c));
}

// Inserts at the case-insensitive sorted place so IsReservedWord can binary-search. A word equal
// to one already present, ignoring case, is dropped, so with CaseSensitive only the spelling added
// first is reserved.
void TfsParser::AddReservedWord(const QByteArray &word)
{
    const auto at = std::lower_bound(reserved_.begin(), reserved_.end(), word,
                                     [](const QByteArray &a, const QByteArray &b) { return ansiCompareText(a, b) < 0; });
    if (at != reserved_.end() && ansiCompareText(*at, word) == 0)
        return;
    reserved_.insert(at, word);
}

void TfsParser::LoadSource(const QByteArray &text)
{
    text_ = text;
    // The trailing zero makes text_[size_] readable, while size_ counts only the source.
    text_ += '\0';
    size_ = static_cast<int>(text.size());
    position_ = tokenStart_ = 1;
    lineStarts_.clear();
    // Each entry is the 0-based offset of a line's first character.
    lineStarts_.push_back(0);
    for (int i = 0; i < size_; ++i)
        if (text[i] == '\n')
            lineStarts_.push_back(i + 1);
}

void TfsParser::PositionOf(int position, int &line, int &column) const
{
    const auto it = std::lower_bound(lineStarts_.begin(), lineStarts_.end(), position);
    line = static_cast<int>(it - lineStarts_.begin());
    if (line == 0) { // a position before the text
        column = position;
        return;
    }
    column = position - lineStarts_[static_cast<size_t>(line - 1)];
}

QByteArray TfsParser::PositionText(int position) const
{
    int line, column;
    PositionOf(position, line, column);
    // Written in place: the parser asks for one at every node it writes.
    char buffer[32];
    // The line goes into the first 15 bytes, which is room for any int, and the column follows the
    // colon, as in "2:1".
    char *end = std::to_chars(buffer, buffer + 15, line).ptr;
    *end++ = ':';
    end = std::to_chars(end, buffer + sizeof buffer, column).ptr;
    return QByteArray(buffer, end - buffer);
}

int TfsParser::LineColToOffset(int column, int line) const
{
    if (line < 1 || line > static_cast<int>(lineStarts_.size()))
        return -1;
    return lineStarts_[static_cast<size_t>(line - 1)] + column;
}

bool TfsParser::startsWith(int position, const QByteArray &marker) const
{
    // An empty marker never matches, nor does one that would run past the source.
    if (marker.isEmpty() || position < 1 || position - 1 + marker.size() > size_)
        return false;
    // The first character first: the parser asks at every token for each
    // comment marker, which mostly is not there.
    if (text_[position - 1] != marker[0])
        return false;
    return QByteArrayView(text_).sliced(position - 1, marker.size()) == marker;
}

void TfsParser::SkipBlanks()
{
    // A continuation character asks for the line break after it to be
    // skipped once the blanks after it are.
    bool lineBreakOwed = false;
    for (;;) {
        // Bytes up to 32 are blanks, except a carriage return when SkipEOL is false, so only a CR
        // can stop here as a line break.
        while (position_ <= size_ && isBlank(text_[position_ - 1]))
            ++position_;
        // The continuation character is consumed, and the line break after it is skipped once the
        // blanks and comments that follow are.
        if (!SkipChar.isEmpty() && position_ <= size_ && text_[position_ - 1] == SkipChar[0]) {
            ++position_;
            lineBreakOwed = true;
            continue;
        }
        if (position_ < size_) {
            if (startsWith(position_, CommentLine1) || startsWith(position_, CommentLine2)) {
                // A line comment stops before its line break, so a significant break is left for
                // SkipLineBreak.
                while (position_ <= size_ && text_[position_ - 1] != '\r' && text_[position_ - 1] != '\n')
                    ++position_;
                continue;
            }
            const BlockComment *block = nullptr;
            if (!block1_.text.isEmpty() && startsWith(position_, block1_.open))
                block = &block1_;
            else if (!block2_.text.isEmpty() && startsWith(position_, block2_.open))
                block = &block2_;
            if (block) {
                if (block->close.isEmpty()) { // no way to close it: to the end
                    position_ = size_ + 1;
                    continue;
                }
                position_ += static_cast<int>(block->close.size());
                while (position_ <= size_ && !startsWith(position_, block->close))
                    ++position_;
                // An unclosed block comment runs to the end of the source, and min caps the
                // position at size_ + 1.
                position_ = std::min(position_ + static_cast<int>(block->close.size()), size_ + 1);
                continue;
            }
        }
        // A run of CR and LF characters after a continuation is dropped, and then blanks on the
        // next line are skipped.
        if (lineBreakOwed) {
            lineBreakOwed = false;
            if (at(position_) == '\r' || at(position_) == '\n') {
                while (at(position_) == '\r' || at(position_) == '\n')
                    ++position_;
            }
            continue;
        }
        break;
    }
    // This is where the token proper begins, after blanks and comments.
    tokenStart_ = position_;
}

bool TfsParser::SkipLineBreak()
{
    SkipBlanks();
    // A run of CR and LF characters, such as CR LF or consecutive empty lines, counts as one
    // break.
    if (at(position_) != '\r' && at(position_) != '\n')
        return false;
    while (at(position_) == '\r' || at(position_) == '\n')
        ++position_;
    return true;
}

QByteArrayView TfsParser::ReadWordView()
{
    SkipBlanks();
    const char first = at(position_);
    // A word cannot start with a digit. The position_ > size_ test keeps the terminating zero out
    // even if it is an identifier character. On failure the position stays after the blanks.
    if (position_ > size_ || isDigit(first) || !identChars_.test(static_cast<unsigned char>(first)))
        return {};
    const int begin = position_;
    while (position_ <= size_ && identChars_.test(static_cast<unsigned char>(text_[position_ - 1])))
        ++position_;
    return QByteArrayView(text_).sliced(begin - 1, position_ - begin);
}

bool TfsParser::IsReservedWord(QByteArrayView word) const
{
    // With case, an exact linear search is used; without it, the order kept by AddReservedWord
    // allows a binary search.
    if (CaseSensitive)
        return std::find(reserved_.begin(), reserved_.end(), word) != reserved_.end();
    return std::binary_search(reserved_.begin(), reserved_.end(), word,
                              [](QByteArrayView a, QByteArrayView b) { return ansiCompareText(a, b) < 0; });
}

QByteArrayView TfsParser::ReadIdentifierView()
{
    const QByteArrayView word = ReadWordView();
    // A reserved word gives an empty view, but the position is already past it, so the caller must
    // MoveTo back.
    return IsReservedWord(word) ? QByteArrayView() : word;
}

QByteArrayView TfsParser::ReadPunctuationView()
{
    const char c = at(position_);
    // No blanks are skipped here, and exactly one character is read, so ":=" comes as two tokens.
    if (position_ > size_ || !isPunctuation(c))
        return {};
    ++position_;
    return QByteArrayView(text_).sliced(position_ - 2, 1);
}

bool TfsParser::scanInteger(int &value)
{
    value = 0;
    const int begin = position_;
    if (!HexSequence.isEmpty() && startsWith(position_, HexSequence)) {
        position_ += static_cast<int>(HexSequence.size());
        // A hex prefix without a hex digit after it restores the position, and no decimal reading
        // is tried.
        if (hexDigit(at(position_)) < 0) {
            position_ = begin;
            return false;
        }
        for (int d; (d = hexDigit(at(position_))) >= 0; ++position_)
            value = (value * 16 + d) & 0xFFFF;
        return true;
    }
    if (!isDigit(at(position_)))
        return false;
    for (; isDigit(at(position_)); ++position_)
        value = (value * 10 + (at(position_) - '0')) & 0xFFFF;
    return true;
}

bool TfsParser::scanReal()
{
    const int begin = position_;
    int ignored;
    if (!scanInteger(ignored))
        return false;
    if (at(position_) == '.') {
        // A dot counts only with a digit after it: "1..5" fails here, and ReadNumberLiteral falls
        // back to the integer "1".
        if (!isDigit(at(position_ + 1))) {
            position_ = begin;
            return false;
        }
        ++position_;
        while (isDigit(at(position_)))
            ++position_;
    }
    if (at(position_) == 'E' || at(position_) == 'e') {
        const int e = position_;
        ++position_;
        if (at(position_) == '+' || at(position_) == '-')
            ++position_;
        // An exponent marker without digits is left unread: "2e" scans as "2".
        if (!isDigit(at(position_))) {
            position_ = e;
        } else {
            while (isDigit(at(position_)))
                ++position_;
        }
    }
    return true;
}

QByteArray TfsParser::ReadNumberLiteral()
{
    SkipBlanks();
    const int begin = position_;
    int ignored;
    if (!scanReal()) {
        position_ = begin;
        if (!scanInteger(ignored)) {
            position_ = begin;
            return {};
        }
    }
    QByteArray token = text_.mid(tokenStart_ - 1, position_ - tokenStart_);
    // A non-$ prefix becomes $: with HexSequence "0x", "0x1F" is returned as "$1F".
    if (!HexSequence.isEmpty() && HexSequence != "$")
        token.replace(HexSequence, "$");
    return token;
}

bool TfsParser::readQuotedPart(QByteArray &out, bool escapes)
{
    const char quote = StringQuotes.isEmpty() ? '\'' : StringQuotes[0];
    if (position_ > size_ || at(position_) != quote)
        return false;
    const int open = position_;
    ++position_;
    QByteArray part;
    for (;;) {
        if (position_ > size_)
            break;
        char c = text_[position_ - 1];
        const auto code = static_cast<unsigned char>(c);
        // A control character other than tab ends an unclosed string, and the position goes back
        // to the opening quote.
        if (code < 32 && c != '\t')
            break; // not closed on its line
        if (escapes && c == '\\') {
            ++position_;
            c = at(position_);
            const auto escaped = static_cast<unsigned char>(c);
            if (position_ > size_ || (escaped < 32 && c != '\t'))
                break;
            // n gives a line feed and r a carriage return. x takes any number of hex digits and
            // keeps the low 8 bits, so "\x41" gives A and a bare "\x" adds nothing. Any other
            // character stands for itself.
            if (c == 'n' || c == 'N') {
                part += '\n';
            } else if (c == 'r' || c == 'R') {
                part += '\r';
            } else if (c == 'x' || c == 'X') {
                int value = 0;
                bool any = false;
                // The position is left on the last hex digit, and the ++position_ below passes it.
                for (int d; (d = hexDigit(at(position_ + 1))) >= 0; ++position_) {
                    value = (value * 16 + d) & 0xFF;
                    any = true;
                }
                if (any)
                    part += static_cast<char>(value);
            } else {
                part += c;
            }
            ++position_;
            continue;
        }
        if (c == quote) {
            // A doubled quote gives one literal quote: always without escapes, and with escapes
            // only under DoubledQuote.
            if ((!escapes || DoubledQuote) && at(position_ + 1) == quote) {
                part += quote;
                position_ += 2;
                continue;
            }
            ++position_;
            out += part;
            return true;
        }
        part += c;
        ++position_;
    }
    position_ = open;
    return false;
}

bool TfsParser::readCharCode(QByteArray &out)
{
    // A '#' followed by a decimal or hex number adds one byte, the number's low 8 bits, so
    // "#13#10" adds CR and LF.
    if (at(position_) != '#' || position_ > size_)
        return false;
    const int hash = position_;
    ++position_;
    int value;
    if (!scanInteger(value)) {
        position_ = hash;
        return false;
    }
    out += static_cast<char>(value & 0xFF);
    return true;
}

QByteArray TfsParser::ReadStringLiteral()
{
    SkipBlanks();
    const bool escapes = StringQuotes.startsWith('"');
    QByteArray text;
    bool any = false;
    // Adjacent quoted parts and #N codes, with no blanks between them, join into one string:
    // 'a'#13'b' gives three characters.
    while (readQuotedPart(text, escapes) || readCharCode(text))
        any = true;
    if (!any)
        return {};
    // An empty literal '' yields "''", which differs from the empty result for no string.
    return '\'' + text + '\'';
}

QByteArray TfsParser::ReadBracketed()
{
    // Starts at the current position without skipping blanks, at depth 1 for the '<' already read.
    const int begin = position_;
    int depth = 1;
    bool single = false, dbl = false;
    for (; position_ <= size_; ++position_) {
        const char c = text_[position_ - 1];
        if (!single && !dbl) {
            // For "x[1]>", depth reaches 0 on the '>', and "x[1]" is returned with the position on
            // the '>'.
            if (c == '<' || c == '[')
                ++depth;
            else if (c == '>' || c == ']')
                --depth;
            if (depth == 0)
                break;
        }
        // A quote of one kind toggles only outside the other kind. Without a closing bracket, the
        // text up to the end is returned.
        if (c == '"' && !single)
            dbl = !dbl;
        else if (c == '\'' && !dbl)
            single = !single;
    }
    return text_.mid(begin - 1, position_ - begin);
}

} // namespace script
