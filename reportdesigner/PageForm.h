#pragma once
// The window that stands for a dialog page while the designer shows one: a
// top-level window owned by the designer window (so it stays above it) that
// holds the design surface in its client area. Its position and size are the
// page's window; the designer stores them back whenever the window is
// resized or moved. It cannot be closed by the user: it goes when a report
// page is shown or the designer closes.

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace reports {
class Page;
}

namespace reportdesigner {

class TfrPageForm : public QWidget {
public:
    explicit TfrPageForm(QWidget *owner);
    ~TfrPageForm() override;

    // Called for a resize and, with the same handler, for a move: the
    // designer treats a move like a resize.
    std::function<void()> OnResize;
    // The window's keys as the designer takes them (Ctrl+C as Ctrl+Insert,
    // Ctrl+X as Shift+Delete, Ctrl+V as Shift+Insert); true when handled.
    std::function<bool(QKeyEvent *)> OnKeyDown;
    // Ctrl+A.
    std::function<void()> OnSelectAll;

    // The surface fills the client area while held.
    void HoldSurface(QWidget *surface);
    // Gives the surface up (unparented); none when none is held.
    QWidget *ReleaseSurface();
    QWidget *Surface() const { return surface_; }
    // Takes the page's window: position, size, caption and colour.
    void TakePage(const reports::Page &page);
    // The window's place as the page stores it: the frame's position and the
    // client's size.
    QRect PageGeometry() const;
    // True while the window places itself from the page: the handler then
    // has nothing to store.
    bool Placing() const { return placing_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormResize();

    QWidget *surface_ = nullptr;
    bool placing_ = false;
};

} // namespace reportdesigner
