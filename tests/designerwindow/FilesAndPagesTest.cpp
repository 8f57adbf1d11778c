// The designer's file and page commands in the window: save as each format
// through the file dialog, save counted as done only when written, opening
// a missing file or a dictionary, deleting and dragging pages with their
// subreports, adding a page whose options are cancelled, undo and paste from
// the menus, and the template dialogs.

#include "reportdesigner/DesignerComponent.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/OptionsDialogs.h"
#include "reportdesigner/TemplateDialogs.h"
#include "reportdesigner/core/Clipboard.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "platform/ErrorReport.h"
#include "platform/gdi/Clipboard.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace
{

using namespace reportdesigner;
using reports::GetResourceText;

class FilesAndPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\FilesAndPagesTest"));
        InitDesignerUnit(library_);
        addPage();
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(40, 88, 36, 20);
        memo->Memo << QStringLiteral("Участок");
        report_.Pages[0]->Add(std::move(memo));
        file_ = folder_.file(QStringLiteral("plan.frf"));
        ASSERT_TRUE(report_.SaveToFile(file_));
        report_.FileName = file_;
        DesignerClipboard::Instance().Clear();
    }
    void TearDown() override
    {
        DesignerClipboard::Instance().Clear();
    }
    reports::Page *addPage()
    {
        report_.Pages.push_back(std::make_unique<reports::Page>(library_));
        report_.Pages.back()->Name = QStringLiteral("Page%1").arg(report_.Pages.size());
        return report_.Pages.back().get();
    }
    reports::SubReportView *addSubreport(int page, int target, const QString &name)
    {
        auto s = std::make_unique<reports::SubReportView>(&library_);
        s->Name = name;
        s->PageIndex = target;
        return static_cast<reports::SubReportView *>(report_.Pages[page]->Add(std::move(s)));
    }
    // Opens the designer as the engine does; `script` then adds the answers
    // to the questions asked inside it.
    int design(const std::function<int(TfrDesignerForm &)> &work, testsupport::ScriptedAnswers &answers,
               const std::function<void()> &script = {})
    {
        answers.dialog([work](QDialog &d) { return work(dynamic_cast<TfrDesignerForm &>(d)); });
        if (script)
            script();
        return report_.DesignReport();
    }
    // The bytes of a template file without the last-change time the engine
    // stamps at its end.
    static QByteArray withoutStamp(const QByteArray &bytes) { return bytes.left(bytes.size() - 8); }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    testsupport::TempFolder folder_;
    QString file_;
};

// Save as ".frf": reloads and saves again to the same bytes. Save as
// ".fr3": what the XML writer gives for this report, written as an export
// beside the document, which the designer cannot open: the document stays
// the ".frf", a change not saved yet stays unsaved, and the message says
// what was written and what Save does. Save then writes the ".frf", which
// opens again with the change, and the XML form again.
TEST_F(FilesAndPages, SaveAsTemplateAndXmlThroughTheFileDialog)
{
    testsupport::ScriptedAnswers answers;
    const QString frf = folder_.file(QStringLiteral("copy.frf"));
    const QString fr3 = folder_.file(QStringLiteral("copy.fr3"));
    const auto xmlForm = [this] {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        reports::SaveToFR3Stream(report_, out);
        return bytes;
    };
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.N20Click());
            EXPECT_EQ(w.DocName, frf);
            report_.FindObject(QStringLiteral("Memo1"))->Memo = QStringList{QStringLiteral("Участок 2")};
            w.SetModified(true);
            EXPECT_TRUE(w.N20Click());
            EXPECT_EQ(w.DocName, frf);
            EXPECT_EQ(w.windowTitle(), GetResourceText(53080) + QStringLiteral(" - copy.frf, copy.fr3"));
            EXPECT_TRUE(w.GetModified()) << "the change is in no file the designer opens yet";
            EXPECT_EQ(folder_.read(QStringLiteral("copy.fr3")), xmlForm());
            // Save: the template, then the XML form again.
            QFile::remove(fr3);
            EXPECT_TRUE(w.FileBtn3Click());
            EXPECT_EQ(folder_.read(QStringLiteral("copy.fr3")), xmlForm());
            EXPECT_FALSE(w.GetModified());
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.chooseFile(folder_.file(QStringLiteral("copy")), 1);
            answers.chooseFile(folder_.file(QStringLiteral("copy.frf")), 2);
            answers.reply(platform::mrOk); // what was written
        });
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.fileRequests().size(), 2u);
    EXPECT_EQ(answers.fileRequests()[0].filter, GetResourceText(55213) + " (*.frf)|*.frf|" + GetResourceText(55481) +
                                                    " (*.fr3)|*.fr3|" + GetResourceText(55214) + " (*.frt)|*.frt|" +
                                                    GetResourceText(55215) + " (*.frd)|*.frd");
    EXPECT_EQ(answers.fileRequests()[0].fileName, file_);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Information);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Файл \"%1\" сохранён (%2).\n\nДизайнер такие файлы не открывает: изменения ещё не "
                             "записаны в файл отчёта \"copy.frf\" — команда «Сохранить» запишет его и обновит "
                             "\"copy.fr3\".")
                  .arg(QDir::toNativeSeparators(fr3), GetResourceText(55481)));

    // The ".frf" holds the change, and loads and saves back to its own bytes.
    const QByteArray saved = folder_.read(QStringLiteral("copy.frf"));
    reports::TfrReport again(library_);
    ASSERT_TRUE(again.LoadFromFile(frf));
    EXPECT_EQ(again.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{QStringLiteral("Участок 2")});
    ASSERT_TRUE(again.SaveToFile(folder_.file(QStringLiteral("again.frf"))));
    EXPECT_EQ(withoutStamp(folder_.read(QStringLiteral("again.frf"))), withoutStamp(saved));
    library_.State.CurrentReport = nullptr;
}

