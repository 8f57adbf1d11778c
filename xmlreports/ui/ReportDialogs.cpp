/*
 * Builds the library's print, search and page-settings windows in code, at fixed pixel positions,
 * with texts taken from the library's resources by number or by key. Each window's Execute fills
 * or loads it, runs it modally through the answer service, and ends with FormHide. The print and
 * page-settings windows read and check their controls on OK; a conversion error shows a message
 * and turns the OK into a refusal. The print window works through a TfrxPrintTarget that chooses,
 * confirms or restores the printer. Page settings go through a TfrxPageSettings object that is
 * loaded from the page, kept in step with the controls and applied to the page on OK.
 * ReportDialogs puts the search and page-settings windows behind PreviewDialogs, and
 * InstallReportDialogs sets it on a library.
 */
#include "xmlreports/ui/ReportDialogs.h"

#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace xmlreports::ui {

// Centres the window on the primary screen's available area; without a primary screen the window
// stays where it is.
void centre(QWidget &w)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

namespace {

template <typename W, typename... Args> W *placed(QWidget *parent, const QRect &geometry, const char *name,
                                                  Args &&...args)
{
    // The parent is passed last, so the type's constructor must accept it after the given
    // arguments.
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setGeometry(geometry);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel *label(QWidget *parent, const QRect &geometry, const char *name, const QString &text = QString())
{
    return placed<QLabel>(parent, geometry, name, text);
}

QGroupBox *group(QWidget *parent, const QRect &geometry, const char *name, const QString &title)
{
    return placed<QGroupBox>(parent, geometry, name, title);
}

void okCancel(QDialog &dialog, QPushButton *ok, QPushButton *cancel)
{
    // As the default button, OK takes Enter. Both buttons end in done(), where the print and
    // page-settings windows check their values.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

// A conversion error shown where the value was typed; the window stays.
bool readable(const TfrxResources &texts, const std::function<void()> &read)
{
    // Only platform::ConvertError is caught; any other exception leaves this function.
    try {
        read();
        return true;
    } catch (const platform::ConvertError &e) {
        // The message is put into the language of the library's texts and is titled with the
        // mbError text.
        platform::answers().messageDlg(InTextsLanguage(texts, e.message()), platform::MsgType::Error, platform::mbOK,
                                       texts.Get(QStringLiteral("mbError")));
        return false;
    }
}

// The pictures of the windows, drawn here (their look is the library's own).
QPixmap printerPicture()
{
    // A 16 × 16 picture with a transparent background, matching the 16-pixel rows of the printer
    // list.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(QColor(192, 192, 192));
    g.drawRect(1, 6, 13, 6);
    g.setBrush(Qt::white);
    g.drawRect(4, 1, 7, 5);
    g.drawRect(4, 10, 7, 4);
    g.setPen(QColor(0, 128, 0));
    g.drawPoint(12, 8);
    return p;
}

// Two copies of three sheets: collated 1 2 3 and 1 2 3, else 1 1 1 and 2 2 2.
QPixmap copiesPicture(bool collate)
{
    QPixmap p(86, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    QFont f = g.font();
    f.setPixelSize(9);
    g.setFont(f);
    // Each set is 44 pixels to the right of the one before. Each sheet is 7 pixels right of and 5
    // pixels above the one before, drawn from the back (sheet 2) to the front. Example: set 1,
    // sheet 0 lies at (44, 12) and sheet 2 at (58, 2).
    for (int set = 0; set < 2; ++set)
        for (int sheet = 2; sheet >= 0; --sheet) {
            const QRect r(set * 44 + sheet * 7, 12 - sheet * 5, 20, 26);
            g.setPen(Qt::black);
            g.setBrush(Qt::white);
            g.drawRect(r);
            // Collated sets are numbered by sheet, uncollated ones by set.
            const int number = collate ? sheet + 1 : set + 1;
            g.drawText(r.adjusted(0, 0, -2, -2), Qt::AlignRight | Qt::AlignBottom, QString::number(number));
        }
    return p;
}

QPixmap pagePicture(bool landscape)
{
    // Landscape swaps the 34 × 46 portrait size.
    QPixmap p(landscape ? 46 : 34, landscape ? 34 : 46);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(p.rect().adjusted(1, 1, -2, -2));
    QFont f = g.font();
    f.setPixelSize(22);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("A"));
    return p;
}

// The printer list's items: the picture, then the name.
class PrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        // The picture sits 2 pixels in from the left; the name starts 24 pixels in.
        p->drawPixmap(option.rect.left() + 2, option.rect.top(), printerPicture());
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(QRect(option.rect.left() + 24, option.rect.top() + 1, option.rect.width() - 24,
                          option.rect.height() - 1),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows are 16 pixels high, and 24 pixels are added to the width for the picture.
        return {QStyledItemDelegate::sizeHint(option, index).width() + 24, 16};
    }
};

} // namespace

// ---------------------------------------------------------------- the windows' start

TfrxReportDialog::TfrxReportDialog(XmlReportLibrary &library, const char *name, int titleId, QSize size)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), library_(library)
{
    // The object name also names the help topic that F1 opens.
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(id(titleId));
    // The window keeps a fixed size.
    setFixedSize(size);
}

