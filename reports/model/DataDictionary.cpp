/*
 * Keeps a report's data dictionary as three name-value lists: variables, where a name starting
 * with a blank is a category and the entries after it are its variables; field aliases; and band
 * data source aliases. IsVariable resolves a name to a data set field and caches the pair.
 * GetValue checks assigned values first, then the cache, then a listed variable's expression,
 * which it evaluates with a guard against self-reference. The free functions parse dotted field
 * references against the component registry, find the current band's default data set and read
 * field values.
 */
#include "reports/model/DataDictionary.h"

#include "platform/Collation.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/db/DataSet.h"
#include "reports/model/DataSets.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/language/ReportUtils.h"
#include "reports/model/ReportViews.h"
#include "reports/language/ResourceTexts.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace reports {

namespace {

// Writes the count, then a name and a value text for each entry; readList reads the same layout,
// so every value comes back as a string.
void writeList(QIODevice &stream, const Variables &list)
{
    WriteStreamInteger(stream, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        WriteStreamString(stream, list.GetName(i));
        WriteStreamString(stream, list.GetValue(i).toString());
    }
}

void readList(QIODevice &stream, Variables &list)
{
    // A zero or negative count reads no entries.
    const qint32 count = ReadStreamInteger(stream);
    for (qint32 i = 0; i < count; ++i) {
        const QString name = ReadStreamString(stream);
        const QString value = ReadStreamString(stream);
        // A list may hold a name twice; the second entry is kept as its own.
        list.Insert(list.Count(), name);
        list.SetValueAt(list.Count() - 1, Variant(value));
    }
}

// The special variables of the report by their number in the oldest layout
// (number 1 is a field text and has no name).
const char *const kSpecialNames[] = {"PAGE#",        "",           "DATE",         "TIME",       "LINE#",
                                     "LINETHROUGH#", "COLUMN#",    "CURRENT#",     "TOTALPAGES", "REPORTCOMMENT",
                                     "REPORTNAME",   "REPORTAUTOR", "VMAJOR",      "VMINOR",     "VRELEASE",
                                     "VBUILD",       "REPORTDATE", "REPORTLASTCHANGE"};

// Reads one length byte and then that many bytes, decoded as code page 1251, so such a text holds
// at most 255 bytes.
QString readShortText(QIODevice &stream)
{
    const quint8 n = ReadStreamByte(stream);
    return platform::fromCp1251(ReadStreamBytes(stream, n));
}

// Both assigned_ and cache_ are keyed by the upper-cased name, so their lookups ignore case.
QString cacheKey(const QString &text)
{
    return platform::ansiUpperCase(text);
}

// The field names of a data set; a closed one is opened for them and closed
// again.
QStringList fieldNamesOf(platform::db::DataSet *dataSet)
{
    QStringList fields;
    if (!dataSet)
        return fields;
    GetDataSetFieldNames(dataSet, fields);
    if (fields.isEmpty() && !dataSet->active()) {
        // A failure to open is swallowed, and the field list then stays empty.
        try {
            dataSet->open();
            GetDataSetFieldNames(dataSet, fields);
            dataSet->close();
        } catch (const std::exception &) {
        }
    }
    return fields;
}

// A component's own engine data set wins. Otherwise a DBDataSet report source supplies its data
// set, and any exception while getting it gives null.
platform::db::DataSet *dataSetOf(Component *c)
{
    if (!c)
        return nullptr;
    if (c->DataSet)
        return c->DataSet;
    if (auto *db = dynamic_cast<DBDataSet *>(c->ReportDataset)) {
        try {
            return &db->GetDataSet();
        } catch (const std::exception &) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

// Also drops the field cache and the assigned values, so IsVariable must run again before GetValue
// can read a field through the cache.
void DataDictionary::Clear()
{
    Variables.Clear();
    FieldAliases.Clear();
    BandDatasources.Clear();
    DisabledDatasets.clear();
    ClearCache();
    assigned_.clear();
}

// Assigned values take precedence over every other source in GetValue, whatever the case of the
// name.
void DataDictionary::AssignVariable(const QString &name, const Variant &value)
{
    assigned_.insert(cacheKey(name), value);
}

void DataDictionary::AddCacheItem(const QString &name, platform::db::DataSet *dataSet, const QString &field)
{
    cache_.insert(cacheKey(name), CacheItem{dataSet, field});
}

// Always writes the -2 marker, so LoadFromStream reads the stream back through the three-list
// branch and skips the pruning it does for -1.
void DataDictionary::SaveToStream(QIODevice &stream) const
{
    WriteStreamSmallInt(stream, -2);
    writeList(stream, Variables);
    writeList(stream, FieldAliases);
    writeList(stream, BandDatasources);
}

void DataDictionary::LoadFromStream(QIODevice &stream)
{
    Clear();
    // The position is remembered because a stream without a marker starts directly with an entry
    // count, and the two bytes taken as the marker must then be read again as part of that count.
    const qint64 start = stream.pos();
    const qint16 marker = ReadStreamSmallInt(stream);
    if (marker == -1 || marker == -2) {
        readList(stream, Variables);
        readList(stream, FieldAliases);
        readList(stream, BandDatasources);
    } else {
        stream.seek(start);
        // Each entry holds a kind byte, a number and three short texts. Kind 1 becomes a quoted
        // field reference such as DS."Field", and kind 2 becomes a special variable name chosen by
        // number. For kind 2, number 1 gives the field text itself, and a number outside the table
        // gives an empty value. Any other kind gives an empty value.
        const qint32 count = ReadStreamInteger(stream);
        reports::Variables stored;
        for (qint32 i = 0; i < count; ++i) {
            const quint8 kind = ReadStreamByte(stream);
            const qint32 number = ReadStreamInteger(stream);
            const QString dataSet = readShortText(stream);
            const QString field = readShortText(stream);
            const QString name = readShortText(stream);
            QString value;
            if (kind == 1)
                value = dataSet + u'.' + u'"' + field + u'"';
            else if (kind == 2)
                value = number == 1 ? field
                                    : (number >= 0 && number < int(std::size(kSpecialNames))
                                           ? QString::fromLatin1(kSpecialNames[number])
                                           : QString());
            // Stored under the name with a leading blank, the form in which the memo lines below
            // are looked up.
            stored.SetVariable(u' ' + name, Variant(value));
        }
        // The memo lines set the order of the list. A non-empty line without a leading blank gets
        // an empty value. Any other line takes the value stored for it, which is empty when there
        // is none.
        for (const QString &line : ReadMemoOfVersion(stream, Context.Stream)) {
            Variables.Insert(Variables.Count(), line);
            const int at = Variables.Count() - 1;
            if (!line.isEmpty() && !line.startsWith(u' '))
                Variables.SetValueAt(at, Variant(QString()));
            else
                Variables.SetValueAt(at, Variant(stored.GetVariable(line).toString()));
        }
    }
    // A list whose first entry is a plain name was stored with its names
    // turned over: categories without the blank, variables with it.
    if (Variables.Count() > 0) {
        const QString first = Variables.GetName(0);
        if (!first.isEmpty() && !first.startsWith(u' ')) {
            for (int i = 0; i < Variables.Count(); ++i) {
                const QString n = Variables.GetName(i);
                Variables.SetName(i, n.startsWith(u' ') ? n.mid(1) : u' ' + n);
            }
        }
    }
    // Only the -1 layout prunes. Aliases with an empty value whose name no longer parses to a
    // field are removed, and so are band data sources with an empty alias. Walking backwards keeps
    // the remaining indexes valid while deleting.
    if (marker == -1) {
        for (int i = FieldAliases.Count() - 1; i >= 0; --i) {
            if (!FieldAliases.GetValue(i).toString().isEmpty())
                continue;
            platform::db::DataSet *dataSet = nullptr;
            QString field;
            ParseFieldReference(Context, FieldAliases.GetName(i), dataSet, field);
            if (field.isEmpty())
                FieldAliases.Delete(i);
        }
        for (int i = BandDatasources.Count() - 1; i >= 0; --i)
            if (BandDatasources.GetValue(i).toString().isEmpty())
                BandDatasources.Delete(i);
    }
}

// Reads the whole file into memory first. The leading byte that SaveToFile writes is read and
// skipped before the stream layout.
bool DataDictionary::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Read aside first: a file that cannot be read leaves the dictionary
    // as it was.
    DataDictionary read(Context, Report);
    try {
        ReadStreamByte(buffer);
        read.LoadFromStream(buffer);
    } catch (const std::exception &) {
        return false;
    }
    // Only the three lists are taken over; the cache and the assigned values stay empty after
    // Clear.
    Clear();
    Variables.Assign(read.Variables);
    FieldAliases.Assign(read.FieldAliases);
    BandDatasources.Assign(read.BandDatasources);
    return true;
}

bool DataDictionary::SaveToFile(const QString &fileName) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // SaveToFile writes one leading byte ahead of the stream layout, and LoadFromFile skips that
    // byte.
    WriteStreamByte(buffer, 25);
    SaveToStream(buffer);
    return platform::writeFileAtomically(fileName, bytes);
}

// Tries three routes in order. First the cache. Then a listed variable, which always counts as a
// variable; it is also cached as a field when its value holds a dot and parses to a field. Last,
// the name itself as a plain or dotted field reference, resolved through the aliases. Only a name
// that parses to no field falls back to the base dictionary.
bool DataDictionary::IsVariable(const QString &name)
{
    if (cache_.contains(cacheKey(name)))
        return true;
    const int index = Variables.IndexOf(name);
    if (index >= 0) {
        const Variant value = Variables.GetValue(index);
        if (!value.isNull() && value.toString().contains(u'.')) {
            platform::db::DataSet *dataSet = DefaultDataSet(Context);
            QString field;
            ParseFieldReference(Context, value.toString(), dataSet, field);
            if (!field.isEmpty())
                AddCacheItem(name, dataSet, field);
        }
        return true;
    }
    QString reference = name;
    if (name.contains(u'.')) {
        QString dataSetPart, fieldPart;
        SplitFieldName(name, dataSetPart, fieldPart);
        // The data set part may be an alias, and NameOfAlias turns it back into the stored name.
        // Example: with aliases "Cust" = "Customers" and "Cust.CUST_NAME" = "Name", the input
        // "Customers.Name" becomes the reference Cust."CUST_NAME".
        dataSetPart = NameOfAlias(dataSetPart);
        for (int i = 0; i < FieldAliases.Count(); ++i) {
            const QString key = FieldAliases.GetName(i);
            if (platform::ansiSameText(FieldAliases.GetValue(i).toString(), fieldPart) &&
                key.startsWith(dataSetPart, Qt::CaseInsensitive)) {
                QString ds, f;
                SplitFieldName(key, ds, f);
                fieldPart = f;
                break;
            }
        }
        reference = dataSetPart + u'.' + u'"' + fieldPart + u'"';
    }
    platform::db::DataSet *dataSet = DefaultDataSet(Context);
    QString field;
    ParseFieldReference(Context, reference, dataSet, field);
    if (field.isEmpty())
        return ReportDictionary::IsVariable(name);
    AddCacheItem(name, dataSet, field);
    return true;
}

Variant DataDictionary::GetValue(const QString &name)
{
    if (const auto assigned = assigned_.constFind(cacheKey(name)); assigned != assigned_.constEnd())
        return *assigned;
    const auto cached = cache_.constFind(cacheKey(name));
    if (cached != cache_.constEnd()) {
        platform::db::DataSet *dataSet = cached->DataSet;
        if (!dataSet)
            return Variant();
        // The data set is opened on demand, so a cached field can be read before anything else
        // opens it.
        if (!dataSet->active())
            dataSet->open();
        platform::db::Field *field = dataSet->findField(cached->DataField);
        // With KeepingNulls a null field gives a null Variant. Otherwise GetFieldValue turns it
        // into an empty string, false or zero, depending on the field type.
        if (field && Context.State.KeepingNulls && field->isNull())
            return Variant::null();
        return field ? GetFieldValue(*field) : Variant();
    }
    const int index = Variables.IndexOf(name);
    // A name that is not in the list goes to the base dictionary, and a name the base dictionary
    // doesn't know gives an empty Variant.
    if (index < 0)
        return ReportDictionary::IsVariable(name) ? ReportDictionary::GetValue(name) : Variant();
    // A report variable of the same name overrides the dictionary's own expression.
    if (const Variant *global = Context.ReportVariables.Find(name))
        return *global;
    const Variant value = Variables.GetValue(index);
    // A null or empty expression is returned as it is, without being evaluated.
    if (value.isNull() || value.toString().isEmpty())
        return value;
    // A variable whose expression leads back to itself would never end.
    if (resolving_.contains(name, Qt::CaseInsensitive))
        throw ParserError(GetResourceText(55439) + QStringLiteral(" \"") + name + u'"');
    resolving_ << name;
    // The guard removes the name on every exit, including when Calc throws, so a failed evaluation
    // doesn't leave the name marked as being resolved.
    struct Pop {
        QStringList &list;
        ~Pop() { list.removeLast(); }
    } pop{resolving_};
    return Context.ReportParser.Calc(value.toString());
}

// An entry ending in "*" disables every name that starts with the rest of the entry, compared with
// case. Other entries compare ignoring case. Example: "DM.*" disables "DM.Orders" but not
// "dm.Orders".
bool DataDictionary::IsDatasetEnabled(const QString &name) const
{
    for (const QString &entry : DisabledDatasets) {
        if (entry.endsWith(u'*') && name.startsWith(entry.left(entry.size() - 1)))
            return false;
        if (platform::ansiSameText(entry, name))
            return false;
    }
    return true;
}

// Scans from the end for the last dot outside double quotes and strips one pair of quotes from the
// field part. Example: DS."a.b" gives DS and a.b. When there is no unquoted dot, both outputs are
// left untouched.
void DataDictionary::SplitFieldName(const QString &text, QString &dataSet, QString &field)
{
    bool quoted = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u'.' && !quoted) {
            dataSet = text.left(i);
            QString f = text.mid(i + 1);
            if (f.size() >= 2 && f.startsWith(u'"') && f.endsWith(u'"'))
                f = f.mid(1, f.size() - 2);
            field = f;
            return;
        }
    }
}

