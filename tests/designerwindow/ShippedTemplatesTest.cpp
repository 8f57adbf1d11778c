// The program's own templates in the designer, opened through the frame's
// report engine as "Печать" -> "Изменить" opens them: the editor of every
// band that has one, opened with a double click and left with OK, changes
// nothing, so the template saved afterwards has the bytes it had; and the
// coordinate list, so edited and saved, still prints a row per vertex.

#include "mapreports/CoordinateList.h"
#include "mapreports/FrameReports.h"
#include "platform/Environment.h"
#include "platform/Service.h"
#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/FieldsWindow.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "DesignerTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

using designertest::doubleClick;

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool hasEditor(const reports::BandView &band)
{
    const int t = band.GetBandType();
    return t == reports::btMasterData || t == reports::btDetailData || t == reports::btSubDetailData ||
           t == reports::btGroupHeader || t == reports::btCrossData;
}

QStringList shippedTemplates()
{
    const QDir reports(QDir(testsupport::programFolder()).filePath(QStringLiteral("Reports")));
    QStringList files;
    for (const QString &name : reports.entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name))
        files << reports.filePath(name);
    return files;
}

class ShippedTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\ShippedTemplatesTest"));
        InitDesignerUnit(library_);
    }

    // Opens the template in the designer through the frame's engine, opens
    // the editor of every band that has one with a double click on the band
    // and leaves it with OK, saves and closes. The texts each editor showed
    // selected, by band name.
    std::map<QString, QString> editEveryBand(const QString &file)
    {
        std::map<QString, QString> shown;
        reports::FrameReportEngine engine(library_);
        EXPECT_TRUE(engine.LoadFromFile(file));
        reports::TfrReport &report = engine.Report();
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            w.resize(1100, 800);
            w.show();
            QApplication::processEvents();
            for (int p = 0; p < static_cast<int>(report.Pages.size()); ++p) {
                w.ShowPage(p);
                for (const auto &view : report.Pages[static_cast<size_t>(p)]->Objects) {
                    const auto *band = dynamic_cast<const reports::BandView *>(view.get());
                    if (!band || !hasEditor(*band))
                        continue;
                    const QString name = band->Name;
                    answers.dialog([&shown, name](QDialog &editor) {
                        if (auto *data = dynamic_cast<TfrBandEditorForm *>(&editor))
                            shown[name] = data->LB1->currentItem() ? data->LB1->currentItem()->text() : QString();
                        else
                            shown[name] = editor.objectName();
                        return platform::mrOk;
                    });
                    doubleClick(w.DesignSurface, QPoint(band->Left + 4, band->Top + 2));
                }
            }
            EXPECT_TRUE(w.FileBtn3Click());
            w.ExitBClick();
            return w.result();
        });
        report.DesignReport();
        EXPECT_TRUE(answers.exhausted()) << "every band's editor opened";
        EXPECT_TRUE(answers.messages().empty());
        return shown;
    }

    reports::ReportLibrary library_;
    testsupport::TempFolder folder_;
    platform::ScopedService<platform::Clock> clock_{platform::Clock(QDateTime(QDate(2026, 4, 6), QTime(9, 30)))};
};

TEST_F(ShippedTemplatesTest, EveryBandEditorLeftWithOkKeepsTheTemplateAsItWas)
{
    const QStringList templates = shippedTemplates();
    ASSERT_FALSE(templates.isEmpty());
    int bandsEdited = 0;
    for (const QString &shipped : templates) {
        SCOPED_TRACE(shipped.toStdString());
        // The template saved unedited, at the same moment, is what the
        // edited one must give.
        const QString unedited = folder_.file(QStringLiteral("unedited.frf"));
        const QString edited = folder_.file(QStringLiteral("edited.frf"));
        QFile::remove(unedited);
        QFile::remove(edited);
        ASSERT_TRUE(QFile::copy(shipped, edited));
        {
            reports::FrameReportEngine engine(library_);
            ASSERT_TRUE(engine.LoadFromFile(shipped));
            ASSERT_TRUE(engine.Report().SaveToFile(unedited));
        }
        const std::map<QString, QString> shown = editEveryBand(edited);
        bandsEdited += static_cast<int>(shown.size());
        const QByteArray before = bytesOf(unedited), after = bytesOf(edited);
        EXPECT_EQ(after.size(), before.size());
        qsizetype at = 0;
        while (at < std::min(before.size(), after.size()) && before[at] == after[at])
            ++at;
        EXPECT_EQ(at, before.size()) << "the first byte that differs: " << before.mid(at - 40, 80).toHex(' ').toStdString()
                                     << "\n" << after.mid(at - 40, 80).toHex(' ').toStdString();
    }
    EXPECT_GE(bandsEdited, 1) << "the coordinate list's Master data band at least";
}

