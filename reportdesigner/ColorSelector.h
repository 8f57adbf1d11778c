#pragma once
// The colour drop-down the designer's three colour buttons share: sixteen
// colours of the library's table, "no colour" and "other colour" (the
// colour dialog through the answer service).

#include <QWidget>

#include <cstdint>
#include <functional>

namespace reports {
class TfrSpeedButton;
}

namespace reportdesigner {

class TColorSelector : public QWidget {
public:
    explicit TColorSelector(QWidget *owner);

    // Presses the button of a table colour or of no colour; any other colour
    // shows in the "other colour" button's picture, no button pressed.
    void SetColor(std::uint32_t color);
    // A button of the selector was clicked (tags 0 to 15 the colours, 16 no
    // colour, 17 other colour).
    void ColorClick(reports::TfrSpeedButton *button);

    std::uint32_t ChosenColor = 0;
    std::function<void(TColorSelector &)> OnColorSelected;

    reports::TfrSpeedButton *Buttons[18] = {};
};

} // namespace reportdesigner
