#include "features/circulation_manager/domain/circulation_records_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/circulation_record_actions.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace circulation_records;

RecordsPage recordsPageOf(std::initializer_list<const char*> ids, long long total) {
    RecordsPage page;
    for (const char* id : ids) page.rows.push_back(Json{{"id", id}});
    page.total = total;
    return page;
}

}  // namespace

TEST(CirculationRecordsStateTest, PageCountIsAtLeastOneAndASizeChangeGoesBackToTheFirstPage) {
    EXPECT_EQ(recordsPageCount(0, 25), 1);
    EXPECT_EQ(recordsPageCount(51, 25), 3);
    EXPECT_EQ(recordsPageCount(50, 25), 2);
    EXPECT_EQ(recordsPageCount(26, 25), 2);
    EXPECT_EQ(recordsPageCount(51, 0), 1);
    EXPECT_EQ(recordsPageCount(1'000'000'000'000LL, 1), 999999);

    RecordsQuery query;
    query.page = 2;
    query.changePageSize(50);
    EXPECT_EQ(query.page, 0);
    EXPECT_EQ(recordsPageCount(51, query.pageSize), 2);

    query.statusFilter = "overdue";
    query.page = 1;
    query.changeView("history");
    EXPECT_EQ(query.statusFilter, "all");
    EXPECT_EQ(query.page, 0);
}

TEST(CirculationRecordsStateTest, AllFiltersAreNotSentAndHistorySendsItsFilterAsTheEventType) {
    RecordsQuery query;
    query.view = "reservations";
    query.search = "  0306  ";
    query.searchField = "barcode";
    query.matchMode = "exact";
    query.smartList = "due_today";
    query.page = 2;
    query.pageSize = 50;
    RecordsRequest request = recordsRequest(query, "lib-1");
    EXPECT_FALSE(request.history);
    EXPECT_EQ(request.view, "reservations");
    EXPECT_EQ(request.search, "0306");
    EXPECT_EQ(request.searchField, "barcode");
    EXPECT_EQ(request.searchMatch, "exact");
    EXPECT_EQ(request.smartList, "due_today");
    EXPECT_FALSE(request.status.has_value());
    EXPECT_FALSE(request.materialType.has_value());
    EXPECT_EQ(request.limit, 50);
    EXPECT_EQ(request.offset, 100);

    query.statusFilter = "overdue";
    query.materialTypeFilter = "book";
    request = recordsRequest(query, "lib-1");
    EXPECT_EQ(request.status, "overdue");
    EXPECT_EQ(request.materialType, "book");

    query.view = "history";
    query.statusFilter = "lost_item_waived";
    request = recordsRequest(query, "lib-1");
    EXPECT_TRUE(request.history);
    EXPECT_EQ(request.status, "lost_item_waived");
    EXPECT_FALSE(request.materialType.has_value());
    EXPECT_TRUE(request.searchField.empty());
    EXPECT_TRUE(request.searchMatch.empty());
    EXPECT_TRUE(request.smartList.empty());
}

TEST(CirculationRecordsStateTest, AnswersKeepMapEntriesAndReadTheTotalFromText) {
    RecordsPage page = readRecordsAnswer(Json::parse(R"({"items": [{"id": 1}, "x", 3, {"id": "b"}], "total": "51"})"));
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(recordRowId(page.rows[0]), "1");
    EXPECT_EQ(page.total, 51);
    EXPECT_EQ(readRecordsAnswer(Json::parse(R"({"total": "many"})")).total, 0);
    EXPECT_TRUE(readRecordsAnswer(Json::parse(R"({"items": null})")).rows.empty());
}

TEST(CirculationRecordsStateTest, OnlyTheNewestLoadIsShownAndEveryLoadEmptiesTheSelection) {
    RecordsLoadState state;
    const auto first = state.begin();
    const auto second = state.begin();
    EXPECT_TRUE(state.busy());
    EXPECT_TRUE(state.finish(second, recordsPageOf({"n1", "n2"}, 2), 5));
    EXPECT_FALSE(state.busy());
    // The older page answers last: it changes nothing.
    EXPECT_FALSE(state.finish(first, recordsPageOf({"o1"}, 40), 9));
    EXPECT_FALSE(state.fail(first));
    EXPECT_EQ(state.total(), 2);
    ASSERT_EQ(state.rows().size(), 2u);
    EXPECT_EQ(state.loadMilliseconds(), 5);

    state.setSelected("n2", true);
    state.setSelected("n1", true);
    EXPECT_EQ(state.selectedIds(), (std::vector<std::string>{"n2", "n1"}));
    EXPECT_TRUE(state.allRowsSelected());
    ASSERT_EQ(state.selectedRows().size(), 2u);
    EXPECT_EQ(recordRowId(state.selectedRows()[0]), "n1");

    // A failure of the newest load keeps the rows and the selection.
    const auto failing = state.begin();
    EXPECT_TRUE(state.fail(failing));
    EXPECT_EQ(state.rows().size(), 2u);
    EXPECT_EQ(state.selectedIds().size(), 2u);

    const auto reload = state.begin();
    EXPECT_TRUE(state.finish(reload, recordsPageOf({"n1"}, 1), 1));
    EXPECT_TRUE(state.selectedIds().empty());
    state.selectAllRows(true);
    EXPECT_EQ(state.selectedIds(), (std::vector<std::string>{"n1"}));
    state.selectAllRows(false);
    EXPECT_FALSE(state.allRowsSelected());
}

