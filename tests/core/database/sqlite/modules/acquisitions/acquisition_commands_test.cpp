#include <gtest/gtest.h>

#include <thread>

#include "core/database/sqlite/modules/acquisitions/acquisition_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

const std::vector<std::string> kAcquisitionTables = {"acquisition_vendors", "acquisition_budgets",
                                                     "acquisition_documents", "acquisition_lines",
                                                     "acquisition_events", "acquisition_operations"};

class AcquisitionCommands : public AcquisitionStoreTest {};

TEST_F(AcquisitionCommands, ARetriedCommandReplaysItsFirstAnswer) {
    Json payload = vendorPayload("Book House", {{"idempotency_key", "k-1"}, {"phone", "555"}});
    const auto first = mutate("vendors", "create", std::nullopt, payload);
    const auto counter = store().changeCounter();

    // Key order, blanks around texts, the currency's letter case and the sent permission list
    // do not make another command.
    Json reordered = Json::object();
    reordered["phone"] = " 555 ";
    reordered["idempotency_key"] = "k-1";
    reordered["active"] = true;
    reordered["email"] = "orders@bookhouse.example";
    reordered["name"] = "Book House ";
    reordered["permissions"] = {"acquisitions.view"};
    EXPECT_EQ(mutate("vendors", "create", std::nullopt, reordered), first);
    EXPECT_EQ(count("acquisition_vendors"), 1);
    EXPECT_EQ(eventCount(), 1);
    EXPECT_EQ(count("acquisition_operations"), 1);
    EXPECT_EQ(store().changeCounter(), counter + 1);

    EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, vendorPayload("Other", {{"idempotency_key", "k-1"}})); }),
              "idempotency_conflict");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", std::string(first["item"]["id"]), payload); }),
              "idempotency_conflict");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, vendorPayload("A", {{"idempotency_key", ""}})); }),
              "invalid_payload");
    EXPECT_EQ(codeOf([&] {
                  mutate("vendors", "create", std::nullopt, vendorPayload("A", {{"idempotency_key", std::string(101, 'k')}}));
              }),
              "invalid_payload");
    mutate("vendors", "create", std::nullopt, vendorPayload("A", {{"idempotency_key", std::string(100, 'k')}}));
}

TEST_F(AcquisitionCommands, AKeyBelongsToOneStaffMemberInOneLibrary) {
    const Json payload = vendorPayload("Book House", {{"idempotency_key", "shared"}});
    mutate("vendors", "create", std::nullopt, payload);
    Json elsewhere = payload;
    elsewhere["library_id"] = "lib-2";
    mutate("vendors", "create", std::nullopt, elsewhere);
    signInStaff({"acquisitions.view", "acquisitions.vendors.manage"}, {"lib-1"});
    mutate("vendors", "create", std::nullopt, payload);
    EXPECT_EQ(count("acquisition_vendors"), 3);
    EXPECT_EQ(count("acquisition_operations"), 3);
}

TEST_F(AcquisitionCommands, VersionAndReasonArePartOfTheCommand) {
    const auto vendor = createVendor();
    const std::string id = vendor["id"];
    Json update = vendorPayload("Renamed", {{"idempotency_key", "u-1"}, {"version", 1}});
    EXPECT_EQ(mutate("vendors", "update", id, update)["item"]["version"], 2);
    update["version"] = 2;
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", id, update); }), "idempotency_conflict");
    update["version"] = 1;
    update["reason"] = "typo";
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", id, update); }), "idempotency_conflict");
    // A stale version under a new key.
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", id, vendorPayload("X", {{"version", 1}})); }), "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", id, vendorPayload("X", {{"version", "2"}})); }), "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", id, vendorPayload("X")); }), "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "update", std::string("missing"), vendorPayload("X", {{"version", 1}})); }),
              "not_found");
}

