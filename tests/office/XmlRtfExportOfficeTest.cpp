// The XML report library's RTF goldens (tests/xmlreports/rtf) opened by
// another program: LibreOffice converts each to PDF, and the PDF's pages
// and texts are those of the prepared pages. Skipped when LibreOffice or
// pdftotext is not installed (label "office"); pdfinfo gives each page's
// orientation.

#include "support/Office.h"
#include "TestPaths.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
