#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/modules/navigation_count_indexes.h"

#include <algorithm>
#include <array>
#include <map>
#include <chrono>
#include <set>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/database/sqlite/sqlite_index_statistics.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUserUnavailable = "Navigation user is unavailable.";

struct NavigationCountKey {
    std::string_view key;
    std::string_view permission;
    bool narrowedToActiveLibrary;
};

// The order of computation and of the result map.
constexpr std::array<NavigationCountKey, 11> kNavigationCountKeys{{
    {"collections", "menu.collections.view", true},
    {"periodicals", "menu.collections.view", true},
    {"periodical_register", "periodical_register.view", true},
    {"accessions", "menu.collections.view", true},
    {"locations", "menu.collections.view", true},
    {"members", "menu.members.view", true},
    {"plans", "menu.membership_plans.view", false},
    {"member_types", "menu.member_types.view", false},
    {"libraries", "menu.library_manager.view", false},
    {"staff_roles", "menu.staff_roles.view", false},
    {"staff_accounts", "menu.staff_accounts.view", false},
}};

// Every write to these tables raises its organization's revision.
constexpr std::array<std::string_view, 11> kRevisionTables{
    "library_catalogs", "copies",          "collection_material_types", "members",        "member_libraries",
    "membership_plans", "member_types",    "library_locations",         "libraries",      "staff_roles",
    "staff_accounts"};

std::string revisionRaise(std::string_view row) {
    const std::string tenant = std::string(row) + ".tenant_id";
    return "INSERT INTO navigation_count_revisions (tenant_id, revision) SELECT " + tenant + ", 1 WHERE " + tenant +
           " IS NOT NULL ON CONFLICT(tenant_id) DO UPDATE SET revision = revision + 1;";
}

void createRevisionTriggers(sqlite::Connection& db) {
    for (const auto table : kRevisionTables) {
        if (!db.tableExists(table)) continue;
        const auto columns = db.columnNames(table);
        if (std::find(columns.begin(), columns.end(), "tenant_id") == columns.end()) continue;
        const std::string quoted = sqlite::quoteIdentifier(table);
        const std::string name = std::string(table);
        db.execute("CREATE TRIGGER IF NOT EXISTS nav_count_insert_" + name + " AFTER INSERT ON " + quoted +
                   " FOR EACH ROW BEGIN " + revisionRaise("NEW") + " END");
        db.execute("CREATE TRIGGER IF NOT EXISTS nav_count_update_" + name + " AFTER UPDATE ON " + quoted +
                   " FOR EACH ROW BEGIN " + revisionRaise("OLD") + " " + revisionRaise("NEW") + " END");
        db.execute("CREATE TRIGGER IF NOT EXISTS nav_count_delete_" + name + " AFTER DELETE ON " + quoted +
                   " FOR EACH ROW BEGIN " + revisionRaise("OLD") + " END");
    }
    // Shared bibliographic records carry no organization: deleting one raises the revision of
    // every organization that holds it, once each.
    if (db.tableExists("catalogs") && db.tableExists("library_catalogs")) {
        db.execute(
            "CREATE TRIGGER IF NOT EXISTS nav_count_delete_catalogs BEFORE DELETE ON catalogs FOR EACH ROW BEGIN "
            "INSERT INTO navigation_count_revisions (tenant_id, revision) SELECT DISTINCT tenant_id, 1 FROM "
            "library_catalogs WHERE catalog_id = OLD.id AND tenant_id IS NOT NULL "
            "ON CONFLICT(tenant_id) DO UPDATE SET revision = revision + 1; END");
    }
}

// A scope value: none (JSON null) for every library, else the sorted library ids.
using LibraryScope = std::optional<std::vector<std::string>>;

struct LibraryAccess {
    std::string libraryId;
    std::set<std::string> permissions;
};

// Read as the staff store reads a role's keys, so a list it accepts (or text it splits at commas)
// never makes the counts fail.
std::set<std::string> rolePermissions(const sqlite::Row& row) {
    const auto keys = StaffAccountRows::decodePermissions(row["permissions"]);
    return {keys.begin(), keys.end()};
}

