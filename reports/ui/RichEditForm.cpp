/*
 * A rich text editor dialog with a toolbar, an indent ruler and a rich edit control, plus its
 * registration as the report library's rich text editor. The ruler reads the current paragraph's
 * indents from the control, converts twips to pixels, draws three markers, and writes a dropped
 * marker back through changeParaFormat. Toolbar buttons and combo boxes write character and
 * paragraph formats into the control. On every selection change showSelection reads them back into
 * the controls, with filling_ set so that the handlers change nothing while it runs. Files open as
 * RTF and save as RTF or CP1251 text, and the registered function edits a document modally,
 * writing it back only on OK.
 */
#include "reports/ui/RichEditForm.h"

#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reports/model/ReportLibrary.h"
#include "reports/addins/RichView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>

namespace reports {

using platform::named;
namespace rt = platform::richtext;

namespace {

// The ruler's left margin in pixels; a zero indent sits here.
constexpr int kOffset = 6;
// Assumes 96 pixels to 72 points per inch.
constexpr double kPixelsPerPoint = 4.0 / 3.0;

// Twips are twentieths of a point: 567 twips is 28.35 points, 37.8 pixels, rounded to 38.
int twipsToRuler(int twips)
{
    return static_cast<int>(std::lround(twips / 20.0 * kPixelsPerPoint));
}

// The inverse, rounded again: 38 pixels is 28.5 points, 570 twips, so a marker that is dropped can
// move an indent by a few twips.
int rulerToTwips(int pixels)
{
    return static_cast<int>(std::lround(pixels / kPixelsPerPoint * 20.0));
}

} // namespace

// ---------------------------------------------------------------------------
// Ruler

RichRuler::RichRuler(platform::ui::RichEditControl &edit, QWidget *parent) : QWidget(parent), edit_(edit)
{
    // The 22 pixels hold the markers, which reach down to y = 21.
    setFixedHeight(22);
    // Repaints on every selection change so the markers follow the paragraph under the cursor.
    connect(&edit, &platform::ui::RichEditControl::selectionChanged, this, qOverload<>(&QWidget::update));
}

int RichRuler::firstX() const
{
    const rt::ParaFormat f = edit_.paragraphFormat();
    // The first line's indent is relative to the left indent: left 360 and first -360 put the
    // marker at x = 6.
    return kOffset + twipsToRuler(f.leftIndent + f.firstIndent);
}

int RichRuler::leftX() const
{
    const rt::ParaFormat f = edit_.paragraphFormat();
    return kOffset + twipsToRuler(f.leftIndent);
}

int RichRuler::rightX() const
{
    // The right indent is measured from the ruler's own right edge less 12 pixels, not from the
    // text's width.
    return width() - 12 - twipsToRuler(edit_.paragraphFormat().rightIndent);
}

// Marker 0 is the first line, 1 the left indent, anything else the right indent.
void RichRuler::dropMarker(int marker, int x)
{
    edit_.changeParaFormat([&](rt::ParaFormat &f) {
        switch (marker) {
        case 0: // the first line: the left indent stays where it is
            // The first-line indent is not clamped and may go negative: with left 360, a drop at x
            // = 6 gives 0 - 360 = -360, a hanging first line.
            f.firstIndent = rulerToTwips(x - kOffset) - f.leftIndent;
            break;
        case 1: { // the left indent, the first line moving with it
            const int first = f.leftIndent + f.firstIndent;
            f.leftIndent = std::max(0, rulerToTwips(x - kOffset));
            // Keeps the first line where it was: left 360 and first 0, dropped at x = 54, give
            // left 720 and first -360, the first line still at 360.
            f.firstIndent = first - f.leftIndent;
            break;
        }
        default:
            // Clamped at 0 so the right indent cannot pass the ruler's right end.
            f.rightIndent = std::max(0, rulerToTwips(width() - 12 - x));
            break;
        }
    });
    update();
}

void RichRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.fillRect(QRect(kOffset, 2, width() - 12 - kOffset, 10), Qt::white);
    p.setPen(Qt::gray);
    // A tick every centimetre (567 twips), a short one every half.
    for (int t = 0;; t += 567 / 2) {
        const int x = kOffset + twipsToRuler(t);
        if (x > width() - 12)
            break;
        p.drawLine(x, (t / (567 / 2)) % 2 ? 8 : 4, x, 11);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::lightGray);
    // While a marker is dragged it is drawn at the mouse position; the others come from the
    // paragraph format.
    const int xs[3] = {dragging_ == 0 ? dragX_ : firstX(), dragging_ == 1 ? dragX_ : leftX(),
                       dragging_ == 2 ? dragX_ : rightX()};
    // The first-line marker points down from the top of the band, the left and right markers point
    // up from the bottom.
    p.drawPolygon(QPolygon({QPoint(xs[0] - 4, 12), QPoint(xs[0] + 4, 12), QPoint(xs[0], 17)}));
    for (int i : {1, 2})
        p.drawPolygon(QPolygon({QPoint(xs[i] - 4, 21), QPoint(xs[i] + 4, 21), QPoint(xs[i], 15)}));
}

