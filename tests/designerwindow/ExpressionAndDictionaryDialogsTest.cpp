// The expression builder with its pickers, the dictionary editor and the
// object dialogs as windows on the offscreen platform, answered by the
// scripted answer service.

#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/DictionaryEditor.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reportdesigner/core/ExpressionBuilderLogic.h"
#include "platform/db/MemoryTable.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace reportdesigner;
namespace db = platform::db;

namespace {

class BuilderDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the component list first drops any container a previous test left in the shared
        // list, so Form1 and its two tables are the only data sources the dialogs can find.
        lib.Components.Clear();
        form = lib.Components.AddContainer(QStringLiteral("Form1"));
        // One in-memory table with a string field Name of size 20, a float field Sum and a single
        // row; both components below point at it, so either data set offers the same two fields.
        table = std::make_unique<db::MemoryTable>(
            db::FieldDefs{{QStringLiteral("Name"), db::FieldType::String, 20, 0},
                          {QStringLiteral("Sum"), db::FieldType::Float, 0, 0}},
            std::vector<std::vector<QVariant>>{{QStringLiteral("Иванов"), 12.5}});
        form->Add(QStringLiteral("Table1"))->DataSet = table.get();
        form->Add(QStringLiteral("Table2"))->DataSet = table.get();
        // Owning the report by the form, and making it the library's current report, lets the
        // dialogs built on lib reach the report's dictionary and the form's data sets; TearDown
        // clears the pointer because the report dies with the fixture.
        report.Owner = form;
        lib.State.CurrentReport = &report;
        // Resets the picker's remembered data set, which the first test shows carrying from one
        // picker to the next, so no earlier test decides where a picker starts.
        pickerMemory() = {};
    }
    void TearDown() override
    {
        lib.State.CurrentReport = nullptr;
        lib.Components.Clear();
    }
    // The dictionary is reached through the report each time, so the edits a dialog makes show
    // here without holding a copy.
    reports::DataDictionary &dict() { return *reports::FileDictionary(report); }

    // Picks a field in the field picker.
    static testsupport::ScriptedAnswers::DialogHandler pickField(const QString &dataset, const QString &field)
    {
        // Items are matched by exact text; if nothing matches, value(0) yields a null item and
        // nothing is selected, so a wrong name shows up as a failed expectation rather than a
        // crash in the handler.
        return [dataset, field](QDialog &d) {
            auto &f = dynamic_cast<TfrFieldsForm &>(d);
            f.DatasetsLB->setCurrentItem(f.DatasetsLB->findItems(dataset, Qt::MatchExactly).value(0));
            f.FieldsLB->setCurrentItem(f.FieldsLB->findItems(field, Qt::MatchExactly).value(0));
            return static_cast<int>(platform::mrOk);
        };
    }

    reports::ReportLibrary lib;
    reports::Component *form = nullptr;
    std::unique_ptr<db::MemoryTable> table;
    reports::TfrReport report{lib};
};

