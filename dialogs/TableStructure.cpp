/*
 * Builds and rebuilds dBase tables for the structure editor without any window. Field lines are
 * parsed into TableField values, limited by limitField and named by fieldNameInTable.
 * emptyTableBytes then lays out the header that CreateDbfFile writes, along with its code page and
 * memo files. ReplaceTableFiles backs up the old table's files and puts the rebuilt ones in their
 * place, and CopyRecords moves the records from the old table into the new one through the
 * database engine, matching fields by name.
 */
#include "dialogs/TableStructure.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/MapFunctions.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/db/DbTypes.h"
#include "platform/db/DbfCodec.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Table.h"

#include <QFile>

#include <algorithm>

namespace dialogs::tables {

namespace {

// Size of one memo block; emptyMemoBytes writes exactly one.
constexpr int kMemoBlock = 512;
// dBase III without and with a memo file.
constexpr char kPlainTable = 0x03;
constexpr char kMemoTable = static_cast<char>(0x83);
// The header's byte of the code page mark (the language driver: 0xC9 for
// Windows-1251).
constexpr int kCodePageMark = 29;

// An M or B field keeps its data in the memo file, and either one marks the table as kMemoTable.
bool memoLetter(char type)
{
    return type == 'M' || type == 'B';
}

// The whole source is read before anything is written. A read error reported after readAll also
// counts as failure, and in that case the target is never touched.
bool copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    return source.error() == QFileDevice::NoError && platform::writeFileAtomically(to, bytes);
}

// The user-facing message of every write failure here, naming the file.
QString cannotWrite(const QString &file)
{
    return QStringLiteral("Невозможно записать файл ") + file + QStringLiteral(" !");
}

// The table of a file path, for the engine.
void bind(platform::db::Table &t, const QString &path)
{
    // The engine takes the folder and the file name separately.
    t.setDatabaseName(platform::extractFilePath(path));
    t.setTableName(platform::extractFileName(path));
}

} // namespace

int numberFromText(const QString &text)
{
    // Blank text gives 0 without calling TextToInt, and text it cannot convert also gives 0 rather
    // than an exception.
    if (text.trimmed().isEmpty())
        return 0;
    try {
        return MapFunctions::TextToInt(text);
    } catch (const platform::ConvertError &) {
        return 0;
    }
}

QString formatText(char letter)
{
    switch (letter) {
    case 'C': return QStringLiteral("строка");
    case 'N': return QStringLiteral("число");
    case 'D': return QStringLiteral("дата");
    case 'L': return QStringLiteral("логическое");
    default: return QString();
    }
}

char formatLetter(const QString &format)
{
    // Reverse of formatText: the trimmed text is compared with each of the four texts, so a padded
    // " число " gives 'N'.
    for (char c : {'C', 'N', 'D', 'L'})
        if (formatText(c) == format.trimmed())
            return c;
    return 0;
}

QStringList formatTexts()
{
    return {formatText('C'), formatText('N'), formatText('D'), formatText('L')};
}

FieldLimits limitField(char letter, int size, int decimals)
{
    switch (letter) {
    // For example, C with size 300 becomes 254, and size 0 becomes 1.
    case 'C': return {std::clamp(size, 1, 254), 0};
    case 'N': {
        // Decimals are limited against the already limited size: N 25 with 30 decimals gives size
        // 19 and 18 decimals.
        const int s = std::clamp(size, 1, 19);
        return {s, std::clamp(decimals, 0, s - 1)};
    }
    case 'D': return {8, 0};
    case 'L': return {1, 0};
    // Other letters, such as M, keep what they are given, bounded only to what one descriptor byte
    // holds.
    default: return {std::clamp(size, 1, 255), std::clamp(decimals, 0, 255)};
    }
}

QString fieldSpec(const QString &name, char letter, const QString &size, const QString &decimals)
{
    // A zero letter leaves the type part empty, as in "NAME;;20;0", which parseFieldSpec then
    // refuses.
    return name + u';' + (letter ? QString(QChar::fromLatin1(letter)) : QString()) + u';' + size + u';' + decimals;
}

