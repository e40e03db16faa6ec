#include <gtest/gtest.h>

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using collection::CirculationListQuery;
using std::chrono::hours;

// Converted history keeps a loan's end in its status when the old record had no date: a
// "returned" loan without a return date and a "historical" one both have closed_at NULL. Beside
// them, one loan that is really open and overdue.
class ClosedByStatusLoansTest : public CirculationStoreTest {
protected:
    ClosedByStatusLoansTest() {
        addPlan("one-item", {{"borrow_limit", 1}});
        addMember("m-old", {.plan = "one-item", .libraries = {"L1"}});
        addMember("m-title", {.libraries = {"L1"}});
        addMember("m-new", {.libraries = {"L1"}});
        addMember("m-open", {.libraries = {"L1"}});
        addTitle("rec-1", "h-1");
        addCopy("c-returned", "h-1");
        addCopy("c-historical", "h-1");
        addCopy("c-spare", "h-1");
        addTitle("rec-2", "h-2");
        addCopy("c-open", "h-2");
        addTitle("rec-3", "h-3");
        addCopy("c-other", "h-3");

        const std::string pastDue = collection::circulationTimeText(std::chrono::system_clock::now() - hours(24 * 400));
        migratedLoan("old-returned", "c-returned", "m-old", "issue", "returned", pastDue);
        migratedLoan("old-historical", "c-historical", "m-title", "renewal", "historical", pastDue);
        open = issue("c-open", "m-open");
        exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
             {collection::circulationTimeText(std::chrono::system_clock::now() - hours(48)),
              open["id"].get<std::string>()});
    }

    // The row the conversion writes for an old issue that is not the copy's active loan.
    void migratedLoan(const std::string& id, const std::string& copy, const std::string& memberId,
                      const std::string& type, const std::string& status, const std::string& due) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
             "copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key, opened_at, "
             "due_at, closed_at, metadata_json, created_at, updated_at) VALUES (?, ?, ?, 'L1', ?, ?, 'h-1', ?, "
             "?, ?, NULL, '2024-01-01T00:00:00.000Z', ?, NULL, '{\"date_precision\":\"date_only\"}', "
             "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')",
             {id, id, kTenant, copy, "uuid-" + copy, memberId, type, status, due});
    }

    std::vector<std::string> deskIds(CirculationListQuery query) {
        const Json page = circulation().listCirculationManagerRows(kTenant, query);
        std::vector<std::string> ids;
        for (const auto& item : page["items"]) {
            ids.push_back(item["id"].get<std::string>());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Json open;
};

}  // namespace

TEST_F(ClosedByStatusLoansTest, DeskListsAndCountsShowOnlyTheOpenLoan) {
    const std::vector<std::string> onlyOpen{open["id"].get<std::string>()};
    const struct {
        const char* name;
        CirculationListQuery query;
    } lists[] = {
        {"open loans", {}},
        {"active loans", {.view = "all", .smartList = "active_loans"}},
        {"overdue", {.view = "all", .smartList = "overdue"}},
        {"exceptions", {.view = "exceptions"}},
    };
    for (const auto& list : lists) EXPECT_EQ(deskIds(list.query), onlyOpen) << list.name;
    const Json all = circulation().listCirculationManagerRows(kTenant, {.view = "all"});
    ASSERT_EQ(all["items"].size(), 3u) << "the history itself is still listed";
    for (const auto& item : all["items"]) {
        if (item["id"] == open["id"]) continue;
        EXPECT_EQ(item["status"], item["storedStatus"]) << item["id"] << ": shown as it was stored, never overdue";
        EXPECT_EQ(item["overdueDays"], 0) << item["id"];
    }

    const Json summary = circulation().getCirculationManagerSummary(kTenant, kLibrary);
    EXPECT_EQ(summary["activeLoans"], 1);
    EXPECT_EQ(summary["overdue"], 1);
}

TEST_F(ClosedByStatusLoansTest, TheMemberHoldsNothingAndTheCopiesCanBeLentAgain) {
    for (const char* id : {"m-old", "m-title"}) {
        const Json old = circulation().lookupCirculationMembers(kTenant, id, "", 10).at(0);
        EXPECT_EQ(old["activeLoans"], 0) << id;
        EXPECT_EQ(old["overdueItems"], 0) << id;
        EXPECT_EQ(old["activeLoanItems"], Json::array()) << id;
    }
    EXPECT_EQ(circulation().lookupCirculationMembers(kTenant, "m-open", "", 10).at(0)["activeLoans"], 1);

    // The copy desk offers a closed copy for issue and not for return.
    for (const char* uuid : {"uuid-c-returned", "uuid-c-historical"}) {
        const auto forIssue = circulation().lookupCirculationCopies(kTenant, uuid, "issue", "", 10);
        ASSERT_EQ(forIssue.size(), 1u) << uuid;
        EXPECT_EQ(forIssue[0]["status"], "available") << uuid;
        EXPECT_TRUE(forIssue[0]["borrowerMemberId"].is_null()) << uuid;
        EXPECT_TRUE(circulation().lookupCirculationCopies(kTenant, uuid, "return", "", 10).empty()) << uuid;
    }
    EXPECT_EQ(circulation().lookupCirculationCopies(kTenant, "uuid-c-open", "return", "", 10).size(), 1u);

    // Neither the one-item borrowing limit nor the one-copy-per-title limit counts the history.
    EXPECT_EQ(refusalOf([&] { issue("c-other", "m-old"); }), "(no error)");
    EXPECT_EQ(refusalOf([&] { issue("c-spare", "m-title"); }), "(no error)");
    EXPECT_EQ(refusalOf([&] { issue("c-returned", "m-new"); }), "(no error)");
    EXPECT_EQ(refusalOf([&] { issue("c-historical", "m-open"); }), "(no error)");
    EXPECT_EQ(refusalOf([&] { issue("c-open", "m-new"); }), "This copy already has an active circulation.");
    EXPECT_EQ(refusalOf([&] { giveBack(Json{{"id", "old-historical"}}); }),
              refusalOf([&] { giveBack(Json{{"id", "no-such-loan"}}); }))
        << "a loan closed by its status is not returned a second time";
}

TEST_F(ClosedByStatusLoansTest, TheCopySummaryCountsTheCopiesAvailable) {
    inTransaction([&](sqlite::Connection& db) { collection::refreshLibraryCatalogDerivedData(db, "h-1"); });
    const auto summary = row("SELECT available_count, issued_count FROM library_catalog_copy_summary "
                             "WHERE library_catalog_id = 'h-1'");
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["available_count"], 3);
    EXPECT_EQ((*summary)["issued_count"], 0);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
