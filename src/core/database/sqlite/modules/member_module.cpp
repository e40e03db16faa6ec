#include "core/database/sqlite/modules/member_module.h"

#include "core/database/sqlite/sqlite_text_index.h"

#include "core/services/caller_failure_text.h"

#include <algorithm>
#include <span>
#include <set>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_batch_delete.h"
#include "core/database/sqlite/modules/members/member_count_steps.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/database/sqlite/modules/members/member_import.h"
#include "core/database/sqlite/modules/members/member_import_matches.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_page_in_ranges.h"
#include "core/database/sqlite/modules/members/member_maintenance.h"
#include "core/database/sqlite/modules/members/member_record_writer.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/modules/members/membership_auto_renewal.h"
#include "core/database/sqlite/modules/members/membership_fee.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/modules/members/stationary_settings.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/image_codec.h"
#include "core/services/image_compression_service.h"
#include "core/services/profile_image_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/background_shutdown.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using members::Json;

namespace {

// The profile picture service only needs a codec to store pictures; removing one never decodes.
class MemberStoreRemovalOnlyCodec final : public ImageCodec {
public:
    std::optional<ImageSize> readSize(std::string_view) const override { return std::nullopt; }
    std::unique_ptr<DecodedImage> decode(std::string_view) const override { return nullptr; }
    std::unique_ptr<DecodedImage> resize(const DecodedImage&, ImageSize) const override {
        throw ImageCodecError("Removal only.");
    }
    std::string encode(const DecodedImage&, ImageEncoding, int) const override { throw ImageCodecError("Removal only."); }
};

bool removeMemberProfileImageFile(const std::filesystem::path& path) {
    static const MemberStoreRemovalOnlyCodec codec;
    static const ImageCompressionService compression(codec);
    static ProfileImageService service(compression);
    return service.deleteProfileImage(path);
}

}  // namespace

MemberModule::MemberModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      _removeProfileImage(removeMemberProfileImageFile) {}

void MemberModule::startRenewalPasses() {
    std::lock_guard lock(_renewalMutex);
    _renewalPassesOn = true;
}

void MemberModule::setBackgroundExecutor(std::shared_ptr<BackgroundExecutor> executor) {
    std::lock_guard lock(_renewalMutex);
    _renewalPassesOn = true;
    _executor = std::move(executor);
}

void MemberModule::setProfileImageRemover(ImageFileRemover remover) { _removeProfileImage = std::move(remover); }

// Runs work(scope) in one transaction, after the member schema upkeep, with the organization the
// session allows for the requested one (for reads, the organization that holds the members).
template <typename Work>
auto MemberModule::inMemberTransaction(std::string_view requestedOrganization, Work&& work, bool forRead) {
    std::invoke_result_t<Work, members::MemberScope&> result{};
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto instant = _clock->now();
        members::ensureMemberTables(db);
        const std::string organization = forRead ? members::memberReadOrganization(_database, db, requestedOrganization)
                                                 : members::memberOrganization(_database, db, requestedOrganization);
        members::MemberScope scope{_database, db, organization, formatUtcIsoTime(instant),
                                   members::organizationToday(db, instant), instant};
        result = work(scope);
    });
    std::lock_guard lock(_preparedMutex);
    _memberTablesReady = true;
    return result;
}

// One member's write changes pages of many indexes through statements that fire triggers, each
// statement keeping what it changes for its own rollback; one member's journals are small.
template <typename Work>
auto MemberModule::inOneMemberWrite(std::string_view requestedOrganization, Work&& work) {
    return sqlite::withTransactionJournalsInMemory(_database, [&](const std::function<void()>& began) {
        return inMemberTransaction(requestedOrganization, [&](members::MemberScope& scope) {
            began();
            return work(scope);
        });
    });
}

template <typename Work>
auto MemberModule::inMemberRead(std::string_view requestedOrganization, Work&& work) {
    bool ready = false;
    {
        std::lock_guard lock(_preparedMutex);
        ready = _memberTablesReady;
    }
    // The first call of a session makes any missing table, in a transaction of its own.
    if (!ready) return inMemberTransaction(requestedOrganization, std::forward<Work>(work), true);
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto instant = _clock->now();
        const std::string organization = members::memberReadOrganization(_database, db, requestedOrganization);
        members::MemberScope scope{_database, db, organization, formatUtcIsoTime(instant),
                                   members::organizationToday(db, instant), instant};
        return work(scope);
    });
}

