#include "core/database/sqlite/modules/library_cards/card_lists.h"

#include <map>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

// The creator's name, else e-mail, of the users row the list's created_by names.
constexpr const char* kCardListSelect =
    "SELECT l.*, (SELECT COALESCE(NULLIF(TRIM(u.name), ''), NULLIF(TRIM(u.email), '')) FROM users u "
    "WHERE TRIM(COALESCE(l.created_by, '')) <> '' AND (CAST(u.id AS TEXT) = l.created_by "
    "OR LOWER(u.uuid) = LOWER(l.created_by) OR LOWER(u.email) = LOWER(l.created_by)) ORDER BY u.id LIMIT 1) "
    "AS creator_label FROM library_card_lists l ";

Json cardListRowFrom(Json row) {
    std::string name = trimmedMember(row, "creator_label");
    if (name.empty()) name = trimmedMember(row, "created_by");
    row.erase("creator_label");
    row["created_by_name"] = name.empty() ? "-" : name;
    return row;
}

Json cardListById(const CardScope& scope, const std::string& listId) {
    const auto row = scope.db.queryOne(std::string(kCardListSelect) + "WHERE l.id = ?", {listId});
    if (!row) throw refusalError(RefusalCode::card_list_not_found);
    return cardListRowFrom(*row);
}

long long cardCount(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    return value ? value->toJson().get<long long>() : 0;
}

constexpr const char* kExistingMemberCount =
    "SELECT COUNT(*) FROM library_card_list_members link JOIN members m ON m.id = link.member_id "
    "AND m.tenant_id = ?1 WHERE link.list_id = ?2";

std::vector<std::string> cardMemberIdsOf(const Json& payload) {
    std::vector<std::string> ids;
    const auto found = payload.find("member_ids");
    if (found == payload.end() || !found->is_array()) return ids;
    for (const auto& item : *found) ids.push_back(textOf(item).value_or(""));
    return distinctTrimmed(ids);
}

// Where no session names the organization: the one most of the members belong to (ties: the
// organization of the oldest of them).
std::string organizationOfMembers(const CardScope& scope, const std::vector<std::string>& memberIds) {
    if (scope.database.currentActorTenantId() || !scope.db.tableExists("members")) return scope.tenant;
    const auto row = scope.db.queryOne(
        "SELECT TRIM(tenant_id) AS tenant FROM members WHERE id IN (SELECT value FROM json_each(?)) "
        "AND TRIM(COALESCE(tenant_id, '')) <> '' GROUP BY tenant_id ORDER BY COUNT(*) DESC, MIN(created_at) LIMIT 1",
        {boundTexts(memberIds)});
    const std::string tenant = row ? trimmedMember(*row, "tenant") : std::string();
    return tenant.empty() ? scope.tenant : tenant;
}


}  // namespace

std::vector<Json> listRows(const CardScope& scope) {
    std::vector<Json> lists;
    if (!scope.manageAll && scope.ownerKeys.empty()) return lists;
    std::string sql = std::string(kCardListSelect) + "WHERE l.tenant_id = ? AND l.status = 'active' ";
    sqlite::Params params{scope.tenant};
    if (!scope.manageAll) {
        sql += "AND l.created_by IN (SELECT value FROM json_each(?)) ";
        params.push_back(boundTexts(scope.ownerKeys));
    }
    for (auto& row : scope.db.query(sql + "ORDER BY l.created_at DESC", params)) lists.push_back(cardListRowFrom(std::move(row)));
    return lists;
}

Json accessibleListRow(const CardScope& scope, const std::string& listId) {
    const auto row = scope.db.queryOne(
        std::string(kCardListSelect) + "WHERE l.id = ? AND l.status = 'active' AND l.tenant_id = ?", {trim(listId), scope.tenant});
    if (!row) throw refusalError(RefusalCode::card_list_not_found);
    if (!scope.manageAll && !scope.ownsKey(memberText(*row, "created_by").value_or(""))) {
        throw refusalError(RefusalCode::card_list_forbidden);
    }
    return cardListRowFrom(*row);
}

