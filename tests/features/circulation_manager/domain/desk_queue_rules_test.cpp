#include "features/circulation_manager/domain/desk_queue_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace desk_queue;

Json queueCopy(const std::string& id, const std::string& title = "T1", const std::string& status = "available") {
    return Json{{"copyId", id}, {"catalogId", title}, {"status", status}};
}

Json previewOf(const std::string& item) { return Json{{"items", Json::array({Json::parse(item)})}}; }

}  // namespace

TEST(DeskQueueRulesTest, AdmissionBeforeThePolicy) {
    const Json member{{"memberId", "M1"}};
    std::vector<Json> full;
    for (int i = 0; i < 100; ++i) full.push_back(queueCopy("F" + std::to_string(i), "T" + std::to_string(i)));
    Json onLoanToMember = queueCopy("C9", "T9", "issued");
    onLoanToMember["borrowerMemberId"] = "M1";
    Json onLoanElsewhere = queueCopy("C8", "T8", "issued");
    onLoanElsewhere["borrowerMemberId"] = "M2";
    Json withTransaction = queueCopy("C7");
    withTransaction["activeTransactionType"] = "hold";
    Json reserveQueued = queueCopy("C5", "T8", "issued");
    reserveQueued["reservationOnly"] = true;
    struct Case {
        const char* name;
        Json item;
        std::vector<Json> queue;
        bool haveMember;
        std::string mode;
        bool ignoreDuplicates;
        Step step;
        Note note;
        std::string detail;
    };
    const Case cases[] = {
        {"plain copy goes to the policy", queueCopy("C1"), {}, true, "issue", false, Step::preview, Note::none, ""},
        {"reading room status normalises", queueCopy("C1", "T1", " Reading-Room Only"), {}, true, "issue", false,
         Step::preview, Note::none, ""},
        {"duplicate refused", queueCopy("C1"), {queueCopy("C1")}, true, "issue", false, Step::refuse,
         Note::alreadyQueued, ""},
        {"duplicate ignored when told", queueCopy("C1"), {queueCopy("C1")}, true, "issue", true, Step::ignore,
         Note::none, ""},
        {"the hundred-and-first is refused", queueCopy("C1"), full, true, "issue", false, Step::refuse,
         Note::queueFull, "100"},
        {"no member", queueCopy("C1"), {}, false, "issue", false, Step::refuse, Note::selectMember, ""},
        {"lost status", queueCopy("C1", "T1", "lost"), {}, true, "issue", false, Step::refuse, Note::statusRefused,
         "lost"},
        {"open transaction", withTransaction, {}, true, "issue", false, Step::refuse, Note::activeCirculation, ""},
        {"on loan to this member", onLoanToMember, {}, true, "issue", false, Step::refuse,
         Note::alreadyIssuedToMember, ""},
        {"on loan elsewhere, issue queue busy", onLoanElsewhere, {queueCopy("C1")}, true, "issue", false, Step::refuse,
         Note::completeIssueQueueFirst, ""},
        {"on loan elsewhere becomes a reservation", onLoanElsewhere, {}, true, "issue", false, Step::queue,
         Note::titleReservationOffered, ""},
        {"second copy of a reserved title adds nothing", onLoanElsewhere, {reserveQueued}, true, "issue", false,
         Step::ignore, Note::titleReservationOffered, ""},
        {"reserve mode queues at once", queueCopy("C1"), {}, true, "reserve", false, Step::queue, Note::none, ""},
        {"reserve mode needs a title", Json{{"copyId", "C1"}}, {}, true, "reserve", false, Step::refuse,
         Note::notLinkedToTitle, ""},
    };
    for (const Case& c : cases) {
        const Admission answer = checkBeforePreview(c.item, c.queue, c.haveMember ? &member : nullptr, c.mode,
                                                    c.ignoreDuplicates);
        EXPECT_EQ(answer.step, c.step) << c.name;
        EXPECT_EQ(answer.note, c.note) << c.name;
        EXPECT_EQ(answer.detail, c.detail) << c.name;
        if (answer.step == Step::queue) EXPECT_EQ(answer.entry["reservationOnly"], true) << c.name;
    }
}

