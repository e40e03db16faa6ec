#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class Clock;
class SqliteDatabase;

// The sidebar's badge counts in local mode (db.navigationCounts()). Each count is limited to what
// the signed-in staff member may see: a menu permission per count, taken per library from the
// roles of the member's library accesses, narrowed to the active library for the library-bound
// counts. Results are cached in the database per organization and visibility scope (not per
// user); triggers on the counted tables raise the organization's revision, which invalidates its
// entries, and an entry also expires after 300 seconds. Writing the cache is not a data change:
// it raises no change counter and writes no audit entry.
class NavigationCountModule {
public:
    static constexpr int kCacheSeconds = 300;

    NavigationCountModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // {"counts": {key: n, ...} in count order, "generated_at": UTC ISO time}. The organization is
    // the session's; another one is refused. Throws StateError "Navigation user is unavailable."
    // without a signed-in user and "No navigation count permission." when no count is permitted.
    nlohmann::ordered_json getNavigationCounts(const std::optional<std::string>& tenantId,
                                               const std::optional<std::string>& libraryId);

    // Makes what the module keeps in the store (tables, indexes, triggers), once per store; the
    // first query does it too.
    void ensureSchema();

private:

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    std::atomic<bool> _schemaReady{false};
};

}  // namespace shelvora
