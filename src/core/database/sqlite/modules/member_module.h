#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The member store (member_module, db.members(); member_type_module, db.memberTypes()) is split
// under modules/members/: the schema upkeep every member operation runs first (member_schema), the
// record writer (member_record_writer with its shared steps), field validation and typed dates,
// member ID numbering and generated e-mail from the organization's stationary settings, the search
// text, row decoration (a fixed number of queries per page) and membership periods with fee
// posting through db.accounts().postings() inside the member's own transaction. Identity probes
// (login e-mail in any case, phone identity, member ID in any case) are expression-index look-ups;
// a generated e-mail reads its taken serials with one range query. A renewal before the running
// period ends waits as a "scheduled" period that the member's next period step activates. The
// full-text table's member_id is not indexed, so each member's row is found through
// member_search_fts_keys (member id -> full-text rowid), made once from existing rows and kept by
// every write, deletion and refill. A renamed type or plan is noted by triggers and followed in its
// members' search texts in short batches on the background work (member_search_renames); a search
// meanwhile never waits for them.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/models/member.h"

namespace shelvora {

class BackgroundExecutor;
class Clock;
class SqliteDatabase;

// The local member registry's write path (db.members()): member records with their login user,
// dynamic field values, libraries and search text, member IDs and generated e-mail addresses from
// the organization's stationary settings, and membership periods with manual renewal and fee
// posting. Every operation works in the session's organization (a call naming another one is
// refused), checks the staff member's permission key and libraries, runs in one transaction with
// its audit entry, and answers members as decorated member maps (the member row with
// "libraries", "library_ids", "field_values", "member_type", "membership_plan", "profile_image",
// "profile_image_url", "must_change_password"). Refusals throw StateError with the sentence the
// screens show; nothing of a refused operation remains. Internal steps live in modules/members/.
class MemberModule {
public:
    static constexpr std::string_view kCreatePermission = "members.create";
    static constexpr std::string_view kUpdatePermission = "members.update";
    // The circulation desk renews a member's membership from its own key.
    static constexpr std::string_view kDeskRenewPermission = "circulation.renew";

    static constexpr std::string_view kViewPermission = "members.view";
    static constexpr std::string_view kDeletePermission = "members.delete";
    static constexpr std::string_view kBatchDeletePermission = "members.batch_delete";
    static constexpr std::string_view kActivatePermission = "members.activate";
    // The automatic membership pass runs at most once per organization in this time.
    static constexpr std::chrono::minutes kRenewalPassInterval{10};

    // Deletes a stored profile picture; answers whether a file went.
    using ImageFileRemover = std::function<bool(const std::filesystem::path&)>;

    MemberModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // From now on list reads start the automatic membership pass, on the store's own background
    // work (SqliteDatabase::backgroundWork); before, no pass starts.
    void startRenewalPasses();
    // Test seam: the passes start, on this executor instead.
    void setBackgroundExecutor(std::shared_ptr<BackgroundExecutor> executor);
    // Replaces the default remover (ProfileImageService::deleteProfileImage: files inside the
    // profile pictures folder only).
    void setProfileImageRemover(ImageFileRemover remover);

    // One page of decorated member rows (the row plus the login's name, merged contact values,
    // user_profile_image and the type and plan names and codes), filtered, searched and sorted.
    // A search over all fields in "contains" or "starts_with" mode goes through the full-text
    // table (words as prefix terms) where the engine has FTS5; other searches match patterns.
    // The staff member sees only members of their libraries. Starts the automatic membership
    // pass for the organization without waiting for it. Needs "members.view" (or a member write
    // key).
    std::vector<nlohmann::ordered_json> getMemberRows(const std::optional<std::string>& tenantId,
                                                      const members::MemberListFilters& filters,
                                                      const members::MemberListPage& page);
    // How many rows getMemberRows selects with the same filters and no limit.
    long long countMemberRows(const std::optional<std::string>& tenantId, const members::MemberListFilters& filters);

    // Deletes the member with its own rows and login account; a missing id is no error. Refuses a
    // member of a library the staff member may not use and one with open loans or unpaid invoices.
    // The stored picture is removed after the commit. Needs "members.delete".
    void deleteMemberRow(std::string_view memberId);
    // Stores the status as given. Needs "members.activate" or "members.update".
    nlohmann::ordered_json updateMemberStatusRow(std::string_view memberId, const std::string& status);
    // The login's password becomes the member type's default hash, to be changed at next sign-in.
    // Needs "members.update" and the member's libraries.
    nlohmann::ordered_json resetMemberPasswordToDefaultRow(std::string_view memberId);
    // Points the member at a newly stored picture; the answer carries "old_profile_image" for the
    // caller to remove. Needs "members.update" and the member's libraries.
    nlohmann::ordered_json updateMemberProfileImageRow(std::string_view memberId, const std::string& path);

    // Deletes the selected or filtered members in chunks inside one transaction, reporting
    // progress after each chunk. A failure leaves every member in place and reports each id
    // "failed". Needs "members.batch_delete".
    nlohmann::ordered_json deleteMemberRowsBatch(const std::optional<std::string>& tenantId,
                                                 const members::MemberBatchDeleteRequest& request);

    // payload: tenant_id, member_type_id, membership_plan_id, status, library_ids, field_values
    // ([{field_key, value}]), optional id and financial_collection ({library_id, payment_date,
    // reference, method, notes}: collects the plan's registration and membership fees). Creates the
    // login user (the type's default password), the member, its first period, links, values and
    // search text; numbers a missing member ID and generates a missing e-mail when the
    // organization asks for it. Needs "members.create" and every named library.
    nlohmann::ordered_json createMemberRow(const nlohmann::ordered_json& payload);

