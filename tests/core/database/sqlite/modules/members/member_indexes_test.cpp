#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/modules/members/member_maintenance.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// A member store as an installation has it: every trigger in place, the dashboard's tallies too,
// and no statistics, so the engine plans by the schema alone.
class MemberIndexesTest : public MemberStoreTest {
protected:
    MemberIndexesTest() {
        store().executeTransaction([this](sqlite::Connection& db) {
            store().collectionItems().schema().ensureTables(db);
            dashboard::ensureDashboardTallies(db);
        });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    // Every statement naming a member table that a librarian's member work runs: creates, an
    // edit, a status change, an import in both modes, the list's pages under each sort, smart list
    // and filter with their counts, searches, one library's pages as its librarian sees them, the desk's
    // member look-up, a deletion and a batch deletion; and every trigger statement naming one.
    std::vector<std::string> memberWorkStatements() {
        for (int i = 1; i <= 6; ++i) {
            create(memberPayload("Held Member " + std::to_string(i), "held" + std::to_string(i) + "@example.org",
                                 "H-" + std::to_string(i)));
        }
        std::vector<std::string> statements;
        {
            const StatementTrace recorded(store());
            Json payload = memberPayload("Asha Rahman", "asha@example.org", "ID-1");
            payload["field_values"].push_back({{"field_key", "phone"}, {"value", "01711000001"}});
            const std::string first = create(payload)["id"];
            const std::string second = create(memberPayload("Bina Das", "bina@example.org", "ID-2"))["id"];
            members().updateMemberRow(first, memberPayload("Asha R.", "asha@example.org", "ID-3"));
            members().updateMemberStatusRow(second, "inactive");
            Json rows = Json::array();
            for (int i = 1; i <= 2; ++i) {
                Json row = memberPayload("Imported " + std::to_string(i), "imp" + std::to_string(i) + "@example.org",
                                         "IMP-" + std::to_string(i));
                row["row_number"] = i + 1;
                rows.push_back(row);
            }
            members().importMemberRows(std::nullopt, "create", rows, nullptr);
            rows[0]["field_values"][0]["value"] = "Imported Again";
            members().importMemberRows(std::nullopt, "update", Json::array({rows[0]}), nullptr);
            const auto pages = [&](const members::MemberListFilters& filters) {
                for (const char* sort : {"", "created_at", "full_name", "email", "phone", "status",
                                         "membership_expiry_date", "member_type", "membership_plan",
                                         "library_card_number"}) {
                    for (const bool ascending : {true, false}) {
                        members().getMemberRows(std::nullopt, filters, {.sortKey = sort, .sortAsc = ascending, .limit = 25});
                    }
                }
                members().countMemberRows(std::nullopt, filters);
            };
            pages({});
            for (const char* list : {"recently_added", "expired", "expiring_soon", "active", "inactive",
                                     "missing_email", "missing_phone", "missing_photo"}) {
                members::MemberListFilters filters;
                filters.smartList = list;
                pages(filters);
            }
            for (const auto& [needle, field, match] :
                 std::vector<std::tuple<std::string, std::string, std::string>>{
                     {"member", "", ""}, {"asha", "", ""}, {"as", "", ""}, {"bina", "email", "starts_with"},
                     {"ID-2", "library_card_number", "exact"}}) {
                members::MemberListFilters filters;
                filters.search = needle;
                filters.searchField = field;
                filters.searchMatch = match;
                pages(filters);
            }
            members::MemberListFilters oneLibrary;
            oneLibrary.libraryId = "lib-1";
            pages(oneLibrary);
            members::MemberListFilters byType;
            byType.memberTypeId = "type-stu";
            pages(byType);
            members::MemberListFilters byPlan;
            byPlan.membershipPlanId = "plan-1";
            pages(byPlan);
            members::MemberListFilters byStatusAndType;
            byStatusAndType.status = "active";
            byStatusAndType.memberTypeId = "type-stu";
            pages(byStatusAndType);
            signInRestricted({"members.view"}, {"lib-1"});
            pages({});
            signInOrgAdmin();
            store().collectionItems().circulation().lookupCirculationMembers(kOrg, "ID-1", "lib-1", 5);
            store().collectionItems().circulation().lookupCirculationMembers(kOrg, "Asha", "", 5);
            members().deleteMemberRow(second);
            members::MemberBatchDeleteRequest batch;
            batch.sourceMode = "selected";
            batch.memberIds = {first};
            members().deleteMemberRowsBatch(std::nullopt, batch);
            statements = recorded.statements();
        }
        for (const auto& trigger : rows("SELECT sql FROM sqlite_master WHERE type = 'trigger'")) {
            for (const auto& statement : triggerStatements(trigger["sql"].get<std::string>())) {
                statements.push_back(statement);
            }
        }
        std::erase_if(statements, [](const std::string& sql) { return sql.find("member") == std::string::npos; });
        return statements;
    }

    // Each statement's plan; a walk of a whole table through an index keeps no index name.
    std::map<std::string, std::string> plansOf(const std::vector<std::string>& statements) {
        return statementPlans(store(), statements, true);
    }

    // Plans every statement again (the caller has changed the indexes) and expects each plan as
    // `before` but for naming `other` where `kept` served; answers how often `other` was named.
    int expectPlansAsBeforeNaming(const std::vector<std::string>& statements, const std::map<std::string, std::string>& before,
                                  const std::string& other, const std::string& kept) {
        int named = 0;
        for (const auto& change : plansChangedBesidesNaming(store(), statements, before, other, kept, named)) {
            ADD_FAILURE() << change;
        }
        return named;
    }
};

// The (organization, created, id) index of members is where the (organization, created, id,
// search text) index begins, and each member written paid for an entry in both: every statement
// of the member work plans alike with it put back, but for naming it where the longer one serves
// now; and the work does read the creation order.
TEST_F(MemberIndexesTest, TheCreationOrderIndexThatRepeatsAnotherServesNoPlanOfItsOwn) {
    const std::string former = "idx_members_tenant_created_stable";
    const std::string twin = "idx_members_tenant_created_search";
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name = ?", {former}), 0);
    ASSERT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {twin}), 1);
    const auto statements = memberWorkStatements();
    EXPECT_GT(statements.size(), 150U);
    const auto now = plansOf(statements);
    exec("CREATE INDEX " + former + " ON members (tenant_id, created_at, id)");
    EXPECT_GT(expectPlansAsBeforeNaming(statements, now, former, twin), 0);
}