bool fieldNameFits(const QString &name, TextEncoding encoding)
{
    // Measured in encoded bytes, not characters: six Cyrillic letters fit in Windows-1251 but take
    // twelve bytes in UTF-8.
    return platform::db::dbf::encodeText(name.trimmed(), encoding).size() <= MaxFieldNameBytes;
}

QString fieldNameInTable(const QString &name, TextEncoding encoding)
{
    const QString upper = platform::ansiUpperCase(name.trimmed());
    // Upper-cases the name, cuts it to MaxFieldNameBytes in the encoding, then decodes it back.
    // The result is the name a descriptor written in that encoding will read as.
    return platform::db::dbf::decodeText(platform::db::dbf::encodeText(upper, encoding, MaxFieldNameBytes), encoding);
}

TextEncoding tableEncoding(const QString &tableFile)
{
    return platform::db::tableCodePage(tableFile).encoding;
}

std::optional<TableField> parseFieldSpec(const QString &spec, TextEncoding encoding)
{
    const QStringList parts = spec.split(u';');
    // Parts past the fourth are ignored; fewer than four means no field.
    if (parts.size() < 4)
        return std::nullopt;
    TableField f;
    f.name = fieldNameInTable(parts[0], encoding);
    const QString type = platform::ansiUpperCase(parts[1].trimmed());
    // The type is stored as a single byte, so it must be one ASCII character. A name that is empty
    // after normalizing is refused as well.
    if (f.name.isEmpty() || type.isEmpty() || type[0].unicode() > 0x7F)
        return std::nullopt;
    f.type = static_cast<char>(type[0].unicode());
    // Size and decimals go through numberFromText, so "abc" becomes 0, which limitField then
    // raises; for C that gives size 1.
    const FieldLimits limits = limitField(f.type, numberFromText(parts[2]), numberFromText(parts[3]));
    f.size = limits.size;
    f.decimals = limits.decimals;
    return f;
}

TableField rowField(const QString &name, char letter, const QString &size, const QString &decimals,
                    const std::optional<TableField> &original, TextEncoding encoding)
{
    TableField f;
    // The untouched name of an existing field is kept as spelt there, even in lower case. Any edit
    // to the name normalizes it.
    f.name = original && name.trimmed() == original->name ? original->name : fieldNameInTable(name, encoding);
    f.type = letter;
    const int s = numberFromText(size), d = numberFromText(decimals);
    // The table's own size and decimals are kept only when type, size and decimals are all
    // unchanged. That way a field wider than limitField allows survives a rebuild, but changing
    // any of the three limits all of them.
    if (original && letter == original->type && s == original->size && d == original->decimals) {
        f.size = original->size;
        f.decimals = original->decimals;
    } else {
        const FieldLimits limits = limitField(letter, s, d);
        f.size = limits.size;
        f.decimals = limits.decimals;
    }
    return f;
}

QString sameNameAmong(const QStringList &names, const QString &name)
{
    // Compares case-insensitively after trimming both and returns the list entry as written, so
    // the caller can name the clashing field. The first match wins.
    for (const QString &other : names)
        if (platform::ansiSameText(other.trimmed(), name.trimmed()))
            return other;
    return QString();
}

QByteArray emptyTableBytes(const QStringList &specs, TextEncoding encoding, quint8 codePageMark)
{
    std::vector<TableField> fields;
    // Lines that do not parse are dropped, so descriptor indexes follow the surviving fields only.
    for (const QString &spec : specs)
        if (auto f = parseFieldSpec(spec, encoding))
            fields.push_back(*f);
    return emptyTableBytes(fields, encoding, codePageMark);
}

