/*
 * Holds a table's fields and a record cursor over a storage object that openStorage supplies, and
 * carries edits from Browse through Edit or Insert into that storage. open builds one Field per
 * storage column, then one per calculated definition, and places the cursor on record 1 or, when
 * the table is empty, on 0 with eof and bof set. Writes made through Field::setValue are converted
 * by normalize into the form the column's type keeps and held in edits_ until post sends them to
 * storage or cancel drops them. Reads go through fieldValue, which prefers pending edits and
 * caches each stored value per record and storage version. DataLinks receive each change through
 * notify.
 */
#include "platform/db/DataSet.h"

#include "platform/DateText.h"
#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/LogicalText.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"
#include "platform/db/DbfCodec.h"

#include <QIODevice>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::db {

namespace {

// QString, QByteArray and QChar are all text here, so bytes typed into a number field are parsed
// like a string.
bool isText(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// out is false for text readLogicalText cannot read; callers decide by the result whether that
// counts as a refusal.
bool parseBool(const QString &text, bool &out)
{
    const std::optional<bool> read = readLogicalText(text);
    out = read.value_or(false);
    return read.has_value();
}

// A time of day falls on the day a date-time value counts from.
QDateTime onDayZero(const QTime &time)
{
    return QDateTime(QDate(1899, 12, 30), time);
}

// Numbers are day counts for daysToDateTime, a time of day gives day zero's date, and any other
// type is read as date text. The result is an invalid date when that reading fails, which callers
// check.
QDate toDate(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QTime:
        return onDayZero(v.toTime()).date();
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return daysToDateTime(v.toDouble()).date();
    default:
        return readDateText(v.toString());
    }
}

// The date-time of a value: a date at its midnight, a time of day on day
// zero, a text as the platform reads a date and time typed ("14.12.2026
// 8:30:00", "8:30:00"), in ISO form or as a date of the forms tables hold;
// invalid when it is none of them.
QDateTime toDateTime(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QTime:
        return onDayZero(v.toTime());
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return daysToDateTime(v.toDouble());
    default:
        break;
    }
    // Tried in order: ISO form, then the platform's typed date and time, with its ConvertError
    // swallowed so that a plain table date still gets a try at midnight.
    const QString text = v.toString().trimmed();
    if (const QDateTime iso = QDateTime::fromString(text, Qt::ISODate); iso.isValid())
        return iso;
    try {
        return daysToDateTime(strToDateTime(text));
    } catch (const ConvertError &) {
    }
    const QDate d = readDateText(text);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// forms: what the field takes, by example, when the refusal names it.
[[noreturn]] void badValue(const FieldDef &def, const QVariant &value, const char *what, const QString &forms = {})
{
    // The refusal quotes the value, says what it is not and names the field; the accepted forms
    // are added only when the caller passes them.
    throw DbError(QStringLiteral("\"") + value.toString() + QStringLiteral("\" не является ") + QString::fromUtf8(what)
                  + QStringLiteral(" (поле ") + def.name + u')'
                  + (forms.isEmpty() ? QString() : QStringLiteral("; допустимо: ") + forms));
}

// The value in the form the field's type keeps it; raises DbError for a value
// that cannot be one of that type.
QVariant normalize(const FieldDef &def, const QVariant &value)
{
    // An empty or null value clears the field for any type, so it is kept as null and never
    // converted.
    if (!value.isValid() || value.isNull())
        return {};
    const FieldType t = def.type;
    // Text columns keep text: a byte array is decoded from CP1251 and any other value goes through
    // toString.
    if (isStringType(t) || t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::Unknown) {
        if (value.metaType().id() == QMetaType::QByteArray)
            return fromCp1251(value.toByteArray());
        return value.toString();
    }
    // For every non-text type a blank or spaces-only text means null, so an emptied editor clears
    // a number, date or flag instead of failing to parse.
    if (isText(value) && value.toString().trimmed().isEmpty())
        return {};
    if (isNumericType(t)) {
        // A whole number a double would round (another program's 64-bit
        // identifier, typed or copied) stays the number it is.
        if (value.metaType().id() == QMetaType::LongLong && dbf::wideWholeNumber(value.toByteArray()))
            return value.toLongLong();
        if (isText(value))
            if (const std::optional<qint64> whole = dbf::wideWholeNumber(value.toString().trimmed().toLatin1()))
                return *whole;
        double v = 0;
        if (isText(value)) {
            if (!dbf::parseNumber(value.toString(), v))
                badValue(def, value, "числом", numberTextForms());
        } else if (value.metaType().id() == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            v = value.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                badValue(def, value, "числом");
        }
        if (isIntegerType(t)) {
            // Past about 9.2e18 a rounded value would not fit in qint64, so it is refused before
            // roundFigureWhole is called.
            if (std::fabs(v) >= 9.2e18)
                badValue(def, value, "целым числом");
            // As a figure is shown and a number field stores it: 2.5 is 3.
            const qint64 i = roundFigureWhole(v);
            // Kept as int when it fits and the column is not Largeint, otherwise as qint64; for
            // example 3000000000 in an integer column becomes a qint64.
            return (i >= INT_MIN && i <= INT_MAX && t != FieldType::Largeint) ? QVariant(static_cast<int>(i))
                                                                             : QVariant(i);
        }
        // Float columns keep the double unrounded; roundingNote reports what a dBase N or F column
        // will keep of it.
        return v;
    }
    if (t == FieldType::Boolean) {
        if (isText(value)) {
            bool b = false;
            if (!parseBool(value.toString(), b))
                badValue(def, value, "логическим значением", logicalTextForms());
            return b;
        }
        // Any non-text value is converted with QVariant::toBool, so a non-zero number counts as
        // true.
        return value.toBool();
    }
    if (t == FieldType::Date) {
        const QDate d = toDate(value);
        if (!d.isValid())
            badValue(def, value, "датой", dateTextForms());
        return d;
    }
    if (t == FieldType::DateTime || t == FieldType::Time) {
        // A time of day too (a grid's time editor gives one), and the text
        // a date-time field shows.
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            badValue(def, value, t == FieldType::Time ? "временем" : "датой");
        return dt;
    }
    // Any remaining type keeps raw bytes; a QString is encoded to CP1251 and other values go
    // through toByteArray.
    if (isText(value) && value.metaType().id() == QMetaType::QString)
        return toCp1251(value.toString());
    return value.toByteArray();
}

} // namespace

