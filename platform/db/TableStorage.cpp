#include "platform/db/TableStorage.h"

#include "platform/Paths.h"
#include "platform/db/DbfFile.h"
#include "platform/db/WorkTable.h"

#include <QFileInfo>

#include <atomic>
#include <map>
#include <mutex>

namespace platform::db {

namespace {

struct OpenEntry {
    std::shared_ptr<TableStorage> storage;
    int users = 0;
    bool exclusive = false;
};

// The shared storages by file. Made on first use and ended with the other
// statics at exit, it may end before a handle that outlives it (a table with
// static storage made before it): such a handle finds it ended and leaves it
// alone.
struct Registry {
    std::mutex mutex;
    std::map<QString, OpenEntry> entries;
    ~Registry();
};

// Set when the registry ends. Trivially destructible, so it still holds while
// the statics made before the registry end.
constinit std::atomic<bool> registryEnded{false};

Registry::~Registry()
{
    registryEnded = true;
}

// The registry, or null once it has ended.
Registry *registry()
{
    static Registry r;
    return registryEnded ? nullptr : &r;
}

std::shared_ptr<TableStorage> openStorage(const QString &key, TableType type)
{
    if (type == TableType::Paradox)
        return WorkTable::open(key);
    return DbfFile::open(key);
}

QString keyOf(const QString &path)
{
    const QString found = findExistingPath(path);
    if (found.isEmpty())
        return {};
    const QString canonical = QFileInfo(found).canonicalFilePath();
    return canonical.isEmpty() ? found : canonical;
}

} // namespace

void TableStorage::addFields(const FieldDefs &)
{
    throw DbError(QStringLiteral("Таблица ") + displayName() + QStringLiteral(": поля добавляются только в таблицы dBase"));
}

TableLease::TableLease(TableLease &&other) noexcept
    : storage_(std::move(other.storage_)), key_(std::move(other.key_)), exclusive_(other.exclusive_)
{
    other.storage_.reset();
}

TableLease &TableLease::operator=(TableLease &&other) noexcept
{
    if (this != &other) {
        release();
        storage_ = std::move(other.storage_);
        key_ = std::move(other.key_);
        exclusive_ = other.exclusive_;
        other.storage_.reset();
    }
    return *this;
}

TableLease::~TableLease()
{
    release();
}

void TableLease::release()
{
    if (!storage_)
        return;
    std::shared_ptr<TableStorage> last;
    if (Registry *r = registry()) {
        std::lock_guard lock(r->mutex);
        auto it = r->entries.find(key_);
        if (it != r->entries.end() && it->second.storage == storage_) {
            if (exclusive_)
                it->second.exclusive = false;
            if (--it->second.users <= 0) {
                last = std::move(it->second.storage);
                r->entries.erase(it);
            }
        }
    }
    storage_.reset();
    // The file is closed here, outside the lock.
    last.reset();
}

int TableLease::users() const
{
    Registry *r = registry();
    if (!r)
        return storage_ ? 1 : 0;
    std::lock_guard lock(r->mutex);
    const auto it = r->entries.find(key_);
    return it == r->entries.end() ? 0 : it->second.users;
}

bool TableLease::inUse(const QString &path)
{
    const QString key = keyOf(path);
    Registry *r = registry();
    if (!r)
        return false;
    std::lock_guard lock(r->mutex);
    return !key.isEmpty() && r->entries.count(key) > 0;
}

TableLease TableLease::acquire(const QString &path, TableType type, bool exclusive)
{
    const QString key = keyOf(path);
    if (key.isEmpty())
        throw DbError(QStringLiteral("Таблица ") + path + QStringLiteral(" не найдена !"));
    TableLease lease;
    lease.key_ = key;
    lease.exclusive_ = exclusive;
    Registry *r = registry();
    if (!r) {
        // At exit, once the registry has ended: a storage of the handle's own.
        lease.storage_ = openStorage(key, type);
        return lease;
    }
    std::lock_guard lock(r->mutex);
    auto it = r->entries.find(key);
    if (it != r->entries.end()) {
        if (it->second.exclusive)
            throw DbError(QStringLiteral("Таблица ") + key + QStringLiteral(" открыта монопольно и сейчас недоступна !"));
        if (exclusive)
            throw DbError(QStringLiteral("Таблица ") + key
                          + QStringLiteral(" уже открыта и не может быть открыта монопольно !"));
    }
    if (it == r->entries.end()) {
        OpenEntry e;
        e.storage = openStorage(key, type);
        it = r->entries.emplace(key, std::move(e)).first;
    }
    it->second.users += 1;
    it->second.exclusive = exclusive;
    lease.storage_ = it->second.storage;
    return lease;
}

} // namespace platform::db
