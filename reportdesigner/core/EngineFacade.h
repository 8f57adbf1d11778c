#pragma once
// The designer works on the report engine's own objects. This header gives
// the designer's names of those objects and of their operations, each the
// engine's one under another name, so that the designer's code reads as its
// design describes it. There is no second object model: a TfrView here is
// the engine's reports::View, a page the engine's reports::Page.

#include "platform/gdi/Canvas.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportViews.h"

#include <QIODevice>
#include <QString>

namespace reportdesigner {

namespace gdi = platform::gdi;
using platform::Variant;

using TfrReport = reports::TfrReport;
using TfrPage = reports::Page;
using TfrObject = reports::ReportObject;
using TfrView = reports::View;
using TfrMemoView = reports::MemoView;
using TfrBandView = reports::BandView;
using TfrPictureView = reports::PictureView;
using TfrLineView = reports::LineView;
using TfrSubReportView = reports::SubReportView;
using TfrControl = reports::Control;
using TfrReportDesigner = reports::ReportDesigner;

// The object kinds of the stream ("type byte").
enum ObjectKind : int { gtMemo = 0, gtPicture = 1, gtBand = 2, gtSubReport = 3, gtLine = 4, gtAddIn = 10 };

// The object's property list, rebuilt.
inline void ListProperties(TfrObject &object) { object.BuildPropertyList(); }
inline Variant GetPropertyValue(TfrObject &object, const QString &name) { return object.GetProperty(name); }
inline void SetPropertyValue(TfrObject &object, const QString &name, const Variant &value)
{
    object.SetProperty(name, value);
}
inline void DrawObject(TfrView &view, gdi::Canvas &canvas) { view.Draw(canvas); }
inline void LoadObject(TfrView &view, QIODevice &stream) { view.LoadFromStream(stream); }
inline void SaveObject(TfrView &view, QIODevice &stream) { view.SaveToStream(stream); }

// The dictionary's alias queries: a shown alias back to the real data-set or
// "dataset.field" name, to a band data source's component name, to a
// field's own name; and the name under which a component is shown.
using TfrDataDictionary = reports::DataDictionary;
inline QString GetAliasName(const TfrDataDictionary &d, const QString &shown) { return d.NameOfAlias(shown); }
inline QString GetBandDatasourceAlias(const TfrDataDictionary &d, const QString &shown)
{
    return d.BandSourceOfAlias(shown);
}
inline QString GetShortAliasName(const TfrDataDictionary &d, const QString &shown)
{
    return d.ShortNameOfAlias(shown);
}
inline QString GetRealName(const TfrDataDictionary &d, const QString &name) { return d.AliasOfName(name); }

// The band of a view, none for other kinds.
inline TfrBandView *AsBand(TfrView *view)
{
    return view && view->ObjectType == gtBand ? dynamic_cast<TfrBandView *>(view) : nullptr;
}
inline bool IsBand(const TfrView *view) { return view && view->ObjectType == gtBand; }
// Cross bands (header, data, footer) run down the page, not across it.
inline bool IsCrossBandType(int type)
{
    return type == reports::btCrossHeader || type == reports::btCrossData || type == reports::btCrossFooter;
}

} // namespace reportdesigner
