#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "features/migration_remap/data/migration_remap_repository.h"

namespace shelvora::testing {

// A remap repository whose answers a test scripts: every call is recorded, and the handler gives
// the result (or throws).
class ScriptedRemapRepository final : public MigrationRemapRepository {
public:
    using Handler = std::function<Json(const std::string& action, const Json& payload)>;

    explicit ScriptedRemapRepository(Handler handler) : _handler(std::move(handler)) {}

    Json execute(const std::string& action, const Json& payload) override {
        {
            std::lock_guard lock(_mutex);
            _calls.emplace_back(action, payload);
        }
        return _handler(action, payload);
    }
    void cancelPending() override { ++cancelPendingCalls; }

    std::vector<std::pair<std::string, Json>> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    std::vector<Json> callsOf(const std::string& action) const {
        std::vector<Json> found;
        for (const auto& [name, payload] : calls()) {
            if (name == action) found.push_back(payload);
        }
        return found;
    }
    int cancelPendingCalls = 0;

private:
    Handler _handler;
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, Json>> _calls;
};

}  // namespace shelvora::testing