Json MemberModule::createMemberRow(const Json& payload) {
    _database.requireCurrentActorPermission(kCreatePermission);
    return inOneMemberWrite(members::trimmedAt(payload, "tenant_id"), [&](members::MemberScope& scope) {
        return members::createMemberRowInTransaction(scope, payload, false);
    });
}

Json MemberModule::updateMemberRow(std::string_view memberId, const Json& payload) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    return inOneMemberWrite({}, [&](members::MemberScope& scope) {
        return members::updateMemberRowInTransaction(scope, memberId, payload, false);
    });
}

Json MemberModule::renewMemberRow(std::string_view memberId, const std::optional<Json>& financialCollection) {
    StoreAccess::requireAnyPermission(_database, {kUpdatePermission, kDeskRenewPermission});
    return inOneMemberWrite({}, [&](members::MemberScope& scope) {
        const Json stored = members::storedMemberRow(scope, memberId);
        const Json before = members::decorateMemberRow(scope.db, stored);
        members::requireMemberLibraryAccess(scope, before);
        const Json plan = members::membershipPlanForPeriod(scope.db, scope.organization,
                                                           members::trimmedAt(stored, "membership_plan_id"), true);
        if (plan.is_null()) throw refusalError(RefusalCode::member_plan_not_renewable);

        const auto start = members::renewalStartDate(members::textAt(stored, "membership_expiry_date"), scope.today);
        const Json period = members::startMembershipPeriod(scope, stored, plan, "manual_renewal",
                                                           members::formatCalendarDate(start));
        const auto accounts = members::recordMemberFeeIfRequested(
            scope, "Membership renewal fee", {"renewal_fee"}, financialCollection.value_or(Json()), stored, plan,
            period["id"].get<std::string>(), "membership_renewal");

        const auto reread = scope.db.queryOne("SELECT * FROM members WHERE id = ? LIMIT 1", {std::string(memberId)});
        Json after = members::decorateMemberRow(scope.db, *reread);
        if (accounts) after["accounts"] = *accounts;
        AuditRecord record;
        record.auditableId = std::string(memberId);
        record.auditableType = "member";
        record.event = "RENEW";
        record.tenantId = scope.organization;
        record.oldValues = before;
        record.newValues = after;
        _database.audit().recordAudit(scope.db, record);
        return after;
    });
}

namespace {

void requireMemberReader(const SqliteDatabase& database) {
    StoreAccess::requireAnyPermission(database, {"members.view", MemberModule::kCreatePermission,
                                                 MemberModule::kUpdatePermission});
}

}  // namespace

Json MemberModule::getTenantStationarySettings(const std::optional<std::string>& tenantId) {
    requireMemberReader(_database);
    return inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
        return members::readStationarySettings(scope.db, scope.organization);
    });
}

void MemberModule::saveTenantStationarySettings(const std::optional<std::string>& tenantId, const Json& settings) {
    StoreAccess::requireAnyPermission(_database, {kCreatePermission, kUpdatePermission});
    inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
        Json saved = members::jsonObject(settings);
        const Json stored = members::readStationarySettings(scope.db, scope.organization);
        const auto storedNumber = members::wholeNumberText(stored.value("member_id", Json::object()).value("current_number", Json()));
        if (storedNumber && saved.contains("member_id") && saved["member_id"].is_object()) {
            const auto given = members::wholeNumberText(saved["member_id"].value("current_number", Json()));
            if (!given || *given < *storedNumber) saved["member_id"]["current_number"] = *storedNumber;
        }
        members::writeStationarySettings(scope.db, scope.organization, saved);
        return 0;
    });
}

Json MemberModule::previewNextMemberId(const std::optional<std::string>& tenantId, const Json& settings,
                                       const std::optional<std::string>& memberTypeId) {
    requireMemberReader(_database);
    const Json normalized = members::normalizeMemberIdSettings(settings);
    if (normalized["mode"] != "auto") return Json{{"member_id", ""}, {"next_number", 0}};
    return inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
        const Json memberType = members::memberTypeForPreview(scope.db, scope.organization, memberTypeId.value_or(""));
        return members::nextAvailableMemberId(scope.db, scope.organization, normalized, memberType);
    });
}

bool MemberModule::isMemberSearchPrepared(std::string_view tenantId) const {
    std::lock_guard lock(_preparedMutex);
    return _preparedSearchTenants.count(std::string(tenantId)) > 0;
}

