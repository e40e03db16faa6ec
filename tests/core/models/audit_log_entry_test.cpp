#include "core/models/audit_log_entry.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

AuditLogEntry entryOf(const char* text) { return AuditLogEntry::fromJson(Json::parse(text)); }

TEST(AuditLogEntry, TheActorComesFromTheNestedObjectOrTheEntrysOwnKeys) {
    struct Case {
        const char* name;
        const char* entry;
        std::optional<std::string> actorId;
        std::optional<std::string> actorName;
        std::optional<std::string> actorEmail;
        bool hasActor;
    };
    const std::vector<Case> cases = {
        {"nested actor", R"({"actor":{"id":9,"name":"Ada","email":"ada@x.org"},"actor_name":"Other"})", "9", "Ada",
         "ada@x.org", true},
        {"nested actor without a name", R"({"actor":{"id":"u1"},"actor_name":"Grace","actor_email":"g@x.org"})",
         "u1", "Grace", "g@x.org", true},
        {"flat keys", R"({"actor_user_id":"u2","actor_name":"Lin","actor_role":"admin"})", "u2", "Lin", std::nullopt,
         true},
        {"a local row without its user still names the actor", R"({"user_id":"u3","actor_user_id":null})", "u3",
         std::nullopt, std::nullopt, true},
        {"actor_id wins over user_id", R"({"actor_id":"a","user_id":"b"})", "a", std::nullopt, std::nullopt, true},
        {"nobody", R"({"id":"e1","event":"created"})", std::nullopt, std::nullopt, std::nullopt, false},
        {"only empty texts", R"({"actor_name":"","user_id":""})", std::nullopt, std::string(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AuditLogEntry entry = entryOf(c.entry);
        EXPECT_EQ(entry.actor.has_value(), c.hasActor);
        if (entry.actor) EXPECT_EQ(entry.actor->userId, c.actorId);
        EXPECT_EQ(entry.actorName, c.actorName);
        EXPECT_EQ(entry.actorEmail, c.actorEmail);
    }
}

TEST(AuditLogEntry, ValuesAreObjectsOrTheTextOfOne) {
    struct Case {
        Json value;
        std::optional<std::string> expected;  // the dumped map
    };
    const std::vector<Case> cases = {
        {Json::parse(R"({"b":1,"a":{"c":2}})"), R"({"b":1,"a":{"c":2}})"},
        {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
        {R"([1,2])", std::nullopt},
        {"   ", std::nullopt},
        {"not json", std::nullopt},
        {5, std::nullopt},
        {Json::array({1}), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const AuditLogEntry entry = AuditLogEntry::fromJson(Json{{"old_values", c.value}, {"new_values", c.value}});
        EXPECT_EQ(entry.oldValues ? std::optional(entry.oldValues->dump()) : std::nullopt, c.expected);
        EXPECT_EQ(entry.newValues ? std::optional(entry.newValues->dump()) : std::nullopt, c.expected);
    }
}

TEST(AuditLogEntry, MissingKeysHaveTheirDefaultsAndTheWrittenFormReadsBack) {
    const AuditLogEntry bare = entryOf(R"({"timestamp":"2026-02-01 10:00:00"})");
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.event, "");
    EXPECT_EQ(bare.createdAt, "2026-02-01 10:00:00");
    EXPECT_EQ(entryOf(R"({"created_at":"c","timestamp":"t"})").createdAt, "c");

    const AuditLogEntry full = entryOf(R"({"id":12,"tenant_id":"org","user_id":"u1","event":"updated",
        "auditable_type":"member","auditable_id":"m1","correlation_id":"cid",
        "actor":{"actor_id":"u1","actor_name":"Ada","actor_role":"admin","profile_image":"p.png"},
        "old_values":{"name":"A"},"new_values":{"name":"B"},"created_at":"2026-02-01T10:00:00Z"})");
    EXPECT_EQ(full.id, "12");
    EXPECT_EQ(full.actor->profileImage, "p.png");
    EXPECT_EQ(AuditLogEntry::fromJson(full.toJson()), full);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
