#pragma once
// The text object of report templates: lines of text whose bracketed
// expressions are evaluated while pages are built, with display formats
// (numbers, dates, Booleans through the platform's format routines, never
// the C library's), a conditional highlight, suppression of zeros and of
// repeated values, automatic width, and splitting across pages or flowing
// the overflow into another memo. Layout and drawing go through the text
// drawer (DrawText.h).

#include "platform/Variant.h"
#include "platform/classlib/RareString.h"
#include "xmlreports/DrawText.h"
#include "xmlreports/Views.h"

#include <memory>
#include <vector>

namespace xmlreports {

class TfrxStyleItem;

enum TfrxFormatKind { fkText, fkNumeric, fkDateTime, fkBoolean };

class TfrxFormat : public TPersistent {
    TOLVANE_CLASSINFO
public:
    QString DecimalSeparator;
    QString FormatStr;
    TfrxFormatKind Kind = fkText;
    void Assign(const TPersistent *source) override;
};

class TfrxHighlight : public TPersistent {
    TOLVANE_CLASSINFO
public:
    TfrxHighlight();
    ~TfrxHighlight() override;
    bool Active = false;
    int Color = clTransparent;
    QString Condition;
    TFont *Font() const { return font_.get(); }
    void SetFont(TFont *font) { font_->Assign(font); }
    // Font, colour and condition; not Active.
    void Assign(const TPersistent *source) override;

private:
    std::unique_ptr<TFont> font_;
};

// A highlight shared by memos is copied with Active too.
void CopyPart(TfrxHighlight &to, const TfrxHighlight &from);
bool SameHighlight(const TfrxHighlight &a, const TfrxHighlight &b);
bool SameFormat(const TfrxFormat &a, const TfrxFormat &b);

// "[,]": the delimiters of a memo's expressions unless it names others.
const QString &DefaultExpressionDelimiters();

class TfrxCustomMemoView : public TfrxStretcheable {
    TOLVANE_CLASSINFO
public:
    explicit TfrxCustomMemoView(TComponent *owner = nullptr);
    ~TfrxCustomMemoView() override;

    // Published. The members go by size, the smallest first, so that a
    // memo (of a hundred thousand in a template) carries no padding.
    bool AllowExpressions = true;
    bool AllowHTMLTags = false;
    bool AutoWidth = false;
    bool Clipped = true;
    bool HideZeros = false;
    bool RTLReading = false;
    bool SuppressRepeated = false;
    bool Underlines = false;
    bool WordBreak = false;
    bool WordWrap = true;
    TfrxHAlign HAlign = haLeft;
    TfrxVAlign VAlign = vaTop;
    // The page count "[TOTALPAGES#]" turns into when drawn.
    int TotalPages = 0;

private:
    int rotation_ = 0;

public:
    double CharSpacing = 0;
    double GapX = 2;
    double GapY = 1;
    double LineSpacing = 2;
    double ParagraphGap = 0;
    platform::classlib::BasicRareString<&DefaultExpressionDelimiters> ExpressionDelimiters;
    // The opening and closing delimiters of ExpressionDelimiters ("open,close").
    std::pair<QString, QString> ExpressionBrackets() const;

    TWideStrings *Memo() const { return &memo_; }
    void SetMemo(TWideStrings *memo) { memo_.Assign(memo); }
    TWideStrings *TextLines() const override { return &memo_; }
    // The memo's own display format and highlight, to change (made on first
    // call: memos that have not changed them share one); the Const ones to
    // read.
    TfrxFormat *DisplayFormat() const { return displayFormat_.Own(); }
    const TfrxFormat &ConstDisplayFormat() const { return displayFormat_.Get(); }
    void SetDisplayFormat(TfrxFormat *format)
    {
        if (format != &displayFormat_.Get())
            displayFormat_.Own()->Assign(format);
    }
    TfrxHighlight *Highlight() const { return highlight_.Own(); }
    const TfrxHighlight &ConstHighlight() const { return highlight_.Get(); }
    void SetHighlight(TfrxHighlight *highlight)
    {
        if (highlight != &highlight_.Get())
            highlight_.Own()->Assign(highlight);
    }
    void ShareEqualParts(TfrxPartsCache &cache) override;
    int Rotation() const { return rotation_; }
    // Stored modulo 360.
    void SetRotation(int degrees);
    const QString &Style() const { return style_; }
    // Applies the report's style of that name when the memo has a report.
    void SetStyle(const QString &name);
    void ApplyStyle(const TfrxStyleItem *style);
    // The memo that takes the lines this one has no room for; it is
    // forgotten when freed.
    TfrxCustomMemoView *FlowTo() const { return flowTo_; }
    void SetFlowTo(TfrxCustomMemoView *memo);

    QString Text() const { return memo_.Text(); }
    void SetText(const QString &text) { memo_.SetText(text); }
    // The last value of the expressions or the data field (Null at first).
    const platform::Variant &Value() const;
    // The value last shown, for SuppressRepeated (the engine resets it).
    void ResetSuppress();