std::vector<LibraryAccess> actorLibraryAccesses(sqlite::Connection& db, const std::string& tenantId,
                                                const std::string& actorId) {
    // By uuid, else by the id written as text, each through its index (an OR of the two reads
    // every user).
    const auto user = db.queryOne(
        "SELECT CAST(id AS TEXT) AS id FROM users WHERE uuid = ?1 UNION ALL "
        "SELECT CAST(id AS TEXT) AS id FROM users WHERE id = ?1 AND CAST(id AS TEXT) = ?1 LIMIT 1",
        {actorId});
    if (!user) throw StateError(kUserUnavailable);
    std::vector<LibraryAccess> accesses;
    for (const auto& row : db.query(
             "SELECT la.library_id, sr.permissions FROM library_access la INNER JOIN staff_accounts sa ON sa.id = "
             "la.staff_account_id AND sa.status = 'active' INNER JOIN staff_roles sr ON sr.id = sa.staff_role_id "
             "AND sr.is_active = 1 WHERE la.tenant_id = ? AND la.user_id = ?",
             {tenantId, (*user)["id"].get<std::string>()})) {
        if (!row["library_id"].is_string() || row["library_id"].get<std::string>().empty()) continue;
        accesses.push_back({row["library_id"].get<std::string>(), rolePermissions(row)});
    }
    return accesses;
}

std::vector<std::pair<std::string_view, LibraryScope>> visibilityScope(const std::vector<LibraryAccess>* accesses) {
    std::vector<std::pair<std::string_view, LibraryScope>> scope;
    for (const auto& count : kNavigationCountKeys) {
        if (!accesses) {
            scope.emplace_back(count.key, std::nullopt);
            continue;
        }
        std::set<std::string> libraries;
        for (const auto& access : *accesses) {
            const bool visible = count.key == "periodical_register"
                                     ? access.permissions.count("collections.view") &&
                                           access.permissions.count("periodical_register.view")
                                     : access.permissions.count(std::string(count.permission)) > 0;
            if (visible) libraries.insert(access.libraryId);
        }
        if (!libraries.empty()) scope.emplace_back(count.key, std::vector<std::string>(libraries.begin(), libraries.end()));
    }
    return scope;
}

void narrowToActiveLibrary(std::vector<std::pair<std::string_view, LibraryScope>>& scope, const std::string& library) {
    std::vector<std::pair<std::string_view, LibraryScope>> narrowed;
    for (auto& [key, libraries] : scope) {
        const auto* count = std::find_if(kNavigationCountKeys.begin(), kNavigationCountKeys.end(),
                                         [&](const NavigationCountKey& k) { return k.key == key; });
        if (!count->narrowedToActiveLibrary) {
            narrowed.emplace_back(key, std::move(libraries));
        } else if (!libraries || std::binary_search(libraries->begin(), libraries->end(), library)) {
            narrowed.emplace_back(key, std::vector<std::string>{library});
        }
    }
    scope = std::move(narrowed);
}

std::string scopeCacheKey(const std::string& tenantId, const std::vector<std::pair<std::string_view, LibraryScope>>& scope) {
    Json map = Json::object();
    for (const auto& [key, libraries] : scope) map[std::string(key)] = libraries ? Json(*libraries) : Json(nullptr);
    Sha256Stream digest;
    digest.update(tenantId);
    digest.update(map.dump());
    return digest.hexDigest();
}

// A catalogue row is a periodical by its material type's flow or nature; without a type row (or
// a nature) the well-known serial type keys decide. The organization's few type rows are read
// first, so the counts test a key against two short lists instead of joining a type per row.
struct PeriodicalKeys {
    std::vector<std::string> periodical;  // keys whose type row makes them periodicals
    std::vector<std::string> decided;     // keys whose type row has a nature (not left to the key)
};

PeriodicalKeys periodicalKeys(sqlite::Connection& db, const std::string& tenantId) {
    PeriodicalKeys keys;
    if (!db.tableExists("collection_material_types")) return keys;
    for (const auto& row : db.query(
             "SELECT material_key, LOWER(COALESCE(record_flow, '')) = 'periodical' OR LOWER(COALESCE(nature, '')) = "
             "'serial' AS periodical, nature IS NOT NULL AS decided FROM collection_material_types WHERE tenant_id = ? "
             "AND material_key IS NOT NULL",
             {tenantId})) {
        const auto key = row["material_key"].get<std::string>();
        if (row["periodical"].get<int>()) keys.periodical.push_back(key);
        if (row["decided"].get<int>()) keys.decided.push_back(key);
    }
    return keys;
}

