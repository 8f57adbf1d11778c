#pragma once
// The map data core: the open project with its layer table, the folders, the
// object template, the edit-journal counters and the per-layer projection,
// with the operations on layer files that the map control offers. It holds no
// widgets; the map control has one (MapControlCore::Store).

#include "mapdata/BulkBuffer.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/FileOps.h"
#include "mapdata/KeptFile.h"
#include "mapdata/MapServices.h"
#include "mapdata/MapTypes.h"
#include "mapdata/MapView.h"
#include "mapdata/Measurements.h"
#include "mapdata/Notices.h"
#include "mapdata/ReadFaults.h"
#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"
#include "mapdata/ShpRecords.h"
#include "mapdata/TextBoxes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace in4 {
struct Parcel;
}

namespace jrn {
struct Entry;
}

// One change for MapDataCore::JournalObjects: the object, the place of its
// version before, the style a text or symbol record is written with (null:
// the object template) and, on return, the place of its new version.
struct TJournalItem {
    int Layer = 0;
    int Index = 0;
    std::int32_t PreviousOffset = 0;
    std::int32_t PreviousLength = 0;
    const TTextRecord *Style = nullptr;
    std::int32_t NewOffset = 0;
    std::int32_t NewLength = 0;
};

// The new versions of a batch of changes laid out as "updates.mhp" takes them
// (the file header, then each record at an even place), built while the
// changes are computed (MapDataCore::AddJournalRecord), so that no object
// keeps its decoded shape until the batch is written.
struct TJournalRecords {
    TJournalRecords();
    mapdata::BulkBuffer Bytes;
    // Per item: the record's place in words from the first record and its
    // content length in words; Offset -1 for an object of a layer without
    // records.
    struct Place {
        std::int32_t Offset = -1;
        std::int32_t Length = 0;
    };
    std::vector<Place> Places;
};

// The state of an open record stream over one layer (a local of the caller).
// The handles are the files the core keeps open for the layer and the journal.
struct TLayerStream {
    std::shared_ptr<mapdata::KeptFile> ShpHandle;       // the layer's ".Shp"; null when not open
    std::shared_ptr<mapdata::KeptFile> SecondHandle;    // never opened by the readers
    std::shared_ptr<mapdata::KeptFile> JrnHandle;       // "updates.mhp" when it exists
    shp::FileHeader Header;                             // its shape type decides the reading
    shp::RasterRecordHead RasterHead;
    shp::PolyRecordHead PolyHead;
    shp::PointRecord PointRec;
    TTextRecord TextHead;
    std::vector<std::int32_t> PartStarts;               // of the current poly or text record

    // The content of the current record (read once, never past its end), the
    // place of its next point and how many points are left.
    QByteArray Record;
    qint64 NextPoint = 0;
    int PointSize = 0;
    std::int32_t PointsLeft = 0;
    TShpPoint PointValue;                               // the point of a point record
};

// The projection definition of a layer: its full text when VykProject is set,
// followed, when Transform is set, by the pieces built from its fields (each
// only when not empty or not 0). Empty when the layer has no projection.
QString layerProjectionDefinition(const TMapLayer &layer);
// The pieces of a definition built from fields: " +proj=", " +ellps=",
// " +lon_0=", " +lat_0=" with their trimmed texts when not empty (a decimal
// comma of the angle as a point), " +k=", " +x_0=", " +y_0=" with their
// numbers (decimal point) when not 0.
QString projectionPieces(const QString &projection, const QString &ellipsoid, const QString &longitude,
                         const QString &latitude, double k, double x0, double y0);

class MapDataCore;

namespace mapdata {
// The content of the record whose header lies at word offset `offsetWords`
// of a kept file: as long as the larger of the lengths stated by the table
// and by the record's own header, and never past the end of the file. The
// view lasts until the file's next read.
QByteArrayView recordContent(KeptFile &file, qint64 offsetWords, qint64 tableLengthBytes);

// Whether the journal holds the object's current version. The journal's
// writer places records after its header (word places from 50 on) and 0
// stands for "the layer file"; a value below 1 (a damaged journal entry put
// back by undo or redo) is the layer file's too.
inline bool journalHolds(const TMapObject &obj) { return obj.JrnOffset > 0; }

// Where a stored version of an object lies: the file, the word offset of its
// record header and the content length its table gives.
struct StoredRecord {
    KeptFile *file = nullptr;  // null: no record to read
    qint64 offsetWords = 0;
    qint64 lengthBytes = 0;
    bool journal = false;      // the journal's version
    // The byte where the content begins.
    qint64 contentPos() const { return 2 * offsetWords + shp::RecordHeaderSize; }
    // The content, as recordContent gives it (empty without a file).
    QByteArrayView content() const;
};
// The object's current version among the files given: the journal's when the
// journal holds one and is there, else the layer file's.
StoredRecord storedRecord(const TMapObject &obj, KeptFile *layerFile, KeptFile *journal);

// A reader of one layer's records with files of its own: its own handles on
// the layer file and the journal, and its own windows, so that a job in
// another thread reads the layer while the store's kept files serve the
// rest. The store makes it (MapDataCore::Reader); one thread reads through
// it at a time, while no writer changes the layer.
class LayerReader {
public:
    // The object's current version, as MapDataCore::Record finds it.
    StoredRecord record(const TMapObject &obj) { return storedRecord(obj, &layer_, journal_.ready() ? &journal_ : nullptr); }
    KeptFile &layerFile() { return layer_; }

private:
    friend class ::MapDataCore;
    KeptFile layer_, journal_;
};
}

