/*
 * Builds and drives the designer's formatting controls: the frame bar, the text bar, the alignment
 * palette, stacking and grid buttons on the standard toolbar, items in the edit and toolbars
 * menus, a line-style panel, and a colour drop-down shared by three buttons. Each format button
 * stores its format code in a "tag" property. DoClick(button) turns the button's state into a
 * FormatInput, and DoClick(code, input) hands that to the controller-level
 * reportdesigner::DoClick. Mirror works the other way: it reads MirrorSelection into the controls
 * with UpdatingControls raised, so none of those changes is applied back. A KeyPreview application
 * filter passes the designer window's key presses to KeyDown, which classifies them with
 * ClassifyKey and runs the matching command.
 */
#include "reportdesigner/FormattingBars.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"
#include "reportdesigner/ColorSelector.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/FlatControls.h"
#include "reports/language/ResourceTexts.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace reportdesigner {

using reports::GetResourceText;
using reports::TfrSpeedButton;
namespace gdi = platform::gdi;

namespace {

// A 16 x 16 picture drawn on white, which the buttons take as transparent.
QPixmap drawn(const std::function<void(QPainter &)> &draw)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

// The frame buttons: a dotted square with the lines of the frame bits drawn.
QPixmap frameGlyph(int lines)
{
    // Frame bits: 8 is the top line, 4 the left, 2 the bottom and 1 the right; 15 draws all four,
    // and 0 leaves only the dotted square.
    return drawn([lines](QPainter &p) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(Qt::black, 2));
        if (lines & 8) p.drawLine(2, 2, 13, 2);
        if (lines & 4) p.drawLine(2, 2, 2, 13);
        if (lines & 2) p.drawLine(2, 13, 13, 13);
        if (lines & 1) p.drawLine(13, 2, 13, 13);
    });
}

// Text lines aligned left (0), right (1), centred (2) or both (3).
QPixmap alignGlyph(int how)
{
    return drawn([how](QPainter &p) {
        for (int i = 0; i < 5; ++i) {
            // Even rows are 12 pixels wide and odd rows 8, except when justified; left lines start
            // at 2, right lines end at 13, and centred lines start at 8 - w/2, so w = 8 spans 4 to
            // 11.
            const int w = how == 3 || i % 2 == 0 ? 12 : 8;
            const int x = how == 0 || how == 3 ? 2 : how == 1 ? 14 - w : 8 - w / 2;
            p.drawLine(x, 3 + 2 * i, x + w - 1, 3 + 2 * i);
        }
    });
}

QPixmap letterGlyph(const QString &letter, bool bold, bool italic, bool underline)
{
    return drawn([=](QPainter &p) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    });
}

} // namespace

