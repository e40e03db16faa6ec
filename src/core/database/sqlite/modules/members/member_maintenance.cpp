#include "core/database/sqlite/modules/members/member_maintenance.h"

#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_record_writer.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

Json rereadDecoratedMember(MemberScope& scope, std::string_view memberId) {
    const auto row = scope.db.queryOne("SELECT * FROM members WHERE id = ? LIMIT 1", {std::string(memberId)});
    return decorateMemberRow(scope.db, row ? Json(*row) : Json::object());
}

}  // namespace

std::set<std::string> memberIdsWithOpenRecords(sqlite::Connection& db, const std::string& organization,
                                               const std::vector<std::string>& memberIds) {
    std::set<std::string> blocked;
    if (memberIds.empty()) return blocked;
    const bool hasLoans = db.tableExists("circulation_transactions");
    const bool hasInvoices = db.tableExists("account_invoices");
    for (const auto& list : chunks(memberIds)) {
        const sqlite::Params ids(list.begin(), list.end());
        const std::string in = "member_id IN (" + placeholders(list.size()) + ")";
        std::vector<sqlite::Row> rows;
        if (hasLoans) {
            rows = db.query("SELECT DISTINCT member_id FROM circulation_transactions WHERE " + in +
                                " AND COALESCE(closed_at, '') = '' AND LOWER(transaction_type) IN ('issue', 'renewal') "
                                "AND LOWER(status) IN ('issued', 'renewed', 'active', 'open')",
                            ids);
        }
        if (hasInvoices) {
            // A member's invoices are its organization's: read through the (organization, member)
            // index the accounts keep.
            sqlite::Params scoped{organization};
            scoped.insert(scoped.end(), ids.begin(), ids.end());
            for (auto& row : db.query("SELECT DISTINCT member_id FROM account_invoices WHERE tenant_id = ? AND " + in +
                                          " AND status IN ('unpaid', 'partially_paid') AND balance_minor > 0",
                                      scoped)) {
                rows.push_back(std::move(row));
            }
        }
        for (const auto& row : rows) blocked.insert(textAt(row, "member_id").value_or(""));
    }
    return blocked;
}

void removeMemberRows(sqlite::Connection& db, const std::vector<std::string>& memberIds,
                      const std::vector<std::string>& userIds) {
    for (const auto& list : chunks(memberIds)) {
        const sqlite::Params ids(list.begin(), list.end());
        const std::string in = " IN (" + placeholders(list.size()) + ")";
        for (const char* table : {"member_membership_periods", "member_libraries", "member_field_values"}) {
            db.execute(std::string("DELETE FROM ") + table + " WHERE member_id" + in, ids);
        }
    }
    deleteMemberSearchFts(db, memberIds);
    for (const auto& list : chunks(memberIds)) {
        db.execute("DELETE FROM members WHERE id IN (" + placeholders(list.size()) + ")",
                   sqlite::Params(list.begin(), list.end()));
    }
    for (const auto& list : chunks(userIds)) {
        db.execute("DELETE FROM users WHERE id IN (" + placeholders(list.size()) + ")",
                   sqlite::Params(list.begin(), list.end()));
    }
}

std::string deleteMemberInTransaction(MemberScope& scope, std::string_view memberId) {
    const auto row = scope.db.queryOne("SELECT * FROM members WHERE id = ? AND tenant_id = ? LIMIT 1",
                                       {std::string(memberId), scope.organization});
    if (!row) return {};
    const Json before = decorateMemberRow(scope.db, *row);
    requireMemberLibraryAccess(scope, before);
    const std::string id(memberId);
    if (!memberIdsWithOpenRecords(scope.db, scope.organization, {id}).empty()) throw StateError(kMemberHasOpenRecordsMessage);

    std::vector<std::string> userIds;
    if (const auto userId = textAt(*row, "user_id"); userId && !isBlank(*userId)) userIds.push_back(*userId);
    collection::cancelReservationsOfRemovedMembers(scope.database, scope.db, {id});
    removeMemberRows(scope.db, {id}, userIds);
    auditMemberEvent(scope, id, "DELETE", before, std::nullopt);
    return textAt(*row, "profile_image").value_or("");
}

