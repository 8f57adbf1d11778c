/*
 * Two modal editors work on a geodesy::TProjectCatalogue: TNewGeoProject edits one projection
 * record, and TNewGeoSystem edits a transformation that names a source and a destination
 * projection. Each Execute stores the catalogue and the mode word in Hint, fills the form in
 * FormShow and then runs modally. It returns true only when bSaveClick has set Hint to "Ok";
 * reject sets "Cancel". Every record passes the geodesy refusal checks before anything is written,
 * and a new record is appended only after that. The transformation editor opens the shared
 * projection editor for its create and properties buttons, then refills its lists.
 */
#include "dialogs/FNewGeo.h"

#include "dialogs/FTransformForm.h"
#include "geodesy/TypedNumbers.h"
#include "mapdata/ui/FormTranslation.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace dialogs::ui;

namespace {

// The parent owns the box through Qt's object tree. The name is set so that translation and lookup
// by object name can find it.
QComboBox *plainComboBox(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

// The position of the entry whose identifier (kept as the item's data) is
// the trimmed text; the first entry when none is.
int positionOfId(const QComboBox *c, const QString &id)
{
    // findData gives -1 when no item holds the id. For example, " utm " is trimmed to "utm"; if it
    // is absent from a five-item list the first entry is shown, and if the list is empty the
    // result is -1.
    const int at = c->findData(id.trimmed());
    return at >= 0 ? at : (c->count() > 0 ? 0 : -1);
}

// Name is shown and Id is kept as the item's data, so positionOfId and bSaveClick's currentData()
// read the identifier back rather than the caption.
void fillChoices(QComboBox *c, const std::vector<geodesy::NamedId> &choices)
{
    for (const geodesy::NamedId &e : choices)
        c->addItem(QString::fromUtf8(e.Name), QString::fromUtf8(e.Id));
}

// Fills a list with the names of the in-use projections, keeping its position.
void fillProjections(QComboBox *c, const geodesy::TProjectCatalogue &catalogue)
{
    // The selection is kept by position, not by name. A position past the new end becomes -1: with
    // position 4 and a new count of 3 nothing is selected.
    const int position = c->currentIndex();
    c->clear();
    c->addItems(geodesy::projectionNames(catalogue));
    c->setCurrentIndex(position < c->count() ? position : -1);
}

// The editor's grid above its "Сохранить" and "Отменить" (which closes it);
// the form translated.
void layOutEditor(QDialog *d, QGridLayout *grid, QPushButton *&bSave, QPushButton *&bCancel, int minimumWidth)
{
    // The layout and the buttons belong to d.
    auto *layout = new QVBoxLayout(d);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bSave = button(d, "bSave", QStringLiteral("Сохранить"));
    bCancel = button(d, "bCancel", QStringLiteral("Отменить"));
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    // Cancel goes through reject(), which both editors override to set Hint to "Cancel". Save is
    // connected by each constructor.
    QObject::connect(bCancel, &QPushButton::clicked, d, &QDialog::reject);
    d->setMinimumWidth(minimumWidth);
    // Translation looks the form up by its object name, so callers must set objectName before this
    // call.
    VykFunctions::TranslateForm(d->objectName());
}

} // namespace

// ---------------------------------------------------------------------------
// The projection editor

TNewGeoProject::TNewGeoProject() : QDialog(nullptr, Qt::Dialog)
{
    // Set first because layOutEditor translates the form by this name.
    setObjectName(QStringLiteral("NewGeoProject"));
    platform::tagForm(this, "TNewGeoProject", "TForm");
    setWindowTitle(QStringLiteral("Параметры проекции"));
    auto *grid = new QGridLayout;
    edName = edit(this, "edName");
    cbProjection = plainComboBox(this, "cbProjection", false);
    fillChoices(cbProjection, geodesy::projectionChoices());
    cbEllipsoid = plainComboBox(this, "cbEllipsoid", false);
    fillChoices(cbEllipsoid, geodesy::ellipsoidChoices());
    cbLongitude = plainComboBox(this, "cbLongitude", true);
    // The longitude list offers 20d00E to 40d00E, 21 entries. The box is editable, so other text
    // can be typed; bSaveClick checks it with angleRefusal.
    for (int d = 20; d <= 40; ++d)
        cbLongitude->addItem(QStringLiteral("%1d00E").arg(d));
    cbLatitude = plainComboBox(this, "cbLatitude", true);
    cbLatitude->addItem(QStringLiteral("00d00N"));
    edK = edit(this, "edK");
    edX = edit(this, "edX");
    edY = edit(this, "edY");
    // Each entry pairs a label's object name and caption with its control. Array order is the
    // grid's row order.
    const struct {
        const char *name, *caption;
        QWidget *control;
    } rows[] = {
        {"lbName", "Наименование", edName},   {"lbProjection", "Проекция", cbProjection},
        {"lbEllipsoid", "Эллипсоид", cbEllipsoid}, {"lbLongitude", "Долгота", cbLongitude},
        {"lbLatitude", "Широта", cbLatitude}, {"lbK", "k =", edK},
        {"lbX", "X =", edX},                  {"lbY", "Y =", edY},
    };
    // The row number is incremented only after the control is placed, so a label and its control
    // share a row.
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(label(this, r.name, QString::fromUtf8(r.caption)), row, 0);
        grid->addWidget(r.control, row++, 1);
    }
    layOutEditor(this, grid, bSave, bCancel, 420);
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
}

