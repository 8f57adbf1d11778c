#include "platform/db/DbfFile.h"

#include "platform/ByteOrder.h"
#include "platform/Environment.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <mutex>

#include <sys/stat.h>

namespace platform::db {

namespace {

constexpr int kMemoBlock = 512;
// A memo longer than this is taken as a damaged memo file.
constexpr qint64 kMaxMemo = 16 * 1024 * 1024;
// Records read at once while walking a table.
constexpr int kCacheBytes = 64 * 1024;

QDate today()
{
    return currentDateTime().date();
}

QByteArray le32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    le::put32(b, 0, v);
    return b;
}

} // namespace

namespace {

// How far the records of a table are looked through for the code page of
// their texts: every handle that opens a table asks, so the rows beyond
// ASCII that decide are few; counting the rows of a UTF-8 table that are
// not (for the layer's opening) goes further.
constexpr qint64 kDecideBytes = 8 * 1024 * 1024, kCountBytes = 64 * 1024 * 1024;
constexpr qint64 kDecidingRows = 64;

struct TextSurvey {
    qint64 utf8Rows = 0;     // rows with texts beyond ASCII, every one UTF-8 (a stray byte a writer left aside)
    qint64 otherRows = 0;    // rows with a text in another code page
    qint64 strayRows = 0;    // rows with a byte that is no UTF-8, in either
    qint64 firstStray = 0;   // from 1
    // Rows with a byte that code page 866 gives its box-drawing characters
    // (0xB0 to 0xDF): no text holds them, Windows-1251 has its capitals there.
    qint64 graphicRows = 0;
    // The texts seen, read as UTF-8 and as Windows-1251.
    dbf::Utf8Tally utf8;
    dbf::Cp1251Tally cp1251;
};

// Looks through the character fields of the table's records, up to the
// budget of bytes, until `enough` says the rows seen decide. A text is UTF-8
// when it has more UTF-8 characters than stray bytes. Nothing for a file
// that is no table.
template <class Enough>
TextSurvey surveyTexts(const QString &path, qint64 budget, Enough enough)
{
    TextSurvey out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QByteArray head = file.read(dbf::kHeaderSize);
    if (head.size() < dbf::kHeaderSize)
        return out;
    const int headerLength = dbf::headerLengthOf(head);
    if (headerLength > dbf::kHeaderSize)
        head += file.read(headerLength - dbf::kHeaderSize);
    dbf::DbfHeader header;
    try {
        header = dbf::parseHeader(head, file.size(), path);
    } catch (const DbError &) {
        return out;
    }
    std::vector<std::pair<int, int>> texts;   // offset and length of each character field
    for (const dbf::DbfField &f : header.fields)
        if (f.type == 'C')
            texts.emplace_back(f.offset, f.length);
    const int length = header.recordLength;
    if (texts.empty() || length <= 0 || !file.seek(header.headerLength))
        return out;
    const qint64 rows = std::min<qint64>(header.availableRecords, budget / length);
    const qint64 perRead = std::max<qint64>(1, (64 << 10) / length);
    for (qint64 first = 0; first < rows; first += perRead) {
        const QByteArray chunk = file.read(std::min(perRead, rows - first) * length);
        for (qint64 at = 0; at + length <= chunk.size(); at += length) {
            bool beyondAscii = false, other = false, stray = false, graphic = false;
            for (const auto &[offset, width] : texts) {
                const QByteArrayView bytes = QByteArrayView(chunk).sliced(at + offset, width);
                if (!hasHighBytes(bytes))
                    continue;
                beyondAscii = true;
                for (const char c : bytes)
                    graphic = graphic || (static_cast<unsigned char>(c) >= 0xB0 && static_cast<unsigned char>(c) <= 0xDF);
                const dbf::Utf8Tally tally = dbf::tallyUtf8(bytes);
                stray = stray || tally.strayBytes > 0;
                other = other || tally.characters <= tally.strayBytes;
                out.utf8.characters += tally.characters;
                out.utf8.strayBytes += tally.strayBytes;
                out.utf8.usual += tally.usual;
                out.utf8.unusual += tally.unusual;
                const dbf::Cp1251Tally signs = dbf::tallyCp1251(bytes);
                out.cp1251.highBytes += signs.highBytes;
                out.cp1251.oddSigns += signs.oddSigns;
            }
            if (stray && out.strayRows++ == 0)
                out.firstStray = first + at / length + 1;
            if (graphic)
                ++out.graphicRows;
            if (other)
                ++out.otherRows;
            else if (beyondAscii)
                ++out.utf8Rows;
            if (enough(out))
                return out;
        }
        if (chunk.size() < std::min(perRead, rows - first) * length)
            break;
    }
    return out;
}

} // namespace

