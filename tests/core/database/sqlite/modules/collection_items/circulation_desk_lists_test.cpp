#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/errors/errors.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using collection::CirculationListQuery;
using std::chrono::hours;

class CirculationDeskListsTest : public CirculationStoreTest {
protected:
    CirculationDeskListsTest() {
        exec("INSERT OR IGNORE INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Main'), ('L2', ?, 'Branch')",
             {kTenant, kTenant});
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1", kLibrary, {.accession = "A-1", .barcode = "BAR-1"});
        addTitle("rec-2", "h-2", "L2");
        addCopy("c-2", "h-2", "L2", {.accession = "A-2"});
        addTitle("rec-3", "h-3");
        addCopy("c-3", "h-3", kLibrary, {.metadata = Json{{"price", "1,250.50"}}});
        addMember("m-1", {.libraries = {"L1", "L2"}});
        addMember("m-2", {.libraries = {"L1", "L2"}});
        exec("UPDATE members SET full_name = 'Grace Hopper', email = 'grace@example.org' WHERE id = 'm-2'");
        loan1 = issue("c-1", "m-1");
        loan2 = issue("c-2", "m-2");
    }

    Json list(CirculationListQuery query = {}) { return circulation().listCirculationManagerRows(kTenant, query); }
    static std::vector<std::string> copies(const Json& page) {
        std::vector<std::string> ids;
        for (const auto& item : page["items"]) ids.push_back(item["copyId"].get<std::string>());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void setDue(const Json& row, std::chrono::system_clock::time_point due) {
        exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
             {collection::circulationTimeText(due), row["id"].get<std::string>()});
    }

    Json loan1;
    Json loan2;
};

}  // namespace

TEST_F(CirculationDeskListsTest, ViewsSmartListsAndTheRowForm) {
    setDue(loan1, std::chrono::system_clock::now() - hours(50));
    giveBack(loan2);
    const Json held = reserve("c-1", "m-2");

    EXPECT_EQ(copies(list()), std::vector<std::string>{"c-1"}) << "open loans by default";
    EXPECT_EQ(list({.view = "dashboard"})["total"], 3);
    EXPECT_EQ(list({.view = "reservations"})["items"][0]["id"], held["id"]);
    EXPECT_EQ(list({.view = "reservations", .smartList = "active_loans"})["total"], 0);
    EXPECT_EQ(copies(list({.view = "all", .smartList = "overdue"})), std::vector<std::string>{"c-1"});
    EXPECT_EQ(copies(list({.view = "all", .smartList = "recently_returned"})), std::vector<std::string>{"c-2"});
    EXPECT_EQ(copies(list({.view = "exceptions"})), std::vector<std::string>{"c-1"});

    const Json row = list()["items"][0];
    EXPECT_EQ(row["status"], "overdue");
    EXPECT_EQ(row["storedStatus"], "issued");
    EXPECT_GE(row["overdueDays"].get<int>(), 2);
    EXPECT_EQ(row["dueStatus"], "overdue");
    EXPECT_EQ(row["title"], "Title rec-1");
    EXPECT_EQ(row["barcode"], "BAR-1");
    EXPECT_EQ(row["materialType"], "book");
    EXPECT_EQ(list({.view = "all", .smartList = "recently_returned"})["items"][0]["status"], "returned");

    EXPECT_EQ(list({.limit = 0})["limit"], 1);
    EXPECT_EQ(list({.limit = 1000})["limit"], 500);
    EXPECT_EQ(list({.offset = -5})["offset"], 0);
}

