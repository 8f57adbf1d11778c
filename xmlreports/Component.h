#pragma once
// The base of every object of an XML report: a class-library component that
// also forms a tree of its own (parent and ordered children), with bounds in
// floating-point report units, a font that may follow the parent's, and the
// XML form through the serializer. The class-library owner of an object
// made under a parent is the parent's report, so names are unique per
// report; the tree frees the children.

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/WideStrings.h"
#include "xmlreports/SharedPart.h"

#include <QHash>
#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

namespace platform::gdi {
class Canvas;
}

namespace xmlreports {

using platform::classlib::TComponent;
using platform::classlib::TFont;
using platform::classlib::TPersistent;
using platform::classlib::TStream;
using platform::classlib::TWideStrings;

class TfrxXMLSerializer;
class XmlReportLibrary;
struct TfrxPartsCache;

// The font of an object that has not changed it: Arial, 10 points, black,
// character set 1.
const TFont &DefaultObjectFont();
using TfrxFontPart = SharedPart<TFont, &DefaultObjectFont>;

enum TfrxRestriction { rfDontModify = 1, rfDontSize = 2, rfDontMove = 4, rfDontDelete = 8 };
enum TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };

class TfrxComponent : public TComponent {
    TOLVANE_CLASSINFO
public:
    // A TfrxComponent argument is the parent (the owner is then its report);
    // any other is the class-library owner and there is no parent. The
    // object works in its parent's library; a root made so works in none.
    explicit TfrxComponent(TComponent *owner = nullptr);
    // An object made in the library (a report, a host's data set).
    explicit TfrxComponent(XmlReportLibrary &library, TComponent *owner = nullptr);
    ~TfrxComponent() override;
    // Made by the designer: bounds restrictions apply.
    template <class T>
    static T *CreateForDesigner(TComponent *owner)
    {
        auto *object = new T(owner);
        object->designing_ = true;
        return object;
    }

    TfrxComponent *Parent() const { return parent_; }
    virtual void SetParent(TfrxComponent *parent);
    // The report library the object works in: the one it was made in, else
    // its parent's; none for a loose object.
    XmlReportLibrary *Library() const { return library_ ? library_ : parent_ ? parent_->Library() : nullptr; }
    const std::vector<TfrxComponent *> &Objects() const;
    // Puts a child of this object at that place in the list (the last
    // place when the index is past it).
    void MoveChild(TfrxComponent *child, size_t index);
    // Gives back the room the list of children holds beyond them.
    void FitChildren();
    // Room for about that many objects in the indexes of names a load
    // fills (the owner's, a report's), so that they are not rebuilt again
    // and again on the way.
    void ReserveNames(size_t count);

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    virtual void SetLeft(double value);
    virtual void SetTop(double value);
    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    void SetBounds(double left, double top, double width, double height);
    double AbsLeft() const;
    double AbsTop() const;

