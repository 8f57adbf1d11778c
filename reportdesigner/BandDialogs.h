#pragma once
// The band dialogs: the band type asked when a band is inserted, the data
// source of a data band, the data sources of a cross data band for each
// band it spans, and the condition of a group header. Each edits the band's
// data text: a data-source component name, a digit 1 to 9 and more digits
// for that many virtual records, "[Нет]" or empty for none; a group's
// condition; a cross band's "NAME=source;" assignments.

#include "reports/model/Extensions.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace reports {
class BandView;
class DataDictionary;
class Page;
class ReportDesigner;
class TfrComboEdit;
} // namespace reports

namespace reportdesigner {

inline constexpr int kBandTypeCount = 22;

// The bands a cross data band may span on a page: all but the title,
// summary, page header and footer, overlay and cross bands.
std::vector<reports::BandView *> spannableBands(const reports::Page &page);

// The data source one band of a cross data band's text names: the value after
// "NAME=" (letter case ignored) up to ";" or the end; else the whole text when
// it has no ";" (the older single-source form); else "0".
QString crossSourceOf(const QString &text, const QString &bandName);
// The text again from the sources in band order.
QString crossText(const std::vector<std::pair<QString, QString>> &sources);

// A data text as the data-source dialogs show it: virtual with a record
// count, or the name shown for it: its alias, or the text itself when the
// dictionary has none, also for a source the choice list lacks (the dialogs
// then add it, so that OK keeps it); an empty text or "0" shows "[Нет]".
struct SourceChoice {
    bool isVirtual = false;
    QString count = QStringLiteral("1");
    QString shown;
};
SourceChoice sourceChoiceOf(const QString &text, const reports::DataDictionary *dictionary);
// The choice list: "[Нет]", "Виртуальный", then the band data sources.
QStringList sourceChoiceList(const reports::DataDictionary *dictionary);
// The data text of a choice: the record count for "Виртуальный", else the
// component name behind the shown entry ("[Нет]" stays as it is).
QString sourceTextOf(const QString &shown, const QString &count, const reports::DataDictionary *dictionary);
// The data text after a choice: the text as it was when the choice is what
// the dialog showed for it (the template's own spelling kept), else the
// text of the choice.
QString keptSourceText(const QString &text, const QString &shown, const QString &count,
                       const reports::DataDictionary *dictionary);

// "Новая секция": the band type of a new band.
class TfrBandTypesForm : public QDialog {
public:
    TfrBandTypesForm(const std::array<bool, kBandTypeCount> &enabled, QWidget *parent = nullptr);
    // The chosen type; -1 when none is enabled.
    int SelectedTyp = -1;
    std::array<QRadioButton *, kBandTypeCount> Buttons{};
};

// "Источник данных": the data source of a master, detail or subdetail band.
class TfrBandEditorForm : public QDialog, public reports::ObjEditorForm {
public:
    explicit TfrBandEditorForm(reports::DataDictionary *dictionary, QWidget *parent = nullptr);
    // Modal; on OK the band's data text is set (the designer told first).
    int ShowEditor(reports::View *view) override;
    QListWidget *LB1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    std::function<void()> BeforeChange;

private:
    void enableCount();
    reports::DataDictionary *dictionary_;
};

// "Источники данных": a cross data band's source for each band it spans.
class TfrVBandEditorForm : public QDialog, public reports::ObjEditorForm {
public:
    TfrVBandEditorForm(reports::DataDictionary *dictionary, reports::Page *page, QWidget *parent = nullptr);
    // 2 without showing when the page has no band to span.
    int ShowEditor(reports::View *view) override;
    QListWidget *LB1 = nullptr;
    QComboBox *CB1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    std::function<void()> BeforeChange;

private:
    void showBand(int row);
    void storeChoice();
    void enableCount();
    reports::DataDictionary *dictionary_;
    reports::Page *page_;
    std::vector<std::pair<QString, QString>> sources_;
    int shown_ = -1;
};

// "Группа": the condition of a group header.
class TfrGroupEditorForm : public QDialog {
public:
    explicit TfrGroupEditorForm(reports::ReportDesigner *designer, QWidget *parent = nullptr);
    int Edit(reports::BandView &band);
    reports::TfrComboEdit *Edit1 = nullptr;
    std::function<void()> BeforeChange;

private:
    reports::ReportDesigner *designer_;
};

} // namespace reportdesigner
