#pragma once
// The report library's XML document, under its templates (".fr3") and
// prepared reports (".fp3"): elements carry a name and their attributes as
// the raw bytes of the tag; text between tags is skipped, comments too; the
// references XML defines are decoded and nothing is transcoded. Beside the
// script engine's document (script/XmlDocument.h) it escapes "&" as well,
// writes the utf-8 header and can keep subtrees out of memory: an element
// marked ld="0" is left in the stream it was read from, or unloaded to a
// temporary file, and read back on demand (LoadItem), so that large prepared
// reports need not be held whole.

#include "platform/Variant.h"
#include "platform/classlib/Streams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace xmlreports {

using platform::classlib::TStream;

// "Invalid file format": the text breaks the structure of the subset. The
// reader says where and, where it knows, what ("Invalid file format: рядок
// 5: атрибут Left заданий двічі").
class XmlFormatError : public std::runtime_error {
public:
    explicit XmlFormatError(const QString &detail = {})
        : std::runtime_error(text(detail).toStdString()), message_(text(detail))
    {
    }
    QString message() const { return message_; }

private:
    static QString text(const QString &detail)
    {
        return detail.isEmpty() ? QStringLiteral("Invalid file format")
                                : QStringLiteral("Invalid file format: ") + detail;
    }
    QString message_;
};

// Each LF, CR, '"', '&', '<' and '>' as "&#" + decimal code + ";"; any
// other control character but tab (a NUL from data or a script), which XML
// takes neither as it stands nor as a reference, left out (it prints as
// nothing), and so are U+FFFE and U+FFFF of a UTF-8 text: the document
// stays one that any reader takes.
QByteArray EscapeXMLText(QByteArrayView text);
// A text as the writer puts a string attribute: UTF-8, the encoding the
// header names, escaped as EscapeXMLText does, so that any XML reader takes
// the file; a character XML does not allow (a control character but tab and
// the line ends, a lone surrogate, U+FFFE, U+FFFF) is left out. Files of
// earlier versions hold these values as Windows-1251 bytes, which
// XMLValueText still reads.
QByteArray EscapeXMLString(QStringView text);
// Whether EscapeXMLText writes the character as a character reference.
constexpr bool IsXMLEscaped(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'"' || c == u'&' || c == u'<' || c == u'>';
}
// A control character that XML does not allow in a document at all: all
// below the space but tab and the line ends.
constexpr bool IsXMLForbiddenControl(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}
// Every reference XML defines decoded: "&#N;" and "&#xH;" as the
// character they name, "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;" as
// theirs. An "&" that begins no such reference (a name XML does not
// define, a number without ";", one naming NUL, another control character
// than tab and the line ends, a surrogate or no character at all) stays in
// the text as it stands. Bytes: the character of a reference from 128 up
// as its UTF-8 bytes (names and numbers are ASCII; texts are read through
// XMLValueText).
QByteArray UnescapeXMLText(QByteArrayView text);
// What an attribute value held that XML does not take, as XMLValueText
// meets it: the first ones kept as they stand in the text (for messages
// that name them), all counted. A value of millions keeps no more.
struct XMLValueFaults {
    static constexpr qsizetype kKept = 100;
    QList<QByteArray> Kept;
    qsizetype Count = 0;
    void Add(QByteArrayView fault)
    {
        if (Count++ < kKept)
            Kept.append(fault.toByteArray());
    }
    bool IsEmpty() const { return Count == 0; }
    void Clear()
    {
        Kept.clear();
        Count = 0;
    }
};

// The text of an attribute value as it stands in the file (escaped): bytes
// that are valid UTF-8 read as UTF-8, any others as Windows-1251 (whose
// Cyrillic is almost never valid UTF-8), so that templates written either
// way read right (or always as Windows-1251 when asked); references as
// UnescapeXMLText decodes them. Each "&" left as it stands is added to the
// faults, when given, with what follows it of the would-be reference; so is
// each control character that XML does not allow (a file written before
// they were left out holds them as they stand), as its one byte, and the
// text goes on without it.
QString XMLValueText(QByteArrayView value, bool windows1251 = false, XMLValueFaults *faults = nullptr);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// codes past U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);
// Integers in decimal, floats by the platform's float text (the regional
// decimal separator), dates by their short date text, strings escaped (as
// UTF-8 bytes), Booleans "1"/"0"; anything else empty.
QByteArray VariantToXMLText(const platform::Variant &value);

class TfrxXMLDocument;

class TfrxXMLItem {
public:
    TfrxXMLItem() = default;
    // Frees the subtree and leaves the parent's list.
    ~TfrxXMLItem();
    TfrxXMLItem(const TfrxXMLItem &) = delete;
    TfrxXMLItem &operator=(const TfrxXMLItem &) = delete;

    TfrxXMLItem *Add();
    // Appends an element, taking it from its former parent.
    void AddItem(TfrxXMLItem *item);
    // As AddItem, then moved to the index.
    void InsertItem(int index, TfrxXMLItem *item);
    int Count() const { return static_cast<int>(children_.size()); }
    TfrxXMLItem *Items(int index) const { return children_.at(static_cast<size_t>(index)); }
    // The first child of that name (letter case ignored, Cyrillic too); -1.
    int Find(QByteArrayView name) const;
    // That child, or a new last child of that name.
    TfrxXMLItem *FindItem(QByteArrayView name);
    int IndexOfChild(const TfrxXMLItem *item) const;
    // Frees the children; an unloadable element becomes not loaded.
    void Clear();
    TfrxXMLItem *Parent() const { return parent_; }