// The strip of the colour buttons: font "A", fill bucket, frame square, each
// over a pure red bar on rows 13 to 15 that takes the colour.
QImage ColorButtonStrip()
{
    // Three 32-pixel cells: the picture fills the left 16 pixels of each cell at x offsets 0, 32
    // and 64, and the arrow sits to its right.
    QImage strip(96, 16, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
    p.drawPolygon(QPolygon({QPoint(32 + 3, 6), QPoint(32 + 8, 1), QPoint(32 + 13, 6), QPoint(32 + 8, 11)}));
    p.drawRect(64 + 2, 1, 11, 9);
    p.fillRect(QRect(1, 13, 14, 3), QColor(255, 0, 0));
    p.fillRect(QRect(32 + 1, 13, 14, 3), QColor(255, 0, 0));
    p.fillRect(QRect(64 + 1, 13, 14, 3), QColor(255, 0, 0));
    // The drop-down arrow right of each picture.
    for (int x0 : {0, 32, 64}) {
        p.drawLine(x0 + 18, 7, x0 + 22, 7);
        p.drawLine(x0 + 19, 8, x0 + 21, 8);
        p.drawPoint(x0 + 20, 9);
    }
    return strip;
}

QImage ColorButtonPicture(int style, std::uint32_t color)
{
    // The strip is built once; the button face colour is read on every call and passed to
    // ColorButtonGlyph together with the colour.
    static const QImage strip = ColorButtonStrip();
    const QRgb face = gdi::toQColor(gdi::systemColor(gdi::COLOR_BTNFACE)).rgb();
    return ColorButtonGlyph(strip, style, color, face);
}

namespace {

TfrSpeedButton *button(QWidget *bar, const QString &name, int hint, int tag, const QPixmap &glyph)
{
    // The tag holds the format code that DoClick reads; a hint of 0 leaves the button without a
    // tooltip.
    auto *b = new reports::TfrTBButton(bar);
    b->setObjectName(name);
    if (hint)
        b->setToolTip(GetResourceText(hint));
    b->setProperty("tag", tag);
    b->resize(22, 22);
    b->SetGlyph(glyph);
    return b;
}

TfrSpeedButton *toggle(QWidget *bar, const QString &name, int hint, int tag, const QPixmap &glyph, int group)
{
    TfrSpeedButton *b = button(bar, name, hint, tag, glyph);
    // Buttons given the same group number here share a group: 23 for horizontal alignment and 25
    // for vertical alignment; the other toggles each have a group of their own.
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    return b;
}

} // namespace

void separator(reports::TfrToolBar *bar, const QString &name)
{
    auto *s = new reports::TfrTBSeparator(bar);
    s->setObjectName(name);
    s->resize(8, 22);
}

namespace {

// The window's key preview: keys of the window's controls reach the
// formatting bars first.
class KeyPreview : public QObject {
public:
    KeyPreview(TfrFormattingBars &bars, QWidget &window) : bars_(bars), window_(window)
    {
        // As an application-wide filter it sees key presses before the widget they are aimed at.
        qApp->installEventFilter(this);
    }
    ~KeyPreview() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only presses aimed at the focus widget or at the window itself are considered.
        if (event->type() != QEvent::KeyPress || (watched != QApplication::focusWidget() && watched != &window_))
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Keys of other windows, and any key while a popup such as a combo list is open, are left
        // alone; returning true consumes the key.
        if (!w || w->window() != &window_ || QApplication::activePopupWidget())
            return false;
        return bars_.KeyDown(static_cast<QKeyEvent *>(event));
    }

private:
    TfrFormattingBars &bars_;
    QWidget &window_;
};

} // namespace

TfrFormattingBars::TfrFormattingBars(TfrDesignerForm &form) : form_(form), controller_(form.Controller())
{
    build();
    // Created after build() because KeyDown uses the controls; deleting it in the destructor
    // removes the application filter.
    keyPreview_ = new KeyPreview(*this, form);
}

TfrFormattingBars::~TfrFormattingBars()
{
    delete keyPreview_;
}

