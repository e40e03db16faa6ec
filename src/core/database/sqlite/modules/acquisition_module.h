#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The local acquisitions store (db.acquisitions()): vendors, budgets, requests, orders, bills,
// receipts, catalogue hand-offs, the event trail and the answers of idempotent commands. Calls
// take one map with "tenant_id", "library_id" and the call's own fields; the acting staff member
// and their permission keys come from the store's actor context, never from the map. Refusals
// are AcquisitionException with a snake_case code; the library-access refusal and engine errors
// pass unchanged.
class AcquisitionModule {
public:
    using Json = nlohmann::ordered_json;

    explicit AcquisitionModule(SqliteDatabase& database);

    // A page of one resource ({"items", "total", "page", "perPage"}), or {"item": settings} for
    // "settings".
    Json queryAcquisitions(const std::string& resource, const Json& query);
    // One record in detail: {"item": record}.
    Json getAcquisition(const std::string& resource, const std::string& id, const Json& query);
    // Every change, as an idempotent command: {"item": record, ...}.
    Json mutateAcquisition(const std::string& resource, const std::string& action, const std::optional<std::string>& id,
                           const Json& payload);

private:
    // Creates the acquisition tables, then the catalogue's, once per opening of the connection;
    // callers arriving while it runs wait for that run.
    void ensureTables();

    SqliteDatabase& _database;
    std::mutex _prepareMutex;
    std::atomic<std::uint64_t> _preparedOpening{0};
};

}  // namespace shelvora
