// Templates through a load and a save with the library's own report: string
// attributes written in UTF-8 or in Windows-1251 and with character
// references, the lines of text objects, files that do not close, and the
// parts objects share until one of them changes (not to be seen from
// outside).

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Options.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/XmlDocument.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <optional>

using namespace xmlreports;
using platform::classlib::TMemoryStream;

namespace {

const QByteArray kHeaderLine = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// A report of one page and one band holding text objects, each given as
// its attribute text.
QByteArray templateOf(const QByteArray &reportAttributes, const QList<QByteArray> &memos)
{
    QByteArray text = kHeaderLine + "<TfrxReport" + reportAttributes + ">\r\n"
                      "<TfrxReportPage Name=\"Page1\">\r\n"
                      "<TfrxReportTitle Name=\"Title1\" Top=\"0\" Width=\"700\" Height=\"300\">\r\n";
    for (const QByteArray &memo : memos)
        text += "<TfrxMemoView " + memo + "/>\r\n";
    return text + "</TfrxReportTitle>\r\n</TfrxReportPage>\r\n</TfrxReport>\r\n";
}

class TemplateFiles : public ::testing::Test {
protected:
    xmltest::TestLibrary lib;
    platform::DecimalSeparator point{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin{point};

    std::unique_ptr<TfrxReport> load(const QByteArray &text)
    {
        auto report = std::make_unique<TfrxReport>(lib);
        report->EngineOptions()->NewSilentMode = simSilent;
        TMemoryStream in(text);
        report->LoadFromStream(in);
        return report;
    }
    static QByteArray save(TfrxReport &report)
    {
        TMemoryStream out;
        report.SaveToStream(out);
        return out.Memory();
    }
    static TfrxMemoView *memo(TfrxReport &report, const char *name)
    {
        return dynamic_cast<TfrxMemoView *>(report.FindObject(QString::fromLatin1(name)));
    }
};

} // namespace

// A string attribute that is valid UTF-8 is read as UTF-8, any other as
// Windows-1251 (as earlier versions wrote them); character references name
// their characters. The writer puts UTF-8, the encoding the header names,
// and what it wrote reads back the same.
TEST_F(TemplateFiles, StringAttributesReadInEitherEncodingAndWrittenInOne)
{
    struct Case {
        const char *label;
        QByteArray written; // the value as it stands in the file
        QString text;       // what it reads as
        QByteArray saved;   // how the writer puts it
    };
    const Case cases[] = {
        {"UTF-8", "\xD0\x94\xD1\x96\xD0\xBB\xD1\x8F\xD0\xBD\xD0\xBA\xD0\xB8", QStringLiteral("Ділянки"),
         "\xD0\x94\xD1\x96\xD0\xBB\xD1\x8F\xD0\xBD\xD0\xBA\xD0\xB8"},
        {"Windows-1251", "\xC4\xB3\xEB\xFF\xED\xEA\xE8", QStringLiteral("Ділянки"),
         "\xD0\x94\xD1\x96\xD0\xBB\xD1\x8F\xD0\xBD\xD0\xBA\xD0\xB8"},
        {"references", "&#1044;&#1110;&#1083;&#1103;&#1085;&#1082;&#1080;", QStringLiteral("Ділянки"),
         "\xD0\x94\xD1\x96\xD0\xBB\xD1\x8F\xD0\xBD\xD0\xBA\xD0\xB8"},
        {"UTF-8 and a reference", "\xD0\x9F&#1088;\xD0\xB8 &#34;1&#34;", QStringLiteral("При \"1\""),
         "\xD0\x9F\xD1\x80\xD0\xB8 &#34;1&#34;"},
        {"outside the code page", "\xC4\x80 \xE4\xB8\xAD &#128512;", QStringLiteral("Ā 中 😀"),
         "\xC4\x80 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        // As an earlier version wrote Windows-1251 bytes that would read as
        // UTF-8 ("и"): the first letter as a reference.
        {"Windows-1251 that looks like UTF-8", "&#1056;\xB8", QStringLiteral("Рё"), "\xD0\xA0\xD1\x91"},
        {"ASCII", "Report &#60;1&#62;", QStringLiteral("Report <1>"), "Report &#60;1&#62;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray text = templateOf(" ReportOptions.Name=\"" + c.written + '"',
                                           {"Name=\"M1\" URL=\"" + c.written + "\" TagStr=\"" + c.written + '"'});
        auto report = load(text);
        EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
        EXPECT_EQ(report->ReportOptions()->Name, c.text);
        TfrxMemoView *m = memo(*report, "M1");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->URL(), c.text);
        EXPECT_EQ(m->TagStr(), c.text);

        const QByteArray written = save(*report);
        EXPECT_TRUE(written.contains("ReportOptions.Name=\"" + c.saved + '"')) << written.toStdString();
        EXPECT_TRUE(written.contains("URL=\"" + c.saved + '"'));
        auto again = load(written);
        EXPECT_EQ(again->ReportOptions()->Name, c.text);
        EXPECT_EQ(memo(*again, "M1")->URL(), c.text);
        EXPECT_EQ(save(*again), written);
    }
}

// The report's name read from UTF-8 is what the built report's RTF title
// says (the preview's and the print job's titles read the same name).
TEST_F(TemplateFiles, ReportNameInUtf8ReachesTheRtfTitle)
{
    auto report = load(templateOf(" ReportOptions.Name=\"\xD0\x94\xD1\x96\xD0\xBB\xD1\x8F\xD0\xBD\xD0\xBA\xD0\xB8\"",
                                  {"Name=\"M1\" Width=\"100\" Height=\"20\" Text=\"1\""}));
    ASSERT_TRUE(report->BuildReport()) << report->Errors().join(u'\n').toStdString();
    TfrxRTFExport filter(lib);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    TMemoryStream out;
    filter.Stream = &out;
    ASSERT_TRUE(report->PreviewPages()->Export(&filter));
    // Each letter as its code and its Windows-1251 byte: "Ді..." is
    // U+0414 U+0456.
    EXPECT_TRUE(out.Memory().contains("{\\title \\u1044\xC4\\u1110\xB3")) << out.Memory().left(400).toStdString();
}

// The text of a text object is UTF-8 (other bytes as Windows-1251), with
// references decoded as the characters they name.
TEST_F(TemplateFiles, TextReferencesAreTheCharactersTheyName)
{
    struct Case {
        QByteArray written;
        QString text;
    };
    const Case cases[] = {
        {"&#1055;&#1088;&#1080;", QStringLiteral("При")},
        {"&#65;&#255;", QStringLiteral("Aÿ")},
        {"&#256;x", QStringLiteral("Āx")},
        {"&#128512;!", QStringLiteral("😀!")},
        {"\xD0\x9F&#1088;\xD0\xB8", QStringLiteral("При")},
        {"\xCF\xF0\xE8", QStringLiteral("При")},
        {"a&quot;b &amp;", QStringLiteral("a\"b &")},
    };
    QList<QByteArray> memos;
    for (qsizetype i = 0; i < std::size(cases); ++i)
        memos << "Name=\"M" + QByteArray::number(i) + "\" Text=\"" + cases[i].written + '"';
    auto report = load(templateOf("", memos));
    for (qsizetype i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].written.constData());
        TfrxMemoView *m = memo(*report, ("M" + QByteArray::number(i)).constData());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Memo()->Count(), 1);
        EXPECT_EQ(m->Memo()->Strings(0), cases[i].text);
    }
    EXPECT_EQ(report->Errors(), QStringList());
}

