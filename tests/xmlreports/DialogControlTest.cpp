// Dialog controls: the report object drives the forms' control it wraps
// (bounds, font, caption, window parent) and draws it by its own painting.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "platform/forms/Controls.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/ui/FormsDialogControls.h"
#include "xmlreports/ui/HiddenParentForm.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

using namespace xmltest;
using platform::forms::TButton;
using platform::forms::TControl;
using platform::forms::TEdit;
using platform::forms::TForm;

namespace {

class TfrxTestButtonControl : public TfrxDialogControl {
    TOLVANE_CLASSINFO
public:
    // The button is handed over in the constructor, so Control() is set from construction on and
    // Button() may cast it back.
    explicit TfrxTestButtonControl(TComponent *owner = nullptr) : TfrxDialogControl(owner)
    {
        InitControl(new TButton);
    }
    // The static_cast holds only because the constructor gave InitControl a TButton.
    TButton *Button() const { return static_cast<TButton *>(Control()); }
};

// An edit shows its text rather than a caption, so the rename test uses it to show that a rename
// leaves its caption empty.
class TfrxTestEditControl : public TfrxDialogControl {
    TOLVANE_CLASSINFO
public:
    explicit TfrxTestEditControl(TComponent *owner = nullptr) : TfrxDialogControl(owner)
    {
        InitControl(new TEdit);
    }
    // The static_cast holds only because the constructor gave InitControl a TEdit.
    TEdit *Edit() const { return static_cast<TEdit *>(Control()); }
};

// A page that shows its controls on a form, as a dialog page does.
class TfrxTestDialogPage : public TfrxComponent {
    TOLVANE_CLASSINFO
public:
    using TfrxComponent::TfrxComponent;
    ~TfrxTestDialogPage() override
    {
        // Clear runs before the form is deleted, so the child objects go while the form their
        // controls sit on still exists.
        Clear();
        delete form_;
    }
    bool IsPage() const override { return true; }
    bool IsDialogPage() const override { return true; }
    // SetParent(page) puts child controls on this form: after it, the child's widget parent is the
    // form's widget and its control's Parent() is the form.
    TComponent *WindowControl() const override { return form_; }
    TForm *Form() const { return form_; }

private:
    // Each page makes its own form when constructed and frees it in the destructor.
    TForm *form_ = new TForm;
};

class DialogControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        // SetUp runs for every test, but a function-local static is initialised once, so the
        // button class is registered once per process; LoadFromStream needs that registration to
        // rebuild a TfrxTestButtonControl by its name.
        static const bool registered = [] {
            platform::classlib::registerClass(TfrxTestButtonControl::staticClassInfo());
            return true;
        }();
        (void)registered;
        // Gives the library its window side; the drawing test clears lib.DialogControls to show
        // that Draw paints nothing without it.
        xmlreports::ui::InstallDialogControlWindows(lib);
    }
    TestLibrary lib;
    // point is declared before pin, so pin is destroyed first while the separator it refers to
    // still exists; the saved numbers then use '.' whatever the locale.
    platform::DecimalSeparator point{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin{point};
};

QWidget *widgetOf(TfrxDialogControl *c)
{
    // The control is a TControl, and the TControl gives the Qt widget whose parent and geometry
    // the tests check.
    return static_cast<TControl *>(c->Control())->widget();
}

} // namespace

const platform::classlib::ClassInfo &TfrxTestButtonControl::staticClassInfo()
{
    // Built once on first use, with no properties of its own beyond those of TfrxDialogControl.
    static const auto info = platform::classlib::makeClassInfo<TfrxTestButtonControl, TfrxDialogControl>(
        "TfrxTestButtonControl", {});
    return info;
}

const platform::classlib::ClassInfo &TfrxTestEditControl::staticClassInfo()
{
    static const auto info =
        platform::classlib::makeClassInfo<TfrxTestEditControl, TfrxDialogControl>("TfrxTestEditControl", {});
    return info;
}

const platform::classlib::ClassInfo &TfrxTestDialogPage::staticClassInfo()
{
    static const auto info =
        platform::classlib::makeClassInfo<TfrxTestDialogPage, TfrxComponent>("TfrxTestDialogPage", {});
    return info;
}