void TfrFormattingBars::build()
{
    reports::TfrDock *dock = form_.frDock1;
    QWidget *client = dock->parentWidget();
    Image1 = ColorButtonStrip();

    // The frame toolbar.
    Panel1 = new reports::TfrToolBar(dock);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->Caption = GetResourceText(53081);
    // frameLines and frameCodes are paired by index: the first four become toggles in groups 10 to
    // 13, while "all" and "none" are plain buttons.
    const int frameLines[6] = {8, 4, 2, 1, 15, 0};
    const int frameCodes[6] = {fcFrameTop, fcFrameLeft, fcFrameBottom, fcFrameRight, fcFrameAll, fcFrameNone};
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("FrB%1").arg(i + 1);
        FrB[i] = i < 4 ? toggle(Panel1, name, 53122 + i, frameCodes[i], frameGlyph(frameLines[i]), 10 + i)
                       : button(Panel1, name, 53122 + i, frameCodes[i], frameGlyph(frameLines[i]));
        FrB[i]->OnClick = [this, b = FrB[i]] { DoClick(b); };
    }
    separator(Panel1, QStringLiteral("frTBSeparator5"));
    ClB1 = button(Panel1, QStringLiteral("ClB1"), 53128, fcFillColor, QPixmap());
    ClB3 = button(Panel1, QStringLiteral("ClB3"), 53129, fcFrameColor, QPixmap());
    for (TfrSpeedButton *b : {ClB1, ClB3})
        b->resize(32, 22);
    C4 = new TfrComboBox(Panel1);
    C4->setObjectName(QStringLiteral("C4"));
    C4->setToolTip(GetResourceText(53130));
    C4->setProperty("tag", fcFrameWidth);
    C4->addItems({QStringLiteral("0,1"), QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("1,5"),
                  QStringLiteral("2")});
    for (int i = 3; i <= 10; ++i)
        C4->addItem(QString::number(i));
    C4->resize(48, 21);
    // Tag 0: this button opens the line-style panel instead of applying a format.
    StB1 = button(Panel1, QStringLiteral("StB1"), 53191, 0, drawn([](QPainter &p) {
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(Qt::black, 1, i % 2 ? Qt::DashLine : Qt::SolidLine));
            p.drawLine(2, 3 + 3 * i, 13, 3 + 3 * i);
        }
    }));
    Panel1->AddToDock(dock);

    // The text toolbar.
    Panel3 = new reports::TfrToolBar(dock);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->Caption = GetResourceText(53083);
    C2 = new TfrFontComboBox(Panel3);
    C2->setObjectName(QStringLiteral("C2"));
    C2->setToolTip(GetResourceText(53121));
    C2->setProperty("tag", fcFontName);
    C2->resize(150, 21);
    C3 = new TfrComboBox(Panel3);
    C3->setObjectName(QStringLiteral("C3"));
    C3->setToolTip(GetResourceText(53120));
    C3->setProperty("tag", fcFontSize);
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        C3->addItem(QString::number(size));
    C3->resize(42, 21);
    separator(Panel3, QStringLiteral("frTBSeparator6"));
    FnB[0] = toggle(Panel3, QStringLiteral("FnB1"), 53115, fcBold, letterGlyph("B", true, false, false), 20);
    FnB[1] = toggle(Panel3, QStringLiteral("FnB2"), 53116, fcItalic, letterGlyph("I", false, true, false), 21);
    FnB[2] = toggle(Panel3, QStringLiteral("FnB3"), 53117, fcUnderline, letterGlyph("U", false, false, true), 22);
    separator(Panel3, QStringLiteral("frTBSeparator7"));
    AlB[0] = toggle(Panel3, QStringLiteral("AlB1"), 53107, fcAlignLeft, alignGlyph(0), 23);
    AlB[1] = toggle(Panel3, QStringLiteral("AlB2"), 53108, fcAlignRight, alignGlyph(1), 23);
    AlB[2] = toggle(Panel3, QStringLiteral("AlB3"), 53109, fcAlignCenter, alignGlyph(2), 23);
    AlB[7] = toggle(Panel3, QStringLiteral("AlB8"), 53114, fcJustify, alignGlyph(3), 23);
    // With AllowAllUp off, the four horizontal aligners keep one button down; Mirror reaches them
    // through the indexes 0, 1, 2 and 7.
    for (int i : {0, 1, 2, 7})
        AlB[i]->SetAllowAllUp(false);
    AlB[3] = toggle(Panel3, QStringLiteral("AlB4"), 53110, fcVerticalText,
                    drawn([](QPainter &p) { p.drawLine(8, 2, 8, 13); p.drawLine(5, 5, 8, 2); p.drawLine(11, 5, 8, 2); }),
                    24);
    // The bar is drawn at y 3, 7 or 11 for top, middle and bottom. All three buttons share the tag
    // fcVerticalAlign, and DoClick reads which one is down: AlB[4] (middle) gives 8, AlB[6]
    // (bottom) gives 16, and anything else gives 0.
    const auto verticalGlyph = [](int y) {
        return drawn([y](QPainter &p) {
            p.drawRect(2, 1, 11, 13);
            p.fillRect(5, y, 6, 3, Qt::black);
        });
    };
    AlB[5] = toggle(Panel3, QStringLiteral("AlB6"), 53112, fcVerticalAlign, verticalGlyph(3), 25);
    AlB[4] = toggle(Panel3, QStringLiteral("AlB5"), 53111, fcVerticalAlign, verticalGlyph(7), 25);
    AlB[6] = toggle(Panel3, QStringLiteral("AlB7"), 53113, fcVerticalAlign, verticalGlyph(11), 25);
    for (int i : {4, 5, 6})
        AlB[i]->SetAllowAllUp(false);
    separator(Panel3, QStringLiteral("frTBSeparator8"));
    ClB2 = button(Panel3, QStringLiteral("ClB2"), 53118, fcFontColor, QPixmap());
    ClB2->resize(32, 22);
    HlB1 = button(Panel3, QStringLiteral("HlB1"), 53119, fcHighlight, letterGlyph("!", true, false, false));
    for (TfrSpeedButton *b : FnB)
        b->OnClick = [this, b] { DoClick(b); };
    for (TfrSpeedButton *b : AlB)
        b->OnClick = [this, b] { DoClick(b); };
    HlB1->OnClick = [this] { DoClick(HlB1); };
    Panel3->AddToDock(dock);

    // The alignment palette.
    Panel5 = new reports::TfrToolBar(dock);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->Caption = GetResourceText(53085);
    for (int i = 0; i < 10; ++i) {
        const bool horizontal = i < 5;
        // The first five buttons are horizontal and the last five vertical; command i + 1 means
        // the AlignCommand values follow this button order.
        const int kind = i % 5; // edge, centre, centre in window, distribute, far edge
        Align[i] = button(Panel5, QStringLiteral("Align%1").arg(i + 1), 53138 + i, 0, drawn([=](QPainter &p) {
            const auto line = [&](int a, int b0, int b1) {
                // The line and box helpers swap the axes, so a single drawing serves both
                // orientations.
                horizontal ? p.drawLine(a, b0, a, b1) : p.drawLine(b0, a, b1, a);
            };
            const auto box = [&](int a, int b, int la, int lb) {
                horizontal ? p.drawRect(a, b, la, lb) : p.drawRect(b, a, lb, la);
            };
            switch (kind) {
            case 0: line(2, 1, 14); box(3, 3, 8, 3); box(3, 9, 5, 3); break;
            case 1: line(8, 1, 14); box(3, 3, 10, 3); box(5, 9, 6, 3); break;
            case 2: box(4, 4, 8, 8); line(1, 7, 9); line(14, 7, 9); break;
            case 3: box(1, 5, 3, 5); box(6, 5, 3, 5); box(11, 5, 3, 5); break;
            default: line(13, 1, 14); box(4, 3, 8, 3); box(7, 9, 5, 3); break;
            }
        }));
        const auto command = static_cast<AlignCommand>(i + 1);
        Align[i]->OnClick = [this, command] {
            AlignSelection(controller_, command);
            // Mirror runs after aligning so the controls show the moved selection.
            Mirror();
        };
    }
    Panel5->AddToDock(dock);

    // Stacking order and fit to grid on the standard toolbar.
    ZB1 = button(form_.Panel2, QStringLiteral("ZB1"), 53096, 0, drawn([](QPainter &p) {
        p.drawRect(1, 6, 8, 8);
        p.fillRect(6, 1, 9, 9, Qt::black);
    }));
    ZB2 = button(form_.Panel2, QStringLiteral("ZB2"), 53097, 0, drawn([](QPainter &p) {
        p.fillRect(1, 6, 9, 9, Qt::black);
        p.fillRect(6, 1, 9, 9, Qt::white);
        p.drawRect(6, 1, 8, 8);
    }));
    GB3 = button(form_.Panel2, QStringLiteral("GB3"), 53104, 0, drawn([](QPainter &p) {
        for (int i = 1; i < 16; i += 4)
            for (int j = 1; j < 16; j += 4)
                p.drawPoint(i, j);
        p.drawRect(5, 5, 4, 4);
    }));
    ZB1->OnClick = [this] { BringToFront(controller_); };
    ZB2->OnClick = [this] { SendToBack(controller_); };
    GB3->OnClick = [this] { FitToGrid(controller_); };

    // Delete and stacking order in the edit menu.
    N27 = form_.EditMenu->addAction(GetResourceText(53169));
    N27->setObjectName(QStringLiteral("N27"));
    N27->setShortcut(QKeySequence(Qt::Key_Delete));
    N27->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(N27, &QAction::triggered, &form_, [this] { DeleteSelection(controller_); });
    // The object's editor, as the object pop-up's "Редактор...".
    form_.EditMenu->addSeparator();
    N36 = form_.EditMenu->addAction(GetResourceText(53171));
    N36->setObjectName(QStringLiteral("N36"));
    QObject::connect(N36, &QAction::triggered, &form_, [this] { form_.N6Click(); });
    form_.EditMenu->addSeparator();
    // The menu items reuse the glyphs of ZB1 and ZB2 as their icons.
    N32 = form_.EditMenu->addAction(QIcon(ZB1->Glyph()), GetResourceText(53174));
    N32->setObjectName(QStringLiteral("N32"));
    QObject::connect(N32, &QAction::triggered, &form_, [this] { BringToFront(controller_); });
    N33 = form_.EditMenu->addAction(QIcon(ZB2->Glyph()), GetResourceText(53175));
    N33->setObjectName(QStringLiteral("N33"));
    QObject::connect(N33, &QAction::triggered, &form_, [this] { SendToBack(controller_); });

    // The toolbars' items of the toolbars menu.
    const auto toolbarItem = [this](const QString &name, int textId, reports::TfrToolBar *bar) {
        QAction *a = form_.N37->addAction(GetResourceText(textId));
        a->setObjectName(name);
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &form_, [bar](bool on) { bar->SetBarVisible(on); });
        // Each time the menu opens, the check mark is read back from the bar, so it shows the
        // bar's current visibility rather than the last click.
        QObject::connect(form_.N37, &QMenu::aboutToShow, a, [a, bar] { a->setChecked(bar->GetBarVisible()); });
    };
    toolbarItem(QStringLiteral("Pan1"), 53180, Panel1);
    toolbarItem(QStringLiteral("Pan3"), 53182, Panel3);
    toolbarItem(QStringLiteral("Pan5"), 53185, Panel5);

    // The line-style panel, under StB1 when first opened.
    LinePanel = new QWidget(client);
    LinePanel->setObjectName(QStringLiteral("LinePanel"));
    LinePanel->setAutoFillBackground(true);
    // 6 * 22 + 4 = 136 pixels: six 22-pixel buttons starting at y 2, with a 2-pixel margin below.
    LinePanel->resize(30, 6 * 22 + 4);
    const Qt::PenStyle styles[6] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                    Qt::SolidLine};
    for (int i = 0; i < 6; ++i) {
        // The six styles use the consecutive codes fcLineStyle to fcLineStyle + 5; the sixth is
        // drawn as a double line.
        LineStyles[i] = button(LinePanel, QStringLiteral("frSpeedButton%1").arg(i + 1), 0, fcLineStyle + i,
                               drawn([i, &styles](QPainter &p) {
                                   p.setPen(QPen(Qt::black, 1, styles[i]));
                                   p.drawLine(1, 7, 14, 7);
                                   if (i == 5)
                                       p.drawLine(1, 9, 14, 9);
                               }));
        LineStyles[i]->move(4, 2 + 22 * i);
        LineStyles[i]->OnClick = [this, b = LineStyles[i]] {
            // The panel is hidden before the style is applied.
            LinePanel->hide();
            DoClick(b);
        };
    }
    LinePanel->hide();
    StB1->OnClick = [this] { LineStyleButtonClick(); };

    // The colour drop-down the three colour buttons share.
    ColorDropDown = new TColorSelector(client);
    ColorDropDown->hide();
    ColorDropDown->OnColorSelected = [this](TColorSelector &selector) {
        if (!ColorTarget)
            return;
        // The target's glyph is repainted in the new colour first; DoClick then takes the colour
        // from ColorDropDown->ChosenColor.
        PaintColorButton(ColorTarget, selector.ChosenColor);
        DoClick(ColorTarget);
    };
    for (TfrSpeedButton *b : {ClB1, ClB2, ClB3}) {
        PaintColorButton(b, 0);
        b->OnClick = [this, b] { ColorButtonClick(b); };
    }

    // The boxes apply on a choice from the list, Enter (the keys) and, for
    // the font box, its own click.
    C2->OnClick = [this] {
        FormatInput in;
        in.Text = C2->currentText();
        DoClick(fcFontName, in);
    };
    // A double click on the font box opens the font editor the designer
    // installed for the selected object.
    C2->OnDblClick = [this] {
        const std::vector<TfrView *> selected = controller_.SelectedObjects();
        reports::EditorHooks &hooks = controller_.Report().Library().Editors;
        if (!selected.empty() && hooks.Font)
            hooks.Font(selected.front());
    };
    QObject::connect(C3, qOverload<int>(&QComboBox::activated), &form_, [this](int) { applyBox(C3, fcFontSize); });
    QObject::connect(C4, qOverload<int>(&QComboBox::activated), &form_, [this](int) { applyBox(C4, fcFrameWidth); });
}

