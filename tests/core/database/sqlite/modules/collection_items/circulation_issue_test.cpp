#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/services/caller_failure_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class CirculationIssueTest : public CirculationStoreTest {
protected:
    CirculationIssueTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        addCopy("c-2", "h-1");
        addMember("m-1");
        addMember("m-2");
    }
};

}  // namespace

TEST_F(CirculationIssueTest, IssueWritesTheLoanItsEventAndVisitUnderTheSessionActor) {
    store().setCurrentActorContext(true, {}, std::string("desk-7"));
    const auto before = std::chrono::system_clock::now();
    const Json loan = issue("c-1", "m-1", Json{{"deskMode", "batch"}, {"tenant_id", "other"}, {"copy_id", "x"}});
    EXPECT_EQ(loan["transactionType"], "issue");
    EXPECT_EQ(loan["status"], "issued");
    EXPECT_TRUE(loan["closedAt"].is_null());
    EXPECT_EQ(loan["copyUuid"], "uuid-c-1");
    const auto due = instant(loan["dueAt"]);
    EXPECT_GE(due, before + hours(24 * 14) - std::chrono::seconds(1));
    EXPECT_LE(due, std::chrono::system_clock::now() + hours(24 * 14));
    EXPECT_EQ(loan["metadata"]["deskMode"], "batch");
    EXPECT_FALSE(loan["metadata"].contains("tenant_id"));
    EXPECT_FALSE(loan["metadata"].contains("copy_id"));
    EXPECT_EQ(loan["metadata"]["membership_plan_name"], "Default borrowing rule");
    EXPECT_EQ(loan["metadata"]["rental_status"], "not_required");
    EXPECT_EQ(loan["metadata"]["fine_currency"], "USD");

    const auto stored = row("SELECT active_copy_lookup_key, created_by FROM circulation_transactions WHERE id = ?",
                            {loan["id"].get<std::string>()});
    EXPECT_EQ(stored->at("active_copy_lookup_key"), "org-1:L1:c-1");
    EXPECT_EQ(stored->at("created_by"), "desk-7");
    EXPECT_EQ(eventTypes(loan["id"]), std::vector<std::string>{"issue"});
    EXPECT_EQ(row("SELECT performed_by FROM circulation_events")->at("performed_by"), "desk-7");
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-1'")->at("status"), "available");
    const auto visit = row("SELECT purpose, entry_method FROM visitor_visits WHERE member_id = 'm-1'");
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->at("purpose"), "borrowing");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_activities WHERE activity_type = 'item_issued'"), 1);
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-2"); }), "This copy already has an active circulation.");
}

TEST_F(CirculationIssueTest, SameTitleLimitHoldsAcrossLibrariesAndPolicyRecordsChangeIt) {
    addTitle("rec-1", "h-1b", "L2");
    addCopy("c-other", "h-1b", "L2");
    addCopy("c-3", "h-1");
    issue("c-other", "m-1");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-1"); }),
              "This member already has an active copy of this title. Return it before issuing another copy.");
    try {
        issue("c-1", "m-1");
        FAIL();
    } catch (const collection::CirculationValidationException&) {
    }

    struct Case {
        Json limit;
        int copiesAllowed;  // 0: unlimited
    };
    const std::vector<Case> cases = {{"unlimited", 0}, {0, 0}, {-1, 0}, {2.5, 0}, {"2", 2}, {5000, 0}};
    for (const auto& c : cases) {
        exec("DELETE FROM circulation_borrowing_rules");
        saveRule({{"name", "org"}, {"conditions", {{"policyScope", "organization"}}},
                  {"borrowing", {{"sameTitleActiveCopyLimit", c.limit}}}});
        const std::string refusal = refusalOf([&] { issue("c-1", "m-1"); });
        if (c.copiesAllowed == 2) {
            EXPECT_EQ(refusal, "(no error)") << c.limit.dump();
            EXPECT_EQ(refusalOf([&] { issue("c-3", "m-1"); }),
                      "This member has reached the active-copy limit of 2 for this title.");
        } else {
            EXPECT_EQ(refusal, "(no error)") << c.limit.dump();
        }
        exec("DELETE FROM circulation_transactions WHERE copy_id <> 'c-other'");
    }
    // 5000 is clamped to 999 rather than read as no limit.
    exec("DELETE FROM circulation_borrowing_rules");
    saveRule({{"name", "lib"}, {"libraryId", kLibrary}, {"conditions", {{"policyScope", "library"}}},
              {"borrowing", {{"sameTitleActiveCopyLimit", 5000}}}});
    store().withConnection([&](sqlite::Connection& db) {
        const Json copy = collection::copyForCirculation(store(), db, kTenant, "c-1", "");
        EXPECT_EQ(collection::sameTitleActiveCopyLimit(db, copy, "m-1"), 999);
    });
}

