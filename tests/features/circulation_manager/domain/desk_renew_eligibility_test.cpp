#include "features/circulation_manager/domain/desk_renew_eligibility.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> renewQueue() {
    return {Json{{"copyId", "c1"}, {"activeTransactionId", "t1"}, {"returnSelected", true}, {"title", "Dune"}},
            Json{{"copyId", "c2"}, {"activeTransactionId", "t2"}, {"returnSelected", true}},
            Json{{"copyId", "c3"}, {"activeTransactionId", "t3"}, {"returnSelected", true}, {"returnDate", "old"}}};
}

}  // namespace

TEST(DeskRenewEligibilityTest, ThePolicyAnswerIsLaidOverTheQueuedLoans) {
    const Json answer = Json::parse(R"({"summary": "x", "items": [
        {"copyId": "c1", "allowed": true, "dueAt": "2026-04-01", "renewalDays": 14, "warnings": [" Fine due ", ""]},
        {"copyId": "c2", "allowed": false, "warnings": []},
        {"copyId": "c3", "allowed": false, "warnings": ["Bad state: The renewal limit has been reached."]},
        "not an item"]})");
    const auto outcome = desk_renewal::applyRenewEligibility(answer, renewQueue());
    ASSERT_EQ(outcome.eligibility["items"].size(), 3U);
    EXPECT_EQ(outcome.eligibility["items"][0]["title"], "Dune");
    EXPECT_EQ(outcome.eligibility["summary"], "x");
    ASSERT_EQ(outcome.queue.size(), 3U);
    EXPECT_EQ(outcome.queue[0]["renewAllowed"], true);
    EXPECT_EQ(outcome.queue[0]["renewReason"], "Fine due");
    EXPECT_EQ(outcome.queue[0]["returnSelected"], true);
    EXPECT_EQ(outcome.queue[0]["returnDate"], "2026-04-01");
    EXPECT_EQ(outcome.queue[0]["renewalDays"], 14);
    EXPECT_EQ(outcome.queue[1]["renewAllowed"], false);
    EXPECT_EQ(outcome.queue[1]["renewReason"], "Blocked");
    EXPECT_EQ(outcome.queue[1]["returnSelected"], false);
    // A refusal reads as its sentence, without the store's error kind.
    EXPECT_EQ(outcome.queue[2]["renewReason"], "The renewal limit has been reached.");
    EXPECT_EQ(outcome.queue[2]["returnDate"], "old");
    EXPECT_EQ(outcome.queue[2]["activeTransactionId"], "t3");
}

TEST(DeskRenewEligibilityTest, ALoanTheAnswerDoesNotNameIsBlockedAndKeepsItsDates) {
    const auto outcome = desk_renewal::applyRenewEligibility(Json::parse(R"({"items": []})"), renewQueue());
    EXPECT_EQ(outcome.queue[2]["renewReason"], "Blocked");
    EXPECT_EQ(outcome.queue[2]["returnDate"], "old");
}

TEST(DeskRenewEligibilityTest, AFailedPreviewBlocksEveryLoan) {
    for (const Json& entry : desk_renewal::blockAllRenewals(renewQueue())) {
        EXPECT_EQ(entry["renewAllowed"], false);
        EXPECT_EQ(entry["renewReason"], "Blocked");
        EXPECT_EQ(entry["returnSelected"], false);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