void TfrFormattingBars::applyBox(TfrComboBox *box, int code)
{
    FormatInput in;
    in.Text = box->currentText();
    DoClick(code, in);
}

void TfrFormattingBars::PaintColorButton(TfrSpeedButton *b, std::uint32_t color)
{
    // The glyph style depends on which button this is: ClB1 is fill, ClB3 is frame, and any other
    // button (ClB2) is font.
    const int style = b == ClB1 ? cgFill : b == ClB3 ? cgFrame : cgFont;
    b->SetGlyph(QPixmap::fromImage(ColorButtonPicture(style, color)));
}

void TfrFormattingBars::ColorButtonClick(TfrSpeedButton *b)
{
    LinePanel->hide();
    // Through the screen: the button's toolbar may float in a window of its own.
    const QPoint at = ColorDropDown->parentWidget()->mapFromGlobal(b->mapToGlobal(QPoint(0, 26)));
    // A second click on the same button, with the drop-down still at that x, toggles it; otherwise
    // the drop-down moves under the new button and shows.
    if (ColorDropDown->x() == at.x() && ColorTarget == b) {
        ColorDropDown->setVisible(!ColorDropDown->isVisible());
    } else {
        ColorDropDown->move(at);
        ColorDropDown->show();
    }
    ColorDropDown->raise();
    ColorTarget = b;
    // The colour is read back from the button's own glyph, so the picture is where each button
    // keeps its current colour.
    ColorDropDown->SetColor(ColorOfGlyph(b->Glyph().toImage()));
}