TEST(DeskQueueRulesTest, PolicyAnswerDecidesAdmission) {
    const std::vector<Json> oneOfTitle{queueCopy("A", "T1")};
    const std::vector<Json> threeOfTitle{queueCopy("A", "T1"), queueCopy("B", "T1"), queueCopy("C", "T1")};
    struct Case {
        const char* name;
        std::string preview;
        std::vector<Json> queue;
        bool mayOverride;
        std::optional<std::string> reason;
        Step step;
        Note note;
        std::string detail;
    };
    const Case cases[] = {
        {"allowed", R"({"allowed": true, "dueAt": "2026-12-31T00:00:00Z"})", {}, false, {}, Step::queue, Note::none, ""},
        {"refused with warnings", R"({"allowed": false, "warnings": [" Limit reached ", "", "Fine due"]})", {}, true, {},
         Step::refuse, Note::policyWarning, "Limit reached \xC2\xB7 Fine due"},
        {"refused without words", R"({"allowed": false})", {}, true, {}, Step::refuse, Note::cannotIssue, ""},
        {"reference only wins over warnings", R"({"allowed": false, "lendingRestriction": "reference_only",
          "warnings": ["x"]})", {}, true, {}, Step::refuse, Note::referenceOnly, ""},
        {"approval without the permission", R"({"allowed": false, "specialApprovalRequired": true})", {}, false, {},
         Step::refuse, Note::needsSpecialApproval, ""},
        {"approval asked", R"({"allowed": false, "specialApprovalRequired": true})", {}, true, {}, Step::approve,
         Note::none, ""},
        {"approval given", R"({"allowed": false, "specialApprovalRequired": true})", {}, true, "rare request",
         Step::queue, Note::none, ""},
        {"same-title limit one", R"({"allowed": true, "sameTitleActiveCopyLimit": 1})", oneOfTitle, false, {},
         Step::refuse, Note::sameTitleQueued, ""},
        {"same-title limit three as text", R"({"allowed": true, "sameTitleActiveCopyLimit": "3"})", threeOfTitle,
         false, {}, Step::refuse, Note::sameTitleLimitReached, "3"},
        {"same-title limit not yet reached", R"({"allowed": true, "sameTitleActiveCopyLimit": 3})", oneOfTitle, false,
         {}, Step::queue, Note::none, ""},
        {"a limit that is no number sets none", R"({"allowed": true, "sameTitleActiveCopyLimit": "many"})",
         threeOfTitle, false, {}, Step::queue, Note::none, ""},
        {"queued meanwhile", R"({"allowed": true})", {queueCopy("X", "T2")}, false, {}, Step::refuse,
         Note::alreadyQueued, ""},
    };
    for (const Case& c : cases) {
        const Admission answer = judgePreview(queueCopy("X", "T1"), previewOf(c.preview), c.queue, c.mayOverride, c.reason);
        EXPECT_EQ(answer.step, c.step) << c.name;
        EXPECT_EQ(answer.note, c.note) << c.name;
        EXPECT_EQ(answer.detail, c.detail) << c.name;
    }
    const Admission approved = judgePreview(queueCopy("X"), previewOf(R"({"allowed": false,
        "specialApprovalRequired": true, "dueAt": "2026-12-31", "readingRoomOnly": true})"), {}, true, "rare request");
    EXPECT_EQ(approved.entry["specialApprovalReason"], "rare request");
    EXPECT_EQ(approved.entry["returnDate"], "2026-12-31");
    EXPECT_EQ(approved.entry["readingRoomOnly"], true);
    EXPECT_EQ(judgePreview(queueCopy("X"), Json{{"items", Json::array()}}, {}, false, {}).note, Note::cannotIssue);
    EXPECT_THROW(judgePreview(queueCopy("X"), Json{{"oops", 1}}, {}, false, {}), std::runtime_error);
}

TEST(DeskQueueRulesTest, ScansAreAdmittedOneAtATimeInArrivalOrder) {
    AdmissionLine line;
    EXPECT_TRUE(line.offer(queueCopy("A")));
    EXPECT_FALSE(line.offer(queueCopy("B")));
    EXPECT_FALSE(line.offer(queueCopy("C")));
    EXPECT_EQ(line.finished().value()["copyId"], "B");
    EXPECT_TRUE(line.running());
    EXPECT_EQ(line.finished().value()["copyId"], "C");
    EXPECT_FALSE(line.finished().has_value());
    EXPECT_FALSE(line.running());
    EXPECT_TRUE(line.offer(queueCopy("D")));
}

