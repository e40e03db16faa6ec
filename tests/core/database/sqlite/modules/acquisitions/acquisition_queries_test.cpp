#include <gtest/gtest.h>

#include "core/database/sqlite/modules/acquisitions/acquisition_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class AcquisitionQueries : public AcquisitionStoreTest {
protected:
    std::vector<std::string> numbers(const Json& page) {
        std::vector<std::string> list;
        for (const auto& item : page["items"]) list.push_back(item["number"].get<std::string>());
        return list;
    }
};

TEST_F(AcquisitionQueries, PagesAreCheckedAndDefaultToTwentyFive) {
    for (int i = 0; i < 30; ++i) addDocument("o" + std::to_string(100 + i), "order", "draft", std::nullopt, 100);
    const auto page = query("orders");
    EXPECT_EQ(page["items"].size(), 25u);
    EXPECT_EQ(page["total"], 30);
    EXPECT_EQ(page["page"], 1);
    EXPECT_EQ(page["perPage"], 25);
    EXPECT_EQ(query("orders", {{"page", 2}, {"per_page", 25}})["items"].size(), 5u);
    EXPECT_EQ(query("orders", {{"page", nullptr}, {"per_page", nullptr}})["perPage"], 25);
    for (const Json& bad : {Json{{"per_page", 0}}, Json{{"per_page", 101}}, Json{{"page", 0}}, Json{{"page", "2"}},
                            Json{{"search", std::string(121, 's')}}, Json{{"status", std::string(201, 's')}}}) {
        EXPECT_EQ(codeOf([&] { query("orders", bad); }), "invalid_payload") << bad.dump();
    }
}

TEST_F(AcquisitionQueries, SearchIsAPrefixMatchWithItsWildcardsTakenLiterally) {
    for (const char* number : {"10%-A", "10%B", "100-C", "x10%", "10_1", "1001"}) {
        addDocument(number, "order", "draft", std::nullopt, 100, {{"number", number}});
    }
    const auto sorted = [&](Json page) {
        auto list = numbers(page);
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(sorted(query("orders", {{"search", "10%"}})), (std::vector<std::string>{"10%-A", "10%B"}));
    EXPECT_EQ(sorted(query("orders", {{"search", "10_"}})), (std::vector<std::string>{"10_1"}));
    EXPECT_EQ(sorted(query("orders", {{"search", " 100"}})), (std::vector<std::string>{"100-C", "1001"}));
    // Receipts and events have no searched column: every row comes back.
    createVendor("Alpha");
    EXPECT_EQ(query("events", {{"search", "zzz"}})["total"], 1);
    EXPECT_EQ(query("vendors", {{"search", "alp"}})["total"], 1);
}

TEST_F(AcquisitionQueries, FiltersApplyOnlyWhereTheyMeanSomething) {
    createVendor("Active one");
    createVendor("Dormant", {{"active", false}});
    addDocument("r1", "request", "draft", std::nullopt, 100);
    addDocument("r2", "request", "submitted", std::nullopt, 100, {{"currency_code", "EUR"}});
    EXPECT_EQ(query("vendors", {{"status", "draft"}})["total"], 2);      // no status on vendors
    EXPECT_EQ(query("requests", {{"active", false}})["total"], 2);       // no flag on documents
    EXPECT_EQ(query("vendors", {{"active", nullptr}})["total"], 2);
    const auto inactive = query("vendors", {{"active", false}});
    ASSERT_EQ(inactive["total"], 1);
    EXPECT_EQ(inactive["items"][0]["name"], "Dormant");
    EXPECT_EQ(inactive["items"][0]["active"], false);
    EXPECT_EQ(query("vendors", {{"active", 1}})["items"][0]["active"], true);
    EXPECT_EQ(query("requests", {{"status", "submitted"}})["total"], 1);
    EXPECT_EQ(query("requests", {{"currency_code", " eur "}})["total"], 1);
    EXPECT_EQ(query("orders")["total"], 0);  // requests are not orders
    EXPECT_EQ(query("events", {{"entity_id", "nobody"}})["total"], 0);
}

TEST_F(AcquisitionQueries, SortsByAllowedColumnsAndOtherwiseByCreationNewestFirst) {
    addDocument("a", "order", "draft", std::nullopt, 1, {{"number", "PO-2"}, {"created_at", "2026-03-01T00:00:01Z"}});
    addDocument("b", "order", "draft", std::nullopt, 1, {{"number", "PO-3"}, {"created_at", "2026-03-01T00:00:02Z"}});
    addDocument("c", "order", "draft", std::nullopt, 1, {{"number", "PO-1"}, {"created_at", "2026-03-01T00:00:03Z"}});
    const std::vector<std::string> newestFirst = {"PO-1", "PO-3", "PO-2"};
    EXPECT_EQ(numbers(query("orders")), newestFirst);
    EXPECT_EQ(numbers(query("orders", {{"sort", "title"}, {"direction", "asc"}})),
              (std::vector<std::string>{"PO-2", "PO-3", "PO-1"}));
    EXPECT_EQ(numbers(query("orders", {{"sort", "number"}, {"direction", "asc"}})),
              (std::vector<std::string>{"PO-1", "PO-2", "PO-3"}));
    EXPECT_EQ(numbers(query("orders", {{"sort", "number"}, {"direction", "ASC"}})),
              (std::vector<std::string>{"PO-3", "PO-2", "PO-1"}));
    EXPECT_EQ(numbers(query("orders", {{"sort", "name"}})), newestFirst);  // vendors and budgets only
}

// Every list's default page (newest first) is read in its order from an index, so a page of a
// library with years of documents stops after its rows instead of sorting them all.
TEST_F(AcquisitionQueries, DefaultPagesAreReadInOrderFromAnIndex) {
    query("orders");  // the tables of the store
    // A library has a handful of budgets: they are sorted as they are read.
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"acquisition_vendors", ""},    {"acquisition_documents", "request"}, {"acquisition_documents", "order"},
        {"acquisition_documents", "bill"}, {"acquisition_receipts", ""},      {"acquisition_events", ""}};
    for (const auto& [table, kind] : lists) {
        std::string sql = "EXPLAIN QUERY PLAN SELECT * FROM " + table + " WHERE tenant_id = ? AND library_id = ?";
        sqlite::Params params{std::string("t1"), std::string("lib-1")};
        if (!kind.empty()) {
            sql += " AND kind = ?";
            params.emplace_back(kind);
        }
        sql += " ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?";
        params.emplace_back(100);
        params.emplace_back(1000);
        std::string plan;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& step : db.query(sql, params)) plan += step.at("detail").get<std::string>() + "\n";
        });
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << table << " " << kind << "\n" << plan;
    }
}

