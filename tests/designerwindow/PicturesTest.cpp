// The pictures the designer's windows show: the entries of the pickers, the
// field wizard, the printer list and the data-source choices carry their
// icons; the object pop-up's clipboard items their toolbar pictures; the
// highlight dialog's colour buttons their colours; the picture editor's
// box is white.

#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reportdesigner/OptionsDialogs.h"
#include "reportdesigner/core/Formatting.h"
#include "platform/db/MemoryTable.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "support/ScriptedAnswers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace reportdesigner;
namespace db = platform::db;

// The entries of a list without a picture, from the first one to look at.
QStringList withoutIcon(const QListWidget &list, int from = 0)
{
    // Collects the texts of the entries whose icon is null, starting at index `from`, so an empty
    // result means every entry looked at has a picture; an empty list, or a `from` at or past the
    // end, also gives an empty result, which is why the test checks the count separately.
    QStringList missing;
    for (int i = from; i < list.count(); ++i)
        if (list.item(i)->icon().isNull())
            missing << list.item(i)->text();
    return missing;
}

// The same check for a combo box, reading each entry's icon and text by index.
QStringList withoutIcon(const QComboBox &box, int from = 0)
{
    QStringList missing;
    for (int i = from; i < box.count(); ++i)
        if (box.itemIcon(i).isNull())
            missing << box.itemText(i);
    return missing;
}

// A report of a form with a table, its band data source and a category of
// variables, as the library's current report.
class PicturesTest : public ::testing::Test {
protected:
    // Registry root and designer unit come first; the form then gets Table1 over table_, and
    // frTable1 over source_, which reads table_, so the pickers have a data set with fields to
    // list.
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\PicturesTest"));
        InitDesignerUnit(library_);
        reports::Component *form = library_.Components.AddContainer(QStringLiteral("Form1"));
        form->Add(QStringLiteral("Table1"))->DataSet = &table_;
        source_.SetDataSet(&table_);
        form->Add(QStringLiteral("frTable1"))->ReportDataset = &source_;
        report_.Owner = form;
        // Two variables so the variables window has a category with entries to show.
        dictionary().Variables.SetVariable(QStringLiteral(" Участок"), reports::Variant(QString()));
        dictionary().Variables.SetVariable(QStringLiteral("Площадь"), reports::Variant(QStringLiteral("1")));
        auto page = std::make_unique<reports::Page>(library_);
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(40, 28, 80, 16);
        // The page owns the memo; memo_ keeps the pointer Add returns and stays valid while
        // report_ holds the page.
        memo_ = static_cast<reports::MemoView *>(page->Add(std::move(memo)));
        report_.Pages.push_back(std::move(page));
        // Set last, once the report is complete, so the windows built in the tests find the form,
        // its data sets and the dictionary through the library's current report.
        library_.State.CurrentReport = &report_;
    }
    void TearDown() override
    {
        // Undone before the members are destroyed, so neither the library state nor its components
        // still point at report_, table_ or source_.
        library_.State.CurrentReport = nullptr;
        library_.Components.Clear();
    }
    // The variables live on the dictionary's DataDictionary type, so the base pointer is cast to
    // reach them.
    reports::DataDictionary &dictionary() { return *dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get()); }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    // Two fields, a string of 20 characters and a float, so the field lists have entries.
    db::MemoryTable table_{db::FieldDefs{{QStringLiteral("Name"), db::FieldType::String, 20, 0},
                                         {QStringLiteral("Sum"), db::FieldType::Float, 0, 0}}};
    reports::DBDataSet source_;
    reports::MemoView *memo_ = nullptr;
};

