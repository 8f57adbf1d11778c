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

QString withExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    return QDir(info.path()).filePath(info.completeBaseName() + extension);
}

void showError(const QString &text)
{
    platform::answers().messageDlg(text, platform::MsgType::Error, platform::mbOK, GetResourceText(kErrorCaption));
}

} // namespace

QString DocumentFiles::Untitled()
{
    return GetResourceText(55209);
}

void DocumentFiles::setModified(bool modified)
{
    report_.Modified = modified;
    if (SetModified)
        SetModified(modified);
}

void DocumentFiles::cleared(const QString &name)
{
    history_.Clear();
    DocName = name;
    WrittenAsFr3 = false;
    if (NameChanged)
        NameChanged();
}

bool DocumentFiles::SaveQuestion()
{
    if (!report_.Modified)
        return true;
    const QString text = GetResourceText(55306) + u' ' + GetResourceText(55336) + u' ' +
                         QFileInfo(DocName).fileName() + u'?';
    const int answer =
        platform::answers().messageDlg(text, platform::MsgType::Confirmation,
                                       platform::mbYes | platform::mbNo | platform::mbCancel, GetResourceText(55006));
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
    reports::AddTemplatePage(report_);
    cleared(Untitled());
    setModified(false);
    if (ReportReplaced)
        ReportReplaced();
}

bool DocumentFiles::NewFromTemplate()
{
    if (!ChooseTemplate)
        return false;
    const std::optional<QString> file = ChooseTemplate(Events.TemplateDir);
    if (!file)
        return false;
    history_.Clear();
    if (!report_.LoadTemplate(*file, nullptr, nullptr, true)) {
        showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(*file)));
        return false;
    }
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
        if (answer.filterIndex == 2 || name.endsWith(QStringLiteral(".frd"), Qt::CaseInsensitive)) {
            // The dictionary alone: the document stays what it was.
            reports::DataDictionary *dictionary = reports::FileDictionary(report_);
            if (!dictionary || !dictionary->LoadFromFile(name))
                showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(name)));
            return false;
        }
        // A file that cannot be read loads nothing: the report in memory
        // keeps its name, so a later Save cannot write it under the new one.
        opened = report_.LoadFromFile(name);
        if (!opened)
            showError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(name)));
    }
    if (!opened)
        return false;
    cleared(name);
    setModified(false);
    if (ReportReplaced)
        ReportReplaced();
    return true;
}

bool DocumentFiles::writeFormat(const QString &name, bool fr3)
{
    const bool ok = fr3 ? report_.SaveToFR3File(name) : report_.SaveToFile(name);
    if (!ok)
        showError(QStringLiteral("Не удалось сохранить файл \"%1\"").arg(QDir::toNativeSeparators(name)));
    // Said now, not when the other library fails to build the file.
    else if (fr3 && !report_.FR3Unconverted.isEmpty())
        platform::answers().messageDlg(
            QStringLiteral("Файл \"%1\" сохранён (%2), но у имён %3 там нет соответствия: отчёт из этого "
                           "файла там не построится — построение остановится с ошибкой, как только дойдёт до них.")
                .arg(QDir::toNativeSeparators(name), GetResourceText(55481),
                     report_.FR3Unconverted.join(QStringLiteral(", "))),
            platform::MsgType::Warning, platform::mbOK, QString());
    return ok;
}

bool DocumentFiles::Save()
{
    if (IsUntitled() || DocName.isEmpty())
        return SaveAs();
    LastCommandDone = false;
    bool saved = false;
    if (Events.OnSaveReport) {
        QString name = DocName;
        saved = true;
        Events.OnSaveReport(report_, name, false, saved);
    } else {
        saved = writeFormat(DocName, WrittenAsFr3);
    }
    // Done only when written: the close question must not drop the changes.
    LastCommandDone = saved;
    if (saved)
        setModified(false);
    return saved;
}

bool DocumentFiles::SaveAs()
{
    LastCommandDone = false;
    if (Events.OnSaveReport) {
        bool saved = true;
        QString name = DocName;
        Events.OnSaveReport(report_, name, true, saved);
        if (saved) {
            DocName = name;
            WrittenAsFr3 = false;
            LastCommandDone = true;
            if (NameChanged)
                NameChanged();
            setModified(false);
        }
        return saved;
    }
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.filter = GetResourceText(55213) + QStringLiteral(" (*.frf)|*.frf|") + GetResourceText(55481) +
                     QStringLiteral(" (*.fr3)|*.fr3|") + GetResourceText(55214) + QStringLiteral(" (*.frt)|*.frt|") +
                     GetResourceText(55215) + QStringLiteral(" (*.frd)|*.frd");
    request.initialDir = Events.SaveDir;
    request.fileName = DocName;
    request.filterIndex = 1;
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return false;
    const QString chosen = answer.files.first();
    bool done = false;
    switch (answer.filterIndex) {
    case 2: {
        const QString name = withExtension(chosen, QStringLiteral(".fr3"));
        if (!writeFormat(name, true))
            return false;
        DocName = name;
        WrittenAsFr3 = true;
        done = true;
        break;
    }
    case 3: {
        QString name = withExtension(chosen, QStringLiteral(".frt"));
        if (!Events.TemplateDir.isEmpty())
            name = QDir(Events.TemplateDir).filePath(QFileInfo(name).fileName());
        QStringList comment;
        reports::ReportPicture picture;
        if (DescribeTemplate && !DescribeTemplate(comment, picture))
            return false;
        if (!report_.SaveTemplate(name, comment, picture.isEmpty() ? nullptr : &picture)) {
            showError(QStringLiteral("Не удалось сохранить файл \"%1\"").arg(QDir::toNativeSeparators(name)));
            return false;
        }
        done = true;
        break;
    }
    case 4: {
        const QString name = withExtension(chosen, QStringLiteral(".frd"));
        const reports::DataDictionary *dictionary = reports::FileDictionary(report_);
        if (!dictionary || !dictionary->SaveToFile(name))
            showError(QStringLiteral("Не удалось сохранить файл \"%1\"").arg(QDir::toNativeSeparators(name)));
        return false;
    }
    default: {
        const QString name = withExtension(chosen, QStringLiteral(".frf"));
        if (!writeFormat(name, false))
            return false;
        DocName = name;
        WrittenAsFr3 = false;
        done = true;
        break;
    }
    }
    if (done) {
        LastCommandDone = true;
        if (NameChanged)
            NameChanged();
        setModified(false);
    }
    return done;
}

} // namespace reportdesigner

namespace reportdesigner {

QStringList TemplateFiles(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    QStringList files;
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("*.frt")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        files << info.absoluteFilePath();
    return files;
}

} // namespace reportdesigner
