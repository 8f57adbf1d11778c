/*
 * Builds the colour drop-down from eighteen flat speed buttons in one group. Tags 0 to 15 form a 4
 * x 4 grid of table colours, and tags 16 and 17 are two wide captioned buttons below it; each
 * button's "tag" property both indexes Buttons and tells ColorClick what it means. SetColor puts a
 * colour on the buttons before the selector is shown. A click goes through ColorClick, which sets
 * ChosenColor, hides the selector and only then calls OnColorSelected.
 */
#include "reportdesigner/ColorSelector.h"

#include "platform/UserAnswers.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"
#include "reportdesigner/core/FormattingControls.h"
#include "reports/language/ResourceTexts.h"
#include "reports/ui/SpeedButton.h"

#include <QPainter>

namespace reportdesigner {

namespace gdi = platform::gdi;
using reports::TfrSpeedButton;

namespace {

QColor systemQColor(int index)
{
    return gdi::toQColor(gdi::systemColor(index));
}

// A square of the colour framed in the button shadow on the button face.
QPixmap swatch(QSize picture, int side, std::uint32_t color)
{
    QPixmap p(picture);
    p.fill(systemQColor(gdi::COLOR_BTNFACE));
    QPainter painter(&p);
    painter.setPen(systemQColor(gdi::COLOR_BTNSHADOW));
    painter.setBrush(gdi::toQColor(gdi::resolveColor(color)));
    // The frame runs from 0 to side - 1, so the square fills side pixels from the top-left. With a
    // 16 x 17 picture and side 16, one row of button face stays below the square.
    painter.drawRect(0, 0, side - 1, side - 1);
    return p;
}

} // namespace

TColorSelector::TColorSelector(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ColorSelector"));
    setAutoFillBackground(true);
    resize(96, 132);
    const auto make = [this](int tag, QRect at) {
        auto *b = new TfrSpeedButton(this);
        b->setObjectName(QStringLiteral("ColorButton%1").arg(tag));
        b->setGeometry(at);
        b->SetFlat(true);
        b->SetGroupIndex(1);
        // A colour outside the table leaves every button up.
        b->SetAllowAllUp(true);
        b->SetGrayedInactive(false);
        b->setProperty("tag", tag);
        b->OnClick = [this, b] { ColorClick(b); };
        // Buttons is indexed by tag, so the two loops and the two calls below fill all eighteen
        // slots.
        Buttons[tag] = b;
        return b;
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Tags go by row, then column: row 2, column 1 gives tag 9, placed at x = 4 + 22 = 26,
            // y = 4 + 44 = 48.
            const int tag = row * 4 + column;
            make(tag, QRect(4 + 22 * column, 4 + 22 * row, 22, 22))->SetGlyph(swatch(QSize(16, 17), 16, SelectorColor(tag)));
        }
    make(16, QRect(4, 92, 88, 18))->SetCaption(reports::GetResourceText(55229));
    make(17, QRect(4, 110, 88, 18))->SetCaption(reports::GetResourceText(55230));
}

void TColorSelector::SetColor(std::uint32_t color)
{
    // A negative tag means no button shows this colour.
    const int tag = SelectorButtonFor(color);
    if (tag >= 0) {
        Buttons[tag]->SetDown(true);
        // The colour shows on its own button, so the picture of the other-colour button is
        // cleared.
        Buttons[17]->SetGlyph(QPixmap());
        return;
    }
    // When no button matches, every button is released (AllowAllUp lets the group stand all up),
    // and the colour itself appears as a 12 x 12 swatch on button 17.
    for (TfrSpeedButton *b : Buttons)
        b->SetDown(false);
    Buttons[17]->SetGlyph(swatch(QSize(12, 13), 12, color));
}

void TColorSelector::ColorClick(TfrSpeedButton *button)
{
    const int tag = button->property("tag").toInt();
    if (tag < 16) {
        ChosenColor = SelectorColor(tag);
    } else if (tag == 16) {
        ChosenColor = SelectorColor(-1); // no colour
    } else {
        // The selector is hidden before the modal colour dialog runs, and it stays hidden on
        // cancel. The dialog starts from the current choice, resolved first; a cancel returns
        // without changing ChosenColor and without calling OnColorSelected.
        hide();
        int color = static_cast<int>(gdi::resolveColor(ChosenColor));
        if (!platform::answers().chooseColor(color))
            return;
        ChosenColor = static_cast<std::uint32_t>(color);
    }
    // Every finished choice hides the drop-down before the handler is told, so the handler finds
    // it closed.
    hide();
    if (OnColorSelected)
        OnColorSelected(*this);
}

} // namespace reportdesigner