namespace {

// Reverse lookup: returns the first name whose value equals the alias, ignoring case. When no
// value matches, the alias itself is returned, so unaliased names pass through unchanged.
QString keyOfValue(const Variables &list, const QString &alias)
{
    for (int i = 0; i < list.Count(); ++i)
        if (platform::ansiSameText(list.GetValue(i).toString(), alias))
            return list.GetName(i);
    return alias;
}

} // namespace

QString DataDictionary::NameOfAlias(const QString &alias) const
{
    return keyOfValue(FieldAliases, alias);
}

QString DataDictionary::BandSourceOfAlias(const QString &alias) const
{
    return keyOfValue(BandDatasources, alias);
}

// Example: with "DM.Orders" aliased as "O", the input "O" gives "Orders". A name without a dot is
// returned whole, because lastIndexOf then gives -1.
QString DataDictionary::ShortNameOfAlias(const QString &alias) const
{
    const QString name = NameOfAlias(alias);
    return name.mid(name.lastIndexOf(u'.') + 1);
}

// Field aliases are checked before band data source aliases; a name found in neither list comes
// back unchanged.
QString DataDictionary::AliasOfName(const QString &name) const
{
    if (const Variant *v = FieldAliases.Find(name))
        return v->toString();
    if (const Variant *v = BandDatasources.Find(name))
        return v->toString();
    return name;
}

