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
#include "reports/model/DataDictionary.h"
#include "reports/model/DataSets.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportPrinter.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "DesignerTestSupport.h"
#include "support/FakePrinter.h"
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

// A printer of 600 dots an inch that measures A4 as a device does: 4958 by
// 7016 dots, which is 2099 tenths of a millimetre and 757 report units wide
// where the paper is 2100 and 758; turned with the paper.
struct DeviceA4 : FakePrinterBackend {
    DeviceA4()
    {
        names = {QStringLiteral("Laser")};
        papers = {{9, QStringLiteral("A4")}};
        binList = {{7, QStringLiteral("Лоток 1")}};
        mode.defaultSource = 7;
    }
    platform::PrinterCaps caps() const override
    {
        platform::PrinterCaps c{4958, 7016, 100, 100, 600, 600, 4758, 6816};
        if (mode.orientation == 2) {
            std::swap(c.physicalWidth, c.physicalHeight);
            std::swap(c.pageWidth, c.pageHeight);
        }
        return c;
    }
};

// Each shipped template opened in the designer, every page shown, and saved
// without a change has the same bytes with a printer installed as without
// one: reading it fits nothing to the printer's paper, so the page and its
// bands keep their sizes.
TEST_F(ShippedTemplatesTest, SavedWithoutAChangeTheSameWithOrWithoutAPrinter)
{
    const auto savedUnchanged = [this](const QString &shipped, const QString &name) {
        const QString copy = folder_.file(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(shipped, copy));
        reports::FrameReportEngine engine(library_);
        EXPECT_TRUE(engine.LoadFromFile(copy));
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            w.resize(1100, 800);
            w.show();
            for (int p = 0; p < static_cast<int>(engine.Report().Pages.size()); ++p) {
                w.ShowPage(p);
                QApplication::processEvents();
            }
            EXPECT_TRUE(w.FileBtn3Click());
            w.ExitBClick();
            return w.result();
        });
        engine.DesignReport();
        EXPECT_TRUE(answers.exhausted());
        return bytesOf(copy);
    };
    const QStringList templates = shippedTemplates();
    ASSERT_FALSE(templates.isEmpty());
    for (const QString &shipped : templates) {
        SCOPED_TRACE(shipped.toStdString());
        reports::resetReportPrinter(library_);
        const QByteArray without = savedUnchanged(shipped, QStringLiteral("without.frf"));
        QByteArray with;
        {
            DeviceA4 printer;
            platform::ScopedService<platform::PrinterBackend> installed(printer);
            reports::resetReportPrinter(library_);
            ASSERT_FALSE(reports::ReportPrinter(library_).IsVirtual());
            with = savedUnchanged(shipped, QStringLiteral("with.frf"));
        }
        reports::resetReportPrinter(library_);
        ASSERT_FALSE(without.isEmpty());
        EXPECT_EQ(with.size(), without.size());
        qsizetype at = 0;
        while (at < std::min(with.size(), without.size()) && with[at] == without[at])
            ++at;
        EXPECT_EQ(at, without.size()) << "the first byte that differs: "
                                      << without.mid(at - 20, 40).toHex(' ').toStdString() << "\n"
                                      << with.mid(at - 20, 40).toHex(' ').toStdString();
    }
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
// made empty); a table that is there keeps its rows. The three name the
// data set as the bands and templates do, "frQuerySQL", and so do the
// fields they insert.
TEST_F(ShippedTemplatesTest, TheFramesQueryListsItsFieldsBeforeTheFirstListUnderOneName)
{
    const QStringList fields{"Number", "Name", "X", "Y", "W", "H", "Len", "DCut", "CutIn"};
    const QString set = QStringLiteral("frQuerySQL");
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
        QStringList setsInWindow, setsInPicker, setsInWizard, inWindow, inPicker, inWizard;
        QString fromWindow, fromPicker;
        const auto textsOf = [](QListWidget *list) {
            QStringList out;
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
            return out;
        };
        const auto chooseX = [](QListWidget *list) {
            const QList<QListWidgetItem *> x = list->findItems(QStringLiteral("X"), Qt::MatchFixedString);
            if (!x.isEmpty()) {
                list->setCurrentItem(x.first());
                x.first()->setSelected(true);
            }
        };
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            w.OpenFieldsWindow();
            if (TfrInsFieldsForm *window = w.FieldsWindow()) {
                setsInWindow = textsOf(window->DatasetsLB);
                inWindow = textsOf(window->FieldsLB);
                chooseX(window->FieldsLB);
                window->TakeResult();
                fromWindow = window->ChosenField;
            }
            answers.dialog([&](QDialog &picker) {
                auto &p = dynamic_cast<TfrFieldsForm &>(picker);
                setsInPicker = textsOf(p.DatasetsLB);
                p.ShowFields();
                inPicker = textsOf(p.FieldsLB);
                chooseX(p.FieldsLB);
                return platform::mrOk;
            });
            fromPicker = w.InsertDBField();
            answers.dialog([&](QDialog &wizard) {
                auto &f = dynamic_cast<TfrInsertFieldsForm &>(wizard);
                for (int i = 0; i < f.DatasetCB->count(); ++i)
                    setsInWizard << f.DatasetCB->itemText(i);
                inWizard = textsOf(f.FieldsL);
                chooseX(f.FieldsL);
                f.HeaderCB->setChecked(false);
                f.BandCB->setChecked(true);
                return platform::mrOk;
            });
            const size_t before = engine.Report().Pages[0]->Objects.size();
            w.InsertFieldsClick();
            // The wizard's field and the band over it.
            QStringList inserted;
            const auto &objects = engine.Report().Pages[0]->Objects;
            for (const auto &o : objects)
                if (auto *band = dynamic_cast<const reports::BandView *>(o.get());
                    band && band->Selected && band->GetBandType() == reports::btMasterData)
                    inserted << QStringLiteral("band ") + band->DisplayFormatText;
                else if (o->Selected && dynamic_cast<const reports::MemoView *>(o.get()))
                    inserted << o->Memo.join(u'/');
            EXPECT_EQ(objects.size(), before + 2);
            EXPECT_EQ(inserted, QStringList({QStringLiteral("band frQuerySQL"), QStringLiteral("[frQuerySQL.\"X\"]")}));
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        });
        engine.DesignReport();
        EXPECT_TRUE(answers.exhausted());
        for (const QStringList *sets : {&setsInWindow, &setsInPicker, &setsInWizard})
            EXPECT_EQ(*sets, QStringList{set});
        EXPECT_EQ(inWindow, fields);
        EXPECT_EQ(inPicker, fields);
        EXPECT_EQ(inWizard, fields);
        EXPECT_EQ(fromWindow, QStringLiteral("frQuerySQL.\"X\""));
        EXPECT_EQ(fromPicker, QStringLiteral("[frQuerySQL.\"X\"]"));
        EXPECT_EQ(engine.QueryRowCount(work, QStringLiteral("Points.db")), tableThere ? 2 : 0);
    }
}

