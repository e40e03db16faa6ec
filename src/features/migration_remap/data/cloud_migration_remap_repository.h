#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "features/migration_remap/data/migration_remap_repository.h"

namespace shelvora {

class SecureApiClient;

// One rate-limit wait of the cloud repository: it ends when its time is up or when the repository
// completes it early (cancelPending).
class RemapPendingWait {
public:
    void complete();
    bool completed() const;
    // Blocks until the duration has passed or the wait is completed.
    void waitFor(std::chrono::milliseconds duration);

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _completed = false;
};

// The remap actions posted to "/migration-remap/<action>" for one organization and library. A 429
// answer is waited out (61 seconds, at most three times) and the action sent again; every other
// request goes once.
class CloudMigrationRemapRepository final : public MigrationRemapRepository {
public:
    static constexpr std::chrono::seconds kRateLimitWait{61};
    static constexpr int kMaxRateLimitWaits = 3;
    static constexpr std::chrono::seconds kRequestTimeout{120};

    // Returns when the duration has passed or the pending wait was completed, whichever is first.
    // The default blocks on the wait itself; tests pass one that lets no real time pass.
    using WaitFunction = std::function<void(std::chrono::milliseconds, RemapPendingWait&)>;

    CloudMigrationRemapRepository(SecureApiClient& api, std::string tenantId, std::string libraryId,
                                  WaitFunction wait = {});

    Json execute(const std::string& action, const Json& payload) override;
    void cancelPending() override;

    // The action names the cloud resource answers.
    static bool isKnownAction(const std::string& action);

private:
    void backOff(std::uint64_t generation);

    SecureApiClient& _api;
    std::string _tenantId;
    std::string _libraryId;
    WaitFunction _wait;
    std::mutex _mutex;
    std::set<std::shared_ptr<RemapPendingWait>> _pending;
    std::uint64_t _generation = 0;
};

}  // namespace shelvora
