#include <gtest/gtest.h>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberRowsTest : public MemberStoreTest {
protected:
    std::vector<Json> decorate(const std::vector<Json>& input) {
        return store().withConnection([&](sqlite::Connection& db) { return members::decorateMemberRows(db, input); });
    }
};

TEST_F(MemberRowsTest, DecorationTakesAFixedNumberOfQueriesAndReadsStoredValuesLeniently) {
    const Json one = create(memberPayload("One", "one@example.org", "D-1"));
    const Json two = create(memberPayload("Two", "two@example.org", "D-2"));
    const std::string oneId = one["id"].get<std::string>();
    exec("UPDATE member_field_values SET value_json = 'not json' WHERE member_id = ? AND field_key = 'full_name'", {oneId});
    exec("UPDATE member_field_values SET value_json = '{\"value\":[\"a\",\"b\"]}' WHERE member_id = ? AND "
         "field_key = 'birth_date'",
         {oneId});
    exec("UPDATE members SET must_change_password = 2 WHERE id = ?", {oneId});
    exec("UPDATE users SET profile_image = 'user.png' WHERE id = ?", {one["user_id"].get<std::string>()});

    std::vector<Json> input;
    for (const auto& stored : rows("SELECT m.*, u.profile_image AS user_profile_image FROM members m JOIN users u ON "
                                   "CAST(u.id AS TEXT) = m.user_id ORDER BY m.full_name")) {
        input.push_back(stored);
    }
    input.push_back(input.front());
    input[1]["member_type_name"] = "Joined name";
    input[1]["member_type_code"] = nullptr;
    input[1]["member_type_id"] = "deleted-type";

    std::vector<Json> decorated;
    const int statements = statementsRunBy([&] { decorated = decorate(input); });
    EXPECT_EQ(statements, 4);  // libraries, field values, the one type and plan looked up
    ASSERT_EQ(decorated.size(), 3u);
    EXPECT_EQ(decorated[0]["profile_image"], "user.png");
    EXPECT_EQ(decorated[0]["profile_image_url"], "user.png");
    EXPECT_FALSE(decorated[0]["must_change_password"].get<bool>());
    EXPECT_EQ(decorated[0]["member_type"], Json({{"id", "type-stu"}, {"name", "Student"}, {"code", "STU"}}));
    EXPECT_EQ(decorated[1]["member_type"], Json({{"id", "deleted-type"}, {"name", "Joined name"}, {"code", nullptr}}));
    EXPECT_EQ(decorated[2]["libraries"], decorated[0]["libraries"]);
    EXPECT_EQ(decorated[0]["library_ids"], Json::array({"lib-1"}));
    EXPECT_EQ(decorated[0]["libraries"][0]["name"], "Main");
    for (const auto& value : decorated[0]["field_values"]) {
        if (value["field_key"] == "full_name") EXPECT_TRUE(value["value"].is_null());
        if (value["field_key"] == "birth_date") EXPECT_EQ(value["value"], Json::array({"a", "b"}));
        EXPECT_TRUE(value["required"].is_boolean());
    }
    EXPECT_EQ(two["membership_plan"]["code"], "STD");

    const std::vector<Json> withoutIds = {Json{{"full_name", "x"}}};
    EXPECT_EQ(decorate(withoutIds), withoutIds);
    const Json bare = decorate({Json{{"id", "nobody"}, {"member_type_id", "gone"}, {"membership_plan_id", "gone"}}})[0];
    EXPECT_EQ(bare["libraries"], Json::array());
    EXPECT_EQ(bare["field_values"], Json::array());
    EXPECT_TRUE(bare["member_type"]["name"].is_null());
}

