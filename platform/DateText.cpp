#include "platform/DateText.h"

#include "platform/TextCodec.h"

#include <QString>

namespace platform {

QDate readDateText(QStringView text)
{
    QStringView date = trimBlank(text);
    for (qsizetype i = 0; i < date.size(); ++i)
        if (date[i] == u' ' || date[i] == u'T') {
            date = date.left(i);
            break;
        }
    // What follows the date up to a blank or a "T" belongs to it: a text
    // such as 30.12.20223 is no date (it is not read as 30.12.2022).
    const QString part = date.toString();
    for (const char *form : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(part, QLatin1String(form));
        if (d.isValid())
            return d;
    }
    return {};
}

QString dateTextForms()
{
    return QStringLiteral("30.12.2022, 1.1.2022, 2022-12-30");
}

} // namespace platform
