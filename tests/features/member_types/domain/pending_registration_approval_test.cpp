#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/member_types/domain/pending_registration_approval.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace Registrations = PendingRegistrationRules;
namespace Requests = ServiceRequestRules;

PendingRegistrationListResult approvalChoices() {
    PendingRegistrationListResult choices;
    choices.memberTypes.resize(2);
    choices.memberTypes[0].id = "type-old";
    choices.memberTypes[0].status = "inactive";
    choices.memberTypes[1].id = "type-new";
    choices.membershipPlans.resize(2);
    choices.membershipPlans[0].id = "plan-off";
    choices.membershipPlans[0].status = "inactive";
    choices.membershipPlans[1].id = "plan-on";
    choices.libraries.resize(1);
    choices.libraries[0].id = "lib-1";
    return choices;
}

TEST(PendingRegistrationRulesTest, DisplayHelpersAndTheSwitch) {
    const Json record = Json::parse(R"({"name":"  ","dialing_code":"+880","phone":null})");
    EXPECT_EQ(Registrations::displayText(record, "name"), "-");
    EXPECT_EQ(Registrations::displayText(record, "missing"), "-");
    EXPECT_EQ(Registrations::displayPhone(record), "+880");
    EXPECT_EQ(Registrations::displayPhone(Json::object()), "-");
    for (const Json& on : {Json(true), Json(1), Json("true"), Json(" TRUE "), Json("1")}) {
        EXPECT_TRUE(Registrations::publicRegistrationAllowed(Json{{"allow_public_registration", on}})) << on.dump();
    }
    for (const Json& off : {Json(false), Json(0), Json("no"), Json(nullptr)}) {
        EXPECT_FALSE(Registrations::publicRegistrationAllowed(Json{{"allow_public_registration", off}})) << off.dump();
    }
    const Json settings = Json::parse(R"({"public_message":"Hi","allow_public_registration":false,"custom_settings":{"a":1}})");
    EXPECT_EQ(Registrations::withPublicRegistration(settings, true).dump(),
              R"({"public_message":"Hi","allow_public_registration":true,"custom_settings":{"a":1}})");
}

TEST(PendingRegistrationRulesTest, ApprovalStartsEmptyPicksActiveChoicesAndNeedsARealNameAndEmail) {
    const Json record = Json::parse(R"({"id":"r1","name":" Rafi ","email":null,"requested_library_id":" "})");
    auto form = Registrations::ApprovalForm::from(record, approvalChoices());
    EXPECT_EQ(form.name, "Rafi");
    EXPECT_EQ(form.email, "");
    EXPECT_EQ(form.phone, "");
    EXPECT_EQ(form.memberTypeId, std::optional<std::string>("type-new"));
    EXPECT_EQ(form.membershipPlanId, std::optional<std::string>("plan-on"));
    EXPECT_EQ(form.libraryId, std::optional<std::string>("lib-1"));
    EXPECT_FALSE(form.canApprove());
    for (const char* bad : {"-", "rafi", "@x.org", "rafi@", "a@b@c", "ra fi@x.org"}) {
        form.email = bad;
        EXPECT_FALSE(form.canApprove()) << bad;
    }
    form.email = " rafi@example.org ";
    EXPECT_TRUE(form.canApprove());
    form.name = "-";
    EXPECT_FALSE(form.canApprove());

    PendingRegistrationListResult noTypes = approvalChoices();
    noTypes.memberTypes[1].status = "inactive";
    EXPECT_FALSE(Registrations::ApprovalForm::from(record, noTypes).memberTypeId);
    EXPECT_EQ(Registrations::rejectionReason("   "), std::nullopt);
    EXPECT_EQ(Registrations::rejectionReason("  Duplicate  "), std::optional<std::string>("Duplicate"));
}

TEST(ServiceRequestRulesTest, LabelsReviewStateAndDeleteChallenge) {
    EXPECT_EQ(Requests::typeLabel("title_request"), "Request a title");
    EXPECT_EQ(Requests::typeLabel("room_booking_extra"), "room booking extra");
    EXPECT_EQ(Requests::statusLabel("on_hold"), "on_hold");

    auto review = Requests::ReviewState::from(
        Json::parse(R"({"status":"submitted","reply":"Noted","actions":{"canReview":true}})"));
    EXPECT_EQ(review.status, "in_review");
    EXPECT_TRUE(review.editable);
    EXPECT_FALSE(review.changed());
    review.status = "resolved";
    review.reply = "   ";
    EXPECT_FALSE(review.canSave());
    review.reply = " Noted ";
    EXPECT_TRUE(review.canSave());
    review.status = "in_review";
    EXPECT_FALSE(review.changed());
    EXPECT_FALSE(Requests::ReviewState::from(Json::parse(R"({"status":"resolved","actions":{"canReview":true}})")).editable);
    EXPECT_FALSE(Requests::ReviewState::from(Json::parse(R"({"status":"submitted","actions":"x"})")).editable);

    EXPECT_EQ(Requests::deleteChallenge(Json::parse(R"({"id":"r1","memberName":" Ana ","subject":null})")), "Ana");
    EXPECT_EQ(Requests::deleteChallenge(Json::parse(R"({"id":"r1"})")), "r1");
    EXPECT_TRUE(Requests::deletionAllowed("Lost card", " abc ", " Lost card "));
    EXPECT_FALSE(Requests::deletionAllowed("Lost card", "abc", "lost card"));
    EXPECT_FALSE(Requests::deletionAllowed("Lost card", " ab  ", "Lost card"));
    EXPECT_FALSE(Requests::deletionAllowed("", "abc", ""));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
