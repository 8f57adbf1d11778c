// The barcode object's editor: filled from the object, the zoom buttons, a
// code the symbology cannot carry, and the object taken from the controls.

#include "platform/ui/FormClass.h"
#include "reports/addins/BarcodeView.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/BarcodeForm.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

using namespace reports;

namespace {

class BarcodeFormTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void TearDown() override
    {
        resetRegistries(lib);
        // Clears BarCodeView::Editor(lib), so no editor set during a test is left behind.
        BarCodeView::Editor(lib) = nullptr;
    }
};

// Scripts the editor's window (kept out of line, as the script's variant
// makes the compiler's flow analysis warn when inlined).
[[gnu::noinline]] void editWith(testsupport::ScriptedAnswers &answers,
                                const testsupport::ScriptedAnswers::DialogHandler &handler)
{
    // The handler is given the editor's dialog and returns its result, as
    // OkTakesTheControlsIntoTheObject uses it.
    answers.dialog(handler);
}

// CheckSum is off, so the 13-digit EAN text is taken as it stands. Angle 180 is the setting the
// editor shows with RB3 checked.
BarCodeView sample(reports::ReportLibrary &lib)
{
    BarCodeView view(&lib);
    view.Memo = QStringList{QStringLiteral("4600000000003")};
    view.Param.Type = bcCodeEAN13;
    view.Param.CheckSum = false;
    view.Param.ShowText = true;
    view.Param.Zoom = 2;
    view.Param.Angle = 180;
    return view;
}

TEST_F(BarcodeFormTest, OpensWithTheObjectsSettings)
{
    BarCodeView view = sample(lib);
    TfrBarCodeForm form;
    form.FormShow(view);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактор штрих-кода"));
    EXPECT_EQ(form.M1->text(), QStringLiteral("4600000000003"));
    // The type list has one item per barcode type, indexed by the type's number, as
    // itemText(bcCodeCodabar) shows.
    EXPECT_EQ(form.cbType->count(), kBarcodeTypeCount);
    EXPECT_EQ(form.cbType->currentText(), QStringLiteral("EAN13"));
    EXPECT_EQ(form.cbType->itemText(bcCodeCodabar), QStringLiteral("Codebar"));
    EXPECT_FALSE(form.ckCheckSum->isChecked());
    EXPECT_TRUE(form.ckViewText->isChecked());
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("2"));
    EXPECT_TRUE(form.RB3->isChecked());
    EXPECT_EQ(form.M1->actions().value(0)->toolTip(), QStringLiteral("Вставить выражение"));
    // Saves a picture of the filled editor to the barcode artefact folder.
    form.grab().save(testsupport::artefactFolder(QStringLiteral("barcode")) + QStringLiteral("/frBarCodeForm.png"));
}

TEST_F(BarcodeFormTest, ZoomButtonsNeverGoBelowOne)
{
    BarCodeView view = sample(lib);
    TfrBarCodeForm form;
    form.FormShow(view);
    // Zoom down goes from 2 to 1.
    form.bZoomDown->click();
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    form.bZoomDown->click();
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    // A zoom below one, written with a decimal comma, is still brought up to 1 by zoom down.
    form.eZoom->setText(QStringLiteral("0,5"));
    form.bZoomDown->click();
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    // Thirty steps up from 1 give 31, so each click adds one.
    for (int i = 0; i < 30; ++i)
        form.bZoomUp->click();
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("31"));
}