std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The test "the catalogue row lc is a periodical", never null, and its parameters.
std::string periodicalCondition(const PeriodicalKeys& keys, sqlite::Params& params) {
    for (const auto& key : keys.periodical) params.emplace_back(key);
    for (const auto& key : keys.decided) params.emplace_back(key);
    return "(COALESCE(lc.material_type_key, '') IN (" + placeholders(keys.periodical.size()) +
           ") OR (LOWER(COALESCE(lc.material_type_key, '')) IN ('journal', 'magazine', 'newspaper', 'periodical') AND "
           "COALESCE(lc.material_type_key, '') NOT IN (" + placeholders(keys.decided.size()) + ")))";
}

// " AND <column> IN (...)" for a library list (nothing for every library), adding its parameters.
std::string libraryFilter(const std::string& column, const LibraryScope& libraries, sqlite::Params& params) {
    if (!libraries) return {};
    for (const auto& library : *libraries) params.emplace_back(library);
    return " AND " + column + " IN (" + placeholders(libraries->size()) + ")";
}

std::int64_t navigationCountOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    return value ? value->toJson().get<std::int64_t>() : 0;
}

bool isCatalogueCount(std::string_view key) {
    return key == "collections" || key == "periodicals" || key == "periodical_register";
}

// The type keys in use on the organization's live catalogue rows that make a periodical: few, so
// the periodical test is judged once per key instead of once per row.
struct PeriodicalKeysInUse {
    std::vector<std::string> keys;
    bool blank = false;  // a row without a type key is a periodical
};

