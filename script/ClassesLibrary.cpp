/*
 * Registers a class library with a script: integer constants and two enums, then TObject,
 * TPersistent, TCollection, TList, TStrings and TStringList, the streams, TComponent and the XML
 * item and document, each member given as a lambda. Every lambda receives the instance (null for
 * nil), the class info, the member's name and a method helper that carries the arguments and the
 * program; self turns the instance into a reference or raises an invalid-object error. Several
 * members share one handler that compares the name against upper-case names, with ".GET" and
 * ".SET" for indexed properties. Classes are added with their ancestor's name, so ancestors are
 * added first. Helpers convert between Variant, Qt strings, CP1251 bytes and 64-bit integers,
 * handle name=value and comma text, and count long scans as work steps.
 */
#include "script/ClassesLibrary.h"

#include "platform/LongWork.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Streams.h"
#include "script/ScriptStream.h"
#include "script/ScriptTools.h"
#include "script/XmlDocument.h"

#include <algorithm>

namespace script {

namespace classlib = platform::classlib;
using namespace platform::classlib;

namespace {

// The object a member works on: nil has none to give.
template <class T>
T &self(TObject *instance)
{
    // A nil instance raises here instead of being cast; the static_cast relies on the member being
    // registered only on a class whose instances are T.
    if (!instance)
        throw InvalidObjectReference();
    return *static_cast<T *>(instance);
}

// Stream sizes and positions.
Variant int64Value(std::int64_t value)
{
    // The explicit cast selects the 64-bit Variant constructor, so sizes and positions beyond 2
    // GiB keep their value.
    return Variant(static_cast<qint64>(value));
}

QString text(const Variant &value)
{
    return value.toString();
}

// Whether two texts are one (copies of each other that neither changed).
bool sameData(const QString &a, const QString &b)
{
    // Compares buffer addresses and lengths, not characters: two equal texts held in separate
    // buffers count as different, so this is true only while both still share one buffer.
    return a.constData() == b.constData() && a.size() == b.size();
}

QByteArray bytes(const Variant &value)
{
    // Strings reach streams and XML items as single-byte CP1251 text; fromBytes converts such
    // bytes back into a script string.
    return platform::toCp1251(value.toString());
}

Variant fromBytes(const QByteArray &b)
{
    return Variant(platform::fromCp1251(b));
}

// Name=value lines.
QString nameOf(const QString &line)
{
    // Only the text before the first '=' is the name: "a=b=c" gives "a"; a line without '=' gives
    // an empty name.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

int indexOfName(const TStrings &list, const QString &name)
{
    platform::WorkSteps work;
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = list.Get(i);
        // The line is read up to its '=': a step per 1,024 characters.
        work.Steps(static_cast<int>(std::min<qsizetype>(line.size() >> 10, 1 << 20)) + 1);
        const qsizetype eq = line.indexOf(u'=');
        // The name part is compared with ansiSameText; a line without '=' never matches, and the
        // first matching line wins.
        if (eq >= 0 && platform::ansiSameText(QStringView(line).left(eq), name))
            return i;
    }
    return -1;
}

QString valueOf(const TStrings &list, const QString &name)
{
    const int i = indexOfName(list, name);
    // mid skips the name and its '=': looking up "Key" on the line "key=5" gives "5"; a missing
    // name and an empty value both give an empty string.
    return i < 0 ? QString() : list.Get(i).mid(name.size() + 1);
}

// An empty value takes the line out.
void setValue(TStrings &list, const QString &name, const QString &value)
{
    const int i = indexOfName(list, name);
    // Deleting a missing name does nothing; a replaced line is rebuilt with the name as passed, so
    // "KEY" set on "key=1" leaves "KEY=2".
    if (value.isEmpty()) {
        if (i >= 0)
            list.Delete(i);
    } else if (i < 0) {
        list.Add(name + u'=' + value);
    } else {
        list.Put(i, name + u'=' + value);
    }
}

// The list's lines as one text (Text: each line and a line break; CommaText:
// at most each line quoted and a comma) may be no longer than a script's
// string: checked before the text is made.
void checkListText(const TStrings &list, int perLine)
{
    // The sum is 64-bit so it cannot overflow, and the loop stops as soon as it passes
    // kMaxStringLength, so a huge list is not scanned to its end before CheckNewString raises the
    // error.
    qint64 length = 0;
    platform::WorkSteps work;
    for (int i = 0; i < list.Count() && length <= kMaxStringLength; ++i) {
        work.Step();
        length += list.Get(i).size() + perLine;
    }
    CheckNewString(length);
}

// Lines separated by commas; a line holding a blank, a comma or a quote is
// quoted with its quotes doubled.
QString commaText(const TStrings &list)
{
    // Three characters per line are counted before the text is built, so an oversized result
    // raises instead of being assembled.
    checkListText(list, 3);
    QStringList parts;
    platform::WorkSteps work;
    for (int i = 0; i < list.Count(); ++i) {
        work.Step();
        QString line = list.Get(i);
        // An empty line is always quoted, so it comes back as "" instead of vanishing; "a b"
        // becomes "a b" in quotes and say "hi" becomes "say ""hi""" in quotes.
        bool quote = line.isEmpty();
        for (QChar c : line)
            if (c.unicode() <= u' ' || c == u',' || c == u'"')
                quote = true;
        if (quote)
            line = u'"' + line.replace(u'"', QStringLiteral("\"\"")) + u'"';
        parts << line;
    }
    return parts.join(u',');
}

void setCommaText(TStrings &list, const QString &value)
{
    // The update guard makes the clear and all the adds one change for the list's watchers.
    const TStringsUpdate updating(list);
    list.Clear();
    platform::WorkSteps work;
    qsizetype i = 0;
    const qsizetype n = value.size();
    // Any character up to the space code counts as a blank, control characters included.
    const auto skipBlanks = [&] {
        while (i < n && value[i].unicode() <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        work.Step();
        QString item;
        // Inside quotes a doubled quote gives one quote and a single quote ends the item; an
        // unclosed quote takes the rest of the text. Text right after a closing quote starts a new
        // item: "a" followed by b gives the items a and b.
        if (value[i] == u'"') {
            ++i;
            while (i < n) {
                if (value[i] == u'"') {
                    if (i + 1 < n && value[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += value[i++];
            }
        } else {
            // An unquoted item ends at a blank or a comma, so the text a b gives two items, a and
            // b.
            while (i < n && value[i].unicode() > u' ' && value[i] != u',')
                item += value[i++];
        }
        list.Add(item);
        skipBlanks();
        // One comma is consumed per item: "a,,b" gives a, an empty item, and b, while "a," gives
        // only a, because the loop ends at the end of the text.
        if (i < n && value[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
}

void moveLine(TStrings &list, int from, int to)
{
    // The line keeps its object. Insertion is into the list already shortened by the delete, so
    // `to` is the final index: moving 0 to 2 in [a, b, c] gives [b, c, a].
    if (from == to)
        return;
    const QString line = list.Get(from);
    TObject *object = list.GetObject(from);
    list.Delete(from);
    list.InsertObject(to, line, object);
}

// The class library's streams behind the calls the XML document makes.
class ClassStream : public ByteStream {
public:
    // Each call is forwarded unchanged to the wrapped TStream; only a reference is held, so the
    // TStream must outlive the adapter, which the document handlers create as a local for one
    // call.
    explicit ClassStream(TStream &stream) : stream_(stream) {}
    qint64 Read(char *buffer, qint64 count) override { return stream_.Read(buffer, count); }
    qint64 Write(const char *buffer, qint64 count) override { return stream_.Write(buffer, count); }
    qint64 Position() const override { return stream_.Position(); }
    void SetPosition(qint64 position) override { stream_.SetPosition(position); }
    qint64 Size() const override { return stream_.Size(); }

private:
    TStream &stream_;
};

TfsXMLItem *movableItem(const Variant &value)
{
    // A nil argument raises, and a document's root may not be moved into another element or list
    // because its document owns it.
    TfsXMLItem *item = ObjectArg<TfsXMLItem>(value);
    if (!item)
        throw InvalidObjectReference();
    if (item->IsDocumentRoot())
        throw ScriptError(QStringLiteral("Корневой элемент документа принадлежит документу"));
    return item;
}

using Handler = TfsCallMethod;
using Getter = TfsGetValue;
using Setter = TfsSetValue;

// The constructor of the class named (TStringList.Create) or of the class
// of the instance the script made with new.
Variant construct(const ClassInfo *classRef, TComponent *owner)
{
    // A class with no create function raises with its class name, or with "?" when no class info
    // came; otherwise the new object, made with the given owner, is returned as its script handle.
    if (!classRef || !classRef->create())
        throw ScriptError(QStringLiteral("Невозможно создать объект класса %1")
                              .arg(classRef ? classRef->className() : QStringLiteral("?")));
    return HandleOf(classRef->create()(owner));
}

void addObjectClass(TfsScript &s)
{
    // TObject is registered with an empty ancestor name as the base of every other class here.
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TObject::staticClassInfo(), QByteArray());
    // The lambda builds from the class info it is called with, so a descendant's Create, such as
    // TStringList.Create, makes that descendant.
    c->AddConstructor("constructor Create", [](TObject *, const ClassInfo *cls, const QByteArray &, TfsMethodHelper &) {
        return construct(cls, nullptr);
    });
    c->AddMethod("procedure Free", [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
        // Free on nil does nothing. An XML element may be freed unless it is a document root; any
        // other object is freed only when the program's ForgetMadeObject accepts its handle,
        // otherwise an error is raised and the object stays.
        if (!o)
            return Variant::null();
        // An element leaves its parent as it goes; the root goes with its document.
        if (auto *item = dynamic_cast<TfsXMLItem *>(o)) {
            if (item->IsDocumentRoot())
                throw ScriptError(QStringLiteral("Корневой элемент документа принадлежит документу"));
        } else if (!m.Prog || !m.Prog->ForgetMadeObject(o->handle())) {
            // A property's object, the host's: its owner frees it.
            throw ScriptError(
                QStringLiteral("Объект %1 принадлежит другому объекту и освобождается им").arg(o->className()));
        }
        // A stream's last writes that the disk refuses are said here; the
        // stream goes all the same.
        std::exception_ptr refused;
        // A flush failure is held until after the delete, so the object is deleted either way and
        // the failure still reaches the script.
        if (auto *stream = dynamic_cast<TStream *>(o)) {
            try {
                stream->Flush();
            } catch (const std::exception &) {
                refused = std::current_exception();
            }
        }
        delete o;
        if (refused)
            std::rethrow_exception(refused);
        return Variant::null();
    });
    c->AddMethod("function ClassName: String", [](TObject *o, const ClassInfo *cls, const QByteArray &, TfsMethodHelper &) {
        // Called on a class instead of an instance, the name comes from the class info; with
        // neither it is empty.
        return Variant(o ? o->className() : cls ? cls->className() : QString());
    });

    AddOrFindClassOrThrow(s, TPersistent::staticClassInfo(), "TObject")
        ->AddMethod("procedure Assign(Source: TPersistent)",
                    [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                        // Assign on nil raises through self; the source is whatever object the
                        // argument's handle names.
                        self<TPersistent>(o).Assign(ObjectArg<TPersistent>(m.GetParam(0)));
                        return Variant::null();
                    });
    AddOrFindClassOrThrow(s, TCollectionItem::staticClassInfo(), "TPersistent");

    c = AddOrFindClassOrThrow(s, TCollection::staticClassInfo(), "TPersistent");
    c->AddMethod("procedure Clear", [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        self<TCollection>(o).Clear();
        return Variant::null();
    });
    c->AddProperty("Count", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(self<TCollection>(o).Count());
    });
    // The default Items property reads the collection's item at the integer index and returns its
    // handle.
    c->AddDefaultProperty("Items", "Integer", "TCollectionItem",
                          [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                              return HandleOf(self<TCollection>(o).Items(m.GetParam(0).toInt()));
                          },
                          true);
}

// A script's list holds the handles of its objects.
void *listItem(const Variant &value)
{
    // Only the handle's integer is stored in the pointer slot, not the object's address; objectOf
    // checks that the handle names a living object or nil before it is stored.
    const int handle = value.toInt();
    objectOf(handle, TObject::staticClassInfo()); // a living object or nil
    return reinterpret_cast<void *>(static_cast<intptr_t>(handle));
}

// The inverse of listItem: the stored value is turned back into the handle integer, so Items
// returns the handle a script gave to Add.
Variant listValue(void *item)
{
    return Variant(static_cast<int>(reinterpret_cast<intptr_t>(item)));
}

void addListClass(TfsScript &s)
{
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TList::staticClassInfo(), "TObject");
    c->AddMethod("function Add(Item: TObject): Integer",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     return Variant(self<TList>(o).Add(listItem(m.GetParam(0))));
                 });
    c->AddMethod("procedure Clear", [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        self<TList>(o).Clear();
        return Variant::null();
    });
    c->AddMethod("procedure Delete(Index: Integer)",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     self<TList>(o).Delete(m.GetParam(0).toInt());
                     return Variant::null();
                 });
    c->AddMethod("function IndexOf(Item: TObject): Integer",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     // IndexOf converts the handle without the objectOf check, so any integer can
                     // be searched for.
                     return Variant(self<TList>(o).IndexOf(
                         reinterpret_cast<void *>(static_cast<intptr_t>(m.GetParam(0).toInt()))));
                 });
    c->AddMethod("procedure Insert(Index: Integer; Item: TObject)",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     self<TList>(o).Insert(m.GetParam(0).toInt(), listItem(m.GetParam(1)));
                     return Variant::null();
                 });
    c->AddMethod("function Remove(Item: TObject): Integer",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     // Remove converts the handle the same unchecked way, so any integer can be
                     // removed.
                     return Variant(self<TList>(o).Remove(
                         reinterpret_cast<void *>(static_cast<intptr_t>(m.GetParam(0).toInt()))));
                 });
    c->AddProperty("Count", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(self<TList>(o).Count());
    });
    c->AddDefaultProperty("Items", "Integer", "TObject",
                          [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
                              TList &list = self<TList>(o);
                              const int index = m.GetParam(0).toInt();
                              // Reading and writing Items share one lambda: a name ending in
                              // ".SET" writes, with the index in parameter 0 and the value in
                              // parameter 1.
                              if (name.endsWith(".SET")) {
                                  list.Put(index, listItem(m.GetParam(1)));
                                  return Variant::null();
                              }
                              return listValue(list.Items(index));
                          });
}