// Every reference XML defines is decoded, hexadecimal ones and the named
// ones of "<", ">", "&", "'" and '"' too, in a text object's text and in any
// other string (an expression written by another XML tool). An "&" that
// begins none keeps the text whole, stands in it as written and is named in
// the load's messages; a reference to NUL is one of them, so that no save
// writes the byte.
TEST_F(TemplateFiles, EveryXmlReferenceIsDecodedAndABadOneSaid)
{
    struct Case {
        QByteArray written;
        QString text;
        const char *said; // the reference the message names, if any
    };
    const Case cases[] = {
        {"Кадастровий номер &#x2116; 5, площа 12 м&#xB2;", QStringLiteral("Кадастровий номер № 5, площа 12 м²"),
         nullptr},
        {"&#x41;&#x1F600;&#xd7ff;", QStringLiteral("A😀\uD7FF"), nullptr},
        {"&lt;Line&gt; &amp; &apos;a&apos; &quot;", QStringLiteral("<Line> & 'a' \""), nullptr},
        {"&amp;lt;", QStringLiteral("&lt;"), nullptr}, // decoded once
        {"a&#0;b", QStringLiteral("a&#0;b"), "&#0;"},
        {"a&#x0;b", QStringLiteral("a&#x0;b"), "&#x0;"},
        {"&#1;", QStringLiteral("&#1;"), "&#1;"},
        {"&#55296;", QStringLiteral("&#55296;"), "&#55296;"},
        {"&#x110000;", QStringLiteral("&#x110000;"), "&#x110000;"},
        {"&#12345678901234567890; x", QStringLiteral("&#12345678901234567890; x"), "&#12345678901234567890;"},
        {"&#X41;", QStringLiteral("&#X41;"), "&#X41;"},
        {"&#;", QStringLiteral("&#;"), "&#;"},
        {"x&#65", QStringLiteral("x&#65"), "&#65"},
        {"&nbsp;1", QStringLiteral("&nbsp;1"), "&nbsp;"},
        {"&quot x", QStringLiteral("&quot x"), "&quot"},
        {"a & b", QStringLiteral("a & b"), "&"},
        {"x&", QStringLiteral("x&"), "&"},
    };
    QList<QByteArray> memos;
    for (qsizetype i = 0; i < std::size(cases); ++i)
        memos << "Name=\"M" + QByteArray::number(i) + "\" Left=\"5\" Text=\"" + cases[i].written + '"';
    auto report = load(templateOf("", memos));
    QStringList said;
    for (qsizetype i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].written.constData());
        TfrxMemoView *m = memo(*report, ("M" + QByteArray::number(i)).constData());
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->Left(), 5);
        ASSERT_EQ(m->Memo()->Count(), 1);
        EXPECT_EQ(m->Memo()->Strings(0), cases[i].text);
        if (cases[i].said)
            said << QStringLiteral("M%1.Text: «%2» не є допустимим посиланням XML і залишено в тексті як є")
                        .arg(i)
                        .arg(QString::fromLatin1(cases[i].said));
    }
    said.sort();
    EXPECT_EQ(report->Errors(), said);

    // The save writes what was read: no NUL byte, and the same texts back.
    const QByteArray saved = save(*report);
    EXPECT_FALSE(saved.contains('\0'));
    auto again = load(saved);
    EXPECT_EQ(again->Errors(), QStringList());
    for (qsizetype i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(memo(*again, ("M" + QByteArray::number(i)).constData())->Memo()->Strings(0), cases[i].text);

    // A string of another object, an expression as another XML tool writes
    // it.
    auto band = load(kHeaderLine + "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxGroupHeader Name=\"G1\" "
                               "Condition=\"&lt;Rows.&quot;Title&quot;&gt; &amp; &apos;x&apos;\"/>"
                               "</TfrxReportPage></TfrxReport>");
    auto *header = dynamic_cast<TfrxGroupHeader *>(band->FindObject(QStringLiteral("G1")));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Condition, QStringLiteral("<Rows.\"Title\"> & 'x'"));
    EXPECT_EQ(band->Errors(), QStringList());
}

