// The published tables: order, kinds, types, defaults and stored tests as
// the class-info tool prints them; reading and writing by kind; the class
// registry; object handles.

#include "TestClasses.h"

#include "platform/classlib/ClassTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace testclasses;
using platform::Variant;
using platform::VarType;

// The view's table is printed with true and comes out in letter order, the same as sorted() below.
// Default "-" marks a property with no default, as checked for Left further down. Stored "when"
// marks a property with a stored test, which StoredTests exercises for ShadowWidth, Typ, Width and
// Font.
TEST(Reflection, ViewAndFrameTables)
{
    EXPECT_EQ(describeClass(TTestFrame::staticClassInfo(), false),
              QStringLiteral("TfrxFrame: TPersistent, TObject\n"
                             "  property     kind     type            default  stored\n"
                             "  Color        Integer  TColor          0        yes\n"
                             "  DropShadow   Enum     Boolean         False    yes\n"
                             "  ShadowColor  Integer  TColor          0        yes\n"
                             "  ShadowWidth  Float    Extended        -        when\n"
                             "  Style        Enum     TfrxFrameStyle  fsSolid  yes\n"
                             "  Typ          Set      TfrxFrameTypes  -        when\n"
                             "  Width        Float    Extended        -        when\n"));
    // Ancestors first in declaration order; the same alphabetically.
    const ClassInfo &view = TTestView::staticClassInfo();
    QStringList declared, sorted;
    // all() yields the ancestors' properties first (Name, Tag and Parent come before the view's
    // own Align) and keeps declaration order within each class.
    for (const PropInfo *p : view.all())
        declared << QString::fromLatin1(p->name);
    for (const PropInfo *p : view.sorted())
        sorted << QString::fromLatin1(p->name);
    // Joining with single spaces lets one comparison check both membership and order of all 21
    // names.
    EXPECT_EQ(declared.join(u' '),
              QStringLiteral("Name Tag Parent Align Printable ShiftMode Left Top Width Height GroupIndex Restrictions "
                             "Visible OnAfterData OnAfterPrint OnBeforePrint OnPreviewClick Font ParentFont Frame "
                             "DataSet"));
    // sorted() holds the same 21 names in plain letter order, so the On... names fall between Name
    // and Parent.
    EXPECT_EQ(sorted.join(u' '),
              QStringLiteral("Align DataSet Font Frame GroupIndex Height Left Name OnAfterData OnAfterPrint "
                             "OnBeforePrint OnPreviewClick Parent ParentFont Printable Restrictions ShiftMode Tag "
                             "Top Visible Width"));
    // Boolean defaults print as True or False and enum defaults by identifier (baNone). An empty
    // set default prints as [], while a property without one prints "-". Name and Parent print
    // "no" as stored.
    EXPECT_EQ(describeClass(view, true),
              QStringLiteral("TfrxView: TfrxComponent, TComponent, TPersistent, TObject\n"
                             "  property        kind     type              default   stored\n"
                             "  Align           Enum     TfrxAlign         baNone    yes\n"
                             "  DataSet         Class    TfrxDataSet       -         yes\n"
                             "  Font            Class    TFont             -         when\n"
                             "  Frame           Class    TfrxFrame         -         yes\n"
                             "  GroupIndex      Integer  Integer           0         yes\n"
                             "  Height          Float    Extended          -         yes\n"
                             "  Left            Float    Extended          -         yes\n"
                             "  Name            String   TComponentName    -         no\n"
                             "  OnAfterData     String   String            -         yes\n"
                             "  OnAfterPrint    String   String            -         yes\n"
                             "  OnBeforePrint   String   String            -         yes\n"
                             "  OnPreviewClick  String   String            -         yes\n"
                             "  Parent          Class    TfrxComponent     -         no\n"
                             "  ParentFont      Enum     Boolean           True      yes\n"
                             "  Printable       Enum     Boolean           True      yes\n"
                             "  Restrictions    Set      TfrxRestrictions  []        yes\n"
                             "  ShiftMode       Enum     TfrxShiftMode     smAlways  yes\n"
                             "  Tag             Integer  Integer           0         yes\n"
                             "  Top             Float    Extended          -         yes\n"
                             "  Visible         Enum     Boolean           True      yes\n"
                             "  Width           Float    Extended          -         yes\n"));

    // Lookup in any letter case; a default and no default are two states.
    EXPECT_EQ(view.find(u"printable"), view.find(u"PRINTABLE"));
    // find folds letter case, so a mixed spelling reaches the same PropInfo as the two spellings
    // above.
    ASSERT_NE(view.find(u"pRiNtAbLe"), nullptr);
    // def is an optional integer: Printable's True default is held as ordinal 1.
    EXPECT_EQ(view.find(u"Printable")->def, std::optional<std::int64_t>(1));
    // Left has no default at all, which is a different state from a default of 0 such as
    // GroupIndex's.
    EXPECT_FALSE(view.find(u"Left")->def.has_value());
    // An unknown name and an empty name both give nullptr rather than throwing.
    EXPECT_EQ(view.find(u"NoSuch"), nullptr);
    EXPECT_EQ(view.find(u""), nullptr);
}

