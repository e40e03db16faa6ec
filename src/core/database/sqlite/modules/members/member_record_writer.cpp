#include "core/database/sqlite/modules/members/member_record_writer.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/database/sqlite/modules/members/member_record_steps.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_validation.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/members/membership_fee.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

// The organization's row, read once by a create or an edit and passed to each step that needs it.
Json organizationRowOf(MemberScope& scope) {
    const auto row = scope.db.queryOne("SELECT * FROM tenants WHERE id = ? LIMIT 1", {scope.organization});
    return row ? Json(*row) : Json::object();
}

Json memberEmailSettingsOf(const Json& organization) {
    return normalizeMemberEmailSettings(
        jsonObject(organization.value("stationary_settings", Json(nullptr))).value("member_email", Json(nullptr)));
}

Json copyColumns(const Json& from, std::initializer_list<const char*> keys) {
    Json copy = Json::object();
    for (const char* key : keys) copy[key] = from.value(key, Json(nullptr));
    return copy;
}

// The login row of a new member, with the member type's default password hash. Answers the
// login's id and the columns the member's answer shows, as stored.
Json insertMemberLogin(MemberScope& scope, const Json& core, const Json& memberType) {
    const std::string uuid = SecurityService::generateUuidV7();
    Json user = {{"uuid", uuid},
                 {"name", core["full_name"]},
                 {"email", core["email"]},
                 {"email_is_virtual", core["email_is_virtual"]},
                 {"password", memberType["default_password_hash"]},
                 {"dialing_code", core["dialing_code"]},
                 {"country_name", core["country"]},
                 {"country_iso", core["country_iso"]},
                 {"phone", core["phone"]},
                 {"phone_identity", core["phone_identity"]},
                 {"profile_image", core["profile_image"]},
                 {"role", "member"},
                 {"is_system_admin", 0}};
    insertMemberStoreRow(scope.db, "users", user);
    // The id is the row's integer key. Text and null columns (which have no default) read back as
    // bound; any other value is read back, as the column's type may have changed it.
    Json stored = copyColumns(user, {"name", "email", "profile_image"});
    for (const auto& [column, value] : stored.items()) {
        if (!value.is_null() && !value.is_string()) {
            return Json(*scope.db.queryOne("SELECT * FROM users WHERE uuid = ? LIMIT 1", {uuid}));
        }
    }
    stored["id"] = std::to_string(scope.db.lastInsertRowId());
    return stored;
}

}  // namespace

std::optional<Json> auditMemberEvent(MemberScope& scope, const std::string& memberId, const char* event,
                                     std::optional<Json> before, std::optional<Json> after) {
    AuditRecord record;
    record.auditableId = memberId;
    record.auditableType = "member";
    record.event = event;
    record.tenantId = scope.organization;
    record.oldValues = std::move(before);
    record.newValues = std::move(after);
    scope.database.audit().recordAudit(scope.db, record);
    return std::move(record.newValues);
}

void requireMemberLibraryAccess(MemberScope& scope, const Json& decoratedMember) {
    std::vector<std::string> libraries;
    for (const auto& id : decoratedMember.value("library_ids", Json::array())) {
        if (id.is_string()) libraries.push_back(id.get<std::string>());
    }
    scope.database.requireCurrentActorLibraryAccess(libraries);
}