// What opening a layer found in its files (MapDataCore::OpenLayerFiles).
struct TLayerCheck {
    bool Found = false;            // the ".Shp" and ".Shx" were found and opened
    bool Read = false;             // the index header was read: the tables are built
    std::int32_t ShapeType = 0;    // of the index header, or of the ".Shp" header where they differ
    // An index header that says another type than the ".Shp" header.
    bool IndexTypeDiffers = false;
    std::int32_t IndexType = 0;
    qint64 Entries = 0;            // whole index entries: the objects
    // The files as found (or, missing, as looked for) and their sizes.
    QString ShpPath, ShxPath;
    qint64 ShpSize = 0, ShxSize = 0;
    // Why the files could not be read (Read false).
    enum OpenFault {
        NoOpenFault,
        ShpMissing,
        ShxMissing,
        ShpUnreadable,
        ShxUnreadable,
        IndexHeaderShort,  // the index is shorter than its header (ShxSize bytes)
        IndexNotAnIndex,   // the index's file code (IndexCode) is not that of an index
    };
    OpenFault Fault = NoOpenFault;
    std::int32_t IndexCode = 0;
    // Damage: the index ends inside an entry, or an entry names bytes that
    // the ".Shp" does not hold (a file cut short).
    bool IndexCut = false;
    bool RecordsOutside = false;
    // Of those entries (objects counted from 1): the ones that end beyond
    // the ".Shp" (it was cut), and the ones that name a place no record of
    // theirs can have (inside the header, a negative length, within another
    // entry's record: the index is damaged).
    qint64 BeyondEnd = 0, FirstBeyondEnd = 0, LastBeyondEnd = 0;
    qint64 Misplaced = 0, FirstMisplaced = 0;
    // The attribute table against its file and the objects: row k belongs to
    // object k, so the rows must be as many as the objects.
    enum TableState {
        TableFits,         // as many rows as objects (or no table: writers refuse the layer)
        TableUnreadable,   // no dBase header
        TableHeaderShort,  // the header's length ends before its field descriptions do
        TableNoFields,     // the header describes no field
        TableRecordLength, // the header's row length is not that of its fields, and puts
                           // the rows out of place (other than one row per object)
        TableHeaderOver,   // the header counts more rows than the file holds; those
                           // it holds are the objects' rows, and the count is taken from the file
        TableHeaderUnder,  // the file holds rows beyond the header's count
        TableRowsDiffer,   // the rows are more or fewer than the objects
    };
    TableState Table = TableFits;
    qint64 HeaderRows = 0, FileRows = 0;
    qint64 HeaderLength = 0, DescribedLength = 0;   // of the table's header, in bytes
    qint64 RecordLength = 0, FieldsLength = 0;      // of a row: the header's, and its fields' with the mark
    // A ".cpg" beside the table that names a code page the engine does not
    // know (its file and the name; empty otherwise): the texts are read as
    // Windows-1251.
    QString TablePath, UnknownCodePageFile, UnknownCodePage;
    // What the table's texts said of its ".cpg" (platform::db::tableCodePage):
    // the code page it names and the one the texts are read in when they
    // contradict it (CodePageFile not empty), or the rows of a UTF-8 table
    // that are not UTF-8.
    QString CodePageFile, CodePageNamed, CodePageRead;
    qint64 RowsNotUtf8 = 0, FirstRowNotUtf8 = 0;

    bool damaged() const { return IndexCut || RecordsOutside; }
    // Whether the layer must be opened read-only.
    bool readOnly() const
    {
        return damaged() || Table == TableUnreadable || Table == TableHeaderShort || Table == TableNoFields ||
               Table == TableRecordLength || Table == TableHeaderUnder || Table == TableRowsDiffer;
    }
};

// The messages that report what opening the layer of that name found.
QStringList layerCheckMessages(const TLayerCheck &check, const QString &name);
// "Ошибка открытия слоя ..." for a layer whose files could not be read,
// with the file and what is wrong with it.
QString layerOpenFailureMessage(const TLayerCheck &check, const QString &name);
// What is wrong with the layer's attribute table, as opening says it
// ("Таблица слоя ... повреждена: ..."); empty for a table that fits or a
// table state that needs no word.
QString layerTableFault(const TLayerCheck &check, const QString &name);
// Checks the attribute table (its full path; empty: none) against its file
// and against check.Entries objects, as opening a layer does: sets Table,
// HeaderRows, FileRows, HeaderLength and DescribedLength of the check.
void checkLayerTable(const QString &dbfName, TLayerCheck &check);
// "... слой открыт только для чтения !" for a layer whose snapshots failed.
QString snapshotFailureMessage(const QString &name);

namespace objectblock {
struct Object;
}

namespace mapdata {
struct Box;
}

namespace platform::db {
class Table;
}

class MapDataCore {
public:
    MapDataCore();
    virtual ~MapDataCore();
    MapDataCore(const MapDataCore &) = delete;
    MapDataCore &operator=(const MapDataCore &) = delete;

    // ---- services installed by the owner (null: none) ----
    void setProjectionLibrary(ILayerProjection *library) { FProjectionLibrary = library; }
    // Whether layers are shown through their projections (a library was installed).
    bool HasProjectionLibrary() const { return FProjectionLibrary != nullptr; }
    // The layout of text and symbol objects (null: the store's own).
    void setTextBoxes(mapdata::TextBoxes *boxes) { FTextLayout = boxes; }

    // ---- layer file names ----
    // The base of a layer's files: FileName without the extension of its file
    // name part, in the work folder when FileName has no folder.
    QString LayerBaseName(const QString &fileName) const;
    // base + suffix + ".Shp"/".Shx"/".Dbf"; suffix "", "~" or "`".
    void GetLayerFileNames(const QString &fileName, const QString &suffix, QString &shp, QString &shx,
                           QString &dbf) const;
    void GetLayerShapeNames(const QString &fileName, const QString &suffix, QString &shp, QString &shx) const;
    void GetLayerShpName(const QString &fileName, const QString &suffix, QString &shp) const;
    // "updates.mhp" of the work folder.
    const QString &JournalShpName() const { return FJournalShpName; }

    // ---- snapshot copies ----
    // Copies the layer's files (mapdata::layerfiles::SnapshotExts: the three,
    // the labels, and what edits write beside them) that exist onto their
    // snapshot names ("roads.Shp.001" ...), made anew when makeNames. Taken
    // when the layer opens and refreshed by every save (without makeNames:
    // only files that differ from their snapshots are copied), so that the
    // snapshots are the last saved state. False when a file that exists
    // could not be copied: on a refresh the snapshot is then marked stale
    // (TMapLayer::SnapshotsStale) and a message says so.
    bool BackupLayer(int layer, bool makeNames);
    // What every layer's files now hold becomes its last saved state (a
    // project save: attributes, structure, label shifts and objects added
    // are written into the files as made): BackupLayer for each layer
    // without unsaved object changes, which keeps its last saved state.
    // A snapshot that could not be written is said (Notices) and is never
    // put back over the saved file.
    void KeepSavedState();
    // Deletes the snapshot copies of the layer's files that no layer of the
    // project names (left by a run that ended abnormally): only files named
    // as its snapshots are ("roads.Shp.001", "roads.Lbl.012" ...).
    void RemoveStaleSnapshots(int layer);
    // Snapshots of the layer's files that a run which ended abnormally (a
    // kill, a power cut) left behind hold its last saved state; when the
    // files differ from them, that run's changes were never saved. The
    // newest whole set (its marker says so; a set of an older version, when
    // its records, index and table are of one state) then becomes the
    // layer's snapshots (Adopted), the files stay as they are, and `message`
    // says so: a save keeps those changes, closing without saving puts the
    // last save back. A set that was being put back ("Нет" stopped half
    // way), or a whole set beside layer files of two states, is put back
    // (PutBack, said: the files are to be read again). None, the sets going
    // with the other stale ones, when
    // there is none, it equals the files, or no set is whole while the
    // files agree (said); Unsettled, everything kept, when no set can put
    // right files of two states: the layer opens read-only.
    enum class StaleSnapshots { None, Adopted, PutBack, Unsettled };
    StaleSnapshots AdoptStaleSnapshots(int layer, QString &message);
    // Unless keep, puts the snapshots back over the files (a file an edit
    // made since they were taken goes); then deletes them and forgets their
    // names: the layer is closed.
    void RestoreLayerBackup(int layer, bool keep);
    // Whether the layer differs from its last saved state: objects the
    // journal holds, or files that differ from their snapshots (attributes,
    // label shifts and objects added are written into the files as made).
    bool LayerChangedSinceSave(int layer) const;
    // Whether the fields of the layer's table (names, types, sizes, order)
    // differ from those of its last saved state: the table structure editor
    // changed them, and "Нет" puts the table back as it was saved.
    bool TableFieldsChangedSinceSave(int layer) const;
    // A layer without changes of its objects whose table was written since
    // its last save (an SQL statement, a grid, the table editor) with rows
    // marked deleted or rows no object has is marked changed
    // (ObjectsDeleted): its next save takes
    // an object whose row went together with the row, and refuses, saying
    // so, rows no object has; "Нет" puts the rows back. True when it marked.
    bool NoteTableRows(int layer);

