#include "xmlreports/XmlDocument.h"

#include "platform/DateTimeFormat.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "xmlreports/ReportUtils.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace xmlreports {

using platform::classlib::SeekOrigin;
using platform::classlib::TFileStream;

QByteArray EscapeXMLText(QByteArrayView text)
{
    // 0xEF may begin U+FFFE or U+FFFF, which are no characters of XML
    // either (the text is UTF-8 or ASCII).
    const auto special = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return IsXMLEscaped(u) || IsXMLForbiddenControl(u) || u == 0xEF;
    };
    // Most texts (every printed memo's) have nothing to escape: one copy.
    const auto first = std::find_if(text.begin(), text.end(), special);
    if (first == text.end())
        return text.toByteArray();
    QByteArray out;
    out.reserve(text.size() + 16);
    out.append(text.first(first - text.begin()));
    for (auto it = first; it != text.end(); ++it) {
        const char c = *it;
        const auto code = static_cast<unsigned char>(c);
        if (IsXMLForbiddenControl(code))
            continue;
        if (code == 0xEF && text.end() - it >= 3 && it[1] == '\xBF' && (it[2] == '\xBE' || it[2] == '\xBF')) {
            it += 2;
            continue;
        }
        if (IsXMLEscaped(code)) {
            // All of them have two digits: "&#10;" to "&#62;".
            const char escaped[] = {'&', '#', char('0' + code / 10), char('0' + code % 10), ';'};
            out.append(escaped, sizeof escaped);
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Whether XML lets a reference name the character: the characters of
// its text, so never NUL, another control character than tab and the
// line ends, a surrogate or U+FFFE and U+FFFF. A NUL taken into a text
// would be written back as a raw byte, which no reader takes.
bool isXmlCharacter(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The reference at value[i] == '&': its length through ";" and the
// character it names, or a length of 0 when it is none XML defines.
struct Reference {
    qsizetype length = 0;
    char32_t character = 0;
};

Reference readReference(QByteArrayView value, qsizetype i)
{
    const qsizetype size = value.size();
    qsizetype j = i + 1;
    if (j < size && value[j] == '#') {
        ++j;
        const bool hex = j < size && value[j] == 'x';
        if (hex)
            ++j;
        const qsizetype digits = j;
        qint64 code = 0;
        for (int d; j < size && (d = digitValue(value[j], hex)) >= 0; ++j)
            code = std::min<qint64>(code * (hex ? 16 : 10) + d, 0x110000); // past any character
        if (j == digits || j >= size || value[j] != ';' || !isXmlCharacter(char32_t(code)))
            return {};
        return {j + 1 - i, char32_t(code)};
    }
    static const struct {
        QByteArrayView name;
        char character;
    } kNamed[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    const QByteArrayView rest = value.sliced(j);
    for (const auto &named : kNamed)
        if (rest.startsWith(named.name))
            return {named.name.size() + 1, char32_t(named.character)};
    return {};
}

// How much of the text at an "&" that is no reference a message shows:
// through the ";" that ends what looks like one, else the "&" and what
// follows of a name or number.
QByteArrayView badReference(QByteArrayView value, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < value.size() && j - i < 40 &&
           (isAsciiLetter(value[j]) || digitValue(value[j], false) >= 0 || value[j] == '#' ||
            static_cast<unsigned char>(value[j]) >= 0x80))
        ++j;
    if (j < value.size() && value[j] == ';')
        ++j;
    return value.sliced(i, j - i);
}

// Walks the references of an escaped value: plain(from, to) for each run of
// text between them, character(c) for each decoded one. Every reference
// XML defines is decoded: "&#N;", "&#xH;" naming a character XML allows,
// "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;". An "&" that begins none
// of them stays in the text as it stands, and bad(text) is told it.
template <class Plain, class Character, class Bad>
void walkReferences(QByteArrayView value, Plain plain, Character character, Bad bad)
{
    const qsizetype size = value.size();
    qsizetype copied = 0; // value[copied, i) is still to be handed on
    qsizetype i = 0;
    while (i < size) {
        const char *at = static_cast<const char *>(std::memchr(value.data() + i, '&', size_t(size - i)));
        if (!at)
            break;
        i = at - value.data();
        const Reference reference = readReference(value, i);
        if (reference.length == 0) {
            bad(badReference(value, i));
            ++i;
            continue;
        }
        plain(copied, i);
        character(reference.character);
        i += reference.length;
        copied = i;
    }
    plain(copied, size);
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isPlainAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    return platform::isValidUtf8(bytes);
}

QByteArray UnescapeXMLText(QByteArrayView text)
{
    if (!text.contains('&'))
        return text.toByteArray();
    // One pass building the result: a value of many references (a memo of
    // thousands of lines) costs its length, not its length times their
    // number.
    QByteArray out;
    out.reserve(text.size());
    walkReferences(
        text, [&](qsizetype from, qsizetype to) { out.append(text.sliced(from, to - from)); },
        [&](char32_t c) { appendUtf8(out, c); }, [](QByteArrayView) {});
    return out;
}

namespace {

// The control characters XML does not allow, met in a value as they stand,
// each left out and told.
void dropForbiddenControls(QString &text, XMLValueFaults *faults)
{
    text.removeIf([faults](QChar c) {
        if (!IsXMLForbiddenControl(c.unicode()))
            return false;
        if (faults)
            faults->Add(QByteArray(1, char(c.unicode())));
        return true;
    });
}

QString decodeValue(QByteArrayView value, bool windows1251, XMLValueFaults *faults)
{
    const bool utf8 = !windows1251 && !isPlainAscii(value) && IsValidUtf8(value);
    // References are ASCII: the runs between them split no character.
    auto decode = [utf8](QByteArrayView bytes) {
        return utf8 ? QString::fromUtf8(bytes) : platform::fromCp1251(bytes);
    };
    if (!value.contains('&'))
        return decode(value);
    QString out;
    out.reserve(value.size());
    walkReferences(
        value, [&](qsizetype from, qsizetype to) { out += decode(value.sliced(from, to - from)); },
        [&](char32_t c) {
            if (c < 0x10000) {
                out += QChar(char16_t(c));
            } else {
                const char32_t both[] = {c};
                out += QString::fromUcs4(both, 1);
            }
        },
        [faults](QByteArrayView reference) {
            if (faults)
                faults->Add(reference);
        });
    return out;
}

bool hasForbiddenControl(QByteArrayView value)
{
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return IsXMLForbiddenControl(static_cast<unsigned char>(c)); });
}

} // namespace

QString XMLValueText(QByteArrayView value, bool windows1251, XMLValueFaults *faults)
{
    QString text = decodeValue(value, windows1251, faults);
    // References name none of them: they stand in the bytes as they are.
    if (hasForbiddenControl(value))
        dropForbiddenControls(text, faults);
    return text;
}

QByteArray EscapeXMLString(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (IsXMLForbiddenControl(u))
                continue;
            if (IsXMLEscaped(u)) {
                out += "&#";
                out += QByteArray::number(int(u));
                out += ';';
            } else {
                out += char(u);
            }
            continue;
        }
        char32_t code = u;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        }
        if (!isXmlCharacter(code))
            continue;
        appendUtf8(out, code);
    }
    return out;
}

