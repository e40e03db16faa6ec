#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberImportTest : public MemberStoreTest {
protected:
    MemberImportTest() { addField("nid", "National ID", "text", 0, 5, "", R"({"unique":true})"); }

    Json row(int number, const std::string& name, const std::string& email, const std::string& card,
             const std::string& phone = "", const std::string& nid = "") {
        Json payload = memberPayload(name, email, card);
        payload["row_number"] = number;
        if (!phone.empty()) payload["field_values"].push_back({{"field_key", "phone"}, {"value", phone}});
        if (!nid.empty()) payload["field_values"].push_back({{"field_key", "nid"}, {"value", nid}});
        return payload;
    }
    Json importRows(const std::string& mode, const Json& rows) {
        return members().importMemberRows(std::nullopt, mode, rows,
                                          [this](long long processed, long long ok, long long failed) {
                                              progress.push_back({processed, ok, failed});
                                          });
    }
    static std::vector<std::string> messages(const Json& answer) {
        std::vector<std::string> found;
        for (const auto& result : answer["results"]) found.push_back(result.value("message", std::string("ok")));
        return found;
    }
    // Each refused row's refusal code ("-" for none), so the import screen can say it in its language.
    static std::vector<std::string> codes(const Json& answer) {
        std::vector<std::string> found;
        for (const auto& result : answer["results"]) found.push_back(result.value("code", std::string("-")));
        return found;
    }

    std::vector<std::vector<long long>> progress;
};

TEST_F(MemberImportTest, LaterRowsMeetTheDuplicateRulesOfEarlierOnes) {
    const Json rows = Json::array({
        row(2, "First", "first@example.org", "M-1", "1711000001", "NID-1"),
        row(3, "Same mail", "FIRST@example.org", "M-2"),
        row(4, "Same phone", "phone@example.org", "M-3", "1711000001"),
        row(5, "Same card", "card@example.org", "m-1"),
        row(6, "Same nid", "nid@example.org", "M-4", "", "nid-1"),
        row(7, "Second", "second@example.org", "M-5"),
    });
    // The store's scratch data stays on its encrypted files after an import, which keeps its rows'
    // journals in memory for its own length only (a refused row still rolls back).
    const Json answer = importRows("create", rows);
    EXPECT_EQ(countOf("PRAGMA temp_store"), 1);
    EXPECT_EQ(messages(answer), (std::vector<std::string>{"ok", "An account with this email already exists.",
                                                          "An account with this phone number already exists.",
                                                          "Member ID must be unique.", "National ID must be unique.",
                                                          "ok"}));
    EXPECT_EQ(codes(answer), (std::vector<std::string>{"-", "account_email_taken", "account_phone_taken",
                                                       "member_id_not_unique", "field_not_unique", "-"}));
    EXPECT_EQ(answer["total"], 6);
    EXPECT_EQ(answer["success"], 2);
    EXPECT_EQ(answer["failed"], 4);
    EXPECT_EQ(answer["members"].size(), 2u);
    EXPECT_EQ(answer["results"][5]["row_number"], 7);
    // A refused row leaves nothing behind.
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members"), 2);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM users WHERE role = 'member'"), 2);
    EXPECT_EQ(progress, (std::vector<std::vector<long long>>{{1, 1, 0}, {6, 2, 4}}));
}

TEST_F(MemberImportTest, ModesDecideWhatARowMayDo) {
    const std::string id = create(memberPayload("Stored", "stored@example.org", "S-1"))["id"].get<std::string>();
    Json update = row(2, "Stored renamed", "stored@example.org", "S-1");
    update["id"] = " " + id + " ";
    Json fresh = row(3, "Fresh", "fresh@example.org", "S-2");

    const Json existing = importRows("create", Json::array({update}));
    EXPECT_EQ(messages(existing), std::vector<std::string>({"Member already exists for this import row."}));
    EXPECT_EQ(codes(existing), std::vector<std::string>({"import_member_exists"}));
    EXPECT_EQ(messages(importRows("update", Json::array({fresh}))),
              std::vector<std::string>({"No existing member was found for this import row."}));
    EXPECT_EQ(messages(importRows("upsert", Json::array({update, fresh}))), std::vector<std::string>({"ok", "ok"}));
    EXPECT_EQ(textOf("SELECT full_name FROM members WHERE id = ?", {id}), "Stored renamed");
    EXPECT_EQ(importRows("create", Json::array())["total"], 0);

    signInRestricted({"members.create"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { importRows("upsert", Json::array({fresh})); }),
              "The current staff role cannot perform this action.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
