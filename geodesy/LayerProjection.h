#pragma once
// The projection library as the map data core uses it for layers: each
// set-up goes through pj_init_plus_path with the search path "nad" of the
// folder given (the work folder). Set-ups run at every object read, so the
// last few handles are kept by definition text and folder; conversions keep
// no state, so a kept handle converts exactly as a new one.

#include "geodesy/ProjectionBinding.h"
#include "mapdata/MapServices.h"

#include <memory>
#include <vector>

namespace geodesy {

class LayerProjectionLibrary : public ILayerProjection {
public:
    LayerProjectionLibrary();
    ~LayerProjectionLibrary() override;

    std::unique_ptr<IProjection> setUp(const QString &definition, const QString &folder) override;
    QString lastError() const override { return error_; }
    // A handle of the caller's own, outside the cache: a projection object
    // with its own library context, for a job in another thread (the cache
    // and its handles belong to the store's thread). No one else holds it
    // until it is freed; then it waits, set up, for the next job that asks
    // for the same definition and folder. Null when refused; the library's
    // reason is not kept.
    static std::unique_ptr<IProjection> setUpApart(const QString &definition, const QString &folder);

    // How many set-ups reached the library (for tests of the cache).
    int libraryCalls() const { return calls_; }

private:
    struct Entry {
        QString key;
        std::shared_ptr<ProjHandle> handle;
    };
    std::vector<Entry> cache_;   // most recent last
    int calls_ = 0;
    QString error_;
};

} // namespace geodesy
