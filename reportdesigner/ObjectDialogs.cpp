/*
 * Holds four modal property dialogs of the designer: a picture editor, a restrictions chooser, a
 * tag editor and a highlight editor. Each ShowEditor copies the object's value into the controls
 * and runs the dialog through platform::answers(). Only when the dialog ends with mrOk does it
 * call the BeforeChange hook, if one is set, and then write the controls' values back into the
 * object. A cancelled dialog leaves the object as it was, and the dialog's result code is returned
 * to the caller. The picture editor draws through a private PictureBox that reads the dialog's own
 * picture.
 */
#include "reportdesigner/ObjectDialogs.h"

#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/FormattingBars.h"
#include "reportdesigner/core/ExpressionBuilderLogic.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/SystemColors.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportObjects.h"
#include "reports/ui/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;
namespace gdi = platform::gdi;

namespace {

// The picture box: the picture stretched to the box when larger, centred
// when smaller, "[Нет]" when there is none.
class PictureBox : public QWidget {
public:
    // Keeps a reference, not a copy, so replacing the dialog's Image1 through Load, Clear or Paste
    // shows on the next update() without rebinding.
    PictureBox(const reports::ReportPicture &picture, QWidget *parent) : QWidget(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The system's window colour (white), as edit boxes have it.
        p.fillRect(rect(), gdi::toQColor(gdi::systemColor(gdi::COLOR_WINDOW)));
        if (picture_.isEmpty()) {
            const QString none = GetResourceText(55076);
            // The text is centred across by its measured width and drawn with its baseline 100
            // pixels down; for a box 300 wide and a text 40 wide it starts at x 130.
            p.drawText((width() - p.fontMetrics().horizontalAdvance(none)) / 2, 100, none);
            return;
        }
        const QRect target = PicturePlacement(size(), QSize(picture_.width(), picture_.height()));
        if (picture_.kind == reports::ReportPicture::Metafile && picture_.metafile) {
            // A metafile is played into an offscreen image the size of the placement, and that
            // image is then drawn at the placement's top left.
            QImage image(target.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                platform::gdi::PainterCanvas canvas(image);
                picture_.metafile->play(canvas, platform::gdi::Rect{0, 0, target.width(), target.height()});
            }
            p.drawImage(target.topLeft(), image);
        } else {
            // Bitmaps are drawn scaled straight into the placement rectangle.
            p.drawImage(target, picture_.image);
        }
    }

private:
    const reports::ReportPicture &picture_;
};

} // namespace

// ---------------------------------------------------------------------------

TfrGEditorForm::TfrGEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frGEditorForm"));
    setWindowTitle(GetResourceText(53460));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    PB1 = new PictureBox(Image1, scroll);
    PB1->setObjectName(QStringLiteral("PB1"));
    scroll->setWidget(PB1);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto *row = new QHBoxLayout;
    auto *load = new QPushButton(GetResourceText(53462), this);
    load->setObjectName(QStringLiteral("Button3"));
    auto *clear = new QPushButton(GetResourceText(53463), this);
    clear->setObjectName(QStringLiteral("Button4"));
    row->addWidget(load);
    row->addWidget(clear);
    layout->addLayout(row);
    connect(load, &QPushButton::clicked, this, [this] { Load(); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    addOkCancel(*this, *layout);
    resize(360, 320);
}

int TfrGEditorForm::ShowEditor(reports::PictureView &view)
{
    // The dialog edits a copy; the view changes only after OK.
    Image1 = view.Picture;
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        if (BeforeChange)
            BeforeChange();
        view.Picture = Image1;
        // A cleared picture keeps the view's previous BlobType; only a non-empty one sets it from
        // the picture's kind.
        if (!Image1.isEmpty())
            view.BlobType = static_cast<quint8>(Image1.kind);
    }
    return result;
}

