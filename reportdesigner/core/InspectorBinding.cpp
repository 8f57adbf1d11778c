#include "reportdesigner/core/InspectorBinding.h"

#include "reportdesigner/core/PageOps.h"
#include "reports/model/BandLayout.h"

#include "platform/Collation.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "reports/language/ReportUtils.h"
#include "reports/language/ResourceTexts.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace reportdesigner {

using reports::pkEditor;
using reports::pkInteger;
using reports::pkLength;
using reports::pkReal;
using reports::pkSingleOnly;
using reports::pkString;
using reports::PropRec;

namespace {

// Shown units apply on a report page only; a dialog page is laid out in
// design units.
bool unitsApply(DesignController &c)
{
    const TfrPage *page = c.ShownPage();
    return page && page->PageType == 0 && c.Options().Units != ShownUnits::Pixels;
}

bool hasEditor(const PropRec &rec)
{
    return (rec.PropType & pkEditor) != 0 || static_cast<bool>(rec.Editor);
}

// The object's properties by name. Properties of no kind are the scripts'
// (counts, font parts, flags): no row can show or take them.
QHash<QString, const PropRec *> propertiesOf(TfrObject &object)
{
    ListProperties(object);
    QHash<QString, const PropRec *> byName;
    byName.reserve(static_cast<qsizetype>(object.Props.size()));
    for (const PropRec &rec : object.Props)
        if (rec.PropType != 0)
            byName.insert(rec.Name, &rec);
    return byName;
}

} // namespace

InspectorContents FillInspector(DesignController &controller, const QHash<QString, PropertyEditor> &editors)
{
    InspectorContents out;
    TfrPage *page = controller.ShownPage();
    if (!page)
        return out;
    const std::vector<TfrView *> selected = controller.SelectedObjects();

    std::vector<TfrObject *> sources;
    QStringList names;
    std::vector<QHash<QString, const PropRec *>> props;
    if (selected.empty()) {
        sources.push_back(page);
        props.push_back(propertiesOf(*page));
        for (const PropRec &rec : page->Props)
            if (rec.PropType != 0)
                names << rec.Name;
        out.ObjectName = QStringLiteral("Page") + QString::number(controller.ShownPageIndex() + 1);
        out.Current = page;
    } else {
        props.reserve(selected.size());
        for (TfrView *v : selected) {
            sources.push_back(v);
            props.push_back(propertiesOf(*v));
            if (names.isEmpty() && props.size() == 1) {
                for (const PropRec &rec : v->Props)
                    if (rec.PropType != 0)
                        names << rec.Name;
                continue;
            }
            // A further object keeps only the names it has too, and none
            // that is valid for one object only.
            const auto &own = props.back();
            names.removeIf([&own](const QString &n) {
                const auto it = own.constFind(n);
                return it == own.constEnd() || ((*it)->PropType & pkSingleOnly);
            });
        }
        if (selected.size() == 1) {
            out.ObjectName = selected.front()->Name;
            out.Current = selected.front();
        }
    }
    names.removeDuplicates();
    platform::sortTexts(names);

    // The values: "-" until the first object, then the shared value or
    // empty where they differ.
    const QString unset = QStringLiteral("-");
    std::vector<QString> texts(static_cast<size_t>(names.size()), unset);
    for (size_t s = 0; s < sources.size(); ++s)
        for (qsizetype i = 0; i < names.size(); ++i) {
            const PropRec *rec = props[s].value(names[i]);
            QString &text = texts[static_cast<size_t>(i)];
            if (!rec)
                continue;
            if (!hasEditor(*rec) || (rec->PropType & pkString)) {
                const QString value = GetPropertyValue(*sources[s], names[i]).toString();
                text = text != unset && text != value ? QString() : value;
            } else {
                text = u'(' + names[i] + u')';
            }
        }

    // The rows take the records of the page or of the topmost selected
    // object.
    const auto &records = props.back();
    const bool converted = unitsApply(controller);
    const ShownUnits units = controller.Options().Units;
    out.Rows.reserve(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const PropRec *rec = records.value(names[i]);
        if (!rec)
            continue;
        InspectorRowData row;
        row.Name = names[i];
        row.Text = texts[static_cast<size_t>(i)];
        row.Type = rec->PropType;
        row.Editor = rec->Editor ? rec->Editor : editors.value(row.Name);
        row.Enum = rec->Enum;
        row.EnumValues = rec->EnumValues;
        if ((rec->PropType & pkLength) && !hasEditor(*rec)) {
            const bool pure = rec->PropType == pkLength;
            if (!row.Text.isEmpty() && row.Text != unset) {
                try {
                    const double n = reports::StrToFloatAnySeparator(row.Text);
                    row.Text = converted
                                   ? platform::floatToStrF(n / FromShownUnits(1.0, units),
                                                           platform::FloatForm::Fixed, 4, 2)
                                   : platform::floatToStrF(n, platform::FloatForm::General, 4, 2);
                } catch (const platform::ConvertError &) {
                }
            }
            if (pure)
                row.Type = converted ? pkReal : pkInteger;
        }
        out.Rows.push_back(std::move(row));
    }
    return out;
}