void MemberModule::markMemberSearchPrepared(std::string_view tenantId) {
    std::lock_guard lock(_preparedMutex);
    _preparedSearchTenants.insert(std::string(tenantId));
}

void MemberModule::forgetPreparedMemberSearch() {
    std::lock_guard lock(_preparedMutex);
    _preparedSearchTenants.clear();
    _memberTablesReady = false;
    _noRenamesNotedAt.reset();
}

}  // namespace shelvora

namespace shelvora {

using members::Json;

std::optional<std::string> MemberModule::preparedSearchOrganization(const std::optional<std::string>& tenantId) {
    {
        std::lock_guard lock(_preparedMutex);
        if (!_memberTablesReady || _preparedSearchTenants.empty()) return std::nullopt;
    }
    return _database.withConnection([&](sqlite::Connection& db) -> std::optional<std::string> {
        std::string organization = members::memberReadOrganization(_database, db, tenantId.value_or(""));
        if (!isMemberSearchPrepared(organization) || !db.tableExists("member_search_fts")) return std::nullopt;
        return organization;
    });
}

bool MemberModule::prepareMemberSearch(const std::optional<std::string>& tenantId) {
    followNotedMemberSearchRenames();
    // Prepared earlier this session: a read answers, with no write lock and no schema statement.
    if (preparedSearchOrganization(tenantId)) return true;
    // One preparation per organization at a time; a caller arriving meanwhile finds it done.
    std::lock_guard lock(_prepareMutex);
    bool available = false;
    bool complete = true;
    std::string organization;
    inMemberTransaction(
        tenantId.value_or(""),
        [&](members::MemberScope& scope) {
            organization = scope.organization;
            if (!scope.db.tableExists("member_search_fts")) {
                members::backfillMissingMemberSearchIndex(scope.db, scope.organization);
                return 0;
            }
            available = true;
            if (isMemberSearchPrepared(scope.organization)) return 0;
            members::backfillMissingMemberSearchIndex(scope.db, scope.organization);
            complete = members::memberSearchFtsComplete(scope.db, scope.organization);
            return 0;
        },
        true);
    if (available && !complete) fillMemberSearchInBatches(organization);
    if (available) markMemberSearchPrepared(organization);
    return available;
}

void MemberModule::fillMemberSearchInBatches(const std::string& organization) {
    // A whole library's fill (after an upgrade) is a few seconds of work; in batches of this size
    // each transaction stays well under the time a desk lookup may wait for the store.
    constexpr int kMembersPerBatch = 1000;
    constexpr int kMergePagesPerStep = 256;
    long long after = 0;
    long long added = 0;
    for (;;) {
        const auto step = inMemberTransaction(
            organization,
            [&](members::MemberScope& scope) {
                return members::fillMemberSearchFtsBatch(scope.db, scope.organization, after, kMembersPerBatch);
            },
            true);
        if (!step.next) break;
        after = *step.next;
        added += step.added;
    }
    // A fill of many members leaves the index in many segments, each read by every search; a few
    // stragglers are not worth merging the whole index for.
    const long long total = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryValue("SELECT COUNT(*) FROM member_search_fts_keys WHERE tenant_id = ?", {organization})
            ->toJson()
            .get<long long>();
    });
    if (added == 0 || 2 * added < total) return;
    for (bool more = true; more;) {
        _database.executeTransaction([&](sqlite::Connection& db) {
            more = sqlite::mergeTextIndexSegmentsStep(db, "member_search_fts", kMergePagesPerStep);
        });
    }
}