dbf::CodePage tableCodePage(const QString &tablePath, bool countRows)
{
    dbf::CodePage page;
    const QString found = findExistingPath(changeFileExt(tablePath, u".cpg"));
    if (!found.isEmpty() && QFileInfo(found).isFile()) {
        QFile file(found);
        // A name is short: a file of any length is not read whole.
        if (file.open(QIODevice::ReadOnly)) {
            page = dbf::codePageOfName(file.read(256));
            if (!page.name.isEmpty())
                page.file = found;
        }
    }
    const QString table = findExistingPath(tablePath);
    if (table.isEmpty() || !QFileInfo(table).isFile() || !page.known)
        return page; // an unknown name is said when the layer opens; read as Windows-1251
    if (page.file.isEmpty()) {
        // Without a ".cpg" a code page byte in the header is believed; a
        // table that gives none is read as UTF-8 where its texts are far
        // likelier UTF-8 than Windows-1251, the system's code page.
        QFile file(table);
        char ldid = 0;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(29) || !file.getChar(&ldid) || ldid != 0)
            return page;
        const TextSurvey s = surveyTexts(table, kDecideBytes, [](const TextSurvey &t) {
            return t.strayRows > 0 || t.utf8Rows >= kDecidingRows;
        });
        if (s.strayRows == 0 && s.utf8Rows > 0 && dbf::utf8FarLikelier(s.utf8, s.cp1251)) {
            page.encoding = dbf::TextEncoding::Utf8;
            page.foundUtf8 = true;
        }
        return page;
    }
    if (page.encoding == dbf::TextEncoding::Utf8) {
        const TextSurvey s = countRows ? surveyTexts(table, kCountBytes, [](const TextSurvey &) { return false; })
                                       : surveyTexts(table, kDecideBytes, [](const TextSurvey &t) {
                                             return t.utf8Rows > 0 || t.otherRows >= kDecidingRows;
                                         });
        if (s.otherRows > 0 && s.utf8Rows == 0) {
            // A stale ".cpg" beside texts in the system's own code page.
            page.encoding = dbf::TextEncoding::Windows1251;
            page.contradicted = true;
        } else if (countRows) {
            page.rowsNotUtf8 = s.strayRows;
            page.firstRowNotUtf8 = s.firstStray;
        }
        return page;
    }
    // A ".cpg" naming Windows-1251 is followed, also where its texts happen
    // to form UTF-8 (Ukrainian capitals followed by І: "НІ"). One naming code
    // page 866 is not over texts half of whose rows or more would show its
    // box-drawing characters, which are Windows-1251's capitals and the first
    // bytes of UTF-8 Cyrillic.
    if (page.encoding != dbf::TextEncoding::Dos866)
        return page;
    const TextSurvey s = surveyTexts(table, kDecideBytes, [](const TextSurvey &t) {
        return t.utf8Rows + t.otherRows >= kDecidingRows;
    });
    if (s.strayRows == 0 && s.utf8Rows > 0 && dbf::utf8FarLikelier(s.utf8, s.cp1251)) {
        page.encoding = dbf::TextEncoding::Utf8;
        page.contradicted = true;
    } else if (s.graphicRows > 0 && 2 * s.graphicRows >= s.utf8Rows + s.otherRows) {
        page.encoding = dbf::TextEncoding::Windows1251;
        page.contradicted = true;
    }
    return page;
}

DbfFile::DbfFile(const QString &path) : path_(path), file_(path) {}

DbfFile::~DbfFile() = default;

