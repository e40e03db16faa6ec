#include "core/database/legacy_migration/legacy_prepared_bundle.h"

#include <mutex>
#include <utility>

namespace shelvora::legacy_migration::legacy_prepared_bundles {

namespace {

struct PreparedShelf {
    std::mutex lock;
    std::unique_ptr<LegacyPreparedBundle> kept;
};

PreparedShelf& preparedShelf() {
    static PreparedShelf shelf;
    return shelf;
}

// The bundle leaves the shelf under the lock and is destroyed (its spool files removed) outside it.
std::unique_ptr<LegacyPreparedBundle> takeIf(const std::string* runId) {
    auto& shelf = preparedShelf();
    const std::lock_guard guard(shelf.lock);
    if (!shelf.kept || (runId && shelf.kept->inputs.runId != *runId)) return nullptr;
    return std::move(shelf.kept);
}

}  // namespace

void keep(std::unique_ptr<LegacyPreparedBundle> prepared) {
    auto& shelf = preparedShelf();
    std::unique_ptr<LegacyPreparedBundle> earlier;
    {
        const std::lock_guard guard(shelf.lock);
        earlier = std::exchange(shelf.kept, std::move(prepared));
    }
}

std::unique_ptr<LegacyPreparedBundle> take(const std::string& runId) { return takeIf(&runId); }

void drop(const std::string& runId) { takeIf(&runId).reset(); }

void dropAll() { takeIf(nullptr).reset(); }

}  // namespace shelvora::legacy_migration::legacy_prepared_bundles