PeriodicalKeysInUse periodicalKeysInUse(sqlite::Connection& db, const std::string& tenantId, const PeriodicalKeys& keys) {
    sqlite::Params params{tenantId};
    const std::string condition = periodicalCondition(keys, params);  // its "?" number from 2 on
    PeriodicalKeysInUse inUse;
    // The category index lists the keys in order with deletion beside them, so the distinct keys
    // are read from it alone.
    const bool materialIndex = db.queryValue(
        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'library_catalogs_category_lookup'").has_value();
    for (const auto& row : db.query(std::string("SELECT lc.material_type_key AS material_type_key FROM (SELECT DISTINCT "
                                                "material_type_key FROM library_catalogs ") +
                                        (materialIndex ? "INDEXED BY library_catalogs_category_lookup " : "") +
                                        "WHERE tenant_id = ?1 AND deleted_at IS NULL) lc WHERE " + condition,
                                    params)) {
        const auto& key = row["material_type_key"];
        if (key.is_string()) {
            inUse.keys.push_back(key.get<std::string>());
        } else {
            inUse.blank = true;
        }
    }
    return inUse;
}

// "The catalogue row lc is a periodical" from the keys in use, never null.
std::string periodicalRowTest(const PeriodicalKeysInUse& inUse, sqlite::Params& params) {
    if (inUse.keys.empty()) return inUse.blank ? "(lc.material_type_key IS NULL)" : "0";
    for (const auto& key : inUse.keys) params.emplace_back(key);
    return "COALESCE(lc.material_type_key IN (" + placeholders(inUse.keys.size()) + "), " + (inUse.blank ? "1" : "0") +
           ")";
}

// The catalogue counts in as few scans as their scopes allow: one pass per distinct library scope
// over the live catalogue rows in record order (an index gives that order), one row per record
// saying whether it is held as a periodical, as anything else, and as a registered periodical.
std::map<std::string_view, std::int64_t> catalogueCounts(
    sqlite::Connection& db, const std::string& tenantId,
    const std::vector<std::pair<std::string_view, LibraryScope>>& scope, const PeriodicalKeys& keys) {
    std::map<std::string_view, std::int64_t> counts;
    if (!db.tableExists("library_catalogs")) return counts;
    std::optional<PeriodicalKeysInUse> inUse;
    std::vector<bool> taken(scope.size(), false);
    for (std::size_t first = 0; first < scope.size(); ++first) {
        if (taken[first] || !isCatalogueCount(scope[first].first)) continue;
        if (!inUse) inUse = periodicalKeysInUse(db, tenantId, keys);
        std::vector<std::string_view> group;
        for (std::size_t other = first; other < scope.size(); ++other) {
            if (taken[other] || !isCatalogueCount(scope[other].first) || scope[other].second != scope[first].second) continue;
            taken[other] = true;
            group.push_back(scope[other].first);
        }
        sqlite::Params params;
        std::string perRecord, totals;
        for (const auto key : group) {
            const std::string periodical = periodicalRowTest(*inUse, params);
            std::string held = periodical;
            if (key == "collections") held = "NOT " + periodical;
            if (key == "periodical_register") {
                held = "CASE WHEN " + periodical + " THEN EXISTS (SELECT 1 FROM copies cp INDEXED BY "
                       "idx_copies_library_catalog_active_lookup WHERE cp.library_catalog_id = lc.id AND cp.deleted_at "
                       "IS NULL AND cp.tenant_id = lc.tenant_id AND cp.library_id = lc.library_id AND NOT " +
                       std::string(collection::kIsNoArrivalCopySql) + ") ELSE 0 END";
            }
            perRecord += std::string(perRecord.empty() ? "" : ", ") + "MAX(" + held + ") AS " + std::string(key);
            totals += std::string(totals.empty() ? "" : ", ") + "COALESCE(SUM(" + std::string(key) + "), 0) AS " +
                      std::string(key);
        }
        params.emplace_back(tenantId);
        const std::string filter = libraryFilter("lc.library_id", scope[first].second, params);
        const auto row = db.queryOne("SELECT " + totals + " FROM (SELECT " + perRecord + " FROM library_catalogs lc "
                                     "WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL AND lc.catalog_id IS NOT NULL" +
                                     filter + " GROUP BY lc.catalog_id)",
                                     params);
        for (const auto key : group) {
            const Json value = row ? (*row)[std::string(key)] : Json();
            counts[key] = value.is_number_integer() ? value.get<std::int64_t>() : 0;
        }
    }
    return counts;
}

// Live copies with an accession number whose catalogue row is live: those of the library index
// less the few under deleted catalogue rows, instead of a catalogue lookup per copy. The few
// deleted catalogue rows are found through their own partial index (the unary plus keeps the
// planner off the organization's index, which would visit every catalogue row).
std::int64_t accessionCount(sqlite::Connection& db, const std::string& tenantId, const LibraryScope& libraries) {
    constexpr std::string_view kNumbered = "cp.accession_number IS NOT NULL AND cp.accession_number <> ''";
    sqlite::Params params{tenantId};
    std::string filter = libraryFilter("cp.library_id", libraries, params);
    const std::int64_t live = navigationCountOf(
        db, "SELECT COUNT(*) FROM copies cp WHERE cp.tenant_id = ? AND cp.deleted_at IS NULL AND " + std::string(kNumbered) + filter,
        params);
    sqlite::Params deletedParams{tenantId};
    filter = libraryFilter("cp.library_id", libraries, deletedParams);
    const std::int64_t underDeleted = navigationCountOf(
        db, "SELECT COUNT(*) FROM library_catalogs lc INNER JOIN copies cp ON cp.library_catalog_id = lc.id AND "
            "cp.deleted_at IS NULL WHERE +lc.tenant_id = ? AND lc.deleted_at IS NOT NULL AND cp.tenant_id = lc.tenant_id AND " +
            std::string(kNumbered) + filter,
        deletedParams);
    return live - underDeleted;
}

// The counts of the other keys: rows of one table of the organization.
struct TableCount {
    std::string_view key;
    std::string_view table;
    std::string_view libraryColumn;  // empty: never narrowed to libraries
};

constexpr std::array<TableCount, 6> kTableCounts{{
    {"locations", "library_locations", "library_id"},
    {"libraries", "libraries", "id"},
    {"plans", "membership_plans", ""},
    {"member_types", "member_types", ""},
    {"staff_roles", "staff_roles", ""},
    {"staff_accounts", "staff_accounts", ""},
}};

std::int64_t computeCount(sqlite::Connection& db, const std::string& tenantId, std::string_view key,
                          const LibraryScope& libraries, const PeriodicalKeys& keys) {
    if (key == "accessions") {
        return db.tableExists("copies") && db.tableExists("library_catalogs") ? accessionCount(db, tenantId, libraries) : 0;
    }
    if (key == "members") {
        if (!db.tableExists("members")) return 0;
        sqlite::Params params{tenantId};
        if (!libraries) return navigationCountOf(db, "SELECT COUNT(*) FROM members WHERE tenant_id = ?", params);
        // Counted from the links, each member once, instead of probing the links per member.
        params.emplace_back(tenantId);
        const std::string filter = libraryFilter("ml.library_id", libraries, params);
        return navigationCountOf(db,
                       "SELECT COUNT(DISTINCT ml.member_id) FROM member_libraries ml INNER JOIN members m ON m.id = "
                       "ml.member_id AND m.tenant_id = ? WHERE ml.tenant_id = ?" + filter,
                       params);
    }
    const auto* count = std::find_if(kTableCounts.begin(), kTableCounts.end(), [&](const TableCount& c) { return c.key == key; });
    if (count == kTableCounts.end() || !db.tableExists(count->table)) return 0;
    sqlite::Params params{tenantId};
    const std::string filter =
        count->libraryColumn.empty() ? std::string() : libraryFilter(std::string(count->libraryColumn), libraries, params);
    return navigationCountOf(db, "SELECT COUNT(*) FROM " + sqlite::quoteIdentifier(count->table) + " WHERE tenant_id = ?" + filter, params);
}

}  // namespace

