#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A migrated store, signed in as an administrator of "org-1" (dialing code +880, libraries lib-1
// and lib-2; "org-2" owns lib-x), with the member type "type-stu" (code STU; full name, e-mail,
// phone and birth date fields) and the plan "plan-1" (30 days; registration fee 100, membership
// fee "50", renewal fee 150.5). The fake clock reads 2026-01-01T00:00:00Z.
class MemberStoreTest : public StaffStoreTest {
protected:
    MemberStoreTest() : MemberStoreTest(std::make_shared<FakeClock>()) {}

    MemberModule& members() { return store().members(); }
    FakeClock& clock() { return *_clock; }

    static constexpr const char* kOrg = "org-1";
    static constexpr const char* kDefaultHash = "bv_pwd_v1:member-default";

    void signInOrgAdmin() { store().setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, kOrg); }
    void signInRestricted(const std::vector<std::string>& permissions, const std::vector<std::string>& libraries) {
        store().setCurrentActorContext(false, libraries, std::string("staff-uuid"), permissions, kOrg);
    }

    void addField(const std::string& key, const std::string& label, const std::string& type, int required, int order,
                  const std::string& options = "", const std::string& validation = "",
                  const std::string& memberType = "type-stu") {
        exec("INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required, enabled, "
             "options_json, validation_json, display_order) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
             {memberType + "-" + key, memberType, key, label, type, required,
              options.empty() ? sqlite::Value() : sqlite::Value(options),
              validation.empty() ? sqlite::Value() : sqlite::Value(validation), order});
    }
    void setRule(const std::string& key, const std::string& valueJson, const std::string& plan = "plan-1") {
        exec("INSERT OR IGNORE INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES (?, ?, 'fees')",
             {plan + "-group", plan});
        exec("INSERT OR REPLACE INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) "
             "VALUES (?, ?, ?, ?)",
             {plan + "-" + key, plan + "-group", key, valueJson});
    }
    void setStationary(const std::string& json, const std::string& tenant = kOrg) {
        exec("UPDATE tenants SET stationary_settings = ? WHERE id = ?", {json, tenant});
    }
    void useAutoMemberIds() {
        setStationary(R"({"member_id":{"mode":"auto","prefix":"LIB","use_member_type_code":true,"separator":"-"}})");
    }

    // A create payload for the name with the given member ID (none: left to numbering).
    Json memberPayload(const std::string& name, const std::string& email, const std::string& memberId = "") {
        Json values = Json::array({{{"field_key", "full_name"}, {"value", name}}, {{"field_key", "email"}, {"value", email}}});
        if (!memberId.empty()) values.push_back({{"field_key", "library_card_number"}, {"value", memberId}});
        return Json{{"tenant_id", kOrg},
                    {"member_type_id", "type-stu"},
                    {"membership_plan_id", "plan-1"},
                    {"library_ids", Json::array({"lib-1"})},
                    {"field_values", values}};
    }
    Json create(const Json& payload) { return members().createMemberRow(payload); }

    // The sentence of the StateError the action throws, else "(no error)".
    template <typename Fn>
    std::string refusal(Fn&& action) {
        try {
            action();
        } catch (const StateError& error) {
            return error.what();
        }
        return "(no error)";
    }

    // An unpaid invoice of 5.00 that names the member.
    void unpaidInvoiceFor(const std::string& memberId) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
             "invoice_date, currency_code, subtotal_minor, total_minor, balance_minor, status, description, created_by, "
             "updated_by, created_at, updated_at) VALUES ('inv-' || ?, 'org-1', 'lib-1', 'INV-' || ?, ?, 'Member', "
             "'2026-01-01', 'BDT', 500, 500, 500, 'unpaid', 'Fine', 'admin', 'admin', '2026-01-01', '2026-01-01')",
             {memberId, memberId, memberId});
    }

    long long countOf(const std::string& sql, const sqlite::Params& params = {}) {
        return row(sql, params)->begin()->get<long long>();
    }
    std::string textOf(const std::string& sql, const sqlite::Params& params = {}) {
        const auto found = row(sql, params);
        if (!found || found->begin()->is_null()) return "(null)";
        return found->begin()->is_string() ? found->begin()->get<std::string>() : found->begin()->dump();
    }

    // The ids of a member list's page, in its order.
    std::vector<std::string> pageIds(const members::MemberListFilters& filters, const members::MemberListPage& page) {
        std::vector<std::string> found;
        for (const auto& row : members().getMemberRows(std::nullopt, filters, page)) found.push_back(row["id"].get<std::string>());
        return found;
    }

    // The engine's plan of a member list's page (of 25 unless given) or its count, one step a line.
    std::string memberListPlan(const members::MemberListFilters& filters, bool count, bool useFts,
                               const members::MemberListPage& page = {.limit = 25}) {
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            const auto statement = count ? members::memberCountStatement(scope, filters, useFts)
                                         : members::memberRowsStatement(scope, filters, page, useFts);
            std::string text;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
                text += step.value("detail", std::string()) + "\n";
            }
            return text;
        });
    }

    // How many statements the action runs on the store's connection.
    template <typename Fn>
    int statementsRunBy(Fn&& action) {
        int statements = 0;
        store().withConnection([&](sqlite::Connection& db) {
            sqlite3_trace_v2(
                db.handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* counter, void*, void* sql) {
                    const auto* text = static_cast<const char*>(sql);
                    if (text == nullptr || text[0] != '-') ++*static_cast<int*>(counter);
                    return 0;
                },
                &statements);
        });
        action();
        store().withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
        return statements;
    }

    const std::vector<std::string> kMemberTables = {"users", "members", "member_membership_periods", "member_libraries",
                                                    "member_field_values", "member_search_fts", "member_search_fts_keys", "tenants",
                                                    "account_invoices", "account_payments", "account_transactions",
                                                    "audit_logs"};