QByteArray VariantToXMLText(const platform::Variant &value)
{
    using platform::VarType;
    switch (value.type()) {
    case VarType::Smallint:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Int64:
        return QByteArray::number(value.toInt64());
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return platform::toCp1251(platform::floatToStr(value.toDouble()));
    case VarType::Date:
        return platform::toCp1251(platform::dateToStr(value.toDouble()));
    case VarType::String:
    case VarType::OleStr:
        return EscapeXMLString(value.toString());
    case VarType::Boolean:
        return value.toBool() ? "1" : "0";
    default:
        return {};
    }
}

// ---------------------------------------------------------------- elements

TfrxXMLItem::~TfrxXMLItem()
{
    for (TfrxXMLItem *child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
    children_.clear();
    detach();
}

void TfrxXMLItem::detach()
{
    if (!parent_)
        return;
    auto &list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    parent_ = nullptr;
}

TfrxXMLItem *TfrxXMLItem::Add()
{
    auto *item = new TfrxXMLItem;
    AddItem(item);
    return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem *item)
{
    item->detach();
    item->parent_ = this;
    // Room for a few at once: a printed band's element gets its objects one
    // by one, and growing by doubling from one cost three allocations for
    // four objects. Leaves never get a list.
    if (children_.capacity() == 0)
        children_.reserve(4);
    children_.push_back(item);
}

void TfrxXMLItem::InsertItem(int index, TfrxXMLItem *item)
{
    AddItem(item);
    children_.pop_back();
    index = std::clamp(index, 0, Count());
    children_.insert(children_.begin() + index, item);
}

int TfrxXMLItem::Find(QByteArrayView name) const
{
    // Each byte is one letter either way, so names of another length never
    // match and equal bytes always do: only the rest are compared as text.
    // The prepared pages look their parts up by name for every object
    // printed.
    QString wanted;
    for (int i = 0; i < Count(); ++i) {
        const QByteArray &candidate = children_[size_t(i)]->Name;
        if (candidate.size() != name.size())
            continue;
        if (candidate == name)
            return i;
        if (wanted.isNull())
            wanted = platform::fromCp1251(name);
        if (platform::ansiSameText(platform::fromCp1251(candidate), wanted))
            return i;
    }
    return -1;
}

TfrxXMLItem *TfrxXMLItem::FindItem(QByteArrayView name)
{
    const int i = Find(name);
    if (i >= 0)
        return Items(i);
    TfrxXMLItem *item = Add();
    item->Name = name.toByteArray();
    return item;
}

int TfrxXMLItem::IndexOfChild(const TfrxXMLItem *item) const
{
    const auto it = std::find(children_.begin(), children_.end(), item);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

void TfrxXMLItem::Clear()
{
    for (TfrxXMLItem *child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
    children_.clear();
    children_.shrink_to_fit();
    if (unloadable_)
        loaded_ = false;
}

void TfrxXMLItem::takeChildren(TfrxXMLItem &from)
{
    for (TfrxXMLItem *child : from.children_) {
        child->parent_ = this;
        children_.push_back(child);
    }
    from.children_.clear();
}

namespace {

// Where " NAME=\"" starts in " " + the upper-cased text (as an index into
// the text, at the name), or -1.
qsizetype findAttribute(const QByteArray &text, QByteArrayView name)
{
    const QByteArray upper = platform::toCp1251(platform::ansiUpperCase(platform::fromCp1251(text)));
    const QByteArray key =
        ' ' + platform::toCp1251(platform::ansiUpperCase(platform::fromCp1251(name))) + "=\"";
    const qsizetype at = (' ' + upper).indexOf(key);
    return at; // the name starts at at + 1 in " " + text, at at in text
}

} // namespace

QByteArray TfrxXMLItem::Prop(QByteArrayView name) const
{
    const qsizetype at = findAttribute(Text, name);
    if (at < 0)
        return {};
    const qsizetype begin = at + name.size() + 2;
    qsizetype end = Text.indexOf('"', begin);
    if (end < 0)
        end = Text.size();
    return UnescapeXMLText(QByteArrayView(Text).sliced(begin, end - begin));
}

QString TfrxXMLItem::PropText(QByteArrayView name) const
{
    const qsizetype at = findAttribute(Text, name);
    if (at < 0)
        return {};
    const qsizetype begin = at + name.size() + 2;
    qsizetype end = Text.indexOf('"', begin);
    if (end < 0)
        end = Text.size();
    return XMLValueText(QByteArrayView(Text).sliced(begin, end - begin));
}

void TfrxXMLItem::SetProp(QByteArrayView name, QByteArrayView value)
{
    qsizetype at = findAttribute(Text, name);
    if (at >= 0) {
        const qsizetype valueStart = at + name.size() + 2;
        qsizetype close = Text.indexOf('"', valueStart);
        close = close < 0 ? Text.size() : close + 1;
        Text.remove(at, close - at);
    } else {
        at = Text.size();
    }
    QByteArray pair = name.toByteArray() + "=\"" + EscapeXMLText(value) + '"';
    if (at > 0 && Text[at - 1] != ' ')
        pair.prepend(' ');
    Text.insert(at, pair);
}

// ---------------------------------------------------------------- reading

class XmlReader {
public:
    explicit XmlReader(TStream &stream, int maxDepth = TfrxXMLDocument::kMaxDepth)
        : stream_(stream), size_(stream.Size()), begin_(stream.Position()), bufferStart_(begin_), maxDepth_(maxDepth)
    {
    }
    ~XmlReader() { stream_.SetPosition(Position()); }

    // Just after the last byte consumed.
    std::int64_t Position() const { return bufferStart_ + index_; }

    void ReadHeader()
    {
        QByteArray name, text;
        readTag(name, text);
        if (!name.startsWith("?xml"))
            fail(tagStart_, QStringLiteral("немає заголовка <?xml ... ?>"));
    }

    // Reads one element into item; whether the tag read was an end (a
    // closing tag, or the end of the data).
    bool ReadItem(TfrxXMLItem &item, bool loadAll, int depth)
    {
        const std::int64_t start = Position();
        readTag(item.Name, item.Text);
        lastTag_ = item.Name;
        if (item.Name.isEmpty() || item.Name.startsWith('/'))
            return true;
        // Counted on elements, not on end tags: the deepest element may
        // have an end tag of its own.
        if (depth > maxDepth_)
            fail(tagStart_, QStringLiteral("елементи вкладені глибше, ніж %1").arg(maxDepth_));
        if (stripLeafMark(item.Name, item.Text))
            return false;
        for (;;) {
            auto child = std::make_unique<TfrxXMLItem>();
            if (ReadItem(*child, loadAll, depth + 1))
                break;
            item.AddItem(child.release());
        }
        // An element the data ends in never closed: the rest of the file
        // is missing (or swallowed by a comment that does not close).
        if (!closes(lastTag_, item.Name))
            failUnclosed(item.Name, lastTag_);
        const qsizetype mark = findLoadMark(item.Text);
        if (mark >= 0) {
            item.Text.remove(mark, 6);
            if (!loadAll) {
                item.Clear();
                item.SetOffset(start);
                item.unloadable_ = true;
                item.loaded_ = false;
            }
        }
        return false;
    }

    // The root element and everything in it, told to the handler as it is
    // read: the rules of ReadItem with all loaded.
    void ReadElements(TfrxXMLReadHandler &handler)
    {
        polled_ = &handler;
        std::vector<QByteArray> open; // the names of the elements not closed yet
        QByteArray name, text;
        for (;;) {
            readTag(name, text);
            if (name.isEmpty()) {
                // No root, or the data ends inside it.
                if (open.empty())
                    fail(Position(), QStringLiteral("немає кореневого елемента"));
                failUnclosed(open.back());
            }
            if (name.startsWith('/')) {
                if (open.empty() || !closes(name, open.back()))
                    failUnclosed(open.empty() ? QByteArray() : open.back(), name);
                open.pop_back();
                handler.EndElement();
                if (open.empty())
                    return;
                continue;
            }
            if (static_cast<int>(open.size()) > maxDepth_)
                fail(tagStart_, QStringLiteral("елементи вкладені глибше, ніж %1").arg(maxDepth_));
            const bool leaf = stripLeafMark(name, text);
            if (!leaf) {
                const qsizetype mark = findLoadMark(text);
                if (mark >= 0)
                    text.remove(mark, 6);
            }
            handler.BeginElement(name, text);
            if (!leaf) {
                open.push_back(name);
                continue;
            }
            handler.EndElement();
            if (open.empty())
                return;
        }
    }

private:
    // Stops the reading with the line of the byte at `at` (counted from
    // where the reading began) and what is wrong there.
    [[noreturn]] void fail(std::int64_t at, const QString &what = {})
    {
        int line = 1;
        char chunk[4096];
        stream_.SetPosition(begin_);
        for (std::int64_t left = std::max<std::int64_t>(0, at - begin_); left > 0;) {
            const std::int64_t got = stream_.Read(chunk, std::min<std::int64_t>(left, sizeof chunk));
            if (got <= 0)
                break;
            line += static_cast<int>(std::count(chunk, chunk + got, '\n'));
            left -= got;
        }
        // Read on from the end of the reading, as after any other failure.
        bufferStart_ = size_;
        index_ = fill_ = 0;
        const QString where = QStringLiteral("рядок %1").arg(line);
        throw XmlFormatError(what.isEmpty() ? where : where + QStringLiteral(": ") + what);
    }

    // An element not closed by its own end tag: the end tag met (a name
    // with "/"), or the end of the data.
    [[noreturn]] void failUnclosed(const QByteArray &open, const QByteArray &closing = {})
    {
        const QString name = platform::fromCp1251(open);
        if (closing.isEmpty())
            fail(Position(), QStringLiteral("дані скінчилися, а елемент %1 не закритий").arg(name));
        fail(tagStart_, name.isEmpty() ? QStringLiteral("зайвий кінцевий тег <%1>").arg(platform::fromCp1251(closing))
                                       : QStringLiteral("елемент %1 закрито тегом <%2>")
                                             .arg(name, platform::fromCp1251(closing)));
    }

    // The name of the first attribute given a second time in a tag's
    // attribute text (letter case ignored, as the reader of the attributes
    // takes them), or none. XML takes an element with one only: which of the
    // two values would stand is no author's choice. Each name is looked up
    // among those before it in a small hash table, as it is met: every
    // element of a template passes here, and sorting its names cost a load
    // a quarter more work.
    static QByteArray twiceNamed(QByteArrayView text)
    {
        constexpr size_t kNames = 32;
        std::array<QByteArrayView, kNames> inlineNames;
        std::array<quint32, 2 * kNames> inlineTable{};
        std::vector<QByteArrayView> moreNames;
        std::vector<quint32> moreTable;
        // A tag of more names than the table holds is walked again with a
        // table of its size.
        size_t capacity = kNames;
        QByteArrayView *names = inlineNames.data();
        quint32 *table = inlineTable.data();
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const char *const begin = text.data();
        const char *const end = begin + text.size();
        for (;;) {
            size_t count = 0;
            bool full = false;
            for (const char *p = begin; p < end && !full;) {
                while (p < end && blank(*p))
                    ++p;
                const char *const start = p;
                // Letters of ASCII folded; every other byte alike, so that
                // names the comparison takes for one always meet.
                quint32 hash = 2166136261u;
                for (; p < end && *p != '=' && *p != '"' && *p != '\'' && !blank(*p); ++p) {
                    const auto b = static_cast<unsigned char>(*p);
                    hash = (hash ^ (b >= 0x80 ? 0x80u : b >= 'A' && b <= 'Z' ? b + 32u : b)) * 16777619u;
                }
                const QByteArrayView name(start, p - start);
                while (p < end && blank(*p))
                    ++p;
                if (p < end && *p == '=') {
                    ++p;
                    while (p < end && blank(*p))
                        ++p;
                    if (p < end && (*p == '"' || *p == '\'')) {
                        const void *close = std::memchr(p + 1, *p, static_cast<size_t>(end - p - 1));
                        p = close ? static_cast<const char *>(close) + 1 : end;
                    }
                } else if (name.isEmpty()) {
                    ++p;
                }
                if (name.isEmpty() || name == "/")
                    continue;
                if (count == capacity) {
                    full = true;
                    break;
                }
                const size_t mask = 2 * capacity - 1;
                for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
                    if (table[slot] == 0) {
                        names[count] = name;
                        table[slot] = static_cast<quint32>(++count);
                        break;
                    }
                    if (names[table[slot] - 1].compare(name, Qt::CaseInsensitive) == 0)
                        return name.toByteArray();
                }
            }
            if (!full)
                return {};
            capacity *= 4;
            moreNames.assign(capacity, QByteArrayView());
            moreTable.assign(2 * capacity, 0);
            names = moreNames.data();
            table = moreTable.data();
        }
    }

    // A leaf's "/" (at the end of the name or of the attributes) taken off;
    // whether it was one.
    static bool stripLeafMark(QByteArray &name, QByteArray &text)
    {
        if (name.endsWith('/')) {
            name.chop(1);
            return true;
        }
        if (text.endsWith('/')) {
            text.chop(1);
            return true;
        }
        return false;
    }

    // Whether the tag read ("/" and a name) closes the element of that
    // name, letter case ignored (Cyrillic too).
    static bool closes(const QByteArray &tag, const QByteArray &name)
    {
        if (tag.size() != name.size() + 1 || !tag.startsWith('/'))
            return false;
        const QByteArrayView rest = QByteArrayView(tag).sliced(1);
        return rest == name || platform::ansiSameText(platform::fromCp1251(rest), platform::fromCp1251(name));
    }

    // The marker ld="0" as a whole attribute: outside any value, at the
    // start of the text, after a space or right after a closing quote.
    static qsizetype findLoadMark(const QByteArray &text)
    {
        // Most elements have none: only those holding d="0" are walked.
        if (QByteArrayView(text).indexOf("d=\"0\"") < 0 && QByteArrayView(text).indexOf("D=\"0\"") < 0)
            return -1;
        bool inValue = false;
        for (qsizetype i = 0; i + 6 <= text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                inValue = !inValue;
                continue;
            }
            if (inValue || (c != 'l' && c != 'L'))
                continue;
            if (i > 0 && text[i - 1] != ' ' && text[i - 1] != '"')
                continue;
            if ((text[i + 1] == 'd' || text[i + 1] == 'D') && text.mid(i + 2, 4) == "=\"0\"")
                return i;
        }
        return -1;
    }

    // Whether there is a byte to take at index_ (refilling the buffer).
    bool available()
    {
        if (index_ < fill_)
            return true;
        bufferStart_ += fill_;
        index_ = 0;
        fill_ = 0;
        if (bufferStart_ >= size_)
            return false;
        const std::int64_t want = std::min<std::int64_t>(sizeof buffer_, size_ - bufferStart_);
        stream_.SetPosition(bufferStart_);
        const std::int64_t got = stream_.Read(buffer_, want);
        if (got <= 0)
            return false;
        fill_ = static_cast<int>(got);
        if (polled_ && ++refills_ % 16 == 0)
            polled_->Poll();
        return true;
    }

    // One tag: the bytes between "<" and ">", comments skipped. Outside a
    // tag everything up to "<" is skipped; inside one "<" is an error, and
    // so is the data ending inside a tag or a comment. A comment begins
    // when the tag's first three bytes are "!--" and ends at "--" and ">"
    // (a third dash before the ">" starts the count again). One trailing
    // space is dropped; the name ends at the first space.
    void readTag(QByteArray &name, QByteArray &text)
    {
        enum { Outside, InTag, InComment } state = Outside;
        tag_.resize(0);
        int dashes = 0;
        // The quote of the attribute value the tag is in (0: none): a ">"
        // there belongs to the value, a "<" is no XML. A quote starts a
        // value after "=" only; anywhere else in an element's tag it is no
        // XML either (a value run on past its quote, a quote in a name).
        // Declarations ("<?", "<!") end at their first ">", quotes or not.
        char quote = 0;
        bool afterEquals = false;
        const auto follow = [&](char c, char first) {
            if (first == '?' || first == '!')
                return;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '=') {
                afterEquals = true;
            } else if (c == '"' || c == '\'') {
                if (!afterEquals)
                    fail(tagStart_, QStringLiteral("лапки поза значенням атрибута"));
                quote = c;
                afterEquals = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                afterEquals = false;
            }
        };
        bool done = false;
        const auto lessThanInTag = [&](std::int64_t at) {
            fail(at, quote ? QStringLiteral("«<» у значенні атрибута (лапки значення не закриті?)")
                           : QStringLiteral("«<» усередині тегу"));
        };
        while (!done && available()) {
            const char *p = buffer_ + index_;
            const char *end = buffer_ + fill_;
            switch (state) {
            case Outside: {
                const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
                if (!lt) {
                    index_ = fill_;
                } else {
                    index_ += int(lt - p) + 1;
                    tagStart_ = Position() - 1;
                    state = InTag;
                }
                break;
            }
            case InTag:
                if (tag_.size() < 3) {
                    // Byte by byte until the start of a comment is told.
                    const char c = *p;
                    ++index_;
                    if (c == '<') {
                        lessThanInTag(Position() - 1);
                    } else if (c == '>' && !quote) {
                        done = true;
                    } else {
                        follow(c, tag_.isEmpty() ? c : tag_[0]);
                        tag_ += c;
                        if (tag_.size() == 3 && tag_ == "!--") {
                            state = InComment;
                            tag_.resize(0);
                            dashes = 0;
                        }
                    }
                } else {
                    const char *q = p;
                    for (; q < end; ++q) {
                        const char c = *q;
                        if (c == '<' || (c == '>' && !quote))
                            break;
                        follow(c, tag_[0]);
                    }
                    tag_.append(p, q - p);
                    index_ += int(q - p);
                    if (q < end) {
                        if (*q == '<')
                            lessThanInTag(Position());
                        ++index_;
                        done = true;
                    }
                }
                break;
            case InComment: {
                const char c = *p;
                ++index_;
                if (dashes >= 2) {
                    if (c == '>')
                        state = Outside;
                    else
                        dashes = 0;
                } else {
                    dashes = c == '-' ? dashes + 1 : 0;
                }
                break;
            }
            }
        }
        if (!done && state != Outside)
            fail(Position(), state == InComment ? QStringLiteral("дані скінчилися в коментарі")
                             : quote            ? QStringLiteral("дані скінчилися в значенні атрибута (лапки не закриті)")
                                                : QStringLiteral("дані скінчилися в тезі"));
        QByteArrayView tag(tag_);
        if (tag.endsWith(' '))
            tag.chop(1);
        // The name ends at the first white space, as XML has it: a line
        // break or a tab after it was read as part of the name.
        qsizetype space = 0;
        while (space < tag.size() && tag[space] != ' ' && tag[space] != '\t' && tag[space] != '\r' &&
               tag[space] != '\n')
            ++space;
        const QByteArrayView nameBytes = tag.first(space);
        // An element's name holds no "=" and no quote: such a tag's value
        // was read across the name's end and was not written back as read.
        if (!nameBytes.startsWith('?') && !nameBytes.startsWith('!') &&
            (nameBytes.contains('=') || nameBytes.contains('"') || nameBytes.contains('\'')))
            fail(tagStart_, QStringLiteral("назва елемента містить «=» або лапки"));
        if (space == tag.size()) {
            name = tag.toByteArray();
            text.clear();
        } else {
            name = nameBytes.toByteArray();
            text = tag.sliced(space + 1).toByteArray();
            if (const QByteArray twice = twiceNamed(text); !twice.isEmpty())
                fail(tagStart_, QStringLiteral("атрибут %1 елемента %2 заданий двічі")
                                    .arg(platform::fromCp1251(twice), platform::fromCp1251(name)));
            if (text.contains('\'') && !name.startsWith('?') && !name.startsWith('!'))
                doubleQuoted(text);
        }
    }

    // XML takes attribute values in single quotes too: they are turned into
    // double-quoted ones (a double quote inside escaped), the form every
    // reader of the attributes takes. They were read as part of the names
    // and values around them, and dropped without a word.
    static void doubleQuoted(QByteArray &text)
    {
        QByteArray out;
        out.reserve(text.size() + 16);
        char quote = 0;
        bool afterEquals = false;
        for (const char c : std::as_const(text)) {
            if (quote == '\'') {
                if (c == '\'') {
                    out += '"';
                    quote = 0;
                } else if (c == '"') {
                    out += "&quot;";
                } else {
                    out += c;
                }
                continue;
            }
            if (quote == '"') {
                if (c == '"')
                    quote = 0;
                out += c;
                continue;
            }
            // As the tag was read: a quote starts a value after "=" only.
            if (c == '\'' && afterEquals) {
                quote = c;
                afterEquals = false;
                out += '"';
                continue;
            }
            if (c == '"' && afterEquals)
                quote = c;
            if (c == '=')
                afterEquals = true;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                afterEquals = false;
            out += c;
        }
        text = out;
    }

    TStream &stream_;
    std::int64_t size_;
    std::int64_t begin_;       // where the reading began
    std::int64_t bufferStart_; // the stream position of buffer_[0]
    std::int64_t tagStart_ = 0; // the "<" of the tag read last
    int maxDepth_;
    char buffer_[4096];
    int fill_ = 0;
    int index_ = 0;
    QByteArray tag_; // the tag being read; its room is kept from tag to tag
    QByteArray lastTag_;
    TfrxXMLReadHandler *polled_ = nullptr;
    unsigned refills_ = 0;
};

