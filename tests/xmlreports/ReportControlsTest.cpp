// The report library's small controls: the flat combo box's list height,
// width and opening upwards, the scrolling window's positions kept inside
// the range with its changes announced once, the scroll actions, and the
// toolbar panel following its toolbar (rules headless, widgets offscreen).

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"
#include "xmlreports/ControlRules.h"
#include "xmlreports/ui/ReportControls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace xmlreports;
using namespace xmlreports::ui;
namespace gdi = platform::gdi;

TEST(ControlRules, ComboListSizes)
{
    const struct {
        int itemHeight, count, dropDown, height;
    } heights[] = {
        {13, 20, 8, 13 * 8 + 4}, {13, 3, 8, 13 * 3 + 4}, {13, 0, 8, 13 + 4}, {16, 5, 0, 16 + 4}, {16, 8, 8, 16 * 8 + 4},
    };
    for (const auto &c : heights)
        EXPECT_EQ(ComboListHeight(c.itemHeight, c.count, c.dropDown), c.height) << c.count << " " << c.dropDown;
    EXPECT_EQ(ComboListWidth(0, 100), 99);
    EXPECT_EQ(ComboListWidth(150, 100), 150);

    // Room below: under the control. None: above it, two pixels higher.
    const QRect control(10, 100, 100, 21);
    ComboListPlace below = PlaceComboList(control, 13, 99, 108, 768);
    EXPECT_FALSE(below.Upward);
    EXPECT_EQ(below.Rect, QRect(10, 121, 99, 108));
    // 121 + 13 + 108 + 6 = 248: fits a screen of 248 rows, not one of 247.
    EXPECT_FALSE(PlaceComboList(control, 13, 99, 108, 248).Upward);
    ComboListPlace above = PlaceComboList(control, 13, 99, 108, 247);
    EXPECT_TRUE(above.Upward);
    EXPECT_EQ(above.Rect, QRect(10, 100 - 108 - 2, 99, 108));
}

TEST(ControlRules, ScrollPositionsStayInside)
{
    ScrollAxis axis{100, 0, 1000};
    const struct {
        int to, position;
        bool changed;
    } steps[] = {
        {500, 500, true}, {500, 500, false}, {5000, 900, true}, {-3, 0, true}, {0, 0, false},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(axis.SetPosition(s.to), s.changed) << s.to;
        EXPECT_EQ(axis.Position, s.position) << s.to;
    }
    EXPECT_EQ(axis.Maximum(), 900);
    // A range below the page: always 0.
    ScrollAxis small{100, 0, 40};
    EXPECT_FALSE(small.SetPosition(30));
    EXPECT_EQ(small.Position, 0);
    EXPECT_EQ(small.Maximum(), 0);

    axis.Position = 50;
    const struct {
        ScrollAction action;
        std::optional<int> target;
    } actions[] = {
        {ScrollAction::LineUp, 49},  {ScrollAction::LineDown, 51}, {ScrollAction::PageUp, 40},
        {ScrollAction::PageDown, 60}, {ScrollAction::Thumb, 777},  {ScrollAction::Top, 0},
        {ScrollAction::Bottom, 1000}, {ScrollAction::Other, std::nullopt},
    };
    for (const auto &a : actions)
        EXPECT_EQ(axis.Target(a.action, 777, 1, 10), a.target) << int(a.action);

    EXPECT_EQ(ToolbarPanelAlign(true), PanelAlign::Top);
    EXPECT_EQ(ToolbarPanelAlign(false), PanelAlign::Left);
}

namespace {

struct CountingScrollWin : TfrxScrollWin {
    int horz = 0, vert = 0;
    void HorzPositionChanged() override { ++horz; }
    void VertPositionChanged() override { ++vert; }
};

} // namespace

TEST(ReportControls, ScrollWindowAnnouncesRealChangesOnly)
{
    CountingScrollWin w;
    w.resize(200, 200);
    w.SetVerticalExtent(1000);
    w.SetVertPage(100);
    w.SetVertPosition(2000);
    EXPECT_EQ(w.Vert().Position, 900);
    EXPECT_EQ(w.verticalScrollBar()->value(), 900);
    EXPECT_EQ(w.verticalScrollBar()->maximum(), 900);
    w.SetVertPosition(900);
    EXPECT_EQ(w.vert, 1);

    // The bar's own actions go through the window's steps: the bottom stops
    // at range − page, a line is the small step, a page the large one.
    w.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(w.Vert().Position, 0);
    w.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.Vert().Position, 1);
    w.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w.Vert().Position, 11);
    EXPECT_EQ(w.verticalScrollBar()->value(), 11);
    w.Scroll(Qt::Vertical, ScrollAction::Bottom);
    EXPECT_EQ(w.Vert().Position, 900);
    EXPECT_EQ(w.vert, 5);

    // Horizontally the range is below the page: nothing moves.
    w.SetHorizontalExtent(50);
    w.SetHorzPage(100);
    w.SetHorzPosition(30);
    EXPECT_EQ(w.Horz().Position, 0);
    EXPECT_EQ(w.horz, 0);
    EXPECT_EQ(w.horizontalScrollBar()->maximum(), 0);
}

