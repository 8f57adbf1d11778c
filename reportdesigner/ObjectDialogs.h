#pragma once
// The small editing windows of the designer's objects: the picture editor of
// a picture object, the conditional highlight of a text object, the tag text
// and the restriction boxes of any object. Each runs through the answer
// service and changes its object only on OK, after telling the designer
// that a change follows.

#include "reportdesigner/core/Formatting.h"
#include "reports/model/ReportViews.h"

#include <QDialog>

#include <array>
#include <optional>
#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace reports {
class ReportLibrary;
class TfrComboEdit;
} // namespace reports

namespace reportdesigner {

// The picture editor: loads BMP, JPEG, ICO, WMF and EMF files, clears, and
// pastes the clipboard's picture.
class TfrGEditorForm : public QDialog {
public:
    explicit TfrGEditorForm(QWidget *parent = nullptr);
    // The object's picture into the editor; on OK back into the object.
    int ShowEditor(reports::PictureView &view);
    bool LoadFile(const QString &fileName);
    void Load();
    void Clear();
    void Paste();
    reports::ReportPicture Image1;
    QWidget *PB1 = nullptr;
    std::function<void()> BeforeChange;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TfrRestrictionsForm : public QDialog {
public:
    explicit TfrRestrictionsForm(QWidget *parent = nullptr);
    // The restriction bits the user chose, starting from `current`; none
    // when cancelled.
    std::optional<quint16> Choose(quint16 current);
    int ShowEditor(reports::View &view);
    std::array<QCheckBox *, 7> Boxes{};
    std::function<void()> BeforeChange;
};

class TfrAttrEditorForm : public QDialog {
public:
    TfrAttrEditorForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int ShowEditor(reports::View &view);
    // The builder's text in place of the field's selection.
    void InsertExpression(const QString &text);
    reports::TfrComboEdit *Edit1 = nullptr;
    std::function<void()> BeforeChange;
};

class TfrHilightForm : public QDialog {
public:
    TfrHilightForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int ShowEditor(reports::MemoView &view);
    // The dialog over a highlight: filled from it and, on OK, written back;
    // the modal result.
    int Choose(HighlightChoice &choice);
    reports::TfrComboEdit *Edit1 = nullptr;
    QCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    platform::gdi::Color FontColor = 0;
    std::uint32_t FillColor = 0;
    std::function<void()> BeforeChange;

private:
    void showColours();
};

} // namespace reportdesigner