    // ---- opening a layer, object table and extents ----
    // Appends a layer to the project, makes it the active one and gives it
    // the pen, font and switches every new layer starts with.
    TMapLayer &AppendNewLayer();
    // Opens the layer of the file at that table index, or (newLayer) a new
    // layer appended for the file with the defaults of its shape type: a
    // save that a stopped run left half done is put right, the files are
    // read (OpenLayerFiles), stale snapshots go and the layer's are taken,
    // and what opening found is left as messages (Notices). A damaged layer, or one
    // whose snapshots failed, opens read-only. False when the files could
    // not be read.
    //
    // Files another open layer of the project has (the same ".Shp" on
    // disk) are not opened twice: a new layer for them is not made, and a
    // layer of the project file naming them stays unopened
    // (SameFilesAsOther); either is said.
    bool OpenLayer(const QString &fileName, int index, bool newLayer);
    // The open layer (not closed, not unopened as a second one) other than
    // `except` whose ".Shp" is the file of that layer file name on disk;
    // -1 for none.
    int LayerOfSameFiles(const QString &fileName, int except) const;
    // Reads the layer's files into its record: the object table from the
    // index, the block extents from the records, the layer's extent from the
    // header (all converted through the layer's projection), its shape type;
    // and checks the files and the attribute table against each other. The
    // layer's files stay open (kept) until it closes or a writer needs them.
    TLayerCheck OpenLayerFiles(int layer);
    // Rebuilds the table, the blocks and the extents from the files and
    // rewrites both headers' box; false (nothing changed) when the files are
    // missing, read-only or damaged, or the layer was opened read-only.
    bool RecalcLayer(int layer);
    // The block extents and the layer's extent from the current versions of
    // the live objects.
    void RecalcLayerExtents(int layer);
    // The same for the block of one object: its box from the current
    // versions of the block's live objects, the layer's extent from all
    // blocks. Undo and redo keep the extents right with it.
    void RecalcObjectExtents(int layer, int index);
    // Whether writers may change the layer: false for a layer opened
    // read-only (TMapLayer::ReadOnly). Every writer asks, with its check of
    // read-only files (writableLayerFiles).
    bool LayerWritable(int layer) const;
    // Lets go of the files kept open for the layer (it closes; a writer
    // needs them). Without an argument: of every layer and of the journal.
    void ReleaseLayerFiles(int layer);
    void ReleaseLayerFiles();

    // ---- the kept files, for the readers of records ----
    // The layer's ".Shp" as kept open, looked at on disk once (for the start
    // of an operation over its records); null when it cannot be read. Reads
    // through it are views that last until the file's next read.
    mapdata::KeptFile *LayerRecordFile(int layer);
    // "updates.mhp" of the work folder as kept open, looked at on disk once;
    // null when there is none.
    mapdata::KeptFile *JournalRecordFile();
    // The object's current version as stored: in the journal when the
    // journal holds one, else in the layer file. No file when the layer's
    // ".Shp" cannot be read or the index is out of range.
    mapdata::StoredRecord Record(int layer, int index);
    // The box the head of the object's stored record states, in the layer's
    // own units: of the current version, or with fromJournal false of the
    // layer file's whatever the journal holds. A zero box when the record
    // states none; nothing when the index is out of range or the layer file
    // has no header.
    std::optional<TBlockExtent> StoredBox(int layer, int index, bool fromJournal);
    // Why the map shows no box of the object (for one StoredBox found none
    // of): what keeps the whole layer from the map, in the drawing's words,
    // or what is wrong with the object's record.
    mapdata::ReadFault ObjectShowFault(int layer, int index);
    // A reader of the layer's records for a job of its own (another
    // thread's); null when the layer's ".Shp" cannot be read. It finds the
    // files anew and changes nothing of the store, so jobs in several
    // threads may each make theirs.
    std::unique_ptr<mapdata::LayerReader> Reader(int layer) const;

    // ---- object reading ----
    void OpenLayerStream(TLayerStream &stream, int layer);
    void ReadShapeRecord(TLayerStream &stream, int layer, int index);
    // The next point of the current record; false (and a zero point) when the
    // record has no point left.
    bool ReadShapePoint(TLayerStream &stream, int layer, TShpPoint &point, int index);
    // The points of the current record in their parts: text and poly records
    // split at their part starts, others as one part. A point record hands
    // out its point as often as asked: it is taken once.
    std::vector<TShpParts> readRecordParts(TLayerStream &stream, int layer, int index);
    void FreeShapeRecord(TLayerStream &stream);
    void CloseLayerStream(TLayerStream &stream);
    // A text or symbol object gets its box laid out at the view (none while
    // the view has no scale: the stored box).
    void ReadObject(const mapdata::MapView &view, int layer, int index, TShpObject &shape);
    // Reads an object as ReadObject does, but in the layer's own coordinates:
    // a layer with a projection keeps its stored points (a text or symbol
    // gets its laid-out box converted into them). This is what writers and
    // edits store and journal (mapdata/LayerUnits.cpp).
    void ReadObjectInLayerUnits(const mapdata::MapView &view, int layer, int index, TShpObject &shape);
    // A map point in the layer's own coordinates, and back (nothing for a
    // layer without a projection).
    void MapPointToLayer(int layer, double &x, double &y);
    void LayerPointToMap(int layer, double &x, double &y);