TEST(ReportControls, FlatComboBox)
{
    TfrxComboBox box;
    EXPECT_EQ(box.width(), 100);
    EXPECT_EQ(box.DropDownCount(), 8);
    EXPECT_EQ(box.ItemHeight(), box.fontMetrics().height());
    for (int i = 0; i < 20; ++i)
        box.addItem(QString::number(i));
    box.SetItemHeight(13);
    box.move(300, 300); // away from the pointer
    const ComboListPlace place = box.ListPlace();
    EXPECT_EQ(place.Rect.height(), 13 * 8 + 4);
    EXPECT_EQ(place.Rect.width(), 99);
    box.ListWidth = 180;
    EXPECT_EQ(box.ListPlace().Rect.width(), 180);
    box.clear();
    EXPECT_EQ(box.ListPlace().Rect.height(), 13 + 4);

    // The edit sits inside the frame, left of the button.
    box.show();
    box.resize(120, 21);
    QApplication::processEvents();
    ASSERT_NE(box.lineEdit(), nullptr);
    EXPECT_EQ(box.lineEdit()->geometry(), QRect(3, 3, 120 - 11 - 7, 21 - 6));
    box.SetEditOffset(16);
    EXPECT_EQ(box.lineEdit()->geometry(), QRect(19, 3, 120 - 11 - 16 - 7, 15));
    box.SetReadOnly(true);
    EXPECT_TRUE(box.lineEdit()->isReadOnly());
    // Hot while the edit has the focus or the pointer is over the control,
    // flat otherwise: the outer frame's corner is the shadow colour when
    // hot, the button face when flat.
    const auto colour = [](int index) { return gdi::toQColor(gdi::systemColor(index)); };
    const auto corner = [&box] { return box.grab().toImage().pixelColor(0, 0); };
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.lineEdit()->setFocus();
    ASSERT_TRUE(box.lineEdit()->hasFocus());
    EXPECT_TRUE(box.Active());
    EXPECT_EQ(corner(), colour(gdi::COLOR_BTNSHADOW));
    box.lineEdit()->clearFocus();
    EXPECT_FALSE(box.Active());
    EXPECT_EQ(corner(), colour(gdi::COLOR_BTNFACE));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(305, 305));
    QApplication::sendEvent(&box, &enter);
    EXPECT_TRUE(box.Active());
    EXPECT_EQ(corner(), colour(gdi::COLOR_BTNSHADOW));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    EXPECT_FALSE(box.Active());
    EXPECT_EQ(corner(), colour(gdi::COLOR_BTNFACE));
    // Disabled: the button face with a frame of the window colour inside.
    box.setEnabled(false);
    const QImage disabled = box.grab().toImage();
    EXPECT_EQ(disabled.pixelColor(0, 0), colour(gdi::COLOR_BTNFACE));
    EXPECT_EQ(disabled.pixelColor(2, 2), colour(gdi::COLOR_WINDOW));
}

TEST(ReportControls, ToolbarPanelFollowsTheToolbar)
{
    QToolBar bar;
    TfrxTBPanel panel;
    EXPECT_EQ(panel.size(), QSize(8, 8));
    EXPECT_EQ(panel.Align(), PanelAlign::Left);
    auto *layout = new QHBoxLayout(&panel);
    panel.SetParent(&bar);
    EXPECT_EQ(panel.parentWidget(), &bar);
    EXPECT_EQ(panel.Align(), PanelAlign::Left);
    bar.setOrientation(Qt::Vertical);
    EXPECT_EQ(panel.Align(), PanelAlign::Top);
    EXPECT_EQ(layout->direction(), QBoxLayout::TopToBottom);
    bar.setOrientation(Qt::Horizontal);
    EXPECT_EQ(panel.Align(), PanelAlign::Left);
    EXPECT_EQ(layout->direction(), QBoxLayout::LeftToRight);
    panel.SetParent(nullptr);
    bar.setOrientation(Qt::Vertical);
    EXPECT_EQ(panel.Align(), PanelAlign::Left);
}