Json updateMemberStatusInTransaction(MemberScope& scope, std::string_view memberId, const std::string& status) {
    const Json stored = storedMemberRow(scope, memberId);
    const Json before = decorateMemberRow(scope.db, stored);
    requireMemberLibraryAccess(scope, before);
    scope.db.execute("UPDATE members SET status = ?, updated_at = ? WHERE id = ?",
                     {status, scope.now, std::string(memberId)});
    Json after = before;
    after["status"] = status;
    after["updated_at"] = scope.now;
    auditMemberEvent(scope, std::string(memberId), "STATUS", before, after);
    return after;
}

Json resetMemberPasswordInTransaction(MemberScope& scope, std::string_view memberId) {
    const Json stored = storedMemberRow(scope, memberId);
    const Json before = decorateMemberRow(scope.db, stored);
    // Without this check a staff member limited to some libraries could set any member's
    // password to the type's known default.
    requireMemberLibraryAccess(scope, before);
    const auto memberType = scope.db.queryOne("SELECT * FROM member_types WHERE id = ? AND status = 'active' LIMIT 1",
                                              {trimmedAt(stored, "member_type_id")});
    if (!memberType) throw refusalError(RefusalCode::member_type_inactive);
    const std::string hash = textAt(*memberType, "default_password_hash").value_or("");
    if (isBlank(hash)) throw refusalError(RefusalCode::reset_default_password_missing);
    const std::string userId = trimmedAt(stored, "user_id");
    if (userId.empty()) throw refusalError(RefusalCode::member_login_not_found);

    scope.db.execute("UPDATE users SET password = ? WHERE id = ?", {hash, userId});
    scope.db.execute("UPDATE members SET must_change_password = 1, password_changed_at = NULL, updated_at = ? WHERE id = ?",
                     {scope.now, std::string(memberId)});
    const Json after = rereadDecoratedMember(scope, memberId);
    auditMemberEvent(scope, std::string(memberId), "PASSWORD_RESET_TO_DEFAULT", before,
                           Json{{"must_change_password", true},
                                {"password_reset_to_member_type_default", true},
                                {"member_type_id", stored.value("member_type_id", Json(nullptr))}});
    return after;
}

Json updateMemberProfileImageInTransaction(MemberScope& scope, std::string_view memberId, const std::string& path) {
    const Json stored = storedMemberRow(scope, memberId);
    requireMemberLibraryAccess(scope, decorateMemberRow(scope.db, stored));
    const std::string oldPath = textAt(stored, "profile_image").value_or("");
    const std::string id(memberId);

    scope.db.execute("UPDATE users SET profile_image = ? WHERE id = ?", {path, trimmedAt(stored, "user_id")});
    scope.db.execute("UPDATE members SET profile_image = ?, updated_at = ? WHERE id = ?", {path, scope.now, id});
    scope.db.execute("DELETE FROM member_field_values WHERE member_id = ? AND field_key = 'profile_image'", {id});
    insertMemberStoreRow(scope.db, "member_field_values",
                         Json{{"id", SecurityService::generateUuidV7()},
                              {"tenant_id", stored.value("tenant_id", Json(nullptr))},
                              {"member_id", id},
                              {"field_key", "profile_image"},
                              {"label", "Profile Image"},
                              {"input_type", "image"},
                              {"value_json", Json{{"value", path}}.dump()},
                              {"display_value", path},
                              {"required", 0},
                              {"display_order", -100},
                              {"created_at", scope.now},
                              {"updated_at", scope.now}});
    auditMemberEvent(scope, id, "IMAGE_UPDATE", std::nullopt, Json{{"profile_image", path}});
    Json after = rereadDecoratedMember(scope, memberId);
    after["old_profile_image"] = oldPath;
    return after;
}

}  // namespace shelvora::members
