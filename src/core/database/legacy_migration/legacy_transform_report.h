#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// What the mappings of a finished transformation add up to, read in one pass.
struct LegacyMappingTally {
    std::int64_t migrated = 0;
    std::int64_t skipped = 0;
    std::int64_t preservedWithFallback = 0;
    std::int64_t recoveredMemberReferences = 0;
    // Source table ("unknown" when none) to its skipped mappings, in order of first skip.
    Json skippedBySource = Json::object();
    std::map<std::string, std::int64_t> skippedOf;

    static LegacyMappingTally of(const LegacyCanonicalBundle& bundle);
};

// Reconciliation of source and ready counts, the four relationship ratios and the skipped rows per
// source table. It only reports; nothing in it stops a migration.
Json legacyPreflightValidation(const LegacyCanonicalBundle& bundle, const std::map<std::string, std::int64_t>& sourceCounts,
                               const LegacyMappingTally& tally);

struct LegacyReportInputs {
    const LegacyMigrationSession& session;
    const LegacyMigrationSelection& selection;
    const LegacyCanonicalBundle& bundle;
    const LegacyMappingTally& tally;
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
