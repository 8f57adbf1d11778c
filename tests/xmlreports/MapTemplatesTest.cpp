// The map reports' templates of the program folder ("Reports"), as the
// banded engine writes them in the XML template form, read by this library:
// the pages' paper, the objects' names, their bands and positions as written
// (the banded engine's units), the Cyrillic texts, the data set the frame
// registers, the variables and the script; written back by this library and read again, the
// same objects. One template is written by the designer's "save as". The
// tool's dump of such a file lists the same objects. The coordinate list
// built by both engines over a parcel of the demo project shows the same
// objects and texts.

#include "TestPaths.h"
#include "ReportTestClasses.h"

#include "mapreports/CoordinateList.h"
#include "mapreports/FrameReports.h"
#include "platform/db/Table.h"
#include "platform/classlib/Streams.h"
#include "platform/classlib/WideStrings.h"
#include "reportdesigner/core/FileOps.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/model/TextLayout.h"
#include "xmlreports/Bands.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Views.h"
#include "tools/ReportTables.h"

#include "support/DemoParcel.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace xmlreports;

namespace {

QString reportsFolder()
{
    return QDir(testsupport::programFolder()).filePath(QStringLiteral("Reports"));
}

QByteArray fr3Of(reports::TfrReport &report)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    reports::SaveToFR3Stream(report, out);
    return out.data();
}

std::unique_ptr<TfrxReport> loadXml(XmlReportLibrary &library, const QByteArray &bytes)
{
    auto report = std::make_unique<TfrxReport>(library);
    report->EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(bytes);
    report->LoadFromStream(stream);
    return report;
}

QByteArray saveXml(TfrxReport &report)
{
    platform::classlib::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Memory();
}

QStringList linesOf(const TfrxComponent &object)
{
    QStringList lines;
    if (const platform::classlib::TWideStrings *text = object.TextLines())
        for (int i = 0; i < text->Count(); ++i)
            lines << text->Strings(i);
    return lines;
}

// The tree as "class name left top width height | lines", one object a line.
QStringList tree(const TfrxComponent &root)
{
    QStringList out;
    for (const TfrxComponent *o : root.AllObjects())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 | %7")
                   .arg(o->className(), o->Name())
                   .arg(o->Left())
                   .arg(o->Top())
                   .arg(o->Width())
                   .arg(o->Height())
                   .arg(linesOf(*o).join(u'/'));
    return out;
}

// A text line of the templates in this library's syntax: a reference within
// an expression in angle brackets ("[FORMATFLOAT('0.00', [Area])]" gives
// "[FORMATFLOAT('0.00', <Area>)]"), in a script every bracketed one, and the
// date of the build, the banded engine's DATE, as "<Date>"; quoted text
// stays; a script's page edges are the engine's.
QString xmlSyntax(const QString &text, bool script = false)
{
    QString out;
    int depth = script ? 1 : 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            quoted = c != u'\'';
            out += c;
        } else if (c == u'[') {
            out += depth++ ? u'<' : u'[';
        } else if (c == u']' && depth > 0) {
            out += --depth ? u'>' : u']';
        } else if (depth > 0 && text.mid(i, 4) == u"DATE" && (i == 0 || !text[i - 1].isLetter()) &&
                   (i + 4 == text.size() || !text[i + 4].isLetter())) {
            out += QStringLiteral("<Date>");
            i += 3;
        } else {
            quoted = depth > 0 && c == u'\'';
            out += c;
        }
    }
    // The page's right and bottom edges a drawing's script fits it to are
    // the engine's printable area there.
    if (script)
        out.replace(QStringLiteral("PAGEWIDTH"), QStringLiteral("Engine.PageWidth"))
            .replace(QStringLiteral("PAGEHEIGHT"), QStringLiteral("Engine.PageHeight"));
    return out;
}

QStringList xmlSyntax(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << xmlSyntax(line);
    return out;
}