void RichRuler::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int xs[3] = {firstX(), leftX(), rightX()};
    dragging_ = -1;
    for (int i = 0; i < 3; ++i)
        if (std::abs(at.x() - xs[i]) <= 4 && (i == 0 ? at.y() < 16 : at.y() >= 14))
            dragging_ = i;
    dragX_ = at.x();
}

void RichRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ >= 0) {
        dragX_ = event->position().toPoint().x();
        update();
    }
}

void RichRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragging_ >= 0)
        dropMarker(dragging_, event->position().toPoint().x());
    // Reset after the drop so the next paint uses the stored indents again.
    dragging_ = -1;
}

// ---------------------------------------------------------------------------
// The form

RichEditForm::RichEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrRichForm"));
    platform::setFormClass(this, "TfrRichForm");
    platform::setFormParentClass(this, "TForm");
    setWindowTitle(QStringLiteral("Редактор Rich Edit"));
    resize(560, 400);

    // Makes an auto-raised tool button with the given name, hint and text, checkable when asked.
    auto button = [this](const char *name, const QString &hint, const QString &text, bool checkable = false) {
        auto *b = named(new QToolButton(this), name, "TSpeedButton");
        b->setToolTip(hint);
        b->setText(text);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    OpenButton = button("OpenButton", QStringLiteral("Открыть файл"), QStringLiteral("Откр."));
    SaveButton = button("SaveButton", QStringLiteral("Сохранить в файле"), QStringLiteral("Сохр."));
    UndoButton = button("UndoButton", QStringLiteral("Отменить"), QStringLiteral("↶"));
    BoldButton = button("BoldButton", QStringLiteral("Утолщение"), QStringLiteral("Ж"), true);
    ItalicButton = button("ItalicButton", QStringLiteral("Наклон"), QStringLiteral("К"), true);
    UnderlineButton = button("UnderlineButton", QStringLiteral("Подчеркивание"), QStringLiteral("Ч"), true);
    LeftAlign = button("LeftAlign", QStringLiteral("Выравнивание влево"), QStringLiteral("⇤"), true);
    CenterAlign = button("CenterAlign", QStringLiteral("Выравнивание по центру"), QStringLiteral("↔"), true);
    RightAlign = button("RightAlign", QStringLiteral("Выравнивание вправо"), QStringLiteral("⇥"), true);
    BulletsButton = button("BulletsButton", QStringLiteral("Список"), QStringLiteral("•"), true);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Шрифт"), QStringLiteral("Шрифт"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Вставить выражение"), QStringLiteral("[ ]"));
    HelpBtn = button("HelpBtn", QStringLiteral("Показать справку"), QStringLiteral("?"));
    // Each style button's face shows its own style: bold, italic, underlined.
    QFont face = BoldButton->font();
    face.setBold(true);
    BoldButton->setFont(face);
    face.setBold(false);
    face.setItalic(true);
    ItalicButton->setFont(face);
    face.setItalic(false);
    face.setUnderline(true);
    UnderlineButton->setFont(face);

    FontName = named(new QComboBox(this), "FontName", "TfrFontComboBox");
    FontName->setToolTip(QStringLiteral("Выбор шрифта"));
    FontName->addItems(QFontDatabase::families());
    FontName->setEditable(true);
    FontName->setMinimumWidth(160);
    FontSize = named(new QComboBox(this), "FontSize", "TfrComboBox");
    FontSize->setToolTip(QStringLiteral("Размер шрифта"));
    FontSize->setEditable(true);
    for (int s : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(s));

    OkBtn = named(new QPushButton(QStringLiteral("OK"), this), "OkBtn", "TButton");
    OkBtn->setToolTip(QStringLiteral("Запомнить"));
    CancBtn = named(new QPushButton(QStringLiteral("Отмена"), this), "CancBtn", "TButton");
    CancBtn->setToolTip(QStringLiteral("Отменить"));

    RichEdit1 = named(new platform::ui::RichEditControl(this), "RichEdit1", "TRichEdit");
    RichEdit1->setInset(6);
    Ruler = named(new RichRuler(*RichEdit1, this), "Ruler", "TPanel");

    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    for (QWidget *w : std::initializer_list<QWidget *>{OpenButton, SaveButton, UndoButton, BoldButton, ItalicButton,
                                                       UnderlineButton, LeftAlign, CenterAlign, RightAlign, BulletsButton,
                                                       SpeedButton1, SpeedButton2, FontName, FontSize, HelpBtn})
        bar->addWidget(w);
    bar->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancBtn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(Ruler);
    // Stretch factor 1 gives the edit all of the extra height.
    column->addWidget(RichEdit1, 1);
    column->addLayout(buttons);

    // The platform's result codes are used so that runModal in InstallRichEditForm can compare
    // against mrOk.
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
    connect(CancBtn, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
    connect(UndoButton, &QToolButton::clicked, RichEdit1, &platform::ui::RichEditControl::undo);
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton})
        connect(b, &QToolButton::clicked, this, &RichEditForm::applyStyle);
    connect(LeftAlign, &QToolButton::clicked, this, [this] { applyAlignment(rt::Align::Left); });
    connect(CenterAlign, &QToolButton::clicked, this, [this] { applyAlignment(rt::Align::Center); });
    connect(RightAlign, &QToolButton::clicked, this, [this] { applyAlignment(rt::Align::Right); });
    connect(BulletsButton, &QToolButton::clicked, this, [this] {
        if (filling_)
            return;
        const bool on = BulletsButton->isChecked();
        RichEdit1->changeParaFormat([on](rt::ParaFormat &f) {
            f.bullet = on;
            // A bulleted paragraph hangs its first line out of a left indent.
            if (on && f.leftIndent == 0 && f.firstIndent == 0) {
                // 360 twips is 24 pixels on the ruler, so the bullet hangs and the text starts at
                // the indent.
                f.leftIndent = 360;
                f.firstIndent = -360;
            }
        });
    });
    connect(FontName, &QComboBox::textActivated, this, [this](const QString &name) {
        // An empty name is ignored.
        if (!filling_ && !name.isEmpty())
            RichEdit1->changeCharFormat([&name](rt::CharFormat &f) { f.font = name; });
    });
    connect(FontSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const int size = text.toInt(&ok);
        // Sizes run from 1 to 1638 points and are stored in half points, so the largest is 3276,
        // the same limit as the font dialog's clamp.
        if (!filling_ && ok && size > 0 && size <= 1638)
            RichEdit1->changeCharFormat([size](rt::CharFormat &f) { f.halfPoints = size * 2; });
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const rt::CharFormat f = RichEdit1->selectionFormat();
        platform::FontChoice choice;
        choice.name = f.font;
        // Half points are halved with truncation, e.g. 21 gives 10.
        choice.size = f.halfPoints / 2;
        // The style packs bold, italic, underline and strikeout into bits 1, 2, 4 and 8, and the
        // write-back below unpacks them the same way.
        choice.style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
        choice.color = static_cast<int>(f.color);
        choice.charset = f.charset;
        if (!platform::answers().chooseFont(choice))
            return;
        RichEdit1->changeCharFormat([&choice](rt::CharFormat &g) {
            g.font = choice.name;
            // Keeps the size between 2 and 3276 half points, 1 to 1638 points.
            g.halfPoints = std::clamp(choice.size * 2, 2, 3276);
            g.bold = choice.style & 1;
            g.italic = choice.style & 2;
            g.underline = choice.style & 4;
            g.strikeOut = choice.style & 8;
            g.color = static_cast<platform::gdi::Color>(choice.color);
            g.charset = choice.charset;
        });
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        // Without a context or an open designer the button does nothing.
        ReportDesigner *designer = Context ? Context->State.CurrentDesigner : nullptr;
        if (!designer)
            return;
        const QString expression = designer->InsertExpression();
        // An empty expression is not inserted.
        if (!expression.isEmpty())
            RichEdit1->insertText(expression);
    });
    connect(OpenButton, &QToolButton::clicked, this, [this] {
        platform::FileDialogRequest request;
        request.kind = platform::FileDialogRequest::Open;
        request.filter = QStringLiteral("Файл Rich Text (*.rtf)|*.rtf");
        request.initialDir = QCoreApplication::applicationDirPath();
        const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
        if (answer.accepted && !answer.files.isEmpty())
            openFile(answer.files.first());
    });
    connect(SaveButton, &QToolButton::clicked, this, [this] {
        platform::FileDialogRequest request;
        request.kind = platform::FileDialogRequest::Save;
        request.filter = QStringLiteral("Файл Rich Text (*.rtf)|*.rtf|Текстовый файл (*.txt)|*.txt");
        request.initialDir = QCoreApplication::applicationDirPath();
        const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
        if (answer.accepted && !answer.files.isEmpty()) {
            QString name = answer.files.first();
            // A name without an extension gets one from the chosen filter: filter 2 gives ".txt",
            // any other ".rtf".
            if (QFileInfo(name).suffix().isEmpty())
                name += answer.filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".rtf");
            saveFile(name);
        }
    });
    connect(HelpBtn, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(RichEdit1, &platform::ui::RichEditControl::selectionChanged, this, &RichEditForm::showSelection);
    showSelection();
}