void ReadXMLElements(TStream &stream, TfrxXMLReadHandler &handler, int maxDepth)
{
    XmlReader reader(stream, maxDepth);
    reader.ReadHeader();
    reader.ReadElements(handler);
}

// ---------------------------------------------------------------- writing

class XmlWriter {
public:
    XmlWriter(TStream &stream, bool autoIndent, TStream *store, const std::function<bool()> &stopped = {})
        : stream_(stream), autoIndent_(autoIndent), store_(store), stopped_(stopped)
    {
    }
    void WriteHeader()
    {
        out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
        if (autoIndent_)
            out_ += "\r\n";
    }

    // Without native recursion: a tree as deep as the reader takes is
    // written with a stack of its own (each level of a recursive writer
    // held a reader's buffer for the read-back, and 2,000 levels overran
    // the thread's stack).
    // False when the stop was asked for (before an element): the writing
    // ends there.
    bool WriteItem(TfrxXMLItem &top, int indent)
    {
        std::vector<Level> levels;
        levels.push_back(open(top, indent));
        while (!levels.empty()) {
            Level &level = levels.back();
            TfrxXMLItem &item = *level.item;
            if (level.next < item.children_.size()) {
                if (stopped_ && stopped_())
                    return false;
                TfrxXMLItem &child = *item.children_[level.next++];
                const int childIndent = autoIndent_ ? level.indent + 2 : 0;
                levels.push_back(open(child, childIndent)); // level is stale now
                continue;
            }
            close(item, level.indent, level.readBack);
            levels.pop_back();
        }
        return true;
    }

