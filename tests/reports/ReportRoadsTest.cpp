// A report as the program builds and prints it, with what it uses by
// default: the report dialogs' progress window (Cancel stops the build
// between pages), the platform's printer (here the Qt backend writing a PDF
// file that pdftoppm and pdftotext read back), and a rich-text object split
// over pages by the bands.

#include "PdfPrinting.h"
#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/ui/QtPrinterBackend.h"
#include "reports/model/ReportPrinter.h"
#include "reports/addins/RichView.h"
#include "reports/ui/ReportDialogForms.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

using namespace reportbuild;

namespace {

class ReportRoadsTest : public ::testing::Test {
protected:
    // A fresh report library for each test, made before the services are
    // installed in it.
    ReportLibrary lib;
    void SetUp() override
    {
        resetRegistries(lib);
        resetReportPrinter(lib);
    }
    void TearDown() override
    {
        resetRegistries(lib);
        resetReportPrinter(lib);
    }
    FixedMeasuring measuring;
    reports::ScopedLibraryService<reports::TextMeasuring> pinMeasuring{lib.Measuring, measuring};
};

std::vector<std::vector<QVariant>> rows(int n)
{
    std::vector<std::vector<QVariant>> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({QStringLiteral("Участок %1").arg(i), double(i)});
    return out;
}

// A list of `count` rows, four to a page.
void listReport(Built &r, int count)
{
    r.add("Items", {"NAME", "QTY"}, rows(count));
    PageBuilder b(addPage(r.report, 2000, 300));
    b.band("Data", btMasterData, 20, 20, "Items");
    b.memo("N", 20, 22, 300, 16, "[Items.NAME]");
}


} // namespace

// The build runs inside the modal progress window; a press of Cancel,
// taken when the next page's line is shown, stops it there.
TEST_F(ReportRoadsTest, TheBuildRunsUnderTheProgressWindowAndCancelStopsIt)
{
    const struct {
        int cancelOnPage; // 0: never
        bool built;
        int pages;
    } cases[] = {{0, true, 10}, {2, false, 3}};
    for (const auto &c : cases) {
        testsupport::ScriptedAnswers answers;
        answers.dialog([](QDialog &d) { return d.exec(); });
        QtReportDialogs windows;
        reports::ScopedLibraryService dialogs(lib.Dialogs, windows);
        Built r(lib);
        r.report.ShowProgress = true;
        listReport(r, 40);
        int shownPages = 0;
        r.report.OnBeginPage = [&](int page) {
            QWidget *window = QApplication::activeModalWidget();
            if (window && window->objectName() == QStringLiteral("frProgressForm"))
                ++shownPages;
            if (page + 1 == c.cancelOnPage && window)
                QTimer::singleShot(0, window->findChild<QPushButton *>(QStringLiteral("CancelB")), &QPushButton::click);
        };
        EXPECT_EQ(r.report.PrepareReport(), c.built) << c.cancelOnPage;
        EXPECT_EQ(r.report.EMFPages->Count(), c.pages) << c.cancelOnPage;
        EXPECT_EQ(shownPages, c.pages) << c.cancelOnPage;
        EXPECT_TRUE(answers.exhausted());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Without a job of its own the report prints on the platform's selected
// printer: the Qt backend sends the built pages into a PDF file.
TEST_F(ReportRoadsTest, ABuiltReportPrintsIntoAPdfFile)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "pdftoppm and pdftotext are not installed: the printed pages are not checked";
    testsupport::TempFolder dir;
    const QString pdf = dir.file(QStringLiteral("report.pdf"));
    PdfPrinting printing(lib, pdf);
    const platform::QtPrinterBackend &printers = printing.printers;

    Built r(lib);
    listReport(r, 10);
    ASSERT_TRUE(r.report.PrepareReport());
    ASSERT_EQ(r.report.EMFPages->Count(), 3);
    r.report.PrintPreparedReport(QString(), 1, true, 0);
    EXPECT_FALSE(r.report.Terminated);
    EXPECT_FALSE(printers.printing());

    for (int page = 1; page <= 3; ++page) {
        const QString n = QString::number(page);
        QStringList expected;
        for (int row = (page - 1) * 4 + 1; row <= std::min(10, page * 4); ++row)
            expected << QStringLiteral("Участок %1").arg(row);
        const QString text = runTool(pdftotext, {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        EXPECT_EQ(text.split(u'\n', Qt::SkipEmptyParts).replaceInStrings(QStringLiteral("\f"), QString()).filter(QStringLiteral("Участок")),
                  expected)
            << "page " << page << ": " << text.toStdString();
    }
    runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf, dir.file(QStringLiteral("page"))});
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 3);
    for (const QString &name : pages)
        EXPECT_FALSE(QImage(dir.file(name)).isNull()) << name.toStdString();
}

