// Scripts that build forms, handle their events, ask through the answers
// service and draw on bitmaps, on the offscreen platform.

#include "CoreModules.h"
#include "ScriptHarness.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include "platform/ErrorReport.h"
#include "platform/forms/Controls.h"
#include "script/ClassesLibrary.h"
#include "script/ui/FormsModules.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::forms;
using platform::Variant;

namespace {

// Keeps every message the error service is handed, in the order given, so a test can compare the
// whole list and also see that nothing was reported.
struct RecordedErrors : platform::ErrorReport {
    QStringList messages;
    void report(const QString &message) override { messages << message; }
};

// The harness's script with the base classes and the three modules.
struct FormsScript : ::testing::Test {
    // Member order matters: errors is declared before guard, so it exists when guard is built from
    // it and is destroyed only after guard has been torn down.
    scripttest::Harness h;
    RecordedErrors errors;
    platform::ScopedService<platform::ErrorReport> guard{errors};

    // Registers the forms modules in the harness library, then adds the class, dialog, graphics
    // and forms function sets while OwnerTag is 1. OwnerTag is set back to 0 so that whatever a
    // test adds later is added with 0.
    FormsScript()
    {
        script::ui::RegisterFormsModules(h.library);
        h.script.OwnerTag = 1;
        h.script.Add({}, new script::fs_iclassesrtti::TFunctions(&h.script));
        h.script.Add({}, new script::ui::fs_idialogsrtti::TFunctions(&h.script));
        h.script.Add({}, new script::ui::fs_igraphicsrtti::TFunctions(&h.script));
        h.script.Add({}, new script::ui::fs_iformsrtti::TFunctions(&h.script));
        h.script.OwnerTag = 0;
    }

