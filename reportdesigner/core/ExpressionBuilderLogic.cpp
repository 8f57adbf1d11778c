/*
 * Window-free helpers behind the expression builder: they quote inserted names, split and count a
 * function signature, build the call text, and read categories, names and descriptions from the
 * library's installed functions. They also place the picture and convert the restriction bits.
 * Only the picker memory holds state, and it is shared for the whole run.
 */
#include "reportdesigner/core/ExpressionBuilderLogic.h"

#include "platform/Collation.h"
#include "reports/model/ReportObjects.h"

namespace reportdesigner {

QString QuoteName(const QString &name)
{
    for (QChar c : name) {
        // Upper-casing lets lower-case Latin letters pass the same test, so "Total_1" stays as it
        // is while "My Field" becomes "[My Field]".
        const char16_t u = c.toUpper().unicode();
        const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_';
        if (!plain)
            return u'[' + name + u']';
    }
    return name;
}

FunctionText SplitFunctionDescription(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return {text, QString()};
    return {text.left(slash), text.mid(slash + 1, 1000)};
}

int EnabledArguments(const QString &signature)
{
    // Example: "COPY(<S>, <I>, <N>)" has two commas and enables three fields; a signature with
    // more commas still gives three.
    return std::min<int>(3, 1 + static_cast<int>(signature.count(u',')));
}

QString BuildFunctionCall(const QString &name, const std::array<QString, 3> &arguments)
{
    QString call = name + u'(' + arguments[0];
    // The first argument is written even when empty, but later empty ones are skipped, so COPY
    // with {"S", "", "N"} gives "COPY(S, N)".
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!arguments[i].isEmpty())
            call += QStringLiteral(", ") + arguments[i];
    return call + u')';
}

QStringList FunctionCategories(const reports::ReportLibrary &library)
{
    QStringList list;
    for (const reports::FunctionDesc &f : reports::InstalledFunctions(library))
        if (!list.contains(f.Category))
            list << f.Category;
    platform::sortTexts(list);
    return list;
}

QStringList FunctionsOf(const reports::ReportLibrary &library, const QString &category)
{
    QStringList list;
    for (const reports::FunctionDesc &f : reports::InstalledFunctions(library))
        if (category.isEmpty() || f.Category == category)
            list << f.Name;
    platform::sortTexts(list);
    return list;
}

QString FunctionDescription(const reports::ReportLibrary &library, const QString &name)
{
    for (const reports::FunctionDesc &f : reports::InstalledFunctions(library))
        if (f.Name == name)
            return f.Description;
    return {};
}

PickerMemory &pickerMemory()
{
    // A function-local static: one instance shared by every caller, created on first use and kept
    // until the program ends.
    static PickerMemory memory;
    return memory;
}

QRect PicturePlacement(const QSize &box, const QSize &picture)
{
    if (picture.width() > box.width() || picture.height() > box.height())
        return QRect(QPoint(0, 0), box);
    // Example: a 100x50 picture in a 200x100 box is placed at (50, 25) at its own size.
    return QRect((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2, picture.width(),
                 picture.height());
}

unsigned RestrictionBits(const std::array<bool, 7> &boxes)
{
    unsigned bits = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i])
            bits |= 1u << i;
    return bits;
}

std::array<bool, 7> RestrictionBoxes(unsigned bits)
{
    std::array<bool, 7> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = (bits >> i) & 1u;
    return boxes;
}

} // namespace reportdesigner