std::unique_ptr<DbfFile> DbfFile::open(const QString &path)
{
    const QString found = findExistingPath(path);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        throw DbError(QStringLiteral("Таблица ") + path + QStringLiteral(" не найдена !"));
    std::unique_ptr<DbfFile> f(new DbfFile(found));
    f->load();
    return f;
}

void DbfFile::load()
{
    writable_ = file_.open(QIODevice::ReadWrite);
    if (!writable_ && !file_.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Невозможно открыть таблицу ") + path_ + QStringLiteral(": ")
                      + file_.errorString());
    const qint64 size = file_.size();
    QByteArray head = file_.read(dbf::kHeaderSize);
    if (head.size() == dbf::kHeaderSize) {
        const int headerLength = static_cast<quint8>(head[8]) | (static_cast<quint8>(head[9]) << 8);
        if (headerLength > dbf::kHeaderSize)
            head += file_.read(headerLength - dbf::kHeaderSize);
    }
    codePage_ = tableCodePage(path_);
    header_ = dbf::parseHeader(head, size, path_, codePage_.encoding);
    headerBytes_ = head.left(header_.headerLength);
    defs_.clear();
    for (const dbf::DbfField &f : header_.fields)
        defs_.push_back(f.def);
    count_ = committedCount_ = static_cast<int>(std::min<qint64>(header_.availableRecords, 0x7FFFFFFF));
    cacheCount_ = 0;
    seenWrites_ = fileWrites();
    noteOnDisk();
}

void DbfFile::reopen()
{
    changed();
    ++generation_;
    ++rowsGeneration_;
    file_.close();
    memo_.reset();
    memoLooked_ = false;
    load();
}

namespace {

// What stat says of a file (size -1 when there is none).
template <typename OnDisk> OnDisk statOf(const struct stat &st)
{
    OnDisk d;
    d.dev = quint64(st.st_dev);
    d.ino = quint64(st.st_ino);
    d.links = quint64(st.st_nlink);
    d.size = qint64(st.st_size);
    d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    d.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return d;
}

} // namespace

void DbfFile::noteOnDisk()
{
    struct stat st;
    onDisk_ = file_.handle() >= 0 && ::fstat(file_.handle(), &st) == 0 ? statOf<OnDisk>(st) : OnDisk{};
}

void DbfFile::follow()
{
    const std::lock_guard lock(mutex_);
    // Changes held for a statement are written into the file they were
    // read from.
    if (batch_)
        return;
    const std::uint64_t writes = fileWrites();
    if (writes == seenWrites_)
        return;
    seenWrites_ = writes;
    struct stat st;
    if (::stat(NativeName(path_).get(), &st) != 0)
        return; // gone for now (between the renames of a save): the next look finds it
    const OnDisk now = statOf<OnDisk>(st);
    if (now == onDisk_)
        return;
    // A name given to the file or taken from it (a snapshot taken as a
    // link) changes its time of change alone: its bytes are as read.
    if (now.dev == onDisk_.dev && now.ino == onDisk_.ino && now.size == onDisk_.size &&
        now.mtimeNs == onDisk_.mtimeNs && now.links != onDisk_.links) {
        onDisk_ = now;
        return;
    }
    try {
        reopen();
    } catch (const DbError &) {
        // Not a table (yet): read again at the next look.
        seenWrites_ = 0;
        file_.close();
        header_ = {};
        headerBytes_.clear();
        defs_.clear();
        count_ = committedCount_ = 0;
        cacheCount_ = 0;
        onDisk_ = {};
        return;
    }
    // The fields may have changed with the file.
    fieldsChanged();
}

int DbfFile::recordCount()
{
    follow();
    return count_;
}

