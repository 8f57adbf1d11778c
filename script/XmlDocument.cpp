#include "script/XmlDocument.h"

#include "platform/LongWork.h"
#include "platform/NumberFormat.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/TextSearch.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "script/AnsiText.h"
#include "script/ScriptError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace script {

platform::Variant CountedBytes::ScriptText() const
{
    if (!text_.isString())
        text_ = platform::Variant(platform::fromCp1251(bytes_));
    return text_;
}

bool CountedBytes::AppendScriptText(platform::Variant &held, const platform::Variant &piece)
{
    // The very text ScriptText gave (no copy of it has changed since).
    if (!text_.isString() || !held.isString() || &text_.rawString() != &held.rawString())
        return false;
    const QByteArray added = platform::toCp1251(piece.toString());
    // The kept text lets go of its share, so that held grows in place; the
    // bytes follow. When either fails, the bytes are as they were and the
    // text is read from them again.
    text_ = platform::Variant();
    held += platform::Variant(platform::fromCp1251(added));
    const qsizetype length = bytes_.size() + added.size();
    if (length > bytes_.capacity()) {
        platform::reserveMemory(platform::textBytes(length * 2, 1));
        bytes_.reserve(length * 2);
    }
    bytes_.append(added);
    held_.track(platform::textBytes(bytes_.capacity(), 1));
    text_ = held;
    return true;
}

void CountedBytes::SetScriptText(const platform::Variant &text)
{
    if (text_.isString() && text.isString() && &text_.rawString() == &text.rawString())
        return;
    *this = platform::toCp1251(text.toString());
}

const platform::classlib::ClassInfo &TfsXMLItem::staticClassInfo()
{
    static const platform::classlib::ClassInfo info =
        platform::classlib::makeClassInfo<TfsXMLItem, platform::classlib::TObject>("TfsXMLItem", {});
    return info;
}

const platform::classlib::ClassInfo &TfsXMLDocument::staticClassInfo()
{
    static const platform::classlib::ClassInfo info =
        platform::classlib::makeClassInfo<TfsXMLDocument, platform::classlib::TObject>("TfsXMLDocument", {});
    return info;
}