private:
    explicit MemberStoreTest(std::shared_ptr<FakeClock> clock) : StaffStoreTest(clock), _clock(std::move(clock)) {
        signInOrgAdmin();
        store().executeTransaction([](sqlite::Connection& db) { members::ensureMemberTables(db); });
        exec("INSERT INTO tenants (id, name, country, country_iso, dialing_code, created_at) VALUES "
             "('org-1', 'First', 'Bangladesh', 'bd', '+880', '2025-01-01'), "
             "('org-2', 'Second', 'India', 'in', '+91', '2025-02-01')");
        addLibrary("lib-1", kOrg, "Main", "2025-01-01T00:00:00.000Z", 1);
        addLibrary("lib-2", kOrg, "Branch", "2025-01-02T00:00:00.000Z");
        addLibrary("lib-x", "org-2", "Elsewhere", "2025-01-03T00:00:00.000Z");
        exec("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status, display_order) VALUES "
             "('type-stu', 'org-1', 'Student', 'STU', ?, 'active', 1), "
             "('type-far', 'org-2', 'Faraway', 'FAR', ?, 'active', 1)",
             {kDefaultHash, kDefaultHash});
        addField("full_name", "Full Name", "text", 1, 1);
        addField("email", "Email", "email", 1, 2);
        addField("phone", "Phone", "phone", 0, 3);
        addField("birth_date", "Birth Date", "date", 0, 4);
        exec("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES "
             "('plan-1', 'org-1', 'Standard', 'STD', 'active'), ('plan-2', 'org-1', 'Premium', 'PRM', 'active'), "
             "('plan-far', 'org-2', 'Far plan', 'FP', 'active')");
        setRule("duration_days", R"({"value":30})");
        setRule("registration_fee", R"({"value":100})");
        setRule("membership_fee", R"({"value":"50"})");
        setRule("renewal_fee", R"({"value":150.5})");
    }

    std::shared_ptr<FakeClock> _clock;
};

}  // namespace shelvora::testing
