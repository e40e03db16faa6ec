#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::reading_room {

void auditReadingRoomChange(SqliteDatabase& database, sqlite::Connection& db, const std::string& id, const char* type,
                            const std::string& event, const std::string& tenantId,
                            const std::optional<nlohmann::ordered_json>& before,
                            const std::optional<nlohmann::ordered_json>& after) {
    AuditRecord audit;
    audit.auditableId = id;
    audit.auditableType = type;
    audit.event = event;
    audit.tenantId = tenantId;
    audit.userId = database.currentActorId();
    audit.oldValues = before;
    audit.newValues = after;
    database.audit().recordAudit(db, audit);
}

}  // namespace shelvora::reading_room