Json createMemberRowInTransaction(MemberScope& scope, const Json& payload, bool ensureTables) {
    if (ensureTables) ensureMemberTables(scope.db);
    const Json memberType = activeMemberType(scope, trimmedAt(payload, "member_type_id"));
    const Json plan = activeMembershipPlan(scope, trimmedAt(payload, "membership_plan_id"));
    const auto fields = enabledMemberTypeFields(scope.db, textAt(memberType, "id").value_or(""));

    Json fieldValues = normalizeDateFieldValues(scope.db, fields, fieldValueList(payload.value("field_values", Json())));
    const Json organization = organizationRowOf(scope);
    Json stationary = jsonObject(organization.value("stationary_settings", Json(nullptr)));
    // A Member ID numbered here was found free a moment ago: the field checks do not search again.
    const bool memberIdGiven = !submittedMemberId(fieldValues).empty();
    fieldValues = withGeneratedMemberId(scope.db, scope.organization, stationary, memberType, fieldValues);
    const std::string numberedMemberId = memberIdGiven ? std::string() : submittedMemberId(fieldValues);
    const Json emailSettings = normalizeMemberEmailSettings(stationary.value("member_email", Json(nullptr)));
    const Json core = coreValues(scope, memberType, fieldValues, organization, emailSettings);
    fieldValues = withResolvedEmailValue(fieldValues, core["email"].get<std::string>());

    if (textAt(memberType, "default_password_hash").value_or("").empty()) {
        throw refusalError(RefusalCode::member_type_default_password_required);
    }
    validateUniqueUser(scope.db, core["email"].get<std::string>(), textAt(core, "phone_identity"));
    validateFieldValues(scope.db, scope.organization, fields, fieldValues, emailSettings["mode"] == "auto", std::nullopt,
                        numberedMemberId);
    const std::string memberId = submittedMemberId(fieldValues);
    const auto libraries = validatedLibraries(scope, payload.value("library_ids", Json()));

    const Json user = insertMemberLogin(scope, core, memberType);
    const std::string userId = textAt(user, "id").value_or("");

    const std::string requestedId = trimmedAt(payload, "id");
    // An id made here names no row anywhere yet; a requested one may have rows left under it.
    const MemberRowsStored stored = requestedId.empty() ? MemberRowsStored::None : MemberRowsStored::Maybe;
    Json row = {{"id", requestedId.empty() ? SecurityService::generateUuidV7() : requestedId},
                {"tenant_id", scope.organization},
                {"user_id", userId},
                {"library_card_number", memberId},
                {"member_type_id", memberType["id"]},
                {"membership_plan_id", plan["id"]}};
    row.update(copyColumns(core, {"full_name", "email", "dialing_code", "country", "country_iso", "phone",
                                  "phone_identity", "profile_image"}));
    const std::string status = trimmedAt(payload, "status");
    row["status"] = status.empty() ? "active" : status;
    row["joined_at"] = scope.now;
    row["created_at"] = scope.now;
    row["updated_at"] = scope.now;
    row["must_change_password"] = 1;
    row = withoutNulls(row);
    row["search_index"] = buildMemberSearchIndex(row, plan, memberType, fieldValues);
    // The period's dates and the Member ID go in with the row: each later update of it rewrites
    // every index that holds a changed column.
    const Json period = closeForNewMembershipPeriod(scope, row, plan, "created", std::nullopt, stored);
    row.update(memberPeriodColumns(period, scope.now));
    insertMemberStoreRow(scope.db, "members", row);
    insertMemberStoreRow(scope.db, "member_membership_periods", period);

    syncMemberLibraries(scope, row, libraries, stored);
    replaceMemberValues(scope, row, fields, fieldValues, stored);
    syncMemberSearchFts(scope.db, row["search_index"].get<std::string>(), row["id"].get<std::string>(),
                        scope.organization);
    const auto accounts = recordMemberFeeIfRequested(
        scope, "Registration and membership fees", {"registration_fee", "membership_fee"},
        payload.value("financial_collection", Json()), row, plan, row["id"].get<std::string>(), "member_registration",
        &organization);

    Json result = row;
    result["name"] = user.value("name", Json(nullptr));
    result["user_email"] = user.value("email", Json(nullptr));
    result["user_profile_image"] = user.value("profile_image", Json(nullptr));
    result = decorateMemberRow(scope.db, result, memberType, plan);
    if (accounts) result["accounts"] = std::move(*accounts);
    // The answer carries the fee's documents: passed through the entry rather than copied.
    return *auditMemberEvent(scope, row["id"].get<std::string>(), "CREATE", std::nullopt, std::move(result));
}

Json storedMemberRow(MemberScope& scope, std::string_view memberId) {
    const auto row = scope.db.queryOne("SELECT * FROM members WHERE id = ? LIMIT 1", {std::string(memberId)});
    const auto session = scope.database.currentActorTenantId();
    if (!row || (session && textAt(*row, "tenant_id").value_or("") != *session)) {
        throw refusalError(RefusalCode::member_not_found);
    }
    scope.organization = textAt(*row, "tenant_id").value_or("");
    return *row;
}