void DbfFile::create(const QString &path, const FieldDefs &defs)
{
    bool withMemo = false;
    for (const FieldDef &d : defs)
        withMemo = withMemo || d.type == FieldType::Memo || d.type == FieldType::FmtMemo || d.type == FieldType::Blob;
    QByteArray bytes = dbf::buildHeader(defs, today(), 0, withMemo);
    bytes.append(dbf::kFileEnd);
    const QString target = resolvePath(path);
    if (!writeFileAtomically(target, bytes))
        throw DbError(QStringLiteral("Невозможно создать таблицу ") + target + u'!');
    if (withMemo) {
        QByteArray memo(kMemoBlock, '\0');
        memo.replace(0, 4, le32Bytes(1));
        memo[16] = 0x03;
        if (!writeFileAtomically(changeFileExt(target, u".dbt"), memo))
            throw DbError(QStringLiteral("Невозможно создать файл примечаний таблицы ") + target + u'!');
    }
}

void DbfFile::checkWritable() const
{
    if (!writable_)
        throw DbError(QStringLiteral("Таблица ") + path_ + QStringLiteral(" открыта только для чтения !"));
}

void DbfFile::checkRecNo(int recNo) const
{
    if (recNo < 1 || recNo > count_)
        throw DbError(QStringLiteral("Нет записи ") + QString::number(recNo) + QStringLiteral(" в таблице ") + path_);
}

void DbfFile::writeFailed() const
{
    throw DbError(QStringLiteral("Ошибка записи в таблицу ") + path_ + QStringLiteral(": ") + file_.errorString());
}

QByteArrayView DbfFile::cachedRecord(int recNo)
{
    const int len = header_.recordLength;
    if (recNo < cacheFirst_ || recNo >= cacheFirst_ + cacheCount_) {
        const int n = std::max(1, std::min(kCacheBytes / len, committedCount_ - recNo + 1));
        const qint64 at = header_.headerLength + static_cast<qint64>(recNo - 1) * len;
        if (!file_.seek(at))
            throw DbError(QStringLiteral("Ошибка чтения таблицы ") + path_);
        ++generation_;
        cache_ = file_.read(static_cast<qint64>(n) * len);
        cacheFirst_ = recNo;
        cacheCount_ = static_cast<int>(cache_.size() / len);
        if (cacheCount_ < 1)
            throw DbError(QStringLiteral("Ошибка чтения таблицы ") + path_);
    }
    return QByteArrayView(cache_).sliced(static_cast<qsizetype>(recNo - cacheFirst_) * len, len);
}

QByteArray DbfFile::readRecordFromFile(int recNo)
{
    return cachedRecord(recNo).toByteArray();
}

QByteArrayView DbfFile::recordView(int recNo)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkRecNo(recNo);
    if (batch_) {
        const auto it = pending_.find(recNo);
        if (it != pending_.end())
            return it->second;
    }
    return cachedRecord(recNo);
}

QByteArray DbfFile::record(int recNo)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkRecNo(recNo);
    if (batch_) {
        const auto it = pending_.find(recNo);
        if (it != pending_.end())
            return it->second;
    }
    return readRecordFromFile(recNo);
}

bool DbfFile::isDeleted(int recNo)
{
    const std::lock_guard lock(mutex_);
    const QByteArrayView r = recordView(recNo);
    return !r.isEmpty() && r[0] == dbf::kDeletedFlag;
}

QVariant DbfFile::value(int recNo, int field)
{
    const std::lock_guard lock(mutex_);
    follow();
    if (field < 0 || field >= static_cast<int>(header_.fields.size()))
        return {};
    const dbf::DbfField &f = header_.fields[static_cast<size_t>(field)];
    QVariant v = dbf::decodeValue(f, recordView(recNo), header_.encoding);
    if (f.type == 'M' && v.isValid())
        return readMemo(v.toLongLong());
    if (f.type == 'B')
        return v.isValid() ? QVariant(readMemoBytes(v.toLongLong())) : QVariant();
    return v;
}

QByteArray DbfFile::encodeRecord(QByteArray record, const std::vector<std::optional<QVariant>> &values)
{
    for (size_t i = 0; i < values.size() && i < header_.fields.size(); ++i) {
        if (!values[i])
            continue;
        const dbf::DbfField &f = header_.fields[i];
        if (f.type == 'M') {
            const QVariant &v = *values[i];
            const QString text = v.isNull() ? QString() : v.toString();
            dbf::encodeValue(f, record, text.isEmpty() ? QVariant() : QVariant(writeMemo(text)));
        } else if (f.type == 'B') {
            const QVariant &v = *values[i];
            const QByteArray bytes = v.isNull() ? QByteArray() : v.toByteArray();
            dbf::encodeValue(f, record, bytes.isEmpty() ? QVariant() : QVariant(writeMemoBytes(bytes)));
        } else {
            dbf::encodeValue(f, record, *values[i], header_.encoding);
        }
    }
    return record;
}