// isStored runs a property's stored test against one object. Each "when" property of the frame
// reports false on a fresh frame and true once given a nonzero value.
TEST(Reflection, StoredTests)
{
    TTestFrame frame;
    const ClassInfo &info = frame.classInfo();
    const PropInfo &shadow = *info.find(u"ShadowWidth"), &typ = *info.find(u"Typ"), &width = *info.find(u"Width");
    EXPECT_FALSE(shadow.isStored(frame));
    EXPECT_FALSE(typ.isStored(frame));
    EXPECT_FALSE(width.isStored(frame));
    frame.ShadowWidth = 5;
    // Typ is a set held as a bitmask, so 1 << ftTop holds only the ftTop member.
    frame.Typ = 1 << ftTop;
    frame.Width = 0.5;
    EXPECT_TRUE(shadow.isStored(frame));
    EXPECT_TRUE(typ.isStored(frame));
    EXPECT_TRUE(width.isStored(frame));

    TTestView view;
    const PropInfo &font = *view.classInfo().find(u"Font");
    // ParentFont defaults to True (see the view's table), and Font's stored test follows that flag
    // inversely.
    EXPECT_FALSE(font.isStored(view)) << "stored when the parent-font flag is off";
    view.ParentFont = false;
    EXPECT_TRUE(font.isStored(view));
}

