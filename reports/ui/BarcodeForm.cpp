/*
 * An editor dialog for one barcode object. FormShow copies the object's memo, kind, check sum,
 * caption flag, zoom and angle into the controls and remembers the object. bOkClick test-draws a
 * literal code with a temporary engine, and only then does Apply write the controls back.
 * ShowBarCodeEditor runs these steps around a modal showing, and RegisterBarCodeObject installs it
 * as the object's editor. The code edit's trailing action asks the open designer for an
 * expression, and the zoom buttons step the typed zoom by one.
 */
#include "reports/ui/BarcodeForm.h"

#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/FormClass.h"
#include "reports/addins/BarcodeView.h"
#include "reports/model/Extensions.h"
#include "reports/model/ReportLibrary.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

using platform::named;

namespace {

// The picture of the edit's button: three dots.
QIcon dotsIcon()
{
    // A fresh QPixmap's contents are undefined, so it is cleared to transparent before the dots
    // are drawn on it.
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    QPainter painter(&dots);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The three 2 x 2 squares sit at x 3, 7 and 11 on row 11, low in the 16 x 16 icon like an
    // ellipsis.
    for (int x : {3, 7, 11})
        painter.drawRect(x, 11, 2, 2);
    return QIcon(dots);
}

// The designer of the object's context, while one is open; an object of no
// context has none.
ReportDesigner *designerOf(const BarCodeView *view)
{
    // Library() is reached only when the view says it has one. A null view, or a view without a
    // library, gives nullptr, and the callers then skip every designer step.
    return view && view->HasLibrary() ? view->Library().State.CurrentDesigner : nullptr;
}

} // namespace