std::vector<Json> MemberModule::getMemberRows(const std::optional<std::string>& tenantId,
                                              const members::MemberListFilters& filters,
                                              const members::MemberListPage& page) {
    requireMemberReader(_database);
    const bool renamed = followNotedMemberSearchRenames();
    const bool fullTextReady = members::memberSearchWantsFts(filters) && prepareMemberSearch(tenantId);
    std::string organization;
    // A page read range by range (see member_page_in_ranges.h): its conditions, read after this.
    std::optional<members::MemberSql> ranged;
    auto rows = inMemberRead(tenantId.value_or(""), [&](members::MemberScope& scope) {
        organization = scope.organization;
        members::MemberSearchNameSwaps swaps;
        if (renamed) members::searchThroughNameSwaps(scope, filters, swaps);
        members::MemberSearchSizes sizes(scope.db, filters, scope.nameSwaps);
        const bool common = fullTextReady && (!members::memberSearchFtsNarrows(scope, filters) ||
                                              members::memberSearchNeedleIsCommon(scope.db, scope.organization, sizes));
        if (auto where = members::memberPageInRangesWhere(scope, filters, page, common)) {
            ranged = std::move(where);
            return std::vector<Json>{};
        }
        const auto statement = members::memberRowsStatement(scope, filters, page, fullTextReady && !common, common);
        std::vector<Json> read;
        for (auto& row : scope.db.query(statement.text, statement.args)) read.push_back(std::move(row));
        return members::decorateMemberRows(scope.db, read);
    });
    if (ranged) {
        const auto ids = members::memberPageIdsInRanges(_database, *ranged, organization, page);
        rows = inMemberRead(organization, [&](members::MemberScope& scope) {
            const auto statement = members::memberRowsOfIds(ids, page);
            std::vector<Json> read;
            for (auto& row : scope.db.query(statement.text, statement.args)) read.push_back(std::move(row));
            return members::decorateMemberRows(scope.db, read);
        });
    }
    scheduleMemberRenewalMaintenance(organization);
    return rows;
}

long long MemberModule::countMemberRows(const std::optional<std::string>& tenantId,
                                        const members::MemberListFilters& filters) {
    requireMemberReader(_database);
    const bool renamed = followNotedMemberSearchRenames();
    const bool fullTextReady = members::memberSearchWantsFts(filters) && prepareMemberSearch(tenantId);
    struct Planned {
        long long count = 0;
        members::MemberSql statement;
        std::optional<std::string> stepColumn;
        std::string organization;
        bool inCreationRanges = false;
        std::optional<std::string> linksLibrary;
    };
    const auto planned = inMemberRead(tenantId.value_or(""), [&](members::MemberScope& scope) {
        // A common needle is counted from the covering search-text index. The sizes that choose
        // the route also choose the count's walk, so they are read once.
        members::MemberSearchNameSwaps swaps;
        if (renamed) members::searchThroughNameSwaps(scope, filters, swaps);
        members::MemberSearchSizes sizes(scope.db, filters, scope.nameSwaps);
        const bool useFts = fullTextReady && members::memberSearchFtsNarrows(scope, filters) &&
                            !members::memberSearchNeedleIsCommon(scope.db, scope.organization, sizes);
        bool walksSearchTexts = false;
        Planned plan{0, members::memberCountStatement(scope, filters, useFts, &sizes, &walksSearchTexts), std::nullopt,
                     scope.organization};
        plan.stepColumn = members::memberCountStepColumn(scope, filters, useFts, walksSearchTexts);
        plan.inCreationRanges = members::memberCountInRangesApplies(scope, filters, useFts);
        if (plan.stepColumn || plan.inCreationRanges) return plan;
        plan.linksLibrary = members::memberCountInLinkRangesLibrary(scope, filters, useFts);
        if (plan.linksLibrary) {
            plan.statement = members::memberCountBesideLinksStatement(scope, filters);
            return plan;
        }
        const auto row = scope.db.queryOne(plan.statement.text, plan.statement.args);
        plan.count = row ? members::wholeNumberText((*row)["count"]).value_or(0) : 0LL;
        return plan;
    });
    if (planned.inCreationRanges) return members::memberCountInRanges(_database, planned.statement, planned.organization);
    if (planned.linksLibrary) {
        return members::memberCountInLinkRanges(_database, planned.statement, planned.organization, *planned.linksLibrary);
    }
    if (!planned.stepColumn) return planned.count;
    return members::countMemberRowsInSteps(_database, planned.statement, *planned.stepColumn, planned.organization);
}

void MemberModule::scheduleMemberRenewalMaintenance(const std::string& organization) {
    std::shared_ptr<BackgroundExecutor> executor;
    {
        std::lock_guard lock(_renewalMutex);
        if (!_renewalPassesOn) return;
        const auto now = _clock->now();
        // The entry is written before the pass starts, so reads during a pass start no second one.
        const auto last = _renewalLastRun.find(organization);
        if (last != _renewalLastRun.end() && now - last->second < kRenewalPassInterval) return;
        _renewalLastRun[organization] = now;
        executor = _executor;
    }
    // The store's own work by default: it is stopped before the store closes, whatever service
    // turned the passes on.
    BackgroundExecutor& runner = executor ? *executor : _database.backgroundWork();
    runner.post([this, organization] {
        try {
            members::autoRenewExpiredMemberships(_database, *_clock, organization);
        } catch (const std::exception& error) {
            SupportLogger::error("MemberModule", "Automatic membership renewal stopped", error.what());
        }
    });
}