void RichEditForm::showSelection()
{
    filling_ = true;
    const rt::CharFormat f = RichEdit1->selectionFormat();
    const rt::ParaFormat p = RichEdit1->paragraphFormat();
    BoldButton->setChecked(f.bold);
    ItalicButton->setChecked(f.italic);
    UnderlineButton->setChecked(f.underline);
    // Justified paragraphs show as left-aligned.
    LeftAlign->setChecked(p.align == rt::Align::Left || p.align == rt::Align::Justify);
    CenterAlign->setChecked(p.align == rt::Align::Center);
    RightAlign->setChecked(p.align == rt::Align::Right);
    BulletsButton->setChecked(p.bullet);
    FontName->setCurrentText(f.font);
    // Half points shown as whole points, e.g. 23 shows "11".
    FontSize->setCurrentText(QString::number(f.halfPoints / 2));
    UndoButton->setEnabled(RichEdit1->canUndo());
    filling_ = false;
}

void RichEditForm::applyStyle()
{
    if (filling_)
        return;
    const bool bold = BoldButton->isChecked(), italic = ItalicButton->isChecked(),
               underline = UnderlineButton->isChecked();
    RichEdit1->changeCharFormat([=](rt::CharFormat &f) {
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
    });
}

void RichEditForm::applyAlignment(rt::Align align)
{
    if (filling_)
        return;
    RichEdit1->changeParaFormat([align](rt::ParaFormat &f) { f.align = align; });
    // Refreshing after the change keeps the three buttons exclusive: clicking the already-checked
    // Left unchecks it, and this checks it again.
    showSelection();
}