void TfrFormattingBars::LineStyleButtonClick()
{
    ColorDropDown->hide();
    if (!linePanelPlaced_) {
        LinePanel->move(LinePanel->parentWidget()->mapFromGlobal(StB1->mapToGlobal(QPoint(0, 26))));
        linePanelPlaced_ = true;
    }
    // Each click on StB1 toggles the panel; it keeps its first position on later openings.
    LinePanel->setVisible(!LinePanel->isVisible());
    LinePanel->raise();
}

void TfrFormattingBars::DoClick(TfrSpeedButton *sender)
{
    const int code = sender->property("tag").toInt();
    // Highlight does not use FormatInput. The selection's current highlight is edited by the
    // EditHighlight callback and applied only when that callback returns true.
    if (code == fcHighlight) {
        HighlightChoice choice = HighlightOfSelection(controller_);
        if (EditHighlight && EditHighlight(choice))
            ApplyHighlight(controller_, choice);
        return;
    }
    FormatInput in;
    // Down comes from every button; the colour is added only for the three colour buttons.
    in.Down = sender->Down();
    if (sender == ClB1 || sender == ClB2 || sender == ClB3)
        in.Color = ColorDropDown->ChosenColor;
    if (code == fcVerticalAlign)
        in.VerticalAlign = AlB[4]->Down() ? 8 : AlB[6]->Down() ? 16 : 0;
    DoClick(code, in);
}

