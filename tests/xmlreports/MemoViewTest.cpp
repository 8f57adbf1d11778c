// The memo view: expressions and formats while pages are built (on a report
// made in code), gaps, automatic width, splitting and flowing. Layout goes
// through a drawer with a fixed width per character.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Streams.h"
#include "platform/gdi/RecordingCanvas.h"
#include "support/FixedMeasuring.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"

#include <gtest/gtest.h>

using namespace xmltest;
using namespace xmlreports;
using platform::Variant;
namespace gdi = platform::gdi;

namespace {

class Memos : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib.SetDrawer(&drawer);
        reportHolder = std::make_unique<TfrxReport>(lib);
        report().Variables().SetVariable(QStringLiteral("Price"), Variant(3.5));
        report().Variables().SetVariable(QStringLiteral("Flag"), Variant(true));
    }
    TfrxReport &report() { return *reportHolder; }
    TestLibrary lib;
    // Made once the library has started.
    std::unique_ptr<TfrxReport> reportHolder;

    TfrxMemoView *memo(const QString &text)
    {
        auto *m = new TfrxMemoView(&report());
        m->SetBounds(0, 0, 200, 40);
        m->Font()->SetSize(12); // 16 units a line
        m->SetText(text);
        return m;
    }
    QString fetched(TfrxMemoView &m)
    {
        m.PrePrint();
        m.FetchData();
        QString text = m.Text();
        text.chop(2); // the line break after the last line
        return text;
    }

    platform::ScopedService<platform::DecimalSeparator> point{u'.'};
    testsupport::FixedMeasuring measuring{60}; // 60 units at 600 dpi: 9.6 report units a character
    TfrxDrawText drawer{&measuring};
};

} // namespace

TEST_F(Memos, FetchDataEvaluatesAndFormats)
{
    struct Case {
        const char *text;
        const char *shown;
        bool hideZeros;
        const char *delimiters;
    } cases[] = {
        {"Sum: [5+5]", "Sum: 10", false, "[,]"},
        {"<%5+5%> and [5+5]", "10 and [5+5]", false, "<%,%>"},
        {"[Price #n%2,2f]", "3,50", false, "[,]"},
        // No separator named: the interface's, whatever the system's.
        {"[Price #n%2.3f]", "3,500", false, "[,]"},
        {"[Flag #BNo,Yes]", "Yes", false, "[,]"},
        {"[1 > 2 #BNo,Yes]", "No", false, "[,]"},
        // A ")" after " #" belongs to the expression.
        {"['a #b)']", "a #b)", false, "[,]"},
        // The page count stays marked until drawing.
        {"of [TotalPages#]", "of [TotalPages#]", false, "[,]"},
        {"[0]|[0.0]|['0']", "||0", true, "[,]"},
        {"[0]", "0", false, "[,]"},
        // An opening delimiter without its closing one leaves the rest.
        {"[1+1] and [2", "2 and [2", false, "[,]"},
        // A template's format text is never a C format: "%s" and "%n" are
        // refused and the plain value shown, as the interface writes it.
        {"[Price #n%s%n%s]", "3,5", false, "[,]"},
    };
    for (const Case &c : cases) {
        TfrxMemoView *m = memo(QString::fromUtf8(c.text));
        m->HideZeros = c.hideZeros;
        m->ExpressionDelimiters = QString::fromUtf8(c.delimiters);
        EXPECT_EQ(fetched(*m), QString::fromUtf8(c.shown)) << c.text;
        m->PostPrint();
        EXPECT_EQ(m->Text(), QString::fromUtf8(c.text) + QStringLiteral("\r\n")) << c.text;
    }
    report().Variables().SetVariable(QStringLiteral("Flag"), Variant(false));
    EXPECT_EQ(fetched(*memo(QStringLiteral("[Flag #BNo,Yes]"))), QStringLiteral("No"));
    // Without expressions the text stays.
    TfrxMemoView *plain = memo(QStringLiteral("[5+5]"));
    plain->AllowExpressions = false;
    EXPECT_EQ(fetched(*plain), QStringLiteral("[5+5]"));
}