    // ---- attribute rows ----
    // The layer's ".Dbf": the base of its file names + ".Dbf".
    QString LayerTableName(int layer) const;
    // Sets "ID" of every row to the row's record number; false when the table
    // is missing, read-only, cannot be opened, has no "ID" (spelt so: another
    // program's "id" is its data, layerwrite::rowNumberField) or fails.
    bool RenumberLayerRows(int layer);
    // Removes the rows marked deleted (the table opened exclusively); nothing
    // for a missing or read-only table. Engine errors (platform::db::DbError)
    // reach the caller.
    void PackLayerTable(int layer);
    // The Number of the first legend entry of the layer that matches the
    // attribute value (as text) of a field of that type; -1 when none does.
    // For a character field of textWidth bytes (0: not known) in a table of
    // that code page, a legend value longer than the field matches the value
    // as the field holds it, cut at its width: a table another program
    // re-encoded keeps its widths and cuts the texts that no longer fit.
    std::int32_t FindLegendEntry(int layer, const QString &valueText, platform::db::FieldType fieldType,
                                 int textWidth = 0,
                                 platform::db::dbf::TextEncoding encoding = platform::db::dbf::TextEncoding::Windows1251) const;

    // ---- per-layer projection ----
    // Sets up the layer's projection, in the direction its stored units give
    // (TMapLayer::Stored, decided with its extents).
    bool InitLayerProjection(int layer);
    // A stored point to the map (degrees projected, metres to degrees).
    void ProjectLayerPoint(double &x, double &y);
    // A stored box to the map: the box of its converted outline
    // (mapdata::storedBoxToMap), which holds every converted point of it.
    void ProjectLayerBox(double &xMin, double &yMin, double &xMax, double &yMax);
    // A map point to the layer's stored units.
    void UnprojectLayerPoint(double &x, double &y);
    void FreeLayerProjection();
    // Decides the stored units of a layer from the stored boxes of its
    // blocks (TMapLayer::Stored) and the projection InitLayerProjection set
    // up for it; true when the direction the layer is shown in changed.
    bool DecideLayerUnits(int layer);
    // The box of the stored coordinates of the layer's live objects as they
    // stand (journal versions included), read afresh; none for a layer of
    // no boxes.
    std::optional<mapdata::Box> StoredLayerExtent(int layer);
    // The stored boxes of the layer's blocks read afresh, and the units
    // decided from them (for a layer whose map boxes are not its stored ones
    // the extents follow only with RecalcLayerExtents).
    void RefreshStoredUnits(int layer);
    // The stored boxes of these blocks of the layer read afresh, the others
    // kept as they are; the units are decided anew and the layer's blocks and
    // extent on the map follow. What a run over a few objects of a large
    // layer needs, without reading the rest of it.
    void RefreshStoredBlocks(int layer, const std::vector<size_t> &blocks);
    // The objects of a layer of metres shown through its projection whose
    // stored boxes can only be degrees (a parcel typed from a GPS into a
    // zone's layer): the projection takes them for metres, so the map shows
    // them where they do not lie. At most `limit`, in object order; only the
    // blocks whose stored boxes reach the degrees' ranges are read.
    std::vector<int> DegreesAmongMetres(int layer, size_t limit);
    // How a figure given in map coordinates (typed into the coordinate list,
    // pasted, imported: its box) stands to the layer it is written into, by
    // what it is (judged as mapdata::objectsUnits judges the objects a
    // transformation changes): of the units the map shows the layer in, or
    // not to be told (Shown: written through the layer's projection, as any
    // figure); of the units the layer stores while the map shows the other
    // ones (Stored: degrees typed or pasted into a layer that stores degrees
    // and is shown in metres, written as they are, FigureFromStored); or of
    // other units than the layer holds (Other: degrees among metres, metres
    // among degrees; the road asks or refuses naming the object). `Units`
    // says what the figure is where it is not Shown.
    struct FigureFit {
        enum How { Shown, Stored, Other } Fit = Shown;
        TStoredUnits Units = TStoredUnits::Unknown;
    };
    FigureFit FitFigure(int layer, const mapdata::Box &figure);
    // FNewObject, given in the units the layer stores, turned into map
    // coordinates, so that the commit stores it as it was given.
    void FigureFromStored(int layer);
    // The stored boxes by block as a run over the whole layer made them; the
    // units are decided anew and the blocks and extent on the map follow
    // (only the given blocks of them when the units stay, all of them when
    // `blocks` is null or the units turned).
    void TakeStoredBlocks(int layer, std::vector<TBlockExtent> stored, const std::vector<size_t> *blocks = nullptr);

    // ---- clipboard exchange ----
    // The operations on the selection take the map control's selection and
    // view (texts are laid out and sized at it).
    // Puts the text block of the selected objects (geometry and attribute
    // row) on the clipboard, replacing what it held.
    void CopyObjectsToClipboard(const mapdata::MapView &view, const TSelObjects &selection);
    // One new object per object of the clipboard's block, in the layer; a
    // clipboard without a block changes nothing, the selection included.
    // The new objects end up selected.
    void PasteObjects(const mapdata::MapView &view, TSelObjects &selection, int layer);
    // One new object of all objects of the block, with the first object's
    // row. Into a polygon layer only polygons merge, into one outline where
    // they touch or overlap (the union); parts apart stay parts. Into a
    // point layer nothing merges. A merge refused leaves its reason in the
    // notices and changes nothing.
    void MergeObjects(const mapdata::MapView &view, TSelObjects &selection, int layer);
    // One new object per part of every object of the block; a polygon per
    // outer ring, with the holes that lie in it, in a polygon layer.
    void SplitObjects(const mapdata::MapView &view, TSelObjects &selection, int layer);
    // Why MergeObjects, or SplitObjects, of the clipboard's block into the
    // layer would change nothing (asked before the objects merged or split
    // are deleted); empty when it goes ahead.
    QString MergeRefusal(int layer) const;
    QString SplitRefusal(int layer) const;
    // The layer Объединение and Разъединение (`split`) of the selection put
    // their objects in: the current layer, but for polygons of a polygon
    // layer while a layer of other figures is current (lines, points, the
    // cosmetic one), which go back into their own layer with their rows;
    // -1, with the reason in `refusal`, where they lie in several layers or
    // their own one is closed to edits.
    int MergeLayer(int current, const TSelObjects &selection, bool split, QString &refusal) const;