TEST_F(BarcodeFormTest, ACodeThatCannotBeDrawnKeepsTheEditorOpen)
{
    testsupport::ScriptedAnswers answers;
    BarCodeView view = sample(lib);
    TfrBarCodeForm form;
    form.FormShow(view);
    struct Case {
        int type;
        const char *code;
        bool checksum;
    };
    const Case cases[] = {
        {bcCodeEAN13, "46000A", false},
        {bcCodeEAN13, "460000000000", true}, // fine alone: a bad zoom below stops it
        {bcCode93, "lower", false},
    };
    // One OK is queued for each of the three error messages.
    for (int i = 0; i < 3; ++i)
        reply(answers, platform::mrOk);
    // The unreadable zoom stays for all three cases. The second case has a valid code, so only the
    // zoom stops it. The first and third cases report their code error instead, so the code is
    // checked before the zoom is read.
    form.eZoom->setText(QStringLiteral("два"));
    for (const Case &c : cases) {
        form.cbType->setCurrentIndex(c.type);
        form.M1->setText(QString::fromLatin1(c.code));
        form.ckCheckSum->setChecked(c.checksum);
        form.bOk->click();
        // Rejected means the editor stays open after OK.
        EXPECT_EQ(form.result(), QDialog::Rejected) << c.code;
    }
    ASSERT_EQ(answers.messages().size(), 3u);
    // Saying what the kind cannot carry.
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Ошибка в коде\n«46000A»: EAN13 кодирует только цифры, не «A»"));
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
    EXPECT_EQ(answers.messages()[1].text, QStringLiteral("'два' is not a valid floating point value"));
    EXPECT_EQ(answers.messages()[2].text,
              QStringLiteral("Ошибка в коде\n«lower»: Code93 не кодирует знаки «l», «o», «w», «e», «r»"));
    // The object is as it was.
    EXPECT_EQ(view.Memo, QStringList{QStringLiteral("4600000000003")});
    // None of the failed OKs changed the object.
    EXPECT_EQ(view.Param.Zoom, 2.0);
}

TEST_F(BarcodeFormTest, OkTakesTheControlsIntoTheObject)
{
    // The designer counts BeforeChange calls, and InsertExpression returns a fixed expression that
    // the form's action inserts.
    struct Recorder : ReportDesigner {
        int before = 0;
        bool GetModified() override { return false; }
        void SetModified(bool) override {}
        void BeforeChange() override { ++before; }
        void AfterChange() override {}
        void RedrawPage() override {}
        void SelectObject(const QString &) override {}
        QString InsertDBField() override { return {}; }
        QString InsertExpression() override { return QStringLiteral("[Кадастровый номер]"); }
        int ShowModal() override { return 0; }
    } designer;
    // Reset at the end of the test, because designer is a local and would otherwise be left as a
    // dangling pointer in lib.
    lib.State.CurrentDesigner = &designer;
    RegisterBarCodeObject(lib);
    std::unique_ptr<View> created = CreateViewOfType(10, QStringLiteral("TfrBarCodeView"), lib);
    auto *view = dynamic_cast<BarCodeView *>(created.get());
    ASSERT_TRUE(view);

    testsupport::ScriptedAnswers answers;
    editWith(answers, [](QDialog &dialog) {
        auto &form = static_cast<TfrBarCodeForm &>(dialog);
        // A newly created barcode object starts with the code 12345678.
        EXPECT_EQ(form.M1->text(), QStringLiteral("12345678"));
        // An expression is taken as it is, without a trial.
        form.M1->actions().value(0)->trigger();
        form.cbType->setCurrentIndex(bcCodeEAN8);
        form.ckCheckSum->setChecked(false);
        form.ckViewText->setChecked(false);
        // Two steps up from the new object's zoom lead to the 3 that is checked afterwards.
        form.bZoomUp->click();
        form.bZoomUp->click();
        // RB4 is the choice that becomes an angle of 270.
        form.RB4->setChecked(true);
        form.bOk->click();
        return form.result();
    });
    view->BuildPropertyList();
    // The Barcode property's editor opens the form that the queued handler scripts.
    view->FindProperty(QStringLiteral("Barcode"))->Editor(view);
    // The handler ran, so the form was shown.
    EXPECT_TRUE(answers.exhausted());
    // OK called BeforeChange exactly once before the controls were taken into the object.
    EXPECT_EQ(designer.before, 1);
    EXPECT_EQ(view->Memo, QStringList{QStringLiteral("[Кадастровый номер]")});
    EXPECT_EQ(view->Param.Type, bcCodeEAN8);
    EXPECT_FALSE(view->Param.CheckSum);
    EXPECT_FALSE(view->Param.ShowText);
    EXPECT_EQ(view->Param.Zoom, 3.0);
    EXPECT_EQ(view->Param.Angle, 270.0);
    lib.State.CurrentDesigner = nullptr;
}

} // namespace