// A new report saved only as ".fr3" has no file the designer opens: it
// stays unsaved, and the close question's Save asks for the template's
// name (offering the XML file's with ".frf"). Choosing the XML form there
// again keeps the window open; the template chosen is written, with the
// XML form again, and the window closes.
TEST_F(FilesAndPages, ANewReportExportedAsXmlIsSavedAsATemplateBeforeItCloses)
{
    testsupport::ScriptedAnswers answers;
    const QString frf = folder_.file(QStringLiteral("new.frf"));
    const QString fr3 = folder_.file(QStringLiteral("new.fr3"));
    const QString untitled = GetResourceText(55209);
    const int result = design(
        [&](TfrDesignerForm &w) {
            w.FileBtn1Click();
            auto memo = std::make_unique<reports::MemoView>();
            memo->Name = QStringLiteral("Memo1");
            memo->Memo << QStringLiteral("Новый");
            report_.Pages[0]->Add(std::move(memo));
            w.SetModified(true);
            EXPECT_TRUE(w.N20Click());
            EXPECT_EQ(w.DocName, untitled);
            EXPECT_EQ(w.windowTitle(), GetResourceText(53080) + QStringLiteral(" - ") + untitled +
                                           QStringLiteral(", new.fr3"));
            EXPECT_TRUE(w.GetModified());
            QFile::remove(fr3);
            w.ExitBClick();
            EXPECT_EQ(w.result(), 0) << "the window stays: the report is in no file the designer opens";
            EXPECT_TRUE(QFile::exists(fr3));
            EXPECT_FALSE(QFile::exists(frf));
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.chooseFile(fr3, 2);
            answers.reply(platform::mrOk); // what was written
            answers.reply(platform::mrYes); // save the changes?
            answers.chooseFile(fr3, 2);
            answers.reply(platform::mrOk);
            answers.reply(platform::mrYes);
            answers.chooseFile(folder_.file(QStringLiteral("new")), 1);
        });
    EXPECT_EQ(result, platform::mrOk);
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 4u);
    EXPECT_TRUE(answers.messages()[0].text.endsWith(
        QStringLiteral("Дизайнер такие файлы не открывает: чтобы открыть отчёт снова, сохраните его в файл .frf — "
                       "команда «Сохранить» спросит имя этого файла и обновит \"new.fr3\".")))
        << answers.messages()[0].text.toStdString();
    EXPECT_EQ(answers.messages()[1].text,
              GetResourceText(55306) + u' ' + GetResourceText(55336) + u' ' + untitled + u'?');
    ASSERT_EQ(answers.fileRequests().size(), 3u);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(answers.fileRequests()[i].fileName, frf);
        EXPECT_EQ(answers.fileRequests()[i].filterIndex, 1);
    }
    // Both written at the close; the template opens with the new object.
    reports::TfrReport again(library_);
    ASSERT_TRUE(again.LoadFromFile(frf));
    ASSERT_NE(again.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_EQ(again.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{QStringLiteral("Новый")});
    EXPECT_TRUE(QFile::exists(fr3));
    EXPECT_EQ(report_.FileName, frf);
    library_.State.CurrentReport = nullptr;
}

