/*
 * Builds the shared frame of the coordinate transformation windows and the small helpers their
 * controls use. The helpers in dialogs::ui make labels, edits, buttons, menu items and menus that
 * carry an object name and a form class name. They also read numbers from text and let the user
 * pick a font or colour into edit fields. TTransformForm gives a menu bar, an empty Body layout
 * for subclasses and a row of buttons. Execute stores the map and mode, resets the controls
 * through FormShow and runs modally, returning true only when answerOk has set Hint to "Ok".
 * TCatalogueForm adds a list with create, edit, delete and save buttons and a rounding row.
 */
#include "dialogs/FTransformForm.h"

#include "geodesy/PointTransform.h"
#include "geodesy/TypedNumbers.h"
#include "platform/TypedNumber.h"
#include "mapdata/VykFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapdata/ui/ShowNotices.h"
#include "mapengine/MapControlCore.h"
#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace dialogs::ui {

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    platform::setFormClass(l, "TLabel");
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    platform::setFormClass(e, "TEdit");
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    platform::setFormClass(b, "TBitBtn");
    return b;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    platform::setFormClass(b, "TSpeedButton");
    return b;
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    platform::setFormClass(a, "TMenuItem");
    return a;
}

QMenu *subMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    platform::setFormClass(m, "TMenuItem");
    return m;
}

bool confirm(const QString &question)
{
    return platform::messageDlg(question, platform::MsgType::Confirmation, platform::mbOKCancel) ==
           platform::mrOk;
}

// Any text that readNumberText does not classify as a plain number gives defaultValue, and nothing
// is reported to the user.
double number(const QString &text, double defaultValue)
{
    double v = 0;
    return platform::readNumberText(text, v) == platform::TypedNumber::Number ? v : defaultValue;
}

// On failure the reason from readNumberField is shown as a warning and focus goes back to the edit
// so the user can correct it. Callers should use value only when true is returned.
bool readNumber(QLineEdit *edit, const QString &caption, double defaultValue, double &value)
{
    QString why;
    if (platform::readNumberField(caption, edit->text(), defaultValue, value, why))
        return true;
    platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
    edit->setFocus();
    return false;
}

QString numberText(double value)
{
    return platform::floatToStr(value);
}

// The dialog opens on the fields' current values; size and colour are read as numbers, with 0 for
// unreadable text, and cut to int. On cancel the three fields are left untouched and false is
// returned.
bool chooseFontInto(QLineEdit *name, QLineEdit *size, QLineEdit *colour)
{
    platform::FontChoice font;
    font.name = name->text();
    font.size = static_cast<int>(number(size->text(), 0));
    font.color = static_cast<int>(number(colour->text(), 0));
    if (!platform::answers().chooseFont(font))
        return false;
    name->setText(font.name);
    size->setText(QString::number(font.size));
    colour->setText(QString::number(font.color));
    return true;
}

// Works like chooseFontInto for a single colour field: it is seeded from the field's number and
// the field is rewritten only when a colour is chosen.
bool chooseColourInto(QLineEdit *colour)
{
    int chosen = static_cast<int>(number(colour->text(), 0));
    if (!platform::answers().chooseColor(chosen))
        return false;
    colour->setText(QString::number(chosen));
    return true;
}

} // namespace dialogs::ui

using namespace dialogs::ui;

