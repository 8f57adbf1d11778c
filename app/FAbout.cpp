/*
 * Builds the about dialog entirely in code: a painted picture, transparent labels laid over it and
 * a strip of links below. Each link label keeps its target in its hint. One event filter on the
 * picture and the labels turns a mouse release into a click handler. That handler either opens the
 * hint as a page or builds a mail link from it with aboutMailText, and both go through the
 * program's services. The picture, the close button and Escape each close the dialog.
 */
#include "app/FAbout.h"

#include "app/ProgramServices.h"
#include "app/FormControls.h"
#include "platform/ui/FormClass.h"
#include "platform/UserAnswers.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

QString aboutMailText(const QString &address, const QString &version, const QString &name)
{
    // For example, address a@b, version 2.2 and name Admin give "mailto:a@b?subject=Re: ...
    // 2.2&body=... Admin !%0d", where %0d is a percent-encoded carriage return.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=Re: Tolvane ") + version +
           QStringLiteral("&body=   Добрый день, ") + name + QStringLiteral(" !%0d");
}

} // namespace app

namespace {

QLabel *linkLabel(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    // The caption may be empty; such a label is an invisible click area sized by its setGeometry.
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(l, "TLabel");
    app::setHint(l, hint);
    // The cursor only marks the label as clickable; the click is handled by the dialog's event
    // filter.
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QPixmap aboutPicture(const QString &version)
{
    // 531×295 matches Image1's geometry; the dialog is 327 high, which leaves 32 pixels below for
    // the link strip.
    QPixmap pm(531, 295);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 295);
    g.setColorAt(0, QColor(40, 90, 60));
    g.setColorAt(1, QColor(170, 200, 150));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 70));
    // Diagonal lines every 24 pixels, each slanting 120 pixels across the height; x runs 0 to 528,
    // giving 23 lines.
    for (int x = 0; x < 531; x += 24)
        p.drawLine(x, 0, x + 120, 295);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    // The text rectangles at y 70, 150 and 250 are the ones Label3, Label1 and Label2 overlay at
    // the same heights.
    p.drawText(QRect(0, 70, 531, 80), Qt::AlignCenter, QStringLiteral("Tolvane"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 150, 531, 30), Qt::AlignCenter,
               QStringLiteral("Земельный кадастр и топографическая съёмка"));
    p.drawText(QRect(0, 250, 531, 30), Qt::AlignCenter,
               QStringLiteral("версия ") + version);
    p.end();
    return pm;
}

} // namespace

