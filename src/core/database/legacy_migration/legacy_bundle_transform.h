#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::legacy_migration {

// What one transformation of an analysed source is given: who runs it, where it goes, where its
// exported images go, the staged image folders and what the target already holds.
struct LegacyTransformRequest {
    std::string actingUserId;
    std::string libraryId;
    std::string tenantId;
    std::filesystem::path mediaDirectory;
    std::function<void(const LegacyMigrationProgress&)> onProgress;
    const LegacyMigrationSelection& selection;
    const LegacyMigrationSession& session;
    std::map<LegacyMigrationArea, std::filesystem::path> stagedArchives;
    // The store's target state ("tenant", "material_types", types and plans).
    const Json& targetState;
    const LegacyTargetLookup& target;
};

// Turns the session's working copy into the bundle the store publishes; writes nothing to the
// store. Throws with an English sentence.
using LegacyBundleTransform = std::function<LegacyCanonicalBundle(const LegacyTransformRequest&)>;

}  // namespace shelvora::legacy_migration
