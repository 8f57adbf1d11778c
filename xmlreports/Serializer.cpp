#include "xmlreports/Serializer.h"

#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Types.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <charconv>
#include <iterator>
#include <optional>

namespace xmlreports {

using namespace platform::classlib;
using platform::Variant;

namespace {

QString withoutLastLineEnd(QString text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

qint64 parseInteger(QByteArrayView value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fromCp(value)));
    return n;
}

// The library of a report's object, none for any other component.
XmlReportLibrary *libraryOf(const TComponent *component)
{
    auto *object = dynamic_cast<const TfrxComponent *>(component);
    return object ? object->Library() : nullptr;
}

} // namespace

TfrxXMLSerializer::TfrxXMLSerializer(TStream *stream) : stream_(stream)
{
    reader_ = std::make_unique<TReader>(data_);
}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

XmlReportLibrary *TfrxXMLSerializer::textsLibrary() const
{
    XmlReportLibrary *own = libraryOf(Owner);
    return own ? own : Library;
}

QStringList TfrxXMLSerializer::Errors() const
{
    return errors_;
}

void TfrxXMLSerializer::AddError(const QString &line)
{
    // In the library's language: a value that does not convert says so in it.
    TfrxErrorLines::Add(errors_, LibraryMessage(textsLibrary(), line), textsLibrary());
}

// ---------------------------------------------------------------- writing

void TfrxXMLSerializer::SaveObjectTree(TfrxComponent *object, bool withChildren, TfrxXMLItem *element)
{
    if (!Owner)
        Owner = object;
    if (element) {
        ObjectToElement(*element, object, withChildren);
        return;
    }
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    ObjectToElement(*doc.Root(), object, withChildren);
    if (stream_)
        doc.SaveToStream(*stream_);
}