TEST_F(MemberRowsTest, ChunkedLookupsUseAtMostFiveHundredIdsAStatement) {
    std::vector<std::string> ids;
    for (int i = 0; i < 1001; ++i) ids.push_back("id-" + std::to_string(i));
    const auto lists = members::chunks(ids);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].size(), 500u);
    EXPECT_EQ(lists[1].size(), 500u);
    EXPECT_EQ(lists[2].size(), 1u);
    ids.back() = "lib-1";
    std::vector<sqlite::Row> found;
    const int statements = statementsRunBy([&] {
        found = store().withConnection([&](sqlite::Connection& db) {
            return members::queryInChunks(db, "libraries", "id", ids, "   ");
        });
    });
    EXPECT_EQ(statements, 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], "lib-1");
}

TEST_F(MemberRowsTest, UpkeepIsRepeatableAndMemberTypesAreServedLeniently) {
    store().executeTransaction([](sqlite::Connection& db) {
        members::ensureMemberTables(db);
        members::ensureMemberTables(db);
    });
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'member_search_fts'"), 1);

    exec("INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required, enabled, "
         "options_json, validation_json, display_order) VALUES "
         "('f-a', 'type-stu', 'house', 'House', 'dropdown', NULL, NULL, ' Red , , Blue ', '[1]', 9), "
         "('f-b', 'type-stu', 'club', 'Club', ' ', 1, 0, '[\" Chess \", \"\"]', 'not json', 10)");
    exec("INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, display_order) VALUES "
         "('type-empty', 'org-1', 'Visitor', 'VIS', '', 2)");
    const auto types = store().memberTypes().getMemberTypeRows(std::string(kOrg));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_TRUE(types[0]["default_password_configured"].get<bool>());
    EXPECT_FALSE(types[1]["default_password_configured"].get<bool>());
    EXPECT_EQ(types[1]["fields"], Json::array());
    const Json& fields = types[0]["fields"];
    ASSERT_EQ(fields.size(), 6u);
    const Json& house = fields[4];
    EXPECT_EQ(house["input_type"], "single_select");
    EXPECT_FALSE(house["required"].get<bool>());
    EXPECT_TRUE(house["enabled"].get<bool>());
    EXPECT_EQ(house["options"], Json::array({"Red", "Blue"}));
    EXPECT_EQ(house["validation"], Json::object());
    const Json& club = fields[5];
    EXPECT_EQ(club["input_type"], "text");
    EXPECT_FALSE(club["enabled"].get<bool>());
    EXPECT_EQ(club["options"], Json::array({" Chess ", ""}));
    EXPECT_EQ(club["validation"], Json::object());

    signInRestricted({"circulation.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { store().memberTypes().getMemberTypeRows(std::nullopt); }),
              "The current staff role cannot perform this action.");
}

TEST_F(MemberRowsTest, IdentityProbesAreIndexLookUps) {
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"SELECT 1 FROM users WHERE LOWER(email) = 'a@b.c' LIMIT 1", "idx_users_email_lower"},
        {"SELECT LOWER(email) FROM users WHERE LOWER(email) = 'member@library.local' OR (LOWER(email) >= "
         "'member.0' AND LOWER(email) < 'member.:')",
         "idx_users_email_lower"},
        {"SELECT 1 FROM users WHERE phone_identity = '8801' LIMIT 1", "idx_users_phone_identity"},
        {"SELECT 1 FROM members WHERE tenant_id = 'org-1' AND LOWER(library_card_number) = 'm-1' LIMIT 1",
         "idx_members_tenant_member_id_lower"},
    };
    for (const auto& [sql, index] : probes) {
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) plan += step["detail"].get<std::string>() + "; ";
        EXPECT_NE(plan.find(index), std::string::npos) << sql << " -> " << plan;
    }
}

TEST_F(MemberRowsTest, PreparedSearchOrganizationsAreForgottenWhenTheStoreCloses) {
    members().markMemberSearchPrepared(kOrg);
    EXPECT_TRUE(members().isMemberSearchPrepared(kOrg));
    create(memberPayload("Saved", "saved@example.org", "S-1"));
    EXPECT_FALSE(members().isMemberSearchPrepared("org-2"));
    store().close();
    EXPECT_FALSE(members().isMemberSearchPrepared(kOrg));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