// ---------------------------------------------------------------------------
// Templates saved as ".fr3" and built by the XML report library's tool

// The band of a page whose area holds the object's top, none when no band's
// does.
const reports::BandView *bandHolding(const reports::Page &page, const reports::View &object)
{
    for (const auto &o : page.Objects)
        if (auto *band = dynamic_cast<const reports::BandView *>(o.get());
            band && object.Top >= band->Top && object.Top <= band->Top + band->Height)
            return band;
    return nullptr;
}

// The template object of that name and its page.
std::pair<const reports::Page *, const reports::View *> templateObject(const reports::TfrReport &report,
                                                                      const QString &name)
{
    for (const auto &page : report.Pages)
        for (const auto &o : page->Objects)
            if (o->Name == name)
                return {page.get(), o.get()};
    return {nullptr, nullptr};
}

// The rows the banded engine printed, as "page: text / text ...": the text
// objects of one band each time it printed, in order, the lines of one text
// joined by " | ". A text object prints with the band it lies in in the
// template.
QStringList bandedRows(reports::TfrReport &report)
{
    QStringList rows;
    reports::TfrEMFPages &pages = *report.EMFPages;
    for (int p = 0; p < pages.Count(); ++p) {
        pages.ObjectsToPage(p);
        QString row;
        QStringList texts;
        const auto flush = [&] {
            if (!texts.isEmpty())
                rows << QStringLiteral("%1: %2").arg(p + 1).arg(texts.join(QStringLiteral(" / ")));
            texts.clear();
        };
        for (const auto &o : pages[p].Page->Objects) {
            if (!dynamic_cast<const reports::MemoView *>(o.get()))
                continue;
            const auto [page, object] = templateObject(report, o->Name);
            const reports::BandView *band = page ? bandHolding(*page, *object) : nullptr;
            const int within = object ? object->Top - (band ? band->Top : 0) : 0;
            const QString key = (band ? band->Name : QString()) + u' ' + QString::number(o->Top - within);
            if (key != row)
                flush();
            row = key;
            texts << o->Memo.join(QStringLiteral(" | "));
        }
        flush();
        pages[p].Page.reset();
    }
    return rows;
}

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun runTool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral(TOLVANE_FR3_TOOL), args);
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.exitCode = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// The rows of a prepared report of the XML library, as the tool's "pages"
// lists its bands: "page: text / text ..." for the bands with text objects.
QStringList xmlRows(const QString &prepared)
{
    QStringList rows;
    for (const QString &line : runTool({QStringLiteral("pages"), prepared}).out.split(u'\n')) {
        const QStringList fields = line.split(QStringLiteral(" / "));
        if (fields.size() > 3)
            rows << fields[0] + QStringLiteral(": ") + fields.mid(3).join(QStringLiteral(" / "));
    }
    return rows;
}