bool RichEditForm::openFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::answers().messageDlg(QStringLiteral("Не удается открыть файл %1").arg(fileName),
                                       platform::MsgType::Error, platform::mbOK, QString());
        return false;
    }
    // The whole file is read as RTF, whatever its extension.
    RichEdit1->setDocument(rt::RichDocument::fromRtf(file.readAll()));
    return true;
}

bool RichEditForm::saveFile(const QString &fileName)
{
    const rt::RichDocument &doc = RichEdit1->document();
    // A "txt" extension in any case saves plain text in CP1251, and any other extension saves RTF.
    const QByteArray bytes = QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0
                                 ? platform::toCp1251(doc.plainText())
                                 : doc.toRtf();
    // A failed write shows an error and returns false.
    if (!platform::writeFileAtomically(fileName, bytes)) {
        platform::answers().messageDlg(QStringLiteral("Не удается сохранить файл %1").arg(fileName),
                                       platform::MsgType::Error, platform::mbOK, QString());
        return false;
    }
    return true;
}

void InstallRichEditForm(ReportLibrary &library)
{
    richEditorWindow(library) = [&library](rt::RichDocument &text) {
        RichEditForm form;
        form.Context = &library;
        form.RichEdit1->setDocument(text);
        // Unless OK closes the form, the caller's document is left as it was and false is
        // returned.
        if (platform::answers().runModal(form) != platform::mrOk)
            return false;
        text = form.RichEdit1->document();
        return true;
    };
}

} // namespace reports
