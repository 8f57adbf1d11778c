/*
 * Carries out the DocumentFiles file commands. New and Open first ask about unsaved changes, then
 * either call the host's load or save events or show a file dialog from the answer service and
 * read or write through the report. A replaced document goes through cleared (history emptied,
 * name set, export dropped); NewReport and Open then reset the modified flag, and all three
 * replacing commands tell the window through ReportReplaced. Writes go through writeFormat, which
 * shows failures and, for the XML form, explains what the export means. LastCommandDone is cleared
 * at the start of each save and set only once a file was written. TemplateFiles lists a folder's
 * template files for the chooser.
 */
#include "reportdesigner/core/FileOps.h"

#include "platform/UserAnswers.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

constexpr int kErrorCaption = 55206; // "Ошибка"

// completeBaseName drops only the last suffix: "a/b.tar.frf" with ".fr3" gives "a/b.tar.fr3", and
// a name without a suffix simply gains the extension.
QString withExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    return QDir(info.path()).filePath(info.completeBaseName() + extension);
}

void showError(const QString &text)
{
    platform::answers().messageDlg(text, platform::MsgType::Error, platform::mbOK, GetResourceText(kErrorCaption));
}

// Compared without case, so "REPORT.FR3" counts as an XML name too.
bool isXmlTemplateName(const QString &name)
{
    return name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive);
}

// Native separators, so on Windows "C:/r/a.frf" shows as "C:\r\a.frf" inside the quotes.
QString quotedFileName(const QString &name)
{
    return u'"' + QDir::toNativeSeparators(name) + u'"';
}

} // namespace

QString DocumentFiles::Untitled()
{
    return GetResourceText(55209);
}

// Keeps the report's own flag and the window's indicator in step; the window callback may be
// absent.
void DocumentFiles::setModified(bool modified)
{
    report_.Modified = modified;
    if (SetModified)
        SetModified(modified);
}

// Shared by every path that replaces the document: the undo history belonged to the old report,
// and dropping the export keeps a later Save from writing the previous document's XML file.
void DocumentFiles::cleared(const QString &name)
{
    history_.Clear();
    DocName = name;
    Fr3Export.clear();
    if (NameChanged)
        NameChanged();
}

bool DocumentFiles::HasOwnFile() const
{
    // False for an empty name, the untitled name or an XML name, so Save goes to the dialog in
    // each of these cases.
    return !DocName.isEmpty() && !IsUntitled() && !isXmlTemplateName(DocName);
}

void DocumentFiles::SetDocument(const QString &name)
{
    DocName = isXmlTemplateName(name) ? Untitled() : name;
    Fr3Export.clear();
}

QString DocumentFiles::ShownName() const
{
    // File names only: "/r/a.frf" with export "/r/a.fr3" shows as "a.frf, a.fr3".
    QString shown = QFileInfo(DocName).fileName();
    if (!Fr3Export.isEmpty())
        shown += QStringLiteral(", ") + QFileInfo(Fr3Export).fileName();
    return shown;
}

bool DocumentFiles::SaveQuestion()
{
    // An unmodified report needs no question and counts as going on.
    if (!report_.Modified)
        return true;
    const QString text = GetResourceText(55306) + u' ' + GetResourceText(55336) + u' ' +
                         QFileInfo(DocName).fileName() + u'?';
    const int answer =
        platform::answers().messageDlg(text, platform::MsgType::Confirmation,
                                       platform::mbYes | platform::mbNo | platform::mbCancel, GetResourceText(55006));
    // Yes returns Save's result, so a failed or cancelled save stops the caller too; No falls
    // through to true.
    if (answer == platform::mrCancel)
        return false;
    if (answer == platform::mrYes)
        return Save();
    return true;
}

void DocumentFiles::NewReport()
{
    if (!SaveQuestion())
        return;
    history_.Clear();
    report_.Clear();
    // The cleared report gets a fresh template page before anything else uses it.
    reports::AddTemplatePage(report_);
    cleared(Untitled());
    setModified(false);
    if (ReportReplaced)
        ReportReplaced();
}

bool DocumentFiles::NewFromTemplate()
{
    // Without a chooser from the window the command does nothing and reports false.
    if (!ChooseTemplate)
        return false;
    const std::optional<QString> file = ChooseTemplate(Events.TemplateDir);
    if (!file)
        return false;
    // A template file that is not read leaves the report, its name and its
    // history as they were (the engine says why when it read the file).
    if (!QFileInfo(*file).isFile() || !QFileInfo(*file).isReadable()) {
        showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(*file)));
        return false;
    }
    if (!report_.LoadTemplate(*file, nullptr, nullptr, true))
        return false;
    // Untitled, so the first Save asks for a name instead of writing over the template file.
    cleared(Untitled());
    if (ReportReplaced)
        ReportReplaced();
    return true;
}

