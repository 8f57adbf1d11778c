// The designer window as the engine opens it: what it takes over from the
// report library while it is open and gives back, its caption, the close
// question, the units of its status bar and the band editors it opens.

#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "platform/Environment.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/addins/BarcodeView.h"
#include "reports/ui/BarcodeForm.h"
#include "reports/ui/DockWidgets.h"
#include "reports/output/PreviewWindows.h"
#include "reports/ui/SpeedButton.h"

#include "DesignerTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace reportdesigner;
using reports::GetResourceText;

using designertest::doubleClick;

// A report of one page with a master data band and a text object, saved in
// a temporary folder.
class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A settings root per case: the designer keeps its settings (the
        // units, the bars) in the process's settings store, where another
        // case's would be found.
        reports::docking::SetRegistryRoot(
            library_, QStringLiteral("Software\\ZeraDuvozo\\DesignerWindowTest\\%1")
                          .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        auto band = std::make_unique<reports::BandView>();
        band->Name = QStringLiteral("MasterData1");
        band->SetBandType(reports::btMasterData);
        band->SetBounds(0, 80, 700, 40);
        band_ = static_cast<reports::BandView *>(page->Add(std::move(band)));
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(40, 88, 36, 20);
        memo->Memo << QStringLiteral("Участок");
        memo_ = static_cast<reports::MemoView *>(page->Add(std::move(memo)));
        report_.Pages.push_back(std::move(page));
        file_ = folder_.file(QStringLiteral("plan.frf"));
        ASSERT_TRUE(report_.SaveToFile(file_));
        report_.FileName = file_;
    }

    // Opens the designer as the engine does; the handler works in the window.
    // `script` then adds the answers to the questions asked inside it.
    int design(const std::function<int(TfrDesignerForm &)> &work, testsupport::ScriptedAnswers &answers,
               const std::function<void()> &script = {})
    {
        answers.dialog([work](QDialog &d) { return work(dynamic_cast<TfrDesignerForm &>(d)); });
        if (script)
            script();
        return report_.DesignReport();
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    reports::BandView *band_ = nullptr;
    reports::MemoView *memo_ = nullptr;
    testsupport::TempFolder folder_;
    QString file_;
};

// While it is open the window is the engine's designer on the page it shows,
// and the objects' editors reach it; afterwards all of that is as before.
TEST_F(DesignerWindowTest, OpenOnTheTemplateAndGiveBackWhatItTook)
{
    reports::ReportDesigner *outer = nullptr;
    testsupport::ScriptedAnswers answers;
    const int result = design(
        [&](TfrDesignerForm &w) {
            EXPECT_EQ(library_.State.CurrentDesigner, &w);
            EXPECT_EQ(library_.State.DesignerPage, report_.Pages.front().get());
            EXPECT_TRUE(w.DesigningTemplate());
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Дизайнер - plan.frf"));
            EXPECT_TRUE(library_.Editors.DataSource);
            EXPECT_TRUE(library_.Editors.CrossDataSource);
            EXPECT_TRUE(library_.Editors.Group);
            EXPECT_FALSE(w.GetModified());
            EXPECT_FALSE(w.N20->isEnabled()) << "nothing to save yet";
            EXPECT_TRUE(w.N39->isEnabled());
            // An unchanged report closes without a question.
            w.ExitBClick();
            EXPECT_EQ(w.result(), platform::mrOk);
            outer = &w;
            return w.result();
        },
        answers);
    EXPECT_EQ(result, platform::mrOk);
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_NE(outer, nullptr);
    EXPECT_EQ(library_.State.CurrentDesigner, nullptr);
    EXPECT_EQ(library_.State.DesignerPage, nullptr);
    EXPECT_FALSE(library_.Editors.DataSource) << "no hook points at the window once it is gone";
    EXPECT_FALSE(library_.Editors.Group);
    EXPECT_EQ(report_.FileName, file_);
}

// A designer that fails still gives the one before it back.
TEST_F(DesignerWindowTest, TheDesignerBeforeComesBackAlsoWhenOneFails)
{
    struct Failing : reports::ReportDesigner {
        bool GetModified() override { return false; }
        void SetModified(bool) override {}
        void BeforeChange() override {}
        void AfterChange() override {}
        void RedrawPage() override {}
        void SelectObject(const QString &) override {}
        QString InsertDBField() override { return {}; }
        QString InsertExpression() override { return {}; }
        int ShowModal() override { throw std::runtime_error("failed"); }
    } outer;
    reports::Page *outerPage = report_.Pages.front().get();
    library_.State.CurrentDesigner = &outer;
    library_.State.DesignerPage = outerPage;
    library_.State.DesignerFormClass = [](bool) { return std::make_unique<Failing>(); };
    EXPECT_THROW(report_.DesignReport(), std::runtime_error);
    EXPECT_EQ(library_.State.CurrentDesigner, &outer);
    EXPECT_EQ(library_.State.DesignerPage, outerPage);
    library_.State.CurrentDesigner = nullptr;
    library_.State.DesignerPage = nullptr;
}

// A changed template asks whether to save it: Cancel stays, No closes with
// 2, Yes saves and closes.
TEST_F(DesignerWindowTest, TheCloseQuestion)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.BeforeChange();
        EXPECT_TRUE(w.GetModified());
        EXPECT_TRUE(w.N20->isEnabled());
        w.ExitBClick();
        EXPECT_EQ(w.result(), 0) << "Cancel keeps the window open";
        w.ExitBClick();
        return w.result();
    });
    answers.reply(platform::mrCancel).reply(platform::mrNo);
    int result = report_.DesignReport();
    EXPECT_EQ(result, platform::mrCancel);
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить изменения в plan.frf?"));
    EXPECT_EQ(answers.messages()[0].buttons, platform::mbYes | platform::mbNo | platform::mbCancel);

    // Yes: saved under its name, then closed.
    memo_->Memo = QStringList{QStringLiteral("Дом")};
    testsupport::ScriptedAnswers yes;
    yes.dialog([](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.BeforeChange();
        w.ExitBClick();
        return w.result();
    });
    yes.reply(platform::mrYes);
    result = report_.DesignReport();
    EXPECT_EQ(result, platform::mrOk);
    reports::TfrReport saved(library_);
    ASSERT_TRUE(saved.LoadFromFile(file_));
    EXPECT_EQ(saved.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{QStringLiteral("Дом")});
}