TEST_F(CirculationIssueTest, SpecialApprovalNeedsAnApprovedEntryForTheCopy) {
    addCopy("c-sa", "h-1", kLibrary, {.metadata = {{"lendingRestriction", "Special Approval"}}});
    addCopy("c-r", "h-1", kLibrary, {.metadata = {{"access_restriction", "Reading-Room only"}}});
    addCopy("c-x", "h-1", kLibrary, {.metadata = {{"lending_restriction", "restricted"}}});
    const std::string longReason(600, 'r');
    EXPECT_EQ(refusalOf([&] {
                  issue("c-sa", "m-1",
                        {{"lending_restriction_approvals",
                          Json::array({{{"copy_id", "c-sa"}, {"reason", "ok"}, {"approved", "true"}}})}});
              }),
              "This item requires Special Approval and an approval reason before it can be issued.");
    EXPECT_EQ(refusalOf([&] { issue("c-r", "m-1"); }),
              "This item is \"Reference Only\" and it can only be issued for in-house lending.");
    EXPECT_EQ(refusalOf([&] { issue("c-x", "m-1"); }), "Item is restricted. Cannot be issued.");
    const Json loan = issue("c-sa", "m-1",
                            {{"lending_restriction_approvals",
                              Json::array({"skip", {{"copyId", "uuid-c-sa"}, {"reason", longReason}, {"approved", true}}})}});
    EXPECT_EQ(loan["metadata"]["lending_restriction"], "special_approval");
    EXPECT_EQ(loan["metadata"]["lending_restriction_approval_reason"], std::string(500, 'r'));
    EXPECT_EQ(loan["metadata"]["lending_restriction_approved_by"], "local-admin");
}

TEST_F(CirculationIssueTest, DueDatesFollowTheCopyTheRequestAndTheCalendar) {
    exec("DELETE FROM library_info");
    exec("INSERT INTO library_info (organization_id, timezone) VALUES (?, 'Asia/Dhaka')", {kTenant});
    addCopy("c-ref", "h-1", kLibrary, {.status = "Reference"});
    addTitle("rec-2", "h-2");
    addCopy("c-5", "h-2");
    addTitle("rec-3", "h-3");
    addCopy("c-6", "h-3");
    addTitle("rec-4", "h-4");
    addCopy("c-7", "h-4");
    const auto now = std::chrono::system_clock::now();
    const Json reference = issue("c-ref", "m-1");
    const std::string today = store().withConnection(
        [&](sqlite::Connection& db) { return collection::organizationDateText(db, now); });
    // 23:59:59 in Dhaka (UTC+6) is 17:59:59 UTC of the same date.
    EXPECT_EQ(reference["dueAt"], today + "T17:59:59.000Z");
    EXPECT_EQ(reference["metadata"]["reading_room_only"], true);

    const std::string inThreeDays = collection::circulationTimeText(now + hours(72));
    EXPECT_EQ(issue("c-5", "m-1", Json::object(), inThreeDays)["dueAt"], inThreeDays);
    const auto capped = instant(issue("c-6", "m-1", Json::object(), collection::circulationTimeText(now + hours(720)))["dueAt"]);
    EXPECT_LT(capped, now + hours(24 * 14 + 1));
    EXPECT_EQ(refusalOf([&] { issue("c-7", "m-1", Json::object(), collection::circulationTimeText(now - hours(1))); }),
              "The requested due date cannot be earlier than now.");

    // A holiday on the due day moves the loan to the next working day, same clock time.
    const Json planned = store().withConnection([&](sqlite::Connection& db) {
        return Json(collection::organizationDateText(db, now + hours(24 * 14)));
    });
    collectionItems().database().organizationCalendar().saveOrganizationHolidayData(
        kTenant, {{"date", planned.get<std::string>()}, {"reason", "Closed"}});
    const Json moved = issue("c-7", "m-2");
    const std::string dueDay = store().withConnection(
        [&](sqlite::Connection& db) { return collection::organizationDateText(db, instant(moved["dueAt"])); });
    EXPECT_NE(dueDay, planned.get<std::string>());
    EXPECT_GE(instant(moved["dueAt"]), now + hours(24 * 15) - std::chrono::seconds(5));

    // A batch reads the calendar's settings once; each of its loans still moves off the holiday.
    addTitle("rec-5", "h-5");
    addCopy("c-8", "h-5");
    addTitle("rec-6", "h-6");
    addCopy("c-9", "h-6");
    for (const auto& outcome : circulation().issueCollectionCopies(kTenant, {"c-8", "c-9"}, "", "m-2", Json::object())) {
        ASSERT_TRUE(outcome.item) << outcome.copyRef;
        const auto due = instant(outcome.item->at("dueAt"));
        EXPECT_NE(store().withConnection([&](sqlite::Connection& db) { return collection::organizationDateText(db, due); }),
                  planned.get<std::string>());
        EXPECT_GE(due, now + hours(24 * 15) - std::chrono::seconds(5));
    }
}

