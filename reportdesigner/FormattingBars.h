#pragma once
// The designer window's frame, text and alignment toolbars, the line-style
// panel and the colour drop-down, with the keys of the window: they turn the
// controls' clicks and the keys into the formatting and arrangement
// commands of the core (reportdesigner/core/Formatting.h, Keys.h) and show
// the selected object's values in the controls.

#include "reportdesigner/core/Formatting.h"
#include "reportdesigner/core/Keys.h"

#include <QImage>

#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

namespace reports {
class TfrSpeedButton;
class TfrToolBar;
} // namespace reports

namespace reportdesigner {

class TColorSelector;
class TfrComboBox;
class TfrDesignerForm;
class TfrFontComboBox;

// The strip the colour buttons' pictures are cut from (ColorButtonGlyph):
// font "A", fill, frame, each over the bar that takes the colour.
QImage ColorButtonStrip();
// A colour button's picture for the colour, on the system's button face.
QImage ColorButtonPicture(int style, std::uint32_t color);

// A separator of the toolbar's buttons, named.
void separator(reports::TfrToolBar *bar, const QString &name);

class TfrFormattingBars {
public:
    // Builds the toolbars into the window's top dock.
    explicit TfrFormattingBars(TfrDesignerForm &form);
    ~TfrFormattingBars();

    // The toolbars' availability from the selection kind, then the status.
    void UpdateToolbar();
    // The controls show the single selected object's values (or those of
    // several); the toolbars are updated first.
    void Mirror();
    // Applies a control's command code.
    void DoClick(reports::TfrSpeedButton *sender);
    void DoClick(int code, const FormatInput &input);
    // The window's own keys; true when the key was taken.
    bool KeyDown(QKeyEvent *event);
    // Sets a colour button's picture for a colour.
    void PaintColorButton(reports::TfrSpeedButton *button, std::uint32_t color);
    // A colour button was clicked: the drop-down opens at it (or closes).
    void ColorButtonClick(reports::TfrSpeedButton *button);
    // The line-style button: the panel shows or hides.
    void LineStyleButtonClick();
    // Grid switches set from elsewhere show on their buttons.
    void SetGridShow(bool on);

    // What other parts of the window do for some keys and buttons (none:
    // the key does nothing).
    std::function<bool()> ClipboardHasObjects;
    std::function<void()> OnCut, OnCopy, OnPaste, OnShowInspector, OnFieldsWindow;
    // The highlight dialog: true and the choice when confirmed.
    std::function<bool(HighlightChoice &)> EditHighlight;

    bool UpdatingControls = false;
    reports::TfrToolBar *Panel1 = nullptr, *Panel3 = nullptr, *Panel5 = nullptr;
    reports::TfrSpeedButton *FrB[6] = {};
    reports::TfrSpeedButton *ClB1 = nullptr, *ClB2 = nullptr, *ClB3 = nullptr, *StB1 = nullptr;
    reports::TfrSpeedButton *FnB[3] = {};
    // AlB1 to AlB8.
    reports::TfrSpeedButton *AlB[8] = {};
    reports::TfrSpeedButton *HlB1 = nullptr;
    reports::TfrSpeedButton *Align[10] = {};
    reports::TfrSpeedButton *LineStyles[6] = {};
    TfrFontComboBox *C2 = nullptr;
    TfrComboBox *C3 = nullptr, *C4 = nullptr;
    QWidget *LinePanel = nullptr;
    TColorSelector *ColorDropDown = nullptr;
    reports::TfrSpeedButton *ColorTarget = nullptr;
    // The strip of the colour buttons' pictures (font, fill, frame).
    QImage Image1;
    // The menu items and buttons of delete, the object's editor and stacking
    // order.
    QAction *N27 = nullptr, *N36 = nullptr, *N32 = nullptr, *N33 = nullptr;
    reports::TfrSpeedButton *ZB1 = nullptr, *ZB2 = nullptr, *GB3 = nullptr;

private:
    void build();
    void applyBox(TfrComboBox *box, int code);
    TfrDesignerForm &form_;
    DesignController &controller_;
    bool linePanelPlaced_ = false;
    bool applying_ = false;
    QObject *keyPreview_ = nullptr;
};

} // namespace reportdesigner