    // The unescaped value of the attribute (name in any letter case), empty
    // when absent.
    QByteArray Prop(QByteArrayView name) const;
    // The same value as text (XMLValueText).
    QString PropText(QByteArrayView name) const;
    // Replaces the attribute in place or appends it; the value is escaped.
    void SetProp(QByteArrayView name, QByteArrayView value);

    bool Loaded() const { return loaded_; }
    bool Unloadable() const { return unloadable_; }
    void SetUnloadable(bool on) { unloadable_ = on; }
    // Where the element's opening tag starts in the store (40 bits).
    std::int64_t Offset() const { return (std::int64_t(hiOffset_) << 32) | loOffset_; }
    void SetOffset(std::int64_t offset)
    {
        hiOffset_ = static_cast<std::uint8_t>(offset >> 32);
        loOffset_ = static_cast<std::uint32_t>(offset);
    }

    QByteArray Name;
    // The attributes as they stand in the tag, values escaped.
    QByteArray Text;

private:
    friend class TfrxXMLDocument;
    friend class XmlReader;
    friend class XmlWriter;
    void detach();
    // Takes the children of another element (which keeps none).
    void takeChildren(TfrxXMLItem &from);

    TfrxXMLItem *parent_ = nullptr;
    std::vector<TfrxXMLItem *> children_;
    bool loaded_ = true;
    bool unloadable_ = false;
    std::uint8_t hiOffset_ = 0;
    std::uint32_t loOffset_ = 0;
};

class TfrxXMLDocument {
public:
    TfrxXMLDocument() = default;
    ~TfrxXMLDocument();
    TfrxXMLDocument(const TfrxXMLDocument &) = delete;
    TfrxXMLDocument &operator=(const TfrxXMLDocument &) = delete;

    TfrxXMLItem *Root() { return &root_; }
    const TfrxXMLItem *Root() const { return &root_; }
    // Each tag on a line of its own (CR LF), two spaces of indent a level.
    bool AutoIndent = false;
    // The folder of the temporary file; empty: the system's.
    QString TempDir;

    // Clears the root's children and drops the store.
    void Clear();
    // Reads the header and the root element. Lazy: marked elements stay in
    // the stream, which the document then keeps (and frees). Raises
    // XmlFormatError on a broken structure (what was read stays): a tag or
    // a comment that does not close, an end tag that does not match, no
    // root element, or one still open when the data ends.
    void LoadFromStream(std::unique_ptr<TStream> stream, bool lazy);
    // Not lazy: the stream stays the caller's.
    void LoadFromStream(TStream &stream);
    // The header and the whole tree; unloaded elements are read back on
    // the way and unloaded again after. stopped, when given, is asked
    // before each element: once it answers true the writing ends there
    // (the stream holds a part) and the answer is false.
    bool SaveToStream(TStream &stream, const std::function<bool()> &stopped = {});
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);
    // Reads an unloaded element's children back from the store.
    void LoadItem(TfrxXMLItem *item);
    // Reads every unloaded element back and lets the store go: the whole
    // document is in memory and the marked elements keep their mark, so
    // that it is written again as it was read.
    void LoadAllItems();
    // Moves a loaded unloadable element's subtree to the end of the
    // temporary file. Nothing on a document read lazily: its unread
    // elements live in the source stream, which is not written to.
    void UnloadItem(TfrxXMLItem *item);
    // The temporary file's name; empty while there is none.
    const QString &TempFileName() const { return tempFileName_; }

    // Nesting deeper than this is refused as an invalid format.
    static constexpr int kMaxDepth = 4000;
    // A prepared report holds a template's objects up to two levels deeper
    // than the template does (its pages sit below the root's page list, and
    // objects outside bands below a band of their own): so much more is
    // taken from it, and whatever a template that was read gives, reads
    // back.
    static constexpr int kPreparedExtraDepth = 2;
    // The limit of this document's reading.
    int MaxDepth = kMaxDepth;

private:
    void createTempFile();
    void dropStore();

    TfrxXMLItem root_;
    std::unique_ptr<TStream> store_;
    QString tempFileName_;
    bool tempFile_ = false;
};

// Told each element of a document as the reader meets it, in document
// order; no tree is kept.
class TfrxXMLReadHandler {
public:
    virtual ~TfrxXMLReadHandler() = default;
    // An element's opening tag: its name and attribute text (values still
    // escaped, a load mark taken out).
    virtual void BeginElement(const QByteArray &name, const QByteArray &text) = 0;
    // The end of the element begun last and not ended yet.
    virtual void EndElement() = 0;
    // Asked after every 64 KiB of the data read (a single tag may hold
    // megabytes); it may raise to end the reading.
    virtual void Poll() {}
};

// Reads the header and the root element from the stream's position with
// the rules of TfrxXMLDocument::LoadFromStream, telling the handler each
// element instead of building a tree, and leaves the stream just after the
// root. Raises XmlFormatError where the document would, once the handler
// has been told what came before.
void ReadXMLElements(TStream &stream, TfrxXMLReadHandler &handler, int maxDepth = TfrxXMLDocument::kMaxDepth);

} // namespace xmlreports