void addStringsClasses(TfsScript &s)
{
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TStrings::staticClassInfo(), "TPersistent");
    // Methods and the Names, Objects, Values and Strings accessors all share this lambda; an
    // accessor with no branch, such as a write to Names, reaches the null result below and does
    // nothing.
    const Handler strings = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) -> Variant {
        TStrings &list = self<TStrings>(o);
        const auto arg = [&m](int i) { return m.GetParam(i); };
        if (name == "ADD")
            return Variant(list.Add(text(arg(0))));
        if (name == "ADDOBJECT")
            return Variant(list.AddObject(text(arg(0)), ObjectArg<TObject>(arg(1))));
        // The remaining branches either return their own result or fall through to the shared null
        // result.
        if (name == "CLEAR")
            list.Clear();
        else if (name == "DELETE")
            list.Delete(arg(0).toInt());
        else if (name == "INDEXOF")
            return Variant(list.IndexOf(text(arg(0))));
        else if (name == "INDEXOFNAME")
            return Variant(indexOfName(list, text(arg(0))));
        else if (name == "INDEXOFOBJECT")
            return Variant(list.IndexOfObject(ObjectArg<TObject>(arg(0))));
        else if (name == "INSERT")
            list.Insert(arg(0).toInt(), text(arg(1)));
        else if (name == "INSERTOBJECT")
            list.InsertObject(arg(0).toInt(), text(arg(1)), ObjectArg<TObject>(arg(2)));
        else if (name == "LOADFROMFILE")
            list.LoadFromFile(text(arg(0)));
        else if (name == "LOADFROMSTREAM")
            list.LoadFromStream(self<TStream>(ObjectArg<TStream>(arg(0))));
        else if (name == "SAVETOFILE")
            list.SaveToFile(text(arg(0)));
        else if (name == "SAVETOSTREAM")
            list.SaveToStream(self<TStream>(ObjectArg<TStream>(arg(0))));
        else if (name == "MOVE")
            moveLine(list, arg(0).toInt(), arg(1).toInt());
        else if (name == "NAMES.GET")
            return Variant(nameOf(list.Get(arg(0).toInt())));
        else if (name == "OBJECTS.GET")
            return HandleOf(list.GetObject(arg(0).toInt()));
        else if (name == "OBJECTS.SET")
            list.PutObject(arg(0).toInt(), ObjectArg<TObject>(arg(1)));
        else if (name == "VALUES.GET")
            return Variant(valueOf(list, text(arg(0))));
        else if (name == "VALUES.SET")
            setValue(list, text(arg(0)), text(arg(1)));
        else if (name == "STRINGS.GET")
            return Variant(list.Get(arg(0).toInt()));
        else if (name == "STRINGS.SET")
            list.Put(arg(0).toInt(), text(arg(1)));
        return Variant::null();
    };
    // Every method in this list is registered with the same handler, which tells them apart by
    // their names.
    for (const char *syntax : {"function Add(const S: string): Integer",
                               "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
                               "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
                               "function IndexOfName(const Name: string): Integer",
                               "function IndexOfObject(AObject: TObject): Integer",
                               "procedure Insert(Index: Integer; const S: string)",
                               "procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
                               "procedure LoadFromFile(const FileName: string)",
                               "procedure LoadFromStream(Stream: TStream)",
                               "procedure SaveToFile(const FileName: string)",
                               "procedure Move(CurIndex, NewIndex: Integer)",
                               "procedure SaveToStream(Stream: TStream)"})
        c->AddMethod(syntax, strings);
    // CommaText is read through commaText and written through setCommaText, which replaces every
    // line in one update.
    c->AddProperty(
        "CommaText", "string",
        [](TObject *o, const ClassInfo *, const QByteArray &) { return Variant(commaText(self<TStrings>(o))); },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            setCommaText(self<TStrings>(o), text(v));
        });
    c->AddProperty("Count", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(self<TStrings>(o).Count());
    });
    // The indexed properties route through the shared handler as NAMES.GET, OBJECTS.GET or SET,
    // and VALUES.GET or SET; Values is indexed by a name, not by a number.
    c->AddIndexProperty("Names", "Integer", "string", strings, true);
    c->AddIndexProperty("Objects", "Integer", "TObject", strings);
    c->AddIndexProperty("Values", "String", "string", strings);
    // L[i] := L[i] + x: a string list's line lets go of its text for the
    // append, so that it grows in place, when it still holds the text read.
    // The two writes make one change for the list's watchers.
    c->AddDefaultProperty("Strings", "Integer", "string", strings)->OnAppend =
        [](TObject *o, TfsMethodHelper &m, Variant &held, const Variant &piece) {
            // Returning false leaves L[i] := L[i] + x to the ordinary read, concatenate and write;
            // the fast path needs an unsorted TStringList and a string value.
            auto *list = dynamic_cast<TStringList *>(o);
            if (!list || list->Sorted() || !held.isString())
                return false;
            const int index = m.GetParam(0).toInt();
            // If the line was changed after it was read, the held value no longer shares its
            // buffer and the ordinary path is taken.
            if (!sameData(list->Get(index), held.rawString()))
                return false;
            const TStringsUpdate updating(*list);
            // Putting an empty string drops the list's reference, so the held value owns its
            // buffer alone and += can grow it without copying.
            list->Put(index, QString());
            try {
                held += piece;
            } catch (...) {
                // If the append fails, for example on a too-long string, the old text goes back
                // before the error passes on, so the line is not left empty.
                list->Put(index, held.rawString());
                throw;
            }
            list->Put(index, text(held));
            return true;
        };
    c->AddProperty(
        "Text", "string",
        [](TObject *o, const ClassInfo *, const QByteArray &) {
            const TStrings &list = self<TStrings>(o);
            // Two characters per line are counted before the text is built, so an oversized result
            // raises instead of being assembled.
            checkListText(list, 2);
            return Variant(list.Text());
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) { self<TStrings>(o).SetText(text(v)); });

    c = AddOrFindClassOrThrow(s, TStringList::staticClassInfo(), "TStrings");
    c->AddMethod("function Find(s: String; var Index: Integer): Boolean",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     // Find writes the index it found into the var parameter through SetParam and
                     // returns whether the string was found.
                     int index = 0;
                     const bool found = self<TStringList>(o).Find(text(m.GetParam(0)), index);
                     m.SetParam(1, Variant(index));
                     return Variant(found);
                 });
    c->AddMethod("procedure Sort", [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        self<TStringList>(o).Sort();
        return Variant::null();
    });
    c->AddProperty(
        "Duplicates", "TDuplicates",
        [](TObject *o, const ClassInfo *, const QByteArray &) {
            // The mode is the TDuplicates ordinal registered below: dupIgnore 0, dupAccept 1,
            // dupError 2; the setter refuses anything outside 0 to 2.
            return Variant(static_cast<int>(self<TStringList>(o).DuplicatesMode()));
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            const int mode = v.toInt();
            if (mode < 0 || mode > 2)
                throw ScriptError(QStringLiteral("Недопустимое значение TDuplicates: %1").arg(mode));
            self<TStringList>(o).SetDuplicates(static_cast<Duplicates>(mode));
        });
    c->AddProperty(
        "Sorted", "Boolean",
        [](TObject *o, const ClassInfo *, const QByteArray &) { return Variant(self<TStringList>(o).Sorted()); },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            self<TStringList>(o).SetSorted(v.toBool());
        });
}

