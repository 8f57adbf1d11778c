#pragma once
// The designer's about box ("?" menu): the program's name and version on a
// panel and an OK button. The whole client area drags the window, as its
// caption would.

#include <QDialog>

class QLabel;
class QPushButton;

namespace reportdesigner {

class TfrAboutForm : public QDialog {
public:
    explicit TfrAboutForm(QWidget *parent = nullptr);

    QWidget *Panel1 = nullptr;
    // The program's name and, when it has one, its version.
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the drag took hold, from the window's top left; none while no
    // drag is on.
    QPoint grip_;
    bool dragging_ = false;
};

} // namespace reportdesigner