// Handlers are consumed in queue order: the builder's field button opens the picker, and the
// picker's answer reaches the builder's text wrapped in brackets with the field name in quotes.
TEST_F(BuilderDialogsTest, FieldFromTheBuilderArrivesQuotedAndThePickerRemembersTheDataset)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &builder = dynamic_cast<TfrExprForm &>(d);
        builder.InsDBBtn->click();
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog(pickField(QStringLiteral("Table1"), QStringLiteral("Name")));
    QString text;
    // With a null parent and empty starting text, the expression is only the inserted field, so
    // the whole result can be compared.
    ASSERT_TRUE(EditExpression(lib, nullptr, text));
    EXPECT_EQ(text, QStringLiteral("[Table1.\"Name\"]"));

    // The second use starts on the data set chosen the first time.
    answers.dialog(pickField(QStringLiteral("Table2"), QStringLiteral("Sum")));
    // This second handler belongs to the second picker, which should open on Table2 because the
    // first picker chose it; it cancels, so the second Execute's result is not checked.
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrFieldsForm &>(d);
        EXPECT_EQ(f.DatasetsLB->currentItem()->text(), QStringLiteral("Table2"));
        return static_cast<int>(platform::mrCancel);
    });
    TfrFieldsForm first(lib);
    ASSERT_EQ(first.Execute(), platform::mrOk);
    // The picker's own result carries the quotes but no brackets.
    EXPECT_EQ(first.Result, QStringLiteral("Table2.\"Sum\""));
    TfrFieldsForm second(lib);
    second.Execute();
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(BuilderDialogsTest, OperatorsVariablesAndFunctionsAreInsertedAtTheCaret)
{
    // The leading space marks a category: the dictionary later stores the editor's new category as
    // " Category1", so here Итог falls under the category Итоги.
    dict().Variables.SetVariable(QStringLiteral(" Итоги"), QString());
    dict().Variables.SetVariable(QStringLiteral("Итог"), QStringLiteral("1"));
    // The registries are reset before the two descriptions are added; each description is the
    // signature, a slash, then its text.
    reports::resetRegistries(lib);
    reports::AddFunctionDesc(lib, nullptr, QStringLiteral("MAXNUM"), QStringLiteral("Математические"),
                             QStringLiteral("MAXNUM(<Число1>, <Число2>)/Большее из двух"));
    reports::AddFunctionDesc(lib, nullptr, QStringLiteral("PI"), QStringLiteral("Математические"),
                             QStringLiteral("PI/Число пи"));

    testsupport::ScriptedAnswers answers;
    // The system category with nothing selected gives "PAGE#".
    answers.dialog([](QDialog &d) {
        auto &v = dynamic_cast<TfrVarForm &>(d);
        // Two categories, the dictionary's Итоги and the system variables, so row 1 is the system
        // one.
        EXPECT_EQ(v.CategoryLB->count(), 2);
        v.CategoryLB->setCurrentRow(1);
        v.VarLB->clearSelection();
        return static_cast<int>(platform::mrOk);
    });
    // The dictionary variable: quoted for its Cyrillic letters.
    answers.dialog([](QDialog &d) {
        auto &v = dynamic_cast<TfrVarForm &>(d);
        // The second variable picker reopens on the category used the first time.
        EXPECT_EQ(v.CategoryLB->currentItem()->text(), QStringLiteral("Системные переменные"));
        v.CategoryLB->setCurrentRow(0);
        v.VarLB->setCurrentRow(0);
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrFuncForm &>(d);
        f.FuncLB->setCurrentItem(f.FuncLB->findItems(QStringLiteral("MAXNUM"), Qt::MatchExactly).value(0));
        // Only the part of the description before the slash is shown as the function's signature.
        EXPECT_EQ(f.FuncLabel->text(), QStringLiteral("MAXNUM(<Число1>, <Число2>)"));
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &a = dynamic_cast<TfrFuncArgForm &>(d);
        // MAXNUM's signature has two parameters, so only the first two argument boxes are enabled.
        EXPECT_TRUE(a.Args[1]->isEnabled());
        EXPECT_FALSE(a.Args[2]->isEnabled());
        a.Args[0]->setEditText(QStringLiteral("1"));
        a.Args[1]->setEditText(QStringLiteral("2"));
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrFuncForm &>(d);
        f.FuncLB->setCurrentItem(f.FuncLB->findItems(QStringLiteral("PI"), Qt::MatchExactly).value(0));
        return static_cast<int>(platform::mrOk);
    });
    // Five dialogs are queued: two variable pickers, the function list, MAXNUM's argument form and
    // the function list again; no argument form is queued for PI, whose description has no
    // parameter list.
    TfrExprForm builder(lib);
    builder.InsertVariable();
    builder.findChild<QPushButton *>(QStringLiteral("Op_+"))->click();
    builder.InsertVariable();
    builder.findChild<QPushButton *>(QStringLiteral("Op_<>"))->click();
    builder.InsertFunction();
    builder.findChild<QPushButton *>(QStringLiteral("Op_*"))->click();
    builder.InsertFunction();
    EXPECT_EQ(builder.Text(), QStringLiteral("[PAGE#]+ [Итог]<> MAXNUM(1, 2)* PI"));
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(BuilderDialogsTest, CancelledDictionaryEditorLeavesTheDictionaryAndOkTakesTheEdits)
{
    dict().Variables.SetVariable(QStringLiteral(" Итоги"), QString());
    dict().Variables.SetVariable(QStringLiteral("Сумма"), QStringLiteral("Table1.\"Name\""));
    testsupport::TempFolder dir;
    const QString file = dir.file(QStringLiteral("d.frd"));
    // The dictionary is compared as saved bytes, so a cancelled edit that left any trace in it
    // would change the file.
    ASSERT_TRUE(dict().SaveToFile(file));
    const auto bytes = [&file] {
        QFile f(file);
        // An unreadable file gives empty bytes, which cannot equal a real save.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrDictForm &>(d);
        // The variable's field value selects its data set and field.
        f.VarTree->setCurrentItem(f.VarTree->topLevelItem(0)->child(0));
        EXPECT_EQ(f.ValCombo->currentText(), QStringLiteral("Table1"));
        EXPECT_EQ(f.ValList->currentItem()->text(), QStringLiteral("Name"));
        // The window as the user sees it, kept among the test artefacts.
        f.grab().save(QDir(testsupport::artefactFolder(QStringLiteral("designerwindow")))
                          .filePath(QStringLiteral("dictionary.png")));
        // Several edits of the tree and the alias lists, all thrown away by Cancel.
        f.NewCategory();
        f.NewVariable();
        f.DeleteNode();
        f.MoveAllRight(0);
        return static_cast<int>(platform::mrCancel);
    });
    {
        // The editor lives only in this block, so the comparison below runs after it is gone.
        TfrDictForm editor(lib, dict());
        EXPECT_EQ(editor.Execute(), platform::mrCancel);
    }
    ASSERT_TRUE(dict().SaveToFile(file));
    EXPECT_EQ(bytes(), before);

    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrDictForm &>(d);
        f.VarTree->setCurrentItem(f.VarTree->topLevelItem(0)->child(0));
        // Choosing the combo's last entry and row 8 of its list, then confirming, sets Сумма's
        // value to TOTALPAGES, as checked below.
        f.ValCombo->setCurrentIndex(f.ValCombo->count() - 1);
        f.ValList->setCurrentRow(8);
        f.ValueChosen();
        // Moving the first data set into the alias tree adds one alias entry named Table1.
        f.AllTablesLB->setCurrentRow(0);
        f.MoveRight(0);
        return static_cast<int>(platform::mrOk);
    });
    TfrDictForm editor(lib, dict());
    EXPECT_EQ(editor.Execute(), platform::mrOk);
    EXPECT_EQ(dict().Variables.GetVariable(QStringLiteral("Сумма")).toString(), QStringLiteral("TOTALPAGES"));
    EXPECT_EQ(dict().FieldAliases.Count(), 1);
    EXPECT_EQ(dict().FieldAliases.GetName(0), QStringLiteral("Table1"));
}

