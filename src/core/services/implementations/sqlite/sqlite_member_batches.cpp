// The many-member operations of SqliteMemberService: batch edit, promotion, batch delete, import.
#include <algorithm>

#include "core/services/caller_failure_text.h"
#include <set>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/models/ordered_json_text.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMemberBatchDone = "Member batch operation completed.";

std::string batchFilterText(const Json& filters, const char* key) {
    const auto found = filters.find(key);
    if (found == filters.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string batchFieldKey(const Json& entry) {
    std::string key = orderedJsonText(entry, "field_key").value_or("");
    if (key.empty()) key = orderedJsonText(entry, "fieldKey").value_or("");
    return key;
}

// The members page's filters as the store's list filters.
members::MemberListFilters memberBatchFilters(const Json& filters) {
    members::MemberListFilters out;
    if (!filters.is_object()) return out;
    out.search = batchFilterText(filters, "search");
    out.searchField = batchFilterText(filters, "search_field");
    out.searchMatch = batchFilterText(filters, "search_match");
    out.status = batchFilterText(filters, "status");
    out.memberTypeId = batchFilterText(filters, "member_type_id");
    out.membershipPlanId = batchFilterText(filters, "membership_plan_id");
    out.libraryId = batchFilterText(filters, "library_id");
    out.smartList = batchFilterText(filters, "smart_list");
    const auto values = filters.find("field_values");
    if (values == filters.end() || values->is_null()) return out;
    if (!values->is_array()) throw StateError("The member filter field values must be a list.");
    for (const auto& entry : *values) {
        if (!entry.is_object()) continue;
        const std::string key = batchFieldKey(entry);
        const std::string value = trim(orderedJsonText(entry, "value").value_or(""));
        if (!key.empty() && !value.empty()) out.fieldValues.emplace_back(key, value);
    }
    return out;
}

// The member as a batch result records it before the change.
Json memberBatchAuditValues(const Member& member) {
    Json values = Json::array();
    for (const auto& value : member.fieldValues) values.push_back(value.toPayload());
    return Json{{"full_name", member.fullName},
                {"email", member.email ? Json(*member.email) : Json(nullptr)},
                {"phone", member.phone ? Json(*member.phone) : Json(nullptr)},
                {"member_type_id", member.memberTypeId},
                {"membership_plan_id", member.membershipPlanId},
                {"membership_start_date",
                 member.membershipStartDate ? Json(*member.membershipStartDate) : Json(nullptr)},
                {"membership_expiry_date",
                 member.membershipExpiryDate ? Json(*member.membershipExpiryDate) : Json(nullptr)},
                {"membership_auto_renewal", member.membershipAutoRenewal},
                {"library_ids", member.libraryIds},
                {"status", member.status},
                {"field_values", values}};
}

std::vector<std::string> batchLibraryIds(const Member& member, const std::string& operation, const Json& changes) {
    std::vector<std::string> given;
    const auto list = changes.find("library_ids");
    if (list != changes.end() && list->is_array()) {
        for (const auto& id : *list) given.push_back(id.is_string() ? id.get<std::string>() : id.dump());
    }
    auto has = [](const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    if (operation == "libraries_add") {
        std::vector<std::string> ids = member.libraryIds;
        for (const auto& id : given) {
            if (!has(ids, id)) ids.push_back(id);
        }
        return ids;
    }
    if (operation == "libraries_remove") {
        std::vector<std::string> ids;
        for (const auto& id : member.libraryIds) {
            if (!has(given, id)) ids.push_back(id);
        }
        return ids;
    }
    if (operation == "libraries_replace" || list != changes.end()) return given;
    return member.libraryIds;
}

}  // namespace

std::vector<Member> SqliteMemberService::resolveBatchMembers(const std::string& tenantId, const std::string& scope,
                                                             const std::vector<std::string>& memberIds,
                                                             const std::vector<std::string>& excludeMemberIds,
                                                             const Json& filters) {
    auto& store = _database.members();
    std::vector<Member> resolved;
    if (scope == "selected") {
        // Read one by one: each is changed one by one too. Unknown or unreachable ids drop out.
        std::set<std::string> seen;
        for (const auto& id : memberIds) {
            if (id.empty() || !seen.insert(id).second) continue;
            members::MemberListPage page;
            page.limit = 1;
            page.memberId = id;
            for (const auto& row : store.getMemberRows(tenantId, {}, page)) resolved.push_back(Member::fromJson(row));
        }
        return resolved;
    }
    // The same selection as the members list shows for these filters (the store keeps the
    // staff member to their libraries).
    const std::set<std::string> excluded(excludeMemberIds.begin(), excludeMemberIds.end());
    for (const auto& row : store.getMemberRows(tenantId, memberBatchFilters(filters), {})) {
        Member member = Member::fromJson(row);
        if (!excluded.count(member.id)) resolved.push_back(std::move(member));
    }
    return resolved;
}

MemberBatchResult SqliteMemberService::runBatch(const std::vector<Member>& members, const std::string& operation,
                                                const std::function<Member(const Member&)>& change) {
    MemberBatchResult result;
    result.operation = operation;
    result.message = kMemberBatchDone;
    result.total = static_cast<long long>(members.size());
    for (const auto& member : members) {
        MemberBatchItemResult item;
        item.memberId = member.id;
        item.oldValues = memberBatchAuditValues(member);
        try {
            Member changed = change(member);
            item.success = true;
            item.status = "success";
            item.member = changed;
            result.members.push_back(std::move(changed));
            ++result.success;
        } catch (const std::exception& error) {
            item.status = "failed";
            item.message = callerFailureText(error, "SqliteMemberService");
            ++result.failed;
        }
        result.results.push_back(std::move(item));
    }
    return result;
}

Member SqliteMemberService::applyBatchChanges(const Member& member, const std::string& operation, const Json& changes) {
    if (operation == "renew_membership") return renewMember(member.id, std::nullopt);
    Member changed = member;
    changed.libraryIds = batchLibraryIds(member, operation, changes);
    const auto entries = changes.find("field_values");
    if (entries != changes.end() && entries->is_array()) {
        for (const auto& entry : *entries) {
            const std::string key = entry.is_object() ? batchFieldKey(entry) : "";
            if (key.empty()) continue;
            MemberFieldValue value;
            value.fieldKey = key;
            value.inputType = "text";
            value.value = entry.value("clear", false) == true ? Json(nullptr) : entry.value("value", Json(nullptr));
            value.displayValue = "";
            auto same = std::find_if(changed.fieldValues.begin(), changed.fieldValues.end(),
                                     [&](const MemberFieldValue& existing) { return existing.fieldKey == key; });
            if (same != changed.fieldValues.end()) {
                *same = value;
            } else {
                changed.fieldValues.push_back(value);
            }
        }
    }
    if (const auto type = orderedJsonText(changes, "member_type_id")) changed.memberTypeId = *type;
    if (const auto plan = orderedJsonText(changes, "membership_plan_id")) changed.membershipPlanId = *plan;
    if (const auto status = orderedJsonText(changes, "status")) changed.status = *status;
    return updateMember(changed, std::nullopt);
}

MemberBatchResult SqliteMemberService::applyMemberBatch(const MemberBatchUpdate& batch) {
    _database.requireCurrentActorPermission("members.batch_update");
    const auto members =
        resolveBatchMembers(batch.tenantId, batch.sourceMode, batch.memberIds, batch.excludeMemberIds, batch.filters);
    MemberBatchResult result = runBatch(members, batch.operation, [&](const Member& member) {
        return applyBatchChanges(member, batch.operation, batch.changes);
    });
    if (batch.onProgress) batch.onProgress(result.total, result.success, result.failed, result.skipped);
    return result;
}

MemberBatchResult SqliteMemberService::deleteMemberBatch(const MemberBatchDelete& batch) {
    if (toLowerAscii(trim(batch.confirmText)) != "confirm") {
        throw refusalError(RefusalCode::member_batch_delete_confirm_required, {{"word", "confirm"}});
    }
    members::MemberBatchDeleteRequest request;
    request.chunkSize = batch.limit.value_or(1000);
    request.sourceMode = batch.sourceMode;
    request.memberIds = batch.memberIds;
    request.excludeMemberIds = batch.excludeMemberIds;
    request.filters = memberBatchFilters(batch.filters);
    request.onProgress = batch.onProgress;
    return MemberBatchResult::fromJson(_database.members().deleteMemberRowsBatch(batch.tenantId, request));
}

namespace {

std::string promotionClassKey(const std::string& promotionType) {
    return promotionType == "semester" ? "semester" : "class_grade";
}

}  // namespace

MemberBatchResult SqliteMemberService::previewPromotion(const MemberPromotionPreview& preview) {
    _database.requireCurrentActorPermission("members.promote");
    Json values = Json::array({{{"field_key", "academic_session"}, {"value", preview.sourceSession}},
                               {{"field_key", promotionClassKey(preview.promotionType)}, {"value", preview.sourceClass}}});
    if (preview.promotionType == "semester" && !isBlank(preview.programCourse)) {
        values.push_back({{"field_key", "program_course"}, {"value", trim(preview.programCourse)}});
    }
    if (!isBlank(preview.sourceSection)) values.push_back({{"field_key", "section"}, {"value", trim(preview.sourceSection)}});
    const auto members = resolveBatchMembers(preview.tenantId, "filtered", {}, {}, Json{{"field_values", values}});
    MemberBatchResult result;
    result.operation = "promotion";
    result.total = static_cast<long long>(members.size());
    for (const auto& member : members) {
        MemberBatchItemResult item;
        item.memberId = member.id;
        item.success = true;
        item.status = "preview";
        item.member = member;
        item.oldValues = memberBatchAuditValues(member);
        result.results.push_back(std::move(item));
    }
    result.members = members;
    return result;
}

MemberBatchResult SqliteMemberService::applyPromotion(const MemberPromotion& promotion) {
    _database.requireCurrentActorPermission("members.promote");
    Json values = Json::array({{{"field_key", "academic_session"}, {"value", promotion.targetSession}},
                               {{"field_key", promotionClassKey(promotion.promotionType)}, {"value", promotion.targetClass}}});
    if (!isBlank(promotion.targetSection)) values.push_back({{"field_key", "section"}, {"value", trim(promotion.targetSection)}});
    const Json changes{{"field_values", values}};
    const auto members = resolveBatchMembers(promotion.tenantId, "selected", promotion.memberIds, {}, Json::object());
    return runBatch(members, "promotion",
                    [&](const Member& member) { return applyBatchChanges(member, "promotion", changes); });
}

MemberImportBatchResult SqliteMemberService::importMembers(const MemberImport& import) {
    Json rows = Json::array();
    for (const auto& payload : import.rows) {
        Json values = Json::array();
        for (const auto& value : payload.fieldValues) values.push_back(value.toPayload());
        rows.push_back(Json{{"row_number", payload.rowNumber},
                            {"id", payload.id ? Json(*payload.id) : Json(nullptr)},
                            {"tenant_id", import.tenantId},
                            {"member_type_id", payload.memberTypeId},
                            {"membership_plan_id", payload.membershipPlanId},
                            {"status", payload.status},
                            {"library_ids", payload.libraryIds},
                            {"field_values", values}});
    }
    const Json answer = _database.members().importMemberRows(import.tenantId, import.mode, rows, import.onProgress);
    return MemberImportBatchResult::fromJson(
        Json{{"summary", {{"total", answer.value("total", 0LL)}, {"success", answer.value("success", 0LL)},
                          {"failed", answer.value("failed", 0LL)}}},
             {"results", answer.value("results", Json::array())},
             {"members", answer.value("members", Json::array())}});
}

}  // namespace shelvora