void addStreamClasses(TfsScript &s)
{
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TStream::staticClassInfo(), "TObject");
    c->AddMethod("function Read(var Buffer: string; Count: Longint): Longint",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     TStream &stream = self<TStream>(o);
                     // At most what the stream holds after its position: a
                     // count of two thousand million on a stream of three
                     // bytes takes three, not two gigabytes first.
                     const qint64 left = std::max<qint64>(0, stream.Size() - stream.Position());
                     // A negative Count becomes 0, and Count is cut to the bytes left: size 10,
                     // position 7, Count 100 reads 3. CheckNewString runs before the buffer is
                     // allocated, and a short read truncates it.
                     const qint64 count = std::min<qint64>(std::max<qint64>(0, m.GetParam(1).toInt()), left);
                     CheckNewString(count);
                     QByteArray buffer(count, '\0');
                     const qint64 read = stream.Read(buffer.data(), count);
                     buffer.truncate(std::max<qint64>(0, read));
                     m.SetParam(0, fromBytes(buffer));
                     return int64Value(read);
                 });
    c->AddMethod("function Write(Buffer: string; Count: Longint): Longint",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     // The string becomes CP1251 bytes, and Count is clamped to them: "abc" with
                     // Count 10 writes 3 bytes, a negative Count writes none.
                     const QByteArray buffer = bytes(m.GetParam(0));
                     // Never beyond the string's own bytes.
                     const qint64 count = std::clamp<qint64>(m.GetParam(1).toInt(), 0, buffer.size());
                     return int64Value(self<TStream>(o).Write(buffer.constData(), count));
                 });
    c->AddMethod("function Seek(Offset: Longint; Origin: Word): Longint",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     // Origins 0 to 2 are the soFromBeginning, soFromCurrent and soFromEnd
                     // constants registered below; other values raise.
                     const int origin = m.GetParam(1).toInt();
                     if (origin < 0 || origin > 2)
                         throw ScriptError(QStringLiteral("Недопустимое начало отсчёта: %1").arg(origin));
                     return int64Value(self<TStream>(o).Seek(m.GetParam(0).toInt64(), static_cast<SeekOrigin>(origin)));
                 });
    c->AddMethod("function CopyFrom(Source: TStream; Count: Longint): Longint",
                 [](TObject *o, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                     TStream &target = self<TStream>(o);
                     TStream &source = self<TStream>(ObjectArg<TStream>(m.GetParam(0)));
                     // As the class library copies (a count of 0 is the
                     // whole source from its start), asking the host now and
                     // then: a copy of gigabytes stops when the script is
                     // stopped.
                     qint64 count = m.GetParam(1).toInt64();
                     // A count of 0 also rewinds the source, so the copy starts from the source's
                     // first byte whatever its position was.
                     if (count == 0) {
                         source.SetPosition(0);
                         count = source.Size();
                     }
                     // The copy moves 64 KiB blocks through one buffer; the bytes copied are
                     // counted as work once the loop ends.
                     std::vector<char> block(1 << 16);
                     qint64 done = 0;
                     while (done < count) {
                         const qint64 n = std::min<qint64>(static_cast<qint64>(block.size()), count - done);
                         source.ReadBuffer(block.data(), n);
                         target.WriteBuffer(block.data(), n);
                         done += n;
                         // Full blocks are 65,536 bytes, so done lands exactly on every multiple
                         // of 4,194,304, once per 64 blocks; a short last block triggers no poll.
                         if (done % (qint64(1) << 22) == 0)
                             PollDuringWork(m.Prog);
                     }
                     CountWork(done);
                     return int64Value(done);
                 });
    c->AddProperty(
        "Position", "Longint",
        [](TObject *o, const ClassInfo *, const QByteArray &) { return int64Value(self<TStream>(o).Position()); },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) {
            self<TStream>(o).SetPosition(v.toInt64());
        });
    c->AddProperty("Size", "Longint", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return int64Value(self<TStream>(o).Size());
    });

    AddOrFindClassOrThrow(s, TFileStream::staticClassInfo(), "TStream")
        ->AddConstructor("constructor Create(Filename: String; Mode: Word)",
                         [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                             // The mode is passed on unchanged as an unsigned word, for example
                             // one of the fm constants registered below.
                             return HandleOf(new TFileStream(text(m.GetParam(0)),
                                                             static_cast<unsigned>(m.GetParam(1).toInt())));
                         });

    c = AddOrFindClassOrThrow(s, TMemoryStream::staticClassInfo(), "TStream");
    // Every memory-stream method in the list below shares this handler and returns null.
    const Handler memory = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
        TMemoryStream &stream = self<TMemoryStream>(o);
        if (name == "CLEAR")
            stream.Clear();
        else if (name == "LOADFROMSTREAM")
            stream.LoadFromStream(self<TStream>(ObjectArg<TStream>(m.GetParam(0))));
        else if (name == "LOADFROMFILE")
            stream.LoadFromFile(text(m.GetParam(0)));
        else if (name == "SAVETOSTREAM")
            stream.SaveToStream(self<TStream>(ObjectArg<TStream>(m.GetParam(0))));
        else if (name == "SAVETOFILE")
            stream.SaveToFile(text(m.GetParam(0)));
        return Variant::null();
    };
    for (const char *syntax : {"procedure Clear", "procedure LoadFromStream(Stream: TStream)",
                               "procedure LoadFromFile(Filename: String)", "procedure SaveToStream(Stream: TStream)",
                               "procedure SaveToFile(Filename: String)"})
        c->AddMethod(syntax, memory);
}