TEST_F(Memos, FormatDataByKind)
{
    struct Case {
        TfrxFormatKind kind;
        const char *format;
        const char *separator;
        Variant value;
        const char *shown;
    } cases[] = {
        // A number without a format as the interface writes numbers,
        // whatever the system's separator (here a point).
        {fkText, "", "", Variant(2.5), "2,5"},
        {fkNumeric, "%2.2f", ",", Variant(2.5), "2,50"},
        // The interface's separators unless the format names one; the
        // thousands never take the decimal sign.
        {fkNumeric, "#,##0.0", "", Variant(1234.5), "1\u00A0234,5"},
        {fkNumeric, "%2.2n", ".", Variant(1234567.5), "1\u00A0234\u00A0567.50"},
        {fkNumeric, "%2.2n", ",", Variant(1234567.5), "1\u00A0234\u00A0567,50"},
        {fkNumeric, "%2.2m", "", Variant(1234567.5), "1\u00A0234\u00A0567,50 р."},
        {fkBoolean, "no,yes", "", Variant(true), "yes"},
        {fkBoolean, "no,yes", "", Variant(false), "no"},
        {fkDateTime, "dd.mm.yyyy", "", Variant::date(45000), "15.03.2023"},
        {fkNumeric, "%d", "", Variant(2.5), "2,5"}, // incompatible: the plain value
        {fkNumeric, "%2.2f", "", Variant::null(), ""},
    };
    for (const Case &c : cases) {
        TfrxFormat f;
        f.Kind = c.kind;
        f.FormatStr = QString::fromUtf8(c.format);
        f.DecimalSeparator = QString::fromUtf8(c.separator);
        EXPECT_EQ(TfrxCustomMemoView::FormatData(c.value, f), QString::fromUtf8(c.shown))
            << c.format;
    }
}

TEST_F(Memos, SuppressRepeatedShowsEachRunOfValuesOnce)
{
    TfrxMemoView *m = memo(QStringLiteral("[X]"));
    m->SuppressRepeated = true;
    QStringList shown;
    for (const char *value : {"A", "A", "B", "B", "A"}) {
        report().Variables().SetVariable(QStringLiteral("X"), Variant(u'\'' + QString::fromLatin1(value) + u'\''));
        m->PrePrint();
        m->FetchData();
        shown << m->Text().remove(QStringLiteral("\r\n"));
        m->PostPrint();
    }
    EXPECT_EQ(shown, (QStringList{"A", "", "B", "", "A"}));
}

TEST_F(Memos, FetchedTextIsSplitAtTheLineEndsOfItsValues)
{
    report().Variables().SetVariable(QStringLiteral("Two"), Variant(QStringLiteral("a\r\nb")));
    struct Case {
        QStringList lines;
        QStringList fetched;
    } cases[] = {
        {{"[Two]"}, {"a", "b"}},
        {{"x[Two]y"}, {"xa", "by"}},
        {{"['']"}, {""}},
        {{"[1+1]", "[Two]"}, {"2", "a", "b"}},
        // A line that holds a line end itself.
        {{"[1+1]\n[2+2]"}, {"2", "4"}},
    };
    for (const Case &c : cases) {
        TfrxMemoView *m = memo(QString());
        for (const QString &line : c.lines)
            m->Memo()->Add(line);
        m->PrePrint();
        m->FetchData();
        QStringList fetched;
        for (int i = 0; i < m->Memo()->Count(); ++i)
            fetched << m->Memo()->Strings(i);
        EXPECT_EQ(fetched, c.fetched) << c.lines.join(u'|').toStdString();
    }
}