// writeProperty converts the Variant to the property's kind. readProperty returns a Variant whose
// type follows the kind.
TEST(Reflection, ReadAndWriteByKind)
{
    TTestView view;
    TTestKinds kinds;
    // Lookup goes through the object's own class info, so a view also finds the properties it
    // inherits.
    const auto prop = [](const TObject &o, const char16_t *name) { return o.classInfo().find(QStringView(name)); };
    // Each case gives a target object, a property name, the value written, the expected Variant
    // type on reading back, and the expected text of that read.
    const struct {
        TObject *object;
        const char16_t *property;
        Variant written;
        VarType type;
        const char *read;
    } cases[] = {
        {&view, u"GroupIndex", Variant(QStringLiteral("12")), VarType::Integer, "12"},
        {&view, u"Align", Variant(baClient), VarType::Integer, "6"},
        {&view, u"Restrictions", Variant(5), VarType::Integer, "5"},
        {&view, u"Left", Variant(QStringLiteral("2.5")), VarType::Double, "2.5"},
        {&view, u"OnBeforePrint", Variant(7), VarType::String, "7"},
        // Boolean: written 1 only for a value equal to true; read as a Boolean.
        {&view, u"Visible", Variant(5), VarType::Boolean, "False"},
        {&view, u"Visible", Variant(true), VarType::Boolean, "True"},
        {&view, u"Printable", Variant(QStringLiteral("True")), VarType::Boolean, "True"},
        {&kinds, u"Letter", Variant(QStringLiteral("xyz")), VarType::String, "x"},
        {&kinds, u"WideLetter", Variant(QStringLiteral("ж")), VarType::String, "ж"},
        {&kinds, u"Text", Variant(1.5), VarType::String, "1.5"},
        {&kinds, u"WideText", Variant(QStringLiteral("ы")), VarType::OleStr, "ы"},
        {&kinds, u"Value", Variant::currency(12345), VarType::Currency, "1.2345"},
        // 64-bit integers and events are neither read nor written by kind.
        {&kinds, u"Big", Variant(9), VarType::Null, ""},
        {&kinds, u"OnClick", Variant(1), VarType::Null, ""},
    };
    // Each row writes and then reads back, so the read shows the conversion done on write. The
    // string "12" reads back as Integer 12, enum baClient reads as its ordinal 6, Letter keeps
    // only the "x" of "xyz", and currency 12345 reads as 1.2345.
    for (const auto &c : cases) {
        const PropInfo *p = prop(*c.object, c.property);
        ASSERT_NE(p, nullptr);
        writeProperty(*c.object, *p, c.written);
        const Variant r = readProperty(*c.object, *p);
        EXPECT_EQ(r.type(), c.type) << QString::fromUtf16(c.property).toStdString();
        EXPECT_EQ(r.toString().toStdString(), c.read) << QString::fromUtf16(c.property).toStdString();
    }
    // Big still holds 0, so the write by kind was dropped, not only the read.
    EXPECT_EQ(kinds.Big, 0);

    // A Boolean whose ordinal is 5 (set raw, as a file may) reads true.
    const PropInfo &visible = *prop(view, u"Visible");
    // set writes the raw ordinal and bypasses writeProperty's Boolean conversion, which turned 5
    // into False above. readProperty then reads the nonzero ordinal 5 as True.
    visible.set(view, Variant(5));
    EXPECT_EQ(readProperty(view, visible).toString(), QStringLiteral("True"));

    // Class kinds travel as handles; the typed accessors give the object.
    TTestDataSet dataSet;
    // A class-kind property takes an object handle on write and gives the handle back on read.
    // getObject gives the object itself.
    const PropInfo &ds = *prop(view, u"DataSet");
    writeProperty(view, ds, Variant(dataSet.handle()));
    EXPECT_EQ(view.DataSet, &dataSet);
    EXPECT_EQ(readProperty(view, ds).toInt(), dataSet.handle());
    EXPECT_EQ(ds.getObject(view), &dataSet);
    // The handle resolves to a live object, but a view does not inherit from the data set class,
    // so the write is refused with InvalidCast.
    EXPECT_THROW(writeProperty(view, ds, Variant(view.handle())), InvalidCast) << "a view is no data set";
    // Handle 0 stands for nil and clears the reference, matching objectOf(0) giving nullptr in the
    // next test.
    writeProperty(view, ds, Variant(0));
    EXPECT_EQ(view.DataSet, nullptr);

    // Events: typed closures, assignable and cleared.
    int clicks = 0;
    const PropInfo &click = *prop(kinds, u"OnClick");
    // setMethod stores a typed closure into the event field. Calling kinds.OnClick then runs it,
    // which counts one click.
    click.setMethod(kinds, TNotifyEvent([&](TObject *) { ++clicks; }));
    ASSERT_TRUE(kinds.OnClick);
    kinds.OnClick(&kinds);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(click.getMethod(kinds).has_value());
    // An empty Closure clears the event, so OnClick then tests false.
    click.setMethod(kinds, Closure());
    EXPECT_FALSE(kinds.OnClick);
}

TEST(Reflection, ClassRegistry)
{
    // registerTestClasses must run before findClass and createObject can see these classes. Lookup
    // by name ignores letter case.
    registerTestClasses();
    EXPECT_EQ(findClass(u"TFRXVIEW"), &TTestView::staticClassInfo());
    EXPECT_EQ(findClass(u"tfrxmemoview"), &TTestMemo::staticClassInfo());
    EXPECT_EQ(findClass(u"TNoSuchClass"), nullptr);

    TTestReport owner;
    // TfrxMemoView has no constructor of its own: made by name it is a memo,
    // owned as asked.
    TObject *made = createObject(u"TfrxMemoView", &owner);
    // createObject builds the class named and passes the owner on. A class without its own
    // constructor still comes out as its own type, checked by dynamic_cast and className.
    ASSERT_NE(dynamic_cast<TTestMemo *>(made), nullptr);
    EXPECT_EQ(made->className(), QStringLiteral("TfrxMemoView"));
    EXPECT_EQ(static_cast<TTestMemo *>(made)->Owner(), &owner);
    // inheritsFrom walks the class chain, so the memo counts as a view but not as a data set.
    EXPECT_TRUE(made->inheritsFrom(TTestView::staticClassInfo()));
    EXPECT_FALSE(made->inheritsFrom(TTestDataSet::staticClassInfo()));
    // Classes that are not components are made too, without an owner.
    TObject *frame = createObject(u"TfrxFrame", &owner);
    // The frame is not a component and takes no owner, so the test frees it itself.
    ASSERT_NE(dynamic_cast<TTestFrame *>(frame), nullptr);
    delete frame;

    // Class references are handles of their own range.
    const std::int32_t classHandle = TTestView::staticClassInfo().handle();
    // classOf maps a class handle back to its ClassInfo, and handle() gives the same value on each
    // call.
    EXPECT_EQ(&classOf(classHandle), &TTestView::staticClassInfo());
    EXPECT_EQ(TTestView::staticClassInfo().handle(), classHandle);
    // Class handles and object handles are separate ranges: objectOf refuses a class handle, and
    // classOf refuses an object's handle.
    EXPECT_THROW(objectOf(classHandle, TObject::staticClassInfo()), InvalidObjectReference);
    EXPECT_THROW(classOf(made->handle()), InvalidObjectReference);
}

