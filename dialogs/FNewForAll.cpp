/*
 * A one-line question box shared for the run: Ask sets its caption and text, runs it modally,
 * hands back the edited text and returns true only when the answer was confirmed. Enter confirms,
 * and for bar-code captions reaching a set length confirms by itself. Hint records the answer, and
 * answering_ keeps text set before showing from confirming.
 */
#include "dialogs/FNewForAll.h"

#include "platform/ui/FormClass.h"
#include "platform/UserAnswers.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

TNewForAll *NewForAllInstance = nullptr;

// Length at which a bar-code caption accepts by itself; 0 for other captions.
int autoAcceptLength(const QString &caption)
{
    if (caption.contains(QStringLiteral("кадастровый номер/штрих-код")))
        return 19;
    if (caption.contains(QStringLiteral("штрих-код")))
        return 16;
    return 0;
}

} // namespace

TNewForAll *NewForAll()
{
    // Made on first use without a parent and kept.
    if (!NewForAllInstance)
        NewForAllInstance = new TNewForAll(nullptr);
    return NewForAllInstance;
}

TNewForAll::TNewForAll(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("NewForAll"));
    platform::tagForm(this, "TNewForAll", "TForm");
    setFixedWidth(260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    platform::setFormClass(Edit, "TEdit");
    layout->addWidget(Edit);
    connect(Edit, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(Edit, &QLineEdit::textChanged, this, [this] { textEdited(); });
}

void TNewForAll::prepareToShow()
{
    // Hint is cleared so Ask returns false unless confirm runs during this showing; the caret goes
    // to the end of the text.
    Hint.clear();
    answering_ = true;
    Edit->setFocus();
    Edit->setCursorPosition(int(Edit->text().size()));
}

void TNewForAll::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows started by the program also reset the state, so a showing that does not come through
    // Ask starts fresh too.
    if (!event->spontaneous())
        prepareToShow();
}

bool TNewForAll::Ask(const QString &caption, QString &text)
{
    setCaption(caption);
    Edit->setText(text);
    prepareToShow();
    platform::execModal(*this);
    // The edited text goes back to the caller even on cancel; only the result says whether it was
    // confirmed.
    text = Edit->text();
    return Hint == QStringLiteral("Ok");
}

void TNewForAll::confirm()
{
    Hint = QStringLiteral("Ok");
    done(platform::mrOk);
}

void TNewForAll::reject()
{
    Hint = QStringLiteral("Cancel");
    done(platform::mrCancel);
}

void TNewForAll::done(int result)
{
    // Every close lowers answering_, so edits made while the box is hidden never confirm.
    answering_ = false;
    QDialog::done(result);
}

void TNewForAll::textEdited()
{
    // The caption is read back from the window title.
    const int n = autoAcceptLength(windowTitle());
    // Only while the box is open: the caller's text set before showing must
    // not close it.
    if (n > 0 && answering_ && Edit->text().size() >= n)
        confirm();
}
