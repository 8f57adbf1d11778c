/*
 * Implements the report's memo view: its format and highlight parts, and text layout through the
 * library's shared drawer. It also covers fetching data fields and bracketed expressions into the
 * memo's lines, splitting text across parts and linked memos, the attributes written against a
 * reference memo, and the published property tables. Run-time state lives in a RunState made on
 * first use, so a memo that never ran carries none. Layout methods set font and options on the
 * drawer, then dimensions, then the lines capped by capLines. TfrxLongTexts caps over-long memos
 * of a whole report and puts their full lines back when destroyed.
 */
#include "xmlreports/MemoView.h"

#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/classlib/Properties.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/RecordingCanvas.h"
#include "xmlreports/Options.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/XmlDocument.h"
#include "xmlreports/XmlReportLibrary.h"

#include <cmath>

namespace xmlreports {

namespace gdi = platform::gdi;
using namespace platform::classlib;
using platform::roundToInt;
using platform::Variant;

namespace {

// A rectangle of 10,000 x 10,000 units at scale 1: the layout of a memo
// whose width follows its text.
constexpr double kFreeLayout = 10000;

QString number(double value)
{
    return platform::floatToStr(value);
}

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The first occurrence of a mark (any letter case) replaced by the count.
void replaceFirst(QString &text, const QString &mark, int count)
{
    const qsizetype at = text.indexOf(mark, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, mark.size(), QString::number(count));
}

bool hasLineEnd(QStringView line)
{
    for (const QChar c : line)
        if (TWideStrings::IsLineEnd(c))
            return true;
    return false;
}

// ASCII without a character that XML text escapes or refuses: its own UTF-8 and
// Windows-1251 text, escaped as it stands (numbers and codes of every band).
bool isUnescapedAscii(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || IsXMLEscaped(u) || IsXMLForbiddenControl(u))
            return false;
    }
    return true;
}

