// The preview's converted rows, reused by the migration that follows it when nothing the
// conversion read has changed since.
#include <system_error>

#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/legacy_migration/legacy_organization_zone.h"
#include "core/database/legacy_migration/legacy_prepared_bundle.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/checked_time.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/zone_day.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

LegacyConversionInputs LegacyMigrationService::conversionInputs(const LegacyMigrationRequest& request,
                                                                const Json& targetState,
                                                                std::chrono::system_clock::time_point at) const {
    const auto& session = request.session;
    LegacyConversionInputs inputs;
    inputs.runId = session.runId;
    inputs.sourceFingerprint = toLowerAscii(session.sourceFingerprint);
    inputs.workingCopyPath = session.workingCopyPath;
    Json seen = session.publicSummary();
    seen["schema_fingerprint"] = session.schemaFingerprint;
    inputs.session = seen.dump();
    inputs.tenantId = request.tenantId;
    inputs.libraryId = request.libraryId;
    inputs.actorId = request.actorId;
    inputs.areas = request.selection.keys();
    const auto archive = [&](LegacyMigrationArea area, const char* name, const std::optional<std::string>& path) {
        if (!request.selection.includes(area) || !path || trim(*path).empty()) return;
        inputs.archives.push_back(std::string(name) + "|" + trim(*path) + "|" + fileSha256Hex(trim(*path)).value_or(""));
    };
    archive(LegacyMigrationArea::coverImages, "covers", request.mediaArchives.coverImagesZipPath);
    archive(LegacyMigrationArea::profileImages, "members", request.mediaArchives.profileImagesZipPath);
    inputs.targetState = targetState.dump();
    // The conversion's stamps take the UTC day (join dates) and the organization's day (expiry,
    // the accounts' migration date) of its moment.
    inputs.utcDay = formatUtcIsoTimeMillis(at).substr(0, 10);
    inputs.organizationDay = calendarDayText(calendarDayInZone(legacyOrganizationZone(targetState), at));
    return inputs;
}

bool LegacyMigrationService::keepForMigration(const LegacyMigrationRequest& request, const Json& targetState,
                                              LegacyCanonicalBundle& bundle, LegacyTargetProbes& probes) const {
    // An exported image lies in the preview's own folder and a file beside the legacy database
    // may change before the migration: either is converted again.
    if (!bundle.spool || bundle.mediaExported != 0 || bundle.mediaFilesBesideSource != 0) return false;
    const auto stamped = checked_time::parseIsoInstant(legacyText(bundle.run.value("started_at", Json())));
    if (!stamped) return false;
    auto prepared = std::make_unique<LegacyPreparedBundle>();
    prepared->inputs = conversionInputs(request, targetState, *stamped);
    prepared->probes = std::move(probes);
    prepared->bundle = std::move(bundle);
    legacy_prepared_bundles::keep(std::move(prepared));
    return true;
}

std::optional<LegacyCanonicalBundle> LegacyMigrationService::preparedBundle(const LegacyMigrationRequest& request,
                                                                          const Json& targetState) const {
    auto prepared = legacy_prepared_bundles::take(request.session.runId);
    if (!prepared) return std::nullopt;
    const auto now = clock().now();
    if (prepared->inputs != conversionInputs(request, targetState, now)) return std::nullopt;
    std::error_code error;
    if (!prepared->bundle.spool || !fs::is_directory(prepared->bundle.spool->folder(), error)) return std::nullopt;
    const auto lookup = database().legacyMigration().targetLookup(request.tenantId, request.libraryId, targetState);
    if (!prepared->probes.answeredAlikeBy(*lookup)) return std::nullopt;
    // The records keep the moment they were converted at; the run starts now.
    const std::string stamp = formatUtcIsoTimeMillis(now);
    for (const char* key : {"started_at", "created_at", "updated_at"}) prepared->bundle.run[key] = stamp;
    SupportLogger::action(kLogSource, "preparedRowsReused");
    return std::move(prepared->bundle);
}

}  // namespace shelvora::legacy_migration