// A report whose file name an older designer left as the XML file it saved
// last opens untitled and with no export: Save asks for the template's name
// and writes that file only; the XML file stays byte for byte as it was
// (it used to be taken as the export and written over).
TEST_F(FilesAndPages, AReportNamedByItsXmlFileIsSavedAsATemplate)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"3.0\"/>";
    const QString fr3 = folder_.write(QStringLiteral("old.fr3"), xml);
    const QString frf = folder_.file(QStringLiteral("old.frf"));
    report_.FileName = fr3;
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_EQ(w.windowTitle(), GetResourceText(53080) + QStringLiteral(" - ") + GetResourceText(55209));
            w.SetModified(true);
            EXPECT_TRUE(w.FileBtn3Click());
            EXPECT_EQ(w.DocName, frf);
            w.ExitBClick();
            return w.result();
        },
        answers, [&] { answers.chooseFile(folder_.file(QStringLiteral("old")), 1); });
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    EXPECT_EQ(answers.fileRequests()[0].fileName, GetResourceText(55209));
    reports::TfrReport again(library_);
    EXPECT_TRUE(again.LoadFromFile(frf));
    EXPECT_EQ(folder_.read(QStringLiteral("old.fr3")), xml);
    EXPECT_EQ(report_.FileName, frf);
    library_.State.CurrentReport = nullptr;
}

// Every way the designer opens a file refuses one it cannot read, saying
// why, and changes nothing: the report keeps its objects, dictionary, name
// and export, and Save then writes the report's own file and its export,
// never the refused file, which stays byte for byte as it was. The ways:
// Open with an XML template typed as the name (the old writer's ".fr3"),
// Open of a damaged template, a new report from a damaged template file.
TEST_F(FilesAndPages, AFileTheDesignerCannotReadIsNeverWrittenOver)
{
    reports::DataDictionary *dictionary = reports::FileDictionary(report_);
    ASSERT_NE(dictionary, nullptr);
    dictionary->Variables.SetVariable(QStringLiteral("Площадь"), platform::Variant(QStringLiteral("100")));
    ASSERT_TRUE(report_.SaveToFile(file_));
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"3.0\">"
                           "<TfrxReportPage Name=\"Page1\"/></TfrxReport>";
    const QString fr3 = folder_.write(QStringLiteral("old-writer.fr3"), xml);
    const QByteArray damaged = folder_.read(QStringLiteral("plan.frf")).left(80);
    const QString frf = folder_.write(QStringLiteral("damaged.frf"), damaged);
    testsupport::TempFolder templates;
    QByteArray frtBytes;
    {
        reports::TfrReport other(library_);
        reports::AddTemplatePage(other);
        ASSERT_TRUE(other.SaveTemplate(templates.file(QStringLiteral("Акт.frt")), {QStringLiteral("Акт")}, nullptr));
        frtBytes = templates.read(QStringLiteral("Акт.frt")).chopped(20);
        templates.write(QStringLiteral("Акт.frt"), frtBytes);
    }
    TfrDesigner component;
    component.TemplateDir = templates.path();
    const QString exported = folder_.file(QStringLiteral("export.fr3"));
    const reports::View *memo = report_.Pages[0]->Objects[0].get();
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.N20Click()); // the XML export
            const QString caption = w.windowTitle();
            EXPECT_EQ(caption, GetResourceText(53080) + QStringLiteral(" - plan.frf, export.fr3"));
            for (int road = 0; road < 3; ++road) {
                SCOPED_TRACE(road);
                w.SetModified(true);
                if (road < 2)
                    EXPECT_FALSE(w.FileBtn2Click());
                else
                    w.N23Click();
                EXPECT_EQ(w.DocName, file_);
                EXPECT_EQ(w.windowTitle(), caption);
                EXPECT_TRUE(report_.Pages.size() == 1u && report_.Pages[0]->Objects[0].get() == memo);
                EXPECT_EQ(dictionary->Variables.GetVariable(QStringLiteral("Площадь")).toString(),
                          QStringLiteral("100"));
            }
            EXPECT_TRUE(w.FileBtn3Click());
            EXPECT_FALSE(w.GetModified());
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.chooseFile(folder_.file(QStringLiteral("export")), 2);
            answers.reply(platform::mrOk); // what was written
            answers.reply(platform::mrNo);  // save the changes?
            answers.chooseFile(fr3, 1);
            answers.reply(platform::mrOk); // an XML template
            answers.reply(platform::mrNo);
            answers.chooseFile(frf, 1);
            answers.reply(platform::mrOk); // a damaged template
            answers.dialog([](QDialog &d) {
                auto &chooser = dynamic_cast<TfrTemplForm &>(d);
                chooser.LB1->setCurrentRow(0);
                return platform::mrOk;
            });
            answers.reply(platform::mrOk); // a damaged template file
        });
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 6u);
    EXPECT_TRUE(answers.messages()[2].text.contains(QStringLiteral("tolvane-fr3")));
    EXPECT_TRUE(answers.messages()[2].text.contains(QDir::toNativeSeparators(fr3)));
    EXPECT_TRUE(answers.messages()[4].text.contains(QDir::toNativeSeparators(frf)));
    EXPECT_TRUE(answers.messages()[5].text.contains(QStringLiteral("Акт.frt")));
    EXPECT_EQ(folder_.read(QStringLiteral("old-writer.fr3")), xml);
    EXPECT_EQ(folder_.read(QStringLiteral("damaged.frf")), damaged);
    EXPECT_EQ(templates.read(QStringLiteral("Акт.frt")), frtBytes);
    // Save wrote the report's own file and its export.
    reports::TfrReport again(library_);
    ASSERT_TRUE(again.LoadFromFile(file_));
    EXPECT_EQ(again.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{QStringLiteral("Участок")});
    EXPECT_TRUE(folder_.read(QStringLiteral("export.fr3")).contains("Memo1"));
    EXPECT_EQ(report_.FileName, file_);
    library_.State.CurrentReport = nullptr;
}

