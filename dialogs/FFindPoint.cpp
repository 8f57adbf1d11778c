/*
 * Asks for an X and a Y as texts in one window that is made on first use and kept for the run. Ask
 * puts the given texts into the two edits, runs the window modally and writes the edited texts
 * back only when "Да" closes it.
 */
#include "dialogs/FFindPoint.h"

#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The one window of the run; nothing here deletes it.
TFindPoint *FindPointInstance = nullptr;
}

TFindPoint *FindPoint()
{
    if (!FindPointInstance)
        FindPointInstance = new TFindPoint(nullptr);
    return FindPointInstance;
}

TFindPoint::TFindPoint(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FindPoint"));
    platform::tagForm(this, "TFindPoint", "TForm");
    setWindowTitle(QStringLiteral("Позиционирование на точку"));
    auto *form = new QFormLayout(this);
    edX = platform::named(new QLineEdit(this), "edX", "TEdit");
    edY = platform::named(new QLineEdit(this), "edY", "TEdit");
    form->addRow(QStringLiteral("X ="), edX);
    form->addRow(QStringLiteral("Y ="), edY);
    auto *buttons = new QHBoxLayout;
    btnYes = platform::named(new QPushButton(QStringLiteral("Да"), this), "btnYes", "TBitBtn");
    btnNo = platform::named(new QPushButton(QStringLiteral("Нет"), this), "btnNo", "TBitBtn");
    btnYes->setDefault(true);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    form->addRow(buttons);
    // Ask compares the modal result with mrOk, so only "Да" counts as an answer.
    connect(btnYes, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
}

bool TFindPoint::Ask(QString &x, QString &y)
{
    edX->setText(x);
    edY->setText(y);
    // "Нет" or closing the window any other way leaves x and y as they were.
    if (platform::execModal(*this) != platform::mrOk)
        return false;
    x = edX->text();
    y = edY->text();
    return true;
}