NavigationCountModule::NavigationCountModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

void ensureNavigationCountIndexes(sqlite::Connection& db) {
    if (!db.tableExists("library_catalogs")) return;
    sqlite::createIndexWithStatistics(db, "idx_library_catalogs_live_records",
                                      "library_catalogs(tenant_id, deleted_at, catalog_id, material_type_key, "
                                      "library_id, id)");
}

void NavigationCountModule::ensureSchema() {
    if (_schemaReady.load()) return;
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    _database.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _database.executeTransaction([](sqlite::Connection& db) {
        db.execute(
            "CREATE TABLE IF NOT EXISTS navigation_count_revisions (tenant_id TEXT PRIMARY KEY, revision INTEGER NOT "
            "NULL DEFAULT 0)");
        db.execute(
            "CREATE TABLE IF NOT EXISTS navigation_count_cache (cache_key TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
            "revision INTEGER NOT NULL, payload TEXT NOT NULL, updated_at TEXT NOT NULL)");
        db.execute("CREATE INDEX IF NOT EXISTS idx_navigation_count_tenant ON navigation_count_cache (tenant_id)");
        ensureNavigationCountIndexes(db);
        createRevisionTriggers(db);
    });
    _schemaReady.store(true);
}

Json NavigationCountModule::getNavigationCounts(const std::optional<std::string>& tenantId,
                                                const std::optional<std::string>& libraryId) {
    const auto actor = _database.currentActorId();
    if (!actor || trim(*actor).empty()) throw StateError(kUserUnavailable);
    ensureSchema();
    Json payload;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string tenant =
            StoreAccess::requireSessionOrganization(_database, db, tenantId, {"library_catalogs", "members", "libraries"});
        std::optional<std::vector<LibraryAccess>> accesses;
        if (!_database.currentActorHasFullAccess()) accesses = actorLibraryAccesses(db, tenant, *actor);
        auto scope = visibilityScope(accesses ? &*accesses : nullptr);
        if (scope.empty()) throw refusalError(RefusalCode::navigation_count_forbidden);
        const std::string activeLibrary = libraryId ? trim(*libraryId) : std::string();
        if (!activeLibrary.empty()) narrowToActiveLibrary(scope, activeLibrary);

        const std::string cacheKey = scopeCacheKey(tenant, scope);
        const auto revisionValue =
            db.queryValue("SELECT revision FROM navigation_count_revisions WHERE tenant_id = ?", {tenant});
        const std::int64_t revision = revisionValue ? revisionValue->toJson().get<std::int64_t>() : 0;
        const auto now = _clock->now();
        // An unreadable time gives no Julian day, so the entry is computed again.
        const auto cached = db.queryValue(
            "SELECT payload FROM navigation_count_cache WHERE cache_key = ? AND revision = ? AND "
            "julianday(updated_at) > julianday(?)",
            {cacheKey, revision, formatUtcIsoTime(now - std::chrono::seconds(kCacheSeconds))});
        if (cached) {
            payload = Json::parse(cached->toJson().get<std::string>());
            return;
        }
        Json counts = Json::object();
        const PeriodicalKeys keys = periodicalKeys(db, tenant);
        const auto catalogue = catalogueCounts(db, tenant, scope, keys);
        for (const auto& [key, libraries] : scope) {
            const auto found = catalogue.find(key);
            counts[std::string(key)] = isCatalogueCount(key) ? (found == catalogue.end() ? 0 : found->second)
                                                              : computeCount(db, tenant, key, libraries, keys);
        }
        const std::string generatedAt = formatUtcIsoTime(now);
        payload = Json{{"counts", std::move(counts)}, {"generated_at", generatedAt}};
        db.execute(
            "INSERT OR REPLACE INTO navigation_count_cache (cache_key, tenant_id, revision, payload, updated_at) "
            "VALUES (?, ?, ?, ?, ?)",
            {cacheKey, tenant, revision, payload.dump(), generatedAt});
    });
    return payload;
}

}  // namespace shelvora