// The element the XML form gives a band of the templates.
QString bandClass(int type)
{
    switch (type) {
    case reports::btReportTitle: return QStringLiteral("TfrxReportTitle");
    case reports::btReportSummary: return QStringLiteral("TfrxReportSummary");
    case reports::btPageHeader: return QStringLiteral("TfrxPageHeader");
    case reports::btMasterData: return QStringLiteral("TfrxMasterData");
    case reports::btOverlay: return QStringLiteral("TfrxOverlay");
    default: return QString();
    }
}

// What the library read against the banded template it came from.
void expectSameTemplate(reports::TfrReport &banded, TfrxReport &xml, const QString &what)
{
    SCOPED_TRACE(what.toStdString());
    // No error line: the templates have no dialog controls.
    EXPECT_TRUE(xml.Errors().isEmpty()) << xml.Errors().join(u'\n').toStdString();

    ASSERT_EQ(xml.PageCount(), static_cast<int>(banded.Pages.size()));
    for (size_t i = 0; i < banded.Pages.size(); ++i) {
        const reports::Page &page = *banded.Pages[i];
        auto *xmlPage = dynamic_cast<TfrxReportPage *>(xml.Pages(static_cast<int>(i)));
        ASSERT_TRUE(xmlPage);
        EXPECT_EQ(xmlPage->Name(), QStringLiteral("Page%1").arg(i + 1));
        // A4 of the templates, across for the landscape ones, in whole
        // millimetres.
        const bool landscape = page.pgOr == 1;
        EXPECT_EQ(xmlPage->Orientation(), landscape ? poLandscape : poPortrait);
        EXPECT_EQ(xmlPage->PaperWidth(), landscape ? 297 : 210);
        EXPECT_EQ(xmlPage->PaperHeight(), landscape ? 210 : 297);
        EXPECT_EQ(xmlPage->PaperSize(), 9);
        // The printer's unprintable margins, which the templates' pages take.
        const double unitsPerMm = page.PaperWidthUnits() / (landscape ? 297.0 : 210.0);
        EXPECT_EQ(xmlPage->LeftMargin, qRound(page.LeftMargin() / unitsPerMm));
        EXPECT_EQ(xmlPage->TopMargin, qRound(page.TopMargin() / unitsPerMm));

        const QString script = xml.ScriptText()->Text();
        for (const auto &view : page.Objects) {
            SCOPED_TRACE(view->Name.toStdString());
            TfrxComponent *object = xml.FindObject(view->Name);
            ASSERT_TRUE(object);
            EXPECT_DOUBLE_EQ(object->Height(), view->Height);
            if (auto *band = dynamic_cast<reports::BandView *>(view.get())) {
                EXPECT_EQ(object->Parent(), xmlPage);
                EXPECT_DOUBLE_EQ(object->Top(), view->Top);
                EXPECT_EQ(object->className(), bandClass(band->GetBandType()));
            } else {
                // In the band it lies in, its top counted from the band's
                // (an overlay's from the page's top margin, where this
                // library prints it).
                const reports::BandView *holder = nullptr;
                for (const auto &other : page.Objects)
                    if (auto *b = dynamic_cast<reports::BandView *>(other.get());
                        b && !holder && view->Top >= b->Top && view->Top <= b->Top + b->Height)
                        holder = b;
                ASSERT_TRUE(holder);
                ASSERT_TRUE(object->Parent());
                EXPECT_EQ(object->Parent()->Name(), holder->Name);
                EXPECT_DOUBLE_EQ(object->Top(), view->Top - (holder->GetBandType() == reports::btOverlay
                                                                  ? page.TopMargin()
                                                                  : holder->Top));
                // Positions as written: the banded engine's units, less the
                // page's left margin.
                EXPECT_DOUBLE_EQ(object->Left(), view->Left - page.LeftMargin());
                EXPECT_DOUBLE_EQ(object->Width(), view->Width);
                if (dynamic_cast<reports::MemoView *>(view.get())) {
                    EXPECT_EQ(object->className(), QStringLiteral("TfrxMemoView"));
                    EXPECT_EQ(linesOf(*object), xmlSyntax(view->Memo));
                } else if (dynamic_cast<reports::PictureView *>(view.get())) {
                    EXPECT_EQ(object->className(), QStringLiteral("TfrxPictureView"));
                }
            }
            // An object's script is a procedure of the report's script, in this
            // library's syntax.
            for (const QString &statement : view->Script)
                EXPECT_TRUE(script.contains(xmlSyntax(statement.trimmed(), true))) << statement.toStdString();
        }
    }
    // The data sets are those the template uses: the frame's query for the
    // coordinate list, by the name the frame's report gives it (the report
    // is the frame's own), and none for the map's pictures.
    bool usesQuery = false;
    for (const auto &page : banded.Pages)
        for (const auto &view : page->Objects)
            for (const QString &line : view->Memo)
                usesQuery = usesQuery || line.contains(QStringLiteral("frQuerySQL."));
    ASSERT_EQ(xml.DataSets().Count(), usesQuery ? 1 : 0);
    if (usesQuery) {
        EXPECT_EQ(xml.DataSets().Items(0)->DataSetName(), QStringLiteral("frQuerySQL"));
    }
    EXPECT_TRUE(xml.ScriptText()->Text().contains(QStringLiteral("begin")));
}