// A text object's lines come back from a save and a load as they were,
// trailing empty lines and a single empty line included, and a second save
// writes the same bytes. The short key of the prepared pages reads alike.
TEST_F(TemplateFiles, MemoLinesSurviveASaveAndALoad)
{
    const QStringList cases[] = {
        {QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("trailing"), QString()},
        {QStringLiteral("two"), QString(), QString()},
        {QString(), QStringLiteral("leading")},
        {QString()},
        {QString(), QString()},
        {},
    };
    QList<QByteArray> memos;
    for (qsizetype i = 0; i < std::size(cases); ++i)
        memos << "Name=\"M" + QByteArray::number(i) + '"';
    auto report = load(templateOf("", memos));
    for (qsizetype i = 0; i < std::size(cases); ++i) {
        TWideStrings *lines = memo(*report, ("M" + QByteArray::number(i)).constData())->Memo();
        for (const QString &line : cases[i])
            lines->Add(line);
    }
    const QByteArray first = save(*report);
    auto again = load(first);
    for (qsizetype i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].join(u'|').toStdString() + " (" + std::to_string(cases[i].size()) + " lines)");
        TWideStrings *lines = memo(*again, ("M" + QByteArray::number(i)).constData())->Memo();
        QStringList read;
        for (int k = 0; k < lines->Count(); ++k)
            read << lines->Strings(k);
        EXPECT_EQ(read, cases[i]);
    }
    EXPECT_EQ(save(*again), first);

    // Written elsewhere: a text ending in a line end has an empty last line.
    auto other = load(templateOf("", {"Name=\"T\" Text=\"x&#13;&#10;\"", "Name=\"L\" Text=\"x&#10;y&#13;\""}));
    EXPECT_EQ(memo(*other, "T")->Memo()->Count(), 2);
    EXPECT_EQ(memo(*other, "L")->Memo()->Count(), 3);

    TfrxXMLSerializer serializer;
    TfrxComponent *page = again->Objects()[0];
    TfrxComponent *made = serializer.ObjectFromTagText(page, "TfrxMemoView u=\"a&#13;&#10;\"");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->TextLines()->Count(), 2);
}