// With no aliases at all, every enabled data set is listed under its component name. Once any
// alias exists, only data sets that have an entry are listed, each under its alias, or under its
// plain name when the alias is empty.
QStringList DataDictionary::GetDatasetList() const
{
    QStringList list;
    for (const ListedComponent &c : FillComponentList(Context.Components, ReportOwner(Context), ComponentClass::AnyDataSet)) {
        if (!IsDatasetEnabled(c.Name))
            continue;
        if (FieldAliases.Count() == 0) {
            list << c.Name;
        } else if (const Variant *alias = FieldAliases.Find(c.Name)) {
            list << (alias->toString().isEmpty() ? c.Name : alias->toString());
        }
    }
    platform::sortTexts(list);
    return list;
}

// The name may be a component name or an alias. A field with an alias entry is listed under that
// alias, and left out when the alias is empty. Fields without an entry keep their own names.
QStringList DataDictionary::GetFieldList(const QString &dataSetName) const
{
    QStringList list;
    Component *c = FindReportComponent(Context, dataSetName);
    if (!dataSetOf(c))
        c = FindReportComponent(Context, NameOfAlias(dataSetName));
    platform::db::DataSet *dataSet = dataSetOf(c);
    if (!dataSet)
        return list;
    const QStringList fields = fieldNamesOf(dataSet);
    const QString name = NameOfAlias(dataSetName);
    for (const QString &f : fields) {
        if (const Variant *alias = FieldAliases.Find(name + u'.' + f)) {
            if (!alias->toString().isEmpty())
                list << alias->toString();
        } else {
            list << f;
        }
    }
    return list;
}