TEST_F(AcquisitionQueries, PresentsRelatedNamesVarianceAndExpenseStatus) {
    const auto vendorA = createVendor("Vendor A");
    const auto vendorB = createVendor("Vendor B");
    const auto budget = createBudget(50000);
    const std::string a = vendorA["id"], b = vendorB["id"];
    addDocument("req-1", "request", "ordered", std::nullopt, 12000, {{"number", "REQ-1"}});
    addDocument("ord-1", "order", "issued", a, 12000,
                {{"budget_id", budget["id"]}, {"source_request_id", "req-1"},
                 {"vendor_snapshot_json", R"({"name":"Vendor A at issue"})"}});
    addDocument("ord-2", "order", "issued", b, 3000, {{"budget_id", "gone"}});
    addDocument("bill-1", "bill", "recorded", a, 12500, {{"order_id", "ord-1"}, {"expense_id", "exp-1"}});
    addDocument("bill-2", "bill", "draft", b, 700, {{"order_id", "missing-order"}, {"expense_id", "exp-missing"}});
    addDocument("bill-3", "bill", "draft", b, 400, {{"order_id", "ord-other"}}, "lib-1");
    addDocument("ord-other", "order", "issued", b, 99999, {}, "lib-2");  // same id space, other library
    exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
         "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, created_at, "
         "updated_at) VALUES ('exp-1', 't1', 'lib-1', '2026-03-01', 'Books', 'Vendor A', 'Bill', 12500, 'USD', "
         "'bank', 'recorded', 'admin-uuid', 'admin-uuid', '2026-03-01T00:00:00Z', '2026-03-01T00:00:00Z')");

    std::map<std::string, Json> orders;
    const auto orderPage = query("orders");
    for (const auto& item : orderPage["items"]) orders[item["id"].get<std::string>()] = item;
    EXPECT_EQ(orders["ord-1"]["vendor_name"], "Vendor A at issue");  // the snapshot wins
    EXPECT_EQ(orders["ord-1"]["budget_name"], "Books 2026");
    EXPECT_EQ(orders["ord-1"]["request_number"], "REQ-1");
    EXPECT_FALSE(orders["ord-1"].contains("vendor_snapshot_json"));
    EXPECT_EQ(orders["ord-2"]["vendor_name"], "Vendor B");
    EXPECT_TRUE(orders["ord-2"]["budget_name"].is_null());

    std::map<std::string, Json> bills;
    const auto billPage = query("bills");
    for (const auto& item : billPage["items"]) bills[item["id"].get<std::string>()] = item;
    EXPECT_EQ(bills["bill-1"]["variance_minor"], 500);
    EXPECT_EQ(bills["bill-1"]["order_number"], "PO-ord-1");
    EXPECT_EQ(bills["bill-1"]["expense_status"], "recorded");
    EXPECT_EQ(bills["bill-2"]["variance_minor"], 700);
    EXPECT_TRUE(bills["bill-2"]["order_number"].is_null());
    EXPECT_EQ(bills["bill-2"]["expense_status"], "missing");
    EXPECT_EQ(bills["bill-3"]["variance_minor"], 400);  // an order of another library is not its order
    EXPECT_FALSE(bills["bill-3"].contains("expense_status"));

    signInStaff({"acquisitions.view"}, {"lib-1"});
    const auto staffPage = query("bills", {{"permissions", {"acquisitions.view", "accounts.view"}}});
    for (const auto& item : staffPage["items"]) {
        EXPECT_FALSE(item.contains("expense_status")) << item["id"];
    }
    EXPECT_FALSE(detail("bills", "bill-1").contains("expense_status"));

    const auto budgets = query("budgets")["items"];
    EXPECT_EQ(budgets[0]["available_minor"], 50000);
    EXPECT_EQ(budgets[0]["active"], true);
}

