#pragma once
// The report library's small controls for its windows: a flat combo box
// that looks flat until the pointer or the focus is on it, a scrolling
// window with 32-bit page, position and range per direction whose position
// changes are announced only when real, and a panel that holds edits and
// combo boxes inside a toolbar. Their sizes and steps are in
// xmlreports/ControlRules.h.

#include "xmlreports/ControlRules.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPointer>

class QToolBar;

namespace xmlreports::ui {

class TfrxCustomComboBox : public QComboBox {
public:
    static constexpr int ButtonWidth = 11;
    explicit TfrxCustomComboBox(QWidget *parent = nullptr);

    // 0: the control's width − 1.
    int ListWidth = 0;
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    // The height of an item of the list (the font's height at first and
    // after a font change).
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // Room left of the text for a picture.
    int EditOffset() const { return editOffset_; }
    void SetEditOffset(int offset);
    // The list opened above the control the last time.
    bool Upward() const { return upward_; }
    // Where the list opens now, in screen pixels.
    ComboListPlace ListPlace() const;
    // Frame and button drawn hot (the pointer or the focus is on the control,
    // or the list is down).
    bool Active() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    // Fills the picture's room; the window colour when there is room.
    virtual void DrawPicture(QPainter &painter, const QRect &area);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeEdit();
    int itemHeight_;
    int editOffset_ = 0;
    bool readOnly_ = false;
    bool mouseInside_ = false;
    bool listDown_ = false;
    bool upward_ = false;
};

class TfrxComboBox : public TfrxCustomComboBox {
public:
    using TfrxCustomComboBox::TfrxCustomComboBox;
};

// A window whose contents scroll by 32-bit positions; a subclass draws them
// and follows the position changes.
class TfrxScrollWin : public QAbstractScrollArea {
public:
    explicit TfrxScrollWin(QWidget *parent = nullptr);

    int SmallStep = 1;
    int LargeStep = 10;
    const ScrollAxis &Horz() const { return horz_; }
    const ScrollAxis &Vert() const { return vert_; }
    void SetHorzPage(int value);
    void SetHorzPosition(int value);
    void SetHorizontalExtent(int value);
    void SetVertPage(int value);
    void SetVertPosition(int value);
    void SetVerticalExtent(int value);
    // A scroll action of a bar (the thumb's position for the thumb).
    void Scroll(Qt::Orientation orientation, ScrollAction action, int thumb = 0);

protected:
    virtual void HorzPositionChanged() {}
    virtual void VertPositionChanged() {}
    void paintEvent(QPaintEvent *event) override;

private:
    ScrollAxis &axis(Qt::Orientation orientation);
    QScrollBar *bar(Qt::Orientation orientation) const;
    void setPage(Qt::Orientation orientation, int value);
    void setExtent(Qt::Orientation orientation, int value);
    // Clamped; the bar and the matching PositionChanged follow a move.
    void setPosition(Qt::Orientation orientation, int value);
    void updateBar(Qt::Orientation orientation);
    void barAction(Qt::Orientation orientation, int action);
    ScrollAxis horz_;
    ScrollAxis vert_;
};

// A panel in a toolbar: 8 × 8 at first; it stacks its controls from the top
// in a vertical toolbar and from the left otherwise.
class TfrxTBPanel : public QWidget {
public:
    explicit TfrxTBPanel(QWidget *parent = nullptr);
    PanelAlign Align() const { return align_; }
    // Into the toolbar (or any other parent): the alignment follows the
    // toolbar's orientation from then on.
    void SetParent(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(Qt::Orientation orientation);
    PanelAlign align_ = PanelAlign::Left;
    QPointer<QToolBar> toolbar_;
};

} // namespace xmlreports::ui