    // Reads a script variable's current value by name. Find's result is used unchecked, so the
    // name must be declared by the script that last compiled.
    Variant var(const char *name) { return h.script.Find(name)->GetValue(); }
    // Turns the integer an object variable holds into a host object of type T through the class
    // library. This only has meaning after the script has assigned that variable.
    template <class T>
    T *object(const char *name)
    {
        return platform::classlib::objectOf<T>(var(name).toInt());
    }
    // Compiles and runs; the failure's text when either fails.
    QString exec(const QString &text)
    {
        // A compile failure returns its text at once, and the script is never executed.
        if (const QString error = h.compile(text); !error.isEmpty())
            return error;
        // A std::exception thrown while executing becomes its UTF-8 text. Anything else thrown is
        // not caught here.
        try {
            h.script.Execute();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        // An empty string means both steps succeeded, which is what tests compare against
        // QString().
        return {};
    }
};

// IntToStrHost is not declared in the script, so each test using this text adds it to the host
// before compiling. ButtonClick raises on the third click only after it has updated the edit, and
// EditKeyPress turns 'a' into 'z' and drops '!' by handing back an empty key.
const char *const kFormScript = R"(var
  Form1: TForm;
  Button1, OkButton: TButton;
  Edit1: TEdit;
  CheckBox1: TCheckBox;
  ListBox1: TListBox;
  Clicks: Integer;
  Allow: Boolean;
  Answer: Integer;

procedure ButtonClick(Sender: TObject);
begin
  Clicks := Clicks + 1;
  Edit1.Text := 'нажата ' + IntToStrHost(Clicks);
  if Clicks = 3 then RaiseException('Сбой в обработчике');
end;

procedure FormCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Allow;
end;

procedure EditKeyPress(Sender: TObject; var Key: Char);
begin
  if Key = 'a' then Key := 'z';
  if Key = '!' then Key := '';
end;

function RunModal: Integer;
begin
  Answer := Form1.ShowModal;
  Result := Form1.ModalResult;
end;

begin
  Form1 := TForm.Create(nil);
  Form1.Name := 'Form1';
  Form1.Caption := 'Проба';
  Form1.SetBounds(10, 10, 320, 240);
  Button1 := TButton.Create(Form1);
  Button1.Name := 'Button1';
  Button1.Parent := Form1;
  Button1.Caption := 'Нажать';
  Button1.SetBounds(8, 8, 90, 25);
  Button1.OnClick := 'ButtonClick';
  OkButton := TButton.Create(Form1);
  OkButton.Parent := Form1;
  OkButton.Caption := 'OK';
  OkButton.ModalResult := mrOk;
  OkButton.Top := 40;
  Edit1 := TEdit.Create(Form1);
  Edit1.Parent := Form1;
  Edit1.Left := 100;
  Edit1.Width := 150;
  Edit1.OnKeyPress := 'EditKeyPress';
  CheckBox1 := TCheckBox.Create(Form1);
  CheckBox1.Parent := Form1;
  CheckBox1.Caption := 'Флажок';
  CheckBox1.Checked := True;
  ListBox1 := TListBox.Create(Form1);
  ListBox1.Parent := Form1;
  ListBox1.SetBounds(8, 80, 120, 100);
  ListBox1.Items.Add('первый');
  ListBox1.Items.Add('второй');
  ListBox1.ItemIndex := 1;
  Form1.OnCloseQuery := 'FormCloseQuery';
  Print(Button1.Caption);
  Print(ListBox1.Items.Count);
end.
)";

TEST_F(FormsScript, AScriptBuildsAFormAndHandlesItsEvents)
{
    // Gives the script its IntToStrHost: parameter 0 is taken as an integer and returned as its
    // decimal text.
    h.addMethod("function IntToStrHost(I: Integer): String",
                [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                    return Variant(QString::number(m.GetParam(0).toInt()));
                });
    ASSERT_EQ(exec(QString::fromUtf8(kFormScript)), QString());
    // Button1.Caption is a published property no member binds.
    EXPECT_EQ(h.out, (QStringList{"Нажать", "2"}));

    // The host objects behind the script's variables, looked up after the script has run and
    // assigned them.
    auto *form = object<TForm>("Form1");
    auto *button = object<TButton>("Button1");
    auto *edit = object<TEdit>("Edit1");
    EXPECT_EQ(form->widget()->windowTitle(), QStringLiteral("Проба"));
    EXPECT_EQ(button->widget()->parentWidget(), form->widget());
    EXPECT_EQ(button->widget()->geometry(), QRect(8, 8, 90, 25));
    EXPECT_EQ(button->widget()->objectName(), QStringLiteral("Button1"));
    EXPECT_TRUE(static_cast<QCheckBox *>(object<TCheckBox>("CheckBox1")->widget())->isChecked());
    auto *list = static_cast<QListWidget *>(object<TListBox>("ListBox1")->widget());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);

    // The form is shown here so that the close checks at the end start from a visible form.
    form->Show();
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    // Two clicks ran ButtonClick twice: Clicks is 2 and the edit reads "нажата 2".
    EXPECT_EQ(var("Clicks").toInt(), 2);
    EXPECT_EQ(static_cast<QLineEdit *>(edit->widget())->text(), QStringLiteral("нажата 2"));
    // A script error inside the handler reaches the error service, not Qt.
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    // The third click sets the edit to "нажата 3" and then raises. The raise is caught and handed
    // to the error service, which appears as the single recorded message.
    EXPECT_EQ(var("Clicks").toInt(), 3);
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Сбой в обработчике")});

    // The key-press handler hands another character back, or none.
    QTest::keyClicks(edit->widget(), QStringLiteral("ab!"));
    // Traced from "нажата 3": 'a' comes back as 'z', 'b' passes unchanged, and '!' comes back
    // empty so nothing is typed. The result is "нажата 3zb".
    EXPECT_EQ(static_cast<QLineEdit *>(edit->widget())->text(), QStringLiteral("нажата 3zb"));

    // OnCloseQuery vetoes close(); allowed, the form hides.
    form->widget()->close();
    // Allow was never assigned by the script, and FormCloseQuery hands it back as CanClose, so
    // this close is refused.
    EXPECT_TRUE(form->widget()->isVisible());
    // The host sets the script variable directly; the next close asks again and now gets True.
    h.script.Find("Allow")->SetValue(Variant(true));
    form->widget()->close();
    EXPECT_FALSE(form->widget()->isVisible());
}

