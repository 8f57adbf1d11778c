#pragma once
// The names of a layer's files. A layer is named by its ".Shp" (the
// project's FileName); its index, attribute table, label files and snapshot
// copies take a base of that name with their own extensions. Two rules for
// the base stand side by side, each where the program has always used it,
// and they differ for a file name with more than one dot ("a.b.shp"):
//   baseName      "a.b": the file name part loses its last extension;
//   firstDotBase  "a":   the file name part is cut at its first dot.
// Under both, a dot in a folder's name belongs to the folder.

#include <QString>

#include <array>

namespace mapdata::layerfiles {

// A layer's three files, in the order every reader and writer keeps them:
// records, index, table. In lower case, as they are written: other programs
// find a shapefile's companions only by all-lower or all-upper extensions,
// while our own lookups ignore case.
inline constexpr std::array<const char *, 3> TripleExts = {".shp", ".shx", ".dbf"};
// The files a layer's snapshot copies are taken of, as the copies spell
// them ("roads.Shp.001"): the three files, the placed labels, then what
// edits write beside them (label shifts, field descriptions, memo texts, the
// projection a conversion of the coordinates writes).
inline constexpr std::array<const char *, 8> SnapshotExts = {"Shp", "Shx", "Dbf", "Lbl", "Shl", "Dfn", "Dbt", "Prj"};
// The kinds an older version's snapshot sets hold (their markers do not
// list the kinds they cover): a kind past these is neither put back nor
// taken away by such a set.
inline constexpr std::size_t OlderSnapshotKinds = 7;
// SnapshotExts[k] for k from this on names a file the program's edits may
// make: one that was not there at the last snapshot goes when the layer's
// files are put back.
inline constexpr std::size_t FirstMadeByEdits = 4;
// The files beside a layer that belong to it besides the three: the label
// files and the description of its table.
inline constexpr std::array<const char *, 3> CompanionExts = {"Lbl", "Shl", "dfn"};

// The name without the extension of its file name part: "maps/a.b.shp" is
// "maps/a.b", "~/.maps/roads" stays as it is.
QString baseName(const QString &fileName);
// The base of a name the user chose for a layer's files: without ".shp" (in
// any letter case) when it ends so, whole otherwise: "Уч.5 границы" typed
// without the extension names "Уч.5 границы.shp", not "Уч.shp".
QString chosenBase(const QString &fileName);
// baseName of the trimmed name, in the work folder when the name is relative
// (platform::resolveIn): the base of a layer's files as the layer store
// opens them.
QString baseIn(const QString &workDir, const QString &fileName);
// The name with its file name part cut at the first dot: "maps/a.b.shp" is
// "maps/a".
QString firstDotBase(const QString &fileName);
// The attribute table named after a layer file: baseName + ".Dbf".
QString tableName(const QString &fileName);
// A label file of the layer file (ext ".Lbl", ".Shl", ".Lbt"): baseName of
// the trimmed name + ext, in the work folder when the name is relative; the
// firstDotBase name instead when only that file is there (older versions
// named the label files of "a.b.shp" "a.Lbl").
QString labelFileIn(const QString &workDir, const QString &fileName, const QString &ext);

} // namespace mapdata::layerfiles
