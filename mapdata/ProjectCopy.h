#pragma once
// What a project's layers take along when the project is saved under another
// name: the files in its data folder that the copy needs to draw what the
// project draws. A layer's files are found as the project reader and the
// layer opener find them, and its pictures as the drawing finds them (in the
// data folder by their stored name, else by their bare name there), so that
// the copy finds each where its data folder puts it. A file given by a full
// path elsewhere stays where it is: the copy names it as the project does,
// and it still draws.

#include <QString>
#include <QStringList>

#include <vector>

class MapDataCore;
struct TMapLayer;

namespace projectfile {

// One file to take along: where it is, and its place in a data folder.
struct FileToCopy {
    QString source;     // the file as the disk spells it
    QString relative;   // "roads.shp", "sheets/5310-1.tiff"
};

struct LayerCopy {
    // The layer's own files lie in the data folder: its three files, its
    // label files, its table's description and every file beside it of its
    // base name with one extension more (a projection, a code page, another
    // program's index). Empty when the layer is given by a full path
    // elsewhere, or its files are missing.
    std::vector<FileToCopy> layerFiles;
    // For a layer of raster objects: each picture its records name that the
    // drawing finds through the data folder, with the picture's world and
    // registration files beside it.
    std::vector<FileToCopy> pictures;
    // The pictures named and found nowhere, with the layer
    // ("5310-1.tiff (слой «Планшеты»)").
    QStringList missing;
    // The layer is given by a full path elsewhere: the copy names the same
    // files, so what the copy holds of it the original holds too.
    bool shared = false;
};

// What the layer takes along from the core's data folder (its work folder).
LayerCopy layerCopy(const MapDataCore &core, const TMapLayer &layer);

// Copies the files into the folder at their places, making the folders they
// need and replacing files of the same names; a file that is itself its
// target is left alone. The files not copied, one line each ("roads.dbf -
// ошибка копирования"); the others are copied all the same. `made` gets the
// files and folders the copy made where there were none (for a copy given
// up: removeMade).
QStringList copyFilesInto(const std::vector<FileToCopy> &files, const QString &folder, QStringList *made = nullptr);
// Removes what a copy made (copyFilesInto's `made`), the last made first: a
// folder only when it is empty by then. Files it replaced are not touched.
void removeMade(const QStringList &made);

} // namespace projectfile
