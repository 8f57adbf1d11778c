/*
 * ScriptedAnswers answers each question from the front of a deque of variant answers, and records
 * messages, file requests and inputs before answering. UnexpectedAnswers fails the test on every
 * question and returns a cancel or empty result. Failures are added with ADD_FAILURE, which does
 * not stop the test, so the code under test goes on with the cancel.
 */
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace testsupport {

// When the script is empty or its front holds another kind, this adds a failure, leaves the script
// as it is and does not write `out`. So a wrongly typed answer stays at the front for the next
// question.
template <typename T>
bool ScriptedAnswers::take(T &out, const char *what)
{
    if (script_.empty()) {
        ADD_FAILURE() << "unscripted question: " << what;
        return false;
    }
    T *t = std::get_if<T>(&script_.front());
    if (!t) {
        ADD_FAILURE() << "the script holds another kind of answer for: " << what;
        return false;
    }
    out = std::move(*t);
    script_.pop_front();
    return true;
}

int ScriptedAnswers::messageBox(const QString &text, platform::MsgType type, unsigned buttons, const QString &)
{
    // The message is recorded before the answer is taken, so messages() also lists unscripted
    // ones.
    messages_.push_back({text, type, buttons});
    int result = platform::mrCancel;
    if (!take(result, qPrintable(QStringLiteral("message \"%1\"").arg(text))))
        return platform::mrCancel;
    return result;
}

platform::FileDialogAnswer ScriptedAnswers::fileDialog(const platform::FileDialogRequest &request)
{
    // On a failed take the default FileDialogAnswer is returned, the same as a scripted
    // cancelFile().
    fileRequests_.push_back(request);
    platform::FileDialogAnswer a;
    take(a, "file dialog");
    return a;
}

QString ScriptedAnswers::selectDirectory(const QString &, const QString &)
{
    // On a failed take the folder is "".
    QString dir;
    take(dir, "folder dialog");
    return dir;
}

bool ScriptedAnswers::chooseColor(int &color)
{
    // Scripted ints are shared with messageBox, so reply(-1) answers a colour dialog as a cancel
    // and leaves `color` unchanged.
    int c = 0;
    if (!take(c, "colour dialog") || c < 0)
        return false;
    color = c;
    return true;
}

bool ScriptedAnswers::chooseFont(platform::FontChoice &font)
{
    // `font` is written only when a font answer is taken.
    return take(font, "font dialog");
}

bool ScriptedAnswers::choosePrinter(platform::PrinterChoice &printer)
{
    return take(printer, "printer dialog");
}

int ScriptedAnswers::runModal(QDialog &dialog)
{
    // The handler gets the live dialog and its return value is the modal result. The dialog's
    // objectName identifies it in the failure text.
    DialogHandler h;
    if (!take(h, qPrintable(QStringLiteral("modal window %1").arg(dialog.objectName()))))
        return platform::mrCancel;
    return h(dialog);
}

QString ScriptedAnswers::inputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    // Runs through inputQuery, so the question is recorded in inputs(), and a cancel or unscripted
    // question gives back the default.
    return inputQuery(caption, prompt, value) ? value : defaultValue;
}

bool ScriptedAnswers::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The value is recorded before the answer; on a cancel it is left as the caller passed it.
    inputs_.push_back({caption, prompt, value});
    InputAnswer a;
    if (!take(a, qPrintable(QStringLiteral("input \"%1\"").arg(prompt))) || !a.accepted)
        return false;
    value = a.text;
    return true;
}

int UnexpectedAnswers::messageBox(const QString &text, platform::MsgType, unsigned, const QString &)
{
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    return platform::mrCancel;
}

platform::FileDialogAnswer UnexpectedAnswers::fileDialog(const platform::FileDialogRequest &r)
{
    ADD_FAILURE() << "unexpected file dialog: " << r.title.toStdString();
    return {};
}

QString UnexpectedAnswers::selectDirectory(const QString &caption, const QString &)
{
    ADD_FAILURE() << "unexpected folder dialog: " << caption.toStdString();
    return {};
}

bool UnexpectedAnswers::chooseColor(int &)
{
    ADD_FAILURE() << "unexpected colour dialog";
    return false;
}

bool UnexpectedAnswers::chooseFont(platform::FontChoice &)
{
    ADD_FAILURE() << "unexpected font dialog";
    return false;
}

bool UnexpectedAnswers::choosePrinter(platform::PrinterChoice &)
{
    ADD_FAILURE() << "unexpected printer dialog";
    return false;
}

int UnexpectedAnswers::runModal(QDialog &dialog)
{
    ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString();
    return platform::mrCancel;
}

QString UnexpectedAnswers::inputBox(const QString &, const QString &prompt, const QString &defaultValue)
{
    ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
    return defaultValue;
}

bool UnexpectedAnswers::inputQuery(const QString &, const QString &prompt, QString &)
{
    ADD_FAILURE() << "unexpected input query: " << prompt.toStdString();
    return false;
}

} // namespace testsupport
