// The RTF export's options window on the offscreen platform: its captions,
// the page-number field's keys, and the choices it hands back.

#include "ReportTestClasses.h"

#include "support/ScriptedAnswers.h"
#include "xmlreports/Resources.h"
#include "xmlreports/ui/RtfExportDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace xmlreports;
using xmlreports::ui::TfrxRTFExportDialog;

TEST(RtfExportDialog, CaptionsAndThePageNumberField)
{
    // TestLibrary loads the texts that the captions come from.
    xmltest::TestLibrary lib;
    TfrxRTFExportDialog d(lib);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Експорт в RTF (табличний)"));
    const struct {
        QAbstractButton *button;
        const char *words;
    } captions[] = {
        {d.PicturesCB, "Картинки"},  {d.WCB, "WYSIWYG"},   {d.OpenCB, "Відкрити після експорту"},
        {d.OkB, "ОК"},               {d.CancelB, "Відмова"}, {d.AllRB, "Всі"},
        {d.CurPageRB, "Поточна"},    {d.PageNumbersRB, "Номера:"},
    };
    for (const auto &c : captions)
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.words));
    EXPECT_EQ(d.DescrL->text(),
              QStringLiteral("Введіть номери й/або діапазони сторінок, розділені комами. Наприклад, 1,3,5-12"));
    // The hint is shown whole, its example too.
    EXPECT_LE(d.DescrL->heightForWidth(d.DescrL->width()), d.DescrL->height());
    EXPECT_TRUE(d.AllRB->isChecked());
    // Only digits, "," and "-" are typed; typing chooses the page numbers.
    QTest::keyClicks(d.PageNumbersE, QStringLiteral("1a,3-x5 "));
    EXPECT_EQ(d.PageNumbersE->text(), QStringLiteral("1,3-5"));
    EXPECT_TRUE(d.PageNumbersRB->isChecked());
    QTest::keyClick(d.PageNumbersE, Qt::Key_Backspace);
    EXPECT_EQ(d.PageNumbersE->text(), QStringLiteral("1,3-"));
}

TEST(RtfExportDialog, ChoicesGoInAndComeBack)
{
    xmltest::TestLibrary lib;
    struct Case {
        int range;
        bool openOffered;
    };
    // Range 0 is all pages, 1 the current page and 2 the typed numbers; the last case offers no
    // opening.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        RtfExportChoices in;
        in.range = c.range;
        in.pageNumbers = c.range == 2 ? QStringLiteral("2-3") : QString();
        in.pictures = false;
        in.openOffered = c.openOffered;
        testsupport::ScriptedAnswers answers;
        RtfExportChoices shown;
        // The scripted answer takes the place of the modal run: it records the choices as shown,
        // unchecks WYSIWYG and returns 1, which the dialog runner treats as accepted.
        answers.dialog([&](QDialog &dialog) {
            auto &d = static_cast<TfrxRTFExportDialog &>(dialog);
            shown = d.Choices();
            d.WCB->setChecked(false);
            return 1;
        });
        ASSERT_TRUE(ui::RunRtfExportDialog(lib, in));
        EXPECT_EQ(shown.range, c.range);
        EXPECT_EQ(shown.openOffered, c.openOffered);
        EXPECT_FALSE(shown.pictures);
        // The unchecked WYSIWYG box is written back into in.
        EXPECT_FALSE(in.wysiwyg);
        // Both values start wrong so that ApplyRangeChoice has to overwrite them: current ends
        // true only for range 1, and numbers is kept only for range 2.
        bool current = true;
        QString numbers = QStringLiteral("x");
        rtf::ApplyRangeChoice(in, current, numbers);
        EXPECT_EQ(current, c.range == 1);
        EXPECT_EQ(numbers, c.range == 2 ? QStringLiteral("2-3") : QString());
    }
    testsupport::ScriptedAnswers cancel;
    // Returning 2 cancels, so the runner reports false.
    cancel.dialog([](QDialog &) { return 2; });
    RtfExportChoices in;
    EXPECT_FALSE(ui::RunRtfExportDialog(lib, in));
}
