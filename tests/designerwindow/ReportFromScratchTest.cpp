// A report made from nothing in the designer, as a user makes it: a new
// report; the field wizard places the streets' name and width of the demo
// project with their headers on a Page header and a Master data band; a text
// object gets the street name through the expression builder; the band's
// script is refused at its error, then corrected; the report is saved. The
// engine then builds the saved ".frf" and its page matches the golden dump.

#include "platform/db/Table.h"
#include "TestPaths.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/TextEditors.h"
#include "reportdesigner/SyntaxMemoWidget.h"
#include "reportdesigner/core/TextEditorRules.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/output/Docking.h"

#include "reports/ReportBuildSupport.h"
#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;
namespace db = platform::db;

// Every character 7 units wide, so that widths do not depend on fonts.
class SevenUnits : public platform::gdi::TextMeasuring {
public:
    std::unique_ptr<platform::gdi::TextMeasurer> measurer(const platform::gdi::LogFont &, int spacing) override
    {
        return std::make_unique<platform::gdi::FixedWidthMeasurer>(7, spacing);
    }
};

using windowtest::kBrokenScript;
const QStringList kScript{QStringLiteral("begin"), QStringLiteral("  x := 2;"), QStringLiteral("end")};

TEST(DesignerScenario, AReportFromScratchOverTheDemoStreets)
{
    reports::ReportLibrary library;
    InitDesignerUnit(library);
    SevenUnits measuring;
    reports::ScopedLibraryService<platform::gdi::TextMeasuring> measuringScope(library.Measuring, measuring);
    reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\ReportFromScratch"));

    // The streets of the demo project as the data set Table1 of the form
    // that owns the report, read by the report data set frDBDataSet1, the
    // name the designer's lists give it.
    testsupport::TempFolder folder;
    ASSERT_TRUE(QFile::copy(
        QDir(testsupport::programFolder()).filePath(QStringLiteral("Demo/demo/roads.dbf")), folder.file("roads.dbf")));
    db::Table streets;
    streets.setDatabaseName(folder.path());
    streets.setTableName(QStringLiteral("roads.dbf"));
    reports::DBDataSet source;
    source.Name = QStringLiteral("frDBDataSet1");
    source.SetDataSet(&streets);
    source.CloseDataSource = true;
    reports::Component *form = library.Components.AddContainer(QStringLiteral("Form1"));
    form->Add(QStringLiteral("Table1"))->DataSet = &streets;
    form->Add(QStringLiteral("frDBDataSet1"))->ReportDataset = &source;
    reports::TfrReport report(library);
    report.Owner = form;
    report.Components.push_back(&source);

    QStringList compiled, errors;
    library.ReportInterpreter.PrepareScript(kBrokenScript, compiled, errors);
    ASSERT_EQ(errors.size(), 1);
    const ScriptErrorPlace place = ParseScriptError(errors.front());

    const QString saved = folder.file(QStringLiteral("Улицы.frf"));
    reports::BandView *master = nullptr;
    reports::View *header = nullptr;
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.show();
        w.FileBtn1Click();
        EXPECT_EQ(report.Pages.size(), 1u);
        // The wizards menu holds the field wizard.
        EXPECT_TRUE(w.MastMenu->isEnabled());
        EXPECT_EQ(w.MastMenu->actions().size(), 1);
        EXPECT_EQ(w.MastMenu->actions().value(0)->text(), QStringLiteral("Вставка полей БД в отчет"));
        w.MastMenu->actions().value(0)->trigger();
        for (const auto &v : report.Pages.front()->Objects) {
            if (auto *b = AsBand(v.get()); b && b->GetBandType() == reports::btMasterData)
                master = b;
            if (v->Memo == QStringList{QStringLiteral("NAME")})
                header = v.get();
        }
        if (!master || !header) {
            ADD_FAILURE() << "the wizard placed no Master data band or header";
            return static_cast<int>(platform::mrCancel);
        }
        EXPECT_EQ(master->DisplayFormatText, QStringLiteral("frDBDataSet1"));

        // A text object in the Master data band: its editor opens after the
        // insertion, and the builder brings the street name into it.
        w.Controller().InsertObject(ToolText, platform::gdi::Rect{header->Left + 520, master->Top,
                                                                 header->Left + 620, master->Top + 20});

        // The band's script: the broken line is refused, then corrected.
        w.ShowTextEditor(*master);
        EXPECT_EQ(master->Script, kScript);

        EXPECT_TRUE(w.GetModified());
        EXPECT_TRUE(w.FileBtn3Click());
        EXPECT_EQ(w.DocName, saved);
        w.ExitBClick();
        return w.result();
    });
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrInsertFieldsForm &>(d);
        f.DatasetCB->setCurrentIndex(f.DatasetCB->findText(QStringLiteral("frDBDataSet1")));
        for (int i = 0; i < f.FieldsL->count(); ++i)
            f.FieldsL->item(i)->setSelected(f.FieldsL->item(i)->text() == u"NAME"
                                            || f.FieldsL->item(i)->text() == u"WIDTH");
        EXPECT_TRUE(f.HorzRB->isChecked() && f.HeaderCB->isChecked() && f.BandCB->isChecked());
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &editor = dynamic_cast<TfrEditorForm &>(d);
        editor.show();
        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        editor.M1->setFocus();
        editor.InsExprBtnClick();
        editor.OkBtnClick();
        return editor.result();
    });
    answers.dialog([](QDialog &d) {
        auto &builder = dynamic_cast<TfrExprForm &>(d);
        builder.InsDBBtn->click();
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &f = dynamic_cast<TfrFieldsForm &>(d);
        f.DatasetsLB->setCurrentItem(f.DatasetsLB->findItems(QStringLiteral("frDBDataSet1"), Qt::MatchExactly).value(0));
        f.FieldsLB->setCurrentItem(f.FieldsLB->findItems(QStringLiteral("NAME"), Qt::MatchExactly).value(0));
        return static_cast<int>(platform::mrOk);
    });
    answers.dialog([&](QDialog &d) {
        auto &editor = dynamic_cast<TfrEditorForm &>(d);
        editor.show();
        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        editor.M2->SetLines(kBrokenScript);
        editor.OkBtnClick();
        EXPECT_TRUE(master->Script.isEmpty()) << "the broken script is not stored";
        EXPECT_TRUE(editor.M2->Model().Message().startsWith(QStringLiteral("Line 3/")));
        EXPECT_EQ(editor.ScriptCaret(), QPoint(place.Column, place.Line));
        editor.M2->SetLines(kScript);
        editor.OkBtnClick();
        return editor.result();
    });
    answers.chooseFile(folder.file(QStringLiteral("Улицы")), 1);
    EXPECT_EQ(report.DesignReport(), platform::mrOk);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(answers.messages().empty());

    ASSERT_TRUE(master && header);
    // The text the builder gave.
    bool builderText = false;
    for (const auto &v : report.Pages.front()->Objects)
        builderText = builderText || (v->ObjectType == gtMemo && v->Left == header->Left + 520
                                      && v->Memo == QStringList{QStringLiteral("[frDBDataSet1.\"NAME\"]")});
    EXPECT_TRUE(builderText);

    // The engine builds the saved file over the streets.
    reports::TfrReport built(library);
    built.Owner = form;
    built.ShowProgress = false;
    built.Components.push_back(&source);
    ASSERT_TRUE(built.LoadFromFile(saved));
    ASSERT_TRUE(built.PrepareReport()) << library.State.ClassErrorText.toStdString();
    const QStringList dump = reportbuild::pageDump(built, 0);
    if (qEnvironmentVariableIsSet("TOLVANE_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/reports/pages/from-scratch.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(dump.join(u'\n').toUtf8() + '\n');
    }
    EXPECT_EQ(dump, reportbuild::readGolden(QStringLiteral("from-scratch.txt")));
    library.Components.Clear();
}

} // namespace