TEST_F(CirculationIssueTest, CopyStateRulesAndReservationsDecideTheIssue) {
    addCopy("c-rep", "h-1", kLibrary, {.status = "Under Repair"});
    EXPECT_EQ(refusalOf([&] { issue("c-rep", "m-1"); }), "This copy cannot be issued because its status is under repair.");
    // The desk names the status in its own language.
    std::exception_ptr repair;
    try {
        issue("c-rep", "m-1");
    } catch (...) {
        repair = std::current_exception();
    }
    EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, repair, "Test"), "لا يمكن إعارة هذه النسخة لأن حالتها قيد الإصلاح.");
    EXPECT_EQ(localizedFailureText(AppLanguage::Bengali, repair, "Test"),
              "এই কপিটি ইস্যু করা যাবে না, কারণ এর অবস্থা মেরামতাধীন।");

    const Json ready = reserve("c-1", "m-2");
    ASSERT_EQ(ready["status"], "ready_for_pickup");
    EXPECT_EQ(refusalOf([&] { issue("c-2", "m-1"); }), "This copy is reserved for another member.");
    const Json loan = issue("c-1", "m-2");
    EXPECT_EQ(row("SELECT status FROM circulation_transactions WHERE id = ?", {ready["id"].get<std::string>()})->at("status"),
              "fulfilled");
    const auto order = rows("SELECT event_type FROM circulation_events ORDER BY rowid");
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2]["event_type"], "reservation_fulfilled");
    EXPECT_EQ(order[3]["event_type"], "issue");

    saveRule({{"name", "rent"}, {"rental", {{"enabled", false}, {"amount", 25}}}});
    const Json rented = issue("c-2", "m-1");
    EXPECT_EQ(rented["metadata"]["rental_amount"], 25);
    EXPECT_EQ(rented["metadata"]["rental_status"], "pending");
    EXPECT_EQ(eventTypes(rented["id"]), (std::vector<std::string>{"issue", "rental_pending"}));

    saveRule({{"name", "a block"}, {"priority", 1}, {"access", {{"allowIssue", false}}}});
    addTitle("rec-9", "h-9");
    addCopy("c-9", "h-9");
    EXPECT_EQ(refusalOf([&] { issue("c-9", "m-1"); }), "Borrowing rule blocks issue for this item.");
}

TEST_F(CirculationIssueTest, MembersMustExistAndBelongToTheCopysLibrary) {
    addMember("m-l2", {.libraries = {"L2"}});
    addMember("m-l1", {.libraries = {"L1", "L2"}});
    EXPECT_EQ(refusalOf([&] { issue("c-1", " "); }), "Member is required.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "ghost"); }), "Member was not found.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-l2"); }), "Member is not available for this library.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-l1"); }), "(no error)");
    // The desk says the two refusals in its language by their codes.
    const auto codeOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const StateError& refusal) {
            return refusal.refusalCode();
        }
        return "(no refusal)";
    };
    EXPECT_EQ(codeOf([&] { issue("c-2", "ghost"); }), "member_lookup_not_found");
    EXPECT_EQ(codeOf([&] { issue("c-2", "m-l2"); }), "member_unavailable_for_library");
    EXPECT_EQ(refusalOf([&] { circulation().issueCollectionCopy(" ", "c-2", std::nullopt, "", "m-1", Json::object()); }),
              "Tenant is required.");
    signInStaff({}, {"L9"});
    EXPECT_EQ(refusalOf([&] { issue("c-2", "m-1"); }), "The current staff account cannot access this library.");
}

