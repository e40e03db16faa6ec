#include "features/migration_remap/data/cloud_migration_remap_repository.h"

#include <array>
#include <string_view>

#include "core/api/secure_api_client.h"
#include "core/utils/support_logger.h"

namespace shelvora {

void RemapPendingWait::complete() {
    {
        std::lock_guard lock(_mutex);
        _completed = true;
    }
    _changed.notify_all();
}

bool RemapPendingWait::completed() const {
    std::lock_guard lock(_mutex);
    return _completed;
}

void RemapPendingWait::waitFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, duration, [this] { return _completed; });
}

CloudMigrationRemapRepository::CloudMigrationRemapRepository(SecureApiClient& api, std::string tenantId,
                                                             std::string libraryId, WaitFunction wait)
    : _api(api), _tenantId(std::move(tenantId)), _libraryId(std::move(libraryId)), _wait(std::move(wait)) {
    if (!_wait) _wait = [](std::chrono::milliseconds duration, RemapPendingWait& pending) { pending.waitFor(duration); };
}

bool CloudMigrationRemapRepository::isKnownAction(const std::string& action) {
    static constexpr std::array<std::string_view, 10> kActions = {
        "eligibility", "source_manifest", "start", "stage", "analyze", "findings", "preview", "apply", "report", "cancel"};
    for (const auto known : kActions) {
        if (action == known) return true;
    }
    return false;
}

MigrationRemapRepository::Json CloudMigrationRemapRepository::execute(const std::string& action,
                                                                      const Json& payload) {
    if (!isKnownAction(action) || _tenantId.empty() || _libraryId.empty()) {
        throw MigrationRemapException("invalid_request");
    }
    SupportLogger::action(kLogSource, action + "Start");
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_mutex);
        generation = _generation;
    }
    try {
        Json body = payload.is_object() ? payload : Json::object();
        body["tenant_id"] = _tenantId;
        body["library_id"] = _libraryId;
        ApiPostOptions options;
        options.body = body;
        options.logBody = false;
        options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout);
        const std::string path = "/migration-remap/" + action;
        const auto send = [&] {
            return _api.post<Json>(path, options, [](const nlohmann::ordered_json& json) { return Json(json); });
        };
        auto result = send();
        for (int waits = 0; result.statusCode == 429 && waits < kMaxRateLimitWaits; ++waits) {
            {
                std::lock_guard lock(_mutex);
                if (_generation != generation) throw MigrationRemapException("cancelled");
            }
            SupportLogger::action(kLogSource, "rateLimitWaiting");
            backOff(generation);
            result = send();
        }
        if (result.success && result.data) {
            SupportLogger::action(kLogSource, action + "Success");
            return *result.data;
        }
        if (result.errorCode && !result.errorCode->empty()) throw MigrationRemapException(*result.errorCode);
        throw MigrationRemapException(result.statusCode == 429 ? "rate_limited" : "request_failed");
    } catch (const MigrationRemapException& error) {
        SupportLogger::error(kLogSource, action + "Failed", error.code());
        throw;
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, action + "Failed", error.what());
        throw;
    }
}

void CloudMigrationRemapRepository::backOff(std::uint64_t generation) {
    auto pending = std::make_shared<RemapPendingWait>();
    {
        std::lock_guard lock(_mutex);
        if (_generation != generation) throw MigrationRemapException("cancelled");
        _pending.insert(pending);
    }
    struct Remove {
        CloudMigrationRemapRepository& owner;
        std::shared_ptr<RemapPendingWait> pending;
        ~Remove() {
            std::lock_guard lock(owner._mutex);
            owner._pending.erase(pending);
        }
    } remove{*this, pending};
    _wait(std::chrono::duration_cast<std::chrono::milliseconds>(kRateLimitWait), *pending);
    std::lock_guard lock(_mutex);
    if (_generation != generation) throw MigrationRemapException("cancelled");
}

void CloudMigrationRemapRepository::cancelPending() {
    std::set<std::shared_ptr<RemapPendingWait>> pending;
    {
        std::lock_guard lock(_mutex);
        ++_generation;
        pending = _pending;
    }
    for (const auto& wait : pending) {
        if (!wait->completed()) wait->complete();
    }
}

}  // namespace shelvora