// The field values' (organization, field, value, member) index leaves out the values the member
// row holds in its own columns, which each member written put in four places of it: every
// statement of the member work, a custom field's searches and filters among them, plans as it did
// with the whole index but for its name (a member's values read by member stay so), and a filter
// by a value left out still finds its member.
TEST_F(MemberIndexesTest, TheValueIndexLeavesOutTheMembersOwnColumnsAndServesEveryPlanTheWholeOneDid) {
    const std::string whole = "idx_member_field_values_sort";
    const std::string part(members::kMemberValueIndexName);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name = ?", {whole}), 0);
    auto statements = memberWorkStatements();
    const std::string held = textOf("SELECT id FROM members WHERE full_name = 'Held Member 1'");
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES "
         "('v-blood', ?, ?, 'blood_group', 'AB+')",
         {kOrg, held});
    std::map<std::string, long long> found;
    {
        const StatementTrace recorded(store());
        for (const auto& [needle, field, match] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"ab", "blood_group", "contains"}, {"ab+", "blood_group", "exact"}, {"a", "blood_group", "starts_with"}}) {
            members::MemberListFilters filters;
            filters.search = needle;
            filters.searchField = field;
            filters.searchMatch = match;
            members().getMemberRows(std::nullopt, filters, {.limit = 25});
            found[needle] = members().countMemberRows(std::nullopt, filters);
        }
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"blood_group", "ab+"}, {"full_name", "held member 1"}, {"email", "nobody@example.org"}}) {
            members::MemberListFilters filters;
            filters.fieldValues = {{key, value}};
            members().getMemberRows(std::nullopt, filters, {.sortKey = "blood_group", .limit = 25});
            found[key] = members().countMemberRows(std::nullopt, filters);
        }
        for (const auto& sql : recorded.statements()) statements.push_back(sql);
    }
    EXPECT_EQ(found, (std::map<std::string, long long>{
                         {"ab", 1}, {"ab+", 1}, {"a", 1}, {"blood_group", 1}, {"full_name", 1}, {"email", 0}}));
    const auto now = plansOf(statements);
    exec("DROP INDEX " + part);
    exec("CREATE INDEX " + whole + " ON member_field_values (tenant_id, field_key, display_value, member_id)");
    EXPECT_GT(expectPlansAsBeforeNaming(statements, now, whole, part), 0);
}

