/*
 * Helpers and dialogs that edit a band's DisplayFormatText: its data source, which is either a
 * dictionary source, a virtual band's record count (text starting with a digit 1 to 9) or none;
 * the sources a cross band gives other bands as "name=source;" text; and a group band's
 * expression. sourceChoiceOf turns stored text into the entry a list shows, sourceTextOf turns an
 * entry back into text, and keptSourceText keeps the stored text unchanged when the user kept the
 * same entry. Each editor runs modally through platform::answers(), and only on mrOk does it call
 * BeforeChange and then write the band's text.
 */
#include "reportdesigner/BandDialogs.h"

#include "reportdesigner/ListIcons.h"

#include "platform/UserAnswers.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"
#include "reports/ui/SpeedButton.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace reportdesigner {

using reports::BandView;
using reports::GetResourceText;

namespace {

// Only a leading 1 to 9 marks a count, so "0" and "05" are not counts.
bool startsWithCount(const QString &text)
{
    return !text.isEmpty() && text[0] >= u'1' && text[0] <= u'9';
}

QString noneText() { return GetResourceText(55076); }
QString virtualText() { return GetResourceText(55333); }

// OK and Cancel right-aligned at the bottom of a dialog of the given client
// size.
void addButtons(QDialog &dialog, int width, int y)
{
    auto *ok = new QPushButton(QStringLiteral("ОК"), &dialog);
    ok->setObjectName(QStringLiteral("Button1"));
    // Both buttons are 75 wide, 83 apart, with an 8-pixel right margin: for a width of 256, OK
    // lies at x 90 and Cancel at x 173, ending at 248.
    ok->setGeometry(width - 166, y, 75, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &dialog);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(width - 83, y, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(platform::mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(platform::mrCancel); });
}

// Appends data-source choices: "[Нет]" as it stands, the others with
// their picture.
template <class List>
void addChoices(List &list, const QStringList &choices)
{
    for (const QString &choice : choices) {
        // Each choice is compared with the current resource text, so only the exact none entry
        // goes in without a picture.
        if (choice == noneText())
            list.addItem(choice);
        else
            AddWithIcon(list, {choice}, ListIcon::BandSource);
    }
}

} // namespace

// Keeps the page's views of ObjectType 2 (cast as bands) whose band type is not 3 or below, 13, or
// 18 to 20, in the page's object order.
std::vector<BandView *> spannableBands(const reports::Page &page)
{
    std::vector<BandView *> bands;
    for (const auto &view : page.Objects) {
        if (view->ObjectType != 2)
            continue;
        auto *band = static_cast<BandView *>(view.get());
        const int t = band->GetBandType();
        if (t <= 3 || t == 13 || (t >= 18 && t <= 20))
            continue;
        bands.push_back(band);
    }
    return bands;
}