// Follows the same alias rules as GetDatasetList, but nothing is filtered out by DisabledDatasets.
QStringList DataDictionary::GetBandDatasourceList() const
{
    QStringList list;
    for (const ListedComponent &c : FillComponentList(Context.Components, ReportOwner(Context), ComponentClass::ReportDataset)) {
        if (BandDatasources.Count() == 0) {
            list << c.Name;
        } else if (const Variant *alias = BandDatasources.Find(c.Name)) {
            list << (alias->toString().isEmpty() ? c.Name : alias->toString());
        }
    }
    platform::sortTexts(list);
    return list;
}

// Categories are the names that start with a blank, returned without the blank.
QStringList DataDictionary::GetCategoryList() const
{
    QStringList list;
    for (int i = 0; i < Variables.Count(); ++i)
        if (Variables.GetName(i).startsWith(u' '))
            list << Variables.GetName(i).mid(1);
    return list;
}

// The variables of a category are the names after its blank-led entry, up to the next category or
// the first empty name.
QStringList DataDictionary::GetVariablesInCategory(const QString &category) const
{
    QStringList list;
    int i = Variables.IndexOf(u' ' + category);
    if (i < 0)
        return list;
    for (++i; i < Variables.Count(); ++i) {
        const QString n = Variables.GetName(i);
        if (n.isEmpty() || n.startsWith(u' '))
            break;
        list << n;
    }
    return list;
}