// The coordinate list as a user edits it: its Master data band shows its
// data source, OK and save keep it, and the saved list of a parcel has a
// row for each vertex.
TEST_F(ShippedTemplatesTest, TheCoordinateListsBandShowsItsSourceAndPrintsItsRows)
{
    const QString sheet = designertest::copyCoordinateList(folder_);
    ASSERT_FALSE(sheet.isEmpty());
    const std::map<QString, QString> shown = editEveryBand(sheet);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.begin()->first, QStringLiteral("MasterData1"));
    EXPECT_EQ(shown.begin()->second, QStringLiteral("frQuerySQL"));

    const reports::CoordinateList list = designertest::demoParcelList();
    ASSERT_FALSE(list.Rows.empty());
    reports::WriteCoordinateTable(folder_.file(QStringLiteral("points.db")), list.Rows);
    reports::FrameReportEngine engine(library_);
    ASSERT_TRUE(engine.LoadFromFile(sheet));
    designertest::setListVariables(engine, list);
    ASSERT_GE(engine.QueryRowCount(folder_.path(), QStringLiteral("points.db")), 1);
    reports::TfrReport &report = engine.Report();
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_GE(report.EMFPages->Count(), 1);
    // The first column's cells, one a row.
    QStringList numbers;
    for (int p = 0; p < report.EMFPages->Count(); ++p) {
        report.EMFPages->ObjectsToPage(p);
        for (const auto &o : (*report.EMFPages)[p].Page->Objects)
            if (o->Name == u"Cell1")
                numbers << o->Memo.join(u' ');
        (*report.EMFPages)[p].Page.reset();
    }
    EXPECT_EQ(numbers.size(), static_cast<qsizetype>(list.Rows.size())) << numbers.join(u' ').toStdString();
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(numbers.first(), QStringLiteral("1"));
}

