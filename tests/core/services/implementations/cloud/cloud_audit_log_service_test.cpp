#include "core/services/implementations/cloud/cloud_audit_log_service.h"

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeCloudApi;
using testing::FakeHttpResponse;

class CloudAuditLogServiceTest : public ::testing::Test {
protected:
    // The message of the exception the call throws, or "" when it returns.
    template <typename Call>
    std::string failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudAuditLogException& error) {
            return error.what();
        }
        return "";
    }

    FakeCloudApi cloud;
    CloudAuditLogService service{cloud.client()};
};

TEST_F(CloudAuditLogServiceTest, TheQueryNamesTheRecordWithEncodedValues) {
    cloud.server.on("GET", "/audit-logs", FakeHttpResponse::json(200, R"({"logs":[]})"));
    struct Case {
        std::optional<std::string> tenant;
        std::string type;
        std::string id;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"org-1", "member", "m1", "tenant_id=org-1&auditable_type=member&auditable_id=m1"},
        {std::nullopt, "member", "m1", "auditable_type=member&auditable_id=m1"},
        {"   ", "staff_role", "r1", "auditable_type=staff_role&auditable_id=r1"},
        {"org 2", "member", "a&b c", "tenant_id=org%202&auditable_type=member&auditable_id=a%26b%20c"},
        {"o", "x/../y", "id?x=1#f", "tenant_id=o&auditable_type=x%2F..%2Fy&auditable_id=id%3Fx%3D1%23f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_TRUE(service.getAuditLogs(c.id, c.type, c.tenant).empty());
        EXPECT_EQ(cloud.lastRequest().query, c.query);
        EXPECT_EQ(cloud.lastRequest().path, "/audit-logs");
    }
}

TEST_F(CloudAuditLogServiceTest, EntriesAreDecodedAndOtherElementsSkipped) {
    cloud.server.on("GET", "/audit-logs", FakeHttpResponse::json(200, R"({"logs":[
        {"id":"a2","event":"updated","actor":{"name":"Ada","email":"ada@example.org"},
         "old_values":{"z":1,"a":2},"new_values":"{\"z\":3,\"a\":4}"},
        "noise", 5, null,
        {"id":"a1","event":"created","user_id":"u1","timestamp":"2026-01-01T00:00:00Z"}]})"));
    const auto entries = service.getAuditLogs("m1", "member", std::nullopt);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "a2");
    EXPECT_EQ(entries[0].actorName, "Ada");
    // The stored order of the values is kept.
    EXPECT_EQ(entries[0].oldValues->dump(), R"({"z":1,"a":2})");
    EXPECT_EQ(entries[0].newValues->dump(), R"({"z":3,"a":4})");
    EXPECT_EQ(entries[1].actor->userId, "u1");
    EXPECT_EQ(entries[1].createdAt, "2026-01-01T00:00:00Z");

    cloud.server.on("GET", "/audit-logs", FakeHttpResponse::json(200, R"({"total":0})"));
    EXPECT_TRUE(service.getAuditLogs("m1", "member", std::nullopt).empty());
}

TEST_F(CloudAuditLogServiceTest, FailuresThrowWithTheResultsMessageOrTheOperationsSentence) {
    struct Case {
        const char* name;
        FakeHttpResponse answer;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"denied", FakeHttpResponse::text(403, ""), "Access denied."},
        {"server's words", FakeHttpResponse::json(500, R"({"message":"Audit store offline."})"),
         "Audit store offline."},
        {"logs that are not a list", FakeHttpResponse::json(200, R"({"logs":{"id":"a1"}})"),
         "The connection attempt timed out."},
        {"an empty answer", FakeHttpResponse::text(200, ""), "Unable to load audit history."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on("GET", "/audit-logs", c.answer);
        EXPECT_EQ(failureOf([&] { service.getAuditLogs("m1", "member", std::nullopt); }), c.message);
    }
}

TEST_F(CloudAuditLogServiceTest, DeletingAddressesOneEntryOnly) {
    cloud.server.on("DELETE", "/audit-logs/a1", FakeHttpResponse::json(200, R"({"deleted":true})"));
    EXPECT_EQ(failureOf([&] { service.deleteAuditLog("a1"); }), "");
    EXPECT_EQ(cloud.lastRequest().method, "DELETE");
    EXPECT_EQ(cloud.lastRequest().body, "");

    // An id cannot reach another resource or add a query.
    cloud.server.on("DELETE", "/audit-logs/..%2Fmembers%2Fm1%3Fforce%3D1", FakeHttpResponse::json(200, "{}"));
    EXPECT_EQ(failureOf([&] { service.deleteAuditLog("../members/m1?force=1"); }), "");
    EXPECT_EQ(cloud.lastRequest().target, "/audit-logs/..%2Fmembers%2Fm1%3Fforce%3D1");

    cloud.server.on("DELETE", "/audit-logs/a2", FakeHttpResponse::text(204, ""));
    EXPECT_EQ(failureOf([&] { service.deleteAuditLog("a2"); }), "Unable to delete audit history.");
    cloud.server.on("DELETE", "/audit-logs/a3", FakeHttpResponse::json(403, R"({"message":"Not yours."})"));
    EXPECT_EQ(failureOf([&] { service.deleteAuditLog("a3"); }), "Not yours.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
