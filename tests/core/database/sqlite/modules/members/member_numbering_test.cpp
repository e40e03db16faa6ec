#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::Json;
using members::formatMemberId;
using members::normalizeMemberEmailSettings;
using members::normalizeMemberIdSettings;

class MemberNumberingTest : public MemberStoreTest {
protected:
    Json memberIdSettings() {
        return Json::parse(textOf("SELECT stationary_settings FROM tenants WHERE id = 'org-1'"))["member_id"];
    }
};

TEST(MemberIdSettings, StoredValuesAreCleanedAndClamped) {
    const Json settings = normalizeMemberIdSettings(
        R"({"mode":"auto","prefix":"L I.B","use_member_type_code":"true","member_type_chars":0,"separator":"-x",)"
        R"("starting_number":-5,"current_number":"4.5","total_digits":30,"postfix":"/Z","reset_rule":"daily","x":1})");
    EXPECT_EQ(settings.dump(),
              R"({"mode":"auto","prefix":"LIB","use_member_type_code":false,"member_type_chars":1,"separator":"-",)"
              R"("starting_number":1,"current_number":0,"total_digits":12,"postfix":"Z","reset_rule":"never"})");
    EXPECT_EQ(normalizeMemberIdSettings("not json")["mode"], "manual");
    EXPECT_EQ(normalizeMemberIdSettings(R"({"use_member_type_code":1,"member_type_chars":20})")["member_type_chars"], 8);

    const Json type = {{"code", " S.T U "}, {"name", "Student"}};
    struct Case {
        Json settings;
        Json type;
        long long number;
        std::string id;
    };
    const std::vector<Case> cases = {
        {{{"prefix", "LIB"}, {"use_member_type_code", true}, {"separator", "-"}}, type, 1, "LIB-STU-00001"},
        {{{"total_digits", 3}}, nullptr, 1234, "1234"},
        {{{"use_member_type_code", true}, {"member_type_chars", 2}, {"separator", "."}}, type, 7, "ST00007"},
        {{{"use_member_type_code", true}}, {{"code", ""}, {"name", "Guest"}}, 1, "Gue00001"},
        {{{"use_member_type_code", true}, {"separator", "_"}}, {{"code", ""}, {"name", "???"}}, 1, "00001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatMemberId(normalizeMemberIdSettings(c.settings), c.type, c.number), c.id);
    }
}

TEST(MemberEmailSettings, StoredValuesAreCleaned) {
    const Json settings = normalizeMemberEmailSettings(
        R"({"member_email":{"mode":"auto","domain_base":"My Town Library.local","domain_suffix":" .AUTO",)"
        R"("source":"member_id","separator":"_x","serial_digits":12}})");
    EXPECT_EQ(settings.dump(), R"({"mode":"auto","domain_base":"my-town-library","domain_suffix":"auto",)"
                               R"("source":"member_id","separator":"_","serial_digits":8})");
    const Json defaults = normalizeMemberEmailSettings(R"({"separator":"/","serial_digits":-1,"domain_suffix":"com"})");
    EXPECT_EQ(defaults.dump(), R"({"mode":"manual","domain_base":"library","domain_suffix":"local","source":"name",)"
                               R"("separator":".","serial_digits":0})");
    const Json padded = normalizeMemberEmailSettings(R"({"serial_digits":3})");
    EXPECT_EQ(members::formatMemberEmail(padded, nullptr, {{"full_name", " Dr. Asha  O'Neil! "}}, 7),
              "dr.asha.o.neil.007@library.local");
    EXPECT_EQ(members::formatMemberEmail(normalizeMemberEmailSettings("{}"), {{"code", "STU"}}, Json::object(), 0),
              "stu@library.local");
    EXPECT_TRUE(members::isGeneratedMemberEmail(" Someone@Library.LOCAL "));
    EXPECT_FALSE(members::isGeneratedMemberEmail("someone@example.org"));
}

TEST_F(MemberNumberingTest, AutomaticIdsCountUpSkipTakenOnesAndKeepTypedOnes) {
    useAutoMemberIds();
    EXPECT_EQ(create(memberPayload("One", "one@example.org"))["library_card_number"], "LIB-STU-00001");
    EXPECT_EQ(memberIdSettings()["current_number"], 1);
    // A typed ID stays as typed and the counter does not move.
    EXPECT_EQ(create(memberPayload("Typed", "typed@example.org", "lib-stu-00002"))["library_card_number"],
              "lib-stu-00002");
    EXPECT_EQ(memberIdSettings()["current_number"], 1);
    // The next number is taken in another letter case, so the search moves on.
    EXPECT_EQ(create(memberPayload("Three", "three@example.org"))["library_card_number"], "LIB-STU-00003");
    EXPECT_EQ(memberIdSettings()["current_number"], 3);

    // A save with a stale counter (read before the creates) cannot hand out an issued ID again.
    members().saveTenantStationarySettings(
        std::string(kOrg), Json::parse(R"({"member_id":{"mode":"auto","prefix":"LIB","use_member_type_code":true,)"
                                       R"("separator":"-","current_number":1},"other":"kept"})"));
    EXPECT_EQ(memberIdSettings()["current_number"], 3);
    EXPECT_EQ(members().getTenantStationarySettings(std::nullopt)["other"], "kept");

    const Json preview = members().previewNextMemberId(std::nullopt, memberIdSettings(), std::string("type-stu"));
    EXPECT_EQ(preview["member_id"], "LIB-STU-00004");
    EXPECT_EQ(preview["next_number"], 4);
    EXPECT_EQ(members().previewNextMemberId(std::nullopt, Json::object())["member_id"], "");
}

TEST_F(MemberNumberingTest, NumberingStartsAgainWhenTheOrganizationHasNoMembers) {
    setStationary(R"({"member_id":{"mode":"auto","current_number":40,"starting_number":7,"total_digits":2}})");
    EXPECT_EQ(create(memberPayload("Fresh", "fresh@example.org"))["library_card_number"], "07");
    EXPECT_EQ(create(memberPayload("Next", "next@example.org"))["library_card_number"], "08");
}

TEST_F(MemberNumberingTest, ANameWithoutLatinLettersFindsItsSerialWithAHandfulOfStatements) {
    setStationary(R"({"member_id":{"mode":"auto"},"member_email":{"mode":"auto"}})");
    exec("INSERT INTO users (uuid, name, email, role) VALUES ('u-0', 'x', 'Member@Library.Local', 'member')");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
         "INSERT INTO users (uuid, name, email, role) SELECT 'u-' || i, 'x', 'member.' || i || '@library.local', "
         "'member' FROM n");
    Json payload = memberPayload("রহিম উদ্দিন", "");
    Json created;
    const int statements = statementsRunBy([&] { created = create(payload); });
    EXPECT_EQ(created["email"], "member.5000@library.local");
    EXPECT_EQ(textOf("SELECT email_is_virtual FROM users WHERE id = ?", {created["user_id"].get<std::string>()}), "1");
    EXPECT_LT(statements, 150);
}