void TfrFormattingBars::DoClick(int code, const FormatInput &input)
{
    // Set by Mirror, so the SetDown and setText calls it makes are not applied back to the
    // objects.
    if (UpdatingControls)
        return;
    // The controls keep what the user set (several objects show no common
    // value); only the frame's all/none buttons show the result again.
    applying_ = true;
    reportdesigner::DoClick(controller_, code, input);
    applying_ = false;
    // Focus returns to the form so that keys go back to the designer instead of a box.
    form_.setFocus();
    if (code == fcFrameAll || code == fcFrameNone)
        Mirror();
}

void TfrFormattingBars::UpdateToolbar()
{
    const TfrPage *page = controller_.ShownPage();
    // A missing ClipboardHasObjects callback counts as an empty clipboard.
    const unsigned kind = SelectionKind(controller_, ClipboardHasObjects && ClipboardHasObjects());
    const ToolbarAvailability a = ToolbarFor(kind, page && page->PageType == 0);
    for (TfrSpeedButton *b : FrB)
        b->setEnabled(a.Frame);
    for (QWidget *w : {static_cast<QWidget *>(ClB1), static_cast<QWidget *>(ClB3), static_cast<QWidget *>(C4),
                       static_cast<QWidget *>(StB1)})
        w->setEnabled(a.Frame);
    for (QWidget *w : {static_cast<QWidget *>(ClB2), static_cast<QWidget *>(C2), static_cast<QWidget *>(C3)})
        w->setEnabled(a.Text);
    for (TfrSpeedButton *b : FnB)
        b->setEnabled(a.Text);
    for (TfrSpeedButton *b : AlB)
        b->setEnabled(a.Text);
    // The highlight needs its dialog.
    HlB1->setEnabled(a.Text && EditHighlight != nullptr);
    // Stacking needs both the selection's Order flag and MoveObject; fit to grid needs only Order.
    const bool order = a.Order && controller_.Available(DesignerCommand::MoveObject);
    ZB1->setEnabled(order);
    ZB2->setEnabled(order);
    N32->setEnabled(order);
    N33->setEnabled(order);
    GB3->setEnabled(a.Order);
    N27->setEnabled(a.CutCopyDelete && controller_.Available(DesignerCommand::DeleteObject));
    N36->setEnabled(a.Edit);
}

