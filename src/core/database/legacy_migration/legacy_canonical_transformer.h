#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/database/legacy_migration/legacy_bundle_spool.h"
#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"
#include "core/utils/clock.h"

namespace shelvora {
class ImageCodec;
}

namespace shelvora::legacy_migration {

struct LegacyTransformRequest {
    // The member of staff who runs the migration.
    std::string actingUserId;
    std::string tenantId;
    // The library migrated into.
    std::string libraryId;
    // Receives exported images; files no final row refers to are removed at the end.
    std::filesystem::path mediaDirectory;
    std::function<void(const LegacyMigrationProgress&)> progress;
    LegacyMigrationSelection selection;
    // Staged image archives of the profile and cover image areas (either may be missing).
    std::map<LegacyMigrationArea, std::string> stagedArchives;
    // The organization as the store sees it: "tenant" (its row; "dialing_code", "country",
    // "country_iso" and "currency_code" are read), "material_types" (its material type rows) and
    // "timezone" (the organization's zone; UTC when blank).
    Json targetState = Json::object();
    // With a folder, long lists of the bundle are kept in a private spool there.
    std::filesystem::path spoolDirectory;
    std::size_t spoolRowsInMemory = LegacyBundleSpool::kDefaultRowsInMemory;
};

// Turns one analysed legacy database into the bundle of rows the store publishes: opens the working
// copy read-only, ties categories to material types, converts member types and plans, members,
// the catalogue, circulation and payments in that order, keeps the auxiliary legacy rows, keeps only
// the selected areas, removes images nothing refers to, checks the relationships of the result and
// writes the report and the run row. Nothing is written to the local store.
class LegacyCanonicalTransformer {
public:
    static constexpr const char* kEngineVersion = "1.5.1";

    explicit LegacyCanonicalTransformer(std::shared_ptr<const ImageCodec> codec = nullptr,
                                        const Clock& clock = systemClockInstance());

    // Throws StateError for a session that may not be migrated (before anything is opened); any
    // failure reading the copy or writing images passes unchanged, and no bundle is given.
    LegacyCanonicalBundle transform(const LegacyMigrationSession& session, const LegacyTargetLookup& target,
                                    const LegacyTransformRequest& request) const;

    // valid × 100 / total with two decimals, rounded half away from zero; 100 when nothing was examined.
    static double percent(std::int64_t valid, std::int64_t total);

private:
    const Clock& _clock;
    std::shared_ptr<const ImageCodec> _codec;
};

}  // namespace shelvora::legacy_migration
