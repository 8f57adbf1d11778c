/*
 * Opens a file or address with the desktop's associated program. When xdg-open is found on the
 * path it is used; otherwise QDesktopServices opens it. openWithDesktop only waits for xdg-open to
 * start. When xdg-open later ends normally with a nonzero code, a finished handler shows a warning
 * built by desktopOpenFailure.
 */
#include "platform/gdi/DesktopOpen.h"

#include "platform/UserAnswers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace platform::gdi {

QString desktopOpenFailure(const QUrl &url, int exitCode)
{
    const QString what = url.isLocalFile()
                             ? QStringLiteral("Не удалось открыть файл \"%1\"").arg(QDir::toNativeSeparators(url.toLocalFile()))
                             : QStringLiteral("Не удалось открыть адрес \"%1\"").arg(url.toString());
    // Only exit codes 2 and 3 get their own wording; every other code, 1 included, gets the text
    // that the program did not start.
    switch (exitCode) {
    case 2:
        return what + QStringLiteral(": файл не найден.");
    case 3:
        return what + QStringLiteral(": нет программы, которая открывает такие файлы.");
    default:
        return what + QStringLiteral(": программа не запустилась.");
    }
}

bool openWithDesktop(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // Kept until the opener ends (it may wait for the program it started);
    // its words on the terminal are left out, its exit code tells.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The process is parented to the application object so it outlives this call, and deleteLater
    // frees it once it ends. A crash, or an exit code of 0, shows nothing.
    QObject::connect(process, &QProcess::finished, process, [process, url](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exitCode != 0)
            answers().messageDlg(desktopOpenFailure(url, exitCode), MsgType::Warning, mbOK);
    });
    process->start();
    // A process that never started emits no finished signal, so the handler above would never free
    // it; it is deleted here instead.
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

} // namespace platform::gdi