TEST_F(Memos, PrintingLeavesTheLinesOfTheJoinedText)
{
    // After printing the memo holds its text of before, split at line ends
    // as setting the text splits it: a line that holds a line end comes back
    // as two, and no line keeps an object.
    TfrxMemoView other(&report());
    struct Case {
        QStringList lines;
        bool object;
        QStringList after;
    } cases[] = {
        {{}, false, {}},
        {{"[1+1]", "", "b"}, false, {"[1+1]", "", "b"}},
        {{"[1+1]\r\nb"}, false, {"[1+1]", "b"}},
        {{"a\u2028[1+1]", "c"}, false, {"a", "[1+1]", "c"}},
        {{"[1+1]", "b"}, true, {"[1+1]", "b"}},
    };
    for (const Case &c : cases) {
        TfrxMemoView *m = memo(QString());
        for (const QString &line : c.lines)
            m->Memo()->Add(line);
        if (c.object)
            m->Memo()->SetObject(0, &other);
        m->PrePrint();
        m->FetchData();
        m->PostPrint();
        QStringList after;
        for (int i = 0; i < m->Memo()->Count(); ++i) {
            after << m->Memo()->Strings(i);
            EXPECT_EQ(m->Memo()->Objects(i), nullptr) << c.lines.join(u'|').toStdString();
        }
        EXPECT_EQ(after, c.after) << c.lines.join(u'|').toStdString();
    }
}

TEST_F(Memos, RotationIsKeptModulo360)
{
    TfrxMemoView *m = memo(QString());
    m->SetRotation(450);
    EXPECT_EQ(m->Rotation(), 90);
    m->SetRotation(360);
    EXPECT_EQ(m->Rotation(), 0);
}

TEST_F(Memos, GapsCountFrameSidesAndShadow)
{
    TfrxMemoView *m = memo(QString());
    EXPECT_DOUBLE_EQ(m->HorizontalGaps(), 4);
    EXPECT_DOUBLE_EQ(m->VerticalGaps(), 2);
    m->Frame()->Width = 3;
    m->Frame()->Typ = ftLeft | ftRight | ftBottom;
    m->Frame()->DropShadow = true;
    m->Frame()->ShadowWidth = 4;
    EXPECT_DOUBLE_EQ(m->HorizontalGaps(), 4 + 1 + 1.5 + 4);
    EXPECT_DOUBLE_EQ(m->VerticalGaps(), 2 + 1.5 + 4);
}

TEST_F(Memos, AutoWidthKeepsTheRightEdgeOrTheCentre)
{
    struct Case {
        TfrxHAlign align;
        double left;
    } cases[] = {
        // 10 characters: 96 units + 4 of gaps = 100 wide, from 200; the
        // right edge stays at 300, the centre at 200.
        {haLeft, 100},
        {haRight, 200},
        {haCenter, 150},
    };
    for (const Case &c : cases) {
        TfrxMemoView *m = memo(QStringLiteral("0123456789"));
        m->SetBounds(100, 0, 200, 20);
        m->AutoWidth = true;
        m->HAlign = c.align;
        gdi::RecordingCanvas canvas{gdi::DeviceMetrics{}};
        m->Draw(canvas, 1, 1, 0, 0);
        EXPECT_DOUBLE_EQ(m->Width(), 100) << c.align;
        EXPECT_DOUBLE_EQ(m->Left(), c.left) << c.align;
        EXPECT_DOUBLE_EQ(m->CalcWidth(), 100);
    }
}

TEST_F(Memos, SplitKeepsWhatFitsAndFlowsTheRest)
{
    // Lower than one line: the whole height is left over and the text waits.
    TfrxMemoView *low = memo(QStringLiteral("one\r\ntwo"));
    low->SetHeight(10);
    low->StartSplit();
    EXPECT_DOUBLE_EQ(low->SplitPart(), 10);
    EXPECT_EQ(low->Text(), QString());
    low->SetHeight(100);
    EXPECT_GT(low->SplitPart(), 0);
    EXPECT_EQ(low->Text(), QStringLiteral("one\r\ntwo\r\n"));

    // Two of four lines fit (18 units a line with the spacing, 40 high less
    // the gaps); the rest goes to the target, which then evaluates nothing.
    TfrxMemoView *source = memo(QStringLiteral("a [1+1]\r\nb\r\nc\r\nd"));
    TfrxMemoView *target = memo(QString());
    source->SetFlowTo(target);
    source->PrePrint();
    source->FetchData();
    EXPECT_EQ(source->Text(), QStringLiteral("a 2\r\nb\r\n"));
    EXPECT_EQ(target->Text(), QStringLiteral("c\r\nd\r\n"));
    EXPECT_FALSE(target->AllowExpressions);
    EXPECT_DOUBLE_EQ(source->CalcHeight(), 2 * 18 + 2);
}