QStringList DatasetFieldNames(const ReportLibrary &library, const QString &name)
{
    return fieldNamesOf(dataSetOf(FindReportComponent(library, name)));
}

// Null when the current report isn't a TfrReport, so names without a dot then find no component.
const Component *ReportOwner(const ReportLibrary &library)
{
    auto *report = dynamic_cast<TfrReport *>(library.State.CurrentReport);
    return report ? report->Owner : nullptr;
}

Component *FindReportComponent(const ReportLibrary &library, const QString &name)
{
    return FindComponentEx(library.Components, ReportOwner(library), name);
}

// Returns the name as given when the data set has a field of that name, ignoring case, and empty
// otherwise; a null data set gives empty.
QString ValidateFieldName(platform::db::DataSet *dataSet, const QString &name)
{
    for (const QString &f : fieldNamesOf(dataSet))
        if (platform::ansiSameText(f, name))
            return name;
    return QString();
}

// Splits on dots only before the first quote, so a quoted field may contain dots; the quoted tail,
// at most 255 characters, is appended to the last part. Example: DM.Orders."Ship.To" gives
// container DM, component Orders and field Ship.To. Without a dot, the data set passed in is used.
// field ends up empty whenever the chosen data set lacks the field, even though dataSet may
// already have been changed.
void ParseFieldReference(const ReportLibrary &library, const QString &text, platform::db::DataSet *&dataSet,
                         QString &field)
{
    field.clear();
    QStringList parts;
    const qsizetype quote = text.indexOf(u'"');
    const QString head = quote >= 0 ? text.left(quote) : text;
    parts = head.split(u'.');
    if (quote >= 0)
        parts.last() += text.mid(quote, 255);
    const qsizetype dots = parts.size() - 1;
    QString fieldPart;
    if (dots == 0) {
        if (!dataSet)
            return;
        fieldPart = text;
    } else if (dots == 1) {
        dataSet = dataSetOf(FindComponentEx(library.Components, ReportOwner(library), parts[0]));
        fieldPart = parts[1];
    } else if (dots == 2 || dots == 3) {
        Component *c = library.Components.FindContainer(parts[0]);
        for (qsizetype i = 1; c && i < dots; ++i)
            c = c->Find(parts[i]);
        dataSet = dataSetOf(c);
        fieldPart = parts[dots];
    } else {
        return;
    }
    // The quotes come off only when at least one character lies between them.
    if (fieldPart.size() > 2 && fieldPart.startsWith(u'"') && fieldPart.endsWith(u'"'))
        fieldPart = fieldPart.mid(1, fieldPart.size() - 2);
    field = ValidateFieldName(dataSet, fieldPart);
}