// Save as template: into the component's template folder whatever folder
// the dialog chose, with the description asked; the document name stays.
// Save as dictionary: written, not counted as done.
TEST_F(FilesAndPages, SaveAsTemplateGoesToTheTemplateFolderAndDictionaryIsNotDone)
{
    TfrDesigner component;
    testsupport::TempFolder templates;
    component.TemplateDir = templates.path();
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.N20Click());
            EXPECT_EQ(w.DocName, file_);
            EXPECT_FALSE(w.N20Click());
            EXPECT_EQ(w.DocName, file_);
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.chooseFile(folder_.file(QStringLiteral("mine.frf")), 3);
            answers.dialog([](QDialog &d) {
                dynamic_cast<TfrTemplNewForm &>(d).Memo1->setPlainText(QStringLiteral("Первая\nВторая"));
                return platform::mrOk;
            });
            answers.chooseFile(folder_.file(QStringLiteral("words")), 4);
        });
    EXPECT_TRUE(answers.exhausted());
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("mine.frt"))));
    QStringList description;
    reports::TfrReport reader(library_);
    ASSERT_TRUE(reader.LoadTemplate(templates.file(QStringLiteral("mine.frt")), &description, nullptr, false));
    EXPECT_EQ(description, (QStringList{QStringLiteral("Первая"), QStringLiteral("Вторая")}));
    EXPECT_TRUE(QFile::exists(folder_.file(QStringLiteral("words.frd"))));
    library_.State.CurrentReport = nullptr;
}

// A host that answers "not saved" leaves the save not done: the close
// question keeps the window open instead of dropping the changes.
TEST_F(FilesAndPages, SaveRefusedByTheHostIsNotDone)
{
    TfrDesigner component;
    int calls = 0;
    component.OnSaveReport = [&](reports::TfrReport &, QString &, bool saveAs, bool &saved) {
        ++calls;
        EXPECT_FALSE(saveAs);
        saved = false;
    };
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.SetModified(true);
            EXPECT_FALSE(w.FileBtn3Click());
            EXPECT_TRUE(w.GetModified());
            w.ExitBClick();
            EXPECT_TRUE(w.isVisible() || w.result() == 0) << "the window stays";
            component.OnSaveReport = nullptr;
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.reply(platform::mrYes); // save the changes?
        });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(answers.exhausted());
}

// Opening a file that is not there changes nothing and says so; opening a
// dictionary loads it alone.
TEST_F(FilesAndPages, OpeningAMissingFileOrADictionary)
{
    reports::DataDictionary words(library_);
    words.Variables.SetVariable(QStringLiteral(" Участок"), platform::Variant());
    words.Variables.SetVariable(QStringLiteral("Площадь"), platform::Variant(QStringLiteral("100")));
    const QString frd = folder_.file(QStringLiteral("words.frd"));
    ASSERT_TRUE(words.SaveToFile(frd));
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_FALSE(w.FileBtn2Click());
            EXPECT_EQ(w.DocName, file_);
            EXPECT_EQ(report_.Pages[0]->Objects.size(), 1u);
            EXPECT_FALSE(w.FileBtn2Click());
            EXPECT_EQ(w.DocName, file_);
            EXPECT_FALSE(w.GetModified());
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.openFile(folder_.file(QStringLiteral("gone.frf")));
            answers.reply(platform::mrOk); // the error
            answers.chooseFile(frd, 2);
        });
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("gone.frf")));
    const reports::DataDictionary *dictionary = reports::FileDictionary(report_);
    ASSERT_NE(dictionary, nullptr);
    ASSERT_TRUE(dictionary->SaveToFile(folder_.file(QStringLiteral("back.frd"))));
    EXPECT_EQ(folder_.read(QStringLiteral("back.frd")), folder_.read(QStringLiteral("words.frd")));
}

