#include "features/settings/domain/notification_rules.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace notification_management;

Map stored(const char* event, const char* channel, Map enabled, Map templateId, Map libraryId = Map()) {
    return Map{{"library_id", libraryId}, {"event_key", event}, {"channel", channel},
               {"enabled", enabled},      {"template_id", templateId}};
}

TEST(NotificationRuleMergeTest, NoRulesGiveAnEmptyListAndFingerprint) {
    EXPECT_TRUE(mergeRules(Map::array(), std::nullopt).empty());
    EXPECT_TRUE(mergeRules(Map(), std::string("L1")).empty());
    EXPECT_EQ(ruleFingerprint({}), "");
    EXPECT_TRUE(listAt(Map::object(), "rules").empty());
    EXPECT_TRUE(listAt(Map{{"rules", "not a list"}}, "rules").empty());
}

TEST(NotificationRuleMergeTest, EnabledIsTrueOnlyForTrueOrOne) {
    const Map rules = Map::array({stored("item_issued", "email", 1, "t1"), stored("item_issued", "sms", true, "t2"),
                                  stored("item_issued", "app", 0, "t3"), stored("item_issued", "whatsapp", "1", "t4"),
                                  stored("item_returned", "email", 2, Map())});
    const auto merged = mergeRules(rules, std::nullopt);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0], (Map{{"eventKey", "item_issued"}, {"channel", "email"}, {"enabled", true}, {"templateId", "t1"}}));
    EXPECT_TRUE(merged[1]["enabled"].get<bool>());
    EXPECT_FALSE(merged[2]["enabled"].get<bool>());
    EXPECT_FALSE(merged[3]["enabled"].get<bool>());
    EXPECT_FALSE(merged[4]["enabled"].get<bool>());
    EXPECT_EQ(ruleFingerprint(merged),
              "item_issued:email:true:t1|item_issued:sms:true:t2|item_issued:app:false:t3|"
              "item_issued:whatsapp:false:t4|item_returned:email:false:null");
}

TEST(NotificationRuleMergeTest, TheActiveLibraryOverridesItsPairsAndOtherLibrariesAreIgnored) {
    const Map rules = Map::array({
        stored("item_issued", "email", 0, "org-mail"),
        stored("item_issued", "email", 1, "l1-mail", "L1"),
        stored("item_issued", "sms", 1, "org-sms"),
        stored("item_issued", "sms", 0, "l2-sms", "L2"),
        stored("due_reminder", "email", 1, "l2-due", "L2"),
    });
    // No library: the organization's rules alone.
    EXPECT_EQ(ruleFingerprint(mergeRules(rules, std::nullopt)),
              "item_issued:email:false:org-mail|item_issued:sms:true:org-sms");
    // L1 overrides its one pair in place; L2's rules never show.
    EXPECT_EQ(ruleFingerprint(mergeRules(rules, std::string("L1"))),
              "item_issued:email:true:l1-mail|item_issued:sms:true:org-sms");
    // A library without rules of its own sees exactly the organization's.
    EXPECT_EQ(ruleFingerprint(mergeRules(rules, std::string("L9"))), ruleFingerprint(mergeRules(rules, std::nullopt)));
    // A library stored as a number still matches its text id; a later organization rule wins.
    const Map numbered = Map::array({stored("item_issued", "email", 0, "a"), stored("item_issued", "email", 1, "b"),
                                     stored("item_issued", "email", 0, "c", 7)});
    EXPECT_EQ(ruleFingerprint(mergeRules(numbered, std::nullopt)), "item_issued:email:true:b");
    EXPECT_EQ(ruleFingerprint(mergeRules(numbered, std::string("7"))), "item_issued:email:false:c");
}

TEST(NotificationRuleMergeTest, TickingAndUntickingReturnsToTheSavedFingerprint) {
    auto rules = mergeRules(Map::array({stored("item_issued", "email", 0, "t1")}), std::nullopt);
    const std::string saved = ruleFingerprint(rules);
    EXPECT_FALSE(maySaveRules(rules, saved, true, false));
    Map* rule = findRule(rules, "item_issued", "email");
    ASSERT_NE(rule, nullptr);
    (*rule)["enabled"] = true;
    EXPECT_TRUE(maySaveRules(rules, saved, true, false));
    EXPECT_FALSE(maySaveRules(rules, saved, false, false));
    EXPECT_FALSE(maySaveRules(rules, saved, true, true));
    (*rule)["enabled"] = false;
    EXPECT_FALSE(maySaveRules(rules, saved, true, false));
    EXPECT_EQ(findRule(rules, "item_issued", "sms"), nullptr);
}

TEST(NotificationRuleMergeTest, TemplateChoicesAreTheActiveTemplatesOfTheEventAndChannel) {
    const Map templates = Map::array({
        {{"id", "a"}, {"name", "Issued mail"}, {"event_key", "item_issued"}, {"channel", "email"}, {"status", "active"}},
        {{"id", "b"}, {"name", "Old mail"}, {"event_key", "item_issued"}, {"channel", "email"}, {"status", "inactive"}},
        {{"id", "c"}, {"name", "Issued sms"}, {"event_key", "item_issued"}, {"channel", "sms"}, {"status", "active"}},
        {{"id", 9}, {"event_key", "item_issued"}, {"channel", "email"}, {"status", "active"}},
    });
    EXPECT_EQ(ruleTemplateChoices(templates, "item_issued", "email"),
              (std::vector<TemplateChoice>{{"a", "Issued mail"}, {"9", ""}}));
    EXPECT_TRUE(ruleTemplateChoices(templates, "due_reminder", "email").empty());
    EXPECT_TRUE(channelAvailable("app", true));
    EXPECT_FALSE(channelAvailable("app", false));
    EXPECT_TRUE(channelAvailable("sms", false));
    EXPECT_EQ(eventLabel(Map{{"key", "item_issued"}}), "item_issued");
    EXPECT_EQ(eventLabel(Map{{"key", "item_issued"}, {"label", "Item issued"}}), "Item issued");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