long long refreshMemberCount(const CardScope& scope, const std::string& listId, const Json& stored) {
    const std::string tenant = memberText(stored, "tenant_id").value_or(std::string(scope.tenant));
    const long long count = scope.db.tableExists("members") ? cardCount(scope.db, kExistingMemberCount, {tenant, listId}) : 0;
    const long long before = integerFrom(stored.value("members_count", Json())).value_or(0);
    if (before != count) {
        scope.db.execute("UPDATE library_card_lists SET members_count = ?, updated_at = ? WHERE id = ?",
                         {count, scope.now, listId});
    }
    return count;
}

int repairMemberReferences(const CardScope& scope, const std::string& listId, const std::string& tenant) {
    members::ensureMemberIdKeyIndex(scope.db);
    const auto strays = scope.db.query(
        "SELECT link.id AS link_id, MIN(m.id) AS resolved FROM library_card_list_members link "
        "JOIN members m ON m.tenant_id = ?1 AND LOWER(TRIM(m.library_card_number)) = LOWER(TRIM(link.member_id)) "
        "AND COALESCE(m.status, 'active') <> 'deleted' "
        "WHERE link.list_id = ?2 AND link.tenant_id = ?1 "
        "AND NOT EXISTS (SELECT 1 FROM members e WHERE e.id = link.member_id) "
        "GROUP BY link.id HAVING COUNT(m.id) = 1",
        {tenant, listId});
    int changed = 0;
    for (const auto& stray : strays) {
        const std::string linkId = trimmedMember(stray, "link_id");
        const std::string resolved = trimmedMember(stray, "resolved");
        if (linkId.empty() || resolved.empty()) continue;
        const bool linked = scope.db.queryOne(
                                        "SELECT 1 FROM library_card_list_members WHERE list_id = ? AND member_id = ? LIMIT 1",
                                        {listId, resolved})
                                .has_value();
        if (linked) {
            scope.db.execute("DELETE FROM library_card_list_members WHERE id = ?", {linkId});
        } else {
            scope.db.execute("UPDATE library_card_list_members SET member_id = ?, updated_at = ? WHERE id = ?",
                             {resolved, scope.now, linkId});
        }
        changed += scope.db.changes() > 0 ? 1 : 0;
    }
    return changed;
}

Json listDetail(const CardScope& scope, const std::string& listId, bool& changed) {
    Json list = accessibleListRow(scope, listId);
    const std::string id = memberText(list, "id").value_or("");
    const std::string tenant = memberText(list, "tenant_id").value_or(std::string(kLocalOrganizationId));
    Json members = Json::array();
    if (!scope.db.tableExists("members")) {
        list["members_count"] = refreshMemberCount(scope, id, list);
    } else {
        const long long links =
            cardCount(scope.db, "SELECT COUNT(*) FROM library_card_list_members WHERE list_id = ?", {id});
        if (cardCount(scope.db, kExistingMemberCount, {tenant, id}) < links &&
            repairMemberReferences(scope, id, tenant) > 0) {
            changed = true;
        }
        list["members_count"] = refreshMemberCount(scope, id, list);

        std::string sql =
            "SELECT m.*, mt.name AS member_type_name, mp.name AS membership_plan_name "
            "FROM library_card_list_members link JOIN members m ON m.id = link.member_id AND m.tenant_id = ? "
            "LEFT JOIN member_types mt ON mt.id = m.member_type_id "
            "LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id WHERE link.list_id = ? ";
        sqlite::Params params{tenant, id};
        // A restricted actor sees only members of the libraries granted to them.
        if (const auto libraries = scope.database.currentActorLibraryIds()) {
            sql += "AND EXISTS (SELECT 1 FROM member_libraries ml WHERE ml.member_id = m.id "
                   "AND ml.library_id IN (SELECT value FROM json_each(?))) ";
            params.push_back(boundTexts(*libraries));
        }
        auto rows = scope.db.query(sql + "ORDER BY m.full_name COLLATE NOCASE", params);

        std::map<std::string, Json> fieldValues;
        if (!rows.empty() && scope.db.tableExists("member_field_values")) {
            std::vector<std::string> ids;
            ids.reserve(rows.size());
            for (const auto& row : rows) ids.push_back(memberText(row, "id").value_or(""));
            for (auto& value : scope.db.query(
                     "SELECT member_id, field_key, label, input_type, value_json AS value, display_value "
                     "FROM member_field_values WHERE member_id IN (SELECT value FROM json_each(?)) "
                     "ORDER BY display_order, field_key",
                     {boundTexts(ids)})) {
                const std::string member = memberText(value, "member_id").value_or("");
                value.erase("member_id");
                auto& group = fieldValues[member];
                if (group.is_null()) group = Json::array();
                group.push_back(std::move(value));
            }
        }
        for (auto& row : rows) {
            const std::string memberId = memberText(row, "id").value_or("");
            const auto group = fieldValues.find(memberId);
            row["field_values"] = group == fieldValues.end() ? Json::array() : group->second;
            row["name"] = row.value("full_name", Json());
            row["member_id"] = row.value("library_card_number", Json());
            const Json card = row.value("library_card_number", Json());
            row["barcode"] = card.is_null() ? Json(memberId) : card;
            row["member_type"] = row.value("member_type_name", Json());
            row["membership_plan"] = row.value("membership_plan_name", Json());
            members.push_back(std::move(row));
        }
    }
    Json jobs = Json::array();
    for (auto& job : scope.db.query("SELECT * FROM library_card_jobs WHERE list_id = ? ORDER BY created_at DESC LIMIT ?",
                                    {id, kMaxDetailJobs})) {
        jobs.push_back(std::move(job));
    }
    return Json{{"list", std::move(list)}, {"members", std::move(members)}, {"jobs", std::move(jobs)}};
}