TEST_F(CirculationDeskListsTest, SearchEscapesTheTextAndHonoursTheField) {
    const auto found = [&](const std::string& text, const std::string& field, const std::string& match) {
        return copies(list({.view = "all", .search = text, .searchField = field, .searchMatch = match}));
    };
    EXPECT_EQ(found("GRACE", "member", "starts"), std::vector<std::string>{"c-2"});
    EXPECT_EQ(found("hopper", "member", "starts"), std::vector<std::string>{});
    EXPECT_EQ(found("A-1", "accession", "exact"), std::vector<std::string>{"c-1"});
    EXPECT_EQ(found("A-1", "member", "exact"), std::vector<std::string>{});
    EXPECT_EQ(found("rec-2", "title", ""), std::vector<std::string>{"c-2"});
    EXPECT_EQ(found("%", "", ""), std::vector<std::string>{}) << "a wildcard typed by the user is plain text";
    EXPECT_EQ(found("A_1", "", ""), std::vector<std::string>{});
    // Pasted pages and NULs end in an answer, never in the engine's "pattern too complex".
    for (const std::string& text : {std::string(50'000, 'x'), std::string(1'000'000, '%'), std::string("A-1\0", 4)}) {
        EXPECT_EQ(found(text, "", "").size(), text.size() == 4 ? 1u : 0u) << text.size();
    }
}

// A search narrowed through the member, holding or copy-identifier indexes finds what the plain
// test of every loan finds, in every mode, also after the texts change.
TEST_F(CirculationDeskListsTest, NarrowedSearchesFindWhatThePlainTestFinds) {
    exec("UPDATE members SET library_card_number = 'CARD-77', phone = '+8801711000222' WHERE id = 'm-2'");
    exec("UPDATE copies SET shelf_location = 'Stack 4', rfid_uid = 'RF-31' WHERE id = 'c-2'");
    setDue(loan1, std::chrono::system_clock::now() - hours(50));
    const auto plain = [&](const std::string& text, const std::string& field, const std::string& match) {
        // The same test on every loan, without the indexes' help.
        const std::string escaped = sqlite::escapeLike(text);
        const std::string pattern = match == "exact" ? escaped : match == "starts" ? escaped + "%" : "%" + escaped + "%";
        std::string columns = field == "member" ? "m.full_name, m.library_card_number, m.email, m.phone"
                              : field == "title" ? "c.primary_title, c.subtitle"
                              : field == "barcode" ? "cp.barcode, cp.qr_code"
                              : field == "accession" ? "cp.accession_number"
                                                     : "m.full_name, m.library_card_number, m.email, m.phone, "
                                                       "c.primary_title, c.subtitle, cp.accession_number, cp.barcode, "
                                                       "cp.qr_code, cp.rfid_uid, cp.shelf_location";
        std::string test;
        for (std::size_t at = 0; at <= columns.size();) {
            const auto end = std::min(columns.find(", ", at), columns.size());
            test += (test.empty() ? "" : " OR ") + columns.substr(at, end - at) + " LIKE ? ESCAPE '\\'";
            at = end + 2;
        }
        sqlite::Params params;
        for (auto i = std::count(test.begin(), test.end(), '?'); i > 0; --i) params.emplace_back(pattern);
        std::vector<std::string> ids;
        for (const auto& row : rows("SELECT ct.copy_id FROM circulation_transactions ct LEFT JOIN copies cp ON cp.id = "
                                    "ct.copy_id LEFT JOIN library_catalogs lc ON lc.id = ct.library_catalog_id LEFT "
                                    "JOIN catalogs c ON c.id = lc.catalog_id LEFT JOIN members m ON m.id = ct.member_id "
                                    "WHERE " + test + " ORDER BY ct.copy_id",
                                    params)) {
            ids.push_back(row["copy_id"].get<std::string>());
        }
        return ids;
    };
    const auto check = [&](const std::string& when) {
        for (const auto& [text, field, match] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"race", "member", ""}, {"GRACE", "member", "starts"}, {"grace hopper", "member", "exact"},
                 {"ard-7", "member", ""}, {"1711", "member", ""}, {"@EXAMPLE", "member", ""}, {"ra", "member", ""},
                 {"e rec-", "title", ""}, {"title rec-2", "title", "exact"}, {"re", "title", ""},
                 {"bar-1", "barcode", "exact"}, {"a-2", "accession", "exact"}, {"a-", "accession", ""},
                 {"gr%", "member", ""}, {"a_1", "accession", "exact"},
                 // Every field: members, titles and copies each find their own loans.
                 {"race", "", ""}, {"1711", "", ""}, {"rec-2", "", ""}, {"a-", "", ""}, {"ack 4", "", ""},
                 {"f-3", "", ""}, {"bar-1", "", "exact"}, {"stack", "", "starts"}, {"ra", "", ""}, {"e_r", "", ""}}) {
            const auto expected = plain(text, field, match);
            const Json page = list({.view = "all", .search = text, .searchField = field, .searchMatch = match});
            EXPECT_EQ(copies(page), expected) << when << ": " << field << " " << match << " '" << text << "'";
            EXPECT_EQ(page["total"], expected.size()) << when << ": " << field << " '" << text << "'";
            // A later page of one: the next loan in the same order, or none past the end; the same count.
            const Json next = list(
                {.view = "all", .search = text, .searchField = field, .searchMatch = match, .limit = 1, .offset = 1});
            EXPECT_EQ(next["total"], expected.size()) << when << ": next page '" << text << "'";
            ASSERT_EQ(next["items"].size(), expected.size() > 1 ? 1u : 0u) << when << ": next page '" << text << "'";
            if (expected.size() > 1) EXPECT_EQ(next["items"][0]["id"], page["items"][1]["id"]);
            // The exceptions (here the overdue loan) searched find the same loans among theirs.
            const auto held = copies(list({.view = "exceptions", .limit = 500}));
            std::vector<std::string> inHeld;
            std::set_intersection(expected.begin(), expected.end(), held.begin(), held.end(),
                                  std::back_inserter(inHeld));
            EXPECT_EQ(copies(list({.view = "exceptions", .search = text, .searchField = field, .searchMatch = match})),
                      inHeld)
                << when << ": exceptions " << field << " " << match << " '" << text << "'";
        }
    };
    check("as written");
    exec("UPDATE members SET full_name = 'Ada Lovelace', library_card_number = 'X-1' WHERE id = 'm-2'");
    exec("UPDATE members SET full_name = 'Grace Brewster' WHERE id = 'm-1'");
    exec("UPDATE copies SET barcode = 'BAR-9' WHERE id = 'c-1'");
    check("after renames");
    // A loan's copy deleted since keeps its texts on the loan's row.
    exec("UPDATE copies SET deleted_at = '2026-01-02T00:00:00.000Z', shelf_location = 'Stack 9' WHERE id = 'c-1'");
    check("after a copy is deleted");
}

