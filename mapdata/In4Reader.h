#pragma once
// The reader of In4 exchange files: per land parcel, blocks of attribute
// fields ("BL," the parcel, "SR," or "ST," a sub-record, "CL," skipped) and
// the "N=" lines of its boundary points. A parcel is the point list that
// follows an "SR," or "ST," header, with the fields of its "BL," and "SR,"
// blocks.

#include "mapdata/MapTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace in4 {

struct Parcel {
    // "FileName" and the file name, the pairs of the "BL," block, an empty
    // pair, and for each "SR," block an empty pair and its pairs.
    std::vector<TTxtValues> Values;
    // X is the easting (the file's "Y"), Y the northing (the file's "X"), Z the
    // height; Name the point's "NP" text.
    std::vector<TNewPoint> Points;
    // Its place among the file's parcels, from 1 (parcels left out count).
    int Number = 0;
};

// A parcel as the user is told of it: its place in the file and its
// cadastral number when it has one ("участок 2 (KN 48:02:001)").
QString parcelName(const Parcel &parcel);

// The fields of a line, split at every comma that stands outside double
// quotes (a quoted value keeps its commas).
QStringList splitFields(const QString &line);

// A value as the reader keeps it: a value with a double quote has every
// double quote turned into a space; then it is trimmed. Texts and dates keep
// their points ("Шевчук Т.Г.", "15.03.2023"); a number reads with either
// separator.
QString cleanValue(const QString &value);

// The parcels of a file's text (lines separated by CR LF or LF). A point's
// coordinates are read by the one rule of numbers (platform/TypedNumber.h);
// a field of digits alone after a coordinate without a separator is its
// fraction ("X=5400800,25"). A parcel with a point line that gives no whole
// point is left out: a coordinate missing or no number ("X=54007O0.00", a
// letter O), or the last line of a file that ends without a line break
// when it has not the form of the point line before it (its keys, the whole
// digits and decimals of X and Y, the decimals of Z): the file was cut
// inside it ("Y=13002"). Each such parcel is added to `refused`, when
// given, by its name (parcelName), the line and why ("участок 2 (KN
// 48:02:001), строка 13: N=2,X=54007O0.00 - X "54007O0.00" не является
// числом").
std::vector<Parcel> readParcels(const QString &text, const QString &fileName, QStringList *refused = nullptr);

} // namespace in4
