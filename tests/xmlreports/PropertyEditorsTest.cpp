// The design-time registries and the property editors: the object registry
// refusing a class twice, the nine property-editor rules of start-up, and
// each editor's text, list, double click and drawing on published
// properties of test objects.

#include "script/ScriptLibrary.h"
#include "xmlreports/DesignRegistries.h"
#include "xmlreports/PropertyEditors.h"
#include "xmlreports/XmlReportLibrary.h"

#include "platform/FormatSettings.h"
#include "platform/NameTables.h"
#include "platform/NumberFormat.h"
#include "platform/DateTimeFormat.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xmlreports;
using namespace platform::classlib;

namespace {

// Type entry for a property of class kind whose class info is TFont's; the Font property below
// uses it, so its PropInfo reports Kind::Class and the class and font editors have a TFont to work
// on.
constexpr TypeInfo tiFontObject{"TFont", Kind::Class, {}, nullptr, &TFont::staticClassInfo};

// An object with a property of every type the editors know.
class Edited : public TPersistent {
    // Declares the staticClassInfo that is defined out of line below.
    TOLVANE_CLASSINFO
public:
    // The font is owned for the object's whole life, so the pointer Font() returns never changes
    // and editors that target the font write into this same object.
    Edited() : font_(std::make_unique<TFont>()) {}
    // The edited values are public fields, so the tests read them directly after an editor writes
    // them through the property table; all start at 0.
    int Count = 0;
    QString Caption;
    QString Name;
    int Color = 0;
    int ModalResult = 0;
    int ShortCut = 0;
    int Cursor = 0;
    // A date held as a double, where 0 means no date and the date editor shows it as empty text.
    double Date = 0;
    TFont *Font() const { return font_.get(); }
    // Copies the given font's settings into the owned font with Assign instead of replacing the
    // pointer, so writing the Font property keeps ownership here.
    void SetFont(TFont *font) { font_->Assign(font); }

private:
    std::unique_ptr<TFont> font_;
};

// Builds the property table the editors look up by name; each entry names the type an editor rule
// matches, for example Name is tiComponentName rather than tiString, and the class name is the one
// the object-registry test looks up.
const ClassInfo &Edited::staticClassInfo()
{
    // Static, so the array outlives the ClassInfo that refers to it and is built once, on the
    // first call.
    static const PropInfo props[] = {
        field<&Edited::Count>("Count", tiInteger),
        field<&Edited::Caption>("Caption", tiString),
        field<&Edited::Name>("Name", tiComponentName),
        field<&Edited::Color>("Color", tiColor),
        field<&Edited::ModalResult>("ModalResult", tiModalResult),
        field<&Edited::ShortCut>("ShortCut", tiShortCut),
        field<&Edited::Cursor>("Cursor", tiCursor),
        field<&Edited::Date>("Date", tiDateTime),
        property<&Edited::Font, &Edited::SetFont>("Font", tiFontObject),
    };
    // TPersistent is given as the parent class.
    static const ClassInfo info = makeClassInfo<Edited, TPersistent>("TPropertyEditorsTestObject", props);
    return info;
}

// Makes an editor of the given class and attaches one object with the property entry found by name
// in that object's own class info.
template <class Editor>
std::unique_ptr<TfrxPropertyEditor> editorOf(TPersistent &object, const char *property)
{
    auto editor = std::make_unique<Editor>(nullptr);
    editor->Add(&object, object.classInfo().find(QString::fromLatin1(property)));
    return editor;
}

using MakeEditor = std::function<std::unique_ptr<TfrxPropertyEditor>(Edited &)>;
// Returns a factory instead of an editor, so each case builds its editor on the fresh Edited
// object it creates in the loop.
template <class Editor>
MakeEditor on(const char *property)
{
    // Captures only the pointer; every caller passes a string literal, which lives for the whole
    // program.
    return [property](Edited &e) -> std::unique_ptr<TfrxPropertyEditor> {
        // Name and Charset belong to the TFont, not to Edited, so the first five characters
        // "Font." are skipped and the editor targets the font: "Font.Charset" + 5 gives "Charset".
        if (QLatin1StringView(property) == QLatin1StringView("Font.Name") ||
            QLatin1StringView(property) == QLatin1StringView("Font.Charset"))
            return editorOf<Editor>(*e.Font(), property + 5);
        return editorOf<Editor>(e, property);
    };
}

} // namespace

