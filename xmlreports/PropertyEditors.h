#pragma once
// Property editors: one published property of one or more selected objects
// as text, a list of values or a dialog, for a design tool's property list.
// The editor reads the value from the first object and writes it to every
// object, each through its own property entry. Names of colours, character
// sets, cursors, modal results and shortcuts are the class library's
// (platform/NameTables.h); dialogs go through the user-answers service, so
// the editors work without windows.

#include "platform/classlib/Canvas.h"
#include "platform/classlib/Classes.h"

#include <QRect>
#include <QString>

#include <vector>

namespace xmlreports {

using platform::classlib::PropInfo;
using platform::classlib::TCanvas;
using platform::classlib::TObject;
using platform::classlib::TPersistent;
using platform::classlib::TStringList;

// Attribute bits of an editor.
enum TfrxPropertyAttribute : unsigned {
    paValueList = 1,     // offers a list of values (FillChoices)
    paSortList = 2,      // the list is sorted
    paDialog = 4,        // Activate opens a dialog
    paMultiSelect = 8,   // editable on several objects at once
    paSubProperties = 16, // an object with properties of its own
    paReadOnly = 32,     // the text is not edited directly
    paOwnerDraw = 64,    // rows and value drawn by the editor
};
using TfrxPropertyAttributes = unsigned;

// The pen colour the rows leave behind (gray).
inline constexpr int kPropertyRowPenColor = 8421504;

class TfrxPropertyEditor {
public:
    explicit TfrxPropertyEditor(TObject *designer);
    virtual ~TfrxPropertyEditor();
    TfrxPropertyEditor(const TfrxPropertyEditor &) = delete;
    TfrxPropertyEditor &operator=(const TfrxPropertyEditor &) = delete;

    // A double click: the next value of the list (false without a list).
    virtual bool Activate();
    virtual TfrxPropertyAttributes Attributes() const { return paMultiSelect; }
    virtual QString PropertyName() const;
    // The width a drop-down list needs beyond its text.
    virtual int ListExtraWidth() const { return ItemHeight + 2; }
    virtual QString ValueText() const { return QStringLiteral("(Unknown)"); }
    // The value list anew (sorted when paSortList is set).
    virtual void FillChoices();
    virtual void ApplyText(const QString & /*text*/) {}
    // One row of a drop-down list, on the list's canvas (whose brush is the
    // list's), and the value in the tool's row.
    virtual void DrawChoice(TCanvas &canvas, const QString &entry, int height, const QRect &rect);
    virtual void DrawValue(TCanvas &canvas, const QRect &rect);

    // The objects being edited, each with its property entry.
    void Add(TPersistent *component, const PropInfo *property);
    const std::vector<TPersistent *> &Components() const { return components_; }
    TPersistent *Component() const { return components_.empty() ? nullptr : components_.front(); }
    const PropInfo *PropertyInfo() const { return props_.empty() ? nullptr : props_.front(); }
    const std::vector<const PropInfo *> &PropertyInfos() const { return props_; }
    TObject *Designer() const { return designer_; }

    // The value on the first object.
    double FloatValue() const;
    int OrdinalValue() const;
    QString StringValue() const;
    // The value on every object.
    void SetFloatForAll(double value);
    void SetOrdinalForAll(int value);
    void SetStringForAll(const QString &value);
    void AddChoice(const QString &text) { values_.Add(text); }

    TStringList &Values() { return values_; }
    const TStringList &Values() const { return values_; }
    int ItemHeight = 0;

private:
    TObject *designer_;
    std::vector<TPersistent *> components_;
    std::vector<const PropInfo *> props_;
    TStringList values_;
};

class TfrxIntegerProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString ValueText() const override;
    // The platform's conversion error for text that is no number.
    void ApplyText(const QString &text) override;
};

class TfrxStringProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString ValueText() const override { return StringValue(); }
    void ApplyText(const QString &text) override { SetStringForAll(text); }
};

// An object-valued property, shown as its type's name in brackets.
class TfrxClassProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paSubProperties | paReadOnly; }
    QString ValueText() const override;
};

// A component's name: one object at a time.
class TfrxNameProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes Attributes() const override { return 0; }
};

class TfrxColorProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList | paOwnerDraw; }
    QString ValueText() const override;
    void ApplyText(const QString &text) override;
    void FillChoices() override;
    // The colour dialog on the current colour.
    bool Activate() override;
    void DrawChoice(TCanvas &canvas, const QString &entry, int height, const QRect &rect) override;
    void DrawValue(TCanvas &canvas, const QRect &rect) override;
};

class TfrxFontProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes Attributes() const override
    {
        return paMultiSelect | paDialog | paSubProperties | paReadOnly;
    }
    // The font dialog on the property's font; on OK every object takes the
    // chosen font.
    bool Activate() override;
};

class TfrxFontNameProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList | paSortList; }
    // The screen's font families.
    void FillChoices() override;
};

class TfrxFontCharsetProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList | paSortList; }
    QString ValueText() const override;
    void ApplyText(const QString &text) override;
    void FillChoices() override;
};

class TfrxModalResultProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList; }
    QString ValueText() const override;
    void ApplyText(const QString &text) override;
    void FillChoices() override;
};

class TfrxShortCutProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList; }
    QString ValueText() const override;
    void ApplyText(const QString &text) override;
    void FillChoices() override;
};

class TfrxCursorProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes Attributes() const override { return paMultiSelect | paValueList | paSortList; }
    QString ValueText() const override;
    void ApplyText(const QString &text) override;
    void FillChoices() override;
};

// A date in the short date format; 0 is no date and shows as empty text.
class TfrxDateProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString ValueText() const override;
    // The platform's conversion error for text that is no date.
    void ApplyText(const QString &text) override;
};

} // namespace xmlreports