TEST_F(CirculationIssueTest, AStoredLoanStaysStoredWhenItsNotificationCannotBeQueued) {
    exec("CREATE TRIGGER fail_queue BEFORE INSERT ON local_notification_deliveries BEGIN SELECT RAISE(ABORT, 'queue down'); END");
    exec("CREATE TRIGGER fail_templates BEFORE INSERT ON local_notification_templates BEGIN SELECT RAISE(ABORT, 'queue down'); END");
    const auto counter = store().changeCounter();
    const Json loan = issue("c-1", "m-1");
    EXPECT_EQ(loan["status"], "issued");
    EXPECT_EQ(store().changeCounter(), counter + 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions"), 1);
}

TEST_F(CirculationIssueTest, ConcurrentIssuesOfOneCopyLeaveOneLoan) {
    for (int i = 0; i < 8; ++i) addMember("t-" + std::to_string(i));
    std::atomic<int> issued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int attempt = 0; attempt < 20; ++attempt) {
                try {
                    issue(attempt % 2 ? "c-1" : "c-2", "t-" + std::to_string(t));
                    ++issued;
                } catch (const std::exception&) {
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(issued.load(), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type = 'issue'"), 2);
}

TEST_F(CirculationIssueTest, ABatchIssueCommitsOnceAndARefusedCopyLeavesNoRows) {
    addTitle("rec-2", "h-2");
    addCopy("c-3", "h-2");
    issue("c-2", "m-2");
    const long long eventsBefore = countWhere("SELECT COUNT(*) FROM circulation_events");
    const auto counter = store().changeCounter();
    const auto outcomes =
        circulation().issueCollectionCopies(kTenant, {"c-1", "c-2", "c-404", "c-3"}, "", "m-1", Json{{"deskMode", "batch"}});
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].item->at("status"), "issued");
    EXPECT_EQ(outcomes[0].item->at("metadata")["deskMode"], "batch");
    EXPECT_EQ(refusalOf([&] { std::rethrow_exception(outcomes[1].error); }), "This copy already has an active circulation.");
    EXPECT_EQ(refusalOf([&] { std::rethrow_exception(outcomes[2].error); }), "Copy was not found.");
    EXPECT_FALSE(outcomes[2].item);
    EXPECT_EQ(outcomes[3].copyRef, "c-3");
    EXPECT_TRUE(outcomes[3].item.has_value());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE member_id = 'm-1'"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events"), eventsBefore + 2) << "the refused copies left no event";
    EXPECT_EQ(store().changeCounter(), counter + 1);
}

// A batch reads the member, plan and rules once, but each copy still sees the loans the copies
// before it opened, and each copy's library is checked on its own.
TEST_F(CirculationIssueTest, ABatchChecksEachCopyAgainstTheLoansBeforeIt) {
    addPlan("p-2", Json{{"borrow_limit", 2}});
    addMember("m-3", {.plan = "p-2", .libraries = {"L1"}});
    addTitle("rec-2", "h-2");
    addCopy("c-3", "h-2");
    addTitle("rec-4", "h-4");
    addCopy("c-4", "h-4");
    addTitle("rec-5", "h-5", "L2");
    addCopy("c-l2", "h-5", "L2");
    const auto outcomes =
        circulation().issueCollectionCopies(kTenant, {"c-1", "c-2", "c-l2", "c-3", "c-4"}, "", " m-3", Json::object());
    ASSERT_EQ(outcomes.size(), 5u);
    std::vector<std::string> results;
    for (const auto& outcome : outcomes) {
        results.push_back(outcome.item ? std::string("issued") : refusalOf([&] { std::rethrow_exception(outcome.error); }));
    }
    EXPECT_EQ(results, (std::vector<std::string>{
                           "issued",
                           "This member already has an active copy of this title. Return it before issuing another copy.",
                           "Member is not available for this library.", "issued",
                           "This member has reached the borrowing limit in their Membership Plan."}));
    EXPECT_EQ(outcomes[0].item->at("metadata")["membership_plan_name"], "Plan p-2");
    EXPECT_EQ(outcomes[3].item->at("memberId"), "m-3");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE member_id = 'm-3'"), 2);

    EXPECT_EQ(refusalOf([&] {
                  const auto refused = circulation().issueCollectionCopies(kTenant, {"c-4"}, "", "ghost", Json::object());
                  std::rethrow_exception(refused.at(0).error);
              }),
              "Member was not found.");
}