// A Boolean property given a number through a Variant (a dBase 0/1 field, a
// report variable) takes True for anything but 0, as a Boolean variable
// does: the published Checked and Enabled, and the indexed Selected. The
// class library's test of the value, = True, made 5 False.
TEST_F(FormsScript, BooleanPropertiesTakeANumberAsTrueOrFalse)
{
    // The numbers go through Variants v = 5 and z = 0, not Boolean literals: Checked and
    // Selected[1] get 5, and Enabled gets 0.
    ASSERT_EQ(exec(QStringLiteral(
                  "var F: TForm; C: TCheckBox; B: TButton; L: TListBox; v, z: Variant;\n"
                  "begin\n  F := TForm.Create(nil);\n  C := TCheckBox.Create(F);\n  C.Parent := F;\n"
                  "  B := TButton.Create(F);\n  B.Parent := F;\n  L := TListBox.Create(F);\n  L.Parent := F;\n"
                  "  L.Items.Add('a');\n  L.Items.Add('b');\n  v := 5;\n  z := 0;\n"
                  "  C.Checked := v;\n  B.Enabled := z;\n  L.Selected[1] := v;\n"
                  "  Print(C.Checked);\n  Print(not B.Enabled);\n  Print(L.Selected[1]);\nend.")),
              QString());
    // Traced: 5 gives Checked True; 0 gives Enabled False, printed through not as True; 5 gives
    // Selected[1] True.
    EXPECT_EQ(h.out, (QStringList{"True", "True", "True"}));
    // The widgets agree with what the script read back, so the values were set on the controls
    // themselves.
    EXPECT_TRUE(static_cast<QCheckBox *>(object<TCheckBox>("C")->widget())->isChecked());
    EXPECT_FALSE(object<TButton>("B")->widget()->isEnabled());
    EXPECT_TRUE(static_cast<QListWidget *>(object<TListBox>("L")->widget())->item(1)->isSelected());
}

TEST_F(FormsScript, ShowModalEndsWithTheModalResultAButtonSets)
{
    // This stub exists only so that kFormScript compiles. Nothing here clicks Button1, so its
    // result is never used.
    h.addMethod("function IntToStrHost(I: Integer): String",
                [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &) {
                    return Variant(QString());
                });
    ASSERT_EQ(exec(QString::fromUtf8(kFormScript)), QString());
    testsupport::ScriptedAnswers answers;
    // Inside the modal dialog's callback, OkButton is clicked. Its ModalResult of mrOk ends the
    // modal run, and the dialog's result is handed back.
    answers.dialog([&](QDialog &dialog) {
        QTest::mouseClick(object<TButton>("OkButton")->widget(), Qt::LeftButton);
        return dialog.result();
    });
    // RunModal returns Form1.ModalResult and stores ShowModal's value in Answer, so both must be
    // mrOk.
    EXPECT_EQ(h.script.CallFunction("RunModal", Variant()).toInt(), platform::mrOk);
    EXPECT_EQ(var("Answer").toInt(), platform::mrOk);
}