TEST(CirculationRecordsStateTest, FilterChoicesGainTheRowsValuesSortedByLabel) {
    EXPECT_EQ(recordsFilterLabel("ready_for_pickup"), "Ready For Pickup");
    EXPECT_EQ(recordsFilterLabel("e-BOOK"), "E Book");
    EXPECT_EQ(recordsFilterLabel("__"), "");
    const std::vector<Json> rows = {Json{{"status", "overdue"}, {"materialType", "Book"}},
                                    Json{{"status", "ISSUED "}, {"materialType", "book"}},
                                    Json{{"status", "ready_for_pickup"}}, Json{{"status", "all"}}};
    const auto statuses = recordsFilterChoices({{"issued", "Issued"}, {"lost", "Lost"}}, rows, "status", true);
    std::vector<std::string> labels;
    for (const auto& choice : statuses) labels.push_back(choice.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Issued", "Lost", "Overdue", "Ready For Pickup"}));
    const auto types = recordsFilterChoices({{"book", "Book"}}, rows, "materialType", false);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].value, "Book");
    EXPECT_EQ(types[1].label, "Book");
}

TEST(CirculationRecordActionsTest, RowMenusFollowTheRowAndThePermissions) {
    using A = RecordAction;
    const auto holdsAll = [](std::string_view) { return true; };
    const auto holdsOnly = [](std::initializer_list<std::string_view> keys) {
        return [keys = std::vector<std::string_view>(keys)](std::string_view key) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        };
    };
    const Json overdueLoan = Json::parse(R"({"id": "t1", "memberId": "m1", "transactionType": "Issue",
        "status": "overdue", "closedAt": null})");
    EXPECT_EQ(recordRowActions(overdueLoan, "exceptions", holdsAll),
              (std::vector<A>{A::details, A::returnItem, A::sendNotification}));
    EXPECT_EQ(recordRowActions(overdueLoan, "active_loans", holdsOnly({"collections.update"})),
              (std::vector<A>{A::details, A::renewItem, A::sendNotification}));

    const Json readyHold = Json::parse(R"({"id": "r1", "transactionType": "reservation", "status": "ready_for_pickup",
        "copyStatus": "Available", "metadata": {"rental_status": "pending"}})");
    EXPECT_EQ(recordRowActions(readyHold, "reservations", holdsOnly({})),
              (std::vector<A>{A::details, A::issueReserved, A::cancelReservation, A::collectRental}));
    Json lentHold = readyHold;
    lentHold["copyStatus"] = "issued";
    EXPECT_EQ(recordRowActions(lentHold, "reservations", holdsAll),
              (std::vector<A>{A::details, A::cancelReservation, A::collectRental, A::waiveRental}));

    const Json lost = Json::parse(R"({"id": "t2", "transactionType": "renewal", "status": "lost", "copyStatus": "lost",
        "closedAt": "2026-01-01T00:00:00Z"})");
    EXPECT_EQ(recordRowActions(lost, "active_loans", holdsOnly({"circulation.return"})),
              (std::vector<A>{A::details, A::checkInFound}));
    EXPECT_EQ(recordRowActions(lost, "active_loans",
                               holdsOnly({"circulation.return", "accounts.invoice.create", "accounts.payment.record"})),
              (std::vector<A>{A::details, A::checkInFound, A::collectCost, A::settleExternally}));
    EXPECT_EQ(recordRowActions(lost, "active_loans", holdsOnly({"circulation.return", "circulation.override"})),
              (std::vector<A>{A::details, A::checkInFound, A::waiveWriteOff}));
}

TEST(CirculationRecordActionsTest, ALoanEndedByItsStatusAloneIsNeitherReturnedNorRenewed) {
    const auto holdsAll = [](std::string_view) { return true; };
    for (const char* status : {"returned", "Historical"}) {
        const Json row = Json{{"id", "t1"}, {"memberId", "m1"}, {"transactionType", "issue"}, {"status", status},
                              {"storedStatus", status}, {"closedAt", nullptr}};
        EXPECT_FALSE(isActiveLoanRow(row)) << status;
        const auto actions = recordRowActions(row, "all", holdsAll);
        EXPECT_EQ(std::count(actions.begin(), actions.end(), RecordAction::returnItem), 0) << status;
        EXPECT_EQ(std::count(actions.begin(), actions.end(), RecordAction::renewItem), 0) << status;
    }
}