// A deletion's check for unpaid invoices reads the member's organization's invoices through the
// (organization, member) index: no deletion makes an index of its own (once one built an index by
// member over every invoice inside the first deletion), and the check still keeps a member who
// owes money.
TEST_F(MemberIndexesTest, ADeletionFindsUnpaidInvoicesThroughTheOrganizationsIndexAndMakesNoIndex) {
    const auto schema = [&] { return textOf("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master ORDER BY name)"); };
    const std::string owing = create(memberPayload("Owing", "owing@example.org", "OW-1"))["id"];
    const std::string settled = create(memberPayload("Settled", "settled@example.org", "SE-1"))["id"];
    const std::string batched = create(memberPayload("Batched", "batched@example.org", "BA-1"))["id"];
    unpaidInvoiceFor(owing);
    const std::string before = schema();
    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        EXPECT_EQ(refusal([&] { members().deleteMemberRow(owing); }), members::kMemberHasOpenRecordsMessage);
        members().deleteMemberRow(settled);
        members::MemberBatchDeleteRequest batch;
        batch.memberIds = {owing, batched};
        const Json answer = members().deleteMemberRowsBatch(std::nullopt, batch);
        EXPECT_EQ(answer.value("success", -1), 1) << answer.dump();
        statements = recorded.statements();
    }
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members WHERE id IN (?, ?, ?)", {owing, settled, batched}), 1);
    int checks = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find("FROM account_invoices") == std::string::npos) continue;
            ++checks;
            std::string error;
            for (const auto& step : planSteps(db, sql, error)) {
                if (step.find("account_invoices") == std::string::npos) continue;
                EXPECT_NE(step.find("SEARCH account_invoices USING INDEX idx_account_invoices_tenant_member "
                                    "(tenant_id=? AND member_id=?)"),
                          std::string::npos)
                    << step << ": " << sql;
            }
            EXPECT_TRUE(error.empty()) << error;
        }
    });
    EXPECT_GE(checks, 3);
}

// A Member ID's uniqueness is checked on the (organization, lower-case Member ID) index, an
// edit's check that leaves the member itself out too: without the index named, the engine takes
// the covering (organization, name, Member ID, id) index there and tests every member of the
// organization. A taken Member ID is still refused and the member's own is still allowed.
TEST_F(MemberIndexesTest, TheMemberIdChecksOfACreateAndAnEditSearchTheMemberIdIndex) {
    const std::string first = create(memberPayload("Asha Rahman", "asha@example.org", "ID-1"))["id"];
    create(memberPayload("Bina Das", "bina@example.org", "ID-2"));
    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        create(memberPayload("Chaya Sen", "chaya@example.org", "ID-3"));
        members().updateMemberRow(first, memberPayload("Asha R.", "asha@example.org", "id-1"));
        EXPECT_NE(refusal([&] { members().updateMemberRow(first, memberPayload("Asha R.", "asha@example.org", "ID-2")); }),
                  "(no error)");
        statements = recorded.statements();
    }
    EXPECT_EQ(textOf("SELECT library_card_number FROM members WHERE id = ?", {first}), "id-1");
    std::set<std::string> shapes;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find("FROM members") == std::string::npos || sql.find("LOWER(library_card_number) = ?") == std::string::npos) {
                continue;
            }
            shapes.insert(sql);
            std::string error;
            const auto steps = planSteps(db, sql, error);
            EXPECT_TRUE(error.empty()) << error;
            ASSERT_EQ(steps.size(), 1U) << sql;
            EXPECT_EQ(steps.front(), "SEARCH members USING INDEX idx_members_tenant_member_id_lower (tenant_id=? AND <expr>=?)")
                << sql;
        }
    });
    // The create's check, and the edit's that leaves the member out.
    EXPECT_EQ(shapes.size(), 2U);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
