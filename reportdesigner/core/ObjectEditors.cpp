/*
 * Carries out on the controller's selection what the object editors' dialogs return, and picks the
 * pop-up items for that selection. ApplyRestrictions and ApplyDisplayFormat fall back to a given
 * target when nothing is selected. The font and display-format appliers skip objects that are not
 * text objects or that carry the no-modify bit.
 */
#include "reportdesigner/core/ObjectEditors.h"

namespace reportdesigner {

bool EditingRestricted(unsigned designerRestrictions, const TfrView *object)
{
    // A null object is checked against the designer's bits alone.
    return (designerRestrictions & drDontEditObj) ||
           (object && (object->Restrictions & reports::frrfDontEditContents));
}

TfrView *EditorTarget(const DesignController &controller, TfrObject *given)
{
    if (auto *view = dynamic_cast<TfrView *>(given))
        return view;
    const std::vector<TfrView *> selected = controller.SelectedObjects();
    // Falls back to the last object in the selection list.
    return selected.empty() ? nullptr : selected.back();
}

void ApplyRestrictions(const DesignController &controller, TfrView *target, quint16 bits)
{
    std::vector<TfrView *> objects = controller.SelectedObjects();
    if (objects.empty() && target)
        objects.push_back(target);
    for (TfrView *v : objects)
        v->Restrictions = bits;
}

platform::FontChoice FontChoiceOf(const reports::ReportFont &font)
{
    platform::FontChoice f;
    f.name = font.Name;
    f.size = font.Size;
    f.style = reports::BitsToFontStyle(font.Style);
    f.color = static_cast<int>(font.Color);
    f.charset = font.Charset;
    return f;
}

bool ApplyFontChoice(const DesignController &controller, const reports::ReportFont &start,
                     const platform::FontChoice &chosen, NewObjectDefaults &defaults)
{
    const int style = reports::FontStyleToBits(chosen.style);
    const auto color = static_cast<gdi::Color>(chosen.color);
    // Each field is compared with the dialog's starting font, not with each object's own font.
    // With start Arial 10 and choice Arial 12, only Size is written, so the objects keep their own
    // names.
    const bool name = chosen.name != start.Name, size = chosen.size != start.Size, bits = style != start.Style,
               colour = color != start.Color, charset = chosen.charset != start.Charset;
    if (!(name || size || bits || colour || charset))
        return false;
    for (TfrView *v : controller.SelectedObjects()) {
        auto *memo = dynamic_cast<TfrMemoView *>(v);
        if (!memo || (memo->Restrictions & reports::frrfDontModify))
            continue;
        if (name)
            memo->Font.Name = chosen.name;
        if (size)
            memo->Font.Size = chosen.size;
        if (bits)
            memo->Font.Style = style;
        if (colour)
            memo->Font.Color = color;
        if (charset)
            memo->Font.Charset = chosen.charset;
    }
    // The default character set changes even when no selected object took the font.
    if (charset)
        defaults.Charset = chosen.charset;
    return true;
}

void ApplyDisplayFormat(const DesignController &controller, TfrView *target, int format, const QString &formatText)
{
    std::vector<TfrView *> objects = controller.SelectedObjects();
    if (objects.empty() && target)
        objects.push_back(target);
    for (TfrView *v : objects) {
        if (!dynamic_cast<TfrMemoView *>(v) || (v->Restrictions & reports::frrfDontModify))
            continue;
        v->DisplayFormatCode = format;
        v->DisplayFormatText = formatText;
    }
}

reports::PopupItems ObjectPopupItems(const DesignController &controller)
{
    reports::PopupItems items;
    const std::vector<TfrView *> selected = controller.SelectedObjects();
    if (selected.empty())
        return items;
    TfrView *p = selected.back();
    // Each object must be a text object alongside a text p, or share p's object type (for an
    // add-in, its class name). One mismatch leaves the menu without extra items.
    if (selected.size() > 1) {
        const bool pIsText = dynamic_cast<TfrMemoView *>(p) != nullptr;
        const bool pIsAddIn = p->ObjectType == gtAddIn;
        for (TfrView *q : selected) {
            const bool pair = pIsText && dynamic_cast<TfrMemoView *>(q);
            const bool same = pIsAddIn ? q->ClassName() == p->ClassName() : q->ObjectType == p->ObjectType;
            if (!pair && !same)
                return items;
        }
        // This band test runs only for several objects; a single selected band still adds its
        // items.
        if (IsBand(p))
            return items;
    }
    p->AddPopupItems(items);
    return items;
}

} // namespace reportdesigner
