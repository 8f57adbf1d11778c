/*
 * Shifts the coordinates of map objects by fixed amounts along X and Y, using the shared
 * transformation dialog with two shift edits and a tool bar. Showing the dialog runs the shared
 * preparation, keeps the lower "Пеобразовать" button hidden, and turns the swap commands off in
 * the "shp" mode. A run reads both edits, asks for confirmation and for the units of the objects,
 * has the map control shift them, shows the store's notices, and closes with "Ok". The dialog is
 * made on the first request and reused after that.
 */
#include "dialogs/FTransformXY.h"

#include "geodesy/PointTransform.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/ui/FormClass.h"
#include "mapdata/ui/ShowNotices.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

using namespace dialogs::ui;

namespace {

const QString TransformCaption = QStringLiteral("Преобразование координат на заданную величину по X и Y");
const QString SwapCaption = QStringLiteral("Поменять местами координаты X с Y");

// Adds a named action tagged with the TToolButton class; the text also becomes its tool tip,
// because the bar shows icons only.
QAction *toolAction(QToolBar *bar, const char *name, const QString &text)
{
    QAction *a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(text);
    platform::setFormClass(a, "TToolButton");
    return a;
}

} // namespace

TTransformXY::TTransformXY() : TTransformForm("TransformXY", "TTransformXY", QStringLiteral("Перобразование координат"))
{
    // The inherited menu command takes the same caption as the tool bar's shift action.
    nTransform->setText(TransformCaption);
    nSwap = menuItem(nOperations, "nSwap", SwapCaption);
    nHelpMenu = subMenu(MainMenu, "nHelpMenu", QStringLiteral("?"));
    nHelp = menuItem(nHelpMenu, "nHelp", QStringLiteral("Помощь"));
    nHelp->setShortcut(QKeySequence(Qt::Key_F1));
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbTransform = toolAction(ToolBar, "tbTransform", TransformCaption);
    tbTransform->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    tbSwap = toolAction(ToolBar, "tbSwap", SwapCaption);
    tbSwap->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The tool bar's shift action runs the same command as the dialog's button.
    connect(tbTransform, &QAction::triggered, this, [this] { bTransformClick(); });
    Body->addWidget(ToolBar);

    auto *row = new QHBoxLayout;
    // Both edits start at 1000000; a blank edit counts as 0 when the shift runs.
    edX = edit(this, "edX", QStringLiteral("1000000"));
    edY = edit(this, "edY", QStringLiteral("1000000"));
    // "Х = <edit> + Х ;  Y = <edit> + Y": the new value from the old.
    row->addWidget(label(this, "Label1", QStringLiteral("Х =")));
    row->addWidget(edX);
    row->addWidget(label(this, "Label2", QStringLiteral("+ Х ;")));
    row->addWidget(label(this, "Label3", QStringLiteral("Y =")));
    row->addWidget(edY);
    row->addWidget(label(this, "Label4", QStringLiteral("+ Y")));
    Body->addLayout(row);
    // The shift is a command of the tool bar and the menu.
    bTransform->setVisible(false);
    // Runs after every control exists, so the language file can replace all their captions.
    VykFunctions::TranslateForm(objectName());
}

void TTransformXY::FormShow()
{
    TTransformForm::FormShow();
    // Hidden again after the shared preparation, which sets up this button.
    bTransform->setVisible(false);
    // In the "shp" mode, which transforms layers, the swap is out of use in both the tool bar and
    // the menu.
    const bool layers = Hint == QStringLiteral("shp");
    tbSwap->setEnabled(!layers);
    nSwap->setEnabled(!layers);
}

void TTransformXY::bTransformClick()
{
    double dx = 0, dy = 0;
    // X is read first; if it is no number, Y is never read, the reason is shown and X gets the
    // focus.
    if (!readNumber(edX, QStringLiteral("Х ="), 0, dx) || !readNumber(edY, QStringLiteral("Y ="), 0, dy))
        return;
    if (!confirm(QStringLiteral("Вы уверены, что хотите преобразовать координаты X и, или Y по заданной величине ?")))
        return;
    // Without a map control, the dialog still closes with "Ok".
    if (Map) {
        // Coordinates of a layer without a projection that read as degrees
        // and as a local plan's metres alike: the user says which.
        if (!AskRunUnits(geodesy::tkShift, {}, {}, {QStringLiteral("местной системы координат"), {}, {}}))
            return;
        Map->TransformObjects(geodesy::tkShift, 0, 1, dx, dy, 1, 0, {}, {});
        mapdata::ui::showNotices(Map->Store().Notices());
    }
    answerOk();
}

// The first call creates the dialog and every later call returns the same one; it is never
// deleted.
TTransformXY *TransformXY()
{
    static TTransformXY *instance = nullptr;
    if (!instance)
        instance = new TTransformXY;
    return instance;
}
