/*
 * Holds the message-box entry point that every service shares, the free shorthands that reach
 * whichever service answers(), and the unattended service. messageDlg bounds the text before any
 * service's messageBox sees it, so no override can skip the bound.
 */
#include "platform/UserAnswers.h"

#include "platform/MessageText.h"

#include <cstdio>

namespace platform {

template <>
UserAnswers &Service<UserAnswers>::fallback()
{
    // A function-local static, built on first use and kept until the program ends.
    static UnattendedAnswers unattended;
    return unattended;
}

int UserAnswers::messageDlg(const QString &text, MsgType type, unsigned buttons, const QString &caption)
{
    return messageBox(boundedMessage(text), type, buttons, caption);
}

void showMessage(const QString &text)
{
    answers().messageDlg(text, MsgType::Custom, mbOK);
}

int execModal(QDialog &dialog) { return answers().runModal(dialog); }

void writeMessage(const QString &text, const QString &caption)
{
    const QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

int UnattendedAnswers::messageBox(const QString &text, MsgType, unsigned buttons, const QString &caption)
{
    writeMessage(text, caption);
    // A message with no buttons is a plain notice and answers OK.
    if (buttons == 0)
        return mrOk;
    // Checked in this order, the first button present in the set wins. mbYesNoCancel gives
    // mrCancel and mbYesNo gives mrNo. A set holding none of the four, only mbYes for instance,
    // falls through to mrCancel.
    static const struct {
        MsgButton button;
        ModalResult result;
    } cautious[] = {{mbCancel, mrCancel}, {mbNo, mrNo}, {mbAbort, mrAbort}, {mbOK, mrOk}};
    for (const auto &c : cautious)
        if (buttons & c.button)
            return c.result;
    return mrCancel;
}

FileDialogAnswer UnattendedAnswers::fileDialog(const FileDialogRequest &) { return {}; }
QString UnattendedAnswers::selectDirectory(const QString &, const QString &) { return {}; }
bool UnattendedAnswers::chooseColor(int &) { return false; }
bool UnattendedAnswers::chooseFont(FontChoice &) { return false; }
bool UnattendedAnswers::choosePrinter(PrinterChoice &) { return false; }
int UnattendedAnswers::runModal(QDialog &) { return mrCancel; }
QString UnattendedAnswers::inputBox(const QString &, const QString &, const QString &defaultValue)
{
    return defaultValue;
}
bool UnattendedAnswers::inputQuery(const QString &, const QString &, QString &) { return false; }

} // namespace platform