QByteArray emptyTableBytes(const std::vector<TableField> &fields, TextEncoding encoding, quint8 codePageMark)
{
    namespace dbf = platform::db::dbf;
    // The header length counts the descriptors written, and nothing else.
    const int n = static_cast<int>(fields.size());
    // A memo field anywhere switches the version byte to the memo mark, and CreateDbfFile reads
    // that byte back to decide whether to write a memo file.
    const bool memo = std::any_of(fields.begin(), fields.end(), [](const TableField &f) { return memoLetter(f.type); });
    QByteArray bytes = dbf::newHeader(static_cast<quint8>(memo ? kMemoTable : kPlainTable), n);
    dbf::putDateAndCount(bytes, QDate(2006, 3, 1), 0);
    // Set after newHeader so the given mark replaces what was there; 0 means no mark.
    bytes[kCodePageMark] = static_cast<char>(codePageMark);
    // Starts at 1 for the deletion flag byte that leads each record; fields C 20 and N 10 give 31.
    int recordLength = 1;
    for (int i = 0; i < n; ++i) {
        const TableField &f = fields[static_cast<size_t>(i)];
        // Names are encoded here with the same ten-byte cut, so a longer name is shortened in the
        // file even when it is passed whole.
        dbf::putDescriptor(bytes, i, dbf::encodeText(f.name, encoding, MaxFieldNameBytes), f.type, f.size, f.decimals);
        recordLength += f.size;
    }
    dbf::putRecordLength(bytes, recordLength);
    // An empty table: only the end-of-file mark follows the header.
    bytes.append(dbf::kFileEnd);
    return bytes;
}

bool hasMemoField(const QStringList &specs)
{
    return std::any_of(specs.begin(), specs.end(), [](const QString &spec) {
        // Parsed in the default encoding; only the type letter matters here.
        const auto f = parseFieldSpec(spec);
        return f && memoLetter(f->type);
    });
}

QByteArray emptyMemoBytes()
{
    QByteArray bytes(kMemoBlock, '\0');
    bytes[0] = 1; // the next free block
    bytes[16] = 0x03;
    return bytes;
}

QString memoFileOf(const QString &tableFile)
{
    // findExistingPath also finds a ".DBT" in another letter case, and the fileExists check turns
    // a path that does not exist into an empty answer.
    const QString found = platform::findExistingPath(platform::changeFileExt(tableFile, u".dbt"));
    return platform::fileExists(found) ? found : QString();
}

void CreateDbfFile(const QString &fileName, const QStringList &specs, const QString &codePageOf)
{
    std::vector<TableField> fields;
    for (const QString &spec : specs)
        if (auto f = parseFieldSpec(spec, tableEncoding(fileName)))
            fields.push_back(*f);
    CreateDbfFile(fileName, fields, codePageOf);
}

void CreateDbfFile(const QString &fileName, const std::vector<TableField> &fields, const QString &codePageOf)
{
    const QString cpg = platform::changeFileExt(fileName, u".cpg");
    // The code page file is copied before anything else, so tableEncoding(fileName) below already
    // reads the source table's code page when the names are encoded.
    if (!mapdata::copyTableCodePage(codePageOf, fileName))
        throw platform::db::DbError(cannotWrite(cpg));
    quint8 mark = 0;
    if (!codePageOf.isEmpty()) {
        QFile old(platform::findExistingPath(codePageOf));
        char byte = 0;
        // The mark is the source table's byte at kCodePageMark. If the file cannot be opened or is
        // too short, 0 is written.
        if (old.open(QIODevice::ReadOnly) && old.seek(kCodePageMark) && old.getChar(&byte))
            mark = static_cast<quint8>(byte);
        // A source read as UTF-8 from its texts alone has no cpg to copy, so one naming UTF-8 is
        // written, since the new empty table has no texts to detect it from.
        if (platform::db::tableCodePage(codePageOf).foundUtf8 && !platform::writeFileAtomically(cpg, "UTF-8"))
            throw platform::db::DbError(cannotWrite(cpg));
    }
    const QByteArray bytes = emptyTableBytes(fields, tableEncoding(fileName), mark);
    QFile::remove(fileName);
    QFile file(fileName);
    // A short write or a failed flush counts as failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw platform::db::DbError(cannotWrite(fileName));
    // The table's memos go into a memo file of its own, never into one an
    // earlier table of that name left.
    const QString memo = platform::changeFileExt(fileName, u".dbt");
    // Looked up in any letter case, so a stale ".DBT" also goes.
    const QString stale = memoFileOf(fileName);
    if (!stale.isEmpty() && !QFile::remove(stale))
        throw platform::db::DbError(cannotWrite(stale));
    // The version byte just built decides: only memo tables get the empty memo file.
    if (static_cast<quint8>(bytes[0]) == static_cast<quint8>(kMemoTable)
        && !platform::writeFileAtomically(memo, emptyMemoBytes()))
        throw platform::db::DbError(cannotWrite(memo));
}