    void flush()
    {
        if (!out_.isEmpty())
            stream_.WriteBuffer(out_.constData(), out_.size());
        out_.clear();
    }

private:
    // Reads an unloaded element's children back from the store.
    void readBack(TfrxXMLItem &item)
    {
        TfrxXMLItem copy;
        store_->SetPosition(item.Offset());
        {
            XmlReader reader(*store_);
            reader.ReadItem(copy, true, 0);
        }
        item.takeChildren(copy);
    }

    // An element being written: its tag is open.
    struct Level {
        TfrxXMLItem *item;
        int indent;
        bool readBack; // read back from the store for the writing
        size_t next;   // the child to write next
    };

    // The opening tag (read back first when the element is out of memory).
    Level open(TfrxXMLItem &item, int indent)
    {
        bool readBackDone = false;
        if (store_ && item.unloadable_ && !item.loaded_) {
            readBack(item);
            readBackDone = true;
        }
        // Written piece by piece into the buffer: the tag is not built
        // apart first, for every element of every page swapped out.
        const bool hasTag = !item.Text.isEmpty() || item.unloadable_;
        const bool children = item.Count() > 0;
        startLine(indent);
        out_ += '<';
        out_ += item.Name;
        if (hasTag) {
            if (!item.Text.startsWith(' '))
                out_ += ' ';
            out_ += item.Text;
            if (item.unloadable_)
                out_ += "ld=\"0\"";
            // The reader drops one trailing space of a tag before it looks
            // for the "/" of a leaf: an opening tag whose text ends in a
            // space gets one more, or text such as "x /  " would close the
            // element at once and leave its end tag unmatched.
            else if (children && out_.endsWith(' '))
                out_ += ' ';
        }
        out_ += children ? ">" : "/>";
        endLine();
        return Level{&item, indent, readBackDone, 0};
    }