class SavedAsFr3 : public ShippedTemplatesTest {
protected:
    void SetUp() override
    {
        ShippedTemplatesTest::SetUp();
        list_ = designertest::demoParcelList();
        ASSERT_GE(list_.Rows.size(), 4u);
        work_ = folder_.file(QStringLiteral("work"));
        data_ = folder_.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(work_) && QDir().mkpath(data_));
        // The same rows for both: the frame's work table, and the table of
        // the tool's folder named as the data set.
        reports::WriteCoordinateTable(QDir(work_).filePath(QStringLiteral("points.db")), list_.Rows);
        reports::WriteCoordinateTable(QDir(data_).filePath(QStringLiteral("frQuerySQL.db")), list_.Rows);
        program_ = folder_.file(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(program_));
        folder_.write(QStringLiteral("program/map.wmf"), mapPicture());
    }

    // The map's picture as the map program leaves it in its folder: a
    // placeable metafile of 287 x 200 mm (0.01 mm units, 2540 to the inch),
    // its header and the end record, nothing drawn.
    static QByteArray mapPicture()
    {
        QByteArray b(22 + 18 + 6, '\0');
        const auto put16 = [&b](int at, unsigned v) {
            b[at] = static_cast<char>(v & 0xFF);
            b[at + 1] = static_cast<char>(v >> 8);
        };
        put16(0, 0xCDD7), put16(2, 0x9AC6);          // the key
        put16(10, 28700), put16(12, 20000), put16(14, 2540); // right, bottom; units per inch
        unsigned sum = 0;
        for (int at = 0; at < 20; at += 2)
            sum ^= static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
        put16(20, sum);
        put16(22, 1), put16(24, 9), put16(26, 0x300); // on disk, 9 words of header, version 3
        put16(28, 12);                                // 12 words after the placeable header
        put16(34, 3);                                 // the largest record: 3 words
        put16(40, 3);                                 // the end record: 3 words, function 0
        return b;
    }

    // The frame's engine as the map program sets it up for a coordinate
    // list: the list's figures, the query over the work table; and the
    // view's figures every map command sets, the program folder among them,
    // where the map's picture "map.wmf" lies.
    void setUpList(reports::FrameReportEngine &engine)
    {
        designertest::setListVariables(engine, list_);
        ASSERT_GE(engine.QueryRowCount(work_, QStringLiteral("points.db")), 1);
        engine.SetReportVariable(QStringLiteral("StartPath"), program_);
        engine.SetReportVariable(QStringLiteral("WorkPath"), program_);
        engine.SetReportVariable(QStringLiteral("WmfWidth"), 28700);
        engine.SetReportVariable(QStringLiteral("WmfHeight"), 20000);
        engine.SetReportVariable(QStringLiteral("Scale"), 500);
    }

    // "Файл" -> "Сохранить как" in the designer, the ".fr3" form chosen; the
    // file written.
    QString saveAsFr3(reports::FrameReportEngine &engine, const QString &name)
    {
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            EXPECT_TRUE(w.N20Click());
            w.ExitBClick();
            return w.result();
        });
        answers.chooseFile(folder_.file(name), 2);
        answers.reply(platform::mrOk); // what was written
        engine.DesignReport();
        EXPECT_TRUE(answers.exhausted());
        return folder_.file(name + QStringLiteral(".fr3"));
    }

    // The template built by the tool over the data folder: its rows, and
    // its error lines.
    QStringList buildInTheTool(const QString &fr3, QString &errors)
    {
        const QString built = QFileInfo(fr3).path() + u'/' + QFileInfo(fr3).completeBaseName() +
                              QStringLiteral(".fp3");
        const ToolRun run = runTool({QStringLiteral("build"), fr3, QStringLiteral("-o"), built,
                                     QStringLiteral("--data"), data_});
        // The tool's own lines (the platform may add warnings of its own).
        QStringList own;
        for (const QString &line : run.err.split(u'\n'))
            if (line.startsWith(QLatin1String("tolvane-fr3:")))
                own << line;
        errors = own.join(u'\n');
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.exitCode == 0 ? xmlRows(built) : QStringList();
    }

    reports::CoordinateList list_;
    QString work_, data_, program_;
};

