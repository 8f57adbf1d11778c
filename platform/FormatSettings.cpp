/*
 * Builds the Russian default settings and the Ukrainian variant, with their name arrays filled
 * from UTF-8 literals. Also resolves the thousands separator against the decimal one, and picks
 * the separator that InterfaceNumbers holds while it lives.
 */
#include "platform/FormatSettings.h"

#include "platform/Environment.h"

namespace platform {

namespace {

// Converts each UTF-8 literal to a QString in order. N is deduced from the braced list, so a list
// of the wrong length cannot be assigned to the fixed-size name fields.
template <std::size_t N>
std::array<QString, N> names(const char *const (&texts)[N])
{
    std::array<QString, N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = QString::fromUtf8(texts[i]);
    return out;
}

} // namespace

FormatSettings::FormatSettings()
    : shortMonthNames(names({"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"})),
      longMonthNames(names({"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь",
                            "Октябрь", "Ноябрь", "Декабрь"})),
      shortDayNames(names({"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"})),
      longDayNames(names({"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"}))
{
}

FormatSettings FormatSettings::ukrainian()
{
    FormatSettings s;
    s.longDateFormat = QStringLiteral("d mmmm yyyy' р.'");
    s.shortMonthNames = names({"січ", "лют", "бер", "кві", "тра", "чер", "лип", "сер", "вер", "жов", "лис", "гру"});
    s.longMonthNames = names({"Січень", "Лютий", "Березень", "Квітень", "Травень", "Червень", "Липень", "Серпень",
                              "Вересень", "Жовтень", "Листопад", "Грудень"});
    s.shortDayNames = names({"Нд", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"});
    s.longDayNames = names({"неділя", "понеділок", "вівторок", "середа", "четвер", "п'ятниця", "субота"});
    s.currencyString = QStringLiteral("грн.");
    return s;
}

// Example: a set no-break space with decimal ',' is returned as is. A set ',' with decimal ','
// falls through to a no-break space. A null setting with decimal '.' gives ','.
QChar thousandSeparator()
{
    const QChar decimal = decimalSeparator();
    const QChar set = formatSettings().thousandSeparator;
    if (!set.isNull() && set != decimal)
        return set;
    // Null, or the decimal separator itself: a no-break space beside a
    // comma, a comma beside anything else.
    return decimal == u',' ? QChar(0x00A0) : QChar(u',');
}

// separator_ is declared before pin_, so it is initialized first and pin_ is built from the
// already-resolved value; a null argument takes the interface's decimal separator.
InterfaceNumbers::InterfaceNumbers(QChar separator)
    : separator_(separator.isNull() ? formatSettings().decimalSeparator : separator), pin_(separator_)
{
}

} // namespace platform