TfrBarCodeForm::TfrBarCodeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frBarCodeForm"));
    platform::tagForm(this, "TfrBarCodeForm", "TForm");
    setWindowTitle(QStringLiteral("Редактор штрих-кода"));

    // Top to bottom: code label and edit, kind label and combo, a row holding the options and
    // orientation groups, then OK and Cancel pushed to the right by a stretch.
    auto *layout = new QVBoxLayout(this);
    // named gives the widget back with its type kept, so each member is set in the same statement
    // that creates it.
    auto *codeLabel = named(new QLabel(QStringLiteral("&Код"), this), "Label1", "TLabel");
    M1 = named(new QLineEdit(this), "M1", "TfrComboEdit");
    // The '&' in the label's text makes a mnemonic, and the buddy sends that key's focus to the
    // edit.
    codeLabel->setBuddy(M1);
    // The edit's button: an expression built in the designer's dialog.
    QAction *insert = M1->addAction(dotsIcon(), QLineEdit::TrailingPosition);
    insert->setText(QStringLiteral("..."));
    insert->setToolTip(QStringLiteral("Вставить выражение"));
    // The designer is looked up at click time through view_, so before FormShow, or for an object
    // without a library, the button does nothing. An empty result leaves the current text
    // unchanged.
    connect(insert, &QAction::triggered, this, [this] {
        if (ReportDesigner *designer = designerOf(view_)) {
            const QString expression = designer->InsertExpression();
            if (!expression.isEmpty())
                M1->setText(expression);
        }
    });
    layout->addWidget(codeLabel);
    layout->addWidget(M1);

    auto *typeLabel = named(new QLabel(QStringLiteral("&Тип штрихкода"), this), "Label2", "TLabel");
    cbType = named(new QComboBox(this), "cbType", "TComboBox");
    // There is one item per kind, in index order, so the combo index is the same number as
    // Param.Type in FormShow and Apply.
    for (int i = 0; i < kBarcodeTypeCount; ++i)
        cbType->addItem(BarcodeTypeName(i));
    typeLabel->setBuddy(cbType);
    layout->addWidget(typeLabel);
    layout->addWidget(cbType);

    auto *row = new QHBoxLayout;
    auto *options = named(new QGroupBox(QStringLiteral("Опции"), this), "GroupBox1", "TGroupBox");
    auto *optionsLayout = new QGridLayout(options);
    ckCheckSum = named(new QCheckBox(QStringLiteral("Контрольная &сумма"), options), "ckCheckSum", "TCheckBox");
    ckViewText = named(new QCheckBox(QStringLiteral("&Подпись"), options), "ckViewText", "TCheckBox");
    auto *zoomLabel = named(new QLabel(QStringLiteral("&Масштаб:"), options), "Label3", "TLabel");
    eZoom = named(new QLineEdit(options), "eZoom", "TEdit");
    zoomLabel->setBuddy(eZoom);
    bZoomUp = named(new QToolButton(options), "bZoomUp", "TfrSpeedButton");
    bZoomUp->setText(QStringLiteral("+"));
    bZoomDown = named(new QToolButton(options), "bZoomDown", "TfrSpeedButton");
    bZoomDown->setText(QStringLiteral("-"));
    connect(bZoomUp, &QToolButton::clicked, this, [this] { stepZoom(1); });
    connect(bZoomDown, &QToolButton::clicked, this, [this] { stepZoom(-1); });
    // The two check boxes span all four grid columns of rows 0 and 1. Row 2 holds the zoom label,
    // the edit and the + and - buttons.
    optionsLayout->addWidget(ckCheckSum, 0, 0, 1, 4);
    optionsLayout->addWidget(ckViewText, 1, 0, 1, 4);
    optionsLayout->addWidget(zoomLabel, 2, 0);
    optionsLayout->addWidget(eZoom, 2, 1);
    optionsLayout->addWidget(bZoomUp, 2, 2);
    optionsLayout->addWidget(bZoomDown, 2, 3);
    row->addWidget(options);

    auto *orientation = named(new QGroupBox(QStringLiteral("Ориентация"), this), "GroupBox2", "TGroupBox");
    auto *orientationLayout = new QVBoxLayout(orientation);
    RB1 = named(new QRadioButton(QStringLiteral("0°"), orientation), "RB1", "TRadioButton");
    RB2 = named(new QRadioButton(QStringLiteral("90°"), orientation), "RB2", "TRadioButton");
    RB3 = named(new QRadioButton(QStringLiteral("180°"), orientation), "RB3", "TRadioButton");
    RB4 = named(new QRadioButton(QStringLiteral("270°"), orientation), "RB4", "TRadioButton");
    // The four radio buttons share one group box as parent, which makes them mutually exclusive.
    for (QRadioButton *rb : {RB1, RB2, RB3, RB4})
        orientationLayout->addWidget(rb);
    row->addWidget(orientation);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOk = named(new QPushButton(QStringLiteral("ОК"), this), "bOk", "TButton");
    // As the default button, Enter also goes through bOkClick's checks.
    bOk->setDefault(true);
    bCancel = named(new QPushButton(QStringLiteral("Отмена"), this), "bCancel", "TButton");
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    // OK runs bOkClick rather than accept, so an undrawable code or an unreadable zoom keeps the
    // dialog open. Cancel rejects and writes nothing.
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrBarCodeForm::FormShow(const BarCodeView &view)
{
    // The const is cast away because Apply later writes into this same object. The object must
    // therefore outlive the dialog.
    view_ = const_cast<BarCodeView *>(&view);
    // Only the memo's first line is shown. Apply replaces the whole memo with this single line.
    M1->setText(view.Memo.isEmpty() ? QString() : view.Memo.first());
    // A stored kind beyond the list selects the first kind, so the combo is never left without a
    // selection.
    cbType->setCurrentIndex(view.Param.Type < kBarcodeTypeCount ? view.Param.Type : 0);
    ckCheckSum->setChecked(view.Param.CheckSum);
    ckViewText->setChecked(view.Param.ShowText);
    eZoom->setText(platform::floatToStr(view.Param.Zoom));
    // Only exactly 90, 180 or 270 select RB2, RB3 or RB4. Any other angle, such as 45, checks RB1,
    // and Apply would then store 0.
    const double a = view.Param.Angle;
    (a == 90 ? RB2 : a == 180 ? RB3 : a == 270 ? RB4 : RB1)->setChecked(true);
}

