#pragma once

#include <optional>
#include <string>

#include "core/services/pending_restore_service.h"

namespace shelvora {

// This build stages no restores, so there is never one to install or acknowledge.
class NoPendingRestoreService final : public PendingRestoreService {
public:
    std::optional<PortableRestoreStartupResult> applyPendingRestore() override { return std::nullopt; }
    void cleanupAbandonedStaging() override {}
    void acknowledgeRestoredSession() override {}
};

// The restore start-up finished in this process, handed to the application state, which reads it
// once during its initialisation and clears it after acknowledging. Safe from any thread.
namespace StartupRestore {
void set(std::optional<PortableRestoreStartupResult> result);
std::optional<PortableRestoreStartupResult> get();
void clear();
}  // namespace StartupRestore

}  // namespace shelvora