    // The end tag of an element with children; an element read back for
    // the writing goes out of memory again.
    void close(TfrxXMLItem &item, int indent, bool readBackDone)
    {
        if (item.Count() > 0) {
            startLine(indent);
            out_ += "</";
            out_ += item.Name;
            out_ += '>';
            endLine();
        }
        if (readBackDone) {
            item.Clear();
            item.loaded_ = false;
        }
    }

    void startLine(int indent)
    {
        if (autoIndent_)
            out_.append(indent, ' ');
    }
    void endLine()
    {
        if (autoIndent_)
            out_ += "\r\n";
        if (out_.size() > 4096)
            flush();
    }

    TStream &stream_;
    bool autoIndent_;
    TStream *store_;
    std::function<bool()> stopped_;
    QByteArray out_;
};

// ---------------------------------------------------------------- document

TfrxXMLDocument::~TfrxXMLDocument()
{
    dropStore();
}

void TfrxXMLDocument::Clear()
{
    root_.Clear();
    dropStore();
}

void TfrxXMLDocument::dropStore()
{
    store_.reset();
    if (tempFile_)
        QFile::remove(tempFileName_);
    tempFile_ = false;
    tempFileName_.clear();
}

void TfrxXMLDocument::createTempFile()
{
    if (tempFile_)
        return;
    dropStore();
    tempFileName_ = MakeTempFileNameIn(TempDir.left(64));
    store_ = std::make_unique<TFileStream>(tempFileName_, platform::classlib::fmOpenReadWrite);
    tempFile_ = true;
}

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<TStream> stream, bool lazy)
{
    dropStore();
    root_.Clear();
    TStream &source = *stream;
    if (lazy)
        store_ = std::move(stream);
    XmlReader reader(source, MaxDepth);
    reader.ReadHeader();
    // An end where the root should begin: there is none.
    if (reader.ReadItem(root_, !lazy, 0))
        throw XmlFormatError();
}

