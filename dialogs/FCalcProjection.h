#pragma once
// The one-projection dialog TCalcProjection ("Преобразование по проекции"):
// the current layer or the selection through one projection of the
// catalogue, projected coordinates to degrees and degrees to projected ones,
// each layer's objects of the run as their extent says (TransformObjects,
// kind 4); objects whose extent reads both ways, and degrees selected in a
// layer of metres, are asked about first. Results in
// degrees are rounded to 8 decimals unless the user chose a rounding. The
// catalogue is the one the projection-system form holds.

#include "dialogs/FTransformForm.h"
#include "mapengine/MapControlCore.h"

class TCalcProjection : public TCatalogueForm {
public:
    TCalcProjection();

    QComboBox *cbProjections = nullptr; // "Проекция"

    // The list anew from the catalogue, keeping its position.
    void RefillList();
    void FormShow() override;
    void bTransformClick() override;
    void sbNewClick() override;
    void sbEditClick() override;
    void sbDeleteClick() override;
    void sbSaveClick() override;

private:
    bool GivesDegrees(const QString &definition) const;
};

TCalcProjection *CalcProjection();
