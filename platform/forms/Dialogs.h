#pragma once
// The common dialogs as components: each asks through the answers service
// (platform/UserAnswers.h), so the program shows Qt's dialogs and tests
// answer without a window. Execute is true when the user confirmed; the
// answer goes into the dialog's properties.

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"

#include <memory>

namespace platform::forms {

using classlib::ClassInfo;
using classlib::TComponent;

class TCommonDialog : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
    virtual bool Execute() { return false; }
};

// The open and save dialogs: FileName, Files (several chosen), Filter in the
// platform's form ("Тексты (*.txt)|*.txt"), FilterIndex from 1, InitialDir,
// DefaultExt, Title and Options (TOpenOptions bits; ofAllowMultiSelect lets
// the open dialog choose several).
class TOpenDialog : public TCommonDialog {
    TOLVANE_CLASSINFO
public:
    explicit TOpenDialog(TComponent *owner = nullptr);
    ~TOpenDialog() override;
    bool Execute() override;

    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString DefaultExt;
    QString Title;
    int Options = 0;
    classlib::TStrings *Files() const { return files_.get(); }

    static constexpr int ofAllowMultiSelect = 1 << 6;

protected:
    bool ask(bool save);

private:
    std::unique_ptr<classlib::TStringList> files_;
};

class TSaveDialog : public TOpenDialog {
    TOLVANE_CLASSINFO
public:
    using TOpenDialog::TOpenDialog;
    bool Execute() override { return ask(true); }
};

class TColorDialog : public TCommonDialog {
    TOLVANE_CLASSINFO
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
    int Color = 0;
    int Options = 0;
};

class TFontDialog : public TCommonDialog {
    TOLVANE_CLASSINFO
public:
    explicit TFontDialog(TComponent *owner = nullptr);
    ~TFontDialog() override;
    bool Execute() override;
    classlib::TFont *Font() const { return font_.get(); }
    int Options = 0;

private:
    std::unique_ptr<classlib::TFont> font_;
};

// The print dialog: Copies, FromPage and ToPage (0: all pages).
class TPrintDialog : public TCommonDialog {
    TOLVANE_CLASSINFO
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int Options = 0;
};

class TPrinterSetupDialog : public TCommonDialog {
    TOLVANE_CLASSINFO
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
};

} // namespace platform::forms
