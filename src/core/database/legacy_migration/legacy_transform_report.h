#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <string_view>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// What the mappings of a finished transformation add up to.
struct LegacyMappingTally {
    std::int64_t migrated = 0;
    std::int64_t skipped = 0;
    std::int64_t preservedWithFallback = 0;
    std::int64_t recoveredMemberReferences = 0;
    // Source table ("unknown" when none) to its skipped mappings, in order of first skip.
    Json skippedBySource = Json::object();
    std::map<std::string, std::int64_t> skippedOf;
};

// The figures of the report, gathered while rows and mappings are added (a spooled bundle is never
// read again for them) and forgotten for the tables the area filter removes.
class LegacyBundleFigures final : public LegacyBundleObserver {
public:
    void rowAdded(const std::string& table, const Json& row) override;
    void mappingAdded(const Json& mapping) override;
    void tableRemoved(const std::string& table) override;

    LegacyMappingTally tally() const;
    // The four relationship ratios.
    Json relationships() const;
    // Every non-empty image value a remaining row refers to.
    std::set<std::string> referencedMedia() const;
    std::int64_t isbnGroups() const { return _isbnGroups; }
    std::int64_t conflictGroups() const { return _conflictGroups; }

private:
    struct Ratio {
        std::int64_t valid = 0;
        std::int64_t total = 0;
    };
    struct TargetMappings {
        std::int64_t migrated = 0;
        std::int64_t skipped = 0;
        std::int64_t preserved = 0;
        std::int64_t recovered = 0;
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> skippedBySource;  // first sequence, count
    };

    void check(std::string_view name, const Json& row, const char* column, const std::unordered_set<std::string>& ids);

    std::unordered_set<std::string> _libraryCatalogs;
    std::unordered_set<std::string> _copies;
    std::unordered_set<std::string> _members;
    std::map<std::string, Ratio, std::less<>> _ratios;
    std::map<std::string, std::set<std::string>> _media;
    std::map<std::string, TargetMappings, std::less<>> _mappings;
    std::int64_t _sequence = 0;
    std::int64_t _isbnGroups = 0;
    std::int64_t _conflictGroups = 0;
};

// Reconciliation of source and ready counts, the four relationship ratios and the skipped rows per
// source table. It only reports; nothing in it stops a migration.
Json legacyPreflightValidation(const LegacyCanonicalBundle& bundle, const std::map<std::string, std::int64_t>& sourceCounts,
                               const LegacyMappingTally& tally, const Json& relationships);

// How many warnings the report names; it counts the rest by code.
inline constexpr std::size_t kLegacyReportedWarnings = 50;

struct LegacyReportInputs {
    const LegacyMigrationSession& session;
    const LegacyMigrationSelection& selection;
    const LegacyCanonicalBundle& bundle;
    const LegacyMappingTally& tally;
    const LegacyBundleFigures& figures;
    Json expectedTargetCounts;
    Json validation;
    std::int64_t collectionDefinitions = 0;
    std::int64_t memberDefinitions = 0;
};

Json legacyTransformReport(const LegacyReportInputs& inputs);

// The migration run's row.
Json legacyRunRow(const LegacyMigrationSession& session, const std::string& tenantId, const std::string& libraryId,
                  const std::string& actingUserId, const std::string& timestamp);

}  // namespace shelvora::legacy_migration