    // ---- In4 import ----
    // Imports each of the files chosen (the window asked for them) that is
    // an In4 file into the layer; others are passed over.
    void ImportLayers(const mapdata::MapView &view, TSelObjects &selection, int layer, const QStringList &files);
    // Imports every parcel of the file as a polygon with its attributes.
    // Raises platform::ConvertError, storing nothing of the file, when a
    // coordinate is no number.
    void ImportIn4(const mapdata::MapView &view, TSelObjects &selection, int layer, const QString &fileName);
    // Why the layer cannot take the parcels of In4 files (a standard layer
    // without files, files missing or read-only, not a polygon layer), for
    // the user; empty when it can.
    QString In4ImportFault(int layer) const;

private:
    // Keeps the attributes of the file's parcels in the layer's table: the
    // keys that name no field get fields of their own; values no field can
    // take are taken out of the parcels; what was added and what is not kept
    // is said.
    void keepIn4Attributes(int layer, std::vector<in4::Parcel> &parcels, const QString &path);

public:

    // ---- measurements ----
    TMeasureResult MeasureObject(const TShpObject &shape) const;
    // Where the map shows the layer's objects in degrees, the ellipsoid their
    // lengths and areas are taken on (mapdata::shownDegreesEllipsoid); none
    // where it shows metres.
    std::optional<measure::Ellipsoid> ShownDegreesEllipsoid(int layer);
    // The same over a raw record: part starts and points.
    // Points in degrees (`degrees`: their ellipsoid) are measured on it.
    TMeasureResult GetRecordExtent(const std::vector<std::int32_t> &partStarts,
                                   const std::vector<TShpPoint> &points,
                                   const measure::Ellipsoid *degrees = nullptr) const;
    // Area of the selected polygons, length of the selected lines plus the
    // perimeters of the polygons, and the box of them all.
    TMeasureResult SelectionStatistics(const mapdata::MapView &view, const TSelObjects &selection);
    // Labels of the selected objects as text (or line) objects of the current
    // layer, by mode: "Линия", "Площадь, га", "Площадь, кв.м", "Периметр",
    // "Номера точек", "Расстояния".
    void AppendMeasureLabels(const mapdata::MapView &view, TSelObjects &selection, const QString &mode,
                             const TMapFont &font, int decimals);
    // True when the segment (either way round) was labelled in this call
    // already; otherwise lists it and returns false.
    bool SegmentListed(double value, double x1, double y1, double x2, double y2);

    // ---- buffer zones ----
    // Polygons of the layer: an offset ring per part of each selected object
    // (a positive distance to the right of the way along the ring), a band
    // per line part, a regular polygon of n vertices per point. The distance
    // is metres on an object's ellipsoid where the map shows its layer in
    // degrees (ShownDegreesEllipsoid), the map's units elsewhere.
    void BufferPolygons(const mapdata::MapView &view, TSelObjects &selection, int layer, double distance);
    void BufferLines(const mapdata::MapView &view, TSelObjects &selection, int layer, double distance);
    void BufferPoints(const mapdata::MapView &view, TSelObjects &selection, int layer, int n, double radius);

protected:
    // Helpers of the exchange, measuring and zone operations.
    // Reads a selected object; false when its indices lie outside the tables.
    bool readSelected(const mapdata::MapView &view, const TSelObject &entry, TShpObject &shape);
    // The figures of a road (a paste, an import) left out for being of other
    // units than their layer holds (FitFigure), by their numbers on it.
    struct FiguresLeftOut {
        std::vector<int> Numbers;
        TStoredUnits Units = TStoredUnits::Unknown;
    };
    // Whether FNewObject, the figure numbered so on its road, may be
    // committed to the layer: false, noted in `left`, for one of other
    // units; one of the units the layer stores is turned into map
    // coordinates first (FitFigure).
    bool figureFits(int layer, FiguresLeftOut &left, int number);
    // Says which figures were left out, e.g. "Объекты буфера обмена 2, 5 в
    // градусах ..., а координаты слоя ... - в метрах: не вставлены."
    void sayFiguresLeftOut(const FiguresLeftOut &left, int layer, const QString &objects, const QString &outcome);
    // FNewObject's points and part starts from parts.
    void setNewFigure(const std::vector<TShpParts> &parts);
    // The attribute row of an object as field names and value texts.
    std::vector<TTxtValues> attributeRow(int layer, int index) const;
    bool readClipboardBlock(std::vector<objectblock::Object> &objects) const;
    // Commits a label of that style at the points, its text as the value.
    bool commitLabel(const mapdata::MapView &view, TSelObjects &selection, int layer, const TTextRecord &style,
                     const std::vector<TShpPoint> &points, const QString &text);
    // The zones of each part of the selected objects, committed as objects
    // of the layer; with `holes`, the zones of a polygon's holes are holes of
    // the zone of its outer ring (one object per outer ring).
    void commitZones(const mapdata::MapView &view, TSelObjects &selection, int layer,
                     const std::function<std::vector<std::vector<TShpPoint>>(const TShpParts &)> &zonesOf,
                     bool holes = false);
    std::vector<TLabelledItem> FLabelledItems;
    // While set, a text/symbol record committed takes this style (every field
    // from Kind to the box) in place of the layer's latest object of its kind.
    const TTextRecord *FCommitStyle = nullptr;
    // The figures of a road that names its own (an In4 file's parcels, the
    // clipboard's objects, a command's zones): the name of the one being
    // committed ("участок 3 (KN 5310136900:02:001:0102)"), for the judge's
    // word, and the figures refused so far, said together by the road when
    // it ends (sayRefusedFigures). Null: a refusal is said at once.
    struct FigureRefusals {
        QString Name;
        QStringList Refused;
    };
    FigureRefusals *FRefusals = nullptr;
    // "<head>:" and the refused figures, a line each (the first ten).
    void sayRefusedFigures(const FigureRefusals &refusals, const QString &head);

public:
    // ---- committing new objects ----
    // Appends FNewObject to the layer: the record, its index entry and its
    // attribute row, the object table and the extents, the selection and the
    // journal. True when the object was appended. False, with the layer files
    // as they were, when the layer cannot take it (files missing or read-only,
    // no points, a raster layer) or when a write failed (a message says so).
    // clearSelection empties the selection, select adds the new object to it.
    bool CommitNewObject(const mapdata::MapView &view, TSelObjects &selection, int layer, bool clearSelection,
                         bool select);
    // Copies the latest live text/symbol object of that kind in the layer into
    // the object template; the result is also kept in FTemplateFound.
    bool FindKindTemplate(int layer, Byte kind);
    // Says what a text object of the layer does not keep of the text it was
    // given (its letters beyond 199, those Windows-1251 lacks), the texts of
    // one operation in one message; nothing when it keeps the text whole.
    void NoteRecordText(int layer, const QString &text);