// index is read only in "Edit" mode. The result comes from Hint, not from the modal run's return
// code.
bool TNewGeoProject::Execute(geodesy::TProjectCatalogue &catalogue, const QString &mode, int index)
{
    Catalogue = &catalogue;
    EditIndex = index;
    Hint = mode;
    FormShow();
    platform::execModal(*this);
    return Hint == QStringLiteral("Ok");
}

void TNewGeoProject::FormShow()
{
    // A mode other than "Edit", or an index outside Projects, opens the empty form. bSaveClick
    // makes the same check and then appends a new record.
    const bool editing = Hint == QStringLiteral("Edit") && Catalogue && EditIndex >= 0 &&
                         static_cast<size_t>(EditIndex) < Catalogue->Projects.size();
    if (!editing) {
        edName->clear();
        // These defaults are not list items. On the editable boxes they become the edit text.
        cbLongitude->setCurrentText(QStringLiteral("0d0E"));
        cbLatitude->setCurrentText(QStringLiteral("0d0N"));
        edK->setText(QStringLiteral("1"));
        edX->setText(QStringLiteral("0"));
        edY->setText(QStringLiteral("0"));
        // With -1 no projection or ellipsoid is chosen, and bSaveClick passes that to
        // projectionRefusal as false.
        cbProjection->setCurrentIndex(-1);
        cbEllipsoid->setCurrentIndex(-1);
        return;
    }
    const geodesy::TGeoProjectRecord &r = Catalogue->Projects[static_cast<size_t>(EditIndex)];
    edName->setText(r.Name);
    cbProjection->setCurrentIndex(positionOfId(cbProjection, r.Projection));
    cbEllipsoid->setCurrentIndex(positionOfId(cbEllipsoid, r.Ellipsoid));
    cbLongitude->setCurrentText(r.Longitude);
    cbLatitude->setCurrentText(r.Latitude);
    edK->setText(numberText(r.K));
    edX->setText(numberText(r.X0));
    edY->setText(numberText(r.Y0));
}

void TNewGeoProject::bSaveClick()
{
    // Catalogue is null when Save is clicked before any Execute.
    if (!Catalogue)
        return;
    // The same range check as FormShow. The refusal check receives the record's own index, or -1
    // for a new one.
    const bool editing = Hint == QStringLiteral("Edit") && EditIndex >= 0 &&
                         static_cast<size_t>(EditIndex) < Catalogue->Projects.size();
    const QString refusal = geodesy::projectionRefusal(*Catalogue, edName->text(), editing ? EditIndex : -1,
                                                       cbProjection->currentIndex() >= 0,
                                                       cbEllipsoid->currentIndex() >= 0);
    if (!refusal.isEmpty()) {
        platform::showMessage(refusal);
        return;
    }
    // The numbers and angles as the user means them ("30,5" is 30.5), or
    // the reason they cannot be taken.
    double k = 1, x0 = 0, y0 = 0;
    // k, X and Y are read in that order. The first that fails stops the save, and the catalogue is
    // left unchanged.
    if (!readNumber(edK, QStringLiteral("k ="), 1, k) || !readNumber(edX, QStringLiteral("X ="), 0, x0) ||
        !readNumber(edY, QStringLiteral("Y ="), 0, y0))
        return;
    // The angles are checked after the numbers. A refused angle moves focus to its box.
    for (const auto &[box, caption] : {std::pair{cbLongitude, QStringLiteral("Долгота")},
                                       std::pair{cbLatitude, QStringLiteral("Широта")}})
        if (const QString why = geodesy::angleRefusal(caption, box->currentText()); !why.isEmpty()) {
            platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
            box->setFocus();
            return;
        }
    // The record is appended only after every check has passed. EditIndex then points at it, so
    // the writes below fill the new record.
    if (!editing) {
        geodesy::TGeoProjectRecord fresh;
        fresh.Id = geodesy::NextProjectionId(*Catalogue);
        Catalogue->Projects.push_back(fresh);
        EditIndex = static_cast<int>(Catalogue->Projects.size()) - 1;
    }
    geodesy::TGeoProjectRecord &r = Catalogue->Projects[static_cast<size_t>(EditIndex)];
    r.Name = edName->text();
    // The identifier from the item data is stored, not the displayed name.
    r.Projection = cbProjection->currentData().toString();
    r.Ellipsoid = cbEllipsoid->currentData().toString();
    r.Longitude = geodesy::definitionAngle(cbLongitude->currentText());
    r.Latitude = geodesy::definitionAngle(cbLatitude->currentText());
    r.K = k;
    r.X0 = x0;
    r.Y0 = y0;
    // Marked in use so that fillProjections lists it in the transformation editor.
    r.InUse = true;
    // Hint is set before done() so that Execute reports success.
    Hint = QStringLiteral("Ok");
    done(platform::mrOk);
}

