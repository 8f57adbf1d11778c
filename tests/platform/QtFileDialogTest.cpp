// The file dialog as the platform shows it: the folder it starts in, the
// extension it adds and the file types it offers, from the forms the callers
// pass.

#include "platform/ui/QtUserAnswers.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

TEST(QtFileDialog, TheExtensionAddedToATypedName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"shp", "shp"}, {".tvp", "tvp"}, {"*.frf", "frf"}, {"*.wmf;*.emf;*.bmp;*.jpg", "wmf"}, {"*.*", ""}, {"", ""},
    };
    for (const auto &[given, suffix] : cases)
        EXPECT_EQ(platform::toQtSuffix(QString::fromUtf8(given)), QString::fromUtf8(suffix)) << given;
}

// A folder named with "\" (as the report commands once joined it) opens as
// that folder: Qt alone takes the text for the name of a file, which the
// dialog then answers with "file not found".
TEST(QtFileDialog, StartsInAFolderNamedWithBackslashes)
{
    testsupport::TempFolder dir;
    QDir().mkpath(dir.file(QStringLiteral("Reports")));
    platform::QtUserAnswers answers;
    platform::FileDialogRequest request;
    request.initialDir = dir.path() + QStringLiteral("\\Reports");
    request.defaultExt = QStringLiteral("*.frf");
    request.filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
    QString shownDir, suffix, typed = QStringLiteral("not shown");
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shownDir = d->directory().absolutePath();
        suffix = d->defaultSuffix();
        typed = d->selectedFiles().value(0);
        d->reject();
    });
    EXPECT_FALSE(answers.fileDialog(request).accepted);
    EXPECT_EQ(shownDir, QDir(dir.file(QStringLiteral("Reports"))).absolutePath());
    EXPECT_EQ(suffix, QStringLiteral("frf"));
    EXPECT_FALSE(typed.contains(u'\\')) << typed.toStdString();
}

// The callers' file types ("description|patterns", pairs joined by "|") in
// Qt's form: a description that names its patterns already shows them once
// (the RTF export's "Файл RTF (*.rtf)|*.rtf" showed "(*.rtf) (*.rtf)").
TEST(QtFileDialog, EachFileTypeShowsItsPatternsOnce)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Файл RTF (*.rtf)|*.rtf", "Файл RTF (*.rtf)"},
        {"Проекты|*.tvp", "Проекты (*.tvp)"},
        {"Документ Word (табличний)|*.rtf", "Документ Word (табличний) (*.rtf)"},
        {"Картинки (*.wmf;*.EMF)|*.emf;*.wmf", "Картинки (*.emf *.wmf)"},
        {"Картинки (*.wmf)|*.wmf;*.emf", "Картинки (*.wmf) (*.wmf *.emf)"},
        {"Проекты (*.tvp)|*.tvp|Все файлы (*.*)|*.*", "Проекты (*.tvp);;Все файлы (*.*)"},
        {"", ""},
    };
    for (const auto &[given, qt] : cases)
        EXPECT_EQ(platform::toQtFilter(QString::fromUtf8(given)), QString::fromUtf8(qt)) << given;

    // As the save dialog shows it (a picture of it in the tests' artefacts).
    platform::QtUserAnswers answers;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.filter = QString::fromUtf8("Файл RTF (*.rtf)|*.rtf");
    request.defaultExt = QStringLiteral("rtf");
    request.fileName = QStringLiteral("Ведомость.rtf");
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->resize(640, 420);
        if (auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        d->grab().save(QDir(testsupport::artefactFolder(QStringLiteral("platform"))).filePath(
            QStringLiteral("rtf-save-dialog.png")));
        d->reject();
    });
    EXPECT_FALSE(answers.fileDialog(request).accepted);
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("Файл RTF (*.rtf)")});
}