// Opens the data set if needed. Largeint fields come back as text. A null field becomes an empty
// string, false or 0, depending on its type, so callers never receive null from here.
Variant GetFieldValue(platform::db::Field &field)
{
    using platform::db::FieldType;
    platform::db::DataSet &dataSet = field.dataSet();
    if (!dataSet.active())
        dataSet.open();
    const FieldType type = field.dataType();
    if (type == FieldType::Largeint)
        return Variant(field.asString());
    if (field.isNull()) {
        if (platform::db::isStringType(type))
            return Variant(QString());
        if (type == FieldType::Boolean)
            return Variant(false);
        return Variant(0);
    }
    return Variant::fromQVariant(field.value());
}

platform::db::DataSet *DefaultDataSet(const ReportLibrary &library)
{
    const BuildState &state = library.State;
    Dataset *source = nullptr;
    if (auto *report = dynamic_cast<TfrReport *>(state.CurrentReport))
        source = report->ReportDataset;
    // The current band's type number picks which band of the current page supplies the data
    // source. Types the switch doesn't list keep the report's own source.
    if (state.CurrentPage && state.CurrentBand) {
        int type = -1;
        switch (state.CurrentBand->Typ) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 16: case 17:
            type = 5;
            break;
        case 8: case 9:
            type = 8;
            break;
        case 11: case 12:
            type = 11;
            break;
        case 19: case 20:
            type = 19;
            break;
        default:
            break;
        }
        const auto &bands = state.CurrentPage->Bands;
        // The picked slot must exist and hold a band; otherwise the report's source stays. A
        // source that isn't a DBDataSet, or that throws while giving its data set, gives null.
        if (type >= 0 && type < int(bands.size()) && bands[size_t(type)])
            source = bands[size_t(type)]->DataSet;
    }
    if (auto *db = dynamic_cast<DBDataSet *>(source)) {
        try {
            return &db->GetDataSet();
        } catch (const std::exception &) {
            return nullptr;
        }
    }
    return nullptr;
}

// A name starting with a digit from 1 to 9 makes a new UserDataset with that many records and sets
// virtualSet, since that object is created here with new. Any other name gives the named
// component's report data source. Init runs on whichever is returned. Example: "12" gives a set of
// 12 records.
Dataset *ResolveDataset(const ReportLibrary &library, const QString &name, bool &virtualSet)
{
    Dataset *result = nullptr;
    virtualSet = false;
    if (!name.isEmpty() && name[0] >= u'1' && name[0] <= u'9') {
        auto *user = new UserDataset;
        user->RangeEnd = TRangeEnd::reCount;
        user->RangeEndCount = name.toInt();
        result = user;
        virtualSet = true;
    } else if (Component *c = FindReportComponent(library, name)) {
        result = c->ReportDataset;
    }
    if (result)
        result->Init();
    return result;
}

// Without a resolvable data set the field counts as null. When the report has
// UseDefaultDataSetName set, a name without a dot is looked up in the current band's data set.
bool FieldIsNull(const ReportLibrary &library, const QString &text)
{
    platform::db::DataSet *dataSet = nullptr;
    if (auto *report = dynamic_cast<TfrReport *>(library.State.CurrentReport);
        report && report->UseDefaultDataSetName)
        dataSet = DefaultDataSet(library);
    QString field;
    ParseFieldReference(library, text, dataSet, field);
    if (!dataSet)
        return true;
    if (!dataSet->active())
        dataSet->open();
    // An unknown name raises the data set's field-not-found error.
    const QString name = field.isEmpty() ? Unquote(text.mid(text.lastIndexOf(u'.') + 1)) : field;
    return dataSet->fieldByName(name).isNull();
}

} // namespace reports