QString DbfFile::writeFault(int field, const QVariant &value)
{
    const std::lock_guard lock(mutex_);
    follow();
    if (field < 0 || static_cast<size_t>(field) >= header_.fields.size())
        return {};
    const dbf::DbfField &f = header_.fields[static_cast<size_t>(field)];
    // Memo texts and blobs go to the memo file, of any length.
    if (f.type == 'M' || f.type == 'B')
        return {};
    QByteArray scratch = dbf::blankRecord(header_.recordLength);
    try {
        dbf::encodeValue(f, scratch, value, header_.encoding);
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

int DbfFile::append(const std::vector<QVariant> &values)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    keepGuessedCodePage();
    std::vector<std::optional<QVariant>> all(values.begin(), values.end());
    const QByteArray rec = encodeRecord(dbf::blankRecord(header_.recordLength), all);
    const int recNo = count_ + 1;
    writeRecord(recNo, rec, true);
    return recNo;
}

void DbfFile::update(int recNo, const std::vector<std::optional<QVariant>> &changes)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    checkRecNo(recNo);
    keepGuessedCodePage();
    writeRecord(recNo, encodeRecord(record(recNo), changes), false);
}

void DbfFile::remove(int recNo)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    QByteArray r = record(recNo);
    if (r[0] == dbf::kDeletedFlag)
        return;
    r[0] = dbf::kDeletedFlag;
    writeRecord(recNo, r, false);
}

void DbfFile::keepGuessedCodePage()
{
    // A code page guessed from the texts alone could be guessed otherwise
    // once they change (a shorter text in place of a longer one tips the
    // count), and the rows read before would then show in another code page.
    // It is written down beside the table before its texts change.
    if (!codePage_.foundUtf8)
        return;
    const QString cpg = changeFileExt(path_, u".cpg");
    if (!writeFileAtomically(cpg, "UTF-8"))
        return; // the write itself says what the disk refuses
    codePage_.foundUtf8 = false;
    codePage_.file = cpg;
    codePage_.name = QStringLiteral("UTF-8");
}

void DbfFile::ownFile()
{
    if (!writable_ || !sharedFile(file_.handle()))
        return;
    // The file has a second name (its snapshot, taken as a link): it gets a
    // file of its own with the same bytes before the first write, and the
    // handle follows it. Rows, caches and statements are untouched.
    if (!unshareFile(path_))
        throw DbError(QStringLiteral("Ошибка записи в таблицу ") + path_ +
                      QStringLiteral(": не удалось сделать её копию для записи (нет места на диске?) !"));
    file_.close();
    if (!file_.open(QIODevice::ReadWrite)) {
        writable_ = false;
        file_.open(QIODevice::ReadOnly);
        throw DbError(QStringLiteral("Невозможно открыть таблицу ") + path_ + QStringLiteral(" для записи !"));
    }
    noteOnDisk();
}

void DbfFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    ownFile();
    if (!file_.seek(offset) || file_.write(bytes) != bytes.size())
        writeFailed();
}

void DbfFile::writeRecord(int recNo, const QByteArray &bytes, bool appended)
{
    changed();
    ++generation_;
    if (appended)
        ++count_;
    if (batch_) {
        pending_[recNo] = bytes;
        return;
    }
    const qint64 at = header_.headerLength + static_cast<qint64>(recNo - 1) * header_.recordLength;
    if (appended) {
        // The new record takes the place of the end mark, and a new mark follows it.
        QByteArray withEnd = bytes;
        withEnd.append(dbf::kFileEnd);
        try {
            writeAt(at, withEnd);
        } catch (...) {
            --count_;
            throw;
        }
        committedCount_ = count_;
    } else {
        writeAt(at, bytes);
    }
    if (recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_)
        cache_.replace(static_cast<qsizetype>(recNo - cacheFirst_) * header_.recordLength, bytes.size(), bytes);
    if (!committing_)
        writeHeaderCountAndDate();
}