void TfrFormattingBars::Mirror()
{
    // applying_ is set only while DoClick applies, so notifications raised during the apply cannot
    // overwrite what the user has just set.
    if (applying_)
        return;
    UpdatingControls = true;
    ColorDropDown->hide();
    LinePanel->hide();
    UpdateToolbar();
    const ToolbarMirror m = MirrorSelection(controller_);
    // The text is left alone when it already matches. A listed text selects its item; any other is
    // written into the edit, so a size of 13, which is not among C3's items, appears as edit text.
    const auto setText = [](QComboBox *box, const QString &text) {
        if (box->currentText() == text)
            return;
        const QSignalBlocker block(box);
        const int at = box->findText(text);
        if (at >= 0)
            box->setCurrentIndex(at);
        else
            box->setEditText(text);
    };
    // Frame lines, width and fill are shown for one or several objects; the frame colour is shown
    // only for a single object.
    if (m.Single || m.Several) {
        for (int i = 0; i < 4; ++i)
            FrB[i]->SetDown(m.FrameLines[i]);
        setText(C4, m.FrameWidth);
        PaintColorButton(ClB1, m.FillColor);
        if (m.Single)
            PaintColorButton(ClB3, m.FrameColor);
    }
    if (m.Single && m.Text) {
        PaintColorButton(ClB2, m.FontColor);
        setText(C2, m.FontName);
        setText(C3, m.FontSize);
    } else if (m.Several) {
        setText(C2, QString());
        setText(C3, QString());
    }
    if (m.Text) {
        FnB[0]->SetDown(m.Bold);
        FnB[1]->SetDown(m.Italic);
        FnB[2]->SetDown(m.Underline);
        AlB[3]->SetDown(m.VerticalText);
        const int horizontal[4] = {0, 1, 2, 7};
        // HorizontalAlign & 3 selects from 0, 1, 2 and 7, so 3 presses AlB[7], the justify button.
        AlB[horizontal[m.HorizontalAlign & 3]]->SetDown(true);
        if (m.Several) {
            // For several objects the vertical group is left with no button down: AllowAllUp is
            // switched on only around releasing AlB[4], then switched off again.
            AlB[4]->SetAllowAllUp(true);
            AlB[4]->SetDown(false);
            AlB[4]->SetAllowAllUp(false);
        } else if (m.VerticalAlign >= 0) {
            // A negative VerticalAlign leaves the buttons as they are; 8 presses AlB[4], 16
            // presses AlB[6], and any other value presses AlB[5].
            AlB[m.VerticalAlign == 8 ? 4 : m.VerticalAlign == 16 ? 6 : 5]->SetDown(true);
        }
    }
    form_.setFocus();
    UpdatingControls = false;
}

void TfrFormattingBars::SetGridShow(bool on)
{
    form_.GB1->SetDown(on);
    form_.Settings.GridShow = on;
    controller_.Options().GridShow = on;
    form_.RepaintPage(10000, QRegion());
}