void TfrxXMLSerializer::ObjectToElement(TfrxXMLItem &element, TfrxComponent *object, bool withChildren)
{
    // The children's elements are made in order, each filled when its turn
    // comes; a list of its own rather than recursion, as objects may nest
    // deeper than a smaller stack holds.
    std::vector<std::pair<TfrxXMLItem *, TfrxComponent *>> pending{{&element, object}};
    while (!pending.empty()) {
        const auto [into, current] = pending.back();
        pending.pop_back();
        into->Name = current->className().toLatin1();
        into->Text = "Name=\"" + cp(current->Name()) + '"' + ObjectToAttributes(current);
        if (!withChildren)
            continue;
        const std::vector<TfrxComponent *> &children = current->Objects();
        std::vector<TfrxXMLItem *> made;
        made.reserve(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            made.push_back(into->Add());
        for (size_t i = children.size(); i-- > 0;)
            pending.emplace_back(made[i], children[i]);
    }
}

QByteArray TfrxXMLSerializer::ObjectToAttributes(TPersistent *object, const QByteArray &prefix)
{
    auto *component = dynamic_cast<TfrxComponent *>(object);
    struct WritingMark {
        TfrxComponent *c;
        ~WritingMark()
        {
            if (c)
                c->SetSerializerWriting(false);
        }
    } mark{component};
    if (component)
        component->SetSerializerWriting(true);

    QByteArray out;
    auto add = [&](const char *name, const QByteArray &value) {
        out += ' ' + prefix + name + "=\"" + value + '"';
    };
    for (const PropInfo *p : object->classInfo().all()) {
        if (!p->isStored(*object))
            continue;
        switch (p->kind()) {
        case Kind::Integer:
        case Kind::Char:
        case Kind::WChar:
        case Kind::Enum:
        case Kind::Set:
        case Kind::Int64: {
            const Variant v = readProperty(*object, *p);
            qint64 ordinal = 0;
            if (p->kind() == Kind::Char || p->kind() == Kind::WChar) {
                const QString s = v.toString();
                ordinal = s.isEmpty() ? 0 : (p->kind() == Kind::Char ? platform::cp1251Byte(s[0]) : s[0].unicode());
            } else if (isBooleanType(*p->type)) {
                ordinal = v.toBool() ? 1 : 0;
            } else {
                ordinal = v.toInt64();
            }
            if (p->def && *p->def == ordinal && !SerializeDefaultValues)
                break;
            if (p->kind() == Kind::Enum)
                add(p->name, cp(enumName(*p->type, ordinal)));
            else
                add(p->name, QByteArray::number(ordinal));
            break;
        }
        case Kind::Float:
            add(p->name, cp(platform::floatToStr(readProperty(*object, *p).toDouble())));
            break;
        case Kind::String:
        case Kind::WString: {
            const QString s = readProperty(*object, *p).toString();
            if (!s.isEmpty() || SerializeDefaultValues)
                add(p->name, EscapeXMLString(s));
            break;
        }
        case Kind::Variant: {
            const Variant v = readProperty(*object, *p);
            QString s;
            if (!v.isNull() && !v.isEmpty()) {
                try {
                    s = v.toString();
                } catch (const std::exception &) {
                }
            }
            if (!s.isEmpty())
                add(p->name, EscapeXMLString(s));
            break;
        }
        case Kind::Class: {
            // Read only: a part shared until changed stays shared.
            auto *value = const_cast<TObject *>(p->objectToRead(*object));
            const ClassInfo &cls = p->type->classInfo ? p->type->classInfo() : TObject::staticClassInfo();
            if (cls.inheritsFrom(TComponent::staticClassInfo())) {
                if (value)
                    add(p->name, cp(ComponentReferenceName(Owner, static_cast<TComponent *>(value))));
            } else if (cls.inheritsFrom(TStrings::staticClassInfo())) {
                const QString text = value ? static_cast<TStrings *>(value)->Text() : QString();
                out += ' ' + prefix + p->name + ".Text=\"" + EscapeXMLString(withoutLastLineEnd(text)) + '"';
            } else if (cls.inheritsFrom(TWideStrings::staticClassInfo())) {
                // Not written: a text object's lines go in its Text.
            } else if (value && value->inheritsFrom(TPersistent::staticClassInfo())) {
                out += ObjectToAttributes(static_cast<TPersistent *>(value), prefix + p->name + '.');
            }
            break;
        }
        default:
            break;
        }
    }
    if (component && component->TextLines())
        out += " Text=\"" + EscapeXMLText(WrittenLinesText(*component->TextLines()).toUtf8()) + '"';

    TMemoryStream defined;
    TWriter writer(defined);
    writer.SetRoot(Owner);
    object->DefineProperties(writer);
    if (defined.Size() > 0)
        out += ' ' + prefix + "PropData=\"" + StreamToHex(defined) + '"';
    return out;
}

QByteArray TfrxXMLSerializer::ObjectToTagText(TfrxComponent *object)
{
    return object->className().toLatin1() + ObjectToAttributes(object);
}

void TfrxXMLSerializer::WriteObjectTag(TfrxComponent *object)
{
    if (stream_)
        stream_->WriteBytes('<' + ObjectToTagText(object) + "/>");
}

// ---------------------------------------------------------------- reading

namespace {

// Lines of a string list as the writer leaves them (joined by line ends):
// a last line end gives an empty last line. An empty text is an empty list,
// the commoner of the two that write it.
void setWrittenLines(TStrings &list, QStringView text)
{
    list.BeginUpdate();
    list.SetText(text);
    if (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        list.Add(QString());
    list.EndUpdate();
}

// A plain decimal number ("-12", "35.5") at once; null for anything else,
// which the tolerant conversion takes.
std::optional<double> plainNumber(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > 40)
        return std::nullopt;
    qsizetype i = value.front() == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits || value.back() == '.')
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return number;
}

} // namespace