bool TfrGEditorForm::LoadFile(const QString &fileName)
{
    reports::ReportPicture picture;
    if (!picture.loadFromFile(fileName)) {
        // The old picture stays: a file that cannot be read replaces nothing.
        platform::answers().messageDlg(QStringLiteral("Не удалось загрузить рисунок из файла \"%1\".").arg(fileName),
                                       platform::MsgType::Error, platform::mbOK, GetResourceText(53460));
        return false;
    }
    // The loaded picture is moved in only after loading succeeded, and the box then repaints.
    Image1 = std::move(picture);
    PB1->update();
    return true;
}

void TfrGEditorForm::Load()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Open;
    // The filter is pairs of a description and patterns separated by "|": a picture entry for the
    // listed extensions, then an all-files entry.
    request.filter = GetResourceText(55216) +
                     QStringLiteral(" (*.bmp *.jpg *.ico *.wmf *.emf)|*.bmp;*.jpg;*.ico;*.wmf;*.emf|") +
                     GetResourceText(55221) + QStringLiteral("|*.*");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // Only the first chosen file is loaded; a cancelled file dialog changes nothing.
    if (answer.accepted && !answer.files.isEmpty())
        LoadFile(answer.files.front());
}

void TfrGEditorForm::Clear()
{
    Image1.clear();
    PB1->update();
}

void TfrGEditorForm::Paste()
{
    const QImage image = QApplication::clipboard()->image();
    // An empty clipboard, or one without an image, leaves the current picture.
    if (image.isNull())
        return;
    Image1.clear();
    Image1.image = image;
    // The kind is set to Bitmap so the box draws the image directly and ShowEditor stores Bitmap
    // as the BlobType.
    Image1.kind = reports::ReportPicture::Bitmap;
    PB1->update();
}

void TfrGEditorForm::keyPressEvent(QKeyEvent *event)
{
    // Shift+Insert and Ctrl+V paste. The modifiers must match exactly, so Ctrl+Shift+V goes to the
    // dialog's normal key handling.
    if ((event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier))
        Paste();
    else
        QDialog::keyPressEvent(event);
    // The box repaints after every key, pasted or not.
    PB1->update();
}

// ---------------------------------------------------------------------------

TfrRestrictionsForm::TfrRestrictionsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frRestrictionsForm"));
    setWindowTitle(GetResourceText(53260));
    auto *layout = new QVBoxLayout(this);
    // Seven check boxes, captioned by the resource texts 53261 to 53267 in order and named CB1 to
    // CB7; box i stands for the i-th entry of RestrictionBoxes and RestrictionBits.
    for (int i = 0; i < 7; ++i) {
        Boxes[i] = new QCheckBox(GetResourceText(53261 + i), this);
        Boxes[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        layout->addWidget(Boxes[i]);
    }
    addOkCancel(*this, *layout);
}

std::optional<quint16> TfrRestrictionsForm::Choose(quint16 current)
{
    // The boxes start from the current bits each time the dialog opens.
    const auto boxes = RestrictionBoxes(current);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        Boxes[i]->setChecked(boxes[i]);
    // Cancel yields no value, and ShowEditor then returns mrCancel without touching the view.
    if (platform::answers().runModal(*this) != platform::mrOk)
        return std::nullopt;
    // The boxes' states are read in the same order they were set, then turned into bits. With
    // current 0x0180, for example, the 0x0100 and 0x0080 bits pass through the mask ~0x7F
    // unchanged and the boxes supply the low seven bits.
    std::array<bool, 7> checked{};
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = Boxes[i]->isChecked();
    // Bits above the seven boxes are kept.
    return static_cast<quint16>((current & ~0x7Fu) | RestrictionBits(checked));
}

int TfrRestrictionsForm::ShowEditor(reports::View &view)
{
    const std::optional<quint16> bits = Choose(view.Restrictions);
    if (!bits)
        return platform::mrCancel;
    // The hook is called before the view changes and only on OK, so whatever it records sees the
    // old restrictions.
    if (BeforeChange)
        BeforeChange();
    view.Restrictions = *bits;
    return platform::mrOk;
}

