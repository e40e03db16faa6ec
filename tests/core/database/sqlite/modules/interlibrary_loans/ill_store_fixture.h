#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/interlibrary_loans_module.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A store with two libraries of the local organization, its clock pinned at
// 2026-01-01T00:00:00Z, and helpers that make partners and requests through the store's own
// commands (each with a fresh idempotency key).
class IllStoreTest : public CollectionStoreTest {
protected:
    static constexpr const char* kOrg = "local-organization";

    IllStoreTest() : IllStoreTest(std::make_shared<FakeClock>()) {}
    explicit IllStoreTest(std::shared_ptr<FakeClock> clock) : CollectionStoreTest(clock), clock(std::move(clock)) {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x'), "
             "('L2', ?, 'Branch', 'x')",
             {kOrg, kOrg});
        signInAdministrator();
    }

    InterlibraryLoansModule& ill() { return store().interlibraryLoans(); }

    // The scope of library L1 for the signed-in actor, with the given fields.
    Json payload(const Json& fields = Json::object(), const std::string& actor = "admin-uuid") {
        Json body{{"tenant_id", kOrg}, {"library_id", "L1"}, {"actor_id", actor}, {"permissions", Json::array({"ill.view"})}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return body;
    }
    Json mutate(const std::string& resource, const std::string& action, const std::optional<std::string>& id,
                const Json& fields = Json::object()) {
        Json body = payload(fields);
        if (!body.contains("idempotency_key")) body["idempotency_key"] = "key-" + std::to_string(++_keys);
        return ill().mutateInterlibraryLoan(resource, action, id, body)["item"];
    }
    Json query(const std::string& resource, const Json& fields = Json::object()) {
        return ill().queryInterlibraryLoans(resource, payload(fields));
    }
    Json detail(const std::string& resource, const std::string& id) {
        return ill().getInterlibraryLoan(resource, id, payload())["item"];
    }
    // The code of the IllException the action throws, else its message, else "(no error)".
    static std::string codeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const IllException& error) {
            return error.code();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    Json partner(const std::string& code = "P1", const Json& fields = Json::object()) {
        Json body{{"code", code}, {"name", "Partner " + code}, {"email", code + "@example.org"}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return mutate("partners", "save", std::nullopt, body);
    }
    Json request(const std::string& direction, const std::string& partnerId, const Json& fields = Json::object()) {
        Json body{{"partner_id", partnerId}, {"item_title", "A Borrowed Book"}, {"priority", "normal"}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return mutate(direction, "save", std::nullopt, body);
    }
    // Runs the actions in turn on the record, each quoting the version it has; answers the last.
    Json advance(const std::string& resource, Json record, const std::vector<std::string>& actions,
                 const Json& fields = Json::object()) {
        for (const auto& action : actions) {
            Json body = fields;
            body["version"] = record["version"];
            record = mutate(resource, action, record["id"].get<std::string>(), body);
        }
        return record;
    }
    // A borrowing request of partner P1 that has arrived ("received"), due on the day given.
    Json receivedBorrowing(const std::string& dueDate = "2026-01-20", const Json& fields = Json::object()) {
        const Json p = existingPartner();
        const Json made = request("borrowing", p["id"], fields);
        return advance("borrowing", made, {"submit", "approve", "mark-shipped", "receive"}, Json{{"due_date", dueDate}});
    }
    Json existingPartner() {
        const auto found = row("SELECT id FROM ill_partners WHERE code = 'P1'");
        if (found) return Json{{"id", (*found)["id"]}};
        return partner("P1");
    }

    // A copy on the shelf of the library (one catalogue record per copy).
    void addShelfCopy(const std::string& id, const std::string& library = "L1", const std::string& status = "available") {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, 'T', 'x', 'x')",
             {"cat-" + id, "cat-" + id});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'book', 'x', 'x')",
             {"h-" + id, "h-" + id, kOrg, library, "cat-" + id});
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'x', 'x')",
             {id, "u-" + id, kOrg, library, "h-" + id, "A-" + id, status});
    }

    std::shared_ptr<FakeClock> clock;

private:
    int _keys = 0;
};

}  // namespace shelvora::testing
