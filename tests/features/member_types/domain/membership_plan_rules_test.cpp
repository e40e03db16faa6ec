#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/member_types/domain/membership_plan_editor_state.h"
#include "features/member_types/domain/membership_plan_rules.h"
#include "core/localization/member_catalogue_texts.h"

#include <algorithm>
#include <set>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace PlanRules = MembershipPlanRules;

MembershipRule storedRule(const std::string& key, Json value, bool enabled = true, bool advanced = false) {
    MembershipRule rule;
    rule.ruleKey = key;
    rule.label = "Stored " + key;
    rule.value = std::move(value);
    rule.enabled = enabled;
    rule.advancedOnly = advanced;
    return rule;
}

const MembershipRule* ruleIn(const std::vector<MembershipRuleGroup>& groups, const std::string& key) {
    for (const auto& group : groups) {
        for (const auto& rule : group.rules) {
            if (rule.ruleKey == key) return &rule;
        }
    }
    return nullptr;
}

Library planLibrary(const std::string& id, const std::string& name) {
    Library library;
    library.id = id;
    library.name = name;
    return library;
}

TEST(MembershipPlanRulesTest, TheTableAndANewPlansValues) {
    EXPECT_EQ(PlanRules::table().size(), 39u);
    const auto values = PlanRules::startingValues(std::nullopt);
    EXPECT_EQ(values.texts.at("duration_days"), "365");
    EXPECT_EQ(values.texts.at("borrow_limit"), "6");
    EXPECT_EQ(values.texts.at("borrow_duration_days"), "14");
    EXPECT_EQ(values.texts.at("hold_reservation_days"), "2");
    EXPECT_EQ(values.texts.at("late_fine_per_day"), "0");
    EXPECT_TRUE(values.toggles.at("general_collection_access"));
    EXPECT_TRUE(values.toggles.at("reading_room_access"));
    EXPECT_FALSE(values.toggles.at("auto_renewal"));

    const auto groups = PlanRules::ruleGroups(values);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].label, "validity");
    EXPECT_EQ(groups[1].rules[6].ruleKey, "late_fine_per_day");
    EXPECT_EQ(groups[1].rules[6].displayOrder, 6);
    const auto* duration = ruleIn(groups, "duration_days");
    EXPECT_EQ(duration->value, Json(365));
    EXPECT_EQ(duration->valueType, "number");
    EXPECT_EQ(ruleIn(groups, "renewal_allowed")->value, Json(true));
    std::size_t count = 0;
    for (const auto& group : groups) count += group.rules.size();
    EXPECT_EQ(count, 39u);
}

TEST(MembershipPlanRulesTest, StoredValuesAreReadByKindAndAWrongKindTakesTheDefault) {
    MembershipPlan plan;
    MembershipRuleGroup group;
    group.rules = {storedRule("borrow_limit", 2),           storedRule("late_fine_per_day", 1.5),
                   storedRule("grace_days", "7"),          storedRule("duration_days", "NULL"),
                   storedRule("renewal_limit", true),      storedRule("hold_reservation_days", ""),
                   storedRule("auto_renewal", "true"),     storedRule("journal_access", true),
                   storedRule("reservation_limit", "-3"),  storedRule("borrow_limit", 3)};
    plan.ruleGroups = {group};
    const auto values = PlanRules::startingValues(plan);
    EXPECT_EQ(values.texts.at("borrow_limit"), "3");  // a later rule replaces an earlier one
    EXPECT_EQ(values.texts.at("late_fine_per_day"), "1.5");
    EXPECT_EQ(values.texts.at("grace_days"), "7");
    EXPECT_EQ(values.texts.at("duration_days"), "365");
    EXPECT_EQ(values.texts.at("renewal_limit"), "1");
    EXPECT_EQ(values.texts.at("hold_reservation_days"), "2");
    EXPECT_EQ(values.texts.at("reservation_limit"), "1");
    EXPECT_FALSE(values.toggles.at("auto_renewal"));
    EXPECT_TRUE(values.toggles.at("journal_access"));
}

TEST(MembershipPlanRulesTest, NumberFieldsAcceptAndSave) {
    for (const char* ok : {"", "12", "2.", ".5", "007"}) EXPECT_TRUE(PlanRules::acceptsNumberInput(ok)) << ok;
    for (const char* no : {"-1", "1,5", "1.2.3", "a", "1e3"}) EXPECT_FALSE(PlanRules::acceptsNumberInput(no)) << no;
    EXPECT_EQ(PlanRules::numberValue("007"), Json(7));
    EXPECT_EQ(PlanRules::numberValue(" 2.50 "), Json(2.5));
    EXPECT_EQ(PlanRules::numberValue(""), Json(""));
    EXPECT_EQ(PlanRules::numberText(Json(365.0)), "365");

    PlanRules::RuleValues values = PlanRules::startingValues(std::nullopt);
    EXPECT_TRUE(values.editable("borrow_limit"));
    EXPECT_FALSE(values.editable("late_fine_per_day"));
    values.toggles["unlimited_borrowing"] = true;
    values.toggles["fine_applicable"] = true;
    EXPECT_FALSE(values.editable("borrow_limit"));
    EXPECT_TRUE(values.editable("late_fine_per_day"));
    EXPECT_EQ(ruleIn(PlanRules::ruleGroups(values), "borrow_limit")->value, Json(6));  // kept while locked
}

