// The band dialogs: the data text of data bands and cross data bands as they
// show and store it, the band type dialog's buttons, and the dialogs driven
// through the answer service.

#include "reportdesigner/BandDialogs.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/Components.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"

#include "support/ScriptedAnswers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;
using reports::BandView;
using reports::GetResourceText;

// Builds a band of the given type and name and moves it into the page; the pointer that Add
// returns is cast back to BandView because the object passed in was made as one.
BandView *addBand(reports::Page &page, int type, const QString &name)
{
    auto band = std::make_unique<BandView>();
    band->SetBandType(type);
    band->Name = name;
    return static_cast<BandView *>(page.Add(std::move(band)));
}

TEST(CrossBandText, SourcesOfTheSpannedBands)
{
    // Each case gives the stored text, the band asked for and the source it should get. Band names
    // match without regard to case, and the last ";" may be missing. XMasterData1 does not match
    // MasterData1, so the whole name must match. A band that is not named gets "0", and so does an
    // empty text. A text with no "=" is the source of every band.
    const struct {
        const char *text, *band, *source;
    } cases[] = {
        {"MasterData1=Table1;", "MasterData1", "Table1"},
        {"masterdata1=Table1;", "MasterData1", "Table1"},
        {"MasterData1=Table1;DetailData1=5;", "DetailData1", "5"},
        {"MasterData1=Table1", "MasterData1", "Table1"},
        {"XMasterData1=Table2;MasterData1=Table1;", "MasterData1", "Table1"},
        {"MasterData1=Table1;", "DetailData1", "0"},
        {"Table1", "DetailData1", "Table1"},
        {"", "MasterData1", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(crossSourceOf(QString::fromUtf8(c.text), QString::fromUtf8(c.band)), QString::fromUtf8(c.source))
            << c.text << " / " << c.band;
    // crossText writes the pairs in the order given, each as name=source followed by ";",
    // including the last one.
    EXPECT_EQ(crossText({{"MasterData1", "Table1"}, {"DetailData1", "0"}}),
              QStringLiteral("MasterData1=Table1;DetailData1=0;"));
}

TEST(CrossBandText, OnlyBandsACrossBandSpans)
{
    reports::ReportLibrary library;
    reports::Page page(library);
    // One band of every type, named after its type number, so the list of names spannableBands
    // returns reads as the list of types it accepts, in page order.
    for (int type = 0; type < kBandTypeCount; ++type)
        addBand(page, type, QStringLiteral("B%1").arg(type));
    QStringList spanned;
    for (BandView *b : spannableBands(page))
        spanned << b->Name;
    EXPECT_EQ(spanned, (QStringList{"B4", "B5", "B6", "B7", "B8", "B9", "B10", "B11", "B12", "B14", "B15", "B16",
                                    "B17", "B21"}));
}

// A library with one container component whose child "Table1" is bound to dataset_, and a
// dictionary that offers that child under its shown name. dictionary_ is built from library_, so
// library_ has to be declared first.
class BandSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A report data source "Table1" of a form, shown as "Участки".
        reports::Component *form = library_.Components.AddContainer(QStringLiteral("BandSourceForm"));
        form->Add(QStringLiteral("Table1"))->ReportDataset = &dataset_;
        // The key is the component name and the child name joined by a dot; the value is the name
        // the dialogs list.
        dictionary_.BandDatasources.SetVariable(QStringLiteral("BandSourceForm.Table1"), QStringLiteral("Участки"));
    }
    reports::ReportLibrary library_;
    reports::UserDataset dataset_;
    reports::DataDictionary dictionary_{library_};
};

TEST_F(BandSourceTest, ChoicesOfADataBand)
{
    // The list holds two fixed resource texts, then each name the dictionary shows for its band
    // data sources.
    EXPECT_EQ(sourceChoiceList(&dictionary_),
              (QStringList{GetResourceText(55076), GetResourceText(55333), QStringLiteral("Участки")}));
    // A number as the source text makes a virtual source with that many rows, and the number is
    // kept in count.
    const SourceChoice virtualOne = sourceChoiceOf(QStringLiteral("25"), &dictionary_);
    EXPECT_TRUE(virtualOne.isVirtual);
    EXPECT_EQ(virtualOne.count, QStringLiteral("25"));
    EXPECT_EQ(virtualOne.shown, QStringLiteral("Виртуальный"));
    EXPECT_EQ(sourceChoiceOf(QStringLiteral("BandSourceForm.Table1"), &dictionary_).shown, QStringLiteral("Участки"));
    // A source the dictionary does not offer is shown as the template names
    // it (the dialogs add it to their choices), not as "[Нет]".
    EXPECT_EQ(sourceChoiceOf(QStringLiteral("Gone"), &dictionary_).shown, QStringLiteral("Gone"));
    EXPECT_EQ(sourceChoiceOf(QString(), &dictionary_).shown, QStringLiteral("[Нет]"));
    // "0" counts as no source, the same as an empty text.
    EXPECT_EQ(sourceChoiceOf(QStringLiteral("0"), &dictionary_).shown, QStringLiteral("[Нет]"));
    // The way back: a shown dictionary name gives the qualified name and ignores the count, while
    // the virtual entry gives the count itself.
    EXPECT_EQ(sourceTextOf(QStringLiteral("Участки"), QStringLiteral("1"), &dictionary_),
              QStringLiteral("BandSourceForm.Table1"));
    EXPECT_EQ(sourceTextOf(QStringLiteral("Виртуальный"), QStringLiteral("12"), &dictionary_), QStringLiteral("12"));
    // "[Нет]" is stored as it stands, as templates have it.
    EXPECT_EQ(sourceTextOf(QStringLiteral("[Нет]"), QStringLiteral("1"), &dictionary_), QStringLiteral("[Нет]"));
}