Json updateMemberRowInTransaction(MemberScope& scope, std::string_view memberId, const Json& payload,
                                  bool ensureTables) {
    if (ensureTables) ensureMemberTables(scope.db);
    const Json stored = storedMemberRow(scope, memberId);
    const Json before = decorateMemberRow(scope.db, stored);
    requireMemberLibraryAccess(scope, before);

    const std::string typeId = trimmedAt(payload, "member_type_id");
    const Json memberType = activeMemberType(scope, typeId.empty() ? trimmedAt(stored, "member_type_id") : typeId);
    const Json plan = activeMembershipPlan(scope, trimmedAt(payload, "membership_plan_id"));
    const auto fields = enabledMemberTypeFields(scope.db, textAt(memberType, "id").value_or(""));

    Json fieldValues = normalizeDateFieldValues(scope.db, fields, fieldValueList(payload.value("field_values", Json())));
    const Json organization = organizationRowOf(scope);
    const Json emailSettings = memberEmailSettingsOf(organization);
    const Json core = coreValues(scope, memberType, fieldValues, organization, emailSettings);
    fieldValues = withResolvedEmailValue(fieldValues, core["email"].get<std::string>());
    const auto userId = textAt(stored, "user_id");
    validateUniqueUser(scope.db, core["email"].get<std::string>(), textAt(core, "phone_identity"), userId);
    validateFieldValues(scope.db, scope.organization, fields, fieldValues, emailSettings["mode"] == "auto",
                        std::string(memberId));
    const std::string visibleId = submittedMemberId(fieldValues);
    const auto libraries = validatedLibraries(scope, payload.value("library_ids", Json()));

    Json login = copyColumns(core, {"email", "email_is_virtual", "dialing_code", "country_iso", "phone", "phone_identity",
                                    "profile_image"});
    login["name"] = core["full_name"];
    login["country_name"] = core["country"];
    // Null entries are left out: the login row keeps its previous value for them. Only what the
    // edit changes is written, so the login's unchanged e-mail and phone keep their index entries.
    if (userId) {
        const auto storedLogin = scope.db.queryOne("SELECT * FROM users WHERE id = ? LIMIT 1", {*userId});
        const Json loginChanges = withoutNulls(login);
        updateMemberStoreRow(scope.db, "users", *userId,
                             storedLogin ? changedMemberColumns(*storedLogin, loginChanges) : loginChanges);
    }

    const std::string status = trimmedAt(payload, "status");
    Json changes = {{"member_type_id", memberType["id"]}, {"membership_plan_id", plan["id"]},
                    {"library_card_number", visibleId}};
    changes.update(copyColumns(core, {"full_name", "email", "dialing_code", "country", "country_iso", "phone",
                                      "phone_identity", "profile_image"}));
    changes["status"] = status.empty() ? stored.value("status", Json(nullptr)) : Json(status);
    changes["updated_at"] = scope.now;
    Json merged = stored;
    merged.update(changes);
    changes["search_index"] = buildMemberSearchIndex(merged, plan, memberType, fieldValues);
    merged["search_index"] = changes["search_index"];

    const bool planChanged = textAt(stored, "membership_plan_id").value_or("") != textAt(plan, "id").value_or("");
    const bool missingDates = stored.value("membership_start_date", Json(nullptr)).is_null() ||
                              stored.value("membership_expiry_date", Json(nullptr)).is_null();
    // What the row holds before the write below: the new period's columns are already set.
    Json held = stored;
    if (planChanged || missingDates) {
        const Json period = startMembershipPeriod(scope, merged, plan, planChanged ? "plan_change" : "updated");
        held.update(memberPeriodColumns(period, scope.now));
        changes["membership_start_date"] = period["start_date"];
        changes["membership_expiry_date"] = period["expiry_date"];
        changes["membership_auto_renewal"] = period["auto_renewal"];
        merged.update(changes);
    }
    // The columns left as they were stay out of the statement: their indexes, the card's search
    // row and the member's own search texts are then not rewritten with the same values.
    updateMemberStoreRow(scope.db, "members", memberId, changedMemberColumns(held, changes));

    syncMemberLibraries(scope, merged, libraries);
    replaceMemberValues(scope, merged, fields, fieldValues);
    syncMemberSearchFts(scope.db, merged["search_index"].get<std::string>(), std::string(memberId), scope.organization);
    // The row now names the type and plan just read: they are not read again.
    const Json after = decorateMemberRow(scope.db, merged, memberType, plan);
    auditMemberEvent(scope, std::string(memberId), "UPDATE", before, after);
    return after;
}

}  // namespace shelvora::members
