#include "features/cloud_backup/domain/cloud_backup_cancellation.h"

#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {

void CloudBackupCancellation::cancel() {
    {
        std::lock_guard lock(_mutex);
        _cancelled = true;
    }
    _changed.notify_all();
}

void CloudBackupCancellation::check() const {
    if (isCancelled()) throw CloudBackupProviderException("cancelled");
}

bool CloudBackupCancellation::waitFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, duration, [this] { return _cancelled.load(); });
}

}  // namespace shelvora
