#include "core/database/legacy_migration/legacy_membership_converter.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;

const std::string kBengaliName = "\xe0\xa6\x9b\xe0\xa6\xbe\xe0\xa6\xa4\xe0\xa7\x8d\xe0\xa6\xb0";  // "student"
const std::string kBengaliTeacher = "\xe0\xa6\xb6\xe0\xa6\xbf\xe0\xa6\x95\xe0\xa7\x8d\xe0\xa6\xb7\xe0\xa6\x95";  // "teacher", 18 bytes

// A legacy file with categories, plans and borrowers, converted against an in-memory target.
class LegacyMembershipConverterTest : public ::testing::Test {
protected:
    LegacyMembershipConverterTest() : fixture(folder.path() / "old.db") {
        fixture.table("borrowerSettings", {"catId", "catName", "capInfo"});
        fixture.table("mbershipSetting", {"membrshpName", "membrFees", "membershipFee", "validityDays", "issueLimit",
                                          "issueDuration"});
        fixture.table("borrowerDetails", {"brrId", "brrCategory", "memPlan"});
    }

    struct Result {
        LegacyCanonicalBundle bundle;
        LegacyKeyedIds types;
        LegacyKeyedIds plans;
    };

    Result convert() {
        Result result;
        auto session = fixture.session();
        LegacyConversionContext context{fixture.connection(), session, "tenant-1", "library-1",
                                        "2026-12-19T10:00:00.000Z", target, result.bundle};
        LegacyMembershipConverter converter(context);
        const auto definitions = readLegacyFieldDefinitions(fixture.connection(), session, "borrowerSettings",
                                                            {"catName", "brrCategory", "category"}, 5);
        result.types = converter.buildMemberTypes(definitions);
        result.plans = converter.buildMembershipPlans();
        return result;
    }

    static std::vector<std::string> column(const Json& rows, const std::string& key) {
        std::vector<std::string> values;
        for (const auto& row : rows) values.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
        return values;
    }

    static Json ruleOf(const LegacyCanonicalBundle& bundle, const std::string& groupId, const std::string& key) {
        for (const auto& rule : bundle.rows("membership_rules")) {
            if (rule["membership_rule_group_id"] == groupId && rule["rule_key"] == key) return Json::parse(rule["value_json"].get<std::string>());
        }
        return nullptr;
    }

    // The rule of the plan's group, by plan id.
    static Json planRule(const LegacyCanonicalBundle& bundle, const std::string& planId, const std::string& group,
                         const std::string& key) {
        for (const auto& row : bundle.rows("membership_rule_groups")) {
            if (row["membership_plan_id"] == planId && row["group_key"] == group) return ruleOf(bundle, row["id"], key);
        }
        return nullptr;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
};

TEST_F(LegacyMembershipConverterTest, EmptyFileGivesTheFallbackTypeAndPlanWithDefaultRules) {
    const auto result = convert();
    const auto& types = result.bundle.rows("member_types");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0]["name"], "Legacy member");
    EXPECT_EQ(types[0]["code"], "LEGACY_MEMBER");
    EXPECT_FALSE(types[0].contains("description"));
    EXPECT_EQ(column(result.bundle.rows("member_type_fields"), "field_key"), std::vector<std::string>{"library_card_number"});
    EXPECT_EQ(result.types.entries().front(), std::make_pair(std::string("legacy member"), types[0]["id"].get<std::string>()));

    const auto& plans = result.bundle.rows("membership_plans");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0]["code"], "LEGACY_PLAN");
    EXPECT_EQ(plans[0]["membership_type"], "free");
    const std::string planId = plans[0]["id"];
    EXPECT_EQ(planRule(result.bundle, planId, "validity", "duration_days"), 365);
    EXPECT_EQ(planRule(result.bundle, planId, "borrowing", "borrow_limit"), 6);
    EXPECT_EQ(planRule(result.bundle, planId, "borrowing", "borrow_duration_days"), 14);
    EXPECT_EQ(column(result.bundle.rows("membership_rule_groups"), "group_key"),
              (std::vector<std::string>{"validity", "pricing", "borrowing", "collection_access", "facility_access"}));
    EXPECT_EQ(result.bundle.rows("membership_rules").size(), 4u + 10u + 8u + 10u + 7u);
    EXPECT_EQ(result.bundle.rows("membership_plan_libraries")[0]["library_id"], "library-1");
    EXPECT_TRUE(result.bundle.mappings.empty());
}