TEST(Reflection, HandlesOfFreedObjects)
{
    auto *view = new TTestView;
    const std::int32_t handle = view->handle();
    EXPECT_GT(handle, 0);
    EXPECT_EQ(view->handle(), handle) << "stable while the object lives";
    // The typed objectOf<T> checks the class as well. A mismatch throws InvalidCast, as it does
    // for the data set two lines below.
    EXPECT_EQ(objectOf<TTestView>(handle), view);
    EXPECT_TRUE(isObjectOf(handle, TTestComponent::staticClassInfo()));
    EXPECT_FALSE(isObjectOf(handle, TTestDataSet::staticClassInfo()));
    EXPECT_THROW(objectOf<TTestDataSet>(handle), InvalidCast);
    // 0 is nil: objectOf gives nullptr instead of throwing.
    EXPECT_EQ(objectOf(0, TObject::staticClassInfo()), nullptr) << "nil";
    delete view;
    // Once the object is freed, its handle throws InvalidObjectReference. isObjectOf answers false
    // for it rather than throwing.
    EXPECT_THROW(objectOf(handle, TObject::staticClassInfo()), InvalidObjectReference);
    EXPECT_FALSE(isObjectOf(handle, TObject::staticClassInfo()));
    try {
        objectOf(handle, TObject::staticClassInfo());
    } catch (const InvalidObjectReference &e) {
        EXPECT_STREQ(e.what(), "Недопустимая ссылка на объект");
    }
    // Negative values, small values, and values never issued are all refused in the same way as a
    // freed handle.
    for (const std::int32_t forged : {-1, 1, 12345, 0x3FFFFFFF, 0x7FFFFFFF})
        EXPECT_THROW(objectOf(forged, TObject::staticClassInfo()), InvalidObjectReference) << forged;

    // A million objects made and freed: slots are reused, each time with a
    // new generation, so no old handle names a new object.
    const std::size_t slotsBefore = objectSlotCount();
    std::int32_t first = 0, previous = 0;
    // Each pass makes and frees one object on the stack. Consecutive handles must differ even when
    // the freed slot is taken again, because each reuse carries a new generation.
    for (int i = 0; i < 1000000; ++i) {
        TObject o;
        const std::int32_t h = o.handle();
        if (i == 0)
            first = h;
        ASSERT_NE(h, previous);
        previous = h;
    }
    // Fewer than 2000 new slots across a million objects shows that freed slots are reused.
    EXPECT_LT(objectSlotCount() - slotsBefore, 2000u);
    // The first handle names an earlier generation of a reused slot, so it no longer resolves.
    EXPECT_THROW(objectOf(first, TObject::staticClassInfo()), InvalidObjectReference);
    TObject last;
    EXPECT_EQ(objectOf(last.handle(), TObject::staticClassInfo()), &last);
}

// Handles run out at 2^20 living objects: the next is refused with a
// message in the program's language, and freeing objects gives handles again.
TEST(Reflection, TooManyLivingObjectsAreRefused)
{
    std::vector<std::unique_ptr<TObject>> living;
    // Reserving room for 2^20 entries keeps the vector from reallocating through the pushes.
    living.reserve(1u << 20);
    QString message;
    // The loop runs to at most 2^20 + 1 objects and stops at the first refusal.
    for (int i = 0; i <= 1 << 20 && message.isEmpty(); ++i) {
        living.push_back(std::make_unique<TObject>());
        try {
            // Construction sits outside the try, so the refusal is expected from handle() itself.
            living.back()->handle();
        } catch (const std::runtime_error &e) {
            message = QString::fromUtf8(e.what());
        }
    }
    // The message names the limit of 1048576, which is 2^20 living objects.
    EXPECT_EQ(message, QStringLiteral("Слишком много объектов: одновременно их может быть не более 1048576"));
    // Clearing the vector frees every object and its slot, so a new object gets a working handle
    // again.
    living.clear();
    TObject after;
    EXPECT_EQ(objectOf(after.handle(), TObject::staticClassInfo()), &after);
}