void addComponentClass(TfsScript &s)
{
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TComponent::staticClassInfo(), "TPersistent");
    // The owner argument is passed to the class's create function, so components made by the
    // script can have an owner.
    c->AddConstructor("constructor Create(AOwner: TComponent)",
                      [](TObject *, const ClassInfo *cls, const QByteArray &, TfsMethodHelper &m) {
                          return construct(cls, ObjectArg<TComponent>(m.GetParam(0)));
                      });
    c->AddProperty("Owner", "TComponent", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return HandleOf(self<TComponent>(o).Owner());
    });
}

void addXmlClasses(TfsScript &s)
{
    TfsClassVariable *c = AddOrFindClassOrThrow(s, TfsXMLItem::staticClassInfo(), "TObject");
    c->AddConstructor("constructor Create", [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        return HandleOf(new TfsXMLItem);
    });
    const Handler items = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) -> Variant {
        TfsXMLItem &item = self<TfsXMLItem>(o);
        if (name == "ADDITEM") {
            // The walk from the item up through its parents refuses a child that is the item
            // itself or one of its ancestors: adding A to its own grandchild would make a cycle.
            TfsXMLItem *child = movableItem(m.GetParam(0));
            for (TfsXMLItem *p = &item; p; p = p->Parent())
                if (p == child)
                    throw ScriptError(QStringLiteral("Элемент не может стать потомком самого себя"));
            item.AddItem(child);
        } else if (name == "CLEAR") {
            item.Clear();
        } else if (name == "INSERTITEM") {
            TfsXMLItem *child = movableItem(m.GetParam(1));
            for (TfsXMLItem *p = &item; p; p = p->Parent())
                if (p == child)
                    throw ScriptError(QStringLiteral("Элемент не может стать потомком самого себя"));
            const int index = m.GetParam(0).toInt();
            // The upper bound is one less when the child is already this item's child, since it is
            // counted once: with Count 3 and its own child, indexes 0 to 2 are allowed.
            if (index < 0 || index > item.Count() - (child->Parent() == &item ? 1 : 0))
                listIndexError(index);
            item.InsertItem(index, child);
        } else if (name == "ADD") {
            return HandleOf(item.Add());
        } else if (name == "FIND") {
            // The name is passed as CP1251 bytes; the result is an index, an integer.
            return Variant(item.Find(bytes(m.GetParam(0))));
        } else if (name == "FINDITEM") {
            return HandleOf(item.FindItem(bytes(m.GetParam(0))));
        } else if (name == "PROP") {
            return fromBytes(item.Prop(bytes(m.GetParam(0))));
        } else if (name == "ROOT") {
            return HandleOf(item.Root());
        } else if (name == "ITEMS.GET") {
            const int index = m.GetParam(0).toInt();
            // Out-of-range indexes raise the list index error before the item is read.
            if (index < 0 || index >= item.Count())
                listIndexError(index);
            return HandleOf(item.Items(index));
        }
        return Variant::null();
    };
    for (const char *syntax :
         {"procedure AddItem(Item: TfsXMLItem)", "procedure Clear", "procedure InsertItem(Index: Integer; Item: TfsXMLItem)",
          "function Add: TfsXMLItem", "function Find(const Name: String): Integer",
          "function FindItem(const Name: String): TfsXMLItem", "function Prop(const Name: String): String",
          "function Root: TfsXMLItem"})
        c->AddMethod(syntax, items);
    c->AddProperty(
        "Data", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
            // Data is read as a 64-bit value and written through toInt.
            return Variant(static_cast<qint64>(self<TfsXMLItem>(o).Data));
        },
        [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) { self<TfsXMLItem>(o).Data = v.toInt(); });
    c->AddProperty("Count", "Integer", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return Variant(self<TfsXMLItem>(o).Count());
    });
    // The default Items property is read through the items handler's ITEMS.GET branch.
    c->AddDefaultProperty("Items", "Integer", "TfsXMLItem", items, true);
    // The name and the text read as kept texts and grow in place, so that a
    // script appending to them stays linear.
    c->AddProperty(
         "Name", "String", [](TObject *o, const ClassInfo *, const QByteArray &) { return self<TfsXMLItem>(o).Name.ScriptText(); },
         [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) { self<TfsXMLItem>(o).Name.SetScriptText(v); })
        ->OnAppend = [](TObject *o, Variant &held, const Variant &piece) {
        // The append goes to the item's kept name text, which decides whether it can grow in
        // place.
        return self<TfsXMLItem>(o).Name.AppendScriptText(held, piece);
    };
    c->AddProperty("Parent", "TfsXMLItem", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return HandleOf(self<TfsXMLItem>(o).Parent());
    });
    c->AddProperty(
         "Text", "String", [](TObject *o, const ClassInfo *, const QByteArray &) { return self<TfsXMLItem>(o).Text.ScriptText(); },
         [](TObject *o, const ClassInfo *, const QByteArray &, const Variant &v) { self<TfsXMLItem>(o).Text.SetScriptText(v); })
        ->OnAppend = [](TObject *o, Variant &held, const Variant &piece) {
        // The same in-place append as for Name, on the item's text.
        return self<TfsXMLItem>(o).Text.AppendScriptText(held, piece);
    };

    c = AddOrFindClassOrThrow(s, TfsXMLDocument::staticClassInfo(), "TObject");
    c->AddConstructor("constructor Create", [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &) {
        return HandleOf(new TfsXMLDocument);
    });
    const Handler documents = [](TObject *o, const ClassInfo *, const QByteArray &name, TfsMethodHelper &m) {
        TfsXMLDocument &doc = self<TfsXMLDocument>(o);
        if (name == "SAVETOSTREAM") {
            // The adapter lives only for this call, while the stream argument it wraps stays
            // alive.
            ClassStream stream(self<TStream>(ObjectArg<TStream>(m.GetParam(0))));
            doc.SaveToStream(stream);
        } else if (name == "LOADFROMSTREAM") {
            ClassStream stream(self<TStream>(ObjectArg<TStream>(m.GetParam(0))));
            doc.LoadFromStream(stream);
        } else if (name == "SAVETOFILE") {
            doc.SaveToFile(text(m.GetParam(0)));
        } else if (name == "LOADFROMFILE") {
            doc.LoadFromFile(text(m.GetParam(0)));
        }
        return Variant::null();
    };
    for (const char *syntax : {"procedure SaveToStream(Stream: TStream)", "procedure LoadFromStream(Stream: TStream)",
                               "procedure SaveToFile(const FileName: String)",
                               "procedure LoadFromFile(const FileName: String)"})
        c->AddMethod(syntax, documents);
    c->AddProperty("Root", "TfsXMLItem", [](TObject *o, const ClassInfo *, const QByteArray &) {
        return HandleOf(self<TfsXMLDocument>(o).Root());
    });
}

} // namespace

