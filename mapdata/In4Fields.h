#pragma once
// The fields a layer's table needs to keep the attributes of the parcels of
// an In4 file: the keys of the file that name no field of the table get
// fields of their own, typed by their values, so that an import keeps what
// the file says whatever table the layer came with.

#include "mapdata/In4Reader.h"

#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"

#include <QString>
#include <QStringList>

#include <map>

namespace in4 {

struct FieldPlan {
    // The fields to append, in the order their keys first come in the file
    // (none for the file's name the reader adds, kept where the table has
    // its field):
    // a key whose values are all plain numbers (no leading zero, which a
    // number would lose) a number field, any other a text field, wide
    // enough for the values met and for more.
    platform::db::FieldDefs added;
    // Keys that are kept under another name (a name of more than the ten
    // letters a field name holds is cut), by key.
    std::map<QString, QString> renamed;
    // Keys with values that no field can take, each with why.
    QStringList unkept;
};

// What the parcels' keys with a value need of a table of these fields and
// this code page (keys compared without regard to case, as the rows find
// their fields).
FieldPlan planFields(const std::vector<Parcel> &parcels, const platform::db::FieldDefs &fields,
                     platform::db::dbf::TextEncoding encoding);

// The parcels' values under the names the plan keeps them.
void renameKeys(std::vector<Parcel> &parcels, const std::map<QString, QString> &renamed);

} // namespace in4
