#pragma once
// The report library's texts: captions, hints and messages looked up by a
// key (letter case ignored); a key the store lacks stands for itself. The
// library's table and the export table are added at start-up; later lines
// override earlier ones key by key. The store also lists the language files
// ("*.frc") beside the program and keeps the images of the preview's
// buttons. Each report library (XmlReportLibrary) has one.

#include "xmlreports/ReportImages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace script {
struct ScriptMessages;
}

namespace xmlreports {

class TfrxResources {
public:
    TfrxResources();

    // The text of the key, or the key itself.
    QString Get(const QString &key) const;
    // Replaces the text of the key or adds it.
    void SetText(const QString &key, const QString &text);
    // "key=text" lines (CR LF, LF or CR ends); a line without key or text
    // changes nothing.
    void AddStrings(const QString &table);
    // The seventeen script messages into a script library's messages (the
    // one the report library's reports work in).
    void CopyScriptMessages(script::ScriptMessages &into) const;
    // The language names of the "*.frc" files of the program folder
    // ("russian.frc" gives "Russian"), sorted.
    const QStringList &Languages() const { return languages_; }
    // Reads the language list again from a folder (the program folder at
    // creation).
    void ListLanguages(const QString &folder);
    const QString &HelpFile() const { return helpFile_; }
    // The preview's button images (16 × 16): cut from the built-in strip on
    // the first request that finds the list empty.
    ReportImageList &PreviewButtonImages();
    // Cuts another strip into the list, after the images it holds unless
    // clear.
    void SetPreviewButtonImages(const QImage &strip, bool clear);

private:
    std::map<QString, int> names_; // folded key → index into texts_
    std::vector<QString> texts_;
    QStringList languages_;
    ReportImageList previewImages_{16, 16};
    QString helpFile_ = QStringLiteral("RAVova.vev");
};

// Get of the number in decimal.
QString GetResourceTextById(const TfrxResources &texts, int id);
// The text of a key of the library's built-in table (for code that has no
// library at hand), or the key itself.
QString BuiltInText(const QString &key);
// A text with its "%s" places filled in order.
QString FormatText(const QString &text, const QStringList &args);
// A message in the texts' language: the platform's conversion errors in it
// ("'x41' is not a valid integer value", also quoted within a longer
// message) in the words of the texts' keys "cvNotInteger", "cvNotFloat",
// "cvNotDate", "cvNotTime", "cvNotDateTime" and "cvNotValue".
QString InTextsLanguage(const TfrxResources &texts, const QString &message);

// The library's table and the export table, "key=text" lines.
QString LibraryTextTable();
QString ExportTextTable();

class XmlReportLibrary;
// Adds the library's table (before the report unit's start-up, which copies
// the script messages) and the export table after it, each once while the
// library runs.
void LoadReportTexts(XmlReportLibrary &library);
// The two halves of it: the program's start-up puts the report unit between
// them.
void LoadLibraryTexts(XmlReportLibrary &library);
void LoadExportTexts(XmlReportLibrary &library);

// The help command: the help file, "::/" and the form's topic page for a
// form class of the topic table, or the bare file name; a library hands it
// to its help hook (nothing happens without one).
using HelpHook = std::function<void(const QString &topic)>;
QString HelpTopicText(const TfrxResources &texts, const QString &formClassName);

} // namespace xmlreports
