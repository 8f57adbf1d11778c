#pragma once
// The project file (".tvp"): the value forms, the keys of a layer block with
// its legend and label blocks, the names the writer and reader work with, and
// the writer and reader of the whole file. They need no window: what they need
// of the project's viewer (its view and switches, the layer list, opening a
// layer) goes through a ProjectHost, which the map window implements
// (FTolvaneProject.cpp) and so can a program that draws a project.
//
// The text is Windows-1251 with CR LF line ends, one "key=value" pair per
// line; a file a text editor saved in UTF-8 (with or without the byte-order
// mark) is read as well, and written back in the system's own form. The reader splits a line at its first "=", trims blanks and control
// characters from both sides and compares keys case-sensitively.

#include "mapdata/MapTypes.h"

#include <QByteArray>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

class MapDataCore;

namespace projectfile {

// An error of reading or writing a project; the command that called shows
// its message. what() is UTF-8.
class ProjectFileError : public std::runtime_error {
public:
    explicit ProjectFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// ---- value forms ----

// "True" or "False".
QString boolText(bool value);
// True for "True" and "1", false for anything else.
bool readBool(QStringView value);
// The general float text (15 significant digits, the current decimal
// separator).
QString realText(double value);
// Read with either separator; an empty or malformed number gives the default.
double readReal(QStringView value, double defaultValue = 0);
// Read tolerantly and rounded; an empty or malformed number, and one beyond
// the 32-bit range, gives 0.
std::int32_t readInt(QStringView value);
// A text field of at most 255 characters keeps its first 255.
QString readShort(QStringView value);

// ---- layer blocks ----

// The lines of the block of one layer: an empty line, "Layer=" + number, "{",
// the layer keys indented by three blanks, the legend block when the layer
// has legend entries, the label block when it has labels (removed labels are
// left out and the others numbered without gaps), "}".
void writeLayerBlock(QStringList &lines, const TMapLayer &layer, int number);

// Applies one key of a layer block to the layer; false for a key the block
// does not know (skipped). "Number" is not applied: the reader numbers the
// layer by its block. "Legend", "Label" and "Lable" open nested blocks and
// are handled by readLayerBlock.
bool applyLayerKey(TMapLayer &layer, QStringView key, QStringView value);
bool applyLegendKey(TLegend &legend, QStringView key, QStringView value);
bool applyLabelKey(TMapLabel &label, QStringView key, QStringView value);

// Reads the lines of a layer block that follow its "Layer=" line, from `pos`
// up to the first line that contains "}" (or the end of the lines): the keys
// of the layer and its nested legend and label blocks. Returns the position
// after that line. A "Layer=" line ends the block too, its "}" missing: the
// position is then that line's, left for the next block. closed (when given)
// tells whether the block and each nested block had its "}", rather than
// being cut short by the next block or the end of the lines.
qsizetype readLayerBlock(const QStringList &lines, qsizetype pos, TMapLayer &layer, bool *closed = nullptr);

// ---- names ----

// The data folder of a project: its folder followed by its file name without
// its extension ("Участок 7.1.tvp": "Участок 7.1", its own, not the folder
// "Участок 7" of every project whose name begins so).
QString dataFolder(const QString &projectPath);
// The data folder a project's layers are in: dataFolder, or, for a project
// file already there without such a folder but with the one older versions
// gave it (the file name up to its first "."), that one; dataFolder
// otherwise (a project not yet saved has its own).
QString existingDataFolder(const QString &projectPath);
// The backup of a project: its name with the extension of the file name
// replaced by ".bak" (a dot in a folder name is no extension).
QString backupName(const QString &projectPath);
// The name a project is written under before it replaces the file.
QString tempName(const QString &projectPath);

// The whole text as the file holds it: Windows-1251, CR LF after every line.
QByteArray encodeLines(const QStringList &lines);
// The lines of a file's bytes (CR LF, LF or CR).
QStringList decodeLines(const QByteArray &bytes);

// How the text of a project file was read.
enum class ProjectTextForm {
    Windows1251,
    Utf8,        // UTF-8 without the byte-order mark
    Utf8Marked,  // after the UTF-8 byte-order mark
};
// (Windows-1251 text after a byte-order mark is Windows1251.)
// The lines of a project file: UTF-8 when the bytes are UTF-8 and begin
// with its byte-order mark (no part of the first line) or hold bytes above
// 0x7F (Windows-1251 text of Cyrillic letters practically never is UTF-8),
// else Windows-1251 (after such a mark too: a tool put it before the
// system's own text).
QStringList decodeProjectLines(const QByteArray &bytes, ProjectTextForm *form = nullptr);

// The characters of the texts a project writes that Windows-1251 lacks
// (written each as "?"), one line for each key that holds some ("слой 2
// «Улицы», Name: ә"), at most `listed` lines, `more` counting the others;
// the layers are those of `rows` (layer-table indexes, as the writer takes
// them).
QStringList charactersNotWritten(const MapDataCore &core, const std::vector<int> &rows, qsizetype listed,
                                 qsizetype &more);

// ---- the whole file ----

// The version written in the header when the core names none.
inline constexpr char16_t ProgramVersion[] = u"2.2.0.2";

// The top-level switches, as the file names them, in writing order: the map
// control's panel switches (written before the view) and the checked menu
// items of the map window (after it).
inline constexpr const char *PanelSwitchKeys[] = {
    "ZoomPanel", "PickPanel", "SelectPanel", "PointPanel", "MarkPanel",      "TextPanel",
    "SymbolPanel", "MapPanel", "InformPanel", "ShowMarks", "ShowNamePoints",
};
inline constexpr const char *MenuSwitchKeys[] = {
    "SnapPoint",   "SnapLine",    "PointAutoIns",   "PointAutoDel",   "ShowVykAll",
    "ShowVykMark", "ShowVykActive", "ShowVykPassive", "ShowVykDelete", "ShowVykOther",
};

// The top level of a project beside its layers: the view's centre and scale
// (the scale denominator; 0 for none) and the switches by key. The writer
// takes every value; a line read gives the one value it holds.
struct ProjectView {
    std::optional<double> CenterX, CenterY, Scale;
    std::map<QString, bool> Switches;
};

// What the writer and the reader need of the project's viewer.
class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    // ---- writing ----
    // Saves the modified layers; called before the file is written.
    virtual void saveEditedLayers() {}
    // The view and every switch.
    virtual ProjectView projectView() = 0;
    // The layer-table index of each row of the layer list, in order: the
    // layers written, in that order (a row whose index lies outside the table
    // is passed over).
    virtual std::vector<int> layerRows() = 0;
    // The row written as "ActiveLayer"; none writes no such line.
    virtual std::optional<int> activeRow() = 0;

