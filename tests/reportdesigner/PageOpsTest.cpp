// The page options as the dialog shows and takes them, the subreport
// targets when pages are deleted and moved, and the page tabs' texts.

#include "DesignFixture.h"

#include "platform/Environment.h"
#include "reportdesigner/core/DocumentOptions.h"
#include "reportdesigner/core/PageOps.h"
#include "reports/language/ResourceTexts.h"

using namespace designtest;

namespace {

// The printer offers three paper sizes and one bin, so the dialog's paper indices 0, 1 and 2 stand
// for sizes 9, 8 and 256.
class PageOptions : public DesignFixture {
protected:
    PageOptions()
    {
        printer.PaperSizesCount = 3;
        printer.PaperSizes[0] = 9;
        printer.PaperSizes[1] = 8;
        printer.PaperSizes[2] = 256;
        printer.BinsCount = 1;
        // This is the only bin, so every successful read below reports bin 7.
        printer.Bins[0] = 7;
    }
    // Default dialog fields are the first paper and bin, all four margins "10", no gap and one
    // column; each case then edits a copy.
    PageOptionsFields fields()
    {
        PageOptionsFields f;
        f.PaperIndex = 0;
        f.BinIndex = 0;
        for (QString &m : f.Margins)
            m = QStringLiteral("10");
        f.Gap = QStringLiteral("0");
        f.Columns = QStringLiteral("1");
        return f;
    }
    reports::Printer printer;
};

TEST_F(PageOptions, FieldsAreReadBeforeAnythingIsApplied)
{
    struct Case {
        const char *name;
        std::function<void(PageOptionsFields &)> edit;
        bool valid;
        int paper, width, height;
        std::array<int, 5> margins; // left, top, right, bottom, gap
    };
    // The margin numbers show the scale: "10" reads as 36 and "12.5" as 45. A custom width of
    // "210,5" reads as 2105. A failed custom size falls back to paper 9, the printer's first size.
    // A bad margin zeroes the gap as well, even though the gap was "5".
    const Case cases[] = {
        {"custom size with either separator", [](PageOptionsFields &f) {
             f.PaperIndex = 2;
             f.Width = "210,5";
             f.Height = "297";
         }, true, 256, 2105, 2970, {36, 36, 36, 36, 0}},
        {"custom size that is no number", [](PageOptionsFields &f) {
             f.PaperIndex = 2;
             f.Width = "abc";
             f.Height = "297";
         }, true, 9, 2100, 2970, {36, 36, 36, 36, 0}},
        {"one bad margin zeroes all five", [](PageOptionsFields &f) {
             f.Margins[2] = "x";
             f.Gap = "5";
         }, true, 9, 2100, 2970, {0, 0, 0, 0, 0}},
        {"margins with a point", [](PageOptionsFields &f) { f.Margins[0] = "12.5"; }, true, 9, 2100, 2970,
         {45, 36, 36, 36, 0}},
        {"a column count that is no number", [](PageOptionsFields &f) { f.Columns = "два"; }, false, 0, 0, 0, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        PageOptionsFields f = fields();
        k.edit(f);
        // The result is empty when the fields are rejected, as with the column count that is no
        // number.
        const auto r = ReadPageOptions(f, page(), printer);
        // Asserts so that a case with the wrong validity stops here instead of dereferencing an
        // empty result.
        ASSERT_EQ(r.has_value(), k.valid);
        if (!r)
            continue;
        EXPECT_EQ(r->PaperSize, k.paper);
        // Width and height are checked only for the custom size 256.
        if (k.paper == 256) {
            EXPECT_EQ(r->Width, k.width);
            EXPECT_EQ(r->Height, k.height);
        }
        EXPECT_EQ((std::array<int, 5>{r->Margins[0], r->Margins[1], r->Margins[2], r->Margins[3], r->Gap}),
                  k.margins);
        EXPECT_EQ(r->Bin, 7);
    }
}

// This is the reverse of ReadPageOptions. With a comma separator, margin 36 shows as "10", 45 as
// "12,5", width 2105 as "210,5", and paper size 256 as index 2.
TEST_F(PageOptions, TheDialogShowsMillimetres)
{
    // The separator is a comma only while the comma object is alive.
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    page().MarginLeft = 36;
    page().MarginTop = 45;
    page().pgSize = 256;
    page().pgWidth = 2105;
    page().ColCount = 3;
    const PageOptionsFields f = FillPageOptions(page(), printer, true);
    EXPECT_EQ(f.Margins[0], "10");
    EXPECT_EQ(f.Margins[1], "12,5");
    EXPECT_EQ(f.Width, "210,5");
    EXPECT_EQ(f.PaperIndex, 2);
    EXPECT_EQ(f.Columns, "3");
    // UnlimitedHeight follows the third argument, which is true here.
    EXPECT_TRUE(f.UnlimitedHeight);
}

class Pages : public DesignFixture {
protected:
    // Three pages are added to the fixture's report; the test below counts four, numbered 0 to 3.
    Pages()
    {
        for (int i = 0; i < 3; ++i)
            report.Pages.push_back(std::make_unique<TfrPage>(lib));
    }
    // Adds a subreport called name to page onPage, aimed at page target, and returns the object
    // the page stored.
    TfrSubReportView *sub(int onPage, int target, const QString &name)
    {
        auto s = std::make_unique<TfrSubReportView>(&lib);
        s->Name = name;
        s->PageIndex = target;
        return static_cast<TfrSubReportView *>(page(onPage).Add(std::move(s)));
    }
};

TEST_F(Pages, DeletingAndMovingKeepTheTargets)
{
    // Four pages: 0 to 3.
    TfrSubReportView *toTwo = sub(0, 2, "ToTwo");
    sub(0, 1, "ToOne");
    TfrSubReportView *toThree = sub(3, 3, "ToThree");
    // Deleting page 1 removes ToOne, which aimed at it. Targets past page 1 shift down by one (2
    // to 1, 3 to 2).
    ASSERT_TRUE(DeleteReportPage(report, 1));
    EXPECT_EQ(report.Pages.size(), 3u);
    EXPECT_EQ(toTwo->PageIndex, 1);
    EXPECT_EQ(toThree->PageIndex, 2);
    EXPECT_EQ(report.FindObject("ToOne"), nullptr);

    // Page 2 before page 0: 0 -> 1, 1 -> 2, 2 -> 0; and back.
    TfrSubReportView *toZero = sub(1, 0, "ToZero");
    MoveReportPage(report, 2, 0);
    EXPECT_EQ(toZero->PageIndex, 1);
    EXPECT_EQ(toTwo->PageIndex, 2);
    EXPECT_EQ(toThree->PageIndex, 0);
    // Moving page 0 back to position 2 reverses the earlier move (0 to 2, 1 to 0, 2 to 1),
    // restoring every target.
    MoveReportPage(report, 0, 2);
    EXPECT_EQ(toZero->PageIndex, 0);
    EXPECT_EQ(toTwo->PageIndex, 1);
    EXPECT_EQ(toThree->PageIndex, 2);
}

TEST_F(Pages, TheLastPageIsNotDeleted)
{
    // Drops the added pages, leaving only one.
    report.Pages.resize(1);
    // Deleting the only page is refused and reported as false.
    EXPECT_FALSE(DeleteReportPage(report, 0));
    EXPECT_EQ(report.Pages.size(), 1u);
}

TEST_F(Pages, TabsNameTheSubreportOfTheirPage)
{
    // Both subreports aim at page 2, and its tab shows the name of the one on the earlier page.
    // Every other tab shows resource text 55004 followed by the 1-based page number.
    sub(0, 2, "Детали");
    sub(1, 2, "Другой");
    EXPECT_EQ(PageTabTexts(report), (QStringList{reports::GetResourceText(55004) + "1",
                                                 reports::GetResourceText(55004) + "2", "Детали",
                                                 reports::GetResourceText(55004) + "4"}));
}

} // namespace

namespace {

// The password is set only when typed twice alike; the box then stays on.
TEST(ReportOptions, ThePasswordIsAskedTwice)
{
    struct Case {
        const char *name;
        bool hadPassword;
        bool box;
        // The answers to the successive prompts, where nullopt means the prompt was cancelled.
        std::vector<std::optional<QString>> answers;
        bool flag;
        QString password;
        // How many times the password was asked for.
        size_t asked;
    };
    const Case cases[] = {
        {"typed twice alike", false, true, {"тайна", "тайна"}, true, "тайна", 2},
        {"second differs", false, true, {"тайна", "тайно"}, false, "", 2},
        {"second cancelled", false, true, {"тайна", std::nullopt}, false, "", 2},
        {"first cancelled", false, true, {std::nullopt}, false, "", 1},
        {"kept when it was set", true, true, {}, true, "old", 0},
        {"box off clears it", true, false, {}, false, "", 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        reports::ReportLibrary lib;
        TfrReport report(lib);
        if (k.hadPassword) {
            report.ReportPasswordFlag = 1;
            report.ReportPassword = "old";
        }
        ReportOptionsFields f = FillReportOptions(report, 0);
        // The options box starts checked exactly when the report already has a password.
        EXPECT_EQ(f.Password, k.hadPassword);
        f.Password = k.box;
        f.Name = "Акт";
        std::vector<bool> confirmations;
        // The callback is given false for the first prompt and true for the confirming one.
        // Because at() throws when more prompts come than there are answers, an extra prompt fails
        // the case.
        const bool flag = ApplyReportOptions(report, f, [&](bool confirmation) {
            confirmations.push_back(confirmation);
            return k.answers.at(confirmations.size() - 1);
        });
        EXPECT_EQ(flag, k.flag);
        EXPECT_EQ(report.ReportPasswordFlag != 0, k.flag);
        EXPECT_EQ(report.ReportPassword, k.password);
        EXPECT_EQ(confirmations.size(), k.asked);
        if (k.asked == 2)
            EXPECT_EQ(confirmations, (std::vector<bool>{false, true}));
        EXPECT_EQ(report.ReportName, "Акт");
    }
}

} // namespace
