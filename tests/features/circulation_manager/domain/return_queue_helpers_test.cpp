#include "features/circulation_manager/domain/return_queue_helpers.h"

#include <gtest/gtest.h>

#include "features/circulation_manager/fake_circulation_service.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Rows = std::vector<Json>;

}  // namespace

TEST(ReturnQueueHelpersTest, ActiveLoansBecomeFreshRowsFromEitherList) {
    const Json loans = Json::parse(R"([{"id": "T1", "copyId": "C1"}, 7,
        {"activeTransactionId": "T2", "transactionType": "renewal", "status": "overdue",
         "returnCondition": "damaged", "returnResolutionIdempotencyKey": "k2"}])");
    const Rows fromItems = activeReturnLoans(Json{{"activeLoanItems", loans}});
    EXPECT_EQ(activeReturnLoans(Json{{"activeLoansList", loans}}), fromItems);
    EXPECT_TRUE(activeReturnLoans(Json{{"activeLoanItems", "T1"}}).empty());
    ASSERT_EQ(fromItems.size(), 2u);
    EXPECT_EQ(fromItems[0], Json::parse(R"({"id": "T1", "copyId": "C1", "activeTransactionId": "T1",
        "activeTransactionType": "issue", "activeStatus": "issued", "status": "issued", "returnSelected": false,
        "renewAllowed": null, "renewReason": "", "returnCondition": "ok", "returnResolutionIdempotencyKey": "return-T1"})"));
    EXPECT_EQ(fromItems[1]["activeTransactionType"], "renewal");
    EXPECT_EQ(fromItems[1]["activeStatus"], "overdue");
    EXPECT_EQ(fromItems[1]["returnCondition"], "damaged");
    EXPECT_EQ(fromItems[1]["returnResolutionIdempotencyKey"], "k2");
}

TEST(ReturnQueueHelpersTest, ReloadKeepsChoicesDropsReturnedAndExcludedLoans) {
    const Rows previous{
        Json::parse(R"({"activeTransactionId": "T1", "copyId": "C1", "returnSelected": true,
                        "returnCondition": "damaged", "returnResolutionIdempotencyKey": "kept-key"})"),
        Json::parse(R"({"activeTransactionId": "T2", "copyId": "C2", "returnSelected": true})"),
        Json::parse(R"({"activeTransactionId": "T9", "copyId": "C9", "returnSelected": true})"),
    };
    const Rows reloaded = activeReturnLoans(Json::parse(R"({"activeLoanItems": [
        {"id": "T1", "copyId": "C1"}, {"id": "T2", "copyId": "C2"}, {"id": "T3", "copyId": "C3"},
        {"id": "T4", "copyId": "C4"}]})"));

    const Rows queue = preserveReturnQueueState(reloaded, previous, {"T2"}, "C4");
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0]["activeTransactionId"], "T1");
    EXPECT_EQ(queue[0]["returnSelected"], true);
    EXPECT_EQ(queue[0]["returnCondition"], "damaged");
    EXPECT_EQ(queue[0]["returnResolutionIdempotencyKey"], "kept-key");
    EXPECT_EQ(queue[1]["activeTransactionId"], "T3");
    EXPECT_EQ(queue[1]["returnSelected"], false);
    EXPECT_EQ(queue[1]["returnResolutionIdempotencyKey"], "return-T3");
    EXPECT_EQ(queue[2]["returnSelected"], true);  // the scanned copy

    EXPECT_EQ(retainUnresolvedReturnRows(queue, {}), queue);
    const Rows left = retainUnresolvedReturnRows(queue, {"T1", "T4"});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["activeTransactionId"], "T3");
}

TEST(ReturnQueueHelpersTest, LookupContextMergesIntoTheMatchingLoan) {
    const Json member = Json::parse(R"({"memberId": "M1", "activeLoansList": [
        {"id": "T1", "copyId": "C1", "status": "issued"}, {"id": "T2", "copyId": "C2"}, "junk"]})");
    const Json byLoanId = mergeReturnLookupContext(
        member, Json::parse(R"({"activeLoanTransactionId": "T2", "activeLoanStatus": "overdue", "fineAmountDue": 3})"));
    const Json& loans = byLoanId["activeLoanItems"];
    ASSERT_EQ(loans.size(), 2u);
    EXPECT_EQ(loans[0], member["activeLoansList"][0]);
    EXPECT_EQ(loans[1]["activeTransactionId"], "T2");
    EXPECT_EQ(loans[1]["activeStatus"], "overdue");
    EXPECT_EQ(loans[1]["fineAmountDue"], 3);
    EXPECT_EQ(mergeReturnLookupContext(member, Json::parse(R"({"title": "x"})")), member);

    const Json row = mergeManagerReturnLookupContext(
        Json::parse(R"({"id": " T5 ", "memberId": "M1"})"),
        Json::parse(R"({"activeTransactionId": "T5", "returnResolutionIdempotencyKey": "loan-key", "dueAt": "d"})"));
    EXPECT_EQ(row["id"], "T5");
    EXPECT_EQ(row["activeLoanTransactionId"], "T5");
    EXPECT_EQ(row["returnSelected"], true);
    EXPECT_EQ(row["returnResolutionIdempotencyKey"], "loan-key");
    EXPECT_EQ(mergeManagerReturnLookupContext(Json::parse(R"({"id": "T5"})"), Json::object())
                  ["returnResolutionIdempotencyKey"],
              "return-T5");
}