TEST_F(AcquisitionCommands, CreateAndUpdateFollowTheIdNotTheAction) {
    const auto made = mutate("vendors", "update", std::nullopt, vendorPayload("Made by update"))["item"];
    EXPECT_EQ(made["version"], 1);
    const auto changed =
        mutate("vendors", "create", std::string(made["id"]), vendorPayload("Changed", {{"version", 1}}))["item"];
    EXPECT_EQ(changed["id"], made["id"]);
    EXPECT_EQ(changed["version"], 2);
    EXPECT_EQ(changed["name"], "Changed");
    EXPECT_EQ(changed["created_at"], made["created_at"]);
    EXPECT_EQ(count("acquisition_vendors"), 1);
    const auto events = rows("SELECT action, entity_type, entity_id, actor_id, snapshot_json FROM acquisition_events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["action"], "saved");
    EXPECT_EQ(events[1]["entity_type"], "vendor");
    EXPECT_EQ(events[1]["entity_id"], made["id"]);
    EXPECT_EQ(events[1]["actor_id"], "admin-uuid");
    EXPECT_EQ(events[1]["snapshot_json"], R"({"status":null,"version":2,"total_minor":null})");
}

TEST_F(AcquisitionCommands, VendorsNeedAFlagAndAPlausibleAddress) {
    struct Case {
        Json changes;
        std::string code;
    };
    const std::vector<Case> cases = {
        {{{"active", nullptr}}, "invalid_payload"},
        {{{"active", "yes"}}, "invalid_payload"},
        {{{"active", 2}}, "invalid_payload"},
        {{{"active", 0}}, "<no error>"},
        {{{"active", 1}}, "<no error>"},
        {{{"email", "someone@example"}}, "invalid_payload"},
        {{{"email", "some one@example.org"}}, "invalid_payload"},
        {{{"email", "@example.org"}}, "invalid_payload"},
        {{{"email", "a@b.c"}}, "<no error>"},
        {{{"email", ""}}, "<no error>"},
        {{{"name", " "}}, "invalid_payload"},
        {{{"name", std::string(201, 'n')}}, "invalid_payload"},
        {{{"phone", std::string(81, '5')}}, "invalid_payload"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, vendorPayload("V", c.changes)); }), c.code)
            << c.changes.dump();
    }
    Json withoutFlag = vendorPayload("V");
    withoutFlag.erase("active");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, withoutFlag); }), "invalid_payload");
    EXPECT_EQ(query("vendors", {{"active", false}})["total"], 1);
}