// Deleting page 1 of three: a subreport pointing at page 2 points at 1, one
// pointing at the deleted page goes, the history is cleared.
TEST_F(FilesAndPages, DeletingAPageRenumbersSubreports)
{
    addPage();
    addPage();
    reports::SubReportView *toTwo = addSubreport(0, 2, QStringLiteral("SubToTwo"));
    addSubreport(0, 1, QStringLiteral("SubToOne"));
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.ShowPage(1);
            w.History.Record(UndoKind::Reordered, *report_.Pages[1], 1, {});
            w.PgB2Click();
            EXPECT_EQ(report_.Pages.size(), 2u);
            EXPECT_EQ(toTwo->PageIndex, 1);
            EXPECT_EQ(report_.FindObject(QStringLiteral("SubToOne")), nullptr);
            EXPECT_EQ(w.Controller().ShownPageIndex(), 0);
            EXPECT_FALSE(w.N46->isEnabled());
            EXPECT_EQ(w.Tab1->tabText(1), QStringLiteral("SubToTwo"));
            EXPECT_EQ(w.Tab1->tabText(0), GetResourceText(55004) + QStringLiteral("1"));
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.reply(platform::mrYes); // delete the page?
        });
    EXPECT_TRUE(answers.exhausted());
}

// Dragging the tab of page 2 before page 0: the subreport targets follow
// their pages and the page shown is the moved one at its new place.
TEST_F(FilesAndPages, DraggingATabMovesThePageAndItsTargets)
{
    reports::Page *third = (addPage(), addPage());
    auto *a = addSubreport(1, 0, QStringLiteral("A"));
    auto *b = addSubreport(1, 1, QStringLiteral("B"));
    auto *c = addSubreport(1, 2, QStringLiteral("C"));
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.ShowPage(2);
            w.Tab1->moveTab(2, 0);
            EXPECT_EQ(a->PageIndex, 1);
            EXPECT_EQ(b->PageIndex, 2);
            EXPECT_EQ(c->PageIndex, 0);
            EXPECT_EQ(report_.Pages[0].get(), third);
            EXPECT_EQ(w.Controller().ShownPageIndex(), 0);
            EXPECT_EQ(w.Controller().ShownPage(), third);
            EXPECT_TRUE(w.GetModified());
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers);
}

// A right press on the page tabs opens their pop-up at the pointer: add
// page, delete page, page options, add dialog form, as the toolbar's page
// buttons do them.
TEST_F(FilesAndPages, TheTabsPopUpHoldsThePageCommands)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) -> int {
            w.resize(900, 600);
            w.show();
            QApplication::processEvents();
            EXPECT_FALSE(w.Popup2->isVisible());
            const QPoint at = w.Tab1->tabRect(0).center();
            QMouseEvent right(QEvent::MouseButtonPress, QPointF(at), QPointF(w.Tab1->mapToGlobal(at)),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(w.Tab1, &right);
            EXPECT_TRUE(w.Popup2->isVisible());
            // At the pointer (moved up as far as the screen's bottom asks).
            const QPoint pointer = w.Tab1->mapToGlobal(at);
            const QRect menu = w.Popup2->geometry();
            EXPECT_EQ(menu.left(), pointer.x());
            EXPECT_TRUE(menu.top() <= pointer.y() && pointer.y() <= menu.bottom() + 1)
                << menu.top() << " " << menu.bottom() << " " << pointer.y();
            QStringList items;
            for (const QAction *a : w.Popup2->actions())
                items << a->text();
            EXPECT_EQ(items, QStringList({w.N29->text(), w.N30->text(), w.N25->text(), w.N15->text()}));
            EXPECT_EQ(items, QStringList({GetResourceText(53172), GetResourceText(53173), GetResourceText(53160),
                                          GetResourceText(53192)}));
            EXPECT_TRUE(w.N41->isEnabled());
            EXPECT_FALSE(w.N43->isEnabled()) << "one page";
            w.Popup2->hide();

            w.N45->trigger();
            EXPECT_EQ(report_.Pages.size(), 2u);
            EXPECT_EQ(report_.Pages.back()->PageType, 1);
            EXPECT_NE(w.DialogPageWindow, nullptr);
            EXPECT_TRUE(w.N43->isEnabled());
            w.N43->trigger(); // the dialog form shown goes
            EXPECT_EQ(report_.Pages.size(), 1u);
            EXPECT_EQ(w.DialogPageWindow, nullptr);
            w.N44->trigger(); // page options, cancelled
            w.N41->trigger(); // a page with its options
            EXPECT_EQ(report_.Pages.size(), 2u);
            EXPECT_EQ(report_.Pages.back()->PageType, 0);
            EXPECT_EQ(w.Tab1->count(), 2);
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.reply(platform::mrYes); // delete the page?
            answers.dialog([](QDialog &d) {
                EXPECT_NE(dynamic_cast<TfrPgoptForm *>(&d), nullptr);
                return platform::mrCancel;
            });
            answers.dialog([](QDialog &d) {
                EXPECT_NE(dynamic_cast<TfrPgoptForm *>(&d), nullptr);
                return platform::mrOk;
            });
        });
    EXPECT_TRUE(answers.exhausted());
}

