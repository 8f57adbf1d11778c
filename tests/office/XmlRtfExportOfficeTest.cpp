// The XML report library's RTF goldens (tests/xmlreports/rtf) opened by
// another program: LibreOffice converts each to PDF, and the PDF's pages
// and texts are those of the prepared pages. Skipped when LibreOffice or
// pdftotext is not installed (label "office"); pdfinfo gives each page's
// orientation. Reports built and exported by the report tool are laid out
// as the prepared pages are: the pages, each with its own paper and
// margins, and the places of their texts (pdftotext -bbox).

#include "support/Office.h"
#include "TestPaths.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The PDF's text, pages separated by form feeds.
QString pdfText(const QString &pdftotext, const QString &pdf)
{
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The orientation of each page of the PDF: "P" portrait, "L" landscape.
QString pdfOrientations(const QString &pdfinfo, const QString &pdf, int pages)
{
    QProcess p;
    p.start(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages), pdf});
    p.waitForFinished(60000);
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)"),
                                         QRegularExpression::MultilineOption);
    QString out;
    for (auto it = size.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += m.captured(1).toDouble() > m.captured(2).toDouble() ? u'L' : u'P';
    }
    return out;
}


// A word of a PDF as pdftotext places it (points from the page's top left)
// and its page's size.
struct RtfPdfWord {
    QString text;
    int page = 0; // from 1
    double left = 0, top = 0, right = 0, bottom = 0;
};
struct RtfPdfLayout {
    QList<QSizeF> pages;
    QList<RtfPdfWord> words;
    // The first word of the text on the page (page 0 when there is none).
    RtfPdfWord find(int page, const QString &text) const
    {
        for (const RtfPdfWord &w : words)
            if (w.page == page && w.text == text)
                return w;
        return {};
    }
};

