// Controls and forms over Qt widgets, offscreen: events reach their closures
// and what the handlers hand back reaches the widget, errors go to the error
// service, modal forms end through the answers service, and freeing frees
// the widgets and the handles.

#include "support/ScriptedAnswers.h"

#include "platform/ErrorReport.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/ui/FormClass.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::classlib::InvalidObjectReference;
using platform::classlib::objectOf;

namespace {

// Records what reaches the error service.
struct RecordedErrors : platform::ErrorReport {
    // Each report is appended in arrival order, so a test can compare the whole list and see both
    // the text and the count of reports.
    QStringList messages;
    void report(const QString &message) override { messages << message; }
};

// Each test gets a fresh form and a recorder that `guard` installs as the error service for the
// fixture's lifetime, so reports raised during the test land in `errors.messages`.
struct FormFixture : ::testing::Test {
    RecordedErrors errors;
    // Members are built in declaration order and destroyed in reverse. So `errors` exists before
    // `guard` takes it and outlives it, and `form` is freed while the recorder is still installed.
    platform::ScopedService<platform::ErrorReport> guard{errors};
    std::unique_ptr<TForm> form = std::make_unique<TForm>();

    // The control is owned by the form (constructor argument) and separately parented to it, which
    // puts its widget inside the form's widget. A control can be owned by one object and parented
    // to another, as the freeing test does with a group box.
    template <class T>
    T *add(const char *name)
    {
        auto *control = new T(form.get());
        control->SetName(QString::fromLatin1(name));
        control->SetParent(form.get());
        return control;
    }
};

TEST_F(FormFixture, TheWidgetIsNamedAndTaggedAsTheProgramsOwn)
{
    form->SetName(QStringLiteral("Dialog1"));
    TButton *button = add<TButton>("Button1");
    button->SetCaption(QStringLiteral("Готово"));
    button->SetBounds(10, 20, 90, 30);

    QWidget *w = button->widget();
    EXPECT_EQ(w->objectName(), QStringLiteral("Button1"));
    // The widget carries the program's class name as a tag, apart from its Qt class.
    EXPECT_EQ(platform::formClass(w), QStringLiteral("TButton"));
    EXPECT_EQ(w->parentWidget(), form->widget());
    EXPECT_EQ(w->geometry(), QRect(10, 20, 90, 30));
    EXPECT_EQ(static_cast<QPushButton *>(w)->text(), QStringLiteral("Готово"));
    EXPECT_TRUE(platform::isTaggedForm(form->widget()));
    EXPECT_EQ(platform::formParentClass(form->widget()), QStringLiteral("TCustomForm"));
    EXPECT_EQ(form->widget()->objectName(), QStringLiteral("Dialog1"));

    // The published table reads through to the widget.
    const auto *caption = button->classInfo().find(u"caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(platform::classlib::readProperty(*button, *caption).toString(), QStringLiteral("Готово"));
    platform::classlib::writeProperty(*button, *button->classInfo().find(u"Width"), platform::Variant(120));
    EXPECT_EQ(w->width(), 120);
}

TEST_F(FormFixture, AClickRunsTheHandlerAndItsErrorGoesToTheErrorService)
{
    TButton *button = add<TButton>("Button1");
    int clicks = 0;
    button->OnClick = [&](platform::classlib::TObject *sender) {
        EXPECT_EQ(sender, button);
        // The first click returns normally. The second throws, to show the exception is caught
        // around the handler.
        if (++clicks == 2)
            throw std::runtime_error("Деление на ноль");
    };
    form->Show();
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(errors.messages.isEmpty());
    // The second click raises inside Qt's event delivery; it must not escape.
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    // The exception's message reaches the error service unchanged, exactly once.
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Деление на ноль")});
}

TEST_F(FormFixture, SignalsOfTheControlsReachTheirEvents)
{
    TEdit *edit = add<TEdit>("Edit1");
    TCheckBox *check = add<TCheckBox>("CheckBox1");
    TListBox *list = add<TListBox>("ListBox1");
    TComboBox *combo = add<TComboBox>("ComboBox1");
    QStringList seen;
    edit->OnChange = [&](auto *) { seen << "edit " + edit->Caption(); };
    check->OnClick = [&](auto *) { seen << QStringLiteral("check %1").arg(check->Checked()); };
    list->OnClick = [&](auto *) { seen << QStringLiteral("list %1").arg(list->ItemIndex()); };
    combo->OnChange = [&](auto *) { seen << QStringLiteral("combo %1").arg(combo->ItemIndex()); };

    edit->SetCaption(QStringLiteral("ab"));
    check->SetChecked(true);
    list->Items()->Add(QStringLiteral("один"));
    list->Items()->Add(QStringLiteral("два"));
    list->SetItemIndex(1);
    combo->Items()->Add(QStringLiteral("x"));
    combo->Items()->Add(QStringLiteral("y"));
    // The setup calls above may already have fired events. Clearing here leaves only the four
    // changes below to compare.
    seen.clear();
    combo->SetItemIndex(1);
    edit->SetCaption(QStringLiteral("c"));
    check->SetChecked(false);
    list->SetItemIndex(0);
    // Events arrive in call order, and the handlers read the new state. A false `Checked()` prints
    // as 0.
    EXPECT_EQ(seen, (QStringList{"combo 1", "edit c", "check 0", "list 0"}));

    auto *widget = static_cast<QListWidget *>(list->widget());
    ASSERT_EQ(widget->count(), 2);
    EXPECT_EQ(widget->item(1)->text(), QStringLiteral("два"));
    // Reading past the last item (here index 2 of 2) throws a class error rather than returning
    // something.
    EXPECT_THROW(list->Items()->Get(2), platform::classlib::ClassError);
}

TEST_F(FormFixture, KeyHandlersChangeOrSwallowWhatTheWidgetGets)
{
    TEdit *edit = add<TEdit>("Edit1");
    form->Show();
    QList<int> downs;
    // `key` is passed by reference. Whatever the handler leaves in it is what the widget receives,
    // and 0 swallows the key.
    edit->OnKeyDown = [&](auto *, int &key, int shift) {
        downs << key << shift;
        if (key == 112) // VK_F1 goes nowhere
            key = 0;
    };
    // Likewise, a changed character is typed in its place, and a null `QChar` types nothing.
    edit->OnKeyPress = [&](auto *, QChar &key) {
        if (key == u'a')
            key = u'я';
        else if (key == u'!')
            key = QChar();
    };
    auto *line = static_cast<QLineEdit *>(edit->widget());
    // Trace: 'a' becomes 'я', 'b' passes, and '!' is nulled. So the edit holds "яb".
    QTest::keyClicks(line, QStringLiteral("ab!"));
    EXPECT_EQ(line->text(), QStringLiteral("яb"));
    QTest::keyClick(line, Qt::Key_F1, Qt::ShiftModifier);
    // Each key adds its virtual key and shift state: 'A', 0 and 'B', 0; then '!' has no virtual
    // key here and gives 0, 0. The Shift+F1 click sends Shift first (16 with ssShift), then F1
    // (112 with ssShift).
    EXPECT_EQ(downs, (QList<int>{'A', 0, 'B', 0, 0, 0, 16 /* VK_SHIFT */, ssShift, 112, ssShift}));
}

TEST_F(FormFixture, CloseAsksCloseQueryAndOnClose)
{
    form->Show();
    bool allow = false;
    int action = caHide;
    QStringList seen;
    form->OnCloseQuery = [&](auto *, bool &canClose) {
        seen << "query";
        canClose = allow;
    };
    form->OnClose = [&](auto *, int &a) {
        seen << "close";
        a = action;
    };
    // The query vetoes, so `OnClose` is not asked at all. Only "query" is recorded.
    form->Close();
    EXPECT_TRUE(form->widget()->isVisible()) << "the veto keeps the window";
    allow = true;
    action = caNone;
    // Allowed, but caNone from `OnClose` still keeps the window open.
    form->Close();
    EXPECT_TRUE(form->widget()->isVisible());
    action = caHide;
    form->Close();
    EXPECT_FALSE(form->widget()->isVisible());
    EXPECT_EQ(seen, (QStringList{"query", "query", "close", "query", "close"}));
}

TEST_F(FormFixture, CloseWithCaFreeFreesTheFormOnceTheEventIsOver)
{
    // The form is freed by the close itself, so it is made here rather than taken from the
    // fixture's `unique_ptr`.
    auto *form = new TForm;
    auto *button = new TButton(form);
    button->SetParent(form);
    const std::int32_t formHandle = form->handle();
    const std::int32_t buttonHandle = button->handle();
    // A `QPointer` turns null when the widget is destroyed, so the test can check the widget
    // without touching freed memory.
    QPointer<QWidget> dialog = form->widget();
    form->OnClose = [](auto *, int &action) { action = caFree; };
    form->Show();
    form->Close();
    EXPECT_NO_THROW(objectOf<TForm>(formHandle)) << "still there while the close runs";
    // The free is deferred to the event queue. Only delivering posted events here actually frees
    // the form and the button it owns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_THROW(objectOf<TForm>(formHandle), InvalidObjectReference);
    // The button's handle is invalidated with its owner.
    EXPECT_THROW(objectOf<TButton>(buttonHandle), InvalidObjectReference);
}

TEST_F(FormFixture, TheFormsCanvasDrawsWhileOnPaintRuns)
{
    form->SetBounds(0, 0, 100, 80);
    form->OnPaint = [&](auto *) {
        platform::classlib::TCanvas *canvas = form->Canvas();
        // Red is the lowest byte, so 0x0000FF is pure red. psClear leaves the rectangle without an
        // outline.
        canvas->Brush()->Color = 0x0000FF;
        canvas->Pen()->Style = platform::classlib::psClear;
        canvas->Rectangle(0, 0, 50, 40);
    };
    // Grabbing renders the widget, which runs `OnPaint`. The point (20, 20) lies inside the 50×40
    // rectangle, and (80, 70) lies outside it.
    const QImage shot = form->widget()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(80, 70)), QColor(Qt::red));
    EXPECT_THROW(form->Canvas()->Rectangle(0, 0, 5, 5), platform::classlib::ClassError)
        << "outside OnPaint there is nothing to draw on";
}