// The records lists read loans through indexes at any size: no page, count or search of the open
// loans, the exceptions or a narrowed search walks every loan, on a store without statistics.
TEST_F(CirculationDeskListsTest, RecordsListsReadNoLoanTableScan) {
    const Json lost = issue("c-3", "m-1");
    circulation().markCollectionLoanLost(kTenant, lost["id"], Json::object());
    // Dropping the figures changes the schema, so the planner reads the (now absent) figures again.
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    exec("DROP TABLE IF EXISTS sqlite_stat4");
    std::vector<std::string> statements;
    {
        const testing::StatementTrace trace(store());
        for (const CirculationListQuery& query : std::vector<CirculationListQuery>{
                 {}, {.offset = 25}, {.view = "exceptions"}, {.view = "reservations"},
                 {.search = "grace", .searchField = "member"}, {.view = "exceptions", .search = "grace"},
                 {.view = "exceptions", .search = "hopper", .searchField = "member"},
                 {.view = "all", .search = "BAR-1", .searchField = "barcode", .searchMatch = "exact"},
                 {.view = "all", .search = "grace", .searchField = "member", .searchMatch = "starts"},
                 {.view = "all", .search = "Title rec", .searchField = "title"}}) {
            list(query);
        }
        statements = trace.statements();
    }
    ASSERT_GE(statements.size(), 20u);
    EXPECT_EQ(testing::wholeTableScans(store(), statements, {"circulation_transactions"}), std::vector<std::string>{});
    EXPECT_EQ(copies(list({.view = "exceptions"})), (std::vector<std::string>{"c-3"}));
}

