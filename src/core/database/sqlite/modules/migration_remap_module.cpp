#include "core/database/sqlite/modules/migration_remap_module.h"

#include <exception>

#include "core/database/sqlite/migrations/migration_remap_step.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_apply.h"
#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"
#include "core/database/sqlite/modules/migration_remap/remap_lookup_indexes.h"
#include "core/database/sqlite/modules/migration_remap/remap_proposal_counts.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora {

namespace {

// About the size of the indexes that a 100k-item library's findings write at random places.
constexpr long long kAnalysisCacheKib = 262144;

}  // namespace

MigrationRemapModule::MigrationRemapModule(SqliteDatabase& database) : _database(database) {}

// The store closes its connection before its modules go.
MigrationRemapModule::~MigrationRemapModule() {
    if (_analysisCache) _analysisCache->dismiss();
}

void MigrationRemapModule::holdAnalysisCache() {
    const std::lock_guard lock(_analysisCacheMutex);
    const std::uint64_t opening = _database.openings();
    if (_analysisCache && _analysisCacheOpening == opening) return;
    if (_analysisCache) _analysisCache->dismiss();
    // Commits held for another opening's file are left to that file's own checkpoints.
    _analysisCommits.reset();
    _analysisCacheOpening = opening;
    _analysisCache = std::make_unique<sqlite::LargerPageCache>(
        [this](const std::function<void(sqlite::Connection&)>& work) { _database.withConnection(work); },
        kAnalysisCacheKib);
    _analysisCommits = std::make_unique<sqlite::UnflushedRun>(_database);
}

void MigrationRemapModule::releaseAnalysisCache() {
    const std::lock_guard lock(_analysisCacheMutex);
    const bool sameOpening = _analysisCacheOpening == _database.openings();
    if (_analysisCache && !sameOpening) _analysisCache->dismiss();
    _analysisCache.reset();
    if (_analysisCommits && sameOpening) {
        try {
            _analysisCommits->finish();
        } catch (const std::exception&) {
            // Only a closed store refuses the flush; its log is copied when it next opens.
        }
    }
    _analysisCommits.reset();
}

MigrationRemapModule::Json MigrationRemapModule::heldWrite(const std::function<Json(sqlite::Connection&)>& work) {
    Json answer;
    {
        const std::lock_guard lock(_analysisCacheMutex);
        if (_analysisCommits && _analysisCacheOpening == _database.openings()) {
            _analysisCommits->transaction([&](sqlite::Connection& db) { answer = work(db); });
        } else {
            _database.executeTransaction([&](sqlite::Connection& db) { answer = work(db); });
        }
    }
    _database.markAsDirty();
    return answer;
}

void MigrationRemapModule::prepare() {
    const std::uint64_t opening = _database.openings();
    if (opening != 0 && _preparedOpening.load() == opening) return;
    // The records a remap reads belong to the member and catalogue stores, which make their
    // tables on first use.
    _database.executeTransaction([](sqlite::Connection& db) { members::ensureMemberTables(db); });
    _database.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    _database.withConnection([](sqlite::Connection& db) { migrations::ensureMigrationRemapTables(db); });
    _database.executeTransaction([](sqlite::Connection& db) {
        remap::ensureRemapLookupIndexes(db);
        remap::ensureProposalCounts(db);
        remap::ensureFindingBuckets(db);
        remap::ensureMappingCounts(db);
    });
    _preparedOpening.store(_database.openings());
}

namespace {

constexpr auto kPreviewLifetime = std::chrono::seconds(900);

// Six decimal digits from the secure random source, without the bias of a plain remainder.
std::string confirmationCode() {
    constexpr std::uint32_t kCodes = 900000;
    constexpr std::uint32_t kFairLimit = UINT32_MAX - UINT32_MAX % kCodes;
    for (;;) {
        const std::string bytes = SecurityService::randomBytes(4);
        std::uint32_t drawn = 0;
        for (const char byte : bytes) drawn = (drawn << 8) | static_cast<unsigned char>(byte);
        if (drawn < kFairLimit) return std::to_string(100000 + drawn % kCodes);
    }
}

}  // namespace

std::string MigrationRemapModule::now() const { return formatUtcIsoTimeMillis(_database.clock().now()); }

MigrationRemapModule::Json MigrationRemapModule::migrationRemap(const std::string& action, const Json& payload) {
    prepare();
    const remap::RemapSession session{_database.currentActorId(), _database.currentActorHasFullAccess()};
    _database.withConnection([&](sqlite::Connection& db) { remap::checkAccess(db, payload, session); });

    const auto read = [&](auto&& work) { return _database.withConnection([&](sqlite::Connection& db) { return work(db); }); };
    const auto write = [&](auto&& work) {
        Json answer;
        _database.executeTransaction([&](sqlite::Connection& db) { answer = work(db); });
        _database.markAsDirty();
        return answer;
    };
    if (action == "eligibility") return read([&](sqlite::Connection& db) { return remap::eligibility(db, payload); });
    if (action == "source_manifest") return read([&](sqlite::Connection& db) { return remap::sourceManifest(db, payload); });
    if (action == "findings") return read([&](sqlite::Connection& db) { return remap::findings(db, payload); });
    if (action == "cancel" || action == "start") releaseAnalysisCache();
    if (action == "cancel") {
        const Json answer = read([&](sqlite::Connection& db) { return remap::cancel(db, payload, now()); });
        _database.markAsDirty();
        return answer;
    }
    if (action == "start") {
        remap::checkStartRequest(payload);
        return write([&](sqlite::Connection& db) {
            remap::checkAccess(db, payload, session);
            return remap::start(db, payload, now());
        });
    }
    if (action == "stage") {
        remap::checkStageBatch(payload);
        holdAnalysisCache();
        try {
            return heldWrite([&](sqlite::Connection& db) { return remap::stage(db, payload, now()); });
        } catch (...) {
            releaseAnalysisCache();
            throw;
        }
    }
    if (action == "report") return read([&](sqlite::Connection& db) { return remap::report(db, payload); });
    if (action == "preview") {
        remap::checkPreviewRequest(payload);
        const SystemTime instant = _database.clock().now();
        const std::string code = confirmationCode();
        return write([&](sqlite::Connection& db) {
            return remap::preview(db, payload, formatUtcIsoTimeMillis(instant), formatUtcIsoTimeMillis(instant + kPreviewLifetime),
                                  code);
        });
    }
    if (action == "apply") {
        remap::checkApplyRequest(payload);
        const auto moment = [&](std::string_view name) {
            if (_crashPoint) _crashPoint(name);
        };
        const Json answer = write([&](sqlite::Connection& db) {
            remap::checkAccess(db, payload, session);
            const SystemTime instant = _database.clock().now();
            return remap::apply(db, payload, remap::RemapClock{formatUtcIsoTimeMillis(instant), instant}, moment);
        });
        moment("committed");
        return answer;
    }
    if (action == "analyze") {
        holdAnalysisCache();
        Json answer;
        try {
            answer = heldWrite([&](sqlite::Connection& db) { return remap::analyze(db, payload, now()); });
        } catch (...) {
            releaseAnalysisCache();
            throw;
        }
        if (!answer.is_object() || !answer.contains("run") || answer["run"].value("status", "") != "analyzing") {
            releaseAnalysisCache();
        }
        return answer;
    }
    remapFail("remap_invalid_request");
}

}  // namespace shelvora