bool isZero(const Variant &value)
{
    // Null, Empty and strings never count as zero, so HideZeros leaves a "0" text shown. A value
    // whose numeric conversion throws also counts as not zero.
    if (value.isNull() || value.isEmpty() || value.isString())
        return false;
    try {
        return value.isNumeric() && value.toDouble() == 0;
    } catch (...) {
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- format, highlight

void TfrxFormat::Assign(const TPersistent *source)
{
    // Only the three format fields are copied; any other source goes to the base Assign.
    if (auto *f = dynamic_cast<const TfrxFormat *>(source)) {
        DecimalSeparator = f->DecimalSeparator;
        FormatStr = f->FormatStr;
        Kind = f->Kind;
        return;
    }
    TPersistent::Assign(source);
}

TfrxHighlight::TfrxHighlight() : font_(std::make_unique<TFont>())
{
    font_->SetName(QStringLiteral("Arial"));
    font_->SetSize(10);
    font_->SetColor(0x0000FF);
}

TfrxHighlight::~TfrxHighlight() = default;

const TfrxHighlight &DefaultHighlight()
{
    // Made once and kept to the end, past the objects freed at exit.
    static const TfrxHighlight *const highlight = new TfrxHighlight;
    return *highlight;
}

const TfrxFormat &DefaultDisplayFormat()
{
    static const TfrxFormat *const format = new TfrxFormat;
    return *format;
}

void CopyPart(TfrxHighlight &to, const TfrxHighlight &from)
{
    // Assign copies font, color and condition only; Active is copied here as well.
    to.Assign(&from);
    to.Active = from.Active;
}

bool SameHighlight(const TfrxHighlight &a, const TfrxHighlight &b)
{
    // Unlike Assign, the comparison includes Active.
    return a.Active == b.Active && a.Color == b.Color && a.Condition == b.Condition &&
           SameFont(*a.Font(), *b.Font());
}

bool SameFormat(const TfrxFormat &a, const TfrxFormat &b)
{
    return a.Kind == b.Kind && a.DecimalSeparator == b.DecimalSeparator && a.FormatStr == b.FormatStr;
}

TfrxPartsCache::TfrxPartsCache() = default;
TfrxPartsCache::~TfrxPartsCache() = default;

void TfrxHighlight::Assign(const TPersistent *source)
{
    if (auto *h = dynamic_cast<const TfrxHighlight *>(source)) {
        font_->Assign(h->font_.get());
        Color = h->Color;
        Condition = h->Condition;
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------- memo

TfrxCustomMemoView::TfrxCustomMemoView(TComponent *owner)
    : TfrxStretcheable(owner)
{
    // Matches the ParentFont default of 1 in the published table, so a new memo writes no
    // ParentFont attribute.
    SetParentFont(true);
}

TfrxCustomMemoView::RunState &TfrxCustomMemoView::run() const
{
    // Made on first use even from const methods, so memos that only sit in a design never allocate
    // run state.
    if (!run_)
        run_ = std::make_unique<RunState>();
    return *run_;
}

const Variant &TfrxCustomMemoView::Value() const
{
    // A memo that never ran reports Null.
    static const Variant *const none = new Variant(Variant::null());
    return run_ ? run_->value : *none;
}

void TfrxCustomMemoView::ResetSuppress()
{
    // With lastShown Null, the next FetchData shows the text even when it repeats the previous
    // one.
    if (run_)
        run_->lastShown = Variant::null();
}

const gdi::Rect &TfrxCustomMemoView::TextRect() const
{
    static const gdi::Rect none{};
    return run_ ? run_->textRect : none;
}

void TfrxCustomMemoView::ShareEqualParts(TfrxPartsCache &cache)
{
    // The cache's highlight and format slots are passed with the comparers that decide when two
    // parts are equal.
    TfrxStretcheable::ShareEqualParts(cache);
    highlight_.ShareEqual(cache.highlight, SameHighlight);
    displayFormat_.ShareEqual(cache.displayFormat, SameFormat);
}

TfrxCustomMemoView::~TfrxCustomMemoView() = default;

void TfrxCustomMemoView::SetRotation(int degrees)
{
    // The C++ remainder keeps the sign: 450 becomes 90, -90 stays -90.
    rotation_ = degrees % 360;
}

void TfrxCustomMemoView::SetStyle(const QString &name)
{
    style_ = name;
    // The name is kept even without a TfrxReport or a style of that name. ApplyStyle ignores a
    // null style.
    if (auto *report = dynamic_cast<TfrxReport *>(Report()))
        ApplyStyle(report->Styles().Find(name));
}

void TfrxCustomMemoView::ApplyStyle(const TfrxStyleItem *style)
{
    if (!style)
        return;
    Color = style->Color;
    SetFont(style->Font());
    Frame()->Assign(style->Frame());
}

void TfrxCustomMemoView::Notification(TComponent *component, Operation operation)
{
    TfrxStretcheable::Notification(component, operation);
    // Dropping the link when its target is freed keeps FetchData from writing into a destroyed
    // memo.
    if (operation == Operation::Remove && component == flowTo_)
        flowTo_ = nullptr;
}

void TfrxCustomMemoView::SetFlowTo(TfrxCustomMemoView *memo)
{
    // The link is one for both memos: kept while the old one flows back
    // into this one (as TfrxBand::SetChild does).
    if (flowTo_ && flowTo_ != memo && flowTo_->flowTo_ != this)
        RemoveFreeNotification(flowTo_);
    flowTo_ = memo;
    if (flowTo_)
        FreeNotification(flowTo_);
}

double TfrxCustomMemoView::HorizontalGaps() const
{
    const TfrxFrame &f = *Frame();
    // The left and top frame sides add (Width - 1) / 2, the right and bottom sides Width / 2.
    // Example: GapX 2 with a frame of width 3 on left and right gives 4 + 1 + 1.5 = 6.5, plus
    // ShadowWidth with a drop shadow.
    double g = 2 * GapX;
    if (f.Typ & ftLeft)
        g += (f.Width - 1) / 2;
    if (f.Typ & ftRight)
        g += f.Width / 2;
    if (f.DropShadow)
        g += f.ShadowWidth;
    return g;
}

double TfrxCustomMemoView::VerticalGaps() const
{
    const TfrxFrame &f = *Frame();
    double g = 2 * GapY;
    if (f.Typ & ftTop)
        g += (f.Width - 1) / 2;
    if (f.Typ & ftBottom)
        g += f.Width / 2;
    if (f.DropShadow)
        g += f.ShadowWidth;
    return g;
}

void TfrxCustomMemoView::BeginDraw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxStretcheable::BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const TfrxFrame &f = *Frame();
    const int gx = roundToInt(scaleX * GapX), gy = roundToInt(scaleY * GapY);
    const ViewRect &r = DrawRect();
    // The right and bottom edges end one past the inner edge (+1), so the text rectangle is
    // inclusive of the last pixel inside the frame and gaps.
    run().textRect.left = r.x + (f.Typ & ftLeft ? roundToInt((scaleX * f.Width - 1) / 2) : 0) + gx;
    run().textRect.top = r.y + (f.Typ & ftTop ? roundToInt((scaleY * f.Width - 1) / 2) : 0) + gy;
    run().textRect.right = r.x1 - (f.Typ & ftRight ? roundToInt(scaleX * f.Width / 2) : 0) - gx + 1;
    run().textRect.bottom = r.y1 - (f.Typ & ftBottom ? roundToInt(scaleY * f.Width / 2) : 0) - gy + 1;
}

TfrxDrawText *TfrxCustomMemoView::sharedDrawer() const
{
    XmlReportLibrary *library = Library();
    return library ? &library->Drawer() : nullptr;
}

void TfrxCustomMemoView::setFontAndOptions(TfrxDrawText &drawer)
{
    // An active highlight replaces the memo's own font for layout.
    drawer.SetFont(ConstHighlight().Active ? *ConstHighlight().Font() : ConstFont());
    drawer.SetOptions(WordWrap, AllowHTMLTags, RTLReading, WordBreak, Clipped, rotation_);
    drawer.SetGaps(ParagraphGap, CharSpacing, LineSpacing);
}

void TfrxCustomMemoView::setDrawParams(TfrxDrawText &drawer, gdi::Canvas &canvas, double scaleX, double scaleY,
                                       double offsetX, double offsetY)
{
    // The memo's Color is overwritten here; Draw saves it beforehand and restores it on both
    // exits.
    if (ConstHighlight().Active)
        Color = ConstHighlight().Color;
    setFontAndOptions(drawer);
    // Example: old width 100, measured 60 plus 4.5 of gaps gives 64.5. With Left 20, haRight moves
    // Left to 55.5 and haCenter to 37.75; haLeft keeps 20.
    if (AutoWidth && !IsDesigning()) {
        drawer.SetDimensions(1, 1, QRectF(0, 0, kFreeLayout, kFreeLayout), gdi::Rect{0, 0, 10000, 10000});
        drawer.SetText(layoutLines());
        const double oldWidth = Width();
        const double newWidth = drawer.CalcWidth() + HorizontalGaps();
        SetWidth(newWidth);
        // The right edge or the centre stays where it was.
        if (HAlign == haRight)
            SetLeft(Left() + oldWidth - newWidth);
        else if (HAlign == haCenter)
            SetLeft(Left() + (oldWidth - newWidth) / 2);
        // The width changed, so siblings aligned inside the parent are placed again.
        if (Parent())
            Parent()->ArrangeAlignedChildren();
    }
    // Taken before BeginDraw at the real scale: unscaledTextRect runs BeginDraw at scale 1 itself,
    // and run().textRect must end as the scaled rectangle.
    const gdi::Rect unscaled = unscaledTextRect();
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const gdi::Rect display = run().textRect;
    drawer.SetDimensions(scaleX, scaleY,
                         QRectF(unscaled.left, unscaled.top, unscaled.right - unscaled.left,
                                unscaled.bottom - unscaled.top),
                         display);
    drawer.SetText(layoutLines());
}

QStringList TfrxCustomMemoView::splitLines(const QString &text)
{
    TWideStrings lines;
    lines.SetText(text);
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << lines.Strings(i);
    return out;
}

QStringList TfrxCustomMemoView::textLines() const
{
    // While no line holds a line end, splitting the joined text gives the
    // lines back as they are: they go to the drawer without the round trip.
    QStringList lines;
    lines.reserve(memo_.Count());
    for (int i = 0; i < memo_.Count(); ++i) {
        QString line = memo_.Strings(i);
        if (hasLineEnd(line))
            return splitLines(memo_.Text());
        lines.append(std::move(line));
    }
    return lines;
}

qsizetype TfrxCustomMemoView::capLines(QStringList &lines)
{
    // Each line counts two more characters for its line end. Example with most M: lines of M - 1
    // and 5 characters total M + 8. The first line is kept whole, leaving M - (M + 1) = -1, so the
    // second line is dropped.
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    // The last line's end is no character of the text: lines cut once are
    // not cut again.
    if (total <= kMaxLaidOutText + 2)
        return total;
    QStringList kept;
    qsizetype left = kMaxLaidOutText;
    for (const QString &line : lines) {
        if (left <= 0)
            break;
        // The last line that still fits in part is cut to what is left.
        kept << (line.size() > left ? line.left(left) : line);
        left -= line.size() + 2;
    }
    lines = std::move(kept);
    // The total before cutting is returned, so the message can report the full length.
    return total;
}

QString TfrxCustomMemoView::tooLong(qsizetype total) const
{
    // The message text is filled with the memo's name, the text's length and the most that is laid
    // out.
    return platform::format(LibraryText(Library(), QStringLiteral("enTextTooLong")),
                            {platform::FormatArg(Name()), platform::FormatArg(QString::number(total)),
                             platform::FormatArg(QString::number(kMaxLaidOutText))});
}

void TfrxCustomMemoView::reportTooLong(qsizetype total)
{
    if (auto *report = dynamic_cast<TfrxReport *>(Report()))
        report->AddError(tooLong(total));
}

QStringList TfrxCustomMemoView::layoutLines()
{
    QStringList lines = textLines();
    const qsizetype total = capLines(lines);
    if (total > kMaxLaidOutText + 2)
        reportTooLong(total);
    return lines;
}

bool TfrxCustomMemoView::CapText(std::vector<QString> *whole, QString *error)
{
    // Split, a line holding line ends counts each as two at most: a text of
    // no more than half the most is laid out whole without a look at it.
    qsizetype stored = 0;
    for (int i = 0; i < memo_.Count(); ++i)
        stored += memo_.Strings(i).size() + 2;
    // Example: with stored length S, S * 2 <= most returns false at once, without building the
    // lines.
    if (stored * 2 <= kMaxLaidOutText)
        return false;
    QStringList lines = textLines();
    const qsizetype total = capLines(lines);
    // Nothing was cut: the memo's lines stay as they are.
    if (total <= kMaxLaidOutText + 2)
        return false;
    // The stored lines are copied out before being replaced, so TfrxLongTexts can put them back.
    if (whole) {
        whole->clear();
        whole->reserve(static_cast<size_t>(memo_.Count()));
        for (int i = 0; i < memo_.Count(); ++i)
            whole->push_back(memo_.Strings(i));
    }
    memo_.Clear();
    for (const QString &line : std::as_const(lines))
        memo_.Add(line);
    // The caller that takes the error reports it later; otherwise it goes straight to the report.
    if (error)
        *error = tooLong(total);
    else
        reportTooLong(total);
    return true;
}

// ---------------------------------------------------------------- long texts

namespace {

TfrxComponent *objectAt(TfrxComponent &root, const std::vector<size_t> &path)
{
    TfrxComponent *object = &root;
    for (const size_t index : path) {
        // An index past the children, in objects changed since the walk, yields null.
        if (index >= object->Objects().size())
            return nullptr;
        object = object->Objects()[index];
    }
    return object;
}

} // namespace

TfrxLongTexts::TfrxLongTexts(TfrxComponent &report) : report_(report)
{
    // Walked with the path of child indexes, which finds the memo again in
    // the objects read back after the run.
    std::vector<std::pair<TfrxComponent *, size_t>> stack{{&report, 0}};
    std::vector<size_t> path;
    while (!stack.empty()) {
        // next is advanced before the child is pushed. emplace_back may reallocate the stack, and
        // these references to back() are not used after it.
        auto &[parent, next] = stack.back();
        if (next >= parent->Objects().size()) {
            stack.pop_back();
            // The root has no index in the path, so the path stays one shorter than the stack.
            if (!path.empty())
                path.pop_back();
            continue;
        }
        TfrxComponent *object = parent->Objects()[next];
        path.push_back(next++);
        if (auto *memo = ObjectAs<TfrxCustomMemoView>(object)) {
            std::vector<QString> whole;
            QString error;
            // A memo that was cut is recorded by path, name and its whole lines, and its error is
            // kept for the destructor.
            if (memo->CapText(&whole, &error)) {
                kept_.push_back({path, memo->Name(), std::move(whole)});
                errors_ << error;
            }
        }
        // Every object is descended into, memos included.
        stack.emplace_back(object, 0);
    }
}

TfrxLongTexts::~TfrxLongTexts()
{
    if (auto *report = dynamic_cast<TfrxReport *>(&report_))
        for (const QString &error : std::as_const(errors_))
            report->AddError(error);
    for (Kept &kept : kept_) {
        auto *memo = ObjectAs<TfrxCustomMemoView>(objectAt(report_, kept.path));
        // Lines go back only when the object at the path is still a memo with the same name;
        // otherwise that entry is skipped.
        if (!memo || memo->Name() != kept.name)
            continue;
        memo->Memo()->Clear();
        for (QString &line : kept.lines)
            memo->Memo()->Add(std::move(line));
    }
}

gdi::Rect TfrxCustomMemoView::unscaledTextRect()
{
    // BeginDraw only works the rectangles out; the canvas takes nothing.
    static gdi::RecordingCanvas scratch(gdi::DeviceMetrics{});
    // The drawing state is saved before BeginDraw overwrites it with scale 1 on the scratch
    // canvas.
    gdi::Canvas *previous = draw().canvas;
    const double sx = draw().scaleX, sy = draw().scaleY, ox = draw().offsetX, oy = draw().offsetY;
    const gdi::Rect drawn = run().textRect;
    BeginDraw(scratch, 1, 1, 0, 0);
    const gdi::Rect r = run().textRect;
    // Drawn last on the scratch canvas at scale 1 (the engine measures
    // every memo of every band so): that state is the one just set.
    const bool same = previous == &scratch && sx == 1 && sy == 1 && ox == 0 && oy == 0;
    // With no earlier canvas, only the text rectangle is put back.
    if (!previous)
        run().textRect = drawn;
    else if (!same)
        BeginDraw(*previous, sx, sy, ox, oy);
    // The scratch canvas is emptied after each use.
    scratch.clear();
    return r;
}

void TfrxCustomMemoView::Draw(gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // The text as stored is put back after drawing and also when drawing throws.
    const QString saved = memo_.Text();
    if (IsDesigning() && IsDataField()) {
        // Example: a data set named Customers and field Name show as [Customers."Name"].
        memo_.SetText(u'[' + DataSet()->UserName() + QStringLiteral(".\"") + DataField + QStringLiteral("\"]"));
    } else if (AllowExpressions) {
        QString text = memo_.Text();
        // Fills the first [TOTALPAGES#] mark left by CalcAndFormat with the page count known at
        // drawing time.
        replaceFirst(text, QStringLiteral("[TOTALPAGES#]"), TotalPages);
        if (text != saved)
            memo_.SetText(text);
    }
    const int savedColor = Color;
    const TfrxDrawTextUse use(sharedDrawer());
    TfrxDrawText &drawer = *use;
    try {
        setDrawParams(drawer, canvas, scaleX, scaleY, offsetX, offsetY);
        DrawBackground();
        DrawFrame();
        const ViewRect &r = DrawRect();
        if (Underlines && rotation_ == 0) {
            SetViewPen(canvas, psSolid, std::max(1, r.fw), Frame()->Color);
            canvas.setRop2(gdi::R2_COPYPEN);
            // Example: r.y 0, r.y1 50, line height 12 at scale 1 draws lines at 12, 24, 36 and 48.
            // A zero or negative step ends the loop at once.
            const double step = drawer.LineHeight() * scaleY;
            for (int k = 1;; ++k) {
                const int y = roundToInt(r.y + k * step);
                if (y >= r.y1 || step <= 0)
                    break;
                canvas.moveTo(r.x, y);
                canvas.lineTo(r.x1, y);
            }
        }
        drawer.DrawText(canvas, HAlign, VAlign, IsPrinting);
    } catch (...) {
        Color = savedColor;
        memo_.SetText(saved);
        throw;
    }
    Color = savedColor;
    // The text is set back only when a replacement above changed it.
    if (memo_.Text() != saved)
        memo_.SetText(saved);
}

double TfrxCustomMemoView::CalcHeight()
{
    const TfrxDrawTextUse use(sharedDrawer());
    TfrxDrawText &drawer = *use;
    setFontAndOptions(drawer);
    // An auto-width memo's height is measured against the free layout, not its current width.
    if (AutoWidth) {
        drawer.SetDimensions(1, 1, QRectF(0, 0, kFreeLayout, kFreeLayout), gdi::Rect{0, 0, 10000, 10000});
    } else {
        const gdi::Rect r = unscaledTextRect();
        drawer.SetDimensions(1, 1, QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), r);
    }
    drawer.SetText(layoutLines());
    const double height = drawer.CalcHeight() + VerticalGaps();
    // Heights and widths are rounded to whole units.
    return roundToInt(height);
}

double TfrxCustomMemoView::CalcWidth()
{
    const TfrxDrawTextUse use(sharedDrawer());
    TfrxDrawText &drawer = *use;
    setFontAndOptions(drawer);
    drawer.SetDimensions(1, 1, QRectF(0, 0, kFreeLayout, kFreeLayout), gdi::Rect{0, 0, 10000, 10000});
    drawer.SetText(layoutLines());
    const double width = drawer.CalcWidth() + HorizontalGaps();
    return roundToInt(width);
}

void TfrxCustomMemoView::StartSplit()
{
    // The whole text becomes the first part left to print; SplitPart consumes it part by part.
    run().partToPrint = memo_.Text();
}

double TfrxCustomMemoView::SplitPart()
{
    const int savedColor = Color;
    const TfrxDrawTextUse use(sharedDrawer());
    TfrxDrawText &drawer = *use;
    setFontAndOptions(drawer);
    const gdi::Rect r = unscaledTextRect();
    drawer.SetDimensions(1, 1, QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), r);
    // Only the lines that may reach the room are laid out, one more than it
    // has rows (a line takes a row at least); the rest waits for the next
    // parts as it stands. Laid out whole for every part, a long text's split
    // grew with the square of its length (20,000 lines, seconds).
    QString &part = run().partToPrint;
    QString rest;
    if (const double lh = drawer.LineHeight(); lh > 0) {
        // Example: a rectangle 100 units high and line height 20 give trunc(5) + 1 = 6 rows. Only
        // the first 6 lines are laid out. A part with fewer characters than rows is laid out
        // whole.
        const double rows = std::trunc((r.bottom - r.top + 1) / lh) + 1;
        if (rows < static_cast<double>(part.size())) {
            const qsizetype at = TWideStrings::AfterLines(part, static_cast<qsizetype>(rows));
            rest = part.mid(at);
            part.truncate(at);
        }
    }
    memo_.SetText(part);
    drawer.SetText(layoutLines());
    // What did not fit, followed by the lines never laid out, is the next part; the memo keeps
    // only the fitting text.
    part = drawer.GetRemainder() + rest;
    memo_.SetText(drawer.GetFittingText());
    const double unused = drawer.UnusedSpace();
    Color = savedColor;
    // Nothing fits: the whole room is left over and the text waits.
    return unused == 0 ? Height() : unused;
}

QString TfrxCustomMemoView::WrapText(bool wrapped)
{
    const TfrxDrawTextUse use(sharedDrawer());
    TfrxDrawText &drawer = *use;
    setFontAndOptions(drawer);
    const gdi::Rect r = unscaledTextRect();
    drawer.SetDimensions(1, 1, QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), r);
    drawer.SetText(layoutLines());
    // Unwrapped, the memo's own text comes back with tags removed, not the capped lines.
    const QString text = wrapped ? drawer.WrappedText() : drawer.RemoveTags(memo_.Text());
    return text;
}

