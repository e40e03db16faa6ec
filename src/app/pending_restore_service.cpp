#include "app/pending_restore_service.h"

#include <mutex>

namespace shelvora::StartupRestore {
namespace {

struct Holder {
    std::mutex mutex;
    std::optional<PortableRestoreStartupResult> result;
};

Holder& holder() {
    static Holder instance;
    return instance;
}

}  // namespace

void set(std::optional<PortableRestoreStartupResult> result) {
    std::lock_guard lock(holder().mutex);
    holder().result = std::move(result);
}

std::optional<PortableRestoreStartupResult> get() {
    std::lock_guard lock(holder().mutex);
    return holder().result;
}

void clear() { set(std::nullopt); }

}  // namespace shelvora::StartupRestore