// ---------------------------------------------------------------- RecordView

QVariant RecordView::value(QStringView fieldName) const
{
    // A record view for a calculated function: calculated fields read as null through it, recNo_
    // below 0 means the current record with its pending edits, and any other number reads that
    // stored record directly.
    Field *f = dataSet_.findField(fieldName);
    if (!f)
        return {};
    if (f->isCalculated())
        return {};
    if (recNo_ < 0)
        return dataSet_.fieldValue(f->index());
    return dataSet_.storedValue(recNo_, f->index());
}

// ---------------------------------------------------------------- Field

bool Field::readOnly() const
{
    // Read-only when the field is calculated, the data set may not modify, no storage is open, or
    // the storage refuses writes to this column.
    return calculated_ || !dataSet_->canModify() || !dataSet_->storage_ || !dataSet_->storage_->canWriteField(index_);
}

QVariant Field::value() const
{
    return dataSet_->fieldValue(index_);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

// The order of tests matters: a qint64 value shows all its digits even in a float column, a double
// shows through floatToStr even in an integer column, and only then does the field type choose a
// date, time or True/False form.
QString displayText(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A whole number wider than a double holds (dbf::wideWholeNumber) shows
    // every digit.
    if (v.metaType().id() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    if (isFloatType(type) || v.metaType().id() == QMetaType::Double)
        return floatToStr(v.toDouble());
    if (isIntegerType(type))
        return QString::number(v.toLongLong());
    switch (type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        // Dates and times are shown through their day counts, so the platform's own date and time
        // formats apply.
        return dateToStr(dateTimeToDays(QDateTime(toDate(v), QTime(0, 0))));
    case FieldType::DateTime:
        return varDateToStr(dateTimeToDays(toDateTime(v)));
    case FieldType::Time:
        return timeToStr(dateTimeToDays(onDayZero(toDateTime(v).time())));
    default:
        break;
    }
    if (v.metaType().id() == QMetaType::QByteArray)
        return fromCp1251(v.toByteArray());
    return v.toString();
}

QString Field::asString() const
{
    return displayText(def_.type, value());
}

// Null and unreadable text give 0; dates and times become day counts, so a date at midnight gives
// a whole number.
double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        double d = 0;
        return dbf::parseNumber(v.toString(), d) ? d : 0;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return dateTimeToDays(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return dateTimeToDays(v.toDateTime());
    case QMetaType::QTime:
        return dateTimeToDays(onDayZero(v.toTime()));
    default:
        return v.toDouble();
    }
}

// Integer values come back exactly; anything else goes through asFloat and then roundHalfEven, and
// a value that is not finite gives 0.
qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    const int id = v.metaType().id();
    if (id == QMetaType::Int || id == QMetaType::LongLong)
        return v.toLongLong();
    const double d = asFloat();
    if (!std::isfinite(d))
        return 0;
    return roundHalfEven(d);
}