    // ---- reading ----
    // The layer table was emptied for the project being read (the selection
    // and the list of layers go with it).
    virtual void readingStarted() {}
    // A top-level line set a value of the view.
    virtual void applyProjectView(const ProjectView &view) = 0;
    // Opens the layer of a block just read at that table index.
    virtual void openLayer(const QString &fileName, int index) = 0;
    // The part of the file read so far, 0 to 1.
    virtual void readingProgress(double) {}
    // The reading ended, by the end of the file or by an error: the list of
    // layers shows the layers read so far.
    virtual void readingEnded() {}
};

// What the file at path held that the open project's reading left out (a
// layer block passed over, lines of binary data: MapDataCore::
// ProjectLosses), for the user; empty unless path is the file the project
// was read from. Writing there loses it: the window asks first.
QStringList lossesWritingOver(const MapDataCore &core, const QString &path);

// Writes the project under path: the modified layers are saved, the file is
// written whole under tempName(path) and then takes the name, the old file
// becoming backupName(path). The tables are left to the layers' saves (which
// pack them, numbering "ID" anew where it numbers the rows). Written over the file the project was read from, the project has no
// losses any more. Raises ProjectFileError (the old file and its backup
// untouched) when the file cannot be written.
void writeProject(MapDataCore &core, const QString &path, ProjectHost &host);

// Reads the project at path (found without regard to case) into the core:
// the layer table is emptied and filled from the blocks, each layer opened
// through the host as its block ends; the data folder becomes the current
// folder and FWorkDir, the path FProjectFile. What the file holds that the
// project cannot take is said (Notices) and kept as the project's losses: a
// second block of a layer number read already (the first one fills the
// record), a block whose number no record has, lines of binary data (passed
// over wherever they stand), a block cut before its file name, the lines an
// error left unread. False, with nothing changed, when no file of that name
// exists. A file that does not begin with the
// header "!Tolvane v." (in any letter case, after blanks or a byte-order
// mark) is no project: ProjectFileError, with nothing changed.
// An error while reading goes on to the caller after the host was told the
// reading ended; the layers read so far stay open.
bool readProject(MapDataCore &core, const QString &path, ProjectHost &host);

// Raises the reader's ProjectFileError when the file at path exists but does
// not begin with the project header; a command checks the file it was given
// before it closes the open project.
void checkProjectFile(const QString &path);

} // namespace projectfile
