#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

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

    MemberModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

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

private:
    template <typename Work>
    auto inMemberTransaction(std::string_view requestedOrganization, Work&& work);

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    mutable std::mutex _preparedMutex;
    std::set<std::string> _preparedSearchTenants;
};

}  // namespace shelvora