int Field::asInteger() const
{
    // Clamped instead of truncated, so 5000000000 gives INT_MAX and not a wrapped number.
    return static_cast<int>(std::clamp<qint64>(asLargeInt(), INT_MIN, INT_MAX));
}

// Text is true only when readLogicalText reads it as true; numbers and dates are true when asFloat
// is not 0.
bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        bool b = false;
        return parseBool(v.toString(), b) && b;
    }
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    return asFloat() != 0;
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    return toDate(v);
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    return toDateTime(v);
}

// Stored bytes come back unchanged; any other value is its display text encoded in CP1251.
QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return toCp1251(asString());
}

void Field::saveToStream(QIODevice &out) const
{
    out.write(asBytes());
}

// Reads everything left in the device. Text columns decode it from CP1251 and others pass the raw
// bytes to setValue, where normalize parses them as text.
void Field::loadFromStream(QIODevice &in)
{
    const QByteArray bytes = in.readAll();
    if (def_.type == FieldType::Memo || def_.type == FieldType::FmtMemo || isStringType(def_.type))
        setValue(fromCp1251(bytes));
    else
        setValue(bytes);
}

void Field::setValue(const QVariant &value)
{
    dataSet_->setFieldValue(index_, value);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

QString Field::writeFault(const QVariant &value) const
{
    return dataSet_->fieldWriteFault(index_, value);
}

// Reports only for text typed into an integer column or a dBase N or F column that has more
// decimals than the column keeps. Example: "3.14159" in column N 10.2 keeps 2 decimals, so the
// note shows the value fixedFigure makes with 2 decimals, written with the decimal separator, and
// the label "(N 10.2)".
QString Field::roundingNote(const QVariant &value) const
{
    if (!isNumericType(def_.type) || !isText(value))
        return {};
    const bool dbaseNumber = def_.dbfType == 'N' || def_.dbfType == 'F';
    if (!isIntegerType(def_.type) && !dbaseNumber)
        return {}; // a float the table keeps whole
    // Integer columns keep 0 decimals; an N or F column keeps its precision, with a negative
    // precision counted as 0.
    const int held = isIntegerType(def_.type) || !dbaseNumber ? 0 : std::max(def_.precision, 0);
    double v = 0;
    int decimals = 0;
    if (readNumberText(value.toString(), v, &decimals) != TypedNumber::Number || decimals <= held)
        return {};
    const std::string figure = fixedFigure(v, held);
    QString stored = QString::fromLatin1(figure.data(), static_cast<qsizetype>(figure.size()));
    stored.replace(u'.', decimalSeparator());
    const QString label = def_.name + (dbaseNumber ? QStringLiteral(" (") + QChar(QLatin1Char(def_.dbfType)) + u' '
                                                         + QString::number(def_.size)
                                                         + (def_.precision > 0 ? u'.' + QString::number(def_.precision)
                                                                               : QString())
                                                         + u')'
                                                   : QString());
    return QStringLiteral("Значение ") + value.toString().trimmed() + QStringLiteral(" записано как ") + stored
        + QStringLiteral(": поле ") + label
        + (held > 0 ? QStringLiteral(" хранит знаков после запятой - ") + QString::number(held)
                    : QStringLiteral(" хранит целые числа"));
}

// ---------------------------------------------------------------- links

DataLink::~DataLink()
{
    // Unregisters from the data set it is still attached to; the data set's destructor clears
    // dataSet_ first, so this never reaches a destroyed set.
    if (dataSet_)
        dataSet_->removeLink(this);
}

Field *FieldDataLink::field() const
{
    // Looked up by name on each call, so it follows the field after a close and reopen; null while
    // nothing is open.
    return dataSet() && dataSet()->active() ? dataSet()->findField(fieldName_) : nullptr;
}

// Only valid in Edit or Insert, so an editor cannot mark a change that post would never collect.
void FieldDataLink::setModified()
{
    if (!dataSet() || (dataSet()->state() != DataSetState::Edit && dataSet()->state() != DataSetState::Insert))
        throw DbError(QStringLiteral("Набор данных не находится в режиме редактирования !"));
    modified_ = true;
}

void FieldDataLink::recordChanged(Field *f)
{
    // A null field means the whole record changed, so every field link refreshes.
    if (!f || f == field())
        dataChange();
}

// The data set calls this through notify before post or a move; the editor's value is written only
// when it was marked modified, and the mark is cleared either way.
void FieldDataLink::updateData()
{
    if (modified_ && onUpdateData)
        onUpdateData();
    modified_ = false;
}

void FieldDataLink::dataChange()
{
    modified_ = false;
    if (onDataChange)
        onDataChange();
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Detaches every link so that their own destructors do not reach back into this object.
    for (DataLink *l : links_)
        l->dataSet_ = nullptr;
}

// Works on a copy and skips links removed during an earlier callback, so a link may detach itself,
// or another link, while being notified.
template <typename F> void DataSet::notify(F f)
{
    const std::vector<DataLink *> links = links_;
    for (DataLink *l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            f(l);
}

// A link belongs to one data set at a time; attaching it here detaches it from its previous one,
// and attaching it twice is ignored.
void DataSet::addLink(DataLink *link)
{
    if (!link || link->dataSet_ == this)
        return;
    if (link->dataSet_)
        link->dataSet_->removeLink(link);
    link->dataSet_ = this;
    links_.push_back(link);
}

void DataSet::removeLink(DataLink *link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    if (link && link->dataSet_ == this)
        link->dataSet_ = nullptr;
}

void DataSet::notifyDataSetChanged()
{
    notify([](DataLink *l) { l->dataSetChanged(); });
}

QString DataSet::readOnlyMessage() const
{
    return QStringLiteral("Набор данных открыт только для чтения !");
}

void DataSet::checkActive() const
{
    if (!active())
        throw DbError(QStringLiteral("Операция невозможна: набор данных закрыт !"));
}

// Called before post and delete. The storage's column definitions must still match the fields
// created at open, one by one and in order; when they do, only the version is taken up, and
// otherwise the change is refused.
void DataSet::checkFields()
{
    // Looked at first: a shared table reads its file anew when it changed.
    storage_->recordCount();
    if (storage_->fieldsVersion() == fieldsVersion_)
        return;
    const FieldDefs &defs = storage_->fieldDefs();
    bool same = static_cast<int>(defs.size()) == dataFieldCount_;
    for (int i = 0; same && i < dataFieldCount_; ++i)
        same = fields_[static_cast<size_t>(i)]->def() == defs[static_cast<size_t>(i)];
    if (!same)
        throw DbError(QStringLiteral("Поля таблицы ") + storage_->displayName() +
                      QStringLiteral(" изменились: откройте таблицу заново !"));
    fieldsVersion_ = storage_->fieldsVersion();
}

// Calculated fields take the indexes after the data fields, and edits_ has one slot per data field
// only.
void DataSet::open()
{
    if (active())
        return;
    storage_ = openStorage();
    fieldsVersion_ = storage_->fieldsVersion();
    const FieldDefs &defs = storage_->fieldDefs();
    fields_.clear();
    dataFieldCount_ = static_cast<int>(defs.size());
    for (int i = 0; i < dataFieldCount_; ++i)
        fields_.push_back(std::unique_ptr<Field>(new Field(this, i, defs[static_cast<size_t>(i)], false)));
    for (const CalcDef &c : calcDefs_) {
        FieldDef d;
        d.name = c.name;
        d.type = c.type;
        d.size = c.size;
        fields_.push_back(
            std::unique_ptr<Field>(new Field(this, static_cast<int>(fields_.size()), d, true)));
    }
    edits_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
    modified_ = false;
    state_ = DataSetState::Browse;
    const int n = storage_->recordCount();
    // An empty table gets record 0 with eof and bof both set, a filled one record 1 with only bof
    // set.
    setPosition(n > 0 ? 1 : 0, n == 0, true);
    notify([](DataLink *l) { l->activeChanged(); });
}

void DataSet::close()
{
    if (!active())
        return;
    state_ = DataSetState::Inactive;
    fields_.clear();
    edits_.clear();
    cache_.clear();
    cacheRecNo_ = 0;
    recNo_ = 0;
    eof_ = bof_ = true;
    modified_ = false;
    // storage_ is cleared before closeStorage, so no read made during that call reaches the
    // storage being closed.
    storage_ = nullptr;
    closeStorage();
    notify([](DataLink *l) { l->activeChanged(); });
}

Field &DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Нет поля с номером ") + QString::number(index));
    return *fields_[static_cast<size_t>(index)];
}

// The name is trimmed and compared with ansiSameText; the first match wins, so a data field hides
// a calculated one with the same name.
Field *DataSet::findField(QStringView name) const
{
    const QStringView n = name.trimmed();
    for (const auto &f : fields_)
        if (ansiSameText(f->fieldName(), n))
            return f.get();
    return nullptr;
}

Field &DataSet::fieldByName(QStringView name) const
{
    Field *f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("Поле ") + name.toString() + QStringLiteral(" не найдено !"));
    return *f;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto &f : fields_)
        names << f->fieldName();
    return names;
}

