// The style tool bars and the style panel of the selection. Each control
// edits one field of the map control's object template, which new objects
// take their style from, and passes it to the selected objects. The size,
// scale, width, pen-mode and fill popups are shared with the layer, label
// and new-label dialogs: FStyleTarget says for whom a popup was opened.

#include "app/FTolvane.h"

#include "dialogs/DialogSeams.h"
#include "app/FormControls.h"
#include "app/HostHooks.h"
#include "mapdata/MapFunctions.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PainterCanvas.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// Calls a handler with the key of every key release in an edit: the style
// edits act when Enter is released in them, not on every change. Once a
// value is applied, the undo and redo keys undo and redo the change of the
// map (the window's actions), not the typing in the edit; typing again gives
// them back to the edit.
class KeyUpFilter : public QObject {
public:
    // The filter is parented to the edit, so it is deleted along with the edit. textEdited fires
    // only on user typing, not on setText, so filling the edits from ShowStylePanel does not hand
    // the undo keys back.
    KeyUpFilter(QLineEdit *edit, std::function<void(int)> handler, QAction *undo, QAction *redo)
        : QObject(edit), handler_(std::move(handler)), undo_(undo), redo_(redo)
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { applied_ = false; });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The handler is called for every key release. The release is not consumed, so the
            // edit still sees it.
            handler_(key);
            // The edit counts as applied after Enter whether or not the handler took the value,
            // for instance when the text was empty.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                applied_ = true;
            return false;
        }
        // Before a value is applied, and for any other event, the edit keeps its own behaviour.
        if (!applied_ || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Undo and redo are the platform's standard sequences. connectStyleToolBars passes N28 and
        // N29 as the actions.
        QAction *action = key->matches(QKeySequence::Undo) ? undo_ : key->matches(QKeySequence::Redo) ? redo_ : nullptr;
        if (!action)
            return false;
        // The edit does not take the key for itself: the window's shortcut
        // acts, or, where the key still reaches the edit, the action here.
        event->ignore();
        // An ignored ShortcutOverride lets the shortcut system fire the window's action. A
        // KeyPress that still reaches the edit triggers the action here. Returning true keeps the
        // edit's own undo from running in both cases.
        if (type == QEvent::KeyPress)
            action->trigger();
        return true;
    }

private:
    std::function<void(int)> handler_;
    QAction *undo_, *redo_;
    bool applied_ = false;
};