TEST_F(LegacyMembershipConverterTest, CategoriesReuseAnExistingTypeBySingularName) {
    target.types = Json::array({{{"id", "type-student"}, {"name", "Student"}, {"template_key", "blank"}, {"code", "STUDENT"}}});
    for (const char* name : {"Student", "students", "STUDENTS"}) fixture.row("borrowerSettings", {{"catName", name}});
    fixture.row("borrowerDetails", {{"brrId", "1"}, {"brrCategory", "Students "}});

    const auto result = convert();
    EXPECT_TRUE(result.bundle.rows("member_types").empty());
    EXPECT_TRUE(result.bundle.rows("member_type_fields").empty());
    EXPECT_EQ(column(result.bundle.mappings, "target_id"), std::vector<std::string>(3, "type-student"));
    EXPECT_EQ(*result.types.find("students"), "type-student");
}

TEST_F(LegacyMembershipConverterTest, AKeyAnsweredByTwoTypesGoesToTheBestFit) {
    // Teacher is named exactly; Faculty is made from a template, worth 100 more fields.
    struct Case {
        int teacherFields;
        int facultyFields;
        std::string teacherId;
        std::string facultyId;
        std::string winner;
    };
    const std::vector<Case> cases{
        {0, 0, "t-a", "t-b", "t-b"},
        {99, 0, "t-a", "t-b", "t-b"},
        {100, 0, "t-a", "t-b", "t-a"},
    };
    for (const auto& c : cases) {
        target.types = Json::array({{{"id", c.teacherId}, {"name", "Teacher"}, {"template_key", "blank"}},
                                    {{"id", c.facultyId}, {"name", "Faculty"}, {"template_key", "teacher_faculty"}}});
        target.typeFields = Json::array();
        for (int i = 0; i < c.teacherFields; ++i)
            target.typeFields.push_back({{"member_type_id", c.teacherId}, {"field_key", "f" + std::to_string(i)}});
        EXPECT_EQ(*convert().types.find("teacher"), c.winner) << c.teacherFields;
    }
    // Equal scores: the smaller id.
    target.typeFields = Json::array();
    target.types = Json::array({{{"id", "t-9"}, {"name", "Reader"}}, {{"id", "t-1"}, {"name", "reader"}}});
    fixture.row("borrowerSettings", {{"catName", "Readers"}});
    const auto tie = convert();
    EXPECT_EQ(tie.bundle.mappings[0]["target_id"], "t-1");
}

TEST_F(LegacyMembershipConverterTest, SingularAndPluralCategoriesShareOneNewTypeWithTheFirstFields) {
    fixture.row("borrowerSettings", {{"catName", "Reader"}, {"capInfo", "1:Class$2-Roll$2_Roll$9:Extra"}});
    fixture.row("borrowerSettings", {{"catName", "Readers"}, {"capInfo", "1:Guardian"}});
    fixture.row("borrowerSettings", {{"catName", kBengaliName}});
    fixture.row("borrowerDetails", {{"brrId", "1"}, {"brrCategory", "Visitor / Guest"}});
    const std::string longBengali = kBengaliTeacher + " " + kBengaliTeacher;
    fixture.row("borrowerDetails", {{"brrId", "2"}, {"brrCategory", longBengali}});

    const auto result = convert();
    const auto& types = result.bundle.rows("member_types");
    EXPECT_EQ(column(types, "name"), (std::vector<std::string>{"Reader", kBengaliName, "Visitor / Guest", longBengali}));
    // The fallback code is cut to 40 bytes on a character boundary.
    EXPECT_EQ(column(types, "code"), (std::vector<std::string>{"READER", "3", "VISITOR_GUEST",
                                                               "referenced-" + kBengaliTeacher + " " + kBengaliTeacher.substr(0, 9)}));
    EXPECT_EQ(types[0]["id"], legacyId(std::string(64, 'a'), "member-type", "1"));
    EXPECT_EQ(types[2]["id"], legacyId(std::string(64, 'a'), "member-type", "referenced-visitor / guest"));
    EXPECT_EQ(column(result.bundle.mappings, "target_id"),
              (std::vector<std::string>{types[0]["id"], types[0]["id"], types[1]["id"]}));

    std::vector<std::string> readerFields;
    for (const auto& field : result.bundle.rows("member_type_fields")) {
        if (field["member_type_id"] == types[0]["id"]) readerFields.push_back(field["field_key"]);
    }
    EXPECT_EQ(readerFields, (std::vector<std::string>{"library_card_number", "legacy_class", "legacy_roll", "legacy_roll_2"}));
    EXPECT_EQ(*result.types.find("visitor / guest"), types[2]["id"]);
}