void DbfFile::writeHeaderCountAndDate()
{
    dbf::putDateAndCount(headerBytes_, today(), static_cast<quint32>(committedCount_));
    header_.recordCount = static_cast<quint32>(committedCount_);
    writeAt(1, headerBytes_.mid(1, 7));
    if (!file_.flush())
        writeFailed();
    // Its own write is no change of another writer.
    noteOnDisk();
}

void DbfFile::beginBatch()
{
    const std::lock_guard lock(mutex_);
    follow();
    pending_.clear();
    batch_ = true;
}

void DbfFile::commitBatch()
{
    const std::lock_guard lock(mutex_);
    ++generation_;
    if (!batch_)
        return;
    batch_ = false;
    std::map<int, QByteArray> pending;
    pending.swap(pending_);
    if (pending.empty())
        return;
    const int target = count_;
    count_ = committedCount_;
    committing_ = true;
    try {
        for (const auto &[recNo, bytes] : pending) {
            if (recNo > committedCount_) {
                // Appends come in order after the records on disk.
                count_ = recNo - 1;
                writeRecord(recNo, bytes, true);
            } else {
                writeRecord(recNo, bytes, false);
            }
        }
    } catch (...) {
        committing_ = false;
        count_ = committedCount_;
        writeHeaderCountAndDate();
        throw;
    }
    committing_ = false;
    count_ = target;
    writeHeaderCountAndDate();
}

void DbfFile::rollbackBatch()
{
    const std::lock_guard lock(mutex_);
    ++generation_;
    if (!pending_.empty())
        changed();
    batch_ = false;
    pending_.clear();
    count_ = committedCount_;
}

void DbfFile::empty()
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    rollbackBatch();
    keepGuessedCodePage();
    QByteArray bytes = headerBytes_;
    dbf::putDateAndCount(bytes, today(), 0);
    bytes.append(dbf::kFileEnd);
    if (!writeFileAtomically(path_, bytes))
        throw DbError(QStringLiteral("Невозможно очистить таблицу ") + path_ + u'!');
    reopen();
}

void DbfFile::pack(const QString &rowNumberField)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    rollbackBatch();
    keepGuessedCodePage();
    // The field named exactly so: one of another letter case is another
    // program's ("id" of a layer ogr2ogr wrote) and holds its own data.
    int numberField = -1;
    for (size_t i = 0; i < defs_.size() && !rowNumberField.isEmpty(); ++i)
        if (defs_[i].name.trimmed() == rowNumberField.trimmed())
            numberField = static_cast<int>(i);
    const dbf::DbfField *number =
        numberField >= 0 && header_.fields[static_cast<size_t>(numberField)].type == 'N'
            ? &header_.fields[static_cast<size_t>(numberField)]
            : nullptr;
    QByteArray bytes = headerBytes_;
    bytes.reserve(headerBytes_.size() + qint64(committedCount_) * header_.recordLength + 1);
    quint32 kept = 0;
    bool numbers = number != nullptr;
    for (int r = 1; r <= committedCount_; ++r) {
        const QByteArrayView rec = cachedRecord(r);
        if (rec[0] == dbf::kDeletedFlag)
            continue;
        if (numbers) {
            const QVariant v = dbf::decodeValue(*number, rec, header_.encoding);
            numbers = !v.isValid() || v.isNull() || v.toDouble() == r;
        }
        bytes.append(rec);
        ++kept;
    }
    if (numbers) {
        // The kept rows take their new numbers in the same pass.
        QByteArray rec;
        for (quint32 k = 0; k < kept; ++k) {
            const qint64 at = headerBytes_.size() + qint64(k) * header_.recordLength;
            rec = bytes.mid(at, header_.recordLength);
            dbf::encodeValue(*number, rec, QVariant(qint64(k) + 1), header_.encoding);
            bytes.replace(at, header_.recordLength, rec);
        }
    }
    bytes.append(dbf::kFileEnd);
    dbf::putDateAndCount(bytes, today(), kept);
    if (!writeFileAtomically(path_, bytes))
        throw DbError(QStringLiteral("Невозможно упаковать таблицу ") + path_ + u'!');
    reopen();
}