bool DocumentFiles::Open()
{
    if (!SaveQuestion())
        return false;
    QString name;
    bool opened = false;
    // The host decides: opened starts true, so a handler that leaves it alone counts as having
    // opened, and the name it writes back becomes the document's name.
    if (Events.OnLoadReport) {
        opened = true;
        Events.OnLoadReport(report_, name, opened);
    } else {
        platform::FileDialogRequest request;
        request.kind = platform::FileDialogRequest::Open;
        request.filter = GetResourceText(55213) + QStringLiteral(" (*.frf)|*.frf|") + GetResourceText(55215) +
                         QStringLiteral(" (*.frd)|*.frd");
        request.initialDir = Events.OpenDir;
        const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
        if (!answer.accepted || answer.files.isEmpty())
            return false;
        name = answer.files.first();
        // Either the dictionary filter (second in the list) or a ".frd" name takes this branch,
        // whichever filter was chosen.
        if (answer.filterIndex == 2 || name.endsWith(QStringLiteral(".frd"), Qt::CaseInsensitive)) {
            // The dictionary alone: the document stays what it was.
            reports::DataDictionary *dictionary = reports::FileDictionary(report_);
            if (!dictionary || !dictionary->LoadFromFile(name))
                showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(name)));
            // False even when the dictionary loaded, because the document itself was not replaced.
            return false;
        }
        // A file that is not read loads nothing: the report in memory keeps
        // its pages, dictionary, name and export, so no later Save writes it
        // over that file. The engine says why when it read the file (an XML
        // template, another format, damaged content).
        if (!QFileInfo(name).isFile() || !QFileInfo(name).isReadable()) {
            showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(name)));
            return false;
        }
        opened = report_.LoadFromFile(name);
        // Read in part, the report takes no name: a save asks for one.
        if (opened)
            name = report_.FileName;
    }
    if (!opened)
        return false;
    // Reached from both the host event and the dialog path.
    cleared(name);
    setModified(false);
    if (ReportReplaced)
        ReportReplaced();
    return true;
}

bool DocumentFiles::writeFormat(const QString &name, bool fr3, const QString &said)
{
    const bool ok = fr3 ? report_.SaveToFR3File(name) : report_.SaveToFile(name);
    if (!ok) {
        showError(QStringLiteral("Не удалось сохранить файл %1").arg(quotedFileName(name)));
        return false;
    }
    // A template file written needs no message.
    if (!fr3)
        return true;
    // Said now, not when the other library fails to build the file.
    QString text;
    // With unconverted names a warning lists them; otherwise information is shown only when the
    // caller gave an explanation; with neither, no dialog appears.
    if (!report_.FR3Unconverted.isEmpty())
        text = QStringLiteral("Файл %1 сохранён (%2), но у имён %3 там нет соответствия: отчёт из этого "
                              "файла там не построится — построение остановится с ошибкой, как только дойдёт до них.")
                   .arg(quotedFileName(name), GetResourceText(55481), report_.FR3Unconverted.join(QStringLiteral(", ")));
    else if (!said.isEmpty())
        text = QStringLiteral("Файл %1 сохранён (%2).").arg(quotedFileName(name), GetResourceText(55481));
    if (!said.isEmpty())
        text += QStringLiteral("\n\n") + said;
    if (!text.isEmpty())
        platform::answers().messageDlg(text,
                                       report_.FR3Unconverted.isEmpty() ? platform::MsgType::Information
                                                                        : platform::MsgType::Warning,
                                       platform::mbOK, QString());
    return true;
}

bool DocumentFiles::writeExport()
{
    // No export means nothing to write, and true.
    return Fr3Export.isEmpty() || writeFormat(Fr3Export, true);
}

bool DocumentFiles::Save()
{
    // Cleared first, so every early return leaves the close question seeing an unfinished save.
    LastCommandDone = false;
    bool saved = false;
    if (Events.OnSaveReport) {
        // An untitled document goes to SaveAs, so the host is asked with saveAs set to true.
        if (IsUntitled() || DocName.isEmpty())
            return SaveAs();
        QString name = DocName;
        saved = true;
        Events.OnSaveReport(report_, name, false, saved);
    } else if (!HasOwnFile()) {
        // The report goes into a file the designer opens, whatever else the
        // dialog writes: only that counts as saved.
        saveAs(true);
        // saveAs's own result is not enough: choosing the XML export returns true but leaves no
        // own file, and choosing ".frt" clears the flag without giving the document a name, so
        // both leave this false.
        LastCommandDone = HasOwnFile() && !report_.Modified;
        return LastCommandDone;
    } else {
        saved = writeFormat(DocName, false);
        // The template is safe now: the export failing is said, the save done.
        if (saved)
            writeExport();
    }
    // Done only when written: the close question must not drop the changes.
    LastCommandDone = saved;
    if (saved)
        setModified(false);
    return saved;
}

bool DocumentFiles::SaveAs()
{
    return saveAs(false);
}