    // ---- edit journal ----
    // "updates.mhx" of the work folder.
    const QString &JournalShxName() const { return FJournalShxName; }
    // Writes the object's current Shape (for text/symbol layers with the style
    // of FTemplate) as its new version and records the change at FJournalPos,
    // dropping any redo tail. newOffset/newLength get the place of the new
    // version; previousOffset/previousLength are the object's place before.
    // False when the change could not be recorded (indices out of range, or a
    // journal file that cannot be written, which a message reports); the
    // journal is then as it was and the places are left as passed.
    bool JournalObject(int layer, int index, std::int32_t &newOffset, std::int32_t &newLength,
                       std::int32_t previousOffset, std::int32_t previousLength);
    // Several changes at once, as consecutive JournalObject calls record them
    // but written in one piece per file: all of them or, when a write fails
    // (a message says so) or an index is out of range, none. Each object
    // comes once. Every item's NewOffset and NewLength get its new place
    // (they are kept for objects of layers without records).
    bool JournalObjects(std::vector<TJournalItem> &items);
    // The same with the new versions given as records, one per item in the
    // order of the items; the objects' Shapes are not looked at.
    bool JournalObjects(std::vector<TJournalItem> &items, const TJournalRecords &records);
    // Lays out the new version of the item's object, the shape given (for
    // text/symbol layers with the item's style, or FTemplate), as the next
    // record of the batch.
    void AddJournalRecord(TJournalRecords &records, const TJournalItem &item, const TShpObject &shape) const;
    // Takes back the entry before FJournalPos.
    void UndoEdit();
    // Re-applies the entry at FJournalPos.
    void RedoEdit();
    // One command of the user journals one or more entries: the changes of
    // a batch (JournalObjects), and every entry written between
    // BeginCommand and its EndCommand (they nest; JournalCommand brackets a
    // scope). UndoCommand takes back the last command whole, RedoCommand
    // re-applies the next one whole.
    void BeginCommand() { ++FCommandDepth; }
    void EndCommand();
    void UndoCommand();
    void RedoCommand();
    // A file beside a layer that a command wrote besides its objects (the
    // ".prj" a conversion of the coordinates writes): undoing the command
    // puts the bytes it had before back (none: the file goes), redoing it
    // the bytes the command wrote. The command is the one that journalled
    // the object `index` of `layer` at the place `newOffset`. Forgotten when
    // the layer's entries leave the journal.
    void NoteCommandFile(int layer, int index, std::int32_t newOffset, const QString &path,
                         const std::optional<QByteArray> &before, const std::optional<QByteArray> &after);
    // After a project was read: the journal a killed run of the program left
    // in the work folder gives back the whole commands it holds, as the
    // user left them (the entries applied then are applied again, those
    // undone wait for redo), each layer known by its files; a command that
    // did not end gives nothing, and objects its commands appended to the
    // files (a merge's new parcel) are deleted again. Says what it took up.
    // Nothing for a program that only reads, or a journal of another form.
    void RecoverJournal();
    // Forgets the journal and deletes its files (a project closed).
    void DiscardJournal();
    // Removes every entry of the layer from the journal (after it was saved).
    // False when the journal could not be rewritten (the redo tail is dropped
    // then, and undo passes over the entries of the layer).
    bool DropLayerJournal(int layer);

    // ---- saving layers and selections ----
    // Rewrites the layer's files from the current versions of its live
    // objects. True when the layer was rewritten; false when it needs no save
    // or cannot be saved (files missing or read-only, another kind of layer)
    // and when a write failed: the layer's files and table are then as before.
    // The snapshots then become the saved files, unless refreshSnapshots is
    // false ("Сохранить как" takes the files into a copy and puts the last
    // saved state back); snapshotsFollow says that the caller brings them to
    // the saved files itself (a project save, after its project file).
    //
    // A save costs what changed: objects only added are in the files
    // already; objects changed without a change of their records' length
    // (a move, a vertex dragged) and nothing else are written over their
    // records, after the patch is written down whole beside the layer
    // (SaveMarkers: a run stopped half way has it written again); anything
    // else writes new files and swaps them in.
    bool SaveLayer(int layer, bool refreshSnapshots = true, bool snapshotsFollow = false);
    // Appends the selected objects that fit the layer's type to the empty
    // layer named by fileName (a fresh copy of a template).
    bool SaveSelectionAsLayer(const mapdata::MapView &view, const TSelObjects &selection, const QString &fileName);
    // Completes a save of the layer's files that a stopped run left half
    // done, or takes it back when the new files were not all written. Only
    // files that the save's own markers name, and that are still what they
    // name, are moved or deleted; markers of no save whose files are there
    // are left and reported. The messages say what was ignored.
    QStringList RecoverLayerSave(const QString &fileName);

    // The file operations of the writers above (null: the real ones).
    void setFileOps(mapdata::FileOps *ops) { FFileOps = ops; }
    // For a program that only reads: opening a layer changes nothing on disk
    // (an interrupted save is reported, not put right; no snapshots are
    // taken or deleted) and every layer opens read-only.
    void setReadOnlyFiles(bool on) { FReadOnlyFiles = on; }
    bool readOnlyFiles() const { return FReadOnlyFiles; }

    // What the operations have to tell the user: the window that called one
    // shows them afterwards (mapdata::ui::showNotices); the core opens no
    // message box itself.
    mapdata::Notices &Notices() const { return FNotices; }
    // What redraws left out of the map, for the window to tell the user
    // (each fault once: ReadFaults().take()). Opening a layer whose files it
    // found damaged tells them itself, and marks them told here.
    mapdata::ReadFaultNotes &ReadFaults() { return FReadFaults; }

    // ---- state, through accessors (the fields below are named as the map
    // control names them) ----
    TMapProject &Project() { return FProject; }
    const TMapProject &Project() const { return FProject; }
    const QString &ProjectFile() const { return FProjectFile; }
    void SetProjectFile(const QString &path) { FProjectFile = path; }
    // What the project file held that reading it left out, one text each for
    // the user (projectfile::readProject); empty for a project read whole.
    const QStringList &ProjectLosses() const { return FProjectLosses; }
    void SetProjectLosses(const QStringList &losses) { FProjectLosses = losses; }
    const QString &Version() const { return FVersion; }
    void SetVersion(const QString &version) { FVersion = version; }
    const QString &WorkDir() const { return FWorkDir; }
    void SetWorkDir(const QString &folder);
    const QString &ProgramDir() const { return FProgramDir; }
    void SetProgramDir(const QString &folder) { FProgramDir = folder; }
    // The object template new objects and restyled ones take.
    TTextRecord &Template() { return FTemplate; }
    const TTextRecord &Template() const { return FTemplate; }
    bool TemplateFound() const { return FTemplateFound; }
    void SetTemplateFound(bool found) { FTemplateFound = found; }
    std::int32_t JournalPos() const { return FJournalPos; }
    void SetJournalPos(std::int32_t pos) { FJournalPos = pos; }
    std::int32_t JournalCount() const { return FJournalCount; }
    void SetJournalCount(std::int32_t count) { FJournalCount = count; }
    std::uint16_t BlockSize() const { return FBlockSize; }
    void SetBlockSize(std::uint16_t size) { FBlockSize = size; }
    // The figure being digitized.
    TNewObject &NewObject() { return FNewObject; }
    const TNewObject &NewObject() const { return FNewObject; }
    // The layout of text and symbol objects and its measuring canvas.
    mapdata::TextBoxes &TextLayout() { return FTextLayout ? *FTextLayout : FTextBoxes; }
    // The projection of the layer InitLayerProjection set up; null when none.
    IProjection *LayerProjection() const { return FLayerProj.get(); }