TEST(MembershipPlanEditorStateTest, AnEditKeepsWhatTheEditorDoesNotShow) {
    MembershipPlan stored;
    stored.id = "p1";
    stored.name = "Gold";
    stored.code = "GOLD";
    stored.tags = {"vip", "adult"};
    stored.setupMode = "advanced";
    stored.displayOrder = 7;
    stored.templateKey = "premium";
    stored.libraryIds = {"lib-2"};
    MembershipRuleGroup validity;
    validity.groupKey = "validity";
    validity.label = "Validity";
    validity.displayOrder = 3;
    validity.rules = {storedRule("renewal_allowed", false), storedRule("duration_days", 90, false, true),
                      storedRule("retired_rule", "x")};
    stored.ruleGroups = {validity};

    MembershipPlanEditorState editor(stored, "org-1", {planLibrary("lib-1", "Main")}, std::string("lib-1"));
    EXPECT_FALSE(editor.dirty());
    EXPECT_EQ(editor.libraryIds, (std::set<std::string>{"lib-2"}));
    editor.rules.texts["borrow_limit"] = "2";
    EXPECT_TRUE(editor.dirty());

    const MembershipPlan draft = editor.draft();
    EXPECT_EQ(draft.tags, (std::vector<std::string>{"vip", "adult"}));
    EXPECT_EQ(draft.setupMode, "advanced");
    EXPECT_EQ(draft.displayOrder, 7);
    EXPECT_EQ(draft.templateKey, std::optional<std::string>("premium"));
    ASSERT_FALSE(draft.ruleGroups.empty());
    EXPECT_EQ(draft.ruleGroups[0].label, "Validity");
    EXPECT_EQ(ruleIn(draft.ruleGroups, "renewal_allowed")->value, Json(false));
    const auto* duration = ruleIn(draft.ruleGroups, "duration_days");
    EXPECT_EQ(duration->value, Json(90));
    EXPECT_FALSE(duration->enabled);
    EXPECT_TRUE(duration->advancedOnly);
    EXPECT_EQ(ruleIn(draft.ruleGroups, "retired_rule")->value, Json("x"));
    EXPECT_EQ(ruleIn(draft.ruleGroups, "borrow_limit")->value, Json(2));
    EXPECT_EQ(ruleIn(draft.ruleGroups, "extended_hours_access")->value, Json(false));
}

TEST(MembershipPlanEditorStateTest, NewPlanLibrariesChecksAndNormalizedDraft) {
    MembershipPlanEditorState editor(std::nullopt, "org-1", {planLibrary("lib-1", "Main")}, std::string(" lib-9 "));
    EXPECT_EQ(editor.libraryIds, (std::set<std::string>{"lib-9"}));
    // The active library has a chip of its own, so it can be unselected.
    ASSERT_EQ(editor.libraryChips().size(), 2u);
    EXPECT_EQ(editor.libraryChips()[1].id, "lib-9");
    EXPECT_EQ(editor.check(), MembershipPlanSubmitError::NameRequired);
    editor.name = " Basic ";
    EXPECT_EQ(editor.check(), MembershipPlanSubmitError::CodeRequired);
    editor.code = " bas ";
    editor.description = "   ";
    editor.libraryIds.clear();
    EXPECT_EQ(editor.check(), MembershipPlanSubmitError::LibraryRequired);
    editor.libraryIds = {"lib-9", "lib-1"};
    const auto draft = editor.draft();
    EXPECT_EQ(draft.code, "BAS");
    EXPECT_EQ(draft.name, "Basic");
    EXPECT_FALSE(draft.description);
    EXPECT_EQ(draft.libraryIds, (std::vector<std::string>{"lib-1", "lib-9"}));
    EXPECT_EQ(draft.setupMode, "quick");
    EXPECT_EQ(ruleIn(draft.ruleGroups, "duration_days")->value, Json(365));

    MembershipPlanEditorState none(std::nullopt, "org-1", {}, std::nullopt);
    EXPECT_TRUE(none.libraryIds.empty());
}


TEST(MembershipPlanRuleCaptions, EveryShownRuleHasItsOwnBengaliAndArabicCaption) {
    std::set<std::string_view> bengali, arabic;
    int shown = 0;
    for (const auto& spec : PlanRules::table()) {
        if (spec.label.empty()) continue;  // the rule without a control has no caption
        ++shown;
        EXPECT_EQ(membershipRuleCaption(spec.ruleKey, spec.label, AppLanguage::English), spec.label);
        for (const auto language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
            const std::string_view caption = membershipRuleCaption(spec.ruleKey, spec.label, language);
            EXPECT_FALSE(caption.empty()) << spec.ruleKey;
            EXPECT_NE(caption, spec.label) << spec.ruleKey << " is still English";
            // Latin letters would mean an untranslated word slipped in.
            EXPECT_FALSE(std::any_of(caption.begin(), caption.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            })) << spec.ruleKey;
            (language == AppLanguage::Bengali ? bengali : arabic).insert(caption);
        }
    }
    EXPECT_EQ(shown, 38);
    // No two rules share a caption: each field must be told apart on its tab.
    EXPECT_EQ(bengali.size(), 38u);
    EXPECT_EQ(arabic.size(), 38u);
    // A key the catalogue does not know keeps the caption it was given.
    EXPECT_EQ(membershipRuleCaption("retired_rule", "Retired", AppLanguage::Arabic), "Retired");
}


TEST(MembershipPlanRuleCaptions, ServiceRequestTypesAndStatusesReadInEveryLanguage) {
    for (const char* value : {"enquiry", "title_request", "interlibrary_loan", "clearance", "submitted", "in_review",
                              "resolved", "declined"}) {
        EXPECT_EQ(serviceRequestLabel(value, "English", AppLanguage::English), "English");
        for (const auto language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
            const std::string_view label = serviceRequestLabel(value, "English", language);
            EXPECT_FALSE(label.empty()) << value;
            EXPECT_NE(label, "English") << value;
        }
    }
    // A type the catalogue does not know keeps the label it was given.
    EXPECT_EQ(serviceRequestLabel("book_club", "book club", AppLanguage::Bengali), "book club");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