TEST_F(Memos, DrawReplacesThePageCountAndRulesLines)
{
    TfrxMemoView *m = memo(QStringLiteral("of [TotalPages#]"));
    m->TotalPages = 7;
    m->Underlines = true;
    gdi::RecordingCanvas canvas{gdi::DeviceMetrics{}};
    m->Draw(canvas, 1, 1, 0, 0);
    QString drawn;
    int rules = 0;
    for (const gdi::MetaRecord &r : canvas.calls()) {
        if (r.type == gdi::EMR_EXTTEXTOUTW)
            drawn += r.text;
        if (r.type == gdi::EMR_LINETO)
            ++rules;
    }
    EXPECT_EQ(drawn, QStringLiteral("of 7"));
    EXPECT_EQ(rules, 2); // at 18 and 36 of 40
    EXPECT_EQ(m->Text(), QStringLiteral("of [TotalPages#]\r\n"));
}

TEST_F(Memos, DifferenceTextAlwaysCarriesTheText)
{
    TfrxMemoView reference(&report());
    TfrxMemoView *m = memo(QStringLiteral("Итого\r\nвсего"));
    m->HAlign = haRight;
    m->SetRotation(90);
    const QString text = m->DifferenceText(&reference);
    EXPECT_TRUE(text.contains(QStringLiteral(" HAlign=\"1\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Rotation=\"90\""))) << text.toStdString();
    const qsizetype u = text.indexOf(QStringLiteral(" u=\""));
    ASSERT_GE(u, 0);
    EXPECT_LT(text.indexOf(QStringLiteral("HAlign")), u);
    EXPECT_GT(text.indexOf(QStringLiteral("Rotation")), u);
    // UTF-8 bytes, the two lines joined by CR LF without a final one,
    // escaped as attribute text.
    const QByteArray utf8 = QString::fromUtf8("Итого&#13;&#10;всего").toUtf8();
    EXPECT_EQ(platform::toCp1251(text.mid(u + 4, text.indexOf(u'"', u + 4) - u - 4)), utf8) << text.toStdString();

    // The attribute's bytes, plain ASCII or not.
    struct Case {
        const char *text;
        const char *bytes;
    } cases[] = {
        {"187.25", "187.25"},
        {"a<b & \"c\">", "a&#60;b &#38; &#34;c&#34;&#62;"},
        {"Участок 5-12", "Участок 5-12"},
        {"caf\u00e9 \u20ac", "caf\u00e9 \u20ac"},
        {"", ""},
    };
    for (const Case &c : cases) {
        TfrxMemoView *one = memo(QString::fromUtf8(c.text));
        const QString d = one->DifferenceText(&reference);
        const qsizetype at = d.indexOf(QStringLiteral(" u=\"")) + 4;
        EXPECT_EQ(platform::toCp1251(d.mid(at, d.indexOf(u'"', at) - at)), QByteArray(c.bytes)) << c.text;
    }
}

// ---------------------------------------------------------------- dot matrix

