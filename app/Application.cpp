/*
 * Process-wide application services: event dispatch that turns exceptions escaping a handler into
 * an error message, an error-report service that uses the same message path, the choice and
 * installation of the platform's translation catalogue, and the title and help file kept in
 * file-local strings behind accessors. showException is the one place where error text reaches the
 * user.
 */
#include "app/Application.h"

#include "mapdata/MapFunctions.h"
#include "platform/UserAnswers.h"
#include "reports/output/Docking.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <stdexcept>

namespace app {

// After a caught exception it returns false, so the event counts as unhandled and the loop goes
// on.
bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        // An exception that is no std::exception has no text, so a fixed generic message is shown.
        showException(std::runtime_error("Неизвестная ошибка"));
    }
    return false;
}

void ErrorMessages::report(const QString &message)
{
    showException(std::runtime_error(message.toStdString()));
}

QString interfaceLanguage()
{
    // Language number 1 gives "uk"; any other value gives "ru".
    return MapFunctions::LanguageNumber() == 1 ? QStringLiteral("uk") : QStringLiteral("ru");
}

bool loadPlatformTranslations(const QString &language)
{
    // The translator has to outlive its installation because the application keeps only a pointer
    // to it.
    static std::unique_ptr<QTranslator> installed;
    // The earlier catalogue is removed before loading, so after a failed load no translator stays
    // installed and the platform's English texts show.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // For example, "uk" loads "qtbase_uk" from the platform's translations folder.
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

void showException(const std::exception &error)
{
    platform::messageDlg(QString::fromUtf8(error.what()), platform::MsgType::Error, platform::mbOK);
}

namespace {
QString title = QStringLiteral("Tolvane v.2.2.0.0");
QString helpFile = QStringLiteral("TOLVANE.HLP");
} // namespace

void startReportSettings(reports::ReportLibrary &library)
{
    reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\") + QCoreApplication::applicationName());
}

QString applicationTitle()
{
    return title;
}

void setApplicationTitle(const QString &t)
{
    title = t;
}

QString applicationHelpFile()
{
    return helpFile;
}

void setApplicationHelpFile(const QString &fileName)
{
    helpFile = fileName;
}

QString helpFilePath(const QString &programDir)
{
    // For example, "C:\Prog" becomes "C:/Prog/" followed by the help file name.
    QString path = programDir + QStringLiteral("\\Tolvane2.hlp");
    path.replace(u'\\', u'/');
    return path;
}

QString resolveProgramDir(const QString &settingsValue, const QString &currentDir)
{
    // A whitespace-only value counts as missing, but a non-blank value is returned untrimmed, so "
    // D:\App " keeps its spaces.
    return settingsValue.trimmed().isEmpty() ? currentDir : settingsValue;
}

} // namespace app