// Builds the objects as the reader meets their elements: the file is
// never held as a tree.
class TfrxXMLSerializer::TreeBuilder : public TfrxXMLReadHandler {
public:
    TreeBuilder(TfrxXMLSerializer &serializer, TfrxComponent *root, bool updateExisting)
        : serializer_(serializer), root_(root), updateExisting_(updateExisting)
    {
    }
    void BeginElement(const QByteArray &name, const QByteArray &text) override
    {
        // Objects of small elements are made faster than a 64 KiB of them
        // is read: asked every so many elements too.
        if (++elements_ % 1024 == 0)
            Poll();
        TfrxComponent *object = nullptr;
        if (open_.empty())
            object = serializer_.beginElement(name, text, nullptr, root_, updateExisting_);
        else if (TfrxComponent *parent = open_.back())
            object = serializer_.beginElement(name, text, parent, nullptr, updateExisting_);
        // Null: an element skipped with everything in it.
        open_.push_back(object);
    }
    void EndElement() override
    {
        // Its children all read, the object's list of them keeps no room
        // to grow (a band of 20 would hold 32).
        if (TfrxComponent *object = open_.back())
            object->FitChildren();
        open_.pop_back();
    }
    void Poll() override
    {
        if (serializer_.Poll)
            serializer_.Poll();
    }

private:
    TfrxXMLSerializer &serializer_;
    TfrxComponent *root_;
    bool updateExisting_;
    std::vector<TfrxComponent *> open_;
    unsigned elements_ = 0;
};

void TfrxXMLSerializer::LoadObjectTree(TfrxComponent *object, TfrxXMLItem *element, bool updateExisting)
{
    if (!Owner)
        Owner = object;
    reader_->SetRoot(Owner);
    if (element) {
        ElementToObject(*element, nullptr, object, updateExisting);
    } else if (stream_) {
        // A template takes a few hundred bytes an object: the indexes of
        // names get room for what the rest of the stream may hold at that
        // rate, rather than being rebuilt at every doubling of a large
        // file's objects (each rebuild asks every name's hash again).
        constexpr std::int64_t kBytesPerObject = 256;
        const std::int64_t left = stream_->Size() - stream_->Position();
        if (!updateExisting && left > kBytesPerObject * 64)
            object->ReserveNames(size_t(std::min<std::int64_t>(left / kBytesPerObject, 1 << 20)));
        TreeBuilder builder(*this, object, updateExisting);
        try {
            ReadXMLElements(*stream_, builder);
        } catch (...) {
            // The objects made so far stay where they are, none of them
            // loading any more and none told it was loaded.
            for (TfrxComponent *read : read_)
                read->SetSerializerLoading(false);
            read_.clear();
            fixups_.clear();
            throw;
        }
    } else {
        TfrxXMLItem empty;
        ElementToObject(empty, nullptr, object, updateExisting);
    }
    ResolveReferences();
    NotifyLoaded();
}

void TfrxXMLSerializer::ElementToObject(TfrxXMLItem &element, TfrxComponent *parent, TfrxComponent *rootObject,
                                        bool updateExisting)
{
    TfrxComponent *object = beginElement(element.Name, element.Text, parent, rootObject, updateExisting);
    if (!object)
        return;
    for (int i = 0; i < element.Count(); ++i)
        ElementToObject(*element.Items(i), object, nullptr, updateExisting);
}