// Gives the source a cross band's text assigns to bandName. The key "name=" is matched
// case-insensitively, but only at the text's start or right after a ';'. For "XBand2=1;Band2=3"
// and "Band2", the hit at 1 follows 'X' and is skipped, and the hit at 9 follows ';', giving "3",
// since it runs to the next ';' or to the end.
QString crossSourceOf(const QString &text, const QString &bandName)
{
    const QString key = bandName + u'=';
    const int at = text.indexOf(key, 0, Qt::CaseInsensitive);
    // The name must begin an assignment, not end another band's name.
    for (int from = at; from >= 0; from = text.indexOf(key, from + 1, Qt::CaseInsensitive)) {
        if (from > 0 && text[from - 1] != u';')
            continue;
        const int start = from + static_cast<int>(key.size());
        const int end = text.indexOf(u';', start);
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    // With no assignment found, a text without any ';' is taken whole (empty gives "0"), and a
    // list of assignments that omits the band gives "0".
    if (!text.contains(u';'))
        return text.isEmpty() ? QStringLiteral("0") : text;
    return QStringLiteral("0");
}

// Writes every pair as "name=source;" in order: {("Band1", "Data"), ("Band2", "5")} gives
// "Band1=Data;Band2=5;", which crossSourceOf reads back.
QString crossText(const std::vector<std::pair<QString, QString>> &sources)
{
    QString text;
    for (const auto &[name, source] : sources)
        text += name + u'=' + source + u';';
    return text;
}

QStringList sourceChoiceList(const reports::DataDictionary *dictionary)
{
    QStringList list{noneText(), virtualText()};
    if (dictionary)
        list += dictionary->GetBandDatasourceList();
    return list;
}

// A count keeps the whole text: "12" gives isVirtual, count "12" and the virtual entry shown.
SourceChoice sourceChoiceOf(const QString &text, const reports::DataDictionary *dictionary)
{
    SourceChoice c;
    if (startsWithCount(text)) {
        c.isVirtual = true;
        c.count = text;
        c.shown = virtualText();
        return c;
    }
    // "0" is what a cross band's text gives a band it names no source for.
    if (text.isEmpty() || text == u"0") {
        c.shown = noneText();
        return c;
    }
    // A source the dictionary does not offer (a data set of the program that
    // is not there now, or named otherwise) is shown as the template names
    // it, so that OK keeps it.
    const QString shown = dictionary ? dictionary->AliasOfName(text) : text;
    c.shown = shown.isEmpty() ? text : shown;
    return c;
}

// When the entry is unchanged (and, for a virtual band, the count too), the stored text is
// returned as is, so a source the dictionary cannot map back is not rewritten. For example, "12"
// with the virtual entry and count "12" stays "12", while count "20" yields "20".
QString keptSourceText(const QString &text, const QString &shown, const QString &count,
                       const reports::DataDictionary *dictionary)
{
    const SourceChoice was = sourceChoiceOf(text, dictionary);
    if (shown == was.shown && (!was.isVirtual || count == was.count))
        return text;
    return sourceTextOf(shown, count, dictionary);
}

QString sourceTextOf(const QString &shown, const QString &count, const reports::DataDictionary *dictionary)
{
    if (shown == virtualText())
        return count;
    // The none entry, or any entry without a dictionary, is returned as its own text; any other
    // entry is mapped through BandSourceOfAlias.
    if (shown == noneText() || !dictionary)
        return shown;
    return dictionary->BandSourceOfAlias(shown);
}

// ---------------------------------------------------------------------------

TfrBandTypesForm::TfrBandTypesForm(const std::array<bool, kBandTypeCount> &enabled, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frBandTypesForm"));
    setWindowTitle(GetResourceText(53510));
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int t = 0; t < kBandTypeCount; ++t)
        widest = std::max(widest, metrics.horizontalAdvance(GetResourceText(55077 + t)));
    const int w = widest + 20;
    auto *box = new QGroupBox(GetResourceText(53511), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    const int boxWidth = 2 * w + 54;
    box->setGeometry(8, 4, boxWidth, 11 * 20 + 36);
    for (int t = 0; t < kBandTypeCount; ++t) {
        auto *b = new QRadioButton(GetResourceText(55077 + t), box);
        b->setObjectName(QStringLiteral("RB%1").arg(t + 1));
        // Types 0 to 10 fill the left column and the rest fill the right, in rows 20 apart from y
        // 20; the box's height, 11 * 20 + 36, fits eleven rows.
        const int x = t <= 10 ? 12 : w + 42;
        const int y = (t <= 10 ? t : t - 11) * 20 + 20;
        b->setGeometry(x, y, metrics.horizontalAdvance(b->text()) + 20 + 16, 17);
        b->setEnabled(enabled[static_cast<size_t>(t)]);
        connect(b, &QRadioButton::clicked, this, [this, t] { SelectedTyp = t; });
        Buttons[static_cast<size_t>(t)] = b;
    }
    // The first enabled type starts checked and selected; when none is enabled, nothing is checked
    // and SelectedTyp is left as it was.
    for (int t = 0; t < kBandTypeCount; ++t)
        if (enabled[static_cast<size_t>(t)]) {
            Buttons[static_cast<size_t>(t)]->setChecked(true);
            SelectedTyp = t;
            break;
        }
    const int width = boxWidth + 16;
    const int y = box->geometry().bottom() + 8;
    addButtons(*this, width, y);
    // The height leaves the 25-pixel buttons an 8-pixel bottom margin.
    setFixedSize(width, y + 33);
}

// ---------------------------------------------------------------------------

TfrBandEditorForm::TfrBandEditorForm(reports::DataDictionary *dictionary, QWidget *parent)
    : QDialog(parent), dictionary_(dictionary)
{
    setObjectName(QStringLiteral("frBandEditorForm"));
    setWindowTitle(GetResourceText(53480));
    LB1 = new QListWidget(this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(8, 8, 240, 160);
    LB1->setIconSize(QSize(18, 16));
    addChoices(*LB1, sourceChoiceList(dictionary));
    Label2 = new QLabel(GetResourceText(53482), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 178, 140, 21);
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(152, 176, 96, 21);
    Label2->setBuddy(Edit1);
    connect(LB1, &QListWidget::currentRowChanged, this, [this] { enableCount(); });
    connect(LB1, &QListWidget::itemDoubleClicked, this, [this] { done(platform::mrOk); });
    addButtons(*this, 256, 208);
    setFixedSize(256, 241);
}

void TfrBandEditorForm::enableCount()
{
    // The count is editable only while the virtual entry is current; no current item disables it.
    const bool on = LB1->currentItem() && LB1->currentItem()->text() == virtualText();
    Label2->setEnabled(on);
    Edit1->setEnabled(on);
}

int TfrBandEditorForm::ShowEditor(reports::View *view)
{
    auto *band = dynamic_cast<BandView *>(view);
    // A view that is not a band is refused as mrCancel without showing the dialog.
    if (!band)
        return platform::mrCancel;
    const SourceChoice c = sourceChoiceOf(band->DisplayFormatText, dictionary_);
    if (c.isVirtual)
        Edit1->setText(c.count);
    // MatchFixedString compares case-insensitively. An entry the list lacks (a source the
    // dictionary no longer offers) is appended, so found is never empty at setCurrentItem.
    QList<QListWidgetItem *> found = LB1->findItems(c.shown, Qt::MatchFixedString);
    if (found.isEmpty()) {
        addChoices(*LB1, {c.shown});
        found = LB1->findItems(c.shown, Qt::MatchFixedString);
    }
    LB1->setCurrentItem(found.first());
    enableCount();
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk && LB1->currentItem()) {
        if (BeforeChange)
            BeforeChange();
        band->DisplayFormatText =
            keptSourceText(band->DisplayFormatText, LB1->currentItem()->text(), Edit1->text(), dictionary_);
    }
    return result;
}

// ---------------------------------------------------------------------------

TfrVBandEditorForm::TfrVBandEditorForm(reports::DataDictionary *dictionary, reports::Page *page, QWidget *parent)
    : QDialog(parent), dictionary_(dictionary), page_(page)
{
    setObjectName(QStringLiteral("frVBandEditorForm"));
    setWindowTitle(GetResourceText(53485));
    auto *bands = new QGroupBox(GetResourceText(53486), this);
    bands->setObjectName(QStringLiteral("GroupBox1"));
    bands->setGeometry(8, 4, 220, 200);
    LB1 = new QListWidget(bands);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(8, 18, 204, 174);
    auto *source = new QGroupBox(GetResourceText(53487), this);
    source->setObjectName(QStringLiteral("GroupBox2"));
    source->setGeometry(236, 4, 200, 200);
    CB1 = new QComboBox(source);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setGeometry(8, 18, 184, 21);
    addChoices(*CB1, sourceChoiceList(dictionary));
    Label1 = new QLabel(GetResourceText(53488), source);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 48, 184, 17);
    Edit1 = new QLineEdit(QStringLiteral("1"), source);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 66, 184, 21);
    Label1->setBuddy(Edit1);
    // shown_ still names the previous row here, so its controls are stored before the new row
    // replaces them.
    connect(LB1, &QListWidget::currentRowChanged, this, [this](int row) {
        storeChoice();
        showBand(row);
    });
    connect(CB1, &QComboBox::currentIndexChanged, this, [this] {
        enableCount();
        storeChoice();
    });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { storeChoice(); });
    addButtons(*this, 444, 212);
    setFixedSize(444, 245);
}