TEST_F(DialogControls, SettersReachTheControlAndItsWindowParent)
{
    TfrxTestReport report(lib);
    auto *page = new TfrxTestDialogPage(&report);
    auto *group = new TfrxTestButtonControl(&report);
    // Read before any reparenting, so the later checks see the same widget move between parents.
    QWidget *groupWidget = widgetOf(group);
    // Not yet on the page: the hidden form holds it.
    EXPECT_EQ(groupWidget->parentWidget(), xmlreports::ui::HiddenParentForm(lib));
    group->SetParent(page);
    EXPECT_EQ(groupWidget->parentWidget(), page->Form()->widget());
    EXPECT_EQ(group->Button()->Parent(), page->Form());

    auto *button = new TfrxTestButtonControl(group);
    EXPECT_EQ(widgetOf(button)->parentWidget(), groupWidget);
    // Bounds in whole pixels, halves to the even neighbour.
    button->SetBounds(10.5, 11.5, 80.4, 24.6);
    // 10.5 rounds down to 10 and 11.5 up to 12, while 80.4 gives 80 and 24.6 gives 25.
    EXPECT_EQ(widgetOf(button)->geometry(), QRect(10, 12, 80, 25));
    // A template's absurd size stays within what a window can be.
    button->SetWidth(1e12);
    // 32767 is the largest signed 16-bit value.
    EXPECT_EQ(widgetOf(button)->width(), 32767);
    // Gives back a normal width so the later steps do not work with the clamped one.
    button->SetWidth(80);

    // Parent font on by default: the group's font reaches the button's control.
    EXPECT_TRUE(button->ParentFont());
    group->Font()->SetName(QStringLiteral("Tahoma"));
    EXPECT_EQ(button->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(button->Button()->Font()->Name(), QStringLiteral("Tahoma"));
    button->SetEnabled(false);
    EXPECT_FALSE(button->Button()->Enabled());
    // The object reports the state its control holds.
    EXPECT_FALSE(button->Enabled());
    button->SetVisible(false);
    EXPECT_FALSE(button->Button()->Visible());

    // Taken off its parent object, the control goes back to the hidden form.
    button->SetParent(nullptr);
    EXPECT_EQ(widgetOf(button)->parentWidget(), xmlreports::ui::HiddenParentForm(lib));
    delete button;
}

TEST_F(DialogControls, CaptionFollowsRenamesWhileItShowsTheName)
{
    TfrxTestReport report(lib);
    auto *button = new TfrxTestButtonControl(&report);
    EXPECT_EQ(button->BaseName(), QStringLiteral("TestButton"));
    // The base name gets the number 1 added, and the caption, which still showed the name, follows
    // it.
    button->MakeUniqueName();
    EXPECT_EQ(button->Name(), QStringLiteral("TestButton1"));
    EXPECT_EQ(button->Caption(), QStringLiteral("TestButton1"));
    button->SetName(QStringLiteral("OkButton"));
    EXPECT_EQ(button->Button()->Caption(), QStringLiteral("OkButton"));
    // A caption of its own stays.
    button->SetCaption(QStringLiteral("OK"));
    button->SetName(QStringLiteral("Ok2"));
    EXPECT_EQ(button->Caption(), QStringLiteral("OK"));
    // Not while the object is being read.
    button->SetCaption(QStringLiteral("Ok2"));
    // While loading is on, a rename leaves the caption alone even though the caption equals the
    // old name.
    button->SetSerializerLoading(true);
    button->SetName(QStringLiteral("Ok3"));
    button->SetSerializerLoading(false);
    EXPECT_EQ(button->Caption(), QStringLiteral("Ok2"));
    // An edit shows its text, not a caption: a rename leaves it.
    auto *edit = new TfrxTestEditControl(&report);
    edit->SetName(QStringLiteral("Edit1"));
    edit->SetName(QStringLiteral("Edit2"));
    EXPECT_EQ(edit->Edit()->Caption(), QString());
}

TEST_F(DialogControls, DrawPaintsTheControlAtItsRoundedAbsolutePlace)
{
    TfrxTestReport report(lib);
    auto *group = new TfrxTestButtonControl(&report);
    group->SetBounds(5, 6, 150, 80);
    auto *button = new TfrxTestButtonControl(group);
    // The absolute place is the group's place plus the button's: 5 + 10.5 = 15.5 and 6 + 20.5 =
    // 26.5.
    button->SetBounds(10.5, 20.5, 60, 30);
    // An empty caption leaves no text in the picture, so only the button itself is painted.
    button->SetCaption(QString());

    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        platform::gdi::PainterCanvas canvas(image);
        button->Draw(canvas, 1, 1, 0, 0);
    }
    // At (16, 26) ... (75, 55): AbsLeft 15.5 and AbsTop 26.5 round to the
    // even neighbours.
    auto white = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); };
    // These four pixels lie one step outside each edge of the 60 by 30 rectangle and must stay
    // white.
    EXPECT_TRUE(white(15, 40));
    EXPECT_TRUE(white(40, 25));
    EXPECT_TRUE(white(76, 40));
    EXPECT_TRUE(white(40, 56));
    int painted = 0;
    for (int y = 26; y < 56; ++y)
        for (int x = 16; x < 76; ++x)
            painted += !white(x, y);
    // 60 * 30 = 1800: every pixel inside the rectangle must differ from white.
    EXPECT_EQ(painted, 60 * 30) << "the button's picture covers its whole rectangle";

    // Nothing without a window side.
    lib.DialogControls = nullptr;
    QImage untouched(40, 40, QImage::Format_ARGB32);
    untouched.fill(Qt::white);
    {
        platform::gdi::PainterCanvas canvas(untouched);
        group->Draw(canvas, 1, 1, 0, 0);
    }
    EXPECT_EQ(untouched.pixel(20, 20), qRgb(255, 255, 255));
}

