#pragma once
// An open dBase file: records by physical number, soft delete, append at the
// end (overwriting the end mark 0x1A and writing a new one), pack and empty,
// with the header's record count and date kept right after every change.
// Memo texts live in the ".dbt" file beside the table (blocks of 512 bytes).
// Every handle of the program on the file shares one DbfFile (TableLease),
// and handles in several threads (render jobs reading labels and legends)
// read it at once: its file position and record cache change on every read,
// so each call holds the file's lock. The bytes recordView hands out belong
// to one thread's walk (the SQL engine's).
// The table follows its file: when another writer of the program replaced
// or rewrote it (a layer save that packed it, a layer put back to its last
// save, a change of structure), the next call reads the file anew, so that
// every handle of the program sees the file as it is on disk and writes
// into that file, not into one that was replaced.

#include "platform/db/DbfCodec.h"
#include "platform/db/TableStorage.h"

#include <QFile>

#include <cstdint>

#include <map>
#include <memory>
#include <mutex>

namespace platform::db {

// The code page of a table file's texts: the one the ".cpg" beside it names
// (the extension in any letter case, as other files beside a layer are
// found), unless its texts cannot be in it: a ".cpg" naming UTF-8 beside
// texts none of which is UTF-8 gives Windows-1251, one naming 866 beside
// texts far likelier UTF-8 gives UTF-8, beside texts half of whose rows
// would show its box drawings (Windows-1251's capitals) Windows-1251
// (CodePage::contradicted); one naming
// Windows-1251 is followed whatever the texts. A table without a ".cpg"
// whose header names no code page (byte 29 is 0) is UTF-8 where its texts
// are far likelier UTF-8 (dbf::utf8FarLikelier). Windows-1251 otherwise. The
// records are looked through until a few rows beyond ASCII decide (at most
// 8 MB of them); with countRows the rows of a UTF-8 table that are not are
// counted (CodePage::rowsNotUtf8, in at most 64 MB of them).
dbf::CodePage tableCodePage(const QString &tablePath, bool countRows = false);

class DbfFile : public TableStorage {
public:
    // Opens an existing file, for writing when the file allows it. Raises
    // DbError when the file is missing, unreadable or no dBase table.
    static std::unique_ptr<DbfFile> open(const QString &path);
    // Writes a new empty table, replacing a file of that name; a memo field
    // makes an empty ".dbt" beside it.
    static void create(const QString &path, const FieldDefs &defs);

    ~DbfFile() override;

    QString displayName() const override { return path_; }
    int recordCount() override;
    bool isDeleted(int recNo) override;
    QVariant value(int recNo, int field) override;
    bool canWrite() const override { return writable_; }
    int append(const std::vector<QVariant> &values) override;
    void update(int recNo, const std::vector<std::optional<QVariant>> &changes) override;
    QString writeFault(int field, const QVariant &value) override;
    void remove(int recNo) override;
    bool keepsDeletedRecords() const override { return true; }
    void empty() override;
    void pack(const QString &rowNumberField = {}) override;
    void addFields(const FieldDefs &defs) override;

    const dbf::DbfHeader &header() const { return header_; }
    // The code page of the texts, from the ".cpg" beside the file when it
    // was opened.
    const dbf::CodePage &codePage() const { return codePage_; }
    dbf::TextEncoding encoding() const { return header_.encoding; }
    // The bytes of a record, delete flag first.
    QByteArray record(int recNo);
    // The same without a copy; valid while cacheGeneration() stays the same.
    QByteArrayView recordView(int recNo);
    quint64 cacheGeneration() const { return generation_; }
    // Grows whenever the rows were numbered anew (the file was packed,
    // emptied, or read anew after another writer replaced it): a row number
    // taken before names another row.
    quint64 rowsGeneration() const { return rowsGeneration_; }
    // Reads the file anew when another writer of the program changed it
    // since this table last looked (platform::fileWrites); every call does
    // this first.
    void follow();

    // While a batch is open, changes are held in memory and read back from
    // there; commit writes them all, rollback drops them. SQL statements run
    // in a batch so that a failing statement writes nothing.
    void beginBatch();
    void commitBatch();
    void rollbackBatch();
    bool inBatch() const { return batch_; }

private:
    explicit DbfFile(const QString &path);
    void load();
    void reopen();
    // Notes the file on disk as this table last wrote or read it.
    void noteOnDisk();
    void checkWritable() const;
    // Writes a ".cpg" naming UTF-8 for a table read as UTF-8 on its texts' showing.
    void keepGuessedCodePage();
    void checkRecNo(int recNo) const;
    QByteArray readRecordFromFile(int recNo);
    QByteArrayView cachedRecord(int recNo);
    QByteArray encodeRecord(QByteArray record, const std::vector<std::optional<QVariant>> &values);
    void writeRecord(int recNo, const QByteArray &bytes, bool appended);
    void writeHeaderCountAndDate();
    void writeAt(qint64 offset, const QByteArray &bytes);
    // Gives a file with other names a file of its own before it is written.
    void ownFile();
    [[noreturn]] void writeFailed() const;

    QString readMemo(qint64 block);
    qint64 writeMemo(const QString &text);
    QByteArray readMemoBytes(qint64 block);
    QByteArray readMemoBlock(qint64 block, bool text);
    qint64 writeMemoBlocks(QByteArray bytes);
    qint64 writeMemoBytes(const QByteArray &data);
    QFile *memoFile(bool create);

    QString path_;
    QFile file_;
    bool writable_ = false;
    dbf::DbfHeader header_;
    dbf::CodePage codePage_;
    QByteArray headerBytes_;
    int count_ = 0;          // records, the pending appends of a batch included
    int committedCount_ = 0; // records on disk

    QByteArray cache_;
    int cacheFirst_ = 0;
    int cacheCount_ = 0;
    quint64 generation_ = 0; // grows whenever bytes handed out by recordView may move

    bool batch_ = false;
    bool committing_ = false; // the header is written once at the end of a commit
    std::map<int, QByteArray> pending_;

    std::unique_ptr<QFile> memo_;
    bool memoLooked_ = false;
    // The file as last seen: what a write of another writer changes.
    struct OnDisk {
        quint64 dev = 0, ino = 0, links = 0;
        qint64 size = -1, mtimeNs = 0, ctimeNs = 0;
        bool operator==(const OnDisk &) const = default;
    };
    OnDisk onDisk_;
    std::uint64_t seenWrites_ = 0;
    quint64 rowsGeneration_ = 0;
    // Held by every public call; the reads change the file position and the cache.
    std::recursive_mutex mutex_;
};

} // namespace platform::db