void DataSet::addCalculatedField(const QString &name, FieldType type, int size, CalcFunction function)
{
    if (active())
        throw DbError(QStringLiteral("Вычисляемое поле добавляется только к закрытому набору данных !"));
    calcDefs_.push_back({name, type, size, std::move(function)});
}

int DataSet::recordCount() const
{
    return storage_ ? storage_->recordCount() : 0;
}

// A record being inserted has no number yet, so 0 is reported while the cursor's saved place stays
// in recNo_.
int DataSet::recNo() const
{
    return state_ == DataSetState::Insert ? 0 : recNo_;
}

bool DataSet::isDeletedRecord() const
{
    return storage_ && state_ == DataSetState::Browse && recNo_ > 0 && recNo_ <= recordCount()
        && storage_->isDeleted(recNo_);
}

// Resets the value cache marker on every call, but links hear of a scroll only when the record
// number changes, not when eof or bof alone change.
void DataSet::setPosition(int recNo, bool eof, bool bof)
{
    const bool moved = recNo != recNo_;
    recNo_ = recNo;
    eof_ = eof;
    bof_ = bof;
    cacheRecNo_ = 0;
    if (moved) {
        notify([](DataLink *l) { l->dataSetScrolled(); });
    }
}

// Links first write their editors' values, which can set modified_; the record is then posted if
// anything changed, otherwise the edit is cancelled.
void DataSet::checkBrowseMode()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        notify([](DataLink *l) { l->updateData(); });
        if (modified_)
            post();
        else
            cancel();
    }
}