bool DocumentFiles::saveAs(bool fromSave)
{
    LastCommandDone = false;
    // The host event replaces the dialog: saved starts true, and on success the returned name
    // becomes the document's and the export is forgotten.
    if (Events.OnSaveReport) {
        bool saved = true;
        QString name = DocName;
        Events.OnSaveReport(report_, name, true, saved);
        if (saved) {
            DocName = name;
            Fr3Export.clear();
            LastCommandDone = true;
            if (NameChanged)
                NameChanged();
            setModified(false);
        }
        return saved;
    }
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    // The filter order fixes the indices the switch reads: 1 ".frf", 2 ".fr3", 3 ".frt", 4 ".frd".
    request.filter = GetResourceText(55213) + QStringLiteral(" (*.frf)|*.frf|") + GetResourceText(55481) +
                     QStringLiteral(" (*.fr3)|*.fr3|") + GetResourceText(55214) + QStringLiteral(" (*.frt)|*.frt|") +
                     GetResourceText(55215) + QStringLiteral(" (*.frd)|*.frd");
    request.initialDir = Events.SaveDir;
    // A document exported only: its own file is offered beside the export.
    request.fileName = HasOwnFile() || Fr3Export.isEmpty() ? DocName : withExtension(Fr3Export, QStringLiteral(".frf"));
    request.filterIndex = 1;
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return false;
    const QString chosen = answer.files.first();
    switch (answer.filterIndex) {
    case 2: {
        // An export: the designer does not read the file, so the document
        // keeps its own name and stays unsaved until that file is written.
        const QString name = withExtension(chosen, QStringLiteral(".fr3"));
        const QString doc = QFileInfo(DocName).fileName();
        const QString xml = QFileInfo(name).fileName();
        QString said;
        // The explanation depends on whether the document has its own file and whether changes are
        // still unwritten.
        if (HasOwnFile() && !report_.Modified)
            said = QStringLiteral("Дизайнер такие файлы не открывает: отчёт остаётся в файле %1, команда «Сохранить» "
                                  "запишет его и обновит %2.")
                       .arg(quotedFileName(doc), quotedFileName(xml));
        else if (HasOwnFile())
            said = QStringLiteral("Дизайнер такие файлы не открывает: изменения ещё не записаны в файл отчёта %1 — "
                                  "команда «Сохранить» запишет его и обновит %2.")
                       .arg(quotedFileName(doc), quotedFileName(xml));
        else
            said = QStringLiteral("Дизайнер такие файлы не открывает: чтобы открыть отчёт снова, сохраните его "
                                  "в файл .frf — команда «Сохранить» спросит имя этого файла и обновит %1.")
                       .arg(quotedFileName(xml));
        if (!writeFormat(name, true, said))
            return false;
        // Only after a successful write does the file become Save's export target.
        Fr3Export = name;
        LastCommandDone = true;
        if (NameChanged)
            NameChanged();
        return true;
    }
    case 3: {
        // With a template folder set, only the chosen file name is kept and the file goes into
        // that folder.
        QString name = withExtension(chosen, QStringLiteral(".frt"));
        if (!Events.TemplateDir.isEmpty())
            name = QDir(Events.TemplateDir).filePath(QFileInfo(name).fileName());
        QStringList comment;
        reports::ReportPicture picture;
        // Without DescribeTemplate the template is written with an empty comment; a cancelled
        // description stops the command.
        if (DescribeTemplate && !DescribeTemplate(comment, picture))
            return false;
        // An empty picture is passed as no picture at all.
        if (!report_.SaveTemplate(name, comment, picture.isEmpty() ? nullptr : &picture)) {
            showError(QStringLiteral("Не удалось сохранить файл %1").arg(quotedFileName(name)));
            return false;
        }
        // The document name stays as it was while the modified flag is cleared.
        LastCommandDone = true;
        setModified(false);
        return true;
    }
    case 4: {
        const QString name = withExtension(chosen, QStringLiteral(".frd"));
        const reports::DataDictionary *dictionary = reports::FileDictionary(report_);
        if (!dictionary || !dictionary->SaveToFile(name))
            showError(QStringLiteral("Не удалось сохранить файл %1").arg(quotedFileName(name)));
        // Always false, as in Open's ".frd" branch: writing the dictionary does not save the
        // document.
        return false;
    }
    default: {
        // Any other index, including 1, writes the document's own template file.
        const QString name = withExtension(chosen, QStringLiteral(".frf"));
        if (!writeFormat(name, false))
            return false;
        DocName = name;
        // Saved under a name of its own, the document leaves its export
        // behind; saved by Save, the two go on together.
        if (fromSave)
            writeExport();
        else
            Fr3Export.clear();
        LastCommandDone = true;
        if (NameChanged)
            NameChanged();
        setModified(false);
        return true;
    }
    }
}

} // namespace reportdesigner

namespace reportdesigner {

QStringList TemplateFiles(const QString &folder)
{
    // Files only (folders left out), hidden ones included, sorted by name without regard to case.
    const QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    QStringList files;
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("*.frt")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        files << info.absoluteFilePath();
    return files;
}

} // namespace reportdesigner
