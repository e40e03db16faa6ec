#include "core/models/model_value_readers.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace model_values;
using Strings = std::vector<std::string>;

TEST(ModelValueReadersTest, StringListAcceptsListsJsonTextAndCommaText) {
    struct Case {
        Json value;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"a, b,,c", {"a", "b", "c"}},
        {R"(["x",2])", {"x", "2"}},
        {Json::array({" x ", 3, true}), {" x ", "3", "true"}},
        {"   ", {}},
        {12, {}},
        {nullptr, {}},
        {R"({"a":1})", {"{\"a\":1}"}},  // not an array: split as text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(stringList(c.value), c.expected);
    }
}

TEST(ModelValueReadersTest, ListValueGivesOnlyLists) {
    EXPECT_EQ(listValue(Json::parse(R"([1,"a"])")), Json::parse(R"([1,"a"])"));
    EXPECT_EQ(listValue(R"([{"k":1}])"), Json::parse(R"([{"k":1}])"));
    for (const Json& value : {Json(R"({"a":1})"), Json("not json"), Json(" "), Json(5), Json()}) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(listValue(value), Json::array());
    }
}

TEST(ModelValueReadersTest, DisplayValueOfEachKind) {
    struct Case {
        Json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Json::parse(R"({"dialing_code":"+44","phone":""})"), ""},
        {Json::parse(R"({"dialing_code":"","phone":" 5550 "})"), "5550"},
        {Json::parse(R"({"dialing_code":" +44 ","phone":"5550"})"), "+44 5550"},
        {Json::parse(R"({"dialing_code":"+44"})"), ""},
        {true, "Yes"},
        {false, "No"},
        {Json::array({"Red", "Blue"}), "Red, Blue"},
        {nullptr, ""},
        {12, "12"},
        {" as is ", " as is "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(displayValue(c.value), c.expected);
    }
}

TEST(ModelValueReadersTest, MembershipRuleValueDecodesTextAndUnwrapsValue) {
    struct Case {
        Json value;
        Json expected;
    };
    const std::vector<Case> cases = {
        {R"({"value":5})", 5},
        {"  null  ", nullptr},
        {"NULL", nullptr},
        {"   ", nullptr},
        {"abc", "abc"},
        {" abc ", " abc "},  // undecodable text comes back as it came
        {" 12 ", 12},
        {"true", true},
        {Json::parse(R"({"value":null})"), nullptr},
        {Json::parse(R"({"other":1})"), Json::parse(R"({"other":1})")},
        {7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(membershipRuleValue(c.value), c.expected);
    }
}

TEST(ModelValueReadersTest, NormalizeMembershipRuleValueOnlyForBooleanRules) {
    struct Case {
        Json value;
        std::string type;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"yes", "boolean", "yes"},
        {"0", "Boolean", false},
        {" TRUE ", "boolean", true},
        {"1", "boolean", true},
        {2, "boolean", true},
        {0, "boolean", false},
        {0.0, "boolean", false},
        {nullptr, "boolean", nullptr},
        {false, "boolean", false},
        {"1", "number", "1"},
        {0, "number", 0},
        {"true", "text", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump() + " " + c.type);
        EXPECT_EQ(normalizeMembershipRuleValue(c.value, c.type), c.expected);
    }
}

TEST(ModelValueReadersTest, InputTypeAndEmailDomainSuffix) {
    EXPECT_EQ(memberTypeInputType(" dropdown "), "single_select");
    EXPECT_EQ(memberTypeInputType("Dropdown"), "Dropdown");
    EXPECT_EQ(memberTypeInputType(""), "text");
    EXPECT_EQ(memberTypeInputType(nullptr), "text");
    EXPECT_EQ(memberTypeInputType(" date "), "date");

    EXPECT_EQ(cleanMemberEmailDomainSuffix(".LOCAL"), "local");
    EXPECT_EQ(cleanMemberEmailDomainSuffix("  .auto "), "auto");
    EXPECT_EQ(cleanMemberEmailDomainSuffix("com"), "local");
    EXPECT_EQ(cleanMemberEmailDomainSuffix("..auto"), "local");
    EXPECT_EQ(cleanMemberEmailDomainSuffix(nullptr), "local");
}

TEST(ModelValueReadersTest, ReadingRulesForFlagsAndWholeNumbers) {
    const auto row = Json::parse(R"({"t":true,"one":1,"one_text":"1","true_text":"true","two":2,"nul":null,
        "n":"42","neg":-3,"real":10.0,"frac":"2.5","abc":"abc","empty":"","num":12})");
    struct FlagCase {
        const char* key;
        bool expected;
    };
    for (const auto& c : std::vector<FlagCase>{{"t", true}, {"one", true}, {"one_text", true}, {"true_text", false},
                                               {"two", false}, {"nul", false}, {"missing", false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readFlag(row, c.key), c.expected);
    }
    struct NumberCase {
        const char* key;
        long long expected;
    };
    for (const auto& c : std::vector<NumberCase>{{"n", 42}, {"neg", -3}, {"real", 7}, {"frac", 7}, {"abc", 7},
                                                 {"empty", 7}, {"missing", 7}, {"nul", 7}, {"num", 12}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readWholeNumber(row, c.key, 7), c.expected);
    }
    EXPECT_EQ(readText(row, "num"), "12");
    EXPECT_EQ(readText(row, "nul", "dflt"), "dflt");
    EXPECT_EQ(readOptionalText(row, "nul"), std::nullopt);
    EXPECT_EQ(readText(Json("not an object"), "x", "d"), "d");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
