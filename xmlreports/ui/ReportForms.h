#pragma once
// The report library's own small windows: the progress window of a build,
// an export or a print (with its cancel button), the password window of a
// protected template, and the form a dialog page shows its controls on.
// ReportForms installs the first two in a report library, where its reports
// ask for them.

#include "platform/forms/Controls.h"
#include "xmlreports/Report.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace xmlreports::ui {

// A borderless window with a message, a bar and a cancel button. While it
// exists the window that was active is disabled; it is enabled again when
// the progress window hides or goes. It is dragged by any point of it.
class TfrxProgress : public QDialog, public ProgressWindow {
public:
    // The texts give the cancel button's caption.
    explicit TfrxProgress(const TfrxResources &texts);
    ~TfrxProgress() override;

    void Execute(int maximum, const QString &message, bool showBar, bool showCancel) override;
    void SetMessage(const QString &text) override;
    void SetPosition(int value) override;
    // One step on while the position lies below the maximum.
    void Tick();
    bool Terminated() const override { return terminated_; }
    // True closes the window.
    void SetTerminated(bool on);

    QLabel *MessageLabel() const { return label_; }
    QProgressBar *Bar() const { return bar_; }
    QPushButton *CancelButton() const { return cancel_; }

protected:
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void enableActive();
    QLabel *label_;
    QProgressBar *bar_;
    QPushButton *cancel_;
    QPointer<QWidget> active_;
    QPoint grab_;
    bool terminated_ = false;
};

// The password window: a masked edit, OK and Cancel.
class TfrxPasswordForm : public QDialog {
public:
    explicit TfrxPasswordForm(const TfrxResources &texts);
    QLineEdit *PasswordE;
    QLabel *PasswordL;
    QPushButton *OkB;
    QPushButton *CancelB;
};

// Asks the password through the answers service; true with the text typed
// when the window was left with OK.
bool AskPassword(const TfrxResources &texts, QString &typed);

// The form of a dialog page. A page marked 318 (a report read with the
// thread-safe switch on) gets a form without its designed settings, key
// preview among them. It refuses to close until its user replaces
// OnCloseQuery; OnModify follows a move or a resize by the user.
class TfrxDialogForm : public platform::forms::TForm {
public:
    explicit TfrxDialogForm(int pageTag = 0);
    static constexpr int kBareTag = 318;
    platform::classlib::TNotifyEvent OnModify;
    bool ThreadSafe = false;

protected:
    bool handleEvent(QEvent *event) override;
};

// The report's windows over these: progress, the preview window, the event
// loop.
class ReportForms : public ReportWindows {
public:
    explicit ReportForms(XmlReportLibrary &library) : library_(library) {}
    std::unique_ptr<ProgressWindow> MakeProgress() override;
    void ShowPreview(TfrxReport &report) override;
    void ProcessMessages() override;
    bool ShowPrintDialog(TfrxReport &report, PrintChoice &choice) override;

private:
    XmlReportLibrary &library_;
};

// Installs the windows above, the password window and the preview's
// search and page-settings windows in the library (which keeps them).
void InstallReportForms(XmlReportLibrary &library);

} // namespace xmlreports::ui