QString ReplaceTableFiles(const QString &newFile, const QString &tableFile, const QString &backupFile,
                          bool &backupNeeded)
{
    // Cleared at once so every early return leaves it false.
    backupNeeded = false;
    const QString oldMemo = memoFileOf(tableFile);
    const QString newMemo = memoFileOf(newFile);
    const QString backupMemo = platform::changeFileExt(backupFile, u".dbt");
    // The table as it was, both files, before anything of it is replaced.
    if (!copyFile(tableFile, backupFile))
        return cannotWrite(backupFile);
    // With an old memo file, it is backed up beside the backup table. Without one, a backup memo
    // left from before is removed, so the backup never pairs the table with a memo that was not
    // its own.
    if (!oldMemo.isEmpty() ? !copyFile(oldMemo, backupMemo) : (QFile::exists(backupMemo) && !QFile::remove(backupMemo)))
        return cannotWrite(backupMemo);
    // A code page the rebuilt table names and the table named by its texts
    // alone: said beside it before its texts are written.
    const QString newCpg = platform::findExistingPath(platform::changeFileExt(newFile, u".cpg"));
    // Only when the old table has no cpg of its own; an existing one is never overwritten.
    if (!newCpg.isEmpty() && platform::findExistingPath(platform::changeFileExt(tableFile, u".cpg")).isEmpty()
        && !copyFile(newCpg, platform::changeFileExt(tableFile, u".cpg")))
        return cannotWrite(platform::changeFileExt(tableFile, u".cpg"));
    // The memo file first: while the old table file stands, a failure here
    // leaves both as they were.
    const QString tableMemo = oldMemo.isEmpty() ? platform::changeFileExt(tableFile, u".dbt") : oldMemo;
    // The new memo takes the old memo's exact path when there was one, otherwise the table name
    // with ".dbt".
    if (!newMemo.isEmpty() && !copyFile(newMemo, tableMemo))
        return cannotWrite(tableMemo);
    if (!copyFile(newFile, tableFile)) {
        // The old table file stands; its memo file goes back beside it.
        if (!newMemo.isEmpty() && !oldMemo.isEmpty() && !copyFile(backupMemo, tableMemo)) {
            // Set only when the new memo has already overwritten the old one and copying the
            // backup memo back also fails. The backup then holds the only whole old table.
            backupNeeded = true;
            return cannotWrite(tableFile) + QStringLiteral("\nТаблица в прежнем виде сохранена в файлах ") + backupFile
                   + QStringLiteral(" и ") + backupMemo;
        }
        // The old table file and its memo stand as they were, or no memo was touched.
        return cannotWrite(tableFile);
    }
    // A table left without memo fields keeps no memo file; its texts stay in
    // the backup until the editor closes.
    if (newMemo.isEmpty() && !oldMemo.isEmpty())
        QFile::remove(oldMemo);
    // Empty text means success.
    return QString();
}