    double HorizontalGaps() const;
    double VerticalGaps() const;
    void BeginDraw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                   double offsetY) override;
    // The text rectangle of the last BeginDraw.
    const platform::gdi::Rect &TextRect() const;
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    double CalcHeight() override;
    virtual double CalcWidth();
    void StartSplit() override;
    double SplitPart() override;
    // The wrapped lines joined by line breaks, or the text without tags.
    QString WrapText(bool wrapped);

    void PrePrint() override;
    void FetchData() override;
    void PostPrint() override;
    QString DifferenceText(const TfrxComponent *reference) const override;
    // Prepared pages keep a memo by its differences.
    bool StoredWhole() const override { return false; }
    void Notification(TComponent *component, platform::classlib::Operation operation) override;

    // The text of one delimited expression with its " #" format suffix.
    QString CalcAndFormat(const QString &expression);
    // Whether the text the last FetchData expanded names the page ("Page",
    // "Page#", "TotalPages"), and its data fetched again from that text: the
    // band moved to another page after its data was fetched.
    bool NamesPage() const;
    void FetchDataAgain();
    static QString FormatData(const platform::Variant &value, const TfrxFormat &format);
    static constexpr qsizetype kMaxLaidOutText = 1 << 20;
    // A text longer than kMaxLaidOutText characters keeps its first ones
    // only, as laying it out does, and the report's error list says so:
    // the rest could never show, and a build would copy it again and again.
    // Whether it was cut. Given whole, the whole lines go there and the
    // error line to error instead of the list.
    bool CapText(std::vector<QString> *whole = nullptr, QString *error = nullptr);

private:
    // The drawer in use: its library's (none for a loose memo); a second
    // user while it is busy (from inside the first one's work), and a loose
    // memo, get one of their own.
    TfrxDrawText *sharedDrawer() const;
    void setDrawParams(TfrxDrawText &drawer, platform::gdi::Canvas &canvas, double scaleX, double scaleY,
                       double offsetX, double offsetY);
    void setFontAndOptions(TfrxDrawText &drawer);
    // The text rectangle at scale 1 and offset 0.
    platform::gdi::Rect unscaledTextRect();
    static QStringList splitLines(const QString &text);
    // The lines the drawer lays out: those of splitting the joined text.
    QStringList textLines() const;
    // The lines laid out: a text longer than kMaxLaidOutText characters
    // gives its first ones only (laying out takes tens of bytes a
    // character), and the report's error list says so. The text itself
    // stays whole.
    QStringList layoutLines();
    // The lines cut to their first kMaxLaidOutText characters, each line
    // end counted as two; their whole length, line ends included.
    static qsizetype capLines(QStringList &lines);
    QString tooLong(qsizetype total) const;
    void reportTooLong(qsizetype total);
    // The opening and closing delimiters within the delimiters' text.
    static std::pair<QStringView, QStringView> bracketsOf(QStringView delimiters);

    mutable TWideStrings memo_;
    mutable SharedPart<TfrxFormat, &DefaultDisplayFormat> displayFormat_;
    mutable SharedPart<TfrxHighlight, &DefaultHighlight> highlight_;
    platform::classlib::RareString style_;
    TfrxCustomMemoView *flowTo_ = nullptr;
    // What a memo holds while pages are built and drawn, made when first
    // needed: a template's memos that are never printed go without.
    struct RunState {
        platform::Variant value = platform::Variant::null();
        platform::Variant lastShown = platform::Variant::null();
        // The text before printing, restored after it, as the lines setting
        // its joined text would give.
        QStringList savedLines;
        QString partToPrint;
        platform::gdi::Rect textRect;
        // What the last FetchData worked from: the text (before its
        // expressions were replaced) and the suppress-repeated memory.
        bool fetched = false;
        QString fetchedFrom;
        platform::Variant shownBefore = platform::Variant::null();
    };
    RunState &run() const;
    mutable std::unique_ptr<RunState> run_;
};

// While a report builds, the texts of its memos too long to lay out are
// cut to what can be (CapText), so that the build's copies of the template
// (the one saved to be put back after the run, the source pages, the
// prepared pages) hold no more than can show; when it goes, the whole texts
// come back, also into the objects the report read back after the run, and
// the report's error list says which were cut (only then: an error before
// the run would stop it).
class TfrxLongTexts {
public:
    explicit TfrxLongTexts(TfrxComponent &report);
    ~TfrxLongTexts();
    TfrxLongTexts(const TfrxLongTexts &) = delete;
    TfrxLongTexts &operator=(const TfrxLongTexts &) = delete;

private:
    struct Kept {
        // The child indexes from the report down to the memo.
        std::vector<size_t> path;
        QString name;
        std::vector<QString> lines;
    };
    TfrxComponent &report_;
    std::vector<Kept> kept_;
    QStringList errors_;
};

class TfrxMemoView : public TfrxCustomMemoView {
    TOLVANE_CLASSINFO
public:
    using TfrxCustomMemoView::TfrxCustomMemoView;
};

// The memo publishing fewer properties ("obSysText").
class TfrxSysMemoView : public TfrxCustomMemoView {
    TOLVANE_CLASSINFO
public:
    using TfrxCustomMemoView::TfrxCustomMemoView;
};

} // namespace xmlreports