// A report's dialog made by its script: a date typed, then Return. Return
// presses the default button (unless another button has the focus) and
// Escape the cancel button, as the class library's forms do; without them
// no button is pressed. Return pressed the button made first, "Отмена",
// and scripts could not set Default or Cancel.
TEST_F(FormsScript, ReturnPressesTheDefaultButtonAndEscapeTheCancelOne)
{
    // The main block is empty. Each case builds a fresh form through Make and runs it through Run.
    ASSERT_EQ(exec(QStringLiteral(R"(var
  Form1: TForm;
  CancelButton, OkButton: TButton;
  DateEdit: TEdit;

procedure Make(Marked: Boolean);
begin
  Form1 := TForm.Create(nil);
  Form1.Caption := 'Отчёт за день';
  CancelButton := TButton.Create(Form1);
  CancelButton.Parent := Form1;
  CancelButton.Caption := 'Отмена';
  CancelButton.ModalResult := mrCancel;
  OkButton := TButton.Create(Form1);
  OkButton.Parent := Form1;
  OkButton.Caption := 'ОК';
  OkButton.ModalResult := mrOk;
  OkButton.Left := 100;
  DateEdit := TEdit.Create(Form1);
  DateEdit.Parent := Form1;
  DateEdit.Top := 40;
  if Marked then
  begin
    OkButton.Default := True;
    CancelButton.Cancel := True;
  end;
end;

function Run: Integer;
begin
  Result := Form1.ShowModal;
end;

begin
end.
)")),
              QString());
    const struct {
        const char *what;
        bool marked;
        // When true, the key goes to the cancel button and no date is typed.
        bool focusCancel; // the focus on "Отмена" instead of the date
        Qt::Key key;
        // 0 means the key pressed no button and the form is expected to stay open.
        int result; // 0: the form stays open
    } cases[] = {
        {"Return in the date", true, false, Qt::Key_Return, platform::mrOk},
        {"Enter of the keypad in the date", true, false, Qt::Key_Enter, platform::mrOk},
        {"Escape", true, false, Qt::Key_Escape, platform::mrCancel},
        {"Return on the focused cancel button", true, true, Qt::Key_Return, platform::mrCancel},
        {"Return without a default button", false, false, Qt::Key_Return, 0},
        {"Escape without a cancel button", false, false, Qt::Key_Escape, 0},
    };
    // Every case builds its own Form1 and deletes it at the end, so no focus, Default or Cancel
    // state carries over to the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Make's single argument is packed as a one-element Variant array with bounds 0..0, with
        // the Boolean at index 0.
        const platform::VarBound one{0, 0};
        Variant marked = Variant::array(std::span(&one, 1));
        const int first[1] = {0};
        marked.arrayPut(first, Variant(c.marked));
        h.script.CallFunction("Make", marked);
        auto *form = object<TForm>("Form1");
        // The script's Default and the QPushButton's own default flag must agree with Marked.
        EXPECT_EQ(object<TButton>("OkButton")->Default(), c.marked);
        EXPECT_EQ(static_cast<QPushButton *>(object<TButton>("OkButton")->widget())->isDefault(), c.marked);
        testsupport::ScriptedAnswers answers;
        bool stayed = false;
        answers.dialog([&](QDialog &dialog) {
            QWidget *focus = c.focusCancel ? object<TButton>("CancelButton")->widget() : object<TEdit>("DateEdit")->widget();
            focus->setFocus();
            if (!c.focusCancel)
                QTest::keyClicks(focus, QStringLiteral("14.12.2026"));
            QTest::keyClick(focus, c.key);
            // The form stayed open if neither the dialog nor the form took a modal result from the
            // key.
            stayed = dialog.result() == 0 && form->ModalResult() == 0;
            if (stayed)
                QTest::mouseClick(object<TButton>("OkButton")->widget(), Qt::LeftButton);
            return dialog.result();
        });
        const int result = h.script.CallFunction("Run", Variant()).toInt();
        EXPECT_EQ(stayed, c.result == 0);
        // Traced for "Escape without a cancel button": Escape leaves both results at 0, so stayed
        // is true, OK is clicked, and Run returns mrOk while c.result is 0.
        EXPECT_EQ(result, c.result == 0 ? platform::mrOk : c.result);
        // The form is deleted before the next case's Make assigns Form1 and its controls again.
        delete form;
    }
}