// A page added and its options cancelled goes again; the page shown before
// is shown.
TEST_F(FilesAndPages, AddingAPageAndCancellingItsOptions)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.PgB1Click();
            EXPECT_EQ(report_.Pages.size(), 1u);
            EXPECT_EQ(w.Controller().ShownPageIndex(), 0);
            EXPECT_FALSE(w.GetModified());
            w.PgB1Click();
            EXPECT_EQ(report_.Pages.size(), 2u);
            EXPECT_EQ(report_.Pages[1]->ColCount, 2);
            EXPECT_EQ(w.Controller().ShownPageIndex(), 1);
            EXPECT_EQ(w.Tab1->count(), 2);
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.dialog([](QDialog &) { return platform::mrCancel; });
            answers.dialog([](QDialog &d) {
                auto &options = dynamic_cast<TfrPgoptForm &>(d);
                options.Edit1->setText(QStringLiteral("2"));
                return platform::mrOk;
            });
        });
    EXPECT_TRUE(answers.exhausted());
}

// A column count that is no number changes nothing of the page.
TEST_F(FilesAndPages, PageOptionsWithABadColumnCountChangeNothing)
{
    testsupport::ScriptedAnswers answers;
    const int left = report_.Pages[0]->MarginLeft, orientation = report_.Pages[0]->pgOr;
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_FALSE(w.PgB3Click());
            EXPECT_FALSE(w.GetModified());
            w.ExitBClick();
            return w.result();
        },
        answers,
        [&] {
            answers.dialog([](QDialog &d) {
                auto &options = dynamic_cast<TfrPgoptForm &>(d);
                options.E3->setText(QStringLiteral("20"));
                options.RB2->setChecked(true);
                options.Edit1->setText(QStringLiteral("два"));
                return platform::mrOk;
            });
            answers.reply(platform::mrOk); // the error
        });
    EXPECT_EQ(report_.Pages[0]->MarginLeft, left);
    EXPECT_EQ(report_.Pages[0]->pgOr, orientation);
    EXPECT_TRUE(answers.exhausted());
}

// Copy in one designer, close it, paste in the next; undo from the menu
// takes the paste back.
TEST_F(FilesAndPages, CopyClosePasteInTheNextDesignerAndUndo)
{
    platform::MemoryClipboard system;
    platform::ScopedService<platform::TextClipboard> clip(system);
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.Controller().SelectAll();
            w.N12->trigger();
            EXPECT_TRUE(w.N13->isEnabled());
            w.ExitBClick();
            return w.result();
        },
        answers);
    design(
        [&](TfrDesignerForm &w) {
            EXPECT_TRUE(w.N13->isEnabled());
            EXPECT_FALSE(w.N46->isEnabled());
            w.N13->trigger();
            EXPECT_EQ(report_.Pages[0]->Objects.size(), 2u);
            EXPECT_NE(report_.Pages[0]->Objects[1]->Name, QStringLiteral("Memo1"));
            EXPECT_TRUE(w.N46->isEnabled());
            w.N46->trigger();
            EXPECT_EQ(report_.Pages[0]->Objects.size(), 1u);
            EXPECT_TRUE(w.N48->isEnabled());
            w.N48->trigger();
            EXPECT_EQ(report_.Pages[0]->Objects.size(), 2u);
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers);
}

// The template chooser lists the ".frt" files of its folder (not a folder
// so named), shows a template's description, and gives its file.
TEST_F(FilesAndPages, TheTemplateChooserListsTemplateFiles)
{
    testsupport::TempFolder templates;
    QDir(templates.path()).mkdir(QStringLiteral("x.frt"));
    {
        reports::TfrReport empty(library_);
        testsupport::ScriptedAnswers none;
        TfrTemplForm dialog(empty, templates.path());
        EXPECT_EQ(dialog.LB1->count(), 0);
        EXPECT_FALSE(dialog.Button1->isEnabled());
    }
    ASSERT_TRUE(report_.SaveTemplate(templates.file(QStringLiteral("Акт.frt")),
                                     {QStringLiteral("Акт обследования"), QStringLiteral("участка")}, nullptr));
    TfrTemplForm dialog(report_, templates.path());
    ASSERT_EQ(dialog.LB1->count(), 1);
    EXPECT_EQ(dialog.LB1->item(0)->text(), QStringLiteral("Акт"));
    dialog.LB1->setCurrentRow(0);
    EXPECT_TRUE(dialog.Button1->isEnabled());
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Акт обследования\nучастка"));
    EXPECT_EQ(dialog.TemplName(), templates.file(QStringLiteral("Акт.frt")));
    library_.State.CurrentReport = nullptr;
}

