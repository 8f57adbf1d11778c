/*
 * TCalcProj transforms the map's objects from one coordinate system of a catalogue to another.
 * FormShow takes the program directory from the map, loads the catalogue file into Catalogue and
 * lists its system names in cbSystems. bTransformClick resolves the chosen system's source and
 * destination definitions, refuses projection records the library cannot use, asks about ambiguous
 * units, and hands everything to TransformObjects as a tkProjections run. New, Edit and Delete
 * change only the in-memory Catalogue until SaveProjects writes it. TCalcProjection reaches the
 * same Catalogue through CalcProj().
 */
#include "dialogs/FCalcProj.h"

#include "dialogs/FNewGeo.h"
#include "geodesy/PointTransform.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/UserAnswers.h"
#include "mapdata/ui/ShowNotices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace dialogs::ui;

TCalcProj::TCalcProj()
    : TCatalogueForm("CalcProj", "TCalcProj", QStringLiteral("Преобразование системы координат"), "cbSystems",
                     "lbSystems", QStringLiteral("Преобразование"), 560)
{
    // The combo box built by TCatalogueForm is the system list; every method here goes through
    // this alias.
    cbSystems = List;
    // Results in degrees keep 8 decimals, those in metres 4.
    connect(cbSystems, &QComboBox::currentIndexChanged, this, [this] {
        const int system = CurrentSystem();
        // Definition 2 is the destination, as bTransformClick reads it, so the default rounding
        // follows the units the run produces. With no system selected, the metres default is used.
        SetDefaultRounding(system >= 0 && geodesy::isGeographic(geodesy::GetSystemDefinition(Catalogue, system, 2)));
    });
}

void TCalcProj::LoadProjects()
{
    // Replaces the whole in-memory catalogue, so New, Edit and Delete changes not yet saved are
    // dropped. SaveProjects therefore reloads only after a successful write.
    Catalogue = geodesy::LoadProjects(geodesy::catalogueFileName(ProgramDir));
    // The header's index counts the records in use, as the list shows them.
    cbSystems->clear();
    cbSystems->addItems(geodesy::systemNames(Catalogue));
    // A stored index that is negative or beyond the list leaves no selection rather than failing.
    cbSystems->setCurrentIndex(Catalogue.Current >= 0 && Catalogue.Current < cbSystems->count() ? Catalogue.Current
                                                                                                 : -1);
}

bool TCalcProj::SaveProjects()
{
    const QString file = geodesy::catalogueFileName(ProgramDir);
    if (!geodesy::SaveProjects(file, Catalogue)) {
        // The records made in the editors stay for another try.
        platform::showMessage(QStringLiteral("Невозможно записать файл ") + file + QStringLiteral(" !"));
        // Rebuilds the list from the unsaved catalogue and keeps the current system selected by
        // name.
        RefillList(CurrentSystem());
        return false;
    }
    // After a good write the catalogue is read back, so the list matches the file as written.
    LoadProjects();
    return true;
}

void TCalcProj::RefillList(int select)
{
    cbSystems->clear();
    cbSystems->addItems(geodesy::systemNames(Catalogue));
    // select is an index into Catalogue.Systems, not a list position, so the item is found by
    // name. A record that is out of range or marked not in use leaves no selection.
    const bool valid = select >= 0 && static_cast<size_t>(select) < Catalogue.Systems.size() &&
                       Catalogue.Systems[static_cast<size_t>(select)].InUse;
    cbSystems->setCurrentIndex(valid ? cbSystems->findText(Catalogue.Systems[static_cast<size_t>(select)].Name)
                                     : -1);
}

int TCalcProj::CurrentSystem() const
{
    // Maps the shown text back to a record index. Callers check for a negative index before they
    // index Catalogue.Systems.
    return geodesy::FindSystemByName(Catalogue, cbSystems->currentText());
}

void TCalcProj::FormShow()
{
    TTransformForm::FormShow();
    if (Map)
        ProgramDir = Map->Store().ProgramDir();
    LoadProjects();
    const int system = CurrentSystem();
    // Repeated after the load because the selection it depends on only exists now.
    SetDefaultRounding(system >= 0 && geodesy::isGeographic(geodesy::GetSystemDefinition(Catalogue, system, 2)));
}