void TNewGeoProject::reject()
{
    // Both the Cancel button and closing the dialog come through here.
    Hint = QStringLiteral("Cancel");
    QDialog::reject();
}

// ---------------------------------------------------------------------------
// The transformation editor

TNewGeoSystem::TNewGeoSystem() : QDialog(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("NewGeoSystem"));
    platform::tagForm(this, "TNewGeoSystem", "TForm");
    setWindowTitle(QStringLiteral("Параметры преобразования"));
    auto *grid = new QGridLayout;
    edName = edit(this, "edName");
    cbSource = plainComboBox(this, "cbSource", false);
    cbDestination = plainComboBox(this, "cbDestination", false);
    grid->addWidget(label(this, "lbName", QStringLiteral("Наименование")), 0, 0);
    // The name spans columns 1 to 4, above each list and its three buttons.
    grid->addWidget(edName, 0, 1, 1, 4);
    // The list is captured by value in the connections, so each row's buttons act on their own
    // list.
    auto listRow = [&](int row, const char *labelName, const QString &caption, QComboBox *list,
                       QToolButton *&create, QToolButton *&change, QToolButton *&remove, const char *n1,
                       const char *n2, const char *n3) {
        grid->addWidget(label(this, labelName, caption), row, 0);
        grid->addWidget(list, row, 1);
        create = speedButton(this, n1, QStringLiteral("Создать"), QStringLiteral("Создать"));
        change = speedButton(this, n2, QStringLiteral("..."), QStringLiteral("Свойства"));
        remove = speedButton(this, n3, QStringLiteral("Удалить"), QStringLiteral("Удалить"));
        grid->addWidget(create, row, 2);
        grid->addWidget(change, row, 3);
        grid->addWidget(remove, row, 4);
        // A new projection does not depend on the row. After a save, RefillLists offers it in both
        // lists.
        connect(create, &QToolButton::clicked, this, [this] { NewProjection(); });
        connect(change, &QToolButton::clicked, this, [this, list] { EditProjection(list); });
        connect(remove, &QToolButton::clicked, this, [this, list] { DeleteProjection(list); });
    };
    listRow(1, "lbSource", QStringLiteral("Преобразовать из проекции"), cbSource, sbNewSource, sbEditSource,
            sbDeleteSource, "sbNewSource", "sbEditSource", "sbDeleteSource");
    listRow(2, "lbDestination", QStringLiteral("Преобразовать в проекцию"), cbDestination, sbNewDestination,
            sbEditDestination, sbDeleteDestination, "sbNewDestination", "sbEditDestination", "sbDeleteDestination");
    // Column 1 takes the spare width, so the lists widen and the buttons keep their size.
    grid->setColumnStretch(1, 1);
    layOutEditor(this, grid, bSave, bCancel, 560);
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
}

// current works both ways: in, it is the system to edit; out, after a new save, it is the appended
// system's index.
bool TNewGeoSystem::Execute(geodesy::TProjectCatalogue &catalogue, int &current, const QString &mode)
{
    Catalogue = &catalogue;
    Current = &current;
    Hint = mode;
    FormShow();
    platform::execModal(*this);
    return Hint == QStringLiteral("Ok");
}

