/*
 * Gives the registry item and collection classes their class info, fills the object and
 * property-editor registries, and starts and frees the registries through a report library. Each
 * collection is built on its item class's info, so Add() makes items of that class, and Register
 * casts them back to fill them in. InitDesignRegistries sets a started flag on the library, has
 * the library make its four registries, and appends the property-editor rules.
 * FreeDesignRegistries leaves the freeing to the library. Items keep pointers to class, type and
 * editor descriptions and do not copy them.
 */
#include "xmlreports/DesignRegistries.h"

#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/PropertyEditors.h"
#include "xmlreports/XmlReportLibrary.h"

namespace xmlreports {

using namespace platform::classlib;

const ClassInfo &TfrxObjectItem::staticClassInfo()
{
    // The info is made once, on the first call, and every later call returns that same object. The
    // class publishes no properties.
    static const ClassInfo info = makeClassInfo<TfrxObjectItem, TCollectionItem>("TfrxObjectItem", {});
    return info;
}

const ClassInfo &TfrxObjectCollection::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxObjectCollection, TCollection>("TfrxObjectCollection", {});
    return info;
}

// Building on the item's class info makes Add() create TfrxObjectItem objects, which is what makes
// the static_cast in Register valid.
TfrxObjectCollection::TfrxObjectCollection() : TCollection(TfrxObjectItem::staticClassInfo()) {}

void TfrxObjectCollection::Register(const ClassInfo *classRef, TBitmap *buttonBitmap, const QString &firstText,
                                    const QString &secondText, std::uint16_t number, int imageIndex)
{
    // A class is skipped only if it is already present with the same number. Registering one class
    // twice with number 0 adds one item, but numbers 0 and 1 add two. A null classRef never
    // matches, so each call with null adds an item.
    for (int i = 0; i < Count(); ++i)
        if (classRef && Items(i)->ClassRef == classRef && Items(i)->Number == number)
            return;
    // Registering the class by name is what lets templates make it. A null class is added to the
    // palette without being registered.
    if (classRef)
        registerClass(*classRef);
    auto *item = static_cast<TfrxObjectItem *>(Add());
    item->ClassRef = classRef;
    // The bitmap keeps its pixels; there is no handle of its own to let go.
    item->ButtonBitmap = buttonBitmap;
    item->ButtonImageIndex = imageIndex;
    item->FirstText = firstText;
    item->SecondText = secondText;
    item->Number = number;
}

const ClassInfo &TfrxComponentEditorItem::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxComponentEditorItem, TCollectionItem>("TfrxComponentEditorItem", {});
    return info;
}

const ClassInfo &TfrxComponentEditorCollection::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxComponentEditorCollection, TCollection>("TfrxComponentEditorCollection", {});
    return info;
}

TfrxComponentEditorCollection::TfrxComponentEditorCollection() : TCollection(TfrxComponentEditorItem::staticClassInfo())
{
}

const ClassInfo &TfrxPropertyEditorItem::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxPropertyEditorItem, TCollectionItem>("TfrxPropertyEditorItem", {});
    return info;
}

const ClassInfo &TfrxPropertyEditorCollection::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxPropertyEditorCollection, TCollection>("TfrxPropertyEditorCollection", {});
    return info;
}

TfrxPropertyEditorCollection::TfrxPropertyEditorCollection() : TCollection(TfrxPropertyEditorItem::staticClassInfo())
{
}

void TfrxPropertyEditorCollection::Register(const TypeInfo *propertyType, const ClassInfo *componentClass,
                                            const QString &propertyName, const TfrxPropertyEditorClass &editorClass)
{
    // Rules are appended without any check, so the collection keeps them in registration order.
    // Only the editor's address is stored, so it must outlive the item; editorClass returns a
    // function-local static, which does.
    auto *item = static_cast<TfrxPropertyEditorItem *>(Add());
    item->PropertyType = propertyType;
    item->ComponentClass = componentClass;
    item->PropertyName = propertyName;
    item->EditorClass = &editorClass;
}

const ClassInfo &TfrxWizardItem::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxWizardItem, TCollectionItem>("TfrxWizardItem", {});
    return info;
}

const ClassInfo &TfrxWizardCollection::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxWizardCollection, TCollection>("TfrxWizardCollection", {});
    return info;
}

TfrxWizardCollection::TfrxWizardCollection() : TCollection(TfrxWizardItem::staticClassInfo()) {}

namespace {

// Ties a rule's property type to TFont's class info, so the font editor below applies to
// properties of that class.
constexpr TypeInfo tiFontObject{"TFont", Kind::Class, {}, nullptr, &TFont::staticClassInfo};

} // namespace

void InitDesignRegistries(XmlReportLibrary &library)
{
    // Once the flag is set, later calls return here without doing anything.
    if (library.Started.Registries)
        return;
    // Because the flag is set before the registries are made, a call that comes in while they are
    // being made returns at once.
    library.Started.Registries = true;
    // Only the property-editor registry's reference is kept. The other accessors are called for
    // the registry each one makes, in this fixed order.
    library.ObjectRegistry();
    library.ComponentEditorRegistry();
    TfrxPropertyEditorCollection &editors = library.PropertyEditorRegistry();
    library.WizardRegistry();

    // Limits the name and charset rules below to properties of a TFont.
    const ClassInfo *font = &TFont::staticClassInfo();
    // This rule matches a property of this type named "Name" on any class.
    editors.Register(&tiComponentName, nullptr, QStringLiteral("Name"),
                     editorClass<TfrxNameProperty>("TfrxNameProperty"));
    // An empty name and a null class make the rule match every property of the type on every
    // class.
    editors.Register(&tiColor, nullptr, QString(), editorClass<TfrxColorProperty>("TfrxColorProperty"));
    editors.Register(&tiFontObject, nullptr, QString(), editorClass<TfrxFontProperty>("TfrxFontProperty"));
    // This rule is for the Name property only on a font. It gives a font's name an editor other
    // than the one for a component's Name.
    editors.Register(&tiString, font, QStringLiteral("Name"),
                     editorClass<TfrxFontNameProperty>("TfrxFontNameProperty"));
    editors.Register(&tiInteger, font, QStringLiteral("Charset"),
                     editorClass<TfrxFontCharsetProperty>("TfrxFontCharsetProperty"));
    editors.Register(&tiModalResult, nullptr, QString(),
                     editorClass<TfrxModalResultProperty>("TfrxModalResultProperty"));
    editors.Register(&tiShortCut, nullptr, QString(), editorClass<TfrxShortCutProperty>("TfrxShortCutProperty"));
    editors.Register(&tiCursor, nullptr, QString(), editorClass<TfrxCursorProperty>("TfrxCursorProperty"));
    editors.Register(&tiDateTime, nullptr, QString(), editorClass<TfrxDateProperty>("TfrxDateProperty"));
}

void FreeDesignRegistries(XmlReportLibrary &library)
{
    // The library frees the registries itself.
    library.FreeRegistries();
}

} // namespace xmlreports
