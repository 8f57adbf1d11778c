/*
 * Builds the RTF export's options window: fixed-position controls whose texts come from the
 * library's resources by number. Show copies a RtfExportChoices into the controls and Choices
 * reads them back. RunRtfExportDialog runs that round trip on a dialog shown modally through the
 * answer service. InstallRtfExportDialog hooks that function into the library's RtfOptionsWindow.
 * An event filter limits what reaches the page-numbers field, and F1 opens the window's help
 * topic.
 */
#include "xmlreports/ui/RtfExportDialog.h"

#include "platform/UserAnswers.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace xmlreports::ui {

TfrxRTFExportDialog::TfrxRTFExportDialog(XmlReportLibrary &library) : library_(library)
{
    setObjectName(QStringLiteral("frxRTFExportDialog"));
    setFixedSize(258, 314);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(GetResourceTextById(library_.Resources, 8500));
    GroupPageRange = new QGroupBox(GetResourceTextById(library_.Resources, 7), this);
    GroupPageRange->setGeometry(4, 4, 249, 132);
    AllRB = new QRadioButton(GetResourceTextById(library_.Resources, 3), GroupPageRange);
    AllRB->setGeometry(12, 20, 153, 17);
    AllRB->setChecked(true);
    CurPageRB = new QRadioButton(GetResourceTextById(library_.Resources, 4), GroupPageRange);
    CurPageRB->setGeometry(12, 40, 153, 17);
    PageNumbersRB = new QRadioButton(GetResourceTextById(library_.Resources, 5), GroupPageRange);
    PageNumbersRB->setGeometry(12, 60, 77, 17);
    PageNumbersE = new QLineEdit(GroupPageRange);
    PageNumbersE->setGeometry(92, 58, 145, 21);
    // Routes the field's keys through eventFilter first, so refused characters never reach the
    // line edit.
    PageNumbersE->installEventFilter(this);
    DescrL = new QLabel(GetResourceTextById(library_.Resources, 9), GroupPageRange);
    // Room for the whole hint, example included, over three lines.
    DescrL->setGeometry(12, 82, 225, 44);
    DescrL->setWordWrap(true);
    GroupQuality = new QGroupBox(GetResourceTextById(library_.Resources, 8), this);
    GroupQuality->setGeometry(4, 140, 249, 85);
    PicturesCB = new QCheckBox(GetResourceTextById(library_.Resources, 8501), GroupQuality);
    PicturesCB->setGeometry(12, 20, 225, 17);
    PicturesCB->setChecked(true);
    PageBreaksCB = new QCheckBox(GetResourceTextById(library_.Resources, 6), GroupQuality);
    PageBreaksCB->setGeometry(12, 40, 225, 17);
    PageBreaksCB->setChecked(true);
    WCB = new QCheckBox(GetResourceTextById(library_.Resources, 8502), GroupQuality);
    WCB->setGeometry(12, 60, 225, 17);
    WCB->setChecked(true);
    OpenCB = new QCheckBox(GetResourceTextById(library_.Resources, 8503), this);
    OpenCB->setGeometry(16, 232, 225, 17);
    OpenCB->setChecked(true);
    OkB = new QPushButton(GetResourceTextById(library_.Resources, 1), this);
    OkB->setGeometry(92, 280, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(GetResourceTextById(library_.Resources, 2), this);
    CancelB->setGeometry(176, 280, 75, 25);
    // RunRtfExportDialog accepts only result 1. Cancel's 2, or 0 from closing the window, leaves
    // the caller's choices untouched.
    connect(OkB, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(2); });
    // Typing page numbers chooses them.
    connect(PageNumbersE, &QLineEdit::textChanged, this, [this] { PageNumbersRB->setChecked(true); });
    // Centres the window on the primary screen's free area. With no screen, it stays where Qt puts
    // it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TfrxRTFExportDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only digits, "," "-" and backspace reach the page numbers.
    if (watched == PageNumbersE && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys with no text, such as arrows, pass through. Only the first character is tested.
        // Returning true swallows the key.
        if (!typed.isEmpty() && !rtf::PageNumberKeyAllowed(typed[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrxRTFExportDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        // Returning here keeps F1 from reaching QDialog's default handling.
        library_.OpenHelpTopic(QStringLiteral("TfrxRTFExportDialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrxRTFExportDialog::Show(const RtfExportChoices &choices)
{
    OpenCB->setVisible(choices.openOffered);
    PicturesCB->setChecked(choices.pictures);
    PageBreaksCB->setChecked(choices.pageBreaks);
    WCB->setChecked(choices.wysiwyg);
    OpenCB->setChecked(choices.openAfter);
    // An empty string leaves the field as it is. Setting the text fires textChanged, which checks
    // PageNumbersRB, so the range radio must be set after this to win.
    if (!choices.pageNumbers.isEmpty())
        PageNumbersE->setText(choices.pageNumbers);
    (choices.range == 1 ? CurPageRB : choices.range == 2 ? PageNumbersRB : AllRB)->setChecked(true);
}

RtfExportChoices TfrxRTFExportDialog::Choices() const
{
    RtfExportChoices c;
    // Range codes as Show reads them: 0 all pages, 1 current page, 2 the typed numbers.
    c.range = CurPageRB->isChecked() ? 1 : PageNumbersRB->isChecked() ? 2 : 0;
    // The typed numbers are returned even when another range is chosen.
    c.pageNumbers = PageNumbersE->text();
    c.pictures = PicturesCB->isChecked();
    c.pageBreaks = PageBreaksCB->isChecked();
    c.wysiwyg = WCB->isChecked();
    c.openAfter = OpenCB->isChecked();
    // isHidden reflects only the explicit hide done in Show. isVisible would read false once the
    // dialog has closed.
    c.openOffered = !OpenCB->isHidden();
    return c;
}

bool RunRtfExportDialog(XmlReportLibrary &library, RtfExportChoices &choices)
{
    // The dialog lives on the stack and is destroyed when this returns.
    TfrxRTFExportDialog dialog(library);
    dialog.Show(choices);
    if (platform::answers().runModal(dialog) != 1)
        return false;
    // Overwrites the caller's choices only after OK, so a cancel keeps the values passed in.
    choices = dialog.Choices();
    return true;
}

void InstallRtfExportDialog(XmlReportLibrary &library)
{
    // The lambda holds the library by reference and lives inside it, so each call builds a fresh
    // dialog from the same library.
    library.RtfOptionsWindow = [&library](RtfExportChoices &choices) { return RunRtfExportDialog(library, choices); };
}

} // namespace xmlreports::ui