TfrxComponent *TfrxXMLSerializer::beginElement(const QByteArray &name, const QByteArray &text,
                                               TfrxComponent *parent, TfrxComponent *rootObject,
                                               bool updateExisting)
{
    // Elements of one class come in runs (the text objects of a band): the
    // last class found answers again without a look in the registry.
    if (name != lastClassName_) {
        lastClass_ = findClass(fromCp(name));
        lastClassName_ = name;
    }
    const ClassInfo *cls = lastClass_;
    if (!cls || !cls->inheritsFrom(TfrxComponent::staticClassInfo()) || (!parent && !rootObject && !cls->create())) {
        AddError(LibraryText(textsLibrary(), QStringLiteral("xrCantFindClass")) + u' ' + fromCp(name));
        return nullptr;
    }
    TfrxComponent *object = nullptr;
    if (!parent) {
        object = rootObject;
    } else if (updateExisting) {
        // An element naming no object of the report is skipped whole.
        TfrxXMLItem tag;
        tag.Text = text;
        TComponent *found = Owner ? Owner->FindComponent(tag.PropText("Name")) : nullptr;
        object = dynamic_cast<TfrxComponent *>(found);
        if (!object)
            return nullptr;
    } else {
        if (!cls->create()) {
            AddError(LibraryText(textsLibrary(), QStringLiteral("xrCantFindClass")) + u' ' + fromCp(name));
            return nullptr;
        }
        object = static_cast<TfrxComponent *>(cls->create()(parent));
    }
    if (!object)
        return nullptr;
    object->SetSerializerLoading(true);
    AttributesToObject(text, object);
    object->ShareEqualParts(parts_);
    // Only an object that was there before the reading (the root, or one
    // updated) can be met twice: a new one is recorded without a search.
    const bool existing = !parent || updateExisting;
    if (!existing || std::find(read_.begin(), read_.end(), object) == read_.end())
        read_.push_back(object);
    return object;
}

void TfrxXMLSerializer::AttributesToObject(const QByteArray &text, TPersistent *object)
{
    const QByteArrayView all(text);
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype q1 = all.indexOf('"', at);
        if (q1 < 0)
            break;
        QByteArrayView name = all.sliced(at, q1 - at).trimmed();
        if (name.endsWith('='))
            name.chop(1);
        name = name.trimmed();
        if (name.isEmpty())
            break;
        qsizetype q2 = all.indexOf('"', q1 + 1);
        if (q2 < 0)
            q2 = all.size();
        try {
            applyAttribute(name, all.sliced(q1 + 1, q2 - q1 - 1), object);
        } catch (const std::exception &e) {
            AddError(QString::fromUtf8(e.what()));
        }
        if (!valueFaults_.IsEmpty())
            reportValueFaults(name, object);
        at = q2 + 2;
    }
}

void TfrxXMLSerializer::ApplyAttribute(const QByteArray &lowerName, const QByteArray &value, TPersistent *object)
{
    applyAttribute(lowerName, value, object);
}

