#include "core/services/implementations/sqlite/sqlite_audit_log_service.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/errors/errors.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(SqliteAuditLogService, ReadsTheTrailAsEntriesAndDeletesOnlyWithPermission) {
    testing::IsolatedDataFolder data;
    SqliteDatabase store(testing::storeOptions(data.root() / "store" / "shelvora.sqlite",
                                               std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store.init();
    store.executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO users (uuid, name, email) VALUES ('staff-uuid', 'Ada', 'ada@example.org')");
        // Both members belong to the staff member's library; other entries stay hidden.
        db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES "
                   "('ml-1', 'org', 'm1', 'lib-1'), ('ml-2', 'org', 'm2', 'lib-1')");
    });
    store.setCurrentActorContext(false, {"lib-1"}, std::string("staff-uuid"),
                                 std::vector<std::string>{"audit_logs.view"});
    store.audit().recordAudit({"m1", "member", "UPDATE", "org", {}, Json{{"name", "A"}, {"phone", "1"}},
                               Json{{"name", "B"}, {"phone", "1"}}, {}});
    store.audit().recordAudit({"m2", "member", "CREATE", "org", {}, {}, Json{{"name", "C"}}, {}});

    SqliteAuditLogService service(store);
    const auto entries = service.getAuditLogs("m1", "member", std::string("org"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entityId, "m1");
    EXPECT_EQ(entries[0].actorName, "Ada");
    EXPECT_EQ(entries[0].actorEmail, "ada@example.org");
    EXPECT_EQ(entries[0].oldValues, (Json{{"name", "A"}}));
    EXPECT_EQ(entries[0].newValues, (Json{{"name", "B"}}));
    EXPECT_FALSE(entries[0].createdAt.value_or("").empty());

    EXPECT_THROW(service.deleteAuditLog(entries[0].id), StateError);
    store.setCurrentActorContext(false, {"lib-1"}, std::string("staff-uuid"),
                                 std::vector<std::string>{"audit_logs.view", "audit_logs.delete"});
    service.deleteAuditLog(entries[0].id);
    EXPECT_TRUE(service.getAuditLogs("m1", "member", std::nullopt).empty());
    EXPECT_EQ(service.getAuditLogs("m2", "member", std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