TEST(DeskQueueRulesTest, AMemberChangeReadmitsTheBareRecords) {
    Json approved = queueCopy("A");
    approved["specialApprovalReason"] = "rare";
    approved["returnDate"] = "2026-12-31";
    approved["readingRoomOnly"] = false;
    approved["queueMessage"] = "failed before";
    const auto records = recordsToReadmit({approved, queueCopy("B")});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], queueCopy("A"));
    EXPECT_EQ(records[1]["copyId"], "B");
}

TEST(DeskQueueRulesTest, ReadinessAndCounts) {
    Json loan = queueCopy("L", "T1", "issued");
    loan["activeTransactionId"] = "TX1";
    loan["activeTransactionType"] = "issue";
    loan["returnSelected"] = true;
    Json renewBlocked = loan;
    renewBlocked["renewAllowed"] = false;
    renewBlocked["renewReason"] = "Reserved by another member";
    struct Case {
        const char* name;
        Json entry;
        std::string mode;
        bool ready;
        std::string tone;
        std::string reason;
    };
    const Case cases[] = {
        {"available copy", queueCopy("A"), "issue", true, "normal", ""},
        {"damaged copy", queueCopy("A", "T1", "Damaged"), "issue", false, "danger", "Item status is Damaged."},
        {"reference only", queueCopy("A", "T1", "reference-only"), "issue", false, "danger",
         "Item status is reference-only."},
        {"odd status", queueCopy("A", "T1", "in_transit"), "issue", true, "warning", "Check item status: in_transit."},
        {"issue of a loaned copy", loan, "issue", false, "danger", "This item is already on loan."},
        {"return without a loan", queueCopy("A"), "return", false, "danger", "No active loan found for this item."},
        {"return of a loan", loan, "return", true, "normal", ""},
        {"renew refused", renewBlocked, "renew", false, "danger", "Reserved by another member"},
        {"reserve without a title", Json{{"copyId", "A"}}, "reserve", false, "danger",
         "This item is not linked to a catalogue title."},
    };
    for (const Case& c : cases) {
        const EntryState state = entryState(c.entry, c.mode);
        EXPECT_EQ(state.ready, c.ready) << c.name;
        EXPECT_EQ(state.tone, c.tone) << c.name;
        EXPECT_EQ(state.reason, c.reason) << c.name;
    }
    Json unticked = loan;
    unticked["returnSelected"] = false;
    const Stats returnStats = queueStats({loan, unticked, queueCopy("A")}, "return");
    EXPECT_EQ(returnStats.total, 1);
    EXPECT_EQ(returnStats.ready, 1);
    const Stats issueStats = queueStats({queueCopy("A"), queueCopy("B", "T", "in_transit"), queueCopy("C", "T", "lost")},
                                        "issue");
    EXPECT_EQ(issueStats.total, 3);
    EXPECT_EQ(issueStats.ready, 2);
    EXPECT_EQ(issueStats.blocked, 1);
    EXPECT_EQ(issueStats.warnings, 1);
}