TEST(ReturnQueueHelpersTest, HydrationLooksUpEachBorrowerOnceInRoundsOfSix) {
    testing::FakeCirculationService circulation;
    circulation.lookupDelay = std::chrono::milliseconds(20);
    circulation.onLookupMembers = [](const std::string& query, const std::string&) {
        return std::vector<Json>{Json{{"memberId", query + "-other"}},
                                 Json{{"memberId", query}, {"activeLoanItems", Json::array({Json{{"id", "T-" + query}}})}}};
    };
    Rows rows;
    for (int i = 0; i < 14; ++i) rows.push_back(Json{{"id", "T-m" + std::to_string(i)}, {"memberId", "m" + std::to_string(i)}});
    rows.push_back(Json{{"id", "T-m0"}, {"memberId", "m0"}, {"libraryId", nullptr}});

    const Rows hydrated = hydrateManagerReturnRows(rows, circulation, "org", std::string("L1"));
    ASSERT_EQ(hydrated.size(), 15u);
    EXPECT_EQ(hydrated[3]["returnResolutionIdempotencyKey"], "return-T-m3");
    EXPECT_EQ(circulation.bodiesOf("lookupMembers").size(), 14u);
    EXPECT_LE(circulation.maxConcurrentLookups(), 6);
    EXPECT_EQ(circulation.bodiesOf("lookupMembers")[0]["libraryId"], "L1");
}

TEST(ReturnQueueHelpersTest, HydrationFailsWholeWhenABorrowerOrLoanIsMissing) {
    testing::FakeCirculationService circulation;
    EXPECT_EQ(testing::messageOf<std::runtime_error>([&] { hydrateManagerReturnRows({Json{{"id", "T1"}}}, circulation, "org", {}); }),
              "The borrower details could not be loaded.");
    EXPECT_TRUE(circulation.calls().empty());
    circulation.onLookupMembers = [](const std::string& query, const std::string&) {
        return std::vector<Json>{Json{{"memberId", query}, {"activeLoanItems", Json::array()}}};
    };
    EXPECT_EQ(testing::messageOf<std::runtime_error>([&] {
                  hydrateManagerReturnRows({Json{{"id", "T1"}, {"memberId", "M"}}}, circulation, "org", {});
              }),
              "The active loan details could not be loaded.");
}

TEST(ReturnQueueHelpersTest, DisplayHelpers) {
    EXPECT_EQ(circulationDateDisplay(Json(), "d/m/Y"), "-");
    EXPECT_EQ(circulationDateDisplay(Json("  "), "d/m/Y"), "-");
    EXPECT_EQ(circulationDateDisplay(Json("2024-02-29"), "d/m/Y"), "29/02/2024");
    EXPECT_EQ(circulationDateDisplay(Json("2023-02-29"), "d/m/Y"), "2023-02-29");
    EXPECT_EQ(circulationDateDisplay(Json("soon"), "d/m/Y"), "soon");

    const Json run = Json::parse(R"({"success": 2, "failed": 1, "items": [{"status": "success", "item": 1},
        {"status": "success", "item": 2}, {"status": "failed", "error": "x"}], "completedTransactionIds": ["a", "b"],
        "cancelled": false})");
    const Json memo = successfulReturnReceiptResult(run);
    EXPECT_EQ(memo["items"].size(), 2u);
    EXPECT_EQ(memo["failed"], 0);
    EXPECT_EQ(memo["success"], 2);

    EXPECT_EQ(circulationBatchFeedback("return", 3, 0), "All selected items have been returned successfully.");
    EXPECT_EQ(circulationBatchFeedback("return", 1, 0), "1 completed \u00B7 0 failed");
    EXPECT_EQ(circulationBatchFeedback("issue", 2, 1), "2 completed \u00B7 1 failed");
    EXPECT_EQ(circulationBatchFeedback("lend", 4, 0), "4 completed \u00B7 0 failed");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
