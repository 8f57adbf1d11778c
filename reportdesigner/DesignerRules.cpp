/*
 * Decisions for the designer window that need no widgets: whether closing skips the save question,
 * and how an inserted expression gets its surrounding brackets.
 */
#include "reportdesigner/DesignerRules.h"

#include "reportdesigner/core/CommandAvailability.h"

namespace reportdesigner {

bool closesWithoutAsking(const CloseState &s)
{
    // Any one true term skips the question, so asking needs a modified template report with no
    // save restriction.
    return !s.hasReport || s.storedWithForm || !s.modified || !s.designingTemplate ||
           (s.restrictions & drDontSaveReport) != 0 || (s.hasComponent && !s.componentCloseQuery);
}

QString bracketExpression(const QString &text)
{
    if (text.isEmpty())
        return text;
    // One bracketed expression: no further "[" within its first 256 characters.
    if (text.startsWith(u'[') && text.endsWith(u']') && text.left(256).indexOf(u'[', 1) < 0)
        return text;
    return u'[' + text + u']';
}

} // namespace reportdesigner