TEST(DeskQueueRulesTest, SelectAllTicksOnlyWhatTheModeAllows) {
    const std::vector<Json> queue{Json{{"copyId", "a"}, {"renewAllowed", true}},
                                  Json{{"copyId", "b"}, {"renewAllowed", false}, {"returnSelected", true}},
                                  Json{{"copyId", "c"}}};
    const auto ticks = [](const std::vector<Json>& rows) {
        std::vector<bool> on;
        for (const Json& row : rows) on.push_back(row.value("returnSelected", false));
        return on;
    };
    EXPECT_EQ(ticks(tickAll(queue, "return", true)), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ticks(tickAll(queue, "renew", true)), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(ticks(tickAll(queue, "renew", false)), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(tickAll(queue, "issue", true), queue);
}

TEST(DeskQueueRulesTest, BatchAnswersKeepFailedItemsAndCountEveryFailureAsAnError) {
    const Json mixed = Json::parse(R"({"success": 1, "failed": 2, "items": [
        {"copyId": "A", "status": "issued", "item": {}},
        {"copyId": "B", "status": "failed"},
        {"copyId": "C", "status": "failed", "message": "Bad state: This copy already has an active circulation."}]})");
    struct Case {
        const char* name;
        Json answer;
        std::size_t sent;
        bool error;
        bool single;
        std::string message;
    };
    const Case cases[] = {
        {"one success", Json::parse(R"({"success": 1, "failed": 0, "items": [{"copyId": "A", "status": "issued"}]})"), 1,
         false, true, ""},
        {"two successes", Json::parse(R"({"success": 2, "failed": 0})"), 2, false, false, ""},
        {"failure without a message is still an error",
         Json::parse(R"({"success": 0, "failed": 1, "items": [{"copyId": "A", "status": "failed"}]})"), 1, true, false, ""},
        {"first message that exists", mixed, 3, true, false, "This copy already has an active circulation."},
        {"counts as text", Json::parse(R"({"success": "1", "failed": "1"})"), 2, true, false, ""},
        {"missing counts", Json::object(), 1, false, false, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = batchOutcome(c.answer, c.sent);
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.singleSuccess, c.single) << c.name;
        EXPECT_EQ(outcome.failureMessage, c.message) << c.name;
    }
    const auto kept = keepUnfinished({queueCopy("A"), queueCopy("B"), queueCopy("C")}, mixed, "copyId");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["copyId"], "B");
    EXPECT_FALSE(kept[0].contains("queueMessage") && !kept[0]["queueMessage"].get<std::string>().empty());
    EXPECT_EQ(kept[1]["queueMessage"], "This copy already has an active circulation.");
    // Nothing answered: nothing leaves.
    EXPECT_EQ(keepUnfinished({queueCopy("A")}, Json::object(), "copyId").size(), 1u);
}

// A failed item's message is said in the screen's language: by its code and values, else by its
// sentence, else as the service wrote it; English reads the service's sentence unchanged.
TEST(DeskQueueRulesTest, ABatchFailureIsSaidInTheScreensLanguage) {
    const auto failedWith = [](Json item) {
        item["transactionId"] = "T1";
        item["status"] = "failed";
        return Json{{"success", 0}, {"failed", 1}, {"items", Json::array({item})}};
    };
    const Json coded = failedWith({{"message", "Bad state: This membership plan is assigned to 3 members and cannot be deleted."},
                                   {"code", "membership_plan_in_use"},
                                   {"values", {{"count", "3"}}}});
    const Json uncoded = failedWith({{"message", "Bad state: Resolve the outstanding overdue fine before renewing this item."}});
    const Json unknown = failedWith({{"message", "Bad state: On hold for the binder."}, {"code", "not_a_code"}});
    const struct {
        const Json* answer;
        AppLanguage language;
        const char* message;
    } cases[] = {
        {&coded, AppLanguage::English, "This membership plan is assigned to 3 members and cannot be deleted."},
        {&coded, AppLanguage::Arabic, "خطة العضوية هذه مسندة إلى 3 أعضاء ولا يمكن حذفها."},
        {&coded, AppLanguage::Bengali, "এই মেম্বারশিপ প্ল্যানটি 3 জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।"},
        {&uncoded, AppLanguage::Arabic, "قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة."},
        {&uncoded, AppLanguage::English, "Resolve the outstanding overdue fine before renewing this item."},
        {&unknown, AppLanguage::Arabic, "On hold for the binder."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batchOutcome(*c.answer, 1, c.language).failureMessage, c.message)
            << static_cast<int>(c.language) << " " << c.answer->dump();
    }
}

TEST(DeskQueueRulesTest, RenewalsMatchTheirLoansAndReadTheFineDue) {
    const Json answer = Json::parse(R"({"success": 1, "failed": 1, "items": [
        {"transactionId": "T1", "status": "renewed"}, {"transactionId": "T2", "status": "failed", "message": "On hold"}]})");
    const std::vector<Json> loans{Json{{"activeTransactionId", "T1"}}, Json{{"id", "T2"}}, Json{{"id", "T3"}}};
    const auto kept = keepUnfinished(loans, answer, "transactionId", {"activeTransactionId", "id"});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["queueMessage"], "On hold");
    EXPECT_EQ(kept[1]["id"], "T3");
    struct Case {
        Json value;
        double due;
    };
    const Case cases[] = {{Json(12), 12}, {Json(" 12 "), 12}, {Json("12.5"), 12.5}, {Json("12abc"), 0},
                          {Json(), 0},    {Json("-3"), -3}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(amountDue(c.value), c.due) << c.value.dump();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