// Template files are found whatever the letter case of their extension, as
// files copied from other systems have it, and the chosen one is the file
// as it is named.
TEST_F(FilesAndPages, TheTemplateChooserFindsTheExtensionInAnyCase)
{
    testsupport::TempFolder templates;
    for (const char *name : {"Акт.frt", "План.FRT", "Схема.Frt", "Заметки.frtx", "Опись.txt"})
        ASSERT_TRUE(report_.SaveTemplate(templates.file(QString::fromUtf8(name)), {QString::fromUtf8(name)}, nullptr));
    TfrTemplForm dialog(report_, templates.path());
    QStringList listed;
    for (int i = 0; i < dialog.LB1->count(); ++i)
        listed << dialog.LB1->item(i)->text();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Акт"), QStringLiteral("План"), QStringLiteral("Схема")}));
    for (int i = 0; i < dialog.LB1->count(); ++i)
        if (dialog.LB1->item(i)->text() == u"План") {
            dialog.LB1->setCurrentRow(i);
            EXPECT_EQ(dialog.TemplName(), templates.file(QStringLiteral("План.FRT")));
            EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("План.FRT"));
        }
    library_.State.CurrentReport = nullptr;
}

} // namespace

namespace {

using namespace reportdesigner;

TEST(OptionDialogs, PageOptionsEnableTheCustomSizeAndKeepColumnsAtOrAboveZero)
{
    reports::Printer printer;
    printer.PaperSizesCount = 2;
    printer.PaperSizes[0] = 9;
    printer.PaperSizes[1] = 256;
    printer.PaperNames = QStringList{"A4", "Другой"};
    TfrPgoptForm dialog(printer);
    PageOptionsFields f;
    f.PaperIndex = 0;
    f.Columns = "0";
    dialog.SetFields(f);
    EXPECT_FALSE(dialog.E1->isEnabled());
    dialog.ComB1->setCurrentIndex(1);
    EXPECT_TRUE(dialog.E1->isEnabled());
    EXPECT_TRUE(dialog.E2->isEnabled());
    dialog.SB2Click();
    EXPECT_EQ(dialog.Edit1->text(), "0");
    dialog.SB1Click();
    EXPECT_EQ(dialog.Edit1->text(), "1");
}

TEST(OptionDialogs, DesignerOptionsKeepTheEditorFontsOnOkOnly)
{
    reports::ReportLibrary lib;
    reports::docking::SetRegistryRoot(lib, QStringLiteral("Software\\ZeraDuvozo\\OptionDialogsTest"));
    WriteEditorFonts(lib, EditorFonts{});
    {
        TfrDesOptionsForm dialog(lib);
        EXPECT_TRUE(dialog.ERB1->isChecked());
        EXPECT_FALSE(dialog.TextFontNameCB->isEnabled());
        EXPECT_FALSE(dialog.TextFontSizeCB->isEnabled());
        EXPECT_TRUE(dialog.ScriptFontNameCB->isEnabled());
        dialog.ERB2->setChecked(true);
        EXPECT_TRUE(dialog.TextFontNameCB->isEnabled());
        dialog.TextFontSizeCB->setCurrentText("14");
        dialog.reject();
    }
    EXPECT_EQ(ReadEditorFonts(lib).TextFontSize, "10");
    EXPECT_TRUE(ReadEditorFonts(lib).UseDefaultFont);
    {
        TfrDesOptionsForm dialog(lib);
        dialog.ERB2->setChecked(true);
        dialog.TextFontNameCB->setCurrentText("Times New Roman");
        dialog.TextFontSizeCB->setCurrentText("14");
        dialog.ScriptFontSizeCB->setCurrentText("12");
        dialog.accept();
    }
    const EditorFonts fonts = ReadEditorFonts(lib);
    EXPECT_EQ(fonts.TextFontName, "Times New Roman");
    EXPECT_EQ(fonts.TextFontSize, "14");
    EXPECT_EQ(fonts.ScriptFontName, "Courier New");
    EXPECT_EQ(fonts.ScriptFontSize, "12");
    EXPECT_FALSE(fonts.UseDefaultFont);
    WriteEditorFonts(lib, EditorFonts{});
}

// A size that is no number: the conversion error as soon as the sample
// shows it, and OK keeps the dialog open and stores nothing; an emptied box
// is no error until OK.
TEST(OptionDialogs, AFontSizeThatIsNoNumberIsAnErrorAndNotStored)
{
    struct Errors : platform::ErrorReport {
        void report(const QString &message) override { messages << message; }
        QStringList messages;
    } errors;
    const platform::ScopedService<platform::ErrorReport> installed(errors);
    reports::ReportLibrary lib;
    reports::docking::SetRegistryRoot(lib, QStringLiteral("Software\\ZeraDuvozo\\OptionDialogsTest"));
    WriteEditorFonts(lib, EditorFonts{});
    const struct {
        const char *text;
        int errorsWhileTyping;
        bool stored;
    } cases[] = {{"12", 0, true}, {"12a", 1, false}, {"", 0, false}, {" 9 ", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        errors.messages.clear();
        TfrDesOptionsForm dialog(lib);
        dialog.ERB2->setChecked(true);
        dialog.TextFontSizeCB->setCurrentText(QString::fromUtf8(c.text));
        EXPECT_EQ(errors.messages.size(), c.errorsWhileTyping) << errors.messages.join(u'|').toStdString();
        if (c.errorsWhileTyping) {
            EXPECT_EQ(errors.messages.value(0), QStringLiteral("'12a' is not a valid integer value"));
        }
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.stored);
        EXPECT_EQ(errors.messages.size(), c.errorsWhileTyping + (c.stored ? 0 : 1));
        EXPECT_EQ(ReadEditorFonts(lib).TextFontSize, c.stored ? QString::fromUtf8(c.text) : QStringLiteral("10"));
        WriteEditorFonts(lib, EditorFonts{});
    }
}

} // namespace