void DataSet::first()
{
    checkBrowseMode();
    const int n = recordCount();
    setPosition(n > 0 ? 1 : 0, n == 0, true);
}

void DataSet::last()
{
    checkBrowseMode();
    const int n = recordCount();
    setPosition(n, true, n == 0);
}

void DataSet::next()
{
    checkBrowseMode();
    const int n = recordCount();
    // At the last record the cursor stays and only eof is set, without a scroll notification.
    if (recNo_ < n)
        setPosition(recNo_ + 1, false, false);
    else
        eof_ = true;
}

void DataSet::prior()
{
    checkBrowseMode();
    if (recNo_ > 1)
        setPosition(recNo_ - 1, false, false);
    else
        bof_ = true;
}

// Example: at record 3 of 5, distance 10 gives target 13, stops at 5, returns 2 and sets eof;
// distance -10 stops at 1 and sets bof. The sum is taken in qint64 so large distances cannot
// overflow.
int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    const int n = recordCount();
    if (n == 0) {
        eof_ = bof_ = true;
        return 0;
    }
    const qint64 target = static_cast<qint64>(recNo_) + distance;
    const int clamped = static_cast<int>(std::clamp<qint64>(target, 1, n));
    const int moved = clamped - recNo_;
    setPosition(clamped, target > n, target < 1);
    return moved;
}

// Numbers outside 1..count land on the nearest end with eof or bof set and return false.
bool DataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    const int n = recordCount();
    if (n == 0) {
        eof_ = bof_ = true;
        return false;
    }
    if (recNo < 1) {
        setPosition(1, false, true);
        return false;
    }
    if (recNo > n) {
        setPosition(n, true, false);
        return false;
    }
    setPosition(recNo, false, false);
    return true;
}