TEST_F(FormsScript, FreeingAFormFreesItsControlsAndTheirHandles)
{
    // F.Free frees B with it. Reading B.Caption afterwards raises, and the except branch prints
    // 'freed'.
    EXPECT_EQ(h.run(QStringLiteral(R"(var F: TForm; B: TButton;
begin
  F := TForm.Create(nil);
  B := TButton.Create(F);
  B.Parent := F;
  F.Free;
  try
    Print(B.Caption);
  except
    Print('freed');
  end;
end.)")),
              QStringLiteral("freed"));
}

TEST_F(FormsScript, MessageDlgIsAnsweredByTheService)
{
    testsupport::ScriptedAnswers answers;
    // The two answers are used in the order the dialogs are asked: mrYes first, then mrNo.
    answers.reply(platform::mrYes).reply(platform::mrNo);
    // The first call's mrYes compares as True. The second prints the mrNo answer as its number, 7,
    // and h.run joins the printed lines with '|'.
    EXPECT_EQ(h.run(QStringLiteral("begin\n  Print(MessageDlg('Text', mtConfirmation, mbYes + mbNo, 0) = mrYes);\n"
                                   "  Print(MessageDlg('Text', mtConfirmation, mbYes + mbNo, 0));\nend.")),
              QStringLiteral("True|7"));
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Text"));
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Confirmation);
    // The script's mbYes + mbNo arrives at the service as the two flags combined.
    EXPECT_EQ(answers.messages()[0].buttons, unsigned(platform::mbYes | platform::mbNo));
}

TEST_F(FormsScript, InputBoxAndInputQueryAreAnsweredByTheService)
{
    testsupport::ScriptedAnswers answers;
    // Traced: the first InputQuery gets "Иван" and returns True. The cancelled second returns
    // False and leaves S as "Иван". InputBox then gets "Пётр".
    answers.input(QStringLiteral("Иван")).cancelInput().input(QStringLiteral("Пётр"));
    EXPECT_EQ(h.run(QStringLiteral(R"(var S: String;
begin
  S := 'было';
  Print(InputQuery('Имя', 'Введите имя', S));
  Print(S);
  Print(InputQuery('Имя', 'Введите имя', S));
  Print(S);
  Print(InputBox('Имя', 'Введите имя', 'никто'));
end.)")),
              QStringLiteral("True|Иван|False|Иван|Пётр"));
    ASSERT_EQ(answers.inputs().size(), 3u);
    // Each input the service records holds the value offered to it: S's "было" for the first, the
    // default "никто" for InputBox.
    EXPECT_EQ(answers.inputs()[0].value, QStringLiteral("было"));
    EXPECT_EQ(answers.inputs()[2].value, QStringLiteral("никто"));
}

TEST_F(FormsScript, ConstantsHoldTheLibrarysValuesAndAreReadOnly)
{
    // The unsigned values are cast to int so that they compare as the negative number the script
    // prints for its Integer.
    const struct {
        const char *name;
        qint64 value;
    } cases[] = {{"clRed", 255},
                 {"clBlue", 16711680},
                 {"clMoneyGreen", 0xC0DCC0},
                 {"clBtnFace", static_cast<int>(0xFF00000Fu)},
                 {"clScrollBar", static_cast<int>(0xFF000000u)},
                 {"clMenuBar", static_cast<int>(0xFF00001Eu)},
                 {"clNone", 0x1FFFFFFF},
                 {"clDefault", 0x20000000},
                 {"VK_F1", 112},
                 {"VK_F3", 114},
                 {"VK_F12", 123},
                 {"VK_NUMPAD9", 105},
                 {"mrYesToAll", 10},
                 {"crSize", -22},
                 {"crSizeAll", -22},
                 {"bsSizeToolWin", 5},
                 {"taCenter", 2}};
    // Each constant is printed by a one-line program of its own; a wrong value names the constant.
    for (const auto &c : cases)
        EXPECT_EQ(h.run(QStringLiteral("begin Print(%1); end.").arg(QLatin1String(c.name))), QString::number(c.value))
            << c.name;
    EXPECT_EQ(script::ui::colorConstants().size(), 52u);
    // A constant cannot be assigned: compiling the assignment must give an error text.
    EXPECT_NE(h.compile(QStringLiteral("begin VK_F3 := 1; end.")), QString());
}

TEST_F(FormsScript, AScriptDrawsOnABitmapAndSavesAPng)
{
    const QString file = testsupport::artefactFolder(QStringLiteral("scriptui")) + QStringLiteral("/canvas.png");
    // The old file is removed first, so an earlier run's picture cannot pass the checks below.
    QFile::remove(file);
    const QString text = QStringLiteral(R"(var B: TBitmap; C: TCanvas;
begin
  B := TBitmap.Create;
  B.Width := 160;
  B.Height := 100;
  C := B.Canvas;
  C.Brush.Color := clYellow;
  C.Pen.Color := clNavy;
  C.Rectangle(0, 0, 160, 100);
  C.Brush.Color := clRed;
  C.Ellipse(10, 10, 70, 70);
  C.Brush.Style := bsClear;
  C.Font.Color := clBlue;
  C.Font.Size := 14;
  C.TextOut(80, 20, 'Проба');
  C.Pixels[150, 90] := clLime;
  Print(C.Pixels[40, 40] = clRed);
  Print(C.Pixels[150, 90]);
  Print(C.TextWidth('Проба') > 0);
  B.SaveToFile('%1');
  B.Free;
end.)")
                             .arg(file);
    // Traced: (40, 40) lies inside the red ellipse. (150, 90) was set to clLime, which prints as
    // 65280. The text has a non-zero width.
    ASSERT_EQ(h.run(text), QStringLiteral("True|65280|True"));
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(160, 100));
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(Qt::red)) << "the ellipse's fill";
    EXPECT_EQ(QColor(image.pixel(0, 50)), QColor(0, 0, 0x80)) << "the frame in the pen's colour";
    EXPECT_EQ(QColor(image.pixel(100, 90)), QColor(Qt::yellow)) << "the rectangle's fill";
    EXPECT_EQ(QColor(image.pixel(150, 90)), QColor(Qt::green));
    // Counts exactly blue pixels in the band right of and below the TextOut point (80, 20). More
    // than 30 shows the caption was drawn in the font's colour.
    int blue = 0;
    for (int y = 15; y < 50; ++y)
        for (int x = 80; x < 160; ++x)
            blue += image.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_GT(blue, 30) << "the text in the font's colour";
}

