#pragma once
// Report objects to XML elements and back through the published-property
// tables: the element is the class name, the attributes the published
// properties (sub-objects as "Font.Name", string lists as "X.Text", text
// objects' text as UTF-8 "Text", defined properties as hex "PropData"),
// the children the child objects. This is the ".fr3" template form.
// Reading gathers per-attribute errors in a sorted list without duplicates
// and resolves references by name after the whole tree.
//
// Text: the writer puts every attribute as UTF-8, the encoding the header
// names; the reader takes any string attribute that is valid UTF-8 as UTF-8
// and any other as Windows-1251 (as earlier versions wrote string
// properties), so that files of either kind read right.
// Text objects' lines are written joined by line ends, and read back so:
// each line end separates, a last one included.

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "xmlreports/Component.h"
#include "xmlreports/XmlDocument.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace xmlreports {

using platform::classlib::PropInfo;
using platform::classlib::TCollection;
using platform::classlib::TCollectionItem;
using platform::classlib::TObject;

class TfrxXMLSerializer {
public:
    // stream: the source or target; none for single objects.
    explicit TfrxXMLSerializer(TStream *stream = nullptr);
    ~TfrxXMLSerializer();
    TfrxXMLSerializer(const TfrxXMLSerializer &) = delete;
    TfrxXMLSerializer &operator=(const TfrxXMLSerializer &) = delete;

    TfrxComponent *Owner = nullptr; // the root component references resolve against
    // The library whose texts the error lines take when the root works in
    // none (a root made by its class alone); the root's own otherwise.
    XmlReportLibrary *Library = nullptr;
    bool SerializeDefaultValues = false;
    // Asked now and then while a stream is read (LoadObjectTree): the host's
    // stop; it may raise to end the reading.
    std::function<void()> Poll;
    // The name an object made from its tag text goes by in the error lines
    // while it has none of its own (the prepared pages name their objects
    // once they are read).
    QString ReadName;
    // Sorted, each line once.
    QStringList Errors() const;
    void AddError(const QString &line);

    // Writing.
    void SaveObjectTree(TfrxComponent *object, bool withChildren = true, TfrxXMLItem *element = nullptr);
    void ObjectToElement(TfrxXMLItem &element, TfrxComponent *object, bool withChildren);
    QByteArray ObjectToAttributes(TPersistent *object, const QByteArray &prefix = QByteArray());
    QByteArray ObjectToTagText(TfrxComponent *object);
    void WriteObjectTag(TfrxComponent *object);

    // Reading.
    void LoadObjectTree(TfrxComponent *object, TfrxXMLItem *element = nullptr, bool updateExisting = false);
    void ElementToObject(TfrxXMLItem &element, TfrxComponent *parent, TfrxComponent *rootObject = nullptr,
                         bool updateExisting = false);
    void AttributesToObject(const QByteArray &text, TPersistent *object);
    void ApplyAttribute(const QByteArray &name, const QByteArray &value, TPersistent *object);
    // A new object from "ClassName attributes" with the root as parent;
    // none for an empty text or an unknown class.
    TfrxComponent *ObjectFromTagText(TfrxComponent *root, const QByteArray &text);
    void AttributesToCollectionItem(TfrxComponent *root, TCollectionItem *item, const QByteArray &text);
    void ResolveReferences();
    void NotifyLoaded();

private:
    class TreeBuilder;
    XmlReportLibrary *textsLibrary() const;
    // The object an element stands for, made (or found) and filled with its
    // attributes; null when it is skipped with its subtree.
    TfrxComponent *beginElement(const QByteArray &name, const QByteArray &text, TfrxComponent *parent,
                                TfrxComponent *rootObject, bool updateExisting);
    void applyAttribute(QByteArrayView name, QByteArrayView value, TPersistent *object);
    static const PropInfo *findProperty(const TPersistent &object, QByteArrayView name);
    QString stringValue(QByteArrayView value);
    // An attribute value as text, its bad references and the characters
    // left out kept for the messages the attribute then gives
    // (reportValueFaults).
    QString valueText(QByteArrayView value, bool windows1251 = false);
    void reportValueFaults(QByteArrayView attribute, TPersistent *object);
    void applyPropData(const QByteArray &hex, TPersistent *object);
    void applyValue(TPersistent *object, const PropInfo &property, QByteArrayView value);

    struct Fixup {
        TObject *object;
        const PropInfo *property;
        QString name;
    };
    TStream *stream_;
    // Sorted, each line once, the first hundred named (TfrxErrorLines).
    QStringList errors_;
    std::vector<Fixup> fixups_;
    std::vector<TfrxComponent *> read_;
    platform::classlib::TMemoryStream data_;
    std::unique_ptr<platform::classlib::TReader> reader_;
    // String values read, by their bytes: equal ones share one text.
    QHash<QByteArray, QString> strings_;
    // The class of the element read last, by its element name.
    QByteArray lastClassName_;
    const platform::classlib::ClassInfo *lastClass_ = nullptr;
    // What the attribute being read held that XML does not take: references
    // left as they stand, characters left out.
    XMLValueFaults valueFaults_;
    // The last font, frame, highlight and display format read.
    TfrxPartsCache parts_;
};

// A text object's lines as files hold them (the "Text" of templates, the
// "u" of prepared pages): joined by line ends, so that every line end read
// back separates two lines, a last one too. One empty line, which would
// come out as the empty text of no line, is written as one line separator
// (U+2028), which any reader of the form takes for that one line.
inline constexpr char16_t kLineSeparator = 0x2028;
QString WrittenLinesText(const TWideStrings &lines);
void SetWrittenLines(TWideStrings &lines, QStringView text);

// References between objects by name: the plain name for objects of the
// same report or of the report's owner; the form's name, a point and the
// name for objects on a form or data module registered in the report's
// library (XmlReportLibrary::RegisterGlobalComponent); empty otherwise.
QString ComponentReferenceName(TComponent *report, TComponent *component);
// "Name", "Form.Name" or "Form.Module.Name"; ClassError "Missing " + name
// when the lookup fails on the way.
TComponent *FindReferencedComponent(TComponent *root, const QString &name);

// A report's collection inside its PropData: while the report is written
// by the serializer, a list of lists each holding the item's attribute
// text; otherwise the class library's collection form.
void WriteReportCollection(const TCollection &collection, platform::classlib::TWriter &writer,
                           TfrxComponent *report);
// Either form; the class library's own has its old strings decoded (code 1
// and c stand for c + 128).
void ReadReportCollection(TCollection &collection, platform::classlib::TReader &reader, TfrxComponent *report);
QString DecodeOldCollectionString(const QString &text);

} // namespace xmlreports