// The frame's query names its work table from the start: the designer lists
// its fields in the fields window, the field picker and the field wizard
// before any coordinate list has run (the table, missing until then, is
// made empty); a table that is there keeps its rows.
TEST_F(ShippedTemplatesTest, TheFramesQueryListsItsFieldsBeforeTheFirstList)
{
    const QStringList fields{"Number", "Name", "X", "Y", "W", "H", "Len", "DCut", "CutIn"};
    const QString sheet = designertest::copyCoordinateList(folder_);
    ASSERT_FALSE(sheet.isEmpty());
    const QString work = folder_.file(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    for (const bool tableThere : {false, true}) {
        SCOPED_TRACE(tableThere ? "a list ran before" : "no list ran yet");
        if (tableThere)
            reports::WriteCoordinateTable(QDir(work).filePath(QStringLiteral("Points.db")),
                                          {reports::CoordinateRow{1, 10, 20}, reports::CoordinateRow{2, 30, 40}});
        reports::FrameReportEngine engine(library_);
        engine.SetQueryTable(work, QStringLiteral("Points.db"));
        ASSERT_TRUE(engine.LoadFromFile(sheet));
        QStringList inWindow, inPicker, inWizard;
        const auto fieldsOf = [](QListWidget *datasets, const std::function<void()> &choose, QListWidget *list) {
            const QList<QListWidgetItem *> found = datasets->findItems(QStringLiteral("QuerySQL"), Qt::MatchFixedString);
            if (found.isEmpty())
                return QStringList{QStringLiteral("no data set QuerySQL")};
            datasets->setCurrentItem(found.first());
            choose();
            QStringList out;
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
            return out;
        };
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            w.OpenFieldsWindow();
            if (TfrInsFieldsForm *window = w.FieldsWindow())
                inWindow = fieldsOf(window->DatasetsLB, [window] { window->RefreshLists(); }, window->FieldsLB);
            answers.dialog([&](QDialog &picker) {
                auto &p = dynamic_cast<TfrFieldsForm &>(picker);
                inPicker = fieldsOf(p.DatasetsLB, [&p] { p.ShowFields(); }, p.FieldsLB);
                return platform::mrCancel;
            });
            w.InsertDBField();
            answers.dialog([&](QDialog &wizard) {
                auto &f = dynamic_cast<TfrInsertFieldsForm &>(wizard);
                const int at = f.DatasetCB->findText(QStringLiteral("QuerySQL"), Qt::MatchFixedString);
                f.DatasetCB->setCurrentIndex(at);
                for (int i = 0; i < f.FieldsL->count(); ++i)
                    inWizard << f.FieldsL->item(i)->text();
                return platform::mrCancel;
            });
            w.InsertFieldsClick();
            w.ExitBClick();
            return w.result();
        });
        engine.DesignReport();
        EXPECT_TRUE(answers.exhausted());
        EXPECT_EQ(inWindow, fields);
        EXPECT_EQ(inPicker, fields);
        EXPECT_EQ(inWizard, fields);
        EXPECT_EQ(engine.QueryRowCount(work, QStringLiteral("Points.db")), tableThere ? 2 : 0);
    }
}

// The coordinate list saved as ".fr3" from the designer builds in the XML
// report library's tool over a folder whose work table has the data set's
// name, with a row for each vertex; the map program's data sets the list
// does not use are not in it.
TEST_F(ShippedTemplatesTest, TheCoordinateListSavedAsFr3BuildsInTheXmlTool)
{
    const QString sheet = designertest::copyCoordinateList(folder_);
    ASSERT_FALSE(sheet.isEmpty());
    // Another data set of the program besides the frame's query.
    reports::UserDataset unused;
    library_.Components.AddContainer(QStringLiteral("Other"))->Add(QStringLiteral("frUnused"))->ReportDataset = &unused;
    const QString saved = folder_.file(QStringLiteral("Ведомость.fr3"));
    {
        reports::FrameReportEngine engine(library_);
        ASSERT_TRUE(engine.LoadFromFile(sheet));
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            EXPECT_TRUE(w.N20Click());
            w.ExitBClick();
            return w.result();
        });
        answers.chooseFile(folder_.file(QStringLiteral("Ведомость")), 2);
        engine.Report().DesignReport();
        EXPECT_TRUE(answers.exhausted());
    }
    library_.Components.RemoveContainer(QStringLiteral("Other"));
    ASSERT_TRUE(QFileInfo::exists(saved));

    const reports::CoordinateList list = designertest::demoParcelList();
    ASSERT_GE(list.Rows.size(), 4u);
    const QString data = folder_.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    reports::WriteCoordinateTable(QDir(data).filePath(QStringLiteral("frQuerySQL.db")), list.Rows);
    const QString built = folder_.file(QStringLiteral("Ведомость.fp3"));
    QProcess tool;
    tool.start(QStringLiteral(TOLVANE_FR3_TOOL),
               {QStringLiteral("build"), saved, QStringLiteral("-o"), built, QStringLiteral("--data"), data});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("frUnused"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Start."))) << errors.toStdString();

    tool.start(QStringLiteral(TOLVANE_FR3_TOOL), {QStringLiteral("pages"), built});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
    int rows = 0;
    for (const QString &line : lines)
        rows += line.contains(QStringLiteral("TfrxMasterData")) ? 1 : 0;
    EXPECT_EQ(rows, static_cast<int>(list.Rows.size())) << lines.join(u'\n').toStdString();
}

} // namespace