TEST_F(BandSourceTest, DataBandEditor)
{
    BandView band;
    band.SetBandType(reports::btMasterData);
    band.DisplayFormatText = QStringLiteral("25");
    // Counts the calls to BeforeChange, so the test sees that the hook runs once for an accepted
    // edit and never for a cancelled one.
    int changes = 0;
    {
        testsupport::ScriptedAnswers answers;
        // Answers the dialog that ShowEditor opens. It checks that the virtual source is shown
        // with its count, then picks row 2, the dictionary's source, which disables the count
        // field because that source is not virtual.
        answers.dialog([](QDialog &d) {
            auto &editor = dynamic_cast<TfrBandEditorForm &>(d);
            EXPECT_EQ(editor.LB1->currentItem()->text(), QStringLiteral("Виртуальный"));
            EXPECT_EQ(editor.Edit1->text(), QStringLiteral("25"));
            EXPECT_TRUE(editor.Edit1->isEnabled());
            editor.LB1->setCurrentRow(2);
            EXPECT_FALSE(editor.Edit1->isEnabled());
            return platform::mrOk;
        });
        TfrBandEditorForm editor(&dictionary_);
        editor.BeforeChange = [&] { ++changes; };
        EXPECT_EQ(editor.ShowEditor(&band), platform::mrOk);
    }
    EXPECT_EQ(band.DisplayFormatText, QStringLiteral("BandSourceForm.Table1"));
    EXPECT_EQ(changes, 1);
    {
        testsupport::ScriptedAnswers answers;
        // Cancel must leave both the stored text and the change counter as they were.
        answers.dialog([](QDialog &) { return platform::mrCancel; });
        TfrBandEditorForm editor(&dictionary_);
        editor.BeforeChange = [&] { ++changes; };
        editor.ShowEditor(&band);
    }
    EXPECT_EQ(band.DisplayFormatText, QStringLiteral("BandSourceForm.Table1"));
    EXPECT_EQ(changes, 1);
}

// A band whose source the dictionary does not list (the program's data set
// named otherwise, or not there now) shows it selected, and OK keeps it;
// choosing another entry still changes it.
TEST_F(BandSourceTest, AnUnlistedSourceIsShownAndKept)
{
    const struct {
        const char *text;
        // A row of -1 means the preselected entry is accepted unchanged.
        int row; // chosen in the dialog; -1: left as shown
        const char *stored;
    } cases[] = {
        {"frQuerySQL", -1, "frQuerySQL"},
        {"Start.frQuerySQL", -1, "Start.frQuerySQL"},
        {"[Нет]", -1, "[Нет]"},
        {"", -1, ""},
        {"frQuerySQL", 2, "BandSourceForm.Table1"},
        {"frQuerySQL", 0, "[Нет]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        BandView band;
        band.SetBandType(reports::btMasterData);
        band.DisplayFormatText = QString::fromUtf8(c.text);
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &editor = dynamic_cast<TfrBandEditorForm &>(d);
            // An empty C string (first char zero) is shown under the first fixed choice; any other
            // text is shown as it stands.
            const QString shown = c.text[0] ? QString::fromUtf8(c.text) : GetResourceText(55076);
            EXPECT_EQ(editor.LB1->currentItem()->text(), shown);
            // MatchFixedString compares without case. One hit means an unlisted source is added
            // once and does not duplicate an entry already in the list, such as "[Нет]".
            EXPECT_EQ(editor.LB1->findItems(shown, Qt::MatchFixedString).size(), 1);
            if (c.row >= 0)
                editor.LB1->setCurrentRow(c.row);
            return platform::mrOk;
        });
        TfrBandEditorForm editor(&dictionary_);
        EXPECT_EQ(editor.ShowEditor(&band), platform::mrOk);
        EXPECT_EQ(band.DisplayFormatText, QString::fromUtf8(c.stored));
    }
}

