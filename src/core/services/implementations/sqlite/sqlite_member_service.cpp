#include "core/services/implementations/sqlite/sqlite_member_service.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/member_settings_preview.h"
#include "core/utils/text.h"
#include "core/config/paths.h"
#include "core/utils/guarded_files.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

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

// The notification a status change sends, if any.
std::optional<std::string> memberStatusEvent(const std::string& status) {
    const std::string normalized = toLowerAscii(trim(status));
    if (normalized == "active") return "membership_reactivated";
    if (normalized == "suspended" || normalized == "blocked") return "membership_suspended";
    return std::nullopt;
}

bool memberListFilterIsSet(const std::string& value) {
    const std::string trimmed = trim(value);
    return !trimmed.empty() && trimmed != "all";
}

// The chosen picture: a regular file (never a device or FIFO) of at most the cap, read once.
std::string readMemberPictureFile(const std::string& imagePath) {
    const auto read =
        guarded_files::readRegularFile(std::filesystem::path(imagePath), SqliteMemberService::kMaxProfileImageBytes, true);
    if (!read.bytes || !guarded_files::hasImageHeader(*read.bytes)) throw refusalError(RefusalCode::member_image_not_saved);
    return *read.bytes;
}

// A member picture is kept only as an HTTPS address or a file the photo store wrote into the
// profiles folder; any other path (a system file, a device) is refused before it is stored.
void requireStoredMemberPicture(const std::optional<std::string>& picture) {
    if (!picture || isBlank(*picture)) return;
    const std::string text = trim(*picture);
    if (startsWith(toLowerAscii(text), "https://")) {
        if (text_shape::longerThan(text, 2048)) throw refusalError(RefusalCode::member_image_not_saved);
        return;
    }
    const auto file = guarded_files::canonicalInside(PathHelper::getProfilesDirectory(false), std::filesystem::path(text));
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(std::filesystem::symlink_status(*file, error))) {
        throw refusalError(RefusalCode::member_image_not_saved);
    }
}

// The "profile_image" values a caller gives among the field values.
void requireStoredMemberPictures(const Member& member) {
    for (const auto& value : member.fieldValues) {
        const Json pair = value.toPayload();
        if (pair.value("field_key", "") != "profile_image") continue;
        const auto text = orderedJsonText(pair, "value");
        requireStoredMemberPicture(text);
    }
}

}  // namespace

SqliteMemberService::SqliteMemberService(SqliteDatabase& database,
                                         std::shared_ptr<NotificationManagementService> notifications,
                                         std::shared_ptr<BackgroundExecutor> executor, MemberProfileImageFiles images)
    : _database(database),
      _notifications(database, std::move(notifications), std::move(executor), "SqliteMemberService"),
      _images(std::move(images)) {
    // Member list reads start the automatic membership pass, on the store's own background work
    // (never on the caller's thread, nor on this service's shorter-lived executor).
    _database.members().startRenewalPasses();
}

// --- One member ----------------------------------------------------------------------------------

MemberListResult SqliteMemberService::getMembers(const std::string& tenantId, const MemberListQuery& query) {
    members::MemberListFilters filters;
    filters.libraryId = query.libraryId;
    filters.memberTypeId = query.memberTypeId;
    filters.membershipPlanId = query.membershipPlanId;
    filters.search = query.search;
    filters.searchField = query.searchField;
    filters.searchMatch = query.searchMatch;
    filters.smartList = query.smartList;
    filters.status = query.status;
    members::MemberListPage page;
    page.sortKey = query.sortKey;
    page.sortAsc = query.sortAsc;
    if (query.perPage >= 1) {
        page.limit = query.perPage;
        page.offset = query.perPage * std::clamp<long long>(query.page - 1, 0, 2147483648LL);
    }
    auto& store = _database.members();
    MemberListResult result;
    for (const auto& row : store.getMemberRows(tenantId, filters, page)) result.members.push_back(Member::fromJson(row));
    result.total = store.countMemberRows(tenantId, filters);
    const bool narrowed = !trim(query.search).empty() || memberListFilterIsSet(query.status) ||
                          memberListFilterIsSet(query.memberTypeId) || memberListFilterIsSet(query.membershipPlanId) ||
                          memberListFilterIsSet(query.smartList);
    if (narrowed) {
        members::MemberListFilters libraryOnly;
        libraryOnly.libraryId = query.libraryId;
        result.overallTotal = store.countMemberRows(tenantId, libraryOnly);
    } else {
        result.overallTotal = result.total;
    }
    if (!query.includeSupport) return result;
    for (const auto& row : _database.memberTypes().getMemberTypeRows(tenantId)) {
        result.memberTypes.push_back(MemberType::fromJson(row));
    }
    for (const auto& row : _database.membershipPlans().getMembershipPlanRows(tenantId)) {
        result.membershipPlans.push_back(MembershipPlan::fromJson(row));
    }
    // The library list is the library manager's to show; without its key the page offers none.
    if (_database.currentActorHolds("library.view")) {
        const auto reachable = _database.currentActorLibraryIds();
        for (const auto& row : _database.libraries().getLibraryRows(tenantId)) {
            const std::string id = orderedJsonText(row, "id").value_or("");
            if (reachable && std::find(reachable->begin(), reachable->end(), id) == reachable->end()) continue;
            result.libraries.push_back(Library::fromJson(row));
        }
    }
    result.memberIdSettings = getMemberIdSettings(tenantId, std::nullopt);
    result.memberEmailSettings = getMemberEmailSettings(tenantId);
    return result;
}