void TfrxCustomMemoView::PrePrint()
{
    TfrxStretcheable::PrePrint();
    // Every memo of every printed band comes here: its lines are kept as
    // setting the joined text would leave them, without the join and split.
    if (!IsDataField())
        run().savedLines = textLines();
}

void TfrxCustomMemoView::PostPrint()
{
    if (!IsDataField()) {
        // A data-field memo is refilled by each FetchData, so only other memos get their lines
        // back.
        memo_.Clear();
        for (const QString &line : std::as_const(run().savedLines))
            memo_.Add(line);
    }
    TfrxStretcheable::PostPrint();
}

bool TfrxCustomMemoView::NamesPage() const
{
    // True when the fetched source text mentions "page" in any case, e.g. [Page#], so the caller
    // can fetch it again.
    return run_ && run_->fetched && run_->fetchedFrom.contains(QLatin1String("page"), Qt::CaseInsensitive);
}

void TfrxCustomMemoView::FetchDataAgain()
{
    if (!run_ || !run_->fetched)
        return;
    // The source text and the last shown value from before the fetch are restored, so
    // SuppressRepeated compares as it did the first time.
    memo_.SetText(run_->fetchedFrom);
    run_->lastShown = run_->shownBefore;
    FetchData();
}

std::pair<QStringView, QStringView> TfrxCustomMemoView::bracketsOf(QStringView delimiters)
{
    // "[,]" gives "[" and "]", "<<,>>" gives "<<" and ">>". Without a comma the whole text opens
    // and close is empty, which FetchData treats as no expressions.
    const qsizetype comma = delimiters.indexOf(u',');
    if (comma < 0)
        return {delimiters, QStringView()};
    return {delimiters.left(comma), delimiters.mid(comma + 1)};
}

