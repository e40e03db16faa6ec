#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"

namespace shelvora::testing {

struct CirculationCopySeed {
    std::string status = "available";
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    sqlite::Value accession = nullptr;
    sqlite::Value barcode = nullptr;
    std::string createdAt = "2026-01-01T00:00:00.000Z";
};

struct CirculationMemberSeed {
    std::string plan;
    std::string status = "active";
    sqlite::Value expiry = nullptr;
    std::vector<std::string> libraries;
    std::string memberType = "type-1";
};

// A catalogue with titles, copies, members and plans seeded straight into the tables, for the
// circulation engine's tests. The organization calendar has no weekly holidays unless a test
// adds some, so due dates are the plain loan lengths.
class CirculationStoreTest : public CollectionStoreTest {
protected:
    using CopySeed = CirculationCopySeed;
    using MemberSeed = CirculationMemberSeed;
    static constexpr const char* kTenant = "org-1";
    static constexpr const char* kLibrary = "L1";

    CirculationStoreTest() : CirculationStoreTest(nullptr) {}
    // A store whose modules read the time from the given clock (the system clock when none).
    explicit CirculationStoreTest(std::shared_ptr<const Clock> clock) : CollectionStoreTest(std::move(clock)) {
        exec("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
             "created_at, updated_at) VALUES (?, '[]', 1, 'x', 'x')",
             {kTenant});
    }

    collection::CirculationStore& circulation() { return collectionItems().circulation(); }

    // One catalogue record held by the library as `holding`.
    void addTitle(const std::string& record, const std::string& holding, const std::string& library = kLibrary,
                  const std::string& materialType = "book") {
        exec("INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
             "VALUES (?, ?, ?, 'x', 'x')",
             {record, record, "Title " + record});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
             "material_type_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'x', 'x')",
             {holding, holding, kTenant, library, record, materialType});
    }

    void addCopy(const std::string& id, const std::string& holding, const std::string& library = kLibrary,
                 const CopySeed& seed = {}) {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
             "status, copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, "uuid-" + id, kTenant, library, holding, seed.accession, seed.barcode, seed.status,
              seed.metadata.dump(), seed.createdAt, seed.createdAt});
    }

    void addMember(const std::string& id, const MemberSeed& seed = {}) {
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
             "membership_expiry_date, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'x', 'x')",
             {id, kTenant, "user-" + id, seed.memberType, seed.plan, "Member " + id, seed.status, seed.expiry});
        for (const auto& library : seed.libraries) {
            exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
                 {id + "-" + library, kTenant, id, library});
        }
    }

    // A plan with one rule group holding the rule values ({"borrow_limit": 3, ...}).
    void addPlan(const std::string& id, const Json& rules, const std::string& status = "active") {
        exec("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES (?, ?, ?, ?, ?)",
             {id, kTenant, "Plan " + id, id, status});
        exec("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES (?, ?, 'circulation')",
             {"group-" + id, id});
        int n = 0;
        for (const auto& [key, value] : rules.items()) {
            exec("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES (?, ?, ?, ?)",
                 {id + "-rule-" + std::to_string(++n), "group-" + id, key, Json{{"value", value}}.dump()});
        }
    }

    // An open fine of the member on the copy, its amount in the metadata ({"amount_due": 7.5}).
    void addOpenFine(const std::string& id, const std::string& memberId, const std::string& library,
                     const std::string& copy, const Json& metadata) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
             "member_id, transaction_type, status, metadata_json, opened_at, created_at, updated_at) VALUES (?, ?, ?, ?, "
             "?, ?, 'fine', 'open', ?, 'x', 'x', 'x')",
             {id, id, kTenant, library, copy, memberId, metadata.dump()});
    }
    // A posted adjustment of the member's security deposit in library L1 (taken off the paid deposits).
    void addDepositAdjustment(const std::string& id, const std::string& memberId, const std::string& currency,
                              int minor) {
        exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
             "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, "
             "created_at, updated_at, party_type, party_id, status) VALUES (?, ?, 'L1', 'deposit_adjustment', "
             "'adjustment', ?, ?, '2026-01-02', 'security_deposit_adjustment', 'l', 'Adjusted', 'x', 'z', 'z', 'z', "
             "'member', ?, 'posted')",
             {id, kTenant, minor, currency, memberId});
    }

    Json saveRule(const Json& rule) { return circulation().saveCirculationBorrowingRule(kTenant, rule)["item"]; }

    Json issue(const std::string& copy, const std::string& memberId, const Json& metadata = Json::object(),
               const std::optional<std::string>& due = std::nullopt, const std::string& library = "") {
        return circulation().issueCollectionCopy(kTenant, copy, due, library, memberId, metadata);
    }
    Json reserve(const std::string& copy, const std::string& memberId) {
        return circulation().reserveCollectionCopy(kTenant, copy, "", memberId, Json::object());
    }
    Json giveBack(const Json& loan) {
        return circulation().returnCollectionCopy(kTenant, loan["id"].get<std::string>(), Json::object());
    }

    // The text of whatever the action throws, else "(no error)".
    static std::string refusalOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    std::vector<std::string> eventTypes(const std::string& rootId) {
        std::vector<std::string> types;
        for (const auto& r : rows("SELECT event_type FROM circulation_events WHERE root_transaction_id = ? ORDER BY rowid",
                                  {rootId})) {
            types.push_back(r["event_type"].get<std::string>());
        }
        return types;
    }

    static std::chrono::system_clock::time_point instant(const Json& text) {
        // Stored times always carry "Z": no zone lookup is needed.
        const std::string s = text.get<std::string>();
        std::tm tm{};
        int millis = 0;
        std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec, &millis);
        const std::chrono::year_month_day ymd{std::chrono::year{tm.tm_year},
                                              std::chrono::month{static_cast<unsigned>(tm.tm_mon)},
                                              std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
        return std::chrono::sys_days{ymd} + std::chrono::hours(tm.tm_hour) + std::chrono::minutes(tm.tm_min) +
               std::chrono::seconds(tm.tm_sec) + std::chrono::milliseconds(millis);
    }
};

}  // namespace shelvora::testing
