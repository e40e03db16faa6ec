#include "core/database/sqlite/modules/member_module.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/database/sqlite/modules/members/member_record_writer.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/membership_fee.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/modules/members/stationary_settings.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {

using members::Json;

MemberModule::MemberModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

// Runs work(scope) in one transaction, after the member schema upkeep, with the organization the
// session allows for the requested one.
template <typename Work>
auto MemberModule::inMemberTransaction(std::string_view requestedOrganization, Work&& work) {
    std::invoke_result_t<Work, members::MemberScope&> result{};
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto instant = _clock->now();
        members::ensureMemberTables(db);
        members::MemberScope scope{_database, db, members::memberOrganization(_database, db, requestedOrganization),
                                   formatUtcIsoTime(instant), members::organizationToday(db, instant)};
        result = work(scope);
    });
    return result;
}

Json MemberModule::createMemberRow(const Json& payload) {
    _database.requireCurrentActorPermission(kCreatePermission);
    return inMemberTransaction(members::trimmedAt(payload, "tenant_id"), [&](members::MemberScope& scope) {
        return members::createMemberRowInTransaction(scope, payload, false);
    });
}

Json MemberModule::updateMemberRow(std::string_view memberId, const Json& payload) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    return inMemberTransaction({}, [&](members::MemberScope& scope) {
        return members::updateMemberRowInTransaction(scope, memberId, payload, false);
    });
}

Json MemberModule::renewMemberRow(std::string_view memberId, const std::optional<Json>& financialCollection) {
    StoreAccess::requireAnyPermission(_database, {kUpdatePermission, kDeskRenewPermission});
    return inMemberTransaction({}, [&](members::MemberScope& scope) {
        const Json stored = members::storedMemberRow(scope, memberId);
        const Json before = members::decorateMemberRow(scope.db, stored);
        members::requireMemberLibraryAccess(scope, before);
        const Json plan = members::membershipPlanForPeriod(scope.db, scope.organization,
                                                           members::trimmedAt(stored, "membership_plan_id"), true);
        if (plan.is_null()) throw StateError("This member does not have an active membership plan to renew.");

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
}

}  // namespace shelvora