void TfrBarCodeForm::stepZoom(int delta)
{
    // Unreadable text restarts at 1, and so does a result at or below zero. For example, "3" with
    // +1 gives 4, and "0.5" with -1 gives -0.5, which becomes 1.
    double zoom = 1;
    try {
        zoom = platform::strToFloat(eZoom->text()) + delta;
    } catch (const platform::ConvertError &) {
        zoom = 1;
    }
    if (zoom <= 0)
        zoom = 1;
    eZoom->setText(platform::floatToStr(zoom));
}

bool TfrBarCodeForm::Apply(BarCodeView &view)
{
    // The zoom is parsed before anything else, so a bad zoom returns before BeforeChange and
    // before any field of the object is touched.
    double zoom = 0;
    try {
        zoom = platform::strToFloat(eZoom->text());
    } catch (const platform::ConvertError &e) {
        platform::answers().messageDlg(e.message(), platform::MsgType::Error, platform::mbOK,
                                       QStringLiteral("Ошибка"));
        return false;
    }
    // BeforeChange is called ahead of all the writes below, so the designer is told while the
    // object still holds its old values.
    if (ReportDesigner *designer = designerOf(&view))
        designer->BeforeChange();
    view.Memo = QStringList{M1->text()};
    view.Param.Zoom = zoom;
    view.Param.CheckSum = ckCheckSum->isChecked();
    view.Param.ShowText = ckViewText->isChecked();
    // The combo index is narrowed to quint8. Its items run from 0 to kBarcodeTypeCount - 1.
    view.Param.Type = static_cast<quint8>(cbType->currentIndex());
    view.Param.Angle = RB2->isChecked() ? 90 : RB3->isChecked() ? 180 : RB4->isChecked() ? 270 : 0;
    return true;
}

void TfrBarCodeForm::bOkClick()
{
    const QString code = M1->text();
    // A code beginning with '[' skips the trial and is stored as typed. Any other code must draw
    // without throwing.
    if (!code.startsWith(u'[')) {
        // The code is tried on a small picture with a temporary engine.
        try {
            // Only the text, check sum and kind are given to the trial; zoom and angle are not
            // tried. The 16 x 16 bitmap is thrown away, because only whether drawing throws
            // matters.
            Barcode trial;
            trial.SetText(code);
            trial.SetChecksum(ckCheckSum->isChecked());
            trial.SetTyp(cbType->currentIndex());
            platform::gdi::Bitmap bitmap(16, 16);
            trial.DrawBarcode(bitmap.canvas());
        } catch (const std::exception &e) {
            // Saying what the kind cannot carry, or why the code is none.
            platform::answers().messageDlg(QStringLiteral("Ошибка в коде\n") + QString::fromUtf8(e.what()),
                                           platform::MsgType::Error, platform::mbOK, QStringLiteral("Ошибка"));
            return;
        }
    }
    // With no object remembered, OK just accepts. A failed Apply keeps the dialog open.
    if (view_ && !Apply(*view_))
        return;
    accept();
}

bool ShowBarCodeEditor(BarCodeView &view)
{
    // The form is made without a parent and lives only for this call.
    TfrBarCodeForm form;
    form.FormShow(view);
    // True only when OK passed both the trial and Apply.
    return platform::execModal(form) == QDialog::Accepted;
}

void RegisterBarCodeObject(ReportLibrary &library)
{
    RegisterBarCodeAddIn(library);
    // The installed editor discards ShowBarCodeEditor's result.
    BarCodeView::Editor(library) = [](BarCodeView &view) { ShowBarCodeEditor(view); };
}

} // namespace reports
