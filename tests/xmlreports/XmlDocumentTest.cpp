// The report library's XML document: escaping, the structure it accepts,
// the writer's bytes and subtrees kept out of memory.

#include "platform/NumberFormat.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::classlib::TMemoryStream;

namespace {

void load(TfrxXMLDocument &doc, const QByteArray &text)
{
    TMemoryStream stream(text);
    doc.LoadFromStream(stream);
}

QByteArray save(TfrxXMLDocument &doc)
{
    TMemoryStream out;
    doc.SaveToStream(out);
    return out.Memory();
}

const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

TEST(ReportXmlDocument, EscapesAndUnescapesAttributeValues)
{
    const QByteArray value = "a<b & \"c\"\r\n>";
    EXPECT_EQ(EscapeXMLText(value), "a&#60;b &#38; &#34;c&#34;&#13;&#10;&#62;");
    EXPECT_EQ(UnescapeXMLText(EscapeXMLText(value)), value);
    EXPECT_EQ(EscapeXMLText("plain"), "plain");
    EXPECT_EQ(EscapeXMLText(">\n"), "&#62;&#10;");
    EXPECT_EQ(EscapeXMLText(""), "");
    EXPECT_EQ(UnescapeXMLText("&#65;"), "A");
    EXPECT_EQ(UnescapeXMLText("&#1055;&#256;"), "\xD0\x9F\xC4\x80"); // the characters, as UTF-8
    EXPECT_EQ(UnescapeXMLText("&amp;lt;&#x41;"), "&lt;A");
    EXPECT_EQ(UnescapeXMLText("a&quot;b"), "a\"b");
    EXPECT_EQ(UnescapeXMLText("&#6x;"), "&#6x;"); // no reference: as it stands

    TfrxXMLItem item;
    item.SetProp("Memo", value);
    item.SetProp("x", "1");
    item.SetProp("MEMO", "new");
    EXPECT_EQ(item.Text, "MEMO=\"new\" x=\"1\""); // the caller's letter case
    EXPECT_EQ(item.Prop("memo"), "new");
    EXPECT_EQ(item.Prop("absent"), "");
}

// Attribute values as text: valid UTF-8 as UTF-8, other bytes as
// Windows-1251 (as earlier versions wrote them); and text written back as
// UTF-8, the encoding the header names, whatever the code page lacks.
TEST(ReportXmlDocument, ValueTextInEitherEncoding)
{
    const struct {
        QByteArray value;
        QString text;
    } read[] = {
        {"\xD0\x9F\xD1\x80\xD0\xB8", QStringLiteral("При")},
        {"\xCF\xF0\xE8", QStringLiteral("При")},
        {"\xD0\x9F\xD1", QStringLiteral("РџС")}, // cut short: not UTF-8
        {"\xC0\x80", QStringLiteral("А\u0402")}, // an overlong form is not UTF-8 either
        {"&#1055;\xF0\xE8", QStringLiteral("При")},
        {"&#55296;", QStringLiteral("&#55296;")}, // a surrogate is no character: as it stands
        {"", QString()},
    };
    for (const auto &c : read) {
        SCOPED_TRACE(c.value.toHex().constData());
        EXPECT_EQ(XMLValueText(c.value), c.text);
    }
    EXPECT_EQ(XMLValueText("\xD0\x9F", true), QStringLiteral("Рџ"));
    XMLValueFaults bad;
    EXPECT_EQ(XMLValueText("&#1x;&lt;&#0;", false, &bad), QStringLiteral("&#1x;<&#0;"));
    EXPECT_EQ(bad.Kept, QList<QByteArray>({"&#1x;", "&#0;"}));

    const struct {
        QString text;
        QByteArray written;
        QString readBack;
    } written[] = {
        {QStringLiteral("При <1>"), "\xD0\x9F\xD1\x80\xD0\xB8 &#60;1&#62;", QStringLiteral("При <1>")},
        {QStringLiteral("Ā😀"), "\xC4\x80\xF0\x9F\x98\x80", QStringLiteral("Ā😀")},
        {QStringLiteral("Рё"), "\xD0\xA0\xD1\x91", QStringLiteral("Рё")},
        {QStringLiteral("ab"), "ab", QStringLiteral("ab")},
        // Not XML characters: a lone surrogate, U+FFFF, a control character.
        {QString(QChar(0xD800)) + QChar(0xFFFF) + QChar(1) + u'x', "x", QStringLiteral("x")},
    };
    for (const auto &c : written) {
        SCOPED_TRACE(c.written.toHex().constData());
        EXPECT_EQ(EscapeXMLString(c.text), c.written);
        EXPECT_EQ(XMLValueText(c.written), c.readBack);
    }
}

TEST(ReportXmlDocument, StructureTable)
{
    struct Case {
        const char *text;
        bool valid;
        int rootChildren;
    };
    const Case cases[] = {
        {"<?xml?><r><a/><b x=\"1\"/></r>", true, 2},
        {"<?xml?><r><a></a></r>", true, 1},
        {"<?xml?><!-- before --><r><!-- between --><a/></r>", true, 1},
        {"<?xml?><r><!-- a --->b --><a/></r>", true, 1}, // "--->b" does not end it at the third dash
        // Open when the data ends: the rest of the file is missing.
        {"<?xml?><r><a>", false, 0},
        {"<?xml?><r><a/>", false, 0},
        {"<?xml?><r><!-- a --->", false, 0}, // a comment that never closes swallows the rest
        {"<?xml?>", false, 0},               // no root
        {"<?xml?></r>", false, 0},
        {"<?xml?><r><a></r>", false, 0},
        {"<?xml?><r><a <b/></a></r>", false, 0},
        {"<r/>", false, 0},
        {"<?xml?><r x=\"1\"", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TfrxXMLDocument doc;
        if (!c.valid) {
            EXPECT_THROW(load(doc, c.text), XmlFormatError);
            continue;
        }
        load(doc, c.text);
        EXPECT_EQ(doc.Root()->Name, "r");
        EXPECT_EQ(doc.Root()->Count(), c.rootChildren);
    }
    TfrxXMLDocument doc;
    load(doc, "<?xml?><r><a></a><b x=\"1\"/>text is lost<c/></r>");
    EXPECT_EQ(doc.Root()->Items(0)->Count(), 0);
    EXPECT_EQ(doc.Root()->Items(1)->Text, "x=\"1\"");
    EXPECT_EQ(doc.Root()->Find("C"), 2);
}

// Children are found by name with letter case ignored, Cyrillic too (the
// names are Windows-1251 bytes); the first of equal names wins.
TEST(ReportXmlDocument, FindIgnoresLetterCase)
{
    TfrxXMLDocument doc;
    // "page", "pages", "Лист" (as Windows-1251 bytes), "PAGES".
    for (const QByteArray &name : {QByteArray("page"), QByteArray("pages"), QByteArray("\xCB\xE8\xF1\xF2"),
                                   QByteArray("PAGES")})
        doc.Root()->Add()->Name = name;
    const struct {
        QByteArray name;
        int index;
    } cases[] = {
        {"page", 0}, {"PAGE", 0}, {"pages", 1}, {"Pages", 1}, {"pag", -1}, {"pagess", -1}, {"", -1},
        {"\xCB\xE8\xF1\xF2", 2}, {"\xEB\xE8\xF1\xF2", 2}, {"\xCB\xC8\xD1\xD2", 2}, {"\xCB\xE8\xF1", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toHex().constData());
        EXPECT_EQ(doc.Root()->Find(c.name), c.index);
    }
}

TEST(ReportXmlDocument, WriterBytes)
{
    TfrxXMLDocument doc;
    doc.AutoIndent = true;
    doc.Root()->Name = "r";
    TfrxXMLItem *a = doc.Root()->Add();
    a->Name = "a";
    a->Text = "x=\"1\"";
    a->SetUnloadable(true);
    a->Add()->Name = "c";
    TfrxXMLItem *b = doc.Root()->Add();
    b->Name = "b";
    b->SetUnloadable(true);
    EXPECT_EQ(save(doc), kHeader + "\r\n<r>\r\n  <a x=\"1\"ld=\"0\">\r\n    <c/>\r\n  </a>\r\n  <b ld=\"0\"/>\r\n</r>\r\n");
    doc.AutoIndent = false;
    EXPECT_EQ(save(doc), kHeader + "<r><a x=\"1\"ld=\"0\"><c/></a><b ld=\"0\"/></r>");
}

TEST(ReportXmlDocument, LoadMarkIsAWholeAttribute)
{
    TfrxXMLDocument doc;
    load(doc, kHeader + "<r><a old=\"0\"><c/></a><b x=\"ld=&#34;0&#34;\"><c/></b></r>");
    EXPECT_EQ(doc.Root()->Items(0)->Text, "old=\"0\"");
    EXPECT_EQ(doc.Root()->Items(1)->Text, "x=\"ld=&#34;0&#34;\"");
    EXPECT_EQ(doc.Root()->Items(0)->Count(), 1);
}

TEST(ReportXmlDocument, OpeningTagsEndingInSpacesReadBackAsTheyWereRead)
{
    // "<q /  >" opens an element (one trailing space is dropped, then the
    // text "/ " does not end in "/"); written as "<q / >" it read back as a
    // leaf, and "</q>" then closed nothing.
    struct Case {
        const char *source, *text, *written;
    };
    const Case cases[] = {
        {"<q /  ><c/></q>", "/ ", "<q /  ><c/></q>"},
        {"<q x=\"1\" /   ><c/></q>", "x=\"1\" /  ", "<q x=\"1\" /   ><c/></q>"},
        {"<q x=\"1\"  ><c/></q>", "x=\"1\" ", "<q x=\"1\"  ><c/></q>"},
        {"<q x=\"1\" /><c/>", "x=\"1\" ", "<q x=\"1\" /><c/>"}, // a leaf keeps its text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        TfrxXMLDocument doc;
        load(doc, kHeader + "<r>" + c.source + "</r>");
        EXPECT_EQ(doc.Root()->Items(0)->Text, c.text);
        const QByteArray written = save(doc);
        EXPECT_EQ(written, kHeader + "<r>" + c.written + "</r>");
        TfrxXMLDocument back;
        ASSERT_NO_THROW(load(back, written));
        EXPECT_EQ(back.Root()->Items(0)->Text, c.text);
        EXPECT_EQ(back.Root()->Items(0)->Count(), doc.Root()->Items(0)->Count());
    }
}

TEST(ReportXmlDocument, ReaderStopsAfterTheRoot)
{
    TMemoryStream stream(kHeader + "<r><a/></r>TAIL");
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    EXPECT_EQ(stream.ReadRest(), "TAIL");
}

TEST(ReportXmlDocument, LazySubtreesUnloadToATemporaryFileAndBack)
{
    const QByteArray text = kHeader + "<r><p n=\"1\"ld=\"0\"><m v=\"&#60;\"/></p><p n=\"2\"ld=\"0\"><m/><m/></p></r>";
    // Read lazily from the source stream.
    {
        TfrxXMLDocument doc;
        doc.LoadFromStream(std::make_unique<TMemoryStream>(text), true);
        TfrxXMLItem *p1 = doc.Root()->Items(0);
        EXPECT_FALSE(p1->Loaded());
        EXPECT_EQ(p1->Count(), 0);
        EXPECT_EQ(p1->Text, "n=\"1\"");
        EXPECT_EQ(save(doc), text);
        EXPECT_EQ(p1->Count(), 0);
        doc.LoadItem(doc.Root()->Items(1));
        EXPECT_EQ(doc.Root()->Items(1)->Count(), 2);
        EXPECT_EQ(p1->Prop("n"), "1");
    }
    // Read whole, then unloaded to a temporary file.
    QTemporaryDir dir;
    TfrxXMLDocument doc;
    doc.TempDir = dir.path();
    load(doc, text);
    TfrxXMLItem *p1 = doc.Root()->Items(0);
    EXPECT_TRUE(p1->Loaded());
    EXPECT_FALSE(p1->Unloadable()); // read whole: not marked
    p1->SetUnloadable(true);
    doc.Root()->Items(1)->SetUnloadable(true);
    const QByteArray whole = save(doc);
    EXPECT_EQ(whole, text);
    doc.UnloadItem(p1);
    EXPECT_FALSE(p1->Loaded());
    EXPECT_EQ(p1->Count(), 0);
    const QString temp = doc.TempFileName();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.startsWith(dir.path()));
    EXPECT_TRUE(QFile::exists(temp));
    EXPECT_EQ(save(doc), whole);
    EXPECT_FALSE(p1->Loaded());
    doc.LoadItem(p1);
    ASSERT_EQ(p1->Count(), 1);
    EXPECT_EQ(p1->Items(0)->Prop("v"), "<");
    doc.Clear();
    EXPECT_FALSE(QFile::exists(temp));
}

// A tree as deep as the reader takes is written and reads back the same,
// with auto-indent or without and with its deepest subtree out of memory
// (read back from the temporary file while it is written); one level more
// is refused.
TEST(ReportXmlDocument, TreesAsDeepAsTheReaderTakesAreWrittenAndReadBack)
{
    const auto depthOf = [](const TfrxXMLItem *item) {
        int depth = 0;
        while (item->Count() > 0) {
            item = item->Items(0);
            ++depth;
        }
        return depth;
    };
    for (const bool indent : {false, true}) {
        QTemporaryDir dir;
        TfrxXMLDocument doc;
        doc.TempDir = dir.path();
        doc.AutoIndent = indent;
        doc.Root()->Name = "r";
        TfrxXMLItem *item = doc.Root();
        TfrxXMLItem *unloaded = nullptr;
        for (int depth = 1; depth <= TfrxXMLDocument::kMaxDepth; ++depth) {
            item = item->Add();
            item->Name = "e";
            item->SetProp("n", QByteArray::number(depth));
            if (depth == TfrxXMLDocument::kMaxDepth - 10)
                unloaded = item;
        }
        unloaded->SetUnloadable(true);
        doc.UnloadItem(unloaded);
        ASSERT_FALSE(unloaded->Loaded());
        const QByteArray text = save(doc);
        EXPECT_FALSE(unloaded->Loaded()) << "out of memory again after the writing";

        TfrxXMLDocument back;
        back.AutoIndent = indent;
        load(back, text);
        EXPECT_EQ(depthOf(back.Root()), TfrxXMLDocument::kMaxDepth) << indent;
        // Read whole, the marked element loses its mark.
        EXPECT_EQ(save(back), QByteArray(text).replace("ld=\"0\"", "")) << indent;

        TfrxXMLItem *last = back.Root();
        while (last->Count() > 0)
            last = last->Items(0);
        EXPECT_EQ(last->Prop("n"), QByteArray::number(TfrxXMLDocument::kMaxDepth));
        last->Add()->Name = "e";
        TfrxXMLDocument deeper;
        EXPECT_THROW(load(deeper, save(back)), XmlFormatError) << indent;
    }
}

TEST(ReportXmlDocument, VariantText)
{
    using platform::Variant;
    EXPECT_EQ(VariantToXMLText(Variant(12)), "12");
    EXPECT_EQ(VariantToXMLText(Variant(true)), "1");
    EXPECT_EQ(VariantToXMLText(Variant(QStringLiteral("a\"b"))), "a&#34;b");
    EXPECT_EQ(VariantToXMLText(Variant::null()), "");
}