bool isEnter(int key)
{
    // Both the main Return key and the keypad Enter key count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The integer a popup item carries in its hint (or caption), "&" removed.
int itemValue(const QString &text)
{
    // For example, "&12 " gives 12 and "abc" gives 0. A value that cannot be read is always 0.
    bool ok = false;
    const int v = QString(text).remove(u'&').trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A scale denominator as the dialogs' edits show it: empty for none.
QString scaleText(int n)
{
    // For example, 0 gives "" and 25000 gives "25000".
    return n == 0 ? QString() : QString::number(n);
}

// Opens a popup at the lower left corner of a control, in screen
// coordinates.
void popupBelow(QMenu *menu, const QWidget *control)
{
    // The popup opens just under the control's bottom edge, aligned with its left side.
    menu->popup(control->mapToGlobal(QPoint(0, control->height())));
}

} // namespace

// ---------------------------------------------------------------------------
// Colour samples

int TTolvane::ShapeColor(const QWidget *shape)
{
    // The colour lives in the widget's dynamic property. A widget never passed to SetShapeColor
    // reads as 0.
    return shape->property("tolvaneColor").toInt();
}

void TTolvane::SetShapeColor(QWidget *shape, int colour)
{
    // The integer is kept as is for ShapeColor; only the style sheet needs it split into red,
    // green and blue.
    const auto c = static_cast<platform::gdi::Color>(colour);
    shape->setProperty("tolvaneColor", colour);
    const QColor q(platform::gdi::redOf(c), platform::gdi::greenOf(c), platform::gdi::blueOf(c));
    shape->setStyleSheet(QStringLiteral("background-color: %1;").arg(q.name()));
}

// ---------------------------------------------------------------------------
// Wiring

void TTolvane::connectStyleToolBars()
{
    // The draw button starts out holding the polygon item.
    SetDrawKind(nDrawPolygon);
    auto keyUp = [this](QLineEdit *edit, void (TTolvane::*handler)(int)) {
        // Every style edit gets N28 and N29 as its undo and redo actions. The filter's parent is
        // the edit, so this new is not left unowned.
        new KeyUpFilter(edit, [this, handler](int key) { (this->*handler)(key); }, N28, N29);
    };
    auto click = [this](QToolButton *button, void (TTolvane::*handler)()) {
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    keyUp(EditText, &TTolvane::EditTextKeyUp);
    keyUp(EditFont, &TTolvane::EditFontKeyUp);
    keyUp(EditSize, &TTolvane::EditSizeKeyUp);
    keyUp(EditRotate, &TTolvane::EditRotateKeyUp);
    keyUp(EditTextScale, &TTolvane::EditTextScaleKeyUp);
    keyUp(EditSymbol, &TTolvane::EditSymbolKeyUp);
    keyUp(EditFStyle, &TTolvane::EditFStyleKeyUp);
    keyUp(edSizeSymbol, &TTolvane::edSizeSymbolKeyUp);
    keyUp(edPenWidth, &TTolvane::edPenWidthKeyUp);
    click(SpeedButton12, &TTolvane::SpeedButton12Click);
    click(SBTextColor, &TTolvane::SBTextColorClick);
    click(SBBgTextColor, &TTolvane::SBBgTextColorClick);
    click(SBSize, &TTolvane::SBSizeClick);
    click(SpeedButton16, &TTolvane::SpeedButton16Click);
    click(SpeedButton17, &TTolvane::SpeedButton17Click);
    click(SBScale2, &TTolvane::SBScale2Click);
    click(tbBrushText, &TTolvane::tbBrushTextClick);
    click(tbTextBold, &TTolvane::tbTextBoldClick);
    // Italic and underline share the bold handler because it rebuilds the whole FontStyle from all
    // three buttons.
    click(tbTextItalic, &TTolvane::tbTextBoldClick);
    click(tbTextUnderline, &TTolvane::tbTextBoldClick);
    click(SpeedButton13, &TTolvane::SpeedButton13Click);
    click(SpeedButton21, &TTolvane::SpeedButton21Click);
    click(SpeedButton22, &TTolvane::SpeedButton22Click);
    click(SpeedButton23, &TTolvane::SpeedButton23Click);
    click(SpeedButton28, &TTolvane::SpeedButton28Click);
    click(tbBrushSymbol, &TTolvane::tbBrushSymbolClick);
    click(SpeedButton3, &TTolvane::SpeedButton3Click);
    click(SpeedButton7, &TTolvane::SpeedButton7Click);
    click(SpeedButton2, &TTolvane::SpeedButton2Click);
    click(SpeedButton4, &TTolvane::SpeedButton4Click);
    click(SpeedButton5, &TTolvane::SpeedButton5Click);
    click(SBLineColorShow, &TTolvane::SBLineColorShowClick);
    click(SBBgColorShow, &TTolvane::SBBgColorShowClick);
    click(SpeedButton10, &TTolvane::SpeedButton10Click);
    // All six colour samples start white until a selection or a choice sets them.
    for (QWidget *shape : {static_cast<QWidget *>(ShapeTextColor), static_cast<QWidget *>(ShapeGgTextColor),
                           static_cast<QWidget *>(sSymbolColor), static_cast<QWidget *>(sSymbolBgColor),
                           static_cast<QWidget *>(sPenColor), static_cast<QWidget *>(sBrushColor)})
        SetShapeColor(shape, 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Drawing kinds and vertex switches

void TTolvane::SetDrawKind(QAction *item)
{
    // The button shows the item it holds, as a tool button given a menu item
    // takes its caption and hint.
    FDrawKind = item;
    // The button takes the item's caption and hint, so it always shows the kind that drawing will
    // use.
    pbCosmetic->setText(item->text());
    app::setHint(pbCosmetic, app::hintOf(item));
}

void TTolvane::nDrawPointClick(QAction *Sender)
{
    SetDrawKind(Sender);
    // Choosing a kind also turns the draw tool on.
    pbDraw->setChecked(true);
}

void TTolvane::pbCosmeticClick()
{
    pbDraw->setChecked(true);
}

// The checked items toggle themselves; the edit tool reads them.
void TTolvane::nPointInsClick() {}
void TTolvane::nPointDelClick() {}

// ---------------------------------------------------------------------------
// Popup items

namespace {

// Stores the template as it is now in the selected objects, for the fields
// named, and redraws.
void apply(TTolvane &w, std::initializer_list<Byte> ops)
{
    // The numbers pick template fields. At this file's call sites: 0 text, 1 font name, 2 size, 3
    // font style, 4 text colour, 5 background colour, 6 rotation, 7 scale, 8 transparency, 9 pen
    // width, 10 point style, 11 pen colour, 12 brush colour, 13 pen style, 14 brush style, 15
    // symbol, 16 and 17 arrow ends.
    w.MapImage->ApplyStyleToSelection(std::vector<Byte>(ops));
    w.RedrawMap();
}

dialogs::StyleDialog *targetDialog(const TTolvane &w, const QString &target)
{
    // The match is on prefixes, so "LayerScaleMin" and "LabelTextScale" reach the layer and label
    // dialogs. "NewLabel…" does not start with "Label", so the order of the last two tests makes
    // no difference. "Text" and "Symbol" give null.
    if (target.startsWith(u"Layer"))
        return w.Services().dialogSeams().styleDialog(dialogs::StyleDialogKind::Layer);
    if (target.startsWith(u"NewLabel"))
        return w.Services().dialogSeams().styleDialog(dialogs::StyleDialogKind::NewLabel);
    if (target.startsWith(u"Label"))
        return w.Services().dialogSeams().styleDialog(dialogs::StyleDialogKind::Label);
    return nullptr;
}

} // namespace

void TTolvane::MenuItem18Click(QAction *Sender)
{
    // The arrow kind comes from the item's hint. ShowStylePanel then redraws the arrow samples.
    MapImage->Store().Template().ArrowStart = itemValue(app::hintOf(Sender));
    apply(*this, {16});
    ShowStylePanel();
}

void TTolvane::MenuItem33Click(QAction *Sender)
{
    MapImage->Store().Template().ArrowEnd = itemValue(app::hintOf(Sender));
    apply(*this, {17});
    ShowStylePanel();
}

void TTolvane::NF1Click(QAction *Sender)
{
    // Font size items carry their value in the caption, not in the hint.
    SetFontSize(itemValue(Sender->text()));
}

void TTolvane::NSelectZoomClick(QAction *Sender)
{
    SetTextScale(itemValue(app::hintOf(Sender)));
}

void TTolvane::NSelectWidth(QAction *Sender)
{
    const QString hint = app::hintOf(Sender);
    // A hint that cannot be read, whether by the default or by an exception, gives 0.01 mm.
    double v = 0.01;
    try {
        v = MapFunctions::TextToFloat(hint, 0.01);
    } catch (const std::exception &) {
        v = 0.01;
    }
    // Only "Layer" and "Text" are served; SpeedButton3Click sets "Text" before the popup opens.
    // Any other target leaves everything unchanged.
    if (FStyleTarget == u"Layer") {
        SetLayerPenWidth(v);
    } else if (FStyleTarget == u"Text") {
        edPenWidth->setText(hint);
        // Millimetres are stored in hundredths: "0.35" becomes 35.
        MapImage->Store().Template().PenWidth = platform::roundToInt(v * 100);
        apply(*this, {9});
    }
}

void TTolvane::nPenMode4Click(QAction *Sender)
{
    SetLayerPenMode(itemValue(app::hintOf(Sender)));
}

void TTolvane::NStylePlanClick(QAction *Sender)
{
    SetFillStyle(itemValue(app::hintOf(Sender)));
}

// ---------------------------------------------------------------------------
// Delivering a popup's choice

void TTolvane::SetFontSize(int size)
{
    TTextRecord &t = MapImage->Store().Template();
    // The dialog targets get the size as text. The tool bar targets also write FontSize and apply
    // it to the selection.
    if (FStyleTarget == u"Layer" || FStyleTarget == u"Label" || FStyleTarget == u"NewLabel") {
        if (dialogs::StyleDialog *d = targetDialog(*this, FStyleTarget))
            d->SetFontSize(QString::number(size));
    } else if (FStyleTarget == u"Text" || FStyleTarget == u"Symbol") {
        (FStyleTarget == u"Text" ? EditSize : edSizeSymbol)->setText(QString::number(size));
        // Text and symbols share FontSize, so the field applied is the same for either edit.
        t.FontSize = size;
        apply(*this, {2});
    }
}

void TTolvane::SetTextScale(int denominator)
{
    TTextRecord &t = MapImage->Store().Template();
    dialogs::StyleDialog *d = targetDialog(*this, FStyleTarget);
    // These are exact names. A plain "Layer" target matches none of them and does nothing.
    if (FStyleTarget == u"LayerTextScale" || FStyleTarget == u"LabelTextScale" ||
        FStyleTarget == u"NewLabelTextScale") {
        if (d)
            d->SetFontScale(scaleText(denominator));
    } else if (FStyleTarget == u"LayerScaleMin") {
        if (d)
            d->SetScaleMin(scaleText(denominator));
    } else if (FStyleTarget == u"LayerScaleMax") {
        if (d)
            d->SetScaleMax(scaleText(denominator));
    } else if (FStyleTarget == u"Text" || FStyleTarget == u"Symbol") {
        (FStyleTarget == u"Text" ? EditTextScale : edSymbolScale)->setText(QString::number(denominator));
        // Text and symbols share TextScale as well.
        t.TextScale = denominator;
        apply(*this, {7});
    }
}

void TTolvane::SetTextRotation(int step, double value)
{
    // Step 1 adds 45 and step 2 subtracts 45; any other step keeps the value and only normalises
    // it. For example, 350 with step 1 gives 395 and then 35, and 0 with step 2 gives -45 and then
    // 315.
    if (step == 1)
        value += 45;
    else if (step == 2)
        value -= 45;
    // 360 itself stays.
    while (value > 360)
        value -= 360;
    while (value < 0)
        value += 360;
    if (FStyleTarget == u"Text") {
        // The tool bar and template keep whole degrees, while the dialogs get the unrounded value
        // as text.
        const int rotate = platform::roundToInt(value);
        EditRotate->setText(QString::number(rotate));
        MapImage->Store().Template().Rotate = rotate;
        apply(*this, {6});
    } else if (FStyleTarget == u"Layer" || FStyleTarget == u"Label" || FStyleTarget == u"NewLabel") {
        if (dialogs::StyleDialog *d = targetDialog(*this, FStyleTarget))
            d->SetFontRotate(platform::floatToStr(value));
    }
}

void TTolvane::SetTextBackground(bool on)
{
    // Only the tool bars' targets change the template; dialog targets are ignored here.
    if (FStyleTarget != u"Text" && FStyleTarget != u"Symbol")
        return;
    // A checked background button stores 1 and an unchecked one stores 0.
    MapImage->Store().Template().Transparent = on ? 1 : 0;
    apply(*this, {8});
}

void TTolvane::SetLayerPenWidth(double width)
{
    // The layer dialog is used whatever FStyleTarget says. The width is rounded to two decimals
    // before it is shown.
    if (dialogs::StyleDialog *d = targetDialog(*this, QStringLiteral("Layer"))) {
        d->SetPenWidth(MapFunctions::RoundValue(width, 0, 2, true).toString());
        d->DrawLineSample();
    }
}

void TTolvane::SetLayerPenMode(int code)
{
    if (FStyleTarget != u"Layer")
        return;
    const int layer = ShownLayerIndex();
    if (!ValidLayer(layer))
        return;
    // The pen mode goes straight into the shown layer's project record, cast to Byte. The dialog
    // only shows the caption.
    MapImage->Store().Project().Layers[static_cast<size_t>(layer)].PenMode = static_cast<Byte>(code);
    if (dialogs::StyleDialog *d = targetDialog(*this, FStyleTarget))
        d->ShowPenModeCaption(code);
}

void TTolvane::SetFillStyle(int code)
{
    dialogs::StyleDialog *d = targetDialog(*this, FStyleTarget);
    if (!d)
        return;
    // For a layer the code is not passed on; the dialog just redraws its fill sample from its own
    // state.
    if (FStyleTarget == u"Layer") {
        d->DrawFillSample();
    } else if (FStyleTarget == u"Label" || FStyleTarget == u"NewLabel") {
        d->SetBackgroundStyle(code);
        d->DrawBackgroundSample();
    }
}

// ---------------------------------------------------------------------------
// ToolBarText

void TTolvane::EditTextKeyUp(int key)
{
    if (!isEnter(key))
        return;
    // Whole: the objects keep what they can of it, and say what not.
    MapImage->Store().Template().Text = EditText->text();
    apply(*this, {0});
}

void TTolvane::EditFontKeyUp(int key)
{
    if (!isEnter(key) || EditFont->text().trimmed().isEmpty())
        return;
    // Font names are cut to 69 characters wherever they are stored in the template.
    MapImage->Store().Template().FontName = EditFont->text().left(69);
    apply(*this, {1});
}

void TTolvane::SpeedButton12Click()
{
    platform::FontChoice font;
    font.name = EditFont->text();
    font.size = MapFunctions::TextToInt(EditSize->text());
    font.color = ShapeColor(ShapeTextColor);
    // A cancelled font dialog leaves the edits, the sample and the template untouched.
    if (!platform::answers().chooseFont(font))
        return;
    EditFont->setText(font.name);
    EditSize->setText(QString::number(font.size));
    SetShapeColor(ShapeTextColor, font.color);
    TTextRecord &t = MapImage->Store().Template();
    t.FontName = font.name.left(69);
    t.FontSize = font.size;
    t.TextColor = font.color;
    // One apply carries the font name, size and colour together.
    apply(*this, {1, 2, 4});
}

void TTolvane::SBTextColorClick()
{
    int colour = ShapeColor(ShapeTextColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(ShapeTextColor, colour);
    MapImage->Store().Template().TextColor = colour;
    apply(*this, {4});
}

void TTolvane::SBBgTextColorClick()
{
    int colour = ShapeColor(ShapeGgTextColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(ShapeGgTextColor, colour);
    MapImage->Store().Template().BgTextColor = colour;
    apply(*this, {5});
}

void TTolvane::SBSizeClick()
{
    // The "Text" target makes the chosen size go to EditSize and the template through SetFontSize.
    FStyleTarget = QStringLiteral("Text");
    popupBelow(PMenuSize, EditSize);
}

void TTolvane::EditSizeKeyUp(int key)
{
    if (!isEnter(key) || EditSize->text().trimmed().isEmpty())
        return;
    try {
        MapImage->Store().Template().FontSize = MapFunctions::TextToInt(EditSize->text());
    } catch (const std::exception &) {
        return;
    }
    apply(*this, {2});
}

namespace {
// The rotation field's value; what cannot be read counts as 0.
double rotationOf(const QLineEdit *edit)
{
    // Text that cannot be read, whether by the default or by an exception, gives 0 degrees.
    try {
        return MapFunctions::TextToFloat(edit->text(), 0);
    } catch (const std::exception &) {
        return 0;
    }
}
} // namespace

void TTolvane::SpeedButton16Click()
{
    FStyleTarget = QStringLiteral("Text");
    // Steps of +45 degrees here and -45 degrees in SpeedButton17Click; the angle starts from what
    // the edit holds now.
    SetTextRotation(1, rotationOf(EditRotate));
}

void TTolvane::SpeedButton17Click()
{
    FStyleTarget = QStringLiteral("Text");
    SetTextRotation(2, rotationOf(EditRotate));
}

void TTolvane::EditRotateKeyUp(int key)
{
    if (!isEnter(key))
        return;
    // The angle is rounded to whole degrees: "12.6" becomes 13.
    MapImage->Store().Template().Rotate = platform::roundToInt(rotationOf(EditRotate));
    apply(*this, {6});
}

void TTolvane::SBScale2Click()
{
    FStyleTarget = QStringLiteral("Text");
    popupBelow(PMenuZoom, EditTextScale);
}

void TTolvane::EditTextScaleKeyUp(int key)
{
    if (!isEnter(key))
        return;
    try {
        // Unreadable text returns before anything is applied, so the template and the objects keep
        // their old scale.
        MapImage->Store().Template().TextScale = MapFunctions::TextToInt(EditTextScale->text());
    } catch (const std::exception &) {
        return;
    }
    apply(*this, {7});
}

void TTolvane::tbBrushTextClick()
{
    FStyleTarget = QStringLiteral("Text");
    SetTextBackground(tbBrushText->isChecked());
}

void TTolvane::tbTextBoldClick()
{
    // Each button adds its own decimal digit. Bold plus underline gives 101, and all three give
    // 111.
    MapImage->Store().Template().FontStyle = static_cast<std::int16_t>(
        (tbTextBold->isChecked() ? 1 : 0) + (tbTextItalic->isChecked() ? 10 : 0) +
        (tbTextUnderline->isChecked() ? 100 : 0));
    apply(*this, {3});
}

// ---------------------------------------------------------------------------
// ToolBarSymbol

void TTolvane::EditSymbolKeyUp(int key)
{
    if (!isEnter(key))
        return;
    const QString text = EditSymbol->text();
    // Empty or blank text stores the NUL character, which ShowStylePanel strips when it reads the
    // symbol back.
    MapImage->Store().Template().Symbol = text.trimmed().isEmpty() ? QChar(u'\0') : text.at(0);
    apply(*this, {15});
}

void TTolvane::SpeedButton13Click()
{
    QString font = EditFStyle->text();
    QChar symbol;
    // The dialog fills font and symbol in place. A false answer leaves everything as it was.
    if (!Services().dialogSeams().SelectSymbol(font, symbol))
        return;
    EditFStyle->setText(font);
    EditSymbol->setText(QString(symbol));
    MapImage->Store().Template().FontName = font.left(69);
    MapImage->Store().Template().Symbol = symbol;
    apply(*this, {1, 15});
}

void TTolvane::EditFStyleKeyUp(int key)
{
    if (!isEnter(key) || EditFStyle->text().trimmed().isEmpty())
        return;
    MapImage->Store().Template().FontName = EditFStyle->text().left(69);
    apply(*this, {1});
}

void TTolvane::SpeedButton21Click()
{
    int colour = ShapeColor(sSymbolColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(sSymbolColor, colour);
    // Symbol colours share TextColor and BgTextColor with text, so they apply the same fields, 4
    // and 5.
    MapImage->Store().Template().TextColor = colour;
    apply(*this, {4});
}

void TTolvane::SpeedButton22Click()
{
    int colour = ShapeColor(sSymbolBgColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(sSymbolBgColor, colour);
    MapImage->Store().Template().BgTextColor = colour;
    apply(*this, {5});
}

void TTolvane::SpeedButton23Click()
{
    FStyleTarget = QStringLiteral("Symbol");
    popupBelow(PMenuSize, edSizeSymbol);
}

void TTolvane::edSizeSymbolKeyUp(int key)
{
    if (!isEnter(key))
        return;
    try {
        // Unreadable text stops before apply; the symbol size shares FontSize with text.
        MapImage->Store().Template().FontSize = MapFunctions::TextToInt(edSizeSymbol->text());
    } catch (const std::exception &) {
        return;
    }
    apply(*this, {2});
}

void TTolvane::SpeedButton28Click()
{
    FStyleTarget = QStringLiteral("Symbol");
    popupBelow(PMenuZoom, edSymbolScale);
}

void TTolvane::tbBrushSymbolClick()
{
    FStyleTarget = QStringLiteral("Symbol");
    SetTextBackground(tbBrushSymbol->isChecked());
}

// ---------------------------------------------------------------------------
// ToolBarPoints

void TTolvane::edPenWidthKeyUp(int key)
{
    if (!isEnter(key))
        return;
    double mm = 0.01;
    try {
        // A width that cannot be read stops before apply, leaving the template's width.
        mm = MapFunctions::TextToFloat(edPenWidth->text(), 0.01);
    } catch (const std::exception &) {
        return;
    }
    MapImage->Store().Template().PenWidth = platform::roundToInt(mm * 100);
    apply(*this, {9});
}

void TTolvane::SpeedButton3Click()
{
    // The width popup is opened with the "Text" target so that NSelectWidth writes edPenWidth and
    // the template.
    FStyleTarget = QStringLiteral("Text");
    popupBelow(PMenuWidth, edPenWidth);
}

void TTolvane::SpeedButton7Click()
{
    const int n = Services().dialogSeams().SelectPointStyle(MapHost());
    // A negative answer means no style was chosen.
    if (n < 0)
        return;
    MapImage->Store().Template().PointStyle = n;
    apply(*this, {10});
    ShowStylePanel();
}

void TTolvane::SpeedButton2Click()
{
    // The arrow popups leave FStyleTarget as it is; their items are handled by MenuItem18Click and
    // MenuItem33Click alone.
    popupBelow(PMenuStyleArrowLeft, imgArrowFirst);
}

void TTolvane::SpeedButton4Click()
{
    popupBelow(PMenuStyleArrowRight, imgArrowLast);
}

void TTolvane::SpeedButton5Click()
{
    const int n = Services().dialogSeams().SelectLineStyle(MapHost());
    if (n < 0)
        return;
    MapImage->Store().Template().PenStyle = n;
    apply(*this, {13});
    ShowStylePanel();
}

void TTolvane::SBLineColorShowClick()
{
    int colour = ShapeColor(sPenColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(sPenColor, colour);
    MapImage->Store().Template().PenColor = colour;
    apply(*this, {11});
}

void TTolvane::SBBgColorShowClick()
{
    int colour = ShapeColor(sBrushColor);
    if (!platform::answers().chooseColor(colour))
        return;
    SetShapeColor(sBrushColor, colour);
    MapImage->Store().Template().BrushColor = colour;
    apply(*this, {12});
}

void TTolvane::SpeedButton10Click()
{
    const int n = Services().dialogSeams().SelectFillStyle(MapHost());
    if (n < 0)
        return;
    MapImage->Store().Template().BrushStyle = n;
    apply(*this, {14});
    ShowStylePanel();
}

// ---------------------------------------------------------------------------
// The style panel

namespace {

// A sample picture in 0.01 mm, cleared to white; draw gets the canvas, the
// picture's corners in its units (left, top, right, bottom) and its size in
// pixels.
void drawSample(QLabel *sample,
                const std::function<void(platform::gdi::Canvas &, const QRect &, int, int)> &draw)
{
    // The size is at least 1 by 1 pixel, even for a sample that has not been laid out yet.
    const int w = std::max(1, sample->width());
    const int h = std::max(1, sample->height());
    platform::gdi::Bitmap picture(w, h);
    if (draw) {
        platform::gdi::Canvas &canvas = picture.canvas();
        // With this map mode, one logical unit is 0.01 mm. The rectangle passed to draw is the
        // pixel area converted to those units.
        canvas.setMapMode(platform::gdi::MM_HIMETRIC);
        const QPoint topLeft = canvas.dpToLp(QPoint(0, 0));
        const QPoint bottomRight = canvas.dpToLp(QPoint(w, h));
        draw(canvas, QRect(QPoint(topLeft.x(), topLeft.y()), QPoint(bottomRight.x(), bottomRight.y())), w, h);
    }
    // A sample with no draw function is still replaced, by a blank picture. This clears what an
    // earlier style drew.
    sample->setPixmap(QPixmap::fromImage(picture.image()));
}

} // namespace

void TTolvane::ShowStylePanel()
{
    TMapVyk &map = *MapImage;
    // All three bars are hidden first, so at most one of them shows for the selection's common
    // kind.
    const Byte k = map.CommonSelectionKind();
    for (QToolBar *bar : {ToolBarText, ToolBarSymbol, ToolBarPoints})
        bar->hide();
    QToolBar *shown = nullptr;
    if (k == okText)
        shown = ToolBarText;
    else if (k == okSymbol)
        shown = ToolBarSymbol;
    else if (k == okPoint || k == okPoints || k == okLine || k == okPolygon || k == okOval || k == okCurve)
        shown = ToolBarPoints;
    // Other kinds, and a mixed selection, leave every bar hidden.
    if (!shown)
        return;
    shown->show();
    // With an empty selection the bar is shown, but its fields keep their last values.
    if (map.Selection().Entries.empty())
        return;
    // Reading the first selected object makes its record the template.
    const TSelObject first = map.Selection().Entries.front();
    TShpObject shape;
    map.ReadObject(first.Layer, first.Index, shape);
    const TTextRecord &t = map.Store().Template();

    if (k == okText) {
        EditText->setText(t.Text.trimmed());
        EditFont->setText(t.FontName.trimmed());
        EditSize->setText(QString::number(t.FontSize));
        EditRotate->setText(QString::number(t.Rotate));
        EditTextScale->setText(QString::number(t.TextScale));
        // The background button is checked only when Transparent is exactly 1.
        tbBrushText->setChecked(t.Transparent == 1);
        // The style buttons show the style's digits (1 bold, 10 italic,
        // 100 underline), so that a click changes only its own.
        tbTextBold->setChecked(t.FontStyle % 10 != 0);
        // For example, FontStyle 110 gives bold off, italic on and underline on.
        tbTextItalic->setChecked(t.FontStyle / 10 % 10 != 0);
        tbTextUnderline->setChecked(t.FontStyle / 100 % 10 != 0);
        SetShapeColor(ShapeTextColor, t.TextColor);
        SetShapeColor(ShapeGgTextColor, t.BgTextColor);
        return;
    }
    if (k == okSymbol) {
        // The NUL character stored for "no symbol" is removed, so the edit shows empty.
        EditSymbol->setText(QString(t.Symbol).trimmed().remove(QChar(u'\0')));
        EditFStyle->setText(t.FontName.trimmed());
        edSizeSymbol->setText(QString::number(t.FontSize));
        edSymbolScale->setText(QString::number(t.TextScale));
        tbBrushSymbol->setChecked(t.Transparent == 1);
        SetShapeColor(sSymbolColor, t.TextColor);
        SetShapeColor(sSymbolBgColor, t.BgTextColor);
        return;
    }

    // Pen width is kept in hundredths of a millimetre: 35 is shown as 0.35.
    edPenWidth->setText(platform::floatToStr(t.PenWidth / 100.0));
    SetShapeColor(sPenColor, t.PenColor);
    SetShapeColor(sBrushColor, t.BrushColor);
    using DrawFn = std::function<void(platform::gdi::Canvas &, const QRect &, int, int)>;
    DrawFn pointSample, lineSample, startSample, endSample;
    // Point style 0 leaves the sample blank.
    if (t.PointStyle > 0)
        pointSample = [this, &t](platform::gdi::Canvas &c, const QRect &r, int, int) {
            // The point is drawn at the centre of the sample's rectangle in logical units.
            const QPoint middle((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
            DrawStyledPoint(MapImage->Styles(), c, &middle, 1, t.PointStyle, t.PenColor, 0, 0, 1, 1, 0);
        };
    // Pen style 0 and pen style 33 leave the line sample blank.
    if (t.PenStyle > 0 && t.PenStyle != 33)
        lineSample = [this, &t](platform::gdi::Canvas &c, const QRect &r, int w, int h) {
            const int y = (r.top() + r.bottom()) / 2;
            // The line stops 5 units (0.05 mm) short of each side.
            const QPoint points[2] = {QPoint(r.left() + 5, y), QPoint(r.right() - 5, y)};
            DrawStyledLine(MapImage->Styles(), c, points, 2, t.PenStyle, t.PenColor, 0, 1, 1, 0, w, h, true);
        };
    // Each arrow sample is a horizontal line with only one end styled. The other end's kind is 0.
    auto ends = [&map](int startKind, int endKind) {
        return [&map, startKind, endKind](platform::gdi::Canvas &c, const QRect &r, int, int) {
            const int y = (r.top() + r.bottom()) / 2;
            // The line stops 100 units (1 mm) short of each side, leaving room for the arrow head.
            const std::vector<QPoint> points = {QPoint(r.left() + 100, y), QPoint(r.right() - 100, y)};
            c.polyline(points);
            map.DrawLineEnds(c, points, 30, 1, startKind, endKind);
        };
    };
    // Kinds below 1 leave the arrow sample blank.
    if (t.ArrowStart >= 1)
        startSample = ends(t.ArrowStart, 0);
    if (t.ArrowEnd >= 1)
        endSample = ends(0, t.ArrowEnd);
    // All four samples are redrawn, even the blank ones, so a sample from an earlier selection
    // never stays.
    drawSample(imgTypePoint, pointSample);
    drawSample(imgTypeLine, lineSample);
    drawSample(imgArrowFirst, startSample);
    drawSample(imgArrowLast, endSample);
    // The fill sample is drawn by its own function from the sample's size in pixels.
    DrawFillSample(*this, imgTypeFill->width(), imgTypeFill->height());
}
