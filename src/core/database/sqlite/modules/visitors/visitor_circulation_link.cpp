#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"

#include "core/database/sqlite/modules/visitors/visitor_rows.h"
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
    const auto open = transaction.queryOne(
        "SELECT id FROM visitor_visits WHERE open_member_key = ? AND exited_at IS NULL AND deleted_at IS NULL",
        {openMemberKey(tenantId, libraryId, memberId)});
    const Json visit =
        open ? serializeVisitor(*visitorById(transaction, (*open)["id"].get<std::string>()))
             : createMemberVisitor(transaction, tenantId, libraryId, memberId,
                                   activityType == "item_returned" ? "returning" : "borrowing", "circulation", now, actor);
    transaction.execute(
        "INSERT OR IGNORE INTO visitor_visit_activities (id, tenant_id, library_id, visit_id, activity_type, "
        "source_type, source_id, metadata_json, occurred_at, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, 'circulation_transaction', ?, NULL, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), tenantId, libraryId, visit["id"].get<std::string>(), activityType,
         circulationTransactionId, now, actor, now, now});
    return visit;
}

}  // namespace shelvora::visitors
