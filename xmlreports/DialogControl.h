#pragma once
// A report object that wraps one window control of the class library (a
// button, an edit, a check box ... of a dialog page): its bounds, font,
// visibility and enabled state go to the control, which lives inside its
// parent control, the dialog page's form or, standing alone, the hidden
// parent form. The library itself has no widgets: what needs the window
// system goes through DialogControlWindows, which the widgets layer
// (xmlreports/ui) installs in the report library at start-up; without it
// (or without a library) the object keeps its own values and draws nothing.

#include "xmlreports/Component.h"

#include <QImage>

namespace platform::gdi {
class Canvas;
}

namespace xmlreports {

// The window side of dialog controls. "control" is the wrapped control,
// "parent" the window control another object holds its controls in (a
// dialog control's control, a dialog page's form), none for the hidden
// parent form.
class DialogControlWindows {
public:
    virtual ~DialogControlWindows() = default;
    virtual void SetBounds(TComponent *control, int left, int top, int width, int height) = 0;
    virtual bool Enabled(const TComponent *control) const = 0;
    virtual void SetEnabled(TComponent *control, bool on) = 0;
    virtual void SetVisible(TComponent *control, bool on) = 0;
    virtual void SetFont(TComponent *control, const TFont &font) = 0;
    // Whether the control shows a caption (buttons, labels, check boxes ...;
    // an edit shows its text instead).
    virtual bool ShowsCaption(const TComponent *control) const = 0;
    // The caption or the text the control shows.
    virtual QString Caption(const TComponent *control) const = 0;
    virtual void SetCaption(TComponent *control, const QString &text) = 0;
    virtual void SetWindowParent(TComponent *control, TComponent *parent) = 0;
    virtual void SetFocus(TComponent *control) = 0;
    // The control's own painting on the button-face colour, in a picture of
    // the size.
    virtual QImage Paint(TComponent *control, int width, int height) = 0;
};


class TfrxDialogControl : public TfrxReportComponent {
    TOLVANE_CLASSINFO
public:
    explicit TfrxDialogControl(TComponent *owner = nullptr);
    // Frees the children, then the object, then the control.
    ~TfrxDialogControl() override;

    // The wrapped control, none until a kind gives it one.
    TComponent *Control() const { return control_; }
    TComponent *WindowControl() const override { return control_; }

    // The class name without "Tfrx" and "Control".
    QString BaseName() const override;

    void SetParent(TfrxComponent *parent) override;
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    void SetVisible(bool on) override;
    void SetParentFont(bool on) override;
    void FontChangeNotify() override;
    // The caption follows a rename while it shows the old name (not while
    // the object is being read).
    void SetName(const QString &name) override;

    bool Enabled() const;
    void SetEnabled(bool on);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    QString Caption() const;
    void SetCaption(const QString &text);
    void SetFocus();

    // The control painted into a picture of its rounded size, put at the
    // rounded absolute position; scale and offset do not apply.
    void Draw(platform::gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

protected:
    // A kind's constructor hands over its control (owned from then on) and
    // puts it on its window parent with the object's bounds and font.
    void InitControl(TComponent *control);

private:
    // The window side of the object's library, none without one.
    DialogControlWindows *windows() const;
    void applyBounds();
    void applyFont();
    void applyWindowParent();

    TComponent *control_ = nullptr;
    int groupIndex_ = 0;
    bool enabled_ = true;
};

} // namespace xmlreports