    // ---- helpers of the writers, which the map control's edits share ----
    // The existing file of that name as found on disk (see platform::
    // findExistingPath), or empty. Objects are read one call at a time, each
    // naming the layer file anew: the spellings found are kept.
    QString existingFile(const QString &name) const;
    // existingFile for names of one folder: those missing as spelled are
    // matched against one reading of the folder.
    std::vector<QString> existingFiles(const QStringList &names) const;
    // Objects per extent block (never 0).
    unsigned blockSize() const { return FBlockSize ? FBlockSize : 100u; }
    bool validLayer(int layer) const
    {
        return layer >= 0 && static_cast<size_t>(layer) < FProject.Layers.size();
    }
    mapdata::FileOps &fileOps() const { return FFileOps ? *FFileOps : mapdata::defaultFileOps(); }
    // The ".Shp", ".Shx" and ".Dbf" of a layer file name as found on disk;
    // false when one is missing or read-only, or a layer of the project with
    // these files was opened read-only, and a writer leaves the layer alone.
    bool writableLayerFiles(const QString &fileName, QString &shpName, QString &shxName, QString &dbfName) const;
    // Appends a record of that content after the layer's last object, in
    // place: the record, its index entry and both headers (their box grown by
    // recordBox, in the layer's own units), then the attribute row, which
    // fillRow fills before ID and DATEEDIT are set. Then the object table,
    // the layer's extent (grown by mapBox when the layer has a projection,
    // else the new header box) and the block of the new object, which is
    // marked appended and journalled as its first version. The new object's
    // index; -1, with the files and tables as they were, when a write failed
    // (a message says so), the journal's included. An error of the table
    // reaches the caller, the files taken back.
    int appendLayerRecord(const mapdata::MapView &view, int layer, const QString &shpName, const QString &shxName,
                          const QString &dbfName, const shp::FileHeader &header, const QByteArray &content,
                          const mapdata::Box &recordBox, const mapdata::Box &mapBox, bool projected,
                          const std::function<void(platform::db::Table &)> &fillRow);

protected:
    // The state (named as the map control names it).
    TMapProject FProject;
    QString FProjectFile;   // the open project's full path; empty for none
    QStringList FProjectLosses;
    QString FVersion;       // written in the project file's header
    QString FWorkDir;
    // The journal's names in the work folder, made when it is set: every
    // step of undo and redo asks for them.
    QString FJournalShpName = QStringLiteral("updates.mhp");
    QString FJournalShxName = QStringLiteral("updates.mhx");
    QString FProgramDir;
    TTextRecord FTemplate;
    bool FTemplateFound = false;
    std::int32_t FJournalPos = 0;
    std::int32_t FJournalCount = 0;
    // Per entry: it belongs to the command of the entry before it.
    std::vector<char> FJournalJoined;
    struct TCommandFile {
        int Layer = -1, Index = -1;
        std::int32_t NewOffset = 0;
        QString Path;
        std::optional<QByteArray> Before, After;
    };
    std::vector<TCommandFile> FCommandFiles;
    // The entries of the commands that ended (the rest belong to the one
    // open), and the layers the journal's entries name, by their files: kept
    // with the position and the commands' bounds in "updates.mhs" beside the
    // journal (its own files keep their published bytes) for a run that
    // takes up a killed one's.
    std::int32_t FJournalComplete = 0;
    std::map<int, QString> FJournalLayers;
    // Layers whose journal entries no longer apply as they opened: a save a
    // stopped run left was completed (the entries are in the files), or a
    // "Нет" it left was finished (the user dropped them).
    std::set<int> FSavedAtOpen;
    // "updates.mhs": the journal's position, finished commands, their
    // bounds and layers, written whole after every change of them.
    void writeJournalState();
    // The layers of the items, by their files, among FJournalLayers.
    void noteJournalLayers(const std::vector<TJournalItem> &items);
    QString journalStateName() const;
    // Writes the files the commands of the journal entries [begin, end)
    // noted, as they were before (undo) or after.
    void applyCommandFiles(std::int32_t begin, std::int32_t end, bool undo);
    int FCommandDepth = 0;
    bool FCommandJournalled = false;  // the open command has an entry
    QString FJournalShp, FJournalShx;
    std::uint16_t FBlockSize = 100;
    std::unique_ptr<IProjection> FLayerProj;
    TStoredUnits FLayerUnits = TStoredUnits::Unknown; // of the layer FLayerProj was set up for
    TNewObject FNewObject;

    // The base name the snapshot functions work on.
    QString snapshotBase(const TMapLayer &layer) const;

    // Whether a journal entry still belongs to its object: valid indices, and
    // the object standing where the entry left it (undo) or found it (redo).
    bool journalEntryApplies(const jrn::Entry &e, bool undo) const;
    // Where a save of the layer works: the layer files (".Shp", ".Shx",
    // ".Dbf") as found (empty when missing), where each belongs (the found
    // name, else base + extension), their folder and stem (the base's file
    // name), and the three markers of a save: base + "~.Save" (the save has
    // begun and names every file it may write), "~.Done" (every new file is
    // whole) and "~.Swap" (the renames have begun; the files set aside).
    // The folder is read once for the markers and the first names a save
    // writes under: a marker no entry of the folder matches is not there
    // (markerThere false, and it is not looked for again), and plainFree
    // says whether those names are free (nothing when the folder could not
    // be read).
    struct SaveNames {
        std::array<QString, 3> layer, target;
        QString folder, stem;
        QString begun, done, swap;
        // The marker of a save that writes records over themselves.
        QString patch;
        std::array<bool, 3> markerThere{true, true, true};
        std::optional<bool> plainFree;
    };
    SaveNames saveNames(const QString &fileName) const;
    // The save of a layer whose changed objects each keep their record's
    // length and whose rows all stay: the records written over themselves
    // (the headers too, for a new box) through the patch marker. None when
    // the layer's changes are not such; false when a write failed (the
    // patch marker, when whole, stays for the next save or start to write
    // again). throughSnapshots: the snapshots, names of the same files,
    // are to hold the saved state too.
    std::optional<bool> savePatched(int layer, const SaveNames &n, bool throughSnapshots);
    // What putting right an interrupted save did or found.
    struct SaveRecovery {
        bool ok = true;        // every move and deletion it meant to make was made
        bool acted = false;    // a file was (or, with an idle FileOps, would be) moved or deleted
        QStringList messages;  // markers that were ignored, and why; what was left beside the layer
        // A save whose snapshots follow it was completed: the layer's files
        // are its last saved state, and snapshots a stopped run left are not.
        bool snapshotsFollow = false;
        QString followedPatch; // its patch marker, which the caller removes then
        bool completed = false; // a save was completed: the new files stand
    };
    // RecoverLayerSave, through the file operations given.
    SaveRecovery recoverLayerSave(const QString &fileName, mapdata::FileOps &ops);
    // The same for the names of the layer's save just found.
    SaveRecovery recoverLayerSave(const SaveNames &n, mapdata::FileOps &ops);
    // Completes the swap of an older version's save that its markers (an
    // empty done marker, a swap marker listing extensions) and the files
    // show stopped between renames: the new files take their places, the
    // layer files still in them step aside; nothing is deleted. False when
    // the files show no such state (nothing was done).
    bool completeOlderSave(const SaveNames &n, const std::array<bool, 3> &listed, mapdata::FileOps &ops,
                           SaveRecovery &out);
    // Whether a font of that name is among the installed screen fonts.
    virtual bool ScreenFontInstalled(const QString &name) const;

