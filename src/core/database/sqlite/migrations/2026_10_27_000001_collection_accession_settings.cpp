#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::migrations {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kLocalOrganization = "local-organization";
constexpr std::string_view kEntryPreferencesPrefix = "collections.add_item.entry_preferences.";

// Whether stored JSON says "generate accession numbers": an accessionSettings object at any depth
// (also inside JSON kept as text) whose mode is "auto" or whose autoGenerate is true. A mode
// outside such an object does not count.
bool saysAutomatic(const Json& value, bool insideSettings) {
    if (value.is_string()) {
        const auto parsed = Json::parse(value.get_ref<const std::string&>(), nullptr, false);
        return !parsed.is_discarded() && saysAutomatic(parsed, insideSettings);
    }
    if (value.is_object()) {
        if (insideSettings) {
            const auto mode = value.find("mode");
            if (mode != value.end() && mode->is_string() && mode->get_ref<const std::string&>() == "auto") return true;
            const auto autoGenerate = value.find("autoGenerate");
            if (autoGenerate != value.end() && autoGenerate->is_boolean() && autoGenerate->get<bool>()) return true;
        }
        for (const auto& [key, member] : value.items()) {
            if (saysAutomatic(member, insideSettings || key == "accessionSettings")) return true;
        }
        return false;
    }
    if (value.is_array()) {
        for (const auto& element : value) {
            if (saysAutomatic(element, insideSettings)) return true;
        }
    }
    return false;
}

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class CollectionAccessionSettingsMigration final : public SqliteMigration {
public:
    CollectionAccessionSettingsMigration()
        : SqliteMigration("2026_10_27_000001_collection_accession_settings",
                          "Add tenant scoped global accession number generation mode") {}

protected:
    void runUpAt(sqlite::Connection& db, const Clock& clock) const override {
        db.execute(
            "CREATE TABLE IF NOT EXISTS collection_accession_settings ("
            "id TEXT PRIMARY KEY, "
            "tenant_id TEXT NOT NULL UNIQUE, "
            "mode TEXT NOT NULL DEFAULT 'manual', "
            "revision INTEGER NOT NULL DEFAULT 1, "
            "updated_by TEXT, "
            "created_at TEXT NOT NULL, "
            "updated_at TEXT NOT NULL)");

        // Organization id -> the stored values that may hold its accession settings.
        std::map<std::string, std::vector<Json>> candidates;
        if (columnExists(db, "library_catalogs", "acquisition_defaults_json")) {
            for (const auto& row : db.query(
                     "SELECT tenant_id, acquisition_defaults_json FROM library_catalogs "
                     "WHERE acquisition_defaults_json IS NOT NULL")) {
                const std::string tenantId = textOf(row["tenant_id"]);
                if (!tenantId.empty()) candidates[tenantId].push_back(row["acquisition_defaults_json"]);
            }
        }
        if (columnExists(db, "users", "global_prefs")) {
            for (const auto& row : db.query("SELECT global_prefs FROM users")) {
                const auto& stored = row["global_prefs"];
                if (!stored.is_string()) continue;
                const auto prefs = Json::parse(stored.get_ref<const std::string&>(), nullptr, false);
                if (!prefs.is_object()) continue;
                for (const auto& [key, value] : prefs.items()) {
                    if (!startsWith(key, kEntryPreferencesPrefix)) continue;
                    const std::string tenantId = trim(std::string_view(key).substr(kEntryPreferencesPrefix.size()));
                    if (!tenantId.empty()) candidates[tenantId].push_back(value);
                }
            }
        }
        candidates.try_emplace(std::string(kLocalOrganization));

        const std::string now = formatUtcIsoTime(clock.now());
        for (const auto& [tenantId, values] : candidates) {
            bool automatic = false;
            for (const auto& value : values) {
                if (saysAutomatic(value, false)) {
                    automatic = true;
                    break;
                }
            }
            // An organization that already has a row keeps its setting.
            db.execute(
                "INSERT INTO collection_accession_settings (id, tenant_id, mode, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                {"collection-accession-settings-" + tenantId, tenantId, automatic ? "auto" : "manual", now, now});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionAccessionSettingsMigration)

}  // namespace shelvora::migrations