bool MemberModule::memberSearchRenamesNoted() {
    return _database.withConnection([&](sqlite::Connection& db) {
        // Nothing noted (the usual case) holds until a row is written: a desk scan after a scan
        // runs no statement for it, and after a write one look at a table of a few rows at most.
        const auto mark = members::storeWriteMark(db);
        {
            std::lock_guard lock(_preparedMutex);
            if (_noRenamesNotedAt == mark) return false;
        }
        const bool noted = members::memberSearchRenamesPending(db);
        if (!noted) {
            std::lock_guard lock(_preparedMutex);
            _noRenamesNotedAt = mark;
        }
        return noted;
    });
}

void MemberModule::followMemberSearchRenames() {
    // One follow waits on the background work at a time; a rename meanwhile is taken by it.
    if (_renamesFollowPosted.exchange(true)) return;
    std::shared_ptr<BackgroundExecutor> executor;
    {
        std::lock_guard lock(_renewalMutex);
        executor = _executor;
    }
    BackgroundExecutor& runner = executor ? *executor : _database.backgroundWork();
    runner.post([this] {
        _renamesFollowPosted = false;
        try {
            std::lock_guard lock(_renamesMutex);
            members::refreshRenamedMemberSearch(_database, [] { return background_shutdown::requested(); });
        } catch (const std::exception& error) {
            SupportLogger::error("MemberModule", "Member search texts after a rename stopped", error.what());
        }
    });
}

bool MemberModule::followNotedMemberSearchRenames() {
    // A search never waits for the texts: until the background work has written them, a search of
    // all fields reads a renamed type's or plan's members' texts with the names swapped.
    if (!memberSearchRenamesNoted()) return false;
    followMemberSearchRenames();
    return true;
}

void MemberModule::awaitMemberSearchRenames() {
    if (!memberSearchRenamesNoted()) return;
    std::lock_guard lock(_renamesMutex);
    members::refreshRenamedMemberSearch(_database);
}

void MemberModule::removeProfileImages(const std::vector<std::string>& paths) {
    if (!_removeProfileImage) return;
    for (const auto& path : paths) {
        if (isBlank(path)) continue;
        try {
            _removeProfileImage(std::filesystem::path(path));
        } catch (...) {
            // The members are gone already; a picture left behind is harmless.
        }
    }
}

void MemberModule::deleteMemberRow(std::string_view memberId) {
    _database.requireCurrentActorPermission(kDeletePermission);
    const std::string image = inOneMemberWrite({}, [&](members::MemberScope& scope) {
        return members::deleteMemberInTransaction(scope, memberId);
    });
    removeProfileImages({image});
}

Json MemberModule::updateMemberStatusRow(std::string_view memberId, const std::string& status) {
    StoreAccess::requireAnyPermission(_database, {kActivatePermission, kUpdatePermission});
    return inOneMemberWrite({}, [&](members::MemberScope& scope) {
        return members::updateMemberStatusInTransaction(scope, memberId, status);
    });
}

Json MemberModule::resetMemberPasswordToDefaultRow(std::string_view memberId) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    return inOneMemberWrite({}, [&](members::MemberScope& scope) {
        return members::resetMemberPasswordInTransaction(scope, memberId);
    });
}

Json MemberModule::updateMemberProfileImageRow(std::string_view memberId, const std::string& path) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    return inOneMemberWrite({}, [&](members::MemberScope& scope) {
        return members::updateMemberProfileImageInTransaction(scope, memberId, path);
    });
}

