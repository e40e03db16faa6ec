#include <gtest/gtest.h>

#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"

namespace shelvora::testing {
namespace {

class IllQueriesTest : public IllStoreTest {
protected:
    std::vector<std::string> column(const Json& page, const char* key) {
        std::vector<std::string> values;
        for (const auto& item : page["items"]) values.push_back(item[key].is_string() ? item[key].get<std::string>() : item[key].dump());
        return values;
    }
};

TEST_F(IllQueriesTest, PagesAreCheckedNotClamped) {
    const Json p = partner();
    for (int i = 0; i < 12; ++i) request("borrowing", p["id"]);
    const Json first = query("borrowing", {{"per_page", 10}});
    EXPECT_EQ(first["items"].size(), 10u);
    EXPECT_EQ(first["total"], 12);
    EXPECT_EQ(first["perPage"], 10);
    EXPECT_EQ(query("borrowing", {{"per_page", 10}, {"page", 2}})["items"].size(), 2u);
    EXPECT_EQ(query("borrowing")["perPage"], 25);
    for (const Json& bad : {Json{{"per_page", 9}}, Json{{"per_page", 101}}, Json{{"page", 0}}, Json{{"sort", std::string(41, 's')}},
                            Json{{"search", std::string(121, 's')}}, Json{{"date_from", "2026-01-011"}}, Json{{"date_to", "2026-02-30"}}}) {
        EXPECT_EQ(codeOf([&] { query("borrowing", bad); }), "invalid_payload") << bad.dump();
    }
}

TEST_F(IllQueriesTest, SearchIsAPrefixMatchWithWildcardsTakenLiterally) {
    const Json p = partner();
    partner("P2", {{"name", "100% Books"}});
    partner("P3", {{"name", "100 Books"}});
    partner("P4", {{"name", "1_0 Books"}});
    partner("P5", {{"name", "The 100% Books"}});
    EXPECT_EQ(column(query("partners", {{"search", "100%"}, {"sort", "name"}}), "name"), std::vector<std::string>{"100% Books"});
    EXPECT_EQ(column(query("partners", {{"search", "1_0"}}), "name"), std::vector<std::string>{"1_0 Books"});
    EXPECT_EQ(query("partners", {{"search", "Books"}})["total"], 0) << "never a match in the middle";

    clock->advance(std::chrono::milliseconds(5));
    const Json made = request("borrowing", p["id"]);
    const std::string number = made["request_number"];
    EXPECT_EQ(number, "ILL-B-1767225600005");
    EXPECT_EQ(column(query("borrowing", {{"search", number.substr(0, 8)}}), "request_number"), std::vector<std::string>{number});
    EXPECT_EQ(query("lending", {{"search", "ILL-"}})["total"], 0);
}

TEST_F(IllQueriesTest, FiltersThatATableCannotServeAreIgnoredAndSortsFallBackToCreation) {
    const Json p1 = partner("P1");
    const Json p2 = partner("P2");
    const Json a = request("borrowing", p1["id"], {{"item_title", "Alpha"}});
    clock->advance(std::chrono::seconds(1));
    const Json b = request("borrowing", p2["id"], {{"item_title", "Beta"}});
    mutate("fees", "save", std::nullopt, {{"request_id", a["id"]}, {"fee_type", "lending"}, {"amount_minor", 100}, {"currency_code", "USD"}});
    clock->advance(std::chrono::seconds(1));
    mutate("fees", "save", std::nullopt, {{"request_id", b["id"]}, {"fee_type", "postage"}, {"amount_minor", 200}, {"currency_code", "USD"}});

    // Newest first; a sort the table lacks is creation order, never an engine error.
    EXPECT_EQ(column(query("borrowing", {{"sort", "name"}}), "item_title"), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(column(query("fees", {{"sort", "due_date"}}), "fee_type"), (std::vector<std::string>{"postage", "lending"}));
    EXPECT_EQ(column(query("borrowing", {{"sort", "request_number"}}), "item_title"), (std::vector<std::string>{"Beta", "Alpha"}));

    // The partner filter reaches fees through their requests, and means nothing for partners.
    const Json fees = query("fees", {{"partner_id", p1["id"]}});
    EXPECT_EQ(column(fees, "fee_type"), std::vector<std::string>{"lending"});
    EXPECT_EQ(fees["items"][0]["request_number"], a["request_number"]);
    EXPECT_EQ(fees["items"][0]["item_title"], "Alpha");
    EXPECT_EQ(fees["items"][0]["partner_name"], "Partner P1");
    EXPECT_EQ(query("partners", {{"partner_id", p1["id"]}})["total"], 2);
    EXPECT_EQ(query("borrowing", {{"partner_id", p2["id"]}})["items"][0]["partner_name"], "Partner P2");

    // A status filter means nothing for partners and history, and filters the others.
    EXPECT_EQ(query("partners", {{"status", "draft"}})["total"], 2);
    EXPECT_GT(query("history", {{"status", "draft"}})["total"].get<long long>(), 0);
    EXPECT_EQ(query("fees", {{"status", "paid"}})["total"], 0);
    const Json history = query("history");
    EXPECT_GT(history["items"][0]["id"].get<long long>(), history["items"][1]["id"].get<long long>());
}

// The history of a library, newest first, is read in its order from an index: a page never sorts
// every event the library has.
TEST_F(IllQueriesTest, TheHistoryPageIsReadInOrderFromAnIndex) {
    query("history");
    std::string plan;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& step : db.query("EXPLAIN QUERY PLAN SELECT * FROM ill_events t WHERE t.tenant_id = ? AND "
                                         "t.library_id = ? ORDER BY t.id DESC LIMIT ? OFFSET ?",
                                         {std::string("t1"), std::string("L1"), 100, 1000})) {
            plan += step.at("detail").get<std::string>() + "\n";
        }
    });
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    EXPECT_NE(plan.find("ill_event_scope"), std::string::npos) << plan;
}

