/*
 * Answers the platform's questions to the user with Qt's standard dialogs, each parented to the
 * active window and run modally. Values cross between the platform's forms and Qt's on the way in
 * and out: filter texts and default extensions are rewritten by toQtFilter and toQtSuffix, colours
 * packed in an int become QColor, font style bits become Qt font flags, and message-box buttons
 * and results go through one table. The choosers and inputQuery leave their argument untouched and
 * return false when the user cancels.
 */
#include "platform/ui/QtUserAnswers.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace platform {

namespace {

// Colours travel as an int with red in the lowest byte, green in the next and blue in the third;
// the top byte is ignored, so 0x0000FF is pure red and 0xFF0000 pure blue.
QColor fromRgb(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
int toRgb(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

} // namespace

// Fields separated by '|' are taken in pairs, description then patterns, and joined with ";;":
// "Pictures|*.wmf;*.emf" gives "Pictures (*.wmf *.emf)". A last field without a partner is
// dropped.
QString toQtFilter(const QString &platformFilter)
{
    // The patterns of a list ("*.wmf;*.emf", "*.wmf *.emf") as a set.
    const auto patternSet = [](const QString &list) {
        // Lower-cased, split on semicolons or blanks, sorted and deduplicated, so "*.EMF *.wmf"
        // and "*.wmf;*.emf" compare equal.
        QStringList items = list.toLower().split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        items.sort();
        items.removeDuplicates();
        return items;
    };
    const QStringList parts = platformFilter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString description = parts[i].trimmed();
        // A description that shows its patterns already ("Файл RTF (*.rtf)")
        // keeps them as Qt reads them (separated by blanks); another pair of
        // brackets would show them twice.
        const qsizetype open = description.lastIndexOf(u'(');
        // Trace: "RTF file (*.rtf)|*.rtf" matches, is cut to "RTF file " and gets "(*.rtf)" back;
        // "RTF file (*.doc)|*.rtf" does not match and becomes "RTF file (*.doc) (*.rtf)".
        if (open >= 0 && description.endsWith(u')') &&
            patternSet(description.mid(open + 1, description.size() - open - 2)) == patternSet(patterns))
            description.truncate(open);
        else
            description += u' ';
        out << description + u'(' + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// Only the first pattern counts, and one leading '*' and one leading '.' are stripped: ".tvp"
// gives "tvp", while "*.*" leaves "*" and so gives an empty suffix.
QString toQtSuffix(const QString &defaultExt)
{
    QString suffix = defaultExt.section(u';', 0, 0).trimmed();
    if (suffix.startsWith(u'*'))
        suffix.remove(0, 1);
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    // "*.*" names no extension to add.
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

int QtUserAnswers::messageBox(const QString &text, MsgType type, unsigned buttons, const QString &caption)
{
    // No buttons at all also counts as OK only, since the mask then has no other bit.
    if ((buttons & ~unsigned(mbOK)) == 0)
        writeMessage(text, caption);
    // Each row maps a platform button flag to the Qt button shown and to the result returned; the
    // answer is the result of the first row whose Qt button was pressed.
    static const struct {
        unsigned ours;
        QMessageBox::StandardButton qt;
        int result;
    } table[] = {
        {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbHelp, QMessageBox::Help, mrNone},
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = caption;
    // An empty caption takes a title from the message type; Custom takes the application's name.
    switch (type) {
    case MsgType::Warning: icon = QMessageBox::Warning; if (title.isEmpty()) title = QStringLiteral("Предупреждение"); break;
    case MsgType::Error: icon = QMessageBox::Critical; if (title.isEmpty()) title = QStringLiteral("Ошибка"); break;
    case MsgType::Information: icon = QMessageBox::Information; if (title.isEmpty()) title = QStringLiteral("Информация"); break;
    case MsgType::Confirmation: icon = QMessageBox::Question; if (title.isEmpty()) title = QStringLiteral("Подтверждение"); break;
    case MsgType::Custom: if (title.isEmpty()) title = QApplication::applicationName(); break;
    }
    QMessageBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto &row : table)
        if (buttons & row.ours)
            box.addButton(row.qt);
    // With no buttons asked for, OK is shown so that the box can be closed.
    if (buttons == 0)
        box.addButton(QMessageBox::Ok);
    const int pressed = box.exec();
    for (const auto &row : table)
        if (pressed == row.qt)
            return row.result;
    // A press that matches no row is answered as mrCancel.
    return mrCancel;
}

// filterIndex counts from 1 both ways: an index of 0 or beyond the list leaves Qt's own choice,
// and a chosen filter not found in the list is answered as 0.
FileDialogAnswer QtUserAnswers::fileDialog(const FileDialogRequest &r)
{
    // A folder named with "\" (a stored setting) is found as the folder it
    // names; Qt would take the whole text for a file name.
    const QString start = r.initialDir.isEmpty() ? QString() : resolvePath(r.initialDir);
    QFileDialog dlg(QApplication::activeWindow(), r.title, start, toQtFilter(r.filter));
    dlg.setAcceptMode(r.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.kind == FileDialogRequest::OpenMultiple ? QFileDialog::ExistingFiles
                    : r.kind == FileDialogRequest::Open       ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    if (const QString suffix = toQtSuffix(r.defaultExt); !suffix.isEmpty())
        dlg.setDefaultSuffix(suffix);
    // The filters Qt split from toQtFilter's text; the same list is used for the index going in
    // and coming out.
    const QStringList filters = dlg.nameFilters();
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        dlg.selectNameFilter(filters[r.filterIndex - 1]);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    FileDialogAnswer a;
    // Files and filter index are filled only on acceptance; a cancelled answer keeps
    // FileDialogAnswer's defaults.
    a.accepted = dlg.exec() == QDialog::Accepted;
    if (a.accepted) {
        a.files = dlg.selectedFiles();
        a.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    }
    return a;
}

QString QtUserAnswers::selectDirectory(const QString &caption, const QString &start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
}

bool QtUserAnswers::chooseColor(int &color)
{
    // An invalid colour means the dialog was cancelled.
    const QColor c = QColorDialog::getColor(fromRgb(color), QApplication::activeWindow());
    if (!c.isValid())
        return false;
    color = toRgb(c);
    return true;
}

bool QtUserAnswers::chooseFont(FontChoice &font)
{
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out; they are written back the same way,
    // so any other bit is cleared on acceptance.
    QFont initial(font.name, font.size);
    initial.setBold(font.style & 1);
    initial.setItalic(font.style & 2);
    initial.setUnderline(font.style & 4);
    initial.setStrikeOut(font.style & 8);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    if (!ok)
        return false;
    font.name = f.family();
    font.size = f.pointSize();
    font.style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    return true;
}

bool QtUserAnswers::choosePrinter(PrinterChoice &printer)
{
    // A fresh QPrinter carries the asked printer and copy count into the dialog; the page range is
    // read back from what the user set there.
    QPrinter p;
    if (!printer.printerName.isEmpty())
        p.setPrinterName(printer.printerName);
    p.setCopyCount(printer.copies);
    QPrintDialog dlg(&p, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    printer.printerName = p.printerName();
    printer.copies = p.copyCount();
    printer.fromPage = p.fromPage();
    printer.toPage = p.toPage();
    return true;
}

int QtUserAnswers::runModal(QDialog &dialog) { return dialog.exec(); }

// Cancelling gives the default value back.
QString QtUserAnswers::inputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    return inputQuery(caption, prompt, value) ? value : defaultValue;
}

bool QtUserAnswers::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

} // namespace platform