qint64 MemoryStream::Read(char *buffer, qint64 count)
{
    const qint64 n = std::clamp<qint64>(bytes_.size() - position_, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, bytes_.constData() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

qint64 MemoryStream::Write(const char *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    if (position_ + count > bytes_.size())
        bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

FileStream::FileStream(const QString &fileName, Mode mode) : file_(fileName)
{
    // A document read from, or saved over, a file a script's stream still
    // writes takes what the stream wrote first.
    platform::classlib::TFileStream::FlushWritesTo(fileName);
    if (mode == OpenRead) {
        if (!file_.open(QIODevice::ReadOnly))
            throw FileStreamError(QStringLiteral("Невозможно открыть файл ") + fileName);
    } else if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw FileStreamError(QStringLiteral("Невозможно создать файл ") + fileName);
    }
}

QByteArray xmlEscape(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += "&#34;"; break;
        case '<': out += "&#60;"; break;
        case '>': out += "&#62;"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray xmlUnescape(QByteArrayView value)
{
    if (!value.contains('&'))
        return value.toByteArray();
    // One pass building the result: a value of many references (a memo of
    // thousands of lines) costs its length, not its length times their
    // number. A decoded '&' is never scanned again; the reference rules look
    // only at what follows the '&', which earlier references do not change.
    const qsizetype size = value.size();
    QByteArray out;
    out.reserve(size);
    qsizetype copied = 0; // value[copied, i) is still to be copied
    qsizetype i = 0;
    // Up to the next-to-last character.
    while (i + 1 < size) {
        if (value[i] != '&') {
            ++i;
            continue;
        }
        if (value[i + 1] == '#' && size - i - 1 >= 3) {
            const qsizetype semicolon = value.indexOf(';', i + 2);
            if (semicolon < 0)
                break; // no end before the value's end: kept as it stands
            const QByteArrayView digits = value.sliced(i + 2, semicolon - i - 2);
            qint64 code = 0;
            if (!parseInteger(digits, code) || code < INT32_MIN || code > INT32_MAX)
                throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value")
                                                 .arg(QString::fromLatin1(digits)));
            out.append(value.sliced(copied, i - copied));
            out.append(static_cast<char>(code & 0xFF));
            i = semicolon + 1;
            copied = i;
        } else if (value.sliced(i + 1).startsWith("quot;")) {
            out.append(value.sliced(copied, i - copied));
            out.append('"');
            i += 6;
            copied = i;
        } else {
            ++i;
        }
    }
    out.append(value.sliced(copied));
    return out;
}

// ---------------------------------------------------------------- elements

TfsXMLItem::~TfsXMLItem()
{
    Clear();
    detach();
}

void TfsXMLItem::detach()
{
    if (!parent_)
        return;
    auto &list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    parent_ = nullptr;
}

TfsXMLItem *TfsXMLItem::Add()
{
    auto *item = new TfsXMLItem;
    AddItem(item);
    return item;
}

void TfsXMLItem::AddItem(TfsXMLItem *item)
{
    item->detach();
    item->parent_ = this;
    children_.push_back(item);
}

void TfsXMLItem::InsertItem(int index, TfsXMLItem *item)
{
    AddItem(item);
    children_.pop_back();
    const auto at = std::clamp<qsizetype>(index, 0, static_cast<qsizetype>(children_.size()));
    children_.insert(children_.begin() + at, item);
}

void TfsXMLItem::Clear()
{
    // The subtree is taken apart level by level and each element freed
    // once it holds no children: a chain 100,000 deep would otherwise free
    // itself through as many nested destructors.
    std::vector<TfsXMLItem *> pending;
    pending.swap(children_);
    while (!pending.empty()) {
        TfsXMLItem *item = pending.back();
        pending.pop_back();
        item->parent_ = nullptr;
        pending.insert(pending.end(), item->children_.begin(), item->children_.end());
        item->children_.clear();
        delete item;
    }
}

int TfsXMLItem::Find(QByteArrayView name) const
{
    platform::WorkSteps work;
    for (size_t i = 0; i < children_.size(); ++i) {
        work.Step();
        if (ansiSameText(children_[i]->Name, name))
            return static_cast<int>(i);
    }
    return -1;
}

TfsXMLItem *TfsXMLItem::FindItem(QByteArrayView name)
{
    const int i = Find(name);
    if (i >= 0)
        return children_[static_cast<size_t>(i)];
    TfsXMLItem *item = Add();
    item->Name = name.toByteArray();
    return item;
}

QByteArray TfsXMLItem::Prop(QByteArrayView name) const
{
    // The first place where the name, ignoring case, stands at the start of
    // the text or after a blank and is followed by '="'; read in place (the
    // builder asks for every element's text and position). After the start,
    // that is where ' name="' stands, found in time linear in the two
    // lengths (a script may give an element a long text and a long name).
    const qsizetype n = name.size();
    const QByteArrayView text(Text);
    qsizetype at = -1;
    if (n + 2 <= text.size() && text[n] == '=' && text[n + 1] == '"' && ansiSameText(text.first(n), name)) {
        at = 0;
    } else {
        QVarLengthArray<char, 64> key;
        key.append(' ');
        key.append(name.data(), n);
        key.append("=\"", 2);
        const qsizetype found = platform::findText(std::string_view(text.data(), static_cast<size_t>(text.size())),
                                                   std::string_view(key.data(), static_cast<size_t>(key.size())), 0,
                                                   [](char c) { return ansiUpper(c); });
        if (found >= 0)
            at = found + 1;
    }
    if (at < 0)
        return {};
    const qsizetype begin = at + n + 2;
    const qsizetype end = Text.indexOf('"', begin);
    return xmlUnescape(text.sliced(begin, (end < 0 ? text.size() : end) - begin));
}

TfsXMLItem *TfsXMLItem::Root()
{
    TfsXMLItem *item = this;
    while (item->parent_)
        item = item->parent_;
    return item;
}

void TfsXMLItem::CopyTree(const TfsXMLItem *source)
{
    if (!source) {
        Clear();
        return;
    }
    // The copy is made apart first, so that a source within this element's
    // own tree is read whole before anything here changes; element by
    // element, without recursion.
    TfsXMLItem copy;
    std::vector<std::pair<const TfsXMLItem *, TfsXMLItem *>> pending{{source, &copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const TfsXMLItem *child : from->children_) {
            TfsXMLItem *item = to->Add();
            item->Name = child->Name;
            item->Text = child->Text;
            item->Data = child->Data;
            pending.emplace_back(child, item);
        }
    }
    copy.Name = source->Name;
    copy.Text = source->Text;
    copy.Data = source->Data;
    Clear();
    Name = copy.Name;
    Text = copy.Text;
    Data = copy.Data;
    children_.swap(copy.children_);
    for (TfsXMLItem *child : children_)
        child->parent_ = this;
}

// ---------------------------------------------------------------- reading

namespace {

class Reader {
public:
    explicit Reader(ByteStream &stream) : stream_(stream), size_(stream.Size()), position_(stream.Position()) {}
    // The stream stands after the last byte taken, not after the last block.
    ~Reader() { stream_.SetPosition(position_); }

    void readHeader()
    {
        QByteArray name, text;
        readTag(name, text);
        if (!name.startsWith("?xml"))
            throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
    }

    // Reads the root element and its subtree into the item.
    void readRoot(TfsXMLItem *root)
    {
        // The elements still open, innermost last: iterative, so that a deep
        // text cannot exhaust the stack.
        std::vector<TfsXMLItem *> open;
        QByteArray name, text;
        readTag(name, text);
        root->Name = name;
        root->Text = text;
        if (name.isEmpty() || name.startsWith('/') || closesItself(root))
            return;
        open.push_back(root);
        while (!open.empty()) {
            work_.Step();
            readTag(name, text);
            if (name.isEmpty())
                return; // the end of the data closes what is open
            if (name.startsWith('/')) {
                if (!ansiSameText(QByteArrayView(name).sliced(1), open.back()->Name))
                    throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
                open.pop_back();
                continue;
            }
            TfsXMLItem *item = open.back()->Add();
            item->Name = name;
            item->Text = text;
            if (!closesItself(item))
                open.push_back(item);
        }
    }

private:
    static bool closesItself(TfsXMLItem *item)
    {
        if (item->Name.endsWith('/')) {
            item->Name.chop(1);
            return true;
        }
        if (item->Text.endsWith('/')) {
            item->Text.chop(1);
            return true;
        }
        return false;
    }

    // The next byte, or -1 at the end of the stream.
    int next()
    {
        if (index_ == filled_) {
            // A block of bytes read through is work as a few elements are.
            work_.Steps(64);
            if (position_ >= size_)
                return -1;
            filled_ = static_cast<int>(stream_.Read(buffer_, sizeof buffer_));
            index_ = 0;
            if (filled_ <= 0) {
                filled_ = 0;
                return -1;
            }
        }
        ++position_;
        return static_cast<unsigned char>(buffer_[index_++]);
    }

    // One tag: its name and its attribute text; both empty at the end of
    // the stream.
    void readTag(QByteArray &name, QByteArray &text)
    {
        name.clear();
        text.clear();
        for (;;) {
            int c;
            do
                c = next();
            while (c != -1 && c != '<');
            if (c == -1)
                return;
            tag_.clear();
            bool comment = false;
            for (;;) {
                c = next();
                if (c == -1)
                    throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
                if (c == '>')
                    break;
                if (c == '<')
                    throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
                tag_ += static_cast<char>(c);
                if (tag_.size() == 3 && tag_ == "!--") {
                    skipComment();
                    comment = true;
                    break;
                }
            }
            if (comment)
                continue;
            if (tag_.endsWith(' '))
                tag_.chop(1);
            const qsizetype blank = tag_.indexOf(' ');
            if (blank < 0) {
                name = tag_;
            } else {
                name = tag_.left(blank);
                text = tag_.mid(blank + 1);
            }
            return;
        }
    }

    // Up to two dashes and '>'; a third dash in a row counts as the first of
    // a new pair, so "--->" does not close.
    void skipComment()
    {
        int dashes = 0;
        for (;;) {
            const int c = next();
            if (c == -1)
                throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
            if (c == '-') {
                dashes = dashes == 2 ? 1 : dashes + 1;
            } else {
                if (c == '>' && dashes == 2)
                    return;
                dashes = 0;
            }
        }
    }

    ByteStream &stream_;
    qint64 size_;
    qint64 position_;
    char buffer_[4096];
    int filled_ = 0;
    int index_ = 0;
    QByteArray tag_;
    // A large document takes long to read: the host of a running script is
    // asked meanwhile, and a stop leaves what was read in the tree.
    platform::WorkSteps work_;
};

class Writer {
public:
    // With a line end, each tag goes on a line of its own, indented by
    // `indent` blanks a level.
    Writer(ByteStream &stream, const char *lineEnd, int indent)
        : stream_(stream), lineEnd_(lineEnd), indent_(indent)
    {
    }

    // The tree is walked without recursion (the elements still open and
    // the next child of each), so that a document of any depth is written.
    void writeDocument(const TfsXMLItem *root)
    {
        out_ += "<?xml version=\"1.0\"?>";
        out_ += lineEnd_;
        struct Open {
            const TfsXMLItem *item;
            int next;
        };
        std::vector<Open> open;
        if (openTag(root, 0))
            open.push_back({root, 0});
        while (!open.empty()) {
            work_.Step();
            Open &top = open.back();
            const int level = static_cast<int>(open.size());
            if (top.next < top.item->Count()) {
                const TfsXMLItem *child = top.item->Items(top.next++);
                if (openTag(child, level))
                    open.push_back({child, 0});
                continue;
            }
            beginLine(level - 1);
            out_ += "</";
            out_ += top.item->Name.bytes();
            out_ += '>';
            endLine();
            open.pop_back();
        }
        flush();
    }

private:
    // The element's tag; true when children follow (an element without
    // children closes itself).
    bool openTag(const TfsXMLItem *item, int level)
    {
        beginLine(level);
        out_ += '<';
        out_ += item->Name.bytes();
        if (!item->Text.isEmpty()) {
            if (!item->Text.startsWith(' '))
                out_ += ' ';
            out_ += item->Text.bytes();
        }
        if (item->Count() == 0) {
            out_ += "/>";
            endLine();
            return false;
        }
        out_ += '>';
        endLine();
        return true;
    }
    void beginLine(int level) { out_.append(indent_ * level, ' '); }
    void endLine()
    {
        out_ += lineEnd_;
        if (out_.size() > 4096)
            flush();
    }
    // A long text goes out a megabyte at a time, each counted as work, so
    // that a stop asked while a large document is written comes within it.
    void flush()
    {
        constexpr qsizetype kPiece = 1 << 20;
        for (qsizetype at = 0; at < out_.size(); at += kPiece) {
            const qsizetype count = std::min(kPiece, out_.size() - at);
            if (stream_.Write(out_.constData() + at, count) != count)
                throw FileStreamError(QStringLiteral("Ошибка записи в файл"));
            work_.Steps(static_cast<int>(count >> 10) + 1);
        }
        out_.clear();
    }

    ByteStream &stream_;
    const char *lineEnd_;
    int indent_;
    QByteArray out_;
    platform::WorkSteps work_;
};

} // namespace

bool NestsDeeperThan(const TfsXMLItem *item, int levels)
{
    std::vector<std::pair<const TfsXMLItem *, int>> rest{{item, 1}};
    while (!rest.empty()) {
        const auto [at, level] = rest.back();
        rest.pop_back();
        if (level > levels)
            return true;
        for (int i = 0; i < at->Count(); ++i)
            rest.emplace_back(at->Items(i), level + 1);
    }
    return false;
}

void TfsXMLDocument::LoadFromStream(ByteStream &stream)
{
    root_.Clear();
    Reader reader(stream);
    reader.readHeader();
    reader.readRoot(&root_);
}

void TfsXMLDocument::SaveToStream(ByteStream &stream) const
{
    if (AutoIndent)
        Writer(stream, "\r\n", 2).writeDocument(&root_);
    else
        Writer(stream, "", 0).writeDocument(&root_);
}

QByteArray TfsXMLDocument::TagLines() const
{
    MemoryStream stream;
    Writer(stream, "\n", 0).writeDocument(&root_);
    return stream.Bytes();
}

void TfsXMLDocument::LoadFromFile(const QString &fileName)
{
    FileStream stream(fileName, FileStream::OpenRead);
    LoadFromStream(stream);
}

void TfsXMLDocument::SaveToFile(const QString &fileName) const
{
    MemoryStream stream;
    SaveToStream(stream);
    if (!platform::writeFileAtomically(fileName, stream.Bytes()))
        throw FileStreamError(QStringLiteral("Невозможно создать файл ") + fileName);
}

} // namespace script