TEST_F(IllQueriesTest, CreationDayFiltersIncludeTheWholeDayOfBothEnds) {
    const Json p = partner();
    request("borrowing", p["id"]);  // 2026-01-01T00:00
    clock->advance(std::chrono::hours(24 + 23));
    request("borrowing", p["id"]);  // 2026-01-02T23:00
    clock->advance(std::chrono::hours(2));
    request("borrowing", p["id"]);  // 2026-01-03T01:00
    EXPECT_EQ(query("borrowing", {{"date_to", "2026-01-02"}})["total"], 2);
    EXPECT_EQ(query("borrowing", {{"date_from", "2026-01-02"}, {"date_to", "2026-01-02"}})["total"], 1);
    EXPECT_EQ(query("borrowing", {{"date_from", "2026-01-03"}})["total"], 1);
}

TEST_F(IllQueriesTest, TheWorklistPutsOverdueLoansFirstThenReturnsThenTheRest) {
    clock->set(std::chrono::system_clock::time_point{std::chrono::seconds(1767225600 + 9 * 86400)});  // 2026-01-10
    // Approved as due today, then a day passed.
    const Json overdue = receivedBorrowing("2026-01-10", {{"item_title", "Overdue"}});
    exec("UPDATE ill_requests SET due_date = '2026-01-09' WHERE id = ?", {overdue["id"].get<std::string>()});
    const Json today = receivedBorrowing("2026-01-10", {{"item_title", "Today"}});
    exec("UPDATE ill_requests SET status = 'returned_to_borrowing_library' WHERE id = ?", {today["id"].get<std::string>()});
    const Json upcoming = receivedBorrowing("2026-01-10", {{"item_title", "Upcoming"}});
    const Json undated = receivedBorrowing("", {{"item_title", "Undated"}});
    clock->advance(std::chrono::minutes(1));
    const Json renewal = mutate("renewals", "save", std::nullopt, {{"request_id", upcoming["id"]}, {"requested_due_date", "2026-01-30"}});
    advance("renewals", renewal, {"reject"});

    const Json page = query("renewals");
    EXPECT_EQ(page["total"], 4);
    EXPECT_EQ(column(page, "item_title"), (std::vector<std::string>{"Overdue", "Today", "Upcoming", "Upcoming"}));
    EXPECT_EQ(column(page, "status"), (std::vector<std::string>{"overdue", "returned_awaiting_shipment", "rejected", "upcoming"}));
    EXPECT_EQ(page["items"][2]["record_kind"], "renewal");
    EXPECT_EQ(page["items"][2]["requested_due_date"], "2026-01-30");
    EXPECT_EQ(page["items"][0]["partner_name"], "Partner P1");
    EXPECT_EQ(query("renewals", {{"status", "overdue"}})["total"], 1);
    EXPECT_EQ(query("renewals", {{"status", "requested"}})["total"], 0);
    const Json rejected = query("renewals", {{"status", "rejected"}});
    EXPECT_EQ(rejected["total"], 1);
    EXPECT_EQ(rejected["items"][0]["record_kind"], "renewal");
    EXPECT_EQ(query("renewals", {{"partner_id", "nobody"}})["total"], 0);
    EXPECT_EQ(query("renewals", {{"search", "Upc"}})["total"], 2);
    EXPECT_EQ(query("renewals", {{"date_to", "2026-01-09"}})["total"], 1);
    (void)undated;
}

TEST_F(IllQueriesTest, DetailsCarryTheListsOfTheirRequestOrPartner) {
    const Json p = partner();
    const Json lonely = partner("P2");
    const Json made = receivedBorrowing();
    const Json shipment = mutate("shipments", "save", std::nullopt,
                                 {{"request_id", made["id"]}, {"shipment_type", "return"}, {"direction", "outgoing"}});

    EXPECT_EQ(codeOf([&] { detail("lending", made["id"]); }), "not_found");
    EXPECT_EQ(codeOf([&] { detail("borrowing", "missing"); }), "not_found");
    const Json ofShipment = detail("shipments", shipment["id"]);
    ASSERT_EQ(ofShipment["shipments"].size(), 1u);
    EXPECT_EQ(ofShipment["shipments"][0]["id"], shipment["id"]);
    EXPECT_EQ(ofShipment["history"].size(), 6u) << "five request events and the shipment's";
    EXPECT_EQ(ofShipment["history"][0]["entity_type"], "shipments");
    EXPECT_TRUE(ofShipment["history"][0]["current_json"].is_object());

    const Json ofPartner = detail("partners", p["id"]);
    EXPECT_EQ(ofPartner["requests"].size(), 1u);
    EXPECT_EQ(ofPartner["history"].size(), 6u);
    const Json empty = detail("partners", lonely["id"]);
    EXPECT_EQ(empty["requests"], Json::array());
    EXPECT_EQ(empty["history"], Json::array());
}

}  // namespace
}  // namespace shelvora::testing
