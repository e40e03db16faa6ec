#include "core/services/implementations/cloud/cloud_membership_plan_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

const char* const kPlanAnswer =
    R"({"plan":{"id":"p9","tenant_id":"org-1","name":"Gold","status":"inactive",
        "rule_groups":[{"group_key":"fees","rules":[{"rule_key":"membership_fee","value_type":"number","value":"250"}]}]}})";

MembershipPlan samplePlan() {
    MembershipPlan plan;
    plan.id = "p1";
    plan.tenantId = "org-1";
    plan.name = "Gold";
    plan.code = "GOLD";
    plan.membershipType = "paid";
    plan.tags = {"adult"};
    plan.templateKey = "public_standard";
    plan.libraryIds = {"lib-1", "lib-2"};
    MembershipRule rule;
    rule.ruleKey = "borrow_limit";
    rule.valueType = "number";
    rule.value = 5;
    MembershipRuleGroup group;
    group.groupKey = "borrowing";
    group.rules = {rule};
    plan.ruleGroups = {group};
    return plan;
}

class CloudMembershipPlanServiceTest : public ::testing::Test {
protected:
    // The exception the call throws; fails the test when it returns.
    template <typename Call>
    CloudMembershipPlanException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudMembershipPlanException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw";
        return CloudMembershipPlanException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudMembershipPlanService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;    // as routed on the server
    std::string target;  // path and query as sent
    std::string body;    // "" for none
    std::string answer;
    // Calls the operation and describes what it returned.
    std::function<std::string(CloudMembershipPlanService&)> call;
    std::string returned;
    std::string fallback;
};

// The returned plan in a few words: id, status and its fee as read.
std::string describe(const MembershipPlan& plan) {
    const auto fee = plan.ruleValue("membership_fee");
    return plan.id + ":" + plan.status + ":" + (fee ? fee->dump() : "none");
}

std::vector<Operation> operations() {
    const std::string payload = samplePlan().toJson().dump();
    return {
        {"list", "GET", "/membership-plans", "/membership-plans?tenant_id=org%2F1%20x", "",
         R"({"plans":[{"id":"p1"},7,{"id":"p2","rule_groups":"[]"}]})",
         [](auto& s) {
             std::string out;
             for (const auto& plan : s.getMembershipPlans("org/1 x").plans) out += plan.id + ";";
             return out;
         },
         "p1;p2;", "Unable to load membership plans."},
        {"create", "POST", "/membership-plans", "/membership-plans", payload, kPlanAnswer,
         [](auto& s) {
             MembershipPlan fresh = samplePlan();
             fresh.id.clear();
             return describe(s.createMembershipPlan(fresh));
         },
         "p9:inactive:250", "Unable to create membership plan."},
        {"update", "PUT", "/membership-plans/p1", "/membership-plans/p1", payload, kPlanAnswer,
         [](auto& s) { return describe(s.updateMembershipPlan(samplePlan())); }, "p9:inactive:250",
         "Unable to update membership plan."},
        {"status", "POST", "/membership-plans/p1/status", "/membership-plans/p1/status", R"({"status":"inactive"})",
         kPlanAnswer, [](auto& s) { return describe(s.updateMembershipPlanStatus("p1", "inactive")); },
         "p9:inactive:250", "Unable to update membership plan status."},
        {"clone", "POST", "/membership-plans/p1/clone", "/membership-plans/p1/clone", "", kPlanAnswer,
         [](auto& s) { return describe(s.cloneMembershipPlan("p1")); }, "p9:inactive:250",
         "Unable to clone membership plan."},
        {"delete", "DELETE", "/membership-plans/p1", "/membership-plans/p1", "", R"({"deleted":true})",
         [](auto& s) {
             s.deleteMembershipPlan("p1");
             return std::string("deleted");
         },
         "deleted", "Unable to delete membership plan."},
    };
}

TEST_F(CloudMembershipPlanServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudMembershipPlanServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(409, R"({"message":"Plan is in use.","error_code":"PLAN_IN_USE"})"));
        auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Plan is in use.");
        EXPECT_EQ(error.errorCode(), "PLAN_IN_USE");
        EXPECT_EQ(error.statusCode(), 409);

        // Without the server's words the client's own sentence for the status still wins over
        // the operation's.
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(500, R"({"message":""})"));
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), "Server error. Our team is working on it.");
    }
}

TEST_F(CloudMembershipPlanServiceTest, ASuccessWithoutTheAnswerObjectIsAFailure) {
    for (const auto& op : operations()) {
        if (op.method == "DELETE") continue;
        for (const char* answer : {"", "{}", R"({"plan":["p1"]})"}) {
            SCOPED_TRACE(std::string(op.name) + " " + answer);
            cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, answer));
            if (op.method == "GET" && std::string(answer) != "") {
                // The list reads an absent list as empty.
                EXPECT_EQ(op.call(service), "");
                continue;
            }
            EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
        }
    }
}

TEST_F(CloudMembershipPlanServiceTest, DeleteAcceptsAnySuccessStatus) {
    cloud.server.on("DELETE", "/membership-plans/p1", FakeHttpResponse::text(204, ""));
    EXPECT_NO_THROW(service.deleteMembershipPlan("p1"));
}

TEST_F(CloudMembershipPlanServiceTest, AnIdStaysOnePathSegment) {
    const std::string id = "p1/../../members?x=1";
    const std::string encoded = "/membership-plans/p1%2F..%2F..%2Fmembers%3Fx%3D1";
    cloud.server.on("PUT", encoded, FakeHttpResponse::json(200, kPlanAnswer));
    cloud.server.on("POST", encoded + "/status", FakeHttpResponse::json(200, kPlanAnswer));
    cloud.server.on("POST", encoded + "/clone", FakeHttpResponse::json(200, kPlanAnswer));
    cloud.server.on("DELETE", encoded, FakeHttpResponse::json(200, "{}"));
    MembershipPlan plan = samplePlan();
    plan.id = id;
    service.updateMembershipPlan(plan);
    EXPECT_EQ(cloud.lastRequest().target, encoded);
    service.updateMembershipPlanStatus(id, "active");
    EXPECT_EQ(cloud.lastRequest().target, encoded + "/status");
    service.cloneMembershipPlan(id);
    EXPECT_EQ(cloud.lastRequest().target, encoded + "/clone");
    service.deleteMembershipPlan(id);
    EXPECT_EQ(cloud.lastRequest().target, encoded);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