// The Transform menu item and the Transform button both run bTransformClick. bCalc and nCalc get
// no handler here, and FormShow hides them.
TTransformForm::TTransformForm(const char *name, const char *className, const QString &caption)
    : QDialog(nullptr, Qt::Dialog)
{
    setObjectName(QLatin1String(name));
    platform::tagForm(this, className, "TForm");
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu);
    nOperations = subMenu(MainMenu, "nOperations", QStringLiteral("Операции"));
    nTransform = menuItem(nOperations, "nTransform", QStringLiteral("Преобразовать"));
    nCalculations = subMenu(MainMenu, "nCalculations", QStringLiteral("Вычисления"));
    nCalc = menuItem(nCalculations, "nCalc", QStringLiteral("Рассчитать"));
    Body = new QVBoxLayout;
    layout->addLayout(Body);
    Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    bTransform = button(this, "bTransform", QStringLiteral("Пеобразовать"));
    bCalc = button(this, "bCalc", QStringLiteral("Рассчитать"));
    bCancel = button(this, "bCancel", QStringLiteral("Отменить"));
    Buttons->addWidget(bTransform);
    Buttons->addWidget(bCalc);
    Buttons->addWidget(bCancel);
    layout->addLayout(Buttons);
    connect(nTransform, &QAction::triggered, this, [this] { bTransformClick(); });
    connect(bTransform, &QPushButton::clicked, this, [this] { bTransformClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Creates the rounding controls and stores them in lbRound, edRound, sbRound and pmRound. Until
// this is called edRound is null, which FormShow, ReadRounding and SetDefaultRounding check for.
// The menu offers 0 to 5 digits, and the "без округления" item writes 0.
QWidget *TTransformForm::makeRoundingRow(const QString &caption)
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    lbRound = label(row, "lbRound", caption);
    edRound = edit(row, "edRound", QStringLiteral("4"));
    edRound->setMaximumWidth(60);
    sbRound = speedButton(row, "sbRound", QStringLiteral("..."), QStringLiteral("Округление"));
    pmRound = new QMenu(this);
    pmRound->setObjectName(QStringLiteral("pmRound"));
    const char *names[] = {"nRound0", "nRound1", "nRound2", "nRound3", "nRound4", "nRound5"};
    for (int d = 0; d <= 5; ++d) {
        QAction *a = menuItem(pmRound, names[d], d == 0 ? QStringLiteral("без округления") : QString::number(d));
        connect(a, &QAction::triggered, this, [this, d] {
            edRound->setText(QString::number(d));
            roundingChosen_ = true;
        });
    }
    // textEdited fires only when the user types, not on setText. The defaults written by FormShow
    // and SetDefaultRounding therefore do not count as the user's choice.
    connect(edRound, &QLineEdit::textEdited, this, [this] { roundingChosen_ = true; });
    connect(sbRound, &QToolButton::clicked, this, [this] { sbRoundClick(); });
    h->addWidget(lbRound);
    h->addWidget(edRound);
    h->addWidget(sbRound);
    h->addStretch(1);
    return row;
}

void TTransformForm::sbRoundClick()
{
    // At the lower left corner of the edit's frame.
    pmRound->popup(edRound->mapToGlobal(QPoint(0, edRound->height())));
}

bool TTransformForm::Execute(MapControlCore &map, const QString &mode)
{
    Map = &map;
    Hint = mode;
    FormShow();
    platform::execModal(*this);
    return Hint == QStringLiteral("Ok");
}

// Runs before each modal run. The user's rounding choice is forgotten and the edit is reset to 4
// digits. Transforming is enabled, while the calculation button and menu are hidden and disabled.
void TTransformForm::FormShow()
{
    roundingChosen_ = false;
    if (edRound)
        edRound->setText(QStringLiteral("4"));
    bTransform->setEnabled(true);
    nTransform->setEnabled(true);
    bCalc->setEnabled(false);
    bCalc->setVisible(false);
    nCalc->setEnabled(false);
    nCalculations->menuAction()->setVisible(false);
}

// Without a rounding row the answer is 0 digits and success. Otherwise readRoundingDigits decides;
// on failure its reason is shown and focus returns to the edit.
bool TTransformForm::ReadRounding(int &digits)
{
    digits = 0;
    if (!edRound)
        return true;
    QString why;
    if (geodesy::readRoundingDigits(edRound->text(), digits, why))
        return true;
    platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
    edRound->setFocus();
    return false;
}

// Proposes 8 digits for degrees and 4 for metres, but never overrides a value the user picked from
// the menu or typed since FormShow.
void TTransformForm::SetDefaultRounding(bool degrees)
{
    if (edRound && !roundingChosen_)
        edRound->setText(degrees ? QStringLiteral("8") : QStringLiteral("4"));
}

bool TTransformForm::ConfirmTransform()
{
    return confirm(QStringLiteral("Вы уверены, что хотите преобразовать координаты ?"));
}

// Walks the map's unit questions for a run of this kind between source and destination, passing
// each answer to AnswerRunUnits before asking the next one. An ambiguous layer is settled by
// askUnits. Otherwise the user is told the coordinates are in degrees and asked whether to
// transform them as such, and Yes means Degrees. Any question left at Unknown (a No, or askUnits
// giving no answer) stops the walk with false, and answers already passed stay with the map.
// Without a map nothing is asked and true is returned.
bool TTransformForm::AskRunUnits(int kind, const QString &source, const QString &destination, const RunNames &names)
{
    if (!Map)
        return true;
    for (const MapControlCore::UnitsQuestion &q : Map->RunUnitsQuestions(kind, source, destination)) {
        const TMapLayer &L = Map->Store().Project().Layers[static_cast<size_t>(q.Layer)];
        // The layer name in double quotes, so a layer named Roads shows as "Roads" in the
        // messages.
        const QString layer = u'"' + L.Name + u'"';
        TStoredUnits said = TStoredUnits::Unknown;
        if (q.Why == MapControlCore::UnitsQuestion::Ambiguous) {
            said = mapdata::ui::askUnits((q.Selection ? QStringLiteral("выделенных объектов слоя ")
                                                      : QStringLiteral("слоя ")) +
                                             layer,
                                         q.Extent, names.metresOf);
        } else {
            // Degrees where the run would take them as degrees: the user says
            // whether they are what they look like, else nothing is done.
            const QString what =
                q.Why == MapControlCore::UnitsQuestion::Disagrees
                    ? QStringLiteral("Выделенные объекты слоя ") + layer + mapdata::ui::extentText(q.Extent) +
                          QStringLiteral(" в градусах (долгота и широта), а другие объекты слоя - в метрах.\n")
                    : QStringLiteral("Координаты ") +
                          (q.Selection ? QStringLiteral("выделенных объектов слоя ") : QStringLiteral("слоя ")) +
                          layer + mapdata::ui::extentText(q.Extent) +
                          QStringLiteral(" в градусах (долгота и широта), а преобразование \"") +
                          names.transformation + QStringLiteral("\" переводит метры ") + names.metresOf +
                          QStringLiteral(".\n");
            // The proposed action depends on the kind. A projection transformation treats the
            // coordinates as latitude and longitude of the named system. Other kinds convert the
            // selected objects from degrees into that system's projection.
            const QString action =
                kind == geodesy::tkProjections
                    ? QStringLiteral("Преобразовать их как широту и долготу системы \"") + names.system +
                          QStringLiteral("\" по преобразованию \"") + names.transformation + QStringLiteral("\"?")
                    : QStringLiteral("Преобразовать выделенные объекты из градусов в проекцию ") + names.system +
                          QStringLiteral("?");
            if (platform::messageDlg(what + action, platform::MsgType::Confirmation, platform::mbYesNo) ==
                platform::mrYes)
                said = TStoredUnits::Degrees;
        }
        if (said == TStoredUnits::Unknown)
            return false;
        Map->AnswerRunUnits(q.Layer, said);
    }
    return true;
}

// Hint becomes "Ok" before the window closes with mrOk; this is what makes Execute return true.
void TTransformForm::answerOk()
{
    Hint = QStringLiteral("Ok");
    done(platform::mrOk);
}

// Lays out a row with the label, the list and the four tool buttons, with the list taking the
// spare width, and puts the rounding row below it in Body. Translation runs last, once every named
// control exists.
TCatalogueForm::TCatalogueForm(const char *name, const char *className, const QString &caption,
                               const char *listName, const char *labelName, const QString &listCaption,
                               int minimumWidth)
    : TTransformForm(name, className, caption)
{
    auto *row = new QHBoxLayout;
    List = new QComboBox(this);
    List->setObjectName(QLatin1String(listName));
    sbNew = speedButton(this, "sbNew", QStringLiteral("Создать"), QStringLiteral("Создать"));
    sbEdit = speedButton(this, "sbEdit", QStringLiteral("..."), QStringLiteral("Свойства"));
    sbDelete = speedButton(this, "sbDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить"));
    sbSave = speedButton(this, "sbSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить"));
    row->addWidget(label(this, labelName, listCaption));
    row->addWidget(List, 1);
    for (QToolButton *b : {sbNew, sbEdit, sbDelete, sbSave})
        row->addWidget(b);
    Body->addLayout(row);
    Body->addWidget(makeRoundingRow(QStringLiteral("Округление")));
    connect(sbNew, &QToolButton::clicked, this, [this] { sbNewClick(); });
    connect(sbEdit, &QToolButton::clicked, this, [this] { sbEditClick(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { sbDeleteClick(); });
    connect(sbSave, &QToolButton::clicked, this, [this] { sbSaveClick(); });
    setMinimumWidth(minimumWidth);
    VykFunctions::TranslateForm(objectName());
}