// A loan changes the holding's counts, not the texts its search row is built from: the summary
// follows each issue of a batch (a refused copy counts nothing) and the search row stays as it was.
TEST_F(CirculationIssueTest, ABatchIssueCountsItsLoansInTheSummaryAndLeavesTheSearchRow) {
    addTitle("rec-2", "h-2");
    addCopy("c-3", "h-2");
    inTransaction([](sqlite::Connection& db) {
        for (const char* holding : {"h-1", "h-2"}) collection::refreshLibraryCatalogDerivedData(db, holding);
    });
    exec("UPDATE copy_search_index SET refreshed_at = 'kept', updated_at = 'kept'");
    const std::string searchRows =
        "SELECT library_catalog_id, search_text, status_text, refreshed_at, updated_at FROM copy_search_index "
        "ORDER BY library_catalog_id";
    const auto searchBefore = rows(searchRows);
    ASSERT_EQ(searchBefore.size(), 2u);

    const auto outcomes = circulation().issueCollectionCopies(kTenant, {"c-1", "c-2", "c-3"}, "", "m-1", Json::object());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].item && outcomes[2].item);
    EXPECT_EQ(refusalOf([&] { std::rethrow_exception(outcomes[1].error); }),
              "This member already has an active copy of this title. Return it before issuing another copy.");

    const std::string summary =
        "SELECT issued_count, available_count, total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = ?";
    EXPECT_EQ(*row(summary, {"h-1"}), (Json{{"issued_count", 1}, {"available_count", 1}, {"total_copies", 2}}));
    EXPECT_EQ(*row(summary, {"h-2"}), (Json{{"issued_count", 1}, {"available_count", 0}, {"total_copies", 1}}));
    EXPECT_EQ(rows(searchRows), searchBefore);
}

// A batch counts the member's loans of each title once and keeps the count as its copies are
// issued: every copy gets what issuing the copies one by one gives, including a copy that fails
// after the count (it counts nothing) and the limit reached in the middle of the batch.
TEST_F(CirculationIssueTest, ABatchRefusesTheSameCopiesAsIssuingThemOneByOne) {
    for (int i = 3; i <= 7; ++i) addCopy("c-" + std::to_string(i), "h-1");
    addTitle("rec-2", "h-2");
    addCopy("c-8", "h-2");
    addCopy("c-9", "h-2");
    exec("CREATE TRIGGER fail_c5 BEFORE INSERT ON circulation_events WHEN NEW.copy_id = 'c-5' "
         "BEGIN SELECT RAISE(ABORT, 'event store down'); END");
    auto resultOf = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const collection::CirculationValidationException& refusal) {
            return std::string("limit: ") + refusal.what();
        } catch (const std::exception& failure) {
            return std::string(failure.what());
        }
    };
    struct Case {
        Json limit;
        std::string heldBefore;  // a copy of the first title the member holds before the batch
        std::vector<std::string> copies;
        std::vector<std::string> expected;
    };
    const std::string one =
        "limit: This member already has an active copy of this title. Return it before issuing another copy.";
    const std::string two = "limit: This member has reached the active-copy limit of 2 for this title.";
    const std::vector<Case> cases = {
        {1, "", {"c-1", "c-2"}, {"issued", one}},
        {1, "", {"c-8", "c-1", "c-9", "c-2"}, {"issued", "issued", one, one}},
        {2, "c-7", {"c-5", "c-1", "c-8", "c-2", "c-9", "c-3"}, {"", "issued", "issued", two, "issued", two}},
        {"unlimited", "c-7", {"c-1", "c-2", "c-3"}, {"issued", "issued", "issued"}},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM circulation_borrowing_rules");
        saveRule({{"name", "org"}, {"conditions", {{"policyScope", "organization"}}},
                  {"borrowing", {{"sameTitleActiveCopyLimit", c.limit}}}});
        auto reset = [&] {
            exec("DELETE FROM circulation_events");
            exec("DELETE FROM circulation_transactions");
            if (!c.heldBefore.empty()) issue(c.heldBefore, "m-1");
        };
        reset();
        std::vector<std::string> batch;
        for (const auto& outcome : circulation().issueCollectionCopies(kTenant, c.copies, "", "m-1", Json::object())) {
            batch.push_back(outcome.item ? "issued" : resultOf(outcome.error));
        }
        reset();
        std::vector<std::string> single;
        for (const auto& copy : c.copies) {
            try {
                issue(copy, "m-1");
                single.push_back("issued");
            } catch (...) {
                single.push_back(resultOf(std::current_exception()));
            }
        }
        EXPECT_EQ(batch, single) << c.limit.dump();
        ASSERT_EQ(batch.size(), c.expected.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (c.expected[i].empty()) {
                EXPECT_NE(batch[i].find("event store down"), std::string::npos) << batch[i];
            } else {
                EXPECT_EQ(batch[i], c.expected[i]) << c.limit.dump() << " copy " << c.copies[i];
            }
        }
    }
}

