#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/services/implementations/cloud/cloud_member_service_request_service.h"
#include "core/services/implementations/cloud/cloud_pending_registration_service.h"
#include "features/member_types/data/member_request_actions.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

class MemberRequestActionsCloudTest : public ::testing::Test {
protected:
    FakeCloudApi cloud;
    CloudPendingRegistrationService registrations{cloud.client()};
    CloudMemberServiceRequestService requests{cloud.client()};

    MemberRequestActions actions(bool cloudMode) {
        return MemberRequestActions({cloudMode, "org-1", "lib-2"}, &registrations, &requests);
    }
};

TEST_F(MemberRequestActionsCloudTest, ApprovalSendsTheTrimmedFormWithoutDashes) {
    cloud.server.on("POST", "/pending-registrations/r1/approve", FakeHttpResponse::json(200, R"({"success":true})"));
    const Json record = Json::parse(R"({"id":"r1","name":"  Mina Das ","email":" mina@example.org","gender":" "})");
    PendingRegistrationListResult choices;
    choices.memberTypes.resize(1);
    choices.memberTypes[0].id = "type-1";
    choices.membershipPlans.resize(1);
    choices.membershipPlans[0].id = "plan-1";
    auto form = PendingRegistrationRules::ApprovalForm::from(record, choices);
    form.notes = "  checked id ";
    ASSERT_TRUE(actions(true).approve(record, form));
    EXPECT_EQ(cloud.lastRequest().target, "/pending-registrations/r1/approve");
    EXPECT_EQ(testing::sentBody(cloud),
              R"({"library_card_number":"","name":"Mina Das","email":"mina@example.org","phone":"","gender":"","dob":"",)"
              R"("address":"","member_type_id":"type-1","membership_plan_id":"plan-1","library_ids":[],)"
              R"("internal_notes":"checked id"})");

    // Without an e-mail nothing is sent.
    const auto before = cloud.server.requests().size();
    form.email = "-";
    EXPECT_FALSE(actions(true).approve(record, form));
    EXPECT_EQ(cloud.server.requests().size(), before);
}

TEST_F(MemberRequestActionsCloudTest, RejectionSendsTheTrimmedReason) {
    cloud.server.on("POST", "/pending-registrations/r2/reject", FakeHttpResponse::json(200, R"({"success":true})"));
    const Json record = Json::parse(R"({"id":"r2"})");
    EXPECT_FALSE(actions(true).reject(record, "   "));
    EXPECT_TRUE(cloud.server.requests().empty());
    ASSERT_TRUE(actions(true).reject(record, "  Duplicate application \n"));
    EXPECT_EQ(testing::sentBody(cloud), R"({"reason":"Duplicate application"})");
}

TEST_F(MemberRequestActionsCloudTest, ReviewSendsTheChosenStatusAndTrimmedReply) {
    cloud.server.on("PATCH", "/opac-service-requests/q1",
                    FakeHttpResponse::json(200, R"({"item":{"id":"q1","status":"resolved"}})"));
    const Json request = Json::parse(
        R"({"id":"q1","status":"submitted","libraryId":"lib-2","source":"enquiry","revision":2,"actions":{"canReview":true}})");
    auto review = ServiceRequestRules::ReviewState::from(request);
    review.reply = "  Your card is ready. ";
    review.status = "resolved";
    ASSERT_TRUE(actions(true).review(request, review));
    const Json sent = Json::parse(cloud.lastRequest().body);
    EXPECT_EQ(sent["status"], "resolved");
    EXPECT_EQ(sent["reply"], "Your card is ready.");
    EXPECT_EQ(sent["revision"], 2);
}

TEST_F(MemberRequestActionsCloudTest, DeletionNeedsTheChallengeInItsOwnLetterCase) {
    cloud.server.on("DELETE", "/opac-service-requests/q1", FakeHttpResponse::json(200, R"({"deleted":true})"));
    const Json request = Json::parse(
        R"({"id":"q1","subject":"Lost Card","libraryId":"lib-2","source":"enquiry","revision":3,"actions":{"canDelete":true}})");
    EXPECT_FALSE(actions(true).remove(request, "duplicate", "lost card"));
    EXPECT_FALSE(actions(true).remove(request, " ab ", "Lost Card"));
    EXPECT_TRUE(cloud.server.requests().empty());
    ASSERT_TRUE(actions(true).remove(request, " duplicate ", " Lost Card "));
    EXPECT_EQ(Json::parse(cloud.lastRequest().body)["reason"], "duplicate");
}

TEST_F(MemberRequestActionsCloudTest, LocalModeMakesNoCall) {
    auto local = actions(false);
    const Json record = Json::parse(R"({"id":"r1","name":"Ana","email":"ana@example.org"})");
    PendingRegistrationRules::ApprovalForm form;
    form.name = "Ana";
    form.email = "ana@example.org";
    form.memberTypeId = "t";
    form.membershipPlanId = "p";
    EXPECT_FALSE(local.available());
    EXPECT_FALSE(local.loadRegistrations(""));
    EXPECT_FALSE(local.saveRegistrationSwitch(Json::object(), true));
    EXPECT_FALSE(local.approve(record, form));
    EXPECT_FALSE(local.reject(record, "Duplicate"));
    EXPECT_FALSE(local.listRequests(1, "", ""));
    EXPECT_FALSE(local.remove(Json::parse(R"({"id":"q1","subject":"S"})"), "reason", "S"));
    EXPECT_TRUE(cloud.server.requests().empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