// Undo switched off in the designer options forgets the history.
TEST_F(FilesAndPages, SwitchingUndoOffClearsTheHistory)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.Controller().SelectAll();
            w.BeforeChange();
            EXPECT_TRUE(w.N46->isEnabled());
            w.N14Click();
            EXPECT_FALSE(w.N46->isEnabled());
            w.BeforeChange();
            EXPECT_FALSE(w.N46->isEnabled()) << "nothing recorded while off";
            w.Settings.DisableUndo = false;
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers, [&] {
            answers.dialog([](QDialog &d) {
                dynamic_cast<TfrDesOptionsForm &>(d).CB8->setChecked(true);
                return platform::mrOk;
            });
        });
    EXPECT_TRUE(answers.exhausted());
}

// New report: the save question first (Cancel stops, No goes on); then one
// named page, "Untitled", unmodified, no history.
TEST_F(FilesAndPages, NewReportAsksToSaveThenStartsEmpty)
{
    addPage();
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.Controller().SelectAll();
            w.BeforeChange();
            w.FileBtn1Click();
            EXPECT_EQ(report_.Pages.size(), 2u) << "cancelled";
            w.FileBtn1Click();
            EXPECT_EQ(report_.Pages.size(), 1u);
            EXPECT_TRUE(report_.Pages[0]->Objects.empty());
            EXPECT_FALSE(report_.Pages[0]->Name.isEmpty());
            EXPECT_EQ(w.DocName, GetResourceText(55209));
            EXPECT_FALSE(w.GetModified());
            EXPECT_FALSE(w.N46->isEnabled());
            EXPECT_EQ(w.Tab1->count(), 1);
            w.ExitBClick();
            return w.result();
        },
        answers, [&] {
            answers.reply(platform::mrCancel);
            answers.reply(platform::mrNo);
        });
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[0].text, GetResourceText(55306) + " " + GetResourceText(55336) + " plan.frf?");
}

namespace {

// What the file and page commands offer after each step: save only once
// something changed (save as always), delete page only while there are two
// pages or more, also when a subreport added the second one.
TEST_F(FilesAndPages, AvailabilityFollowsTheReportAndItsPages)
{
    const struct {
        const char *what;
        std::function<void(TfrDesignerForm &, testsupport::ScriptedAnswers &)> step;
        bool save, deletePage;
    } cases[] = {
        {"just opened", [](TfrDesignerForm &, testsupport::ScriptedAnswers &) {}, false, false},
        {"changed", [](TfrDesignerForm &w, testsupport::ScriptedAnswers &) { w.BeforeChange(); }, true, false},
        {"made new", [](TfrDesignerForm &w, testsupport::ScriptedAnswers &) { w.FileBtn1Click(); }, false, false},
        {"opened from a file",
         [this](TfrDesignerForm &w, testsupport::ScriptedAnswers &answers) {
             answers.chooseFile(file_, 1);
             EXPECT_TRUE(w.FileBtn2Click());
         },
         false, false},
        {"a subreport added a page",
         [](TfrDesignerForm &w, testsupport::ScriptedAnswers &) {
             w.ObjectTools[4]->OnClick();
             w.Controller().InsertObject(ToolSubReport, gdi::Rect{20, 200, 120, 240});
         },
         true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedAnswers answers;
        design(
            [&](TfrDesignerForm &w) {
                c.step(w, answers);
                EXPECT_EQ(w.FileBtn3->isEnabled(), c.save);
                EXPECT_EQ(w.N20->isEnabled(), c.save);
                EXPECT_TRUE(w.N17->isEnabled());
                EXPECT_EQ(w.PgB2->isEnabled(), c.deletePage);
                EXPECT_EQ(w.N30->isEnabled(), c.deletePage);
                EXPECT_EQ(w.N43->isEnabled(), c.deletePage) << "the tabs' pop-up";
                // Closed without the save question.
                report_.Modified = false;
                w.ExitBClick();
                return w.result();
            },
            answers);
        EXPECT_TRUE(answers.exhausted());
        report_.Pages.resize(1);
        ASSERT_TRUE(report_.LoadFromFile(file_));
    }
}

} // namespace
