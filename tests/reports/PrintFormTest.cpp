// The print dialog and the preview's print button over a fake printer
// backend: the printer list and its restoring on cancel, the copies edit,
// the page choice, and what reaches the report's printing.

#include "reports/ui/PrintForm.h"

#include "reports/model/ReportPrinter.h"
#include "support/FakePrinter.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"
#include "ReportTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "reports/model/ReportLibrary.h"

#include <gtest/gtest.h>

using namespace reports;
using testsupport::ScriptedAnswers;

namespace {

// Each test starts from a fake backend with two printers, the second selected. It is handed to a
// ScopedService member for the fixture's lifetime. resetReportPrinter runs at the end of the
// constructor, after the fake's fields are filled, so the report printer starts from these names
// and caps. It runs again in the destructor so no later test inherits its state.
class PrintFormTest : public ::testing::Test {
protected:
    reports::ReportLibrary lib;
    PrintFormTest()
    {
        fake.names = {"Laser", "Ink"};
        fake.selected = 1;
        fake.printerCaps = {4960, 7016, 100, 100, 600, 600, 4760, 6816};
        fake.papers = {{9, "A4"}};
        resetReportPrinter(lib);
    }
    ~PrintFormTest() override { resetReportPrinter(lib); }

    FakePrinterBackend fake;
    // Declared after fake, so the fake already exists when it is handed over; members are
    // destroyed in reverse order, so this goes before the fake does.
    platform::ScopedService<platform::PrinterBackend> installed{fake};
};

// Records what the print button asks of the report and its preview.
class FakeTarget : public PrintTarget {
public:
    // These defaults drive the expected log lines: 2 copies, no collate and current page 7 give
    // "print '' 2 0 0", or "print '7' 2 0 0" once the current-page choice is checked.
    bool pages = true, dialog = true, rebuilds = false, changes = true;
    int copies = 2, current = 7;
    bool collate = false;
    QStringList calls;

    bool HasPreparedPages() const override { return pages; }
    int DefaultCopies() const override { return copies; }
    bool DefaultCollate() const override { return collate; }
    bool ShowPrintDialog() const override { return dialog; }
    int CurrentPage() const override { return current; }
    bool RebuildsForPrinter() const override { return rebuilds; }
    // Returning false, as in "the change fails", must stop the print button after this call, with
    // no rebuild and no print.
    bool ChangePrinter(int oldIndex, int newIndex) override
    {
        calls << QStringLiteral("change %1 %2").arg(oldIndex).arg(newIndex);
        return changes;
    }
    void Rebuild() override { calls << QStringLiteral("rebuild"); }
    // One line per print: the page text in quotes, the copies, collate as 0 or 1, and the page
    // choice.
    void PrintPreparedReport(const QString &pageText, int n, bool c, int choice) override
    {
        calls << QStringLiteral("print '%1' %2 %3 %4").arg(pageText).arg(n).arg(c).arg(choice);
    }
};

} // namespace

TEST_F(PrintFormTest, PrintersCopiesAndPages)
{
    PrintForm form(ReportPrinter(lib));
    EXPECT_EQ(form.size(), QSize(485, 225));
    ASSERT_EQ(form.CB1->count(), 2); // the virtual printer is not offered
    EXPECT_EQ(form.CB1->itemText(1), "Ink");
    EXPECT_EQ(form.CB1->currentIndex(), 1);
    // The printer selected when the form opens; the cancel test expects the form to return to it.
    EXPECT_EQ(form.SavedPrinterIndex, 1);

    // The arrows: never below 1.
    const struct {
        const char *start;
        QToolButton *button;
        const char *result;
    } arrows[] = {{"1", form.DownB, "1"}, {"5", form.DownB, "4"}, {"9", form.UpB, "10"}, {"", form.UpB, "1"}};
    for (const auto &a : arrows) {
        form.E1->setText(QString::fromLatin1(a.start));
        a.button->click();
        EXPECT_EQ(form.E1->text(), a.result) << a.start;
    }
    // Typed characters other than digits are dropped, Backspace too.
    form.E1->setText(QStringLiteral("1"));
    form.E1->setCursorPosition(1);
    // After "1", only the digits 2 and 3 are kept, giving "123"; the Backspace click then leaves
    // the text unchanged.
    QTest::keyClicks(form.E1, QStringLiteral("a2-b3"));
    QTest::keyClick(form.E1, Qt::Key_Backspace);
    EXPECT_EQ(form.E1->text(), "123");

    // The page text of each choice.
    form.CurrentPage = 4;
    // With the first choice the page text is empty; with RB2 it is CurrentPage, 4.
    EXPECT_EQ(form.PageText(), "");
    form.RB2->setChecked(true);
    EXPECT_EQ(form.PageText(), "4");
    // The form is shown and events are processed so that the focus given to E2 takes effect; the
    // test expects that focus to check RB3.
    form.show();
    form.E2->setText(QStringLiteral("1,3,5-12"));
    form.E2->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form.RB3->isChecked());
    EXPECT_EQ(form.PageText(), "1,3,5-12");
    form.CB2->setCurrentIndex(2);
    EXPECT_EQ(form.PageChoice(), 2);
    form.grab().save(testsupport::artefactFolder(QStringLiteral("reports")) + QStringLiteral("/TfrPrintForm.png"));
}