void DataSet::restorePosition(const Position &position)
{
    checkBrowseMode();
    // Clamped to the current count, since records may have gone since the position was taken.
    setPosition(std::min(position.recNo, recordCount()), position.eof, position.bof);
}

bool DataSet::canModify() const
{
    return !readOnly_ && storage_ && storage_->canWrite();
}

void DataSet::append()
{
    checkBrowseMode();
    if (!canModify())
        throw DbError(readOnlyMessage());
    // Kept so that cancel can return to the record the cursor was on.
    savedRecNo_ = recNo_;
    edits_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
    state_ = DataSetState::Insert;
    modified_ = false;
    cacheRecNo_ = 0;
    // Runs in Insert state, so the handler can set default values through the fields; those mark
    // the record modified.
    if (onNewRecord_)
        onNewRecord_(*this);
    notify([](DataLink *l) { l->editingChanged(); });
    notify([](DataLink *l) { l->recordChanged(nullptr); });
}

void DataSet::edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (!canModify())
        throw DbError(readOnlyMessage());
    // With no current record, editing becomes an insert.
    if (recordCount() == 0 || recNo_ < 1) {
        append();
        return;
    }
    edits_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
    state_ = DataSetState::Edit;
    modified_ = false;
    notify([](DataLink *l) { l->editingChanged(); });
}

void DataSet::post()
{
    checkActive();
    if (state_ == DataSetState::Browse)
        return;
    // Editors write their values before anything is checked, so their last input is included.
    notify([](DataLink *l) { l->updateData(); });
    // A changed table raises here with the state and edits left as they were, so the user's input
    // survives the refusal.
    checkFields();
    const bool inserting = state_ == DataSetState::Insert;
    if (inserting) {
        // Fields never set go to the storage as null values.
        std::vector<QVariant> values(static_cast<size_t>(dataFieldCount_));
        for (size_t i = 0; i < values.size(); ++i)
            if (edits_[i])
                values[i] = *edits_[i];
        const int newRecNo = storage_->append(values);
        state_ = DataSetState::Browse;
        // recNo_ is reset first so setPosition always sees a move and links hear of the new
        // record.
        recNo_ = 0;
        setPosition(newRecNo, false, false);
    } else {
        bool any = false;
        for (const auto &e : edits_)
            any = any || e.has_value();
        // The whole edits_ vector goes to the storage, with nullopt for columns left unchanged;
        // nothing is written when no field was set.
        if (any)
            storage_->update(recNo_, edits_);
        state_ = DataSetState::Browse;
    }
    edits_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
    modified_ = false;
    cacheRecNo_ = 0;
    notify([](DataLink *l) { l->editingChanged(); });
    if (inserting)
        notifyDataSetChanged();
    notify([](DataLink *l) { l->recordChanged(nullptr); });
}

void DataSet::cancel()
{
    checkActive();
    if (state_ == DataSetState::Browse)
        return;
    const bool inserting = state_ == DataSetState::Insert;
    state_ = DataSetState::Browse;
    edits_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
    modified_ = false;
    cacheRecNo_ = 0;
    // After an insert the cursor returns to the saved record, clamped to the count; eof and bof
    // are set only when the table is empty.
    if (inserting) {
        const int n = recordCount();
        recNo_ = std::min(savedRecNo_, n);
        eof_ = n == 0;
        bof_ = n == 0;
    }
    notify([](DataLink *l) { l->editingChanged(); });
    notify([](DataLink *l) { l->recordChanged(nullptr); });
}

// A pending insert is just dropped and a pending edit is cancelled before the current stored
// record is removed.
void DataSet::deleteRecord()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataSetState::Edit)
        cancel();
    const int n = recordCount();
    if (n == 0 || recNo_ < 1)
        throw DbError(QStringLiteral("Нет записи для удаления !"));
    if (!canModify())
        throw DbError(readOnlyMessage());
    checkFields();
    const bool keeps = storage_->keepsDeletedRecords();
    storage_->remove(recNo_);
    cacheRecNo_ = 0;
    // Example with 5 records: where the storage keeps removed records, deleting record 3 moves to
    // 4 and deleting record 5 only sets eof. Otherwise deleting 5 leaves 4 with eof, while
    // deleting 3 keeps number 3, which now holds the former fourth record.
    if (keeps) {
        // The record keeps its number; the data set goes on to the following one.
        if (recNo_ < n)
            setPosition(recNo_ + 1, false, false);
        else
            eof_ = true;
        notify([](DataLink *l) { l->recordChanged(nullptr); });
    } else {
        const int left = n - 1;
        if (left == 0) {
            recNo_ = 0;
            eof_ = bof_ = true;
        } else if (recNo_ > left) {
            recNo_ = left;
            eof_ = true;
        }
        notifyDataSetChanged();
        notify([](DataLink *l) { l->dataSetScrolled(); });
    }
}