TEST_F(BuilderDialogsTest, AliasPagesExcludeFieldsAndMoveDatasets)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrDictForm &>(d);
        // Both components of Form1 start in the left list.
        EXPECT_EQ(f.AllTablesLB->count(), 2);
        // ">>" then "<<" gives the lists back as they were.
        f.MoveAllRight(0);
        EXPECT_EQ(f.AllTablesLB->count(), 0);
        // Top-level item 0 of the alias tree holds the data sets moved into it.
        EXPECT_EQ(f.FieldAliasesTree->topLevelItem(0)->childCount(), 2);
        f.MoveAllLeft(0);
        EXPECT_EQ(f.AllTablesLB->count(), 2);
        EXPECT_EQ(f.FieldAliasesTree->topLevelItem(0)->childCount(), 0);

        // Table1 into the tree, its alias typed, its field Sum excluded and
        // included again, its field Name excluded.
        f.AllTablesLB->setCurrentRow(0);
        f.MoveRight(0);
        QTreeWidgetItem *ds = f.FieldAliasesTree->topLevelItem(0)->child(0);
        ds->setExpanded(true);
        EXPECT_EQ(ds->childCount(), 2);
        f.FieldAliasesTree->setCurrentItem(ds);
        // setText does not mark a QLineEdit as modified, so the flag is set as typing would; the
        // alias reaches the item's label once the current item moves to the field.
        f.Edit1->setText(QStringLiteral("Клиенты"));
        f.Edit1->setModified(true);
        f.FieldAliasesTree->setCurrentItem(ds->child(1));
        EXPECT_EQ(ds->text(0), QStringLiteral("Table1 {Клиенты}"));
        EXPECT_EQ(ds->child(1)->text(0), QStringLiteral("Sum"));
        // Two clicks exclude Sum and include it again, which leaves no entry for Table1.Sum at
        // all.
        f.CB1->click();
        f.CB1->click();
        f.FieldAliasesTree->setCurrentItem(ds->child(0));
        // Excluding Name is stored as an entry Table1.Name with an empty value.
        f.CB1->click();
        // Band page: a data source with an alias.
        return static_cast<int>(platform::mrOk);
    });
    TfrDictForm editor(lib, dict());
    editor.Execute();
    // Two entries: Table1 with its alias and the exclusion of Table1.Name; Table2 was never moved.
    EXPECT_EQ(dict().FieldAliases.Count(), 2);
    EXPECT_EQ(dict().FieldAliases.GetVariable(QStringLiteral("Table1")).toString(), QStringLiteral("Клиенты"));
    EXPECT_EQ(dict().FieldAliases.IndexOf(QStringLiteral("Table1.Sum")), -1);
    const reports::Variant *name = dict().FieldAliases.Find(QStringLiteral("Table1.Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->toString().isEmpty());
    // Data sets are listed under their aliases, and only aliased ones appear.
    EXPECT_EQ(dict().GetDatasetList(), QStringList{QStringLiteral("Клиенты")});
}

TEST_F(BuilderDialogsTest, EmptyDictionaryShowsThePlaceholder)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrDictForm &>(d);
        EXPECT_EQ(f.VarTree->topLevelItemCount(), 1);
        // With no variables, the tree shows a single placeholder item and the expression box is
        // disabled.
        EXPECT_EQ(f.VarTree->topLevelItem(0)->text(0), QStringLiteral("[Нет]"));
        EXPECT_FALSE(f.ExprCB->isEnabled());
        f.NewVariable(); // with only the placeholder: a category
        EXPECT_EQ(f.VarTree->topLevelItem(0)->text(0), QStringLiteral("Category1"));
        return static_cast<int>(platform::mrOk);
    });
    TfrDictForm editor(lib, dict());
    editor.Execute();
    // Stored with the leading space that marks a category.
    EXPECT_EQ(dict().Variables.GetName(0), QStringLiteral(" Category1"));
}