TEST_F(FormFixture, AButtonsModalResultEndsShowModal)
{
    TButton *ok = add<TButton>("OkButton");
    ok->ModalResult = platform::mrOk;
    testsupport::ScriptedAnswers answers;
    // The scripted answer runs in place of the modal loop. It receives the form's `QDialog`, and
    // what it returns is taken as the dialog's outcome.
    answers.dialog([&](QDialog &dialog) {
        EXPECT_EQ(&dialog, form->dialog());
        // Clicking a button whose `ModalResult` is mrOk sets that as the dialog's result.
        QTest::mouseClick(ok->widget(), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(form->ShowModal(), platform::mrOk);
    EXPECT_EQ(form->ModalResult(), platform::mrOk);

    // Closed without a button: mrCancel.
    answers.dialog([&](QDialog &dialog) {
        // The dialog is shown first, so `Close` ends a visible dialog. With no button involved,
        // the result is mrCancel.
        dialog.show();
        form->Close();
        return dialog.result();
    });
    EXPECT_EQ(form->ShowModal(), platform::mrCancel);
}

// A form that its OnShow closes (a ModalResult set, Close) ends ShowModal
// once it is shown, through the dialog's own modal loop: closed while it was
// being shown, the loop then waited for a form no one saw, for ever.
TEST_F(FormFixture, AFormItsOnShowClosesEndsShowModal)
{
    const struct {
        const char *name;
        std::function<void(TForm &)> onShow;
        int result;
    } cases[] = {
        {"a modal result", [](TForm &f) { f.SetModalResult(platform::mrOk); }, platform::mrOk},
        {"Close", [](TForm &f) { f.Close(); }, platform::mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        // `OnShow` ends the form while it is still being shown. This is the case the loop must not
        // miss.
        form->OnShow = [&](TObject *) {
            ++shown;
            c.onShow(*form);
        };
        testsupport::ScriptedAnswers answers;
        bool waited = false;
        // Here the dialog's own `exec` loop really runs, and the one-shot timer is the only way
        // out if the close was lost.
        answers.dialog([&](QDialog &dialog) {
            // Ended by force after 5 s, should the loop wait on.
            QTimer::singleShot(5000, &dialog, [&] {
                waited = true;
                dialog.show();
                dialog.reject();
            });
            return dialog.exec();
        });
        EXPECT_EQ(form->ShowModal(), c.result);
        // `waited` still false means `exec` returned because of the close, not because of the
        // timer.
        EXPECT_FALSE(waited);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(form->dialog()->isVisible());
    }
}

TEST_F(FormFixture, CanResizeVetoesSetBounds)
{
    TPanel *panel = add<TPanel>("Panel1");
    panel->SetBounds(0, 0, 50, 40);
    // Over 100 the resize is vetoed. Anything else is replaced by a width of 60.
    panel->OnCanResize = [](auto *, int &width, int &, bool &resize) {
        if (width > 100)
            resize = false;
        else
            width = 60;
    };
    // 500 exceeds 100, so the veto keeps the old width of 50.
    panel->SetWidth(500);
    EXPECT_EQ(panel->Width(), 50);
    // 70 is allowed, but the handler's 60 is applied instead.
    panel->SetWidth(70);
    EXPECT_EQ(panel->Width(), 60) << "the handler's size is taken";
}

TEST_F(FormFixture, FreeingAFormFreesItsControlsWidgetsAndHandles)
{
    TButton *button = add<TButton>("Button1");
    TGroupBox *group = add<TGroupBox>("GroupBox1");
    // Owned by the form but parented to the group. Freeing the form must reach it through
    // ownership even though its widget sits inside the group's widget.
    auto *inner = new TEdit(form.get());
    inner->SetParent(group);
    const std::int32_t buttonHandle = button->handle();
    const std::int32_t innerHandle = inner->handle();
    QPointer<QWidget> dialog = form->widget();
    QPointer<QWidget> innerWidget = inner->widget();
    form.reset();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(innerWidget.isNull());
    EXPECT_THROW(objectOf<TButton>(buttonHandle), InvalidObjectReference);
    EXPECT_THROW(objectOf<TEdit>(innerHandle), InvalidObjectReference);
}

TEST_F(FormFixture, AWidgetQtDeletesLeavesItsControlWithoutOne)
{
    // No owner, so the test's scope frees it. Only its widget is placed in the form.
    TEdit edit; // owned by nobody, shown in the form
    edit.SetParent(form.get());
    edit.SetCaption(QStringLiteral("x"));
    // Qt deletes child widgets with their parent, which takes the edit's widget too. The control
    // then holds a null widget.
    delete form->widget();
    EXPECT_EQ(edit.widget(), nullptr);
    // Without a widget, reads give empty values, and setters like the two below have no effect:
    // the width stays 0.
    EXPECT_EQ(edit.Caption(), QString());
    edit.SetCaption(QStringLiteral("y")); // no widget: nothing happens
    edit.SetBounds(1, 2, 3, 4);
    EXPECT_EQ(edit.Width(), 0);
    // Freeing the form clears the edit's parent, so `Parent` reads null afterwards.
    form.reset(); // the form's children forget it
    EXPECT_EQ(edit.Parent(), nullptr);
}

TEST(Colors, PlainColoursAreRedLowestAndSystemColoursComeFromThePalette)
{
    // Plain colours are packed as red in the low byte and blue in the high byte. So 0xFF0000 is
    // blue, and C0, DC, C0 pack back to 0xC0DCC0.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(fromQColor(QColor(0xC0, 0xDC, 0xC0)), 0xC0DCC0);
    // With the top byte set, the value is read from the application palette instead of as RGB;
    // this one must give the Button colour.
    EXPECT_EQ(toQColor(static_cast<int>(0xFF00000Fu)), QApplication::palette().color(QPalette::Button));
    // Both special values give an invalid `QColor` rather than some colour.
    EXPECT_FALSE(toQColor(clNone).isValid());
    EXPECT_FALSE(toQColor(clDefault).isValid());
}

TEST(Keys, QtKeysGiveThePlatformsVirtualKeys)
{
    const struct {
        int qt;
        int vk;
    } cases[] = {{Qt::Key_F3, 114}, {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_A, 'A'},
                 {Qt::Key_5, '5'},  {Qt::Key_Left, 37},   {Qt::Key_Delete, 46}, {Qt::Key_unknown, 0}};
    // Letters and digits map to their ASCII codes, and an unmapped key gives 0.
    for (const auto &c : cases)
        EXPECT_EQ(virtualKeyOf(c.qt), c.vk) << c.qt;
    // Keyboard modifiers and mouse buttons combine into one shift state made of OR-ed flags.
    EXPECT_EQ(shiftStateOf(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton), ssShift | ssCtrl | ssLeft);
}

TEST(CommonDialogs, AnswersGoIntoTheProperties)
{
    testsupport::ScriptedAnswers answers;
    // The next open dialog is answered with these two paths without showing anything.
    answers.openFiles({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")});
    TOpenDialog open;
    // Allowing multiple selection is what makes the request an OpenMultiple one. `FileName` takes
    // the first path, and `Files` holds both.
    open.Options = TOpenDialog::ofAllowMultiSelect;
    open.Filter = QStringLiteral("Тексты (*.txt)|*.txt");
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(open.Files()->Count(), 2);
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    EXPECT_EQ(answers.fileRequests()[0].kind, platform::FileDialogRequest::OpenMultiple);

    // The next file dialog is cancelled. `Execute` returns false and `FileName` keeps its earlier
    // text.
    answers.cancelFile();
    TSaveDialog save;
    save.FileName = QStringLiteral("keep.txt");
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName, QStringLiteral("keep.txt"));
    // Requests accumulate across dialogs, so index 1 is the save dialog's.
    EXPECT_EQ(answers.fileRequests()[1].kind, platform::FileDialogRequest::Save);
}

} // namespace
