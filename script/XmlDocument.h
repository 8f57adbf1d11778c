#pragma once
// The script engine's XML document: the grammars of its languages and the
// intermediate programs the parser writes are held in it, and scripts may
// use it for their own files. Its own small subset of XML:
// - a header tag, then one root element; everything lives in attributes,
//   text between tags is skipped; comments <!-- ... --> are skipped;
// - an element's attributes are kept as the raw text of its tag (Text);
//   Prop unescapes one value: "&#N;" (the code's low 8 bits) and "&quot;";
// - writing escapes line feed, carriage return, '"', '<' and '>' as "&#N;"
//   but leaves '&' as it stands, so "&#60;" written as text reads back "<";
// - bytes pass unchanged (8-bit text in the Windows code page).
// Reading leaves the stream just after the root's closing '>', although it
// reads ahead in 4096-byte blocks, so that other data may follow it.

#include "platform/Variant.h"
#include "platform/classlib/Reflection.h"
#include "script/ScriptStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace script {

// "Invalid file format": the text breaks the subset's structure.
inline constexpr const char *kInvalidFileFormat = "Invalid file format";

// A value escaped for an attribute of the tag text.
QByteArray xmlEscape(QByteArrayView value);
// An attribute value unescaped; a numeric reference that is no number raises
// platform::ConvertError, one without ";" stays as it is.
QByteArray xmlUnescape(QByteArrayView value);

// An element's name or its text: bytes whose room counts against the
// memory budget in force when they are set (platform/MemoryBudget.h), as
// a script's strings count, so that a script giving elements long texts
// stops at its budget. They read as the QByteArray they hold.
class CountedBytes {
public:
    CountedBytes() = default;
    CountedBytes(const CountedBytes &) = delete;
    CountedBytes &operator=(const CountedBytes &other) { return *this = other.bytes_; }
    // Charged before it is taken: a compilation refused at its budget
    // leaves the old bytes.
    CountedBytes &operator=(QByteArray bytes)
    {
        held_.track(platform::textBytes(bytes.capacity(), 1));
        bytes_ = std::move(bytes);
        text_ = platform::Variant();
        return *this;
    }
    CountedBytes &operator=(const char *bytes) { return *this = QByteArray(bytes); }

    operator const QByteArray &() const { return bytes_; }
    operator QByteArrayView() const { return bytes_; }
    const QByteArray &bytes() const { return bytes_; }
    bool isEmpty() const { return bytes_.isEmpty(); }
    qsizetype size() const { return bytes_.size(); }
    const char *constData() const { return bytes_.constData(); }
    bool startsWith(char c) const { return bytes_.startsWith(c); }
    bool startsWith(QByteArrayView bytes) const { return bytes_.startsWith(bytes); }
    bool endsWith(char c) const { return bytes_.endsWith(c); }
    bool endsWith(QByteArrayView bytes) const { return bytes_.endsWith(bytes); }
    qsizetype indexOf(char c, qsizetype from = 0) const { return bytes_.indexOf(c, from); }
    // Shorter in the same room.
    void chop(qsizetype n)
    {
        bytes_.chop(n);
        text_ = platform::Variant();
    }

    // The bytes as a script reads them (Windows-1251 text), kept while they
    // stay as they are, so that a script appending to an element's text
    // (x.Text := x.Text + s) reads it without converting it whole each time.
    platform::Variant ScriptText() const;
    // held + piece, where held is what ScriptText gave: when the bytes are
    // still those, the piece's bytes are appended and the kept text grows in
    // place (true); false (nothing changed) when they changed since. A
    // character Windows-1251 lacks is kept as the "?" its bytes read as.
    bool AppendScriptText(platform::Variant &held, const platform::Variant &piece);
    // The bytes of a script's text, unless it is the very text ScriptText
    // gave, which they hold already (an element's text given back after a
    // routine appended to it through a var parameter): no conversion whole.
    void SetScriptText(const platform::Variant &text);