std::vector<TableField> readTableFields(QByteArrayView bytes, TextEncoding encoding)
{
    namespace dbf = platform::db::dbf;
    std::vector<TableField> fields;
    // Too short for a header gives no fields rather than a read past the bytes.
    if (bytes.size() < dbf::kHeaderSize)
        return fields;
    // Descriptors are walked as many as the header length declares; the limits on that walk lie in
    // readDescriptors.
    for (const dbf::Descriptor &d :
         dbf::readDescriptors(bytes, dbf::headerLengthOf(bytes), dbf::DescriptorWalk::Declared, encoding))
        fields.push_back({d.name, d.type, d.length, d.decimals});
    return fields;
}

std::vector<TableField> readTableFieldsFromFile(const QString &path)
{
    namespace dbf = platform::db::dbf;
    QFile file(platform::findExistingPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The fixed header comes first, to learn the header length; then only the rest of the header
    // is read, never the records.
    const QByteArray head = file.read(dbf::kHeaderSize);
    if (head.size() < dbf::kHeaderSize)
        return {};
    // A declared length below the fixed size reads nothing more. Names decode in the code page
    // that the found file's cpg names.
    return readTableFields(head + file.read(std::max(0, dbf::headerLengthOf(head) - dbf::kHeaderSize)),
                           tableEncoding(file.fileName()));
}

void CopyRecords(const QString &source, const QString &target, const QString &oldName, const QString &newName)
{
    using namespace platform::db;
    Table from, to;
    bind(from, source);
    bind(to, target);
    from.open();
    to.open();
    // A field spelt as asked, else one of another letter case: a table of
    // another program may hold "ID" and "id" side by side, each its own.
    auto fieldOf = [](const DataSet &set, const QString &name) -> Field * {
        for (int i = 0; i < set.fieldCount(); ++i)
            if (set.field(i).fieldName() == name)
                return &set.field(i);
        // Exact spelling is tried over all fields before findField, so of "ID" and "id" each maps
        // to its own.
        return set.findField(name);
    };
    // The one field renamed: spelt as oldName, else in another letter case.
    const Field *renamed = oldName.trimmed().isEmpty() ? nullptr : fieldOf(from, oldName.trimmed());
    Field *renamedTarget = nullptr;
    if (renamed) {
        renamedTarget = fieldOf(to, newName.trimmed());
        // When the target does not hold newName as typed, the name is tried again as the rebuilt
        // table wrote it, so "kod" is found as "KOD".
        if (!renamedTarget)
            renamedTarget = fieldOf(to, fieldNameInTable(newName, tableEncoding(target)));
    }
    // The target field of each source field (null: left out).
    std::vector<Field *> targets;
    // Targets are resolved once, before the record loop; a null entry skips that field in every
    // record.
    for (int i = 0; i < from.fieldCount(); ++i)
        targets.push_back(&from.field(i) == renamed ? renamedTarget : fieldOf(to, from.field(i).fieldName()));
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (int i = 0; i < from.fieldCount(); ++i) {
            Field *t = targets[static_cast<size_t>(i)];
            const Field &s = from.field(i);
            // Unmatched fields and null source values stay as append left them.
            if (!t || s.isNull())
                continue;
            const FieldType type = t->dataType();
            if (type == s.dataType()) {
                t->setValue(s.value());
            } else if (type == FieldType::Integer || type == FieldType::Smallint || type == FieldType::Word) {
                // Text that is not a number gives 0.
                t->setValue(numberFromText(s.asString()));
            } else if (isFloatType(type)) {
                double v = 0;
                try {
                    // Text that is not a number leaves v at 0.
                    v = MapFunctions::TextToFloat(s.asString(), 0);
                } catch (const platform::ConvertError &) {
                }
                t->setValue(v);
            } else if (isStringType(type)) {
                t->setAsString(s.asString());
            } else {
                // Other types get the source value as it is, for the engine to convert.
                t->setValue(s.value());
            }
        }
        // Posted before the delete so there is a record to mark. Deleted records are copied rather
        // than skipped, which keeps row positions matching objects.
        to.post();
        if (from.isDeletedRecord())
            to.deleteRecord();
    }
    to.close();
    from.close();
}

} // namespace dialogs::tables
