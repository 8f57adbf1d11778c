/*
 * Implements the editors' shared reading and writing and each editor's conversion between a
 * property's value and its text. Values are read from the first added object through its own
 * property entry and written to every object through each object's own entry. Enumerated values
 * convert through the class library's name tables and fall back to plain integers. FillChoices
 * rebuilds the list that Activate steps through and drop-downs draw. The colour and font editors
 * ask the user-answers service and write only when it returns a choice.
 */
#include "xmlreports/PropertyEditors.h"

#include "platform/DateTimeFormat.h"
#include "platform/NameTables.h"
#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "platform/classlib/Graphics.h"

#include <QFontDatabase>

namespace xmlreports {

namespace {

using platform::classlib::readProperty;
using platform::classlib::writeProperty;

// The class library's text of the empty shortcut.
const QString kNoShortCut = QStringLiteral("(None)");

// A name of the table, else the text as an integer.
int nameOrInteger(std::span<const platform::NamedValue> table, const QString &text)
{
    // A name in the table wins; any other text goes to the platform's integer conversion.
    if (const std::optional<int> value = platform::valueOfName(table, text))
        return *value;
    return platform::strToInt(text);
}

// The value's name in the table, else its decimal text.
QString nameOrDecimal(std::span<const platform::NamedValue> table, int value)
{
    // A value missing from the table gets empty text, so it shows as its decimal number instead.
    const QString name = platform::nameOfValue(table, value);
    return name.isEmpty() ? QString::number(value) : name;
}

void addNames(TfrxPropertyEditor &editor, std::span<const platform::NamedValue> table)
{
    for (const platform::NamedValue &n : table)
        editor.AddChoice(QString::fromLatin1(n.name));
}

// The class library's text of a colour: its name, else "$" and eight
// hexadecimal digits (which the integer conversion reads back).
QString colorText(int color)
{
    const QString name = platform::nameOfValue(platform::colorNames(), color);
    if (!name.isEmpty())
        return name;
    // The value is cast to unsigned, so negative colours keep their bit pattern: -1 becomes
    // "$FFFFFFFF", and an unnamed 255 becomes "$000000FF".
    return QStringLiteral("$%1").arg(static_cast<unsigned>(color), 8, 16, QLatin1Char('0')).toUpper();
}

int colorOfText(const QString &text)
{
    return nameOrInteger(platform::colorNames(), text);
}

} // namespace

TfrxPropertyEditor::TfrxPropertyEditor(TObject *designer) : designer_(designer) {}

TfrxPropertyEditor::~TfrxPropertyEditor() = default;

void TfrxPropertyEditor::Add(TPersistent *component, const PropInfo *property)
{
    // components_ and props_ stay index-parallel; the Set*ForAll methods and the font dialog pair
    // them by index.
    components_.push_back(component);
    props_.push_back(property);
}

QString TfrxPropertyEditor::PropertyName() const
{
    // With no object added there is no entry, so the name is empty.
    return PropertyInfo() ? QString::fromLatin1(PropertyInfo()->name) : QString();
}

bool TfrxPropertyEditor::Activate()
{
    FillChoices();
    // No list means nothing to step through; false tells the caller the click did nothing.
    if (values_.Count() == 0)
        return false;
    // For example, with the list "A", "B", "C" and the value "C", at is 2, which equals Count - 1,
    // so next is 0 and "A" is applied.
    const int at = values_.IndexOf(ValueText());
    // The entry after the current one; the first after the last or when the
    // current text is not in the list.
    const int next = at < 0 || at == values_.Count() - 1 ? 0 : at + 1;
    ApplyText(values_.Get(next));
    return true;
}

void TfrxPropertyEditor::FillChoices()
{
    values_.Clear();
    // Derived FillChoices call this first and then add, so with paSortList the entries land in
    // order as they are added.
    values_.SetSorted((Attributes() & paSortList) != 0);
}

void TfrxPropertyEditor::DrawChoice(TCanvas &canvas, const QString &entry, int /*height*/, const QRect &rect)
{
    // QRect's right and bottom are inclusive, so one is added to cover the last column and row.
    // The text starts past a gap one ItemHeight wide, where the colour editor draws its swatch.
    canvas.FillRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    canvas.TextOut(rect.left() + ItemHeight + 4, rect.top() + 1, entry);
    canvas.Pen()->Color = kPropertyRowPenColor;
}

void TfrxPropertyEditor::DrawValue(TCanvas &canvas, const QRect &rect)
{
    canvas.TextOut(rect.left() + ItemHeight - 2, rect.top(), ValueText());
    canvas.Pen()->Color = kPropertyRowPenColor;
}

double TfrxPropertyEditor::FloatValue() const
{
    // With no object the value is 0, 0 or empty text, and the property is not read.
    return Component() ? readProperty(*Component(), *PropertyInfo()).toDouble() : 0;
}

int TfrxPropertyEditor::OrdinalValue() const
{
    return Component() ? readProperty(*Component(), *PropertyInfo()).toInt() : 0;
}

QString TfrxPropertyEditor::StringValue() const
{
    return Component() ? readProperty(*Component(), *PropertyInfo()).toString() : QString();
}

void TfrxPropertyEditor::SetFloatForAll(double value)
{
    // Each object is written through its own entry, so objects of different classes can share one
    // editor.
    for (std::size_t i = 0; i < components_.size(); ++i)
        writeProperty(*components_[i], *props_[i], platform::Variant(value));
}

void TfrxPropertyEditor::SetOrdinalForAll(int value)
{
    for (std::size_t i = 0; i < components_.size(); ++i)
        writeProperty(*components_[i], *props_[i], platform::Variant(value));
}

void TfrxPropertyEditor::SetStringForAll(const QString &value)
{
    for (std::size_t i = 0; i < components_.size(); ++i)
        writeProperty(*components_[i], *props_[i], platform::Variant(value));
}

QString TfrxIntegerProperty::ValueText() const
{
    return QString::number(OrdinalValue());
}

void TfrxIntegerProperty::ApplyText(const QString &text)
{
    SetOrdinalForAll(platform::strToInt(text));
}

QString TfrxClassProperty::ValueText() const
{
    return QStringLiteral("(%1)").arg(PropertyInfo() ? QString::fromLatin1(PropertyInfo()->type->name) : QString());
}

QString TfrxColorProperty::ValueText() const
{
    return colorText(OrdinalValue());
}

void TfrxColorProperty::ApplyText(const QString &text)
{
    SetOrdinalForAll(colorOfText(text));
}

void TfrxColorProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    addNames(*this, platform::colorNames());
}