Json MemberModule::deleteMemberRowsBatch(const std::optional<std::string>& tenantId,
                                         const members::MemberBatchDeleteRequest& request) {
    _database.requireCurrentActorPermission(kBatchDeletePermission);
    const bool renamed = request.sourceMode != "selected" && followNotedMemberSearchRenames();
    const bool useFts = request.sourceMode != "selected" && members::memberSearchWantsFts(request.filters) &&
                        prepareMemberSearch(tenantId);
    const auto ids = inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
        members::MemberSearchNameSwaps swaps;
        if (renamed) members::searchThroughNameSwaps(scope, request.filters, swaps);
        return members::resolveMemberIdsForBatchDelete(scope, request,
                                                       useFts && members::memberSearchFtsNarrows(scope, request.filters));
    });
    const auto total = static_cast<long long>(ids.size());
    const std::size_t chunkSize = static_cast<std::size_t>(std::clamp<long long>(request.chunkSize, 25, 2000));

    members::MemberBatchTally tally;
    Json results = Json::array();
    std::vector<std::string> imagePaths;
    try {
        inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
            for (const auto& chunk : members::chunks(ids, chunkSize)) {
                members::deleteMemberChunk(scope, chunk, tally, results, imagePaths);
                if (request.onProgress) request.onProgress(tally.processed, tally.deleted, tally.failed, tally.skipped);
            }
            return 0;
        });
    } catch (const std::exception& error) {
        // The transaction rolled back: every member is still there.
        const std::string message = callerFailureText(error, "MemberModule");
        tally = members::MemberBatchTally{total, 0, total, 0};
        imagePaths.clear();
        results = Json::array();
        for (const auto& id : ids) {
            results.push_back(Json{{"member_id", id}, {"success", false}, {"status", "failed"}, {"message", message}});
        }
        if (request.onProgress) request.onProgress(tally.processed, tally.deleted, tally.failed, tally.skipped);
    }
    if (tally.deleted > 0) {
        removeProfileImages(imagePaths);
        _database.markAsDirty();
    }
    return members::memberBatchDeleteAnswer(tally, total, results);
}

Json MemberModule::importMemberRows(const std::optional<std::string>& tenantId, const std::string& mode,
                                    const Json& rows,
                                    const std::function<void(long long, long long, long long)>& onProgress) {
    _database.requireCurrentActorPermission(kCreatePermission);
    if (mode != "create") _database.requireCurrentActorPermission(kUpdatePermission);
    // Each row is a savepoint and most of its statements run triggers: with the journals on the
    // encrypted files every page a row changes was encrypted again into a statement journal, about
    // half of an import's time.
    const sqlite::MemoryStatementJournals journals(
        [this](const std::function<void(sqlite::Connection&)>& work) { _database.withConnection(work); });
    Json answer = inMemberTransaction(tenantId.value_or(""), [&](members::MemberScope& scope) {
        return members::importMemberRowsInTransaction(scope, mode, rows, onProgress);
    });
    // A large import may have grown the members many times over.
    constexpr std::size_t kLargeImportRows = 1'000;
    if (rows.size() >= kLargeImportRows) {
        _database.refreshPlannerStatisticsInShortHolds();
    }
    return answer;
}

std::vector<MemberImportMatch> MemberModule::findImportMatches(const std::optional<std::string>& tenantId,
                                                               const std::vector<std::string>& memberIds,
                                                               const std::vector<std::string>& emails) {
    requireMemberReader(_database);
    constexpr std::size_t kBatch = 500;
    constexpr std::size_t kBatchesPerRead = 10;
    const auto lookupForms = [](const std::vector<std::string>& values) {
        std::vector<std::string> forms;
        forms.reserve(values.size());
        for (const std::string& value : values) {
            if (std::string form = toLowerAscii(trim(value)); !form.empty()) forms.push_back(std::move(form));
        }
        return forms;
    };
    const std::vector<std::string> ids = lookupForms(memberIds);
    const std::vector<std::string> mails = lookupForms(emails);
    const std::size_t statements = (std::max(ids.size(), mails.size()) + kBatch - 1) / kBatch;
    const auto slice = [&](const std::vector<std::string>& values, std::size_t statement) {
        const std::size_t start = std::min(values.size(), statement * kBatch);
        return std::span<const std::string>(values).subspan(start, std::min(kBatch, values.size() - start));
    };
    members::MemberImportMatchCollector found;
    for (std::size_t first = 0; first < statements; first += kBatchesPerRead) {
        inMemberRead(tenantId.value_or(""), [&](members::MemberScope& scope) {
            for (std::size_t statement = first; statement < std::min(statements, first + kBatchesPerRead); ++statement) {
                found.add(scope.db, scope.organization, slice(ids, statement), slice(mails, statement));
            }
            return 0;
        });
    }
    return found.take();
}

}  // namespace shelvora