// A file that is no well-formed XML is refused, and the report holds
// nothing of it; the error says where (the line, as another XML reader
// counts it) and what is wrong: a comment or an element that never closes
// swallows the rest of the file, an attribute given twice or a value whose
// quotes do not close (it ran on into the next tags, and the template
// built into an empty page, nothing said), a quote where no value starts
// (a name holding one was written back so that it no longer read).
TEST_F(TemplateFiles, FilesThatAreNoWellFormedXmlAreRefusedNamingTheLine)
{
    const QByteArray good = templateOf("", {"Name=\"M1\""});
    const QByteArray twice = templateOf("", {"Name=\"M1\" Left=\"0\" Width=\"200\" Left=\"10\""});
    const QByteArray single = templateOf("", {"Name=\"M1\" Left='0 Width=\"200\" Text=\"Привет\""});
    const QByteArray doubled = templateOf("", {"Name=\"M1\" Left=\"0 Width=\"200\""});
    // More names than a small table holds, the second of two in other letter
    // case at the end; names of other letters than Latin alike but for them
    // are no pair.
    QByteArray many = "Name=\"M1\"";
    for (int i = 1; i <= 70; ++i)
        many += " A" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    const QByteArray late = templateOf("", {many + " Ая=\"1\" Яа=\"2\" a37=\"0\""});
    const struct {
        QByteArray text;
        const char16_t *error;
    } cases[] = {
        {kHeaderLine + "<TfrxReport>\r\n<!-- note --->\r\n<TfrxReportPage Name=\"Page1\"/>\r\n</TfrxReport>\r\n",
         u"рядок 6: дані скінчилися в коментарі"},
        {good.left(good.lastIndexOf("</TfrxReport>")), u"рядок 8: дані скінчилися, а елемент TfrxReport не закритий"},
        {good.left(good.indexOf("</TfrxReportTitle>")),
         u"рядок 6: дані скінчилися, а елемент TfrxReportTitle не закритий"},
        {good.left(good.indexOf("</TfrxReportTitle>")) + "</TfrxReportPage>",
         u"рядок 6: елемент TfrxReportTitle закрито тегом </TfrxReportPage>"},
        {kHeaderLine + "<!-- only a comment -->\r\n", u"рядок 3: немає кореневого елемента"},
        {kHeaderLine, u"рядок 2: немає кореневого елемента"},
        {twice, u"рядок 5: атрибут Left елемента TfrxMemoView заданий двічі"},
        {late, u"рядок 5: атрибут a37 елемента TfrxMemoView заданий двічі"},
        // The value runs to the next tag's "<" (xmllint says the same line).
        {single, u"рядок 6: «<» у значенні атрибута (лапки значення не закриті?)"},
        // A quote where no value starts (as xmllint, the line of the tag).
        {doubled, u"рядок 5: лапки поза значенням атрибута"},
        {kHeaderLine + "<TfrxReport>\r\n<TfrxReportPage Na'me=\"Page1\"/>\r\n</TfrxReport>\r\n",
         u"рядок 3: лапки поза значенням атрибута"},
        // "=" or a quote in an element's name: a value read across its end.
        {kHeaderLine + "<TfrxReport>\r\n<TfrxReportPage=\"x\" Name=\"Page1\"/>\r\n</TfrxReport>\r\n",
         u"рядок 3: назва елемента містить «=» або лапки"},
        {single.left(single.indexOf("</TfrxReportTitle>")),
         u"рядок 6: дані скінчилися в значенні атрибута (лапки не закриті)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto report = load(good);
        ASSERT_FALSE(report->Objects().empty());
        TMemoryStream in(c.text);
        try {
            report->LoadFromStream(in);
            ADD_FAILURE() << "loaded";
        } catch (const XmlFormatError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format: ") + QString::fromUtf16(c.error))
                << e.message().toStdString();
        }
        EXPECT_TRUE(report->Objects().empty());
        EXPECT_EQ(report->FindObject(QStringLiteral("M1")), nullptr);
        EXPECT_EQ(report->FindObject(QStringLiteral("Page1")), nullptr);
    }
    // Quoted, a ">" belongs to the value, and a value in single quotes may
    // hold a double quote: both read as written.
    auto read = load(templateOf("", {"Name=\"M1\" Text=\"a > b\"", "Name='M2' Text='\"да\" > нет'"}));
    EXPECT_TRUE(read->Errors().isEmpty()) << read->Errors().join(u'|').toStdString();
    ASSERT_TRUE(read->FindObject(QStringLiteral("M1")));
    ASSERT_TRUE(read->FindObject(QStringLiteral("M2")));
    EXPECT_EQ(read->FindObject(QStringLiteral("M1"))->TextLines()->Strings(0), QStringLiteral("a > b"));
    EXPECT_EQ(read->FindObject(QStringLiteral("M2"))->TextLines()->Strings(0), QStringLiteral("\"да\" > нет"));
    // A line break or a tab may end an element's name, as in any XML.
    QByteArray broken = templateOf("", {"Name=\"M3\""});
    broken.replace("<TfrxMemoView Name", "<TfrxMemoView\r\n\tName");
    auto wrapped = load(broken);
    EXPECT_TRUE(wrapped->Errors().isEmpty()) << wrapped->Errors().join(u'|').toStdString();
    EXPECT_TRUE(wrapped->FindObject(QStringLiteral("M3")));
}

// Objects read with equal fonts, frames, highlights and display formats
// share them; changing one object's part changes none of the others, in
// memory and in the file written.
TEST_F(TemplateFiles, ChangingOneObjectsPartLeavesTheOthers)
{
    const QByteArray same = "Font.Name=\"Tahoma\" Font.Height=\"-15\" ParentFont=\"False\" Frame.Typ=\"15\" "
                            "Highlight.Condition=\"1=1\" Highlight.Color=\"255\" DisplayFormat.Kind=\"fkNumeric\" "
                            "DisplayFormat.FormatStr=\"%2.2f\"";
    auto report = load(templateOf("", {"Name=\"A\" " + same, "Name=\"B\" " + same, "Name=\"C\" " + same,
                                       "Name=\"D\" Text=\"plain\""}));
    TfrxMemoView *a = memo(*report, "A"), *b = memo(*report, "B"), *c = memo(*report, "C"),
                 *d = memo(*report, "D");
    ASSERT_TRUE(a && b && c && d);
    // Read once for all three: equal parts are one.
    EXPECT_EQ(&a->ConstFont(), &b->ConstFont());
    EXPECT_EQ(&a->ConstFrame(), &c->ConstFrame());
    const QByteArray before = save(*report);

    a->Font()->SetName(QStringLiteral("Courier New"));
    b->Frame()->Typ = 1;
    c->Highlight()->Condition = QStringLiteral("2=2");
    c->DisplayFormat()->Kind = fkText;
    d->Frame()->Width = 3;

    EXPECT_EQ(a->ConstFont().Name(), QStringLiteral("Courier New"));
    EXPECT_FALSE(a->ParentFont());
    for (TfrxMemoView *other : {b, c})
        EXPECT_EQ(other->ConstFont().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(b->ConstFrame().Typ, 1);
    for (TfrxMemoView *other : {a, c})
        EXPECT_EQ(other->ConstFrame().Typ, 15);
    EXPECT_EQ(c->ConstHighlight().Condition, QStringLiteral("2=2"));
    EXPECT_EQ(c->ConstDisplayFormat().Kind, fkText);
    for (TfrxMemoView *other : {a, b}) {
        EXPECT_EQ(other->ConstHighlight().Condition, QStringLiteral("1=1"));
        EXPECT_EQ(other->ConstDisplayFormat().Kind, fkNumeric);
    }
    // The default frame is nobody's: d's change is d's alone.
    EXPECT_DOUBLE_EQ(d->ConstFrame().Width, 3);
    EXPECT_DOUBLE_EQ(TfrxMemoView().ConstFrame().Width, 1);
    EXPECT_DOUBLE_EQ(memo(*report, "A")->ConstFrame().Width, 1);

    // Written: each object its own values.
    const QByteArray after = save(*report);
    auto back = load(after);
    EXPECT_EQ(memo(*back, "A")->ConstFont().Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo(*back, "B")->ConstFont().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(memo(*back, "C")->ConstFont().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(memo(*back, "B")->ConstFrame().Typ, 1);
    EXPECT_EQ(memo(*back, "C")->ConstFrame().Typ, 15);
    EXPECT_EQ(memo(*back, "C")->ConstHighlight().Condition, QStringLiteral("2=2"));
    EXPECT_EQ(memo(*back, "B")->ConstHighlight().Condition, QStringLiteral("1=1"));
    EXPECT_DOUBLE_EQ(memo(*back, "D")->ConstFrame().Width, 3);
    EXPECT_NE(after, before);
    EXPECT_EQ(save(*back), after);
}

// Objects that follow their parent's font share it until either changes:
// the parent's change reaches them, a child's own change reaches nobody.
TEST_F(TemplateFiles, ParentFontIsFollowedAndAChildsChangeStaysItsOwn)
{
    auto report = load(templateOf("", {"Name=\"A\"", "Name=\"B\""}));
    TfrxComponent *band = report->FindObject(QStringLiteral("Title1"));
    TfrxMemoView *a = memo(*report, "A"), *b = memo(*report, "B");
    ASSERT_TRUE(band && a && b);
    ASSERT_TRUE(a->ParentFont() && b->ParentFont());

    band->Font()->SetName(QStringLiteral("Verdana"));
    EXPECT_EQ(a->ConstFont().Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(b->ConstFont().Name(), QStringLiteral("Verdana"));

    b->Font()->SetSize(14);
    EXPECT_FALSE(b->ParentFont());
    EXPECT_EQ(b->ConstFont().Size(), 14);
    EXPECT_EQ(b->ConstFont().Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(a->ConstFont().Size(), 10);
    EXPECT_EQ(band->ConstFont().Size(), 10);

    band->Font()->SetColor(0xFF);
    EXPECT_EQ(a->ConstFont().Color(), 0xFF);
    EXPECT_EQ(b->ConstFont().Color(), 0); // no longer the parent's
}

namespace {

// Whether xmllint takes the bytes as a well-formed document; none when it
// is not installed.
std::optional<bool> xmllintTakes(const QByteArray &bytes)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    if (!xmllint.waitForStarted())
        return std::nullopt;
    xmllint.write(bytes);
    xmllint.closeWriteChannel();
    xmllint.waitForFinished();
    return xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
}

bool hasForbiddenControl(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

} // namespace

// A NUL (or another control character XML refuses, U+FFFF, half a
// surrogate pair) from data or a script went into the files as it stood:
// no XML reader took them (xmllint checks the prepared report), and the
// library's own read a
// prepared report's text only up to the NUL. They are left out, as they print as nothing; a
// file written before, holding them as they stand, reads whole without
// them, its messages naming each.
TEST_F(TemplateFiles, CharactersXmlRefusesNeverReachAFileAndARawOneIsSaid)
{
    // A template saved from a report whose texts hold them.
    auto report = load(templateOf("", {"Name=\"A\"", "Name=\"B\"", "Name=\"C\""}));
    memo(*report, "A")->SetText(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    memo(*report, "B")->SetText(QStringLiteral("c\x01" "d\x1F" "e\tf"));
    memo(*report, "C")->SetText(QStringLiteral("g") + QChar(0xFFFF) + QStringLiteral("hi"));
    memo(*report, "C")->SetTagStr(QStringLiteral("t\x02u") + QChar(0xFFFE) + QChar(0xD800));
    const QByteArray saved = save(*report);
    EXPECT_FALSE(hasForbiddenControl(saved));
    auto again = load(saved);
    EXPECT_EQ(again->Errors(), QStringList());
    EXPECT_EQ(memo(*again, "A")->Memo()->Text(), QStringLiteral("ab\r\n"));
    EXPECT_EQ(memo(*again, "B")->Memo()->Text(), QStringLiteral("cde\tf\r\n"));
    EXPECT_EQ(memo(*again, "C")->Memo()->Text(), QStringLiteral("ghi\r\n"));
    EXPECT_EQ(memo(*again, "C")->TagStr(), QStringLiteral("tu"));

    // A template written before, with them as they stand.
    auto old = load(templateOf("", {"Name=\"D\" Text=\"a" + QByteArray(1, '\x01') + "b\" TagStr=\"c" +
                                        QByteArray(1, '\0') + "d\""}));
    EXPECT_EQ(memo(*old, "D")->Memo()->Text(), QStringLiteral("ab\r\n"));
    EXPECT_EQ(memo(*old, "D")->TagStr(), QStringLiteral("cd"));
    EXPECT_EQ(old->Errors(), QStringList({QStringLiteral("D.TagStr: символ U+0000, якого XML не допускає, пропущено"),
                                          QStringLiteral("D.Text: символ U+0001, якого XML не допускає, пропущено")}));

    // A prepared report whose script put a NUL into a text.
    auto built = load(templateOf(" ScriptText.Text=\"procedure H(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                                 "  M.Text := &#39;a&#39; + Chr(0) + &#39;b&#39;;&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\"",
                                 {"Name=\"M\" Width=\"100\" Height=\"20\" Text=\"x\" OnBeforePrint=\"H\""}));
    ASSERT_TRUE(built->BuildReport()) << built->Errors().join(u'\n').toStdString();
    TMemoryStream prepared;
    built->PreviewPages()->SaveToStream(prepared);
    EXPECT_FALSE(hasForbiddenControl(prepared.Memory()));
    EXPECT_NE(xmllintTakes(prepared.Memory()), std::optional<bool>(false)) << prepared.Memory().toStdString();
    struct Case {
        const char *name;
        QByteArray file;
        QStringList said;
    };
    QByteArray rawNul = prepared.Memory();
    rawNul.replace("u=\"ab\"", QByteArray("u=\"a\0b\"", 7));
    ASSERT_NE(rawNul, prepared.Memory());
    const Case cases[] = {
        {"as written now", prepared.Memory(), {}},
        {"written before, a NUL as it stands", rawNul,
         {QStringLiteral("M.u: символ U+0000, якого XML не допускає, пропущено")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport reader(lib);
        TfrxPreviewPages pages(&reader);
        TMemoryStream in(c.file);
        pages.LoadFromStream(in);
        ASSERT_EQ(pages.PageCount(), 1);
        QStringList texts;
        for (TfrxComponent *object : pages.GetPage(0)->AllObjects())
            if (auto *m = dynamic_cast<TfrxCustomMemoView *>(object))
                texts << m->Memo()->Text();
        EXPECT_EQ(texts, QStringList{QStringLiteral("ab\r\n")});
        EXPECT_EQ(pages.ReadMessages(), c.said);
    }
}

// A template of many different bad values: each message was inserted into
// a sorted list, and 110,000 of them took 17 s to load. The first hundred
// are named (in their order), the rest counted in a last line, whatever
// their number, one value of thousands too.
TEST_F(TemplateFiles, ManyBadValuesAreNamedAHundredAndCounted)
{
    QList<QByteArray> memos;
    for (int i = 0; i < 250; ++i)
        memos << "Name=\"M" + QByteArray::number(i) + "\" Text=\"&r" + QByteArray::number(i) + ";\"";
    memos << "Name=\"Many\" Text=\"" + QByteArray("&x; ").repeated(1000) + '"';
    auto report = load(templateOf("", memos));
    QStringList named;
    for (int i = 0; i < 100; ++i)
        named << QStringLiteral("M%1.Text: «&r%1;» не є допустимим посиланням XML і залишено в тексті як є").arg(i);
    named.sort();
    named << QStringLiteral("…і ще повідомлень, не показаних тут: 1150");
    EXPECT_EQ(report->Errors(), named);
    EXPECT_EQ(memo(*report, "M249")->Memo()->Strings(0), QStringLiteral("&r249;"));
}

// The first reading of a template asks the stop, as a build does: a large
// one (a 100 MB text took 9 s) went on to its end after a signal or a time
// limit of the build tool. It stops with an error, the report left empty.
TEST_F(TemplateFiles, ReadingATemplateAsksTheStop)
{
    struct StopAtOnce : ReportWindows {
        TfrxReport *report = nullptr;
        int asked = 0;
        std::unique_ptr<ProgressWindow> MakeProgress() override { return nullptr; }
        void ShowPreview(TfrxReport &) override {}
        void ProcessMessages() override
        {
            ++asked;
            report->SetTerminated(true);
        }
    } windows;
    lib.Windows = &windows;
    QList<QByteArray> memos;
    for (int i = 0; i < 200000; ++i)
        memos << "Name=\"M" + QByteArray::number(i) + "\" Text=\"row\"";
    auto report = std::make_unique<TfrxReport>(lib);
    report->EngineOptions()->NewSilentMode = simSilent;
    windows.report = report.get();
    TMemoryStream in(templateOf("", memos));
    try {
        report->LoadFromStream(in);
        ADD_FAILURE() << "read to its end";
    } catch (const ReportException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Читання шаблону зупинено"));
    }
    lib.Windows = nullptr;
    EXPECT_EQ(windows.asked, 1);
    EXPECT_TRUE(report->Objects().empty());
}

// Writing a prepared report asks the host's stop before each element: a
// large report went on being written whole after a signal (the build tool
// then wrote it and exited 0). Stopped, the writing ends there, a part
// written, and says so.
TEST_F(TemplateFiles, WritingAPreparedReportAsksTheStop)
{
    auto report = load(kHeaderLine + "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperHeight=\"50\">"
                                     "<TfrxMasterData Name=\"D\" Width=\"700\" Height=\"20\" RowCount=\"100\">"
                                     "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Text=\"[Line]\"/>"
                                     "</TfrxMasterData></TfrxReportPage></TfrxReport>");
    ASSERT_TRUE(report->BuildReport()) << report->Errors().join(u'\n').toStdString();
    auto *pages = dynamic_cast<TfrxPreviewPages *>(report->PreviewPages());
    ASSERT_TRUE(pages);
    ASSERT_GT(pages->PageCount(), 10);
    int asked = 0;
    TMemoryStream whole;
    EXPECT_TRUE(pages->SaveToStream(whole, [&] { return ++asked < 0; }));
    EXPECT_GT(asked, pages->PageCount());
    TMemoryStream part;
    asked = 0;
    EXPECT_FALSE(pages->SaveToStream(part, [&] { return ++asked == 5; }));
    EXPECT_EQ(asked, 5);
    EXPECT_LT(part.Size(), whole.Size() / 4);
    EXPECT_TRUE(whole.Memory().endsWith("</preparedreport>"));
    EXPECT_FALSE(part.Memory().contains("</preparedreport>"));
}

// A template the build takes gives a prepared report that reads back as it
// was built: objects without names, with names the library refuses (not
// letters of the Latin alphabet) or refused as a second of one name get
// names of their own (each one's text kept), and attributes in single
// quotes, which XML allows, are read. The prepared reports read back with
// every text lost (every object of the dictionary was the first one), and
// the quoted values were empty. "text@left" per text object of each page's
// bands, by hand from the templates: three records of "строка [Line]" and
// "[<Line>*10]", 20 high, under a title of 20.
TEST_F(TemplateFiles, PreparedReportsReadBackAsBuiltWhateverTheNames)
{
    // A page of a title and three records; NAME gives each object's Name
    // attribute (empty: none) from its number.
    const auto report3 = [](const std::function<QByteArray(int)> &name, const QByteArray &titleMemo) {
        return kHeaderLine + "<TfrxReport>\r\n<TfrxReportPage" + name(0) + " PaperHeight=\"100\">\r\n"
               "<TfrxReportTitle" + name(1) + " Width=\"700\" Height=\"20\">\r\n" + titleMemo +
               "</TfrxReportTitle>\r\n"
               "<TfrxMasterData" + name(3) + " Top=\"30\" Width=\"700\" Height=\"20\" RowCount=\"3\">\r\n"
               "<TfrxMemoView" + name(4) + " Width=\"200\" Height=\"20\" Text=\"строка [Line]\"/>\r\n"
               "<TfrxMemoView" + name(5) + " Left=\"200\" Width=\"200\" Height=\"20\" Text=\"[&lt;Line&gt;*10]\"/>\r\n"
               "</TfrxMasterData>\r\n</TfrxReportPage>\r\n</TfrxReport>\r\n";
    };
    const auto memo2 = [](const QByteArray &name) {
        return "<TfrxMemoView" + name + " Width=\"200\" Height=\"20\" Text=\"Заголовок\"/>\r\n";
    };
    const char *const rows = "1: Заголовок@0 | строка 1@0 10@200 | строка 2@0 20@200 | строка 3@0 30@200";
    struct Case {
        const char *name;
        QByteArray text;
        const char *pages;
        // The lines of the load's error list.
        QStringList errors;
    };
    const Case cases[] = {
        {"no names", report3([](int) { return QByteArray(); }, memo2("")), rows, {}},
        {"names the library refuses",
         report3([](int i) { return " Name=\"Об'єкт" + QByteArray::number(i) + '"'; }, memo2(" Name=\"Назва\"")),
         rows,
         {QStringLiteral("«Назва» не является допустимым именем компонента"),
          QStringLiteral("«Об'єкт0» не является допустимым именем компонента"),
          QStringLiteral("«Об'єкт1» не является допустимым именем компонента"),
          QStringLiteral("«Об'єкт3» не является допустимым именем компонента"),
          QStringLiteral("«Об'єкт4» не является допустимым именем компонента"),
          QStringLiteral("«Об'єкт5» не является допустимым именем компонента")}},
        // The page header's memo named as the header in other letters.
        {"a name given twice",
         report3([](int i) { return i == 4 ? QByteArray(" Name=\"t\"") : " Name=\"T" + QByteArray::number(i) + '"'; },
                 memo2(" Name=\"T\"")),
         rows,
         {QStringLiteral("Повторюване ім'я «t»: його вже має T (TfrxMemoView на T1), "
                         "тож TfrxMemoView на T3 так зватися не може")}},
        {"attributes in single quotes",
         kHeaderLine + "<TfrxReport><TfrxReportPage Name='Page1' PaperHeight='100'>"
                       "<TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"20\">"
                       "<TfrxMemoView Name=\"A\" Width=\"200\" Height=\"20\" Text='Итого: [2+3] \"всего\"'/>"
                       "<TfrxMemoView Name='B' Left='200' Width=\"200\" Height=\"20\" Text=\"it's\"/>"
                       "</TfrxReportTitle></TfrxReportPage></TfrxReport>",
         "1: Итого: 5 \"всего\"@0 it's@200",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto report = load(c.text);
        EXPECT_EQ(report->Errors(), c.errors);
        report->Errors().clear();
        ASSERT_TRUE(report->BuildReport()) << report->Errors().join(u'\n').toStdString();
        auto *built = dynamic_cast<TfrxPreviewPages *>(report->PreviewPages());
        ASSERT_TRUE(built);
        TMemoryStream file;
        built->SaveToStream(file);
        file.SetPosition(0);
        TfrxReport reader(lib);
        TfrxPreviewPages read(&reader);
        read.LoadFromStream(file);
        QStringList pages;
        for (int i = 0; i < read.PageCount(); ++i) {
            QStringList bands;
            for (TfrxComponent *band : read.GetPage(i)->Objects()) {
                QStringList texts;
                for (TfrxComponent *o : band->Objects())
                    if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                        texts << m->Text().trimmed() + u'@' + QString::number(o->Left());
                bands << texts.join(u' ');
            }
            pages << QString::number(i + 1) + QStringLiteral(": ") + bands.join(QStringLiteral(" | "));
        }
        EXPECT_EQ(pages.join(u'\n').toStdString(), c.pages);
    }
}