TEST_F(PicturesTest, TheListsEntriesHaveTheirIcons)
{
    TfrFieldsForm picker(library_);
    // A data set and a category are selected before the lists are read, so the fields and
    // variables lists that follow the selection have entries.
    picker.DatasetsLB->setCurrentRow(0);
    TfrVarForm variables(library_);
    variables.CategoryLB->setCurrentRow(0);
    // Registered before TfrFuncForm is built, so the functions list has at least this entry.
    reports::AddFunctionDesc(library_, nullptr, QStringLiteral("MAXNUM"), QStringLiteral("Математические"),
                             QStringLiteral("MAXNUM(<X>, <Y>)/Большее из двух чисел."));
    TfrFuncForm functions(library_);
    TfrInsertFieldsForm wizard(library_);
    TfrDocOptForm options(QStringList{QStringLiteral("Принтер 1"), QStringLiteral("Принтер 2")});
    TfrBandEditorForm band(&dictionary());
    // Each entry reads its list through lambdas, so missing entries and count are taken only
    // inside the loop.
    const struct {
        const char *what;
        std::function<QStringList()> missing;
        std::function<int()> count;
    } lists[] = {
        {"picker: data sets", [&] { return withoutIcon(*picker.DatasetsLB); }, [&] { return picker.DatasetsLB->count(); }},
        {"picker: fields", [&] { return withoutIcon(*picker.FieldsLB); }, [&] { return picker.FieldsLB->count(); }},
        {"variables: categories", [&] { return withoutIcon(*variables.CategoryLB); },
         [&] { return variables.CategoryLB->count(); }},
        {"variables: variables", [&] { return withoutIcon(*variables.VarLB); }, [&] { return variables.VarLB->count(); }},
        {"functions", [&] { return withoutIcon(*functions.FuncLB); }, [&] { return functions.FuncLB->count(); }},
        {"field wizard: data sets", [&] { return withoutIcon(*wizard.DatasetCB); },
         [&] { return wizard.DatasetCB->count(); }},
        {"field wizard: fields", [&] { return withoutIcon(*wizard.FieldsL); }, [&] { return wizard.FieldsL->count(); }},
        {"printers", [&] { return withoutIcon(*options.LB1); }, [&] { return options.LB1->count(); }},
        // "[Нет]" stands alone.
        {"data sources", [&] { return withoutIcon(*band.LB1, 1); }, [&] { return band.LB1->count(); }},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.what);
        // A positive count keeps an empty list from passing merely because nothing is missing.
        EXPECT_GT(l.count(), 0);
        EXPECT_EQ(l.missing(), QStringList());
    }
}

TEST_F(PicturesTest, ThePopupsClipboardItemsShowTheirPictures)
{
    testsupport::ScriptedAnswers answers;
    // Answers the designer that DesignReport opens: Memo1 is selected and the pop-up prepared
    // before its clipboard actions are looked up by object name.
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.SelectObject(QStringLiteral("Memo1"));
        w.Editors().Popup1Popup();
        for (const char *name : {"N2", "N1", "N3", "N16"}) {
            const QAction *item = w.Editors().Popup1->findChild<QAction *>(QString::fromLatin1(name));
            // The null test comes first, so a missing action fails the check instead of being
            // dereferenced.
            EXPECT_TRUE(item && !item->icon().isNull()) << name;
        }
        w.ExitBClick();
        return w.result();
    });
    report_.DesignReport();
}

TEST_F(PicturesTest, TheHighlightColourButtonsShowTheirColours)
{
    const struct {
        std::uint32_t font, fill;
    } cases[] = {{0x0000FF, 0x00FFFF}, {0x008000, reports::clNone}};
    for (const auto &c : cases) {
        memo_->Highlight.FontColor = c.font;
        memo_->Highlight.FillColor = c.fill;
        // Started at 1, a value neither case expects, so the checks fail if the dialog never
        // shows.
        std::uint32_t shownFont = 1, shownFill = 1;
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &h = dynamic_cast<TfrHilightForm &>(d);
            // Each button's icon is rendered at 32×16 and ColorOfGlyph reads the colour it shows.
            shownFont = ColorOfGlyph(h.SpeedButton1->icon().pixmap(32, 16).toImage());
            shownFill = ColorOfGlyph(h.SpeedButton2->icon().pixmap(32, 16).toImage());
            // Cancel ends the dialog without applying anything, so each case starts from its own
            // colours.
            return platform::mrCancel;
        });
        TfrHilightForm dialog(library_);
        dialog.ShowEditor(*memo_);
        EXPECT_EQ(shownFont, c.font);
        EXPECT_EQ(shownFill, c.fill);
    }
}

TEST_F(PicturesTest, ThePictureEditorsBoxIsWhite)
{
    // Shown and its events processed, so the box is laid out and painted before it is grabbed.
    TfrGEditorForm editor;
    editor.show();
    QApplication::processEvents();
    const QImage box = editor.PB1->grab().toImage();
    ASSERT_FALSE(box.isNull());
    // Pixels 4 in from two opposite corners, inside any frame, must both be white.
    EXPECT_EQ(QColor(box.pixel(4, 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(box.pixel(box.width() - 4, box.height() - 4)), QColor(Qt::white));
}

} // namespace