// Written back by this library and read again: the same objects, and the
// same bytes when written once more.
void expectRoundTrip(TfrxReport &xml, const QString &what)
{
    SCOPED_TRACE(what.toStdString());
    const QByteArray written = saveXml(xml);
    std::unique_ptr<TfrxReport> again = loadXml(*xml.Library(), written);
    EXPECT_TRUE(again->Errors().isEmpty()) << again->Errors().join(u'\n').toStdString();
    EXPECT_EQ(tree(*again), tree(xml));
    EXPECT_EQ(again->ScriptText()->Text(), xml.ScriptText()->Text());
    ASSERT_EQ(again->DataSets().Count(), xml.DataSets().Count());
    ASSERT_EQ(again->Variables().Count(), xml.Variables().Count());
    for (int i = 0; i < xml.Variables().Count(); ++i) {
        EXPECT_EQ(again->Variables().Items(i)->Name, xml.Variables().Items(i)->Name);
        EXPECT_EQ(again->Variables().Items(i)->Value.toString(), xml.Variables().Items(i)->Value.toString());
    }
    EXPECT_EQ(saveXml(*again), written);
}

// The work table "points.db" of a folder as this library's data set of the
// frame's query, named as the coordinate list's bands and texts name it.
struct WorkTableQuery {
    WorkTableQuery(XmlReportLibrary &library, const QString &folder) : query(library, points)
    {
        points.setDatabaseName(folder);
        points.setTableName(QStringLiteral("points.db"));
        query.SetUserName(QStringLiteral("frQuerySQL"));
    }
    platform::db::Table points;
    tools::TableDataSet query;
};

class MapTemplates : public ::testing::Test {
protected:
    xmltest::TestLibrary xmlLib;
    reports::ReportLibrary lib;
    // The frame's report with its query's data set "frQuerySQL".
    reports::FrameReportEngine engine{lib};
};

TEST_F(MapTemplates, LoadAsWrittenAndWriteBack)
{
    const char *const templates[] = {"План.frf", "Чертёж.frf", "Планшет.frf", "Ведомость координат объектов.frf",
                                     "Участок на чистом листе для окна просмотр объектов.frf"};
    for (const char *name : templates) {
        const QString file = QString::fromUtf8(name);
        ASSERT_TRUE(engine.LoadFromFile(QDir(reportsFolder()).filePath(file))) << name;
        std::unique_ptr<TfrxReport> xml = loadXml(xmlLib, fr3Of(engine.Report()));
        expectSameTemplate(engine.Report(), *xml, file);
        expectRoundTrip(*xml, file);
    }
}

