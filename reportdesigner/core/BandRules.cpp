/*
 * Turns a band refusal from the engine's layout rules into a message for the user. The message
 * names the refused band and then, by reason, the other band or a bound formatted in the units
 * shown.
 */
#include "reportdesigner/core/BandRules.h"

#include "reports/model/ReportViews.h"

namespace reportdesigner {

namespace {

// Formats the bound with FormatShownUnits and adds a unit suffix only for millimetres and inches.
// Any other unit, pixels among them, gets the bare number.
QString amount(int value, ShownUnits units)
{
    const QString number = FormatShownUnits(value, units);
    switch (units) {
    case ShownUnits::Millimetres:
        return number + QStringLiteral(" мм");
    case ShownUnits::Inches:
        return number + QStringLiteral(" дюйма");
    default:
        return number;
    }
}

} // namespace

QString BandRefusalText(const reports::BandRefusal &refusal, ShownUnits units)
{
    // A refusal without a band still yields a message, with an empty band name in it.
    const QString band = refusal.band ? refusal.band->Name : QString();
    switch (refusal.reason) {
    case reports::BandRefusal::BelowObjects:
        return QStringLiteral("Высота секции %1 не может быть меньше %2: столько занимают её объекты.")
            .arg(band, amount(refusal.bound, units));
    case reports::BandRefusal::TopBelowObjects:
        return QStringLiteral("Верх секции %1 не может быть ниже верха её объектов (%2).")
            .arg(band, amount(refusal.bound, units));
    case reports::BandRefusal::OntoBand:
        return QStringLiteral("Секция %1 легла бы на секцию %2: секции не могут закрывать друг друга.")
            .arg(band, refusal.other ? refusal.other->Name : QString());
    case reports::BandRefusal::PastPage:
        return QStringLiteral("Секция %1 вышла бы за нижний край страницы.").arg(band);
    case reports::BandRefusal::None:
        break;
    }
    // None, and any reason not listed above, give an empty text.
    return QString();
}

} // namespace reportdesigner