void TfrxXMLDocument::LoadFromStream(TStream &stream)
{
    dropStore();
    root_.Clear();
    XmlReader reader(stream, MaxDepth);
    reader.ReadHeader();
    if (reader.ReadItem(root_, true, 0))
        throw XmlFormatError();
}

bool TfrxXMLDocument::SaveToStream(TStream &stream, const std::function<bool()> &stopped)
{
    XmlWriter writer(stream, AutoIndent, store_.get(), stopped);
    writer.WriteHeader();
    const bool whole = writer.WriteItem(root_, 0);
    writer.flush();
    return whole;
}

void TfrxXMLDocument::LoadFromFile(const QString &fileName)
{
    TFileStream stream(fileName, platform::classlib::fmOpenRead | platform::classlib::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TfrxXMLDocument::SaveToFile(const QString &fileName)
{
    // Whole in memory first, so that a failed write leaves the old file.
    platform::classlib::TMemoryStream bytes;
    SaveToStream(bytes);
    bytes.SaveToFile(fileName);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem *item)
{
    if (!store_ || !item || !item->unloadable_ || item->loaded_)
        return;
    TfrxXMLItem copy;
    store_->SetPosition(item->Offset());
    {
        XmlReader reader(*store_);
        reader.ReadItem(copy, true, 0);
    }
    item->takeChildren(copy);
    item->loaded_ = true;
}

void TfrxXMLDocument::LoadAllItems()
{
    std::vector<TfrxXMLItem *> pending{&root_};
    while (!pending.empty()) {
        TfrxXMLItem *item = pending.back();
        pending.pop_back();
        LoadItem(item);
        for (TfrxXMLItem *child : item->children_)
            pending.push_back(child);
    }
    dropStore();
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem *item)
{
    if (!item || !item->loaded_ || !item->unloadable_)
        return;
    if (store_ && !tempFile_)
        return;
    createTempFile();
    const std::int64_t offset = store_->Seek(0, SeekOrigin::End);
    {
        XmlWriter writer(*store_, AutoIndent, nullptr);
        writer.WriteItem(*item, 0);
        writer.flush();
    }
    // In the file before the item lets go of it: a write the disk refuses
    // leaves the item as it was.
    store_->Flush();
    item->SetOffset(offset);
    item->Clear();
    item->loaded_ = false;
}

} // namespace xmlreports