bool TfrxColorProperty::Activate()
{
    int color = OrdinalValue();
    // The dialog starts on the current colour and writes its choice back into color; when it
    // returns false, no object changes.
    if (!platform::answers().chooseColor(color))
        return false;
    SetOrdinalForAll(color);
    return true;
}

void TfrxColorProperty::DrawChoice(TCanvas &canvas, const QString &entry, int height, const QRect &rect)
{
    TfrxPropertyEditor::DrawChoice(canvas, entry, height, rect);
    // A swatch of the entry's colour before its name.
    canvas.Brush()->Color = colorOfText(entry);
    // A square swatch inset by 2 pixels, as tall as the row height the list passes in.
    canvas.Rectangle(rect.left() + 2, rect.top() + 2, rect.left() + height - 2, rect.bottom() + 1 - 2);
}

void TfrxColorProperty::DrawValue(TCanvas &canvas, const QRect &rect)
{
    TfrxPropertyEditor::DrawValue(canvas, rect);
    canvas.Brush()->Color = OrdinalValue();
    // The value swatch's width follows the row's height, so it stays square in a row of any
    // height.
    canvas.Rectangle(rect.left(), rect.top() + 1, rect.left() + rect.height() - 5, rect.bottom() + 1 - 4);
}

bool TfrxFontProperty::Activate()
{
    // The font is taken from the first object through the entry's getter; with no getter, or with
    // an object that is not a TFont, no dialog opens.
    auto *font = PropertyInfo() && PropertyInfo()->getObject
                     ? dynamic_cast<platform::classlib::TFont *>(PropertyInfo()->getObject(*Component()))
                     : nullptr;
    if (!font)
        return false;
    platform::FontChoice choice;
    choice.name = font->Name();
    choice.size = font->Size();
    choice.style = font->Style();
    choice.color = font->Color();
    choice.charset = font->Charset();
    if (!platform::answers().chooseFont(choice))
        return false;
    // chosen starts as a copy of the first object's font, so its other settings reach every object
    // along with the five that the dialog returns.
    platform::classlib::TFont chosen;
    chosen.Assign(font);
    chosen.SetName(choice.name);
    chosen.SetSize(choice.size);
    chosen.SetStyle(choice.style);
    chosen.SetColor(choice.color);
    chosen.SetCharset(choice.charset);
    // Objects whose entry has no getter, or whose object is not a TFont, are skipped without
    // error.
    for (std::size_t i = 0; i < Components().size(); ++i) {
        const PropInfo &property = *PropertyInfos()[i];
        if (property.getObject)
            if (auto *target = dynamic_cast<platform::classlib::TFont *>(property.getObject(*Components()[i])))
                target->Assign(&chosen);
    }
    return true;
}

void TfrxFontNameProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    for (const QString &family : QFontDatabase::families())
        AddChoice(family);
}

QString TfrxFontCharsetProperty::ValueText() const
{
    return nameOrDecimal(platform::charsetNames(), OrdinalValue());
}

void TfrxFontCharsetProperty::ApplyText(const QString &text)
{
    SetOrdinalForAll(nameOrInteger(platform::charsetNames(), text));
}

void TfrxFontCharsetProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    addNames(*this, platform::charsetNames());
}

QString TfrxModalResultProperty::ValueText() const
{
    return nameOrDecimal(platform::modalResultNames(), OrdinalValue());
}

void TfrxModalResultProperty::ApplyText(const QString &text)
{
    // Empty text is read as "0", so clearing the field writes 0 instead of converting empty text.
    SetOrdinalForAll(nameOrInteger(platform::modalResultNames(), text.isEmpty() ? QStringLiteral("0") : text));
}

void TfrxModalResultProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    addNames(*this, platform::modalResultNames());
}

QString TfrxShortCutProperty::ValueText() const
{
    const int value = OrdinalValue();
    // 0 is the empty shortcut and shows as "(None)".
    return value == 0 ? kNoShortCut : platform::shortCutToText(value);
}

void TfrxShortCutProperty::ApplyText(const QString &text)
{
    // "(None)" matches in any letter case, and empty text does the same: both write 0.
    if (text.isEmpty() || text.compare(kNoShortCut, Qt::CaseInsensitive) == 0)
        SetOrdinalForAll(0);
    else
        SetOrdinalForAll(platform::textToShortCut(text));
}

void TfrxShortCutProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    // "(None)" comes first; this list is unsorted, so it stays at the top ahead of the standard
    // shortcuts.
    AddChoice(kNoShortCut);
    for (const int shortCut : platform::standardShortCuts())
        AddChoice(platform::shortCutToText(shortCut));
}

QString TfrxCursorProperty::ValueText() const
{
    return nameOrDecimal(platform::cursorNames(), OrdinalValue());
}

void TfrxCursorProperty::ApplyText(const QString &text)
{
    SetOrdinalForAll(nameOrInteger(platform::cursorNames(), text));
}

void TfrxCursorProperty::FillChoices()
{
    TfrxPropertyEditor::FillChoices();
    addNames(*this, platform::cursorNames());
}

QString TfrxDateProperty::ValueText() const
{
    const double value = FloatValue();
    // The value 0 means no date and shows as empty text, not as the date that 0 would convert to.
    return value == 0 ? QString() : platform::dateToStr(value);
}

void TfrxDateProperty::ApplyText(const QString &text)
{
    // The reverse of ValueText: empty text writes 0, the value that means no date.
    SetFloatForAll(text.isEmpty() ? 0.0 : platform::strToDate(text));
}

} // namespace xmlreports