QString TfrxReportDialog::id(int number) const
{
    return GetResourceTextById(library_.Resources, number);
}

QString TfrxReportDialog::key(const char *name) const
{
    return library_.Text(QString::fromLatin1(name));
}

void TfrxReportDialog::keyPressEvent(QKeyEvent *event)
{
    // F1 opens help for this window; other keys get QDialog's handling.
    if (event->key() == Qt::Key_F1)
        library_.OpenHelpTopic(objectName());
    else
        QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- up-down

TfrxUpDown::TfrxUpDown(QLineEdit *associate, QWidget *parent) : QWidget(parent), associate_(associate)
{
    UpB = new QToolButton(this);
    UpB->setArrowType(Qt::UpArrow);
    DownB = new QToolButton(this);
    DownB->setArrowType(Qt::DownArrow);
    // Holding a button down repeats the step.
    UpB->setAutoRepeat(true);
    DownB->setAutoRepeat(true);
    QObject::connect(UpB, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(DownB, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TfrxUpDown::Step(int by)
{
    bool ok = false;
    // Text that is not a number counts as Min. The result never goes below Min. Example: text
    // "abc" stepped up gives Min + 1.
    int value = associate_->text().toInt(&ok);
    if (!ok)
        value = Min;
    associate_->setText(QString::number(std::max(Min, value + by)));
}

// ---------------------------------------------------------------- print

TfrxPrintDialog::TfrxPrintDialog(XmlReportLibrary &library)
    : TfrxReportDialog(library, "TfrxPrintDialog", 200, {420, 330})
{
    Label12 = group(this, {8, 6, 404, 110}, "Label12", id(201));
    PrintersCB = placed<QComboBox>(Label12, {12, 22, 270, 22}, "PrintersCB");
    PrintersCB->setItemDelegate(new PrinterItemDelegate(PrintersCB));
    PropButton = placed<QPushButton>(Label12, {288, 21, 108, 24}, "PropButton", id(209));
    TypeL = label(Label12, {12, 52, 40, 16}, "TypeL", id(207));
    TypeL1 = label(Label12, {56, 52, 236, 16}, "TypeL1");
    WhereL = label(Label12, {12, 70, 40, 16}, "WhereL", id(208));
    WhereL1 = label(Label12, {56, 70, 236, 16}, "WhereL1");
    FileCB = placed<QCheckBox>(Label12, {288, 52, 108, 18}, "FileCB", id(210));
    ReverseCB = placed<QCheckBox>(Label12, {12, 88, 280, 18}, "ReverseCB", id(211));

    Label1 = group(this, {8, 122, 200, 164}, "Label1", id(202));
    AllRB = placed<QRadioButton>(Label1, {12, 22, 180, 18}, "AllRB", id(3));
    CurPageRB = placed<QRadioButton>(Label1, {12, 42, 180, 18}, "CurPageRB", id(4));
    PageNumbersRB = placed<QRadioButton>(Label1, {12, 62, 80, 18}, "PageNumbersRB", id(5));
    PageNumbersE = placed<QLineEdit>(Label1, {94, 61, 96, 20}, "PageNumbersE");
    DescrL = label(Label1, {12, 86, 180, 72}, "DescrL", id(9));
    DescrL->setWordWrap(true);
    DescrL->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    AllRB->setChecked(true);

    Label2 = group(this, {214, 122, 198, 164}, "Label2", id(205));
    CopiesL = label(Label2, {12, 24, 70, 16}, "CopiesL", id(203));
    CopiesE = placed<QLineEdit>(Label2, {90, 22, 60, 20}, "CopiesE", QStringLiteral("1"));
    // Only digits can be typed, but the box can still be empty, so ReadCopies has to cope with
    // empty text.
    CopiesE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CopiesE));
    UpDown1 = new TfrxUpDown(CopiesE, Label2);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The up-down control sits just right of the copies box, and its two buttons split the
    // 20-pixel height.
    UpDown1->setGeometry(150, 22, 16, 20);
    UpDown1->UpB->setGeometry(0, 0, 16, 10);
    UpDown1->DownB->setGeometry(0, 10, 16, 10);
    CopiesPB = new QWidget(Label2);
    CopiesPB->setObjectName(QStringLiteral("CopiesPB"));
    CopiesPB->setGeometry(12, 52, 86, 40);
    // The picture box is a plain widget painted through eventFilter.
    CopiesPB->installEventFilter(this);
    CollateCB = placed<QCheckBox>(Label2, {110, 62, 20, 18}, "CollateCB");
    CollateCB->setChecked(true);
    CollateL = label(Label2, {128, 56, 64, 32}, "CollateL", id(204));
    CollateL->setWordWrap(true);
    // The collate label is filtered so that clicking it toggles the box.
    CollateL->installEventFilter(this);

    PrintL = label(this, {12, 296, 0, 16}, "PrintL", id(206));
    // The label is sized to its text; FormShow then places the pages box after it.
    PrintL->adjustSize();
    // An x of 0 is replaced in FormShow.
    PrintPagesCB = placed<QComboBox>(this, {0, 293, 130, 22}, "PrintPagesCB");
    // The item order gives the indexes 0–2 that Fill clamps to and Read returns.
    PrintPagesCB->addItems({key("ppAll"), key("ppOdd"), key("ppEven")});
    PrintPagesCB->setCurrentIndex(0);
    OkB = placed<QPushButton>(this, {252, 292, 75, 25}, "OkB", id(1));
    CancelB = placed<QPushButton>(this, {336, 292, 75, 25}, "CancelB", id(2));
    okCancel(*this, OkB, CancelB);

    // activated fires only on a user's choice, not on setCurrentIndex.
    QObject::connect(PrintersCB, &QComboBox::activated, this, [this] { PrintersCBClick(); });
    QObject::connect(PropButton, &QPushButton::clicked, this, [this] { PropButtonClick(); });
    // The picture shows collated or uncollated sets, so it is redrawn whenever the box changes.
    QObject::connect(CollateCB, &QCheckBox::toggled, CopiesPB, [this] { CopiesPB->update(); });
    // Typing page numbers chooses them; choosing them puts the caret there.
    PageNumbersE->installEventFilter(this);
    QObject::connect(PageNumbersRB, &QRadioButton::clicked, this, [this] {
        // The caret moves only while the window is shown.
        if (isVisible())
            PageNumbersE->setFocus();
    });
    centre(*this);
}

TfrxPrintDialog::~TfrxPrintDialog() = default;

bool TfrxPrintDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CopiesPB && event->type() == QEvent::Paint) {
        QPainter p(CopiesPB);
        p.fillRect(CopiesPB->rect(), palette().color(QPalette::Window));
        p.drawPixmap(0, 0, copiesPicture(CollateCB->isChecked()));
        // Consumed, so the widget's own painting never covers the picture.
        return true;
    }
    if (watched == CollateL &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // Both a press and a double click toggle the box, and the label never sees them.
        CollateLClick();
        return true;
    }
    if (watched == PageNumbersE && event->type() == QEvent::FocusIn)
        PageNumbersRB->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void TfrxPrintDialog::Fill(const PrintChoice &choice)
{
    CopiesE->setText(QString::number(choice.Copies));
    CollateCB->setChecked(choice.Collate);
    PageNumbersE->setText(choice.PageNumbers);
    AllRB->setChecked(choice.PageRange == PrintChoice::All);
    CurPageRB->setChecked(choice.PageRange == PrintChoice::CurrentPage);
    PageNumbersRB->setChecked(choice.PageRange == PrintChoice::Pages);
    // Out-of-range values fall to the nearest of the three items.
    PrintPagesCB->setCurrentIndex(std::clamp(choice.PrintPages, 0, 2));
    ReverseCB->setChecked(choice.Reverse);
}

PrintChoice TfrxPrintDialog::Read() const
{
    PrintChoice choice;
    // Read runs inside readable, so a ConvertError from ReadCopies or CheckPageList becomes a
    // message.
    choice.Copies = ReadCopies(CopiesE->text());
    choice.Collate = CollateCB->isChecked();
    // Current page wins over page numbers; All is chosen when neither is checked.
    choice.PageRange = CurPageRB->isChecked()       ? PrintChoice::CurrentPage
                       : PageNumbersRB->isChecked() ? PrintChoice::Pages
                                                    : PrintChoice::All;
    choice.PageNumbers = PageNumbersE->text();
    // The page list is checked only when page numbers are chosen; its text is kept either way.
    if (choice.PageRange == PrintChoice::Pages)
        CheckPageList(choice.PageNumbers);
    choice.PrintPages = PrintPagesCB->currentIndex();
    choice.Reverse = ReverseCB->isChecked();
    return choice;
}

void TfrxPrintDialog::FormShow()
{
    TfrxPrinters &printers = library_.Printers();
    // A fresh target on each show, built on the library's printer list.
    target_ = std::make_unique<TfrxPrintTarget>(printers);
    PrintersCB->clear();
    PrintersCB->addItems(target_->Names());
    PrintersCB->setCurrentIndex(target_->Index());
    // Fills the type and port labels for the printer shown.
    PrintersCBClick();
    CopiesPB->update();
    // The pages box starts 11 pixels after the label's last pixel. Example: a label from 12 that
    // is 40 wide ends at 51, so the box goes to 63.
    PrintPagesCB->move(PrintL->geometry().right() + 1 + 11, PrintPagesCB->y());
}

void TfrxPrintDialog::PrintersCBClick()
{
    // Before FormShow there is no target, and nothing changes.
    if (!target_)
        return;
    // An empty list has index −1, so nothing is chosen, but the labels are still refreshed.
    if (PrintersCB->currentIndex() >= 0)
        target_->Choose(PrintersCB->currentIndex());
    TypeL1->setText(target_->PrinterName());
    WhereL1->setText(target_->Port());
}

void TfrxPrintDialog::PropButtonClick()
{
    // Acts on the library's current printer, if there is one.
    if (TfrxCustomPrinter *printer = library_.Printers().CurrentPrinter())
        printer->ShowPropertiesDialog();
}

void TfrxPrintDialog::CollateLClick()
{
    CollateCB->setChecked(!CollateCB->isChecked());
}

void TfrxPrintDialog::done(int result)
{
    // Copies and pages that are no numbers are told before the window goes.
    if (result == QDialog::Accepted && !readable(library_.Resources, [this] { Read(); }))
        return;
    QDialog::done(result);
}

int TfrxPrintDialog::FormHide(int result)
{
    if (!target_)
        return result;
    if (result == platform::mrOk) {
        // OK still becomes Cancel when the target refuses to confirm. The print-to-file box goes
        // with the confirmation.
        if (!target_->Confirm(FileCB->isChecked()))
            result = platform::mrCancel;
    } else {
        // Any result other than OK restores the printer choice.
        target_->Restore();
    }
    return result;
}

bool TfrxPrintDialog::Execute(PrintChoice &choice)
{
    Fill(choice);
    FormShow();
    int result = platform::answers().runModal(*this);
    PrintChoice read;
    // The values are read again after the window closes. A failure here cancels, so FormHide
    // restores the printer.
    if (result == platform::mrOk && !readable(library_.Resources, [&] { read = Read(); }))
        result = platform::mrCancel;
    result = FormHide(result);
    if (result != platform::mrOk)
        return false;
    // The caller's choice is replaced only on OK.
    choice = read;
    return true;
}

// ---------------------------------------------------------------- search

TfrxSearchDialog::TfrxSearchDialog(XmlReportLibrary &library)
    : TfrxReportDialog(library, "TfrxSearchDialog", 300, {300, 124})
{
    Panel2 = placed<QWidget>(this, {0, 0, 300, 40}, "Panel2");
    TextL = label(Panel2, {8, 12, 60, 16}, "TextL", id(301));
    TextE = placed<QLineEdit>(Panel2, {72, 10, 218, 20}, "TextE");
    ReplacePanel = placed<QWidget>(this, {0, 40, 300, 40}, "ReplacePanel");
    ReplaceL = label(ReplacePanel, {8, 12, 60, 16}, "ReplaceL", id(303));
    ReplaceE = placed<QLineEdit>(ReplacePanel, {72, 10, 218, 20}, "ReplaceE");
    // The replace row stays hidden, and the options panel sits at the same height in its place,
    // filling the 124-pixel window.
    ReplacePanel->hide();
    Panel3 = placed<QWidget>(this, {0, 40, 300, 84}, "Panel3");
    SearchL = group(Panel3, {8, 4, 196, 70}, "SearchL", id(302));
    TopCB = placed<QCheckBox>(SearchL, {10, 24, 180, 18}, "TopCB", id(304));
    CaseCB = placed<QCheckBox>(SearchL, {10, 44, 180, 18}, "CaseCB", id(305));
    OkB = placed<QPushButton>(Panel3, {214, 10, 75, 25}, "OkB", id(1));
    CancelB = placed<QPushButton>(Panel3, {214, 42, 75, 25}, "CancelB", id(2));
    okCancel(*this, OkB, CancelB);
    centre(*this);
}

void TfrxSearchDialog::FormShow()
{
    // The library's last search text is preselected, so typing replaces it.
    TextE->setText(library_.LastSearchText);
    TextE->setFocus();
    TextE->selectAll();
}

void TfrxSearchDialog::FormHide(int result)
{
    // Only OK stores the text for the next search.
    if (result == platform::mrOk)
        library_.LastSearchText = TextE->text();
}

bool TfrxSearchDialog::Execute(TfrxSearchOptions &options)
{
    FormShow();
    const int result = platform::answers().runModal(*this);
    FormHide(result);
    if (result != platform::mrOk)
        return false;
    options.Text = TextE->text();
    options.FromTop = TopCB->isChecked();
    options.CaseSensitive = CaseCB->isChecked();
    return true;
}

// ---------------------------------------------------------------- page settings

TfrxPageSettingsForm::TfrxPageSettingsForm(XmlReportLibrary &library)
    : TfrxReportDialog(library, "TfrxPageSettingsForm", 400, {440, 300})
{
    SizeL = group(this, {8, 6, 244, 110}, "SizeL", id(403));
    SizeCB = placed<QComboBox>(SizeL, {12, 22, 220, 22}, "SizeCB");
    WidthL = label(SizeL, {12, 54, 70, 16}, "WidthL", id(401));
    WidthE = placed<QLineEdit>(SizeL, {90, 52, 80, 20}, "WidthE");
    UnitL1 = label(SizeL, {176, 54, 50, 16}, "UnitL1");
    HeightL = label(SizeL, {12, 80, 70, 16}, "HeightL", id(402));
    HeightE = placed<QLineEdit>(SizeL, {90, 78, 80, 20}, "HeightE");
    UnitL2 = label(SizeL, {176, 80, 50, 16}, "UnitL2");

    OrientationL = group(this, {260, 6, 172, 110}, "OrientationL", id(404));
    PortraitImg = label(OrientationL, {12, 34, 46, 46}, "PortraitImg");
    PortraitImg->setPixmap(pagePicture(false));
    // Both pictures share one place; only the one for the current orientation is shown.
    LandscapeImg = label(OrientationL, {12, 34, 46, 46}, "LandscapeImg");
    LandscapeImg->setPixmap(pagePicture(true));
    PortraitRB = placed<QRadioButton>(OrientationL, {66, 36, 100, 18}, "PortraitRB", id(410));
    LandscapeRB = placed<QRadioButton>(OrientationL, {66, 60, 100, 18}, "LandscapeRB", id(411));
    PortraitRB->setChecked(true);

    MarginsL = group(this, {8, 122, 424, 80}, "MarginsL", id(409));
    struct Margin {
        // The fields are references to the window's members, so the loop below sets those members.
        QLabel *&label;
        const char *labelName;
        int text;
        QLineEdit *&edit;
        const char *editName;
        QLabel *&unit;
        const char *unitName;
        int x, y;
    };
    const Margin margins[] = {
        {LeftL, "LeftL", 405, MarginLeftE, "MarginLeftE", UnitL3, "UnitL3", 12, 24},
        {TopL, "TopL", 406, MarginTopE, "MarginTopE", UnitL4, "UnitL4", 12, 50},
        {RightL, "RightL", 407, MarginRightE, "MarginRightE", UnitL5, "UnitL5", 218, 24},
        {BottomL, "BottomL", 408, MarginBottomE, "MarginBottomE", UnitL6, "UnitL6", 218, 50},
    };
    for (const Margin &m : margins) {
        // Each row has its label 2 pixels lower than its edit, the edit 78 pixels in and the unit
        // label 154 pixels in.
        m.label = label(MarginsL, {m.x, m.y + 2, 70, 16}, m.labelName, id(m.text));
        m.edit = placed<QLineEdit>(MarginsL, {m.x + 78, m.y, 70, 20}, m.editName);
        m.unit = label(MarginsL, {m.x + 154, m.y + 2, 44, 16}, m.unitName);
    }

    OtherL = group(this, {8, 208, 330, 84}, "OtherL", id(412));
    ApplyToCurRB = placed<QRadioButton>(OtherL, {12, 24, 310, 18}, "ApplyToCurRB", id(413));
    ApplyToAllRB = placed<QRadioButton>(OtherL, {12, 48, 310, 18}, "ApplyToAllRB", id(414));
    ApplyToCurRB->setChecked(true);

    OKB = placed<QPushButton>(this, {350, 214, 80, 25}, "OKB", id(1));
    CancelB = placed<QPushButton>(this, {350, 246, 80, 25}, "CancelB", id(2));
    okCancel(*this, OKB, CancelB);

    // A turn of the page, not the setting of a button already on.
    QObject::connect(PortraitRB, &QRadioButton::toggled, this, [this](bool) { PortraitRBClick(); });
    // activated fires only on a user's choice, so filling the box from the settings does not
    // recalculate.
    QObject::connect(SizeCB, &QComboBox::activated, this, [this] { SizeCBClick(); });
    QObject::connect(WidthE, &QLineEdit::textEdited, this, [this] { WidthEChange(); });
    // textEdited fires only when the user types, not on setText. Width and height both go to
    // WidthEChange.
    QObject::connect(HeightE, &QLineEdit::textEdited, this, [this] { WidthEChange(); });
    centre(*this);
}

TfrxPageSettingsForm::~TfrxPageSettingsForm() = default;

bool TfrxPageSettingsForm::ApplyToAll() const
{
    return ApplyToAllRB->isChecked();
}

void TfrxPageSettingsForm::toControls()
{
    const TfrxPageSettings &s = *settings_;
    // Updating is true until the function returns, so the toggled signal from setChecked below is
    // ignored by PortraitRBClick.
    const QScopedValueRollback<bool> updating(settings_->Updating, true);
    // The size list is refilled only when its count differs from the settings' list.
    if (SizeCB->count() != s.SizeNames.size()) {
        SizeCB->clear();
        SizeCB->addItems(s.SizeNames);
    }
    SizeCB->setCurrentIndex(s.SizeIndex);
    WidthE->setText(s.Width);
    HeightE->setText(s.Height);
    (s.Portrait ? PortraitRB : LandscapeRB)->setChecked(true);
    MarginLeftE->setText(s.MarginLeft);
    MarginTopE->setText(s.MarginTop);
    MarginRightE->setText(s.MarginRight);
    MarginBottomE->setText(s.MarginBottom);
    PortraitImg->setVisible(s.Portrait);
    LandscapeImg->setVisible(!s.Portrait);
}

void TfrxPageSettingsForm::fromControls()
{
    TfrxPageSettings &s = *settings_;
    s.SizeIndex = SizeCB->currentIndex();
    s.Width = WidthE->text();
    s.Height = HeightE->text();
    s.Portrait = PortraitRB->isChecked();
    s.MarginLeft = MarginLeftE->text();
    s.MarginTop = MarginTopE->text();
    s.MarginRight = MarginRightE->text();
    s.MarginBottom = MarginBottomE->text();
}

void TfrxPageSettingsForm::FormShow()
{
    TfrxCustomPrinter *printer = library_.Printers().CurrentPrinter();
    // Without a page or a current printer no settings exist. The window shows its defaults and
    // Execute gives false.
    if (!Page || !printer)
        return;
    // Without a report the units are 0.
    const int units = Report ? DesignerUnits(*Report) : 0;
    settings_ = std::make_unique<TfrxPageSettings>(*printer, units);
    const QString unit = UnitLabel(library_.Resources, units);
    for (QLabel *l : {UnitL1, UnitL2, UnitL3, UnitL4, UnitL5, UnitL6})
        l->setText(unit);
    settings_->Load(*Page);
    toControls();
}

void TfrxPageSettingsForm::PortraitRBClick()
{
    // Without settings a turn only swaps the pictures.
    if (!settings_) {
        PortraitImg->setVisible(PortraitRB->isChecked());
        LandscapeImg->setVisible(!PortraitRB->isChecked());
        return;
    }
    if (settings_->Updating)
        return;
    // Each change follows one pattern: controls into the settings, the settings recalculated, the
    // results back into the controls. true marks an orientation turn and false a size choice.
    fromControls();
    settings_->SizeChanged(true);
    toControls();
}

void TfrxPageSettingsForm::SizeCBClick()
{
    if (!settings_ || settings_->Updating)
        return;
    fromControls();
    settings_->SizeChanged(false);
    toControls();
}

void TfrxPageSettingsForm::WidthEChange()
{
    if (!settings_ || settings_->Updating)
        return;
    fromControls();
    settings_->SizeTyped();
    toControls();
}

void TfrxPageSettingsForm::done(int result)
{
    if (result == QDialog::Accepted && settings_) {
        fromControls();
        // A failed check keeps the window open for correction.
        if (!readable(library_.Resources, [this] { settings_->Check(); }))
            return;
    }
    QDialog::done(result);
}

// Execute has read and checked the controls on OK.
void TfrxPageSettingsForm::FormHide(int result)
{
    // Nothing is applied on Cancel or when there are no settings or no page.
    if (result != platform::mrOk || !settings_ || !Page)
        return;
    settings_->Apply(*Page);
}

bool TfrxPageSettingsForm::Execute()
{
    FormShow();
    int result = platform::answers().runModal(*this);
    if (result == platform::mrOk && settings_) {
        fromControls();
        // The settings are checked again after the window closes, and a failure turns OK into
        // Cancel.
        if (!readable(library_.Resources, [this] { settings_->Check(); }))
            result = platform::mrCancel;
    }
    FormHide(result);
    // Without settings even OK gives false.
    return result == platform::mrOk && settings_;
}

// ---------------------------------------------------------------- seams

bool AskPrint(TfrxReport &report, PrintChoice &choice)
{
    // The window is built in the report's own library.
    TfrxPrintDialog dialog(*report.Library());
    return dialog.Execute(choice);
}

bool ReportDialogs::AskSearch(QString &text, bool &fromTop, bool &caseSensitive)
{
    TfrxSearchDialog dialog(library_);
    TfrxSearchOptions options;
    // The caller's values change only on OK.
    if (!dialog.Execute(options))
        return false;
    text = options.Text;
    fromTop = options.FromTop;
    caseSensitive = options.CaseSensitive;
    return true;
}

bool ReportDialogs::AskPageSettings(TfrxReportPage &page, TfrxReport &report, bool &applyToAll)
{
    TfrxPageSettingsForm form(library_);
    form.Page = &page;
    form.Report = &report;
    if (!form.Execute())
        return false;
    // applyToAll is set only on OK.
    applyToAll = form.ApplyToAll();
    return true;
}

void InstallReportDialogs(XmlReportLibrary &library)
{
    // The library keeps the ReportDialogs object as one of its parts, and its PreviewDialogs
    // points at it.
    library.PreviewDialogs = &library.Part<ReportDialogs>(library);
}

} // namespace xmlreports::ui
