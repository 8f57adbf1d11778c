// The print, search and page-settings windows on the offscreen platform:
// their captions and controls, what OK and Cancel leave, the conversion
// error that keeps a window open, and a print to a file through the print
// window that leaves no file name for the next print.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/Service.h"
#include "support/FakePrinter.h"
#include "support/ScriptedAnswers.h"
#include "support/SeparatorParam.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/ui/ReportDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace xmlreports;
using namespace xmlreports::ui;

namespace {

// A print system of two printers whose jobs are logged with where they go.
class JobLog : public FakePrinterBackend {
public:
    // Two named printers, an A4 mode and fixed capabilities, so the dialogs list exactly two
    // entries and the print path has a page size to work with.
    JobLog()
    {
        names = {QStringLiteral("Лазерний"), QStringLiteral("Матричний")};
        mode.paperSize = kA4Paper;
        printerCaps = {4960, 7016, 100, 50, 600, 600, 4760, 6866};
    }
    // One entry per beginDoc: "begin " followed by the output file, or "printer" when no file is
    // set. PrintToFileIsForThatJobOnly compares the whole list.
    QStringList log;
    // Set by setOutputFile and never cleared here, so an empty value at beginDoc means the job was
    // not given a file.
    QString outputFile;
    // beginDoc hands this image out as the paint device, so every page is drawn into a 40×40 image
    // and not onto any real device.
    QImage sheet{40, 40, QImage::Format_RGB32};
    QPaintDevice *beginDoc(const QString &) override
    {
        busy = true;
        // The destination is read at begin time, so a file set after beginDoc would not appear in
        // the log.
        log << QStringLiteral("begin %1").arg(outputFile.isEmpty() ? QStringLiteral("printer") : outputFile);
        return &sheet;
    }
    bool newPage() override { return true; }
    void abortDoc() override { busy = false; }
    // Returns true only when a document was begun and not aborted. std::exchange clears busy, so a
    // second endDoc in a row returns false.
    bool endDoc() override { return std::exchange(busy, false); }
    // Records the file and always reports success.
    bool setOutputFile(const QString &file) override
    {
        outputFile = file;
        return true;
    }
};

// The fake installed and the library's printers listed from it anew.
struct Installed {
    XmlReportLibrary &library;
    JobLog fake;
    // Declared after fake, so the fake exists before it is installed and is destroyed only after
    // the service is removed again.
    platform::ScopedService<platform::PrinterBackend> installed{fake};
    // Freeing in the constructor makes the library list its printers from the fake. The destructor
    // body runs before the members go, so the second free happens while the fake is still
    // installed, and the next test lists printers anew.
    explicit Installed(XmlReportLibrary &l) : library(l) { library.FreePrinters(); }
    ~Installed() { library.FreePrinters(); }
};

using testsupport::PointSeparator;

struct ReportDialogWindows : ::testing::Test {
    xmltest::TestLibrary lib;
    // Scripted replies to the dialogs, file prompts and message boxes the code opens, used in the
    // order they were queued. It also records the messages that were shown.
    testsupport::ScriptedAnswers answers;
    // The resource text for an id, which the captions are checked against.
    QString text(int id) const { return GetResourceTextById(lib.Resources, id); }
};

} // namespace