    // The object's own font, to change (made on first call: objects that
    // have not changed their font share one); its changes are told to the
    // object (FontChangeNotify).
    TFont *Font() const;
    // The font to read, copied for nobody.
    const TFont &ConstFont() const { return font_.Get(); }
    virtual void SetFont(TFont *font);
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool on);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool on) { visible_ = on; }
    int Restrictions() const { return restrictions_; }
    void SetRestrictions(int value) { restrictions_ = value; }
    const QString &Description() const;
    void SetDescription(const QString &value);

    // The class name without "Tfrx" and "View": new objects' names.
    virtual QString BaseName() const;
    // The nearest page or report up the parents, itself included.
    TfrxComponent *Page() const;
    TfrxComponent *Report() const;
    // What later kinds are: a report (the root of names), a page, a band,
    // a dialog page (where absolute positions stop).
    virtual bool IsReport() const { return false; }
    virtual bool IsPage() const { return false; }
    virtual bool IsBand() const { return false; }
    virtual bool IsDialogPage() const { return false; }
    // The window control this object holds dialog controls in: a dialog
    // control's own control, a dialog page's form; none for the others.
    virtual TComponent *WindowControl() const { return nullptr; }
    // Views' alignment inside their parent; baNone for other objects.
    virtual int AlignValue() const { return baNone; }
    // A text object's lines (its Text attribute), null for other objects.
    virtual TWideStrings *TextLines() const { return nullptr; }
    virtual bool AutoWidthOn() const { return false; }

    bool IsDesigning() const { return designing_; }
    void SetDesigningMark(bool on) { designing_ = on; }
    bool IsLoading() const;
    bool SerializerLoading() const { return loading_; }
    void SetSerializerLoading(bool on) { loading_ = on; }
    bool SerializerWriting() const { return writing_; }
    void SetSerializerWriting(bool on) { writing_ = on; }

    // Every descendant, pre-order, made anew at each call.
    std::vector<TfrxComponent *> AllObjects() const;
    // The first descendant of that name, ASCII letter case ignored.
    TfrxComponent *FindObject(const QString &name) const;
    // Base name + the smallest free number within the report (or parent).
    void MakeUniqueName();
    // A name another object of the report carries: refused, the message
    // naming the name and both objects.
    void SetName(const QString &name) override;

    // Frees the children.
    virtual void Clear();
    // Copies through the XML form: without children, with defaults.
    void Assign(const TPersistent *source) override;
    void AssignWithChildren(const TfrxComponent *source);
    // The object (its name left out) as an auto-indented document.
    virtual void SaveToStream(TStream &stream, bool saveChildren = true, bool saveDefaults = false);
    // Clears, reads the document into this object and keeps the name;
    // error lines go to the report's error list (Errors()).
    virtual void LoadFromStream(TStream &stream);
    // Asked now and then while the object's report reads it from a stream:
    // the report asks its stop there, and may raise to end the reading.
    virtual void PollLoading() {}
    // The error lines of the last load into this object's report.
    QStringList &Errors() { return rare().errors; }
    // The serializer reading the report now, for its collections.
    TfrxXMLSerializer *CurrentSerializer() const { return rare_ ? rare_->serializer : nullptr; }
    void SetCurrentSerializer(TfrxXMLSerializer *s);

    // The prepared pages' bookkeeping: the object's alias there; its
    // counterpart (a report object's copy among the source pages, the copy's
    // report object), always linked both ways so that either one going
    // unlinks the other; a copy's text the prepared objects are made from.
    const QString &Alias() const;
    void SetAlias(const QString &alias);
    TfrxComponent *SourceLink() const { return rare_ ? rare_->sourceLink : nullptr; }
    static void LinkSource(TfrxComponent *object, TfrxComponent *copy);
    void UnlinkSource();
    const QByteArray &SourceText() const;
    void SetSourceText(const QByteArray &text);

    virtual void ArrangeAlignedChildren();
    virtual void BeforeRun() {}
    // A reference that reading this root refused (it names an object of a
    // class the property does not take), and the error line that says so.
    virtual void ReferenceRefused(const QString & /*object*/, const QString & /*property*/,
                                  const QString & /*error*/)
    {
    }
    // Told by the engine about every printed data record while the object
    // is on its notify list.
    virtual void EngineNotify(TfrxComponent *) {}
    virtual void FontChangeNotify();
    // After the object was read: parts equal to those of the object read
    // before it are shared with it (the cache keeps the last of each kind).
    virtual void ShareEqualParts(TfrxPartsCache &cache);
    virtual QString DifferenceText(const TfrxComponent *reference) const;
    QString AttributesWithDifference(const TfrxComponent *reference) const;

private:
    TfrxComponent(XmlReportLibrary *library, TComponent *owner);
    void fontChanged();
    // Sets the name without the report's check (saving and loading take the
    // object's own name off for a while), keeping the reports' name indexes.
    void setNameUnchecked(const QString &name);
    void nameLeaving();
    void nameArrived();

    // A report's descendants by name (ASCII letters folded, as FindObject
    // compares): the naming rule checks every name a template gives against
    // the whole report. Built when first asked, then kept in step with the
    // renames, additions and removals below the report.
    using NameIndex = platform::classlib::NameTable<TfrxComponent>;
    void addToIndexes();
    void removeFromIndexes();
    NameIndex &nameIndex() const;
    // What few objects hold, made when first needed: a report's index of
    // names and error list, a prepared page copy's links, the bounds and
    // texts kept over a print. Most objects of a template never need it.
    struct Rare {
        std::unique_ptr<NameIndex> names;
        QString description;
        QStringList errors;
        TfrxXMLSerializer *serializer = nullptr;
        QString alias;
        TfrxComponent *sourceLink = nullptr;
        QByteArray sourceText;
        double savedBounds[4] = {};
        QString savedTagStr, savedURL;
    };
    Rare &rare() const;
    // First of the members: it fills the class-library base's last word.
    int restrictions_ = 0;
    mutable std::unique_ptr<Rare> rare_;