// ---------------------------------------------------------------------------

TfrAttrEditorForm::TfrAttrEditorForm(reports::ReportLibrary &library, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frAttrEditorForm"));
    setWindowTitle(GetResourceText(53740));
    auto *layout = new QVBoxLayout(this);
    Edit1 = new reports::TfrComboEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    Edit1->Button()->setToolTip(GetResourceText(53575));
    // The expression builder's result is inserted at the edit's cursor rather than replacing the
    // text; an empty result or a cancelled builder inserts nothing. The lambda holds library by
    // reference, so the library must outlive the dialog.
    Edit1->OnButtonClick = [this, &library] {
        QString text;
        if (EditExpression(library, this, text) && !text.isEmpty())
            InsertExpression(text);
    };
    layout->addWidget(Edit1);
    addOkCancel(*this, *layout);
    resize(340, 90);
}

void TfrAttrEditorForm::InsertExpression(const QString &text)
{
    Edit1->lineEdit()->insert(text);
}

int TfrAttrEditorForm::ShowEditor(reports::View &view)
{
    // The edit box shows the view's Tag, and on OK its whole current text becomes the new Tag.
    Edit1->setEditText(view.Tag);
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        if (BeforeChange)
            BeforeChange();
        view.Tag = Edit1->currentText();
    }
    return result;
}

// ---------------------------------------------------------------------------

TfrHilightForm::TfrHilightForm(reports::ReportLibrary &library, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frHilightForm"));
    setWindowTitle(GetResourceText(53520));
    auto *layout = new QVBoxLayout(this);
    auto *condition = new QGroupBox(GetResourceText(53521), this);
    auto *cl = new QVBoxLayout(condition);
    Edit1 = new reports::TfrComboEdit(condition);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    Edit1->Button()->setToolTip(GetResourceText(53575));
    // Unlike the tag editor, the builder starts from the current condition and its result replaces
    // the whole text; a cancelled builder leaves the text as it was.
    Edit1->OnButtonClick = [this, &library] {
        QString text = Edit1->currentText();
        if (EditExpression(library, this, text))
            Edit1->setEditText(text);
    };
    cl->addWidget(Edit1);
    layout->addWidget(condition);

    auto *text = new QGroupBox(GetResourceText(53522), this);
    auto *tl = new QVBoxLayout(text);
    auto *fontColour = new QPushButton(GetResourceText(53523), text);
    fontColour->setObjectName(QStringLiteral("SpeedButton1"));
    // Leaves room for the wide colour pictures that showColours sets.
    fontColour->setIconSize(QSize(32, 16));
    SpeedButton1 = fontColour;
    CB1 = new QCheckBox(GetResourceText(53524), text);
    CB2 = new QCheckBox(GetResourceText(53525), text);
    CB3 = new QCheckBox(GetResourceText(53526), text);
    for (QWidget *w : {static_cast<QWidget *>(fontColour), static_cast<QWidget *>(CB1), static_cast<QWidget *>(CB2),
                       static_cast<QWidget *>(CB3)})
        tl->addWidget(w);
    layout->addWidget(text);

    auto *back = new QGroupBox(GetResourceText(53527), this);
    auto *bl = new QVBoxLayout(back);
    RB1 = new QRadioButton(GetResourceText(53529), back);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(GetResourceText(53530), back);
    RB2->setObjectName(QStringLiteral("RB2"));
    auto *backColour = new QPushButton(GetResourceText(53528), back);
    backColour->setObjectName(QStringLiteral("SpeedButton2"));
    backColour->setIconSize(QSize(32, 16));
    SpeedButton2 = backColour;
    bl->addWidget(RB1);
    bl->addWidget(RB2);
    bl->addWidget(backColour);
    layout->addWidget(back);
    addOkCancel(*this, *layout);

    connect(fontColour, &QPushButton::clicked, this, [this] {
        // The colour goes through an int for chooseColor and back, and the picture is redrawn only
        // when a colour was picked.
        int c = static_cast<int>(FontColor);
        if (platform::answers().chooseColor(c)) {
            FontColor = static_cast<platform::gdi::Color>(c);
            showColours();
        }
    });
    connect(backColour, &QPushButton::clicked, this, [this] {
        int c = static_cast<int>(FillColor);
        if (platform::answers().chooseColor(c)) {
            FillColor = static_cast<std::uint32_t>(c);
            showColours();
        }
    });
    // Choosing the transparent option disables the fill colour button and resets FillColor to
    // clNone, so a previously chosen fill colour is not kept.
    connect(RB1, &QRadioButton::toggled, this, [this](bool on) {
        SpeedButton2->setEnabled(!on);
        if (on)
            FillColor = reports::clNone;
        showColours();
    });
    // The colour option only re-enables the button; FillColor and its picture stay as they are.
    connect(RB2, &QRadioButton::toggled, this, [this](bool on) { SpeedButton2->setEnabled(on); });
}