TEST_F(ReportDialogWindows, PrintDialogCaptionsAndControls)
{
    Installed printers(lib);
    TfrxPrintDialog d(lib);
    const std::pair<QString, int> captions[] = {
        {d.windowTitle(), 200},     {d.Label12->title(), 201},   {d.DescrL->text(), 9},
        {d.Label1->title(), 202},   {d.CopiesL->text(), 203},    {d.CollateL->text(), 204},
        {d.Label2->title(), 205},   {d.PrintL->text(), 206},     {d.TypeL->text(), 207},
        {d.WhereL->text(), 208},    {d.OkB->text(), 1},          {d.CancelB->text(), 2},
        {d.PropButton->text(), 209}, {d.AllRB->text(), 3},       {d.CurPageRB->text(), 4},
        {d.PageNumbersRB->text(), 5}, {d.FileCB->text(), 210},   {d.ReverseCB->text(), 211},
    };
    for (const auto &[caption, id] : captions) {
        EXPECT_EQ(caption, text(id)) << id;
        // This guards against a lookup that falls back to the id's own digits, which would
        // otherwise pass the first check.
        EXPECT_NE(caption, QString::number(id)) << id;
    }
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Друк"));
    EXPECT_EQ(d.CurPageRB->text(), QStringLiteral("Поточна"));
    EXPECT_EQ(d.PageNumbersRB->text(), QStringLiteral("Номера:"));
    EXPECT_TRUE(d.DescrL->text().endsWith(QStringLiteral("1,3,5-12")));
    ASSERT_EQ(d.PrintPagesCB->count(), 3);
    EXPECT_EQ(d.PrintPagesCB->itemText(0), QStringLiteral("Всі сторінки"));
    EXPECT_EQ(d.PrintPagesCB->itemText(2), QStringLiteral("Парні сторінки"));
    EXPECT_TRUE(d.AllRB->isChecked());
    EXPECT_TRUE(d.CollateCB->isChecked());
    EXPECT_EQ(d.CopiesE->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.OkB->isDefault());

    // Copies take digits only; the arrows stop at 1.
    d.CopiesE->clear();
    // The 'a' is refused by the field, so only "2" is left.
    QTest::keyClicks(d.CopiesE, QStringLiteral("2a"));
    EXPECT_EQ(d.CopiesE->text(), QStringLiteral("2"));
    // From 2, the first Down click gives 1 and the second stays at 1, the lower stop.
    d.UpDown1->DownB->click();
    d.UpDown1->DownB->click();
    EXPECT_EQ(d.CopiesE->text(), QStringLiteral("1"));
    d.UpDown1->UpB->click();
    EXPECT_EQ(d.CopiesE->text(), QStringLiteral("2"));
    // The label toggles the collate box.
    d.CollateLClick();
    EXPECT_FALSE(d.CollateCB->isChecked());

    // The printers combo is filled here from the library's list. With the fake that gives two
    // entries, and the first one is current.
    d.FormShow();
    ASSERT_EQ(d.PrintersCB->count(), 2);
    EXPECT_EQ(d.PrintersCB->currentIndex(), 0);
    EXPECT_EQ(d.TypeL1->text(), QStringLiteral("Лазерний"));
    // The pages combo starts 12 pixels to the right of its label's right edge.
    EXPECT_EQ(d.PrintPagesCB->x(), d.PrintL->geometry().right() + 12);
}