RtfPdfLayout rtfPdfLayout(const QString &pdftotext, const QString &pdf)
{
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                       "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    RtfPdfLayout layout;
    for (const auto &m : item.globalMatch(QString::fromUtf8(p.readAllStandardOutput()))) {
        if (!m.captured(1).isEmpty()) {
            layout.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        layout.words.append({m.captured(7), int(layout.pages.size()), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return layout;
}

// The report tool run on a template: built, then exported; the RTF's path
// ("" when either failed). The prepared pages' listing goes to `pages`.
QString rtfOfTemplate(const testsupport::TempFolder &dir, const QByteArray &fr3, QString *pages = nullptr)
{
    auto run = [](const QStringList &args, QByteArray *out = nullptr) {
        QProcess tool;
        tool.start(QStringLiteral(TOLVANE_FR3_TOOL), args);
        tool.waitForFinished(120000);
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    const QString in = dir.write(QStringLiteral("report.fr3"), fr3);
    const QString prepared = dir.file(QStringLiteral("report.fp3"));
    const QString rtf = dir.file(QStringLiteral("report.rtf"));
    if (run({QStringLiteral("build"), in, QStringLiteral("-o"), prepared}) != 0 ||
        run({QStringLiteral("rtf"), prepared, QStringLiteral("-o"), rtf}) != 0)
        return {};
    if (pages) {
        QByteArray listing;
        run({QStringLiteral("pages"), prepared}, &listing);
        *pages = QString::fromUtf8(listing);
    }
    return rtf;
}

// The template built by the report tool, exported to RTF and read by
// LibreOffice: the text of each sheet of its PDF (none when a step failed).
QStringList sheetsOfTemplate(const QString &office, const QString &pdftotext, const QByteArray &fr3)
{
    testsupport::TempFolder dir;
    const QString rtf = rtfOfTemplate(dir, fr3);
    if (rtf.isEmpty())
        return {};
    const QString pdf = testsupport::officeConvert(office, rtf, dir.path(), QStringLiteral("pdf"));
    if (!QFile::exists(pdf))
        return {};
    return pdfText(pdftotext, pdf).split(u'\f', Qt::SkipEmptyParts);
}

constexpr double kPointsPerMm = 72 / 25.4;

} // namespace

using namespace Qt::StringLiterals;

TEST(OfficeXmlRtfExport, EveryGoldenConvertsWithItsPagesAndTexts)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (office.isEmpty() || pdftotext.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice), pdftotext or pdfinfo is not installed: the RTF goldens are not checked";
    struct Case {
        const char *file;
        int pages;
        const char *orientations; // of the pages, in order
        QStringList texts;
    };
    const Case cases[] = {
        // Cyrillic text comes through: the fonts are declared Cyrillic.
        {"all-text.rtf", 1, "P",
         {QStringLiteral("50:12:0101"), QStringLiteral("1234,5"), u"Кадастровый"_s, u"Площадь"_s}},
        {"empty-cell.rtf", 1, "P", {}},
        {"merges.rtf", 1, "P", {QStringLiteral("1"), QStringLiteral("6")}},
        {"long-font-table.rtf", 1, "P", {}},
        // The landscape page after a portrait one is landscape.
        {"page-breaks-on.rtf", 2, "PL", {u"Страница 1"_s, u"Страница 2"_s}},
        {"page-breaks-off.rtf", 1, "P", {QStringLiteral("1"), QStringLiteral("2")}},
        {"landscape.rtf", 1, "L", {u"Альбомная"_s}},
        {"picture.rtf", 1, "P", {}},
        {"escaping.rtf", 1, "P", {u"C:\\карты\\{часть}"_s, u"вторая строка"_s}},
        // Characters outside the code page come through.
        {"characters.rtf", 1, "P", {u"м²"_s, u"№ 17"_s, u"café"_s, u"Ελλάδα"_s, u"«Ґрунт»"_s, u"\U0001D538"_s}},
    };
    testsupport::TempFolder dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/xmlreports/rtf/") + name, dir.file(name)));
        const QString pdf = testsupport::officeConvert(office, dir.file(name), dir.path(), QStringLiteral("pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        const QString text = pdfText(pdftotext, pdf);
        EXPECT_EQ(text.count(u'\f'), c.pages) << text.toStdString();
        EXPECT_EQ(pdfOrientations(pdfinfo, pdf, c.pages), QString::fromLatin1(c.orientations));
        for (const QString &t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
}

// Pages of different papers and margins: each page's table starts at its
// own left margin and its right-aligned text ends at its own right margin
// (the pages shared one grid whose first column was the leftmost page's
// margin, so a page of a wider margin began that much too far right and ran
// to the paper's edge), and LibreOffice lays out as many pages as the report
// has, each on its paper.
TEST(OfficeXmlRtfExport, EveryPageKeepsItsPaperAndMargins)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's pages are not checked";
    struct Page {
        const char *name;
        double width, height; // mm, as the sheet lies
        int paper;
        bool landscape;
        double left, right, top;
    };
    const Page pages[] = {
        {"ONE", 210, 297, 9, false, 20, 10, 10},
        {"TWO", 210, 297, 9, false, 10, 10, 10},
        {"THREE", 210, 148, 11, true, 15, 25, 12},
        {"FOUR", 250, 200, 256, false, 30, 5, 20},
    };
    QByteArray fr3 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\">\n";
    for (const Page &p : pages) {
        // Two memos side by side across the text width: the left one's text
        // at the left margin, the right one's at the right margin.
        const int width = int((p.width - p.left - p.right) * 3.77953);
        const QByteArray name(p.name);
        fr3 += QStringLiteral("<TfrxReportPage Name=\"P%1\" PaperWidth=\"%2\" PaperHeight=\"%3\" PaperSize=\"%4\"%5 "
                              "LeftMargin=\"%6\" RightMargin=\"%7\" TopMargin=\"%8\" BottomMargin=\"10\">\n")
                   .arg(QString::fromLatin1(name))
                   .arg(p.width)
                   .arg(p.height)
                   .arg(p.paper)
                   .arg(p.landscape ? QStringLiteral(" Orientation=\"poLandscape\"") : QString())
                   .arg(p.left)
                   .arg(p.right)
                   .arg(p.top)
                   .toUtf8();
        fr3 += "<TfrxReportTitle Name=\"T" + name + "\" Left=\"0\" Top=\"0\" Width=\"" + QByteArray::number(width) +
               "\" Height=\"30\">";
        fr3 += "<TfrxMemoView Name=\"L" + name + "\" Left=\"0\" Top=\"0\" Width=\"" + QByteArray::number(width / 2) +
               "\" Height=\"24\" Frame.Typ=\"15\" Text=\"" + name + "\"/>";
        fr3 += "<TfrxMemoView Name=\"R" + name + "\" Left=\"" + QByteArray::number(width / 2) +
               "\" Top=\"0\" Width=\"" + QByteArray::number(width - width / 2) +
               "\" Height=\"24\" Frame.Typ=\"15\" HAlign=\"haRight\" Text=\"END" + name + "\"/>";
        fr3 += "</TfrxReportTitle></TfrxReportPage>\n";
    }
    fr3 += "</TfrxReport>\n";
    testsupport::TempFolder dir;
    const QString rtf = rtfOfTemplate(dir, fr3);
    ASSERT_FALSE(rtf.isEmpty());
    const QString pdf = testsupport::officeConvert(office, rtf, dir.path(), QStringLiteral("pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const RtfPdfLayout layout = rtfPdfLayout(pdftotext, pdf);
    ASSERT_EQ(layout.pages.size(), qsizetype(std::size(pages)));
    for (int i = 0; i < int(std::size(pages)); ++i) {
        const Page &p = pages[i];
        SCOPED_TRACE(p.name);
        EXPECT_NEAR(layout.pages[i].width(), p.width * kPointsPerMm, 1);
        EXPECT_NEAR(layout.pages[i].height(), p.height * kPointsPerMm, 1);
        const RtfPdfWord first = layout.find(i + 1, QString::fromLatin1(p.name));
        const RtfPdfWord last = layout.find(i + 1, QStringLiteral("END") + QString::fromLatin1(p.name));
        ASSERT_EQ(first.page, i + 1);
        ASSERT_EQ(last.page, i + 1);
        // The text sits inside its cell, the cell's padding from the margin.
        const double left = p.left * kPointsPerMm, right = (p.width - p.right) * kPointsPerMm;
        EXPECT_GE(first.left, left);
        EXPECT_LE(first.left, left + 4);
        EXPECT_LE(last.right, right);
        EXPECT_GE(last.right, right - 4);
        EXPECT_GE(first.top, p.top * kPointsPerMm);
        EXPECT_LE(first.top, p.top * kPointsPerMm + 6);
    }
}

// A grouped report of four pages filled down to their page footers, rows of
// 17 pixels of a 10-point text: LibreOffice lays out the same four pages
// with the same rows on each (rows taller in the document than on the page
// carried the pages over, and the paragraph after the last table made a
// page of its own), the footer where the page has it, and every page's
// header row on one line (the first break put a paragraph into the next
// page's first cell).
TEST(OfficeXmlRtfExport, GroupedPagesEndingAtTheirFootersStayAsPrepared)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's pages are not checked";
    const QByteArray fr3 = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PH" Left="0" Top="0" Width="718" Height="24">
      <TfrxMemoView Name="H1" Left="0" Top="0" Width="80" Height="24" Frame.Typ="15" Color="14737632" HAlign="haCenter" Text="Номер"/>
      <TfrxMemoView Name="H2" Left="80" Top="0" Width="400" Height="24" Frame.Typ="15" Color="14737632" Text="Назва ділянки"/>
      <TfrxMemoView Name="H3" Left="480" Top="0" Width="238" Height="24" Frame.Typ="15" Color="14737632" HAlign="haRight" Text="Площа, м²"/>
    </TfrxPageHeader>
    <TfrxGroupHeader Name="GH1" Left="0" Top="40" Width="718" Height="22" Condition="(&#60;Line&#62; - 1) div 30">
      <TfrxMemoView Name="G1" Left="0" Top="0" Width="718" Height="22" Font.Style="1" Text="Група-[(&#60;Line&#62; - 1) div 30 + 1]"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MD" Left="0" Top="80" Width="718" Height="17" RowCount="210">
      <TfrxMemoView Name="M1" Left="0" Top="0" Width="80" Height="17" Frame.Typ="15" HAlign="haCenter" Text="[Line#]"/>
      <TfrxMemoView Name="M2" Left="80" Top="0" Width="400" Height="17" Frame.Typ="15" Text="Ділянка"/>
      <TfrxMemoView Name="M3" Left="480" Top="0" Width="238" Height="17" Frame.Typ="15" HAlign="haRight" Text="[&#60;Line#&#62; * 10]"/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="GF1" Left="0" Top="120" Width="718" Height="22">
      <TfrxMemoView Name="F1" Left="480" Top="0" Width="238" Height="22" HAlign="haRight" Text="Разом [COUNT(MD)]"/>
    </TfrxGroupFooter>
    <TfrxPageFooter Name="PF" Left="0" Top="160" Width="718" Height="22">
      <TfrxMemoView Name="P1" Left="518" Top="0" Width="200" Height="22" HAlign="haRight" Text="Сторінка [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";
    testsupport::TempFolder dir;
    QString listing;
    const QString rtf = rtfOfTemplate(dir, fr3, &listing);
    ASSERT_FALSE(rtf.isEmpty());
    // The prepared pages: each page's record numbers, in order.
    QList<QStringList> prepared;
    static const QRegularExpression record(QStringLiteral("^(\\d+) / TfrxMasterData / [\\d.]+ / (\\d+) / "),
                                           QRegularExpression::MultilineOption);
    for (const auto &m : record.globalMatch(listing)) {
        const int page = m.captured(1).toInt();
        while (prepared.size() < page)
            prepared.append(QStringList());
        prepared[page - 1].append(m.captured(2));
    }
    ASSERT_EQ(prepared.size(), 4) << listing.toStdString();
    const QString pdf = testsupport::officeConvert(office, rtf, dir.path(), QStringLiteral("pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const RtfPdfLayout layout = rtfPdfLayout(pdftotext, pdf);
    ASSERT_EQ(layout.pages.size(), prepared.size());
    for (int page = 1; page <= prepared.size(); ++page) {
        SCOPED_TRACE(page);
        // The numbers in the first column (80 px from the margin), in order.
        QStringList numbers;
        for (const RtfPdfWord &w : layout.words)
            if (w.page == page && w.right < 10 * kPointsPerMm + 60 && !w.text.isEmpty() && w.text.front().isDigit())
                numbers.append(w.text);
        EXPECT_EQ(numbers, prepared[page - 1]);
        const RtfPdfWord number = layout.find(page, u"Номер"_s), name = layout.find(page, u"Назва"_s);
        ASSERT_EQ(number.page, page);
        ASSERT_EQ(name.page, page);
        EXPECT_NEAR(number.top, name.top, 0.5);
        // The footer at the page's foot: 1024.93 px below the 10 mm margin.
        const RtfPdfWord footer = layout.find(page, u"Сторінка"_s);
        ASSERT_EQ(footer.page, page);
        EXPECT_NEAR(footer.top, 10 * kPointsPerMm + 1024.93 * 0.75, 3);
    }
}

// A delivery note of seven goods, rows of 200 pixels on A4 (1046.93 to
// print on: five a sheet), built in two passes: its stamp and sheet number
// lie on the page itself and print on both sheets with that sheet's total
// (10 + 20 + ... + 50 = 150, then 60 + 70 = 130); the page header and
// footer number the sheets alike. The stamp stood on the first sheet only,
// "Итого:  шт.".
TEST(OfficeXmlRtfExport, DeliveryNoteStampOnEverySheetWithItsTotal)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's pages are not checked";
    const QByteArray fr3 = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" EngineOptions.DoublePass="True" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMemoView Name="Stamp" Left="400" Top="1010" Width="300" Height="20" Text="Итого: [SUM(&#60;Line&#62; * 10, Goods)] шт."/>
    <TfrxMemoView Name="Sheet" Left="0" Top="1010" Width="200" Height="20" Text="Лист [Page#] из [TotalPages#]"/>
    <TfrxPageHeader Name="PH" Left="0" Top="0" Width="718" Height="20">
      <TfrxMemoView Name="H" Left="0" Top="0" Width="300" Height="20" Text="Накладная, стр. [Page] из [TotalPages]"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="Goods" Left="0" Top="40" Width="718" Height="200" RowCount="7">
      <TfrxMemoView Name="G" Left="0" Top="0" Width="300" Height="20" Text="Товар [Line]: [&#60;Line&#62; * 10] шт."/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
    const QStringList sheets = sheetsOfTemplate(office, pdftotext, fr3);
    ASSERT_GE(sheets.size(), 2);
    const struct {
        const char16_t *total, *sheet, *header, *first, *last;
    } expected[] = {
        {u"Итого: 150 шт.", u"Лист 1 из 2", u"стр. 1 из 2", u"Товар 1: 10 шт.", u"Товар 5: 50 шт."},
        {u"Итого: 130 шт.", u"Лист 2 из 2", u"стр. 2 из 2", u"Товар 6: 60 шт.", u"Товар 7: 70 шт."},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        const QString &text = sheets[i];
        for (const char16_t *line : {expected[i].total, expected[i].sheet, expected[i].header, expected[i].first,
                                     expected[i].last})
            EXPECT_TRUE(text.contains(QString::fromUtf16(line))) << text.toStdString();
    }
    EXPECT_TRUE(sheets.size() == 2 || sheets[2].trimmed().isEmpty());
}

// What stands on a sheet tells that sheet, read by LibreOffice from the RTF
// (worked out by hand): seven goods of 200 pixels, five on the first sheet
// and two below the carry-over header on the second. The page's own stamp
// names the sheet's first row and totals its rows; the overlay (where the
// designer's form puts such a stamp) counts them and numbers the sheet; the
// header carries over the running total of the sheets before; each row's
// sheet number and cumulative total are those of its own sheet (the sixth
// row said "лист 1"); a number format writes "1 234,50".
TEST(OfficeXmlRtfExport, EachSheetShowsItsOwnRowsTotalsAndNumber)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's pages are not checked";
    const QByteArray fr3 = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMemoView Name="Stamp" Left="400" Top="1020" Width="300" Height="20" Text="Первая строка [Line#], итого [SUM(&#60;Line&#62; * 10, Goods)]"/>
    <TfrxPageHeader Name="PH" Left="0" Top="0" Width="718" Height="20" PrintOnFirstPage="False">
      <TfrxMemoView Name="H" Left="0" Top="0" Width="300" Height="20" Text="Перенос [SUM(&#60;Line&#62; * 10, Goods, 2)]"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="Goods" Left="0" Top="40" Width="718" Height="200" RowCount="7">
      <TfrxMemoView Name="G" Left="0" Top="0" Width="600" Height="20" Text="Товар [Line], лист [Page#], нарастающим [SUM(&#60;Line&#62; * 10, Goods, 2)]"/>
      <TfrxMemoView Name="P" Left="0" Top="30" Width="300" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Text="Цена [&#60;Line&#62; * 1234.5]"/>
    </TfrxMasterData>
    <TfrxOverlay Name="Over" Left="0" Top="0" Width="718" Height="1040">
      <TfrxMemoView Name="O" Left="0" Top="1020" Width="300" Height="20" Text="Стр. [Page#] из [TotalPages#]: [COUNT(Goods)] поз."/>
    </TfrxOverlay>
  </TfrxReportPage>
</TfrxReport>
)";
    const QStringList sheets = sheetsOfTemplate(office, pdftotext, fr3);
    ASSERT_GE(sheets.size(), 2);
    const QStringList expected[] = {
        {u"Первая строка 1, итого 150"_s, u"Стр. 1 из 2: 5 поз."_s, u"Товар 1, лист 1, нарастающим 10"_s,
         u"Товар 5, лист 1, нарастающим 150"_s, u"Цена 1\u00A0234,50"_s},
        {u"Первая строка 6, итого 130"_s, u"Стр. 2 из 2: 2 поз."_s, u"Перенос 150"_s,
         u"Товар 6, лист 2, нарастающим 210"_s, u"Товар 7, лист 2, нарастающим 280"_s, u"Цена 8\u00A0641,50"_s},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        // LibreOffice may give the no-break space as a plain one.
        const QString text = QString(sheets[i]).replace(QChar(0x00A0), u' ');
        for (const QString &line : expected[i])
            EXPECT_TRUE(text.contains(QString(line).replace(QChar(0x00A0), u' '))) << line.toStdString() << "\n"
                                                                                   << text.toStdString();
    }
    EXPECT_TRUE(sheets.size() == 2 || sheets[2].trimmed().isEmpty());
}

// What the table of cells cannot hold, as LibreOffice draws the RTF: the
// level and upright lines that share their rectangle with a red diagonal
// are all there with it (they were lost), as long as on the page, the
// yellow ellipse crossed by a
// line keeps its whole height (it was cut to its top half) with the line
// across its middle, and the text turned by 90 degrees stays upright.
TEST(OfficeXmlRtfExport, WhatCellsCannotHoldIsDrawnWhereThePageHasIt)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the RTF's drawings are not checked";
    const QByteArray fr3 = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.20" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxReportTitle Name="RT" Left="0" Top="0" Width="718" Height="700">
    <TfrxLineView Name="L1" Left="300" Top="80" Width="300" Height="0" Frame.Typ="4" Frame.Width="2"/>
    <TfrxLineView Name="L2" Left="300" Top="80" Width="0" Height="200" Frame.Typ="1" Frame.Width="2"/>
    <TfrxLineView Name="L3" Left="300" Top="280" Width="300" Height="-200" Diagonal="True" Frame.Width="2" Frame.Color="255"/>
    <TfrxLineView Name="L4" Left="300" Top="400" Width="300" Height="0" Frame.Typ="4" Frame.Width="2"/>
    <TfrxShapeView Name="S" Left="20" Top="440" Width="200" Height="160" Shape="skEllipse" Color="65535"/>
    <TfrxLineView Name="L5" Left="0" Top="520" Width="260" Height="0" Frame.Typ="4" Frame.Width="2"/>
    <TfrxMemoView Name="V" Left="400" Top="440" Width="40" Height="220" Rotation="90" Font.Color="32768" Font.Height="-19" Text="Северная граница"/>
  </TfrxReportTitle>
</TfrxReportPage>
</TfrxReport>
)";
    testsupport::TempFolder dir;
    const QString rtf = rtfOfTemplate(dir, fr3);
    ASSERT_FALSE(rtf.isEmpty());
    const QImage page = testsupport::officePicture(office, rtf, dir.path());
    ASSERT_FALSE(page.isNull());
    page.save(QDir(testsupport::artefactFolder(QStringLiteral("office"))).filePath(QStringLiteral("xml-rtf-drawings.png")));
    // Page pixels per report pixel (the page is 210 mm wide, 10 mm margins).
    const double k = page.width() / (210 * 96 / 25.4);
    const double margin = 10 * 96 / 25.4;
    auto at = [&](double x, double y) { return QPoint(int((x + margin) * k), int((y + margin) * k)); };
    auto box = [&](double l, double t, double r, double b) { return QRect(at(l, t), at(r, b)); };
    const QRgb black = qRgb(0, 0, 0);
    // L1 along the top of the diagonal's box, L2 down its left side, L4
    // below it; the diagonal rising from (300, 280) to (600, 80).
    EXPECT_GT(testsupport::inkedPixels(page, black, box(320, 74, 580, 86)).count, int(200 * k)) << "L1";
    EXPECT_GT(testsupport::inkedPixels(page, black, box(294, 100, 306, 260)).count, int(120 * k)) << "L2";
    EXPECT_GT(testsupport::inkedPixels(page, black, box(320, 394, 580, 406)).count, int(200 * k)) << "L4";
    // ... ending where they end on the page (a row wider than the rest
    // stretched them to the margin).
    EXPECT_EQ(testsupport::inkedPixels(page, black, box(615, 70, 718, 410)).count, 0);
    const testsupport::InkedPixels diagonal = testsupport::inkedPixels(page, qRgb(255, 0, 0), box(290, 70, 610, 290));
    EXPECT_GT(diagonal.box.width(), int(250 * k));
    EXPECT_GT(diagonal.box.height(), int(150 * k));
    EXPECT_TRUE(testsupport::inkedPixels(page, qRgb(255, 0, 0), box(300, 250, 340, 285)).count > 0) << "its lower left end";
    // The ellipse as high as it is drawn (160 of 200 wide), L5 across it.
    const testsupport::InkedPixels ellipse = testsupport::inkedPixels(page, qRgb(255, 255, 0), box(0, 420, 260, 620));
    EXPECT_GT(ellipse.box.height(), int(140 * k));
    EXPECT_GT(ellipse.box.width(), int(180 * k));
    EXPECT_GT(testsupport::inkedPixels(page, black, box(30, 514, 210, 526)).count, int(150 * k)) << "L5 across the ellipse";
    // The turned text, upright.
    const testsupport::InkedPixels text = testsupport::inkedPixels(page, qRgb(0, 128, 0), box(390, 430, 450, 670));
    EXPECT_GT(text.count, 20);
    EXPECT_GT(text.box.height(), 2 * text.box.width());
}