TEST_F(BuilderDialogsTest, ObjectDialogsWriteTheirObjectOnlyOnOk)
{
    testsupport::ScriptedAnswers answers;
    // Restrictions: boxes 1, 3 and 7.
    reports::MemoView memo;
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrRestrictionsForm &>(d);
        // The expected 69 is 1 + 4 + 64, the bits at indexes 0, 2 and 6 that match the three
        // checked boxes.
        for (int i : {0, 2, 6})
            f.Boxes[i]->setChecked(true);
        return static_cast<int>(platform::mrOk);
    });
    TfrRestrictionsForm restrictions;
    restrictions.ShowEditor(memo);
    EXPECT_EQ(memo.Restrictions, 69);

    // The attribute dialog's builder inserts at the caret.
    memo.Tag = QStringLiteral("ab");
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrAttrEditorForm &>(d);
        f.Edit1->lineEdit()->setCursorPosition(1);
        f.Edit1->OnButtonClick();
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        dynamic_cast<TfrExprForm &>(d).SetText(QStringLiteral("X"));
        return static_cast<int>(platform::mrOk);
    });
    TfrAttrEditorForm attr(lib);
    attr.ShowEditor(memo);
    EXPECT_EQ(memo.Tag, QStringLiteral("aXb"));

    // "Прозрачный" after a colour was chosen stores the transparent value.
    memo.Highlight.FillColor = 0xFFFFFF;
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrHilightForm &>(d);
        // With a colour already set, the colour option starts checked; choosing RB1 disables the
        // colour button and stores clNone even though a colour was picked first.
        EXPECT_TRUE(f.RB2->isChecked());
        f.FillColor = 0x00FF00;
        f.RB1->setChecked(true);
        EXPECT_FALSE(f.SpeedButton2->isEnabled());
        return static_cast<int>(platform::mrOk);
    });
    TfrHilightForm hilight(lib);
    hilight.ShowEditor(memo);
    EXPECT_EQ(memo.Highlight.FillColor, reports::clNone);

    // The picture editor: a file loads; a broken one is refused and the
    // picture stays; Cancel leaves the object's picture.
    testsupport::TempFolder dir;
    const QString bmp = dir.file(QStringLiteral("p.bmp"));
    // The picture is 50 by 40, and the checks on width and height below trace back to these sizes.
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    const QString broken = dir.file(QStringLiteral("b.bmp"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts like a bitmap but holds no picture, so loading it must fail.
        f.write("BMnot a picture");
    }
    reports::PictureView picture;
    answers.dialog([&](QDialog &d) {
        auto &f = dynamic_cast<TfrGEditorForm &>(d);
        EXPECT_TRUE(f.LoadFile(bmp));
        EXPECT_FALSE(f.LoadFile(broken));
        // After the failed load, the image from the good file is still held.
        EXPECT_EQ(f.Image1.width(), 50);
        return static_cast<int>(platform::mrOk);
    });
    // The failed load shows a message while the editor's handler runs, and this reply answers it.
    answers.reply(platform::mrOk); // the error message
    TfrGEditorForm editor;
    ASSERT_EQ(editor.ShowEditor(picture), platform::mrOk);
    // On OK the loaded bitmap is written to the object.
    EXPECT_EQ(picture.Picture.kind, reports::ReportPicture::Bitmap);
    EXPECT_EQ(picture.Picture.height(), 40);
    answers.dialog([](QDialog &d) {
        // The picture is cleared in the dialog, but Cancel must leave the object's picture
        // untouched.
        dynamic_cast<TfrGEditorForm &>(d).Clear();
        return static_cast<int>(platform::mrCancel);
    });
    TfrGEditorForm cancelled;
    cancelled.ShowEditor(picture);
    EXPECT_FALSE(picture.Picture.isEmpty());
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(BuilderDialogsTest, FieldsDialogResolvesTheDatasetBehindItsAlias)
{
    // An alias for Table1, and an empty value under Table1.Sum that excludes that field, as the
    // editor stores exclusions.
    dict().FieldAliases.SetVariable(QStringLiteral("Table1"), QStringLiteral("Клиенты"));
    dict().FieldAliases.SetVariable(QStringLiteral("Table1.Sum"), QString());
    TfrInsertFieldsForm f(lib);
    EXPECT_TRUE(f.HorzRB->isChecked());
    EXPECT_TRUE(f.HeaderCB->isChecked());
    EXPECT_TRUE(f.BandCB->isChecked());
    // Only the aliased data set is offered, under its alias, yet it resolves to a component over
    // the shared table.
    ASSERT_EQ(f.DatasetCB->count(), 1);
    EXPECT_EQ(f.DatasetCB->currentText(), QStringLiteral("Клиенты"));
    ASSERT_NE(f.DataSet, nullptr);
    EXPECT_EQ(f.DataSet->DataSet, table.get());
    // The excluded field is not offered.
    ASSERT_EQ(f.FieldsL->count(), 1);
    f.FieldsL->item(0)->setSelected(true);
    EXPECT_EQ(f.SelectedFields(), QStringList{QStringLiteral("Name")});

    // A data set that cannot be found leaves no component.
    f.DatasetCB->addItem(QStringLiteral("Gone"));
    f.DatasetCB->setCurrentIndex(1);
    EXPECT_EQ(f.DataSet, nullptr);
    EXPECT_EQ(f.FieldsL->count(), 0);
}

// From the designer window: a text object gets its field through the
// builder, the dictionary command edits the report's dictionary, and the
// picture object's editor is the picture editor.
TEST_F(BuilderDialogsTest, TheDesignerReachesTheBuilderTheDictionaryAndThePictureEditor)
{
    // The registry root and the designer unit are set up before DesignReport, as in the
    // editing-sequence fixture.
    reports::docking::SetRegistryRoot(lib, QStringLiteral("Software\\ZeraDuvozo\\BuilderDialogsTest"));
    InitDesignerUnit(lib);
    auto page = std::make_unique<reports::Page>(lib);
    auto memo = std::make_unique<reports::MemoView>();
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(40, 88, 36, 20);
    // Raw pointers are kept to the objects after the page takes ownership, so the test can read
    // them once the designer closes.
    auto *text = static_cast<reports::MemoView *>(page->Add(std::move(memo)));
    auto picture = std::make_unique<reports::PictureView>();
    picture->Name = QStringLiteral("Picture1");
    picture->SetBounds(40, 120, 36, 20);
    auto *pic = static_cast<reports::PictureView *>(page->Add(std::move(picture)));
    report.Pages.push_back(std::move(page));
    testsupport::TempFolder dir;
    const QString bmp = dir.file(QStringLiteral("p.bmp"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(bmp, "BMP"));

    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        // InsertExpression returns the builder's text; the second and third handlers answer the
        // builder and its field picker.
        text->Memo = QStringList{w.InsertExpression()};
        EXPECT_TRUE(w.N42->isEnabled());
        // The dictionary command opens the editor, answered by the fourth handler, and its OK
        // marks the design as modified.
        w.N42->trigger();
        EXPECT_TRUE(w.GetModified());
        // The picture object's editor is the picture editor, answered by the fifth handler.
        w.EditObject(*pic, false);
        // Clears the modified flag that the dictionary edit set before the window closes with
        // Cancel.
        w.SetModified(false);
        return static_cast<int>(platform::mrCancel);
    });
    answers.dialog([](QDialog &d) {
        dynamic_cast<TfrExprForm &>(d).InsDBBtn->click();
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog(pickField(QStringLiteral("Table1"), QStringLiteral("Name")));
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrDictForm &>(d);
        f.NewCategory();
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([&bmp](QDialog &d) {
        EXPECT_TRUE(dynamic_cast<TfrGEditorForm &>(d).LoadFile(bmp));
        return static_cast<int>(platform::mrOk);
    });
    // Runs the designer modally; every queued handler must have been used by the time it returns.
    report.DesignReport();
    EXPECT_TRUE(answers.exhausted());
    EXPECT_EQ(text->Memo, QStringList{QStringLiteral("[Table1.\"Name\"]")});
    // The new category is kept after the designer closes, and the dictionary lists it without the
    // leading space it is stored with.
    EXPECT_EQ(dict().GetCategoryList(), QStringList{QStringLiteral("Category1")});
    EXPECT_EQ(pic->Picture.width(), 8);
}

} // namespace