TEST_F(AcquisitionCommands, BudgetsKeepTheirObligationsAndTerms) {
    const auto budget = createBudget(1000);
    const std::string id = budget["id"];
    exec("UPDATE acquisition_budgets SET committed_minor = 500, received_minor = 300 WHERE id = ?", {id});
    EXPECT_EQ(codeOf([&] { mutate("budgets", "update", id, budgetPayload(799, {{"version", 1}})); }),
              "budget_below_obligations");
    const auto kept = mutate("budgets", "update", id, budgetPayload(800, {{"version", 1}}))["item"];
    EXPECT_EQ(kept["available_minor"], 0);
    EXPECT_EQ(kept["committed_minor"], 500);
    // The payload cannot set the obligations.
    EXPECT_EQ(mutate("budgets", "update", id, budgetPayload(900, {{"version", 2}, {"committed_minor", 0}}))["item"]["committed_minor"],
              500);

    for (const Json& changes : {Json{{"currency_code", "EUR"}}, Json{{"period_start", "2026-02-01"}},
                                Json{{"period_end", "2027-01-31"}}, Json{{"period_start", " 2026-01-01"}}}) {
        Json payload = budgetPayload(900, changes);
        payload["version"] = 3;
        EXPECT_EQ(codeOf([&] { mutate("budgets", "update", id, payload); }), "budget_terms_locked") << changes.dump();
    }
    EXPECT_EQ(mutate("budgets", "update", id, budgetPayload(900, {{"version", 3}, {"currency_code", " usd"}}))["item"]["version"], 4);

    mutate("settings", "save", std::nullopt, {{"version", 0}, {"budget_policy", "advisory"}});
    const auto lowered = mutate("budgets", "update", id, budgetPayload(799, {{"version", 4}}))["item"];
    EXPECT_EQ(lowered["available_minor"], -1);

    // A new budget's terms are free, within their own checks.
    struct Case {
        Json changes;
        std::string code;
    };
    const std::vector<Case> cases = {
        {{{"period_start", "2027-01-01"}}, "invalid_payload"},
        {{{"period_end", "2026-02-30"}}, "invalid_payload"},
        {{{"currency_code", "XYZ"}}, "currency_unsupported"},
        {{{"allocated_minor", -1}}, "invalid_payload"},
        {{{"allocated_minor", "100"}}, "invalid_payload"},
        {{{"name", ""}}, "invalid_payload"},
        {{{"active", "true"}}, "invalid_payload"},
        {{{"period_start", "2026-12-31"}}, "<no error>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf([&] { mutate("budgets", "create", std::nullopt, budgetPayload(10, c.changes)); }), c.code)
            << c.changes.dump();
    }
}

TEST_F(AcquisitionCommands, RequestsReplaceTheirLinesAndNumberThemselves) {
    const auto request = mutate("requests", "create", std::nullopt, requestPayload(lines(100, 2, 1500)))["item"];
    const std::string id = request["id"];
    std::string compact = id;
    compact.erase(std::remove(compact.begin(), compact.end(), '-'), compact.end());
    EXPECT_EQ(request["number"], "REQ-20260310-" + compact.substr(24));
    EXPECT_EQ(request["status"], "draft");
    EXPECT_EQ(request["total_minor"], 300000);
    ASSERT_EQ(request["lines"].size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(request["lines"][i]["title"], "Title " + std::to_string(i + 1));  // kept in the order sent
        EXPECT_EQ(request["lines"][i]["material_type_key"], "book");
        EXPECT_EQ(request["lines"][i]["received_quantity"], 0);
    }

    Json changed = requestPayload(lines(2, 1, 250), {{"version", 1}, {"title", "Renamed"}});
    changed["lines"][1]["material_type_key"] = "dvd";
    const auto saved = mutate("requests", "update", id, changed)["item"];
    EXPECT_EQ(saved["number"], request["number"]);
    EXPECT_EQ(saved["total_minor"], 500);
    ASSERT_EQ(saved["lines"].size(), 2u);
    EXPECT_NE(saved["lines"][0]["id"], request["lines"][0]["id"]);
    EXPECT_EQ(saved["lines"][1]["material_type_key"], "dvd");
    EXPECT_EQ(count("acquisition_lines"), 2);

    exec("UPDATE acquisition_documents SET status = 'submitted' WHERE id = ?", {id});
    EXPECT_EQ(codeOf([&] { mutate("requests", "update", id, requestPayload(lines(1), {{"version", 2}})); }),
              "invalid_transition");
    exec("UPDATE acquisition_documents SET status = 'rejected' WHERE id = ?", {id});
    EXPECT_EQ(mutate("requests", "update", id, requestPayload(lines(1), {{"version", 2}}))["item"]["status"], "draft");

    Json zero = lines(1);
    zero[0]["quantity"] = 0;
    Json blankType = lines(1);
    blankType[0]["material_type_key"] = "";
    Json fraction = lines(1);
    fraction[0]["unit_amount_minor"] = 1.5;
    for (const Json& bad : {lines(101), Json::array(), zero, blankType, fraction, Json::array({"line"}), Json("x")}) {
        EXPECT_EQ(codeOf([&] { mutate("requests", "create", std::nullopt, requestPayload(bad)); }), "invalid_payload")
            << bad.dump().substr(0, 80);
    }
}

TEST_F(AcquisitionCommands, BillsNeedALiveOrderAndANumberFreeForItsVendor) {
    const std::string a = createVendor("A")["id"];
    const std::string b = createVendor("B")["id"];
    for (const char* status : {"draft", "cancelled", "issued", "partially_received", "received", "completed"}) {
        addDocument(std::string("ord-") + status, "order", status, a, 12000);
    }
    addDocument("ord-b", "order", "issued", b, 5000, {{"currency_code", "EUR"}});
    const auto bill = [&](const std::string& order, const std::string& number, const Json& extra = Json::object()) {
        Json payload = {{"order_id", order}, {"number", number}, {"amount_minor", 12500}, {"document_date", "2026-03-10"}};
        for (const auto& [key, value] : extra.items()) payload[key] = value;
        return payload;
    };
    for (const char* status : {"draft", "cancelled"}) {
        EXPECT_EQ(codeOf([&] { mutate("bills", "create", std::nullopt, bill(std::string("ord-") + status, "N")); }),
                  "invalid_transition");
    }
    const auto first = mutate("bills", "create", std::nullopt, bill("ord-issued", " INV-1 ", {{"due_date", " "}}))["item"];
    EXPECT_EQ(first["number"], "INV-1");
    EXPECT_EQ(first["title"], "INV-1");
    EXPECT_EQ(first["vendor_id"], a);
    EXPECT_EQ(first["currency_code"], "USD");
    EXPECT_EQ(first["variance_minor"], 500);
    EXPECT_TRUE(first["due_date"].is_null());
    EXPECT_EQ(codeOf([&] { mutate("bills", "create", std::nullopt, bill("ord-received", "INV-1")); }),
              "supplier_number_conflict");
    const auto other = mutate("bills", "create", std::nullopt, bill("ord-b", "INV-1"))["item"];
    EXPECT_EQ(other["currency_code"], "EUR");
    // Saving a bill keeps its own number.
    EXPECT_EQ(mutate("bills", "update", std::string(first["id"]),
                     bill("ord-completed", "INV-1", {{"version", 1}, {"due_date", "2026-04-01"}}))["item"]["due_date"],
              "2026-04-01");
    for (const Json& extra : {Json{{"amount_minor", 0}}, Json{{"due_date", "2026-04-31"}}, Json{{"number", ""}},
                              Json{{"order_id", ""}}}) {
        EXPECT_EQ(codeOf([&] { mutate("bills", "create", std::nullopt, bill("ord-issued", "INV-9", extra)); }),
                  "invalid_payload")
            << extra.dump();
    }
    EXPECT_EQ(codeOf([&] { mutate("bills", "create", std::nullopt, bill("missing", "INV-9")); }), "not_found");
    exec("UPDATE acquisition_documents SET status = 'recorded' WHERE id = ?", {other["id"].get<std::string>()});
    EXPECT_EQ(codeOf([&] { mutate("bills", "update", std::string(other["id"]), bill("ord-b", "INV-2", {{"version", 1}})); }),
              "invalid_transition");
}

TEST_F(AcquisitionCommands, VendorsInUseStayAndOthersAreDeletedForGood) {
    const auto used = createVendor("Used");
    const auto unused = createVendor("Unused");
    addDocument("ord-1", "order", "cancelled", std::string(used["id"]), 100);
    EXPECT_EQ(codeOf([&] { mutate("vendors", "delete", std::string(used["id"]), {{"version", 1}}); }), "vendor_in_use");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "delete", std::string(unused["id"]), {{"version", 2}}); }),
              "version_conflict");
    const auto deleted = mutate("vendors", "delete", std::string(unused["id"]), {{"version", 1}})["item"];
    EXPECT_EQ(deleted["name"], "Unused");
    EXPECT_EQ(deleted["active"], 1);  // the stored row, not presented
    EXPECT_EQ(count("acquisition_vendors"), 1);
    const auto event = row("SELECT * FROM acquisition_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ((*event)["action"], "deleted");
    EXPECT_EQ((*event)["entity_id"], unused["id"]);
    EXPECT_EQ((*event)["snapshot_json"], R"({"status":null,"version":1,"total_minor":null})");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "delete", std::string(unused["id"]), {{"version", 1}}); }), "not_found");
}

TEST_F(AcquisitionCommands, AFailureLeavesNothingAndDoesNotCountAsAChange) {
    const auto request = mutate("requests", "create", std::nullopt, requestPayload(lines(3)))["item"];
    int run = 0;
    const int failures = expectAllOrNothing(kAcquisitionTables, [&] {
        Json payload = requestPayload(lines(4), {{"version", 1}, {"idempotency_key", "all-or-nothing-" + std::to_string(++run)}});
        mutate("requests", "update", std::string(request["id"]), payload);
    });
    EXPECT_GT(failures, 5);
    EXPECT_EQ(count("acquisition_lines"), 4);
    EXPECT_EQ(count("acquisition_operations"), 2);
}

TEST_F(AcquisitionCommands, TwoThreadsSendingOneKeyMakeOneChange) {
    const Json payload = vendorPayload("Racing", {{"idempotency_key", "race"}});
    std::vector<Json> answers(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] { answers[i] = acquisitions().mutateAcquisition("vendors", "create", std::nullopt, scope(payload)); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(count("acquisition_vendors"), 1);
    EXPECT_EQ(eventCount(), 1);
    EXPECT_EQ(count("acquisition_operations"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