void TfrVBandEditorForm::enableCount()
{
    const bool on = CB1->currentText() == virtualText();
    Label1->setEnabled(on);
    Edit1->setEnabled(on);
}

void TfrVBandEditorForm::storeChoice()
{
    // Does nothing while shown_ is -1, as showBand sets it while filling the controls.
    if (shown_ < 0 || shown_ >= static_cast<int>(sources_.size()))
        return;
    QString &source = sources_[static_cast<size_t>(shown_)].second;
    source = keptSourceText(source, CB1->currentText(), Edit1->text(), dictionary_);
}

void TfrVBandEditorForm::showBand(int row)
{
    // Without this, the currentIndexChanged signal raised by setCurrentIndex below would store the
    // new row's entry into the previous row.
    shown_ = -1; // the controls change below without storing
    if (row < 0 || row >= static_cast<int>(sources_.size()))
        return;
    const SourceChoice c = sourceChoiceOf(sources_[static_cast<size_t>(row)].second, dictionary_);
    Edit1->setText(c.isVirtual ? c.count : QStringLiteral("1"));
    const int index = CB1->findText(c.shown, Qt::MatchFixedString);
    // An entry not found (-1) falls back to the first choice.
    CB1->setCurrentIndex(std::max(0, index));
    enableCount();
    shown_ = row;
}

