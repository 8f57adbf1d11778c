/*
 * Builds the report library's own windows and the ReportForms service, then installs them in a
 * library. The progress window is laid out in pixels on a raised frame. It disables the window
 * that was active when it was made and enables it again on hide or destruction. Execute resets it
 * and pumps events so it appears before the work starts. The password window ends with 1 for OK,
 * the only result AskPassword accepts. InstallReportForms sets the library's windows and password
 * prompt, then adds the preview's dialogs.
 */
#include "xmlreports/ui/ReportForms.h"

#include "platform/UserAnswers.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/ReportDialogs.h"

#include <QApplication>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace xmlreports::ui {

namespace {

// Tahoma at 11 pixels, the font of the progress and password windows and of a dialog page's form.
QFont tahoma()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

} // namespace

// ---------------------------------------------------------------- progress

TfrxProgress::TfrxProgress(const TfrxResources &texts) : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog)
{
    setFixedSize(271, 101);
    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(0, 0, 271, 101);
    label_ = new QLabel(panel);
    label_->setGeometry(16, 11, 237, 20);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(tahoma());
    bar_ = new QProgressBar(panel);
    bar_->setGeometry(16, 37, 237, 17);
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_ = new QPushButton(GetResourceTextById(texts, 2), panel);
    cancel_->setGeometry(100, 64, 75, 25);
    cancel_->setFont(tahoma());
    // Cancel sets the flag and hides the window, and hiding re-enables the window that was active.
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { SetTerminated(true); });
    centre(*this);
    // The window that was active waits until the work is over.
    active_ = QApplication::activeWindow();
    // The progress window itself is never disabled, or it could not take its own cancel click.
    if (active_ && active_ != this)
        active_->setEnabled(false);
}

TfrxProgress::~TfrxProgress()
{
    enableActive();
}

void TfrxProgress::enableActive()
{
    if (active_)
        active_->setEnabled(true);
    // Clearing the pointer means a hide followed by destruction enables the window only once;
    // QPointer also turns null if that window was deleted meanwhile.
    active_ = nullptr;
}

void TfrxProgress::hideEvent(QHideEvent *event)
{
    enableActive();
    QDialog::hideEvent(event);
}

void TfrxProgress::Execute(int maximum, const QString &message, bool showBar, bool showCancel)
{
    terminated_ = false;
    cancel_->setVisible(showCancel);
    bar_->setVisible(showBar);
    // Without the bar the label drops from 15 to 35, into the middle of the panel.
    label_->move(label_->x(), showBar ? 15 : 35);
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    SetMessage(message);
    show();
    // Lets the window paint before the caller's work holds the event loop.
    QCoreApplication::processEvents();
}

void TfrxProgress::SetMessage(const QString &text)
{
    label_->setText(text);
    // Repaints at once, since the caller may not return to the event loop before the next step.
    label_->repaint();
}

void TfrxProgress::SetPosition(int value)
{
    bar_->setValue(value);
    // Each new position also brings the window back above the others.
    raise();
    QCoreApplication::processEvents();
}

void TfrxProgress::Tick()
{
    const int value = bar_->value();
    // With a range of 0 to 10, a value of 9 becomes 10 and a value of 10 stays. A value below the
    // minimum is not stepped either.
    if (value >= bar_->minimum() && value < bar_->maximum())
        bar_->setValue(value + 1);
}

void TfrxProgress::SetTerminated(bool on)
{
    terminated_ = on;
    if (on)
        hide();
}

void TfrxProgress::mousePressEvent(QMouseEvent *event)
{
    // The cursor's offset from the window's corner; a move keeps that offset, so any point of the
    // window drags it.
    grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrxProgress::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - grab_);
    QDialog::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- password

TfrxPasswordForm::TfrxPasswordForm(const TfrxResources &texts)
{
    setFixedSize(249, 99);
    setFont(tahoma());
    setWindowTitle(GetResourceTextById(texts, 5000));
    PasswordL = new QLabel(GetResourceTextById(texts, 5001), this);
    PasswordL->setGeometry(4, 8, 241, 13);
    PasswordE = new QLineEdit(this);
    PasswordE->setGeometry(4, 28, 241, 21);
    PasswordE->setEchoMode(QLineEdit::Password);
    OkB = new QPushButton(GetResourceTextById(texts, 1), this);
    OkB->setGeometry(88, 68, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(GetResourceTextById(texts, 2), this);
    CancelB->setGeometry(168, 68, 75, 25);
    // OK ends with 1 and Cancel with 2. Escape rejects with 0, so both Cancel and Escape count as
    // no password in AskPassword.
    QObject::connect(OkB, &QPushButton::clicked, this, [this] { done(1); });
    QObject::connect(CancelB, &QPushButton::clicked, this, [this] { done(2); });
    PasswordE->setFocus();
    centre(*this);
}

bool AskPassword(const TfrxResources &texts, QString &typed)
{
    TfrxPasswordForm form(texts);
    if (platform::answers().runModal(form) != 1)
        return false;
    typed = form.PasswordE->text();
    return true;
}

// ---------------------------------------------------------------- dialog form

TfrxDialogForm::TfrxDialogForm(int pageTag)
{
    // Never closed by the user until the page's owner says how.
    OnCloseQuery = [](platform::classlib::TObject *, bool &canClose) { canClose = false; };
    // A bare page keeps only the close refusal set above.
    if (pageTag == kBareTag)
        return;
    if (QWidget *w = widget()) {
        w->resize(115, 59);
        w->setFont(tahoma());
    }
    SetCaption(QStringLiteral(" "));
    SetColor(static_cast<int>(0xFF00000Fu));
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    // The page's key events come before its controls', arrows and Tab
    // included.
    SetKeyPreview(true);
}

bool TfrxDialogForm::handleEvent(QEvent *event)
{
    const bool swallowed = TForm::handleEvent(event);
    // Only a visible form reports moves and resizes, so sizing it during setup does not call
    // OnModify. The base handler's answer is returned unchanged.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && widget() && widget()->isVisible() &&
        OnModify)
        dispatch([&] { OnModify(this); });
    return swallowed;
}

// ---------------------------------------------------------------- service

std::unique_ptr<ProgressWindow> ReportForms::MakeProgress()
{
    return std::make_unique<TfrxProgress>(library_.Resources);
}

void ReportForms::ShowPreview(TfrxReport &report)
{
    ShowPreviewWindow(report);
}

void ReportForms::ProcessMessages()
{
    QCoreApplication::processEvents();
}

bool ReportForms::ShowPrintDialog(TfrxReport &report, PrintChoice &choice)
{
    return AskPrint(report, choice);
}

void InstallReportForms(XmlReportLibrary &library)
{
    // The library keeps the service object that its reports use for progress, preview, events and
    // printing.
    library.Windows = &library.Part<ReportForms>(library);
    library.PasswordPrompt = [&library](QString &typed) { return AskPassword(library.Resources, typed); };
    InstallReportDialogs(library);
}

} // namespace xmlreports::ui
