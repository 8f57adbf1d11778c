#pragma once
// The attribute panel's rules without a window: how a typed text becomes a
// field's value (by the field's type), which field is never written, the
// "DATEEDIT" stamp, the value that stands for a row in the object list, and
// when "<<" and ">>" can be used.

#include "platform/db/DataSet.h"

#include <QString>

#include <utility>
#include <vector>

namespace dialogs::attributes {

// The field the system numbers the rows with ("ID" spelt so, blanks
// around it ignored: layerwrite::isRowNumberName), which no dialog writes;
// another program's "id" is written as typed.
bool isIdField(const QString &name);

// What writing a text into a field of that type does.
struct FieldWrite {
    bool written = false;  // false: the type is not written from the panel
    QVariant value;        // null clears the field
    QString shownText;     // the text as the list shows it afterwards
};
// Text fields take the text. Number fields take the text as the database
// engine reads it, which refuses any text that is no number; an empty one
// clears the field, or gives 0 when assigning to all objects. Logical fields (shown trimmed, in lower case) and
// date fields take the text as the database engine reads it
// (platform::readLogicalText, platform::readDateText), which refuses any
// other text; an empty one clears them.
FieldWrite fieldWrite(platform::db::FieldType type, const QString &text, bool assignAll);

// Writes the named texts into the current record of a data set in edit mode:
// fields it does not have and "ID" are passed over. When a value changed and
// the table has "DATEEDIT", that field becomes today's date. Answers whether
// a value changed; shown texts come back in place.
bool writeValues(platform::db::DataSet &table, std::vector<std::pair<QString, QString>> &values, bool assignAll);
// Why writing the text into the named field of the data set would be
// refused (platform::db::Field::writeFault of the value fieldWrite makes);
// empty when it would be written, or when the field is not written at all.
QString writeFault(const platform::db::DataSet &table, const QString &name, const QString &text, bool assignAll);

// The value that stands for the current record: the first character field
// that is not empty, else the first field's text.
QString displayValue(const platform::db::DataSet &table);

// "<<" and ">>" over a list of n objects with object e current.
bool priorEnabled(int objects, int current);
bool nextEnabled(int objects, int current);

} // namespace dialogs::attributes
