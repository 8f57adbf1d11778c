// The project commands; the file itself is read and written by
// mapdata/ProjectFile through the map window's ProjectHost.

#include "app/FTolvane.h"

#include "app/CommandErrors.h"
#include "app/LayerListRows.h"
#include "mapdata/ProjectCopy.h"
#include "mapdata/ProjectFile.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/ShowNotices.h"
#include "mapengine/ProjectView.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

using projectfile::ProjectFileError;

namespace {

// The checked menu items the file keeps, in the order of its keys
// (projectfile::MenuSwitchKeys).
QAction *TTolvane::*const MenuItems[] = {
    &TTolvane::nSnapPoint, &TTolvane::nSnapLine,   &TTolvane::nPointIns,     &TTolvane::nPointDel,
    &TTolvane::nShowAll,   &TTolvane::nShowMark,   &TTolvane::nShowActive,   &TTolvane::nShowPassive,
    &TTolvane::nShowDelete, &TTolvane::nShowOther,
};
static_assert(std::size(MenuItems) == std::size(projectfile::MenuSwitchKeys));

// What the project file needs of the map window: its view and switches, the
// rows of its layer list, opening a layer and showing the progress.
class WindowProjectHost : public projectfile::ProjectHost {
public:
    // snapshotsFollow: the project's own save, whose snapshots become the
    // saved files after the project file; not so for a copy under another
    // name, whose original keeps its last saved state.
    explicit WindowProjectHost(TTolvane &window, bool snapshotsFollow = false)
        : w_(window), snapshotsFollow_(snapshotsFollow)
    {
    }

    // The snapshots are brought up to the saved files once, after the
    // project file (WriteProject).
    void saveEditedLayers() override { w_.SaveEditedLayers(true, snapshotsFollow_); }
    projectfile::ProjectView projectView() override
    {
        projectfile::ProjectView view = mapengine::projectViewOf(*w_.MapImage);
        for (size_t i = 0; i < std::size(MenuItems); ++i)
            view.Switches[QLatin1String(projectfile::MenuSwitchKeys[i])] = (w_.*MenuItems[i])->isChecked();
        return view;
    }
    std::vector<int> layerRows() override
    {
        std::vector<int> rows;
        for (int row = 0; row < w_.ListLayers->topLevelItemCount(); ++row)
            rows.push_back(w_.ListLayerIndex(row));
        return rows;
    }
    std::optional<int> activeRow() override
    {
        if (w_.LVLayer->topLevelItemCount() == 0)
            return std::nullopt;
        // The blocks are numbered by row, and the reader makes block n the
        // layer n - 1: the active layer is written as its row.
        int row = app::findLayerRow(w_.ListLayers, w_.ShownLayerIndex());
        if (row < 0)
            row = app::findLayerRow(w_.ListLayers, w_.MapImage->Store().Project().ActiveLayer);
        if (row < 0)
            row = w_.ListLayers->topLevelItemCount() - 1;
        return row;
    }