    // Whether a layer of the project whose ".Shp" is that file (as found on
    // disk) was opened read-only.
    bool layerOpenedReadOnly(const QString &shpName) const;
    // The figure MergeObjects commits; false with the reason when it commits none.
    bool mergedFigure(const std::vector<objectblock::Object> &objects, int layer, std::vector<TShpParts> &parts,
                      QString &refusal) const;
    // The objects SplitObjects makes of one object of the block, each as its parts.
    std::vector<std::vector<TShpParts>> splitPieces(const objectblock::Object &object, int layer) const;
    // CommitNewObject of several points into a point layer: a point each.
    // Normalises the rings of a new polygon; false (said, or kept in
    // FRefusals) when the outline cannot be stored (rings::settleOutline).
    bool ringsFitForCommit(std::vector<TShpParts> &parts);
    bool commitPointByPoint(const mapdata::MapView &view, TSelObjects &selection, int layer, bool clearSelection,
                            bool select);
    // Journals an appended object as its first version, so that undo takes
    // it back; false when the journal could not be written (a message said
    // so).
    bool journalAppended(const mapdata::MapView &view, int layer, int index);

    // The rings a save of the layer writes (SaveRings.cpp): the current
    // version of every object changed since the last save is judged; a ring
    // with fewer than three corners or without area refuses the save, with a
    // message naming the layer and the object (false). `rewrite` tells that
    // a changed object has an open ring, which the save closes.
    bool ringsFitForSave(int layer, mapdata::KeptFile *shpFile, mapdata::KeptFile *jrnFile, std::int32_t fileType,
                         const std::vector<char> &rowGone, bool &rewrite);

private:
    // StoredBox of an object of L with the layer file (of that shape type)
    // and the journal (null: the layer file's version) already found, for a
    // pass over many objects.
    std::optional<TBlockExtent> storedBoxIn(const TMapLayer &L, int index, mapdata::KeptFile *shpFile,
                                            mapdata::KeptFile *journal, std::int32_t shapeType);
    // The files kept open for a layer, for the FileName and work folder they
    // were found for.
    struct KeptLayer {
        QString fileName, workDir;
        std::shared_ptr<mapdata::KeptFile> shp = std::make_shared<mapdata::KeptFile>();
        std::shared_ptr<mapdata::KeptFile> shx = std::make_shared<mapdata::KeptFile>();
    };
    // The layer's kept files, found again when its FileName or the work
    // folder changed or its ".Shp" is gone; null for an invalid layer.
    KeptLayer *keptLayer(int layer);
    // The kept "updates.mhp"; null when there is none.
    mapdata::KeptFile *keptJournal();
    enum class ScanMode { Open, Recalc, Extents };
    // The one reading of a layer's files behind OpenLayerFiles, RecalcLayer
    // and RecalcLayerExtents.
    // In the extents mode with onlyBlock >= 0, only the objects of that block
    // are read; the layer's extent is made from all blocks anew.
    bool scanLayer(int layer, ScanMode mode, TLayerCheck &check, qint64 onlyBlock = -1);
    std::vector<std::unique_ptr<KeptLayer>> FKeptLayers;
    std::shared_ptr<mapdata::KeptFile> FKeptJournal = std::make_shared<mapdata::KeptFile>();
    QString FKeptJournalDir;
    // The journal's index as undo and redo find it (existingFile), kept
    // open; null when there is none. A step reads it through the handle kept
    // before while the index's name still names that very file, unchanged
    // (KeptFile::check), so that its entries come from the bytes read then.
    mapdata::KeptFile *journalIndex();
    mapdata::KeptFile FJournalIndex;

    mapdata::FileOps *FFileOps = nullptr;
    bool FReadOnlyFiles = false;
    mutable mapdata::Notices FNotices;
    mapdata::ReadFaultNotes FReadFaults;
    mutable std::vector<std::pair<QString, QString>> FFoundFiles;  // name asked, file found
    ILayerProjection *FProjectionLibrary = nullptr;
    // The store's own layout of texts, with the canvas they are measured on,
    // and the one installed instead.
    mapdata::TextBoxes FTextBoxes;
    mapdata::TextBoxes *FTextLayout = nullptr;
};

namespace mapdata {

// The entries journalled while it lives are one command of the user: one
// undo takes them back together.
class JournalCommand {
public:
    explicit JournalCommand(MapDataCore &core) : core_(core) { core_.BeginCommand(); }
    ~JournalCommand() { core_.EndCommand(); }
    JournalCommand(const JournalCommand &) = delete;
    JournalCommand &operator=(const JournalCommand &) = delete;

private:
    MapDataCore &core_;
};

// The ellipsoid of each layer whose objects the map shows in degrees
// (MapDataCore::ShownDegreesEllipsoid), asked once per layer for a pass over
// a selection; null for a layer shown in metres.
class LayerEllipsoids {
public:
    explicit LayerEllipsoids(MapDataCore &core) : core_(core) {}
    const measure::Ellipsoid *of(int layer)
    {
        auto found = known_.find(layer);
        if (found == known_.end())
            found = known_.emplace(layer, core_.ShownDegreesEllipsoid(layer)).first;
        return found->second ? &*found->second : nullptr;
    }

private:
    MapDataCore &core_;
    std::map<int, std::optional<measure::Ellipsoid>> known_;
};

} // namespace mapdata