const QString &DefaultExpressionDelimiters()
{
    static const QString *const delimiters = new QString(QStringLiteral("[,]"));
    return *delimiters;
}

std::pair<QString, QString> TfrxCustomMemoView::ExpressionBrackets() const
{
    const auto [open, close] = bracketsOf(ExpressionDelimiters.str());
    return {open.toString(), close.toString()};
}

void TfrxCustomMemoView::FetchData()
{
    TfrxStretcheable::FetchData();
    auto *report = dynamic_cast<TfrxReport *>(Report());
    // Only the expression path sets fetched, so FetchDataAgain does nothing for data fields or
    // plain text.
    run().fetched = false;
    // Kept for FetchDataAgain, which resets lastShown to it.
    run().shownBefore = run().lastShown;
    if (IsDataField()) {
        if (DataSet()->IsBlobField(DataField)) {
            TMemoryStream stream(DataSet()->BlobData(DataField));
            memo_.LoadFromStream(stream);
        } else {
            run().value = DataSet()->Value(DataField);
            // A number is written as the interface writes numbers, as in
            // an expression (the set's text took the system's separator).
            const platform::VarType type = run().value.type();
            const bool fraction =
                type == platform::VarType::Double || type == platform::VarType::Single || type == platform::VarType::Currency;
            // A text format on a non-fraction value uses the data set's display text. Any other
            // format, or a fraction, goes through FormatData.
            QString text = ConstDisplayFormat().Kind != fkText || fraction ? FormatData(run().value, ConstDisplayFormat())
                                                                        : DataSet()->DisplayText(DataField);
            if (HideZeros && isZero(run().value))
                text.clear();
            memo_.SetText(text);
        }
    } else if (AllowExpressions) {
        // Views of a copy: an expression's script may change the delimiters.
        const QString delimiters = ExpressionDelimiters;
        const auto [open, close] = bracketsOf(delimiters);
        // A memo of one line is worked on as that line: the line end its
        // joined text would end with takes no part in the expressions unless
        // a delimiter holds one.
        const bool oneLine = memo_.Count() == 1 && !hasLineEnd(open) && !hasLineEnd(close);
        QString text = oneLine ? memo_.Strings(0) : memo_.Text();
        run().fetched = true;
        run().fetchedFrom = text;
        // Both delimiters must be non-empty and the open one present; otherwise the memo's text is
        // left untouched.
        if (!open.isEmpty() && !close.isEmpty() && text.contains(open)) {
            ForEachBracketed(text, open, close,
                             [this](const QString &inside) -> std::optional<QString> { return CalcAndFormat(inside); });
            // The line end restores the form the joined text had, so SetText yields the same
            // single line.
            if (oneLine)
                text += QLatin1String("\r\n");
            memo_.SetText(text);
        }
    }
    if (report)
        report->SetScriptValue(run().value);
    // Written only when it changes: memos without a highlight keep sharing
    // the default one.
    if (ConstHighlight().Active)
        Highlight()->Active = false;
    // The condition is evaluated on every fetch, so a highlight lasts only while its condition
    // holds.
    if (report && !ConstHighlight().Condition.trimmed().isEmpty() &&
        report->CalcCondition(ConstHighlight().Condition))
        Highlight()->Active = true;
    if (SuppressRepeated) {
        const QString text = memo_.Text();
        // Example: fetching "A", "A", "B" shows "A", an empty memo, then "B".
        if (run().lastShown.isNull() || text != run().lastShown.toString())
            run().lastShown = Variant(text);
        else
            memo_.Clear();
    }
    if (flowTo_) {
        // The memo keeps what fits. The rest goes to the linked memo with its expressions turned
        // off, so the text is not evaluated a second time.
        StartSplit();
        SplitPart();
        flowTo_->SetText(run().partToPrint);
        flowTo_->AllowExpressions = false;
    }
}

