#include "core/database/sqlite/modules/members/member_batch_delete.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_maintenance.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

constexpr const char* kBatchMemberNotFound = "Member not found.";

Json skippedBatchResult(const std::string& id, const char* message) {
    return Json{{"member_id", id}, {"success", false}, {"status", "skipped"}, {"message", message}};
}

// Card numbers of the members from their "library_card_number" field values.
std::map<std::string, std::string> batchCardNumbers(sqlite::Connection& db, const std::vector<std::string>& ids) {
    std::map<std::string, std::string> cards;
    for (const auto& row : queryInChunks(db, "member_field_values", "member_id", ids, "field_key = ?",
                                         {std::string("library_card_number")})) {
        std::string card = trim(textAt(row, "display_value").value_or(""));
        if (card.empty()) card = trim(display(jsonObject(row["value_json"]).value("value", Json(nullptr))));
        if (!card.empty()) cards[textAt(row, "member_id").value_or("")] = card;
    }
    return cards;
}

}  // namespace

std::vector<std::string> accessibleMemberIds(MemberScope& scope, const std::vector<std::string>& ids) {
    const auto libraries = scope.database.currentActorLibraryIds();
    if (!libraries) return ids;
    if (ids.empty() || libraries->empty()) return {};
    std::set<std::string> reachable;
    for (const auto& list : chunks(ids)) {
        sqlite::Params params{scope.organization};
        params.insert(params.end(), list.begin(), list.end());
        params.insert(params.end(), libraries->begin(), libraries->end());
        for (const auto& row : scope.db.query(
                 "SELECT DISTINCT member_id FROM member_libraries WHERE tenant_id = ? AND member_id IN (" +
                     placeholders(list.size()) + ") AND library_id IN (" + placeholders(libraries->size()) + ")",
                 params)) {
            reachable.insert(textAt(row, "member_id").value_or(""));
        }
    }
    std::vector<std::string> kept;
    for (const auto& id : ids) {
        if (reachable.count(id)) kept.push_back(id);
    }
    return kept;
}

std::vector<std::string> resolveMemberIdsForBatchDelete(MemberScope& scope, const MemberBatchDeleteRequest& request,
                                                        bool useFts) {
    std::set<std::string> excluded;
    for (const auto& id : request.excludeMemberIds) excluded.insert(trim(id));
    std::vector<std::string> ids;
    if (request.sourceMode == "selected") {
        std::set<std::string> seen;
        std::vector<std::string> wanted;
        for (const auto& raw : request.memberIds) {
            const std::string id = trim(raw);
            if (!id.empty() && !excluded.count(id) && seen.insert(id).second) wanted.push_back(id);
        }
        if (wanted.empty()) return {};
        for (const auto& row : queryInChunks(scope.db, "members", "id", wanted, "tenant_id = ?", {scope.organization})) {
            ids.push_back(textAt(row, "id").value_or(""));
        }
        return accessibleMemberIds(scope, ids);
    }
    const MemberSql statement = memberIdsStatement(scope, request.filters, useFts);
    for (const auto& row : scope.db.query(statement.text, statement.args)) {
        const std::string id = textAt(row, "id").value_or("");
        if (!id.empty() && !excluded.count(id)) ids.push_back(id);
    }
    return ids;
}

void deleteMemberChunk(MemberScope& scope, const std::vector<std::string>& chunk, MemberBatchTally& tally,
                       Json& results, std::vector<std::string>& imagePaths) {
    sqlite::Params params{scope.organization};
    params.insert(params.end(), chunk.begin(), chunk.end());
    std::map<std::string, sqlite::Row> found;
    for (auto& row : scope.db.query(
             "SELECT m.id, m.tenant_id, m.user_id, m.member_type_id, m.membership_plan_id, m.full_name, m.email, "
             "m.phone, m.library_card_number, m.status, COALESCE(u.email, m.email) AS user_email, "
             "COALESCE(u.profile_image, m.profile_image) AS user_profile_image FROM members m LEFT JOIN users u ON "
             "u.id = m.user_id WHERE m.tenant_id = ? AND m.id IN (" + placeholders(chunk.size()) + ")",
             params)) {
        const std::string id = textAt(row, "id").value_or("");
        found.emplace(id, std::move(row));
    }

    std::vector<std::string> present;
    for (const auto& [id, row] : found) present.push_back(id);
    // Members still named by an open loan or an unpaid invoice stay, so no record is orphaned.
    const auto blocked = memberIdsWithOpenRecords(scope.db, scope.organization, present);
    std::vector<std::string> doomed;
    std::vector<std::string> userIds;
    for (const auto& id : present) {
        if (blocked.count(id)) continue;
        doomed.push_back(id);
        if (const auto userId = textAt(found[id], "user_id"); userId && !isBlank(*userId)) userIds.push_back(*userId);
        if (const auto image = textAt(found[id], "user_profile_image"); image && !isBlank(*image)) {
            imagePaths.push_back(*image);
        }
    }
    const auto cards = batchCardNumbers(scope.db, doomed);
    collection::cancelReservationsOfRemovedMembers(scope.database, scope.db, doomed);
    removeMemberRows(scope.db, doomed, userIds);

    const std::set<std::string> doomedSet(doomed.begin(), doomed.end());
    const auto actor = scope.database.currentActorId();
    for (const auto& id : chunk) {
        if (!found.count(id)) {
            results.push_back(skippedBatchResult(id, kBatchMemberNotFound));
            ++tally.skipped;
        } else if (!doomedSet.count(id)) {
            results.push_back(skippedBatchResult(id, kMemberHasOpenRecordsMessage));
            ++tally.skipped;
        } else {
            const auto& row = found[id];
            const Json email = row.value("email", Json(nullptr)).is_null() ? row["user_email"] : row["email"];
            AuditRecord record;
            record.auditableId = id;
            record.auditableType = "member";
            record.event = "DELETE";
            record.tenantId = textAt(row, "tenant_id");
            record.oldValues = Json{{"id", id},
                                    {"user_id", row["user_id"]},
                                    {"full_name", row["full_name"]},
                                    {"email", email},
                                    {"status", row["status"]},
                                    {"member_type_id", row["member_type_id"]},
                                    {"membership_plan_id", row["membership_plan_id"]}};
            AuditLog::writeEntry(scope.db, record, actor, scope.instant);
            const auto card = cards.find(id);
            results.push_back(Json{{"member_id", id},
                                   {"success", true},
                                   {"status", "success"},
                                   {"old_values",
                                    {{"full_name", row["full_name"]},
                                     {"email", email},
                                     {"phone", row["phone"]},
                                     {"library_card_number",
                                      card != cards.end() ? Json(card->second) : row["library_card_number"]}}}});
            ++tally.deleted;
        }
        ++tally.processed;
    }
}

Json memberBatchDeleteAnswer(const MemberBatchTally& tally, long long total, const Json& results) {
    const Json summary = {{"total", total}, {"success", tally.deleted}, {"failed", tally.failed}, {"skipped", tally.skipped}};
    Json answer = {{"operation", "batch_delete"}, {"message", kMemberBatchCompletedMessage}, {"summary", summary}};
    for (const auto& [key, value] : summary.items()) answer[key] = value;
    answer["results"] = results;
    answer["members"] = Json::array();
    return answer;
}

}  // namespace shelvora::members