TEST_F(AcquisitionQueries, DetailAddsLinesAndTheFinancialDocument) {
    const auto request = mutate("requests", "create", std::nullopt, requestPayload(lines(3)))["item"];
    const auto read = detail("requests", request["id"]);
    EXPECT_EQ(read, request);
    ASSERT_EQ(read["lines"].size(), 3u);
    EXPECT_EQ(read["lines"][2]["title"], "Title 3");
    EXPECT_EQ(codeOf([&] { detail("orders", request["id"]); }), "not_found");
    EXPECT_EQ(codeOf([&] { detail("requests", "nope"); }), "not_found");
    EXPECT_EQ(codeOf([&] { acquisitions().getAcquisition("requests", request["id"], scope({}, "lib-2")); }),
              "not_found");

    addDocument("bill-1", "bill", "recorded", std::nullopt, 500);
    EXPECT_FALSE(detail("bills", "bill-1").contains("financial_document"));
    exec("INSERT INTO account_documents (id, tenant_id, library_id, document_type, document_number, source_type, "
         "source_id, template_key, template_version, snapshot_json, generated_by, generated_at, created_at, updated_at) "
         "VALUES ('doc-1', 't1', 'lib-1', 'acquisition_bill', 'BILL-1', 'acquisition_bill', 'bill-1', "
         "'financial_standard', 2, '{\"total_minor\":500}', 'admin-uuid', 'now', 'now', 'now')");
    const auto bill = detail("bills", "bill-1");
    EXPECT_EQ(bill["financial_document"]["document_number"], "BILL-1");
    EXPECT_EQ(bill["financial_document"]["snapshot"], (Json{{"total_minor", 500}}));
    EXPECT_FALSE(query("bills")["items"][0].contains("financial_document"));  // lists stay light
}

TEST_F(AcquisitionQueries, EventsNameTheirActors) {
    createVendor("Alpha");
    exec("INSERT INTO users (uuid, name, role) VALUES ('u-2', 'Bo Staff', 'staff')");
    const auto numeric = row("SELECT CAST(id AS TEXT) AS id FROM users WHERE uuid = 'u-2'")->at("id").get<std::string>();
    exec("INSERT INTO acquisition_events (tenant_id, library_id, entity_type, entity_id, action, actor_id, created_at) "
         "VALUES ('t1', 'lib-1', 'vendor', 'v', 'saved', ?, '2026-03-11T00:00:00Z'), "
         "('t1', 'lib-1', 'vendor', 'v', 'saved', 'ghost', '2026-03-12T00:00:00Z')",
         {numeric});
    const auto events = query("events", {{"sort", "id"}, {"direction", "asc"}})["items"];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["actor_name"], "Ada Admin");
    EXPECT_EQ(events[1]["actor_name"], "Bo Staff");
    EXPECT_TRUE(events[2]["actor_name"].is_null());
    EXPECT_EQ(query("events", {{"entity_id", "v"}})["total"], 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