TEST_F(MapTemplates, SavedByTheDesigner)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(engine.LoadFromFile(
        QDir(reportsFolder()).filePath(QStringLiteral("Ведомость координат объектов.frf"))));
    reports::TfrReport &banded = engine.Report();
    // The dictionary's variables travel in the template: a value and a
    // field of the frame's query.
    reports::DataDictionary *dictionary = reports::FileDictionary(banded);
    ASSERT_TRUE(dictionary);
    dictionary->Variables.SetVariable(QStringLiteral("Исполнитель"), reports::Variant(QStringLiteral("'Іваненко'")));
    dictionary->Variables.SetVariable(QStringLiteral("Площадь"), reports::Variant(QStringLiteral("Area")));

    reportdesigner::UndoHistory history;
    reportdesigner::DocumentFiles files(banded, history);
    testsupport::ScriptedAnswers answers;
    const QString saved = folder.file(QStringLiteral("Ведомость.fr3"));
    answers.chooseFile(folder.file(QStringLiteral("Ведомость")), 2).reply(platform::mrOk);
    ASSERT_TRUE(files.SaveAs());
    // What was written, no name without a counterpart.
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Information);
    EXPECT_EQ(files.Fr3Export, saved);

    TfrxReport xml(xmlLib);
    xml.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(xml.LoadFromFile(saved));
    expectSameTemplate(banded, xml, saved);
    ASSERT_EQ(xml.Variables().Count(), 2);
    EXPECT_EQ(xml.Variables().Variables(QStringLiteral("исполнитель")).toString(), QStringLiteral("'Іваненко'"));
    EXPECT_EQ(xml.Variables().Variables(QStringLiteral("ПЛОЩАДЬ")).toString(), QStringLiteral("Area"));
    expectRoundTrip(xml, saved);

    // The tool lists the same objects and their texts, and no error line.
    QProcess tool;
    tool.start(QStringLiteral(TOLVANE_FR3_TOOL), {QStringLiteral("dump"), saved});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString dump = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_FALSE(dump.contains(QStringLiteral("Errors:"))) << dump.toStdString();
    for (const auto &view : banded.Pages.front()->Objects) {
        EXPECT_TRUE(dump.contains(u' ' + view->Name + u' ')) << view->Name.toStdString();
        for (const QString &line : xmlSyntax(view->Memo))
            EXPECT_TRUE(dump.contains(QStringLiteral("| ") + line + u'\n')) << line.toStdString();
    }
}

// The built pages of both engines as "page name | text @ left top width
// height" lines, sorted; positions in the banded engine's units on the
// paper (this library places its objects from the page's margins, at the
// numbers the template gave them). A stretched text object grows with its
// text in the banded engine and is written to reach the band's lowest
// object here: its height is "stretched" on both sides.
QStringList bandedBuilt(reports::TfrReport &report)
{
    QStringList out;
    reports::TfrEMFPages &pages = *report.EMFPages;
    for (int i = 0; i < pages.Count(); ++i) {
        pages.ObjectsToPage(i);
        for (const auto &o : pages[i].Page->Objects)
            if (!dynamic_cast<reports::BandView *>(o.get()))
                out << QStringLiteral("%1 %2 | %3 @ %4 %5 %6 %7")
                           .arg(i + 1)
                           .arg(o->Name, o->Memo.join(u'/'))
                           .arg(o->Left)
                           .arg(o->Top)
                           .arg(o->Width)
                           .arg(dynamic_cast<reports::MemoView *>(o.get()) && (o->Flags & reports::flStretched)
                                    ? QStringLiteral("stretched")
                                    : QString::number(o->Height));
        pages[i].Page.reset();
    }
    out.sort();
    return out;
}

void builtObjects(const TfrxComponent &parent, int page, double left, double top, QStringList &out)
{
    for (const TfrxComponent *o : parent.Objects()) {
        if (!dynamic_cast<const TfrxBand *>(o))
            out << QStringLiteral("%1 %2 | %3 @ %4 %5 %6 %7")
                       .arg(page)
                       .arg(o->Name(), linesOf(*o).join(u'/'))
                       .arg(left + o->Left())
                       .arg(top + o->Top())
                       .arg(o->Width())
                       .arg(dynamic_cast<const TfrxStretcheable *>(o) &&
                                    static_cast<const TfrxStretcheable *>(o)->StretchMode == smMaxHeight
                                ? QStringLiteral("stretched")
                                : QString::number(o->Height()));
        builtObjects(*o, page, left + o->Left(), top + o->Top(), out);
    }
}