// The coordinate list saved as ".fr3" from the designer, built by the XML
// report library's tool over the same rows, gives the texts the program's
// own build gives on the same rows: the title, the column heads, a row for
// each vertex with its coordinates, the totals. Nothing names the map
// program's data sets the list does not use.
//
// The plan's script, and that of the object view's sheet, load the map's
// picture the command left in the program folder, named as the program
// names it, with a backslash: the tool finds it there and builds them as
// the program does.
//
// The map sheets' scripts draw the map through the map program's own
// functions, which the tool has not: they are saved and read back with
// every text object in the band it lies in, its top counted from the
// band's, its text in the XML library's syntax.
TEST_F(SavedAsFr3, TheShippedTemplatesBuildInTheXmlToolAsInTheProgram)
{
    // Another data set of the program besides the frame's query.
    reports::UserDataset unused;
    library_.Components.AddContainer(QStringLiteral("Other"))->Add(QStringLiteral("frUnused"))->ReportDataset = &unused;
    int built = 0;
    for (const QString &shipped : shippedTemplates()) {
        SCOPED_TRACE(shipped.toStdString());
        reports::FrameReportEngine engine(library_);
        setUpList(engine);
        ASSERT_TRUE(engine.LoadFromFile(shipped));
        const QString fr3 = saveAsFr3(engine, QFileInfo(shipped).completeBaseName());
        ASSERT_TRUE(QFileInfo::exists(fr3));
        reports::TfrReport &report = engine.Report();
        bool scripted = false, drawsMap = false;
        for (const auto &page : report.Pages)
            for (const auto &o : page->Objects) {
                const QString script = o->Script.join(u'\n');
                scripted = scripted || !script.isEmpty();
                drawsMap = drawsMap || script.contains(QStringLiteral("DrawMap")) ||
                           script.contains(QStringLiteral("DrawGreed"));
            }

        if (!drawsMap) {
            ++built;
            QString errors;
            const QStringList xml = buildInTheTool(fr3, errors);
            EXPECT_FALSE(errors.contains(QStringLiteral("frUnused"))) << errors.toStdString();
            EXPECT_FALSE(errors.contains(QStringLiteral("Start."))) << errors.toStdString();
            ASSERT_TRUE(report.PrepareReport());
            const QStringList banded = bandedRows(report);
            if (scripted) {
                EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
                // The plan's caption of its scale; the object view's sheet
                // holds its picture alone.
                const bool plan = QFileInfo(shipped).completeBaseName() == QStringLiteral("План");
                EXPECT_EQ(banded, plan ? QStringList{QStringLiteral("1: Масштаб 1:500")} : QStringList{});
                // The prepared page holds the map's picture, bytes as in the file.
                const QByteArray prepared =
                    bytesOf(QFileInfo(fr3).path() + u'/' + QFileInfo(fr3).completeBaseName() + QStringLiteral(".fp3"));
                EXPECT_TRUE(prepared.contains(mapPicture().toHex().toUpper())) << prepared.toStdString();
            } else {
                EXPECT_EQ(banded.size(), static_cast<qsizetype>(list_.Rows.size()) + 3) << "title, heads, totals";
            }
            EXPECT_EQ(xml, banded) << xml.join(u'\n').toStdString() << "\n----\n"
                                   << banded.join(u'\n').toStdString();
            continue;
        }
        // The tool's dump: each object one line, indented by its level, the
        // lines of a text object below it.
        const ToolRun dump = runTool({QStringLiteral("dump"), fr3});
        ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        EXPECT_FALSE(dump.out.contains(QStringLiteral("Errors:"))) << dump.out.toStdString();
        std::map<QString, QString> parent;
        std::map<QString, double> top;
        QStringList levels;
        for (const QString &line : dump.out.split(u'\n')) {
            const qsizetype indent = line.size() - line.trimmed().size();
            const QStringList words = line.trimmed().split(u' ');
            if (line.trimmed().startsWith(u'|') || words.size() < 3)
                continue;
            levels.resize(indent / 2 + 1);
            levels[indent / 2] = words[1];
            parent[words[1]] = indent >= 2 ? levels[indent / 2 - 1] : QString();
            top[words[1]] = words[3].chopped(1).toDouble();
        }
        for (const auto &page : report.Pages)
            for (const auto &o : page->Objects) {
                if (dynamic_cast<const reports::BandView *>(o.get()))
                    continue;
                SCOPED_TRACE(o->Name.toStdString());
                const reports::BandView *band = bandHolding(*page, *o);
                ASSERT_TRUE(band);
                EXPECT_EQ(parent[o->Name].toStdString(), band->Name.toStdString());
                EXPECT_EQ(top[o->Name],
                          o->Top - (band->GetBandType() == reports::btOverlay ? page->TopMargin() : band->Top));
            }
    }
    library_.Components.RemoveContainer(QStringLiteral("Other"));
    EXPECT_EQ(built, 3) << "the coordinate list, the plan and the object view's sheet";
}