void LoadInspector(InspectorRows &rows, const InspectorContents &contents)
{
    rows.ClearRows();
    for (const InspectorRowData &r : contents.Rows)
        rows.AddRow(r.Name, Variant(r.Text), r.Editor, r.Enum, r.EnumValues, r.Type);
}

namespace {

bool typedInUnits(const PropRec *rec)
{
    return rec && (rec->PropType & pkLength) && !(rec->PropType & pkEditor);
}

// A bound of a range as the row shows it: in the shown units cut to two
// decimals toward zero, so that the bound typed back lies inside.
QString boundText(double bound, bool converted, ShownUnits units)
{
    if (converted)
        bound = std::trunc(bound / FromShownUnits(1.0, units) * 100) / 100;
    return platform::floatToStr(bound);
}

// What the property takes, said to the user.
QString wanted(const PropRec *rec, const TProp &row, bool converted, ShownUnits units)
{
    if (!rec || !rec->Range) {
        if (row.Type & reports::pkColor)
            return QStringLiteral("имя цвета из списка или целое число");
        if (row.Type & reports::pkEnum)
            return QStringLiteral("одно из значений списка или целое число");
        return (row.Type & pkInteger) ? QStringLiteral("целое число") : QStringLiteral("число");
    }
    const bool length = typedInUnits(rec) && converted;
    const bool whole = !length && !(rec->PropType & pkReal);
    QString text = (whole ? QStringLiteral("целое число от %1 до %2") : QStringLiteral("число от %1 до %2"))
                       .arg(boundText(rec->Range->Min, length, units), boundText(rec->Range->Max, length, units));
    if (length)
        text += units == ShownUnits::Inches ? QStringLiteral(" (в дюймах)") : QStringLiteral(" (в миллиметрах)");
    return text;
}

// A typed value the property cannot take: refused in the designer's
// language, naming the property and what it takes.
[[noreturn]] void refuse(const QString &name, const PropRec *rec, const TProp &row, bool converted, ShownUnits units)
{
    throw platform::ConvertError(QStringLiteral("Значение \"%1\" не подходит для свойства %2: нужно %3.")
                                     .arg(row.Text, name, wanted(rec, row, converted, units)));
}

// The value a row gives a property: a size typed in the shown units is
// taken back in design units (whole units unless the property has
// decimals). A text that does not convert, or a value beyond what the
// file keeps of the property, is refused: nothing is stored cut to 32
// bits or to the file's limit.
Variant valueFor(const QString &name, const PropRec *rec, const TProp &row, bool converted, ShownUnits units)
{
    double n = 0;
    Variant value;
    try {
        if (!typedInUnits(rec)) {
            value = ValueOfText(row);
            if (!rec || !rec->Range || !value.isNumeric())
                return value;
            n = value.toDouble();
        } else {
            n = reports::StrToFloatAnySeparator(row.Text);
            if (converted)
                n = FromShownUnits(n, units);
            if (!(rec->PropType & pkReal))
                n = static_cast<double>(platform::roundHalfEven(n));
        }
    } catch (const platform::ConvertError &) {
        refuse(name, rec, row, converted, units);
    }
    if (rec->Range && !(n >= rec->Range->Min && n <= rec->Range->Max))
        refuse(name, rec, row, converted, units);
    if (!typedInUnits(rec))
        return value;
    if (rec->PropType & pkReal)
        return Variant(n);
    return Variant(static_cast<int>(n));
}

const PropRec *recordOf(TfrObject &object, const QString &name)
{
    ListProperties(object);
    return object.FindProperty(name);
}

// An object's height is held to what a report page prints: a band taller
// than that cannot lay its records in columns, and one of a million units,
// previewed, ran to gigabytes of pages. A band running across holds its own
// objects (not those of a band it was laid over): it is as high as the
// lowest of them reaches at least. Typed lower (0 or 1), the records printed
// one over the other, every record after the first hidden under it.
const PropRec *withinPage(const PropRec *rec, const QString &name, const TfrPage &page, const TfrView &view,
                          PropRec &bounded)
{
    if (!rec || !rec->Range || name != u"Height" || page.PageType != 0)
        return rec;
    bounded = *rec;
    bounded.Range->Max = std::min(bounded.Range->Max, static_cast<double>(page.BottomMargin() - page.TopMargin()));
    if (const TfrBandView *band = AsBand(const_cast<TfrView *>(&view)); band && reports::IsRowBand(band)) {
        const double lowest = std::max(bounded.Range->Min, double(reports::LowestBandHeight(page, *band)));
        bounded.Range->Min = std::min(lowest, bounded.Range->Max);
    }
    return &bounded;
}

} // namespace