protected:
    // The bounds PrePrint keeps and PostPrint puts back, and a view's texts
    // kept over a print.
    double *SavedBounds() { return rare().savedBounds; }
    QString &SavedTagStr() { return rare().savedTagStr; }
    QString &SavedURL() { return rare().savedURL; }

private:
    XmlReportLibrary *library_;
    mutable TfrxFontPart font_;
    // Made with the first child: most objects have none.
    std::unique_ptr<std::vector<TfrxComponent *>> children_;
    TfrxComponent *parent_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool parentFont_ = false;
    // The font held is the one this object made (its changes are told to
    // this object); false while it reads one it shares or the default.
    mutable bool fontBound_ = false;
    bool designing_ = false;
    bool loading_ = false;
    bool writing_ = false;
    bool visible_ = true;
};

// The object as a T, or null when it is none, read from the class table the
// object carries (each table's parent is its class's base): a few pointer
// steps, where a dynamic_cast compares type names at every level of the
// class tree - too slow for the engine's loops over every printed object.
// T must have a table of its own, or its base's would be asked about.
template <class T>
T *ObjectAs(TfrxComponent *object)
{
    static_assert(std::is_same_v<decltype(&T::classInfo), const platform::classlib::ClassInfo &(T::*)() const>,
                  "the class has no table of its own");
    return object && object->inheritsFrom(T::staticClassInfo()) ? static_cast<T *>(object) : nullptr;
}
template <class T>
const T *ObjectAs(const TfrxComponent *object)
{
    return ObjectAs<T>(const_cast<TfrxComponent *>(object));
}

// Whether the object is a T, as ObjectAs tells.
template <class T>
bool is(const TfrxComponent *c)
{
    return ObjectAs<T>(c) != nullptr;
}

// Printable and dialog objects: a description and the bounds kept over a
// print.
class TfrxReportComponent : public TfrxComponent {
    TOLVANE_CLASSINFO
public:
    using TfrxComponent::TfrxComponent;
    // Draws the object on the canvas at the scale, shifted by the offset;
    // nothing for objects that show nothing.
    virtual void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    virtual void PrePrint();
    virtual void PostPrint();
    virtual void FetchData() {}
    virtual QString ComponentText() const { return {}; }
};

// A non-visual dialog object; it starts off the page.
class TfrxDialogComponent : public TfrxReportComponent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDialogComponent(TComponent *owner = nullptr);
    explicit TfrxDialogComponent(XmlReportLibrary &library, TComponent *owner = nullptr);
    // Reads "pLeft" and "pTop" of older files; never writes them.
    void DefineProperties(platform::classlib::TFiler &filer) override;
};

enum TfrxFrameStyle { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble };
enum TfrxFrameType { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };

// The border of a view.
class TfrxFrame : public TPersistent {
    TOLVANE_CLASSINFO
public:
    int Color = 0;
    bool DropShadow = false;
    int ShadowColor = 0;
    double ShadowWidth = 4;
    TfrxFrameStyle Style = fsSolid;
    int Typ = 0;
    double Width = 1;

    void Assign(const TPersistent *source) override;
    // " Frame.Color=..." pairs of what differs from the reference.
    QString FrameDifferenceText(const TfrxFrame &reference) const;
};

// " Font.Name=..." pairs of what differs from the reference font.
QString FontDifferenceText(const TFont &font, const TFont &reference, const QString &prefix);

// A frame that was never changed: the values of a new one.
const TfrxFrame &DefaultFrame();
using TfrxFramePart = SharedPart<TfrxFrame, &DefaultFrame>;
bool SameFont(const TFont &a, const TFont &b);
bool SameFrame(const TfrxFrame &a, const TfrxFrame &b);

class TfrxHighlight;
class TfrxFormat;
const TfrxHighlight &DefaultHighlight();
const TfrxFormat &DefaultDisplayFormat();

// The parts of the objects a load read last, one of each kind, whose equals
// in the next objects read are shared (ShareEqualParts).
struct TfrxPartsCache {
    TfrxPartsCache();
    ~TfrxPartsCache();
    TfrxFontPart font;
    TfrxFramePart frame;
    SharedPart<TfrxHighlight, &DefaultHighlight> highlight;
    SharedPart<TfrxFormat, &DefaultDisplayFormat> displayFormat;
};

// Registers the classes of this library's base with the class registry.
void RegisterComponentClasses();

} // namespace xmlreports
