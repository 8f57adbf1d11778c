#pragma once
// What the expression builder and its pickers decide without a window: how
// an inserted name is quoted, how a function's catalogue text splits into
// signature and description, how many arguments the signature asks for and
// the call text built from them, the function catalogue by category, and
// where the picture editor draws a picture.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

namespace reports {
class ReportLibrary;
}

namespace reportdesigner {

// Unchanged when, upper-cased, only Latin letters, digits, "." and "_";
// otherwise in square brackets.
QString QuoteName(const QString &name);

// A catalogue description "signature/description": the part before the
// first "/" and at most 1000 characters after it.
struct FunctionText {
    QString Signature;
    QString Description;
};
FunctionText SplitFunctionDescription(const QString &text);
// The argument fields a signature enables: 1, plus one per comma (at most 3).
int EnabledArguments(const QString &signature);
// "NAME(a1, a2, a3)", the second and third only when not empty.
QString BuildFunctionCall(const QString &name, const std::array<QString, 3> &arguments);

// The installed functions' categories (sorted) and the names of one
// category, or of every category when it is empty (sorted).
QStringList FunctionCategories(const reports::ReportLibrary &library);
QStringList FunctionsOf(const reports::ReportLibrary &library, const QString &category);
// The catalogue text of a function, empty when it has none.
QString FunctionDescription(const reports::ReportLibrary &library, const QString &name);

// The choices the pickers remember for the rest of the run: the last data
// set of the field picker, the last category of the variable picker.
struct PickerMemory {
    QString LastDataset;
    QString LastCategory;
};
PickerMemory &pickerMemory();

// The picture editor's box: a picture wider or taller than the box fills it,
// a smaller one is centred.
QRect PicturePlacement(const QSize &box, const QSize &picture);

// The object restriction bits from the seven boxes (box i is bit i) and back.
unsigned RestrictionBits(const std::array<bool, 7> &boxes);
std::array<bool, 7> RestrictionBoxes(unsigned bits);

} // namespace reportdesigner
