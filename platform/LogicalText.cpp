/*
 * Matches trimmed, lower-cased text against a true list, then a false list. Any other text gives
 * no value, and the accepted forms are offered as one display string.
 */
#include "platform/LogicalText.h"

#include "platform/TextCodec.h"


namespace platform {

std::optional<bool> readLogicalText(QStringView text)
{
    const QString t = trimBlank(text).toString().toLower();
    for (const char16_t *word : {u"да", u"t", u"y", u"yes", u"true", u"1"})
        if (t == word)
            return true;
    for (const char16_t *word : {u"нет", u"f", u"n", u"no", u"false", u"0"})
        if (t == word)
            return false;
    return std::nullopt;
}

QString logicalTextForms()
{
    return QStringLiteral("да/нет, T/F, Y/N, true/false, 1/0");
}

} // namespace platform