TEST_F(ReportDialogWindows, PrintDialogOkCancelAndTheFile)
{
    Installed printers(lib);
    // The preset choice is what the dialog must show on opening: page numbers "1,3" and 2 copies.
    PrintChoice choice;
    choice.PageRange = PrintChoice::Pages;
    choice.PageNumbers = QStringLiteral("1,3");
    choice.Copies = 2;

    // OK: what the user left, the printer chosen stays current.
    answers.dialog([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxPrintDialog &>(dialog);
        EXPECT_TRUE(d.PageNumbersRB->isChecked());
        EXPECT_EQ(d.PageNumbersE->text(), QStringLiteral("1,3"));
        EXPECT_EQ(d.CopiesE->text(), QStringLiteral("2"));
        d.PrintersCB->setCurrentIndex(1);
        // The handler is called directly after the index change, and it is what moves the type
        // label to the second printer.
        d.PrintersCBClick();
        EXPECT_EQ(d.TypeL1->text(), QStringLiteral("Матричний"));
        d.CurPageRB->setChecked(true);
        d.PrintPagesCB->setCurrentIndex(2);
        d.ReverseCB->setChecked(true);
        d.CollateCB->setChecked(false);
        return int(platform::mrOk);
    });
    {
        TfrxPrintDialog d(lib);
        ASSERT_TRUE(d.Execute(choice));
    }
    // After OK the choice holds what the window held: the current page, pages item 2, reverse on,
    // collate off and copies still 2.
    EXPECT_EQ(choice.PageRange, PrintChoice::CurrentPage);
    EXPECT_EQ(choice.PrintPages, 2);
    EXPECT_TRUE(choice.Reverse);
    EXPECT_FALSE(choice.Collate);
    EXPECT_EQ(choice.Copies, 2);
    // The printer picked in the window stays the library's current printer.
    EXPECT_EQ(lib.Printers().PrinterIndex(), 1);

    // Cancel: the printer of the opening again, the choice untouched.
    answers.dialog([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxPrintDialog &>(dialog);
        d.PrintersCB->setCurrentIndex(0);
        d.PrintersCBClick();
        d.AllRB->setChecked(true);
        return int(platform::mrCancel);
    });
    {
        TfrxPrintDialog d(lib);
        // A cancelled window makes Execute report false.
        EXPECT_FALSE(d.Execute(choice));
    }
    // The window had switched to printer 0, but cancelling restores 1, the printer current when it
    // opened.
    EXPECT_EQ(lib.Printers().PrinterIndex(), 1);
    // The All button checked inside the cancelled window does not reach the choice.
    EXPECT_EQ(choice.PageRange, PrintChoice::CurrentPage);

    // Print to a file whose dialog is cancelled: no print.
    auto toFile = [](QDialog &dialog) {
        dynamic_cast<TfrxPrintDialog &>(dialog).FileCB->setChecked(true);
        return int(platform::mrOk);
    };
    // OK with the file box checked, then the file prompt is cancelled, so there is no print.
    answers.dialog(toFile).cancelFile();
    {
        TfrxPrintDialog d(lib);
        EXPECT_FALSE(d.Execute(choice));
    }
    // With a file: the printer's output file, as ".prn".
    answers.dialog(toFile).openFile(QStringLiteral("/tmp/jobs/report"));
    {
        TfrxPrintDialog d(lib);
        EXPECT_TRUE(d.Execute(choice));
    }
    // The chosen name "/tmp/jobs/report" gets ".prn" appended to become the printer's file name.
    EXPECT_EQ(lib.Printers().CurrentPrinter()->FileName, QStringLiteral("/tmp/jobs/report.prn"));
    // Every queued answer was used, so no window or prompt was skipped.
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(ReportDialogWindows, PrintDialogKeepsPagesThatAreNoNumbers)
{
    Installed printers(lib);
    PrintChoice choice;
    // Captured by reference so the callback can read the recorded messages in the middle of the
    // run.
    answers.dialog([&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxPrintDialog &>(dialog);
        d.PageNumbersE->setFocus();
        QTest::keyClicks(d.PageNumbersE, QStringLiteral("1,x"));
        d.PageNumbersRB->setChecked(true);
        d.OkB->click(); // the conversion error; the window stays
        // A result of 0 means the window was neither accepted nor rejected by the first click.
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(answers.messages().size(), 1u);
        d.PageNumbersE->setText(QStringLiteral("1,3"));
        d.OkB->click();
        return d.result();
    });
    // Answers the error message raised by the first OK click.
    answers.reply(platform::mrOk);
    TfrxPrintDialog d(lib);
    ASSERT_TRUE(d.Execute(choice));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
    // The error text names the part that failed to convert, "x".
    EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("x")));
    EXPECT_EQ(choice.PageRange, PrintChoice::Pages);
    EXPECT_EQ(choice.PageNumbers, QStringLiteral("1,3"));
}

TEST_F(ReportDialogWindows, PrintDialogWithoutPrintersListsNone)
{
    // A backend with no printer names at all.
    FakePrinterBackend none;
    platform::ScopedService<platform::PrinterBackend> installed(none);
    lib.FreePrinters();
    TfrxPrintDialog d(lib);
    d.FormShow();
    EXPECT_EQ(d.PrintersCB->count(), 0);
    // Frees the empty list while the empty backend is still installed, so later tests list
    // printers again.
    lib.FreePrinters();
}