// The margins are the banded page's, in its units.
QStringList xmlBuilt(TfrxReport &report, const reports::Page &template_)
{
    QStringList out;
    TfrxCustomPreviewPages *pages = report.PreviewPages();
    for (int i = 0; pages && i < pages->PageCount(); ++i)
        builtObjects(*pages->GetPage(i), i + 1, template_.LeftMargin(), template_.TopMargin(), out);
    out.sort();
    return out;
}

// The coordinate list of the demo project's first parcel: the banded engine
// builds its template over the frame's query, this library the ".fr3" the
// banded engine writes for it, as written, over the same work table through
// the tool's data set named as the bands and texts name it; the list's
// figures travel in the written template.
TEST_F(MapTemplates, CoordinateListBuildsAsTheBandedEngineBuildsIt)
{
    testsupport::TempFolder folder;
    const TShpObject parcel = testsupport::firstPolygon(
        QDir(testsupport::programFolder()).filePath(QStringLiteral("Demo/demo/parcels.shp")));
    ASSERT_FALSE(parcel.Parts.empty());
    const reports::CoordinateList list = reports::MakeCoordinateList({parcel});
    ASSERT_GE(list.Rows.size(), 4u);
    reports::WriteCoordinateTable(folder.file(QStringLiteral("points.db")), list.Rows);
    const std::pair<const char *, double> figures[] = {{"XMin", list.XMin}, {"YMin", list.YMin},
                                                       {"XMax", list.XMax}, {"YMax", list.YMax},
                                                       {"Area", list.Area}, {"Perimetr", list.Perimeter}};

    ASSERT_TRUE(engine.LoadFromFile(
        QDir(reportsFolder()).filePath(QStringLiteral("Ведомость координат объектов.frf"))));
    for (const auto &[name, value] : figures)
        engine.SetReportVariable(QString::fromLatin1(name), value);
    // The map program's choice of decimals for a parcel in metres.
    engine.SetReportVariable(QStringLiteral("CoordFormat"), QStringLiteral("0.00"));
    ASSERT_GE(engine.QueryRowCount(folder.path(), QStringLiteral("points.db")), 1);
    const QByteArray fr3 = fr3Of(engine.Report());
    ASSERT_TRUE(engine.Report().PrepareReport());
    const QStringList banded = bandedBuilt(engine.Report());
    ASSERT_FALSE(banded.isEmpty());

    WorkTableQuery query(xmlLib, folder.path());
    std::unique_ptr<TfrxReport> xml = loadXml(xmlLib, fr3);
    ASSERT_TRUE(xml->Errors().isEmpty()) << xml->Errors().join(u'\n').toStdString();
    for (const auto &[name, value] : figures)
        EXPECT_DOUBLE_EQ(xml->Variables().Variables(QString::fromLatin1(name)).toDouble(), value) << name;
    ASSERT_TRUE(xml->BuildReport()) << xml->Errors().join(u'\n').toStdString();
    EXPECT_TRUE(xml->Errors().isEmpty()) << xml->Errors().join(u'\n').toStdString();
    EXPECT_FALSE(query.points.active()) << "the table is closed after the build";

    const QStringList built = xmlBuilt(*xml, *engine.Report().Pages.front());
    EXPECT_EQ(built, banded) << built.join(u'\n').toStdString() << "\n----\n" << banded.join(u'\n').toStdString();
}