// A prepared page edited from the preview: "Untitled", the designer asks
// nothing (the engine asks whether to keep the changes), and the report
// keeps its file name; the designer before it is current again.
TEST_F(DesignerWindowTest, APreparedPageKeepsTheReportsFileName)
{
    reports::Page prepared(library_);
    prepared.ChangePaper(9, 0, 0, -1, 0);
    report_.EMFPages->Add(prepared);
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        EXPECT_FALSE(w.DesigningTemplate());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Дизайнер - Untitled"));
        EXPECT_FALSE(w.N39->isEnabled()) << "no preview of a prepared page";
        EXPECT_EQ(library_.State.CurrentDesigner, &w);
        w.BeforeChange();
        w.ExitBClick();
        return w.result();
    });
    answers.reply(platform::mrNo); // the engine: keep the changes? No.
    report_.EditPreparedReport(0);
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить изменения?"));
    EXPECT_EQ(report_.FileName, file_);
    EXPECT_EQ(library_.State.CurrentDesigner, nullptr);
    EXPECT_EQ(report_.Pages.size(), 1u);
    EXPECT_NE(report_.FindObject(QStringLiteral("Memo1")), nullptr) << "the template is back";
}

// Pressing the first panel of the status bar and double-clicking cycles the
// units; elsewhere a double click does nothing. Millimetres show two
// decimals with the comma.
TEST_F(DesignerWindowTest, UnitsOfTheStatusBar)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.show();
            QApplication::processEvents();
            EXPECT_EQ(w.StatusBar1->Panels[0], QStringLiteral("Пикселы"));
            doubleClick(w.StatusBar1, QPoint(150, 5));
            EXPECT_EQ(w.Settings.Units, 0);
            const QStringList names{QStringLiteral("Миллиметры"), QStringLiteral("Дюймы"), QStringLiteral("Пикселы")};
            for (const QString &name : names) {
                doubleClick(w.StatusBar1, QPoint(10, 5));
                EXPECT_EQ(w.StatusBar1->Panels[0], name);
            }
            w.SetUnits(1);
            w.SelectObject(QStringLiteral("memo1"));
            EXPECT_EQ(w.StatusBar1->Panels[2], QStringLiteral("Memo1: Участок"));
            EXPECT_EQ(w.ReadoutTexts()[1], QStringLiteral("10,00; 5,56"));
            w.SetUnits(0);
            EXPECT_EQ(w.ReadoutTexts()[0], QStringLiteral("40;88"));
            return platform::mrOk;
        },
        answers);
    // The units chosen are kept.
    EXPECT_EQ(ReadDesignerSettings(library_).Units, 0);
}