// The notifications of a batch are queued in one step; their rows are the rows single issues
// queue, and a refused copy queues none.
TEST_F(CirculationIssueTest, ABatchQueuesTheNotificationRowsOfSingleIssues) {
    addTitle("rec-2", "h-2");
    addCopy("c-3", "h-2");
    exec("UPDATE members SET email = 'ada.lovelace@example.org', phone = '+8801711000001' WHERE id = 'm-1'");
    store().notifications().saveNotificationRulesData(
        kTenant, {{"item_issued", "email", true, std::string(kTenant) + ":item_issued:email"},
                  {"item_issued", "sms", true, std::string(kTenant) + ":item_issued:sms"}},
        std::nullopt);
    // A text that named the loan's stored due time would differ between the two runs.
    const std::string deliveries =
        "SELECT t.copy_id, d.event_key, d.channel, d.status, d.library_id, d.member_id, d.member_name, "
        "d.member_number, d.template_id, d.recipient_masked, d.rendered_subject, "
        "replace(d.rendered_body, t.due_at, '{due}') AS rendered_body, d.billable_units, "
        "d.attempts, d.failure_reason, d.created_at = d.next_attempt_at AS one_stamp "
        "FROM local_notification_deliveries d JOIN circulation_transactions t ON d.dedupe_key = 'item_issued:' || t.id "
        "ORDER BY d.rowid";
    const std::vector<std::string> copies = {"c-1", "c-2", "c-3"};
    auto reset = [&] {
        exec("DELETE FROM local_notification_deliveries");
        exec("DELETE FROM circulation_events");
        exec("DELETE FROM circulation_transactions");
    };
    circulation().issueCollectionCopies(kTenant, copies, "", "m-1", Json::object());
    const auto batch = rows(deliveries);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM local_notification_deliveries"), 4) << "c-2 is refused";
    reset();
    for (const auto& copy : copies) refusalOf([&] { issue(copy, "m-1"); });
    EXPECT_EQ(rows(deliveries), batch);
    ASSERT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch[0]["copy_id"], "c-1");
    EXPECT_EQ(batch[0]["status"], "queued");
    EXPECT_EQ(batch[3]["copy_id"], "c-3");
    EXPECT_EQ(batch[3]["channel"], "sms");
    // Members read the due date in the organization's format (here in UTC), not the stored time.
    const std::string due = rows("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-3'")[0]["due_at"];
    const std::string body = batch[3]["rendered_body"];
    EXPECT_NE(body.find(due.substr(8, 2) + "/" + due.substr(5, 2) + "/" + due.substr(0, 4)), std::string::npos) << body;
}

TEST_F(CirculationIssueTest, AnIssueThatFailsPartWayLeavesNothing) {
    reserve("c-1", "m-1");
    expectNoPartialRows({"circulation_transactions", "circulation_events", "visitor_visits", "visitor_visit_activities",
                         "library_catalog_copy_summary"},
                        [&] { issue("c-1", "m-1"); });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