InspectorApplied ApplyInspectorValue(DesignController &controller, DesignerHost &host, const QString &name,
                                     const TProp &row, const DialogComponentExists &componentExists)
{
    InspectorApplied applied;
    TfrPage *page = controller.ShownPage();
    if (!page)
        return applied;
    const bool converted = unitsApply(controller);
    const ShownUnits units = controller.Options().Units;
    const unsigned restrictions = controller.Restrictions();
    const std::vector<TfrView *> selected = controller.SelectedObjects();

    if (selected.empty()) {
        if (restrictions & drDontEditPage)
            return applied;
        const Variant value = valueFor(name, recordOf(*page, name), row, converted, units);
        if (name == u"Type" && !page->Objects.empty()) {
            const int answer = platform::answers().messageDlg(
                reports::GetResourceText(55436), platform::MsgType::Warning, platform::mbYes | platform::mbNo,
                reports::GetResourceText(55437));
            if (answer != platform::mrYes)
                return applied;
            // The undo steps name objects that are gone now.
            controller.UnselectAll();
            page->Clear();
            host.ClearUndo();
        }
        SetPropertyValue(*page, name, value);
        host.SetModified(controller.Report().Modified = true);
        page->ChangePaper(page->pgSize, page->pgWidth, page->pgHeight, page->pgBin, page->pgOr);
        // A narrower print area may leave a band's columns or objects beside
        // the paper.
        static const QStringList printArea = {QStringLiteral("Size"), QStringLiteral("Width"),
                                              QStringLiteral("Orientation"), QStringLiteral("LeftMargin"),
                                              QStringLiteral("RightMargin"), QStringLiteral("StretchToPrintable")};
        if (printArea.contains(name))
            WarnPrintAreaOfPage(*page);
        applied.PageShownAgain = true;
        applied.LockInspector = name != u"Type";
        return applied;
    }

    if (restrictions & drDontModifyObj)
        return applied;
    // The value is read once, before anything changes: a text that does not
    // convert changes nothing.
    std::vector<Variant> values;
    values.reserve(selected.size());
    for (TfrView *v : selected) {
        PropRec bounded;
        values.push_back(name == u"Name" ? Variant(row.Text)
                                         : valueFor(name, withinPage(recordOf(*v, name), name, *page, *v, bounded),
                                                    row, converted, units));
    }
    controller.BeginChange(selected);
    TfrReport &report = controller.Report();
    for (size_t i = 0; i < selected.size(); ++i) {
        TfrView *v = selected[i];
        const Variant &value = values[i];
        if (name == u"Name") {
            const QString newName = value.toString();
            const QString oldName = v->Name;
            if (newName.isEmpty() || report.FindObject(newName))
                continue;
            if (dynamic_cast<TfrControl *>(v) && componentExists && componentExists(newName))
                continue;
            if (v->Restrictions & reports::frrfDontModify)
                continue;
            for (const auto &p : report.Pages)
                for (const auto &o : p->Objects)
                    if (TfrBandView *band = AsBand(o.get());
                        band && !oldName.isEmpty() && band->ChildBand.compare(oldName, Qt::CaseInsensitive) == 0)
                        band->ChildBand = newName;
            SetPropertyValue(*v, name, value);
            applied.Renamed = true;
            continue;
        }
        if ((name == u"Left" || name == u"Top") &&
            ((restrictions & drDontMoveObj) || (v->Restrictions & reports::frrfDontMove)))
            continue;
        if ((name == u"Width" || name == u"Height") &&
            ((restrictions & drDontSizeObj) || (v->Restrictions & reports::frrfDontSize)))
            continue;
        SetPropertyValue(*v, name, value);
    }
    host.SetModified(report.Modified = true);
    if (!controller.EndChange())
        return applied;
    controller.RecomputeFrame();
    if (name == u"Columns" || name == u"ColumnWidth" || name == u"ColumnGap")
        WarnColumnsOffPage(ColumnsOffPage(*page, selected));
    return applied;
}

} // namespace reportdesigner