QString TfrxCustomMemoView::CalcAndFormat(const QString &source)
{
    TfrxFormat format;
    bool ownFormat = false;
    QString expression = source;
    // Example: "X #n%2,2m" gives expression "X", Kind fkNumeric, DecimalSeparator ",", FormatStr
    // "%2.2m". Every comma or minus becomes "." and the last one found is the separator.
    const qsizetype at = source.indexOf(QStringLiteral(" #"));
    if (at >= 0) {
        QString suffix = source.mid(at + 2);
        // A ")" after " #" belongs to the expression: no format applies.
        if (!suffix.contains(u')')) {
            ownFormat = true;
            expression = source.left(at);
            const QChar kind = suffix.isEmpty() ? QChar() : suffix[0].toUpper();
            if (kind == u'B') {
                format.Kind = fkBoolean;
            } else if (kind == u'D' || kind == u'T') {
                format.Kind = fkDateTime;
            } else if (kind == u'N') {
                format.Kind = fkNumeric;
                for (QChar &c : suffix) {
                    if (c == u',' || c == u'-') {
                        format.DecimalSeparator = c;
                        c = u'.';
                    }
                }
            }
            // The format text follows the kind letter, at most 255 characters. For an unknown
            // letter Kind keeps its default but FormatStr is still set.
            format.FormatStr = suffix.mid(1).left(255);
        }
    }
    if (expression.compare(QStringLiteral("TOTALPAGES#"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("[TotalPages#]");
    auto *report = dynamic_cast<TfrxReport *>(Report());
    // Without a TfrxReport the value is Null and formats to empty text.
    run().value = report ? report->Calc(expression) : Variant::null();
    if (HideZeros && isZero(run().value))
        return {};
    return FormatData(run().value, ownFormat ? format : ConstDisplayFormat());
}

QString TfrxCustomMemoView::FormatData(const Variant &value, const TfrxFormat &format)
{
    if (value.isNull() || value.isEmpty())
        return {};
    try {
        switch (format.Kind) {
        case fkText: {
            // A number without a format is written as the interface writes
            // numbers, as a formatted one is (it took the system's
            // separator: "2467.25" under an English or C locale).
            const platform::InterfaceNumbers numbers;
            return value.toString();
        }
        case fkNumeric: {
            const double number = value.toDouble();
            // The separator the format names, else the interface's; the
            // thousands never take the same sign.
            const platform::InterfaceNumbers numbers(format.DecimalSeparator.size() == 1 ? format.DecimalSeparator[0]
                                                                                         : QChar());
            // The format text goes to the platform's own routines only.
            return format.FormatStr.startsWith(u'#') ? platform::formatNumber(format.FormatStr, number)
                                                     : platform::format(format.FormatStr, {platform::FormatArg(number)});
        }
        case fkDateTime:
            return platform::formatDateTime(format.FormatStr, value.toDouble());
        case fkBoolean: {
            // Example: "No,Yes" gives "Yes" for true and "No" for false. Without a comma, true
            // gives empty text and false the whole format.
            const qsizetype comma = format.FormatStr.indexOf(u',');
            if (value.toBool())
                return comma < 0 ? QString() : format.FormatStr.mid(comma + 1).left(255);
            return comma < 0 ? format.FormatStr : format.FormatStr.left(comma);
        }
        }
    } catch (...) {
        // A format that cannot be applied: the plain value.
    }
    // If even the plain conversion throws, the text is empty.
    try {
        const platform::InterfaceNumbers numbers;
        return value.toString();
    } catch (...) {
        return {};
    }
}

QString TfrxCustomMemoView::DifferenceText(const TfrxComponent *reference) const
{
    // Attributes are written only where this memo differs from the reference; the text attribute u
    // is written every time.
    QString s = TfrxStretcheable::DifferenceText(reference);
    auto *r = dynamic_cast<const TfrxCustomMemoView *>(reference);
    if (!r)
        return s;
    if (AutoWidth != r->AutoWidth)
        AppendXMLAttribute(s, QStringLiteral("AutoWidth"), bit(AutoWidth));
    if (CharSpacing != r->CharSpacing)
        AppendXMLAttribute(s, QStringLiteral("CharSpacing"), number(CharSpacing));
    if (GapX != r->GapX)
        AppendXMLAttribute(s, QStringLiteral("GapX"), number(GapX));
    if (GapY != r->GapY)
        AppendXMLAttribute(s, QStringLiteral("GapY"), number(GapY));
    if (HAlign != r->HAlign)
        AppendXMLAttribute(s, QStringLiteral("HAlign"), QString::number(int(HAlign)));
    if (ConstHighlight().Active != r->ConstHighlight().Active)
        AppendXMLAttribute(s, QStringLiteral("Highlight.Active"), bit(ConstHighlight().Active));
    if (LineSpacing != r->LineSpacing)
        AppendXMLAttribute(s, QStringLiteral("LineSpacing"), number(LineSpacing));
    // Always the text, as UTF-8, in the files' form of lines.
    const QString text = WrittenLinesText(memo_);
    // Plain ASCII goes in as it stands. Any other text is escaped as UTF-8 bytes, and the result
    // is taken as Windows-1251 text.
    if (isUnescapedAscii(text))
        AppendXMLAttribute(s, QStringLiteral("u"), text);
    else
        AppendXMLAttribute(s, QStringLiteral("u"), platform::fromCp1251(EscapeXMLText(text.toUtf8())));
    if (ParagraphGap != r->ParagraphGap)
        AppendXMLAttribute(s, QStringLiteral("ParagraphGap"), number(ParagraphGap));
    if (rotation_ != r->rotation_)
        AppendXMLAttribute(s, QStringLiteral("Rotation"), QString::number(rotation_));
    if (RTLReading != r->RTLReading)
        AppendXMLAttribute(s, QStringLiteral("RTLReading"), bit(RTLReading));
    if (Underlines != r->Underlines)
        AppendXMLAttribute(s, QStringLiteral("Underlines"), bit(Underlines));
    if (VAlign != r->VAlign)
        AppendXMLAttribute(s, QStringLiteral("VAlign"), QString::number(int(VAlign)));
    if (WordWrap != r->WordWrap)
        AppendXMLAttribute(s, QStringLiteral("WordWrap"), bit(WordWrap));
    return s;
}

// ---------------------------------------------------------------- published tables

namespace {

constexpr const char *kHAlignNames[] = {"haLeft", "haRight", "haCenter", "haBlock"};
constexpr TypeInfo tiHAlign{"TfrxHAlign", Kind::Enum, kHAlignNames};
constexpr const char *kVAlignNames[] = {"vaTop", "vaBottom", "vaCenter"};
constexpr TypeInfo tiVAlign{"TfrxVAlign", Kind::Enum, kVAlignNames};
constexpr const char *kFormatKindNames[] = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
constexpr TypeInfo tiFormatKind{"TfrxFormatKind", Kind::Enum, kFormatKindNames};
constexpr TypeInfo tiFormat{"TfrxFormat", Kind::Class, {}, nullptr, &TfrxFormat::staticClassInfo};
constexpr TypeInfo tiHighlight{"TfrxHighlight", Kind::Class, {}, nullptr, &TfrxHighlight::staticClassInfo};
constexpr TypeInfo tiMemoLines{"TWideStrings", Kind::Class, {}, nullptr, &TWideStrings::staticClassInfo};
constexpr TypeInfo tiMemoRef{"TfrxCustomMemoView", Kind::Class, {}, nullptr, &TfrxCustomMemoView::staticClassInfo};
constexpr TypeInfo tiHighlightFont{"TFont", Kind::Class, {}, nullptr, &TFont::staticClassInfo};

using Memo = TfrxCustomMemoView;

const Memo &memo(const TObject &o)
{
    // The stored-if tests below run only on objects of the memo classes whose tables use them.
    return static_cast<const Memo &>(o);
}

PropInfo autoWidth() { return field<&Memo::AutoWidth>("AutoWidth", tiBoolean).defaultsTo(0); }
PropInfo brushStyle() { return field<&TfrxView::BrushStyle>("BrushStyle", tiBrushStyle).defaultsTo(bsSolid); }
PropInfo charSpacing()
{
    return field<&Memo::CharSpacing>("CharSpacing", tiExtended).storedIf([](const TObject &o) {
        return memo(o).CharSpacing != 0;
    });
}
PropInfo color() { return field<&TfrxView::Color>("Color", tiColor).defaultsTo(clTransparent); }
PropInfo displayFormat()
{
    return readingVia<&Memo::ConstDisplayFormat>(
        property<&Memo::DisplayFormat, &Memo::SetDisplayFormat>("DisplayFormat", tiFormat));
}
PropInfo font()
{
    // The font is written only when the memo does not take its parent's.
    return readingVia<&TfrxComponent::ConstFont>(
               property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFrxFont))
        .storedIf([](const TObject &o) { return !memo(o).ParentFont(); });
}
PropInfo frame()
{
    return readingVia<&TfrxView::ConstFrame>(property<&TfrxView::Frame, &TfrxView::SetFrame>("Frame", tiFrame));
}
PropInfo gapX()
{
    // GapX is written unless it is 2, GapY below unless it is 1.
    return field<&Memo::GapX>("GapX", tiExtended).storedIf([](const TObject &o) { return memo(o).GapX != 2; });
}
PropInfo gapY()
{
    return field<&Memo::GapY>("GapY", tiExtended).storedIf([](const TObject &o) { return memo(o).GapY != 1; });
}
PropInfo hAlign() { return field<&Memo::HAlign>("HAlign", tiHAlign).defaultsTo(haLeft); }
PropInfo hideZeros() { return field<&Memo::HideZeros>("HideZeros", tiBoolean).defaultsTo(0); }
PropInfo highlight()
{
    return readingVia<&Memo::ConstHighlight>(
               property<&Memo::Highlight, &Memo::SetHighlight>("Highlight", tiHighlight))
        .storedIf([](const TObject &o) { return !memo(o).ConstHighlight().Condition.trimmed().isEmpty(); });
}
PropInfo memoLines() { return property<&Memo::Memo, &Memo::SetMemo>("Memo", tiMemoLines); }
PropInfo parentFont()
{
    return property<&TfrxComponent::ParentFont, &TfrxComponent::SetParentFont>("ParentFont", tiBoolean).defaultsTo(1);
}
PropInfo rotation() { return property<&Memo::Rotation, &Memo::SetRotation>("Rotation", tiInteger).defaultsTo(0); }
PropInfo rtlReading() { return field<&Memo::RTLReading>("RTLReading", tiBoolean).defaultsTo(0); }
PropInfo style() { return property<&Memo::Style, &Memo::SetStyle>("Style", tiString); }
PropInfo suppressRepeated() { return field<&Memo::SuppressRepeated>("SuppressRepeated", tiBoolean).defaultsTo(0); }
PropInfo vAlign() { return field<&Memo::VAlign>("VAlign", tiVAlign).defaultsTo(vaTop); }

} // namespace

const ClassInfo &TfrxFormat::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxFormat::DecimalSeparator>("DecimalSeparator", tiString),
        field<&TfrxFormat::FormatStr>("FormatStr", tiString),
        field<&TfrxFormat::Kind>("Kind", tiFormatKind).defaultsTo(fkText),
    };
    static const ClassInfo info = makeClassInfo<TfrxFormat, TPersistent>("TfrxFormat", props);
    return info;
}

