#pragma once
// What the map could not read, and the user's messages about it. A redraw
// hands back, with its picture, every file it left out of the map in whole
// or in part (a layer it could not draw, a record it skipped, a raster sheet
// it could not paint) with the reason; the window tells the user. A damaged
// file must not ask for attention on every redraw: each fault is told once,
// one message per file at a time, and told again only when the file has
// changed since (or, for a whole file, was read whole in between). A file
// whose damage opening its layer told is not told of again while it stays
// as it is.

#include "mapdata/MapTypes.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace mapdata {

struct ReadFault {
    QString file;        // the file as the reader named it
    qint64 record = 0;   // the record's number, from 1; 0: the file as a whole
    QString why;         // what is wrong, for the user
    bool operator==(const ReadFault &) const = default;
};

// What keeps a layer file whose first bytes are `head` from being drawn,
// for the user ("файл короче заголовка слоя (60 байт)"); empty when the
// header is sound. A file of no known type hides objects only when it has
// some (`hasObjects`).
QString layerHeadFault(QByteArrayView head, bool hasObjects);

// What a record's head tells of its object, by the rules the drawing draws
// by: the opening of a layer, the drawing and the search judge a record alike.
struct RecordCheck {
    enum State {
        Sound,    // the object has a box (in the layer's own units)
        Empty,    // the record stands for no shape: nothing to show, nothing wrong
        Damaged,  // the object cannot be shown: `why` says why, for the user
    };
    State state = Empty;
    QString why;
    TBlockExtent box;
};
// The record of a layer whose file header gives `layerType`, of which `head`
// holds the first bytes the file gives (up to the largest head, 432 bytes)
// and `room` is the size of its content as its index and its own header
// state it, within the file (the counts must fit in it).
RecordCheck checkRecordHead(std::int32_t layerType, QByteArrayView head, qint64 room);
// What keeps the part starts and points of a record from making its shape
// ("координаты точки 2 не являются числами"); empty when they make it. A
// point far outside the record's own box (more than the box's size away)
// gives the record the lie; no box (null) leaves that out.
QString partsFault(const std::vector<std::int32_t> &starts, const std::vector<TShpPoint> &points,
                   const TBlockExtent *box);
// The fault of a record as the map tells it: why, and that the object is
// not shown.
QString notShown(const QString &why);

class ReadFaultNotes {
public:
    // Faults met: those not told for their file as it is now are queued,
    // one text per file, in the order the files were first met.
    void met(const std::vector<ReadFault> &faults);
    // The file was read whole: a later fault of the file as a whole is told
    // again.
    void readWhole(const QString &file);
    // What is wrong with the file was told already (opening its layer): no
    // fault of it is told until the file changes.
    void toldWhole(const QString &file);
    // The texts queued since the last call.
    QStringList take();
    // What the user is told of a file's faults: the file by its full path,
    // then each fault on a line of its own (at most kListed of them).
    static QString text(const QString &file, const std::vector<ReadFault> &faults);
    static constexpr int kListed = 10;

private:
    // The file as it was when its faults were told, and which were told.
    struct Told {
        qint64 size = -1;
        qint64 modified = 0;
        std::set<std::pair<qint64, QString>> faults;
        bool whole = false;  // every fault of the file counts as told
    };
    static void stamp(const QString &file, Told &told);
    std::map<QString, Told> told_;
    QStringList queued_;
};

} // namespace mapdata
