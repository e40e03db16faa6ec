#include "core/services/implementations/sqlite/sqlite_member_service.h"

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/member_settings_preview.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The field values as field_key / value pairs, with a given picture in place of the first
// "profile_image" pair (or added at the end).
Json memberFieldValuesWithImage(const Member& member, const std::optional<std::string>& imagePath) {
    Json values = Json::array();
    for (const auto& value : member.fieldValues) values.push_back(value.toPayload());
    if (!imagePath || isBlank(*imagePath)) return values;
    const Json picture{{"field_key", "profile_image"}, {"value", trim(*imagePath)}};
    for (auto& value : values) {
        if (value.value("field_key", "") == "profile_image") {
            value = picture;
            return values;
        }
    }
    values.push_back(picture);
    return values;
}

std::string memberColumnOrderKey(const std::string& tenantId) { return "members.table.column_order." + tenantId; }
std::string memberViewModeKey(const std::string& tenantId) { return "members.view_mode." + tenantId; }

[[noreturn]] void refuseUnbuiltMemberStep() { throw StateError(SqliteMemberService::kNotAvailableMessage); }

}  // namespace

SqliteMemberService::SqliteMemberService(SqliteDatabase& database,
                                         std::shared_ptr<NotificationManagementService> notifications,
                                         std::shared_ptr<BackgroundExecutor> executor)
    : _database(database),
      _notifications(database, std::move(notifications), std::move(executor), "SqliteMemberService") {}

Member SqliteMemberService::createMember(const Member& member, const std::optional<Json>& financialCollection,
                                         const std::optional<std::string>& profileImagePath) {
    Json payload = member.toPayload();
    payload["field_values"] = memberFieldValuesWithImage(member, profileImagePath);
    if (financialCollection) payload["financial_collection"] = *financialCollection;
    const Json row = _database.members().createMemberRow(payload);
    notifyMember(row, "membership_created");
    return Member::fromJson(row);
}

Member SqliteMemberService::updateMember(const Member& member, const std::optional<std::string>& profileImagePath) {
    Json payload = member.toPayload();
    payload["field_values"] = memberFieldValuesWithImage(member, profileImagePath ? profileImagePath : member.profileImage);
    const Json row = _database.members().updateMemberRow(member.id, payload);
    notifyMember(row, "profile_updated");
    return Member::fromJson(row);
}

Member SqliteMemberService::renewMember(const std::string& memberId, const std::optional<Json>& financialCollection) {
    const Json row = _database.members().renewMemberRow(memberId, financialCollection);
    notifyMember(row, "membership_renewed");
    return Member::fromJson(row);
}

void SqliteMemberService::notifyMember(const Json& row, const std::string& eventKey) {
    const std::string tenantId = orderedJsonText(row, "tenant_id").value_or("");
    const std::string memberId = orderedJsonText(row, "id").value_or("");
    if (tenantId.empty() || memberId.empty()) return;
    std::string stamp = orderedJsonText(row, "updated_at").value_or("");
    if (stamp.empty()) stamp = orderedJsonText(row, "created_at").value_or("");
    Json context = row;
    context["member_id"] = memberId;
    // The queue keeps one delivery per channel for each event id: one change, one message.
    context["id"] = eventKey + ":" + memberId + ":" + stamp;
    _notifications.queueAndProcess(tenantId, eventKey, context);
}

// --- Member-id and e-mail settings -------------------------------------------------------------

MemberIdSettingsPreview SqliteMemberService::memberIdPreview(const std::string& tenantId,
                                                             const MemberIdSettings& settings,
                                                             const std::optional<std::string>& memberTypeId) {
    MemberIdSettingsPreview answer{settings, ""};
    if (settings.mode != "auto") return answer;
    const auto type =
        MemberSettingsPreview::memberTypeForPreview(_database.memberTypes().getMemberTypeRows(tenantId), memberTypeId);
    const std::optional<std::string> typeId =
        type ? std::optional(orderedJsonText(*type, "id").value_or("")) : std::nullopt;
    const Json offered = _database.members().previewNextMemberId(tenantId, settings.toJson(), typeId);
    answer.preview = orderedJsonText(offered, "member_id").value_or("");
    if (answer.preview.empty()) answer.preview = MemberSettingsPreview::fallbackMemberIdPreview(settings, type);
    return answer;
}

MemberIdSettingsPreview SqliteMemberService::getMemberIdSettings(const std::string& tenantId,
                                                                 const std::optional<std::string>& memberTypeId) {
    const Json stationary = _database.members().getTenantStationarySettings(tenantId);
    const auto stored = stationary.find("member_id");
    const MemberIdSettings settings = stored != stationary.end() && stored->is_object()
                                          ? MemberIdSettings::fromJson(*stored)
                                          : MemberIdSettings{};
    return memberIdPreview(tenantId, settings, memberTypeId);
}