void TfrxXMLSerializer::applyAttribute(QByteArrayView rawName, QByteArrayView value, TPersistent *object)
{
    // The name in lower case, without an allocation for the usual ones.
    char lowered[64];
    QByteArray longName;
    QByteArrayView name;
    if (rawName.size() <= qsizetype(sizeof lowered)) {
        for (qsizetype i = 0; i < rawName.size(); ++i) {
            const char c = rawName[i];
            lowered[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        }
        name = QByteArrayView(lowered, rawName.size());
    } else {
        longName = rawName.toByteArray().toLower();
        name = longName;
    }
    // Through the class tables, not dynamic_cast: this runs for every
    // attribute of a template.
    auto componentOf = [](TPersistent *o) -> TfrxComponent * {
        return o->inheritsFrom(TfrxComponent::staticClassInfo()) ? static_cast<TfrxComponent *>(o) : nullptr;
    };
    const char *shortKey = nullptr;
    if (name.size() == 1) {
        switch (name[0]) {
        case 'l': shortKey = "left"; break;
        case 't': shortKey = "top"; break;
        case 'w': shortKey = "width"; break;
        case 'h': shortKey = "height"; break;
        case 'u':
        case 'x':
            // Text written by the prepared pages: "u" UTF-8, "x" 8-bit.
            if (TfrxComponent *component = componentOf(object); component && component->TextLines())
                SetWrittenLines(*component->TextLines(), valueText(value, name[0] == 'x'));
            return;
        default:
            break;
        }
        if (shortKey)
            name = QByteArrayView(shortKey);
    } else {
        while (name.contains('.')) {
            const qsizetype dot = name.indexOf('.');
            const PropInfo *p = findProperty(*object, name.first(dot));
            if (!p || p->kind() != Kind::Class || !p->getObject)
                return;
            TObject *sub = p->getObject(*object);
            if (!sub || !sub->inheritsFrom(TPersistent::staticClassInfo()))
                return;
            object = static_cast<TPersistent *>(sub);
            name = name.sliced(dot + 1);
        }
        if (name == "text") {
            if (auto *list = dynamic_cast<TStrings *>(object)) {
                setWrittenLines(*list, valueText(value));
                return;
            }
            if (auto *wide = dynamic_cast<TWideStrings *>(object)) {
                SetWrittenLines(*wide, valueText(value));
                return;
            }
        }
        if (name == "propdata") {
            applyPropData(value.toByteArray(), object);
            return;
        }
        if (TfrxComponent *component = name == "text" ? componentOf(object) : nullptr;
            component && component->TextLines()) {
            SetWrittenLines(*component->TextLines(), valueText(value));
            return;
        }
    }
    const PropInfo *p = findProperty(*object, name);
    if (!p)
        return;
    applyValue(object, *p, value);
}

const PropInfo *TfrxXMLSerializer::findProperty(const TPersistent &object, QByteArrayView name)
{
    // Names are ASCII: widened on the stack, not in a new string.
    char16_t wide[64];
    if (name.size() > qsizetype(std::size(wide)))
        return object.classInfo().find(QString::fromLatin1(name));
    for (qsizetype i = 0; i < name.size(); ++i)
        wide[i] = static_cast<unsigned char>(name[i]);
    return object.classInfo().find(QStringView(wide, name.size()));
}

QString TfrxXMLSerializer::valueText(QByteArrayView value, bool windows1251)
{
    return XMLValueText(value, windows1251, &valueFaults_);
}

void TfrxXMLSerializer::reportValueFaults(QByteArrayView attribute, TPersistent *object)
{
    // The object by its name (read first in every element the library
    // writes), the attribute as the file spells it.
    QString where = fromCp(attribute);
    if (object->inheritsFrom(TfrxComponent::staticClassInfo())) {
        const QString name = static_cast<TfrxComponent *>(object)->Name();
        if (!name.isEmpty())
            where = name + u'.' + where;
        else if (!ReadName.isEmpty())
            where = ReadName + u'.' + where;
    }
    for (const QByteArray &fault : std::as_const(valueFaults_.Kept)) {
        // A character XML does not allow stood in the file as it is (one
        // byte, never an "&"): the text was read without it.
        if (fault.size() == 1 && IsXMLForbiddenControl(static_cast<unsigned char>(fault[0])))
            AddError(LibraryFormat(textsLibrary(), QStringLiteral("xrBadCharacter"),
                                   {where, QStringLiteral("U+%1").arg(int(fault[0]), 4, 16, QLatin1Char('0')).toUpper()}));
        else
            AddError(LibraryFormat(textsLibrary(), QStringLiteral("xrBadReference"), {where, XMLValueText(fault)}));
    }
    TfrxErrorLines::AddUnnamed(errors_, valueFaults_.Count - valueFaults_.Kept.size(), textsLibrary());
    valueFaults_.Clear();
}

QString TfrxXMLSerializer::stringValue(QByteArrayView value)
{
    // Equal values (a data set's name, a font's) share one string: a
    // template repeats them in thousands of objects.
    if (value.size() > 64)
        return valueText(value);
    // Looked up over the bytes in place: only a value kept is copied.
    const auto it = strings_.constFind(QByteArray::fromRawData(value.data(), value.size()));
    if (it != strings_.cend())
        return *it;
    QString text = valueText(value);
    // A value with a bad reference is told each time it is met.
    if (strings_.size() < 1024 && valueFaults_.IsEmpty())
        strings_.insert(value.toByteArray(), text);
    return text;
}

void TfrxXMLSerializer::applyValue(TPersistent *object, const PropInfo &p, QByteArrayView value)
{
    switch (p.kind()) {
    case Kind::Integer:
    case Kind::Set:
    case Kind::Int64: {
        qint64 number = parseInteger(value);
        // A colour written unsigned (the designer wrote a system colour so,
        // "4278190095" for the button face) is the same 32 bits.
        if (p.type == &tiColor && number > std::numeric_limits<std::int32_t>::max() &&
            number <= std::numeric_limits<std::uint32_t>::max())
            number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
        writeProperty(*object, p, Variant(number));
        break;
    }
    case Kind::Char:
        writeProperty(*object, p, Variant(fromCp(QByteArray(1, char(parseInteger(value))))));
        break;
    case Kind::WChar:
        writeProperty(*object, p, Variant(QString(QChar(char16_t(parseInteger(value))))));
        break;
    case Kind::Enum: {
        bool ok = false;
        int ordinal = value.trimmed().toInt(&ok);
        if (!ok) {
            ordinal = enumValue(*p.type, fromCp(value).trimmed());
            if (ordinal < 0)
                throw platform::ConvertError(
                    QStringLiteral("'%1' is not a valid %2 value").arg(fromCp(value), QString::fromLatin1(p.type->name)));
        }
        // A number outside the type's names is refused: the enumeration
        // member would hold a value of no element.
        if (!isBooleanType(*p.type) && !p.type->enumNames.empty() &&
            (ordinal < 0 || ordinal >= static_cast<int>(p.type->enumNames.size())))
            throw platform::ConvertError(
                QStringLiteral("'%1' is not a valid %2 value").arg(fromCp(value), QString::fromLatin1(p.type->name)));
        if (isBooleanType(*p.type))
            writeProperty(*object, p, Variant(ordinal != 0));
        else
            writeProperty(*object, p, Variant(ordinal));
        break;
    }
    case Kind::Float:
        if (const std::optional<double> number = plainNumber(value))
            writeProperty(*object, p, Variant(*number));
        else
            writeProperty(*object, p, Variant(ParseReportFloat(fromCp(value))));
        break;
    case Kind::String:
    case Kind::WString:
    case Kind::Variant:
        writeProperty(*object, p, Variant(stringValue(value)));
        break;
    case Kind::Class:
        if (p.setObject)
            fixups_.push_back({object, &p, valueText(value)});
        break;
    default:
        break;
    }
}

void TfrxXMLSerializer::applyPropData(const QByteArray &hex, TPersistent *object)
{
    data_.Clear();
    HexToStream(hex, data_);
    data_.SetPosition(0);
    reader_->SetRoot(Owner);
    try {
        while (data_.Position() < data_.Size())
            reader_->ReadProperty(*object);
    } catch (const std::exception &) {
        // Undecodable property data is dropped silently.
    }
}

TfrxComponent *TfrxXMLSerializer::ObjectFromTagText(TfrxComponent *root, const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    const qsizetype space = trimmed.indexOf(' ');
    const QByteArray className = space < 0 ? trimmed : trimmed.left(space);
    const ClassInfo *cls = findClass(fromCp(className));
    if (!cls || !cls->create() || !cls->inheritsFrom(TfrxComponent::staticClassInfo())) {
        AddError(LibraryText(textsLibrary(), QStringLiteral("xrCantFindClass")) + u' ' + fromCp(className));
        return nullptr;
    }
    if (!Owner)
        Owner = root;
    auto *object = static_cast<TfrxComponent *>(cls->create()(root));
    reader_->SetRoot(Owner);
    object->SetSerializerLoading(true);
    try {
        if (space >= 0)
            AttributesToObject(trimmed.mid(space + 1), object);
        object->ShareEqualParts(parts_);
    } catch (...) {
        ResolveReferences();
        object->SetSerializerLoading(false);
        throw;
    }
    ResolveReferences();
    object->SetSerializerLoading(false);
    if (!object->IsReport())
        object->Loaded();
    return object;
}

void TfrxXMLSerializer::AttributesToCollectionItem(TfrxComponent *root, TCollectionItem *item, const QByteArray &text)
{
    if (!Owner)
        Owner = root;
    AttributesToObject(text, item);
    ResolveReferences();
}

void TfrxXMLSerializer::ResolveReferences()
{
    // A template may hold a reference in every object: the names are looked
    // up in one index of the tree (the first in tree order wins, letters A-Z
    // folded, as FindObject compares) instead of a walk each.
    auto key = [](const QString &name) {
        QString folded = name;
        for (QChar &c : folded)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return folded;
    };
    QHash<QString, TfrxComponent *> names;
    if (Owner && fixups_.size() > 1)
        for (TfrxComponent *object : Owner->AllObjects())
            if (const QString k = key(object->Name()); !names.contains(k))
                names.insert(k, object);
    auto findObject = [&](const QString &name) -> TfrxComponent * {
        if (!Owner)
            return nullptr;
        return names.isEmpty() ? Owner->FindObject(name) : names.value(key(name));
    };
    for (const Fixup &f : fixups_) {
        TComponent *found = findObject(f.name);
        if (!found) {
            try {
                found = FindReferencedComponent(Owner, f.name);
            } catch (const std::exception &) {
                found = nullptr;
            }
        }
        if (!found) {
            // A name nothing answers (a band's data set missing): the
            // property stays unset, and a build, which would print without
            // it (an empty report where its rows belong), is refused naming
            // both ends; the template still reads (a host may give it the
            // missing data set before it is built).
            auto *object = dynamic_cast<TfrxComponent *>(f.object);
            if (Owner && object)
                Owner->ReferenceRefused(object->Name(), QLatin1String(f.property->name),
                                        LibraryFormat(textsLibrary(), QStringLiteral("xrRefNotFound"),
                                                      {object->Name() + u'.' + QLatin1String(f.property->name), f.name}));
        } else {
            try {
                f.property->setObject(*f.object, found);
            } catch (const platform::classlib::InvalidCast &) {
                // An object of another class than the property takes (a
                // data band as a band's child): the property stays unset,
                // and the line names both ends.
                auto *object = dynamic_cast<TfrxComponent *>(f.object);
                const QString objectName = object ? object->Name() : f.object->className();
                const QString error = LibraryFormat(
                    textsLibrary(), QStringLiteral("xrRefWrongClass"),
                    {objectName + u'.' + QLatin1String(f.property->name), found->Name(), found->className(),
                     QLatin1String(f.property->type->name)});
                AddError(error);
                if (Owner && object)
                    Owner->ReferenceRefused(objectName, QLatin1String(f.property->name), error);
            } catch (const std::exception &e) {
                AddError(QString::fromUtf8(e.what()));
            }
        }
    }
    fixups_.clear();
    reader_->FixupReferences();
}

void TfrxXMLSerializer::NotifyLoaded()
{
    for (TfrxComponent *object : read_) {
        object->SetSerializerLoading(false);
        if (!object->IsReport())
            object->Loaded();
    }
    read_.clear();
}

// ---------------------------------------------------------------- text lines

QString WrittenLinesText(const TWideStrings &lines)
{
    if (lines.Count() == 1 && lines.Strings(0).isEmpty())
        return QString(QChar(kLineSeparator));
    QString text = lines.Text();
    text.chop(2); // the last CR LF, when there are lines
    return text;
}

void SetWrittenLines(TWideStrings &lines, QStringView text)
{
    lines.SetText(text);
    if (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        lines.Add(QString());
}

// ---------------------------------------------------------------- references

QString ComponentReferenceName(TComponent *report, TComponent *component)
{
    if (!component)
        return {};
    TComponent *owner = component->Owner();
    if (!owner || owner == report || (report && owner == report->Owner()))
        return component->Name();
    if (XmlReportLibrary *library = libraryOf(report);
        library && library->FindGlobalComponent(owner->Name()) == owner)
        return owner->Name() + u'.' + component->Name();
    return {};
}

TComponent *FindReferencedComponent(TComponent *root, const QString &name)
{
    try {
        const QStringList parts = name.split(u'.');
        if (parts.size() == 1) {
            TComponent *found = root ? root->FindComponent(name) : nullptr;
            auto *report = dynamic_cast<TfrxComponent *>(root);
            if (!found && report && report->IsReport() && root->Owner())
                found = root->Owner()->FindComponent(name);
            return found;
        }
        XmlReportLibrary *library = libraryOf(root);
        TComponent *global = library ? library->FindGlobalComponent(parts[0]) : nullptr;
        if (!global)
            throw ClassError(name);
        TComponent *second = global->FindComponent(parts[1].left(255));
        if (parts.size() == 2)
            return second;
        if (!second)
            throw ClassError(name);
        return second->FindComponent(parts.mid(2).join(u'.').left(255));
    } catch (const std::exception &) {
        throw ClassError(QStringLiteral("Missing ") + name);
    }
}

// ---------------------------------------------------------------- collections

QString DecodeOldCollectionString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(1) && i + 1 < text.size()) {
            const int byte = platform::cp1251Byte(text[i + 1]);
            out += platform::fromCp1251(QByteArray(1, char((byte < 0 ? '?' : byte) + 128)));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void WriteReportCollection(const TCollection &collection, TWriter &writer, TfrxComponent *report)
{
    if (report && report->SerializerWriting()) {
        TfrxXMLSerializer serializer;
        serializer.Owner = report;
        writer.WriteListBegin();
        for (int i = 0; i < collection.Count(); ++i) {
            writer.WriteListBegin();
            const QByteArray text = serializer.ObjectToAttributes(collection.Items(i));
            writer.WriteValue(ValueType::LString);
            const std::int32_t size = static_cast<std::int32_t>(text.size());
            const unsigned char length[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                              static_cast<unsigned char>(size >> 16),
                                              static_cast<unsigned char>(size >> 24)};
            writer.Stream().WriteBuffer(length, 4);
            writer.Stream().WriteBuffer(text.constData(), text.size());
            writer.WriteListEnd();
        }
        writer.WriteListEnd();
        return;
    }
    writer.WriteCollection(&collection);
}

namespace {

void decodeStrings(TPersistent &object)
{
    for (const PropInfo *p : object.classInfo().all()) {
        if (!p->set)
            continue;
        if (p->kind() == Kind::String || p->kind() == Kind::WString) {
            writeProperty(object, *p, Variant(DecodeOldCollectionString(readProperty(object, *p).toString())));
        } else if (p->kind() == Kind::Variant) {
            const Variant v = readProperty(object, *p);
            if (v.isString())
                writeProperty(object, *p, Variant(DecodeOldCollectionString(v.toString())));
        }
    }
}

} // namespace

void ReadReportCollection(TCollection &collection, TReader &reader, TfrxComponent *report)
{
    if (reader.NextValue() == ValueType::Collection) {
        reader.ReadCollection(&collection);
        for (int i = 0; i < collection.Count(); ++i)
            decodeStrings(*collection.Items(i));
        return;
    }
    collection.Clear();
    reader.ReadListBegin();
    TfrxXMLSerializer *loading = report ? report->CurrentSerializer() : nullptr;
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            const QString text = reader.ReadString();
            TCollectionItem *item = collection.Add();
            if (loading) {
                loading->AttributesToObject(platform::toCp1251(text), item);
            } else {
                TfrxXMLSerializer serializer;
                serializer.AttributesToCollectionItem(report, item, platform::toCp1251(text));
            }
        }
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

} // namespace xmlreports