TEST_F(PrintFormTest, CancelPutsThePrinterBack)
{
    // Result 0 closes the form without accepting it, and the printer index goes back to 1; result
    // 1 accepts it and keeps printer 0.
    for (const int result : {0, 1}) {
        PrintForm form(ReportPrinter(lib));
        form.CB1->setCurrentIndex(0);
        // Activating an entry applies it at once, to both the report printer and the fake backend,
        // before the dialog closes.
        emit form.CB1->activated(0);
        EXPECT_EQ(ReportPrinter(lib).PrinterIndex(), 0);
        EXPECT_EQ(fake.selected, 0);
        form.done(result);
        EXPECT_EQ(ReportPrinter(lib).PrinterIndex(), result == 1 ? 0 : 1) << result;
        // Puts the printer back to 1 so the next pass starts from the same state.
        ReportPrinter(lib).SetPrinterIndex(1);
    }
}

TEST_F(PrintFormTest, ThePrintButton)
{
    // Each handler answers the dialog through ScriptedAnswers: 1 confirms it, 2 cancels it, and
    // some change the form first.
    const auto confirm = [](QDialog &) { return 1; };
    const auto pickFirstPrinter = [](QDialog &d) {
        auto &form = dynamic_cast<PrintForm &>(d);
        form.CB1->setCurrentIndex(0);
        emit form.CB1->activated(0);
        form.RB2->setChecked(true);
        return 1;
    };
    const auto emptyCopies = [](QDialog &d) {
        dynamic_cast<PrintForm &>(d).E1->clear();
        return 1;
    };
    const auto cancel = [](QDialog &) { return 2; };
    const struct {
        const char *what;
        bool pages, dialog, rebuilds, changes;
        ScriptedAnswers::DialogHandler answer;
        QStringList calls;
        int messages;
    } cases[] = {
        {"no pages", false, true, false, true, nullptr, {}, 0},
        {"defaults without the dialog", true, false, false, true, nullptr, {"print '' 2 0 0"}, 0},
        {"dialog cancelled", true, true, false, true, cancel, {}, 0},
        {"dialog confirmed", true, true, false, true, confirm, {"print '' 2 0 0"}, 0},
        {"another printer, no rebuild", true, true, false, true, pickFirstPrinter, {"print '7' 2 0 0"}, 0},
        {"another printer, rebuilt", true, true, true, true, pickFirstPrinter, {"change 1 0", "rebuild", "print '7' 2 0 0"}, 0},
        {"the change fails", true, true, true, false, pickFirstPrinter, {"change 1 0"}, 0},
        {"no copies", true, true, false, true, emptyCopies, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // pickFirstPrinter moves the printer to 0, so each case starts again from 1; the expected
        // "change 1 0" depends on this.
        ReportPrinter(lib).SetPrinterIndex(1);
        ScriptedAnswers answers;
        if (c.answer)
            answers.dialog(c.answer);
        if (c.messages)
            answers.reply(platform::mrOk);
        FakeTarget target;
        target.pages = c.pages;
        target.dialog = c.dialog;
        target.rebuilds = c.rebuilds;
        target.changes = c.changes;
        PrintFromPreview(ReportPrinter(lib), target);
        EXPECT_EQ(target.calls, c.calls);
        EXPECT_EQ(static_cast<int>(answers.messages().size()), c.messages);
        // Every scripted answer must be used, so the cases without a handler must also open no
        // dialog.
        EXPECT_TRUE(answers.exhausted());
        // Clearing the copies edit must raise one message quoting the empty value, answered with
        // mrOk, and nothing is printed.
        if (c.messages) {
            EXPECT_EQ(answers.messages().front().text, "'' не верный формат значения целого числа");
        }
    }

    // Without printers the button does nothing.
    FakePrinterBackend none;
    const platform::ScopedService<platform::PrinterBackend> nothing(none);
    // The report printer is reset so that it reads the empty backend; with no printers, nothing
    // reaches the target.
    resetReportPrinter(lib);
    FakeTarget target;
    PrintFromPreview(ReportPrinter(lib), target);
    EXPECT_TRUE(target.calls.isEmpty());
}