// Reads the storage directly, past pending edits and the cache; out-of-range numbers give null.
QVariant DataSet::storedValue(int recNo, int index)
{
    if (!storage_ || recNo < 1 || recNo > storage_->recordCount())
        return {};
    return storage_->value(recNo, index);
}

// Calculated fields run their function with a view of the current record; Insert reads only
// pending edits, Edit prefers them, and anything else comes from the cache.
QVariant DataSet::fieldValue(int index) const
{
    if (!storage_ || index < 0 || index >= fieldCount())
        return {};
    const size_t i = static_cast<size_t>(index);
    if (index >= dataFieldCount_) {
        const CalcDef &c = calcDefs_[static_cast<size_t>(index - dataFieldCount_)];
        if (!c.function)
            return {};
        return c.function(RecordView(const_cast<DataSet &>(*this), -1));
    }
    if (state_ == DataSetState::Insert)
        return edits_[i] ? *edits_[i] : QVariant();
    if (state_ == DataSetState::Edit && edits_[i])
        return *edits_[i];
    if (recNo_ < 1 || recNo_ > storage_->recordCount())
        return {};
    // The cache is dropped when the cursor moves or the storage's version changes, then filled one
    // field at a time as fields are read.
    if (cacheRecNo_ != recNo_ || cacheVersion_ != storage_->version()) {
        cache_.assign(static_cast<size_t>(dataFieldCount_), std::nullopt);
        cacheRecNo_ = recNo_;
        cacheVersion_ = storage_->version();
    }
    if (!cache_[i])
        cache_[i] = storage_->value(recNo_, index);
    return *cache_[i];
}

// Checks run in order: active, known field, not calculated, editing state, writable column.
// normalize may still raise DbError, leaving the earlier pending value unchanged.
void DataSet::setFieldValue(int index, const QVariant &value)
{
    checkActive();
    Field &f = field(index);
    if (f.isCalculated())
        throw DbError(QStringLiteral("Поле ") + f.fieldName() + QStringLiteral(" вычисляемое и не может быть изменено !"));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DbError(QStringLiteral("Набор данных не находится в режиме редактирования !"));
    if (!storage_->canWriteField(index))
        throw DbError(QStringLiteral("Поле ") + f.fieldName() + QStringLiteral(" не может быть изменено !"));
    edits_[static_cast<size_t>(index)] = normalize(f.def(), value);
    modified_ = true;
    notify([&f](DataLink *l) { l->recordChanged(&f); });
}

// The same conversion as a write, without editing state or storing anything; a conversion refusal
// comes back as its message instead of being raised.
QString DataSet::fieldWriteFault(int index, const QVariant &value) const
{
    if (!storage_ || index < 0 || index >= fieldCount())
        return {};
    try {
        return storage_->writeFault(index, normalize(fields_[static_cast<size_t>(index)]->def(), value));
    } catch (const DbError &e) {
        return e.message();
    }
}

