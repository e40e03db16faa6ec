#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::reading_room {

void auditReadingRoomChange(SqliteDatabase& database, sqlite::Connection& db, const char* type, const char* event,
                            const std::string& tenantId, const std::optional<nlohmann::ordered_json>& before,
                            const nlohmann::ordered_json& after) {
    AuditRecord audit;
    audit.auditableId = visitors::textOf(after, "id");
    audit.auditableType = type;
    audit.event = event;
    audit.tenantId = tenantId;
    audit.userId = database.currentActorId();
    audit.oldValues = before;
    audit.newValues = after;
    database.audit().recordAudit(db, audit);
}

}  // namespace shelvora::reading_room
