#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// Pasted text of every size a careless hand or an attacker gives: Excel's longest cell, a
// million characters, a NUL, five thousand words.
struct LongInput {
    std::string name;
    std::string text;
};

std::vector<LongInput> longInputs() {
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "word ";
    return {{"32,767 characters", std::string(32'767, 'a')},
            {"1,000,000 characters", std::string(1'000'000, 'a')},
            {"a NUL", std::string("Ada\0Lovelace", 12)},
            {"5,000 words", words}};
}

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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
