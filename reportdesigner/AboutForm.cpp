/*
 * Builds the about dialog: a sunken panel holding the application's name in a bold font of twice
 * the point size and, below it, its version, with one centred default button under the panel that
 * ends the dialog with mrOk. The dialog filters the mouse events of itself, the panel and both
 * labels, so a left press and move on any of them drags the window. The button is not filtered, so
 * its clicks reach it. The size is fixed at the layout's hint, widened to at least 300 pixels.
 */
#include "reportdesigner/AboutForm.h"

#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reports/language/ResourceTexts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

TfrAboutForm::TfrAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frAboutForm"));
    platform::setFormClass(this, "TfrAboutForm");
    setWindowTitle(GetResourceText(53540));
    auto *layout = new QVBoxLayout(this);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    Panel1 = panel;
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(24, 16, 24, 16);
    Label1 = new QLabel(QCoreApplication::applicationName(), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version leaves the second label blank, so the prefix never shows alone.
    Label2 = new QLabel(version.isEmpty() ? QString() : QStringLiteral("версия ") + version, panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    inside->addWidget(Label1);
    inside->addWidget(Label2);
    layout->addWidget(panel);

    auto *row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(GetResourceText(55000), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    row->addWidget(Button1);
    row->addStretch();
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { done(platform::mrOk); });

    // A press anywhere but on the button takes hold of the window.
    for (QWidget *w : {static_cast<QWidget *>(this), Panel1, static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2)})
        w->installEventFilter(this);
    // Only the width has a floor (300); the height is the layout's own.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

bool TfrAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only the left button starts a drag; other buttons go on to the base filter.
        if (e->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        // The grip is the cursor's offset from the window's top left: a press at global (500, 300)
        // on a window at (400, 250) gives (100, 50), and a move to (520, 310) then places the
        // window at (420, 260).
        grip_ = e->globalPosition().toPoint() - pos();
        // Consuming the press keeps the panel and labels from handling it themselves.
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - grip_);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace reportdesigner