// The print dialog's file is for its own job: a later print without the
// dialog goes to the printer and leaves the ".prn" file alone.
TEST_F(ReportDialogWindows, PrintToFileIsForThatJobOnly)
{
    Installed printers(lib);
    TfrxReport report(lib);
    // The preview pages are owned here until AttachEngine takes them. The raw pointer stays usable
    // for the calls below.
    auto owned = std::make_unique<TfrxPreviewPages>(&report);
    TfrxPreviewPages *pages = owned.get();
    // A minimal engine: Run succeeds and every aggregate is empty, which is enough to print pages
    // that are already built.
    struct Engine : TfrxCustomEngine {
        using TfrxCustomEngine::TfrxCustomEngine;
        bool Run() override { return true; }
        Variant GetAggregateValue(const QString &, const QString &, TfrxComponent *, int) override { return {}; }
    };
    auto engine = std::make_unique<Engine>(&report);
    engine->FinalPass = true;
    report.AttachEngine(std::move(engine), std::move(owned));
    report.EngineOptions()->NewSilentMode = simSilent;
    auto *page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto *band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 700, 100);
    // Builds one page with one band object, giving Print something to send.
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->AddPage(page);
    pages->AddObject(band);
    pages->Finish();

    // Only the print dialog does real work, and it goes through AskPrint so the scripted window
    // answers it. Progress, preview and event pumping do nothing.
    struct DialogWindows : ReportWindows {
        std::unique_ptr<ProgressWindow> MakeProgress() override { return nullptr; }
        void ShowPreview(TfrxReport &) override {}
        void ProcessMessages() override {}
        bool ShowPrintDialog(TfrxReport &r, PrintChoice &choice) override { return AskPrint(r, choice); }
    } windows;
    // Reset to nullptr before `windows` goes out of scope.
    lib.Windows = &windows;

    report.PrintOptions()->ShowDialog = true;
    answers.dialog([](QDialog &dialog) {
        dynamic_cast<TfrxPrintDialog &>(dialog).FileCB->setChecked(true);
        return int(platform::mrOk);
    });
    // Given "report.txt", the job still goes to "report.prn": the extension is replaced.
    answers.openFile(QStringLiteral("/tmp/jobs/report.txt"));
    EXPECT_TRUE(pages->Print());
    report.PrintOptions()->ShowDialog = false;
    // The same print without the dialog must not reuse the file from the first job.
    EXPECT_TRUE(pages->Print());
    lib.Windows = nullptr;

    // First job to the file, second to the printer, in that order.
    EXPECT_EQ(printers.fake.log, (QStringList{"begin /tmp/jobs/report.prn", "begin printer"}));
    EXPECT_TRUE(lib.Printers().CurrentPrinter()->FileName.isEmpty());
}

TEST_F(ReportDialogWindows, SearchDialogRemembersTheLastText)
{
    // Cleared so the first window opens with an empty text field.
    lib.LastSearchText.clear();
    {
        TfrxSearchDialog d(lib);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Шукати текст"));
        EXPECT_EQ(d.TextL->text(), text(301));
        EXPECT_EQ(d.SearchL->title(), QStringLiteral("Налаштування пошуку"));
        EXPECT_EQ(d.ReplaceL->text(), text(303));
        EXPECT_EQ(d.TopCB->text(), QStringLiteral("Шукати з початку"));
        EXPECT_EQ(d.CaseCB->text(), QStringLiteral("Розрізняти регістр"));
        EXPECT_EQ(d.OkB->text(), text(1));
        EXPECT_EQ(d.CancelB->text(), text(2));
        // In search mode the replace part is hidden.
        EXPECT_TRUE(d.ReplacePanel->isHidden());
    }
    answers.dialog([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxSearchDialog &>(dialog);
        EXPECT_TRUE(d.TextE->text().isEmpty());
        d.TextE->setText(QStringLiteral("Total"));
        d.CaseCB->setChecked(true);
        return int(platform::mrOk);
    });
    answers.dialog([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxSearchDialog &>(dialog);
        EXPECT_EQ(d.TextE->text(), QStringLiteral("Total"));
        // On reopening, the remembered text is fully selected.
        EXPECT_EQ(d.TextE->selectedText(), QStringLiteral("Total"));
        d.TextE->setText(QStringLiteral("other"));
        return int(platform::mrCancel);
    });
    answers.dialog([](QDialog &dialog) {
        auto &d = dynamic_cast<TfrxSearchDialog &>(dialog);
        EXPECT_EQ(d.TextE->text(), QStringLiteral("Total")); // a cancel keeps the last text
        d.TopCB->setChecked(true);
        return int(platform::mrOk);
    });
    // Each AskSearch call uses the next queued window.
    ReportDialogs dialogs(lib);
    QString typed;
    bool fromTop = false, caseSensitive = false;
    ASSERT_TRUE(dialogs.AskSearch(typed, fromTop, caseSensitive));
    EXPECT_EQ(typed, QStringLiteral("Total"));
    // Only the case box was checked in the first window.
    EXPECT_FALSE(fromTop);
    EXPECT_TRUE(caseSensitive);
    // Cancel returns false.
    EXPECT_FALSE(dialogs.AskSearch(typed, fromTop, caseSensitive));
    ASSERT_TRUE(dialogs.AskSearch(typed, fromTop, caseSensitive));
    EXPECT_TRUE(fromTop);
    // The case box is not carried over: the third window had it unchecked, even though the first
    // one checked it.
    EXPECT_FALSE(caseSensitive);
    // The cancelled "other" was never stored.
    EXPECT_EQ(lib.LastSearchText, QStringLiteral("Total"));
}