// The help tool: the next press on a control asks for its topic, 400 and
// its tag, on the objects toolbar 430 and the tag (5 at most); F1 the
// contents.
TEST_F(DesignerWindowTest, TheHelpTool)
{
    struct Recorded : reports::ContextHelp {
        std::vector<std::pair<QString, int>> asked;
        void ShowContext(const QString &file, int context) override { asked.emplace_back(file, context); }
    } help;
    reports::ScopedLibraryService<reports::ContextHelp> installed(library_.Help, help);
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.show();
            QApplication::processEvents();
            const auto press = [](QWidget *target) {
                QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &e);
                QMouseEvent r(QEvent::MouseButtonRelease, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(target, &r);
            };
            w.HelpBtnClick();
            EXPECT_TRUE(w.HelpBtn->Down());
            press(w.ObjectTools[5]); // the line tool, tag 4
            EXPECT_FALSE(w.HelpBtn->Down());
            EXPECT_EQ(w.Controller().Tool(), ToolSelect) << "the press chose no tool";
            w.HelpBtnClick();
            press(w.FileBtn3);
            w.N22->trigger();
            press(w.FileBtn3); // no help tool: no topic
            return platform::mrOk;
        },
        answers);
    using Asked = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(help.asked, (Asked{{"FRuser.hlp", 434}, {"FRuser.hlp", 400}, {"FRuser.hlp", 0}}));
}

// Without a help viewer (none comes with the system) F1 and the help tool
// say that the help file is not here, rather than doing nothing.
TEST_F(DesignerWindowTest, WithoutAHelpViewerHelpSaysSo)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.show();
            QApplication::processEvents();
            w.N22->trigger();
            w.N35->trigger();
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w.FileBtn3->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.FileBtn3, &e);
            return platform::mrOk;
        },
        answers, [&] {
            answers.reply(platform::mrOk);
            answers.reply(platform::mrOk);
        });
    ASSERT_EQ(answers.messages().size(), 2u);
    for (const auto &m : answers.messages())
        EXPECT_EQ(m.text, QStringLiteral("Не найден файл справки - FRuser.hlp"));
}

// The data-source hook of a data band opens the band editor on it, and its
// choice changes the band and marks the report changed.
TEST_F(DesignerWindowTest, TheBandEditorThroughTheHook)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        library_.Editors.DataSource(band_);
        EXPECT_TRUE(w.GetModified());
        return platform::mrOk;
    });
    answers.dialog([](QDialog &d) {
        auto &editor = dynamic_cast<TfrBandEditorForm &>(d);
        editor.LB1->setCurrentRow(1);
        editor.Edit1->setText(QStringLiteral("12"));
        return platform::mrOk;
    });
    report_.DesignReport();
    EXPECT_EQ(band_->DisplayFormatText, QStringLiteral("12"));
}

// "Правка" -> "Редактировать...", the twin of the object pop-up's
// "Редактор...": on with one object selected, off with none or two; it
// opens the selected object's editor, the band editor for a data band.
TEST_F(DesignerWindowTest, TheEditMenuEditsTheSelectedObject)
{
    testsupport::ScriptedAnswers answers;
    bool editorShown = false;
    answers.dialog([&](QDialog &d) -> int {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        QAction *edit = w.EditMenu->findChild<QAction *>(QStringLiteral("N36"));
        if (!edit)
            for (QAction *a : w.EditMenu->actions())
                if (a->objectName() == u"N36")
                    edit = a;
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return platform::mrCancel;
        EXPECT_EQ(edit->text(), GetResourceText(53171));
        const auto popupEdit = [&w] {
            w.Editors().Popup1Popup();
            return w.Editors().EditItem->isEnabled();
        };
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(popupEdit());
        w.Controller().SelectAll();
        w.SelectionChanged();
        EXPECT_FALSE(edit->isEnabled()) << "two objects";
        EXPECT_FALSE(popupEdit());
        w.Controller().SelectOnly(0);
        w.SelectionChanged();
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(popupEdit());
        answers.dialog([&](QDialog &editor) {
            editorShown = dynamic_cast<TfrBandEditorForm *>(&editor) != nullptr;
            return platform::mrCancel;
        });
        edit->trigger();
        return platform::mrOk;
    });
    report_.DesignReport();
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(answers.exhausted());
}

} // namespace