// A list of the frame's query made in the designer, saved as ".fr3" and
// built by the tool, gives the program's texts on the same rows: groups by
// a condition that is an expression, each with its header, its rows and its
// footer's sum, the line numbers, a highlight, IF, a dictionary variable and
// a figure of the list, the page number in the page footer and a text on no
// band, printed on the page where it stands.
TEST_F(SavedAsFr3, AGroupedListBuildsInTheXmlToolAsInTheProgram)
{
    reports::FrameReportEngine engine(library_);
    setUpList(engine);
    reports::TfrReport &report = engine.Report();
    reports::Page &page = *reports::AddTemplatePage(report);
    const auto band = [&](const char *name, int type, int top, int height, const QString &source = {}) {
        auto b = std::make_unique<reports::BandView>(&library_);
        b->Name = QString::fromLatin1(name);
        b->SetBandType(type);
        b->SetBounds(0, top, 700, height);
        b->DisplayFormatText = source;
        page.Add(std::move(b));
    };
    const auto memo = [&](const char *name, int left, int top, int width, const QString &text) {
        auto m = std::make_unique<reports::MemoView>(&library_);
        m->Name = QString::fromLatin1(name);
        m->SetBounds(left, top, width, 20);
        m->Memo = QStringList{text};
        return static_cast<reports::MemoView *>(page.Add(std::move(m)));
    };
    band("ReportTitle1", reports::btReportTitle, 20, 30);
    band("GroupHeader1", reports::btGroupHeader, 60, 24, QStringLiteral("[INT([frQuerySQL.\"Number\"] / 3)]"));
    band("MasterData1", reports::btMasterData, 100, 24, QStringLiteral("frQuerySQL"));
    band("GroupFooter1", reports::btGroupFooter, 140, 24);
    band("PageFooter1", reports::btPageFooter, 1000, 24);
    memo("Title", 40, 22, 400, QStringLiteral("Исполнитель: [Исполнитель], площадь [FORMATFLOAT('0.00', [Area])]"));
    memo("Group", 40, 62, 300, QStringLiteral("Группа [INT([frQuerySQL.\"Number\"] / 3)]"));
    memo("Line", 40, 102, 60, QStringLiteral("[LINE#]"));
    reports::MemoView *twice = memo("Twice", 100, 102, 200, QStringLiteral("[FORMATFLOAT('0.00', [frQuerySQL.\"Len\"] * 2)]"));
    twice->HighlightCondition = QStringLiteral("[frQuerySQL.\"Len\"] > 40");
    memo("Kind", 300, 102, 200, QStringLiteral("[IF([frQuerySQL.\"Len\"] > 40, 'длинная', 'короткая')]"));
    memo("Sum", 40, 142, 300, QStringLiteral("Сумма [FORMATFLOAT('0.00', SUM([frQuerySQL.\"Len\"]))]"));
    memo("PageNo", 40, 1002, 300, QStringLiteral("Стр. [PAGE#]"));
    memo("Free", 400, 700, 200, QStringLiteral("Вне секций"));
    reports::FileDictionary(report)->Variables.SetVariable(QStringLiteral("Исполнитель"),
                                                          reports::Variant(QStringLiteral("'Іваненко'")));
    const QString fr3 = saveAsFr3(engine, QStringLiteral("Группы"));

    QString errors;
    const QStringList xml = buildInTheTool(fr3, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    ASSERT_TRUE(report.PrepareReport());
    const QStringList banded = bandedRows(report);
    EXPECT_GT(banded.size(), static_cast<qsizetype>(list_.Rows.size()) + 4);
    EXPECT_EQ(xml, banded) << xml.join(u'\n').toStdString() << "\n----\n" << banded.join(u'\n').toStdString();
}

} // namespace