TEST_F(ReportDialogWindows, PageSettingsInInchesAndBack)
{
    // Held for the test. The expected numbers below are written with a point.
    PointSeparator point;
    FakePrinterBackend none;
    platform::ScopedService<platform::PrinterBackend> installed(none);
    lib.FreePrinters();
    // Units = 1 in this key makes the window show inches, as the "in" labels below confirm.
    const QString key = QStringLiteral("\\Software\\Zizo Rozoriz\\Form.TfrxDesignerForm");
    platform::Registry::instance().writeValue(platform::RegRoot::CurrentUser, key, u"Units",
                                              platform::Registry::Value(quint32(1)));
    TfrxReport report(lib);
    TfrxReportPage page(nullptr);
    page.SetPaperSize(kA4Paper);
    // 10 mm margins: 10 / 25.4 shows as 0.39 in.
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 10;

    {
        TfrxPageSettingsForm f(lib);
        const std::pair<QString, int> captions[] = {
            {f.windowTitle(), 400},       {f.WidthL->text(), 401},       {f.HeightL->text(), 402},
            {f.SizeL->title(), 403},      {f.OrientationL->title(), 404}, {f.LeftL->text(), 405},
            {f.TopL->text(), 406},        {f.RightL->text(), 407},       {f.BottomL->text(), 408},
            {f.MarginsL->title(), 409},   {f.PortraitRB->text(), 410},   {f.LandscapeRB->text(), 411},
            {f.OKB->text(), 1},           {f.CancelB->text(), 2},        {f.OtherL->title(), 412},
            {f.ApplyToCurRB->text(), 413}, {f.ApplyToAllRB->text(), 414},
        };
        for (const auto &[caption, id] : captions) {
            EXPECT_EQ(caption, text(id)) << id;
            EXPECT_NE(caption, QString::number(id)) << id;
        }
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Настроювання сторінки"));
    }

    answers.dialog([this](QDialog &dialog) {
        auto &f = dynamic_cast<TfrxPageSettingsForm &>(dialog);
        // A4 shown in inches: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69.
        EXPECT_EQ(f.WidthE->text(), QStringLiteral("8.27"));
        EXPECT_EQ(f.HeightE->text(), QStringLiteral("11.69"));
        EXPECT_EQ(f.MarginTopE->text(), QStringLiteral("0.39"));
        for (QLabel *l : {f.UnitL1, f.UnitL2, f.UnitL3, f.UnitL4, f.UnitL5, f.UnitL6})
            EXPECT_EQ(l->text(), QStringLiteral("in"));
        EXPECT_EQ(f.SizeCB->currentIndex(), lib.Printers().CurrentPrinter()->PaperIndex(kA4Paper));
        EXPECT_TRUE(f.PortraitRB->isChecked());
        EXPECT_FALSE(f.PortraitImg->isHidden());
        EXPECT_TRUE(f.LandscapeImg->isHidden());
        EXPECT_TRUE(f.ApplyToCurRB->isChecked());
        // Turned: the paper's sides come back the other way round.
        f.LandscapeRB->click();
        EXPECT_EQ(f.WidthE->text(), QStringLiteral("11.69"));
        EXPECT_EQ(f.HeightE->text(), QStringLiteral("8.27"));
        EXPECT_TRUE(f.PortraitImg->isHidden());
        EXPECT_FALSE(f.LandscapeImg->isHidden());
        // Typing a side chooses the custom size.
        f.WidthE->selectAll();
        QTest::keyClicks(f.WidthE, QStringLiteral("10"));
        // Index 0 is the custom size, chosen as soon as a side is typed.
        EXPECT_EQ(f.SizeCB->currentIndex(), 0);
        EXPECT_EQ(f.HeightE->text(), QStringLiteral("8.27"));
        f.ApplyToAllRB->setChecked(true);
        return int(platform::mrOk);
    });
    // Queued for the second AskPageSettings call below.
    answers.dialog([](QDialog &) { return int(platform::mrCancel); });
    ReportDialogs dialogs(lib);
    bool all = false;
    // True on OK. `all` takes the apply-to-all choice.
    ASSERT_TRUE(dialogs.AskPageSettings(page, report, all));
    EXPECT_TRUE(all);
    EXPECT_EQ(page.Orientation(), poLandscape);
    EXPECT_EQ(page.PaperSize(), kCustomPaper);
    // 10 in × 25.4 = 254 mm. The height comes from the rounded text, 8.27 × 25.4 = 210.058 mm
    // rather than 210.
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 254);
    EXPECT_NEAR(page.PaperHeight(), 8.27 * 25.4, 1e-9);
    // The margin is likewise read back from its text: 0.39 × 25.4 = 9.906 mm.
    EXPECT_NEAR(page.LeftMargin, 0.39 * 25.4, 1e-9);

    // Cancel leaves the page as it is.
    EXPECT_FALSE(dialogs.AskPageSettings(page, report, all));
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 254);
    // Removing the key returns later windows to their default unit.
    platform::Registry::instance().deleteKey(platform::RegRoot::CurrentUser, key);
    lib.FreePrinters();
}