void DbfFile::addFields(const FieldDefs &defs)
{
    const std::lock_guard lock(mutex_);
    follow();
    checkWritable();
    rollbackBatch();
    keepGuessedCodePage();
    if (defs.empty())
        return;
    for (const FieldDef &d : defs)
        if (findFieldDef(defs_, d.name.trimmed()) >= 0)
            throw DbError(QStringLiteral("В таблице ") + path_ + QStringLiteral(" уже есть поле ") + d.name);
    // The new descriptors as a new table would have them.
    std::vector<dbf::DbfField> added;
    const QByteArray built = dbf::buildHeader(defs, QDate(), 0, false, &added);
    const qsizetype k = static_cast<qsizetype>(added.size());
    const qsizetype end = dbf::kHeaderSize + dbf::kDescriptorSize * static_cast<qsizetype>(header_.fields.size());
    if (end >= headerBytes_.size() || headerBytes_[end] != dbf::kHeaderEnd)
        throw DbError(QStringLiteral("Невозможно добавить поля в таблицу ") + path_ +
                      QStringLiteral(": заголовок таблицы описывает поля не так, как dBase"));
    int grow = 0;
    for (const dbf::DbfField &f : added)
        grow += f.length;
    const qint64 recordLength = qint64(header_.recordLength) + grow;
    const qint64 headerLength = headerBytes_.size() + dbf::kDescriptorSize * k;
    if (recordLength > 0xFFFF || headerLength > 0xFFFF)
        throw DbError(QStringLiteral("Невозможно добавить поля в таблицу ") + path_ +
                      QStringLiteral(": запись таблицы dBase была бы длиннее 65535 байт"));
    // The descriptors after the table's own, the bytes after its end mark
    // kept; every record followed by the blanks of the new fields.
    QByteArray bytes = headerBytes_.left(end) + built.mid(dbf::kHeaderSize, dbf::kDescriptorSize * k) +
                       headerBytes_.mid(end);
    le::put16(bytes, 8, static_cast<quint16>(headerLength));
    dbf::putRecordLength(bytes, static_cast<int>(recordLength));
    dbf::putDateAndCount(bytes, today(), static_cast<quint32>(committedCount_));
    bytes.reserve(headerLength + qint64(committedCount_) * recordLength + 1);
    const QByteArray blanks(grow, ' ');
    for (int r = 1; r <= committedCount_; ++r) {
        bytes.append(cachedRecord(r));
        bytes.append(blanks);
    }
    bytes.append(dbf::kFileEnd);
    if (!writeFileAtomically(path_, bytes))
        throw DbError(QStringLiteral("Невозможно изменить структуру таблицы ") + path_ + u'!');
    reopen();
    fieldsChanged();
}

QFile *DbfFile::memoFile(bool create)
{
    if (memo_)
        return memo_.get();
    QString name = findExistingPath(changeFileExt(path_, u".dbt"));
    if (name.isEmpty()) {
        if (!create)
            return nullptr;
        name = changeFileExt(path_, u".dbt");
        QByteArray head(kMemoBlock, '\0');
        head.replace(0, 4, le32Bytes(1));
        head[16] = 0x03;
        if (!writeFileAtomically(name, head))
            throw DbError(QStringLiteral("Невозможно создать файл примечаний ") + name + u'!');
    }
    auto f = std::make_unique<QFile>(name);
    if (!f->open(writable_ ? QIODevice::ReadWrite : QIODevice::ReadOnly) && !f->open(QIODevice::ReadOnly))
        return nullptr;
    memo_ = std::move(f);
    return memo_.get();
}