TEST(CirculationRecordActionsTest, ReminderChannelsDifferBetweenLocalAndCloudMode) {
    EXPECT_EQ(offeredReminderChannels(true), (std::vector<std::string>{"app", "email", "sms", "whatsapp"}));
    EXPECT_EQ(offeredReminderChannels(false), (std::vector<std::string>{"email", "sms", "whatsapp"}));
    const auto local = offeredReminderChannels(false);
    EXPECT_TRUE(reminderConsentShown(false, local));
    EXPECT_FALSE(reminderSendEnabled(false, local, false));
    EXPECT_TRUE(reminderSendEnabled(false, local, true));
    EXPECT_TRUE(reminderSendEnabled(false, {"email"}, false));
    EXPECT_FALSE(reminderConsentShown(true, offeredReminderChannels(true)));
    EXPECT_TRUE(reminderSendEnabled(true, offeredReminderChannels(true), false));
    EXPECT_FALSE(reminderSendEnabled(true, {}, true));
}

TEST(CirculationRecordActionsTest, ACollectionNeedsAKnownAmount) {
    EXPECT_EQ(recordChargeAmountMinor(Json::parse(R"({"metadata": {"rental_amount": "12.5"}})"), "rental"), 1250);
    EXPECT_EQ(recordChargeAmountMinor(Json::parse(R"({"metadata": {"deposit_amount": 0}})"), "deposit"), 0);
    EXPECT_FALSE(recordChargeAmountMinor(Json::parse(R"({"metadata": {"rental_amount": "n/a"}})"), "rental"));
    EXPECT_FALSE(recordChargeAmountMinor(Json::parse(R"({"metadata": {}})"), "rental"));
    EXPECT_FALSE(recordChargeAmountMinor(Json::parse(R"({"id": "t"})"), "deposit"));
}

TEST(CirculationRecordActionsTest, TwoHundredFiftyLoansGoOutInSlicesOfAHundredAndTheCountsAddUp) {
    std::vector<std::string> ids;
    for (int i = 0; i < 250; ++i) ids.push_back("t" + std::to_string(i));
    const auto slices = recordBatchSlices(ids);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].size(), 100u);
    EXPECT_EQ(slices[1].size(), 100u);
    EXPECT_EQ(slices[2].size(), 50u);
    EXPECT_EQ(slices[1].front(), "t100");
    EXPECT_EQ(slices[2].back(), "t249");

    const Json merged = mergeRecordBatchAnswers(
        {Json::parse(R"({"success": 100, "failed": 0, "items": [{"status": "renewed"}]})"),
         Json::parse(R"({"success": "99", "failed": 1, "items": [{"status": "failed", "message": "Blocked."}]})"),
         Json::parse(R"({"success": 50, "failed": 0, "completedTransactionIds": ["t200"]})")});
    EXPECT_EQ(merged["success"], 249);
    EXPECT_EQ(merged["failed"], 1);
    EXPECT_EQ(merged["items"].size(), 2u);
    EXPECT_EQ(completedTransactionIds(merged), (std::vector<std::string>{"t200"}));
    const auto feedback = recordBatchFeedback("renew", 250, 250, merged);
    EXPECT_EQ(feedback.kind, RecordBatchFeedback::Kind::failureMessage);
    EXPECT_EQ(feedback.message, "Blocked.");
}

TEST(CirculationRecordActionsTest, BatchMessagesFollowTheSelectionAndTheAnswer) {
    using K = RecordBatchFeedback::Kind;
    const Json oneDone = Json::parse(R"({"success": 1, "failed": 0})");
    EXPECT_EQ(recordBatchFeedback("renew", 1, 1, oneDone).kind, K::renewedOne);
    EXPECT_EQ(recordBatchFeedback("return", 1, 1, oneDone).kind, K::returnedOne);
    EXPECT_EQ(recordBatchFeedback("return", 3, 3, Json::parse(R"({"success": 3})")).kind, K::returnedAll);
    EXPECT_EQ(recordBatchFeedback("renew", 3, 3, Json::parse(R"({"success": 3})")).kind, K::renewedAll);
    const auto partial = recordBatchFeedback("return", 3, 3, Json::parse(R"({"success": 2, "failed": 0})"));
    EXPECT_EQ(partial.kind, K::partialReturn);
    EXPECT_EQ(partial.success, 2);
    EXPECT_EQ(partial.remaining, 1);
    EXPECT_FALSE(partial.error);
    const auto counts = recordBatchFeedback("renew", 3, 3, Json::parse(R"({"success": 1, "failed": 2})"));
    EXPECT_EQ(counts.kind, K::counts);
    EXPECT_EQ(counts.failed, 2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
