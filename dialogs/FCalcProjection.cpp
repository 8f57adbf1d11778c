/*
 * TCalcProjection runs the map's objects through one projection chosen from the catalogue held by
 * TCalcProj. It has no catalogue of its own: FormShow makes CalcProj() load the catalogue from the
 * map's program directory, and New, Edit, Delete and Save all work on that shared copy.
 * bTransformClick builds the projection string of the chosen record and refuses records the
 * library cannot use. It then asks about units and calls TransformObjects as a tkOneProjection run
 * with identity key parameters and no destination.
 */
#include "dialogs/FCalcProjection.h"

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

TCalcProjection::TCalcProjection()
    : TCatalogueForm("CalcProjection", "TCalcProjection", QStringLiteral("Преобразование по проекции"),
                     "cbProjections", "lbProjections", QStringLiteral("Проекция"), 520)
{
    // The base form's combo box serves as the projection list.
    cbProjections = List;
}

void TCalcProjection::RefillList()
{
    const int position = cbProjections->currentIndex();
    cbProjections->clear();
    cbProjections->addItems(geodesy::projectionNames(CalcProj()->Catalogue));
    // The list position is kept, not the name, so after a change it may select another record. If
    // the list shrinks past it, for example position 4 in a list now of 4 items, nothing is
    // selected.
    cbProjections->setCurrentIndex(position < cbProjections->count() ? position : -1);
}

// Whether a run through that projection (none: by the layers' own
// decisions) gives degrees: a layer of metres is taken back to them.
bool TCalcProjection::GivesDegrees(const QString &definition) const
{
    // Without a map no layer runs from metres, and the metres rounding is the default.
    if (!Map)
        return false;
    for (int layer : Map->TransformedLayers())
        if (Map->RunUnits(layer, geodesy::tkOneProjection, definition) == TStoredUnits::Metres)
            return true;
    return false;
}

void TCalcProjection::FormShow()
{
    TTransformForm::FormShow();
    TCalcProj *holder = CalcProj();
    if (Map)
        holder->ProgramDir = Map->Store().ProgramDir();
    holder->LoadProjects();
    RefillList();
    // An empty definition asks each layer for its own decision, since no projection is chosen yet.
    SetDefaultRounding(GivesDegrees({}));
}

void TCalcProjection::bTransformClick()
{
    int digits = 0;
    // A missing selection, a bad rounding or a declined confirmation stops the command before
    // anything changes.
    if (cbProjections->currentIndex() < 0 || !ReadRounding(digits) || !ConfirmTransform())
        return;
    const geodesy::TProjectCatalogue &catalogue = CalcProj()->Catalogue;
    const int p = geodesy::FindProjectionByName(catalogue, cbProjections->currentText());
    // A name not found in the catalogue gives an empty definition. It also skips the record check
    // below.
    const QString definition = p >= 0 ? geodesy::BuildProjString(catalogue.Projects[static_cast<size_t>(p)])
                                      : QString();
    if (p >= 0)
        if (const QString why = geodesy::recordRefusal(catalogue.Projects[static_cast<size_t>(p)]); !why.isEmpty()) {
            platform::messageDlg(why, platform::MsgType::Error, platform::mbOK);
            return;
        }
    if (Map) {
        // Layers whose coordinates read as degrees and as metres of the
        // projection alike, and degrees among metres: the user says which; a
        // question cancelled stops the command.
        const QString name = cbProjections->currentText();
        if (!AskRunUnits(geodesy::tkOneProjection, definition, {},
                         {QStringLiteral("проекции ") + name.trimmed(), {}, name.trimmed()}))
            return;
        // Metres through a projection that goes forward only (Airy's): named.
        const bool fromMetres = GivesDegrees(definition);
        if (const QString why = p >= 0 && fromMetres ? geodesy::inverseRefusal(catalogue.Projects[static_cast<size_t>(p)])
                                                     : QString();
            !why.isEmpty()) {
            platform::messageDlg(why, platform::MsgType::Error, platform::mbOK);
            return;
        }
        // Without a rounding chosen by the user, the digits read above are replaced: 8 when some
        // layer goes from metres to degrees, otherwise 4.
        if (!RoundingChosen())
            digits = fromMetres ? 8 : 4;
        // Scale 1, no shift, cosine 1 and sine 0 add nothing to the projection, and the empty
        // destination marks a single-projection run.
        Map->TransformObjects(geodesy::tkOneProjection, digits, 1, 0, 0, 1, 0, definition, {});
        mapdata::ui::showNotices(Map->Store().Notices());
    }
    answerOk();
}

void TCalcProjection::sbNewClick()
{
    // Edits the shared catalogue. The list is refilled by position because Execute reports no new
    // index here.
    if (NewGeoProject()->Execute(CalcProj()->Catalogue, QStringLiteral("New")))
        RefillList();
}

void TCalcProjection::sbEditClick()
{
    geodesy::TProjectCatalogue &catalogue = CalcProj()->Catalogue;
    const int p = geodesy::FindProjectionByName(catalogue, cbProjections->currentText());
    if (p >= 0 && NewGeoProject()->Execute(catalogue, QStringLiteral("Edit"), p))
        RefillList();
}

void TCalcProjection::sbDeleteClick()
{
    geodesy::TProjectCatalogue &catalogue = CalcProj()->Catalogue;
    const int p = geodesy::FindProjectionByName(catalogue, cbProjections->currentText());
    if (p < 0)
        return;
    // The record is only marked as not in use. It remains in the file until Save.
    catalogue.Projects[static_cast<size_t>(p)].InUse = false;
    RefillList();
}

void TCalcProjection::sbSaveClick()
{
    // SaveProjects reloads the catalogue held by TCalcProj, whether the write succeeds or fails.
    // This list is then rebuilt from it.
    CalcProj()->SaveProjects();
    RefillList();
}

TCalcProjection *CalcProjection()
{
    static TCalcProjection *instance = nullptr;
    if (!instance)
        instance = new TCalcProjection;
    return instance;
}
