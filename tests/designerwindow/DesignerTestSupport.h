#pragma once
// What the designer window tests share: a double click as the platform
// gives it, the coordinate list's template copied out of the tests' program
// folder, and the coordinate list of the demo project's first parcel with
// its figures as the report's variables.

#include "mapreports/CoordinateList.h"
#include "reports/output/ReportEngine.h"

#include "support/DemoParcel.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include <utility>

namespace designertest {

// Press, release, double click, release.
inline void doubleClick(QWidget *w, QPoint at)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// The coordinate list's template copied into the folder under the name;
// empty when it could not be copied.
inline QString copyCoordinateList(const testsupport::TempFolder &folder,
                                  const QString &name = QStringLiteral("Ведомость.frf"))
{
    const QString sheet = folder.file(name);
    return QFile::copy(QDir(testsupport::programFolder())
                           .filePath(QStringLiteral("Reports/Ведомость координат объектов.frf")),
                       sheet)
               ? sheet
               : QString();
}

// The list of the demo project's first parcel (no rows when the project
// cannot be read).
inline reports::CoordinateList demoParcelList()
{
    const TShpObject parcel = testsupport::firstPolygon(
        QDir(testsupport::programFolder()).filePath(QStringLiteral("Demo/demo/parcels.shp")));
    return parcel.Parts.empty() ? reports::CoordinateList{} : reports::MakeCoordinateList({parcel});
}

// The list's figures as the report's variables.
inline void setListVariables(reports::ReportEngine &engine, const reports::CoordinateList &list)
{
    for (const auto &[name, value] : {std::pair{"XMin", list.XMin}, {"YMin", list.YMin}, {"XMax", list.XMax},
                                      {"YMax", list.YMax}, {"Area", list.Area}, {"Perimetr", list.Perimeter}})
        engine.SetReportVariable(QString::fromLatin1(name), value);
    // The map program's choice of decimals for a parcel in metres.
    engine.SetReportVariable(QStringLiteral("CoordFormat"), QStringLiteral("0.00"));
}

} // namespace designertest
