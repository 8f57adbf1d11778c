#pragma once
// The report library's design-time registries: the report object classes a
// designer's palette offers, component editors, property-editor rules and
// wizards, each a collection a report library (XmlReportLibrary) makes at
// its start and frees when it stops. (The export-filter registry lives with
// the library's export filters.) In this system the
// object registry is filled by the add-in objects and the property-editor
// registry gets its nine rules at start-up; nothing reads the
// property-editor, component-editor and wizard registries, so no rule
// matching is made here.

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace xmlreports {

using platform::classlib::ClassInfo;
using platform::classlib::TBitmap;
using platform::classlib::TCollection;
using platform::classlib::TCollectionItem;
using platform::classlib::TObject;
using platform::classlib::TypeInfo;

class TfrxPropertyEditor;

// A report object class with what its palette button shows. The meaning of
// the two texts and the number is the registering code's own.
class TfrxObjectItem : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    const ClassInfo *ClassRef = nullptr;
    TBitmap *ButtonBitmap = nullptr; // not owned
    int ButtonImageIndex = -1;
    QString FirstText;
    QString SecondText;
    std::uint16_t Number = 0;
};

class TfrxObjectCollection : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxObjectCollection();
    TfrxObjectItem *Items(int index) const { return static_cast<TfrxObjectItem *>(TCollection::Items(index)); }
    // Adds a class (a class already registered with the same number is not
    // added again) and registers it by name, so that templates can make it.
    void Register(const ClassInfo *classRef, TBitmap *buttonBitmap, const QString &firstText,
                  const QString &secondText, std::uint16_t number = 0, int imageIndex = -1);
};

// A component editor for a class; nothing registers one in this system.
class TfrxComponentEditorItem : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    const ClassInfo *ComponentClass = nullptr;
    const ClassInfo *EditorClass = nullptr;
};

class TfrxComponentEditorCollection : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxComponentEditorCollection();
};

// The way to make a property editor: its class name and constructor.
struct TfrxPropertyEditorClass {
    const char *name;
    std::unique_ptr<TfrxPropertyEditor> (*create)(TObject *designer);
};
template <class Editor>
const TfrxPropertyEditorClass &editorClass(const char *name)
{
    static const TfrxPropertyEditorClass info{name, [](TObject *designer) -> std::unique_ptr<TfrxPropertyEditor> {
                                                  return std::make_unique<Editor>(designer);
                                              }};
    return info;
}

// A rule: properties of this type (of this component class and name, where
// given) are edited with this editor.
class TfrxPropertyEditorItem : public TCollectionItem {
    TOLVANE_CLASSINFO
public:
    const TypeInfo *PropertyType = nullptr;
    const ClassInfo *ComponentClass = nullptr; // null: any class
    QString PropertyName;                      // empty: any property
    const TfrxPropertyEditorClass *EditorClass = nullptr;
};

class TfrxPropertyEditorCollection : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxPropertyEditorCollection();
    TfrxPropertyEditorItem *Items(int index) const
    {
        return static_cast<TfrxPropertyEditorItem *>(TCollection::Items(index));
    }
    // Appends a rule as it stands (rules are not checked for duplicates).
    void Register(const TypeInfo *propertyType, const ClassInfo *componentClass, const QString &propertyName,
                  const TfrxPropertyEditorClass &editorClass);
};

// A wizard; nothing registers one in this system.
class TfrxWizardItem : public TCollectionItem {
    TOLVANE_CLASSINFO
};

class TfrxWizardCollection : public TCollection {
    TOLVANE_CLASSINFO
public:
    TfrxWizardCollection();
};

class XmlReportLibrary;
// Start-up: makes the library's registries in their order and gives the
// property-editor registry its nine rules; once, however often it is
// called, until the registries are freed.
void InitDesignRegistries(XmlReportLibrary &library);
// Exit: frees the registries in the same order (a later start-up makes them
// anew).
void FreeDesignRegistries(XmlReportLibrary &library);

} // namespace xmlreports