TEST_F(BandSourceTest, CrossBandEditor)
{
    reports::Page page(library_);
    addBand(page, reports::btPageHeader, QStringLiteral("PageHeader1"));
    addBand(page, reports::btMasterData, QStringLiteral("MasterData1"));
    BandView *cross = addBand(page, reports::btCrossData, QStringLiteral("CrossData1"));
    // A text with no "=" applies to every spanned band, so MasterData1 opens showing the
    // dictionary's name for it.
    cross->DisplayFormatText = QStringLiteral("BandSourceForm.Table1"); // the older single source
    {
        testsupport::ScriptedAnswers answers;
        answers.dialog([](QDialog &d) {
            auto &editor = dynamic_cast<TfrVBandEditorForm &>(d);
            // Only MasterData1 is offered; the page header is not a band a cross band spans.
            EXPECT_EQ(editor.LB1->count(), 1);
            EXPECT_EQ(editor.LB1->item(0)->text(), QStringLiteral("MasterData1: ") + GetResourceText(55082));
            EXPECT_EQ(editor.CB1->currentText(), QStringLiteral("Участки"));
            // Entry 1 with the count 7 stores the count as MasterData1's source, and the text is
            // rewritten in the name=source form.
            editor.CB1->setCurrentIndex(1);
            editor.Edit1->setText(QStringLiteral("7"));
            return platform::mrOk;
        });
        TfrVBandEditorForm editor(&dictionary_, &page);
        EXPECT_EQ(editor.ShowEditor(cross), platform::mrOk);
    }
    EXPECT_EQ(cross->DisplayFormatText, QStringLiteral("MasterData1=7;"));

    // Sources the dictionary does not list, and none ("0"), are shown and
    // kept by OK.
    addBand(page, reports::btDetailData, QStringLiteral("DetailData1"));
    cross->DisplayFormatText = QStringLiteral("MasterData1=frQuerySQL;DetailData1=0;");
    {
        testsupport::ScriptedAnswers answers;
        answers.dialog([](QDialog &d) {
            auto &editor = dynamic_cast<TfrVBandEditorForm &>(d);
            EXPECT_EQ(editor.CB1->currentText(), QStringLiteral("frQuerySQL"));
            // Moving to DetailData1's row shows its "0" under the first fixed choice.
            editor.LB1->setCurrentRow(1);
            EXPECT_EQ(editor.CB1->currentText(), GetResourceText(55076));
            return platform::mrOk;
        });
        TfrVBandEditorForm editor(&dictionary_, &page);
        EXPECT_EQ(editor.ShowEditor(cross), platform::mrOk);
    }
    EXPECT_EQ(cross->DisplayFormatText, QStringLiteral("MasterData1=frQuerySQL;DetailData1=0;"));

    // Without a band to span nothing is shown.
    reports::Page bare(library_);
    BandView *lone = addBand(bare, reports::btCrossData, QStringLiteral("CrossData1"));
    // No dialog is scripted: with nothing to span, ShowEditor returns mrCancel without asking.
    testsupport::ScriptedAnswers none;
    TfrVBandEditorForm editor(&dictionary_, &bare);
    EXPECT_EQ(editor.ShowEditor(lone), platform::mrCancel);
}

TEST(BandTypesDialog, OnlyTheEnabledTypesAndTheFirstChosen)
{
    reports::ReportLibrary library;
    std::array<bool, kBandTypeCount> enabled;
    enabled.fill(true);
    // Types 0 to 2 are switched off, so type 3, the first enabled one, is chosen when the form
    // opens.
    enabled[0] = enabled[1] = enabled[2] = false;
    TfrBandTypesForm form(enabled);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Новая секция"));
    EXPECT_EQ(form.SelectedTyp, 3);
    EXPECT_TRUE(form.Buttons[3]->isChecked());
    EXPECT_FALSE(form.Buttons[2]->isEnabled());
    EXPECT_EQ(form.Buttons[5]->text(), GetResourceText(55082));
    // Two columns: 0 to 10 on the left, 11 to 21 on the right, 20 apart.
    EXPECT_EQ(form.Buttons[10]->x(), 12);
    EXPECT_EQ(form.Buttons[11]->y(), 20);
    EXPECT_EQ(form.Buttons[21]->y(), 220);
    EXPECT_GT(form.Buttons[11]->x(), form.Buttons[10]->x() + 40);
    // A click on a button sets SelectedTyp to that button's type.
    form.Buttons[16]->click();
    EXPECT_EQ(form.SelectedTyp, 16);

    enabled.fill(false);
    TfrBandTypesForm empty(enabled);
    // With no type enabled nothing is chosen, and SelectedTyp stays -1.
    EXPECT_EQ(empty.SelectedTyp, -1);
}

} // namespace