    void readingStarted() override
    {
        w_.MapImage->ClearSelection();
        w_.RebuildLayerList(true);
        w_.ShowActiveLayerRow(0);
    }
    void applyProjectView(const projectfile::ProjectView &view) override
    {
        mapengine::applyProjectView(*w_.MapImage, view);
        for (size_t i = 0; i < std::size(MenuItems); ++i)
            if (const auto it = view.Switches.find(QLatin1String(projectfile::MenuSwitchKeys[i]));
                it != view.Switches.end())
                (w_.*MenuItems[i])->setChecked(it->second);
    }
    void openLayer(const QString &fileName, int index) override { w_.OpenLayer(fileName, index, false); }
    void readingProgress(double fraction) override { w_.DrawProgress(fraction); }
    void readingEnded() override
    {
        w_.RebuildLayerList(true);
        w_.ShowActiveLayerRow(w_.MapImage->Store().Project().ActiveLayer);
        w_.ShowStatusText(0, 0);
    }

private:
    TTolvane &w_;
    bool snapshotsFollow_;
};

// The work files of the standard cadastral layers: ".Ado" in the program
// folder, ".Lbl" in the work folder.
const char *const WorkFileBases[] = {"VykBlock", "VykPolygons", "VykPlan",   "VykAgro",    "VykServ",
                                     "VykLim",   "VykLease",    "Estarea",   "Estzone",    "Estagro",
                                     "Estlocpnt", "Estlocline", "Estlocpoly"};

void deleteFound(const QString &name)
{
    const QString found = platform::findExistingPath(name);
    if (!found.isEmpty() && QFileInfo(found).isFile())
        QFile::remove(found);
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Whether a copy saved with its data folder at `folder` would name the
// layer's own files at their place: the copy's data folder is the
// project's own (its own name, or one before the same first dot).
bool copyInPlace(const projectfile::LayerCopy &copy, const QString &folder)
{
    return !copy.layerFiles.empty() &&
           sameFile(copy.layerFiles.front().source,
                    platform::resolvePath(platform::joinPath(folder, copy.layerFiles.front().relative)));
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

bool TTolvane::WriteProject(const QString &path, bool charactersAsked, bool keepSavedState)
{
    // A file the project was read from with something left out keeps it
    // unless the user agrees to lose it, and so do texts with characters the
    // file's code page lacks; the layers are saved either way.
    WindowProjectHost host(*this, keepSavedState);
    if (!mapdata::ui::mayWriteProject(MapImage->Store(), path) ||
        (!charactersAsked && !mapdata::ui::mayWriteWithoutCharacters(MapImage->Store(), path, host.layerRows()))) {
        SaveEditedLayers(!keepSavedState);
        return false;
    }
    const app::WaitCursor wait;
    try {
        projectfile::writeProject(MapImage->Store(), path, host);
    } catch (...) {
        // The layers saved before the project file failed stay saved.
        if (keepSavedState)
            MapImage->Store().KeepSavedState();
        ShowMapMessages();
        throw;
    }
    // What the layers' files hold now is their last saved state.
    if (keepSavedState)
        MapImage->Store().KeepSavedState();
    ShowMapMessages();
    return true;
}

// ---------------------------------------------------------------------------
// Reading

bool TTolvane::ReadProject(const QString &path)
{
    WindowProjectHost host(*this);
    const bool read = projectfile::readProject(MapImage->Store(), path, host);
    ShowMapMessages();
    if (!read)
        return false;
    StoreLastProject();
    setWindowTitle(MapImage->Store().ProjectFile());
    return true;
}

bool TTolvane::OpenProject(const QString &path)
{
    // What the reading and the drawing find is told once the map is drawn
    // and painted: told as it was found, it came up over an undrawn map.
    HoldMapMessages();
    TMapVyk &map = *MapImage;
    const auto held = [&map](const std::exception &e) { map.Store().Notices().error(QString::fromUtf8(e.what())); };
    bool read = false;
    try {
        // A file that is no project is reported and named nowhere.
        projectfile::checkProjectFile(path);
        read = ReadProject(path);
    } catch (const std::exception &e) {
        held(e);
    }
    try {
        RebuildLayerList(true);
        if (!map.Store().Project().Layers.empty())
            ShowActiveLayerRow(map.Store().Project().ActiveLayer);
        map.ResetPicture();
        // The status bar's visible size needs the measured picture.
        ShowStatusText(0, 0);
        RedrawMap();
    } catch (const std::exception &e) {
        held(e);
    }
    ReleaseMapMessages();
    return read;
}

void TTolvane::StoreLastProject()
{
    MapFunctions::WriteMachineRegString(productKey(*MapImage), QStringLiteral("LastOpenTvpFile"),
                                        MapImage->Store().ProjectFile());
}

// ---------------------------------------------------------------------------
// Closing, dialogs, copying

bool TTolvane::QuerySaveProject(bool askInAutoMode, bool autoMode, bool deleteWorkFiles)
{
    const std::optional<bool> saved = AskSaveProject(askInAutoMode, autoMode);
    if (!saved)
        return false;
    CloseProjectLayers(*saved, deleteWorkFiles);
    return true;
}

std::optional<bool> TTolvane::AskSaveProject(bool askInAutoMode, bool autoMode)
{
    TMapVyk &map = *MapImage;
    if (map.Store().ProjectFile().isEmpty() && map.Store().Project().Layers.empty())
        return false;
    if ((!autoMode || askInAutoMode) &&
        platform::messageDlg(QStringLiteral("Сохранить проект ") + map.Store().ProjectFile() + FieldsUndoneByNo(),
                             platform::MsgType::Confirmation, platform::mbYesNo) != platform::mrYes)
        return false;
    // Saving without a question comes from "Сохранить как...": with no
    // project name the save would ask for a name again, so only the layers
    // are saved.
    const bool named = !map.Store().ProjectFile().isEmpty();
    const bool ran = app::runCommand([&] {
        if (autoMode && !named)
            SaveEditedLayers();
        else
            SaveProject();
    });
    // A project without a name whose "Сохранить как" was cancelled stays
    // open as it is.
    if (!named && map.Store().ProjectFile().isEmpty() && !autoMode && ran)
        return std::nullopt;
    // A save that did not go through (a full disk: a layer keeps its
    // changes, or the project file was not written) closes nothing: closing
    // as saved would drop the last save's snapshots and the edits that only
    // the open project holds.
    if (!ran || LayersLeftUnsaved()) {
        platform::messageDlg(QStringLiteral("Проект ") + map.Store().ProjectFile() +
                                 QStringLiteral(" не сохранён: не все его файлы удалось записать. Проект остаётся "
                                                "открытым со всеми изменениями."),
                             platform::MsgType::Error, platform::mbOK);
        return std::nullopt;
    }
    return true;
}

QString TTolvane::FieldsUndoneByNo(int layer) const
{
    const MapDataCore &store = MapImage->Store();
    QStringList names;
    for (int row = 0; row < ListLayers->topLevelItemCount(); ++row) {
        const int l = ListLayerIndex(row);
        if (ValidLayer(l) && (layer < 0 || l == layer) && store.TableFieldsChangedSinceSave(l))
            names << store.Project().Layers[static_cast<size_t>(l)].Name.trimmed();
    }
    if (names.isEmpty())
        return {};
    return QStringLiteral("\n\nПоля таблиц слоёв, изменённые в редакторе структуры после сохранения (") +
           names.join(QStringLiteral(", ")) +
           QStringLiteral("), записаны в таблицы сразу; ответ «Нет» вернёт и их к последнему сохранению.");
}

void TTolvane::CloseProjectLayers(bool saved, bool deleteWorkFiles)
{
    TMapVyk &map = *MapImage;
    for (int i = 0; i < static_cast<int>(map.Store().Project().Layers.size()); ++i)
        map.Store().RestoreLayerBackup(i, saved);
    // The project's edits are in its files, or went with "Нет" (each layer's
    // entries left the journal as its files went back): the journal has
    // nothing for a later run to take up.
    map.Store().DiscardJournal();
    // A file that could not be put back is said.
    ShowMapMessages();
    if (deleteWorkFiles)
        for (const char *base : WorkFileBases) {
            deleteFound(platform::joinPath(map.Store().ProgramDir(), QLatin1String(base) + QStringLiteral(".Ado")));
            deleteFound(platform::joinPath(map.Store().WorkDir(), QLatin1String(base) + QStringLiteral(".Lbl")));
        }
}

bool TTolvane::OpenProjectDialog()
{
    const QString name = AskProjectFile();
    return !name.isEmpty() && OpenProject(name);
}

QString TTolvane::AskProjectFile()
{
    platform::FileDialogRequest request = OpenDialog;
    request.kind = platform::FileDialogRequest::Open;
    request.title = QStringLiteral("Открыть Tolvane проект");
    request.filter = QStringLiteral("Tolvane projects (*.tvp)|*.tvp");
    request.defaultExt = QStringLiteral("tvp");
    request.initialDir = MapImage->Store().ProgramDir();
    request.fileName.clear();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return {};
    const QString name = answer.files.first();
    if (!platform::fileExists(name) || platform::ansiUpperCase(name.trimmed()).right(3) != u"TVP")
        return {};
    return name;
}

void TTolvane::SaveProjectAs()
{
    TMapVyk &map = *MapImage;
    platform::FileDialogRequest request = SaveDialog;
    request.kind = platform::FileDialogRequest::Save;
    request.title = QStringLiteral("Сохранить Tolvane проект");
    request.filter = QStringLiteral("Tolvane projects (*.tvp)|*.tvp");
    request.defaultExt = QStringLiteral("tvp");
    request.initialDir = map.Store().ProgramDir();
    request.fileName.clear();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    QString name = answer.files.first().trimmed();
    // A name typed without the extension gets it: only ".tvp" files open
    // as projects.
    if (platform::ansiUpperCase(name).right(4) != u".TVP")
        name += QStringLiteral(".tvp");
    if (platform::fileExists(name) &&
        platform::messageDlg(QStringLiteral("Проект ") + name + QStringLiteral(" уже существует, перезаписать ?"),
                             platform::MsgType::Warning, platform::mbYesNo) != platform::mrYes)
        return;
    // Asked before the layers are closed and copied: "No" leaves the project
    // open as it is.
    if (!mapdata::ui::mayWriteWithoutCharacters(map.Store(), name, WindowProjectHost(*this).layerRows()))
        return;
    // The project goes to the new name as it stands; the project it was
    // read from stays as last saved, its files too. The edits the journal
    // holds are written into the layers' files (their snapshots, the last
    // saved state, stay as they are), the copy takes the files, and the
    // original's files are then put back to their last saved state. Only a
    // layer whose files the copy shares (given by a full path elsewhere, or
    // kept in a data folder the copy has too) keeps its edits in its files,
    // as asked before anything is written.
    std::vector<int> kept;
    QStringList unsavedKept;
    if (!AskProjectCopy(name, kept, unsavedKept))
        return;
    if (!SaveEditedLayers(true)) {
        platform::messageDlg(QStringLiteral("Проект не сохранён в ") + name +
                                 QStringLiteral(": не все изменённые слои удалось сохранить."),
                             platform::MsgType::Error, platform::mbOK);
        return;
    }
    const auto listed = [](const QStringList &files) {
        const qsizetype shown = 20;
        QStringList lines = files.mid(0, shown);
        if (files.size() > shown)
            lines << QStringLiteral("и ещё файлов: ") + QString::number(files.size() - shown);
        return lines.join(u'\n');
    };
    QStringList dataNotCopied, made;
    // A copy given up leaves nothing of itself behind: what it made goes.
    struct GivenUp {
        const QStringList &made;
        bool done = false;
        ~GivenUp()
        {
            if (!done)
                projectfile::removeMade(made);
        }
    } givenUp{made};
    const QStringList notCopied = CopyProjectLayers(map.Store().WorkDir(), name, kept, &dataNotCopied, &made);
    // A copy without its layers' own files (a full disk) is no copy: the
    // open project stays as it is, its unsaved edits with it.
    if (!dataNotCopied.isEmpty()) {
        platform::messageDlg(QStringLiteral("Проект не сохранён в ") + name +
                                 QStringLiteral(": в папку проекта не скопированы файлы его слоёв:\n") +
                                 listed(dataNotCopied) +
                                 QStringLiteral("\nОткрытый проект остался открытым со всеми изменениями."),
                             platform::MsgType::Error, platform::mbOK);
        return;
    }
    // The copy's project file is written before the original's files go
    // back to their last save: a project file that cannot be written (a
    // full disk) leaves the original open with its edits.
    const QString workDir = map.Store().WorkDir();
    if (const QString folder = platform::findExistingPath(projectfile::existingDataFolder(name)); !folder.isEmpty())
        map.Store().SetWorkDir(folder);
    bool written = false;
    try {
        written = WriteProject(name, true, false);
    } catch (...) {
        map.Store().SetWorkDir(workDir);
        throw;
    }
    const QString copyWorkDir = map.Store().WorkDir();
    map.Store().SetWorkDir(workDir);
    if (!written)
        return;
    givenUp.done = true;
    const QString copyFolder = ProjectCopyFolder(name);
    for (int i = 0; i < static_cast<int>(map.Store().Project().Layers.size()); ++i) {
        const projectfile::LayerCopy copy =
            projectfile::layerCopy(map.Store(), map.Store().Project().Layers[static_cast<size_t>(i)]);
        map.Store().RestoreLayerBackup(i, copy.shared || copyInPlace(copy, copyFolder));
    }
    map.Store().SetWorkDir(copyWorkDir);
    ReadProject(name);
    QStringList said;
    if (!notCopied.isEmpty())
        said << QStringLiteral("в папку проекта не скопированы файлы, нужные его слоям:\n") + listed(notCopied);
    if (!unsavedKept.isEmpty())
        said << QStringLiteral("несохранённые изменения слоёв, оставленных в папке копии прежними, в копию не вошли: ") +
                    unsavedKept.join(QStringLiteral(", "));
    if (!said.isEmpty())
        platform::messageDlg(QStringLiteral("Проект сохранён в ") + name + QStringLiteral(", но ") +
                                 said.join(QStringLiteral(";\n")),
                             platform::MsgType::Warning, platform::mbOK);
}

QString TTolvane::ProjectCopyFolder(const QString &projectPath) const
{
    QString path = projectPath;
    if (!path.isEmpty() && platform::isPathSeparator(path.back()))
        path.chop(1);
    const QString folder = projectfile::existingDataFolder(path);
    if (const QString dir = platform::findExistingPath(folder); !dir.isEmpty() && QFileInfo(dir).isDir())
        return dir;
    return folder;
}

bool TTolvane::AskProjectCopy(const QString &projectPath, std::vector<int> &kept, QStringList &unsavedKept)
{
    TMapVyk &map = *MapImage;
    const QString folder = ProjectCopyFolder(projectPath);
    // Saved under its own name the project is not copied: it is saved.
    const bool itself = sameFile(projectPath, map.Store().ProjectFile());
    QStringList shared;
    for (int row = 0; row < ListLayers->topLevelItemCount(); ++row) {
        const int index = ListLayerIndex(row);
        if (!ValidLayer(index))
            continue;
        const TMapLayer &layer = map.Store().Project().Layers[static_cast<size_t>(index)];
        const projectfile::LayerCopy copy = projectfile::layerCopy(map.Store(), layer);
        const bool changed = map.Store().LayerChangedSinceSave(index);
        if (copy.shared || copyInPlace(copy, folder)) {
            if (changed && !itself)
                shared << layer.FileName.trimmed();
            continue;
        }
        if (copy.layerFiles.empty())
            continue;
        const QString target = platform::joinPath(folder, copy.layerFiles.front().relative);
        if (!platform::fileExists(target))
            continue;
        // A layer with changes not yet saved is not left out without a word:
        // "Нет" keeps the file found there, and the changes stay behind.
        const int answer = platform::messageDlg(
            QStringLiteral("Слой ") + target + QStringLiteral(" уже существует, перезаписать ?") +
                (changed ? QStringLiteral("\n(\"Нет\" оставит в копии найденный там слой без несохранённых изменений "
                                          "этого слоя, \"Отмена\" не сохранит проект.)")
                         : QString()),
            platform::MsgType::Warning, changed ? platform::mbYesNoCancel : platform::mbYesNo);
        if (answer == platform::mrYes)
            continue;
        if (answer != platform::mrNo)
            return false;
        kept.push_back(index);
        if (changed)
            unsavedKept << layer.FileName.trimmed();
    }
    if (!shared.isEmpty() &&
        platform::messageDlg(QStringLiteral("Слои, заданные полным путём или лежащие в папке данных, которую копия делит с "
                                            "проектом, останутся общими для проекта и его копии: их несохранённые "
                                            "изменения будут записаны в их файлы, и исходный проект тоже увидит их:\n") +
                                 shared.join(u'\n') + QStringLiteral("\nПродолжить?"),
                             platform::MsgType::Confirmation, platform::mbYesNo) != platform::mrYes)
        return false;
    return true;
}

QStringList TTolvane::CopyProjectLayers(const QString &sourceFolder, const QString &projectPath,
                                        const std::vector<int> &kept, QStringList *dataNotCopied, QStringList *made)
{
    TMapVyk &map = *MapImage;
    const QString folder = ProjectCopyFolder(projectPath);
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkdir(folder))
            throw ProjectFileError(QStringLiteral("Невозможно создать папку") + folder);
        if (made)
            *made << folder;
    }
    if (!QFileInfo(folder).isDir())
        return {};
    // The files are found from the folder copied from.
    const QString workDir = map.Store().WorkDir();
    map.Store().SetWorkDir(sourceFolder);
    struct Restore {
        MapDataCore &store;
        QString folder;
        ~Restore() { store.SetWorkDir(folder); }
    } restore{map.Store(), workDir};

    QStringList failed;
    for (int row = 0; row < ListLayers->topLevelItemCount(); ++row) {
        const int index = ListLayerIndex(row);
        if (!ValidLayer(index) || std::find(kept.begin(), kept.end(), index) != kept.end())
            continue;
        const TMapLayer &layer = map.Store().Project().Layers[static_cast<size_t>(index)];
        projectfile::LayerCopy copy = projectfile::layerCopy(map.Store(), layer);
        // A layer given by a full path elsewhere keeps pointing at its files;
        // the pictures its records name in the data folder go along all the same.
        if (copyInPlace(copy, folder))
            continue;
        // The files that hold the layer's data and its edits (those its
        // snapshots keep) apart from the rest (projection, pictures): the
        // snapshots keep the ".prj" too, but a copy without it is still the
        // layer's data, and its missing ".prj" is said as a picture's is.
        std::vector<projectfile::FileToCopy> data, other;
        for (const projectfile::FileToCopy &f : copy.layerFiles) {
            const QString ext = QFileInfo(f.relative).suffix();
            const bool held = ext.compare(u"prj", Qt::CaseInsensitive) != 0 &&
                              std::any_of(mapdata::layerfiles::SnapshotExts.begin(), mapdata::layerfiles::SnapshotExts.end(),
                                          [&](const char *e) { return ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; });
            (held ? data : other).push_back(f);
        }
        const QStringList dataFailed = projectfile::copyFilesInto(data, folder, made);
        if (dataNotCopied)
            *dataNotCopied << dataFailed;
        failed << dataFailed << projectfile::copyFilesInto(other, folder, made)
               << projectfile::copyFilesInto(copy.pictures, folder, made);
        for (const QString &missing : copy.missing)
            failed << missing + QStringLiteral(" - файл не найден");
    }
    return failed;
}

void TTolvane::ClearProject()
{
    TMapVyk &map = *MapImage;
    map.Store().Project().Layers.clear();
    map.Store().Project().ActiveLayer = 0;
    map.ClearSelection();
    map.Store().SetProjectFile(QString());
    map.Store().SetProjectLosses({});
    map.Store().SetWorkDir(MapFunctions::ReadMachineRegString(productKey(map), QStringLiteral("TempDir"), QString()));
    // As at creation: no work folder set means the current folder.
    if (map.Store().WorkDir().isEmpty())
        map.Store().SetWorkDir(QDir::currentPath());
    setWindowTitle(QStringLiteral("NoName.tvp"));
    RebuildLayerList(true);
    ShowActiveLayerRow(0);
}

// ---------------------------------------------------------------------------
// Commands

void TTolvane::SaveProject()
{
    if (MapImage->Store().ProjectFile().isEmpty()) {
        SaveProjectAs();
        return;
    }
    // The map shows what the files hold once saved: an object whose row
    // was deleted (SQL, a grid) leaves the map with the save.
    const quint64 saved = FLayersSaved;
    try {
        WriteProject(MapImage->Store().ProjectFile());
    } catch (...) {
        // Layers saved before the project file failed are saved all the same.
        if (FLayersSaved != saved)
            RedrawMap();
        throw;
    }
    if (FLayersSaved != saved)
        RedrawMap();
}

void TTolvane::nFileNewClick()
{
    app::runCommand([this] {
        if (!QuerySaveProject(false, false, false))
            return;
        ClearProject();
        MapImage->ResetPicture();
        RedrawMap();
        SaveProjectAs();
    });
}

void TTolvane::nFileOpenClick()
{
    app::runCommand([this] {
        TMapVyk &map = *MapImage;
        const bool hadProject = !map.Store().ProjectFile().isEmpty() || !map.Store().Project().Layers.empty();
        // The file first: a user who cancels the dialog, or chooses a file
        // that is no project (refused by the check), stays in the open
        // project with its edits, and is asked nothing about saving it.
        const QString name = AskProjectFile();
        if (name.isEmpty())
            return;
        projectfile::checkProjectFile(name);
        const std::optional<bool> saved = AskSaveProject(false, false);
        if (!saved)
            return;
        // The layers of the previous project are closed (their files
        // restored unless saved): they must not stay in the table.
        CloseProjectLayers(*saved, false);
        if (hadProject)
            ClearProject();
        OpenProject(name);
    });
}

void TTolvane::nFileSaveClick()
{
    app::runCommand([this] { SaveProject(); });
}

void TTolvane::nFileSaveAsClick()
{
    // What reading the copy back finds is told over the drawn copy, as for
    // an opened project.
    HoldMapMessages();
    if (app::runCommand([this] { SaveProjectAs(); }))
        RedrawMap();
    ReleaseMapMessages();
}

void TTolvane::tbOpenProjectClick()
{
    nFileOpenClick();
}

void TTolvane::tbSaveProjectClick()
{
    nFileSaveClick();
}