// Every text of the list query takes any pasted text and answers: an unknown view, list, status or
// field is a filter that matches nothing or is ignored, never an engine error or a crash.
TEST_F(CirculationDeskListsTest, EveryTextOfTheQueryTakesPastedText) {
    using Field = std::optional<std::string> CirculationListQuery::*;
    const std::vector<std::pair<const char*, Field>> fields{
        {"library", &CirculationListQuery::libraryId}, {"view", &CirculationListQuery::view},
        {"smart list", &CirculationListQuery::smartList}, {"status", &CirculationListQuery::status},
        {"material type", &CirculationListQuery::materialType}, {"search", &CirculationListQuery::search},
        {"search field", &CirculationListQuery::searchField}, {"search match", &CirculationListQuery::searchMatch},
    };
    for (const auto& input : testing::longInputs()) {
        for (const auto& [name, field] : fields) {
            CirculationListQuery query;
            query.view = "all";
            query.*field = input.text;
            std::string outcome = "ok";
            try {
                const Json page = list(query);
                if (!page["items"].is_array()) outcome = "no items";
            } catch (const StateError&) {
                // a plain refusal is a clean answer too
            } catch (const std::exception& error) {
                outcome = error.what();
            }
            EXPECT_EQ(outcome, "ok") << name << " with " << input.name;
        }
        // The desk's lookups and its history take the same texts.
        const auto clean = [](auto&& call) {
            try {
                call();
            } catch (const StateError&) {
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
            return std::string("ok");
        };
        EXPECT_EQ(clean([&] { circulation().lookupCirculationCopies(kTenant, input.text, "issue", "", 10); }), "ok")
            << input.name;
        EXPECT_EQ(clean([&] { circulation().lookupCirculationCopies(kTenant, "A-1", input.text, input.text, 10); }), "ok")
            << input.name;
        EXPECT_EQ(clean([&] { circulation().lookupCirculationMembers(kTenant, input.text, "", 10); }), "ok") << input.name;
        collection::CirculationEventFilters filters;
        filters.eventType = input.text;
        filters.memberId = input.text;
        EXPECT_EQ(clean([&] { circulation().listCollectionCirculationEvents(kTenant, filters, 50, 0, input.text); }), "ok")
            << input.name;
    }
}

TEST_F(CirculationDeskListsTest, LostRowsCarryTheSettlementSuggestions) {
    const Json loan = issue("c-3", "m-1");
    circulation().markCollectionLoanLost(kTenant, loan["id"], Json::object());
    const Json page = list({.view = "all", .smartList = "attention"});
    ASSERT_EQ(copies(page), std::vector<std::string>{"c-3"});
    EXPECT_EQ(page["items"][0]["replacementCostSuggestion"], 1250.5);
    EXPECT_EQ(page["items"][0]["effectiveOverdueFine"], 0);
}

TEST_F(CirculationDeskListsTest, ARestrictedActorSeesOnlyItsLibraries) {
    store().setCurrentActorContext(false, {"L1"}, std::string("desk"), std::vector<std::string>{});
    EXPECT_EQ(copies(list({.view = "all"})), std::vector<std::string>{"c-1"});
    EXPECT_EQ(copies(list({.libraryId = "L2", .view = "all"})).size(), 0u);
    EXPECT_EQ(circulation().getOverdueReminderSources(kTenant, {loan1["id"], loan2["id"], " "}).size(), 1u);
    store().setCurrentActorContext(false, {}, std::string("desk"), std::vector<std::string>{});
    EXPECT_TRUE(circulation().getOverdueReminderSources(kTenant, {loan1["id"]}).empty());
}

TEST_F(CirculationDeskListsTest, TheSummaryCountsAndExpiresPassedPickups) {
    addCopy("c-4", "h-1");
    addMember("m-3");
    addMember("m-4");
    const Json blocker = issue("c-4", "m-3");
    const Json first = reserve("c-1", "m-2");
    const Json second = reserve("c-1", "m-4");
    exec("UPDATE circulation_transactions SET opened_at = '2026-01-01T00:00:00.000Z' WHERE id = ?",
         {first["id"].get<std::string>()});
    giveBack(loan1);  // c-1 goes to the first reservation
    ASSERT_EQ(row("SELECT status FROM circulation_transactions WHERE id = ?", {first["id"].get<std::string>()})->at("status"),
              "ready_for_pickup");
    exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
         {collection::circulationNow(store()), first["id"].get<std::string>()});
    (void)blocker;

    const Json summary = circulation().getCirculationManagerSummary(kTenant, "");
    EXPECT_EQ(row("SELECT status FROM circulation_transactions WHERE id = ?", {first["id"].get<std::string>()})->at("status"),
              "expired");
    EXPECT_EQ(eventTypes(first["id"]).back(), "expire");
    EXPECT_EQ(row("SELECT status FROM circulation_transactions WHERE id = ?", {second["id"].get<std::string>()})->at("status"),
              "ready_for_pickup");
    EXPECT_EQ(summary["activeLoans"], 2);
    EXPECT_EQ(summary["issuedToday"], 3);
    EXPECT_EQ(summary["returnedToday"], 1) << "an expired pickup is no return";
    EXPECT_EQ(summary["readyReservations"], 1);
    EXPECT_EQ(summary["finesCollectedToday"], 0);
    EXPECT_EQ(summary["totalMembers"], 4);
    EXPECT_EQ(summary["dailyTrend"].size(), 7u);
    EXPECT_EQ(summary["dailyTrend"][6]["issued"], 3);

    // The tallies' count, which the desk leaves to the background, finished.
    circulation().getCirculationManagerSummary(kTenant, "");
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    const Json branch = circulation().getCirculationManagerSummary(kTenant, "L2");
    EXPECT_EQ(branch["activeLoans"], 1);
    EXPECT_EQ(branch["totalCollection"], 1);
    EXPECT_EQ(branch["totalMembers"], 2) << "the members of the branch";
    EXPECT_EQ(circulation().getCirculationManagerSummary(" ", "").size(), 5u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
