#pragma once
// The designer's file commands without a window: new report, new from a
// template, open, save and save as, with the host's replacement events and
// the file dialogs of the answer service. The window hands in what only it
// has (the template dialogs, showing page 0 again) as functions.
//
// Saving counts as done only when the file was written: the close question
// keeps the window open otherwise. The document's own file is a template
// (".frf") the designer opens again: "save as" in the XML form (".fr3") of
// the other report library, which the designer cannot read, writes that
// file as an export beside the document and leaves the document's name as
// it was; Save then writes the document's own file (asking for one when it
// has none) and the export again, and counts as done only once the report
// is in a file the designer opens. An open that loads nothing changes
// nothing: a file becomes a save or export target only when the author
// names it in the save dialog.

#include "reportdesigner/core/EngineFacade.h"
#include "reportdesigner/core/Undo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace reports {
struct ReportPicture;
}

namespace reportdesigner {

// The host's events and folders (its designer component's).
struct FileEvents {
    QString OpenDir, SaveDir, TemplateDir;
    std::function<void(TfrReport &report, QString &name, bool &opened)> OnLoadReport;
    std::function<void(TfrReport &report, QString &name, bool saveAs, bool &saved)> OnSaveReport;
};

// The template's description and picture, asked when saving as ".frt".
struct TemplateDescription {
    QStringList Comment;
    reports::ReportPicture *Picture = nullptr;
};

class DocumentFiles {
public:
    DocumentFiles(TfrReport &report, UndoHistory &history) : report_(report), history_(history) {}

    // "Untitled" (text 55209) for a new report.
    QString DocName;
    // The XML file the document was exported to ("save as" ".fr3"), which
    // Save writes again; empty when none.
    QString Fr3Export;
    // The last save or page options completed (the close question asks).
    bool LastCommandDone = false;
    FileEvents Events;

    // The window's part.
    std::function<void(bool modified)> SetModified;
    // The report was replaced: page 0 shown, tabs and fields window refreshed.
    std::function<void()> ReportReplaced;
    // The document name changed: the caption follows.
    std::function<void()> NameChanged;
    // The template chooser: the chosen file; none when cancelled.
    std::function<std::optional<QString>(const QString &folder)> ChooseTemplate;
    // The new template's description and picture; false when cancelled.
    std::function<bool(QStringList &comment, reports::ReportPicture &picture)> DescribeTemplate;

    static QString Untitled();
    bool IsUntitled() const { return DocName == Untitled(); }
    // The document has a file the designer opens again.
    bool HasOwnFile() const;
    // Takes the report's file name as the document's. An XML file (which
    // an older designer kept as the document's name) is no file of the
    // document: it opens untitled, with no export, so that no save writes
    // that file unless the author names it in the save dialog.
    void SetDocument(const QString &name);
    // The document's file name and its export's, as the caption shows them.
    QString ShownName() const;

    // Before New and Open of a modified report: "Сохранить изменения в
    // <name>?" Yes saves (true only when that completed), No goes on,
    // Cancel stops.
    bool SaveQuestion();

    void NewReport();
    // No save question; the modified flag stays.
    bool NewFromTemplate();
    // A ".frd" chosen loads the dictionary only (not counted as opened).
    bool Open();
    bool Save();
    bool SaveAs();

private:
    bool writeFormat(const QString &name, bool fr3, const QString &said = QString());
    // The export written again after the document; false when it failed.
    bool writeExport();
    // Save as through the file dialog; from Save a template chosen keeps
    // the export (the document and its export are saved together).
    bool saveAs(bool fromSave);
    void cleared(const QString &name);
    void setModified(bool modified);
    TfrReport &report_;
    UndoHistory &history_;
};

} // namespace reportdesigner

namespace reportdesigner {

// The templates of a folder: the ".frt" files that are no folders, by name,
// as full paths. An empty folder means the program's folder.
QStringList TemplateFiles(const QString &folder);

} // namespace reportdesigner
