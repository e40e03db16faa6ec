#include "core/services/implementations/cloud/cloud_visitor_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

const char* const kVisitAnswer = R"({"id":"v1","status":"open","member":{"id":"m1"}})";

class CloudVisitorServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    CloudVisitorException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudVisitorException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw CloudVisitorException";
        return CloudVisitorException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudVisitorService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::function<std::string(CloudVisitorService&)> call;
    std::string returned;  // with the answer kVisitAnswer
    std::string fallback;
    bool recording;  // may raise the blocked exit
};

std::vector<Operation> operations() {
    const std::string scope = R"("tenant_id":"org-1","library_id":"lib 1")";
    const std::string query = "tenant_id=org-1&library_id=lib+1";
    return {
        {"correct", "PUT", "/visitors/v1", "/visitors/v1",
         "{" + scope +
             R"(,"purpose":"study","notes":null,"entered_at":"2026-12-01T09:00:00Z","exited_at":"2026-12-01T11:00:00Z","guest_name":null,"guest_phone":null,"reason":"Wrong time"})",
         [](auto& s) {
             VisitCorrection c;
             c.visitId = "v1";
             c.reason = "Wrong time";
             c.purpose = "study";
             c.enteredAt = "2026-12-01T09:00:00Z";
             c.exitedAt = "2026-12-01T11:00:00Z";
             c.clearExit = true;  // a given exit time is still sent
             return s.correct("org-1", "lib 1", c).dump();
         },
         kVisitAnswer, "Unable to correct visitor record.", true},
        {"createGuest", "POST", "/visitors/guests", "/visitors/guests",
         "{" + scope + R"(,"name":"Ana Ruiz","phone":null,"purpose":"reading","notes":"With child"})",
         [](auto& s) {
             return s.createGuest("org-1", "lib 1", "Ana Ruiz", "reading", std::nullopt, "With child").dump();
         },
         kVisitAnswer, "Unable to record visitor.", true},
        {"delete", "DELETE", "/visitors/v1", "/visitors/v1?" + query + "&reason=Double+entry+%26+typo", "",
         [](auto& s) {
             s.deleteVisit("org-1", "lib 1", "v1", "Double entry & typo");
             return std::string("deleted");
         },
         "deleted", "Unable to delete visitor record.", false},
        {"exit", "POST", "/visitors/v1/exit", "/visitors/v1/exit", "{" + scope + "}",
         [](auto& s) { return s.exit("org-1", "lib 1", "v1").dump(); }, kVisitAnswer, "Unable to record visitor.",
         true},
        {"exitAll", "POST", "/visitors/exit-all", "/visitors/exit-all",
         "{" + scope + R"(,"confirmation_token":"exit_all"})",
         [](auto& s) { return s.exitAll("org-1", "lib 1", "exit_all").dump(); }, kVisitAnswer,
         "Unable to record visitor.", true},
        {"getDetails", "GET", "/visitors/v1", "/visitors/v1?" + query, "",
         [](auto& s) { return s.getDetails("org-1", "lib 1", "v1").dump(); }, kVisitAnswer,
         "Unable to load visitor data.", false},
        {"getSummary", "GET", "/visitors/summary", "/visitors/summary?" + query, "",
         [](auto& s) { return s.getSummary("org-1", "lib 1").dump(); }, kVisitAnswer, "Unable to load visitor data.",
         false},
        {"getVisits", "GET", "/visitors",
         "/visitors?" + query +
             "&search=ana+r&visitor_type=guest&purpose=study&status=open&from=2026-12-01&to=2026-12-02&per_page=25&"
             "page=3",
         "",
         [](auto& s) {
             VisitListQuery q;
             q.limit = 25;
             q.offset = 50;
             q.search = "ana r";
             q.visitorType = "guest";
             q.purpose = "study";
             q.status = "open";
             q.from = "2026-12-01";
             q.to = "2026-12-02";
             return s.getVisits("org-1", "lib 1", q).dump();
         },
         kVisitAnswer, "Unable to load visitor data.", false},
        {"lookupMembers", "GET", "/visitors/member-lookup", "/visitors/member-lookup?" + query + "&q=M-0042&limit=20",
         "", [](auto& s) { return std::to_string(s.lookupMembers("org-1", "lib 1", "M-0042", 10).size()); }, "0",
         "Unable to load visitor data.", false},
        {"toggleMember", "POST", "/visitors/member-toggle", "/visitors/member-toggle",
         "{" + scope + R"(,"member_id":"m1","purpose":"other","method":"card_scan"})",
         [](auto& s) { return s.toggleMember("org-1", "lib 1", "m1", "card_scan").dump(); }, kVisitAnswer,
         "Unable to record visitor.", true},
    };
}

TEST_F(CloudVisitorServiceTest, EachOperationSendsItsRequestAndReturnsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, kVisitAnswer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudVisitorServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(422, R"({"message":"Visit is closed.","error_code":"VISIT_CLOSED"})"));
        const auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Visit is closed.");
        EXPECT_EQ(error.errorCode(), "VISIT_CLOSED");
        EXPECT_EQ(error.statusCode(), 422);
    }
}

