#pragma once
// The welcome window: shown on the map window's first activation when there
// is no last project. New project, open project, or the last project. The
// map window makes it on first use and keeps it.

#include <QDialog>

class QToolButton;
class TTolvane;

class TFirstOpen : public QDialog {
public:
    // The buttons act on the map window.
    explicit TFirstOpen(TTolvane &window);

    QToolButton *SpeedButton1 = nullptr;   // "Новый проект"
    QToolButton *SpeedButton3 = nullptr;   // "Открыть проект"
    QToolButton *SpeedButton2 = nullptr;   // the last project

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TTolvane &window_;
};
