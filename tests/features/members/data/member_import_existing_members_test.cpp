#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/localization/member_import_texts.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "features/members/domain/member_import_validation.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Import rows checked against a store of 20,000 members of which the members page has loaded only
// its first page: the members are found through the store's Member ID and e-mail indexes.
class MemberImportExistingMembersTest : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        testing::MemberStoreTest::SetUp();
        addField("library_card_number", "Member ID", "text", 1, 0, "", R"({"unique":true})");
        store().executeTransaction([](sqlite::Connection& db) {
            members::ensureMemberTables(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
                "full_name, email, status, created_at) "
                "SELECT 'mem-' || i, 'org-1', 'user-' || i, 'LIB-' || i, 'type-stu', 'plan-1', 'Member ' || i, "
                "'Member' || i || '@Example.org', 'active', '2025-01-01' FROM n");
        });
    }

    MemberImportContext context() {
        const MemberListResult page = service.getMembers("org-1", MemberListQuery{.includeSupport = true});
        loaded = page.members;
        MemberImportContext c;
        c.memberTypes = page.memberTypes;
        for (auto& type : c.memberTypes) type.defaultPasswordConfigured = true;
        c.membershipPlans = page.membershipPlans;
        c.libraries = page.libraries;
        c.country = Country{"Bangladesh", "BD", "+880"};
        return c;
    }

    SqliteMemberService service{store(), std::make_shared<UnavailableNotificationManagementService>(),
                                std::make_shared<ManualBackgroundExecutor>()};
    std::vector<Member> loaded;
};

}  // namespace

TEST_F(MemberImportExistingMembersTest, FindsMembersOutsideTheLoadedPageInCreateAndUpdateMode) {
    const MemberImportContext ctx = context();
    ASSERT_LT(loaded.size(), 100u);
    MemberImportSpreadsheet sheet{{"Member Type", "Libraries", "Member ID", "Full Name", "Email"}, {}};
    sheet.rows.push_back({2, {"STU", "lib-1", "lib-15000", "Someone", "new-a@example.org"}});
    sheet.rows.push_back({3, {"STU", "lib-1", "NEW-2", "Someone Else", "MEMBER19999@example.ORG"}});
    sheet.rows.push_back({4, {"STU", "lib-1", "NEW-3", "Newcomer", "newcomer@example.org"}});
    // The Member ID names the last member stored, the e-mail the first: the Member ID counts.
    sheet.rows.push_back({5, {"STU", "lib-1", "LIB-20000", "Someone Last", "member1@example.org"}});

    const MemberImportMatchLookup lookup = [&](const std::vector<std::string>& ids, const std::vector<std::string>& emails) {
        return service.findImportMatches("org-1", ids, emails);
    };
    const MemberImportValidator validator(ctx, memberImportTextsEnglish(), loaded, lookup);
    MemberImportPassState state;
    state.importDateFormat = "d/m/Y";

    state.mode = "create";
    auto rows = validator.buildRows(sheet, state);
    const auto hasCode = [](const MemberPreviewRow& row, const std::string& code) {
        return std::any_of(row.issues.begin(), row.issues.end(), [&](const auto& issue) { return issue.code == code; });
    };
    EXPECT_TRUE(hasCode(rows[0], "mode_existing")) << rows[0].statusText;
    EXPECT_TRUE(hasCode(rows[0], "duplicate_field")) << "the Member ID belongs to a stored member";
    EXPECT_TRUE(hasCode(rows[1], "mode_existing")) << rows[1].statusText;
    EXPECT_FALSE(hasCode(rows[2], "mode_existing")) << rows[2].statusText;

    state.mode = "update";
    rows = validator.buildRows(sheet, state);
    EXPECT_EQ(rows[0].payload.id, "mem-15000");
    EXPECT_EQ(rows[1].payload.id, "mem-19999");
    EXPECT_EQ(rows[3].payload.id, "mem-20000");
    EXPECT_FALSE(hasCode(rows[3], "duplicate_field")) << rows[3].statusText;
    EXPECT_FALSE(hasCode(rows[0], "duplicate_field")) << rows[0].statusText;
    EXPECT_TRUE(hasCode(rows[2], "mode_not_found"));

}

TEST_F(MemberImportExistingMembersTest, AnswersEachMemberOnceAcrossBatches) {
    std::vector<std::string> ids;
    std::vector<std::string> emails;
    for (int i = 1; i <= 1200; ++i) {
        ids.push_back("lib-" + std::to_string(i));
        emails.push_back("member" + std::to_string(i) + "@example.org");
    }
    ids.push_back("nobody");
    // Addresses of nobody that come first in order: a member's e-mail then goes to another
    // statement than its Member ID.
    for (int i = 0; i < 300; ++i) emails.push_back("a" + std::to_string(i) + "@nowhere.example");
    const auto found = service.findImportMatches("org-1", ids, emails);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1200u);
    EXPECT_EQ(found->front().memberId, "LIB-1");
    EXPECT_EQ(found->front().email, "Member1@Example.org");

    signInRestricted({"circulation.view"}, {"lib-1"});
    EXPECT_ANY_THROW(service.findImportMatches("org-1", ids, emails));
}

TEST_F(MemberImportExistingMembersTest, TheLookupReadsOnlyTheMembersItFindsThroughItsIndexesWithoutStatistics) {
    store().withConnection([](sqlite::Connection& db) {
        db.execute("DROP TABLE IF EXISTS sqlite_stat1");
        db.execute("DROP TABLE IF EXISTS sqlite_stat4");
    });
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        const auto found = service.findImportMatches("org-1", {"lib-7", " LIB-8 ", "none"}, {"MEMBER9@example.org"});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->size(), 3u);
        for (const auto& statement : recorded.statements()) {
            if (statement.find("FROM members") != std::string::npos) statements.push_back(statement);
        }
    }
    ASSERT_EQ(statements.size(), 1u) << "one statement for both lists";
    std::string plan;
    store().withConnection([&](sqlite::Connection& db) {
        std::string error;
        for (const auto& step : testing::planSteps(db, statements.front(), error)) plan += step + "\n";
        EXPECT_EQ(error, "");
    });
    EXPECT_EQ(plan.find("SCAN members"), std::string::npos) << plan;
    EXPECT_NE(plan.find("INDEX idx_members_tenant_member_id_lower (tenant_id=? AND <expr>=?)"), std::string::npos) << plan;
    EXPECT_NE(plan.find("INDEX idx_members_tenant_email_lower (tenant_id=? AND <expr>=?)"), std::string::npos) << plan;
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