TEST_F(FormsScript, AnEventTakesOnlyAProcedureAndNilDetachesIt)
{
    // Assigning 'X', a variable rather than a procedure, raises inside the try, so only 'refused'
    // is printed. The following assignment of 'Click' succeeds.
    ASSERT_EQ(exec(QStringLiteral(R"(var F: TForm; B: TButton; X: Integer;
procedure Click(Sender: TObject);
begin
  X := X + 1;
end;
procedure Detach;
begin
  B.OnClick := nil;
end;
begin
  F := TForm.Create(nil);
  B := TButton.Create(F);
  B.Parent := F;
  try
    B.OnClick := 'X';
  except
    Print('refused');
  end;
  B.OnClick := 'Click';
end.)")),
              QString());
    EXPECT_EQ(h.out, QStringList{"refused"});
    auto *button = object<TButton>("B");
    // A host-side Click runs the script handler, so X becomes 1.
    button->Click();
    EXPECT_EQ(var("X").toInt(), 1);
    // Detach sets OnClick to nil from the script, so the next click leaves X at 1.
    h.script.CallFunction("Detach", Variant());
    button->Click();
    EXPECT_EQ(var("X").toInt(), 1);
    // Once the script's items are cleared, an event left attached does nothing.
    button->OnClick = nullptr;
    // A fresh program with a button that has an owner but no parent, and a handler attached by
    // name.
    ASSERT_EQ(exec(QStringLiteral(R"(var F: TForm; B: TButton; X: Integer;
procedure Click(Sender: TObject);
begin
  X := X + 1;
end;
begin
  F := TForm.Create(nil);
  B := TButton.Create(F);
  B.OnClick := 'Click';
end.)")),
              QString());
    auto *kept = object<TButton>("B");
    // After Clear removes the script's items, the button still has the handler attached. Clicking
    // it must report nothing to the error service.
    h.script.Clear();
    kept->Click();
    EXPECT_TRUE(errors.messages.isEmpty());
}

} // namespace

// A script with every module as a report's script has them (the base
// classes' own Free among them), and Print. The modules are registered in
// its library, as the program registers them in its own at start.
struct ModulesScript : scripttest::PrintingScript {
    // Each script built this way registers the core and forms modules in its own library and then
    // adds its RTTI, before any text is compiled.
    ModulesScript()
        : PrintingScript([](script::TfsScript &s) {
              script::RegisterCoreModules(s.Library());
              script::ui::RegisterFormsModules(s.Library());
              s.AddRTTI();
          })
    {
    }
};

// Free of an object that another owns (a property's object, the host's
// application) is refused with the system's message, so that its owner
// frees it once; what the script made is freed, taken out of its owner, and
// a second Free of it meets a freed object. Each case frees the owner last,
// which crashed when the object had been freed before.
TEST(ScriptFree, OwnedObjectsAreRefusedAndMadeOnesFreedOnce)
{
    // The refusal text, with %1 replaced by the class of the object whose Free was refused.
    const QString owned = QStringLiteral("error: Объект %1 принадлежит другому объекту и освобождается им");
    const struct {
        const char *name;
        const char *vars;
        const char *body;
        const char *owner;
        QString expected;
    } cases[] = {
        {"a memo's lines", "M: TMemo;", "M := TMemo.Create(F); M.Parent := F; M.Lines.Free;", "F.Free;",
         QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TStrings"))},
        {"a form's font", "", "F.Font.Free;", "F.Free;", QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TFont"))},
        {"a combo box's items", "C: TComboBox;", "C := TComboBox.Create(F); C.Parent := F; C.Items.Free;", "F.Free;",
         QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TStrings"))},
        {"a form's canvas", "", "F.Canvas.Free;", "F.Free;", QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TCanvas"))},
        {"a bitmap's canvas", "B: TBitmap;", "B := TBitmap.Create; B.Canvas.Free;", "B.Free; F.Free;",
         QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TCanvas"))},
        {"the application", "", "Application.Free;", "F.Free;",
         QStringLiteral("owner freed|") + owned.arg(QStringLiteral("TApplication"))},
        {"a control the script made, owned by the form", "M: TMemo;",
         "M := TMemo.Create(F); M.Parent := F; M.Free; Print('freed');", "F.Free;",
         QStringLiteral("freed|owner freed")},
        {"a list the script made, freed twice", "L: TStringList;", "L := TStringList.Create; L.Free; L.Free;", "F.Free;",
         QStringLiteral("owner freed|error: Недопустимая ссылка на объект")},
        {"an element of a document", "D: TfsXMLDocument; I: TfsXMLItem;",
         "D := TfsXMLDocument.Create; I := D.Root.Add; I.Free; Print(D.Root.Count);", "D.Free; F.Free;",
         QStringLiteral("0|owner freed")},
    };
    // Every case gets a new script. Its body runs inside try and the owner is freed in finally,
    // which prints 'owner freed' before any error from the body reaches the output.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ModulesScript s;
        const QString text = QStringLiteral("var F: TForm; %1\nbegin\n  F := TForm.Create(nil);\n  try\n    %2\n"
                                            "  finally\n    %3\n    Print('owner freed');\n  end;\nend.")
                                 .arg(QLatin1String(c.vars), QString::fromUtf8(c.body), QLatin1String(c.owner));
        // Traced for the twice-freed list: the second L.Free raises. finally frees F and prints
        // 'owner freed', and then the invalid-reference error is appended.
        EXPECT_EQ(s.run(text), c.expected);
    }
}

// A set constructor assigned to a set property (a font's style) sets the
// bits of its elements; the property reads back as those bits, which `in`
// tests an element against.
TEST(ScriptSets, FontStyleTakesASetAndInTestsIt)
{
    // Each style element is a bit by its place (bold 1, italic 2, underline 4, strikeout 8).
    // Traced: [fsBold, fsUnderline] gives 5, [fsItalic] gives 2, and [fsStrikeout, fsBold,
    // fsItalic] gives 8 + 1 + 2 = 11.
    ModulesScript s;
    EXPECT_EQ(s.run(QStringLiteral(R"(var F: TForm; S: TFontStyles;
begin
  F := TForm.Create(nil);
  try
    F.Font.Style := [fsBold, fsUnderline];
    Print(F.Font.Style);
    Print(fsBold in F.Font.Style);
    Print(fsItalic in F.Font.Style);
    S := [fsItalic];
    F.Font.Style := S;
    Print(F.Font.Style);
    Print(fsItalic in F.Font.Style);
    Print(fsBold in F.Font.Style);
    F.Font.Style := [fsStrikeout, fsBold, fsItalic];
    Print(F.Font.Style);
  finally
    F.Free;
  end;
end.)")),
              QStringLiteral("5|True|False|2|True|False|11"));
}

namespace {

// A label a script makes is as large as its caption and shows it at its
// place, in the order a script sets them (a caption before or after its
// place and parent) and again once its font grows: it was 640 x 480 and
// showed its text at its middle, below a small form's bottom.
TEST_F(FormsScript, ALabelIsSizedToItsCaption)
{
    // L1's caption is set after its parent and place, L2's before both, and L3 gets no caption at
    // all.
    ASSERT_EQ(exec(QStringLiteral(
                  "var F: TForm; L1, L2, L3: TLabel;\n"
                  "begin\n  F := TForm.Create(nil);\n  F.Width := 300; F.Height := 200;\n"
                  "  L1 := TLabel.Create(F); L1.Parent := F; L1.Left := 10; L1.Top := 10; L1.Caption := 'Метка1 top10';\n"
                  "  L2 := TLabel.Create(F); L2.Caption := 'Метка2'; L2.Left := 10; L2.Top := 60; L2.Parent := F;\n"
                  "  L3 := TLabel.Create(F); L3.Parent := F; L3.Top := 110;\n"
                  "  Print(L1.Left); Print(L1.Top); Print(L2.Top);\nend.")),
              QString());
    EXPECT_EQ(h.out, (QStringList{"10", "10", "60"}));
    auto *l1 = static_cast<QLabel *>(object<TLabel>("L1")->widget());
    auto *l2 = static_cast<QLabel *>(object<TLabel>("L2")->widget());
    // Both labels use the same font here, so L1's metrics serve for both.
    const QFontMetrics metrics(l1->font());
    for (QLabel *label : {l1, l2}) {
        SCOPED_TRACE(label->text().toStdString());
        // Each width must equal the caption's advance exactly. The height must be between one and
        // two lines, and the whole label must lie inside its parent.
        EXPECT_EQ(label->width(), metrics.horizontalAdvance(label->text()));
        EXPECT_LE(label->height(), 2 * metrics.height());
        EXPECT_GE(label->height(), metrics.height());
        EXPECT_TRUE(QRect(QPoint(0, 0), label->parentWidget()->size()).contains(label->geometry()));
    }
    EXPECT_LT(object<TLabel>("L3")->widget()->width(), 100) << "an empty label";
    // h.out keeps the three earlier lines, so this run's two widths land at indexes 3 and 4. The
    // first must match L1's width for the same caption.
    const int before = l1->width();
    ASSERT_EQ(exec(QStringLiteral("var L: TLabel;\nbegin\n  L := TLabel.Create(nil);\n  L.Caption := 'Метка1 top10';\n"
                                  "  Print(L.Width);\n  L.Font.Size := 20;\n  Print(L.Width);\nend.")),
              QString());
    ASSERT_EQ(h.out.size(), 5);
    EXPECT_EQ(h.out[3].toInt(), before);
    // After the font grows to 20, the label must be more than one and a half times its earlier
    // width, so it was sized again.
    EXPECT_GT(h.out[4].toInt(), before * 3 / 2);
}

} // namespace