// The generated address is the lowest serial whose exact address nobody holds: an address that
// only looks like a serial (another padding, other letters, another domain) takes none.
TEST_F(MemberNumberingTest, GeneratedAddressesTakeTheLowestSerialNobodyHolds) {
    struct Case {
        const char* name;
        int serialDigits;
        std::vector<std::string> held;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Free", 0, {}, "free@library.local"},
        {"Gap", 0, {"gap@library.local", "gap.1@library.local", "gap.2@library.local", "gap.4@library.local"},
         "gap.3@library.local"},
        {"Upper", 0, {"UPPER@Library.Local", "Upper.1@LIBRARY.local"}, "upper.2@library.local"},
        {"Loose", 0,
         {"loose@library.local", "loose.01@library.local", "loose.1x@library.local", "loose.0@library.local",
          "loose.1@other.local", "loose.1@library.localx"},
         "loose.1@library.local"},
        {"Bare Free", 0, {"bare.free.1@library.local"}, "bare.free@library.local"},
        {"Pad", 3, {"pad@library.local", "pad.001@library.local", "pad.2@library.local"}, "pad.002@library.local"},
        {"Wide", 2, {"wide@library.local", "wide.01@library.local", "wide.02@library.local", "wide.100@library.local"},
         "wide.03@library.local"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        setStationary(R"({"member_id":{"mode":"auto"},"member_email":{"mode":"auto","serial_digits":)" + std::to_string(c.serialDigits) + "}}");
        for (std::size_t h = 0; h < c.held.size(); ++h) {
            exec("INSERT INTO users (uuid, name, email, role) VALUES (?, 'x', ?, 'member')",
                 {"held-" + std::to_string(i) + "-" + std::to_string(h), c.held[h]});
        }
        EXPECT_EQ(create(memberPayload(c.name, ""))["email"], c.expected) << c.name;
    }
    // Every serial below the limit held: none is made up past it.
    setStationary(R"({"member_id":{"mode":"auto"},"member_email":{"mode":"auto"}})");
    exec("INSERT INTO users (uuid, name, email, role) VALUES ('full-0', 'x', 'full@library.local', 'member')");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
         "INSERT INTO users (uuid, name, email, role) SELECT 'full-' || i, 'x', 'full.' || i || '@library.local', "
         "'member' FROM n");
    EXPECT_NE(refusal([&] { create(memberPayload("Full", "")); }), "(no error)");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM users WHERE email LIKE 'full%'"), 10000);
}

TEST_F(MemberNumberingTest, GeneratedAddressesFollowTheMemberIdAndSkipStaffAddresses) {
    useAutoMemberIds();
    setStationary(R"({"member_id":{"mode":"auto","prefix":"LIB","use_member_type_code":true,"separator":"-"},)"
                  R"("member_email":{"mode":"auto","source":"member_id","separator":"_"}})");
    exec("INSERT INTO users (uuid, name, email, role) VALUES ('staff-9', 'Staff', 'LIB_STU_00001@library.local', 'staff')");
    const Json member = create(memberPayload("Anyone", ""));
    EXPECT_EQ(member["email"], "lib_stu_00001_1@library.local");
    // A required e-mail field may stay blank while addresses are generated.
    EXPECT_EQ(textOf("SELECT value_json FROM member_field_values WHERE member_id = ? AND field_key = 'email'",
                     {member["id"].get<std::string>()}),
              R"({"value":"lib_stu_00001_1@library.local"})");
    setStationary("{}");
    EXPECT_EQ(refusal([&] { create(memberPayload("Nomail", "", "N-1")); }), "Email is required to create member login.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
