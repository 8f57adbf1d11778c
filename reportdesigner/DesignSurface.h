#pragma once
// The design surface: the page painted into a back buffer by the core's page
// painter, with the controller's marks and outlines drawn over it on a canvas
// of the graphics layer with their pen modes (so that drawing them again
// erases them). Pointer and key events go to the controller in surface
// pixels, which are design units; the widget decides nothing itself.

#include "reportdesigner/core/DesignController.h"

#include <QImage>
#include <QWidget>

namespace reportdesigner {

class TfrDesignerPage : public QWidget {
public:
    TfrDesignerPage(DesignController &controller, QWidget *parent = nullptr);

    // Paints the page again within the region (empty: all of it) up to the
    // object index `limit`, the marks kept on top.
    void RepaintPage(int limit = 10000, const QRegion &region = QRegion());
    // The controller's overlay changed: the old one is erased, the new drawn.
    void OverlayChanged();
    // Sizes the surface to the controller's page.
    void Resize();
    // The picture shown (page, grid, band titles and marks).
    const QImage &BackBuffer() const { return buffer_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A field dragged from the database fields window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void drawOverlay(const Overlay &overlay);
    void applyCursor();

    DesignController &controller_;
    QImage buffer_;
    // The overlay as it lies on the buffer now.
    Overlay shown_;
};

// The controller's modifier bits of a Qt modifier set.
unsigned controllerModifiers(Qt::KeyboardModifiers modifiers);

} // namespace reportdesigner
