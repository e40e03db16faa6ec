#include <gtest/gtest.h>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberLongInputTest : public MemberStoreTest {
protected:
    // What the action ends in: "ok", the store's sentence, or anything else as a failure.
    template <typename Fn>
    std::string outcome(Fn&& action) {
        try {
            action();
            return "ok";
        } catch (const StateError& error) {
            return error.what();
        } catch (const std::exception& error) {
            return std::string("unexpected: ") + error.what();
        }
    }
};

TEST_F(MemberLongInputTest, MemberFieldsAreRefusedByTheirCapsBeforeAnyOtherWork) {
    int member = 0;
    for (const auto& input : longInputs()) {
        ++member;
        const bool overCap = input.text.size() > 320;
        const std::string email = input.text + "@example.org";
        EXPECT_EQ(outcome([&] { create(memberPayload("Ada", email)); }),
                  overCap ? "Email cannot exceed 320 characters." : "Enter a valid email address.")
            << input.name;
        const std::string nameOutcome = outcome([&] {
            create(memberPayload(input.text, "ada" + std::to_string(member) + "@example.org", "L-" + std::to_string(member)));
        });
        if (overCap) {
            EXPECT_EQ(nameOutcome, "Full Name cannot exceed 255 characters.") << input.name;
        } else {
            EXPECT_EQ(nameOutcome, "ok") << input.name;
        }
        // The import reads every row through the same checks and reports the row, not a crash.
        Json row = memberPayload("Ada", email, "IMP-1");
        row["row_number"] = 2;
        const Json answer = members().importMemberRows(std::nullopt, "create", Json::array({row}), [](long long, long long, long long) {});
        EXPECT_EQ(answer["failed"], 1) << input.name;
    }
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members WHERE LENGTH(full_name) > 255"), 0);
}

TEST_F(MemberLongInputTest, ListsTakeAnySearchOrSortTextAndAnswerCleanly) {
    create(memberPayload("Ada Lovelace", "ada@example.org", "M-1"));
    for (const auto& input : longInputs()) {
        for (const char* match : {"contains", "starts_with", "ends_with", "exact"}) {
            members::MemberListFilters filters;
            filters.search = input.text;
            filters.searchMatch = match;
            EXPECT_EQ(outcome([&] { members().getMemberRows(std::nullopt, filters, {}); }), "ok")
                << input.name << " " << match;
            filters.searchField = "full_name";
            EXPECT_EQ(outcome([&] { members().countMemberRows(std::nullopt, filters); }), "ok")
                << input.name << " " << match;
        }
        members::MemberListFilters byField;
        byField.search = "Ada";
        byField.searchField = input.text;
        members::MemberListPage page;
        page.sortKey = input.text;
        EXPECT_EQ(outcome([&] { members().getMemberRows(std::nullopt, byField, page); }), "ok") << input.name;
    }
    // A NUL inside a search is dropped, not handed to the full-text engine.
    members::MemberListFilters filters;
    filters.search = std::string("Ada\0", 4);
    EXPECT_EQ(members().getMemberRows(std::nullopt, filters, {}).size(), 1u);
}

// Member types and plans refuse an over-long name, code or description with the field's sentence
// before anything is read or written; short texts with a NUL or many words are kept.
TEST_F(MemberLongInputTest, MemberTypeAndPlanTextsAreRefusedByTheirCaps) {
    int serial = 0;
    for (const auto& input : longInputs()) {
        const bool overName = input.text.size() > 255;
        const std::string code = "T" + std::to_string(++serial);
        const Json type = {{"name", input.text}, {"code", code}, {"default_password_hash", "bv_pwd_v1:typed"}};
        EXPECT_EQ(outcome([&] { store().memberTypes().createMemberTypeRow(type); }),
                  overName ? "Member type name cannot exceed 255 characters." : "ok")
            << input.name;
        const Json described = {{"name", "Type " + code}, {"code", code + "D"}, {"description", input.text},
                                {"default_password_hash", "bv_pwd_v1:typed"}};
        EXPECT_EQ(outcome([&] { store().memberTypes().createMemberTypeRow(described); }),
                  input.text.size() > 20'000 ? "Description cannot exceed 20,000 characters." : "ok")
            << input.name;
        const Json plan = {{"name", input.text}, {"code", "P" + code}, {"library_ids", Json::array({"lib-1"})}};
        EXPECT_EQ(outcome([&] { store().membershipPlans().createMembershipPlanRow(plan); }),
                  overName ? "Plan name cannot exceed 255 characters." : "ok")
            << input.name;
    }
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_types WHERE LENGTH(name) > 255 OR LENGTH(description) > 20000"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM membership_plans WHERE LENGTH(name) > 255"), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