MemberIdSettingsPreview SqliteMemberService::saveMemberIdSettings(const std::string& memberTypeId,
                                                                  const MemberIdSettings& settings,
                                                                  const std::string& tenantId) {
    Json stationary = _database.members().getTenantStationarySettings(tenantId);
    if (!stationary.is_object()) stationary = Json::object();
    stationary["member_id"] = settings.toJson();
    _database.members().saveTenantStationarySettings(tenantId, stationary);
    return memberIdPreview(tenantId, settings, memberTypeId);
}

MemberEmailSettingsPreview SqliteMemberService::getMemberEmailSettings(const std::string& tenantId) {
    const Json stationary = _database.members().getTenantStationarySettings(tenantId);
    const auto stored = stationary.find("member_email");
    const MemberEmailSettings settings = MemberSettingsPreview::normalizeEmailSettings(
        stored != stationary.end() && stored->is_object() ? MemberEmailSettings::fromJson(*stored)
                                                          : MemberEmailSettings{});
    const auto type =
        MemberSettingsPreview::memberTypeForPreview(_database.memberTypes().getMemberTypeRows(tenantId), std::nullopt);
    return MemberEmailSettingsPreview{settings, MemberSettingsPreview::emailPreview(settings, type), "", false, ""};
}

MemberEmailSettingsPreview SqliteMemberService::saveMemberEmailSettings(const std::string& memberTypeId,
                                                                        const MemberEmailSettings& settings,
                                                                        const std::string& tenantId) {
    const MemberEmailSettings normalized = MemberSettingsPreview::normalizeEmailSettings(settings);
    Json stationary = _database.members().getTenantStationarySettings(tenantId);
    if (!stationary.is_object()) stationary = Json::object();
    stationary["member_email"] = normalized.toJson();
    _database.members().saveTenantStationarySettings(tenantId, stationary);
    const auto type =
        MemberSettingsPreview::memberTypeForPreview(_database.memberTypes().getMemberTypeRows(tenantId), memberTypeId);
    return MemberEmailSettingsPreview{normalized, MemberSettingsPreview::emailPreview(normalized, type), "", false, ""};
}

// --- The members page's view preferences ---------------------------------------------------------

std::vector<std::string> SqliteMemberService::getMemberTableColumnOrder(const std::vector<std::string>& availableColumns,
                                                                        const std::string& tenantId,
                                                                        const std::string& userKey) {
    return MemberSettingsPreview::columnOrder(
        _database.users().getUserPreference(userKey, memberColumnOrderKey(tenantId)), availableColumns);
}

std::vector<std::string> SqliteMemberService::saveMemberTableColumnOrder(const std::vector<std::string>& columnOrder,
                                                                         const std::string& tenantId,
                                                                         const std::string& userKey) {
    _database.users().saveUserPreference(userKey, memberColumnOrderKey(tenantId), Json(columnOrder));
    return columnOrder;
}

std::string SqliteMemberService::getMemberViewMode(const std::string& tenantId, const std::string& userKey) {
    return MemberSettingsPreview::viewMode(_database.users().getUserPreference(userKey, memberViewModeKey(tenantId)));
}

std::string SqliteMemberService::saveMemberViewMode(const std::string& tenantId, const std::string& userKey,
                                                    const std::string& viewMode) {
    const std::string stored = viewMode == "grid" ? "grid" : "table";
    _database.users().saveUserPreference(userKey, memberViewModeKey(tenantId), Json(stored));
    return stored;
}

// --- Steps the member store does not offer yet ---------------------------------------------------

MemberListResult SqliteMemberService::getMembers(const std::string&, const MemberListQuery&) {
    refuseUnbuiltMemberStep();
}
Member SqliteMemberService::getMember(const std::string&, const std::string&) { refuseUnbuiltMemberStep(); }
Member SqliteMemberService::updateMemberStatus(const std::string&, const std::string&) { refuseUnbuiltMemberStep(); }
void SqliteMemberService::deleteMember(const std::string&) { refuseUnbuiltMemberStep(); }
Member SqliteMemberService::updateMemberProfileImage(const std::string&, const std::string&) {
    refuseUnbuiltMemberStep();
}
Member SqliteMemberService::resetMemberPasswordToDefault(const std::string&) { refuseUnbuiltMemberStep(); }
MemberBatchResult SqliteMemberService::applyMemberBatch(const MemberBatchUpdate&) { refuseUnbuiltMemberStep(); }
MemberBatchResult SqliteMemberService::deleteMemberBatch(const MemberBatchDelete&) { refuseUnbuiltMemberStep(); }
MemberBatchResult SqliteMemberService::previewPromotion(const MemberPromotionPreview&) { refuseUnbuiltMemberStep(); }
MemberBatchResult SqliteMemberService::applyPromotion(const MemberPromotion&) { refuseUnbuiltMemberStep(); }
MemberImportBatchResult SqliteMemberService::importMembers(const MemberImport&) { refuseUnbuiltMemberStep(); }

}  // namespace shelvora