void TCalcProj::bTransformClick()
{
    const int system = CurrentSystem();
    int digits = 0;
    // Each step can stop the command, in this order: a missing system, a rounding that does not
    // parse, a declined confirmation. Nothing is changed before all three pass.
    if (system < 0 || !ReadRounding(digits) || !ConfirmTransform())
        return;
    // A projection gone from the catalogue gives an empty definition, which
    // the set-up refuses with its message.
    const QString source = geodesy::GetSystemDefinition(Catalogue, system, 1);
    const QString destination = geodesy::GetSystemDefinition(Catalogue, system, 2);
    // A record that lacks what the library needs is named with what it lacks.
    for (const std::int32_t id : {Catalogue.Systems[static_cast<size_t>(system)].Source,
                                  Catalogue.Systems[static_cast<size_t>(system)].Destination})
        if (const int p = geodesy::FindProjectionById(Catalogue, id); p >= 0)
            if (const QString why = geodesy::recordRefusal(Catalogue.Projects[static_cast<size_t>(p)]); !why.isEmpty()) {
                platform::messageDlg(why, platform::MsgType::Error, platform::mbOK);
                return;
            }
    if (Map) {
        // Objects in degrees, or whose coordinates read both ways: the user
        // says what they are; a question cancelled stops the command.
        const geodesy::TGeoSystemRecord &record = Catalogue.Systems[static_cast<size_t>(system)];
        const int from = geodesy::FindProjectionById(Catalogue, record.Source);
        const QString sourceName = from >= 0 ? Catalogue.Projects[static_cast<size_t>(from)].Name.trimmed() : QString();
        if (!AskRunUnits(geodesy::tkProjections, source, destination,
                         {QStringLiteral("проекции \"") + sourceName + u'"', record.Name.trimmed(), sourceName}))
            return;
        // Metres of a source that goes forward only (Airy's): named.
        bool fromMetres = false;
        // One layer run from metres is enough to set fromMetres; later layers are not asked once
        // it is true.
        for (int layer : Map->TransformedLayers())
            fromMetres = fromMetres || Map->RunUnits(layer, geodesy::tkProjections, source) == TStoredUnits::Metres;
        if (const QString why = from >= 0 && fromMetres
                                    ? geodesy::inverseRefusal(Catalogue.Projects[static_cast<size_t>(from)])
                                    : QString();
            !why.isEmpty()) {
            platform::messageDlg(why, platform::MsgType::Error, platform::mbOK);
            return;
        }
        // The key parameters 1, 0, 0, 1, 0 are scale 1, no shift, cosine 1 and sine 0. In
        // TCalcShift's call these positions carry a real key, so here they leave the projection
        // run unchanged.
        Map->TransformObjects(geodesy::tkProjections, digits, 1, 0, 0, 1, 0, source, destination);
        mapdata::ui::showNotices(Map->Store().Notices());
    }
    // Reached also without a map, so the dialog answers Ok without transforming anything.
    answerOk();
}

void TCalcProj::sbNewClick()
{
    int current = CurrentSystem();
    // Execute may change current to the record it made, and RefillList then selects that record.
    if (NewGeoSystem()->Execute(Catalogue, current, QStringLiteral("New")))
        RefillList(current);
}

void TCalcProj::sbEditClick()
{
    int current = CurrentSystem();
    if (current >= 0 && NewGeoSystem()->Execute(Catalogue, current, QStringLiteral("Edit")))
        RefillList(current);
}

void TCalcProj::sbDeleteClick()
{
    const int current = CurrentSystem();
    if (current < 0)
        return;
    // Delete only marks the record as not in use. The file keeps it until Save, and the list is
    // left with no selection.
    Catalogue.Systems[static_cast<size_t>(current)].InUse = false;
    RefillList(-1);
}

void TCalcProj::sbSaveClick()
{
    // The list position is stored as the current system before writing.
    Catalogue.Current = cbSystems->currentIndex();
    SaveProjects();
}

TCalcProj *CalcProj()
{
    // One form is made on first call and kept; TCalcProjection relies on it for the catalogue.
    static TCalcProj *instance = nullptr;
    if (!instance)
        instance = new TCalcProj;
    return instance;
}