TEST_F(Memos, DotMatrixTextFrameSurroundsTheCells)
{
    const struct {
        double scale, offset;
        QStringList expected;
    } cases[] = {
        // 19.2, 34, 96 x 17 widened by 4.8 and 8.5: 14.4, 25.5 .. 120, 59.5,
        // halves to even; width 1 lengthens the bottom side by one pixel.
        {1, 0, {"MoveTo 14,26", "LineTo 14,60", "MoveTo 120,26", "LineTo 120,60", "MoveTo 14,26", "LineTo 120,26",
                "MoveTo 14,60", "LineTo 121,60"}},
        // Scaled, then shifted: 38.8, 61 .. 250, 129.
        {2, 10, {"MoveTo 39,61", "LineTo 39,129", "MoveTo 250,61", "LineTo 250,129", "MoveTo 39,61", "LineTo 250,61",
                 "MoveTo 39,129", "LineTo 250,129"}},
    };
    for (const auto &c : cases) {
        TfrxDMPMemoView m(&report());
        m.SetBounds(19.2, 34, 96, 17);
        m.Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
        m.Frame()->Width = 1;
        gdi::RecordingCanvas canvas{gdi::DeviceMetrics{}};
        m.Draw(canvas, c.scale, c.scale, c.offset, c.offset);
        QStringList figures;
        for (const QString &line : canvas.log())
            if (line.startsWith(u"MoveTo") || line.startsWith(u"LineTo"))
                figures << line;
        EXPECT_EQ(figures, c.expected) << c.scale;
    }
}

TEST_F(Memos, DotMatrixTextMeasuresWholeLinesAndCharacters)
{
    TfrxDMPMemoView m; // its own font: Courier New 12
    m.SetBounds(0, 0, 192, 68);
    m.SetText(QStringLiteral("0123456789\r\nabc"));
    // A frame of width 2 adds 1.5 to each measure: 96 + 1.5 and two lines of
    // 16 + 1 (no gaps, line spacing 1) + 1.5 round to whole units first.
    m.Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
    m.Frame()->Width = 2;
    EXPECT_DOUBLE_EQ(m.TfrxCustomMemoView::CalcWidth(), 98);
    EXPECT_NEAR(m.CalcWidth(), 96, 1e-9);
    EXPECT_DOUBLE_EQ(m.TfrxCustomMemoView::CalcHeight(), 36);
    EXPECT_NEAR(m.CalcHeight(), 34, 1e-9);
}

// The report's start date and time ("Date", "Time", from the clock when the
// engine starts) and other times of day in memo texts without a format: a
// time alone ("[Date] [Time]" of a page footer reads as a date and a time);
// the script's VarToStr alike, while DateTimeToStr and a format say what
// they say.
TEST(MemoTexts, ATimeOfDayIsShownAsItsTime)
{
    const platform::ScopedService<platform::Clock> clock(QDateTime(QDate(2025, 3, 5), QTime(0, 10, 41)));
    const char *const shown[][2] = {
        {"[Time]", "0:10:41"},
        {"[Date] [Time]", "05.03.2025 0:10:41"},
        {"[TimeToStr(Time)]", "0:10:41"},
        {"[VarToStr(&lt;Time&gt;)]", "0:10:41"},
        {"[EncodeTime(8, 30, 0, 0)]", "8:30:00"},
        {"[EncodeTime(0, 0, 0, 0)]", "0:00:00"},
        {"[Now]", "05.03.2025 0:10:41"},
        {"[DateTimeToStr(Time)]", "30.12.1899 0:10:41"},
        {"[Time #thh:nn]", "00:10"},
    };
    QByteArray memos;
    QStringList expected;
    int top = 0;
    for (const auto &c : shown) {
        memos += QStringLiteral("<TfrxMemoView Name=\"m%1\" Top=\"%1\" Width=\"300\" Height=\"20\" Text=\"%2\"/>")
                     .arg(top)
                     .arg(QString::fromUtf8(c[0]))
                     .toUtf8();
        expected << QString::fromUtf8(c[1]);
        top += 20;
    }
    TestLibrary lib;
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream in(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"300\""
        " PaperHeight=\"300\" PaperSize=\"256\"><TfrxReportTitle Name=\"RT\" Height=\"200\">" +
        memos + "</TfrxReportTitle></TfrxReportPage></TfrxReport>");
    report.LoadFromStream(in);
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join(u'\n').toStdString();
    ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
    QStringList texts;
    for (TfrxComponent *band : report.PreviewPages()->GetPage(0)->Objects())
        for (TfrxComponent *o : band->Objects())
            if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                texts << m->Text().trimmed();
    EXPECT_EQ(texts, expected);
}
