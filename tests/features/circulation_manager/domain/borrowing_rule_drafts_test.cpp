#include "features/circulation_manager/domain/borrowing_rule_drafts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace borrowing_rules;

const std::vector<Json>& storedRules() {
    static const std::vector<Json> kRules = {
        Json::parse(R"({"id": "org", "name": "Org policy", "priority": 9000, "libraryId": null,
            "conditions": {"policyScope": "organization"}, "borrowing": {"sameTitleActiveCopyLimit": 2}})"),
        Json::parse(R"({"id": "lib-2", "libraryId": "lib-2", "conditions": {"policyScope": "library"}})"),
        Json::parse(R"({"id": "x1", "name": "Weekend", "conditions": {}})"),
        Json::parse(R"({"id": "x2", "name": "Theses", "priority": 4, "conditions": {"materialType": "thesis"}})")};
    return kRules;
}

}  // namespace

TEST(BorrowingRuleDraftsTest, PolicyRecordsAreNotListedAndSummariesFallBack) {
    const auto listed = listedRules(storedRules());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["id"], "x1");
    const RuleSummary plain = ruleSummary(listed[0]);
    EXPECT_EQ(plain.priority, "10");
    EXPECT_EQ(plain.materialType, "");
    const RuleSummary theses = ruleSummary(listed[1]);
    EXPECT_EQ(theses.priority, "4");
    EXPECT_EQ(theses.materialType, "thesis");
}

TEST(BorrowingRuleDraftsTest, ALimitMustBeAWholeNumber) {
    struct Case {
        const char* text;
        bool unlimitedAllowed;
        bool valid;
        std::optional<long long> value;
    };
    const Case cases[] = {
        {"2.5", false, false, std::nullopt}, {"2.5", true, false, std::nullopt}, {"abc", false, false, std::nullopt},
        {"-1", false, false, std::nullopt},  {" 3 ", false, true, 3},             {"0", false, true, 0},
        {"", false, false, std::nullopt},    {"", true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.unlimitedAllowed ? " policy" : " rule"));
        const LimitEntry entry = readRuleLimit(c.text, c.unlimitedAllowed);
        EXPECT_EQ(entry.valid, c.valid);
        EXPECT_EQ(entry.value, c.value);
    }
    const Json saved = ruleForSave(storedRules()[3], "  Theses  ", 3);
    EXPECT_EQ(saved["name"], "Theses");
    EXPECT_EQ(saved["borrowing"]["sameTitleActiveCopyLimit"], 3);
    EXPECT_EQ(saved["priority"], 4);
    EXPECT_EQ(saved["conditions"]["materialType"], "thesis");
}

TEST(BorrowingRuleDraftsTest, PolicyDraftsTakeTheStoredRecordOfTheirScopeWhole) {
    const Json library = policyDraft("library", storedRules(), "lib-1");
    EXPECT_EQ(library["priority"], 8000);
    EXPECT_EQ(library["libraryId"], "lib-1");
    EXPECT_FALSE(library.contains("id"));
    EXPECT_EQ(limitText(library), "1");

    const Json otherLibrary = policyDraft("library", storedRules(), "lib-2");
    EXPECT_EQ(otherLibrary["id"], "lib-2");

    const Json organization = policyDraft("organization", storedRules(), "lib-1");
    EXPECT_EQ(organization["id"], "org");
    EXPECT_EQ(organization["priority"], 9000);
    // The stored borrowing map replaces the default one whole.
    EXPECT_FALSE(organization["borrowing"].contains("returnGracePeriodDays"));
    EXPECT_EQ(limitText(organization), "2");

    // Without an active library a library scope is the organization's.
    EXPECT_EQ(policyDraft("library", storedRules(), "")["id"], "org");

    const Json unlimited = patchPolicyLimit(organization, std::nullopt);
    EXPECT_TRUE(unlimited["borrowing"]["sameTitleActiveCopyLimit"].is_null());
    EXPECT_EQ(limitText(unlimited), "");
    EXPECT_EQ(limitText(patchPolicyLimit(organization, 4)), "4");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