Member SqliteMemberService::getMember(const std::string& tenantId, const std::string& memberId) {
    members::MemberListPage page;
    page.limit = 1;
    page.memberId = memberId;
    const auto rows = _database.members().getMemberRows(tenantId, {}, page);
    if (rows.empty()) throw refusalError(RefusalCode::member_unavailable);
    if (orderedJsonText(rows.front(), "id").value_or("") != memberId ||
        orderedJsonText(rows.front(), "tenant_id").value_or("") != tenantId) {
        throw refusalError(RefusalCode::member_unavailable_in_organization);
    }
    return Member::fromJson(rows.front());
}

std::optional<std::vector<MemberImportMatch>> SqliteMemberService::findImportMatches(
    const std::string& tenantId, const std::vector<std::string>& memberIds, const std::vector<std::string>& emails) {
    return _database.members().findImportMatches(tenantId, memberIds, emails);
}

Member SqliteMemberService::updateMemberStatus(const std::string& memberId, const std::string& status) {
    const Json row = _database.members().updateMemberStatusRow(memberId, status);
    if (const auto event = memberStatusEvent(status)) notifyMember(row, *event);
    return Member::fromJson(row);
}

void SqliteMemberService::deleteMember(const std::string& memberId) { _database.members().deleteMemberRow(memberId); }

Member SqliteMemberService::updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) {
    // The key first: without it no file is opened at all.
    _database.requireCurrentActorPermission("members.update");
    const std::string bytes = readMemberPictureFile(imagePath);
    const auto stored = _images.save ? _images.save(bytes, memberId) : std::nullopt;
    if (!stored || isBlank(stored->string())) throw StateError(kImageNotSaved);
    Json row;
    try {
        row = _database.members().updateMemberProfileImageRow(memberId, stored->string());
    } catch (...) {
        // The member keeps its picture; the file just written belongs to nobody.
        if (_images.remove) _images.remove(*stored);
        throw;
    }
    const std::string old = orderedJsonText(row, "old_profile_image").value_or("");
    if (!isBlank(old) && old != stored->string() && _images.remove) _images.remove(std::filesystem::path(old));
    return Member::fromJson(row);
}

Member SqliteMemberService::resetMemberPasswordToDefault(const std::string& memberId) {
    return Member::fromJson(_database.members().resetMemberPasswordToDefaultRow(memberId));
}

Member SqliteMemberService::createMember(const Member& member, const std::optional<Json>& financialCollection,
                                         const std::optional<std::string>& profileImagePath) {
    requireStoredMemberPicture(profileImagePath);
    requireStoredMemberPictures(member);
    Json payload = member.toPayload();
    payload["field_values"] = memberFieldValuesWithImage(member, profileImagePath);
    if (financialCollection) payload["financial_collection"] = *financialCollection;
    const Json row = _database.members().createMemberRow(payload);
    notifyMember(row, "membership_created");
    return Member::fromJson(row);
}

Member SqliteMemberService::updateMember(const Member& member, const std::optional<std::string>& profileImagePath) {
    requireStoredMemberPicture(profileImagePath);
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

}  // namespace shelvora