// A band's columns that the build takes print every record on the sheet:
// five columns inside the print area, two a unit past it (the rounding of
// their stored widths, still inside the paper's margins), and three of a
// stretched band whose fifth record runs to many lines (the next row used
// to start below the row's last record, over the taller one) and whose rows
// go on to a second page. The words' boxes pdftotext reads from the PDF lie
// inside the sheet and none lies over another.
TEST_F(ReportRoadsTest, EveryRecordOfABandsColumnsPrintsOnTheSheet)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: the printed pages are not checked";
    const struct {
        int columns, width, gap;
        int tall; // the record that runs to many lines; 0: none
        int pages;
    } cases[] = {{5, 130, 10, 0, 1}, {2, 351, 0, 0, 1}, {3, 200, 10, 5, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        testsupport::TempFolder dir;
        const QString pdf = dir.file(QStringLiteral("columns.pdf"));
        PdfPrinting printing(lib, pdf);
        Built r(lib);
        std::vector<std::vector<QVariant>> records = rows(10);
        if (c.tall)
            for (int i = 0; i < 40; ++i)
                records[c.tall - 1][0] = records[c.tall - 1][0].toString() + QStringLiteral(" земля");
        r.add("Items", {"NAME", "QTY"}, records);
        PageBuilder b(addPage(r.report, 2000, c.tall ? 600 : 1000));
        auto &d = b.band("Data", btMasterData, 20, 20, "Items", c.tall ? flBandStretched : 0);
        d.Columns = c.columns;
        d.ColumnWidth = c.width;
        d.ColumnGap = c.gap;
        b.memo("N", 0, 22, c.width, 16, "[Items.NAME]").Flags = c.tall ? flStretched | flWordWrap : flWordWrap;
        ASSERT_TRUE(r.report.PrepareReport());
        EXPECT_EQ(r.report.EMFPages->Count(), c.pages);
        r.report.PrintPreparedReport(QString(), 1, true, 0);
        EXPECT_FALSE(r.report.Terminated);

        const QString boxes = runTool(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpression pageBox(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
        const QRegularExpressionMatch sheet = pageBox.match(boxes);
        ASSERT_TRUE(sheet.hasMatch()) << boxes.toStdString();
        const double sheetWidth = sheet.captured(1).toDouble();
        const double sheetHeight = sheet.captured(2).toDouble();
        const QRegularExpression wordBox(QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                                                        "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
        QStringList words;
        for (const QString &onePage : boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
            std::vector<QRectF> placed;
            for (QRegularExpressionMatchIterator it = wordBox.globalMatch(onePage); it.hasNext();) {
                const QRegularExpressionMatch word = it.next();
                const QRectF box(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
                                 QPointF(word.captured(3).toDouble(), word.captured(4).toDouble()));
                EXPECT_GE(box.left(), 0) << word.captured(5).toStdString();
                EXPECT_LE(box.right(), sheetWidth) << word.captured(5).toStdString();
                EXPECT_GE(box.top(), 0) << word.captured(5).toStdString();
                EXPECT_LE(box.bottom(), sheetHeight) << word.captured(5).toStdString();
                for (const QRectF &other : placed)
                    EXPECT_FALSE(box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other))
                        << word.captured(5).toStdString() << " lies over another word";
                placed.push_back(box);
                words << word.captured(5);
            }
        }
        QList<int> printed;
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words[i] == QStringLiteral("Участок"))
                printed << words[i + 1].toInt();
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

// A printer that takes no job stops the printing instead of counting it done.
TEST_F(ReportRoadsTest, APrinterThatTakesNoJobStopsThePrinting)
{
    Built r(lib);
    listReport(r, 6);
    ASSERT_TRUE(r.report.PrepareReport());
    int printed = 0;
    r.report.OnProgress = [&](int) { ++printed; };
    r.report.PrintPreparedReport(QString(), 1, true, 0);
    EXPECT_TRUE(r.report.Terminated);
    EXPECT_EQ(printed, 0);
}

// A rich text taller than two pages, in a band that may be split: the bands
// print it in three parts which joined are the expanded text.
TEST_F(ReportRoadsTest, ARichTextSplitOverThreePagesThroughTheBands)
{
    RegisterRichAddIn(lib);
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, {{QStringLiteral("Иванов"), 1.0}});
    // Paragraphs in two formats with the name in each.
    const auto paragraphs = [](const QString &name) {
        richtext::CharFormat plain;
        plain.font = QStringLiteral("DejaVu Sans");
        richtext::CharFormat bold = plain;
        bold.bold = true;
        richtext::RichDocument doc;
        for (int p = 0; p < 6; ++p) {
            if (p)
                doc.append(QStringLiteral("\r"), plain);
            doc.append(QStringLiteral("Абзац %1: %2 ").arg(p + 1).arg(name), bold);
            for (int w = 0; w < 20; ++w)
                doc.append(QStringLiteral("слово%1 ").arg(w), plain);
        }
        return doc;
    };
    const richtext::RichDocument expanded = paragraphs(QStringLiteral("Иванов"));

    // The whole height of the expanded text at the object's width, so that
    // a page holds a little over a third of it.
    lib.State.DocumentMode = 1;
    RichView probe(&lib);
    probe.SetBounds(0, 0, 250, 0);
    probe.RichEdit = expanded;
    const int full = probe.CalcHeight();
    lib.State.DocumentMode = 0;
    ASSERT_GT(full, 100);
    // Report units are 3.6 per millimetre; the margins take 20 of them.
    const int space = full / 3 + 20;
    Page &page = addPage(r.report, 2000, (space + 20) * 10 * 5 / 18 + 1);
    PageBuilder b(page);
    b.band("Data", btMasterData, 10, 20, "Items", flBandStretched);
    auto rich = std::make_unique<RichView>(&lib);
    rich->Name = QStringLiteral("Rich1");
    rich->SetBounds(0, 10, 250, 20);
    rich->Flags = flStretched;
    rich->RichEdit = paragraphs(QStringLiteral("[Items.NAME]"));
    page.Add(std::move(rich));

    ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
    std::vector<QString> parts;
    for (int i = 0; i < r.report.EMFPages->Count(); ++i) {
        r.report.EMFPages->ObjectsToPage(i);
        for (const auto &o : (*r.report.EMFPages)[i].Page->Objects)
            if (auto *printed = dynamic_cast<RichView *>(o.get()))
                parts.push_back(printed->RichEdit.text());
        (*r.report.EMFPages)[i].Page.reset();
    }
    EXPECT_EQ(parts.size(), 3u);
    QString joined;
    for (const QString &part : parts)
        joined += part;
    EXPECT_EQ(joined, expanded.text());
}