Json createList(const CardScope& scope, const Json& payload) {
    if (scope.actor.empty()) throw refusalError(RefusalCode::card_librarian_unknown);
    StoreAccess::requireTextCaps(payload, {{"name", "List name", 255}, {"description", "Description", 2000}});
    const std::string name = trimmedMember(payload, "name");
    if (name.empty()) throw refusalError(RefusalCode::card_list_name_required);
    const auto memberIds = cardMemberIdsOf(payload);
    if (memberIds.empty()) throw refusalError(RefusalCode::card_list_members_required);
    requireMemberAccess(scope.database, scope.db, memberIds);
    const std::string tenant = organizationOfMembers(scope, memberIds);
    const sqlite::Value owners = boundTexts(scope.ownerKeys);

    // A list that is no longer active gives its name up.
    scope.db.execute(
        "UPDATE library_card_lists SET name = name || ' [deleted:' || id || ']', status = 'deleted', updated_at = ? "
        "WHERE tenant_id = ? AND created_by IN (SELECT value FROM json_each(?)) AND name = ? COLLATE NOCASE "
        "AND (status IS NULL OR status <> 'active') AND id <> ''",
        {scope.now, tenant, owners, name});
    if (scope.db.queryOne("SELECT 1 FROM library_card_lists WHERE tenant_id = ? "
                          "AND created_by IN (SELECT value FROM json_each(?)) AND name = ? COLLATE NOCASE "
                          "AND status = 'active' LIMIT 1",
                          {tenant, owners, name})) {
        throw refusalError(RefusalCode::card_list_name_taken);
    }

    const std::string listId = SecurityService::generateUuidV7();
    const Json description = payload.value("description", Json());
    try {
        scope.db.execute(
            "INSERT INTO library_card_lists (id, tenant_id, name, description, status, members_count, created_by, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, 'active', ?, ?, ?, ?)",
            {listId, tenant, name, textOf(description), static_cast<long long>(memberIds.size()), scope.actor, scope.now,
             scope.now});
    } catch (const sqlite::SqliteError& error) {
        // The unique (organization, creator, name) index met a list made in between.
        if (error.isUniqueViolation()) throw refusalError(RefusalCode::card_list_name_taken);
        throw;
    }
    sqlite::StatementCacheScope prepared(scope.db);
    for (const auto& memberId : memberIds) {
        scope.db.execute(
            "INSERT OR IGNORE INTO library_card_list_members (id, tenant_id, list_id, member_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {SecurityService::generateUuidV7(), tenant, listId, memberId, scope.now, scope.now});
    }
    return cardListById(scope, listId);
}

void deleteList(const CardScope& scope, const std::string& listId) {
    const Json list = accessibleListRow(scope, listId);
    scope.db.execute(
        "UPDATE library_card_lists SET name = COALESCE(name, '') || ' [deleted:' || id || ']', status = 'deleted', "
        "updated_at = ? WHERE id = ?",
        {scope.now, memberText(list, "id").value_or("")});
}

}  // namespace shelvora::library_cards