// Any record's value: the current record in Edit gives its pending values, calculated fields run
// against that record, and others read the storage.
QVariant DataSet::valueAt(int recNo, int fieldIndex)
{
    if (!storage_ || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    if (recNo == recNo_ && state_ == DataSetState::Edit)
        return fieldValue(fieldIndex);
    if (fieldIndex >= dataFieldCount_) {
        const CalcDef &c = calcDefs_[static_cast<size_t>(fieldIndex - dataFieldCount_)];
        return c.function ? c.function(RecordView(*this, recNo)) : QVariant();
    }
    return storedValue(recNo, fieldIndex);
}

bool DataSet::isDeletedAt(int recNo)
{
    return storage_ && recNo >= 1 && recNo <= storage_->recordCount() && storage_->isDeleted(recNo);
}

// All given fields must match. A null, or blank text on either side, matches only another null.
// Numbers match within a relative 1e-9, so 100 and 100.00000001 match since the gap of 1e-8 is
// under 1e-7. Date and DateTime compare the date alone. Text ignores trailing spaces, and with
// partialKey the stored text is cut to the given length, so "ABC" finds "ABCDEF". A missing value
// counts as null.
bool DataSet::matches(int recNo, const std::vector<int> &fields, const QVariantList &values, LocateOptions options)
{
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field &f = *fields_[static_cast<size_t>(fields[k])];
        const QVariant stored = valueAt(recNo, fields[k]);
        const QVariant given = k < static_cast<size_t>(values.size()) ? values[static_cast<qsizetype>(k)] : QVariant();
        const bool storedNull = !stored.isValid() || stored.isNull()
            || (stored.metaType().id() == QMetaType::QString && stored.toString().trimmed().isEmpty());
        const bool givenNull = !given.isValid() || given.isNull() || (isText(given) && given.toString().trimmed().isEmpty());
        if (givenNull || storedNull) {
            if (givenNull != storedNull)
                return false;
            continue;
        }
        const FieldType t = f.dataType();
        if (isNumericType(t)) {
            double want = 0;
            if (isText(given)) {
                if (!dbf::parseNumber(given.toString(), want))
                    return false;
            } else {
                bool ok = false;
                want = given.toDouble(&ok);
                if (!ok)
                    return false;
            }
            const double have = stored.toDouble();
            if (std::fabs(have - want) > 1e-9 * std::max({1.0, std::fabs(have), std::fabs(want)}))
                return false;
        } else if (t == FieldType::Date || t == FieldType::DateTime) {
            if (toDate(stored) != toDate(given))
                return false;
        } else if (t == FieldType::Boolean) {
            bool want = false;
            if (isText(given)) {
                if (!parseBool(given.toString(), want))
                    return false;
            } else {
                want = given.toBool();
            }
            if (stored.toBool() != want)
                return false;
        } else {
            QString have = stored.metaType().id() == QMetaType::QByteArray ? fromCp1251(stored.toByteArray())
                                                                           : stored.toString();
            QString want = given.toString();
            while (have.endsWith(u' '))
                have.chop(1);
            while (want.endsWith(u' '))
                want.chop(1);
            if (options.partialKey)
                have.truncate(want.size());
            if (options.caseInsensitive ? !ansiSameText(have, want) : have != want)
                return false;
        }
    }
    return true;
}

bool DataSet::locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    std::vector<int> fields;
    // Names are separated by ';'; an unknown name raises through fieldByName before any record is
    // searched.
    for (const QString &name : keyFields.split(u';', Qt::SkipEmptyParts)) {
        if (name.trimmed().isEmpty())
            continue;
        fields.push_back(fieldByName(name).index());
    }
    if (fields.empty())
        throw DbError(QStringLiteral("Не заданы поля для поиска !"));
    const int n = recordCount();
    // A linear scan from the first record; records marked deleted are skipped, and the cursor
    // stays where it was when nothing matches.
    for (int r = 1; r <= n; ++r) {
        if (storage_->isDeleted(r))
            continue;
        if (matches(r, fields, values, options)) {
            setPosition(r, false, false);
            return true;
        }
    }
    return false;
}

// A bookmark holds the storage's row id, so it still finds its record after renumbering; an
// invalid bookmark is returned off the records.
Bookmark DataSet::getBookmark() const
{
    if (!storage_ || recNo_ < 1 || recNo_ > storage_->recordCount())
        return {};
    return {storage_->rowId(recNo_)};
}

Bookmark DataSet::bookmarkAt(int recNo) const
{
    if (!storage_ || recNo < 1 || recNo > storage_->recordCount())
        return {};
    return {storage_->rowId(recNo)};
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    return storage_ && bookmark.isValid() && storage_->recNoOf(bookmark.id) > 0;
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkBrowseMode();
    // recNoOf turns the id back into the current number; a result below 1 means the record is
    // gone.
    const int r = bookmark.isValid() ? storage_->recNoOf(bookmark.id) : 0;
    if (r < 1)
        throw DbError(QStringLiteral("Запись не найдена: закладка недействительна !"));
    setPosition(r, false, false);
}

int DataSet::compareBookmarks(const Bookmark &a, const Bookmark &b) const
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid() ? 0 : (a.isValid() ? 1 : -1);
    const int ra = storage_ ? storage_->recNoOf(a.id) : 0;
    const int rb = storage_ ? storage_->recNoOf(b.id) : 0;
    return ra == rb ? 0 : (ra < rb ? -1 : 1);
}

} // namespace platform::db