    // Rewrites the member from the payload (member_type_id kept when blank; membership_plan_id
    // required). Needs "members.update" and the member's libraries, old and new.
    nlohmann::ordered_json updateMemberRow(std::string_view memberId, const nlohmann::ordered_json& payload);

    // Opens the next period of the member's active plan: the day after the expiry date while the
    // membership runs (the running period stays current until it ends), else today; with a
    // financial collection also posts the plan's "renewal_fee" ("accounts" in the answer). Needs
    // "members.update" or "circulation.renew" and the member's libraries.
    nlohmann::ordered_json renewMemberRow(std::string_view memberId,
                                          const std::optional<nlohmann::ordered_json>& financialCollection);

    // The organization's stationary settings object (needs one of the member keys).
    nlohmann::ordered_json getTenantStationarySettings(const std::optional<std::string>& tenantId);
    // Stores the whole object, read and written in one transaction; current_number of
    // "member_id" never moves below the stored one, so a save cannot hand out an issued ID
    // again. Needs "members.create" or "members.update".
    void saveTenantStationarySettings(const std::optional<std::string>& tenantId, const nlohmann::ordered_json& settings);
    // {"member_id", "next_number"} the unsaved settings would give next ("" and 0 in manual
    // mode); reserves nothing.
    nlohmann::ordered_json previewNextMemberId(const std::optional<std::string>& tenantId,
                                               const nlohmann::ordered_json& settings,
                                               const std::optional<std::string>& memberTypeId = std::nullopt);

    // Organizations whose full-text rows the member list has filled (after its transaction
    // committed). Kept per store object and forgotten when the store closes, so a restored or
    // re-opened database is prepared again.
    bool isMemberSearchPrepared(std::string_view tenantId) const;
    void markMemberSearchPrepared(std::string_view tenantId);
    void forgetPreparedMemberSearch();

    // Imports spreadsheet rows ({row_number, id, member_type_id, membership_plan_id, status,
    // library_ids, field_values}) in one transaction, each row in its own savepoint through the
    // member create or update; mode "create", "update" or "upsert". onProgress gets (processed,
    // succeeded, failed). Needs "members.create" (and "members.update" unless mode is "create").
    nlohmann::ordered_json importMemberRows(const std::optional<std::string>& tenantId, const std::string& mode,
                                            const nlohmann::ordered_json& rows,
                                            const std::function<void(long long, long long, long long)>& onProgress);

    // The organization's members whose Member ID (any letter case) or login e-mail (any letter
    // case) is one of the given values, each member once, with the id, Member ID and e-mail as
    // stored. Up to 500 values of each list go to one statement, which probes them through the
    // two lookup indexes and reads only the members found; ten statements make a read, so that
    // no read holds the store long. Needs "members.view" (or a member write key).
    std::vector<MemberImportMatch> findImportMatches(const std::optional<std::string>& tenantId,
                                                     const std::vector<std::string>& memberIds,
                                                     const std::vector<std::string>& emails);

    // Makes the full-text table ready for the organization once; false when there is none. A
    // renamed type or plan noted meanwhile is followed on the background work, not waited for.
    bool prepareMemberSearch(const std::optional<std::string>& tenantId);

    // A member type or plan renamed (or given another code) leaves its members' search texts
    // holding the old name until they are written again (members/member_search_renames).
    // followMemberSearchRenames does that on the store's background work, without waiting;
    // awaitMemberSearchRenames does what is left of it in the caller's call, each batch a
    // transaction of its own, so that a search after it reads current texts (no search calls it:
    // until the work ends a search reads the texts as they stand). One runs at a time; a caller
    // arriving meanwhile waits for it and finds the work done.
    void followMemberSearchRenames();
    void awaitMemberSearchRenames();

private:
    template <typename Work>
    auto inMemberTransaction(std::string_view requestedOrganization, Work&& work, bool forRead = false);
    // inMemberTransaction for a write of one member, its statement journals kept in memory.
    template <typename Work>
    auto inOneMemberWrite(std::string_view requestedOrganization, Work&& work);
    // Runs a read under the store's lock with no transaction: no write lock, no schema statement
    // once the member tables have been made this session.
    template <typename Work>
    auto inMemberRead(std::string_view requestedOrganization, Work&& work);
    // The organization a read works on, and whether its search table is ready, without a write.
    std::optional<std::string> preparedSearchOrganization(const std::optional<std::string>& tenantId);
    // Gives every member of the organization its full-text row, in short transactions.
    void fillMemberSearchInBatches(const std::string& organization);
    void scheduleMemberRenewalMaintenance(const std::string& organization);
    bool memberSearchRenamesNoted();
    bool followNotedMemberSearchRenames();
    void removeProfileImages(const std::vector<std::string>& paths);

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    mutable std::mutex _preparedMutex;
    std::set<std::string> _preparedSearchTenants;
    // The member schema upkeep ran this session (cleared with the prepared searches at close).
    bool _memberTablesReady = false;
    std::mutex _prepareMutex;
    std::mutex _renewalMutex;
    std::map<std::string, std::chrono::system_clock::time_point> _renewalLastRun;
    bool _renewalPassesOn = false;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::mutex _renamesMutex;
    // The store's write mark when no rename was noted (members::storeWriteMark), under _preparedMutex.
    std::optional<std::pair<long long, unsigned>> _noRenamesNotedAt;
    std::atomic<bool> _renamesFollowPosted = false;
    ImageFileRemover _removeProfileImage;
};

}  // namespace shelvora