TEST_F(CloudVisitorServiceTest, ASuccessWithoutABodyFailsEveryOperationButDelete) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        if (op.method == "DELETE") {
            EXPECT_EQ(op.call(service), "deleted");
            continue;
        }
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
    }
}

TEST_F(CloudVisitorServiceTest, OnlyRecordingOperationsRaiseTheBlockedExit) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(409, R"({"error_code":"VISITOR_ACTIVE_IN_HOUSE_LOANS"})"));
        if (op.recording) {
            try {
                op.call(service);
                ADD_FAILURE() << "the call did not throw";
            } catch (const VisitorExitBlockedException& blocked) {
                EXPECT_STREQ(blocked.what(), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
            }
        } else {
            // Delete and the reads report it as an ordinary failure.
            const auto error = failureOf([&] { op.call(service); });
            EXPECT_EQ(error.errorCode(), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
            EXPECT_STRNE(error.what(), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
        }
    }
}

TEST_F(CloudVisitorServiceTest, CorrectSendsTheExitTimeOnlyWhenGivenOrCleared) {
    cloud.server.on("PUT", "/visitors/v1", FakeHttpResponse::json(200, kVisitAnswer));
    struct Case {
        const char* name;
        std::optional<std::string> exitedAt;
        bool clearExit;
        const char* body;
    };
    const Case cases[] = {
        {"kept", std::nullopt, false,
         R"({"tenant_id":"t","library_id":"l","purpose":null,"notes":null,"entered_at":null,"guest_name":null,"guest_phone":null,"reason":"r"})"},
        {"cleared", std::nullopt, true,
         R"({"tenant_id":"t","library_id":"l","purpose":null,"notes":null,"entered_at":null,"exited_at":null,"guest_name":null,"guest_phone":null,"reason":"r"})"},
        {"set", "2026-12-01T10:00:00Z", false,
         R"({"tenant_id":"t","library_id":"l","purpose":null,"notes":null,"entered_at":null,"exited_at":"2026-12-01T10:00:00Z","guest_name":null,"guest_phone":null,"reason":"r"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VisitCorrection correction;
        correction.visitId = "v1";
        correction.reason = "r";
        correction.exitedAt = c.exitedAt;
        correction.clearExit = c.clearExit;
        service.correct("t", "l", correction);
        EXPECT_EQ(sentBody(cloud), c.body);
    }
}

TEST_F(CloudVisitorServiceTest, VisitPagesAndEmptyFilters) {
    cloud.server.on("GET", "/visitors", FakeHttpResponse::json(200, R"({"items":[],"pagination":{"total":0}})"));
    struct Case {
        int limit;
        int offset;
        const char* page;
    };
    for (const Case c : {Case{25, 0, "1"}, Case{25, 24, "1"}, Case{25, 25, "2"}, Case{25, 50, "3"}, Case{1, 7, "8"}}) {
        SCOPED_TRACE(c.offset);
        VisitListQuery query;
        query.limit = c.limit;
        query.offset = c.offset;
        query.search = "";  // empty filters are left out
        query.status = "";
        service.getVisits("t", "l", query);
        EXPECT_EQ(cloud.lastRequest().target,
                  "/visitors?tenant_id=t&library_id=l&per_page=" + std::to_string(c.limit) + "&page=" + c.page);
    }
    const auto before = cloud.server.requests().size();
    VisitListQuery zero;
    zero.limit = 0;
    EXPECT_THROW(service.getVisits("t", "l", zero), std::invalid_argument);
    EXPECT_EQ(cloud.server.requests().size(), before);
}

TEST_F(CloudVisitorServiceTest, LookupKeepsOnlyObjectRows) {
    cloud.server.on("GET", "/visitors/member-lookup",
                    FakeHttpResponse::json(200, R"({"items":[{"id":"m1"},"noise",7,{"id":"m2"}]})"));
    const auto rows = service.lookupMembers("t", "l", "ana", 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "m1");
    EXPECT_EQ(rows[1]["id"], "m2");
    cloud.server.on("GET", "/visitors/member-lookup", FakeHttpResponse::json(200, R"({"total":0})"));
    EXPECT_TRUE(service.lookupMembers("t", "l", "ana", 10).empty());
}

TEST_F(CloudVisitorServiceTest, RecordingOperationsLogTheirAction) {
    cloud.server.on("POST", "/visitors/member-toggle", FakeHttpResponse::json(200, kVisitAnswer));
    cloud.server.on("GET", "/visitors/summary", FakeHttpResponse::json(200, "{}"));
    const shelvora::testing::SupportLogRecording recording;
    service.toggleMember("t", "l", "m1", "manual");
    service.getSummary("t", "l");
    const std::string log = recording.text();
    EXPECT_NE(log.find("CloudVisitorService: ACTION toggleMember"), std::string::npos) << log;
    // Reads log no action of their own.
    EXPECT_EQ(log.find("ACTION getSummary"), std::string::npos) << log;
}

TEST_F(CloudVisitorServiceTest, AVisitIdStaysOnePathSegment) {
    const std::string encoded = "/visitors/..%2Fmembers%3Fx%3D1";
    cloud.server.on("POST", encoded + "/exit", FakeHttpResponse::json(200, kVisitAnswer));
    service.exit("t", "l", "../members?x=1");
    EXPECT_EQ(cloud.lastRequest().target, encoded + "/exit");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
