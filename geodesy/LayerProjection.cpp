#include "geodesy/LayerProjection.h"

#include "platform/Paths.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace geodesy {

namespace {

constexpr size_t cacheSize = 8;
const QString searchPath = QStringLiteral(".\\nad");

class LayerHandle : public IProjection {
public:
    explicit LayerHandle(std::shared_ptr<ProjHandle> h) : h_(std::move(h)) {}
    void forward(double &x, double &y) override
    {
        const projUV r = pj_fwd({x, y}, h_.get());
        x = r.u;
        y = r.v;
    }
    void inverse(double &x, double &y) override
    {
        const projUV r = pj_inv({x, y}, h_.get());
        x = r.u;
        y = r.v;
    }
    bool scale(double lam, double phi, double &h, double &k) override
    {
        return pj_factors({lam, phi}, h_.get(), h, k);
    }
    bool ellipsoid(double &a, double &f) override { return pj_ellipsoid(h_.get(), a, f); }

private:
    std::shared_ptr<ProjHandle> h_;
};

projPJ setUpHandle(const QString &definition, const QString &folder)
{
    // The folder as spelled on disk, as the system's file names are taken.
    const QString dir = folder.isEmpty() ? QString() : platform::resolvePath(folder);
    return pj_init_plus_path(definition, platform::resolveIn(dir, searchPath));
}

} // namespace

namespace {

// Handles given back by the jobs that used them: setting one up (its
// context, its grids) costs more than drawing a layer, and every redraw asks
// again. A handle is in one job's hands at a time; here it is no one's.
struct ApartPool {
    std::mutex lock;
    std::vector<std::pair<QString, ProjHandle *>> idle; // most recent last
};

ApartPool &apartPool()
{
    // Never freed: handles may come back while the program ends.
    static ApartPool *pool = new ApartPool;
    return *pool;
}

void giveBack(const QString &key, ProjHandle *P)
{
    ApartPool &pool = apartPool();
    ProjHandle *dropped = nullptr;
    {
        const std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.idle.size() >= cacheSize) {
            dropped = pool.idle.front().second;
            pool.idle.erase(pool.idle.begin());
        }
        pool.idle.emplace_back(key, P);
    }
    if (dropped)
        pj_free(dropped);
}

} // namespace

std::unique_ptr<IProjection> LayerProjectionLibrary::setUpApart(const QString &definition, const QString &folder)
{
    const QString key = definition + QChar(u'\n') + folder;
    ProjHandle *P = nullptr;
    {
        ApartPool &pool = apartPool();
        const std::lock_guard<std::mutex> hold(pool.lock);
        const auto it = std::find_if(pool.idle.rbegin(), pool.idle.rend(), [&](const auto &e) { return e.first == key; });
        if (it != pool.idle.rend()) {
            P = it->second;
            pool.idle.erase(std::next(it).base());
        }
    }
    if (!P)
        P = setUpHandle(definition, folder);
    if (!P)
        return nullptr;
    return std::make_unique<LayerHandle>(std::shared_ptr<ProjHandle>(P, [key](ProjHandle *h) { giveBack(key, h); }));
}

LayerProjectionLibrary::LayerProjectionLibrary() = default;
LayerProjectionLibrary::~LayerProjectionLibrary() = default;

std::unique_ptr<IProjection> LayerProjectionLibrary::setUp(const QString &definition, const QString &folder)
{
    // The grids are the folder's: it is part of the key.
    const QString key = definition + QChar(u'\n') + folder;
    auto it = std::find_if(cache_.begin(), cache_.end(), [&](const Entry &e) { return e.key == key; });
    if (it != cache_.end()) {
        Entry e = std::move(*it);
        cache_.erase(it);
        cache_.push_back(std::move(e));
        return std::make_unique<LayerHandle>(cache_.back().handle);
    }
    ++calls_;
    projPJ P = setUpHandle(definition, folder);
    if (!P) {
        error_ = pj_strerrno(*pj_get_errno_ref());
        return nullptr; // refused texts are not kept: a later try may succeed
    }
    error_.clear();
    if (cache_.size() >= cacheSize)
        cache_.erase(cache_.begin());
    cache_.push_back({key, std::shared_ptr<ProjHandle>(P, pj_free)});
    return std::make_unique<LayerHandle>(cache_.back().handle);
}

} // namespace geodesy
