/*
 * Two small read-only dialogs built in code: a cursor-coordinate readout with two read-only edits,
 * and a statistics panel with seven caption and value label pairs. The owner fills both through
 * their public fields. Both close through an Escape action made by exitAction. Only TMapStat is
 * centred on the main window, once, at construction.
 */
#include "app/FShowPoint.h"

#include "app/FormControls.h"
#include "platform/ui/FormClass.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(l, "TLabel");
    return l;
}

QAction *exitAction(QDialog *dialog, const std::function<void()> &handler)
{
    // The action is added to the dialog so Escape fires while the dialog has focus; the handler
    // closes it.
    QAction *a = app::listAction(dialog, "aExit", QStringLiteral("aExit"), QString(), QKeySequence(Qt::Key_Escape));
    dialog->addAction(a);
    QObject::connect(a, &QAction::triggered, dialog, handler);
    return a;
}

void centreOnMainWindow(QWidget *w, const QWidget *main)
{
    // A null main window leaves the dialog at its default position.
    if (main)
        w->move(main->geometry().center() - w->rect().center());
}

} // namespace

// The fixed-size hint, together with setFixedSize, keeps the dialog from being resized.
TShowPoint::TShowPoint() : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ShowPoint"));
    platform::tagForm(this, "TShowPoint", "TForm");
    setWindowTitle(QStringLiteral("Координаты курсора"));
    setFixedSize(241, 61);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    platform::setFormClass(Image2, "TImage");
    Image2->setPixmap(app::glyphIcon(QStringLiteral("⌖"), 0x205080).pixmap(16, 16));
    edX = new QLineEdit(this);
    edX->setObjectName(QStringLiteral("edX"));
    platform::setFormClass(edX, "TEdit");
    // The owner writes the coordinates; the user can select them but not edit them.
    edX->setReadOnly(true);
    edY = new QLineEdit(this);
    edY->setObjectName(QStringLiteral("edY"));
    platform::setFormClass(edY, "TEdit");
    edY->setReadOnly(true);
    // The icon spans both rows, beside the X and Y lines.
    grid->addWidget(Image2, 0, 0, 2, 1);
    grid->addWidget(label(this, "Label1", QStringLiteral("Карта Х, м")), 0, 1);
    grid->addWidget(edX, 0, 2);
    grid->addWidget(label(this, "Label2", QStringLiteral("Карта Y, м")), 1, 1);
    grid->addWidget(edY, 1, 2);
    aExit = exitAction(this, [this] { aExitExecute(); });
}

void TShowPoint::aExitExecute()
{
    close();
}

TMapStat::TMapStat(const QWidget *mainWindow) : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MapStat"));
    platform::tagForm(this, "TMapStat", "TForm");
    setWindowTitle(QStringLiteral("Статистика"));
    setFixedSize(259, 240);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setGeometry(6, 6, 247, 228);
    auto *grid = new QGridLayout(panel);
    // These four parallel arrays are indexed together by i; each must keep seven entries to match
    // the loop bound.
    const char *captionNames[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"};
    const QString captions[] = {QStringLiteral("Количество:"), QStringLiteral("Площадь, га:"),
                                QStringLiteral("Периметр, м:"), QStringLiteral("X минимум:"),
                                QStringLiteral("Y минимум:"), QStringLiteral("X максимум:"),
                                QStringLiteral("Y максимум:")};
    const char *valueNames[] = {"lbCount", "lbArea", "lbLenght", "lbMinX", "lbMinY", "lbMaxX", "lbMaxY"};
    // Pointers to the member fields let the loop store each new value label in its field.
    QLabel **values[] = {&lbCount, &lbArea, &lbLenght, &lbMinX, &lbMinY, &lbMaxX, &lbMaxY};
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(label(panel, captionNames[i], captions[i]), i, 0);
        QLabel *v = label(panel, valueNames[i], QString());
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The value text takes the palette's Highlight colour, which sets it apart from the
        // captions.
        v->setForegroundRole(QPalette::Highlight);
        *values[i] = v;
        grid->addWidget(v, i, 1);
    }
    aExit = exitAction(this, [this] { aExitExecute(); });
    // Centred only at construction; later moves of the main window are not followed.
    centreOnMainWindow(this, mainWindow);
}

void TMapStat::aExitExecute()
{
    close();
}