// A memo's bytes: those behind a length (FF FF 08 00 and the length with
// these 8 bytes; any byte, 0x1A too, is data), or, for `text`, those up to
// 0x1A of a block without one (the older layout of text memos).
QByteArray DbfFile::readMemoBlock(qint64 block, bool text)
{
    QFile *f = memoFile(false);
    if (!f)
        return {};
    const qint64 size = f->size();
    const qint64 at = block * kMemoBlock;
    if (block <= 0 || at >= size || !f->seek(at))
        return {};
    const QByteArray head = f->read(8);
    if (head.size() == 8 && static_cast<quint8>(head[0]) == 0xFF && static_cast<quint8>(head[1]) == 0xFF
        && head[2] == 0x08 && head[3] == 0x00) {
        const qint64 len = std::min<qint64>({static_cast<qint64>(le::u32(head, 4)) - 8, size - at - 8, kMaxMemo});
        return len > 0 ? f->read(len) : QByteArray();
    }
    if (!text)
        return {};
    f->seek(at);
    QByteArray bytes;
    while (bytes.size() < kMaxMemo) {
        const QByteArray chunk = f->read(kMemoBlock);
        if (chunk.isEmpty())
            break;
        const qsizetype end = chunk.indexOf(dbf::kFileEnd);
        if (end >= 0) {
            bytes.append(chunk.left(end));
            break;
        }
        bytes.append(chunk);
    }
    return bytes;
}

QString DbfFile::readMemo(qint64 block)
{
    return dbf::decodeText(readMemoBlock(block, true), header_.encoding);
}

QByteArray DbfFile::readMemoBytes(qint64 block)
{
    return readMemoBlock(block, false);
}

// Appends `bytes` in whole blocks after the last one in use; answers the
// first block.
qint64 DbfFile::writeMemoBlocks(QByteArray bytes)
{
    QFile *f = memoFile(true);
    if (!f || !f->isWritable())
        throw DbError(QStringLiteral("Файл примечаний таблицы ") + path_ + QStringLiteral(" недоступен для записи !"));
    if (sharedFile(f->handle())) {
        // Its snapshot, a second name of it, keeps what it held.
        const QString name = f->fileName();
        if (!unshareFile(name))
            throw DbError(QStringLiteral("Ошибка записи в файл примечаний таблицы ") + path_ +
                          QStringLiteral(": не удалось сделать его копию для записи !"));
        f->close();
        if (!f->open(QIODevice::ReadWrite))
            throw DbError(QStringLiteral("Файл примечаний таблицы ") + path_ + QStringLiteral(" недоступен для записи !"));
    }
    f->seek(0);
    const QByteArray head = f->read(4);
    qint64 next = head.size() == 4 ? le::u32(head, 0) : 0;
    const qint64 byEnd = (f->size() + kMemoBlock - 1) / kMemoBlock;
    if (next < 1 || next < byEnd)
        next = std::max<qint64>(byEnd, 1);
    const qint64 blocks = (bytes.size() + kMemoBlock - 1) / kMemoBlock;
    bytes.append(QByteArray(blocks * kMemoBlock - bytes.size(), '\0'));
    if (!f->seek(next * kMemoBlock) || f->write(bytes) != bytes.size() || !f->seek(0)
        || f->write(le32Bytes(static_cast<quint32>(next + blocks))) != 4 || !f->flush())
        throw DbError(QStringLiteral("Ошибка записи в файл примечаний таблицы ") + path_);
    return next;
}

qint64 DbfFile::writeMemo(const QString &text)
{
    QString missing;
    QByteArray bytes = dbf::encodeText(text, header_.encoding, -1, &missing);
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("В примечании есть знаки, которых нет в кодировке ")
                      + dbf::encodingName(header_.encoding) + QStringLiteral(" таблицы ") + path_ + QStringLiteral(": ")
                      + missing);
    bytes.append(dbf::kFileEnd);
    bytes.append(dbf::kFileEnd);
    return writeMemoBlocks(bytes);
}

qint64 DbfFile::writeMemoBytes(const QByteArray &data)
{
    if (data.size() > kMaxMemo - 8)
        throw DbError(QStringLiteral("Ошибка записи в файл примечаний таблицы ") + path_);
    QByteArray bytes("\xFF\xFF\x08\x00", 4);
    bytes.append(le32Bytes(static_cast<quint32>(data.size() + 8)));
    bytes.append(data);
    return writeMemoBlocks(bytes);
}

} // namespace platform::db