    friend bool operator==(const CountedBytes &a, const CountedBytes &b) { return a.bytes_ == b.bytes_; }
    friend bool operator==(const CountedBytes &a, const QByteArray &b) { return a.bytes_ == b; }
    friend bool operator==(const CountedBytes &a, const char *b) { return a.bytes_ == b; }
    friend bool operator==(const CountedBytes &a, QByteArrayView b) { return QByteArrayView(a.bytes_) == b; }

private:
    QByteArray bytes_;
    platform::HeldMemory held_;
    mutable platform::Variant text_;
};

// Elements and documents are objects of the class library, so that scripts
// hold them by handle (a freed element's handle raises).
class TfsXMLItem : public platform::classlib::TObject {
    TOLVANE_CLASSINFO
public:
    TfsXMLItem() = default;
    // Frees the subtree and leaves the parent's list.
    ~TfsXMLItem() override;
    TfsXMLItem(const TfsXMLItem &) = delete;
    TfsXMLItem &operator=(const TfsXMLItem &) = delete;

    // A new empty element appended as the last child.
    TfsXMLItem *Add();
    // Appends an element, taking it from its former parent.
    void AddItem(TfsXMLItem *item);
    // As AddItem, then moved to the index.
    void InsertItem(int index, TfsXMLItem *item);
    // Frees every child.
    void Clear();
    int Count() const { return static_cast<int>(children_.size()); }
    TfsXMLItem *Items(int index) const { return children_.at(static_cast<size_t>(index)); }
    // Index of the first child of that name, ignoring case; -1 when none.
    int Find(QByteArrayView name) const;
    // That child; a missing one is appended, empty, and returned.
    TfsXMLItem *FindItem(QByteArrayView name);
    // The unescaped value of the attribute (its name ignoring case, matched
    // only at the start of a pair); empty when absent.
    QByteArray Prop(QByteArrayView name) const;
    // The topmost ancestor.
    TfsXMLItem *Root();
    // Replaces the children with a copy of the source's tree, and takes its
    // name, text and data (no source: only clears).
    void CopyTree(const TfsXMLItem *source);
    TfsXMLItem *Parent() const { return parent_; }
    // The root a document holds: it goes with its document.
    bool IsDocumentRoot() const { return documentRoot_; }

    // Counted against the memory budget with its place in the parent's
    // list, room to grow included (platform/MemoryBudget.h); its name and
    // text count by what they hold.
    static void *operator new(std::size_t size) { return platform::newCounted(size, kPlaceReckoned); }
    static constexpr std::int64_t kPlaceReckoned = 2 * sizeof(void *);

    qintptr Data = 0;
    CountedBytes Name;
    CountedBytes Text;

private:
    friend class TfsXMLDocument;
    void detach();
    bool documentRoot_ = false;

    TfsXMLItem *parent_ = nullptr;
    std::vector<TfsXMLItem *> children_;
};

class TfsXMLDocument : public platform::classlib::TObject {
    TOLVANE_CLASSINFO
public:
    TfsXMLDocument() { root_.documentRoot_ = true; }
    TfsXMLDocument(const TfsXMLDocument &) = delete;
    TfsXMLDocument &operator=(const TfsXMLDocument &) = delete;

    TfsXMLItem *Root() { return &root_; }
    const TfsXMLItem *Root() const { return &root_; }
    // Each tag on a line of its own, two blanks of indent a level (off
    // unless set).
    bool AutoIndent = false;

    // Raise ScriptError kInvalidFileFormat on a broken structure (what was
    // read stays in the tree); an element left open at the end is taken as
    // complete. Any depth is read (without a stack frame a level), as any
    // depth is written: what SaveToStream wrote, LoadFromStream reads.
    void LoadFromStream(ByteStream &stream);
    void SaveToStream(ByteStream &stream) const;
    // Raise FileStreamError when the file cannot be opened or written. A
    // save replaces the file only once the new one is complete: when it
    // fails (a full disk) the old file stays whole.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    // The document one tag a line, without indentation, each line ended by
    // a line feed (for people to read).
    QByteArray TagLines() const;

private:
    TfsXMLItem root_;
};

// Whether the element's subtree nests more than `levels` deep (the element
// itself is the first level); walked without recursion.
bool NestsDeeperThan(const TfsXMLItem *item, int levels);

} // namespace script