// The coordinate list with a stamp the author lays on the page below every
// band in the designer: each sheet's number, the count and the sum of the
// legs of its rows. The banded engine builds the template, this library the
// ".fr3" the designer writes for it (the stamp in an overlay band). On every
// sheet of both the stamp tells what the rows printed there add up to, by
// hand: the banded engine printed 0 and "из 0", this library refused the
// total in the overlay.
TEST_F(MapTemplates, AStampOnTheCoordinateListsPageTotalsEachSheet)
{
    testsupport::TempFolder folder;
    std::vector<reports::CoordinateRow> rows(60);
    for (int i = 0; i < 60; ++i) {
        rows[i].Number = i + 1;
        rows[i].X = 5400000 + i;
        rows[i].Y = 1300000 + i;
        rows[i].Len = i + 1;
    }
    reports::WriteCoordinateTable(folder.file(QStringLiteral("points.db")), rows);
    ASSERT_TRUE(engine.LoadFromFile(
        QDir(reportsFolder()).filePath(QStringLiteral("Ведомость координат объектов.frf"))));
    for (const char *name : {"XMin", "YMin", "XMax", "YMax", "Area", "Perimetr"})
        engine.SetReportVariable(QString::fromLatin1(name), 0.0);
    engine.SetReportVariable(QStringLiteral("CoordFormat"), QStringLiteral("0.00"));
    ASSERT_EQ(engine.QueryRowCount(folder.path(), QStringLiteral("points.db")), 60);
    reports::Page &page = *engine.Report().Pages.front();
    int below = 0;
    for (const auto &view : page.Objects)
        if (dynamic_cast<reports::BandView *>(view.get()))
            below = std::max(below, view->Top + view->Height);
    auto stamp = std::make_unique<reports::MemoView>(&page.Library());
    stamp->Name = QStringLiteral("Stamp");
    stamp->SetBounds(400, below + 30, 300, 20);
    stamp->Memo = {QStringLiteral("Стр. [PAGE#] из [TOTALPAGES]; строк [COUNT(MasterData1)]; сумма "
                                  "[SUM([frQuerySQL.\"Len\"], MasterData1)]")};
    ASSERT_LT(stamp->Top + stamp->Height, page.BottomMargin());
    page.Add(std::move(stamp));
    const QByteArray fr3 = fr3Of(engine.Report());

    // The stamp and the rows of each sheet: the row numbers (of the first
    // column) and the lengths (of the fourth) as printed.
    struct Sheet {
        QString stamp;
        int rows = 0;
        double sum = 0;
    };
    const auto expectTotals = [](const std::vector<Sheet> &sheets, const char *engineName) {
        SCOPED_TRACE(engineName);
        ASSERT_EQ(sheets.size(), 2u);
        int all = 0;
        for (size_t i = 0; i < sheets.size(); ++i) {
            all += sheets[i].rows;
            EXPECT_EQ(sheets[i].stamp, QStringLiteral("Стр. %1 из 2; строк %2; сумма %3")
                                           .arg(i + 1)
                                           .arg(sheets[i].rows)
                                           .arg(sheets[i].sum));
        }
        EXPECT_EQ(all, 60);
    };

    ASSERT_TRUE(engine.Report().PrepareReport());
    std::vector<Sheet> banded;
    reports::TfrEMFPages &pages = *engine.Report().EMFPages;
    for (int i = 0; i < pages.Count(); ++i) {
        pages.ObjectsToPage(i);
        Sheet sheet;
        for (const auto &o : pages[i].Page->Objects) {
            const QString text = o->Memo.join(QString()).remove(reports::kParagraphEnd);
            if (o->Name == u"Stamp")
                sheet.stamp = text;
            else if (o->Name == u"Cell1")
                ++sheet.rows;
            else if (o->Name == u"Cell4")
                sheet.sum += QString(text).replace(u',', u'.').toDouble();
        }
        pages[i].Page.reset();
        banded.push_back(sheet);
    }
    expectTotals(banded, "banded engine");

    WorkTableQuery query(xmlLib, folder.path());
    std::unique_ptr<TfrxReport> xml = loadXml(xmlLib, fr3);
    ASSERT_TRUE(xml->BuildReport()) << xml->Errors().join(u'\n').toStdString();
    std::vector<Sheet> built;
    TfrxCustomPreviewPages *prepared = xml->PreviewPages();
    for (int i = 0; i < prepared->PageCount(); ++i) {
        Sheet sheet;
        for (const TfrxComponent *o : prepared->GetPage(i)->AllObjects()) {
            const QString text = linesOf(*o).join(QString()).trimmed();
            if (o->Name() == u"Stamp")
                sheet.stamp = text;
            else if (o->Name() == u"Cell1")
                ++sheet.rows;
            else if (o->Name() == u"Cell4")
                sheet.sum += QString(text).replace(u',', u'.').toDouble();
        }
        // The page count goes in as the page is drawn.
        sheet.stamp.replace(QStringLiteral("[TotalPages#]"), QString::number(prepared->PageCount()));
        built.push_back(sheet);
    }
    expectTotals(built, "XML library");
}

} // namespace
