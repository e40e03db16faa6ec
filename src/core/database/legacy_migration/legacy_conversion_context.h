#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::legacy_migration {

// What every converter of one transformation works with: the read-only connection to the working
// copy, the analysed session, the organization and library migrated into, the migration timestamp,
// the target's answers and the bundle the converters append to.
struct LegacyConversionContext {
    sqlite::Connection& database;
    const LegacyMigrationSession& session;
    std::string tenantId;
    std::string libraryId;
    std::string timestamp;
    const LegacyTargetLookup& target;
    LegacyCanonicalBundle& bundle;
    // The member of staff who runs the migration.
    std::string actingUserId;
    // The organization's zone and its day at the migration timestamp ("YYYY-MM-DD"): expiry and
    // registration times are the organization's, never the machine's.
    std::string zoneId = "UTC";
    std::string today;
    // The organization's "dialing_code", "country" and "country_iso".
    Json tenant = Json::object();
    // The organization's currency: legacy money without a readable currency of its own is in it.
    std::string currencyCode = "INR";
    // Per legacy table, the text cells that held invalid UTF-8 (one warning per table at the end).
    std::map<std::string, std::int64_t> replacedTextCells;

    // The rows of a legacy table, page by page, counting invalid text into replacedTextCells.
    LegacyPagedReader pages(const std::string& table, int pageSize);

    std::string id(const std::string& ns, const std::string& key) const;
    void addMapping(const std::string& sourceTable, const std::string& sourceKey, const std::string& targetTable,
                    const std::string& targetId, const Json& metadata = Json::object(),
                    const std::string& status = "migrated");
};

// A mapping's note that its row took a record the organization (or an earlier row) already had
// rather than making one: a later remap leaves such a record as it is.
Json legacyReusedTargetMetadata(bool reused);
bool legacyMappingReusedTarget(const Json& metadata);

// Lookup keys to record ids in the order they were first recorded; the first is the default.
class LegacyKeyedIds {
public:
    bool contains(const std::string& key) const { return _index.count(key) > 0; }
    const std::string* find(const std::string& key) const;
    // Records the key, or points an existing key at the new id.
    void set(const std::string& key, const std::string& id);
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, std::string>> _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

// The value of the first listed column the row holds that is not null (empty text counts as held).
Json legacyFirstPresent(const Json& row, const std::vector<std::string>& columns);
// The name of that column among `columns`, or null when the row holds none of them.
const std::string* legacyFirstPresentColumn(const Json& row, const std::vector<std::string>& columns);

// Codes that must be unique in the organization: the code itself when neither the target nor this
// transformation holds it, else the code with "_2", "_3" ... (cut so the whole stays 40 characters).
class LegacyCodeAllocator {
public:
    explicit LegacyCodeAllocator(std::function<bool(const std::string&)> takenInTarget)
        : _takenInTarget(std::move(takenInTarget)) {}

    std::string allocate(const std::string& code);

private:
    bool taken(const std::string& code) const;

    std::function<bool(const std::string&)> _takenInTarget;
    std::unordered_set<std::string> _used;
};

}  // namespace shelvora::legacy_migration