int TfrVBandEditorForm::ShowEditor(reports::View *view)
{
    auto *band = dynamic_cast<BandView *>(view);
    if (!band || !page_)
        return platform::mrCancel;
    // sources_ is rebuilt from the page's spannable bands, each with the source the cross band's
    // text gives it, so the text written on OK names exactly these bands, in page order.
    const std::vector<BandView *> bands = spannableBands(*page_);
    if (bands.empty())
        return platform::mrCancel;
    sources_.clear();
    shown_ = -1;
    LB1->clear();
    for (BandView *b : bands) {
        sources_.emplace_back(b->Name, crossSourceOf(band->DisplayFormatText, b->Name));
        LB1->addItem(b->Name + QStringLiteral(": ") + GetResourceText(55077 + b->GetBandType()));
        // Each source the text names is among the choices, as it names it.
        const SourceChoice c = sourceChoiceOf(sources_.back().second, dictionary_);
        // Each parsed source the choices lack is added, so showBand can select it instead of
        // falling back to the first entry.
        if (CB1->findText(c.shown, Qt::MatchFixedString) < 0)
            addChoices(*CB1, {c.shown});
    }
    LB1->setCurrentRow(0);
    // The direct call shows row 0 whether or not setCurrentRow raised currentRowChanged.
    showBand(0);
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        // Stores the shown band's controls once more, so its last change is in sources_ before
        // crossText writes them all.
        storeChoice();
        if (BeforeChange)
            BeforeChange();
        band->DisplayFormatText = crossText(sources_);
    }
    return result;
}

// ---------------------------------------------------------------------------

TfrGroupEditorForm::TfrGroupEditorForm(reports::ReportDesigner *designer, QWidget *parent)
    : QDialog(parent), designer_(designer)
{
    setObjectName(QStringLiteral("frGroupEditorForm"));
    setWindowTitle(GetResourceText(53490));
    auto *box = new QGroupBox(GetResourceText(53491), this);
    box->setObjectName(QStringLiteral("GB1"));
    box->setGeometry(8, 4, 290, 52);
    Edit1 = new reports::TfrComboEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    Edit1->setGeometry(8, 20, 274, 21);
    Edit1->Button()->setToolTip(GetResourceText(53492));
    // An empty expression from the designer leaves the field's text as it was.
    Edit1->OnButtonClick = [this] {
        if (!designer_)
            return;
        const QString expression = designer_->InsertExpression();
        if (!expression.isEmpty())
            Edit1->setEditText(expression);
    };
    addButtons(*this, 306, 64);
    setFixedSize(306, 97);
}

int TfrGroupEditorForm::Edit(BandView &band)
{
    Edit1->setEditText(band.DisplayFormatText);
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        if (BeforeChange)
            BeforeChange();
        // The edited text is stored as typed, with no check.
        band.DisplayFormatText = Edit1->currentText();
    }
    return result;
}

} // namespace reportdesigner
