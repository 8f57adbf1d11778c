/*
 * TCalcShift transforms the map's objects by a plane key: shifts Cx and Cy, a scale k, and the
 * sine and cosine of a rotation angle. Keys are read from a key file in the program directory into
 * Keys and listed in cbKeys after a first entry for free parameters. Free parameters are typed
 * into the edits; a stored key is used as stored. Save and Delete change Keys and rewrite the
 * file, then reload it. The "..." button opens TCalcTransform to compute parameters.
 */
#include "dialogs/FCalcShift.h"

#include "dialogs/FCalcTransform.h"
#include "geodesy/PointTransform.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/UserAnswers.h"
#include "mapdata/ui/ShowNotices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace dialogs::ui;

namespace {
// Always list position 0, so list position p stands for Keys[p-1].
const QString FreeParameters = QStringLiteral("Призвольные параметры ...");
}

TCalcShift::TCalcShift()
    : TTransformForm("CalcShift", "TCalcShift",
                     QStringLiteral("Перевод из одной прямоугольной системы координат в другую по ключу перехода на "
                                    "плоскости"))
{
    auto *grid = new QGridLayout;
    cbKeys = new QComboBox(this);
    cbKeys->setObjectName(QStringLiteral("cbKeys"));
    sbSave = speedButton(this, "sbSave", QString(), QStringLiteral("Сохранение параметров"));
    sbSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbDelete = speedButton(this, "sbDelete", QString(), QStringLiteral("Удаление текущего параметра"));
    sbDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    sbCalcKey = speedButton(this, "sbCalcKey", QStringLiteral("..."), QStringLiteral("Вычисление параметров"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(cbKeys, 1);
    keyRow->addWidget(sbSave);
    keyRow->addWidget(sbDelete);
    keyRow->addWidget(sbCalcKey);
    grid->addWidget(label(this, "lbKeys", QStringLiteral("Параметры")), 0, 0);
    grid->addLayout(keyRow, 0, 1);
    edName = edit(this, "edName");
    edCx = edit(this, "edCx", QStringLiteral("0"));
    edCy = edit(this, "edCy", QStringLiteral("0"));
    edKof = edit(this, "edKof", QStringLiteral("1"));
    edSinA = edit(this, "edSinA", QStringLiteral("0"));
    edCosA = edit(this, "edCosA", QStringLiteral("1"));
    cbKof = new QCheckBox(QStringLiteral("k = "), this);
    cbKof->setObjectName(QStringLiteral("cbKof"));
    grid->addWidget(label(this, "lbName", QStringLiteral("Наименование")), 1, 0);
    grid->addWidget(edName, 1, 1);
    grid->addWidget(label(this, "lbCx", QStringLiteral("Cx = ")), 2, 0);
    grid->addWidget(edCx, 2, 1);
    grid->addWidget(label(this, "lbCy", QStringLiteral("Cy = ")), 3, 0);
    grid->addWidget(edCy, 3, 1);
    grid->addWidget(cbKof, 4, 0);
    grid->addWidget(edKof, 4, 1);
    grid->addWidget(label(this, "lbSinA", QStringLiteral("sin a = ")), 5, 0);
    grid->addWidget(edSinA, 5, 1);
    grid->addWidget(label(this, "lbCosA", QStringLiteral("cos a = ")), 6, 0);
    grid->addWidget(edCosA, 6, 1);
    Body->addLayout(grid);
    Body->addWidget(makeRoundingRow(QStringLiteral("Округление")));
    connect(sbSave, &QToolButton::clicked, this, [this] { sbSaveClick(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { sbDeleteClick(); });
    connect(sbCalcKey, &QToolButton::clicked, this, [this] { sbCalcKeyClick(); });
    setMinimumWidth(520);
    VykFunctions::TranslateForm(objectName());
}

QString TCalcShift::keyFile() const
{
    // Without a map an empty directory is passed to keyFileName.
    return geodesy::keyFileName(Map ? Map->Store().ProgramDir() : QString());
}

void TCalcShift::LoadKeys()
{
    // A reload always brings the selection back to free parameters.
    Keys = geodesy::LoadKeys(keyFile());
    cbKeys->clear();
    cbKeys->addItem(FreeParameters);
    for (const geodesy::TGeoKeyRecord &k : Keys)
        cbKeys->addItem(k.Name);
    cbKeys->setCurrentIndex(0);
}

void TCalcShift::FormShow()
{
    TTransformForm::FormShow();
    LoadKeys();
    // A key keeps the units of the layer: degrees keep 8 decimals.
    bool degrees = false;
    // One layer run in degrees is enough for the 8-decimal default.
    if (Map)
        for (int layer : Map->TransformedLayers())
            degrees = degrees || Map->RunUnits(layer, geodesy::tkKey) == TStoredUnits::Degrees;
    SetDefaultRounding(degrees);
}

int TCalcShift::SelectedKey() const
{
    const int position = cbKeys->currentIndex();
    // Position 0 gives -1, meaning free parameters. With two keys, position 2 gives Keys[1] and
    // position 3 gives -1.
    return position > 0 && position <= static_cast<int>(Keys.size()) ? position - 1 : -1;
}

bool TCalcShift::ReadKey(geodesy::TGeoKeyRecord &key, bool withK, double kDefault)
{
    key.Name = edName->text();
    key.K = kDefault;
    // Reading stops at the first edit that fails, so later fields of key are not filled. Without
    // withK, the edit for k is skipped and K stays kDefault.
    return readNumber(edCx, QStringLiteral("Cx ="), 0, key.Cx) && readNumber(edCy, QStringLiteral("Cy ="), 0, key.Cy) &&
           (!withK || readNumber(edKof, QStringLiteral("k ="), kDefault, key.K)) &&
           readNumber(edSinA, QStringLiteral("sin a ="), 0, key.SinA) &&
           readNumber(edCosA, QStringLiteral("cos a ="), 0, key.CosA);
}

void TCalcShift::bTransformClick()
{
    const int key = SelectedKey();
    const geodesy::TGeoKeyRecord *stored = key >= 0 ? &Keys[static_cast<size_t>(key)] : nullptr;
    geodesy::TGeoKeyRecord typed;
    int digits = 0;
    // With a stored key selected the edits are not read at all, so values typed there are ignored.
    if ((!stored && !ReadKey(typed, cbKof->isChecked(), 1)) || !ReadRounding(digits) || !ConfirmTransform())
        return;
    const geodesy::TGeoKeyRecord &use = stored ? *stored : typed;
    // The key's k is applied only when its check box is ticked; otherwise the scale is 1.
    const double k = cbKof->isChecked() ? use.K : 1;
    if (Map) {
        // Coordinates of a layer without a projection that read as degrees
        // and as a local plan's metres alike: the user says which.
        if (!AskRunUnits(geodesy::tkKey, {}, {}, {QStringLiteral("местной системы координат"), {}, {}}))
            return;
        Map->TransformObjects(geodesy::tkKey, digits, k, use.Cx, use.Cy, use.CosA, use.SinA, {}, {});
        mapdata::ui::showNotices(Map->Store().Notices());
    }
    answerOk();
}

bool TCalcShift::storeKeys()
{
    // On a failed write the reload restores Keys from the file, so the change just made is
    // dropped. This differs from TCalcProj, which keeps the unsaved records.
    if (!geodesy::SaveKeys(keyFile(), Keys)) {
        platform::showMessage(QStringLiteral("Невозможно записать файл ") + keyFile() + QStringLiteral(" !"));
        LoadKeys();
        return false;
    }
    LoadKeys();
    return true;
}

void TCalcShift::sbSaveClick()
{
    geodesy::TGeoKeyRecord r;
    // k is read whatever the check box says, so a saved key always carries one.
    if (!ReadKey(r, true, 0))
        return;
    const int key = SelectedKey();
    if (key >= 0)
        Keys[static_cast<size_t>(key)] = r;
    else
        Keys.push_back(r);
    // LoadKeys has just reset the selection to free parameters. The last entry is selected next,
    // whether the key was appended or replaced an existing one.
    if (storeKeys())
        cbKeys->setCurrentIndex(cbKeys->count() - 1);
}

void TCalcShift::sbDeleteClick()
{
    const int key = SelectedKey();
    if (key < 0)
        return;
    if (!confirm(QStringLiteral("Удалить параметры преобразования ") + Keys[static_cast<size_t>(key)].Name +
                 QStringLiteral(" ?")))
        return;
    // The key is removed from Keys first. storeKeys then rewrites the file and the selection
    // returns to free parameters.
    Keys.erase(Keys.begin() + key);
    storeKeys();
}

void TCalcShift::sbCalcKeyClick()
{
    TCalcTransform *calc = CalcTransform();
    // The key calculator receives the program directory and this form.
    calc->Execute(Map ? Map->Store().ProgramDir() : QString(), this);
}

TCalcShift *CalcShift()
{
    // One form is made on first call and kept for the rest of the run.
    static TCalcShift *instance = nullptr;
    if (!instance)
        instance = new TCalcShift;
    return instance;
}