void TfrHilightForm::showColours()
{
    // The pictures of the designer's colour buttons: the font's "A" and the
    // fill, each over a bar of its colour.
    SpeedButton1->setIcon(QIcon(QPixmap::fromImage(ColorButtonPicture(cgFont, static_cast<std::uint32_t>(FontColor)))));
    SpeedButton2->setIcon(QIcon(QPixmap::fromImage(ColorButtonPicture(cgFill, FillColor))));
}

int TfrHilightForm::Choose(HighlightChoice &choice)
{
    Edit1->setEditText(choice.Condition);
    FontColor = static_cast<platform::gdi::Color>(choice.FontColor);
    FillColor = choice.FillColor;
    CB1->setChecked(choice.Bold);
    CB2->setChecked(choice.Italic);
    CB3->setChecked(choice.Underline);
    // The fill counts as transparent exactly when it equals clNone, and the radio buttons and the
    // fill button's enabled state are set to match.
    const bool transparent = FillColor == reports::clNone;
    // Checking RB1 can fire its toggled handler, which resets FillColor to clNone; that happens
    // only when the fill is already clNone.
    RB1->setChecked(transparent);
    RB2->setChecked(!transparent);
    SpeedButton2->setEnabled(!transparent);
    showColours();
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        choice.Condition = Edit1->currentText();
        choice.FontColor = static_cast<std::uint32_t>(FontColor);
        // With the transparent option checked, the fill is stored as clNone whatever colour the
        // button last held.
        choice.FillColor = RB1->isChecked() ? reports::clNone : FillColor;
        choice.Bold = CB1->isChecked();
        choice.Italic = CB2->isChecked();
        choice.Underline = CB3->isChecked();
    }
    return result;
}

int TfrHilightForm::ShowEditor(reports::MemoView &view)
{
    HighlightChoice choice;
    choice.Condition = view.HighlightCondition;
    choice.FontColor = view.Highlight.FontColor;
    choice.FillColor = view.Highlight.FillColor;
    // FontStyle packs the styles as bits: 1 italic, 2 bold, 4 underline. For example, style 6
    // opens with bold and underline checked and is written back as 6 on an unchanged OK.
    const int style = view.Highlight.FontStyle;
    choice.Bold = style & 2;
    choice.Italic = style & 1;
    choice.Underline = style & 4;
    const int result = Choose(choice);
    if (result == platform::mrOk) {
        if (BeforeChange)
            BeforeChange();
        view.HighlightCondition = choice.Condition;
        view.Highlight.FontColor = choice.FontColor;
        view.Highlight.FillColor = choice.FillColor;
        view.Highlight.FontStyle = (choice.Bold ? 2 : 0) | (choice.Italic ? 1 : 0) | (choice.Underline ? 4 : 0);
    }
    return result;
}

} // namespace reportdesigner