// Checks each editor's shown text, text applied back to the property and double click, with
// Russian format settings installed for this test so dates read as day.month.year.
TEST(PropertyEditors, TextsAndValues)
{
    platform::ScopedService<platform::FormatSettings> russian{platform::FormatSettings::russian()};
    double march5 = 0;
    // ASSERT stops the test if encoding fails, so no case compares against a zero date by mistake.
    ASSERT_TRUE(platform::tryEncodeDate(2024, 3, 5, march5));
    // Shows compares ValueText; Applies passes the text to ApplyText and reads the property back;
    // Activates double-clicks and reads it back.
    enum Op { Shows, Applies, Activates };
    const struct {
        const char *name;
        MakeEditor make;
        const char *property;
        // Held as a double so one column serves both integer properties and dates; it is converted
        // by the property's kind before it is written.
        double before;
        Op op;
        QString text;  // shown, or applied
        double after;  // the value after applying or activating
    } cases[] = {
        {"modal result: a double click on the last goes round", on<TfrxModalResultProperty>("ModalResult"),
         "ModalResult", 10, Activates, {}, 0},
        {"modal result: a double click goes on", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", 1,
         Activates, {}, 2},
        {"modal result: a value outside the names", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", -1,
         Shows, "-1", 0},
        {"modal result: a name", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", 6, Shows, "mrYes", 0},
        {"modal result: a name in other letters", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", 0,
         Applies, "MROK", 1},
        {"modal result: no text", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", 5, Applies, "", 0},
        {"modal result: a number", on<TfrxModalResultProperty>("ModalResult"), "ModalResult", 0, Applies, "42", 42},
        {"shortcut: none", on<TfrxShortCutProperty>("ShortCut"), "ShortCut", 0, Shows, "(None)", 0},
        {"shortcut: cleared in other letters", on<TfrxShortCutProperty>("ShortCut"), "ShortCut",
         platform::scCtrl | 'A', Applies, "(none)", 0},
        {"shortcut: cleared by no text", on<TfrxShortCutProperty>("ShortCut"), "ShortCut", platform::scCtrl | 'A',
         Applies, "", 0},
        {"shortcut: shown", on<TfrxShortCutProperty>("ShortCut"), "ShortCut",
         platform::scCtrl | platform::scShift | 112, Shows, "Shift+Ctrl+F1", 0},
        {"shortcut: read", on<TfrxShortCutProperty>("ShortCut"), "ShortCut", 0, Applies, "Ctrl+Z",
         platform::scCtrl | 'Z'},
        {"shortcut: a double click from none", on<TfrxShortCutProperty>("ShortCut"), "ShortCut", 0, Activates, {},
         platform::scCtrl | 'A'},
        {"date: none", on<TfrxDateProperty>("Date"), "Date", 0, Shows, "", 0},
        {"date: cleared", on<TfrxDateProperty>("Date"), "Date", march5, Applies, "", 0},
        {"date: shown", on<TfrxDateProperty>("Date"), "Date", march5, Shows, "05.03.2024", 0},
        {"date: read", on<TfrxDateProperty>("Date"), "Date", 0, Applies, "05.03.2024", march5},
        {"colour: a name", on<TfrxColorProperty>("Color"), "Color", 255, Shows, "clRed", 0},
        {"colour: read by name", on<TfrxColorProperty>("Color"), "Color", 0, Applies, "clRed", 255},
        {"colour: a system colour", on<TfrxColorProperty>("Color"), "Color", static_cast<int>(0xFF00000F), Shows,
         "clBtnFace", 0},
        {"colour: no name", on<TfrxColorProperty>("Color"), "Color", 0x123456, Shows, "$00123456", 0},
        {"colour: an integer", on<TfrxColorProperty>("Color"), "Color", 0, Applies, "4210752", 4210752},
        {"colour: hexadecimal", on<TfrxColorProperty>("Color"), "Color", 0, Applies, "$00123456", 0x123456},
        {"integer", on<TfrxIntegerProperty>("Count"), "Count", -7, Shows, "-7", 0},
        {"integer read", on<TfrxIntegerProperty>("Count"), "Count", 0, Applies, " 12 ", 12},
        {"cursor: a name", on<TfrxCursorProperty>("Cursor"), "Cursor", -11, Shows, "crHourGlass", 0},
        {"cursor: read", on<TfrxCursorProperty>("Cursor"), "Cursor", 0, Applies, "crHandPoint", -21},
        {"cursor: no name", on<TfrxCursorProperty>("Cursor"), "Cursor", 150, Shows, "150", 0},
        {"character set: a name", on<TfrxFontCharsetProperty>("Font.Charset"), "Font.Charset", 204, Shows,
         "RUSSIAN_CHARSET", 0},
        {"character set: read", on<TfrxFontCharsetProperty>("Font.Charset"), "Font.Charset", 0, Applies,
         "EASTEUROPE_CHARSET", 238},
        {"character set: no name", on<TfrxFontCharsetProperty>("Font.Charset"), "Font.Charset", 99, Shows, "99", 0},
        {"class: its type's name", on<TfrxFontProperty>("Font"), "Font", 0, Shows, "(TFont)", 0},
    };
    // A new Edited per case keeps one case's writes from reaching the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Edited e;
        auto editor = c.make(e);
        // Charset cases write and read on the font, by the bare name "Charset", matching the
        // target the factory chose.
        const bool charset = QLatin1StringView(c.property) == QLatin1StringView("Font.Charset");
        TPersistent &target = charset ? static_cast<TPersistent &>(*e.Font()) : e;
        const QString name = charset ? QStringLiteral("Charset") : QString::fromLatin1(c.property);
        const PropInfo &p = *target.classInfo().find(name);
        // The Font property is of class kind and is not written; its cases only check the shown
        // text.
        if (p.kind() != Kind::Class)
            writeProperty(target, p, p.kind() == Kind::Float ? platform::Variant(c.before)
                                                             : platform::Variant(static_cast<int>(c.before)));
        switch (c.op) {
        case Shows:
            EXPECT_EQ(editor->ValueText(), c.text);
            break;
        case Applies:
            editor->ApplyText(c.text);
            EXPECT_EQ(readProperty(target, p).toDouble(), c.after);
            break;
        case Activates:
            // A double click on a list editor moves to the next entry and wraps after the last: a
            // modal result of 1 becomes 2, and 10 becomes 0.
            EXPECT_TRUE(editor->Activate());
            EXPECT_EQ(readProperty(target, p).toDouble(), c.after);
            break;
        }
    }
}

// Text that converts to no value raises platform::ConvertError from ApplyText and leaves the
// property as it was.
TEST(PropertyEditors, TextThatIsNoValueRaisesTheConversionError)
{
    // One object serves every case, with values that differ from 0, so a partial write before the
    // throw would show in the checks after the loop.
    Edited e;
    e.Count = 3;
    e.Color = 5;
    e.Date = 1;
    const struct {
        const char *name;
        MakeEditor make;
        QString text;
    } cases[] = {
        {"integer", on<TfrxIntegerProperty>("Count"), "x"},
        {"integer beyond 32 bits", on<TfrxIntegerProperty>("Count"), "99999999999"},
        {"colour that is neither name nor number", on<TfrxColorProperty>("Color"), "clNoSuchColour"},
        {"modal result", on<TfrxModalResultProperty>("ModalResult"), "mrPerhaps"},
        {"date", on<TfrxDateProperty>("Date"), "32.13.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = c.make(e);
        EXPECT_THROW(editor->ApplyText(c.text), platform::ConvertError);
    }
    // After five failed conversions all three properties still hold what was set at the start.
    EXPECT_EQ(e.Count, 3);
    EXPECT_EQ(e.Color, 5);
    EXPECT_EQ(e.Date, 1);
}

// Checks each editor's attribute bits, the size and order of its choice list, and that Activate
// without a list or dialog does nothing.
TEST(PropertyEditors, AttributesAndChoices)
{
    Edited e;
    const struct {
        const char *name;
        MakeEditor make;
        unsigned attributes;
        // The font-name list is not counted because it depends on the fonts the host has
        // installed.
        int choices; // -1: not counted
        bool sorted;
    } cases[] = {
        {"base", on<TfrxPropertyEditor>("Count"), 8, 0, false},
        {"integer", on<TfrxIntegerProperty>("Count"), 8, 0, false},
        {"string", on<TfrxStringProperty>("Caption"), 8, 0, false},
        {"class", on<TfrxClassProperty>("Font"), 56, 0, false},
        {"name", on<TfrxNameProperty>("Name"), 0, 0, false},
        {"colour", on<TfrxColorProperty>("Color"), 73, static_cast<int>(platform::colorNames().size()), false},
        {"font", on<TfrxFontProperty>("Font"), 60, 0, false},
        {"font name", on<TfrxFontNameProperty>("Font.Name"), 11, -1, true},
        {"character set", on<TfrxFontCharsetProperty>("Font.Charset"), 11,
         static_cast<int>(platform::charsetNames().size()), true},
        {"modal result", on<TfrxModalResultProperty>("ModalResult"), 9, 11, false},
        {"shortcut", on<TfrxShortCutProperty>("ShortCut"), 9, 109, false},
        {"cursor", on<TfrxCursorProperty>("Cursor"), 11, static_cast<int>(platform::cursorNames().size()), true},
        {"date", on<TfrxDateProperty>("Date"), 8, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = c.make(e);
        EXPECT_EQ(editor->Attributes(), c.attributes);
        // The counts are taken from the platform's name tables, so the editor's lists and the
        // tables must stay the same length.
        editor->FillChoices();
        if (c.choices >= 0) {
            EXPECT_EQ(editor->Values().Count(), c.choices);
        }
        EXPECT_EQ(editor->Values().Sorted(), c.sorted);
        // Without a list a double click does nothing.
        if (editor->Values().Count() == 0 && !(editor->Attributes() & paDialog)) {
            EXPECT_FALSE(editor->Activate());
        }
    }

    // Spot checks of the list order: modal results run from mrNone at 0 to mrYesToAll at 10, the
    // eleventh entry.
    auto modal = on<TfrxModalResultProperty>("ModalResult")(e);
    modal->FillChoices();
    EXPECT_EQ(modal->Values().Get(0), QStringLiteral("mrNone"));
    EXPECT_EQ(modal->Values().Get(10), QStringLiteral("mrYesToAll"));
    // The shortcut list starts with "(None)", then Ctrl+A, and ends at index 108 with
    // Shift+Alt+BkSp, 109 entries in all.
    auto shortCut = on<TfrxShortCutProperty>("ShortCut")(e);
    shortCut->FillChoices();
    EXPECT_EQ(shortCut->Values().Get(0), QStringLiteral("(None)"));
    EXPECT_EQ(shortCut->Values().Get(1), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(shortCut->Values().Get(108), QStringLiteral("Shift+Alt+BkSp"));
    EXPECT_EQ(shortCut->PropertyName(), QStringLiteral("ShortCut"));
    // The extra list width follows the row height: with rows of 16 it is 18.
    shortCut->ItemHeight = 16;
    EXPECT_EQ(shortCut->ListExtraWidth(), 18);
}

// One editor holds several objects, each with the property entry from its own class, and a write
// goes to every one of them.
TEST(PropertyEditors, ValuesGoToEverySelectedObject)
{
    // Objects of different classes, each through its own property entry.
    Edited a;
    Edited b;
    TFont font;
    a.Color = 0xFF;
    // The TFont's Color is reached through its accessor, Edited's through a field; the editor
    // handles both through their PropInfo.
    TfrxColorProperty colour(nullptr);
    colour.Add(&a, a.classInfo().find(u"Color"));
    colour.Add(&b, b.classInfo().find(u"Color"));
    colour.Add(&font, font.classInfo().find(u"Color"));
    // Colours hold red in the low byte, so 0xFF is clRed and clBlue is written as 0xFF0000.
    EXPECT_EQ(colour.ValueText(), QStringLiteral("clRed")); // the first object's
    colour.ApplyText(QStringLiteral("clBlue"));
    EXPECT_EQ(a.Color, 0xFF0000);
    EXPECT_EQ(b.Color, 0xFF0000);
    EXPECT_EQ(font.Color(), 0xFF0000);
    // Writes the number as it is, without going through the text conversion.
    colour.SetOrdinalForAll(7);
    EXPECT_EQ(font.Color(), 7);
    EXPECT_EQ(b.Color, 7);

    TfrxStringProperty caption(nullptr);
    caption.Add(&a, a.classInfo().find(u"Caption"));
    caption.Add(&b, b.classInfo().find(u"Caption"));
    caption.ApplyText(QStringLiteral("Итого"));
    EXPECT_EQ(b.Caption, QStringLiteral("Итого"));

    // A font name from the screen's fonts; a double click takes the next.
    TfrxFontNameProperty fontName(nullptr);
    fontName.Add(&font, font.classInfo().find(u"Name"));
    // Guarded because the host may have fewer than two fonts; starting at the first, a double
    // click must land on the second.
    fontName.FillChoices();
    if (fontName.Values().Count() >= 2) {
        font.SetName(fontName.Values().Get(0));
        EXPECT_TRUE(fontName.Activate());
        EXPECT_EQ(font.Name(), fontName.Values().Get(1));
    }
}

TEST(PropertyEditors, ColourAndFontDialogs)
{
    Edited a;
    Edited b;
    a.Color = 0xFF;
    {
        // The scripted answers stand in for the colour dialog: -1 is read as a cancel, 0x00FF00 as
        // the chosen colour, and exhausted() proves both were asked for.
        testsupport::ScriptedAnswers answers;
        answers.reply(-1).reply(0x00FF00);
        TfrxColorProperty colour(nullptr);
        colour.Add(&a, a.classInfo().find(u"Color"));
        colour.Add(&b, b.classInfo().find(u"Color"));
        // A cancelled dialog returns false and writes nothing, so the first object keeps red.
        EXPECT_FALSE(colour.Activate()); // cancelled
        EXPECT_EQ(a.Color, 0xFF);
        EXPECT_TRUE(colour.Activate());
        EXPECT_EQ(a.Color, 0x00FF00);
        EXPECT_EQ(b.Color, 0x00FF00);
        EXPECT_TRUE(answers.exhausted());
    }
    {
        testsupport::ScriptedAnswers answers;
        platform::FontChoice chosen;
        chosen.name = QStringLiteral("Arial");
        chosen.size = 14;
        chosen.style = 1;
        chosen.color = 0xFF;
        chosen.charset = 204;
        answers.font(chosen);
        // One font choice from the dialog is copied into every selected object's font, name, size,
        // style, colour and character set alike.
        TfrxFontProperty font(nullptr);
        font.Add(&a, a.classInfo().find(u"Font"));
        font.Add(&b, b.classInfo().find(u"Font"));
        EXPECT_TRUE(font.Activate());
        for (const Edited *e : {&a, &b}) {
            EXPECT_EQ(e->Font()->Name(), QStringLiteral("Arial"));
            EXPECT_EQ(e->Font()->Size(), 14);
            EXPECT_EQ(e->Font()->Style(), 1);
            EXPECT_EQ(e->Font()->Color(), 0xFF);
            EXPECT_EQ(e->Font()->Charset(), 204);
        }
    }
}

TEST(PropertyEditors, ColourRowsDrawASwatch)
{
    TBitmap bitmap;
    bitmap.SetWidth(80);
    bitmap.SetHeight(20);
    TCanvas &canvas = *bitmap.Canvas();
    // A white brush, so pixels the editor does not paint stay white and show where the swatch
    // ends.
    canvas.Brush()->Color = 0xFFFFFF;
    Edited e;
    e.Color = 0xFF0000; // blue
    TfrxColorProperty colour(nullptr);
    colour.Add(&e, e.classInfo().find(u"Color"));
    colour.ItemHeight = 16;

    // A list row of 16: the swatch from (2, 2) to (14, 14) in the entry's colour.
    colour.DrawChoice(canvas, QStringLiteral("clRed"), 16, QRect(0, 0, 80, 16));
    const QImage row = bitmap.Image();
    EXPECT_EQ(row.pixel(8, 8) & 0xFFFFFF, 0xFF0000u) << "red inside the swatch";
    EXPECT_EQ(row.pixel(2, 8) & 0xFFFFFF, 0x808080u) << "gray frame";
    EXPECT_EQ(row.pixel(1, 8) & 0xFFFFFF, 0xFFFFFFu) << "the list's brush outside";
    // Drawing a row leaves the canvas pen at the property rows' colour.
    EXPECT_EQ(canvas.Pen()->Color, kPropertyRowPenColor);

    // The value: a swatch from (0, 1) of the row's height less 5 in the
    // property's colour.
    canvas.Brush()->Color = 0xFFFFFF;
    canvas.FillRect(0, 0, 80, 20);
    // For a row of 16 the swatch is 16 - 5 = 11 high, from y 1 to 12, so (5, 15) lies below it;
    // the stored 0xFF0000 has blue in its high byte and appears as 0x0000FF in the image's RGB.
    colour.DrawValue(canvas, QRect(0, 0, 80, 16));
    const QImage value = bitmap.Image();
    EXPECT_EQ(value.pixel(5, 6) & 0xFFFFFF, 0x0000FFu) << "blue inside the swatch";
    EXPECT_EQ(value.pixel(5, 15) & 0xFFFFFF, 0xFFFFFFu) << "below the swatch";
}

TEST(DesignRegistries, ObjectRegistryTakesAClassOnce)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    // Freed first, so the registry is empty whatever earlier tests in this process registered.
    FreeDesignRegistries(lib);
    TfrxObjectCollection &objects = lib.ObjectRegistry();
    const ClassInfo &info = Edited::staticClassInfo();
    // The test class is not yet known by name before it is registered.
    ASSERT_EQ(findClass(u"TPropertyEditorsTestObject"), nullptr);
    // The same class with the same number is taken once: the second entry is dropped and the
    // first's image index 3 stays.
    objects.Register(&info, nullptr, {}, {}, 0, 3);
    objects.Register(&info, nullptr, QStringLiteral("again"), {}, 0, 4);
    EXPECT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects.Items(0)->ButtonImageIndex, 3);
    // Registering also makes the class findable by name, with any letter case.
    EXPECT_EQ(findClass(u"tpropertyeditorstestobject"), &info); // made by name from now on
    // The same class under another number is a separate entry.
    objects.Register(&info, nullptr, {}, {}, 1);
    EXPECT_EQ(objects.Count(), 2); // another number
    // Entries without a class are not compared.
    objects.Register(nullptr, nullptr, QStringLiteral("Разделитель"), {}, 0);
    objects.Register(nullptr, nullptr, QStringLiteral("Разделитель"), {}, 0);
    EXPECT_EQ(objects.Count(), 4);
    // Removes the class by name again, so later tests do not find it.
    unregisterClass(info);
    FreeDesignRegistries(lib);
    EXPECT_EQ(lib.ObjectRegistry().Count(), 0);
}

// Start-up registers exactly nine property-editor rules in a fixed order, a second start-up adds
// none, and freeing empties the registries.
TEST(DesignRegistries, StartUpGivesTheNinePropertyEditorRules)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    FreeDesignRegistries(lib);
    InitDesignRegistries(lib);
    InitDesignRegistries(lib); // once
    const TfrxPropertyEditorCollection &rules = lib.PropertyEditorRegistry();
    const ClassInfo *font = &TFont::staticClassInfo();
    const struct {
        const char *type;
        const ClassInfo *componentClass;
        QString property;
        const char *editor;
        unsigned attributes;
    } expected[] = {
        {"TComponentName", nullptr, "Name", "TfrxNameProperty", 0},
        {"TColor", nullptr, {}, "TfrxColorProperty", 73},
        {"TFont", nullptr, {}, "TfrxFontProperty", 60},
        {"String", font, "Name", "TfrxFontNameProperty", 11},
        {"Integer", font, "Charset", "TfrxFontCharsetProperty", 11},
        {"TModalResult", nullptr, {}, "TfrxModalResultProperty", 9},
        {"TShortCut", nullptr, {}, "TfrxShortCutProperty", 9},
        {"TCursor", nullptr, {}, "TfrxCursorProperty", 11},
        {"TDateTime", nullptr, {}, "TfrxDateProperty", 8},
    };
    ASSERT_EQ(rules.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const TfrxPropertyEditorItem &rule = *rules.Items(i);
        EXPECT_STREQ(rule.PropertyType->name, expected[i].type);
        EXPECT_EQ(rule.ComponentClass, expected[i].componentClass);
        EXPECT_EQ(rule.PropertyName, expected[i].property);
        EXPECT_STREQ(rule.EditorClass->name, expected[i].editor);
        // The rule makes the editor it names.
        EXPECT_EQ(rule.EditorClass->create(nullptr)->Attributes(), expected[i].attributes);
    }
    // Start-up registers no component editors and no wizards.
    EXPECT_EQ(lib.ComponentEditorRegistry().Count(), 0);
    EXPECT_EQ(lib.WizardRegistry().Count(), 0);
    FreeDesignRegistries(lib);
    EXPECT_EQ(lib.PropertyEditorRegistry().Count(), 0);
    // Once the registries are freed, the next start-up registers all nine rules again.
    InitDesignRegistries(lib); // after exit, a start-up makes them anew
    EXPECT_EQ(lib.PropertyEditorRegistry().Count(), 9);
}