void TNewGeoSystem::FormShow()
{
    // After clear() the position is -1, so RefillLists fills both lists without selecting
    // anything.
    cbSource->clear();
    cbDestination->clear();
    RefillLists();
    cbSource->setCurrentIndex(-1);
    cbDestination->setCurrentIndex(-1);
    edName->clear();
    if (Hint != QStringLiteral("Edit") || !Catalogue || !Current || *Current < 0 ||
        static_cast<size_t>(*Current) >= Catalogue->Systems.size())
        return;
    const geodesy::TGeoSystemRecord &s = Catalogue->Systems[static_cast<size_t>(*Current)];
    edName->setText(s.Name);
    // The projection is found by Id and then its name is looked up in the list. A projection that
    // is missing or no longer in use leaves the list unselected.
    auto select = [this](QComboBox *list, std::int32_t id) {
        const int p = geodesy::FindProjectionById(*Catalogue, id);
        list->setCurrentIndex(p >= 0 && Catalogue->Projects[static_cast<size_t>(p)].InUse
                                  ? list->findText(Catalogue->Projects[static_cast<size_t>(p)].Name)
                                  : -1);
    };
    select(cbSource, s.Source);
    select(cbDestination, s.Destination);
}

void TNewGeoSystem::RefillLists()
{
    if (!Catalogue)
        return;
    // Both lists are refilled, each keeping its selected position.
    fillProjections(cbSource, *Catalogue);
    fillProjections(cbDestination, *Catalogue);
}

void TNewGeoSystem::NewProjection()
{
    // The shared projection editor is used. The lists are refilled only when it reports a save.
    if (Catalogue && NewGeoProject()->Execute(*Catalogue, QStringLiteral("New")))
        RefillLists();
}

void TNewGeoSystem::EditProjection(QComboBox *list)
{
    if (!Catalogue)
        return;
    // The projection is found by its displayed name. With nothing selected the text is empty, and
    // no editor opens when the lookup finds nothing.
    const int p = geodesy::FindProjectionByName(*Catalogue, list->currentText());
    if (p >= 0 && NewGeoProject()->Execute(*Catalogue, QStringLiteral("Edit"), p))
        RefillLists();
}

void TNewGeoSystem::DeleteProjection(QComboBox *list)
{
    if (!Catalogue)
        return;
    const int p = geodesy::FindProjectionByName(*Catalogue, list->currentText());
    if (p < 0)
        return;
    // The record only stops being in use. It stays in Projects, but drops out of both lists, and a
    // system that names it shows no projection in FormShow.
    Catalogue->Projects[static_cast<size_t>(p)].InUse = false;
    RefillLists();
}

void TNewGeoSystem::bSaveClick()
{
    if (!Catalogue || !Current)
        return;
    const bool editing = Hint == QStringLiteral("Edit") && *Current >= 0 &&
                         static_cast<size_t>(*Current) < Catalogue->Systems.size();
    // Each side counts as chosen only when the list has a selection and its name resolves to a
    // record.
    const int source = geodesy::FindProjectionByName(*Catalogue, cbSource->currentText());
    const int destination = geodesy::FindProjectionByName(*Catalogue, cbDestination->currentText());
    const QString refusal = geodesy::systemRefusal(*Catalogue, edName->text(), editing ? *Current : -1,
                                                   cbSource->currentIndex() >= 0 && source >= 0,
                                                   cbDestination->currentIndex() >= 0 && destination >= 0);
    if (!refusal.isEmpty()) {
        platform::showMessage(refusal);
        return;
    }
    // The system is appended only after the refusal check. *Current tells the caller where it
    // went.
    if (!editing) {
        Catalogue->Systems.push_back({});
        *Current = static_cast<int>(Catalogue->Systems.size()) - 1;
    }
    geodesy::TGeoSystemRecord &s = Catalogue->Systems[static_cast<size_t>(*Current)];
    s.Name = edName->text();
    // Source and destination are stored by projection Id, not by position in Projects.
    s.Source = Catalogue->Projects[static_cast<size_t>(source)].Id;
    s.Destination = Catalogue->Projects[static_cast<size_t>(destination)].Id;
    s.InUse = true;
    Hint = QStringLiteral("Ok");
    done(platform::mrOk);
}

void TNewGeoSystem::reject()
{
    Hint = QStringLiteral("Cancel");
    QDialog::reject();
}

TNewGeoProject *NewGeoProject()
{
    // The dialog is created without a parent on first call and kept for the run. Each Execute
    // resets its fields through FormShow.
    static TNewGeoProject *instance = nullptr;
    if (!instance)
        instance = new TNewGeoProject;
    return instance;
}

TNewGeoSystem *NewGeoSystem()
{
    // Made and kept the same way as the projection editor.
    static TNewGeoSystem *instance = nullptr;
    if (!instance)
        instance = new TNewGeoSystem;
    return instance;
}