namespace {

// The wizards menu and toolbar: the field wizard first, then the engine's
// wizards (a numeric caption is a text id), each item and button running
// its wizard; a page edited from the preview offers none.
TEST_F(DesignerWindowTest, TheWizardsAreTheFieldWizardThenTheEnginesOnes)
{
    int runs = 0;
    library_.AddDesignerWizard(QStringLiteral("53450"), QString(), [&runs] { ++runs; });
    library_.AddDesignerWizard(QStringLiteral("Ведомость"), QString(), [&runs] { runs += 10; });
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.MastMenu->isEnabled());
            QStringList items;
            for (const QAction *a : w.MastMenu->actions())
                items << a->text();
            const QStringList captions{GetResourceText(55305), GetResourceText(53450), QStringLiteral("Ведомость")};
            EXPECT_EQ(items, captions);
            // The wizards' buttons are those of tag 36 (the toolbar has its own).
            QStringList hints;
            QList<reports::TfrSpeedButton *> buttons;
            for (reports::TfrSpeedButton *b : w.Panel6->findChildren<reports::TfrSpeedButton *>())
                if (b->property("tag").toInt() == 36) {
                    buttons << b;
                    hints << b->toolTip();
                }
            EXPECT_EQ(hints, captions);
            EXPECT_GE(w.Panel6->width(), 26);
            w.MastMenu->actions().value(1)->trigger();
            EXPECT_EQ(runs, 1);
            if (buttons.size() == 3)
                buttons[2]->OnClick();
            EXPECT_EQ(runs, 11);
            w.ExitBClick();
            return w.result();
        },
        answers);
    EXPECT_TRUE(answers.messages().empty());

    auto *previous = library_.State.CurrentReport;
    library_.State.CurrentReport = &report_;
    {
        TfrDesignerForm preview(false, library_);
        EXPECT_FALSE(preview.MastMenu->isEnabled());
        EXPECT_TRUE(preview.MastMenu->actions().isEmpty());
        for (const reports::TfrSpeedButton *b : preview.Panel6->findChildren<reports::TfrSpeedButton *>())
            EXPECT_NE(b->property("tag").toInt(), 36);
    }
    library_.State.CurrentReport = previous;
}

} // namespace

namespace {

// The window opens where the settings store left it ("Form\TfrDesignerForm":
// position, size, maximized, which is the default), and closing stores
// where it is.
TEST_F(DesignerWindowTest, TheWindowIsPlacedAsTheSettingsSay)
{
    const QString form = QStringLiteral("TfrDesignerForm");
    const struct {
        const char *what;
        std::optional<reports::docking::FormPlacement> stored;
        bool maximized;
        QRect normal; // empty: not looked at
    } cases[] = {
        {"nothing stored", std::nullopt, true, QRect()},
        {"left in place", reports::docking::FormPlacement{QRect(30, 40, 900, 650), false}, false, QRect(30, 40, 900, 650)},
        {"left maximized", reports::docking::FormPlacement{QRect(50, 60, 800, 600), true}, true, QRect(50, 60, 800, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\DesignerWindowTest\\") +
                                                        QString::fromLatin1(c.what));
        if (c.stored) {
            ASSERT_TRUE(reports::docking::SaveFormSettings(library_, form, *c.stored));
        }
        testsupport::ScriptedAnswers answers;
        design(
            [&](TfrDesignerForm &w) {
                EXPECT_EQ(w.isMaximized(), c.maximized);
                if (!c.normal.isEmpty()) {
                    EXPECT_EQ(w.isMaximized() ? w.normalGeometry() : w.geometry(), c.normal);
                }
                // Moved and sized by the user, then closed.
                w.setWindowState(Qt::WindowNoState);
                w.setGeometry(QRect(70, 80, 840, 620));
                w.ExitBClick();
                return w.result();
            },
            answers);
        const reports::docking::FormPlacement saved =
            reports::docking::RestoreFormSettings(library_, form, QRect(0, 0, 1, 1));
        EXPECT_EQ(saved.bounds, QRect(70, 80, 840, 620));
        EXPECT_FALSE(saved.maximized);
    }
}

} // namespace

namespace {

// A field dropped from the fields window becomes a text object showing the
// field; the inspector and the status bar show that text at once.
TEST_F(DesignerWindowTest, ADroppedFieldShowsItsTextInTheInspectorAndStatusBar)
{
    const QString field = QStringLiteral("frQuerySQL.\"X\"");
    QString status, memoRow;
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.Controller().FieldDragOver(QPoint(200, 200)));
            reports::View *dropped = w.Controller().FieldDrop(field);
            EXPECT_TRUE(dropped);
            status = w.StatusBar1->Panels[2];
            if (TfrInspForm *inspector = w.Editors().Inspector())
                for (int i = 0; i < inspector->RowCount(); ++i)
                    if (inspector->Rows.RowName(i) == u"Memo")
                        memoRow = inspector->RowText(i);
            // Closed without the save question.
            report_.Modified = false;
            w.ExitBClick();
            return w.result();
        },
        answers);
    EXPECT_EQ(status, QStringLiteral("Memo2: [") + field + u']');
    EXPECT_TRUE(memoRow.contains(field)) << memoRow.toStdString();
}

} // namespace