fs_iclassesrtti::TFunctions::TFunctions(TfsScript *script) : TfsRTTIModule(script)
{
    TfsScript &s = *script;
    // Names and values as registered, each added as an Integer constant; the seek origins are the
    // values Seek accepts.
    static const struct {
        const char *name;
        int value;
    } constants[] = {
        {"fmCreate", 65535},       {"fmOpenRead", 0},         {"fmOpenWrite", 1},        {"fmOpenReadWrite", 2},
        {"fmShareExclusive", 16},  {"fmShareDenyWrite", 32},  {"fmShareDenyNone", 64},   {"soFromBeginning", 0},
        {"soFromCurrent", 1},      {"soFromEnd", 2},
    };
    for (const auto &k : constants)
        s.AddConst(k.name, "Integer", Variant(k.value));
    // The order of the names gives the ordinals that the Duplicates property reads and checks.
    s.AddEnum("TDuplicates", "dupIgnore, dupAccept, dupError");
    s.AddEnum("TPrinterOrientation", "poPortrait, poLandscape");
    // Ancestors before descendants: an entry takes over its ancestor's
    // default property only when the ancestor is there.
    addObjectClass(s);
    // TList, and the classes below it, name ancestors that addObjectClass has already registered.
    addListClass(s);
    addStringsClasses(s);
    addStreamClasses(s);
    addComponentClass(s);
    addXmlClasses(s);
}

} // namespace script
