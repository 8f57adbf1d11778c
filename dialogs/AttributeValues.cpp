#include "dialogs/AttributeValues.h"

#include "mapdata/LayerWriting.h"

#include "platform/Environment.h"

namespace dialogs::attributes {

using platform::db::FieldType;

namespace {

// Null, or a text that a character field stores as blanks.
bool blankValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool nullA = blankValue(a), nullB = blankValue(b);
    if (nullA || nullB)
        return nullA == nullB;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    const bool numA = ta == QMetaType::Int || ta == QMetaType::LongLong || ta == QMetaType::Double;
    const bool numB = tb == QMetaType::Int || tb == QMetaType::LongLong || tb == QMetaType::Double;
    if (numA && numB)
        return a.toDouble() == b.toDouble();
    // Character fields keep no blanks at the end.
    auto text = [](const QVariant &v) {
        QString t = v.toString();
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    };
    return a == b || text(a) == text(b);
}

} // namespace

bool isIdField(const QString &name)
{
    return layerwrite::isRowNumberName(name);
}

FieldWrite fieldWrite(FieldType type, const QString &text, bool assignAll)
{
    FieldWrite w;
    w.shownText = text;
    const bool blank = text.trimmed().isEmpty();
    if (platform::db::isStringType(type) || type == FieldType::Memo || type == FieldType::FmtMemo) {
        w.written = true;
        w.value = text;
    } else if (platform::db::isNumericType(type) && type != FieldType::AutoInc) {
        // A number is read by the database engine, as on every road into a
        // table: a text that is no number ("да", "12 га") is refused with a
        // word naming the field, never stored as the digits it holds or as 0.
        // An empty text clears the field, or gives 0 when assigning to all.
        w.written = true;
        if (blank)
            w.value = assignAll ? QVariant(0) : QVariant();
        else
            w.value = text;
    } else if (type == FieldType::Boolean || type == FieldType::Date || type == FieldType::DateTime
               || type == FieldType::Time) {
        // Logical values and dates are read by the database engine, as on
        // every road into a table (the grid, SQL, the structure editor): a
        // text that is none of its forms is refused with a word, never
        // stored as false or left unwritten. An empty text clears the field.
        w.written = true;
        if (type == FieldType::Boolean)
            w.shownText = text.trimmed().toLower();
        w.value = blank ? QVariant() : QVariant(text);
    }
    return w;
}

bool writeValues(platform::db::DataSet &table, std::vector<std::pair<QString, QString>> &values, bool assignAll)
{
    bool changed = false;
    for (auto &[name, text] : values) {
        platform::db::Field *f = table.findField(name);
        if (!f || isIdField(name) || f->isCalculated())
            continue;
        const FieldWrite w = fieldWrite(f->dataType(), text, assignAll);
        if (!w.written)
            continue;
        text = w.shownText;
        const QVariant old = f->value();
        f->setValue(w.value);
        if (!sameValue(old, f->value()))
            changed = true;
    }
    if (changed) {
        if (platform::db::Field *date = table.findField(u"DATEEDIT"))
            date->setValue(platform::currentDateTime().date());
    }
    return changed;
}

QString writeFault(const platform::db::DataSet &table, const QString &name, const QString &text, bool assignAll)
{
    const platform::db::Field *f = table.findField(name);
    if (!f || isIdField(name) || f->isCalculated())
        return {};
    const FieldWrite w = fieldWrite(f->dataType(), text, assignAll);
    return w.written ? f->writeFault(w.value) : QString();
}

QString displayValue(const platform::db::DataSet &table)
{
    for (int i = 0; i < table.fieldCount(); ++i) {
        const platform::db::Field &f = table.field(i);
        if (f.def().dbfType == 'C' || (f.def().dbfType == 0 && platform::db::isStringType(f.dataType()))) {
            const QString v = f.asString();
            if (!v.trimmed().isEmpty())
                return v;
        }
    }
    return table.fieldCount() > 0 ? table.field(0).asString() : QString();
}

bool priorEnabled(int objects, int current)
{
    return objects >= 2 && current > 0;
}

bool nextEnabled(int objects, int current)
{
    return objects >= 2 && current >= 0 && current < objects - 1;
}

} // namespace dialogs::attributes