namespace {

// The status readout's texts keep to their places: the position up to the
// size picture, the size up to the scale, whatever the units and sizes.
TEST_F(DesignerWindowTest, TheReadoutsTextsDoNotRunIntoEachOther)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    // A large object far down the page.
    memo_->SetBounds(1000, 2000, 1500, 900);
    const struct {
        const char *what;
        int units;
        bool several;
    } cases[] = {
        {"pixels", 0, false}, {"millimetres", 1, false}, {"inches", 2, false}, {"millimetres, two objects", 1, true},
    };
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.show();
            QApplication::processEvents();
            for (const auto &c : cases) {
                SCOPED_TRACE(c.what);
                w.SetUnits(c.units);
                w.SelectObject(QStringLiteral("Memo1"));
                if (c.several) {
                    w.Controller().SelectAll();
                    w.SelectionChanged();
                }
                const auto layout = w.ReadoutLayout();
                const QImage shown = w.StatusBar1->PBox1->grab().toImage();
                // No letter in the gaps before the size picture and before
                // the scale.
                for (const auto &[from, to] : {std::pair{90, 92}, std::pair{168, 170}})
                    for (int x = from; x < to && x < shown.width(); ++x)
                        for (int y = 0; y < shown.height(); ++y)
                            EXPECT_GT(qGray(shown.pixel(x, y)), 100) << "ink at " << x << ", " << y;
                for (size_t i = 0; i < layout.size(); ++i)
                    for (size_t j = i + 1; j < layout.size(); ++j)
                        EXPECT_FALSE(layout[i].rect.intersects(layout[j].rect)) << i << " and " << j;
                EXPECT_LE(layout[0].rect.right(), 90);
            }
            // Texts of the usual size are shown whole.
            w.SetUnits(1);
            memo_->SetBounds(40, 88, 36, 20);
            w.SelectObject(QStringLiteral("Memo1"));
            EXPECT_EQ(w.ReadoutLayout()[1].text, QStringLiteral("10,00; 5,56"));
            w.ExitBClick();
            return w.result();
        },
        answers);
}

} // namespace

namespace {

// An object's own editor that changed it (the barcode's kind, code and
// angle through its editor's ОК) leaves the page showing the object as it
// now is: the canvas kept the old picture until the template was opened
// again. One cancelled changes nothing and repaints nothing.
TEST_F(DesignerWindowTest, TheBarcodeIsDrawnAnewAfterItsEditorsOk)
{
    reports::RegisterBarCodeObject(library_);
    auto bar = std::make_unique<reports::BarCodeView>(&library_);
    bar->Name = QStringLiteral("Bar1");
    bar->SetBounds(200, 140, 120, 60);
    bar->Param.Type = reports::bcCode39;
    bar->Memo = QStringList{QStringLiteral("12")};
    auto *view = static_cast<reports::BarCodeView *>(report_.Pages.front()->Add(std::move(bar)));
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            const QImage before = w.DesignSurface->BackBuffer().copy();
            w.EditObject(*view, false);
            EXPECT_EQ(w.DesignSurface->BackBuffer(), before) << "cancelled";
            EXPECT_FALSE(w.GetModified());
            w.EditObject(*view, false);
            EXPECT_EQ(view->Param.Type, reports::bcCode128B);
            EXPECT_EQ(view->Param.Angle, 90);
            EXPECT_NE(w.DesignSurface->BackBuffer(), before) << "the barcode as it now is";
            w.SetModified(false);
            return static_cast<int>(platform::mrCancel);
        },
        answers,
        [&answers] {
            answers.dialog([](QDialog &) { return static_cast<int>(platform::mrCancel); });
            answers.dialog([](QDialog &d) {
                auto &f = dynamic_cast<reports::TfrBarCodeForm &>(d);
                f.cbType->setCurrentIndex(reports::bcCode128B);
                f.M1->setText(QStringLiteral("ZEM-2026/15"));
                f.RB2->setChecked(true);
                f.bOk->click();
                return f.result();
            });
        });
    EXPECT_TRUE(answers.exhausted());
}

} // namespace
