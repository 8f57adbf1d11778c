/*
 * Builds three option dialogs (page setup, report options and designer options) and reads and
 * writes the editor font settings in the registry. Callers fill the page and report dialogs with
 * SetFields and read them back with Fields as plain field structs. The designer dialog is filled
 * with SetSettings and read back with Settings. It also loads its font boxes from the registry
 * when it is built and writes them back itself in done when accepted. Every field gets an object
 * name, so it can be found by name. The page dialog enables its width and height fields only for
 * one paper size code.
 */
#include "reportdesigner/OptionsDialogs.h"

#include "reportdesigner/ListIcons.h"
#include "platform/NumberFormat.h"
#include "platform/ErrorReport.h"

#include "platform/Registry.h"
#include "platform/ui/FormClass.h"
#include "reports/model/ReportLibrary.h"
#include "reports/output/Docking.h"
#include "reports/language/ResourceTexts.h"
#include "reports/ui/ReportControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

// Makes a line edit under the given parent and gives it the given object name; the page and report
// dialogs use it for every text field.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// Builds four tabs (paper, bin, margins, and options with columns) plus the two dialog buttons.
// The printer is kept by reference in printer_, so ComB1Click can look up the size code of the
// chosen paper later.
TfrPgoptForm::TfrPgoptForm(const reports::Printer &printer, QWidget *parent) : QDialog(parent), printer_(printer)
{
    setObjectName(QStringLiteral("frPgoptForm"));
    platform::setFormClass(this, "TfrPgoptForm");
    setWindowTitle(GetResourceText(53390));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    // Paper.
    auto *paper = new QWidget;
    auto *paperLayout = new QVBoxLayout(paper);
    auto *orientation = new QGroupBox(GetResourceText(53392), paper);
    auto *orientationLayout = new QHBoxLayout(orientation);
    RB1 = new QRadioButton(GetResourceText(53393), orientation);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(GetResourceText(53394), orientation);
    RB2->setObjectName(QStringLiteral("RB2"));
    orientationLayout->addWidget(RB1);
    orientationLayout->addWidget(RB2);
    paperLayout->addWidget(orientation);
    auto *size = new QGroupBox(GetResourceText(53395), paper);
    auto *sizeLayout = new QFormLayout(size);
    ComB1 = new QComboBox(size);
    ComB1->setObjectName(QStringLiteral("ComB1"));
    // Stops at the smaller of the printer's count and its name list, so a count larger than the
    // list never indexes past the end of PaperNames.
    for (int i = 0; i < printer.PaperSizesCount && i < printer.PaperNames.size(); ++i)
        ComB1->addItem(printer.PaperNames[i]);
    sizeLayout->addRow(ComB1);
    E1 = edit(size, "E1");
    E2 = edit(size, "E2");
    Label1 = new QLabel(GetResourceText(53396), size);
    Label2 = new QLabel(GetResourceText(53397), size);
    // The labels lead to their fields (Alt and the underlined letter), so
    // their "&" is shown as that underline.
    Label1->setBuddy(E1);
    Label2->setBuddy(E2);
    sizeLayout->addRow(Label1, E1);
    sizeLayout->addRow(Label2, E2);
    paperLayout->addWidget(size);
    CB2 = new QCheckBox(GetResourceText(53413), paper);
    CB2->setObjectName(QStringLiteral("CB2"));
    paperLayout->addWidget(CB2);
    tabs->addTab(paper, GetResourceText(53391));
    // Any change of paper re-runs ComB1Click, so the custom width and height fields follow the
    // choice.
    connect(ComB1, &QComboBox::currentIndexChanged, this, [this] { ComB1Click(); });

    // Bin.
    auto *source = new QWidget;
    auto *sourceLayout = new QVBoxLayout(source);
    auto *bins = new QGroupBox(GetResourceText(53412), source);
    auto *binsLayout = new QVBoxLayout(bins);
    BinList = new QComboBox(bins);
    BinList->setObjectName(QStringLiteral("BinList"));
    // Bounded by both BinsCount and the size of BinNames, as the paper list is.
    for (int i = 0; i < printer.BinsCount && i < printer.BinNames.size(); ++i)
        BinList->addItem(printer.BinNames[i]);
    binsLayout->addWidget(BinList);
    sourceLayout->addWidget(bins);
    tabs->addTab(source, GetResourceText(53411));

    // Margins.
    auto *margins = new QWidget;
    auto *marginsLayout = new QVBoxLayout(margins);
    auto *fields = new QGroupBox(GetResourceText(53399), margins);
    auto *fieldsLayout = new QFormLayout(fields);
    E3 = edit(fields, "E3");
    E4 = edit(fields, "E4");
    E5 = edit(fields, "E5");
    E6 = edit(fields, "E6");
    fieldsLayout->addRow(GetResourceText(53400), E3);
    fieldsLayout->addRow(GetResourceText(53401), E4);
    fieldsLayout->addRow(GetResourceText(53402), E5);
    fieldsLayout->addRow(GetResourceText(53403), E6);
    marginsLayout->addWidget(fields);
    CB5 = new QCheckBox(GetResourceText(53404), margins);
    CB5->setObjectName(QStringLiteral("CB5"));
    marginsLayout->addWidget(CB5);
    tabs->addTab(margins, GetResourceText(53398));

    // Options and columns.
    auto *options = new QWidget;
    auto *optionsLayout = new QVBoxLayout(options);
    auto *misc = new QGroupBox(GetResourceText(53406), options);
    auto *miscLayout = new QVBoxLayout(misc);
    CB1 = new QCheckBox(GetResourceText(53407), misc);
    CB1->setObjectName(QStringLiteral("CB1"));
    miscLayout->addWidget(CB1);
    optionsLayout->addWidget(misc);
    auto *columns = new QGroupBox(GetResourceText(53408), options);
    auto *columnsLayout = new QFormLayout(columns);
    // The column count is a line edit with an up and a down arrow button beside it; SB1Click and
    // SB2Click change the number in its text.
    auto *countRow = new QHBoxLayout;
    Edit1 = edit(columns, "Edit1");
    SB1 = new QToolButton(columns);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setArrowType(Qt::UpArrow);
    SB2 = new QToolButton(columns);
    SB2->setObjectName(QStringLiteral("SB2"));
    SB2->setArrowType(Qt::DownArrow);
    countRow->addWidget(Edit1);
    countRow->addWidget(SB1);
    countRow->addWidget(SB2);
    auto *countLabel = new QLabel(GetResourceText(53409), columns);
    countLabel->setBuddy(Edit1);
    columnsLayout->addRow(countLabel, countRow);
    E7 = edit(columns, "E7");
    columnsLayout->addRow(GetResourceText(53410), E7);
    optionsLayout->addWidget(columns);
    tabs->addTab(options, GetResourceText(53405));
    connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
    connect(SB2, &QToolButton::clicked, this, [this] { SB2Click(); });

    // The button box is added below the tabs in the dialog's vertical layout, so it stays visible
    // whichever tab is shown.
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(GetResourceText(55000), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button1"));
    buttons->addButton(GetResourceText(55001), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sets the first enabled state of the size fields to match whatever paper the combo shows
    // after filling.
    ComB1Click();
}

// Enables Label1, Label2, E1 and E2 only when the chosen index is valid and the printer's size
// code at that index is 256. Example: index 3 with PaperSizes[3] == 256 enables them; index -1
// (nothing chosen) or an index at or past PaperSizesCount disables them.
void TfrPgoptForm::ComB1Click()
{
    const int i = ComB1->currentIndex();
    const bool custom = i >= 0 && i < printer_.PaperSizesCount && printer_.PaperSizes[i] == 256;
    reports::EnableControls({Label1, Label2, E1, E2}, custom);
}

void TfrPgoptForm::SB1Click()
{
    // QString::toInt yields 0 for text that is no number, so "abc" becomes "1" and "  4 " becomes
    // "5". No upper limit is applied.
    Edit1->setText(QString::number(Edit1->text().trimmed().toInt() + 1));
}

void TfrPgoptForm::SB2Click()
{
    // Clamped at zero: "0" and a text that is no number both give "0", and "3" gives "2".
    Edit1->setText(QString::number(std::max(0, Edit1->text().trimmed().toInt() - 1)));
}

// Copies each struct field into its widget. Landscape picks RB2, otherwise RB1. Width, height,
// margins, gap and column count are shown as the raw strings the caller gives.
void TfrPgoptForm::SetFields(const PageOptionsFields &f)
{
    CB1->setChecked(f.PrintToPrevPage);
    CB5->setChecked(f.StretchToPrintArea);
    CB2->setChecked(f.UnlimitedHeight);
    (f.Landscape ? RB2 : RB1)->setChecked(true);
    ComB1->setCurrentIndex(f.PaperIndex);
    E1->setText(f.Width);
    E2->setText(f.Height);
    BinList->setCurrentIndex(f.BinIndex);
    E3->setText(f.Margins[0]);
    E4->setText(f.Margins[1]);
    E5->setText(f.Margins[2]);
    E6->setText(f.Margins[3]);
    E7->setText(f.Gap);
    Edit1->setText(f.Columns);
    // Called explicitly because setCurrentIndex emits no change signal when the index is already
    // the one shown. Without it the size fields could keep a stale enabled state.
    ComB1Click();
}

// The reverse of SetFields. Texts are returned as typed, with no parsing or checks, and a combo
// with nothing chosen gives index -1.
PageOptionsFields TfrPgoptForm::Fields() const
{
    PageOptionsFields f;
    f.PrintToPrevPage = CB1->isChecked();
    f.StretchToPrintArea = CB5->isChecked();
    f.UnlimitedHeight = CB2->isChecked();
    f.Landscape = RB2->isChecked();
    f.PaperIndex = ComB1->currentIndex();
    f.Width = E1->text();
    f.Height = E2->text();
    f.BinIndex = BinList->currentIndex();
    f.Margins[0] = E3->text();
    f.Margins[1] = E4->text();
    f.Margins[2] = E5->text();
    f.Margins[3] = E6->text();
    f.Gap = E7->text();
    f.Columns = Edit1->text();
    return f;
}

// ---------------------------------------------------------------------------
// Report options

namespace {

// These helpers build a titled group box, a named check box and a named radio button, each with
// its text taken from the resource texts by id.
QGroupBox *group(QWidget *parent, int textId)
{
    return new QGroupBox(GetResourceText(textId), parent);
}

QCheckBox *check(QWidget *parent, const char *name, int textId)
{
    auto *c = new QCheckBox(GetResourceText(textId), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QRadioButton *radio(QWidget *parent, const char *name, int textId)
{
    auto *r = new QRadioButton(GetResourceText(textId), parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// Adds the same two named buttons as the page dialog (Button1 accepts, Button2 rejects) and
// returns the box. The caller places it in its layout.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(GetResourceText(55000), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button1"));
    buttons->addButton(GetResourceText(55001), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// Builds two tabs: general (printer choice and other flags) and document (name, author, version
// numbers and description).
TfrDocOptForm::TfrDocOptForm(const QStringList &printers, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frDocOptForm"));
    platform::setFormClass(this, "TfrDocOptForm");
    setWindowTitle(GetResourceText(53370));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);
    auto *printer = group(general, 53371);
    auto *printerLayout = new QVBoxLayout(printer);
    CB1 = check(printer, "CB1", 53372);
    LB1 = new QListWidget(printer);
    LB1->setObjectName(QStringLiteral("LB1"));
    // Fills the printer list from the given names, each shown with the printer icon.
    AddWithIcon(*LB1, printers, ListIcon::Printer);
    printerLayout->addWidget(CB1);
    printerLayout->addWidget(LB1);
    generalLayout->addWidget(printer);
    auto *other = group(general, 53373);
    auto *otherLayout = new QVBoxLayout(other);
    CB2 = check(other, "CB2", 53374);
    CB3 = check(other, "CB3", 55657);
    otherLayout->addWidget(CB2);
    otherLayout->addWidget(CB3);
    generalLayout->addWidget(other);
    tabs->addTab(general, GetResourceText(55656));

    auto *document = new QWidget;
    auto *documentLayout = new QVBoxLayout(document);
    auto *attributes = group(document, 55659);
    auto *attributesLayout = new QFormLayout(attributes);
    E1 = edit(attributes, "E1");
    E2 = edit(attributes, "E2");
    attributesLayout->addRow(GetResourceText(55660), E1);
    attributesLayout->addRow(GetResourceText(55661), E2);
    documentLayout->addWidget(attributes);
    auto *version = group(document, 55662);
    auto *versionLayout = new QFormLayout(version);
    E3 = edit(version, "E3");
    E4 = edit(version, "E4");
    E5 = edit(version, "E5");
    E6 = edit(version, "E6");
    versionLayout->addRow(GetResourceText(55663), E3);
    versionLayout->addRow(GetResourceText(55664), E4);
    versionLayout->addRow(GetResourceText(55665), E5);
    versionLayout->addRow(GetResourceText(55666), E6);
    documentLayout->addWidget(version);
    auto *description = group(document, 55667);
    auto *descriptionLayout = new QFormLayout(description);
    M1 = new QPlainTextEdit(description);
    M1->setObjectName(QStringLiteral("M1"));
    // LM1 and LM2 are labels, so the created and changed texts are shown but cannot be edited.
    LM1 = new QLabel(description);
    LM1->setObjectName(QStringLiteral("LM1"));
    LM2 = new QLabel(description);
    LM2->setObjectName(QStringLiteral("LM2"));
    descriptionLayout->addRow(GetResourceText(55668), M1);
    descriptionLayout->addRow(GetResourceText(55670), LM1);
    descriptionLayout->addRow(GetResourceText(55669), LM2);
    documentLayout->addWidget(description);
    tabs->addTab(document, GetResourceText(55658));
    layout->addWidget(okCancel(this));
}

// A plain copy into the widgets. The printer list's current row is set from PrinterIndex as given.
void TfrDocOptForm::SetFields(const ReportOptionsFields &f)
{
    CB1->setChecked(f.ChoosePrinter);
    CB2->setChecked(f.DoublePass);
    CB3->setChecked(f.Password);
    LB1->setCurrentRow(f.PrinterIndex);
    E1->setText(f.Name);
    E2->setText(f.Author);
    E3->setText(f.Major);
    E4->setText(f.Minor);
    E5->setText(f.Release);
    E6->setText(f.Build);
    M1->setPlainText(f.Comment);
    LM1->setText(f.Created);
    LM2->setText(f.Changed);
}

// Created and Changed come back from the labels exactly as SetFields put them, since the user
// cannot change labels.
ReportOptionsFields TfrDocOptForm::Fields() const
{
    ReportOptionsFields f;
    f.ChoosePrinter = CB1->isChecked();
    f.DoublePass = CB2->isChecked();
    f.Password = CB3->isChecked();
    f.PrinterIndex = LB1->currentRow();
    f.Name = E1->text();
    f.Author = E2->text();
    f.Major = E3->text();
    f.Minor = E4->text();
    f.Release = E5->text();
    f.Build = E6->text();
    f.Comment = M1->toPlainText();
    f.Created = LM1->text();
    f.Changed = LM2->text();
    return f;
}

// ---------------------------------------------------------------------------
// Designer options

namespace {

// The designer's registry key: the library's docking registry root, a backslash, then
// DesignerSection().
QString fontsKey(const reports::ReportLibrary &library)
{
    return reports::docking::RegistryRoot(library) + u'\\' + DesignerSection();
}

// Returns the stored string when there is one. It returns the fallback when the value is absent or
// when the registry read throws, so a damaged or missing key never stops the dialog from opening.
QString readText(const reports::ReportLibrary &library, const QString &name, const QString &fallback)
{
    try {
        const std::optional<QString> text =
            platform::Registry::instance().readString(platform::RegRoot::CurrentUser, fontsKey(library), name);
        return text ? *text : fallback;
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

// Starts from a default-built EditorFonts and replaces each field only when a stored value exists,
// so the defaults of EditorFonts are what a first run shows.
EditorFonts ReadEditorFonts(const reports::ReportLibrary &library)
{
    EditorFonts f;
    f.TextFontName = readText(library, QStringLiteral("TextFontName"), f.TextFontName);
    f.TextFontSize = readText(library, QStringLiteral("TextFontSize"), f.TextFontSize);
    f.ScriptFontName = readText(library, QStringLiteral("ScriptFontName"), f.ScriptFontName);
    f.ScriptFontSize = readText(library, QStringLiteral("ScriptFontSize"), f.ScriptFontSize);
    // The flag is read through the docking settings helper in the same designer section, not
    // through readText.
    f.UseDefaultFont = reports::docking::ReadBoolSetting(library, DesignerSection(), QStringLiteral("UseDefaultFont"),
                                                         f.UseDefaultFont);
    return f;
}

// Writes the four font strings straight to the current user's designer key. Nothing here catches,
// so anything a registry write throws reaches the caller, which is done on accept.
void WriteEditorFonts(const reports::ReportLibrary &library, const EditorFonts &f)
{
    platform::Registry &registry = platform::Registry::instance();
    const QString key = fontsKey(library);
    registry.writeString(platform::RegRoot::CurrentUser, key, QStringLiteral("TextFontName"), f.TextFontName);
    registry.writeString(platform::RegRoot::CurrentUser, key, QStringLiteral("TextFontSize"), f.TextFontSize);
    registry.writeString(platform::RegRoot::CurrentUser, key, QStringLiteral("ScriptFontName"), f.ScriptFontName);
    registry.writeString(platform::RegRoot::CurrentUser, key, QStringLiteral("ScriptFontSize"), f.ScriptFontSize);
    // Stored as the integer 1 or 0, which ReadEditorFonts reads back as a boolean through
    // ReadBoolSetting.
    reports::docking::WriteIntSetting(library, DesignerSection(), QStringLiteral("UseDefaultFont"),
                                      f.UseDefaultFont ? 1 : 0);
}

// Builds the designer tab as a grid of button groups and the editor tab with text and script font
// boxes, then loads the stored fonts. The library is kept in library_ for writing them back in
// done.
TfrDesOptionsForm::TfrDesOptionsForm(const reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), library_(library)
{
    setObjectName(QStringLiteral("frDesOptionsForm"));
    platform::setFormClass(this, "TfrDesOptionsForm");
    setWindowTitle(GetResourceText(53280));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto *designer = new QWidget;
    auto *designerLayout = new QGridLayout(designer);
    // A group of buttons, one under another, in a cell of the page.
    const auto stack = [&](int row, int column, int groupId, auto make,
                           std::initializer_list<std::pair<const char *, int>> items) {
        auto *box = group(designer, groupId);
        auto *boxLayout = new QVBoxLayout(box);
        // make is check or radio, so this vector holds QCheckBox pointers or QRadioButton
        // pointers. They come in the order of items, and the caller assigns members by that index.
        std::vector<decltype(make(box, "", 0))> made;
        for (const auto &[name, textId] : items) {
            made.push_back(make(box, name, textId));
            boxLayout->addWidget(made.back());
        }
        designerLayout->addWidget(box, row, column);
        return made;
    };
    // The indexes below must follow the order of each items list: grid[0] is the "CB1" entry,
    // grid[1] the "CB2" entry.
    const auto grid = stack(0, 0, 53282, check, {{"CB1", 53286}, {"CB2", 53287}});
    CB1 = grid[0];
    CB2 = grid[1];
    CB6 = stack(0, 1, 53283, check, {{"CB6", 53293}})[0];
    const auto units = stack(1, 0, 53284, radio, {{"RB6", 53294}, {"RB7", 53295}, {"RB8", 53296}});
    RB6 = units[0];
    RB7 = units[1];
    RB8 = units[2];
    const auto step = stack(1, 1, 53285, radio, {{"RB1", 53289}, {"RB2", 53290}, {"RB3", 53291}});
    RB1 = step[0];
    RB2 = step[1];
    RB3 = step[2];
    const auto misc =
        stack(2, 0, 53297, check, {{"CB3", 53288}, {"CB4", 53298}, {"CB5", 53299}, {"CB7", 53311}, {"CB8", 55652}});
    CB3 = misc[0];
    CB4 = misc[1];
    CB5 = misc[2];
    CB7 = misc[3];
    CB8 = misc[4];
    const auto position = stack(2, 1, 53300, radio, {{"RB9", 53301}, {"RB10", 53302}, {"RB11", 53303}});
    RB9 = position[0];
    RB10 = position[1];
    RB11 = position[2];
    tabs->addTab(designer, GetResourceText(53281));

    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    // The sizes offered in both size boxes. The boxes are editable, so any other text can be
    // typed.
    const QStringList sizes{"8", "9", "10", "11", "12", "14"};
    // Fills a box with an editable name combo, a size combo and a sample label. The two label
    // pointers are optional outputs and are filled only when non-null, so UpdateControls can
    // enable or disable just the text font labels.
    const auto fontBoxes = [&](QGroupBox *box, QComboBox *&name, QComboBox *&size, QLabel *&sample,
                               QLabel **nameLabel, QLabel **sizeLabel) {
        auto *boxLayout = new QFormLayout(box);
        name = new QComboBox(box);
        name->setEditable(true);
        size = new QComboBox(box);
        size->setEditable(true);
        size->addItems(sizes);
        sample = new QLabel(QStringLiteral("AaBbCcDdEe"), box);
        sample->setFrameShape(QFrame::Panel);
        auto *l1 = new QLabel(GetResourceText(53308), box);
        auto *l2 = new QLabel(GetResourceText(53309), box);
        boxLayout->addRow(l1, name);
        boxLayout->addRow(l2, size);
        boxLayout->addRow(sample);
        if (nameLabel)
            *nameLabel = l1;
        if (sizeLabel)
            *sizeLabel = l2;
    };
    auto *text = group(editor, 53305);
    ERB1 = radio(text, "ERB1", 53306);
    ERB2 = radio(text, "ERB2", 53307);
    auto *textOuter = new QVBoxLayout;
    textOuter->addWidget(ERB1);
    textOuter->addWidget(ERB2);
    // An untitled inner box holds the text font controls under the two radio buttons.
    auto *textFonts = new QGroupBox(text);
    fontBoxes(textFonts, TextFontNameCB, TextFontSizeCB, SampleTextPanel, &TextFontNameLabel, &TextFontSizeLabel);
    textOuter->addWidget(textFonts);
    // textOuter was made without a parent widget, so it is installed here once it holds the radios
    // and the inner box.
    text->setLayout(textOuter);
    editorLayout->addWidget(text);
    auto *script = group(editor, 53310);
    // The script font boxes need no label pointers because UpdateControls never disables them.
    fontBoxes(script, ScriptFontNameCB, ScriptFontSizeCB, SampleScriptPanel, nullptr, nullptr);
    editorLayout->addWidget(script);
    auto *highlight = group(editor, 55650);
    auto *highlightLayout = new QVBoxLayout(highlight);
    CB9 = check(highlight, "CB9", 55651);
    highlightLayout->addWidget(CB9);
    editorLayout->addWidget(highlight);
    tabs->addTab(editor, GetResourceText(53304));
    // Named only here because fontBoxes assigns these members only when it runs.
    TextFontNameCB->setObjectName(QStringLiteral("TextFontNameCB"));
    TextFontSizeCB->setObjectName(QStringLiteral("TextFontSizeCB"));
    ScriptFontNameCB->setObjectName(QStringLiteral("ScriptFontNameCB"));
    ScriptFontSizeCB->setObjectName(QStringLiteral("ScriptFontSizeCB"));
    layout->addWidget(okCancel(this));

    // The dialog loads its own fonts from the registry. SetSettings does not touch the font boxes
    // or ERB1 and ERB2.
    const EditorFonts fonts = ReadEditorFonts(library);
    TextFontNameCB->setCurrentText(fonts.TextFontName);
    TextFontSizeCB->setCurrentText(fonts.TextFontSize);
    ScriptFontNameCB->setCurrentText(fonts.ScriptFontName);
    ScriptFontSizeCB->setCurrentText(fonts.ScriptFontSize);
    (fonts.UseDefaultFont ? ERB1 : ERB2)->setChecked(true);
    // Connected only after the stored texts are set, so filling the boxes does not run
    // UpdateControls once per box. The single explicit call below covers that.
    for (QComboBox *c : {TextFontNameCB, TextFontSizeCB, ScriptFontNameCB, ScriptFontSizeCB})
        connect(c, &QComboBox::currentTextChanged, this, [this] { UpdateControls(); });
    // Only ERB2's toggle is watched: in the exclusive pair, checking ERB1 also unchecks ERB2,
    // which emits the same signal.
    connect(ERB2, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    UpdateControls();
}

// The text font boxes and their labels are enabled only while ERB2 is checked. Each sample label
// then gets the typed font and size.
void TfrDesOptionsForm::UpdateControls()
{
    reports::EnableControls({TextFontNameCB, TextFontSizeCB, TextFontNameLabel, TextFontSizeLabel},
                            ERB2->isChecked());
    // A size that is no number is the conversion error, shown as the
    // program shows an error a handler raises; the sample stays as it was.
    // An empty box (the user typing anew) only leaves the sample alone.
    const auto sample = [](QLabel *panel, const QString &name, const QString &size) {
        if (size.trimmed().isEmpty())
            return;
        platform::guarded([&] {
            const int points = platform::strToInt(size);
            QFont font(name);
            // A size of zero or below keeps the font's default point size. Example: "0" shows the
            // sample in that name at the default size, and "12" at 12 points.
            if (points > 0)
                font.setPointSize(points);
            panel->setFont(font);
        });
    };
    sample(SampleTextPanel, TextFontNameCB->currentText(), TextFontSizeCB->currentText());
    sample(SampleScriptPanel, ScriptFontNameCB->currentText(), ScriptFontSizeCB->currentText());
}

// Maps stored numbers onto the buttons. Units 1 selects RB7, 2 selects RB8, and anything else RB6.
// GridSize 4 selects RB1, 8 selects RB2, and anything else RB3. PagePosition 3 selects RB10, 4
// selects RB11, and anything else RB9.
void TfrDesOptionsForm::SetSettings(const DesignerSettings &s)
{
    CB1->setChecked(s.GridShow);
    CB2->setChecked(s.GridAlign);
    // Only Selection == 1 checks CB6, and Settings reads it back as 1 or 0, so any other stored
    // value returns as 0.
    CB6->setChecked(s.Selection == 1);
    (s.Units == 1 ? RB7 : s.Units == 2 ? RB8 : RB6)->setChecked(true);
    (s.GridSize == 4 ? RB1 : s.GridSize == 8 ? RB2 : RB3)->setChecked(true);
    // CB3 shows the opposite of GrayButtons, and Settings inverts it back.
    CB3->setChecked(!s.GrayButtons);
    CB4->setChecked(s.EditAfterInsert);
    CB5->setChecked(s.BandTitles);
    CB7->setChecked(s.LocalizedPropNames);
    CB8->setChecked(s.DisableUndo);
    (s.PagePosition == 3 ? RB10 : s.PagePosition == 4 ? RB11 : RB9)->setChecked(true);
    CB9->setChecked(s.SyntaxHighlight);
}

// s is taken by value and only the fields this dialog shows are overwritten, so the caller's other
// settings pass through unchanged.
DesignerSettings TfrDesOptionsForm::Settings(DesignerSettings s) const
{
    s.GridShow = CB1->isChecked();
    s.GridAlign = CB2->isChecked();
    s.Selection = CB6->isChecked() ? 1 : 0;
    s.Units = RB7->isChecked() ? 1 : RB8->isChecked() ? 2 : 0;
    // RB3 always reads back as 18. A stored GridSize of 16, for example, shows RB3 and comes back
    // as 18.
    s.GridSize = RB1->isChecked() ? 4 : RB2->isChecked() ? 8 : 18;
    s.GrayButtons = !CB3->isChecked();
    s.EditAfterInsert = CB4->isChecked();
    s.BandTitles = CB5->isChecked();
    s.LocalizedPropNames = CB7->isChecked();
    s.DisableUndo = CB8->isChecked();
    // RB9 reads back as 5, so any stored PagePosition other than 3 or 4 comes back as 5.
    s.PagePosition = RB10->isChecked() ? 3 : RB11->isChecked() ? 4 : 5;
    s.SyntaxHighlight = CB9->isChecked();
    return s;
}

// Only an accept checks and writes the fonts. Cancel or close goes straight to QDialog::done, and
// nothing is stored.
void TfrDesOptionsForm::done(int result)
{
    if (result == QDialog::Accepted) {
        // A size that is no number is never stored: the error is shown and
        // the dialog stays open.
        for (QComboBox *size : {TextFontSizeCB, ScriptFontSizeCB})
            if (!platform::guarded([size] { platform::strToInt(size->currentText()); })) {
                size->setFocus();
                return;
            }
        // Only the font settings are written here. The other options reach the caller through
        // Settings after the dialog closes.
        EditorFonts f;
        f.TextFontName = TextFontNameCB->currentText();
        f.TextFontSize = TextFontSizeCB->currentText();
        f.ScriptFontName = ScriptFontNameCB->currentText();
        f.ScriptFontSize = ScriptFontSizeCB->currentText();
        f.UseDefaultFont = ERB1->isChecked();
        WriteEditorFonts(library_, f);
    }
    // Reached after a successful write or for any result other than accept. This is what actually
    // closes the dialog.
    QDialog::done(result);
}

} // namespace reportdesigner
