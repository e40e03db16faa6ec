#pragma once

#include <mutex>
#include <string>

#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {

// Marks one kind of operation (a sign-in, an upload) as running on a provider for the life of
// the object; a second one fails at once with "operation_in_progress".
class CloudBackupBusyFlag {
public:
    CloudBackupBusyFlag(std::mutex& mutex, bool& flag) : _mutex(mutex), _flag(flag) {
        std::lock_guard lock(_mutex);
        if (_flag) throw CloudBackupProviderException("operation_in_progress");
        _flag = true;
    }
    ~CloudBackupBusyFlag() {
        std::lock_guard lock(_mutex);
        _flag = false;
    }
    CloudBackupBusyFlag(const CloudBackupBusyFlag&) = delete;
    CloudBackupBusyFlag& operator=(const CloudBackupBusyFlag&) = delete;

private:
    std::mutex& _mutex;
    bool& _flag;
};

}  // namespace shelvora
