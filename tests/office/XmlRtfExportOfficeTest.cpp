// The XML report library's RTF goldens (tests/xmlreports/rtf) opened by
// another program: LibreOffice converts each to PDF, and the PDF's pages
// and texts are those of the prepared pages. Skipped when LibreOffice or
// pdftotext is not installed (label "office").

#include "support/Office.h"
#include "TestPaths.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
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

} // namespace

using namespace Qt::StringLiterals;

TEST(OfficeXmlRtfExport, EveryGoldenConvertsWithItsPagesAndTexts)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF goldens are not checked";
    struct Case {
        const char *file;
        int pages;
        QStringList texts;
    };
    const Case cases[] = {
        // Cyrillic text comes through: the fonts are declared Cyrillic.
        {"all-text.rtf", 1, {QStringLiteral("50:12:0101"), QStringLiteral("1234,5"), u"Кадастровый"_s, u"Площадь"_s}},
        {"empty-cell.rtf", 1, {}},
        {"merges.rtf", 1, {QStringLiteral("1"), QStringLiteral("6")}},
        {"long-font-table.rtf", 1, {}},
        {"page-breaks-on.rtf", 2, {QStringLiteral("1"), QStringLiteral("2")}},
        {"page-breaks-off.rtf", 1, {QStringLiteral("1"), QStringLiteral("2")}},
        {"landscape.rtf", 1, {}},
        {"picture.rtf", 1, {}},
        {"escaping.rtf", 1, {u"C:\\карты\\{часть}"_s, u"вторая строка"_s}},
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
        for (const QString &t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
}