TAbout::TAbout(const QString &version, const app::ProgramServices &services)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog), version_(version), services_(services)
{
    setObjectName(QStringLiteral("About"));
    platform::tagForm(this, "TAbout", "TForm");
    setFixedSize(531, 327);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    platform::setFormClass(Image1, "TImage");
    Image1->setGeometry(0, 0, 531, 295);
    Image1->setPixmap(aboutPicture(version_));
    Image1->installEventFilter(this);

    // Transparent areas over the picture.
    Label3 = linkLabel(this, "Label3", QString(), QStringLiteral("https://tolvane.example/"));
    Label3->setGeometry(150, 70, 231, 80);
    // Label1 has an empty hint; the event filter sends its clicks to Label3's page.
    Label1 = linkLabel(this, "Label1", QString(), QString());
    Label1->setGeometry(150, 150, 231, 30);
    Label2 = linkLabel(this, "Label2", QString(), QStringLiteral("admin@tolvane.example"));
    Label2->setGeometry(150, 250, 231, 30);

    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    platform::setFormClass(SpeedButton7, "TSpeedButton");
    app::setHint(SpeedButton7, QStringLiteral("Закрыть"));
    SpeedButton7->setText(QStringLiteral("×"));
    SpeedButton7->setAutoRaise(true);
    // Sits at the right edge: 531 − 24 = 507, two pixels from the top.
    SpeedButton7->setGeometry(531 - 24, 2, 22, 22);
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setGeometry(0, 295, 531, 32);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    strip->setPalette(pal);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    // The dash labels (Label9 to Label13) get no event filter, so clicks on them do nothing.
    auto dash = [strip, row](const char *name) {
        auto *l = new QLabel(QStringLiteral("-"), strip);
        l->setObjectName(QString::fromLatin1(name));
        platform::setFormClass(l, "TLabel");
        row->addWidget(l);
    };
    Label4 = linkLabel(strip, "Label4", QStringLiteral("Новости"), QStringLiteral("https://tolvane.example/news"));
    Label5 = linkLabel(strip, "Label5", QStringLiteral("Изменения"),
                       QStringLiteral("https://tolvane.example/changes"));
    Label6 = linkLabel(strip, "Label6", QStringLiteral("Обновления"),
                       QStringLiteral("https://tolvane.example/updates"));
    Label7 = linkLabel(strip, "Label7", QStringLiteral("Менеджер"), QStringLiteral("manager@tolvane.example"));
    Label8 = linkLabel(strip, "Label8", QStringLiteral("Администратор"), QStringLiteral("admin@tolvane.example"));
    Label14 = linkLabel(strip, "Label14", QStringLiteral("Заказать"), QStringLiteral("https://tolvane.example/order"));
    // The stretches at both ends centre the links in the strip.
    row->addStretch();
    row->addWidget(Label4);
    dash("Label9");
    row->addWidget(Label5);
    dash("Label10");
    row->addWidget(Label6);
    dash("Label11");
    row->addWidget(Label7);
    dash("Label12");
    row->addWidget(Label8);
    dash("Label13");
    row->addWidget(Label14);
    row->addStretch();
    // Image1 got its filter above; SpeedButton7 uses its clicked signal instead.
    for (QLabel *l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label14})
        l->installEventFilter(this);

    KeyPressESC = app::listAction(this, "KeyPressESC", QStringLiteral("KeyPressESC"), QString(),
                                  QKeySequence(Qt::Key_Escape));
    // The action is added to the dialog so its Escape shortcut works while the dialog has focus.
    addAction(KeyPressESC);
    connect(KeyPressESC, &QAction::triggered, this, [this] { KeyPressESCExecute(); });

    // With no primary screen the dialog keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

bool TAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only releases are handled; presses and other events, and any unlisted object, go to the base
    // class.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image1)
            Image1Click();
        else if (watched == Label3 || watched == Label1)
            Label3Click();
        else if (watched == Label4)
            Label4Click();
        else if (watched == Label5)
            Label5Click();
        else if (watched == Label6)
            Label6Click();
        else if (watched == Label14)
            Label14Click();
        else if (watched == Label2)
            Label2Click();
        else if (watched == Label7)
            Label7Click();
        else if (watched == Label8)
            Label8Click();
        else
            return QDialog::eventFilter(watched, event);
        // Returning true consumes the release, so the label does not process it further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAbout::Image1Click()
{
    close();
}

void TAbout::SpeedButton7Click()
{
    close();
}

void TAbout::KeyPressESCExecute()
{
    close();
}

void TAbout::openPage(const QLabel *label)
{
    // The hint is the address, so changing a label's hint changes where it leads.
    const QString address = app::hintOf(label);
    if (!services_.openUrl(QUrl(address)))
        platform::showMessage(QStringLiteral("Невозможно открыть страницу ") + address);
}

void TAbout::startMail(const QLabel *label, const QString &name)
{
    const QString text = app::aboutMailText(app::hintOf(label), version_, name);
    // Tolerant parsing accepts the spaces and non-ASCII text in the body; if opening fails, the
    // user is told.
    if (!services_.openUrl(QUrl(text, QUrl::TolerantMode)))
        platform::showMessage(QStringLiteral("Auto method failed."));
}

// Label1 lies over the picture beside Label3 and opens Label3's page.
void TAbout::Label3Click()
{
    openPage(Label3);
}

void TAbout::Label4Click()
{
    openPage(Label4);
}

void TAbout::Label5Click()
{
    openPage(Label5);
}

void TAbout::Label6Click()
{
    openPage(Label6);
}

void TAbout::Label14Click()
{
    openPage(Label14);
}

void TAbout::Label2Click()
{
    // Label2 and Label8 both greet "Admin", since both carry the administrator's address.
    startMail(Label2, QStringLiteral("Admin"));
}

void TAbout::Label7Click()
{
    startMail(Label7, QStringLiteral("Manager"));
}

void TAbout::Label8Click()
{
    startMail(Label8, QStringLiteral("Admin"));
}