TEST_F(ReportDialogWindows, PageSettingsKeepSizesThatAreNoNumbers)
{
    PointSeparator point;
    FakePrinterBackend none;
    platform::ScopedService<platform::PrinterBackend> installed(none);
    lib.FreePrinters();
    TfrxReport report(lib);
    TfrxReportPage page(nullptr);
    page.SetPaperSize(kA4Paper);
    answers.dialog([&](QDialog &dialog) {
        auto &f = dynamic_cast<TfrxPageSettingsForm &>(dialog);
        // 297 mm shown as centimetres with two decimals.
        EXPECT_EQ(f.HeightE->text(), QStringLiteral("29.70")); // centimetres by default
        // Not a number, so OK raises a conversion error.
        f.MarginLeftE->setText(QStringLiteral("1 cm"));
        f.OKB->click();
        EXPECT_EQ(f.result(), 0);
        EXPECT_EQ(answers.messages().size(), 1u);
        return int(platform::mrOk); // even so: the page keeps its values
    });
    // One reply for each of the two error messages the run produces.
    answers.reply(platform::mrOk).reply(platform::mrOk);
    TfrxPageSettingsForm f(lib);
    // Page and report are set directly, since Execute is used here without AskPageSettings.
    f.Page = &page;
    f.Report = &report;
    const double left = page.LeftMargin;
    EXPECT_FALSE(f.Execute());
    // The second message comes when the returned mrOk meets the same bad margin, and Execute
    // reports false.
    EXPECT_EQ(answers.messages().size(), 2u);
    EXPECT_DOUBLE_EQ(page.LeftMargin, left);
    lib.FreePrinters();
}

TEST_F(ReportDialogWindows, F1OpensTheHelpOfEachWindow)
{
    QStringList topics;
    // Each F1 press records the topic it asks for.
    lib.Help = [&](const QString &topic) { topics << topic; };
    TfrxPrintDialog print(lib);
    TfrxSearchDialog search(lib);
    TfrxPageSettingsForm settings(lib);
    for (QDialog *d : std::initializer_list<QDialog *>{&print, &search, &settings})
        QTest::keyClick(d, Qt::Key_F1);
    // Cleared so the callback, which captures the local list, is not called after the test.
    lib.Help = {};
    // One topic per window, in the order the keys were pressed, each being the help text for that
    // window's class name.
    EXPECT_EQ(topics, (QStringList{HelpTopicText(lib.Resources, QStringLiteral("TfrxPrintDialog")),
                                   HelpTopicText(lib.Resources, QStringLiteral("TfrxSearchDialog")),
                                   HelpTopicText(lib.Resources, QStringLiteral("TfrxPageSettingsForm"))}));
}