TEST_F(LegacyMembershipConverterTest, CodesHeldInTheOrganizationOrTheBundleGetAFreeSuffix) {
    // "Readers" would otherwise take the code of the existing "Scholars" type, and the store would
    // keep the old row while members point at the new id.
    target.types = Json::array({{{"id", "old"}, {"name", "Scholars"}, {"code", "READER"}}});
    target.plans = Json::array({{{"id", "p-old"}, {"name", "Bronze"}, {"code", "GOLD"}}});
    fixture.row("borrowerSettings", {{"catName", "Reader"}});
    fixture.row("borrowerSettings", {{"catName", "Reader!"}});
    fixture.row("borrowerSettings", {{"catName", std::string(45, 'L')}});
    fixture.row("borrowerSettings", {{"catName", std::string(45, 'L') + "!"}});
    fixture.row("mbershipSetting", {{"membrshpName", "Gold"}});

    const auto result = convert();
    EXPECT_EQ(column(result.bundle.rows("member_types"), "code"),
              (std::vector<std::string>{"READER_2", "READER_3", std::string(40, 'L'), std::string(38, 'L') + "_2"}));
    EXPECT_EQ(column(result.bundle.rows("membership_plans"), "code"), std::vector<std::string>{"GOLD_2"});
}

TEST_F(LegacyMembershipConverterTest, PlanRulesReadTheLegacyValuesWithDefaults) {
    struct Case {
        Json row;
        std::string type;
        std::string fee;  // value_json of the pricing rule
        int validity;
        int limit;
        int days;
    };
    const std::vector<Case> cases{
        {{{"membrshpName", "A"}, {"issueLimit", "0"}, {"validityDays", "90 days"}}, "free", "0.0", 90, 6, 14},
        {{{"membrshpName", "B"}, {"issueLimit", "-2"}, {"issueDuration", "21"}}, "free", "0.0", 365, 6, 21},
        {{{"membrshpName", "C"}, {"membershipFee", "500"}, {"issueLimit", "3"}}, "free", "500.0", 365, 3, 14},
        {{{"membrshpName", "D"}, {"membrFees", "Rs. 500"}}, "paid", "500.0", 365, 6, 14},
        {{{"membrshpName", "E"}, {"membrFees", "1,250.50"}}, "paid", "1250.5", 365, 6, 14},
        {{{"membrshpName", "F"}, {"membrFees", "1234567890123456"}}, "free", "0.0", 365, 6, 14},
    };
    for (const auto& c : cases) fixture.row("mbershipSetting", c.row);
    const auto result = convert();
    const auto& plans = result.bundle.rows("membership_plans");
    ASSERT_EQ(plans.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const std::string id = plans[i]["id"];
        EXPECT_EQ(plans[i]["membership_type"], c.type) << i;
        EXPECT_EQ(planRule(result.bundle, id, "pricing", "membership_fee").dump(), c.fee) << i;
        EXPECT_EQ(planRule(result.bundle, id, "validity", "duration_days"), c.validity) << i;
        EXPECT_EQ(planRule(result.bundle, id, "borrowing", "borrow_limit"), c.limit) << i;
        EXPECT_EQ(planRule(result.bundle, id, "borrowing", "borrow_duration_days"), c.days) << i;
        EXPECT_EQ(plans[i]["display_order"], i);
    }
}

TEST_F(LegacyMembershipConverterTest, PlansMatchByNameOnlyAndBorrowerPlansAddTheRest) {
    target.plans = Json::array({{{"id", "p-silver"}, {"name", "Silver"}, {"code", "SILVER"}}});
    fixture.row("mbershipSetting", {{"membrshpName", "Gold"}});
    fixture.row("mbershipSetting", {{"membrshpName", "silver"}});
    fixture.row("borrowerDetails", {{"brrId", "1"}, {"memPlan", "gold "}});
    fixture.row("borrowerDetails", {{"brrId", "2"}, {"memPlan", "Silvers"}});
    fixture.row("borrowerDetails", {{"brrId", "3"}, {"memPlan", nullptr}});

    const auto result = convert();
    const auto& plans = result.bundle.rows("membership_plans");
    EXPECT_EQ(column(plans, "name"), (std::vector<std::string>{"Gold", "Legacy plan", "Silvers"}));
    EXPECT_EQ(plans[1]["id"], legacyId(std::string(64, 'a'), "membership-plan", "referenced-legacy plan"));
    EXPECT_EQ(plans[1]["description"], "Imported membership plan");
    EXPECT_EQ(column(result.bundle.mappings, "target_id"), (std::vector<std::string>{plans[0]["id"], "p-silver"}));
    EXPECT_EQ(result.plans.entries().front().second, "p-silver");
}

TEST_F(LegacyMembershipConverterTest, TwoConversionsOfOneFileAreIdentical) {
    fixture.row("borrowerSettings", {{"catName", "Reader"}, {"capInfo", "1:Class"}});
    fixture.row("mbershipSetting", {{"membrshpName", "Gold"}, {"membrFees", "100"}});
    for (const char* plan : {"Zinc", "Iron", "Copper"}) fixture.row("borrowerDetails", {{"brrCategory", plan}, {"memPlan", plan}});
    EXPECT_EQ(convert().bundle.toDoorBundle(), convert().bundle.toDoorBundle());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
