/*
 * Builds the two report-template dialogs. TfrTemplForm lists the template files of a folder in an
 * icon list and, when the current row changes, asks the report to load that file's description
 * lines and picture into the read-only memo and the picture label. TemplName then returns the file
 * path of the current row. TfrTemplNewForm collects a free-text comment and a BMP picture, which
 * it gets through the platform's file-dialog answer. Both dialogs share the same OK/Cancel box
 * builder.
 */
#include "reportdesigner/TemplateDialogs.h"

#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reportdesigner/core/FileOps.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportComponent.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

// Both dialogs use this box. Its accepted and rejected signals are wired to the dialog's accept
// and reject, so either button closes the dialog. The accept-role button is handed back through ok
// so that a caller can enable or disable it.
QDialogButtonBox *okCancelHandingOk(QDialog *dialog, QPushButton **ok)
{
    auto *buttons = new QDialogButtonBox(dialog);
    *ok = buttons->addButton(GetResourceText(55000), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName(QStringLiteral("OKB"));
    buttons->addButton(GetResourceText(55001), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelB"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A null image clears the label to an empty pixmap instead of being converted.
void showPicture(QLabel *label, const reports::ReportPicture &picture)
{
    label->setPixmap(picture.image.isNull() ? QPixmap() : QPixmap::fromImage(picture.image));
}

} // namespace

TfrTemplForm::TfrTemplForm(reports::TfrReport &report, const QString &folder, QWidget *parent)
    : QDialog(parent), report_(report)
{
    setObjectName(QStringLiteral("frTemplForm"));
    platform::setFormClass(this, "TfrTemplForm");
    setWindowTitle(GetResourceText(53318));
    auto *layout = new QHBoxLayout(this);
    LB1 = new QListWidget(this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setViewMode(QListView::IconMode);
    layout->addWidget(LB1, 1);
    auto *right = new QVBoxLayout;
    auto *group = new QGroupBox(GetResourceText(53319), this);
    auto *groupLayout = new QVBoxLayout(group);
    Memo1 = new QPlainTextEdit(group);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Image1 = new QLabel(group);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    groupLayout->addWidget(Memo1);
    groupLayout->addWidget(Image1);
    right->addWidget(group);
    right->addWidget(okCancelHandingOk(this, &Button1));
    layout->addLayout(right);

    // Items are added in the same order as files_, so list row i always stands for files_[i].
    // LB1Click and TemplName both rely on this.
    files_ = TemplateFiles(folder);
    for (const QString &f : files_)
        LB1->addItem(QFileInfo(f).completeBaseName());
    // OK stays disabled until a row becomes current. LB1Click switches it on and off from then on.
    Button1->setEnabled(false);
    connect(LB1, &QListWidget::currentRowChanged, this, [this] { LB1Click(); });
    // A double-click accepts only while OK is enabled, so it can never accept with no row current.
    connect(LB1, &QListWidget::itemDoubleClicked, this, [this] {
        if (Button1->isEnabled())
            accept();
    });
}

void TfrTemplForm::LB1Click()
{
    const int row = LB1->currentRow();
    Button1->setEnabled(row >= 0);
    // Both panes are cleared before any load. With no current row (-1), or when the load fails,
    // they therefore stay empty rather than showing the previous template.
    Memo1->clear();
    Image1->clear();
    if (row < 0 || row >= files_.size())
        return;
    QStringList description;
    reports::ReportPicture picture;
    if (report_.LoadTemplate(files_[row], &description, &picture, false)) {
        Memo1->setPlainText(description.join(u'\n'));
        showPicture(Image1, picture);
    }
}

QString TfrTemplForm::TemplName() const
{
    const int row = LB1->currentRow();
    // An invalid or missing row gives an empty string instead of indexing out of range.
    return row >= 0 && row < files_.size() ? files_[row] : QString();
}

TfrTemplNewForm::TfrTemplNewForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frTemplNewForm"));
    platform::setFormClass(this, "TfrTemplNewForm");
    setWindowTitle(GetResourceText(53320));
    auto *layout = new QVBoxLayout(this);
    auto *commentLabel = new QLabel(GetResourceText(53321), this);
    layout->addWidget(commentLabel);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    commentLabel->setBuddy(Memo1);
    layout->addWidget(Memo1);
    auto *group = new QGroupBox(GetResourceText(53322), this);
    auto *groupLayout = new QHBoxLayout(group);
    Image1 = new QLabel(group);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(64, 64);
    groupLayout->addWidget(Image1, 1);
    Button1 = new QPushButton(GetResourceText(53323), group);
    Button1->setObjectName(QStringLiteral("Button1"));
    groupLayout->addWidget(Button1);
    layout->addWidget(group);
    // The OK button is not kept, because this dialog never disables it.
    QPushButton *ok = nullptr;
    layout->addWidget(okCancelHandingOk(this, &ok));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Memo1->setFocus();
}

void TfrTemplNewForm::Button1Click()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Open;
    // Only files matching *.bmp are offered, under the resource text's label.
    request.filter = GetResourceText(55217) + QStringLiteral(" (*.bmp)|*.bmp");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancelled dialog or an empty selection leaves the current Picture untouched.
    if (!answer.accepted || answer.files.isEmpty())
        return;
    reports::ReportPicture picture;
    // Picture is replaced only when the file loads, so an unreadable file keeps the earlier
    // picture and the label unchanged.
    if (picture.loadFromFile(answer.files.first())) {
        Picture = picture;
        showPicture(Image1, Picture);
    }
}

} // namespace reportdesigner
