#include "reportdesigner/OptionsDialogs.h"

#include "platform/ui/FormClass.h"
#include "reports/language/ResourceTexts.h"
#include "reports/ui/ReportControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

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
    for (int i = 0; i < printer.PaperSizesCount && i < printer.PaperNames.size(); ++i)
        ComB1->addItem(printer.PaperNames[i]);
    sizeLayout->addRow(ComB1);
    E1 = edit(size, "E1");
    E2 = edit(size, "E2");
    Label1 = new QLabel(GetResourceText(53396), size);
    Label2 = new QLabel(GetResourceText(53397), size);
    sizeLayout->addRow(Label1, E1);
    sizeLayout->addRow(Label2, E2);
    paperLayout->addWidget(size);
    CB2 = new QCheckBox(GetResourceText(53413), paper);
    CB2->setObjectName(QStringLiteral("CB2"));
    paperLayout->addWidget(CB2);
    tabs->addTab(paper, GetResourceText(53391));
    connect(ComB1, &QComboBox::currentIndexChanged, this, [this] { ComB1Click(); });

    // Bin.
    auto *source = new QWidget;
    auto *sourceLayout = new QVBoxLayout(source);
    auto *bins = new QGroupBox(GetResourceText(53412), source);
    auto *binsLayout = new QVBoxLayout(bins);
    BinList = new QComboBox(bins);
    BinList->setObjectName(QStringLiteral("BinList"));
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
    columnsLayout->addRow(GetResourceText(53409), countRow);
    E7 = edit(columns, "E7");
    columnsLayout->addRow(GetResourceText(53410), E7);
    optionsLayout->addWidget(columns);
    tabs->addTab(options, GetResourceText(53405));
    connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
    connect(SB2, &QToolButton::clicked, this, [this] { SB2Click(); });

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(GetResourceText(55000), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("Button1"));
    buttons->addButton(GetResourceText(55001), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    ComB1Click();
}

void TfrPgoptForm::ComB1Click()
{
    const int i = ComB1->currentIndex();
    const bool custom = i >= 0 && i < printer_.PaperSizesCount && printer_.PaperSizes[i] == 256;
    reports::EnableControls({Label1, Label2, E1, E2}, custom);
}

void TfrPgoptForm::SB1Click()
{
    Edit1->setText(QString::number(Edit1->text().trimmed().toInt() + 1));
}

void TfrPgoptForm::SB2Click()
{
    Edit1->setText(QString::number(std::max(0, Edit1->text().trimmed().toInt() - 1)));
}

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
    ComB1Click();
}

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

} // namespace reportdesigner
