#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"

#include "core/services/security_service.h"

namespace shelvora::visitors {

nlohmann::ordered_json associateVisitorCirculationInTransaction(sqlite::Connection& transaction,
                                                                const std::string& activityType,
                                                                const std::string& libraryId,
                                                                const std::string& memberId,
                                                                const std::string& circulationTransactionId,
                                                                const std::string& tenantId,
                                                                const std::string& actorId, const std::string& now) {
    const sqlite::Value actor = actorId.empty() ? sqlite::Value() : sqlite::Value(actorId);
    auto visit = transaction.queryOne(
        "SELECT * FROM visitor_visits WHERE tenant_id = ? AND library_id = ? AND member_id = ? "
        "AND exited_at IS NULL AND deleted_at IS NULL ORDER BY entered_at DESC LIMIT 1",
        {tenantId, libraryId, memberId});
    if (!visit) {
        const std::string id = SecurityService::generateUuidV7();
        const std::string purpose = activityType == "item_returned" ? "returning" : "borrowing";
        // The open key is the register's own guard against a second open visit of the member.
        transaction.execute(
            "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
            "entry_method, created_by, updated_by, open_member_key, created_at, updated_at) "
            "VALUES (?, ?, ?, 'member', ?, ?, ?, 'circulation', ?, ?, ?, ?, ?)",
            {id, tenantId, libraryId, memberId, purpose, now, actor, actor, tenantId + ":" + libraryId + ":" + memberId,
             now, now});
        visit = transaction.queryOne("SELECT * FROM visitor_visits WHERE id = ?", {id});
        transaction.execute(
            "INSERT INTO visitor_visit_audits (id, tenant_id, library_id, visit_id, action, before_json, after_json, "
            "reason, actor_id, occurred_at) VALUES (?, ?, ?, ?, 'entry', NULL, ?, NULL, ?, ?)",
            {SecurityService::generateUuidV7(), tenantId, libraryId, id, visit->dump(), actor, now});
    }
    transaction.execute(
        "INSERT OR IGNORE INTO visitor_visit_activities (id, tenant_id, library_id, visit_id, activity_type, "
        "source_type, source_id, metadata_json, occurred_at, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, 'circulation_transaction', ?, NULL, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), tenantId, libraryId, (*visit)["id"].get<std::string>(), activityType,
         circulationTransactionId, now, actor, now, now});
    return *visit;
}

}  // namespace shelvora::visitors