bool TfrFormattingBars::KeyDown(QKeyEvent *event)
{
    const unsigned mods = controllerModifiers(event->modifiers());
    KeyContext context;
    context.SelectedCount = static_cast<int>(controller_.SelectedObjects().size());
    const TfrPage *page = controller_.ShownPage();
    context.ReportPage = page && page->PageType == 0;
    const auto inBox = [](QComboBox *box) {
        return box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus());
    };
    context.InSizeBox = inBox(C3);
    context.InWidthBox = inBox(C4);
    // True while any mouse button is held down.
    context.ButtonPressed = QApplication::mouseButtons() != Qt::NoButton;
    const KeyAction action = ClassifyKey(event->key(), mods, context);
    const auto call = [](const std::function<void()> &f) {
        if (f)
            f();
        // Returns whether a handler was set; a missing handler leaves the key unhandled, so it
        // continues on to its widget.
        return f != nullptr;
    };
    const auto toggleButton = [this](TfrSpeedButton *b) {
        // The button is flipped and then clicked, so the shortcut acts exactly like a press of the
        // button.
        b->SetDown(!b->Down());
        DoClick(b);
    };
    QScrollBar *vertical = form_.ScrollBox1->verticalScrollBar();
    switch (action.Command) {
    case KeyCommand::None:
        return false;
    case KeyCommand::Escape:
        // Escape cancels the controller's operation, returns to the select tool, clears the
        // pointer state and the selection, and then repaints and notifies the form.
        controller_.KeyPress(Qt::Key_Escape, mods);
        controller_.ChooseTool(ToolSelect);
        form_.ToolChanged(ToolSelect);
        controller_.PointerLeave();
        controller_.MouseMove(QPoint(0, 0), NoModifier);
        controller_.UnselectAll();
        form_.RepaintPage(10000, QRegion());
        form_.OverlayChanged();
        form_.SelectionChanged();
        return true;
    case KeyCommand::ShowInspector:
        return call(OnShowInspector);
    case KeyCommand::ApplyBox:
        // Enter applies the size box when it has focus and the frame width box otherwise.
        applyBox(context.InSizeBox ? C3 : C4, context.InSizeBox ? fcFontSize : fcFrameWidth);
        return true;
    case KeyCommand::FieldsWindow:
        return call(OnFieldsWindow);
    case KeyCommand::Delete:
        DeleteSelection(controller_);
        return true;
    case KeyCommand::EditObject:
    case KeyCommand::TextEditor:
        if (TfrView *v = controller_.SelectedObjects().front())
            form_.EditObject(*v, action.Command == KeyCommand::TextEditor);
        return true;
    case KeyCommand::FrameWidthDigit: {
        // The digit goes into C4's edit with signals blocked and is then applied, so a 3 sets the
        // frame width "3".
        const QSignalBlocker block(C4);
        C4->setEditText(QString::number(action.Digit));
        applyBox(C4, fcFrameWidth);
        return true;
    }
    case KeyCommand::FrameAll:
        DoClick(FrB[4]);
        return true;
    case KeyCommand::FrameNone:
        DoClick(FrB[5]);
        return true;
    case KeyCommand::ToggleGrid:
        SetGridShow(!form_.Settings.GridShow);
        return true;
    case KeyCommand::Bold:
        toggleButton(FnB[0]);
        return true;
    case KeyCommand::Italic:
        toggleButton(FnB[1]);
        return true;
    case KeyCommand::Underline:
        toggleButton(FnB[2]);
        return true;
    case KeyCommand::Cut:
        return call(OnCut);
    case KeyCommand::Copy:
        return call(OnCopy);
    case KeyCommand::Paste:
        return call(OnPaste);
    case KeyCommand::ScrollUp:
        // Page keys scroll the design area by 200 scroll units.
        vertical->setValue(vertical->value() - 200);
        return true;
    case KeyCommand::ScrollDown:
        vertical->setValue(vertical->value() + 200);
        return true;
    case KeyCommand::Move:
    case KeyCommand::Resize:
    case KeyCommand::Nearest:
        // The arrows of a box being typed in stay its own.
        if (context.InSizeBox || context.InWidthBox)
            return false;
        // Nearest steps the selection to its nearest neighbour; Move and Resize nudge it, and the
        // Resize flag selects resizing.
        if (action.Command == KeyCommand::Nearest) {
            StepToNearest(controller_, action.Arrow, action.Alt);
            return true;
        }
        NudgeSelection(controller_, action.Arrow, action.Command == KeyCommand::Resize);
        return true;
    }
    return false;
}

} // namespace reportdesigner