TEST_F(DialogControls, TemplateFormAndLifetime)
{
    TfrxTestReport report(lib);
    auto *group = new TfrxTestButtonControl(&report);
    group->SetName(QStringLiteral("Group"));
    auto *button = new TfrxTestButtonControl(group);
    button->SetName(QStringLiteral("Button"));
    button->SetBounds(1, 2, 30, 40);
    button->SetEnabled(false);
    button->SetGroupIndex(3);

    platform::classlib::TMemoryStream stream;
    group->SaveToStream(stream);
    // Copies the stream's bytes so the saved text can be searched.
    const QByteArray text(static_cast<const char *>(stream.Memory()), int(stream.Size()));
    // Defaults left out: ParentFont, Visible; Enabled read from the control.
    EXPECT_TRUE(text.contains("<TfrxTestButtonControl Name=\"Button\" Left=\"1\" Top=\"2\" Width=\"30\" "
                              "Height=\"40\" GroupIndex=\"3\" Enabled=\"False\"/>"))
        << text.constData();

    // A QPointer becomes null once its widget is destroyed, so the pointers can be checked after
    // the group is deleted.
    QPointer<QWidget> groupWidget = widgetOf(group), buttonWidget = widgetOf(button);
    auto *copy = new TfrxTestButtonControl(&report);
    // The stream is still at its end after saving, so it has to be rewound before loading.
    stream.SetPosition(0);
    copy->LoadFromStream(stream);
    ASSERT_EQ(copy->Objects().size(), 1u);
    // The static_cast is valid because the registered class name made the loader build a
    // TfrxTestButtonControl.
    auto *read = static_cast<TfrxTestButtonControl *>(copy->Objects()[0]);
    EXPECT_FALSE(read->Button()->Enabled());
    EXPECT_EQ(widgetOf(read)->geometry(), QRect(1, 2, 30, 40));
    // The loaded child's control is put on the control of the object it was read into.
    EXPECT_EQ(widgetOf(read)->parentWidget(), widgetOf(copy));

    // Freeing the object frees its children's controls, then its own.
    delete group;
    EXPECT_FALSE(groupWidget);
    EXPECT_FALSE(buttonWidget);
}
