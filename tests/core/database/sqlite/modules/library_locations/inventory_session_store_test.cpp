#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/sqlite/modules/library_locations/location_store_seed.h"
#include "core/utils/text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LocationStoreTest;
using Json = nlohmann::ordered_json;

// Shelves A-1 and B-2: on A-1 an available copy, a copy on loan, a withdrawn and a deleted one;
// on B-2 one available copy.
class InventorySessionStoreTest : public LocationStoreTest {
protected:
    InventorySessionStoreTest() {
        createLocation("A-1");
        createLocation("B-2");
        shelvedCopy("a1", "A-1", {.barcode = "BC-a1"});
        shelvedCopy("a2", "a-1 ");
        addLoan("h-a2", "a2");
        shelvedCopy("a3", "A-1", {.status = "Withdrawn"});
        shelvedCopy("a4", "A-1", {.deletedAt = "2026-02-01T00:00:00Z"});
        shelvedCopy("b1", "B-2");
    }

    Json start(const Json& codes, const std::string& name = "Spring check") {
        return locations().createInventorySessionRow(
            {{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", name}, {"location_codes", codes}});
    }
    Json scan(const Json& session, const std::string& identifier, const std::string& shelf = "",
              const std::string& method = "scan") {
        return locations().scanInventorySessionItem(kTenant, kLibrary, session["id"], identifier, method, shelf);
    }
    Json session(const Json& started) {
        return locations().getInventorySessionDetail(kTenant, kLibrary, started["id"], "", 1, 25, "all", "")["session"];
    }
    Json itemOf(const Json& started, const std::string& copyId) {
        const Json detail = locations().getInventorySessionDetail(kTenant, kLibrary, started["id"], "", 1, 100, "all", "");
        for (const auto& item : detail["items"]) {
            if (item["copyId"] == copyId) return item;
        }
        return nullptr;
    }
    Json resolve(const Json& started, const Json& item, const std::string& action) {
        return locations().resolveInventorySessionItem(kTenant, kLibrary, started["id"], item["id"], action, "");
    }
};

}  // namespace

TEST_F(InventorySessionStoreTest, StartingSnapshotsTheLiveCopiesOfTheChosenShelves) {
    const Json started = start(Json::array({" a-1 ", "A-1"}));
    EXPECT_EQ(started["locationCodes"], Json::array({"A-1"}));
    EXPECT_EQ(started["locationCode"], "A-1");
    EXPECT_EQ(started["status"], "active");
    EXPECT_EQ(started["expectedCount"], 2);
    EXPECT_EQ(started["inCirculationCount"], 1);
    EXPECT_EQ(itemOf(started, "a1")["result"], "pending");
    EXPECT_EQ(itemOf(started, "a1")["identifier"], "ACC-a1");
    EXPECT_EQ(itemOf(started, "a1")["title"], "Title a1");
    EXPECT_EQ(itemOf(started, "a2")["result"], "in_circulation");
    EXPECT_EQ(itemOf(started, "a2")["expectedLocation"], "a-1 ");
    EXPECT_TRUE(itemOf(started, "a3").is_null());
    EXPECT_TRUE(itemOf(started, "a4").is_null());
    EXPECT_EQ(audits("inventory_session"), 1);
}

TEST_F(InventorySessionStoreTest, StartingIsRefusedForBadScopesAndOverlappingOpenChecks) {
    const std::vector<std::pair<Json, std::string>> refusals = {
        {{{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", " "}, {"all_locations", true}},
         "Shelf location and session name are required."},
        {{{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", "N"}, {"location_codes", {"Z-9"}}},
         "Choose existing shelf locations."},
        {{{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", "N"}, {"location_codes", Json::array()}},
         "Choose at least one shelf location."},
        {{{"tenant_id", kTenant}, {"library_id", "L-empty"}, {"name", "N"}, {"all_locations", true},
          {"location_codes", {"A-1"}}},
         "Choose at least one shelf location."},
    };
    for (const auto& [values, sentence] : refusals) {
        EXPECT_EQ(errorOf([&] { locations().createInventorySessionRow(values); }), sentence) << values.dump();
    }
    const Json first = start(Json::array({"A-1"}));
    EXPECT_EQ(errorOf([&] { start(Json::array({"B-2", "a-1"})); }),
              "A selected shelf already has an open stock check. Continue that check first.");
    EXPECT_EQ(start(Json::array({"B-2"}))["expectedCount"], 1);
    locations().completeInventorySessionRow(kTenant, kLibrary, first["id"]);
    EXPECT_EQ(start(Json::array({"A-1"}))["expectedCount"], 2);
    EXPECT_EQ(count("inventory_sessions"), 3);
}

TEST_F(InventorySessionStoreTest, VerificationRecordsEachCopyOnceAndUnknownTextsOnce) {
    const Json started = start(Json::array({"A-1"}));
    const long long auditsBefore = audits("inventory_session_item");

    const Json found = scan(started, "  BC-a1 ");
    EXPECT_EQ(found["duplicate"], false);
    EXPECT_EQ(found["item"]["result"], "found");
    EXPECT_EQ(found["item"]["observedLocation"], "A-1");
    const Json again = scan(started, "ACC-a1");
    EXPECT_EQ(again["duplicate"], true);
    EXPECT_EQ(again["item"], found["item"]);

    EXPECT_EQ(scan(started, "acc-a1")["item"]["result"], "unknown");
    EXPECT_EQ(scan(started, "acc-a1")["duplicate"], true);

    const Json withdrawn = scan(started, "ACC-a3", "a-1");
    EXPECT_EQ(withdrawn["item"]["result"], "found");
    EXPECT_EQ(withdrawn["item"]["expectedInSession"], false);
    const Json counts = session(started);
    EXPECT_EQ(counts["expectedCount"], 2);
    EXPECT_EQ(counts["foundCount"], 2);
    EXPECT_EQ(counts["unknownCount"], 1);
    EXPECT_EQ(counts["scannedCount"], 3);
    EXPECT_EQ(audits("inventory_session_item") - auditsBefore, 3);
}

TEST_F(InventorySessionStoreTest, TheShelfIdentifierAndMethodAreChecked) {
    const Json two = start(Json::array({"A-1", "B-2"}));
    shelvedCopy("x1", "B-2", {.accession = "DUP"});
    shelvedCopy("x2", "B-2", {.barcode = "DUP"});
    const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
        {[&] { scan(two, "ACC-a1"); }, "Choose the shelf you are checking."},
        {[&] { scan(two, "ACC-a1", "C-3"); }, "Choose the shelf you are checking."},
        {[&] { scan(two, "  "); }, "Scan an item identifier."},
        {[&] { scan(two, "ACC-a1", "A-1", "rfid"); }, "Unsupported verification method."},
        {[&] { scan(two, "DUP", "B-2"); }, "This identifier matches multiple copies. Use a unique accession number."},
        {[&] { locations().scanInventorySessionItem(kTenant, kLibrary, "nope", "ACC-a1", "scan", "A-1"); },
         "This inventory session is no longer active."},
    };
    for (const auto& [action, sentence] : refusals) EXPECT_EQ(errorOf(action), sentence);

    // Found on the wrong shelf of the scope, and by hand: verified but not scanned.
    EXPECT_EQ(scan(two, "ACC-a1", "b-2")["item"]["result"], "misplaced");
    const Json manual = scan(two, "ACC-b1", "B-2", "manual");
    EXPECT_EQ(manual["item"]["result"], "found");
    EXPECT_TRUE(manual["item"]["scannedAt"].is_null());
    EXPECT_FALSE(manual["item"]["verifiedAt"].is_null());
    const Json counts = session(two);
    EXPECT_EQ(counts["misplacedCount"], 1);
    EXPECT_EQ(counts["foundCount"], 1);
    EXPECT_EQ(counts["scannedCount"], 1);
}

TEST_F(InventorySessionStoreTest, CompletionDecidesUnverifiedCopiesByTheirLoansNow) {
    shelvedCopy("a5", "A-1");
    const Json started = start(Json::array({"A-1"}));
    // a2 came back unverified; a5 went out meanwhile.
    exec("UPDATE circulation_transactions SET closed_at = '2026-03-01T00:00:00Z' WHERE copy_id = 'a2'");
    addLoan("h-a5", "a5", "renewal", "renewed");
    const Json completed = locations().completeInventorySessionRow(kTenant, kLibrary, started["id"]);
    EXPECT_EQ(completed["status"], "completed");
    EXPECT_FALSE(completed["completedAt"].is_null());
    EXPECT_EQ(itemOf(started, "a1")["result"], "missing");
    EXPECT_EQ(itemOf(started, "a2")["result"], "missing");
    EXPECT_EQ(itemOf(started, "a5")["result"], "in_circulation");
    EXPECT_EQ(completed["missingCount"], 2);
    EXPECT_EQ(completed["inCirculationCount"], 1);
    EXPECT_EQ(errorOf([&] { locations().completeInventorySessionRow(kTenant, kLibrary, started["id"]); }),
              "This inventory session is no longer active.");
    EXPECT_EQ(errorOf([&] { scan(started, "ACC-a1"); }), "This inventory session is no longer active.");
}

TEST_F(InventorySessionStoreTest, ResolvingChangesTheCopyAndTheListsThatShowIt) {
    shelvedCopy("lost", "A-1", {.status = "Lost"});
    shelvedCopy("damaged", "A-1", {.status = "Damaged"});
    exec("UPDATE copies SET copy_metadata_json = '{\"shelfLocation\":\"B-2\"}' WHERE id = 'b1'");
    const Json started = start(Json::array({"A-1", "B-2"}));
    scan(started, "ACC-b1", "A-1");
    const Json unknown = scan(started, "NO-SUCH", "A-1")["item"];
    refresh("h-lost");
    refresh("h-b1");

    EXPECT_EQ(resolve(started, itemOf(started, "lost"), "mark_found")["resolution"], "mark_found");
    EXPECT_EQ(copyText("lost", "status"), "available");
    EXPECT_EQ(summaryRow("h-lost")->at("available_count"), 1);
    resolve(started, itemOf(started, "damaged"), "mark_found");
    EXPECT_EQ(copyText("damaged", "status"), "Damaged");

    const Json moved = resolve(started, itemOf(started, "b1"), "move_here");
    EXPECT_EQ(moved["result"], "misplaced");
    EXPECT_EQ(copyText("b1", "shelf_location"), "A-1");
    EXPECT_EQ(Json::parse(copyText("b1", "copy_metadata_json"))["shelfLocation"], "A-1");
    EXPECT_EQ(indexRow("h-b1")->at("shelf_text"), "A-1");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'inventory_reconciled'"), 2);

    const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
        {[&] { resolve(started, unknown, "move_here"); }, "This unknown identifier cannot update an item record."},
        {[&] { resolve(started, itemOf(started, "a2"), "mark_missing"); },
         "An item with an active loan cannot be marked missing or moved by stock verification."},
        {[&] { resolve(started, itemOf(started, "a1"), "move_here"); },
         "Verify the physical shelf before moving this copy."},
        {[&] { resolve(started, itemOf(started, "a1"), "delete"); }, "Unsupported inventory action."},
        {[&] { resolve(started, Json{{"id", "nope"}}, "ignore"); }, "Inventory discrepancy not found."},
    };
    for (const auto& [action, sentence] : refusals) EXPECT_EQ(errorOf(action), sentence);
    EXPECT_EQ(resolve(started, unknown, "ignore")["resolution"], "ignore");

    locations().completeInventorySessionRow(kTenant, kLibrary, started["id"]);
    const Json accepted = resolve(started, itemOf(started, "a1"), "accept_location");
    EXPECT_EQ(accepted["resolution"], "accept_location");
    EXPECT_EQ(accepted["result"], "missing");
}

TEST_F(InventorySessionStoreTest, DetailAndSessionPagesFilterAndClamp) {
    const Json started = start(Json::array({"A-1", "B-2"}));
    scan(started, "ACC-b1", "B-2");
    scan(started, "ACC-a1", "A-1", "manual");
    const auto detail = [&](const std::string& location, const std::string& result, long long perPage = 25) {
        return locations().getInventorySessionDetail(kTenant, kLibrary, started["id"], location, 1, perPage, result, "");
    };
    struct Case {
        std::string location, result;
        long long total;
    };
    for (const Case& c : std::vector<Case>{{"", "all", 3}, {"", "scanned", 1}, {"", "in_circulation", 1},
                                           {"", "found", 2}, {" b-2 ", "all", 1}, {"A-1", "pending", 0}}) {
        EXPECT_EQ(detail(c.location, c.result)["pagination"]["total"], c.total) << c.location << "/" << c.result;
    }
    EXPECT_EQ(detail("", "all", 5)["pagination"]["perPage"], 10);
    EXPECT_EQ(detail("", "all", 500)["pagination"]["perPage"], 100);
    EXPECT_EQ(detail("", "missing")["pagination"]["pages"], 1);
    const Json summary = detail("B-2", "all")["summary"];
    EXPECT_EQ(summary["expectedCount"], 1);
    EXPECT_EQ(summary["scannedCount"], 1);
    EXPECT_EQ(summary["foundCount"], 1);
    EXPECT_EQ(summary["inCirculationCount"], 0);
    EXPECT_EQ(errorOf([&] {
                  locations().getInventorySessionDetail(kTenant, kLibrary, "nope", "", 1, 25, "all", "");
              }),
              "Inventory session not found.");

    const Json sessions = locations().getInventorySessionPage(kTenant, kLibrary, 0, "active");
    EXPECT_EQ(sessions["pagination"], (Json{{"page", 1}, {"pages", 1}, {"total", 1}}));
    EXPECT_EQ(locations().getInventorySessionPage(kTenant, kLibrary, 1, "completed")["sessions"].size(), 0u);
    EXPECT_THROW(locations().getInventorySessionPage(kTenant, kLibrary, 1, "open"), std::invalid_argument);
}

// The shelf sums and the list order as the items themselves give them, folding each item's
// codes at read time: what the stored keys, the kept counters and the ordering index must match.
TEST_F(InventorySessionStoreTest, ShelfSumsAndListOrderMatchTheItemsThemselves) {
    // Twelve more copies on A-1, some written " a-1", with identifiers differing in case.
    for (int i = 0; i < 12; ++i) {
        shelvedCopy("m" + std::to_string(i), i % 3 == 0 ? " a-1" : "A-1",
                    {.accession = (i % 2 ? "acc-m" : "ACC-M") + std::to_string(i)});
    }
    const Json started = start(Json::array({"A-1", "B-2"}));
    scan(started, "ACC-a1", "A-1");
    scan(started, "ACC-a1", "A-1");           // duplicate
    scan(started, "ACC-b1", " a-1 ");         // misplaced: expected on B-2, seen on A-1
    scan(started, "ACC-a3", "B-2");           // withdrawn, not expected, seen on B-2
    scan(started, "NO-SUCH", "B-2");          // unknown
    scan(started, "NO-SUCH", "B-2");          // unknown again
    scan(started, "ACC-M4", "A-1", "manual");
    scan(started, "acc-m3", "B-2");           // misplaced the other way
    const auto reference = [&](const std::string& location) {
        const std::string either = "(LOWER(TRIM(COALESCE(expected_location, ''))) = ?1 OR "
                                   "LOWER(TRIM(COALESCE(observed_location, ''))) = ?1 OR ?1 = '')";
        return *row("SELECT SUM(expected_in_session = 1 AND (LOWER(TRIM(COALESCE(expected_location, ''))) = ?1 OR "
                    "?1 = '')) AS expectedCount, SUM(scanned_at IS NOT NULL AND scanned_at <> '' AND "
                    "(LOWER(TRIM(COALESCE(observed_location, ''))) = ?1 OR ?1 = '')) AS scannedCount, "
                    "SUM(result = 'found' AND " + either + ") AS foundCount, "
                    "SUM(result = 'missing' AND " + either + ") AS missingCount, "
                    "SUM(result = 'misplaced' AND " + either + ") AS misplacedCount, "
                    "SUM(result = 'unknown' AND " + either + ") AS unknownCount, "
                    "SUM(in_circulation = 1 AND " + either + ") AS inCirculationCount "
                    "FROM inventory_session_items WHERE session_id = ?2",
                    {location, started["id"].get<std::string>()});
    };
    const auto referenceOrder = [&](const std::string& location, const std::string& result) {
        std::string where = " WHERE session_id = ?2 AND (LOWER(TRIM(COALESCE(expected_location, ''))) = ?1 OR "
                            "LOWER(TRIM(COALESCE(observed_location, ''))) = ?1 OR ?1 = '')";
        if (result != "all") where += " AND result = ?3";
        Json ids = Json::array();
        store().withConnection([&](sqlite::Connection& db) {
            sqlite::Params params{location, started["id"].get<std::string>()};
            if (result != "all") params.emplace_back(result);
            for (const auto& item : db.query("SELECT id FROM inventory_session_items" + where +
                                                 " ORDER BY CASE result WHEN 'unknown' THEN 0 WHEN 'missing' THEN 1 "
                                                 "WHEN 'misplaced' THEN 2 WHEN 'pending' THEN 3 ELSE 4 END, "
                                                 "identifier COLLATE NOCASE, id",
                                             params)) {
                ids.push_back(item["id"]);
            }
        });
        return ids;
    };
    const auto listed = [&](const std::string& location, const std::string& result) {
        Json ids = Json::array();
        for (long long page = 1;; ++page) {
            const Json detail = locations().getInventorySessionDetail(kTenant, kLibrary, started["id"], location, page,
                                                                      10, result, "");
            for (const auto& item : detail["items"]) ids.push_back(item["id"]);
            if (page >= detail["pagination"]["pages"].get<long long>()) break;
        }
        return ids;
    };
    const auto key = [](const std::string& code) { return toLowerAscii(trim(code)); };
    for (const bool completed : {false, true}) {
        if (completed) locations().completeInventorySessionRow(kTenant, kLibrary, started["id"]);
        for (const std::string location : {"", "A-1", " b-2 ", "C-3"}) {
            const Json summary =
                locations().getInventorySessionDetail(kTenant, kLibrary, started["id"], location, 1, 10, "all", "")["summary"];
            // Held in a variable: a range over items() of a temporary would outlive the temporary.
            const Json expected = reference(key(location));
            for (const auto& [name, value] : expected.items()) {
                EXPECT_EQ(summary.at(name), value.is_null() ? Json(0) : value) << name << " at '" << location << "'";
            }
            for (const std::string result : {"all", "found", "misplaced", "pending", "missing"}) {
                EXPECT_EQ(listed(location, result), referenceOrder(key(location), result))
                    << result << " at '" << location << "'";
            }
        }
    }
    EXPECT_GT(referenceOrder("a-1", "all").size(), 10u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