const ClassInfo &TfrxHighlight::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxHighlight::Active>("Active", tiBoolean).defaultsTo(0),
        property<&TfrxHighlight::Font, &TfrxHighlight::SetFont>("Font", tiHighlightFont),
        field<&TfrxHighlight::Color>("Color", tiColor).defaultsTo(clTransparent),
        field<&TfrxHighlight::Condition>("Condition", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxHighlight, TPersistent>("TfrxHighlight", props);
    return info;
}

const ClassInfo &TfrxCustomMemoView::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxView::Cursor>("Cursor", tiCursor).defaultsTo(0),
        property<&TfrxView::TagStr, &TfrxView::SetTagStr>("TagStr", tiString),
        property<&TfrxView::URL, &TfrxView::SetURL>("URL", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxCustomMemoView, TfrxStretcheable>("TfrxCustomMemoView", props);
    return info;
}

// The full table; TfrxSysMemoView below lists a subset without AllowExpressions, AllowHTMLTags,
// Clipped, the data set and field, ExpressionDelimiters, FlowTo, LineSpacing, ParagraphGap,
// Underlines, WordBreak and WordWrap.
const ClassInfo &TfrxMemoView::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&Memo::AllowExpressions>("AllowExpressions", tiBoolean).defaultsTo(1),
        field<&Memo::AllowHTMLTags>("AllowHTMLTags", tiBoolean).defaultsTo(0),
        autoWidth(),
        brushStyle(),
        charSpacing(),
        field<&Memo::Clipped>("Clipped", tiBoolean).defaultsTo(1),
        color(),
        field<&TfrxView::DataField>("DataField", tiString),
        property<&TfrxView::DataSet, &TfrxView::SetDataSet>("DataSet", tiViewDataSet),
        property<&TfrxView::DataSetName, &TfrxView::SetDataSetName>("DataSetName", tiString),
        displayFormat(),
        field<&Memo::ExpressionDelimiters>("ExpressionDelimiters", tiString).storedIf([](const TObject &o) {
            // Written only when different from "[,]", the text DefaultExpressionDelimiters also
            // holds.
            return memo(o).ExpressionDelimiters != QStringLiteral("[,]");
        }),
        property<&Memo::FlowTo, &Memo::SetFlowTo>("FlowTo", tiMemoRef),
        font(),
        frame(),
        gapX(),
        gapY(),
        hAlign(),
        hideZeros(),
        highlight(),
        field<&Memo::LineSpacing>("LineSpacing", tiExtended).storedIf([](const TObject &o) {
            // Written unless it is 2.
            return memo(o).LineSpacing != 2;
        }),
        memoLines(),
        field<&Memo::ParagraphGap>("ParagraphGap", tiExtended).storedIf([](const TObject &o) {
            return memo(o).ParagraphGap != 0;
        }),
        parentFont(),
        rotation(),
        rtlReading(),
        style(),
        suppressRepeated(),
        field<&Memo::Underlines>("Underlines", tiBoolean).defaultsTo(0),
        field<&Memo::WordBreak>("WordBreak", tiBoolean).defaultsTo(0),
        field<&Memo::WordWrap>("WordWrap", tiBoolean).defaultsTo(1),
        vAlign(),
    };
    static const ClassInfo info = makeClassInfo<TfrxMemoView, TfrxCustomMemoView>("TfrxMemoView", props);
    return info;
}

const ClassInfo &TfrxSysMemoView::staticClassInfo()
{
    static const PropInfo props[] = {
        autoWidth(),   brushStyle(), charSpacing(), color(),      displayFormat(),    font(),
        frame(),       gapX(),       gapY(),        hAlign(),     hideZeros(),        highlight(),
        memoLines(),   parentFont(), rotation(),    rtlReading(), style(),            suppressRepeated(),
        vAlign(),
    };
    static const ClassInfo info = makeClassInfo<TfrxSysMemoView, TfrxCustomMemoView>("TfrxSysMemoView", props);
    return info;
}

} // namespace xmlreports
